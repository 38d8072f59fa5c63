// Open > Pro Tools 5 session: the command and the readers of the resources
// of a ".pt5" file (PTBD, PMsc, floc, AREg, XREg, APla, TkIf, AUvl, AUpl,
// AUmt and the marker list MeLc/MLc2).
//
// Globals written: PROJECT_BITRATE, SAMPLERATE, FRAMERATE, OFFSET,
// PROJSTART, PROJENDE, FORBIDDENUMLAUTE, the counters TRACKANZAHL,
// CLIPANZAHL, MARKERANZAHL, FADEANZAHL, FADEINS, FADEOUTS, HARDCUTS,
// GAINPOINTS, SELECTED_TRACKS, and the lists ANFANG_DATEI_ZEIGER,
// ANFANGCLIPPT5ZEIGER, ANFANGFADEPT5ZEIGER, ANFANGTRACKZEIGER,
// ANF_MARK_ZEIGER.
#pragma once

#include <string>
#include <string_view>

#include "formats/frame/command_frame.h"

namespace protools {

// Open > Pro Tools 5 session. A non-empty drop_file is taken without the
// open dialog. A file whose map, bit depth, sample rate or frame rate is
// refused leaves the loaded session, its rates and QUELLDATEINAME as they
// were, and writes no session log head.
frame::Outcome LOAD_PT5(const std::string& drop_file = "");

// The reading of a whole file image into the reset session: the header
// checks (false after reporting a refusal), then the resource readers.
// A missing type gives its notice in the status bar's simple text and the
// reading goes on. The command, the session dump, the tests and the fuzz
// target use it.
bool READ_PT5(std::string_view bytes);

// The header checks alone, as the command makes them before the reset:
// false after reporting the refusal (status panel 0 and FEHLER's box).
bool PT5_HEADER_OK(std::string_view bytes);

}  // namespace protools
