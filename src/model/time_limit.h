// The range every time position of the session is kept in: far from the
// ends of 64 bits, so that the sums of a few of them never overflow
// whatever a session file or a media header says. The readers clamp what
// they take into it; the media headers' time stamps too.
#pragma once

#include <cstdint>

namespace model {

inline constexpr int64_t kTimeLimit = INT64_C(1) << 60;

inline int64_t clamp_time(__int128 v) {
  if (v > kTimeLimit) return kTimeLimit;
  if (v < -kTimeLimit) return -kTimeLimit;
  return static_cast<int64_t>(v);
}

}  // namespace model
