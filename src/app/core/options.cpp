// Option defaults, the settings file and the option controls' state (see
// options.h).
#include "app/core/options.h"

#include "app/core/ini_file.h"
#include "model/konstanten.h"

namespace app {

using namespace model;

namespace {

// The redraw callback that SET_OPTION_VIEW stores; it stays empty until then, so SET_OPTIONEN
// works before any window exists.
std::function<void()> g_view_changed;

// Calling an empty std::function throws std::bad_function_call, hence the test; with no view set
// the call is simply dropped.
void view_changed() {
  if (g_view_changed) g_view_changed();
}

// A plain concatenation with no separator added, so INIPFAD supplies the folder and its trailing
// separator itself; with INIPFAD empty this would be the bare file name in the current folder, and
// both file functions test INIPFAD before loading or writing.
std::string ini_path() { return INIPFAD + INI_NAME; }

}  // namespace

// A function-local static: built on first call, one instance for the whole program, and the same
// object the options dialog's handlers read and write through OPTION_CONTROLS().
OptionControls& OPTION_CONTROLS() {
  static OptionControls controls;
  return controls;
}

// Replaces any earlier callback; passing an empty function turns the notification off again.
void SET_OPTION_VIEW(std::function<void()> changed) { g_view_changed = std::move(changed); }

// Resets the globals only; nothing reaches the settings file until WRITE_INIFILE_INI runs.
void OPTIONRESET() {
  // QUELLPFAD and LOOKINSUBFOLDERS keep what they have: the folder last
  // used is not an option a reset should forget.
  CMX_SET_MARKER = true;
  CMX_SET_AUDIOCLIP = true;
  CMX_SET_ORIGIN_AUDIO = true;
  CMX_SET_USESOURCETABLE = false;
  CMX_USECLIPNAMESASFILENAMES = true;
  CMX_SOURCETC_IS_BWFTC = true;
  BE_TOLERANT = true;
  _FILLEMPTYCLIPNAMES = false;
  PREFIX_IMPORT = false;
  EDIT_CLEAR = true;
  OPENTL_USETRACKEXTENSION = true;
  // TRKEXT follows OPENTL_USETRACKEXTENSION: on gives ".trk", off gives an empty extension, the
  // same pairing READ_INIFILE_INI and OKBtnClick keep.
  TRKEXT = ".trk";
  MARKERTOCLIP = true;
  READ_NUENDO_MARKER = true;
  SET_NUENDO_MARKER = true;
  WRITESADIEAUTOMATION = true;
  AES_PFAD_STEINBERG_CONFORM = true;
  AES_USETAPENAME = true;
  AES_USE_AUDIOTIMESTAMP = true;
  VIP_READRANGEASCYCLEMARKER = true;
  ADDFILENAMETOCLIPNAME = false;
  EXPORT_ONLY_USED_FILES = true;
  EXPORT_LOAD_MARKER = true;
  EXPORT_IMPORT_MARKER = true;
  EXPORTCYCLEMARKER_ = false;
  REMOVENOTUSEDFILES_ = true;
  AUTOFADE = true;
  SETLOCKCLIP = false;
  AUTOFADETIME = 10;
  // A curve of 100 is the one SET_OPTIONEN shows as the exp radio; 0 and -100 are lin and log.
  AUTOFADEKURVE = 100;
  MACOSX_OUTPUT_GENERATE = true;
  UTF_DECODE = true;
  CMX_SAVE_WITH_BWFTC = true;
  CMX_SAVE_USE_FILENAMES = true;
  CMX_SAVE_REMOVE_OVERLAPS = true;
  SAVESCENES_ = true;
  SHOWERRORMESSAGES = false;
  CSV_SIGN = ';';
  // 1 is the renaming mode that ClipNameClick sets, the radio the dialog's designed state checks.
  FILES_UMNENNEN_ART = 1;
  REPLACE_BWFTIME_TO_TC = false;

  // SET_OPTIONEN never writes these three boxes, so they are cleared here directly before it runs.
  OptionControls& c = OPTION_CONTROLS();
  c.SplitStereoFiles = false;
  c.CombineSplitFiles = false;
  c.ConvertMXFs = false;
  // Runs last so the controls show the defaults just set, with one view notification at its end.
  SET_OPTIONEN();
}

void READ_INIFILE_INI() {
  IniFile ini(ini_path());
  // Only when INIPFAD is set and the file loads does anything in this block change; otherwise
  // every global read here keeps the value it already had.
  if (!INIPFAD.empty() && ini.load()) {
    const char* s = INI_SECTION;
    QUELLPFAD = ini.read_string(s, "source_path", "");
    // A key the file lacks takes the fallback given here, which is false for nearly every Boolean
    // and 0 for the numbers, not the OPTIONRESET default: a file without "autofade" turns AUTOFADE
    // off though a reset turns it on. UTF_DECODE and SaveScenes fall back to true.
    CMX_SET_MARKER = ini.read_bool(s, "cmx_set_marker", false);
    CMX_SET_AUDIOCLIP = ini.read_bool(s, "cmx_set_audioclip", false);
    CMX_SET_ORIGIN_AUDIO = ini.read_bool(s, "cmx_set_origin_audio", false);
    CMX_SET_USESOURCETABLE = ini.read_bool(s, "cmx_set_useSourcetable", false);
    CMX_USECLIPNAMESASFILENAMES = ini.read_bool(s, "cmx_useClipnamesAsFilenames", false);
    CMX_SOURCETC_IS_BWFTC = ini.read_bool(s, "CMX_SourceTC_IS_BWFTC", false);
    BE_TOLERANT = ini.read_bool(s, "be_tolerant", false);
    _FILLEMPTYCLIPNAMES = ini.read_bool(s, "FillEmptyClipNames", false);
    PREFIX_IMPORT = ini.read_bool(s, "prefix_import", false);
    EDIT_CLEAR = ini.read_bool(s, "edit_clear", false);
    OPENTL_USETRACKEXTENSION = ini.read_bool(s, "OPENTL_UseTrackExtension", false);
    // The extension is not stored; it is derived from the flag just read.
    TRKEXT = OPENTL_USETRACKEXTENSION ? ".trk" : "";
    MARKERTOCLIP = ini.read_bool(s, "markertoclip", false);
    READ_NUENDO_MARKER = ini.read_bool(s, "read_nuendo_marker", false);
    SET_NUENDO_MARKER = ini.read_bool(s, "set_nuendo_marker", false);
    WRITESADIEAUTOMATION = ini.read_bool(s, "WriteSadieAutomation", false);
    AES_PFAD_STEINBERG_CONFORM = ini.read_bool(s, "AES_PFAD_STEINBERG_CONFORM", false);
    AES_USETAPENAME = ini.read_bool(s, "AES_UseTapeName", false);
    AES_USE_AUDIOTIMESTAMP = ini.read_bool(s, "AES_USE_AUDIOTIMESTAMP", false);
    VIP_READRANGEASCYCLEMARKER = ini.read_bool(s, "VIP_ReadRangeAsCycleMarker", false);
    ADDFILENAMETOCLIPNAME = ini.read_bool(s, "AddFileNameToClipName", false);
    EXPORT_ONLY_USED_FILES = ini.read_bool(s, "export_Only_Used_Files", false);
    EXPORT_LOAD_MARKER = ini.read_bool(s, "export_load_marker", false);
    EXPORT_IMPORT_MARKER = ini.read_bool(s, "export_import_marker", false);
    EXPORTCYCLEMARKER_ = ini.read_bool(s, "ExportCycleMarker", false);
    REMOVENOTUSEDFILES_ = ini.read_bool(s, "RemoveNotUsedFiles", false);
    AUTOFADE = ini.read_bool(s, "autofade", false);
    LOOKINSUBFOLDERS = ini.read_bool(s, "LookInSubFolders", false);
    SETLOCKCLIP = ini.read_bool(s, "setlockclip", false);
    AUTOFADETIME = ini.read_int(s, "autofadetime", 0);
    // A missing curve falls back to 0, which SET_OPTIONEN shows as the lin radio.
    AUTOFADEKURVE = ini.read_int(s, "autofadekurve", 0);
    MACOSX_OUTPUT_GENERATE = ini.read_bool(s, "MacOSX_Output_Generate", false);
    UTF_DECODE = ini.read_bool(s, "UTF_DECODE", true);
    CMX_SAVE_WITH_BWFTC = ini.read_bool(s, "CMX_SAVE_WITH_BWFTC", false);
    CMX_SAVE_USE_FILENAMES = ini.read_bool(s, "CMX_SAVE_Use_Filenames", false);
    CMX_SAVE_REMOVE_OVERLAPS = ini.read_bool(s, "CMX_SAVE_Remove_Overlaps", false);
    SAVESCENES_ = ini.read_bool(s, "SaveScenes", true);
    SHOWERRORMESSAGES = ini.read_bool(s, "ShowErrorMessages", false);
    const std::string sign = ini.read_string(s, "CSV_sign", ";");
    // Only the first character is kept, e.g. ",x" gives ','; an empty value gives ';'. Unlike
    // OKBtnClick, no set of allowed signs is checked here.
    CSV_SIGN = sign.empty() ? ';' : sign[0];
    // Not a key of the file: after a successful load this option is always false.
    REPLACE_BWFTIME_TO_TC = false;
  }
  // The media searches always look in sub-folders at start.
  LOOKINSUBFOLDERS = true;
  // Runs whether or not the file was read, so the controls match the globals afterwards in every
  // case.
  SET_OPTIONEN();
}

bool WRITE_INIFILE_INI() {
  // Without the settings folder (a start that did not get that far) the
  // file would land in whatever folder the program runs in.
  if (INIPFAD.empty()) return false;
  IniFile ini(ini_path());
  // Loading first keeps the file's other sections and keys in what is saved; the load result is
  // not checked, so a failed load does not stop the write.
  ini.load();
  const char* s = INI_SECTION;
  ini.write_string(s, "source_path", QUELLPFAD);
  ini.write_string(s, "program_path", PROGRAM_PATH);
  ini.write_bool(s, "cmx_set_marker", CMX_SET_MARKER);
  ini.write_bool(s, "cmx_set_audioclip", CMX_SET_AUDIOCLIP);
  ini.write_bool(s, "cmx_set_origin_audio", CMX_SET_ORIGIN_AUDIO);
  ini.write_bool(s, "cmx_set_useSourcetable", CMX_SET_USESOURCETABLE);
  ini.write_bool(s, "cmx_useClipnamesAsFilenames", CMX_USECLIPNAMESASFILENAMES);
  ini.write_bool(s, "CMX_SourceTC_IS_BWFTC", CMX_SOURCETC_IS_BWFTC);
  ini.write_bool(s, "OPENTL_useTrackExtension", OPENTL_USETRACKEXTENSION);
  ini.write_bool(s, "markertoclip", MARKERTOCLIP);
  ini.write_bool(s, "read_nuendo_marker", READ_NUENDO_MARKER);
  ini.write_bool(s, "set_nuendo_marker", SET_NUENDO_MARKER);
  ini.write_bool(s, "WriteSadieAutomation", WRITESADIEAUTOMATION);
  ini.write_bool(s, "AES_PFAD_STEINBERG_CONFORM", AES_PFAD_STEINBERG_CONFORM);
  ini.write_bool(s, "AES_UseTapeName", AES_USETAPENAME);
  ini.write_bool(s, "AES_USE_AUDIOTIMESTAMP", AES_USE_AUDIOTIMESTAMP);
  ini.write_bool(s, "VIP_ReadRangeAsCycleMarker", VIP_READRANGEASCYCLEMARKER);
  ini.write_bool(s, "autofade", AUTOFADE);
  ini.write_bool(s, "be_tolerant", BE_TOLERANT);
  ini.write_bool(s, "edit_clear", EDIT_CLEAR);
  ini.write_bool(s, "prefix_import", PREFIX_IMPORT);
  ini.write_bool(s, "FillEmptyClipNames", _FILLEMPTYCLIPNAMES);
  ini.write_bool(s, "OPENTL_useTrackExtension", OPENTL_USETRACKEXTENSION);
  ini.write_bool(s, "AddFileNameToClipName", ADDFILENAMETOCLIPNAME);
  ini.write_bool(s, "RemoveNotUsedFiles", REMOVENOTUSEDFILES_);
  ini.write_bool(s, "export_Only_Used_Files", EXPORT_ONLY_USED_FILES);
  ini.write_bool(s, "export_import_marker", EXPORT_IMPORT_MARKER);
  ini.write_bool(s, "export_load_marker", EXPORT_LOAD_MARKER);
  ini.write_bool(s, "ExportCycleMarker", EXPORTCYCLEMARKER_);
  ini.write_bool(s, "autofade", AUTOFADE);
  ini.write_bool(s, "setlockclip", SETLOCKCLIP);
  ini.write_bool(s, "LookInSubFolders", LOOKINSUBFOLDERS);
  ini.write_int(s, "autofadetime", AUTOFADETIME);
  ini.write_int(s, "autofadekurve", AUTOFADEKURVE);
  ini.write_string(s, "program_path", PROGRAM_PATH);
  ini.write_bool(s, "UTF_DECODE", UTF_DECODE);
  ini.write_bool(s, "MacOSX_Output_Generate", MACOSX_OUTPUT_GENERATE);
  ini.write_bool(s, "CMX_SAVE_WITH_BWFTC", CMX_SAVE_WITH_BWFTC);
  ini.write_bool(s, "CMX_SAVE_Use_Filenames", CMX_SAVE_USE_FILENAMES);
  ini.write_bool(s, "CMX_SAVE_Remove_Overlaps", CMX_SAVE_REMOVE_OVERLAPS);
  ini.write_bool(s, "SaveScenes", SAVESCENES_);
  ini.write_bool(s, "ShowErrorMessages", SHOWERRORMESSAGES);
  // A NUL sign is written as ";", the same fallback READ_INIFILE_INI uses for an empty value.
  ini.write_string(s, "CSV_sign", std::string(1, CSV_SIGN == '\0' ? ';' : CSV_SIGN));
  // The save's result is returned as is; the globals are not touched either way.
  return ini.save();
}

// A one-way copy from the globals into the controls; the three per-save boxes and the three boxes
// that only OKBtnClick stores (CMX_SourceTcIsBWFTC, VIPReadRangeAsCycleMarker, ExportCycleMarker)
// are left as they are.
void SET_OPTIONEN() {
  OptionControls& c = OPTION_CONTROLS();
  c.setMarkerCmx = CMX_SET_MARKER;
  c.setDummyToAudio = CMX_SET_AUDIOCLIP;
  c.setOriginalAudio = CMX_SET_ORIGIN_AUDIO;
  c.useSourcetableName = CMX_SET_USESOURCETABLE;
  c.CMX_USE_CLIPNAMES_AS_FILENAMES = CMX_USECLIPNAMESASFILENAMES;
  c.MARKER_PREFIX_IMPORT = PREFIX_IMPORT;
  c.FillEmptyClipNames = _FILLEMPTYCLIPNAMES;
  c.FILE_TOLERANCE = BE_TOLERANT;
  c.AUTO_EDIT_CLEAR = EDIT_CLEAR;
  c.OPENTL_USE_TRK_EXTENSION = OPENTL_USETRACKEXTENSION;
  c.setDummyToMarker = MARKERTOCLIP;
  c.set_lock_clip = SETLOCKCLIP;
  c.AES_READ_NUENDO_MARKER = READ_NUENDO_MARKER;
  c.AES_WRITE_NUENDO_MARKER = SET_NUENDO_MARKER;
  c.AES_WRITE_SADIE_AUTOMATION = WRITESADIEAUTOMATION;
  c.AES_USE_VOLUME_LETTER = AES_PFAD_STEINBERG_CONFORM;
  c.AESTapeName = AES_USETAPENAME;
  c.AES_USE_TIMESTAMP = AES_USE_AUDIOTIMESTAMP;
  c.use_autofade = AUTOFADE;
  // The edit holds the time as decimal text, e.g. 10 becomes "10"; AUTO_FADE_TIMEExit parses it
  // back.
  c.AUTO_FADE_TIME = std::to_string(AUTOFADETIME);
  c.MacOSX_Output = MACOSX_OUTPUT_GENERATE;
  c.LoadAsUTF8Text = UTF_DECODE;
  c.CMX_SAVE_BWFTC = CMX_SAVE_WITH_BWFTC;
  c.CMX_Save_FileNames = CMX_SAVE_USE_FILENAMES;
  c.CMX_SAVE_RemoveOverlaps = CMX_SAVE_REMOVE_OVERLAPS;
  c.Opt_ShowErrorMessages = SHOWERRORMESSAGES;
  // A curve strength other than the three offered checks no button.
  c.AUTO_FADE_EXP = AUTOFADEKURVE == 100;
  // Each radio compares against its own value, so at most one of the three is checked; e.g. 0
  // checks only lin.
  c.AUTO_FADE_LIN = AUTOFADEKURVE == 0;
  c.AUTO_FADE_LOG = AUTOFADEKURVE == -100;
  c.AddFileNamesToClipNames = ADDFILENAMETOCLIPNAME;
  c.SaveAutomationData = SAVE_AUTOMATION_DATA;
  c.ExportLoadedMarker = EXPORT_LOAD_MARKER;
  c.ExportImportMarker = EXPORT_IMPORT_MARKER;
  c.ExportOnlyUsedFiles = EXPORT_ONLY_USED_FILES;
  c.RemoveNotUsedFiles = REMOVENOTUSEDFILES_;
  c.SaveScenes = SAVESCENES_;
  c.LookInSubFoldersToo = LOOKINSUBFOLDERS;
  // One global feeds the main window's box and the same box of the metadata viewer and the audio
  // splitter, so all three show the same state after this call.
  c.Viewer_BrowseAlsoInSubFolders = LOOKINSUBFOLDERS;
  c.Splitter_BrowseAlsoInSubFolders = LOOKINSUBFOLDERS;
  // One notification after every field is set, so a redraw never sees half the options copied.
  view_changed();
}

}  // namespace app
