// The Sequoia/Samplitude EDL reader. Reads the source line by line
// (LESE_SAMP up to the line end): the header, the source table (HDP_LESEN),
// per track the track line and its event table (TRACKLESEN_SAMP,
// EVENTLESEN_SAMP), the volume and pan blocks (GAINLISTELESEN_SAMP) and the
// marker list (MARKERLISTELESEN_SAMP). Each row is split into its columns
// on its own, so a row with missing or extra columns never shifts the rows
// after it.
//
// Globals written: EDL_VERSION, SOURCEEDLNAME, SAMPLERATE and FRAMERATE (a
// load), IMPORT_SAMPLERATE (an import), INHALT, CODE, the track, clip,
// marker, fade and point counters, PROJSTART, PROJENDE, STEREO_TRACK, and
// the list heads ANFANGTRACKZEIGER, ANFANG_DATEI_ZEIGER, ANF_MARK_ZEIGER.
// Globals read: OFFSET (subtracted from every position of an import),
// SAMPLERATE (an import at another rate brings its times to it),
// SETDUMMY, DUMMYST, PREFIX_IMPORT, BreakFlag, PREIMPORT_AUDIODATEIANZAHL.
//
// A clip finds its media file through the source line it names (line id ->
// the record registered for that line), so an import whose lines are not
// numbered 1, 2, 3 ... still gives every clip its own file; volume and pan
// blocks go to the track whose "Track n:" line carried their number.
#include "formats/edl/samplitude_read.h"
#include "formats/frame/time_limits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "formats/frame/clip_order.h"
#include "formats/frame/format_names.h"
#include "formats/frame/frame_text.h"
#include "formats/frame/list_end.h"
#include "formats/frame/rates.h"
#include "model/arena.h"
#include "model/io_result.h"
#include "model/konstanten.h"
#include "model/lesen.h"
#include "model/listen.h"
#include "model/messages.h"
#include "model/numbers.h"
#include "model/registry.h"
#include "model/timecode.h"
#include "model/ui_port.h"
#include "model/zeile.h"

namespace edl {

using namespace model;
using namespace frame;

namespace {

int32_t clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

bool begins(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The leading whole number of a column. A column of plain decimal digits
// (most of a file) is read at once, with what LESEZAHL and STRTOVAL leave
// for it: its value, and CODE 0.
int64_t number(std::string_view tok) {
  const size_t sign = !tok.empty() && tok[0] == '-' ? 1 : 0;
  const size_t digits = tok.size() - sign;
  if (digits >= 1 && digits <= 18) {
    int64_t v = 0;
    size_t i = sign;
    for (; i < tok.size() && tok[i] >= '0' && tok[i] <= '9'; ++i) v = v * 10 + (tok[i] - '0');
    if (i == tok.size()) {
      CODE = 0;
      return sign ? -v : v;
    }
  }
  return STRTOVAL(LESEZAHL(tok));
}

// A decimal column as a real; a text that is no number counts 0 (CODE
// keeps the error position).
double real(std::string_view tok) {
  const double v = LESE_REAL(tok);
  return std::isfinite(v) ? v : 0.0;
}

// v with the given decimals, correctly rounded (as "%.*f" prints it).
std::string fixed(double v, int decimals) {
  if (v == 0.0) v = 0.0;  // no "-0.000"
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) return model::FIXED_TEXT(v, decimals);
  return std::string(buf, r.ptr);
}

// The first blank-separated columns of a row (at most the fifteen of an
// event row), without an allocation per row; end is where the last column
// taken ends.
struct Columns {
  static constexpr size_t kMax = 15;
  std::string_view col[kMax];
  size_t count = 0;
  size_t end = 0;
  std::string_view operator[](size_t i) const { return i < count ? col[i] : std::string_view(); }
  bool empty() const { return count == 0; }
  size_t size() const { return count; }
};

Columns columns(std::string_view line, size_t limit = Columns::kMax) {
  Columns out;
  limit = std::min(limit, Columns::kMax);
  size_t i = 0;
  while (i < line.size() && out.count < limit) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    size_t j = i;
    while (j < line.size() && line[j] != ' ') ++j;
    out.col[out.count++] = line.substr(i, j - i);
    i = j;
    out.end = j;
  }
  return out;
}

// The text after the first double quote without the line's last
// character (the closing quote); empty when the line has no quote.
std::string after_first_quote(std::string_view line) {
  const size_t q = line.find('"');
  if (q == std::string_view::npos || q + 1 >= line.size()) return {};
  return std::string(line.substr(q + 1, line.size() - q - 2));
}

// The digits after the decimal point of a column.
std::size_t decimals_of(std::string_view tok) {
  const std::size_t dot = tok.find('.');
  if (dot == std::string_view::npos) return 0;
  std::size_t n = 0;
  while (dot + 1 + n < tok.size() && tok[dot + 1 + n] >= '0' && tok[dot + 1 + n] <= '9') ++n;
  return n;
}

// A source line whose file name's quote closes, and whose kind, where the
// list names kinds (version 1.7), follows whole.
bool source_line_whole(std::string_view line, std::size_t first, std::size_t last) {
  if (first == std::string_view::npos || last == first) return false;
  if (EDL_VERSION.size() >= 3 && EDL_VERSION.compare(EDL_VERSION.size() - 3, 3, "1.5") == 0) return true;
  std::string_view kind = line.substr(last + 1);
  while (!kind.empty() && (kind.front() == ' ' || kind.front() == '\t')) kind.remove_prefix(1);
  return kind == "AUDIO" || kind == "VIDEO";
}

std::string curve(std::string_view tok) {
  return tok.substr(0, 11) == CURVE_DEFAULT2 ? CURVE_DEFAULT2 : CURVE_DEFAULT;
}

// ---- the forms of the columns, for telling a damaged row ----------------------

// A decimal column: an optional '-', digits, and a decimal point (or a
// comma) with digits after it.
bool decimal_number(std::string_view tok) {
  if (!tok.empty() && tok[0] == '-') tok.remove_prefix(1);
  const std::size_t point = tok.find_first_of(".,");
  const std::string_view whole = tok.substr(0, point);
  const std::string_view part = point == std::string_view::npos ? std::string_view() : tok.substr(point + 1);
  if (whole.empty() && part.empty()) return false;
  if (point != std::string_view::npos && part.empty()) return false;
  for (std::string_view s : {whole, part})
    for (char c : s)
      if (c < '0' || c > '9') return false;
  return true;
}

// A quoted column: a text between two double quotes.
bool quoted(std::string_view tok) { return tok.size() >= 2 && tok.front() == '"' && tok.back() == '"'; }

// The quoted texts that end a row (a clip's name; a marker's ISRC and
// name), separated by blanks and nothing else; -1 when the rest is not
// of that form (two rows run together where a line end was damaged).
int quoted_texts(std::string_view rest) {
  int n = 0;
  for (;;) {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    if (rest.empty()) return n;
    if (rest.front() != '"') return -1;
    const std::size_t close = rest.find('"', 1);
    if (close == std::string_view::npos) return -1;
    rest.remove_prefix(close + 1);
    ++n;
  }
}

// A rule line under column titles: "#", dashes and blanks only.
bool rule_line(std::string_view line) { return line.find_first_not_of("#- ") == std::string_view::npos; }

class SamplitudeReader {
 public:
  SamplitudeReader(ByteSource& f, bool import) : f_(f), import_(import), size_(f.size()) {}

  bool run();
  // The header alone: the test before the session is touched.
  bool header_test() { return header(); }
  // The file failed the header test (not a cancelled question).
  bool header_refused() const { return header_refused_; }

 private:
  // INHALT := the next line; false at the end of the input. A line kept
  // back by keep() is returned once more.
  bool next_line() {
    if (kept_) {
      kept_ = false;
      return true;
    }
    if (eof_) {
      INHALT.clear();
      return false;
    }
    bool control = false;
    const LineEnd end = LESE_SAMP_LINE_INTO(f_, INHALT, lone_cr_ends_, &control);
    if (INHALT.empty() && NUMREAD == 0) {
      eof_ = true;
      return false;
    }
    ++line_;
    // The first line end tells the file's kind: a list whose lines end in
    // CR LF or LF has no line that a CR alone ends.
    if (!line_ends_known_ && end != LineEnd::None) {
      line_ends_known_ = true;
      lone_cr_ends_ = end == LineEnd::Cr;
    }
    if (f_.pos() >= size_) last_line_ = INHALT;
    if (control) control_bytes();
    return true;
  }
  // A line that holds a control byte is damaged: told, and a TAB, zero
  // byte or CR in it read as the blank it most likely was (the columns
  // stay apart, the name whole); any other control byte stays, and the
  // column it stands in is no number.
  void control_bytes() {
    // A line of blanks and TABs alone is an empty line (the reader took the
    // blanks before it).
    if (INHALT.find_first_not_of(" \t") == std::string::npos) {
      INHALT.clear();
      return;
    }
    tell("line " + std::to_string(line_) + " damaged, a control byte in it: " + SHOWN_TEXT(INHALT));
    if (INHALT.find_first_of(std::string_view("\t\0\r", 3)) == std::string::npos) return;
    for (char& c : INHALT)
      if (c == '\t' || c == '\0' || c == '\r') c = ' ';
    const std::size_t from = INHALT.find_first_not_of(' ');
    const std::size_t to = INHALT.find_last_not_of(' ');
    INHALT = from == std::string::npos ? std::string() : INHALT.substr(from, to - from + 1);
  }

  // A damaged line or a line no section knows, told with its place; the
  // header test before the load tells nothing (the load reads it again).
  // The first lines are told one by one, the rest counted once at the
  // end: a list damaged throughout does not bury the log.
  void tell(const std::string& what) {
    if (!telling_) return;
    if (told_++ < kToldOneByOne) FEHLERSAMMELN("Loading: " + what);
  }
  static constexpr int64_t kToldOneByOne = 50;
  // Lines that belong to no section (a section whose title is damaged,
  // or lines no writer puts there), told once their run ends: the first
  // of them and how many followed it.
  void stray() {
    if (stray_count_++ == 0) {
      stray_line_ = line_;
      stray_text_ = INHALT;
    }
    stray_last_ = line_;
  }
  void end_stray() {
    if (stray_count_ == 0) return;
    tell((stray_count_ == 1 ? "line " + std::to_string(stray_line_)
                            : "lines " + std::to_string(stray_line_) + " to " + std::to_string(stray_last_)) +
         " not read, no section of the list holds such lines: " + SHOWN_TEXT(stray_text_));
    stray_count_ = 0;
  }
  // A row of a section that is damaged: told with the section and what
  // was done with it.
  void damaged_row(const std::string& section, const std::string& done) {
    tell("line " + std::to_string(line_) + ", " + section + ", damaged, " + done + ": " + SHOWN_TEXT(INHALT));
  }
  void keep() { kept_ = true; }
  bool at_end() const { return eof_ && !kept_; }

  void progress() {
    if (size_ == 0) return;
    const int pct = static_cast<int>(std::min<uint64_t>(f_.pos(), size_) * 100 / size_);
    if (pct != last_progress_) {
      last_progress_ = pct;
      ui().progress(pct);
    }
  }

  // A timeline position as read, placed on the session's time line.
  int64_t position(std::string_view tok) const {
    return clamp_time(static_cast<__int128>(scale_(number(tok))) - (import_ ? OFFSET : 0));
  }

  bool header();
  void HDP_LESEN();
  void TRACKLESEN_SAMP();
  void EVENTLESEN_SAMP(TRACKZEIGER track, uint8_t& stereo);
  void GAINLISTELESEN_SAMP();
  void MARKERLISTELESEN_SAMP();

  ByteSource& f_;
  std::string row_;  // the event row being read (its storage kept from row to row)
  bool import_;
  uint64_t size_;
  bool kept_ = false;
  bool eof_ = false;
  bool header_refused_ = false;
  bool telling_ = false;
  // Lines read (the number of the line in INHALT) and how they end.
  uint64_t line_ = 0;
  bool line_ends_known_ = false;
  bool lone_cr_ends_ = true;
  // Damaged lines told, and the run of stray lines being gathered.
  int64_t told_ = 0;
  int64_t stray_count_ = 0;
  uint64_t stray_line_ = 0, stray_last_ = 0;
  std::string stray_text_;
  // The source table's entries as its header counts them, and those read:
  // fewer read than counted are a table cut short.
  int64_t sources_declared_ = 0;
  int64_t sources_read_ = 0;
  // The block the reading is in ("" between blocks), and where the file
  // ended inside a block that a whole file closes (a source or clip table
  // without the empty line after it, a curve block, a marker list without
  // its title lines): told once at the end with the line it ends in.
  std::string block_;
  std::string cut_inside_;
  std::string last_line_;  // the file's last line, as read
  void ended_inside(const std::string& what) {
    if (cut_inside_.empty()) cut_inside_ = what;
  }
  // Whether the line just read is the file's last and has no line end:
  // the only line the end of the file can have cut inside its values.
  bool last_open_line() { return f_.pos() >= size_ && LAST_LINE_OPEN(f_); }
  // A row on that line that is not whole (it stops before its last value
  // is through) is left out and the cut told with the block. True when it
  // was.
  bool left_out_cut(bool whole, const std::string& what) {
    if (whole || !last_open_line()) return false;
    ended_inside(block_ + ", " + what + " cut short");
    return true;
  }
  void tell_list_end();
  int last_progress_ = -1;
  // An import at another sample rate: its times at the session's rate.
  ImportScale scale_;

  ClipOrder order_;
  // Source line id -> the record registered for that line.
  std::unordered_map<int64_t, AUDIOZEIGER> sources_;
  std::unordered_set<int64_t> used_ids_;
  int64_t max_id_ = 0;
  // Track line number -> the track it made.
  std::unordered_map<int64_t, TRACKZEIGER> tracks_;
};

// ---- header -----------------------------------------------------------------

bool SamplitudeReader::header() {
  if (!import_) {
    // The frame rate is the user's; the sample rate comes from the file.
    FRAMERATE = 0;
    RateRequest req;
    req.caption = "Select framerate:";
    req.show_samplerate_group = false;
    int sr = SAMPLERATE, fr = 0;
    if (!ui().choose_rates(req, sr, fr)) return false;
    FRAMERATE = fr;
  }

  next_line();
  if (!begins(INHALT, "Samplitude EDL")) {
    header_refused_ = true;
    SET_IORESULT(0);
    FEHLER(true, begins(INHALT, "TITLE: ") ? "This is a CMX EDL!" : "force Samplitude EDL Header!");
    return false;
  }
  EDL_VERSION = "Samplitude EDL version " + (INHALT.size() >= 3 ? INHALT.substr(INHALT.size() - 3) : INHALT);

  bool found = false;
  int64_t rate = 0;
  while (next_line()) {
    if (begins(INHALT, import_ ? "Source Table Entries:" : "Source Table Entries: ")) {
      found = true;
      sources_declared_ = std::max<int64_t>(0, STRTOVAL(INHALT.substr(21)));
      break;
    }
    if (begins(INHALT, "Title: ") && !import_) {
      const size_t a = INHALT.find('"');
      const size_t b = a == std::string::npos ? a : INHALT.find('"', a + 1);
      SOURCEEDLNAME = b == std::string::npos ? std::string() : INHALT.substr(a + 1, b - a - 1);
    } else if (begins(INHALT, "Sample Rate: ")) {
      rate = STRTOVAL(INHALT.substr(13, 5));
    } else if (begins(INHALT, "Software ")) {
      if (!import_) {
        std::string_view software = INHALT;
        while (!software.empty() && (software.back() == ' ' || software.back() == '\t')) software.remove_suffix(1);
        // Our own line with one byte changed is ours, damaged: whose the
        // file is stays open (its tracks of marker regions are then known
        // by their clips alone), and the line is told.
        const std::string_view ours = SAMPLITUDE_SOFTWARE_HERE;
        std::size_t differ = software.size() == ours.size() ? 0 : 2;
        for (std::size_t i = 0; differ < 2 && i < ours.size(); ++i) differ += software[i] != ours[i] ? 1 : 0;
        if (differ == 1) tell("line " + std::to_string(line_) + " of the header damaged: " + SHOWN_TEXT(INHALT));
        LOADED_FILE_MAKER = differ == 0   ? FileMaker::ThisProgram
                            : differ == 1 ? FileMaker::Unnamed
                                          : FileMaker::OtherProgram;
      }
    } else if (!INHALT.empty() && !begins(INHALT, "Title: ") && !begins(INHALT, "Softversion ") &&
               !begins(INHALT, "Output Channels: ")) {
      // A header line of no known kind: a damaged one, whose value (the
      // title, the rate) is then not read.
      tell("line " + std::to_string(line_) + " of the header not read: " + SHOWN_TEXT(INHALT));
    }
  }
  if (!import_) {
    if (!found) {
      // A file without its source table header is no Samplitude EDL.
      header_refused_ = true;
      SET_IORESULT(0);
      FEHLER(true, "force Samplitude EDL Header!");
      return false;
    }
    if (!frame::READABLE_SAMPLERATE(rate)) {
      header_refused_ = true;
      HEADER_ERROR("ERROR !!  Force Samplerate.", "force Samplerate.\r\n");
      SAMPLERATE = 0;
      return false;
    }
    SAMPLERATE = static_cast<int32_t>(rate);
  } else {
    IMPORT_SAMPLERATE = static_cast<int32_t>(std::clamp<int64_t>(rate, 0, std::numeric_limits<int32_t>::max()));
    if (!ASK_DIFFERENT_SAMPLERATE()) return false;
    scale_ = ImportScale{IMPORT_SAMPLERATE, SAMPLERATE};
  }
  return true;
}

// ---- source table --------------------------------------------------------------

void SamplitudeReader::HDP_LESEN() {
  for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a != nullptr; a = a->NEXT) {
    used_ids_.insert(a->ID);
    max_id_ = std::max(max_id_, a->ID);
  }
  block_ = "in the source table";
  next_line();
  while (!INHALT.empty() && !begins(INHALT, "Track")) {
    const std::string line = INHALT;
    int64_t id = number(line);
    const size_t first = line.find('"');
    const size_t last = line.rfind('"');
    if (!source_line_whole(line, first, last) && last_open_line()) {
      // The entry the file cuts short is not registered.
      ended_inside("in the source table: " + std::to_string(sources_read_) + " of " +
                   std::to_string(sources_declared_) + " entries, the next cut short");
      break;
    }
    ++sources_read_;
    if (first == std::string::npos || last == first) {
      FEHLERSAMMELN("Loading: bad source line: " + line);
    } else {
      // The id alone before the path, and after it the kind or nothing.
      const Columns head = columns(std::string_view(line).substr(0, first), 2);
      std::string_view tail_text = std::string_view(line).substr(last + 1);
      while (!tail_text.empty() && tail_text.front() == ' ') tail_text.remove_prefix(1);
      const bool kind_whole = tail_text.empty() || tail_text == "AUDIO" || tail_text == "VIDEO";
      if (head.size() != 1 || !WHOLE_NUMBER_TEXT(head[0]) || head[0][0] == '-' || !kind_whole)
        damaged_row("a source line", "read as far as it goes");
      // A line without a kind (version 1.5 names none) is a sound file,
      // whatever its extension: the list plays sound of picture files too.
      std::string kind = "AUDIO";
      if (line.size() >= 5) {
        const std::string tail = line.substr(line.size() - 5);
        if (tail == "AUDIO" || tail == "VIDEO") kind = tail;
      }
      const std::string path = line.substr(first + 1, last - first - 1);
      uint8_t multichannel = 0;
      const int64_t line_id = id;
      if (SETDUMMY) {
        std::string dummy = DUMMYST;
        int64_t dummy_id = id;
        int64_t offset = 0;
        PROOF_EXIST(ANFANG_DATEI_ZEIGER, dummy, dummy_id, multichannel, offset, 0, 0, kind, 0);
      }
      AUDIOZEIGER before = ANFANG_DATEI_ZEIGER == nullptr
                               ? nullptr
                               : (ANFANG_DATEI_ZEIGER->LAST ? ANFANG_DATEI_ZEIGER->LAST : ANFANG_DATEI_ZEIGER);
      AUDIODATEI_NEU(ANFANG_DATEI_ZEIGER, path, id, multichannel, 0, std::string(), kind, 0);
      AUDIOZEIGER tail = ANFANG_DATEI_ZEIGER == nullptr
                             ? nullptr
                             : (ANFANG_DATEI_ZEIGER->LAST ? ANFANG_DATEI_ZEIGER->LAST : ANFANG_DATEI_ZEIGER);
      if (tail != nullptr && tail->TYP.empty()) SET_FILE_TYP(tail, kind);
      if (tail != nullptr && tail != before) {
        // An import numbers its files on from the session's count, and a
        // table without kinds would give all of them that one number: each
        // file gets a number no other file has.
        if (import_ && !used_ids_.insert(tail->ID).second) {
          SET_FILE_ID(tail, ++max_id_);
          tail->ORIGID = tail->ID;
          used_ids_.insert(tail->ID);
        }
        max_id_ = std::max(max_id_, tail->ID);
        if (!sources_.emplace(line_id, tail).second)
          tell("line " + std::to_string(line_) + ": source " + std::to_string(line_id) +
               " is listed a second time, its clips play the file listed first: " + SHOWN_TEXT(line));
      }
    }
    if (!next_line()) break;
    progress();
  }
  // The empty line after the table, or a track, ends it.
  if (at_end())
    ended_inside("in the source table: " + std::to_string(sources_read_) + " of " + std::to_string(sources_declared_) +
                 " entries");
  else if (sources_read_ != sources_declared_)
    tell("the source table holds " + std::to_string(sources_read_) + " entries, its header counts " +
         std::to_string(sources_declared_));
  block_.clear();
}

// ---- tracks and events ------------------------------------------------------------

void SamplitudeReader::TRACKLESEN_SAMP() {
  if (!begins(INHALT, "Track ")) return;
  const std::string line = INHALT;
  ++TRACKANZAHL;
  progress();
  TRACKZEIGER t = nullptr;
  APPENDTRACK(ANFANGTRACKZEIGER, t);
  t->INDEX = TRACKANZAHL;
  const Columns number_col = columns(std::string_view(line).substr(6), 1);
  const int64_t track_number = number(std::string_view(line).substr(6));
  if (!tracks_.emplace(track_number, t).second)
    tell("line " + std::to_string(line_) + ": a second track " + std::to_string(track_number) +
         ", the curves of that number go to the first: " + SHOWN_TEXT(line));

  // The name lies between the first and the last double quote; solo and
  // mute follow the last quote, so a colon in the name changes nothing.
  const size_t first = line.find('"');
  const size_t last = line.rfind('"');
  std::string name;
  size_t rest_at = 0;
  if (first != std::string::npos && last != first) {
    name = line.substr(first + 1, last - first - 1);
    rest_at = last + 1;
  } else {
    const size_t colon = line.find(':');
    rest_at = colon == std::string::npos ? line.size() : colon + 1;
  }
  const std::string_view rest = std::string_view(line).substr(rest_at);
  const size_t c1 = rest.find(':');
  const size_t c2 = c1 == std::string_view::npos ? c1 : rest.find(':', c1 + 1);
  auto flag_after = [&](size_t colon) -> uint8_t {
    if (colon == std::string_view::npos) return 0;
    const auto col = columns(rest.substr(colon + 1));
    return !col.empty() && number(col[0]) != 0 ? 1 : 0;
  };
  t->SOLO = flag_after(c1);
  t->MUTE = flag_after(c2);
  // The written form: the number and its colon, the quoted name, then
  // "Solo:" and "Mute:" with their flags.
  const Columns flags = columns(rest);
  const std::string_view number_text = number_col[0];
  if (number_text.size() < 2 || number_text.back() != ':' ||
      !WHOLE_NUMBER_TEXT(number_text.substr(0, number_text.size() - 1)) || first == std::string::npos ||
      last == first || flags.size() != 4 || flags[0] != "Solo:" || !WHOLE_NUMBER_TEXT(flags[1]) || flags[2] != "Mute:" ||
      !WHOLE_NUMBER_TEXT(flags[3]))
    damaged_row("a track line", "read as far as it goes");
  ENTFERNE_ZEICHEN(name, '"');
  t->NAME = name;
  t->POSITION = TRACKANZAHL;
  t->STEREOSPLIT = 0;
  t->TYP = "AUDIO";
  EVENTLESEN_SAMP(t, t->STEREOSPLIT);
  if (t->STEREOSPLIT) {
    ++STEREO_TRACK;
    t->FORMAT = "stereo";
  } else {
    t->FORMAT = "mono";
  }
}

void SamplitudeReader::EVENTLESEN_SAMP(TRACKZEIGER track, uint8_t& stereo) {
  block_ = "in the clip table of track " + std::to_string(track->POSITION);
  const std::string section = "a clip row of track " + std::to_string(track->POSITION);
  int32_t index = 0;
  // The column titles and the rule line, before the first row: two lines
  // that begin with "#" (a damaged one is told with the rows).
  int titles = 0;
  bool rows = false;
  for (;;) {
    if (!next_line()) {
      // The end of the file before the empty line that ends the table.
      ended_inside(block_);
      return;
    }
    // A row ends the table when it is empty or begins a section.
    if (INHALT.empty()) {
      block_.clear();
      return;
    }
    if (!rows && titles < 2 && INHALT[0] == '#' && !begins(INHALT, "#Volume/Pan curves")) {
      ++titles;
      // The rule line run together with the first row (its line end
      // damaged) would hide that row.
      if (begins(INHALT, "#-") && !rule_line(INHALT))
        damaged_row("the rule line of the clip table of track " + std::to_string(track->POSITION),
                    "no clip made of it");
      continue;
    }
    if (begins(INHALT, "Track") || INHALT[0] == '#' || begins(INHALT, "Volume for Track") ||
        begins(INHALT, "Pan for Track") || begins(INHALT, "Markerlist")) {
      keep();
      block_.clear();
      return;
    }
    if (BreakFlag) return;
    row_.assign(INHALT);
    const std::string& line = row_;
    const Columns col = columns(line);
    const size_t name_at = col.end;
    const std::ptrdiff_t name_quotes =
        std::count(line.begin() + static_cast<std::ptrdiff_t>(name_at), line.end(), '"');
    // The file's last line without its line end, cut before the name's
    // closing quote, is the end of the file that cut it: the clip is left
    // out and told with the end.
    if (left_out_cut(col.size() == Columns::kMax && name_quotes >= 2 && name_quotes % 2 == 0 && line.back() == '"',
                     "a clip row"))
      return;
    // A row begins with the number of its source: a line that does not is
    // no clip row (a damaged title, a row broken in two), and no clip is
    // made of it.
    if (!WHOLE_NUMBER_TEXT(col[0])) {
      damaged_row(section, "no clip made of it");
      continue;
    }
    rows = true;
    // A row with a column that is not of its form (missing, no number,
    // not quoted) is read as far as it goes, and told.
    bool whole = col.size() == Columns::kMax && decimal_number(col[6]) && quoted(col[11]) && quoted(col[14]) &&
                 quoted_texts(std::string_view(line).substr(name_at)) == 1;
    for (size_t i : {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 12, 13}) whole = whole && WHOLE_NUMBER_TEXT(col[i]);
    if (!whole) damaged_row(section, "read as far as it goes");
    ++CLIPANZAHL;
    PUMP();
    progress();

    EVENTZEIGER c = nullptr;
    NEWCLIP(c);
    c->NEXT = c->PREV = nullptr;
    auto at = [&](size_t i) -> std::string_view { return col[i]; };

    const int64_t line_id = number(at(0));
    c->PLAYIN = position(at(2));
    c->PLAYOUT = position(at(3));
    c->RECIN = scale_(number(at(4)));
    c->RECOUT = scale_(number(at(5)));
    // Lengths that differ by one or two samples are rounding (the editing
    // program's, or an import's at another rate): the timeline takes the
    // source length.
    const int64_t d = clamp_time(static_cast<__int128>(c->PLAYOUT) - c->PLAYIN -
                                 (static_cast<__int128>(c->RECOUT) - c->RECIN));
    if (d != 0 && d >= -2 && d <= 2) c->PLAYOUT = clamp_time(static_cast<__int128>(c->PLAYIN) + c->RECOUT - c->RECIN);

    if (CLIPANZAHL == 1 || c->PLAYIN < PROJSTART) PROJSTART = c->PLAYIN;
    if (c->PLAYOUT > PROJENDE) PROJENDE = c->PLAYOUT;

    if (c->has_volume()) c->set_volume().LWNAME.clear();
    c->TYP.clear();
    c->PFAD.clear();
    c->USED = 1;
    c->PHASEINVERT = 0;

    // The media file of the source line the row names.
    auto src = sources_.find(line_id);
    if (src == sources_.end())
      tell("line " + std::to_string(line_) + ": the clip names source " + std::to_string(line_id) +
           ", which the source table does not list; it plays the placeholder: " + SHOWN_TEXT(line));
    int64_t id = line_id;
    if (src != sources_.end()) id = src->second->ID - (IMPORT != 0 ? PREIMPORT_AUDIODATEIANZAHL : 0);
    uint8_t multichannel = 0;
    int64_t offset = AUDIO_OFFSET;
    // The kind of the source line's file picks it out: video files are
    // numbered apart from audio files, so a number may name one of each.
    const std::string kind = src != sources_.end() ? src->second->TYP : std::string();
    PROOF_EXIST(ANFANG_DATEI_ZEIGER, c->PFAD, id, multichannel, offset, c->RECIN, c->RECOUT, kind, 0);
    c->DATEIID = id;
    if (c->PLAYOUT - c->PLAYIN != c->RECOUT - c->RECIN) {
      const int64_t diff = clamp_time(static_cast<__int128>(c->PLAYOUT) - c->PLAYIN -
                                      (static_cast<__int128>(c->RECOUT) - c->RECIN));
      FEHLERSAMMELN("Loading: Resampling at " + std::to_string(c->DATEIID) + " " + c->PFAD + " " +
                    WANDEL_SAMPLESTOTC(false, clamp_time(static_cast<__int128>(c->PLAYIN) + OFFSET), SAMPLERATE) +
                    " " + std::to_string(diff));
    }
    c->ORIGDATEIID = c->DATEIID;
    if (src != sources_.end()) c->TYP = src->second->TYP;
    // A track is a picture track while every clip of it is a picture clip;
    // one sound clip makes it a sound track (the clips keep their kinds).
    if (c->TYP == "VIDEO") {
      if (track->CLIPLISTE == nullptr) track->TYP = "VIDEO";
    } else if (!c->TYP.empty()) {
      track->TYP = "AUDIO";
    }
    if (stereo == 0) stereo = multichannel;
    c->MULTICHANNEL = multichannel;

    c->GAIN = fixed(real(at(6)), 3);
    c->MUTE = LESEZAHL(at(7));
    c->LOCK = LESEZAHL(at(8));
    c->FADEIN = scale_.length32(number(at(9)));
    c->FADEINSTAERKE = clamp32(number(at(10)));
    c->FADEINKURVE = curve(at(11));
    c->FADEOUT = scale_.length32(number(at(12)));
    c->FADEOUTSTAERKE = clamp32(number(at(13)));
    c->FADEOUTKURVE = curve(at(14));
    if (c->FADEIN != 0) ++FADEINS; else ++HARDCUTS;
    if (c->FADEOUT != 0) ++FADEOUTS; else ++HARDCUTS;

    // The name is the rest of the row after the fifteen columns.
    std::string name = after_first_quote(std::string_view(line).substr(name_at));
    PROOFMAXGAIN(c->GAIN);
    ENTFERNE_ZEICHEN(name, '"');
    c->NAME = name;
    c->ORIGNAME = name;
    c->CLIPINDEX = index++;
    EINFUEGEN_CLIP_SORTIERT(order_, track, c);
  }
}

// ---- volume and pan --------------------------------------------------------------------

void SamplitudeReader::GAINLISTELESEN_SAMP() {
  TRACKZEIGER target = nullptr;
  bool have_target = false;
  // kind 0: outside a block, 1: volume rows, 2: pan rows
  int kind = 0;
  // The title lines of the block read so far, and whether a row came.
  int titles = 0;
  bool rows = false;
  // The decimals of the block's row before (of the form every writer
  // gives a value, at least 2): a last line with fewer stops inside its
  // value.
  std::size_t decimals = 2;
  // The blocks read, by kind and track number: a second block of a track
  // is told (its points join the first's).
  std::set<std::pair<int64_t, bool>> blocks;
  while (next_line()) {
    if (begins(INHALT, "Markerlist")) {
      end_stray();
      keep();
      block_.clear();
      return;
    }
    const bool volume = begins(INHALT, "Volume for Track");
    if (volume || begins(INHALT, "Pan for Track")) {
      end_stray();
      // Each block goes to the track whose "Track n:" line has its number
      // (a pan block stands after its track's volume block, or alone).
      const std::string_view number_text = std::string_view(INHALT).substr(volume ? 16 : 13);
      const int64_t n = number(number_text);
      const Columns form = columns(number_text);
      if (form.size() != 1 || form[0].size() < 2 || form[0].back() != ':' ||
          !WHOLE_NUMBER_TEXT(form[0].substr(0, form[0].size() - 1)))
        damaged_row(volume ? "a volume block's title" : "a pan block's title", "read as far as it goes");
      else if (!blocks.insert({n, volume}).second)
        tell("line " + std::to_string(line_) + ": a second " + (volume ? "volume" : "pan") + " block for track " +
             std::to_string(n) + ", its points join the first's: " + SHOWN_TEXT(INHALT));
      block_ = (volume ? "in the volume curve of track " : "in the pan curve of track ") + std::to_string(n);
      // A pan block whose number names no track keeps the track of the
      // volume block before it: the blocks come in pairs.
      auto it = tracks_.find(n);
      if (it != tracks_.end()) {
        have_target = true;
        target = it->second;
      } else if (volume || !have_target) {
        have_target = false;
        target = nullptr;
      }
      if (!have_target) FEHLERSAMMELN("Loading: no track for \"" + INHALT + "\"");
      else if (volume) ui().status(0, "read volume automation track " + std::to_string(target->POSITION) + "...");
      kind = volume ? 1 : 2;
      titles = 0;
      rows = false;
      decimals = 2;
      continue;
    }
    if (kind != 0 && !rows && titles < 2 && !INHALT.empty() && INHALT[0] == '#') {
      ++titles;
      if (begins(INHALT, "#-") && !rule_line(INHALT))
        damaged_row("the rule line of a curve block", "no point made of it");
      continue;
    }
    if (INHALT.empty() || INHALT[0] == '#') {
      kind = 0;
      block_.clear();
      continue;
    }
    if (kind == 0) {
      stray();
      continue;
    }
    // A row of a block without its track is still checked for the end of
    // the file inside it.
    const auto col = columns(INHALT);
    const std::size_t row_decimals = col.size() > 1 ? decimals_of(col[1]) : 0;
    if (left_out_cut(col.size() > 1 && row_decimals >= decimals, kind == 1 ? "a volume point" : "a pan point")) break;
    decimals = std::max<std::size_t>(row_decimals, 2);
    const char* section = kind == 1 ? "a volume point" : "a pan point";
    // A point is a position and a value; a line without a position makes
    // none.
    if (col.empty() || !WHOLE_NUMBER_TEXT(col[0])) {
      damaged_row(section, "no point made of it");
      continue;
    }
    rows = true;
    if (col.size() != 2 || !decimal_number(col[1])) damaged_row(section, "read as far as it goes");
    if (!have_target) continue;
    const int64_t pos = position(col[0]);
    const double v = real(col.size() > 1 ? col[1] : std::string_view());
    ++GAINPOINTS;
    progress();
    if (kind == 1) {
      GAINZEIGER g = nullptr;
      APPENDGAIN(target->GAINLISTE, g);
      g->POSITION = pos;
      g->VALUE = fixed(v, 3);
      PROOFMAXAUTOMATIONGAIN(g->VALUE);
    } else {
      PANZEIGER p = nullptr;
      APPENDPAN(target->PANLISTE, p);
      p->POSITION = pos;
      p->VALUE = fixed((1.0 - v) * 100.0, 5);
    }
  }
  end_stray();
  // A curve block ends at an empty line; the end of the file cut it.
  if (kind != 0) ended_inside(block_);
  block_.clear();
}

// ---- markers ------------------------------------------------------------------------------

void SamplitudeReader::MARKERLISTELESEN_SAMP() {
  if (!begins(INHALT, "Markerlist")) return;
  block_ = "in the marker list";
  // Its two title lines come before the rows; the rule line under the
  // titles is as long as they are.
  if (!next_line()) {
    ended_inside("in the marker list, before its rows");
    return;
  }
  const std::size_t titles = INHALT.size();
  if (!next_line() || (INHALT.size() < titles && last_open_line())) {
    ended_inside("in the marker list, before its rows");
    return;
  }
  if (!rule_line(INHALT)) damaged_row("the rule line of the marker list", "no marker made of it");
  // The list is the last of the file: it runs to the end, an empty line
  // among its rows ends nothing.
  while (next_line() && INHALT.empty()) {
  }
  if (at_end()) return;
  if (import_ && MARKERANZAHL != 0 && !ASK_MARKER_MERGE()) return;
  static const char* const kTypes[] = {"Marker", "CD Track", "CD Sub ID", "CD Pause", "CD End", "In Source"};
  // The fewest quotes of the rows before (an ISRC between quotes, then the
  // name; a row without an ISRC has only the name's): a last line with
  // fewer stops before its name is through.
  std::ptrdiff_t quotes = -1;
  do {
    if (INHALT.empty()) continue;
    const std::string line = INHALT;
    const std::ptrdiff_t row_quotes = std::count(line.begin(), line.end(), '"');
    // A row of one quoted text whose text is empty stops after the ISRC
    // column's quotes where the name comes next.
    const bool empty_only = row_quotes == 2 && line.size() >= 2 && line[line.size() - 2] == '"';
    if (left_out_cut(row_quotes >= std::max<std::ptrdiff_t>(quotes, 2) && row_quotes % 2 == 0 && line.back() == '"' &&
                         !empty_only,
                     "a marker row"))
      break;
    const auto col = columns(line);
    // A marker row begins with its position: a line that does not makes
    // no marker.
    if (col.empty() || !WHOLE_NUMBER_TEXT(col[0])) {
      damaged_row("a marker row", "no marker made of it");
      continue;
    }
    quotes = quotes < 0 ? row_quotes : std::min(quotes, row_quotes);
    // The position, the type, then the quoted ISRC of a CD track (or
    // blanks) and the quoted name.
    const std::size_t after_type =
        col.size() > 1 ? static_cast<std::size_t>(col[1].data() - line.data()) + col[1].size() : line.size();
    std::string_view texts = std::string_view(line).substr(after_type);
    while (!texts.empty() && texts.front() == ' ') texts.remove_prefix(1);
    const int texts_count = quoted_texts(texts);
    const bool whole = col.size() > 2 && WHOLE_NUMBER_TEXT(col[1]) && (texts_count == 1 || texts_count == 2);
    if (!whole) damaged_row("a marker row", "read as far as it goes");
    MARKERZEIGER m = nullptr;
    APPENDMARKER(ANF_MARK_ZEIGER, m);
    progress();
    m->POSITION = position(col.empty() ? std::string_view() : col[0]);
    m->LENGTH = 0;
    const int64_t type = col.size() > 1 ? number(col[1]) : -1;
    m->TYP = type >= 0 && type <= 5 ? kTypes[type] : "";
    std::string name = after_first_quote(line);
    if (type == 1 && std::count(line.begin(), line.end(), '"') >= 4) {
      // Two quoted texts: the ISRC, then the name.
      const size_t q1 = line.find('"');
      const size_t q2 = line.find('"', q1 + 1);
      const size_t q3 = line.find('"', q2 + 1);
      m->ISRC = line.substr(q1 + 1, q2 - q1 - 1);
      name = q3 + 1 < line.size() ? line.substr(q3 + 1, line.size() - q3 - 2) : std::string();
    }
    ENTFERNE_ZEICHEN(name, '"');
    if (import_ && PREFIX_IMPORT) name = "IMPORT " + name;
    m->NAME = name;
    m->MARKERID = 0;
    m->INDEX = MARKERANZAHL;
    m->IMPORTED = import_ ? 1 : 0;
  } while (next_line());
}

bool SamplitudeReader::run() {
  telling_ = true;
  if (!header()) return false;
  HDP_LESEN();
  // Up to the first track or the automation. A curve block is read
  // wherever the list puts it (a list may write pan blocks alone, without
  // the title of the curves): none is passed over unread.
  const auto curves = [] {
    return begins(INHALT, "#Volume/Pan curves") || begins(INHALT, "Volume for Track") ||
           begins(INHALT, "Pan for Track");
  };
  // The tracks, up to the curves or the markers; a line of text between
  // the tracks belongs to no section (a track line whose title is damaged,
  // with its rows) and is told.
  while (!at_end() && !BreakFlag) {
    if (curves() || begins(INHALT, "Markerlist")) break;
    if (begins(INHALT, "Track ")) {
      end_stray();
      TRACKLESEN_SAMP();
    } else if (!INHALT.empty()) {
      stray();
    }
    if (!next_line()) break;
  }
  end_stray();
  if (curves()) {
    if (!begins(INHALT, "#Volume/Pan curves")) keep();
    GAINLISTELESEN_SAMP();
    next_line();
  }
  if (begins(INHALT, "Markerlist")) MARKERLISTELESEN_SAMP();
  if (told_ > kToldOneByOne)
    FEHLERSAMMELN("Loading: " + std::to_string(told_ - kToldOneByOne) +
                  " more damaged or unknown lines, not told one by one");
  tell_list_end();
  return true;
}

// A list has no end mark of its own, and a last line without its line end
// is a whole line, blanks after the last line end no line at all: one that
// ends inside a block a whole file closes or inside a row's values was cut
// short. Told once, with the line it ends in and the block.
void SamplitudeReader::tell_list_end() {
  // A last line that begins a section's title and stops there is the
  // title cut short.
  if (cut_inside_.empty() && !last_line_.empty() && LAST_LINE_OPEN(f_)) {
    static constexpr std::string_view kTitles[] = {"Source Table Entries: ", "Track ", "#Volume/Pan curves",
                                                   "Volume for Track ", "Pan for Track ", "Markerlist:"};
    for (const std::string_view title : kTitles)
      if (last_line_.size() < title.size() && title.substr(0, last_line_.size()) == last_line_)
        ended_inside("in the title line \"" + last_line_ + "\"");
  }
  if (cut_inside_.empty()) return;
  FEHLERSAMMELN(CUT_LIST_TEXT(LAST_LINE_NUMBER(f_), LAST_LINE_OPEN(f_), cut_inside_));
}

}  // namespace

bool READ_SAMPLITUDE_EDL(ByteSource& source, bool import, bool* header_refused) {
  source.skip_bom();
  SamplitudeReader reader(source, import);
  const bool ok = reader.run();
  if (header_refused != nullptr) *header_refused = reader.header_refused();
  return ok;
}

// ---- commands ----------------------------------------------------------------------------

Outcome LOAD_SAMPLITUDE_EDL(const std::string& drop_file) {
  LoadParams p;
  p.select_text = "select a SAMPLITUDE-EDL file...          ";
  p.filter = frame::SAMPLITUDE_EDL.open_filter;
  p.title = "Open Samplitude EDLs";
  p.options_caption = "Set options to load Samplitude EDL";
  p.format_tab = OptionTab::Samplitude;
  p.working_text = "loading EDL ...";
  p.header_test = [](ByteSource& s) {
    s.skip_bom();
    return SamplitudeReader(s, false).header_test();
  };
  return RUN_LOAD(p, drop_file, [](ByteSource& s) { return READ_SAMPLITUDE_EDL(s, false); });
}

Outcome IMPORT_SAMPLITUDE_EDL(const std::string& file) {
  LoadParams p;
  p.select_text = "select a SAMPLITUDE-EDL to import...          ";
  p.filter = frame::SAMPLITUDE_EDL.open_filter;
  p.title = "Import Samplitude EDLs";
  p.options_caption = "Set options to load EDL";
  p.working_text = "import EDL ...";
  p.imported_prefix = "...";
  p.imported_suffix = "is imported";
  // The import flag is set once the file has passed the header test: a
  // file that is no Samplitude EDL leaves it as it was. (A different
  // sample rate answered No leaves it set.)
  p.header_test = [](ByteSource& s) {
    s.skip_bom();
    return SamplitudeReader(s, true).header_test();
  };
  const uint8_t import_before = IMPORT;
  return RUN_IMPORT(
      p,
      [import_before](ByteSource& s) {
        bool refused = false;
        const bool ok = READ_SAMPLITUDE_EDL(s, true, &refused);
        if (refused) IMPORT = import_before;
        return ok;
      },
      file);
}

}  // namespace edl
