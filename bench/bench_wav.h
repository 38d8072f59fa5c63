// The large WAV files of the media benchmarks: pseudo-random 24-bit
// samples written block by block and synced, so that no benchmark pays
// for making its input.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "audio/wav_layout.h"
#include "bench_files.h"

namespace bench_support {

// A 48 kHz WAV file of frames frames of channels 24-bit samples.
inline void MAKE_WAV(const std::string& path, int channels, uint64_t frames, uint32_t seed) {
  constexpr std::size_t kBlock = 8u << 20;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) std::abort();
  const auto align = static_cast<uint16_t>(channels * 3);
  const audio::FmtValues f{1, static_cast<uint16_t>(channels), 48000, 48000u * align, align, 24};
  const uint64_t data = frames * align;
  std::string head = audio::FILE_HEADER(f, static_cast<uint32_t>(36 + data));
  head += audio::CHUNK_HEADER("data", static_cast<uint32_t>(data));
  bench_files::write_all(fd, head.data(), head.size());
  std::string block(kBlock / align * align, '\0');
  bench_files::fill_noise(block, seed);
  bench_files::write_repeated(fd, block, data);
  ::fsync(fd);
  ::close(fd);
}

}  // namespace bench_support
