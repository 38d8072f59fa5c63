// List routines: appending clips to a track and inserting them behind the
// last clip, as the readers build a session (goal: 100,000 appends in
// under 10 ms).
#include <benchmark/benchmark.h>

#include "model/konstanten.h"
#include "model/listen.h"

using namespace model;

// Fills a track once, untimed: a load reuses the record blocks of the
// session before it, so the figure is that of every load after the first.
static void WarmUp(int n) {
  RESET_VARIABLEN();
  EVENTZEIGER head = nullptr;
  for (int i = 0; i < n; ++i) {
    EVENTZEIGER p = nullptr;
    APPENDCLIP(head, p);
  }
}

static void BM_AppendClips(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  WarmUp(n);
  for (auto _ : state) {
    state.PauseTiming();
    RESET_VARIABLEN();
    EVENTZEIGER head = nullptr;
    state.ResumeTiming();
    for (int i = 0; i < n; ++i) {
      EVENTZEIGER p = nullptr;
      APPENDCLIP(head, p);
      p->PLAYIN = i;
    }
    benchmark::DoNotOptimize(head);
  }
  state.SetItemsProcessed(state.iterations() * n);
  RESET_VARIABLEN();
}
BENCHMARK(BM_AppendClips)->Arg(100000)->Unit(benchmark::kMillisecond);

// Clips made first and linked behind the last one, as the readers that keep
// play-in order do: the first record's tail is found in constant time.
static void BM_InsertBehindLastClip(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  WarmUp(n);
  for (auto _ : state) {
    state.PauseTiming();
    RESET_VARIABLEN();
    EVENTZEIGER head = nullptr, tail = nullptr;
    APPENDCLIP(head, tail);
    state.ResumeTiming();
    for (int i = 1; i < n; ++i) {
      EVENTZEIGER p = nullptr;
      NEWCLIP(p);
      INSERTCLIP(tail, p);
      tail = p;
    }
    benchmark::DoNotOptimize(head);
  }
  state.SetItemsProcessed(state.iterations() * n);
  RESET_VARIABLEN();
}
BENCHMARK(BM_InsertBehindLastClip)->Arg(100000)->Unit(benchmark::kMillisecond);

// Automation copied onto the shared list of a track copy.
static void BM_CopyAutomation(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    RESET_VARIABLEN();
    TRACKZEIGER src = nullptr;
    APPENDTRACK(ANFANGTRACKZEIGER, src);
    for (int i = 0; i < n; ++i) {
      GAINZEIGER g = nullptr;
      APPENDGAIN(src->GAINLISTE, g);
    }
    TRACKZEIGER dst = nullptr;
    COPY_TRACK(src, dst);
    state.ResumeTiming();
    COPYAUTOMATION(src, dst);
  }
  state.SetItemsProcessed(state.iterations() * n);
  RESET_VARIABLEN();
}
BENCHMARK(BM_CopyAutomation)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
