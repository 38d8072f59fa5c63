// The session dump's CMX and Vegas writers, Vegas reader and text exports
// against golden files: a CMX list with cuts, a crossfade, fades from and
// to black, two audio channels and a video edit (which the reader makes a
// cycle marker) is saved as CMX and as Vegas EDL and exported as marker
// CSV, edit CSV, cycle-marker CMX and log report; a Vegas file of three
// rows is opened and dumped. The clock, version, system text and volume
// table are pinned with --fixed-clock and the dates are read in UTC, so the
// files do not change between runs. The temporary folder is written as
// <DIR>. QV_UPDATE_GOLDEN=1 writes the golden files anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cmx_lists.h"
#include "model/konstanten.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"
#include "support/vegas_title.h"

namespace {

using testing_support::CmxLines;

using testing_support::kVegasTitleRow;

std::string cmx_session() {
  return CmxLines({
      "TITLE: Golden Reel",
      "FCM: NON-DROP FRAME",
      "",
      "001  REEL1    A     C        00:00:00:00 00:00:04:00 01:00:00:00 01:00:04:00",
      "* FROM CLIP NAME:  dialog 1",
      "002  REEL1    A     C        00:00:06:00 00:00:06:00 01:00:04:00 01:00:04:00",
      "002  REEL2    A     D    025 00:00:10:00 00:00:14:00 01:00:04:00 01:00:08:00",
      "* TO CLIP NAME:  music",
      "003  BL       A2    C        00:00:00:00 00:00:00:00 01:00:01:00 01:00:01:00",
      "003  REEL3    A2    D    010 00:00:01:00 00:00:03:00 01:00:01:00 01:00:03:00",
      "004  REEL4    V     C        00:00:00:00 00:00:02:00 01:00:05:00 01:00:07:00",
      "* FROM CLIP NAME:  scene two",
      "005  REEL3    A2    C        00:00:05:00 00:00:07:00 01:00:06:00 01:00:08:00",
      "006  REEL3    A2    C        00:00:07:00 00:00:07:00 01:00:08:00 01:00:08:00",
      "006  BL       A2    D    025 00:00:00:00 00:00:01:00 01:00:08:00 01:00:09:00",
  });
}

std::string vegas_rows() {
  return std::string(kVegasTitleRow) + "\r\n" +
         "1; 0;  1000.0000;   500.0000; 1.0000; TRUE; FALSE; 0; FALSE; FALSE; AUDIO; \"/nonexistent/x/a.wav\"; 0;  "
         "250.0000; 99999.0000;   10.0000;    0.0000;  0.500000; -4; 0; 2; 0; 0; -1; -4; 2; 0.000000; FALSE; 0; 0\r\n"
         "2; 0;  3000.0000;  1000.0000; 1.0000; FALSE; FALSE; 0; FALSE; FALSE; VIDEO; \"/nonexistent/x/v.mov\"; 0;    "
         "0.0000;  1000.0000;    0.0000;    0.0000;  0.000000; 1; 0; 1; 0; 0; -1; 1; 1; 0.000000; FALSE; 0; 0\r\n"
         "3;   1;  2000,5;  1000; 1.0000; FALSE; FALSE; 0; FALSE; FALSE; AUDIO; \"/nonexistent/x/a.wav\"; 0; 0; 0; 0; "
         "20; 1.000000; 4; 0; -2; 0; 0; -1; 4; -2; 0.000000; FALSE; 0; 0\r\n"
         "\r\n";
}

struct Case {
  const char* name;
  std::vector<std::string> args;  // "<DIR>" stands for the temporary folder
  const char* output;             // the file compared, or nullptr for the dump text
  const char* golden;
};

const std::vector<std::string> kCmx = {"cmx", "<DIR>/session.edl", "--answer", "yes", "--fixed-clock"};

std::vector<std::string> with(std::vector<std::string> head, const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

const Case kCases[] = {
    {"SaveCmx", with(kCmx, {"--save", "cmx", "<DIR>/out.edl"}), "out.edl", "dump_save_cmx.edl"},
    {"SaveVegas", with(kCmx, {"--set", "export_Only_Used_Files=0", "--save", "vegas", "<DIR>/out.txt"}), "out.txt",
     "dump_save_vegas.txt"},
    {"LoadVegas", {"vegas", "<DIR>/rows.txt"}, nullptr, "dump_load_vegas.txt"},
    {"ExportMarkerCsv", with(kCmx, {"--export", "marker-csv", "<DIR>/out.csv"}), "out.csv",
     "dump_export_marker_csv.txt"},
    {"ExportEditCsv", with(kCmx, {"--export", "edit-csv", "<DIR>/out.csv"}), "out.csv", "dump_export_edit_csv.txt"},
    {"ExportCycleCmx", with(kCmx, {"--export", "cycle-cmx", "<DIR>/out.edl"}), "out.edl",
     "dump_export_cycle_cmx.edl"},
    {"ExportLog", with(kCmx, {"--export", "log", "<DIR>/out.log"}), "out.log", "dump_export_log.txt"},
};

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t p = s.find(from); !from.empty() && p != std::string::npos; p = s.find(from, p + to.size()))
    s.replace(p, from.size(), to);
  return s;
}

class DumpGolden : public ::testing::TestWithParam<Case> {
 protected:
  // The report and list dates are local times: read in UTC here.
  static void SetUpTestSuite() {
    if (const char* tz = std::getenv("TZ")) saved_tz_ = tz;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  static void TearDownTestSuite() {
    if (saved_tz_) setenv("TZ", saved_tz_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

  testing_support::TempDir dir;
  static std::optional<std::string> saved_tz_;
};

std::optional<std::string> DumpGolden::saved_tz_;

TEST_P(DumpGolden, MatchesTheGoldenFile) {
  const Case& c = GetParam();
  dir.write("session.edl", cmx_session());
  dir.write("rows.txt", vegas_rows());
  std::vector<std::string> args;
  for (const auto& a : c.args) args.push_back(replace_all(a, "<DIR>", dir.path()));

  const testing_support::DumpRun run = testing_support::dump(args);
  ASSERT_EQ(run.status, 0) << run.err;
  // The placeholder file lies in the build's support folder.
  std::string text = replace_all(
      replace_all(c.output ? testing_support::ReadFile(dir.file(c.output)) : run.out, dir.path(), "<DIR>"),
      QV_SUPPORT_DIR, "<SUPPORT>");
  ASSERT_FALSE(text.empty());
  if (c.output == nullptr) {
    // The session line also shows globals that no reset clears (other
    // tests of this program leave them set): only the reader's own values
    // are compared there, the lists below it whole.
    const std::string session = text.substr(0, text.find('\n'));
    for (const char* v : {"SAMPLERATE=48000 ", "FRAMERATE=25 ", "PROJSTART=48000 ", "PROJENDE=192000 ",
                          "TRACKANZAHL=3 ", "CLIPANZAHL=3 ", "EDL_VERSION=\"Vegas EDL\" "})
      EXPECT_NE(session.find(v), std::string::npos) << v << " in " << session;
    text.erase(0, session.size() + 1);
  }

  const std::string golden = std::string(QV_EDL_GOLDEN_DIR) + "/" + c.golden;
  if (std::getenv("QV_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(golden, std::ios::binary) << text;
  }
  EXPECT_EQ(text, testing_support::ReadFile(golden)) << c.golden;
}

INSTANTIATE_TEST_SUITE_P(Commands, DumpGolden, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
