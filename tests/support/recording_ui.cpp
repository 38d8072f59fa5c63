#include "support/recording_ui.h"

namespace testing_support {

void RecordingUi::status(int panel, const std::string& text) {
  if (panel == 0) panel0.push_back(text);
  else if (panel == 2) panel2.push_back(text);
  else simple.push_back(text);
}

bool RecordingUi::pump() {
  ++pumps;
  if (on_pump) on_pump(pumps);
  return cancel_applies;
}

model::Answer RecordingUi::ask(model::MsgKind kind, const std::string& text, const std::string& caption) {
  boxes.push_back({kind, text, caption});
  if (!answers.empty()) {
    model::Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  return model::default_answer(kind);
}

bool RecordingUi::open_file(const std::string& title, const std::string& filter,
                           const std::string& folder, const std::string& name, std::string& chosen) {
  file_dialogs.push_back({title, filter, folder, name});
  if (chosen_files.empty()) return false;
  std::optional<std::string> next = chosen_files.front();
  chosen_files.pop_front();
  if (!next) return false;
  chosen = *next;
  return true;
}

}  // namespace testing_support
