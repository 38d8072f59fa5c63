// The Vegas text EDL: a header of 30 quoted column titles, then one row of
// 30 "; "-separated values per clip, times in milliseconds. Open > Vegas
// EDL reads it as a new session; Save > Vegas EDL writes the selected
// tracks.
#pragma once

#include <string>
#include <vector>

#include "formats/frame/command_frame.h"
#include "model/byte_source.h"
#include "model/out_file.h"

namespace edl {

// Open > Vegas EDL (a non-empty drop_file skips the open dialog).
frame::Outcome LOAD_VEGAS(const std::string& drop_file = "");

// Save > Vegas EDL.
frame::Outcome SAVE_VEGAS();

// The reading alone at the session's SAMPLERATE: header check (reported as
// "force Vegas EDL Header!", false) and the clip rows (VEGAS_EDITS_LESEN),
// one clip per row. The dump and the fuzz target use it.
bool READ_VEGAS(model::ByteSource& s);

// The header line and the rows of the selected tracks, from the session as
// the save leaves it. Clips whose file is not in the save list are not
// written; they come back as "track, clip name, timecode" lines.
std::vector<std::string> EDITS_SCHREIBEN_VEGAS(model::OutFile& f);

// The curve codes of a fade: {code, second code}.
struct VegasCurve {
  std::string code, second;
};
VegasCurve VEGAS_CURVE(const std::string& kind, int32_t strength, bool fade_in);

// A read code applied to a fade: strength and curve kind.
void VEGAS_APPLY_CURVE(const std::string& code, bool fade_in, int32_t& strength, std::string& kind);

// SustainGain as a dB text ("-6.02"; 0 reads as "-160.00") and back.
std::string VEGAS_GAIN_DB(double factor);
std::string VEGAS_GAIN_FACTOR(const std::string& db);

}  // namespace edl
