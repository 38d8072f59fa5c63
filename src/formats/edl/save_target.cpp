// The temporary-file-then-rename rule of the session files a save writes.
#include "formats/edl/save_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "formats/edl/frame_text.h"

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
  std::string folder = FOLDER_PART(destination_);
  const std::string name = FILE_NAME_PART(destination_);
  if (name.empty()) {
    error_ = EISDIR;
    return false;
  }
  // Permission bits: those of the file being replaced, else what a new file
  // gets under the process's umask.
  struct stat st {};
  if (stat(destination_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      error_ = EISDIR;
      return false;
    }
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
    return false;
  }
  temp_ = buf.data();
  if (fchmod(fd, static_cast<mode_t>(mode_)) != 0) {
    // Keeps going with the private bits of the temporary file.
  }
  file_ = fdopen(fd, "wb");
  if (file_ == nullptr) {
    error_ = errno;
    close(fd);
    unlink(temp_.c_str());
    temp_.clear();
    return false;
  }
  return true;
}

bool SaveTarget::write(std::string_view bytes) {
  if (file_ == nullptr) {
    if (error_ == 0) error_ = EBADF;
    return false;
  }
  if (error_ != 0) return false;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    error_ = errno != 0 ? errno : EIO;
    return false;
  }
  return true;
}

bool SaveTarget::commit() {
  if (file_ == nullptr) {
    if (error_ == 0) error_ = EBADF;
    return false;
  }
  bool ok = error_ == 0 && !std::ferror(file_);
  if (ok && std::fflush(file_) != 0) ok = false;
  if (ok && fsync(fileno(file_)) != 0) ok = false;
  if (!ok && error_ == 0) error_ = errno != 0 ? errno : EIO;
  if (std::fclose(file_) != 0 && ok) {
    ok = false;
    error_ = errno != 0 ? errno : EIO;
  }
  file_ = nullptr;
  if (ok && std::rename(temp_.c_str(), destination_.c_str()) != 0) {
    ok = false;
    error_ = errno;
  }
  if (!ok) {
    unlink(temp_.c_str());
    temp_.clear();
    return false;
  }
  temp_.clear();
  return true;
}

void SaveTarget::discard() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temp_.empty()) {
    unlink(temp_.c_str());
    temp_.clear();
  }
}

}  // namespace edl
