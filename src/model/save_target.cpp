// The temporary-file-then-rename rule of the files a save writes.
#include "model/save_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "model/path_parts.h"
#include "model/io_result.h"
#include "model/out_file.h"
#include "model/save_ledger.h"

namespace model {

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
  return make_temp(folder + "." + name + ".tmp-XXXXXX");
}

bool SaveTarget::make_temp(const std::string& tmpl) {
  finished_ = false;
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
  // A failure names the file the user chose, not the temporary one.
  out_.shown_name = destination_;
  if (!out_.create(temp_)) {
    error_ = errno != 0 ? errno : EIO;
    unlink(temp_.c_str());
    temp_.clear();
    return false;
  }
  return true;
}

bool SaveTarget::copy_from(int in_fd, uint64_t offset, uint64_t n) {
  return out_.is_open() && !out_.failed() && out_.copy_from(in_fd, offset, n);
}

bool SaveTarget::write(std::string_view bytes) {
  if (!out_.is_open() || out_.failed()) return false;
  out_.write(bytes);
  if (!out_.failed()) return true;
  if (error_ == 0) error_ = out_.error() != 0 ? out_.error() : EIO;
  return false;
}

bool SaveTarget::write_at(uint64_t offset, std::string_view bytes) {
  if (!out_.is_open() || out_.failed()) return false;
  if (out_.write_at(offset, bytes)) return true;
  if (error_ == 0) error_ = out_.error() != 0 ? out_.error() : EIO;
  return false;
}

// Everything written, closed and on disk before the file takes its name.
bool SaveTarget::finish_file() {
  if (finished_) return true;
  const bool written = !out_.failed() && out_.close();
  if (!written) {
    error_ = out_.error() != 0 ? out_.error() : model::PEEK_IORESULT() != 0 ? model::PEEK_IORESULT() : EIO;
    return false;
  }
  const int fd = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || fsync(fd) != 0) {
    error_ = errno;
    if (fd >= 0) close(fd);
    return false;
  }
  close(fd);
  // The private bits of the temporary file stay when this fails; the
  // content is what counts.
  (void)chmod(temp_.c_str(), static_cast<mode_t>(mode_));
  finished_ = true;
  return true;
}

bool SaveTarget::commit() {
  if (temp_.empty()) {
    if (error_ == 0) error_ = EBADF;
    return false;
  }
  bool ok = finish_file();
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

// ---- new media files

namespace {

SaveTarget::NewFileHook g_new_file_hook;

int hook_answer(SaveTarget::NewFileStep step, const std::string& path) {
  return g_new_file_hook ? g_new_file_hook(step, path) : 0;
}

}  // namespace

int RENAME_NO_REPLACE(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  int err = errno;
  if (err != EINVAL && err != ENOSYS && err != ENOTSUP) return err;
  if (link(from.c_str(), to.c_str()) == 0) {
    unlink(from.c_str());
    return 0;
  }
  err = errno;
  if (err != EPERM && err != ENOTSUP && err != EOPNOTSUPP && err != EXDEV) return err;
  struct stat st {};
  if (lstat(to.c_str(), &st) == 0) return EEXIST;
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void SaveTarget::set_new_file_hook(NewFileHook hook) { g_new_file_hook = std::move(hook); }
int SaveTarget::NEW_FILE_ANSWER(NewFileStep step, const std::string& path) { return hook_answer(step, path); }

namespace {
SaveTarget::FreeSpaceHook& free_space_hook() {
  static SaveTarget::FreeSpaceHook hook;
  return hook;
}
}  // namespace

void SaveTarget::set_free_space_hook(FreeSpaceHook hook) { free_space_hook() = std::move(hook); }

int64_t SaveTarget::FREE_SPACE(const std::string& folder) {
  if (free_space_hook()) return free_space_hook()(folder);
  struct statvfs vfs {};
  if (statvfs(folder.empty() ? "." : folder.c_str(), &vfs) != 0) return -1;
  const unsigned __int128 bytes = static_cast<unsigned __int128>(vfs.f_bavail) * vfs.f_frsize;
  return bytes > static_cast<unsigned __int128>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(bytes);
}

// The common start of a new media file: nothing open, the permission
// bits a new file gets, the test's answer for folder. False (with
// error()) when the hook refuses.
bool SaveTarget::begin_new(const std::string& folder, std::string& dir) {
  discard();
  error_ = 0;
  finished_ = false;
  dir = folder;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  destination_.clear();
  const mode_t mask = umask(0);
  umask(mask);
  mode_ = 0666 & ~mask;
  if (const int err = hook_answer(NewFileStep::Open, dir)) {
    error_ = err;
    model::SET_IORESULT(error_);
    return false;
  }
  return true;
}

bool SaveTarget::open_new(const std::string& folder) {
  std::string dir;
  if (!begin_new(folder, dir) || !make_temp(dir + ".new.tmp-XXXXXX")) return false;
  // The step that writes the file reports its failure in its own words.
  out_.failure_told = true;
  return true;
}

bool SaveTarget::reserve_new(const std::string& folder, const std::string& suffix) {
  std::string dir;
  if (!begin_new(folder, dir)) return false;
  std::string tmpl = dir + ".new.tmp-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) {
    error_ = errno;
    model::SET_IORESULT(error_);
    return false;
  }
  temp_dir_ = buf.data();
  temp_ = temp_dir_ + "/new" + suffix;
  return true;
}

void SaveTarget::remove_temp_dir() {
  if (temp_dir_.empty()) return;
  ::rmdir(temp_dir_.c_str());
  temp_dir_.clear();
}

bool SaveTarget::commit_new(const std::string& path) {
  if (temp_.empty()) {
    if (error_ == 0) error_ = EBADF;
    return false;
  }
  bool ok = finish_file();
  if (ok) {
    if (int err = hook_answer(NewFileStep::Commit, path); err != 0) {
      ok = false;
      error_ = err;
    } else if ((err = RENAME_NO_REPLACE(temp_, path)) != 0) {
      error_ = err;
      if (err == EEXIST) return false;  // kept for another name
      ok = false;
    }
  }
  if (!ok) {
    model::SET_IORESULT(error_ != 0 ? error_ : EIO);
    remove_temp();
  } else {
    destination_ = path;
    NOTE_MADE_FILE(path);
  }
  temp_.clear();
  remove_temp_dir();
  return ok;
}

void SaveTarget::remove_temp() {
  if (unlink(temp_.c_str()) != 0 && errno != ENOENT) left_ = temp_;
}

void SaveTarget::discard() {
  if (!temp_.empty()) {
    out_.discard();
    out_.close();
    remove_temp();
    temp_.clear();
  }
  remove_temp_dir();
}

}  // namespace model
