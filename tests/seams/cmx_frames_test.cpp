// A list whose clips lie off the frame grid and fade for less than a
// frame, as a Vegas export gives them (milliseconds with four decimals),
// over media made by sox: saved as CMX, loaded, saved as CMX again and
// loaded with the program's default options (the lists name their files
// on "SOURCE FILE:" lines). The second trip equals the first in every
// field of every track, clip and file; neither list holds a dissolve of
// no frames; and every edit line of both has a source side as long as its
// record side in whole frames (a reader takes the record side, so a list
// whose sides differ moves a clip's end on its next trip).
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/media_tools.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"
#include "support/vegas_title.h"

using testing_support::COUNT_IN;
using testing_support::dump;
using testing_support::DumpRun;
using testing_support::LINES_OF;
using testing_support::TempDir;

namespace {

// A Vegas row: track, start, length, file, where in the file, fades (ms).
struct Row {
  int track;
  double start, length;
  const char* file;
  double stream_start, fade_in, fade_out;
};

// Crossfades of less than a frame and of two frames and a half, fades in
// and out of less than a frame, of a frame less a tenth of a millisecond
// and of exactly one, gaps of less than a frame and of a frame and a bit,
// and sources whose place within their frame differs from the record's.
const Row kRows[] = {
    {0, 1000.0104, 3000.5, "a", 2000.7, 12.3, 20.0},    {0, 3980.5104, 2000.3, "b", 5000.13, 20.0, 17.7},
    {0, 5990.83, 1500.2, "c", 100.9, 0, 100.0},         {0, 7391.03, 2000.0, "a", 9000.33, 100.0, 55.5},
    {0, 9431.07, 1234.56, "b", 3333.33, 0, 0},          {0, 10700.5, 800.9, "c", 12000.25, 39.9, 40.0},
    {1, 1500.33, 2000.71, "b", 700.5, 5.0, 5.0},        {1, 3501.04, 1800.2, "c", 3000.01, 0, 0},
    {1, 5342.5, 900.9, "a", 12000.25, 100.3, 25.0},
};

std::string vegas_list(const TempDir& dir) {
  std::string text = std::string(testing_support::kVegasTitleRow) + "\r\n";
  int id = 0;
  for (const Row& r : kRows) {
    char row[512];
    std::snprintf(row, sizeof row,
                  "%d; %d; %.4f; %.4f; 1.0000; FALSE; FALSE; 0; FALSE; FALSE; AUDIO; \"%s\"; 0; %.4f; %.4f; %.4f; "
                  "%.4f; 1.000000; 1; 0; 1; 0; 0; -1; 1; 1; 0.000000; FALSE; 0; 0\r\n",
                  ++id, r.track, r.start, r.length, dir.file(std::string(r.file) + ".wav").c_str(), r.stream_start,
                  r.length, r.fade_in, r.fade_out);
    text += row;
  }
  return text;
}

// The session as a trip leaves it: its tracks, clips and files.
std::string records(const std::string& out) {
  std::string text;
  for (const char* kind : {"track", "clip", "file"})
    for (const std::string& l : LINES_OF(out, kind)) text += l + "\n";
  return text;
}

// The edit lines of a list whose source side and record side differ in
// whole frames.
std::vector<std::string> uneven_lines(const std::string& list, int fps) {
  static const std::regex kTimecode("(\\d\\d):(\\d\\d):(\\d\\d):(\\d\\d)");
  std::vector<std::string> uneven;
  std::istringstream lines(list);
  for (std::string line; std::getline(lines, line);) {
    std::vector<long> frames;
    for (auto m = std::sregex_iterator(line.begin(), line.end(), kTimecode); m != std::sregex_iterator(); ++m)
      frames.push_back(((std::stol((*m)[1]) * 60 + std::stol((*m)[2])) * 60 + std::stol((*m)[3])) * fps +
                       std::stol((*m)[4]));
    if (frames.size() == 4 && frames[1] - frames[0] != frames[3] - frames[2]) uneven.push_back(line);
  }
  return uneven;
}

TEST(CmxFrames, ASecondTripEqualsTheFirst) {
  TempDir dir;
  for (const char* f : {"a.wav", "b.wav", "c.wav"})
    ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "1", dir.file(f), "synth", "30", "sine",
                                      "300"}))
        << "sox is needed";
  const std::string list = dir.write("export.txt", vegas_list(dir));
  for (const int fps : {25, 30}) {
    SCOPED_TRACE(std::to_string(fps) + " fps");
    const std::string rates[] = {"--rate", "48000", "--fps", std::to_string(fps)};
    const auto with = [&rates](std::vector<std::string> a, bool cmx) {
      a.insert(a.end(), std::begin(rates), std::end(rates));
      a.insert(a.end(), {"--answer", "yes"});
      if (cmx) a.insert(a.end(), {"--set", "cmx_set_useSourcetable=1", "--set", "cmx_useClipnamesAsFilenames=0"});
      return a;
    };
    const std::string tag = std::to_string(fps);
    const std::string first = dir.file("first" + tag + ".edl"), second = dir.file("second" + tag + ".edl");
    const DumpRun exported = dump(with({"vegas", list, "--save", "cmx", first}, false));
    ASSERT_EQ(exported.status, 0) << exported.err;
    const DumpRun trip1 = dump(with({"cmx", first, "--save", "cmx", second}, true));
    ASSERT_EQ(trip1.status, 0) << trip1.err;
    const DumpRun trip2 = dump(with({"cmx", second}, true));
    ASSERT_EQ(trip2.status, 0) << trip2.err;
    ASSERT_EQ(LINES_OF(trip1.out, "clip").size(), 9u) << trip1.out;
    EXPECT_EQ(records(trip2.out), records(trip1.out));

    for (const std::string& file : {first, second}) {
      const std::string text = testing_support::ReadFile(file);
      EXPECT_EQ(COUNT_IN(text, " D    000 "), 0) << file << ":\n" << text;
      for (const std::string& line : uneven_lines(text, fps)) ADD_FAILURE() << file << ": " << line << "\n" << text;
    }
  }
}

}  // namespace
