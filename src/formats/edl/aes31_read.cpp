// The AES31 ADL reader. Reads the source bytes token by token (LESE_AES)
// and builds tracks, media files (through the media registry), clips with
// fades, gain and names, markers and automation.
//
// Globals written: EDL_VERSION, SOURCEEDLNAME, SAMPLERATE, FRAMERATE,
// PROJECT_BITRATE, FRAMERATE_INDICATOR, FRAME_SAMPLES, DESTINATION_OFFSET,
// SOURCE_OFFSET, SOURCE_OFFSET_STRING, OFFSET (a load), IMPORT_SAMPLERATE
// and IMPORT_FRAMERATE (an import), INHALT, AUDIO_OFFSET, the track, clip,
// marker and fade counters, PROJSTART, PROJENDE, EVENTINDEX, GAINPOINTS,
// and the list heads ANFANGTRACKZEIGER, ANFANG_DATEI_ZEIGER,
// ANF_MARK_ZEIGER.
//
// An import keeps the session's rates and offsets: its times are read at
// the file's own rates, rescaled to the session's sample rate and shifted
// by the file's start minus OFFSET, so the clips loaded before stay where
// they are.
#include "formats/edl/aes31_read.h"
#include "formats/frame/time_limits.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>

#include "formats/frame/clip_order.h"
#include "formats/frame/format_names.h"
#include "formats/frame/frame_text.h"
#include "formats/frame/list_end.h"
#include "model/arena.h"
#include "model/dateinamen.h"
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

// ---- rate tables -------------------------------------------------------------

char AES31_FRAMERATE_INDICATOR(int32_t fr) {
  switch (fr) {
    case 24: return '=';
    case 25: return '.';
    case 30: return '|';
    case 75: return '*';
    default: return 0;
  }
}

char AES31_SAMPLERATE_INDICATOR(int32_t sr) {
  switch (sr) {
    case 31968: return '\'';
    case 32000: return '=';
    case 32032: return '"';
    case 44056: return '~';
    case 44100: return '|';
    case 44144: return '^';
    case 47952: return '-';
    case 48000: return '/';
    case 48048: return '+';
    case 88111: return '?';
    case 88200: return '@';
    case 88288: return '$';
    case 95904: return '&';
    case 96000: return '*';
    case 96096: return '#';
    default: return 0;
  }
}

bool AES31_READABLE_SAMPLERATE(int32_t sr) {
  static constexpr int32_t kRates[] = {44056, 44100, 44144, 47952, 48000, 48048,
                                       88111, 88200, 88288, 95904, 96000, 96096};
  return std::find(std::begin(kRates), std::end(kRates), sr) != std::end(kRates);
}

bool AES31_RATES_WRITABLE() {
  if (AES31_SAMPLERATE_INDICATOR(SAMPLERATE) == 0) {
    SET_IORESULT(0);
    FEHLER(true, "force Samplerate.\r\n");
    return false;
  }
  if (AES31_FRAMERATE_INDICATOR(FRAMERATE) == 0) {
    SET_IORESULT(0);
    FEHLER(true, "force framerate.\r\n");
    return false;
  }
  return true;
}

namespace {

// Numbers of a file (ids, track numbers) are kept where adding a count to
// them cannot overflow.
constexpr int64_t kNumberLimit = INT64_C(1) << 53;
int64_t clamp_number(int64_t v) {
  if (v > kNumberLimit) return kNumberLimit;
  if (v < -kNumberLimit) return -kNumberLimit;
  return v;
}

int32_t clamp_length(int64_t v) {
  if (v < 0) return 0;
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

bool ieq(const std::string& a, const char* b) {
  const std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// "(Entry)" in any letter case; the length is asked first, as most tokens
// of a list are compared with it.
bool is_entry_keyword(const std::string& t) {
  return t.size() == 7 && (std::string_view(t) == std::string_view("(Entry)") || ieq(t, "(Entry)"));
}

// The section tags: every header key search stops at them.
bool is_section_tag(const std::string& t) {
  return t == "<TRACKLIST>" || t == "<SOURCE_INDEX>" || t == "<EVENT_LIST>" || t == "<NUENDO_CUELIST>" ||
         t == "<FADER_LIST>" || t == "<MUTE_LIST>" || t == "<PAN_LIST>" || t == "</ADL>";
}

// A token of a tag's form: "<" and ">" around a name; a closing tag has
// "/" after its "<".
bool tag_form(const std::string& t) { return t.size() >= 3 && t.front() == '<' && t.back() == '>'; }
bool closing_tag(const std::string& t) { return tag_form(t) && t[1] == '/'; }

// The header's blocks, read by their keys alone: their lines are passed
// over by the section loop.
bool header_block(const std::string& t) {
  return t == "<VERSION>" || t == "<PROJECT>" || t == "<SEQUENCE>" || t == "<SYSTEM>";
}

// A marker line begins with its time.
bool time_form(const std::string& t) { return !t.empty() && t[0] >= '0' && t[0] <= '9'; }

bool all_digits(const std::string& t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A token as a message quotes it: a control byte or DEL as "\xNN", a long
// token cut after 40 bytes.
std::string shown(const std::string& t) { return SHOWN_TEXT(t, 40); }

// A token that begins a line of its own (a line keyword or a tag): field
// skips do not run past it, so a short line costs no following line.
bool is_keyword(const std::string& t) {
  if (t.empty()) return false;
  if (t[0] == '<') return true;
  if (t[0] != '(') return false;
  static const char* const kLineKeys[] = {"(Entry)", "(Infade)", "(Outfade)", "(Xfade)", "(Gain)", "(Rem)",
                                          "(Index)", "(T)",      "(Track)",   "(FP)",    "(PP)",   "(MP)"};
  for (const char* k : kLineKeys)
    if (ieq(t, k)) return true;
  return false;
}

// A quoted text: from after its first double quote to before its last
// character, then cleaned as a name. A token without quote is taken whole.
std::string quoted_name(const std::string& tok) {
  std::string s;
  const std::size_t q = tok.find('"');
  if (q == std::string::npos) s = tok;
  else s = TEIL(tok, static_cast<int64_t>(q) + 2, static_cast<int64_t>(tok.size()) - static_cast<int64_t>(q) - 2);
  ENTFERNE_ZEICHEN(s, '"');
  return s;
}

// The text between the first and the second double quote.
std::string between_quotes(const std::string& tok) {
  const std::size_t a = tok.find('"');
  if (a == std::string::npos) return {};
  const std::size_t b = tok.find('"', a + 1);
  return b == std::string::npos ? tok.substr(a + 1) : tok.substr(a + 1, b - a - 1);
}

// A quoted text as it stands between its quotes, a bare token whole.
std::string between_quotes_or_all(const std::string& tok) {
  return tok.find('"') == std::string::npos ? tok : between_quotes(tok);
}

// Whether tok is the keyword kw (in any letter case) or kw with one byte
// damaged: one byte another, one byte more at its start or end (a blank
// that became a character), or its first or last byte gone (a parenthesis
// that became a separator).
bool near_keyword(const std::string& tok, std::string_view kw) {
  const auto same = [](char x, char y) {
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    return x == y;
  };
  const auto equal = [&same](std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same);
  };
  const std::string_view t(tok);
  if (t.size() == kw.size()) {
    std::size_t other = 0;
    for (std::size_t i = 0; i < t.size(); ++i) other += same(t[i], kw[i]) ? 0 : 1;
    return other <= 1;
  }
  if (t.size() == kw.size() + 1) return equal(t.substr(1), kw) || equal(t.substr(0, kw.size()), kw);
  if (t.size() + 1 == kw.size() && kw.size() >= 3) return equal(t, kw.substr(1)) || equal(t, kw.substr(0, t.size()));
  return false;
}

// The file keyword of a source line, or a token in its place that is it
// damaged.
bool file_keyword(const std::string& t) { return t == "(F)" || (t.size() >= 2 && near_keyword(t, "(F)")); }

// A source's number: its digits, or the digits of a token whose one byte
// before or after them is damaged (a blank that became a character).
// False when the token holds no such number.
bool source_number(const std::string& t, int64_t& v) {
  std::string digits = t;
  if (!all_digits(digits) && t.size() >= 2) {
    if (all_digits(t.substr(1))) digits = t.substr(1);
    else if (all_digits(t.substr(0, t.size() - 1))) digits = t.substr(0, t.size() - 1);
  }
  if (!all_digits(digits) || digits.size() > 15) return false;
  v = STRTOVAL(digits);
  return true;
}

class Aes31Reader {
 public:
  Aes31Reader(ByteSource& f, bool import) : f_(f), import_(import), size_(f.size()) {}

  bool run();
  // The header alone: the test before the session is touched.
  bool header_test() { return header(); }

 private:
  // ---- tokens
  // INHALT := the next token; false at the end of the input. A token put
  // back is returned once more.
  bool next() {
    if (pending_) {
      pending_ = false;
      return true;
    }
    if (eof_) {
      INHALT.clear();
      return false;
    }
    LESE_AES_INTO(f_, INHALT);
    token_end_ = f_.pos();
    if (INHALT.empty() && NUMREAD == 0) {
      eof_ = true;
      return false;
    }
    if (INHALT[0] == '"') cut_at_damaged_line_end();
    return true;
  }
  // A quoted text runs to the end of its line. Where the line's end is
  // damaged (a byte in its place that ends no line) the text runs on
  // into the next line: the text ends after its closing quote, and the
  // reading goes on at the next line's first token.
  void cut_at_damaged_line_end();
  void put_back() { pending_ = true; }
  // Reads the value after a key; a tag in its place is put back.
  std::string value() {
    if (!next()) return {};
    if (is_section_tag(INHALT)) {
      put_back();
      return {};
    }
    return INHALT;
  }
  // Skips tokens up to key; stops (false) at the end and at a section tag,
  // which is put back for the section loop.
  bool seek_key(const char* key) {
    while (next()) {
      if (INHALT == key) return true;
      if (is_section_tag(INHALT)) {
        put_back();
        return false;
      }
    }
    return false;
  }
  // seek_key for a key a list may leave out: when it is not there, reading
  // goes on from where the search began.
  bool seek_optional_key(const char* key) {
    const Place here = place();
    if (seek_key(key)) return true;
    back_to(here);
    return false;
  }
  // Where the reading stands, to come back to after a look ahead.
  struct Place {
    uint64_t at, token_end;
    bool pending, eof;
    std::string token;
  };
  Place place() const { return {f_.pos(), token_end_, pending_, eof_, INHALT}; }
  void back_to(const Place& p) {
    if (!f_.seek(p.at)) return;
    pending_ = p.pending;
    eof_ = p.eof;
    INHALT = p.token;
    token_end_ = p.token_end;
  }
  // The line of the token read last.
  uint64_t token_line() { return lines_.line_before(f_, token_end_); }
  // Skips up to n fields of a line, never past a keyword.
  void skip_fields(int n) {
    for (int i = 0; i < n; ++i) {
      if (!next()) return;
      if (is_keyword(INHALT)) {
        put_back();
        return;
      }
    }
  }

  // ---- times
  // A length (or a source time) at the file's rates, in session samples.
  int64_t length(const std::string& tc) const {
    return scale_(WANDEL_TC_AT(tc, file_rate_, file_fps_));
  }
  // A timeline position: a length placed on the session's time line.
  int64_t position(const std::string& tc) const { return clamp_time(static_cast<__int128>(length(tc)) + shift_); }

  void progress() {
    if (size_ == 0) return;
    const int pct = static_cast<int>(static_cast<uint64_t>(f_.pos()) * 100 / size_);
    if (pct != last_progress_) {
      last_progress_ = pct;
      ui().progress(pct);
    }
  }

  // ---- header and sections
  bool header();
  void section_loop();
  bool read_section(const std::string& tag);
  bool other_token(const std::string& token);
  bool read_by_form(const std::string& token);
  // Whether the token read is the keyword of an entry (see the routine).
  bool entry_head();
  // Whether the token read is the keyword of a source line (see the routine).
  bool source_head();
  void TRACKNAMEN_LESEN_AES();
  void SOURCE_INDEX_AES();
  void SAMMLETRACKSAES31();
  void LESE_EDITS_AES();
  void LESE_NUENDO_MARKER_AES();
  enum class Automation { Fader, Pan, Mute };
  void LESE_AUTOMATION_AES(Automation kind);
  void LESE_FADER_AES() { LESE_AUTOMATION_AES(Automation::Fader); }
  void LESE_PAN_AES() { LESE_AUTOMATION_AES(Automation::Pan); }
  void LESE_MUTES_AES() { LESE_AUTOMATION_AES(Automation::Mute); }
  void JOIN_CHANNEL_PAIRS();

  // The track with this POSITION, the last one found tested first.
  TRACKZEIGER track_at(int64_t pos);
  // Marks the tracks after the first of an entry's destination range as
  // the range's further channels (ADLCHANNEL).
  void mark_range(TRACKZEIGER head, int64_t first, int64_t last);
  void index_tracks();
  void fade(bool in, EVENTZEIGER c);
  std::string gain_by_form();
  // The file record of this id (as the registry numbers it: an import
  // shifts a list's source indexes); nullptr before it is registered.
  AUDIOZEIGER file_of(int64_t id);
  // The clip registered with its file (the placeholder for a silent one),
  // counted and put into its track's list; file is its file's record
  // where it was looked up already.
  void place_clip(EVENTZEIGER c, TRACKZEIGER track, bool silent, AUDIOZEIGER file);

  ByteSource& f_;
  bool import_;
  uint64_t size_;
  bool pending_ = false;
  bool eof_ = false;
  // "</ADL>" was read; the last section opened, for the message of a list
  // cut short.
  bool closed_ = false;
  std::string section_;
  uint64_t token_end_ = 0;  // the source's position after the token read last
  LineCounter lines_;

  // What a token the section loop meets is, by where it stands.
  enum class Where {
    PassedOver,  // in a block passed over on purpose: the header's blocks,
                 // a list the options or an import leave out
    Between,     // after a closing tag, where a section tag belongs
    InList,      // in the list section_ names, after a token its reader did not take
    Unknown,     // in an unknown section
  };
  Where where_ = Where::PassedOver;

  // Tokens where a section tag or a line of a list belongs, told once
  // their run ends (at the next tag, or the next line of the list): an
  // unknown section (a damaged tag, or a tag no reader knows) with what
  // was read of it by its lines' form and what was left out, or a line
  // of a list its reader does not know.
  struct Stray {
    bool open = false;
    bool section = false;
    uint64_t line = 0;
    std::string token, list;
    int64_t left = 0;                  // tokens left out after the first
    std::vector<std::string> read_as;  // lists whose lines were read in it
  };
  Stray stray_;
  void begin_stray(bool section, const std::string& token);
  void end_stray();
  // The entry head asked last (its token's end) and the answer.
  uint64_t head_asked_at_ = UINT64_MAX;
  bool head_answer_ = false;
  int last_progress_ = -1;
  std::string field_[3];  // fields of the entry being read, kept for their storage

  int64_t file_rate_ = 0, file_fps_ = 0;
  ImportScale scale_;
  int64_t shift_ = 0;

  ClipOrder order_;
  TRACKZEIGER last_track_ = nullptr;
  std::unordered_map<int64_t, TRACKZEIGER> by_position_;
  TRACKZEIGER indexed_tail_ = nullptr;
  bool indexed_ = false;
  std::unordered_map<int64_t, AUDIOZEIGER> files_by_id_;
  AUDIOZEIGER files_tail_ = nullptr;

  // Written by this program (its creator key names it).
  bool own_list_ = false;
  // Per track that events land on: whether every one of them plays a pair
  // of channels ("1~2") on that track and the next one.
  std::unordered_map<TRACKZEIGER, bool> pair_events_;

  // Entries of a form the reader does not take (an edit or source type
  // other than "(Cut) I", a destination track 0): counted with the first
  // entry's number, and told in one box each once the list is read (a
  // list of many such entries gives one box, not one per entry).
  struct Repeated {
    int64_t count = 0;
    std::string first;
    void note(const std::string& entry) {
      if (count++ == 0) first = entry;
    }
  };
  Repeated not_cut_, track_zero_, no_channel_;
  void tell(const Repeated& r, const std::string& words, const std::string& what) const;

  // Sources that entries name and the source list does not hold (by their
  // id as the registry keeps it): the line and number of the first entry,
  // and how many entries name it. Told once the lists are read.
  struct Missing {
    uint64_t at = 0;  // the end of the entry's keyword
    std::string entry;
    int64_t source = 0;
    int64_t entries = 0;
  };
  std::map<int64_t, Missing> missing_;
  void tell_missing();
  // The sources of the source list by their numbers in the file, each
  // with where its keyword ends, and the numbers the entries name: a source no entry
  // names is told once the lists are read (a list names the sources its
  // entries play; one left over lost its entries to a damaged number).
  // Both are tables in the order read (16 and 8 bytes an entry), sorted
  // once when told: a large list names hundreds of thousands.
  std::vector<std::pair<int64_t, uint64_t>> sources_;
  std::vector<int64_t> named_sources_;
  bool entries_read_ = false;
};

void Aes31Reader::cut_at_damaged_line_end() {
  const std::string& t = INHALT;
  const auto blank = [](char c) { return c == ' ' || static_cast<unsigned char>(c) < 32; };
  // The closing quote, one byte in the line end's place, then the next
  // line's indent and its first token: a keyword, a tag or a time.
  const std::size_t q = t.find('"', 1);
  if (q == std::string::npos || q + 3 > t.size() || t[q + 1] == ' ' || t[q + 1] == '\t' || t[q + 1] == '"' ||
      !blank(t[q + 2]))
    return;
  std::size_t r = q + 2;
  while (r < t.size() && blank(t[r])) ++r;
  std::size_t e = r;
  while (e < t.size() && !blank(t[e])) ++e;
  const std::string first = t.substr(r, e - r);
  if (first.empty() || !(is_keyword(first) || tag_form(first) || time_form(first))) return;
  // The token's bytes stand in the source as read, before the byte that
  // ended it (and the line feed after a carriage return).
  for (uint64_t back = 0; back <= 2; ++back) {
    if (token_end_ < t.size() + back) break;
    const uint64_t start = token_end_ - t.size() - back;
    if (!f_.seek(start)) break;
    bool same = true;
    for (std::size_t i = 0; i < t.size() && same; ++i) same = f_.get() == static_cast<unsigned char>(t[i]);
    if (!same) continue;
    f_.seek(start + q + 2);
    token_end_ = start + q + 1;
    INHALT.resize(q + 1);
    return;
  }
  f_.seek(token_end_);
}

// ---- header ------------------------------------------------------------------

bool Aes31Reader::header() {
  next();
  if (INHALT != "<ADL>") {
    if (is_section_tag(INHALT)) put_back();
    SET_IORESULT(0);
    FEHLER(true, "force line content! ");
  }
  next();
  if (INHALT != "<VERSION>") {
    if (is_section_tag(INHALT)) put_back();
    SET_IORESULT(0);
    FEHLER(true, "force line content! ");
  }

  // The version and the project title are optional: a list without them
  // (other programs leave the project block out) still has its rates.
  if (seek_optional_key("(VER_ADL_VERSION)")) EDL_VERSION = "AES31 " + value();
  if (seek_optional_key("(VER_CREATOR)")) own_list_ = between_quotes(value()) == AES31_CREATOR;
  if (!import_) LOADED_FILE_MAKER = own_list_ ? FileMaker::ThisProgram : FileMaker::OtherProgram;
  if (seek_optional_key("(PROJ_TITLE)")) {
    const std::string title = value();
    if (!import_) SOURCEEDLNAME = between_quotes(title);
  }

  // Up to the sample rate: a system block in front of the sequence block
  // gives the source offset and the bit depth.
  SOURCE_OFFSET_STRING.clear();
  std::string bits;
  bool have_rate = false;
  while (next()) {
    if (INHALT == "(SEQ_SAMPLE_RATE)") {
      have_rate = true;
      break;
    }
    if (is_section_tag(INHALT)) {
      put_back();
      break;
    }
    if (INHALT == "(SYS_SRC_OFFSET)") SOURCE_OFFSET_STRING = value();
    else if (INHALT == "(SYS_BIT_DEPTH)" && !import_) bits = value();
  }
  const int32_t rate = have_rate ? static_cast<int32_t>(STRTOVAL(LETZTE(value(), 5))) : 0;
  if (!AES31_READABLE_SAMPLERATE(rate)) {
    HEADER_ERROR("ERROR !  force samplerate.", "force Samplerate.\r\n");
    if (import_) IMPORT_SAMPLERATE = 0;  // the session keeps its rate
    else SAMPLERATE = 0;
    return false;
  }
  if (!import_) {
    SAMPLERATE = rate;
    PROJECT_BITRATE = static_cast<int32_t>(STRTOVAL(LETZTE(bits, 5)));
    if (PROJECT_BITRATE != 16 && PROJECT_BITRATE != 24 && PROJECT_BITRATE != 32) PROJECT_BITRATE = 24;
  } else {
    IMPORT_SAMPLERATE = rate;
  }

  const int32_t fps = seek_key("(SEQ_FRAME_RATE)") ? static_cast<int32_t>(STRTOVAL(LETZTE(value(), 2))) : 0;
  const char indicator = AES31_FRAMERATE_INDICATOR(fps);
  if (indicator == 0) {
    HEADER_ERROR("ERROR ! force Framerate.", "force framerate.\r\n");
    if (import_) IMPORT_FRAMERATE = 0;
    else FRAMERATE = 0;
    return false;
  }
  if (!import_) {
    FRAMERATE = fps;
    FRAMERATE_INDICATOR = indicator;
  } else {
    IMPORT_FRAMERATE = fps;
  }
  FRAME_SAMPLES = FRAMERATE != 0 ? SAMPLERATE / FRAMERATE : 0;

  // Every time of the file is read at its own rates.
  file_rate_ = rate;
  file_fps_ = fps;
  scale_ = import_ ? ImportScale{file_rate_, SAMPLERATE} : ImportScale{};

  const int64_t start = seek_key("(SEQ_DEST_START)") ? length(value()) : 0;
  if (!import_) {
    DESTINATION_OFFSET = start;
    SOURCE_OFFSET = SOURCE_OFFSET_STRING.empty() ? 0 : length(SOURCE_OFFSET_STRING);
    OFFSET = DESTINATION_OFFSET;
    shift_ = 0;
  } else {
    shift_ = clamp_time(static_cast<__int128>(start) - OFFSET);
  }
  return true;
}

void Aes31Reader::section_loop() {
  bool have = next();
  while (have) {
    if (INHALT == "</ADL>") {
      end_stray();
      closed_ = true;
      return;
    }
    const std::string token = INHALT;
    const uint64_t after = f_.pos();
    const bool read = is_section_tag(token) ? read_section(token) : other_token(token);
    if (!read) {
      have = next();
      continue;
    }
    // A section reader leaves the token that ended it (a tag it put back
    // is taken here): it is the next token of the loop, unless the reader
    // took nothing past the token it began with.
    pending_ = false;
    if (eof_) break;
    have = true;
    if (f_.pos() == after && INHALT == token) have = next();
  }
  end_stray();
}

// A known section's tag: its reader runs, false when the options or an
// import leave the list out.
bool Aes31Reader::read_section(const std::string& tag) {
  end_stray();
  section_ = tag;
  where_ = Where::InList;
  if (tag == "<TRACKLIST>") TRACKNAMEN_LESEN_AES();
  else if (tag == "<SOURCE_INDEX>") SOURCE_INDEX_AES();
  else if (tag == "<EVENT_LIST>") LESE_EDITS_AES();
  else if (tag == "<NUENDO_CUELIST>" && READ_NUENDO_MARKER) LESE_NUENDO_MARKER_AES();
  else if (tag == "<MUTE_LIST>" && !import_) LESE_MUTES_AES();
  else if (tag == "<FADER_LIST>" && !import_) LESE_FADER_AES();
  else if (tag == "<PAN_LIST>" && !import_) LESE_PAN_AES();
  else {
    where_ = Where::PassedOver;
    return false;
  }
  return true;
}

// A token that is no known section tag. A tag ends the run of tokens
// before it; the line of a list the reader reads is read by its form
// wherever it stands (a list whose tag is damaged is read so); any other
// token is told by where it stands. True when a reader ran.
bool Aes31Reader::other_token(const std::string& token) {
  if (closing_tag(token)) {
    end_stray();
    where_ = Where::Between;
    return false;
  }
  if (tag_form(token)) {
    end_stray();
    if (header_block(token)) {
      where_ = Where::PassedOver;
    } else {
      where_ = Where::Unknown;
      begin_stray(true, token);
    }
    return false;
  }
  if (where_ != Where::PassedOver && read_by_form(token)) return true;
  switch (where_) {
    case Where::PassedOver: break;
    case Where::Between:
      // A damaged section tag.
      where_ = Where::Unknown;
      begin_stray(true, token);
      break;
    case Where::Unknown: ++stray_.left; break;
    case Where::InList:
      if (stray_.open) ++stray_.left;
      else begin_stray(false, token);
      break;
  }
  return false;
}

// The lines of a list, known by their keyword: read by the list's reader
// from this token on. In their own list they end a line its reader did not
// know; elsewhere they are entries of an unknown section, or without one.
bool Aes31Reader::read_by_form(const std::string& token) {
  const char* list = nullptr;
  if (entry_head()) list = "<EVENT_LIST>";
  else if (source_head()) list = "<SOURCE_INDEX>";
  else if (token == "(Track)") list = "<TRACKLIST>";
  else if (!import_ && token == "(FP)") list = "<FADER_LIST>";
  else if (!import_ && token == "(PP)") list = "<PAN_LIST>";
  else if (!import_ && token == "(MP)") list = "<MUTE_LIST>";
  if (list == nullptr) return false;
  if (where_ == Where::InList && section_ == list) {
    end_stray();
  } else {
    if (where_ != Where::Unknown) {
      end_stray();
      begin_stray(true, "");
    }
    where_ = Where::Unknown;
    if (std::find(stray_.read_as.begin(), stray_.read_as.end(), list) == stray_.read_as.end())
      stray_.read_as.push_back(list);
  }
  // The list the lines belong to is the last one read, for the message of
  // a list cut short.
  section_ = list;
  put_back();
  const std::string l = list;
  if (l == "<EVENT_LIST>") LESE_EDITS_AES();
  else if (l == "<SOURCE_INDEX>") SOURCE_INDEX_AES();
  else if (l == "<TRACKLIST>") TRACKNAMEN_LESEN_AES();
  else if (l == "<FADER_LIST>") LESE_FADER_AES();
  else if (l == "<PAN_LIST>") LESE_PAN_AES();
  else LESE_MUTES_AES();
  return true;
}

void Aes31Reader::begin_stray(bool section, const std::string& token) {
  stray_ = Stray{};
  stray_.open = true;
  stray_.section = section;
  stray_.line = token_line();
  stray_.token = token;
  stray_.list = section_;
}

void Aes31Reader::end_stray() {
  if (!stray_.open) return;
  stray_.open = false;
  const Stray& s = stray_;
  const std::string at = "Loading: line " + std::to_string(s.line);
  if (!s.section) {
    FEHLERSAMMELN(s.left == 0 ? at + " passed over: " + shown(s.token)
                              : at + ": unknown line " + shown(s.token) + " in " + s.list +
                                    "; it is left out up to the next line of the list");
    return;
  }
  std::string read_as;
  for (const std::string& l : s.read_as) read_as += (read_as.empty() ? "" : " and ") + l;
  if (s.read_as.empty() && s.left == 0) {
    // An unknown section that holds nothing loses nothing; a damaged tag
    // is still told.
    if (!tag_form(s.token)) FEHLERSAMMELN(at + " passed over: " + shown(s.token));
    return;
  }
  if (s.token.empty()) {
    FEHLERSAMMELN(at + ": entries without a section tag are read as " + read_as +
                  (s.left == 0 ? std::string() : "; the rest is left out"));
    return;
  }
  const std::string head = at + ": unknown section " + shown(s.token);
  if (s.read_as.empty()) FEHLERSAMMELN(head + "; its entries are left out");
  else if (s.left == 0) FEHLERSAMMELN(head + "; its entries are read as " + read_as);
  else
    FEHLERSAMMELN(head + "; its entries are read as " + read_as + " where they have their form, the rest is left out");
}

// ---- track list -------------------------------------------------------------------

void Aes31Reader::TRACKNAMEN_LESEN_AES() {
  while (next() && INHALT != "</TRACKLIST>") {
    if (INHALT != "(Track)") {
      if (is_section_tag(INHALT)) {
        put_back();
        return;
      }
      continue;
    }
    ++TRACKANZAHL;
    progress();
    TRACKZEIGER t = nullptr;
    NEWTRACK(t);
    t->INDEX = TRACKANZAHL;
    t->POSITION = TRACKANZAHL;
    t->SELECTED = 1;
    skip_fields(1);  // the ADL track number
    std::string name;
    if (next()) {
      if (is_keyword(INHALT)) put_back();
      else name = INHALT;
    }
    ui().status(0, "Track List read: " + between_quotes_or_all(name));
    t->NAME = quoted_name(name);
    LINK_AT_TAIL(ANFANGTRACKZEIGER, t);
    if (indexed_) {
      by_position_.emplace(t->POSITION, t);
      indexed_tail_ = t;
    }
  }
}

// ---- track lookups ------------------------------------------------------------------

void Aes31Reader::index_tracks() {
  // Tracks linked since the last look are learned from the tail on.
  TRACKZEIGER t = indexed_ ? (indexed_tail_ ? indexed_tail_->NEXT : ANFANGTRACKZEIGER) : ANFANGTRACKZEIGER;
  if (!indexed_) by_position_.clear();
  indexed_ = true;
  for (; t != nullptr; t = t->NEXT) {
    by_position_.emplace(t->POSITION, t);
    indexed_tail_ = t;
  }
}

TRACKZEIGER Aes31Reader::track_at(int64_t pos) {
  if (last_track_ != nullptr && last_track_->POSITION == pos) return last_track_;
  index_tracks();
  auto it = by_position_.find(pos);
  return it == by_position_.end() ? nullptr : it->second;
}

// A range wider than this many tracks marks none beyond it: no file plays
// more channels.
constexpr int64_t kMaxRangeChannels = 64;

void Aes31Reader::mark_range(TRACKZEIGER head, int64_t first, int64_t last) {
  if (last <= first) return;
  const int64_t end = std::min(last, first + kMaxRangeChannels - 1);
  for (int64_t n = first + 1; n <= end; ++n) {
    TRACKZEIGER t = track_at(n + PREIMPORT_TRACKANZAHL);
    if (t == nullptr || t == head) continue;
    // The first entry to cover a track names its channel.
    if (t->ADLCHANNEL == 0) t->ADLCHANNEL = static_cast<uint8_t>(n - first + 1);
  }
}

// ---- source index -------------------------------------------------------------------

// A URL with its percent escapes (%HH) decoded; a "%" that begins no
// escape stays as it is.
std::string percent_decoded(const std::string& url) {
  if (url.find('%') == std::string::npos) return url;
  auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(url.size());
  for (std::size_t i = 0; i < url.size(); ++i) {
    if (url[i] == '%' && i + 2 < url.size() && hex(url[i + 1]) >= 0 && hex(url[i + 2]) >= 0) {
      out += static_cast<char>(hex(url[i + 1]) * 16 + hex(url[i + 2]));
      i += 2;
    } else {
      out += url[i];
    }
  }
  return out;
}

// The local path of a source URL. "URL:file://localhost/" and "URL:file:///"
// name a path from the root ("URL:file://localhost//" too); a first
// component in drive-letter form is kept for the registry to relink, a
// mounted volume's name gives the volume's path, any other path is taken
// from the root as it is.
std::string url_to_path(const std::string& url_in) {
  // File URLs carry percent escapes (our writer escapes the bytes that
  // would end the field or the line).
  const std::string url = percent_decoded(url_in);
  std::string rest;
  if (url.rfind("URL:file://localhost/", 0) == 0) rest = url.substr(21);
  else if (url.rfind("URL:file:///", 0) == 0) rest = url.substr(11);
  else rest = TEIL(url, 22, static_cast<int64_t>(url.size()));
  if (!rest.empty() && rest[0] == '/') return rest;
  const std::size_t slash = rest.find('/');
  const std::string first = slash == std::string::npos ? rest : rest.substr(0, slash);
  const std::string tail = slash == std::string::npos ? std::string() : rest.substr(slash);
  if (first.size() == 2 && first[1] == ':') return first + tail;
  std::string drive, volid, fstype, volname = first;
  if (!first.empty()) SETZLAUFWERK(drive, volid, fstype, volname);
  if (!first.empty() && drive != "_:" && !drive.empty()) return "/Volumes/" + first + tail;
  return "/" + rest;
}

// "(Index)", or a token in its place that the line's form shows to be the
// keyword damaged: a token near "(Index)", then the source's number and
// the file keyword (or the quoted URL itself).
bool Aes31Reader::source_head() {
  if (INHALT == "(Index)") return true;
  if (pending_ || INHALT.empty() || INHALT[0] == '"' || is_keyword(INHALT) || tag_form(INHALT)) return false;
  if (!near_keyword(INHALT, "(Index)")) return false;
  const Place here = place();
  const bool number = next() && !is_keyword(INHALT) && INHALT[0] != '"';
  const bool file = number && next() && (file_keyword(INHALT) || INHALT[0] == '"');
  back_to(here);
  return file;
}

// Each source line is read by its form: its keyword, its number, the file
// keyword and the quoted URL; one of them damaged is read as it stands
// where the line's form shows what it is, and told. A line whose number
// cannot be read is left out, one without a URL registers the placeholder
// under its number; both are told with the line.
void Aes31Reader::SOURCE_INDEX_AES() {
  next();
  while (source_head()) {
    PUMP();
    progress();
    // The line is counted only for a message: counting every line of a
    // long list costs more than reading it.
    const uint64_t head_at = token_end_;
    const auto line = [&]() { return std::to_string(lines_.line_before(f_, head_at)); };
    if (INHALT != "(Index)") FEHLERSAMMELN("Loading: line " + line() + ": " + shown(INHALT) + " read as (Index)");
    next();
    const std::string number = INHALT;
    int64_t index = 0;
    const bool numbered = source_number(number, index);
    index = clamp_number(index);
    if (numbered && !all_digits(number))
      FEHLERSAMMELN("Loading: line " + line() + ": the source number " + shown(number) + " read as " +
                    std::to_string(index));
    std::string path;
    const Place before_file = place();
    bool keyword = next() && file_keyword(INHALT);
    if (keyword && INHALT != "(F)") {
      // Another source type ("(D)") is no damaged file keyword: the file
      // keyword is followed by its quoted URL.
      const Place here = place();
      keyword = next() && !INHALT.empty() && INHALT[0] == '"';
      back_to(here);
    }
    const bool url = !keyword && !INHALT.empty() && INHALT[0] == '"';
    if (keyword && INHALT != "(F)") FEHLERSAMMELN("Loading: line " + line() + ": " + shown(INHALT) + " read as (F)");
    if (url) {
      // The URL without its keyword: read from its quote on.
      back_to(before_file);
      FEHLERSAMMELN("Loading: line " + line() + ": no (F) before the quoted URL; it is read as the source's file");
    }
    if (keyword || url) {
      LESE_SAMP(f_, '"');
      const std::string text = LESE_SAMP(f_, '"');
      path = url_to_path(text);
      ui().status(0, "Source List read: " + path);
      // The UMID field: one piece, or a quoted text over several pieces.
      std::string piece;
      for (int guard = 0; guard < 64; ++guard) {
        piece = LESE_SAMP(f_, ' ');
        if (!piece.empty() || NUMREAD == 0) break;
      }
      if (!piece.empty() && piece[0] == '"' && !(piece.size() > 1 && piece.back() == '"')) {
        while (NUMREAD != 0) {
          piece = LESE_SAMP(f_, ' ');
          if (!piece.empty() && piece.back() == '"') break;
        }
      }
      AUDIO_OFFSET = next() && !is_keyword(INHALT) ? length(INHALT) : 0;
      if (is_keyword(INHALT)) put_back();
    } else {
      // No file reference of its own: the entry names the placeholder.
      path = DUMMYST;
      AUDIO_OFFSET = 0;
      put_back();
      if (numbered)
        FEHLERSAMMELN("Loading: line " + line() + ": source " + std::to_string(index) +
                      " names no file; its clips play nothing");
    }
    // The rest of the entry: an optional tape line.
    std::string tape;
    while (next()) {
      if (INHALT == "(T)") {
        LESE_SAMP(f_, '"');
        tape = LESE_SAMP(f_, '"');
        while (next() && !source_head() && INHALT != "</SOURCE_INDEX>" && !is_section_tag(INHALT)) {
        }
        break;
      }
      if (source_head() || INHALT == "</SOURCE_INDEX>" || is_section_tag(INHALT)) break;
    }
    if (!numbered) {
      FEHLERSAMMELN("Loading: line " + line() + ": the source number " + shown(number) +
                    " cannot be read; the source is left out");
    } else {
      sources_.emplace_back(index, head_at);
      uint8_t multichannel = 0;
      AUDIODATEI_NEU(ANFANG_DATEI_ZEIGER, path, index, multichannel, AUDIO_OFFSET, tape, "AUDIO", 0);
    }
    if (eof_) return;
  }
  if (is_section_tag(INHALT)) put_back();
}

// ---- event list --------------------------------------------------------------------

// The destination numbers of an entry's field: "3" or "3~4".
template <class F>
void for_each_destination(const std::string& field, F&& f) {
  std::size_t start = 0;
  for (int parts = 0; parts < 8; ++parts) {
    const std::size_t tilde = field.find('~', start);
    f(STRTOVAL(field.substr(start, tilde == std::string::npos ? std::string::npos : tilde - start)));
    if (tilde == std::string::npos) return;
    start = tilde + 1;
  }
}

// Tracks the scan makes for destination numbers: a file cannot make more
// than this many tracks through its event list.
constexpr int64_t kMaxScannedTrack = 9999;

// The channels of its file an entry plays, by its source channel field:
// "N" channel N, "N~M" channels N to M, each onto a destination track of
// its own. An entry plays its file whole (as one clip) where the field is
// "1~2", the form lists give a clip of a multichannel file on a pair of
// tracks whatever channels the file has, where it names every channel
// of the file from the first on ("1~6" of a 6-channel file, "1" of a mono
// one), where it names channels from the first on of a file whose channels
// are not known (an offline file), and where it names no channel this
// reader can take. Any other field plays its channels one by one: a clip
// of channel N plays that channel alone (CHANNEL), never the whole file.
struct ChannelPlan {
  bool whole = true;
  int64_t first = 0, last = 0;
};

// The number of a channel field's part: its digits (at most nine), or -1.
int64_t channel_number(std::string_view digits) {
  if (digits.empty() || digits.size() > 9) return -1;
  int64_t n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

ChannelPlan CHANNELS_PLAYED(std::string_view field, int64_t file_channels) {
  ChannelPlan p;
  const std::size_t tilde = field.find('~');
  const int64_t first = channel_number(field.substr(0, tilde));
  const int64_t last = tilde == std::string_view::npos ? first : channel_number(field.substr(tilde + 1));
  if (first < 1 || last < first) return p;
  if (first == 1 && (last == 2 || file_channels == 0 || last >= file_channels)) return p;
  p.whole = false;
  p.first = first;
  // No file has more channels than a range marks tracks for.
  p.last = std::min(last, first + kMaxRangeChannels - 1);
  return p;
}

void Aes31Reader::SAMMLETRACKSAES31() {
  const Place start = place();

  // Positions of the tracks there are, for the ordered link of new ones.
  std::map<int64_t, TRACKZEIGER> ordered;
  bool sorted = true;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    if (t->PREV != nullptr && t->PREV->POSITION > t->POSITION) sorted = false;
    ordered[t->POSITION] = t;  // the last track of a position
  }

  TRACKZEIGER found = nullptr;
  TRACKZEIGER shown = nullptr;  // the track the status panel names
  next();
  while (entry_head()) {
    skip_fields(5);  // number, (Cut), I, source index, channel field
    std::string& dest = field_[0];
    dest.clear();
    if (next()) {
      if (is_keyword(INHALT)) put_back();
      else dest = INHALT;
    }
    for_each_destination(dest, [&](int64_t n) {
      if (n < 0 || n > kMaxScannedTrack) return;
      const int64_t pos = n + PREIMPORT_TRACKANZAHL;
      if (found != nullptr && found->POSITION == pos) return;
      TRACKZEIGER hit = nullptr;
      if (sorted) {
        auto it = ordered.find(pos);
        if (it != ordered.end()) hit = it->second;
      } else {
        for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr && hit == nullptr; t = t->NEXT)
          if (t->POSITION == pos) hit = t;
      }
      if (hit == nullptr) {
        ++TRACKANZAHL;
        NEWTRACK(hit);
        hit->POSITION = static_cast<int32_t>(pos);
        hit->SELECTED = 1;
        hit->NAME = "Track " + std::to_string(pos);
        // Ordered by position: at the head when below the head's, else
        // after the last track with a smaller position.
        TRACKZEIGER before = nullptr;
        if (sorted) {
          auto it = ordered.lower_bound(pos);
          if (it != ordered.begin()) before = std::prev(it)->second;
        } else {
          for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
            if (t->POSITION < pos) before = t;
        }
        if (ANFANGTRACKZEIGER == nullptr) {
          LINK_AT_TAIL(ANFANGTRACKZEIGER, hit);
        } else if (before == nullptr) {
          TRACKZEIGER head = ANFANGTRACKZEIGER;
          hit->LAST = head->LAST != nullptr ? head->LAST : head;
          hit->PREV = nullptr;
          hit->NEXT = head;
          head->PREV = hit;
          ANFANGTRACKZEIGER = hit;
        } else {
          TRACKZEIGER after = before->NEXT;
          hit->PREV = before;
          hit->NEXT = after;
          hit->LAST = hit;
          before->NEXT = hit;
          if (after != nullptr) after->PREV = hit;
          else ANFANGTRACKZEIGER->LAST = hit;
        }
        ordered[pos] = hit;
        indexed_ = false;  // positions are looked up afresh
      }
      found = hit;
    });
    // The panel changes only when the track does (entries of one track
    // follow each other): no text is made for an unchanged panel.
    if (found != nullptr && found != shown) {
      ui().status(0, "Track List read: " + found->NAME);
      shown = found;
    }
    // On to the next entry.
    while (next() && !entry_head() && INHALT != "</EVENT_LIST>" && !is_section_tag(INHALT)) {
    }
  }

  int32_t index = 1;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) t->INDEX = index++;

  // Back to where the scan began.
  back_to(start);
}

// "(Entry)" in any letter case, or a token in its place that the entry's
// form shows to be its keyword damaged: a token with a letter or a
// parenthesis in its first two bytes, then the entry number and the edit
// type in parentheses.
bool Aes31Reader::entry_head() {
  if (is_entry_keyword(INHALT)) return true;
  if (pending_ || INHALT.empty() || INHALT[0] == '"') return false;
  // A keyword with one byte damaged keeps a letter or a parenthesis in its
  // first two; times, numbers and "_" (most tokens of a list) begin with
  // neither.
  const auto word = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '(' || c == ')'; };
  if (!word(INHALT[0]) && !(INHALT.size() > 1 && word(INHALT[1]))) return false;
  if (is_keyword(INHALT)) return false;
  if (token_end_ == head_asked_at_) return head_answer_;
  const Place here = place();
  const bool number = next() && all_digits(INHALT);
  // A source line has the same form, with the file keyword in the type's
  // place.
  const bool type = number && next() && INHALT.size() >= 3 && INHALT.front() == '(' && INHALT.back() == ')' &&
                    !is_keyword(INHALT) && !file_keyword(INHALT);
  back_to(here);
  head_asked_at_ = token_end_;
  head_answer_ = type;
  return type;
}

// Whether a token has the form of a time: four fields of digits and the
// sample remainder, each after one indicator.
bool time_of_form(const std::string& t) {
  std::size_t i = 0, fields = 0;
  while (i < t.size()) {
    const std::size_t from = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    if (i == from) return false;
    ++fields;
    if (i == t.size()) break;
    if (fields == 5) return false;
    ++i;  // the indicator
  }
  return fields == 5;
}

// Reads one fade line's length and curve text into the clip. A length that
// has no time's form, or none, gives no fade: told with the line.
void Aes31Reader::fade(bool in, EVENTZEIGER c) {
  int32_t len = 0;
  const char* what = in ? "fade-in" : "fade-out";
  if (next()) {
    if (is_keyword(INHALT)) {
      put_back();
      FEHLERSAMMELN("Loading: line " + std::to_string(token_line()) + ": the " + what +
                    " has no length; it is lost");
      return;
    }
    if (!time_of_form(INHALT))
      FEHLERSAMMELN("Loading: line " + std::to_string(token_line()) + ": the " + what + " length " + shown(INHALT) +
                    " is no time; the " + what + " is lost");
    else if ((len = clamp_length(length(INHALT))) == 0)
      FEHLERSAMMELN("Loading: line " + std::to_string(token_line()) + ": the " + what + " is of length 0");
  }
  int32_t strength = 0;
  std::string curve = CURVE_DEFAULT;
  if (next()) {
    if (is_keyword(INHALT)) {
      put_back();
    } else if (ieq(INHALT, "CURVE")) {
      float v[3] = {0, 0, 0};
      for (float& x : v) {
        if (!next()) break;
        if (is_keyword(INHALT)) {
          put_back();
          break;
        }
        x = static_cast<float>(LESE_REAL(INHALT));
      }
      const float a = in ? v[0] : v[2];
      const float m = v[1];
      const float z = in ? v[2] : v[0];
      if (m > -5.5f) strength = 80;
      else if (m < -6.5f) strength = -80;
      else if (a < -13.0f && z > -2.5f) {
        strength = 80;
        curve = CURVE_DEFAULT2;
      } else if (a > -11.0f && z < -3.5f) {
        strength = -80;
        curve = CURVE_DEFAULT2;
      }
      skip_fields(3);
    } else {
      skip_fields(3);  // "LIN _ _ _": its own underscores
    }
  }
  if (in) {
    c->FADEIN = len;
    c->FADEINSTAERKE = strength;
    c->FADEINKURVE = curve;
  } else {
    c->FADEOUT = len;
    c->FADEOUTSTAERKE = strength;
    c->FADEOUTKURVE = curve;
  }
}

// A number as a gain line gives it: a sign, digits, a point and digits.
bool number_form(const std::string& t) {
  std::size_t i = t.size() > 1 && (t[0] == '-' || t[0] == '+') ? 1 : 0;
  const std::size_t digits = i;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
  if (i == digits) return false;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
  }
  return i == t.size();
}

// The gain value of a gain line, the token read last. One byte damaged
// beside it (a blank that became a character) is passed over, and told;
// a value that has no number's form is lost, and told ("" then).
std::string Aes31Reader::gain_by_form() {
  const std::string value = INHALT;
  if (number_form(value)) return value;
  const std::string line = std::to_string(token_line());
  std::string read;
  // A byte before the value was its blank where the value keeps its sign
  // (else it may have been the sign); one after it, its line end.
  if (value.size() > 2 && (value[1] == '-' || value[1] == '+') && number_form(value.substr(1)))
    read = value.substr(1);
  else if (value.size() > 1 && number_form(value.substr(0, value.size() - 1))) read = value.substr(0, value.size() - 1);
  else if (value.size() == 1 && value[0] != '"') {
    const Place here = place();
    if (next() && number_form(INHALT)) read = INHALT;
    else back_to(here);
  }
  if (read.empty()) {
    FEHLERSAMMELN("Loading: line " + line + ": the gain " + shown(value) + " is no number; it is lost");
    return {};
  }
  FEHLERSAMMELN("Loading: line " + line + ": the gain " + shown(value) + " read as " + read);
  return read;
}

AUDIOZEIGER Aes31Reader::file_of(int64_t id) {
  for (AUDIOZEIGER a = files_tail_ ? files_tail_->NEXT : ANFANG_DATEI_ZEIGER; a != nullptr; a = a->NEXT) {
    files_by_id_.emplace(a->ID, a);
    files_tail_ = a;
  }
  auto it = files_by_id_.find(id);
  return it == files_by_id_.end() ? nullptr : it->second;
}

void Aes31Reader::place_clip(EVENTZEIGER c, TRACKZEIGER track, bool silent, AUDIOZEIGER known) {
  // The media file, found by id or registered (the placeholder for an id
  // without source entry, and for a clip that plays nothing).
  uint8_t multichannel = 0;
  if (silent) {
    c->PFAD = DUMMYST;
    c->DATEIID = 0;
    c->CHANNEL = 0;
  }
  const int64_t recout = clamp_time(static_cast<__int128>(c->RECIN) + c->PLAYOUT - c->PLAYIN);
  PROOF_EXIST(ANFANG_DATEI_ZEIGER, c->PFAD, c->DATEIID, multichannel, AUDIO_OFFSET, c->RECIN, recout, "AUDIO", 0);
  c->MULTICHANNEL = multichannel;
  // A track plays a multichannel clip where a clip plays every channel of
  // its file; one that plays one channel is a clip of that channel.
  if (track->STEREOSPLIT == 0 && c->CHANNEL == 0) track->STEREOSPLIT = multichannel;
  const AUDIOZEIGER file = !silent && known != nullptr && known->ID == c->DATEIID ? known : file_of(c->DATEIID);
  AUDIO_OFFSET = file == nullptr ? 0 : file->SOURCEOFFSET;
  c->ORIGDATEIID = c->DATEIID;
  c->RECIN = clamp_time(static_cast<__int128>(c->RECIN) - AUDIO_OFFSET);
  c->RECOUT = clamp_time(static_cast<__int128>(c->RECIN) + c->PLAYOUT - c->PLAYIN);

  if (CLIPANZAHL == 1 || c->PLAYIN < PROJSTART) PROJSTART = c->PLAYIN;
  if (c->PLAYOUT > PROJENDE) PROJENDE = c->PLAYOUT;

  if (c->FADEIN != 0) ++FADEINS; else ++HARDCUTS;
  if (c->FADEOUT != 0) ++FADEOUTS; else ++HARDCUTS;
  if (track->CLIPLISTE == nullptr) EVENTINDEX = 0;
  else ++EVENTINDEX;
  c->CLIPINDEX = EVENTINDEX;
  EINFUEGEN_CLIP_SORTIERT(order_, track, c);
}

void Aes31Reader::LESE_EDITS_AES() {
  SAMMLETRACKSAES31();
  index_tracks();
  for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a != nullptr; a = a->NEXT) {
    files_by_id_.emplace(a->ID, a);
    files_tail_ = a;
  }
  next();
  while (entry_head()) {
    // A damaged keyword is read as the entry its line is, and told.
    if (!is_entry_keyword(INHALT))
      FEHLERSAMMELN("Loading: line " + std::to_string(token_line()) + ": " + shown(INHALT) + " read as (Entry)");
    ++CLIPANZAHL;
    progress();
    PUMP();
    EVENTZEIGER c = SESSION_ARENA().make<eventliste>();

    // The entry's line is counted only for a message that names it.
    const uint64_t entry_at = token_end_;
    next();
    const std::string entry = INHALT;
    ui().status(0, "read edit " + entry);
    const bool cut_ok = next() && ieq(INHALT, "(cut)");
    const bool i_ok = cut_ok && next() && INHALT == "I";
    if (!cut_ok || !i_ok) {
      if (is_keyword(INHALT) && !ieq(INHALT, "(cut)")) put_back();
      not_cut_.note(entry);
    }
    next();
    c->DATEIID = clamp_number(STRTOVAL(INHALT));
    std::string channels;
    if (next()) {
      if (is_keyword(INHALT)) put_back();
      else channels = INHALT;
    }
    next();
    const int64_t number = clamp_number(STRTOVAL(INHALT));
    const bool pair = channels == "1~2" && INHALT == std::to_string(number) + "~" + std::to_string(number + 1);
    // The last track of a destination range ("2~7"), the first for one track.
    const std::size_t tilde = INHALT.find('~');
    const int64_t last_number = tilde == std::string::npos ? number : clamp_number(STRTOVAL(INHALT.substr(tilde + 1)));
    const int64_t dest = number + PREIMPORT_TRACKANZAHL;
    if (number == 0) track_zero_.note(entry);
    TRACKZEIGER track = track_at(dest);

    // The time fields are longer than a short string holds: their strings
    // are kept from entry to entry.
    std::string& t_src = field_[0];
    std::string& t_in = field_[1];
    std::string& t_out = field_[2];
    t_src.clear();
    t_in.clear();
    t_out.clear();
    if (next() && !is_keyword(INHALT)) t_src = INHALT; else put_back();
    if (next() && !is_keyword(INHALT)) t_in = INHALT; else put_back();
    if (next() && !is_keyword(INHALT)) t_out = INHALT; else put_back();
    c->RECIN = length(t_src);
    c->PLAYIN = position(t_in);
    c->PLAYOUT = position(t_out);

    if (track == nullptr) {
      // An entry naming no track of the session is noted and left out.
      FEHLERSAMMELN("force track number " + std::to_string(number));
      --CLIPANZAHL;
      while (next() && !entry_head() && INHALT != "</EVENT_LIST>" && !is_section_tag(INHALT)) {
      }
      continue;
    }
    last_track_ = track;

    std::string mute;
    if (next() && !is_keyword(INHALT)) mute = INHALT; else put_back();
    c->MUTE = mute == "M" ? "1" : "0";
    c->LOCK = SETLOCKCLIP ? "1" : "0";
    c->FADEIN = c->FADEOUT = 0;
    c->FADEINSTAERKE = c->FADEOUTSTAERKE = 0;
    c->FADEINKURVE = CURVE_DEFAULT;
    c->FADEOUTKURVE = CURVE_DEFAULT;
    c->GAIN = "0.00";
    c->NAME.clear();
    c->USED = 1;
    c->PHASEINVERT = 0;
    c->TYP.clear();

    // Sub-lines, in any order, up to the next entry. A keyword with one byte
    // damaged is read as the keyword it is, and told.
    while (next()) {
      if (INHALT == "</EVENT_LIST>" || entry_head()) break;
      if (is_section_tag(INHALT)) {
        put_back();
        break;
      }
      if (!INHALT.empty() && INHALT[0] != '"' && !is_keyword(INHALT)) {
        for (const char* key : {"(Infade)", "(Outfade)", "(Gain)", "(Rem)"})
          if (near_keyword(INHALT, key)) {
            FEHLERSAMMELN("Loading: line " + std::to_string(token_line()) + ": " + shown(INHALT) + " read as " + key);
            INHALT = key;
            break;
          }
      }
      if (ieq(INHALT, "(Infade)")) {
        fade(true, c);
      } else if (ieq(INHALT, "(Outfade)")) {
        fade(false, c);
      } else if (ieq(INHALT, "(Gain)")) {
        skip_fields(1);
        if (next()) {
          if (is_keyword(INHALT)) {
            put_back();
            FEHLERSAMMELN("Loading: line " + std::to_string(token_line()) + ": the gain has no value; it is lost");
          } else {
            const std::string value = gain_by_form();
            if (!value.empty()) {
              c->GAIN = value;
              PROOFMAXGAIN(c->GAIN);
            }
          }
        }
      } else if (ieq(INHALT, "(Rem)")) {
        if (!next()) break;
        if (!ieq(INHALT, "NAME") && !ieq(INHALT, "USER") && !ieq(INHALT, "SOURCE") && !ieq(INHALT, "DESC") &&
            near_keyword(INHALT, "NAME")) {
          FEHLERSAMMELN("Loading: line " + std::to_string(token_line()) + ": " + shown(INHALT) + " read as NAME");
          INHALT = "NAME";
        }
        if (ieq(INHALT, "NAME")) {
          if (next()) {
            if (is_keyword(INHALT)) {
              put_back();
            } else {
              c->NAME = quoted_name(INHALT);
              c->ORIGNAME = c->NAME;
            }
          }
        } else if (ieq(INHALT, "USER") || ieq(INHALT, "SOURCE") || ieq(INHALT, "DESC")) {
          skip_fields(1);
        } else if (is_keyword(INHALT)) {
          put_back();
        }
      }
    }

    // The media file, found by id (the registry shifts an import's source
    // indexes behind the session's files). An id the source list does not
    // hold plays the placeholder, told once the list is read.
    entries_read_ = true;
    if (named_sources_.empty() || named_sources_.back() != c->DATEIID) named_sources_.push_back(c->DATEIID);
    const int64_t id = IMPORT != 0 && c->DATEIID != 0 ? c->DATEIID + PREIMPORT_AUDIODATEIANZAHL : c->DATEIID;
    AUDIOZEIGER file = nullptr;
    if (auto gone = missing_.find(id); gone != missing_.end())
      ++gone->second.entries;
    else if ((file = file_of(id)) == nullptr)
      missing_.emplace(id, Missing{entry_at, entry, c->DATEIID, 1});

    // The channels the entry plays: its file whole on its first track (the
    // further tracks of its range are the file's further channels), or
    // each channel a clip of its own on the destination track of its place.
    const int64_t file_channels = file != nullptr && file->OFFLINE == 0 ? file->CHANNELS : 0;
    const ChannelPlan plan = CHANNELS_PLAYED(channels, file_channels);
    auto [form, first] = pair_events_.try_emplace(track, pair && plan.whole);
    if (!first && !(pair && plan.whole)) form->second = false;
    if (plan.whole) {
      mark_range(track, number, last_number);
      place_clip(c, track, false, file);
    } else {
      const int64_t tracks = last_number >= number ? last_number - number + 1 : 1;
      // The entry as read, for the clips of its further channels.
      const eventliste read = *c;
      for (int64_t k = plan.first; k <= plan.last; ++k) {
        const int64_t i = k - plan.first;
        TRACKZEIGER on = i == 0 ? track : i < tracks ? track_at(dest + i) : nullptr;
        if (on == nullptr) {
          FEHLERSAMMELN("Loading: line " + std::to_string(lines_.line_before(f_, entry_at)) + ": entry " + entry +
                        " plays channel " + std::to_string(k) + " onto no track of the list (" + channels + " onto " +
                        std::to_string(number) + (tilde == std::string::npos ? "" : "~" + std::to_string(last_number)) +
                        "): the channel is left out");
          continue;
        }
        EVENTZEIGER clip = c;
        if (i > 0) {
          ++CLIPANZAHL;
          clip = SESSION_ARENA().make<eventliste>();
          *clip = read;
        }
        clip->CHANNEL = static_cast<int8_t>(std::min<int64_t>(k, std::numeric_limits<int8_t>::max()));
        // A channel the file does not have plays nothing: the clip plays
        // the placeholder, never another channel of the file.
        const bool missing = file_channels > 0 && k > file_channels;
        if (missing) {
          no_channel_.note(entry);
          FEHLERSAMMELN("Loading: line " + std::to_string(lines_.line_before(f_, entry_at)) + ": entry " + entry +
                        " plays channel " + std::to_string(k) + " of " + file->PFAD + ", which has " +
                        std::to_string(file_channels) + " channel(s): the clip plays nothing (the placeholder file)");
        }
        place_clip(clip, on, missing, file);
      }
    }
    if (pending_) {
      // A section tag ended the list.
      return;
    }
  }
  if (is_section_tag(INHALT) && INHALT != "</ADL>") put_back();
}  // LESE_EDITS_AES

// ---- markers ---------------------------------------------------------------------------

void Aes31Reader::LESE_NUENDO_MARKER_AES() {
  STATUS("read marker...");
  next();
  if (import_ && MARKERANZAHL > 0 && !INHALT.empty() && INHALT != "</NUENDO_CUELIST>" && !ASK_MARKER_MERGE()) {
    // The list's lines are passed over, up to the tag that ends it.
    while (!tag_form(INHALT) && next()) {
    }
    return;
  }
  while (!eof_ && INHALT != "</NUENDO_CUELIST>") {
    // Any tag ends the list: the section loop takes it.
    if (tag_form(INHALT)) break;
    if (!time_form(INHALT)) {
      // No marker line: left out and told, up to the next one.
      if (stray_.open) ++stray_.left;
      else begin_stray(false, INHALT);
      if (!next()) break;
      continue;
    }
    end_stray();
    MARKERZEIGER m = nullptr;
    APPENDMARKER(ANF_MARK_ZEIGER, m);
    progress();
    m->INDEX = MARKERANZAHL;
    m->POSITION = position(INHALT);
    m->LENGTH = 0;
    m->MARKERID = 0;
    m->TYP = "Marker";
    std::string name;
    if (next()) {
      if (is_keyword(INHALT)) put_back();
      else name = INHALT;
    }
    m->NAME = quoted_name(name);
    if (import_ && PREFIX_IMPORT) m->NAME = "IMPORT " + m->NAME;
    m->IMPORTED = import_ ? 1 : 0;
    if (!next()) break;
  }
  ui().status(0, "marker ok.");
}

// ---- automation -------------------------------------------------------------------------

void Aes31Reader::LESE_AUTOMATION_AES(Automation kind) {
  static const char* const kKey[] = {"(FP)", "(PP)", "(MP)"};
  static const char* const kBefore[] = {"read volume automation...", "read panning automation...",
                                        "read mute automation..."};
  static const char* const kAfter[] = {"volume automation ok.", "panning automation ok.", "mute automation ok."};
  const int k = static_cast<int>(kind);
  STATUS(kBefore[k]);
  next();
  TRACKZEIGER last = nullptr;
  // A session without tracks takes no point; the lines are still read, so
  // none is taken for a stray one.
  while (INHALT == kKey[k]) {
    next();
    const int64_t number = clamp_number(STRTOVAL(INHALT));
    if (ANFANGTRACKZEIGER != nullptr) ++GAINPOINTS;
    progress();
    std::string at, value;
    if (next() && !is_keyword(INHALT)) at = INHALT; else put_back();
    if (next() && !is_keyword(INHALT)) value = INHALT; else put_back();
    const int64_t pos = position(at);
    TRACKZEIGER t = nullptr;
    if (last != nullptr && last->POSITION + PREIMPORT_TRACKANZAHL == number) t = last;
    else t = track_at(number - PREIMPORT_TRACKANZAHL);
    if (t != nullptr) {
      last = t;
      if (kind == Automation::Fader) {
        GAINZEIGER g = nullptr;
        APPENDGAIN(t->GAINLISTE, g);
        g->POSITION = pos;
        g->VALUE = value;
        PROOFMAXAUTOMATIONGAIN(value);
      } else if (kind == Automation::Pan) {
        PANZEIGER p = nullptr;
        APPENDPAN(t->PANLISTE, p);
        p->POSITION = pos;
        p->VALUE = value;
      } else {
        MUTEZEIGER m = nullptr;
        APPENDMUTE(t->MUTELISTE, m);
        m->POSITION = pos;
        m->VALUE = value;
      }
    }
    if (!next()) break;
  }
  if (is_section_tag(INHALT) && INHALT != "</ADL>") put_back();
  ui().status(0, kAfter[k]);
}

// This program writes a track that plays a pair of channels as two list
// tracks, its name with "-L" and "-R" added, the pair's events on the
// first and the right channel's pan on the second. Such a pair of its own
// lists is the one track again, else each trip would add "-L" to the
// name and an empty "-R" track. Only the exact form is joined: both names,
// consecutive tracks, every event of the first a "1~2" pair on both, and
// nothing on the second but pan points. Lists of other programs keep their
// tracks as they name them.
void Aes31Reader::JOIN_CHANNEL_PAIRS() {
  if (!own_list_) return;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    TRACKZEIGER r = t->NEXT;
    if (r == nullptr || t->CLIPLISTE == nullptr || t->POSITION <= PREIMPORT_TRACKANZAHL) continue;
    auto form = pair_events_.find(t);
    if (form == pair_events_.end() || !form->second) continue;
    const std::string& name = t->NAME;
    if (name.size() < 3 || name.compare(name.size() - 2, 2, "-L") != 0) continue;
    const std::string stem = name.substr(0, name.size() - 2);
    if (r->NAME != stem + "-R" || r->POSITION != t->POSITION + 1) continue;
    if (r->CLIPLISTE != nullptr || r->GAINLISTE != nullptr || r->MUTELISTE != nullptr || r->PANLISTE2 != nullptr ||
        r->PANLISTE3 != nullptr || r->PANLISTE4 != nullptr || t->PANLISTE2 != nullptr)
      continue;
    t->NAME = stem;
    // The list plays the track as a pair, whatever its files hold now (an
    // offline file is no pair to the registry).
    t->STEREOSPLIT = 1;
    t->PANLISTE2 = r->PANLISTE;
    if (t->PANLISTE2 != nullptr && t->OUTFORMAT.empty()) t->OUTFORMAT = "stereo";
    t->NEXT = r->NEXT;
    if (r->NEXT != nullptr) r->NEXT->PREV = t;
    else ANFANGTRACKZEIGER->LAST = t;
    --TRACKANZAHL;
    for (TRACKZEIGER b = t->NEXT; b != nullptr; b = b->NEXT) {
      --b->POSITION;
      --b->INDEX;
    }
  }
}

void Aes31Reader::tell(const Repeated& r, const std::string& words, const std::string& what) const {
  if (r.count == 0) return;
  const std::string said = std::to_string(r.count) + (r.count == 1 ? " entry " : " entries ") + what +
                           (r.count == 1 ? ": entry " : "; the first is entry ") + r.first + ".";
  FEHLERSAMMELN(words + said);
  ui().ask(MsgKind::Error, words + "\r\n" + said, "Error");
}

void Aes31Reader::tell_missing() {
  // The lines of the places told, counted in one pass in file order.
  // The sources no entry names, by number; of a number listed twice the
  // first.
  std::vector<std::pair<int64_t, uint64_t>> unplayed;
  if (entries_read_) {
    std::stable_sort(sources_.begin(), sources_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::sort(named_sources_.begin(), named_sources_.end());
    for (std::size_t i = 0; i < sources_.size(); ++i)
      if ((i == 0 || sources_[i].first != sources_[i - 1].first) &&
          !std::binary_search(named_sources_.begin(), named_sources_.end(), sources_[i].first))
        unplayed.push_back(sources_[i]);
  }
  std::vector<uint64_t> places;
  for (const auto& [number, at] : unplayed) places.push_back(at);
  for (const auto& [id, m] : missing_) places.push_back(m.at);
  std::sort(places.begin(), places.end());
  std::map<uint64_t, uint64_t> line_at;
  for (const uint64_t at : places) line_at.emplace(at, lines_.line_before(f_, at));
  for (const auto& [number, at] : unplayed)
    FEHLERSAMMELN("Loading: line " + std::to_string(line_at[at]) + ": source " + std::to_string(number) +
                  " is played by no entry");
  for (const auto& [id, m] : missing_) {
    const int64_t more = m.entries - 1;
    FEHLERSAMMELN("Loading: line " + std::to_string(line_at[m.at]) + ": entry " + m.entry + " names source " +
                  std::to_string(m.source) + ", which the source list does not hold; it plays nothing" +
                  (more == 0 ? std::string()
                             : " (and " + std::to_string(more) + (more == 1 ? " more entry" : " more entries") +
                                   " of that source)"));
  }
}

bool Aes31Reader::run() {
  if (!header()) return false;
  section_loop();
  tell(not_cut_, "force line content! ", "of another edit or source type than \"(Cut) I\" read as cuts");
  tell(track_zero_, "force line content at source track! ", "with the destination track 0");
  tell(no_channel_, "force source channel! ",
       "naming a channel their file does not have, which play nothing (the placeholder file)");
  tell_missing();
  // A list that ends before "</ADL>" was cut short: what it held up to
  // there is kept, and the loss is said once.
  if (!closed_)
    FEHLERSAMMELN(CUT_FILE_TEXT(section_.empty() ? "no </ADL>" : "no </ADL>, last list " + section_));
  JOIN_CHANNEL_PAIRS();
  return true;
}

}  // namespace

bool READ_AES31(ByteSource& source, bool import) {
  Aes31Reader reader(source, import);
  return reader.run();
}

// ---- commands ----------------------------------------------------------------------------

Outcome LOAD_AES31(const std::string& drop_file) {
  LoadParams p;
  p.select_text = "select a AES31 file...          ";
  p.filter = frame::AES31.open_filter;
  p.title = "Open AES31 EDLs";
  p.options_caption = "Set options to load EDL";
  p.format_tab = OptionTab::AES31;
  p.working_text = "loading AES31 ...";
  // A list without a version key is named by its format.
  p.format_name = frame::AES31.name;
  p.header_test = [](ByteSource& s) { return Aes31Reader(s, false).header_test(); };
  return RUN_LOAD(p, drop_file, [](ByteSource& s) { return READ_AES31(s, false); });
}

Outcome IMPORT_AES31(const std::string& file) {
  LoadParams p;
  p.select_text = "select a AES31 file to import...          ";
  p.filter = frame::AES31.open_filter;
  p.title = "improt AES31 EDLs";
  p.options_caption = "Set options to load EDL";
  p.format_tab = OptionTab::AES31;
  p.working_text = "import AES31 ...";
  p.header_test = [](ByteSource& s) { return Aes31Reader(s, true).header_test(); };
  return RUN_IMPORT(p, [](ByteSource& s) { return READ_AES31(s, true); }, file);
}

}  // namespace edl
