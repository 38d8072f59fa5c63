// The program's start and end: the windows created once in their order
// and kept for the whole run, INITIALISIERE_APP, and the "serious
// problem" box for a failure that the program cannot survive.
#pragma once

#include <string>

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

// Saves one picture of the program's windows (main window, splash, rate
// chooser, log window) to path. Returns false when it cannot be written.
bool SAVE_SCREENSHOT(const std::string& path);

}  // namespace app
