// A CMX list whose record timecode runs past midnight: the edits after
// 23:59:59:24 count from 00:00:00:00 again and lie over the list's first
// edits on the same channels. Saved as a Nuendo XML track archive (clips
// over one another) or a PTX session (one clip at a time: the clips the
// later ones cover left out) and opened again, the session keeps every
// clip written where it was, trip after trip, with the default options
// and with auto-fade off; the cover rule of a load leaves out none of a
// file this program wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/media_tools.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

using testing_support::DUMP_FIELD;
using testing_support::dump;
using testing_support::DumpRun;
using testing_support::LINES_OF;
using testing_support::TempDir;

namespace {

std::string timecode(int64_t seconds) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld:00", static_cast<long long>(seconds / 3600 % 24),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return buf;
}

// The clips of a dump, track by track: name and place (with the source in
// where places count), sorted within their track; the clips of a track
// named `except` are left out. With one_at_a_time, as a format that plays
// one clip at a time writes them: without the clips that a later clip of
// their track (in the list) starts with and covers.
std::vector<std::string> clips(const std::string& out, bool places, const std::string& except = "",
                               bool one_at_a_time = false) {
  struct Clip {
    int track;
    std::string row;
    long long in, out;
  };
  std::vector<Clip> all;
  int track = 0;
  bool skip = false;
  for (std::size_t at = 0; at < out.size();) {
    std::size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(at, end - at);
    if (line.rfind("track ", 0) == 0) {
      ++track;
      skip = !except.empty() && DUMP_FIELD(line, "NAME") == except;
    }
    if (line.rfind("clip ", 0) == 0 && !skip) {
      std::string row = std::to_string(track) + " " + DUMP_FIELD(line, "NAME");
      if (places)
        row += " " + DUMP_FIELD(line, "PLAYIN") + "-" + DUMP_FIELD(line, "PLAYOUT") + " @" + DUMP_FIELD(line, "RECIN");
      all.push_back({track, row, std::stoll(DUMP_FIELD(line, "PLAYIN")), std::stoll(DUMP_FIELD(line, "PLAYOUT"))});
    }
    at = end + 1;
  }
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < all.size(); ++i) {
    bool covered = false;
    for (std::size_t j = i + 1; one_at_a_time && j < all.size() && !covered; ++j)
      covered = all[j].track == all[i].track && all[j].in == all[i].in && all[j].out >= all[i].out;
    if (!covered) rows.push_back(all[i].row);
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

class MidnightList : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 1; i <= 3; ++i)
      ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "1", dir.file(take(i)), "synth", "8",
                                        "sine", std::to_string(200 * i)}))
          << "sox is needed";
  }

  static std::string take(int i) { return "take_" + std::to_string(i) + ".wav"; }

  // Two channels, each: four edits from 00:00:00:00, four up to midnight,
  // and three after it, which lie over the first three.
  std::string list() {
    std::string text = "TITLE: MIDNIGHT\r\nFCM: NON-DROP FRAME\r\n\r\n";
    int edit = 0;
    for (const char* channel : {"A", "A2"})
      for (const int64_t record : {0, 2, 4, 6, 86392, 86394, 86396, 86398, 86400, 86402, 86404}) {
        ++edit;
        const int file = edit % 3 + 1;
        char line[200];
        std::snprintf(line, sizeof line, "%06d  R%-7d %-5s C        00:00:01:00 00:00:03:00 %s %s\r\n", edit, file,
                      channel, timecode(record).c_str(), timecode(record + 2).c_str());
        text += line;
        text += "* FROM CLIP NAME:  " + take(file) + "\r\n* SOURCE FILE: " + dir.file(take(file)) + "\r\n";
      }
    return dir.write("midnight.edl", text);
  }

  // The shape of the whole-process list past midnight: channels A, A2 and
  // V in turn, two seconds an edit, a dissolve every tenth edit; five places
  // from 00:00:10:00, five up to midnight, and five after it that lie
  // exactly over the first five (the edit thirty on has the same channel,
  // place and transition, on another file).
  std::string stacked_list() {
    static const char* const kChannels[] = {"A", "A2", "V"};
    std::string text = "TITLE: STACKED\r\nFCM: NON-DROP FRAME\r\n\r\n";
    for (int e = 0; e < 45; ++e) {
      const int place = e / 3;
      const int64_t record = place < 5 ? 10 + 2 * place : place < 10 ? 86380 + 2 * place : 86390 + 2 * place;
      // A stacked edit plays another file than the one under it (the same
      // edit laid twice is what "edit clear" drops).
      const int file = place % 3 + 1;
      const std::string in = timecode(record), out = timecode(record + 2);
      char line[400];
      if (e % 10 == 0)
        std::snprintf(line, sizeof line,
                      "%06d  R%-7d %-5s C        00:00:04:00 00:00:04:00 %s %s\r\n"
                      "%06d  R%-7d %-5s D    010 00:00:05:00 00:00:07:00 %s %s\r\n",
                      e + 1, file, kChannels[e % 3], in.c_str(), in.c_str(), e + 1, file, kChannels[e % 3],
                      in.c_str(), out.c_str());
      else
        std::snprintf(line, sizeof line, "%06d  R%-7d %-5s C        00:00:01:00 00:00:03:00 %s %s\r\n", e + 1, file,
                      kChannels[e % 3], in.c_str(), out.c_str());
      text += line;
      text += "* FROM CLIP NAME:  " + take(file) + "\r\n* SOURCE FILE: " + dir.file(take(file)) + "\r\n";
    }
    return dir.write("stacked.edl", text);
  }

  TempDir dir;
};

TEST_F(MidnightList, EveryClipComesBackFromNuendoXmlAndPtx) {
  const std::string edl = list();
  const std::vector<std::string> source = {"--set", "cmx_set_useSourcetable=1", "--set",
                                           "cmx_useClipnamesAsFilenames=0"};
  struct Case {
    const char* format;
    const char* extension;
    bool autofade;
    int trips;
  };
  // A Nuendo XML track holds clips laid over one another; a PTX playlist
  // plays one clip at a time: a clip that a later one starts with and
  // covers is left out (the save says so), the others come back whole,
  // with auto-fade too.
  for (const Case& k : {Case{"nuendo", "xml", true, 2}, Case{"nuendo", "xml", false, 2},
                        Case{"ptx", "ptx", true, 2}, Case{"ptx", "ptx", false, 2}}) {
    const bool one_at_a_time = std::string(k.format) == "ptx";
    SCOPED_TRACE(std::string(k.format) + (k.autofade ? " with the defaults" : " without auto-fade"));
    const std::vector<std::string> fade = {"--set", k.autofade ? "autofade=1" : "autofade=0"};
    std::vector<std::string> args = {"cmx", edl};
    args.insert(args.end(), source.begin(), source.end());
    args.insert(args.end(), fade.begin(), fade.end());
    const DumpRun loaded = dump(args);
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    ASSERT_EQ(clips(loaded.out, false).size(), 22u);
    // Auto-fade widens the clips it fades as the file is written; without
    // it every clip comes back at its place.
    std::vector<std::string> want = clips(loaded.out, !k.autofade, "", one_at_a_time);
    std::string from_format = "cmx", from = edl;
    for (int trip = 1; trip <= k.trips; ++trip) {
      SCOPED_TRACE("trip " + std::to_string(trip));
      const std::string out = dir.file("trip" + std::to_string(trip) + (k.autofade ? "_faded." : ".") + k.extension);
      std::vector<std::string> save = {from_format, from, "--answer", "yes"};
      if (from_format == "cmx") save.insert(save.end(), source.begin(), source.end());
      save.insert(save.end(), fade.begin(), fade.end());
      save.insert(save.end(), {"--save", k.format, out});
      const DumpRun saved = dump(save);
      ASSERT_EQ(saved.status, 0) << saved.err;
      ASSERT_TRUE(std::filesystem::exists(out));
      if (one_at_a_time && trip == 1) {
        int told = 0;
        for (const std::string& m : LINES_OF(saved.out, "message"))
          told += m.find("lies under the clips after it and is left out") != std::string::npos ? 1 : 0;
        EXPECT_EQ(told, 6) << "three covered clips on each of two channels";
      }
      std::vector<std::string> open = {k.format, out};
      open.insert(open.end(), fade.begin(), fade.end());
      const DumpRun back = dump(open);
      ASSERT_EQ(back.status, 0) << back.err;
      // Auto-fade widens the clips it fades once: from the second trip on
      // every clip comes back at its place with the defaults too.
      EXPECT_EQ(clips(back.out, !k.autofade || trip > 1), want);
      for (const std::string& m : LINES_OF(back.out, "message"))
        EXPECT_EQ(m.find("Edit cleared"), std::string::npos) << m;
      // The next trip starts from the opened file (with auto-fade, from the
      // clips as it widened them).
      want = clips(back.out, true);
      from_format = k.format;
      from = out;
    }
  }
}

// A PTX session this program saved from such a list opens with the clips
// it holds, its session line counting them, and without a message: of the
// clips that start together the one laid over the other is written whole,
// the one it covers left out by the save, never as a crossfade or a
// sliver. The picture channel's clips are the markers' placeholders, which
// "edit clear" may drop on the save (and says so); its markers come back.
TEST_F(MidnightList, StackedClipsOfAPtxComeBackUntoldAndCounted) {
  const std::string edl = stacked_list();
  for (const bool autofade : {false, true}) {
    SCOPED_TRACE(autofade ? "with the defaults" : "without auto-fade");
    const std::string fade = autofade ? "autofade=1" : "autofade=0";
    const std::string out = dir.file(autofade ? "stacked_faded.ptx" : "stacked.ptx");
    const DumpRun saved = dump({"cmx", edl, "--set", "cmx_set_useSourcetable=1", "--set",
                                "cmx_useClipnamesAsFilenames=0", "--set", fade, "--answer", "yes", "--save", "ptx",
                                out});
    ASSERT_EQ(saved.status, 0) << saved.err;
    const DumpRun back = dump({"ptx", out, "--set", fade});
    ASSERT_EQ(back.status, 0) << back.err;
    const std::vector<std::string> sessions = LINES_OF(back.out, "session");
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(DUMP_FIELD(sessions[0], "CLIPANZAHL"), std::to_string(LINES_OF(back.out, "clip").size()));
    for (const std::string& m : LINES_OF(back.out, "message"))
      EXPECT_NE(DUMP_FIELD(m, "NAME").rfind("Loading:", 0), 0u) << m;
    // Auto-fade widens the clips it fades as the file is written; without
    // it every clip comes back at its place.
    ASSERT_EQ(clips(saved.out, !autofade, "Track 3 V").size(), 30u);
    const std::vector<std::string> want = clips(saved.out, !autofade, "Track 3 V", true);
    ASSERT_EQ(want.size(), 20u);
    EXPECT_EQ(clips(back.out, !autofade, "Track 3 V"), want);
    const auto markers = [](const std::string& dumped) {
      std::vector<std::string> rows;
      for (const std::string& m : LINES_OF(dumped, "marker"))
        rows.push_back(DUMP_FIELD(m, "NAME") + " @" + DUMP_FIELD(m, "POSITION"));
      std::sort(rows.begin(), rows.end());
      return rows;
    };
    EXPECT_EQ(markers(saved.out).size(), 15u);
    EXPECT_EQ(markers(back.out), markers(saved.out));
  }
}

}  // namespace
