// Saving a large PTX session with the media steps off: 64 tracks, 20,000
// clips on 2,000 files, 5,000 markers and 384,000 volume points, through
// the whole command with its dialogs answered, from the save list to the
// file. Goal: under 0.3 s for the writer and the file together.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "formats/protools/ptx_save.h"
#include "formats/protools/ptx_write.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/media_files.h"
#include "model/saveliste.h"
#include "nuendo_bench_session.h"
#include "quiet_ui.h"

namespace {

void build_session() {
  bench_support::BuildNuendoSession(20000, 2000, 64, 6000);
  model::RESET_SAVELISTE();
  for (int m = 0; m < 5000; ++m) {
    model::MARKERZEIGER k = nullptr;
    model::APPENDMARKER(model::ANF_MARK_ZEIGER, k);
    k->POSITION = int64_t{m} * 48000;
    k->NAME = "marker " + std::to_string(m);
    k->TYP = "Marker";
  }
  model::SELECTED_TRACKS = model::TRACKANZAHL;
  // Markers as they are: no SCENES track.
  model::SAVESCENES_ = false;
  model::MARKERTOCLIP = false;
}

void BM_SavePtx(benchmark::State& state) {
  static model::MemoryMediaFiles no_files;
  model::set_media_files(&no_files);
  model::DUMMYST = "/nonexistent/DUMMY.WAV";
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qv_ptx_save_bench";
  std::filesystem::create_directories(folder);
  bench_support::QuietUi ui;
  ui.target = (folder / "Big").string();
  model::set_ui(&ui);
  protools::PTX_FIX_KEY(77);
  for (auto _ : state) {
    state.PauseTiming();
    build_session();
    model::QUELLDATEINAME = (folder / "source.ptx").string();
    state.ResumeTiming();
    benchmark::DoNotOptimize(protools::SAVE_PTX_SESSION());
  }
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(folder / "Big.ptx")) / 1e6;
  protools::PTX_FIX_KEY(std::nullopt);
  model::RESET_VARIABLEN();
  model::set_ui(nullptr);
  model::set_media_files(nullptr);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SavePtx)->Unit(benchmark::kMillisecond);

// The writer alone on the same session: the memory image with its fooder
// and scrambling, the save list built.
void BM_WritePtxImage(benchmark::State& state) {
  static model::MemoryMediaFiles no_files;
  model::set_media_files(&no_files);
  protools::PTX_FIX_KEY(77);
  for (auto _ : state) {
    state.PauseTiming();
    build_session();
    model::SORTONLYUSEDFILES(model::SAVEDAUDIODATEIEN);
    state.ResumeTiming();
    benchmark::DoNotOptimize(protools::SAVE_PTX());
  }
  protools::PTX_FIX_KEY(std::nullopt);
  model::RESET_VARIABLEN();
  model::set_media_files(nullptr);
}
BENCHMARK(BM_WritePtxImage)->Unit(benchmark::kMillisecond);

}  // namespace
