// Phase inversion, combination and consolidation, beside their peers.
//   InvertPeers: a 691 MB 8-channel 24-bit 48 kHz WAV inverted by
//     INVERTIEREPHASE, beside a bare block loop (8 MiB blocks: read,
//     negate, write, synced as ours is), "sox -D in out vol -1" and
//     "ffmpeg -af volume=-1 -c:a pcm_s24le".
//     Goals: at most 1.2 times the bare loop, faster than both peers.
//   CombinePeers: the 8 mono 24-bit files of the same length combined by
//     COMBINEAUDIO, beside a bare interleave loop, "sox -M" and ffmpeg
//     amerge. Goals: at most 1.2 times the bare loop, faster than both.
//   ConsolidatePeers: two 345 MB ranges joined by CONSOLIDATE, beside cp
//     of the same two files. Goal: at most 1.2 times cp.
// Each: one warm-up of each peer, then 5 rounds that run the peers in
// turn (each round starting with the next peer, a second's pause before
// each run); the counters are the medians in seconds, from a synced start to
// the output synced. The files are made in the
// temporary folder and removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "audio/combine.h"
#include "bench_wav.h"
#include "audio/consolidate.h"
#include "audio/phase_invert.h"
#include "audio/wav_layout.h"
#include "model/konstanten.h"
#include "model/registry.h"
#include "support/run_tool.h"

using namespace model;

namespace {

constexpr int kChannels = 8;
constexpr int kWidth = 3;
constexpr uint64_t kFrames = 48000ull * 600;  // 691,200,000 bytes in 8 channels
constexpr uint64_t kRangeFrames = 115200000;  // 345,600,000 bytes mono
constexpr std::size_t kBlock = 8u << 20;

std::string folder() { return (std::filesystem::temp_directory_path() / "qv_fade_phase_bench").string(); }
std::string out_dir() { return folder() + "/out"; }
std::string poly() { return folder() + "/poly.wav"; }
std::string mono(int k) { return folder() + "/ch" + std::to_string(k) + ".wav"; }
std::string range_file(int k) { return folder() + "/range" + std::to_string(k) + ".wav"; }

using bench_files::write_all;

void make_wav(const std::string& path, int channels, uint64_t frames, uint32_t seed) {
  std::filesystem::create_directories(folder());
  bench_support::MAKE_WAV(path, channels, frames, seed);
}

void fresh_out() {
  std::filesystem::remove_all(out_dir());
  std::filesystem::create_directories(out_dir());
}

// Every peer starts with nothing left to write back and ends with its
// output on disk (ours syncs its files; the tools do not), so that no peer
// pays for another's write-back.
double seconds(const std::function<void()>& f) {
  fresh_out();
  ::sync();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const auto t0 = std::chrono::steady_clock::now();
  f();
  ::sync();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void run_tool(const std::vector<std::string>& a) {
  if (testing_support::RUN_TOOL(a) != 0) std::abort();
}

struct Peer {
  const char* name;
  std::function<void()> run;
  std::vector<double> times;
};

void race(benchmark::State& state, std::vector<Peer>& peers) {
  for (auto _ : state) {
    for (Peer& p : peers) seconds(p.run);  // warm-up
    // The order turns with every round: the file system is still busy
    // with the big file a peer leaves behind when the next one starts.
    for (std::size_t round = 0; round < 5; ++round)
      for (std::size_t i = 0; i < peers.size(); ++i) {
        Peer& p = peers[(i + round) % peers.size()];
        p.times.push_back(seconds(p.run));
      }
  }
  for (Peer& p : peers) state.counters[std::string(p.name) + "_s"] = median(p.times);
  state.counters[std::string(peers[0].name) + "_per_" + peers[1].name] = median(peers[0].times) / median(peers[1].times);
}

// ---- inversion

void bare_invert() {
  const int in = ::open(poly().c_str(), O_RDONLY);
  const int out = ::open((out_dir() + "/bare.wav").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string buf(kBlock / (kChannels * kWidth) * (kChannels * kWidth), '\0');
  std::string head(44, '\0');
  if (::read(in, head.data(), 44) != 44) std::abort();
  write_all(out, head.data(), 44);
  for (;;) {
    std::size_t got = 0;
    while (got < buf.size()) {
      const ssize_t r = ::read(in, buf.data() + got, buf.size() - got);
      if (r <= 0) break;
      got += static_cast<std::size_t>(r);
    }
    if (got == 0) break;
    for (std::size_t i = 0; i + 3 <= got; i += 3) {
      auto* b = reinterpret_cast<uint8_t*>(buf.data() + i);
      int32_t v = static_cast<int32_t>(b[0] | (b[1] << 8) | (static_cast<uint32_t>(b[2]) << 16));
      v = (v ^ 0x800000) - 0x800000;
      v = v == -0x800000 ? 0x7FFFFF : -v;
      b[0] = static_cast<uint8_t>(v);
      b[1] = static_cast<uint8_t>(v >> 8);
      b[2] = static_cast<uint8_t>(v >> 16);
    }
    write_all(out, buf.data(), got);
    if (got < buf.size()) break;
  }
  ::fsync(out);
  ::close(out);
  ::close(in);
}

void InvertPeers(benchmark::State& state) {
  make_wav(poly(), kChannels, kFrames, 12345);
  std::vector<Peer> peers = {
      {"invert",
       [] {
         std::string name = out_dir() + "/";
         if (!audio::INVERTIEREPHASE(poly(), name).ok()) std::abort();
       },
       {}},
      {"bare", bare_invert, {}},
      {"sox", [] { run_tool({"sox", "-D", poly(), out_dir() + "/sox.wav", "vol", "-1"}); }, {}},
      {"ffmpeg",
       [] {
         run_tool({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", poly(), "-af", "volume=-1", "-c:a",
                   "pcm_s24le", out_dir() + "/ff.wav"});
       },
       {}},
  };
  race(state, peers);
  std::filesystem::remove_all(folder());
}
BENCHMARK(InvertPeers)->Iterations(1)->Unit(benchmark::kSecond);

// ---- combination

void bare_combine() {
  std::vector<int> in;
  for (int k = 1; k <= kChannels; ++k) {
    in.push_back(::open(mono(k).c_str(), O_RDONLY));
    ::lseek(in.back(), 44, SEEK_SET);
  }
  const int out = ::open((out_dir() + "/bare.wav").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string head(44, '\0');
  write_all(out, head.data(), 44);
  const std::size_t frames = kBlock / (kChannels * kWidth);
  std::vector<std::string> ch(kChannels, std::string(frames * kWidth, '\0'));
  std::string mixed(frames * kChannels * kWidth, '\0');
  for (;;) {
    std::size_t got = 0;
    for (int k = 0; k < kChannels; ++k) {
      std::string& b = ch[static_cast<std::size_t>(k)];
      std::size_t have = 0;
      while (have < b.size()) {
        const ssize_t r = ::read(in[static_cast<std::size_t>(k)], b.data() + have, b.size() - have);
        if (r <= 0) break;
        have += static_cast<std::size_t>(r);
      }
      if (k == 0) got = have / kWidth;
    }
    if (got == 0) break;
    for (int k = 0; k < kChannels; ++k) {
      const char* p = ch[static_cast<std::size_t>(k)].data();
      char* o = mixed.data() + k * kWidth;
      for (std::size_t f = 0; f < got; ++f, p += kWidth, o += kChannels * kWidth) std::memcpy(o, p, kWidth);
    }
    write_all(out, mixed.data(), got * kChannels * kWidth);
    if (got < frames) break;
  }
  ::fsync(out);
  ::close(out);
  for (int fd : in) ::close(fd);
}

void CombinePeers(benchmark::State& state) {
  for (int k = 1; k <= kChannels; ++k) make_wav(mono(k), 1, kFrames, 1000u + static_cast<uint32_t>(k));
  RESET_VARIABLEN();
  SAMPLERATE = 48000;
  for (int k = 1; k <= kChannels; ++k) {
    int64_t id = k;
    uint8_t mc = 0;
    AUDIODATEI_NEU(ANFANG_DATEI_ZEIGER, mono(k), id, mc, 0, "", "AUDIO", 0);
  }
  for (AUDIOZEIGER f = ANFANG_DATEI_ZEIGER; f->NEXT != nullptr; f = f->NEXT) f->set_extra().PARTNERID = f->NEXT->ID;
  std::vector<Peer> peers = {
      {"combine",
       [] {
         std::string name = out_dir() + "/poly_Cmb.wav";
         if (!audio::COMBINEAUDIO(ANFANG_DATEI_ZEIGER, name, kChannels)) std::abort();
       },
       {}},
      {"bare", bare_combine, {}},
      {"sox",
       [] {
         std::vector<std::string> a{"sox", "-M"};
         for (int k = 1; k <= kChannels; ++k) a.push_back(mono(k));
         a.push_back(out_dir() + "/sox.wav");
         run_tool(a);
       },
       {}},
      {"ffmpeg",
       [] {
         std::vector<std::string> a{"ffmpeg", "-hide_banner", "-loglevel", "error", "-y"};
         for (int k = 1; k <= kChannels; ++k) a.insert(a.end(), {"-i", mono(k)});
         a.insert(a.end(), {"-filter_complex", "amerge=inputs=8", "-c:a", "pcm_s24le", out_dir() + "/ff.wav"});
         run_tool(a);
       },
       {}},
  };
  race(state, peers);
  RESET_VARIABLEN();
  std::filesystem::remove_all(folder());
}
BENCHMARK(CombinePeers)->Iterations(1)->Unit(benchmark::kSecond);

// ---- consolidation

void ConsolidatePeers(benchmark::State& state) {
  make_wav(range_file(1), 1, kRangeFrames, 7);
  make_wav(range_file(2), 1, kRangeFrames, 8);
  RESET_VARIABLEN();
  SAMPLERATE = 48000;
  PROJECT_BITRATE = 24;
  OVERLOADEDFADES = 1;
  std::vector<Peer> peers = {
      {"consolidate",
       [] {
         AUDIOZEIGER list = nullptr;
         const int64_t all = static_cast<int64_t>(kRangeFrames);
         audio::HAENGEAUDIOZUCONSOLIDATE(list, false, range_file(1), 0, all, out_dir() + "/");
         audio::HAENGEAUDIOZUCONSOLIDATE(list, false, range_file(2), 0, all, out_dir() + "/");
         std::string name = out_dir() + "/";
         if (!audio::CONSOLIDATE(list, name, range_file(1))) std::abort();
       },
       {}},
      {"cp",
       [] {
         run_tool({"cp", range_file(1), out_dir() + "/c1.wav"});
         run_tool({"cp", range_file(2), out_dir() + "/c2.wav"});
       },
       {}},
  };
  race(state, peers);
  RESET_VARIABLEN();
  std::filesystem::remove_all(folder());
}
BENCHMARK(ConsolidatePeers)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
