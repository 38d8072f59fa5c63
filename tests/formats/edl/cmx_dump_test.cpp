// The session dump with the CMX reader and the AES31 writer: one Open
// command over several files, an import, the rate chooser's answers, and a
// list saved as AES31 and dumped again.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cmx_lists.h"
#include "model/konstanten.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

using testing_support::CmxLines;

using testing_support::dump;
using testing_support::DumpRun;

namespace {

// Counting a text like "\nclip " matches only where a clip record starts a line of the dump, so a
// clip name containing "clip " is not counted.
int count(const std::string& text, const std::string& what) { return testing_support::COUNT_IN(text, what); }

class CmxDump : public ::testing::Test {
 protected:
  void SetUp() override {
    // List a has one edit on channel A and list b has two on A2. Opened together they give two
    // tracks and three clips.
    a = dir.write("a.edl", CmxLines({"TITLE: A", "001  RA  A  C  00:00:00:00 00:00:01:00 01:00:00:00 01:00:01:00"}));
    b = dir.write("b.edl", CmxLines({"TITLE: B", "001  RB  A2  C  00:00:00:00 00:00:01:00 01:00:00:00 01:00:01:00",
                                     "002  RB  A2  C  00:00:01:00 00:00:02:00 01:00:01:00 01:00:02:00"}));
  }
  testing_support::TempDir dir;
  std::string a, b;
};

// The first list opens the session and the second is imported into it, marked IMPORT=1, so the
// count is 1 + 2 = 3. With --import and b alone, only b's two clips are in the session.
TEST_F(CmxDump, OneOpenCommandLoadsTheFirstAndImportsTheRest) {
  const DumpRun r = dump({"cmx", a, b});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("SAMPLERATE=48000 FRAMERATE=25"), std::string::npos);
  EXPECT_NE(r.out.find("NAME=\"Track 1 A\""), std::string::npos);
  EXPECT_NE(r.out.find("NAME=\"Track 2 A2\""), std::string::npos);
  EXPECT_NE(r.out.find(" IMPORT=1 "), std::string::npos);
  EXPECT_EQ(count(r.out, "\nclip "), 3);

  const DumpRun i = dump({"--import", "cmx", b});
  ASSERT_EQ(i.status, 0) << i.err;
  EXPECT_EQ(count(i.out, "\nclip "), 2);
}

TEST_F(CmxDump, RateChooserAnswersOnlyWithItsOwnValues) {
  struct Case {
    std::vector<std::string> extra;
    int status;
    const char* rates;
  };
  // The first case passes no extra arguments and keeps the defaults of 48000 Hz and 25 fps. A rate
  // or frame rate the chooser does not offer, such as 44056 or 75, makes the run end with status
  // 1.
  const Case cases[] = {{{}, 0, "SAMPLERATE=48000 FRAMERATE=25"},
                        {{"--rate", "44100", "--fps", "24"}, 0, "SAMPLERATE=44100 FRAMERATE=24"},
                        {{"--fps", "50"}, 0, "SAMPLERATE=48000 FRAMERATE=50"},
                        {{"--rate", "44056"}, 1, nullptr},
                        {{"--fps", "75"}, 1, nullptr}};
  for (const Case& c : cases) {
    std::vector<std::string> args = {"cmx", a};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const DumpRun r = dump(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    // A null rates entry marks a refused run, whose output has no rate line to check.
    if (c.rates) {
      EXPECT_NE(r.out.find(c.rates), std::string::npos) << r.out.substr(0, 80);
    }
  }
}

TEST_F(CmxDump, ListSavedAsAes31DumpsTheSameClips) {
  const std::string out = dir.file("out.adl");
  // The AES31 file must hold exactly one Entry per read edit. Read back, b's second edit starts at
  // record time 01:00:01:00, which is 3601 s × 48000 = 172848000 samples.
  const DumpRun r = dump({"cmx", a, b, "--answer", "yes", "--set", "export_Only_Used_Files=0", "--set", "markertoclip=0",
                      "--set", "autofade=0", "--fixed-clock", "--save", "aes31", out});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string adl = testing_support::ReadFile(out);
  EXPECT_NE(adl.find("(SEQ_SAMPLE_RATE)   S48000"), std::string::npos);
  EXPECT_EQ(count(adl, "(Entry)"), 3);
  const DumpRun back = dump({"aes31", out});
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(count(back.out, "\nclip "), 3);
  EXPECT_NE(back.out.find("PLAYIN=172848000"), std::string::npos);
}

TEST_F(CmxDump, SummaryCountsWhatTheFullDumpLists) {
  const std::string list = dir.write("sample.edl", testing_support::CmxSampleList());
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"cmx", a, b}, std::vector<std::string>{"cmx", list}}) {
    const DumpRun full = dump(args);
    std::vector<std::string> with = args;
    with.push_back("--summary");
    const DumpRun summary = dump(with);
    ASSERT_EQ(full.status, 0) << full.err;
    ASSERT_EQ(summary.status, 0) << summary.err;
    // The same session line, then one count per record kind.
    const std::size_t first_end = full.out.find('\n');
    EXPECT_EQ(summary.out.substr(0, first_end + 1), full.out.substr(0, first_end + 1));
    std::string expected = full.out.substr(0, first_end + 1);
    // The summary's counts follow this fixed order of kinds. Each count is the number of full-dump
    // lines that begin with that kind and a space, and a kind that has no lines still gets a count
    // of zero.
    for (const char* kind : {"track", "clip", "envelope", "gain", "mute", "pan", "file", "marker", "scene", "message"})
      expected += std::string("count ") + kind + "=" + std::to_string(count(full.out, std::string("\n") + kind + " ")) +
                  "\n";
    EXPECT_EQ(summary.out, expected);
  }
}

}  // namespace
