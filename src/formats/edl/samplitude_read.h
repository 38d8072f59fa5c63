// The Sequoia/Samplitude EDL reader: the Open > Sequoia/Samplitude EDL and
// Import > Sequoia/Samplitude EDL commands and the reading of the header,
// the source table, the fixed-width event table of each track, the volume
// and pan blocks and the marker list into the session model.
#pragma once

#include <string>

#include "formats/frame/command_frame.h"
#include "model/byte_source.h"

namespace edl {

// The software line of the lists this program writes (version 1.7).
inline constexpr const char* SAMPLITUDE_SOFTWARE_HERE = "Software Quarvelintor";

// Open > Sequoia/Samplitude EDL. A non-empty drop_file is a file dropped
// on the main window.
frame::Outcome LOAD_SAMPLITUDE_EDL(const std::string& drop_file = "");

// Import > Sequoia/Samplitude EDL. A non-empty file is imported without the
// open dialog and the options dialog.
frame::Outcome IMPORT_SAMPLITUDE_EDL(const std::string& file = "");

// The reading alone, over the bytes of an EDL, into the session as it is (a
// load expects the reset session and asks the frame rate; an import
// expects IMPORT and the PREIMPORT counters set). Returns false after a
// header error it has reported or a cancelled question; header_refused
// (when given) tells the first case. The commands, the session dump and
// the fuzz target use it.
bool READ_SAMPLITUDE_EDL(model::ByteSource& source, bool import, bool* header_refused = nullptr);

}  // namespace edl
