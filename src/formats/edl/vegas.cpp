// The Vegas EDL reader and writer. Every time column (StartTime, Length,
// StreamStart, StreamLength, FadeTimeIn, FadeTimeOut) is converted at the
// session's SAMPLERATE in both directions, the milliseconds in double
// precision, so a row means the same whatever the rate of its media file.
// The writer finds a clip's file by ORIGDATEIID = ORIGID (the id a clip
// keeps however the save list renumbers), skips unused clips under
// EXPORT_ONLY_USED_FILES, and names the clips whose file is not in the save
// list in a notice instead of dropping the rest of their track. Markers and
// automation have no column: the save tells how many it leaves out. A row's
// MediaType is its clip's own kind, VIDEO for a picture clip and AUDIO for
// every other (a kind a reader took from a file type, as "wav", is sound):
// one file may serve a row of each. The model holds no play rate: a row at another rate than 1 is
// read at rate 1 and told in the log.
//
// The reader takes a list whose header row begins with the titles ID,
// Track, StartTime and Length and reads each row by the places of its
// values, whatever the later titles say (titles that differ where values
// are read are told once). A list has no end mark: rows with fewer values
// than their header names, a last line without its line end and a list
// that ends in its header row are told once, with the line.
//
// Globals read and written by the reader: ANFANGTRACKZEIGER,
// ANFANG_DATEI_ZEIGER, TRACKANZAHL, CLIPANZAHL, PROJSTART, PROJENDE,
// FADEINS, FADEOUTS, HARDCUTS, EDL_VERSION, SAMPLERATE, FRAMERATE and (the
// Open command) SOURCEEDLNAME. The writer reads ANFANGTRACKZEIGER,
// ANF_SAVE_ZEIGER, OFFSET, SAMPLERATE, EINRUECK, EXPORT_ONLY_USED_FILES.
#include "formats/edl/vegas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "formats/frame/format_names.h"
#include "formats/frame/frame_text.h"
#include "formats/frame/list_end.h"
#include "formats/frame/time_limits.h"
#include "formats/frame/save_presets.h"
#include "formats/frame/save_steps.h"
#include "formats/frame/writer_conventions.h"
#include "model/io_result.h"
#include "model/konstanten.h"
#include "model/lesen.h"
#include "model/listen.h"
#include "model/messages.h"
#include "model/numbers.h"
#include "model/registry.h"
#include "model/saveliste.h"
#include "model/timecode.h"
#include "model/ui_port.h"
#include "model/zeile.h"

namespace edl {

using namespace model;
using namespace frame;

namespace {

const char* const kHeaderStart = "\"ID\";\"Track\";\"StartTime\";\"Length\";";

// The column titles of a Vegas EDL the reader takes values from, ID to
// CurveOut, in their order: the values of a row are read by these places.
// The columns after them (GainOut to Channels, which lists of older and
// newer versions hold or lack) are passed over.
const char* const kColumns[] = {"ID",          "Track",       "StartTime",     "Length",     "PlayRate",
                                "Locked",      "Normalized",  "StretchMethod", "Looped",     "OnRuler",
                                "MediaType",   "FileName",    "Stream",        "StreamStart", "StreamLength",
                                "FadeTimeIn",  "FadeTimeOut", "SustainGain",   "CurveIn",    "GainIn",
                                "CurveOut"};
constexpr std::size_t kReadColumns = std::size(kColumns);
// The columns of the newest version, GainOut to Channels after these.
constexpr std::size_t kAllColumns = 30;
enum Column : std::size_t {
  kId = 0, kTrack = 1, kStartTime = 2, kLength = 3, kPlayRate = 4, kLocked = 5, kMediaType = 10,
  kFileName = 11, kStreamStart = 13, kFadeTimeIn = 15, kFadeTimeOut = 16, kSustainGain = 17, kCurveIn = 18,
  kCurveOut = 20
};

// The lines of the list, one at a time, each parted at ";" into its values
// by their places: a row with a value too few or too many never lends one
// to the next. A line ends at LF, CR LF or a lone CR. A value is taken
// without the blanks, TABs and CRs around it; one that begins with a
// double quote runs to its closing quote (a doubled double quote inside
// stands for one), so a ";" in a file name parts nothing.
class Rows {
 public:
  explicit Rows(ByteSource& s) : s_(s) {}

  // The next line; false at the end of the input.
  bool next() {
    line_.clear();
    int ch = s_.get();
    if (ch == -1) return false;
    ++number_;
    closed_ = false;
    while (ch != -1) {
      if (ch == '\n') {
        closed_ = true;
        break;
      }
      if (ch == '\r') {
        closed_ = true;
        const int after = s_.get();
        if (after != '\n' && after != -1) s_.unget();
        break;
      }
      // Runs of ordinary bytes at once.
      line_.push_back(static_cast<char>(ch));
      const std::string_view w = s_.ahead();
      std::size_t n = 0;
      while (n < w.size() && w[n] != '\n' && w[n] != '\r') ++n;
      line_.append(w.data(), n);
      s_.advance(n);
      if (line_.size() > kMaxToken) s_.stop_overlong();
      ch = s_.get();
    }
    part();
    return true;
  }

  // The line last read: its number from 1, whether its line end followed,
  // and its values.
  std::string_view line() const { return line_; }
  uint64_t number() const { return number_; }
  bool closed() const { return closed_; }
  std::size_t count() const { return count_; }
  std::string_view value(std::size_t i) const { return i < count_ ? values_[i] : std::string_view(); }
  // Value i as a quoted text: what stands between its quotes, a doubled
  // double quote as one; "" when it does not begin with a quote.
  std::string quoted(std::size_t i) const {
    const std::string_view v = value(i);
    std::string out;
    if (v.empty() || v[0] != '"') return out;
    for (std::size_t k = 1; k < v.size(); ++k) {
      if (v[k] == '"') {
        if (k + 1 < v.size() && v[k + 1] == '"') ++k;
        else break;
      }
      out.push_back(v[k]);
    }
    return out;
  }

 private:
  static bool space(char c) { return c == ' ' || c == '\t' || c == '\r'; }

  void part() {
    count_ = 0;
    const std::string_view l = line_;
    std::size_t at = 0;
    for (;;) {
      std::size_t from = at;
      while (from < l.size() && space(l[from])) ++from;
      std::size_t end = from;
      if (from < l.size() && l[from] == '"') {
        // To the closing quote, a doubled one passed over.
        for (end = from + 1; end < l.size(); ++end) {
          if (l[end] != '"') continue;
          if (end + 1 < l.size() && l[end + 1] == '"') ++end;
          else break;
        }
      }
      std::size_t semi = l.find(';', end < l.size() ? end : l.size());
      if (semi == std::string_view::npos) semi = l.size();
      std::size_t to = semi;
      while (to > from && space(l[to - 1])) --to;
      if (count_ == values_.size()) values_.emplace_back();
      values_[count_++] = l.substr(from, to - from);
      if (semi == l.size()) break;
      at = semi + 1;
    }
    // A line of nothing holds no value.
    if (count_ == 1 && values_[0].empty() && l.find(';') == std::string_view::npos) count_ = 0;
  }

  ByteSource& s_;
  std::string line_;
  std::vector<std::string_view> values_;
  std::size_t count_ = 0;
  uint64_t number_ = 0;
  bool closed_ = false;
};

double value_ms(std::string_view v) {
  const double d = LESE_REAL(v);
  return std::isfinite(d) ? d : 0.0;
}

// Whether a value the file holds is a number as the list writes one: an
// optional sign, digits with a decimal point (or comma) among them, an
// optional exponent. An empty value is a missing one (told with the short
// rows), not a damaged one.
bool number_text(std::string_view v, bool whole) {
  std::size_t i = 0;
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) ++i;
  std::size_t digits = 0;
  bool point = false;
  for (; i < v.size(); ++i) {
    const char c = v[i];
    if (c >= '0' && c <= '9') ++digits;
    else if ((c == '.' || c == ',') && !point && !whole) point = true;
    else break;
  }
  if (digits == 0) return false;
  if (i < v.size() && !whole && (v[i] == 'e' || v[i] == 'E')) {
    ++i;
    if (i < v.size() && (v[i] == '-' || v[i] == '+')) ++i;
    std::size_t exp = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) ++exp;
    if (exp == 0) return false;
  }
  return i == v.size();
}

// The tracks of the load by name. A file may name a new track in every
// row, so the tracks are found through an index instead of a walk of the
// list per row; the first track of a name wins, as in a walk.
class TracksByName {
 public:
  TracksByName() {
    for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) by_name_.emplace(t->NAME, t);
  }
  TRACKZEIGER get(const std::string& name) {
    const auto it = by_name_.find(name);
    if (it != by_name_.end()) return it->second;
    TRACKZEIGER t = track_named(name);
    by_name_.emplace(name, t);
    return t;
  }

 private:
  static TRACKZEIGER track_named(const std::string& name);
  std::unordered_map<std::string, TRACKZEIGER> by_name_;
};

// A new track of that name at the end of the list.
TRACKZEIGER TracksByName::track_named(const std::string& name) {
  ++TRACKANZAHL;
  TRACKZEIGER t = nullptr;
  APPENDTRACK(ANFANGTRACKZEIGER, t);
  t->NAME = name;
  t->INDEX = t->POSITION = TRACKANZAHL;
  t->SELECTED = 1;
  t->MUTE = t->SOLO = t->STEREOSPLIT = 0;
  return t;
}

// The file name without its folder and extension.
std::string clip_name(const std::string& path) {
  std::string name = FILE_NAME_PART(path);
  const std::size_t bs = name.rfind('\\');
  if (bs != std::string::npos) name = name.substr(bs + 1);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// A path in the quoted FileName field: each double quote doubled, as the
// reader takes it back.
std::string quote_doubled(const std::string& path) {
  std::string out;
  out.reserve(path.size());
  for (char ch : path) {
    out += ch;
    if (ch == '"') out += '"';
  }
  return out;
}

// The number a track read from a Vegas EDL is named after: the reader
// names it "Track " + the row's Track + " " + its MediaType, so "Track 2
// AUDIO" gives 2. -1 for any other name (a channel track a split inserted,
// a track of another format).
int64_t named_track_number(TRACKZEIGER t, std::string& kind) {
  const std::string& n = t->NAME;
  if (n.compare(0, 6, "Track ") != 0) return -1;
  const std::size_t sp = n.find(' ', 6);
  if (sp == std::string::npos || sp == 6 || sp - 6 > 9) return -1;
  int64_t v = 0;
  for (std::size_t i = 6; i < sp; ++i) {
    if (n[i] < '0' || n[i] > '9') return -1;
    v = v * 10 + (n[i] - '0');
  }
  kind = n.substr(sp + 1);
  return kind == "AUDIO" || kind == "VIDEO" ? v : -1;
}

// The Track column of each written track. A track read from a Vegas EDL
// keeps the number it is named after, so that a list read and written
// again numbers its tracks as before (the first track that claims a number
// for its kind has it); every other track is written as its place - 1, or
// the next number no track holds.
std::unordered_map<TRACKZEIGER, int64_t> TRACK_NUMBERS() {
  std::unordered_map<TRACKZEIGER, int64_t> numbers;
  std::unordered_map<std::string, bool> claimed;
  std::unordered_map<int64_t, bool> taken;
  const std::vector<TRACKZEIGER> written = WRITTEN_TRACKS();
  for (TRACKZEIGER t : written) {
    std::string kind;
    const int64_t k = named_track_number(t, kind);
    if (k < 0 || !claimed.emplace(std::to_string(k) + " " + kind, true).second) continue;
    numbers[t] = k;
    taken[k] = true;
  }
  for (TRACKZEIGER t : written) {
    if (numbers.count(t) != 0) continue;
    int64_t k = t->POSITION > 0 ? t->POSITION - 1 : 0;
    while (taken.count(k) != 0) ++k;
    taken[k] = true;
    numbers[t] = k;
  }
  return numbers;
}

}  // namespace

// ---- curves and gain ---------------------------------------------------------------

VegasCurve VEGAS_CURVE(const std::string& kind, int32_t s, bool in) {
  // The strength bands of the AES31 writer: from 26 up a curve, from -25
  // to 25 linear, from -26 down the opposite curve.
  const int band = s >= 26 ? 1 : (s <= -26 ? -1 : 0);
  if (band == 0) return {"1", "1"};
  if (kind == CURVE_DEFAULT) {
    const bool two = (band > 0) == in;  // "2" for a rising fade-in or a falling fade-out
    return two ? VegasCurve{"2", "-2"} : VegasCurve{"-2", "2"};
  }
  return band > 0 ? VegasCurve{"4", "4"} : VegasCurve{"-4", "-4"};
}

void VEGAS_APPLY_CURVE(const std::string& code, bool in, int32_t& strength, std::string& kind) {
  kind = CURVE_DEFAULT;
  strength = 0;
  if (code == "2") strength = in ? 100 : -100;
  else if (code == "-2") strength = in ? -100 : 100;
  else if (code == "4" || code == "-4") {
    strength = code == "4" ? 100 : -100;
    kind = CURVE_DEFAULT2;
  }
}

std::string VEGAS_GAIN_DB(double g) {
  if (!std::isfinite(g)) g = 1.0;
  g = std::fabs(g);
  if (g == 0.0) g = 0.00000001;
  double db = std::log(g) * 20 * 0.4342944819;
  db = std::nearbyint(db * 100) / 100;  // half to even
  if (db == 0.0) db = 0.0;              // no "-0.00"
  return model::FIXED_TEXT(db, 2);
}

std::string VEGAS_GAIN_FACTOR(const std::string& db) {
  double v = LESE_REAL(db);
  if (CODE != 0 || !std::isfinite(v)) v = 0.0;
  if (v > 400) v = 400;
  return model::FIXED_TEXT(std::pow(10.0, v / 20.0), 6, 9);
}

// ---- reader ------------------------------------------------------------------------

namespace {

// The header row: a list whose row begins with the four titles ID, Track,
// StartTime and Length, each between quote marks and followed by ";", is
// read, whatever follows them. False after the refusal is reported. A
// UTF-8 byte order mark in front of it is passed over.
bool VEGAS_HEADER(ByteSource& s, Rows& rows) {
  s.skip_bom();
  rows.next();
  if (rows.line().compare(0, 34, kHeaderStart) != 0) {
    SET_IORESULT(0);
    FEHLER(true, "force Vegas EDL Header!");
    return false;
  }
  EDL_VERSION = "Vegas EDL";
  return true;
}

// The titles of the header row after the first four that differ from a
// Vegas EDL's where the reader takes values (PlayRate to CurveOut): told
// once, with the first of them, since the rows are read by the places of
// their values whatever their titles say.
void tell_other_titles(const Rows& header) {
  std::size_t differ = 0;
  std::string first;
  for (std::size_t i = 4; i < kReadColumns; ++i) {
    const std::string want = std::string("\"") + kColumns[i] + "\"";
    if (i < header.count() && header.value(i) == want) continue;
    if (differ++ > 0) continue;
    first = "column " + std::to_string(i + 1) + " is " +
            (header.value(i).empty() ? std::string("missing") : std::string(header.value(i))) + " where " + want +
            " belongs";
  }
  if (differ == 0) return;
  FEHLERSAMMELN("Loading: " + std::to_string(differ) +
                " column title(s) of the header row differ from a Vegas EDL's, the first: " + first +
                "; the rows are read by the places of their values");
}

// The clip rows after the header row, one clip per row.
void VEGAS_EDITS_LESEN(ByteSource& s, Rows& rows, std::size_t header_titles, bool header_whole,
                       bool header_last_empty) {
  const int32_t rate = SAMPLERATE;
  // A whole row holds a value for every title of its header, and at least
  // those the reader takes.
  const std::size_t whole_row = std::max(header_titles, kReadColumns);
  // The most values a row holds: its header's titles, or the titles of the
  // newest version (ID to Channels), whichever is more.
  const std::size_t longest_row = std::max(header_titles, kAllColumns);
  TracksByName tracks;
  bool first = true;
  // Rows with fewer values than a whole row, and the line of the first.
  int64_t short_rows = 0;
  uint64_t first_short = 0;
  // Where the list ends inside a row: its last, short and without its
  // line end.
  std::string cut_inside;
  const auto row_with_id = [&rows] {
    // An empty line is passed over once; a second, or a row without an ID,
    // ends the rows.
    if (!rows.next()) return false;
    if (rows.count() == 0 && !rows.next()) return false;
    return !rows.value(kId).empty();
  };
  uint64_t read = 0;
  // What a row holds that cannot be what the list wrote (a value that is
  // no number, a MediaType of no kind, more values than the header names),
  // told with its line: the first fifty one by one, the rest counted.
  int64_t damaged = 0;
  const auto tell = [&damaged, &rows](const std::string& what) {
    if (damaged++ < 50) FEHLERSAMMELN("Loading: line " + std::to_string(rows.number()) + ": " + what);
  };
  const auto shown = [&rows](std::size_t i) {
    return std::string(kColumns[i]) + " \"" + SHOWN_TEXT(rows.value(i)) + "\"";
  };
  // The values a clip's place and file hang on: a damaged one leaves the
  // clip out.
  static constexpr std::size_t kPlaced[] = {kTrack, kStartTime, kLength, kStreamStart};
  // The values of its fades and level: a damaged one is read as none.
  static constexpr std::size_t kShaped[] = {kFadeTimeIn, kFadeTimeOut, kSustainGain};
  uint64_t left_out = 0;
  while (row_with_id()) {
    ++read;
    const std::string_view id = rows.value(kId);
    // An open last row that stops before its last value (after the ";"
    // before it) lacks that value as well.
    const bool stops_before_last = !rows.closed() && rows.count() == whole_row && rows.value(whole_row - 1).empty() &&
                                   !header_last_empty;
    if (rows.count() < whole_row || stops_before_last) {
      if (!rows.closed()) {
        // The file ends inside the row: its values are not all there, and
        // the clip is left out.
        cut_inside = "row " + std::string(id) + " with " + std::to_string(rows.count() - (stops_before_last ? 1 : 0)) +
                     " of " + std::to_string(whole_row) + " values";
        break;
      }
      if (short_rows++ == 0) first_short = rows.number();
    }
    // A row of more values than its header names and than any version
    // writes (one more, empty, is a ";" at its end): the line end to the
    // next row was damaged, and the rows run together. The first row is
    // read; the rest is told.
    if (rows.count() > longest_row && !(rows.count() == longest_row + 1 && rows.value(longest_row).empty()))
      tell("row " + std::string(id) + " holds " + std::to_string(rows.count()) + " values where a row has " +
           std::to_string(longest_row) + " at most (a damaged line end runs the next row into it?): the values after the " +
           std::to_string(longest_row) + "th, \"" + SHOWN_TEXT(rows.value(longest_row - 1)) + "\", are not read");
    bool placed = true;
    for (const std::size_t i : kPlaced) {
      const std::string_view v = rows.value(i);
      if (v.empty() || number_text(v, i == kTrack)) continue;
      if (placed) tell("row " + std::string(id) + ": " + shown(i) + " is no number; the clip is left out");
      placed = false;
    }
    const std::string_view media_type = rows.value(kMediaType);
    if (placed && !media_type.empty() && media_type != "AUDIO" && media_type != "VIDEO")
      tell("row " + std::string(id) + ": MediaType \"" + SHOWN_TEXT(media_type) +
           "\" is neither AUDIO nor VIDEO; its file is read as sound, on a track of its own");
    const std::string_view file_value = rows.value(kFileName);
    if (placed && !file_value.empty() &&
        (file_value.size() < 2 || file_value.front() != '"' || file_value.back() != '"')) {
      tell("row " + std::string(id) + ": " + shown(kFileName) + " lacks a quote mark; the clip is left out");
      placed = false;
    }
    if (!placed) {
      ++left_out;
      continue;
    }
    for (const std::size_t i : kShaped) {
      const std::string_view v = rows.value(i);
      if (!v.empty() && !number_text(v, false))
        tell("row " + std::string(id) + ": " + shown(i) + " is no number; read as " +
             (i == kSustainGain ? "no change of level" : "no fade"));
    }
    const std::string_view lock = rows.value(kLocked);
    if (!lock.empty() && lock != "TRUE" && lock != "FALSE")
      tell("row " + std::string(id) + ": " + shown(kLocked) + " is neither TRUE nor FALSE; read as FALSE");
    const int64_t track_no = STRTOVAL(rows.value(kTrack));
    const double start = value_ms(rows.value(kStartTime));
    const double length = value_ms(rows.value(kLength));
    const std::string_view play_rate = rows.value(kPlayRate);
    const bool locked = rows.value(kLocked) == "TRUE";
    const std::string media(rows.value(kMediaType));
    TRACKZEIGER t = tracks.get("Track " + std::to_string(track_no) + " " + media);
    // The clip goes to the end of its track's list (file order; APPENDCLIP
    // counts CLIPANZAHL).
    EVENTZEIGER c = nullptr;
    APPENDCLIP(t->CLIPLISTE, c);
    c->LOCK = locked ? "1" : "0";
    std::string path = rows.quoted(kFileName);
    c->PFAD = path;
    c->NAME = clip_name(path);
    c->DATEIID = 0;
    // Positions are kept far from the ends of 64 bits, so the sums below
    // and the writers' sums cannot overflow whatever the row says.
    c->PLAYIN = clamp_time(WANDEL_MS(start, rate));
    c->PLAYOUT = clamp_time(static_cast<__int128>(c->PLAYIN) + WANDEL_MS(length, rate));
    // StreamLength is not read: the source follows the timeline length.
    c->RECIN = clamp_time(WANDEL_MS(value_ms(rows.value(kStreamStart)), rate));
    c->RECOUT = clamp_time(static_cast<__int128>(c->RECIN) + (c->PLAYOUT - c->PLAYIN));
    // The session plays every clip at its own speed: a row at another rate
    // is read at rate 1 and its source range is not the one heard.
    if (!play_rate.empty()) {
      const double r = LESE_REAL(play_rate);
      if (CODE != 0 || r != 1.0)
        FEHLERSAMMELN("Loading: PlayRate " + std::string(play_rate) + " in Track " + t->NAME + " " +
                      WANDEL_SAMPLESTOTC(false, clamp_time(static_cast<__int128>(c->PLAYIN) + OFFSET), SAMPLERATE));
    }

    int64_t fid = 0;
    uint8_t multi = 0;
    int64_t offset = 0;
    // The file is registered under a kind the registry numbers: a row of
    // another MediaType than "VIDEO" (a damaged or foreign list) plays an
    // audio file. Left to its own name, such a file would take the id of
    // the audio file before it, and a second row of it a second record.
    // The clip and its track keep the row's own MediaType.
    const std::string kind = media == "VIDEO" ? "VIDEO" : "AUDIO";
    PROOF_EXIST(ANFANG_DATEI_ZEIGER, path, fid, multi, offset, c->RECIN, c->RECOUT, kind, 0);
    c->DATEIID = c->ORIGDATEIID = fid;
    c->MULTICHANNEL = multi;
    if (t->STEREOSPLIT == 0) t->STEREOSPLIT = multi;
    c->TYP = media;
    // Audio and video files are numbered apart: the record is the one of
    // this id and kind (or, for a video the registry did not type, of this
    // id and path).
    AUDIOZEIGER a = FIND_FILE(ANFANG_DATEI_ZEIGER, "", fid, kind);
    for (AUDIOZEIGER g = ANFANG_DATEI_ZEIGER; a == nullptr && g != nullptr; g = g->NEXT)
      if (g->ID == fid && g->PFAD == path) a = g;
    if (a != nullptr) SET_FILE_TYP(a, kind);

    if (first) PROJSTART = c->PLAYIN;
    else if (c->PLAYIN < PROJSTART) PROJSTART = c->PLAYIN;
    first = false;
    if (c->PLAYOUT > PROJENDE) PROJENDE = c->PLAYOUT;
    c->MUTE = "0";

    // A damaged value (told above) is read as none.
    const auto shaped = [&rows](std::size_t i, std::string_view none) {
      const std::string_view v = rows.value(i);
      return v.empty() || number_text(v, false) ? v : none;
    };
    const int64_t fin = WANDEL_MS(value_ms(shaped(kFadeTimeIn, "0")), rate);
    const int64_t fout = WANDEL_MS(value_ms(shaped(kFadeTimeOut, "0")), rate);
    auto clamp32 = [](int64_t v) { return static_cast<int32_t>(v < 0 ? 0 : (v > INT32_MAX ? INT32_MAX : v)); };
    c->FADEIN = clamp32(fin);
    c->FADEOUT = clamp32(fout);
    c->FADEINKURVE = c->FADEOUTKURVE = CURVE_DEFAULT;
    c->FADEINSTAERKE = c->FADEOUTSTAERKE = 0;
    c->PHASEINVERT = 0;
    if (c->FADEIN == 0) ++HARDCUTS; else ++FADEINS;
    if (c->FADEOUT == 0) ++HARDCUTS; else ++FADEOUTS;

    c->GAIN = VEGAS_GAIN_DB(LESE_REAL(shaped(kSustainGain, "1")));
    PROOFMAXGAIN(c->GAIN);
    VEGAS_APPLY_CURVE(std::string(rows.value(kCurveIn)), true, c->FADEINSTAERKE, c->FADEINKURVE);
    VEGAS_APPLY_CURVE(std::string(rows.value(kCurveOut)), false, c->FADEOUTSTAERKE, c->FADEOUTKURVE);
  }
  if (damaged > 50)
    FEHLERSAMMELN("Loading: " + std::to_string(damaged - 50) + " more damaged value(s) or row(s) not told one by one");
  if (left_out > 0)
    FEHLERSAMMELN("Loading: " + std::to_string(left_out) + " row(s) with a damaged place or file left out");
  if (short_rows > 0)
    FEHLERSAMMELN("Loading: " + std::to_string(short_rows) + " row(s) with fewer than " + std::to_string(whole_row) +
                  " values, the first in line " + std::to_string(first_short) + "; the missing values are read as 0");
  // The rows end at a row without an ID: lines of values after it are not
  // read, and said.
  const uint64_t end_line = rows.number();
  uint64_t not_read = 0;
  while (rows.next())
    if (rows.count() > 0) ++not_read;
  if (not_read > 0)
    FEHLERSAMMELN("Loading: the rows end in line " + std::to_string(end_line) + ", a row without an ID; " +
                  std::to_string(not_read) + " line(s) of values after it are not read");
  // A list has no end mark of its own, and a last line without its line
  // end is a whole line: one whose last row, or its header row, is short
  // and open was cut short; one that ends after its header row holds no
  // clip.
  if (read == 0 && end_line == 1 && !header_whole) cut_inside = "in the header row";
  if (!cut_inside.empty()) {
    FEHLERSAMMELN(CUT_LIST_TEXT(LAST_LINE_NUMBER(s), LAST_LINE_OPEN(s), cut_inside));
  } else if (read == 0 && end_line == 1) {
    FEHLERSAMMELN("Loading: the file ends after its header row (line 1): it holds no rows");
  }
}  // VEGAS_EDITS_LESEN

}  // namespace

bool READ_VEGAS(ByteSource& s) {
  Rows rows(s);
  if (!VEGAS_HEADER(s, rows)) return false;
  // A header row the file ends in is told as such, not by its titles: it
  // is whole when it holds the titles the rows are read by, the last of
  // them closed.
  const std::string_view last_title = rows.value(rows.count() - 1);
  const bool header_whole = rows.closed() || (rows.count() >= kReadColumns && last_title.size() >= 2 &&
                                              last_title.front() == '"' && last_title.back() == '"');
  if (header_whole) tell_other_titles(rows);
  VEGAS_EDITS_LESEN(s, rows, rows.count(), header_whole, rows.count() > 0 && rows.value(rows.count() - 1).empty());
  return true;
}

Outcome LOAD_VEGAS(const std::string& drop_file) {
  LoadParams p;
  p.select_text = "select a Vegas EDL file...          ";
  p.filter = frame::VEGAS_EDL.open_filter;
  p.title = "Open Vegas EDLs";
  p.options_caption = "Set options to load Vegas EDL";
  p.working_text = "loading EDL ...";
  // The file has no title of its own: the session is named after it.
  p.header_test = [](ByteSource& s) {
    SOURCEEDLNAME = FILE_NAME_PART(QUELLDATEINAME);
    Rows rows(s);
    return VEGAS_HEADER(s, rows);
  };
  return RUN_LOAD(p, drop_file, [](ByteSource& s) {
    SOURCEEDLNAME = FILE_NAME_PART(QUELLDATEINAME);
    SAMPLERATE = 0;
    FRAMERATE = 0;
    RateRequest req;
    req.caption = "Select samplerate and framerate:";
    int sr = 0, fr = 0;
    if (!ui().choose_rates(req, sr, fr) || sr == 0 || fr == 0) return false;
    SAMPLERATE = sr;
    FRAMERATE = fr;
    return READ_VEGAS(s);
  });
}

// ---- writer ------------------------------------------------------------------------

std::vector<std::string> EDITS_SCHREIBEN_VEGAS(OutFile& f) {
  NEUEZEILE(f, EINRUECK, false,
            "\"ID\";\"Track\";\"StartTime\";\"Length\";\"PlayRate\";\"Locked\";\"Normalized\";\"StretchMethod\";"
            "\"Looped\";\"OnRuler\";\"MediaType\";\"FileName\";");
  NEUEZEILE(f, EINRUECK, false,
            "\"Stream\";\"StreamStart\";\"StreamLength\";\"FadeTimeIn\";\"FadeTimeOut\";\"SustainGain\";"
            "\"CurveIn\";\"GainIn\";\"CurveOut\";\"GainOut\";\"Layer\";\"Color\";\"CurveInR\";\"CurveOutR\";");
  NEUEZEILE(f, EINRUECK, true, "\"PlayPitch\";\"LockPitch\";\"FirstChannel\";\"Channels\"");

  // Audio and video files are numbered apart, so an id may name one of
  // each: the clip's own kind decides.
  const SavedFilesByOrigId files;
  auto file_of = [&files](EVENTZEIGER c) { return files.find(c); };
  std::vector<std::string> missing;
  const int32_t rate = SAMPLERATE;
  auto ms = [rate](int64_t v) { return WANDEL_SAMPLESTO_MS(v, rate); };
  int64_t n = 0;
  const std::unordered_map<TRACKZEIGER, int64_t> numbers = TRACK_NUMBERS();
  for (TRACKZEIGER t : WRITTEN_TRACKS()) {
    const std::string track_no = std::to_string(numbers.at(t));
    ui().status(0, "write Track: " + std::to_string(t->POSITION));
    for (EVENTZEIGER c : WRITTEN_CLIPS(t)) {
      ++n;
      const SAVEZEIGER a = file_of(c);
      if (a == nullptr) {
        missing.push_back(t->NAME + ", " + c->NAME + ", " + WANDEL_SAMPLESTOTC(false, c->PLAYIN + OFFSET, SAMPLERATE));
        continue;
      }
      const VegasCurve in = VEGAS_CURVE(c->FADEINKURVE, c->FADEINSTAERKE, true);
      const VegasCurve out = VEGAS_CURVE(c->FADEOUTKURVE, c->FADEOUTSTAERKE, false);
      NEUEZEILE(f, EINRUECK, false,
                std::to_string(n) + "; " + track_no + "; " + ms(c->PLAYIN + OFFSET) + "; " +
                    ms(c->PLAYOUT - c->PLAYIN) + "; 1.0000; " + (c->LOCK == "1" ? "TRUE" : "FALSE") +
                    "; FALSE; 0; FALSE; FALSE; " + (c->TYP == "VIDEO" ? "VIDEO" : "AUDIO") + "; \"");
      NEUEZEILE(f, EINRUECK, false,
                quote_doubled(a->PFAD) + "\"; 0; " + ms(c->RECIN) + "; " + ms(c->RECOUT) + "; " + ms(c->FADEIN) + "; " +
                    ms(c->FADEOUT) + "; " + VEGAS_GAIN_FACTOR(c->GAIN) + "; ");
      NEUEZEILE(f, EINRUECK, true,
                in.code + "; 0; " + out.code + "; 0; 0; -1; " + in.second + "; " + out.second +
                    "; 0.000000; FALSE; 0; 0");
    }
  }
  return missing;
}

Outcome SAVE_VEGAS() {
  SaveParams p = TRACK_LIST_SAVE();
  p.options_caption = "Set options to save Vegas EDL";
  p.save_text = "save as Vegas text EDL file...          ";
  p.filter = frame::VEGAS_EDL.save_filter;
  p.title = "Save as Vegas Text EDL";
  p.creating_text = "creating Vegas EDL ...";
  p.marker_to_clip = false;
  // A row is a clip: no markers, no automation.
  p.leaves_out.markers = true;
  p.leaves_out.volume_automation = true;
  p.leaves_out.mute_automation = true;
  p.leaves_out.pan_lanes = 0;
  // A row plays its media file with every channel.
  p.leaves_out.channels_of_files = true;
  // A line break in a path cannot be written: the row would end there.
  p.check = [] { return PATHS_FIT("Vegas EDL", BREAKS_LINE); };
  p.project_notice = "Create project in directory ";
  std::vector<std::string> missing;
  const Writer write = [&missing](SaveTarget& target) {
    missing = EDITS_SCHREIBEN_VEGAS(target.out());
    return true;
  };
  // The frame's order; the summary gives the used files' size, and the
  // progress bar stays where the writer left it.
  const Outcome r = [&] {
    Save save(p);
    if (!save.opening_question() || !save.oversized_fades() || !save.rates_and_selection() ||
        !save.offline_before_options() || !save.summary() || !save.options(/*with_space=*/true) ||
        !save.after_options() || !save.save_dialog() || !save.checks() || !save.rename_question() ||
        !save.project_folder() || !save.target() ||
        !save.steps(FRAME_SAVE_ORDER()) || !save.write(write))
      return save.ended();
    return save.done(/*progress_full=*/false);
  }();
  if (!missing.empty()) {
    std::string text = "These clips have no media file in the saved list and were not written:";
    for (const auto& m : missing) text += "\r\n" + m;
    ui().ask(MsgKind::Notice, text, "Attention");
  }
  return r;
}

}  // namespace edl
