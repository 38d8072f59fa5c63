// The sample converters of the bit-depth conversion: one small routine per
// (source sample format, target depth), looked up in one table. A source
// format is the fmt chunk's own tag (for the extensible form, the tag its
// sub-format begins with), the container width of one sample and the
// declared bits.
//
// Integer PCM (8 bits unsigned, 16, 24 - also 20 bits in 3 bytes - and 32
// bits) is shifted to the target; low bits are dropped, never rounded.
// Floating point (32 or 64 bits) is scaled by 2^(target-1), cut toward
// zero and clamped to the target's range; NaN gives 0. Touches no globals.
#pragma once

#include <cstddef>
#include <cstdint>

namespace audio {

// Converts samples (one channel's sample each) from in to out; out holds
// samples × target bytes.
using SampleConverter = void (*)(const unsigned char* in, unsigned char* out, std::size_t samples);

struct SampleFormat {
  uint16_t tag = 0;    // 1 integer PCM, 3 IEEE float
  uint16_t width = 0;  // bytes of one sample in the file
  uint16_t bits = 0;   // declared bits per sample
};

// The converter for the pair, or nullptr when the source format or the
// target depth (16 or 24) is not one the program converts.
SampleConverter FIND_CONVERTER(const SampleFormat& source, int target_bits);

}  // namespace audio
