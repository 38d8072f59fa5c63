// Rows, selection and sorting of the list views (see list_fill.h).
#include "app/core/list_fill.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "model/konstanten.h"
#include "model/timecode.h"

namespace app {

using namespace model;

namespace {

std::string dec(int64_t v) { return std::to_string(v); }

// A column that a row lacks reads as a static empty string, so short rows sort as empty text and
// the returned reference stays valid.
const std::string& cell(const ListRow& r, size_t i) {
  static const std::string empty;
  return i < r.size() ? r[i] : empty;
}

// Compares byte by byte with only ASCII A–Z folded to lower case. When one text is a prefix of the
// other, the shorter sorts first: "ab" comes before "ABC", which comes before "abd".
int compare_text(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// A marker index as the 32-bit number it was written from; a text that is
// no number counts as 0 (the fillers only write decimals there).
int64_t as_int32(const std::string& s) {
  // errno is cleared beforehand because strtoll only sets it on overflow. Trailing text is
  // ignored, so "12x" gives 12, while "", "x" or a value outside int32 gives 0.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (end == s.c_str() || errno != 0 || v < INT32_MIN || v > INT32_MAX) return 0;
  return v;
}

// The highest column index that each kind compares; for each kind listed here it is one less than
// the header count in LIST_COLUMNS.
int last_column(ListKind kind) {
  switch (kind) {
    case ListKind::File: return 28;
    case ListKind::Clip: return 20;
    case ListKind::Automation: return 2;
    case ListKind::Marker: return 8;
    case ListKind::Track: return 9;
    case ListKind::Viewer: return 26;
    case ListKind::Splitter: return 5;
    case ListKind::Tapes: return 7;
  }
  // Gives -1 for a value outside the enum, so COMPARE_ROWS treats every column as out of range and
  // compares equal.
  return -1;
}

}  // namespace

const std::vector<std::string>& LIST_COLUMNS(ListKind kind) {
  // The header vectors are function statics built on first use, so the returned references stay
  // valid for the whole run.
  static const std::vector<std::string> track = {"Tracks", "Type",  "Configuration", "Solo",  "Mute",
                                                 "Index",  "Input", "Output",        "In ID", "Out ID"};
  static const std::vector<std::string> clip = {
      "Clips",  "Project Time in", "Project Time out", "Length", "Gain dB",          "Clip Envelopes",
      "Channel ID", "Fade In",     "Curve",            "%",      "Fade out",         "Curve",
      "%",      "Muted",           "Locked",           "Invert", "Source Clip File", "Original Source",
      "Resample", "Rec in",        "Rec out"};
  static const std::vector<std::string> automation = {"Automation", "Value", "Time"};
  static const std::vector<std::string> viewer = {
      "ID",           "File",           "Path",          "Size",           "Typ",        "Channels",
      "Samplerate",   "Bits",           "Lenght",        "Time stamp BWF", "Date BWF",   "Time BWF",
      "UserBits BWF", "Scene BWF",      "Take BWF",      "Tape BWF",       "Tag BWF",    "Speed BWF",
      "Originator BWF", "Reference BWF", "Tracks",       "Note",           "iXML reference",
      "Sequioa Take ID", "Descriptor",  "iXML",          "Bytes"};
  static const std::vector<std::string> splitter = {"Index", "File", "Path", "Size", "Channels", "Status"};
  static const std::vector<std::string> tapes = {"File",   "Tape",  "Tag",        "Location",
                                                 "Tracks", "Takes", "good Takes", "files in folder"};
  static const std::vector<std::string> marker = {"Index", "Nuendo Index", "Status", "Time", "Timeout",
                                                  "Length", "Name",        "Dialog", "ISRC"};
  static const std::vector<std::string> file = {
      "File name",  "Path",     "Online",   "References", "AES31 Tape", "Min RecIn", "Max Recout",
      "Typ",        "Size",     "Channels", "Sample rate", "Bits",      "Lenght",    "Time stamp",
      "BWF date",   "BWF Time", "UserBits", "Scene",      "Take",       "Tape",      "Speed",
      "Tag",        "Originator", "Reference", "Sequoia Take ID", "NuendoID", "UMID1", "UMID2",
      "index"};
  switch (kind) {
    case ListKind::Track: return track;
    case ListKind::Clip: return clip;
    case ListKind::Automation: return automation;
    case ListKind::Marker: return marker;
    case ListKind::File: return file;
    case ListKind::Viewer: return viewer;
    case ListKind::Splitter: return splitter;
    case ListKind::Tapes: return tapes;
  }
  return track;
}

// ---- formatters --------------------------------------------------------------------

std::string TC_TEXT(int64_t samples) { return WANDEL_SAMPLESTOTC(false, samples, SAMPLERATE); }

std::string TIME_TEXT(int64_t samples) { return TCVALUE ? TC_TEXT(samples) : dec(samples); }

// A zero length always gives "lin", whatever the curve. CURVE_DEFAULT2 with strength 0 falls
// through to "other". For example, CURVE_DEFAULT2 with strength -3 gives "sin".
std::string CURVE_NAME(const std::string& curve, int32_t strength, int64_t length) {
  const bool def = curve == CURVE_DEFAULT, def2 = curve == CURVE_DEFAULT2;
  if ((def && strength == 0) || length == 0) return "lin";
  if (def && strength > 0) return "exp";
  if (def && strength < 0) return "log";
  if (def2 && strength > 0) return "cos";
  if (def2 && strength < 0) return "sin";
  return "other";
}

std::string FILE_PART(const std::string& path) {
  // Splits at the last '/' or '\\', so "C:\a\b.wav" gives "b.wav" and the folder part "C:\a\". A
  // path with no separator is all file name, with an empty folder part.
  const auto sep = path.find_last_of("/\\");
  return sep == std::string::npos ? path : path.substr(sep + 1);
}

std::string FOLDER_PART(const std::string& path) {
  const auto sep = path.find_last_of("/\\");
  return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

// ---- rows --------------------------------------------------------------------------

std::string SUCHETRACKNAMENIN(int32_t& input) {
  // An input of 0 means none; it returns "" and leaves the value alone.
  if (input == 0) return "";
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t; t = t->NEXT)
    if (t->INID == input) return t->NAME;
  // No track's INID matched, so the caller's field, which TRACK_ROWS passes as the track's own
  // INPUT, is reset to 0.
  input = 0;
  return "";
}

std::string SUCHETRACKNAMENOUT(int32_t& output) {
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t; t = t->NEXT)
    if (t->OUTID == output) return output == 0 ? std::string() : t->NAME;
  // Each unmatched output overwrites PHYSOUTPUT, so after a walk it holds the last unmatched
  // output the walk met.
  PHYSOUTPUT = output;
  return "";
}

std::vector<TrackRow> TRACK_ROWS() {
  std::vector<TrackRow> rows;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t; t = t->NEXT) {
    TrackRow r;
    // The look-ups take the track's own fields: the input may be repaired.
    std::string input = SUCHETRACKNAMENIN(t->INPUT);
    std::string output = SUCHETRACKNAMENOUT(t->OUTPUT);
    r.columns = {t->NAME, t->TYP,  t->FORMAT, dec(t->SOLO), dec(t->MUTE), dec(t->INDEX), std::move(input),
                 std::move(output), dec(t->INID), dec(t->OUTID)};
    // The check box mirrors SELECTED; SELECT_TRACKS_FROM writes it back.
    r.checked = t->SELECTED != 0;
    rows.push_back(std::move(r));
  }
  return rows;
}

// Makes the same look-up calls in the same order as TRACK_ROWS, so INPUT and PHYSOUTPUT end up the
// same.
void PHYSOUTPUT_WALK() {
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t; t = t->NEXT) {
    SUCHETRACKNAMENIN(t->INPUT);
    SUCHETRACKNAMENOUT(t->OUTPUT);
  }
}

ListRow CLIP_ROW(const eventliste& c) {
  const auto yes = [](bool b) { return std::string(b ? "yes" : "no"); };
  // Only the project in and out times get OFFSET; the length, fades and recording times are shown
  // as stored. The resample column is the play length minus the source length: play 0..48000
  // against rec 0..47000 gives 1000.
  return {c.NAME,
          TIME_TEXT(c.PLAYIN + OFFSET),
          TIME_TEXT(c.PLAYOUT + OFFSET),
          TIME_TEXT(c.PLAYOUT - c.PLAYIN),
          c.GAIN,
          dec(c.ENVELOPEANZAHL),
          dec(c.CHANNEL),
          TIME_TEXT(c.FADEIN),
          CURVE_NAME(c.FADEINKURVE, c.FADEINSTAERKE, c.FADEIN),
          dec(c.FADEINSTAERKE),
          TIME_TEXT(c.FADEOUT),
          CURVE_NAME(c.FADEOUTKURVE, c.FADEOUTSTAERKE, c.FADEOUT),
          dec(c.FADEOUTSTAERKE),
          yes(c.MUTE == "1"),
          yes(c.LOCK == "1"),
          yes(c.PHASEINVERT != 0),
          FILE_PART(c.PFAD),
          c.extra().ORIGSOURCE,
          dec((c.PLAYOUT - c.PLAYIN) - (c.RECOUT - c.RECIN)),
          TIME_TEXT(c.RECIN),
          TIME_TEXT(c.RECOUT)};
}

std::vector<AutomationPoint> AUTOMATION_POINTS(const trackliste& track) {
  std::vector<AutomationPoint> points;
  GAINZEIGER vol = track.GAINLISTE;
  PANZEIGER pan = track.PANLISTE;
  MUTEZEIGER mut = track.MUTELISTE;
  // Merges the lists by always taking the smallest current position. On a tie, VOL beats PAN (PAN
  // must be strictly earlier) and both beat MUT. For example, VOL 100, PAN 100 and MUT 50 give
  // MUT, VOL, PAN.
  while (vol || pan || mut) {
    AutomationPoint::Kind pick = AutomationPoint::Vol;
    int64_t pos = 0;
    if (vol) pos = vol->POSITION;
    if (pan && (!vol || pan->POSITION < pos)) {
      pick = AutomationPoint::Pan;
      pos = pan->POSITION;
    }
    // pos holds the earlier of the VOL and PAN heads here. MUT is taken only when both are used up
    // or its position is strictly smaller.
    if (mut && ((!vol && !pan) || mut->POSITION < pos)) pick = AutomationPoint::Mute;
    switch (pick) {
      case AutomationPoint::Vol:
        // The points are pointers into the track's own lists and are only valid while those lists
        // are unchanged.
        points.push_back({pick, vol});
        vol = vol->NEXT;
        break;
      case AutomationPoint::Pan:
        points.push_back({pick, pan});
        pan = pan->NEXT;
        break;
      case AutomationPoint::Mute:
        points.push_back({pick, mut});
        mut = mut->NEXT;
        break;
    }
  }
  return points;
}

ListRow AUTOMATION_ROW(const AutomationPoint& p) {
  const auto time = [](int64_t pos) { return TCVALUE ? TC_TEXT(pos + OFFSET) : dec(pos + OFFSET); };
  switch (p.kind) {
    case AutomationPoint::Vol: {
      // The cast back to the concrete type relies on kind matching the list the pointer came from,
      // as AUTOMATION_POINTS sets it.
      const auto* v = static_cast<const gain_liste*>(p.point);
      return {"VOL", v->VALUE, time(v->POSITION)};
    }
    case AutomationPoint::Pan: {
      const auto* v = static_cast<const pan_liste*>(p.point);
      return {"PAN", v->VALUE, time(v->POSITION)};
    }
    case AutomationPoint::Mute: {
      const auto* v = static_cast<const mute_liste*>(p.point);
      return {"MUT", v->VALUE, time(v->POSITION)};
    }
  }
  // Reached only for a kind outside the enum; it gives an empty row.
  return {};
}

std::vector<ListRow> AUTOMATION_ROWS(const trackliste& track) {
  std::vector<ListRow> rows;
  for (const AutomationPoint& p : AUTOMATION_POINTS(track)) rows.push_back(AUTOMATION_ROW(p));
  return rows;
}

ListRow MARKER_ROW(const markerliste& m) {
  // Marker times are always timecode, whatever TCVALUE says. A zero length leaves the Timeout and
  // Length cells empty, and Timeout is position plus length plus OFFSET.
  const bool has_length = m.LENGTH != 0;
  return {dec(m.INDEX),
          dec(m.MARKERID),
          m.TYP,
          TC_TEXT(m.POSITION + OFFSET),
          has_length ? TC_TEXT(m.POSITION + m.LENGTH + OFFSET) : std::string(),
          has_length ? TC_TEXT(m.LENGTH) : std::string(),
          m.NAME,
          m.DIALOG,
          m.ISRC};
}

// The number of decimal digits in AUDIODATEIANZAHL: 120 files give 3.
int INDEX_WIDTH() { return static_cast<int>(dec(AUDIODATEIANZAHL).size()); }

ListRow FILE_ROW(const audioliste& a, int index_width) {
  std::string max_out = TC_TEXT(a.MAXRECOUT);
  // A source end past the day is framed so that it is seen.
  if (max_out.compare(0, 2, "24") == 0) max_out = "!! " + max_out + " !!";
  const char* typ = a.FORMAT == 1 ? "WAV" : a.FORMAT == 2 ? "AIF" : a.FORMAT == 3 ? "MXF" : "other";
  std::string index = dec(a.ID);
  // Left-pads the id with zeros up to the width, so id 7 at width 3 gives "007". An id that is
  // already wider is left as it is.
  if (static_cast<int>(index.size()) < index_width) index.insert(0, index_width - index.size(), '0');
  return {FILE_PART(a.PFAD),
          FOLDER_PART(a.PFAD),
          (a.OFFLINE && !SETDUMMY) ? "no" : "yes",
          dec(a.REFCOUNT),
          a.meta().AESTAPE,
          TC_TEXT(a.MINRECIN),
          std::move(max_out),
          typ,
          SIZE_TEXT(a.FILESIZE),
          dec(a.CHANNELS),
          dec(a.RATE),
          dec(a.BITS),
          WANDEL_SAMPLESTOTC(false, a.LENGTH, a.RATE),
          WANDEL_SAMPLESTOTC(false, a.TIMESTAMP, a.RATE),
          a.meta().BWFDATE,
          a.meta().BWFTIME,
          a.meta().UBITS,
          a.meta().SCENE,
          a.meta().TAKE,
          a.meta().TAPE,
          a.meta().SPEED,
          a.meta().TAG,
          a.meta().ORIGINATOR,
          a.meta().ORIGINATORREF,
          a.meta().TAKEID,
          dec(a.extra().NUENDOPATHID),
          std::to_string(a.meta().UMID1),
          std::to_string(a.meta().UMID2),
          std::move(index)};
}

// ---- selection ------------------------------------------------------------------------

void SELECT_TRACKS_FROM(const std::vector<bool>& checks) {
  TRACKZEIGER t = ANFANGTRACKZEIGER;
  // Stops at whichever runs out first, the check list or the track list.
  for (size_t i = 0; i < checks.size() && t; ++i, t = t->NEXT) t->SELECTED = checks[i] ? 1 : 0;
}

void SELECT_ALL_TRACKS(bool on) {
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t; t = t->NEXT) t->SELECTED = on ? 1 : 0;
}

int32_t GETSELECTTRACKCOUNT() {
  int32_t n = 0;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t; t = t->NEXT)
    if (t->SELECTED) ++n;
  return n;
}

TRACKZEIGER FIND_TRACK_BY_INDEX(int32_t number) {
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t; t = t->NEXT)
    if (t->INDEX == number) return t;
  return nullptr;
}

// ---- sorting -----------------------------------------------------------------------------

int COMPARE_ROWS(ListKind kind, int column, const ListRow& a, const ListRow& b) {
  // A column outside the list compares equal, which leaves the stable sort's order unchanged.
  if (column < 0 || column > last_column(kind)) return 0;
  const std::string& x = cell(a, static_cast<size_t>(column));
  const std::string& y = cell(b, static_cast<size_t>(column));
  if ((kind == ListKind::Marker && column <= 1) || (kind == ListKind::Splitter && column == 0)) {
    // Both values fit in int32, so their difference in int64 cannot overflow. Non-numeric text
    // counts as 0.
    const int64_t d = as_int32(x) - as_int32(y);
    return d < 0 ? -1 : d > 0 ? 1 : 0;
  }
  return compare_text(x, y);
}

std::vector<std::size_t> SORT_ORDER(ListKind kind, int column, const std::vector<ListRow>& rows) {
  // Records the clicked column before sorting.
  COLUMNTOSORT = column;
  // The direction is read once, before it is flipped below, so every comparison in this sort uses
  // the same direction.
  const bool ascending = ACCENDING;
  std::vector<std::size_t> order(rows.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorts indices rather than rows. Descending order swaps the operands instead of negating the
  // result, so rows that compare equal keep their original order in both directions.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return ascending ? COMPARE_ROWS(kind, column, rows[a], rows[b]) < 0
                     : COMPARE_ROWS(kind, column, rows[b], rows[a]) < 0;
  });
  // Flips on every call, whichever column is clicked, so the next click on any column sorts the
  // other way.
  ACCENDING = !ACCENDING;
  return order;
}

void SORT_ROWS(ListKind kind, int column, std::vector<ListRow>& rows) {
  const std::vector<std::size_t> order = SORT_ORDER(kind, column, rows);
  std::vector<ListRow> sorted;
  sorted.reserve(rows.size());
  // Moves each row into its new place, following the order SORT_ORDER returned.
  for (std::size_t i : order) sorted.push_back(std::move(rows[i]));
  rows = std::move(sorted);
}

}  // namespace app
