// Timecode conversion, called once per time field by every reader and
// writer of the text formats.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "model/timecode.h"

namespace {

void BM_ReadAes31Time(benchmark::State& state) {
  const std::vector<std::string> texts = {"01.00.00.00/0000", "10.59.59.24/1919", "00.00.01.12/0100",
                                          "23.12.45.03/1777"};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(model::WANDEL_TC_AT(texts[i++ & 3], 48000, 25));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadAes31Time);

void BM_WriteAes31Time(benchmark::State& state) {
  int64_t pos = 1234567890;
  for (auto _ : state) {
    benchmark::DoNotOptimize(model::WANDEL_SAMPLESTOTC_AT(true, pos, 44100, 24));
    pos += 4410;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteAes31Time);

}  // namespace
