// The VIP reader and the marker export in the session_dump program:
// "vip FILE..." opens the first file and imports the others (the rates come
// from the file, so --rate and --fps are refused), "--import vip FILE"
// imports, and "--export vip-markers OUT --vip-source SRC" runs the marker
// export with SRC chosen in the open dialog and OUT in the save dialog.
#include <string>
#include <vector>

#include "formats/edl/vip_markers_write.h"
#include "formats/edl/vip_read.h"
#include "model/ui_port.h"
#include "support/session_dump.h"

namespace {

// The dump's port with the two file dialogs answered.
class ChosenFiles : public model::UiPort {
 public:
  ChosenFiles(model::UiPort& inner, std::string source, std::string target)
      : inner_(inner), source_(std::move(source)), target_(std::move(target)) {}
  void status(int panel, const std::string& text) override { inner_.status(panel, text); }
  model::Answer ask(model::MsgKind kind, const std::string& text, const std::string& caption) override {
    return inner_.ask(kind, text, caption);
  }
  int options_dialog(const model::OptionsRequest& req) override { return inner_.options_dialog(req); }
  bool open_dialog(const model::FileDialogRequest&, std::vector<std::string>& chosen) override {
    chosen = {source_};
    return true;
  }
  bool save_dialog(const model::FileDialogRequest&, std::string& chosen) override {
    chosen = target_;
    return true;
  }

 private:
  model::UiPort& inner_;
  std::string source_, target_;
};

const bool kFlags = [] {
  testing_support::RegisterDumpRatesFromFile("vip");
  testing_support::RegisterDumpFlag("--vip-source");
  return true;
}();

const testing_support::DumpRegistration kVip{testing_support::DumpFormat{
    "vip",
    [](const std::vector<std::string>& files) {
      if (files.empty() || edl::LOAD_VIP(files.front()) != frame::Outcome::Done) return false;
      for (std::size_t i = 1; i < files.size(); ++i)
        if (edl::IMPORT_VIP(files[i]) != frame::Outcome::Done) return false;
      return true;
    },
    [](const std::string& file) { return edl::IMPORT_VIP(file) == frame::Outcome::Done; },
    nullptr}};

const testing_support::DumpRegistration kVipMarkers{testing_support::DumpExport{
    "vip-markers", [](const std::string& out) {
      const std::string source = testing_support::DumpFlag("--vip-source");
      if (source.empty()) return false;
      model::UiPort& inner = model::ui();
      ChosenFiles port(inner, source, out);
      model::set_ui(&port);
      const bool done = edl::MARKER_TO_VIP() == frame::Outcome::Done;
      model::set_ui(&inner);
      return done;
    }}};

}  // namespace
