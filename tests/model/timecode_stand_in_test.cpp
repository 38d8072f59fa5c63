// Stand-in for the timecode writer until the real one is part of the
// model library; the weak definition gives way to the real one.
#include <cstdio>

#include "model/timecode.h"

namespace model {

__attribute__((weak)) std::string WANDEL_SAMPLESTOTC(bool indicators, int64_t samples, int64_t rate) {
  if (rate == 0) rate = 44100;
  const int64_t fr = 25;
  const int64_t s = samples / rate;
  const int64_t f = (samples % rate) * fr / rate;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60), static_cast<long long>(f));
  return buf;
}

}  // namespace model
