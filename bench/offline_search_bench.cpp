// Speed of the offline-media search: 1,000 offline files looked for below a
// folder of 2,100 sub-folders (20 x 20 x 5) that holds one file of each
// name, the last ones deepest in the walk. The tree is walked once per
// search, not once per file.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/konstanten.h"
#include "model/listen.h"
#include "model/offline_search.h"

using namespace model;
namespace fs = std::filesystem;

namespace {

std::string make_tree() {
  char tmpl[] = "/tmp/qv_search_bench_XXXXXX";
  std::string root = mkdtemp(tmpl);
  root += "/";
  int n = 0;
  for (int a = 0; a < 20; ++a) {
    for (int b = 0; b < 20; ++b) {
      for (int c = 0; c < 5; ++c) {
        const std::string dir = root + "r" + std::to_string(a) + "/s" + std::to_string(b) + "/t" +
                                std::to_string(c) + "/";
        fs::create_directories(dir);
        if (n < 1000) std::ofstream(dir + "take_" + std::to_string(n) + ".wav") << "x";
        ++n;
      }
    }
  }
  return root;
}

void BM_SearchOffline(benchmark::State& state) {
  const std::string root = make_tree();
  LOOKINSUBFOLDERS = true;
  SEARCHFILES = true;
  for (auto _ : state) {
    state.PauseTiming();
    RESET_VARIABLEN();
    for (int i = 0; i < 1000; ++i) {
      AUDIOZEIGER a = nullptr;
      APPENDAUDIOFILE(ANFANG_DATEI_ZEIGER, a);
      a->ID = a->ORIGID = i + 1;
      a->PFAD = a->ORIGPFAD = "/Volumes/Old/Show/take_" + std::to_string(999 - i) + ".wav";
      a->OFFLINE = 1;
    }
    SEARCH = true;
    state.ResumeTiming();
    SEARCH_OFFLINE(root, false);
    SEARCH = false;
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  RESET_VARIABLEN();
  fs::remove_all(root);
}

}  // namespace

BENCHMARK(BM_SearchOffline)->Unit(benchmark::kMillisecond)->Iterations(5);
