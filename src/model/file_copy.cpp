#include "model/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "model/byte_source.h"
#include "model/path_parts.h"
#include "model/save_ledger.h"
#include "model/save_target.h"

namespace model {

namespace {

// Copies the size bytes of in that it had when it was opened into out:
// copy_file_range while the file systems take it, else reads and writes.
// The number of bytes copied (fewer when in ended before), -1 on a
// failure. A file grown meanwhile is found by its size afterwards.
int64_t copy_bytes(int in, int out, uint64_t size) {
  uint64_t total = 0;
  bool by_range = true;
  std::vector<char> buf;
  while (total < size) {
    const uint64_t left = size - total;
    if (by_range) {
      const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, std::min<uint64_t>(left, 1u << 30), 0);
      if (n > 0) {
        total += static_cast<uint64_t>(n);
        continue;
      }
      if (n == 0) return static_cast<int64_t>(total);
      if (errno == EINTR) continue;
      if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF)
        return -1;
      by_range = false;
      buf.resize(8u << 20);
    }
    const ssize_t r = ::read(in, buf.data(), std::min<uint64_t>(left, buf.size()));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) return static_cast<int64_t>(total);
    for (ssize_t done = 0; done < r;) {
      const ssize_t w = ::write(out, buf.data() + done, static_cast<std::size_t>(r - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return -1;
      done += w;
    }
    total += static_cast<uint64_t>(r);
  }
  return static_cast<int64_t>(total);
}

}  // namespace

namespace {

// The copy of an opened source into to (see copy_placeholder); in is
// closed. With check given, the source is tested again once it is copied,
// on what the descriptor read tells, before the copy gets its name. A
// failure puts what went wrong into why (when given).
bool copy_opened(int in, const struct stat& st, uint64_t size, const std::string& to, const SourceCheck& check,
                 std::string* why = nullptr) {
  auto failed = [why](const std::string& text) {
    if (why != nullptr) *why = text;
    return false;
  };
  REMOVE_STALE_MEDIA_TEMPS(FOLDER_PART(to));
  // A copy is never open to more people than its source: the group and the
  // others get none of the bits the source denies them (the umask takes
  // its own; the owner, who makes the copy, may read and write it). The
  // temporary file is held while this save has it, so another save's
  // sweep of the folder leaves it.
  std::string tmpl = FOLDER_PART(to) + ".new.tmp-XXXXXX";
  const int out = MAKE_HELD_TEMP_FILE(tmpl, 0600 | (st.st_mode & 066));
  int err = out < 0 ? errno : SaveTarget::NEW_FILE_ANSWER(SaveTarget::NewFileStep::Open, FOLDER_PART(to));
  if (err != 0) {
    ::close(in);
    if (out >= 0) {
      ::unlink(tmpl.c_str());
      ::close(out);
    }
    return failed(std::strerror(err));
  }
  const int64_t copied = copy_bytes(in, out, size);
  std::string reason;
  if (copied < 0) {
    reason = std::strerror(errno != 0 ? errno : EIO);
  } else if ((err = SaveTarget::NEW_FILE_ANSWER(SaveTarget::NewFileStep::Commit, to)) != 0) {
    reason = std::strerror(err);
  } else {
    // Every byte the file had when it was opened, and no write to it
    // since: a file cut, grown or written to during the copy is no copy
    // of what was checked.
    struct stat after {};
    const bool same = ::fstat(in, &after) == 0 && after.st_size == st.st_size &&
                      after.st_mtim.tv_sec == st.st_mtim.tv_sec && after.st_mtim.tv_nsec == st.st_mtim.tv_nsec;
    if (copied != static_cast<int64_t>(size) || !same) reason = "the file changed while it was copied";
    // And it is still the file the check took, as the descriptor tells.
    if (reason.empty() && check) {
      std::string changed;
      if (check(in, after, SourceCheckAt::Copied, changed) != SourceVerdict::Copy)
        reason = changed.empty() ? std::string("the file changed while it was copied") : changed;
    }
  }
  // The copy keeps the file date of its source.
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (reason.empty() && ::futimens(out, times) != 0) reason = std::strerror(errno);
  ::close(in);
  // Named while it is held; a close that fails (a write the file system
  // could not finish) takes the name back.
  if (reason.empty() && (err = RENAME_NO_REPLACE(tmpl, to)) != 0) reason = std::strerror(err);
  const bool named = reason.empty();
  if (::close(out) != 0 && reason.empty()) reason = std::strerror(errno);
  if (!reason.empty()) {
    ::unlink((named ? to : tmpl).c_str());
    return failed(reason);
  }
  NOTE_MADE_FILE(to);
  return true;
}

}  // namespace

bool copy_placeholder(const std::string& from, const std::string& to, const SourceCheck& check) {
  if (check) return COPY_CHECKED(from, to, check) == CopyOutcome::Copied;
  // The readers' check: a FIFO or a device never blocks the copy.
  int err = 0;
  uint64_t size = 0;
  const int in = OPEN_READABLE_FILE(from, err, size);
  if (in < 0) return false;
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return false;
  }
  return copy_opened(in, st, size, to, nullptr);
}

CopyOutcome COPY_CHECKED(const std::string& from, const std::string& to, const SourceCheck& check,
                         std::string* why) {
  auto failed = [why](int err) {
    if (why != nullptr) *why = std::strerror(err != 0 ? err : EIO);
    return CopyOutcome::Failed;
  };
  // What the path leads to is looked at before it is opened: a device is
  // never opened (opening some does something), a folder or a FIFO never
  // read.
  struct stat seen {};
  if (::stat(from.c_str(), &seen) != 0) return errno == ELOOP ? CopyOutcome::NotCopyable : failed(errno);
  if (!S_ISREG(seen.st_mode)) return CopyOutcome::NotCopyable;
  // Opened without waiting: a FIFO put under the name since is found out
  // by its kind, not by a read that waits for a writer.
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (in < 0) return errno == ELOOP ? CopyOutcome::NotCopyable : failed(errno);
  // Everything below is tested on the file that was opened, wherever the
  // links led and whatever was put under the name since.
  struct stat st {};
  if (::fstat(in, &st) != 0) {
    const int err = errno;
    ::close(in);
    return failed(err);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(in);
    return CopyOutcome::NotCopyable;
  }
  if (check) {
    std::string changed;
    const SourceVerdict verdict = check(in, st, SourceCheckAt::Opened, changed);
    if (verdict != SourceVerdict::Copy) {
      ::close(in);
      if (verdict == SourceVerdict::NotCopyable) return CopyOutcome::NotCopyable;
      if (why != nullptr) *why = changed.empty() ? std::string("the file changed") : changed;
      return CopyOutcome::Failed;
    }
  }
  // Reads wait again: of the flags a descriptor may change, it was opened
  // with none but O_NONBLOCK.
  (void)::fcntl(in, F_SETFL, 0);
  return copy_opened(in, st, static_cast<uint64_t>(st.st_size), to, check, why) ? CopyOutcome::Copied
                                                                          : CopyOutcome::Failed;
}

}  // namespace model
