// The rows of the detail view's five list views, made from the session
// model without any window: the track list with its routing look-ups (which
// also repair a dangling input and note the physical output), the clip
// list, the merged automation list, the marker list and the media file
// list; the selection flags the track list's check boxes stand for; and
// the column-click comparison every sortable list of the program shares.
//
// Reads the session lists, SAMPLERATE, OFFSET, TCVALUE, SETDUMMY and
// AUDIODATEIANZAHL. Writes trackliste.INPUT (an input that names no track
// becomes 0), trackliste.SELECTED, PHYSOUTPUT, COLUMNTOSORT and ACCENDING.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/numbers.h"
#include "model/type_deklaration.h"
#include "model/ui_port.h"

namespace app {

// A list row: the caption, then the sub-items in column order.
using ListRow = std::vector<std::string>;

// Viewer: the metadata viewer's 27 columns; Splitter: the audio splitter
// window's 6; Tapes: the reconform window's tape list.
enum class ListKind { Track, Clip, Automation, Marker, File, Viewer, Splitter, Tapes };

// The column headers of a list.
const std::vector<std::string>& LIST_COLUMNS(ListKind kind);

// ---- formatters --------------------------------------------------------------------

// A clip or automation time: timecode at SAMPLERATE while TCVALUE is set,
// else the decimal sample count.
std::string TIME_TEXT(int64_t samples);
// Plain timecode at SAMPLERATE.
std::string TC_TEXT(int64_t samples);
// The name of a fade's curve: "lin", "exp", "log", "cos", "sin" or "other".
std::string CURVE_NAME(const std::string& curve, int32_t strength, int64_t length);
// A file size: "1023 kB" below 1 MiB, "1 MB" from there on (truncated).
using model::SIZE_TEXT;
// A file id padded with "0" to the width of count's decimal.
using model::INDEX_TEXT;
// The file-name part and the folder part (with its separator) of a path.
std::string FILE_PART(const std::string& path);
std::string FOLDER_PART(const std::string& path);
// n of total as a percentage for the progress bar (model/ui_port.h).
using model::PROGRESS_PERCENT;

// ---- rows --------------------------------------------------------------------------

// The "Input" and "Output" look-ups of the track list. An input that names
// no track's INID is set to 0; an output that names no track's OUTID is
// noted in PHYSOUTPUT.
std::string SUCHETRACKNAMENIN(int32_t& input);
std::string SUCHETRACKNAMENOUT(int32_t& output);

struct TrackRow {
  ListRow columns;
  bool checked = false;
};
// One walk over ANFANGTRACKZEIGER: the rows of the track list, with the
// routing look-ups' side effects. Writers read PHYSOUTPUT as the last such
// walk left it.
std::vector<TrackRow> TRACK_ROWS();
// The same walk for its side effects alone (no texts kept).
void PHYSOUTPUT_WALK();

ListRow CLIP_ROW(const model::eventliste& clip);
// The track's volume, first pan lane and mute points merged by position
// (equal positions: VOL, PAN, MUT).
std::vector<ListRow> AUTOMATION_ROWS(const model::trackliste& track);
// The same merge as the points themselves, for a list that makes its rows
// when they are shown: point is the gain_liste, pan_liste or mute_liste the
// kind names.
struct AutomationPoint {
  enum Kind : uint8_t { Vol, Pan, Mute } kind = Vol;
  const void* point = nullptr;
};
std::vector<AutomationPoint> AUTOMATION_POINTS(const model::trackliste& track);
ListRow AUTOMATION_ROW(const AutomationPoint& point);
ListRow MARKER_ROW(const model::markerliste& marker);
// index_width: digits of AUDIODATEIANZAHL.
ListRow FILE_ROW(const model::audioliste& file, int index_width);
int INDEX_WIDTH();

// ---- selection ------------------------------------------------------------------------

// Row i's check box into the i-th track's SELECTED, for the rows and tracks
// both have; a row without a track (or a track without a row) is left
// alone.
void SELECT_TRACKS_FROM(const std::vector<bool>& checks);
void SELECT_ALL_TRACKS(bool on);
int32_t GETSELECTTRACKCOUNT();
// The first track whose INDEX equals number; nullptr when none does.
model::TRACKZEIGER FIND_TRACK_BY_INDEX(int32_t number);

// ---- sorting -----------------------------------------------------------------------------

// Compares two rows of a list by column (0 = caption): a negative number
// when a goes first in ascending order. Texts compare without regard to the
// case of ASCII letters; only the marker list's "Index" and "Nuendo Index"
// and the splitter's "Index" compare as numbers. A column outside the list compares equal.
int COMPARE_ROWS(ListKind kind, int column, const ListRow& a, const ListRow& b);
// A header click: COLUMNTOSORT := column, the rows sorted (stably) in the
// direction ACCENDING gives, then ACCENDING inverted.
void SORT_ROWS(ListKind kind, int column, std::vector<ListRow>& rows);
// The same click for a list whose rows carry more than their strings: the
// order the rows take (entry i is the index of the row that goes to i).
std::vector<std::size_t> SORT_ORDER(ListKind kind, int column, const std::vector<ListRow>& rows);

}  // namespace app
