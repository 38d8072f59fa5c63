// The session every Nuendo XML writer test starts from: the options at
// their defaults, the model reset, 48 kHz at 25 fps (frame code 3), no
// automatic fades, every clip and file written, offline media named as
// they are; and the same clean state left behind.
#pragma once

#include "model/konstanten.h"
#include "support/session_dump.h"

namespace testing_support {

inline void StartNuendoSession() {
  using namespace model;
  reset_options_for_dump();
  RESET_VARIABLEN();
  LOGMESSAGES.clear();
  SAMPLERATE = 48000;
  FRAMERATE = 25;
  PT5_FRAMERATE = 3;
  PROJECT_BITRATE = 24;
  QUELLDATEINAME = "/Users/editor/Sessions/Reel 1.ptx";
  DUMMYST = "/nonexistent/DUMMY.WAV";
  AUTOFADE = false;
  EXPORT_ONLY_USED_FILES = false;
  EDIT_CLEAR = false;
  EXPORT_LOAD_MARKER = true;
  EXPORT_IMPORT_MARKER = true;
  SAVESCENES_ = true;
  SAVE_AUTOMATION_DATA = true;
  SETDUMMY = false;
}

inline void EndNuendoSession() {
  using namespace model;
  RESET_VARIABLEN();
  reset_options_for_dump();
  LOGMESSAGES.clear();
  CANCEL_REQUESTED = false;
  XML_VOLUMEMAX = false;
  PHYSOUTPUT = 0;
}

}  // namespace testing_support
