// Media header reading and registration speed.
//   ReadHeaders/LAYOUT: the headers of 10,000 broadcast-wave files with
//     bext and iXML, page cache warm, in two layouts:
//     - ixml_after_audio: files of 8 KB whose iXML follows the audio, as
//       recorders write it when they add it at the end of a take;
//     - before_audio: files of 25 KB whose chunks all come before the
//       audio, which starts at byte 954 (as most recorders and editors
//       write them): a reader that reads what it needs of the header
//       touches none of the audio.
//     Goal: under 0.2 s for the 10,000.
//   HeadersBesidePython/LAYOUT: the same 10,000 headers read by this reader
//     and by an independent one (bench/wav_headers.py: the chunk list, fmt,
//     bext and iXML of each file, one line printed per file), both timed in
//     every iteration. Goal: ours_ms at most 0.15 of python_read_ms (the
//     script's time less that of the interpreter's start).
//   RegisterClips: 200,000 clip references against 20,000 files through
//     PROOF_EXIST, with a file layer that finds no file (the registry's own
//     cost). Goal: under 0.3 s.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "model/konstanten.h"
#include "model/media_files.h"
#include "model/media_header.h"
#include "model/registry.h"
#include "bench_bwf.h"
#include "support/media_tools.h"

using namespace model;
using namespace testing_support;

extern char** environ;

namespace {

constexpr int kFiles = 10000;

using bench_bwf::bwf_bytes;
using bench_bwf::kBeforeAudio;
using bench_bwf::kIxmlAfterAudio;
using bench_bwf::Layout;

// The 10,000 files of a layout, written once per process.
struct HeaderFiles {
  TempDir dir;
  std::vector<std::string> paths;
  explicit HeaderFiles(Layout layout) {
    paths.reserve(kFiles);
    for (int i = 0; i < kFiles; ++i) {
      paths.push_back(dir.file("T" + std::to_string(i) + ".wav"));
      write_file(paths.back(), bwf_bytes(i, layout));
    }
  }
};

HeaderFiles& header_files(Layout layout) {
  static HeaderFiles after(kIxmlAfterAudio);
  if (layout == kIxmlAfterAudio) return after;
  static HeaderFiles before(kBeforeAudio);
  return before;
}

// One read of every header.
void read_all(const std::vector<std::string>& paths, audioliste& rec) {
  for (const std::string& p : paths) {
    READ_FILE_PROPERTIES(p, rec);
    benchmark::DoNotOptimize(rec.TIMESTAMP);
  }
  RESET_VARIABLEN();
  LOGMESSAGES.clear();
  SAMPLERATE = 48000;
}

void ReadHeaders(benchmark::State& state) {
  const std::vector<std::string>& paths = header_files(static_cast<Layout>(state.range(0))).paths;
  SAMPLERATE = 48000;
  audioliste rec;
  for (const std::string& p : paths) READ_FILE_PROPERTIES(p, rec);  // warm the cache
  for (auto _ : state) read_all(paths, rec);
  state.counters["files"] = kFiles;
  state.counters["us_per_file"] = benchmark::Counter(
      static_cast<double>(kFiles), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
      benchmark::Counter::kIs1000);
}
BENCHMARK(ReadHeaders)
    ->ArgName("before_audio")
    ->Arg(kIxmlAfterAudio)
    ->Arg(kBeforeAudio)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The wall time in ms of python3 running the independent reader over args
// (its output thrown away), or -1 when it did not run through.
double python_ms(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"python3", QV_BENCH_DIR "/wav_headers.py"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t io;
  posix_spawn_file_actions_init(&io);
  posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "python3", &io, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&io);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void HeadersBesidePython(benchmark::State& state) {
  HeaderFiles& files = header_files(static_cast<Layout>(state.range(0)));
  SAMPLERATE = 48000;
  audioliste rec;
  for (const std::string& p : files.paths) READ_FILE_PROPERTIES(p, rec);  // warm the cache
  double ours = 0, python = 0, start = 0;
  for (auto _ : state) {
    const double empty = python_ms({});
    const double whole = python_ms({files.dir.path()});
    if (empty < 0 || whole < 0) {
      state.SkipWithError("python3 bench/wav_headers.py did not run through");
      break;
    }
    const auto t0 = std::chrono::steady_clock::now();
    read_all(files.paths, rec);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(ms / 1000);
    ours += ms;
    python += whole;
    start += empty;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = ours / n;
  state.counters["python_ms"] = python / n;
  state.counters["python_read_ms"] = (python - start) / n;
  state.counters["ratio"] = python > start ? ours / (python - start) : 0;
}
BENCHMARK(HeadersBesidePython)
    ->ArgName("before_audio")
    ->Arg(kIxmlAfterAudio)
    ->Arg(kBeforeAudio)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

class NoFiles : public MediaFiles {
 public:
  OpenResult open(const std::string&, std::unique_ptr<MediaSource>& out) override {
    out.reset();
    return OpenResult::Missing;
  }
  std::string local_path(const std::string&) override { return std::string(); }
};

void RegisterClips(benchmark::State& state) {
  constexpr int files = 20000, refs = 200000;
  std::vector<std::string> names;
  names.reserve(files);
  for (int i = 0; i < files; ++i) names.push_back("Media/Day1/Roll" + std::to_string(i / 100) + "/T" + std::to_string(i) + ".wav");
  NoFiles none;
  set_media_files(&none);
  for (auto _ : state) {
    RESET_VARIABLEN();
    for (int k = 0; k < refs; ++k) {
      // Clips refer to files in a scattered order, as edits do.
      std::string path = names[(static_cast<uint64_t>(k) * 7919u) % files];
      int64_t id = 0;
      uint8_t multi = 0;
      int64_t offset = 0;
      PROOF_EXIST(ANFANG_DATEI_ZEIGER, path, id, multi, offset, k, k + 100, "AUDIO", 0);
    }
    if (AUDIODATEIANZAHL != files) state.SkipWithError("wrong number of files");
  }
  set_media_files(nullptr);
  RESET_VARIABLEN();
}
BENCHMARK(RegisterClips)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
