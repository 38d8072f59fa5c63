// Reshaping the session just before a save, for targets that cannot carry
// markers, MARKER tracks or multichannel tracks as they are.
//
// Reads and writes ANFANGTRACKZEIGER, ANF_MARK_ZEIGER, ANF_SCENE_ZEIGER,
// ANFANG_DATEI_ZEIGER (the placeholder DUMMYST is registered), TRACKANZAHL,
// SELECTED_TRACKS, CLIPANZAHL, MARKERANZAHL, PROJSTART, PROJENDE; reads
// SCENEDIGITS.
#pragma once

#include <string>

#include "model/type_deklaration.h"

namespace model {

// A point marker becomes a region clip of this length.
inline constexpr int64_t MARKER_CLIP_LENGTH = 10000;

// A new selected mono AUDIO track named name with one "REGION" clip per
// marker (a cycle marker's own length, MARKER_CLIP_LENGTH for the others),
// each on the placeholder file. Nothing when markers is nil.
void CONVERTMARKERINCLIPS(MARKERZEIGER markers, const std::string& name);

// For every selected MARKER track a new mono AUDIO track "A# " + its name
// holding copies of its clips as "REGION" clips. The MARKER track stays.
void MARKERTRACKSTOAUDIOTRACKS();

// Rebuilds ANF_SCENE_ZEIGER from the markers and merges each scene with
// the following ones that share its first SCENEDIGITS characters or name a
// transition. When SCENEDIGITS is not a number the error is shown through
// the UI port, nothing is touched and the result is false (the save that
// asked ends there).
bool MARKERTOSCENES();

// Whether SCENEDIGITS is a number, as MARKERTOSCENES reads it; when it is
// not, the same error as there is shown and the result is false.
bool SCENEDIGITS_OK();

// The selected AUDIO tracks become "mono".
void SWITCHTRACKSTOMONO();

// After a load: the region tracks this program's saves make from markers
// and scenes, read back from its own file, become markers and scenes
// again instead of audio tracks. Such a track plays the placeholder file
// (named "DUMMY.WAV", in whatever folder the file names it) with every clip,
// or holds "REGION" clips of no file (as the PTX reader reads them), or
// none at all where the format left its region clips out, and is named "MARKER" (the markers as clips), "SCENES" (the scene list)
// or "A# " + a name (a copy of a MARKER track). Which file is this
// program's says LOADED_FILE_MAKER: in a file of another program such
// tracks stay tracks; in one whose format names no writer only a track
// whose every clip plays the placeholder comes back. The MARKER track's clips
// become the markers the file did not also hold as markers, the SCENES
// track's the scene list; an "A# " track becomes its MARKER track again.
// The tracks and the placeholder (when no other clip plays it) leave the
// session with what they counted. A format whose marker list holds only
// the first marker_name_bytes bytes of a name (0: the whole name) gives a
// long name cut there: the marker whose name is a clip's name so cut is
// that clip's marker, takes its whole name, and is not made a second time.
// The number of tracks taken back.
int32_t PLACEHOLDER_TRACKS_BACK(std::size_t marker_name_bytes = 0);

}  // namespace model
