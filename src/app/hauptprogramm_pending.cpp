// Commands of the main window that other modules of the program carry out:
// the format loads, imports, saves and exports, the options dialog, the log
// export, the offline search and the reconform tool. They are wired through
// the dispatch now and do nothing until the module that carries one out
// registers its handler here (THauptprogramm::set_handler). Touches no
// globals.
#include "app/hauptprogramm.h"
#include "app/hauptprogramm_parts.h"

namespace app {

void register_pending_handlers(THauptprogramm& w) {
  static const char* const pending[] = {
      // formats
      "LoadPTXClick", "NuendoXMLTrackArchive1Click", "LoadSamplitudeEDLClick", "LoadCMXEDLs1Click",
      "ProTools5Session1Click", "LoadAES311Click", "LoadOpenTL1Click", "LoadVegasEDL1Click",
      "LoadSamplitudeVIPsClick", "LoadNuendoMarker1Click", "LoadxlsFilesClick",
      "ImportSamplitudeEDLClick", "ImportSamplitudeVIPClick", "ImportAES31Click",
      "ImportCMXEDLClick", "ImportOpenTLClick", "SavePTXSessionClick",
      "SaveNuendoXMLTrackArchive1Click", "SaveSamplitudeEDL1Click", "SaveCMX1Click",
      "SaveProTools5SessionClick", "SaveAES_1Click", "SaveOpenTLClick", "SaveVegasEDL2Click",
      "CycleMarkertoCMX1Click", "MarkertoSamplitudeVIP1Click", "Markertocsvfile1Click",
      "Editstocsvfile1Click",
      // options dialog, log export, offline search
      "Options1Click", "exportlogfile1Click", "SaveLogClick", "search_offline_files_folderClick",
      "show_offline_filesClick",
      // tools: the reconform command
      "Conforming1Click"};
  for (const char* name : pending) w.set_handler(name, [](QObject*) {});
  // The commands whose module is in the program replace their placeholder.
  register_format_handlers(w);
  register_tool_handlers(w);
}

}  // namespace app
