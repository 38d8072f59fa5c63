// The session dump with the Samplitude EDL: the Open command's frame-rate
// answer, --rate refused, the import, and saves at 1.7 and 1.5 opened again.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "model/konstanten.h"
#include "samplitude_text.h"
#include "support/media_tools.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

using namespace testing_support;

namespace {

// Fixture whose SetUp writes a.edl into a fresh temporary directory: a header, a source table of
// one entry naming a file that does not exist, and track "Dialog" with two rows, one from 0 to
// 48000 and one from 96000 to 144000 on the timeline.
class SampDump : public ::testing::Test {
 protected:
  void SetUp() override {
    // Keeps the path that write returns; each test opens that path as its session, and each test
    // gets a new fixture, so no test sees another's files.
    edl = dir.write("a.edl", SampHeader() + "Source Table Entries: 1\r\n" + SampSource(1, "/nonexistent/a.wav") +
                                 "\r\n" + SampTrack(1, "Dialog") + SampRow(1, 0, 48000, 0, 48000, "one") +
                                 SampRow(1, 96000, 144000, 0, 48000, "two") + "\r\n");
  }
  TempDir dir;
  std::string edl;
};

// The frame rate is not read from the file. With no --fps the dump reports 25, --fps 30 and 24 are
// used as given, and 29 fails. The sample rate 48000 comes from the header, and --rate is refused.
TEST_F(SampDump, FrameRateFromTheCommandLineSampleRateFromTheFile) {
  struct Case {
    std::vector<std::string> extra;
    int status;
    const char* rates;
  };
  const Case cases[] = {
      {{}, 0, "SAMPLERATE=48000 FRAMERATE=25"},
      {{"--fps", "30"}, 0, "SAMPLERATE=48000 FRAMERATE=30"},
      {{"--fps", "24"}, 0, "SAMPLERATE=48000 FRAMERATE=24"},
      {{"--rate", "44100"}, 1, nullptr},
      {{"--fps", "29"}, 1, nullptr},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"samplitude", edl};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const DumpRun r = dump(args);
    SCOPED_TRACE(r.err);
    // Only success against failure is compared, so status 1 in the table means any nonzero exit.
    EXPECT_EQ(r.status == 0, c.status == 0);
    // Failing cases carry no rates, since their output is not checked.
    if (c.rates != nullptr) {
      // A plain substring search, so both fields must appear side by side in this order; on
      // failure the first 200 characters of the output are shown.
      EXPECT_NE(r.out.find(c.rates), std::string::npos) << r.out.substr(0, 200);
    }
  }
}

// Saves the fixture's session once at version 1.7 and once at 1.5. Each result is checked by its
// first lines, by opening it alone, and by importing it back into the original list.
TEST_F(SampDump, SavesAtBothVersionsOpenAgain) {
  for (const bool v15 : {false, true}) {
    const std::string out = dir.file(v15 ? "out15.edl" : "out17.edl");
    // The three settings are zeroed and --answer yes supplies the reply to any question, so the
    // save does not wait on a dialog.
    std::vector<std::string> args = {"samplitude", edl, "--set", "autofade=0", "--set", "markertoclip=0",
                                     "--set", "export_Only_Used_Files=0", "--answer", "yes"};
    if (v15) args.insert(args.end(), {"--set", "SaveAsVersion15=1"});
    args.insert(args.end(), {"--save", "samplitude", out});
    const DumpRun r = dump(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = read_file(out);
    // rfind from position 0 can only match at the start, so comparing with 0 tests a prefix: a 1.5
    // file goes from the version line straight to Title, a 1.7 file has a Software line between
    // them.
    EXPECT_EQ(text.rfind(v15 ? "Samplitude EDL File Format Version 1.5\r\nTitle: "
                             : "Samplitude EDL File Format Version 1.7\r\nSoftware Quarvelintor\r\n",
                         0),
              0u);
    // The saved file must also open as a session of its own.
    const DumpRun again = dump({"samplitude", out});
    ASSERT_EQ(again.status, 0) << again.err;
    // The import must succeed and the dump must show IMPORT=1; the blanks around it keep the match
    // to that whole field.
    const DumpRun imported = dump({"samplitude", edl, "--import", "samplitude", out});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_NE(imported.out.find(" IMPORT=1 "), std::string::npos);
  }
}

// The import asks no chooser; "Different samplerate!" and the marker
// merge question take their default, Yes.
TEST_F(SampDump, ImportAtAnotherRateTakesTheDefaults) {
  // The list to import: a header at 44100 against the fixture's 48000, one 100-sample clip named
  // three, and a marker named imported at 100.
  const std::string other = dir.write(
      "b.edl", SampHeader(44100) + "Source Table Entries: 1\r\n" + SampSource(1, "/nonexistent/b.wav") + "\r\n" +
                   SampTrack(1, "Other") + SampRow(1, 0, 100, 0, 100, "three") + "\r\n" + SampMarkers(
                       "         100      0                      \"imported\"\r\n"));
  // The loaded session has no sources but has a marker at 50, so importing other also raises the
  // marker merge question.
  const std::string with_marker = dir.write(
      "m.edl", SampHeader() + "Source Table Entries: 0\r\n\r\n" +
                   SampMarkers("          50      0                      \"loaded\"\r\n"));
  const DumpRun r = dump({"samplitude", with_marker, "--import", "samplitude", other});
  ASSERT_EQ(r.status, 0) << r.err;
  // The imported list's rate is reported as IMPORT_SAMPLERATE while the session keeps 48000.
  EXPECT_NE(r.out.find("IMPORT_SAMPLERATE=44100"), std::string::npos) << r.out.substr(0, 400);
  EXPECT_NE(r.out.find("SAMPLERATE=48000"), std::string::npos);
  // The imported clip and marker both arrive, which shows both questions took Yes.
  EXPECT_NE(r.out.find("three"), std::string::npos);
  EXPECT_NE(r.out.find("imported"), std::string::npos);
}

// SaveAutomationData=0 writes every track with the single rows of a track
// without points.
TEST_F(SampDump, SaveWithoutAutomation) {
  const std::string wav = dir.file("a.wav");
  // Here the source must be a real file: one second of 48000 Hz, 16-bit mono silence. If the tool
  // is missing, the test fails rather than skips.
  ASSERT_TRUE(sox({"-n", "-r", "48000", "-b", "16", "-c", "1", wav, "trim", "0", "1"})) << "sox is needed";
  // Track 1 gets a volume point of -6.00 at 100 and a pan point of 0.5 at 100.
  const std::string with_points = dir.write(
      "p.edl", SampHeader() + "Source Table Entries: 1\r\n" + SampSource(1, wav) + "\r\n" +
                   SampTrack(1, "Dialog") + SampRow(1, 0, 48000, 0, 48000, "one") + "\r\n\r\n#Volume/Pan curves\r\n\r\n" +
                   SampVolumeBlock(1, "         100     -6.00\r\n", "         100   0.50000\r\n"));
  for (const bool automation : {true, false}) {
    const std::string out = dir.file(automation ? "with.edl" : "without.edl");
    const DumpRun r = dump({"samplitude", with_points, "--set",
                            std::string("SaveAutomationData=") + (automation ? "1" : "0"), "--save", "samplitude", out});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = read_file(out);
    // With automation, the file keeps both points. Without it, neither point is written and the
    // track gets the point-free row at 0 instead.
    EXPECT_EQ(text.find("         100     -6.00\r\n") != std::string::npos, automation);
    EXPECT_EQ(text.find("         100   0.50000\r\n") != std::string::npos, automation);
    EXPECT_EQ(text.find("           0    -0.000\r\n") != std::string::npos, !automation);
  }
}

}  // namespace
