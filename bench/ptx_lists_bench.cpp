// The PTX clip lists, fades and playlists: loading and writing a session
// of 64 tracks of 320 clips each (20,480 clips) with a crossfade at every
// cut, clips of 2,000 offline files, and clip gains on a quarter of the
// clips; and the same with ten times the clips (the argument is the
// factor). Media headers go to a layer that finds no file.
#include <benchmark/benchmark.h>

#include <string>

#include "formats/protools/ptx_read.h"
#include "formats/protools/ptx_write.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/media_files.h"

namespace {

model::MemoryMediaFiles g_no_files;

void make_session(int factor) {
  model::set_media_files(&g_no_files);
  model::DUMMYST = "/nonexistent/DUMMY.WAV";
  model::RESET_VARIABLEN();
  model::SAMPLERATE = 48000;
  model::FRAMERATE = 25;
  model::PROJECT_BITRATE = 24;
  model::AUTOFADE = false;
  constexpr int kFiles = 2000;
  for (int i = 1; i <= kFiles; ++i) {
    model::SAVEZEIGER f = nullptr;
    model::APPENDAUDIOFILE(model::ANF_SAVE_ZEIGER, f);
    f->ID = i;
    f->PFAD = "/Volumes/Media/Reel " + std::to_string(i % 20) + "/take " + std::to_string(i) + ".wav";
    f->TYP = "AUDIO";
    f->FILE->OFFLINE = 1;
    f->LENGTH = int64_t{48000} * 3600;
  }
  model::SAVEDAUDIODATEIEN = kFiles;
  const int clips = 320 * factor;
  for (int t = 0; t < 64; ++t) {
    model::TRACKZEIGER tr = nullptr;
    model::APPENDTRACK(model::ANFANGTRACKZEIGER, tr);
    tr->NAME = "Track " + std::to_string(t + 1);
    tr->TYP = "AUDIO";
    tr->FORMAT = "mono";
    ++model::TRACKANZAHL;
    for (int i = 0; i < clips; ++i) {
      model::EVENTZEIGER c = nullptr;
      model::APPENDCLIP(tr->CLIPLISTE, c);
      c->NAME = "clip " + std::to_string(i);
      c->DATEIID = 1 + (t * clips + i) % kFiles;
      c->CHANNEL = 1;
      c->PLAYIN = int64_t{48000} * i;
      c->PLAYOUT = c->PLAYIN + 48000 + 2400;
      c->RECIN = 4800;
      c->RECOUT = c->RECIN + 48000 + 2400;
      c->FADEIN = i > 0 ? 2400 : 0;
      c->FADEOUT = 2400;
      if (i % 4 == 0) c->GAIN = "-3";
    }
  }
  model::SELECTED_TRACKS = 64;
}

void BM_LoadClipLists(benchmark::State& state) {
  make_session(static_cast<int>(state.range(0)));
  protools::PTX_FIX_KEY(0);
  const std::string image = protools::SAVE_PTX().image.value();
  for (auto _ : state) {
    state.PauseTiming();
    model::RESET_VARIABLEN();
    state.ResumeTiming();
    benchmark::DoNotOptimize(protools::READ_PTX(image));
  }
  state.counters["clips"] = static_cast<double>(model::CLIPANZAHL);
  protools::PTX_FIX_KEY(std::nullopt);
  model::RESET_VARIABLEN();
}
BENCHMARK(BM_LoadClipLists)->Arg(1)->Arg(3)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_WriteClipLists(benchmark::State& state) {
  make_session(static_cast<int>(state.range(0)));
  protools::PTX_FIX_KEY(0);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const protools::PtxWriteResult r = protools::SAVE_PTX();
    bytes = r.image ? r.image->size() : 0;
    benchmark::DoNotOptimize(r);
  }
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
  protools::PTX_FIX_KEY(std::nullopt);
  model::RESET_VARIABLEN();
}
BENCHMARK(BM_WriteClipLists)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
