// The wall clock as the writers see it (dates and times stamped into
// written files and logs). Tests and the session dump fix it, so the same
// session always gives the same bytes.
#pragma once

#include <ctime>

namespace model {

// The current time, or the fixed time while the clock is fixed.
std::time_t NOW_TIME();

// Fixes the clock at 2000-01-01 00:00:00 UTC (on) or lets it run (off).
void SET_FIXED_CLOCK(bool on);

// The fixed time.
inline constexpr std::time_t FIXED_CLOCK_TIME = 946684800;

}  // namespace model
