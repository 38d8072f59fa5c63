// Timecode texts to sample counts and back: round trips over every rate
// pair the program accepts, the AES31 form with sample remainders, clamps
// of out-of-range fields with their status texts, bad texts, and the
// millisecond conversions.
#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "model/konstanten.h"
#include "model/timecode.h"
#include "support/recording_ui.h"

using namespace model;

namespace {

// Session rates and options as a test sets them; restored afterwards.
class SessionRates {
 public:
  SessionRates(int32_t rate, int32_t fr, bool tolerant = true)
      : rate_(SAMPLERATE), fr_(FRAMERATE), tolerant_(BE_TOLERANT), fi_(FRAMERATE_INDICATOR),
        si_(SAMPLERATE_INDICATOR) {
    SAMPLERATE = rate;
    FRAMERATE = fr;
    BE_TOLERANT = tolerant;
  }
  ~SessionRates() {
    SAMPLERATE = rate_;
    FRAMERATE = fr_;
    BE_TOLERANT = tolerant_;
    FRAMERATE_INDICATOR = fi_;
    SAMPLERATE_INDICATOR = si_;
  }

 private:
  int32_t rate_, fr_;
  bool tolerant_;
  char fi_, si_;
};

std::string two(int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); }
std::string four(int64_t v) {
  std::string s = std::to_string(v);
  return std::string(s.size() < 4 ? 4 - s.size() : 0, '0') + s;
}

// A canonical AES31 text with "." and "/" as indicators.
std::string aes(int64_t h, int64_t m, int64_t s, int64_t f, int64_t r) {
  return two(h) + "." + two(m) + "." + two(s) + "." + two(f) + "/" + four(r);
}

// Exact length of frame f at the given rates.
int64_t frame_length(int64_t f, int64_t rate, int64_t fr) {
  return FRAME_START(f + 1, rate, fr) - FRAME_START(f, rate, fr);
}

}  // namespace

// ---- round trips over the accepted rates -------------------------------------

// The twelve sample rates accepted from session headers and the rate
// chooser's further rates, at the frame rates in use.
const int64_t kRates[] = {44056, 44100, 44144, 47952, 48000, 48048, 88111, 88200,
                          88288, 95904, 96000, 96096, 32000, 64000, 176400, 192000};
const int64_t kFrameRates[] = {24, 25, 30, 50, 75};

TEST(TimecodeRoundTrip, CanonicalTextsReadAndWriteBackExactly) {
  testing_support::RecordingUi ui;
  const std::size_t messages_before = LOGMESSAGES.size();
  FRAMERATE_INDICATOR = '.';
  SAMPLERATE_INDICATOR = '/';
  // Every frame of a second, with the first, second and last sample of the
  // frame, at several clock times including hours past 99.
  const std::vector<std::tuple<int64_t, int64_t, int64_t>> clocks = {
      {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {10, 0, 0}, {23, 59, 59}, {24, 51, 19}, {99, 59, 59}, {100, 0, 0}, {123, 4, 5}};
  for (int64_t rate : kRates) {
    for (int64_t fr : kFrameRates) {
      for (const auto& [h, m, s] : clocks) {
        for (int64_t f = 0; f < fr; ++f) {
          const int64_t len = frame_length(f, rate, fr);
          ASSERT_GT(len, 0);
          for (int64_t r : {int64_t{0}, int64_t{1}, len - 1}) {
            const std::string text = aes(h, m, s, f, r);
            const int64_t want = ((h * 3600 + m * 60 + s) * rate) + FRAME_START(f, rate, fr) + r;
            const int64_t got = WANDEL_TC_AT(text, rate, fr);
            ASSERT_EQ(got, want) << text << " at " << rate << "/" << fr;
            ASSERT_EQ(CODE, 0) << text;
            ASSERT_EQ(WANDEL_SAMPLESTOTC_AT(true, got, rate, fr), text) << rate << "/" << fr;
          }
        }
      }
    }
  }
  // Canonical texts need no clamp, and canonical positions no message.
  EXPECT_TRUE(ui.panel0.empty()) << ui.panel0.front();
  EXPECT_EQ(LOGMESSAGES.size(), messages_before);
}

TEST(TimecodeRoundTrip, SamplesAroundEveryFrameBoundaryWriteAndReadBack) {
  FRAMERATE_INDICATOR = '.';
  SAMPLERATE_INDICATOR = '/';
  for (int64_t rate : kRates) {
    for (int64_t fr : kFrameRates) {
      const int64_t base = (5 * 3600 + 6 * 60 + 7) * rate;
      for (int64_t f = 0; f <= fr; ++f) {
        const int64_t start = base + FRAME_START(f, rate, fr);
        for (int64_t pos : {start - 1, start, start + 1}) {
          const std::string text = WANDEL_SAMPLESTOTC_AT(true, pos, rate, fr);
          ASSERT_EQ(WANDEL_TC_AT(text, rate, fr), pos) << text << " at " << rate << "/" << fr;
          // The plain form drops the remainder: it names the frame's start.
          const std::string plain = WANDEL_SAMPLESTOTC_AT(false, pos, rate, fr);
          const int64_t named = WANDEL_TC_AT(plain, rate, fr);
          const int64_t in_second = (pos - base + rate) % rate;
          ASSERT_LE(named, pos) << plain;
          ASSERT_GT(named + frame_length(FRAME_OF(in_second, rate, fr), rate, fr), pos) << plain;
        }
      }
    }
  }
}

TEST(TimecodeRoundTrip, SessionRatesGiveTheSameAsExplicitRates) {
  for (int64_t rate : kRates) {
    for (int64_t fr : kFrameRates) {
      SessionRates session(static_cast<int32_t>(rate), static_cast<int32_t>(fr));
      const std::string text = aes(12, 34, 56, fr - 1, 0);
      EXPECT_EQ(WANDEL_TC(text), WANDEL_TC_AT(text, rate, fr));
      EXPECT_EQ(FRAME_SAMPLES, rate / fr);
      const int64_t pos = WANDEL_TC(text) + 3;
      EXPECT_EQ(WANDEL_SAMPLESTOTC(true, pos, rate), WANDEL_SAMPLESTOTC_AT(true, pos, rate, fr));
    }
  }
}

// ---- the frame rule ------------------------------------------------------------

TEST(FrameRule, EverySampleOfASecondLiesInTheFrameItNames) {
  for (auto [rate, fr] : {std::pair<int64_t, int64_t>{44100, 24}, {48000, 25}, {88111, 75}, {44056, 30}, {47952, 50}}) {
    int64_t previous = 0;
    for (int64_t pos = 0; pos < rate; ++pos) {
      const int64_t f = FRAME_OF(pos, rate, fr);
      ASSERT_LT(f, fr);
      ASSERT_LE(FRAME_START(f, rate, fr), pos);
      ASSERT_GT(FRAME_START(f + 1, rate, fr), pos);
      ASSERT_TRUE(f == previous || f == previous + 1);
      previous = f;
    }
    EXPECT_EQ(previous, fr - 1);
    EXPECT_EQ(FRAME_START(fr, rate, fr), rate);
  }
}

TEST(FrameRule, RatesThatAreMultiplesOfTheFrameRateKeepWholeFrameLengths) {
  for (int64_t f = 0; f <= 25; ++f) EXPECT_EQ(FRAME_START(f, 48000, 25), f * 1920);
  EXPECT_EQ(FRAME_OF(1919, 48000, 25), 0);
  EXPECT_EQ(FRAME_OF(1920, 48000, 25), 1);
}

// ---- the examples of the reader and the writer --------------------------------

struct ReadCase {
  int32_t rate, fr;
  const char* text;
  int64_t samples;
  const char* status;  // last status text, "" when none
};

const ReadCase kReadCases[] = {
    ReadCase{48000, 25, "01:00:00:00", 172800000, ""},
    ReadCase{48000, 25, "00:00:01:00", 48000, ""},
    ReadCase{48000, 25, "00:00:00:24", 46080, ""},
    ReadCase{48000, 25, "00|00|01|00/0100", 48100, ""},
    ReadCase{48000, 25, "00:75:00:00", 59LL * 60 * 48000, "value of minutes to high!"},
    ReadCase{48000, 25, "00:00:75:00", 59LL * 48000, "value of seconds to high!"},
    ReadCase{48000, 25, "00:00:00:30", 46080, "value of frames to high!"},
    // Frames are two characters: a third digit is the separator's place.
    ReadCase{48000, 25, "00:00:00:123", 12 * 1920, ""},
    // Past 24:51:18 the count no longer fits 32 bits.
    ReadCase{48000, 25, "24:51:19:00", (24LL * 3600 + 51 * 60 + 19) * 48000, ""},
    ReadCase{48000, 25, "100:00:00:00", 100LL * 3600 * 48000, ""},
    ReadCase{48000, 25, "1000:00:00:00", 1000LL * 3600 * 48000, ""},
    // 44100 Hz is no multiple of 24 frames: a second is still 44100 samples.
    ReadCase{44100, 24, "10:00:00:00", 1587600000, ""},
    ReadCase{44100, 24, "00:00:00:23", 42262, ""},
    // Frame 24 at 24 frames per second, as an older writer made it.
    ReadCase{44100, 24, "00:00:00:24/0011", 42262 + 11, "value of frames to high!"},
    // Only the low 8 bits of FRAMERATE count.
    ReadCase{48000, 256 + 25, "00:00:00:24", 46080, ""}};

TEST(TimecodeRead, GivesTheCountAndTheClampMessage) {
  for (const ReadCase& c : kReadCases) {
    testing_support::RecordingUi ui;
    SessionRates session(c.rate, c.fr);
    EXPECT_EQ(WANDEL_TC(c.text), c.samples) << c.text << " at " << c.rate << "/" << c.fr;
    if (*c.status) {
      ASSERT_FALSE(ui.panel0.empty()) << c.text;
      EXPECT_EQ(ui.panel0.back(), c.status) << c.text;
    } else {
      EXPECT_TRUE(ui.panel0.empty()) << c.text;
    }
  }
}

struct WriteCase {
  int32_t framerate;  // the session's FRAMERATE
  bool indicators;
  int64_t samples;
  int64_t rate;
  const char* text;
};

const WriteCase kWriteCases[] = {
    WriteCase{25, false, 0, 48000, "00:00:00:00"},
    WriteCase{25, false, 172800000, 48000, "01:00:00:00"},
    WriteCase{25, true, 48000LL * 3600 + 1000, 48000, "01.00.00.00/1000"},
    // Rate 0 counts as 44100 Hz, FRAMERATE 0 as 25 frames.
    WriteCase{25, false, 44100, 0, "00:00:01:00"},
    WriteCase{0, false, 1764, 44100, "00:00:00:01"},
    // The last samples of a second at 44100/24 are in frame 23.
    WriteCase{24, true, 44099, 44100, "00.00.00.23/1837"},
    WriteCase{24, false, 1587600000, 44100, "10:00:00:00"},
    WriteCase{25, false, 256LL * 3600 * 48000, 48000, "256:00:00:00"},
    WriteCase{25, true, 9223372036854775807LL, 48000, "53375995583.39.01.04/0127"}};

TEST(TimecodeWrite, GivesTheText) {
  for (const WriteCase& c : kWriteCases) {
    SessionRates session(48000, c.framerate);
    FRAMERATE_INDICATOR = '.';
    SAMPLERATE_INDICATOR = '/';
    EXPECT_EQ(WANDEL_SAMPLESTOTC(c.indicators, c.samples, c.rate), c.text) << c.samples << " at " << c.rate;
  }
}

// The fields worked out in 128 bits, as a check of the writer's 64-bit
// arithmetic near the largest rates and counts.
std::string wide_timecode(int64_t samples, int64_t rate, int64_t fr) {
  using i128 = __int128;
  i128 c = samples;
  const i128 h = c / (static_cast<i128>(rate) * 3600);
  c -= h * rate * 3600;
  const i128 m = c / (static_cast<i128>(rate) * 60);
  c -= m * rate * 60;
  const i128 s = c / rate;
  c -= s * rate;
  const i128 f = ((c + 1) * fr - 1) / rate;
  const auto two = [](i128 v) { return (v < 10 ? "0" : "") + std::to_string(static_cast<int64_t>(v)); };
  return two(h) + ":" + two(m) + ":" + two(s) + ":" + two(f);
}

TEST(TimecodeWrite, LargeRatesAndCountsKeepEveryField) {
  const int64_t narrow = INT64_C(1) << 31;
  for (int64_t rate : {INT64_C(48000), narrow - 1, narrow, narrow + 1, INT64_C(1) << 40})
    for (int64_t fr : {INT64_C(25), narrow - 1, narrow})
      for (int64_t samples : {INT64_C(0), rate - 1, rate * 3599 + rate / 2, INT64_MAX - 1, INT64_MAX})
        EXPECT_EQ(WANDEL_SAMPLESTOTC_AT(false, samples, rate, fr), wide_timecode(samples, rate, fr))
            << samples << " at " << rate << "/" << fr;
}

TEST(TimecodeWriteNegative, ACountBeforeZeroIsOnTheDayClockAndCollected) {
  const std::size_t before = LOGMESSAGES.size();
  FRAMERATE_INDICATOR = '.';
  SAMPLERATE_INDICATOR = '/';
  EXPECT_EQ(WANDEL_SAMPLESTOTC_AT(true, -1920, 48000, 25), "23.59.59.24/0000");
  EXPECT_EQ(WANDEL_SAMPLESTOTC_AT(false, -1, 48000, 25), "23:59:59:24");
  EXPECT_EQ(WANDEL_SAMPLESTOTC_AT(true, INT64_MIN, 48000, 25).size(), 16u);
  ASSERT_EQ(LOGMESSAGES.size(), before + 3);
  EXPECT_EQ(LOGMESSAGES[before], "negative time: -1920");
  EXPECT_EQ(LOGMESSAGES[before + 1], "negative time: -1");
  LOGMESSAGES.resize(before);
}

// ---- missing rates and bad texts -------------------------------------------------

TEST(TimecodeRates, WithoutRatesTheReaderGivesZeroUnlessTolerant) {
  {
    SessionRates session(48000, 0, false);
    FRAME_SAMPLES = 7;
    EXPECT_EQ(WANDEL_TC("00:00:01:00"), 0);
    EXPECT_EQ(FRAME_SAMPLES, 7);
  }
  {
    SessionRates session(0, 25, false);
    EXPECT_EQ(WANDEL_TC("00:00:01:00"), 0);
  }
  {
    SessionRates session(0, 0, true);  // 25 frames, 48000 Hz
    EXPECT_EQ(WANDEL_TC("00:00:01:01"), 48000 + 1920);
    EXPECT_EQ(FRAME_SAMPLES, 1920);
    EXPECT_EQ(SAMPLERATE, 0);
    EXPECT_EQ(FRAMERATE, 0);
  }
}

struct BadText {
  const char* text;
  int64_t samples;   // at 48000 Hz, 25 frames
  int32_t code;      // position of the first bad character in the text
  const char* status;
};

const BadText kBadTexts[] = {
    BadText{"", 0, 1, ""},
    BadText{"1", 1LL * 3600 * 48000, 2, ""},          // minutes missing
    BadText{"01:02", (3600LL + 120) * 48000, 6, ""},  // seconds missing
    BadText{"ab:cd:ef:gh", 0, 1, ""},
    BadText{"00:xx:01:00", 48000, 4, ""},
    BadText{"-1:00:00:00", 0, 1, ""},
    BadText{"00:-5:00:00", 0, 4, ""},
    BadText{"00:00:01:00/ab12", 48000, 13, ""},
    BadText{"00:00:01:00/", 48000, 0, ""},
    BadText{"99999999999999999999:00:00:00", 0, 19, ""},
    BadText{"99999999999:00:00:00", 9223372036854775807LL / (3600 * 48000) * 3600 * 48000, 0,
            "value of hours to high!"},
    BadText{"00:99:99:99", (59LL * 60 + 59) * 48000 + 24 * 1920, 0, "value of frames to high!"}};

TEST(TimecodeBadText, FieldsThatAreNoNumbersCountAsZero) {
  for (const BadText& c : kBadTexts) {
    testing_support::RecordingUi ui;
    SessionRates session(48000, 25);
    EXPECT_EQ(WANDEL_TC(c.text), c.samples) << '"' << c.text << '"';
    EXPECT_EQ(CODE, c.code) << '"' << c.text << '"';
    if (*c.status) {
      ASSERT_FALSE(ui.panel0.empty()) << c.text;
      EXPECT_EQ(ui.panel0.back(), c.status) << c.text;
    }
  }
}

// ---- milliseconds -----------------------------------------------------------------

TEST(Milliseconds, ToSamplesRoundsToNearestEven) {
  struct {
    double ms;
    int32_t rate;
    int64_t samples;
  } cases[] = {
      {10, 48000, 480},
      {2.5, 1000, 2},
      {3.5, 1000, 4},
      {-2.5, 1000, -2},
      // Ten hours at 96 kHz pass the 32-bit range.
      {36000000, 96000, 3456000000LL},
      // Single precision would be 24 samples off here.
      {36000000.5, 48000, 1728000024LL},
      {0.0104, 48000, 0},
      {0.0105, 48000, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(WANDEL_MS(c.ms, c.rate), c.samples) << c.ms << " ms at " << c.rate;
}

TEST(Milliseconds, FromSamplesHasFourDecimalsInNineCharacters) {
  EXPECT_EQ(WANDEL_SAMPLESTO_MS(48000, 48000), "1000.0000");
  EXPECT_EQ(WANDEL_SAMPLESTO_MS(1, 48000), "   0.0208");
  EXPECT_EQ(WANDEL_SAMPLESTO_MS(0, 44100), "   0.0000");
  EXPECT_EQ(WANDEL_SAMPLESTO_MS(172800000, 48000), "3600000.0000");
  EXPECT_EQ(WANDEL_SAMPLESTO_MS(-48, 48000), "  -1.0000");
  // Past the 64-bit range of samples x 1000 the value is still right.
  EXPECT_EQ(WANDEL_SAMPLESTO_MS(96000000000000000LL, 96000), "1000000000000000.0000");
}

// The double samples * 1000 / rate, printed with four decimals and padded
// to nine characters: the reckoning the milliseconds must match however
// they are formed.
std::string MsOfTheDouble(int64_t samples, int32_t rate) {
  const double ms = static_cast<double>(static_cast<__int128>(samples) * 1000) / rate;
  char buf[512];
  const auto r = std::to_chars(buf, buf + sizeof buf, ms, std::chars_format::fixed, 4);
  std::string text(buf, r.ptr);
  if (text.size() < 9) text.insert(0, 9 - text.size(), ' ');
  return text;
}

TEST(Milliseconds, FromSamplesAreTheDoublesDigitsAtEveryRate) {
  // Rates whose quotients end in thirds, sevenths, halves of a
  // ten-thousandth and more, and counts from one sample to days past the
  // 40-bit range of ten-thousandths, where the double's own rounding
  // decides.
  const int32_t rates[] = {1, 3, 7, 8000, 11025, 22050, 32000, 44100, 47952, 48000, 48048, 88200, 96000, 192000, 2'000'003};
  std::mt19937_64 random(97);
  for (const int32_t rate : rates) {
    std::vector<int64_t> counts = {1, 2, 5, rate - 1, rate, rate + 1, int64_t{rate} * 3600 * 24,
                                   (int64_t{1} << 39) - 1, int64_t{1} << 39, (int64_t{1} << 40) * rate / 10'000'000};
    for (int i = 0; i < 2000; ++i) counts.push_back(static_cast<int64_t>(random() % (uint64_t{1} << (8 + i % 32))));
    // Counts whose ten-thousandths lie at a half, or within a hair of it.
    for (int64_t k = 1; k < 400; k += 7) {
      const int64_t m = k * 1'234'567;
      const int64_t near_half = (2 * m + 1) * rate / 20'000'000;
      for (int64_t d = -2; d <= 2; ++d) counts.push_back(near_half + d);
    }
    for (const int64_t n : counts) {
      if (n < 0) continue;
      EXPECT_EQ(WANDEL_SAMPLESTO_MS(n, rate), MsOfTheDouble(n, rate)) << n << " samples at " << rate;
    }
  }
}

// ---- any text ---------------------------------------------------------------------

TEST(TimecodeAnyText, NeverFailsAndNeverGoesNegative) {
  testing_support::RecordingUi ui;
  SessionRates session(44100, 24);
  // Texts of timecode characters, digits and junk, of every short length.
  const std::string alphabet = "0123456789:./|- \t+$x&%\xff";
  std::mt19937 random(20261212);
  for (int i = 0; i < 20000; ++i) {
    std::string text(random() % 24, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    const int64_t samples = WANDEL_TC(text);
    ASSERT_GE(samples, 0) << text;
    ASSERT_GE(CODE, 0) << text;
    ASSERT_LE(CODE, static_cast<int32_t>(text.size()) + 1) << text;
    // Whatever was read is a position the writer can show and read back.
    ASSERT_EQ(WANDEL_TC(WANDEL_SAMPLESTOTC_AT(true, samples, 44100, 24)), samples) << text;
  }
}

// ---- the two-digit form -------------------------------------------------------------

// An eleven-character timecode ("hh:mm:ss:ff", any characters between the
// fields) is read as its fields stand. Four zeros of remainder after it send
// the same text through the field by field reading: count, CODE and
// messages agree, clamped fields, bad characters and digit separators alike.
TEST(TimecodeTwoDigitForm, ReadsAsTheFieldByFieldReading) {
  const std::string alphabet = "0123456789:;. x";
  testing_support::RecordingUi ui;
  std::mt19937 random(20261215);
  int plain = 0;
  for (int i = 0; i < 40000; ++i) {
    std::string text(11, '0');
    for (std::size_t k = 0; k < text.size(); ++k) {
      const bool field = k % 3 != 2;
      // Mostly digits in the fields and separators between them.
      if (random() % 8 != 0) text[k] = field ? static_cast<char>('0' + random() % 10) : ":;."[random() % 3];
      else text[k] = alphabet[random() % alphabet.size()];
    }
    // Hours of three digits and more run on; the remainder would join them.
    if (std::isdigit(static_cast<unsigned char>(text[0])) && std::isdigit(static_cast<unsigned char>(text[1])) &&
        std::isdigit(static_cast<unsigned char>(text[2])))
      continue;
    for (const auto& [rate, fr] : {std::pair<int64_t, int64_t>{48000, 25}, {44100, 30}, {192000, 24}}) {
      ui.panel0.clear();
      const int64_t got = WANDEL_TC_AT(text, rate, fr);
      const int32_t code = CODE;
      const std::vector<std::string> messages = ui.panel0;
      ui.panel0.clear();
      const int64_t want = WANDEL_TC_AT(text + "0000", rate, fr);
      ASSERT_EQ(got, want) << text << " at " << rate << "/" << fr;
      ASSERT_EQ(code, CODE) << text;
      ASSERT_EQ(messages, ui.panel0) << text;
    }
    plain += text.find_first_not_of("0123456789:;.") == std::string::npos ? 1 : 0;
  }
  EXPECT_GT(plain, 10000);
}

// The sum of a timecode at a large rate or with many hours keeps to 64 bits
// whichever way it is counted: the same as the exact sum up to the largest
// count, which it then stays at with "value of hours to high!".
TEST(TimecodeTwoDigitForm, LargeHoursAndRatesGiveTheExactSum) {
  const int64_t rates[] = {48000, INT64_C(1) << 31, (INT64_C(1) << 31) + 1, INT64_C(1) << 40};
  const int64_t hours[] = {10, 99, 999999, 1000000, 1000001, 2562047788, 3000000000};
  for (const int64_t rate : rates) {
    for (const int64_t h : hours) {
      const std::string text = std::to_string(h) + ":59:59:24/9999";
      testing_support::RecordingUi ui;
      const int64_t got = WANDEL_TC_AT(text, rate, 25);
      const __int128 exact = static_cast<__int128>(h) * 3600 * rate + static_cast<__int128>(3599) * rate +
                             static_cast<__int128>(24) * rate / 25 + 9999;
      if (exact <= INT64_MAX) {
        EXPECT_EQ(got, static_cast<int64_t>(exact)) << text << " at " << rate;
        EXPECT_TRUE(ui.panel0.empty()) << text << " at " << rate;
      } else {
        EXPECT_LE(got, INT64_MAX) << text;
        EXPECT_GT(static_cast<__int128>(got) + static_cast<__int128>(rate) * 3600, INT64_MAX) << text;
        ASSERT_FALSE(ui.panel0.empty()) << text << " at " << rate;
        EXPECT_EQ(ui.panel0.back(), "value of hours to high!") << text;
      }
    }
  }
}
