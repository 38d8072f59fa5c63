// The CMX merge of 50,000 clips on 8 tracks (fades on every other clip,
// crossfades where clips overlap), and of 25,000 and 100,000 clips to show
// the merge grows linearly. Timed: the save list built and undone and the
// list written into a file. Media are registered offline.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "formats/edl/cmx_write.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/media_files.h"
#include "model/out_file.h"
#include "model/registry.h"
#include "model/saveliste.h"

namespace {

using namespace model;

void build_session(int clips, int tracks) {
  RESET_VARIABLEN();
  SAMPLERATE = 48000;
  FRAMERATE = 25;
  EXPORT_ONLY_USED_FILES = false;
  AUTOFADE = false;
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
    std::string path = "/nonexistent/bench/f" + std::to_string(i % 500) + ".wav";
    int64_t id = 0, off = 0;
    uint8_t multi = 0;
    const int64_t start = static_cast<int64_t>(i / tracks) * 48000 + (i % tracks) * 1920;
    PROOF_EXIST(ANFANG_DATEI_ZEIGER, path, id, multi, off, 0, 52800, "AUDIO", 0);
    c->DATEIID = c->ORIGDATEIID = id;
    c->PLAYIN = start;
    c->PLAYOUT = start + (i % 3 == 0 ? 52800 : 48000);  // every third clip overlaps the next
    c->RECOUT = c->PLAYOUT - c->PLAYIN;
    c->FADEIN = i % 2 == 0 ? 9600 : 0;
    c->FADEOUT = i % 3 == 0 ? 4800 : 0;
    c->NAME = "clip " + std::to_string(i);
  }
}

void BM_CmxMerge(benchmark::State& state) {
  MemoryMediaFiles none;
  set_media_files(&none);
  build_session(static_cast<int>(state.range(0)), 8);
  char dir[] = "/tmp/qv-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string path = std::string(dir) + "/bench.edl";
  for (auto _ : state) {
    int32_t count = 0;
    SORTONLYUSEDFILES(count);
    OutFile f;
    f.create(path);
    edl::EDITS_SCHREIBEN_CMX(f, 48000, 25);
    f.close();
    RESET_SAVELISTE();
  }
  state.SetComplexityN(state.range(0));
  unlink(path.c_str());
  rmdir(dir);
  RESET_VARIABLEN();
  set_media_files(nullptr);
}
BENCHMARK(BM_CmxMerge)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3)->Complexity();

}  // namespace
