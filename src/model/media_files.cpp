// The disk and memory file layers of the media header reader.
#include "model/media_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "model/byte_source.h"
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

// Opens regular files only: a FIFO or a device named in a session must never
// block or feed the reader, so the open does not wait (O_NONBLOCK) and the
// kind is checked on the opened file itself.
class DiskMediaFiles : public MediaFiles {
 public:
  OpenResult open(const std::string& exchange_path, std::unique_ptr<MediaSource>& out) override {
    out.reset();
    if (folder_known_missing(exchange_path)) return OpenResult::Missing;
    // Only a path on a named volume is mapped to a local one; any other is
    // opened as it stands, without a copy.
    std::string mapped;
    const bool on_volume = exchange_path.compare(0, 9, "/Volumes/") == 0;
    if (on_volume) mapped = LOCAL_PATH(exchange_path);
    const std::string& local = on_volume ? mapped : exchange_path;
    int err = 0;
    uint64_t size = 0;
    struct stat st {};
    const int fd = OPEN_READABLE_FILE(local, err, size, UINT64_MAX, &st);
    if (fd < 0) {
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
    out = std::make_unique<DiskSource>(fd, size, STAMP_OF(st));
    return OpenResult::Ok;
  }
  std::string local_path(const std::string& exchange_path) override { return LOCAL_PATH(exchange_path); }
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
