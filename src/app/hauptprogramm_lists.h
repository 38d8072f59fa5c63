// The detail view's lists on the main window (HAUPTPROGRAMM): the five
// list fillers, the two-way link between the track list's check boxes and
// trackliste.SELECTED, the column sorts, the clip hint. The Info page, the
// page events, the time switch and the File page's offline searches are
// in hauptprogramm_info.h.
//
// The routines may be called by commands without any Qt event (a save
// command runs SELECTTRACKS before its dialog). Fills never pump the event
// loop: they repaint the status panel and the progress bar instead, so no
// other handler can reset the session under a fill or a held track.
//
// Reads the session lists and counters; writes trackliste.SELECTED,
// trackliste.INPUT, PHYSOUTPUT, SELECTED_TRACKS, COLUMNTOSORT and
// ACCENDING.
#pragma once

#include <cstdint>
#include <vector>

#include "app/core/list_fill.h"
#include "model/type_deklaration.h"

class QTreeView;

namespace app {

class RecordListView;
class THauptprogramm;

// Column headers, signals and the list fillers of the window fill. Called
// once by the main window's creation, before WIRE_INFO_PAGE.
void WIRE_DETAIL_VIEW(THauptprogramm& w);

// ---- fillers ------------------------------------------------------------------------
// Each column as wide as its header and its widest cell, at most half the
// list's width (every filler does this after its fill; the user may still
// drag a divider).
void FIT_COLUMNS(QTreeView* list);
// A record list measures its first rows and the rows in also_rows (rows
// its filler found to hold the longest texts without making them).
void FIT_COLUMNS(RecordListView* list, const std::vector<int>& also_rows = {});
void FILLTRACKLIST();
void FILLCLIPLIST(model::TRACKZEIGER track);
void FILLAUTOMATIONLIST(model::TRACKZEIGER track);
void FILLMARKERLIST();
void FILLAUDIOFILELIST();
// The clip and automation lists of the track whose INDEX is number.
void GETFOCUSEDTRACK(int32_t number);

// ---- track selection ------------------------------------------------------------------
// The check boxes into trackliste.SELECTED (row i to the i-th track).
void SELECTTRACKS();
// The focused row's track into the clip lists, then SELECTTRACKS.
void Track_listeSelectItem();
void Track_listeClick();
void selectAllTracksClick();
void deselectAllTracksClick();
// The focused clip's path as the clip list's hint.
void clip_listeDblClick();

// A header click on one of the sortable lists (the track list is never
// sorted).
void SORT_LIST(RecordListView* list, int column);

}  // namespace app
