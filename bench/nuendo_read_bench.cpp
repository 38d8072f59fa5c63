// Reading a large Nuendo XML track archive: the document of the writer's
// benchmark (about 100 MB: 20,000 events on 64 tracks, 5,000 pool files),
// then twice and five times the events, read from memory into a fresh
// session: head, setup, tracks, clip pool, events and automation.
#include <benchmark/benchmark.h>

#include <string>

#include "formats/nuendo/xml_read.h"
#include "formats/nuendo/xml_write.h"
#include "model/konstanten.h"
#include "model/media_files.h"
#include "model/out_file.h"
#include "nuendo_bench_session.h"
#include "support/temp_dir.h"

namespace {

using namespace model;

void BM_ReadNuendoXml(benchmark::State& state) {
  MemoryMediaFiles none;
  set_media_files(&none);
  const int scale = static_cast<int>(state.range(0));
  bench_support::BuildNuendoSession(20000 * scale, 5000 * scale, 64, 300);
  testing_support::TempDir dir;
  const std::string path = dir.file("bench.xml");
  {
    OutFile f;
    f.create(path);
    nuendo::WRITE_NUENDO_XML(f);
    f.close();
  }
  const std::string doc = testing_support::ReadFile(path);
  for (auto _ : state) {
    RESET_VARIABLEN();
    nuendo::READ_NUENDO_XML(doc);
  }
  state.counters["MB"] = static_cast<double>(doc.size()) / 1e6;
  state.SetBytesProcessed(static_cast<int64_t>(doc.size()) * state.iterations());
  RESET_VARIABLEN();
  set_media_files(nullptr);
}
BENCHMARK(BM_ReadNuendoXml)->Arg(1)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
