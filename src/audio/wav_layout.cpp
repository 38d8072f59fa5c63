// Byte layout of the WAV/BWF files written, and the source walk.
#include "audio/wav_layout.h"

#include <algorithm>

#include "model/konstanten.h"
#include "model/media_files.h"

namespace audio {

using model::audioliste;
using model::media::Chunk;

// Writes v little-endian, low byte first: 0x0102 appends the bytes 02 01.
void PUT16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

void PUT32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A read that would run past the end gives 0, so a true zero and a short buffer look the same to
// the caller; GET32 and GET64 work the same way.
uint16_t GET16(std::string_view b, std::size_t at) {
  if (at + 2 > b.size()) return 0;
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

uint32_t GET32(std::string_view b, std::size_t at) {
  if (at + 4 > b.size()) return 0;
  uint32_t v = 0;
  // Bytes are taken from the highest down, so the byte at `at` lands lowest: the bytes 01 02 03 04
  // give 0x04030201.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

uint64_t GET64(std::string_view b, std::size_t at) {
  if (at + 8 > b.size()) return 0;
  // The low 32-bit word comes first, as in the ds64 and bext fields this reads.
  return uint64_t{GET32(b, at)} | uint64_t{GET32(b, at + 4)} << 32;
}

// The fmt size field is fixed at 16, so the result is 12 bytes of RIFF/WAVE plus 8 + 16 of fmt, 36
// in all. riff_size is written as given.
std::string FILE_HEADER(const FmtValues& fmt, uint32_t riff_size) {
  std::string h = "RIFF";
  PUT32(h, riff_size);
  h += "WAVEfmt ";
  PUT32(h, 16);
  PUT16(h, fmt.tag);
  PUT16(h, fmt.channels);
  PUT32(h, fmt.rate);
  PUT32(h, fmt.byte_rate);
  PUT16(h, fmt.align);
  PUT16(h, fmt.bits);
  return h;
}

std::string CHUNK_HEADER(std::string_view id, uint32_t size) {
  // The id is cut to four bytes and filled with blanks, so "iX" gives "iX  ".
  std::string h(id.substr(0, 4));
  h.resize(4, ' ');
  PUT32(h, size);
  return h;
}

// Skips k-1 tildes, then takes the text up to the next one. For "Boom~Lav1~" and k=2, from=5 and
// end=9, giving "Lav1"; k=3 finds no further tilde and gives "". A last name without a closing "~"
// also gives "".
std::string CHANNEL_NAME(const std::string& tracknames, int k) {
  std::size_t from = 0;
  for (int i = 1; i < k; ++i) {
    const std::size_t tilde = tracknames.find('~', from);
    if (tilde == std::string::npos) return {};
    from = tilde + 1;
  }
  const std::size_t end = tracknames.find('~', from);
  if (end == std::string::npos) return {};
  return tracknames.substr(from, end - from);
}

std::string DESCRIPTION_FIELD(const audioliste& rec, int k, const std::string& name) {
  std::string d;
  d += "dSPEED=" + rec.meta().SPEED + "\r\n";
  d += "dUBITS=" + rec.meta().UBITS + "\r\n";
  d += "dSCENE=" + rec.meta().SCENE + "\r\n";
  d += "dTAKE=" + rec.meta().TAKE + "\r\n";
  d += "dTAPE=" + rec.meta().TAPE + "\r\n";
  d += "dTAG=" + rec.meta().TAG + "\r\n";
  d += "dTRK" + std::to_string(k) + "=" + name + "\r\n";
  d += "dNOTE=" + rec.meta().NOTE + "\r\n";
  // A text longer than 256 bytes is cut here, possibly within a line, losing the later lines and
  // their CR LF.
  d.resize(256, '\0');
  return d;
}

namespace {
constexpr std::size_t kBextFixed = 602;  // description .. reserved bytes
constexpr std::size_t kOriginatorAt = 256;
// 320 = 256 description + 32 originator + 32 originator reference, the first source byte carried
// over as it stands.
constexpr std::size_t kDateAt = 320;
}  // namespace

// Examples: a 100-byte source gives 8 + 602 = 610; 320 gives 328; 603 gives 8 + 604 = 612.
uint64_t GENERATED_BEXT_SIZE(uint64_t source_size) {
  // A source too short for the fields the split sets gets the whole fixed
  // part, so that the size field and the bytes written agree.
  return 8 + (source_size < kDateAt ? kBextFixed : source_size + (source_size & 1));
}

std::string GENERATED_BEXT(const audioliste& rec, int k, const std::string& name, std::string_view source) {
  const std::size_t size = static_cast<std::size_t>(GENERATED_BEXT_SIZE(source.size()) - 8);
  std::string payload = DESCRIPTION_FIELD(rec, k, name);
  // The originator is taken only from a source longer than 256 bytes; a shorter piece is filled
  // with zero bytes below.
  std::string originator(source.size() > kOriginatorAt ? source.substr(kOriginatorAt, 32) : std::string_view());
  originator.resize(32, '\0');
  payload += originator;
  std::string reference = name.substr(0, 32);
  reference.resize(32, ' ');
  payload += reference;
  if (source.size() > kDateAt) payload.append(source.substr(kDateAt));
  // For a source longer than 320 bytes this only adds the pad byte of an odd size; a shorter
  // source is zero-filled up to 602.
  payload.resize(size, '\0');
  std::string out = CHUNK_HEADER("bext", static_cast<uint32_t>(size));
  out += payload;
  return out;
}

// Values stand as element text, never in attributes, so quotes are left as they are.
std::string XML_TEXT(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// Each line ends in CR LF and is indented by tabs; the stamp goes in the LO field, with HI always
// "0".
std::string IXML_DOCUMENT(const audioliste& rec, uint64_t stamp, int channel_index, const std::string& name) {
  std::string t;
  auto line = [&](int depth, const std::string& text) {
    t.append(static_cast<std::size_t>(depth), '\t');
    t += text;
    t += "\r\n";
  };
  auto value = [&](int depth, const char* tag, const std::string& v) {
    line(depth, std::string("<") + tag + ">" + XML_TEXT(v) + "</" + tag + ">");
  };
  const std::string rate = std::to_string(rec.RATE);
  line(0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  line(0, "<BWFXML>");
  value(1, "SCENE", rec.meta().SCENE);
  value(1, "TAKE", rec.meta().TAKE);
  value(1, "TAPE", rec.meta().TAPE);
  value(1, "UBITS", rec.meta().UBITS);
  value(1, "NOTE", rec.meta().NOTE);
  line(1, "<SPEED>");
  value(2, "MASTER_SPEED", rec.meta().SPEED);
  value(2, "FILE_SAMPLE_RATE", rate);
  value(2, "AUDIO_BIT_DEPTH", std::to_string(rec.BITS));
  value(2, "DIGITIZER_SAMPLE_RATE", rate);
  value(2, "TIMESTAMP_SAMPLE_RATE", rate);
  value(2, "TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_HI", "0");
  value(2, "TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO", std::to_string(stamp));
  line(1, "</SPEED>");
  line(1, "<TRACK_LIST>");
  line(2, "<TRACK>");
  value(3, "CHANNEL_INDEX", std::to_string(channel_index));
  value(3, "NAME", name);
  line(2, "</TRACK>");
  value(2, "TRACK_COUNT", "1");
  line(1, "</TRACK_LIST>");
  line(0, "</BWFXML>");
  return t;
}

std::string IXML_CHUNK(const std::string& text) {
  // An odd text gets one zero byte, and the size field counts it: 15 bytes of text give size 16.
  const std::size_t size = text.size() + (text.size() & 1);
  std::string out = CHUNK_HEADER("iXML", static_cast<uint32_t>(size));
  out += text;
  out.resize(8 + size, '\0');
  return out;
}

uint64_t FILE_RATE_STAMP(const audioliste& rec) {
  // A stamp of zero or below gives 0.
  if (rec.TIMESTAMP <= 0) return 0;
  const auto stamp = static_cast<uint64_t>(rec.TIMESTAMP);
  // With a rate unknown or the two rates equal, the stamp is returned as it stands.
  if (model::SAMPLERATE <= 0 || rec.RATE <= 0 || rec.RATE == model::SAMPLERATE) return stamp;
  // Rounded to the nearest sample, as the reader brought it to the session
  // rate.
  const unsigned __int128 num = static_cast<unsigned __int128>(stamp) * static_cast<uint32_t>(rec.RATE);
  const unsigned __int128 den = static_cast<uint32_t>(model::SAMPLERATE);
  unsigned __int128 q = num / den;
  const unsigned __int128 r = num % den;
  // Halves round to even: stamp 1, file rate 1 and session rate 2 give q=0 and r=1; 2r equals den
  // and q is even, so the result stays 0.
  if (2 * r > den || (2 * r == den && (q & 1))) ++q;
  // A quotient past 64 bits is clamped to UINT64_MAX.
  return q > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(q);
}

uint64_t IXML_STAMP(const audioliste& rec, std::string_view bext_payload) {
  // The 64-bit time reference sits at bytes 338 to 345 of a bext payload (320 + 10 date + 8 time).
  // A shorter payload falls back to the record's stamp.
  if (bext_payload.size() >= 346) return GET64(bext_payload, 338);
  return FILE_RATE_STAMP(rec);
}

WavForm WAV_FORM(std::string_view first12) {
  // Fewer than 12 bytes, or no "WAVE" at byte 8, gives Other whatever the first four bytes are.
  if (first12.size() < 12 || first12.substr(8, 4) != "WAVE") return WavForm::Other;
  if (first12.substr(0, 4) == "RIFF") return WavForm::Riff;
  if (first12.substr(0, 4) == "RF64") return WavForm::Rf64;
  return WavForm::Other;
}

bool IS_CHUNK(const Chunk& ch, std::string_view upper_id) { return model::media::ID_IS(ch.id, upper_id); }

bool WALK_WAV(model::MediaSource& src, WavWalk& out) {
  // Reset first, so that a false return leaves every field at its default.
  out = WavWalk{};
  model::media::HeaderIo io(src);
  std::string buf;
  model::ByteCursor head = io.view(0, 12, buf);
  out.form = WAV_FORM(head.bytes(head.size()));
  if (out.form == WavForm::Other) return false;

  // The real sizes of an RF64 file stand in its ds64 chunk; the data
  // chunk's own field holds a placeholder.
  uint64_t ds64_data = 0;
  bool have_ds64 = false;
  if (out.form == WavForm::Rf64) {
    model::ByteCursor c = io.view(12, 28, buf);
    const std::string id = c.fourcc();
    // Skips the ds64 size field and its 64-bit RIFF size to reach the 64-bit data size.
    c.skip(4 + 8);
    ds64_data = c.u64le();
    // ds64_data is used only when the cursor read all of it and the chunk really is ds64.
    have_ds64 = c.ok() && model::media::UPPER(id) == "DS64";
  }
  out.chunks = model::media::WALK_CHUNKS(io, 12, io.size(), false, have_ds64 ? &ds64_data : nullptr);

  for (std::size_t i = 0; i < out.chunks.size(); ++i) {
    const Chunk& ch = out.chunks[i];
    if (!IS_CHUNK(ch, "FMT ")) continue;
    // At most 40 bytes are viewed; only the first fmt chunk is looked at, because every path
    // through it ends the loop.
    model::ByteCursor f = io.view(ch.body, std::min<uint64_t>(ch.avail, 40), buf);
    // A fmt chunk shorter than 16 bytes leaves has_fmt false.
    if (ch.avail < 16) break;
    out.fmt.tag = f.u16le();
    out.fmt.channels = f.u16le();
    out.fmt.rate = f.u32le();
    out.fmt.byte_rate = f.u32le();
    out.fmt.align = f.u16le();
    out.fmt.bits = f.u16le();
    if (!f.ok()) break;
    out.sample_tag = out.fmt.tag;
    if (out.fmt.tag == 0xFFFE) {
      // cbSize, valid bits, channel mask, then the sub-format GUID whose
      // first two bytes are the plain tag.
      out.sample_tag = (f.skip(8) && f.has(2)) ? f.u16le() : 0;
    }
    out.has_fmt = true;
    // The index into chunks lets the callers find this fmt chunk in the walk.
    out.fmt_index = i;
    break;
  }
  return true;
}

}  // namespace audio
