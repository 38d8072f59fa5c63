// The UI port in Qt: status panels and progress bar of the main window,
// message boxes, event pumping and the window-side steps of a session
// reset. Pumping is throttled by time, so a reader that pumps per token
// does not spend its time redrawing; whether a cancel applies is decided
// by the command runner's loop level.
#pragma once

#include <QElapsedTimer>

#include "model/ui_port.h"

namespace app {

class CommandRunner;

class QtUiPort : public model::UiPort {
 public:
  QtUiPort();
  ~QtUiPort() override;

  void status(int panel, const std::string& text) override;
  void progress(int percent) override;
  bool pump() override;
  model::Answer ask(model::MsgKind kind, const std::string& text, const std::string& caption) override;
  void session_reset() override;

  // The least time between two real event-loop passes.
  void set_pump_interval_ms(int ms) { interval_ms_ = ms; }
  int real_pumps() const { return real_pumps_; }

 protected:
  // Whether a cancel requested now would apply here.
  bool cancel_applies() const;

 private:
  QElapsedTimer last_;
  int interval_ms_ = 25;
  int real_pumps_ = 0;
};

}  // namespace app
