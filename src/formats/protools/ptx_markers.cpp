// The PTX markers and groups, both directions: the marker list 0x2030 with
// one record 0x2077 per marker (read into ANF_MARK_ZEIGER in position
// order; written twice, inside the marker container 0x271A and on its
// own), and the edit and mix groups 0x202B (written as two "<ALL>"
// groups); the nudge settings 0x2016 and the info list 0x2062 are only
// reported.
//
// Globals: ANF_MARK_ZEIGER, MARKERANZAHL, PROJSTART, PROJENDE (reader);
// the options EXPORT_LOAD_MARKER and EXPORT_IMPORT_MARKER and the written
// tracks (writer).
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "formats/frame/writer_conventions.h"
#include "formats/protools/ptx_internal.h"
#include "formats/protools/ptx_tracks.h"
#include "model/arena.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/messages.h"
#include "model/numbers.h"
#include "model/time_limit.h"
#include "model/ui_port.h"
#include "model/zeile.h"

namespace protools {

using namespace model;

namespace {

// Quotes become apostrophes; NUL, CR and LF blanks.
std::string clean(std::string s) {
  for (char& ch : s) {
    if (ch == '"') ch = '\'';
    else if (ch == '\0' || ch == '\r' || ch == '\n') ch = ' ';
  }
  return s;
}

// Skips a signed byte count, never before the record's start or past its
// end.
void skip_signed(ByteCursor& r, int32_t n) {
  const int64_t to = static_cast<int64_t>(r.pos()) + n;
  r.seek(static_cast<uint64_t>(to < 0 ? 0 : to > static_cast<int64_t>(r.size()) ? static_cast<int64_t>(r.size()) : to));
}

}  // namespace

void READ_MARKERS(PtxLoad& l, ByteCursor& c) {
  const uint32_t count = c.u32le();
  l.log("Markeranzahl: " + std::to_string(count));
  if (count == 0) return;
  MarkerSortedInsert sorted(ANF_MARK_ZEIGER);
  // Markers of musical time, with their tick counts, placed after the walk.
  std::vector<std::pair<uint64_t, MARKERZEIGER>> ticked;
  for (bool first = true; first || NEXT_IS_CHUNK(c); first = false) {
    const ChunkHead h = READ_CHUNK_HEAD(c);
    if (!h.complete) break;
    if (h.mark != 'Z') {
      l.box("SUB Spurdatenliste wo bin ich?");
      c.seek(h.end());
      continue;
    }
    if (h.type != 0x2077) {
      c.seek(h.end());
      continue;
    }
    ByteCursor r = CHUNK_BODY(c, h);
    const uint16_t number = r.u16le();
    r.skip(4);
    std::string name = clean(PTX_STRING(r));
    // Start and end in all their 64 bits, as a playlist places its clips.
    const uint64_t start = r.u64le();
    const uint64_t end = r.u64le();
    r.skip(4 + 2 + 44);
    skip_signed(r, r.i32le());
    skip_signed(r, r.i32le());
    const std::string comment = clean(PTX_STRING(r));
    if (l.logs) l.log(std::to_string(number) + "\t" + std::to_string(start) + " " + name + " " + comment);
    ENTFERNE_ZEICHEN(name, '"');
    ++MARKERANZAHL;
    MARKERZEIGER m = SESSION_ARENA().make<markerliste>();
    m->INDEX = number;
    m->NAME = name;
    m->DIALOG = comment;
    if (TICK_BASED(start)) {
      // A musical position only the session's tempo turns into time, and
      // the file gives none: the marker goes where the clips of a
      // tick-based track begin, in the order of its ticks, without a length.
      m->TYP = "Marker";
      ticked.emplace_back(start, m);
      continue;
    }
    m->POSITION = clamp_time(static_cast<__int128>(start));
    m->LENGTH = clamp_time(static_cast<__int128>(end) - start);
    m->TYP = end == start ? "Marker" : "Cycle Marker";
    if (MARKERANZAHL == 1) PROJSTART = m->POSITION;
    if (m->POSITION < PROJSTART) PROJSTART = m->POSITION;
    if (m->POSITION + m->LENGTH > PROJENDE) PROJENDE = m->POSITION + m->LENGTH;
    sorted.insert(m);
  }
  if (ticked.empty()) return;
  std::stable_sort(ticked.begin(), ticked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string names;
  for (std::size_t i = 0; i < ticked.size(); ++i) {
    sorted.insert(ticked[i].second);
    if (i < 20) names += (i == 0 ? "" : ", ") + ticked[i].second->NAME;
  }
  if (ticked.size() > 20) names += " and " + std::to_string(ticked.size() - 20) + " more";
  FEHLERSAMMELN("These markers are based on ticks: " + names + " (kept in their order at the start, without lengths)");
}

// ---- writing ---------------------------------------------------------------------------

namespace {

constexpr unsigned char kMarker00[] = {
    0x5A, 0x07, 0x00, 0x96, 0x00, 0x00, 0x00, 0x19, 0x26, 0x07, 0x00, 0x00, 0x00, 0x4D, 0x61, 0x72, 0x6B, 0x65, 0x72,
    0x73, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2A, 0x00, 0x00, 0x00, 0xBE, 0xDF, 0x44, 0x05, 0xC7, 0x89, 0xDD,
    0xB0, 0x8F, 0xC0, 0x33, 0xB4, 0xBF, 0x1F, 0xBC, 0x45, 0xB7, 0x29, 0xE1, 0x0B, 0xE3, 0x97, 0x7D, 0x05, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01};
constexpr unsigned char kMarker00Mid[] = {0x5A, 0x01, 0x00, 0x22, 0x00, 0x00, 0x00, 0x01, 0x43};
constexpr unsigned char kMarker00Tail[] = {0x8F, 0xC0, 0x33, 0xB4, 0xBF, 0x1F, 0xBC, 0x45,
                                           0xB7, 0x29, 0xE1, 0x0B, 0xE3, 0x97, 0x7D, 0x05};
static_assert(sizeof kMarker00 + 36 + sizeof kMarker00Mid + 32 + sizeof kMarker00Tail == 157);

constexpr unsigned char kMarker01[] = {
    0xF0, 0xBF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xBF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xBF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};
static_assert(sizeof kMarker01 == 55);

constexpr unsigned char kMarker02[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00,
                                       0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,
                                       0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFE, 0xFF};
static_assert(sizeof kMarker02 == 42);

constexpr unsigned char kMarker03[] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                       0x00, 0x00, 0xFF, 0xFF, 0x44, 0x5F, 0xC2, 0x27, 0x67, 0x60, 0x44,
                                       0x40, 0xAB, 0x61, 0x8F, 0x03, 0xE9, 0x91, 0x60, 0xA9};
static_assert(sizeof kMarker03 == 31);

template <std::size_t N>
std::string_view bytes_of(const unsigned char (&b)[N]) {
  return {reinterpret_cast<const char*>(b), N};
}

// A time before 0 is written as 0, and told.
uint64_t u64_time(int64_t v, const std::string& what) { return v < 0 ? CLAMP_U32(v, what) : static_cast<uint64_t>(v); }

// One marker list 0x2030; in the container the comment carries COMMENT
// too and field 11 holds its first 31 bytes.
void marker_list(PtxImage& o, bool in_container) {
  const std::size_t at = o.begin_chunk(4, 0x2030);
  if (!in_container) o.STORECHUNK(static_cast<uint32_t>(at), 0x2030, 1, 0, 0, 1);
  const std::size_t count_at = o.size();
  o.u32(0);
  uint16_t n = 0;
  for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT) {
    if (!frame::WRITES_SESSION_MARKER(m)) continue;
    ++n;
    std::string comment;
    if (!m->COMMENT.empty() || !m->DIALOG.empty())
      comment = in_container ? m->COMMENT + "; " + m->DIALOG + "; " + m->ISRC : m->DIALOG + "; " + m->ISRC;
    const bool range = m->LENGTH != 0;
    const std::size_t r = o.begin_chunk(12, 0x2077);
    o.u16(n);
    o.raw(range ? std::string_view("\x03\x02\x00\x00", 4) : std::string_view("\x03\x01\x00\x00", 4));
    o.str(HEAD_BYTES(m->NAME, PTX_MARKER_NAME_BYTES));
    // Start and end in 64 bits, as the reader takes them.
    o.u64(u64_time(m->POSITION, "marker position of " + m->NAME));
    o.u64(u64_time(m->POSITION + m->LENGTH, "marker end of " + m->NAME));
    o.zeros(6);
    std::string fragment(bytes_of(kMarker01));
    if (range) {
      fragment[48] = '\xE3';
      fragment[49] = '\xA3';
    }
    o.raw(fragment);
    o.str(in_container ? HEAD_BYTES(comment, 31) : comment);
    o.raw(bytes_of(kMarker02));
    o.u32(1);
    o.raw(std::string_view("\x5A\x03\x00\x0A\x00\x00\x00\x06\x25\xFF\xFF\xFF\xFF\x00\x00\x00\x00\x00\x00\x00\x00", 21));
    o.str(comment);
    o.raw(bytes_of(kMarker03));
    o.end_chunk(r);
  }
  o.u32(0);
  o.patch_u32(count_at, n);
  o.end_chunk(at);
}

// One "<ALL>" group of the written tracks; the second one ends with
// 01 00 00 00 inside it.
void all_group(PtxImage& o, uint32_t j, bool second) {
  const std::size_t g = o.begin_chunk(5, 0x202a);
  o.str("<ALL>");
  o.raw(std::string_view("\x02\xFF\xFF\xFF\xFF\x00\x00", 7));
  o.u32(j);
  for (uint32_t k = 0; k < j; ++k) o.u16(static_cast<uint16_t>(k));
  o.raw(std::string_view("\xFE\xFF\x10\x80\x01\x00\x00\x00\x00\x00\xFF\xFF", 12));
  o.raw(std::string_view("\x5A\x02\x00\x3D\x00\x00\x00\x8E\x25\x01\x01\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00", 21));
  o.zeros(47);
  if (second) o.u32(1);
  o.end_chunk(g);
}

}  // namespace

void WRITE_GROUPS(PtxSave& s) {
  PtxImage& o = s.img;
  const std::size_t at = o.begin_chunk(4, 0x202b);
  o.STORECHUNK(static_cast<uint32_t>(at), 0x202b, 1, 0, 0, 1);
  o.u32(1);
  STATUS("... write edit/mix groups");
  const uint32_t j = static_cast<uint32_t>(s.groups().size());
  all_group(o, j, false);
  o.u32(1);
  all_group(o, j, true);
  o.u16(0);
  o.end_chunk(at);
}

void WRITE_MARKERS(PtxSave& s) {
  PtxImage& o = s.img;
  STATUS("... write marker list");
  const std::size_t at = o.begin_chunk(1, 0x271a);
  o.STORECHUNK(static_cast<uint32_t>(at), 0x271a, 1, 0, 0, 1);
  o.raw(bytes_of(kMarker00));
  o.zeros(36);
  o.raw(bytes_of(kMarker00Mid));
  o.zeros(32);
  o.raw(bytes_of(kMarker00Tail));
  marker_list(o, true);
  o.end_chunk(at);
  marker_list(o, false);
}

}  // namespace protools
