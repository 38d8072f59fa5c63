// The AES31 audio decision list (".adl") writer: the Save > AES31 command
// and the writing of header, track list, source index, event list (fades,
// crossfades, gain, names), marker list and volume, mute and pan
// automation from the session model.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "formats/frame/command_frame.h"
#include "model/out_file.h"

namespace edl {

// Save > AES31: the save stages of the frame around the writing.
frame::Outcome SAVE_AES31();

// The writing alone, into f, from the session as the save leaves it (the
// save list built, the rates checked by AES31_RATES_WRITABLE). Sets
// SAMPLERATE_INDICATOR, FRAMERATE_INDICATOR, FRAME_SAMPLES and EINRUECK.
// The save command, the session dump and the benchmarks use it.
void WRITE_AES31(model::OutFile& f);

// The curve text of a fade: curve name (with its double quotes), strength
// in percent, fade-in or fade-out.
std::string AES31_CURVE_TEXT(const std::string& curve, int32_t strength, bool fade_in);

// The URL of a media path as the source index names it; a double quote,
// "%", CR, LF and TAB in it are written as percent escapes (%22, %25, %0D,
// %0A, %09) so that no path ends its field or its line.
std::string AES31_URL(const std::string& path, const std::string& volume_name);

// The identifier "(ADL_UID)" carries: eight numbers from 0 to 65534 of a
// generator seeded with seed, as 8-4-4-4-12 hexadecimal digits.
std::string AES31_UID(uint32_t seed);

// Pins the seed of the next identifiers (tests); nullopt seeds from the
// clock again. A fixed clock (clock.h) also gives a fixed seed.
void AES31_FIX_UID_SEED(std::optional<uint32_t> seed);

}  // namespace edl
