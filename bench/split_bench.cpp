// Splitting a multichannel file into mono files, beside its peers.
//   SplitPeers/seconds:S/busy:B: an 8-channel 24-bit 48 kHz WAV of S
//     seconds (300: 345.6 MB; 600: 691.2 MB; made in the temporary folder,
//     removed at the end) split into 8 mono files by SPLITAUDIO_WAV, beside
//     a bare block loop (8 MiB blocks: read, de-interleave, write 8
//     headerless files, synced as ours are), eight "sox in out remix K"
//     passes, one ffmpeg channelsplit pass and a cp of the source, while B
//     child processes keep as many processors busy (0: none of ours). One
//     warm-up of each, then 5 rounds that run the peers in turn; the
//     counters are the medians in seconds, of the clock (NAME_s) and of the
//     processors (NAME_cpu_s: user and system, the tools' processes
//     counted). peak_mb is the maximum resident set of a child that only
//     runs the split.
//   Goals: split at most 1.2 times the bare loop, at most 0.2 of the time
//   of the sox passes (quiet and busy alike), peak memory under 64 MB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "audio/audio_steps.h"
#include "bench_files.h"
#include "bench_wav.h"
#include "audio/wav_layout.h"
#include "model/konstanten.h"
#include "model/media_header.h"
#include "support/run_tool.h"

using namespace model;

namespace {

constexpr int kChannels = 8;
constexpr int kWidth = 3;
// The frames of the source of the round at hand.
uint64_t g_frames = 0;
constexpr std::size_t kBlock = 8u << 20;

std::string folder() { return (std::filesystem::temp_directory_path() / "qv_split_bench").string(); }
std::string source() { return folder() + "/poly.wav"; }
std::string out_dir() { return folder() + "/out"; }

void make_source() {
  std::filesystem::create_directories(folder());
  bench_support::MAKE_WAV(source(), kChannels, g_frames, 12345);
}

void fresh_out() { bench_files::fresh_folder(out_dir()); }

double seconds(const std::function<void()>& f) { return bench_files::seconds(fresh_out, f); }

// The processor seconds (user and system) of this process and its children
// so far.
double cpu_seconds() {
  double t = 0;
  for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
    rusage ru{};
    getrusage(who, &ru);
    t += static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
  }
  return t;
}

void run_split() {
  RESET_VARIABLEN();
  SAMPLERATE = 48000;
  audioliste rec;
  READ_FILE_PROPERTIES(source(), rec);
  rec.PFAD = source();
  if (audio::SPLITAUDIO_WAV(&rec, out_dir() + "/poly#1").files != kChannels) std::abort();
}

void run_bare() {
  const int in = ::open(source().c_str(), O_RDONLY);
  std::vector<int> outs;
  for (int c = 0; c < kChannels; ++c)
    outs.push_back(::open((out_dir() + "/bare" + std::to_string(c)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
  const std::size_t align = kChannels * kWidth;
  std::string buf(kBlock / align * align, '\0');
  std::vector<std::string> ch(kChannels, std::string(buf.size() / kChannels, '\0'));
  ::lseek(in, 44, SEEK_SET);
  for (;;) {
    std::size_t got = 0;
    while (got < buf.size()) {
      const ssize_t r = ::read(in, buf.data() + got, buf.size() - got);
      if (r <= 0) break;
      got += static_cast<std::size_t>(r);
    }
    if (got == 0) break;
    const std::size_t frames = got / align;
    for (int c = 0; c < kChannels; ++c) {
      char* o = ch[static_cast<std::size_t>(c)].data();
      const char* p = buf.data() + c * kWidth;
      for (std::size_t f = 0; f < frames; ++f, o += kWidth, p += align) std::memcpy(o, p, kWidth);
      bench_files::write_all(outs[static_cast<std::size_t>(c)], ch[static_cast<std::size_t>(c)].data(), frames * kWidth);
    }
    if (got < buf.size()) break;
  }
  for (int fd : outs) {
    ::fsync(fd);
    ::close(fd);
  }
  ::close(in);
}

void run_sox() {
  for (int k = 1; k <= kChannels; ++k)
    if (testing_support::RUN_TOOL({"sox", source(), out_dir() + "/sox" + std::to_string(k) + ".wav", "remix",
                                   std::to_string(k)}) != 0)
      std::abort();
}

void run_ffmpeg() {
  std::vector<std::string> a{"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", source(), "-filter_complex",
                             "channelsplit=channel_layout=7.1[a0][a1][a2][a3][a4][a5][a6][a7]"};
  for (int c = 0; c < kChannels; ++c) {
    a.insert(a.end(), {"-map", "[a" + std::to_string(c) + "]", "-c:a", "pcm_s24le",
                       out_dir() + "/ff" + std::to_string(c) + ".wav"});
  }
  if (testing_support::RUN_TOOL(a) != 0) std::abort();
}

void run_cp() {
  if (testing_support::RUN_TOOL({"cp", source(), out_dir() + "/copy.wav"}) != 0) std::abort();
}

double peak_mb_of_split() {
  fresh_out();
  return bench_files::peak_mb_in_child(run_split);
}

// Children that keep n processors busy until stopped.
struct Busy {
  explicit Busy(int n) {
    for (int i = 0; i < n; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        volatile uint64_t spin = 0;
        for (;;) spin = spin + 1;
      }
      pids.push_back(pid);
    }
  }
  ~Busy() {
    for (const pid_t pid : pids) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  std::vector<pid_t> pids;
};

void SplitPeers(benchmark::State& state) {
  g_frames = 48000ull * static_cast<uint64_t>(state.range(0));
  make_source();
  const Busy busy(static_cast<int>(state.range(1)));
  const double peak = peak_mb_of_split();
  struct Peer {
    const char* name;
    void (*run)();
    std::vector<double> times, cpu;
  } peers[] = {{"split", run_split, {}, {}}, {"bare", run_bare, {}, {}}, {"sox", run_sox, {}, {}},
               {"ffmpeg", run_ffmpeg, {}, {}}, {"cp", run_cp, {}, {}}};
  for (auto _ : state) {
    for (Peer& p : peers) seconds(p.run);  // warm-up
    for (int round = 0; round < 5; ++round)
      for (Peer& p : peers) {
        const double cpu = cpu_seconds();
        p.times.push_back(seconds(p.run));
        p.cpu.push_back(cpu_seconds() - cpu);
      }
  }
  for (Peer& p : peers) {
    state.counters[std::string(p.name) + "_s"] = bench_files::median(p.times);
    state.counters[std::string(p.name) + "_cpu_s"] = bench_files::median(p.cpu);
  }
  state.counters["split_per_bare"] = bench_files::median(peers[0].times) / bench_files::median(peers[1].times);
  state.counters["sox_per_split"] = bench_files::median(peers[2].times) / bench_files::median(peers[0].times);
  state.counters["peak_mb"] = peak;
  std::filesystem::remove_all(folder());
  RESET_VARIABLEN();
}
BENCHMARK(SplitPeers)
    ->ArgNames({"seconds", "busy"})
    ->Args({300, 0})
    ->Args({300, 4})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
