// Loading a large AES31 ADL: events on 64 tracks from 2,000 source files.
// The reader runs over the bytes in memory, as the commands run it over
// the file. Reports the peak resident memory of the process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "formats/edl/aes31_read.h"
#include "model/byte_source.h"
#include "model/konstanten.h"

namespace {

std::string tc(int64_t samples) {
  const int64_t rate = 48000, fr = 25;
  const int64_t h = samples / (rate * 3600);
  samples -= h * rate * 3600;
  const int64_t m = samples / (rate * 60);
  samples -= m * rate * 60;
  const int64_t s = samples / rate;
  samples -= s * rate;
  const int64_t f = samples / (rate / fr);
  const int64_t r = samples - f * (rate / fr);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02lld.%02lld.%02lld.%02lld/%04lld", static_cast<long long>(h),
                static_cast<long long>(m), static_cast<long long>(s), static_cast<long long>(f),
                static_cast<long long>(r));
  return buf;
}

// An ADL of `events` events spread over 64 tracks, 2,000 source files.
std::string make_adl(int events) {
  std::string s;
  s.reserve(static_cast<std::size_t>(events) * 110 + 400000);
  s += "<ADL>\r\n   <VERSION>\r\n      (VER_ADL_VERSION)   01.01.00.00.03\r\n   </VERSION>\r\n";
  s += "   <PROJECT>\r\n      (PROJ_TITLE)        \"Bench\"\r\n   </PROJECT>\r\n";
  s += "   <SEQUENCE>\r\n      (SEQ_SAMPLE_RATE)   S48000\r\n      (SEQ_FRAME_RATE)    25\r\n";
  s += "      (SEQ_DEST_START)    00.00.00.00/0000\r\n   </SEQUENCE>\r\n   <TRACKLIST>\r\n";
  for (int t = 1; t <= 64; ++t) s += "      (Track)   " + std::to_string(t) + "   \"Track " + std::to_string(t) + "\"\r\n";
  s += "   </TRACKLIST>\r\n   <SOURCE_INDEX>\r\n";
  char idx[16];
  for (int i = 1; i <= 2000; ++i) {
    std::snprintf(idx, sizeof idx, "%04d", i);
    s += std::string("      (Index)  ") + idx + "  (F)  \"URL:file://localhost//nonexistent/bench/f" + idx +
         ".wav\"  _  \r\n      00.00.00.00/0000  _  \"f" + idx + ".wav\"  N\r\n";
  }
  s += "   </SOURCE_INDEX>\r\n   <EVENT_LIST>\r\n";
  for (int e = 0; e < events; ++e) {
    const int track = e % 64 + 1;
    const int64_t start = static_cast<int64_t>(e / 64) * 96000;
    s += "      (Entry)  " + std::to_string(e + 1) + "  (Cut)  I  " + std::to_string(e % 2000 + 1) + "  1  " +
         std::to_string(track) + "  " + tc(start % 4800000) + "  " + tc(start) + "  " + tc(start + 48000) + "  _\r\n";
    if (e % 8 == 0) s += "         (Infade)  00.00.00.05/0000  LIN _ _ _\r\n";
    if (e % 8 == 1) s += "         (Gain)  _       -3.00\r\n";
    if (e % 8 == 2) s += "         (Rem)  NAME  \"clip " + std::to_string(e) + "\"\r\n";
  }
  s += "   </EVENT_LIST>\r\n</ADL>\r\n";
  return s;
}

long peak_rss_kb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void BM_LoadAes31(benchmark::State& state) {
  const std::string adl = make_adl(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    model::RESET_VARIABLEN();
    model::MemorySource src(adl);
    const bool ok = edl::READ_AES31(src, false);
    benchmark::DoNotOptimize(ok);
    if (!ok || model::CLIPANZAHL != state.range(0)) state.SkipWithError("the ADL did not load whole");
  }
  state.counters["bytes"] = static_cast<double>(adl.size());
  state.counters["events"] = static_cast<double>(state.range(0));
  state.counters["peak_rss_MB"] = static_cast<double>(peak_rss_kb()) / 1024.0;
  model::RESET_VARIABLEN();
}

}  // namespace

BENCHMARK(BM_LoadAes31)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
