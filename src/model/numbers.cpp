// Byte-order, float-bit, hex-id and stream-text helpers shared by the
// binary and text formats. Writes CODE (STRFRSTREAM, the float readers).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "model/konstanten.h"
#include "model/messages.h"
#include "model/numbers.h"

namespace model {

// Whole kibibytes, truncated, below 1048576 bytes and whole mebibytes from there on: 1048575 gives
// "1023 kB", 500 gives "0 kB", 3145728 gives "3 MB".
std::string SIZE_TEXT(int64_t bytes) {
  if (bytes < 1048576) return std::to_string(bytes / 1024) + " kB";
  return std::to_string(bytes / 1048576) + " MB";
}

// Zero-pads id to as many digits as count has, so ids sort as text: id 7 of count 120 gives "007";
// an id already as long or longer is left as it is.
std::string INDEX_TEXT(int64_t id, int64_t count) {
  const std::size_t width = std::to_string(count).size();
  std::string s = std::to_string(id);
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return s;
}

// Reverses the order of the low n bytes and drops the rest: 0x00123456 with n 3 gives 0x563412;
// any n other than 2, 3 or 4 keeps the low byte alone.
int32_t ENDIAN(int32_t v, uint8_t n) {
  const uint32_t u = static_cast<uint32_t>(v);
  const uint32_t b0 = u & 0xFF, b1 = (u >> 8) & 0xFF, b2 = (u >> 16) & 0xFF, b3 = (u >> 24) & 0xFF;
  switch (n) {
    case 4: return static_cast<int32_t>((b0 << 24) | (b1 << 16) | (b2 << 8) | b3);
    case 3: return static_cast<int32_t>((b0 << 16) | (b1 << 8) | b2);
    case 2: return static_cast<int32_t>((b0 << 8) | b1);
    default: return static_cast<int32_t>(b0);
  }
}

// These four copy the raw bits in host byte order; no byte swap or value conversion happens here.
Bytes4 SINGLE_TO_BYTES4(float x) {
  Bytes4 b;
  std::memcpy(b.data(), &x, 4);
  return b;
}

float BYTES4_TO_SINGLE(const Bytes4& b) {
  float x;
  std::memcpy(&x, b.data(), 4);
  return x;
}

int32_t BYTES4_TO_LONGINT(const Bytes4& b) {
  int32_t v;
  std::memcpy(&v, b.data(), 4);
  return v;
}

int32_t FLOATTOSTRING4BYTES(float x) {
  int32_t v;
  std::memcpy(&v, &x, 4);
  return v;
}

// The int's bits are read as a float and printed with two decimals, e.g. the bits of 1.5f give
// "1.50"; a non-finite value or a print failure gives "-160.00".
std::string INTTOFLOATTOSTRING(int32_t n) {
  float x;
  std::memcpy(&x, &n, 4);
  if (!std::isfinite(x)) return "-160.00";
  // to_chars ignores the locale, so a comma locale still gets a point.
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(x), std::chars_format::fixed, 2);
  if (r.ec != std::errc()) return "-160.00";
  return std::string(buf, r.ptr);
}

namespace {
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
}  // namespace

// Each hex pair is one byte, the first pair the lowest byte: "0A0B" gives 0x0B0A. Reading stops at
// the first incomplete or non-hex pair, keeping the bytes read before it.
uint32_t SERIALNUMBERTOCARDINAL(std::string_view s) {
  uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    if (2 * i + 1 >= s.size()) break;
    const int hi = hex_digit(s[2 * i]);
    const int lo = hex_digit(s[2 * i + 1]);
    if (hi < 0 || lo < 0) break;
    v |= static_cast<uint32_t>(hi * 16 + lo) << (8 * i);
  }
  return v;
}

// The inverse of SERIALNUMBERTOCARDINAL: always eight uppercase digits, low byte first, so 0x0B0A
// gives "0A0B0000".
std::string CARDINALTOSERIALNUMBER(uint32_t v) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s;
  for (int i = 0; i < 4; ++i) {
    const uint32_t b = (v >> (8 * i)) & 0xFF;
    s += digits[b >> 4];
    s += digits[b & 0xF];
  }
  return s;
}

// Takes at most n bytes, fewer if the cursor has less left and none once it has failed. CODE gets
// the count actually taken, before one trailing NUL is dropped, so a caller can compare CODE with
// n to see a short read.
std::string STRFRSTREAM(ByteCursor& stream, int32_t n) {
  if (n <= 0) return std::string();
  const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(n), stream.failed() ? 0 : stream.remaining());
  std::string s(stream.bytes(take));
  CODE = static_cast<int32_t>(s.size());
  if (!s.empty() && s.back() == '\0') s.pop_back();
  return s;
}

// Two 16-bit halves, high half first; swap picks big-endian halves. Only a finite whole value
// below 1e15 in size is accepted: 2.5 or NaN give CODE 1 and 0.
int64_t READFLOAT32BIG(ByteCursor& f, bool swap) {
  if (!f.has(4)) {
    f.skip(4);  // marks the cursor failed
    CODE = 1;
    return 0;
  }
  const uint32_t hi = swap ? f.u16be() : f.u16le();
  const uint32_t lo = swap ? f.u16be() : f.u16le();
  const uint32_t bits = (hi << 16) | lo;
  float x;
  std::memcpy(&x, &bits, 4);
  // The value must print as a plain whole number (the general format turns
  // to exponents from 15 digits on).
  if (!std::isfinite(x) || std::trunc(x) != x || std::fabs(static_cast<double>(x)) >= 1e15) {
    CODE = 1;
    return 0;
  }
  CODE = 0;
  return static_cast<int64_t>(x);
}

int64_t READFLOAT64BIG(ByteCursor& f) {
  if (!f.has(8)) {
    f.skip(8);
    CODE = 1;
    return 0;
  }
  const double v = f.f64be();
  // The stored value scaled by 100000, then rounded to 15 digits and truncated toward zero.
  const double x = v * 100000.0;
  if (!std::isfinite(x)) {
    CODE = 1;
    return 0;
  }
  // Rounded to 15 significant digits first, so 0.1 s times 100000 is 10000,
  // not 9999.
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 15);
  double rounded = x;
  std::from_chars(buf, r.ptr, rounded);
  const double t = std::trunc(rounded);
  // Keeps the result inside the range of int64_t, whose largest value is about 9.22e18.
  if (t >= 9.2e18 || t <= -9.2e18) {
    CODE = 1;
    return 0;
  }
  CODE = 0;
  return static_cast<int64_t>(t);
}

std::string FIXED_TEXT(double v, int decimals, int width) {
  // The largest double has 309 digits before the point.
  char buf[330 + 64];
  // Decimals are clamped to 0..40 so the text fits the buffer; if to_chars still fails the text is
  // empty and only padding remains. Shorter text is padded with spaces on the left, longer text is
  // never cut.
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, std::clamp(decimals, 0, 40));
  std::string s(buf, r.ec == std::errc() ? r.ptr : buf);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
  return s;
}

// True only for text that parses in full as a non-zero number: "0.0", "" and "abc" give false.
bool MUTE_TEXT_ON(std::string_view value) {
  int32_t code = 0;
  const double v = VAL_REAL(value, code);
  return code == 0 && v != 0.0;
}

// Leading spaces are skipped, trailing text is not allowed. code is 0 on success, else the 1-based
// place where parsing stopped: " 12x" gives 4, the place of 'x'; "" gives 1, "1e" gives 3.
double VAL_REAL(std::string_view s, int32_t& code) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  const std::size_t start = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  // A whole number of up to 15 digits is its double exactly: it is taken
  // as it is read, the digits only of a fraction or an exponent go to
  // from_chars.
  int64_t whole = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits)
    if (digits < 15) whole = whole * 10 + (s[i] - '0');
  if (i == s.size() && digits > 0 && digits <= 15) {
    code = 0;
    const auto v = static_cast<double>(whole);
    return s[start] == '-' ? -v : v;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) {
    code = static_cast<int32_t>(i + 1);
    return 0.0;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j >= s.size() || s[j] < '0' || s[j] > '9') {
      code = static_cast<int32_t>(j + 1);
      return 0.0;
    }
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
    i = j;
  }
  if (i != s.size()) {
    code = static_cast<int32_t>(i + 1);
    return 0.0;
  }
  std::size_t from = start;
  // from_chars does not take a leading '+', so it is stepped over.
  if (s[from] == '+') ++from;
  double v = 0.0;
  const auto r = std::from_chars(s.data() + from, s.data() + s.size(), v);
  // A well-formed number that from_chars still rejects, such as "1e999" out of range, gives code =
  // length of s.
  if (r.ec != std::errc()) {
    code = static_cast<int32_t>(s.size());
    return 0.0;
  }
  code = 0;
  return v;
}


// Reverses bytes, so a multibyte UTF-8 character comes out with its bytes in reverse order.
std::string STRREVERSE(std::string_view s) { return std::string(s.rbegin(), s.rend()); }

// A value outside 0..4294967295 is collected as a message naming what and the value, then clamped
// to the nearer bound: -5 gives 0.
uint32_t CLAMP_U32(int64_t v, const std::string& what) {
  if (v >= 0 && v <= int64_t{0xFFFFFFFF}) return static_cast<uint32_t>(v);
  FEHLERSAMMELN("Saving: value out of range, clamped: " + what + " " + std::to_string(v));
  return v < 0 ? 0u : 0xFFFFFFFFu;
}

}  // namespace model
