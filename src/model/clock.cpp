// The writers' clock; fixed for reproducible output.
#include "model/clock.h"

namespace model {

namespace {
bool g_fixed = false;
}

std::time_t NOW_TIME() { return g_fixed ? FIXED_CLOCK_TIME : std::time(nullptr); }

void SET_FIXED_CLOCK(bool on) { g_fixed = on; }

}  // namespace model
