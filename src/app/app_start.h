// The program's start and end: the windows created once in their order
// and kept for the whole run, INITIALISIERE_APP, and the "serious
// problem" box for a failure that the program cannot survive.
#pragma once

#include <string>
#include <vector>

namespace app {

class THauptprogramm;
class TAbout1;
class TStarter;
class TPagesDlg;
class TReconformDlg;
class TselFramesSamples;
class TVIEWER;
class TSplitter;
class TLogWindow;

extern THauptprogramm* HAUPTPROGRAMM;
extern TAbout1* ABOUT1;
extern TStarter* STARTER;
extern TPagesDlg* PAGESDLG;
extern TReconformDlg* RECONFORMDLG;
extern TselFramesSamples* SELFRAMESSAMPLES;
extern TVIEWER* VIEWER;
extern TSplitter* SPLITTER;
extern TLogWindow* LOGWINDOW;

// Main window, About box, splash, options dialog, reconform window, rate
// chooser, metadata viewer, audio splitter, in this order.
void CREATE_WINDOWS();

// The start-up: program path and version, splash text, main window in its
// simple face, the splash for splash_ms milliseconds, option defaults,
// volumes, user and system, folders and the settings file.
void INITIALISIERE_APP(const std::string& exe_path, int splash_ms = 1000);

// The log window, created last.
void CREATE_LOG_WINDOW();

// Destroys the windows (the end of the run, and between tests).
void DESTROY_WINDOWS();

// "Sorry! A serious problem is occured! The software will be closed!"
// in an error box; the caller ends the program.
void SERIOUS_PROBLEM();
inline constexpr const char* SERIOUS_PROBLEM_TEXT =
    "Sorry! A serious problem is occured! The software will be closed!";

// The documents named on the command line: every argument that is not an
// option ("--screenshot FILE" and other "-" arguments are skipped).
std::vector<std::string> START_FILE_ARGUMENTS(const std::vector<std::string>& args);

// Opens documents the system hands to the program (command-line arguments,
// the desktop's open request) as files dropped on the main window, once
// the event loop runs; a first document that is not there or is no
// regular file (a folder) starts no load and is named in the log window.
void OPEN_START_FILES(const std::vector<std::string>& files);

// Saves one picture of the program's windows (main window, splash, rate
// chooser, log window) to path. Returns false when it cannot be written.
bool SAVE_SCREENSHOT(const std::string& path);

}  // namespace app
