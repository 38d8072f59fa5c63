// The OpenTL project writer: the Save > OpenTL command, the project file
// and, in "Track Files" beside it, one track file per selected track.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/frame/command_frame.h"
#include "model/out_file.h"
#include "model/type_deklaration.h"

namespace edl {

// Save > OpenTL.
frame::Outcome SAVE_OPENTL();

// The writing of the project file into target after the save dialog and
// the audio preparation: header, track entries and track files (each
// written through a temporary file and renamed as it is done), markers.
// frrt is the frame-rate code to write. On false every track file it made
// is removed again; on true their paths go to made (when given), for the
// caller to remove should the project file itself not be committed. The
// command and the tests use it.
bool WRITE_OPENTL(model::OutFile& project, const std::string& target_path, int frrt,
                  std::vector<std::string>* made = nullptr);

// The INGN factor of a clip gain and the GNLV factor of a volume level, as
// written (the save's gain reductions applied).
std::string OPENTL_CLIPGAIN_FACTOR(const std::string& gain_db);
std::string OPENTL_VOLUME_FACTOR(const std::string& level_db);

// The shape character of a fade strength.
char OPENTL_SHAPE(int32_t strength);

// Whether a media path cannot be written as a DSNM value that the reader
// takes back as it is (a line break, or a double quote before ")"); the
// save refuses such paths.
bool OPENTL_PATH_UNWRITABLE(std::string_view path);

}  // namespace edl
