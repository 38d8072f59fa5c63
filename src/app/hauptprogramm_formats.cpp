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

#include "app/core/log_export.h"
#include "app/hauptprogramm.h"
#include "app/hauptprogramm_parts.h"
#include "formats/edl/aes31_read.h"
#include "formats/edl/aes31_write.h"
#include "formats/edl/cmx_read.h"
#include "formats/edl/cmx_write.h"
#include "formats/edl/csv_export.h"
#include "formats/edl/opentl_read.h"
#include "formats/edl/opentl_write.h"
#include "formats/edl/samplitude_read.h"
#include "formats/edl/samplitude_write.h"
#include "formats/edl/vegas.h"
#include "formats/edl/vip_markers_write.h"
#include "formats/edl/vip_read.h"
#include "formats/edl/xls_read.h"
#include "formats/nuendo/npr_read.h"
#include "formats/nuendo/xml_read.h"
#include "formats/nuendo/xml_save.h"
#include "formats/protools/pt5_read.h"
#include "formats/protools/pt5_write.h"
#include "formats/protools/ptx_read.h"
#include "formats/protools/ptx_save.h"
#include "model/konstanten.h"

namespace app {

namespace {

// The three shapes of a format module's command.
using LoadCommand = frame::Outcome (*)(const std::string& drop_file);
using ImportCommand = frame::Outcome (*)(const std::string& file);
using SaveCommand = frame::Outcome (*)();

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

// One line per command of a format module.
const std::vector<FormatCommand>& FORMAT_COMMANDS() {
  static const std::vector<FormatCommand> rows = {
      LOAD("LoadAES311Click", edl::LOAD_AES31),
      IMPORT("ImportAES31Click", edl::IMPORT_AES31),
      SAVE("SaveAES_1Click", edl::SAVE_AES31),
      LOAD("LoadCMXEDLs1Click", edl::LOAD_CMX),
      IMPORT("ImportCMXEDLClick", edl::IMPORT_CMX),
      SAVE("SaveCMX1Click", edl::SAVE_CMX),
      SAVE("CycleMarkertoCMX1Click", edl::EXPORT_CYCLEMARKER_CMX),
      LOAD("LoadSamplitudeEDLClick", edl::LOAD_SAMPLITUDE_EDL),
      IMPORT("ImportSamplitudeEDLClick", edl::IMPORT_SAMPLITUDE_EDL),
      SAVE("SaveSamplitudeEDL1Click", edl::SAVE_SAMPLITUDE_EDL),
      LOAD("LoadOpenTL1Click", edl::LOAD_OPENTL),
      IMPORT("ImportOpenTLClick", edl::IMPORT_OPENTL),
      SAVE("SaveOpenTLClick", edl::SAVE_OPENTL),
      LOAD("LoadSamplitudeVIPsClick", edl::LOAD_VIP),
      LOAD("ProTools5Session1Click", protools::LOAD_PT5),
      SAVE("SaveProTools5SessionClick", protools::SAVE_PT5_SESSION),
      IMPORT("ImportSamplitudeVIPClick", edl::IMPORT_VIP),
      SAVE("MarkertoSamplitudeVIP1Click", edl::MARKER_TO_VIP),
      LOAD("LoadVegasEDL1Click", edl::LOAD_VEGAS),
      SAVE("SaveVegasEDL2Click", edl::SAVE_VEGAS),
      LOAD("LoadxlsFilesClick", edl::LOAD_XLS),
      LOAD("LoadPTXClick", protools::LOAD_PTX),
      SAVE("SavePTXSessionClick", protools::SAVE_PTX_SESSION),
      LOAD("NuendoXMLTrackArchive1Click", nuendo::LOAD_NUENDO_XML),
      SAVE("SaveNuendoXMLTrackArchive1Click", nuendo::SAVE_NUENDO_XML),
      LOAD("LoadNuendoMarker1Click", nuendo::LOAD_NUENDO_MARKER),
      SAVE("Markertocsvfile1Click", edl::EXPORT_MARKER_CSV),
      SAVE("Editstocsvfile1Click", edl::EXPORT_EDITS_CSV),
      {"exportlogfile1Click", [](THauptprogramm&) { EXPORT_LOG_COMMAND(); }},
      // The tool popup's "Save Log": the same export, and only with a
      // session loaded (the export itself refuses an unloaded session).
      {"SaveLogClick", [](THauptprogramm& w) { w.call("exportlogfile1Click", &w); }},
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
