// The shared rates and presets of the formats.
#include "formats/frame/rates.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "model/ui_port.h"

namespace frame {

using namespace model;

bool READABLE_SAMPLERATE(int64_t sr) {
  static constexpr int64_t kRates[] = {44056, 44100, 44144, 47952, 48000, 48048,
                                       88111, 88200, 88288, 95904, 96000, 96096};
  return std::find(std::begin(kRates), std::end(kRates), sr) != std::end(kRates);
}

bool ASK_FRAMERATE_AS_25() {
  return ui().ask(MsgKind::QuestionYesDefault, "no supported Framerate!\r\r\nconvert to 25 fps frame rate?",
                  "convert?") != Answer::No;
}

int GAIN_BAR_PRESET(double gain, double limit, int less) {
  if (!(gain > limit)) return 0;
  // The default rounding mode rounds halves to the even neighbour.
  return static_cast<int>(std::nearbyint(std::min(gain, 1e6))) - less;
}

}  // namespace frame
