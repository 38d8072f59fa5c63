// The Info page's fields without a window: the offset with its range
// messages and sign keys, the session start, the bit depth, the checks on
// leaving the page and the time switch.
#include <gtest/gtest.h>

#include "app/core/info_page.h"
#include "model/konstanten.h"
#include "model/timecode.h"
#include "support/recording_ui.h"

using namespace model;
using namespace app;

namespace {

// Each test starts from reset globals at 48 kHz and 25 fps, with a project running from one hour
// (48000 × 3600 = 172,800,000 samples) to two hours. The recorded UI collects the boxes that the
// page code shows, and TearDown resets the globals again so that no later test inherits an offset
// or a rate.
class InfoPage : public ::testing::Test {
 protected:
  testing_support::RecordingUi ui;
  void SetUp() override {
    RESET_VARIABLEN();
    SAMPLERATE = 48000;
    FRAMERATE = 25;
    PROJSTART = 48000LL * 3600;       // 01:00:00:00
    PROJENDE = 48000LL * 3600 * 2;    // 02:00:00:00
  }
  void TearDown() override { RESET_VARIABLEN(); }
};

}  // namespace

// A refused offset leaves OFFSET at its old value, which here is 0. 21:59:59:00 is accepted
// because the project end moves from 02:00:00:00 to exactly 23:59:59:00. 22:00:00:00 would put the
// end at 24:00:00:00, so it gets OFFSET_TOO_HIGH and the display falls back to 00:00:00:00.
TEST_F(InfoPage, OffsetRangeMessagesKeepTheOldOffset) {
  const struct {
    const char* text;
    const char* message;
    int64_t offset;
    const char* shown;
  } cases[] = {
      {"00:10:00:00", "", 48000LL * 600, "00:10:00:00"},
      {"21:59:59:00", "", 48000LL * (21 * 3600 + 59 * 60 + 59), "21:59:59:00"},
      {"22:00:00:00", OFFSET_TOO_HIGH, 0, "00:00:00:00"},  // end past 23:59:59:00
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // SetUp is run again for each case, so an accepted offset from the case before does not shift
    // the next one.
    SetUp();
    const OffsetDisplay d = PROJECT_OFFSET_CHANGE(c.text);
    EXPECT_EQ(d.message, c.message);
    EXPECT_EQ(OFFSET, c.offset);
    EXPECT_EQ(d.ProjectOffset, c.shown);
    // The shown project start is PROJSTART + OFFSET as timecode, and the session start shows the
    // same text.
    EXPECT_EQ(d.Project_start, WANDEL_SAMPLESTOTC(false, PROJSTART + OFFSET, SAMPLERATE));
    EXPECT_EQ(d.SessionStart, d.Project_start);
  }
}

// The sign key negates the current magnitude. With +00:10:00:00 turned to minus, the start becomes
// 01:00 − 00:10 = 00:50:00:00 and the end becomes 01:50:00:00.
TEST_F(InfoPage, SignKeysTurnTheOffsetAroundAndBack) {
  PROJECT_OFFSET_CHANGE("00:10:00:00");
  OffsetDisplay d = OFFSET_SIGN_KEY(true, "00:10:00:00");
  EXPECT_EQ(OFFSET, -48000LL * 600);
  EXPECT_EQ(OFFSETVORZEICHEN, -1);
  EXPECT_EQ(d.sign, "-");
  EXPECT_EQ(d.ProjectOffset, "00:10:00:00");
  EXPECT_EQ(d.Project_start, "00:50:00:00");
  EXPECT_EQ(d.Project_end, "01:50:00:00");
  d = OFFSET_SIGN_KEY(false, "00:10:00:00");
  EXPECT_EQ(OFFSET, 48000LL * 600);
  EXPECT_EQ(OFFSETVORZEICHEN, 1);
  EXPECT_EQ(d.sign, "+");
  EXPECT_EQ(d.Project_start, "01:10:00:00");
  // A refused magnitude keeps the offset but the sign has turned.
  d = OFFSET_SIGN_KEY(true, "23:00:00:00");
  EXPECT_EQ(d.message, OFFSET_TOO_HIGH);
  EXPECT_EQ(OFFSET, -48000LL * 600);
}

// A session start later than the project start is refused with OFFSET_TOO_LOW. 00:59:00:00 gives
// OFFSET = −60 s × 48000 = −2,880,000 samples, shown as the magnitude 00:01:00:00 with the sign
// "-".
TEST_F(InfoPage, SessionStartOnlyAtOrBeforeTheProjectStart) {
  OffsetDisplay d = SESSION_START_CHANGE("01:00:10:00");
  EXPECT_EQ(d.message, OFFSET_TOO_LOW);
  EXPECT_EQ(OFFSET, 0);
  d = SESSION_START_CHANGE("00:59:00:00");
  EXPECT_EQ(d.message, "");
  EXPECT_EQ(OFFSET, -48000LL * 60);
  EXPECT_EQ(OFFSETVORZEICHEN, -1);
  EXPECT_EQ(d.sign, "-");
  EXPECT_EQ(d.ProjectOffset, "00:01:00:00");
  EXPECT_EQ(d.SessionStart, "00:59:00:00");
  // Equal to the project start: offset 0, the sign stays as it was.
  d = SESSION_START_CHANGE("01:00:00:00");
  EXPECT_EQ(OFFSET, 0);
  EXPECT_EQ(d.sign, "");
  EXPECT_EQ(OFFSETVORZEICHEN, -1);
}

// At 96 and 192 kHz an hour counts more samples than 32 bits hold: the
// edits are read in 64 bits, so the offset and the session start keep
// their time, and the day's limit still refuses what passes it.
TEST_F(InfoPage, HighRatesKeepTheWholeTime) {
  // 13 h at 96 kHz is 4,492,800,000 samples and 7 h at 192 kHz is 4,838,400,000; both exceed 2^32.
  // At 23:59:30:00 the one-minute project would end at 24:00:30:00, so it is refused. In the
  // session-start rows the project starts at 14 h or 8 h, so a start one hour earlier gives −3600
  // s, and 09:00 after 08:00 is too low.
  const struct {
    int32_t rate;
    bool session_start;  // SESSION_START_CHANGE, else PROJECT_OFFSET_CHANGE
    int64_t projstart_seconds;
    const char* text;
    const char* message;
    int64_t offset_seconds;
  } cases[] = {
      {96000, false, 0, "13:00:00:00", "", 13 * 3600},
      {192000, false, 0, "07:00:00:00", "", 7 * 3600},
      {192000, false, 0, "23:59:30:00", OFFSET_TOO_HIGH, 0},
      {96000, true, 14 * 3600, "13:00:00:00", "", -3600},
      {192000, true, 8 * 3600, "07:00:00:00", "", -3600},
      {192000, true, 8 * 3600, "09:00:00:00", OFFSET_TOO_LOW, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.rate));
    RESET_VARIABLEN();
    SAMPLERATE = c.rate;
    FRAMERATE = 25;
    PROJSTART = c.projstart_seconds * c.rate;
    // The project is one minute long, so only the offset or session start decides whether the
    // day's limit is passed.
    PROJENDE = PROJSTART + 60LL * c.rate;
    const OffsetDisplay d = c.session_start ? SESSION_START_CHANGE(c.text) : PROJECT_OFFSET_CHANGE(c.text);
    EXPECT_EQ(d.message, c.message);
    EXPECT_EQ(OFFSET, c.offset_seconds * c.rate);
  }
}

// "16", "24" and "24 Bit" are accepted. Anything else returns false, leaves the shown text empty
// and leaves PROJECT_BITRATE untouched; it is preset to 99 on each pass so that a write would
// show.
TEST_F(InfoPage, BitDepth) {
  const struct {
    const char* text;
    bool ok;
    int32_t bits;
    const char* shown;
  } cases[] = {{"16", true, 16, "16 Bit"}, {"24", true, 24, "24 Bit"}, {"24 Bit", true, 24, "24 Bit"},
               {"abc", false, 99, ""},     {"", false, 99, ""},        {"set bit rate", false, 99, ""}};
  for (const auto& c : cases) {
    PROJECT_BITRATE = 99;
    std::string shown;
    EXPECT_EQ(SELECT_BIT_RATE(c.text, shown), c.ok) << c.text;
    EXPECT_EQ(PROJECT_BITRATE, c.bits) << c.text;
    EXPECT_EQ(shown, c.shown) << c.text;
  }
}

// Only a session with a source file asks for anything. The sample rate is asked before the frame
// rate, so with both at 0 only the sample rate message comes.
TEST_F(InfoPage, LeavingAskForTheMissingRate) {
  const struct {
    const char* file;
    int32_t rate, fps;
    const char* text;
  } cases[] = {{"/x/a.adl", 0, 25, "ERROR force samplerate!\r\n"},
               {"/x/a.adl", 48000, 0, "ERROR force framerate!\r\n"},
               {"/x/a.adl", 0, 0, "ERROR force samplerate!\r\n"},
               {"", 0, 0, ""},
               {"/x/a.adl", 48000, 25, ""}};
  for (const auto& c : cases) {
    ui.boxes.clear();
    QUELLDATEINAME = c.file;
    SAMPLERATE = c.rate;
    FRAMERATE = c.fps;
    EXPECT_EQ(INFO_PAGE_LEAVE(), c.text);
    // Each non-empty result comes with exactly one box, and an empty result with none.
    EXPECT_EQ(ui.boxes.size(), *c.text ? 1u : 0u);
  }
}

// The argument is the current label, and the result names the other display. "Sample values"
// clears TCVALUE and "TC values" sets it.
TEST_F(InfoPage, TimeSwitchNamesTheNextDisplay) {
  EXPECT_EQ(TIME_DISPLAY_TOGGLE("Sample values"), "TC values");
  EXPECT_FALSE(TCVALUE);
  EXPECT_EQ(TIME_DISPLAY_TOGGLE("TC values"), "Sample values");
  EXPECT_TRUE(TCVALUE);
}
