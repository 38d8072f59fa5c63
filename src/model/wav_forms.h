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

}  // namespace model
