// Which file a media file on a drive is and how it stood when it was
// measured: the stamp the load keeps of every file it reads, and that the
// steps of a save compare with the file as it stands then. Touches no
// globals.
#pragma once

#include <cstdint>

struct stat;

namespace model {

// A file's device and inode, its size in bytes and the time its bytes
// were last written (its modification time; the change time where the
// file system keeps none; nanoseconds). A file whose entry alone changed
// (permissions, owner, links, attributes, access time, name) stamps as it
// did. All 0: not a file on a drive.
struct FileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t bytes = 0;
  int64_t changed = 0;
  bool known() const { return device != 0 || inode != 0; }
  bool operator==(const FileStamp&) const = default;
};
// The stamp of what fstat or stat says of a file.
FileStamp STAMP_OF(const struct stat& st);

}  // namespace model
