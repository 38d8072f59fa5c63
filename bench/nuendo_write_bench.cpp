// Writing a large session as a Nuendo XML track archive: 20,000 events on
// 64 tracks with fades on every clip and a clip envelope on every fourth,
// 5,000 pool files and 300 volume points per track; then ten times the
// events and files, which should cost about ten times the time, and 500,000
// events on 125,000 files into /dev/null. Timed: the
// writing alone into a file, and into /dev/null (the save list is built
// once). Media are registered offline, as after a load whose media are
// missing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/nuendo/xml_write.h"
#include "nuendo_bench_session.h"
#include "model/konstanten.h"
#include "model/media_files.h"
#include "model/out_file.h"

namespace {

using namespace model;

// Into a file, or (range 1 set) into /dev/null: the writing without the
// page cache, which a machine short of memory makes slow for a file of a
// gigabyte.
void BM_WriteNuendoXml(benchmark::State& state) {
  MemoryMediaFiles none;
  set_media_files(&none);
  const int scale = static_cast<int>(state.range(0));
  bench_support::BuildNuendoSession(20000 * scale, 5000 * scale, 64, 300);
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
    ->Args({25, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
