// PTX markers and region names: reading 50,000 markers in random order
// (each goes to its place in the position-ordered list), and 5,000 region
// names claiming 5,000 regions; hand-built files, read whole.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "formats/protools/ptx_builder.h"
#include "formats/protools/ptx_lists_builder.h"
#include "formats/protools/ptx_read.h"
#include "model/konstanten.h"
#include "model/media_files.h"

namespace {

using namespace testing_support;

// An empty in-memory media layer, installed by run, so any media header lookup during the read
// finds no file.
model::MemoryMediaFiles g_no_files;

std::string markers_file(int n) {
  // The fixed seed gives the same marker positions on every run; the range tops out at 48000 ×
  // 3600 × 10 = 1,728,000,000, which still fits a uint32.
  std::mt19937 gen(7);
  std::uniform_int_distribution<uint32_t> pos(0, 48000u * 3600u * 10u);
  PtxBytes body;
  body.u32(static_cast<uint32_t>(n));
  for (int i = 0; i < n; ++i) {
    const uint32_t at = pos(gen);
    PtxBytes r;
    r.u16(static_cast<uint16_t>(i)).u32(0x0203).str("Marker " + std::to_string(i)).u32(at).u32(0);
    // For every third marker (i = 0, 3, 6…) the second position is 48,000 past the first; for the
    // rest both positions are equal.
    r.u32(i % 3 == 0 ? at + 48000 : at).zeros(54).u32(2).zeros(2).u32(1).zeros(1).str("comment").zeros(16);
    body.chunk(0x2077, r, 12);
  }
  body.u32(0);
  PtxBytes c;
  c.chunk(0x2030, body, 4);
  return PtxFile(c);
}

std::string regions_file(int n) {
  std::vector<PtxBytes> regions, names;
  for (int i = 0; i < n; ++i) {
    regions.push_back(PtxRegion("Region " + std::to_string(i), 48000, static_cast<uint32_t>(i) * 48000, i));
    PtxBytes e;
    // Each name entry starts with its index i, the same number passed to the i-th region above.
    e.u32(static_cast<uint32_t>(i)).str("Name " + std::to_string(i)).u8(0).u8(0).u8(0);
    PtxBytes c;
    c.chunk(0x2423, e);
    names.push_back(c);
  }
  PtxBytes f;
  f.raw(PtxListChunk(0x262c, regions).bytes()).raw(PtxListChunk(0x2424, names).bytes());
  return PtxFile(f);
}

void run(benchmark::State& state, const std::string& file) {
  model::set_media_files(&g_no_files);
  for (auto _ : state) {
    state.PauseTiming();
    // Resetting outside the timed part makes each read start from an empty model.
    model::RESET_VARIABLEN();
    state.ResumeTiming();
    benchmark::DoNotOptimize(protools::READ_PTX(file));
  }
  model::RESET_VARIABLEN();
}

// The file is built once, before run's loop, so its construction is never timed.
void BM_ReadMarkers50000(benchmark::State& state) { run(state, markers_file(50000)); }
BENCHMARK(BM_ReadMarkers50000)->Unit(benchmark::kMillisecond);

void BM_RegionNames5000(benchmark::State& state) { run(state, regions_file(5000)); }
BENCHMARK(BM_RegionNames5000)->Unit(benchmark::kMillisecond);

}  // namespace
