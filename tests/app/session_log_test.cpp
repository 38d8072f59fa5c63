// The session log file and the log window's text.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "app/core/session_log.h"
#include "model/io_result.h"
#include "model/konstanten.h"
#include "model/messages.h"
#include "support/recording_ui.h"
#include "temp_dir.h"

using namespace model;
using namespace app;
using testing_support::read_file;
using testing_support::TempDir;

namespace {

// The 49-dash rule that separates the blocks of the head.
const std::string kRule49(49, '-');

// Splits on '\n' only, so a '\r' stays at the end of a line. Comparing with strings that have no
// '\r' therefore shows that no CR was written.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

class SessionLog : public ::testing::Test {
 protected:
  void SetUp() override {
    // TEMPDIR is the folder the session log files are created in.
    TEMPDIR = dir.path();
    V1 = 7, V2 = 4, V3 = 1, V4 = 6;
    LOCAL_WINDOWS = "Debian GNU/Linux 12";
    MOUNTEDDRIVESONSTART = "mounted Drives:\r\n Archive EXFAT\r\n";
    LOGMESSAGES.clear();
    LOGTEXT().clear();
  }
  void TearDown() override {
    // The log is closed before the reset, so each test leaves no file open.
    CLOSE_SESSION_LOG();
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    QUELLDATEINAME.clear();
    SOURCEEDLNAME.clear();
    TEMPDIR.clear();
    // Restores the window text that HeadWithoutALoadedFileWritesNoFile expects a fresh window to
    // hold.
    LOGTEXT().set_text("LogText");
    IORESULT();
  }
  // A load: the session reset (which empties the window's text), then the
  // head for file.
  void load(const std::string& file) {
    // The log file is named after the base name of the loaded file plus ".log", inside TEMPDIR:
    // /x/Film.ptx gives Film.ptx.log.
    RESET_VARIABLEN();
    LOGTEXT().clear();
    QUELLDATEINAME = file;
    SOURCEEDLNAME = "Film";
    EDL_VERSION = "PTX 12";
    CreateLogHead();
  }
  std::string log(const std::string& name) const { return read_file(dir.path() + name); }

  testing_support::RecordingUi ui;
  TempDir dir;
};

TEST_F(SessionLog, HeadLinesNameTheFileTheVersionTheSystemAndTheVolumes) {
  load("/Volumes/Archive/Film.ptx");
  EXPECT_EQ(SESSION_LOG_STATE(), LogState::Open);
  EXPECT_EQ(CODE, 0);
  const auto l = lines_of(log("Film.ptx.log"));
  // 13 lines: the rule, version, system, date, time, rule, file, EDL name, EDL version, rule, two
  // volume lines, then a blank line. The CRLFs of the volume text are written as plain '\n'.
  ASSERT_EQ(l.size(), 13u);
  EXPECT_EQ(l[0], kRule49);
  EXPECT_EQ(l[1], "Quarvelintor Version 7.4.1.6");
  EXPECT_EQ(l[2], "System: Debian GNU/Linux 12");
  // The date and time lines each end with two spaces.
  EXPECT_TRUE(std::regex_match(l[3], std::regex(R"(\d{4}-\d\d-\d\d  )"))) << l[3];
  EXPECT_TRUE(std::regex_match(l[4], std::regex(R"(\d\d:\d\d:\d\d  )"))) << l[4];
  EXPECT_EQ(l[5], kRule49);
  EXPECT_EQ(l[6], "logfile for file: /Volumes/Archive/Film.ptx");
  EXPECT_EQ(l[7], "Film");
  EXPECT_EQ(l[8], "PTX 12");
  EXPECT_EQ(l[9], kRule49);
  EXPECT_EQ(l[10], "mounted Drives:");
  EXPECT_EQ(l[11], " Archive EXFAT");
  EXPECT_EQ(l[12], "");
  // The window holds the same text.
  EXPECT_EQ(LOGTEXT().text(), log("Film.ptx.log"));
}

// Each body line is on disk at once, while the log is still open. A CRLF inside a line is written
// unchanged to the file but splits the line in two in the window.
TEST_F(SessionLog, BodyLinesAreFlushedAtOnceAndKeepCrLf) {
  load("/x/Film.ptx");
  LogTextLines("track 1 read");
  EXPECT_NE(log("Film.ptx.log").find("\ntrack 1 read\n"), std::string::npos);  // readable while open
  LogTextLines("two\r\nparts");
  EXPECT_NE(log("Film.ptx.log").find("\ntwo\r\nparts\n"), std::string::npos);
  const auto& memo = LOGTEXT().lines();
  ASSERT_GE(memo.size(), 2u);
  EXPECT_EQ(memo[memo.size() - 2], "two");
  EXPECT_EQ(memo.back(), "parts");
}

TEST_F(SessionLog, FootWritesTheMessagesAndClosesTheLog) {
  load("/x/Film.ptx");
  LogTextLines("body");
  FEHLERSAMMELN("first problem");
  FEHLERSAMMELN("odd thing");  // never reaches a log
  FEHLERSAMMELN("second problem");
  CreateLogFood();
  // The foot closes the log and empties LOGMESSAGES. The messages also reach the window, and any
  // later body line throws IoError.
  EXPECT_EQ(SESSION_LOG_STATE(), LogState::Closed);
  EXPECT_TRUE(LOGMESSAGES.empty());
  const std::string text = log("Film.ptx.log");
  const std::string tail = "body\nfirst problem\nsecond problem\n\n-----------------\nend of logfile.\n";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  EXPECT_EQ(LOGTEXT().lines().back(), "second problem");
  // A closed log takes no more lines: the reader gets the I/O error.
  EXPECT_THROW(LogTextLines("late"), IoError);
}

TEST_F(SessionLog, MessagesOfALoadWithoutFootGoToTheNextFoot) {
  load("/x/Mix.adl");
  FEHLERSAMMELN("from the AES31 load");
  // The reset keeps the collected messages, so the first log gets no foot and its message lands in
  // the next one.
  load("/x/Film.ptx");  // the reset leaves the collected messages alone
  CreateLogFood();
  EXPECT_EQ(log("Mix.adl.log").find("from the AES31 load"), std::string::npos);
  EXPECT_EQ(log("Mix.adl.log").find("end of logfile."), std::string::npos);
  EXPECT_NE(log("Film.ptx.log").find("from the AES31 load\n\n-----------------\nend of logfile.\n"),
            std::string::npos);
}

TEST_F(SessionLog, AppendAddsTheWindowTextTheMessagesAndASecondFoot) {
  load("/x/Film.ptx");
  LogTextLines("body");
  FEHLERSAMMELN("load message");
  CreateLogFood();
  const std::string after_load = log("Film.ptx.log");
  const std::string memo = LOGTEXT().text();
  FEHLERSAMMELN("save message");
  // Reopens the closed log and appends a blank line, the whole window text, the new messages and a
  // second foot.
  AppendLogMessages();
  EXPECT_EQ(log("Film.ptx.log"),
            after_load + "\n" + memo + "save message\n\n-----------------\nend of logfile.\n");
  EXPECT_EQ(LOGTEXT().lines().back(), "save message");
  EXPECT_TRUE(LOGMESSAGES.empty());
}

// With no head written, appending fails with a nonzero CODE and creates no file. The messages are
// still cleared and shown in the window.
TEST_F(SessionLog, AppendWithoutAHeadMakesNoFile) {
  QUELLDATEINAME = "/x/Unlogged.ptx";
  FEHLERSAMMELN("save message");
  AppendLogMessages();
  EXPECT_NE(CODE, 0);
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "Unlogged.ptx.log"));
  EXPECT_TRUE(LOGMESSAGES.empty());
  EXPECT_EQ(LOGTEXT().lines().back(), "save message");
}

// Each load closes the previous log and opens its own. A file with the same base name from another
// folder overwrites One.edl.log.
TEST_F(SessionLog, ASecondLoadStartsItsOwnLogAndTheSameFileReplacesIt) {
  load("/x/One.edl");
  LogTextLines("one");
  load("/x/Two.edl");
  LogTextLines("two");
  EXPECT_NE(log("One.edl.log").find("\none\n"), std::string::npos);
  EXPECT_EQ(log("One.edl.log").find("two"), std::string::npos);
  load("/y/One.edl");
  EXPECT_EQ(log("One.edl.log").find("\none\n"), std::string::npos);
  EXPECT_NE(log("One.edl.log").find("logfile for file: /y/One.edl"), std::string::npos);
}

TEST_F(SessionLog, AFailedCreateIsSilentAndBodyLinesRaiseTheIoError) {
  // A log folder that does not exist, so creating the file fails.
  TEMPDIR = dir.path() + "missing/";
  load("/x/Film.ptx");
  EXPECT_NE(CODE, 0);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_NE(SESSION_LOG_STATE(), LogState::Open);
  // The head still reaches the window even though no file exists.
  EXPECT_EQ(LOGTEXT().lines().at(6), "logfile for file: /x/Film.ptx");
  try {
    LogTextLines("body");
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_NE(e.code(), 0);
  }
  // Feet stay silent and still empty the messages.
  FEHLERSAMMELN("m");
  CreateLogFood();
  AppendLogMessages();
  EXPECT_TRUE(LOGMESSAGES.empty());
  EXPECT_TRUE(ui.boxes.empty());
}

// With no loaded file, the head goes only to the window, after the existing "LogText" line, and no
// file is written.
TEST_F(SessionLog, HeadWithoutALoadedFileWritesNoFile) {
  LOGTEXT().set_text("LogText");
  QUELLDATEINAME.clear();
  CreateLogHead();
  EXPECT_EQ(LOGTEXT().lines().front(), "LogText");
  EXPECT_EQ(LOGTEXT().lines().at(1), kRule49);
  EXPECT_EQ(SESSION_LOG_STATE() == LogState::Open, false);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// LOAD_LOG_FOR_SHOW replaces the window with the file on disk, dropping display-only lines. With
// no file name it succeeds and leaves the window empty. A missing log file makes it fail, with an
// error naming that file.
TEST_F(SessionLog, ShowingReadsTheFileAsItIsOnDisk) {
  std::string error;
  QUELLDATEINAME.clear();
  LOGTEXT().set_text("stale");
  EXPECT_TRUE(LOAD_LOG_FOR_SHOW(error));
  EXPECT_TRUE(LOGTEXT().lines().empty());

  load("/x/Film.ptx");
  LOGTEXT().add_display("display only");
  EXPECT_TRUE(LOAD_LOG_FOR_SHOW(error));
  EXPECT_EQ(LOGTEXT().text(), log("Film.ptx.log"));

  QUELLDATEINAME = "/x/Never.ptx";
  EXPECT_FALSE(LOAD_LOG_FOR_SHOW(error));
  EXPECT_NE(error.find("Never.ptx.log"), std::string::npos);
}

struct SplitCase {
  const char* text;
  std::vector<std::string> lines;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.lines.size() << " lines"; }

class LogBufferAdd : public ::testing::TestWithParam<SplitCase> {};

TEST_P(LogBufferAdd, SplitsAtEveryKindOfLineBreak) {
  LogBuffer b;
  b.clear();
  b.add(GetParam().text);
  EXPECT_EQ(b.lines(), GetParam().lines);
}

// Each of "\r\n", "\n" and "\r" ends a line, and a break at the very end adds no extra line. An
// empty string still gives one empty line, and so does "\n" alone.
INSTANTIATE_TEST_SUITE_P(Cases, LogBufferAdd,
                         ::testing::Values(SplitCase{"a", {"a"}}, SplitCase{"", {""}},
                                           SplitCase{"a\r\nb\r\n", {"a", "b"}},
                                           SplitCase{"a\r\n\r\n", {"a", ""}}, SplitCase{"a\nb\rc", {"a", "b", "c"}},
                                           SplitCase{"\n", {""}}));

TEST(LogBuffer, TellsTheViewWhatChanged) {
  LogBuffer b;
  std::vector<std::pair<LogBuffer::Change, std::size_t>> told;
  // A fresh buffer already holds one line, so adding "x\ny" reports Appended from index 1.
  // replace_last then reports index 2. On a cleared buffer, replace_last appends at index 0.
  b.set_listener([&](LogBuffer::Change c, std::size_t first) { told.emplace_back(c, first); });
  b.add("x\ny");
  b.replace_last("verdict: ok");
  b.set_text("p\nq\n");
  EXPECT_EQ(b.lines(), (std::vector<std::string>{"p", "q"}));
  b.clear();
  b.replace_last("only");
  // Five reports: add, replace_last, set_text, clear and replace_last each report once.
  ASSERT_EQ(told.size(), 5u);
  EXPECT_EQ(told[0], std::make_pair(LogBuffer::Change::Appended, std::size_t{1}));
  EXPECT_EQ(told[1], std::make_pair(LogBuffer::Change::ReplacedLast, std::size_t{2}));
  EXPECT_EQ(told[2].first, LogBuffer::Change::Reset);
  EXPECT_EQ(told[4], std::make_pair(LogBuffer::Change::Appended, std::size_t{0}));
  EXPECT_EQ(b.lines(), std::vector<std::string>{"only"});
}

}  // namespace
