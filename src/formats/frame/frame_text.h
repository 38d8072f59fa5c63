// Small text helpers of the edit-list commands: parts of a path and the
// one clamped "characters n to m" cut that every field rule goes through.
// Touches no globals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/path_parts.h"

namespace frame {

// Characters from the 1-based position `from` on, at most `count` of them.
// A position before the start counts from the start, one past the end or a
// negative count gives an empty text: a short line gives a short field.
inline std::string TEIL(std::string_view s, int64_t from, int64_t count) {
  if (count <= 0) return {};
  if (from < 1) {
    count += from - 1;
    from = 1;
    if (count <= 0) return {};
  }
  const auto start = static_cast<uint64_t>(from - 1);
  if (start >= s.size()) return {};
  const uint64_t left = s.size() - start;
  const uint64_t take = static_cast<uint64_t>(count) < left ? static_cast<uint64_t>(count) : left;
  return std::string(s.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(take)));
}

// The last n characters (all of them when the text is shorter).
inline std::string LETZTE(std::string_view s, int64_t n) {
  const int64_t len = static_cast<int64_t>(s.size());
  return TEIL(s, len - n + 1, n);
}

// The one message a reader collects when its file ends before its
// structure does (a list without its closing tag, a record cut in its
// middle): the load keeps what was read before that point and says so.
inline std::string CUT_FILE_TEXT(std::string_view where) {
  return "Loading: the file ends early (" + std::string(where) + "); what followed there is lost";
}

// Whether a field is a whole number as the lists write one: an optional
// '-' and at most 18 digits, nothing else (a damaged digit, a blank run
// into it or a field cut short is none).
inline bool WHOLE_NUMBER_TEXT(std::string_view t) {
  if (!t.empty() && t[0] == '-') t.remove_prefix(1);
  if (t.empty() || t.size() > 18) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  return true;
}

// A line or token of a damaged file as a message quotes it: control bytes
// as \xNN, at most `most` characters and "..." after a longer text.
inline std::string SHOWN_TEXT(std::string_view t, std::size_t most = 60) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < t.size() && i < most; ++i) {
    const auto c = static_cast<unsigned char>(t[i]);
    if (c < 32 || c == 127) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (t.size() > most) out += "...";
  return out;
}

// The parts of a path live with the model, where the audio steps use them
// too.
using model::FILE_NAME_PART;
using model::FOLDER_PART;
using model::WITHOUT_EXTENSION;

}  // namespace frame
