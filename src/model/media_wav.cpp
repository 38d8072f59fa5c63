// The RIFF/RF64 WAVE branch of the media header reader: fmt, data, ds64,
// and the broadcast-wave metadata of bext, iXML, UMID and the first label
// of a LIST "adtl".
//
// Globals written: WAV_FILE, BWF_FILE, DIFFERING_FS_FILES, and OTHERFORMATS
// for a file that only begins as a WAV file; read: SAMPLERATE.
#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "model/arena.h"
#include "model/konstanten.h"
#include "model/lesen.h"
#include "model/media_header.h"
#include "model/media_internal.h"
#include "model/messages.h"
#include "model/wav_forms.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace model {

using media::Chunk;
using media::HeaderIo;

namespace {

// The most of a coding history, an iXML text or a label that is read: far
// beyond what recorders write, and a bound on what a size field can cost.
constexpr uint64_t kMaxHistory = 64 * 1024;
constexpr uint64_t kMaxIxml = 4 * 1024 * 1024;
constexpr uint64_t kMaxLabel = 64 * 1024;

constexpr uint64_t kBextFixed = 602;  // description .. reserved bytes

// What one file's chunks hand on to each other.
struct WavState {
  std::string ixml_names;  // track names gathered from iXML
};

// The time reference, once read, is counted and brought to the session rate.
void take_timestamp(audioliste& rec, uint64_t stamp) {
  if (stamp == 0) return;
  ++BWF_FILE;
  rec.TIMESTAMP = TIMESTAMP_TO_SESSION_RATE(stamp, rec.RATE);
}

// A text that is a whole number (digits only) of at most 64 bits.
bool whole_number(const std::string& s, uint64_t& v) {
  if (s.empty() || s.size() > 20) return false;
  unsigned __int128 acc = 0;
  for (char ch : s) {
    if (ch < '0' || ch > '9') return false;
    acc = acc * 10 + static_cast<unsigned>(ch - '0');
  }
  if (acc > UINT64_MAX) return false;
  v = static_cast<uint64_t>(acc);
  return true;
}

// "hh:mm:ss" from an origination time whose three numbers are separated by
// any one non-digit, in place; other texts stay as read.
void rewrite_time(std::string& t) {
  if (t.size() != 8) return;
  auto two = [&](std::size_t at, int limit) {
    if (t[at] < '0' || t[at] > '9' || t[at + 1] < '0' || t[at + 1] > '9') return false;
    return (t[at] - '0') * 10 + (t[at + 1] - '0') < limit;
  };
  const auto sep = [&](std::size_t at) { return t[at] < '0' || t[at] > '9'; };
  if (!two(0, 24) || !sep(2) || !two(3, 60) || !sep(5) || !two(6, 60)) return;
  // The digits stand as read; only the separators become colons.
  t[2] = t[5] = ':';
}

// The text of a fixed field of n bytes at at (fewer where the chunk ends
// within it), up to its first NUL; false when the chunk ends before it.
bool fixed_text(std::string_view all, std::size_t at, std::size_t n, std::string_view& out) {
  if (at > all.size()) return false;
  out = all.substr(at, n);
  const void* nul = out.empty() ? nullptr : std::memchr(out.data(), '\0', out.size());
  if (nul != nullptr) out = out.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - out.data()));
  return true;
}

// The first ch in t from from on (npos when none), as t.find(ch, from).
// The texts of a header are looked through in short steps (a tag, a
// value, a line of the description): the first 32 bytes are tested in
// place, sixteen at a time (fewer than 16 one by one), and only a longer
// search is memchr's.
[[gnu::always_inline]] inline std::size_t find_byte(std::string_view t, std::size_t from, char ch) {
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i c = _mm_set1_epi8(ch);
  for (int k = 0; k < 2 && t.size() >= 16 && i <= t.size() - 16; ++k, i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data() + i));
    const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, c)));
    if (hits != 0) return i + static_cast<std::size_t>(__builtin_ctz(hits));
  }
#endif
  if (i >= t.size()) return std::string_view::npos;
  if (t.size() - i < 16) {
    for (; i < t.size(); ++i)
      if (t[i] == ch) return i;
    return std::string_view::npos;
  }
  const void* hit = std::memchr(t.data() + i, ch, t.size() - i);
  return hit == nullptr ? std::string_view::npos : static_cast<std::size_t>(static_cast<const char*>(hit) - t.data());
}

// The key of a description line as media::DESCRIPTION_KEY makes it (from
// the second character to before the first "=", in upper case), held in
// room: a key longer than room is cut there, which no key the description
// is read for is, so it still equals none of them and still begins with
// its own first three characters.
[[gnu::always_inline]] inline std::string_view description_key(std::string_view line, char (&room)[16],
                                                                std::string_view& value) {
  const std::size_t eq = find_byte(line, 0, '=');
  if (eq == std::string_view::npos) {
    value = line;
    return std::string_view();
  }
  value = line.substr(eq + 1);
  if (eq <= 1) return std::string_view();
  const std::size_t n = std::min(eq - 1, sizeof room);
  for (std::size_t i = 0; i < n; ++i) {
    const char ch = line[1 + i];
    room[i] = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
  }
  return std::string_view(room, n);
}

// The KEY=value lines of the description (256 bytes, up to the first NUL).
// The lines are views of the text; nothing is copied but what is kept.
void read_description(audioliste& rec, std::string_view rest) {
  // Every line writes a field of the metadata (the note when no other).
  audio_meta& m = rec.set_meta();
  char room[16];
  for (;;) {
    std::string_view line;
    const std::size_t lf = find_byte(rest, 0, '\n');
    if (lf != std::string_view::npos) {
      line = rest.substr(0, lf);
      // Only a CR before the LF goes; a line ended by LF alone is whole.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      rest.remove_prefix(lf + 1);
    }
    std::string_view value;
    const std::string_view key = description_key(line, room, value);
    if (key.empty() && line.empty()) {
      // A last line without line end, or a text without any: the rest is
      // the value.
      line = rest;
      rest = std::string_view();
      char ignored[16];
      description_key(line, ignored, value);
    }
    // The field the key names, looked for among the names of its length
    // only; a field a line before it set takes the line to the note.
    std::string* field = nullptr;
    const auto is = [&]<std::size_t N>(const char (&name)[N]) {
      return std::memcmp(key.data(), name, N - 1) == 0;
    };
    switch (key.size()) {
      case 3:
        if (is("TAG")) field = &m.TAG;
        break;
      case 4:
        if (is("TAKE")) field = &m.TAKE;
        else if (is("TAPE")) field = &m.TAPE;
        else if (is("CHNL")) field = &m.TRACKNAMES;
        break;
      case 5:
        if (is("SCENE")) field = &m.SCENE;
        else if (is("UBITS")) field = &m.UBITS;
        else if (is("EVENT")) field = &m.TAG;
        else if (is("SPEED")) field = &m.SPEED;
        break;
      case 6:
        if (is("SUBITS")) field = &m.UBITS;
        break;
      case 8:
        if (is("FILENAME")) field = &m.TAG;
        break;
      case 9:
        if (is("FRAMERATE")) field = &m.SPEED;
        break;
      default:
        break;
    }
    if (field == nullptr && key.size() >= 3 && is("TRK")) field = &m.TRACKNAMES;
    if (field == &m.UBITS) {
      m.UBITS.assign(value);  // the last one holds
    } else if (field != nullptr && field->empty()) {
      field->assign(value);
      if (field == &m.TRACKNAMES) field->push_back('~');
    } else {
      m.NOTE.append(value).push_back('_');
    }
    if (key.empty()) break;
  }
}

void read_bext(HeaderIo& io, const std::string& path, audioliste& rec, const Chunk& ch, WavState& st) {
  // A bext chunk always gives the record its metadata (the description's
  // lines, the originator fields): made where the record lives.
  if (io.side_arena() != nullptr) rec.META.edit_in(*io.side_arena());
  if (ch.size & 1) FEHLERSAMMELN("odd " + ch.id + " chunk of \t" + path);
  std::string buf;
  ByteCursor c = io.view(ch.body, std::min(ch.avail, kBextFixed + kMaxHistory), buf);

  const std::string_view all = c.bytes(c.size());
  {
    // The description, up to its first NUL.
    const std::string_view d = all.substr(0, 256);
    read_description(rec, d.substr(0, d.find('\0')));
  }

  // The fixed fields are read where they lie; a field the chunk ends
  // before is left empty.
  audio_meta& m = rec.set_meta();
  m.BWFDATE.clear();
  m.BWFTIME.clear();
  m.ORIGINATOR.clear();
  m.ORIGINATORREF.clear();
  std::string_view t;
  if (fixed_text(all, 256, 32, t)) {
    m.ORIGINATOR.assign(t);
    media::CLEAN_ORIGINATOR(m.ORIGINATOR);
  }
  if (fixed_text(all, 288, 32, t)) {
    m.ORIGINATORREF.assign(t);
    media::CLEAN_ORIGINATOR(m.ORIGINATORREF);
  }
  if (fixed_text(all, 320, 10, t)) media::UPPER_IN_PLACE(m.BWFDATE.assign(t));
  if (fixed_text(all, 330, 8, t)) {
    media::UPPER_IN_PLACE(m.BWFTIME.assign(t));
    rewrite_time(m.BWFTIME);
  }

  // The time reference is 64 bits wide, low half first.
  if (rec.TIMESTAMP == 0 && all.size() >= 346) {
    ByteCursor stamp(all.substr(338, 8));
    take_timestamp(rec, stamp.u64le());
  }

  // The first line of the coding history (it ends at NUL, LF or TAB).
  if (ch.avail > kBextFixed && all.size() >= kBextFixed) LESE_SAMP_TEXT(all.substr(kBextFixed), '\0', m.DESCRIPTOR);
  if (!st.ixml_names.empty() && st.ixml_names != rec.meta().TRACKNAMES) rec.set_meta().TRACKNAMES = st.ixml_names;
}

// A value appended to out with the five predefined entities of XML
// decoded (recorders write "&amp;" for "&"); any other "&" stays as it is.
void append_entities(std::string& out, std::string_view v) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  for (std::size_t amp = find_byte(v, 0, '&'); amp != std::string_view::npos; amp = find_byte(v, 0, '&')) {
    out.append(v.substr(0, amp));
    v.remove_prefix(amp);
    char decoded = '&';
    std::size_t used = 1;
    for (const auto& [entity, ch] : kEntities) {
      if (v.substr(0, entity.size()) == entity) {
        decoded = ch;
        used = entity.size();
        break;
      }
    }
    out.push_back(decoded);
    v.remove_prefix(used);
  }
  out.append(v);
}

// Whether v holds a byte of 0 to 10, as every tab, NUL and line feed is.
// A short text (a tag, a value) is tested eight bytes at a time: a byte
// below 11 sets its top bit in (x - 0x0B0B..0B) & ~x & 0x8080..80, a byte
// above it only where one below it already did, so the test is exact.
bool has_low_byte(std::string_view v) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kTops = 0x8080808080808080ull;
  const auto low_in_8 = [](const char* at) {
    uint64_t x;
    std::memcpy(&x, at, 8);
    return ((x - kOnes * 11) & ~x & kTops) != 0;
  };
  const char* p = v.data();
  const std::size_t n = v.size();
  if (n < 8) {
    for (std::size_t i = 0; i < n; ++i)
      if (static_cast<unsigned char>(p[i]) <= '\n') return true;
    return false;
  }
  if (n < 64) {
    for (std::size_t i = 0; i + 8 <= n; i += 8)
      if (low_in_8(p + i)) return true;
    return low_in_8(p + n - 8);  // the last bytes, overlapping those tested
  }
#if defined(__SSE2__)
  // A long text sixteen bytes at a time (a byte of at most 10 is its own
  // minimum with 10), its last bytes in an overlapping load.
  const __m128i ten = _mm_set1_epi8('\n');
  __m128i low = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    low = _mm_or_si128(low, _mm_cmpeq_epi8(_mm_min_epu8(x, ten), x));
  }
  const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16));
  low = _mm_or_si128(low, _mm_cmpeq_epi8(_mm_min_epu8(last, ten), last));
  return _mm_movemask_epi8(low) != 0;
#else
  // A long text in one pass without a branch per byte, which the compiler
  // turns into tests of many bytes at once.
  unsigned char low = 0;
  for (const char x : v) low |= static_cast<unsigned char>(static_cast<unsigned char>(x) <= '\n');
  return low != 0;
#endif
}

void read_ixml(HeaderIo& io, const std::string& path, audioliste& rec, const Chunk& ch, WavState& st) {
  rec.HASIXML = 1;
  std::string stamp_text;
  st.ixml_names.clear();
  if (ch.size & 1) FEHLERSAMMELN("odd " + ch.id + " chunk of \t" + path);

  std::string buf;
  const uint64_t want = std::min(ch.avail, kMaxIxml);
  ByteCursor c = io.view(ch.body, want, buf);
  const bool whole = c.size() == ch.size;
  // The text is read without its tabs, NULs and (read whole) line feeds,
  // and without its first character. It is read where it lies, in one
  // pass: none of those bytes is a "<" or ">", so the tags are found in
  // the bytes as they stand, and only a tag or value that holds one of
  // them is closed up (in a copy) before it is looked at.
  const std::string_view text = c.bytes(c.size());
  const auto dropped = [whole](char x) { return x == '\t' || x == '\0' || (whole && x == '\n'); };
  const bool any_low = has_low_byte(text);
  std::string closed_tag;
  // text[from, to) without the dropped bytes: a view of the text when it
  // holds none, else their copy in room.
  const auto closed_up = [&](std::size_t from, std::size_t to, std::string& room) {
    const std::string_view v = text.substr(from, to - from);
    if (!any_low || !has_low_byte(v)) return v;
    const auto first = std::find_if(v.begin(), v.end(), dropped);
    if (first == v.end()) return v;
    room.assign(v.begin(), first);
    for (auto it = first; it != v.end(); ++it)
      if (!dropped(*it)) room.push_back(*it);
    return std::string_view(room);
  };

  std::size_t p = 0;
  while (p < text.size() && dropped(text[p])) ++p;
  if (p < text.size()) ++p;  // the first character

  // The tags one after another, each the text after a "<".
  auto next_tag = [&]() {
    const std::size_t q = find_byte(text, p, '<');
    if (q == std::string_view::npos) {
      p = text.size();
      return false;
    }
    p = q + 1;
    return true;
  };
  // A tag is named by its text up to the first ">": an element name of the
  // list below matches the start of the text exactly when it is that. Its
  // value is the text after that ">" up to the next "<".
  std::string_view tag;
  std::size_t value_at = 0;
  auto next_named = [&]() {
    if (!next_tag()) return false;
    const std::size_t gt = find_byte(text, p, '>');
    tag = gt == std::string_view::npos ? std::string_view() : closed_up(p, gt + 1, closed_tag);
    value_at = gt == std::string_view::npos ? text.size() : gt + 1;
    return true;
  };
  // Compared with the name's length known to the compiler: a few loads,
  // not a call, for each of the names a tag is held against.
  auto is = [&]<std::size_t N>(const char (&name)[N]) {
    return tag.size() == N - 1 && std::memcmp(tag.data(), name, N - 1) == 0;
  };
  std::string closed_value;
  // The value of the tag just named, appended to out.
  auto append_value = [&](std::string& out) {
    const std::size_t to = std::min(find_byte(text, value_at, '<'), text.size());
    append_entities(out, closed_up(value_at, to, closed_value));
  };
  auto value_into = [&](std::string& out) {
    out.clear();
    append_value(out);
  };

  bool inside = false;
  while (!inside && next_named()) inside = is("BWFXML>");
  enum class In { Top, Speed, StampList, Stamp, Bext, History, Tracks } in = In::Top;
  std::string function;
  while (inside && next_named()) {
    if (tag.empty()) continue;
    if (is("/BWFXML>")) break;
    switch (in) {
      case In::Top:
        if (is("IXML_VERSION>")) rec.set_meta().TRACKNAMES.clear();
        else if (is("SCENE>")) value_into(rec.set_meta().SCENE);
        else if (is("TAKE>")) value_into(rec.set_meta().TAKE);
        else if (is("TAPE>")) value_into(rec.set_meta().TAPE);
        else if (is("NOTE>")) value_into(rec.set_meta().NOTE);
        else if (is("SPEED>")) in = In::Speed;
        else if (is("BEXT>")) in = In::Bext;
        else if (is("HISTORY>")) in = In::History;
        else if (is("TRACK_LIST>")) in = In::Tracks;
        break;
      case In::Speed:
        if (is("/SPEED>")) in = In::Top;
        else if (is("MASTER_SPEED>")) value_into(rec.set_meta().SPEED);
        else if (is("TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO>")) {
          if (!stamp_text.empty()) value_into(stamp_text);
        } else if (is("TIMESTAMP_LIST>")) in = In::StampList;
        break;
      case In::StampList:
        if (is("/TIMESTAMP_LIST>")) in = In::Speed;
        else if (is("TIMESTAMP>")) in = In::Stamp;
        break;
      case In::Stamp:
        if (is("/TIMESTAMP>")) in = In::StampList;
        else if (is("TIMESTAMP_FUNCTION>")) value_into(function);
        else if (is("TIMESTAMP_ID>") && function == "ORIGINATION") value_into(rec.set_meta().TAPE);
        break;
      case In::Bext:
        if (is("/BEXT>")) in = In::Top;
        else if (is("BWF_DESCRIPTION>")) value_into(rec.set_meta().DESCRIPTOR);
        else if (is("BWF_ORIGINATOR>")) value_into(rec.set_meta().ORIGINATOR);
        else if (is("BWF_ORIGINATOR_REFERENCE>")) value_into(rec.set_meta().IXMLREFERENCE);
        else if (is("BWF_TIME_REFERENCE_LOW>") && stamp_text.empty())
          value_into(stamp_text);
        break;
      case In::History:
        if (is("/HISTORY>")) in = In::Top;
        else if (is("ORIGINAL_FILENAME>")) value_into(rec.set_meta().TAG);
        else if (is("PARENT_FILENAME>")) value_into(rec.set_meta().TAG);
        break;
      case In::Tracks:
        if (is("/TRACK_LIST>")) in = In::Top;
        else if (is("NAME>")) {
          append_value(st.ixml_names);
          st.ixml_names.push_back('~');
        }
        break;
    }
  }
  if (!st.ixml_names.empty() && st.ixml_names != rec.meta().TRACKNAMES) rec.set_meta().TRACKNAMES = st.ixml_names;
  uint64_t stamp = 0;
  if (rec.TIMESTAMP == 0 && whole_number(stamp_text, stamp)) take_timestamp(rec, stamp);
}

void read_label(HeaderIo& io, audioliste& rec, const Chunk& ch) {
  std::string buf;
  ByteCursor c = io.view(ch.body, std::min<uint64_t>(ch.avail, 12 + 4 + kMaxLabel), buf);
  if (c.fourcc() != "adtl") return;
  const std::string sub = c.fourcc();
  const uint32_t size = c.u32le();
  if (!c.ok() || sub != "labl" || size < 4) return;
  c.skip(4);  // cue point id
  rec.set_meta().TAKEID = media::UPPER(c.text_upto(size - 4));
}

// The frames of compressed sound in bytes of its data (declared in the
// data chunk's size): the sample count of the fact chunk, which a file of
// a compressed form carries for this, in the share of the data the file
// holds; without one, what the bytes last at the fmt's byte rate. Blocks of
// a compressed form hold many frames each, so the data size over the block
// align is no length. Without either the length is not known (0), and told.
uint64_t compressed_frames(HeaderIo& io, const std::vector<Chunk>& chunks, uint64_t bytes, uint64_t declared,
                           uint32_t rate, uint32_t byte_rate, const std::string& path) {
  for (const Chunk& ch : chunks) {
    if (!media::ID_IS(ch.id, "FACT")) continue;
    std::string buf;
    ByteCursor c = io.view(ch.body, std::min<uint64_t>(ch.avail, 4), buf);
    const uint32_t samples = c.u32le();
    // An RF64 file's fact may hold the placeholder of a count kept in ds64.
    if (c.ok() && samples != 0 && samples != 0xFFFFFFFFu) {
      if (bytes >= declared || declared == 0) return samples;
      return static_cast<uint64_t>(static_cast<unsigned __int128>(samples) * bytes / declared);
    }
    break;
  }
  if (byte_rate != 0) return static_cast<uint64_t>(static_cast<unsigned __int128>(bytes) * rate / byte_rate);
  FEHLERSAMMELN("No length known for the compressed sound of " + path);
  return 0;
}

}  // namespace

void READ_WAV_BRANCH(HeaderIo& io, const std::string& path, audioliste& rec, bool rf64) {
  const uint64_t real = io.size();
  std::string buf;

  uint64_t riff = static_cast<uint32_t>(rec.FILESIZE);
  uint64_t from = 12;
  uint64_t ds64_data = 0;
  if (rf64) {
    // The chunk at 12 is the ds64; without it the sizes are unknown.
    ByteCursor c = io.view(12, 28, buf);
    if (c.fourcc() != "ds64") {
      media::NO_MEDIA(rec, "RF64 Format without ds64 chunk in " + path);
      return;
    }
    const uint32_t size = c.u32le();
    riff = c.u64le();
    ds64_data = c.u64le();
    if (!c.ok() || size < 16) {
      media::NO_MEDIA(rec, "Bad file format! ds64 chunk too short! " + path);
      return;
    }
    from = 12 + 8 + uint64_t{size} + (size & 1);
    FEHLERSAMMELN("RF64 Format in " + path);
  }

  // A RIFF size of 0, or one past the real end (an interrupted recording),
  // gives way to the real size, so what follows is still read.
  const uint64_t filesize = (riff == 0 || riff > real - 8) ? real : riff + 8;
  rec.FILESIZE = static_cast<int64_t>(std::min<uint64_t>(filesize, INT64_MAX));

  media::KeptChunkList kept;
  media::WALK_CHUNKS_INTO(kept.chunks, io, from, filesize, false, rf64 ? &ds64_data : nullptr);
  const std::vector<Chunk>& chunks = kept.chunks;

  // ---- fmt: without its 16 bytes the file is no sound file (nothing
  // could play, copy or split it), whatever its first bytes say.
  std::size_t i = 0;
  while (i < chunks.size() && std::string_view(chunks[i].id) != "fmt ") ++i;
  if (i == chunks.size()) {
    media::NO_MEDIA(rec, "Bad file format! No FMT chunk found! " + path);
    return;
  }
  const Chunk& fmt = chunks[i];
  if (fmt.size & 1) FEHLERSAMMELN("odd fmt chunk of " + path);
  ByteCursor f = io.view(fmt.body, std::min<uint64_t>(fmt.avail, 40), buf);
  const uint16_t tag = f.u16le();
  const uint16_t channels = f.u16le();
  const uint32_t rate = f.u32le();
  const uint32_t byte_rate = f.u32le();
  const uint16_t align = f.u16le();
  const uint16_t bits = f.u16le();
  if (!f.ok() || fmt.size < 16) {
    media::NO_MEDIA(rec, "Bad file format! FMT chunk too short! " + path);
    return;
  }
  // The extensible form names its real format in the SubFormat GUID, whose
  // first two bytes are the plain format tag (0 when it is missing).
  uint16_t form = tag;
  if (tag == 0xFFFE) form = (f.skip(8) && f.has(2)) ? f.u16le() : 0;
  // A compressed form (MPEG, GSM, ADPCM and the like) gives no bits per
  // sample by its nature: the file is media of that form.
  const bool compressed = COMPRESSED_FORM(form);
  // A fmt without a rate or channels describes no samples, nor does one of
  // plain samples without bits: the file is no sound file, as one without
  // fmt.
  if (!media::HEADER_VALUES_OK(rate, channels) || (bits == 0 && !compressed)) {
    media::BAD_HEADER(rec, path, rate, channels, bits);
    return;
  }
  ++WAV_FILE;
  rec.FORMAT = 1;
  // The record keeps the form of the samples, as the line names it: the
  // extensible form's sub-format (PCM where it names none), any other tag
  // as it stands.
  rec.FORMATTAG = tag == 0xFFFE ? (form != 0 ? form : 1) : tag;
  if (tag > 3) FEHLERSAMMELN(FORMAT_LINE(tag, form, path));
  rec.CHANNELS = media::CHANNELS_OF(channels, path);
  rec.MULTICHANNEL = rec.CHANNELS > 1 ? 1 : 0;
  rec.RATE = static_cast<int32_t>(rate);
  if (rec.RATE != SAMPLERATE) ++DIFFERING_FS_FILES;
  rec.BITS = bits;

  // ---- data
  std::size_t d = i + 1;
  while (d < chunks.size() && !media::ID_IS(chunks[d].id, "DATA")) ++d;
  uint64_t length = 0;
  uint64_t offset = chunks.back().body + chunks.back().avail;  // past the walk when there is no data
  if (d < chunks.size()) {
    length = chunks[d].size;
    offset = chunks[d].body;
  }
  const uint64_t there = offset < real ? real - offset : 0;
  if (length == 0) {
    FEHLERSAMMELN("Audio size error in data Chunk in file " + path);
    length = offset < filesize ? filesize - offset : 0;
  }
  const uint64_t declared = length;
  // A data chunk that runs past the end of the file (a copy cut short) is
  // taken as far as the file goes, and told.
  if (length > there) {
    FEHLERSAMMELN("Audio size error: data Chunk runs past the end of file " + path);
    length = there;
  }
  if (length & 1) FEHLERSAMMELN("odd data chunk of " + path);
  if (compressed) {
    length = compressed_frames(io, chunks, length, declared, rate, byte_rate, path);
  } else {
    // The length in frames, never in bytes: a block align of 0 gives way
    // to the frame the channels and bits make.
    const uint64_t frame = align != 0 ? align : uint64_t{channels} * ((uint64_t{bits} + 7) / 8);
    length /= frame;
  }
  rec.LENGTH = static_cast<int64_t>(std::min<uint64_t>(length, INT64_MAX));
  rec.DATAOFFSET = static_cast<int64_t>(offset);

  // ---- metadata: every chunk in order; a chunk of size 0 (an interrupted
  // recording's data) ends the walk, since what follows it is audio.
  WavState st;
  bool label_done = false;
  for (const Chunk& ch : chunks) {
    if (media::ID_IS(ch.id, "BEXT")) {
      read_bext(io, path, rec, ch, st);
      continue;
    }
    if (media::ID_IS(ch.id, "IXML")) {
      read_ixml(io, path, rec, ch, st);
      continue;
    }
    if (media::ID_IS(ch.id, "UMID")) {
      ByteCursor u = io.view(ch.body, std::min<uint64_t>(ch.avail, 16), buf);
      if (u.skip(8) && u.has(8)) {
        rec.set_meta().UMID1 = u.u32le();
        rec.set_meta().UMID2 = u.u32le();
      }
    }
    if (std::string_view(ch.id) == "LIST" && !label_done && ch.avail >= 4) {
      std::string lb;
      ByteCursor l = io.view(ch.body, 4, lb);
      if (l.fourcc() == "adtl") {
        read_label(io, rec, ch);
        label_done = true;
      }
    }
    if (ch.size & 1) FEHLERSAMMELN("odd " + ch.id + " chunk of \t" + path);
    if (ch.size == 0) break;
  }
}

}  // namespace model
