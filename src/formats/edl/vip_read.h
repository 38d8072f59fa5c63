// The Sequoia/Samplitude VIP project reader: the Open > Sequoia/Samplitude
// VIP and Import > Sequoia/Samplitude VIP commands, and the reading of the
// media list, the tracks with their clips and volume and pan rubber bands,
// the markers and the ranges of a VIP into the session model.
#pragma once

#include <string>
#include <string_view>

#include "formats/frame/command_frame.h"

namespace edl {

// Open > Sequoia/Samplitude VIP. A non-empty drop_file is taken instead of
// showing the open dialog.
frame::Outcome LOAD_VIP(const std::string& drop_file = "");

// Import > Sequoia/Samplitude VIP. A non-empty file is imported without
// the open dialog.
frame::Outcome IMPORT_VIP(const std::string& file = "");

// The reading alone, over the bytes of a VIP, into the session as it is (a
// load expects the reset session; an import expects IMPORT and the
// PREIMPORT counters set). The header ("RIFFSEKDSVIP") is checked again
// here. Returns false after a header or rate error it has reported, or an
// import the user ended at the sample-rate question. The commands, the
// session dump and the fuzz target use it.
bool READ_VIP(std::string_view bytes, bool import);

// Text of a level in dB as the model keeps volume points: rounded to three
// decimals, right-aligned in 9 characters ("   -6.020").
std::string VIP_LEVEL_TEXT(double db);

}  // namespace edl
