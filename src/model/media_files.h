// The file layer under the media header reader and the registry: opening a
// media file for reading its header, and positioned reads from it. The disk
// layer turns the sessions' exchange paths into local paths (LOCAL_PATH) and
// opens regular files only; tests and fuzz targets install a layer of their
// own (a memory file, or one that finds no file). Touches no globals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/file_stamp.h"

namespace model {

// One opened media file: its real size and reads at a position.
class MediaSource {
 public:
  virtual ~MediaSource() = default;
  virtual uint64_t size() const = 0;
  // The file as it stood when it was opened, and as it stands now (asked
  // of the descriptor read, so a file put under its name since is not the
  // one asked). Both all 0 for a source that is no file on a drive.
  virtual FileStamp opened_as() const { return {}; }
  virtual FileStamp stamp_now() const { return {}; }
  // Reads up to n bytes at offset (fewer at the end of the file). Returns
  // the count read, or -1 on a read failure.
  virtual int64_t read_at(uint64_t offset, void* buf, std::size_t n) = 0;
  // Closes the file; returns the result of the close (0 or an errno).
  virtual int close() { return 0; }
};

// How an open went.
enum class OpenResult {
  Ok,
  Missing,  // not there, or not a regular file (folder, FIFO, device)
  Denied,   // no access rights
  Failed,   // any other failure
};

class MediaFiles {
 public:
  virtual ~MediaFiles() = default;
  // Opens the file an exchange path names. On anything but Ok the source
  // is empty.
  virtual OpenResult open(const std::string& exchange_path, std::unique_ptr<MediaSource>& out) = 0;
  // The local path a program outside the process would be given for it
  // (empty when the layer has no such path).
  virtual std::string local_path(const std::string& exchange_path) = 0;
};

// While one lives, the disk layer remembers, per folder, whether a folder
// of a file it could not open is there. A session naming thousands of files
// on a volume that is not mounted then asks the file system once per folder
// instead of once per file; files are still opened one by one where their
// folder is there. A load holds one for its length: a volume mounted later
// is seen at the next load. Scopes nest; the outermost one keeps the memo.
class MediaFolderMemo {
 public:
  MediaFolderMemo();
  ~MediaFolderMemo();
  MediaFolderMemo(const MediaFolderMemo&) = delete;
  MediaFolderMemo& operator=(const MediaFolderMemo&) = delete;

 private:
  bool outer_;
};

// While one lives, the disk layer takes the files of a list from it: a
// loop that reads the headers of many files in a known order (a folder in
// the metadata viewer, the files given to the dump) hands it the next few
// dozen paths before it reads them, and their opens, sizes, first bytes
// and closes are asked of the system together. Each header is then read
// from memory. Every call into the system leaves the processor's caches
// cold for what runs after it: a header read between the four calls of its
// own file took twice as long as one among its neighbours.
//
// A path opened is taken from the list only where it is the same text; any
// other is opened as without a list. Reads past the bytes taken (a header
// longer than the first read) open the file again, and fail when it is no
// longer the file stamped then. Scopes nest; the outermost one is used.
class MediaReadAhead {
 public:
  MediaReadAhead();
  ~MediaReadAhead();
  MediaReadAhead(const MediaReadAhead&) = delete;
  MediaReadAhead& operator=(const MediaReadAhead&) = delete;
  // The files of [first, last) (exchange paths, in the order they will be
  // opened) asked of the system now; what was taken before and not opened
  // is dropped. Does nothing in a nested scope.
  void fetch(const std::string* first, const std::string* last);
  // Before the file paths[i] of a loop over paths is opened: where a batch
  // begins at i, the batch is fetched.
  void before(const std::vector<std::string>& paths, std::size_t i);

  // How many paths a loop hands on at a time.
  static constexpr std::size_t kBatch = 32;

 private:
  bool outer_;
};

// The installed layer (the disk layer when none is installed).
MediaFiles& media_files();
// Installs a layer; nullptr installs the disk layer again. The caller keeps
// ownership.
void set_media_files(MediaFiles* files);

// A layer over files held in memory, by path. A path not held is missing.
class MemoryMediaFiles : public MediaFiles {
 public:
  void put(const std::string& path, std::string bytes) { files_[path] = std::move(bytes); }
  void clear() { files_.clear(); }
  OpenResult open(const std::string& exchange_path, std::unique_ptr<MediaSource>& out) override;
  std::string local_path(const std::string& exchange_path) override { return std::string(); }

 private:
  std::map<std::string, std::string> files_;
};

// A source over bytes the caller keeps alive.
class SpanSource : public MediaSource {
 public:
  SpanSource(const void* data, std::size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  uint64_t size() const override { return size_; }
  int64_t read_at(uint64_t offset, void* buf, std::size_t n) override;

 private:
  const uint8_t* data_;
  std::size_t size_;
};

}  // namespace model
