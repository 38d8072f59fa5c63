// The real Qt port with its folder, open and save dialogs and its message
// boxes answered by a script, recording what was asked, for the window
// tests of the tool windows. An empty script cancels a dialog and answers
// a box with its default button; with real_save the shared save dialog
// itself comes up.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/qt_ui_port.h"

class ScriptedQtPort : public app::QtUiPort {
 public:
  std::deque<std::optional<std::string>> folders, opens, saves;
  std::deque<model::Answer> answers;
  std::vector<std::string> boxes, folder_titles, tool_lines;
  std::vector<model::FileDialogRequest> open_requests, save_requests;
  std::function<void(const std::string&)> on_tool_status;
  bool real_save = false;

  void reset_script() {
    folders.clear();
    opens.clear();
    saves.clear();
    answers.clear();
    boxes.clear();
    folder_titles.clear();
    tool_lines.clear();
    open_requests.clear();
    save_requests.clear();
    on_tool_status = nullptr;
    real_save = false;
  }

  bool folder_dialog(const std::string& title, const std::string&, std::string& chosen) override {
    folder_titles.push_back(title);
    return next(folders, chosen);
  }
  bool open_dialog(const model::FileDialogRequest& req, std::vector<std::string>& chosen) override {
    open_requests.push_back(req);
    std::string one;
    if (!next(opens, one)) return false;
    chosen = {one};
    return true;
  }
  bool save_dialog(const model::FileDialogRequest& req, std::string& chosen) override {
    save_requests.push_back(req);
    if (real_save) return app::QtUiPort::save_dialog(req, chosen);
    return next(saves, chosen);
  }
  model::Answer ask(model::MsgKind kind, const std::string& text, const std::string&) override {
    boxes.push_back(text);
    if (answers.empty()) return model::default_answer(kind);
    const model::Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  void tool_status(const std::string& text) override {
    app::QtUiPort::tool_status(text);
    tool_lines.push_back(text);
    if (on_tool_status) on_tool_status(text);
  }

 private:
  static bool next(std::deque<std::optional<std::string>>& script, std::string& chosen) {
    if (script.empty()) return false;
    const std::optional<std::string> v = script.front();
    script.pop_front();
    if (!v) return false;
    chosen = *v;
    return true;
  }
};
