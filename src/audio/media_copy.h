// The save steps that gather and name the media of a save: the name check
// with its report (CHECKPT5SHORTNAMES), the numbered copies of doubled file
// names (COPYDOUBLEFILES), the copy into the session's "Audio Files"
// folder (COPY_ALL_FILES) and the renaming by the naming option
// (RENAME_FILES); declared with the steps in audio_steps.h.
//
// Originals are never renamed or replaced: a file outside the session's
// "Audio Files" folder is copied there under its new name, and no copy or
// rename takes the name of a file that exists. A copy follows the file's
// symbolic links and copies only a regular media file; a file that is not
// one stays where it is, referenced there, and is named
// (FILES_NOT_COPIED).
//
// Globals written: the counters TORENAME, ALLE, BITWEITE, STEREO_EXP,
// MULTITRACK, VIDEO, MXF_FILE, DOUBLEFILES, SECHSDB, ZWOELFDB, ALLEEVENTS,
// ZIELDATEINAME, NEUER_NAME, the save records' PFAD and volume fields, the
// clips' PFAD, the message list, the status bar and the progress bar.
// Read: PT5_RENAME, COPYALL, CONVERT, PROJECT_BITRATE, SPLIT,
// MARKERANZAHL, FILES_UMNENNEN, FILES_UMNENNEN_ART, EXT_CHANGE,
// SAVEDFILESPACE, SAVEDAUDIODATEIEN, BreakFlag.
#pragma once

#include <string>

#include "model/type_deklaration.h"

namespace audio {

// Sets the volume fields of a record (LWID, LWTYP, LWNAME) anew from its
// path, after a step relinked it.
void VOLUME_OF(model::AUDIOZEIGER r);
void VOLUME_OF(model::SAVEZEIGER r);

// The new file name of a clip-named rename: every character a file name
// cannot hold (" * / : < > ? \ | and control characters) becomes "#".
std::string CLEAN_CLIP_NAME(const std::string& clip);

}  // namespace audio
