// The forms of sound a WAV file's fmt format tag names: plain samples,
// which stand whole in every frame, one per channel, and the compressed
// forms, which code blocks of many frames together. The header reader
// takes both as media; the steps that take samples apart, cut or convert
// them take plain samples only. Touches no globals.
#pragma once

#include <cstdint>
#include <string>

namespace model {

// Whether tag names a compressed form (MPEG, GSM, ADPCM and the like): any
// tag but 0 (no form), 1 (PCM), 3 (IEEE float), 6 (A-law), 7 (mu-law) and
// 0xFFFE (extensible, whose sub-format names the form).
bool COMPRESSED_FORM(uint16_t tag);

// The name of the form a tag names, for messages: "MPEG layer 3" and the
// like for the common ones, else "format " and the tag in decimal.
std::string FORM_NAME(uint16_t tag);

// Why a step that takes samples one by one refuses a compressed form:
// "the sound is compressed (" + FORM_NAME + ")".
std::string COMPRESSED_SOUND(uint16_t tag);

// The header reader's line on a fmt tag above 3, naming what the file
// holds: "extensible PCM Format. It is 65534 in file " + path for the
// extensible form of plain samples, "MPEG layer 3 Format. It is 85 ...",
// "extensible IEEE float Format. ..." and "unknown Format. ..." for the
// others. form is the tag, or the sub-format the extensible form names
// (0 when it names none).
std::string FORMAT_LINE(uint16_t tag, uint16_t form, const std::string& path);

}  // namespace model
