// Which file a media file on a drive is and how it stood when it was
// measured: the stamp the load keeps of every file it reads, and that the
// steps of a save compare with the file as it stands then. Touches no
// globals.
#pragma once

#include <cstdint>

struct stat;

namespace model {

// How a file as it stands differs from its stamp of then, the first
// difference of: another file (device or inode), fewer bytes, more bytes,
// its bytes rewritten (the same size, another time of the last write).
enum class StampChange { None, OtherFile, Shorter, Longer, Rewritten };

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

  // How the file this stamp measures now differs from the stamp then;
  // None: the same file, as stamped. The one place the fields are weighed
  // against each other.
  StampChange since(const FileStamp& then) const {
    if (device != then.device || inode != then.inode) return StampChange::OtherFile;
    if (bytes < then.bytes) return StampChange::Shorter;
    if (bytes > then.bytes) return StampChange::Longer;
    if (changed != then.changed) return StampChange::Rewritten;
    return StampChange::None;
  }
};
// The stamp of what fstat or stat says of a file.
FileStamp STAMP_OF(const struct stat& st);

}  // namespace model
