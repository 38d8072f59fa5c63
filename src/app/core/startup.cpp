// The window-free steps of the program's start (see startup.h).
#include "app/core/startup.h"

#include "app/core/format_table.h"
#include "app/core/options.h"
#include "model/konstanten.h"
#include "model/platform.h"

#ifndef QV_APP_VERSION_MAJOR
// Without version macros from the build, GETBUILDINFO reports 0.0.0.0.
#define QV_APP_VERSION_MAJOR 0
#define QV_APP_VERSION_MINOR 0
#define QV_APP_VERSION_PATCH 0
#define QV_APP_VERSION_TWEAK 0
#endif

namespace app {

using namespace model;

std::string PROGRAM_PATH_FOR(const std::string& exe_path) {
  const size_t slash = exe_path.find_last_of('/');
  // A path without "/" means the current folder, "./".
  const std::string dir = slash == std::string::npos ? std::string("./") : exe_path.substr(0, slash + 1);
  const std::string exe = slash == std::string::npos ? exe_path : exe_path.substr(slash + 1);
  // ".app/Contents/MacOS/" is 20 characters: the folder ends with the
  // bundle path only when the program carries the bundle's name.
  const std::string bundle = "Quarvelintor_v7.app/Contents/MacOS/";
  // tail equals bundle.size() (35) only when the program's name has 15 characters: for
  // "/A/Quarvelintor_v7.app/Contents/MacOS/Quarvelintor_v7" the folder's last 35 characters are
  // the bundle path, giving "/A/".
  const size_t tail = exe.size() + 20;
  if (dir.size() >= tail && dir.compare(dir.size() - tail, tail, bundle) == 0 && tail == bundle.size())
    return dir.substr(0, dir.size() - tail);
  return dir;
}

// The path argument is not read and the result is always true.
bool GETBUILDINFO(const std::string& /*path*/, int32_t& major, int32_t& minor, int32_t& release,
                  int32_t& build) {
  major = QV_APP_VERSION_MAJOR;
  minor = QV_APP_VERSION_MINOR;
  release = QV_APP_VERSION_PATCH;
  build = QV_APP_VERSION_TWEAK;
  return true;
}

std::string SPLASH_TEXT() {
  return std::string("Quarvelintor\nBuild ") + std::to_string(V1) + "." + std::to_string(V2) + "." +
         std::to_string(V3) + "." + std::to_string(V4) + "\n" + WEB_ADDRESS;
}

void START_PATHS_AND_VERSION(const std::string& exe_path) {
  PROCESS_SETUP();
  LOGMESSAGES.clear();
  MACPFAD = "Quarvelintor_v7.app/Contents/MacOS/";
  // PROGRAM_PATH must be set before the version read and before DUMMYST, which is built from it.
  PROGRAM_PATH = PROGRAM_PATH_FOR(exe_path);
  GETBUILDINFO(PROGRAM_PATH, V1, V2, V3, V4);
  EDL_IS_LOADED = 0;
  DUMMYST = PROGRAM_PATH + "DUMMY.WAV";
}

std::string EXTRACTOSVERSIONFROMPROFILER() { return SYSTEM_VERSION(); }

void READ_USER_COMPUTER() {
  LOCAL_WINDOWS = "can not read";
  LOCAL_USER = "can not read";
  // If either platform call throws, both names become "empty", even the one already read.
  try {
    LOCAL_WINDOWS = EXTRACTOSVERSIONFROMPROFILER();
    LOCAL_USER = USER_NAME();
  } catch (...) {
    LOCAL_WINDOWS = "empty";
    LOCAL_USER = "empty";
  }
}

void START_OPTIONS_AND_FOLDERS() {
  // Defaults come first so that READ_INIFILE_INI, run last and only after INIPFAD is set,
  // overrides them; LOG_DIR creates the log folder that TEMPDIR names.
  OPTIONRESET();
  VALID_DRIVES();
  READ_USER_COMPUTER();
  TEMPDIR = LOG_DIR();
  INIPFAD = SETTINGS_DIR();
  READ_INIFILE_INI();
}

bool WANTS_USAGE(const std::vector<std::string>& args) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    // The word after --screenshot is skipped, so a picture named "-h" does not ask for the usage.
    if (args[i] == "--screenshot") {
      ++i;  // its picture file is no option
      continue;
    }
    if (args[i] == "--help" || args[i] == "-h") return true;
  }
  return false;
}

std::string USAGE_TEXT() {
  std::string t =
      "Usage: quarvelintor [FILE...]\n"
      "       quarvelintor --screenshot PICTURE.png\n"
      "       quarvelintor --help\n"
      "\n"
      "Opens the main window. A FILE is opened as if it were dropped on the window,\n"
      "by its extension:\n";
  for (const FormatRow& f : FORMAT_TABLE()) {
    // Formats with an empty drop text are not listed.
    if (*f.drop == 0) continue;
    std::string ext = f.extension;
    // Names start at column 10: ".edl" (4 characters) gets 4 blanks, and an extension of 8 or more
    // characters gets one.
    t += "  " + ext + std::string(ext.size() < 8 ? 8 - ext.size() : 1, ' ') + f.name + "\n";
  }
  t +=
      "\n"
      "Options:\n"
      "  --screenshot PICTURE  saves a picture of the windows after the start and ends\n"
      "  -h, --help            prints this text and ends\n"
      "\n"
      "Environment:\n"
      "  XDG_CONFIG_HOME   folder of the settings, Quarvelintor.ini (default ~/.config)\n"
      "  XDG_STATE_HOME    folder of the session logs, Quarvelintor/ (default ~/.local/state)\n"
      "  HOME              the user's home folder, below which both defaults lie\n"
      "  QT_QPA_PLATFORM   the Qt platform the window uses (offscreen: no display)\n";
  return t;
}

}  // namespace app
