// The output file of the text and binary writers: bytes are gathered in a
// block buffer and handed to the system one block at a time. Every failure
// (open, write, flush, close, rename) is recorded in the last I/O result
// that FEHLER reads, and stays visible through failed(): a full disk is
// never taken for a saved file.
//
// A file opened with create_replacing() is written under a temporary name
// beside the target and renamed over it only when close() finds no error;
// the user's old file stays untouched otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace model {

class OutFile {
 public:
  static constexpr std::size_t kBlock = 64 * 1024;

  OutFile() = default;
  ~OutFile();
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  // Creates or empties path and opens it for writing.
  bool create(const std::string& path);
  // Opens a temporary file beside path; close() puts it in place. A path
  // that exists and is no regular file is refused (REPLACEABLE_TARGET).
  bool create_replacing(const std::string& path);

  void put(uint8_t b) {
    if (pos_ == buf_.size() && !drain()) return;
    buf_[pos_++] = b;
  }
  void write(std::string_view bytes);
  // Appends n bytes of the file in_fd from offset on, as they stand: by
  // copy_file_range where both file systems take it, else read and written
  // in blocks. False (and the file failed) when fewer bytes could be had.
  bool copy_from(int in_fd, uint64_t offset, uint64_t n);
  // Writes bytes over what the file holds from offset on (a length field
  // filled in once what it counts is written): in the buffer where they
  // still stand, in place in the file where they were handed on. The range
  // lies within the bytes written so far; false (and the file failed) when
  // it does not or the write fails.
  bool write_at(uint64_t offset, std::string_view bytes);

  // Hands the buffer to the system.
  bool flush();
  // Flushes, closes and (for create_replacing) renames. Returns whether the
  // whole file was written. A failure not yet told collects
  // failure_text().
  bool close();
  // Drops a replacing file's temporary without touching the target.
  void discard();

  bool is_open() const { return fd_ >= 0; }
  bool failed() const { return failed_; }
  // The system's error of the first failure of this file (0: none).
  int error() const { return error_; }
  const std::string& path() const { return path_; }
  uint64_t bytes_written() const { return written_ + pos_; }

  // What a failure of this file says: "Cannot write the file ", the file's
  // name (shown_name, else its path) and the system's words for the error.
  std::string failure_text() const;

  // The line writer's bookkeeping: the last line written and whether the
  // failure has been told in the message list.
  std::string last_line;
  bool failure_told = false;
  // The name the user knows the file by (a temporary file's target).
  std::string shown_name;

 private:
  bool open_fd(const std::string& path, int flags);
  bool drain();
  void fail(int err);

  int fd_ = -1;
  bool failed_ = false;
  int error_ = 0;
  std::string path_;
  std::string temp_path_;
  std::vector<uint8_t> buf_;
  std::size_t pos_ = 0;
  uint64_t written_ = 0;
};

// Whether a save may put a file at path: 0 when nothing is there yet (or
// only a link leading to nothing) or a regular file is, reached through any
// links; else the error number (EISDIR for a folder, EINVAL for a device,
// FIFO or socket, ELOOP for a link loop). Touches no global.
int REPLACEABLE_TARGET(const std::string& path);

}  // namespace model
