// Writing a large session as a Nuendo XML track archive: 20,000 events on
// 64 tracks with fades on every clip and a clip envelope on every fourth,
// 5,000 pool files and 300 volume points per track; then ten times the
// events and files, which should cost about ten times the time. Timed: the
// writing alone into a file, and into /dev/null (the save list is built
// once). Media are
// registered offline, as after a load whose media are missing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/nuendo/xml_write.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/media_files.h"
#include "model/out_file.h"
#include "model/registry.h"
#include "model/saveliste.h"

namespace {

using namespace model;

void build_session(int clips, int files, int tracks, int volume_points) {
  RESET_VARIABLEN();
  SAMPLERATE = 48000;
  FRAMERATE = 25;
  PT5_FRAMERATE = 3;
  PROJECT_BITRATE = 24;
  EXPORT_ONLY_USED_FILES = false;
  AUTOFADE = false;
  EDIT_CLEAR = false;
  SETDUMMY = false;
  SAVE_AUTOMATION_DATA = true;
  std::vector<TRACKZEIGER> t(static_cast<std::size_t>(tracks));
  for (auto& tr : t) {
    ++TRACKANZAHL;
    APPENDTRACK(ANFANGTRACKZEIGER, tr);
    tr->NAME = "Track " + std::to_string(TRACKANZAHL);
    tr->TYP = "AUDIO";
    tr->FORMAT = "mono";
    for (int p = 0; p < volume_points; ++p) {
      GAINZEIGER g = nullptr;
      APPENDGAIN(tr->GAINLISTE, g);
      g->POSITION = int64_t{p} * 48000;
      g->VALUE = p % 2 ? "-6.5" : "0";
    }
  }
  int64_t end = 0;
  for (int i = 0; i < clips; ++i) {
    TRACKZEIGER tr = t[static_cast<std::size_t>(i % tracks)];
    EVENTZEIGER c = nullptr;
    APPENDCLIP(tr->CLIPLISTE, c);
    std::string path = "/nonexistent/bench/Audio Files/take " + std::to_string(i % files) + ".wav";
    int64_t id = 0, off = 0;
    uint8_t multi = 0;
    const int64_t start = static_cast<int64_t>(i / tracks) * 96000;
    PROOF_EXIST(ANFANG_DATEI_ZEIGER, path, id, multi, off, 0, 96000, "AUDIO", 0);
    c->DATEIID = c->ORIGDATEIID = id;
    c->PLAYIN = start;
    c->PLAYOUT = start + 96000;
    c->RECOUT = 96000;
    c->FADEIN = 2400;
    c->FADEINSTAERKE = i % 3 == 0 ? 0 : 50;
    c->FADEOUT = 4800;
    c->FADEOUTSTAERKE = -50;
    c->GAIN = i % 3 == 0 ? "-3.5" : "0";
    c->NAME = c->ORIGNAME = "clip " + std::to_string(i);
    if (i % 4 == 0) {
      for (int p = 0; p < 8; ++p) {
        GAINZEIGER g = nullptr;
        APPENDGAIN(c->ENVELOPE, g);
        g->POSITION = 1000 + int64_t{p} * 10000;
        g->VALUE = p % 2 ? "-3" : "-1.5";
      }
    }
    end = std::max(end, start + 96000);
  }
  PROJENDE = end;
  int32_t count = 0;
  SORTONLYUSEDFILES(count);
  SAVEDAUDIODATEIEN = count;
}

// Into a file, or (range 1 set) into /dev/null: the writing without the
// page cache, which a machine short of memory makes slow for a file of a
// gigabyte.
void BM_WriteNuendoXml(benchmark::State& state) {
  MemoryMediaFiles none;
  set_media_files(&none);
  const int scale = static_cast<int>(state.range(0));
  build_session(20000 * scale, 5000 * scale, 64, 300);
  char dir[] = "/tmp/qv-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string path = state.range(1) ? std::string("/dev/null") : std::string(dir) + "/bench.xml";
  uint64_t bytes = 0;
  for (auto _ : state) {
    OutFile f;
    f.create(path);
    nuendo::WRITE_NUENDO_XML(f);
    f.close();
    bytes = f.bytes_written();
  }
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  RESET_VARIABLEN();
  set_media_files(nullptr);
}
BENCHMARK(BM_WriteNuendoXml)
    ->Args({1, 0})
    ->Args({10, 0})
    ->Args({1, 1})
    ->Args({10, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
