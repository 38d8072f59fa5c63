// Helpers of the benchmarks that time whole files against their peers:
// writing a file, timing a run, the peak memory of a run in a child, the
// median of the rounds.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <functional>
#include <vector>

namespace bench_files {

inline void write_all(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w <= 0) std::abort();
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

// Fills block with the same pseudo-random bytes on every run of a seed.
inline void fill_noise(std::string& block, uint32_t seed = 12345) {
  uint32_t x = seed;
  for (char& c : block) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
}

// Writes bytes bytes to fd: block after block, the last one cut.
inline void write_repeated(int fd, const std::string& block, uint64_t bytes) {
  for (uint64_t left = bytes; left > 0;) {
    const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(left, block.size()));
    write_all(fd, block.data(), n);
    left -= n;
  }
}

// An empty folder at path.
inline void fresh_folder(const std::string& path) {
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
}

// The seconds of one run of f, after fresh (which clears its output).
inline double seconds(const std::function<void()>& fresh, const std::function<void()>& f) {
  fresh();
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The maximum resident set in MB of a child that only runs f.
inline double peak_mb_in_child(const std::function<void()>& f) {
  const pid_t pid = fork();
  if (pid == 0) {
    f();
    _exit(0);
  }
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace bench_files
