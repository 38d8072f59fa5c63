// Loading and saving a large OpenTL project: 100,000 events in 64 track
// files on 2,000 media files (about 46 MB). The files are made in a fresh
// temporary folder; the media are missing, so the registry only looks.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "formats/edl/opentl_read.h"
#include "formats/edl/opentl_write.h"
#include "model/byte_source.h"
#include "model/konstanten.h"
#include "model/out_file.h"
#include "model/saveliste.h"
#include "support/temp_dir.h"
#include "tl_text.h"

namespace {

using namespace model;

struct Project {
  testing_support::TempDir dir;
  std::string path;
  std::size_t bytes = 0;

  // With searched, the track files lie in "Track Files" and the project
  // names them where they were once, beside a media folder of 2,000 files in
  // 20 reels: each track file is found by the search below the project's
  // folder, as after a project was moved.
  explicit Project(int events, bool searched = false) {
    if (searched) {
      std::filesystem::create_directories(dir.file("Track Files"));
      for (int f = 0; f < 2000; ++f) {
        const std::string reel = "Audio Files/Reel " + std::to_string(f % 20);
        std::filesystem::create_directories(dir.file(reel));
        dir.write(reel + "/take" + std::to_string(f) + ".wav", "");
      }
    }
    std::vector<testing_support::TlTrack> tracks;
    std::vector<std::vector<std::string>> evs(64);
    for (int e = 0; e < events; ++e) {
      const int64_t start = static_cast<int64_t>(e / 64) * 96000;
      char media[64];
      std::snprintf(media, sizeof media, "//nonexistent//bench//f%04d.wav", e % 2000 + 1);
      evs[static_cast<std::size_t>(e % 64)].push_back(testing_support::tl_event(
          "      EDNM(\"clip " + std::to_string(e) + "\")\r\n      EDPT(" + std::to_string(start) +
              ")\r\n      EDLN(48000)\r\n      RULN(480)\r\n      RUOF(480)\r\n      RUSH(0)\r\n      RDLN(0)\r\n" +
              "      RDOF(0)\r\n      RDSH(0)\r\n      INGN(0.501187)\r\n      FNGN(0.501187)\r\n      EVMU(0)\r\n" +
              "      DSOF(" + std::to_string(start % 4800000) + ")\r\n      SNTY(\"wav\")\r\n",
          media));
    }
    for (int t = 0; t < 64; ++t) {
      const std::string name = "T" + std::to_string(t + 1);
      const std::string text = testing_support::tl_trackfile(name, evs[static_cast<std::size_t>(t)],
                                                             {"GNPT(0)GNLV(0.707946)", "GNPT(48000)GNLV(1)"});
      bytes += text.size();
      if (searched) {
        dir.write("Track Files/" + name, text);
        tracks.push_back({name, "//old//Track Files//" + name});
      } else {
        tracks.push_back({name, dir.write(name, text)});
      }
    }
    const std::string p = testing_support::tl_project("SMRT(4)\r\nFRRT(2)\r\n", tracks, {});
    bytes += p.size();
    path = dir.write("bench.tl", p);
  }

  void load() {
    RESET_VARIABLEN();
    QUELLDATEINAME = path;
    FileSource src(path);
    edl::READ_OPENTL(src, false);
  }
};

void BM_OpenTlLoad(benchmark::State& state) {
  DUMMYST = "/nonexistent/DUMMY.WAV";
  Project p(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    p.load();
    benchmark::DoNotOptimize(CLIPANZAHL);
  }
  state.counters["MB"] = static_cast<double>(p.bytes) / 1e6;
  state.counters["events"] = static_cast<double>(CLIPANZAHL);
  RESET_VARIABLEN();
}
BENCHMARK(BM_OpenTlLoad)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same load with every track file found by the search below the
// project's folder: the folder is walked once for the 64 track files.
void BM_OpenTlLoadSearched(benchmark::State& state) {
  DUMMYST = "/nonexistent/DUMMY.WAV";
  Project p(static_cast<int>(state.range(0)), true);
  for (auto _ : state) {
    p.load();
    benchmark::DoNotOptimize(CLIPANZAHL);
  }
  state.counters["events"] = static_cast<double>(CLIPANZAHL);
  RESET_VARIABLEN();
}
BENCHMARK(BM_OpenTlLoadSearched)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_OpenTlSave(benchmark::State& state) {
  DUMMYST = "/nonexistent/DUMMY.WAV";
  Project p(100000);
  p.load();
  AUTOFADE = false;
  SAVE_AUTOMATION_DATA = true;
  int32_t count = 0;
  SORTONLYUSEDFILES(count);
  const std::string out = p.dir.file("out");
  std::filesystem::create_directories(out);
  for (auto _ : state) {
    OutFile f;
    f.create(out + "/saved.tl");
    edl::WRITE_OPENTL(f, out + "/saved.tl", 2);
    f.close();
    state.PauseTiming();
    std::filesystem::remove_all(out + "/Track Files");
    state.ResumeTiming();
  }
  RESET_SAVELISTE();
  RESET_VARIABLEN();
}
BENCHMARK(BM_OpenTlSave)->Unit(benchmark::kMillisecond);

}  // namespace
