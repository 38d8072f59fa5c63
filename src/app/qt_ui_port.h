// The UI port in Qt: status panels and progress bar of the main window,
// message boxes, event pumping and the window-side steps of a session
// reset; for the load, import and save commands the shared open and save
// dialogs of the main window, the folder dialog, the options dialog
// (PAGESDLG) with its boxes and track bars, the rate chooser
// (SELFRAMESSAMPLES), the window fill, captions and the offline search. Pumping is throttled by time, so a reader that pumps per token
// does not spend its time redrawing. A cancel applies only in the running
// command's own frame: at the loop level the runner recorded, and not in a
// slot that one of our own event-loop passes runs.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "model/ui_port.h"

namespace app {

class CommandRunner;

// A dialog filter of "name\0pattern\0" pairs (patterns separated by ";")
// in Qt's form: "name (pattern pattern)" per line, joined by ";;"; a name's
// own "(...)" gives way to the pattern that follows it.
QString QT_FILE_FILTER(const std::string& filter);

// A dialog filter of the commands' "Name (*.ext)|*.ext|..." form in Qt's
// form; a name's own "(...)" gives way to the pattern that follows it.
QString QT_BAR_FILTER(const std::string& filter);

// The tab name of the options dialog for a tab of the port.
const char* OPTION_TAB_NAME(model::OptionTab tab);

class QtUiPort : public model::UiPort {
 public:
  QtUiPort();
  ~QtUiPort() override;

  void status(int panel, const std::string& text) override;
  void progress(int percent) override;
  bool pump() override;
  model::Answer ask(model::MsgKind kind, const std::string& text, const std::string& caption) override;
  bool open_file(const std::string& title, const std::string& filter, const std::string& folder,
                 const std::string& name, std::string& chosen) override;
  void session_reset() override;
  void log_text(const std::string& text) override;
  void log_line(const std::string& text) override;
  bool takes_log_lines() const override { return true; }
  void replace_last_log_line(const std::string& text) override;
  void tool_status(const std::string& text) override;

  bool open_dialog(const model::FileDialogRequest& req, std::vector<std::string>& chosen) override;
  bool save_dialog(const model::FileDialogRequest& req, std::string& chosen) override;
  bool folder_dialog(const std::string& title, const std::string& initial_dir, std::string& chosen) override;
  int options_dialog(const model::OptionsRequest& req) override;
  void set_option_box(model::OptionBox box, bool checked) override;
  bool option_box(model::OptionBox box) override;
  void set_option_enabled(model::OptionBox box, bool enabled) override;
  int gain_reduce(model::GainBar bar) override;
  void set_gain_reduce(model::GainBar bar, int position) override;
  bool choose_rates(const model::RateRequest& req, int& samplerate, int& framerate) override;
  void select_tracks() override;
  int track_list_item_index() override;
  void track_list_select_item(int row) override;
  void fill_window() override;
  void label_disabled() override;
  void label_enabled() override;
  void enable_main_window(bool enabled) override;
  void set_caption(const std::string& caption) override;
  void set_app_title(const std::string& title) override;
  void show_info_page() override;
  void repaint() override;
  void checked_logo(bool shown) override;
  void create_log_head() override;
  void create_log_foot() override;
  void append_log_messages() override;
  void create_log_food() override;
  void open_with_default_app(const std::string& path) override;
  void close_session_log() override;
  void pause_ms(int ms) override;
  void search_offline_files(bool fill_window) override;
  std::string bit_rate_text() override;
  void refill_lists() override;
  std::string new_file_name_text() override;

  // The application title the last command set (the task bar's text).
  const std::string& app_title() const { return app_title_; }

  // The least time between two real event-loop passes.
  void set_pump_interval_ms(int ms) { interval_ms_ = ms; }
  int real_pumps() const { return real_pumps_; }

 protected:
  // Whether a cancel requested now would apply here.
  bool cancel_applies() const;

 private:
  // When the last real pass began (coarse_ms), -1 before the first.
  int64_t last_ms_ = -1;
  int interval_ms_ = 25;
  // Depth of our own event-loop passes: a slot run by one is not the
  // command's own frame.
  int passes_ = 0;
  int real_pumps_ = 0;
  std::string app_title_;
  // A session log that could not take a line is reported once per load.
  bool log_failure_told_ = false;
};

}  // namespace app
