// Hand-built PTX files for tests, fuzz seeds and benchmarks: a byte writer
// with nested chunks whose sizes are filled in, and a whole-file frame
// (header, header chunk, the chunks, a fooder listing each top-level chunk)
// that can scramble the body with any type and key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/protools/ptx_container.h"

namespace testing_support {

class PtxBytes {
 public:
  PtxBytes& u8(uint8_t v) {
    b_.push_back(static_cast<char>(v));
    return *this;
  }
  PtxBytes& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
  PtxBytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  PtxBytes& u64(uint64_t v) { return u32(static_cast<uint32_t>(v)).u32(static_cast<uint32_t>(v >> 32)); }
  PtxBytes& str(std::string_view s) {
    u32(static_cast<uint32_t>(s.size()));
    b_.append(s);
    return *this;
  }
  PtxBytes& raw(std::string_view s) {
    b_.append(s);
    return *this;
  }
  PtxBytes& zeros(std::size_t n) {
    b_.append(n, '\0');
    return *this;
  }
  // A chunk of the given content type around body, size filled in.
  PtxBytes& chunk(uint16_t type, const PtxBytes& body, uint16_t kind = 1) {
    u8('Z').u16(kind).u32(static_cast<uint32_t>(body.size() + 2)).u16(type);
    b_.append(body.b_);
    return *this;
  }
  // A chunk whose size field says size, whatever follows.
  PtxBytes& chunk_head(uint16_t type, uint32_t size, uint8_t mark = 'Z', uint16_t kind = 1) {
    return u8(mark).u16(kind).u32(size).u16(type);
  }
  std::size_t size() const { return b_.size(); }
  const std::string& bytes() const { return b_; }

 private:
  std::string b_;
};

// The little-endian u32 at `at` of an image, and one written there (sizes
// and counts read back or damaged).
inline uint32_t PtxU32At(const std::string& b, std::size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + static_cast<std::size_t>(i)]);
  return v;
}
inline void PtxPutU32(std::string& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}

struct PtxFileOptions {
  uint8_t scramble = 5;
  uint8_t key = 0;
  bool fooder = true;       // a fooder listing each top-level chunk
  uint8_t byte17 = 0;       // 01 marks the big-endian sessions
};

// The offsets of the top-level chunks of a run of chunks starting at from.
inline std::vector<std::pair<uint16_t, uint32_t>> PtxTopChunks(const std::string& img, std::size_t from) {
  std::vector<std::pair<uint16_t, uint32_t>> out;
  std::size_t p = from;
  while (p + 9 <= img.size() && img[p] == 'Z') {
    const auto byte = [&](std::size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(img[i])); };
    const uint32_t size = byte(p + 3) | byte(p + 4) << 8 | byte(p + 5) << 16 | byte(p + 6) << 24;
    out.emplace_back(static_cast<uint16_t>(byte(p + 7) | byte(p + 8) << 8), static_cast<uint32_t>(p));
    p += 7 + static_cast<std::size_t>(size);
  }
  return out;
}

// A whole file around chunks (top-level chunks as PtxBytes makes them).
inline std::string PtxFile(const PtxBytes& chunks, const PtxFileOptions& o = {}) {
  PtxBytes f;
  f.u8(3).raw("0010111100101011").u8(o.byte17).u8(o.scramble).u8(o.key);
  f.u8('Z').u8(1).u8(0).u32(4).u32(0);
  f.raw(chunks.bytes());
  std::string img = f.bytes();
  if (o.fooder) {
    const auto top = PtxTopChunks(img, protools::PTX_FIRST_CHUNK);
    const uint32_t at = static_cast<uint32_t>(img.size());
    for (int i = 0; i < 4; ++i) img[protools::PTX_FOODER_FIELD + i] = static_cast<char>((at >> (8 * i)) & 0xFF);
    PtxBytes body;
    body.u32(static_cast<uint32_t>(top.size()));
    std::string entries;
    for (const auto& [type, offset] : top) protools::PUT_FOODER_ENTRY(entries, {type, 0, 0, {}, {{offset}}});
    body.raw(entries);
    PtxBytes fooder;
    fooder.chunk(0x0002, body, 2);
    img += fooder.bytes();
  }
  protools::PTX_SCRAMBLE(img.data(), img.size(), o.scramble, o.key);
  return img;
}

}  // namespace testing_support
