// A small source of reproducible random numbers for the tests that feed a
// reader thousands of made-up texts (xorshift64): the same seed gives the
// same texts on every machine.
#pragma once

#include <cstdint>

namespace testing_support {

struct XorShift64 {
  uint64_t x;
  uint64_t operator()() {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    return x;
  }
};

}  // namespace testing_support
