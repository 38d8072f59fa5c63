// The OpenTL reader over hand-made projects and track files: event times,
// shapes, gains, volume levels, paths, rate codes, marker numbers, missing
// and cut track files, and an import into a session with a start offset.
#include <gtest/gtest.h>

#include <algorithm>

#include "adl_text.h"
#include "formats/edl/aes31_read.h"
#include "formats/edl/opentl_read.h"
#include "model/byte_source.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"
#include "tl_text.h"

using namespace model;
using testing_support::TlTrack;
using testing_support::tl_event;
using testing_support::tl_project;
using testing_support::tl_trackfile;

namespace {

const char* kHead = "SMRT(4)\r\nFRRT(2)\r\n";

struct EventCase {
  const char* what;
  std::string items;
  int64_t playin, playout, recin, recout;
  int32_t fadein, fadeout, in_strength, out_strength;
  std::string gain;
};

class OpenTlEvent : public testing::TestWithParam<EventCase> {};

TEST_P(OpenTlEvent, ReadsAsTheClip) {
  const EventCase& c = GetParam();
  testing_support::TempDir dir;
  testing_support::RecordingUi ui;
  RESET_VARIABLEN();
  dir.write("t1", tl_trackfile("One", {tl_event(c.items, "//nowhere//a.wav")}, {}));
  const std::string tl = dir.write("p.tl", tl_project(kHead, {{"One", dir.file("t1")}}, {}));
  ASSERT_EQ(edl::LOAD_OPENTL(tl), edl::Outcome::Done);
  ASSERT_NE(ANFANGTRACKZEIGER, nullptr);
  EVENTZEIGER e = ANFANGTRACKZEIGER->CLIPLISTE;
  ASSERT_NE(e, nullptr) << c.what;
  EXPECT_EQ(e->PLAYIN, c.playin) << c.what;
  EXPECT_EQ(e->PLAYOUT, c.playout) << c.what;
  EXPECT_EQ(e->RECIN, c.recin) << c.what;
  EXPECT_EQ(e->RECOUT, c.recout) << c.what;
  EXPECT_EQ(e->FADEIN, c.fadein) << c.what;
  EXPECT_EQ(e->FADEOUT, c.fadeout) << c.what;
  EXPECT_EQ(e->FADEINSTAERKE, c.in_strength) << c.what;
  EXPECT_EQ(e->FADEOUTSTAERKE, c.out_strength) << c.what;
  EXPECT_EQ(e->GAIN, c.gain) << c.what;
  EXPECT_EQ(e->FADEINKURVE, "\"*default\"");
  EXPECT_EQ(e->LOCK, "1");
  EXPECT_EQ(e->PFAD, "/nowhere/a.wav") << "doubled slashes collapse";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenTlEvent,
    testing::Values(
        EventCase{"offsets equal to the fade lengths",
                  "EDPT(1000)EDLN(500)RULN(100)RUOF(100)RDLN(50)RDOF(50)DSOF(2000)INGN(1)", 1000, 1500, 2000,
                  2500, 100, 50, 0, 0, "0.00"},
        EventCase{"fade-in offset 0 starts a fade length early",
                  "EDPT(1000)EDLN(500)RULN(100)RUOF(0)DSOF(2000)INGN(0.5)", 900, 1500, 1900, 2500, 100, 0, 0, 0,
                  "-6.02"},
        EventCase{"INGN 0", "EDPT(0)EDLN(10)INGN(0)RUSH(1)RDSH(3)", 0, 10, 0, 10, 0, 0, -75, 75, "-160.00"},
        EventCase{"INGN missing", "EDPT(0)EDLN(10)RUSH(0)RDSH(2)", 0, 10, 0, 10, 0, 0, 0, 0, "-160.00"},
        EventCase{"negative factor by its size, negative times kept",
                  "EDPT(-500)EDLN(10)INGN(-0.5)", -500, -490, 0, 10, 0, 0, 0, 0, "-6.02"},
        EventCase{"numbers that are no numbers", "EDPT(abc)EDLN(1x)INGN(zz)", 0, 1, 0, 1, 0, 0, 0, 0,
                  "-160.00"}));

TEST(OpenTlRead, VolumeLevelsNamesMarkersAndVolumes) {
  testing_support::TempDir dir;
  testing_support::RecordingUi ui;
  RESET_VARIABLEN();
  dir.write("t1", tl_trackfile("Trk \"A\"",
                               {tl_event("EDNM(\"a)b\")EDPT(0)EDLN(10)", "////x////y.wav")},
                               {"GNPT(0)GNLV(1)", "GNPT(100)GNLV(0.707946)", "GNPT(200)"}));
  const std::string tl =
      dir.write("p.tl", tl_project(kHead, {{"One", dir.file("t1"), "AB12"}},
                                   {"MKNB(1)MKPT(10)MKNM(\"m1\")", "MKPT(20)MKNM(\"m2\")",
                                    "MKNB(7)MKPT(30)MKNM(\"say \"hi\"\")"}));
  ASSERT_EQ(edl::LOAD_OPENTL(tl), edl::Outcome::Done);
  EXPECT_EQ(SAMPLERATE, 48000);
  EXPECT_EQ(FRAMERATE, 25);
  EXPECT_EQ(SOURCEEDLNAME, "Project");
  EXPECT_EQ(EDL_VERSION, "OpenTL version 2.0");
  TRACKZEIGER t = ANFANGTRACKZEIGER;
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->LWNAME, "0000AB12");
  EXPECT_EQ(t->NAME, "Trk 'A'") << "the track file's name, quotes made apostrophes";
  ASSERT_NE(t->CLIPLISTE, nullptr);
  EXPECT_EQ(t->CLIPLISTE->NAME, "a)b");
  EXPECT_EQ(t->CLIPLISTE->PFAD, "/x/y.wav");
  GAINZEIGER g = t->GAINLISTE;
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->VALUE, "6.000");
  ASSERT_NE(g->NEXT, nullptr);
  EXPECT_EQ(g->NEXT->VALUE, "0.000");
  EXPECT_EQ(g->NEXT->POSITION, 100);
  ASSERT_NE(g->NEXT->NEXT, nullptr);
  EXPECT_EQ(GAINPOINTS, 3);
  MARKERZEIGER m = ANF_MARK_ZEIGER;
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->INDEX, 1);
  EXPECT_EQ(m->NEXT->INDEX, 0) << "no MKNB";
  EXPECT_EQ(m->NEXT->NEXT->INDEX, 3) << "the running number, not 7";
  EXPECT_EQ(m->NEXT->NEXT->POSITION, 30);
  EXPECT_EQ(m->NEXT->NEXT->TYP, "Marker");
  EXPECT_EQ(m->NEXT->NEXT->LENGTH, 0);
  EXPECT_EQ(MARKERANZAHL, 3);
}

struct RateCase {
  std::string head;
  edl::Outcome outcome;
  int32_t samplerate, framerate;
  std::string status;
};

class OpenTlRates : public testing::TestWithParam<RateCase> {};

TEST_P(OpenTlRates, CodesOfTheTables) {
  const RateCase& c = GetParam();
  testing_support::TempDir dir;
  testing_support::RecordingUi ui;
  RESET_VARIABLEN();
  const std::string tl = dir.write("p.tl", tl_project(c.head, {}, {}));
  EXPECT_EQ(edl::LOAD_OPENTL(tl), c.outcome);
  EXPECT_EQ(SAMPLERATE, c.samplerate);
  EXPECT_EQ(FRAMERATE, c.framerate);
  if (!c.status.empty())
    EXPECT_NE(std::find(ui.panel0.begin(), ui.panel0.end(), c.status), ui.panel0.end()) << c.status;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenTlRates,
    testing::Values(RateCase{"SMRT(4)FRRT(2)", edl::Outcome::Done, 48000, 25, ""},
                    RateCase{"SMRT(69)FRRT(3)", edl::Outcome::Done, 96096, 24, ""},
                    RateCase{"SMRT(0)FRRT(0)", edl::Outcome::Done, 44056, 30, ""},
                    RateCase{"SMRT(6)FRRT(2)", edl::Outcome::Failed, 0, 0, "ERROR !!  Force Samplerate."},
                    RateCase{"SMRT(-1)", edl::Outcome::Failed, 0, 0, "ERROR !!  Force Samplerate."},
                    RateCase{"SMRT(4)FRRT(1)", edl::Outcome::Failed, 48000, 0, "ERROR !! force Framerate."}));

TEST(OpenTlRead, MissingSecondTrackFileLeavesTheOthers) {
  testing_support::TempDir dir;
  testing_support::RecordingUi ui;
  RESET_VARIABLEN();
  LOGMESSAGES.clear();
  const std::string ev = tl_event("EDPT(0)EDLN(10)", "//m.wav");
  dir.write("t1", tl_trackfile("A", {ev}, {}));
  dir.write("t3", tl_trackfile("C", {ev}, {}));
  const std::string missing = "/nonexistent-qv/t2";
  const std::string tl = dir.write(
      "p.tl", tl_project(kHead, {{"A", dir.file("t1")}, {"B", missing}, {"C", dir.file("t3")}}, {}));
  ASSERT_EQ(edl::LOAD_OPENTL(tl), edl::Outcome::Done);
  TRACKZEIGER a = ANFANGTRACKZEIGER;
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->NEXT, nullptr);
  ASSERT_NE(a->NEXT->NEXT, nullptr);
  EXPECT_NE(a->CLIPLISTE, nullptr);
  EXPECT_EQ(a->NEXT->CLIPLISTE, nullptr);
  EXPECT_NE(a->NEXT->NEXT->CLIPLISTE, nullptr);
  EXPECT_EQ(TRACKANZAHL, 3);
  const std::string msg = "FEHLER 2 !! find no file ! " + missing;
  EXPECT_NE(std::find(LOGMESSAGES.begin(), LOGMESSAGES.end(), msg), LOGMESSAGES.end());
  ASSERT_EQ(ui.open_requests.size(), 1u) << "the missing file was asked for";
  EXPECT_EQ(ui.open_requests[0].title, "show file: t2");
  EXPECT_EQ(ui.open_requests[0].filter, "*.tl files (*.tl)");
}

TEST(OpenTlRead, TrackFileFoundBelowTheProjectFolder) {
  testing_support::TempDir dir;
  testing_support::RecordingUi ui;
  RESET_VARIABLEN();
  std::filesystem::create_directories(dir.file("Track Files"));
  dir.write("Track Files/p_Track", tl_trackfile("A", {tl_event("EDPT(5)EDLN(10)", "//m.wav")}, {}));
  const std::string tl = dir.write("p.tl", tl_project(kHead, {{"A", "//elsewhere//p_Track"}}, {}));
  ASSERT_EQ(edl::LOAD_OPENTL(tl), edl::Outcome::Done);
  ASSERT_NE(ANFANGTRACKZEIGER, nullptr);
  EXPECT_EQ(ANFANGTRACKZEIGER->TRACKDATEI, dir.file("Track Files/p_Track"));
  EXPECT_NE(ANFANGTRACKZEIGER->CLIPLISTE, nullptr);
  EXPECT_TRUE(ui.open_requests.empty());
}

// Cut at every byte: no hang, no crash, and what was read before the cut
// stays; the full file reads whole.
TEST(OpenTlRead, FilesCutAtEveryOffset) {
  testing_support::RecordingUi ui;
  const std::string track = tl_trackfile(
      "A", {tl_event("EDNM(\"x\")EDPT(0)EDLN(10)", "//m.wav"), tl_event("EDPT(20)EDLN(10)", "//m.wav")},
      {"GNPT(0)GNLV(1)"});
  for (std::size_t n = 0; n <= track.size(); ++n) {
    RESET_VARIABLEN();
    TRACKZEIGER t = nullptr;
    APPENDTRACK(ANFANGTRACKZEIGER, t);
    MemorySource src(std::string_view(track).substr(0, n));
    edl::READ_TRACKFILE_TL(src, t);
    int clips = 0;
    for (EVENTZEIGER e = t->CLIPLISTE; e; e = e->NEXT) ++clips;
    ASSERT_LE(clips, 2);
    if (n == track.size()) EXPECT_EQ(clips, 2);
  }
  const std::string project = tl_project(kHead, {{"A", "/x"}, {"B", "/y"}}, {"MKPT(1)", "MKPT(2)"});
  for (std::size_t n = 0; n <= project.size(); ++n) {
    RESET_VARIABLEN();
    MemorySource src(std::string_view(project).substr(0, n));
    edl::READ_OPENTL(src, false, false);
    ASSERT_LE(TRACKANZAHL, 2);
    ASSERT_LE(MARKERANZAHL, 2);
  }
  EXPECT_EQ(TRACKANZAHL, 2);
  EXPECT_EQ(MARKERANZAHL, 2);
}

TEST(OpenTlRead, UnbalancedAndUnknownBlocksEnd) {
  testing_support::RecordingUi ui;
  const char* texts[] = {"XYZ { { { ", "TKLS { TRAK { TKDS { FILE { DSNM(abc", "}}}}} SMRT(4", "MKLS { FOO { MARK {",
                         "TKLS { TRAK { TKNM(\"a)b\") } } } } #"};
  for (const char* text : texts) {
    RESET_VARIABLEN();
    MemorySource src(text);
    edl::READ_OPENTL(src, false, false);
  }
}

}  // namespace

namespace {

// An import into a session whose time line starts at 10:00:00:00: the
// project's absolute positions land where they belong, and the clips
// loaded before stay.
TEST(OpenTlImport, IntoASessionWithAnOffset) {
  testing_support::TempDir dir;
  testing_support::RecordingUi ui;
  RESET_VARIABLEN();
  testing_support::Adl a;
  a.dest_start = "10.00.00.00/0000";
  a.tracks = {"Loaded"};
  a.sources = {testing_support::Adl::source(1, "URL:file://localhost/nowhere/l.wav")};
  a.events = {testing_support::Adl::event(1, 1, "1", "00.00.00.00/0000", "10.00.01.00/0000", "10.00.02.00/0000")};
  const std::string adl = dir.write("a.adl", a.text());
  ASSERT_EQ(edl::LOAD_AES31(adl), edl::Outcome::Done);
  ASSERT_EQ(OFFSET, INT64_C(1728000000));
  ASSERT_NE(ANFANGTRACKZEIGER, nullptr);
  const int64_t loaded_in = ANFANGTRACKZEIGER->CLIPLISTE->PLAYIN;
  MARKERANZAHL = 0;

  const int64_t at = INT64_C(1728000000) + 96000;  // 10:00:02:00
  dir.write("t1", tl_trackfile("Imp", {tl_event("EDPT(" + std::to_string(at) + ")EDLN(100)", "//nowhere//i.wav")},
                               {"GNPT(" + std::to_string(at) + ")GNLV(1)"}));
  const std::string tl = dir.write(
      "p.tl", tl_project(kHead, {{"Imp", dir.file("t1")}}, {"MKPT(" + std::to_string(at) + ")MKNM(\"m\")"}));
  ASSERT_EQ(edl::IMPORT_OPENTL(tl), edl::Outcome::Done);
  ASSERT_NE(ANFANGTRACKZEIGER->NEXT, nullptr);
  EXPECT_EQ(ANFANGTRACKZEIGER->CLIPLISTE->PLAYIN, loaded_in) << "the loaded clip moved";
  TRACKZEIGER imp = ANFANGTRACKZEIGER->NEXT;
  ASSERT_NE(imp->CLIPLISTE, nullptr);
  // Absolute time = position + OFFSET, as the writers write it.
  EXPECT_EQ(imp->CLIPLISTE->PLAYIN, 96000);
  ASSERT_NE(imp->GAINLISTE, nullptr);
  EXPECT_EQ(imp->GAINLISTE->POSITION, 96000);
  ASSERT_NE(ANF_MARK_ZEIGER, nullptr);
  EXPECT_EQ(ANF_MARK_ZEIGER->POSITION, 96000);
  EXPECT_EQ(ANF_MARK_ZEIGER->IMPORTED, 1);
  EXPECT_EQ(SAMPLERATE, 48000);
  EXPECT_EQ(IMPORT_SAMPLERATE, 48000);
}

}  // namespace
