// The range every reader keeps its positions in: far from the ends of 64
// bits, so that the sums of a few of them never overflow whatever a file
// says (the session's limit, shared with the media headers),
// and the one rule by which an import brings the times of a file
// written at another sample rate to the session's rate.
#pragma once

#include "model/time_limit.h"

namespace frame {

using model::clamp_time;
using model::kTimeLimit;

// The times of an imported file (positions, lengths, fades, source
// offsets, automation and markers) at the session's rate: to / from,
// rounded to the nearest sample with halves away from zero, computed in
// 128 bits and kept within the limit. With a rate of 0 on either side, or
// two equal rates, times stay as they are (a load, or an import at the
// session's rate).
struct ImportScale {
  int64_t from = 0;  // the file's sample rate
  int64_t to = 0;    // the session's

  bool active() const { return from > 0 && to > 0 && from != to; }
  int64_t operator()(__int128 v) const {
    if (!active()) return clamp_time(v);
    const __int128 half = from / 2;
    return clamp_time((v * to + (v >= 0 ? half : -half)) / from);
  }
  // A fade length, which the clip keeps in 32 bits.
  int32_t length32(__int128 v) const {
    const int64_t t = (*this)(v);
    if (t > INT32_MAX) return INT32_MAX;
    if (t < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(t);
  }
};

}  // namespace frame
