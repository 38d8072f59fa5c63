// Opening a large builder VIP (clips on 64 tracks from 2,000 files, about
// 24 MB at 100,000 clips) and exporting 10,000 session markers into it.
// The reader runs over the bytes in memory; the export writes a real file
// through its temporary file. Media headers go to a layer that finds no
// file, so the figures are the reader's own.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "bench_inputs.h"
#include "formats/edl/vip_markers_write.h"
#include "formats/edl/vip_read.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/media_files.h"

namespace {

std::string make_vip(int clips) { return bench_inputs::make_vip(clips, 2000); }

model::MemoryMediaFiles no_files;

void BM_OpenVip(benchmark::State& state) {
  model::set_media_files(&no_files);
  const std::string vip = make_vip(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    model::RESET_VARIABLEN();
    const bool ok = edl::READ_VIP(vip, false);
    benchmark::DoNotOptimize(ok);
    if (!ok || model::CLIPANZAHL != state.range(0)) state.SkipWithError("the VIP did not load whole");
  }
  state.counters["MB"] = static_cast<double>(vip.size()) / 1e6;
  state.counters["clips"] = static_cast<double>(state.range(0));
  model::RESET_VARIABLEN();
  model::set_media_files(nullptr);
}

void BM_ExportMarkers(benchmark::State& state) {
  model::set_media_files(&no_files);
  std::string dir = (std::filesystem::temp_directory_path() / "qv-vip-bench-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string source = dir + "/source.vip";
  {
    const std::string vip = make_vip(100000);
    FILE* f = std::fopen(source.c_str(), "wb");
    std::fwrite(vip.data(), 1, vip.size(), f);
    std::fclose(f);
  }
  model::RESET_VARIABLEN();
  model::SAMPLERATE = 48000;
  model::FRAMERATE = 25;
  for (int i = 0; i < state.range(0); ++i) {
    model::MARKERZEIGER m = nullptr;
    model::APPENDMARKER(model::ANF_MARK_ZEIGER, m);
    m->POSITION = static_cast<int64_t>(i) * 4800;
    m->NAME = "Marker " + std::to_string(i);
  }
  for (auto _ : state) {
    const bool ok = edl::SAVE_VIP(source, dir + "/target.vip");
    if (!ok) state.SkipWithError("the export failed");
  }
  model::RESET_VARIABLEN();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  model::set_media_files(nullptr);
}

// The merge and copy alone, in memory.
void BM_MergeMarkers(benchmark::State& state) {
  const std::string vip = make_vip(100000);
  model::RESET_VARIABLEN();
  for (int i = 0; i < state.range(0); ++i) {
    model::MARKERZEIGER m = nullptr;
    model::APPENDMARKER(model::ANF_MARK_ZEIGER, m);
    m->POSITION = static_cast<int64_t>(i) * 4800;
    m->NAME = "Marker " + std::to_string(i);
  }
  for (auto _ : state) {
    const std::string out = edl::VIP_WITH_MARKERS(vip, 0);
    benchmark::DoNotOptimize(out.data());
  }
  model::RESET_VARIABLEN();
}

}  // namespace

BENCHMARK(BM_MergeMarkers)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenVip)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ExportMarkers)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);
