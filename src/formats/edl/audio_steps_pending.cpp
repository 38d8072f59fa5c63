// Placeholders of the audio file steps: until the audio processing lands
// they leave the media and the session as they are. The command frame's
// order, conditions and project-folder redirect do not depend on them.
#include "formats/edl/audio_steps.h"

namespace audio {

void XML_CLIPSCONSOLIDATE(const std::string&, const std::string&) {}
void CLIPSPHASEINVERTING(const std::string&, const std::string&) {}
void CHECKPT5SHORTNAMES(std::string& report) { report.clear(); }
void SPLIT_STEREO_FILES(const std::string&, const std::string&) {}
void COPY_ALL_FILES(const std::string&, const std::string&) {}
void CONVERTFILES(const std::string&, const std::string&) {}
void RENAME_FILES() {}

}  // namespace audio
