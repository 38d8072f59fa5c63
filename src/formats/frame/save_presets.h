// Named sets of the save frame's values: what several saves give the frame
// alike. A save starts from its set and then says only what is its own.
#pragma once

#include "formats/frame/command_frame.h"

namespace frame {

// The saves that write a session into a project folder of its own with the
// media they process (Pro Tools PTX, Nuendo XML track archive): the
// options dialog with the AES31 summary, only the offline question after
// it, no short-name report, no marker clips, no split tick for
// multichannel tracks; the empty track appended, the project folder from
// the target's name, the window repainted after the save dialog; no
// project notice, "Saved.  " or "Saved. See logfile!" and the log foot at
// the end.
SaveParams PROJECT_SAVE();

// The saves of one edit list from the track list's check marks (Sequoia/
// Samplitude EDL, Vegas EDL): the check marks copied into the tracks
// before the options, only the offline question after the options, no
// short-name report, the window repainted after the save dialog.
SaveParams TRACK_LIST_SAVE();

}  // namespace frame
