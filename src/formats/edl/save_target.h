// The session file of a save: written into a hidden temporary file
// (".<name>.tmp-XXXXXX") in the target's folder and renamed over the target
// only when everything was written, so a failed or cancelled save never
// damages an existing file. An existing target's permission bits are kept;
// a target that is a symbolic link is written through to the link's
// destination (the link stays). A target that exists and is no regular
// file (a folder, a device, a FIFO, a link loop) is never replaced: open()
// refuses it. The temporary file is removed on every
// other way out. Writers write through out() with NEUEZEILE. Failures are
// recorded in the last I/O result (FEHLER reads it) and in error().
#pragma once

#include <string>
#include <string_view>

#include "model/out_file.h"

namespace edl {

class SaveTarget {
 public:
  SaveTarget() = default;
  SaveTarget(const SaveTarget&) = delete;
  SaveTarget& operator=(const SaveTarget&) = delete;
  ~SaveTarget() { discard(); }

  // Creates the temporary file for target. False (with error()) when the
  // folder does not take it.
  bool open(const std::string& target);
  bool is_open() const { return out_.is_open(); }
  // The output file the writers write through (NEUEZEILE).
  model::OutFile& out() { return out_; }
  // Appends bytes; false once a write failed.
  bool write(std::string_view bytes);
  // Flushes, syncs and renames the file over the target. False (with
  // error()) when any of it failed; the target is then untouched.
  bool commit();
  // Closes and removes the temporary file (nothing after a commit).
  void discard();

  int error() const { return error_; }
  // The file that a commit replaces (the link's destination for a link).
  const std::string& destination() const { return destination_; }
  const std::string& temp_path() const { return temp_; }

 private:
  model::OutFile out_;
  std::string temp_;
  std::string destination_;
  unsigned mode_ = 0;
  int error_ = 0;
};

// Follows a chain of symbolic links (at most 40) to the path a write of
// path ends in; a path that is no link is returned as it is.
std::string LINK_DESTINATION(const std::string& path);

}  // namespace edl
