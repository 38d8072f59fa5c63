// The metadata viewer's core: which files a scan lists and in what order,
// the row strings of its 27 columns, and the viewer's own arena.
#include "tools/bwf_viewer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "adl_text.h"
#include "app/core/log_export.h"
#include "formats/edl/aes31_read.h"
#include "model/arena.h"
#include "model/konstanten.h"
#include "support/media_tools.h"
#include "support/recording_ui.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// Each test starts from a reset model and an empty message log; TearDown also empties the viewer's
// list and clears BreakFlag, because a scan started while the flag is set stops before listing
// anything (see the last test).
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
  // Keeps the text after the last slash, e.g. "/tmp/x/sub/Ab.WAV" gives "Ab.WAV"; a path without a
  // slash makes rfind return npos, and npos + 1 wraps to 0, so the whole string is kept.
  std::vector<std::string> names(const std::vector<std::string>& paths) {
    std::vector<std::string> v;
    for (const auto& p : paths) v.push_back(p.substr(p.rfind('/') + 1));
    return v;
  }
  TempDir dir_;
  // The recording port collects the tool status lines the scan prints and hands out the
  // open-dialog answers queued in open_files.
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

  // With the second argument true only the .wav names are listed, in case-blind order (a, B, c
  // rather than B, a, c); with it false the MOV, mp4 and MXF files join them, and g.aif and h.txt
  // appear in neither list.
  EXPECT_EQ(names(tools::VIEWER_FILES(root, true, false)), (std::vector<std::string>{"a.wav", "B.wav", "c.wav"}));
  EXPECT_EQ(names(tools::VIEWER_FILES(root, false, false)),
            (std::vector<std::string>{"a.wav", "B.wav", "c.wav", "d.MOV", "e.mp4", "f.MXF"}));
  // The third argument adds sub-folders: their files come after the top-level ones and carry their
  // full path, while the file in the hidden folder is not listed.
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
  // The second argument sets the width of the number column: with 120 the ID 7 reads "007", with 9
  // (below) it reads "7".
  auto row = tools::VIEWER_ROW(a, 120, true);
  ASSERT_EQ(row.size(), 28u);
  EXPECT_EQ(row[0], "007");
  EXPECT_EQ(row[1], "take.wav");
  EXPECT_EQ(row[2], "/m/x/");
  // 2097152 bytes is 2 × 1048576, shown as "2 MB"; column 26 keeps the exact byte count.
  EXPECT_EQ(row[3], "2 MB");
  EXPECT_EQ(row[4], "WAV");
  // LENGTH 96000 at 48000 Hz is 2 s and TIMESTAMP 172800000 is one hour; with the third argument
  // false the same columns show these sample counts instead.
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
  // Codes 2 and 3 name AIF and MXF, an unknown code gives "other", a set OFFLINE gives the denial
  // text whatever the format, and code 0 online leaves the column empty.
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
  // Only b.wav's size is summed; the offline FIFO adds nothing to the total.
  EXPECT_EQ(tools::VIEWER_ALLFILES, static_cast<int64_t>(fs::file_size(root + "b.wav")));
  ASSERT_FALSE(ui_.tool_status_lines.empty());
  EXPECT_EQ(ui_.tool_status_lines.front(), "BWF VIEWER check all files...    " + root);
  // The second of the two files is announced at 50%.
  EXPECT_EQ(ui_.tool_status_lines.back(), "50%  " + root + "b.wav");

  // The scan's records live in the viewer's own arena: clearing releases both, a new scan makes
  // two again rather than four, and the session arena holds none of them.
  EXPECT_EQ(model::VIEWER_ARENA().count<model::audioliste>(), 2u);
  tools::CLEAR_VIEWER_LIST();
  EXPECT_EQ(model::VIEWER_ARENA().count<model::audioliste>(), 0u);
  tools::BROWSEWAVE(root, true, true);
  EXPECT_EQ(model::VIEWER_ARENA().count<model::audioliste>(), 2u);
  EXPECT_EQ(model::SESSION_ARENA().count<model::audioliste>(), 0u);
}

// The dump without its message lines: the header reader's messages on
// the listed files are collected for the session log, as every tool's are.
std::string session_without_messages() {
  // Walks the dump line by line, and a last line without a newline ends at the string's end; 8 is
  // the length of "message ".
  std::string out;
  const std::string dump = testing_support::DUMP_SESSION();
  for (std::size_t at = 0; at < dump.size();) {
    std::size_t end = dump.find('\n', at);
    end = end == std::string::npos ? dump.size() : end + 1;
    if (dump.compare(at, 8, "message ") != 0) out += dump.substr(at, end - at);
    at = end;
  }
  return out;
}

// The viewer lists files that are not the session's: reading their
// headers leaves the session as it was. Without a session the dump of the
// reset session (the frame length a timecode read sets among it) is the
// same after the scan; with a session at 48 kHz whose file is at that
// rate, the Save Log still counts no file at another rate and the
// session's one WAV file. (Each listed file at another rate raised the
// session's count of differing files.)
TEST_F(Viewer, ListedFilesLeaveTheSessionAsItWas) {
  const std::string root = dir_.path() + "/";
  const std::string listed = root + "listed/";
  fs::create_directories(listed);
  // The listed files are at 44100 and 96000 Hz, neither of them the session's 48 kHz, so any leak
  // into the session would show in the log's rate count.
  for (const auto& [name, rate] : std::vector<std::pair<std::string, std::string>>{{"a.wav", "44100"}, {"b.wav", "96000"}})
    ASSERT_TRUE(testing_support::sox({"-n", "-r", rate, "-b", "24", "-c", "1", listed + name, "synth", "0.2", "sine",
                                      "440"}))
        << "sox is needed";
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "1", root + "take.wav", "synth", "1",
                                    "sine", "440"}));
  ASSERT_TRUE(testing_support::ffmpeg({"-i", root + "take.wav", "-c:a", "pcm_s24le", "-timecode", "01:00:00:00", "-f",
                                       "mxf_opatom", listed + "c.mxf"}))
      << "ffmpeg is needed";

  // The first half has no session loaded, and the dump of the reset model must come out the same
  // after the scan.
  const std::string reset = session_without_messages();
  tools::BROWSEWAVE(listed, false, false);
  ASSERT_EQ(model::FOUNDFILES, 3);
  EXPECT_EQ(session_without_messages(), reset);
  tools::CLEAR_VIEWER_LIST();

  testing_support::Adl adl;
  adl.bit_depth = "24";
  adl.tracks = {"Take"};
  adl.sources = {testing_support::Adl::source(1, "URL:file://localhost" + root + "take.wav")};
  adl.events = {testing_support::Adl::event(1, 1, "1", "00.00.00.00/0000", "00.00.00.00/0000", "00.00.01.00/0000")};
  testing_support::write_file(root + "reel.adl", adl.text());
  // This answers the open dialog that LOAD_AES31 shows, so the ADL is loaded without a real
  // dialog.
  ui_.open_files.push_back(std::vector<std::string>{root + "reel.adl"});
  ASSERT_EQ(edl::LOAD_AES31(), frame::Outcome::Done);
  const std::string loaded = session_without_messages();
  // A scan stops at once while BreakFlag is set, so the flag is cleared before scanning again.
  model::BreakFlag = false;
  tools::BROWSEWAVE(listed, false, false);
  ASSERT_EQ(model::FOUNDFILES, 3);
  EXPECT_EQ(session_without_messages(), loaded);
  const std::string report = app::LOG_REPORT_TEXT(model::ANFANG_DATEI_ZEIGER, true);
  // Only take.wav counts: the listed files at other rates do not raise the differing count, and
  // the listed c.mxf adds no MXF.
  EXPECT_NE(report.find("\ndiffering_fS_files: 0\n"), std::string::npos) << report;
  EXPECT_NE(report.find("\n1 WAV (0 with timestamp), 0 MXF, 0 AIF (0 with timestamp) \n"), std::string::npos)
      << report;
}

TEST_F(Viewer, AStopBeforeTheListEndsTheScan) {
  const std::string root = dir_.path() + "/";
  testing_support::write_file(root + "a.wav", "x");
  // The flag is set before the scan begins, so nothing is counted and the viewer list stays empty.
  model::BreakFlag = true;
  tools::BROWSEWAVE(root, true, true);
  EXPECT_EQ(model::FOUNDFILES, 0);
  EXPECT_EQ(model::ANF_VIEWER_ZEIGER, nullptr);
}

}  // namespace
