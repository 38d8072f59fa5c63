// The OpenTL reader. The project file is read item by item (LESE_F): the
// project name, the sample- and frame-rate codes, the track list with the
// location of each track file, and the markers. Then each track's file is
// read: its name, its events (clips with fades, gain, mute and the media
// file) and its volume points. A block or item of a key that the block it
// stands in does not hold (a damaged key or brace, or a key this reader
// does not know) is passed over (a block with STRANGEOUT) and told with
// its line, as is a value not of its form; an event whose media file the
// file does not name plays the placeholder and is told. Every block loop
// also ends at the end of the file, so a cut file keeps what was read and
// never runs on.
//
// Globals written: SOURCEEDLNAME, EDL_VERSION, SAMPLERATE and FRAMERATE (a
// load), IMPORT_SAMPLERATE and IMPORT_FRAMERATE (an import), NEWPATH, EXT,
// TRACKANZAHL, CLIPANZAHL, FADEINS, FADEOUTS, HARDCUTS, GAINPOINTS,
// MARKERANZAHL, STEREO_TRACK, PROJSTART, PROJENDE, AUDIO_OFFSET, the list
// heads ANFANGTRACKZEIGER, ANFANG_DATEI_ZEIGER, ANF_MARK_ZEIGER. Reads
// QUELLDATEINAME, OFFSET, PREIMPORT_TRACKANZAHL, PREFIX_IMPORT.
//
// An import subtracts the session's OFFSET from every position it reads,
// so the imported clips, points and markers land at their absolute times;
// a project at another sample rate has its times brought to SAMPLERATE
// first.
#include "formats/edl/opentl_read.h"
#include "formats/frame/time_limits.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/frame/clip_order.h"
#include "formats/frame/format_names.h"
#include "formats/frame/frame_text.h"
#include "model/io_result.h"
#include "model/konstanten.h"
#include "model/lesen.h"
#include "model/listen.h"
#include "model/messages.h"
#include "model/numbers.h"
#include "model/offline_search.h"
#include "model/platform.h"
#include "model/registry.h"
#include "model/ui_port.h"
#include "model/zeile.h"

namespace edl {

using namespace model;
using namespace frame;

// ---- rate codes ----------------------------------------------------------------

namespace {
struct RateCode {
  int code;
  int32_t hz;
};
constexpr RateCode kSampleRates[] = {{0, 44056},  {1, 44100},  {2, 44144},  {3, 47952},
                                     {4, 48000},  {5, 48048},  {64, 88111}, {65, 88200},
                                     {66, 88288}, {67, 95904}, {68, 96000}, {69, 96096}};
constexpr RateCode kFrameRates[] = {{0, 30}, {2, 25}, {3, 24}};
}  // namespace

int32_t OPENTL_SAMPLERATE(int64_t code) {
  for (const RateCode& r : kSampleRates)
    if (r.code == code) return r.hz;
  return 0;
}
int OPENTL_SAMPLERATE_CODE(int32_t samplerate) {
  for (const RateCode& r : kSampleRates)
    if (r.hz == samplerate) return r.code;
  return -1;
}
int32_t OPENTL_FRAMERATE(int64_t code) {
  for (const RateCode& r : kFrameRates)
    if (r.code == code) return r.hz;
  return 0;
}
int OPENTL_FRAMERATE_CODE(int32_t framerate) {
  for (const RateCode& r : kFrameRates)
    if (r.hz == framerate) return r.code;
  return -1;
}

// ---- values ---------------------------------------------------------------------

namespace {

int32_t clamp_length(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

int64_t samples(const std::string& v) { return clamp_time(STRTOVAL(v)); }

// A linear factor as the level formula takes it: 0 as 1e-8, a negative
// one by its absolute value, and never infinite.
double factor_of(const std::string& text) {
  double v = std::fabs(LESE_REAL(text));
  if (!std::isfinite(v)) v = std::isnan(v) ? 0.0 : 1e300;
  if (v == 0.0) v = 1e-8;
  return v;
}

std::string fixed(double v, int decimals) {
  if (v == 0.0) v = 0.0;  // no "-0.00"
  return model::FIXED_TEXT(v, decimals);
}

}  // namespace

std::string OPENTL_CLIPGAIN_DB(const std::string& factor) {
  const double db = std::round(20.0 * std::log10(factor_of(factor)) * 100.0) / 100.0;
  return fixed(db, 2);
}

std::string OPENTL_VOLUME_DB(const std::string& factor) {
  const double db = std::round(40.0 * std::log10(1.4125375446227543 * factor_of(factor)) * 10000.0) / 10000.0;
  return fixed(db, 3);
}

std::string OPENTL_FULLPATH(const std::string& vlnm, const std::string& dsnm) {
  if (!vlnm.empty() && vlnm != "_") {
    std::string drive, volid = vlnm, fstype, volname;
    SETZLAUFWERK(drive, volid, fstype, volname);
    if (!drive.empty() && drive != "_:" && !volname.empty())
      return "/Volumes/" + volname + (dsnm.empty() || dsnm[0] != '/' ? "/" : "") + dsnm;
  }
  return dsnm;
}

namespace {

// VLNM as the session keeps it: left-padded with "0" to eight characters.
std::string padded_volume(const std::string& vlnm) {
  return vlnm.size() >= 8 ? vlnm : std::string(8 - vlnm.size(), '0') + vlnm;
}

// A key of four characters as one number, for the switches over the keys
// of a block (0 for a key of another length, which no block holds).
constexpr uint32_t KEY4(std::string_view k) {
  return k.size() != 4 ? 0
                       : static_cast<uint32_t>(static_cast<uint8_t>(k[0])) << 24 |
                             static_cast<uint32_t>(static_cast<uint8_t>(k[1])) << 16 |
                             static_cast<uint32_t>(static_cast<uint8_t>(k[2])) << 8 |
                             static_cast<uint32_t>(static_cast<uint8_t>(k[3]));
}

// Whether a value is a decimal number: an optional sign, digits with a
// decimal point (or comma) among them, and an optional exponent.
bool decimal_number(std::string_view v) {
  if (!v.empty() && (v[0] == '-' || v[0] == '+')) v.remove_prefix(1);
  std::size_t digits = 0, i = 0;
  bool point = false;
  for (; i < v.size(); ++i) {
    if (v[i] >= '0' && v[i] <= '9') ++digits;
    else if ((v[i] == '.' || v[i] == ',') && !point) point = true;
    else break;
  }
  if (digits == 0) return false;
  if (i < v.size() && (v[i] == 'e' || v[i] == 'E')) {
    ++i;
    if (i < v.size() && (v[i] == '-' || v[i] == '+')) ++i;
    const std::size_t from = i;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i;
    if (i == from) return false;
  }
  return i == v.size();
}

// One OpenTL file being read: the item last read and whether the file has
// ended (its "#", the end of the bytes, or a read error). What the reading
// cannot take is told with the file's name and the line it stands in: an
// item or block of a key not known where it stands (a damaged key, a
// damaged brace that put items into another block, or a key no reader
// here knows), gathered by key and told once with how often it came, and
// a value not of its form (a number that is none, a text whose quote or
// parenthesis was damaged), told where it stands.
class TlFile {
 public:
  TlFile(ByteSource& f, std::string name, bool telling = true)
      : f_(f), size_(f.size()), name_(std::move(name)), telling_(telling) {}
  ~TlFile() {
    if (!telling_) return;
    // The keys not read, once each with how often they came; the first
    // fifty of them, and then how many more there were.
    const std::size_t keys = std::min<std::size_t>(unknown_.size(), kToldOneByOne);
    for (std::size_t i = 0; i < keys; ++i) {
      const Unknown& u = unknown_[i];
      say("line " + std::to_string(line_at(u.at)) + ": " + u.what +
          (u.count > 1 ? " (" + std::to_string(u.count) + " times, the first here)" : ""));
    }
    if (unknown_.size() > keys)
      FEHLERSAMMELN("Loading: " + name_ + ": " + std::to_string(unknown_.size() - keys) +
                    " more keys not read, not told one by one");
    if (told_ > kToldOneByOne)
      FEHLERSAMMELN("Loading: " + name_ + ": " + std::to_string(told_ - kToldOneByOne) +
                    " more damaged values or records, not told one by one");
  }

  // The next item; false once the file has ended.
  bool next() {
    if (ended_) return false;
    LESE_F(f_, key, value, &one_quote_);
    if (key == "#") {
      ended_ = true;
      // A "#" read from the file ends it; the end of the bytes reads as
      // one too, with nothing read.
      closed_ = NUMREAD != 0;
    }
    return !ended_;
  }
  // The file ended with its own "#", not with the end of its bytes (a
  // file cut short, whose blocks after the cut are lost).
  bool closed() const { return closed_; }
  // The next item of the block being read; false at its "}" or the end.
  bool inside() { return next() && key != "}"; }
  bool opens() const { return value == "{"; }
  // Passes over the block whose "{" was just read.
  void skip() { STRANGEOUT(f_); }
  bool failed() const { return f_.failed(); }

  // An item or block that `where` does not hold: told (a block passed
  // over whole).
  void unknown(const std::string& where) {
    std::string what;
    if (key == "}") what = "a \"}\" that closes no block";
    else if (opens()) what = "block " + SHOWN_TEXT(key) + " not read, no " + where + " holds it";
    else what = "item " + SHOWN_TEXT(key) + "(" + SHOWN_TEXT(value, 40) + ") not read, no " + where + " holds it";
    const uint64_t at = place();
    if (opens()) skip();
    if (!telling_) return;
    const std::string id = where + '\n' + what;
    const auto [it, fresh] = unknown_at_.try_emplace(id, unknown_.size());
    if (fresh) unknown_.push_back({what, at, 0});
    ++unknown_[it->second].count;
  }
  // The value just read, where a whole number, a decimal number or a text
  // belongs: true when it is one; else told.
  bool number() { return WHOLE_NUMBER_TEXT(value) || damaged("no whole number"); }
  bool decimal() { return decimal_number(value) || damaged("no number"); }
  bool text() {
    if (!one_quote_ && std::none_of(value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n'; }))
      return true;
    return damaged("a quote or parenthesis lost");
  }
  // A line of its own about the reading (what became of a record), at
  // the line of the record's block (its place()).
  void tell(uint64_t at, const std::string& what) {
    if (telling_ && told_++ < kToldOneByOne) say("line " + std::to_string(line_at(at)) + ": " + what);
  }
  // Where the item just read ends; its line is counted only when a
  // message names it.
  uint64_t place() const { return f_.pos(); }

  void progress() {
    if (size_ == 0) return;
    const int pct = static_cast<int>(f_.pos() * 100 / size_);
    if (pct != last_progress_) {
      last_progress_ = pct;
      ui().progress(pct);
    }
  }

  std::string key, value;

 private:
  static constexpr int64_t kToldOneByOne = 50;
  struct Unknown {
    std::string what;
    uint64_t at;
    int64_t count;
  };
  bool damaged(const char* why) {
    if (!telling_ || told_++ >= kToldOneByOne) return false;
    // A line break in a value is where the value ran on past its own ")".
    say("line " + std::to_string(line_at(place())) + ": the value of " + SHOWN_TEXT(key) + " damaged (" + why +
        "), read as far as it goes: " + SHOWN_TEXT(value));
    return false;
  }
  // The line (from 1) of the last byte before `end`: the line ends before
  // it (LF, CR LF, a lone CR), counted from the nearest place counted
  // before, and the reading put back where it was.
  uint64_t line_at(uint64_t end) {
    if (!telling_) return 0;
    const uint64_t last = end == 0 ? 0 : end - 1;
    auto mark = std::prev(line_ends_.upper_bound(last));
    uint64_t at = mark->first, ends = mark->second;
    const uint64_t kept = f_.pos();
    char buf[4096];
    while (at < last) {
      // One byte beyond the piece, to see the LF after a CR.
      const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(sizeof buf - 1, last - at)) + 1;
      const std::size_t got = f_.read_at(at, buf, want);
      if (got == 0) break;
      const std::size_t piece = std::min<std::size_t>(got, static_cast<std::size_t>(last - at));
      for (std::size_t i = 0; i < piece; ++i)
        if (buf[i] == '\n' || (buf[i] == '\r' && (i + 1 >= got || buf[i + 1] != '\n'))) ++ends;
      at += piece;
      if (piece < want - 1) break;
    }
    f_.seek(kept);
    line_ends_[at] = ends;
    return ends + 1;
  }
  void say(const std::string& what) { FEHLERSAMMELN("Loading: " + name_ + ", " + what); }

  ByteSource& f_;
  uint64_t size_;
  std::string name_;
  bool telling_;
  bool ended_ = false;
  bool closed_ = false;
  bool one_quote_ = false;
  int last_progress_ = -1;
  int64_t told_ = 0;
  // Places counted and the line ends before them.
  std::map<uint64_t, uint64_t> line_ends_{{0, 0}};
  std::vector<Unknown> unknown_;
  std::unordered_map<std::string, std::size_t> unknown_at_;
};

// A FILE block inside TKDS or EVDS: VLNM and DSNM; named tells whether a
// DSNM was read.
void read_file_location(TlFile& tl, const char* where, std::string& vlnm, std::string& dsnm, bool& named) {
  while (tl.inside()) {
    if (tl.key != "FILE" || !tl.opens()) {
      tl.unknown(where);
      continue;
    }
    while (tl.inside()) {
      if (tl.opens()) {
        tl.unknown("FILE");
      } else if (tl.key == "VLNM") {
        tl.text();
        vlnm = tl.value;
      } else if (tl.key == "DSNM") {
        tl.text();
        dsnm = tl.value;
        named = true;
      } else if (tl.key == "VLTY") {
        tl.text();
      } else {
        tl.unknown("FILE");
      }
    }
  }
}

bool exists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(LOCAL_PATH(path).c_str(), &st) == 0;
}

// The folder of the project file, whatever way it was named: a bare name
// is in the current folder.
std::string PROJECT_FOLDER() { return FOLDER_PART(ABSOLUTE_PATH(QUELLDATEINAME)); }

// Where a track file is: searched below the project's folder, then below
// the folder found through the dialog for an earlier track; where both
// fail and the file is not where the project says, the user is asked.
// Cancel, or a chosen folder that does not hold the file, leaves the path
// as written, so the file is reported missing under the name the project
// gives it.
class TrackFileFinder {
 public:
  std::string find(const std::string& path) {
    std::string found = path;
    const std::string project_folder = PROJECT_FOLDER();
    if (SEARCH_IN_SHOWED_FOLDER(project_folder, found, true)) return found;
    found = path;
    if (!chosen_folder_.empty() && SEARCH_IN_SHOWED_FOLDER(chosen_folder_, found, true)) return found;
    if (exists(path)) return path;

    const std::string name = FILE_NAME_PART(path);
    EXT = "*.tl";
    FileDialogRequest req{"show file: " + name, EXT + " files (" + EXT + ")", NEWPATH, name, false};
    std::vector<std::string> chosen;
    if (!ui().open_dialog(req, chosen) || chosen.empty()) return path;
    chosen_folder_ = FOLDER_PART(chosen.front());
    if (chosen_folder_.empty()) return path;
    const std::string candidate = chosen_folder_ + name;
    return exists(candidate) ? candidate : path;
  }

 private:
  std::string chosen_folder_;  // lives for one track list
};

// ---- project file -------------------------------------------------------------

void TRACKLISTELESEN_TL(TlFile& tl) {
  TrackFileFinder finder;
  // The track files found, by the track that names them first.
  std::unordered_map<std::string, int32_t> named_by;
  while (tl.inside()) {
    if (tl.key != "TRAK" || !tl.opens()) {
      tl.unknown("TKLS");
      continue;
    }
    const uint64_t at = tl.place();
    ++TRACKANZAHL;
    TRACKZEIGER t = nullptr;
    APPENDTRACK(ANFANGTRACKZEIGER, t);
    t->INDEX = TRACKANZAHL;
    t->POSITION = TRACKANZAHL;
    t->SELECTED = 1;
    std::string vlnm, dsnm;
    bool named = false;
    while (tl.inside()) {
      if (tl.key == "TKDS" && tl.opens()) {
        read_file_location(tl, "TKDS", vlnm, dsnm, named);
      } else if (tl.opens()) {
        tl.unknown("TRAK");
      } else if (tl.key == "TKNM") {
        tl.text();
        t->NAME = tl.value;
      } else if (tl.key == "TKIN" || tl.key == "TKOI") {
        tl.number();
      } else {
        tl.unknown("TRAK");
      }
    }
    t->LWNAME = padded_volume(vlnm);
    if (!named || dsnm == "_") {
      // Without the name of its file the track has no clips to read; no
      // file is looked for under another name.
      tl.tell(at, "the track \"" + t->NAME + "\" (" + std::to_string(t->POSITION) +
                      ") names no track file, its clips are not read");
    } else {
      // A track file named without a folder before it lies below the
      // project's folder.
      std::string path = OPENTL_FULLPATH(vlnm, dsnm);
      if (!path.empty() && path[0] != '/') path = PROJECT_FOLDER() + path;
      t->TRACKDATEI = finder.find(path);
      // Every track has a file of its own: a file a second track names (a
      // damaged name that names another track's file) is read once.
      const auto [first, fresh] = named_by.emplace(t->TRACKDATEI, t->POSITION);
      if (!fresh) {
        tl.tell(at, "the track \"" + t->NAME + "\" (" + std::to_string(t->POSITION) +
                        ") names the track file of track " + std::to_string(first->second) + ", " + t->TRACKDATEI +
                        ", which is read once: this track stays empty");
        t->TRACKDATEI.clear();
      }
    }
    tl.progress();
  }
}

// The markers keep the positions as written (raw); READ_OPENTL places
// them once the whole project file, with its rate, has been read.
struct ReadMark {
  MARKERZEIGER m;
  int64_t raw;
};

// Places the markers read however the reading of the project ends.
struct MarkPlacer {
  std::vector<ReadMark> read;
  ImportScale scale;
  ~MarkPlacer() {
    for (const ReadMark& r : read) r.m->POSITION = clamp_time(static_cast<__int128>(scale(r.raw)) - OFFSET);
  }
};

void MARKERLISTELESEN_TL(TlFile& tl, bool import, std::vector<ReadMark>& read) {
  if (import && MARKERANZAHL != 0 && !ASK_MARKER_MERGE()) {
    tl.skip();
    return;
  }
  while (tl.inside()) {
    if (tl.key != "MARK" || !tl.opens()) {
      tl.unknown("MKLS");
      continue;
    }
    MARKERZEIGER m = nullptr;
    APPENDMARKER(ANF_MARK_ZEIGER, m);
    tl.progress();
    m->INDEX = 0;
    m->TYP = "Marker";
    m->LENGTH = 0;
    m->MARKERID = 0;
    read.push_back({m, 0});
    while (tl.inside()) {
      if (tl.opens()) {
        tl.unknown("MARK");
      } else if (tl.key == "MKNB") {
        tl.number();
        m->INDEX = MARKERANZAHL;
      } else if (tl.key == "MKPT") {
        tl.number();
        read.back().raw = samples(tl.value);
      } else if (tl.key == "MKNM") {
        tl.text();
        m->NAME = tl.value;
      } else {
        tl.unknown("MARK");
      }
    }
    ENTFERNE_ZEICHEN(m->NAME, '"');
    if (import) {
      m->IMPORTED = 1;
      if (PREFIX_IMPORT) m->NAME = "IMPORT " + m->NAME;
    }
  }
}

// ---- track files ---------------------------------------------------------------

void EVENTLISTELESEN_TL(TlFile& tl, TRACKZEIGER track, ClipOrder& order, int32_t& clipindex,
                        const ImportScale& scale) {
  while (tl.inside()) {
    if (tl.key != "EVNT" || !tl.opens()) {
      tl.unknown("EDLS");
      continue;
    }
    const uint64_t event_at = tl.place();
    ++CLIPANZAHL;
    tl.progress();
    PUMP();
    EVENTZEIGER c = nullptr;
    NEWCLIP(c);
    c->DATEIID = 0;
    c->LOCK = "1";
    c->PHASEINVERT = 0;
    c->USED = 1;

    int64_t p = 0, l = 0, ruln = 0, u = 0, rdln = 0, d = 0, s = 0;
    std::string rush, rdsh, ingn = "0", vlnm, dsnm;
    bool named = false;
    // The times in samples, the shapes and the mute flag are whole
    // numbers, the gains decimals, the rest texts.
    while (tl.inside()) {
      const std::string& k = tl.key;
      if (tl.opens()) {
        if (k == "EVDS") read_file_location(tl, "EVDS", vlnm, dsnm, named);
        else tl.unknown("EVNT");
        continue;
      }
      int64_t* time = nullptr;
      std::string* number = nullptr;
      std::string* text = nullptr;
      switch (KEY4(k)) {
        case KEY4("EDPT"): time = &p; break;
        case KEY4("EDLN"): time = &l; break;
        case KEY4("RULN"): time = &ruln; break;
        case KEY4("RUOF"): time = &u; break;
        case KEY4("RDLN"): time = &rdln; break;
        case KEY4("RDOF"): time = &d; break;
        case KEY4("DSOF"): time = &s; break;
        case KEY4("RUSH"): number = &rush; break;
        case KEY4("RDSH"): number = &rdsh; break;
        case KEY4("EVMU"): number = &c->MUTE; break;
        case KEY4("EDNM"): text = &c->NAME; break;
        case KEY4("SNTY"): text = &c->TYP; break;
        case KEY4("INGN"):
          tl.decimal();
          ingn = tl.value;
          continue;
        case KEY4("FNGN"):
          tl.decimal();
          continue;
        default:
          tl.unknown("EVNT");
          continue;
      }
      if (time != nullptr) {
        tl.number();
        *time = scale(samples(tl.value));
      } else if (number != nullptr) {
        tl.number();
        *number = tl.value;
      } else {
        tl.text();
        *text = tl.value;
      }
    }
    // An event whose media file the track file does not name (its EVDS
    // block or DSNM damaged) plays the placeholder, as a file of no name
    // does: told.
    if (!named)
      tl.tell(event_at, "the event \"" + c->NAME + "\" names no media file, it plays the placeholder");

    auto strength = [](const std::string& shape) { return shape == "1" ? -75 : shape == "3" ? 75 : 0; };
    c->FADEINSTAERKE = strength(rush);
    c->FADEOUTSTAERKE = strength(rdsh);
    c->FADEINKURVE = CURVE_DEFAULT;
    c->FADEOUTKURVE = CURVE_DEFAULT;
    c->FADEIN = clamp_length(ruln);
    c->FADEOUT = clamp_length(rdln);
    if (c->FADEIN != 0) ++FADEINS; else ++HARDCUTS;
    if (c->FADEOUT != 0) ++FADEOUTS; else ++HARDCUTS;

    const __int128 at = static_cast<__int128>(p) - OFFSET;
    c->PLAYIN = clamp_time(at + u - ruln);
    c->PLAYOUT = clamp_time(at + l + rdln - d);
    c->RECIN = clamp_time(static_cast<__int128>(s) + u - ruln);
    c->RECOUT = clamp_time(static_cast<__int128>(s) + l + rdln - d);
    if (CLIPANZAHL == 1 || c->PLAYIN < PROJSTART) PROJSTART = c->PLAYIN;
    if (c->PLAYOUT > PROJENDE) PROJENDE = c->PLAYOUT;

    c->GAIN = OPENTL_CLIPGAIN_DB(ingn);
    PROOFMAXGAIN(c->GAIN);

    c->set_volume().LWNAME = padded_volume(vlnm);
    ENTFERNE_ZEICHEN(c->NAME, '"');
    c->ORIGNAME = c->NAME;
    c->PFAD = OPENTL_FULLPATH(vlnm, dsnm);

    uint8_t multichannel = 0;
    PROOF_EXIST(ANFANG_DATEI_ZEIGER, c->PFAD, c->DATEIID, multichannel, AUDIO_OFFSET, c->RECIN, c->RECOUT,
                "AUDIO", 0);
    c->ORIGDATEIID = c->DATEIID;
    c->MULTICHANNEL = multichannel;
    if (track->STEREOSPLIT == 0) track->STEREOSPLIT = multichannel;
    c->CLIPINDEX = clipindex++;
    EINFUEGEN_CLIP_SORTIERT(order, track, c);
  }
}

void GAINLISTELESEN_TL(TlFile& tl, TRACKZEIGER track, const ImportScale& scale) {
  while (tl.inside()) {
    if (tl.key != "GNEV" || !tl.opens()) {
      tl.unknown("GNLS");
      continue;
    }
    ++GAINPOINTS;
    tl.progress();
    GAINZEIGER g = nullptr;
    APPENDGAIN(track->GAINLISTE, g);
    std::string level = "0";
    while (tl.inside()) {
      if (tl.opens()) {
        tl.unknown("GNEV");
      } else if (tl.key == "GNPT") {
        tl.number();
        g->POSITION = clamp_time(static_cast<__int128>(scale(samples(tl.value))) - OFFSET);
      } else if (tl.key == "GNLV") {
        tl.decimal();
        level = tl.value;
      } else {
        tl.unknown("GNEV");
      }
    }
    g->VALUE = OPENTL_VOLUME_DB(level);
    PROOFMAXAUTOMATIONGAIN(g->VALUE);
  }
}

// The open result as the messages give it: 2 for a missing file, 3 for a
// missing folder.
int open_code(int err) {
  if (err == ENOENT) return 2;
  if (err == ENOTDIR) return 3;
  return err;
}

}  // namespace

void READ_TRACKFILE_TL(ByteSource& source, TRACKZEIGER track, const ImportScale& scale) {
  TlFile tl(source, track->TRACKDATEI);
  ClipOrder order;
  int32_t clipindex = 0;
  // MULS opens no block of its own: its items are read as top-level ones,
  // and its "}" closes it there.
  int64_t muls = 0;
  while (tl.next()) {
    if (tl.key == "EDLS" && tl.opens()) {
      EVENTLISTELESEN_TL(tl, track, order, clipindex, scale);
    } else if (tl.key == "GNLS" && tl.opens()) {
      GAINLISTELESEN_TL(tl, track, scale);
    } else if (tl.key == "MULS" && tl.opens()) {
      ++muls;
    } else if (tl.key == "}" && muls > 0) {
      --muls;
    } else if (tl.key == "TKNM" && !tl.opens()) {
      tl.text();
      track->NAME = tl.value;
    } else if (tl.key == "STTM" && !tl.opens()) {
      tl.number();
    } else {
      tl.unknown("track file");
    }
  }
  if (tl.failed()) FEHLER(true, "read error in track file " + track->TRACKDATEI);
  else if (!tl.closed()) FEHLERSAMMELN(frame::CUT_FILE_TEXT("no # at the end of " + track->TRACKDATEI));
}

void LESETRACKS_TL(TRACKZEIGER first, const ImportScale& scale) {
  for (TRACKZEIGER t = first; t != nullptr; t = t->NEXT) {
    const std::string& path = t->TRACKDATEI;
    // A track whose project names no track file was told as it was read.
    if (path.empty()) {
      ENTFERNE_ZEICHEN(t->NAME, '"');
      continue;
    }
    FileSource source;
    int err = 0;
    struct stat st {};
    if (::stat(LOCAL_PATH(path).c_str(), &st) != 0) err = errno;
    else if (!S_ISREG(st.st_mode)) err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;  // no FIFO or device
    else if (!source.open(LOCAL_PATH(path))) err = IORESULT();
    if (err != 0) {
      const int code = open_code(err);
      const std::string msg = code == 2 || code == 3
                                  ? "FEHLER " + std::to_string(code) + " !! find no file ! " + path
                                  : "ERROR " + std::to_string(code) + " ! no legal track file! " + path;
      STATUS(msg);
      FEHLERSAMMELN(msg);
      ENTFERNE_ZEICHEN(t->NAME, '"');
      continue;
    }
    READ_TRACKFILE_TL(source, t, scale);
    source.close();
    ENTFERNE_ZEICHEN(t->NAME, '"');
    if (t->STEREOSPLIT != 0) ++STEREO_TRACK;
  }
}

namespace {

// The project's name, version and rates from a top-level item; false after
// a refused rate has been reported (or a different import rate declined).
bool PROJECT_ITEM_TL(TlFile& tl, bool import) {
  const std::string& k = tl.key;
  if (k == "PJNM") {
    tl.text();
    if (!import) SOURCEEDLNAME = tl.value;
  } else if (k == "TPMD") {
    if (!import) EDL_VERSION = "OpenTL version 3.0";
  } else if (k == "SMRT") {
    const int32_t rate = OPENTL_SAMPLERATE(STRTOVAL(tl.value));
    (import ? IMPORT_SAMPLERATE : SAMPLERATE) = rate;
    if (rate == 0) {
      HEADER_ERROR("ERROR !!  Force Samplerate.", "force Samplerate.\r\n");
      return false;
    }
    if (import && !ASK_DIFFERENT_SAMPLERATE()) return false;
  } else if (k == "FRRT") {
    const int32_t rate = OPENTL_FRAMERATE(STRTOVAL(tl.value));
    (import ? IMPORT_FRAMERATE : FRAMERATE) = rate;
    if (rate == 0) {
      HEADER_ERROR("ERROR !! force Framerate.", "force Framerate!\r\n");
      return false;
    }
  } else if (k != "SASI" && k != "SNTY" && k != "PUSQ" && k != "TKSQ") {
    // Items the writer writes and no reading needs are known; any other
    // is told.
    tl.unknown("project");
  }
  return true;
}

// The project items alone, every block passed over: the test before the
// session is touched.
bool OPENTL_HEADER_TEST(ByteSource& source, bool import) {
  TlFile tl(source, QUELLDATEINAME, false);
  EDL_VERSION = "OpenTL version 2.0";
  while (tl.next()) {
    if (tl.opens()) tl.skip();
    else if (!PROJECT_ITEM_TL(tl, import)) return false;
  }
  return true;
}

}  // namespace

bool READ_OPENTL(ByteSource& source, bool import, bool track_files) {
  // Every track file is looked for below the project's folder: its
  // sub-folders are walked once for the whole project, not once per track.
  FolderIndexScope folder_index;
  NEWPATH.clear();
  EDL_VERSION = "OpenTL version 2.0";
  // An import at another sample rate brings every time to the session's.
  ImportScale scale;
  {
    // What the project file could not give is told before its track
    // files are read.
    TlFile tl(source, QUELLDATEINAME);
    MarkPlacer marks;
    while (tl.next()) {
      const std::string& k = tl.key;
      if (tl.opens() && k == "TKLS") {
        TRACKLISTELESEN_TL(tl);
      } else if (tl.opens() && k == "MKLS") {
        MARKERLISTELESEN_TL(tl, import, marks.read);
      } else if (tl.opens() || k == "}") {
        tl.unknown("project");
      } else if (!PROJECT_ITEM_TL(tl, import)) {
        return false;
      } else if (import && k == "SMRT") {
        scale = marks.scale = ImportScale{IMPORT_SAMPLERATE, SAMPLERATE};
      }
    }
    if (tl.failed()) FEHLER(true, "read error in " + QUELLDATEINAME);
    else if (!tl.closed()) FEHLERSAMMELN(frame::CUT_FILE_TEXT("no # at the end of " + QUELLDATEINAME));
  }

  if (track_files) {
    TRACKZEIGER first = ANFANGTRACKZEIGER;
    if (import) {
      while (first != nullptr && first->POSITION != PREIMPORT_TRACKANZAHL + 1) first = first->NEXT;
    }
    if (first != nullptr) LESETRACKS_TL(first, scale);
  }
  SELECTED_TRACKS = TRACKANZAHL;
  return true;
}

bool OPENTL_HEADER_OK(ByteSource& source) {
  // The first thing in a project is an item KEY(value) or a block KEY {.
  bool ok = false;
  int b = source.get();
  while (b == ' ' || b == '\t' || b == '\r' || b == '\n') b = source.get();
  int letters = 0;
  for (; b >= 0 && ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9')); b = source.get())
    ++letters;
  while (b == ' ' || b == '\t' || b == '\r' || b == '\n') b = source.get();
  ok = letters > 0 && (b == '(' || b == '{');
  source.seek(0);
  return ok;
}

// ---- commands ------------------------------------------------------------------

namespace {

// A file that begins with no OpenTL item (empty, binary, UTF-16) is no
// project: the session stays as it was.
bool opentl_header(ByteSource& source) {
  if (OPENTL_HEADER_OK(source)) return true;
  HEADER_ERROR("ERROR !! force OpenTL Header.", "force OpenTL Header!");
  return false;
}

}  // namespace

Outcome LOAD_OPENTL(const std::string& drop_file) {
  LoadParams p;
  p.select_text = "select a OpenTL file...          ";
  p.filter = frame::OPENTL.open_filter;
  p.title = "Open OpenTL files";
  p.options_caption = "Set options to load EDL";
  p.format_tab = OptionTab::OpenTL;
  p.working_text = "loading OpenTL ...";
  p.before_reset = opentl_header;
  p.header_test = [](ByteSource& s) { return OPENTL_HEADER_TEST(s, false); };
  const Reader read = [](ByteSource& s) { return READ_OPENTL(s, false); };

  // The usual order, without the Info page.
  Load load(p, drop_file, read);
  if (!load.ask_replace() || !load.choose_files() || !load.options()) return Outcome::Refused;
  if (!load.read_and_check()) return Outcome::Failed;
  load.disable_window();
  load.reset();
  load.log_head(LogFoot::Frame);
  if (!load.body()) return Outcome::Failed;
  load.complete();
  load.fill();
  load.end_protected();
  load.show_loaded();
  load.loaded();
  return Outcome::Done;
}

Outcome IMPORT_OPENTL(const std::string& file) {
  LoadParams p;
  p.select_text = "select a OpenTL file to import...          ";
  p.filter = frame::OPENTL.open_filter;
  p.title = "import OpenTL files";
  p.options_caption = "Set options to load EDL";
  p.format_tab = OptionTab::OpenTL;
  p.working_text = "import OpenTL ...";
  p.imported_prefix = "...";
  p.before_reset = opentl_header;
  p.header_test = [](ByteSource& s) { return OPENTL_HEADER_TEST(s, true); };
  return RUN_IMPORT(p, [](ByteSource& s) { return READ_OPENTL(s, true); }, file);
}

}  // namespace edl
