// The Vegas EDL: a hand-written three-row file read, the gain and curve
// tables both ways, the header check, the writer's rows, clips without
// media, and a round trip through our writer and reader over media at two
// rates made by sox.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "formats/edl/vegas.h"
#include "model/byte_source.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/saveliste.h"
#include "session_build.h"
#include "support/media_tools.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

using namespace model;
using testing_support::BuildClip;
using testing_support::BuildTrack;
using testing_support::RecordingUi;
using testing_support::TempDir;
using testing_support::FreshSession;
using testing_support::TrackNames;

namespace {

constexpr int64_t kSec = 48000;

const std::string kHeader =
    "\"ID\";\"Track\";\"StartTime\";\"Length\";\"PlayRate\";\"Locked\";\"Normalized\";\"StretchMethod\";\"Looped\";"
    "\"OnRuler\";\"MediaType\";\"FileName\";\"Stream\";\"StreamStart\";\"StreamLength\";\"FadeTimeIn\";"
    "\"FadeTimeOut\";\"SustainGain\";\"CurveIn\";\"GainIn\";\"CurveOut\";\"GainOut\";\"Layer\";\"Color\";"
    "\"CurveInR\";\"CurveOutR\";\"PlayPitch\";\"LockPitch\";\"FirstChannel\";\"Channels\"";

class Vegas : public ::testing::Test {
 protected:
  void SetUp() override {
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    SAMPLERATE = 48000;
    FRAMERATE = 25;
    QUELLDATEINAME = dir.file("source.txt");
    DUMMYST = "/nonexistent/DUMMY.WAV";
    AUTOFADE = false;
    MARKERTOCLIP = false;
    SETDUMMY = false;
    EXPORT_ONLY_USED_FILES = false;
  }
  void TearDown() override {
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    AUTOFADE = true;
    MARKERTOCLIP = true;
    EXPORT_ONLY_USED_FILES = true;
  }
  static bool read(const std::string& text) {
    MemorySource s(text);
    return edl::READ_VEGAS(s);
  }
  static std::vector<EVENTZEIGER> clips() {
    std::vector<EVENTZEIGER> v;
    for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
      for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) v.push_back(c);
    return v;
  }
  std::string save(const std::string& name) {
    ui.save_files.push_back(dir.file(name));
    EXPECT_EQ(edl::SAVE_VEGAS(), frame::Outcome::Done);
    return testing_support::ReadFile(dir.file(name));
  }

  TempDir dir;
  RecordingUi ui;
};

TEST_F(Vegas, ReadsThreeRows) {
  const std::string text =
      kHeader + "\r\n" +
      "1; 0;  1000.0000;   500.0000; 1.0000; TRUE; FALSE; 0; FALSE; FALSE; AUDIO; \"/x/a.wav\"; 0;  250.0000; "
      "99999.0000;   10.0000;    0.0000;  0.500000; -4; 0; 2; 0; 0; -1; -4; 2; 0.000000; FALSE; 0; 0\r\n"
      "2; 0;  3000.0000;  1000.0000; 1.0000; FALSE; FALSE; 0; FALSE; FALSE; VIDEO; \"/x/v.mov\"; 0;    0.0000; "
      " 1000.0000;    0.0000;    0.0000;  0.000000; 1; 0; 1; 0; 0; -1; 1; 1; 0.000000; FALSE; 0; 0\r\n"
      "3;   1;  2000,5;  1000; 1.0000; FALSE; FALSE; 0; FALSE; FALSE; AUDIO; \"/x/a.wav\"; 0; 0; 0; 0; 20; "
      "1.000000; 4; 0; -2; 0; 0; -1; 4; -2; 0.000000; FALSE; 0; 0\r\n"
      "\r\n";
  ASSERT_TRUE(read(text));
  EXPECT_EQ(EDL_VERSION, "Vegas EDL");
  std::vector<std::string> names;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) names.push_back(t->NAME);
  EXPECT_EQ(names, (std::vector<std::string>{"Track 0 AUDIO", "Track 0 VIDEO", "Track 1 AUDIO"}));
  const auto c = clips();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0]->PLAYIN, kSec);
  EXPECT_EQ(c[0]->PLAYOUT, kSec * 3 / 2);
  EXPECT_EQ(c[0]->RECIN, kSec / 4);
  EXPECT_EQ(c[0]->RECOUT, kSec * 3 / 4);
  EXPECT_EQ(c[0]->FADEIN, 480);
  EXPECT_EQ(c[0]->GAIN, "-6.02");
  EXPECT_EQ(c[0]->LOCK, "1");
  EXPECT_EQ(c[0]->NAME, "a");
  EXPECT_EQ(c[0]->FADEINSTAERKE, -100);
  EXPECT_EQ(c[0]->FADEINKURVE, CURVE_DEFAULT2);
  EXPECT_EQ(c[0]->FADEOUTSTAERKE, -100);
  EXPECT_EQ(c[1]->GAIN, "-160.00");
  EXPECT_EQ(c[2]->PLAYIN, 96024);  // 2000,5 ms with a comma
  EXPECT_EQ(c[2]->GAIN, "0.00");
  EXPECT_EQ(c[2]->FADEOUT, 960);
  EXPECT_EQ(c[2]->FADEOUTSTAERKE, 100);
  EXPECT_EQ(c[0]->DATEIID, c[2]->DATEIID);  // one file record per path
  EXPECT_EQ(PROJSTART, kSec);
  EXPECT_EQ(PROJENDE, 4 * kSec);
  EXPECT_EQ(CLIPANZAHL, 3);
}

TEST_F(Vegas, HeaderCheck) {
  struct Case {
    std::string head;
    bool ok;
  };
  const Case cases[] = {
      // The four titles, whatever follows them.
      {"\"ID\";\"Track\";\"StartTime\";\"Length\";whatever follows", true},
      {kHeader, true},
      {"ID;Track;StartTime;Length;\"PlayRate\";\"Locked\"", false},
      {"\"ID\"; \"Track\"; \"StartTime\"; \"Length\";", false},
      {"", false},
  };
  for (const Case& k : cases) {
    RESET_VARIABLEN();
    SAMPLERATE = 48000;
    EXPECT_EQ(read(k.head + "\r\n"), k.ok) << k.head;
    EXPECT_EQ(ANFANGTRACKZEIGER, nullptr);
  }
}

// A header row is taken by its four titles ID, Track, StartTime and Length;
// the rows are read by the places of their values whatever the later titles
// say. Titles that differ where values are read (a column of another name, a
// header of fewer columns) are told once, with the first of them; a file
// that ends in its header row (a copy that broke off there) loads as an
// empty session and says so (a whole header row without a line end holds
// no rows, one cut inside its titles ends early). Blanks may follow a ";",
// and the columns after CurveOut may be missing (lists of other versions).
TEST_F(Vegas, HeaderRowByItsFourTitles) {
  const std::string row =
      "1; 0; 1000.0000; 500.0000; 1.0000; FALSE; FALSE; 0; FALSE; FALSE; AUDIO; \"/x/a.wav\"; 0; 0.0000; "
      "500.0000; 0.0000; 0.0000; 1.000000; 1; 0; 1; 0; 0; -1; 1; 1; 0.000000; FALSE; 0; 0\r\n";
  const std::size_t curve_out = kHeader.find("\"GainOut\"");
  struct Case {
    const char* name;
    std::string text;
    int clips;
    std::vector<std::string> said;  // the messages collected
  };
  const std::string ends_in_header =
      "Loading: the file ends early (line 1 without its line end, in the header row); what followed there is lost";
  const std::string no_rows = "Loading: the file ends after its header row (line 1): it holds no rows";
  auto renamed = [&](const std::string& title, const std::string& as) {
    std::string h = kHeader;
    h.replace(h.find(title), title.size(), as);
    return h;
  };
  auto differ = [](int n, const std::string& first) {
    return "Loading: " + std::to_string(n) + " column title(s) of the header row differ from a Vegas EDL's, the first: " +
           first + "; the rows are read by the places of their values";
  };
  const std::vector<Case> cases = {
      {"whole", kHeader + "\r\n" + row, 1, {}},
      {"whole without rows or a line end", kHeader, 0, {no_rows}},
      {"whole without rows", kHeader + "\r\n", 0, {no_rows}},
      {"up to CurveOut", kHeader.substr(0, curve_out - 1) + "\r\n" + row, 1, {}},
      {"blanks after the semicolons", [&] {
         std::string h = kHeader;
         for (std::size_t at = h.find(';', 40); at != std::string::npos; at = h.find(';', at + 2)) h.insert(at + 1, " ");
         return h + "\r\n" + row;
       }(),
       1, {}},
      {"cut after Length", kHeader.substr(0, 34), 0, {ends_in_header}},
      {"cut after Length, a line end", kHeader.substr(0, 34) + "\r\n", 0,
       {differ(17, "column 5 is missing where \"PlayRate\" belongs"), no_rows}},
      {"cut inside PlayRate", kHeader.substr(0, 39), 0, {ends_in_header}},
      {"cut after MediaType", kHeader.substr(0, kHeader.find("\"FileName\"")), 0, {ends_in_header}},
      {"rows after a header of the four titles", "\"ID\";\"Track\";\"StartTime\";\"Length\";\r\n" + row, 1,
       {differ(17, "column 5 is missing where \"PlayRate\" belongs")}},
      {"a column of another name", renamed("\"Locked\"", "\"Muted\"") + "\r\n" + row, 1,
       {differ(1, "column 6 is \"Muted\" where \"Locked\" belongs")}},
      {"StreamIndex for Stream", renamed("\"Stream\";", "\"StreamIndex\";") + "\r\n" + row, 1,
       {differ(1, "column 13 is \"StreamIndex\" where \"Stream\" belongs")}},
      {"other titles after CurveOut", renamed("\"GainOut\"", "\"Gain Out\"") + "\r\n" + row, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EDL_IS_LOADED = 0;
    ui.boxes.clear();
    LOGMESSAGES.clear();
    ui.open_files = {std::vector<std::string>{dir.write("list.txt", c.text)}};
    ui.rate_answers = {std::make_pair(48000, 25)};
    EXPECT_EQ(edl::LOAD_VEGAS(""), frame::Outcome::Done);
    EXPECT_EQ(static_cast<int>(clips().size()), c.clips);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(LOGMESSAGES, c.said);
    if (c.clips == 1) {
      // The row is read by its places: its source, fade and curve values.
      EXPECT_EQ(clips()[0]->PLAYIN, kSec);
      EXPECT_EQ(clips()[0]->RECOUT, kSec / 2);
      EXPECT_EQ(clips()[0]->TYP, "AUDIO");
    }
  }
}

// Open > Vegas EDL: the rates are asked after the reset; a cancelled rate
// chooser or a file without the four titles leaves an empty session, the
// latter with "force Vegas EDL Header!" in the error box.
TEST_F(Vegas, OpenCommand) {
  struct Case {
    const char* name;
    std::string text;
    bool rates_given;
    frame::Outcome outcome;
    int clips;
    const char* box;  // the error box, or nullptr
  };
  const std::string row =
      "1; 0; 1000.0000; 500.0000; 1.0000; FALSE; FALSE; 0; FALSE; FALSE; AUDIO; \"/x/a.wav\"; 0; 0.0000; "
      "500.0000; 0.0000; 0.0000; 1.000000; 1; 0; 1; 0; 0; -1; 1; 1; 0.000000; FALSE; 0; 0\r\n";
  const Case cases[] = {
      {"ok.txt", kHeader + "\r\n" + row, true, frame::Outcome::Done, 1, nullptr},
      {"cancel.txt", kHeader + "\r\n" + row, false, frame::Outcome::Failed, 0, nullptr},
      {"bare.txt", "ID;Track;StartTime;Length;\r\n" + row, true, frame::Outcome::Failed, 0, "force Vegas EDL Header!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EDL_IS_LOADED = 0;
    SOURCEEDLNAME = "stale";
    ui.boxes.clear();
    ui.open_files = {std::vector<std::string>{dir.write(c.name, c.text)}};
    ui.rate_answers.clear();
    if (c.rates_given) ui.rate_answers.push_back(std::make_pair(44100, 30));
    else ui.rate_answers.push_back(std::nullopt);
    EXPECT_EQ(edl::LOAD_VEGAS(""), c.outcome);
    EXPECT_EQ(static_cast<int>(clips().size()), c.clips);
    ASSERT_FALSE(ui.rate_requests.empty());
    EXPECT_EQ(ui.rate_requests.back().caption, "Select samplerate and framerate:");
    if (c.outcome == frame::Outcome::Done) {
      EXPECT_EQ(SAMPLERATE, 44100);
      EXPECT_EQ(FRAMERATE, 30);
      EXPECT_EQ(clips()[0]->PLAYIN, 44100);  // 1000 ms at the chosen rate
      EXPECT_EQ(ui.captions.back(), "Quarvelintor7 .. ok.txt");
      EXPECT_EQ(SOURCEEDLNAME, "ok.txt");  // the title of a CMX list saved from it
    }
    bool boxed = c.box == nullptr;
    for (const auto& b : ui.boxes) boxed |= c.box != nullptr && b.text.find(c.box) != std::string::npos;
    EXPECT_TRUE(boxed);
  }
}

TEST(VegasTables, GainBothWays) {
  struct Case {
    double factor;
    const char* db;
  };
  for (const Case& k : {Case{0.5, "-6.02"}, Case{1.0, "0.00"}, Case{0.0, "-160.00"}, Case{-0.5, "-6.02"},
                        Case{2.0, "6.02"}})
    EXPECT_EQ(edl::VEGAS_GAIN_DB(k.factor), k.db) << k.factor;
  EXPECT_EQ(edl::VEGAS_GAIN_FACTOR("0"), " 1.000000");
  EXPECT_EQ(edl::VEGAS_GAIN_FACTOR("-6"), " 0.501187");
  EXPECT_EQ(edl::VEGAS_GAIN_FACTOR("nonsense"), " 1.000000");
}

TEST(VegasTables, CurveCodesBothWays) {
  struct Case {
    const char* kind;
    int strength;
    const char *in, *in_r, *out, *out_r;
    int in_back, out_back;  // strengths read back from the codes
  };
  const Case cases[] = {
      {CURVE_DEFAULT, 100, "2", "-2", "-2", "2", 100, 100},
      {CURVE_DEFAULT, 50, "2", "-2", "-2", "2", 100, 100},
      {CURVE_DEFAULT, 25, "1", "1", "1", "1", 0, 0},
      {CURVE_DEFAULT, -25, "1", "1", "1", "1", 0, 0},
      {CURVE_DEFAULT, -50, "-2", "2", "2", "-2", -100, -100},
      {CURVE_DEFAULT, -100, "-2", "2", "2", "-2", -100, -100},
      {CURVE_DEFAULT2, 80, "4", "4", "4", "4", 100, 100},
      {CURVE_DEFAULT2, 26, "4", "4", "4", "4", 100, 100},
      {CURVE_DEFAULT2, 0, "1", "1", "1", "1", 0, 0},
      {CURVE_DEFAULT2, -30, "-4", "-4", "-4", "-4", -100, -100},
  };
  for (const Case& k : cases) {
    const auto in = edl::VEGAS_CURVE(k.kind, k.strength, true);
    const auto out = edl::VEGAS_CURVE(k.kind, k.strength, false);
    EXPECT_EQ(in.code, k.in) << k.kind << k.strength;
    EXPECT_EQ(in.second, k.in_r) << k.kind << k.strength;
    EXPECT_EQ(out.code, k.out) << k.kind << k.strength;
    EXPECT_EQ(out.second, k.out_r) << k.kind << k.strength;
    int32_t s = 7;
    std::string kind;
    edl::VEGAS_APPLY_CURVE(in.code, true, s, kind);
    EXPECT_EQ(s, k.in_back);
    if (k.in_back != 0) {
      EXPECT_EQ(kind, k.kind);
    }
    edl::VEGAS_APPLY_CURVE(out.code, false, s, kind);
    EXPECT_EQ(s, k.out_back);
  }
  int32_t s = 5;
  std::string kind;
  edl::VEGAS_APPLY_CURVE("17", true, s, kind);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(kind, CURVE_DEFAULT);
}

TEST_F(Vegas, WritesRowsOfSelectedTracksAtTheSessionRate) {
  TRACKZEIGER t1 = BuildTrack("one");
  TRACKZEIGER t2 = BuildTrack("two");
  BuildClip(t1, dir.file("a.wav"), 0, kSec, 0, "skip");
  EVENTZEIGER c = BuildClip(t2, dir.file("a.wav"), kSec, 2 * kSec, kSec / 2, "c");
  c->GAIN = "-6";
  c->FADEINSTAERKE = 100;
  c->FADEIN = 0;
  c->LOCK = "1";
  t1->SELECTED = 0;
  OFFSET = kSec;
  ui.answers = {Answer::Yes};  // go on with offline media
  const std::string text = save("two.txt");
  EXPECT_EQ(text, kHeader + "\r\n" +
                      "1; 1; 2000.0000; 1000.0000; 1.0000; TRUE; FALSE; 0; FALSE; FALSE; AUDIO; \"" +
                      dir.file("a.wav") +
                      "\"; 0;  500.0000; 1500.0000;    0.0000;    0.0000;  0.501187; 2; 0; 1; 0; 0; -1; -2; 1; "
                      "0.000000; FALSE; 0; 0\r\n");
  // The Vegas save leaves the progress bar where the writer left it.
  for (int v : ui.progress_values) EXPECT_NE(v, 100);
}

TEST_F(Vegas, ClipsWithoutMediaAreNamedAndTheRestIsWritten) {
  TRACKZEIGER t = BuildTrack("T");
  BuildClip(t, dir.file("a.wav"), 0, kSec, 0, "first");
  EVENTZEIGER lost = BuildClip(t, dir.file("a.wav"), kSec, 2 * kSec, 0, "lost");
  BuildClip(t, dir.file("a.wav"), 2 * kSec, 3 * kSec, 0, "third");
  lost->DATEIID = lost->ORIGDATEIID = 999;  // a file the session does not hold
  ui.answers = {Answer::Yes};
  const std::string text = save("lost.txt");
  MemorySource s(text);
  RESET_VARIABLEN();
  SAMPLERATE = 48000;
  ASSERT_TRUE(edl::READ_VEGAS(s));
  const auto c = clips();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[1]->PLAYIN, 2 * kSec);
  bool told = false;
  for (const auto& b : ui.boxes) told |= b.text.find("T, lost, 00:00:01:00") != std::string::npos;
  EXPECT_TRUE(told);
}

// Under "Export only used files" a clip of an offline file is passed over
// and takes no number, and one notice after the options says how many clips
// are left out; the options dialog's summary gives the size of the used
// files in MB.
TEST_F(Vegas, OnlyUsedFilesAndTheSummaryWithTheirSize) {
  // 12 s of 16-bit stereo at 48 kHz: 2,304,044 bytes, 2 MB.
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "16", "-c", "2", dir.file("on.wav"), "synth", "12",
                                    "sine", "440"}));
  TRACKZEIGER t = BuildTrack("T");
  BuildClip(t, "/nonexistent/off.wav", 0, kSec, 0, "offline");
  BuildClip(t, dir.file("on.wav"), kSec, 2 * kSec, 0, "online");
  EXPORT_ONLY_USED_FILES = true;
  const std::string text = save("used.txt");
  ASSERT_EQ(ui.option_requests.size(), 1u);
  EXPECT_EQ(ui.option_requests[0].save_status,
            "1/1 Tracks selected to save, 1/2 Media Files online. 1 are used (2 MB).");
  EXPECT_EQ(text.find("/nonexistent/off.wav"), std::string::npos);
  EXPECT_NE(text.find("\r\n1; 0; 1000.0000; "), std::string::npos) << text;
  int told = 0;
  for (const auto& b : ui.boxes) told += b.text.find("1 of 2 clips will be removed") != std::string::npos;
  EXPECT_EQ(told, 1);
}

// Writer then reader over real media at 48 kHz and 44.1 kHz: every time is
// the same sample count, fades keep their bands, gains and locks survive.
TEST_F(Vegas, RoundTripWithMixedMediaRates) {
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "16", "-c", "1", dir.file("m48.wav"), "synth", "4",
                                    "sine", "440"}));
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "44100", "-b", "16", "-c", "1", dir.file("m44.wav"), "synth", "4",
                                    "sine", "440"}));
  TRACKZEIGER t1 = BuildTrack("a");
  TRACKZEIGER t2 = BuildTrack("b");
  EVENTZEIGER x = BuildClip(t1, dir.file("m48.wav"), 12345, 12345 + kSec, 777, "x");
  x->FADEIN = 4801;
  x->FADEINSTAERKE = 60;
  x->FADEOUT = 999;
  x->FADEOUTKURVE = CURVE_DEFAULT2;
  x->FADEOUTSTAERKE = -90;
  x->GAIN = "-3.5";
  EVENTZEIGER y = BuildClip(t2, dir.file("m44.wav"), 3 * kSec + 1, 5 * kSec, 101, "y");
  y->LOCK = "1";
  const std::string text = save("rt.txt");
  EXPECT_NE(text.find("; 3000.0208; "), std::string::npos) << "44.1 kHz media at the session rate";

  RESET_VARIABLEN();
  SAMPLERATE = 48000;
  MemorySource s(text);
  ASSERT_TRUE(edl::READ_VEGAS(s));
  const auto c = clips();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0]->PLAYIN, 12345);
  EXPECT_EQ(c[0]->PLAYOUT, 12345 + kSec);
  EXPECT_EQ(c[0]->RECIN, 777);
  EXPECT_EQ(c[0]->FADEIN, 4801);
  EXPECT_EQ(c[0]->FADEOUT, 999);
  EXPECT_EQ(c[0]->FADEINSTAERKE, 100);
  EXPECT_EQ(c[0]->FADEOUTSTAERKE, -100);
  EXPECT_EQ(c[0]->FADEOUTKURVE, CURVE_DEFAULT2);
  EXPECT_EQ(c[0]->GAIN, "-3.50");
  EXPECT_EQ(c[0]->PFAD, dir.file("m48.wav"));
  EXPECT_EQ(c[1]->PLAYIN, 3 * kSec + 1);
  EXPECT_EQ(c[1]->PLAYOUT, 5 * kSec);
  EXPECT_EQ(c[1]->RECIN, 101);
  EXPECT_EQ(c[1]->LOCK, "1");
  EXPECT_EQ(ANFANGTRACKZEIGER->NAME, "Track 0 AUDIO");
  EXPECT_EQ(ANFANGTRACKZEIGER->NEXT->NAME, "Track 1 AUDIO");
}

// A row of another play rate is read at rate 1: one message per such row,
// with its track and record time.
TEST_F(Vegas, PlayRateOtherThanOneIsTold) {
  const std::string row_tail = "; FALSE; FALSE; 0; FALSE; FALSE; AUDIO; \"/x/a.wav\"; 0; 0; 1000; 0; 0; 1.000000; 1; 0; "
                               "1; 0; 0; -1; 1; 1; 0.000000; FALSE; 0; 0\r\n";
  const std::string text = kHeader + "\r\n" + "1; 0; 1000.0000; 1000.0000; 1.0000" + row_tail +
                           "2; 0; 2000.0000; 1000.0000; 2.0000" + row_tail + "3; 1; 4000.0000; 1000.0000; 0,5000" +
                           row_tail + "4; 1; 5000.0000; 1000.0000; 1,0000" + row_tail;
  OFFSET = 0;
  ASSERT_TRUE(read(text));
  EXPECT_EQ(clips().size(), 4u);
  EXPECT_EQ(LOGMESSAGES, (std::vector<std::string>{"Loading: PlayRate 2.0000 in Track Track 0 AUDIO 00:00:02:00",
                                                   "Loading: PlayRate 0,5000 in Track Track 1 AUDIO 00:00:04:00"}));
}

// Each row is read by the places of its values on its own line: a row with
// fewer values than its header names (a damaged row) lends none of the next
// row's values and is told once, with its count and the line of the first;
// a file name holding a ";" stays whole; a row without an ID ends the rows,
// and the lines of values after it are told; a row of a header of fewer
// columns (an older version) is whole with them.
TEST_F(Vegas, RowsAreReadByThePlacesOfTheirValues) {
  auto row = [](int id, int start_ms, const std::string& path) {
    return std::to_string(id) + "; 0; " + std::to_string(start_ms) + "; 500; 1.0000; FALSE; FALSE; 0; FALSE; FALSE; " +
           "AUDIO; \"" + path + "\"; 0; 250; 500; 0; 0; 1.000000; 1; 0; 1; 0; 0; -1; 1; 1; 0.000000; FALSE; 0; 0\r\n";
  };
  const std::string twenty_one = kHeader.substr(0, kHeader.find(";\"GainOut\""));
  struct Case {
    const char* name;
    std::string text;
    std::vector<int64_t> starts;  // the clips' PLAYIN, in ms
    std::vector<std::string> said;
  };
  const std::vector<Case> cases = {
      {"a row cut to twelve values in the middle",
       kHeader + "\r\n" + row(1, 1000, "/x/a.wav") + "2; 0; 2000; 500; 1.0000; FALSE; FALSE; 0; FALSE; FALSE; AUDIO; "
                                                      "\"/x/b.wav\"\r\n" +
           row(3, 3000, "/x/c.wav"),
       {1000, 2000, 3000},
       {"Loading: 1 row(s) with fewer than 30 values, the first in line 3; the missing values are read as 0"}},
      {"a \";\" in a file name", kHeader + "\r\n" + row(1, 1000, "/x/a;1.wav") + row(2, 2000, "/x/b.wav"),
       {1000, 2000},
       {}},
      {"rows after a row without an ID",
       kHeader + "\r\n" + row(1, 1000, "/x/a.wav") + "; 0; 2000\r\n" + row(3, 3000, "/x/c.wav") + "\r\n" +
           row(4, 4000, "/x/d.wav"),
       {1000},
       {"Loading: the rows end in line 3, a row without an ID; 2 line(s) of values after it are not read"}},
      {"an empty line between rows",
       kHeader + "\r\n" + row(1, 1000, "/x/a.wav") + "\r\n" + row(2, 2000, "/x/b.wav"), {1000, 2000}, {}},
      {"rows after two empty lines",
       kHeader + "\r\n" + row(1, 1000, "/x/a.wav") + "\r\n\r\n" + row(2, 2000, "/x/b.wav"), {1000},
       {"Loading: the rows end in line 4, a row without an ID; 1 line(s) of values after it are not read"}},
      {"an older version's rows of 21 values", twenty_one + "\r\n" + [&] {
         std::string r = row(1, 1000, "/x/a.wav");
         return r.substr(0, r.find("; 0; 0; -1")) + "\r\n";
       }(),
       {1000},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    SAMPLERATE = 48000;
    ASSERT_TRUE(read(c.text));
    std::vector<int64_t> starts;
    for (EVENTZEIGER e : clips()) starts.push_back(e->PLAYIN * 1000 / kSec);
    EXPECT_EQ(starts, c.starts);
    // The last row's source start, at its place after any short row.
    ASSERT_FALSE(clips().empty());
    EXPECT_EQ(clips().back()->RECIN, kSec / 4);
    EXPECT_EQ(LOGMESSAGES, c.said);
  }
  // The file name keeps its ";".
  RESET_VARIABLEN();
  ASSERT_TRUE(read(kHeader + "\r\n" + row(1, 1000, "/x/a;1.wav")));
  ASSERT_EQ(clips().size(), 1u);
  EXPECT_EQ(clips()[0]->PFAD, "/x/a;1.wav");
}

// A row a damaged byte changed is told with its line: two rows run together
// by a damaged line end (the second would be lost), a place or a file that
// is no number or lacks its quote (the clip is left out, never placed at 0
// or on no file), a fade or level that is no number (read as none), a
// MediaType of no kind and a Locked of neither value.
TEST_F(Vegas, DamagedRowsAreTold) {
  const auto row = [](int id, const std::string& start, const std::string& media, const std::string& fade_in,
                      const std::string& gain, const std::string& locked = "FALSE") {
    return std::to_string(id) + "; 0; " + start + "; 500; 1.0000; " + locked + "; FALSE; 0; FALSE; FALSE; " + media +
           "; \"/x/a.wav\"; 0; 250; 500; " + fade_in + "; 0; " + gain +
           "; 1; 0; 1; 0; 0; -1; 1; 1; 0.000000; FALSE; 0; 0";
  };
  const std::string good2 = row(2, "2000", "AUDIO", "0", "1.000000");
  struct Case {
    const char* name;
    std::string rows;
    std::vector<int64_t> starts;  // the clips' PLAYIN, in ms
    std::vector<std::string> said;
  };
  const std::vector<Case> cases = {
      {"two rows run together", row(1, "1000", "AUDIO", "0", "1.000000") + "*" + good2 + "\r\n",
       {1000},
       {"Loading: line 2: row 1 holds 59 values where a row has 30 at most (a damaged line end runs the next row "
        "into it?): the values after the 30th, \"0*2\", are not read"}},
      {"a start that is no number", row(1, "1\x10""00", "AUDIO", "0", "1.000000") + "\r\n" + good2 + "\r\n",
       {2000},
       {"Loading: line 2: row 1: StartTime \"1\\x1000\" is no number; the clip is left out",
        "Loading: 1 row(s) with a damaged place or file left out"}},
      {"a file name without its quote", [&] {
         std::string r = row(1, "1000", "AUDIO", "0", "1.000000");
         r[r.find('"')] = '#';
         return r + "\r\n" + good2 + "\r\n";
       }(),
       {2000},
       {"Loading: line 2: row 1: FileName \"#/x/a.wav\"\" lacks a quote mark; the clip is left out",
        "Loading: 1 row(s) with a damaged place or file left out"}},
      {"a fade and a level that are no numbers", row(1, "1000", "AUDIO", "1!0", "1.0\x10""0") + "\r\n",
       {1000},
       {"Loading: line 2: row 1: FadeTimeIn \"1!0\" is no number; read as no fade",
        "Loading: line 2: row 1: SustainGain \"1.0\\x100\" is no number; read as no change of level"}},
      {"a MediaType and a Locked of no kind", row(1, "1000", "AUDIN", "0", "1.000000", "FALSF") + "\r\n",
       {1000},
       {"Loading: line 2: row 1: MediaType \"AUDIN\" is neither AUDIO nor VIDEO; its file is read as sound, on a "
        "track of its own",
        "Loading: line 2: row 1: Locked \"FALSF\" is neither TRUE nor FALSE; read as FALSE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    SAMPLERATE = 48000;
    ASSERT_TRUE(read(kHeader + "\r\n" + c.rows));
    std::vector<int64_t> starts;
    for (EVENTZEIGER e : clips()) starts.push_back(e->PLAYIN * 1000 / kSec);
    EXPECT_EQ(starts, c.starts);
    EXPECT_EQ(LOGMESSAGES, c.said);
  }
  // The damaged fade and level are none: no fade-in, a level of 0 dB.
  RESET_VARIABLEN();
  SAMPLERATE = 48000;
  ASSERT_TRUE(read(kHeader + "\r\n" + row(1, "1000", "AUDIO", "1!0", "1.0\x10""0") + "\r\n"));
  ASSERT_EQ(clips().size(), 1u);
  EXPECT_EQ(clips()[0]->FADEIN, 0);
  EXPECT_EQ(clips()[0]->GAIN, "0.00");
}

// An audio and a video row on one media file keep their kinds through a
// save: the save list types the file VIDEO, the rows stay what they were.
TEST_F(Vegas, AudioAndVideoRowsOnOneFileKeepTheirKinds) {
  const std::string rest = "; 0; 0; 1000; 0; 0; 1.000000; 1; 0; 1; 0; 0; -1; 1; 1; 0.000000; FALSE; 0; 0\r\n";
  const std::string text =
      kHeader + "\r\n" + "1; 0; 0.0000; 1000.0000; 1.0000; FALSE; FALSE; 0; FALSE; FALSE; AUDIO; \"/x/take.mov\"" + rest +
      "2; 1; 0.0000; 1000.0000; 1.0000; FALSE; FALSE; 0; FALSE; FALSE; VIDEO; \"/x/take.mov\"" + rest;
  ASSERT_TRUE(read(text));
  ui.answers = {Answer::Yes};  // go on with offline media
  const std::string saved = save("kinds.txt");
  EXPECT_NE(saved.find("FALSE; AUDIO; \"/x/take.mov\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("FALSE; VIDEO; \"/x/take.mov\""), std::string::npos) << saved;
  RESET_VARIABLEN();
  SAMPLERATE = 48000;
  ASSERT_TRUE(read(saved));
  std::vector<std::string> kinds;
  for (EVENTZEIGER c : clips()) kinds.push_back(c->TYP);
  EXPECT_EQ(kinds, (std::vector<std::string>{"AUDIO", "VIDEO"}));
}

// A list read and written again numbers its tracks as it did, whatever
// order they first appear in and whatever numbers it leaves out: a second
// trip gives the same list. A track not read from a list takes its place
// - 1, or the next number no track named after one holds.
TEST_F(Vegas, TrackNumbersOfAListReadComeBackAsTheyWere) {
  auto row = [](int id, int track, const char* start, const char* kind, const char* file) {
    return std::to_string(id) + "; " + std::to_string(track) + "; " + start +
           "; 1000.0000; 1.0000; FALSE; FALSE; 0; FALSE; FALSE; " + kind + "; \"" + file +
           "\"; 0; 0; 1000; 0; 0; 1.000000; 1; 0; 1; 0; 0; -1; 1; 1; 0.000000; FALSE; 0; 0\r\n";
  };
  struct Case {
    const char* what;
    std::string rows;
    std::vector<std::string> tracks;  // as read
  };
  const Case cases[] = {
      {"no track 0, a track left out",
       row(1, 1, "0.0000", "AUDIO", "/x/a.wav") + row(2, 3, "500.0000", "AUDIO", "/x/b.wav"),
       {"Track 1 AUDIO", "Track 3 AUDIO"}},
      {"track 2 first, then picture and sound on track 0",
       row(1, 2, "0.0000", "AUDIO", "/x/a.wav") + row(2, 0, "0.0000", "VIDEO", "/x/v.mov") +
           row(3, 0, "2000.0000", "AUDIO", "/x/b.wav"),
       {"Track 2 AUDIO", "Track 0 VIDEO", "Track 0 AUDIO"}},
  };
  int k = 0;
  for (const Case& x : cases) {
    SCOPED_TRACE(x.what);
    FreshSession();
    ASSERT_TRUE(read(kHeader + "\r\n" + x.rows));
    ASSERT_EQ(TrackNames(), x.tracks);
    ui.answers = {Answer::Yes};  // go on with offline media
    const std::string first = save("numbers" + std::to_string(k) + "a.txt");
    FreshSession();
    ASSERT_TRUE(read(first));
    EXPECT_EQ(TrackNames(), x.tracks);
    ui.answers = {Answer::Yes};
    EXPECT_EQ(save("numbers" + std::to_string(k++) + "b.txt"), first);
  }

  // A track of another session before a track named after number 0: the
  // named track keeps 0, the other takes 1.
  FreshSession();
  BuildClip(BuildTrack("Dialog"), dir.file("a.wav"), 0, kSec, 0, "d");
  BuildClip(BuildTrack("Track 0 AUDIO"), dir.file("a.wav"), 0, kSec, 0, "n");
  ui.answers = {Answer::Yes};
  const std::string text = save("claimed.txt");
  EXPECT_NE(text.find("\r\n1; 1; "), std::string::npos) << text;
  EXPECT_NE(text.find("\r\n2; 0; "), std::string::npos) << text;
}

// A MediaType of another name (a damaged or foreign list) stays the clip's
// kind, and its file is an audio file: it must not share the id of the
// audio file before it, and a path of an audio row and of such a row is one
// file.
TEST_F(Vegas, AFileOfAnotherMediaTypeGetsAnIdOfItsOwn) {
  const std::string rest = "; 0; 0; 1000; 0; 0; 1.000000; 1; 0; 1; 0; 0; -1; 1; 1; 0.000000; FALSE; 0; 0\r\n";
  const std::string text =
      kHeader + "\r\n" + "1; 0; 0.0000; 1000.0000; 1.0000; FALSE; FALSE; 0; FALSE; FALSE; AUDIO; \"/x/a.wav\"" + rest +
      "2; 1; 0.0000; 1000.0000; 1.0000; FALSE; FALSE; 0; FALSE; FALSE; LIVDEO; \"/x/v.mov\"" + rest +
      "3; 1; 2000.0000; 1000.0000; 1.0000; FALSE; FALSE; 0; FALSE; FALSE; LIVDEO; \"/x/v.mov\"" + rest +
      "4; 2; 0.0000; 1000.0000; 1.0000; FALSE; FALSE; 0; FALSE; FALSE; AE ASLDIO; \"/x/a.wav\"" + rest;
  ASSERT_TRUE(read(text));
  const auto c = clips();
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[1]->TYP, "LIVDEO");
  EXPECT_NE(c[0]->DATEIID, c[1]->DATEIID);
  EXPECT_EQ(c[1]->DATEIID, c[2]->DATEIID);  // one record for the path
  EXPECT_EQ(c[3]->DATEIID, c[0]->DATEIID);  // the audio row's file
  std::vector<std::tuple<int64_t, std::string, std::string>> files;
  for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a != nullptr; a = a->NEXT) files.emplace_back(a->ID, a->PFAD, a->TYP);
  EXPECT_EQ(files, (std::vector<std::tuple<int64_t, std::string, std::string>>{{1, "/x/a.wav", "AUDIO"},
                                                                               {2, "/x/v.mov", "AUDIO"}}));
}

// A row's MediaType is written as its clip's kind: VIDEO for a picture
// clip, AUDIO for every other (a clip of a kind another reader took from
// the file's type, as OpenTL's "wav", or a foreign MediaType), so the list
// reloads them on the tracks of sound.
TEST_F(Vegas, ClipsOfOtherKindsAreWrittenAsAudio) {
  const std::string rest = "; 0; 0; 1000; 0; 0; 1.000000; 1; 0; 1; 0; 0; -1; 1; 1; 0.000000; FALSE; 0; 0\r\n";
  const std::string text =
      kHeader + "\r\n" + "1; 0; 0.0000; 1000.0000; 1.0000; FALSE; FALSE; 0; FALSE; FALSE; LIVDEO; \"/x/a.wav\"" + rest +
      "2; 1; 0.0000; 1000.0000; 1.0000; FALSE; FALSE; 0; FALSE; FALSE; AUDIO; \"/x/b.wav\"" + rest;
  ASSERT_TRUE(read(text));
  clips()[1]->TYP = "wav";
  ui.answers = {Answer::Yes};  // go on with offline media
  const std::string saved = save("kinds.txt");
  EXPECT_NE(saved.find("FALSE; AUDIO; \"/x/a.wav\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("FALSE; AUDIO; \"/x/b.wav\""), std::string::npos) << saved;
  EXPECT_EQ(saved.find("LIVDEO"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("; wav;"), std::string::npos) << saved;
}

}  // namespace
