// The UI port in Qt: status panels and progress bar of the main window,
// message boxes, event pumping and the window-side steps of a session
// reset. Pumping is throttled by time, so a reader that pumps per token
// does not spend its time redrawing. A cancel applies only in the running
// command's own frame: at the loop level the runner recorded, and not in a
// slot that one of our own event-loop passes runs.
#pragma once

#include <QElapsedTimer>
#include <QString>

#include "model/ui_port.h"

namespace app {

class CommandRunner;

// A dialog filter of "name\0pattern\0" pairs (patterns separated by ";")
// in Qt's form: "name (pattern pattern)" per line, joined by ";;".
QString QT_FILE_FILTER(const std::string& filter);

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

  // The least time between two real event-loop passes.
  void set_pump_interval_ms(int ms) { interval_ms_ = ms; }
  int real_pumps() const { return real_pumps_; }

 protected:
  // Whether a cancel requested now would apply here.
  bool cancel_applies() const;

 private:
  QElapsedTimer last_;
  int interval_ms_ = 25;
  // Depth of our own event-loop passes: a slot run by one is not the
  // command's own frame.
  int passes_ = 0;
  int real_pumps_ = 0;
};

}  // namespace app
