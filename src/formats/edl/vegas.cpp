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
// Globals read and written by the reader: ANFANGTRACKZEIGER,
// ANFANG_DATEI_ZEIGER, TRACKANZAHL, CLIPANZAHL, PROJSTART, PROJENDE,
// FADEINS, FADEOUTS, HARDCUTS, EDL_VERSION, SAMPLERATE, FRAMERATE and (the
// Open command) SOURCEEDLNAME. The writer reads ANFANGTRACKZEIGER,
// ANF_SAVE_ZEIGER, OFFSET, SAMPLERATE, EINRUECK, EXPORT_ONLY_USED_FILES.
#include "formats/edl/vegas.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "formats/frame/format_names.h"
#include "formats/frame/frame_text.h"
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

// The column titles the reader takes its fields by, in their order: every
// one of them up to CurveOut stands in the header row. The columns after
// them (GainOut to Channels, which lists of older and newer versions hold
// or lack) are passed over.
const char* const kReadColumns[] = {"ID",          "Track",       "StartTime",  "Length",       "PlayRate",
                                    "Locked",      "Normalized",  "StretchMethod", "Looped",    "OnRuler",
                                    "MediaType",   "FileName",    "Stream",     "StreamStart",  "StreamLength",
                                    "FadeTimeIn",  "FadeTimeOut", "SustainGain", "CurveIn",     "GainIn",
                                    "CurveOut"};


// The FileName field: the text between its double quotes, where a doubled
// double quote stands for one; the rest of the field up to ";" is passed
// over.
std::string read_file_name(ByteSource& s) {
  int ch = s.get();
  while (ch == ' ' || ch == '\t' || ch == '\r') ch = s.get();
  std::string path;
  if (ch == '"') {
    for (ch = s.get(); ch != -1 && ch != '\n' && ch != '\r'; ch = s.get()) {
      // A doubled double quote is one double quote of the name.
      if (ch == '"') {
        ch = s.get();
        if (ch != '"') break;
      }
      path.push_back(static_cast<char>(ch));
      if (path.size() > kMaxToken) s.stop_overlong();
    }
  }
  while (ch != -1 && ch != ';' && ch != '\n' && ch != '\r') ch = s.get();
  if (ch == '\n' || ch == '\r') s.unget();
  return path;
}

// Passes over the rest of a row; a lone CR ends it as LF and CR LF do.
void skip_line(ByteSource& s) {
  for (int ch = s.get(); ch != -1 && ch != '\n' && ch != '\r'; ch = s.get()) {
  }
}

double field_ms(ByteSource& s) {
  const double v = LESE_REAL(LESE_SAMP(s, ';'));
  return std::isfinite(v) ? v : 0.0;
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

// Why a header row that begins as a Vegas list's does not hold the
// columns the reader takes ("" when it does): a row cut short (a list cut
// inside its header) or a column in another place.
std::string header_fault(const std::string& row) {
  std::size_t at = 0;
  std::string last;
  for (std::size_t i = 0; i < std::size(kReadColumns); ++i) {
    const std::string want = std::string("\"") + kReadColumns[i] + "\"";
    if (at > row.size() || (at == row.size() && i > 0)) {
      return "The header row ends after " + last + ": the columns from \"" + kReadColumns[i] +
             "\" to \"CurveOut\" are missing, the list is cut.";
    }
    std::size_t end = row.find(';', at);
    if (end == std::string::npos) end = row.size();
    std::string title = row.substr(at, end - at);
    const std::size_t first = title.find_first_not_of(" \t");
    title = first == std::string::npos ? std::string() : title.substr(first, title.find_last_not_of(" \t") - first + 1);
    if (title != want) {
      // A row that ends inside the title it should hold is cut there.
      if (end == row.size() && want.compare(0, title.size(), title) == 0)
        return "The header row ends after " + last + ": the columns from " + want +
               " to \"CurveOut\" are missing, the list is cut.";
      return "Column " + std::to_string(i + 1) + " is " + title + " where " + want + " belongs.";
    }
    last = want;
    at = end + 1;
  }
  return {};
}

// The header row: the four titles the list begins with, then the other
// columns the reader takes, in their places. False after the refusal is
// reported. A UTF-8 byte order mark in front of it is passed over.
bool VEGAS_HEADER(ByteSource& s) {
  s.skip_bom();
  std::string row;
  for (int ch = s.get(); ch != -1 && ch != '\n' && ch != '\r'; ch = s.get()) {
    if (row.size() >= kMaxToken) s.stop_overlong();
    row.push_back(static_cast<char>(ch));
  }
  std::string why;
  if (row.compare(0, 34, kHeaderStart) != 0) why = "force Vegas EDL Header!";
  else if (const std::string fault = header_fault(row); !fault.empty()) why = "force Vegas EDL Header!\r\n" + fault;
  if (!why.empty()) {
    SET_IORESULT(0);
    FEHLER(true, why);
    return false;
  }
  EDL_VERSION = "Vegas EDL";
  return true;
}

}  // namespace

bool READ_VEGAS(ByteSource& s) {
  if (!VEGAS_HEADER(s)) return false;
  VEGAS_EDITS_LESEN(s);
  return true;
}

void VEGAS_EDITS_LESEN(ByteSource& s) {
  const int32_t rate = SAMPLERATE;
  TracksByName tracks;
  bool first = true;
  std::string id = LESE_SAMP(s, ';');
  if (id.empty()) id = LESE_SAMP(s, ';');
  while (!id.empty()) {
    const int64_t track_no = STRTOVAL(LESE_SAMP(s, ';'));
    const double start = field_ms(s);
    const double length = field_ms(s);
    const std::string play_rate = LESE_SAMP(s, ';');
    const bool locked = LESE_SAMP(s, ';') == "TRUE";
    for (int i = 0; i < 4; ++i) LESE_SAMP(s, ';');  // Normalized .. OnRuler
    const std::string media = LESE_SAMP(s, ';');
    TRACKZEIGER t = tracks.get("Track " + std::to_string(track_no) + " " + media);
    // The clip goes to the end of its track's list (file order; APPENDCLIP
    // counts CLIPANZAHL).
    EVENTZEIGER c = nullptr;
    APPENDCLIP(t->CLIPLISTE, c);
    c->LOCK = locked ? "1" : "0";
    std::string path = read_file_name(s);
    c->PFAD = path;
    c->NAME = clip_name(path);
    c->DATEIID = 0;
    // Positions are kept far from the ends of 64 bits, so the sums below
    // and the writers' sums cannot overflow whatever the row says.
    c->PLAYIN = clamp_time(WANDEL_MS(start, rate));
    c->PLAYOUT = clamp_time(static_cast<__int128>(c->PLAYIN) + WANDEL_MS(length, rate));
    LESE_SAMP(s, ';');  // Stream
    c->RECIN = clamp_time(WANDEL_MS(field_ms(s), rate));
    field_ms(s);  // StreamLength: the source follows the timeline length
    c->RECOUT = clamp_time(static_cast<__int128>(c->RECIN) + (c->PLAYOUT - c->PLAYIN));
    // The session plays every clip at its own speed: a row at another rate
    // is read at rate 1 and its source range is not the one heard.
    if (!play_rate.empty()) {
      const double r = LESE_REAL(play_rate);
      if (CODE != 0 || r != 1.0)
        FEHLERSAMMELN("Loading: PlayRate " + play_rate + " in Track " + t->NAME + " " +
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

    const int64_t fin = WANDEL_MS(field_ms(s), rate);
    const int64_t fout = WANDEL_MS(field_ms(s), rate);
    auto clamp32 = [](int64_t v) { return static_cast<int32_t>(v < 0 ? 0 : (v > INT32_MAX ? INT32_MAX : v)); };
    c->FADEIN = clamp32(fin);
    c->FADEOUT = clamp32(fout);
    c->FADEINKURVE = c->FADEOUTKURVE = CURVE_DEFAULT;
    c->FADEINSTAERKE = c->FADEOUTSTAERKE = 0;
    c->PHASEINVERT = 0;
    if (c->FADEIN == 0) ++HARDCUTS; else ++FADEINS;
    if (c->FADEOUT == 0) ++HARDCUTS; else ++FADEOUTS;

    c->GAIN = VEGAS_GAIN_DB(LESE_REAL(LESE_SAMP(s, ';')));
    PROOFMAXGAIN(c->GAIN);
    VEGAS_APPLY_CURVE(LESE_SAMP(s, ';'), true, c->FADEINSTAERKE, c->FADEINKURVE);
    LESE_SAMP(s, ';');  // GainIn
    VEGAS_APPLY_CURVE(LESE_SAMP(s, ';'), false, c->FADEOUTSTAERKE, c->FADEOUTKURVE);
    // Fields follow the fade-out curve in every row: the input ending
    // before its ";" cut the row short with the file. The clip is made of
    // what is there, and said.
    if (NUMREAD == 0) FEHLERSAMMELN(frame::CUT_FILE_TEXT("row " + id + " without its last fields"));
    skip_line(s);
    id = LESE_SAMP(s, ';');
    if (id.empty()) id = LESE_SAMP(s, ';');
  }
}  // VEGAS_EDITS_LESEN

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
    return VEGAS_HEADER(s);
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
    if (!save.oversized_fades() || !save.rates_and_selection() || !save.offline_before_options() ||
        !save.summary() || !save.options(/*with_space=*/true) || !save.after_options() || !save.save_dialog() ||
        !save.checks() || !save.rename_question() || !save.project_folder() || !save.target() ||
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
