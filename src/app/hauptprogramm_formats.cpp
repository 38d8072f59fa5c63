// The main window's handlers of the format commands: Open, Import and Save
// of each file format whose module is in the program. One table row per
// command joins the handler name of the menus, image buttons, popups and
// keys to the module's command; the runner of the main window calls them.
// An Open started by a dropped file takes the dropped file instead of
// asking with the open dialog.
//
// Globals: DRAGNDROP (read; the runner clears it when the command ends).
#include <string>
#include <vector>

#include "app/hauptprogramm.h"
#include "formats/edl/aes31_read.h"
#include "model/konstanten.h"

namespace app {

namespace {

// The three shapes of a format module's command.
using LoadCommand = edl::Outcome (*)(const std::string& drop_file);
using ImportCommand = edl::Outcome (*)(const std::string& file);
using SaveCommand = edl::Outcome (*)();

struct FormatCommand {
  const char* handler;  // the dispatch table's handler name
  std::function<void(THauptprogramm&)> run;
};

// Open: the dropped file when the command was started by a drop.
FormatCommand LOAD(const char* handler, LoadCommand cmd) {
  return {handler, [cmd](THauptprogramm& w) { cmd(model::DRAGNDROP ? w.OpenDialogFileName() : std::string()); }};
}

// Import: always through the open dialog.
FormatCommand IMPORT(const char* handler, ImportCommand cmd) {
  return {handler, [cmd](THauptprogramm&) { cmd(std::string()); }};
}

[[maybe_unused]] FormatCommand SAVE(const char* handler, SaveCommand cmd) {
  return {handler, [cmd](THauptprogramm&) { cmd(); }};
}

// One line per command of a format module.
const std::vector<FormatCommand>& FORMAT_COMMANDS() {
  static const std::vector<FormatCommand> rows = {
      LOAD("LoadAES311Click", edl::LOAD_AES31),
      IMPORT("ImportAES31Click", edl::IMPORT_AES31),
  };
  return rows;
}

}  // namespace

void register_format_handlers(THauptprogramm& w) {
  for (const FormatCommand& row : FORMAT_COMMANDS()) {
    auto run = row.run;
    w.set_handler(row.handler, [&w, run](QObject*) { run(w); });
  }
}

}  // namespace app
