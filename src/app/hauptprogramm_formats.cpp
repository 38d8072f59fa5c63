// The main window's handlers of the format commands: Open, Import and Save
// of each file format whose module is in the program, bound to the handler
// names of the formats' menu items in the table of formats; and the
// exports. The runner of the main window calls them. An Open started by a
// dropped file takes the dropped file instead of asking with the open
// dialog.
//
// Globals: DRAGNDROP (read; the runner clears it when the command ends).
#include <string>
#include <vector>

#include "app/core/format_table.h"
#include "app/core/log_export.h"
#include "app/hauptprogramm.h"
#include "app/hauptprogramm_parts.h"
#include "formats/edl/cmx_write.h"
#include "formats/edl/csv_export.h"
#include "formats/edl/vip_markers_write.h"
#include "model/konstanten.h"

namespace app {

namespace {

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

FormatCommand SAVE(const char* handler, SaveCommand cmd) {
  return {handler, [cmd](THauptprogramm&) { cmd(); }};
}

// The commands of the formats' items, then the exports.
std::vector<FormatCommand> format_commands() {
  std::vector<FormatCommand> rows;
  for (const FormatRow& f : FORMAT_TABLE()) {
    if (f.load) rows.push_back(LOAD(f.open.handler, f.load));
    if (f.import_command) rows.push_back(IMPORT(f.import.handler, f.import_command));
    if (f.save_command) rows.push_back(SAVE(f.save.handler, f.save_command));
  }
  const std::vector<FormatCommand> exports = {
      SAVE("CycleMarkertoCMX1Click", edl::EXPORT_CYCLEMARKER_CMX),
      SAVE("MarkertoSamplitudeVIP1Click", edl::MARKER_TO_VIP),
      SAVE("Markertocsvfile1Click", edl::EXPORT_MARKER_CSV),
      SAVE("Editstocsvfile1Click", edl::EXPORT_EDITS_CSV),
      {"exportlogfile1Click", [](THauptprogramm&) { EXPORT_LOG_COMMAND(); }},
      // The tool popup's "Save Log": the same export, and only with a
      // session loaded (the export itself refuses an unloaded session).
      {"SaveLogClick", [](THauptprogramm& w) { w.call("exportlogfile1Click", &w); }},
  };
  rows.insert(rows.end(), exports.begin(), exports.end());
  return rows;
}

}  // namespace

void register_format_handlers(THauptprogramm& w) {
  for (const FormatCommand& row : format_commands()) {
    auto run = row.run;
    w.set_handler(row.handler, [&w, run](QObject*) { run(w); });
  }
}

}  // namespace app
