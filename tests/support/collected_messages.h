// The lines of the message collector, in order, for comparing in tests.
#pragma once

#include <string>
#include <vector>

#include "model/konstanten.h"

namespace testing_support {

inline std::vector<std::string> COLLECTED_MESSAGES() {
  std::vector<std::string> v;
  for (model::MARKERZEIGER m = model::ANFANG_FEHLERLISTE; m != nullptr; m = m->NEXT) v.push_back(m->NAME);
  return v;
}

}  // namespace testing_support
