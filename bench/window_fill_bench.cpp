// The core of the window fill on large sessions: the summary texts, the
// selected-track count and the online/offline recount over the media list
// (the list views themselves are filled by their own routines).
#include <benchmark/benchmark.h>

#include "app/core/window_fill.h"
#include "model/konstanten.h"
#include "model/listen.h"

namespace {

void build(int tracks, int files) {
  model::RESET_VARIABLEN();
  for (int i = 0; i < tracks; ++i) {
    model::TRACKZEIGER t = nullptr;
    model::APPENDTRACK(model::ANFANGTRACKZEIGER, t);
    t->SELECTED = i % 3 != 0;
  }
  for (int i = 0; i < files; ++i) {
    model::AUDIOZEIGER a = nullptr;
    model::APPENDAUDIOFILE(model::ANFANG_DATEI_ZEIGER, a);
    a->OFFLINE = i % 7 == 0;
  }
  model::TRACKANZAHL = tracks;
  model::SAMPLERATE = 48000;
  model::FRAMERATE = 25;
  model::PROJSTART = 48000LL * 3600;
  model::PROJENDE = 48000LL * 7200;
}

void BM_FillWindow(benchmark::State& state) {
  build(static_cast<int>(state.range(0)) / 10, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    model::IMPORT = 0;
    app::FILL_WINDOW();
    benchmark::DoNotOptimize(model::ONLINE_FILES);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  model::RESET_VARIABLEN();
}
BENCHMARK(BM_FillWindow)->Arg(100)->Arg(10000)->Arg(100000);

}  // namespace
