// Window fill and enabling: FILL_WINDOW shows a loaded session in the main
// window, LABEL_ENABLED and LABEL_DISABLED switch the window between the
// session-loaded and the nothing-loaded state.
//
// The routines are written against the controls' names and reach them only
// through WindowControls (the main window, or a test's recorder) and
// OptionDialogControls (the options dialog's control state), so they run without
// Qt Widgets. Reads the session counters, rates and names of konstanten.h;
// writes SELECTED_TRACKS, ONLINE_FILES, OFFLINE_FILES, RESAMPLING,
// EDL_IS_LOADED, PROJECT_BITRATE, FILES_UMNENNEN and BreakFlag.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace app {

// The main window's controls, by name.
class WindowControls {
 public:
  virtual ~WindowControls() = default;
  // Text of a label or an edit.
  virtual void set_text(const std::string& control, const std::string& text) {}
  virtual std::string text(const std::string& control) const { return ""; }
  // Enabled state of a label, edit, button, image, menu or popup item.
  virtual void set_enabled(const std::string& control, bool on) {}
  // Empties a list view.
  virtual void clear_list(const std::string& control) {}
  // The summary memo of the simple face (InfoGUI).
  virtual void set_memo(const std::vector<std::string>& lines) {}
  // Makes the Info page the active page.
  virtual void show_info_page() {}
  // Enables the whole window again after a load disabled it.
  virtual void enable_window() {}
  virtual void enable_page_control() {}
  // Whether the simple face (SimplePanel) is visible.
  virtual bool simple_face_shown() const { return false; }
  // Panel 375 high and window 400 high: the save row shows.
  virtual void show_save_row() {}
};

// The options dialog's controls, by name. Setting a check box or radio
// button runs its handler when its state changes.
class OptionDialogControls {
 public:
  virtual ~OptionDialogControls() = default;
  virtual void set_checked(const std::string& control, bool on) {}
  virtual bool checked(const std::string& control) const { return false; }
  virtual void set_enabled(const std::string& control, bool on) {}
  virtual void set_text(const std::string& control, const std::string& text) {}
  // The options dialog window as a whole.
  virtual void set_dialog_enabled(bool on) {}
};

// The list fillers and model queries the fill calls. The defaults count
// from the model and fill nothing; the list views replace them.
struct ListFillers {
  std::function<void()> FILLTRACKLIST;
  std::function<void()> FILLAUDIOFILELIST;
  std::function<void()> FILLMARKERLIST;
  std::function<int()> GETSELECTTRACKCOUNT;
  std::function<void()> CHECK_FILES;
};

// Installs the controls the routines reach (nullptr: silent ones). The
// caller keeps ownership.
void set_window_controls(WindowControls* controls);
void set_option_dialog_controls(OptionDialogControls* controls);
WindowControls& window_controls();
OptionDialogControls& option_dialog_controls();
ListFillers& list_fillers();

void FILL_WINDOW();
void LABEL_ENABLED();
void LABEL_DISABLED();

// A gain in dB with two decimals and " dB": "6.02 dB", "-3.50 dB".
std::string GAIN_TEXT(double db);

// The Info labels of LABEL_ENABLED's first step (without the bit-depth box).
const std::vector<std::string>& INFO_LABELS();

}  // namespace app
