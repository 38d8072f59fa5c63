// Saving a large Pro Tools 5 session with the media steps off: 64 tracks,
// 20,000 clips on 200 files, 100,000 volume points and 999 markers, from
// the save list to the file in its session folder (the whole command with
// its dialogs answered). Goal: under 0.2 s.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "formats/protools/pt5_builder.h"
#include "formats/protools/pt5_read.h"
#include "formats/protools/pt5_write.h"
#include "model/konstanten.h"
#include "model/media_files.h"
#include "model/ui_port.h"
#include "quiet_ui.h"
#include "support/media_tools.h"

namespace {

using bench_support::QuietUi;
using testing_support::Pt5Builder;

std::string big_session() {
  Pt5Builder b;
  for (int f = 0; f < 200; ++f) b.files.push_back({"/bench/", "f" + std::to_string(f), "wav"});
  for (int r = 0; r < 20000; ++r)
    b.regions.push_back({static_cast<uint16_t>(r % 200), "region " + std::to_string(r), 0, 96000});
  b.tracks.resize(64);
  for (int r = 0; r < 20000; ++r) {
    Pt5Builder::Track& t = b.tracks[static_cast<std::size_t>(r % 64)];
    const int32_t start = static_cast<int32_t>(r / 64) * 96000;
    t.entries.push_back(Pt5Builder::region(static_cast<uint16_t>(r + 1), start, start + 96000));
  }
  for (int k = 0; k < 64; ++k) {
    Pt5Builder::Track& t = b.tracks[static_cast<std::size_t>(k)];
    t.name = "Track " + std::to_string(k + 1);
    for (int p = 0; p < 100000 / 64 + 1 && k * (100000 / 64 + 1) + p < 100000; ++p)
      t.volume.push_back({p * 4800, (p % 20) * 10 - 100});
  }
  for (int m = 0; m < 999; ++m)
    b.markers.push_back({static_cast<uint16_t>(m + 1), "marker " + std::to_string(m), static_cast<uint32_t>(m * 48000)});
  return b.bytes();
}

void BM_SavePt5(benchmark::State& state) {
  static model::MemoryMediaFiles files;
  const std::string wav = testing_support::RiffBuilder()
                              .chunk("fmt ", testing_support::fmt_body(1, 1, 48000, 24))
                              .chunk("data", std::string(300, '\0'))
                              .bytes();
  for (int f = 0; f < 200; ++f) files.put("/bench/f" + std::to_string(f) + ".wav", wav);
  model::set_media_files(&files);
  model::DUMMYST = "/nonexistent/DUMMY.WAV";
  const std::string bytes = big_session();
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qv_pt5_save_bench";
  std::filesystem::create_directories(folder);
  QuietUi ui;
  ui.target = (folder / "Big").string();
  model::set_ui(&ui);
  for (auto _ : state) {
    state.PauseTiming();
    model::RESET_VARIABLEN();
    protools::READ_PT5(bytes);
    model::SELECTED_TRACKS = model::TRACKANZAHL;
    model::QUELLDATEINAME = (folder / "source.pt5").string();
    model::EXPORT_LOAD_MARKER = true;
    model::SAVE_AUTOMATION_DATA = true;
    model::MARKERTOCLIP = false;
    state.ResumeTiming();
    benchmark::DoNotOptimize(protools::SAVE_PT5_SESSION());
  }
  state.counters["clips"] = model::CLIPANZAHL;
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(folder / "Big" / "Big.pt5")) / 1e6;
  model::RESET_VARIABLEN();
  model::set_ui(nullptr);
  model::set_media_files(nullptr);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SavePt5)->Unit(benchmark::kMillisecond);

}  // namespace
