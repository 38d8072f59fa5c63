// Saves and reads with the program's default options at 500,000 clips:
// the PTX writer with automatic fades and "edit clear" (every tenth clip
// laid twice), the Samplitude EDL writer likewise, the scenes of 500,000
// markers two at each place, and the sorted inserts of clips and markers
// whose starts repeat. No load or save may grow worse than linear: each
// runs at 250,000 and 500,000.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "formats/edl/samplitude_write.h"
#include "formats/frame/clip_order.h"
#include "formats/protools/ptx_write.h"
#include "model/arena.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/marker_transforms.h"
#include "model/media_files.h"
#include "model/out_file.h"
#include "model/saveliste.h"
#include "nuendo_bench_session.h"

namespace {

using namespace model;

// n clips on 64 tracks without fades, every tenth laid twice, with the
// default options.
void build_cuts(int n) {
  bench_support::BuildNuendoSession(n, 20000, 64, 0);
  RESET_SAVELISTE();  // the clips' own file ids, for the twins to copy
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    int k = 0;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT, ++k) {
      c->FADEIN = c->FADEOUT = 0;
      c->RECIN = 48000;
      c->RECOUT = c->RECIN + (c->PLAYOUT - c->PLAYIN);
      if (k % 10 == 0) {
        EVENTZEIGER twin = nullptr;
        NEWCLIP(twin);
        COPYCLIP(c, twin);
        twin->NEXT = c->NEXT;
        twin->PREV = c;
        twin->LAST = twin;
        if (c->NEXT != nullptr) c->NEXT->PREV = twin;
        else t->CLIPLISTE->LAST = twin;
        c->NEXT = twin;
        c = twin;
      }
    }
  }
  SELECTED_TRACKS = TRACKANZAHL;
  AUTOFADE = true;
  AUTOFADETIME = 10;
  EDIT_CLEAR = true;
}

void BM_PtxImageWithDefaults(benchmark::State& state) {
  static MemoryMediaFiles no_files;
  set_media_files(&no_files);
  protools::PTX_FIX_KEY(77);
  for (auto _ : state) {
    state.PauseTiming();
    build_cuts(static_cast<int>(state.range(0)));
    SORTONLYUSEDFILES(SAVEDAUDIODATEIEN);
    state.ResumeTiming();
    benchmark::DoNotOptimize(protools::SAVE_PTX());
  }
  protools::PTX_FIX_KEY(std::nullopt);
  RESET_VARIABLEN();
  set_media_files(nullptr);
}
BENCHMARK(BM_PtxImageWithDefaults)->Arg(250000)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SamplitudeWithDefaults(benchmark::State& state) {
  static MemoryMediaFiles no_files;
  set_media_files(&no_files);
  const std::string out = "/tmp/qv_steady_trips_bench.edl";
  for (auto _ : state) {
    state.PauseTiming();
    build_cuts(static_cast<int>(state.range(0)));
    int32_t n = 0;
    SORTONLYUSEDFILES(n);
    SAVEDAUDIODATEIEN = n;
    state.ResumeTiming();
    OutFile f;
    f.create(out);
    edl::WRITE_SAMPLITUDE_EDL(f);
    f.close();
  }
  ::unlink(out.c_str());
  RESET_VARIABLEN();
  set_media_files(nullptr);
}
BENCHMARK(BM_SamplitudeWithDefaults)->Arg(250000)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(2);

// n markers, two at each place, named so that neighbours make scenes.
void BM_ScenesOfMarkersAtOnePlace(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    RESET_VARIABLEN();
    SCENEDIGITS = "4";
    for (int64_t i = 0; i < state.range(0); ++i) {
      MARKERZEIGER m = nullptr;
      APPENDMARKER(ANF_MARK_ZEIGER, m);
      m->POSITION = i / 2 * 48000;
      m->NAME = (i % 2 ? "Scene " : "Chapter ") + std::to_string(i / 4);
      m->TYP = "Marker";
    }
    state.ResumeTiming();
    benchmark::DoNotOptimize(MARKERTOSCENES());
  }
  RESET_VARIABLEN();
}
BENCHMARK(BM_ScenesOfMarkersAtOnePlace)->Arg(250000)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The sorted inserts of the readers, starts drawn from a few thousand
// places in random order (many clips and markers share a start).
void BM_SortedInsertsWithSharedStarts(benchmark::State& state) {
  const int64_t n = state.range(0);
  std::vector<int64_t> starts(static_cast<std::size_t>(n));
  std::mt19937 rng(7);
  for (int64_t& s : starts) s = static_cast<int64_t>(rng() % 5000) * 1920;
  for (auto _ : state) {
    state.PauseTiming();
    RESET_VARIABLEN();
    TRACKZEIGER t = nullptr;
    APPENDTRACK(ANFANGTRACKZEIGER, t);
    std::vector<EVENTZEIGER> clips(static_cast<std::size_t>(n));
    std::vector<MARKERZEIGER> marks(static_cast<std::size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
      NEWCLIP(clips[static_cast<std::size_t>(i)]);
      clips[static_cast<std::size_t>(i)]->PLAYIN = starts[static_cast<std::size_t>(i)];
      marks[static_cast<std::size_t>(i)] = SESSION_ARENA().make<markerliste>();
      marks[static_cast<std::size_t>(i)]->POSITION = starts[static_cast<std::size_t>(i)];
    }
    state.ResumeTiming();
    frame::ClipOrder order;
    for (EVENTZEIGER c : clips) frame::EINFUEGEN_CLIP_SORTIERT(order, t, c);
    MarkerSortedInsert sorted(ANF_MARK_ZEIGER);
    for (MARKERZEIGER m : marks) sorted.insert(m);
  }
  RESET_VARIABLEN();
}
BENCHMARK(BM_SortedInsertsWithSharedStarts)->Arg(250000)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
