// Runs a piece of a test in a child process whose files may not grow past
// a limit, so that a write fails partway as on a full disk (tests run as
// root, so permissions cannot make a write fail). SIGXFSZ is ignored: the
// write past the limit fails with EFBIG instead of ending the child.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace testing_support {

// True when the child ran body and body returned true.
inline bool RUN_WITH_FILE_SIZE_LIMIT(rlim_t limit, const std::function<bool()>& body) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit lim{limit, limit};
    setrlimit(RLIMIT_FSIZE, &lim);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace testing_support
