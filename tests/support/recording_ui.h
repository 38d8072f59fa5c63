// A UI port for tests: records what the core shows and answers questions
// from a script (the default button when the script is empty).
#pragma once

#include <deque>
#include <functional>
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

  // Answers given to the next questions, in order.
  std::deque<model::Answer> answers;
  // Run on every pump (for example to request a cancel at the n-th pump).
  std::function<void(int)> on_pump;
  // What pump() reports: whether a cancel applies here.
  bool cancel_applies = true;
  // Paths chosen in the next open dialogs, in order; an empty optional (or
  // an empty script) cancels.
  std::deque<std::optional<std::string>> chosen_files;

  std::vector<std::string> panel0, panel2, simple;
  std::vector<int> progress_values;
  std::vector<FileDialog> file_dialogs;
  std::vector<Box> boxes;
  std::vector<std::string> log_lines;  // text added to the log window
  int pumps = 0;
  int resets = 0;
};

}  // namespace testing_support
