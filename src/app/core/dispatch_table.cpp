// The command table of the main window (see dispatch_table.h). Reads and
// writes no globals.
#include "app/core/dispatch_table.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "app/core/format_table.h"

namespace app {

namespace {

using E = Entry;

// Rows of a menu and its items: enabled and visible unless said. The
// Open, Import and Save menus come between the main menu's first menu and
// the others.
std::vector<DispatchRow> program_menu() {
  // The rows are returned by value and copied once into the table that rows() builds; here each
  // item names the same slot in both of its handler fields.
  return {
    {E::Menu, "MainMenu1", "Program1", "Program", "", "", "", true, true, ""},
    {E::MenuItem, "Program1", "Options1", "Preferences", "F10", "Options1Click", "Options1Click", true, true, ""},
    {E::MenuItem, "Program1", "exportlogfile1", "Save Log File", "", "exportlogfile1Click", "exportlogfile1Click", false, true,
     "rename with '..._sample' to get sample values instead TC"},
    {E::MenuItem, "Program1", "showlog1", "show Log", "Ctrl+F12", "showlog1Click", "showlog1Click", true, true, ""},
    {E::MenuItem, "Program1", "ChangeToSimpleGUI", "change the GUI", "Ctrl+Tab", "ChangeToSimpleGUIClick", "ChangeToSimpleGUIClick", true, true, ""},
    {E::MenuItem, "Program1", "Exit1", "Exit", "", "Exit1Click", "Exit1Click", true, true, ""},
  };
}

// The menus of the formats, each filled from the table of formats.
constexpr DispatchRow OPEN_MENU{E::Menu, "MainMenu1", "Load1", "Open", "", "", "", true, true, "laden von EDLs"};
// Like OPEN_MENU, these rows carry no items; add_format_menu appends them from FORMAT_TABLE.
constexpr DispatchRow IMPORT_MENU{E::Menu, "MainMenu1", "Import1", "Import", "", "", "", true, true, ""};
constexpr DispatchRow SAVE_MENU{E::Menu, "MainMenu1", "Save1", "Save", "", "", "", true, true, ""};

// Rows that follow the format menus: the Export, Tools and Help menus, the popup items, the image
// buttons of the simple face, the detail-view buttons and the keys. Several widgets lead to one
// command: the AudioSplitter popup item and the AudioSplitter1 image button both lead on to
// AudioFileSplitter1Click, the F2 item of the Tools menu.
std::vector<DispatchRow> other_rows() {
  // A value starting with popup: names one of the popup parents of this table (PopupMore,
  // PopupTool, PopupMoreSave, PopupExport), and one starting with page: names a page such as
  // File_seite; most key rows give FormKeyDown as their own slot and differ only in the command.
  return {
    {E::Menu, "MainMenu1", "Export1", "Export", "", "", "", true, true, ""},
    {E::MenuItem, "Export1", "CycleMarkertoCMX1", "Cycle Marker to &CMX", "", "CycleMarkertoCMX1Click", "CycleMarkertoCMX1Click", true, true, ""},
    {E::MenuItem, "Export1", "MarkertoSamplitudeVIP1", "Marker to Sequoia/Samplitude &VIP", "", "MarkertoSamplitudeVIP1Click", "MarkertoSamplitudeVIP1Click", true, true, ""},
    {E::MenuItem, "Export1", "Markertocsvfile1", "&Marker to csv file", "", "Markertocsvfile1Click", "Markertocsvfile1Click", true, true, ""},
    {E::MenuItem, "Export1", "Editstocsvfile1", "&Edits to csv file", "", "Editstocsvfile1Click", "Editstocsvfile1Click", false, true, ""},

    {E::Menu, "MainMenu1", "Tools1", "Tools", "", "", "", true, true, ""},
    {E::MenuItem, "Tools1", "AudioFileSplitter1", "Audio File Splitter", "F2", "AudioFileSplitter1Click", "AudioFileSplitter1Click", true, true, ""},
    {E::MenuItem, "Tools1", "BWF_VIEW1", "BWF Viewer", "F3", "BWF_VIEW1Click", "BWF_VIEW1Click", true, true, ""},
    {E::MenuItem, "Tools1", "Conforming1", "Conforming", "F4", "Conforming1Click", "Conforming1Click", true, true, "conform to selected tracks"},

    {E::Menu, "MainMenu1", "Help1", "Help", "", "", "", true, true, ""},
    {E::MenuItem, "Help1", "Help2", "Help...", "F1", "Help2Click", "Help2Click", true, true, ""},
    {E::MenuItem, "Help1", "aboutPrg", "About...", "", "aboutPrgClick", "aboutPrgClick", true, true, ""},

    // ---- popup menus ------------------------------------------------------------
    {E::PopupItem, "PopupMore", "OpenTL", "OpenTL", "", "LoadOpenTL1Click", "LoadOpenTL1Click", true, true, ""},
    {E::PopupItem, "PopupMore", "AES31", "AES31", "", "LoadAES311Click", "LoadAES311Click", true, true, ""},
    {E::PopupItem, "PopupMore", "VegasEDL", "Vegas EDL", "", "LoadVegasEDL1Click", "LoadVegasEDL1Click", true, true, ""},
    {E::PopupItem, "PopupMoreSave", "OpenTLsave", "save OpenTL", "", "SaveOpenTLClick", "SaveOpenTLClick", true, true, ""},
    {E::PopupItem, "PopupMoreSave", "AES31Save", "save AES31", "", "SaveAES_1Click", "SaveAES_1Click", true, true, ""},
    {E::PopupItem, "PopupMoreSave", "VegasSave", "save Vegas", "", "SaveVegasEDL2Click", "SaveVegasEDL2Click", true, true, ""},
    {E::PopupItem, "PopupTool", "BWFviewer", "BWF Viewer", "", "BWFviewerClick", "BWF_VIEW1Click", true, true, ""},
    {E::PopupItem, "PopupTool", "AudioSplitter", "Audio Splitter", "", "AudioSplitterClick", "AudioFileSplitter1Click", true, true, ""},
    {E::PopupItem, "PopupTool", "Conforming", "Conforming", "", "Conforming1Click", "Conforming1Click", false, true, ""},
    {E::PopupItem, "PopupTool", "SaveLog", "Save Log", "", "SaveLogClick", "SaveLogClick", false, true, ""},
    {E::PopupItem, "PopupTool", "Preferences", "Preferences", "", "PreferencesClick", "Options1Click", true, true, ""},
    {E::PopupItem, "PopupTool", "DetailedView", "Detailed view", "", "DetailedViewClick", "ChangeTheGUIClick", true, true, ""},
    {E::PopupItem, "PopupTool", "AboutApp", "About App ...", "", "AboutAppClick", "aboutPrgClick", true, true, ""},
    {E::PopupItem, "PopupTool", "ExitApp", "Exit", "", "ExitAppClick", "ExitAppClick", true, true, ""},
    {E::PopupItem, "PopupExport", "ExportCycleMarkerCMX", "export CycleMarker to CMX", "", "ExportCycleMarkerCMXClick", "CycleMarkertoCMX1Click", true, true, ""},
    {E::PopupItem, "PopupExport", "ExportMarkerCSV", "export Marker to CSV", "", "ExportMarkerCSVClick", "Markertocsvfile1Click", true, true, ""},
    {E::PopupItem, "PopupExport", "ExportEditsCSV", "export edits to CSV", "", "ExportEditsCSVClick", "Editstocsvfile1Click", true, true, ""},
    {E::PopupItem, "PopupChangeTheGUI", "ChangeTheGUI", "change to detail view", "", "ChangeTheGUIClick", "ChangeToSimpleGUIClick", true, false, ""},

    // ---- image buttons of the simple face -------------------------------------------
    {E::ImageButton, "SimplePanel", "ProtoolsPTX", "", "", "ProtoolsPTXClick", "LoadPTXClick", true, true, "ProTools PTX Session"},
    {E::ImageButton, "SimplePanel", "NuendoXML", "", "", "NuendoXMLClick", "NuendoXMLTrackArchive1Click", true, true, "Steinberg XML Track Archive"},
    {E::ImageButton, "SimplePanel", "SequoiaEDL", "", "", "SequoiaEDLClick", "LoadSamplitudeEDLClick", true, true, "Sequoia, Samplitude or Magix EDLs"},
    {E::ImageButton, "SimplePanel", "CMXEDL", "", "", "CMXEDLClick", "LoadCMXEDLs1Click", true, true, "CMX EDLs"},
    {E::ImageButton, "SimplePanel", "ProTools5", "", "", "ProTools5Click", "ProTools5Session1Click", true, true, "ProTools 5 Session"},
    {E::ImageButton, "SimplePanel", "SequoiaVIP", "", "", "SequoiaVIPClick", "LoadSamplitudeVIPsClick", true, true, "Sequoia, Samplitude or Magix VIPs"},
    {E::ImageButton, "SimplePanel", "more", "", "", "moreClick", "popup:PopupMore", true, true, "more Session Formats..."},
    {E::ImageButton, "SimplePanel", "Tools", "", "", "ToolsClick", "popup:PopupTool", true, true, "other Tools.."},
    {E::ImageButton, "SimplePanel", "ProtoolsPTXSave", "", "", "ProtoolsPTXSaveClick", "SavePTXSessionClick", true, true, "ProTools PTX Session"},
    {E::ImageButton, "SimplePanel", "NuendoXMLSave", "", "", "NuendoXMLSaveClick", "SaveNuendoXMLTrackArchive1Click", true, true, "Steinberg XML Track Archive"},
    {E::ImageButton, "SimplePanel", "SequoiaEDLSave", "", "", "SequoiaEDLSaveClick", "SaveSamplitudeEDL1Click", true, true, "Sequoia, Samplitude or Magix EDLs"},
    {E::ImageButton, "SimplePanel", "CMXEDLSave", "", "", "CMXEDLSaveClick", "SaveCMX1Click", true, true, "CMX EDLs"},
    {E::ImageButton, "SimplePanel", "ProTools5Save", "", "", "ProTools5SaveClick", "SaveProTools5SessionClick", true, true, "ProTools 5 Session"},
    {E::ImageButton, "SimplePanel", "moreSave", "", "", "moreSaveClick", "popup:PopupMoreSave", true, true, "more Session Formats..."},
    {E::ImageButton, "SimplePanel", "exportSave", "", "", "exportSaveClick", "popup:PopupExport", true, true, "export specials..."},
    {E::ImageButton, "SimplePanel", "ChangeView1", "", "", "ChangeView1Click", "ChangeToSimpleGUIClick", true, true, "Expert detail view"},
    {E::ImageButton, "SimplePanel", "ShowFiles1", "", "", "ShowFiles1Click", "search_offline_files_folderClick", false, true, "show offline files folder"},
    {E::ImageButton, "SimplePanel", "BWFViewer1", "", "", "BWFViewer1Click", "BWF_VIEW1Click", true, true, "BWF Meta data viewer"},
    {E::ImageButton, "SimplePanel", "AudioSplitter1", "", "", "AudioSplitter1Click", "AudioFileSplitter1Click", true, true, "Audio channel splitter"},
    {E::ImageButton, "SimplePanel", "Conformer1", "", "", "Conformer1Click", "Conforming1Click", false, true, "Conforming tool"},
    {E::ImageButton, "SimplePanel", "bk_Logo", "", "", "bk_LogoClick", "bk_LogoClick", true, true, ""},
    {E::ImageButton, "SimplePanel", "WorkStatus", "", "", "WorkStatusClick", "FormClick", true, false, ""},

    // ---- buttons of the detail view that start commands -------------------------------
    {E::Button, "File_seite", "search_offline_files_folder", "show folder for offline files ", "", "search_offline_files_folderClick", "search_offline_files_folderClick", true, true, "show the path of all offline files"},
    {E::Button, "File_seite", "show_offline_files", "show offline files", "", "show_offline_filesClick", "show_offline_filesClick", false, true, "show the path of offline files separatly for each over"},

    // ---- keys of the window's key handler ---------------------------------------------
    {E::Key, "FormKeyDown", "Ctrl+Backspace", "", "Ctrl+Backspace", "FormKeyDown", "cancel", true, true, ""},
    {E::Key, "FormKeyDown", "Ctrl+Alt+Shift+F10", "", "Ctrl+Alt+Shift+F10", "LogExportKey", "exportlogfile1Click", true, true, ""},
    {E::Key, "FormKeyDown", "Ctrl+Alt+Shift+F12", "", "Ctrl+Alt+Shift+F12", "aboutPrgClick", "aboutPrgClick", true, true, ""},
    {E::Key, "FormKeyDown", "I", "", "I", "FormKeyDown", "page:Info_Seite", true, true, ""},
    {E::Key, "FormKeyDown", "F", "", "F", "FormKeyDown", "page:File_seite", true, true, ""},
    {E::Key, "FormKeyDown", "T", "", "T", "FormKeyDown", "page:Track_seite", true, true, ""},
    {E::Key, "FormKeyDown", "M", "", "M", "FormKeyDown", "page:Marker_seite", true, true, ""},
    {E::Key, "FormKeyDown", "F1", "", "F1", "Help2Click", "Help2Click", true, true, ""},
  };
}

// A menu and its items: the item of every format that has one, by its
// place in the menu.
void add_format_menu(std::vector<DispatchRow>& rows, const DispatchRow& menu, FormatItem FormatRow::*which) {
  // The menu row is pushed even when no format has an item in it, which leaves an empty menu.
  rows.push_back(menu);
  std::vector<const FormatItem*> items;
  // A format takes part only when its item's at is above zero; 0 or less means it has no item in
  // this menu.
  for (const FormatRow& f : FORMAT_TABLE())
    if ((f.*which).at > 0) items.push_back(&(f.*which));
  // stable_sort keeps formats with an equal at in FORMAT_TABLE order: two items both at 3 stay in
  // table order after the item at 2.
  std::stable_sort(items.begin(), items.end(), [](const FormatItem* a, const FormatItem* b) { return a->at < b->at; });
  // Each item gets the menu's name as its parent and the format's handler in both handler fields,
  // with an empty hint.
  for (const FormatItem* i : items)
    rows.push_back({E::MenuItem, menu.name, i->name, i->caption, i->shortcut, i->handler, i->handler, i->enabled,
                    i->visible, ""});
}

const std::vector<DispatchRow>& rows() {
  // Built once, on the first call, and never changed afterwards, so the pointers that FIND_ROW
  // hands out stay valid for the whole run.
  static const std::vector<DispatchRow> all = [] {
    // The order is program menu, Open, Import, Save, the other rows, then the drop rows; FIND_ROW
    // returns the first match, so this order decides between rows of one kind that share a name.
    std::vector<DispatchRow> r = program_menu();
    add_format_menu(r, OPEN_MENU, &FormatRow::open);
    add_format_menu(r, IMPORT_MENU, &FormatRow::import);
    add_format_menu(r, SAVE_MENU, &FormatRow::save);
    const std::vector<DispatchRow> others = other_rows();
    r.insert(r.end(), others.begin(), others.end());
    // Dropped files: the first file's extension, in lower case.
    for (const FormatRow& f : FORMAT_TABLE())
      if (*f.drop) r.push_back({E::Drop, "FormDropFiles", f.extension, "", "", f.drop, f.open.handler, true, true, ""});
    return r;
  }();
  return all;
}

}  // namespace

// Every call returns the same vector, the one rows() built.
const std::vector<DispatchRow>& DISPATCH_TABLE() { return rows(); }

// Linear search in table order; the name comparison is exact and case-sensitive. It returns
// nullptr when no row matches, and a later row of the same kind and name is never found.
const DispatchRow* FIND_ROW(Entry entry, const std::string& name) {
  for (const auto& row : rows())
    if (row.entry == entry && name == row.name) return &row;
  return nullptr;
}

// Only these handler names may run while another command is running: help, about, log, status bar,
// logo and the About box's two links. The match is exact, so AboutAppClick and aboutPrgClick are
// listed separately.
bool RUNS_DURING_COMMAND(const std::string& handler) {
  static const char* const free_handlers[] = {
      "Help2Click", "aboutPrgClick", "AboutAppClick", "showlog1Click", "StatusBar1DblClick",
      "bk_LogoClick", "contactClick", "emailClick"};
  for (const char* h : free_handlers)
    if (handler == h) return true;
  return false;
}

// Traced: /home/a.b/take has the base name take, with no dot, and gives empty; /x/Cut.EDL gives
// .EDL, lowered to .edl and looked up as a Drop row. Only the last dot counts: a.tar.gz gives .gz,
// and file. gives a lone dot.
std::string DROP_HANDLER(const std::string& first_file) {
  // The extension of the file name part only: a dot in a folder name is no
  // extension.
  const auto slash = first_file.find_last_of('/');
  const std::string base = slash == std::string::npos ? first_file : first_file.substr(slash + 1);
  const auto dot = base.find_last_of('.');
  if (dot == std::string::npos) return "";
  std::string ext = base.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Returns the matching drop row's handler, or empty when the extension has no row.
  const DispatchRow* row = FIND_ROW(Entry::Drop, ext);
  return row ? row->handler : "";
}

// Two checks in order: the extension must have a drop row, then, when on_disk is set, the path
// must be an existing regular file; an empty result means the first file may be opened.
std::string WHY_NOT_OPENED(const std::string& first_file, bool on_disk) {
  if (DROP_HANDLER(first_file).empty()) {
    // The extensions the drop rule opens, as its rows give them.
    std::vector<std::string> opened;
    for (const DispatchRow& row : rows())
      if (row.entry == Entry::Drop) opened.push_back(row.name);
    std::string which;
    for (std::size_t i = 0; i < opened.size(); ++i)
      which += (i == 0 ? "" : i + 1 == opened.size() ? " and " : ", ") + opened[i];
    return "only " + which + " files are opened from the command line or by a drop";
  }
  // Without on_disk the file system is not consulted, so a name with a known extension passes even
  // if no such file exists.
  if (!on_disk) return {};
  // A file the load could not read is not opened at all: the load would
  // show its options and then a box about a file it cannot find.
  struct stat st {};
  // A stat failure with ENOENT or ENOTDIR gives "no such file"; any other error, such as a denied
  // folder on the path, returns empty and lets the load go on.
  if (::stat(first_file.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? "no such file" : "";
  if (S_ISDIR(st.st_mode)) return "a folder, not a file";
  // Anything else that is not a regular file, such as a FIFO or a device, is refused.
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  return {};
}

// Only the first file is judged; each later file is always listed, because only the first one is
// loaded. For {a, b}, where a has a drop extension but does not exist, on_disk gives "Not opened:
// a (no such file)" and "Not opened: b (only the first file is opened)".
std::vector<std::string> FILES_NOT_OPENED(const std::vector<std::string>& files, bool on_disk) {
  std::vector<std::string> lines;
  // No files give no lines.
  if (files.empty()) return lines;
  if (const std::string why = WHY_NOT_OPENED(files.front(), on_disk); !why.empty())
    lines.push_back("Not opened: " + files.front() + " (" + why + ")");
  for (std::size_t i = 1; i < files.size(); ++i)
    lines.push_back("Not opened: " + files[i] + " (only the first file is opened)");
  return lines;
}

}  // namespace app
