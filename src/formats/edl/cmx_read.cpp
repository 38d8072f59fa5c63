// The CMX EDL reader. The list is read from its file in blocks (a list
// in memory whole for the fuzz target and the benchmarks) with the units
// of cmx_text.h: one clip per edit line on one mono track per
// distinct channel string, dissolve and wipe pairs turned into fades and
// crossfades, comment lines into clip names, files and gains, gain lines
// into volume points, video edits into cycle markers; every reel is
// registered as a media file (every clip plays the placeholder where "set
// original audio files" is off). An edit on "V" is a picture clip of its
// reel's file, which never sounds (with the list's media off, or where its
// reel is the placeholder, a clip of the silent placeholder); with "set
// dummy audioclip to cut point" every video edit stays a clip of its track,
// without it a picture track keeps only its first clip (the edits it does
// not keep are told).
//
// Globals written: EDL_VERSION, SOURCEEDLNAME, INHALT, QUELLDATEINAME,
// QUELLPFAD, SAMPLERATE and FRAMERATE (asked), IMPORT, IMPORT_SAMPLERATE,
// the PREIMPORT counters, COPYALL, SELECTED_TRACKS (the load's DRAGNDROP and
// MULTILOAD through the frame),
// ANFANGTRACKZEIGER, ANFANG_DATEI_ZEIGER (registry), ANF_MARK_ZEIGER,
// TRACKANZAHL, CLIPANZAHL, MARKERANZAHL, HARDCUTS, FADEINS, FADEOUTS,
// GAINPOINTS, PROJSTART, PROJENDE, RESAMPLING, AUDIO_OFFSET. Reads the CMX
// options, BE_TOLERANT, PREFIX_IMPORT, OFFSET, DUMMYST.
//
// An import places its record times on the session's time line: OFFSET is
// taken off every clip, volume point and marker it reads.
//
// A clip lies where its record times say; where the source side of an edit
// has another length, the source follows the record length and the
// difference is told in the log.
#include "formats/edl/cmx_read.h"
#include "formats/frame/time_limits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "formats/edl/cmx_text.h"
#include "formats/frame/command_frame.h"
#include "formats/frame/format_names.h"
#include "formats/frame/frame_text.h"
#include "formats/frame/list_end.h"
#include "model/arena.h"
#include "model/byte_source.h"
#include "model/io_result.h"
#include "model/konstanten.h"
#include "model/lesen.h"
#include "model/listen.h"
#include "model/media_files.h"
#include "model/messages.h"
#include "model/numbers.h"
#include "model/path_parts.h"
#include "model/placeholder.h"
#include "model/registry.h"
#include "model/timecode.h"
#include "model/ui_port.h"
#include "model/zeile.h"

namespace edl {

using namespace model;
using namespace frame;
using namespace std::string_view_literals;

namespace {

int32_t clamp_length(int64_t v) {
  if (v < 0) return 0;
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

bool is_black(const std::string& reel) { return reel == "BL"sv || reel == "-BLACK"sv; }

// A token at which the body ends: the end, or a CMX or Media 100 table.
bool ends_body(std::string_view w) {
  if (w.empty() || static_cast<unsigned char>(w[0]) < 32) return true;
  return (w[0] == '>' && STARTS_WITH(w, ">>>")) || (w[0] == '=' && STARTS_WITH(w, "=>"));
}

// A rule line of "=" (a block of list metadata begins).
bool is_rule(const std::string& L) {
  if (L.size() < 3) return false;
  for (char ch : L)
    if (ch != '=') return false;
  return true;
}

// A timecode word: four fields of digits parted by ":", ";" or ".".
bool is_timecode(std::string_view w) {
  int fields = 1;
  bool digit = false;
  for (char ch : w) {
    if (ch >= '0' && ch <= '9') {
      digit = true;
    } else if ((ch == ':' || ch == ';' || ch == '.') && digit) {
      ++fields;
      digit = false;
    } else {
      return false;
    }
  }
  return digit && fields == 4;
}

// A word made only of digits ("000" too: lists of more than 999 edits
// number on from 000).
bool all_digits(std::string_view w) {
  if (w.empty()) return false;
  for (char ch : w)
    if (ch < '0' || ch > '9') return false;
  return true;
}

// A word that begins an edit: any number but 0, or digits alone whatever
// their value.
bool is_edit_number(std::string_view w) { return all_digits(w) || STRTOVAL(w) != 0; }

// The same edit number n again: digits alone, of that value (a timecode or
// a word whose value is 0 never matches edit 000).
bool same_edit(const std::string& w, int64_t n) { return all_digits(w) && STRTOVAL(w) == n; }

// "C", "D", "K", a wipe "W" + digits (+ "R"), or any one character.
bool is_transition(const std::string& w) {
  if (w.size() == 1) return true;
  if (w.size() < 2 || w[0] != 'W') return false;
  std::size_t i = 1;
  while (i < w.size() && w[i] >= '0' && w[i] <= '9') ++i;
  if (i == 1) return false;
  return i == w.size() || (i + 1 == w.size() && w[i] == 'R');
}

// A reel a damaged byte away from black: "BL" or "-BLACK" with one byte
// off by one bit (a case, a neighbouring letter), or with a byte more at
// either end.
bool near_black(const std::string& reel) {
  for (const std::string_view black : {"BL"sv, "-BLACK"sv}) {
    if (reel.size() == black.size()) {
      int off = 0;
      for (std::size_t i = 0; i < reel.size(); ++i) {
        const unsigned x = static_cast<unsigned char>(reel[i] ^ black[i]);
        if (x != 0 && (++off > 1 || (x & (x - 1)) != 0)) off = 2;
      }
      if (off == 1) return true;
    } else if (reel.size() == black.size() + 1) {
      const std::string_view r(reel);
      if (r.substr(1) == black || r.substr(0, black.size()) == black) return true;
    }
  }
  return false;
}

// Two texts of one length that differ in one byte.
bool one_byte_apart(std::string_view a, std::string_view b) {
  if (a.size() != b.size() || a.empty()) return false;
  int off = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && ++off > 1) return false;
  return off == 1;
}

// The comment keywords that name a clip's file, gain or name.
constexpr std::string_view kCommentKeywords[] = {"FROM CLIP NAME:", "TO CLIP NAME:", "SOURCE FILE:", "AUDIO LEVEL AT "};

// The keyword a comment line begins with a byte away from (one byte of
// it another), or empty: a damaged keyword makes a name of the line.
std::string_view near_keyword(std::string_view line) {
  // Most comment lines begin with a keyword whole, or with a name that
  // differs from each keyword in its first two bytes.
  if (line.size() < 2) return {};
  for (const std::string_view k : kCommentKeywords)
    if (line.size() >= k.size() && line.compare(0, k.size(), k) == 0) return {};
  for (const std::string_view k : kCommentKeywords) {
    if (line.size() < k.size() || (line[0] != k[0] && line[1] != k[1])) continue;
    if (one_byte_apart(line.substr(0, k.size()), k)) return k;
  }
  return {};
}

// The comment keyword a line passed over between edits begins with, after
// a byte or two that are no letters (a "*" a damaged byte made another),
// or empty.
std::string_view comment_keyword(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && i < 2 && !(line[i] >= 'A' && line[i] <= 'Z')) ++i;
  line = TRIM_VIEW(line.substr(i));
  for (const std::string_view k : kCommentKeywords)
    if (STARTS_WITH(line, k)) return k;
  return {};
}

char lower_char(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

// A channel as lists write one: "NONE", or the letters V, A and B with
// digits and "/" ("V", "A2", "AA/V", "B").
bool channel_known(std::string_view ch) {
  if (ch == "NONE"sv) return true;
  bool letter = false;
  for (const char c : ch) {
    if (c == 'V' || c == 'A' || c == 'B') letter = true;
    else if (c != '/' && (c < '0' || c > '9')) return false;
  }
  return letter;  // digits alone are a reel or a number, no channel
}

// Whether a comment line holds an edit line: four timecodes on it (the
// line end before an edit damaged into another byte runs the edit into
// the comment). Lines with fewer than eight time marks are passed at once.
bool holds_edit_line(std::string_view line) {
  // Four timecodes take 44 bytes, and most of a comment line holds no ":".
  if (line.size() < 44) return false;
  std::size_t marks = 0;
  for (const char* p = line.data(), *end = p + line.size(); marks < 8;) {
    const void* at = std::memchr(p, ':', static_cast<std::size_t>(end - p));
    if (at == nullptr) break;
    ++marks;
    p = static_cast<const char*>(at) + 1;
  }
  // Drop-frame timecodes part their frames by ";".
  if (marks < 4) return false;
  CmxText l(line);
  int timecodes = 0;
  for (std::string w = l.word(); !w.empty(); w = l.word())
    if (is_timecode(w) && ++timecodes == 4) return true;
  return false;
}

class CmxBody {
 public:
  CmxBody(CmxText& t, bool import) : t_(t), import_(import) {
    sr_ = SAMPLERATE;
    fr_ = FRAMERATE;
    if (BE_TOLERANT) {
      if (sr_ == 0) sr_ = 48000;
      if (fr_ == 0) fr_ = 25;
    }
    shift_ = import ? -OFFSET : 0;
  }

  void run();  // EDITS_LESEN_CMX

 private:
  int64_t tc(std::string_view s) const {
    if (sr_ <= 0 || fr_ <= 0) return 0;
    return clamp_time(WANDEL_TC_AT(s, sr_, fr_));
  }
  int64_t record_tc(std::string_view s) const { return clamp_time(static_cast<__int128>(tc(s)) + shift_); }
  // A dissolve length (frames, or a timecode) in samples, frame by frame
  // exact at any rate.
  int64_t dissolve_samples(const std::string& len) const;

  bool find_edit_number();
  bool edit_follows();
  void edit();
  void read_times(EVENTZEIGER c);
  void transition_pair();
  void NAME_VOLLSTANDIG();
  void further_channels();
  std::string audio_line(bool a_line);
  void comment_block();
  void AUTOMATIONSDATEN();
  void media();
  bool is_placeholder(const std::string& path, int64_t id);
  void video_edit();
  void take_out_of_track();
  TRACKZEIGER track_for(const std::string& channel);
  void insert_marker(MARKERZEIGER m);

  CmxText& t_;
  bool import_;
  int64_t sr_ = 0, fr_ = 0, shift_ = 0;
  int last_progress_ = -1;

  std::string W_;
  int64_t n_ = 0;
  std::size_t edit_line_at_ = 0;  // where edit_follows() last found an edit line
  std::size_t looked_to_ = 0;     // the end of the last line passed over that was looked at
  EVENTZEIGER c_ = nullptr;
  EVENTZEIGER prev_ = nullptr;
  TRACKZEIGER track_ = nullptr;
  bool have_channel_ = false;
  std::string last_channel_;
  std::string reel1_, reel2_, channel_, transition_;
  std::string pair_channel_;  // the channel of a transition's first line, as written
  std::string times_[4];  // where a timecode of the line holds a control byte
  bool picture_ = false;  // the edit is a picture clip
  int64_t d_ = 0;

  bool tracks_indexed_ = false;
  std::unordered_map<std::string, TRACKZEIGER> tracks_;

  // Whether the file of an id is the placeholder, as looked at once for
  // the picture edits that play it.
  std::optional<Placeholder> placeholder_;
  std::unordered_map<int64_t, bool> placeholder_ids_;

  // The first and the last marker of each position, made at the first
  // marker out of order when the list is in order then (the list changes
  // only through insert_marker while the body runs). A list out of order
  // keeps the walk, which gives the same place on an ordered list.
  enum class MarkerIndex { NotYet, Built, Unordered };
  MarkerIndex marker_index_ = MarkerIndex::NotYet;
  std::map<int64_t, std::pair<MARKERZEIGER, MARKERZEIGER>> markers_at_;
  void note_marker(MARKERZEIGER m);

  std::vector<std::string> comment_lines_;  // the lines of the comment block read last

  // Told once per list: edits whose source length differs from the record
  // side (the largest difference with its place), and edits whose record
  // side was empty or ran backwards.
  int64_t resampled_ = 0;
  int64_t largest_difference_ = 0;
  std::string largest_place_;
  int64_t record_from_source_ = 0;
  // Video edits a picture track let go without "set dummy audioclip to cut
  // point".
  int64_t video_edits_not_kept_ = 0;
  // Where the list ends inside an edit ("" when it does not): told once,
  // with the line, at the end. The edit the file cuts short is left out
  // (left_out_): its record times or its fade are not in the file.
  std::string cut_inside_;
  bool left_out_ = false;
  void cut_at(const std::string& what);
  bool pair_line_missing();
  void leave_out(bool track_made);
  void tell_list_end();
  void record_from_source(EVENTZEIGER c);
  void tell_list_notes();
  // A damaged place told with what it held: the first fifty one by one,
  // the rest counted (tell_list_notes).
  int64_t damaged_ = 0;
  void damaged(const std::string& what) {
    if (damaged_++ < 50) FEHLERSAMMELN("Loading: " + what);
  }
  std::string scratch_line_;
};

int64_t CmxBody::dissolve_samples(const std::string& len) const {
  if (sr_ <= 0 || fr_ <= 0) return 0;
  int64_t frames;
  if (len.find(':') != std::string::npos) {
    const int64_t s = tc(len);
    frames = (s / sr_) * fr_ + FRAME_OF(s % sr_, sr_, fr_);
  } else {
    frames = STRTOVAL(len);
  }
  if (frames <= 0) return 0;
  if (frames > INT64_C(1) << 32) frames = INT64_C(1) << 32;
  return (frames / fr_) * sr_ + FRAME_START(frames % fr_, sr_, fr_);
}

// ---- the edit loop ---------------------------------------------------------------

void CmxBody::run() {
  if (!import_) EDL_VERSION = "CMX3600 EDL";
  t_.token(W_);
  if (W_ == "FCM:"sv) {
    if (!import_) EDL_VERSION = "CMX EDL";
    t_.skip_rest();
    t_.token(W_);
  } else if (W_ == "*"sv) {
    // A comment line: passed over, its words are no edit numbers.
    t_.skip_rest();
    t_.token(W_);
  } else {
    EDL_VERSION = "CMX Final Cut CMX EDL";
  }
  while (!W_.empty()) {
    if (!find_edit_number()) break;
    edit();
    INHALT = W_;
    if (t_.ended() || ends_body(W_)) break;
  }
  // The file ends in the number that begins an edit line: the edit is
  // cut short before its fields.
  if (t_.ended() && all_digits(W_) && !left_out_)
    cut_at("edit " + W_ + " without its record times");
  INHALT = W_;
  tell_list_notes();
  tell_list_end();
}  // EDITS_LESEN_CMX

// A list has no end mark of its own, and most lists end without a line
// end after their last line: only a list that ends inside an edit (its
// record times, the second line of its transition, the time of a gain
// line) was cut short. Told once, with the line it ends in.
void CmxBody::tell_list_end() {
  if (cut_inside_.empty()) return;
  FEHLERSAMMELN(CUT_LIST_TEXT(t_.last_line_number(), t_.last_line_open(), cut_inside_));
}

void CmxBody::cut_at(const std::string& what) {
  if (cut_inside_.empty()) cut_inside_ = what;
}

// Whether the list ends after the first line of a transition pair, where
// its second line belongs. The stream comes back to where it was.
bool CmxBody::pair_line_missing() {
  const std::size_t saved = t_.pos();
  std::string w = t_.word();
  while (w == "FCM:"sv && !t_.ended()) {
    t_.skip_rest();
    w = t_.word();
  }
  const bool missing = (w.empty() || w == "FCM:"sv) && t_.ended();
  t_.seek(saved);
  return missing;
}

// The edit just read is cut short by the end of the file: its clip leaves
// its track again (a track this edit made goes with it), it is not
// counted, and nothing after it is read.
void CmxBody::leave_out(bool track_made) {
  EVENTZEIGER c = c_;
  if (prev_ != nullptr) {
    take_out_of_track();
  } else if (track_ != nullptr && track_->CLIPLISTE == c) {
    track_->CLIPLISTE = nullptr;
  }
  if (track_made && track_ != nullptr && track_->CLIPLISTE == nullptr) {
    TRACKZEIGER before = track_->PREV;
    if (before == nullptr) {
      ANFANGTRACKZEIGER = nullptr;
    } else {
      before->NEXT = nullptr;
      ANFANGTRACKZEIGER->LAST = before;
    }
    tracks_.erase(channel_);
    --TRACKANZAHL;
    track_ = nullptr;
    have_channel_ = false;
  }
  --CLIPANZAHL;
  W_.clear();
}

void CmxBody::tell_list_notes() {
  if (damaged_ > 50)
    FEHLERSAMMELN("Loading: " + std::to_string(damaged_ - 50) + " more damaged place(s) not told one by one");
  if (resampled_ > 0) {
    std::string text = "Loading: Resampling in Track " + largest_place_ + " " + std::to_string(largest_difference_);
    if (resampled_ > 1) text += " (largest of " + std::to_string(resampled_) + " edits)";
    FEHLERSAMMELN(text);
  }
  if (video_edits_not_kept_ > 0)
    FEHLERSAMMELN("Loading: " + std::to_string(video_edits_not_kept_) +
                  " video edit(s) not kept: without \"set dummy audioclip to cut point\" a track of video edits keeps "
                  "only its first edit");
  if (record_from_source_ > 0)
    FEHLERSAMMELN("Loading: Record out not after record in, length taken from the source: " +
                  std::to_string(record_from_source_) + (record_from_source_ == 1 ? " edit" : " edits"));
}

// A record side that is empty or runs backwards (black edits written with
// a record out of 00:00:00:00) takes its length from the source side; a
// clip never gets a negative length.
void CmxBody::record_from_source(EVENTZEIGER c) {
  if (c->PLAYOUT > c->PLAYIN) return;
  const int64_t source = c->RECOUT - c->RECIN;
  if (source > 0) {
    c->PLAYOUT = clamp_time(static_cast<__int128>(c->PLAYIN) + source);
    ++record_from_source_;
  } else if (c->PLAYOUT < c->PLAYIN) {
    c->PLAYOUT = c->PLAYIN;
    ++record_from_source_;
  }
}

// Skips to the next token with a number value. Comment, note and header
// lines are passed over whole; a Pyramix table is read where it stands.
// False where the body ends.
bool CmxBody::find_edit_number() {
  for (;;) {
    if (ends_body(W_)) return false;
    if (W_ == "FIXREEL:"sv) {
      SOURCE_SUCHEN_CMX(t_, W_);
      continue;
    }
    if (is_edit_number(W_)) return true;
    if (is_rule(W_)) {
      if (edit_follows()) {
        // A rule between two events (lists other programs wrote put one
        // where an edit number belongs): passed over, and told.
        FEHLERSAMMELN("Loading: line passed over " +
                      (n_ == 0 && c_ == nullptr ? std::string("before the first edit") : "after edit " + std::to_string(n_)) +
                      ": " + W_);
        t_.skip_rest();
        t_.token(W_);
        continue;
      }
      // A block of list metadata after the last event: no edit follows,
      // only a source table may.
      do {
        t_.skip_rest();
        t_.token(W_);
      } while (!t_.ended() && !ends_body(W_));
      continue;
    }
    if (W_[0] == '*') {
      // A comment line between edits: one that holds an edit line lost
      // the line end before it.
      t_.rest(scratch_line_);
      if (holds_edit_line(scratch_line_))
        damaged("a comment line " + (n_ == 0 && c_ == nullptr ? std::string("before the first edit") : "after edit " + std::to_string(n_)) +
                " holds an edit line (a damaged line end?), not read as an edit: \"" + SHOWN_TEXT(W_ + " " + scratch_line_) + "\"");
    } else if (W_ == "NOTE:"sv || W_ == "REM"sv || W_ == "FCM:"sv || W_ == "TITLE:"sv || W_ == "EFFECTS"sv) {
      t_.skip_rest();
    } else if (t_.last_start() >= looked_to_) {
      // A line of no kind the reader knows is passed over token by token;
      // one that is a comment line whose "*" a damaged byte made another
      // (its clip name, file or gain lost) is told. Each line is looked at
      // once, and the reading goes on where it was.
      const std::size_t saved = t_.pos();
      t_.rest(scratch_line_);
      looked_to_ = t_.pos();
      t_.seek(saved);
      const std::string line = W_ + " " + scratch_line_;
      if (!comment_keyword(line).empty())
        damaged("a comment line " + (n_ == 0 && c_ == nullptr ? std::string("before the first edit") : "after edit " + std::to_string(n_)) +
                " without its \"*\" (a damaged byte?), passed over: \"" + SHOWN_TEXT(line) + "\"");
    }
    t_.token(W_);
  }
}

// Whether an edit line (an edit number, then four timecodes on the line)
// comes after the current line before the body ends. The place of the
// edit line found is kept, so that the rules before it cost one look.
bool CmxBody::edit_follows() {
  const std::size_t saved = t_.pos();
  if (saved < edit_line_at_) {
    t_.seek(saved);
    return true;
  }
  bool found = false;
  t_.skip_rest();
  std::string line;
  while (!t_.ended() && !found) {
    const std::size_t at = t_.pos();
    t_.rest(line);
    CmxText l(line);
    const std::string first = l.word();
    if (ends_body(first) && !first.empty()) break;
    if (!all_digits(first)) continue;
    int timecodes = 0;
    for (std::string w = l.field(); !w.empty(); w = l.field())
      if (is_timecode(w)) ++timecodes;
    if (timecodes >= 4) {
      found = true;
      edit_line_at_ = at;
    }
  }
  t_.seek(saved);
  return found;
}

void CmxBody::edit() {
  n_ = STRTOVAL(W_);
  if (t_.size() > 0) {
    const int pct = static_cast<int>(static_cast<uint64_t>(t_.pos()) * 100 / t_.size());
    if (pct != last_progress_) {
      last_progress_ = pct;
      ui().progress(pct);
    }
  }
  ui().status(0, W_);
  ++CLIPANZAHL;
  PUMP();

  NEWCLIP(c_);
  EVENTZEIGER c = c_;
  t_.field(reel1_);
  reel2_.clear();
  c->PFAD = reel1_;
  t_.field(channel_);
  if (!channel_known(channel_))
    damaged("edit " + std::to_string(n_) + ": channel \"" + SHOWN_TEXT(channel_) +
            "\" is none a list writes (V, A, B with digits and \"/\", NONE): read as a track of its own");
  // The channel says the clip's kind: picture on "V", sound on the others.
  // A picture edit never sounds: it is a picture clip of its reel's file
  // (which a format without picture tracks leaves out and tells), or, in a
  // list read without its own media, a clip of the silent placeholder.
  picture_ = channel_ == "V"sv && CMX_SET_ORIGIN_AUDIO;
  c->TYP = picture_ ? "VIDEO" : "AUDIO";
  const std::size_t p = t_.pos();
  t_.field(transition_);
  d_ = 0;
  if (!is_transition(transition_)) {
    // No transition: the field is the source in. One that is no timecode
    // either is a damaged byte that parted or joined the line's fields.
    if (!is_timecode(transition_))
      damaged("edit " + std::to_string(n_) + ": \"" + SHOWN_TEXT(transition_) +
              "\" where its transition or source in belongs: read as a cut from there");
    t_.seek(p);
    transition_ = "C";
  } else if (transition_ == "D"sv || transition_ == "K"sv || transition_[0] == 'W') {
    t_.field();  // the length, not used on the first line
  } else if (transition_ != "C"sv) {
    // A one-letter transition no list writes (a damaged "D" or "C"): read
    // as a cut, and told.
    damaged("edit " + std::to_string(n_) + ": transition \"" + SHOWN_TEXT(transition_) +
            "\" is none a list writes (C, D, K, W): read as a cut");
  }
  read_times(c);
  if (left_out_ || (c->PLAYIN == c->PLAYOUT && pair_line_missing())) {
    // Not in any track yet.
    if (!left_out_) cut_at("edit " + std::to_string(n_) + " without the second line of its transition");
    left_out_ = true;
    --CLIPANZAHL;
    W_.clear();
    return;
  }
  if (CMX_SOURCETC_IS_BWFTC) c->PARTOFFSET = c->RECIN;
  if (c->PLAYIN == c->PLAYOUT) pair_channel_ = channel_;  // before an "AUD" line adds to it
  if (c->RECOUT < c->RECIN) c->RECOUT = clamp_time(static_cast<__int128>(c->RECOUT) + sr_ * INT64_C(86400));
  if (c->PLAYOUT < c->PLAYIN) record_from_source(c);
  if (channel_ == "NONE"sv) NAME_VOLLSTANDIG();
  else further_channels();

  const int64_t tracks_before = TRACKANZAHL;
  if (!have_channel_ || channel_ != last_channel_) {
    have_channel_ = true;
    last_channel_ = channel_;
    track_ = track_for(channel_);
  }
  EVENTZEIGER head = track_->CLIPLISTE;
  prev_ = head == nullptr ? nullptr : (head->LAST != nullptr ? head->LAST : head);
  c->CLIPINDEX = prev_ == nullptr ? 1 : prev_->CLIPINDEX + 1;
  LINK_AT_TAIL(track_->CLIPLISTE, c);

  // Transition pairs, merges and black video.
  if (c->PLAYIN == c->PLAYOUT) {
    transition_pair();
    if (left_out_) {
      leave_out(TRACKANZAHL != tracks_before);
      return;
    }
  } else if (prev_ != nullptr) {
    if (prev_->FADEIN > 0 && prev_->RECOUT == c->RECIN && prev_->RECOUT - prev_->RECIN == prev_->FADEIN &&
        prev_->PLAYOUT == c->PLAYIN) {
      // The predecessor is nothing but a fade-in and this edit carries on
      // where it ends, in source and record: it continues it. A clip of no
      // length is no fade-in, and an edit elsewhere is an edit of its own.
      prev_->RECOUT = c->RECOUT;
      prev_->PLAYOUT = c->PLAYOUT;
      take_out_of_track();
      --CLIPANZAHL;
      --HARDCUTS;
    } else if (c->FADEIN == 0 && c->FADEOUT == 0 && reel1_ == "BL"sv && channel_ == "V"sv) {
      take_out_of_track();
      --CLIPANZAHL;
      --HARDCUTS;
    }
  }

  t_.token(W_);
  if (W_ == "REEL"sv) {
    const std::size_t at = t_.pos();
    if (t_.token() == "AX"sv && t_.token() == "IS"sv && t_.token() == "CLIP"sv) {
      c->PFAD = t_.rest();
      t_.token(W_);
    } else {
      t_.seek(at);
    }
  }
  if (same_edit(W_, n_)) {
    if (transition_ == "K"sv) {
      t_.skip_rest();
      t_.word(W_);
    } else {
      // The next line carries the same number: it is read as an edit of
      // its own, this one names its tape.
      c->NAME = "_source tape: " + reel1_;
      --CLIPANZAHL;
    }
  }
  if ((W_ == "AUD"sv || W_ == "A"sv || W_ == "M2"sv) && !t_.ended()) {
    t_.skip_rest();
    t_.word(W_);
  }
  if (!W_.empty() && (W_[0] == '*' || W_ == "CLIP:"sv || W_ == "EFFECTS"sv)) comment_block();
  if (W_ == "FINAL"sv) {
    bool found = false;
    if (t_.upto(':', found) == "CUT PRO REEL"sv) {
      W_ = t_.rest();
      if (!W_.empty()) t_.word(W_);
    }
  }
  if (c->NAME.empty()) c->NAME = c->PFAD;
  ENTFERNE_ZEICHEN(c->NAME, '"');
  c->ORIGNAME = c->NAME;
  if (CLIPANZAHL == 1 || c->PLAYIN < PROJSTART) PROJSTART = c->PLAYIN;
  if (c->PLAYOUT > PROJENDE) PROJENDE = c->PLAYOUT;
  if (W_ == "AUDIO"sv) AUTOMATIONSDATEN();
  while ((W_ == "AUD"sv || W_ == "A"sv || W_ == "M2"sv) && !t_.ended()) {
    t_.skip_rest();
    t_.word(W_);
  }
  while ((W_.empty() || W_[0] == '*') && !t_.ended()) {
    t_.skip_rest();
    t_.word(W_);
  }
  media();
  if (c->FADEIN == 0) ++HARDCUTS;
  else ++FADEINS;
  video_edit();
}

void CmxBody::read_times(EVENTZEIGER c) {
  // The four timecodes are read where they stand in the list.
  const std::string_view a = t_.field_view(times_[0]), b = t_.field_view(times_[1]), i = t_.field_view(times_[2]),
                         o = t_.field_view(times_[3]);
  // The input ending before the record out's whole timecode: the edit was
  // cut short with the file. It is left out, and said at the end of the
  // list.
  if (t_.ended() && o.size() < 11) {
    cut_at("edit " + std::to_string(n_) + (i.size() < 11 ? " without its record times" : " without its whole record out"));
    left_out_ = true;
    return;
  }
  c->RECIN = tc(a);
  c->RECOUT = tc(b);
  c->PLAYIN = record_tc(i);
  c->PLAYOUT = record_tc(o);
}

// The clip just appended leaves its track again; its predecessor is the
// last clip once more.
void CmxBody::take_out_of_track() {
  EVENTZEIGER c = c_;
  if (prev_ == nullptr || prev_->NEXT != c) return;
  prev_->NEXT = nullptr;
  track_->CLIPLISTE->LAST = prev_;
  c->PREV = nullptr;
  c->LAST = nullptr;
}

// The first line of a pair has no length on the record side; the line
// after it with the same number and a dissolve or wipe gives the fade.
void CmxBody::transition_pair() {
  EVENTZEIGER c = c_;
  std::string w = t_.word();
  if (w == "FCM:"sv) {
    t_.skip_rest();
    w = t_.word();
  }
  const std::size_t at = t_.last_start();
  if (t_.ended() && all_digits(w) && !same_edit(w, n_)) {
    // The file ends in the second line's number.
    cut_at("edit " + std::to_string(n_) + " without the second line of its transition");
    left_out_ = true;
    return;
  }
  if (!same_edit(w, n_)) {
    // No second line: what follows is read as it comes. A dissolve or
    // wipe line there under another number is this edit's second line
    // with one of the two numbers damaged: told.
    if (is_edit_number(w)) {
      t_.field();  // its reel
      t_.field();  // its channel
      const std::string tr = t_.field();
      if (tr == "D"sv || (!tr.empty() && tr[0] == 'W'))
        damaged("edit " + std::to_string(n_) + ": the dissolve or wipe line after its first line of a transition has the number \"" +
                SHOWN_TEXT(w) + "\": the two lines read as edits of their own");
    }
    t_.seek(at);
    record_from_source(c);
    return;
  }
  t_.field(reel2_);
  const std::string channel = t_.field();
  const std::string tr = t_.field();
  if (t_.ended() && !(tr == "D"sv || (!tr.empty() && tr[0] == 'W'))) {
    // The file ends in the second line before its times.
    cut_at("edit " + std::to_string(n_) + " without the second line of its transition");
    left_out_ = true;
    return;
  }
  if (!(tr == "D"sv || (!tr.empty() && tr[0] == 'W'))) {
    // Not a dissolve: the line is read as an edit of its own.
    reel2_.clear();
    t_.seek(at);
    record_from_source(c);
    return;
  }
  c->PFAD = reel2_;
  const std::string length = t_.field();
  d_ = dissolve_samples(length);
  read_times(c);
  if (left_out_) return;
  // The two lines of a pair name one channel, and a length of frames
  // (or a timecode); a reel a byte away from black makes a crossfade of
  // a fade. Each a damaged byte, told.
  if (channel != pair_channel_)
    damaged("edit " + std::to_string(n_) + ": the two lines of its transition name the channels \"" +
            SHOWN_TEXT(pair_channel_) + "\" and \"" + SHOWN_TEXT(channel) + "\": read on the first");
  if (!all_digits(length) && !is_timecode(length))
    damaged("edit " + std::to_string(n_) + ": transition length \"" + SHOWN_TEXT(length) +
            "\" is no number of frames: a fade of " + std::to_string(d_) + " samples read from it");
  for (const std::string* reel : {&reel1_, &reel2_})
    if (near_black(*reel))
      damaged("edit " + std::to_string(n_) + ": reel \"" + SHOWN_TEXT(*reel) +
              "\" is a byte away from black (BL, -BLACK): read as a reel of its own");
  if (c->PLAYOUT < c->PLAYIN) record_from_source(c);
  if (c->PLAYOUT - c->PLAYIN != c->RECOUT - c->RECIN && channel_ != "V"sv)
    c->RECOUT = clamp_time(static_cast<__int128>(c->RECIN) + c->PLAYOUT - c->PLAYIN);
  const int32_t d = clamp_length(d_);
  if (prev_ == nullptr && !is_black(reel1_))
    damaged("edit " + std::to_string(n_) + ": a transition from reel \"" + SHOWN_TEXT(reel1_) +
            "\" with no clip before it on its track: read as a fade-in");
  if (is_black(reel1_) || prev_ == nullptr) {
    c->FADEIN = d;  // fade in from black
  } else if (is_black(reel2_)) {
    // Fade out to black: the clip before grows by the dissolve.
    prev_->RECOUT = clamp_time(static_cast<__int128>(prev_->RECOUT) + d_);
    prev_->PLAYOUT = clamp_time(static_cast<__int128>(prev_->PLAYOUT) + d_);
    prev_->FADEOUT = d;
    take_out_of_track();
    c->RECIN = prev_->RECIN;
    c->RECOUT = prev_->RECOUT;
    ++FADEOUTS;
  } else {
    // Crossfade: the clip before runs on under the new one.
    c->FADEIN = d;
    prev_->RECOUT = clamp_time(static_cast<__int128>(prev_->RECOUT) + d_);
    prev_->PLAYOUT = clamp_time(static_cast<__int128>(prev_->PLAYOUT) + d_);
    prev_->FADEOUT = d;
  }
}

// A "NONE" edit takes its channel from the "AUD"/"A" line that follows it
// before the next edit line; the stream comes back to where it was.
void CmxBody::NAME_VOLLSTANDIG() {
  const std::string aud = audio_line(true);
  if (!aud.empty()) channel_ = aud;
}

// An audio edit ("A", "A2", "AA", "B") followed by an "AUD" line carries the
// channels that line names as well (channels 3 and 4 of a list): they are
// part of its channel, wherever the line stands in the edit's block.
void CmxBody::further_channels() {
  if (channel_.find('V') != std::string::npos) return;
  const std::string aud = audio_line(false);
  if (!aud.empty()) channel_ += " " + aud;
}

// The "AUD" line of the current edit ("A" too with a_line), read from the
// lines after the edit line up to the next edit line: the word and the
// rest of its line, trimmed; empty without one. The stream comes back to
// where it was.
std::string CmxBody::audio_line(bool a_line) {
  const std::size_t saved = t_.pos();
  std::string found;
  t_.skip_rest();
  if (c_->RECIN == c_->RECOUT) {
    // The second line of its pair is passed over, and a frame-code line
    // between the two lines with it.
    std::size_t p = t_.pos();
    std::string w = t_.token();
    while (w == "FCM:"sv) {
      t_.skip_rest();
      p = t_.pos();
      w = t_.token();
    }
    if (same_edit(w, n_)) t_.skip_rest();
    else t_.seek(p);
  }
  for (;;) {
    const std::string_view w = t_.word_view();
    if (w.empty()) break;
    if (w == "AUD"sv || (a_line && w == "A"sv)) {
      found = TRIM(std::string(w) + " " + t_.rest());
      break;
    }
    if (w[0] == '*') {
      t_.skip_rest();
      continue;
    }
    if (is_edit_number(w) || ends_body(w) || w == "FIXREEL:"sv) break;
    t_.skip_rest();
  }
  t_.seek(saved);
  return found;
}

// ---- comments and gains ------------------------------------------------------------

// Lines that name nothing: effect and title lines, locators, freeze frames
// and colour corrections.
// TRIM's text in s itself, without a copy when there is nothing to trim.
// TRIM in place.
void trim_in_place(std::string& s) {
  const std::string_view v = TRIM_VIEW(s);
  if (v.size() == s.size()) return;
  const std::size_t from = static_cast<std::size_t>(v.data() - s.data());
  s.erase(from + v.size());
  s.erase(0, from);
}

bool names_nothing(const std::string& L) {
  static constexpr std::string_view kNoName[] = {"MONO",         "KEY",     "EFFECT",  "TITLE",          "IMAGE",
                                                 "BLEND",        "COLOR",   "AUDIO DISSOLVE", "PATCH", "LOC:",
                                                 "FREEZE FRAME", "ASC_SOP", "ASC_SAT", "REPAIR"};
  // Each begins with a capital letter: other lines are passed at once.
  if (L.empty() || L[0] < 'A' || L[0] > 'Z') return false;
  for (const std::string_view k : kNoName)
    if (STARTS_WITH(L, k)) return true;
  return false;
}

// The lines of the block are gathered first: where a dissolve or wipe
// carries both a FROM and a TO clip name, the TO line names this (incoming)
// clip, the outgoing one was named by its own edit; on a cut the TO line
// names the clip that follows and the FROM line names this one.
void CmxBody::comment_block() {
  EVENTZEIGER c = c_;
  // A line is read from the character after its "*"; an EFFECTS line whole.
  auto back_to_line = [this] {
    if (W_.size() > 1 && W_[0] == '*') t_.seek(t_.last_start() + 1);
    else if (W_ == "EFFECTS"sv) t_.seek(t_.last_start());
  };
  back_to_line();
  if (W_ == "CLIP:"sv && !import_) EDL_VERSION = "CMX3600 MEDIA 100 EDL";
  // The strings of earlier blocks are filled again: an edit's comment
  // lines cost no allocation once a block as long has been read.
  std::vector<std::string>& lines = comment_lines_;
  std::size_t n = 0;
  bool from = false, to = false;
  do {
    if (n == lines.size()) lines.emplace_back();
    std::string& line = lines[n++];
    t_.rest(line);
    if (holds_edit_line(line))
      damaged("a comment line of edit " + std::to_string(n_) +
              " holds an edit line (a damaged line end?), not read as an edit: \"" + SHOWN_TEXT(line) + "\"");
    // "** FREEZE FRAME": further asterisks belong to the mark.
    std::size_t marks = 0;
    while (marks < line.size() && (line[marks] == '*' || line[marks] == ' ' || line[marks] == '\t')) ++marks;
    line.erase(0, marks);
    trim_in_place(line);
    if (const std::string_view k = near_keyword(line); !k.empty())
      damaged("a comment line of edit " + std::to_string(n_) + " is a byte away from \"" + std::string(k) +
              "\", read as a name: \"" + SHOWN_TEXT(line) + "\"");
    from = from || STARTS_WITH(line, "FROM CLIP NAME:");
    to = to || STARTS_WITH(line, "TO CLIP NAME:");
    t_.word(W_);
    back_to_line();
  } while ((W_.empty() || W_[0] == '*' || W_ == "CLIP:"sv || W_ == "EFFECTS"sv) && !t_.ended());

  constexpr int64_t kAll = std::numeric_limits<int32_t>::max();
  const bool pair = !reel2_.empty();
  // The block's last line is the list's last, without its line end: a
  // level or a gain it stops in before the value is cut short.
  const bool last_open = t_.ended() && t_.last_line_open();
  // The file a clip name gives, and the one a "SOURCE FILE:" line gives:
  // the two a byte apart are a damaged byte in one of them.
  std::string_view named_file, source_file;  // into the block's lines
  for (std::size_t i = 0; i < n; ++i) {
    std::string& L = lines[i];
    const bool cut_here = last_open && i + 1 == n;
    bool source_line = false;
    // A block of list metadata (markers, the sequence) after the last
    // event belongs to no clip.
    if (is_rule(L)) break;
    if (STARTS_WITH(L, "FROM CLIP NAME:") || STARTS_WITH(L, "TO CLIP NAME:")) {
      if (from && to && (L[0] == 'F') == pair) continue;
      L.erase(0, L.find(':') + 1);
    }
    if (STARTS_WITH(L, "AUDIO LEVEL AT ")) {
      L = TEIL(L, 16, kAll);
      // The time, " IS " and the level.
      if (cut_here && L.size() < 16) {
        cut_at("the level line of edit " + std::to_string(n_) + " without its level");
        continue;
      }
      GAINZEIGER g = nullptr;
      APPENDGAIN(track_->GAINLISTE, g);
      g->POSITION = clamp_time(static_cast<__int128>(c->PLAYIN) + tc(TEIL(L, 1, 11)) - c->RECIN);
      L = TEIL(L, 16, kAll);
      std::string v = L.substr(0, L.find(' '));
      if (v == "-INF"sv) v = "-160";
      g->VALUE = v;
      ++GAINPOINTS;
    } else if (L.find(" VOL = ") != std::string::npos && STARTS_WITH(L, "A")) {
      std::string v = TRIM(TEIL(L, 10, kAll));
      v = v.substr(0, v.find(' '));
      if (cut_here && v.empty()) {
        cut_at("the gain line of edit " + std::to_string(n_) + " without its gain");
        continue;
      }
      if (v == "-INF"sv) v = "-160";
      c->GAIN = v;
      ++GAINPOINTS;
    } else if (STARTS_WITH(L, "SOURCE FILE:")) {
      // The file, not the keyword, is what a media name is looked for in.
      L = TEIL(L, 13, kAll);
      source_line = true;
      if (CMX_SET_USESOURCETABLE && L != " (NULL)"sv) c->PFAD = TRIM(L);
    } else if (!L.empty() && !names_nothing(L)) {
      // A lone "*" line adds nothing, not even the blank. Nor does the
      // first line: the blank before its text would go with the name's
      // leading blanks, so the name begins with the text (and a short one
      // stays in the record).
      if (!c->NAME.empty()) c->NAME += ' ';
      c->NAME += TRIM_VIEW(L);
    }
    if (!CMX_USECLIPNAMESASFILENAMES) continue;
    const std::string_view Lt = TRIM_VIEW(L);
    if (Lt.size() >= 4) {
      char ext_chars[4];
      for (std::size_t k = 0; k < 4; ++k) ext_chars[k] = lower_char(Lt[Lt.size() - 4 + k]);
      const std::string_view ext(ext_chars, 4);
      if (ext == ".wav"sv || ext == ".mov"sv || ext == ".mp4"sv || ext == ".aif"sv || ext == ".mxf"sv || ext == ".bwf"sv) {
        const std::string_view file = FILE_NAME_VIEW(Lt);
        c->PFAD = file;
        (source_line ? source_file : named_file) = file;
      }
    }
  }
  if (one_byte_apart(named_file, source_file))
    damaged("edit " + std::to_string(n_) + ": its clip name names the file \"" + SHOWN_TEXT(named_file) +
            "\", its source file \"" + SHOWN_TEXT(source_file) + "\": read as the last of them");
}

// "AUDIO GAIN IS level word word timecode": a volume point at a record
// time. Another "AUDIO" line is passed over whole.
void CmxBody::AUTOMATIONSDATEN() {
  const auto cut = [this] {
    cut_at("a gain line of edit " + std::to_string(n_) + " without its whole time");
    W_.clear();
  };
  while (W_ == "AUDIO"sv) {
    t_.field(W_);
    const bool gain = W_ == "GAIN"sv;
    const std::string is = gain ? t_.field() : std::string();
    if (!(gain && is == "IS"sv)) {
      // A gain line the file ends in before its words are through.
      const std::string_view words = gain ? std::string_view("IS") : std::string_view("GAIN");
      if (t_.ended() && words.substr(0, (gain ? is : W_).size()) == (gain ? is : W_)) return cut();
      t_.skip_rest();
    } else {
      ++GAINPOINTS;
      double v = LESE_REAL(t_.field());
      if (!std::isfinite(v)) v = 0.0;
      if (v > 1e9) v = 1e9;
      if (v < -1e9) v = -1e9;
      const std::string value = TRIM(model::FIXED_TEXT(v, 3, 9));
      t_.field();
      t_.field();
      const std::string at = t_.field();
      if (t_.ended() && at.size() < 11) {
        // The file ends before the point's whole time: no point.
        --GAINPOINTS;
        return cut();
      }
      const int64_t pos = record_tc(at);
      PROOFMAXAUTOMATIONGAIN(value);
      GAINZEIGER g = nullptr;
      APPENDGAIN(track_->GAINLISTE, g);
      g->POSITION = pos;
      g->VALUE = value;
    }
    t_.token(W_);
  }
}

// ---- media, tracks, markers -----------------------------------------------------------

void CmxBody::media() {
  EVENTZEIGER c = c_;
  if (c->PFAD.find('/') == std::string::npos) {
    std::string path;
    path.reserve(2 + c->PFAD.size());
    path.append("_/").append(c->PFAD);
    c->PFAD = std::move(path);
  }
  uint8_t multichannel = 0;
  int64_t id = 0;
  if (CMX_SET_ORIGIN_AUDIO && CMX_SET_USESOURCETABLE && PMX_SOURCE_SUCHEN) {
    // The id the Pyramix table gave the reel's file.
    const int64_t reel = STRTOVAL(reel1_);
    id = reel < 0 || reel >= std::numeric_limits<int32_t>::max() ? 0 : reel + 1;
  }
  // Every edit's reel is registered as a sound file (offline where the
  // reel is not on this machine), a picture edit's as well: an edit of its
  // sound on another channel plays the same record. Only a list read
  // without its own media plays the placeholder.
  if (!CMX_SET_ORIGIN_AUDIO) {
    std::string path = DUMMYST;
    id = 0;
    PROOF_EXIST(ANFANG_DATEI_ZEIGER, path, id, multichannel, AUDIO_OFFSET, c->RECIN, c->RECOUT, "AUDIO", 0);
  } else {
    // The path holds a "/" (above), so the lookup leaves it as it is.
    PROOF_EXIST(ANFANG_DATEI_ZEIGER, c->PFAD, id, multichannel, AUDIO_OFFSET, c->RECIN, c->RECOUT, "AUDIO", 0);
    // A picture edit of the placeholder (a list this program wrote of a
    // session read without its media) stays the silent clip it was.
    if (picture_ && is_placeholder(c->PFAD, id)) c->TYP = "AUDIO";
  }
  c->DATEIID = id;
  const int64_t record = c->PLAYOUT - c->PLAYIN;
  const int64_t source = c->RECOUT - c->RECIN;
  if (record != source && d_ == 0) {
    // Picture editors give every source a frame more than its record side:
    // the list is told once, with the largest difference and its place.
    RESAMPLING = true;
    ++resampled_;
    const int64_t difference = record - source;
    if (resampled_ == 1 || (difference < 0 ? -difference : difference) >
                               (largest_difference_ < 0 ? -largest_difference_ : largest_difference_)) {
      largest_difference_ = difference;
      largest_place_ = track_->NAME + " " + std::to_string(c->DATEIID) + " " + c->PFAD + " " +
                       WANDEL_SAMPLESTOTC(false, clamp_time(static_cast<__int128>(c->PLAYIN) + OFFSET), SAMPLERATE);
    }
  }
  c->ORIGDATEIID = c->DATEIID;
  c->MULTICHANNEL = multichannel;
  if (track_->STEREOSPLIT == 0) track_->STEREOSPLIT = multichannel;
  if (CMX_SAVE_WITH_BWFTC) {
    const AUDIOZEIGER f = FIND_FILE(ANFANG_DATEI_ZEIGER, std::string(), c->DATEIID, std::string());
    if (f != nullptr) {
      c->RECIN = clamp_time(static_cast<__int128>(c->RECIN) - f->TIMESTAMP);
      c->RECOUT = clamp_time(static_cast<__int128>(c->RECOUT) - f->TIMESTAMP);
      if (RESAMPLING) {
        if (c->RECIN < 0) {
          c->RECOUT -= c->RECIN;
          c->RECIN = 0;
        }
        RESAMPLING = false;
      }
    }
  }
  // The record side places the clip. Picture editors often give a source
  // out one frame past the record length, or an unknown source as
  // 00:00:00:00 twice: taking the source length would overlap the next
  // clip or leave a clip of no length. The source follows the record
  // length (the note above tells the user), on a video dissolve as well.
  if (record != source && record >= 0) c->RECOUT = clamp_time(static_cast<__int128>(c->RECIN) + record);
}

// The placeholder, and a copy of it beside a saved session, bear its name:
// the file of another name is not looked at.
bool CmxBody::is_placeholder(const std::string& path, int64_t id) {
  if (!placeholder_) placeholder_.emplace();
  const std::size_t slash = path.rfind('/');
  if (std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1) != placeholder_->name()) return false;
  const auto [it, fresh] = placeholder_ids_.try_emplace(id, false);
  if (fresh) {
    const AUDIOZEIGER f = FIND_FILE(ANFANG_DATEI_ZEIGER, std::string(), id, std::string());
    it->second = f != nullptr && placeholder_->is(*f);
  }
  return it->second;
}

TRACKZEIGER CmxBody::track_for(const std::string& channel) {
  if (!tracks_indexed_) {
    // The tracks there are, by the channel their name carries; an import
    // looks only at the tracks it adds.
    tracks_indexed_ = true;
    TRACKZEIGER t = ANFANGTRACKZEIGER;
    if (import_) {
      while (t != nullptr && t->POSITION != PREIMPORT_TRACKANZAHL + 1) t = t->NEXT;
    }
    for (; t != nullptr; t = t->NEXT) {
      const std::string prefix = "Track " + std::to_string(t->POSITION) + " ";
      if (STARTS_WITH(t->NAME, prefix)) tracks_.emplace(t->NAME.substr(prefix.size()), t);
    }
  }
  auto it = tracks_.find(channel);
  if (it != tracks_.end()) return it->second;
  ++TRACKANZAHL;
  TRACKZEIGER t = nullptr;
  APPENDTRACK(ANFANGTRACKZEIGER, t);
  t->NAME = "Track " + std::to_string(TRACKANZAHL) + " " + channel;
  t->FORMAT = "mono";
  t->TYP = channel == "V"sv ? "VIDEO" : "AUDIO";
  t->INDEX = TRACKANZAHL;
  t->POSITION = TRACKANZAHL;
  t->SELECTED = 1;
  tracks_.emplace(channel, t);
  return t;
}

void CmxBody::video_edit() {
  EVENTZEIGER c = c_;
  if (channel_.empty() || channel_.back() != 'V') return;
  if (!CMX_SET_AUDIOCLIP) {
    // Such a track keeps only its first clip; the edits it lets go are
    // counted for the note at the end of the list.
    EVENTZEIGER first = track_->CLIPLISTE;
    if (first != nullptr) {
      for (EVENTZEIGER r = first->NEXT; r != nullptr; r = r->NEXT) ++video_edits_not_kept_;
      first->NEXT = nullptr;
      first->LAST = first;
    }
  }
  if (!CMX_SET_MARKER || !(c->FADEIN != 0 || c->FADEOUT != 0 || reel1_ != "BL"sv)) return;
  ++MARKERANZAHL;
  MARKERZEIGER m = SESSION_ARENA().make<markerliste>();
  m->INDEX = MARKERANZAHL;
  m->POSITION = c->PLAYIN;  // an import's times are already on the session's line
  m->LENGTH = c->PLAYOUT - c->PLAYIN;
  m->TYP = "Cycle Marker";
  m->NAME = c->NAME;
  ENTFERNE_ZEICHEN(m->NAME, '"');
  m->MARKERID = 0;
  m->IMPORTED = import_ ? 1 : 0;
  if (import_ && PREFIX_IMPORT) m->NAME = "IMPORT " + m->NAME;
  insert_marker(m);
}

// Ordered by position: before the first marker whose position is greater,
// after all of equal position. The tail is tested first, so markers in
// rising order cost no walk; the links of both directions and the head's
// tail stay right.
void CmxBody::insert_marker(MARKERZEIGER m) {
  if (ANF_MARK_ZEIGER == nullptr) {
    LINK_AT_TAIL(ANF_MARK_ZEIGER, m);
    return;
  }
  MARKERZEIGER tail = ANF_MARK_ZEIGER->LAST != nullptr ? ANF_MARK_ZEIGER->LAST : ANF_MARK_ZEIGER;
  if (tail->NEXT != nullptr) {
    while (tail->NEXT != nullptr) tail = tail->NEXT;
    ANF_MARK_ZEIGER->LAST = tail;
  }
  if (tail->POSITION <= m->POSITION) {
    LINK_AT_TAIL(ANF_MARK_ZEIGER, m);
    note_marker(m);
    return;
  }
  if (marker_index_ == MarkerIndex::NotYet) {
    marker_index_ = MarkerIndex::Built;
    for (MARKERZEIGER r = ANF_MARK_ZEIGER; r != nullptr; r = r->NEXT) {
      if (r->PREV != nullptr && r->PREV->POSITION > r->POSITION) {
        marker_index_ = MarkerIndex::Unordered;
        markers_at_.clear();
        break;
      }
      note_marker(r);
    }
  }
  // The first marker of a greater position; the tail is greater.
  MARKERZEIGER q = ANF_MARK_ZEIGER;
  if (marker_index_ == MarkerIndex::Built) q = markers_at_.upper_bound(m->POSITION)->second.first;
  else
    while (q->POSITION <= m->POSITION) q = q->NEXT;
  m->NEXT = q;
  m->PREV = q->PREV;
  if (q->PREV != nullptr) {
    q->PREV->NEXT = m;
    m->LAST = m;
  } else {
    m->LAST = tail;
    q->LAST = q;
    ANF_MARK_ZEIGER = m;
  }
  q->PREV = m;
  note_marker(m);
}

void CmxBody::note_marker(MARKERZEIGER m) {
  if (marker_index_ != MarkerIndex::Built) return;
  auto& at = markers_at_[m->POSITION];
  if (at.first == nullptr) at.first = m;
  at.second = m;
}

// ---- header and commands -----------------------------------------------------------------

enum class Header { Found, Samplitude, Missing };

// The load takes tokens that begin with the keywords, the import only
// tokens equal to them.
Header find_header(CmxText& t, bool exact) {
  for (;;) {
    const std::string w = t.token();
    if (w.empty() && t.ended()) return Header::Missing;
    if (exact ? w == "Samplitude"sv : STARTS_WITH(w, "Samplitude")) return Header::Samplitude;
    if (exact ? (w == "TITLE:"sv || w == "BLOCK"sv) : (STARTS_WITH(w, "TITLE:") || STARTS_WITH(w, "BLOCK")))
      return Header::Found;
  }
}

// The source table after the body, where the options ask for it; then the
// control bytes of the list told (they drop out of every text, so a reel,
// a channel or a file name read around one is another than the list's).
void table_after_body(CmxText& t, bool import) {
  if (CMX_SET_ORIGIN_AUDIO && CMX_SET_USESOURCETABLE) {
    const bool table = import ? (INHALT == ">>>"sv || INHALT == "=>"sv)
                              : (STARTS_WITH(INHALT, ">>>") || STARTS_WITH(INHALT, "=>"));
    if (table) SOURCE_SUCHEN_CMX(t, INHALT);
  }
  if (const std::size_t n = t.control_bytes(); n > 0)
    FEHLERSAMMELN("Loading: " + std::to_string(n) + " control byte(s) in the list, the first at byte " +
                  std::to_string(t.first_control_at()) +
                  ": read as nothing, so a reel, channel or name around one may be another than the list's");
}

// Opens a list file to be read in blocks. A file that cannot be opened is
// reported and false returned.
bool open_list(const std::string& path, model::FileSource& out) {
  if (out.open(path)) return true;
  SOURCE_OPEN_ERROR(path, out.error());
  return false;
}

// Bytes the reading holds of a list at a time (see CmxText): a test sets
// fewer, so that its lists lie across many block ends.
std::size_t g_block = CmxText::kBlock;

bool ask_rates() {
  RateRequest req;
  req.caption = "Select samplerate and framerate:";
  int sr = SAMPLERATE, fr = FRAMERATE;
  if (!ui().choose_rates(req, sr, fr)) return false;
  SAMPLERATE = sr;
  FRAMERATE = fr;
  return SAMPLERATE != 0 && FRAMERATE != 0;
}

}  // namespace

namespace {

bool read_cmx(CmxText& t, bool import) {
  if (find_header(t, import) != Header::Found) return false;
  const std::string title = t.rest();
  if (!import) SOURCEEDLNAME = title;
  CmxBody(t, import).run();
  table_after_body(t, import);
  return true;
}

}  // namespace

bool READ_CMX(std::string_view text, bool import) {
  CmxText t(text);
  return read_cmx(t, import);
}

bool READ_CMX(model::ByteSource& source, bool import) {
  CmxText t(source, g_block);
  return read_cmx(t, import);
}

std::size_t SET_CMX_READ_BLOCK(std::size_t bytes) {
  const std::size_t before = g_block;
  g_block = bytes == 0 ? CmxText::kBlock : bytes;
  return before;
}

namespace {

// The Import of one list, or of a further list of a multiple Open (which
// comes without dialogs, and whose token too long ends that Open).
Outcome import_cmx(const std::string& given, bool further) {
  LoadParams p;
  p.select_text = "select a CMX EDL file to import...          ";
  p.filter = frame::CMX_EDL.open_filter;
  p.title = "import CMX EDLs";
  p.options_caption = "Set options to load EDL";
  p.format_tab = OptionTab::CMX;
  p.working_text = "import EDL ...";
  p.clear_copyall = true;
  p.imported_prefix = "importing ";
  p.imported_suffix = "";
  frame::Import in(p, given, further);
  if (!in.choose_file()) return Outcome::Refused;
  in.disable_window();
  // A file that is no CMX list is refused before it touches the session,
  // the title or the log.
  model::FileSource file;
  if (!open_list(in.file(), file)) return Outcome::Failed;
  CmxText t(file, g_block);
  Header h = Header::Missing;
  try {
    h = find_header(t, true);
  } catch (const InputTooLong&) {
    // The file is named before it becomes the session's source.
    SOURCE_OPEN_ERROR(in.file(), EFBIG);
    return Outcome::Failed;
  }
  if (h != Header::Found) {
    const char* refusal = h == Header::Samplitude ? "This is a Samplitude EDL!" : "force CMX EDL Header!";
    HEADER_ERROR(refusal, refusal);
    return Outcome::Failed;
  }
  in.app_title();
  ui().create_log_head();
  in.take_names();
  // The title line is passed over under the bound of the reading.
  if (!in.body([&t] {
        t.skip_rest();
        return true;
      }))
    return Outcome::Failed;
  IMPORT_SAMPLERATE = SAMPLERATE;
  in.start();
  if ((SAMPLERATE == 0 || FRAMERATE == 0) && !ask_rates()) return Outcome::Refused;
  if (!in.body([&t] {
        CmxBody(t, true).run();
        table_after_body(t, true);
        return true;
      }))
    return Outcome::Failed;
  in.complete();
  in.show_imported();
  in.info_page();
  in.enable_window();
  in.caption();
  return Outcome::Done;
}

}  // namespace

// The Open takes several files: the first is loaded, the others are
// imported behind it. The drop flag stays for the header check (a dropped
// Samplitude EDL is refused without a box), the rates are asked after the
// reset, and the log gets the collected messages once all files are read.
Outcome LOAD_CMX(const std::string& drop_file) {
  LoadParams p;
  p.select_text = "select a CMX EDL file...          ";
  p.filter = frame::CMX_EDL.open_filter;
  p.title = "Open CMX EDLs";
  p.options_caption = "Set options to load EDL";
  p.format_tab = OptionTab::CMX;
  p.working_text = "loading EDL ...";
  // The head's version; the body tells the exact one.
  p.format_name = "CMX EDL";
  p.clear_copyall = true;
  // The header is checked and the title taken before the reset, from the
  // start of the file.
  std::string title;
  p.before_reset = [&title](model::ByteSource& source) {
    CmxText t(source, g_block);
    const Header h = find_header(t, false);
    if (h == Header::Samplitude) {
      // Panel 0 tells why the list was refused, never "reseting ...".
      if (!DRAGNDROP) HEADER_ERROR("This is a Samplitude EDL!", "This is a Samplitude EDL!");
      else ui().status(0, "This is a Samplitude EDL!");
      return false;
    }
    if (h == Header::Missing) HEADER_ERROR("force CMX EDL Header!", "force CMX EDL Header!");
    // The session log's head names the list's title.
    if (h == Header::Found) title = t.rest();
    return h == Header::Found;
  };
  // The list is read from its file in blocks: a list of many megabytes
  // never lies in memory whole beside the session it makes.
  const Reader read = [](model::ByteSource& source) { return READ_CMX(source, false); };

  frame::Load load(p, drop_file, read);
  if (!load.ask_replace()) return Outcome::Refused;
  ui().progress(0);
  if (!load.choose_files(true) || !load.options(true)) return Outcome::Refused;
  if (!load.read_and_check()) return Outcome::Failed;
  load.log_name(title);
  load.reset();
  SAMPLERATE = 0;
  FRAMERATE = 0;
  if (!ask_rates()) return Outcome::Refused;
  load.disable_window();
  load.log_head(frame::LogFoot::Appended);
  if (!load.body()) return Outcome::Failed;
  load.complete();
  load.fill();
  load.info_page();
  load.show_loaded();
  load.end_protected();
  if (!load.import_further([](const std::string& file) { import_cmx(file, true); })) return Outcome::Failed;
  ui().append_log_messages();
  load.loaded();
  return Outcome::Done;
}

Outcome IMPORT_CMX(const std::string& file) { return import_cmx(file, false); }

}  // namespace edl
