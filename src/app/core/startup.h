// The window-free steps of the program's start: program path, version
// numbers, user and system names, mounted volumes, folders and the
// settings. INITIALISIERE_APP (in the application) runs them in order
// between its window steps.
//
// Writes LOGMESSAGES, MACPFAD, PROGRAM_PATH, V1..V4, DUMMYST,
// EDL_IS_LOADED, DRIVE, DRIVEANZAHL, MOUNTEDDRIVESONSTART (through the
// platform layer), LOCAL_USER, LOCAL_WINDOWS, TEMPDIR, INIPFAD and,
// through the settings, the options.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/web_address.h"

namespace app {

// The folder of the support files for the program at exe_path: the folder
// holding the application bundle when the program runs as
// ".../Quarvelintor_v7.app/Contents/MacOS/Quarvelintor_v7", else the
// program's own folder. Ends with "/".
std::string PROGRAM_PATH_FOR(const std::string& exe_path);

// The four parts of the program version, from the build.
bool GETBUILDINFO(const std::string& path, int32_t& major, int32_t& minor, int32_t& release,
                  int32_t& build);

// The splash's text: "Quarvelintor", "Build " + V1.V2.V3.V4 and the web
// address, separated by LF.
std::string SPLASH_TEXT();

// Steps before the windows show: the process's own settings
// (PROCESS_SETUP), LOGMESSAGES emptied, MACPFAD, the program path from
// exe_path, the version, DUMMYST, EDL_IS_LOADED := 0.
void START_PATHS_AND_VERSION(const std::string& exe_path);

// The system's name and version, as the platform layer gives it.
std::string EXTRACTOSVERSIONFROMPROFILER();

// LOCAL_WINDOWS (EXTRACTOSVERSIONFROMPROFILER) and LOCAL_USER from the
// platform ("empty" both when that fails).
void READ_USER_COMPUTER();

// Steps after the splash: option defaults, mounted volumes, user and
// system, the settings and log folders (made when missing), the settings
// file.
void START_OPTIONS_AND_FOLDERS();

// Whether the program's arguments (args[0] the program) ask for the usage
// ("--help" or "-h"): it is printed and the program ends without a window.
bool WANTS_USAGE(const std::vector<std::string>& args);

// How the program is called: its file arguments (a file opens as if dropped
// on the main window, by its extension, after the table of formats), the
// options and the environment it reads.
std::string USAGE_TEXT();

}  // namespace app
