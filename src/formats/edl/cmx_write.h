// The CMX 3600 edit list writer: Save > CMX EDL merges the selected tracks
// into one list in time order (fades become dissolves from or to black or
// into the next clip), and Export > Cycle Marker to CMX writes the cycle
// markers as video edits of the tape TAPE.
#pragma once

#include <cstdint>
#include <string>

#include "formats/frame/command_frame.h"
#include "model/out_file.h"

namespace edl {

// Save > CMX EDL.
frame::Outcome SAVE_CMX();

// The merge writer alone, into f, from the session as the save leaves it
// (save list built, OUTNUMMER given to the selected tracks): the edits of
// the selected tracks at the rates sr and fr. Writes trackliste.CMXPOS and
// CMXEND. The title line is the caller's.
void EDITS_SCHREIBEN_CMX(model::OutFile& f, int32_t sr, int32_t fr);

// Export > Cycle Marker to CMX.
frame::Outcome EXPORT_CYCLEMARKER_CMX();

// The text of the cycle-marker list (LF line ends).
std::string EXPORT_CYCLEMARKERTOCMX();

}  // namespace edl
