// Speed of the post-load sort and of the save list on large sessions.
//   sort: one AUDIO track of 100,000 clips, in random and in sorted order
//         (goal: under 50 ms each);
//   save list: SORTONLYUSEDFILES + RESET_SAVELISTE over 200,000 clips on
//         20,000 files (goal: under 0.2 s), on a freshly loaded session
//         and repeated on one session; and at scale, 500,000 clips on
//         50,000 camera files, each file serving picture clips and sound
//         clips (goal: linear, about 2.5 times the 200,000 clips).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "model/konstanten.h"
#include "model/listen.h"
#include "model/pruefen.h"
#include "model/saveliste.h"
#include "support/save_list_guard.h"

using namespace model;
using testing_support::SaveListGuard;

namespace {

// Links the clips into the track in the given order, as a reader leaves
// them.
void relink(TRACKZEIGER t, const std::vector<EVENTZEIGER>& order) {
  t->CLIPLISTE = nullptr;
  for (EVENTZEIGER c : order) LINK_AT_TAIL(t->CLIPLISTE, c);
}

void sort_track(benchmark::State& state, bool shuffled) {
  RESET_VARIABLEN();
  constexpr int kClips = 100000;
  TRACKZEIGER t = nullptr;
  APPENDTRACK(ANFANGTRACKZEIGER, t);
  t->TYP = "AUDIO";
  std::vector<EVENTZEIGER> order;
  std::mt19937 rng(7);
  for (int i = 0; i < kClips; ++i) {
    EVENTZEIGER c = nullptr;
    NEWCLIP(c);
    c->PLAYIN = int64_t{i} * 48000;
    c->PLAYOUT = c->PLAYIN + 24000;
    order.push_back(c);
  }
  if (shuffled) std::shuffle(order.begin(), order.end(), rng);

  for (auto _ : state) {
    state.PauseTiming();
    relink(t, order);
    state.ResumeTiming();
    SORTIERE_EVENTS();
  }
  state.SetItemsProcessed(state.iterations() * kClips);
  RESET_VARIABLEN();
}

void BM_SortRandomOrder(benchmark::State& state) { sort_track(state, true); }
void BM_SortSortedOrder(benchmark::State& state) { sort_track(state, false); }

// A session of tracks x clips_per_track clips on files files (stem, number,
// extension), each clip on a file chosen at random; with picture_every
// set, every so many tracks (from the first) is a picture track playing
// the same files, so that the files serve picture and sound clips alike
// (camera files).
void build_session(int files, int tracks, int clips_per_track, const std::string& stem, const std::string& ext,
                   int picture_every) {
  RESET_VARIABLEN();
  const auto path = [&](int64_t f) { return stem + std::to_string(f) + ext; };
  for (int f = 1; f <= files; ++f) {
    AUDIOZEIGER a = nullptr;
    APPENDAUDIOFILE(ANFANG_DATEI_ZEIGER, a);
    a->ID = f;
    a->ORIGID = f;
    a->PFAD = path(f);
    a->ORIGPFAD = a->PFAD;
    a->REFCOUNT = 10;
    a->FILESIZE = 1 << 20;
  }
  std::mt19937 rng(picture_every != 0 ? 13 : 11);
  for (int t = 0; t < tracks; ++t) {
    TRACKZEIGER tr = nullptr;
    APPENDTRACK(ANFANGTRACKZEIGER, tr);
    const bool picture = picture_every != 0 && t % picture_every == 0;
    tr->TYP = picture ? "VIDEO" : "AUDIO";
    tr->NAME = "Track " + std::to_string(t + 1);
    for (int i = 0; i < clips_per_track; ++i) {
      EVENTZEIGER c = nullptr;
      APPENDCLIP(tr->CLIPLISTE, c);
      const int64_t id = 1 + static_cast<int64_t>(rng() % files);
      c->DATEIID = id;
      c->ORIGDATEIID = id;
      if (picture) c->TYP = "VIDEO";
      c->PFAD = path(id);
      c->NAME = "clip " + std::to_string(i);
      c->ORIGNAME = c->NAME;
    }
  }
}

// 20 tracks of 10,000 clips each on 20,000 files, so every file is used
// by ten clips spread over the tracks.
void build_session() { build_session(20000, 20, 10000, "/Volumes/Media/Show/Audio Files/take_", ".wav", 0); }

void BM_SaveList(benchmark::State& state) {
  int32_t count = 0;
  for (auto _ : state) {
    state.PauseTiming();
    build_session();  // each save list adds records to the session
    state.ResumeTiming();
    SaveListGuard guard;
    count = guard.count();
    guard.reset();
  }
  state.counters["files"] = count;
  state.SetItemsProcessed(state.iterations() * 200000);
  RESET_VARIABLEN();
}

// The same save repeated on one loaded session (each save adds its records
// to the session, as in the program).
void BM_SaveListSameSession(benchmark::State& state) {
  build_session();
  int32_t count = 0;
  for (auto _ : state) {
    SaveListGuard guard;
    count = guard.count();
    guard.reset();
  }
  state.counters["files"] = count;
  state.SetItemsProcessed(state.iterations() * 200000);
  RESET_VARIABLEN();
}

// 25 tracks of 20,000 clips each on 50,000 camera files: every fifth track
// a picture track (a cut's "V" channel), the others sound tracks, all
// playing the same files.
void build_camera_session() { build_session(50000, 25, 20000, "/Volumes/Media/Show/Camera/A", ".mov", 5); }

void BM_SaveListCameraFiles500k(benchmark::State& state) {
  int32_t count = 0;
  for (auto _ : state) {
    state.PauseTiming();
    build_camera_session();
    state.ResumeTiming();
    SaveListGuard guard;
    count = guard.count();
    guard.reset();
  }
  state.counters["files"] = count;
  state.SetItemsProcessed(state.iterations() * 500000);
  RESET_VARIABLEN();
}

}  // namespace

BENCHMARK(BM_SortRandomOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortSortedOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveList)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SaveListSameSession)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SaveListCameraFiles500k)->Unit(benchmark::kMillisecond)->Iterations(5);
