// The line writer: a session file of 500,000 lines through the block
// buffer, with and without the Windows-1252 repair of non-ASCII bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "model/konstanten.h"
#include "model/out_file.h"
#include "model/zeile.h"

using namespace model;

// Each iteration recreates the file and writes 500,000 copies of line through NEUEZEILE; the
// global UTF_DECODE is set for the whole run and put back after it, so later benchmarks see the
// value they started with.
static void WriteLines(benchmark::State& state, bool utf_decode, const std::string& line) {
  // mkstemp replaces the trailing XXXXXX in place, so the name must be a writable array ending in
  // exactly those six characters.
  char path[] = "/tmp/qv-bench-XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) {
    state.SkipWithError("no temporary file");
    return;
  }
  ::close(fd);
  const bool saved = UTF_DECODE;
  UTF_DECODE = utf_decode;
  const int lines = 500000;
  for (auto _ : state) {
    OutFile f;
    f.create(path);
    for (int i = 0; i < lines; ++i) NEUEZEILE(f, 2, true, line);
    // close() reports whether the buffered write succeeded; a failure marks the run as skipped.
    if (!f.close()) state.SkipWithError("write failed");
  }
  UTF_DECODE = saved;
  // The byte rate counts line.size() + 8 bytes per line: 2 iterations of a 100-byte line give 2 ×
  // 500,000 × 108 = 108,000,000 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * lines * static_cast<int64_t>(line.size() + 8));
  std::remove(path);
}

static void BM_NeueZeileAscii(benchmark::State& state) {
  WriteLines(state, false, "(Entry) 0001 (Cut) I 0001 1 1 01:00:00:00/0000 01:00:05:12/0240 01:00:10:00/0000");
}
BENCHMARK(BM_NeueZeileAscii)->Unit(benchmark::kMillisecond);

static void BM_NeueZeileUtf8Names(benchmark::State& state) {
  WriteLines(state, false, "(Source) 0001 \"Stra\xC3\x9F" "e Fran\xC3\xA7ois \xC5\xA0ibenik.wav\" 01:00:00:00/0000");
}
BENCHMARK(BM_NeueZeileUtf8Names)->Unit(benchmark::kMillisecond);
