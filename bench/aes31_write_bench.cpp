// Saving a large session as AES31: 100,000 clips on 20,000 media files over
// 40 tracks, with fades, gains and names. Timed: what the save does around
// the writing (the save list built and undone) and the writing itself into
// a file. Media are registered offline (no file is found), as after a load
// whose media are missing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "formats/edl/aes31_write.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/media_files.h"
#include "model/out_file.h"
#include "model/registry.h"
#include "model/saveliste.h"

namespace {

using namespace model;

void build_session(int clips, int files, int tracks) {
  RESET_VARIABLEN();
  SAMPLERATE = 48000;
  FRAMERATE = 25;
  PROJECT_BITRATE = 24;
  EXPORT_ONLY_USED_FILES = false;
  AUTOFADE = false;
  EDIT_CLEAR = false;
  SETDUMMY = false;
  std::vector<TRACKZEIGER> t(static_cast<std::size_t>(tracks));
  for (auto& tr : t) {
    ++TRACKANZAHL;
    APPENDTRACK(ANFANGTRACKZEIGER, tr);
    tr->NAME = "Track " + std::to_string(TRACKANZAHL);
  }
  for (int i = 0; i < clips; ++i) {
    TRACKZEIGER tr = t[static_cast<std::size_t>(i % tracks)];
    EVENTZEIGER c = nullptr;
    APPENDCLIP(tr->CLIPLISTE, c);
    std::string path = "/nonexistent/bench/f" + std::to_string(i % files) + ".wav";
    int64_t id = 0, off = 0;
    uint8_t multi = 0;
    const int64_t start = static_cast<int64_t>(i / tracks) * 96000;
    PROOF_EXIST(ANFANG_DATEI_ZEIGER, path, id, multi, off, 0, 48000, "AUDIO", 0);
    c->DATEIID = c->ORIGDATEIID = id;
    c->PLAYIN = start;
    c->PLAYOUT = start + 48000;
    c->RECOUT = 48000;
    c->FADEIN = i % 4 == 0 ? 9600 : 0;
    c->FADEOUT = i % 4 == 1 ? 9600 : 0;
    c->GAIN = i % 3 == 0 ? "-3.5" : "0";
    c->NAME = c->ORIGNAME = "clip " + std::to_string(i);
  }
}

void BM_SaveAes31(benchmark::State& state) {
  MemoryMediaFiles none;
  set_media_files(&none);
  build_session(100000, 20000, 40);
  char dir[] = "/tmp/qv-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string path = std::string(dir) + "/bench.adl";
  uint64_t bytes = 0;
  for (auto _ : state) {
    int32_t count = 0;
    SORTONLYUSEDFILES(count);
    OutFile f;
    f.create(path);
    edl::WRITE_AES31(f);
    f.close();
    bytes = f.bytes_written();
    RESET_SAVELISTE();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  unlink(path.c_str());
  rmdir(dir);
  RESET_VARIABLEN();
  set_media_files(nullptr);
}
BENCHMARK(BM_SaveAes31)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
