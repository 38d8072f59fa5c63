// The media copy and the name check of the saves.
//   CopyPeers: a 691 MB file (made in the temporary folder, removed at the
//     end) copied by the program's file copy beside "cp
//     --preserve=timestamps". One warm-up of each, then 5 rounds that run
//     them in turn; the counters are the medians in seconds. Goal: at most
//     1.2 times cp.
//   NameCheck: CHECKPT5SHORTNAMES over a save list of 20,000 records with
//     doubled names and a selected track of 20,000 clips. Goal: under 20 ms.
//   CopyAllManyFiles: "Copy all" (COPY_ALL_FILES) of 2,000 small WAV files
//     read as the load reads them, into a fresh project folder each time:
//     what the step costs per file beside the bytes it copies (the checks
//     before and during each copy). Goal: under 0.5 ms per file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "audio/audio_steps.h"
#include "model/file_copy.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/media_header.h"
#include "support/run_tool.h"

using namespace model;

namespace {

std::string folder() { return (std::filesystem::temp_directory_path() / "qv_copy_bench").string(); }

void make_source(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string block(8u << 20, '\0');
  uint32_t x = 7;
  for (char& c : block) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  for (uint64_t left = 691200044; left > 0;) {
    const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(left, block.size()));
    if (::write(fd, block.data(), n) != static_cast<ssize_t>(n)) std::abort();
    left -= n;
  }
  ::fsync(fd);
  ::close(fd);
}

double seconds(const std::function<void()>& f, const std::string& out) {
  std::filesystem::remove(out);
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void CopyPeers(benchmark::State& state) {
  std::filesystem::create_directories(folder());
  const std::string src = folder() + "/source.wav";
  const std::string ours = folder() + "/ours.wav";
  const std::string theirs = folder() + "/cp.wav";
  make_source(src);
  auto copy = [&] {
    if (!copy_placeholder(src, ours)) std::abort();
  };
  auto cp = [&] {
    if (testing_support::RUN_TOOL({"cp", "--preserve=timestamps", src, theirs}) != 0) std::abort();
  };
  std::vector<double> a, b;
  for (auto _ : state) {
    seconds(copy, ours);
    seconds(cp, theirs);
    for (int round = 0; round < 5; ++round) {
      a.push_back(seconds(copy, ours));
      b.push_back(seconds(cp, theirs));
    }
  }
  state.counters["copy_s"] = median(a);
  state.counters["cp_s"] = median(b);
  state.counters["copy_per_cp"] = median(a) / median(b);
  std::filesystem::remove_all(folder());
}
BENCHMARK(CopyPeers)->Iterations(1)->Unit(benchmark::kSecond);

void NameCheck(benchmark::State& state) {
  RESET_VARIABLEN();
  PROJECT_BITRATE = 24;
  TRACKZEIGER t = nullptr;
  APPENDTRACK(ANFANGTRACKZEIGER, t);
  t->SELECTED = 1;
  for (int i = 0; i < 20000; ++i) {
    SAVEZEIGER f = nullptr;
    APPENDAUDIOFILE(ANF_SAVE_ZEIGER, f);
    f->ID = i + 1;
    f->PFAD = "/Volumes/Media/Day" + std::to_string(i % 50) + "/take" + std::to_string(i % 15000) + ".wav";
    f->BITS = (i % 3 == 0) ? 16 : 24;
    f->TYP = "AUDIO";
    EVENTZEIGER c = nullptr;
    APPENDCLIP(t->CLIPLISTE, c);
    c->DATEIID = i + 1;
    c->GAIN = std::to_string(i % 15);
  }
  std::string report;
  for (auto _ : state) {
    audio::CHECKPT5SHORTNAMES(report);
    benchmark::DoNotOptimize(report);
  }
  RESET_VARIABLEN();
}
BENCHMARK(NameCheck)->Unit(benchmark::kMillisecond);

void CopyAllManyFiles(benchmark::State& state) {
  const std::string root = folder() + "_many";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root + "/media");
  // A mono 16-bit file of 4,800 frames: header, fmt and data.
  std::string wav = "RIFF";
  auto le32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) wav.push_back(static_cast<char>(v >> (8 * i)));
  };
  auto le16 = [&](uint16_t v) {
    wav.push_back(static_cast<char>(v));
    wav.push_back(static_cast<char>(v >> 8));
  };
  le32(4 + 24 + 8 + 9600);
  wav += "WAVEfmt ";
  le32(16);
  le16(1), le16(1), le32(48000), le32(96000), le16(2), le16(16);
  wav += "data";
  le32(9600);
  wav.append(9600, '\1');
  const int kFiles = 2000;
  RESET_VARIABLEN();
  for (int i = 0; i < kFiles; ++i) {
    const std::string path = root + "/media/take" + std::to_string(i) + ".wav";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, wav.data(), wav.size()) != static_cast<ssize_t>(wav.size())) std::abort();
    ::close(fd);
    SAVEZEIGER f = nullptr;
    APPENDAUDIOFILE(ANF_SAVE_ZEIGER, f);
    READ_FILE_PROPERTIES(path, *f->FILE);
    f->FILE->REFCOUNT = 1;
    f->refer_to(f->FILE, false);
    f->PFAD = path;
    f->ID = i + 1;
    f->TYP = "AUDIO";
  }
  COPYALL = true;
  SAVEDAUDIODATEIEN = kFiles;
  const std::string P = root + "/project";
  std::vector<std::string> paths;
  for (SAVEZEIGER f = ANF_SAVE_ZEIGER; f != nullptr; f = f->NEXT) paths.push_back(f->PFAD);
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(P);
    std::filesystem::create_directories(P + "/Audio Files");
    // Each record as the save list made it: its file's path and the
    // load's measure of it (a copy takes the copy's).
    std::size_t i = 0;
    for (SAVEZEIGER f = ANF_SAVE_ZEIGER; f != nullptr; f = f->NEXT) {
      f->refer_to(f->FILE, false);
      f->PFAD = paths[i++];
    }
    state.ResumeTiming();
    audio::COPY_ALL_FILES(P, "out.adl");
  }
  if (std::filesystem::directory_iterator(P + "/Audio Files") == std::filesystem::directory_iterator()) std::abort();
  state.counters["s_per_file"] =
      benchmark::Counter(static_cast<double>(kFiles), benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
  COPYALL = false;
  RESET_VARIABLEN();
  std::filesystem::remove_all(root);
}
BENCHMARK(CopyAllManyFiles)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace
