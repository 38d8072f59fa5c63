// A UI port for the formats of the session dump: it answers the open,
// save and rate dialogs of one command from the command line and hands
// everything else to the port that was installed (the dump's, which
// answers the boxes). Installed for one command, put back afterwards.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/core/frame_samples.h"
#include "model/ui_port.h"

namespace testing_support {

class DumpDialogs : public model::UiPort {
 public:
  DumpDialogs() : inner_(model::ui()) { model::set_ui(this); }
  ~DumpDialogs() override { model::set_ui(&inner_); }
  DumpDialogs(const DumpDialogs&) = delete;
  DumpDialogs& operator=(const DumpDialogs&) = delete;

  std::vector<std::string> open_files;  // the open dialog's choice
  std::string save_file;                // the save dialog's choice
  int samplerate = 48000, framerate = 25;

  bool open_dialog(const model::FileDialogRequest&, std::vector<std::string>& chosen) override {
    chosen = open_files;
    return !chosen.empty();
  }
  bool save_dialog(const model::FileDialogRequest&, std::string& chosen) override {
    chosen = save_file;
    return !chosen.empty();
  }
  bool choose_rates(const model::RateRequest&, int& sr, int& fr) override {
    sr = samplerate;
    fr = framerate;
    return true;
  }

  void status(int panel, const std::string& text) override { inner_.status(panel, text); }
  void progress(int percent) override { inner_.progress(percent); }
  bool pump() override { return inner_.pump(); }
  model::Answer ask(model::MsgKind kind, const std::string& text, const std::string& caption) override {
    return inner_.ask(kind, text, caption);
  }
  void session_reset() override { inner_.session_reset(); }
  void log_text(const std::string& text) override { inner_.log_text(text); }
  int options_dialog(const model::OptionsRequest& req) override { return inner_.options_dialog(req); }
  void set_option_box(model::OptionBox box, bool checked) override { inner_.set_option_box(box, checked); }
  bool option_box(model::OptionBox box) override { return inner_.option_box(box); }
  void set_option_enabled(model::OptionBox box, bool enabled) override { inner_.set_option_enabled(box, enabled); }
  int gain_reduce(model::GainBar bar) override { return inner_.gain_reduce(bar); }
  void set_gain_reduce(model::GainBar bar, int position) override { inner_.set_gain_reduce(bar, position); }

 private:
  model::UiPort& inner_;
};

// The rate chooser's own values: the dump's --rate and --fps must name one.
inline bool ChooserOffers(int samplerate, int framerate) {
  bool sr = false, fr = false;
  for (int r : app::OFFERED_SAMPLERATES) sr = sr || r == samplerate;
  for (int f : app::OFFERED_FRAMERATES) fr = fr || f == framerate;
  return sr && fr;
}

}  // namespace testing_support
