// The shared rates and presets: the readable sample rates, the frame-rate
// question and the gain bars' presets.
#include <gtest/gtest.h>

#include "formats/frame/rates.h"
#include "model/ui_port.h"
#include "support/recording_ui.h"

namespace {

using namespace model;

TEST(Rates, ReadableSamplerates) {
  for (int64_t r : {44056, 44100, 44144, 47952, 48000, 48048, 88111, 88200, 88288, 95904, 96000, 96096})
    EXPECT_TRUE(frame::READABLE_SAMPLERATE(r)) << r;
  for (int64_t r : {0, -48000, 22050, 32000, 44099, 176400, 192000})
    EXPECT_FALSE(frame::READABLE_SAMPLERATE(r)) << r;
}

// Yes (the default) agrees to 25 frames per second, No ends the save; the
// question is asked once either way.
TEST(Rates, FramerateQuestion) {
  for (Answer a : {Answer::Yes, Answer::No}) {
    testing_support::RecordingUi ui;
    ui.answers.push_back(a);
    EXPECT_EQ(frame::ASK_FRAMERATE_AS_25(), a == Answer::Yes);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].kind, MsgKind::QuestionYesDefault);
    EXPECT_EQ(ui.boxes[0].text, "no supported Framerate!\r\r\nconvert to 25 fps frame rate?");
    EXPECT_EQ(ui.boxes[0].caption, "convert?");
  }
}

TEST(Rates, GainBarPresets) {
  struct Row {
    double gain, limit;
    int less, bar;
  };
  for (const Row& r : {Row{24, 24, 23, 0}, Row{24.5, 24, 23, 1}, Row{25.5, 24, 23, 3}, Row{12.5, 12, 12, 0},
                       Row{13.5, 12, 12, 2}, Row{1e300, 12, 12, 999988}, Row{6.5, 6, 6, 0}, Row{7.5, 6, 6, 2},
                       Row{12.5, 6, 12, 0}, Row{7, 6, 12, 0}})
    EXPECT_EQ(frame::GAIN_BAR_PRESET(r.gain, r.limit, r.less), r.bar) << r.gain;
}

}  // namespace
