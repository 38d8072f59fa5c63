// Collecting messages: the cost of one FEHLERSAMMELN must not grow with the
// number of lines already collected (a long load collects many).
#include <benchmark/benchmark.h>

#include <string>

#include "model/konstanten.h"
#include "model/messages.h"

namespace {

// Appends one line to a list that already holds state.range(0) lines.
void BM_CollectBehindLongList(benchmark::State& state) {
  model::RESET_VARIABLEN();
  model::LOGMESSAGES.clear();
  for (int64_t i = 0; i < state.range(0); ++i) model::FEHLERSAMMELN("Loading: clip " + std::to_string(i));
  const std::string line = "Loading: one more line";
  for (auto _ : state) {
    model::FEHLERSAMMELN(line);
  }
  state.SetItemsProcessed(state.iterations());
  model::RESET_VARIABLEN();
  model::LOGMESSAGES.clear();
}
BENCHMARK(BM_CollectBehindLongList)->Arg(0)->Arg(10000)->Arg(100000);

// Collecting 100,000 lines from an empty session.
void BM_Collect100k(benchmark::State& state) {
  for (auto _ : state) {
    model::RESET_VARIABLEN();
    model::LOGMESSAGES.clear();
    for (int i = 0; i < 100000; ++i) model::FEHLERSAMMELN("Loading: missing file");
  }
  model::RESET_VARIABLEN();
  model::LOGMESSAGES.clear();
}
BENCHMARK(BM_Collect100k)->Unit(benchmark::kMillisecond);

}  // namespace
