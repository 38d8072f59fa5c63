// Byte sources for the text readers: the readers pull one byte at a time
// and sometimes put the last one back. A source hands bytes out of a window
// of memory, so a byte costs a compare and an increment; a file source
// refills its window with one read() per block, never one system call per
// byte. One put-back is always possible, also right after a refill.
//
// A failed read of a file records its error number in the last I/O result
// (io_result.h) and ends the input there.
//
// Session files, lists and export sources are opened in one place
// (OPEN_SESSION_FILE): without blocking, so that a FIFO cannot hang a load,
// only when they are regular files, and only up to kMaxSessionFile. The
// size found then is the whole input: a file that grows while it is read
// gives no more than that.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "model/huge_pages.h"

namespace model {

// The largest session file, list or export source any reader takes.
constexpr uint64_t kMaxSessionFile = UINT64_C(1) << 30;

// The limit OPEN_SESSION_FILE applies: kMaxSessionFile, unless a test has
// lowered it to show what happens past it without writing a gigabyte.
uint64_t SESSION_FILE_LIMIT();
// Sets the limit (at most kMaxSessionFile) and returns the one before.
uint64_t SET_SESSION_FILE_LIMIT(uint64_t bytes);

// The longest token, key, value or line any text reader builds. Real files
// stay far below it; a file of zeros or one endless line ends there.
constexpr std::size_t kMaxToken = std::size_t{4} << 20;

// The error number of a path that exists but is no regular file (a FIFO, a
// device, a socket); a folder gives EISDIR.
constexpr int kNotRegularFile = EINVAL;

// Opens path for reading without waiting on a FIFO, and keeps it open only
// when fstat finds a regular file of at most most bytes: the one check of
// every open for reading (session files, media, the sources of copies).
// Returns the descriptor (its reads block: a regular file's do whatever the
// open's flags) and the file's
// size (and, with seen given, what fstat said of it), or -1 with err set
// (the open's errno, EISDIR, kNotRegularFile or EFBIG). Touches no global.
int OPEN_READABLE_FILE(const std::string& path, int& err, uint64_t& size, uint64_t most = UINT64_MAX,
                       struct stat* seen = nullptr);

// Opens path for reading: non-blocking, checked by fstat to be a regular
// file of at most SESSION_FILE_LIMIT() bytes. Returns the descriptor and its
// size, or -1 with err set (the open's errno, EISDIR, kNotRegularFile or
// EFBIG). Touches no global.
int OPEN_SESSION_FILE(const std::string& path, int& err, uint64_t& size);

// The whole of a session file in memory, read through OPEN_SESSION_FILE in
// large reads and never past the size fstat gave. Returns 0, or the error
// number (out is then empty). Touches no global.
int READ_WHOLE_FILE(const std::string& path, std::string& out);

// A whole file's bytes, read straight into memory that comes in huge pages
// when it is large: a list of many megabytes costs a few faults where an
// ordinary string's pages cost one each, and no copy through a buffer.
// Read as a std::string_view.
class WholeText {
 public:
  WholeText() = default;
  WholeText(const WholeText&) = delete;
  WholeText& operator=(const WholeText&) = delete;
  ~WholeText() { release(); }

  std::string_view view() const { return {data_, size_}; }
  operator std::string_view() const { return view(); }
  std::size_t size() const { return size_; }
  // The bytes for a reader that decodes them where they are (the PTX
  // image is unscrambled in place).
  char* data() { return data_; }
  // Gives the memory back now, not at the end of the owner's scope.
  void clear() { release(); }

 private:
  friend int READ_WHOLE_FILE(const std::string& path, WholeText& out);
  // Room for n bytes; the bytes held before are gone.
  char* room(std::size_t n);
  void release();

  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};
int READ_WHOLE_FILE(const std::string& path, WholeText& out);

// Thrown where a token, key, value or line would grow past kMaxToken. The
// load and import frames catch it and report the file as one that cannot
// be read; nothing else of the reading runs.
class InputTooLong : public std::exception {
 public:
  const char* what() const noexcept override { return "token too long"; }
};

// Thrown where a file read in blocks gives less than the size it had at
// its open, or a read of it fails: it was cut short or changed while it
// was read. The frames report it as a file that cannot be read, as they do
// InputTooLong.
class InputChanged : public InputTooLong {
 public:
  const char* what() const noexcept override { return "file changed while read"; }
};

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
  // Ends the input where a token reader found a token, key or line longer
  // than kMaxToken: no more bytes come, overlong() tells it, and the
  // reading is left as InputTooLong for the command to report the file.
  [[noreturn]] void stop_overlong() {
    overlong_ = failed_ = true;
    begin_ = cur_ = end_;
    throw InputTooLong();
  }
  bool overlong() const { return overlong_; }
  // Passes over a UTF-8 byte order mark at the start of the input (lists
  // exported on other systems often carry one); anything else stays.
  void skip_bom();
  // The whole input from its start, in large reads (a reader that walks
  // chunks needs it in one piece); false after a read error.
  virtual bool read_all(std::string& out);
  // Up to n bytes from offset at into out, for a reader that holds blocks
  // of its own; the number given (0 at the end or after a failed read).
  // Where the next get() reads from is left open.
  virtual std::size_t read_at(uint64_t at, char* out, std::size_t n);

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
  bool overlong_ = false;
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

// A file read in blocks through one open descriptor, opened by
// OPEN_SESSION_FILE.
class FileSource : public ByteSource {
 public:
  static constexpr std::size_t kBlock = 64 * 1024;

  FileSource() = default;
  explicit FileSource(const std::string& path) { open(path); }
  ~FileSource() override;

  // Opens the file for reading; false (with the error in the last I/O
  // result and in error()) when it cannot be opened or is no regular file
  // of at most SESSION_FILE_LIMIT() bytes.
  bool open(const std::string& path);
  // The same for a reader that holds no more than the block it reads (the
  // Nuendo XML reader): no size limit applies, since the document never
  // comes into memory whole.
  bool open_stream(const std::string& path);
  int error() const { return error_; }
  void close();
  bool is_open() const { return fd_ >= 0; }
  bool seek(uint64_t pos) override;
  uint64_t size() const override;
  bool read_all(std::string& out) override;
  // Straight from the file (no copy through the block), never past the
  // size found at the open; a failed read is kept as for get().
  std::size_t read_at(uint64_t at, char* out, std::size_t n) override;

 protected:
  bool refill() override;

 private:
  bool open_fd(const std::string& path, uint64_t most);

  int fd_ = -1;
  int error_ = 0;
  uint64_t size_ = 0;  // found by fstat at the open
  std::vector<uint8_t> buf_;
};

}  // namespace model
