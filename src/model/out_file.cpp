// Buffered output file with error recording and an optional replace by
// rename. Writes the last I/O result; collects one message on a failure.
#include "model/out_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model/io_result.h"
#include "model/messages.h"

namespace model {

OutFile::~OutFile() {
  if (!temp_path_.empty()) {
    discard();
  } else if (fd_ >= 0) {
    close();
  }
}

void OutFile::fail(int err) {
  SET_IORESULT(err != 0 ? err : EIO);
  if (!failed_) error_ = err != 0 ? err : EIO;
  failed_ = true;
}

bool OutFile::open_fd(const std::string& path, int flags) {
  fd_ = ::open(path.c_str(), flags | O_WRONLY | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    fail(errno);
    return false;
  }
  buf_.assign(kBlock, 0);
  pos_ = 0;
  written_ = 0;
  return true;
}

bool OutFile::create(const std::string& path) {
  if (fd_ >= 0) close();
  failed_ = false;
  error_ = 0;
  failure_told = false;
  last_line.clear();
  path_ = path;
  temp_path_.clear();
  return open_fd(path, O_CREAT | O_TRUNC);
}

int REPLACEABLE_TARGET(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISREG(st.st_mode)) return 0;
    return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  }
  const int err = errno;
  if (err != ENOENT) return err;
  return 0;
}

bool OutFile::create_replacing(const std::string& path) {
  if (fd_ >= 0) close();
  failed_ = false;
  error_ = 0;
  failure_told = false;
  last_line.clear();
  path_ = path;
  // A device, a FIFO or a folder is never replaced by the file.
  if (const int err = REPLACEABLE_TARGET(path); err != 0) {
    fail(err);
    return false;
  }
  // mkstemp picks a free name beside the target, so the rename stays on
  // one file system.
  std::string tmpl = path + ".part-XXXXXX";
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0) {
    fail(errno);
    return false;
  }
  // mkstemp makes the file private; give it the mode a plain create would.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  fd_ = fd;
  temp_path_ = tmpl;
  buf_.assign(kBlock, 0);
  pos_ = 0;
  written_ = 0;
  return true;
}

void OutFile::write(std::string_view bytes) {
  // Block by block into the buffer: the same bytes as put() one at a time.
  if (buf_.empty()) {
    for (char c : bytes) put(static_cast<uint8_t>(c));
    return;
  }
  // A block at least as large as the buffer goes to the system as it is
  // (the media steps write whole blocks of samples).
  if (bytes.size() >= buf_.size()) {
    if (!drain()) return;
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        fail(errno);
        return;
      }
      if (n == 0) {
        fail(ENOSPC);
        return;
      }
      written_ += static_cast<uint64_t>(n);
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return;
  }
  while (!bytes.empty()) {
    if (pos_ == buf_.size() && !drain()) return;
    const std::size_t n = std::min(bytes.size(), buf_.size() - pos_);
    std::memcpy(buf_.data() + pos_, bytes.data(), n);
    pos_ += n;
    bytes.remove_prefix(n);
  }
}

bool OutFile::write_at(uint64_t offset, std::string_view bytes) {
  if (fd_ < 0 || failed_) return false;
  if (offset > bytes_written() || bytes.size() > bytes_written() - offset) {
    fail(EINVAL);
    return false;
  }
  while (!bytes.empty() && offset < written_) {
    const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(bytes.size(), written_ - offset));
    const ssize_t w = ::pwrite(fd_, bytes.data(), n, static_cast<off_t>(offset));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      fail(w < 0 ? errno : ENOSPC);
      return false;
    }
    offset += static_cast<uint64_t>(w);
    bytes.remove_prefix(static_cast<std::size_t>(w));
  }
  if (!bytes.empty()) std::memcpy(buf_.data() + (offset - written_), bytes.data(), bytes.size());
  return true;
}

bool OutFile::copy_from(int in_fd, uint64_t offset, uint64_t n) {
  // A small range (a header chunk) goes through the buffer: a kernel copy
  // costs more than it saves there.
  if (n < kBlock && !buf_.empty()) {
    std::vector<char> small(static_cast<std::size_t>(n));
    std::size_t got = 0;
    while (got < small.size()) {
      const ssize_t r = ::pread(in_fd, small.data() + got, small.size() - got, static_cast<off_t>(offset + got));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) {
        fail(r < 0 ? errno : EIO);
        return false;
      }
      got += static_cast<std::size_t>(r);
    }
    write(std::string_view(small.data(), small.size()));
    return !failed_;
  }
  if (!drain()) return false;
  bool by_range = true;
  std::vector<char> block;
  while (n > 0) {
    if (by_range) {
      loff_t in_off = static_cast<loff_t>(offset);
      const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(n, uint64_t{1} << 30));
      const ssize_t got = ::copy_file_range(in_fd, &in_off, fd_, nullptr, want, 0);
      if (got > 0) {
        offset += static_cast<uint64_t>(got);
        n -= static_cast<uint64_t>(got);
        written_ += static_cast<uint64_t>(got);
        continue;
      }
      if (got == 0) {  // the source ends before the range does
        fail(EIO);
        return false;
      }
      if (errno == EINTR) continue;
      if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF) {
        fail(errno);
        return false;
      }
      by_range = false;
      block.resize(8u << 20);
    }
    const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(n, block.size()));
    const ssize_t got = ::pread(in_fd, block.data(), want, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      fail(got < 0 ? errno : EIO);
      return false;
    }
    for (ssize_t done = 0; done < got;) {
      const ssize_t w = ::write(fd_, block.data() + done, static_cast<std::size_t>(got - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        fail(w < 0 ? errno : ENOSPC);
        return false;
      }
      done += w;
    }
    written_ += static_cast<uint64_t>(got);
    offset += static_cast<uint64_t>(got);
    n -= static_cast<uint64_t>(got);
  }
  return true;
}

bool OutFile::drain() {
  if (fd_ < 0 || failed_) {
    // After a failure the rest is dropped; the failure is what counts.
    pos_ = 0;
    return !failed_ && fd_ >= 0;
  }
  std::size_t done = 0;
  while (done < pos_) {
    const ssize_t n = ::write(fd_, buf_.data() + done, pos_ - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
      pos_ = 0;
      return false;
    }
    if (n == 0) {
      fail(ENOSPC);
      pos_ = 0;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  written_ += done;
  pos_ = 0;
  return true;
}

bool OutFile::flush() { return drain() && !failed_; }

bool OutFile::close() {
  if (fd_ < 0) return !failed_;
  drain();
  if (::close(fd_) != 0 && !failed_) fail(errno);
  fd_ = -1;
  if (!temp_path_.empty()) {
    if (!failed_ && ::rename(temp_path_.c_str(), path_.c_str()) != 0) fail(errno);
    if (failed_) ::unlink(temp_path_.c_str());
    temp_path_.clear();
  }
  if (failed_ && !failure_told) {
    FEHLERSAMMELN(failure_text());
    failure_told = true;
  }
  buf_.clear();
  buf_.shrink_to_fit();
  return !failed_;
}

std::string OutFile::failure_text() const {
  return "Cannot write the file " + (shown_name.empty() ? path_ : shown_name) + ": " +
         std::strerror(error_ != 0 ? error_ : EIO);
}

void OutFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
  temp_path_.clear();
  pos_ = 0;
}

}  // namespace model
