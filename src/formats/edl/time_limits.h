// The range every reader keeps its positions in: far from the ends of 64
// bits, so that the sums of a few of them never overflow whatever a file
// says.
#pragma once

#include <cstdint>

namespace edl {

inline constexpr int64_t kTimeLimit = INT64_C(1) << 60;

inline int64_t clamp_time(__int128 v) {
  if (v > kTimeLimit) return kTimeLimit;
  if (v < -kTimeLimit) return -kTimeLimit;
  return static_cast<int64_t>(v);
}

}  // namespace edl
