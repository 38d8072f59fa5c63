// The session dump with the Pro Tools 5 session: "pt5 FILE" opens the file
// as a dropped file, with its rates, tracks, clips and markers; --rate and
// --fps are refused; a refused file fails the dump.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pt5_builder.h"
#include "support/media_tools.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

using testing_support::dump;
using testing_support::DumpRun;
using testing_support::Pt5Builder;

namespace {

TEST(Pt5Dump, OpensTheFileAsADroppedFile) {
  testing_support::TempDir dir;
  Pt5Builder b;
  b.files = {{"/nonexistent/", "a", "wav"}};
  b.regions = {{0, "take", 0, 48000}};
  b.tracks.resize(2);
  b.tracks[0].name = "Dialog";
  b.tracks[1].name = "Music";
  b.tracks[0].entries = {Pt5Builder::region(1, 4800, 52800)};
  b.markers = {{1, "cue", 9600}};
  b.start_frames = 90;
  const std::string f = dir.write("s.pt5", b.bytes());

  const DumpRun r = dump({"pt5", f});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("session SAMPLERATE=48000 FRAMERATE=25 ", 0), 0u) << r.out.substr(0, 200);
  EXPECT_NE(r.out.find(" OFFSET=172800 "), std::string::npos);
  EXPECT_NE(r.out.find("NAME=Dialog"), std::string::npos);
  EXPECT_NE(r.out.find("NAME=Music"), std::string::npos);
  EXPECT_NE(r.out.find(" PLAYIN=4800 "), std::string::npos);
  EXPECT_NE(r.out.find("NAME=cue"), std::string::npos);

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"pt5", f, "--rate", "44100"}, {"pt5", f, "--fps", "24"}}) {
    EXPECT_NE(dump(args).status, 0);
  }
  b.bits = 20;
  EXPECT_NE(dump({"pt5", dir.write("bits.pt5", b.bytes())}).status, 0);
}

// --chunks lists the map: one resource line per reference, in map order,
// with the name the name list gives it.
TEST(Pt5Dump, ChunksListEveryResourceOfTheMap) {
  testing_support::TempDir dir;
  Pt5Builder b;
  b.files = {{"/nonexistent/", "a", "wav"}};
  b.regions = {{0, "take", 0, 48000}};
  b.tracks.resize(1);
  b.tracks[0].name = "Dialog";
  b.tracks[0].entries = {Pt5Builder::region(1, 4800, 52800)};
  b.markers = {{1, "cue", 9600}};
  const std::string f = dir.write("s.pt5", b.bytes());

  const DumpRun plain = dump({"pt5", f});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out.find("\nresource "), std::string::npos);

  const DumpRun r = dump({"pt5", f, "--chunks"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, plain.out.size()), plain.out);
  std::vector<std::string> lines;
  for (std::size_t at = r.out.find("\nresource "); at != std::string::npos; at = r.out.find("\nresource ", at + 1))
    lines.push_back(r.out.substr(at + 1, r.out.find('\n', at + 1) - at - 1));
  ASSERT_FALSE(lines.empty());
  for (const std::string& l : lines) {
    EXPECT_NE(l.find(" ID="), std::string::npos) << l;
    EXPECT_NE(l.find(" OFFSET="), std::string::npos) << l;
    EXPECT_NE(l.find(" LENGTH="), std::string::npos) << l;
  }
  bool marker_list = false;
  for (const std::string& l : lines)
    marker_list = marker_list || l.rfind("resource TYPE=MeLc ", 0) == 0 || l.rfind("resource TYPE=MLc2 ", 0) == 0;
  EXPECT_TRUE(marker_list) << r.out.substr(plain.out.size());
}

}  // namespace

namespace {

// --save pt5 OUT runs the whole command: the file lands in OUT's session
// folder and loads back with the tracks it was saved with.
TEST(Pt5Dump, SaveRunsTheCommandIntoTheSessionFolder) {
  testing_support::TempDir dir;
  dir.write("a.wav", testing_support::RiffBuilder()
                         .chunk("fmt ", testing_support::fmt_body(1, 1, 48000, 24))
                         .chunk("data", std::string(3 * 48000, '\0'))
                         .bytes());
  Pt5Builder b;
  b.files = {{dir.path() + "/", "a", "wav"}};
  b.regions = {{0, "take", 0, 48000}};
  b.tracks.resize(1);
  b.tracks[0].name = "Dialog";
  b.tracks[0].entries = {Pt5Builder::region(1, 4800, 52800)};
  const std::string f = dir.write("s.pt5", b.bytes());

  const DumpRun r = dump({"pt5", f, "--save", "pt5", dir.file("Out"), "--answer", "yes"});
  ASSERT_EQ(r.status, 0) << r.err;
  const DumpRun back = dump({"pt5", dir.file("Out/Out.pt5")});
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_NE(back.out.find("NAME=Dialog"), std::string::npos);
  EXPECT_NE(back.out.find(" PLAYIN=4800 "), std::string::npos);
}

}  // namespace
