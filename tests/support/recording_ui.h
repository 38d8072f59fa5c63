// A UI port for tests: records what the core shows and answers questions
// from a script (the default button when the script is empty).
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/ui_port.h"

namespace testing_support {

class RecordingUi : public model::UiPort {
 public:
  struct Box {
    model::MsgKind kind;
    std::string text;
    std::string caption;
  };
  // One open dialog as shown.
  struct FileDialog {
    std::string title, filter, folder, name;
  };

  RecordingUi() { model::set_ui(this); }
  ~RecordingUi() override { model::set_ui(nullptr); }

  void status(int panel, const std::string& text) override;
  void progress(int percent) override { progress_values.push_back(percent); }
  bool pump() override;
  model::Answer ask(model::MsgKind kind, const std::string& text, const std::string& caption) override;
  bool open_file(const std::string& title, const std::string& filter, const std::string& folder,
                 const std::string& name, std::string& chosen) override;
  void session_reset() override { ++resets; }
  void log_text(const std::string& text) override { log_lines.push_back(text); }
  void log_line(const std::string& text) override {
    session_log_lines.push_back(text);
    log_lines.push_back(text);
  }
  bool takes_log_lines() const override { return true; }
  void replace_last_log_line(const std::string& text) override {
    if (log_lines.empty()) log_lines.push_back(text);
    else log_lines.back() = text;
  }
  void tool_status(const std::string& text) override { tool_status_lines.push_back(text); }

  bool open_dialog(const model::FileDialogRequest& req, std::vector<std::string>& chosen) override;
  bool save_dialog(const model::FileDialogRequest& req, std::string& chosen) override;
  bool folder_dialog(const std::string& title, const std::string& initial_dir,
                     std::string& chosen) override;
  int options_dialog(const model::OptionsRequest& req) override;
  void set_option_box(model::OptionBox box, bool checked) override { boxes_checked[box] = checked; }
  bool option_box(model::OptionBox box) override { return boxes_checked[box]; }
  void set_option_enabled(model::OptionBox box, bool enabled) override { boxes_enabled[box] = enabled; }
  int gain_reduce(model::GainBar bar) override { return gain_bars[bar]; }
  void set_gain_reduce(model::GainBar bar, int position) override { gain_bars[bar] = position; }
  bool choose_rates(const model::RateRequest& req, int& samplerate, int& framerate) override;
  void select_tracks() override { ++track_selections; }
  int track_list_item_index() override { return track_list_row; }
  void track_list_select_item(int row) override { track_list_selected_rows.push_back(row); }
  void fill_window() override { ++fills; }
  void label_disabled() override { ++labels_disabled; }
  void label_enabled() override { ++labels_enabled; }
  void enable_main_window(bool enabled) override { window_enabled.push_back(enabled); }
  void set_caption(const std::string& caption) override { captions.push_back(caption); }
  void set_app_title(const std::string& title) override { app_titles.push_back(title); }
  void show_info_page() override { ++info_pages; }
  void repaint() override { ++repaints; }
  void checked_logo(bool shown) override { logos.push_back(shown); }
  void create_log_head() override { ++log_heads; }
  void create_log_foot() override { ++log_foots; }
  void close_session_log() override { ++log_closes; }
  void append_log_messages() override { ++log_appends; }
  void pause_ms(int ms) override { pauses.push_back(ms); }
  void search_offline_files(bool fill_window) override {
    ++offline_searches;
    offline_search_fills.push_back(fill_window);
  }
  std::string bit_rate_text() override { return bit_rate; }
  void refill_lists() override { ++list_refills; }
  std::string new_file_name_text() override { return new_file_name; }

  // Answers given to the next questions, in order.
  std::deque<model::Answer> answers;
  // Run on every pump (for example to request a cancel at the n-th pump).
  std::function<void(int)> on_pump;
  // Run on every status text (panel, text), after it is recorded.
  std::function<void(int, const std::string&)> on_status;
  // What pump() reports: whether a cancel applies here.
  bool cancel_applies = true;
  // Paths chosen in the next open dialogs, in order; an empty optional (or
  // an empty script) cancels.
  std::deque<std::optional<std::string>> chosen_files;

  // Dialog scripts, used in order. An empty optional (or an empty script)
  // is Cancel; the open dialog returns the given names.
  std::deque<std::optional<std::vector<std::string>>> open_files;
  std::deque<std::optional<std::string>> save_files;
  std::deque<std::optional<std::string>> folders;
  // OptionResult answers (OK when the script is empty).
  std::deque<int> option_results;
  // Rate chooser answers: {samplerate, framerate}, or an empty optional for
  // Cancel. Empty script: OK with 48000 Hz and 25 fps.
  std::deque<std::optional<std::pair<int, int>>> rate_answers;
  // Run when the options dialog is shown (for example to set options as
  // the user would).
  std::function<void(const model::OptionsRequest&)> on_options;

  // What was shown.
  std::vector<model::FileDialogRequest> open_requests, save_requests;
  std::vector<model::OptionsRequest> option_requests;
  std::vector<model::RateRequest> rate_requests;
  std::map<model::OptionBox, bool> boxes_checked;
  std::map<model::OptionBox, bool> boxes_enabled;  // as last set
  std::map<model::GainBar, int> gain_bars;
  std::vector<bool> window_enabled;
  std::vector<std::string> captions, app_titles;
  std::vector<bool> logos;
  // The track list's focused row, and the rows its selection handler got.
  int track_list_row = -1;
  std::vector<int> track_list_selected_rows;
  int track_selections = 0, fills = 0, labels_disabled = 0, labels_enabled = 0;
  int info_pages = 0, repaints = 0, log_heads = 0, log_closes = 0, offline_searches = 0;
  std::vector<bool> offline_search_fills;  // per search: whether it fills the window itself
  // The bit-depth box's text, and how often the lists were refilled.
  std::string bit_rate = "24";
  std::string new_file_name;
  int list_refills = 0;

  std::vector<std::string> panel0, panel2, simple;
  std::vector<int> progress_values;
  std::vector<int> pauses;  // recorded, never waited
  std::vector<FileDialog> file_dialogs;
  std::vector<Box> boxes;
  std::vector<std::string> log_lines;  // text added to the log window
  std::vector<std::string> session_log_lines;  // lines written to the session log
  int log_foots = 0;
  int log_appends = 0;  // append_log_messages calls
  std::vector<std::string> tool_status_lines;  // the tool window's status line
  int pumps = 0;
  int resets = 0;
};

}  // namespace testing_support
