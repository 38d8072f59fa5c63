// Time and timecode conversion. Inside the model every position is a count
// of sample frames; timecode appears only where files are read and written
// and where the window shows times. Frame rates are whole numbers; there is
// no drop-frame timecode.
//
// One exact rule serves both directions: second s starts at s x rate, and
// frame f of a second starts at floor(f x rate / fr). Writing picks the
// largest frame whose start is not past the position; the rest is the AES31
// sample remainder.
#pragma once

#include <cstdint>
#include <string>

namespace model {

// Start of frame f within its second, in samples.
int64_t FRAME_START(int64_t f, int64_t rate, int64_t fr);

// The frame (within its second) that holds the sample offset pos_in_second.
int64_t FRAME_OF(int64_t pos_in_second, int64_t rate, int64_t fr);

// Reads HH?MM?SS?FF[?ssss] ("?" any one character) at SAMPLERATE/FRAMERATE.
// Sets FRAME_SAMPLES and CODE; clamps minutes, seconds and frames with a
// status message. Without rates it returns 0 unless BE_TOLERANT is set.
int64_t WANDEL_TC(const std::string& tc);

// The same at explicit rates (a file being imported keeps its own rates).
int64_t WANDEL_TC_AT(const std::string& tc, int64_t rate, int64_t fr);

// Writes a sample count as HH:MM:SS:FF, or with indicators in the AES31 form
// HH.MM.SS.FF/ssss using FRAMERATE_INDICATOR and SAMPLERATE_INDICATOR.
// FRAMERATE 0 counts as 25, rate 0 as 44100.
std::string WANDEL_SAMPLESTOTC(bool indicators, int64_t samples, int64_t rate);

// The same at an explicit frame rate.
std::string WANDEL_SAMPLESTOTC_AT(bool indicators, int64_t samples, int64_t rate, int64_t fr);

// Milliseconds to samples, rounded to the nearest (ties to even).
int64_t WANDEL_MS(double ms, int32_t rate);

// Samples to milliseconds: 4 decimals, right-aligned in 9 characters.
std::string WANDEL_SAMPLESTO_MS(int64_t samples, int32_t rate);

}  // namespace model
