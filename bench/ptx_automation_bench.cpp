// PTX automation: loading a session of 64 tracks with a volume, a mute
// and a pan list of 2,000 points each (the whole file read), and writing
// the automation chunk of that session.
#include <benchmark/benchmark.h>

#include <string>

#include "formats/protools/ptx_internal.h"
#include "formats/protools/ptx_read.h"
#include "formats/protools/ptx_write.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/media_files.h"

namespace {

model::MemoryMediaFiles g_no_files;

constexpr int kTracks = 64;
constexpr int kPoints = 2000;

void make_session() {
  model::RESET_VARIABLEN();
  model::SAMPLERATE = 48000;
  model::FRAMERATE = 25;
  model::PROJECT_BITRATE = 24;
  model::ZIELDATEINAME = "/Volumes/Work/Session/bench.ptx";
  for (int k = 0; k < kTracks; ++k) {
    model::TRACKZEIGER t = nullptr;
    model::APPENDTRACK(model::ANFANGTRACKZEIGER, t);
    t->NAME = "Track ";
    t->NAME += std::to_string(k);
    t->TYP = "AUDIO";
    t->FORMAT = k % 4 == 0 ? "stereo" : "mono";
    ++model::TRACKANZAHL;
    for (int i = 0; i < kPoints; ++i) {
      model::GAINZEIGER g = nullptr;
      model::APPENDGAIN(t->GAINLISTE, g);
      g->POSITION = 4800 * i;
      g->VALUE = protools::AUTOMATION_DB_TEXT(static_cast<int16_t>(-(i % 400)));
      model::MUTEZEIGER m = nullptr;
      model::APPENDMUTE(t->MUTELISTE, m);
      m->POSITION = 4800 * i + 1;
      m->VALUE.assign(1, i % 2 == 0 ? '1' : '0');
      model::PANZEIGER p = nullptr;
      model::APPENDPAN(t->PANLISTE, p);
      p->POSITION = 4800 * i + 2;
      p->VALUE = std::to_string(i % 201 - 100);
    }
  }
}

std::string session_file() {
  make_session();
  protools::PTX_FIX_KEY(0);
  std::string image = protools::SAVE_PTX().image.value_or("");
  protools::PTX_FIX_KEY(std::nullopt);
  model::RESET_VARIABLEN();
  return image;
}

void BM_LoadAutomation64Tracks3Lists2000Points(benchmark::State& state) {
  model::set_media_files(&g_no_files);
  const std::string file = session_file();
  for (auto _ : state) {
    state.PauseTiming();
    model::RESET_VARIABLEN();
    // The one bus the written tracks route to.
    model::TRACKZEIGER bus = nullptr;
    model::APPENDTRACK(model::ANFANGBUSLISTZEIGER, bus);
    bus->NAME = "BUS";
    bus->FORMAT = "stereo";
    bus->OUTID = bus->INID = 1001;
    state.ResumeTiming();
    benchmark::DoNotOptimize(protools::READ_PTX(file));
  }
  state.counters["points"] = static_cast<double>(model::GAINPOINTS);
  model::RESET_VARIABLEN();
  model::set_media_files(nullptr);
}
BENCHMARK(BM_LoadAutomation64Tracks3Lists2000Points)->Unit(benchmark::kMillisecond);

void BM_WriteAutomation64Tracks3Lists2000Points(benchmark::State& state) {
  make_session();
  std::size_t bytes = 0;
  for (auto _ : state) {
    protools::PtxSave s;
    protools::WRITE_AUTOMATION(s);
    bytes = s.img.size();
    benchmark::DoNotOptimize(s.img.bytes.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  model::RESET_VARIABLEN();
}
BENCHMARK(BM_WriteAutomation64Tracks3Lists2000Points)->Unit(benchmark::kMillisecond);

}  // namespace
