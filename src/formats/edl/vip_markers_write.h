// Export > Marker to Sequoia/Samplitude VIP: a copy of a VIP the user
// chooses, in which the marker list ("LIST" "crss") holds the VIP's own
// markers merged with all the session's markers. Every other chunk is
// copied byte for byte. The program writes no VIP of its own.
#pragma once

#include <string>
#include <string_view>

#include "formats/frame/command_frame.h"

namespace edl {

// The command: checks, options dialog, the source VIP in the open dialog,
// the target in the save dialog, SAVE_VIP.
frame::Outcome MARKER_TO_VIP();

// Copies the VIP source to target with the rebuilt marker list, through a
// temporary file in the target's folder that is renamed at the end (so
// source and target may be one file). Reports its own errors; false when
// nothing was written.
bool SAVE_VIP(const std::string& source, const std::string& target);

// The copy itself, over bytes: the source VIP with its marker list merged
// with the session's markers (start = the VIP's start in samples). Used by
// SAVE_VIP and the tests.
std::string VIP_WITH_MARKERS(std::string_view source, int64_t start);

}  // namespace edl
