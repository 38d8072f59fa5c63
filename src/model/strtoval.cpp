// The number reader of every text format (STRTOVAL) and the standard
// integer conversion under it. Reads only its argument; writes CODE and
// INTEGER_OVERLOAD. Nothing here looks at the process locale, and every
// scan stops at the end of the text.
#include <algorithm>
#include <climits>
#include <cstddef>

#include "model/konstanten.h"
#include "model/numbers.h"

namespace model {

namespace {

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_decimal(char c) { return c >= '0' && c <= '9'; }

// 1-based position of index i, kept within CODE's range for huge texts.
int32_t position(std::size_t i) {
  return i >= static_cast<std::size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(i + 1);
}

// Where the digits of the number begin, and in which base.
struct NumberStart {
  std::size_t digits = 0;
  int base = 10;
  bool negative = false;
};

NumberStart find_number_start(std::string_view s) {
  NumberStart n;
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    n.negative = s[i] == '-';
    ++i;
  }
  if (i < s.size()) {
    if (s[i] == '$') {
      n.base = 16;
      ++i;
    } else if (s[i] == '&') {
      n.base = 8;
      ++i;
    } else if (s[i] == '%') {
      n.base = 2;
      ++i;
    } else if (s[i] == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
      n.base = 16;
      i += 2;
    }
  }
  n.digits = i;
  return n;
}

// Digits of the number that carry its value (leading zeros left out),
// counted up to index end.
std::size_t significant_digits(std::string_view s, std::size_t end) {
  const NumberStart n = find_number_start(s);
  std::size_t i = n.digits;
  end = std::min(end, s.size());
  while (i < end && s[i] == '0') ++i;
  std::size_t count = 0;
  for (; i < end; ++i) {
    const int d = digit_value(s[i]);
    if (d < 0 || d >= n.base) break;
    ++count;
  }
  return count;
}

}  // namespace

int64_t VAL_INT64(std::string_view s, int32_t& code) {
  const NumberStart n = find_number_start(s);
  std::size_t i = n.digits;
  if (i >= s.size()) {
    code = position(i);
    return 0;
  }
  // Decimal numbers must stay within the signed range; the other bases may
  // fill all 64 bits (a hexadecimal id "$FFFFFFFFFFFFFFFF" is -1).
  const uint64_t limit = n.base != 10 ? UINT64_MAX
                         : n.negative ? static_cast<uint64_t>(INT64_MAX) + 1
                                      : static_cast<uint64_t>(INT64_MAX);
  const auto base = static_cast<uint64_t>(n.base);
  uint64_t v = 0;
  for (; i < s.size(); ++i) {
    const int d = digit_value(s[i]);
    if (d < 0 || d >= n.base) {
      code = position(i);
      return 0;
    }
    // v * base + d past the limit, told without a division per digit.
    uint64_t next = 0;
    if (__builtin_mul_overflow(v, base, &next) || __builtin_add_overflow(next, static_cast<uint64_t>(d), &next) ||
        next > limit) {
      code = position(i);
      return 0;
    }
    v = next;
  }
  code = 0;
  return static_cast<int64_t>(n.negative ? (~v + 1) : v);
}

int64_t STRTOVAL(std::string_view s) {
  // Digits alone (an edit number, a reel, an id), too few to overflow:
  // their value, as the conversion below gives it.
  if (!s.empty() && s.size() <= 18 && std::all_of(s.begin(), s.end(), is_decimal)) {
    int64_t v = 0;
    for (const char c : s) v = v * 10 + (c - '0');
    CODE = 0;
    return v;
  }
  int32_t code = 0;
  int64_t v = VAL_INT64(s, code);
  CODE = code;
  if (code == 0) return v;

  std::string_view t = s;
  // A number that goes on past the 19th character and has more significant
  // digits than a 64-bit integer holds keeps its last 18 digits. Leading
  // blanks and zeros do not count: they make no number too long.
  if (code > 19 && significant_digits(s, static_cast<std::size_t>(code - 1)) > 18) {
    std::size_t end = t.size();
    while (end > 0 && !is_decimal(t[end - 1])) --end;
    if (end == 0) return 0;  // no decimal digit to keep: CODE tells where it failed
    t = t.substr(0, end);
    if (t.size() > 18) t = t.substr(t.size() - 18);
    INTEGER_OVERLOAD = true;
  }

  // The part before the first bad character, read again.
  const std::size_t keep = std::min(static_cast<std::size_t>(code - 1), t.size());
  v = VAL_INT64(t.substr(0, keep), code);
  CODE = code;
  return v;
}

}  // namespace model
