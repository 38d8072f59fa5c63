// The files a save writes. The session file is written into a hidden temporary file
// (".<name>.tmp-XXXXXX") in the target's folder and renamed over the target
// only when everything was written, so a failed or cancelled save never
// damages an existing file. A save holds a lock on each temporary file and
// folder it makes for as long as it has it; one that nobody holds is what
// a killed save left, and the next save of the target removes it. An existing target's permission bits are kept;
// a target that is a symbolic link is written through to the link's
// destination (the link stays). A target that exists and is no regular
// file (a folder, a device, a FIFO, a link loop) is never replaced: open()
// refuses it. The temporary file is removed on every other way out. Writers write through out() with NEUEZEILE. Failures are
// recorded in the last I/O result (FEHLER reads it) and in error().
//
// A new media file (a channel of a split, a converted copy) is written the
// same way, but its final name is given at the end and nothing is ever
// replaced: the rename fails when a file of that name has appeared, and the
// caller takes another name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/out_file.h"

namespace model {

class SaveTarget {
 public:
  SaveTarget() = default;
  SaveTarget(const SaveTarget&) = delete;
  SaveTarget& operator=(const SaveTarget&) = delete;
  ~SaveTarget() { discard(); }

  // Creates the temporary file for target, after removing those a killed
  // save of target left (REMOVE_STALE_TEMPS). False (with error()) when the
  // folder does not take it.
  bool open(const std::string& target);
  bool is_open() const { return out_.is_open(); }
  // The output file the writers write through (NEUEZEILE).
  model::OutFile& out() { return out_; }
  // Appends bytes; false once a write failed.
  bool write(std::string_view bytes);
  // Writes bytes over those written from offset on (see
  // OutFile::write_at); false once a write failed.
  bool write_at(uint64_t offset, std::string_view bytes);
  // Appends n bytes of the open file in_fd from offset on, as they stand
  // (see OutFile::copy_from); false once a write failed or the source was
  // short.
  bool copy_from(int in_fd, uint64_t offset, uint64_t n);
  // Flushes, syncs and renames the file over the target. False (with
  // error()) when any of it failed; the target is then untouched.
  bool commit();
  // Closes and removes the temporary file (nothing after a commit).
  void discard();

  // ---- new media files
  // Creates the hidden temporary file (".new.tmp-XXXXXX") in folder. False
  // (with error()) when the folder does not take it.
  bool open_new(const std::string& folder);
  // A new media file that another program writes: a private hidden folder
  // (".new.tmp-XXXXXX") in folder and in it the name temp_path(), ending in
  // suffix, which does not exist yet, so that the program creates it and
  // never replaces a file. commit_new gives the file its name; every way
  // out removes the folder.
  bool reserve_new(const std::string& folder, const std::string& suffix);
  // Flushes and syncs the file, then gives it the name path unless a file
  // of that name exists. False with error() EEXIST and the temporary file
  // kept when the name is taken, so another name can be tried; every other
  // failure removes the temporary file.
  bool commit_new(const std::string& path);

  // The bytes the file system of folder has free for the user; -1 when it
  // cannot be told.
  static int64_t FREE_SPACE(const std::string& folder);
  // A test's stand-in for the file system's free space (a small volume
  // without filling a disk). No hook in the program.
  using FreeSpaceHook = std::function<int64_t(const std::string& folder)>;
  static void set_free_space_hook(FreeSpaceHook hook);

  // A test's stand-in for the file system's answer at the steps of a new
  // media file: the hook returns 0 to go on or an errno, which the step
  // then fails with. No hook in the program.
  enum class NewFileStep { Open, Commit };
  using NewFileHook = std::function<int(NewFileStep step, const std::string& path)>;
  static void set_new_file_hook(NewFileHook hook);
  // The hook's answer (0 without a hook), for a new media file made
  // without a SaveTarget (the media copies).
  static int NEW_FILE_ANSWER(NewFileStep step, const std::string& path);

  int error() const { return error_; }
  // The temporary file that could not be removed when it was given up (a
  // folder made read-only meanwhile); empty when none was left.
  const std::string& left_behind() const { return left_; }
  // The file that a commit replaces (the link's destination for a link).
  const std::string& destination() const { return destination_; }
  const std::string& temp_path() const { return temp_; }

 private:
  model::OutFile out_;
  std::string temp_;
  std::string destination_;
  std::string temp_dir_;  // the private folder of reserve_new
  std::string left_;      // see left_behind()
  int held_ = -1;         // the held temporary file (MAKE_HELD_TEMP_FILE)
  int held_dir_ = -1;     // the held private folder of reserve_new
  void let_go();
  void remove_temp();
  void remove_temp_dir();
  bool begin_new(const std::string& folder, std::string& dir);
  bool make_temp(const std::string& tmpl);
  bool finish_file();

  unsigned mode_ = 0;
  int error_ = 0;
  bool finished_ = false;
};

// A temporary file of a running save: made under tmpl, whose last six
// characters ("XXXXXX") become free ones (tmpl comes back as the name
// made), new and only this save's, with the permission bits mode less the
// umask, and held: locked for as long as the returned descriptor (open for
// reading and writing) stays open, so that no other save takes it for a
// left-over. -1 with errno when it cannot be made.
int MAKE_HELD_TEMP_FILE(std::string& tmpl, unsigned mode);
// The same for a private folder (mode 0700); the descriptor is the
// folder's.
int MAKE_HELD_TEMP_FOLDER(std::string& tmpl);

// Whether name is prefix and the six characters of a temporary name.
bool TEMP_NAME(std::string_view name, std::string_view prefix);

// What a save makes under a pattern of temporary names: files only (the
// session file's beside its target), or files and the private folders a
// converter writes its one file into (the media steps').
enum class TempKinds { Files, FilesAndConverterFolders };

// Removes from folder the temporary files and folders that saves which
// ended without cleaning up (killed) left there: names of prefix and six
// characters of a temporary name, of this user, that no running save holds,
// of the kinds a save makes under that pattern: a regular file, and with
// FilesAndConverterFolders a folder that holds nothing but a converter's
// file ("new" and an extension) or nothing at all. A folder of any other
// content stays, whatever its name. A file system without locks has
// nothing removed. The paths removed.
std::vector<std::string> REMOVE_STALE_TEMPS(const std::string& folder, const std::string& prefix, TempKinds kinds);
// The same for the media files a save makes in folder (".new.tmp-"): done
// the first time the running save makes one there (nothing without a
// save), so a folder is read once in a save, not once for each file.
void REMOVE_STALE_MEDIA_TEMPS(const std::string& folder);

// Gives from the name to unless a file of that name exists: the kernel's
// no-replace rename where the file system has it, else a hard link and the
// removal of the old name, else (a file system without links) a test and a
// rename. 0, EEXIST when the name is taken, or the errno of the failure.
int RENAME_NO_REPLACE(const std::string& from, const std::string& to);

// Follows a chain of symbolic links (at most 40) to the path a write of
// path ends in; a path that is no link is returned as it is.
std::string LINK_DESTINATION(const std::string& path);

}  // namespace model
