// The Samplitude EDL on a large project: loading an EDL of 100,000 rows on
// 64 tracks with 2,000 sources (about 20 MB, read from memory as the
// commands read it from the file), saving that session again, and the
// sorted clip insert of its reader in ascending, descending, random and
// all-equal start order. Reports the peak resident memory of the process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "formats/edl/samplitude_read.h"
#include "formats/edl/samplitude_write.h"
#include "formats/frame/clip_order.h"
#include "model/arena.h"
#include "model/byte_source.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/saveliste.h"

namespace {

std::string pad(const std::string& s, size_t w) { return s.size() >= w ? s : std::string(w - s.size(), ' ') + s; }
std::string num(int64_t v, size_t w) { return pad(std::to_string(v), w); }

std::string make_edl(int rows) {
  std::string s;
  s.reserve(static_cast<size_t>(rows) * 215 + 200000);
  s += "Samplitude EDL File Format Version 1.7\r\nSoftware Bench\r\nSoftversion 6300\r\nTitle: \"Bench\"\r\n"
       "Sample Rate: 48000\r\nOutput Channels: 2\r\n\r\nSource Table Entries: 2000\r\n";
  for (int i = 1; i <= 2000; ++i) s += "   " + std::to_string(i) + " \"/nonexistent/bench/f" + std::to_string(i) + ".wav\" AUDIO\r\n";
  s += "\r\n";
  const std::string curve = std::string("\"*default\"") + std::string(24, ' ');
  for (int t = 1; t <= 64; ++t) {
    s += "Track " + std::to_string(t) + ": \"Track " + std::to_string(t) + "\" Solo: 0 Mute: 0\r\n";
    s += "#Source Track Play-In     Play-Out    Record-In   Record-Out  Vol(dB)  MT LK FadeIn       %     CurveType "
         "                         FadeOut      %     CurveType                          Name\r\n";
    s += "#------ ----- ----------- ----------- ----------- ----------- -------- -- -- ------------ ----- "
         "---------------------------------- ------------ ----- ---------------------------------- -----\r\n";
    for (int e = t - 1; e < rows; e += 64) {
      const int64_t start = static_cast<int64_t>(e / 64) * 96000;
      s += num(e % 2000 + 1, 7) + num(t, 6) + num(start, 12) + num(start + 48000, 12) + num(0, 12) +
           num(48000, 12) + "    -3.00  0  0" + num(e % 8 == 0 ? 480 : 0, 13) + num(0, 6) + " " + curve +
           num(0, 13) + num(0, 6) + " " + curve + " \"clip " + std::to_string(e) + "\"\r\n";
    }
    s += "\r\n";
  }
  s += "\r\n#Volume/Pan curves\r\n\r\n";
  s += "\r\nMarkerlist:\r\n#Play-In     Type-ID CP EM ISRC           Name\r\n#----------- ------- -- -- -------------- ----\r\n";
  return s;
}

long peak_rss_kb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void BM_LoadSamplitude(benchmark::State& state) {
  const std::string text = make_edl(static_cast<int>(state.range(0)));
  model::DUMMYST = "/nonexistent/DUMMY.WAV";
  for (auto _ : state) {
    model::RESET_VARIABLEN();
    model::MemorySource src(text);
    const bool ok = edl::READ_SAMPLITUDE_EDL(src, false);
    if (!ok || model::CLIPANZAHL != state.range(0)) state.SkipWithError("the EDL did not load whole");
  }
  state.counters["bytes"] = static_cast<double>(text.size());
  state.counters["peak_rss_MB"] = static_cast<double>(peak_rss_kb()) / 1024.0;
  model::RESET_VARIABLEN();
}

void BM_SaveSamplitude(benchmark::State& state) {
  const std::string text = make_edl(static_cast<int>(state.range(0)));
  model::DUMMYST = "/nonexistent/DUMMY.WAV";
  model::RESET_VARIABLEN();
  model::MemorySource src(text);
  edl::READ_SAMPLITUDE_EDL(src, false);
  // The bench media are offline: written all the same, so every row is
  // written (with only used files, none would be).
  model::EXPORT_ONLY_USED_FILES = false;
  model::AUTOFADE = false;
  model::MARKERTOCLIP = false;
  char tmpl[] = "/tmp/qv-bench-samp-XXXXXX";
  const std::string dir = ::mkdtemp(tmpl) ? tmpl : "/tmp";
  const std::string out = dir + "/out.edl";
  for (auto _ : state) {
    int32_t n = 0;
    model::SORTONLYUSEDFILES(n);
    model::SAVEDAUDIODATEIEN = n;
    model::OutFile f;
    f.create(out);
    edl::WRITE_SAMPLITUDE_EDL(f);
    f.close();
    model::RESET_SAVELISTE();
  }
  struct stat st {};
  if (::stat(out.c_str(), &st) != 0 || st.st_size < static_cast<off_t>(state.range(0)) * 200)
    state.SkipWithError("the rows were not written");
  state.counters["bytes"] = static_cast<double>(st.st_size);
  ::unlink(out.c_str());
  ::rmdir(dir.c_str());
  model::RESET_VARIABLEN();
}

void BM_SortedInsert(benchmark::State& state) {
  const int n = 100000;
  std::vector<int64_t> starts(n);
  std::mt19937 rng(7);
  for (int i = 0; i < n; ++i) {
    switch (state.range(0)) {
      case 0: starts[i] = i; break;
      case 1: starts[i] = n - i; break;
      case 2: starts[i] = static_cast<int64_t>(rng() % 1000000); break;
      default: starts[i] = 5; break;
    }
  }
  for (auto _ : state) {
    state.PauseTiming();
    model::RESET_VARIABLEN();
    model::TRACKZEIGER t = nullptr;
    model::APPENDTRACK(model::ANFANGTRACKZEIGER, t);
    std::vector<model::EVENTZEIGER> clips(n);
    for (int i = 0; i < n; ++i) {
      model::NEWCLIP(clips[i]);
      clips[i]->PLAYIN = starts[i];
    }
    state.ResumeTiming();
    frame::ClipOrder order;
    for (int i = 0; i < n; ++i) frame::EINFUEGEN_CLIP_SORTIERT(order, t, clips[i]);
  }
  state.SetLabel(state.range(0) == 0 ? "ascending" : state.range(0) == 1 ? "descending" : state.range(0) == 2 ? "random" : "all equal");
  model::RESET_VARIABLEN();
}

}  // namespace

BENCHMARK(BM_LoadSamplitude)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveSamplitude)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortedInsert)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(3);
