// The Vegas EDL reader over 25,000 and 50,000 rows, on 8 tracks and on a
// new track in every row (the track of a row is found by its name), to
// show the read grows linearly. Media are registered offline.
#include <benchmark/benchmark.h>

#include <string>

#include "formats/edl/vegas.h"
#include "model/byte_source.h"
#include "model/konstanten.h"
#include "model/media_files.h"

namespace {

using namespace model;

std::string rows(int n, int tracks) {
  std::string s =
      "\"ID\";\"Track\";\"StartTime\";\"Length\";\"PlayRate\";\"Locked\";\"Normalized\";\"StretchMethod\";"
      "\"Looped\";\"OnRuler\";\"MediaType\";\"FileName\";\"Stream\";\"StreamStart\";\"StreamLength\";"
      "\"FadeTimeIn\";\"FadeTimeOut\";\"SustainGain\";\"CurveIn\";\"GainIn\";\"CurveOut\";\"GainOut\";\"Layer\";"
      "\"Color\";\"CurveInR\";\"CurveOutR\";\"PlayPitch\";\"LockPitch\";\"FirstChannel\";\"Channels\"\r\n";
  for (int i = 1; i <= n; ++i) {
    const int track = tracks > 0 ? i % tracks : i;
    s += std::to_string(i) + "; " + std::to_string(track) + "; " + std::to_string(i) +
         "000.0000; 1000.0000; 1.0000; FALSE; FALSE; 0; FALSE; FALSE; AUDIO; \"/nonexistent/bench/f" +
         std::to_string(i % 500) +
         ".wav\"; 0;    0.0000; 1000.0000;   10.0000;    0.0000;  0.501187; 2; 0; 1; 0; 0; -1; -2; 1; "
         "0.000000; FALSE; 0; 0\r\n";
  }
  return s;
}

void read_rows(benchmark::State& state, int tracks) {
  MemoryMediaFiles none;
  set_media_files(&none);
  DUMMYST = "/nonexistent/DUMMY.WAV";
  const std::string text = rows(static_cast<int>(state.range(0)), tracks);
  for (auto _ : state) {
    RESET_VARIABLEN();
    SAMPLERATE = 48000;
    FRAMERATE = 25;
    MemorySource s(text);
    benchmark::DoNotOptimize(edl::READ_VEGAS(s));
  }
  state.SetComplexityN(state.range(0));
  RESET_VARIABLEN();
  set_media_files(nullptr);
}

void BM_VegasReadEightTracks(benchmark::State& state) { read_rows(state, 8); }
void BM_VegasReadTrackPerRow(benchmark::State& state) { read_rows(state, 0); }

}  // namespace

BENCHMARK(BM_VegasReadEightTracks)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3)->Complexity();
BENCHMARK(BM_VegasReadTrackPerRow)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3)->Complexity();
