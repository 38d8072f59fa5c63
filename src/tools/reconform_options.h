// The reconform tool's options, one field per control of the reconform
// window under the control's name. The window mirrors this struct; the
// reconform core reads nothing else of the window. Radio groups are one
// field each, the checked radio its value.
#pragma once

#include <string>

namespace tools {

// The audio reference radios: EDL_RCN_FILENAME ... EDL_RCN_TC on the EDL
// side, MEDIA_RCN_FILENAME ... MEDIA_RCN_TC on the media side.
enum class Reference { FILENAME, BWF_TAPE, BWF_TAG, TC };

// The name structure radios: EDL_FIRST_TAKE ... EDL_LAST_TRACK and
// MEDIA_FIRST_TAKE ... MEDIA_LAST_TRACK. NONE: no radio checked (the
// window never leaves a group so; the split then changes nothing).
enum class Structure { FIRST_TAKE, FIRST_TRACK, LAST_TAKE, LAST_TRACK, NONE };

struct ReconformOptions {
  bool RECON_TC = true;  // "EDL use BWF Timestamp"; false: RECON_ABS
  Reference EDL_RCN = Reference::FILENAME;
  Structure EDL_STRUCTURE = Structure::FIRST_TAKE;
  std::string SPLITSIGN_EDL = "_-";
  Reference MEDIA_RCN = Reference::FILENAME;
  Structure MEDIA_STRUCTURE = Structure::FIRST_TAKE;
  std::string SPLITSIGN_MEDIA = "_-";
  bool USE_SECOND_SPLITSIGN = false;
  bool RECON_USE_MONOFILES = false;
  bool RECON_IGNORE_EDL_TRACKNAME = false;
  bool RECON_UseBWFChannelName = false;
  bool PossibleTakes = false;
  bool RCN_IGNORE_TC = false;
  bool IgnoreFileNamesInEDL = false;
  bool SetDummyToOfflineFiles = false;
  bool RECON_ReplaceFiles = false;
  bool RECON_SelectAllTapes = false;
  bool RECON_ALL_FOUND_TRACKS = true;
  bool BRoll_Rename = true;
  std::string BRollSign = "B";
  bool ConformAlsoInSubFolders = true;
  std::string expandtracks = "0";  // the copy count as typed

  bool RECON_ABS() const { return !RECON_TC; }
};

// The globals that follow boxes of the window: USE_MONOTRACKS follows
// RECON_USE_MONOFILES, REPLACEFILES follows RECON_ReplaceFiles. The
// window's handlers call this; so does every test that sets the struct.
void FOLLOW_BOXES(const ReconformOptions& o);

// The options as the reconform window's controls stand (the defaults until
// the window has set them). The metadata CSV import derives its media keys
// from them whichever window runs it.
ReconformOptions& RECONFORM_WINDOW_OPTIONS();

}  // namespace tools
