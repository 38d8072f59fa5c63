// The options dialog's controls, their state and handlers (see
// options_logic.h).
#include "app/core/options_logic.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>

#include "app/core/options.h"
#include "model/konstanten.h"
#include "model/numbers.h"
#include "model/offline_search.h"
#include "model/pruefen.h"
#include "model/ui_port.h"

namespace app {

using namespace model;

namespace {

using K = CtlKind;

// Captions and hints as the dialog shows them.
const std::vector<OptionControlDef> DEFS = {
    // General
    {"OPT_GENERAL", "", K::Edit, "SeparateSignCSV", ";", "use only this signs: , ; # - _",
     "Sign to separate fields in CSV files:", 1, false},
    {"OPT_GENERAL", "", K::Check, "Opt_ShowErrorMessages", "show error messages", "", "", 0, false},
    // Load/Import
    {"Load_Options", "", K::Check, "MARKER_PREFIX_IMPORT", "imported marker with Prefix \"IMPORT\"",
     "imported marker will renamed by prefix IMPORT", "", 0, false},
    {"Load_Options", "", K::Check, "FILE_TOLERANCE", "File tolerance at fsr and fr/sec",
     "load audio files if the samplerate mismatched to the project samplerate", "", 0, false},
    {"Load_Options", "", K::Check, "FillEmptyClipNames", "fill empty names with \"_empty\"",
     "clips without name get the this name", "", 0, false},
    {"Load_Options", "", K::Check, "set_lock_clip", "lock all clips automatic", "", "", 0, false},
    {"Load_Options", "", K::Check, "LoadAsUTF8Text", "load as UTF8 text",
     "if bad encrypted text from MAC OS files (f.e. german umlaut)", "", 0, false},
    {"Load_Options", "", K::Check, "AUTO_EDIT_CLEAR", "automatic clearing of double or stacked edits",
     "identics and double clips will be removed", "", 0, false},
    {"Load_Options", "", K::Check, "_CycleMarkerToAudioClips", "import cycle marker to audio clips", "", "",
     0, false},
    // Save/Export: renaming
    {"Save_Options", "", K::Group, "rename_box", " rename audio files ", "", "", 0, false},
    {"Save_Options", "rename_box", K::Check, "rename_activate", "activate", "new names for all audio files",
     "", 0, false},
    {"Save_Options", "rename_box", K::Radio, "NewAudioFileName", "new file name:",
     "audio files will be renamed by the numbered new name", "", 0, false},
    {"Save_Options", "rename_box", K::Edit, "Edit_NewAudioFileName", "", "set the new name", "", 0, false},
    {"Save_Options", "rename_box", K::Radio, "ClipName", "clip name only",
     "audio files will be renamed by the correspondending clip names", "", 0, false},
    {"Save_Options", "rename_box", K::Radio, "FileClipName", "file and clip name",
     "audio files will be renamed by appending the correspondending clip names", "", 0, false},
    {"Save_Options", "rename_box", K::Radio, "ClipFileName", "clip and file name",
     "audio files will be renamed by the correspondending clip names and appending the file name", "", 0,
     false},
    // extension
    {"Save_Options", "", K::Group, "SelectExtension_box", " select extention ", "", "", 0, false},
    {"Save_Options", "SelectExtension_box", K::Radio, "NoChangeOfExt", "no change", "", "", 0, false},
    {"Save_Options", "SelectExtension_box", K::Radio, "WAVtoBWF", "change .WAV to .BWF", "", "", 0, false},
    {"Save_Options", "SelectExtension_box", K::Radio, "BWFtoWAV", "change .BWF to .WAV", "", "", 0, false},
    // export audio
    {"Save_Options", "", K::Group, "ExportAudio_box", " export audio ", "", "", 0, false},
    {"Save_Options", "ExportAudio_box", K::Check, "SplitStereoFiles", "split mulichannel files",
     "if stereo tracks or multichannel interleaved files are in the project they will be split in mono "
     "tracks and mono files, also BWF audio files",
     "", 0, false},
    {"Save_Options", "ExportAudio_box", K::Radio, "copyallaudiotosubfolder", "copy all audio to sub folder",
     "all audio will be copy in a new project folder", "", 0, false},
    {"Save_Options", "ExportAudio_box", K::Radio, "UseExistingAudioFiles", "use existing audio files",
     "the original audio files will be referenced", "", 0, false},
    {"Save_Options", "ExportAudio_box", K::Check, "ConvertBitRate", "convert bit rate to project",
     "if the destination format use only one bit rate accepts, f.e. ProTools", "", 0, false},
    {"Save_Options", "ExportAudio_box", K::Check, "CombineSplitFiles", "combine splitfiles",
     "for split files to interleave on multichannel tracks", "", 0, false},
    {"Save_Options", "ExportAudio_box", K::Check, "ConvertMXFs", "convert MXF audio to WAV", "", "", 0, false},
    {"Save_Options", "ExportAudio_box", K::Check, "SplitTracks", "split multichannel tracks", "", "", 0, false},
    {"Save_Options", "ExportAudio_box", K::Label, "NoTrackAdded", "no Track added", "", "", 0, false},
    {"Save_Options", "ExportAudio_box", K::Label, "needsMBadditional", "(needs 0 MB additional)", "", "", 0,
     false},
    // auto fade
    {"Save_Options", "", K::Group, "AutoFade_GroupBox1", " Auto fade ", "", "", 0, false},
    {"Save_Options", "AutoFade_GroupBox1", K::Check, "use_autofade", "use Auto fade on hard cuts",
     "remove 0-Fades (hard cuts)", "", 0, false},
    {"Save_Options", "AutoFade_GroupBox1", K::Edit, "AUTO_FADE_TIME", "10",
     "set the lenght of new fades (default 10 ms)", "ms fade time", 4, true},
    {"Save_Options", "AutoFade_GroupBox1", K::Radio, "AUTO_FADE_EXP", "exp", "", "", 0, false},
    {"Save_Options", "AutoFade_GroupBox1", K::Radio, "AUTO_FADE_LIN", "lin", "", "", 0, false},
    {"Save_Options", "AutoFade_GroupBox1", K::Radio, "AUTO_FADE_LOG", "log", "", "", 0, false},
    // marker
    {"Save_Options", "", K::Group, "MarkerGroupBox1", " Marker ", "", "", 0, false},
    {"Save_Options", "MarkerGroupBox1", K::Label, "Label_SaveMarkerFrom", "save marker from:", "", "", 0, false},
    {"Save_Options", "MarkerGroupBox1", K::Check, "ExportImportMarker", "imported EDL",
     "the marker of the EDL imported via IMPORT menue will be exported", "", 0, false},
    {"Save_Options", "MarkerGroupBox1", K::Check, "ExportLoadedMarker", "loaded EDL",
     "the marker of the EDL loaded via LOAD menue will be exported", "", 0, false},
    {"Save_Options", "MarkerGroupBox1", K::Check, "ExportCycleMarker", "save only Cycle marker",
     "only cycle marker will be exported or saved", "", 0, false},
    {"Save_Options", "MarkerGroupBox1", K::Check, "setDummyToMarker", "set region or clip at marker",
     "create in a new track audio clips to marker events, if marker set in the EDL ", "", 0, false},
    {"Save_Options", "MarkerGroupBox1", K::Check, "SaveScenes", "save scenes marker", "", "", 0, false},
    {"Save_Options", "MarkerGroupBox1", K::Edit, "SceneDigits", "4", "", "first digits to interprete scene markers",
     2, true},
    // automation
    {"Save_Options", "", K::Group, "AutomationGroupBox1", " Automation ", "", "", 0, false},
    {"Save_Options", "AutomationGroupBox1", K::TrackBar, "ClipGainReduce", "",
     "reduce all clip volumes by the same value", "reduce Clip Gain:", 24, false},
    {"Save_Options", "AutomationGroupBox1", K::Label, "ClipGainOffset", "0 dB", "", "", 0, false},
    {"Save_Options", "AutomationGroupBox1", K::TrackBar, "AutomationGainReduce", "", "", "reduce Automation:", 20,
     false},
    {"Save_Options", "AutomationGroupBox1", K::Label, "AutomationGainOffset", "0 dB", "", "", 0, false},
    {"Save_Options", "AutomationGroupBox1", K::Label, "MaxGainLabel", "",
     "for Steinberg XML max. 24dB, for PT5 max. 6/12dB allowed", "maximal:", 0, false},
    {"Save_Options", "AutomationGroupBox1", K::Label, "MaxAutomationLabel", "",
     "for Steinberg XML max. 24dB, for PT5 max. 6/12dB allowed", "maximal:", 0, false},
    {"Save_Options", "AutomationGroupBox1", K::Check, "SaveAutomationData", "save Automation data",
     "save track automation data if aviable", "", 0, false},
    {"Save_Options", "AutomationGroupBox1", K::Check, "ClipGainAsAutomation", "clip gain as Automation data",
     "use only clip gain as automation data (only for PT5)", "", 0, false},
    // files
    {"Save_Options", "", K::Group, "FilesGroupBox2", " Files ", "", "", 0, false},
    {"Save_Options", "FilesGroupBox2", K::Check, "AddFileNamesToClipNames", "add File name to Clip name",
     "add the name of source file to the clip name while saving", "", 0, false},
    {"Save_Options", "FilesGroupBox2", K::Check, "ExportOnlyUsedFiles", "remove all offline media references",
     "export only used files. offline files will not save in a new EDL project!", "", 0, false},
    {"Save_Options", "FilesGroupBox2", K::Check, "RemoveNotUsedFiles", "remove not referenced media",
     "not referenced media will be not exported", "", 0, false},
    {"Save_Options", "FilesGroupBox2", K::Check, "Use_DummyAudio", "use Dummy audio for offline files",
     "offline files will be replaced by a dummy file, edits will be not cleared", "", 0, false},
    {"Save_Options", "FilesGroupBox2", K::Check, "CorrectAudioFiles", "correct audio files", "", "", 0, false},
    {"Save_Options", "", K::Group, "TrackExportGroupBox", "Tracks", "", "", 0, false},
    {"Save_Options", "", K::Label, "SaveStatus", "no Tracks selected, no Media Files online", "", "", 0, false},
    // Samplitude/Sequoia
    {"Opt_Samplitude1", "", K::Check, "VIPReadRangeAsCycleMarker", "read ranges as cycle marker from VIPs", "", "",
     0, false},
    {"Opt_Samplitude1", "", K::Check, "SaveAsVersion15", "Save as Samplitude EDL version 1.5", "", "", 0, false},
    // OpenTL
    {"OPT_OpenTL", "", K::Check, "OPENTL_USE_TRK_EXTENSION", "use Track extension *.trk (MX2424)",
     "use the track extension trk instead no extension for OpenTL trackfiles (like MX2424 created)", "", 0,
     false},
    // AES31
    {"opt_AES31", "", K::Check, "AES_READ_NUENDO_MARKER", "read Steinberg marker list (Nuendo/Wavelab)",
     "read the Steinberg marker list chunk (switch off if problems with other source files)", "", 0, false},
    {"opt_AES31", "", K::Check, "AES_WRITE_NUENDO_MARKER", "write Steinberg marker list (Nuendo/Wavelab)",
     "write the Steinberg marker list chunk (switch off if the destination have problems)", "", 0, false},
    {"opt_AES31", "", K::Check, "AES_USE_VOLUME_LETTER", "AES31 path use volume letter",
     "use the volume letter instead the Windows volume name (useful for Steinbergs Nuendo)", "", 0, false},
    {"opt_AES31", "", K::Check, "AESTapeName", "set Tape name in clip name if aviable",
     "if in an AES31 EDL the Property Tape name exist in the File list", "", 0, false},
    {"opt_AES31", "", K::Check, "AES_USE_TIMESTAMP", "use BWF Timestamp offset in File list",
     "if in the AES31 file list the files use an offset timecode it will be used while saving", "", 0, false},
    {"opt_AES31", "", K::Check, "AES_WRITE_SADIE_AUTOMATION", "save Automation data (SADIE)", "", "", 0, false},
    // CMX
    {"OPT_CMX", "", K::Check, "setMarkerCmx", "set marker to video cut point",
     "if an Video track detect in the CMX then a marker is set to all video edits", "", 0, false},
    {"OPT_CMX", "", K::Check, "setDummyToAudio", "set dummy audioclip to cut point",
     "set to all events an dummy audio clip", "", 0, false},
    {"OPT_CMX", "", K::Check, "setOriginalAudio", "set original audio files",
     "leave at all events the original audio files", "", 0, false},
    {"OPT_CMX", "", K::Check, "useSourcetableName", "use tape list of source names to replace them if aviable",
     "if aviable a tape list of a CMX EDL replace the names of used tapes/audio files", "", 0, false},
    {"OPT_CMX", "", K::Check, "CMX_USE_CLIPNAMES_AS_FILENAMES",
     "use clipnames as file names and replace them if aviable",
     "if the correspondenting file names are in the Clip names then the Tape names are replaced", "", 0, false},
    {"OPT_CMX", "", K::Check, "CMX_SAVE_BWFTC",
     "source time is BWF TC instead file start time (only with online audio files!)", "", "", 0, false},
    {"OPT_CMX", "", K::Check, "CMX_Save_FileNames", "use file name as clipname", "", "", 0, false},
    {"OPT_CMX", "", K::Check, "CMX_SAVE_RemoveOverlaps", "remove overlaps, close gaps", "", "", 0, false},
    {"OPT_CMX", "", K::Check, "CMX_SourceTcIsBWFTC", "source TC is TC stamp instead file absolute time",
     "if the correspondenting file names are in the Clip names then the Tape names are replaced", "", 0, false},
    // Pro Tools 5
    {"OPT_PT5", "", K::Check, "MacOSX_Output",
     "generate a MAC OSX compatible file and a ZIP file included this additionaly ",
     "for loading in ProTools on a Mac OS", "", 0, false},
};

// The radio groups: checking one unchecks the others.
const std::vector<std::vector<std::string>> RADIO_GROUPS = {
    {"NewAudioFileName", "ClipName", "FileClipName", "ClipFileName"},
    {"NoChangeOfExt", "WAVtoBWF", "BWFtoWAV"},
    {"copyallaudiotosubfolder", "UseExistingAudioFiles"},
    {"AUTO_FADE_EXP", "AUTO_FADE_LIN", "AUTO_FADE_LOG"}};

// State of the controls that OptionControls does not hold, keyed by control name. A name missing
// from a map reads as enabled, visible, empty text and position 0 through the OPT_ getters, so
// only deviations need entries.
struct State {
  // Only names control_field does not know land here; checked_ref creates an unchecked entry on
  // first access.
  std::map<std::string, bool> checked;  // boxes not in OptionControls
  std::map<std::string, bool> enabled;
  std::map<std::string, bool> visible;
  std::map<std::string, std::string> text;
  std::map<std::string, int> position;
  // The tabs on show; OPT_TAB_VISIBLE is a membership test, so a tab appears at most once.
  std::set<std::string> tabs;
  std::string front = "Load_Options";
  // 0 until a button sets it: OKBtnClick stores 1, CancelBtnClick 2, and set_designed_state puts
  // it back to 0.
  int option_result = 0;
};

// One State for the program, built on first call and replaced wholesale by set_designed_state.
State& st() {
  static State s;
  return s;
}

// The dialog's redraw callback from SET_OPTION_DIALOG_VIEW; separate from the one SET_OPTION_VIEW
// stores for SET_OPTIONEN.
std::function<void()> g_view;

// Skips the call while no view is set, as calling an empty std::function would throw.
void changed() {
  if (g_view) g_view();
}

// The check boxes and radios whose state OptionControls keeps (SET_OPTIONEN
// and OPTIONRESET write them there).
bool* control_field(const std::string& name) {
  OptionControls& c = OPTION_CONTROLS();
  // Built once on first call; each entry is a pointer to member, so the address returned points
  // into the single OptionControls instance and writes through it change what SET_OPTIONEN and
  // OKBtnClick see.
  static const std::map<std::string, bool OptionControls::*> fields = {
      {"setMarkerCmx", &OptionControls::setMarkerCmx},
      {"setDummyToAudio", &OptionControls::setDummyToAudio},
      {"setOriginalAudio", &OptionControls::setOriginalAudio},
      {"useSourcetableName", &OptionControls::useSourcetableName},
      {"CMX_USE_CLIPNAMES_AS_FILENAMES", &OptionControls::CMX_USE_CLIPNAMES_AS_FILENAMES},
      {"MARKER_PREFIX_IMPORT", &OptionControls::MARKER_PREFIX_IMPORT},
      {"FillEmptyClipNames", &OptionControls::FillEmptyClipNames},
      {"FILE_TOLERANCE", &OptionControls::FILE_TOLERANCE},
      {"AUTO_EDIT_CLEAR", &OptionControls::AUTO_EDIT_CLEAR},
      {"OPENTL_USE_TRK_EXTENSION", &OptionControls::OPENTL_USE_TRK_EXTENSION},
      {"setDummyToMarker", &OptionControls::setDummyToMarker},
      {"set_lock_clip", &OptionControls::set_lock_clip},
      {"AES_READ_NUENDO_MARKER", &OptionControls::AES_READ_NUENDO_MARKER},
      {"AES_WRITE_NUENDO_MARKER", &OptionControls::AES_WRITE_NUENDO_MARKER},
      {"AES_WRITE_SADIE_AUTOMATION", &OptionControls::AES_WRITE_SADIE_AUTOMATION},
      {"AES_USE_VOLUME_LETTER", &OptionControls::AES_USE_VOLUME_LETTER},
      {"AESTapeName", &OptionControls::AESTapeName},
      {"AES_USE_TIMESTAMP", &OptionControls::AES_USE_TIMESTAMP},
      {"use_autofade", &OptionControls::use_autofade},
      {"MacOSX_Output", &OptionControls::MacOSX_Output},
      {"LoadAsUTF8Text", &OptionControls::LoadAsUTF8Text},
      {"CMX_SAVE_BWFTC", &OptionControls::CMX_SAVE_BWFTC},
      {"CMX_Save_FileNames", &OptionControls::CMX_Save_FileNames},
      {"CMX_SAVE_RemoveOverlaps", &OptionControls::CMX_SAVE_RemoveOverlaps},
      {"Opt_ShowErrorMessages", &OptionControls::Opt_ShowErrorMessages},
      {"AUTO_FADE_EXP", &OptionControls::AUTO_FADE_EXP},
      {"AUTO_FADE_LIN", &OptionControls::AUTO_FADE_LIN},
      {"AUTO_FADE_LOG", &OptionControls::AUTO_FADE_LOG},
      {"AddFileNamesToClipNames", &OptionControls::AddFileNamesToClipNames},
      {"SaveAutomationData", &OptionControls::SaveAutomationData},
      {"ExportLoadedMarker", &OptionControls::ExportLoadedMarker},
      {"ExportImportMarker", &OptionControls::ExportImportMarker},
      {"ExportOnlyUsedFiles", &OptionControls::ExportOnlyUsedFiles},
      {"RemoveNotUsedFiles", &OptionControls::RemoveNotUsedFiles},
      {"SaveScenes", &OptionControls::SaveScenes},
      {"SplitStereoFiles", &OptionControls::SplitStereoFiles},
      {"CombineSplitFiles", &OptionControls::CombineSplitFiles},
      {"ConvertMXFs", &OptionControls::ConvertMXFs},
      {"CMX_SourceTcIsBWFTC", &OptionControls::CMX_SourceTcIsBWFTC},
      {"VIPReadRangeAsCycleMarker", &OptionControls::VIPReadRangeAsCycleMarker},
      {"ExportCycleMarker", &OptionControls::ExportCycleMarker},
  };
  auto it = fields.find(name);
  // Any other name, including the text edit AUTO_FADE_TIME and boxes such as ClipGainAsAutomation,
  // gives nullptr and is kept in State instead.
  return it == fields.end() ? nullptr : &(c.*(it->second));
}

// The one place that decides where a box lives: the OptionControls field when control_field knows
// the name, else State.checked, where operator[] adds a false entry, so asking about an unknown
// name reads unchecked and leaves an entry behind.
bool& checked_ref(const std::string& name) {
  if (bool* f = control_field(name)) return *f;
  return st().checked[name];
}

// A name not in DEFS is never a radio, so SET_CHECKED treats it as a plain box.
bool is_radio(const std::string& name) {
  const OptionControlDef* d = FIND_OPTION_CONTROL(name);
  return d && d->kind == CtlKind::Radio;
}

// Returns the first group holding the name, as a pointer into the static table that stays valid;
// nullptr for a name in no group.
const std::vector<std::string>* radio_group(const std::string& name) {
  for (const auto& g : RADIO_GROUPS)
    if (std::find(g.begin(), g.end(), name) != g.end()) return &g;
  return nullptr;
}

// Whole mebibytes, truncated by integer division by 1048576: 3000000 bytes gives "2".
std::string mb(int64_t bytes) { return std::to_string(bytes / 1048576); }

// The click handlers that run when a box's state changes (radios: when
// they become checked).
void run_click_handler(const std::string& name, bool now_checked) {
  using namespace pagesdlg;
  // CombineSplitFiles shares SplitStereoFilesClick, which looks at the split box and not at the
  // combine box, so clicking combine recomputes SPLIT and the space labels from the split box's
  // state.
  static const std::map<std::string, void (*)()> box_handlers = {
      {"use_autofade", use_autofadeClick},
      {"rename_activate", rename_activateClick},
      {"SplitStereoFiles", SplitStereoFilesClick},
      {"CombineSplitFiles", SplitStereoFilesClick},
      {"ConvertBitRate", ConvertBitRateClick},
      {"SplitTracks", SplitTracksChange},
      {"SaveAutomationData", SaveAutomationDataClick},
      {"SaveScenes", SaveScenesClick},
      {"AddFileNamesToClipNames", AddFileNamesToClipNamesClick},
      {"ExportOnlyUsedFiles", ExportOnlyUsedFilesClick},
      {"ExportImportMarker", ExportImportMarkerClick},
      {"ExportLoadedMarker", ExportLoadedMarkerClick},
      {"RemoveNotUsedFiles", RemoveNotUsedFilesClick},
      {"Use_DummyAudio", Use_DummyAudioClick},
      {"CorrectAudioFiles", CorrectAudioFilesChange},
  };
  // Only the renaming and audio-copy radios have handlers; the extension and fade radios run
  // nothing when clicked.
  static const std::map<std::string, void (*)()> radio_handlers = {
      {"ClipName", ClipNameClick},
      {"ClipFileName", ClipFileNameClick},
      {"FileClipName", FileClipNameClick},
      {"NewAudioFileName", NewAudioFileNameClick},
      {"copyallaudiotosubfolder", copyallaudiotosubfolderClick},
      {"UseExistingAudioFiles", UseExistingAudioFilesClick},
  };
  // A radio's handler runs only when it becomes checked; the radios its group unchecks in
  // SET_CHECKED are written through checked_ref directly and run nothing.
  if (is_radio(name)) {
    auto it = radio_handlers.find(name);
    if (now_checked && it != radio_handlers.end()) it->second();
    return;
  }
  // A box's handler runs on both check and uncheck, and reads the new state itself.
  auto it = box_handlers.find(name);
  if (it != box_handlers.end()) it->second();
  // The combine box has a change handler of its own besides the shared click.
  if (name == "CombineSplitFiles") CombineSplitFilesChange();
}

// Puts the dialog back to its designed state: the whole State is replaced, so tabs are emptied,
// the front tab returns to Load_Options and option_result to 0, then every control in DEFS is
// enabled and visible, edits and labels show their caption and track bars sit at 0.
void set_designed_state() {
  State& s = st();
  s = State{};
  for (const auto& d : DEFS) {
    s.enabled[d.name] = true;
    s.visible[d.name] = true;
    if (d.kind == CtlKind::Edit || d.kind == CtlKind::Label) s.text[d.name] = d.caption;
    if (d.kind == CtlKind::TrackBar) s.position[d.name] = 0;
  }
  // These stay disabled until a handler enables them, e.g. the renaming radios through
  // rename_activateClick and the space labels through SplitStereoFilesClick.
  for (const char* off : {"Edit_NewAudioFileName", "NewAudioFileName", "ClipName", "FileClipName", "ClipFileName",
                          "copyallaudiotosubfolder", "UseExistingAudioFiles", "ConvertBitRate", "NoTrackAdded",
                          "needsMBadditional", "CorrectAudioFiles"})
    s.enabled[off] = false;
  for (const char* hidden : {"SaveStatus", "NoTrackAdded", "needsMBadditional", "CorrectAudioFiles",
                             "TrackExportGroupBox"})
    s.visible[hidden] = false;
  // Designed states of the boxes the OptionControls struct does not hold.
  s.checked["ClipName"] = true;
  s.checked["NoChangeOfExt"] = true;
  s.checked["CorrectAudioFiles"] = true;
  s.text["AUTO_FADE_TIME"] = "10";
  s.checked["_CycleMarkerToAudioClips"] = true;
  s.checked["UseExistingAudioFiles"] = true;  // checked at creation
  // Designed states of the boxes SET_OPTIONEN does not load (the loaded
  // ones take the options' values each time the dialog shows).
  OptionControls& c = OPTION_CONTROLS();
  c.ConvertMXFs = false;
  c.SplitStereoFiles = false;
  c.CombineSplitFiles = false;
  c.ExportCycleMarker = false;
  c.VIPReadRangeAsCycleMarker = false;
  c.CMX_SourceTcIsBWFTC = true;
  c.SaveAutomationData = true;  // checked at creation
}

}  // namespace

// ---- table --------------------------------------------------------------------------

const std::vector<OptionControlDef>& OPTION_CONTROL_DEFS() { return DEFS; }

// A linear search that returns the first control of that name; the pointer points into the static
// table and stays valid for the program's run.
const OptionControlDef* FIND_OPTION_CONTROL(const std::string& name) {
  for (const auto& d : DEFS)
    if (name == d.name) return &d;
  return nullptr;
}

std::string OPTION_TAB_CAPTION(const std::string& tab) {
  static const std::map<std::string, std::string> captions = {
      {"OPT_GENERAL", "General"},          {"Load_Options", "Load/Import"}, {"Save_Options", "Save/Export"},
      {"Opt_Samplitude1", "Samplitude/Sequoia"}, {"OPT_OpenTL", "OpenTL"}, {"opt_AES31", "AES31"},
      {"OPT_CMX", "CMX "},                 {"OPT_PT5", "ProTools 5"}};
  auto it = captions.find(tab);
  // An unknown tab shows its own name as caption.
  return it == captions.end() ? tab : it->second;
}

// ---- state -----------------------------------------------------------------------------

bool OPT_CHECKED(const std::string& name) { return checked_ref(name); }

// A control never mentioned defaults to enabled; OPT_VISIBLE below does the same for visibility.
bool OPT_ENABLED(const std::string& name) {
  auto it = st().enabled.find(name);
  return it == st().enabled.end() ? true : it->second;
}

bool OPT_VISIBLE(const std::string& name) {
  auto it = st().visible.find(name);
  return it == st().visible.end() ? true : it->second;
}

std::string OPT_TEXT(const std::string& name) {
  // The fade time edit is read from OptionControls, the field SET_OPTIONEN fills, not from
  // State.text.
  if (name == "AUTO_FADE_TIME") return OPTION_CONTROLS().AUTO_FADE_TIME;
  auto it = st().text.find(name);
  return it == st().text.end() ? std::string() : it->second;
}

int OPT_POSITION(const std::string& name) {
  auto it = st().position.find(name);
  return it == st().position.end() ? 0 : it->second;
}

// Changes a box and its consequences in one step. An unchanged state returns at once, with no
// handler and no redraw, e.g. SET_CHECKED("ClipName", true) on a checked ClipName does nothing.
// Checking a radio unchecks the rest of its group; unchecking one leaves its group with none
// checked.
void SET_CHECKED(const std::string& name, bool on) {
  bool& box = checked_ref(name);
  if (box == on) return;
  box = on;
  if (on && is_radio(name)) {
    if (const auto* group = radio_group(name))
      for (const auto& other : *group)
        if (other != name) checked_ref(other) = false;
  }
  // The handler runs after the new state is stored, so it reads the new value through
  // OPTION_CONTROLS or OPT_CHECKED.
  run_click_handler(name, on);
  changed();
}

// Accepts any name, not only those in DEFS; the pseudo-control "PagesDlg" is kept this way for the
// whole dialog.
void SET_ENABLED(const std::string& name, bool on) {
  st().enabled[name] = on;
  changed();
}

void SET_VISIBLE(const std::string& name, bool on) {
  st().visible[name] = on;
  changed();
}

void SET_TEXT(const std::string& name, const std::string& text) {
  // Like reads, writes of the fade time edit go to OptionControls.
  if (name == "AUTO_FADE_TIME")
    OPTION_CONTROLS().AUTO_FADE_TIME = text;
  else
    st().text[name] = text;
  // The scene digits edit is what MARKERTOSCENES reads.
  if (name == "SceneDigits") SCENEDIGITS = text;
  changed();
}

// Clamps to 0..max_length of the control's table entry; a name not in the table clamps to 0. E.g.
// ClipGainReduce (24) turns 30 into 24 and -3 into 0; AutomationGainReduce tops out at 20.
void SET_POSITION(const std::string& name, int position) {
  const OptionControlDef* d = FIND_OPTION_CONTROL(name);
  const int top = d ? d->max_length : 0;
  const int pos = std::clamp(position, 0, top);
  st().position[name] = pos;
  // The offset label is updated on every call, even when the position did not change.
  if (name == "ClipGainReduce") pagesdlg::ClipGainReduceChange();
  if (name == "AutomationGainReduce") pagesdlg::AutomationGainReduceChange();
  changed();
}

void RESET_OPTION_DIALOG_STATE() {
  set_designed_state();
  changed();
}

// Goes through SET_TEXT and SET_CHECKED, so the handlers run for a box that was checked:
// unchecking CombineSplitFiles runs SplitStereoFilesClick and CombineSplitFilesChange.
void RESET_SESSION_OPTIONS() {
  SET_TEXT("Edit_NewAudioFileName", "");
  SET_CHECKED("CombineSplitFiles", false);
  SET_CHECKED("SplitStereoFiles", false);
}

void SET_OPTION_DIALOG_VIEW(std::function<void()> view) { g_view = std::move(view); }

namespace {

// Adapts the OptionDialogControls interface to the free functions above, so code holding the
// interface changes the same state and triggers the same handlers and redraws.
class CoreOptionDialogControls : public OptionDialogControls {
 public:
  void set_checked(const std::string& control, bool on) override { SET_CHECKED(control, on); }
  bool checked(const std::string& control) const override { return OPT_CHECKED(control); }
  void set_enabled(const std::string& control, bool on) override { SET_ENABLED(control, on); }
  void set_text(const std::string& control, const std::string& text) override { SET_TEXT(control, text); }
  // The whole dialog's enabled state is kept under the name "PagesDlg" in the same enabled map.
  void set_dialog_enabled(bool on) override { SET_ENABLED("PagesDlg", on); }
};

}  // namespace

// One static adapter for the program; it holds no state of its own.
OptionDialogControls& CORE_OPTION_DIALOG_CONTROLS() {
  static CoreOptionDialogControls controls;
  return controls;
}

// ---- tabs ------------------------------------------------------------------------------

bool OPT_TAB_VISIBLE(const std::string& tab) { return st().tabs.count(tab) != 0; }

// Inserting a shown tab again or erasing a hidden one changes nothing in the set but still
// redraws.
void SET_TAB_VISIBLE(const std::string& tab, bool on) {
  if (on)
    st().tabs.insert(tab);
  else
    st().tabs.erase(tab);
  changed();
}

std::string OPT_FRONT_TAB() { return st().front; }

// The front tab is not checked against the visible tabs.
void SET_FRONT_TAB(const std::string& tab) {
  st().front = tab;
  changed();
}

// Replaces the visible tabs outright and shows the save status label only when the set asks for
// it.
void APPLY_TAB_SET(const OptionTabSet& set) {
  st().tabs.clear();
  st().tabs.insert(set.tabs.begin(), set.tabs.end());
  st().front = set.front;
  st().visible["SaveStatus"] = set.save;
  changed();
}

// Removes the set's tabs except Load_Options and Save_Options, which stay on show, and hides the
// save status; the front tab is left as it is.
void UNDO_TAB_SET(const OptionTabSet& set) {
  for (const auto& t : set.tabs)
    if (t != "Load_Options" && t != "Save_Options") st().tabs.erase(t);
  st().visible["SaveStatus"] = false;
  changed();
}

// ---- handlers ------------------------------------------------------------------------------

namespace pagesdlg {

namespace {

// These helpers write State without redrawing; their callers redraw afterwards, SET_CHECKED after
// a handler for instance.
void enable_fade_controls(bool on) {
  for (const char* c : {"AUTO_FADE_LIN", "AUTO_FADE_LOG", "AUTO_FADE_EXP", "AUTO_FADE_TIME"}) st().enabled[c] = on;
}

void enable_scene_digits(bool on) { st().enabled["SceneDigits"] = on; }

// The states that follow from the loaded boxes, as their handlers leave
// them.
void dependent_enables() {
  // Recomputes the enables that follow from the loaded boxes, since SET_OPTIONEN and OPTIONRESET
  // set those boxes directly and their click handlers never run.
  const OptionControls& c = OPTION_CONTROLS();
  enable_fade_controls(c.use_autofade);
  enable_scene_digits(c.SaveScenes);
  st().enabled["ClipGainAsAutomation"] = c.SaveAutomationData;
}

std::string folder_of(const std::string& path) {
  // Keeps the trailing separator, so "C:\ed\a.edl" gives "C:\ed\"; a path without any separator
  // gives an empty folder.
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

int OptionResult() { return st().option_result; }
void SetOptionResult(int r) { st().option_result = r; }

// Starts from the designed state with only the Load/Import tab shown and in front.
void FormCreate() {
  set_designed_state();
  st().tabs = {"Load_Options"};
  st().front = "Load_Options";
  changed();
}

// SET_OPTIONEN reloads the globals into the boxes each time the dialog shows, then the enables
// that depend on them are recomputed, because the reload ran no handlers.
void FormShow() {
  SET_OPTIONEN();
  dependent_enables();
  changed();
}

std::string SAVE_STATUS_TEXT() {
  // The file total is summed in int64_t. E.g. 3 of 8 tracks, 10 online and 2 offline files, 7
  // used, 5242880 bytes and 4 markers give "3/8 Tracks selected to save, 10/12 files online, 7
  // used, (5 MB), 4 markers".
  return std::to_string(SELECTED_TRACKS) + "/" + std::to_string(TRACKANZAHL) + " Tracks selected to save, " +
         std::to_string(ONLINE_FILES) + "/" + std::to_string(int64_t{ONLINE_FILES} + OFFLINE_FILES) +
         " files online, " + std::to_string(SAVEDAUDIODATEIEN) + " used, (" + mb(SAVEDFILESPACE) + " MB), " +
         std::to_string(MARKERANZAHL) + " markers";
}

// Refreshes from the globals each time the dialog is activated, writing State directly so no
// handler runs.
void FormActivate() {
  State& s = st();
  s.text["SeparateSignCSV"] = std::string(1, CSV_SIGN);
  // Two decimals, then leading spaces dropped, e.g. 24 gives "24.00 dB" and 6.5 gives "6.50 dB".
  auto gain = [](double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string t = buf;
    t.erase(0, t.find_first_not_of(' '));
    return t + " dB";
  };
  s.text["MaxGainLabel"] = gain(MAXCLIPGAIN);
  s.text["MaxAutomationLabel"] = gain(MAXAUTOMATIONGAIN);
  s.enabled["ClipGainAsAutomation"] = OPTION_CONTROLS().SaveAutomationData;
  s.checked["CorrectAudioFiles"] = CHECK_CONSISTENDAUDIOFILES;
  s.text["SaveStatus"] = SAVE_STATUS_TEXT();
  changed();
}

// Copies the boxes into the globals, besides the handlers that already wrote theirs when clicked;
// the settings file is not touched here.
void OKBtnClick() {
  OptionControls& c = OPTION_CONTROLS();
  CMX_SET_ORIGIN_AUDIO = c.setOriginalAudio;
  // SPLIT needs both the box and something to split: a checked box with STEREO_FILE and
  // OTHERCHANNELS both 0 gives false.
  SPLIT = c.SplitStereoFiles && STEREO_FILE + OTHERCHANNELS > 0;
  AUTOFADE = c.use_autofade;
  enable_fade_controls(c.use_autofade);
  SAVESCENES_ = c.SaveScenes;
  enable_scene_digits(c.SaveScenes);
  CMX_SET_MARKER = c.setMarkerCmx;
  CMX_SET_USESOURCETABLE = c.useSourcetableName;
  CMX_SET_AUDIOCLIP = c.setDummyToAudio;
  CMX_USECLIPNAMESASFILENAMES = c.CMX_USE_CLIPNAMES_AS_FILENAMES;
  MARKERTOCLIP = c.setDummyToMarker;
  PREFIX_IMPORT = c.MARKER_PREFIX_IMPORT;
  _FILLEMPTYCLIPNAMES = c.FillEmptyClipNames;
  BE_TOLERANT = c.FILE_TOLERANCE;
  EDIT_CLEAR = c.AUTO_EDIT_CLEAR;
  SETLOCKCLIP = c.set_lock_clip;
  OPENTL_USETRACKEXTENSION = c.OPENTL_USE_TRK_EXTENSION;
  TRKEXT = c.OPENTL_USE_TRK_EXTENSION ? ".trk" : "";
  READ_NUENDO_MARKER = c.AES_READ_NUENDO_MARKER;
  SET_NUENDO_MARKER = c.AES_WRITE_NUENDO_MARKER;
  WRITESADIEAUTOMATION = c.AES_WRITE_SADIE_AUTOMATION;
  AES_PFAD_STEINBERG_CONFORM = c.AES_USE_VOLUME_LETTER;
  AES_USETAPENAME = c.AESTapeName;
  AES_USE_AUDIOTIMESTAMP = c.AES_USE_TIMESTAMP;
  VIP_READRANGEASCYCLEMARKER = c.VIPReadRangeAsCycleMarker;
  EXPORTCYCLEMARKER_ = c.ExportCycleMarker;
  EXPORT_ONLY_USED_FILES = c.ExportOnlyUsedFiles;
  REMOVENOTUSEDFILES_ = c.RemoveNotUsedFiles;
  SAVE_AUTOMATION_DATA = c.SaveAutomationData;
  // Clip gain as automation only counts while automation is saved, whatever its own box says.
  CLIPGAIN_ASAUTOMATION = OPT_CHECKED("ClipGainAsAutomation") && c.SaveAutomationData;
  // Lin is tested first; with no radio checked, which a curve outside 100, 0 and -100 can leave,
  // the curve becomes 0 (lin).
  if (c.AUTO_FADE_LIN)
    AUTOFADEKURVE = 0;
  else if (c.AUTO_FADE_EXP)
    AUTOFADEKURVE = 100;
  else if (c.AUTO_FADE_LOG)
    AUTOFADEKURVE = -100;
  else
    AUTOFADEKURVE = 0;
  MACOSX_OUTPUT_GENERATE = c.MacOSX_Output;
  CMX_SOURCETC_IS_BWFTC = c.CMX_SourceTcIsBWFTC;
  CMX_SAVE_WITH_BWFTC = c.CMX_SAVE_BWFTC;
  CMX_SAVE_USE_FILENAMES = c.CMX_Save_FileNames;
  CMX_SAVE_REMOVE_OVERLAPS = c.CMX_SAVE_RemoveOverlaps;
  UTF_DECODE = c.LoadAsUTF8Text;
  CYCLEMARKERTOAUDIOCLIPS = OPT_CHECKED("_CycleMarkerToAudioClips");
  SHOWERRORMESSAGES = c.Opt_ShowErrorMessages;
  // "-" and "_" are taken by the edit but are no separators the CSV
  // writers use: OK turns them into ";".
  const std::string sign = OPT_TEXT("SeparateSignCSV");
  const char first = sign.empty() ? '\0' : sign[0];
  // Only the first character counts and tab is accepted too: ",x" gives ',' and an empty edit
  // gives ';'.
  CSV_SIGN = (first == '\t' || first == '#' || first == ',' || first == ';') ? first : ';';
  SAVESCENES_ = c.SaveScenes;
  MXFTOWAV = c.ConvertMXFs;
  // Marks OK for whoever reads OptionResult.
  st().option_result = 1;
  changed();
}

// Puts the boxes back from the globals through SET_CHECKED, so a box that differs runs its handler
// again; handlers such as use_autofadeClick then write back into the global the value it already
// holds. Only the boxes listed are restored; the per-save boxes and the renaming radios keep what
// the user set.
void CancelBtnClick() {
  OptionControls& c = OPTION_CONTROLS();
  SET_CHECKED("setMarkerCmx", CMX_SET_MARKER);
  SET_CHECKED("setDummyToAudio", CMX_SET_AUDIOCLIP);
  SET_CHECKED("setOriginalAudio", CMX_SET_ORIGIN_AUDIO);
  SET_CHECKED("useSourcetableName", CMX_SET_USESOURCETABLE);
  SET_CHECKED("CMX_USE_CLIPNAMES_AS_FILENAMES", CMX_USECLIPNAMESASFILENAMES);
  SET_CHECKED("MARKER_PREFIX_IMPORT", PREFIX_IMPORT);
  SET_CHECKED("FillEmptyClipNames", _FILLEMPTYCLIPNAMES);
  SET_CHECKED("FILE_TOLERANCE", BE_TOLERANT);
  SET_CHECKED("AUTO_EDIT_CLEAR", EDIT_CLEAR);
  SET_CHECKED("OPENTL_USE_TRK_EXTENSION", OPENTL_USETRACKEXTENSION);
  SET_CHECKED("setDummyToMarker", MARKERTOCLIP);
  SET_CHECKED("set_lock_clip", SETLOCKCLIP);
  SET_CHECKED("AES_READ_NUENDO_MARKER", READ_NUENDO_MARKER);
  SET_CHECKED("AES_WRITE_NUENDO_MARKER", SET_NUENDO_MARKER);
  SET_CHECKED("AES_WRITE_SADIE_AUTOMATION", WRITESADIEAUTOMATION);
  SET_CHECKED("AES_USE_VOLUME_LETTER", AES_PFAD_STEINBERG_CONFORM);
  SET_CHECKED("AESTapeName", AES_USETAPENAME);
  SET_CHECKED("AES_USE_TIMESTAMP", AES_USE_AUDIOTIMESTAMP);
  SET_CHECKED("use_autofade", AUTOFADE);
  // The fade time edit goes back to the stored time as text; AUTO_FADE_TIMEExit is not run.
  SET_TEXT("AUTO_FADE_TIME", std::to_string(AUTOFADETIME));
  SET_CHECKED("MacOSX_Output", MACOSX_OUTPUT_GENERATE);
  SET_CHECKED("LoadAsUTF8Text", UTF_DECODE);
  SET_CHECKED("CMX_SAVE_BWFTC", CMX_SAVE_WITH_BWFTC);
  SET_CHECKED("CMX_Save_FileNames", CMX_SAVE_USE_FILENAMES);
  SET_CHECKED("CMX_SAVE_RemoveOverlaps", CMX_SAVE_REMOVE_OVERLAPS);
  SET_CHECKED("Opt_ShowErrorMessages", SHOWERRORMESSAGES);
  // A curve strength other than the three offered leaves the radios alone.
  if (AUTOFADEKURVE == 100) SET_CHECKED("AUTO_FADE_EXP", true);
  if (AUTOFADEKURVE == 0) SET_CHECKED("AUTO_FADE_LIN", true);
  if (AUTOFADEKURVE == -100) SET_CHECKED("AUTO_FADE_LOG", true);
  SET_CHECKED("AddFileNamesToClipNames", ADDFILENAMETOCLIPNAME);
  SET_CHECKED("SaveAutomationData", SAVE_AUTOMATION_DATA);
  SET_CHECKED("ExportLoadedMarker", EXPORT_LOAD_MARKER);
  SET_CHECKED("ExportImportMarker", EXPORT_IMPORT_MARKER);
  SET_CHECKED("ExportOnlyUsedFiles", EXPORT_ONLY_USED_FILES);
  // Set directly, not through SET_CHECKED: no handler runs for this box.
  c.LookInSubFoldersToo = LOOKINSUBFOLDERS;
  // Set before the last two calls, so their redraws already see the Cancel result.
  st().option_result = 2;
  // Back to 0, which makes the label "0 dB"; the automation bar keeps its position.
  SET_POSITION("ClipGainReduce", 0);
  SET_CHECKED("SaveScenes", SAVESCENES_);
  changed();
}

// The three per-save boxes are unchecked through SET_CHECKED so their handlers recompute SPLIT and
// the labels; OPTIONRESET then changes the globals at once, so a later Cancel restores the
// defaults rather than the earlier options.
void OPTION_RESETClick() {
  SET_CHECKED("SplitStereoFiles", false);
  SET_CHECKED("CombineSplitFiles", false);
  SET_CHECKED("ConvertMXFs", false);
  OPTIONRESET();
  // OPTIONRESET set the boxes without handlers, hence the recomputed enables.
  dependent_enables();
  changed();
}

// Applies the sign as it is typed. Empty input counts as ";"; a first character of tab, #, ;, _, ,
// or - becomes CSV_SIGN, anything else keeps the old sign and returns CSV_SIGN_MESSAGE. The edit
// is rewritten to the one current sign either way, e.g. "|" shows the previous sign again; an
// empty string is returned on success.
std::string SeparateSignCSVChange(const std::string& input) {
  std::string text = input.empty() ? std::string(";") : input;
  std::string message;
  const char first = text[0];
  if (first == '\t' || first == '#' || first == ';' || first == '_' || first == ',' || first == '-')
    CSV_SIGN = first;
  else
    message = CSV_SIGN_MESSAGE;
  st().text["SeparateSignCSV"] = std::string(1, CSV_SIGN);
  changed();
  return message;
}

// Checks the fade time edit when it loses focus. Empty text counts as an error (code 1); a parsed
// value within 0..INT32_MAX is stored in AUTOFADETIME unless Cancel has the focus, in which case
// the edit is reset to the stored time. Any other input resets the edit and returns true, unless
// Cancel has the focus. CODE keeps the parse result.
bool AUTO_FADE_TIMEExit(const std::string& text, bool cancel_focused) {
  int32_t code = 0;
  const int64_t value = text.empty() ? 0 : VAL_INT64(text, code);
  if (text.empty() && code == 0) code = 1;
  CODE = code;
  const std::string old = std::to_string(AUTOFADETIME);
  // E.g. "25" with Cancel not focused sets AUTOFADETIME to 25 and leaves the edit's text as typed.
  if (code == 0 && value >= 0 && value <= INT32_MAX) {
    if (cancel_focused)
      SET_TEXT("AUTO_FADE_TIME", old);
    else
      AUTOFADETIME = static_cast<int32_t>(value);
    return false;
  }
  SET_TEXT("AUTO_FADE_TIME", old);
  return !cancel_focused;
}

// Applies the box at once, without waiting for OK, and enables the curve radios and time edit with
// it.
void use_autofadeClick() {
  AUTOFADE = OPTION_CONTROLS().use_autofade;
  enable_fade_controls(AUTOFADE);
}

// The four renaming radios follow the activate box; the name edit is enabled only when the mode is
// 4, the new-name mode, and disabled whenever renaming is off.
void rename_activateClick() {
  State& s = st();
  const bool on = OPT_CHECKED("rename_activate");
  FILES_UMNENNEN = on;
  for (const char* r : {"ClipName", "ClipFileName", "FileClipName", "NewAudioFileName"}) s.enabled[r] = on;
  if (on) {
    if (FILES_UMNENNEN_ART == 4) s.enabled["Edit_NewAudioFileName"] = true;
  } else {
    s.enabled["Edit_NewAudioFileName"] = false;
  }
}

// Each renaming radio sets its mode, 1 to 4 in the order clip name, clip and file name, file and
// clip name, new name; only mode 4 uses the name edit.
void ClipNameClick() {
  FILES_UMNENNEN_ART = 1;
  st().enabled["Edit_NewAudioFileName"] = false;
}
void ClipFileNameClick() {
  FILES_UMNENNEN_ART = 2;
  st().enabled["Edit_NewAudioFileName"] = false;
}
void FileClipNameClick() {
  FILES_UMNENNEN_ART = 3;
  st().enabled["Edit_NewAudioFileName"] = false;
}
void NewAudioFileNameClick() {
  FILES_UMNENNEN_ART = 4;
  st().enabled["Edit_NewAudioFileName"] = true;
}

// Shared by the split and combine boxes. The space label is rewritten only while copy-all is off,
// because with copy-all on it holds the total copyallaudiotosubfolderClick wrote. OTHERCHANNELS 0
// picks the wording for added tracks, anything else the one for multitracks.
void SplitStereoFilesClick() {
  State& s = st();
  const bool copy_all = OPT_CHECKED("copyallaudiotosubfolder");
  if (OPTION_CONTROLS().SplitStereoFiles && STEREO_FILE + OTHERCHANNELS > 0) {
    SPLIT = true;
    s.enabled["needsMBadditional"] = true;
    s.enabled["NoTrackAdded"] = true;
    if (!copy_all) s.text["needsMBadditional"] = "(needs " + mb(STEREOFILESPACE) + " MB additional)";
    s.text["NoTrackAdded"] = OTHERCHANNELS == 0 ? "(" + std::to_string(STEREO_TRACK) + " Tracks added, "
                                                : "(" + std::to_string(STEREO_TRACK) + " Multitracks added)";
  } else {
    // This branch leaves the two labels enabled if an earlier click enabled them.
    SPLIT = false;
    if (!copy_all) s.text["needsMBadditional"] = "(needs 0 MB additional)";
    s.text["NoTrackAdded"] = "(no Track added)";
  }
}

// Only on becoming checked; the label then shows all saved audio as the least extra space.
void copyallaudiotosubfolderClick() {
  if (!OPT_CHECKED("copyallaudiotosubfolder")) return;
  st().text["needsMBadditional"] = "(needs at least " + mb(SAVEDFILESPACE) + " MB additional)";
  COPYALL = true;
}

// Turns copy-all off and shows the extra space the split needs, or 0 MB when the split box is off.
void UseExistingAudioFilesClick() {
  COPYALL = false;
  st().text["needsMBadditional"] = OPT_CHECKED("UseExistingAudioFiles") && OPTION_CONTROLS().SplitStereoFiles
                                       ? "(needs " + mb(STEREOFILESPACE) + " MB additional)"
                                       : "(needs 0 MB additional)";
}

void ConvertBitRateClick() { CONVERT = OPT_CHECKED("ConvertBitRate"); }

// SplitTracks and CombineSplitFiles exclude each other: checking one unchecks the other through
// SET_CHECKED, whose handler then finds its own box off and stops, so the pair never loops.
void SplitTracksChange() {
  if (OPT_CHECKED("SplitTracks")) SET_CHECKED("CombineSplitFiles", false);
}

void CombineSplitFilesChange() {
  if (OPTION_CONTROLS().CombineSplitFiles) SET_CHECKED("SplitTracks", false);
}

namespace {

// A gain bar's reduction as its label shows it: "0 dB" for none.
std::string reduction_text(int position) {
  // 0 gives "0 dB", 6 gives "-6 dB".
  return (position == 0 ? std::string() : "-") + std::to_string(position) + " dB";
}

}  // namespace

void ClipGainReduceChange() { st().text["ClipGainOffset"] = reduction_text(OPT_POSITION("ClipGainReduce")); }

void AutomationGainReduceChange() {
  st().text["AutomationGainOffset"] = reduction_text(OPT_POSITION("AutomationGainReduce"));
}

// ClipGainAsAutomation can only be chosen while automation data is saved.
void SaveAutomationDataClick() { st().enabled["ClipGainAsAutomation"] = OPTION_CONTROLS().SaveAutomationData; }

void SaveScenesClick() {
  SAVESCENES_ = OPTION_CONTROLS().SaveScenes;
  enable_scene_digits(SAVESCENES_);
}

// These handlers apply their box to the global at once, before OK or Cancel.
void AddFileNamesToClipNamesClick() { ADDFILENAMETOCLIPNAME = OPTION_CONTROLS().AddFileNamesToClipNames; }
void ExportOnlyUsedFilesClick() { EXPORT_ONLY_USED_FILES = OPTION_CONTROLS().ExportOnlyUsedFiles; }
void ExportImportMarkerClick() { EXPORT_IMPORT_MARKER = OPTION_CONTROLS().ExportImportMarker; }
void ExportLoadedMarkerClick() { EXPORT_LOAD_MARKER = OPTION_CONTROLS().ExportLoadedMarker; }
void RemoveNotUsedFilesClick() { REMOVENOTUSEDFILES_ = OPTION_CONTROLS().RemoveNotUsedFiles; }
void CorrectAudioFilesChange() { CHECK_CONSISTENDAUDIOFILES = OPT_CHECKED("CorrectAudioFiles"); }

// Runs on both check and uncheck: stores the box in SETDUMMY, then searches the folder of
// QUELLDATEINAME for offline media, checks the events and posts a status message.
void Use_DummyAudioClick() {
  SETDUMMY = OPT_CHECKED("Use_DummyAudio");
  // SEARCH and BreakFlag are cleared however the search ends: a search
  // cancelled inside a save's options dialog must not leave the save
  // believing it was cancelled too.
  struct Clear {
    // Runs however the scope is left, an exception included, so the two flags are reset after
    // every search.
    ~Clear() {
      SEARCH = false;
      BreakFlag = false;
    }
  } clear;
  SEARCH = true;
  // An empty folder when QUELLDATEINAME has no separator.
  SEARCH_OFFLINE(folder_of(QUELLDATEINAME), false);
  CHECK_EVENTS();
  SEARCH = false;
  ui().status(0, "... set new references!");
}

}  // namespace pagesdlg

}  // namespace app
