// The PTX session writer frame SAVE_PTX: the file header, the chunks in
// their fixed order, the fooder and the scrambling, into one memory image
// or into the save's target as the file is made.
//
// Reads the session model, the save list ANF_SAVE_ZEIGER, ZIELDATEINAME
// and the option globals; the track-name uniqueness renames written tracks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace model {
class SaveTarget;
}

namespace protools {

// The written file, or no image and the reason.
struct PtxWriteResult {
  std::optional<std::string> image;
  std::string reason;
};

// Builds the whole file of the session as it stands (the save list built).
PtxWriteResult SAVE_PTX();

// The same file written into target as it is made (only its last block
// held in memory). False with the reason when the session cannot be
// written; a failed write of the target is left to its commit.
bool SAVE_PTX(model::SaveTarget& target, std::string& reason);

// Pins the key byte of the next files (tests; 0 leaves the body plain);
// nullopt draws it from the clock-seeded source again. A fixed clock
// (model/clock.h) gives the key byte 1.
void PTX_FIX_KEY(std::optional<uint8_t> key);

// The key byte the next file gets (1 to 254).
uint8_t PTX_KEY_BYTE();

}  // namespace protools
