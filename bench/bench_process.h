// One program run as a child process for the whole-process benchmarks: its
// wall time, its CPU time, its peak resident memory and the bytes it read
// (/proc/PID/io, read once it has exited and before it is reaped).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace bench_process {

struct RunResult {
  bool ok = false;
  double wall_s = 0, cpu_s = 0, peak_mb = 0, read_mb = 0;
};

// The bytes the exited, not yet reaped child read.
inline double read_mb(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  double value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value / (1024.0 * 1024.0);
  return 0;
}

// Runs argv_text[0] (looked for on PATH) with the rest, its output thrown
// away.
inline RunResult run(std::vector<std::string> argv_text) {
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  RunResult r;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return r;
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0) return r;
  r.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.read_mb = read_mb(pid);
  int status = 0;
  rusage use{};
  if (wait4(pid, &status, 0, &use) != pid) return r;
  r.cpu_s = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
            static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
  r.peak_mb = static_cast<double>(use.ru_maxrss) / 1024.0;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

}  // namespace bench_process
