// Fade consolidation: a clip whose fade is as long as the clip or longer
// is rendered with its seamless neighbours into one new file ("_Con"): an
// overlong fade-in swallows the clips that follow without a gap, an
// overlong fade-out those that precede it. The clip plays the new file
// with its fade intact and the merged neighbours leave the track
// (XML_CLIPSCONSOLIDATE, declared with the steps in audio_steps.h).
//
// The new file holds the first range's file from its beginning up to the
// first clip's source out, the middle clips' used ranges, and the last
// range's file from its source in to its end. The ranges must share
// channels, rate, depth and sample format (a file of another depth is
// converted to the project's depth first, "_Res"); they are copied as they
// stand (copy_file_range where the file systems allow). A consolidation is
// whole or nothing: the file takes its name only when complete, and the
// clips change only then.
//
// Globals written: the clips of the selected tracks and their lists,
// clip envelopes, ANFANG_DATEI_ZEIGER (the new files registered),
// SAVEDAUDIODATEIEN, the message list, the status bar and the progress
// bar. Read: PROJECT_BITRATE, OVERLOADEDFADES, DOUBLEFILES, ZIELDATEINAME,
// OFFSET, SAMPLERATE, BreakFlag.
#pragma once

#include <cstdint>
#include <string>

#include "model/type_deklaration.h"

namespace audio {

// Puts a range (path, source in and out) at the front or the end of the
// range list first, reading its file's header; a WAV file of another
// depth than the project's is replaced by a converted copy in folder
// ("_Res").
void HAENGEAUDIOZUCONSOLIDATE(model::AUDIOZEIGER& first, bool front, const std::string& path, int64_t in,
                              int64_t out, const std::string& folder);

// Writes the ranges from first on into one new file in the folder name
// names (the path written comes back in name). clip_path names the clip in
// the message of a list of one range. True when the file is complete.
bool CONSOLIDATE(model::AUDIOZEIGER first, std::string& name, const std::string& clip_path);

// The one envelope point of clip c past its new source out: moved to the
// source out less one, at the level interpolated there. A list that
// another clip shares is copied for c first.
void ADJUST_ENVELOPE(model::EVENTZEIGER c);

}  // namespace audio
