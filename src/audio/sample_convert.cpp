// The table of sample converters.
#include "audio/sample_convert.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace audio {

namespace {

// Integer to integer. Think of each sample as left-justified in 32 bits
// (8-bit samples made signed first): the target's bytes are the top bytes
// of that value, so the bits below are dropped and a wider target gets
// zero bytes below the source's. Written as byte copies, which is what the
// shifts come to.
template <int W, int T>
void int_to_int(const unsigned char* in, unsigned char* out, std::size_t samples) {
  constexpr int kOut = T / 8;
  for (std::size_t i = 0; i < samples; ++i, in += W, out += kOut) {
    if constexpr (W == 1) {
      for (int b = 0; b < kOut - 1; ++b) out[b] = 0;
      out[kOut - 1] = static_cast<unsigned char>(in[0] ^ 0x80u);
    } else if constexpr (W >= kOut) {
      std::memcpy(out, in + (W - kOut), kOut);
    } else {
      for (int b = 0; b < kOut - W; ++b) out[b] = 0;
      std::memcpy(out + (kOut - W), in, W);
    }
  }
}

// Floating point to integer: scaled, cut toward zero, clamped; NaN is 0.
template <typename F, int T>
void float_to_int(const unsigned char* in, unsigned char* out, std::size_t samples) {
  constexpr int kOut = T / 8;
  constexpr F kScale = static_cast<F>(int64_t{1} << (T - 1));
  constexpr F kMax = kScale - 1;
  constexpr F kMin = -kScale;
  for (std::size_t i = 0; i < samples; ++i, in += sizeof(F), out += kOut) {
    F x;
    std::memcpy(&x, in, sizeof(F));  // the files and the machine are little-endian
    const F y = x * kScale;
    int32_t v;
    if (y >= kMax) v = static_cast<int32_t>(kMax);
    else if (y <= kMin) v = static_cast<int32_t>(kMin);
    else if (y == y) v = static_cast<int32_t>(y);
    else v = 0;  // NaN fails every comparison
    const auto u = static_cast<uint32_t>(v);
    out[0] = static_cast<unsigned char>(u);
    out[1] = static_cast<unsigned char>(u >> 8);
    if constexpr (kOut == 3) out[2] = static_cast<unsigned char>(u >> 16);
  }
}

template <int T>
SampleConverter int_converter(int width) {
  switch (width) {
    case 1: return int_to_int<1, T>;
    case 2: return int_to_int<2, T>;
    case 3: return int_to_int<3, T>;
    case 4: return int_to_int<4, T>;
    default: return nullptr;
  }
}

template <int T>
SampleConverter float_converter(int width) {
  static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559);
  switch (width) {
    case 4: return float_to_int<float, T>;
    case 8: return float_to_int<double, T>;
    default: return nullptr;
  }
}

}  // namespace

SampleConverter FIND_CONVERTER(const SampleFormat& s, int target_bits) {
  if (target_bits != 16 && target_bits != 24) return nullptr;
  if (s.tag == 1) {
    // The declared bits must fit the container and need it (12 bits in 2
    // bytes, 20 in 3: the samples are left-justified).
    if (s.width < 1 || s.width > 4 || s.bits == 0 || s.bits > s.width * 8 || s.bits <= (s.width - 1) * 8)
      return nullptr;
    return target_bits == 16 ? int_converter<16>(s.width) : int_converter<24>(s.width);
  }
  if (s.tag == 3) {
    if (s.bits != s.width * 8) return nullptr;
    return target_bits == 16 ? float_converter<16>(s.width) : float_converter<24>(s.width);
  }
  return nullptr;
}

}  // namespace audio
