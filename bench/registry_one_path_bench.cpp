// Loading an AES31 ADL whose entries all stand on one path: N source
// entries without a file (each becomes a record on the placeholder path,
// under its own id) and one event per entry. The media registry keeps one
// slot per path, so the load grows linearly with N; the figure per entry
// stays flat from 20,000 to 200,000 entries. The registry alone is timed
// too: N references with no path, each a new record on the placeholder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "formats/edl/aes31_read.h"
#include "model/byte_source.h"
#include "model/konstanten.h"
#include "model/registry.h"

namespace {

std::string line(int indent, const std::string& s) { return std::string(3 * indent, ' ') + s + "\r\n"; }

std::string placeholder_adl(int n) {
  std::string s = line(0, "<ADL>");
  s += line(1, "<VERSION>");
  s += line(2, "(ADL_ID)            \"06,64,43,52,01,01,01,04,01,02,03,04,\"");
  s += line(2, "(VER_ADL_VERSION)   01.01.00.00.03");
  s += line(1, "</VERSION>");
  s += line(1, "<SEQUENCE>");
  s += line(2, "(SEQ_SAMPLE_RATE)   S48000");
  s += line(2, "(SEQ_FRAME_RATE)    25");
  s += line(2, "(SEQ_DEST_START)    00.00.00.00/0000");
  s += line(1, "</SEQUENCE>");
  s += line(1, "<TRACKLIST>");
  s += line(2, "(Track)  1  \"A\"");
  s += line(1, "</TRACKLIST>");
  s += line(1, "<SOURCE_INDEX>");
  char buf[128];
  for (int i = 1; i <= n; ++i) {
    std::snprintf(buf, sizeof buf, "(Index)  %04d  (D)  00.00.00.00/0000", i);
    s += line(2, buf);
  }
  s += line(1, "</SOURCE_INDEX>");
  s += line(1, "<EVENT_LIST>");
  for (int i = 1; i <= n; ++i) {
    std::snprintf(buf, sizeof buf,
                  "(Entry)  %d  (Cut)  I  %d  1  1  00.00.00.00/0000  00.00.%02d.00/0000  00.00.%02d.01/0000  _", i, i,
                  i % 50, i % 50);
    s += line(2, buf);
  }
  s += line(1, "</EVENT_LIST>");
  s += line(0, "</ADL>");
  return s;
}

void BM_Aes31EntriesOnOnePath(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string adl = placeholder_adl(n);
  model::DUMMYST = "/nonexistent/DUMMY.WAV";
  for (auto _ : state) {
    model::RESET_VARIABLEN();
    model::MemorySource src(adl);
    const bool ok = edl::READ_AES31(src, false);
    benchmark::DoNotOptimize(ok);
    if (!ok || model::CLIPANZAHL != n) state.SkipWithError("the ADL did not load whole");
  }
  state.counters["entries"] = static_cast<double>(n);
  model::RESET_VARIABLEN();
}

void BM_RegistryPlaceholderRecords(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  model::DUMMYST = "/nonexistent/DUMMY.WAV";
  for (auto _ : state) {
    model::RESET_VARIABLEN();
    for (int i = 1; i <= n; ++i) {
      std::string path;
      int64_t id = i;
      uint8_t multi = 0;
      int64_t offset = 0;
      model::PROOF_EXIST(model::ANFANG_DATEI_ZEIGER, path, id, multi, offset, 0, 48000, "AUDIO", 0);
    }
  }
  state.counters["records"] = static_cast<double>(n);
  model::RESET_VARIABLEN();
}

}  // namespace

BENCHMARK(BM_Aes31EntriesOnOnePath)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RegistryPlaceholderRecords)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);
