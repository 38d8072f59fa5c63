// The chunk walk over RIFF and IFF files, shared by the media header reader
// and by the audio steps that copy, split and patch WAV files: bounded,
// positioned reads from an opened file and the list of its chunks.
// Touches no globals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/byte_cursor.h"

namespace model {

class Arena;

class MediaSource;

namespace media {

// How many bytes at the start of a file of size bytes the header reader
// reads first: the whole of a short file, else the first KiB.
std::size_t HEADER_FIRST_BYTES(uint64_t size);

// Positioned, bounded reads. The first bytes of the file are read once and
// served from memory, since nearly every header lies there; the rest is
// read on demand, a short view with what follows it (a chunk's header
// brings its body along, when that is short). A read failure makes the
// views empty (the parse ends).
//
// The bytes are read into blocks that are never cleared first and that
// the next HeaderIo of the thread takes over: a folder of ten thousand
// headers costs ten thousand small reads, not ten thousand fresh buffers.
class HeaderIo {
 public:
  explicit HeaderIo(MediaSource& src);
  ~HeaderIo();
  HeaderIo(const HeaderIo&) = delete;
  HeaderIo& operator=(const HeaderIo&) = delete;
  uint64_t size() const { return size_; }
  MediaSource& source() { return src_; }
  // A cursor over the bytes [offset, offset + n) that exist; its data lives
  // in the head block or in buf, so it stays valid while buf does (and the
  // HeaderIo lives).
  ByteCursor view(uint64_t offset, uint64_t n, std::string& buf);

  // The arena of the record being read, where it has one its metadata is
  // made in (nullptr: on the heap, as the record's own).
  Arena* side_arena() const { return side_arena_; }
  void set_side_arena(Arena* arena) { side_arena_ = arena; }

  // Bytes of the file from at on, in memory of room bytes.
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t room = 0;
    std::size_t size = 0;
    uint64_t at = 0;
  };

 private:
  // Reads n bytes at offset into block (its room grown when short).
  void fill(Block& block, uint64_t offset, std::size_t n);

  MediaSource& src_;
  uint64_t size_;
  Block head_;   // the first read, from offset 0
  Block ahead_;  // the last read past the head
  Arena* side_arena_ = nullptr;
};

// One chunk of a RIFF or IFF body.
struct Chunk {
  std::string id;      // four characters as stored
  uint64_t start;      // position of the id
  uint64_t body;       // position of the body
  uint64_t size;       // declared body size
  uint64_t avail;      // body bytes that exist within the walk's end
};

// Walks the chunk headers from `from` up to `end` (never past the file).
// Every chunk ends past the start of the one before it; a chunk of odd size
// is followed by its pad byte. A chunk whose body runs past the end is the
// last one, with what exists of it. data_size64 replaces the size of a
// "data" chunk (RF64) when given. Big-endian sizes for IFF. The walk ends at
// bytes that are no chunk id (zero fill after the last chunk) and after
// 65,536 chunks.
std::vector<Chunk> WALK_CHUNKS(HeaderIo& io, uint64_t from, uint64_t end, bool big_endian,
                               const uint64_t* data_size64 = nullptr);

// The same into out (cleared first), whose room a caller may keep from one
// walk to the next.
void WALK_CHUNKS_INTO(std::vector<Chunk>& out, HeaderIo& io, uint64_t from, uint64_t end, bool big_endian,
                      const uint64_t* data_size64 = nullptr);

// A chunk list whose room is handed on to the next one of the thread (as
// HeaderIo's blocks are): a folder of ten thousand headers walks its
// chunks into one list, not ten thousand. One made while another lives
// makes its own.
struct KeptChunkList {
  KeptChunkList();
  ~KeptChunkList();
  KeptChunkList(const KeptChunkList&) = delete;
  KeptChunkList& operator=(const KeptChunkList&) = delete;
  std::vector<Chunk> chunks;
};

// Upper case of the ASCII letters (chunk ids are compared this way).
std::string UPPER(std::string s);
// The same in s itself.
void UPPER_IN_PLACE(std::string& s);

// Whether a chunk id is upper (upper case) in any case of its letters, as
// UPPER(id) == upper without the copy. Inline: a header read asks it a
// dozen times a file, each against a name the compiler knows.
inline bool ID_IS(std::string_view id, std::string_view upper) {
  if (id.size() != upper.size()) return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const char ch = id[i] >= 'a' && id[i] <= 'z' ? static_cast<char>(id[i] - 'a' + 'A') : id[i];
    if (ch != upper[i]) return false;
  }
  return true;
}

}  // namespace media

}  // namespace model
