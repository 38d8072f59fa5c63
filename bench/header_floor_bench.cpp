// The floor of reading broadcast-wave headers, and the whole program beside
// it. The files are media_bench's 10,000 before_audio files (954-byte
// headers with bext and iXML, the audio after them), page cache warm.
//   BareLoop: open + fstat + one 1 KiB read + close over the 10,000 files,
//     in C and nothing else: what the kernel asks of any header reader.
//   DumpBesideBareLoop: `session_dump media` over the same 10,000 files as
//     a whole process (start, registry, headers, the dump of every record
//     to /dev/null) and the bare loop, both in every iteration. Goal:
//     ratio (the process's wall time over the loop's) at most 1.5.
// For a measurement by hand, `bench_inputs --headers DIR` writes the same
// files.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench_bwf.h"
#include "bench_process.h"
#include "support/media_tools.h"

namespace {

constexpr int kFiles = 10000;

struct HeaderFiles {
  testing_support::TempDir dir;
  std::vector<std::string> paths;
  HeaderFiles() {
    paths.reserve(kFiles);
    for (int i = 0; i < kFiles; ++i) {
      paths.push_back(dir.file("T" + std::to_string(i) + ".wav"));
      testing_support::write_file(paths.back(), bench_bwf::bwf_bytes(i, bench_bwf::kBeforeAudio));
    }
  }
};

HeaderFiles& files() {
  static HeaderFiles f;
  return f;
}

// The loop: the bytes read in all, so nothing of it can be left out.
long bare_loop(const std::vector<std::string>& paths) {
  char buf[1024];
  long total = 0;
  for (const std::string& p : paths) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      ::close(fd);
      return -1;
    }
    const ssize_t n = ::read(fd, buf, std::min<off_t>(st.st_size, sizeof buf));
    ::close(fd);
    if (n < 0) return -1;
    total += n;
  }
  return total;
}

double bare_loop_s(const std::vector<std::string>& paths, long& total) {
  const auto t0 = std::chrono::steady_clock::now();
  total = bare_loop(paths);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BareLoop(benchmark::State& state) {
  const std::vector<std::string>& paths = files().paths;
  long total = 0;
  bare_loop_s(paths, total);  // warm the cache
  for (auto _ : state) {
    benchmark::DoNotOptimize(total = bare_loop(paths));
    if (total < 0) {
      state.SkipWithError("a file could not be read");
      return;
    }
  }
  state.counters["us_per_file"] = benchmark::Counter(
      static_cast<double>(kFiles), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
      benchmark::Counter::kIs1000);
}
BENCHMARK(BareLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void DumpBesideBareLoop(benchmark::State& state) {
  const std::vector<std::string>& paths = files().paths;
  std::vector<std::string> argv = {QV_SESSION_DUMP, "media"};
  argv.insert(argv.end(), paths.begin(), paths.end());
  long total = 0;
  bare_loop_s(paths, total);  // warm the cache
  std::vector<double> ratios;
  double loop = 0, dump = 0;
  for (auto _ : state) {
    const double l = bare_loop_s(paths, total);
    const bench_process::RunResult r = bench_process::run(argv);
    if (!r.ok || total < 0) {
      state.SkipWithError("session_dump media or the loop failed");
      return;
    }
    state.SetIterationTime(r.wall_s);
    loop += l;
    dump += r.wall_s;
    ratios.push_back(r.wall_s / l);
  }
  std::sort(ratios.begin(), ratios.end());
  const double n = static_cast<double>(state.iterations());
  state.counters["loop_ms"] = loop / n * 1000;
  state.counters["dump_ms"] = dump / n * 1000;
  state.counters["ratio_median"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
}
BENCHMARK(DumpBesideBareLoop)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

}  // namespace
