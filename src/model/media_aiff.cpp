// The AIFF/AIFC branch of the media header reader: COMM, SSND and a
// broadcast-wave extension carried in an "APPL" chunk of signature "bext"
// or in a chunk "bext" of its own. All numbers big-endian.
//
// Globals written: AIF_FILE, BAF_FILE, DIFFERING_FS_FILES; read:
// SAMPLERATE.
#include <algorithm>

#include "model/byte_source.h"
#include "model/konstanten.h"
#include "model/lesen.h"
#include "model/media_header.h"
#include "model/media_internal.h"
#include "model/messages.h"

namespace model {

using media::Chunk;
using media::HeaderIo;

namespace {

// The sample rate of COMM, an 80-bit extended float, read exactly and
// rounded to a whole number of hertz (0 when it is not a sensible rate).
int32_t extended_rate(ByteCursor& c) {
  const uint16_t se = c.u16be();
  const uint64_t mant = c.u64be();
  if (!c.ok() || (se & 0x8000) || mant == 0) return 0;
  const int shift = static_cast<int>(se & 0x7FFF) - 16383 - 63;
  uint64_t v;
  if (shift >= 0) {
    if (shift > 31 || (mant >> (63 - shift)) > 1) return 0;  // far beyond any rate
    v = mant << shift;
  } else if (shift <= -64) {
    v = 0;
  } else {
    const int s = -shift;
    v = mant >> s;
    const uint64_t half = uint64_t{1} << (s - 1);
    const uint64_t rest = mant & ((uint64_t{1} << s) - 1);
    if (rest > half || (rest == half && (v & 1))) ++v;
  }
  return v > INT32_MAX ? 0 : static_cast<int32_t>(v);
}

void read_extension(HeaderIo& io, const std::string& path, audioliste& rec, uint64_t data, uint64_t avail) {
  std::string buf;
  ByteCursor c = io.view(data, std::min<uint64_t>(avail, 346), buf);

  // Description lines: each replaces what an earlier line set; track
  // names and notes are gathered.
  // The lines are read within the 256 bytes of the description field.
  MemorySource desc(c.data(), std::min<std::size_t>(c.size(), 256));
  bool had_key = true;
  while (had_key && desc.pos() < desc.size()) {
    const std::string line = LESE_SAMP(desc, '\n');
    std::string key;
    std::string_view value;
    media::DESCRIPTION_KEY(line, key, value);
    if (key == "UBITS") rec.set_meta().UBITS = value;
    else if (key == "SCENE") rec.set_meta().SCENE = value;
    else if (key == "TAKE") rec.set_meta().TAKE = value;
    else if (key == "TAPE") rec.set_meta().TAPE = value;
    else if (key == "TAG" || key == "EVENT" || key == "FILENAME") rec.set_meta().TAG = value;
    else if (key == "SPEED") rec.set_meta().SPEED = value;
    // Channel names are separated by "~", the form the audio steps split on.
    else if (key.compare(0, 3, "TRK") == 0 || key == "CHNL") rec.set_meta().TRACKNAMES.append(value).push_back('~');
    else rec.set_meta().NOTE.append(value).push_back('_');
    had_key = !key.empty();
  }

  if (c.seek(256)) rec.set_meta().ORIGINATOR = media::UPPER(c.text_upto(32));
  if (c.seek(288)) rec.set_meta().ORIGINATORREF = media::UPPER(c.text_upto(32));
  if (c.seek(320)) rec.set_meta().BWFDATE = media::UPPER(c.text_upto(10));
  if (c.seek(330)) rec.set_meta().BWFTIME = media::UPPER(c.text_upto(8));
  // The time reference: two big-endian halves, the low one first.
  if (c.seek(338) && c.has(8)) {
    const uint64_t low = c.u32be();
    const uint64_t high = c.u32be();
    const uint64_t stamp = (high << 32) | low;
    if (stamp != 0) {
      ++BAF_FILE;
      rec.TIMESTAMP = TIMESTAMP_TO_SESSION_RATE(stamp, rec.RATE);
    }
  }
}

}  // namespace

void READ_AIFF_BRANCH(HeaderIo& io, const std::string& path, audioliste& rec) {
  const uint64_t real = io.size();
  // The frame took the size little-endian; the FORM size is big-endian.
  std::string buf;
  ByteCursor h = io.view(4, 8, buf);
  const uint64_t size = h.u32be();
  // AIFF holds plain samples; AIFC may hold compressed ones, of fewer
  // bytes than their bits.
  const bool plain = h.fourcc() == "AIFF";
  const uint64_t filesize = (size == 0 || size > real - 8) ? real : size + 8;
  rec.FILESIZE = static_cast<int64_t>(filesize);

  const std::vector<Chunk> chunks = media::WALK_CHUNKS(io, 12, filesize, true);
  for (const Chunk& ch : chunks)
    if (ch.size & 1) FEHLERSAMMELN("odd " + ch.id + " chunk of \t" + path);

  // ---- COMM: without it, or with no rate, channels or bits, the file
  // describes no samples and is no sound file (as a WAV file without fmt).
  std::size_t i = 0;
  while (i < chunks.size() && chunks[i].id != "COMM") ++i;
  if (i == chunks.size()) {
    media::NO_MEDIA(rec, "Bad file format! No COMM chunk found! " + path);
    return;
  }
  ByteCursor c = io.view(chunks[i].body, std::min<uint64_t>(chunks[i].avail, 18), buf);
  const uint16_t channels = c.u16be();
  const uint64_t frames = c.u32be();
  const uint16_t bits = c.u16be();
  const int32_t rate = extended_rate(c);
  if (!c.ok()) {
    media::NO_MEDIA(rec, "Bad file format! COMM chunk too short! " + path);
    return;
  }
  // A rate that is no number, negative or out of range reads as 0.
  const uint64_t rate_read = static_cast<uint64_t>(rate < 0 ? 0 : rate);
  if (!media::HEADER_VALUES_OK(rate_read, channels) || bits == 0) {
    media::BAD_HEADER(rec, path, rate_read, channels, bits);
    return;
  }
  ++AIF_FILE;
  rec.FORMAT = 2;
  rec.CHANNELS = media::CHANNELS_OF(channels, path);
  rec.MULTICHANNEL = rec.CHANNELS > 1 ? 1 : 0;
  rec.BITS = bits;
  rec.RATE = rate;
  if (rec.RATE != SAMPLERATE) ++DIFFERING_FS_FILES;

  // ---- SSND
  std::size_t s = i + 1;
  while (s < chunks.size() && chunks[s].id != "SSND") ++s;
  uint64_t length = 0;
  if (s < chunks.size()) {
    const uint64_t declared = chunks[s].size > 8 ? chunks[s].size - 8 : 0;
    const uint64_t there = chunks[s].avail > 8 ? chunks[s].avail - 8 : 0;
    // A sound chunk that runs past the end of the file (a copy cut short)
    // is taken as far as the file goes, and told.
    if (declared > there) FEHLERSAMMELN("Audio size error: SSND Chunk runs past the end of file " + path);
    length = std::min(declared, there);
  }
  // The length in frames, never the byte count; a COMM that gives no
  // frames leaves none. A COMM that gives more frames than the sound data
  // holds has the frames the data holds, at the bytes its channels and
  // bits take (each sample point in whole bytes), and is told.
  const uint64_t fc = frames * channels;
  if (fc != 0) {
    const uint64_t per_frame = (length / fc) * channels;
    const uint64_t by_bits = uint64_t{channels} * ((uint64_t{bits} + 7) / 8);
    if (per_frame == 0 || (plain && frames * by_bits > length)) {
      FEHLERSAMMELN("Audio size error: COMM gives more frames than the SSND Chunk holds in file " + path);
      length /= by_bits;
    } else {
      length /= per_frame;
    }
  } else {
    length = 0;
  }
  rec.LENGTH = static_cast<int64_t>(length);

  // ---- broadcast-wave extension
  rec.set_meta().TAPE.clear();
  rec.set_meta().DESCRIPTOR.clear();
  std::size_t b = 0;
  while (b < chunks.size()) {
    const std::string up = media::UPPER(chunks[b].id);
    if (up == "APPL" || up == "BEXT") break;
    ++b;
  }
  if (b == chunks.size()) return;
  const Chunk& ch = chunks[b];
  uint64_t data = ch.body;
  uint64_t avail = ch.avail;
  if (media::UPPER(ch.id) == "APPL") {
    ByteCursor sig = io.view(ch.body, 4, buf);
    if (media::UPPER(sig.fourcc()) != "BEXT" || !sig.ok()) return;
    data += 4;
    avail -= 4;
  }
  read_extension(io, path, rec, data, avail);
}

}  // namespace model
