// Runs a piece of a test, or a program, in a child process whose files may
// not grow past a limit, so that a write fails partway as on a full disk
// (tests run as root, so permissions cannot make a write fail). The child
// starts with the file size signal as a new process has it (it ends the
// process) and sets itself up as the program does (model::PROCESS_SETUP),
// so the write past the limit fails with EFBIG as it does in the program.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "model/platform.h"

namespace testing_support {

// True when the child ran body and body returned true.
inline bool RUN_WITH_FILE_SIZE_LIMIT(rlim_t limit, const std::function<bool()>& body) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    signal(SIGXFSZ, SIG_DFL);
    model::PROCESS_SETUP();
    rlimit lim{limit, limit};
    setrlimit(RLIMIT_FSIZE, &lim);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// How a program run under a file size limit ended.
struct LimitedRun {
  bool started = false;
  int exit_status = -1;  // -1 when it did not exit
  int signal = 0;        // the signal that ended it, 0 when none did
};

// Runs the program argv[0] (a path) with its arguments under the limit, as
// a shell's "ulimit -f" would start it: the file size signal as a new
// process has it, its output into out and its errors into err (files that
// the limit does not reach, since they are opened before it is set and
// stay small).
inline LimitedRun RUN_PROGRAM_WITH_FILE_SIZE_LIMIT(rlim_t limit, const std::vector<std::string>& argv,
                                                   const std::string& out, const std::string& err) {
  LimitedRun run;
  std::vector<std::string> copy = argv;
  std::vector<char*> args;
  for (std::string& a : copy) args.push_back(a.data());
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return run;
  if (pid == 0) {
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(126);
    signal(SIGXFSZ, SIG_DFL);
    rlimit lim{limit, limit};
    setrlimit(RLIMIT_FSIZE, &lim);
    execv(args[0], args.data());
    _exit(127);
  }
  run.started = true;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return run;
  if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  return run;
}

}  // namespace testing_support
