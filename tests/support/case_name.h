// A table case's description as the name of its test: blanks become
// underscores, which GoogleTest's names take.
#pragma once

#include <string>

namespace testing_support {

inline std::string CASE_NAME(std::string n) {
  for (char& ch : n) {
    if (ch == ' ') ch = '_';
  }
  return n;
}

}  // namespace testing_support
