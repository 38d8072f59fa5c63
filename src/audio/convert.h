// The bit-depth conversion (CONVERTFILE, CONVERTFILES) and the MXF
// conversion through the external converter (CONVERTMXFFILE,
// CONVERTMXFFILES), declared with the steps in audio_steps.h; what they
// share with their tests and the benchmark.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/audio_steps.h"
#include "model/save_target.h"
#include "model/type_deklaration.h"

namespace audio {

// The bytes of source data read and converted at a time (whole frames).
inline constexpr std::size_t kConvertBlock = 4u << 20;

// The bytes of the copy of the record's file at bits, counted without
// writing; 0 with the reason when no copy would be made (broken when the
// file is gone or shorter than when the session was loaded).
StepResult CONVERT_BYTES(const model::audioliste& rec, int32_t bits, uint64_t& bytes);

// Why the conversion cannot convert the record's file, by what the load
// found it to hold ("" when it can): it makes WAV copies of WAV files of
// plain or floating-point samples, so an AIFF file or a WAV file of
// another form (MPEG, ADPCM, A-law and the like) is named with its form.
// An MXF file is left to the MXF conversion, whose WAV file it converts.
std::string NOT_CONVERTED_FORM(const model::saveliste& rec);

// Gives a complete new file its name, never replacing a file: a name taken
// meanwhile gives way to the next free one (name comes back as the one
// given). False when the file cannot be named.
bool NAME_NEW_FILE(model::SaveTarget& file, std::string& name);

// The converter program: "ffmpeg" in the program's folder (in a bundle,
// its executable folder) when there is one, else the system's.
std::string CONVERTER_PROGRAM();

// The converter's arguments (without the program) for the record's MXF
// file: input and output as given, the record's metadata, and for more
// than one audio stream the streams merged into one PCM stream of the
// record's depth.
std::vector<std::string> CONVERTER_ARGUMENTS(const model::audioliste& rec, const std::string& input,
                                             const std::string& output, int audio_streams);

}  // namespace audio
