// The one way core code reaches the window: status panels, progress bar,
// event pumping, message boxes and questions, and the window-side steps of
// the session reset. The application implements it with Qt; tests script it.
// Without an installed port a silent one answers every question with its
// default button.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace model {

// The kinds of message box the commands and windows use.
enum class MsgKind {
  QuestionNoDefault,   // Yes/No, No is the default button
  QuestionYesDefault,  // Yes/No, Yes is the default button
  Notice,              // one OK button
  OkCancelCancelDefault,
  OkCancelOkDefault,
  Error,               // one OK button, stop icon
  Warning,             // one OK button, warning icon
  WarningQuestion,     // Yes/No with a warning icon, No is the default button
};

enum class Answer { Yes, No, Ok, Cancel };

// The default button of a box, the answer of a port that asks nobody.
Answer default_answer(MsgKind kind);

// Thrown by the core when a requested cancel reaches a point where it
// applies. The command runner at the UI boundary catches it; it never
// crosses a Qt frame.
class Cancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "FileStream Error"; }
};

// A file dialog as the commands set it up: title, filter in the
// "Name (*.ext)|*.ext|..." form, initial folder and proposed file name.
struct FileDialogRequest {
  std::string title;
  std::string filter;
  std::string initial_dir;
  std::string file_name;
  bool multiple = false;  // the open dialog may return several files
  // The save dialog does not ask before an existing file is chosen (the
  // command asks itself).
  bool no_overwrite_prompt = false;
};

// The tab sheets of the options dialog.
enum class OptionTab { General, Load, Save, Samplitude, OpenTL, AES31, CMX, PT5 };

// How a command shows the options dialog: the visible tabs, the tab in
// front, the caption and (for saves) the summary label.
struct OptionsRequest {
  std::string caption;
  std::vector<OptionTab> tabs;
  OptionTab front = OptionTab::Load;
  bool show_save_status = false;
  std::string save_status;
};

// OptionResult of the options dialog: 1 after OK, 2 after Cancel.
inline constexpr int OPTION_OK = 1;
inline constexpr int OPTION_CANCEL = 2;

// Check boxes of the options dialog that the save commands preset or read.
enum class OptionBox {
  SplitStereoFiles,
  CombineSplitFiles,
  ConvertMXFs,
  SplitTracks,
  // cleared for a CMX save and checked again after it
  ExportOnlyUsedFiles,
  RemoveNotUsedFiles,
  SaveAutomationData,
  ExportLoadedMarker,
  ExportImportMarker,
  use_autofade,
  ConvertBitRate,
  ClipGainAsAutomation,
  copyallaudiotosubfolder,
};

// Track bars of the options dialog that the save commands read (whole dB).
enum class GainBar { ClipGainReduce, AutomationGainReduce };

// The rate chooser as a command sets it up; the chosen rates come back in
// samplerate and framerate.
struct RateRequest {
  std::string caption;
  bool show_samplerate_group = true;
};

class UiPort {
 public:
  virtual ~UiPort() = default;

  // Status bar: panel 0 the current step, panel 2 the outcome. Panel -1 is
  // the bar's simple text.
  virtual void status(int panel, const std::string& text) {}
  // Progress bar position, 0 to 100.
  virtual void progress(int percent) {}
  // Lets pending events run once. Returns whether a cancel requested now
  // would apply at this point (false inside a modal window of the command).
  virtual bool pump() { return true; }
  // A modal message box; returns the button pressed.
  virtual Answer ask(MsgKind kind, const std::string& text, const std::string& caption) {
    return default_answer(kind);
  }
  // The shared open dialog with a title, a filter ("name\0pattern\0"), an
  // initial folder and file name. True and the chosen path after OK; a port
  // that asks nobody cancels.
  virtual bool open_file(const std::string& title, const std::string& filter,
                         const std::string& folder, const std::string& name,
                         std::string& chosen) {
    return false;
  }
  // The window-side steps of a session reset: clear the time fields, the
  // log text and the options dialog's per-session boxes, switch to the
  // simple face. Called by RESET_VARIABLEN.
  virtual void session_reset() {}
  // Adds text to the log window's text (the window shows it; it is not a
  // collected message).
  virtual void log_text(const std::string& text) {}
  // Writes one line to the session log of the load and shows it in the log
  // window. A log that cannot take it keeps the line in the window and
  // tells the user once per load.
  virtual void log_line(const std::string& text) {}
  // Whether log_line keeps the lines it gets (a port that drops them, as
  // this one does, says no): a reader that writes a line per record of a
  // large session builds those lines only for a port that keeps them. A
  // port that overrides log_line overrides this too.
  virtual bool takes_log_lines() const { return false; }
  // Replaces the last line of the log window's text (display only; the
  // session log file keeps the line as written).
  virtual void replace_last_log_line(const std::string& text) {}
  // The status line of the tool window that is open (reconform, metadata
  // viewer, audio splitter).
  virtual void tool_status(const std::string& text) {}

  // ---- dialogs and window services of the load, import and save commands.
  // Defaults: file dialogs are cancelled, the options dialog and the rate
  // chooser answer with their default button (OK, 48000 Hz and 25 fps);
  // everything else does nothing.

  // The shared open dialog; false on Cancel. chosen gets the file names.
  virtual bool open_dialog(const FileDialogRequest& req, std::vector<std::string>& chosen) {
    return false;
  }
  // The shared save dialog; false on Cancel. chosen gets the file name.
  virtual bool save_dialog(const FileDialogRequest& req, std::string& chosen) { return false; }
  // A folder dialog; false on Cancel.
  virtual bool folder_dialog(const std::string& title, const std::string& initial_dir,
                             std::string& chosen) {
    return false;
  }
  // The options dialog, modal, with the command's tab set; returns
  // OptionResult (OPTION_OK or OPTION_CANCEL). The format tab and the save
  // summary are hidden again when it closes.
  virtual int options_dialog(const OptionsRequest& req) { return OPTION_OK; }
  // Check boxes and track bars of the options dialog.
  virtual void set_option_box(OptionBox box, bool checked) {}
  virtual bool option_box(OptionBox box) { return false; }
  virtual void set_option_enabled(OptionBox box, bool enabled) {}
  virtual int gain_reduce(GainBar bar) { return 0; }
  virtual void set_gain_reduce(GainBar bar, int position) {}
  // The rate chooser, modal: false on Cancel (the rates are then left as
  // they were).
  virtual bool choose_rates(const RateRequest& req, int& samplerate, int& framerate) {
    samplerate = 48000;
    framerate = 25;
    return true;
  }
  // SELECTTRACKS: the track list's check marks into trackliste.SELECTED.
  virtual void select_tracks() {}
  // The focused row of the track list (from 0), -1 when none is focused.
  virtual int track_list_item_index() { return -1; }
  // The track list's selection handler for row: the lists of the track in
  // that row (none beyond the list), then the check marks into the tracks.
  virtual void track_list_select_item(int row) {}
  // FILL_WINDOW, LABEL_DISABLED and LABEL_ENABLED of the main window.
  virtual void fill_window() {}
  virtual void label_disabled() {}
  virtual void label_enabled() {}
  // Enables or disables the whole main window.
  virtual void enable_main_window(bool enabled) {}
  // The main window's caption and the application title.
  virtual void set_caption(const std::string& caption) {}
  virtual void set_app_title(const std::string& title) {}
  // Shows the Info page of the detail view.
  virtual void show_info_page() {}
  // Repaints the main window.
  virtual void repaint() {}
  // CHECKEDLOGO: shows (true) or hides (false) the done mark.
  virtual void checked_logo(bool shown) {}
  // The head of the session log for the file being loaded.
  virtual void create_log_head() {}
  // Writes the collected messages and the foot to the session log and
  // closes it (the loads that write their log line by line).
  virtual void create_log_foot() {}
  // Closes the session log file without a foot (a load that is done with
  // it; its messages stay collected for the next foot).
  virtual void close_session_log() {}
  // The offer to search for offline media after a load (the File page's
  // search command). With fill_window the search fills the window when it
  // is done, as the command does; a load that fills the window right after
  // the search passes false, so the lists are not built twice.
  virtual void search_offline_files(bool fill_window) { (void)fill_window; }
  // Appends the collected messages and the foot to the session log of the
  // load (the loads that close their log themselves).
  virtual void append_log_messages() {}
  // Writes the collected messages and the foot into the open session log
  // and closes it (the end of a load that has no foot of its own).
  virtual void create_log_food() {}
  // Waits ms milliseconds (the pause after a notice the user is to read).
  virtual void pause_ms(int ms) {}
  // The text of the main window's bit-depth box ("24", "16 Bit", ...).
  virtual std::string bit_rate_text() { return "24"; }
  // The options dialog's new base name for renamed files
  // (Edit_NewAudioFileName).
  virtual std::string new_file_name_text() { return std::string(); }
  // Refills the main window's track and file lists after the save list's
  // files were renamed.
  virtual void refill_lists() {}
  // Opens a finished report with the system's default application.
  virtual void open_with_default_app(const std::string& path) {}
};

// The installed port (a silent default when none is installed).
UiPort& ui();
// Installs a port; nullptr installs the silent default again. The caller
// keeps ownership.
void set_ui(UiPort* port);

// Lets pending events run; throws Cancelled when a cancel was requested and
// applies here.
void PUMP();

// The pump of a loop over many small steps (the clips of a check after a
// load): PUMP() once every `steps` calls, so a cancel is answered within the
// loop, while a loop of fewer steps than that pumps not at all. Call it
// where the loop's lists are whole (between two steps).
class WorkPump {
 public:
  explicit WorkPump(uint32_t steps = 4096) : steps_(steps == 0 ? 1 : steps) {}
  void operator()() {
    if (++done_ < steps_) return;
    done_ = 0;
    PUMP();
  }

 private:
  uint32_t steps_;
  uint32_t done_ = 0;
};

// Shows text in status panel 0 (or the given panel) and lets events run.
void STATUS(const std::string& text, int panel = 0);

// n of total as a percentage for the progress bar: never a division by
// zero (an empty total shows the bar full), always 0 to 100.
int PROGRESS_PERCENT(int64_t n, int64_t total);

}  // namespace model
