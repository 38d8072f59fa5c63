// Loading a CMX list: N edits on eight audio channels and a video channel,
// a dissolve pair every tenth edit, a clip-name comment on every edit, 5,000
// reels. 50,000 edits make a list of about 5 MB; the other sizes show that
// the time grows linearly with the number of edits. The counter minflt is
// the page faults of a load (fresh memory the system hands over), averaged
// over the iterations; the first load of the run makes the record blocks the
// later ones use again. The whole program, with its peak memory, is measured
// by whole_load_bench (cmx x1 and x10).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "bench_inputs.h"
#include "formats/edl/cmx_read.h"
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

}  // namespace
