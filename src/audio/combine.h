// Combination of split files: where a multichannel track plays a clip
// whose channels lie as mono files on the tracks that follow it, the mono
// files are interleaved into one file ("_Cmb") that the clip then plays
// (COMBINEMULTITRACKS, declared with the steps in audio_steps.h).
//
// The channel files must be mono WAV files of one rate, depth and sample
// format; the combined file is as long as the first one (shorter channels
// are filled with silence, longer ones cut). It is written block by block
// under a hidden temporary name and takes its name only when complete.
//
// Globals written: the clips of the selected tracks (DATEIID, PFAD, NAME),
// the records of ANFANG_DATEI_ZEIGER (PARTNERID, COMBINEDID, REFCOUNT and
// volume fields; the combined files registered), the message list, the
// status bar and the progress bar. Read: ALLE, SAMPLERATE.
#pragma once

#include <cstdint>
#include <string>

#include "model/type_deklaration.h"

namespace audio {

// Whether clip c of track t has its channels on the tracks that follow t
// (a clip of the same timeline and source range on each), chaining their
// records through PARTNERID; n is the number of channels found.
bool SPLITFILETEST(model::TRACKZEIGER t, model::EVENTZEIGER c, int& n);

// Interleaves the n channel files from first on (along PARTNERID) into a
// new file at name (made free; the path written comes back in name). True
// when the file is complete; nothing is left behind otherwise.
bool COMBINEAUDIO(model::AUDIOZEIGER first, std::string& name, int n);

}  // namespace audio
