// Memory and file byte sources of the text readers. The file source reads
// with read(2) in blocks; errors go to the last I/O result.
#include "model/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "model/io_result.h"

namespace model {

MemorySource::MemorySource(std::string_view bytes) : size_(bytes.size()) {
  window_ = reinterpret_cast<const uint8_t*>(bytes.data());
  begin_ = cur_ = window_;
  end_ = window_ + size_;
}

bool MemorySource::seek(uint64_t pos) {
  if (pos > size_) return false;
  cur_ = window_ + pos;
  return true;
}

FileSource::~FileSource() { close(); }

bool FileSource::open(const std::string& path) {
  close();
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    SET_IORESULT(errno);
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
  window_ = begin_ = cur_ = end_ = nullptr;
  base_ = 0;
}

bool FileSource::refill() {
  if (fd_ < 0 || failed_) return false;
  const bool had_byte = cur_ > begin_;
  const uint8_t last = had_byte ? cur_[-1] : 0;
  base_ += static_cast<uint64_t>(end_ - window_);
  uint8_t* data = buf_.data() + 1;
  ssize_t n;
  do {
    n = ::read(fd_, data, kBlock);
  } while (n < 0 && errno == EINTR);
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
  if (fd_ < 0 || pos > size()) return false;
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

uint64_t FileSource::size() const {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

}  // namespace model
