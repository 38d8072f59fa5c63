// The chunk layer of the VIP project file: headers, bounded fields, walks.
#include "formats/edl/vip_chunks.h"

#include <algorithm>

namespace edl {

using model::ByteCursor;

// Clamps limit to the file first, so a parent's end never reaches past the bytes; the chunk is
// `ok` only when the cursor read all 8 header bytes.
VipChunk VipFile::chunk_at(uint64_t pos, uint64_t limit) const {
  VipChunk c;
  limit = std::min<uint64_t>(limit, bytes_.size());
  // Checking pos > limit first keeps the unsigned limit - pos from wrapping around.
  if (pos > limit || limit - pos < 8) return c;
  ByteCursor cur(bytes_.data(), static_cast<std::size_t>(limit));
  cur.seek(pos);
  c.start = pos;
  std::string_view raw = cur.bytes(4);
  const std::size_t nul = raw.find('\0');
  c.id = std::string(nul == std::string_view::npos ? raw : raw.substr(0, nul));
  c.size = cur.u32le();
  c.data = pos + 8;
  // The size field is 32 bits and data is 64 bits, so data + size cannot wrap. For example, data
  // 20, size 1000 and limit 100 give end 100 and avail() 80.
  c.end = std::min<uint64_t>(c.data + c.size, limit);
  c.ok = cur.ok();
  return c;
}

std::string VipFile::list_type(const VipChunk& c) const {
  std::string_view raw = field(c, 0, 4);
  if (raw.size() < 4) return std::string();
  const std::size_t nul = raw.find('\0');
  return std::string(nul == std::string_view::npos ? raw : raw.substr(0, nul));
}

std::string_view VipFile::field(const VipChunk& c, uint64_t off, uint64_t width) const {
  // When off lies at or past avail(), the result is empty. Otherwise at most avail() - off bytes
  // are taken, so a field near the chunk's end comes back short.
  if (!c.ok || off >= c.avail()) return std::string_view();
  const uint64_t take = std::min<uint64_t>(width, c.avail() - off);
  return bytes_.substr(static_cast<std::size_t>(c.data + off), static_cast<std::size_t>(take));
}

uint8_t VipFile::u8(const VipChunk& c, uint64_t off) const {
  std::string_view v = field(c, off, 1);
  return v.size() == 1 ? static_cast<uint8_t>(v[0]) : 0;
}

uint16_t VipFile::u16(const VipChunk& c, uint64_t off) const {
  std::string_view v = field(c, off, 2);
  if (v.size() < 2) return 0;
  ByteCursor cur(v);
  return cur.u16le();
}

uint32_t VipFile::u32(const VipChunk& c, uint64_t off) const {
  std::string_view v = field(c, off, 4);
  if (v.size() < 4) return 0;
  ByteCursor cur(v);
  return cur.u32le();
}

uint64_t VipFile::after_rounded(const VipChunk& c) {
  // An odd size is rounded up to even, for example data 20 and size 7 give 28. The result is not
  // cut to any limit, so it can lie past the file; the next chunk_at then fails.
  return c.data + c.size + (c.size & 1);
}

uint64_t VipFile::after_padded(const VipChunk& c, uint64_t limit) const {
  uint64_t next = c.end;
  limit = std::min<uint64_t>(limit, bytes_.size());
  // The pad byte is skipped only when the chunk was not cut short and that byte is zero, so a
  // missing pad does not eat the next chunk's id.
  if ((c.size & 1) != 0 && next == c.data + c.size && next < limit && bytes_[static_cast<std::size_t>(next)] == 0)
    ++next;
  return next;
}

VipChunk VipFile::find_chunk(uint64_t pos, std::string_view id) const {
  // The loop ends because each step moves at least 8 bytes forward, and chunk_at fails once fewer
  // than 8 bytes remain.
  for (;;) {
    VipChunk c = chunk_at(pos, bytes_.size());
    if (!c.ok) return VipChunk();
    if (c.id == id) return c;
    pos = after_rounded(c);  // always at least 8 further on
  }
}

VipChunk VipFile::find_list(uint64_t pos, std::string_view type) const {
  for (;;) {
    VipChunk c = chunk_at(pos, bytes_.size());
    if (!c.ok) return VipChunk();
    if (c.id == "LIST" && list_type(c) == type) return c;
    pos = after_rounded(c);
  }
}

bool VIP_HEADER_OK(std::string_view bytes) {
  return bytes.size() >= 16 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "SEKD" &&
         bytes.substr(12, 4) == "SVIP";
}

VipProject VIP_PROJECT(const VipFile& f) {
  VipProject p;
  // The chunk at offset 12 follows "RIFF", the RIFF size and "SEKD". A missing field in it reads
  // as 0.
  const VipChunk svip = f.chunk_at(12, f.size());
  if (!svip.ok) return p;
  p.svip_size = static_cast<uint32_t>(svip.size);
  p.samplerate = f.s32(svip, 16);
  p.version = f.u16(svip, 384);
  // The walk for "PROI" starts right behind the "SVIP" data (not rounded).
  const VipChunk proi = f.find_chunk(svip.data + svip.size, "PROI");
  if (!proi.ok) return p;
  p.has_proi = true;
  p.start_rate = f.s32(proi, 20);
  p.frame_code = f.u16(proi, 56);
  std::string_view upc = f.field(proi, 540, 13);
  const std::size_t nul = upc.find('\0');
  p.upc = std::string(nul == std::string_view::npos ? upc : upc.substr(0, nul));
  p.start_ms = f.u32(proi, 700);
  p.frame_index = f.u16(proi, 724);
  return p;
}

int64_t VIP_START(uint32_t start_ms, int32_t start_rate) {
  if (start_rate <= 0) return 0;
  // For example, 2000 ms at 48000 samples per second gives 96000. The 64-bit product of the two
  // 32-bit values cannot overflow.
  return static_cast<int64_t>(start_ms) * start_rate / 1000;
}

bool VIP_SAMPLERATE_OK(int32_t sr) {
  static constexpr int32_t kRates[] = {44056, 44100, 44144, 47952, 48000, 48048,
                                       88111, 88200, 88288, 95904, 96000, 96096};
  return std::find(std::begin(kRates), std::end(kRates), sr) != std::end(kRates);
}

}  // namespace edl
