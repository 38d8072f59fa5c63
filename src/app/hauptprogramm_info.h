// The Info page, the page events, the Track page's time switch and the
// File page's offline searches on the main window (HAUPTPROGRAMM): the
// offset, session start and bit-depth fields, what showing or leaving a
// page refills (through the list fillers of hauptprogramm_lists.h), and
// the searches for offline files.
//
// Writes TCVALUE, OFFSET, OFFSETVORZEICHEN, PROJECT_BITRATE,
// LOOKINSUBFOLDERS, and for the searches WAITAPP, SEARCH, SEARCHFILES,
// OPEN_FILES and IMPORT.
#pragma once

#include <string>

namespace app {

class THauptprogramm;

void ProjectOffsetChange();
void ProjectOffsetSign(bool minus);
void SessionStartChange();
void SelectBitRateChange(const std::string& text);
void Info_SeiteShow();
void Info_SeiteHide();
void Track_seiteEnter();
void SelectShowValueClick();
// fill_window false: the caller fills the window right after the search.
void search_offline_files_folderClick(bool fill_window = true);
void show_offline_filesClick();
void LookInSubFoldersTooClick();

// The Info page's edits, the page switch, the time switch and the File
// page's search commands. Called once by the main window's creation,
// after WIRE_DETAIL_VIEW.
void WIRE_INFO_PAGE(THauptprogramm& w);

}  // namespace app
