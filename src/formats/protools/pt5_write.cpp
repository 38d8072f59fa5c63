// Save > Pro Tools 5 session and its writer (see pt5_write.h).
#include "formats/protools/pt5_write.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "audio/audio_steps.h"
#include "formats/frame/format_names.h"
#include "formats/frame/rates.h"
#include "formats/frame/save_steps.h"
#include "formats/frame/writer_conventions.h"
#include "formats/protools/pt5_file.h"
#include "model/dateinamen.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/messages.h"
#include "model/numbers.h"
#include "model/path_parts.h"
#include "model/timecode.h"
#include "model/ui_port.h"
#include "model/zeile.h"

namespace protools {

using namespace model;

namespace {

// What the file's fields hold: u16 counts and numbers, the u16 offset of
// the map's name list (382 + 96 per track) and 24-bit data offsets.
constexpr int64_t kMaxCount = 65535;
constexpr int64_t kMaxTracks = 678;
constexpr std::size_t kMaxDataArea = std::size_t{1} << 24;
// Longer projects pass what the program that opens the file plays.
constexpr int64_t kLongestProject = 1974000000;

const char* const kMakerText = "quarvelintor.ex";  // 15 characters, as the STRs offsets need

bool too_many(const char* what, int64_t n) {
  FEHLER(true, std::string("Too many ") + what + " for a ProTools 5 session: " + std::to_string(n));
  return false;
}

// ---- text fields

// Text from the session as the line writer would put it into the file,
// at most 31 bytes, cut where a character begins.
std::string field_text(std::string_view text) {
  std::string s = LINE_TEXT(text);
  if (s.size() <= 31) return s;
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  std::size_t end = 0;
  while (end < s.size()) {
    std::size_t len = UTF8_SEQUENCE_LENGTH(p + end, s.size() - end);
    if (len == 0) len = 1;
    if (end + len > 31) break;
    end += len;
  }
  s.resize(end);
  return s;
}

// A region or marker name: double quotes become apostrophes and, with
// FORBIDDENUMLAUTE, every byte above 127 goes.
std::string clean_name(std::string name) {
  ENTFERNE_ZEICHEN(name, '"');
  return field_text(name);
}

// A length byte of 31 and the text padded with blanks to 31.
void blank_field(Pt5Writer& w, std::string_view text) {
  const std::string s = field_text(text);
  w.u8(31);
  w.bytes(s);
  w.bytes(std::string(31 - s.size(), ' '));
}

std::string volume_name(SAVEZEIGER a) {
  return a == nullptr || a->volume().LWNAME.empty() ? std::string("AUDIO") : a->volume().LWNAME;
}

// The clip-gain reduction of the save, in whole dB.
std::string gain_offset_text() { return "volume Offset: " + std::to_string(std::llround(CLIPGAINOFFSET)) + "dB"; }

uint32_t pos32(int64_t v) { return CLAMP_U32(v, "position"); }

int16_t s16_of(int64_t v) {
  return static_cast<int16_t>(std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

// ---- what is written

struct Track {
  TRACKZEIGER t;
  int k;  // running number among the written tracks, from 1
};

std::vector<Track> written_tracks() {
  std::vector<Track> v;
  for (TRACKZEIGER t : frame::WRITTEN_TRACKS()) v.push_back({t, static_cast<int>(v.size()) + 1});
  return v;
}

// Whether a written clip shares its fade-out with the clip after it as
// one fade: where the two crossfade, and where the next starts with it (or
// before it) and before it ends, which among the clips the overlap rule
// takes none does: region clips, as two markers at one place.
bool joins_next(const frame::WrittenClip& w) { return w.crossfade_out || w.next_over_start; }

// Whether the clip at place i of a written track takes its fade-in from
// the fade-out of the clip before it.
bool joined_in(const std::vector<frame::WrittenClip>& clips, std::size_t i) {
  return i > 0 && joins_next(clips[i - 1]) && clips[i - 1].clip->FADEOUT > 0;
}

bool is_default(const std::string& curve) { return curve == CURVE_DEFAULT; }

struct Side {
  uint16_t kind;
  int16_t strength;
};
// A fade-in curve: the default curve's strength is written negated.
Side in_side(EVENTZEIGER c) {
  const bool d = is_default(c->FADEINKURVE);
  return {static_cast<uint16_t>(d ? 0 : 1), s16_of(int64_t{c->FADEINSTAERKE} * (d ? -15 : 15))};
}
Side out_side(EVENTZEIGER c) {
  return {static_cast<uint16_t>(is_default(c->FADEOUTKURVE) ? 0 : 1), s16_of(int64_t{c->FADEOUTSTAERKE} * 15)};
}

void zero_field(Pt5Writer& w) {
  w.counted("0.0000000000");
  w.zeros(3);
}

void fade_record(Pt5Writer& w, const std::string& name, int32_t length, uint16_t type, uint16_t shape, Side in,
                 Side out) {
  w.u16(0xFFFF);
  w.u32(0xFFFFFFFF);
  w.name_field(name);
  w.zeros(8);
  w.u32(static_cast<uint32_t>(length));
  w.zeros(8);
  w.u32(1);
  w.zeros(6);
  w.u16(type);
  w.u16(1);
  w.u16(shape);
  zero_field(w);
  zero_field(w);
  w.u16(in.kind);
  w.s16(in.strength);
  zero_field(w);
  zero_field(w);
  w.u16(out.kind);
  w.s16(out.strength);
  w.zeros(16);
}

void entry(Pt5Writer& w, int64_t start, int64_t in_end, int64_t out_start, int64_t end, int64_t number, uint8_t kind,
           EVENTZEIGER c) {
  PT5_PLAY_ENTRY(w, pos32(start), pos32(in_end), pos32(out_start), pos32(end), static_cast<uint16_t>(number), kind,
                 static_cast<uint8_t>(STRTOVAL(c->MUTE)), static_cast<uint8_t>(STRTOVAL(c->LOCK)));
}

// The volume number of a file's volume: the last of the mounted volumes 1
// to 24 with its id, its fifth field read as eight hexadecimal digits.
uint32_t volume_number(SAVEZEIGER a) {
  uint32_t v = 0;
  for (int i = 1; i <= 24 && i < MAX_DRIVES; ++i)
    if (!DRIVE[i].ID.empty() && DRIVE[i].ID == a->volume().LWID) v = SERIALNUMBERTOCARDINAL(DRIVE[i].EXTRA);
  return v;
}

// The session start in frames: whole seconds times the frame rate and the
// frame of the rest, as a load turns it back into samples.
uint32_t start_frames() {
  int64_t off = OFFSET;
  if (off < 0) {
    FEHLERSAMMELN("negative time: " + std::to_string(off));
    off = off == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max() : -off;
  }
  if (SAMPLERATE <= 0 || FRAMERATE <= 0) return 0;
  const int64_t seconds = off / SAMPLERATE;
  const __int128 frames = static_cast<__int128>(seconds) * FRAMERATE + FRAME_OF(off % SAMPLERATE, SAMPLERATE, FRAMERATE);
  return CLAMP_U32(frames > std::numeric_limits<int64_t>::max() ? std::numeric_limits<int64_t>::max()
                                                                 : static_cast<int64_t>(frames),
                   "session start");
}

// A marker position with bit 7 clear: to the nearer such position, and
// back where forward would pass 32 bits.
uint32_t marker_position(int64_t position) {
  const uint32_t p = pos32(position);
  if ((p & 128u) == 0) return p;
  const uint32_t q = p & ~127u;
  if (p - q < 64 || q > 0xFFFFFFFFu - 128u) return q - 1;
  return q + 128;
}

}  // namespace

bool PT5_SAMPLERATE_OK() {
  static const int32_t rates[] = {44056, 44100, 44144, 47952, 48000, 48048, 88111, 88200, 88288, 95904, 96000, 96096};
  if (std::find(std::begin(rates), std::end(rates), SAMPLERATE) != std::end(rates)) return true;
  FEHLER(true, "force Samplerate.\r\n");
  return false;
}

bool PT5_LIMITS_OK() {
  int64_t tracks = 0, regions = 0;
  for (TRACKZEIGER t : frame::WRITTEN_TRACKS()) {
    ++tracks;
    regions += static_cast<int64_t>(frame::WRITTEN_CLIPS(t).size());
  }
  if (tracks > kMaxTracks) return too_many("tracks", tracks);
  if (regions > kMaxCount) return too_many("regions", regions);
  return true;
}

namespace {

// ---- the writer: one routine per resource, in the order of the file

// One session image being written: the resources in the order of the
// file and the map's types with their references, in the order the
// resources add them. A routine that returns false has told why through
// FEHLER; nothing is then to be written.
class Pt5Session {
 public:
  Pt5Session(const std::vector<Track>& tracks, const frame::TracksAsWritten& as_written)
      : tracks_(tracks), as_written_(as_written) {}

  void strings();
  void bit_depth();
  void misc();
  void window_state();
  void short_file_list();
  void long_file_list();
  void track_info();
  void track_memories();
  bool regions();
  bool fades();
  bool play_lists();
  bool volume();
  void pan();
  void mute();
  void comments();
  bool markers();
  bool finish(std::string& image);

 private:
  // A new type at the end of the map.
  Pt5Writer::Type& type(const char* name) {
    map_.push_back({name, {}});
    return map_.back();
  }
  // The resource just ended as the reference id of t.
  void ref(Pt5Writer::Type& t, uint16_t id) { t.refs.push_back({id, w_.positions().back(), false, {}}); }

  // A track's clips that go into the regions, fades and play list: those
  // the save writes whose file has a save record (the rules place no clip
  // of DATEIID 0, which would name the file before the first).
  const std::vector<frame::WrittenClip>& clips_of(TRACKZEIGER t) const {
    static const std::vector<frame::WrittenClip> none;
    const frame::WrittenTrack* w = as_written_.track(t);
    return w != nullptr ? w->clips : none;
  }

  const std::vector<Track>& tracks_;
  const frame::TracksAsWritten& as_written_;
  Pt5Writer w_;
  std::vector<Pt5Writer::Type> map_;
  std::vector<SAVEZEIGER> files_;  // the save list, from the short file list on
};

void Pt5Session::strings() {
  STATUS("write standards... ");
  Pt5Writer::Type& strs = type("STRs");
  const std::string texts[] = {"Info #1", "Info #2", "Info #3", "Info #4", "Info #5",
                               kPt5MadeHere, kMakerText, "convert source:"};
  uint16_t id = 1000;
  for (const std::string& s : texts) {
    w_.begin();
    w_.counted(s);
    w_.end();
    ref(strs, id++);
  }
  w_.begin();
  blank_field(w_, FILE_NAME_PART(QUELLDATEINAME));
  w_.end();
  ref(strs, id++);
  w_.begin();
  blank_field(w_, gain_offset_text());
  w_.end();
  ref(strs, id++);
}

void Pt5Session::bit_depth() {
  w_.begin();
  w_.bytes("PTBD");
  w_.u16(1);
  w_.u32(static_cast<uint32_t>(PROJECT_BITRATE));
  w_.zeros(40);
  w_.end();
  ref(type("PTBD"), 1000);
}

void Pt5Session::misc() {
  STATUS("write misc... ");
  w_.begin();
  w_.bytes("PMsc");
  w_.u16(1);
  w_.counted("8192.0000000000");
  w_.zeros(16);
  w_.bytes(std::string_view("\x03\x00\x00\x01\x00\x5C\x00\x04\x00\x00", 10));
  w_.u32(start_frames());
  w_.bytes(std::string_view("\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00", 14));
  w_.u32(static_cast<uint32_t>(SAMPLERATE));
  w_.u8(0);
  w_.u8(static_cast<uint8_t>(PT5_FRAMERATE));
  w_.bytes(std::string_view("\x00\x00\x00\x01", 4));
  w_.zeros(48);
  w_.u32(4000000);
  w_.zeros(14);
  w_.bytes(std::string_view("\xEE\xFF\x00\x00", 4));
  w_.zeros(26);
  w_.end();
  ref(type("PMsc"), 1000);
}

void Pt5Session::window_state() {
  w_.begin();
  w_.bytes("WnSt");
  w_.u16(1);
  w_.bytes(std::string_view("\x00\x00\x00\x04", 4));
  w_.u32(23);
  w_.u32(1144);
  w_.u32(769);
  w_.bytes(std::string_view("\x01\x00\x00\x00\x00\x04", 6));
  w_.u32(23);
  w_.u32(1142);
  w_.u32(769);
  w_.zeros(162);
  w_.u32(309);
  w_.bytes(std::string_view("\x2E\x42\x00\x12\x01\x00\x00\x00\x00\x79\x00\x00\x02\x19\x00\x00\x00\x00\x00\x01\x00\x00",
                            22));
  w_.end();
  ref(type("WnSt"), 1000);
}

void Pt5Session::short_file_list() {
  for (SAVEZEIGER a = ANF_SAVE_ZEIGER; a != nullptr; a = a->NEXT) files_.push_back(a);
  STATUS("write short file list... ");
  w_.begin();
  w_.bytes(std::string_view("\x00\x00\x00\x01", 4));
  w_.u32(static_cast<uint32_t>(files_.size()));
  for (SAVEZEIGER a : files_) {
    const std::string name = FILE_NAME_PART(a->PFAD);
    if (name.size() > 31) FEHLERSAMMELN("Too long file name! " + name);
    w_.name_field(field_text(name));
    w_.name_field(field_text(volume_name(a)));
    w_.zeros(2);
    w_.bytes("WAVE");
  }
  w_.end();
  ref(type("ddFP"), 1000);
}

void Pt5Session::long_file_list() {
  STATUS("write long file list... ");
  w_.begin();
  w_.bytes(std::string_view("\x00\x00\x00\x02", 4));
  w_.zeros(8);
  w_.u32(static_cast<uint32_t>(files_.size()));
  for (SAVEZEIGER a : files_) {
    w_.bytes(std::string_view("\x00\x00\x00\x00\x0B\xAD\xFA\xD0", 8));
    w_.zeros(32);
    w_.cstring(field_text(volume_name(a)));
    w_.u32(volume_number(a));
    w_.zeros(2);
    w_.cstring(LINE_TEXT(FOLDER_PART(a->PFAD)));
    w_.zeros(4);
    const std::string name = FILE_NAME_PART(a->PFAD);
    w_.cstring(LINE_TEXT(name));
    const std::size_t dot = name.rfind('.');
    w_.cstring(LINE_TEXT(dot == std::string::npos ? std::string() : name.substr(dot + 1)));
    w_.bytes("WAVE");
    w_.u32(static_cast<uint32_t>(a->RATE));
    w_.bytes(std::string_view("\x00\x01", 2));
    w_.u16(static_cast<uint16_t>(a->BITS));
    w_.zeros(4);
    w_.u32(static_cast<uint32_t>(a->LENGTH & 0xFFFFFFFF));
  }
  w_.end();
  ref(type("floc"), 1000);
}

void Pt5Session::track_info() {
  SAVEZEIGER first = files_.empty() ? nullptr : files_.front();
  Pt5Writer::Type& tkif = type("TkIf");
  for (const Track& tr : tracks_) {
    STATUS("write track info for Track " + tr.t->NAME);
    w_.begin();
    PT5_TRACK_INFO(w_, field_text(tr.t->NAME), tr.t->SOLO ? 1 : 0, tr.t->MUTE ? 1 : 0,
                   static_cast<uint16_t>(std::clamp<int32_t>(tr.t->POSITION - 1, 0, 0xFFFF)),
                   field_text(volume_name(first)),
                   first == nullptr ? 1u : SERIALNUMBERTOCARDINAL(first->volume().LWID) + 1u);
    w_.end();
    ref(tkif, static_cast<uint16_t>(999 + tr.k));
  }
}

void Pt5Session::track_memories() {
  for (const char* tag : {"TMem", "GMem"}) {
    Pt5Writer::Type& t = type(tag);
    for (const Track& tr : tracks_) {
      w_.begin();
      w_.bytes(tag);
      w_.u16(1);
      w_.u16(999);
      w_.zeros(200);
      w_.end();
      ref(t, static_cast<uint16_t>(999 + tr.k));
    }
  }
}

bool Pt5Session::regions() {
  STATUS("write region list... ");
  w_.begin();
  w_.bytes("REGN");
  w_.u16(1);
  w_.u16(0);
  int64_t regions = 0;
  for (const Track& tr : tracks_) {
    for (const frame::WrittenClip& w : clips_of(tr.t)) {
      const EVENTZEIGER c = w.clip;
      if (++regions > kMaxCount) return too_many("regions", regions);
      PT5_REGION_RECORD(w_, static_cast<uint16_t>(c->DATEIID - 1), clean_name(c->NAME), pos32(c->RECIN),
                        pos32(c->RECOUT));
    }
  }
  w_.patch_u16(6, static_cast<uint16_t>(regions));
  w_.end();
  ref(type("AREg"), 1000);
  return true;
}

bool Pt5Session::fades() {
  STATUS("write fade list... ");
  w_.begin();
  w_.bytes("FRGN");
  w_.u16(1);
  w_.u16(0);
  int64_t fades = 0;
  // The fades as the save fitted them (frame::WrittenTrackRules::FadeFit).
  for (const Track& tr : tracks_) {
    const std::vector<frame::WrittenClip>& clips = clips_of(tr.t);
    for (std::size_t i = 0; i < clips.size(); ++i) {
      const EVENTZEIGER c = clips[i].clip;
      if (c->FADEIN > 0 && !joined_in(clips, i)) {
        if (++fades > kMaxCount) return too_many("fades", fades);
        const Side s = in_side(c);
        fade_record(w_, "FadeI_" + std::to_string(fades), c->FADEIN, 3, 2, s, s);
      }
      if (c->FADEOUT > 0) {
        if (++fades > kMaxCount) return too_many("fades", fades);
        if (joins_next(clips[i]))
          fade_record(w_, "FadeX_" + std::to_string(fades), c->FADEOUT, 1, 3, in_side(clips[i + 1].clip), out_side(c));
        else fade_record(w_, "FadeO_" + std::to_string(fades), c->FADEOUT, 2, 2, out_side(c), out_side(c));
      }
    }
  }
  w_.patch_u16(6, static_cast<uint16_t>(fades));
  w_.end();
  ref(type("XREg"), 1000);
  return true;
}

bool Pt5Session::play_lists() {
  Pt5Writer::Type& apla = type("APla");
  int64_t region = 0, fade = 0;
  for (const Track& tr : tracks_) {
    STATUS("write play list for Track " + tr.t->NAME);
    w_.begin();
    w_.u16(0);
    int64_t entries = 0;
    const std::vector<frame::WrittenClip>& clips = clips_of(tr.t);
    for (std::size_t i = 0; i < clips.size(); ++i) {
      const EVENTZEIGER c = clips[i].clip;
      if (c->FADEIN > 0 && !joined_in(clips, i)) {
        ++fade;
        entry(w_, c->PLAYIN, c->PLAYIN, c->PLAYIN + c->FADEIN, c->PLAYIN + c->FADEIN, fade, 1, c);
        ++entries;
      }
      ++region;
      entry(w_, c->PLAYIN, c->PLAYIN + c->FADEIN, c->PLAYOUT - c->FADEOUT,
            joins_next(clips[i]) ? c->PLAYOUT - c->FADEOUT / 2 : c->PLAYOUT, region, 0, c);
      ++entries;
      if (c->FADEOUT > 0) {
        ++fade;
        entry(w_, c->PLAYOUT - c->FADEOUT, c->PLAYOUT - c->FADEOUT, c->PLAYOUT, c->PLAYOUT, fade, 1, c);
        ++entries;
      }
      if (entries > kMaxCount) return too_many("play-list entries", entries);
    }
    w_.patch_u16(0, static_cast<uint16_t>(entries));
    w_.end();
    Pt5Writer::Ref r{static_cast<uint16_t>(999 + tr.k), w_.positions().back(), true, field_text(tr.t->NAME)};
    apla.refs.push_back(std::move(r));
  }
  return true;
}

bool Pt5Session::volume() {
  Pt5Writer::Type& vol = type("AUvl");
  for (const Track& tr : tracks_) {
    STATUS("write volume for Track " + tr.t->NAME);
    w_.begin();
    PT5_AUTO_HEAD(w_, "DIGIProTVol ", "Volume", 0, -1440, 120);
    int64_t points = 0;
    auto point = [&](int64_t position, double db) {
      w_.s32(static_cast<int32_t>(pos32(position)));
      w_.s32(static_cast<int32_t>(std::lround(std::clamp(db * 10, -2147483648.0, 2147483647.0))));
      ++points;
    };
    if (SAVE_AUTOMATION_DATA && CLIPGAIN_ASAUTOMATION) {
      const std::vector<frame::WrittenClip>& clips = clips_of(tr.t);
      for (std::size_t i = 0; i < clips.size(); ++i) {
        const EVENTZEIGER c = clips[i].clip;
        int32_t code = 0;
        const double gain = VAL_REAL(c->GAIN, code);
        if (code != 0) {
          FEHLER(true, "Saving: clip gain is no number: " + c->NAME);
          return false;
        }
        const double db = gain - CLIPGAINOFFSET;
        // Through a shared fade the gain changes within it; at a cut to the
        // next clip a sample before it.
        point(i > 0 && joins_next(clips[i - 1]) ? c->PLAYIN + c->FADEIN : c->PLAYIN, db);
        if (joins_next(clips[i])) point(c->PLAYOUT - c->FADEOUT, db);
        else point(i + 1 < clips.size() && clips[i + 1].clip->PLAYIN == c->PLAYOUT ? c->PLAYOUT - 1 : c->PLAYOUT, db);
      }
    } else if (SAVE_AUTOMATION_DATA) {
      for (GAINZEIGER g = tr.t->GAINLISTE; g != nullptr; g = g->NEXT) {
        int32_t code = 0;
        point(g->POSITION, VAL_REAL(g->VALUE, code) - AUTOMATIONGAINOFFSET);
      }
    }
    w_.patch_u32(112, static_cast<uint32_t>(points));
    w_.end();
    ref(vol, static_cast<uint16_t>(999 + tr.k));
  }
  return true;
}

void Pt5Session::pan() {
  Pt5Writer::Type& pan = type("AUpl");
  for (const Track& tr : tracks_) {
    STATUS("write pan for Track " + tr.t->NAME);
    w_.begin();
    PT5_AUTO_HEAD(w_, "DIGIProTPanL", "Left Pan", 0, -100, 100);
    // The track's first pan lane in percent; without one, the centre.
    uint32_t points = 0;
    if (SAVE_AUTOMATION_DATA)
      for (PANZEIGER p = tr.t->PANLISTE; p != nullptr; p = p->NEXT, ++points) {
        int32_t code = 0;
        w_.s32(static_cast<int32_t>(pos32(p->POSITION)));
        w_.s32(static_cast<int32_t>(std::lround(std::clamp(VAL_REAL(p->VALUE, code), -100.0, 100.0))));
      }
    if (points == 0) {
      w_.s32(0);
      w_.s32(0);
      points = 1;
    }
    w_.patch_u32(112, points);
    w_.end();
    ref(pan, static_cast<uint16_t>(999 + tr.k));
  }
}

void Pt5Session::mute() {
  Pt5Writer::Type& mute = type("AUmt");
  for (const Track& tr : tracks_) {
    STATUS("write mute list for Track " + tr.t->NAME);
    w_.begin();
    PT5_AUTO_HEAD(w_, "DIGIProTMute", "Mute", 65536, 0, 1);
    // The track's mute lane; without one, the track's mute state.
    uint32_t points = 0;
    if (SAVE_AUTOMATION_DATA)
      for (MUTEZEIGER m = tr.t->MUTELISTE; m != nullptr; m = m->NEXT, ++points) {
        int32_t code = 0;
        w_.s32(static_cast<int32_t>(pos32(m->POSITION)));
        w_.s32(VAL_REAL(m->VALUE, code) != 0 ? 1 : 0);
      }
    if (points == 0) {
      w_.s32(0);
      w_.s32(tr.t->MUTE ? 1 : 0);
      points = 1;
    }
    w_.patch_u32(112, points);
    w_.end();
    ref(mute, static_cast<uint16_t>(999 + tr.k));
  }
}

void Pt5Session::comments() {
  Pt5Writer::Type& tkst = type("TkSt");
  for (const Track& tr : tracks_) {
    STATUS("write comment list for Track " + tr.t->NAME);
    w_.begin();
    w_.bytes(std::string_view("\x3F\xE1\x08\x42\x10\x84\x21\x08", 8));
    blank_field(w_, gain_offset_text());
    w_.bytes(std::string(224, ' '));
    w_.end();
    ref(tkst, static_cast<uint16_t>(999 + tr.k));
  }
}

bool Pt5Session::markers() {
  STATUS("write marker list... ");
  w_.begin();
  w_.bytes("MeLc");
  w_.u16(2);
  w_.u16(0);
  int64_t markers = 0;
  for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT) {
    if (!frame::WRITES_SESSION_MARKER(m)) continue;
    if (m->INDEX > 999) break;
    if (++markers > kMaxCount) return too_many("markers", markers);
    const uint32_t p = marker_position(m->POSITION);
    PT5_MARKER_RECORD(w_, static_cast<uint16_t>(std::max(m->INDEX, 0)), clean_name(m->NAME), p);
  }
  w_.patch_u16(6, static_cast<uint16_t>(markers));
  w_.end();
  ref(type("MLc2"), 1000);
  return true;
}

// The map behind the data area, when the data offsets fit their fields.
bool Pt5Session::finish(std::string& image) {
  STATUS("write fooder... ");
  if (w_.size() - kPt5DataStart >= kMaxDataArea) {
    FEHLER(true, "ProTools 5 session too large: " + std::to_string(w_.size() - kPt5DataStart) + " bytes of data");
    return false;
  }
  image = w_.finish(map_);
  return true;
}

}  // namespace

bool PT5_SCHREIBEN(std::string& image) {
  const std::vector<Track> tracks = written_tracks();
  if (static_cast<int64_t>(tracks.size()) > kMaxTracks) return too_many("tracks", static_cast<int64_t>(tracks.size()));
  // The clips as the play lists play them, one at a time: a clip that
  // "edit clear" drops, or that the clips laid over it hide, is neither a
  // region nor played; overlaps are cut back to crossfades (the earlier
  // clip's fade-out the later one's fade-in and their overlap), and the
  // automatic fades given.
  frame::WrittenTrackRules rules;
  rules.play = frame::TrackPlay::OneAtATime;
  rules.plays = [](EVENTZEIGER c) { return c->DATEIID > 0; };
  // The fades the rule leaves as they came fit their clips, a region's
  // fade-in ending before the next region starts.
  rules.fit_fades = frame::WrittenTrackRules::FadeFit::EveryFade;
  const frame::SaveMedia media;
  const frame::TracksAsWritten as_written(rules, media);
  // A session without a written track still writes one of everything per
  // track: the command gives it a new track first.
  Pt5Session s(tracks, as_written);
  s.strings();
  s.bit_depth();
  s.misc();
  s.window_state();
  s.short_file_list();
  s.long_file_list();
  s.track_info();
  s.track_memories();
  if (!s.regions() || !s.fades() || !s.play_lists() || !s.volume()) return false;
  s.pan();
  s.mute();
  s.comments();
  return s.markers() && s.finish(image);
}

// ---- the command

namespace {

// The names cleaned for the session (the save's end gives the user's
// options back); the copy is made also for names too long for it.
bool session_names(const frame::SaveStepArgs&) {
  FORBIDDENUMLAUTE = true;
  UTF_DECODE = false;
  PT5_RENAME = TORENAME > 0;
  STATUS("creating ProTools 5 session ...");
  return true;
}

// The copy also for names too long for the session and for doubled names.
bool copies_made() { return COPYALL || PT5_RENAME || DOUBLEFILES > 0; }

// A new track when none is there or none is selected.
bool track_for_writer(const frame::SaveStepArgs&) {
  if (ANFANGTRACKZEIGER == nullptr || SELECTED_TRACKS == 0) NEW_TRACK(ANFANGTRACKZEIGER);
  PT5_RENAME = false;
  return true;
}

// The steps of the Pro Tools 5 save between the save dialog and the
// writer, what runs when: the frame's save list for the writer
// (consolidation, phase inversion, markers as region clips), then the
// split, the copy, the conversion and the renaming, and a new track when
// none is selected.
const frame::SaveOrder& pt5_order() {
  static const frame::SaveOrder order = [] {
    using enum frame::ListInput;
    frame::SaveOrder o = frame::WRITER_LIST_ORDER();
    o.insert(o.end(), {
                          {frame::ALWAYS, session_names, Kept},
                          {frame::SPLITTING, frame::SPLIT_FILES, Kept},
                          {copies_made, frame::COPY_FILES, Kept},
                          {frame::CONVERTING, frame::CONVERT_FILES, Kept},
                          {frame::RENAMING, frame::RENAME_FILES, Kept},
                          {frame::ALWAYS, track_for_writer, Kept},
                      });
    return o;
  }();
  return order;
}

// The frame code of the session's frame rate; other rates are saved as 25
// frames per second after the user agrees.
bool frame_code_ok() {
  switch (FRAMERATE) {
    case 24: PT5_FRAMERATE = 0; return true;
    case 25: PT5_FRAMERATE = 1; return true;
    case 30: PT5_FRAMERATE = 3; return true;
    default: break;
  }
  if (!frame::ASK_FRAMERATE_AS_25()) return false;
  PT5_FRAMERATE = 1;
  FRAMERATE = 25;
  return true;
}

// A project longer than the session's positions hold is asked about
// first; No ends the save.
bool project_length_ok() {
  return PROJENDE <= kLongestProject ||
         ui().ask(MsgKind::QuestionNoDefault,
                  "Project size is longer than ProTools supported!\r\nDecrease the offset value! Do you really "
                  "want to continue?",
                  "Project too long!") != Answer::No;
}

// The options dialog, with automatic fades greyed out (the presets clear
// them): the save's end enables the box again, however the save ends.
// Nothing shows the dialog again before then.
bool options(frame::Save& save) {
  save.undo_at_end([](frame::Save&) { ui().set_option_enabled(OptionBox::use_autofade, true); });
  return save.options();
}

}  // namespace

// The save, top to bottom: the project's length asked first, the frame's
// checks, the summary with the removal notice and the short names asked
// before the options, the options, the save dialog and its checks (the
// sample rate, the fields' limits, the frame code), the renaming question,
// the project folder, the target, the steps of pt5_order and the writer.
frame::Outcome SAVE_PT5_SESSION() {
  frame::SaveParams p;
  // No picture tracks, and every event plays a media file.
  p.leaves_out = frame::LeftOutKinds{true, true};
  // One pan lane per track, and clip gain only as volume automation.
  p.leaves_out.pan_lanes = 1;
  p.leaves_out.clip_gain = true;
  p.leaves_out.clip_gain_unless = &CLIPGAIN_ASAUTOMATION;
  // A region plays its file with every channel.
  p.leaves_out.channels_of_files = true;
  p.format_tab = OptionTab::PT5;
  p.options_caption = "Set options to save PT5 sessions";
  p.save_text = "save as ProTools 5 session...          ";
  p.filter = frame::PT5_SESSION.save_filter;
  p.title = "Save as ProTools 5 session";
  p.creating_text = "check for ProTools 5 session...";
  p.aes31_summary = false;
  p.offline_check_before_options = false;
  p.offline_question_only = true;
  p.ask_short_names = false;
  p.marker_to_clip = true;
  p.project_from_target = true;
  p.multitrack_tick = false;
  p.opening_question = project_length_ok;
  // The overlaps the save cut back or played on are shown in the log.
  p.ending.log_foot = true;
  p.oversized_notice =
      "There are oversized fades or phase-inverted files in media. For correct translation they will be consolidate.";
  p.questions_before_options = [](frame::Save& save) {
    ui().status(0, "check for ProTools 5 session...");
    PT5_RENAME = false;
    // A save that would leave out every clip is refused after the options
    // dialog, in one box that says why: no removal notice before it. The
    // short-name check after the count reads the list for the summary.
    if (OFFLINE_FILES > 0 && !save.every_clip_left_out(true) &&
        ui().ask(MsgKind::OkCancelCancelDefault, frame::OFFLINE_REMOVAL_NOTICE, "Offline Files in Project!") ==
            Answer::Cancel) {
      frame::SAVE_ENDED_BY_ANSWER("Offline Files in Project!");
      return false;
    }
    PT5_RENAME = true;
    audio::STEPS().CHECKPT5SHORTNAMES(MELD);
    PT5_RENAME = false;
    if (MELD.empty() || ui().ask(MsgKind::QuestionYesDefault, MELD + "Continue?", "Attention") != Answer::No)
      return true;
    frame::SAVE_ENDED_BY_ANSWER("Attention");
    return false;
  };
  p.before_options = [] {
    // What lies above 12 dB, within the bars' ranges (24 and 20 dB).
    ui().set_gain_reduce(GainBar::ClipGainReduce, std::min(frame::GAIN_BAR_PRESET(MAXCLIPGAIN, 12, 12), 24));
    ui().set_gain_reduce(GainBar::AutomationGainReduce, std::min(frame::GAIN_BAR_PRESET(MAXAUTOMATIONGAIN, 6, 12), 20));
    if (STEREO_EXP > 0) ui().set_option_box(OptionBox::SplitStereoFiles, true);
    if (BITWEITE > 0) ui().set_option_box(OptionBox::ConvertBitRate, true);
    for (OptionBox b : {OptionBox::ClipGainAsAutomation, OptionBox::RemoveNotUsedFiles,
                        OptionBox::ExportOnlyUsedFiles, OptionBox::copyallaudiotosubfolder})
      ui().set_option_box(b, true);
    ui().set_option_box(OptionBox::use_autofade, false);
    ui().set_option_enabled(OptionBox::use_autofade, false);
  };
  p.forced_extension = ".pt5";
  p.check = PT5_SAMPLERATE_OK;
  p.check_after_rename = [] { return PT5_LIMITS_OK() && frame_code_ok(); };
  p.redirect = [] { return true; };
  p.ending.saved_text = "saved.";
  p.ending.untick = OptionBox::ClipGainAsAutomation;
  const frame::Writer write = [](frame::SaveTarget& target) {
    std::string image;
    if (!PT5_SCHREIBEN(image)) return false;
    // A failed write is told when the file is committed.
    target.write(image);
    return true;
  };
  frame::Save save(p);
  // The name-cleaning options that session_names sets are the save's own:
  // the user's return however the save ends.
  save.undo_at_end([forbidden = FORBIDDENUMLAUTE, utf = UTF_DECODE](frame::Save&) {
    FORBIDDENUMLAUTE = forbidden;
    UTF_DECODE = utf;
  });
  if (!save.opening_question() || !save.oversized_fades() || !save.rates_and_selection() ||
      !save.offline_before_options() || !save.summary() || !options(save) ||
      !save.after_options(/*removal_asked=*/true) || !save.save_dialog() || !save.checks() ||
      // With "Copy all" the copies are renamed, not the source files: no
      // question.
      !save.rename_question((FILES_UMNENNEN || EXT_CHANGE != 0) && !COPYALL) || !save.project_folder() ||
      !save.target() || !save.steps(pt5_order()) || !save.write(write))
    return save.ended();
  return save.done();
}

}  // namespace protools
