// Loading a CMX list: N edits on eight audio channels and a video channel,
// a dissolve pair every tenth edit, a clip-name comment on every edit, 5,000
// reels. 50,000 edits make a list of about 5 MB; the other sizes show that
// the time grows linearly with the number of edits. The counter minflt is
// the page faults of a load (fresh memory the system hands over), averaged
// over the iterations; the first load of the run makes the record blocks the
// later ones use again. The whole program, with its peak memory, is measured
// by whole_load_bench (cmx x1 and x10). BM_ReadCmxFile reads the same list
// from a file in blocks, as the Open and the Import do.
//
// The whole program (session_dump cmx LIST --summary, Release builds), on
// bench_inputs DIR 1 (50,000 edits, 5.9 MB) and DIR 10 (500,000, 62 MB):
// wall time as median and best of 30 (50,000) and 7 (500,000) runs of the
// three builds in turn, on a machine shared with other work (load 2.5 to
// 5: the times are relative ones); instructions by callgrind; peak
// resident memory by /usr/bin/time -v.
//
//                    50,000 edits                       500,000 edits
//                    median/best ms  instr.   peak      median ms  instr.    peak
//   506a2e6          122.6 / 89.2    710.9 M  70.8 MB   1,426      7,196 M   545.3 MB
//   2d95558 (whole)   92.5 / 70.5    465.0 M  71.6 MB   1,127      4,634 M   545.7 MB
//   list in blocks    89.4 / 68.3    468.0 M  65.9 MB     913      4,657 M   485.2 MB
//
// The list read in blocks of 1 MiB (cmx_text.h) is never held whole: at
// 500,000 edits its 62 MB are gone from the peak, which the records, their
// paths and the registry's index make now.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_inputs.h"
#include "formats/edl/cmx_read.h"
#include "model/byte_source.h"
#include "model/konstanten.h"
#include "model/media_files.h"

namespace {

using namespace model;

void BM_ReadCmx(benchmark::State& state) {
  MemoryMediaFiles none;
  set_media_files(&none);
  const int edits = static_cast<int>(state.range(0));
  const std::string list = bench_inputs::make_cmx(edits, false);
  CMX_SET_ORIGIN_AUDIO = true;
  CMX_SET_MARKER = true;
  CMX_SET_AUDIOCLIP = true;
  CMX_USECLIPNAMESASFILENAMES = true;
  DUMMYST = "/nonexistent/DUMMY.WAV";
  long faults = 0;
  for (auto _ : state) {
    state.PauseTiming();
    RESET_VARIABLEN();
    SAMPLERATE = 48000;
    FRAMERATE = 25;
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    state.ResumeTiming();
    edl::READ_CMX(list, false);
    state.PauseTiming();
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    faults += after.ru_minflt - before.ru_minflt;
    state.ResumeTiming();
  }
  state.counters["minflt"] = benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
  state.SetComplexityN(edits);
  state.counters["bytes"] = static_cast<double>(list.size());
  state.counters["clips"] = CLIPANZAHL;
  RESET_VARIABLEN();
  set_media_files(nullptr);
}
BENCHMARK(BM_ReadCmx)->Arg(12500)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The same list from a file, read in blocks through a file source.
void BM_ReadCmxFile(benchmark::State& state) {
  MemoryMediaFiles none;
  set_media_files(&none);
  const int edits = static_cast<int>(state.range(0));
  const std::string path =
      (std::filesystem::temp_directory_path() / ("qv-cmx-read-" + std::to_string(edits) + ".edl")).string();
  if (!bench_inputs::write_file(path, bench_inputs::make_cmx(edits, false))) {
    state.SkipWithError("cannot write the list");
    return;
  }
  CMX_SET_ORIGIN_AUDIO = true;
  CMX_SET_MARKER = true;
  CMX_SET_AUDIOCLIP = true;
  CMX_USECLIPNAMESASFILENAMES = true;
  DUMMYST = "/nonexistent/DUMMY.WAV";
  for (auto _ : state) {
    state.PauseTiming();
    RESET_VARIABLEN();
    SAMPLERATE = 48000;
    FRAMERATE = 25;
    FileSource file(path);
    state.ResumeTiming();
    edl::READ_CMX(file, false);
  }
  state.SetComplexityN(edits);
  state.counters["clips"] = CLIPANZAHL;
  RESET_VARIABLEN();
  set_media_files(nullptr);
  std::remove(path.c_str());
}
BENCHMARK(BM_ReadCmxFile)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
