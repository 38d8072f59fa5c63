// Reading the markers of a large builder Nuendo project: about 50 MB of
// archive (most of it the ROOT chunk the reader skips, and object data the
// marker search runs over) with 10,000 marker entries of every layout.
// The reader runs over the bytes in memory.
#include <benchmark/benchmark.h>

#include <string>

#include "formats/nuendo/npr_builder.h"
#include "formats/nuendo/npr_read.h"
#include "model/konstanten.h"

namespace {

std::string make_project(int markers) {
  testing_support::NprBuilder b;
  b.root = std::string(25u << 20, 'r');
  // Object data between the setup and the list, searched for the list.
  b.after_setup = std::string(24u << 20, 'm');
  b.start_seconds = 3600;
  b.nested_classes = {"PMarkerData"};
  for (int i = 0; i < markers; ++i) {
    testing_support::NprBuilder::Marker m("Marker " + std::to_string(i), i * 1.5, i % 3 == 0 ? 2.0 : 0.0,
                                          i % 3 == 0 ? 0x00010000u : 0x00000101u);
    m.flag = i % 7 == 0 ? 1 : 0;
    m.next_ref = i % 11 == 0 ? 0u : 0x80000003u;
    b.markers.push_back(m);
  }
  return b.bytes();
}

void BM_NuendoProjectMarkers(benchmark::State& state) {
  const std::string project = make_project(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    model::RESET_VARIABLEN();
    const bool ok = nuendo::LOADNUENDOMARKER(project);
    benchmark::DoNotOptimize(ok);
    if (!ok || model::MARKERANZAHL != state.range(0)) state.SkipWithError("the markers were not read whole");
  }
  state.counters["MB"] = static_cast<double>(project.size()) / 1e6;
  state.counters["markers"] = static_cast<double>(state.range(0));
  model::RESET_VARIABLEN();
}
BENCHMARK(BM_NuendoProjectMarkers)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
