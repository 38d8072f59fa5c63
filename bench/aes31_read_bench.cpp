// Loading a large AES31 ADL: events on 64 tracks from 2,000 source files.
// The reader runs over the bytes in memory, as the commands run it over
// the file. Reports the peak resident memory of the process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "bench_inputs.h"
#include "formats/edl/aes31_read.h"
#include "model/byte_source.h"
#include "model/konstanten.h"

namespace {

long peak_rss_kb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void BM_LoadAes31(benchmark::State& state) {
  const std::string adl = bench_inputs::make_adl(static_cast<int>(state.range(0)), 2000);
  for (auto _ : state) {
    model::RESET_VARIABLEN();
    model::MemorySource src(adl);
    const bool ok = edl::READ_AES31(src, false);
    benchmark::DoNotOptimize(ok);
    if (!ok || model::CLIPANZAHL != state.range(0)) state.SkipWithError("the ADL did not load whole");
  }
  state.counters["bytes"] = static_cast<double>(adl.size());
  state.counters["events"] = static_cast<double>(state.range(0));
  state.counters["peak_rss_MB"] = static_cast<double>(peak_rss_kb()) / 1024.0;
  model::RESET_VARIABLEN();
}

}  // namespace

BENCHMARK(BM_LoadAes31)->Arg(10000)->Arg(100000)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(3);
