// The CMX 3600 edit decision list (".edl") reader: the Open > CMX EDL
// command (several files: the first loaded, the others imported behind
// it), the Import > CMX EDL command and the body reader that turns edit
// lines, transitions, comments and gain lines into tracks, clips, fades,
// volume points and cycle markers. The source tables are read by
// SOURCE_SUCHEN_CMX (cmx_text.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "formats/frame/command_frame.h"
#include "model/byte_source.h"

namespace edl {

// Open > CMX EDL. A non-empty drop_file is a file dropped on the main
// window (no open dialog).
frame::Outcome LOAD_CMX(const std::string& drop_file = "");

// Import > CMX EDL. A non-empty file is imported without the open dialog
// and the options dialog.
frame::Outcome IMPORT_CMX(const std::string& file = "");

// The reading alone, over a whole list in memory: header search, body and
// the source table after it, into the session as it is, at the session's
// rates (a load expects them set; an import expects IMPORT and the
// PREIMPORT counters set). Returns false when the list has no header. The
// fuzz target and the benchmarks use it.
bool READ_CMX(std::string_view text, bool import);
// The same over a source, read in blocks (the Open and the Import read
// their files so).
bool READ_CMX(model::ByteSource& source, bool import);

// Bytes held of a list read in blocks at a time, for tests (0: the usual
// size). Returns the size before.
std::size_t SET_CMX_READ_BLOCK(std::size_t bytes);

}  // namespace edl
