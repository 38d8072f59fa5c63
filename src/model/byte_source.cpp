// Memory and file byte sources of the text readers. The file source reads
// with read(2) in blocks; errors go to the last I/O result.
#include "model/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

#include "model/huge_pages.h"
#include "model/io_result.h"

namespace model {

MemorySource::MemorySource(std::string_view bytes) : size_(bytes.size()) {
  window_ = reinterpret_cast<const uint8_t*>(bytes.data());
  begin_ = cur_ = window_;
  end_ = window_ + size_;
}

bool MemorySource::seek(uint64_t pos) {
  if (pos > size_ || overlong_) return false;
  cur_ = window_ + pos;
  return true;
}

namespace {

// size bytes from offset 0 of fd into out, in large reads; 0 or the error
// number. A file that shrank gives what is there.
int read_file_bytes(int fd, uint64_t size, std::string& out) {
  // Through a small buffer that stays in the cache: the text is written
  // once, where a string sized first would be zeroed whole and then
  // overwritten (a second pass over a file of many megabytes).
  constexpr std::size_t kChunk = 256 * 1024;
  std::unique_ptr<char[]> buf(new char[kChunk]);
  out.clear();
  out.reserve(static_cast<std::size_t>(size));
  // A text of many megabytes in huge pages: a few faults, not thousands.
  ADVISE_HUGE_PAGES(out.data(), out.capacity());
  uint64_t got = 0;
  while (got < size) {
    const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(kChunk, size - got));
    const ssize_t n = ::pread(fd, buf.get(), want, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.clear();
      return errno;
    }
    if (n == 0) break;
    out.append(buf.get(), static_cast<std::size_t>(n));
    got += static_cast<uint64_t>(n);
  }
  return 0;
}

}  // namespace

std::size_t ByteSource::read_at(uint64_t at, char* out, std::size_t n) {
  if (pos() != at && !seek(at)) return 0;
  std::size_t got = 0;
  while (got < n) {
    const std::string_view a = ahead();
    if (a.empty()) {
      const int c = get();
      if (c < 0) break;
      out[got++] = static_cast<char>(c);
      continue;
    }
    const std::size_t k = std::min(a.size(), n - got);
    std::memcpy(out + got, a.data(), k);
    advance(k);
    got += k;
  }
  return got;
}

bool ByteSource::read_all(std::string& out) {
  out.clear();
  if (!seek(0)) return false;
  out.reserve(static_cast<std::size_t>(size()));
  for (;;) {
    std::string_view v = ahead();
    if (v.empty()) {
      if (get() < 0) break;
      unget();
      continue;
    }
    out.append(v);
    advance(v.size());
  }
  return !failed();
}

void ByteSource::skip_bom() {
  if (pos() != 0) return;
  static constexpr int kBom[3] = {0xEF, 0xBB, 0xBF};
  for (int i = 0; i < 3; ++i) {
    if (get() != kBom[i]) {
      seek(0);
      return;
    }
  }
}

namespace {
std::atomic<uint64_t> session_file_limit{kMaxSessionFile};
}  // namespace

uint64_t SESSION_FILE_LIMIT() { return session_file_limit.load(std::memory_order_relaxed); }

uint64_t SET_SESSION_FILE_LIMIT(uint64_t bytes) {
  return session_file_limit.exchange(std::min(bytes, kMaxSessionFile), std::memory_order_relaxed);
}

int OPEN_READABLE_FILE(const std::string& path, int& err, uint64_t& size, uint64_t most, struct stat* seen) {
  err = 0;
  size = 0;
  // O_NONBLOCK: the open of a FIFO without a writer returns at once instead
  // of waiting; regular files ignore the flag.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    err = errno;
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) err = errno;
  else if (S_ISDIR(st.st_mode)) err = EISDIR;
  else if (!S_ISREG(st.st_mode)) err = kNotRegularFile;
  else if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > most) err = EFBIG;
  if (err != 0) {
    ::close(fd);
    return -1;
  }
  // The flag stays: it only kept a FIFO from hanging the open, and reads
  // of a regular file ignore it (they block as ever), so taking it off
  // would cost two more system calls on every open of a media header.
  size = static_cast<uint64_t>(st.st_size);
  if (seen != nullptr) *seen = st;
  return fd;
}

int OPEN_SESSION_FILE(const std::string& path, int& err, uint64_t& size) {
  return OPEN_READABLE_FILE(path, err, size, SESSION_FILE_LIMIT());
}

int READ_WHOLE_FILE(const std::string& path, std::string& out) {
  out.clear();
  int err = 0;
  uint64_t size = 0;
  const int fd = OPEN_SESSION_FILE(path, err, size);
  if (fd < 0) return err;
  err = read_file_bytes(fd, size, out);
  ::close(fd);
  return err;
}

char* WholeText::room(std::size_t n) {
  size_ = 0;
  if (n <= capacity_ && data_ != nullptr) return data_;
  release();
  capacity_ = n == 0 ? 1 : n;
  data_ = HugePageAllocator<char>().allocate(capacity_);
  return data_;
}

void WholeText::release() {
  if (data_ != nullptr) HugePageAllocator<char>().deallocate(data_, capacity_);
  data_ = nullptr;
  size_ = capacity_ = 0;
}

int READ_WHOLE_FILE(const std::string& path, WholeText& out) {
  out.size_ = 0;
  int err = 0;
  uint64_t size = 0;
  const int fd = OPEN_SESSION_FILE(path, err, size);
  if (fd < 0) return err;
  // Straight into the text, never past the size fstat gave (a file that
  // grows meanwhile is read as it was); a file that shrank gives what is
  // there.
  char* p = out.room(static_cast<std::size_t>(size));
  uint64_t got = 0;
  while (got < size) {
    const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(std::size_t{1} << 30, size - got));
    const ssize_t n = ::pread(fd, p + got, want, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      got = 0;
      break;
    }
    if (n == 0) break;
    got += static_cast<uint64_t>(n);
  }
  ::close(fd);
  out.size_ = static_cast<std::size_t>(got);
  return err;
}

FileSource::~FileSource() { close(); }

bool FileSource::open(const std::string& path) { return open_fd(path, SESSION_FILE_LIMIT()); }

bool FileSource::open_stream(const std::string& path) { return open_fd(path, UINT64_MAX); }

bool FileSource::open_fd(const std::string& path, uint64_t most) {
  close();
  fd_ = OPEN_READABLE_FILE(path, error_, size_, most);
  if (fd_ < 0) {
    SET_IORESULT(error_);
    failed_ = true;
    return false;
  }
  failed_ = false;
  // One extra byte in front keeps the last byte of the previous block for
  // a put-back.
  buf_.assign(kBlock + 1, 0);
  window_ = begin_ = cur_ = end_ = buf_.data() + 1;
  base_ = 0;
  return true;
}

void FileSource::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
  window_ = begin_ = cur_ = end_ = nullptr;
  base_ = 0;
}

bool FileSource::refill() {
  if (fd_ < 0 || failed_) return false;
  const bool had_byte = cur_ > begin_;
  const uint8_t last = had_byte ? cur_[-1] : 0;
  base_ += static_cast<uint64_t>(end_ - window_);
  uint8_t* data = buf_.data() + 1;
  // Never past the size found at the open.
  const uint64_t left = base_ < size_ ? size_ - base_ : 0;
  const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(kBlock, left));
  ssize_t n = 0;
  while (want > 0) {
    n = ::read(fd_, data, want);
    if (n >= 0 || errno != EINTR) break;
  }
  if (n < 0) {
    SET_IORESULT(errno);
    failed_ = true;
    n = 0;
  }
  window_ = cur_ = data;
  end_ = data + n;
  if (had_byte) {
    buf_[0] = last;
    begin_ = buf_.data();
  } else {
    begin_ = data;
  }
  // When nothing came, the window is empty but the kept byte can still be
  // put back.
  return n > 0;
}

bool FileSource::seek(uint64_t pos) {
  if (fd_ < 0 || pos > size() || overlong_) return false;
  // Inside the current window: just move.
  if (pos >= base_ && pos <= base_ + static_cast<uint64_t>(end_ - window_)) {
    cur_ = window_ + (pos - base_);
    return true;
  }
  if (::lseek(fd_, static_cast<off_t>(pos), SEEK_SET) < 0) {
    SET_IORESULT(errno);
    return false;
  }
  base_ = pos;
  window_ = begin_ = cur_ = end_ = buf_.data() + 1;
  failed_ = false;
  return true;
}

uint64_t FileSource::size() const { return fd_ >= 0 ? size_ : 0; }

std::size_t FileSource::read_at(uint64_t at, char* out, std::size_t n) {
  if (fd_ < 0 || failed_ || at >= size_) return 0;
  const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(n, size_ - at));
  std::size_t got = 0;
  while (got < want) {
    const ssize_t r = ::pread(fd_, out + got, want - got, static_cast<off_t>(at + got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      SET_IORESULT(errno);
      failed_ = true;
      break;
    }
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  return got;
}

bool FileSource::read_all(std::string& out) {
  out.clear();
  if (fd_ < 0) return false;
  const int err = read_file_bytes(fd_, size_, out);
  if (err != 0) {
    SET_IORESULT(err);
    failed_ = true;
    return false;
  }
  return true;
}

}  // namespace model
