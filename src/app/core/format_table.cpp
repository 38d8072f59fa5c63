// The table of the session formats (see format_table.h). Reads and writes
// no globals.
#include "app/core/format_table.h"

#include "formats/edl/aes31_read.h"
#include "formats/edl/aes31_write.h"
#include "formats/edl/cmx_read.h"
#include "formats/edl/cmx_write.h"
#include "formats/edl/opentl_read.h"
#include "formats/edl/opentl_write.h"
#include "formats/edl/samplitude_read.h"
#include "formats/edl/samplitude_write.h"
#include "formats/edl/vegas.h"
#include "formats/edl/vip_read.h"
#include "formats/edl/xls_read.h"
#include "formats/nuendo/npr_read.h"
#include "formats/nuendo/xml_read.h"
#include "formats/nuendo/xml_save.h"
#include "formats/protools/pt5_read.h"
#include "formats/protools/pt5_write.h"
#include "formats/protools/ptx_read.h"
#include "formats/protools/ptx_save.h"

namespace app {

namespace {

// Every member keeps its default, so the place is 0. A row uses it for a menu the format has no
// item in, and that item has no handler.
constexpr FormatItem NONE{};

// An item shown and enabled at start.
constexpr FormatItem item(int at, const char* name, const char* caption, const char* shortcut, const char* handler) {
  // Both overloads fill the aggregate in member order. This one starts the item enabled and
  // visible.
  return FormatItem{at, name, caption, shortcut, handler, true, true};
}
// An item with its own start state.
constexpr FormatItem item(int at, const char* name, const char* caption, const char* shortcut, const char* handler,
                          bool enabled, bool visible) {
  return FormatItem{at, name, caption, shortcut, handler, enabled, visible};
}

// A function-local static is built on the first call. By then the frame:: names and the command
// pointers defined in other files are already initialised, and the table lives for the rest of the
// run.
const std::vector<FormatRow>& rows() {
  // Each row is the FormatNames base, then the drop handler, the Open, Import and Save items, then
  // the load, import and save commands. Open places run 1 to 12 in row order. Import places run 1
  // to 6 in a different order: Samplitude EDL 1, VIP 2, AES31 3, CMX 4, OpenTL 5, arrangement 6.
  // Only three rows set a drop handler, and AES31's Save item starts disabled.
  static const std::vector<FormatRow> table = {
    {frame::PTX_SESSION, "LoadPTXClick",
     item(1, "LoadPTX", "&ProTools Session", "Ctrl+Alt+P", "LoadPTXClick"), NONE,
     item(1, "SavePTXSession", "&ProTools Session", "Ctrl+P", "SavePTXSessionClick"),
     protools::LOAD_PTX, nullptr, protools::SAVE_PTX_SESSION},
    {frame::NUENDO_XML, "NuendoXMLClick",
     item(2, "NuendoXMLTrackArchive1", "Nuendo &XML Track Archive", "Ctrl+Alt+X", "NuendoXMLTrackArchive1Click"), NONE,
     item(2, "SaveNuendoXMLTrackArchive1", "Nuendo &XML Track Archive", "Ctrl+X", "SaveNuendoXMLTrackArchive1Click"),
     nuendo::LOAD_NUENDO_XML, nullptr, nuendo::SAVE_NUENDO_XML},
    // A dropped ".edl" opens as a CMX EDL.
    {frame::SAMPLITUDE_EDL, "",
     item(3, "LoadSamplitudeEDL", "&Sequoia/Samplitude EDL", "Ctrl+Alt+S", "LoadSamplitudeEDLClick"),
     item(1, "ImportSamplitudeEDL", "Sequoia/Samplitude EDL", "", "ImportSamplitudeEDLClick"),
     item(3, "SaveSamplitudeEDL1", "&Sequoia/Samplitude EDL", "Ctrl+S", "SaveSamplitudeEDL1Click"),
     edl::LOAD_SAMPLITUDE_EDL, edl::IMPORT_SAMPLITUDE_EDL, edl::SAVE_SAMPLITUDE_EDL},
    {frame::CMX_EDL, "LoadCMXEDLs1Click",
     item(4, "LoadCMXEDLs1", "&CMX EDL", "Ctrl+Alt+C", "LoadCMXEDLs1Click"),
     item(4, "ImportCMXEDL", "CMX EDL", "", "ImportCMXEDLClick"),
     item(4, "SaveCMX1", "&CMX EDL", "Ctrl+C", "SaveCMX1Click"),
     edl::LOAD_CMX, edl::IMPORT_CMX, edl::SAVE_CMX},
    {frame::PT5_SESSION, "",
     item(5, "ProTools5Session1", "ProTools &5 Session", "Ctrl+Alt+5", "ProTools5Session1Click"), NONE,
     item(5, "SaveProTools5Session", "ProTools &5 Session", "Ctrl+5", "SaveProTools5SessionClick"),
     protools::LOAD_PT5, nullptr, protools::SAVE_PT5_SESSION},
    {frame::AES31, "",
     item(6, "LoadAES311", "&AES31", "Ctrl+Alt+A", "LoadAES311Click"),
     item(3, "ImportAES31", "AES31", "", "ImportAES31Click"),
     item(6, "SaveAES_1", "&AES31", "Ctrl+A", "SaveAES_1Click", false, true),
     edl::LOAD_AES31, edl::IMPORT_AES31, edl::SAVE_AES31},
    {frame::OPENTL, "",
     item(7, "LoadOpenTL1", "&OpenTL", "Ctrl+Alt+O", "LoadOpenTL1Click"),
     item(5, "ImportOpenTL", "OpenTL", "", "ImportOpenTLClick"),
     item(7, "SaveOpenTL", "&OpenTL", "Ctrl+O", "SaveOpenTLClick"),
     edl::LOAD_OPENTL, edl::IMPORT_OPENTL, edl::SAVE_OPENTL},
    {frame::VEGAS_EDL, "",
     item(8, "LoadVegasEDL1", "Ve&gas EDL", "Ctrl+Alt+G", "LoadVegasEDL1Click"), NONE,
     item(8, "SaveVegasEDL2", "Ve&gas EDL", "Ctrl+G", "SaveVegasEDL2Click"),
     edl::LOAD_VEGAS, nullptr, edl::SAVE_VEGAS},
    {frame::SAMPLITUDE_VIP, "",
     item(9, "LoadSamplitudeVIPs", "Sequoia/Samplitude &VIP", "Ctrl+Alt+V", "LoadSamplitudeVIPsClick"),
     item(2, "ImportSamplitudeVIP", "Sequoia/Samplitude &VIP", "", "ImportSamplitudeVIPClick"), NONE,
     edl::LOAD_VIP, edl::IMPORT_VIP, nullptr},
    // The markers of an arrangement; its Import item runs the same Open.
    {frame::NUENDO_ARRANGEMENT, "",
     item(10, "LoadNuendoMarker1", "Marker from &Nuendo Arrangement", "", "LoadNuendoMarker1Click", false, false),
     item(6, "ImportNuendoArrangement", "Marker from &Nuendo Arrangement", "", "LoadNuendoMarker1Click", false,
          false),
     NONE, nuendo::LOAD_NUENDO_MARKER, nullptr, nullptr},
    // Not built yet: the item is there, hidden and without a handler.
    {frame::PYRAMIX_XML, "", item(11, "PyramixXML1", "Pyramix XML (under constr.)", "", "", false, false),
     NONE, NONE, nullptr, nullptr, nullptr},
    {frame::XLS_CUE_LIST, "",
     item(12, "LoadxlsFiles", "xls files", "", "LoadxlsFilesClick", false, false), NONE, NONE, edl::LOAD_XLS,
     nullptr, nullptr},
  };
  // Callers get a reference to the one shared static table.
  return table;
}

}  // namespace

const std::vector<FormatRow>& FORMAT_TABLE() { return rows(); }

// Linear search in Open order: the first row whose dump word equals word wins. An empty word
// returns nullptr at once, so it never matches a row by an empty dump word.
const FormatRow* FORMAT_BY_DUMP(const std::string& word) {
  if (word.empty()) return nullptr;
  for (const FormatRow& row : rows())
    if (word == row.dump) return &row;
  return nullptr;
}

}  // namespace app
