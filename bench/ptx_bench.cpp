// The PTX container and media file lists: unscrambling 100 MB, and reading
// and writing a file list of 20,000 offline files in 500 folders (a whole
// file of our writer with two volumes). Media headers go to a layer that
// finds no file, so the figures are the reader's and writer's own.
#include <benchmark/benchmark.h>

#include <string>

#include "formats/protools/ptx_container.h"
#include "formats/protools/ptx_read.h"
#include "formats/protools/ptx_write.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/media_files.h"

namespace {

model::MemoryMediaFiles g_no_files;

void prepare() {
  model::set_media_files(&g_no_files);
  model::DUMMYST = "/nonexistent/DUMMY.WAV";
}

// A session of one track whose save list holds 20,000 files in 500
// folders on two volumes.
void make_session() {
  model::RESET_VARIABLEN();
  model::SAMPLERATE = 48000;
  model::FRAMERATE = 25;
  model::PROJECT_BITRATE = 24;
  model::TRACKZEIGER t = nullptr;
  model::APPENDTRACK(model::ANFANGTRACKZEIGER, t);
  t->NAME = "Bench";
  t->TYP = "AUDIO";
  t->FORMAT = "mono";
  for (int i = 0; i < 20000; ++i) {
    model::SAVEZEIGER f = nullptr;
    model::APPENDAUDIOFILE(model::ANF_SAVE_ZEIGER, f);
    const int folder = i % 500;
    f->PFAD = std::string("/Volumes/") + (folder % 2 ? "Media" : "Other") + "/Project/Reel " +
              std::to_string(folder / 10) + "/Folder " + std::to_string(folder) + "/take " + std::to_string(i) +
              ".wav";
    f->TYP = "AUDIO";
    f->FILE->OFFLINE = 1;
  }
  model::SAVEDAUDIODATEIEN = 20000;
}

void BM_Unscramble100MB(benchmark::State& state) {
  std::string image(100u << 20, '\x5A');
  for (auto _ : state) {
    protools::PTX_SCRAMBLE(image.data(), image.size(), 5, 77);
    benchmark::DoNotOptimize(image.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image.size()));
}
BENCHMARK(BM_Unscramble100MB)->Unit(benchmark::kMillisecond);

void BM_WriteFileList20000(benchmark::State& state) {
  prepare();
  protools::PTX_FIX_KEY(0);
  for (auto _ : state) {
    state.PauseTiming();
    make_session();
    state.ResumeTiming();
    benchmark::DoNotOptimize(protools::SAVE_PTX());
  }
  protools::PTX_FIX_KEY(std::nullopt);
  model::RESET_VARIABLEN();
}
BENCHMARK(BM_WriteFileList20000)->Unit(benchmark::kMillisecond);

void BM_LoadFileList20000(benchmark::State& state) {
  prepare();
  make_session();
  const std::string image = protools::SAVE_PTX().image.value();
  for (auto _ : state) {
    state.PauseTiming();
    model::RESET_VARIABLEN();
    state.ResumeTiming();
    benchmark::DoNotOptimize(protools::READ_PTX(image));
  }
  model::RESET_VARIABLEN();
}
BENCHMARK(BM_LoadFileList20000)->Unit(benchmark::kMillisecond);

}  // namespace
