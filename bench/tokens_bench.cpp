// Token readers over a 50 MB text held in memory (goal: at least 100 MB/s)
// and over the same text read from a file through the block buffer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "model/byte_source.h"
#include "model/konstanten.h"
#include "model/lesen.h"

using namespace model;

namespace {

// An ADL-like text: entry lines of short tokens, quoted names, comments.
const std::string& Text() {
  static const std::string text = [] {
    std::string t;
    t.reserve(50u << 20);
    const std::string line =
        "   (Entry) 0001 (Cut) I 0001 \"Dialog Take 12.wav\" 1 1 01:00:00:00/0000 01:00:05:12/0240 "
        "/* edit */ 01:00:10:00/0000\r\n";
    while (t.size() < (50u << 20)) t += line;
    return t;
  }();
  return text;
}

void Count(benchmark::State& state, ByteSource& s) {
  std::size_t tokens = 0;
  for (;;) {
    std::string tok = LESE_AES(s);
    benchmark::DoNotOptimize(tok);
    ++tokens;
    if (NUMREAD == 0) break;
  }
  state.counters["tokens"] = static_cast<double>(tokens);
}

}  // namespace

static void BM_LeseAesFromMemory(benchmark::State& state) {
  const std::string& t = Text();
  for (auto _ : state) {
    MemorySource s(t);
    Count(state, s);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(t.size()));
}
BENCHMARK(BM_LeseAesFromMemory)->Unit(benchmark::kMillisecond);

static void BM_LeseSampFromMemory(benchmark::State& state) {
  const std::string& t = Text();
  for (auto _ : state) {
    MemorySource s(t);
    while (s.pos() < t.size()) {
      std::string tok = LESE_SAMP(s, ' ');
      benchmark::DoNotOptimize(tok);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(t.size()));
}
BENCHMARK(BM_LeseSampFromMemory)->Unit(benchmark::kMillisecond);

static void BM_LeseAesFromFile(benchmark::State& state) {
  const std::string& t = Text();
  char path[] = "/tmp/qv-bench-XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) {
    state.SkipWithError("no temporary file");
    return;
  }
  ::close(fd);
  std::ofstream(path, std::ios::binary) << t;
  for (auto _ : state) {
    FileSource s(path);
    Count(state, s);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(t.size()));
  std::remove(path);
}
BENCHMARK(BM_LeseAesFromFile)->Unit(benchmark::kMillisecond);
