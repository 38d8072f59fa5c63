// The PTX automation and routing chunk 0x2624, both directions. One entry
// per mixer track: its identity (name and the track id of the track
// configuration), mute and active state, output and input routing by bus
// name, and its volume, mute, trim and pan automation as lists of
// time-stamped 16-bit values. The reader attaches them to the tracks,
// spreads the pan parameters over the pan lanes, merges multichannel pans
// into one lane and a width lane, and hands a multichannel track's
// automation to its channel tracks. The writer gives every written track
// an entry routed to the bus "BUS", with the fooder entries of the family
// prebuilt in the side stream of 0x2624.
//
// Globals: ANFANGTRACKZEIGER (automation lists, MUTE, INACTIVE, VOLPOINTS,
// OUTPUT, OUTFORMAT, INPUT set), ANFANGBUSLISTZEIGER (read), GAINPOINTS,
// PROJENDE, XML_VOLUMEMAX (set by the reader); AUTOMATIONGAINOFFSET and
// ZIELDATEINAME (read by the writer).
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "formats/protools/ptx_internal.h"
#include "formats/protools/ptx_tracks.h"
#include "model/arena.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/messages.h"
#include "model/numbers.h"
#include "model/path_parts.h"
#include "model/ui_port.h"

namespace protools {

using namespace model;

// ---- numbers shared by both directions ------------------------------------------------

std::string AUTOMATION_DB_TEXT(int16_t tenths) {
  // One decimal and '.' whatever the locale.
  const float db = static_cast<float>(tenths / 10.0);
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, db, std::chars_format::fixed, 1);
  return std::string(buf, r.ptr);
}

int16_t AUTOMATION_ROUND16(double x) {
  // The nearest integer, a half going to the even neighbour, kept to 16 bits.
  if (std::isnan(x)) return 0;
  const double r = std::nearbyint(x);
  if (r <= std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
  if (r >= std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  return static_cast<int16_t>(r);
}

namespace {

int16_t to16(int64_t v) {
  return static_cast<int16_t>(std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

// ---- reading ----------------------------------------------------------------------------

struct Point {
  int64_t position = 0;
  int16_t value = 0;
};

// Moves over filler bytes to the next 'Z' (or the cursor's end).
void skip_filler(ByteCursor& c) {
  while (c.ok() && !c.at_end() && c.data()[c.pos()] != 'Z') c.skip(1);
}

// The walk over the sub-chunks of one chunk; c ends with the chunk and
// stands at its first sub-chunk. handle(head, end) gets the cursor after
// the content type and the sub-chunk's end (cut at the chunk's end); it
// may read on past that end, and returns false to stop the walk. Reading
// then goes on at the sub-chunk's end unless it was passed, and over
// filler bytes to the next 'Z'. stray() is told of a head without 'Z'.
template <class Stray, class Handle>
void walk_subs(ByteCursor& c, Stray&& stray, Handle&& handle) {
  do {
    const ChunkHead h = READ_CHUNK_HEAD(c);
    if (!h.complete) return;
    const uint64_t end = std::min<uint64_t>(h.end(), c.size());
    if (h.mark != 'Z') {
      stray();
    } else if (!handle(h, end)) {
      return;
    }
    if (c.failed()) return;
    if (c.pos() < end) c.seek(end);
    skip_filler(c);
  } while (NEXT_IS_CHUNK(c));
}

// One automation list 0x260A: the header, the start point and the points
// handed to each(point). The count is what the list can hold: no more
// than its rest size and its chunk leave room for, 6 bytes a point.
struct ListHead {
  uint32_t count = 0;      // the points read
  uint64_t announced = 0;  // the count the list gives
  Point start;
};

template <class Each>
ListHead read_list(ByteCursor& b, bool always_wide, Each&& each) {
  ListHead r;
  b.u32le();  // tag
  const uint32_t rest = b.u32le();
  const uint64_t counted_from = b.pos();
  const uint16_t width = b.u16le();
  const bool wide = always_wide || width == 0;
  b.u32le();  // count + 1
  b.u16le();
  r.announced = wide ? b.u32le() : b.u16le();
  b.u16le();
  r.start.position = b.u32le();
  r.start.value = b.i16le();
  if (b.failed()) return r;
  const uint64_t header = b.pos() - counted_from;
  const uint64_t by_rest = rest > header ? (rest - header) / 6 : 0;
  r.count = static_cast<uint32_t>(std::min({r.announced, by_rest, static_cast<uint64_t>(b.remaining() / 6)}));
  for (uint32_t i = 0; i < r.count; ++i) {
    Point p;
    p.position = b.u32le();
    p.value = b.i16le();
    each(p);
  }
  return r;
}

// The lane of the merge from the output's channel format.
int merge_lane(const std::string& out) {
  if (out == "stereo") return 2;
  if (out == "LCR") return 4;
  if (out == "Quad") return 7;
  if (out == "LCRS" || out == "5.0" || out == "5.1" || out == "6.0") return 8;
  return 1;
}

class AutomationRead {
 public:
  AutomationRead(PtxLoad& l, const ByteCursor& c) : l_(l), data_(c.data()) {
    // The first track of each id, the first bus of each name, as walks
    // from the heads would find them.
    for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) by_id_.emplace(t->PTXTRACKID, t);
    for (TRACKZEIGER b = ANFANGBUSLISTZEIGER; b != nullptr; b = b->NEXT) busses_.emplace(b->NAME, b);
    resume_ = ANFANGTRACKZEIGER;
  }

  void entries(ByteCursor& c) {
    walk_subs(c, [&] { l_.box("SUB Spurdatenliste wo bin ich?"); },
              [&](const ChunkHead& h, uint64_t end) {
                if (h.type >= 0x261C && h.type <= 0x261F) entry(h.type, view(c.pos(), end));
                return true;
              });
  }

 private:
  // A cursor over the same bytes, from one position to an end.
  ByteCursor view(uint64_t from, uint64_t end) const {
    ByteCursor v(data_, end);
    v.seek(from);
    return v;
  }

  // ---- one track entry ----

  void entry(uint16_t type, ByteCursor e) {
    static const char* const kKinds[] = {"AUDIO", "MASTER", "GROUP", "VCA"};
    const std::string kind = kKinds[type - 0x261C];
    lists_read_ = false;
    track_ = nullptr;
    name_.clear();
    entry_end_ = e.size();
    ++counter_;
    l_.log("\x0A\x0D" + std::to_string(counter_) + " Track Setup for Type " + kind);
    auto stray = [&] { l_.log("\t\tFEHLER bei Sub2 wo bin ich"); };
    if (type == 0x261F) {
      walk_subs(e, stray, [&](const ChunkHead& h, uint64_t end) {
        if (h.type == 0x102D) {
          ByteCursor id = view(e.pos(), end);
          walk_subs(id, [&] { l_.box("SUB3 wo bin ich?"); }, [&](const ChunkHead& n, uint64_t nend) {
            if (n.type == 0x2619) {
              ByteCursor s = view(id.pos(), nend);
              name_ = PTX_STRING(s);
              l_.log("\tName " + name_);
            }
            return true;
          });
        } else if (h.type == 0x2610) {
          ByteCursor lists = view(e.pos(), end);
          vca_lists(lists);
          e.seek(end);
          l_.log("\tRemote of " + PTX_STRING(e));
        }
        return true;
      });
      // A VCA uses the cursor without moving it.
      return;
    }
    walk_subs(e, stray, [&](const ChunkHead& h, uint64_t end) {
      if (h.type == 0x261B) {
        ByteCursor b = view(e.pos(), end);
        body(b);
      }
      return true;
    });
    finish();
  }

  // The track body 0x261B: identity, strip, and the input routing block
  // after the strip.
  void body(ByteCursor& b) {
    walk_subs(b, [&] { l_.box("SUB3 wo bin ich?"); }, [&](const ChunkHead& h, uint64_t end) {
      if (h.type == 0x102D) {
        ByteCursor id = view(b.pos(), end);
        identity(id);
        b.seek(end);
        const int16_t format_word = b.i16le();
        const uint8_t x = b.u8();
        const uint8_t active = b.u8();
        if (track_ != nullptr && b.ok() && active == 0) track_->INACTIVE = 1;
        const std::string tail = std::to_string(format_word) + " " + std::to_string(x) + " " +
                                 std::to_string(active) + " - " + std::to_string(id_);
        if (track_ != nullptr)
          l_.log("  " + track_->NAME + " (" + name_ + ") " + tail);
        else
          l_.log("  " + name_ + " " + tail);
      } else if (h.type == 0x260D && track_ != nullptr) {
        ByteCursor s = view(b.pos(), end);
        strip(s);
        merge();
      }
      return true;
    });
  }

  // The identity 0x102D holding the name and id 0x2619.
  void identity(ByteCursor& id) {
    walk_subs(id, [&] { l_.box("SUB4 wo bin ich?"); }, [&](const ChunkHead& h, uint64_t end) {
      if (h.type != 0x2619) return true;
      ByteCursor s = view(id.pos(), end);
      name_ = PTX_STRING(s);
      s.u8();
      s.u16le();
      s.u32le();
      s.u32le();
      // Some entries hold 16 more bytes before the id; a short name's
      // entry holds the id right here.
      if (h.size >= 33 && s.remaining() >= 16 + 8) s.skip(16);
      const int64_t id_read = s.i64le();
      track_ = nullptr;
      id_ = 0;
      if (s.failed()) return true;
      id_ = id_read;
      auto it = by_id_.find(id_read);
      if (it != by_id_.end()) track_ = name_ == "Track" ? ANFANGTRACKZEIGER : it->second;
      return true;
    });
  }

  // ---- the strip 0x260D ----

  void strip(ByteCursor& s) {
    for (auto& lane : lanes_) lane.clear();
    pan_count_ = 0;
    const uint64_t strip_end = s.size();
    walk_subs(s, [&] { l_.box("SUB4 wo bin ich?"); }, [&](const ChunkHead& h, uint64_t end) {
      switch (h.type) {
        case 0x1029: {
          ByteCursor st = view(s.pos(), end);
          st.skip(5);
          const uint8_t muted = st.u8();
          if (st.ok() && !lists_read_ && muted == 1) {
            l_.log("\tTrack is muted! ");
            track_->MUTE = 1;
          }
          return true;
        }
        case 0x260E:
          if (h.size <= 36) return false;
          output(view(s.pos(), entry_end_), strip_end);
          return true;
        case 0x260A:
          if (!lists_read_) {
            volume_and_mute(s, end);
          } else {
            l_.log("TRIM VOL");
            ByteCursor t = view(s.pos(), end);
            const ListHead r = read_list(t, false, [](const Point&) {});
            if (r.count > 0) l_.log("  Trim Volume Automation: " + std::to_string(r.count) + " Points, (ignored)");
            short_list(r);
          }
          return true;
        case 0x260C: {
          ByteCursor p = view(s.pos(), end);
          pan(p);
          return true;
        }
        default:
          return true;
      }
    });
  }

  // The output routing 0x260E (read on past its end as far as the entry
  // goes), then the input routing block after the strip.
  void output(ByteCursor o, uint64_t strip_end) {
    o.skip(36);
    const std::string out = PTX_STRING(o);
    l_.log("    Routing OutPut: " + out);
    if (TRACKZEIGER bus = find_bus(out); bus != nullptr && track_->OUTPUT == 0) {
      track_->OUTPUT = bus->OUTID;
      track_->OUTFORMAT = bus->FORMAT;
    }
    // The u16 after 19 more bytes is set on sample-based tracks too: a
    // track is told to be tick-based by its placements (the playlists).
    ByteCursor in = view(strip_end, entry_end_);
    const uint32_t marker = in.u32be();
    uint32_t n = 0;
    if (marker == 0x01010A00u) n = 10;
    else if (marker == 0x00000101u) n = in.u16le();
    else return;
    if (!in.skip(uint64_t{n} * 4) || !in.skip(9)) return;
    const std::string input = PTX_STRING(in);
    if (in.failed()) return;
    l_.log("    Routing Input: " + input);
    if (TRACKZEIGER bus = find_bus(input); bus != nullptr && track_->INPUT == 0) track_->INPUT = bus->INID;
  }

  // The volume list, and the mute list right after it.
  void volume_and_mute(ByteCursor& s, uint64_t end) {
    l_.log("VOL");
    ByteCursor v = view(s.pos(), end);
    volume(v, false, track_, "  Volume Automation: ", true);
    s.seek(end);
    skip_filler(s);
    if (NEXT_IS_CHUNK(s)) {
      const ChunkHead h = READ_CHUNK_HEAD(s);
      if (h.complete) {
        const uint64_t mend = std::min<uint64_t>(h.end(), s.size());
        if (h.is(0x260A)) {
          l_.log("MUTE");
          ByteCursor m = view(s.pos(), mend);
          mute(m, false, track_, true);
        }
        if (s.pos() < mend) s.seek(mend);
      }
    }
    lists_read_ = true;
  }

  void volume(ByteCursor& v, bool wide, TRACKZEIGER t, const std::string& label, bool only_some) {
    const ListHead r = read_list(v, wide, [&](const Point& p) {
      if (t == nullptr) return;
      ++GAINPOINTS;
      GAINZEIGER g = nullptr;
      APPENDGAIN(t->GAINLISTE, g);
      g->POSITION = p.position;
      g->VALUE = AUTOMATION_DB_TEXT(p.value);
      g->FLOATVALUE = FLOATTOSTRING4BYTES(static_cast<float>(p.value / 10.0));
      raise(p.position);
    });
    if (!only_some || r.count > 0) l_.log(label + std::to_string(r.count) + " Points");
    if (t != nullptr) t->VOLPOINTS = r.count;
    short_list(r);
  }

  void mute(ByteCursor& m, bool wide, TRACKZEIGER t, bool store) {
    const ListHead r = read_list(m, wide, [&](const Point& p) {
      if (t == nullptr) return;
      ++GAINPOINTS;
      if (!store) return;
      raise(p.position);
      MUTEZEIGER x = nullptr;
      APPENDMUTE(t->MUTELISTE, x);
      x->POSITION = p.position;
      x->VALUE = std::to_string(p.value);
    });
    if (r.count > 0) l_.log("  Mute Automation: " + std::to_string(r.count) + " Points");
    short_list(r);
  }

  // A list that announces more points than it holds.
  void short_list(const ListHead& r) {
    if (r.count < r.announced)
      FEHLERSAMMELN("PTX: an automation list of track " + (track_ != nullptr ? track_->NAME : name_) + " announces " +
                    std::to_string(r.announced) + " points and holds " + std::to_string(r.count));
  }

  // ---- pan ----

  void pan(ByteCursor& p) {
    p.u8();
    for (;;) {
      if (!NEXT_IS_CHUNK(p)) return;
      const ChunkHead h = READ_CHUNK_HEAD(p);
      if (!h.is(0x260A)) return;
      const uint64_t end = std::min<uint64_t>(h.end(), p.size());
      const int n = ++pan_count_;
      l_.log("PAN parameter " + std::to_string(n));
      ByteCursor b = view(p.pos(), end);
      const bool kept = n < 16;
      const ListHead r = read_list(b, false, [&](const Point& x) {
        if (!kept) return;
        ++GAINPOINTS;
        raise(x.position);
        distribute(n, x);
      });
      if (r.count > 0) l_.log("  Pan Automation: " + std::to_string(r.count) + " Points");
      if (!kept) l_.log("  " + std::to_string(n) + " to high PanCode, Pan Automation: " + std::to_string(r.count) + " Points");
      else lanes_[n].insert(lanes_[n].begin(), r.start);
      short_list(r);
      if (p.pos() < end) p.seek(end);
      // Up to seven bytes until one is not zero: 01 announces another
      // parameter.
      uint8_t b1 = 0;
      for (int i = 0; i < 7 && !p.at_end() && b1 == 0; ++i) b1 = p.u8();
      if (b1 != 1 || p.at_end() || p.failed()) return;
    }
  }

  static void append_pan(PANZEIGER& head, int64_t position, int64_t value) {
    PANZEIGER q = nullptr;
    APPENDPAN(head, q);
    q->POSITION = position;
    q->PANVALUE = to16(value);
    q->VALUE = std::to_string(q->PANVALUE);
  }

  // Where a counted point of pan parameter n goes.
  void distribute(int n, const Point& x) {
    TRACKZEIGER t = track_;
    if (t->FORMAT == "mono") {
      if (n == 1) return append_pan(t->PANLISTE, x.position, x.value);
      if (n == 3) return append_pan(t->PANLISTE3, x.position, -int64_t{x.value});
    } else if (t->FORMAT == "stereo") {
      if (t->OUTFORMAT == "stereo") {
        if (n == 1) return append_pan(t->PANLISTE, x.position, x.value);
        if (n == 2) return append_pan(t->PANLISTE2, x.position, x.value);
      } else if (n == 3) {
        return append_pan(t->PANLISTE3, x.position, -(x.value / 2));
      }
    }
    lanes_[n].push_back(x);
  }

  // The pan of a multichannel output: lanes 1 and L merged into the first
  // pan lane, their width into the fourth, the third lane rescaled by the
  // width.
  void merge() {
    TRACKZEIGER t = track_;
    const int L = merge_lane(t->OUTFORMAT);
    if (L <= 2 || t->FORMAT == "mono" || lanes_[1].empty() || lanes_[L].empty()) return;
    const std::vector<Point>& la = lanes_[1];
    const std::vector<Point>& lb = lanes_[L];
    std::size_t a = 0, b = 0;
    PANZEIGER p = t->PANLISTE3;
    // prev starts as a point of value -50 at 0 without predecessor.
    int64_t prev_position = 0;
    bool prev_first = true;
    int64_t last_a = 0, last_b = 0;
    auto nearest = [](double x) { return static_cast<int64_t>(std::nearbyint(x)); };
    while (a < la.size() || b < lb.size()) {
      const bool has_a = a < la.size(), has_b = b < lb.size();
      int64_t position = 0, value = 0;
      if (has_a && !has_b) {
        position = la[a].position;
        value = (la[a].value + last_b) / 2;
      } else if (has_b && !has_a) {
        position = lb[b].position;
        value = (lb[b].value + last_a) / 2;
      } else {
        const Point& A = la[a];
        const Point& B = lb[b];
        if (A.position == B.position) {
          position = A.position;
          value = (A.value + B.value) / 2;
        } else if (A.position < B.position) {
          position = A.position;
          value = a + 1 < la.size()
                      ? ((la[a + 1].position - A.position) / (B.position - A.position) * (la[a + 1].value - A.value) +
                         A.value + B.value) / 2
                      : (A.value + B.value) / 2;
        } else {
          position = B.position;
          value = b + 1 < lb.size()
                      ? ((lb[b + 1].position - B.position) / (A.position - B.position) * (lb[b + 1].value - B.value) +
                         B.value + A.value) / 2
                      : (A.value + B.value) / 2;
        }
      }
      append_pan(t->PANLISTE, position, value);
      if (has_a) last_a = la[a].value;
      if (has_b) last_b = lb[b].value;
      if (!has_a || !has_b) {
        if (has_a) ++a;
        else ++b;
        continue;
      }
      const Point& A = la[a];
      const Point& B = lb[b];
      while (p != nullptr && p->POSITION < A.position && p->POSITION < B.position) p = p->NEXT;
      const int64_t w = nearest((std::abs(int64_t{A.value}) + std::abs(int64_t{B.value})) * 0.5);
      append_pan(t->PANLISTE4, position, w);
      if (p != nullptr) {
        const double rescaled = ((100 - w) / 100.0 + 1) * p->PANVALUE;
        if (p->POSITION == A.position || p->POSITION == B.position) {
          p->PANVALUE = to16(nearest(rescaled));
          p->VALUE = std::to_string(p->PANVALUE);
          prev_position = p->POSITION;
          prev_first = p->PREV == nullptr;
        } else {
          const int64_t at = std::min(A.position, B.position);
          if (prev_position != at) {
            PANZEIGER q = SESSION_ARENA().make<pan_liste>();
            q->POSITION = at;
            q->PANVALUE = to16(nearest(rescaled));
            q->VALUE = std::to_string(q->PANVALUE);
            if (prev_first) q->PANVALUE = -50;
            prev_position = at;
            // Linked before p: it takes p's predecessor, and the tail
            // when it becomes the head.
            q->PREV = p->PREV;
            q->LAST = p->LAST;
            q->NEXT = p;
            if (p->PREV != nullptr) p->PREV->NEXT = q;
            else t->PANLISTE3 = q;
            p->PREV = q;
            prev_first = q->PREV == nullptr;
          }
        }
      }
      if (A.position <= B.position) ++a;
      if (B.position <= A.position) ++b;
    }
  }

  // ---- VCA ----

  // The lists of a VCA in groups of three (volume, mute, a second mute
  // only counted), on the track the cursor stands at.
  void vca_lists(ByteCursor& v) {
    TRACKZEIGER t = resume_;
    while (NEXT_IS_CHUNK(v)) {
      const ChunkHead h = READ_CHUNK_HEAD(v);
      if (!h.complete) return;
      if (!h.is(0x260A)) {
        // Passed over by the scan, not by its size.
        skip_filler(v);
        continue;
      }
      uint64_t end = std::min<uint64_t>(h.end(), v.size());
      ByteCursor vol = view(v.pos(), end);
      volume(vol, true, t, "\tVolume Automation: ", false);
      for (int k = 0; k < 2; ++k) {
        v.seek(end);
        skip_filler(v);
        if (!NEXT_IS_CHUNK(v)) break;
        const ChunkHead m = READ_CHUNK_HEAD(v);
        if (!m.complete) break;
        end = std::min<uint64_t>(m.end(), v.size());
        if (!m.is(0x260A)) break;  // skipped whole
        ByteCursor ml = view(v.pos(), end);
        mute(ml, true, t, k == 0);
      }
      lists_read_ = true;
      if (v.pos() < end) v.seek(end);
      skip_filler(v);
    }
  }

  // ---- end of an entry ----

  void finish() {
    for (auto& lane : lanes_) lane.clear();
    if (track_ == nullptr) return;
    TRACKZEIGER last = track_;
    if (track_->TYP == "AUDIO") {
      TRACKZEIGER u = track_->NEXT;
      for (int i = 0; i < track_->CHANNELINDEX && u != nullptr; ++i, u = u->NEXT) {
        TRACKZEIGER dst = u;
        COPYAUTOMATION(track_, dst);
        u->MUTE = track_->MUTE;
        u->SOLO = track_->SOLO;
        u->INACTIVE = track_->INACTIVE;
        u->VOLPOINTS = track_->VOLPOINTS;
        last = u;
      }
    }
    resume_ = last->NEXT;
  }

  TRACKZEIGER find_bus(const std::string& name) const {
    auto it = busses_.find(name);
    return it == busses_.end() ? nullptr : it->second;
  }

  static void raise(int64_t position) {
    if (position > PROJENDE) PROJENDE = position;
  }

  PtxLoad& l_;
  const uint8_t* data_;
  std::unordered_map<int64_t, TRACKZEIGER> by_id_;
  std::unordered_map<std::string, TRACKZEIGER> busses_;
  // Where the next entry without a track of its own (a VCA) finds its track.
  TRACKZEIGER resume_ = nullptr;
  // The current entry: its track, name and id, where it ends.
  TRACKZEIGER track_ = nullptr;
  std::string name_;
  int64_t id_ = 0;
  uint64_t entry_end_ = 0;
  bool lists_read_ = false;
  int32_t counter_ = 0;
  // The temporary pan lanes of one strip (index 0 stays empty) and the
  // parameters counted so far.
  std::array<std::vector<Point>, 16> lanes_;
  int pan_count_ = 0;
};

}  // namespace

void READ_AUTOMATION(PtxLoad& l, ByteCursor& c) {
  const uint32_t count = c.u32le();
  XML_VOLUMEMAX = true;
  l.log("Automation and Routing for Tracks: " + std::to_string(count));
  if (count == 0 || c.failed()) return;
  AutomationRead r(l, c);
  r.entries(c);
}

// ---- writing ------------------------------------------------------------------------------

namespace {

// A chunk 0x2015 with its sub-chunks and a tail, inside 0x200A of each entry.
const unsigned char kSub0A20[141] = {
    0x5A, 0x0F, 0x00, 0x69, 0x00, 0x00, 0x00, 0x15, 0x20, 0x5A, 0x01, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x38, 0x20,
    0x5A, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x37, 0x20, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x5C, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F, 0x00, 0x01, 0xFE, 0xFF, 0x01,
    0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x61, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0xD4, 0x30, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
    0x5A, 0x01, 0x00, 0x0B, 0x00, 0x00, 0x00, 0x34, 0x24, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3C, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x5A, 0x01, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x38, 0x20, 0x5A, 0x01, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x37, 0x20, 0x00, 0x13, 0x00, 0x00, 0xD4, 0x30, 0x00, 0x17, 0x00};

std::string_view bytes_of(const unsigned char* b, std::size_t n) {
  return {reinterpret_cast<const char*>(b), n};
}

// The input routing block after the strip: ten inputs and an empty input
// bus name.
void put_input_block(PtxImage& o) {
  o.raw(std::string_view("\x00\x00\x01\x01\x0A\x00", 6));
  for (uint32_t v = 0x2A; v <= 0x33; ++v) o.u32(v);
  o.zeros(34);
}

// An automation list 0x260A: the header, the start point at 0 and the
// points that put() writes (it returns their number).
template <class Put>
void put_list(PtxImage& o, int16_t start, Put&& put) {
  const std::size_t at = o.begin_chunk(1, 0x260A);
  o.raw(std::string_view("\x01\x46\x01\x00", 4));
  const std::size_t rest = o.size();
  o.u32(0);
  o.u16(0);
  const std::size_t plus_one = o.size();
  o.u32(0);
  o.u16(2);
  const std::size_t count = o.size();
  o.u32(0);
  o.u16(0);
  o.u32(0);
  o.u16(static_cast<uint16_t>(start));
  const uint32_t n = put();
  o.patch_u32(count, n);
  o.patch_u32(plus_one, n + 1);
  o.patch_u32(rest, static_cast<uint32_t>(o.size() - rest - 4));
  o.u16(0);
  o.end_chunk(at);
}

// The points of a track as written: positions in 32 bits, values that are
// no number as 0 (told once per track).
class PointWriter {
 public:
  PointWriter(PtxImage& o, TRACKZEIGER t) : o_(o), t_(t) {}
  void position(int64_t p) {
    o_.u32(p >= 0 && p <= int64_t{0xFFFFFFFF} ? static_cast<uint32_t>(p)
                                             : CLAMP_U32(p, "automation point of track " + t_->NAME));
  }
  double number(const std::string& text) {
    int32_t code = 0;
    const double v = VAL_REAL(text, code);
    if (code == 0 && std::isfinite(v)) return v;
    if (!told_)
      FEHLERSAMMELN("PTX: automation value \"" + text + "\" of track " + t_->NAME + " is no number, written as 0");
    told_ = true;
    return std::numeric_limits<double>::quiet_NaN();
  }

 private:
  PtxImage& o_;
  TRACKZEIGER t_;
  bool told_ = false;
};

// The mixer state 0x1029 (its size fixed): mute, and the stereo bytes.
void put_state(PtxImage& o, bool muted, bool stereo) {
  o.raw(std::string_view("\x5A\x07\x00\x9D\x00\x00\x00\x29\x10", 9));
  const std::string_view m2 = muted ? std::string_view("\x00\x01", 2) : std::string_view("\x00\x00", 2);
  const std::string_view s8 = stereo ? std::string_view("\x00\x00\x00\x9C\xFF\xFF\xFF\x00", 8)
                                     : std::string_view("\0\0\0\0\0\0\0\0", 8);
  const std::string_view s4 = stereo ? std::string_view("\x00\x00\x00\x64", 4) : std::string_view("\0\0\0\0", 4);
  // Two halves of the same form, then 11 zero bytes.
  auto half = [&](std::size_t tail) {
    o.raw(m2);
    o.zeros(4);
    o.raw(s8);
    o.zeros(4 + 16);
    o.raw(s4);
    o.zeros(tail);
  };
  o.raw(std::string_view("\x01\x00\x00\x00", 4));
  half(48);
  half(16);
  o.zeros(11);
}

// The strip 0x260D of a written track: state, output "BUS", volume, mute,
// pan and trim lists.
void put_strip(PtxImage& o, TRACKZEIGER t, bool stereo) {
  PointWriter w(o, t);
  const std::size_t strip = o.begin_chunk(1, 0x260D);
  put_state(o, t->MUTE != 0, stereo);
  o.raw(std::string_view("\x01\x00", 2));
  const std::size_t out = o.begin_chunk(1, 0x260E);
  o.raw(std::string_view("\x0D\x00\x01\x01\x00\x00\x00\x00\x2A\x00\x00\x00\xA4\xC0\x44\x00\xEC\x31\xFC\xDA", 20));
  o.zeros(16);
  o.str("BUS");
  o.u8(1);
  o.end_chunk(out);
  o.u8(1);
  put_list(o, 0, [&] {
    uint32_t n = 0;
    for (GAINZEIGER g = t->GAINLISTE; g != nullptr; g = g->NEXT, ++n) {
      w.position(g->POSITION);
      const double db = w.number(g->VALUE);
      o.u16(static_cast<uint16_t>(std::isnan(db) ? 0 : AUTOMATION_ROUND16((db - AUTOMATIONGAINOFFSET) * 10)));
    }
    return n;
  });
  o.u8(1);
  put_list(o, t->MUTE != 0 ? 1 : 0, [&] {
    uint32_t n = 0;
    for (MUTEZEIGER m = t->MUTELISTE; m != nullptr; m = m->NEXT, ++n) {
      w.position(m->POSITION);
      o.u16(MUTE_TEXT_ON(m->VALUE) ? 1 : 0);
    }
    return n;
  });
  o.u8(0);
  const std::size_t pan = o.begin_chunk(1, 0x260C);
  o.u8(1);
  put_list(o, stereo ? -100 : 0, [&] {
    uint32_t n = 0;
    for (PANZEIGER p = t->PANLISTE; p != nullptr; p = p->NEXT, ++n) {
      w.position(p->POSITION);
      const double v = w.number(p->VALUE);
      o.u16(static_cast<uint16_t>(std::isnan(v) ? 0 : AUTOMATION_ROUND16(v)));
    }
    return n;
  });
  o.zeros(7);
  o.end_chunk(pan);
  const std::size_t pan2 = o.begin_chunk(1, 0x260C);
  o.zeros(8);
  o.end_chunk(pan2);
  o.u8(1);
  put_list(o, 0, [] { return 0u; });  // trim
  o.end_chunk(strip);
}

// The folder of the target: its parts but the last, a volume name like
// "C:" ending in "/".
void put_target_folder(PtxImage& o) {
  const std::vector<std::string> parts = PATH_PARTS(ZIELDATEINAME);
  if (parts.size() < 2) {
    o.u32(0);
    return;
  }
  o.u32(static_cast<uint32_t>(parts.size() - 1));
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    std::string part = parts[i];
    if (i == 0 && part.size() == 2 && part[1] == ':') part += "/";
    o.str(part);
  }
}

}  // namespace

void WRITE_AUTOMATION(PtxSave& s) {
  PtxImage& o = s.img;
  STATUS("write automation list...");
  const std::vector<TrackGroup>& groups = s.groups();
  const uint32_t j = static_cast<uint32_t>(groups.size());
  // One allocation: an entry takes about 1.2 KiB and 6 bytes a point.
  std::size_t need = 16;
  for (const TrackGroup& g : groups) {
    need += 1200 + g.head->NAME.size() + ZIELDATEINAME.size();
    for (GAINZEIGER p = g.head->GAINLISTE; p != nullptr; p = p->NEXT) need += 6;
    for (MUTEZEIGER p = g.head->MUTELISTE; p != nullptr; p = p->NEXT) need += 6;
    for (PANZEIGER p = g.head->PANLISTE; p != nullptr; p = p->NEXT) need += 6;
  }
  o.reserve(need);
  const std::size_t at = o.size();
  o.STORECHUNK(static_cast<uint32_t>(at), 0x2624, 1, 0, 0, 1);
  // The fooder entries: the chunk and every track entry, then one entry
  // per track down to its 0x2627.
  FooderEntry all{0x2624, 1, 0, {}, {{static_cast<uint32_t>(at)}}};
  std::string per_track;
  o.begin_chunk(1, 0x2624);
  o.u32(j);
  uint32_t k = 0;
  for (const TrackGroup& g : groups) {
    ++k;
    TRACKZEIGER t = g.head;
    STATUS("... write automation for track " + t->NAME);
    o.count_extra_entry();
    const std::size_t entry = o.begin_chunk(2, 0x261C);
    all.instances.push_back({static_cast<uint32_t>(entry)});
    const std::size_t body = o.begin_chunk(1, 0x261B);
    const std::size_t ident = o.begin_chunk(2, 0x102D);
    const std::size_t name = o.begin_chunk(1, 0x2619);
    o.str(t->NAME);
    o.raw(std::string_view("\x01\x00\x01\x00\x00\x00\x00\x2A\x00\x00\x00", 11));
    // The id the track configuration gives the k-th written track.
    o.u32(k + 1000);
    o.u32(k + 1000);
    o.end_chunk(name);
    o.raw(std::string_view("\x00\x01\x00\x00\x00\x01", 6));
    o.end_chunk(ident);
    o.u8(static_cast<uint8_t>(g.format_code));
    o.u16(0xFFFF);
    o.u8(t->INACTIVE != 0 ? 0 : 1);
    const std::size_t sends = o.begin_chunk(1, 0x2627);
    PUT_FOODER_ENTRY(per_track, FooderEntry{0x2624,
                                            1,
                                            k,
                                            {{0x261C, static_cast<uint32_t>(at)},
                                             {0x261B, static_cast<uint32_t>(entry)},
                                             {0x2627, static_cast<uint32_t>(entry)}},
                                            {{static_cast<uint32_t>(sends)}}});
    o.u16(11);
    for (int i = 0; i < 11; ++i) {
      const std::size_t outer = o.begin_chunk(1, 0x2625);
      const std::size_t inner = o.begin_chunk(1, 0x2626);
      o.end_chunk(inner);
      o.end_chunk(outer);
    }
    o.end_chunk(sends);
    put_strip(o, t, g.format_code == 1);
    put_input_block(o);
    o.end_chunk(body);
    o.u32(k - 1);
    o.u16(1);
    o.u32(k - 1);
    o.u16(0xFFFF);
    const std::size_t folder = o.begin_chunk(9, 0x200B);
    const std::size_t sub = o.begin_chunk(5, 0x200A);
    o.raw(bytes_of(kSub0A20, sizeof kSub0A20));
    o.end_chunk(sub);
    o.u32(0);
    put_target_folder(o);
    o.raw(std::string_view("\xFF\xFF\xFF\xFF\x00\x24\x0C\xD2\x37\x00\x00\x00\x00\x00\x00\x00", 16));
    o.end_chunk(folder);
    o.raw(std::string_view("\x00\x00\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00", 12));
    o.zeros(5);
    o.end_chunk(entry);
  }
  o.end_chunk(at);
  std::string& side = o.side(0x2624);
  PUT_FOODER_ENTRY(side, all);
  side += per_track;
}

}  // namespace protools
