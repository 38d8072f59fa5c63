// The range every reader keeps its positions in: far from the ends of 64
// bits, so that the sums of a few of them never overflow whatever a file
// says (the session's limit, shared with the media headers).
#pragma once

#include "model/time_limit.h"

namespace edl {

using model::clamp_time;
using model::kTimeLimit;

}  // namespace edl
