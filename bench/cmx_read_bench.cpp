// Loading a CMX list: N edits on eight audio channels and a video channel,
// a dissolve pair every tenth edit, a clip-name comment on every edit, 5,000
// reels. 50,000 edits make a list of about 5 MB; the other sizes show that
// the time grows linearly with the number of edits.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "formats/edl/cmx_read.h"
#include "model/konstanten.h"
#include "model/media_files.h"

namespace {

using namespace model;

std::string tc(int64_t frames) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld:%02lld", static_cast<long long>(frames / 90000 % 24),
                static_cast<long long>(frames / 1500 % 60), static_cast<long long>(frames / 25 % 60),
                static_cast<long long>(frames % 25));
  return buf;
}

std::string make_list(int edits) {
  static const char* const kChannels[] = {"A", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "V"};
  std::string s = "TITLE: Bench\r\nFCM: NON-DROP FRAME\r\n\r\n";
  s.reserve(static_cast<std::size_t>(edits) * 110);
  char line[200];
  for (int e = 1; e <= edits; ++e) {
    const char* ch = kChannels[e % 9];
    const int64_t rec = 90000 + static_cast<int64_t>(e / 9) * 50;
    const std::string reel = "R" + std::to_string(e % 5000);
    if (e % 10 == 0) {
      std::snprintf(line, sizeof line, "%06d  %-8s %-5s C        %s %s %s %s\r\n", e, reel.c_str(), ch,
                    tc(100).c_str(), tc(100).c_str(), tc(rec).c_str(), tc(rec).c_str());
      s += line;
      std::snprintf(line, sizeof line, "%06d  %-8s %-5s D    010 %s %s %s %s\r\n", e, reel.c_str(), ch,
                    tc(200).c_str(), tc(250).c_str(), tc(rec).c_str(), tc(rec + 50).c_str());
    } else {
      std::snprintf(line, sizeof line, "%06d  %-8s %-5s C        %s %s %s %s\r\n", e, reel.c_str(), ch,
                    tc(100).c_str(), tc(150).c_str(), tc(rec).c_str(), tc(rec + 50).c_str());
    }
    s += line;
    s += "* FROM CLIP NAME:  take " + std::to_string(e % 700) + "\r\n";
  }
  return s;
}

void BM_ReadCmx(benchmark::State& state) {
  MemoryMediaFiles none;
  set_media_files(&none);
  const int edits = static_cast<int>(state.range(0));
  const std::string list = make_list(edits);
  CMX_SET_ORIGIN_AUDIO = true;
  CMX_SET_MARKER = true;
  CMX_SET_AUDIOCLIP = true;
  CMX_USECLIPNAMESASFILENAMES = true;
  DUMMYST = "/nonexistent/DUMMY.WAV";
  for (auto _ : state) {
    state.PauseTiming();
    RESET_VARIABLEN();
    SAMPLERATE = 48000;
    FRAMERATE = 25;
    state.ResumeTiming();
    edl::READ_CMX(list, false);
  }
  state.SetComplexityN(edits);
  state.counters["bytes"] = static_cast<double>(list.size());
  state.counters["clips"] = CLIPANZAHL;
  RESET_VARIABLEN();
  set_media_files(nullptr);
}
BENCHMARK(BM_ReadCmx)->Arg(12500)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
