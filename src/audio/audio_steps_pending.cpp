// Placeholders of the audio file steps still to come: they leave the media
// and the session as they are. The command frame's order, conditions and
// project-folder redirect do not depend on them.
#include "audio/audio_steps.h"

namespace audio {

void CONVERTFILES(const std::string&, const std::string&) {}
// Until the converters exist, nothing is converted: the callers keep the
// original file.
bool CONVERTFILE(model::AUDIOZEIGER, std::string&, int32_t) { return false; }
bool CONVERTMXFFILE(model::AUDIOZEIGER, std::string&) { return false; }
void CONVERTMXFFILES(const std::string&, const std::string&) {}

}  // namespace audio
