// The CMX reader on hand-made lists: cuts, dissolve and wipe pairs, black,
// channels, comments, gains, "NONE" edits, video edits as cycle markers,
// the three source tables, bad lines, and the Open and Import commands with
// several files, an offset, cancels and header errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "cmx_lists.h"
#include "formats/edl/aes31_read.h"
#include "formats/edl/aes31_write.h"
#include "formats/edl/cmx_read.h"
#include "formats/frame/frame_text.h"
#include "model/byte_source.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/timecode.h"
#include "model/ui_port.h"
#include "support/list_check.h"
#include "support/media_tools.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

using namespace model;
using testing_support::CmxLines;
using testing_support::RecordingUi;
using testing_support::TempDir;

namespace {

// Times in these tests are in samples at the fixture's default 48000 Hz. One hour of record time
// is 172800000 samples, so "01:00:02:00" is kHour + 2 * kSec.
constexpr int64_t kHour = INT64_C(3600) * 48000;
constexpr int64_t kSec = 48000;
// One frame at 25 fps and 48000 Hz is 48000 / 25 = 1920 samples. These constants hold only for
// lists read at those rates, and rows read at other rates spell out their own numbers.
constexpr int64_t kFrame = 1920;

// Fixture for every reader and command test. The reader keeps its lists, counters and options in
// globals, so each test starts from a reset session with one fixed set of CMX options, and
// TearDown clears what the command tests leave set.
class Cmx : public ::testing::Test {
 protected:
  // Options are set after RESET_VARIABLEN, so each test sees the same values whatever the reset
  // leaves. dir is a member built before SetUp runs, so its path is ready for QUELLPFAD.
  void SetUp() override {
    RESET_VARIABLEN();
    // Several tests compare the whole log, so messages from an earlier test must not remain.
    LOGMESSAGES.clear();
    CMX_SET_MARKER = true;
    CMX_SET_AUDIOCLIP = true;
    CMX_SET_ORIGIN_AUDIO = true;
    CMX_SET_USESOURCETABLE = false;
    CMX_USECLIPNAMESASFILENAMES = true;
    CMX_SOURCETC_IS_BWFTC = false;
    CMX_SAVE_WITH_BWFTC = false;
    BE_TOLERANT = false;
    PREFIX_IMPORT = false;
    DUMMYST = "/nonexistent/DUMMY.WAV";
    QUELLPFAD = dir.path();
    // These match kSec and kFrame, and read sets them again for each list it parses.
    SAMPLERATE = 48000;
    FRAMERATE = 25;
  }
  // CANCEL_REQUESTED is raised by the cancel test's pump hook. Clearing it here keeps a later test
  // from starting out cancelled.
  void TearDown() override {
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    EDL_IS_LOADED = 0;
    CANCEL_REQUESTED = false;
  }

  // Parses text directly, without the file dialogs or window steps of LOAD_CMX. The ASSERT only
  // returns from this helper, so the caller keeps running after a failed read, and callers that
  // set an option around read still restore it.
  static void read(const std::string& text, int32_t rate = 48000, int32_t fps = 25) {
    RESET_VARIABLEN();
    SAMPLERATE = rate;
    FRAMERATE = fps;
    ASSERT_TRUE(edl::READ_CMX(text, false));
  }
  // A 1-based walk: track(3) steps twice from the head. Both i = 0 and i = 1 give the first track,
  // and any i past the end gives nullptr.
  static TRACKZEIGER track(int i) {
    TRACKZEIGER t = ANFANGTRACKZEIGER;
    while (t != nullptr && --i > 0) t = t->NEXT;
    return t;
  }
  // A null track gives an empty vector, so clips(track(n)) for a track that was never made counts
  // zero clips instead of failing.
  static std::vector<EVENTZEIGER> clips(TRACKZEIGER t) {
    std::vector<EVENTZEIGER> v;
    for (EVENTZEIGER c = t ? t->CLIPLISTE : nullptr; c != nullptr; c = c->NEXT) v.push_back(c);
    return v;
  }
  // Fields are joined with two spaces and the timecodes with one, not in the column layout of
  // cmx_lists.h, so the tests require the reader to take both layouts. A transition with its
  // length is passed as one tr string, such as "D    025".
  static std::string edit(const std::string& n, const std::string& reel, const std::string& ch, const std::string& tr,
                          const std::string& s1, const std::string& s2, const std::string& r1, const std::string& r2) {
    return n + "  " + reel + "  " + ch + "  " + tr + "  " + s1 + " " + s2 + " " + r1 + " " + r2;
  }

  // Made per test, so the lists one test writes and the QUELLPFAD it uses never meet another
  // test's.
  TempDir dir;
  RecordingUi ui;
};

// Reads the shared sample list, whose forms each map to expectations below.
TEST_F(Cmx, SampleListBuildsTracksClipsFadesGainsAndMarkers) {
  read(testing_support::CmxSampleList());
  EXPECT_EQ(EDL_VERSION, "CMX EDL");
  EXPECT_EQ(SOURCEEDLNAME, "Sample Reel");
  std::vector<std::string> names;
  // Tracks come in the order their channels first appear in the list. Each is named "Track n" plus
  // the channel as written, and typed by that channel.
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) names.push_back(t->NAME + "/" + t->TYP);
  EXPECT_EQ(names, (std::vector<std::string>{"Track 1 A/AUDIO", "Track 2 A2/AUDIO", "Track 3 V/VIDEO",
                                             "Track 4 A12/AUDIO"}));
  // A: a cut crossfading into the next reel.
  auto a = clips(track(1));
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0]->NAME, "dialog take 1.wav");
  // With CMX_USECLIPNAMESASFILENAMES set, the name from the FROM comment becomes the clip's path
  // after "_/".
  EXPECT_EQ(a[0]->PFAD, "_/dialog take 1.wav");
  // The A1 VOL comment under edit 001 sets this clip's gain, kept as its text "-3.00".
  EXPECT_EQ(a[0]->GAIN, "-3.00");
  EXPECT_EQ(a[0]->PLAYIN, kHour);
  // Edit 002's dissolve of 025 frames runs the outgoing clip one second past its record out of
  // 01:00:02:00. That gives PLAYOUT 3 s, source out 2 s + 1 s = 3 s, and a one-second fade out.
  EXPECT_EQ(a[0]->PLAYOUT, kHour + 3 * kSec);
  EXPECT_EQ(a[0]->RECOUT, 3 * kSec);
  EXPECT_EQ(a[0]->FADEOUT, kSec);
  // The TO CLIP NAME of the dissolve names the incoming clip. That clip starts at the dissolve's
  // record in of 01:00:02:00 and source 10 s, with a matching one-second fade in.
  EXPECT_EQ(a[1]->NAME, "Müsik ½.wav");  // a name beyond ASCII stays as it is
  EXPECT_EQ(a[1]->PFAD, "_/Müsik ½.wav");
  EXPECT_EQ(a[1]->FADEIN, kSec);
  EXPECT_EQ(a[1]->PLAYIN, kHour + 2 * kSec);
  EXPECT_EQ(a[1]->RECIN, 10 * kSec);
  EXPECT_EQ(a[1]->CLIPINDEX, 2);
  // A2: a fade in from black and a gain line.
  auto a2 = clips(track(2));
  ASSERT_EQ(a2.size(), 1u);
  // BL before "D 010" gives no clip. Its 10 frames become a fade in of 10 × 1920 = 19200 samples
  // on the REEL3 clip.
  EXPECT_EQ(a2[0]->FADEIN, 10 * kFrame);
  EXPECT_EQ(a2[0]->PFAD, "_/REEL3");
  ASSERT_NE(track(2)->GAINLISTE, nullptr);
  // The AUDIO GAIN line after edit 003 lands on that edit's track at record time 01:00:01:00. Its
  // value is written with three decimals, unlike the clip gain, which is kept as written.
  EXPECT_EQ(track(2)->GAINLISTE->POSITION, kHour + kSec);
  EXPECT_EQ(track(2)->GAINLISTE->VALUE, "-3.000");
  // A12: a level comment at a source time, then a fade out to black.
  auto a12 = clips(track(4));
  ASSERT_EQ(a12.size(), 1u);
  // Edit 007 is a zero-length cut at 01:00:08:00 followed by a dissolve to BL. The clip of edit
  // 006 grows from 8 s to 9 s with a one-second fade out, and no new clip is made.
  EXPECT_EQ(a12[0]->FADEOUT, kSec);
  EXPECT_EQ(a12[0]->PLAYOUT, kHour + 9 * kSec);
  ASSERT_NE(track(4)->GAINLISTE, nullptr);
  // The level comment gives a source time. 12 frames into a clip whose source starts at 0 and
  // record at 01:00:07:00 is kHour + 7 s + 12 × 1920, and "-INF" is stored as "-160".
  EXPECT_EQ(track(4)->GAINLISTE->POSITION, kHour + 7 * kSec + 12 * kFrame);
  EXPECT_EQ(track(4)->GAINLISTE->VALUE, "-160");
  // V: two edits in falling order give two cycle markers in rising order.
  ASSERT_NE(ANF_MARK_ZEIGER, nullptr);
  ASSERT_NE(ANF_MARK_ZEIGER->NEXT, nullptr);
  // Edit 005 (record in 01:00:03:00) comes after edit 004 (01:00:05:00), yet its marker is first.
  // Each marker is as long as its edit, here one second.
  EXPECT_EQ(ANF_MARK_ZEIGER->POSITION, kHour + 3 * kSec);
  EXPECT_EQ(ANF_MARK_ZEIGER->NEXT->POSITION, kHour + 5 * kSec);
  EXPECT_EQ(ANF_MARK_ZEIGER->TYP, "Cycle Marker");
  EXPECT_EQ(ANF_MARK_ZEIGER->LENGTH, kSec);
  EXPECT_EQ(MARKERANZAHL, 2);
  EXPECT_EQ(CLIPANZAHL, 7);
  EXPECT_EQ(FADEOUTS, 1);
  // PROJSTART and PROJENDE span from the earliest record in to the end of the fade to black of
  // edit 007 at 01:00:09:00.
  EXPECT_EQ(PROJSTART, kHour);
  EXPECT_EQ(PROJENDE, kHour + 9 * kSec);
}

// A table of short one-track lists. Each row gives the fade in, fade out and play out of every
// clip on track 1, in clip order.
TEST_F(Cmx, TransitionsGiveFadesAndCrossfades) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    int32_t rate, fps;
    std::vector<int64_t> fadein, fadeout, playout;  // per clip of track 1
  };
  // t0 to t4 are source times and h0 to h3 record times. A transition row is a zero-length cut on
  // the outgoing reel followed by the incoming line with the same number.
  const std::string t0 = "00:00:00:00", t1 = "00:00:01:00", t2 = "00:00:02:00", t4 = "00:00:04:00";
  // In "wipe", the outgoing clip grows by the wipe's 010 frames, to 2 s + 10 × 1920, and both
  // fades are that long. "length as timecode" reads D 00:00:00:05 as 5 frames.
  const std::string h0 = "01:00:00:00", h1 = "01:00:01:00", h2 = "01:00:02:00", h3 = "01:00:03:00";
  // In "exact frames", 25 frames at 44100 Hz and 24 fps are 25 × 44100 / 24 = 45937.5 samples. The
  // expected value is 45937, not 25 times a rounded frame of 1837 or 1838. In "fade-in continued",
  // edit 002 goes on with the same reel and source at the faded-in clip's end, so the two join
  // into one clip ending at 2 s.
  const std::vector<Case> cases = {
      {"cuts", {edit("001", "R1", "A", "C", t0, t1, h0, h1), edit("002", "R2", "A", "C", t0, t1, h1, h2)},
       48000, 25, {0, 0}, {0, 0}, {kHour + kSec, kHour + 2 * kSec}},
      {"dissolve", {edit("001", "R1", "A", "C", t0, t2, h0, h2), edit("002", "R1", "A", "C", t2, t2, h2, h2),
                    edit("002", "R2", "A", "D    025", t0, t1, h2, h3)},
       48000, 25, {0, kSec}, {kSec, 0}, {kHour + 3 * kSec, kHour + 3 * kSec}},
      {"wipe", {edit("001", "R1", "A", "C", t0, t2, h0, h2), edit("002", "R1", "A", "C", t2, t2, h2, h2),
                edit("002", "R2", "A", "W001 010", t0, t1, h2, h3)},
       48000, 25, {0, 10 * kFrame}, {10 * kFrame, 0}, {kHour + 2 * kSec + 10 * kFrame, kHour + 3 * kSec}},
      {"from black", {edit("001", "BL", "A", "C", t0, t0, h0, h0), edit("001", "R1", "A", "D    012", t0, t1, h0, h1)},
       48000, 25, {12 * kFrame}, {0}, {kHour + kSec}},
      {"to black", {edit("001", "R1", "A", "C", t0, t2, h0, h2), edit("002", "R1", "A", "C", t2, t2, h2, h2),
                    edit("002", "BL", "A", "D    025", t0, t1, h2, h3)},
       48000, 25, {0}, {kSec}, {kHour + 3 * kSec}},
      {"length as timecode", {edit("001", "BL", "A", "C", t0, t0, h0, h0),
                              edit("001", "R1", "A", "D    00:00:00:05", t0, t1, h0, h1)},
       48000, 25, {5 * kFrame}, {0}, {kHour + kSec}},
      // At 44100 Hz and 24 fps a frame is not a whole number of samples:
      // one second and one frame.
      {"exact frames", {edit("001", "BL", "A", "C", t0, t0, h0, h0), edit("001", "R1", "A", "D    025", t0, t4, h0, "01:00:04:00")},
       44100, 24, {44100 + 1837}, {0}, {INT64_C(3600) * 44100 + 4 * 44100}},
      {"fade-in continued", {edit("001", "BL", "A", "C", t0, t0, h0, h0), edit("001", "R1", "A", "D    025", t0, t1, h0, h1),
                             edit("002", "R1", "A", "C", t1, t2, h1, h2)},
       48000, 25, {kSec}, {0}, {kHour + 2 * kSec}},
      {"black audio stays", {edit("001", "BL", "A", "C", t0, t1, h0, h1), edit("002", "R1", "A", "C", t1, t2, h1, h2)},
       48000, 25, {0, 0}, {0, 0}, {kHour + kSec, kHour + 2 * kSec}},
  };
  // Each row goes through read, which resets the session, so rows share no clips, tracks or
  // markers.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = {"TITLE: t"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    read(CmxLines(lines), c.rate, c.fps);
    auto v = clips(track(1));
    // A differing clip count ends the whole test here, not just this row, so v[i] is never
    // compared past the expected vectors.
    ASSERT_EQ(v.size(), c.fadein.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
      EXPECT_EQ(v[i]->FADEIN, c.fadein[i]) << i;
      EXPECT_EQ(v[i]->FADEOUT, c.fadeout[i]) << i;
      EXPECT_EQ(v[i]->PLAYOUT, c.playout[i]) << i;
    }
    // The track's tail is its last clip.
    EXPECT_EQ(track(1)->CLIPLISTE->LAST, v.back());
  }
}

// Picture edits give clips too: CLIPANZAHL counts R1's picture clip and the BL audio clip. A BL
// picture edit gives neither a clip nor a marker, while BL audio stays a clip named after its
// reel.
TEST_F(Cmx, BlackVideoIsDroppedBlackAudioKept) {
  read(CmxLines({"TITLE: t", edit("001", "R1", "V", "C", "00:00:00:00", "00:00:01:00", "01:00:00:00", "01:00:01:00"),
                 edit("002", "BL", "V", "C", "00:00:00:00", "00:00:01:00", "01:00:01:00", "01:00:02:00"),
                 edit("003", "BL", "A", "C", "00:00:00:00", "00:00:01:00", "01:00:01:00", "01:00:02:00")}));
  EXPECT_EQ(clips(track(1)).size(), 1u);
  ASSERT_EQ(clips(track(2)).size(), 1u);
  EXPECT_EQ(clips(track(2))[0]->PFAD, "_/BL");
  EXPECT_EQ(CLIPANZAHL, 2);
  EXPECT_EQ(MARKERANZAHL, 1);  // the black edit gives no marker
}

// Thirteen edits carry twelve distinct channel strings. Each distinct string is its own track, so
// "A12" is not split into A1 and A2, and the final "A" goes back to track 1.
TEST_F(Cmx, EveryChannelStringIsOneTrack) {
  std::vector<std::string> lines = {"TITLE: channels"};
  const std::vector<std::string> channels = {"A", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9", "A12", "AA", "AA/V", "A"};
  int n = 0;
  for (const auto& ch : channels) {
    char num[12];
    // "%06d" gives "000001" to "000013", which fit the 12-byte buffer.
    std::snprintf(num, sizeof num, "%06d", ++n);  // six-digit event numbers
    lines.push_back(edit(num, "A_REEL_NAME_OF_THIRTY_TWO_CHARS_", ch, "C", "00:00:00:00", "00:00:01:00",
                         "01:00:00:00", "01:00:01:00"));
  }
  read(CmxLines(lines));
  EXPECT_EQ(TRACKANZAHL, 12);
  EXPECT_EQ(track(10)->NAME, "Track 10 A12");
  EXPECT_EQ(track(12)->NAME, "Track 12 AA/V");
  // "AA/V" is typed as audio, yet its trailing V still makes a cycle marker, the only one in the
  // list.
  EXPECT_EQ(track(12)->TYP, "AUDIO");
  EXPECT_EQ(clips(track(1)).size(), 2u);  // the last edit goes back to A
  EXPECT_EQ(clips(track(1))[0]->PFAD, "_/A_REEL_NAME_OF_THIRTY_TWO_CHARS_");
  EXPECT_EQ(MARKERANZAHL, 1);  // AA/V ends in V
}

// Bytes a damaged list holds where a reel, a channel or a line end was are
// told: a control byte drops out of every text, so "SR005" with one in it
// reads as another listed reel "SR05"; a channel of no kind makes a track
// of its own; a line end damaged into "*" runs an edit line into the
// comment before it, and the edit is not read.
TEST_F(Cmx, DamagedReelsChannelsAndLineEndsAreTold) {
  // e1 and e2 sit one second apart on the record side, with reels one byte apart ("SR05" and
  // "SR005").
  const std::string e1 = edit("001", "SR05", "A", "C", "00:00:00:00", "00:00:01:00", "01:00:00:00", "01:00:01:00");
  const std::string e2 = edit("002", "SR005", "A", "C", "00:00:00:00", "00:00:01:00", "01:00:01:00", "01:00:02:00");
  struct Case {
    const char* name;
    std::string body;
    std::vector<std::string> reels;  // the clips' files, in track order
    std::string said;
  };
  // Offset +2 is the first '0' of "SR005", so dropping the control byte reads "SR05", e1's reel.
  // The message counts bytes from 0 over the whole text: header 15 + 20, e1 64 + 1 line end, then
  // "002  SR" is 7 more, so 35 + 65 + 7 = 107.
  std::string control = e2;
  control[control.find("SR005") + 2] = '\x01';
  // The first "  A  " is the one around e2's channel field, so +2 is the channel's 'A', made a
  // lowercase 'a'.
  std::string channel = e2;
  channel[channel.find("  A  ") + 2] = 'a';
  const std::vector<Case> cases = {
      {"a control byte in a reel", e1 + "\n" + control, {"_/SR05", "_/SR05"},
       "Loading: 1 control byte(s) in the list, the first at byte 107: read as nothing, so a reel, channel or name "
       "around one may be another than the list's"},
      {"a channel of no kind", e1 + "\n" + channel, {"_/SR05", "_/SR005"},
       "Loading: edit 2: channel \"a\" is none a list writes (V, A, B with digits and \"/\", NONE): read as a track "
       "of its own"},
      {"a line end damaged into a comment mark", e1 + "\n* FROM CLIP NAME: x*" + e2, {"_/SR05"},
       "Loading: a comment line of edit 1 holds an edit line (a damaged line end?), not read as an edit: \"FROM "
       "CLIP NAME: x*002  SR005  A  C  00:00:00:00 00:00:01:00 ...\""},
  };
  // Each row clears the log first. The check is only that the exact message is among the logged
  // ones, so others may come too.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LOGMESSAGES.clear();
    read("TITLE: damaged\nFCM: NON-DROP FRAME\n" + c.body + "\n");
    std::vector<std::string> reels;
    for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
      for (EVENTZEIGER e : clips(t)) reels.push_back(e->PFAD);
    EXPECT_EQ(reels, c.reels);
    EXPECT_NE(std::find(LOGMESSAGES.begin(), LOGMESSAGES.end(), c.said), LOGMESSAGES.end())
        << testing::PrintToString(LOGMESSAGES);
  }
}

// A damaged byte in a transition pair, a field or a comment line is told
// with its edit and its text, never read in silence as another list: a
// pair parted by its numbers or channels, a transition or a length of no
// kind, black a byte off, a comment line without its "*" or with its
// keyword a byte off, a clip name a byte from its source file. The clean
// list says nothing.
TEST_F(Cmx, DamagedPairsFieldsAndCommentsAreTold) {
  // e1 is a two-second cut. first() and second() build the two lines of a transition at
  // 01:00:02:00 (the zero-length cut and the incoming reel), and pair joins them well formed.
  const std::string e1 = edit("001", "R1", "A", "C", "00:00:00:00", "00:00:02:00", "01:00:00:00", "01:00:02:00");
  const auto first = [this](const std::string& n, const std::string& reel, const std::string& ch) {
    return edit(n, reel, ch, "C", "00:00:02:00", "00:00:02:00", "01:00:02:00", "01:00:02:00");
  };
  const auto second = [this](const std::string& n, const std::string& reel, const std::string& ch,
                             const std::string& tr) {
    return edit(n, reel, ch, tr, "00:00:00:00", "00:00:02:00", "01:00:02:00", "01:00:04:00");
  };
  const std::string pair = first("002", "R1", "A") + "\n" + second("002", "R2", "A", "D  025");
  struct Case {
    const char* name;
    std::string body;
    std::string said;  // empty: nothing
  };
  // Each damaged row changes one thing in e1 plus pair. The one exception is "a transition with no
  // clip before it", which is pair alone, so its first line has nothing to continue.
  const std::vector<Case> cases = {
      {"a clean list", e1 + "\n" + pair + "\n* FROM CLIP NAME: take_1.wav\n* SOURCE FILE: /m/take_1.wav", ""},
      {"the pair's numbers apart", e1 + "\n" + first("002", "R1", "A") + "\n" + second("003", "R2", "A", "D  025"),
       "Loading: edit 2: the dissolve or wipe line after its first line of a transition has the number \"003\": the "
       "two lines read as edits of their own"},
      {"a transition of no kind", e1 + "\n" + first("002", "R1", "A") + "\n" + second("002", "R2", "A", "E"),
       "Loading: edit 2: transition \"E\" is none a list writes (C, D, K, W): read as a cut"},
      {"the pair's channels apart", e1 + "\n" + first("002", "R1", "A") + "\n" + second("002", "R2", "A3", "D  025"),
       "Loading: edit 2: the two lines of its transition name the channels \"A\" and \"A3\": read on the first"},
      {"a length of no number", e1 + "\n" + first("002", "R1", "A") + "\n" + second("002", "R2", "A", "D  !025"),
       "Loading: edit 2: transition length \"!025\" is no number of frames: a fade of 0 samples read from it"},
      {"black a byte off", e1 + "\n" + first("002", "R1", "A") + "\n" + second("002", "bL", "A", "D  025"),
       "Loading: edit 2: reel \"bL\" is a byte away from black (BL, -BLACK): read as a reel of its own"},
      {"black with a byte more", e1 + "\n" + first("002", "R1", "A") + "\n" + second("002", "BL!", "A", "D  025"),
       "Loading: edit 2: reel \"BL!\" is a byte away from black (BL, -BLACK): read as a reel of its own"},
      {"a transition with no clip before it", pair,
       "Loading: edit 2: a transition from reel \"R1\" with no clip before it on its track: read as a fade-in"},
      {"a field of no kind where the transition belongs",
       edit("001", "R1", "A", "A2", "00:00:00:00", "00:00:02:00", "01:00:00:00", "01:00:02:00"),
       "Loading: edit 1: \"A2\" where its transition or source in belongs: read as a cut from there"},
      {"a channel of digits alone", edit("001", "R1", "5", "C", "00:00:00:00", "00:00:02:00", "01:00:00:00", "01:00:02:00"),
       "Loading: edit 1: channel \"5\" is none a list writes (V, A, B with digits and \"/\", NONE): read as a track "
       "of its own"},
      {"a comment line without its mark", e1 + "\n+ FROM CLIP NAME: x.wav\n" + pair,
       "Loading: a comment line after edit 1 without its \"*\" (a damaged byte?), passed over: \"+ FROM CLIP NAME: "
       "x.wav\""},
      {"a comment keyword a byte off", e1 + "\n* FROM CLIP NAMD: x.wav",
       "Loading: a comment line of edit 1 is a byte away from \"FROM CLIP NAME:\", read as a name: \"FROM CLIP NAMD: "
       "x.wav\""},
      {"a clip name a byte from its source file", e1 + "\n* FROM CLIP NAME: take_1.wav\n* SOURCE FILE: /m/take_2.wav",
       "Loading: edit 1: its clip name names the file \"take_1.wav\", its source file \"take_2.wav\": read as the "
       "last of them"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LOGMESSAGES.clear();
    read("TITLE: damaged\nFCM: NON-DROP FRAME\n" + c.body + "\n");
    // An empty expected text means the list must log nothing at all. The clean row checks this
    // even with a matching clip name and source file.
    if (c.said.empty()) EXPECT_TRUE(LOGMESSAGES.empty()) << testing::PrintToString(LOGMESSAGES);
    else
      EXPECT_NE(std::find(LOGMESSAGES.begin(), LOGMESSAGES.end(), c.said), LOGMESSAGES.end())
          << testing::PrintToString(LOGMESSAGES);
  }
}

// The line after TITLE decides EDL_VERSION: an FCM line, a comment, or an edit line right after
// the title each give their own version text.
TEST_F(Cmx, ListStartsAndEditNumbers) {
  struct Case {
    std::string second_line;
    const char* version;
  };
  const std::string e = edit("001", "R1", "A", "C", "00:00:00:00", "00:00:01:00", "01:00:00:00", "01:00:01:00");
  const Case cases[] = {{"FCM: NON-DROP FRAME", "CMX EDL"},
                        {"* 5.1 mix, reel 12", "CMX3600 EDL"},
                        {e, "CMX Final Cut CMX EDL"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    // Edit 000 is an edit like any other (lists of more than 999 edits
    // number on from 000).
    const std::string zero = edit("000", "XX", "A", "C", "00:00:00:00", "00:00:01:00", "01:00:00:00", "01:00:01:00");
    // The NOTE line makes no clip. In the row whose second line is e itself, e is read twice,
    // which gives three clips.
    read(CmxLines({"TITLE: start", c.second_line, "NOTE: take 4 of 9", zero, e}));
    EXPECT_EQ(EDL_VERSION, c.version);
    ASSERT_EQ(TRACKANZAHL, 1);
    EXPECT_EQ(track(1)->NAME, "Track 1 A");
    EXPECT_EQ(clips(track(1)).size(), c.second_line == e ? 3u : 2u);
    // Every edit shares record in 01:00:00:00 and channel A, and each still stays a clip on the
    // one track.
    for (EVENTZEIGER cl : clips(track(1))) EXPECT_EQ(cl->PLAYIN, kHour);
  }
}

// Source out is before source in, so the length is taken across midnight: 23:59:59:00 to
// 00:00:01:00 is two seconds, not minus a day.
TEST_F(Cmx, SourceOutBeforeSourceInCrossesMidnight) {
  read(CmxLines({"TITLE: t", edit("001", "R1", "A", "C", "23:59:59:00", "00:00:01:00", "01:00:00:00", "01:00:02:00")}));
  EVENTZEIGER c = clips(track(1)).at(0);
  EXPECT_EQ(c->RECOUT - c->RECIN, 2 * kSec);
}

// A NONE edit takes its track name from the AUD line after it. "AUD  3    4  " gives "AUD 3    4":
// the space after AUD becomes one, the end is trimmed and the spaces inside are kept.
TEST_F(Cmx, NoneEditTakesItsChannelFromTheAudLine) {
  read(CmxLines({"TITLE: t", edit("001", "R1", "NONE", "C", "00:00:00:00", "00:00:01:00", "01:00:00:00", "01:00:01:00"),
                 "AUD  3    4  ",
                 edit("002", "R1", "NONE", "C", "00:00:01:00", "00:00:02:00", "01:00:01:00", "01:00:02:00"),
                 edit("003", "R1", "A", "C", "00:00:01:00", "00:00:02:00", "01:00:01:00", "01:00:02:00"),
                 "AUD  5"}));
  // All three edits use reel R1 but end up with different channel texts, so they make three
  // tracks.
  ASSERT_EQ(TRACKANZAHL, 3);
  EXPECT_EQ(track(1)->NAME, "Track 1 AUD 3    4");
  // The AUD line after the next edit belongs to that edit.
  EXPECT_EQ(track(2)->NAME, "Track 2 NONE");
  // An edit on A with an AUD line plays channel 5 as well.
  EXPECT_EQ(track(3)->NAME, "Track 3 A AUD 5");
}

// Picture editors put the AUD line of an edit where they like: right after
// the edit line, or after its clip-name comments. Either way the edit plays
// every channel its channel field and the line name, and a list without
// such a line keeps its channel as it stands.
TEST_F(Cmx, AudLineAddsItsChannelsWhereverItStandsInTheEdit) {
  // In every row the NONE edit with "AUD  4" is named "AUD 4" alone, while AA and A2 keep their
  // channel text and add the AUD part.
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> tracks;
  };
  const std::string e1 = edit("001", "MUS", "AA", "C", "00:00:00:00", "00:00:02:00", "01:00:00:00", "01:00:02:00");
  const std::string e2 = edit("002", "DLG", "NONE", "C", "00:00:00:00", "00:00:02:00", "01:00:02:00", "01:00:04:00");
  const std::string e3 = edit("003", "FX", "A2", "C", "00:00:00:00", "00:00:02:00", "01:00:04:00", "01:00:06:00");
  const Case cases[] = {
      {"after the clip-name comment",
       {e1, "* FROM CLIP NAME: mus_st.wav", "AUD  3", e2, "* FROM CLIP NAME: dlg.wav", "AUD  4", e3},
       {"Track 1 AA AUD 3", "Track 2 AUD 4", "Track 3 A2"}},
      {"right after the edit line",
       {e1, "AUD  3", "* FROM CLIP NAME: mus_st.wav", e2, "AUD  4", "* FROM CLIP NAME: dlg.wav", e3},
       {"Track 1 AA AUD 3", "Track 2 AUD 4", "Track 3 A2"}},
      {"no AUD line", {e1, "* FROM CLIP NAME: mus_st.wav", e2, "* FROM CLIP NAME: dlg.wav", e3},
       {"Track 1 AA", "Track 2 NONE", "Track 3 A2"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<std::string> lines = {"TITLE: t"};
    lines.insert(lines.end(), k.lines.begin(), k.lines.end());
    read(CmxLines(lines));
    std::vector<std::string> names;
    for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) names.push_back(t->NAME);
    EXPECT_EQ(names, k.tracks);
    // The AUD line is never read as an edit. The clip-name comment reaches edit 001 whether it
    // stands before or after the AUD line.
    EXPECT_EQ(CLIPANZAHL, 3);
    ASSERT_NE(track(1), nullptr);
    EXPECT_EQ(clips(track(1)).at(0)->NAME, "mus_st.wav");
  }
}

// Seven picture edits at record seconds 9, 7, 5, 6, 8, 8 and 10, each ten frames long. Every V
// edit gives a cycle marker.
TEST_F(Cmx, CycleMarkersKeepOrderAndLinksInAnyOrder) {
  std::vector<std::string> lines = {"TITLE: markers"};
  // Falling, then rising, then equal positions.
  const int secs[] = {9, 7, 5, 6, 8, 8, 10};
  int n = 0;
  for (int s : secs) {
    char rec_in[16], rec_out[16], num[8];
    std::snprintf(rec_in, sizeof rec_in, "01:00:%02d:00", s);
    std::snprintf(rec_out, sizeof rec_out, "01:00:%02d:10", s);
    std::snprintf(num, sizeof num, "%03d", ++n);
    lines.push_back(edit(num, "R" + std::to_string(n), "V", "C", "00:00:00:00", "00:00:00:10", rec_in, rec_out));
  }
  read(CmxLines(lines));
  std::vector<int64_t> pos;
  std::vector<int32_t> index;
  // Walks the chain checking that each PREV is the marker before it, so the sorting must keep both
  // links right, not only NEXT.
  MARKERZEIGER prev = nullptr;
  for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT) {
    EXPECT_EQ(m->PREV, prev);
    pos.push_back((m->POSITION - kHour) / kSec);
    index.push_back(m->INDEX);
    prev = m;
  }
  EXPECT_EQ(pos, (std::vector<int64_t>{5, 6, 7, 8, 8, 9, 10}));
  // index[3] is the first of the two markers at 8 s. Its INDEX is 5, the fifth edit, ahead of the
  // sixth edit at the same time.
  EXPECT_EQ(index[3], 5);  // of equal positions the earlier edit comes first
  EXPECT_EQ(ANF_MARK_ZEIGER->LAST, prev);
  // A later append goes behind the last marker.
  MARKERZEIGER m = nullptr;
  APPENDMARKER(ANF_MARK_ZEIGER, m);
  EXPECT_EQ(prev->NEXT, m);
  EXPECT_EQ(MARKERANZAHL, 8);
}

// Many cycle markers in no order, with many of each position: after the
// first one out of order they go through the position index, with the
// walk's result (ordered by position, equal positions in edit order).
TEST_F(Cmx, ManyCycleMarkersOutOfOrderKeepTheWalksOrder) {
  // 600 picture edits placed by a fixed-seed linear congruential sequence in unsigned 32-bit
  // arithmetic, so every run gets the same positions.
  std::vector<std::string> lines = {"TITLE: markers"};
  uint32_t x = 12345;
  const int kEdits = 600;
  for (int n = 1; n <= kEdits; ++n) {
    x = x * 1103515245u + 12345u;
    // The first three edits rise at 31, 32 and 33 s. After that, (x >> 16) % 40 gives seconds 0 to
    // 39, so positions fall back and each repeats many times.
    const int s = n <= 3 ? 30 + n : static_cast<int>((x >> 16) % 40);
    char rec_in[16], rec_out[16], num[8];
    std::snprintf(rec_in, sizeof rec_in, "01:00:%02d:00", s);
    std::snprintf(rec_out, sizeof rec_out, "01:00:%02d:10", s);
    // n % 1000 keeps the number to three digits; with 600 edits it never wraps.
    std::snprintf(num, sizeof num, "%03d", n % 1000);
    lines.push_back(edit(num, "R" + std::to_string(n), "V", "C", "00:00:00:00", "00:00:00:10", rec_in, rec_out));
  }
  read(CmxLines(lines));
  EXPECT_TRUE(testing_support::ListIntact(ANF_MARK_ZEIGER));
  int count = 0;
  for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT) {
    ++count;
    if (m->PREV == nullptr) continue;
    // The ASSERT ends the test at the first marker out of position order. Equal positions must
    // keep the edits' order by INDEX.
    ASSERT_LE(m->PREV->POSITION, m->POSITION);
    if (m->PREV->POSITION == m->POSITION) {
      EXPECT_LT(m->PREV->INDEX, m->INDEX);
    }
  }
  // Every edit's marker is in the chain, so none was dropped or linked twice while sorting.
  EXPECT_EQ(count, kEdits);
}

// With the source-table option, each FIXREEL line becomes a file entry named from its quoted text
// plus ".wav", with IDs 2 and 3. Each clip's DATEIID points at the entry of its reel number.
TEST_F(Cmx, PyramixTableAfterFcmGivesTheReelsTheirFiles) {
  CMX_SET_USESOURCETABLE = true;
  read(testing_support::CmxPyramixList());
  AUDIOZEIGER first = ANFANG_DATEI_ZEIGER;
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->NEXT, nullptr);
  EXPECT_EQ(first->ID, 2);
  EXPECT_EQ(frame::FILE_NAME_PART(first->PFAD), "first.wav");
  EXPECT_EQ(first->NEXT->ID, 3);
  EXPECT_EQ(frame::FILE_NAME_PART(first->NEXT->PFAD), "second.wav");
  auto v = clips(track(1));
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0]->DATEIID, 2);
  EXPECT_EQ(v[1]->DATEIID, 3);
  EXPECT_EQ(first->NEXT->NEXT, nullptr) << "no file of its own for a reel of the table";
  // Reading a FIXREEL table also sets PMX_SOURCE_SUCHEN.
  EXPECT_TRUE(PMX_SOURCE_SUCHEN);
}

// Both tables come after the edits. With the option set, they give the file list the listed paths
// in reel order, the space in "a one.wav" kept.
TEST_F(Cmx, CmxAndMedia100TablesRelinkTheReels) {
  CMX_SET_USESOURCETABLE = true;
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {{"cmx", testing_support::CmxSourceTableList("/media/a one.wav", "/media/b.wav")},
                        {"media 100", testing_support::CmxMedia100List("/media/a one.wav", "/media/b.wav")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    read(c.text);
    std::vector<std::string> paths;
    for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a != nullptr; a = a->NEXT) paths.push_back(a->PFAD);
    EXPECT_EQ(paths, (std::vector<std::string>{"/media/a one.wav", "/media/b.wav"}));
  }
  // Without the option the table is left alone.
  CMX_SET_USESOURCETABLE = false;
  // With the option off, the first file keeps a path made from its reel name under "/Volumes/_/",
  // not the table's path.
  read(cases[0].text);
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->PFAD, "/Volumes/_/TAPE_A");
}

// Each row puts a broken or odd line next to a good edit. The counts show what the broken line
// gave (a clip or nothing) and that the good line was still read.
TEST_F(Cmx, BadLinesAreSkippedOrKeptWithoutHarm) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    int32_t tracks;
    std::size_t clips_on_1;
  };
  const std::string good = edit("009", "R9", "A", "C", "00:00:05:00", "00:00:06:00", "01:00:00:00", "01:00:01:00");
  // The short and letter-timecode lines still give a clip each. FIXREEL lines with no reel number,
  // or cut short, give nothing. "only a header" makes no track, which clips() turns into zero
  // clips.
  const std::vector<Case> cases = {
      // Kept with the times it has (none): the next line is not used up.
      {"short line", {"001  R1  A", good}, 1, 2},
      {"letters in timecodes", {edit("001", "R1", "A", "C", "0x:00:00:00", "ab:cd:ef:gh", "01:00:00:00", "01:zz:01:00"), good}, 1, 2},
      {"unknown transition", {edit("001", "R1", "A", "X", "00:00:00:00", "00:00:01:00", "01:00:00:00", "01:00:01:00"), good}, 1, 2},
      {"fixreel without number", {"FIXREEL: abc \"name\"", good}, 1, 1},
      {"incomplete reel line", {good, "REEL AX IS", "010  R1  A  C  00:00:00:00 00:00:01:00 01:00:01:00 01:00:02:00"}, 1, 2},
      {"pair without second line", {edit("001", "R1", "A", "C", "00:00:00:00", "00:00:00:00", "01:00:00:00", "01:00:00:00"), good}, 1, 2},
      {"only a header", {}, 0, 0},
      {"table at the very end", {good, "FIXREEL:"}, 1, 1},
      {"table line cut short", {good, "FIXREEL: 3"}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = {"TITLE: bad"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    read(CmxLines(lines));
    EXPECT_EQ(TRACKANZAHL, c.tracks);
    EXPECT_EQ(clips(track(1)).size(), c.clips_on_1);
  }
  // A list whose last bytes are a table keyword ends there.
  read("TITLE: bad\r\nNOTE: x\r\nFIXREEL:");
  EXPECT_EQ(CLIPANZAHL, 0);
  // A FIXREEL line whose reel number is letters is told in the last log message, which quotes the
  // "abc".
  read(CmxLines({"TITLE: bad", "FIXREEL: abc \"name\"", good}));
  ASSERT_FALSE(LOGMESSAGES.empty());
  EXPECT_NE(LOGMESSAGES.back().find("abc"), std::string::npos);
}

// Lists as picture editors and other programs write them. Each row is one
// small list and the clip it must give, read with the default source-time
// option (the time stamp of the file taken off the source).
TEST_F(Cmx, ListsFromOtherProgramsPlaceAndNameTheirClips) {
  // Each row names one clip by track and 1-based position and gives its times as timecodes,
  // converted by at() at 48000 Hz and 25 fps, with fades in frames.
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    int track_no, clip_no;  // 1-based
    std::size_t clips_on_track;
    std::string track_name;
    std::string in, out, src_in, src_out;
    std::string name;
    std::string path;
    int32_t fadein, fadeout;  // frames
  };
  const std::string h0 = "01:00:00:00", h1 = "01:00:01:00", h2 = "01:00:02:00", h3 = "01:00:03:00";
  const std::string t0 = "00:00:00:00", t1 = "00:00:01:00", t2 = "00:00:02:00";
  const std::string cut = edit("001", "TAPE1", "A", "C", t0, t1, h0, h1);
  // "source one frame longer": source 4 s 9 f against record 4 s 8 f keeps the record side, and
  // the source out is cut to 01:00:14:08. "unknown source 00:00:00:00 twice": the source length is
  // taken from the record side, 2 s 1 f. "NONE pair": one clip from 01:00:00:00 to 01:00:03:00,
  // source 10 s to 12 s plus the one-second fade to black, with 25-frame fades at both ends.
  const std::vector<Case> cases = {
      {"source one frame longer than the record side",
       {edit("008", "TAPE1", "A", "C", "01:00:10:00", "01:00:14:09", "02:00:00:00", "02:00:04:08"),
        edit("009", "TAPE3", "A", "C", "00:00:00:00", "00:00:01:01", "02:00:04:08", "02:00:05:08")},
       1, 1, 2, "Track 1 A", "02:00:00:00", "02:00:04:08", "01:00:10:00", "01:00:14:08", "TAPE1", "_/TAPE1", 0, 0},
      {"unknown source 00:00:00:00 twice",
       {edit("009", "TAPE2", "A", "C", t0, t0, "02:00:04:08", "02:00:06:09")},
       1, 1, 1, "Track 1 A", "02:00:04:08", "02:00:06:09", t0, "00:00:02:01", "TAPE2", "_/TAPE2", 0, 0},
      {"a clip of no length before an unrelated edit",
       {edit("001", "TAPE1", "A", "C", t0, t0, h0, h0), edit("002", "TAPE2", "A", "C", t0, t1, "01:00:05:00", "01:00:06:00")},
       1, 2, 2, "Track 1 A", "01:00:05:00", "01:00:06:00", t0, t1, "TAPE2", "_/TAPE2", 0, 0},
      {"a fade-in continued elsewhere on the record side",
       {edit("001", "BL", "A", "C", t0, t0, h0, h0), edit("001", "TAPE1", "A", "D    025", t0, t1, h0, h1),
        edit("002", "TAPE1", "A", "C", t1, t2, "01:00:05:00", "01:00:06:00")},
       1, 2, 2, "Track 1 A", "01:00:05:00", "01:00:06:00", t1, t2, "TAPE1", "_/TAPE1", 0, 0},
      {"EFFECTS NAME IS line right after the edit",
       {cut, "EFFECTS NAME IS Cross Dissolve", edit("002", "TAPE2", "A", "C", t0, t1, h1, h2)},
       1, 1, 2, "Track 1 A", h0, h1, t0, t1, "TAPE1", "_/TAPE1", 0, 0},
      {"EFFECTS NAME IS comment with a number in the effect's name",
       {cut, "*   EFFECTS NAME IS Wipe 3", "*EFFECTS NAME IS Push 4", edit("002", "TAPE2", "A", "C", t0, t1, h1, h2)},
       1, 2, 2, "Track 1 A", h1, h2, t0, t1, "TAPE2", "_/TAPE2", 0, 0},
      {"locator", {cut, "* LOC: 01:00:00:12 RED     check the line"}, 1, 1, 1, "Track 1 A", h0, h1, t0, t1, "TAPE1",
       "_/TAPE1", 0, 0},
      {"freeze frame and colour decisions",
       {cut, "* FREEZE FRAME", "*ASC_SOP (1.0 1.0 1.0)(0.0 0.0 0.0)(1.0 1.0 1.0)", "* ASC_SAT 1.0"},
       1, 1, 1, "Track 1 A", h0, h1, t0, t1, "TAPE1", "_/TAPE1", 0, 0},
      // On a cut the TO name is the clip that follows.
      {"FROM and TO on a cut", {cut, "* FROM CLIP NAME:  A.WAV", "* TO CLIP NAME:  B.WAV"},
       1, 1, 1, "Track 1 A", h0, h1, t0, t1, "A.WAV", "_/A.WAV", 0, 0},
      {"FROM alone on a cut", {cut, "* FROM CLIP NAME:  A.WAV"}, 1, 1, 1, "Track 1 A", h0, h1, t0, t1, "A.WAV",
       "_/A.WAV", 0, 0},
      {"FROM and TO on a dissolve",
       {edit("001", "TAPE1", "A", "C", t0, t2, h0, h2), "* FROM CLIP NAME:  A.WAV",
        edit("002", "TAPE1", "A", "C", t2, t2, h2, h2), edit("002", "TAPE2", "A", "D    025", t0, t1, h2, h3),
        "* FROM CLIP NAME:  A.WAV", "* TO CLIP NAME:  B.WAV"},
       1, 2, 2, "Track 1 A", h2, h3, t0, t1, "B.WAV", "_/B.WAV", 25, 0},
      // The clip without a name of its own is named after its file.
      {"SOURCE FILE comment", {cut, "* SOURCE FILE: X.MOV"}, 1, 1, 1, "Track 1 A", h0, h1, t0, t1, "X.MOV", "_/X.MOV",
       0, 0},
      {"NONE pair split by an FCM line, then a fade to black",
       {edit("001", "BL", "NONE", "C", t0, t0, h0, h0), "FCM: NON-DROP FRAME",
        edit("001", "TAPE1", "NONE", "D    025", "00:00:10:00", "00:00:12:00", h0, h2), "AUD  3",
        edit("002", "TAPE1", "NONE", "C", "00:00:12:00", "00:00:12:00", h2, h2), "FCM: NON-DROP FRAME",
        edit("002", "BL", "NONE", "D    025", t0, t1, h2, h3), "AUD  3"},
       1, 1, 1, "Track 1 AUD 3", h0, h3, "00:00:10:00", "00:00:13:00", "TAPE1", "_/TAPE1", 25, 25},
  };
  auto at = [](const std::string& tc) { return WANDEL_TC_AT(tc, 48000, 25); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every row starts with the same two header lines, so the version text is the same throughout.
    std::vector<std::string> lines = {"TITLE: from elsewhere", "FCM: NON-DROP FRAME"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    // Set only around read. read's ASSERT returns from read alone, so the reset after it still
    // runs and the option never leaks into the next row.
    CMX_SAVE_WITH_BWFTC = true;
    read(CmxLines(lines));
    CMX_SAVE_WITH_BWFTC = false;
    TRACKZEIGER t = track(c.track_no);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->NAME, c.track_name);
    const auto v = clips(t);
    ASSERT_EQ(v.size(), c.clips_on_track);
    // clip_no is 1-based; v has already been checked to hold clips_on_track entries.
    const EVENTZEIGER e = v[static_cast<std::size_t>(c.clip_no - 1)];
    EXPECT_EQ(e->PLAYIN, at(c.in));
    EXPECT_EQ(e->PLAYOUT, at(c.out));
    EXPECT_EQ(e->RECIN, at(c.src_in));
    EXPECT_EQ(e->RECOUT, at(c.src_out));
    EXPECT_EQ(e->NAME, c.name);
    EXPECT_EQ(e->PFAD, c.path);
    EXPECT_EQ(e->FADEIN, c.fadein * kFrame);
    EXPECT_EQ(e->FADEOUT, c.fadeout * kFrame);
  }
}

// Lists from picture editors: cut and dissolve names, black edits written
// with a record out of 00:00:00:00, and comment text that names nothing.
// Each row gives every clip of the list's one track; no row may give a clip
// of no or negative length.
TEST_F(Cmx, PictureEditorListsNameAndPlaceEveryClip) {
  struct Clip {
    std::string name, in, out, src_in, src_out;
    int32_t fadein, fadeout;  // frames
  };
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<Clip> clips;
    std::vector<std::string> messages;  // the whole message list
  };
  const std::string h0 = "01:00:00:00", h2 = "01:00:02:00", h4 = "01:00:04:00", h6 = "01:00:06:00";
  const std::string t0 = "00:00:00:00", t2 = "00:00:02:00";
  // A two-second cut used as the first edit of most rows.
  const std::string cut = edit("001", "TAPE1", "A", "C", t0, t2, h0, h2);
  // In "black edits", the first BL has source 0 to 1 s 19 f, 44 frames. From record in 00:00:14:06
  // that ends at 14:06 + 1:19 = 16:00, and the second black ends at 21:19 + 10 frames = 22:04. One
  // message counts both edits.
  const std::vector<Case> cases = {
      {"a cut with FROM and TO: the TO name is the next clip's",
       {cut, "* FROM CLIP NAME: 2F-1", edit("002", "TAPE2", "A", "C", "00:00:10:00", "00:00:12:00", h2, h4),
        "* FROM CLIP NAME: 2G-3", "* TO CLIP NAME: 2A-2A",
        edit("003", "TAPE2", "A", "C", "00:00:12:00", "00:00:14:00", h4, h6), "* FROM CLIP NAME: 2A-2A"},
       {{"2F-1", h0, h2, t0, t2, 0, 0},
        {"2G-3", h2, h4, "00:00:10:00", "00:00:12:00", 0, 0},
        {"2A-2A", h4, h6, "00:00:12:00", "00:00:14:00", 0, 0}},
       {}},
      {"a dissolve with FROM and TO: the TO name is the incoming clip's",
       {cut, "* FROM CLIP NAME: 2F-1", edit("002", "TAPE1", "A", "C", t2, t2, h2, h2),
        edit("002", "TAPE2", "A", "D    025", "00:00:10:00", "00:00:12:00", h2, h4), "* FROM CLIP NAME: 2F-1",
        "* TO CLIP NAME: 2G-3"},
       {{"2F-1", h0, "01:00:03:00", t0, "00:00:03:00", 0, 25},
        {"2G-3", h2, h4, "00:00:10:00", "00:00:12:00", 25, 0}},
       {}},
      {"black edits with a record out of 00:00:00:00",
       {edit("001", "TAPE1", "A", "C", t0, "00:00:14:06", t0, "00:00:14:06"), "* FROM CLIP NAME: 1A-1",
        edit("002", "BL", "A", "C", t0, "00:00:01:19", "00:00:14:06", t0),
        edit("003", "TAPE1", "A", "C", "00:00:14:06", "00:00:20:00", "00:00:16:00", "00:00:21:19"),
        edit("004", "BL", "A", "C", t0, "00:00:00:10", "00:00:21:19", t0)},
       {{"1A-1", t0, "00:00:14:06", t0, "00:00:14:06", 0, 0},
        {"BL", "00:00:14:06", "00:00:16:00", t0, "00:00:01:19", 0, 0},
        {"TAPE1", "00:00:16:00", "00:00:21:19", "00:00:14:06", "00:00:20:00", 0, 0},
        {"BL", "00:00:21:19", "00:00:22:04", t0, "00:00:00:10", 0, 0}},
       {"Loading: Record out not after record in, length taken from the source: 2 edits"}},
      {"a REPAIR line",
       {cut, "* FROM CLIP NAME: 4C-1",
        "* REPAIR:  REPAIR  TRANSITION DURATION TRIMMED FROM 380 FRAMES TO 50 FRAMES",
        edit("002", "TAPE2", "A", "C", t0, t2, h2, h4)},
       {{"4C-1", h0, h2, t0, t2, 0, 0}, {"TAPE2", h2, h4, t0, t2, 0, 0}},
       {}},
      {"a freeze frame with one asterisk",
       {cut, "* FROM CLIP NAME: 5A-3", "* FREEZE FRAME", edit("002", "TAPE2", "A", "C", t0, t2, h2, h4)},
       {{"5A-3", h0, h2, t0, t2, 0, 0}, {"TAPE2", h2, h4, t0, t2, 0, 0}},
       {}},
      {"a freeze frame with two asterisks",
       {cut, "** FREEZE FRAME", "* FROM CLIP NAME: 5A-3", edit("002", "TAPE2", "A", "C", t0, t2, h2, h4),
        "**FREEZE FRAME"},
       {{"5A-3", h0, h2, t0, t2, 0, 0}, {"TAPE2", h2, h4, t0, t2, 0, 0}},
       {}},
      {"a marker block after the last event, as comments",
       {cut, "* FROM CLIP NAME: TAIL LEADER STEREO", "* ==================================================",
        "* Marker Metadata", "* ==================================================",
        "* Sequence name : REEL 1 DIALOGUE", "* 01:00:01:00  Red  check the level"},
       {{"TAIL LEADER STEREO", h0, h2, t0, t2, 0, 0}},
       {}},
      {"a rule line where an edit number belongs, between the edits",
       {cut, "* FROM CLIP NAME: 2F-1", "===", edit("002", "TAPE2", "A", "C", "00:00:10:00", "00:00:12:00", h2, h4),
        "* FROM CLIP NAME: 2G-3", "==========",
        edit("003", "TAPE2", "A", "C", "00:00:12:00", "00:00:14:00", h4, h6), "* FROM CLIP NAME: 2A-2A"},
       {{"2F-1", h0, h2, t0, t2, 0, 0},
        {"2G-3", h2, h4, "00:00:10:00", "00:00:12:00", 0, 0},
        {"2A-2A", h4, h6, "00:00:12:00", "00:00:14:00", 0, 0}},
       {"Loading: line passed over after edit 1: ===", "Loading: line passed over after edit 2: =========="}},
      {"lone \"*\" lines before and after the comments",
       {cut, "*", "* FROM CLIP NAME: 2F-1", "*", edit("002", "TAPE2", "A", "C", "00:00:10:00", "00:00:12:00", h2, h4),
        "* FROM CLIP NAME: 2G-3", "*"},
       {{"2F-1", h0, h2, t0, t2, 0, 0}, {"2G-3", h2, h4, "00:00:10:00", "00:00:12:00", 0, 0}},
       {}},
      {"a marker block after the last event, as plain lines",
       {cut, "* FROM CLIP NAME: TAIL LEADER STEREO", "", "==================================================",
        "Marker Metadata", "==================================================", "Sequence name : REEL 1 DIALOGUE",
        "1  01:00:01:00  Red  check the level"},
       {{"TAIL LEADER STEREO", h0, h2, t0, t2, 0, 0}},
       {}},
  };
  auto at = [](const std::string& tc) { return WANDEL_TC_AT(tc, 48000, 25); };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    LOGMESSAGES.clear();
    std::vector<std::string> lines = {"TITLE: REEL 1 DIALOGUE", "FCM: NON-DROP FRAME"};
    lines.insert(lines.end(), k.lines.begin(), k.lines.end());
    // Read with the default source-time option, unlike the rows of the test above.
    read(CmxLines(lines));
    ASSERT_EQ(TRACKANZAHL, 1);
    const auto v = clips(track(1));
    ASSERT_EQ(v.size(), k.clips.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
      SCOPED_TRACE(i);
      const Clip& w = k.clips[i];
      EXPECT_EQ(v[i]->NAME, w.name);
      EXPECT_EQ(v[i]->PLAYIN, at(w.in));
      EXPECT_EQ(v[i]->PLAYOUT, at(w.out));
      EXPECT_EQ(v[i]->RECIN, at(w.src_in));
      EXPECT_EQ(v[i]->RECOUT, at(w.src_out));
      EXPECT_EQ(v[i]->FADEIN, w.fadein * kFrame);
      EXPECT_EQ(v[i]->FADEOUT, w.fadeout * kFrame);
      // No clip may be of zero or negative length, on either the record or the source side.
      EXPECT_GT(v[i]->PLAYOUT, v[i]->PLAYIN);
      EXPECT_GT(v[i]->RECOUT, v[i]->RECIN);
    }
    // The whole message list must match. "===" rule lines between edits are each told, while a
    // marker block after the last edit, as comments or as plain lines, tells nothing.
    EXPECT_EQ(LOGMESSAGES, k.messages);
  }
}

// The patterns mixed in one list with six-digit event numbers, reels of 32
// characters, a Latin-1 name and CR LF line ends: every edit gives a clip,
// except the second line of the fade to black, which lengthens its clip.
TEST_F(Cmx, MixedListFromOtherProgramsGivesAClipPerEdit) {
  const std::string reel32 = "A_REEL_NAME_OF_THIRTY_TWO_CHARS_";
  ASSERT_EQ(reel32.size(), 32u);
  // Set only for this read and cleared right after, as in the row test above.
  CMX_SAVE_WITH_BWFTC = true;
  read(CmxLines({
      "TITLE: mixed",
      "FCM: NON-DROP FRAME",
      edit("100001", reel32, "A", "C", "00:00:00:00", "00:00:01:01", "01:00:00:00", "01:00:01:00"),
      "EFFECTS NAME IS Cross Dissolve",
      edit("100002", reel32, "A", "C", "00:00:01:01", "00:00:01:01", "01:00:01:00", "01:00:01:00"),
      "FCM: NON-DROP FRAME",
      edit("100002", "TAPE2", "A", "D    010", "00:00:00:00", "00:00:02:01", "01:00:01:00", "01:00:03:00"),
      "* FROM CLIP NAME:  first.wav",
      "* TO CLIP NAME:  Chanson \xe9t\xe9.wav",
      edit("100003", "TAPE3", "NONE", "C", "00:00:00:00", "00:00:00:00", "01:00:03:00", "01:00:04:00"),
      "AUD  3    4",
      "* LOC: 01:00:03:12 YELLOW  look",
      edit("100004", "TAPE2", "A", "C", "00:00:02:01", "00:00:02:01", "01:00:03:00", "01:00:03:00"),
      edit("100004", "BL", "A", "D    015", "00:00:00:00", "00:00:00:16", "01:00:03:00", "01:00:03:15"),
      edit("100005", "TAPE4", "A2", "C", "00:00:00:00", "00:00:01:01", "01:00:06:00", "01:00:07:00"),
      "* SOURCE FILE: TAPE4.MOV",
      edit("100006", "TAPE5", "A", "C", "00:00:00:00", "00:00:01:01", "01:00:05:00", "01:00:06:00"),
  }));
  CMX_SAVE_WITH_BWFTC = false;
  ASSERT_EQ(TRACKANZAHL, 3);
  const auto a = clips(track(1));
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[0]->PFAD, "_/" + reel32);
  EXPECT_EQ(a[0]->NAME, reel32);
  // Edit 100002's 010-frame dissolve runs the first clip from its record out of 1 s to 1 s + 10 ×
  // 1920, although its source is a frame longer than its record side.
  EXPECT_EQ(a[0]->PLAYOUT, kHour + kSec + 10 * kFrame);
  // The \xe9 bytes of the TO CLIP NAME are kept as they are, not converted.
  EXPECT_EQ(a[1]->NAME, "Chanson \xe9t\xe9.wav");
  EXPECT_EQ(a[1]->FADEIN, 10 * kFrame);
  // Edit 100004 is a zero-length TAPE2 cut at 01:00:03:00 and a 015 dissolve to BL. The incoming
  // clip of 100002 grows to 3 s + 15 frames with a 15-frame fade out, and the BL line makes no
  // clip.
  EXPECT_EQ(a[1]->PLAYOUT, kHour + 3 * kSec + 15 * kFrame);
  EXPECT_EQ(a[1]->FADEOUT, 15 * kFrame);
  EXPECT_EQ(a[2]->PLAYIN, kHour + 5 * kSec);
  EXPECT_EQ(a[2]->PLAYOUT, kHour + 6 * kSec);
  // Edit 100003 has source in and out of 00:00:00:00, so its one-second length comes from its
  // record side. Its AUD line names the second track.
  EXPECT_EQ(track(2)->NAME, "Track 2 AUD 3    4");
  ASSERT_EQ(clips(track(2)).size(), 1u);
  EXPECT_EQ(clips(track(2))[0]->NAME, "TAPE3");
  EXPECT_EQ(clips(track(2))[0]->PLAYOUT - clips(track(2))[0]->PLAYIN, kSec);
  ASSERT_EQ(clips(track(3)).size(), 1u);
  // The SOURCE FILE comment sets the path of the A2 clip.
  EXPECT_EQ(clips(track(3))[0]->PFAD, "_/TAPE4.MOV");
}

// A record side that differs from the source is told once per edit, from
// the lengths as the list gives them.
TEST_F(Cmx, DifferentSourceLengthIsToldAndTheRecordSideKept) {
  CMX_SAVE_WITH_BWFTC = true;
  // The one edit's record side is a frame shorter than its source: -1920 samples, record length
  // minus source length.
  read(CmxLines({"TITLE: t", edit("008", "TAPE1", "A", "C", "01:00:10:00", "01:00:14:09", "02:00:00:00", "02:00:04:08")}));
  CMX_SAVE_WITH_BWFTC = false;
  ASSERT_EQ(LOGMESSAGES.size(), 1u);
  EXPECT_EQ(LOGMESSAGES[0], "Loading: Resampling in Track Track 1 A 1 _/TAPE1 02:00:00:00 -1920");

  // Picture editors write every source a frame longer: a list tells it
  // once, with the largest difference and where it is.
  LOGMESSAGES.clear();
  // Edits 001 and 003 are a frame longer on the source and edit 002 two frames. The one message
  // names edit 002 with -3840 = -2 × 1920 and counts all three edits.
  read(CmxLines({"TITLE: t", edit("001", "TAPE1", "A", "C", "00:00:00:00", "00:00:01:01", "01:00:00:00", "01:00:01:00"),
                 edit("002", "TAPE2", "A", "C", "00:00:00:00", "00:00:01:02", "01:00:01:00", "01:00:02:00"),
                 edit("003", "TAPE1", "A", "C", "00:00:05:00", "00:00:06:01", "01:00:02:00", "01:00:03:00")}));
  ASSERT_EQ(LOGMESSAGES.size(), 1u);
  EXPECT_EQ(LOGMESSAGES[0], "Loading: Resampling in Track Track 1 A 2 _/TAPE2 01:00:01:00 -3840 (largest of 3 edits)");
}

// ---- the commands ----------------------------------------------------------------------------

TEST_F(Cmx, OpenWithSeveralFilesLoadsTheFirstAndImportsTheRest) {
  // c.edl has no TITLE line, while a and b are full lists; b's V edit gives the imported marker.
  const std::string a = dir.write("a.edl", CmxLines({"TITLE: A", edit("001", "RA", "A", "C", "00:00:00:00", "00:00:01:00", "01:00:00:00", "01:00:01:00")}));
  const std::string b = dir.write("b.edl", CmxLines({"TITLE: B", edit("001", "RB", "A", "C", "00:00:00:00", "00:00:01:00", "01:00:05:00", "01:00:06:00"),
                                                     edit("002", "RB", "V", "C", "00:00:00:00", "00:00:01:00", "01:00:05:00", "01:00:06:00")}));
  const std::string c = dir.write("c.edl", "no header here\n");
  ui.open_files.push_back(std::vector<std::string>{a, b, c});
  // The Open returns Done although c.edl is refused with its header box.
  EXPECT_EQ(edl::LOAD_CMX(), frame::Outcome::Done);
  ASSERT_EQ(ui.open_requests.size(), 1u);
  EXPECT_TRUE(ui.open_requests[0].multiple);
  // One rate request covers the whole set of files, not one per file.
  EXPECT_EQ(ui.rate_requests.size(), 1u);
  EXPECT_EQ(SOURCEEDLNAME, "A");
  EXPECT_EQ(TRACKANZAHL, 3);  // A of the first, then A and V of the second
  EXPECT_EQ(track(2)->NAME, "Track 2 A");
  // IMPORT counts the one imported file, and the marker from b's picture edit carries IMPORTED.
  // MULTILOAD is back to 0 once the load ends.
  EXPECT_EQ(IMPORT, 1);
  ASSERT_NE(ANF_MARK_ZEIGER, nullptr);
  EXPECT_EQ(ANF_MARK_ZEIGER->IMPORTED, 1);
  EXPECT_EQ(MULTILOAD, 0);
  bool header_box = false;
  for (const auto& box : ui.boxes) header_box = header_box || box.text.rfind("force CMX EDL Header!", 0) == 0;
  EXPECT_TRUE(header_box);
  ASSERT_FALSE(ui.panel2.empty());
  EXPECT_EQ(ui.panel2.back(), "loaded!");
  // The window is enabled again after each file.
  ASSERT_FALSE(ui.window_enabled.empty());
  EXPECT_TRUE(ui.window_enabled.back());
}

// The port with the steps of a CMX Open and Import in the order they came.
class CmxOrderUi : public RecordingUi {
 public:
  std::vector<std::string> steps;
  // The progress bar as the command sets it back (the reading moves it on).
  void progress(int percent) override {
    // Only 0 is noted, so the reading's intermediate percentages do not make the expected list
    // depend on the list's length.
    if (percent == 0) steps.push_back("progress 0");
  }
  bool open_dialog(const FileDialogRequest& req, std::vector<std::string>& chosen) override {
    steps.push_back(req.multiple ? "dialog several" : "dialog one");
    return RecordingUi::open_dialog(req, chosen);
  }
  int options_dialog(const OptionsRequest& req) override {
    steps.push_back("options");
    return RecordingUi::options_dialog(req);
  }
  bool choose_rates(const RateRequest& req, int& samplerate, int& framerate) override {
    steps.push_back("rates");
    return RecordingUi::choose_rates(req, samplerate, framerate);
  }
  void session_reset() override { steps.push_back("reset"); }
  void enable_main_window(bool enabled) override { steps.push_back(enabled ? "window on" : "window off"); }
  void create_log_head() override { steps.push_back("head " + SOURCEEDLNAME); }
  void create_log_food() override { steps.push_back("foot"); }
  void fill_window() override { steps.push_back("fill"); }
  void show_info_page() override { steps.push_back("info"); }
  void set_caption(const std::string& caption) override { steps.push_back("caption " + caption); }
  void set_app_title(const std::string& title) override { steps.push_back("title " + title); }
  void append_log_messages() override { steps.push_back("append log"); }
  void status(int panel, const std::string& text) override {
    // Only panel 2 texts and "importing ..." texts are noted; other status updates stay out of the
    // order.
    if (panel == 2 || text.rfind("importing ", 0) == 0) steps.push_back(text);
    RecordingUi::status(panel, text);
  }
  Answer ask(MsgKind kind, const std::string& text, const std::string& caption) override {
    // Boxes are noted up to the first CR, so only their first line has to match.
    steps.push_back("box " + text.substr(0, text.find('\r')));
    return RecordingUi::ask(kind, text, caption);
  }
};

TEST_F(Cmx, OpenAndImportRunTheirStepsInTheirOrder) {
  const std::string a = dir.write("a.edl", CmxLines({"TITLE: A", edit("001", "RA", "A", "C", "00:00:00:00", "00:00:01:00", "01:00:00:00", "01:00:01:00")}));
  const std::string b = dir.write("b.edl", CmxLines({"TITLE: B", edit("001", "RB", "A", "C", "00:00:00:00", "00:00:01:00", "01:00:05:00", "01:00:06:00")}));
  const std::string c = dir.write("c.edl", "no header here\n");
  CmxOrderUi order;
  // c.edl, which has no header, sits between a and b, so the order shows that a refused file does
  // not stop the ones after it.
  order.open_files.push_back(std::vector<std::string>{a, c, b});
  // The Open: the progress bar first, the rates after the reset and before
  // the window is disabled, the caption inside the protected part, each
  // further file imported behind it (one that is no list refused with its
  // box) and the collected messages appended once all are read.
  EXPECT_EQ(edl::LOAD_CMX(), frame::Outcome::Done);
  const std::vector<std::string> open = {
      "progress 0", "dialog several", "options", "reset", "rates", "window off", "head A", "title Quarvelintor a.edl",
      "fill", "info", "caption Quarvelintor7 .. a.edl", "window on",
      // c.edl
      "window off", "box force CMX EDL Header!", "window on",
      // b.edl
      "window off", "title Quarvelintor a.edl", "head A", "fill", "importing " + b, "info", "window on",
      "caption Quarvelintor7 .. b.edl",
      "append log", "progress 0", "loaded!"};
  EXPECT_EQ(order.steps, open);
  EXPECT_EQ(TRACKANZAHL, 2);
  EXPECT_FALSE(DRAGNDROP);
  EXPECT_EQ(MULTILOAD, 0);

  // The Import through its dialogs: no rates asked when the session has
  // them.
  order.steps.clear();
  order.open_files.push_back(std::vector<std::string>{a});
  // The Import asks no rates because the session still has them from the Open. The title still
  // names b.edl, the last file loaded, while the caption names a.edl.
  EXPECT_EQ(edl::IMPORT_CMX(), frame::Outcome::Done);
  const std::vector<std::string> import = {
      "dialog one", "options", "window off", "title Quarvelintor b.edl", "head A", "fill", "importing " + a, "info",
      "window on", "caption Quarvelintor7 .. a.edl"};
  EXPECT_EQ(order.steps, import);
  // Importing a adds its one A track to the two already there.
  EXPECT_EQ(TRACKANZAHL, 3);
}

// Each row builds a session of one empty track before the Load, so the unchanged track head shows
// that a failed header touches nothing.
TEST_F(Cmx, HeaderErrorsLeaveTheSession) {
  struct Case {
    const char* text;
    const char* box;
  };
  // The first row is a header of another EDL format, refused by name. The second is an edit line
  // with no TITLE line before it.
  const Case cases[] = {{"Samplitude EDL File Format Version 1.7\n", "This is a Samplitude EDL!"},
                        {"001 R1 A C 00:00:00:00 00:00:01:00 01:00:00:00 01:00:01:00\n", "force CMX EDL Header!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    RESET_VARIABLEN();
    TRACKZEIGER t = nullptr;
    ++TRACKANZAHL;
    APPENDTRACK(ANFANGTRACKZEIGER, t);
    ui.boxes.clear();
    ui.open_files.push_back(std::vector<std::string>{dir.write("h.edl", c.text)});
    EXPECT_EQ(edl::LOAD_CMX(), frame::Outcome::Failed);
    EXPECT_EQ(ANFANGTRACKZEIGER, t);
    ASSERT_FALSE(ui.boxes.empty());
    // The box must start with the expected text; rfind at position 0 tests for a prefix.
    EXPECT_EQ(ui.boxes.back().text.rfind(c.box, 0), 0u);
  }
  // A file that cannot be read ends the command with a box, nothing more.
  ui.boxes.clear();
  // dir.file gives a path in the temp dir that was never written.
  ui.open_files.push_back(std::vector<std::string>{dir.file("missing.edl")});
  EXPECT_EQ(edl::LOAD_CMX(), frame::Outcome::Failed);
  EXPECT_FALSE(ui.boxes.empty());
}

TEST_F(Cmx, CancelEndsTheMultipleLoadAndTheRateChooserEndsTheImport) {
  // Two lists of 20 edits each, long enough for the pump hook to fire while the first file is
  // still being read.
  std::vector<std::string> lines = {"TITLE: long"};
  for (int i = 1; i <= 20; ++i) {
    char num[8];
    std::snprintf(num, sizeof num, "%03d", i);
    lines.push_back(edit(num, "R", "A", "C", "00:00:00:00", "00:00:01:00", "01:00:00:00", "01:00:01:00"));
  }
  const std::string a = dir.write("a.edl", CmxLines(lines));
  const std::string b = dir.write("b.edl", CmxLines(lines));
  ui.open_files.push_back(std::vector<std::string>{a, b});
  // on_pump receives a count. At the fifth call the cancel flag is raised in the middle of reading
  // the first file.
  ui.on_pump = [](int n) {
    if (n == 5) CANCEL_REQUESTED = true;
  };
  // Cancel leaves as a Cancelled exception, yet the multiple-load flag is cleared, the second file
  // is never imported and the window is enabled again.
  EXPECT_THROW(edl::LOAD_CMX(), Cancelled);
  EXPECT_EQ(MULTILOAD, 0);
  EXPECT_EQ(IMPORT, 0) << "the second file was imported";
  // Fewer than 20 clips shows the reading stopped partway through the first file.
  EXPECT_LT(CLIPANZAHL, 20);
  ASSERT_FALSE(ui.window_enabled.empty());
  EXPECT_TRUE(ui.window_enabled.back());

  ui.on_pump = nullptr;
  // Resetting empties the session, so the Import must ask for rates, and the queued nullopt
  // answers the rate chooser as cancelled.
  RESET_VARIABLEN();
  ui.rate_answers.push_back(std::nullopt);
  // The refused Import builds nothing: no track and no clip.
  EXPECT_EQ(edl::IMPORT_CMX(a), frame::Outcome::Refused);
  EXPECT_EQ(TRACKANZAHL, 0);
  EXPECT_EQ(CLIPANZAHL, 0);
}

TEST_F(Cmx, ImportPlacesItsTimesBehindTheSessionOffset) {
  read(CmxLines({"TITLE: A", edit("001", "RA", "A", "C", "00:00:00:00", "00:00:01:00", "01:00:00:00", "01:00:01:00")}));
  // Loads one list at 01:00:00:00, then imports a second with OFFSET set to one hour and
  // PREFIX_IMPORT on.
  OFFSET = kHour;
  PREFIX_IMPORT = true;
  const std::string b = dir.write("b.edl", CmxLines({"TITLE: B",
      edit("001", "RB", "V", "C", "00:00:00:00", "00:00:01:00", "01:00:05:00", "01:00:06:00"),
      "* AUDIO LEVEL AT 00:00:00:05 IS -10 DB",
      "AUDIO GAIN IS -6 DB AT 01:00:05:12"}));
  // The imported times come less the offset: record 01:00:05:00 lands at 5 s and its end at 6 s.
  ASSERT_EQ(edl::IMPORT_CMX(b), frame::Outcome::Done);
  EXPECT_EQ(TRACKANZAHL, 2);
  EVENTZEIGER c = clips(track(2)).at(0);
  EXPECT_EQ(c->PLAYIN, 5 * kSec);
  EXPECT_EQ(c->PLAYOUT, 6 * kSec);
  ASSERT_NE(ANF_MARK_ZEIGER, nullptr);
  EXPECT_EQ(ANF_MARK_ZEIGER->POSITION, 5 * kSec);
  // The import marker is named "IMPORT " plus the edit's reel.
  EXPECT_EQ(ANF_MARK_ZEIGER->NAME, "IMPORT RB");
  std::vector<int64_t> points;
  for (GAINZEIGER g = track(2)->GAINLISTE; g != nullptr; g = g->NEXT) points.push_back(g->POSITION);
  // Both gain forms land on the imported track. The level comment at source 5 frames of a clip
  // starting at source 0 gives 5 s + 5 × 1920, and the gain line at record 01:00:05:12 gives 5 s +
  // 12 × 1920.
  EXPECT_EQ(points, (std::vector<int64_t>{5 * kSec + 5 * kFrame, 5 * kSec + 12 * kFrame}));
  // The loaded clip stays where it was.
  EXPECT_EQ(clips(track(1)).at(0)->PLAYIN, kHour);
}

TEST_F(Cmx, ListSavedAsAes31LoadsBackWithTheSameClips) {
  // Reads the sample list, saves it through the AES31 command, reads that file back, and expects
  // the same clips.
  read(testing_support::CmxSampleList());
  QUELLDATEINAME = dir.file("sample.edl");
  EXPORT_ONLY_USED_FILES = false;
  MARKERTOCLIP = false;
  AUTOFADE = false;
  EDIT_CLEAR = false;
  struct Clip {
    std::string track;
    int64_t in, out, recin;
    int32_t fadein, fadeout;
    // Ordering uses the track name and times only, for the sort. Equality also compares the fades,
    // so a fade changed by the round trip fails the check.
    bool operator<(const Clip& o) const {
      return std::tie(track, in, out, recin) < std::tie(o.track, o.in, o.out, o.recin);
    }
    bool operator==(const Clip& o) const {
      return track == o.track && in == o.in && out == o.out && recin == o.recin && fadein == o.fadein &&
             fadeout == o.fadeout;
    }
  };
  // Every clip: a picture clip has no place in an AES31 list, and with "set
  // dummy audioclip to cut point" it comes back as a clip of the
  // placeholder at its cut points, from the placeholder's start.
  auto collect = [] {
    std::vector<Clip> v;
    // Times are taken less OFFSET, and a picture clip's source in is counted as 0, matching the
    // placeholder clip it comes back as.
    for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
      for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT)
        v.push_back({t->NAME, c->PLAYIN - OFFSET, c->PLAYOUT - OFFSET, c->TYP == "VIDEO" ? 0 : c->RECIN, c->FADEIN,
                     c->FADEOUT});
    std::sort(v.begin(), v.end());
    return v;
  };
  const auto before = collect();
  ui.save_files.push_back(dir.file("sample.adl"));
  for (int i = 0; i < 4; ++i) ui.answers.push_back(Answer::Yes);  // offline reels: go on
  ASSERT_EQ(edl::SAVE_AES31(), frame::Outcome::Done);
  RESET_VARIABLEN();
  // The saved file is read back through a FileSource, so READ_AES31 gets the bytes the save wrote.
  FileSource src(dir.file("sample.adl"));
  ASSERT_TRUE(edl::READ_AES31(src, false));
  EXPECT_EQ(collect(), before);
  // These options are set to true again once the comparison has run.
  MARKERTOCLIP = true;
  AUTOFADE = true;
  EXPORT_ONLY_USED_FILES = true;
}

}  // namespace
