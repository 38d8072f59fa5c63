// The chunk layer of the VIP project file (little-endian RIFF of form
// "SEKD"), shared by the VIP reader and the marker export: chunk headers,
// fields read within their chunk, the walks that find "PROI" and the
// lists, and the project start. Every read goes through the bounded byte
// cursor; sizes and offsets are 64-bit, so no size field can move a read
// outside the file or wrap around. Touches no globals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/byte_cursor.h"

namespace edl {

// One chunk as the walks see it. A chunk whose size runs past its parent
// (or the file) is cut to it: `end` never lies behind the parent's end.
struct VipChunk {
  bool ok = false;     // a whole 8-byte header was there
  uint64_t start = 0;  // offset of the id
  std::string id;      // the four characters, ended early by a NUL
  uint64_t size = 0;   // the size field (as written)
  uint64_t data = 0;   // offset of the first data byte
  uint64_t end = 0;    // data + size, cut to the parent's end
  // The bytes of the chunk's data that are really there.
  uint64_t avail() const { return end - data; }
};

class VipFile {
 public:
  explicit VipFile(std::string_view bytes) : bytes_(bytes) {}

  uint64_t size() const { return bytes_.size(); }
  std::string_view bytes() const { return bytes_; }

  // The chunk header at pos inside a parent that ends at limit.
  VipChunk chunk_at(uint64_t pos, uint64_t limit) const;
  // The four bytes after a chunk's size field (a list's type), empty when
  // the chunk holds fewer than four data bytes.
  std::string list_type(const VipChunk& c) const;

  // Fields at a data offset of a chunk; 0 or empty when the field does not
  // lie wholly inside the chunk's bytes.
  uint8_t u8(const VipChunk& c, uint64_t off) const;
  uint16_t u16(const VipChunk& c, uint64_t off) const;
  uint32_t u32(const VipChunk& c, uint64_t off) const;
  int32_t s32(const VipChunk& c, uint64_t off) const { return static_cast<int32_t>(u32(c, off)); }
  // The raw bytes of a text field: from off, at most width bytes, cut at
  // the chunk's end (not yet at a NUL).
  std::string_view field(const VipChunk& c, uint64_t off, uint64_t width) const;

  // Top-level walk: the position after a chunk, its size rounded up to even.
  static uint64_t after_rounded(const VipChunk& c);
  // Walk inside a list: the position after a chunk, and past one pad byte
  // when the size is odd and that byte is zero.
  uint64_t after_padded(const VipChunk& c, uint64_t limit) const;

  // The top-level walk from pos for a chunk of this id (an empty chunk
  // when there is none).
  VipChunk find_chunk(uint64_t pos, std::string_view id) const;
  // The top-level walk from pos for "LIST" of this type.
  VipChunk find_list(uint64_t pos, std::string_view type) const;

 private:
  std::string_view bytes_;
};

// Whether the file begins "RIFF" size "SEKD" "SVIP".
bool VIP_HEADER_OK(std::string_view bytes);

// The values of the "SVIP" and "PROI" chunks the commands use.
struct VipProject {
  uint32_t svip_size = 0;
  int32_t samplerate = 0;   // "SVIP" data offset 16
  uint16_t version = 0;     // "SVIP" data offset 384 (file offset 404)
  bool has_proi = false;
  int32_t start_rate = 0;   // R, "PROI" offset 20
  uint16_t frame_code = 0;  // "PROI" offset 56
  std::string upc;          // "PROI" offset 540, 13 bytes
  uint32_t start_ms = 0;    // V, "PROI" offset 700
  uint16_t frame_index = 0; // "PROI" offset 724
};
VipProject VIP_PROJECT(const VipFile& f);

// The project start in samples: V milliseconds at R samples per second,
// V x R / 1000 rounded down, in 64 bits (0 for a rate that is not
// positive).
int64_t VIP_START(uint32_t start_ms, int32_t start_rate);

// The sample rates a VIP may carry.
bool VIP_SAMPLERATE_OK(int32_t samplerate);

}  // namespace edl
