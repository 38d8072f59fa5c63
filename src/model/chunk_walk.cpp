#include "model/chunk_walk.h"

#include <algorithm>

#include "model/media_files.h"

namespace model {

namespace media {

namespace {
// The first read of every file: enough for the RIFF header, fmt, a
// broadcast-wave chunk with its coding history, the data chunk's header and
// the small chunks around it of nearly every file, and the whole of a
// short one (its chunks after the data too). One system call then serves
// the chunk list; a chunk beyond it (the iXML behind a long recording's
// audio) costs one more read.
constexpr uint64_t kHeadBytes = 16384;

// More chunks than any real file holds; a file of tiny chunks ends the walk
// here instead of becoming a list as long as the file is large.
constexpr std::size_t kMaxChunks = 1u << 16;

// A chunk id is four printable ASCII characters. Anything else is what
// follows the last chunk: zeros of a preallocated recording, or junk.
bool is_chunk_id(const std::string& id) {
  return id.size() == 4 && std::all_of(id.begin(), id.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}
}  // namespace

HeaderIo::HeaderIo(MediaSource& src) : src_(src), size_(src.size()) {
  head_.resize(static_cast<std::size_t>(std::min<uint64_t>(size_, kHeadBytes)));
  const int64_t got = head_.empty() ? 0 : src_.read_at(0, head_.data(), head_.size());
  head_.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
}

ByteCursor HeaderIo::view(uint64_t offset, uint64_t n, std::string& buf) {
  if (offset >= size_) return ByteCursor(static_cast<const void*>(""), 0);
  n = std::min(n, size_ - offset);
  if (offset + n <= head_.size()) return ByteCursor(head_.data() + offset, static_cast<std::size_t>(n));
  if (n <= kHeadBytes) {
    // A short view past the head is read with what follows it, and later
    // views in that stretch are served from it. The bytes are copied into
    // buf, so a view stays valid whatever is read after it.
    if (offset < ahead_at_ || offset + n > ahead_at_ + ahead_.size()) {
      ahead_.resize(static_cast<std::size_t>(std::min<uint64_t>(kHeadBytes, size_ - offset)));
      const int64_t got = src_.read_at(offset, ahead_.data(), ahead_.size());
      ahead_.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
      ahead_at_ = offset;
    }
    const uint64_t from = offset - ahead_at_;
    const uint64_t there = from < ahead_.size() ? std::min<uint64_t>(n, ahead_.size() - from) : 0;
    buf.assign(ahead_.data() + from, static_cast<std::size_t>(there));
    return ByteCursor(buf.data(), buf.size());
  }
  buf.resize(static_cast<std::size_t>(n));
  const int64_t got = n ? src_.read_at(offset, buf.data(), buf.size()) : 0;
  buf.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return ByteCursor(buf.data(), buf.size());
}

std::vector<Chunk> WALK_CHUNKS(HeaderIo& io, uint64_t from, uint64_t end, bool big_endian,
                               const uint64_t* data_size64) {
  std::vector<Chunk> out;
  end = std::min(end, io.size());
  std::string buf;
  uint64_t pos = from;
  while (pos < end && end - pos >= 8) {
    ByteCursor c = io.view(pos, 8, buf);
    if (c.size() < 8) break;
    Chunk ch;
    ch.id = c.fourcc();
    if (!is_chunk_id(ch.id) || out.size() == kMaxChunks) break;
    ch.size = big_endian ? c.u32be() : c.u32le();
    // RF64: the data's size is the ds64's, whatever its own field holds
    // (writers leave 0xFFFFFFFF, the low 32 bits or 0 there).
    if (data_size64 != nullptr && UPPER(ch.id) == "DATA") ch.size = *data_size64;
    ch.start = pos;
    ch.body = pos + 8;
    ch.avail = std::min(ch.size, end - ch.body);
    out.push_back(ch);
    if (ch.avail < ch.size) break;
    const uint64_t next = ch.body + ch.size + (ch.size & 1);
    if (next <= pos) break;  // cannot happen with unsigned sizes; kept as the walk's guarantee
    pos = next;
  }
  return out;
}

}  // namespace media

}  // namespace model
