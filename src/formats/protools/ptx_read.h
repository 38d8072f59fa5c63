// The PTX session reader: the Open > Pro Tools session command, the reader
// frame LOADPTXSESSION with its walk over the top-level chunks, the
// dispatch to the family readers and the check of the fooder.
//
// Globals written: QUELLDATEINAME, QUELLPFAD, SOURCEEDLNAME, EDL_VERSION,
// SELECTED_TRACKS, CHGROESSE, DRAGNDROP and, through the family readers,
// the session lists and rates.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/frame/command_frame.h"

namespace protools {

// Open > Pro Tools session. A non-empty drop_file is taken instead of the
// open dialog (the options dialog is still shown).
frame::Outcome LOAD_PTX(const std::string& drop_file = "");

// Why a file is no PTX session this reader can read (empty when it is one):
// too short for the header chunk, neither the file header nor the header
// chunk of the container, or a big-endian session.
std::string PTX_REFUSAL(std::string_view file_bytes);

// The reading alone over the bytes of a whole file, into the session as it
// is (a load expects the reset session). False when the file is refused, or
// when the reading took the file access error (a text past its chunk, or
// no index before the end); the session then holds what was read so far.
// The command, the tests, the session dump and the fuzz target use it.
bool READ_PTX(std::string_view file_bytes);

// The steps after the walk: the busses become tracks, and the loaded PTX
// tables are resolved into tracks and clips.
void ADDBUSGROUPS();
void RESET_LOADEDPTXLISTE();

// LOADPTXSESSION.INC_BUSID: the next bus id (BUSID + 1, kept in BUSID).
int32_t INC_BUSID();

}  // namespace protools
