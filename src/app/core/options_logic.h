// The options dialog without its window: the list of its tabs and
// controls, the state of every control (checked, enabled, visible, text,
// track-bar position), the handlers that carry control states into the
// option globals (click handlers at once, OK, Cancel, Reset all), and the
// tab set each load, import, save and export command shows. TPagesDlg
// (pages_dlg.h) draws this state and forwards the user's actions here, so
// the save commands read and preset the dialog's controls without Qt.
//
// Setting a check box or radio button through SET_CHECKED runs its click
// handler whenever the state changes, as a user's click does: the window
// fill and the option loaders rely on it.
//
// Reads and writes the option globals and per-command choices of
// konstanten.h (AUTOFADE, SPLIT, COPYALL, CONVERT, FILES_UMNENNEN,
// FILES_UMNENNEN_ART, SETDUMMY, CSV_SIGN, AUTOFADETIME, ...), SEARCH and
// BreakFlag (the dummy-audio box runs the offline search); reads the
// session counters for the labels.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/core/window_fill.h"

namespace app {

// The tabs, by name, in the dialog's order.
inline constexpr const char* OPTION_TAB_NAMES[] = {"OPT_GENERAL",  "Load_Options", "Save_Options",
                                                   "Opt_Samplitude1", "OPT_OpenTL", "opt_AES31",
                                                   "OPT_CMX",      "OPT_PT5"};

enum class CtlKind { Group, Check, Radio, Edit, Label, TrackBar };

// One control of the dialog as designed.
struct OptionControlDef {
  const char* tab;      // tab name
  const char* group;    // group box name, "" on the tab itself
  CtlKind kind;
  const char* name;
  const char* caption;  // caption, or the edit's designed text
  const char* hint;
  const char* label;    // the text label beside an edit or track bar
  int max_length;       // edits: at most this many characters (0: any)
  bool digits_only;     // edits that take only digits
};

const std::vector<OptionControlDef>& OPTION_CONTROL_DEFS();
const OptionControlDef* FIND_OPTION_CONTROL(const std::string& name);
// The caption of a tab ("General", "Load/Import", ...).
std::string OPTION_TAB_CAPTION(const std::string& tab);

// ---- control state --------------------------------------------------------------

// The state every control has now. Check boxes and radios of
// OptionControls (options.h) keep their state there.
bool OPT_CHECKED(const std::string& name);
bool OPT_ENABLED(const std::string& name);
bool OPT_VISIBLE(const std::string& name);
std::string OPT_TEXT(const std::string& name);
int OPT_POSITION(const std::string& name);  // track bars

// Sets a check box or radio button; when its state changes its click
// handler runs. Checking a radio unchecks the others of its group (their
// handlers do not run); unchecking a radio from code is allowed and leaves
// the group with none checked.
void SET_CHECKED(const std::string& name, bool on);
void SET_ENABLED(const std::string& name, bool on);
void SET_VISIBLE(const std::string& name, bool on);
// Sets a label's or edit's text; runs no handler.
void SET_TEXT(const std::string& name, const std::string& text);
// Sets a track bar's position (clamped to its range); runs its change
// handler.
void SET_POSITION(const std::string& name, int position);

// Every control back to its designed state (a fresh dialog).
void RESET_OPTION_DIALOG_STATE();

// What a new session clears in the dialog: the new-file-name edit, and the
// split and combine boxes (unchecked through their handlers), so that no
// choice made for the previous session reaches the next one's save.
void RESET_SESSION_OPTIONS();

// The dialog's state as OptionDialogControls, for the window fill.
OptionDialogControls& CORE_OPTION_DIALOG_CONTROLS();

// Called after any change of the state, so that the window can redraw.
void SET_OPTION_DIALOG_VIEW(std::function<void()> changed);

// ---- tabs -------------------------------------------------------------------------

bool OPT_TAB_VISIBLE(const std::string& tab);
void SET_TAB_VISIBLE(const std::string& tab, bool on);
std::string OPT_FRONT_TAB();
void SET_FRONT_TAB(const std::string& tab);

// The tabs a command shows: the visible ones and the one in front.
struct OptionTabSet {
  std::vector<std::string> tabs;
  std::string front;
  bool save = false;  // a save or export: Save_Options instead of Load_Options, SaveStatus shown
};
// Makes exactly the set's tabs visible (the load or save tab and the
// format tab), brings its front tab forward, shows SaveStatus for a save.
void APPLY_TAB_SET(const OptionTabSet& set);
// After the dialog closed: hides the format tab the set showed and
// SaveStatus again.
void UNDO_TAB_SET(const OptionTabSet& set);

// ---- the dialog's handlers ------------------------------------------------------------

namespace pagesdlg {

// 1 after OK, 2 after Cancel, 0 before the first.
int OptionResult();
void SetOptionResult(int r);

void FormCreate();
// SET_OPTIONEN, then the controls' states that follow from the loaded boxes.
void FormShow();
void FormActivate();
void OKBtnClick();
// What the dialog's reject does (Cancel button, Esc, window close).
void CancelBtnClick();
// Reset all without the question (the view asks first).
void OPTION_RESETClick();

// The CSV edit changed to text (by the user). Returns the message to show,
// empty when the text was accepted; the edit's text afterwards is
// OPT_TEXT("SeparateSignCSV").
std::string SeparateSignCSVChange(const std::string& text);
// Leaving the fade-time edit; cancel_focused when the Cancel button takes
// the focus. True when "Please enter a value!" must be shown (the focus
// goes back to the edit).
bool AUTO_FADE_TIMEExit(const std::string& text, bool cancel_focused);

void use_autofadeClick();
void rename_activateClick();
void ClipNameClick();
void ClipFileNameClick();
void FileClipNameClick();
void NewAudioFileNameClick();
void SplitStereoFilesClick();
void copyallaudiotosubfolderClick();
void UseExistingAudioFilesClick();
void ConvertBitRateClick();
void SplitTracksChange();
void CombineSplitFilesChange();
void ClipGainReduceChange();
void AutomationGainReduceChange();
void SaveAutomationDataClick();
void SaveScenesClick();
void AddFileNamesToClipNamesClick();
void ExportOnlyUsedFilesClick();
void ExportImportMarkerClick();
void ExportLoadedMarkerClick();
void RemoveNotUsedFilesClick();
void Use_DummyAudioClick();
void CorrectAudioFilesChange();

// The SaveStatus text of FormActivate.
std::string SAVE_STATUS_TEXT();

}  // namespace pagesdlg

// The question of Reset all.
inline constexpr const char* RESET_QUESTION = "Do you want really reset all option settings?";
inline constexpr const char* CSV_SIGN_MESSAGE = "use only this signs: , ; # - _";
inline constexpr const char* FADE_TIME_MESSAGE = "Please enter a value!";

}  // namespace app
