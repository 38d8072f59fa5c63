// The markers of a Nuendo project file (".npr"): a big-endian archive whose
// object stream is walked as far as the arrangement setup (project start,
// frame code, sample rate); the marker list is then found by the class name
// of its events and read entry by entry. The reader knows only this much of
// the format and skips the rest by counts of bytes.
//
// Globals written: OFFSET, FRAMERATE, SAMPLERATE, CHPOS, MARKERANZAHL,
// ANF_MARK_ZEIGER, CODE (by the number reads).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/frame/command_frame.h"

namespace nuendo {

// The head ("RIFFNUNDROOT", "ARCH"), the walk to "PArrangement" and
// "PArrangeSetup" and the frame code, each refusal reported with its
// message ("force Nuendo Header!", "force Nuendo Format!", "ERROR ! force
// Framerate." with "force framerate.\r\n"). Sets no global.
bool NUENDO_PROJECT_OK(std::string_view bytes);

// Reads the project's offset, rates and markers into the session (reset
// before). False after a refusal, reported as NUENDO_PROJECT_OK reports it
// (FRAMERATE is then 0 for an unknown frame code). A project without a
// marker list is no refusal: panel 0 says "no marker in  Nuendo Session!".
bool LOADNUENDOMARKER(std::string_view bytes);

// The position of the marker list: 12 bytes before the first
// "MMarkerEvent" (in any letter case) that lies within the first
// stored_size - 1 bytes of the file, from its third byte on; 0 when there
// is none, or when the match lies too near the start to have its list
// head before it. CHPOS gets the match's offset. (The search is TEST in
// the program's design; that name is the test framework's macro.)
std::size_t TEST_MARKERLIST(std::string_view bytes, uint32_t stored_size);

// Open > marker from a Nuendo project (THauptprogramm.LoadNuendoMarker1Click):
// question, open dialog, options, the file read whole and checked, then the
// reset and LOADNUENDOMARKER. A file refused by the checks leaves the
// loaded session as it was. A non-empty drop_file is taken instead of the
// open dialog (the session dump).
frame::Outcome LOAD_NUENDO_MARKER(const std::string& drop_file);

}  // namespace nuendo
