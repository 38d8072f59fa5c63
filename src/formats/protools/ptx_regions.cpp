// The PTX region groups, both directions: the group playlists 0x2428
// ("clip source"), the region names 0x2424 that tie regions to groups,
// and the region list mapping 0x2426 (a path per region, logged only). A
// placed region group is expanded onto its track: the region clip gives
// way to the group's clips, and a muted, inactive copy track documents the
// placement.
//
// Globals: ANFANGPTXREGIONZEIGER (claims: EVENTID, CLIPID, ORIGNAME,
// MULTICHANNEL), ANFANGTRACKZEIGER and TRACKANZAHL (clips expanded and
// renamed, copy tracks made), ANFANG_DATEI_ZEIGER (through the media
// registry), HARDCUTS, FADEOUTS; the writer reads the region entries of
// the save (PtxSave::region_entries) and ZIELDATEINAME.
#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formats/frame/time_limits.h"
#include "formats/protools/ptx_internal.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/numbers.h"
#include "model/registry.h"
#include "model/ui_port.h"
#include "model/zeile.h"

namespace protools {

using namespace model;

// ---- reading ---------------------------------------------------------------------------

void READ_REGION_SOURCE(PtxLoad& l, ByteCursor& c) {
  l.region_source = c;
  l.has_region_source = true;
  const ChunkHead h = READ_CHUNK_HEAD(c);
  if (h.is(0x1054)) l.log("Region Group count: " + std::to_string(c.u32le()));
}

namespace {

// The sum of two gain texts as a text ("0" and "-3" give "-3").
std::string gain_sum(const std::string& a, const std::string& b) {
  int32_t ca = 0, cb = 0;
  double x = VAL_REAL(a, ca), y = VAL_REAL(b, cb);
  const double v = (ca == 0 ? x : 0.0) + (cb == 0 ? y : 0.0);
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// The "REGION" clips of each (file number, name) in track order, with
// their tracks: the first one not yet taken is the origin of a group. One
// sorted table, not a queue per key: a session with a region clip per
// marker has tens of thousands of keys.
class OriginIndex {
 public:
  OriginIndex() {
    for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
      for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT)
        if (c->TYP == "REGION") entries_.push_back({c->DATEIID, c->NAME, c, t, 0});
    // Stable: the clips of one key stay in track order.
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return before(a, b); });
    for (std::size_t i = 0; i < entries_.size(); ++i)
      entries_[i].front = i > 0 && same(entries_[i - 1], entries_[i]) ? entries_[i - 1].front : i;
  }
  // The first clip of the key not yet taken, with its track; nullptr when
  // every clip of the key is taken or the key has none.
  std::pair<EVENTZEIGER, TRACKZEIGER> front(int64_t file, const std::string& name) const {
    const std::size_t at = current(file, name);
    if (at == entries_.size()) return {nullptr, nullptr};
    return {entries_[at].clip, entries_[at].track};
  }
  // The clip front gave is taken.
  void pop(int64_t file, const std::string& name) {
    const std::size_t at = current(file, name);
    if (at < entries_.size()) entries_[first(file, name)].front = at + 1;
  }

 private:
  struct Entry {
    int64_t file;
    std::string name;
    EVENTZEIGER clip;
    TRACKZEIGER track;
    std::size_t front;  // in the key's first entry: the first one not yet taken
  };
  static bool before(const Entry& a, const Entry& b) { return a.file != b.file ? a.file < b.file : a.name < b.name; }
  static bool same(const Entry& a, const Entry& b) { return a.file == b.file && a.name == b.name; }
  // The key's first entry, or the size when the key has none.
  std::size_t first(int64_t file, const std::string& name) const {
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), std::make_pair(file, &name),
                                     [](const Entry& e, const std::pair<int64_t, const std::string*>& k) {
                                       return e.file != k.first ? e.file < k.first : e.name < *k.second;
                                     });
    if (it == entries_.end() || it->file != file || it->name != name) return entries_.size();
    return static_cast<std::size_t>(it - entries_.begin());
  }
  // The key's entry not yet taken, or the size when there is none.
  std::size_t current(int64_t file, const std::string& name) const {
    const std::size_t f = first(file, name);
    if (f == entries_.size()) return f;
    const std::size_t at = entries_[f].front;
    return at < entries_.size() && same(entries_[at], entries_[f]) ? at : entries_.size();
  }

  std::vector<Entry> entries_;
};

// The definitions the elements of the group playlists name, found once for
// all the groups (the definition lists do not change while they are read).
struct GroupLookups {
  PtxFirstBy<int64_t> clips{ANFANGCLIPPT5ZEIGER, &eventliste::CLIPINDEX};
  PtxFirstBy<int64_t> regions{ANFANGPTXREGIONZEIGER, &eventliste::CLIPINDEX};
  PtxFirstBy<int64_t> fades{ANFANGFADEPT5ZEIGER, &eventliste::CLIPINDEX};
};

// The elements of one group playlist: its clips go onto track t right
// after the region clip o, which gives way to the first of them.
// True when the region clip gave way (a member was placed).
bool expand_group(PtxLoad& l, const GroupLookups& x, ByteCursor& pb, uint32_t k, int64_t start, int64_t origin,
                  EVENTZEIGER o, TRACKZEIGER t, TRACKZEIGER nt, EVENTZEIGER pc) {
  EVENTZEIGER pending = nullptr, previous = nullptr;
  for (bool first = true; first || NEXT_IS_CHUNK(pb); first = false) {
    PtxPlacement r;
    uint8_t kind = 0;
    if (!READ_ELEMENT(l, pb, true, r, kind)) continue;
    const int64_t position = clamp_time(r.position);
    const int64_t at = clamp_time(static_cast<__int128>(position) + start - origin);
    if (l.logs)
      l.log("  " + std::to_string(k) + " " + std::to_string(r.number) + " " + std::to_string(kind) + "  " +
            std::to_string(at) + " " + std::to_string(position) + " " + std::to_string(origin) + " " +
            std::to_string(start) + "  " + std::to_string(r.mute) + " " + std::to_string(r.lock) + " " +
            std::to_string(r.mode) + "  " + std::to_string(r.region));
    EVENTZEIGER def = nullptr;
    if (r.region == 1) def = x.regions.find(r.number);
    else if (kind == 0) def = x.clips.find(r.number);
    else pending = x.fades.find(r.number);

    if (kind == 1 && pending != nullptr && previous != nullptr) {
      EVENTZEIGER p = previous;
      if (pending->extra().FADEINID == 1) {
        p->PLAYOUT = clamp_time(static_cast<__int128>(p->PLAYOUT) + pending->FADEOUT - p->FADEOUT);
        p->RECOUT = p->RECIN + p->PLAYOUT - p->PLAYIN;
      }
      if (pending->extra().FADEINID == 1 || pending->extra().FADEINID == 2) GIVE_FADE_OUT(p, pending);
    }
    if (kind != 0) continue;
    if (def == nullptr) {
      l.tell_unread(r.region == 1 ? PtxList::Regions : PtxList::AudioClips, r.number, nt->NAME, at);
      continue;
    }

    EVENTZEIGER m = nullptr;
    NEWCLIP(m);
    INSERTCLIP(o, m);
    if (nt->MUTE == 0) {
      // The first member takes the region clip's place.
      if (t->CLIPLISTE == o) {
        DELETECLIP(t->CLIPLISTE);
      } else {
        EVENTZEIGER gone = o;
        DELETECLIP(gone);
      }
      o = m;
      nt->MUTE = 1;
    }
    m->DATEIID = def->DATEIID;
    m->NAME = def->NAME;
    m->ORIGNAME = def->ORIGNAME;
    m->RECIN = def->RECIN;
    m->RECOUT = def->RECOUT;
    m->PLAYIN = at;
    m->PLAYOUT = clamp_time(static_cast<__int128>(m->RECOUT) + m->PLAYIN - m->RECIN);
    m->MUTE = std::to_string(r.mute);
    m->LOCK = std::to_string(r.lock);
    m->ORIGDATEIID = def->DATEIID;
    m->GAIN = gain_sum(def->GAIN, pc->GAIN);
    // As a placed clip: the definition's channel and clip-gain number.
    m->CHANNEL = def->CHANNEL;
    m->ENVELOPEID = def->ENVELOPEID;
    PLACE_FILE(m, r.region == 1, "", nt);
    if (pending != nullptr && pending->extra().FADEINID != 2) {
      m->FADEIN = pending->FADEIN;
      m->FADEINKURVE = pending->FADEINKURVE;
      m->FADEINSTAERKE = pending->FADEINSTAERKE;
      pending = nullptr;
    }
    previous = m;
  }
  return nt->MUTE != 0;
}

// The group playlists inside the clip source, read when the region names
// have made their claims.
void read_group_playlists(PtxLoad& l) {
  ByteCursor c = l.region_source;
  STATUS("... read Region Group Clips");
  const ChunkHead h = READ_CHUNK_HEAD(c);
  if (!h.is(0x1054)) return;
  ByteCursor body = CHUNK_BODY(c, h);
  const uint32_t m = body.u32le();
  l.log("Region Playlists: " + std::to_string(m));
  // The claimed regions numbered group by group, in list order within a
  // group (a stable sort by group keeps it); the numbers run from 0, so
  // the number indexes the table of regions.
  std::vector<EVENTZEIGER> by_number;
  for (EVENTZEIGER r = ANFANGPTXREGIONZEIGER; r != nullptr; r = r->NEXT)
    if (r->extra().EVENTID >= 0 && r->extra().EVENTID < m) by_number.push_back(r);
  std::stable_sort(by_number.begin(), by_number.end(),
                   [](EVENTZEIGER a, EVENTZEIGER b) { return a->extra().EVENTID < b->extra().EVENTID; });
  for (std::size_t n = 0; n < by_number.size(); ++n) by_number[n]->set_extra().CLIPID = static_cast<int64_t>(n);
  OriginIndex origins;
  std::optional<GroupLookups> lookups;
  for (uint32_t k = 0; k < m && body.ok() && !body.at_end(); ++k) {
    const ChunkHead ph = READ_CHUNK_HEAD(body);
    if (!ph.complete) break;
    if (!ph.is(0x1052)) {
      if (ph.mark != 'Z') l.box("SUB Spurdatenliste wo bin ich?");
      body.seek(ph.end());
      continue;
    }
    ByteCursor pb = CHUNK_BODY(body, ph);
    const std::string name = PTX_STRING(pb);
    uint32_t e = pb.u32le();
    const EVENTZEIGER r = k < by_number.size() ? by_number[k] : nullptr;
    if (e == 0 || r == nullptr) continue;
    const auto [o, t] = origins.front(r->DATEIID, r->NAME);
    if (o == nullptr) continue;
    // The copy track documents the placement.
    TRACKZEIGER nt = nullptr;
    APPENDTRACK(ANFANGTRACKZEIGER, nt);
    ++TRACKANZAHL;
    nt->INDEX = nt->POSITION = TRACKANZAHL;
    nt->TYP = "AUDIO";
    nt->FORMAT = "mono";
    nt->INACTIVE = 1;
    nt->NAME = name;
    if (l.logs) l.log(std::to_string(TRACKANZAHL) + " Track/Clips: " + name + " " + std::to_string(e));
    nt->PLAYLISTCLIPS = static_cast<int32_t>(e);
    nt->NAME = t->NAME + " " + r->NAME;
    EVENTZEIGER pc = nullptr;
    APPENDCLIP(nt->CLIPLISTE, pc);
    COPYCLIP(o, pc);
    if (!lookups) lookups.emplace();
    if (expand_group(l, *lookups, pb, k, r->RECIN, r->PLAYIN, o, t, nt, pc)) origins.pop(r->DATEIID, r->NAME);
  }
}

}  // namespace

void READ_REGION_NAMES(PtxLoad& l, ByteCursor& c) {
  const uint32_t n = c.u32le();
  l.log("Region Name count: " + std::to_string(n));
  // A name entry takes at least 20 bytes: the flags are as many as the
  // chunk can name, whatever the count says.
  const uint64_t room = c.remaining() / 20 + 1;
  std::vector<uint8_t> flags(static_cast<std::size_t>(n < room ? n : room), 0);
  // The regions by number, in list order within a number: one sorted
  // table (a session holds a region per marker, by the ten thousand).
  std::vector<std::pair<int64_t, EVENTZEIGER>> by_number;
  for (EVENTZEIGER r = ANFANGPTXREGIONZEIGER; r != nullptr; r = r->NEXT) by_number.emplace_back(r->DATEIID, r);
  std::stable_sort(by_number.begin(), by_number.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::unordered_map<uint32_t, std::vector<EVENTZEIGER>> tentative;
  for (uint32_t i = 0; i < n && c.ok() && !c.at_end(); ++i) {
    const ChunkHead h = READ_CHUNK_HEAD(c);
    if (!h.complete) break;
    if (!h.is(0x2423)) {
      if (h.mark != 'Z') l.box("SUB Spurdatenliste wo bin ich?");
      c.seek(h.end());
      continue;
    }
    ByteCursor e = CHUNK_BODY(c, h);
    const uint32_t g = e.u32le();
    std::string name = PTX_STRING(e);
    ENTFERNE_ZEICHEN(name, '"');
    const uint8_t b1 = e.u8(), b2 = e.u8(), b3 = e.u8();
    if (l.logs)
      l.log(std::to_string(i) + " " + std::to_string(g) + " " + std::to_string(b1) + "\t" + name + " " +
            std::to_string(b2) + " " + std::to_string(b3));
    const auto from = std::lower_bound(by_number.begin(), by_number.end(), int64_t{i},
                                       [](const auto& e, int64_t v) { return e.first < v; });
    if (from == by_number.end() || from->first != i || g >= flags.size()) continue;
    int64_t last = -1;
    for (auto it = from; it != by_number.end() && it->first == i; ++it) {
      EVENTZEIGER r = it->second;
      if (!(flags[g] == 0 || last == i)) continue;
      if (!(r->USED == 1 || r->MULTICHANNEL == 0)) continue;
      last = i;
      r->set_extra().EVENTID = g;
      r->ORIGNAME = name;
      if (r->USED != 1) {
        r->MULTICHANNEL = 1;  // a tentative claim
        tentative[g].push_back(r);
      } else {
        // A placed region holds the group: the tentative claims go.
        flags[g] = 1;
        const auto claims = tentative.find(g);
        if (claims == tentative.end()) continue;
        for (EVENTZEIGER t : claims->second) {
          if (t->extra().EVENTID == g && t->MULTICHANNEL == 1) {
            t->set_extra().EVENTID = -1;
            t->MULTICHANNEL = 0;
          }
        }
        claims->second.clear();
      }
    }
  }
  // Groups are expanded once per load; a later names chunk only renames.
  if (l.has_region_source && !l.groups_expanded) {
    l.groups_expanded = true;
    read_group_playlists(l);
  }
  // Region clips take the names of their regions.
  const PtxFirstBy<int64_t> first(ANFANGPTXREGIONZEIGER, &eventliste::DATEIID);
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
    for (EVENTZEIGER cl = t->CLIPLISTE; cl != nullptr; cl = cl->NEXT)
      if (cl->TYP == "REGION")
        if (EVENTZEIGER r = first.find(cl->DATEIID)) cl->NAME = r->ORIGNAME;
}

void READ_REGION_MAPPING(PtxLoad& l, ByteCursor& c) {
  const uint32_t n = c.u32le();
  l.log("Region list mappings: " + std::to_string(n));
  for (uint32_t i = 0; i < n && c.ok() && !c.at_end(); ++i) {
    const ChunkHead h = READ_CHUNK_HEAD(c);
    if (!h.complete) break;
    if (!h.is(0x2425)) {
      c.seek(h.end());
      continue;
    }
    ByteCursor e = CHUNK_BODY(c, h);
    const uint32_t pairs = e.u32le();
    uint8_t last_byte = 0;
    uint32_t last_value = 0;
    for (uint32_t p = 0; p < pairs && e.has(5); ++p) {
      last_byte = e.u8();
      last_value = e.u32le();
    }
    const uint32_t parts = e.u32le();
    // The path is read whatever the log keeps (a part that runs past the
    // chunk ends the load), and put together for the log only.
    std::string path;
    for (uint32_t p = 0; p < parts && e.ok() && !e.at_end(); ++p) {
      std::string part = PTX_STRING(e);
      if (!l.logs) continue;
      if (!part.empty() && (part.back() == '/' || part.back() == '\\')) part.pop_back();
      path += (p > 0 ? "/" : "") + part;
    }
    const uint32_t v1 = e.u32le();
    const uint16_t v2 = e.u16le();
    const uint32_t v3 = e.u32le();
    if (l.logs)
      l.log("path: " + path + " " + HEX2(v1 >> 24) + HEX2((v1 >> 16) & 0xFF) + HEX2((v1 >> 8) & 0xFF) +
            HEX2(v1 & 0xFF) + " " + std::to_string(last_byte) + " " + std::to_string(last_value) + " " +
            std::to_string(pairs) + " " + std::to_string(v2) + " " + std::to_string(v3));
  }
}

// ---- writing ---------------------------------------------------------------------------

namespace {

// The parts of a path split at "/", empty parts kept; a drive ("C:")
// keeps its slash.
std::vector<std::string> path_parts(const std::string& path) {
  std::vector<std::string> parts;
  if (path.empty()) return parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t slash = path.find('/', from);
    parts.push_back(path.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
    if (slash == std::string::npos) break;
    from = slash + 1;
  }
  if (parts.front().size() == 2 && parts.front()[1] == ':') parts.front() += "/";
  return parts;
}

// The template of the region sub-lists 0x242e and 0x2430, with their two
// fooder entries each.
void write_rawdata_2e24(PtxImage& o) {
  const uint32_t at = static_cast<uint32_t>(o.size());
  o.raw(std::string_view("\x5A\x01\x00\x0F\x00\x00\x00\x2E\x24"
                         "\x5A\x01\x00\x06\x00\x00\x00\x58\x10\x00\x00\x00\x00"
                         "\x5A\x01\x00\x0F\x00\x00\x00\x30\x24"
                         "\x5A\x01\x00\x06\x00\x00\x00\x55\x10\x00\x00\x00\x00",
                         44));
  o.STORECHUNK(at, 0x242e, 1, 0, 0, 1);
  o.STORECHUNK(at + 22, 0x2430, 1, 0, 0, 1);
  auto u32 = [](std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  const struct {
    uint16_t type, inner;
    uint32_t offset;
  } lists[] = {{0x242e, 0x1058, at}, {0x2430, 0x1055, at + 22}};
  for (const auto& x : lists) {
    std::string& side = o.side(x.type);
    const char lo = static_cast<char>(x.type & 0xFF), hi = static_cast<char>(x.type >> 8);
    side += std::string("\x01\x00\x00\x00", 4) + lo + hi + std::string("\xFF\xFF\xFF\xFF\x00\x00\x00\x00\x00", 9);
    side += std::string("\x01\x00\x00\x00\x01\x04\x00\x01\x00", 9);
    u32(side, x.offset);
    side += std::string(6, '\0');
    side += std::string("\x02\x00\x00\x00", 4) + lo + hi + std::string("\xFF\xFF\xFF\xFF\x00\x00\x00\x00\x00", 9);
    side.push_back(static_cast<char>(x.inner & 0xFF));
    side.push_back(static_cast<char>(x.inner >> 8));
    u32(side, x.offset);
    side += std::string("\x01\x00\x00\x00\x00\x01\x00\x00\x00\x01\x04\x00\x01\x00", 14);
    u32(side, x.offset + 9);
    side += std::string(6, '\0');
    o.count_extra_entry();
  }
}

}  // namespace

void WRITE_REGION_GROUPS(PtxSave& s) {
  PtxImage& o = s.img;
  STATUS("write region group list...");
  STATUS("... write region group clip source");
  std::size_t at = o.begin_chunk(1, 0x2428);
  o.STORECHUNK(static_cast<uint32_t>(at), 0x2428, 1, 0, 0, 1);
  const std::size_t list = o.begin_chunk(1, 0x1054);
  o.u32(s.regions);
  for (std::size_t i = 0; i < s.region_entries.size(); ++i) {
    const std::size_t p = o.begin_chunk(2, 0x1052);
    o.str("?");
    o.u32(0);
    o.u8(1);
    o.end_chunk(p);
  }
  o.end_chunk(list);
  o.end_chunk(at);

  write_rawdata_2e24(o);

  STATUS("... write region counter");
  at = o.begin_chunk(1, 0x2424);
  o.STORECHUNK(static_cast<uint32_t>(at), 0x2424, 1, 0, 0, 1);
  o.u32(s.regions);
  for (std::size_t i = 0; i < s.region_entries.size(); ++i) {
    const std::size_t e = o.begin_chunk(1, 0x2423);
    o.u32(static_cast<uint32_t>(i));
    o.str(s.region_entries[i]->NAME);
    o.zeros(3);
    o.end_chunk(e);
  }
  o.end_chunk(at);

  STATUS("... write region list mapping");
  at = o.begin_chunk(1, 0x2426);
  o.STORECHUNK(static_cast<uint32_t>(at), 0x2426, 1, 0, 0, 1);
  o.u32(s.regions);
  const std::vector<std::string> parts = path_parts(ZIELDATEINAME);
  for (std::size_t i = 0; i < s.region_entries.size(); ++i) {
    const std::size_t e = o.begin_chunk(1, 0x2425);
    o.u8(1);
    o.u32(0);
    o.u32(static_cast<uint32_t>(i));
    o.u32(static_cast<uint32_t>(parts.size()));
    for (const std::string& p : parts) o.str(p);
    o.u32(0);
    o.zeros(6);
    o.end_chunk(e);
  }
  o.end_chunk(at);
}

}  // namespace protools
