// SET_FRAME_SAMPLES and the chooser's buttons (see frame_samples.h).
// Writes SAMPLERATE and FRAMERATE.
#include "app/core/frame_samples.h"

#include <algorithm>
#include <iterator>

#include "model/konstanten.h"

namespace app {

using namespace model;

namespace {

// Empty until SET_RATE_CHOOSER_WINDOW installs a window. While it is empty, every
// SET_FRAME_SAMPLES that passes its checks counts as cancelled.
std::function<void()> g_show;

template <class A>
bool offered(const A& list, int32_t v) {
  return std::find(std::begin(list), std::end(list), v) != std::end(list);
}

bool both_rates_set() { return SAMPLERATE != 0 && FRAMERATE != 0; }

}  // namespace

RateChooserState& RATE_CHOOSER() {
  static RateChooserState state;
  return state;
}

void SET_RATE_CHOOSER_WINDOW(std::function<void()> show_modal) { g_show = std::move(show_modal); }

bool SET_FRAME_SAMPLES(uint8_t frameRate, int32_t sampleRate) {
  // A rate of 0 means unset and never blocks the chooser. An unoffered rate such as 22050 returns
  // at once with whether both globals are already set.
  if (sampleRate != 0 && !offered(OFFERED_SAMPLERATES, sampleRate)) return both_rates_set();
  // 50 is offered by a button but is no rate the chooser is asked about.
  if (frameRate != 0 && frameRate != 24 && frameRate != 25 && frameRate != 30) return both_rates_set();

  RateChooserState& s = RATE_CHOOSER();
  // The buttons are reset to 48000 and 25 before each showing, so an earlier choice never carries
  // over.
  s.samplerate_checked = 48000;
  s.framerate_checked = 25;
  s.CancelPressed = false;
  if (g_show) {
    g_show();
  } else {
    s.CancelPressed = true;
  }
  // Only CancelPressed decides the result. Whether the shown window left both rates non-zero is
  // not checked here.
  return !s.CancelPressed;
}

bool FRAMES_SAMPLES_OK() {
  const RateChooserState& s = RATE_CHOOSER();
  // A checked value outside the offered lists, such as 0, leaves its global unchanged.
  if (offered(OFFERED_SAMPLERATES, s.samplerate_checked)) SAMPLERATE = s.samplerate_checked;
  if (offered(OFFERED_FRAMERATES, s.framerate_checked)) FRAMERATE = s.framerate_checked;
  return both_rates_set();
}

void FRAMES_SAMPLES_CANCEL() { RATE_CHOOSER().CancelPressed = true; }

}  // namespace app
