// A list of the forms other programs write (tests/translation/fixtures),
// its placeholders filled: @MEDIA@ with the folder its media are looked
// for in, @SRC@ with the folder the list is put in (an OpenTL project names
// its track files there), @LATIN1@ and @UTF8@ with a letter in those
// encodings.
#pragma once

#include <string>
#include <utility>

#include "support/temp_dir.h"

namespace testing_support {

inline std::string LIST_FIXTURE(const std::string& name, const std::string& media, const std::string& src = "") {
  std::string text = ReadFile(std::string(QV_LIST_FIXTURES) + "/" + name);
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"@MEDIA@", media},
                                 {"@SRC@", src}, {"@LATIN1@", "\xe9"}, {"@UTF8@", "\xc3\xbc"}})
    for (std::size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
      text.replace(p, from.size(), to);
  return text;
}

}  // namespace testing_support
