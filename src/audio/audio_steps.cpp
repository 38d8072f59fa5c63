// The table of the audio steps and its installation.
#include "audio/audio_steps.h"

namespace audio {

const AudioSteps& PROGRAM_STEPS() {
  // A function-local static is built on the first call and kept for the program's life. Its
  // entries follow AudioSteps' field order.
  static const AudioSteps steps{
      XML_CLIPSCONSOLIDATE, CLIPSPHASEINVERTING, CHECKPT5SHORTNAMES, SPLIT_STEREO_FILES,
      COPY_ALL_FILES,       CONVERTFILES,        RENAME_FILES,       SPLITAUDIO_WAV,
      REMOVEUMIDCHUNK,      COPYDOUBLEFILES,     CONVERTFILE,        CONVERTMXFFILE,
      CONVERTMXFFILES,      COMBINEMULTITRACKS,
  };
  return steps;
}

namespace {
const AudioSteps* g_steps = nullptr;
}  // namespace

// With no table installed, or after set_steps(nullptr), every call uses the program's own table.
const AudioSteps& STEPS() { return g_steps != nullptr ? *g_steps : PROGRAM_STEPS(); }

void set_steps(const AudioSteps* steps) { g_steps = steps; }

}  // namespace audio
