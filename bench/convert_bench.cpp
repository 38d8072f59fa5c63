// Converting a file to another bit depth, beside its peers.
//   ConvertPeers/24to16: a 691 MB 8-channel 24-bit 48 kHz WAV converted to
//     16 bits by CONVERTFILE, beside a bare block loop (4 MiB blocks: read,
//     drop the low byte, write a headerless file, synced as ours is),
//     "ffmpeg -c:a pcm_s16le" and "sox -D -b 16".
//   ConvertPeers/float32to24: the same for a 691 MB 8-channel 32-bit float
//     file to 24 bits (the bare loop scales, cuts and clamps; ffmpeg
//     "-c:a pcm_s24le", "sox -D -b 24").
//   The files are made in QV_BENCH_DIR, else /dev/shm (tmpfs) when there
//   is one, else the temporary folder, and removed at the end. One warm-up
//   of each, then 5 rounds that run the peers in turn; the counters are the
//   medians in seconds. peak_mb is the maximum resident set of a child that
//   only runs the conversion.
//   Goals: at most 1.2 times the bare loop, faster than ffmpeg and sox,
//   peak memory under 64 MB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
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
#include "audio/convert.h"
#include "audio/wav_layout.h"
#include "model/konstanten.h"
#include "model/media_header.h"
#include "support/run_tool.h"

using namespace model;

namespace {

constexpr int kChannels = 8;
constexpr uint64_t kBytes = 691200000;  // of samples

std::string folder() {
  if (const char* d = std::getenv("QV_BENCH_DIR")) return std::string(d) + "/qv_convert_bench";
  if (std::filesystem::is_directory("/dev/shm")) return "/dev/shm/qv_convert_bench";
  return (std::filesystem::temp_directory_path() / "qv_convert_bench").string();
}
std::string source() { return folder() + "/source.wav"; }
std::string out_dir() { return folder() + "/out"; }

// The case being measured.
bool g_float = false;
int target() { return g_float ? 24 : 16; }
int width() { return g_float ? 4 : 3; }

void make_source() {
  bench_files::fresh_folder(folder());
  const int fd = ::open(source().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const uint16_t align = static_cast<uint16_t>(kChannels * width());
  audio::FmtValues f{static_cast<uint16_t>(g_float ? 3 : 1), kChannels, 48000, 48000u * align, align,
                     static_cast<uint16_t>(width() * 8)};
  std::string head = audio::FILE_HEADER(f, static_cast<uint32_t>(36 + kBytes));
  head += audio::CHUNK_HEADER("data", static_cast<uint32_t>(kBytes));
  bench_files::write_all(fd, head.data(), head.size());
  std::string block(audio::kConvertBlock / align * align, '\0');
  if (g_float) {
    uint32_t x = 12345;
    // Values around full scale, some past it.
    for (std::size_t i = 0; i + 4 <= block.size(); i += 4) {
      x = x * 1664525u + 1013904223u;
      const float v = static_cast<float>(static_cast<int32_t>(x)) / 1.9e9f;
      std::memcpy(block.data() + i, &v, 4);
    }
  } else {
    bench_files::fill_noise(block);
  }
  bench_files::write_repeated(fd, block, kBytes);
  ::fsync(fd);
  ::close(fd);
}

void fresh_out() { bench_files::fresh_folder(out_dir()); }

double seconds(const std::function<void()>& f) { return bench_files::seconds(fresh_out, f); }

void run_convert() {
  RESET_VARIABLEN();
  SAMPLERATE = 48000;
  audioliste rec;
  READ_FILE_PROPERTIES(source(), rec);
  rec.PFAD = source();
  std::string name = out_dir() + "/source_Res.wav";
  if (!audio::CONVERTFILE(&rec, name, target())) std::abort();
}

void run_bare() {
  const int in = ::open(source().c_str(), O_RDONLY);
  const int out = ::open((out_dir() + "/bare").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::size_t align = static_cast<std::size_t>(kChannels * width());
  std::string buf(audio::kConvertBlock / align * align, '\0');
  std::string conv(buf.size() / static_cast<std::size_t>(width()) * static_cast<std::size_t>(target() / 8), '\0');
  ::lseek(in, 44, SEEK_SET);
  for (;;) {
    std::size_t got = 0;
    while (got < buf.size()) {
      const ssize_t r = ::read(in, buf.data() + got, buf.size() - got);
      if (r <= 0) break;
      got += static_cast<std::size_t>(r);
    }
    if (got == 0) break;
    const std::size_t samples = got / static_cast<std::size_t>(width());
    const unsigned char* p = reinterpret_cast<const unsigned char*>(buf.data());
    unsigned char* o = reinterpret_cast<unsigned char*>(conv.data());
    if (g_float) {
      for (std::size_t i = 0; i < samples; ++i, p += 4, o += 3) {
        float v;
        std::memcpy(&v, p, 4);
        const float y = v * 8388608.0f;
        const int32_t s = y >= 8388607.0f ? 8388607 : y <= -8388608.0f ? -8388608 : y == y ? static_cast<int32_t>(y) : 0;
        o[0] = static_cast<unsigned char>(s);
        o[1] = static_cast<unsigned char>(s >> 8);
        o[2] = static_cast<unsigned char>(s >> 16);
      }
    } else {
      for (std::size_t i = 0; i < samples; ++i, p += 3, o += 2) {
        o[0] = p[1];
        o[1] = p[2];
      }
    }
    bench_files::write_all(out, conv.data(), samples * static_cast<std::size_t>(target() / 8));
    if (got < buf.size()) break;
  }
  ::fsync(out);
  ::close(out);
  ::close(in);
}

void run_ffmpeg() {
  if (testing_support::RUN_TOOL({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", source(), "-c:a",
                                 g_float ? "pcm_s24le" : "pcm_s16le", out_dir() + "/ff.wav"}) != 0)
    std::abort();
}

void run_sox() {
  if (testing_support::RUN_TOOL({"sox", "-D", source(), "-b", std::to_string(target()), out_dir() + "/sox.wav"}) != 0)
    std::abort();
}

double peak_mb_of_convert() {
  fresh_out();
  return bench_files::peak_mb_in_child(run_convert);
}

void ConvertPeers(benchmark::State& state) {
  g_float = state.range(0) != 0;
  state.SetLabel(g_float ? "float32to24" : "24to16");
  make_source();
  const double peak = peak_mb_of_convert();
  struct Peer {
    const char* name;
    void (*run)();
    std::vector<double> times;
  } peers[] = {{"convert", run_convert, {}}, {"bare", run_bare, {}}, {"ffmpeg", run_ffmpeg, {}}, {"sox", run_sox, {}}};
  for (auto _ : state) {
    for (Peer& p : peers) seconds(p.run);  // warm-up
    for (int round = 0; round < 5; ++round)
      for (Peer& p : peers) p.times.push_back(seconds(p.run));
  }
  for (Peer& p : peers) state.counters[std::string(p.name) + "_s"] = bench_files::median(p.times);
  state.counters["convert_per_bare"] = bench_files::median(peers[0].times) / bench_files::median(peers[1].times);
  state.counters["peak_mb"] = peak;
  std::filesystem::remove_all(folder());
  RESET_VARIABLEN();
}
BENCHMARK(ConvertPeers)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
