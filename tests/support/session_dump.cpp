// The session dump text: walks every list of the session and writes each
// record's fields. Reads the list heads and the session globals only.
#include "support/session_dump.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <unordered_map>

#include "model/huge_pages.h"
#include "model/konstanten.h"
#include "model/messages.h"
#include "model/record_fields.h"
#include "model/session_snapshot.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace model;

namespace testing_support {

namespace {

// The bytes a value is quoted for: controls, space, '"', '\\', '=' and DEL.
constexpr bool needs_quote(unsigned char b) { return b <= ' ' || b == '"' || b == '\\' || b == '=' || b == 0x7F; }

// Whether a byte of the 8 in x is below 0x21 or is '"', '\\', '=' or DEL.
// (x - k*0x01..01) & ~x & 0x80..80 sets the top bit of a byte below k,
// and of a byte above it only where one below it already did; a byte
// equal to c is one of x ^ c*0x01..01 below 1.
[[gnu::always_inline]] constexpr bool any_quoted_in_8(uint64_t x) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kTops = 0x8080808080808080ull;
  const auto below = [](uint64_t v, uint64_t k) { return (v - kOnes * k) & ~v; };
  const uint64_t hit = below(x, 0x21) | below(x ^ (kOnes * '"'), 1) | below(x ^ (kOnes * '\\'), 1) |
                       below(x ^ (kOnes * '='), 1) | below(x ^ (kOnes * 0x7F), 1);
  return (hit & kTops) != 0;
}

// Whether the 16 bytes at p hold one the dump quotes for: a byte of at most
// 0x20 (its minimum with 0x20 is itself), '"', '\\', '=' or DEL.
#if defined(__SSE2__)
[[gnu::always_inline]] inline bool any_quoted_in_16(const char* p) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(0x20)), x);
  const __m128i marks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('"')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\\'))),
                                     _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('=')), _mm_cmpeq_epi8(x, _mm_set1_epi8(0x7F))));
  return _mm_movemask_epi8(_mm_or_si128(low, marks)) != 0;
}
#endif

// The room a value takes in the dump (quoted and escaped), and whether it
// is quoted. Every length is tested in whole words: a text of 8 to 15
// bytes in two overlapping eights, one of 4 to 7 in two overlapping
// fours, only one of 1 to 3 byte by byte.
std::size_t value_room(std::string_view text, bool& quote) {
  const char* p = text.data();
  std::size_t n = text.size();
  const auto eight = [](const char* at) {
    uint64_t x;
    std::memcpy(&x, at, 8);
    return any_quoted_in_8(x);
  };
  if (n == 0) {
    quote = true;
  } else if (n < 4) {
    quote = false;
    for (std::size_t i = 0; i < n && !quote; ++i) quote = needs_quote(static_cast<unsigned char>(p[i]));
  } else if (n < 8) {
    uint32_t lo, hi;
    std::memcpy(&lo, p, 4);
    std::memcpy(&hi, p + n - 4, 4);
    quote = any_quoted_in_8(uint64_t{lo} | (uint64_t{hi} << 32));
  } else if (n < 16) {
    quote = eight(p) || eight(p + n - 8);
  } else {
#if defined(__SSE2__)
    // A long text (a note, a path) sixteen bytes at a time, its last
    // bytes in an overlapping load.
    quote = false;
    for (; n > 32 && !quote; p += 32, n -= 32) quote = any_quoted_in_16(p) | any_quoted_in_16(p + 16);
    for (; n > 16 && !quote; p += 16, n -= 16) quote = any_quoted_in_16(p);
    if (!quote) quote = any_quoted_in_16(p + n - 16);
#else
    quote = false;
    for (; n > 8 && !quote; p += 8, n -= 8) quote = eight(p);
    if (!quote) quote = eight(p + n - 8);
#endif
  }
  // Each byte takes at most 4 (\xHH), and the quotes 2.
  return quote ? text.size() * 4 + 2 : text.size();
}

// Whether a byte of the 8 in x is escaped in a quoted value: below 0x20,
// '"', '\\' or DEL (as any_quoted_in_8).
[[gnu::always_inline]] constexpr bool any_escaped_in_8(uint64_t x) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kTops = 0x8080808080808080ull;
  const auto below = [](uint64_t v, uint64_t k) { return (v - kOnes * k) & ~v; };
  const uint64_t hit =
      below(x, 0x20) | below(x ^ (kOnes * '"'), 1) | below(x ^ (kOnes * '\\'), 1) | below(x ^ (kOnes * 0x7F), 1);
  return (hit & kTops) != 0;
}

char* put_value(char* out, std::string_view text, bool quote) {
  if (!quote) {
    if (!text.empty()) std::memcpy(out, text.data(), text.size());
    return out + text.size();
  }
  *out++ = '"';
  // Eight bytes at a time while none of them is escaped.
  while (text.size() >= 8) {
    uint64_t x;
    std::memcpy(&x, text.data(), 8);
    if (any_escaped_in_8(x)) break;
    std::memcpy(out, &x, 8);
    out += 8;
    text.remove_prefix(8);
  }
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    // Most bytes of a quoted text (a blank, "=") stand as they are.
    if (b >= ' ' && b != '"' && b != '\\' && b != 0x7F) {
      *out++ = c;
      continue;
    }
    switch (c) {
      case '"': *out++ = '\\'; *out++ = '"'; break;
      case '\\': *out++ = '\\'; *out++ = '\\'; break;
      case '\r': *out++ = '\\'; *out++ = 'r'; break;
      case '\n': *out++ = '\\'; *out++ = 'n'; break;
      case '\t': *out++ = '\\'; *out++ = 't'; break;
      default:
        if (b < ' ' || b == 0x7F) {
          static const char hex[] = "0123456789ABCDEF";
          *out++ = '\\';
          *out++ = 'x';
          *out++ = hex[b >> 4];
          *out++ = hex[b & 15];
        } else {
          *out++ = c;
        }
    }
  }
  *out++ = '"';
  return out;
}

}  // namespace

std::string DumpValue(std::string_view text) {
  bool quote = false;
  std::string out(value_room(text, quote), '\0');
  out.resize(static_cast<std::size_t>(put_value(out.data(), text, quote) - out.data()));
  return out;
}

namespace {

// The dump's text not yet written: the lines of a dump are put together
// in one buffer of the thread and written to their stream in pieces of
// 64 KiB, so a dump of ten thousand records is a few hundred writes, not
// one for every line (nor one allocation a line). Whatever writes to a
// stream itself first hands on what is pending (flush_lines), and every
// public entry hands on the rest when it returns (LinesFlushed).
struct PendingLines {
  std::ostream* os = nullptr;
  std::unique_ptr<char[]> bytes;
  std::size_t room = 0;
  std::size_t used = 0;
};
thread_local PendingLines t_pending;

constexpr std::size_t kPendingWrite = 64 * 1024;

void flush_lines() {
  PendingLines& p = t_pending;
  if (p.os != nullptr && p.used != 0) p.os->write(p.bytes.get(), static_cast<std::streamsize>(p.used));
  p.used = 0;
  p.os = nullptr;
}

struct LinesFlushed {
  LinesFlushed() = default;
  ~LinesFlushed() { flush_lines(); }
  LinesFlushed(const LinesFlushed&) = delete;
  LinesFlushed& operator=(const LinesFlushed&) = delete;
};

// One line of the dump, put together in the pending buffer. A field name
// given as a literal is copied with its length known to the compiler.
class Line {
 public:
  Line(std::ostream& os, std::string_view kind) : p_(t_pending) {
    if (p_.os != &os) {
      flush_lines();
      p_.os = &os;
    }
    at_ = p_.bytes.get() + p_.used;
    end_ = p_.bytes.get() + p_.room;
    std::memcpy(room(kind.size()), kind.data(), kind.size());
    at_ += kind.size();
  }
  ~Line() {
    *room(1) = '\n';
    ++at_;
    p_.used = static_cast<std::size_t>(at_ - p_.bytes.get());
    if (p_.used >= kPendingWrite) flush_lines();
  }
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;
  template <std::size_t N>
  [[gnu::always_inline]] Line& n(const char (&field)[N], int64_t v) {
    at_ = number(name(field, 20), v);
    return *this;
  }
  Line& n(std::string_view field, int64_t v) {
    at_ = number(name(field, 20), v);
    return *this;
  }
  template <std::size_t N>
  [[gnu::always_inline]] Line& u(const char (&field)[N], uint64_t v) {
    at_ = number(name(field, 20), v);
    return *this;
  }
  Line& u(std::string_view field, uint64_t v) {
    at_ = number(name(field, 20), v);
    return *this;
  }
  template <std::size_t N>
  Line& t(const char (&field)[N], std::string_view v) {
    return text(field, v);
  }
  Line& t(std::string_view field, std::string_view v) { return text(field, v); }
  Line& r(std::string_view field, double v) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    const auto n = static_cast<std::size_t>(res.ptr - buf);
    char* at = name(field, n);
    std::memcpy(at, buf, n);
    at_ = at + n;
    return *this;
  }
  Line& c(std::string_view field, char v) { return t(field, std::string_view(&v, v == '\0' ? 0 : 1)); }

 private:
  // Room for n more bytes at at_ (the buffer grown when short).
  [[gnu::always_inline]] char* room(std::size_t n) {
    if (static_cast<std::size_t>(end_ - at_) < n) grow(n);
    return at_;
  }
  [[gnu::noinline]] void grow(std::size_t n) {
    const std::size_t used = static_cast<std::size_t>(at_ - p_.bytes.get());
    const std::size_t room = std::max({p_.room * 2, used + n, kPendingWrite + 4096});
    std::unique_ptr<char[]> bigger(new char[room]);
    model::TAKE_PAGES(bigger.get(), room);
    if (used != 0) std::memcpy(bigger.get(), p_.bytes.get(), used);
    p_.bytes = std::move(bigger);
    p_.room = room;
    at_ = p_.bytes.get() + used;
    end_ = p_.bytes.get() + room;
  }
  // " field=" written, with room for a value of up to value bytes after
  // it; where the value goes.
  template <std::size_t N>
  [[gnu::always_inline]] char* name(const char (&field)[N], std::size_t value) {
    char* at = room(N + 1 + value);
    at[0] = ' ';
    std::memcpy(at + 1, field, N - 1);
    at[N] = '=';
    return at + N + 1;
  }
  char* name(std::string_view field, std::size_t value) {
    const std::size_t len = field.size();
    char* at = room(len + 2 + value);
    *at++ = ' ';
    std::memcpy(at, field.data(), len);
    at += len;
    *at++ = '=';
    return at;
  }
  // A text value: an empty one is "" (many fields of a record are), a
  // text without a byte to quote is copied as it stands.
  template <class F>
  Line& text(const F& field, std::string_view v) {
    if (v.empty()) {
      char* at = name(field, 2);
      at[0] = at[1] = '"';
      at_ = at + 2;
      return *this;
    }
    bool quote = false;
    const std::size_t most = value_room(v, quote);
    char* at = name(field, most);
    if (quote) {
      at_ = put_value(at, v, true);
    } else {
      std::memcpy(at, v.data(), v.size());
      at_ = at + v.size();
    }
    return *this;
  }
  // A number at at (room for 20 digits and a sign there); past it.
  template <class V>
  [[gnu::always_inline]] static char* number(char* at, V v) {
    if (static_cast<uint64_t>(v) < 10) {
      *at = static_cast<char>('0' + v);
      return at + 1;
    }
    return std::to_chars(at, at + 20, v).ptr;
  }

  PendingLines& p_;
  char* at_ = nullptr;
  char* end_ = nullptr;
};

// Walks a list in next order; a record met twice ends the walk with a note,
// so a broken list cannot make the dump run forever. The cycle is found
// first by pointer chasing alone (Brent's method), so a walk costs no
// memory per record, also over a million of them.
//
// chase: Brent's chase of a list that has a head, to its end (nullptr
// returned) or to a record met again (returned, the cycle's length in
// lam). visit sees each record the chase passes first, the head first: a
// list without a cycle is visited once in next order.
template <class T, class V>
T* chase(T* head, std::size_t& lam, V visit) {
  visit(head);
  std::size_t power = 1;
  lam = 1;
  T* tortoise = head;
  T* hare = head->NEXT;
  while (hare != nullptr && hare != tortoise) {
    visit(hare);
    if (power == lam) {
      tortoise = hare;
      power *= 2;
      lam = 0;
    }
    hare = hare->NEXT;
    ++lam;
  }
  return hare;
}

template <class T>
std::size_t distinct_before_cycle(T* head) {
  if (head == nullptr) return SIZE_MAX;
  std::size_t lam = 0;
  if (chase(head, lam, [](T*) {}) == nullptr) return SIZE_MAX;
  // A cycle of lam records; the records before it number mu.
  T* t = head;
  T* h = head;
  for (std::size_t i = 0; i < lam; ++i) h = h->NEXT;
  std::size_t mu = 0;
  while (t != h) {
    t = t->NEXT;
    h = h->NEXT;
    ++mu;
  }
  return mu + lam;
}

template <class T, class F>
void walk(std::ostream& os, T* head, const char* what, F each) {
  const std::size_t distinct = distinct_before_cycle(head);
  std::size_t n = 0;
  for (T* r = head; r != nullptr; r = r->NEXT, ++n) {
    if (n == distinct) {
      flush_lines();
      os << "broken LIST=" << what << " CYCLE_AT=" << distinct << '\n';
      return;
    }
    each(r);
  }
}

void dump_session_line(std::ostream& os) {
  Line(os, "session")
      .n("SAMPLERATE", SAMPLERATE)
      .n("FRAMERATE", FRAMERATE)
      .n("FRAME_SAMPLES", FRAME_SAMPLES)
      .n("OFFSET", OFFSET)
      .n("OFFSETVORZEICHEN", OFFSETVORZEICHEN)
      .n("SOURCE_OFFSET", SOURCE_OFFSET)
      .n("DESTINATION_OFFSET", DESTINATION_OFFSET)
      .n("PROJSTART", PROJSTART)
      .n("PROJENDE", PROJENDE)
      .n("PROJECTLENGTH", PROJECTLENGTH)
      .n("PROJECT_BITRATE", PROJECT_BITRATE)
      .n("IMPORT_SAMPLERATE", IMPORT_SAMPLERATE)
      .n("IMPORT_FRAMERATE", IMPORT_FRAMERATE)
      .n("TRACKANZAHL", TRACKANZAHL)
      .n("CLIPANZAHL", CLIPANZAHL)
      .n("MARKERANZAHL", MARKERANZAHL)
      .n("SELECTED_TRACKS", SELECTED_TRACKS)
      .n("AUDIODATEIANZAHL", AUDIODATEIANZAHL)
      .n("VIDEODATEIANZAHL", VIDEODATEIANZAHL)
      .n("AUDIODATEI_FEHLEND", AUDIODATEI_FEHLEND)
      .t("EDL_VERSION", EDL_VERSION)
      .t("UPC", UPC)
      .n("VIPVERSION", VIPVERSION)
      .r("MAXCLIPGAIN", MAXCLIPGAIN)
      .r("MAXAUTOMATIONGAIN", MAXAUTOMATIONGAIN)
      .n("EDL_IS_LOADED", EDL_IS_LOADED)
      .n("IMPORT", IMPORT)
      .n("INTEGER_OVERLOAD", INTEGER_OVERLOAD)
      .n("RESAMPLING", RESAMPLING)
      .n("XML_VOLUMEMAX", XML_VOLUMEMAX ? 1 : 0)
      .n("XML_START_TIMEFACTOR", XML_START_TIMEFACTOR)
      .n("HARDCUTS", HARDCUTS)
      .n("FADEINS", FADEINS)
      .n("FADEOUTS", FADEOUTS)
      .t("SOURCEEDLNAME", SOURCEEDLNAME)
      .n("SPLITPTX", SPLITPTX ? 1 : 0)
      .n("COMBINEMULTIMONO", COMBINEMULTIMONO)
      .n("REGIONCLIPS", REGIONCLIPS)
      .n("FADEANZAHL", FADEANZAHL);
  // The volumes a PTX session named.
  for (std::size_t i = 0; i < PTDRIVE.size(); ++i) {
    const PtDriveEntry& d = PTDRIVE[i];
    if (d.NAME.empty() && d.ID.empty() && d.THIRD.empty()) continue;
    Line(os, "ptdrive").n("INDEX", static_cast<int64_t>(i + 1)).t("NAME", d.NAME).t("ID", d.ID).t("THIRD", d.THIRD);
  }
}

void dump_clip(std::ostream& os, const char* kind, const eventliste* e) {
  const clip_extra& x = e->extra();
  Line(os, kind)
      .n("DATEIID", e->DATEIID)
      .n("ORIGDATEIID", e->ORIGDATEIID)
      .n("CLIPINDEX", e->CLIPINDEX)
      .n("MULTICHANNEL", e->MULTICHANNEL)
      .t("NAME", e->NAME)
      .t("ORIGNAME", e->ORIGNAME)
      .t("FADEINKURVE", e->FADEINKURVE)
      .t("FADEOUTKURVE", e->FADEOUTKURVE)
      .t("GAIN", e->GAIN)
      .n("ENVELOPEID", e->ENVELOPEID)
      .n("ENVELOPEANZAHL", e->ENVELOPEANZAHL)
      .t("MUTE", e->MUTE)
      .t("LOCK", e->LOCK)
      .t("XFADEPARTNER", x.XFADEPARTNER)
      .n("FADEIN", e->FADEIN)
      .n("FADEOUT", e->FADEOUT)
      .n("FADEINSTAERKE", e->FADEINSTAERKE)
      .n("FADEOUTSTAERKE", e->FADEOUTSTAERKE)
      .n("PLAYIN", e->PLAYIN)
      .n("PLAYOUT", e->PLAYOUT)
      .n("RECIN", e->RECIN)
      .n("RECOUT", e->RECOUT)
      .t("TYP", e->TYP)
      .t("LWTYP", x.LWTYP)
      .t("LWNAME", e->volume().LWNAME)
      .t("PFAD", e->PFAD)
      .t("ORIGSOURCE", x.ORIGSOURCE)
      .n("USED", e->USED)
      .n("PHASEINVERT", e->PHASEINVERT)
      .n("FADEINID", x.FADEINID)
      .n("FADEOUTID", x.FADEOUTID)
      .n("EVENTID", x.EVENTID)
      .n("CLIPID", x.CLIPID)
      .n("ENVANCHOR", x.ENVANCHOR)
      .n("CURVEID", x.CURVEID)
      .n("PARTOFFSET", e->PARTOFFSET)
      .n("PARTFLAG", e->PARTFLAG)
      .n("CHANNEL", e->CHANNEL)
      .n("PRIORITY", x.PRIORITY)
      .n("PTXMODE", x.PTXMODE);
}

void dump_gain(std::ostream& os, const char* kind, const gain_liste* g) {
  Line(os, kind).n("AUTOID", g->AUTOID).n("POSITION", g->POSITION).t("VALUE", g->VALUE).n("FLOATVALUE", g->FLOATVALUE);
}

void dump_track(std::ostream& os, const trackliste* t, const char* kind = "track") {
  Line(os, kind)
      .n("CHANNELINDEX", t->CHANNELINDEX)
      .t("TYP", t->TYP)
      .n("INPUT", t->INPUT)
      .n("OUTPUT", t->OUTPUT)
      .n("OUTID", t->OUTID)
      .n("INID", t->INID)
      .n("PTXTRACKID", t->PTXTRACKID)
      .n("VOLPOINTS", t->VOLPOINTS)
      .n("INDEX", t->INDEX)
      .n("POSITION", t->POSITION)
      .n("OUTNUMMER", t->OUTNUMMER)
      .t("NAME", t->NAME)
      .t("LWNAME", t->LWNAME)
      .t("TRACKDATEI", t->TRACKDATEI)
      .t("FORMAT", t->FORMAT)
      .n("PLAYLISTCLIPS", t->PLAYLISTCLIPS)
      .n("STEREOSPLIT", t->STEREOSPLIT)
      .n("SELECTED", t->SELECTED)
      .n("CMXPOS", t->CMXPOS)
      .n("CMXEND", t->CMXEND)
      .n("MUTE", t->MUTE)
      .n("INACTIVE", t->INACTIVE)
      .n("SOLO", t->SOLO)
      .n("TRACKTAG", t->TRACKTAG)
      .t("OUTFORMAT", t->OUTFORMAT);
  walk(os, t->CLIPLISTE, "clips", [&](const eventliste* e) {
    dump_clip(os, "clip", e);
    walk(os, e->ENVELOPE, "envelope", [&](const gain_liste* g) { dump_gain(os, "envelope", g); });
  });
  walk(os, t->GAINLISTE, "gain", [&](const gain_liste* g) { dump_gain(os, "gain", g); });
  walk(os, t->MUTELISTE, "mute", [&](const mute_liste* m) {
    Line(os, "mute").n("AUTOID", m->AUTOID).n("POSITION", m->POSITION).t("VALUE", m->VALUE);
  });
  const PANZEIGER lanes[] = {t->PANLISTE, t->PANLISTE2, t->PANLISTE3, t->PANLISTE4};
  for (int lane = 0; lane < 4; ++lane) {
    walk(os, lanes[lane], "pan", [&](const pan_liste* p) {
      Line(os, "pan")
          .n("LANE", lane + 1)
          .n("AUTOID", p->AUTOID)
          .n("POSITION", p->POSITION)
          .n("PANVALUE", p->PANVALUE)
          .t("VALUE", p->VALUE);
    });
  }
}

void dump_file(std::ostream& os, const audioliste* a, const char* kind = "file") {
  Line(os, kind)
      .t("PFAD", a->PFAD)
      .t("ORIGPFAD", a->ORIGPFAD)
      .n("OFFLINE", a->OFFLINE)
      .n("ID", a->ID)
      .n("ORIGID", a->ORIGID)
      .n("MULTICHANNEL", a->MULTICHANNEL)
      .n("FILESIZE", a->FILESIZE)
      .n("CHANNELS", a->CHANNELS)
      .n("USED", a->USED)
      .n("PARTNERID", a->extra().PARTNERID)
      .t("LWID", a->volume().LWID)
      .t("LWTYP", a->volume().LWTYP)
      .t("LWNAME", a->volume().LWNAME)
      .n("FORMAT", a->FORMAT)
      .n("RATE", a->RATE)
      .n("FORMATTAG", a->FORMATTAG)
      .n("BITS", a->BITS)
      .n("LENGTH", a->LENGTH)
      .n("SOURCEOFFSET", a->SOURCEOFFSET)
      .t("UBITS", a->meta().UBITS)
      .t("SCENE", a->meta().SCENE)
      .t("TAKE", a->meta().TAKE)
      .t("TAPE", a->meta().TAPE)
      .t("SPEED", a->meta().SPEED)
      .t("TAG", a->meta().TAG)
      .t("NOTE", a->meta().NOTE)
      .t("TRACKNAMES", a->meta().TRACKNAMES)
      .t("ORIGINATOR", a->meta().ORIGINATOR)
      .t("ORIGINATORREF", a->meta().ORIGINATORREF)
      .n("TIMESTAMP", a->TIMESTAMP)
      .t("BWFDATE", a->meta().BWFDATE)
      .t("BWFTIME", a->meta().BWFTIME)
      .n("MINRECIN", a->MINRECIN)
      .n("MAXRECOUT", a->MAXRECOUT)
      .n("DATAOFFSET", a->DATAOFFSET)
      .t("AESTAPE", a->meta().AESTAPE)
      .t("ORIGTRACK", a->meta().ORIGTRACK)
      .t("ORIGTAKE", a->meta().ORIGTAKE)
      .t("TAKEID", a->meta().TAKEID)
      .n("REFCOUNT", a->REFCOUNT)
      .t("DESCRIPTOR", a->meta().DESCRIPTOR)
      .n("HASIXML", a->HASIXML)
      .t("IXMLREFERENCE", a->meta().IXMLREFERENCE)
      .t("TYP", a->TYP)
      .t("NUENDOID", a->extra().NUENDOID)
      .n("NUENDOPATHID", a->extra().NUENDOPATHID)
      .n("NUENDOFILEID", a->extra().NUENDOFILEID)
      .u("UMID1", a->meta().UMID1)
      .u("UMID2", a->meta().UMID2)
      .n("COMBINEDID", a->extra().COMBINEDID)
      .n("NEXTCHANNELID", a->extra().NEXTCHANNELID);
}

void dump_marker(std::ostream& os, const char* kind, const markerliste* m) {
  Line(os, kind)
      .n("POSITION", m->POSITION)
      .n("LENGTH", m->LENGTH)
      .t("NAME", m->NAME)
      .t("COMMENT", m->COMMENT)
      .t("DIALOG", m->DIALOG)
      .t("SCENE", m->SCENE)
      .t("TYP", m->TYP)
      .t("ISRC", m->ISRC)
      .n("INDEX", m->INDEX)
      .n("MARKERID", m->MARKERID)
      .n("IMPORTED", m->IMPORTED);
}

}  // namespace

void DUMP_SESSION_TO(std::ostream& os) {
  const LinesFlushed flushed;
  dump_session_line(os);
  walk(os, ANFANGTRACKZEIGER, "tracks", [&](const trackliste* t) { dump_track(os, t); });
  walk(os, ANFANG_DATEI_ZEIGER, "files", [&](const audioliste* a) { dump_file(os, a); });
  walk(os, ANFANG_XMLPAUDIOCLIPZEIGER, "xmlclips", [&](const xmlclipliste* c) {
    Line(os, "xmlclip").n("CLIPID", c->CLIPID).n("DATEIID", c->DATEIID);
    walk(os, c->SEGMENTE, "xmlsegments", [&](const xmlsegmentliste* g) {
      Line(os, "xmlsegment")
          .n("STREAMID", g->STREAMID)
          .n("DATEIID", g->DATEIID)
          .n("OFFSET", g->OFFSET)
          .n("START", g->START)
          .n("LENGTH", g->LENGTH);
    });
  });
  walk(os, ANFANGAUDIOFILEZEIGER, "clusterfiles", [&](const audioliste* a) { dump_file(os, a, "clusterfile"); });
  walk(os, ANF_MARK_ZEIGER, "markers", [&](const markerliste* m) { dump_marker(os, "marker", m); });
  walk(os, ANF_SCENE_ZEIGER, "scenes", [&](const markerliste* m) { dump_marker(os, "scene", m); });
  if (DumpSwitch("--lists")) DUMP_PT_LISTS_TO(os);
  walk(os, ANFANG_FEHLERLISTE, "messages", [&](const markerliste* m) {
    EACH_SAVE_LOG_LINE(m, [&](const std::string& line) { Line(os, "message").t("NAME", line); });
  });
}

void DUMP_PT_LISTS_TO(std::ostream& os) {
  const LinesFlushed flushed;
  const std::pair<const char*, EVENTZEIGER> lists[] = {{"defclip", ANFANGCLIPPT5ZEIGER},
                                                        {"region", ANFANGPTXREGIONZEIGER},
                                                        {"videoclip", ANFANGCLIPPTXVIDEOZEIGER},
                                                        {"fade", ANFANGFADEPT5ZEIGER},
                                                        {"envelope", ANFANGCLIPENVELOPEZEIGER}};
  for (const auto& [kind, head] : lists) {
    walk(os, head, kind, [&](const eventliste* e) {
      dump_clip(os, kind, e);
      walk(os, e->ENVELOPE, "envelope", [&](const gain_liste* g) { dump_gain(os, "point", g); });
    });
  }
  walk(os, ANFANGPLAYLISTZEIGER, "playlists", [&](const trackliste* t) { dump_track(os, t, "playlist"); });
  walk(os, ANFANGBUSLISTZEIGER, "busses", [&](const trackliste* t) { dump_track(os, t, "bus"); });
}

// ---- the whole dump -------------------------------------------------------------

namespace {

// Every field of every record as its kind's field list names it, so a
// field the list names cannot be missed by a comparison of two dumps. A
// link is written as the number of the record it names, counted in the
// order the dump first meets records (each record's own AT comes first),
// so two dumps of sessions linked alike read alike.
class WholeDump {
 public:
  explicit WholeDump(std::ostream& os) : os_(os) {}

  template <class R>
  void record(const char* kind, const R& r) {
    Line l(os_, kind);
    l.t("AT", link(&r));
    fields(l, r);
  }

 private:
  std::string link(const void* p) {
    if (p == nullptr) return "-";
    const auto [it, fresh] = ids_.try_emplace(p, ids_.size() + 1);
    return "@" + std::to_string(it->second);
  }

  template <class R>
  void fields(Line& l, const R& r) {
    EACH_FIELD(r, [&](const auto& d, const auto& v) {
      using D = std::remove_cvref_t<decltype(d)>;
      using M = typename D::type;
      if constexpr (D::kind == FieldKind::Side) {
        l.n(d.name, v.made() ? 1 : 0);
        if (v.made()) fields(l, v.get());
      } else if constexpr (D::kind == FieldKind::Group) {
        fields(l, v);
      } else if constexpr (D::kind == FieldKind::Link) {
        l.t(d.name, link(v));
      } else if constexpr (std::is_same_v<M, std::string>) {
        l.t(d.name, v);
      } else if constexpr (std::is_same_v<M, uint64_t>) {
        l.u(d.name, v);
      } else {
        l.n(d.name, static_cast<int64_t>(v));
      }
    });
  }

  std::ostream& os_;
  std::unordered_map<const void*, std::size_t> ids_;
};

}  // namespace

void DUMP_SESSION_WHOLE_TO(std::ostream& os) {
  const LinesFlushed flushed;
  dump_session_line(os);
  {
    Line l(os, "globals");
    for (const SessionGlobal& g : SNAPSHOT_GLOBALS()) {
      const SessionGlobal::Value v = g.get();
      if (const auto* n = std::get_if<int64_t>(&v)) {
        l.n(g.name, *n);
      } else if (const auto* r = std::get_if<double>(&v)) {
        l.r(g.name, *r);
      } else {
        l.t(g.name, std::get<std::string>(v));
      }
    }
  }
  WholeDump w(os);
  walk(os, ANFANGTRACKZEIGER, "tracks", [&](const trackliste* t) {
    w.record("track", *t);
    walk(os, t->CLIPLISTE, "clips", [&](const eventliste* e) {
      w.record("clip", *e);
      walk(os, e->ENVELOPE, "envelope", [&](const gain_liste* g) { w.record("envelope", *g); });
    });
    walk(os, t->GAINLISTE, "gain", [&](const gain_liste* g) { w.record("gain", *g); });
    walk(os, t->MUTELISTE, "mute", [&](const mute_liste* m) { w.record("mute", *m); });
    for (PANZEIGER lane : {t->PANLISTE, t->PANLISTE2, t->PANLISTE3, t->PANLISTE4})
      walk(os, lane, "pan", [&](const pan_liste* p) { w.record("pan", *p); });
  });
  walk(os, ANFANG_DATEI_ZEIGER, "files", [&](const audioliste* a) { w.record("file", *a); });
  walk(os, ANF_MARK_ZEIGER, "markers", [&](const markerliste* m) { w.record("marker", *m); });
  walk(os, ANF_SCENE_ZEIGER, "scenes", [&](const markerliste* m) { w.record("scene", *m); });
  walk(os, ANFANG_FEHLERLISTE, "messages", [&](const markerliste* m) {
    EACH_SAVE_LOG_LINE(m, [&](const std::string& line) { Line(os, "message").t("NAME", line); });
  });
}

std::string DUMP_SESSION_WHOLE() {
  std::ostringstream os;
  DUMP_SESSION_WHOLE_TO(os);
  return os.str();
}

std::string DUMP_SESSION() {
  std::ostringstream os;
  DUMP_SESSION_TO(os);
  return os.str();
}

namespace {

// walk() for a count: where the list has no cycle (the usual case) its
// records are counted in one pass, as Brent's method walks them. A list
// with a cycle is walked again as walk() walks it, with what the pass
// counted and wrote dropped. each(record, out, counts) counts into counts
// and writes to out.
template <class T, class C, class F>
void count_walk(std::ostream& os, T* head, const char* what, C& counts, F each) {
  if (head == nullptr) return;
  C trial = counts;
  std::ostringstream held;
  std::size_t lam = 0;
  const bool ends = chase(head, lam, [&](T* r) { each(r, held, trial); }) == nullptr;
  flush_lines();  // the lines of the pass into held
  if (ends) {
    counts = trial;
    os << held.str();
    return;
  }
  walk(os, head, what, [&](T* r) { each(r, os, counts); });
}

struct Counts {
  uint64_t tracks = 0, clips = 0, envelope = 0, gain = 0, mute = 0, pan = 0;
  uint64_t files = 0, markers = 0, scenes = 0, messages = 0;
};

}  // namespace

void DUMP_SUMMARY_TO(std::ostream& os) {
  const LinesFlushed flushed;
  dump_session_line(os);
  // The same walks as the full dump (a cycle ends a walk with its note).
  Counts n;
  count_walk(os, ANFANGTRACKZEIGER, "tracks", n, [](const trackliste* t, std::ostream& out, Counts& c) {
    ++c.tracks;
    count_walk(out, t->CLIPLISTE, "clips", c, [](const eventliste* e, std::ostream& o, Counts& k) {
      ++k.clips;
      walk(o, e->ENVELOPE, "envelope", [&](const gain_liste*) { ++k.envelope; });
    });
    walk(out, t->GAINLISTE, "gain", [&](const gain_liste*) { ++c.gain; });
    walk(out, t->MUTELISTE, "mute", [&](const mute_liste*) { ++c.mute; });
    for (PANZEIGER lane : {t->PANLISTE, t->PANLISTE2, t->PANLISTE3, t->PANLISTE4})
      walk(out, lane, "pan", [&](const pan_liste*) { ++c.pan; });
  });
  count_walk(os, ANFANG_DATEI_ZEIGER, "files", n, [](const audioliste*, std::ostream&, Counts& c) { ++c.files; });
  walk(os, ANF_MARK_ZEIGER, "markers", [&](const markerliste*) { ++n.markers; });
  walk(os, ANF_SCENE_ZEIGER, "scenes", [&](const markerliste*) { ++n.scenes; });
  walk(os, ANFANG_FEHLERLISTE, "messages", [&](const markerliste* m) { n.messages += SAVE_LOG_LINE_COUNT(m); });
  const std::pair<const char*, uint64_t> counts[] = {{"track", n.tracks},   {"clip", n.clips},     {"envelope", n.envelope},
                                                     {"gain", n.gain},       {"mute", n.mute},       {"pan", n.pan},
                                                     {"file", n.files},      {"marker", n.markers}, {"scene", n.scenes},
                                                     {"message", n.messages}};
  flush_lines();
  for (const auto& [kind, k] : counts) os << "count " << kind << '=' << k << '\n';
}

}  // namespace testing_support
