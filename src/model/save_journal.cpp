// SaveJournal and the sweep of what killed saves left in their project
// folders.
#include "model/save_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "model/path_parts.h"
#include "model/save_ledger.h"
#include "model/save_target.h"

namespace model {

namespace {

constexpr std::string_view kJournal = ".save-journal-";
constexpr std::string_view kHead = "save journal 1\n";

// The path without the "/" at its end.
std::string without_slash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A name in a journal line: a backslash and a line feed written with a
// backslash before them, so that any name takes one line.
std::string escaped(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

std::string unescaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      ++i;
      out += text[i] == 'n' ? '\n' : text[i];
    } else {
      out += text[i];
    }
  }
  return out;
}

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a journal that cannot be written leaves the save as it is
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

SaveJournal::~SaveJournal() {
  if (fd_ >= 0) ::close(fd_);
  if (folder_fd_ >= 0) ::close(folder_fd_);
}

bool SaveJournal::open(const std::string& folder_in) {
  end();
  const std::string dir = without_slash(folder_in);
  // A sweep that holds the folder alone may remove it, empty, between its
  // making and this hold: it is made again then and held anew.
  for (int tries = 0; tries < 100 && folder_fd_ < 0; ++tries) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      if (errno != ENOENT || !MAKE_SAVE_FOLDER(dir)) return false;
      continue;
    }
    while (::flock(fd, LOCK_SH) != 0 && errno == EINTR) {
    }
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && held.st_nlink > 0 && ::stat(dir.c_str(), &named) == 0 && same_file(held, named)) {
      folder_fd_ = fd;
      break;
    }
    ::close(fd);
    if (!MAKE_SAVE_FOLDER(dir)) return false;
  }
  if (folder_fd_ < 0) {
    errno = EBUSY;
    return false;
  }
  folder_ = dir + "/";
  std::string tmpl = folder_ + std::string(kJournal) + "XXXXXX";
  fd_ = MAKE_HELD_TEMP_FILE(tmpl, 0600);
  if (fd_ < 0) {
    const int err = errno;
    ::close(folder_fd_);
    folder_fd_ = -1;
    errno = err;
    return false;
  }
  journal_ = tmpl;
  write_all(fd_, kHead);
  return true;
}

void SaveJournal::note(char kind, const std::string& path_in) {
  if (fd_ < 0) return;
  const std::string path = without_slash(path_in);
  std::string rel;
  if (path + "/" == folder_) {
    rel = ".";
  } else if (path.size() > folder_.size() && path.compare(0, folder_.size(), folder_) == 0) {
    rel = path.substr(folder_.size());
  } else {
    return;  // not in the project folder
  }
  if (path == journal_) return;
  // A line: the kind, the device, the inode, the time of the last change
  // (nanoseconds; 0 for a folder), the name.
  struct stat st {};
  if (kind == 'T') {
    rel.resize(rel.size() - std::min<std::size_t>(rel.size(), 6));
    if (std::find(patterns_.begin(), patterns_.end(), rel) != patterns_.end()) return;
    patterns_.push_back(rel);
  } else if (::lstat(path.c_str(), &st) != 0) {
    return;
  }
  const int64_t changed =
      kind == 'F' ? static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec : 0;
  std::string line;
  line += kind;
  line += ' ' + std::to_string(st.st_dev) + ' ' + std::to_string(st.st_ino) + ' ' + std::to_string(changed) + ' ' +
          escaped(rel) + '\n';
  write_all(fd_, line);
}

void SaveJournal::note_file(const std::string& path) { note('F', path); }
void SaveJournal::note_folder(const std::string& path) { note('D', path); }
void SaveJournal::note_temp(const std::string& path) { note('T', path); }

void SaveJournal::end() {
  if (fd_ >= 0) {
    ::unlink(journal_.c_str());
    ::close(fd_);
    fd_ = -1;
  }
  if (folder_fd_ >= 0) ::close(folder_fd_);
  folder_fd_ = -1;
  journal_.clear();
  folder_.clear();
  patterns_.clear();
}

// ---- the sweep

namespace {

// One line of a journal.
struct Entry {
  char kind = 0;
  dev_t dev = 0;
  ino_t ino = 0;
  int64_t changed = 0;
  std::string rel;
};

// A path under the folder as a journal may name it: relative, without a
// ".." that would lead out of it.
bool inside(const std::string& rel) {
  if (rel.empty() || rel[0] == '/') return false;
  for (const std::string& part : PATH_PARTS(rel))
    if (part == "..") return false;
  return true;
}

// The entries of a journal (held as fd, which this closes); none when it
// is not one.
std::vector<Entry> read_journal(int fd) {
  std::vector<Entry> entries;
  FILE* f = ::fdopen(fd, "r");
  if (f == nullptr) {
    ::close(fd);
    return entries;
  }
  char* buf = nullptr;
  std::size_t cap = 0;
  ssize_t n = ::getline(&buf, &cap, f);
  if (n >= 0 && std::string_view(buf, static_cast<std::size_t>(n)) == kHead) {
    while ((n = ::getline(&buf, &cap, f)) > 0) {
      std::string_view line(buf, static_cast<std::size_t>(n));
      if (line.back() != '\n') break;  // cut by the kill: not written whole
      line.remove_suffix(1);
      // The kind and three numbers, each after a blank, then the name.
      Entry e;
      if (line.size() < 2 || line[1] != ' ') continue;
      e.kind = line[0];
      uint64_t dev = 0, ino = 0;
      int64_t changed = 0;
      const char* end = line.data() + line.size();
      auto r = std::from_chars(line.data() + 2, end, dev);
      if (r.ec != std::errc() || r.ptr == end || *r.ptr != ' ') continue;
      r = std::from_chars(r.ptr + 1, end, ino);
      if (r.ec != std::errc() || r.ptr == end || *r.ptr != ' ') continue;
      r = std::from_chars(r.ptr + 1, end, changed);
      if (r.ec != std::errc() || r.ptr == end || *r.ptr != ' ') continue;
      e.dev = static_cast<dev_t>(dev);
      e.ino = static_cast<ino_t>(ino);
      e.changed = changed;
      e.rel = unescaped(std::string_view(r.ptr + 1, static_cast<std::size_t>(end - r.ptr - 1)));
      const bool kind = e.kind == 'F' || e.kind == 'D' || e.kind == 'T';
      if (kind && (e.rel == "." || inside(e.rel))) entries.push_back(std::move(e));
    }
  }
  std::free(buf);
  std::fclose(f);
  return entries;
}

// Whether what stands at rel in the folder (dfd) is what the entry noted:
// of this user, of its kind, with the device and inode it was made with
// and, for a file, the time of its last change then.
bool still_made(int dfd, const Entry& e, uid_t me) {
  struct stat st {};
  if (::fstatat(dfd, e.rel.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  const bool kind = e.kind == 'F' ? S_ISREG(st.st_mode) : S_ISDIR(st.st_mode);
  const int64_t changed = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return kind && st.st_uid == me && st.st_dev == e.dev && st.st_ino == e.ino && (e.kind != 'F' || changed == e.changed);
}

// The folder part of a journal's name (with its "/"; "" for the folder
// itself) and the name that follows it.
std::pair<std::string, std::string> split_rel(const std::string& rel) {
  const std::size_t slash = rel.rfind('/');
  if (slash == std::string::npos) return {std::string(), rel};
  return {rel.substr(0, slash + 1), rel.substr(slash + 1)};
}

}  // namespace

void SWEEP_KILLED_SAVES(const std::string& folder_in) {
  const std::string folder = without_slash(folder_in);
  const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return;
  const uid_t me = ::geteuid();
  struct stat self {};
  // A save that runs in the folder holds it: nothing of it is touched then.
  if (::fstat(dfd, &self) != 0 || ::flock(dfd, LOCK_EX | LOCK_NB) != 0) {
    ::close(dfd);
    return;
  }
  // The journals in it, each of this user and held by nobody.
  std::vector<std::string> journals;
  if (DIR* d = ::fdopendir(::fcntl(dfd, F_DUPFD_CLOEXEC, 0))) {
    while (const dirent* e = ::readdir(d))
      if (TEMP_NAME(e->d_name, kJournal)) journals.emplace_back(e->d_name);
    ::closedir(d);
  }
  bool folder_made = false;
  for (const std::string& name : journals) {
    const int jfd = ::openat(dfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (jfd < 0) continue;
    struct stat js {};
    if (::fstat(jfd, &js) != 0 || !S_ISREG(js.st_mode) || js.st_uid != me || ::flock(jfd, LOCK_EX | LOCK_NB) != 0) {
      ::close(jfd);
      continue;
    }
    const std::vector<Entry> entries = read_journal(::fcntl(jfd, F_DUPFD_CLOEXEC, 0));
    // The files first, then the folders, the last made first: each only
    // when it is still what the killed save made.
    for (const Entry& e : entries) {
      if (e.kind == 'F' && still_made(dfd, e, me)) ::unlinkat(dfd, e.rel.c_str(), 0);
      if (e.kind == 'T') {
        // The media steps make the private folders of a converter under
        // their pattern; the session file's temporary files are files.
        const auto [sub, prefix] = split_rel(e.rel);
        const TempKinds kinds = prefix == ".new.tmp-" ? TempKinds::FilesAndConverterFolders : TempKinds::Files;
        REMOVE_STALE_TEMPS(folder + "/" + sub, prefix, kinds);
      }
    }
    ::unlinkat(dfd, name.c_str(), 0);
    ::close(jfd);
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
      if (e->kind != 'D') continue;
      if (e->rel == ".") {
        folder_made = folder_made || (self.st_dev == e->dev && self.st_ino == e->ino);
        continue;
      }
      if (still_made(dfd, *e, me)) ::unlinkat(dfd, e->rel.c_str(), AT_REMOVEDIR);  // only an empty one goes
    }
  }
  // The folder itself, made by a killed save and empty now, while it is
  // still the one under its name.
  struct stat named {};
  if (folder_made && ::stat(folder.c_str(), &named) == 0 && same_file(named, self)) ::rmdir(folder.c_str());
  ::close(dfd);
}

void SWEEP_PROJECT_FOLDERS_OF(const std::string& source) {
  // The name the free-name rule numbers: the source's without its
  // extension, and without a "#" and digits at its end.
  std::string base = FILE_NAME_PART(WITHOUT_EXTENSION(source));
  const std::size_t hash = base.rfind('#');
  if (hash != std::string::npos && hash + 1 < base.size() &&
      base.find_first_not_of("0123456789", hash + 1) == std::string::npos)
    base.erase(hash);
  if (base.empty()) return;
  const std::string folder = FOLDER_PART(source);
  DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
  if (d == nullptr) return;
  std::vector<std::string> projects;
  const std::string prefix = base + "#";
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name(e->d_name);
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
        name.find_first_not_of("0123456789", prefix.size()) == std::string_view::npos)
      projects.emplace_back(name);
  }
  ::closedir(d);
  for (const std::string& name : projects) SWEEP_KILLED_SAVES(folder + name);
}

}  // namespace model
