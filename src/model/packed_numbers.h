// Numbers packed seven bits to a byte, the lowest bits first, the top bit
// of every byte but the last set: a small number takes one byte, none
// more than kPackedBytes. A signed number goes in zigzagged (its sign in
// the lowest bit), so that small ones of either sign stay small. Touches
// no globals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace model::packed {

inline constexpr std::size_t kPackedBytes = 10;

inline uint64_t zigzag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v < 0 ? -1 : 0); }
inline int64_t unzigzag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

// n written at out; the end of what was written.
template <class Byte>
Byte* put(Byte* out, uint64_t n) {
  for (; n >= 0x80; n >>= 7) *out++ = static_cast<Byte>((n & 0x7F) | 0x80);
  *out++ = static_cast<Byte>(n);
  return out;
}

// n appended to out.
inline void put(std::string& out, uint64_t n) {
  char bytes[kPackedBytes];
  out.append(bytes, put(bytes, n));
}

// The number at at, which is moved past it.
template <class BytePointer>
uint64_t take(BytePointer& at) {
  uint64_t n = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<uint8_t>(*at++);
    n |= static_cast<uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return n;
  }
}

// The number at the start of v, which is moved past it.
inline uint64_t take(std::string_view& v) {
  const char* at = v.data();
  const uint64_t n = take(at);
  v.remove_prefix(static_cast<std::size_t>(at - v.data()));
  return n;
}

}  // namespace model::packed
