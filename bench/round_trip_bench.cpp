// Large sessions through the whole program, as processes: the session_dump
// program of this build, and of other builds beside it for figures paired
// in one run (QV_BENCH_DUMPS="label=path,label=path": another worktree's
// build of session_dump). Each run is one child process; the time is its
// wall time, the counters its CPU time, its peak resident memory and the
// bytes it read (/proc/PID/io, read before the child is reaped).
//
//   LoadSave/WRITER/xS/BUILD: the CMX list of the whole-process benchmark
//     (50,000 edits each on its own file at x1, 500,000 at x10; its record
//     timecode passes 24 hours at x10) loaded and saved through WRITER with
//     every clip written. Goal: within 1.2 times the build before the save
//     snapshot.
//   LoadSavePictureList/WRITER/BUILD: a picture editor's list of 500,000
//     edits with dissolves and edits laid over and inside others
//     (testing_support::PICTURE_EDITOR_LIST, its takes offline and kept)
//     loaded and saved with the program's default options (automatic
//     fades, "edit clear") through the writers that resolve overlaps (PTX,
//     Samplitude EDL, CMX) and AES31. Goal: within 1.1 times the build
//     before the overlap rule; the Samplitude EDL save of it no slower and
//     no larger in peak memory than that build's.
//   LoadOnlyPictureList/BUILD: that list loaded only; a save's own time and
//     peak above the load are LoadSavePictureList's less this one's.
//   LoadOnly/xS/BUILD: the same list loaded only; the peak of a save above
//     the load's is LoadSave's peak_MB less this one's (goal for the PTX save
//     of x1: at most 60 MiB).
//   PtxReopen/BUILD: a PTX session of 50,000 clips and 20,000 markers,
//     written by this build, opened (the markers' region track read back).
//   PtxReopen/x10/BUILD: the PTX session of the CMX list at x10 (500,000
//     edits, each on its own file), written by this build, opened: its
//     peak_MB is the row of the largest session against the peer's reader.
//   XmlOpen/BUILD and Xmllint: the Nuendo XML archive of the CMX list at
//     28,000 edits (about 136 MB, written by this build) opened, beside
//     `xmllint --stream` over the same file. Goal: XmlOpen at most Xmllint's
//     time, and read_x (bytes read over the file's size) about 1.
//
// Run with --benchmark_enable_random_interleaving=true so the builds take
// turns; --benchmark_filter picks cases.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "bench_process.h"
#include "support/picture_list.h"


namespace {

struct Build {
  std::string label, dump;
};

// This build first, then those of QV_BENCH_DUMPS.
const std::vector<Build>& builds() {
  static const std::vector<Build> all = [] {
    std::vector<Build> b = {{"this", QV_SESSION_DUMP}};
    const char* env = std::getenv("QV_BENCH_DUMPS");
    std::stringstream in(env != nullptr ? env : "");
    std::string item;
    while (std::getline(in, item, ',')) {
      const std::size_t eq = item.find('=');
      if (eq != std::string::npos) b.push_back({item.substr(0, eq), item.substr(eq + 1)});
    }
    return b;
  }();
  return all;
}

using bench_process::RunResult;
using bench_process::run;

// The inputs, made at their first use in a temporary folder removed at
// exit. Lists are written by a child process: a spawned child starts with
// the peak of the memory its parent had, so a large text made here would
// count in every later run.
struct Inputs {
  std::string dir;
  std::map<std::string, std::string> made;
  Inputs() {
    dir = (std::filesystem::temp_directory_path() / "qv-round-trip-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) dir.clear();
  }
  ~Inputs() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
  std::string write(const std::string& name, const std::function<std::string()>& make) {
    if (auto it = made.find(name); it != made.end()) return it->second;
    const std::string path = dir + "/" + name;
    const pid_t pid = fork();
    if (pid < 0) return {};
    if (pid == 0) _exit(bench_inputs::write_file(path, make()) ? 0 : 1);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return made[name] = path;
  }
  // A file this build saves from a list it loads.
  std::string saved(const std::string& name, const std::string& list, const std::string& format) {
    if (auto it = made.find(name); it != made.end()) return it->second;
    const std::string out = dir + "/" + name;
    const RunResult r = run({QV_SESSION_DUMP, "cmx", list, "--set", "export_Only_Used_Files=0", "--answer", "yes",
                             "--save", format, out});
    if (!r.ok || !std::filesystem::exists(out)) return {};
    return made[name] = out;
  }
  std::string picture_list() {
    return write("picture_list.edl",
                 [] { return testing_support::PICTURE_EDITOR_LIST(500000, "/nonexistent/picture_list"); });
  }
  std::string cmx(int scale) {
    return write("list_x" + std::to_string(scale) + ".edl",
                 [scale] { return bench_inputs::make_cmx(50000 * scale, true); });
  }
};

Inputs& inputs() {
  static Inputs in;
  return in;
}

void measure(benchmark::State& state, const std::vector<std::string>& args, double file_mb = 0) {
  double cpu = 0, peak = 0, read = 0;
  for (auto _ : state) {
    const RunResult r = run(args);
    if (!r.ok) {
      state.SkipWithError("the run failed");
      return;
    }
    state.SetIterationTime(r.wall_s);
    cpu += r.cpu_s;
    read = r.read_mb;
    if (r.peak_mb > peak) peak = r.peak_mb;
  }
  state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  state.counters["peak_MB"] = peak;
  state.counters["read_MB"] = read;
  if (file_mb > 0) state.counters["read_x"] = read / file_mb;
}

const char* const kWriters[][2] = {{"cmx", "edl"},        {"aes31", "adl"}, {"samplitude", "edl"},
                                   {"opentl", "tl"},      {"vegas", "txt"}, {"pt5", "pt5"},
                                   {"ptx", "ptx"},        {"nuendo", "xml"}};

double file_mb(const std::string& path) {
  std::error_code ec;
  const auto n = std::filesystem::file_size(path, ec);
  return ec ? 0 : static_cast<double>(n) / (1024.0 * 1024.0);
}

template <class F>
void add(const std::string& name, int repetitions, F f) {
  benchmark::RegisterBenchmark(name.c_str(), f)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->Repetitions(repetitions)
      ->ReportAggregatesOnly(true);
}

const bool registered = [] {
  for (const Build& b : builds()) {
    for (const int scale : {1, 10}) {
      const int reps = scale == 1 ? 5 : 3;
      const std::string x = "/x" + std::to_string(scale) + "/";
      add("LoadOnly" + x + b.label, reps, [b, scale](benchmark::State& s) {
        const std::string list = inputs().cmx(scale);
        if (list.empty()) return s.SkipWithError("no list");
        measure(s, {b.dump, "cmx", list, "--set", "export_Only_Used_Files=0", "--answer", "yes", "--summary"});
      });
      for (const auto& w : kWriters) {
        const std::string writer = w[0], ext = w[1];
        add("LoadSave/" + writer + x + b.label, reps, [b, scale, writer, ext](benchmark::State& s) {
          const std::string list = inputs().cmx(scale);
          if (list.empty()) return s.SkipWithError("no list");
          const std::string out = inputs().dir + "/out_" + b.label + "." + ext;
          measure(s, {b.dump, "cmx", list, "--set", "export_Only_Used_Files=0", "--answer", "yes", "--save",
                      writer, out, "--summary"});
          std::error_code ec;
          std::filesystem::remove_all(inputs().dir + "/Audio Files", ec);
        });
      }
    }
    add("LoadOnlyPictureList/" + b.label, 3, [b](benchmark::State& s) {
      const std::string list = inputs().picture_list();
      if (list.empty()) return s.SkipWithError("no list");
      measure(s, {b.dump, "cmx", list, "--set", "export_Only_Used_Files=0", "--set", "cmx_set_useSourcetable=1", "--set",
                  "cmx_useClipnamesAsFilenames=0", "--answer", "yes", "--summary"});
    });
    for (const char* writer : {"ptx", "samplitude", "cmx", "aes31"}) {
      const std::string w = writer;
      add("LoadSavePictureList/" + w + "/" + b.label, 3, [b, w](benchmark::State& s) {
        const std::string list = inputs().picture_list();
        if (list.empty()) return s.SkipWithError("no list");
        const std::string out = inputs().dir + "/picture_" + b.label + "." + w;
        measure(s, {b.dump, "cmx", list, "--set", "export_Only_Used_Files=0", "--set", "cmx_set_useSourcetable=1", "--set",
                    "cmx_useClipnamesAsFilenames=0", "--answer", "yes", "--save", w, out, "--summary"});
      });
    }
    add("PtxReopen/" + b.label, 5, [b](benchmark::State& s) {
      const std::string list =
          inputs().write("markers.edl", [] { return bench_inputs::make_cmx_markers(50000, 20000); });
      const std::string ptx = list.empty() ? "" : inputs().saved("markers.ptx", list, "ptx");
      if (ptx.empty()) return s.SkipWithError("no session");
      measure(s, {b.dump, "ptx", ptx, "--summary"});
    });
    add("PtxReopen/x10/" + b.label, 3, [b](benchmark::State& s) {
      const std::string list = inputs().cmx(10);
      const std::string ptx = list.empty() ? "" : inputs().saved("list_x10.ptx", list, "ptx");
      if (ptx.empty()) return s.SkipWithError("no session");
      measure(s, {b.dump, "ptx", ptx, "--summary"});
    });
    add("XmlOpen/" + b.label, 5, [b](benchmark::State& s) {
      const std::string list = inputs().write("archive.edl", [] { return bench_inputs::make_cmx(28000, true); });
      const std::string xml = list.empty() ? "" : inputs().saved("archive.xml", list, "nuendo");
      if (xml.empty()) return s.SkipWithError("no archive");
      measure(s, {b.dump, "nuendo", xml, "--summary"}, file_mb(xml));
    });
  }
  add("Xmllint", 5, [](benchmark::State& s) {
    const std::string list = inputs().write("archive.edl", [] { return bench_inputs::make_cmx(28000, true); });
    const std::string xml = list.empty() ? "" : inputs().saved("archive.xml", list, "nuendo");
    if (xml.empty()) return s.SkipWithError("no archive");
    measure(s, {"xmllint", "--stream", "--noout", xml}, file_mb(xml));
  });
  return true;
}();

}  // namespace
