// Whole-file reads of the binary session readers.
#include "model/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "model/io_result.h"

namespace model {

bool READ_WHOLE_FILE(const std::string& path, std::string& out, uint64_t limit) {
  out.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    SET_IORESULT(errno);
    return false;
  }
  int err = 0;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    err = errno;
  } else if (!S_ISREG(st.st_mode)) {
    err = EISDIR;
  } else if (static_cast<uint64_t>(st.st_size) > limit) {
    err = EFBIG;
  } else {
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < out.size()) {
      const ssize_t r = ::read(fd, out.data() + done, out.size() - done);
      if (r < 0) {
        if (errno == EINTR) continue;
        err = errno;
        break;
      }
      if (r == 0) break;  // the file shrank while it was read
      done += static_cast<std::size_t>(r);
    }
    out.resize(done);
    // A file that grew while it was read is taken as far as its size said.
  }
  ::close(fd);
  if (err != 0) {
    out.clear();
    SET_IORESULT(err);
    return false;
  }
  return true;
}

}  // namespace model
