// The lines of the message collector, in order, for comparing in tests:
// the lines the Save Log writes, folded ones in full.
#pragma once

#include <string>
#include <vector>

#include "model/konstanten.h"
#include "model/messages.h"

namespace testing_support {

inline std::vector<std::string> COLLECTED_MESSAGES() {
  std::vector<std::string> v;
  for (model::MARKERZEIGER m = model::ANFANG_FEHLERLISTE; m != nullptr; m = m->NEXT)
    model::EACH_SAVE_LOG_LINE(m, [&](const std::string& line) { v.push_back(line); });
  return v;
}

}  // namespace testing_support
