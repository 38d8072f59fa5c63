// The AES31 reader on hand-made ADLs built from the writer's line forms:
// header rules, the track scan, sources, events with fades, gain and
// names, markers, automation, imports at other rates and starts, and
// files cut short.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "adl_text.h"
#include "formats/edl/aes31_read.h"
#include "model/byte_source.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/messages.h"
#include "support/list_check.h"
#include "support/recording_ui.h"

using namespace model;
using testing_support::Adl;
using testing_support::ListIntact;

namespace {

// Each test starts from empty global session state. RESET_VARIABLEN runs in both SetUp and
// TearDown, so no track, file or rate set by one test reaches the next.
class Aes31Read : public ::testing::Test {
 protected:
  void SetUp() override {
    RESET_VARIABLEN();
    // The error list and log are emptied here, so tests that read LOGMESSAGES see only what their
    // own load wrote.
    ANFANG_FEHLERLISTE = nullptr;
    LOGMESSAGES.clear();
    // Cue-list markers are read, and imported markers get the "IMPORT " prefix that the import
    // tests expect.
    READ_NUENDO_MARKER = true;
    PREFIX_IMPORT = true;
    // The placeholder path that files without a path on disk are given, as the test of a source
    // entry without a file checks.
    DUMMYST = "/nonexistent/DUMMY.WAV";
  }
  void TearDown() override { RESET_VARIABLEN(); }

  // Reads the text from memory as a fresh load: the second argument false marks it as no import.
  bool load(const std::string& text) {
    MemorySource src(text);
    return edl::READ_AES31(src, false);
  }
  // An import into the session as it is, with the frame's bookkeeping.
  bool import(const std::string& text) {
    // The session's counts are saved before the import reads anything, so the imported tracks and
    // files are numbered after the loaded ones.
    PREIMPORT_AUDIODATEIANZAHL = AUDIODATEIANZAHL;
    PREIMPORT_TRACKANZAHL = TRACKANZAHL;
    IMPORT = 1;
    MemorySource src(text);
    return edl::READ_AES31(src, true);
  }

  // Walks the NEXT links from the first track up to null, so tests can index the tracks.
  static std::vector<TRACKZEIGER> tracks() {
    std::vector<TRACKZEIGER> v;
    for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) v.push_back(t);
    return v;
  }
  static std::vector<EVENTZEIGER> clips(TRACKZEIGER t) {
    std::vector<EVENTZEIGER> v;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) v.push_back(c);
    return v;
  }

  // Records every message box and panel text, and hands out the answers queued in it to questions.
  testing_support::RecordingUi ui;
};

// Times in the list's hh.mm.ss.ff/samples form. At 48000 Hz, kSec1 is 48000 samples and kSec3 is
// 144000.
const char* kSec0 = "00.00.00.00/0000";
const char* kSec1 = "00.00.01.00/0000";
const char* kSec2 = "00.00.02.00/0000";
const char* kSec3 = "00.00.03.00/0000";

// At 25 fps and 48000 Hz a frame is 48000 / 25 = 1920 samples. With the system block after the
// sequence, the project bit depth stays at its default of 24.
TEST_F(Aes31Read, HeaderOfOwnFileGivesRatesVersionTitleAndDefaultBitDepth) {
  Adl a;
  a.bit_depth = "16";  // stands behind the sample rate: not read
  ASSERT_TRUE(load(a.text()));
  EXPECT_EQ(SAMPLERATE, 48000);
  EXPECT_EQ(FRAMERATE, 25);
  EXPECT_EQ(FRAMERATE_INDICATOR, '.');
  EXPECT_EQ(FRAME_SAMPLES, 1920);
  EXPECT_EQ(PROJECT_BITRATE, 24);
  EXPECT_EQ(SOURCE_OFFSET, 0);
  EXPECT_EQ(EDL_VERSION, "AES31 01.01.00.00.03");
  EXPECT_EQ(SOURCEEDLNAME, "Reel 7");
}

// The creation date as a date alone (older lists) and as the full date and
// time with its offset (the form lists carry now): the header and the
// events are read the same.
TEST_F(Aes31Read, BothCreationDateFormsAreRead) {
  // A plain date and full date-times with positive and negative offsets must all leave the header
  // and the one clip as without a date.
  for (const char* date : {"2026-12-13", "2019-07-15T15:23:33+01:00", "1999-12-31T19:00:00-05:00"}) {
    SCOPED_TRACE(date);
    RESET_VARIABLEN();
    Adl a;
    a.create_date = date;
    a.tracks = {"A"};
    a.sources = {Adl::source(1, "URL:file://localhost//nonexistent/a.wav", "00.00.00.00/0000")};
    a.events = {Adl::event(1, 1, "1", "00.00.00.00/0000", "00.00.01.00/0000", "00.00.03.00/0000")};
    ASSERT_TRUE(load(a.text()));
    EXPECT_EQ(SAMPLERATE, 48000);
    EXPECT_EQ(FRAMERATE, 25);
    EXPECT_EQ(EDL_VERSION, "AES31 01.01.00.00.03");
    EXPECT_EQ(SOURCEEDLNAME, "Reel 7");
    ASSERT_EQ(tracks().size(), 1u);
    const auto c = clips(ANFANGTRACKZEIGER);
    ASSERT_EQ(c.size(), 1u);
    // PLAYIN is the destination in of 1 s = 48000. RECIN is 0 because the source in equals the
    // source's start.
    EXPECT_EQ(c[0]->PLAYIN, 48000);
    EXPECT_EQ(c[0]->PLAYOUT, 3 * 48000);
    EXPECT_EQ(c[0]->RECIN, 0);
  }
}

// The system block comes first, so its bit depth of 16 is taken. The source offset of one hour is
// 3600 * 48000 samples, and the destination start of 10 hours is 36000 * 48000 samples.
TEST_F(Aes31Read, SystemBlockBeforeSequenceGivesSourceOffsetAndBitDepth) {
  Adl a;
  a.system_first = true;
  a.src_offset = "01.00.00.00/0000";
  a.bit_depth = "16";
  a.dest_start = "10.00.00.00/0000";
  ASSERT_TRUE(load(a.text()));
  EXPECT_EQ(PROJECT_BITRATE, 16);
  EXPECT_EQ(SOURCE_OFFSET, INT64_C(3600) * 48000);
  EXPECT_EQ(DESTINATION_OFFSET, INT64_C(36000) * 48000);
  EXPECT_EQ(OFFSET, DESTINATION_OFFSET);
}

// One header fault: the sample and frame rate fields written, and which of the two errors is
// expected.
struct HeaderFault {
  const char* name;
  const char* sample_rate;
  const char* frame_rate;
  bool rate_fails;   // the sample-rate error (else the frame-rate error)
};

// Runs with a fresh fixture for each parameter, so each fault case starts from reset globals.
class Aes31HeaderFault : public Aes31Read, public ::testing::WithParamInterface<HeaderFault> {};

TEST_P(Aes31HeaderFault, ReportsTheRateErrorAndReadsNoSection) {
  Adl a;
  a.sample_rate = GetParam().sample_rate;
  a.frame_rate = GetParam().frame_rate;
  a.tracks = {"Dialog"};
  std::string text = a.text();
  // An empty rate stands for the key left out. Its text is erased up to the CR LF, which leaves a
  // blank indented line in its place.
  if (std::string(GetParam().sample_rate).empty()) {
    // the key itself left out
    const auto at = text.find("(SEQ_SAMPLE_RATE)");
    text.erase(at, text.find("\r\n", at) - at);
  }
  // A rate error fails the load before any section is read, so no track is made, although the list
  // names one.
  EXPECT_FALSE(load(text));
  ASSERT_FALSE(ui.boxes.empty());
  const auto& box = ui.boxes.back();
  EXPECT_EQ(box.kind, MsgKind::Error);
  if (GetParam().rate_fails) {
    EXPECT_EQ(box.text.rfind("force Samplerate.\r\n", 0), 0u) << box.text;
    EXPECT_EQ(SAMPLERATE, 0);
    // The panel text differs in case and spacing from the box text. Both are fixed strings here.
    EXPECT_EQ(ui.panel0.back(), "ERROR !  force samplerate.");
  } else {
    EXPECT_EQ(box.text.rfind("force framerate.\r\n", 0), 0u) << box.text;
    EXPECT_EQ(FRAMERATE, 0);
    EXPECT_EQ(ui.panel0.back(), "ERROR ! force Framerate.");
  }
  EXPECT_EQ(ANFANGTRACKZEIGER, nullptr);
}

// Each name becomes a test name, so it holds only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Faults, Aes31HeaderFault,
                         ::testing::Values(HeaderFault{"rate_192000_reads_as_92000", "S192000", "25", true},
                                           HeaderFault{"rate_32000_not_read", "S32000", "25", true},
                                           HeaderFault{"rate_not_numeric", "Sabcde", "25", true},
                                           HeaderFault{"rate_key_missing", "", "25", true},
                                           HeaderFault{"framerate_50", "S48000", "50", false},
                                           HeaderFault{"framerate_29_97", "S48000", "29.97", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a destination start the offset is 0, and the track list behind the sequence is still
// read.
TEST_F(Aes31Read, MissingDestStartGivesOffsetZeroAndTheSectionsAreRead) {
  Adl a;
  a.with_dest_start = false;
  a.tracks = {"One", "Two"};
  ASSERT_TRUE(load(a.text()));
  EXPECT_EQ(OFFSET, 0);
  EXPECT_EQ(TRACKANZAHL, 2);
}

// Other programs leave the project block (and with it the title) out, or
// write no version key: the rates behind them are still found.
TEST_F(Aes31Read, ListWithoutProjectBlockOrVersionKeyKeepsItsRatesAndSections) {
  // Removes the text from the first `from` through the end of the first `to` after it. s is taken
  // by value, so the caller's string stays as it was.
  auto cut = [](std::string s, const std::string& from, const std::string& to) {
    const std::size_t a = s.find(from), b = s.find(to, a);
    return s.erase(a, b + to.size() - a);
  };
  for (const bool system_first : {false, true}) {
    Adl a;
    a.system_first = system_first;
    a.bit_depth = "16";
    a.tracks = {"One", "Two"};
    const std::string no_project = cut(a.text(), "   <PROJECT>", "</PROJECT>\r\n");
    // Two texts: the first without the project block, the second also without the version line.
    for (const std::string& text : {no_project, cut(no_project, "      (VER_ADL_VERSION)", "\r\n")}) {
      SCOPED_TRACE(text.substr(0, 400));
      RESET_VARIABLEN();
      // Set before the load, this checks that a list without a title keeps the name already given.
      SOURCEEDLNAME = "list.adl";  // the frame's name stays without a title
      ASSERT_TRUE(load(text));
      EXPECT_EQ(SAMPLERATE, 48000);
      EXPECT_EQ(FRAMERATE, 25);
      // 16 is read only when the system block stands before the sample rate; otherwise the default
      // of 24 remains.
      EXPECT_EQ(PROJECT_BITRATE, system_first ? 16 : 24);
      EXPECT_EQ(SOURCEEDLNAME, "list.adl");
      EXPECT_EQ(TRACKANZAHL, 2);
    }
  }
}

// Without a track list, tracks are made from the destination fields and sorted by number. The
// fields "5" and "3~4" give tracks 3, 4 and 5, renumbered 1 to 3 as INDEX.
TEST_F(Aes31Read, EventListWithoutTrackListMakesTheNamedTracksInOrder) {
  Adl a;
  a.sources = {Adl::source(1, "URL:file://localhost//nonexistent/a.wav")};
  a.events = {Adl::event(1, 1, "5", kSec0, kSec1, kSec2), Adl::event(2, 1, "3~4", kSec0, kSec2, kSec3)};
  ASSERT_TRUE(load(a.text()));
  auto t = tracks();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_TRUE(ListIntact(ANFANGTRACKZEIGER, 3));
  EXPECT_EQ(t[0]->NAME, "Track 3");
  EXPECT_EQ(t[1]->NAME, "Track 4");
  EXPECT_EQ(t[2]->NAME, "Track 5");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(t[static_cast<std::size_t>(i)]->INDEX, i + 1);
    EXPECT_EQ(t[static_cast<std::size_t>(i)]->SELECTED, 1);
  }
  // 3~4 puts the clip on track 3 only.
  ASSERT_EQ(clips(t[0]).size(), 1u);
  EXPECT_TRUE(clips(t[1]).empty());
  // The second entry comes in at kSec2, which is 2 * 48000 = 96000 samples.
  EXPECT_EQ(clips(t[0])[0]->PLAYIN, 96000);
  ASSERT_EQ(clips(t[2]).size(), 1u);
  EXPECT_EQ(CLIPANZAHL, 2);
}

// The '/' is removed, leading blanks are dropped and double quotes become single quotes. The
// clip's NAME and ORIGNAME both come from the NAME remark; the USER remark in the next test is not
// taken.
TEST_F(Aes31Read, TrackListNamesAreCleanedAndEventsFindTheirTracks) {
  Adl a;
  a.tracks = {"Dia/log", "  FX \"hard\""};
  a.sources = {Adl::source(1, "URL:file://localhost//nonexistent/a.wav")};
  a.events = {Adl::event(1, 1, "2", kSec0, kSec1, kSec2, {"(Rem)  NAME  \"Door slam\""})};
  ASSERT_TRUE(load(a.text()));
  auto t = tracks();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0]->NAME, "Dialog");
  EXPECT_EQ(t[1]->NAME, "FX 'hard'");
  ASSERT_EQ(clips(t[1]).size(), 1u);
  EXPECT_EQ(clips(t[1])[0]->NAME, "Door slam");
  EXPECT_EQ(clips(t[1])[0]->ORIGNAME, "Door slam");
}

// Source 1 starts at 10 s and the first entry's source in is 12 s plus 100 samples, so RECIN = 2 *
// 48000 + 100. RECOUT adds the clip's length, 3 s - 1 s = 2 s.
TEST_F(Aes31Read, EventFieldsGainMuteNamesAndSourceOffset) {
  Adl a;
  a.tracks = {"A"};
  a.sources = {Adl::source(1, "URL:file://localhost//nonexistent/a.wav", "00.00.10.00/0000")};
  a.events = {
      Adl::event(1, 1, "1", "00.00.12.00/0100", kSec1, kSec3, {"(Gain)  _       -3.00", "(Rem)  USER  \"x\"", "(Rem)  NAME  \"Take 5\""}, "M"),
      Adl::event(2, 1, "1", "00.00.10.00/0000", "00.00.04.00/0000", "00.00.05.00/0000")};
  // With SETLOCKCLIP set, loaded clips get LOCK "1". It is cleared right after the load so later
  // tests start unlocked.
  SETLOCKCLIP = true;
  ASSERT_TRUE(load(a.text()));
  SETLOCKCLIP = false;
  auto c = clips(ANFANGTRACKZEIGER);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0]->GAIN, "-3.00");
  EXPECT_EQ(c[0]->MUTE, "1");
  EXPECT_EQ(c[0]->LOCK, "1");
  EXPECT_EQ(c[0]->NAME, "Take 5");
  EXPECT_EQ(c[0]->RECIN, 2 * 48000 + 100);  // source start subtracted
  EXPECT_EQ(c[0]->RECOUT, c[0]->RECIN + 2 * 48000);
  EXPECT_EQ(c[0]->PLAYIN, 48000);
  EXPECT_EQ(c[0]->PLAYOUT, 3 * 48000);
  EXPECT_EQ(c[0]->DATEIID, 1);
  EXPECT_EQ(c[0]->ORIGDATEIID, 1);
  // No remark: the name stays empty; no gain line: "0.00".
  EXPECT_EQ(c[1]->NAME, "");
  EXPECT_EQ(c[1]->GAIN, "0.00");
  EXPECT_EQ(c[1]->MUTE, "0");
  EXPECT_EQ(c[0]->CLIPINDEX, 0);
  EXPECT_EQ(c[1]->CLIPINDEX, 1);
  // PROJSTART is the earliest destination in (1 s) and PROJENDE the latest destination out (5 s).
  EXPECT_EQ(PROJSTART, 48000);
  EXPECT_EQ(PROJENDE, 5 * 48000);
  EXPECT_EQ(HARDCUTS, 4);
}

// One fade curve: the level field written, and the strength and curve name expected for both
// fades.
struct CurveCase {
  const char* name;
  const char* curve;
  int strength;
  const char* curve_name;
};

class Aes31Curve : public Aes31Read, public ::testing::WithParamInterface<CurveCase> {};

TEST_P(Aes31Curve, FadeInAndMirroredFadeOutGiveTheSameStrengthAndCurve) {
  // The fade-out carries the three levels in the mirrored order.
  std::string in = GetParam().curve;
  std::string out = in;
  // "CURVE " is six characters, so the three 7-character levels start at 6, 14 and 22 and are
  // written back in reverse. LIN and blank curves do not start with "CURVE -" and are used
  // unchanged.
  if (in.rfind("CURVE -", 0) == 0) {
    const std::string v1 = in.substr(6, 7), v2 = in.substr(14, 7), v3 = in.substr(22, 7);
    out = "CURVE " + v3 + " " + v2 + " " + v1;
  }
  Adl a;
  a.tracks = {"A"};
  a.sources = {Adl::source(1, "URL:file://localhost//nonexistent/a.wav")};
  a.events = {Adl::event(1, 1, "1", kSec0, kSec0, kSec3,
                         {"(Infade)  " + std::string(kSec1) + "  " + in + " _ _ _",
                          "(Outfade)  00.00.00.12/0000  " + out + " _ _ _", "(Gain)  _        1.50"})};
  ASSERT_TRUE(load(a.text()));
  EVENTZEIGER c = ANFANGTRACKZEIGER->CLIPLISTE;
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->FADEIN, 48000);
  // A fade-out of 12 frames at 1920 samples per frame.
  EXPECT_EQ(c->FADEOUT, 12 * 1920);
  EXPECT_EQ(c->FADEINSTAERKE, GetParam().strength);
  EXPECT_EQ(c->FADEOUTSTAERKE, GetParam().strength);
  EXPECT_EQ(c->FADEINKURVE, GetParam().curve_name);
  EXPECT_EQ(c->FADEOUTKURVE, GetParam().curve_name);
  // The sub-lines after the fades are still read.
  EXPECT_EQ(c->GAIN, "1.50");
  EXPECT_EQ(FADEINS, 1);
  EXPECT_EQ(FADEOUTS, 1);
}

// Each set of levels maps to a strength of 80, -80 or 0 and to one of the two curve names, as the
// case names say.
INSTANTIATE_TEST_SUITE_P(
    Table, Aes31Curve,
    ::testing::Values(CurveCase{"lin", "LIN _ _ _", 0, "\"*default\""},
                      CurveCase{"curve_blank", "CURVE _ _ _", 80, "\"*default\""},
                      CurveCase{"default_above_75", "CURVE -0007.2 -0002.5 -0000.6", 80, "\"*default\""},
                      CurveCase{"default_50_reads_80", "CURVE -0009.0 -0004.5 -0001.9", 80, "\"*default\""},
                      CurveCase{"default_minus_50_reads_minus_80", "CURVE -0018.1 -0009.0 -0003.7", -80, "\"*default\""},
                      CurveCase{"default_below_minus_75", "CURVE -0024.1 -0012.0 -0005.0", -80, "\"*default\""},
                      CurveCase{"other_above_75", "CURVE -0019.0 -0006.0 -0001.0", 80, "\"*default2\""},
                      CurveCase{"other_below_minus_75", "CURVE -0009.8 -0006.0 -0003.8", -80, "\"*default2\""},
                      CurveCase{"middle_between", "CURVE -0012.0 -0006.0 -0003.0", 0, "\"*default\""}),
    [](const auto& info) { return std::string(info.param.name); });

// Clips that start together keep the order of the list, so a list saved
// and read again is in the same order.
TEST_F(Aes31Read, ClipsWithTheSameStartKeepTheirOrder) {
  // Clips are ordered by destination in, and clips that start together keep the order of the list:
  // b and c at 1 s, then a and d at 2 s, giving "bcad".
  Adl a;
  a.tracks = {"A"};
  a.sources = {Adl::source(1, "URL:file://localhost//nonexistent/a.wav")};
  // Read order: 2s, 1s, 1s (same as first), 2s (same as a later clip).
  a.events = {Adl::event(1, 1, "1", kSec0, kSec2, kSec3, {"(Rem)  NAME  \"a\""}),
              Adl::event(2, 1, "1", kSec0, kSec1, kSec2, {"(Rem)  NAME  \"b\""}),
              Adl::event(3, 1, "1", kSec0, kSec1, kSec2, {"(Rem)  NAME  \"c\""}),
              Adl::event(4, 1, "1", kSec0, kSec2, kSec3, {"(Rem)  NAME  \"d\""})};
  ASSERT_TRUE(load(a.text()));
  std::string order;
  for (EVENTZEIGER c : clips(ANFANGTRACKZEIGER)) order += c->NAME;
  EXPECT_EQ(order, "bcad");
  EXPECT_TRUE(ListIntact(ANFANGTRACKZEIGER->CLIPLISTE, 4));
}

// A source URL and the ORIGPFAD it must give.
struct UrlCase {
  const char* name;
  const char* url;
  const char* path;
};

class Aes31Url : public Aes31Read, public ::testing::WithParamInterface<UrlCase> {};

// A mounted drive named "Data" is set up. A URL whose first component is a drive name maps under
// "/Volumes/"; other absolute forms are kept as paths from the root.
TEST_P(Aes31Url, SourcePathOnThisPlatform) {
  DRIVEANZAHL = 1;
  DRIVE[0] = DriveEntry{"?", "Data", "", "EXT4", ""};
  DRIVE_MOUNT[0] = "/media/u/Data";
  Adl a;
  a.sources = {Adl::source(1, GetParam().url)};
  ASSERT_TRUE(load(a.text()));
  // The drive is cleared straight after the load, before any ASSERT could end the test and leave
  // it set.
  DRIVEANZAHL = 0;
  DRIVE[0] = DriveEntry{};
  DRIVE_MOUNT[0].clear();
  ASSERT_NE(ANFANG_DATEI_ZEIGER, nullptr);
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->ORIGPFAD, GetParam().path);
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->ID, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, Aes31Url,
    ::testing::Values(UrlCase{"localhost_absolute", "URL:file://localhost//home/u/a b.wav", "/home/u/a b.wav"},
                      UrlCase{"three_slashes", "URL:file:///home/u/a.wav", "/home/u/a.wav"},
                      UrlCase{"mounted_volume", "URL:file://localhost/Data/Audio/a.wav", "/Volumes/Data/Audio/a.wav"},
                      UrlCase{"unknown_first_component", "URL:file://localhost/home/u/a.wav", "/home/u/a.wav"},
                      UrlCase{"drive_letter_kept", "URL:file://localhost/C:/Audio/a.wav", "/Volumes/C:/Audio/a.wav"}),
    [](const auto& info) { return std::string(info.param.name); });

// A hand-written source block with a quoted UMID holding blanks, a tape line, and a (D) entry
// without a file. The 1 s start gives SOURCEOFFSET 48000, and the entry without a file gets the
// placeholder path.
TEST_F(Aes31Read, SourceEntryTapeAndQuotedUmidAndEntryWithoutFile) {
  Adl a;
  std::string s = Adl::line(2, "(Index)  0001  (F)  \"URL:file:///nonexistent/a.wav\"  \"UMID with blanks\"  ");
  s += Adl::line(2, "  00.00.01.00/0000  _  \"a.wav\"  N");
  s += Adl::line(2, "(T)  \"Tape 12\"  00.00.01.00/0000  00.00.01.00/0000   1   1");
  s += Adl::line(2, "(Index)  0002  (D)  00.00.00.00/0000");
  a.sources = {s};
  ASSERT_TRUE(load(a.text()));
  AUDIOZEIGER f1 = ANFANG_DATEI_ZEIGER;
  ASSERT_NE(f1, nullptr);
  EXPECT_EQ(f1->ORIGPFAD, "/nonexistent/a.wav");
  EXPECT_EQ(f1->meta().AESTAPE, "Tape 12");
  EXPECT_EQ(f1->SOURCEOFFSET, 48000);
  AUDIOZEIGER f2 = f1->NEXT;
  ASSERT_NE(f2, nullptr);
  EXPECT_EQ(f2->ORIGPFAD, DUMMYST);
  EXPECT_EQ(f2->ID, 2);
}

// The fader point on track 9 names no track and is dropped. MAXAUTOMATIONGAIN is the largest fader
// value kept, 3.00.
TEST_F(Aes31Read, AutomationPointsGoToTheirTracksAndUnknownTracksAreDropped) {
  Adl a;
  a.tracks = {"A", "B"};
  a.fader = {"(FP)  1  00.00.01.00/0000      -6.00", "(FP)  2  00.00.02.00/0000       3.00", "(FP)  9  00.00.02.00/0000  0.00"};
  a.pan = {"(PP)  2  00.00.01.00/0000  +25"};
  a.mute = {"(MP)        1        00.00.01.00/0000        1"};
  ASSERT_TRUE(load(a.text()));
  auto t = tracks();
  ASSERT_EQ(t.size(), 2u);
  ASSERT_NE(t[0]->GAINLISTE, nullptr);
  EXPECT_EQ(t[0]->GAINLISTE->VALUE, "-6.00");
  EXPECT_EQ(t[0]->GAINLISTE->POSITION, 48000);
  ASSERT_NE(t[1]->GAINLISTE, nullptr);
  EXPECT_EQ(t[1]->GAINLISTE->VALUE, "3.00");
  EXPECT_DOUBLE_EQ(MAXAUTOMATIONGAIN, 3.0);
  ASSERT_NE(t[1]->PANLISTE, nullptr);
  EXPECT_EQ(t[1]->PANLISTE->VALUE, "+25");
  ASSERT_NE(t[0]->MUTELISTE, nullptr);
  EXPECT_EQ(t[0]->MUTELISTE->VALUE, "1");
  EXPECT_EQ(GAINPOINTS, 5);
}

// A track that plays a pair of channels is written by this program as two
// list tracks "X-L" and "X-R", the pair's events on both and the second
// pan lane on "X-R". Its own lists give the one track "X" back; lists of
// other programs, and any pair that is more than that form, keep their
// tracks as named.
TEST_F(Aes31Read, OwnPairOfChannelTracksIsTheOneTrackAgain) {
  // One case of the pair merge: the creator, the list's tracks, any extra events or fader points
  // that break the pair form, and whether it is read as an import.
  struct Case {
    const char* what;
    const char* creator;
    std::vector<std::string> names;     // the track list
    std::vector<std::string> more;      // further events: destination fields
    std::vector<std::string> fader;     // further fader points
    bool import;
    std::vector<std::string> expected;  // the tracks read, the import's after "Loaded"
  };
  const Case cases[] = {
      {"own form", "Quarvelintor", {"Dialog", "Music-L", "Music-R", "FX"}, {}, {}, false, {"Dialog", "Music", "FX"}},
      {"own form, imported", "Quarvelintor", {"Dialog", "Music-L", "Music-R", "FX"}, {}, {}, true,
       {"Loaded", "Dialog", "Music", "FX"}},
      {"another program's list", "Audio Station", {"Dialog", "Music-L", "Music-R", "FX"}, {}, {}, false,
       {"Dialog", "Music-L", "Music-R", "FX"}},
      {"the -R track plays an event of its own", "Quarvelintor", {"Dialog", "Music-L", "Music-R", "FX"}, {"3"}, {},
       false, {"Dialog", "Music-L", "Music-R", "FX"}},
      {"the -L track plays a mono event", "Quarvelintor", {"Dialog", "Music-L", "Music-R", "FX"}, {"2"}, {}, false,
       {"Dialog", "Music-L", "Music-R", "FX"}},
      {"the -R track has a fader lane", "Quarvelintor", {"Dialog", "Music-L", "Music-R", "FX"}, {},
       {"(FP)  3  00.00.01.00/0000      -3.00"}, false, {"Dialog", "Music-L", "Music-R", "FX"}},
      {"names of no pair", "Quarvelintor", {"Dialog", "Music-L", "Strings-R", "FX"}, {}, {}, false,
       {"Dialog", "Music-L", "Strings-R", "FX"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RESET_VARIABLEN();
    // For the import case a track "Loaded" already exists, so the list's tracks follow it and the
    // pair's track is the third.
    if (c.import) {
      TRACKZEIGER loaded = nullptr;
      ++TRACKANZAHL;
      APPENDTRACK(ANFANGTRACKZEIGER, loaded);
      loaded->NAME = "Loaded";
      loaded->SELECTED = 1;
    }
    Adl a;
    a.creator = c.creator;
    a.tracks = c.names;
    a.sources = {Adl::source(1, "URL:file:///nonexistent/dlg.wav"), Adl::source(2, "URL:file:///nonexistent/mus.wav")};
    // Entry 2 plays onto "2~3", the Music-L and Music-R tracks, and ends at 2 s.
    a.events = {Adl::event(1, 1, "1", kSec0, kSec0, kSec1), Adl::event(2, 2, "2~3", kSec0, kSec0, kSec2),
                Adl::event(3, 1, "4", kSec0, kSec1, kSec2)};
    int entry = 3;
    // Extra entries are numbered on from 4 and land on the given track, breaking the pair form.
    for (const std::string& dest : c.more) a.events.push_back(Adl::event(++entry, 1, dest, kSec0, kSec2, kSec3));
    a.fader = {"(FP)  4  00.00.01.00/0000      -6.00"};
    a.fader.insert(a.fader.end(), c.fader.begin(), c.fader.end());
    // Pan lanes on list tracks 2 and 3. When the pair merges, track 3's lane becomes the merged
    // track's PANLISTE2.
    a.pan = {"(PP)  2  00.00.00.00/0000  -50", "(PP)  3  00.00.00.00/0000  +50"};
    ASSERT_TRUE(c.import ? import(a.text()) : load(a.text()));

    std::vector<std::string> names;
    for (TRACKZEIGER t : tracks()) names.push_back(t->NAME);
    EXPECT_EQ(names, c.expected);
    EXPECT_EQ(TRACKANZAHL, static_cast<int32_t>(c.expected.size()));
    EXPECT_TRUE(ListIntact(ANFANGTRACKZEIGER, static_cast<int>(c.expected.size())));
    auto t = tracks();
    for (std::size_t i = 0; i < t.size(); ++i) EXPECT_EQ(t[i]->POSITION, static_cast<int32_t>(i + 1)) << i;
    // The pair's track: second in a plain load, third after the "Loaded" track.
    TRACKZEIGER pair = t[c.import ? 2 : 1];
    ASSERT_NE(pair->CLIPLISTE, nullptr);
    EXPECT_EQ(pair->CLIPLISTE->PLAYOUT, 2 * 48000);
    if (c.import) continue;  // an import reads no automation
    // The list's fourth track keeps its fader lane, the pair's track its pan.
    ASSERT_NE(t.back()->GAINLISTE, nullptr);
    EXPECT_EQ(t.back()->GAINLISTE->VALUE, "-6.00");
    ASSERT_NE(pair->PANLISTE, nullptr);
    EXPECT_EQ(pair->PANLISTE->VALUE, "-50");
    // Three tracks read means the pair was merged into one.
    if (c.expected.size() == 3) {
      ASSERT_NE(pair->PANLISTE2, nullptr);
      EXPECT_EQ(pair->PANLISTE2->VALUE, "+50");
      EXPECT_EQ(pair->OUTFORMAT, "stereo");
      EXPECT_EQ(pair->STEREOSPLIT, 1);  // its file is offline: the list makes it a pair
    } else {
      EXPECT_EQ(pair->PANLISTE2, nullptr);
      ASSERT_NE(t[2]->PANLISTE, nullptr);
      EXPECT_EQ(t[2]->PANLISTE->VALUE, "+50");
    }
  }
}

// A marker with an empty name is still read. Both markers get TYP "Marker" and are not flagged as
// imported in a plain load.
TEST_F(Aes31Read, MarkersAreReadWithNamesAndPositions) {
  Adl a;
  a.markers = {"00.00.01.00/0000       \"Scene 1\"", "00.00.02.00/0000       \"\""};
  ASSERT_TRUE(load(a.text()));
  ASSERT_EQ(MARKERANZAHL, 2);
  EXPECT_TRUE(ListIntact(ANF_MARK_ZEIGER, 2));
  EXPECT_EQ(ANF_MARK_ZEIGER->NAME, "Scene 1");
  EXPECT_EQ(ANF_MARK_ZEIGER->POSITION, 48000);
  EXPECT_EQ(ANF_MARK_ZEIGER->TYP, "Marker");
  EXPECT_EQ(ANF_MARK_ZEIGER->IMPORTED, 0);
  EXPECT_EQ(ANF_MARK_ZEIGER->NEXT->INDEX, 2);
}

// Destination 123456 is logged and makes no track. Only the entry on track 1 becomes a clip.
TEST_F(Aes31Read, UnknownDestinationTrackIsNotedAndSkipped) {
  Adl a;
  a.sources = {Adl::source(1, "URL:file:///nonexistent/a.wav")};
  a.events = {Adl::event(1, 1, "123456", kSec0, kSec1, kSec2), Adl::event(2, 1, "1", kSec0, kSec1, kSec2)};
  ASSERT_TRUE(load(a.text()));
  EXPECT_EQ(CLIPANZAHL, 1);
  EXPECT_EQ(TRACKANZAHL, 1);
  bool noted = false;
  for (const auto& m : LOGMESSAGES) noted |= m == "force track number 123456";
  EXPECT_TRUE(noted);
}

// ---- imports ----------------------------------------------------------------------

TEST_F(Aes31Read, ImportNumbersTracksAndFilesAfterTheLoadedOnes) {
  // The first list is loaded. Its title is kept to show that the import does not replace it.
  Adl first;
  first.tracks = {"A", "B"};
  first.sources = {Adl::source(1, "URL:file:///nonexistent/a.wav")};
  first.events = {Adl::event(1, 1, "1", kSec0, kSec1, kSec2)};
  ASSERT_TRUE(load(first.text()));
  const std::string title = SOURCEEDLNAME;

  Adl second;
  second.tracks = {"C", "D"};
  second.sources = {Adl::source(1, "URL:file:///nonexistent/b.wav")};
  second.events = {Adl::event(1, 1, "2", kSec0, kSec1, kSec2)};
  second.fader = {"(FP)  2  00.00.01.00/0000      -6.00"};
  ASSERT_TRUE(import(second.text()));
  auto t = tracks();
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[2]->NAME, "C");
  EXPECT_EQ(t[2]->POSITION, 3);
  EXPECT_EQ(t[3]->POSITION, 4);
  ASSERT_EQ(clips(t[3]).size(), 1u);
  EVENTZEIGER c = clips(t[3])[0];
  ASSERT_NE(ANFANG_DATEI_ZEIGER->NEXT, nullptr);
  // The imported source index 1 is renumbered to the ID of the second file in the session.
  EXPECT_EQ(c->DATEIID, ANFANG_DATEI_ZEIGER->NEXT->ID);
  EXPECT_EQ(c->PFAD, "/nonexistent/b.wav");
  // The import keeps the loaded title and reads no automation.
  EXPECT_EQ(SOURCEEDLNAME, title);
  EXPECT_EQ(t[1]->GAINLISTE, nullptr);
  EXPECT_EQ(GAINPOINTS, 0);
}

// The import's list runs at 30 fps and starts 10 s later than the session's. The session keeps 25
// fps and its offset, and the imported clip and marker are moved by those 10 s.
TEST_F(Aes31Read, ImportAtAnotherStartAndFrameRateKeepsTheSessionAndPlacesClipsAbsolutely) {
  Adl first;
  first.dest_start = "10.00.00.00/0000";
  first.tracks = {"A"};
  first.sources = {Adl::source(1, "URL:file:///nonexistent/a.wav")};
  first.events = {Adl::event(1, 1, "1", kSec0, kSec1, kSec2)};
  ASSERT_TRUE(load(first.text()));
  const int64_t offset = OFFSET;
  const int64_t first_in = ANFANGTRACKZEIGER->CLIPLISTE->PLAYIN;

  Adl second;
  second.frame_rate = "30";
  second.dest_start = "10.00.10.00/0000";
  second.tracks = {"B"};
  second.sources = {Adl::source(1, "URL:file:///nonexistent/b.wav")};
  // Frame 27 exists at 30 fps: read at the file's own rate.
  second.events = {Adl::event(1, 1, "1", kSec0, "00.00.01.27/0000", kSec2, {"(Infade)  00.00.00.15/0000  LIN _ _ _"})};
  second.markers = {"00.00.03.00/0000   \"cue\""};
  ASSERT_TRUE(import(second.text()));
  EXPECT_EQ(SAMPLERATE, 48000);
  EXPECT_EQ(FRAMERATE, 25);
  EXPECT_EQ(FRAMERATE_INDICATOR, '.');
  EXPECT_EQ(IMPORT_FRAMERATE, 30);
  EXPECT_EQ(OFFSET, offset);
  EXPECT_EQ(DESTINATION_OFFSET, offset);
  EXPECT_EQ(ANFANGTRACKZEIGER->CLIPLISTE->PLAYIN, first_in);
  TRACKZEIGER b = ANFANGTRACKZEIGER->NEXT;
  ASSERT_NE(b, nullptr);
  ASSERT_NE(b->CLIPLISTE, nullptr);
  const int64_t shift = 10 * 48000;
  // At 30 fps a frame is 48000 / 30 = 1600 samples, so frame 27 adds 43200 samples to the 1 s.
  EXPECT_EQ(b->CLIPLISTE->PLAYIN, 48000 + 27 * 1600 + shift);
  EXPECT_EQ(b->CLIPLISTE->PLAYOUT, 2 * 48000 + shift);
  EXPECT_EQ(b->CLIPLISTE->FADEIN, 15 * 1600);
  ASSERT_NE(ANF_MARK_ZEIGER, nullptr);
  EXPECT_EQ(ANF_MARK_ZEIGER->POSITION, 3 * 48000 + shift);
  EXPECT_EQ(ANF_MARK_ZEIGER->IMPORTED, 1);
  EXPECT_EQ(ANF_MARK_ZEIGER->NAME, "IMPORT cue");
}

// A list at 96000 Hz imported into a 48000 Hz session has every sample time halved. The "/0960"
// source part gives RECIN 960 / 2 = 480.
TEST_F(Aes31Read, ImportAtAnotherSampleRateIsRescaledToTheSession) {
  Adl first;
  first.tracks = {"A"};
  ASSERT_TRUE(load(first.text()));
  Adl second;
  second.sample_rate = "S96000";
  second.tracks = {"B"};
  second.sources = {Adl::source(1, "URL:file:///nonexistent/b.wav")};
  second.events = {Adl::event(1, 1, "1", "00.00.00.00/0960", "00.00.01.00/0000", "00.00.02.00/0001")};
  ASSERT_TRUE(import(second.text()));
  EXPECT_EQ(SAMPLERATE, 48000);
  EXPECT_EQ(IMPORT_SAMPLERATE, 96000);
  EVENTZEIGER c = ANFANGTRACKZEIGER->NEXT->CLIPLISTE;
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->RECIN, 480);
  EXPECT_EQ(c->PLAYIN, 48000);
  EXPECT_EQ(c->PLAYOUT, 96001);  // 192001 / 2 rounded to the nearest
}

// An unreadable rate fails the import and leaves the session's rates and its one track unchanged.
TEST_F(Aes31Read, ImportWithABadRateLeavesTheSessionRates) {
  Adl first;
  first.tracks = {"A"};
  ASSERT_TRUE(load(first.text()));
  Adl second;
  second.sample_rate = "S192000";
  second.tracks = {"B"};
  EXPECT_FALSE(import(second.text()));
  EXPECT_EQ(SAMPLERATE, 48000);
  EXPECT_EQ(FRAMERATE, 25);
  EXPECT_EQ(TRACKANZAHL, 1);
}

// One answer to the marker question: whether the prefix is on, and the marker count and last
// marker name expected.
struct MergeCase {
  const char* name;
  Answer answer;
  bool prefix;
  int markers;
  const char* last_name;
};

class Aes31MarkerMerge : public Aes31Read, public ::testing::WithParamInterface<MergeCase> {};

// The answer is queued before the import, and the import asks exactly one question. No keeps the
// one loaded marker; Yes appends both imported markers.
TEST_P(Aes31MarkerMerge, ImportAsksBeforeMixingMarkers) {
  Adl first;
  first.markers = {"00.00.01.00/0000   \"loaded\""};
  ASSERT_TRUE(load(first.text()));
  Adl second;
  second.markers = {"00.00.02.00/0000   \"one\"", "00.00.03.00/0000   \"two\""};
  PREFIX_IMPORT = GetParam().prefix;
  ui.answers.push_back(GetParam().answer);
  ASSERT_TRUE(import(second.text()));
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].caption, "Attention !");
  EXPECT_EQ(ui.boxes[0].kind, MsgKind::QuestionYesDefault);
  EXPECT_EQ(MARKERANZAHL, GetParam().markers);
  // The head marker's LAST gives the last marker of the list.
  MARKERZEIGER last = ANF_MARK_ZEIGER->LAST;
  EXPECT_EQ(last->NAME, GetParam().last_name);
  EXPECT_TRUE(ListIntact(ANF_MARK_ZEIGER, GetParam().markers));
}

INSTANTIATE_TEST_SUITE_P(Answers, Aes31MarkerMerge,
                         ::testing::Values(MergeCase{"no_keeps_the_session_markers", Answer::No, true, 1, "loaded"},
                                           MergeCase{"yes_with_prefix", Answer::Yes, true, 3, "IMPORT two"},
                                           MergeCase{"yes_without_prefix", Answer::Yes, false, 3, "two"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- files cut short -----------------------------------------------------------------

TEST_F(Aes31Read, EveryPrefixOfAFileLoadsWhatItHolds) {
  Adl a;
  a.tracks = {"A", "B"};
  a.sources = {Adl::source(1, "URL:file:///nonexistent/a.wav", kSec1, "T1"), Adl::source(2, "URL:file:///nonexistent/b.wav")};
  a.events = {Adl::event(1, 1, "1", kSec1, kSec1, kSec2, {"(Infade)  00.00.00.10/0000  CURVE -0019.0 -0006.0 -0001.0 _ _ _", "(Gain)  _  -1.00", "(Rem)  NAME  \"x\""}),
              Adl::event(2, 2, "2~3", kSec0, kSec2, kSec3)};
  a.markers = {"00.00.01.00/0000   \"m\""};
  a.fader = {"(FP)  1  00.00.01.00/0000  -6.00"};
  const std::string full = a.text();
  int last_clips = 0;
  for (std::size_t n = 0; n <= full.size(); ++n) {
    RESET_VARIABLEN();
    ui.boxes.clear();
    // A view of the first n bytes, so the reader meets the text cut at every byte, inside lines as
    // well.
    MemorySource src(std::string_view(full).substr(0, n));
    const bool ok = edl::READ_AES31(src, false);
    if (!ok) {
      EXPECT_EQ(SAMPLERATE == 0 || FRAMERATE == 0, true) << n;
      continue;
    }
    EXPECT_TRUE(ListIntact(ANFANGTRACKZEIGER)) << n;
    EXPECT_GE(CLIPANZAHL, last_clips) << "a longer file gave fewer clips at " << n;
    last_clips = CLIPANZAHL;
  }
  EXPECT_EQ(last_clips, 2);
  EXPECT_EQ(MARKERANZAHL, 1);
}

}  // namespace

namespace {

// Numbers at the ends of 64 bits in an import (where counts are added to
// them) and times far past any session: read without overflow; the entry
// names no track and is left out.
TEST_F(Aes31Read, HugeNumbersInAnImportAreReadWithoutOverflow) {
  // A source start with eleven digits of hours, destinations at both ends of 64 bits, and a source
  // index and fader track at the limits. The import must neither overflow nor add a track or clip.
  Adl first;
  first.tracks = {"A"};
  first.sources = {Adl::source(1, "URL:file:///nonexistent/a.wav")};
  ASSERT_TRUE(load(first.text()));
  Adl second;
  second.sources = {Adl::source(1, "URL:file:///nonexistent/b.wav", "99999999999.00.00.00/0000")};
  second.events = {Adl::event(1, 1, "9223372036854775807", kSec0, kSec1, kSec2),
                   Adl::event(2, 1, "-9223372036854775807", kSec0, kSec1, kSec2)};
  std::string text = second.text();
  const std::string from = "(Cut)  I  1  ";
  // Only the first entry's source index is replaced by the largest 64-bit value.
  text.replace(text.find(from), from.size(), "(Cut)  I  9223372036854775807  ");
  text += Adl::line(1, "<FADER_LIST>") + Adl::line(2, "(FP)  -9223372036854775808  99999999999.00.00.00/0000  1") +
          Adl::line(1, "</FADER_LIST>");
  ASSERT_TRUE(import(text));
  EXPECT_EQ(TRACKANZAHL, 1);
  EXPECT_EQ(CLIPANZAHL, 0);
}

}  // namespace

namespace {

// Entries the reader does not take as they stand (another edit or source
// type than "(Cut) I", a destination track 0) are counted: one box for
// each kind, with the number of entries and the first one, however many
// there are; each entry is still read as a clip.
TEST_F(Aes31Read, RepeatedEntryFaultsAreOneBoxOfEachKind) {
  // One case of entry faults: how many entries, the edit and source type put in place of "(Cut)
  // I", whether the destination is track 0, and the boxes expected.
  struct Case {
    const char* name;
    int n;                          // entries written
    std::string type;               // in place of "(Cut)  I"
    bool track_zero;
    std::vector<std::string> said;  // the boxes, in order
  };
  const std::vector<Case> cases = {
      {"plain cuts", 3, "(Cut)  I", false, {}},
      {"one of another source type", 1, "(Cut)  T", false,
       {"force line content! \r\n1 entry of another edit or source type than \"(Cut) I\" read as cuts: entry 1."}},
      {"many fades", 2000, "(Fade)  I", false,
       {"force line content! \r\n2000 entries of another edit or source type than \"(Cut) I\" read as cuts; the first "
        "is entry 1."}},
      {"another edit type", 5, "(Mix)  I", false,
       {"force line content! \r\n5 entries of another edit or source type than \"(Cut) I\" read as cuts; the first is "
        "entry 1."}},
      {"track 0", 4, "(Cut)  I", true,
       {"force line content at source track! \r\n4 entries with the destination track 0; the first is entry 1."}},
      {"track 0 and another source type", 3, "(Cut)  T", true,
       {"force line content! \r\n3 entries of another edit or source type than \"(Cut) I\" read as cuts; the first is "
        "entry 1.",
        "force line content at source track! \r\n3 entries with the destination track 0; the first is entry 1."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RESET_VARIABLEN();
    testing_support::RecordingUi ui;
    Adl a;
    a.tracks = {"Dialog"};
    a.sources = {Adl::source(1, "URL:file:///nonexistent/a.wav")};
    for (int i = 1; i <= c.n; ++i) {
      std::string e = Adl::event(i, 1, c.track_zero ? "0" : "1", "00.00.00.00/0000", "00.00.01.00/0000",
                                 "00.00.02.00/0000");
      // 8 is the length of "(Cut)  I", the text being replaced.
      e.replace(e.find("(Cut)  I"), 8, c.type);
      a.events.push_back(e);
    }
    ASSERT_TRUE(load(a.text()));
    std::vector<std::string> boxes;
    for (const auto& b : ui.boxes) boxes.push_back(b.text);
    // One box per kind, in order, whatever the count. One entry names that entry; more give the
    // count and the first entry.
    EXPECT_EQ(boxes, c.said);
    EXPECT_EQ(CLIPANZAHL, c.n);
  }
}

}  // namespace

namespace {

// ---- damaged tags and keywords -------------------------------------------------------

// What a load holds, one text per track, clip, marker and point, with the
// values the list gives each.
std::vector<std::string> AdlRecords() {
  // Turns the whole session into one string per track, clip, automation point, marker and file,
  // holding the values the list gives each.
  std::vector<std::string> r;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    r.push_back("track " + t->NAME);
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT)
      r.push_back("clip " + t->NAME + " " + std::to_string(c->DATEIID) + " " + std::to_string(c->PLAYIN) + "-" +
                  std::to_string(c->PLAYOUT) + " from " + std::to_string(c->RECIN) + " gain " + c->GAIN + " fades " +
                  std::to_string(c->FADEIN) + "/" + std::to_string(c->FADEOUT) + " " + c->NAME + " " + c->PFAD);
    for (GAINZEIGER g = t->GAINLISTE; g != nullptr; g = g->NEXT)
      r.push_back("gain " + t->NAME + " " + std::to_string(g->POSITION) + " " + g->VALUE);
    for (PANZEIGER p = t->PANLISTE; p != nullptr; p = p->NEXT)
      r.push_back("pan " + t->NAME + " " + std::to_string(p->POSITION) + " " + p->VALUE);
    for (MUTEZEIGER m = t->MUTELISTE; m != nullptr; m = m->NEXT)
      r.push_back("mute " + t->NAME + " " + std::to_string(m->POSITION) + " " + m->VALUE);
  }
  for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT)
    r.push_back("marker " + std::to_string(m->POSITION) + " " + m->NAME);
  for (AUDIOZEIGER f = ANFANG_DATEI_ZEIGER; f != nullptr; f = f->NEXT)
    r.push_back("file " + std::to_string(f->ID) + " " + f->PFAD);
  // Sorted, because set_difference needs sorted ranges and equality must not depend on list order.
  std::sort(r.begin(), r.end());
  return r;
}

// A list with every list section: two named tracks, two sources, five
// entries with fades, gains and names, two markers and a point of each
// automation kind.
std::string AdlWithEverySection() {
  Adl a;
  a.tracks = {"Dialog", "Music"};
  a.sources = {Adl::source(1, "URL:file:///nonexistent/a.wav", "00.00.01.00/0000"),
               Adl::source(2, "URL:file:///nonexistent/b.wav")};
  a.events = {
      Adl::event(1, 1, "1", kSec1, kSec0, kSec1, {"(Infade)  00.00.00.10/0000  LIN _ _ _", "(Rem)  NAME  \"one\""}),
      Adl::event(2, 2, "2", kSec0, kSec0, kSec2, {"(Gain)  _       -3.00", "(Rem)  NAME  \"two\""}),
      Adl::event(3, 1, "1", kSec2, kSec1, kSec2, {"(Outfade)  00.00.00.05/0000  LIN _ _ _"}),
      Adl::event(4, 2, "2", kSec1, kSec2, kSec3, {"(Rem)  NAME  \"four\""}),
      Adl::event(5, 1, "1", kSec3, kSec2, kSec3, {"(Gain)  _        1.50", "(Rem)  NAME  \"five\""}),
  };
  a.markers = {"00.00.01.00/0000       \"Scene 1\"", "00.00.02.00/0000       \"Scene 2\""};
  a.fader = {"(FP)  1  00.00.01.00/0000      -6.00"};
  a.pan = {"(PP)  2  00.00.01.00/0000  +25"};
  a.mute = {"(MP)        1        00.00.01.00/0000        1"};
  return a.text();
}

// The line (from 1) at a byte of a text.
uint64_t LineAt(const std::string& text, std::size_t at) {
  // Counts the '\n' before the byte and adds 1, so a byte in the first line gives 1. CR LF lines
  // count once each.
  return 1 + static_cast<uint64_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// The damages of one byte: a NUL, a DEL, and another letter.
std::vector<char> Damages(char c) { return {'\0', '\x7f', c == 'Q' ? 'X' : 'Q'}; }

struct Damaged {
  std::vector<std::string> records, said;
};

// Resets the globals itself, since one test calls it for many damaged texts in a row. Each damaged
// list must still load.
Damaged LoadDamaged(const std::string& text) {
  RESET_VARIABLEN();
  ANFANG_FEHLERLISTE = nullptr;
  LOGMESSAGES.clear();
  DUMMYST = "/nonexistent/DUMMY.WAV";
  MemorySource src(text);
  EXPECT_TRUE(edl::READ_AES31(src, false));
  Damaged d;
  d.records = AdlRecords();
  d.said = LOGMESSAGES;
  return d;
}

bool SaysLine(const std::vector<std::string>& said, uint64_t line) {
  const std::string at = "line " + std::to_string(line);
  for (const std::string& m : said)
    if (m.find(at + ":") != std::string::npos || m.find(at + " ") != std::string::npos) return true;
  return false;
}

// Each byte of each tag damaged (a NUL, a DEL, another letter): every
// track, file, clip, marker and point of the whole list loads with the
// values the list gives it, or the loss is told with the line of the tag;
// nothing loads that the list does not hold. A damaged tag of a list
// section is told with its line in any case: the list's lines are read by
// their form, or told left out.
TEST_F(Aes31Read, DamagedSectionTagsLoseNothingWithoutAWord) {
  // The undamaged list must load without a message and with all five clips; it is the baseline for
  // every damage.
  const std::string whole = AdlWithEverySection();
  const Damaged all = LoadDamaged(whole);
  ASSERT_TRUE(all.said.empty()) << all.said.front();
  ASSERT_EQ(std::count_if(all.records.begin(), all.records.end(),
                          [](const std::string& r) { return r.rfind("clip ", 0) == 0; }),
            5);
  const std::vector<std::string> tags = {
      "<TRACKLIST>",  "</TRACKLIST>",  "<SOURCE_INDEX>", "</SOURCE_INDEX>", "<EVENT_LIST>", "</EVENT_LIST>",
      "<NUENDO_CUELIST>", "</NUENDO_CUELIST>", "<FADER_LIST>", "</FADER_LIST>", "<MUTE_LIST>", "</MUTE_LIST>",
      "<PAN_LIST>", "</PAN_LIST>", "</ADL>"};
  for (const std::string& tag : tags) {
    const std::size_t at = whole.find(tag);
    ASSERT_NE(at, std::string::npos) << tag;
    const uint64_t line = LineAt(whole, at);
    // Each byte of the tag is replaced in turn by each of the three damages.
    for (std::size_t i = 0; i < tag.size(); ++i) {
      for (const char damage : Damages(tag[i])) {
        std::string text = whole;
        text[at + i] = damage;
        SCOPED_TRACE(tag + " byte " + std::to_string(i) + " as " + std::to_string(static_cast<unsigned char>(damage)));
        const Damaged d = LoadDamaged(text);
        std::vector<std::string> lost, made;
        std::set_difference(all.records.begin(), all.records.end(), d.records.begin(), d.records.end(),
                            std::back_inserter(lost));
        std::set_difference(d.records.begin(), d.records.end(), all.records.begin(), all.records.end(),
                            std::back_inserter(made));
        // A damage may lose records but must never invent one. Each loss must be told with the
        // tag's line.
        EXPECT_TRUE(made.empty()) << "not in the list: " << made.front();
        if (!lost.empty()) {
          EXPECT_TRUE(SaysLine(d.said, line)) << "lost without a word: " << lost.front();
        }
        // A damaged opening tag is always told. A closing tag, and </ADL>, need telling only when
        // something was lost.
        if (tag != "</ADL>" && tag[1] != '/') {
          EXPECT_TRUE(SaysLine(d.said, line)) << "the damaged tag is not told";
        }
      }
    }
  }
}

// An entry's keyword damaged at each byte, in the first entry and in one
// after it: the entry is read as the entry its line is, and the damage is
// told with its line.
TEST_F(Aes31Read, DamagedEntryKeywordIsReadByTheEntrysForm) {
  const std::string whole = AdlWithEverySection();
  const Damaged all = LoadDamaged(whole);
  // The trailing blank keeps the search on the entry's own line. i < 7 covers each byte of
  // "(Entry)".
  for (const std::string entry : {"(Entry)  1 ", "(Entry)  3 "}) {
    const std::size_t at = whole.find(entry);
    ASSERT_NE(at, std::string::npos);
    for (std::size_t i = 0; i < 7; ++i) {
      for (const char damage : Damages(whole[at + i])) {
        std::string text = whole;
        text[at + i] = damage;
        SCOPED_TRACE(entry + "byte " + std::to_string(i) + " as " + std::to_string(static_cast<unsigned char>(damage)));
        const Damaged d = LoadDamaged(text);
        // A damaged entry keyword changes no record: the line is still read as an entry.
        EXPECT_EQ(d.records, all.records);
        EXPECT_TRUE(SaysLine(d.said, LineAt(whole, at)));
      }
    }
  }
}

// What the reader says of tokens where a tag belongs, by example: a
// damaged tag whose lines have their list's form, an unknown section of
// lines without a known form, a line of a list its reader does not know,
// and a tag that holds nothing.
TEST_F(Aes31Read, StrayTokensAreToldWithTheirLine) {
  const std::string whole = AdlWithEverySection();
  const Damaged all = LoadDamaged(whole);
  // One stray token: the replacement made, the token whose line is told, the messages expected,
  // and how many records of the whole list are lost.
  struct Case {
    const char* what;
    std::string from, to;
    std::string told;  // the token told, in the text after the change
    std::vector<std::string> said;  // "@" stands for the line of the token told
    std::size_t lost;               // records of the whole list left out
  };
  const std::vector<Case> cases = {
      {"a damaged event list tag", "<EVENT_LIST>", "<EVXNT_LIST>", "<EVXNT_LIST>",
       {"Loading: line @: unknown section <EVXNT_LIST>; its entries are read as <EVENT_LIST>"}, 0},
      {"a damaged cue list tag", "<NUENDO_CUELIST>", "\x7fNUENDO_CUELIST>", "\x7fNUENDO_CUELIST>",
       {"Loading: line @: unknown section \\x7FNUENDO_CUELIST>; its entries are left out"}, 2},
      {"a damaged fader point", "(FP)  1", "(FX)  1", "(FX)",
       {"Loading: line @: unknown line (FX) in <FADER_LIST>; it is left out up to the next line of the list"}, 1},
      {"a damaged marker time", "00.00.02.00/0000       \"Scene 2\"", "x0.00.02.00/0000       \"Scene 2\"",
       "x0.00.02.00/0000",
       {"Loading: line @: unknown line x0.00.02.00/0000 in <NUENDO_CUELIST>; it is left out up to the next line "
        "of the list"},
       1},
      {"a damaged closing tag after a closing tag", "</PAN_LIST>", "</PAN_LIST>\r\n   Q/PAN_LIST>", "Q/PAN_LIST>",
       {"Loading: line @ passed over: Q/PAN_LIST>"}, 0},
      {"entries without their section tag", "   <EVENT_LIST>\r\n", "", "(Entry)  1",
       {"Loading: line @: entries without a section tag are read as <EVENT_LIST>"}, 0},
      {"a vendor's empty section", "</PAN_LIST>", "</PAN_LIST>\r\n   <EXTRA>\r\n   </EXTRA>", "<EXTRA>", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = whole;
    text.replace(text.find(c.from), c.from.size(), c.to);
    // The line is found in the changed text, since a replacement may add or remove lines.
    const std::string line = std::to_string(LineAt(text, text.find(c.told)));
    std::vector<std::string> said = c.said;
    for (std::string& m : said) m.replace(m.find('@'), 1, line);
    const Damaged d = LoadDamaged(text);
    EXPECT_EQ(d.said, said);
    // The damaged load holds exactly as many fewer records as the case says it loses.
    EXPECT_EQ(d.records.size() + c.lost, all.records.size());
  }
}

}  // namespace
