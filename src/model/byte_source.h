// Byte sources for the text readers: the readers pull one byte at a time
// and sometimes put the last one back. A source hands bytes out of a window
// of memory, so a byte costs a compare and an increment; a file source
// refills its window with one read() per block, never one system call per
// byte. One put-back is always possible, also right after a refill.
//
// A failed read of a file records its error number in the last I/O result
// (io_result.h) and ends the input there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace model {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;

  // The next byte, or -1 at the end of the input.
  int get() {
    if (cur_ < end_) return *cur_++;
    return refill() ? *cur_++ : -1;
  }
  // Puts the byte last returned by get() back (once).
  void unget() {
    if (cur_ > begin_) --cur_;
  }
  // The bytes that get() hands out next without a refill (possibly none),
  // so a reader can take a run of ordinary bytes at once; advance(n) then
  // moves past n of them (n at most the size of the view).
  std::string_view ahead() const {
    return {reinterpret_cast<const char*>(cur_), static_cast<std::size_t>(end_ - cur_)};
  }
  void advance(std::size_t n) { cur_ += n; }
  // Offset of the next byte from the start of the input.
  uint64_t pos() const { return base_ + static_cast<uint64_t>(cur_ - window_); }
  // Moves to an absolute offset; false (and no move) past the end.
  virtual bool seek(uint64_t pos) = 0;
  // The whole length of the input.
  virtual uint64_t size() const = 0;
  // Whether a read failed (the input ended there).
  bool failed() const { return failed_; }

 protected:
  ByteSource() = default;
  // Makes more bytes available behind end_; false at the end of the input.
  virtual bool refill() { return false; }

  const uint8_t* window_ = nullptr;  // the byte at offset base_
  const uint8_t* begin_ = nullptr;   // the earliest byte unget() may reach
  const uint8_t* cur_ = nullptr;
  const uint8_t* end_ = nullptr;
  uint64_t base_ = 0;
  bool failed_ = false;
};

// Bytes held in memory (a file read whole, a test text). The bytes are not
// copied: they must outlive the source.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes);
  MemorySource(const void* data, std::size_t size)
      : MemorySource(std::string_view(static_cast<const char*>(data), size)) {}
  bool seek(uint64_t pos) override;
  uint64_t size() const override { return size_; }

 private:
  std::size_t size_ = 0;
};

// A file read in blocks through one open descriptor.
class FileSource : public ByteSource {
 public:
  static constexpr std::size_t kBlock = 64 * 1024;

  FileSource() = default;
  explicit FileSource(const std::string& path) { open(path); }
  ~FileSource() override;

  // Opens the file for reading; false (with the error in the last I/O
  // result) when it cannot be opened.
  bool open(const std::string& path);
  void close();
  bool is_open() const { return fd_ >= 0; }
  bool seek(uint64_t pos) override;
  uint64_t size() const override;

 protected:
  bool refill() override;

 private:
  int fd_ = -1;
  std::vector<uint8_t> buf_;
};

}  // namespace model
