// The text files of the export commands (cycle markers, marker and edit
// lists, the log report): the rate checks, the options dialog with the save
// tab, the save dialog with a free name beside the source, and the writing
// of the finished text through a temporary file renamed over the target.
// The exports use their own file, never the session log.
//
// Globals read: SAMPLERATE, FRAMERATE, QUELLDATEINAME. Globals written:
// WORT, ZIELDATEINAME, QUELLPFAD.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "formats/frame/command_frame.h"

namespace frame {

struct ExportParams {
  std::string options_caption;
  std::string save_status;   // the summary label of the options dialog
  std::string save_text;     // status panel 0 while the save dialog is up
  std::string extension;     // of the proposed free name (".edl", ".csv")
  std::string filter;
  std::string title;
  std::string creating_text; // status panel 0 once a name is chosen
};

// "force samplerate!" / "force framerate!" in the error box; false ends.
bool EXPORT_RATES_OK();

// Options dialog and save dialog; the chosen file (ZIELDATEINAME) or
// nullopt after a cancel. The dialog asks before an existing file is
// replaced.
std::optional<std::string> EXPORT_TARGET(const ExportParams& p);

// Writes text to path (temporary file, then rename). A failure is told in
// the error box ("Cannot write the file " + path) and returns false; the
// old file then stays as it was.
bool WRITE_EXPORT_FILE(const std::string& path, const std::string& text);

// The whole export after its own checks: options and save dialog, then
// the text that make_text builds (run once a target is chosen) written to
// the target, and "... <target> is created ! " in status panel 0.
Outcome RUN_EXPORT(const ExportParams& p, const std::function<std::string()>& make_text);

// The number n padded on the left with c to at least width characters.
std::string PAD_LEFT(const std::string& s, std::size_t width, char c);

}  // namespace frame
