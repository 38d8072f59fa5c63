// The disk and memory file layers of the media header reader.
#include "model/media_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/byte_source.h"
#include "model/chunk_walk.h"
#include "model/platform.h"

namespace model {

FileStamp STAMP_OF(const struct stat& st) {
  // The time of the last write: a change of the file's entry alone (its
  // permissions, owner, links, attributes, access time, a rename) moves
  // the change time but leaves the bytes and this time as they were.
  int64_t written = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  if (written == 0) written = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<int64_t>(st.st_size),
          written};
}

namespace {

class DiskSource : public MediaSource {
 public:
  DiskSource(int fd, uint64_t size, const FileStamp& opened) : fd_(fd), size_(size), opened_(opened) {}
  ~DiskSource() override { close(); }
  uint64_t size() const override { return size_; }
  FileStamp opened_as() const override { return opened_; }
  FileStamp stamp_now() const override {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return {};
    return STAMP_OF(st);
  }
  int64_t read_at(uint64_t offset, void* buf, std::size_t n) override {
    if (fd_ < 0) return -1;
    if (offset >= size_) return 0;
    if (n > size_ - offset) n = static_cast<std::size_t>(size_ - offset);
    std::size_t done = 0;
    while (done < n) {
      const ssize_t r = ::pread(fd_, static_cast<char*>(buf) + done, n - done,
                                static_cast<off_t>(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      if (r == 0) break;  // the file shrank under us
      done += static_cast<std::size_t>(r);
    }
    return static_cast<int64_t>(done);
  }
  int close() override {
    if (fd_ < 0) return 0;
    const int r = ::close(fd_);
    fd_ = -1;
    return r == 0 ? 0 : errno;
  }

 private:
  int fd_;
  uint64_t size_;
  FileStamp opened_;
};

// The folders seen missing or present while a MediaFolderMemo lives,
// looked up by a view of the path without a copy.
struct FolderHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};
using FolderMap = std::unordered_map<std::string, bool, FolderHash, std::equal_to<>>;
FolderMap* g_folders = nullptr;

// The folder part of a local path ("" for a name without one).
std::string_view folder_of(const std::string& local) {
  const std::size_t slash = local.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string_view() : std::string_view(local).substr(0, slash);
}

// Whether the memo knows the folder of an exchange path to be missing. The
// memo is keyed by the exchange path's folder: the local path of a file is
// its folder's local path and its name, so the answer is the same.
bool folder_known_missing(const std::string& exchange_path) {
  if (g_folders == nullptr) return false;
  const std::string_view folder = folder_of(exchange_path);
  if (folder.empty()) return false;
  const auto it = g_folders->find(folder);
  return it != g_folders->end() && !it->second;
}

// After a file was not found: notes whether its folder is there.
void note_folder(const std::string& exchange_path, const std::string& local) {
  if (g_folders == nullptr) return;
  const std::string_view folder = folder_of(exchange_path);
  const std::string_view local_folder = folder_of(local);
  if (folder.empty() || local_folder.empty()) return;
  if (g_folders->find(folder) != g_folders->end()) return;
  const std::string asked(local_folder);
  struct stat st {};
  bool there = true;
  if (::stat(asked.c_str(), &st) != 0) there = !(errno == ENOENT || errno == ENOTDIR);
  else there = S_ISDIR(st.st_mode);
  g_folders->emplace(std::string(folder), there);
}

// What an open that failed with err tells.
OpenResult refused(int err, const std::string& exchange_path, const std::string& local) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      note_folder(exchange_path, local);
      return OpenResult::Missing;
    case ENAMETOOLONG:
    case ELOOP:
    case EISDIR:
    case kNotRegularFile:
      return OpenResult::Missing;
    case EACCES:
    case EPERM:
      return OpenResult::Denied;
    default:
      return OpenResult::Failed;
  }
}

// The local path of an exchange path: only a path on a named volume is
// mapped to a local one; any other is opened as it stands, without a copy
// (mapped is where a mapped one is kept).
const std::string& local_of(const std::string& exchange_path, std::string& mapped) {
  if (exchange_path.compare(0, 9, "/Volumes/") != 0) return exchange_path;
  mapped = LOCAL_PATH(exchange_path);
  return mapped;
}

// One file of a read-ahead: how its open went and what it gave.
struct AheadFile {
  std::string path;     // the exchange path it was asked for
  bool asked = false;   // false: left to an open of its own
  bool taken = false;   // opened from the list already
  int err = 0;          // the open's error, 0 when it was opened
  uint64_t size = 0;
  FileStamp stamp;
  int64_t got = -1;     // the bytes read at 0, -1 when the read failed
  int closed = 0;       // the close's result
  std::string bytes;
};

struct ReadAheadList {
  std::vector<AheadFile> files;  // slots kept from batch to batch
  std::size_t count = 0;         // of this batch
  std::size_t next = 0;          // where the next open is looked for
};
ReadAheadList* g_ahead = nullptr;

// A file of a read-ahead: its first bytes from memory, anything past them
// from the file opened again, if it is still the file stamped then. Lives
// no longer than the batch it came from (a header read closes its source
// before the loop reads the next).
class AheadSource : public MediaSource {
 public:
  explicit AheadSource(const AheadFile& f)
      : path_(f.path), bytes_(f.bytes), got_(f.got), size_(f.size), opened_(f.stamp), closed_(f.closed) {}
  ~AheadSource() override { close(); }
  uint64_t size() const override { return size_; }
  FileStamp opened_as() const override { return opened_; }
  FileStamp stamp_now() const override {
    if (again_ != nullptr) return again_->stamp_now();
    std::string mapped;
    struct stat st {};
    if (::stat(local_of(path_, mapped).c_str(), &st) != 0) return {};
    return STAMP_OF(st);
  }
  int64_t read_at(uint64_t offset, void* buf, std::size_t n) override {
    if (offset >= size_) return 0;
    if (n > size_ - offset) n = static_cast<std::size_t>(size_ - offset);
    if (got_ >= 0) {
      const auto got = static_cast<uint64_t>(got_);
      // Within the bytes read; or past them in a file that ended before
      // the read did (it shrank under us), as far as it went.
      if (offset + n <= got || got < media::HEADER_FIRST_BYTES(size_)) {
        const std::size_t k = offset >= got ? 0 : static_cast<std::size_t>(std::min<uint64_t>(n, got - offset));
        if (k != 0) std::memcpy(buf, bytes_.data() + offset, k);
        return static_cast<int64_t>(k);
      }
    }
    if (again_ == nullptr && !open_again()) return -1;
    return again_->read_at(offset, buf, n);
  }
  int close() override {
    int r = closed_;
    closed_ = 0;
    if (again_ != nullptr) {
      const int a = again_->close();
      again_.reset();
      if (r == 0) r = a;
    }
    return r;
  }

 private:
  bool open_again() {
    if (failed_) return false;
    std::string mapped;
    int err = 0;
    uint64_t size = 0;
    struct stat st {};
    const int fd = OPEN_READABLE_FILE(local_of(path_, mapped), err, size, UINT64_MAX, &st);
    if (fd >= 0 && STAMP_OF(st) == opened_) {
      again_ = std::make_unique<DiskSource>(fd, size, opened_);
      return true;
    }
    if (fd >= 0) ::close(fd);
    failed_ = true;
    return false;
  }

  std::string path_;
  std::string_view bytes_;
  int64_t got_;
  uint64_t size_;
  FileStamp opened_;
  int closed_;
  bool failed_ = false;
  std::unique_ptr<DiskSource> again_;
};

// Opens regular files only: a FIFO or a device named in a session must never
// block or feed the reader, so the open does not wait (O_NONBLOCK) and the
// kind is checked on the opened file itself.
class DiskMediaFiles : public MediaFiles {
 public:
  OpenResult open(const std::string& exchange_path, std::unique_ptr<MediaSource>& out) override {
    out.reset();
    if (folder_known_missing(exchange_path)) return OpenResult::Missing;
    if (AheadFile* f = ahead(exchange_path)) {
      if (f->err != 0) {
        std::string mapped;
        return refused(f->err, exchange_path, local_of(exchange_path, mapped));
      }
      out = std::make_unique<AheadSource>(*f);
      return OpenResult::Ok;
    }
    std::string mapped;
    const std::string& local = local_of(exchange_path, mapped);
    int err = 0;
    uint64_t size = 0;
    struct stat st {};
    const int fd = OPEN_READABLE_FILE(local, err, size, UINT64_MAX, &st);
    if (fd < 0) return refused(err, exchange_path, local);
    out = std::make_unique<DiskSource>(fd, size, STAMP_OF(st));
    return OpenResult::Ok;
  }
  std::string local_path(const std::string& exchange_path) override { return LOCAL_PATH(exchange_path); }

 private:
  // The file of the read-ahead's batch an open asks for, taken; nullptr
  // when there is none (no read-ahead, or a path not in it).
  static AheadFile* ahead(const std::string& exchange_path) {
    if (g_ahead == nullptr) return nullptr;
    ReadAheadList& a = *g_ahead;
    for (std::size_t k = a.next; k < a.count; ++k) {
      AheadFile& f = a.files[k];
      if (f.taken || !f.asked || f.path != exchange_path) continue;
      f.taken = true;
      a.next = k + 1;
      return &f;
    }
    return nullptr;
  }
};

DiskMediaFiles g_disk;
MediaFiles* g_files = &g_disk;

}  // namespace

MediaFolderMemo::MediaFolderMemo() : outer_(g_folders == nullptr) {
  if (outer_) g_folders = new FolderMap();
}

MediaFolderMemo::~MediaFolderMemo() {
  if (!outer_) return;
  delete g_folders;
  g_folders = nullptr;
}

MediaReadAhead::MediaReadAhead() : outer_(g_ahead == nullptr) {
  if (outer_) g_ahead = new ReadAheadList();
}

MediaReadAhead::~MediaReadAhead() {
  if (!outer_) return;
  delete g_ahead;
  g_ahead = nullptr;
}

void MediaReadAhead::fetch(const std::string* first, const std::string* last) {
  if (!outer_) return;
  ReadAheadList& a = *g_ahead;
  const auto n = static_cast<std::size_t>(last - first);
  if (a.files.size() < n) a.files.resize(n);
  a.count = n;
  a.next = 0;
  // Only the disk layer reads ahead; another layer opens its own files.
  const bool disk = g_files == &g_disk;
  for (std::size_t k = 0; k < n; ++k) {
    AheadFile& f = a.files[k];
    f.path.assign(first[k]);
    f.taken = false;
    f.err = 0;
    f.size = 0;
    f.stamp = {};
    f.got = -1;
    f.closed = 0;
    f.bytes.clear();
    // A file of a folder known to be missing is left to its own open,
    // which the memo answers without asking the system.
    f.asked = disk && !f.path.empty() && !folder_known_missing(f.path);
    if (!f.asked) continue;
    std::string mapped;
    struct stat st {};
    const int fd = OPEN_READABLE_FILE(local_of(f.path, mapped), f.err, f.size, UINT64_MAX, &st);
    if (fd < 0) continue;
    f.stamp = STAMP_OF(st);
    DiskSource file(fd, f.size, f.stamp);
    f.bytes.resize(media::HEADER_FIRST_BYTES(f.size));
    f.got = file.read_at(0, f.bytes.data(), f.bytes.size());
    f.bytes.resize(f.got > 0 ? static_cast<std::size_t>(f.got) : 0);
    f.closed = file.close();
  }
}

void MediaReadAhead::before(const std::vector<std::string>& paths, std::size_t i) {
  if (i % kBatch != 0 || i >= paths.size()) return;
  fetch(paths.data() + i, paths.data() + std::min(paths.size(), i + kBatch));
}

MediaFiles& media_files() { return *g_files; }

void set_media_files(MediaFiles* files) { g_files = files ? files : &g_disk; }

int64_t SpanSource::read_at(uint64_t offset, void* buf, std::size_t n) {
  if (offset >= size_) return 0;
  if (n > size_ - offset) n = static_cast<std::size_t>(size_ - offset);
  if (n) std::memcpy(buf, data_ + offset, n);
  return static_cast<int64_t>(n);
}

OpenResult MemoryMediaFiles::open(const std::string& exchange_path, std::unique_ptr<MediaSource>& out) {
  out.reset();
  auto it = files_.find(exchange_path);
  if (it == files_.end()) return OpenResult::Missing;
  out = std::make_unique<SpanSource>(it->second.data(), it->second.size());
  return OpenResult::Ok;
}

}  // namespace model
