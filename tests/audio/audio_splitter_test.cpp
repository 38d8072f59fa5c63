// The audio splitter window's core: the scan of a folder made by sox, the
// row strings, and the split into a destination folder or beside the
// sources, with the mono copies, a taken copy name and Stop.
#include "audio/audio_splitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/audio_steps.h"
#include "model/arena.h"
#include "model/konstanten.h"
#include "model/numbers.h"
#include "support/collected_messages.h"
#include "support/media_tools.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

using namespace audio;
using testing_support::COLLECTED_MESSAGES;
using testing_support::TempDir;

namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temp folder. src/ holds a four-channel A.wav and a mono B.wav made by
// sox, and Out/ starts empty. If sox is missing, SetUp fails with a message.
class Splitter : public ::testing::Test {
 protected:
  void SetUp() override {
    model::RESET_VARIABLEN();
    model::LOGMESSAGES.clear();
    // Both folders end in "/" so file names can be appended to them.
    src_ = dir_.file("src") + "/";
    out_ = dir_.file("Out") + "/";
    fs::create_directories(src_);
    fs::create_directories(out_);
    // Four channels make A.wav a file that can be split; B.wav is mono, so it can only be copied.
    ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "4", src_ + "A.wav", "synth", "0.2",
                                      "sine", "440"}))
        << "sox is needed";
    ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "1", src_ + "B.wav", "synth", "0.2",
                                      "sine", "220"}));
  }
  void TearDown() override {
    // The splitter list outlives RESET_VARIABLEN, as ANewScanReleasesTheLastOne shows, so it is
    // cleared explicitly. BreakFlag is reset because the Stop test sets it.
    CLEAR_SPLITTER_LIST();
    model::BreakFlag = false;
    model::RESET_VARIABLEN();
    model::LOGMESSAGES.clear();
  }

  // Scans the sources and makes the window's rows, all selected.
  std::vector<SplitterItem> scan() {
    // Clears the previous list so the rows match only this scan; every row starts selected.
    CLEAR_SPLITTER_LIST();
    FILESPLITT_LIST(src_, true);
    std::vector<SplitterItem> items;
    // Walks the list from ANF_SPLITTER_ZEIGER through NEXT, so items keep the scan order and each
    // keeps a pointer to its record.
    for (model::AUDIOZEIGER a = model::ANF_SPLITTER_ZEIGER; a; a = a->NEXT) items.push_back({a, SPLITTER_ROW(*a), true});
    return items;
  }

  std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(folder)) v.push_back(e.path().filename().string());
    // Sorted so that comparisons do not depend on directory order.
    std::sort(v.begin(), v.end());
    return v;
  }

  // The copy's messages among those the header reader collects.
  std::vector<std::string> copy_messages() {
    std::vector<std::string> v;
    for (const std::string& m : COLLECTED_MESSAGES())
      if (m.rfind("Cannot copy", 0) == 0) v.push_back(m);
    return v;
  }

  TempDir dir_;
  std::string src_, out_;
  testing_support::RecordingUi ui_;
};

TEST_F(Splitter, ScanListsTheWavFilesWithTheirRows) {
  testing_support::write_file(src_ + "notes.txt", "x");
  // 512 bytes with no WAV inside is still listed because of its .WAV name, with 0 channels and 0
  // kB.
  testing_support::write_file(src_ + "small.WAV", std::string(512, 'x'));  // no WAV inside
  const int64_t all = FILESPLITT_LIST(src_, false);
  std::vector<std::vector<std::string>> rows;
  for (model::AUDIOZEIGER a = model::ANF_SPLITTER_ZEIGER; a; a = a->NEXT) rows.push_back(SPLITTER_ROW(*a));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(model::FOUNDFILES, 3);
  // Row columns: number counted from 1, name, folder, size text, channel count, status.
  EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "A.wav", src_,
                                               model::SIZE_TEXT(static_cast<int64_t>(fs::file_size(src_ + "A.wav"))),
                                               "4", "can split"}));
  EXPECT_EQ(rows[1][1], "B.wav");
  EXPECT_EQ(rows[1][5], "no splitting");
  EXPECT_EQ(rows[2], (std::vector<std::string>{"3", "small.WAV", src_, "0 kB", "0", "no splitting"}))
      << "a file of 512 bytes shows 0 kB; an unreadable one 0 channels";
  const model::AUDIOZEIGER small = model::ANF_SPLITTER_ZEIGER->NEXT->NEXT;
  // The total adds the small file's recorded FILESIZE rather than reading its size from disk
  // again.
  EXPECT_EQ(all, static_cast<int64_t>(fs::file_size(src_ + "A.wav") + fs::file_size(src_ + "B.wav")) + small->FILESIZE);
}

// A is split into A#1 to A#4 and mono B is copied as B#0. SPLIT_FILES returns false when nothing
// failed, and changed is called once per row, in order.
TEST_F(Splitter, SplitsIntoTheDestinationAndCopiesMonoFiles) {
  auto items = scan();
  ASSERT_EQ(items.size(), 2u);
  std::vector<std::size_t> changed;
  SplitRequest req;
  req.direct = out_;
  req.changed = [&](std::size_t i) { changed.push_back(i); };
  EXPECT_FALSE(SPLIT_FILES(items, req));
  EXPECT_EQ(names_in(out_), (std::vector<std::string>{"A#1.wav", "A#2.wav", "A#3.wav", "A#4.wav", "B#0.wav"}));
  EXPECT_EQ(items[0].row[5], SPLIT_OK);
  EXPECT_EQ(items[1].row[5], SPLIT_COPIED);
  EXPECT_FALSE(items[0].selected);
  EXPECT_FALSE(items[1].selected);
  EXPECT_EQ(changed, (std::vector<std::size_t>{0, 1}));
  // The copy keeps the source's date and bytes.
  EXPECT_EQ(fs::last_write_time(out_ + "B#0.wav"), fs::last_write_time(src_ + "B.wav"));
  EXPECT_EQ(testing_support::ReadFile(out_ + "B#0.wav"), testing_support::ReadFile(src_ + "B.wav"));
  EXPECT_EQ(copy_messages(), std::vector<std::string>{});
}

TEST_F(Splitter, SplitsBesideTheSourcesWithoutCopies) {
  auto items = scan();
  SplitRequest req;
  req.in_source_folder = true;
  // With in_source_folder the base name is the source path itself, so the parts land beside A.wav.
  // copy_mono_files false leaves B untouched and still selected.
  req.copy_mono_files = false;
  EXPECT_EQ(SPLIT_BASE_NAME(*items[0].file, req), src_ + "A.wav");
  EXPECT_FALSE(SPLIT_FILES(items, req));
  EXPECT_EQ(names_in(src_), (std::vector<std::string>{"A#1.wav", "A#2.wav", "A#3.wav", "A#4.wav", "A.wav", "B.wav"}));
  EXPECT_EQ(names_in(out_), std::vector<std::string>{});
  EXPECT_EQ(items[1].row[5], "no splitting");
  EXPECT_TRUE(items[1].selected) << "a mono row is left as it was";
}

// An existing B#0.wav in Out is not overwritten. The copy fails with one "Cannot copy" message,
// the status stays, and the row is still unselected. A is deselected first so only B is handled.
TEST_F(Splitter, ATakenCopyNameKeepsTheFileThere) {
  testing_support::write_file(out_ + "B#0.wav", "mine");
  auto items = scan();
  items[0].selected = false;
  SplitRequest req;
  req.direct = out_;
  EXPECT_FALSE(SPLIT_FILES(items, req));
  EXPECT_EQ(testing_support::ReadFile(out_ + "B#0.wav"), "mine");
  EXPECT_EQ(items[1].row[5], "no splitting") << "a failed copy leaves the status";
  EXPECT_FALSE(items[1].selected);
  EXPECT_EQ(copy_messages(), (std::vector<std::string>{"Cannot copy this file: " + src_ + "B.wav"}));
  EXPECT_EQ(items[0].row[5], "can split");
}

// The items are reversed so that their indexes differ from the list order. The results land on the
// row whose record was handled: A, the first record, is split first. A Stop raised in begin lets
// that file finish, and no later file is handled.
TEST_F(Splitter, SortedRowsFollowTheirRecordsAndStopEndsAfterTheFile) {
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "16", "-c", "2", src_ + "C.wav", "synth", "0.2",
                                    "sine", "330"}));
  auto items = scan();
  ASSERT_EQ(items.size(), 3u);
  std::reverse(items.begin(), items.end());  // as a sort by name descending leaves them
  SplitRequest req;
  req.direct = out_;
  req.begin = [](std::size_t) { model::BreakFlag = true; };  // Stop while the first file is split
  EXPECT_FALSE(SPLIT_FILES(items, req));
  EXPECT_EQ(items[2].row[5], SPLIT_OK);  // A.wav, the first record
  EXPECT_FALSE(items[2].selected);
  EXPECT_TRUE(items[1].selected) << "B.wav stays selected";
  EXPECT_TRUE(items[0].selected) << "C.wav stays selected";
  EXPECT_EQ(items[0].row[5], "can split");
  EXPECT_EQ(names_in(out_), (std::vector<std::string>{"A#1.wav", "A#2.wav", "A#3.wav", "A#4.wav"}));
}

// Removing A.wav after the scan makes its split fail: SPLIT_FILES returns true, the row shows
// SPLIT_ERROR and stays selected, and the log gets one reason.
TEST_F(Splitter, AFileThatCannotBeSplitGivesError) {
  auto items = scan();
  fs::remove(src_ + "A.wav");  // gone after the scan
  SplitRequest req;
  req.direct = out_;
  EXPECT_TRUE(SPLIT_FILES(items, req));
  EXPECT_EQ(items[0].row[5], SPLIT_ERROR);
  EXPECT_TRUE(items[0].selected);
  // The log says why.
  const std::vector<std::string> m = COLLECTED_MESSAGES();
  EXPECT_EQ(std::count(m.begin(), m.end(), "Cannot split stereo file " + src_ + "A.wav: the file is missing"), 1);
}

// The arena count stays at 2 after a second scan, not 4, so the first scan's records are released.
// RESET_VARIABLEN does not touch this list.
TEST_F(Splitter, ANewScanReleasesTheLastOne) {
  scan();
  EXPECT_EQ(model::SPLITTER_ARENA().count<model::audioliste>(), 2u);
  scan();
  EXPECT_EQ(model::SPLITTER_ARENA().count<model::audioliste>(), 2u);
  // The session reset leaves the splitter's list alone.
  model::RESET_VARIABLEN();
  ASSERT_NE(model::ANF_SPLITTER_ZEIGER, nullptr);
  EXPECT_EQ(model::ANF_SPLITTER_ZEIGER->NEXT->PFAD, src_ + "B.wav");
}

}  // namespace
