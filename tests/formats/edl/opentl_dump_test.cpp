// The session dump with the OpenTL and xls readers and the OpenTL writer:
// Open, Import, the refused --rate/--fps, a missing track file answered
// with Cancel, --save opentl with and without the track extension (the
// saved project loads back to the same clips), and the xls rate chooser.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "model/konstanten.h"
#include "support/media_tools.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"
#include "tl_text.h"

using testing_support::tl_event;
using testing_support::tl_project;
using testing_support::tl_trackfile;

using testing_support::dump;
using testing_support::DumpRun;

namespace {

// The dump's lines that begin with kind + " ".
std::vector<std::string> lines_of(const std::string& dump, const std::string& kind) {
  std::vector<std::string> v;
  std::istringstream in(dump);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(kind + " ", 0) == 0) v.push_back(line);
  return v;
}

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> v;
  for (const auto& e : std::filesystem::directory_iterator(dir)) v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

class OpenTlDump : public ::testing::Test {
 protected:
  // Two media files made by sox, so that the saves find them online.
  void SetUp() override {
    for (const char* n : {"a.wav", "b.wav"})
      ASSERT_TRUE(testing_support::sox(
          {"-V1", "-n", "-r", "48000", "-b", "16", "-c", "1", dir.file(n), "synth", "1", "sine", "440"}))
          << "sox is needed";
    const std::string ev1 =
        tl_event("EDNM(\"a\")EDPT(1000)EDLN(500)RULN(10)RUOF(10)RUSH(1)DSOF(0)INGN(1)SNTY(\"wav\")", "/" + dir.file("a.wav"));
    const std::string ev2 = tl_event("EDNM(\"b\")EDPT(0)EDLN(100)DSOF(50)INGN(0.5)SNTY(\"wav\")",
                                    "/" + dir.file("b.wav"));
    // In play-in order, as a save writes them (a clip keeps its place in the
    // file as CLIPINDEX).
    dir.write("t1", tl_trackfile("One", {ev2, ev1}, {"GNPT(0)GNLV(1)"}));
    dir.write("t2", tl_trackfile("Two", {ev2}, {}));
    tl = dir.write("p.tl", tl_project("SMRT(4)\r\nFRRT(2)\r\n", {{"One", dir.file("t1")}, {"Two", dir.file("t2")}},
                                      {"MKNB(1)MKPT(10)MKNM(\"m\")"}));
  }
  testing_support::TempDir dir;
  std::string tl;
};

TEST_F(OpenTlDump, OpenAndImport) {
  const DumpRun r = dump({"opentl", tl});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("session SAMPLERATE=48000 FRAMERATE=25 ", 0), 0u);
  EXPECT_EQ(lines_of(r.out, "track").size(), 2u);
  EXPECT_EQ(lines_of(r.out, "clip").size(), 3u);
  EXPECT_EQ(lines_of(r.out, "marker").size(), 1u);

  const DumpRun i = dump({"--import", "opentl", tl});
  ASSERT_EQ(i.status, 0) << i.err;
  EXPECT_NE(i.out.find(" IMPORT=1 "), std::string::npos);
  EXPECT_NE(i.out.find(" IMPORT_SAMPLERATE=48000 "), std::string::npos);
  EXPECT_EQ(lines_of(i.out, "clip").size(), 3u);
}

// An import of a 96 kHz project into the 48 kHz session: the sample-rate
// question and the marker merge question take their default, Yes.
TEST_F(OpenTlDump, ImportQuestionsTakeTheirDefault) {
  const std::string other = dir.write(
      "q.tl", tl_project("SMRT(68)\r\nFRRT(3)\r\n", {{"Two", dir.file("t2")}}, {"MKNB(1)MKPT(20)MKNM(\"n\")"}));
  const DumpRun r = dump({"opentl", tl, "--import", "opentl", other});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("box \"Attention !\" \"Different samplerate!"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("box \"Attention !\" \"Do you want mix markers"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("SAMPLERATE=48000 FRAMERATE=25 "), std::string::npos);
  EXPECT_NE(r.out.find(" IMPORT_SAMPLERATE=96000 IMPORT_FRAMERATE=24 "), std::string::npos);
  EXPECT_EQ(lines_of(r.out, "track").size(), 3u);
  EXPECT_EQ(lines_of(r.out, "marker").size(), 2u);
}

TEST_F(OpenTlDump, RatesComeFromTheProject) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"opentl", tl, "--rate", "44100"}, {"opentl", tl, "--fps", "24"},
        {"--import", "opentl", tl, "--rate", "48000"}}) {
    const DumpRun r = dump(args);
    EXPECT_NE(r.status, 0) << args[1];
    EXPECT_FALSE(r.err.empty());
  }
}

TEST_F(OpenTlDump, MissingTrackFileAnsweredWithCancel) {
  std::filesystem::remove(dir.file("t1"));
  const DumpRun r = dump({"opentl", tl});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines_of(r.out, "clip").size(), 1u);
  EXPECT_NE(r.out.find("message NAME=\"FEHLER 2 !! find no file ! " + dir.file("t1") + "\""), std::string::npos)
      << r.out;
}

struct SaveCase {
  const char* set;
  std::vector<std::string> track_files;
};

class OpenTlDumpSave : public OpenTlDump, public ::testing::WithParamInterface<SaveCase> {};

// The clip lines without the media ids, which a save numbers by first use.
std::vector<std::string> clips_without_ids(const std::string& dump) {
  std::vector<std::string> v = lines_of(dump, "clip");
  for (std::string& line : v)
    for (const char* key : {" DATEIID=", " ORIGDATEIID="}) {
      const auto at = line.find(key);
      if (at != std::string::npos) line.erase(at, line.find(' ', at + 1) - at);
    }
  return v;
}

TEST_P(OpenTlDumpSave, SavedProjectLoadsBack) {
  const std::string out = dir.file("out");
  std::filesystem::create_directories(out);
  std::vector<std::string> args = {"opentl", tl,      "--save", "opentl",        out + "/s.tl",
                                   "--set",  "autofade=0", "--set", "markertoclip=0"};
  if (*GetParam().set) args.insert(args.end(), {"--set", GetParam().set});
  const DumpRun r = dump(args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(entries(out + "/Track Files"), GetParam().track_files);

  const DumpRun loaded = dump({"opentl", tl});
  const DumpRun back = dump({"opentl", out + "/s.tl"});
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(clips_without_ids(back.out), clips_without_ids(loaded.out));
  EXPECT_EQ(lines_of(back.out, "gain"), lines_of(loaded.out, "gain"));
  EXPECT_EQ(lines_of(back.out, "marker"), lines_of(loaded.out, "marker"));
  EXPECT_TRUE(lines_of(back.out, "message").empty()) << back.out;
  EXPECT_NE(back.out.find(" AUDIODATEI_FEHLEND=0 "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    TrackExtension, OpenTlDumpSave,
    ::testing::Values(SaveCase{"OPENTL_useTrackExtension=0", {"s_Track#1", "s_Track#2"}},
                      SaveCase{"OPENTL_useTrackExtension=1", {"s_Track#1.trk", "s_Track.trk"}}));

TEST(XlsDump, RateChooserAnswers) {
  testing_support::TempDir dir;
  std::string rec = "1     " + std::string(12, ' ') + "00:00:01:00 " + "00:00:02:00 " + std::string(98, ' ') +
                    "00:00:01:00 " + "00:00:02:00 " + std::string(70, ' ');
  ASSERT_EQ(rec.size(), 234u);
  const std::string xls = dir.write("c.xls", "HEAD!" + rec);
  struct Case {
    std::vector<std::string> extra;
    const char* rates;
    const char* playin;
  };
  const Case cases[] = {{{}, "SAMPLERATE=48000 FRAMERATE=25", " PLAYIN=48000 "},
                        {{"--rate", "44100", "--fps", "24"}, "SAMPLERATE=44100 FRAMERATE=24", " PLAYIN=44100 "}};
  for (const Case& c : cases) {
    std::vector<std::string> args = {"xls", xls};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const DumpRun r = dump(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(c.rates), std::string::npos) << r.out.substr(0, 80);
    const auto clips = lines_of(r.out, "clip");
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_NE(clips[0].find(c.playin), std::string::npos) << clips[0];
    EXPECT_EQ(lines_of(r.out, "marker").size(), 1u);
  }
}

}  // namespace
