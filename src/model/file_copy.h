// Copying a file whole under a new name: the placeholder for offline media
// beside a saved session, and the media copies of the save steps. Touches
// no globals.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>

namespace model {

// What a test of the opened source found.
enum class SourceVerdict {
  Copy,         // the file may be copied
  NotCopyable,  // it is no file to copy (see CopyOutcome::NotCopyable)
  Changed,      // it is not the file the caller knows: the copy fails
};

// When a check is made: on the source just opened, before anything is read
// of it, or once it is copied, before the copy gets its name. Once copied,
// the check judges by what fstat says of the descriptor it was given (its
// bytes were copied as they stood when it was opened).
enum class SourceCheckAt { Opened, Copied };

// A test of the opened source, made on the descriptor the copy reads (so
// a file replaced after it was checked by name is the one tested), with
// what the file system says of it (fstat on that descriptor). A Changed
// verdict puts why into why.
using SourceCheck =
    std::function<SourceVerdict(int fd, const struct stat& st, SourceCheckAt at, std::string& why)>;

// Copies from into to: into a hidden temporary file in to's folder, every
// byte checked, the source's access and modification times kept, then
// given the name to unless a file of that name exists. The group and the
// others get no permission the source denies them; a source that is no
// regular file (a FIFO, a device) is not copied and never waited for.
// False when any of it failed or to exists; nothing is left behind then.
// The copy is not synced (as cp does not): it replaces nothing, so a crash
// can cost the copy but never a file that was there.
// With check given, a source that fails the check is not copied either.
bool copy_placeholder(const std::string& from, const std::string& to, const SourceCheck& check = nullptr);

// What a checked copy did with its source.
enum class CopyOutcome {
  Copied,
  // The source is no file to copy: what its path leads to (through any
  // symbolic links) is no regular file (a folder, a FIFO, a device, a link
  // loop), or the opened file fails the check. Nothing was read from it.
  NotCopyable,
  // Opening, reading, writing or naming the copy failed (a missing
  // source, a full disk, a target that exists).
  Failed,
};

// copy_placeholder with the check: the source path is followed through its
// symbolic links (media are kept on linked volumes and folders), and the
// file it leads to is tested on the descriptor that is read, so what is
// copied is the regular file that passed the check. A failure puts the
// system's words for it, the check's why, or that the file changed while
// it was copied (other bytes than it had when it was opened, or written
// to meanwhile) into why, when given.
CopyOutcome COPY_CHECKED(const std::string& from, const std::string& to, const SourceCheck& check,
                         std::string* why = nullptr);

}  // namespace model
