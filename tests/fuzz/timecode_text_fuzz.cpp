// Fuzz target of the number and timecode readers: the input is one text.
// Its first byte picks the rates (one of the accepted sample rates and one
// of the frame rates in use); the rest is read as a timecode and as a
// number. Whatever the reader makes of a text, the writer must show it so
// that it reads back to the same count (where the frame numbers fit the
// two-character frames field).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/konstanten.h"
#include "model/numbers.h"
#include "model/timecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const int32_t rates[] = {44056, 44100, 44144, 47952, 48000, 48048, 88111, 88200,
                                  88288, 95904, 96000, 96096, 32000, 64000, 176400, 192000};
  static const int32_t frame_rates[] = {24, 25, 30, 50, 75, 0, 1, 255};
  if (size == 0) return 0;
  model::SAMPLERATE = rates[data[0] & 15];
  model::FRAMERATE = frame_rates[(data[0] >> 4) & 7];
  model::BE_TOLERANT = (data[0] & 0x80) == 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  const int64_t samples = model::WANDEL_TC(text);
  if (samples < 0) std::abort();
  // The frames field has two characters: only at frame rates whose frame
  // numbers fit it does the shown text read back to the same count.
  if (samples > 0 && model::FRAMERATE < 100) {
    const std::string shown = model::WANDEL_SAMPLESTOTC(true, samples, model::SAMPLERATE);
    if (model::WANDEL_TC(shown) != samples) std::abort();
  }
  model::STRTOVAL(text);
  if (model::CODE < 0 || static_cast<std::size_t>(model::CODE) > text.size() + 1) std::abort();
  model::INTEGER_OVERLOAD = false;
  return 0;
}
