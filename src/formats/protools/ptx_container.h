// The PTX container, shared by the reader and the writer: the 20-byte file
// header, the scrambling of the body, the chunk framing ('Z', kind, size,
// content type), the header chunk that points at the fooder, and the fooder
// itself, the index of every content chunk. The writer builds the plain
// file (PtxImage) with its chunk register, in memory or handed to the save
// target block by block as it grows; the reader unscrambles its image in
// place and walks it (ptx_read.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/byte_cursor.h"

namespace protools {

// ---- file header and scrambling ----------------------------------------------

inline constexpr std::size_t PTX_HEADER_SIZE = 20;
// The header chunk (5A 01 00, size 4, fooder offset) at position 20.
inline constexpr std::size_t PTX_HEADER_CHUNK = 20;
inline constexpr std::size_t PTX_FOODER_FIELD = 27;
// Where the first content chunk starts.
inline constexpr std::size_t PTX_FIRST_CHUNK = 31;
// The scramble type our writer uses (one table entry per 4096-byte block).
inline constexpr uint8_t PTX_BLOCK_SCRAMBLE = 5;

// The delta of the scramble table for a scramble type and key byte.
uint8_t PTX_DELTA(uint8_t type, uint8_t key);

// The scramble table: t[j] = j x delta mod 256.
std::array<uint8_t, 256> PTX_TABLE(uint8_t type, uint8_t key);

// Scrambles (or unscrambles: the same XOR) bytes 20 to the end of a whole
// file image in place, with the type and key given. progress, when set, is
// told the position every 64 KiB.
void PTX_SCRAMBLE(char* image, std::size_t size, uint8_t type, uint8_t key,
                  const std::function<void(std::size_t)>& progress = {});

// The same for n bytes of a file that stand at position at of it, with the
// table of PTX_TABLE (bytes before position 20 stay as they are).
void PTX_SCRAMBLE_PART(char* bytes, std::size_t n, uint64_t at, uint8_t type, const std::array<uint8_t, 256>& t);

// ---- reading ------------------------------------------------------------------------

// A string ran past the chunk that holds it: the load stops with the file
// access error.
struct PtxReadBeyond {
  uint64_t position;
};

// A PTX string: a u32 byte count and the bytes. A count past the cursor's
// end throws PtxReadBeyond; a cursor that already failed gives "".
std::string PTX_STRING(model::ByteCursor& c);

// One chunk header as read: mark, kind, size, the position after the size
// field (the base; the chunk ends at base + size) and the content type.
struct ChunkHead {
  uint8_t mark = 0;
  uint16_t kind = 0;
  uint32_t size = 0;
  uint64_t base = 0;
  uint16_t type = 0;
  bool complete = false;  // all nine bytes were there
  uint64_t end() const { return base + size; }
  bool is(uint16_t t) const { return complete && mark == 'Z' && type == t; }
};

// Reads a chunk header at the cursor's position (base is relative to the
// cursor's own start).
ChunkHead READ_CHUNK_HEAD(model::ByteCursor& c);

// The cursor over the payload of a chunk whose header was just read (after
// the content type up to the chunk's end, cut short at the data's end);
// the outer cursor moves to the chunk's end (or fails when it lies past).
model::ByteCursor CHUNK_BODY(model::ByteCursor& c, const ChunkHead& h);

// Two upper-case hex digits.
std::string HEX2(unsigned v);

// ---- writing ------------------------------------------------------------------------

// One entry of the fooder as the side streams prebuild them.
struct FooderEntry {
  uint16_t type = 0;
  uint8_t flag = 0;
  uint32_t number = 0;
  std::vector<std::pair<uint16_t, uint32_t>> steps;  // inner type, enclosing offset
  std::vector<std::vector<uint32_t>> instances;      // offsets per instance
};

// Appends one fooder entry in its file form.
void PUT_FOODER_ENTRY(std::string& out, const FooderEntry& e);

// The content types whose fooder entries a family prebuilds in a side
// stream.
bool HAS_SIDE_STREAM(uint16_t type);

// Where a file being written goes as it is made: its bytes (scrambled) in
// file order, and bytes written again over some already handed on (a
// length field filled in when its chunk ends).
class PtxSink {
 public:
  virtual ~PtxSink() = default;
  virtual void append(std::string_view bytes) = 0;
  virtual void write_at(uint64_t at, std::string_view bytes) = 0;
};

// The plain image of a file being written, with its chunk register.
// Positions are those of the whole file. The image is built in memory, or
// with stream_to() handed to a sink in blocks as it grows, scrambled on
// the way out: only the last block stays in memory, and a patch of a byte
// already handed on is written in place.
class PtxImage {
 public:
  // The image in memory: the whole file, or while streaming the part from
  // the last block handed on. The writers go through the members below,
  // which know the file's positions.
  std::string bytes;

  // The scrambling of the file (before its first byte).
  void scramble_with(uint8_t type, uint8_t key);
  // From now on the bytes go to sink, scrambled, each time a block of
  // block bytes has gathered.
  void stream_to(PtxSink& sink, std::size_t block = kStreamBlock);
  static constexpr std::size_t kStreamBlock = std::size_t{1} << 20;

  std::size_t size() const { return base_ + bytes.size(); }
  // Room for more bytes ahead (in memory only; a stream keeps its block).
  void reserve(std::size_t more);
  void u8(uint8_t v) {
    bytes.push_back(static_cast<char>(v));
    spill();
  }
  void u16(uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    put(b, 2);
  }
  void u32(uint32_t v) {
    const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
    put(b, 4);
  }
  void u64(uint64_t v) {
    u32(static_cast<uint32_t>(v));
    u32(static_cast<uint32_t>(v >> 32));
  }
  void raw(std::string_view b) { put(b.data(), b.size()); }
  void zeros(std::size_t n) {
    bytes.append(n, '\0');
    spill();
  }
  void str(std::string_view s) {
    u32(static_cast<uint32_t>(s.size()));
    raw(s);
  }
  void patch_u16(std::size_t at, uint16_t v);
  void patch_u32(std::size_t at, uint32_t v);

  // Writes 'Z', kind, a size of 0 and the content type; returns the
  // chunk's start for end_chunk.
  std::size_t begin_chunk(uint16_t kind, uint16_t type);
  // The length fix-up: the size field of the chunk at start gets the bytes
  // from after it to the image end.
  void end_chunk(std::size_t start);

  // The end of the file: the image in memory scrambled and given away,
  // or (streaming) the last block handed on and "".
  std::string finish();

  // SAVE_PTX.STORECHUNK: registers a chunk (offset of its 'Z') and shows
  // the register line in the log window.
  void STORECHUNK(uint32_t offset, uint16_t type, uint32_t path_len, uint8_t flag, uint32_t number,
                  uint32_t instances);
  // A fooder entry that a family prebuilds beyond its registered one.
  void count_extra_entry() { ++count_; }
  // The side stream of a content type.
  std::string& side(uint16_t type) { return side_[type]; }

  // The register count: the number of fooder entries that will be written.
  int32_t register_count() const { return count_; }
  struct Record {
    int32_t number;
    uint16_t type;
    uint32_t offset, path_len;
    uint8_t flag;
    uint32_t entry_number, instances;
  };
  const std::vector<Record>& records() const { return reg_; }

  // The fooder offset into the header chunk, then the fooder.
  void write_fooder();

 private:
  void put(const char* b, std::size_t n) {
    bytes.append(b, n);
    spill();
  }
  // Hands the block on once it is full (streaming only).
  void spill() {
    if (bytes.size() >= spill_at_) hand_on();
  }
  void hand_on();
  void patch(std::size_t at, const char* b, std::size_t n);

  std::size_t base_ = 0;
  std::size_t handed_ = 0;  // the bytes the sink has
  std::size_t spill_at_ = static_cast<std::size_t>(-1);
  PtxSink* sink_ = nullptr;
  std::array<uint8_t, 256> table_{};
  uint8_t type_ = 0, key_ = 0;
  std::vector<Record> reg_;  // sorted by content type, equal ones newest first
  int32_t count_ = 0;
  std::map<uint16_t, std::string> side_;
};

}  // namespace protools
