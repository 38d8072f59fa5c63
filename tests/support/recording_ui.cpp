#include "support/recording_ui.h"

namespace testing_support {

void RecordingUi::status(int panel, const std::string& text) {
  if (panel == 0) panel0.push_back(text);
  else if (panel == 2) panel2.push_back(text);
  else simple.push_back(text);
  if (on_status) on_status(panel, text);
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

bool RecordingUi::open_dialog(const model::FileDialogRequest& req, std::vector<std::string>& chosen) {
  open_requests.push_back(req);
  if (open_files.empty()) return false;
  auto answer = open_files.front();
  open_files.pop_front();
  if (!answer) return false;
  chosen = *answer;
  return !chosen.empty();
}

bool RecordingUi::save_dialog(const model::FileDialogRequest& req, std::string& chosen) {
  save_requests.push_back(req);
  if (save_files.empty()) return false;
  auto answer = save_files.front();
  save_files.pop_front();
  if (!answer) return false;
  chosen = *answer;
  return true;
}

bool RecordingUi::folder_dialog(const std::string&, const std::string&, std::string& chosen) {
  if (folders.empty()) return false;
  auto answer = folders.front();
  folders.pop_front();
  if (!answer) return false;
  chosen = *answer;
  return true;
}

int RecordingUi::options_dialog(const model::OptionsRequest& req) {
  option_requests.push_back(req);
  if (on_options) on_options(req);
  if (option_results.empty()) return model::OPTION_OK;
  const int r = option_results.front();
  option_results.pop_front();
  return r;
}

bool RecordingUi::choose_rates(const model::RateRequest& req, int& samplerate, int& framerate) {
  rate_requests.push_back(req);
  if (rate_answers.empty()) {
    samplerate = 48000;
    framerate = 25;
    return true;
  }
  auto answer = rate_answers.front();
  rate_answers.pop_front();
  if (!answer) return false;
  samplerate = answer->first;
  framerate = answer->second;
  return true;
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
