// A file or folder the program may not read or write, as a user meets it
// (a file of someone else, a read-only share): the permission bits given
// are taken from it for the life of the object. Tests run as the superuser
// too, whom permissions do not stop: for that time the calling thread also
// gives up the capabilities that pass over them (kept in its permitted set,
// so they are taken up again at the end), and the file system refuses it
// with EACCES as it refuses anyone else.
#pragma once

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace testing_support {

class PermissionDenied {
 public:
  // taken: the bits to take away, 0222 to deny writes, 0444 reads.
  PermissionDenied(std::string path, mode_t taken) : path_(std::move(path)) {
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) return;
    mode_ = st.st_mode & 07777;
    if (::chmod(path_.c_str(), mode_ & ~taken) != 0) return;
    chmodded_ = true;
    if (::geteuid() == 0 && (holders() > 0 || set_override(false))) {
      ++holders();
      dropped_ = true;
    }
  }
  ~PermissionDenied() {
    if (dropped_ && --holders() == 0) set_override(true);
    if (chmodded_) ::chmod(path_.c_str(), mode_);
  }
  PermissionDenied(const PermissionDenied&) = delete;
  PermissionDenied& operator=(const PermissionDenied&) = delete;

  // Whether the permission is refused now.
  bool in_force() const { return chmodded_ && (::geteuid() != 0 || dropped_); }

 private:
  // The objects that hold the capabilities given up (several may at once).
  static int& holders() {
    static int n = 0;
    return n;
  }
  // Takes the capabilities that pass over file permissions out of the
  // thread's effective set, or puts them back.
  static bool set_override(bool on) {
    __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &head, data) != 0) return false;
    const uint32_t bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    if (on) data[0].effective |= bits & data[0].permitted;
    else data[0].effective &= ~bits;
    return ::syscall(SYS_capset, &head, data) == 0;
  }

  std::string path_;
  mode_t mode_ = 0;
  bool chmodded_ = false;
  bool dropped_ = false;
};

}  // namespace testing_support
