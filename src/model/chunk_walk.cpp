#include "model/chunk_walk.h"

#include <algorithm>

#include "model/media_files.h"

namespace model {

namespace media {

namespace {
// The first read of every file: the RIFF header, fmt, a broadcast-wave
// chunk with a short coding history, a short iXML, the data chunk's header
// and the small chunks around them, which end within the first kilobyte of
// most recordings. What goes on past it comes in one read more, from where
// the walk stands on (kAheadBytes, or the chunk asked for when longer).
// The first read is not larger because the kernel's copy of it is much of
// the cost of a header: a 4 KiB read of ten thousand headers copies 40 MB
// that the header reader never looks at. A file of at most kShortFile
// bytes is read whole instead (its chunks after the audio too): one system
// call then serves the whole chunk list.
constexpr std::size_t kFirstRead = 1024;
constexpr uint64_t kShortFile = 16384;

// A view past the head reads at least this much from where it starts, so
// the header of a chunk behind the audio brings a short body along.
constexpr std::size_t kAheadBytes = 4096;

// Blocks up to this room are handed on to the next HeaderIo of the thread;
// a larger one (a long iXML) goes with its reader.
constexpr std::size_t kKeptRoom = 64 * 1024;

// The blocks of the last HeaderIo of this thread, for the next one. A
// HeaderIo made while another lives finds them taken and makes its own.
thread_local HeaderIo::Block t_spare_head;
thread_local HeaderIo::Block t_spare_ahead;

void keep_spare(HeaderIo::Block& spare, HeaderIo::Block& b) {
  if (spare.room == 0 && b.room <= kKeptRoom) spare = std::move(b);
}

// More chunks than any real file holds; a file of tiny chunks ends the walk
// here instead of becoming a list as long as the file is large.
constexpr std::size_t kMaxChunks = 1u << 16;

// A chunk id is four printable ASCII characters. Anything else is what
// follows the last chunk: zeros of a preallocated recording, or junk.
bool is_chunk_id(std::string_view id) {
  return id.size() == 4 && std::all_of(id.begin(), id.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// The chunk list of the last walk into a kept list, for the next one.
thread_local std::vector<Chunk> t_spare_chunks;
}  // namespace

std::size_t HEADER_FIRST_BYTES(uint64_t size) { return static_cast<std::size_t>(size <= kShortFile ? size : kFirstRead); }

HeaderIo::HeaderIo(MediaSource& src)
    : src_(src), size_(src.size()), head_(std::move(t_spare_head)), ahead_(std::move(t_spare_ahead)) {
  t_spare_head.room = t_spare_ahead.room = 0;
  ahead_.size = 0;
  ahead_.at = 0;
  fill(head_, 0, HEADER_FIRST_BYTES(size_));
}

HeaderIo::~HeaderIo() {
  keep_spare(t_spare_head, head_);
  keep_spare(t_spare_ahead, ahead_);
}

void HeaderIo::fill(Block& b, uint64_t offset, std::size_t n) {
  if (b.room < n) {
    // Not value-initialised: the read writes what is used, and nothing
    // past b.size is ever looked at.
    b.room = std::max(n, kFirstRead);
    b.bytes.reset(new char[b.room]);
  }
  const int64_t got = n ? src_.read_at(offset, b.bytes.get(), n) : 0;
  b.size = got > 0 ? static_cast<std::size_t>(got) : 0;
  b.at = offset;
}

ByteCursor HeaderIo::view(uint64_t offset, uint64_t n, std::string& buf) {
  if (offset >= size_) return ByteCursor(static_cast<const void*>(""), 0);
  n = std::min(n, size_ - offset);
  if (offset + n <= head_.size) return ByteCursor(head_.bytes.get() + offset, static_cast<std::size_t>(n));
  // Past the head: served from the last read there when it holds the
  // bytes, else read with what follows them. The bytes are copied into
  // buf, so a view stays valid whatever is read after it.
  if (offset < ahead_.at || offset + n > ahead_.at + ahead_.size)
    fill(ahead_, offset, static_cast<std::size_t>(std::max<uint64_t>(n, std::min<uint64_t>(kAheadBytes, size_ - offset))));
  const uint64_t from = offset - ahead_.at;
  const uint64_t there = from < ahead_.size ? std::min<uint64_t>(n, ahead_.size - from) : 0;
  buf.assign(ahead_.bytes.get() + from, static_cast<std::size_t>(there));
  return ByteCursor(buf.data(), buf.size());
}

std::vector<Chunk> WALK_CHUNKS(HeaderIo& io, uint64_t from, uint64_t end, bool big_endian,
                               const uint64_t* data_size64) {
  std::vector<Chunk> out;
  // Room for the chunks of a usual broadcast-wave file at once (fmt, bext,
  // iXML, data and a few more), not three growths on the way.
  out.reserve(8);
  WALK_CHUNKS_INTO(out, io, from, end, big_endian, data_size64);
  return out;
}

KeptChunkList::KeptChunkList() : chunks(std::move(t_spare_chunks)) {
  t_spare_chunks.clear();
  chunks.clear();
  if (chunks.capacity() == 0) chunks.reserve(8);
}

KeptChunkList::~KeptChunkList() {
  // A list grown past a usual file's goes with it.
  if (t_spare_chunks.capacity() == 0 && chunks.capacity() <= 64) t_spare_chunks = std::move(chunks);
}

void WALK_CHUNKS_INTO(std::vector<Chunk>& out, HeaderIo& io, uint64_t from, uint64_t end, bool big_endian,
                      const uint64_t* data_size64) {
  out.clear();
  end = std::min(end, io.size());
  std::string buf;
  uint64_t pos = from;
  while (pos < end && end - pos >= 8) {
    ByteCursor c = io.view(pos, 8, buf);
    if (c.size() < 8) break;
    const std::string_view id = c.bytes(4);
    if (!is_chunk_id(id) || out.size() == kMaxChunks) break;
    Chunk& ch = out.emplace_back();
    ch.id.assign(id);
    ch.size = big_endian ? c.u32be() : c.u32le();
    // RF64: the data's size is the ds64's, whatever its own field holds
    // (writers leave 0xFFFFFFFF, the low 32 bits or 0 there).
    if (data_size64 != nullptr && ID_IS(ch.id, "DATA")) ch.size = *data_size64;
    ch.start = pos;
    ch.body = pos + 8;
    ch.avail = std::min(ch.size, end - ch.body);
    if (ch.avail < ch.size) break;
    const uint64_t next = ch.body + ch.size + (ch.size & 1);
    if (next <= pos) break;  // cannot happen with unsigned sizes; kept as the walk's guarantee
    pos = next;
  }
}

}  // namespace media

}  // namespace model
