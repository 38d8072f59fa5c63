// The program's options: their built-in defaults, the settings file
// "Quarvelintor.ini" in INIPFAD, and the state of the option controls that
// show them (the options dialog's boxes, the main window's "look in sub
// folders" box and the same box of the metadata viewer and the audio
// splitter). The controls' state lives here, free of any window; the
// options dialog draws it and writes it back.
//
// Reads and writes the option globals of konstanten.h, PROGRAM_PATH and
// INIPFAD (read).
#pragma once

#include <functional>
#include <string>

namespace app {

// The state of every control that SET_OPTIONEN and OPTIONRESET set, under
// the controls' own names. Check boxes and radio buttons are Booleans.
struct OptionControls {
  // options dialog, load side
  bool setMarkerCmx = false;
  bool setDummyToAudio = false;
  bool setOriginalAudio = false;
  bool useSourcetableName = false;
  bool CMX_USE_CLIPNAMES_AS_FILENAMES = false;
  bool MARKER_PREFIX_IMPORT = false;
  bool FillEmptyClipNames = false;
  bool FILE_TOLERANCE = false;
  bool AUTO_EDIT_CLEAR = false;
  bool OPENTL_USE_TRK_EXTENSION = false;
  bool setDummyToMarker = false;
  bool set_lock_clip = false;
  bool AES_READ_NUENDO_MARKER = false;
  bool AES_WRITE_NUENDO_MARKER = false;
  bool AES_WRITE_SADIE_AUTOMATION = false;
  bool AES_USE_VOLUME_LETTER = false;
  bool AESTapeName = false;
  bool AES_USE_TIMESTAMP = false;
  bool use_autofade = false;
  std::string AUTO_FADE_TIME;  // edit box text
  bool MacOSX_Output = false;
  bool LoadAsUTF8Text = false;
  bool CMX_SAVE_BWFTC = false;
  bool CMX_Save_FileNames = false;
  bool CMX_SAVE_RemoveOverlaps = false;
  bool Opt_ShowErrorMessages = false;
  bool AUTO_FADE_EXP = false;  // AUTOFADEKURVE 100
  bool AUTO_FADE_LIN = false;  // AUTOFADEKURVE 0
  bool AUTO_FADE_LOG = false;  // AUTOFADEKURVE -100
  bool AddFileNamesToClipNames = false;
  // options dialog, save side
  bool SaveAutomationData = false;
  bool ExportLoadedMarker = false;
  bool ExportImportMarker = false;
  bool ExportOnlyUsedFiles = false;
  bool RemoveNotUsedFiles = false;
  bool SaveScenes = false;
  // per-save boxes that OPTIONRESET clears
  bool SplitStereoFiles = false;
  bool CombineSplitFiles = false;
  bool ConvertMXFs = false;
  // boxes SET_OPTIONEN leaves alone: the dialog's OK stores them
  bool CMX_SourceTcIsBWFTC = false;
  bool VIPReadRangeAsCycleMarker = false;
  bool ExportCycleMarker = false;
  // main window, metadata viewer, audio splitter
  bool LookInSubFoldersToo = false;
  bool Viewer_BrowseAlsoInSubFolders = false;
  bool Splitter_BrowseAlsoInSubFolders = false;
};

// The one instance, shared by the windows that draw it.
OptionControls& OPTION_CONTROLS();

// Called after SET_OPTIONEN and OPTIONRESET changed the controls' state, so
// that the windows can redraw; empty by default.
void SET_OPTION_VIEW(std::function<void()> changed);

// The settings file's name and section.
inline constexpr const char* INI_NAME = "Quarvelintor.ini";
inline constexpr const char* INI_SECTION = "Application";

// Every option to its built-in default, the three per-save boxes
// unchecked, then SET_OPTIONEN.
void OPTIONRESET();

// Reads INIPFAD + "Quarvelintor.ini" when it exists (a key it lacks gets
// its "missing" value); LOOKINSUBFOLDERS is True afterwards in any case;
// then SET_OPTIONEN.
void READ_INIFILE_INI();

// Writes the options to INIPFAD + "Quarvelintor.ini", keeping the file's
// other sections and lines. Returns false when the file could not be
// written (the old file stays as it was) or INIPFAD is not set yet.
bool WRITE_INIFILE_INI();

// Copies the option globals into OPTION_CONTROLS().
void SET_OPTIONEN();

}  // namespace app
