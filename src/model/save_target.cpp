// The temporary-file-then-rename rule of the files a save writes.
#include "model/save_target.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string_view>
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

namespace {

// The characters of the six that end a temporary name (those mkstemp
// takes).
constexpr std::string_view kTempChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kTempSuffix = 6;

bool temp_suffix(std::string_view s) {
  if (s.size() != kTempSuffix) return false;
  for (char c : s)
    if (kTempChars.find(c) == std::string_view::npos) return false;
  return true;
}

}  // namespace

bool TEMP_NAME(std::string_view name, std::string_view prefix) {
  return name.size() == prefix.size() + kTempSuffix && name.compare(0, prefix.size(), prefix) == 0 &&
         temp_suffix(name.substr(prefix.size()));
}

namespace {

// The template's last six characters made anew: a name another save or a
// file of the user is unlikely to have.
void fill_suffix(std::string& path) {
  static thread_local std::mt19937_64 gen{std::random_device{}() ^
                                          (static_cast<uint64_t>(::getpid()) << 32) ^
                                          static_cast<uint64_t>(
                                              std::chrono::steady_clock::now().time_since_epoch().count())};
  for (std::size_t i = path.size() - kTempSuffix; i < path.size(); ++i)
    path[i] = kTempChars[static_cast<std::size_t>(gen() % kTempChars.size())];
}

// Takes the lock a running save holds on its temporary file or folder
// (opened as fd), and makes sure it still has its name: another save's
// sweep may have taken it for a left-over in the moment between its
// making and the lock, and a sweep removes only what it holds itself. A
// file or folder that lost its name has no links left. A file system
// without locks holds nothing, and its sweep removes nothing either.
bool hold(int fd) {
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return true;
  }
  struct stat held {};
  return ::fstat(fd, &held) == 0 && held.st_nlink > 0;
}

// Makes a held temporary file (folder false) or folder under tmpl with
// free last characters. The descriptor, or -1 with errno.
int make_held(std::string& tmpl, bool folder, mode_t mode) {
  if (tmpl.size() < kTempSuffix) {
    errno = EINVAL;
    return -1;
  }
  for (int tries = 0; tries < 1000; ++tries) {
    fill_suffix(tmpl);
    int fd = -1;
    if (folder) {
      if (::mkdir(tmpl.c_str(), 0700) != 0) {
        if (errno == EEXIST) continue;
        return -1;
      }
      fd = ::open(tmpl.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) {
        const int err = errno;
        ::rmdir(tmpl.c_str());
        errno = err;
        return -1;
      }
    } else {
      fd = ::open(tmpl.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        return -1;
      }
    }
    if (hold(fd)) {
      // A file the running save made in its project folder is written
      // down there, so that the next save finds it should this one be
      // killed.
      if (!folder) NOTE_TEMP_FILE(tmpl);
      return fd;
    }
    // Taken away before the lock: made anew under another name.
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

// Empties a left-over converter's folder (held as fd): the one file a
// converter wrote into it, "new" and an extension. False, with nothing
// removed, when it holds anything else (more than one entry, a folder, a
// link, a file of another name), which no save makes there: a folder of
// the user's that has a temporary folder's name stays as it is.
bool empty_folder(int fd) {
  const int dup_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (dup_fd < 0) return false;
  DIR* d = ::fdopendir(dup_fd);
  if (d == nullptr) {
    ::close(dup_fd);
    return false;
  }
  std::vector<std::string> files;
  bool ours = true;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name(e->d_name);
    if (name == "." || name == "..") continue;
    struct stat st {};
    const bool converters = name.rfind("new", 0) == 0 && (name.size() == 3 || name[3] == '.');
    if (!converters || ::fstatat(dup_fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
      ours = false;
    files.emplace_back(name);
  }
  if (files.size() > 1) ours = false;
  for (const std::string& name : files)
    if (ours && ::unlinkat(dup_fd, name.c_str(), 0) != 0) ours = false;
  ::closedir(d);
  return ours;
}

}  // namespace

int MAKE_HELD_TEMP_FILE(std::string& tmpl, unsigned mode) { return make_held(tmpl, false, static_cast<mode_t>(mode)); }
int MAKE_HELD_TEMP_FOLDER(std::string& tmpl) { return make_held(tmpl, true, 0700); }

namespace {

// A folder as a prefix of the names in it ("" is the working folder).
std::string as_dir(const std::string& folder) {
  std::string dir = folder.empty() ? std::string("./") : folder;
  if (dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

std::vector<std::string> REMOVE_STALE_TEMPS(const std::string& folder, const std::string& prefix, TempKinds kinds) {
  std::vector<std::string> removed;
  const std::string dir = as_dir(folder);
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return removed;
  const int dfd = ::dirfd(d);
  const uid_t me = ::geteuid();
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name(e->d_name);
    if (!TEMP_NAME(name, prefix)) continue;
    // Only a file, or a folder where a save makes folders of that name, of
    // this user, looked at before it is opened (a device is never opened,
    // a link never followed).
    struct stat seen {};
    if (::fstatat(dfd, e->d_name, &seen, AT_SYMLINK_NOFOLLOW) != 0 || seen.st_uid != me ||
        !(S_ISREG(seen.st_mode) || (S_ISDIR(seen.st_mode) && kinds == TempKinds::FilesAndConverterFolders)))
      continue;
    const bool is_folder = S_ISDIR(seen.st_mode);
    const int fd = ::openat(dfd, e->d_name,
                            O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | (is_folder ? O_DIRECTORY : 0));
    if (fd < 0) continue;
    // A running save holds its file: only one nobody holds is a left-over,
    // and it is removed while this holds it, as long as it is still the
    // one under the name.
    struct stat st {}, now {};
    const bool stale = ::fstat(fd, &st) == 0 && st.st_dev == seen.st_dev && st.st_ino == seen.st_ino &&
                       ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                       ::fstatat(dfd, e->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev &&
                       now.st_ino == st.st_ino;
    const bool gone =
        stale && (is_folder ? empty_folder(fd) && ::unlinkat(dfd, e->d_name, AT_REMOVEDIR) == 0
                            : ::unlinkat(dfd, e->d_name, 0) == 0);
    ::close(fd);
    if (gone) removed.push_back(dir + std::string(name));
  }
  ::closedir(d);
  return removed;
}

void REMOVE_STALE_MEDIA_TEMPS(const std::string& folder) {
  const std::string dir = as_dir(folder);
  if (FIRST_TIME_IN_FOLDER(dir)) REMOVE_STALE_TEMPS(dir, ".new.tmp-", TempKinds::FilesAndConverterFolders);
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
  // What a save of this target that was killed left beside it goes now.
  const std::string prefix = "." + name + ".tmp-";
  REMOVE_STALE_TEMPS(folder, prefix, TempKinds::Files);
  return make_temp(folder + prefix + "XXXXXX");
}

bool SaveTarget::make_temp(const std::string& tmpl) {
  finished_ = false;
  std::string path = tmpl;
  const int fd = MAKE_HELD_TEMP_FILE(path, 0600);
  if (fd < 0) {
    error_ = errno;
    model::SET_IORESULT(error_);
    return false;
  }
  held_ = fd;
  temp_ = path;
  // A failure names the file the user chose, not the temporary one.
  out_.shown_name = destination_;
  if (!out_.create(temp_)) {
    error_ = errno != 0 ? errno : EIO;
    unlink(temp_.c_str());
    let_go();
    temp_.clear();
    return false;
  }
  return true;
}

void SaveTarget::let_go() {
  if (held_ >= 0) ::close(held_);
  held_ = -1;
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
  // The file this holds is synced as it is; one another program wrote
  // is opened for it.
  const int fd = held_ >= 0 ? held_ : ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
  const bool synced = fd >= 0 && fsync(fd) == 0;
  if (!synced) error_ = errno;
  if (fd >= 0 && fd != held_) close(fd);
  if (!synced) return false;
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
  // Held until it has its name (or is gone), so no sweep takes it before.
  let_go();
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
  REMOVE_STALE_MEDIA_TEMPS(dir);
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
  const int fd = MAKE_HELD_TEMP_FOLDER(tmpl);
  if (fd < 0) {
    error_ = errno;
    model::SET_IORESULT(error_);
    return false;
  }
  held_dir_ = fd;
  temp_dir_ = tmpl;
  temp_ = temp_dir_ + "/new" + suffix;
  return true;
}

void SaveTarget::remove_temp_dir() {
  if (!temp_dir_.empty()) ::rmdir(temp_dir_.c_str());
  temp_dir_.clear();
  if (held_dir_ >= 0) ::close(held_dir_);
  held_dir_ = -1;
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
  let_go();
  temp_.clear();
  remove_temp_dir();
  return ok;
}

void SaveTarget::remove_temp() {
  if (unlink(temp_.c_str()) != 0 && errno != ENOENT) left_ = temp_;
  let_go();
}

void SaveTarget::discard() {
  if (!temp_.empty()) {
    out_.discard();
    out_.close();
    remove_temp();
    temp_.clear();
  }
  let_go();
  remove_temp_dir();
}

}  // namespace model
