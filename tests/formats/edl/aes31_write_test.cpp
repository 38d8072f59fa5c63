// The AES31 writer: its line forms (golden lines), the curve and URL
// tables, the rate checks, crossfades worked out per save, and round trips
// through the writer and our own reader over media made by sox.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "adl_text.h"
#include "formats/edl/aes31_read.h"
#include "formats/edl/aes31_write.h"
#include "formats/edl/samplitude_read.h"
#include "model/byte_source.h"
#include "model/clock.h"
#include "model/konstanten.h"
#include "model/lesen.h"
#include "model/listen.h"
#include "session_build.h"
#include "support/media_tools.h"
#include "support/recording_ui.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

using namespace model;
using testing_support::Adl;
using testing_support::BuildClip;
using testing_support::BuildTrack;
using testing_support::RecordingUi;
using testing_support::TempDir;

namespace {

constexpr int64_t kHour = INT64_C(3600) * 48000;
constexpr int64_t kSec = 48000;
constexpr int64_t kFrame = 1920;

class Aes31Write : public ::testing::Test {
 protected:
  void SetUp() override {
    RESET_VARIABLEN();
    SET_FIXED_CLOCK(true);
    edl::AES31_FIX_UID_SEED(std::nullopt);
    SAMPLERATE = 48000;
    FRAMERATE = 25;
    PROJECT_BITRATE = 24;
    SOURCEEDLNAME = "Reel 7";
    QUELLDATEINAME = dir.file("source.edl");
    QUELLPFAD = dir.path() + "/";
    DUMMYST = "/nonexistent/DUMMY.WAV";
    EXPORT_ONLY_USED_FILES = false;
    EDIT_CLEAR = false;
    AUTOFADE = false;
    MARKERTOCLIP = false;
    SETDUMMY = false;
    SET_NUENDO_MARKER = true;
    READ_NUENDO_MARKER = true;
    WRITESADIEAUTOMATION = true;
    SAVE_AUTOMATION_DATA = true;
    AES_PFAD_STEINBERG_CONFORM = false;
    AES_USETAPENAME = false;
    AES_USE_AUDIOTIMESTAMP = false;
    EXPORT_LOAD_MARKER = true;
    EXPORT_IMPORT_MARKER = true;
  }
  void TearDown() override {
    RESET_VARIABLEN();
    SET_FIXED_CLOCK(false);
    MARKERTOCLIP = true;
    AUTOFADE = true;
    EXPORT_ONLY_USED_FILES = true;
    LOGMESSAGES.clear();
  }

  // Save > AES31 into name; the lines of the file (without CR LF).
  std::vector<std::string> save(const std::string& name, frame::Outcome want = frame::Outcome::Done) {
    ui.save_files.push_back(dir.file(name));
    EXPECT_EQ(edl::SAVE_AES31(), want);
    std::vector<std::string> lines;
    std::istringstream in(testing_support::ReadFile(dir.file(name)));
    for (std::string l; std::getline(in, l);) {
      EXPECT_FALSE(l.empty() || l.back() != '\r') << "line without CR LF: " << l;
      if (!l.empty() && l.back() == '\r') l.pop_back();
      lines.push_back(l);
    }
    return lines;
  }

  static bool has(const std::vector<std::string>& lines, const std::string& l) {
    for (const auto& x : lines)
      if (x == l) return true;
    return false;
  }

  TempDir dir;
  RecordingUi ui;
};

// ---- tables ------------------------------------------------------------------------

TEST(Aes31Tables, CurveTexts) {
  struct Case {
    const char* curve;
    int strength;
    const char* in;
    const char* out;
  };
  const std::string def = CURVE_DEFAULT, other = CURVE_DEFAULT2;
  const Case cases[] = {
      {CURVE_DEFAULT, 100, "CURVE -0007.2 -0002.5 -0000.6", "CURVE -0000.6 -0002.5 -0007.2"},
      {CURVE_DEFAULT, 76, "CURVE -0007.2 -0002.5 -0000.6", "CURVE -0000.6 -0002.5 -0007.2"},
      {CURVE_DEFAULT, 50, "CURVE -0009.0 -0004.5 -0001.9", "CURVE -0001.9 -0004.5 -0009.0"},
      {CURVE_DEFAULT, 25, "LIN _ _ _", "LIN _ _ _"},
      {CURVE_DEFAULT, 0, "LIN _ _ _", "LIN _ _ _"},
      {CURVE_DEFAULT, -25, "LIN _ _ _", "LIN _ _ _"},
      {CURVE_DEFAULT, -50, "CURVE -0018.1 -0009.0 -0003.7", "CURVE -0003.7 -0009.0 -0018.1"},
      {CURVE_DEFAULT, -100, "CURVE -0024.1 -0012.0 -0005.0", "CURVE -0005.0 -0012.0 -0024.1"},
      {CURVE_DEFAULT2, 80, "CURVE -0019.0 -0006.0 -0001.0", "CURVE -0001.0 -0006.0 -0019.0"},
      // Strengths the table has no row for: the nearest shape of the side.
      {CURVE_DEFAULT2, 26, "CURVE -0019.0 -0006.0 -0001.0", "CURVE -0001.0 -0006.0 -0019.0"},
      {CURVE_DEFAULT2, 25, "CURVE _ _ _", "CURVE _ _ _"},
      {CURVE_DEFAULT2, -25, "CURVE _ _ _", "CURVE _ _ _"},
      {CURVE_DEFAULT2, -26, "CURVE -0009.8 -0006.0 -0003.8", "CURVE -0003.8 -0006.0 -0009.8"},
      {CURVE_DEFAULT2, -80, "CURVE -0009.8 -0006.0 -0003.8", "CURVE -0003.8 -0006.0 -0009.8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.curve) + " " + std::to_string(c.strength));
    EXPECT_EQ(edl::AES31_CURVE_TEXT(c.curve, c.strength, true), c.in);
    EXPECT_EQ(edl::AES31_CURVE_TEXT(c.curve, c.strength, false), c.out);
  }
}

TEST(Aes31Tables, MediaUrls) {
  struct Case {
    const char* path;
    const char* volume;
    const char* url;
  };
  const Case cases[] = {
      {"/Users/me/a.wav", "", "URL:file://localhost/Users/me/a.wav"},
      {"/Volumes/Data/a.wav", "DATA", "URL:file://localhost/Volumes/Data/a.wav"},
      {"C:/Audio/a.wav", "Data", "URL:file://localhost/Data/Audio/a.wav"},
      {"C:/Audio/a.wav", "", "URL:file://localhost/C:/Audio/a.wav"},
      {"Audio/a.wav", "Data", "URL:file://localhost/Data/Audio/a.wav"},
  };
  for (const Case& c : cases) EXPECT_EQ(edl::AES31_URL(c.path, c.volume), c.url) << c.path;
}

TEST(Aes31Tables, IdentifierIsPinnedBySeedAndHasGroups) {
  const std::string a = edl::AES31_UID(7), b = edl::AES31_UID(7), c = edl::AES31_UID(8);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  ASSERT_EQ(a.size(), 36u);
  for (std::size_t i : {8u, 13u, 18u, 23u}) EXPECT_EQ(a[i], '-');
  for (char ch : a) EXPECT_TRUE(ch == '-' || (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F')) << a;
}

// ---- golden lines ------------------------------------------------------------------------

TEST_F(Aes31Write, GoldenLinesOfTheWriterCases) {
  TRACKZEIGER dialog = BuildTrack("Dialog");
  EVENTZEIGER one = BuildClip(dialog, "/nonexistent/a.wav", kHour, kHour + 2 * kSec, 0, "one");
  one->FADEOUT = 5 * kFrame;
  one->GAIN = "3";
  EVENTZEIGER two = BuildClip(dialog, "/nonexistent/b.wav", kHour + 2 * kSec - 5 * kFrame, kHour + 4 * kSec, 0, "two");
  two->FADEIN = 5 * kFrame;
  two->FADEINSTAERKE = 100;
  two->GAIN = "";
  two->MUTE = "1";
  TRACKZEIGER stereo = BuildTrack("Stereo", true);
  BuildClip(stereo, "/nonexistent/s.wav", 0, kSec, kSec, "st");
  PANZEIGER p = nullptr;
  for (const char* v : {"25.4", "-40", "0"}) {
    APPENDPAN(dialog->PANLISTE, p);
    p->POSITION = kSec;
    p->VALUE = v;
  }
  GAINZEIGER g = nullptr;
  APPENDGAIN(dialog->GAINLISTE, g);
  g->VALUE = "-6";
  MARKERZEIGER m = nullptr;
  APPENDMARKER(ANF_MARK_ZEIGER, m);
  m->POSITION = 5 * kSec;
  ui.gain_bars[GainBar::ClipGainReduce] = 6;
  ui.answers = {Answer::Yes, Answer::Yes};  // offline media: go on

  const auto lines = save("golden.adl");
  const char* const kWant[] = {
      "<ADL>",
      "   <VERSION>",
      "      (ADL_ID)            \"06,64,43,52,01,01,01,04,01,02,03,04,\"",
      "      (VER_ADL_VERSION)   01.01.00.00.03",
      "      (PROJ_TITLE)        \"Reel 7\"",
      "      (SEQ_TITLE)         \"source file: Reel 7\"",
      "      (SEQ_SAMPLE_RATE)   S48000",
      "      (SEQ_FRAME_RATE)    25",
      "      (SEQ_DEST_START)    00.00.00.00/0000",
      "      (SYS_BIT_DEPTH)     24",
      "      (Track)   1   \"Dialog\"",
      "      (Track)   2   \"Stereo-L\"",
      "      (Track)   3   \"Stereo-R\"",
      "      (Index)  0001  (F)  \"URL:file://localhost/nonexistent/a.wav\"  _  ",
      "        00.00.00.00/0000  _  \"a.wav\"  N",
      "      (Entry)  1  (Cut)  I  1  1  1  00.00.00.00/0000  01.00.00.00/0000  01.00.02.00/0000  _",
      "         (Outfade)  00.00.00.05/0000  LIN _ _ _ _ _ _",
      "         (Gain)  _       -3.00",
      "         (Rem)  NAME  \"one\"",
      "      (Entry)  2  (Cut)  I  2  1  1  00.00.00.00/0000  01.00.01.20/0000  01.00.04.00/0000  M",
      "         (Infade)  00.00.00.05/0000  CURVE -0007.2 -0002.5 -0000.6 _ _ _",
      "         (Xfade) 1  01.00.01.20/0000  01.00.02.00/0000  I  0  00.00.00.00/0000",
      "         (Gain)  _       -6.00",
      "      (Entry)  3  (Cut)  I  3  1~2  2~3  00.00.01.00/0000  00.00.00.00/0000  00.00.01.00/0000  _",
      "      00.00.05.00/0000          \"Empty Marker\"",
      "      (FP)  1  00.00.00.00/0000       -6.00",
      "      (PP)  1  00.00.01.00/0000  +25",
      "      (PP)  1  00.00.01.00/0000  -40",
      "      (PP)  1  00.00.01.00/0000  0",
      "</ADL>",
  };
  for (const char* w : kWant) EXPECT_TRUE(has(lines, w)) << "missing: " << w;
  // Sections in their order.
  std::vector<std::string> tags;
  for (const auto& l : lines)
    if (l.find('<') != std::string::npos && l.find("(") == std::string::npos) tags.push_back(l.substr(l.find('<')));
  const std::vector<std::string> want_tags = {"<ADL>", "<VERSION>", "</VERSION>", "<PROJECT>", "</PROJECT>",
      "<SEQUENCE>", "</SEQUENCE>", "<SYSTEM>", "</SYSTEM>", "<TRACKLIST>", "</TRACKLIST>", "<SOURCE_INDEX>",
      "</SOURCE_INDEX>", "<EVENT_LIST>", "</EVENT_LIST>", "<NUENDO_CUELIST>", "</NUENDO_CUELIST>", "<FADER_LIST>",
      "</FADER_LIST>", "<MUTE_LIST>", "</MUTE_LIST>", "<PAN_LIST>", "</PAN_LIST>", "</ADL>"};
  EXPECT_EQ(tags, want_tags);
  // What the save leaves in the session: the session as it was (the filled
  // gain and marker name are the written list's), no crossfade partner.
  EXPECT_EQ(two->GAIN, "");
  EXPECT_EQ(m->NAME, "");
  EXPECT_TRUE(two->extra().XFADEPARTNER.empty());
  EXPECT_TRUE(ui.logos.size() == 1 && ui.logos[0]);
}

TEST_F(Aes31Write, OneHourAndTheHeaderRatesAndDate) {
  TRACKZEIGER t = BuildTrack("T");
  BuildClip(t, "/nonexistent/a.wav", kHour, kHour + kSec, 0);
  OFFSET = kHour;
  ui.answers = {Answer::Yes, Answer::Yes, Answer::Yes, Answer::Yes};
  const auto lines = save("h.adl");
  EXPECT_TRUE(has(lines, "      (SEQ_DEST_START)    01.00.00.00/0000"));
  EXPECT_TRUE(has(lines, "      (SYS_SRC_OFFSET)    01.00.00.00/0000"));
  // Times on the time line are written without the offset.
  EXPECT_TRUE(has(lines, "      (Entry)  1  (Cut)  I  1  1  1  00.00.00.00/0000  01.00.00.00/0000  01.00.01.00/0000  _"));
  // The date and time of the save in local time with the zone's offset,
  // the ISO form other programs' lists carry; the clock is fixed at
  // 2000-01-01 00:00:00 UTC.
  auto dated = [](const std::vector<std::string>& written) {
    std::string line;
    for (const auto& l : written)
      if (l.find("(PROJ_CREATE_DATE)") != std::string::npos) line = l;
    return line;
  };
  {
    std::optional<std::string> saved_tz;
    if (const char* tz = std::getenv("TZ")) saved_tz = tz;
    const std::pair<const char*, const char*> zones[] = {{"UTC0", "2000-01-01T00:00:00+00:00"},
                                                         {"CET-1", "2000-01-01T01:00:00+01:00"},
                                                         {"EST5", "1999-12-31T19:00:00-05:00"},
                                                         {"<+0530>-5:30", "2000-01-01T05:30:00+05:30"}};
    for (const auto& [zone, want] : zones) {
      SCOPED_TRACE(zone);
      setenv("TZ", zone, 1);
      tzset();
      ui.answers = {Answer::Yes, Answer::Yes, Answer::Yes, Answer::Yes};
      EXPECT_EQ(dated(save(std::string("zone") + want + ".adl")), std::string("      (PROJ_CREATE_DATE)  ") + want);
    }
    if (saved_tz) setenv("TZ", saved_tz->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  // The fixed clock pins the identifier.
  const auto again = save("h2.adl");
  std::string uid1, uid2;
  for (const auto& l : lines)
    if (l.find("(ADL_UID)") != std::string::npos) uid1 = l;
  for (const auto& l : again)
    if (l.find("(ADL_UID)") != std::string::npos) uid2 = l;
  EXPECT_FALSE(uid1.empty());
  EXPECT_EQ(uid1, uid2);
}

TEST_F(Aes31Write, RatesWithoutIndicatorStopBeforeAnyFileAndStay) {
  struct Case {
    int32_t rate, fps;
    const char* box;
  };
  const Case cases[] = {{48000, 50, "force framerate.\r\n"}, {22050, 25, "force Samplerate.\r\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    RESET_VARIABLEN();
    SAMPLERATE = c.rate;
    FRAMERATE = c.fps;
    BuildClip(BuildTrack("T"), "/nonexistent/a.wav", 0, kSec, 0);
    ui.boxes.clear();
    ui.answers = {Answer::Yes, Answer::Yes};
    save("r.adl", frame::Outcome::Refused);
    EXPECT_FALSE(std::filesystem::exists(dir.file("r.adl")));
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().text.rfind(c.box, 0), 0u) << ui.boxes.back().text;
    EXPECT_EQ(SAMPLERATE, c.rate);
    EXPECT_EQ(FRAMERATE, c.fps);
  }
}

TEST_F(Aes31Write, CrossfadeIsWorkedOutPerSaveNotKept) {
  TRACKZEIGER t = BuildTrack("T");
  EVENTZEIGER a = BuildClip(t, "/nonexistent/a.wav", 0, 2 * kSec, 0);
  EVENTZEIGER b = BuildClip(t, "/nonexistent/a.wav", 2 * kSec - 5 * kFrame, 4 * kSec, 0);
  a->FADEOUT = b->FADEIN = 5 * kFrame;
  // Per save: the two offline questions and the name check's report (the
  // missing file's depth is not the session's).
  ui.answers = {Answer::Yes, Answer::Yes, Answer::Yes, Answer::Yes, Answer::Yes,
                Answer::Yes, Answer::Yes, Answer::Yes, Answer::Yes};
  auto xfades = [](const std::vector<std::string>& lines) {
    int n = 0;
    for (const auto& l : lines) n += l.find("(Xfade)") != std::string::npos;
    return n;
  };
  EXPECT_EQ(xfades(save("1.adl")), 1);
  // The fades no longer meet: no crossfade line in the next save.
  b->PLAYIN += kFrame;
  EXPECT_EQ(xfades(save("2.adl")), 0);
  // With only used files exported, both clips of the offline file are left
  // out: the save writes nothing and fails, and no clip keeps a partner.
  b->PLAYIN -= kFrame;
  a->USED = 0;
  EXPORT_ONLY_USED_FILES = true;
  EXPECT_EQ(xfades(save("3.adl", frame::Outcome::Failed)), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.file("3.adl")));
  EXPECT_TRUE(b->extra().XFADEPARTNER.empty());
}

TEST_F(Aes31Write, AutomationSectionsFollowTheirOptions) {
  TRACKZEIGER t = BuildTrack("T");
  BuildClip(t, "/nonexistent/a.wav", 0, kSec, 0);
  GAINZEIGER g = nullptr;
  APPENDGAIN(t->GAINLISTE, g);
  MUTEZEIGER m = nullptr;
  APPENDMUTE(t->MUTELISTE, m);
  m->VALUE = "1";
  struct Case {
    bool sections, data;
    int tags, points;
  };
  const Case cases[] = {{false, false, 0, 0}, {false, true, 0, 0}, {true, false, 3, 0}, {true, true, 3, 2}};
  int n = 0;
  for (const Case& c : cases) {
    WRITESADIEAUTOMATION = c.sections;
    SAVE_AUTOMATION_DATA = c.data;
    ui.answers = {Answer::Yes, Answer::Yes};
    const auto lines = save("a" + std::to_string(++n) + ".adl");
    int tags = 0, points = 0;
    for (const auto& l : lines) {
      tags += l == "   <FADER_LIST>" || l == "   <MUTE_LIST>" || l == "   <PAN_LIST>";
      points += l.find("(FP)") != std::string::npos || l.find("(MP)") != std::string::npos;
    }
    EXPECT_EQ(tags, c.tags) << n;
    EXPECT_EQ(points, c.points) << n;
  }
}

// ---- round trips over real media ----------------------------------------------------------

double level(const std::string& s) { return LESE_REAL(s); }

TEST_F(Aes31Write, RoundTripThroughOurReaderGivesTheSession) {
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "16", "-c", "1", dir.file("mono.wav"), "synth", "8", "sine", "440"}))
      << "sox is needed";
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "16", "-c", "2", dir.file("stereo.wav"), "synth", "8", "sine", "220"}));

  TRACKZEIGER dialog = BuildTrack("Dialog");
  // Out of play-in order in the session.
  EVENTZEIGER late = BuildClip(dialog, dir.file("mono.wav"), 4 * kSec, 6 * kSec, kSec, "late");
  late->FADEIN = 10 * kFrame;
  late->FADEINSTAERKE = 50;
  late->FADEOUT = 5 * kFrame;
  late->FADEOUTSTAERKE = -50;
  late->GAIN = "-3.5";
  EVENTZEIGER early = BuildClip(dialog, dir.file("mono.wav"), kSec, 2 * kSec, 0, "early");
  early->FADEIN = 25 * kFrame;
  early->FADEINKURVE = CURVE_DEFAULT2;
  early->FADEINSTAERKE = 80;
  TRACKZEIGER stereo = BuildTrack("Stereo", true);
  BuildClip(stereo, dir.file("stereo.wav"), 0, 3 * kSec, 2 * kSec, "wide");
  TRACKZEIGER music = BuildTrack("Music");
  BuildClip(music, dir.file("mono.wav"), 0, kSec, 0, "m");
  GAINZEIGER g = nullptr;
  APPENDGAIN(music->GAINLISTE, g);
  g->POSITION = kSec;
  g->VALUE = "-6";
  PANZEIGER p = nullptr;
  APPENDPAN(dialog->PANLISTE, p);
  p->POSITION = 2 * kSec;
  p->VALUE = "25.4";
  MARKERZEIGER mk = nullptr;
  APPENDMARKER(ANF_MARK_ZEIGER, mk);
  mk->POSITION = 3 * kSec;
  mk->NAME = "cue";
  mk->TYP = "Cycle Marker";
  mk->LENGTH = kSec;

  save("trip.adl");
  ASSERT_TRUE(ui.logos.size() == 1 && ui.logos[0]);
  EXPECT_TRUE(LOGMESSAGES.empty()) << LOGMESSAGES.front();

  RESET_VARIABLEN();
  FileSource src(dir.file("trip.adl"));
  ASSERT_TRUE(edl::READ_AES31(src, false));
  EXPECT_TRUE(LOGMESSAGES.empty()) << LOGMESSAGES.front();

  std::vector<std::string> names;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) names.push_back(t->NAME);
  EXPECT_EQ(names, (std::vector<std::string>{"Dialog", "Stereo", "Music"}));

  TRACKZEIGER d = ANFANGTRACKZEIGER;
  ASSERT_NE(d->CLIPLISTE, nullptr);
  EVENTZEIGER c1 = d->CLIPLISTE, c2 = c1->NEXT;
  ASSERT_NE(c2, nullptr);
  EXPECT_EQ(c1->NAME, "early");
  EXPECT_EQ(c1->PLAYIN, kSec);
  EXPECT_EQ(c1->PLAYOUT, 2 * kSec);
  EXPECT_EQ(c1->RECIN, 0);
  EXPECT_EQ(c1->FADEIN, 25 * kFrame);
  EXPECT_EQ(c1->FADEINSTAERKE, 80);
  EXPECT_EQ(c1->FADEINKURVE, CURVE_DEFAULT2);
  EXPECT_EQ(c2->NAME, "late");
  EXPECT_EQ(c2->PLAYIN, 4 * kSec);
  EXPECT_EQ(c2->PLAYOUT, 6 * kSec);
  EXPECT_EQ(c2->RECIN, kSec);
  EXPECT_EQ(c2->FADEIN, 10 * kFrame);
  EXPECT_EQ(c2->FADEINSTAERKE, 80);  // the curve table's steps
  EXPECT_EQ(c2->FADEOUT, 5 * kFrame);
  EXPECT_EQ(c2->FADEOUTSTAERKE, -80);
  EXPECT_NEAR(level(c2->GAIN), -3.5, 0.005);

  TRACKZEIGER wide = d->NEXT, m = wide->NEXT;
  ASSERT_NE(wide->CLIPLISTE, nullptr);
  EXPECT_EQ(wide->CLIPLISTE->NAME, "wide");
  EXPECT_EQ(wide->CLIPLISTE->RECIN, 2 * kSec);
  EXPECT_EQ(wide->CLIPLISTE->MULTICHANNEL, 1);
  EXPECT_EQ(wide->STEREOSPLIT, 1);

  // Automation lands on its own track, also behind the stereo one.
  ASSERT_NE(m->GAINLISTE, nullptr);
  EXPECT_EQ(m->GAINLISTE->POSITION, kSec);
  EXPECT_NEAR(level(m->GAINLISTE->VALUE), -6.0, 0.005);
  ASSERT_NE(d->PANLISTE, nullptr);
  EXPECT_EQ(d->PANLISTE->VALUE, "+25");

  ASSERT_NE(ANF_MARK_ZEIGER, nullptr);
  EXPECT_EQ(ANF_MARK_ZEIGER->NAME, "cue");
  EXPECT_EQ(ANF_MARK_ZEIGER->TYP, "Marker");
  EXPECT_EQ(ANF_MARK_ZEIGER->LENGTH, 0);
  EXPECT_EQ(ANF_MARK_ZEIGER->POSITION, 3 * kSec);

  // The media load back online under their own paths.
  int files = 0;
  for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a != nullptr; a = a->NEXT, ++files) {
    EXPECT_EQ(a->OFFLINE, 0) << a->PFAD;
    EXPECT_TRUE(a->PFAD == dir.file("mono.wav") || a->PFAD == dir.file("stereo.wav")) << a->PFAD;
  }
  EXPECT_EQ(files, 2);
}

// A track that plays a pair of channels is two list tracks "-L" and "-R";
// read back it is the one track under its own name with both pan lanes,
// also over a file of one channel, and a second trip writes the same list.
TEST_F(Aes31Write, TrackThatPlaysAPairComesBackUnderItsNameTripAfterTrip) {
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "16", "-c", "1", dir.file("mono.wav"), "synth", "3", "sine", "440"}))
      << "sox is needed";
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "16", "-c", "2", dir.file("stereo.wav"), "synth", "3", "sine", "220"}));
  struct Track {
    const char* name;
    bool pair;         // written as a pair of list tracks
    const char* file;  // "mono.wav" or "stereo.wav"
    bool right_pan;    // a second pan lane
  };
  struct Case {
    const char* what;
    std::vector<Track> tracks;
  };
  const Case cases[] = {
      {"a stereo track with both pan lanes", {{"Dialog", false, "mono.wav", false}, {"Music", true, "stereo.wav", true}}},
      {"a name that ends in -L", {{"Music-L", true, "stereo.wav", true}}},
      {"a mono track named as a pair's right track",
       {{"Music", true, "stereo.wav", false}, {"Music-R", false, "mono.wav", false}}},
      {"a mono clip on a track flagged as a pair", {{"Dialog", true, "mono.wav", true}}}
  };
  const auto point = [](auto& head, int64_t at, const char* value) {
    using P = std::remove_reference_t<decltype(*head)>;
    P* p = nullptr;
    if constexpr (std::is_same_v<P, gain_liste>) APPENDGAIN(head, p);
    else APPENDPAN(head, p);
    p->POSITION = at;
    p->VALUE = value;
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    for (const Track& tr : c.tracks) {
      TRACKZEIGER t = BuildTrack(tr.name, tr.pair);
      BuildClip(t, dir.file(tr.file), kSec, 2 * kSec, 0, tr.name);
      point(t->GAINLISTE, kSec, "-6");
      point(t->PANLISTE, 0, "-50");
      if (tr.right_pan) point(t->PANLISTE2, 0, "50");
    }
    const auto first = save("a" + std::to_string(++n) + ".adl");
    if (c.tracks.back().right_pan) {
      std::size_t list_tracks = 0;
      for (const Track& tr : c.tracks) list_tracks += tr.pair ? 2 : 1;
      const std::string right = std::to_string(list_tracks);
      bool written = false;
      for (const auto& l : first) written |= l.find("(PP)  " + right + "  00.00.00.00/0000  +50") != std::string::npos;
      EXPECT_TRUE(written) << "the second pan lane on the list track " << right;
    }

    std::vector<std::string> second;
    for (int trip = 1; trip <= 2; ++trip) {
      SCOPED_TRACE(trip);
      const std::string written = dir.file((trip == 1 ? "a" : "b") + std::to_string(n) + ".adl");
      SetUp();
      FileSource src(written);
      ASSERT_TRUE(edl::READ_AES31(src, false));
      TRACKZEIGER t = ANFANGTRACKZEIGER;
      for (const Track& tr : c.tracks) {
        ASSERT_NE(t, nullptr) << tr.name;
        EXPECT_EQ(t->NAME, tr.name);
        ASSERT_NE(t->CLIPLISTE, nullptr);
        EXPECT_EQ(t->CLIPLISTE->NAME, tr.name);
        EXPECT_EQ(t->STEREOSPLIT, tr.pair ? 1 : 0);
        ASSERT_NE(t->GAINLISTE, nullptr);
        EXPECT_NEAR(level(t->GAINLISTE->VALUE), -6.0, 0.005);
        ASSERT_NE(t->PANLISTE, nullptr);
        EXPECT_EQ(t->PANLISTE->VALUE, "-50");
        if (tr.right_pan) {
          ASSERT_NE(t->PANLISTE2, nullptr);
          EXPECT_EQ(t->PANLISTE2->VALUE, "+50");
        } else {
          EXPECT_EQ(t->PANLISTE2, nullptr);
        }
        t = t->NEXT;
      }
      EXPECT_EQ(t, nullptr) << "a track more: " << t->NAME;
      if (trip == 1) second = save("b" + std::to_string(n) + ".adl");
    }
    EXPECT_EQ(second, first);
  }
}


// An ADL as another program writes it: a mono clip, a pair with a mono
// clip of the right track's own, a clip of six channels, an empty track and
// faders on the pair's right track and the last track.
const std::vector<std::string> kOtherProgramsTracks = {"Dialog", "Cam L", "Cam R", "Spare", "Amb 1", "Amb 2",
                                                       "Amb 3",  "Amb 4", "Amb 5", "Amb 6", "FX"};

std::string other_programs_list(const TempDir& dir) {
  for (const auto& [name, channels] : {std::pair{"mono.wav", "1"}, {"stereo.wav", "2"}, {"six.wav", "6"}})
    if (!testing_support::sox({"-n", "-r", "48000", "-b", "16", "-c", channels, dir.file(name), "synth", "8", "sine",
                               "440"}))
      return "";
  Adl a;
  a.creator = "Audio Station";
  a.tracks = kOtherProgramsTracks;
  a.sources = {Adl::source(1, "URL:file://localhost" + dir.file("mono.wav")),
               Adl::source(2, "URL:file://localhost" + dir.file("stereo.wav")),
               Adl::source(3, "URL:file://localhost" + dir.file("six.wav"))};
  a.events = {
      Adl::event(1, 1, "1", "00.00.00.00/0000", "00.00.01.00/0000", "00.00.02.00/0000", {"(Rem)  NAME  \"line\""}),
      Adl::event(2, 2, "2~3", "00.00.00.00/0000", "00.00.00.00/0000", "00.00.02.00/0000", {"(Rem)  NAME  \"cam\""}),
      Adl::event(3, 1, "3", "00.00.03.00/0000", "00.00.03.00/0000", "00.00.04.00/0000", {"(Rem)  NAME  \"wild\""}),
      Adl::line(2, "(Entry)  4  (Cut)  I  3  1~6  5~10  00.00.00.00/0000  00.00.01.00/0000  00.00.05.00/0000  _") +
          Adl::line(3, "(Rem)  NAME  \"room\""),
      Adl::event(5, 1, "11", "00.00.01.00/0000", "00.00.02.00/0000", "00.00.03.00/0000", {"(Rem)  NAME  \"door\""}),
  };
  a.fader = {"(FP)  3  00.00.01.00/0000  -6.00", "(FP)  11  00.00.01.00/0000  -3.00"};
  return a.text();
}

// The track lines, the file, source channels and destination tracks of the
// entries and the tracks of the fader points of a written list, in the
// list's order.
std::vector<std::string> list_layout(const std::vector<std::string>& lines) {
  std::map<std::string, std::string> files;  // index -> file name
  std::vector<std::string> out;
  for (const std::string& l : lines) {
    std::istringstream f(l);
    std::string key, n, name, cut, i, index, channels, dest;
    f >> key;
    if (key == "(Index)" && f >> n) {
      const std::string url = l.substr(l.find('"') + 1, l.rfind('"') - l.find('"') - 1);
      files[n] = url.substr(url.rfind('/') + 1);
    } else if (key == "(Track)" && f >> n) {
      std::getline(f, name);
      out.push_back("track " + n + name.substr(name.find('"')));
    } else if (key == "(Entry)" && f >> n >> cut >> i >> index >> channels >> dest) {
      char padded[16];
      std::snprintf(padded, sizeof padded, "%04d", std::atoi(index.c_str()));
      out.push_back("entry " + files[padded] + " " + channels + " on " + dest);
    } else if (key == "(FP)" && f >> n) {
      out.push_back("fader on " + n);
    }
  }
  return out;
}

// A list as another program writes it goes out on the tracks it came in
// on, trip after trip: a clip of six channels on six list tracks and a
// pair on two stay on them, the tracks their ranges cover keep their
// names, their own clips (a mono clip on the right track of the pair) and
// their automation, and a track the list leaves empty stays. (Each trip
// used to add the further channel tracks of the range once more: five
// empty tracks for the six-channel clip, one for the pair.)
TEST_F(Aes31Write, ListOfAnotherProgramGoesOutOnTheTracksItCameInOn) {
  const std::string text = other_programs_list(dir);
  ASSERT_FALSE(text.empty()) << "sox is needed";
  MemorySource src(text);
  ASSERT_TRUE(edl::READ_AES31(src, false));

  const std::vector<std::string>& tracks = kOtherProgramsTracks;
  std::vector<std::string> want;
  for (std::size_t k = 0; k < tracks.size(); ++k) want.push_back("track " + std::to_string(k + 1) + "\"" + tracks[k] + "\"");
  for (const char* e : {"entry mono.wav 1 on 1", "entry stereo.wav 1~2 on 2~3", "entry mono.wav 1 on 3",
                        "entry six.wav 1~6 on 5~10", "entry mono.wav 1 on 11", "fader on 3", "fader on 11"})
    want.push_back(e);

  std::vector<std::string> first;
  for (int trip = 1; trip <= 3; ++trip) {
    SCOPED_TRACE("trip " + std::to_string(trip));
    const std::string file = "trip" + std::to_string(trip) + ".adl";
    const std::vector<std::string> lines = save(file);
    EXPECT_EQ(list_layout(lines), want);
    if (trip == 1) first = lines;
    else EXPECT_EQ(lines, first);
    RESET_VARIABLEN();
    SetUp();
    FileSource back(dir.file(file));
    ASSERT_TRUE(edl::READ_AES31(back, false));
    std::vector<std::string> names;
    for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) names.push_back(t->NAME);
    EXPECT_EQ(names, tracks);
  }
}

// The same list saved with "Split": each channel of a split file goes out
// on the list track that held it, beside that track's own clips and under
// its automation, and the list keeps its eleven tracks. (The split's
// channel tracks went out as tracks of their own, "Cam L1" and "Amb 11" to
// "Amb 15", and the tracks that had held those channels went out empty
// behind them: sixteen tracks.)
TEST_F(Aes31Write, SplitListGoesOutOnTheTracksItCameInOn) {
  const std::string text = other_programs_list(dir);
  ASSERT_FALSE(text.empty()) << "sox is needed";
  MemorySource src(text);
  ASSERT_TRUE(edl::READ_AES31(src, false));
  SPLIT = true;
  ui.save_files.push_back(dir.file("split.adl"));
  EXPECT_EQ(edl::SAVE_AES31(), frame::Outcome::Done);
  SPLIT = false;
  std::vector<std::string> lines;
  std::istringstream in(testing_support::ReadFile(ZIELDATEINAME));
  for (std::string l; std::getline(in, l);) lines.push_back(l.substr(0, l.find('\r')));

  std::vector<std::string> want;
  for (std::size_t k = 0; k < kOtherProgramsTracks.size(); ++k)
    want.push_back("track " + std::to_string(k + 1) + "\"" + kOtherProgramsTracks[k] + "\"");
  for (const char* e : {"entry mono.wav 1 on 1", "entry stereo#1.wav 1 on 2", "entry stereo#2.wav 1 on 3",
                        "entry mono.wav 1 on 3", "entry six#1.wav 1 on 5", "entry six#2.wav 1 on 6",
                        "entry six#3.wav 1 on 7", "entry six#4.wav 1 on 8", "entry six#5.wav 1 on 9",
                        "entry six#6.wav 1 on 10", "entry mono.wav 1 on 11", "fader on 3", "fader on 11"})
    want.push_back(e);
  EXPECT_EQ(list_layout(lines), want);
}

}  // namespace

namespace {

// A track that plays a split WAV and an AIFF the split cannot divide goes
// out on the list tracks it had, with every channel file the split wrote
// played by an entry: the WAV's channels one each, the AIFF on all of its
// channels from the track's first list track. The tracks around it keep
// their places. (A pair's channel file went into the source index and
// onto no entry, the first channel file playing as "1~2" on the pair; a
// six-channel WAV's first channel file played as "1~2".)
TEST_F(Aes31Write, SplitTrackWithAFileTheSplitCannotDivideKeepsEveryChannel) {
  for (const auto& [name, channels] : {std::pair{"DIA.wav", "1"}, {"MUS_ST.wav", "2"}, {"AMB.aif", "2"}, {"SIX.wav", "6"}})
    ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "16", "-c", channels, dir.file(name), "synth", "4",
                                      "sine", "440"}))
        << "sox is needed";
  struct Case {
    const char* what;
    bool samplitude;                  // the session from a Samplitude EDL, else from an ADL of another program
    std::vector<std::string> tracks;  // the written list's tracks: the mixed track's range between Dialog and FX
    const char* wide;                 // the WAV the split divides
    std::vector<std::string> entries;   // the written list's entries
    std::vector<std::string> reopened;  // track: its clips' files (channels), reopened
  };
  const std::vector<std::string> pair_entries = {"entry DIA.wav 1 on 1", "entry MUS_ST#1.wav 1 on 2",
                                                 "entry AMB.aif 1~2 on 2~3", "entry MUS_ST#2.wav 1 on 3",
                                                 "entry DIA.wav 1 on 4"};
  const std::vector<std::string> pair_reopened = {"Dialog: DIA.wav(1)", "Music-L: MUS_ST#1.wav(1) AMB.aif(2)",
                                                  "Music-R: MUS_ST#2.wav(1)", "FX: DIA.wav(1)"};
  const Case cases[] = {
      {"a stereo track", true, {"Dialog", "Music-L", "Music-R", "FX"}, "MUS_ST.wav", pair_entries, pair_reopened},
      {"a pair of list tracks", false, {"Dialog", "Music-L", "Music-R", "FX"}, "MUS_ST.wav", pair_entries,
       pair_reopened},
      {"six list tracks",
       false,
       {"Dialog", "Amb 1", "Amb 2", "Amb 3", "Amb 4", "Amb 5", "Amb 6", "FX"},
       "SIX.wav",
       {"entry DIA.wav 1 on 1", "entry SIX#1.wav 1 on 2", "entry AMB.aif 1~2 on 2~3", "entry SIX#2.wav 1 on 3",
        "entry SIX#3.wav 1 on 4", "entry SIX#4.wav 1 on 5", "entry SIX#5.wav 1 on 6", "entry SIX#6.wav 1 on 7",
        "entry DIA.wav 1 on 8"},
       {"Dialog: DIA.wav(1)", "Amb 1: SIX#1.wav(1) AMB.aif(2)", "Amb 2: SIX#2.wav(1)", "Amb 3: SIX#3.wav(1)",
        "Amb 4: SIX#4.wav(1)", "Amb 5: SIX#5.wav(1)", "Amb 6: SIX#6.wav(1)", "FX: DIA.wav(1)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RESET_VARIABLEN();
    SetUp();
    const bool six = std::string(c.wide) == "SIX.wav";
    std::string text;
    if (c.samplitude) {
      // Dialog, Music (the WAV, then the AIFF) and FX, a second each.
      text = "Samplitude EDL File Format Version 1.5\nTitle: \"Reel 1\"\nSample Rate: 48000\nOutput Channels: 2\n\n"
             "Source Table Entries: 3\n   1 \"" + dir.file("DIA.wav") + "\" \n   2 \"" + dir.file(c.wide) +
             "\" \n   3 \"" + dir.file("AMB.aif") + "\" \n";
      const auto track = [](int n, const char* name, const std::vector<std::pair<int, int>>& clips) {
        std::string t = "\nTrack " + std::to_string(n) + ": \"" + name +
                        "\" Solo: 0 Mute: 0\n#Source Track Play-In     Play-Out    Record-In   Record-Out  Vol(dB)  "
                        "MT LK FadeIn       %     CurveType                          FadeOut      %     CurveType     "
                        "                     Name\n#------\n";
        for (const auto& [source, second] : clips) {
          char row[300];
          std::snprintf(row, sizeof row,
                        "%7d %5d %11d %11d           0       48000     0.00  0  0            0     0 \"*default\"   "
                        "         0     0 \"*default\"  \"clip %d\"\n",
                        source, n, second * 48000, (second + 1) * 48000, source);
          t += row;
        }
        return t;
      };
      text += track(1, "Dialog", {{1, 0}}) + track(2, "Music", {{2, 0}, {3, 2}}) + track(3, "FX", {{1, 0}}) + "\n";
    } else {
      Adl a;
      a.creator = "Audio Station";
      a.tracks = c.tracks;
      a.sources = {Adl::source(1, "URL:file://localhost" + dir.file("DIA.wav")),
                   Adl::source(2, "URL:file://localhost" + dir.file(c.wide)),
                   Adl::source(3, "URL:file://localhost" + dir.file("AMB.aif"))};
      a.events = {
          Adl::event(1, 1, "1", "00.00.00.00/0000", "00.00.00.00/0000", "00.00.01.00/0000"),
          Adl::event(2, 2, six ? "2~7" : "2~3", "00.00.00.00/0000", "00.00.00.00/0000", "00.00.01.00/0000"),
          Adl::event(3, 3, "2~3", "00.00.00.00/0000", "00.00.02.00/0000", "00.00.03.00/0000"),
          Adl::event(4, 1, std::to_string(c.tracks.size()), "00.00.00.00/0000", "00.00.00.00/0000",
                     "00.00.01.00/0000"),
      };
      // The event helper names a range's source channels as a pair.
      if (six) a.events[1].replace(a.events[1].find("  1~2  "), 7, "  1~6  ");
      text = a.text();
    }
    MemorySource src(text);
    ASSERT_TRUE(c.samplitude ? edl::READ_SAMPLITUDE_EDL(src, false) : edl::READ_AES31(src, false));
    SPLIT = true;
    ui.save_files.push_back(dir.file(std::string(c.wide) + ".adl"));
    EXPECT_EQ(edl::SAVE_AES31(), frame::Outcome::Done);
    SPLIT = false;
    const std::string written = ZIELDATEINAME;
    std::vector<std::string> lines;
    std::istringstream in(testing_support::ReadFile(written));
    for (std::string l; std::getline(in, l);) lines.push_back(l.substr(0, l.find('\r')));

    std::vector<std::string> want;
    for (std::size_t k = 0; k < c.tracks.size(); ++k)
      want.push_back("track " + std::to_string(k + 1) + "\"" + c.tracks[k] + "\"");
    want.insert(want.end(), c.entries.begin(), c.entries.end());
    const std::vector<std::string> layout = list_layout(lines);
    EXPECT_EQ(layout, want);

    // Every file the split wrote is played by an entry.
    const std::string audio = std::filesystem::path(written).parent_path().string() + "/Audio Files";
    const std::vector<std::string> made = testing_support::FilesIn(audio);
    EXPECT_EQ(made.size(), six ? 6u : 2u);
    for (const std::string& f : made) {
      bool played = false;
      for (const std::string& l : layout) played = played || l.rfind("entry " + f + " ", 0) == 0;
      EXPECT_TRUE(played) << f << " is written and played by no entry";
    }

    // Our reader takes the list back with each channel file on its track.
    RESET_VARIABLEN();
    SetUp();
    FileSource back(written);
    ASSERT_TRUE(edl::READ_AES31(back, false));
    const std::string dump = testing_support::DUMP_SESSION();
    std::map<std::string, std::string> files;  // id -> file name (channels)
    for (const std::string& f : testing_support::LINES_OF(dump, "file"))
      files[testing_support::DUMP_FIELD(f, "ID")] =
          std::filesystem::path(testing_support::DUMP_FIELD(f, "PFAD")).filename().string() + "(" +
          testing_support::DUMP_FIELD(f, "CHANNELS") + ")";
    std::vector<std::string> reopened;
    std::istringstream dumped(dump);
    for (std::string l; std::getline(dumped, l);) {
      if (l.rfind("track ", 0) == 0) reopened.push_back(testing_support::DUMP_FIELD(l, "NAME") + ":");
      if (l.rfind("clip ", 0) == 0 && !reopened.empty())
        reopened.back() += " " + files[testing_support::DUMP_FIELD(l, "DATEIID")];
    }
    EXPECT_EQ(reopened, c.reopened);
  }
}

}  // namespace
