// Writes the seed corpus of the Pro Tools 5 fuzz target: builder sessions
// with media of several extensions, regions, fades of every kind, play
// lists with fade-ins, fade-outs and crossfades, automation and markers,
// one with the marker list under its other name and one without most types.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "formats/protools/pt5_builder.h"

using testing_support::Pt5Builder;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_pt5_seeds FOLDER\n");
    return 2;
  }
  const std::string dir = argv[1];
  int n = 0;
  auto put = [&](const Pt5Builder& b) {
    std::ofstream(dir + "/seed" + std::to_string(++n) + ".pt5", std::ios::binary) << b.bytes();
  };

  const Pt5Builder full = Pt5Builder::full_session();
  put(full);

  Pt5Builder melc = full;
  melc.marker_type = "MeLc";
  melc.rate = 96000;
  melc.frame_code = 3;
  put(melc);

  Pt5Builder sparse = full;
  sparse.leave_out = {"PMsc", "XREg", "TkIf", "AUpl"};
  put(sparse);

  // Damaged maps, refused with the reader's box: cut inside the map, the
  // map shifted against the file, and play-list references that all
  // point at one list.
  const std::string whole = full.bytes();
  const auto u32_at = [](const std::string& s, std::size_t at) {
    return (uint32_t{static_cast<uint8_t>(s[at])} << 24) | (uint32_t{static_cast<uint8_t>(s[at + 1])} << 16) |
           (uint32_t{static_cast<uint8_t>(s[at + 2])} << 8) | uint32_t{static_cast<uint8_t>(s[at + 3])};
  };
  const auto put_u32 = [](std::string& s, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (24 - 8 * i));
  };
  const auto put_bytes = [&](const std::string& bytes) {
    std::ofstream(dir + "/seed" + std::to_string(++n) + ".pt5", std::ios::binary) << bytes;
  };
  const uint32_t m = u32_at(whole, 4);
  put_bytes(whole.substr(0, m + 30 + (whole.size() - m - 30) / 2));
  std::string shifted = whole;
  put_u32(shifted, 4, m + 12);
  put_bytes(shifted);
  std::string shared = whole;
  const uint32_t types = ((uint32_t{static_cast<uint8_t>(whole[m + 28])} << 8) | static_cast<uint8_t>(whole[m + 29])) + 1;
  for (uint32_t t = 0; t < types; ++t) {
    const std::size_t e = m + 30 + 8 * t;
    if (whole.compare(e, 4, "APla") != 0) continue;
    const std::size_t refs = m + 28 + ((static_cast<uint8_t>(whole[e + 6]) << 8) | static_cast<uint8_t>(whole[e + 7]));
    put_u32(shared, refs + 12 + 4, u32_at(whole, refs + 4));
  }
  put_bytes(shared);
  return 0;
}
