// Program > Save Log File: a text report of the loaded session (program
// and system, counters, mounted volumes, media files, tracks with clips and
// automation, cleared clips, markers, reconform candidates and tapes, the
// collected messages), in timecode or sample mode. The report has a file of
// its own; the session log stays as it is.
#pragma once

#include <string>

#include "model/type_deklaration.h"

namespace app {

// The menu command: proposes <home>/<source name>.log, asks for the
// target (the report asks itself before replacing a file), writes the
// report and opens it with the default application. Does nothing without
// a loaded session.
void EXPORT_LOG_COMMAND();

// Writes the report to path with files as its media list. CODE: 999 when
// the user kept an existing file, else the result of writing (0 = done).
// A file that cannot be written is told in the error box.
void EXPORT_LOGFILE(const std::string& path, model::AUDIOZEIGER files);

// The report's text; sample_mode chooses sample counts over timecode.
std::string LOG_REPORT_TEXT(model::AUDIOZEIGER files, bool sample_mode);

// Sample mode: the base name of path ends with "_sample" (any case), else
// the mode follows TCVALUE.
bool LOG_SAMPLE_MODE(const std::string& path);

}  // namespace app
