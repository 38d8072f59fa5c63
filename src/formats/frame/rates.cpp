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
  const double g = std::min(gain, 1e6);
  double whole = std::round(g);
  // std::round takes a half away from zero; the preset takes it to the even
  // neighbour, whatever the floating-point rounding mode is.
  if (std::fabs(g - std::trunc(g)) == 0.5) whole = 2.0 * std::round(g / 2.0);
  return std::max(static_cast<int>(whole) - less, 0);
}

}  // namespace frame
