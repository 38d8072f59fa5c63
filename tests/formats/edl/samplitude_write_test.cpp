// The Samplitude EDL writer: golden rows for its repairs and number forms,
// the 1.5 header, markers, automation rows, a list out of start order, and
// round trips at 1.7 and 1.5 over media made by sox (save, open, save gives
// the same bytes).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "formats/edl/opentl_read.h"
#include "formats/edl/samplitude_read.h"
#include "formats/edl/samplitude_write.h"
#include "model/byte_source.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "samplitude_text.h"
#include "session_build.h"
#include "support/media_tools.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"
#include "tl_text.h"

using namespace model;
using testing_support::BuildClip;
using testing_support::BuildTrack;
using testing_support::RecordingUi;
using testing_support::TempDir;

namespace {

class SampWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    SAMPLERATE = 48000;
    FRAMERATE = 25;
    SOURCEEDLNAME = "Reel 7";
    QUELLDATEINAME = dir.file("source.edl");
    QUELLPFAD = dir.path() + "/";
    DUMMYST = "/nonexistent/DUMMY.WAV";
    EXPORT_ONLY_USED_FILES = true;
    EDIT_CLEAR = false;
    AUTOFADE = false;
    MARKERTOCLIP = false;
    SETDUMMY = false;
    SAVE_AUTOMATION_DATA = true;
    SAVE_AS_VERSION15 = false;
    EXPORT_LOAD_MARKER = true;
    EXPORT_IMPORT_MARKER = true;
    // The media of the golden cases: online, so every clip is a used one.
    if (!made_) {
      ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "16", "-c", "1", dir.file("a.wav"), "synth", "1",
                                        "sine", "440"}))
          << "sox is needed";
      made_ = true;
    }
    kA = dir.file("a.wav");
  }
  void TearDown() override {
    RESET_VARIABLEN();
    MARKERTOCLIP = true;
    AUTOFADE = true;
    EDIT_CLEAR = true;
    SAVE_AS_VERSION15 = false;
    LOGMESSAGES.clear();
  }

  std::string save_bytes(const std::string& name) {
    ui.save_files.push_back(dir.file(name));
    EXPECT_EQ(edl::SAVE_SAMPLITUDE_EDL(), frame::Outcome::Done);
    save_text_ = testing_support::read_file(dir.file(name));
    return save_text_;
  }
  std::vector<std::string> save(const std::string& name) {
    std::vector<std::string> lines;
    std::istringstream in(save_bytes(name));
    for (std::string l; std::getline(in, l);) {
      EXPECT_TRUE(!l.empty() && l.back() == '\r') << "line without CR LF: " << l;
      if (!l.empty() && l.back() == '\r') l.pop_back();
      lines.push_back(l);
    }
    return lines;
  }
  // The event rows (lines that begin with the right-aligned source id).
  static std::vector<std::string> rows(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    bool in_table = false;
    for (const auto& l : lines) {
      if (l.rfind("#------ -----", 0) == 0) {
        in_table = true;
        continue;
      }
      if (l.empty()) in_table = false;
      if (in_table) out.push_back(l);
    }
    return out;
  }
  static bool has(const std::vector<std::string>& lines, const std::string& l) {
    for (const auto& x : lines)
      if (x == l) return true;
    return false;
  }
  static std::string row(const std::string& id, const std::string& tr, const std::string& in, const std::string& out,
                         const std::string& rin, const std::string& rout, const std::string& gain, int fin, int fout) {
    auto r = [](const std::string& s, size_t w) { return std::string(w - s.size(), ' ') + s; };
    const std::string curve = std::string("\"*default\"") + std::string(24, ' ');
    return r(id, 7) + r(tr, 6) + r(in, 12) + r(out, 12) + r(rin, 12) + r(rout, 12) + r(gain, 9) + "  0  0" +
           r(std::to_string(fin), 13) + "     0 " + curve + r(std::to_string(fout), 13) + "     0 " + curve;
  }

  TempDir dir;
  RecordingUi ui;
  bool made_ = false;
  std::string kA;
  std::string save_text_;  // the bytes of the last save
};

TEST_F(SampWrite, GoldenRowsOfTheRepairs) {
  struct Case {
    const char* what;
    bool edit_clear;
    std::function<void(TRACKZEIGER)> build;
    std::vector<std::string> want;  // rows without the name column
  };
  const std::vector<Case> cases = {
      {"duplicate, EDIT_CLEAR", true,
       [this](TRACKZEIGER t) {
         BuildClip(t, kA, 0, 1000, 0, "short");
         BuildClip(t, kA, 0, 2000, 0, "long");
       },
       {row("1", "1", "0", "2000", "0", "2000", "0.00", 0, 0) + " \"long\""}},
      // Without EDIT_CLEAR the shorter one lies under the longer one, which
      // starts with it: it is left out (and told), never written as a row
      // of no length.
      {"duplicate, without edit clear", false,
       [this](TRACKZEIGER t) {
         BuildClip(t, kA, 0, 1000, 0, "short");
         BuildClip(t, kA, 0, 2000, 0, "long");
       },
       {row("1", "1", "0", "2000", "0", "2000", "0.00", 0, 0) + " \"long\""}},
      {"overlap", false,
       [this](TRACKZEIGER t) {
         BuildClip(t, kA, 0, 1000, 100, "a");
         BuildClip(t, kA, 800, 1500, 0, "b");
       },
       {row("1", "1", "0", "800", "100", "900", "0.00", 0, 0) + " \"a\"",
        row("1", "1", "800", "1500", "0", "700", "0.00", 0, 0) + " \"b\""}},
      {"crossfade 480 over 600", false,
       [this](TRACKZEIGER t) {
         EVENTZEIGER a = BuildClip(t, kA, 0, 2000, 0, "a");
         a->FADEOUT = 480;
         EVENTZEIGER b = BuildClip(t, kA, 1400, 3000, 0, "b");
         b->FADEIN = 480;
       },
       {row("1", "1", "0", "1880", "0", "1880", "0.00", 0, 480) + " \"a\"",
        row("1", "1", "1400", "3000", "0", "1600", "0.00", 480, 0) + " \"b\""}},
      {"fades of 480 that do not meet over 1000", false,
       [this](TRACKZEIGER t) {
         EVENTZEIGER a = BuildClip(t, kA, 0, 2000, 0, "a");
         a->FADEOUT = 480;
         EVENTZEIGER b = BuildClip(t, kA, 1000, 3000, 0, "b");
         b->FADEIN = 480;
       },
       {row("1", "1", "0", "2000", "0", "2000", "0.00", 0, 480) + " \"a\"",
        row("1", "1", "1000", "3000", "0", "2000", "0.00", 480, 0) + " \"b\""}},
      {"gain -3.456 and 0.125 half to even", false,
       [this](TRACKZEIGER t) {
         BuildClip(t, kA, 0, 100, 0, "a")->GAIN = "-3.456";
         BuildClip(t, kA, 100, 200, 0, "b")->GAIN = "0.125";
       },
       {row("1", "1", "0", "100", "0", "100", "-3.46", 0, 0) + " \"a\"",
        row("1", "1", "100", "200", "0", "100", "0.12", 0, 0) + " \"b\""}},
      {"out of start order", false,
       [this](TRACKZEIGER t) {
         BuildClip(t, kA, 5000, 6000, 0, "late");
         BuildClip(t, kA, 0, 1000, 0, "early");
         BuildClip(t, kA, 800, 2000, 0, "mid");
       },
       {row("1", "1", "0", "800", "0", "800", "0.00", 0, 0) + " \"early\"",
        row("1", "1", "800", "2000", "0", "1200", "0.00", 0, 0) + " \"mid\"",
        row("1", "1", "5000", "6000", "0", "1000", "0.00", 0, 0) + " \"late\""}},
      {"quotes and TABs in a name", false,
       [this](TRACKZEIGER t) { BuildClip(t, kA, 0, 100, 0, "say \"hi\"\tnow"); },
       {row("1", "1", "0", "100", "0", "100", "0.00", 0, 0) + " \"say 'hi' now\""}},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    EDIT_CLEAR = c.edit_clear;
    c.build(BuildTrack("T"));
    const auto lines = save("case" + std::to_string(i++) + ".edl");
    EXPECT_EQ(rows(lines), c.want);
    // The list itself keeps its order.
    if (std::string(c.what) == "out of start order") {
      EXPECT_EQ(ANFANGTRACKZEIGER->CLIPLISTE->NAME, "late");
    }
    RESET_VARIABLEN();
  }
}

// Clips that overlap by more than their fades, each fade on its own side
// of the cut (the outgoing one starts where the incoming one ends), as an
// OpenTL project or a Samplitude EDL gives them: the saved list keeps both
// clips and their fades, and reads back as the source was.
TEST_F(SampWrite, OverlapsWhoseFadesDoNotMeetComeBackAsTheyWere) {
  struct Case {
    const char* what;
    std::function<void()> load_source;
  };
  const std::vector<Case> cases = {
      {"OpenTL track file, fades before and after the cut",
       [this] {
         TRACKZEIGER t = BuildTrack("Dialog");
         const std::string text = testing_support::tl_trackfile(
             "Dialog",
             {testing_support::tl_event("EDNM(\"a\")EDPT(4800)EDLN(9600)RULN(480)RUOF(0)RDLN(960)RDOF(0)DSOF(4800)",
                                        kA),
              testing_support::tl_event("EDNM(\"b\")EDPT(14400)EDLN(9600)RULN(960)RUOF(0)RDLN(0)RDOF(0)DSOF(0)",
                                        kA)},
             {});
         MemorySource src(text);
         edl::READ_TRACKFILE_TL(src, t);
       }},
      {"Samplitude EDL",
       [this] {
         const std::string text = testing_support::SampHeader() + "Source Table Entries: 1\r\n" +
                                  testing_support::SampSource(1, kA) + "\r\n" + testing_support::SampTrack(1, "Dialog") +
                                  testing_support::SampRow(1, 0, 2000, 0, 2000, "a", "0.00", 0, "\"*default\"", 480) +
                                  testing_support::SampRow(1, 1000, 3000, 0, 2000, "b", "0.00", 480) + "\r\n";
         MemorySource src(text);
         ASSERT_TRUE(edl::READ_SAMPLITUDE_EDL(src, false));
       }},
  };
  using Clip = std::tuple<int64_t, int64_t, int64_t, int32_t, int32_t>;  // in, out, source in, fades
  auto clips = [] {
    std::vector<Clip> v;
    for (EVENTZEIGER c = ANFANGTRACKZEIGER->CLIPLISTE; c != nullptr; c = c->NEXT)
      v.push_back({c->PLAYIN, c->PLAYOUT, c->RECIN, c->FADEIN, c->FADEOUT});
    return v;
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    c.load_source();
    ASSERT_NE(ANFANGTRACKZEIGER, nullptr);
    ANFANGTRACKZEIGER->SELECTED = 1;
    SELECTED_TRACKS = TRACKANZAHL;
    const std::vector<Clip> source = clips();
    ASSERT_EQ(source.size(), 2u);
    const std::string text = save_bytes("overlap" + std::to_string(i++) + ".edl");
    RESET_VARIABLEN();
    MemorySource back(text);
    ASSERT_TRUE(edl::READ_SAMPLITUDE_EDL(back, false));
    ASSERT_NE(ANFANGTRACKZEIGER, nullptr);
    EXPECT_EQ(clips(), source);
    RESET_VARIABLEN();
  }
}

// The whole file of a doubled edit with and without EDIT_CLEAR: the clip
// that gives way is not written (without EDIT_CLEAR it lies under the
// longer one, which starts with it, and is left out all the same), the
// longer one is written once in its own row and the walk goes on with the
// clip after it; each clip left out is told once.
TEST_F(SampWrite, GoldenFileOfADoubledEdit) {
  const std::string curve = std::string("\"*default\"") + std::string(24, ' ');
  const auto file = [&](const std::vector<std::string>& rows) {
    std::string t = "Samplitude EDL File Format Version 1.7\r\nSoftware Quarvelintor\r\nSoftversion 6300\r\n"
                    "Title: \"Reel 7\"\r\nSample Rate: 48000\r\nOutput Channels: 2\r\n\r\n"
                    "Source Table Entries: 1\r\n   1 \"" + kA + "\" AUDIO\r\n\r\n"
                    "Track 1: \"T\" Solo: 0 Mute: 0\r\n"
                    "#Source Track Play-In     Play-Out    Record-In   Record-Out  Vol(dB)  MT LK FadeIn       %     "
                    "CurveType                          FadeOut      %     CurveType                          Name\r\n"
                    "#------ ----- ----------- ----------- ----------- ----------- -------- -- -- ------------ ----- "
                    "---------------------------------- ------------ ----- ---------------------------------- -----\r\n";
    for (const auto& r : rows) t += r + "\r\n";
    t += "\r\n\r\n#Volume/Pan curves\r\n\r\n\r\nVolume for Track 1:\r\n#Play-In       Vol(dB)\r\n"
         "#----------- ---------\r\n           0    -0.000\r\n\r\nPan for Track 1:\r\n#Play-In      Pan(0...2)\r\n"
         "#----------- ---------\r\n           0   1.00000\r\n\r\nMarkerlist:\r\n"
         "#Play-In     Type-ID CP EM ISRC           Name\r\n#----------- ------- -- -- -------------- ----\r\n";
    return t;
  };
  const std::string r_long = row("1", "1", "0", "2000", "0", "2000", "0.00", 0, 0) + " \"long\"";
  const std::string r_next = row("1", "1", "3000", "4000", "0", "1000", "0.00", 0, 0) + " \"next\"";
  struct Case {
    bool edit_clear;
    bool three;  // short, mid and long at the same place
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {true, false, {r_long, r_next}},
      {false, false, {r_long, r_next}},
      {true, true, {r_long, r_next}},
      {false, true, {r_long, r_next}},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(i));
    SetUp();
    EDIT_CLEAR = c.edit_clear;
    TRACKZEIGER t = BuildTrack("T");
    BuildClip(t, kA, 0, 1000, 0, "short");
    if (c.three) BuildClip(t, kA, 0, 1500, 0, "mid");
    BuildClip(t, kA, 0, 2000, 0, "long");
    BuildClip(t, kA, 3000, 4000, 0, "next");
    LOGMESSAGES.clear();
    EXPECT_EQ(save_bytes("dup" + std::to_string(i++) + ".edl"), file(c.rows));
    int told = 0;
    for (const std::string& m : LOGMESSAGES)
      told += m.find("Edit cleared") != std::string::npos || m.find("left out") != std::string::npos ? 1 : 0;
    EXPECT_EQ(told, c.three ? 2 : 1);
    RESET_VARIABLEN();
  }
}

// Double quotes in the title and in track, clip and marker names become
// apostrophes, TAB, NUL, CR and LF blanks: every row stays one row (a NUL
// ends a row for the reader, which lost the track's clips behind it).
TEST_F(SampWrite, NamesCannotBreakTheirRows) {
  using namespace std::string_literals;
  SOURCEEDLNAME = "Reel \"7\"";
  TRACKZEIGER t = BuildTrack("Dia\"log\"\tA\0B"s);
  BuildClip(t, kA, 0, 100, 0, "a\r\nb\0c"s);
  MARKERZEIGER m = nullptr;
  APPENDMARKER(ANF_MARK_ZEIGER, m);
  m->POSITION = 10;
  m->TYP = "CD Track";
  m->ISRC = "DE\"1";
  m->NAME = "Song\n\"2\"";
  const auto lines = save("names.edl");
  EXPECT_TRUE(has(lines, "Title: \"Reel '7'\""));
  EXPECT_TRUE(has(lines, "Track 1: \"Dia'log' A B\" Solo: 0 Mute: 0"));
  EXPECT_EQ(rows(lines), (std::vector<std::string>{row("1", "1", "0", "100", "0", "100", "0.00", 0, 0) + " \"a  b c\""}));
  EXPECT_TRUE(has(lines, "          10      1       \"DE'1\" \"Song '2'\""));
  // Read back, the names are as the name cleaner leaves them.
  RESET_VARIABLEN();
  ui.open_files.push_back(std::vector<std::string>{dir.file("names.edl")});
  ASSERT_EQ(edl::LOAD_SAMPLITUDE_EDL(), frame::Outcome::Done);
  EXPECT_EQ(SOURCEEDLNAME, "Reel '7'");
  EXPECT_EQ(ANFANGTRACKZEIGER->NAME, "Dia'log' A B");
  ASSERT_NE(ANFANGTRACKZEIGER->CLIPLISTE, nullptr);
  EXPECT_EQ(ANFANGTRACKZEIGER->CLIPLISTE->NAME, "a  b c");
  EXPECT_EQ(ANF_MARK_ZEIGER->ISRC, "DE'1");
  EXPECT_EQ(ANF_MARK_ZEIGER->NAME, "Song '2'");
}

TEST_F(SampWrite, ClipGainOffset) {
  BuildClip(BuildTrack("T"), kA, 0, 100, 0, "a")->GAIN = "-3.456";
  ui.gain_bars[GainBar::ClipGainReduce] = 2;
  const auto lines = save("g.edl");
  EXPECT_EQ(rows(lines), (std::vector<std::string>{row("1", "1", "0", "100", "0", "100", "-5.46", 0, 0) + " \"a\""}));
}

TEST_F(SampWrite, HeaderAutomationAndMarkers) {
  TRACKZEIGER t = BuildTrack("Dialog");
  BuildClip(t, kA, 0, 100, 0, "a");
  PANZEIGER p = nullptr;
  APPENDPAN(t->PANLISTE, p);
  p->POSITION = 10;
  p->VALUE = "100";
  APPENDPAN(t->PANLISTE, p);
  p->POSITION = 20;
  p->VALUE = "-100";
  BuildTrack("Empty");
  MARKERZEIGER m = nullptr;
  APPENDMARKER(ANF_MARK_ZEIGER, m);
  m->POSITION = 100;
  m->TYP = "Marker";
  APPENDMARKER(ANF_MARK_ZEIGER, m);
  m->POSITION = 200;
  m->TYP = "CD Track";
  m->ISRC = "DEABC1234567";
  m->NAME = "Song";
  APPENDMARKER(ANF_MARK_ZEIGER, m);
  m->POSITION = 300;
  m->TYP = "In Source";
  m->NAME = "Src";
  APPENDMARKER(ANF_MARK_ZEIGER, m);
  m->POSITION = 400;
  m->TYP = "CD Track";
  m->NAME = "Imp";
  m->IMPORTED = 1;
  SAVE_AS_VERSION15 = true;
  const auto lines = save("h.edl");
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0], "Samplitude EDL File Format Version 1.5");
  EXPECT_EQ(lines[1], "Title: \"Reel 7\"");
  EXPECT_EQ(lines[2], "Sample Rate: 48000");
  EXPECT_EQ(lines[3], "Output Channels: 2");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "Source Table Entries: 1");
  EXPECT_EQ(lines[6], std::string("   1 \"") + kA + "\" ");
  EXPECT_TRUE(has(lines, "Track 1: \"Dialog\" Solo: 0 Mute: 0"));
  EXPECT_TRUE(has(lines, "          10   0.00000"));
  EXPECT_TRUE(has(lines, "          20   2.00000"));
  EXPECT_TRUE(has(lines, "           0    -0.000"));
  EXPECT_TRUE(has(lines, "           0   1.00000"));
  EXPECT_TRUE(has(lines, "Volume for Track 2:"));
  EXPECT_TRUE(has(lines, "         100      0" + std::string(22, ' ') + "\"Empty Marker\""));
  EXPECT_TRUE(has(lines, "         200      1       \"DEABC1234567\" \"Song\""));
  EXPECT_TRUE(has(lines, "         300      0" + std::string(22, ' ') + "\"Src\""));
  EXPECT_TRUE(has(lines, "         400      0                      \"Imp\""));
  EXPECT_EQ(ANF_MARK_ZEIGER->NAME, "") << "the filled name is the list's; the session's marker is as it was";
}

TEST_F(SampWrite, MarkersWithNoTrackSelected) {
  BuildTrack("T")->SELECTED = 0;
  MARKERZEIGER m = nullptr;
  APPENDMARKER(ANF_MARK_ZEIGER, m);
  m->POSITION = 5;
  m->NAME = "Only";
  const auto lines = save("m.edl");
  EXPECT_FALSE(has(lines, "Track 1: \"T\" Solo: 0 Mute: 0"));
  EXPECT_TRUE(has(lines, "#Volume/Pan curves"));
  EXPECT_FALSE(has(lines, "Volume for Track 1:"));
  EXPECT_TRUE(has(lines, "           5      0" + std::string(22, ' ') + "\"Only\""));
}

TEST_F(SampWrite, AutofadeWidensClips) {
  AUTOFADE = true;
  AUTOFADETIME = 10;
  BuildClip(BuildTrack("T"), kA, 48000, 72000, 12000, "a");
  const auto r = rows(save("af.edl"));
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].substr(13, 24), "       47760       72240") << r[0];
  EXPECT_EQ(r[0].substr(76, 13), "          480") << r[0];
}

// ---- round trips over sox media -------------------------------------------------

class SampRoundTrip : public SampWrite, public ::testing::WithParamInterface<bool> {};

TEST_P(SampRoundTrip, SaveOpenSaveGivesTheSameBytes) {
  SAVE_AS_VERSION15 = GetParam();
  const std::string wav = dir.file("tone.wav");
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "1", wav, "synth", "5", "sine", "440"}))
      << "sox is needed";
  TRACKZEIGER t1 = BuildTrack("Dialog: Scene 4");
  t1->SOLO = 1;
  EVENTZEIGER a = BuildClip(t1, wav, 1000, 49000, 2000, "Take 1");
  a->FADEIN = 100;
  a->FADEINSTAERKE = -50;
  a->FADEINKURVE = CURVE_DEFAULT2;
  a->FADEOUT = 480;
  a->FADEOUTSTAERKE = 25;
  a->GAIN = "-3.25";
  a->MUTE = "1";
  a->LOCK = "1";
  EVENTZEIGER b = BuildClip(t1, wav, 48520, 96000, 0, "Take 2");
  b->FADEIN = 480;
  TRACKZEIGER t2 = BuildTrack("Music");
  t2->MUTE = 1;
  BuildClip(t2, wav, 0, 24000, 24000, "Bed");
  GAINZEIGER g = nullptr;
  APPENDGAIN(t2->GAINLISTE, g);
  g->POSITION = 0;
  g->VALUE = "-6.5";
  APPENDGAIN(t2->GAINLISTE, g);
  g->POSITION = 12000;
  g->VALUE = "1.25";
  PANZEIGER p = nullptr;
  APPENDPAN(t2->PANLISTE, p);
  p->POSITION = 0;
  p->VALUE = "-50";
  MARKERZEIGER m = nullptr;
  APPENDMARKER(ANF_MARK_ZEIGER, m);
  m->POSITION = 500;
  m->TYP = "CD Track";
  m->ISRC = "DEABC1234567";
  m->NAME = "Song";
  APPENDMARKER(ANF_MARK_ZEIGER, m);
  m->POSITION = 600;
  m->TYP = "CD Track";
  m->NAME = "No ISRC";
  APPENDMARKER(ANF_MARK_ZEIGER, m);
  m->POSITION = 700;
  m->TYP = "In Source";
  m->NAME = "Src";

  const std::string first = save_bytes("one.edl");
  RESET_VARIABLEN();
  ui.open_files.push_back(std::vector<std::string>{dir.file("one.edl")});
  ASSERT_EQ(edl::LOAD_SAMPLITUDE_EDL(), frame::Outcome::Done);
  EXPECT_EQ(SAMPLERATE, 48000);
  EXPECT_EQ(OFFLINE_FILES, 0);
  ASSERT_EQ(TRACKANZAHL, 2);
  TRACKZEIGER r1 = ANFANGTRACKZEIGER;
  EXPECT_EQ(r1->NAME, "Dialog Scene 4");
  EXPECT_EQ(r1->SOLO, 1);
  EXPECT_EQ(r1->NEXT->MUTE, 1);
  EVENTZEIGER ra = r1->CLIPLISTE;
  ASSERT_NE(ra, nullptr);
  EXPECT_EQ(ra->NAME, "Take 1");
  EXPECT_EQ(ra->PLAYIN, 1000);
  EXPECT_EQ(ra->PLAYOUT, 49000);
  EXPECT_EQ(ra->RECIN, 2000);
  EXPECT_EQ(ra->RECOUT, 50000);
  EXPECT_EQ(ra->FADEIN, 100);
  EXPECT_EQ(ra->FADEINSTAERKE, -50);
  EXPECT_EQ(ra->FADEINKURVE, CURVE_DEFAULT2);
  EXPECT_EQ(ra->FADEOUT, 480);
  EXPECT_EQ(ra->FADEOUTSTAERKE, 25);
  EXPECT_EQ(ra->GAIN, "-3.250");
  EXPECT_EQ(ra->MUTE, "1");
  EXPECT_EQ(ra->LOCK, "1");
  EXPECT_EQ(ra->PFAD, wav);
  EXPECT_EQ(ra->TYP, SAVE_AS_VERSION15 ? ra->TYP : std::string("AUDIO"));
  ASSERT_NE(ra->NEXT, nullptr);
  EXPECT_EQ(ra->NEXT->PLAYIN, 48520);
  TRACKZEIGER r2 = r1->NEXT;
  ASSERT_NE(r2->GAINLISTE, nullptr);
  EXPECT_EQ(r2->GAINLISTE->NEXT->VALUE, "1.250");
  EXPECT_EQ(r2->PANLISTE->VALUE, "-50.00000");
  ASSERT_NE(r1->GAINLISTE, nullptr);
  EXPECT_EQ(r1->GAINLISTE->VALUE, "0.000");
  EXPECT_EQ(r1->PANLISTE->VALUE, "0.00000");
  ASSERT_EQ(MARKERANZAHL, 3);
  EXPECT_EQ(ANF_MARK_ZEIGER->ISRC, "DEABC1234567");
  EXPECT_EQ(ANF_MARK_ZEIGER->NAME, "Song");
  EXPECT_EQ(ANF_MARK_ZEIGER->NEXT->NAME, "No ISRC");
  EXPECT_EQ(ANF_MARK_ZEIGER->NEXT->ISRC, "");
  EXPECT_EQ(ANF_MARK_ZEIGER->NEXT->NEXT->TYP, "Marker");

  // The first file comes from the hand-built session; once read, the
  // session gives the same bytes on every further save and load.
  const std::string second = save_bytes("two.edl");
  EXPECT_NE(first.find("-0.000"), std::string::npos);  // the point-less track's row
  RESET_VARIABLEN();
  ui.open_files.push_back(std::vector<std::string>{dir.file("two.edl")});
  ASSERT_EQ(edl::LOAD_SAMPLITUDE_EDL(), frame::Outcome::Done);
  const std::string third = save_bytes("three.edl");
  EXPECT_EQ(second, third);
}

INSTANTIATE_TEST_SUITE_P(Versions, SampRoundTrip, ::testing::Values(false, true));

// The clip gain less the save's reduction comes back to hundredths; an
// imported marker comes back as a loaded "Marker" of its name.
TEST_F(SampWrite, GainReductionAndImportedMarkerReadBack) {
  BuildClip(BuildTrack("T"), kA, 0, 100, 0, "a")->GAIN = "-3.456";
  MARKERZEIGER m = nullptr;
  APPENDMARKER(ANF_MARK_ZEIGER, m);
  m->POSITION = 50;
  m->TYP = "CD Track";
  m->NAME = "Imp";
  m->IMPORTED = 1;
  ui.gain_bars[GainBar::ClipGainReduce] = 2;
  save_bytes("gain.edl");
  RESET_VARIABLEN();
  ui.open_files.push_back(std::vector<std::string>{dir.file("gain.edl")});
  ASSERT_EQ(edl::LOAD_SAMPLITUDE_EDL(), frame::Outcome::Done);
  ASSERT_NE(ANFANGTRACKZEIGER->CLIPLISTE, nullptr);
  EXPECT_EQ(ANFANGTRACKZEIGER->CLIPLISTE->GAIN, "-5.460");
  ASSERT_NE(ANF_MARK_ZEIGER, nullptr);
  EXPECT_EQ(ANF_MARK_ZEIGER->TYP, "Marker");
  EXPECT_EQ(ANF_MARK_ZEIGER->NAME, "Imp");
  EXPECT_EQ(ANF_MARK_ZEIGER->IMPORTED, 0);
  EXPECT_EQ(ANF_MARK_ZEIGER->POSITION, 50);
}

// With markertoclip the MARKER track's rows name a listed source, and it is
// gone from the session after each save.
TEST_F(SampWrite, MarkerClipsNameTheirSourceAndDoNotPileUp) {
  MARKERTOCLIP = true;
  // The placeholder beside the program is a real (online) file.
  DUMMYST = dir.file("DUMMY.WAV");
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "16", "-c", "1", DUMMYST, "trim", "0", "1"}));
  BuildClip(BuildTrack("T"), kA, 0, 100, 0, "a");
  for (int pos : {1000, 5000}) {
    MARKERZEIGER m = nullptr;
    APPENDMARKER(ANF_MARK_ZEIGER, m);
    m->POSITION = pos;
    m->NAME = "M" + std::to_string(pos);
  }
  const auto first = save("mc1.edl");
  const auto second = save("mc2.edl");
  int tracks1 = 0, tracks2 = 0;
  for (const auto& l : first) tracks1 += l.rfind("Track ", 0) == 0;
  for (const auto& l : second) tracks2 += l.rfind("Track ", 0) == 0;
  EXPECT_EQ(tracks1, 2);
  EXPECT_EQ(tracks2, 2);
  EXPECT_EQ(TRACKANZAHL, 1);
  // Every row names a source line of the file.
  std::vector<std::string> ids;
  for (const auto& l : first)
    if (l.rfind("   ", 0) == 0 && l.find('"') != std::string::npos) ids.push_back(l.substr(3, l.find(' ', 3) - 3));
  for (const auto& r : rows(first)) {
    const std::string id = r.substr(0, 7);
    const std::string trimmed = id.substr(id.find_first_not_of(' '));
    EXPECT_NE(std::find(ids.begin(), ids.end(), trimmed), ids.end()) << r;
  }
  // The MARKER track's rows are the placeholder's: its source line's id,
  // the markers' places and names (each region whole: the markers' region
  // clips lie outside the overlap rule, so each comes back as its marker).
  std::string dummy_id;
  for (const auto& l : first)
    if (l.find("\"" + DUMMYST + "\"") != std::string::npos) dummy_id = l.substr(3, l.find(' ', 3) - 3);
  ASSERT_FALSE(dummy_id.empty()) << "no source line for the placeholder";
  std::vector<std::string> marker_rows;
  bool in_marker = false;
  for (const auto& l : first) {
    if (l.rfind("Track 2: \"MARKER\"", 0) == 0) in_marker = true;
    else if (in_marker && l.empty()) break;
    else if (in_marker && l[0] != '#') marker_rows.push_back(l);
  }
  EXPECT_EQ(marker_rows,
            (std::vector<std::string>{row(dummy_id, "2", "1000", "11000", "0", "10000", "0.00", 0, 0) + " \"M1000\"",
                                      row(dummy_id, "2", "5000", "15000", "0", "10000", "0.00", 0, 0) + " \"M5000\""}));
  EXPECT_EQ(first, second);
}

// A session whose source lines were numbered 5 and 9: the placeholder the
// region clips play gets a number of its own, so their rows name its line
// and not the first file's.
TEST_F(SampWrite, MarkerClipsAfterALoadWithItsOwnNumbers) {
  MARKERTOCLIP = true;
  DUMMYST = dir.file("DUMMY.WAV");
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "16", "-c", "1", DUMMYST, "trim", "0", "1"}));
  const std::string text =
      testing_support::SampHeader() + "Source Table Entries: 2\r\n" + testing_support::SampSource(5, kA) +
      testing_support::SampSource(9, "/nonexistent/b.wav") + "\r\n" + testing_support::SampTrack(1, "T") +
      testing_support::SampRow(5, 0, 100, 0, 100, "a") + "\r\n" +
      testing_support::SampMarkers("        1000      0                      \"M1\"\r\n"
                                   "       20000      0                      \"M2\"\r\n");
  RESET_VARIABLEN();
  SOURCEEDLNAME = "Reel 7";
  {
    MemorySource src(text);
    ASSERT_TRUE(edl::READ_SAMPLITUDE_EDL(src, false));
  }
  ANFANGTRACKZEIGER->SELECTED = 1;
  const int32_t files = AUDIODATEIANZAHL;
  for (const char* name : {"own1.edl", "own2.edl"}) {
    SCOPED_TRACE(name);
    const auto lines = save(name);
    std::string dummy_id, a_id;
    for (const auto& l : lines) {
      if (l.find("\"" + DUMMYST + "\"") != std::string::npos) dummy_id = l.substr(3, l.find(' ', 3) - 3);
      if (l.find("\"" + kA + "\"") != std::string::npos) a_id = l.substr(3, l.find(' ', 3) - 3);
    }
    ASSERT_FALSE(dummy_id.empty());
    EXPECT_NE(dummy_id, a_id);
    std::vector<std::string> marker_rows;
    bool in_marker = false;
    for (const auto& l : lines) {
      if (l.rfind("Track 2: \"MARKER\"", 0) == 0) in_marker = true;
      else if (in_marker && l.empty()) break;
      else if (in_marker && l[0] != '#') marker_rows.push_back(l);
    }
    EXPECT_EQ(marker_rows,
              (std::vector<std::string>{row(dummy_id, "2", "1000", "11000", "0", "10000", "0.00", 0, 0) + " \"M1\"",
                                        row(dummy_id, "2", "20000", "30000", "0", "10000", "0.00", 0, 0) + " \"M2\""}));
    // The session keeps its files and one track.
    EXPECT_EQ(TRACKANZAHL, 1);
    EXPECT_EQ(AUDIODATEIANZAHL, files);
    EXPECT_EQ(ANFANGTRACKZEIGER->CLIPLISTE->DATEIID, 5);
  }
}

// A save that stops after the markers became clips (the renaming question
// answered No) leaves no MARKER track behind either.
TEST_F(SampWrite, RefusedSaveLeavesNoMarkerTrack) {
  MARKERTOCLIP = true;
  DUMMYST = dir.file("DUMMY.WAV");
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "16", "-c", "1", DUMMYST, "trim", "0", "1"}));
  FILES_UMNENNEN = true;
  BuildClip(BuildTrack("T"), kA, 0, 100, 0, "a");
  MARKERZEIGER m = nullptr;
  APPENDMARKER(ANF_MARK_ZEIGER, m);
  m->POSITION = 1000;
  m->NAME = "M";
  const int32_t files = AUDIODATEIANZAHL;
  ui.save_files.push_back(dir.file("refused.edl"));
  ui.answers.push_back(Answer::No);
  EXPECT_EQ(edl::SAVE_SAMPLITUDE_EDL(), frame::Outcome::Refused);
  FILES_UMNENNEN = false;
  EXPECT_EQ(TRACKANZAHL, 1);
  EXPECT_EQ(ANFANGTRACKZEIGER->NEXT, nullptr);
  EXPECT_EQ(AUDIODATEIANZAHL, files);
  // And the next save writes the one MARKER track.
  int marker_tracks = 0;
  for (const auto& l : save("after.edl")) marker_tracks += l.rfind("Track 2: \"MARKER\"", 0) == 0;
  EXPECT_EQ(marker_tracks, 1);
}

// A file used by an audio and a video clip: the save list types it VIDEO
// for both, so version 1.7 gives it one source entry per kind and each
// row takes the entry of its clip's kind; it reads back with both kinds.
// Version 1.5 names no kinds and keeps one entry.
TEST_F(SampWrite, SourceOfAudioAndVideoClipsHasAnEntryPerKind) {
  EVENTZEIGER a = BuildClip(BuildTrack("A"), kA, 0, 4800, 0, "sound");
  a->TYP = "AUDIO";
  EVENTZEIGER v = BuildClip(BuildTrack("V"), kA, 0, 4800, 0, "picture");
  v->TYP = "VIDEO";
  const auto lines = save("kinds.edl");
  EXPECT_TRUE(has(lines, "Source Table Entries: 2"));
  EXPECT_TRUE(has(lines, "   1 \"" + kA + "\" AUDIO"));
  EXPECT_TRUE(has(lines, "   2 \"" + kA + "\" VIDEO"));
  const auto r = rows(lines);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].substr(0, 7), "      1");
  EXPECT_EQ(r[1].substr(0, 7), "      2");

  RESET_VARIABLEN();
  SAMPLERATE = 48000;
  FRAMERATE = 25;
  MemorySource src(save_text_);
  ASSERT_TRUE(edl::READ_SAMPLITUDE_EDL(src, false));
  std::vector<std::string> kinds;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) kinds.push_back(c->TYP + " " + c->PFAD);
  EXPECT_EQ(kinds, (std::vector<std::string>{"AUDIO " + kA, "VIDEO " + kA}));

  RESET_VARIABLEN();
  SAMPLERATE = 48000;
  FRAMERATE = 25;
  BuildClip(BuildTrack("A"), kA, 0, 4800, 0, "sound")->TYP = "AUDIO";
  BuildClip(BuildTrack("V"), kA, 0, 4800, 0, "picture")->TYP = "VIDEO";
  // Version 1.5 names no kinds, and its reader takes every entry for a
  // sound file: the picture clip is left out (and told), not written as a
  // second sound clip of the file.
  SAVE_AS_VERSION15 = true;
  const auto old = save("kinds15.edl");
  const auto old_rows = rows(old);
  ASSERT_EQ(old_rows.size(), 1u);
  EXPECT_EQ(old_rows[0].substr(0, 7), "      1");
}

// The placeholder shared by offline clips of both kinds gets its two
// entries as well.
TEST_F(SampWrite, PlaceholderOfAudioAndVideoClipsHasAnEntryPerKind) {
  SETDUMMY = true;
  EXPORT_ONLY_USED_FILES = false;
  BuildClip(BuildTrack("A"), DUMMYST, 0, 4800, 0, "sound")->TYP = "AUDIO";
  BuildClip(BuildTrack("V"), DUMMYST, 0, 4800, 0, "picture")->TYP = "VIDEO";
  ui.answers = {Answer::Yes, Answer::Yes};  // go on with offline media
  const auto lines = save("dummy.edl");
  SETDUMMY = false;
  EXPECT_TRUE(has(lines, "Source Table Entries: 2"));
  int audio = 0, video = 0;
  for (const auto& l : lines) {
    if (l.find("DUMMY.WAV\" AUDIO") != std::string::npos) ++audio;
    if (l.find("DUMMY.WAV\" VIDEO") != std::string::npos) ++video;
  }
  EXPECT_EQ(audio, 1);
  EXPECT_EQ(video, 1);
  const auto r = rows(lines);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NE(r[0].substr(0, 7), r[1].substr(0, 7));
}

}  // namespace
