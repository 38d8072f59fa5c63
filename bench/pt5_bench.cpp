// Loading a large Pro Tools 5 session: 64 tracks with 20,000 regions,
// 10,000 crossfades between them, 100,000 automation points and 999
// markers, on 200 media files that are missing, so the registry only
// looks. Goal: under 0.2 s.
#include <benchmark/benchmark.h>

#include <string>

#include "formats/protools/pt5_builder.h"
#include "formats/protools/pt5_read.h"
#include "model/konstanten.h"
#include "model/media_files.h"

namespace {

using testing_support::Pt5Builder;

std::string big_session() {
  Pt5Builder b;
  for (int f = 0; f < 200; ++f) b.files.push_back({"/nonexistent/bench/", "f" + std::to_string(f), "wav"});
  for (int r = 0; r < 20000; ++r)
    b.regions.push_back({static_cast<uint16_t>(r % 200), "region " + std::to_string(r), 0, 96000});
  for (int f = 0; f < 10000; ++f) b.fades.push_back({1, 480, 3, 0, 0, 0, 0, "FadeX_" + std::to_string(f + 1)});
  b.tracks.resize(64);
  int fade = 0;
  for (int r = 0; r < 20000; ++r) {
    Pt5Builder::Track& t = b.tracks[static_cast<std::size_t>(r % 64)];
    const int32_t start = static_cast<int32_t>(r / 64) * 96000;
    // Every second region of a track follows its neighbour through a crossfade.
    if (!t.entries.empty() && (r / 64) % 2 == 1 && fade < 10000) t.entries.push_back(Pt5Builder::fade(static_cast<uint16_t>(++fade)));
    t.entries.push_back(Pt5Builder::region(static_cast<uint16_t>(r + 1), start, start + 96000));
  }
  for (int k = 0; k < 64; ++k) {
    Pt5Builder::Track& t = b.tracks[static_cast<std::size_t>(k)];
    t.name = "Track " + std::to_string(k + 1);
    for (int p = 0; p < 100000 / 64 + 1 && k * (100000 / 64 + 1) + p < 100000; ++p) {
      const std::pair<int32_t, int32_t> point{p * 4800, (p % 20) * 10 - 100};
      if (p % 3 == 0) t.volume.push_back(point);
      else if (p % 3 == 1) t.pan.push_back(point);
      else t.mutes.push_back({p * 4800, p % 2});
    }
  }
  for (int m = 0; m < 999; ++m)
    b.markers.push_back({static_cast<uint16_t>(m + 1), "marker " + std::to_string(m), static_cast<uint32_t>((999 - m) * 48000)});
  return b.bytes();
}

void BM_LoadPt5(benchmark::State& state) {
  static model::MemoryMediaFiles no_files;
  model::set_media_files(&no_files);
  model::DUMMYST = "/nonexistent/DUMMY.WAV";
  const std::string bytes = big_session();
  for (auto _ : state) {
    model::RESET_VARIABLEN();
    benchmark::DoNotOptimize(protools::READ_PT5(bytes));
  }
  state.counters["clips"] = model::CLIPANZAHL;
  state.counters["points"] = model::GAINPOINTS;
  state.counters["markers"] = model::MARKERANZAHL;
  state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
  model::RESET_VARIABLEN();
  model::set_media_files(nullptr);
}
BENCHMARK(BM_LoadPt5)->Unit(benchmark::kMillisecond);

}  // namespace
