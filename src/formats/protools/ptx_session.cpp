// The PTX chunks that carry the session as a whole, both directions: the
// version 0x0003, the info 0x2067, the track configuration 0x2519 with its
// 0x251a sub-chunks, the session info 0x1028, the frame rate 0x204d and the
// small chunks only written (0x2026, 0x2032, 0x2027, 0x2025); and the track
// tables every family shares.
//
// Globals: EDL_VERSION, SOURCEEDLNAME, SAMPLERATE, PROJECT_BITRATE,
// FRAMERATE, OFFSET, TRACKANZAHL, ANFANGTRACKZEIGER (read and written);
// ZIELDATEINAME, V1..V3 (read by the writer).
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <unordered_map>

#include "formats/frame/writer_conventions.h"
#include "formats/protools/ptx_internal.h"
#include "formats/protools/ptx_tracks.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/messages.h"
#include "model/path_parts.h"
#include "model/timecode.h"
#include "model/ui_port.h"

namespace protools {

using namespace model;

// ---- track tables ---------------------------------------------------------------------

namespace {

struct FormatRow {
  uint16_t code;
  const char* text;
  int32_t channels_minus_1;
  bool written;
};
const FormatRow kFormats[] = {
    {0, "mono", 0, true},   {1, "stereo", 1, true}, {2, "LCR", 2, true},  {3, "Quad", 3, true},
    {4, "LCRS", 3, true},   {5, "5.0", 4, true},    {6, "5.1", 5, true},  {7, "6.0", 5, true},
    {8, "6.1", 6, true},    {9, "7.0", 6, true},    {10, "7.1", 7, true}, {12, "not", 0, true},
    {16, "ATMOS", 7, false}, {17, "BED", 0, false},
};

struct TypeRow {
  int16_t code;
  const char* text;
};
const TypeRow kTypes[] = {{0, "AUDIO"}, {1, "MIDI"},       {2, "GROUP"}, {5, "MASTER"}, {6, "OTHERS"},
                          {7, "INSTRUMENT"}, {8, "VIDEO"}, {9, "VCA"},   {11, "FOLDER"}};

}  // namespace

void GETTRACKCONFIG(TRACKZEIGER t, int16_t type_code, uint16_t format_code, std::string& format_text) {
  t->TYP = "OTHERS";
  for (const TypeRow& r : kTypes)
    if (r.code == type_code) t->TYP = r.text;
  t->STEREOSPLIT = 1;
  t->FORMAT = "0";
  t->CHANNELINDEX = 0;
  for (const FormatRow& r : kFormats) {
    if (r.code == format_code) {
      t->FORMAT = r.text;
      t->CHANNELINDEX = static_cast<uint8_t>(r.channels_minus_1);
    }
  }
  if (format_code == 0) t->STEREOSPLIT = 0;
  format_text = t->FORMAT;
}

bool CHANNEL_FORMAT(uint16_t format_code, std::string& text, int32_t& channels_minus_1) {
  for (const FormatRow& r : kFormats) {
    if (r.written && r.code == format_code) {
      text = r.text;
      channels_minus_1 = r.channels_minus_1;
      return true;
    }
  }
  return false;
}

namespace {

// A picture track that holds sound clips (the clips a CMX list gives its
// picture cuts): written as an audio track, its picture clips left out.
bool picture_track_of_sound(TRACKZEIGER t) {
  if (t->TYP != "VIDEO") return false;
  for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT)
    if (c->TYP != "VIDEO" && c->TYP != "REGION") return true;
  return false;
}

}  // namespace

void GETTRACKINFO(TRACKZEIGER t, uint16_t& type_code, uint16_t& format_code, int32_t& channels_minus_1) {
  type_code = 0;
  for (const TypeRow& r : kTypes)
    if (r.code != 11 && t->TYP == r.text) type_code = static_cast<uint16_t>(r.code);
  if (picture_track_of_sound(t)) type_code = 0;
  format_code = 0;
  channels_minus_1 = 0;
  for (const FormatRow& r : kFormats) {
    if (r.written && t->FORMAT == r.text) {
      format_code = r.code;
      channels_minus_1 = r.channels_minus_1;
    }
  }
}

bool IS_WRITTEN_TRACK(TRACKZEIGER t) {
  return t->SELECTED != 0 && (t->TYP == "AUDIO" || t->TYP.empty() || picture_track_of_sound(t));
}

namespace {

// The format code of a track of n channels (the first written format that
// has as many), or none.
std::optional<uint16_t> format_of_channels(int32_t n) {
  for (const FormatRow& r : kFormats)
    if (r.written && r.code != 12 && r.channels_minus_1 + 1 == n) return r.code;
  return std::nullopt;
}

// The most channels of an online file that one of t's clips plays whole.
int32_t channels_played(TRACKZEIGER t, const frame::SaveMedia& media) {
  int32_t n = 1;
  for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
    if (c->TYP == "REGION" || c->TYP == "VIDEO" || !PLAYS_EVERY_CHANNEL(*c)) continue;
    const SAVEZEIGER f = media.find(c->DATEIID);
    if (f != nullptr && f->TYP == "AUDIO" && f->OFFLINE() == 0 && format_of_channels(f->CHANNELS))
      n = std::max<int32_t>(n, f->CHANNELS);
  }
  return n;
}

}  // namespace

std::vector<TrackGroup> WRITTEN_TRACK_GROUPS() { return WRITTEN_TRACK_GROUPS(frame::SaveMedia()); }

std::vector<TrackGroup> WRITTEN_TRACK_GROUPS(const frame::SaveMedia& media) {
  std::vector<TrackGroup> groups;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr;) {
    if (!IS_WRITTEN_TRACK(t)) {
      t = t->NEXT;
      continue;
    }
    TrackGroup g;
    g.head = t;
    int32_t cm1 = 0;
    uint16_t type_code = 0;
    GETTRACKINFO(t, type_code, g.format_code, cm1);
    if (t->CHANNELINDEX == 0) {
      // A format of no channels counts as mono; the clips may ask for more.
      if (g.format_code == 12) {
        g.format_code = 0;
        cm1 = 0;
      }
      const int32_t played = channels_played(t, media);
      if (played > cm1 + 1) {
        g.format_code = *format_of_channels(played);
        cm1 = played - 1;
      }
    }
    g.channels = cm1 + 1;
    g.multichannel = g.format_code != 0 && t->CHANNELINDEX == 0;
    // The head and the CHANNELINDEX tracks after it, taken as they are.
    TRACKZEIGER m = t;
    for (int i = 0; i <= t->CHANNELINDEX && m != nullptr; ++i, m = m->NEXT) g.members.push_back(m);
    t = m;
    groups.push_back(std::move(g));
  }
  return groups;
}

std::string CHANNEL_SUFFIX(int k) {
  static const char* const kSuffix[] = {".L", ".R", ".C", ".LFE", ".Ls", ".Rs"};
  return k >= 0 && k < 6 ? kSuffix[k] : ".X";
}

void MAKE_TRACK_NAMES_UNIQUE() { MAKE_TRACK_NAMES_UNIQUE(WRITTEN_TRACK_GROUPS()); }

void MAKE_TRACK_NAMES_UNIQUE(const std::vector<TrackGroup>& groups) {
  // Every track's name, counted: a name another track has is taken.
  std::unordered_map<std::string, int32_t> names;
  for (TRACKZEIGER u = ANFANGTRACKZEIGER; u != nullptr; u = u->NEXT) ++names[u->NAME];
  for (const TrackGroup& g : groups) {
    TRACKZEIGER t = g.head;
    const std::string was = t->NAME;
    // The group's own channel tracks carry its name and are no other
    // track; they take the name the head gets.
    int32_t own = 0;
    for (TRACKZEIGER m : g.members) own += m->NAME == was ? 1 : 0;
    if (names[was] <= own) continue;
    // Another track has the name: the name with the first number after it
    // that no track has, given before any other track is looked at. The
    // reader finds a track's playlists by its name; a name written twice
    // would give the second track's playlists to the first.
    std::string name;
    for (int64_t k = 1;; ++k) {
      name = was + std::to_string(k);
      const auto it = names.find(name);
      if (it == names.end() || it->second == 0) break;
    }
    names[was] -= own;
    names[name] += own;
    for (TRACKZEIGER m : g.members)
      if (m->NAME == was) m->NAME = name;
  }
}

// ---- readers ----------------------------------------------------------------------------

namespace {

// A read failure inside a fixed-size field leaves 0; the walk goes on.
std::string strip_one_slash(std::string s) {
  if (!s.empty() && (s.back() == '/' || s.back() == '\\')) s.pop_back();
  return s;
}

int32_t frame_rate_of(uint32_t code, bool& known) {
  known = true;
  switch (code) {
    case 0: case 2: return 25;
    case 1: case 9: return 24;
    case 5: case 7: return 30;
    default: known = false; return 25;
  }
}

void notice(const std::string& text) { ui().ask(MsgKind::Notice, text, ""); }

}  // namespace

void READ_VERSION(PtxLoad& l, ByteCursor& c) {
  c.u8();
  const std::string product = PTX_STRING(c);
  const uint32_t n = c.u32le();
  for (uint32_t i = 0; i < n && c.ok(); ++i) c.u32le();
  const std::string version = PTX_STRING(c);
  c.u8();
  PTX_STRING(c);  // build kind
  c.u8();
  PTX_STRING(c);  // file kind
  c.u16le();
  const std::string platform = PTX_STRING(c);
  EDL_VERSION = product + " " + version + " " + platform;
  LOADED_FILE_MAKER = product.rfind(kOwnProduct, 0) == 0 ? FileMaker::ThisProgram : FileMaker::OtherProgram;
  l.log(product + " " + version);
  l.log(platform);
}

void READ_INFO(PtxLoad& l, ByteCursor& c) {
  l.log("Informations: ");
  c.skip(17);
  c.u8();
  const uint32_t n = c.u32le();
  for (uint32_t i = 0; i < n && c.ok(); ++i) {
    const std::string s = PTX_STRING(c);
    if (s.rfind("Info #", 0) != 0) l.log(s);
  }
  l.log("Backup from: " + PTX_STRING(c));
  const uint32_t p = c.u32le();
  std::string join;
  for (uint32_t i = 0; i < p && c.ok(); ++i) join += strip_one_slash(PTX_STRING(c)) + "/";
  const std::string name = PTX_STRING(c);
  if (c.ok()) {
    SOURCEEDLNAME = join + name;
    l.log(SOURCEEDLNAME);
  }
  c.skip(16);
  const uint32_t q = c.u32le();
  std::string original;
  for (uint32_t i = 0; i < q && c.ok(); ++i) {
    if (i > 0) original += "/";
    original += strip_one_slash(PTX_STRING(c));
  }
  l.log("original: " + original);
}

void READ_TRACK_CONFIG(PtxLoad& l, ByteCursor& c) {
  c.u16le();
  c.u32le();
  c.u32le();
  const uint32_t n = c.u32le();
  if (n <= c.remaining() / 2) c.skip(uint64_t{n} * 2);
  else c.skip(c.remaining() + 1);  // past the chunk: fails
  const uint32_t count = c.u32le();
  l.log("Spuren: " + std::to_string(count));
  // Each record takes at least 27 bytes, so a huge count ends with the chunk.
  uint32_t i = 1;
  for (; i <= count && c.ok() && !c.at_end(); ++i) {
    const int16_t type_code = c.i16le();
    // A name whose size runs past the chunk ends the records: the tracks
    // read before stay, the rest are told.
    std::string name;
    try {
      name = PTX_STRING(c);
    } catch (const PtxReadBeyond&) {
      break;
    }
    const uint16_t format_code = c.u16le();
    c.u32le();
    c.u32le();
    const uint64_t id = c.u64le();
    const uint16_t tag = c.u16le();
    c.u8();
    if (c.failed()) break;
    TRACKZEIGER t = nullptr;
    APPENDTRACK(ANFANGTRACKZEIGER, t);
    t->NAME = name;
    ++TRACKANZAHL;
    t->INDEX = TRACKANZAHL;
    t->POSITION = TRACKANZAHL;
    t->PTXTRACKID = static_cast<int64_t>(id);
    GETTRACKCONFIG(t, type_code, format_code, l.channel_format);
    t->TRACKTAG = tag;
    if (t->TYP == "AUDIO") {
      // One track per channel.
      for (int k = 1; k <= t->CHANNELINDEX; ++k) {
        TRACKZEIGER u = nullptr;
        APPENDTRACK(ANFANGTRACKZEIGER, u);
        u->NAME = name;
        u->TYP = t->TYP;
        u->FORMAT = t->FORMAT;
        u->STEREOSPLIT = 1;
        u->CHANNELOFHEAD = static_cast<uint8_t>(k + 1);
        ++TRACKANZAHL;
        u->INDEX = TRACKANZAHL;
        u->POSITION = TRACKANZAHL;
      }
    }
    l.log(std::to_string(i) + " " + name + " " + l.channel_format + " " + t->TYP + " " + std::to_string(tag));
  }
  // Records that end before their count were read over a damaged size (or
  // the count is damaged): what could not be read is told.
  if (i <= count)
    FEHLERSAMMELN("Loading: PTX: the track configuration names " + std::to_string(count) + " tracks and holds " +
                  std::to_string(i - 1) + " that can be read; the rest are left out");
  if (count >= 1) {
    for (int pass = 0; pass < 2 && c.ok(); ++pass) {
      if (pass == 1) c.u32le();
      for (uint32_t i = 0; i < count && c.ok() && !c.at_end(); ++i) {
        const std::size_t at = c.pos();
        const ChunkHead h = READ_CHUNK_HEAD(c);
        if (!h.complete) break;
        if (h.mark == 'Z' && h.type == 0x251a) {
          c.seek(h.end());
        } else if (h.mark != 'Z') {
          c.seek(at + 3);
        }
      }
    }
  } else {
    c.skip(4);
  }
  c.u8();
  const uint8_t inter = c.u8();
  l.interleaved = c.ok() && inter == 1;
}

void PtxLoad::convert_offset() {
  if (!rate_read || !frames_read) return;
  if (SAMPLERATE <= 0 || FRAMERATE <= 0) return;
  // Whole seconds first: the frame rule works within one second.
  const int64_t f = offset_frames;
  OFFSET = (f / FRAMERATE) * SAMPLERATE + FRAME_START(f % FRAMERATE, SAMPLERATE, FRAMERATE);
  log("Offset: " + std::to_string(OFFSET));
}

void READ_SESSION_INFO(PtxLoad& l, ByteCursor& c) {
  c.u8();
  const uint8_t bits = c.u8();
  const uint32_t rate = c.u32le();
  if (c.failed()) return;
  PROJECT_BITRATE = bits;
  SAMPLERATE = static_cast<int32_t>(rate);
  static const uint32_t kRates[] = {44056, 44100, 44144, 47952, 48000, 48048, 88111,
                                    88200, 88288, 95904, 96000, 96096};
  bool rate_ok = false;
  for (uint32_t r : kRates) rate_ok = rate_ok || r == rate;
  if (!rate_ok) {
    notice("Force samplerate!");
    SAMPLERATE = 48000;
  }
  if (bits != 16 && bits != 24 && bits != 32) {
    notice("Force project bit rate!");
    PROJECT_BITRATE = 24;
  }
  c.u32le();
  c.u16le();
  const uint32_t n = c.u32le();
  std::string join;
  for (uint32_t i = 0; i < n && c.ok() && !c.at_end(); ++i) {
    std::string part = PTX_STRING(c);
    if (!part.empty() && part.back() == '/') part.pop_back();
    if (i > 0) join += "/";
    join += part;
  }
  if (!join.empty() && join.back() == '/') join.pop_back();
  l.log("I/O Setup: " + join);
  l.log(std::to_string(SAMPLERATE));
  l.log(std::to_string(PROJECT_BITRATE));
  l.rate_read = true;
  l.convert_offset();
  l.log(l.interleaved ? "Interleaved ON" : "Interleaved OFF");
}

void READ_FRAME_RATE(PtxLoad& l, ByteCursor& c) {
  const uint8_t code = c.u8();
  if (c.failed()) return;
  bool known = true;
  FRAMERATE = frame_rate_of(code, known);
  if (!known) notice("Force framerate!");
  c.skip(4);
  c.u32le();
  uint32_t frames = c.u32le();
  c.u32le();
  if (code == 5 || code == 9) l.log("fps: " + std::to_string(FRAMERATE) + " drop");
  else l.log("TC fps: " + std::to_string(FRAMERATE));
  bool k2 = true;
  l.log("feet+frames fps rate: " + std::to_string(frame_rate_of(c.u32le(), k2)));
  l.log("Timecode 2 fps rate: " + std::to_string(frame_rate_of(c.u32le(), k2)));
  if (c.ok() && !c.at_end()) PTX_STRING(c);
  if (frames == 0 && c.ok() && !c.at_end()) {
    c.u32le();
    const uint32_t later = c.u32le();
    if (c.ok()) frames = later;
  }
  l.offset_frames = frames;
  l.frames_read = true;
  l.convert_offset();
}

// ---- writers --------------------------------------------------------------------------

namespace {

const char kInfoBytes[18] = {0x00, 0x00, 0x00, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x50,
                             static_cast<char>(0xDE), 0x00, 0x00, 0x1A, 0x18, 0x31,
                             static_cast<char>(0x82), 0x00, 0x00};

void registered(PtxSave& s, std::size_t start, uint16_t type, uint8_t flag = 0) {
  s.img.STORECHUNK(static_cast<uint32_t>(start), type, 1, flag, 0, 1);
}

}  // namespace

void WRITE_VERSION(PtxSave& s) {
  PtxImage& o = s.img;
  const std::size_t at = o.begin_chunk(4, 0x0003);
  registered(s, at, 0x0003);
  o.u8(1);
  o.str(kOwnProduct + std::to_string(V1) + "." + std::to_string(V2) + "." + std::to_string(V3) +
        " Protools Session");
  o.u32(3);
  o.u32(11);
  o.u32(4);
  o.u32(1);
  o.str("11.4.1");
  o.u8(1);
  o.str("Release");
  o.u8(0);
  o.str("Pro Tools Session File");
  o.raw(std::string_view("\x06\x01", 2));
  o.str("Windows");
  o.raw(std::string_view("\0\0\0\0\x05", 5));
  o.end_chunk(at);
}

void WRITE_INFO(PtxSave& s) {
  PtxImage& o = s.img;
  const std::size_t at = o.begin_chunk(9, 0x2067);
  registered(s, at, 0x2067);
  o.raw(std::string_view(kInfoBytes, 18));
  o.u32(10);
  for (const char* info : {"Info #1", "Info #2", "Info #3", "Info #4", "Info #5", "created by", "Quarvelintorv7",
                           "written by the Quarvelintor session converter"})
    o.str(info);
  o.str(ZIELDATEINAME.substr(0, 64));
  o.str("info 5");
  o.u32(0);  // no backup source
  // The target's path: its folders, each ending in "/", then the last
  // folder slot, then the file name.
  const std::vector<std::string> parts = PATH_PARTS(ZIELDATEINAME);
  o.u32(static_cast<uint32_t>(parts.size()));
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) o.str(parts[i] + "/");
  if (!parts.empty()) {
    o.str("aAbBcCdDeEfFgGhH");
    o.str(parts.back());
  } else {
    o.str("");
  }
  o.zeros(8 + 8 + 4);
  o.raw(std::string_view(kInfoBytes, 18));
  o.raw(std::string_view("\0\0\x01\0\x03\0\x01\0\x01\x01\0\x01\x01", 13));
  o.end_chunk(at);
}

void WRITE_TRACK_CONFIG(PtxSave& s) {
  PtxImage& o = s.img;
  const std::vector<TrackGroup>& groups = s.groups();
  MAKE_TRACK_NAMES_UNIQUE(groups);
  const uint32_t j = static_cast<uint32_t>(groups.size());

  const std::size_t at = o.begin_chunk(5, 0x2519);
  o.STORECHUNK(static_cast<uint32_t>(at), 0x2519, 1, 1, 0, j + 1);
  o.raw(std::string_view("\x01\0", 2));
  o.zeros(8);
  o.u32(0);
  o.u32(j);
  auto ids = [&o](uint32_t k) {
    o.u32(0);
    o.u32(42);
    o.u32(k + 1000);
    o.u32(k + 1000);
    o.u16(static_cast<uint16_t>(k));
  };
  uint32_t k = 0;
  for (const TrackGroup& g : groups) {
    ++k;
    STATUS("... write track info for Track " + g.head->NAME);
    uint16_t type_code = 0, format_code = 0;
    int32_t cm1 = 0;
    GETTRACKINFO(g.head, type_code, format_code, cm1);
    o.u16(type_code);
    o.str(g.head->NAME);
    o.u16(g.format_code);
    ids(k);
    o.u8(0);
  }
  std::vector<uint32_t> first, second;
  auto sub_list = [&](std::vector<uint32_t>& offsets) {
    uint32_t n = 0;
    for (const TrackGroup& g : groups) {
      ++n;
      STATUS("write track info for Track " + g.head->NAME);
      const std::size_t sub = o.begin_chunk(2, 0x251a);
      offsets.push_back(static_cast<uint32_t>(sub));
      o.u16(0);
      o.str(g.head->NAME);
      o.u16(g.format_code);
      ids(n);
      o.zeros(3);
      o.end_chunk(sub);
    }
  };
  sub_list(first);
  o.u32(j);
  sub_list(second);
  o.raw(std::string_view("\0\x01", 2));
  o.u8(static_cast<uint8_t>(PROJECT_BITRATE));
  o.zeros(9);
  o.end_chunk(at);

  // The fooder entries: the chunk with the second list's sub-chunks, the
  // first list, and one entry per track.
  std::string& side = o.side(0x2519);
  FooderEntry all{0x2519, 1, 0, {}, {{static_cast<uint32_t>(at)}}};
  for (uint32_t off : second) all.instances.push_back({off});
  PUT_FOODER_ENTRY(side, all);
  if (j > 0) {
    PUT_FOODER_ENTRY(side, FooderEntry{0x2519, 0, 0, {{0x251a, static_cast<uint32_t>(at)}}, {first}});
    o.count_extra_entry();
    for (uint32_t i = 0; i < j; ++i) {
      PUT_FOODER_ENTRY(side, FooderEntry{0x2519, 1, i + 1, {{0x251a, static_cast<uint32_t>(at)}}, {{second[i]}}});
      o.count_extra_entry();
    }
  }
}

void WRITE_SESSION_INFO(PtxSave& s) {
  PtxImage& o = s.img;
  STATUS("... write session info ");
  std::size_t at = o.begin_chunk(9, 0x1028);
  registered(s, at, 0x1028);
  uint8_t depth = static_cast<uint8_t>(PROJECT_BITRATE);
  if (PROJECT_BITRATE != 16 && PROJECT_BITRATE != 24 && PROJECT_BITRATE != 32) {
    notice("Force project bitrate!");
    depth = 24;
  }
  o.u8(3);
  o.u8(depth);
  o.u32(static_cast<uint32_t>(SAMPLERATE));
  o.u32(0);
  o.raw(std::string_view("\0\x02", 2));
  o.u32(0);
  o.u32(0);
  o.raw(std::string_view("\0\x02\x02\0", 4));
  o.u8(1);
  o.u8(static_cast<uint8_t>(PROJECT_BITRATE));
  o.u32(0);
  o.end_chunk(at);

  at = o.begin_chunk(4, 0x2026);
  registered(s, at, 0x2026);
  o.raw(std::string_view("\0\x06\0\0\0\0\0\0\x8A\0\0\0\x02\xC0\0\0\0\0\0\0", 20));
  o.end_chunk(at);

  at = o.begin_chunk(2, 0x2032);
  registered(s, at, 0x2032);
  const std::size_t inner = o.begin_chunk(7, 0x2042);
  o.raw(std::string_view("\x01\0\0\0\x01\0\0\0\0\0", 10));
  o.end_chunk(inner);
  o.end_chunk(at);
}

void WRITE_SMALL_TAIL(PtxSave& s) {
  PtxImage& o = s.img;
  std::size_t at = o.begin_chunk(2, 0x2027);
  registered(s, at, 0x2027);
  o.u32(0);
  o.end_chunk(at);
  at = o.begin_chunk(1, 0x2025);
  registered(s, at, 0x2025);
  o.zeros(16);
  o.u16(0);
  o.end_chunk(at);
}

void WRITE_FRAME_RATE(PtxSave& s) {
  PtxImage& o = s.img;
  const std::size_t at = o.begin_chunk(4, 0x204d);
  registered(s, at, 0x204d);
  o.u8(FRAMERATE == 24 ? 1 : FRAMERATE == 30 ? 7 : 2);
  o.zeros(4);
  o.u32(0);
  // The offset in whole frames; whole seconds first, since the frame rule
  // works within one second.
  int64_t frames = 0;
  if (SAMPLERATE > 0 && FRAMERATE > 0) {
    const uint64_t a = OFFSET < 0 ? 0 - static_cast<uint64_t>(OFFSET) : static_cast<uint64_t>(OFFSET);
    const uint64_t rate = static_cast<uint64_t>(SAMPLERATE);
    frames = static_cast<int64_t>((a / rate) * static_cast<uint64_t>(FRAMERATE)) +
             FRAME_OF(static_cast<int64_t>(a % rate), SAMPLERATE, FRAMERATE);
    if (OFFSET < 0) FEHLERSAMMELN("negative time: " + std::to_string(frames));
  }
  o.u32(static_cast<uint32_t>(frames));
  o.raw(std::string_view("\x01\x01\xAD\x2F", 4));
  o.u32(2);
  o.u32(2);
  o.str("24:00:00:00");
  o.end_chunk(at);
}

}  // namespace protools
