// The rate chooser's logic: SET_FRAME_SAMPLES asks the user for the
// sample rate and frame rate of formats that carry none, through the
// chooser window, and stores the choice in SAMPLERATE and FRAMERATE.
//
// The chooser's state (checked buttons, caption, whether the sample-rate
// group shows, CancelPressed) lives here; the window draws it and runs
// FRAMES_SAMPLES_OK on its OK button.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace app {

struct RateChooserState {
  // The value of the checked button of each group; 0 = none checked.
  int32_t samplerate_checked = 48000;
  int32_t framerate_checked = 25;
  std::string caption = "Select samplerate and framerate";
  bool samplerate_group_visible = true;
  bool CancelPressed = false;
};

RateChooserState& RATE_CHOOSER();

// The sample rates and frame rates the chooser offers, in button order.
inline constexpr int32_t OFFERED_SAMPLERATES[] = {32000, 44100, 48000, 64000,
                                                  88200, 96000, 176400, 192000};
inline constexpr int32_t OFFERED_FRAMERATES[] = {24, 25, 30, 50};

// Shows the chooser modally; installed by the window (tests install a
// script). Without one the chooser counts as cancelled.
void SET_RATE_CHOOSER_WINDOW(std::function<void()> show_modal);

// frameRate and sampleRate are the current FRAMERATE and SAMPLERATE. A
// rate the chooser does not offer returns at once without asking; the
// result is then True only when SAMPLERATE and FRAMERATE are both set, so
// no command goes on with a zero rate. Otherwise the chooser opens with
// 48000 Hz and 25 frames; True unless the user cancelled.
bool SET_FRAME_SAMPLES(uint8_t frameRate, int32_t sampleRate);

// The OK button: SAMPLERATE and FRAMERATE from the checked buttons (a
// group with none checked leaves its global alone). Returns whether both
// are now non-zero.
bool FRAMES_SAMPLES_OK();

// Cancel, Esc and closing the window: CancelPressed; the globals stay.
void FRAMES_SAMPLES_CANCEL();

}  // namespace app
