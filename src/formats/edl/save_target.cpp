// The temporary-file-then-rename rule of the session files a save writes.
#include "formats/edl/save_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "formats/edl/frame_text.h"
#include "model/io_result.h"

namespace edl {

std::string LINK_DESTINATION(const std::string& path) {
  std::string p = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 2);
    const ssize_t n = readlink(p.c_str(), buf.data(), buf.size() - 1);
    if (n <= 0) return p;
    std::string link(buf.data(), static_cast<std::size_t>(n));
    p = (!link.empty() && link[0] == '/') ? link : FOLDER_PART(p) + link;
  }
  return p;
}

bool SaveTarget::open(const std::string& target) {
  discard();
  error_ = 0;
  destination_ = LINK_DESTINATION(target);
  const std::string folder = FOLDER_PART(destination_);
  const std::string name = FILE_NAME_PART(destination_);
  if (name.empty()) {
    error_ = EISDIR;
    model::SET_IORESULT(error_);
    return false;
  }
  // Only a regular file is ever replaced: a folder, a device, a FIFO or a
  // link loop stays as it is and the save is refused before anything is
  // written.
  if (const int err = model::REPLACEABLE_TARGET(destination_); err != 0) {
    error_ = err;
    model::SET_IORESULT(error_);
    return false;
  }
  // Permission bits: those of the file being replaced, else what a new file
  // gets under the process's umask.
  struct stat st {};
  if (stat(destination_.c_str(), &st) == 0) {
    mode_ = st.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode_ = 0666 & ~mask;
  }
  std::string tmpl = folder + "." + name + ".tmp-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  const int fd = mkostemp(buf.data(), O_CLOEXEC);
  if (fd < 0) {
    error_ = errno;
    model::SET_IORESULT(error_);
    return false;
  }
  close(fd);
  temp_ = buf.data();
  if (!out_.create(temp_)) {
    error_ = errno != 0 ? errno : EIO;
    unlink(temp_.c_str());
    temp_.clear();
    return false;
  }
  return true;
}

bool SaveTarget::write(std::string_view bytes) {
  if (!out_.is_open() || out_.failed()) return false;
  out_.write(bytes);
  return !out_.failed();
}

bool SaveTarget::commit() {
  if (temp_.empty()) {
    if (error_ == 0) error_ = EBADF;
    return false;
  }
  const bool written = !out_.failed() && out_.close();
  bool ok = written;
  if (!ok) error_ = model::PEEK_IORESULT() != 0 ? model::PEEK_IORESULT() : EIO;
  // On disk before it takes the target's place.
  if (ok) {
    const int fd = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || fsync(fd) != 0) {
      ok = false;
      error_ = errno;
    }
    if (fd >= 0) close(fd);
  }
  if (ok && chmod(temp_.c_str(), static_cast<mode_t>(mode_)) != 0) {
    // The private bits of the temporary file stay; the content is what counts.
  }
  if (ok && std::rename(temp_.c_str(), destination_.c_str()) != 0) {
    ok = false;
    error_ = errno;
  }
  if (!ok) {
    model::SET_IORESULT(error_ != 0 ? error_ : EIO);
    unlink(temp_.c_str());
  }
  temp_.clear();
  return ok;
}

void SaveTarget::discard() {
  if (temp_.empty()) return;
  out_.discard();
  out_.close();
  unlink(temp_.c_str());
  temp_.clear();
}

}  // namespace edl
