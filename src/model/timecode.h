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
#include <string_view>

namespace model {

// Start of frame f within its second, in samples.
int64_t FRAME_START(int64_t f, int64_t rate, int64_t fr);

// The frame (within its second) that holds the sample offset pos_in_second.
int64_t FRAME_OF(int64_t pos_in_second, int64_t rate, int64_t fr);

// Reads HH?MM?SS?FF[?ssss] ("?" any one character) at SAMPLERATE/FRAMERATE
// (low 8 bits). An hour field of more than two digits is read whole, and so
// is a remainder of more than four. Minutes, seconds and frames out of range
// are clamped with "value of ... to high!" in status panel 0; hours only
// where the count would pass 64 bits. A field that is no number counts as 0.
// Sets FRAME_SAMPLES (rate div fr) and CODE: the 1-based position in tc of
// the first character that made a field no number, 0 when all were numbers.
// Without rates it returns 0 unless BE_TOLERANT is set (25 fps, 48000 Hz).
int64_t WANDEL_TC(const std::string& tc);

// The same at explicit rates (a file being imported keeps its own rates).
// Sets CODE but leaves FRAME_SAMPLES alone.
int64_t WANDEL_TC_AT(std::string_view tc, int64_t rate, int64_t fr);

// Writes a sample count as HH:MM:SS:FF, or with indicators in the AES31 form
// HH.MM.SS.FF/ssss using FRAMERATE_INDICATOR and SAMPLERATE_INDICATOR.
// FRAMERATE 0 counts as 25, rate 0 as 44100. Hours of 100 and more keep all
// their digits. A negative count is written on the 24-hour clock (one frame
// before zero is the last frame of 23:59:59) and collects
// "negative time: " + the count.
std::string WANDEL_SAMPLESTOTC(bool indicators, int64_t samples, int64_t rate);

// The same at an explicit frame rate (0 counts as 25).
std::string WANDEL_SAMPLESTOTC_AT(bool indicators, int64_t samples, int64_t rate, int64_t fr);

// Milliseconds to samples in double precision, rounded to the nearest
// (ties to even).
int64_t WANDEL_MS(double ms, int32_t rate);

// Samples to milliseconds: 4 decimals with ".", right-aligned in 9
// characters (longer when needed). A rate of 0 gives 0.
std::string WANDEL_SAMPLESTO_MS(int64_t samples, int32_t rate);

}  // namespace model
