// A bounded reader over a byte span. Every binary reader goes through it:
// explicit byte order, a sticky failure flag, and never a read past the end.
// A read that does not fit sets the flag, leaves the position where it was
// and returns 0 (or an empty text); later reads keep failing until clear().
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace model {

class ByteCursor {
 public:
  ByteCursor() = default;
  ByteCursor(const void* data, std::size_t size)
      : data_(static_cast<const uint8_t*>(data)), size_(data ? size : 0) {}
  explicit ByteCursor(std::string_view bytes) : ByteCursor(bytes.data(), bytes.size()) {}

  std::size_t size() const { return size_; }
  std::size_t pos() const { return pos_; }
  std::size_t remaining() const { return size_ - pos_; }
  bool at_end() const { return pos_ >= size_; }
  bool failed() const { return failed_; }
  bool ok() const { return !failed_; }
  void clear() { failed_ = false; }
  const uint8_t* data() const { return data_; }

  // Moves to an absolute position; a position past the end fails.
  bool seek(uint64_t pos) {
    if (failed_ || pos > size_) return fail();
    pos_ = static_cast<std::size_t>(pos);
    return true;
  }
  bool skip(uint64_t n) {
    if (failed_ || n > remaining()) return fail();
    pos_ += static_cast<std::size_t>(n);
    return true;
  }
  // Whether n more bytes can be read.
  bool has(uint64_t n) const { return !failed_ && n <= remaining(); }

  uint8_t u8() {
    if (!has(1)) return fail(), 0;
    return data_[pos_++];
  }
  int8_t i8() { return static_cast<int8_t>(u8()); }

  uint16_t u16le() { return static_cast<uint16_t>(le(2)); }
  uint16_t u16be() { return static_cast<uint16_t>(be(2)); }
  uint32_t u24le() { return static_cast<uint32_t>(le(3)); }
  uint32_t u24be() { return static_cast<uint32_t>(be(3)); }
  uint32_t u32le() { return static_cast<uint32_t>(le(4)); }
  uint32_t u32be() { return static_cast<uint32_t>(be(4)); }
  uint64_t u64le() { return le(8); }
  uint64_t u64be() { return be(8); }
  int16_t i16le() { return static_cast<int16_t>(u16le()); }
  int16_t i16be() { return static_cast<int16_t>(u16be()); }
  int32_t i32le() { return static_cast<int32_t>(u32le()); }
  int32_t i32be() { return static_cast<int32_t>(u32be()); }
  int64_t i64le() { return static_cast<int64_t>(u64le()); }
  int64_t i64be() { return static_cast<int64_t>(u64be()); }

  float f32le() { return bits_to<float>(u32le()); }
  float f32be() { return bits_to<float>(u32be()); }
  double f64le() { return bits_to<double>(u64le()); }
  double f64be() { return bits_to<double>(u64be()); }

  // The next n bytes as a view (empty and failed when they are not there).
  std::string_view bytes(uint64_t n) {
    if (!has(n)) return fail(), std::string_view();
    std::string_view v(reinterpret_cast<const char*>(data_ + pos_), static_cast<std::size_t>(n));
    pos_ += static_cast<std::size_t>(n);
    return v;
  }
  // The next n bytes as text, cut at the first NUL.
  std::string text(uint64_t n) {
    std::string_view v = bytes(n);
    const std::size_t nul = v.find('\0');
    return std::string(nul == std::string_view::npos ? v : v.substr(0, nul));
  }
  // Up to n bytes (fewer at the end, without failing), cut at the first NUL.
  std::string text_upto(uint64_t n) {
    const uint64_t take = n < remaining() ? n : remaining();
    return failed_ ? std::string() : text(take);
  }
  // A four-character code.
  std::string fourcc() { return std::string(bytes(4)); }

  // A cursor over the next n bytes (a chunk body); this cursor moves past
  // them. When fewer are left, the sub-cursor gets what is there and this
  // cursor is marked failed. The sub-cursor of a failed cursor is empty and
  // failed too, so a reader that only checks the body sees the failure.
  ByteCursor sub(uint64_t n) {
    if (failed_) {
      ByteCursor c;
      c.failed_ = true;
      return c;
    }
    if (n > remaining()) {
      ByteCursor c(data_ + pos_, remaining());
      pos_ = size_;
      fail();
      return c;
    }
    ByteCursor c(data_ + pos_, static_cast<std::size_t>(n));
    pos_ += static_cast<std::size_t>(n);
    return c;
  }

 private:
  bool fail() {
    failed_ = true;
    return false;
  }
  uint64_t le(int n) {
    if (!has(static_cast<uint64_t>(n))) return fail(), 0;
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | data_[pos_ + static_cast<std::size_t>(i)];
    pos_ += static_cast<std::size_t>(n);
    return v;
  }
  uint64_t be(int n) {
    if (!has(static_cast<uint64_t>(n))) return fail(), 0;
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | data_[pos_ + static_cast<std::size_t>(i)];
    pos_ += static_cast<std::size_t>(n);
    return v;
  }
  template <class F, class U>
  static F bits_to(U u) {
    F f;
    static_assert(sizeof(F) == sizeof(U));
    std::memcpy(&f, &u, sizeof f);
    return f;
  }

  const uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace model
