// Shared pieces of the media header reader's branches (WAV, AIFF, MXF):
// bounded reads from the opened file, a chunk walker and the text helpers
// of the broadcast-wave description. Not for use outside the reader.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/byte_cursor.h"
#include "model/type_deklaration.h"

namespace model {

class MediaSource;

namespace media {

// Positioned, bounded reads. The first bytes of the file are read once and
// served from memory, since nearly every header lies there; the rest is
// read on demand. A read failure makes the views empty (the parse ends).
class HeaderIo {
 public:
  explicit HeaderIo(MediaSource& src);
  uint64_t size() const { return size_; }
  MediaSource& source() { return src_; }
  // A cursor over the bytes [offset, offset + n) that exist; its data lives
  // in the head buffer or in buf, so it stays valid while buf does.
  ByteCursor view(uint64_t offset, uint64_t n, std::string& buf);

 private:
  MediaSource& src_;
  uint64_t size_;
  std::string head_;
};

// What a media header may say: a rate of 1 Hz to 10 MHz and 1 to 65,535
// channels. Anything else makes the file's header bad: the branch reports
// it (BAD_HEADER) and leaves rate, channels, bits and length at 0, so no
// record carries a wrapped value. A channel count above what the record
// holds (255) is kept at 255.
inline bool HEADER_VALUES_OK(uint64_t rate, uint64_t channels) {
  return rate >= 1 && rate <= 10000000 && channels >= 1 && channels <= 65535;
}
inline uint8_t CHANNELS_OF(uint64_t channels) { return channels > 255 ? 255 : static_cast<uint8_t>(channels); }
void BAD_HEADER(const std::string& path, uint64_t rate, uint64_t channels);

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
// "data" chunk (RF64) when given. Big-endian sizes for IFF.
std::vector<Chunk> WALK_CHUNKS(HeaderIo& io, uint64_t from, uint64_t end, bool big_endian,
                               const uint64_t* data_size64 = nullptr);

std::string UPPER(std::string s);
std::string LOWER(std::string s);

// The lower-case extension of a path, with its dot ("" without one).
std::string EXTENSION(const std::string& path);

// Key and value of one description line: the key runs from the second
// character to before the first "=", in upper case; the value is what
// follows the first "=", or the whole line without one.
void DESCRIPTION_KEY(const std::string& line, std::string& key, std::string& value);

// The name cleaning of the originator fields.
void CLEAN_ORIGINATOR(std::string& s);

}  // namespace media

// The branches, called by the frame with the file open.
void READ_WAV_BRANCH(media::HeaderIo& io, const std::string& path, audioliste& rec, bool rf64);
void READ_AIFF_BRANCH(media::HeaderIo& io, const std::string& path, audioliste& rec);
void READ_MXF_BRANCH(media::HeaderIo& io, const std::string& path, audioliste& rec);

}  // namespace model
