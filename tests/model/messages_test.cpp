// The message collector and the file-error check: order of the collected
// lines, the lines that are dropped or raise the resampling warning, the
// cached tail of the message list, and FEHLER's boxes and results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/arena.h"
#include "model/io_result.h"
#include "model/konstanten.h"
#include "model/messages.h"
#include "support/recording_ui.h"

using namespace model;

namespace {

// Starts every test from an empty session and an empty log.
class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    (void)IORESULT();
  }
  void TearDown() override {
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    SEARCH = false;
  }

  static std::vector<std::string> listed() {
    std::vector<std::string> out;
    for (MARKERZEIGER m = ANFANG_FEHLERLISTE; m != nullptr; m = m->NEXT) out.push_back(m->NAME);
    return out;
  }
};

TEST_F(Messages, LinesAreKeptInTheOrderCollected) {
  FEHLERSAMMELN("first");
  FEHLERSAMMELN("second");
  FEHLERSAMMELN("third");
  const std::vector<std::string> want = {"first", "second", "third"};
  EXPECT_EQ(LOGMESSAGES, want);
  EXPECT_EQ(listed(), want);
  // Only the link and the text are set in the message records.
  for (MARKERZEIGER m = ANFANG_FEHLERLISTE; m != nullptr; m = m->NEXT) {
    EXPECT_EQ(m->PREV, nullptr);
    EXPECT_EQ(m->LAST, nullptr);
  }
}

struct Line {
  const char* text;
  bool collected;
  bool resampling;
};

const Line kLines[] = {
    {"odd clip at 00:00:01:00", false, false},
    {"odd ", false, false},
    {"Odd clip", true, false},
    {"oddity", true, false},
    {" odd clip", true, false},
    {"Loading: Resampling file.wav 44100 Hz", true, true},
    {"Loading: Resampling ", true, true},
    {"loading: resampling file.wav", true, false},
    {"Loading: Resampling", true, false},
    {"", true, false},
};

TEST_F(Messages, DropsOddLinesAndNotesResampling) {
  for (const Line& c : kLines) {
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    RESAMPLING = false;
    FEHLERSAMMELN(c.text);
    EXPECT_EQ(LOGMESSAGES.size(), c.collected ? 1u : 0u) << '"' << c.text << '"';
    EXPECT_EQ(listed().size(), c.collected ? 1u : 0u) << '"' << c.text << '"';
    EXPECT_EQ(RESAMPLING, c.resampling) << '"' << c.text << '"';
  }
}

TEST_F(Messages, AResetStartsANewListButKeepsTheUnwrittenLogLines) {
  FEHLERSAMMELN("before");
  RESET_VARIABLEN();
  EXPECT_EQ(ANFANG_FEHLERLISTE, nullptr);
  FEHLERSAMMELN("after");
  EXPECT_EQ(listed(), std::vector<std::string>{"after"});
  EXPECT_EQ(LOGMESSAGES, (std::vector<std::string>{"before", "after"}));
}

TEST_F(Messages, AppendsBehindAListSetUpByHand) {
  FEHLERSAMMELN("cached");
  // Another list put in place by hand: the next line goes at its end, not
  // behind the tail remembered from the old list.
  MARKERZEIGER a = SESSION_ARENA().make<markerliste>();
  MARKERZEIGER b = SESSION_ARENA().make<markerliste>();
  a->NAME = "a";
  b->NAME = "b";
  a->NEXT = b;
  ANFANG_FEHLERLISTE = a;
  FEHLERSAMMELN("c");
  EXPECT_EQ(listed(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(Messages, AppendsBehindRecordsLinkedByHandAtTheEnd) {
  FEHLERSAMMELN("one");
  FEHLERSAMMELN("two");
  MARKERZEIGER extra = SESSION_ARENA().make<markerliste>();
  extra->NAME = "by hand";
  ANFANG_FEHLERLISTE->NEXT->NEXT = extra;
  FEHLERSAMMELN("three");
  EXPECT_EQ(listed(), (std::vector<std::string>{"one", "two", "by hand", "three"}));
}

TEST_F(Messages, ARememberedTailIsForgottenWhenTheRecordsAreReleased) {
  // A list whose first record is not the session's: its head stays the
  // same while the records collected behind it are released.
  markerliste outside;
  outside.NAME = "outside";
  ANFANG_FEHLERLISTE = &outside;
  FEHLERSAMMELN("a");
  SESSION_ARENA().release();
  outside.NEXT = nullptr;
  FEHLERSAMMELN("c");
  EXPECT_EQ(listed(), (std::vector<std::string>{"outside", "c"}));
  ANFANG_FEHLERLISTE = nullptr;
}

TEST_F(Messages, ManyLinesKeepTheirOrder) {
  for (int i = 0; i < 20000; ++i) FEHLERSAMMELN("line " + std::to_string(i));
  int i = 0;
  for (MARKERZEIGER m = ANFANG_FEHLERLISTE; m != nullptr; m = m->NEXT, ++i) {
    ASSERT_EQ(m->NAME, "line " + std::to_string(i));
  }
  EXPECT_EQ(i, 20000);
  EXPECT_EQ(MESSAGE_COUNT(), 20000);
}

// Lines kept in a form of their own: "fold <i>" in full.
class CountedLines : public FoldedLines {
 public:
  explicit CountedLines(std::size_t n) : n_(n) {}
  std::size_t size() const override { return n_; }
  void each(const std::function<void(const std::string&)>& line) const override {
    for (std::size_t i = 0; i < n_; ++i) line("fold " + std::to_string(i));
  }

 private:
  std::size_t n_;
};

// The Save Log lines of the list: folded lines stand in one record, in
// their place among the others, and come out in full and counted each; a
// record that only looks like theirs (a line's record with an INDEX set by
// hand), an empty fold, and a fold of a released session are none.
TEST_F(Messages, FoldedLinesStandInTheirPlace) {
  const auto save_log = [] {
    std::vector<std::string> out;
    for (MARKERZEIGER m = ANFANG_FEHLERLISTE; m != nullptr; m = m->NEXT)
      EACH_SAVE_LOG_LINE(m, [&](const std::string& line) { out.push_back(line); });
    return out;
  };
  FEHLERSAMMELN("before");
  COLLECT_FOR_SAVE_LOG(SESSION_ARENA().make<CountedLines>(3));
  COLLECT_FOR_SAVE_LOG(SESSION_ARENA().make<CountedLines>(0));
  FEHLERSAMMELN("after");
  MARKERZEIGER forged = SESSION_ARENA().make<markerliste>();
  forged->NAME = "by hand";
  forged->INDEX = 1;
  ANFANG_FEHLERLISTE->NEXT->NEXT->NEXT = forged;
  EXPECT_EQ(save_log(), (std::vector<std::string>{"before", "fold 0", "fold 1", "fold 2", "after", "by hand"}));
  EXPECT_EQ(MESSAGE_COUNT(), 6);
  EXPECT_EQ(listed().size(), 4u);
  EXPECT_EQ(LOGMESSAGES, (std::vector<std::string>{"before", "after"}));

  // A session released and a new one collected: its records are its own.
  RESET_VARIABLEN();
  FEHLERSAMMELN("next");
  COLLECT_FOR_SAVE_LOG(SESSION_ARENA().make<CountedLines>(2));
  EXPECT_EQ(save_log(), (std::vector<std::string>{"next", "fold 0", "fold 1"}));
  EXPECT_EQ(MESSAGE_COUNT(), 3);
}

// ---- FEHLER ---------------------------------------------------------------------

struct Check {
  int io;  // result of the last file operation
  bool show;
  bool search;
  bool result;
  const char* box;  // text of the box, "" when none is shown
};

const Check kChecks[] = {
    {2, true, false, true, "File can not open!\r\nIO-Error Nr 2: No such file or directory"},
    {13, true, false, true, "File can not open!\r\nIO-Error Nr 13: Permission denied"},
    {0, true, false, true, "File can not open!\r\nIO-Error Nr 0"},
    {0, false, false, false, ""},
    {5, false, false, true, ""},
    {5, false, true, true, "File can not open!\r\nIO-Error Nr 5: Input/output error"},
    {0, false, true, false, ""},
};

TEST_F(Messages, FileErrorCheckShowsTheBoxAndReturnsTheOutcome) {
  for (const Check& c : kChecks) {
    SCOPED_TRACE("io " + std::to_string(c.io) + (c.show ? " show" : "") + (c.search ? " search" : ""));
    testing_support::RecordingUi ui;
    SEARCH = c.search;
    SET_IORESULT(c.io);
    EXPECT_EQ(FEHLER(c.show, "File can not open!"), c.result);
    EXPECT_EQ(CODE, c.io);
    if (*c.box) {
      ASSERT_EQ(ui.boxes.size(), 1u);
      EXPECT_EQ(ui.boxes[0].text, c.box);
      EXPECT_EQ(ui.boxes[0].kind, MsgKind::Error);
    } else {
      EXPECT_TRUE(ui.boxes.empty());
    }
    // Reading the result cleared it.
    EXPECT_FALSE(FEHLER(false, "again"));
    EXPECT_EQ(CODE, 0);
  }
}

TEST_F(Messages, TheFirstFailureStaysUntilItIsRead) {
  SET_IORESULT(0);
  SET_IORESULT(13);
  SET_IORESULT(0);
  SET_IORESULT(28);
  EXPECT_TRUE(FEHLER(false, "write"));
  EXPECT_EQ(CODE, 13);
}

}  // namespace
