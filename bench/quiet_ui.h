// The UI port of the save benchmarks: every box answered Yes or OK, the
// save dialog answered with the target, no cancel at any pump.
#pragma once

#include <string>

#include "model/ui_port.h"

namespace bench_support {

class QuietUi : public model::UiPort {
 public:
  std::string target;
  model::Answer ask(model::MsgKind kind, const std::string&, const std::string&) override {
    return kind == model::MsgKind::OkCancelOkDefault || kind == model::MsgKind::OkCancelCancelDefault
               ? model::Answer::Ok
               : model::Answer::Yes;
  }
  bool save_dialog(const model::FileDialogRequest&, std::string& chosen) override {
    chosen = target;
    return true;
  }
  bool pump() override { return false; }
};

}  // namespace bench_support
