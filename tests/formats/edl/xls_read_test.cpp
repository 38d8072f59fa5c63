// The xls cue list reader over cue lists made here: record layout, rates,
// the one- and two-sample rounding rule, names, short files and records,
// NUL bytes inside fields.
#include <gtest/gtest.h>

#include <algorithm>

#include "formats/edl/xls_read.h"
#include "model/konstanten.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

using namespace model;

namespace {

// Pads with spaces up to n; a longer string is cut to n, so each field keeps its fixed width.
std::string pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

// One 234-byte cue record.
std::string cue(const std::string& number, const std::string& a_in, const std::string& a_out,
                const std::string& b_in, const std::string& b_out) {
  // The widths 6+12+12+12+98+12+12+70 add up to 234. That puts the number at 0, A in at 18, A out
  // at 30, B in at 140 and B out at 152; the check below catches a width change.
  std::string r = pad(number, 6) + std::string(12, 'x') + pad(a_in, 12) + pad(a_out, 12) + std::string(98, 'y') +
                  pad(b_in, 12) + pad(b_out, 12) + std::string(70, 'z');
  EXPECT_EQ(r.size(), 234u);
  return r;
}

// Members are built in declaration order, so the temp dir and the recording UI exist before the
// constructor body loads through them.
struct Loaded {
  testing_support::TempDir dir;
  testing_support::RecordingUi ui;
  frame::Outcome outcome;
  Loaded(const std::string& bytes, std::optional<std::pair<int, int>> rates = std::nullopt) {
    // The reader writes global state, so each load starts from reset globals and an empty message
    // log.
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    // Queued before the load so the rate request gets this answer; with none queued, the first
    // test expects 48000 and 25.
    if (rates) ui.rate_answers.push_back(rates);
    outcome = edl::LOAD_XLS(dir.write("cues.xls", bytes));
  }
  // Only the first track's clips, in list order.
  std::vector<EVENTZEIGER> clips() const {
    std::vector<EVENTZEIGER> v;
    if (ANFANGTRACKZEIGER)
      for (EVENTZEIGER e = ANFANGTRACKZEIGER->CLIPLISTE; e; e = e->NEXT) v.push_back(e);
    return v;
  }
  bool collected(const std::string& prefix) const {
    // rfind at position 0 can match only at the start, which makes this a prefix test.
    return std::any_of(LOGMESSAGES.begin(), LOGMESSAGES.end(),
                       [&](const std::string& m) { return m.rfind(prefix, 0) == 0; });
  }
};

TEST(XlsRead, TwoCuesOneTrackOneOfflineEntry) {
  // "HEAD!" is five bytes ahead of the first record, and the reader trims the blanks around " 7 ".
  Loaded l("HEAD!" + cue("12", "01:00:00:00", "01:00:10:00", "00:00:05:00", "00:00:15:00") +
           cue(" 7 ", "00:00:01:00", "00:00:02:00", "00:00:01:00", "00:00:02:00"));
  ASSERT_EQ(l.outcome, frame::Outcome::Done);
  ASSERT_EQ(l.ui.rate_requests.size(), 1u);
  EXPECT_EQ(l.ui.rate_requests[0].caption, "Select samplerate and framerate:");
  EXPECT_EQ(SAMPLERATE, 48000);
  EXPECT_EQ(FRAMERATE, 25);
  ASSERT_NE(ANFANGTRACKZEIGER, nullptr);
  EXPECT_EQ(ANFANGTRACKZEIGER->NAME, "empty");
  EXPECT_EQ(ANFANGTRACKZEIGER->NEXT, nullptr);
  auto clips = l.clips();
  ASSERT_EQ(clips.size(), 2u);
  EXPECT_EQ(clips[0]->NAME, "7") << "sorted by start; blanks around the number go";
  EXPECT_EQ(clips[1]->NAME, "12");
  // At 48000 Hz and 25 fps, 01:00:00:00 is 3600 s × 48000 = 172800000. PLAYIN and PLAYOUT come
  // from the A fields, RECIN and RECOUT from the B fields (5 s = 240000, 15 s = 720000).
  EXPECT_EQ(clips[1]->PLAYIN, 172800000);
  EXPECT_EQ(clips[1]->PLAYOUT, 173280000);
  EXPECT_EQ(clips[1]->RECIN, 240000);
  EXPECT_EQ(clips[1]->RECOUT, 720000);
  EXPECT_EQ(clips[0]->DATEIID, clips[1]->DATEIID);
  ASSERT_NE(ANFANG_DATEI_ZEIGER, nullptr);
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->NEXT, nullptr) << "one media entry for every cue";
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->OFFLINE, 1);
  EXPECT_EQ(HARDCUTS, 4);
  MARKERZEIGER m = ANF_MARK_ZEIGER;
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->TYP, "Cycle Marker");
  // The marker spans B in to B out: 720000 − 240000 = 480000. Markers stay in record order, unlike
  // the clips, which are sorted by start.
  EXPECT_EQ(m->POSITION, 240000);
  EXPECT_EQ(m->LENGTH, 480000);
  EXPECT_EQ(m->NAME, "12");
  EXPECT_EQ(m->INDEX, 1);
  ASSERT_NE(m->NEXT, nullptr);
  EXPECT_EQ(m->NEXT->NAME, "7");
  EXPECT_EQ(MARKERANZAHL, 2);
  // In both cues A and B have equal lengths, so no rounding message is logged.
  EXPECT_TRUE(LOGMESSAGES.empty());
  // The completion: the Info page, but no offline search for the "*"
  // entry, no "loaded!" and no progress reset.
  EXPECT_GT(OFFLINE_FILES, 0);
  EXPECT_EQ(l.ui.offline_searches, 0);
  EXPECT_EQ(l.ui.info_pages, 1);
  EXPECT_TRUE(l.ui.panel2.empty());
  ASSERT_FALSE(l.ui.progress_values.empty());
  EXPECT_NE(l.ui.progress_values.back(), 0);
  EXPECT_EQ(l.ui.panel0.back(), "... " + l.dir.file("cues.xls") + " is loaded");
  EXPECT_EQ(l.ui.captions.back(), "Quarvelintor7 .. cues.xls");
}

struct RoundCase {
  // So at rate 50 one frame is 2 samples, and at 75 it is 3.
  int rate;  // one frame at 25 fps is rate / 25 samples
  int64_t playout;
  bool message;
};

class XlsRounding : public testing::TestWithParam<RoundCase> {};

// A is one frame longer than B: 2 samples are rounding, 3 are not.
TEST_P(XlsRounding, SmallDifferencesFollowTheSource) {
  const RoundCase& c = GetParam();
  // A runs 2 frames, B 1. At rate 50, A out is 4 and B is 2 long; a 2-sample gap counts as
  // rounding, so PLAYOUT follows B: 0 + 2 = 2. At rate 75, A out is 6 and B is 3 long; 3 samples
  // is more than rounding, so PLAYOUT keeps A's 6 and a message is logged.
  Loaded l("HEAD!" + cue("1", "00:00:00:00", "00:00:00:02", "00:00:00:00", "00:00:00:01"),
           std::make_pair(c.rate, 25));
  auto clips = l.clips();
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(clips[0]->PLAYOUT, c.playout);
  EXPECT_EQ(l.collected("Loading: Resampling at "), c.message) << (LOGMESSAGES.empty() ? "" : LOGMESSAGES[0]);
}

INSTANTIATE_TEST_SUITE_P(Cases, XlsRounding,
                         testing::Values(RoundCase{50, 2, false}, RoundCase{75, 6, true}));

TEST(XlsRead, ShortFilesAndBrokenRecords) {
  // Five bytes is the header alone, so none of these holds a record.
  for (const std::string& bytes : {std::string(), std::string("ab"), std::string("12345")}) {
    Loaded l(bytes);
    ASSERT_EQ(l.outcome, frame::Outcome::Done);
    ASSERT_NE(ANFANGTRACKZEIGER, nullptr);
    EXPECT_EQ(ANFANGTRACKZEIGER->NAME, "empty");
    EXPECT_TRUE(l.clips().empty());
    EXPECT_EQ(ANF_MARK_ZEIGER, nullptr);
    EXPECT_TRUE(LOGMESSAGES.empty());
  }
  {
    // A NUL inside a timecode field ends its text there.
    std::string r = cue("3", "00:00:01:00", "00:00:02:00", "00:00:01:00", "00:00:02:00");
    // A in starts at offset 18 (6 + 12), and index 5 of it falls right after "00:00".
    r[18 + 5] = '\0';  // A in reads "00:00", the rest is gone
    Loaded l("HEAD!" + r);
    auto clips = l.clips();
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0]->PLAYIN, 0);
  }
  {
    // A record cut short: clip and marker all the same, and a message.
    const std::string full = cue("4", "00:00:01:00", "00:00:02:00", "00:00:01:00", "00:00:02:00");
    // 40 bytes cover the number, A in (18–29) and part of A out. The B fields get no bytes, so
    // they read as empty and RECOUT is 0, while PLAYIN is 1 s = 48000.
    Loaded l("HEAD!" + full.substr(0, 40));
    auto clips = l.clips();
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0]->PLAYIN, 48000);
    EXPECT_EQ(clips[0]->RECOUT, 0) << "fields with no bytes read as empty timecodes";
    EXPECT_NE(ANF_MARK_ZEIGER, nullptr);
    EXPECT_TRUE(l.collected("Loading: xls record cut short: 4"));
  }
}

}  // namespace
