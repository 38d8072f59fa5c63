// Whole loads and a whole save as processes: the session_dump program loads
// a file (and saves it again) and prints only its counts (--summary), so the
// figures are those of the program, not of printing the session. Each run
// is one child process; the time is its wall time, and the counters give
// its CPU time and peak resident memory. The inputs (bench_inputs.h) are
// written once to a temporary folder; the runs find them in the page cache.
//
// Scale 1 is CMX 50,000 edits on 50,000 files, ADL 100,000 events on 20,000
// files, VIP 100,000 clips; scale 10 makes ten times as much of each, to
// show that time and memory grow with the input and no faster.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "bench_process.h"


namespace {

// The folder of the inputs, made at the first use and removed at exit.
struct Inputs {
  std::string dir;
  std::map<std::pair<std::string, int>, std::string> files;
  Inputs() {
    dir = (std::filesystem::temp_directory_path() / "qv-whole-load-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) dir.clear();
  }
  ~Inputs() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
  // Writes the input in a child process. A spawned child starts with the
  // peak resident size of this process (the kernel keeps the high-water
  // mark of the memory it replaces at exec), so the text of a large input
  // made here would count as memory of every later run.
  static bool write_apart(const bench_inputs::Case& c, int scale, const std::string& path) {
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) _exit(bench_inputs::write_file(path, bench_inputs::make_case(c.format, scale)) ? 0 : 1);
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  // The input of a case at a scale, written at the first call.
  std::string file(const bench_inputs::Case& c, int scale) {
    auto key = std::make_pair(std::string(c.format), scale);
    if (auto it = files.find(key); it != files.end()) return it->second;
    const std::string path = dir + "/" + std::to_string(scale) + "x-" + c.file;
    if (dir.empty() || !write_apart(c, scale, path)) return {};
    return files[key] = path;
  }
};

Inputs& inputs() {
  static Inputs in;
  return in;
}

using bench_process::RunResult;

// Runs session_dump with args, its output thrown away.
RunResult run_dump(const std::vector<std::string>& args) {
  std::vector<std::string> all = {QV_SESSION_DUMP};
  all.insert(all.end(), args.begin(), args.end());
  return bench_process::run(all);
}

void measure(benchmark::State& state, const std::vector<std::string>& args) {
  double cpu = 0, peak = 0;
  for (auto _ : state) {
    const RunResult r = run_dump(args);
    if (!r.ok) {
      state.SkipWithError("session_dump failed");
      return;
    }
    state.SetIterationTime(r.wall_s);
    cpu += r.cpu_s;
    if (r.peak_mb > peak) peak = r.peak_mb;
  }
  state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  state.counters["peak_MB"] = peak;
}

// Arguments: the case (index into kCases) and the scale.
void BM_WholeLoad(benchmark::State& state) {
  const bench_inputs::Case& c = bench_inputs::kCases[state.range(0)];
  const int scale = static_cast<int>(state.range(1));
  const std::string file = inputs().file(c, scale);
  if (file.empty()) {
    state.SkipWithError("the input could not be written");
    return;
  }
  state.SetLabel(std::string(c.format) + " x" + std::to_string(scale));
  measure(state, {c.format, file, "--summary"});
}

// The CMX list loaded and saved whole (every clip written).
void BM_WholeCmxSave(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  const std::string file = inputs().file(bench_inputs::kCases[0], scale);
  if (file.empty()) {
    state.SkipWithError("the input could not be written");
    return;
  }
  state.SetLabel("cmx x" + std::to_string(scale) + " load and save");
  measure(state, {"cmx", file, "--set", "export_Only_Used_Files=0", "--answer", "yes", "--save", "cmx",
                  inputs().dir + "/saved.edl", "--summary"});
}

}  // namespace

BENCHMARK(BM_WholeLoad)
    ->ArgsProduct({{0, 1, 2}, {1, 10}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_WholeCmxSave)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
