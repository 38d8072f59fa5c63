// The Pro Tools 5 session reader and the Open > Pro Tools 5 session
// command (see pt5_read.h). Every resource is read through a cursor that
// ends with its length word, and every count stops where its bytes end, so
// a damaged file can neither make a reader leave its resource nor make it
// allocate by a count.
#include "formats/protools/pt5_read.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <unordered_map>
#include <vector>

#include "formats/frame/command_frame.h"
#include "formats/frame/format_names.h"
#include "formats/frame/frame_text.h"
#include "formats/frame/rates.h"
#include "formats/protools/pt5_file.h"
#include "model/numbers.h"
#include "model/byte_cursor.h"
#include "model/byte_source.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/messages.h"
#include "model/registry.h"
#include "model/timecode.h"
#include "model/ui_port.h"
#include "model/zeile.h"

namespace protools {

using namespace model;

namespace {

// ---- header --------------------------------------------------------------------------

enum class Refusal { None, NoMap, MapDoesNotFit, Bits, Rate, Frames };

struct Header {
  bool has_bits = false, has_rates = false;
  int32_t bits = 0;
  int32_t frames = 0;  // the session start in frames
  int32_t rate = 0;
  int32_t fps = 0;
};

// The resource types the reader takes a session from; a map without any of
// them (a file of zeros, another kind of resource file) holds no session.
// Whether a and b (of one length) differ in exactly one byte.
bool one_byte_apart(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  std::size_t differ = 0;
  for (std::size_t i = 0; i < a.size() && differ < 2; ++i) differ += a[i] != b[i];
  return differ == 1;
}

// A resource type one byte away from a type the reader takes (a damaged
// map entry), told: the resources of it are not read.
void tell_damaged_types(const Pt5Map& map) {
  static constexpr std::string_view kTaken[] = {"PTBD", "PMsc", "floc", "AREg", "XREg", "APla", "TkIf",
                                                "AUvl", "AUpl", "AUmt", "MeLc", "MLc2", "STRs"};
  for (const std::string& type : map.types()) {
    if (std::find(std::begin(kTaken), std::end(kTaken), type) != std::end(kTaken)) continue;
    for (const std::string_view taken : kTaken)
      if (one_byte_apart(type, taken)) {
        FEHLERSAMMELN("PT5: resource type \"" + frame::SHOWN_TEXT(type) + "\" of the map is one byte from \"" +
                      std::string(taken) + "\" (a damaged map?): its " + std::to_string(map.of(type).size()) +
                      " resource(s) are not read");
        break;
      }
  }
}

bool has_session_types(const Pt5Map& map) {
  for (const char* type :
       {"PTBD", "PMsc", "floc", "AREg", "XREg", "APla", "TkIf", "AUvl", "AUpl", "AUmt", "MeLc", "MLc2"})
    if (map.has(type)) return true;
  return false;
}

Refusal check(const Pt5Map& map, Header& h) {
  if (!has_session_types(map)) return Refusal::NoMap;
  if (!map.fits()) return Refusal::MapDoesNotFit;
  const auto& ptbd = map.of("PTBD");
  if (!ptbd.empty()) {
    h.has_bits = true;
    ByteCursor c(ptbd.front().data);
    c.skip(9);
    h.bits = c.u8();
    if (h.bits != 16 && h.bits != 24 && h.bits != 32) return Refusal::Bits;
  }
  const auto& pmsc = map.of("PMsc");
  if (!pmsc.empty()) {
    h.has_rates = true;
    ByteCursor c(pmsc.front().data);
    c.skip(48);
    h.frames = c.i32be();
    c.skip(14);
    const uint32_t rate = c.u32be();
    const uint16_t code = c.u16be();
    if (!frame::READABLE_SAMPLERATE(rate)) return Refusal::Rate;
    h.rate = static_cast<int32_t>(rate);
    switch (code) {
      case 0: h.fps = 24; break;
      case 1: h.fps = 25; break;
      case 3: h.fps = 30; break;
      default: return Refusal::Frames;
    }
  }
  return Refusal::None;
}

void report(Refusal r) {
  switch (r) {
    case Refusal::NoMap:
      frame::FORMAT_REFUSAL("Not a readable ProTools 5 session: no resource map");
      break;
    case Refusal::MapDoesNotFit:
      frame::FORMAT_REFUSAL("Not a readable ProTools 5 session: the resource map does not fit the file "
                            "(cut short or damaged)");
      break;
    case Refusal::Bits: frame::HEADER_ERROR("ERROR !  force Project Bitrate.", "force Bitrate."); break;
    case Refusal::Rate: frame::HEADER_ERROR("ERROR !  force samplerate.", "force Samplerate."); break;
    case Refusal::Frames: frame::HEADER_ERROR("ERROR ! Not supported Framerate.", "force framerate."); break;
    case Refusal::None: break;
  }
}

// The session start: frames at the session's rates. FRAME_START places a
// frame within its second, so whole seconds go first.
int64_t start_of(int64_t frames, int64_t rate, int64_t fps) {
  int64_t seconds = frames / fps;
  int64_t rest = frames % fps;
  if (rest < 0) {
    rest += fps;
    --seconds;
  }
  return seconds * rate + FRAME_START(rest, rate, fps);
}

// ---- small readers -----------------------------------------------------------------------

// A 32-byte name field; a length byte past the field is cut to it.
std::string name_field(ByteCursor& c) {
  ByteCursor f = c.sub(32);
  const uint8_t n = f.u8();
  return std::string(f.bytes(std::min<uint64_t>(std::min<uint8_t>(n, 31), f.remaining())));
}

// A C string; false when the resource ends before its zero byte.
bool c_string(ByteCursor& c, std::string& out) {
  out.clear();
  while (c.has(1)) {
    const uint8_t b = c.u8();
    if (b == 0) return true;
    out.push_back(static_cast<char>(b));
  }
  return false;
}

int32_t clamp32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

std::string three_decimals(double v) {
  return FIXED_TEXT(v, 3);
}

// A list whose records would fill its resource but do not: a count that a
// damaged byte lowered (the records after it lost) or a length that one
// made longer. A count past the records is told as a cut list.
void tell_records_past_count(const std::string& list, uint64_t remaining, uint64_t size, uint64_t count) {
  if (remaining / size < count || remaining == size * count) return;
  FEHLERSAMMELN("PT5: " + list + " holds " + std::to_string(remaining) + " bytes of records, its count " +
                std::to_string(count) + " (a damaged count or length?): " + std::to_string(count) + " read");
}

void notice(const std::string& type) {
  ui().status(-1, "No " + type + " Chunk in PT5 Session!");
  ui().pause_ms(1000);
}

// One side of a fade record's curve: kind, shape and strength s.
void decode_side(uint16_t kind, uint16_t shape, int16_t s, bool incoming, std::string& curve, int32_t& strength) {
  curve = CURVE_DEFAULT;
  strength = 0;
  if (kind == 0) {
    if (shape == 1) strength = s / 150 + 100;
    else if (shape == 2 || shape == 3) strength = incoming ? s / -15 : s / 15;
  } else if (kind == 1) {
    if (shape == 1) {
      curve = CURVE_DEFAULT2;
      strength = s == 0 ? (incoming ? -100 : 100) : s / 150;
    } else if (s != 0) {
      curve = CURVE_DEFAULT2;
      strength = s / 15;
    }
  } else if (kind == 2 && shape != 1) {
    switch (s) {
      case 1: strength = -100; break;
      case 2: strength = -150; break;
      case 3: strength = -200; break;
      case -1: strength = 100; break;
      case -2: strength = 150; break;
      case -3: strength = 200; break;
      default: strength = 0;
    }
  }
}

// ---- the readers ---------------------------------------------------------------------------

class Pt5Reader {
 public:
  explicit Pt5Reader(std::string_view file) : file_(file) {}

  // The short file list (ddFP): the names the long list's are checked by.
  void short_file_list(const Pt5Resource& r);
  void LESE_PT5_AUDIOLISTE(const Pt5Resource& r);
  void LESE_PT5_CLIPLIST(const Pt5Resource& r);
  void LESE_PT5_FADELIST(const Pt5Resource& r);
  void LESE_PT5_TRACKEVENTS(const Pt5Resource& r);
  void LESE_PT5_TRACKNAMEN(const Pt5Resource& r);
  enum class Lane { Volume, Pan, Mute };
  void LESE_PT5_AUTOMATION(const Pt5Resource& r, Lane lane);
  void LESE_PT5_MARKER(const Pt5Resource& r);
  // Our own sessions hold each marker twice: in the marker list and as a
  // region clip of the track "MARKER" at its place (up to 64 samples off)
  // with its name. A list marker and a region clip that both miss their
  // copy are one marker whose name or place a damaged byte changed: told
  // (the load would show both). A clip alone without a list marker is one
  // the save did not list (the list may hold only imported markers).
  void check_marker_copies() const;

 private:
  // Progress of the reading at cursor c of resource r; the status text
  // only when the percentage changes.
  void progress(const Pt5Resource& r, const ByteCursor& c, const char* what) {
    if (file_.empty()) return;
    const uint64_t at = uint64_t{kPt5DataStart} + r.offset + 4 + c.pos();
    const int pct = static_cast<int>(std::min<uint64_t>(at, file_.size()) * 100 / file_.size());
    if (pct != last_pct_ || what != last_what_) {
      last_pct_ = pct;
      last_what_ = what;
      ui().status(0, std::to_string(pct) + what);
      ui().progress(pct);
    }
  }
  // The fade parts of a region entry: the fade-in's end and the fade-out's
  // start lie within the entry, and in a session of this program a fade
  // part is one a fade entry gives (a fade before it of no fade-out type,
  // a fade-out or crossfade after it, c at the next entry). A damaged
  // position would otherwise make up a fade or lose one in silence.
  void check_fade_parts(const Pt5Resource& r, ByteCursor c, uint32_t i, int64_t start, int64_t a, int64_t b,
                        int64_t end, EVENTZEIGER pending) const {
    const auto tell = [&](const std::string& what) {
      FEHLERSAMMELN("PT5: play list entry " + std::to_string(i) + " of " + r.name + " (" + std::to_string(start) +
                    " to " + std::to_string(end) + ") " + what + " (a damaged position?): read as it stands");
    };
    if (a < start || a > end || b < start || b > end) {
      tell("has its fade-in end " + std::to_string(a) + " or fade-out start " + std::to_string(b) + " outside it");
      return;
    }
    if (LOADED_FILE_MAKER != FileMaker::ThisProgram) return;
    if (a > start && (pending == nullptr || pending->extra().FADEINID == 2))
      tell("has a fade-in of " + std::to_string(a - start) + " samples without a fade entry before it");
    if (b < end) {
      bool fade_after = false;
      if (c.has(24)) {
        c.skip(16);
        const uint16_t number = c.u16be();
        const EVENTZEIGER f = c.u8() == 1 && number >= 1 && number <= fades_.size() ? fades_[number - 1] : nullptr;
        fade_after = f != nullptr && f->extra().FADEINID != 3;
      }
      if (!fade_after) tell("has a fade-out of " + std::to_string(end - b) + " samples without a fade entry after it");
    }
  }
  // This program numbers the regions and the fades in the order of their
  // entries through the play lists: in its sessions another number is a
  // damaged one (or a kind damaged), told once a play list: the entries
  // after a lost one are all out of order.
  void check_number(const Pt5Resource& r, uint32_t i, uint8_t kind, uint16_t number) {
    uint32_t& last = kind == 0 ? last_region_ : last_fade_;
    ++last;
    if (LOADED_FILE_MAKER != FileMaker::ThisProgram || number == last || number_told_) return;
    number_told_ = true;
    FEHLERSAMMELN("PT5: play list entry " + std::to_string(i) + " of " + r.name + " names " +
                  (kind == 0 ? "region " : "fade ") + std::to_string(number) + " where this program's sessions name " +
                  std::to_string(last) + " (a damaged number or kind?)");
  }
  TRACKZEIGER track(uint16_t id) const {
    auto it = tracks_.find(int64_t{id} - 999);
    return it == tracks_.end() ? nullptr : it->second;
  }

  std::string_view file_;
  int last_pct_ = -1;
  const char* last_what_ = nullptr;
  std::vector<EVENTZEIGER> regions_, fades_;  // by number - 1
  // Per region: whether the file it names is one the file list holds.
  std::vector<uint8_t> region_file_listed_;
  uint32_t files_ = 0;  // the files the file lists hold, numbered from 1
  // The file names of the short file list, when the session has one.
  bool has_short_names_ = false;
  std::vector<std::string> short_names_;
  std::unordered_map<int64_t, TRACKZEIGER> tracks_;  // by trackliste.POSITION
  bool first_clip_ = true;
  uint32_t last_region_ = 0, last_fade_ = 0;  // the numbers of the entries read so far
  bool number_told_ = false;                  // in the play list read
  std::vector<std::pair<std::string, int64_t>> markers_;  // as the marker list holds them
};

void Pt5Reader::short_file_list(const Pt5Resource& r) {
  ByteCursor c(r.data);
  c.skip(4);
  const uint32_t n = c.u32be();
  if (!c.ok()) return;
  has_short_names_ = true;
  short_names_.reserve(std::min<uint64_t>(n, c.remaining() / 70));
  for (uint32_t i = 0; i < n && c.has(70); ++i) {
    ByteCursor e = c.sub(70);
    short_names_.push_back(name_field(e));
  }
}

void Pt5Reader::LESE_PT5_AUDIOLISTE(const Pt5Resource& r) {
  ByteCursor c(r.data);
  c.skip(12);
  const uint32_t n = c.u32be();
  std::string volume, folder, name, ext;
  uint32_t i = 1;
  for (; i <= n && c.ok(); ++i) {
    c.skip(40);
    if (!c_string(c, volume)) break;
    c.skip(4 + 2);
    if (!c_string(c, folder)) break;
    c.skip(4);
    if (!c_string(c, name)) break;
    // The extension as written, then the 20 bytes of format, rate, bits
    // and length.
    if (!c_string(c, ext)) break;
    c.skip(20);
    if (!c.ok()) break;
    const std::string path = folder + name;
    if (path.empty()) break;
    // The short list holds the name too, cut to 31 bytes (at a character's
    // end, so up to three fewer): a byte of either damaged is told, and
    // the long list's name is kept.
    if (has_short_names_ && i <= short_names_.size()) {
      const std::string& cut = short_names_[i - 1];
      const bool same = name.size() <= 31 ? cut == name
                                          : cut.size() + 3 >= 31 && name.compare(0, cut.size(), cut) == 0;
      if (!same)
        FEHLERSAMMELN("PT5: file " + std::to_string(i) + " is named \"" + frame::SHOWN_TEXT(name) +
                      "\" by the file list, \"" + frame::SHOWN_TEXT(cut) +
                      "\" by the short file list (a damaged name?): the file list's name is kept");
    }
    files_ = std::max(files_, i);
    int64_t id = i;
    uint8_t multichannel = 0;
    AUDIODATEI_NEU(ANFANG_DATEI_ZEIGER, path, id, multichannel, 0, std::string(), "AUDIO", 0);
    const uint64_t at = uint64_t{kPt5DataStart} + r.offset + 4 + c.pos();
    if (!file_.empty()) ui().progress(static_cast<int>(std::min<uint64_t>(at, file_.size()) * 100 / file_.size()));
  }
  // A list that ends before its count (cut, or a name or count damaged):
  // the files after it are not known, and the regions of them are told.
  if (has_short_names_ && short_names_.size() != n)
    FEHLERSAMMELN("PT5: the file list counts " + std::to_string(n) + " files, the short file list holds " +
                  std::to_string(short_names_.size()) + " (a damaged count?)");
  if (i <= n)
    FEHLERSAMMELN("PT5: file list cut at byte " + std::to_string(uint64_t{kPt5DataStart} + r.offset + 4 + c.pos()) +
                  ": " + std::to_string(i - 1) + " of " + std::to_string(n) + " files read");
}

void Pt5Reader::LESE_PT5_CLIPLIST(const Pt5Resource& r) {
  FORBIDDENUMLAUTE = false;
  ByteCursor c(r.data);
  c.skip(6);
  const uint16_t count = c.u16be();
  if (c.remaining() / 68 < count)
    FEHLERSAMMELN("PT5: region list cut: " + std::to_string(c.remaining() / 68) + " of " + std::to_string(count) +
                  " regions read");
  tell_records_past_count("region list", c.remaining(), 68, count);
  region_file_listed_.reserve(regions_.size() + std::min<std::size_t>(count, c.remaining() / 68));
  for (uint32_t i = 1; i <= count && c.has(68); ++i) {
    progress(r, c, "% loaded. Regionnames");
    PUMP();
    ByteCursor e = c.sub(68);
    EVENTZEIGER p = nullptr;
    APPENDCLIP(ANFANGCLIPPT5ZEIGER, p);
    p->DATEIID = e.u16be();
    p->CLIPINDEX = static_cast<int32_t>(i);
    e.skip(4);
    p->NAME = name_field(e);
    p->RECIN = e.u32be();
    e.skip(4);
    p->RECOUT = e.u32be();
    ENTFERNE_ZEICHEN(p->NAME, '"');
    regions_.push_back(p);
    // A file number past the file list (a damaged number, or a list cut
    // short): the region has no file, and its clips are left out.
    const bool listed = p->DATEIID < files_;
    region_file_listed_.push_back(listed ? 1 : 0);
    if (!listed)
      FEHLERSAMMELN("PT5: region " + std::to_string(i) + " \"" + p->NAME + "\" names file " +
                    std::to_string(p->DATEIID + 1) + ", the session lists " + std::to_string(files_) +
                    ": its clips are left out");
  }
}

void Pt5Reader::LESE_PT5_FADELIST(const Pt5Resource& r) {
  ByteCursor c(r.data);
  c.skip(6);
  const uint16_t count = c.u16be();
  if (c.remaining() / 162 < count)
    FEHLERSAMMELN("PT5: fade list cut: " + std::to_string(c.remaining() / 162) + " of " + std::to_string(count) +
                  " fades read");
  tell_records_past_count("fade list", c.remaining(), 162, count);
  for (uint32_t i = 1; i <= count && c.has(162); ++i) {
    progress(r, c, "% loaded. Fades");
    PUMP();
    ByteCursor e = c.sub(162);
    EVENTZEIGER f = nullptr;
    APPENDCLIP(ANFANGFADEPT5ZEIGER, f);
    f->DATEIID = e.u16be();
    f->CLIPINDEX = static_cast<int32_t>(i);
    e.skip(4);
    f->NAME = name_field(e);
    e.skip(8);
    const int32_t length = clamp32(e.u32be());
    f->FADEIN = length;
    f->FADEOUT = length;
    e.skip(18);
    f->set_extra().FADEINID = e.u16be();
    e.skip(2);
    const uint16_t shape = e.u16be();
    e.skip(32);
    const uint16_t kind_in = e.u16be();
    const int16_t s_in = e.i16be();
    e.skip(32);
    const uint16_t kind_out = e.u16be();
    const int16_t s_out = e.i16be();
    decode_side(kind_in, shape, s_in, true, f->FADEINKURVE, f->FADEINSTAERKE);
    decode_side(kind_out, shape, s_out, false, f->FADEOUTKURVE, f->FADEOUTSTAERKE);
    ENTFERNE_ZEICHEN(f->NAME, '"');
    fades_.push_back(f);
  }
}

void Pt5Reader::LESE_PT5_TRACKEVENTS(const Pt5Resource& r) {
  ++TRACKANZAHL;
  TRACKZEIGER t = nullptr;
  APPENDTRACK(ANFANGTRACKZEIGER, t);
  t->INDEX = TRACKANZAHL;
  t->POSITION = static_cast<int32_t>(int64_t{r.id} - 999);
  t->NAME = r.name;
  t->SELECTED = 1;
  t->STEREOSPLIT = 0;
  tracks_.emplace(t->POSITION, t);

  ByteCursor c(r.data);
  const uint16_t count = c.u16be();
  const int pct = file_.empty() ? 0
                                : static_cast<int>(std::min<uint64_t>(uint64_t{kPt5DataStart} + r.offset, file_.size()) *
                                                   100 / file_.size());
  ui().status(0, std::to_string(pct) + "% loaded. Clips on track " + r.name);
  ui().progress(pct);
  ui().repaint();
  PUMP();

  EVENTZEIGER pending = nullptr;
  EVENTZEIGER last = nullptr;
  number_told_ = false;
  // A count past the entries the resource holds: the list is cut, said once.
  if (c.remaining() / 24 < count)
    FEHLERSAMMELN("PT5: play list of " + r.name + " cut: " + std::to_string(c.remaining() / 24) + " of " +
                  std::to_string(count) + " entries read");
  tell_records_past_count("play list of " + r.name, c.remaining(), 24, count);
  for (uint32_t i = 1; i <= count && c.has(24); ++i) {
    ByteCursor e = c.sub(24);
    // Positions are unsigned 32-bit counts, as the writer puts them.
    const int64_t start = e.u32be();
    const int64_t a = e.u32be();
    const int64_t b = e.u32be();
    const int64_t end = e.u32be();
    const uint16_t number = e.u16be();
    const uint8_t kind = e.u8();

    if (kind <= 1) check_number(r, i, kind, number);
    if (kind == 1) {
      EVENTZEIGER fade = number >= 1 && number <= fades_.size() ? fades_[number - 1] : nullptr;
      if (fade == nullptr) {
        FEHLERSAMMELN("PT5: play list entry skipped in " + r.name);
        continue;
      }
      // A fade entry spans its fade (or nothing): another span is a region
      // entry whose kind a damaged byte changed, or a damaged length.
      if (end - start != 0 && end - start != fade->FADEIN)
        FEHLERSAMMELN("PT5: play list entry " + std::to_string(i) + " of " + r.name + " (" + std::to_string(start) +
                      " to " + std::to_string(end) + ") names fade " + std::to_string(number) + " of " +
                      std::to_string(fade->FADEIN) +
                      " samples (a damaged kind, position or length?): read as that fade");
      pending = fade;
      ++FADEANZAHL;
      if (fade->extra().FADEINID != 3 && last != nullptr) {
        if (fade->extra().FADEINID == 1) {
          last->PLAYOUT = last->PLAYOUT - last->FADEOUT + fade->FADEIN;
          last->RECOUT = last->RECIN + last->PLAYOUT - last->PLAYIN;
        }
        last->FADEOUT = fade->FADEOUT;
        last->FADEOUTKURVE = fade->FADEOUTKURVE;
        last->FADEOUTSTAERKE = fade->FADEOUTSTAERKE;
        if (last->FADEOUT != 0) ++FADEOUTS; else ++HARDCUTS;
      }
      continue;
    }
    if (kind != 0) {
      FEHLERSAMMELN("PT5: play list entry skipped in " + r.name);
      continue;
    }
    // A region number past the region list, or a region of no listed
    // file: the entry has no source, and its clip is left out (it never
    // plays the placeholder or a file of the same number).
    if (number < 1 || number > regions_.size() || region_file_listed_[number - 1] == 0) {
      FEHLERSAMMELN("PT5: play list entry " + std::to_string(i) + " of " + r.name + " names region " +
                    std::to_string(number) +
                    (number < 1 || number > regions_.size()
                         ? ", the session lists " + std::to_string(regions_.size())
                         : std::string(", whose file the session does not list")) +
                    ": the clip is left out");
      pending = nullptr;
      continue;
    }

    check_fade_parts(r, i < count ? c : ByteCursor(std::string_view()), i, start, a, b, end, pending);

    EVENTZEIGER clip = nullptr;
    APPENDCLIP(t->CLIPLISTE, clip);
    clip->CLIPINDEX = static_cast<int32_t>(i);
    clip->PLAYIN = start;
    clip->PLAYOUT = end;
    clip->USED = 1;
    clip->ORIGDATEIID = number;
    clip->FADEIN = clamp32(a - start);
    clip->FADEOUT = clamp32(end - b);
    {
      const EVENTZEIGER region = regions_[number - 1];
      clip->DATEIID = region->DATEIID + 1;
      clip->NAME = region->NAME;
      clip->RECIN = region->RECIN;
      clip->RECOUT = region->RECOUT;
    }
    if (pending != nullptr && pending->extra().FADEINID != 2) {
      if (pending->extra().FADEINID == 1) {
        const int64_t d = int64_t{clip->FADEIN} - pending->FADEIN;
        clip->PLAYIN += d;
        clip->RECIN += d;
        clip->RECOUT = clip->RECIN + clip->PLAYOUT - clip->PLAYIN;
      }
      clip->FADEIN = pending->FADEIN;
      clip->FADEINKURVE = pending->FADEINKURVE;
      clip->FADEINSTAERKE = pending->FADEINSTAERKE;
      pending = nullptr;
    }
    if (clip->FADEIN != 0) ++FADEINS; else ++HARDCUTS;
    clip->MUTE = std::to_string(e.u8());
    clip->LOCK = std::to_string(e.u8());
    if (first_clip_ || clip->PLAYIN < PROJSTART) PROJSTART = clip->PLAYIN;
    if (clip->PLAYOUT > PROJENDE) PROJENDE = clip->PLAYOUT;
    first_clip_ = false;
    uint8_t multichannel = 0;
    PROOF_EXIST(ANFANG_DATEI_ZEIGER, clip->PFAD, clip->DATEIID, multichannel, AUDIO_OFFSET, clip->RECIN,
                clip->RECOUT, std::string(), 0);
    clip->ORIGDATEIID = clip->DATEIID;
    clip->MULTICHANNEL = multichannel;
    if (t->STEREOSPLIT == 0) t->STEREOSPLIT = multichannel;
    last = clip;
  }
}

void Pt5Reader::LESE_PT5_TRACKNAMEN(const Pt5Resource& r) {
  const TRACKZEIGER t = track(r.id);
  if (t == nullptr) {
    FEHLERSAMMELN("PT5: track settings of resource " + std::to_string(r.id) + " name no track: not read");
    return;
  }
  ByteCursor c(r.data);
  // The track's name stands here and in the map beside its play list: a
  // byte of either damaged (or a play list's name moved onto another's)
  // is told. The play list's name is kept.
  c.seek(8);
  const std::string name = name_field(c);
  if (c.ok() && name != t->NAME)
    FEHLERSAMMELN("PT5: track " + std::to_string(t->POSITION) + " is named \"" + frame::SHOWN_TEXT(t->NAME) +
                  "\" by its play list, \"" + frame::SHOWN_TEXT(name) +
                  "\" by its settings (a damaged name?): the play list's name is kept");
  c.seek(138);
  const uint16_t solo = c.u16be();
  ByteCursor m(r.data);
  m.seek(238);
  const uint16_t mute = m.u16be();
  t->SOLO = static_cast<uint8_t>(solo & 0xFF);
  t->MUTE = static_cast<uint8_t>(mute & 0xFF);
  ENTFERNE_ZEICHEN(t->NAME, '"');
}

void Pt5Reader::LESE_PT5_AUTOMATION(const Pt5Resource& r, Lane lane) {
  static constexpr std::string_view kIds[] = {"DIGIProTVol ", "DIGIProTPanL", "DIGIProTMute"};
  static constexpr const char* kLanes[] = {"volume", "pan", "mute"};
  const char* const lane_name = kLanes[static_cast<int>(lane)];
  const TRACKZEIGER t = track(r.id);
  if (t == nullptr) {
    FEHLERSAMMELN(std::string("PT5: ") + lane_name + " automation of resource " + std::to_string(r.id) +
                  " names no track: left out");
    return;
  }
  ByteCursor c(r.data);
  c.skip(8);
  const std::string_view id = c.bytes(12);
  if (id != kIds[static_cast<int>(lane)]) {
    FEHLERSAMMELN(std::string("PT5: ") + lane_name + " automation of " + t->NAME + " is marked \"" + frame::SHOWN_TEXT(id) +
                  "\", not \"" + std::string(kIds[static_cast<int>(lane)]) + "\": left out");
    return;
  }
  c.skip(92);
  const uint32_t count = c.u32be();
  if (!c.ok()) {
    FEHLERSAMMELN(std::string("PT5: ") + lane_name + " automation of " + t->NAME +
                  " ends before its point count: no points read");
    return;
  }
  if (c.remaining() / 8 < count)
    FEHLERSAMMELN(std::string("PT5: ") + lane_name + " automation of " + t->NAME + " cut: " + std::to_string(c.remaining() / 8) +
                  " of " + std::to_string(count) + " points read");
  // The points fill the resource: bytes past the counted ones are points
  // a damaged count leaves out (or a damaged length makes up).
  else if (c.remaining() != 8 * uint64_t{count})
    FEHLERSAMMELN(std::string("PT5: ") + lane_name + " automation of " + t->NAME + " holds " +
                  std::to_string(c.remaining()) + " bytes of points, its count " + std::to_string(count) +
                  " (a damaged count or length?): " + std::to_string(count) + " points read");
  for (uint32_t i = 0; i < count && c.has(8); ++i) {
    const int64_t pos = c.u32be();
    const int32_t value = c.i32be();
    ++GAINPOINTS;
    switch (lane) {
      case Lane::Volume: {
        GAINZEIGER g = nullptr;
        APPENDGAIN(t->GAINLISTE, g);
        g->POSITION = pos;
        g->VALUE = three_decimals(value / 10.0);
        PROOFMAXAUTOMATIONGAIN(g->VALUE);
        break;
      }
      case Lane::Pan: {
        PANZEIGER p = nullptr;
        APPENDPAN(t->PANLISTE, p);
        p->POSITION = pos;
        p->VALUE = three_decimals(value);
        break;
      }
      case Lane::Mute: {
        MUTEZEIGER m = nullptr;
        APPENDMUTE(t->MUTELISTE, m);
        m->POSITION = pos;
        m->VALUE = std::to_string(value);  // the model's form of a mute point, "1" or "0"
        break;
      }
    }
  }
}

void Pt5Reader::check_marker_copies() const {
  static constexpr int64_t kMoved = 64;
  if (LOADED_FILE_MAKER != FileMaker::ThisProgram || markers_.empty()) return;
  TRACKZEIGER region_track = nullptr;
  for (const auto& [position, t] : tracks_)
    if (t->NAME == "MARKER") region_track = t;
  if (region_track == nullptr) return;
  using Place = std::pair<std::string_view, int64_t>;
  std::vector<Place> listed, clips;
  for (const auto& [name, position] : markers_) listed.emplace_back(name, position);
  for (EVENTZEIGER c = region_track->CLIPLISTE; c != nullptr; c = c->NEXT) clips.emplace_back(c->NAME, c->PLAYIN);
  std::sort(listed.begin(), listed.end());
  std::sort(clips.begin(), clips.end());
  const auto near = [](const std::vector<Place>& in, const Place& p) {
    const auto it = std::lower_bound(in.begin(), in.end(), Place{p.first, p.second - kMoved});
    return it != in.end() && it->first == p.first && it->second <= p.second + kMoved;
  };
  const Place* marker = nullptr;
  std::size_t markers = 0, alone = 0;
  for (const Place& m : listed)
    if (!near(clips, m) && markers++ == 0) marker = &m;
  const Place* clip = nullptr;
  for (const Place& c : clips)
    if (!near(listed, c) && alone++ == 0) clip = &c;
  if (markers == 0 || alone == 0) return;
  FEHLERSAMMELN("PT5: " + std::to_string(markers) + " marker(s) of the marker list and " + std::to_string(alone) +
                " region clip(s) of the track MARKER miss their copies, among them the marker \"" +
                frame::SHOWN_TEXT(marker->first) + "\" at " + std::to_string(marker->second) + " and the clip \"" +
                frame::SHOWN_TEXT(clip->first) + "\" at " + std::to_string(clip->second) +
                " (a damaged name or place?): both are kept");
}

void Pt5Reader::LESE_PT5_MARKER(const Pt5Resource& r) {
  struct Read {
    uint16_t number;
    std::string name;
    uint32_t position;
  };
  std::vector<Read> read;
  ByteCursor c(r.data);
  c.skip(6);
  const uint16_t count = c.u16be();
  if (c.remaining() / 144 < count)
    FEHLERSAMMELN("PT5: marker list cut: " + std::to_string(c.remaining() / 144) + " of " + std::to_string(count) +
                  " markers read");
  tell_records_past_count("marker list", c.remaining(), 144, count);
  for (uint32_t i = 0; i < count && c.has(144); ++i) {
    ByteCursor e = c.sub(144);
    Read m;
    m.number = e.u16be();
    m.name = name_field(e);
    e.skip(4);
    m.position = e.u32be();
    markers_.emplace_back(m.name, m.position);
    read.push_back(std::move(m));
  }
  // In position order; equal positions keep the file's order.
  std::stable_sort(read.begin(), read.end(), [](const Read& a, const Read& b) { return a.position < b.position; });
  for (Read& m : read) {
    MARKERZEIGER k = nullptr;
    APPENDMARKER(ANF_MARK_ZEIGER, k);
    k->INDEX = m.number;
    ENTFERNE_ZEICHEN(m.name, '"');
    k->NAME = m.name;
    k->POSITION = m.position;
    k->LENGTH = 0;
    k->ISRC.clear();
    k->MARKERID = 0;
    k->TYP = "Marker";
  }
}

}  // namespace

bool PT5_HEADER_OK(std::string_view bytes) {
  Pt5Map map;
  Header h;
  const Refusal r = map.read(bytes) ? check(map, h) : Refusal::NoMap;
  report(r);
  return r == Refusal::None;
}

bool READ_PT5(std::string_view bytes) {
  Pt5Map map;
  if (!map.read(bytes)) {
    report(Refusal::NoMap);
    return false;
  }
  Header h;
  const Refusal refusal = check(map, h);
  if (refusal != Refusal::None) {
    report(refusal);
    return false;
  }
  LOADED_FILE_MAKER = FileMaker::OtherProgram;
  const std::string_view made_here = kPt5MadeHere;
  bool made_here_damaged = false;
  for (const Pt5Resource& r : map.of("STRs")) {
    if (r.data.find(made_here) != std::string_view::npos) {
      LOADED_FILE_MAKER = FileMaker::ThisProgram;
      continue;
    }
    // Our program's mark with one byte changed: read as another
    // program's session (its marker regions stay clips), and told.
    for (std::size_t at = 0; !made_here_damaged && at + made_here.size() <= r.data.size(); ++at)
      made_here_damaged = one_byte_apart(r.data.substr(at, made_here.size()), made_here);
  }
  if (made_here_damaged && LOADED_FILE_MAKER != FileMaker::ThisProgram)
    FEHLERSAMMELN("PT5: the session's mark of this program is damaged: read as another program's session");
  tell_damaged_types(map);
  if (h.has_bits) PROJECT_BITRATE = h.bits;
  else notice("PTBD");
  if (h.has_rates) {
    SAMPLERATE = h.rate;
    FRAMERATE = h.fps;
    OFFSET = start_of(h.frames, h.rate, h.fps);
  } else {
    notice("PMsc");
  }

  Pt5Reader reader(bytes);
  const auto each = [&](const char* type, auto&& read) {
    if (!map.has(type)) {
      notice(type);
      return;
    }
    for (const Pt5Resource& r : map.of(type)) read(r);
  };
  if (!map.of("ddFP").empty()) reader.short_file_list(map.of("ddFP").front());
  each("floc", [&](const Pt5Resource& r) { reader.LESE_PT5_AUDIOLISTE(r); });
  if (!map.of("AREg").empty()) reader.LESE_PT5_CLIPLIST(map.of("AREg").front());
  else notice("AREg");
  if (!map.of("XREg").empty()) reader.LESE_PT5_FADELIST(map.of("XREg").front());
  else notice("XREg");
  each("APla", [&](const Pt5Resource& r) { reader.LESE_PT5_TRACKEVENTS(r); });
  each("TkIf", [&](const Pt5Resource& r) { reader.LESE_PT5_TRACKNAMEN(r); });
  each("AUvl", [&](const Pt5Resource& r) { reader.LESE_PT5_AUTOMATION(r, Pt5Reader::Lane::Volume); });
  each("AUpl", [&](const Pt5Resource& r) { reader.LESE_PT5_AUTOMATION(r, Pt5Reader::Lane::Pan); });
  each("AUmt", [&](const Pt5Resource& r) { reader.LESE_PT5_AUTOMATION(r, Pt5Reader::Lane::Mute); });

  const Pt5Resource* markers = nullptr;
  for (const std::string& type : map.types()) {
    if ((type == "MeLc" || type == "MLc2") && !map.of(type).empty()) {
      markers = &map.of(type).front();
      break;
    }
  }
  if (markers != nullptr) reader.LESE_PT5_MARKER(*markers);
  else notice("MeLc or MLc2");
  reader.check_marker_copies();
  return true;
}

frame::Outcome LOAD_PT5(const std::string& drop_file) {
  frame::LoadParams p;
  p.select_text = "select a ProTools 5 Session...          ";
  p.filter = frame::PT5_SESSION.open_filter;
  p.title = "Open ProTools 5 Sessions";
  p.options_caption = "Set options to load Session";
  p.working_text = "loading ProTools 5 Session ...";
  // A refused file leaves the loaded session: the checks run on the image
  // before the reset.
  p.whole_check = PT5_HEADER_OK;
  // The session tells no version: the log's head and the session name the
  // format.
  p.format_name = frame::PT5_SESSION.name;
  return frame::RUN_LOAD(p, drop_file, [](std::string& bytes) { return READ_PT5(bytes); });
}

}  // namespace protools
