// The PTX container: scrambling, chunk framing, the chunk register and the
// fooder as written, the image in memory or streamed.
#include "formats/protools/ptx_container.h"

#include <algorithm>
#include <limits>

#include "model/ui_port.h"

namespace protools {

// ---- scrambling ----------------------------------------------------------------------

uint8_t PTX_DELTA(uint8_t type, uint8_t key) {
  // Both multipliers are odd, so exactly one i gives the key byte.
  const unsigned mul = type == PTX_BLOCK_SCRAMBLE ? 11 : 53;
  // The search stops at the i whose product with the multiplier gives the key. For example, block
  // type with key 11: 1 × 11 = 11, so i is 1 and the delta is (256 − 1) % 256 = 255. For the other
  // type, key 53 also gives i = 1, and the delta is 1.
  unsigned i = 0;
  while (i < 256 && (i * mul) % 256 != key) ++i;
  return static_cast<uint8_t>(type == PTX_BLOCK_SCRAMBLE ? (256 - i) % 256 : i);
}

std::array<uint8_t, 256> PTX_TABLE(uint8_t type, uint8_t key) {
  const unsigned delta = PTX_DELTA(type, key);
  std::array<uint8_t, 256> t{};
  // Entry 0 is always 0, whatever the delta. With delta 255, t[1] = 255 and t[2] = 254.
  for (unsigned j = 0; j < 256; ++j) t[j] = static_cast<uint8_t>((j * delta) % 256);
  return t;
}

void PTX_SCRAMBLE(char* image, std::size_t size, uint8_t type, uint8_t key,
                  const std::function<void(std::size_t)>& progress) {
  // The 20 header bytes are never touched, so an image no longer than the header has nothing to
  // do.
  if (size <= PTX_HEADER_SIZE) return;
  const std::array<uint8_t, 256> t = PTX_TABLE(type, key);
  auto* b = reinterpret_cast<uint8_t*>(image);
  constexpr std::size_t kStep = 64 * 1024;
  if (type == PTX_BLOCK_SCRAMBLE) {
    // One table entry per 4096-byte block: XOR whole runs with one value.
    std::size_t p = PTX_HEADER_SIZE;
    while (p < size) {
      // A block runs to the next 4096 boundary or the image end. The first pass, from 20, ends at
      // 4096 and uses t[0] = 0, so the first block stays as it is. Block indexes wrap at 256, so
      // the pattern repeats every 1 MiB.
      const std::size_t block_end = std::min(size, (p / 4096 + 1) * 4096);
      const uint8_t x = t[(p / 4096) % 256];
      if (x != 0)
        for (std::size_t q = p; q < block_end; ++q) b[q] ^= x;
      // 4096 divides 64 KiB, so a block ends on a 64 KiB multiple exactly when it crosses one, and
      // progress is told once per multiple.
      if (progress && (block_end / kStep != p / kStep)) progress(block_end);
      p = block_end;
    }
  } else {
    for (std::size_t p = PTX_HEADER_SIZE; p < size; ++p) {
      // The table is indexed by the absolute position, so bytes at multiples of 256 are left
      // unchanged.
      b[p] ^= t[p % 256];
      if (progress && p % kStep == 0) progress(p);
    }
  }
}

void PTX_SCRAMBLE_PART(char* bytes, std::size_t n, uint64_t at, uint8_t type, const std::array<uint8_t, 256>& t) {
  auto* b = reinterpret_cast<uint8_t*>(bytes);
  const uint64_t end = at + n;
  // Positions are absolute and b is offset by at. A slice therefore gets the same bytes it would
  // get in a whole-image scramble, which lets the streamed blocks and patches be scrambled one by
  // one. A slice that lies wholly in the header is left alone.
  uint64_t p = std::max<uint64_t>(at, PTX_HEADER_SIZE);
  if (type == PTX_BLOCK_SCRAMBLE) {
    while (p < end) {
      const uint64_t block_end = std::min<uint64_t>(end, (p / 4096 + 1) * 4096);
      const uint8_t x = t[(p / 4096) % 256];
      if (x != 0)
        for (uint64_t q = p; q < block_end; ++q) b[q - at] ^= x;
      p = block_end;
    }
  } else {
    for (; p < end; ++p) b[p - at] ^= t[p % 256];
  }
}

// ---- reading ---------------------------------------------------------------------------

std::string PTX_STRING(model::ByteCursor& c) {
  // A cursor that failed, before or after the count is read, gives "" instead of throwing.
  if (c.failed()) return {};
  const uint32_t n = c.u32le();
  if (c.failed()) return {};
  if (n > c.remaining()) throw PtxReadBeyond{c.pos()};
  return std::string(c.bytes(n));
}

ChunkHead READ_CHUNK_HEAD(model::ByteCursor& c) {
  ChunkHead h;
  h.mark = c.u8();
  h.kind = c.u16le();
  h.size = c.u32le();
  // The base is taken before the content type is read, so the 2 type bytes count inside size.
  h.base = c.pos();
  h.type = c.u16le();
  // complete is set only if all five reads stayed within the cursor.
  h.complete = c.ok();
  return h;
}

model::ByteCursor CHUNK_BODY(model::ByteCursor& c, const ChunkHead& h) {
  // The payload runs from after the content type to base + size.
  const uint64_t body = h.size >= 2 ? h.size - 2 : 0;
  return c.sub(body);
}

std::string HEX2(unsigned v) {
  static const char* const kDigits = "0123456789ABCDEF";
  // Only the low byte is shown: 0x1AB gives "AB".
  return {kDigits[(v >> 4) & 15], kDigits[v & 15]};
}

// ---- writing --------------------------------------------------------------------------

namespace {

void put_u16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
void put_u32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

// The path length written is the step count plus one. Each instance is a 1, then its byte length
// (4 per offset), its offset count, the offsets and 6 zero bytes.
void PUT_FOODER_ENTRY(std::string& out, const FooderEntry& e) {
  put_u32(out, static_cast<uint32_t>(e.steps.size() + 1));
  put_u16(out, e.type);
  put_u32(out, 0xFFFFFFFFu);
  out.push_back(static_cast<char>(e.flag));
  put_u32(out, e.number);
  for (const auto& [type, enclosing] : e.steps) {
    put_u16(out, type);
    put_u32(out, enclosing);
    out.append(5, '\0');
  }
  put_u32(out, static_cast<uint32_t>(e.instances.size()));
  for (const auto& offsets : e.instances) {
    out.push_back(1);
    put_u16(out, static_cast<uint16_t>(4 * offsets.size()));
    put_u16(out, static_cast<uint16_t>(offsets.size()));
    for (uint32_t o : offsets) put_u32(out, o);
    out.append(6, '\0');
  }
}

bool HAS_SIDE_STREAM(uint16_t type) {
  switch (type) {
    case 0x1015: case 0x2519: case 0x1040: case 0x1054: case 0x2016: case 0x206a:
    case 0x2587: case 0x2597: case 0x2624: case 0x242e: case 0x2430:
      return true;
    default:
      return false;
  }
}

void PtxImage::scramble_with(uint8_t type, uint8_t key) {
  type_ = type;
  key_ = key;
  // The table is built once here, so each streamed block and each patch reuses it. This call must
  // come before the first block is handed on, or earlier blocks use the table held then.
  table_ = PTX_TABLE(type, key);
}

void PtxImage::stream_to(PtxSink& sink, std::size_t block) {
  sink_ = &sink;
  // A block of 0 becomes 1. The extra 64 KiB of room covers a put that runs past the block before
  // spill hands it on. The closing spill hands on at once bytes already gathered beyond the block.
  spill_at_ = std::max<std::size_t>(block, 1);
  bytes.reserve(spill_at_ + 64 * 1024);
  spill();
}

void PtxImage::reserve(std::size_t more) {
  if (sink_ == nullptr) bytes.reserve(bytes.size() + more);
}

void PtxImage::hand_on() {
  if (sink_ == nullptr || bytes.empty()) return;
  // A file past the 32-bit offsets fails at its end: the rest is not
  // written out meanwhile.
  if (size() <= std::numeric_limits<uint32_t>::max()) {
    PTX_SCRAMBLE_PART(bytes.data(), bytes.size(), base_, type_, table_);
    sink_->append(bytes);
    handed_ = size();
  }
  // base_ moves on even when the bytes are dropped, so size() and patch positions keep counting
  // file positions. handed_ stops growing, though, so later patches below base_ reach the sink no
  // more.
  base_ += bytes.size();
  bytes.clear();
}

void PtxImage::patch(std::size_t at, const char* b, std::size_t n) {
  std::size_t i = 0;
  // In memory base_ stays 0, so the whole patch goes into bytes. While streaming, a patch may
  // straddle a block already handed on and the one still held, so it is split at base_.
  if (at < base_) {
    // Handed on already: written in place, scrambled as the rest.
    char out[8];
    const std::size_t k = std::min(n, base_ - at);
    std::copy(b, b + k, out);
    PTX_SCRAMBLE_PART(out, k, at, type_, table_);
    // The head is written only if it lies wholly within what the sink has.
    if (at + k <= handed_) sink_->write_at(at, std::string_view(out, k));
    i = k;
  }
  for (; i < n; ++i) bytes[at + i - base_] = b[i];
}

void PtxImage::patch_u16(std::size_t at, uint16_t v) {
  const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  patch(at, b, 2);
}

void PtxImage::patch_u32(std::size_t at, uint32_t v) {
  const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                     static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
  patch(at, b, 4);
}

std::string PtxImage::finish() {
  if (sink_ != nullptr) {
    hand_on();
    return {};
  }
  // The table is rebuilt from type_ and key_, and the whole image is scrambled at once and moved
  // out.
  PTX_SCRAMBLE(bytes.data(), bytes.size(), type_, key_);
  return std::move(bytes);
}

std::size_t PtxImage::begin_chunk(uint16_t kind, uint16_t type) {
  const std::size_t start = size();
  // The header is 9 bytes, with the size field at start + 3.
  u8('Z');
  u16(kind);
  u32(0);
  u16(type);
  return start;
}

void PtxImage::end_chunk(std::size_t start) {
  // The size counts from after the size field to the image end, type included. A chunk at 100 with
  // the image at 150 gets 43.
  patch_u32(start + 3, static_cast<uint32_t>(size() - start - 7));
}

void PtxImage::STORECHUNK(uint32_t offset, uint16_t type, uint32_t path_len, uint8_t flag, uint32_t number,
                          uint32_t instances) {
  // count_ numbers records from 1 and also counts the entries from count_extra_entry.
  ++count_;
  const Record r{count_, type, offset, path_len, flag, number, instances};
  // Sorted by content type; a record goes in front of the first of its
  // type, so equal types stand newest first.
  auto at = std::lower_bound(reg_.begin(), reg_.end(), type,
                             [](const Record& x, uint16_t t) { return x.type < t; });
  reg_.insert(at, r);
  model::ui().log_text(std::to_string(count_) + "  " + HEX2(type >> 8) + " " + HEX2(type & 0xFF) + "   " +
                       std::to_string(offset));
}

void PtxImage::write_fooder() {
  // Field 27 gets the fooder chunk's own start, read before begin_chunk adds to the size.
  patch_u32(PTX_FOODER_FIELD, static_cast<uint32_t>(size()));
  const std::size_t start = begin_chunk(2, 0x0002);
  // The count written is count_, not reg_.size(), so prebuilt extra entries are included.
  u32(static_cast<uint32_t>(count_));
  for (const Record& r : reg_) {
    // A record of a side-stream type writes no entry of its own. The first record of the type
    // appends the whole prebuilt stream and erases it, so later records of that type add nothing.
    if (HAS_SIDE_STREAM(r.type)) {
      auto it = side_.find(r.type);
      if (it != side_.end()) {
        raw(it->second);
        side_.erase(it);
      }
      continue;
    }
    u32(r.path_len);
    u16(r.type);
    u32(0xFFFFFFFFu);
    u8(r.flag);
    u32(r.entry_number);
    u32(r.instances);
    // Each instance repeats the chunk's own offset.
    for (uint32_t i = 0; i < r.instances; ++i) {
      raw(std::string_view("\x01\x04\x00\x01\x00", 5));
      u32(r.offset);
      zeros(6);
    }
  }
  end_chunk(start);
}

}  // namespace protools
