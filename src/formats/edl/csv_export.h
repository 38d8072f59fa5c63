// Export > Marker to csv file and Export > Edits to csv file: the session
// as ";"-separated text with LF line ends for spreadsheets: a statistics
// header, then one row per marker, or one row per media file and per track
// one row per clip with labelled values. Nothing reads these files back.
#pragma once

#include <string>

#include "formats/frame/command_frame.h"

namespace edl {

frame::Outcome EXPORT_MARKER_CSV();
frame::Outcome EXPORT_EDITS_CSV();

// The file texts (the date and time come from the fixable clock).
std::string EXPORT_MARKERTOCSV();
std::string EXPORT_EDITSTOCSV();

// The short date and long time texts of the clock ("31.12.2026",
// "23:59:59").
std::string CLOCK_DATE_TEXT();
std::string CLOCK_TIME_TEXT();

}  // namespace edl
