// The metadata viewer's core: which files a scan lists and in what order,
// the row strings of its 27 columns, and the viewer's own arena.
#include "tools/bwf_viewer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/arena.h"
#include "model/konstanten.h"
#include "support/media_tools.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

class Viewer : public ::testing::Test {
 protected:
  void SetUp() override {
    model::RESET_VARIABLEN();
    model::LOGMESSAGES.clear();
  }
  void TearDown() override {
    tools::CLEAR_VIEWER_LIST();
    model::BreakFlag = false;
    model::RESET_VARIABLEN();
    model::LOGMESSAGES.clear();
  }
  std::vector<std::string> names(const std::vector<std::string>& paths) {
    std::vector<std::string> v;
    for (const auto& p : paths) v.push_back(p.substr(p.rfind('/') + 1));
    return v;
  }
  TempDir dir_;
  testing_support::RecordingUi ui_;
};

TEST_F(Viewer, FilesAreSortedWithoutRegardToCaseAndMasked) {
  const std::string root = dir_.path() + "/";
  for (const char* n : {"c.wav", "B.wav", "a.wav", "d.MOV", "e.mp4", "f.MXF", "g.aif", "h.txt"})
    testing_support::write_file(root + n, "x");
  fs::create_directories(root + "sub");
  fs::create_directories(root + ".hidden");
  testing_support::write_file(root + "sub/Ab.WAV", "x");
  testing_support::write_file(root + ".hidden/z.wav", "x");

  EXPECT_EQ(names(tools::VIEWER_FILES(root, true, false)), (std::vector<std::string>{"a.wav", "B.wav", "c.wav"}));
  EXPECT_EQ(names(tools::VIEWER_FILES(root, false, false)),
            (std::vector<std::string>{"a.wav", "B.wav", "c.wav", "d.MOV", "e.mp4", "f.MXF"}));
  const auto all = tools::VIEWER_FILES(root, true, true);
  EXPECT_EQ(names(all), (std::vector<std::string>{"a.wav", "B.wav", "c.wav", "Ab.WAV"}));
  EXPECT_EQ(all.back(), root + "sub/Ab.WAV");
}

TEST_F(Viewer, RowsShowTheRecordAsTheColumnsSay) {
  model::audioliste a;
  a.ID = 7;
  a.PFAD = "/m/x/take.wav";
  a.FILESIZE = 2097152;
  a.FORMAT = 1;
  a.CHANNELS = 2;
  a.RATE = 48000;
  a.BITS = 24;
  a.LENGTH = 48000 * 2;
  a.TIMESTAMP = 48000 * 3600;
  a.HASIXML = 1;
  a.set_meta().IXMLREFERENCE = "ref";
  a.set_meta().TAKEID = "tid";
  a.set_meta().DESCRIPTOR = "desc";
  a.set_meta().TRACKNAMES = "L~R~";
  auto row = tools::VIEWER_ROW(a, 120, true);
  ASSERT_EQ(row.size(), 28u);
  EXPECT_EQ(row[0], "007");
  EXPECT_EQ(row[1], "take.wav");
  EXPECT_EQ(row[2], "/m/x/");
  EXPECT_EQ(row[3], "2 MB");
  EXPECT_EQ(row[4], "WAV");
  EXPECT_EQ(row[8], "00:00:02:00");
  EXPECT_EQ(row[9], "01:00:00:00");
  EXPECT_EQ(row[20], "L~R~");
  EXPECT_EQ(row[22], "ref");
  EXPECT_EQ(row[23], "tid");
  EXPECT_EQ(row[24], "desc");
  EXPECT_EQ(row[25], "iXML");
  EXPECT_EQ(row[26], "2097152");
  EXPECT_EQ(row[27], "");
  row = tools::VIEWER_ROW(a, 9, false);
  EXPECT_EQ(row[0], "7");
  EXPECT_EQ(row[8], "96000");
  EXPECT_EQ(row[9], "172800000");

  struct Case {
    uint8_t format, offline;
    const char* text;
  };
  for (const Case& c : {Case{2, 0, "AIF"}, Case{3, 0, "MXF"}, Case{9, 0, "other"}, Case{0, 1, "Access denieded!"},
                        Case{0, 0, ""}}) {
    a.FORMAT = c.format;
    a.OFFLINE = c.offline;
    EXPECT_EQ(tools::VIEWER_ROW(a, 1, true)[4], c.text);
  }
}

TEST_F(Viewer, ScanNumbersTheFilesAndANewScanReleasesTheLast) {
  const std::string root = dir_.path() + "/";
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "16", "-c", "1", root + "b.wav", "synth", "0.1",
                                    "sine", "440"}))
      << "sox is needed";
  // A file that cannot be opened as a file: listed offline.
  ASSERT_EQ(::mkfifo((root + "A.wav").c_str(), 0600), 0);
  tools::CLEAR_VIEWER_LIST();
  tools::BROWSEWAVE(root, true, true);
  EXPECT_EQ(model::FOUNDFILES, 2);
  const auto rows = tools::VIEWER_ROWS(true);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][1], "A.wav");
  EXPECT_EQ(rows[0][4], "Access denieded!");
  EXPECT_EQ(rows[1][1], "b.wav");
  EXPECT_EQ(rows[1][4], "WAV");
  EXPECT_EQ(model::ANF_VIEWER_ZEIGER->NEXT->TYP, "AUDIO");
  EXPECT_EQ(tools::VIEWER_ALLFILES, static_cast<int64_t>(fs::file_size(root + "b.wav")));
  ASSERT_FALSE(ui_.tool_status_lines.empty());
  EXPECT_EQ(ui_.tool_status_lines.front(), "BWF VIEWER check all files...    " + root);
  EXPECT_EQ(ui_.tool_status_lines.back(), "50%  " + root + "b.wav");

  EXPECT_EQ(model::VIEWER_ARENA().count<model::audioliste>(), 2u);
  tools::CLEAR_VIEWER_LIST();
  EXPECT_EQ(model::VIEWER_ARENA().count<model::audioliste>(), 0u);
  tools::BROWSEWAVE(root, true, true);
  EXPECT_EQ(model::VIEWER_ARENA().count<model::audioliste>(), 2u);
  EXPECT_EQ(model::SESSION_ARENA().count<model::audioliste>(), 0u);
}

TEST_F(Viewer, AStopBeforeTheListEndsTheScan) {
  const std::string root = dir_.path() + "/";
  testing_support::write_file(root + "a.wav", "x");
  model::BreakFlag = true;
  tools::BROWSEWAVE(root, true, true);
  EXPECT_EQ(model::FOUNDFILES, 0);
  EXPECT_EQ(model::ANF_VIEWER_ZEIGER, nullptr);
}

}  // namespace
