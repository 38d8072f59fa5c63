// SET_FRAME_SAMPLES on the rate globals, with the chooser scripted.
#include <gtest/gtest.h>

#include "app/core/frame_samples.h"
#include "model/konstanten.h"

using namespace model;
using namespace app;

namespace {

// Tells the scripted chooser which of its two buttons to press once it has made its choice.
enum class Press { Ok, Cancel };

// One case of SET_FRAME_SAMPLES: the two arguments, the rate globals before the call, what the
// scripted chooser checks and presses, and what should follow. That is the result, whether the
// chooser was shown at all, and both globals afterwards.
struct RateCase {
  const char* name;
  uint8_t frame_arg;
  int32_t sample_arg;
  int32_t framerate_before, samplerate_before;
  // The user's choice (0 keeps the preset) and button.
  int32_t choose_sample, choose_frame;
  Press press;
  bool want_shown;
  bool want_result;
  int32_t want_samplerate, want_framerate;
};

// Makes gtest print only the case's name, not the raw bytes of the struct, when a case fails.
void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

class SetFrameSamples : public ::testing::TestWithParam<RateCase> {
 protected:
  // Drops the scripted window and zeroes both rates, so the next case starts with no chooser and
  // with unset rates.
  void TearDown() override {
    SET_RATE_CHOOSER_WINDOW(nullptr);
    SAMPLERATE = FRAMERATE = 0;
  }
};

TEST_P(SetFrameSamples, StoresTheChoiceOrKeepsTheRates) {
  const RateCase& c = GetParam();
  FRAMERATE = c.framerate_before;
  SAMPLERATE = c.samplerate_before;
  // A choice left from an earlier showing, unlike the preset, so the checks inside the window show
  // that SET_FRAME_SAMPLES resets both groups before it shows the chooser.
  RATE_CHOOSER().samplerate_checked = 192000;  // the last showing's choice
  RATE_CHOOSER().framerate_checked = 30;
  bool shown = false;
  // Plays the window's part: it records the showing, checks the preset, sets the chosen rates, and
  // presses OK or Cancel through the same handlers the buttons call.
  SET_RATE_CHOOSER_WINDOW([&] {
    shown = true;
    // The chooser always opens at 48000 Hz and 25 frames.
    EXPECT_EQ(RATE_CHOOSER().samplerate_checked, 48000);
    EXPECT_EQ(RATE_CHOOSER().framerate_checked, 25);
    if (c.choose_sample) RATE_CHOOSER().samplerate_checked = c.choose_sample;
    if (c.choose_frame) RATE_CHOOSER().framerate_checked = c.choose_frame;
    if (c.press == Press::Ok) FRAMES_SAMPLES_OK();
    else FRAMES_SAMPLES_CANCEL();
  });
  EXPECT_EQ(SET_FRAME_SAMPLES(c.frame_arg, c.sample_arg), c.want_result);
  EXPECT_EQ(shown, c.want_shown);
  EXPECT_EQ(SAMPLERATE, c.want_samplerate);
  EXPECT_EQ(FRAMERATE, c.want_framerate);
}

// In "PassedRate176400IsOffered", 176400 and 25 are passed, yet the chooser is shown and OK stores
// its preset, 48000 and 25. With 22050 the chooser is skipped: the result is true when the frame
// rate is set and false when it is 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetFrameSamples,
    ::testing::Values(
        RateCase{"BothUnsetOkTakesThePreset", 0, 0, 0, 0, 0, 0, Press::Ok, true, true, 48000, 25},
        RateCase{"PassedRateIsNotThePreset", 0, 44100, 0, 44100, 0, 0, Press::Ok, true, true, 48000, 25},
        RateCase{"Choosing176400Stores176400", 0, 0, 0, 0, 176400, 0, Press::Ok, true, true, 176400, 25},
        RateCase{"PassedRate176400IsOffered", 25, 176400, 25, 176400, 0, 0, Press::Ok, true, true, 48000, 25},
        RateCase{"Choosing50Stores50", 0, 0, 0, 0, 0, 50, Press::Ok, true, true, 48000, 50},
        RateCase{"CancelChangesNeither", 0, 0, 0, 0, 96000, 30, Press::Cancel, true, false, 0, 0},
        RateCase{"CancelKeepsSetRates", 24, 44100, 24, 44100, 0, 0, Press::Cancel, true, false, 44100, 24},
        RateCase{"UnofferedRateWithBothSetGoesOn", 25, 22050, 25, 22050, 0, 0, Press::Ok, false, true, 22050,
                 25},
        RateCase{"UnofferedRateWithFrameUnsetStops", 0, 22050, 0, 22050, 0, 0, Press::Ok, false, false, 22050,
                 0},
        RateCase{"FrameRate50WithBothSetGoesOn", 50, 48000, 50, 48000, 0, 0, Press::Ok, false, true, 48000, 50},
        RateCase{"FrameRate50WithSampleUnsetStops", 50, 0, 50, 0, 0, 0, Press::Ok, false, false, 0, 50}),
    [](const auto& info) { return std::string(info.param.name); });

// With no chooser window to show, the call returns false and SAMPLERATE stays 0.
TEST(SetFrameSamplesNoWindow, WithoutAChooserTheCommandDoesNotGoOn) {
  SET_RATE_CHOOSER_WINDOW(nullptr);
  SAMPLERATE = FRAMERATE = 0;
  EXPECT_FALSE(SET_FRAME_SAMPLES(0, 0));
  EXPECT_EQ(SAMPLERATE, 0);
}

// A group whose checked value is 0 keeps its global: 44100 stays, and 30 is taken. With neither a
// checked frame rate nor a set FRAMERATE, OK returns false.
TEST(FramesSamplesOk, AGroupWithNothingCheckedKeepsItsGlobal) {
  SAMPLERATE = 44100;
  FRAMERATE = 0;
  RATE_CHOOSER().samplerate_checked = 0;
  RATE_CHOOSER().framerate_checked = 30;
  EXPECT_TRUE(FRAMES_SAMPLES_OK());
  EXPECT_EQ(SAMPLERATE, 44100);
  EXPECT_EQ(FRAMERATE, 30);
  RATE_CHOOSER().framerate_checked = 0;
  FRAMERATE = 0;
  EXPECT_FALSE(FRAMES_SAMPLES_OK());
  // This test has no fixture, so it zeroes the globals itself.
  SAMPLERATE = FRAMERATE = 0;
}

}  // namespace
