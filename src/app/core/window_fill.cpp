// FILL_WINDOW, LABEL_ENABLED and LABEL_DISABLED (see window_fill.h).
#include "app/core/window_fill.h"

#include "app/core/list_fill.h"

#include <cmath>
#include <cstdio>

#include "model/konstanten.h"
#include "model/timecode.h"
#include "model/type_deklaration.h"
#include "model/ui_port.h"

namespace app {

namespace {

// Until a window registers its controls, writes go to these default objects, so the fill and label
// routines run without a window; passing null to the setters returns to them.
WindowControls g_silent_window;
OptionDialogControls g_silent_options;
WindowControls* g_window = &g_silent_window;
OptionDialogControls* g_options = &g_silent_options;

// Walks the whole track list from ANFANGTRACKZEIGER and counts the selected tracks.
int count_selected_tracks() {
  int n = 0;
  for (model::TRACKZEIGER t = model::ANFANGTRACKZEIGER; t; t = t->NEXT)
    if (t->SELECTED) ++n;
  return n;
}

void count_online_offline() {
  // Both counters restart at zero, so repeated fills do not add up.
  model::ONLINE_FILES = 0;
  model::OFFLINE_FILES = 0;
  for (model::AUDIOZEIGER a = model::ANFANG_DATEI_ZEIGER; a; a = a->NEXT) {
    if (a->OFFLINE)
      ++model::OFFLINE_FILES;
    else
      ++model::ONLINE_FILES;
  }
}

ListFillers& fillers() {
  // Without the window the track list's walk still notes the physical
  // output the writers read.
  static ListFillers f{PHYSOUTPUT_WALK, [] {}, [] {}, count_selected_tracks, count_online_offline};
  return f;
}

std::string num(long long v) { return std::to_string(v); }

std::string timecode(int64_t samples) {
  return model::WANDEL_SAMPLESTOTC(false, samples, model::SAMPLERATE);
}

// The menu items and popup items that need a loaded session.
const char* const SAVE_AND_EXPORT_ITEMS[] = {
    "SaveSamplitudeEDL1", "SaveAES_1",          "SaveCMX1",
    "SaveOpenTL",         "SaveProTools5Session", "SaveNuendoXMLTrackArchive1",
    "SavePTXSession",     "SaveVegasEDL2",      "MarkertoSamplitudeVIP1",
    "Markertocsvfile1",   "exportlogfile1",     "CycleMarkertoCMX1",
    "Editstocsvfile1",    "SaveLog"};
const char* const IMPORT_ITEMS[] = {"ImportSamplitudeEDL", "ImportOpenTL",        "ImportAES31",
                                    "ImportCMXEDL",        "ImportSamplitudeVIP", "ImportNuendoArrangement"};

}  // namespace

void set_window_controls(WindowControls* controls) {
  g_window = controls ? controls : &g_silent_window;
}
void set_option_dialog_controls(OptionDialogControls* controls) {
  g_options = controls ? controls : &g_silent_options;
}
WindowControls& window_controls() { return *g_window; }
OptionDialogControls& option_dialog_controls() { return *g_options; }
ListFillers& list_fillers() { return fillers(); }

const std::vector<std::string>& INFO_LABELS() {
  static const std::vector<std::string> labels = {
      "File_name",       "Project_name",     "EDL_version_label",  "Sample_rate",
      "Frame_rate",      "Project_start",    "Project_end",        "included_marker",
      "Automation_data", "Tracks",           "Clips",              "Audiofiles_online",
      "FileFormat_online", "Files_offline",  "Files_div_Samplerate", "Hard_cuts",
      "Fade_ins",        "Fade_outs",        "Oversized_Fades",    "MaxClipGainLabel",
      "MaxAutomationGainLabel", "UpcEan"};
  return labels;
}

std::string GAIN_TEXT(double db) {
  // A NaN or infinite gain prints as "0.00 dB"; 3.456 prints as "3.46 dB" and -12 as "-12.00 dB".
  if (!std::isfinite(db)) db = 0.0;
  // -0.004 would print as "-0.00": a gain that rounds to zero shows as 0.00.
  if (std::fabs(db) < 0.005) db = 0.0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", db);
  return std::string(buf) + " dB";
}

void FILL_WINDOW() {
  using namespace model;
  WindowControls& w = window_controls();
  OptionDialogControls& o = option_dialog_controls();
  ListFillers& lists = fillers();

  ui().status(0, "fill info site...");
  if (!IMPORT) w.set_text("File_name", QUELLDATEINAME);  // an import keeps the loaded name
  w.set_text("Project_name", SOURCEEDLNAME);
  w.set_text("EDL_version_label", EDL_VERSION);
  // A zero rate shows a placeholder with question marks instead of a number.
  w.set_text("Sample_rate", SAMPLERATE == 0 ? "?? 48000 Hz ??" : num(SAMPLERATE) + " Hz");
  w.set_text("Frame_rate", FRAMERATE == 0 ? "?? 25  fps  ??" : num(FRAMERATE) + " fps");
  // Start and end are shown shifted by OFFSET, the value ProjectOffset shows below.
  w.set_text("Project_start", timecode(PROJSTART + OFFSET));
  w.set_text("Project_end", timecode(PROJENDE + OFFSET));
  w.set_text("included_marker", num(MARKERANZAHL) + " locators");
  w.set_text("Automation_data", num(GAINPOINTS) + " points");
  // The count is kept in SELECTED_TRACKS, not only shown.
  SELECTED_TRACKS = lists.GETSELECTTRACKCOUNT();
  w.set_text("Tracks", num(TRACKANZAHL) + " (" + num(SELECTED_TRACKS) + " selected to export)");
  w.set_text("Clips", num(CLIPANZAHL));
  // With the default fillers this recounts ONLINE_FILES and OFFLINE_FILES, which the labels below
  // print, so it must come before them.
  lists.CHECK_FILES();
  w.set_text("Audiofiles_online",
             num(ONLINE_FILES) + " (" + num(MONO_FILE) + " mono, " + num(STEREO_FILE) + " stereo" +
                 (OTHERCHANNELS < 1 ? std::string() : ", " + num(OTHERCHANNELS) + " other") + ")");
  w.set_text("FileFormat_online",
             num(WAV_FILE) + " WAV (" + num(BWF_FILE) + " with timestamp), " + num(MXF_FILE) +
                 " MXF, " + num(AIF_FILE) + " AIF (" + num(BAF_FILE) + " with timestamp)" +
                 (OTHERFORMATS < 1 ? std::string(", 0 other") : ", " + num(OTHERFORMATS) + " other"));
  w.set_text("Files_div_Samplerate", num(DIFFERING_FS_FILES));
  w.set_text("ProjectOffset", timecode(OFFSET));
  // SessionStart copies the text just set for Project_start, so this line must stay after that
  // one.
  w.set_text("SessionStart", w.text("Project_start"));
  w.set_text("Hard_cuts", num(HARDCUTS));
  w.set_text("Fade_ins", num(FADEINS));
  w.set_text("Fade_outs", num(FADEOUTS));
  w.set_text("Oversized_Fades", num(OVERLOADEDFADES));
  w.set_text("MaxClipGainLabel", GAIN_TEXT(MAXCLIPGAIN));
  w.set_text("MaxAutomationGainLabel", GAIN_TEXT(MAXAUTOMATIONGAIN));
  w.set_text("UpcEan", UPC);
  w.set_text("SelectBitRate", "24");

  // Presets of the options dialog for the next save; a box whose state
  // changes runs its handler, which clears SPLIT, CONVERT and COPYALL.
  o.set_checked("SplitStereoFiles", false);
  o.set_checked("ConvertBitRate", false);
  o.set_checked("UseExistingAudioFiles", true);
  o.set_checked("NoChangeOfExt", true);
  o.set_text("Edit_NewAudioFileName", SOURCEEDLNAME);
  // Splitting is offered only when a stereo or multichannel file is present; LABEL_ENABLED applies
  // the same rule again.
  o.set_enabled("SplitStereoFiles", STEREO_FILE > 0 || OTHERCHANNELS > 0);
  // The box follows FILES_UMNENNEN, which LABEL_DISABLED clears when the session is unloaded.
  o.set_checked("rename_activate", FILES_UMNENNEN);

  w.set_text("Files_offline", num(OFFLINE_FILES) + (OPEN_FILES != 0
                                                         ? ", " + num(OPEN_FILES) + " currently open"
                                                         : std::string()));
  // Integer division drops the remainder: 5,000,000 bytes show as "4 MB ".
  w.set_text("Project_Size", num(ALLFILESPACE / 1024 / 1024) + " MB ");

  // LABEL_ENABLED sets EDL_IS_LOADED to 1, which the save-row check at the end reads.
  LABEL_ENABLED();

  ui().status(0, "fill track site...");
  lists.FILLTRACKLIST();
  ui().status(0, "fill file site...");
  PUMP();
  lists.FILLAUDIOFILELIST();
  ui().status(0, "fill marker site...");
  PUMP();
  lists.FILLMARKERLIST();

  ui().progress(100);
  ui().status(0, "ready.");
  // BreakFlag is reset only once all lists are filled, so a break raised during the fill does not
  // carry over to the next command.
  BreakFlag = false;
  w.enable_window();

  if (RESAMPLING) {
    ui().ask(MsgKind::Notice, "Several clips are resampled. Force framerate or EDL!",
             "Resampling Error!");
    // RESAMPLING is cleared after the notice, so a later fill shows it only if it is set again.
    RESAMPLING = false;
  }
  if (ANFANG_FEHLERLISTE) ui().status(2, "see logfile!");
  PUMP();

  const std::string rule(50, '-');
  // The memo is built from the label texts read back from the window, so it shows exactly what was
  // set above, placeholders included.
  w.set_memo({w.text("File_name"),
              w.text("Project_name"),
              rule,
              w.text("EDL_version_label"),
              "Audiofiles online: " + w.text("Audiofiles_online"),
              "Audiofiles offline: " + w.text("Files_offline"),
              "fS: " + w.text("Sample_rate"),
              "fps: " + w.text("Frame_rate"),
              "SessionStart: " + w.text("SessionStart"),
              "Tracks: " + w.text("Tracks"),
              "Clips: " + w.text("Clips"),
              "Marker: " + w.text("included_marker"),
              "Automation: " + w.text("Automation_data"),
              rule});

  // The save row appears only in the simple face and with a loaded EDL.
  if (w.simple_face_shown() && EDL_IS_LOADED) w.show_save_row();
  w.enable_page_control();
}

void LABEL_ENABLED() {
  using namespace model;
  WindowControls& w = window_controls();
  OptionDialogControls& o = option_dialog_controls();

  for (const auto& label : INFO_LABELS()) w.set_enabled(label, true);
  w.set_enabled("SelectBitRate", true);
  // The dummy-audio box is enabled only with offline files and is not disabled here when there are
  // none; LABEL_DISABLED does that.
  if (OFFLINE_FILES > 0) o.set_enabled("Use_DummyAudio", true);
  // The offline-search controls are enabled only while offline files exist and the dummy-audio box
  // is unchecked.
  const bool offline_search = OFFLINE_FILES > 0 && !o.checked("Use_DummyAudio");
  for (const char* c : {"search_offline_files_folder", "show_offline_files", "LookInSubFoldersToo"})
    w.set_enabled(c, offline_search);
  for (const char* item : SAVE_AND_EXPORT_ITEMS) w.set_enabled(item, true);
  for (const char* item : IMPORT_ITEMS) w.set_enabled(item, true);  // the Nuendo one stays hidden
  // Conforming and the track selection commands need at least one track.
  if (TRACKANZAHL > 0) {
    for (const char* c : {"Conforming", "Conforming1", "Conformer1", "selectAllTracks", "deselectAllTracks"})
      w.set_enabled(c, true);
  }
  w.set_enabled("ProjectOffset", true);
  w.set_enabled("SessionStart", true);
  o.set_dialog_enabled(true);
  o.set_enabled("SplitStereoFiles", STEREO_FILE > 0 || OTHERCHANNELS > 0);
  for (const char* c : {"ConvertBitRate", "copyallaudiotosubfolder", "UseExistingAudioFiles",
                        "NoTrackAdded", "needsMBadditional", "rename_activate"})
    o.set_enabled(c, true);
  // On every enable ClipName becomes the checked naming choice and ClipGainAsAutomation is
  // unchecked.
  o.set_checked("ClipName", true);
  for (const char* c : {"NoChangeOfExt", "WAVtoBWF", "BWFtoWAV"}) o.set_enabled(c, true);
  o.set_checked("ClipGainAsAutomation", false);
  w.set_enabled("Project_Size", true);
  w.set_enabled("SelectShowValue", true);
  EDL_IS_LOADED = 1;
  // 24 matches the "24" FILL_WINDOW writes into SelectBitRate.
  PROJECT_BITRATE = 24;
  WAITAPPLICATION(false);
  if (OFFLINE_FILES > 0) w.set_enabled("ShowFiles1", true);
}

void LABEL_DISABLED() {
  using namespace model;
  WindowControls& w = window_controls();
  OptionDialogControls& o = option_dialog_controls();

  for (const char* item :
       {"SaveSamplitudeEDL1", "SaveOpenTL", "SaveAES_1", "SaveCMX1", "SaveProTools5Session",
        "SavePTXSession", "SaveNuendoXMLTrackArchive1", "SaveVegasEDL2", "ImportSamplitudeEDL",
        "ImportOpenTL", "ImportAES31", "ImportCMXEDL", "ImportSamplitudeVIP",
        "ImportNuendoArrangement", "MarkertoSamplitudeVIP1", "Markertocsvfile1",
        "Editstocsvfile1", "CycleMarkertoCMX1"})
    w.set_enabled(item, false);
  for (const auto& label : INFO_LABELS()) w.set_enabled(label, false);
  w.set_enabled("search_offline_files_folder", false);
  w.set_enabled("show_offline_files", false);
  // The five lists are emptied, while the label texts keep their values and are only disabled.
  for (const char* list : {"file_online", "clip_liste", "Track_liste", "Automation_liste", "Marker_liste"})
    w.clear_list(list);
  w.set_enabled("SelectBitRate", false);
  o.set_enabled("Use_DummyAudio", false);
  // The dummy-audio box is unchecked as well as disabled, so the next LABEL_ENABLED offers the
  // offline search again.
  o.set_checked("Use_DummyAudio", false);
  w.set_enabled("LookInSubFoldersToo", false);
  w.set_enabled("Conforming1", false);
  w.set_enabled("Conforming", false);
  w.set_enabled("ProjectOffset", false);
  w.set_enabled("SessionStart", false);
  for (const char* c : {"SplitStereoFiles", "ConvertBitRate", "copyallaudiotosubfolder",
                        "UseExistingAudioFiles", "NoTrackAdded", "needsMBadditional", "rename_activate"})
    o.set_enabled(c, false);
  w.set_enabled("Project_Size", false);
  // FILES_UMNENNEN is cleared directly while the rename_activate box is only disabled; the next
  // FILL_WINDOW sets the box from it.
  FILES_UMNENNEN = false;
  for (const char* c : {"ClipName", "ClipFileName", "FileClipName", "NewAudioFileName",
                        "Edit_NewAudioFileName", "NoChangeOfExt", "WAVtoBWF", "BWFtoWAV"})
    o.set_enabled(c, false);
  w.set_enabled("exportlogfile1", false);
  w.set_enabled("SelectShowValue", false);
  w.set_enabled("SaveLog", false);
  w.set_enabled("Conforming", false);
  // An empty memo removes the summary of the unloaded session.
  w.set_memo({});
  EDL_IS_LOADED = 0;
  // The info page comes to the front and status field 2, where FILL_WINDOW writes "see logfile!",
  // is cleared.
  w.show_info_page();
  ui().status(2, "");
  w.set_enabled("ShowFiles1", false);
  w.set_enabled("Conformer1", false);
}

}  // namespace app
