// The rates and presets that the readers and saves of several formats
// share: the sample rates a session file may name, the question of a save
// whose format has no code for the session's frame rate, and the gain
// bars' preset for the loudest gain.
#pragma once

#include <cstdint>

namespace frame {

// Whether a header's sample rate is one the Open commands accept: 44.1,
// 48, 88.2 and 96 kHz and their pulled-up and pulled-down neighbours.
bool READABLE_SAMPLERATE(int64_t samplerate);

// The question of a save whose format has no code for the session's frame
// rate: true when the user agrees to write it as 25 frames per second.
bool ASK_FRAMERATE_AS_25();

// The gain bar's preset for the loudest gain, the one every save presets
// its options dialog's gain bars with: nothing up to limit, else the gain
// rounded to a whole dB (a half to the even neighbour, so 24.5 gives 24)
// minus less, never below 0.
int GAIN_BAR_PRESET(double gain, double limit, int less);

}  // namespace frame
