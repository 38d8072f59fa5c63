// What a killed save leaves: its hidden temporary files beside the target
// (".<name>.tmp-XXXXXX") and in the media folder (".new.tmp-XXXXXX", files
// and the private folders of a converter's output). The next save of the
// target removes them; a temporary file a running save holds (in this
// process or another) stays, and so does everything that only looks like
// one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "adl_text.h"
#include "one_take_list.h"
#include "formats/edl/aes31_read.h"
#include "formats/edl/aes31_write.h"
#include "formats/protools/ptx_save.h"
#include "model/konstanten.h"
#include "model/save_journal.h"
#include "model/save_ledger.h"
#include "model/save_target.h"
#include "support/media_tools.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

using namespace model;
using testing_support::RecordingUi;
using testing_support::TempDir;

namespace {

namespace fs = std::filesystem;

// A file that another process holds as a running save holds its temporary
// file (an exclusive lock on it) until the object goes.
class HeldElsewhere {
 public:
  explicit HeldElsewhere(const std::string& path) {
    int ready[2], done[2];
    if (::pipe(ready) != 0 || ::pipe(done) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      // Only its own lock: none of the test's descriptors (its held files,
      // the other ends of the pipes) stays open here.
      for (int fd = 3; fd < 1024; ++fd)
        if (fd != ready[1] && fd != done[0]) ::close(fd);
      const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0600);
      char c = (fd >= 0 && ::flock(fd, LOCK_EX) == 0) ? 'y' : 'n';
      (void)!::write(ready[1], &c, 1);
      (void)!::read(done[0], &c, 1);  // until the test lets it go
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(done[0]);
    done_ = done[1];
    char c = 'n';
    held_ = ::read(ready[0], &c, 1) == 1 && c == 'y';
    ::close(ready[0]);
  }
  ~HeldElsewhere() {
    if (done_ >= 0) ::close(done_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  int done_ = -1;
  bool held_ = false;
};

std::string put(const std::string& path, const std::string& bytes = "partial") {
  fs::create_directories(fs::path(path).parent_path());
  testing_support::write_file(path, bytes);
  return path;
}

// REMOVE_STALE_TEMPS over a folder of every kind of entry: what a killed
// save left (files, a converter's folder with its output) goes; a file held
// by this process or another, a link, a name of another length or
// characters, another target's name, a folder holding a folder, and a
// folder of the user's that only has a temporary folder's name (a file of
// another name in it, or a second file beside a converter's) stay, with
// what they hold.
TEST(StaleTemps, OnlyWhatNoRunningSaveHoldsGoes) {
  TempDir dir;
  const std::string f = dir.path() + "/";
  put(f + ".new.tmp-Ab3dE9"), put(f + ".new.tmp-000000"), put(f + ".new.tmp-Cv8Lq2/new.wav");
  put(f + ".new.tmp-Ab3dE"), put(f + ".new.tmp-Ab3dE9x"), put(f + ".new.tmp-Ab-dE9"), put(f + "new.tmp-Ab3dE9"),
      put(f + ".old.tmp-Ab3dE9"), put(f + ".new.tmp-Nested/inner/new.wav");
  put(f + ".new.tmp-User01/notes.txt", "the user's"), put(f + ".new.tmp-Two002/new.wav"),
      put(f + ".new.tmp-Two002/new.bak", "the user's");
  fs::create_symlink(f + ".new.tmp-Ab3dE9", f + ".new.tmp-Link01");
  std::string mine = f + ".new.tmp-XXXXXX";
  const int held = MAKE_HELD_TEMP_FILE(mine, 0600);
  ASSERT_GE(held, 0);
  std::string my_folder = f + ".new.tmp-XXXXXX";
  const int held_folder = MAKE_HELD_TEMP_FOLDER(my_folder);
  ASSERT_GE(held_folder, 0);
  put(my_folder + "/new.wav");
  const std::string theirs = f + ".new.tmp-Theirs";
  HeldElsewhere other(theirs);
  ASSERT_TRUE(other.held());
  std::vector<std::string> kept = testing_support::FilesIn(dir.path());
  kept.erase(std::remove_if(kept.begin(), kept.end(),
                            [](const std::string& n) {
                              return n == ".new.tmp-000000" || n == ".new.tmp-Ab3dE9" || n == ".new.tmp-Cv8Lq2";
                            }),
             kept.end());
  ASSERT_EQ(kept.size(), testing_support::FilesIn(dir.path()).size() - 3);

  std::vector<std::string> removed = REMOVE_STALE_TEMPS(dir.path(), ".new.tmp-", TempKinds::FilesAndConverterFolders);
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed, (std::vector<std::string>{f + ".new.tmp-000000", f + ".new.tmp-Ab3dE9", f + ".new.tmp-Cv8Lq2"}));
  EXPECT_EQ(testing_support::FilesIn(dir.path()), kept);
  EXPECT_TRUE(fs::exists(f + ".new.tmp-Nested/inner/new.wav"));
  EXPECT_EQ(testing_support::ReadFile(f + ".new.tmp-User01/notes.txt"), "the user's");
  EXPECT_EQ(testing_support::ReadFile(f + ".new.tmp-Two002/new.bak"), "the user's");
  EXPECT_TRUE(fs::exists(f + ".new.tmp-Two002/new.wav"));
  EXPECT_TRUE(fs::exists(mine));
  EXPECT_TRUE(fs::exists(my_folder + "/new.wav"));
  EXPECT_TRUE(fs::exists(theirs));
  ::close(held);
  ::close(held_folder);
  // Let go, they are left-overs like the others.
  EXPECT_EQ(REMOVE_STALE_TEMPS(dir.path(), ".new.tmp-", TempKinds::FilesAndConverterFolders).size(), 2u);
}

// The saves: a list with one take, saved as a Pro Tools session with "Copy
// all" into a project folder of the target's name (the session file
// beside its media folder) and as an AES31 list without media steps. A
// killed save's temporary files beside the target and in the media folder
// are gone after the next save of the target; those a running save holds
// stay. (They stayed for good.)
class StaleTempsOfASave : public ::testing::Test {
 protected:
  void SetUp() override {
    RESET_VARIABLEN();
    EXPORT_ONLY_USED_FILES = false;
    MARKERTOCLIP = false;
    testing_support::OneTakeList made;
    ASSERT_TRUE(made.make(dir)) << "sox is needed";
    take = made.take;
    list = made.list;
    ui.open_files.push_back(std::vector<std::string>{list});
    ASSERT_EQ(edl::LOAD_AES31(), frame::Outcome::Done);
  }
  void TearDown() override {
    RESET_VARIABLEN();
    COPYALL = false;
    MARKERTOCLIP = true;
  }
  TempDir dir;
  RecordingUi ui;
  std::string take, list;
};

TEST_F(StaleTempsOfASave, TheNextSaveOfTheTargetRemovesThem) {
  // The project folder of out.ptx is out/, its media folder out/Audio Files.
  const std::string project = dir.file("out") + "/";
  const std::string media = project + "Audio Files/";
  const std::string beside = put(project + ".out.ptx.tmp-K1ll3d");
  const std::string copy = put(media + ".new.tmp-Qw3rty", std::string(5000, 'p'));
  const std::string converter = put(media + ".new.tmp-Mxf001/new.wav");
  std::string running = media + ".new.tmp-XXXXXX";
  const int held = MAKE_HELD_TEMP_FILE(running, 0600);
  ASSERT_GE(held, 0);
  HeldElsewhere other(project + ".out.ptx.tmp-Runs01");
  ASSERT_TRUE(other.held());
  const std::string another_target = put(project + ".other.ptx.tmp-K1ll3d");

  ui.on_options = [](const OptionsRequest&) { COPYALL = true; };
  ui.save_files.push_back(dir.file("out.ptx"));
  ASSERT_EQ(protools::SAVE_PTX_SESSION(), frame::Outcome::Done);
  ::close(held);

  EXPECT_TRUE(fs::exists(project + "out.ptx"));
  EXPECT_TRUE(fs::exists(media + "take.wav"));
  EXPECT_FALSE(fs::exists(beside));
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_FALSE(fs::exists(fs::path(converter).parent_path()));
  EXPECT_TRUE(fs::exists(running));
  EXPECT_TRUE(fs::exists(project + ".out.ptx.tmp-Runs01"));
  EXPECT_TRUE(fs::exists(another_target));
}

// Beside the target a save makes temporary files only: a folder of that
// name, the user's, stays with what it holds, an empty one too. (A folder
// of the name went with its files.)
TEST_F(StaleTempsOfASave, ASaveWithoutMediaStepsRemovesThoseBesideItsTarget) {
  const std::string beside = put(dir.file(".plain.adl.tmp-Zz9Yy8"));
  HeldElsewhere other(dir.file(".plain.adl.tmp-Runs02"));
  ASSERT_TRUE(other.held());
  const std::string users = put(dir.file(".plain.adl.tmp-Mine01/notes.txt"), "the user's");
  fs::create_directories(dir.file(".plain.adl.tmp-Empty1"));
  ui.save_files.push_back(dir.file("plain.adl"));
  ASSERT_EQ(edl::SAVE_AES31(), frame::Outcome::Done);
  EXPECT_TRUE(fs::exists(dir.file("plain.adl")));
  EXPECT_FALSE(fs::exists(beside));
  EXPECT_TRUE(fs::exists(dir.file(".plain.adl.tmp-Runs02")));
  EXPECT_EQ(testing_support::ReadFile(users), "the user's");
  EXPECT_TRUE(fs::is_directory(dir.file(".plain.adl.tmp-Empty1")));
}

// A save killed (SIGKILL) in a child process while the split writes the
// channel files of a large stereo take, then one more save of the list:
// nothing of the killed save is left (its temporary channel files, its
// session file's temporary file, its journal, its folders), and no project
// folder holds half a save. A second save with the split takes the
// project folder's number again and holds a whole save in it; one without
// media steps leaves no project folder at all; a Pro Tools save, whose
// project folder is named after its target, finds its folder cleaned by
// its next save. (The killed save's "reel#1" kept the temporary files of
// the split for good, and the next save went on to "reel#2".)
class KilledSave : public ::testing::Test {
 protected:
  void SetUp() override {
    RESET_VARIABLEN();
    EXPORT_ONLY_USED_FILES = false;
    MARKERTOCLIP = false;
    dir_ = std::make_unique<TempDir>();
    TempDir& dir = *dir_;
    // A stereo take of 16 MiB of samples, sparse (made at once): the
    // split reads and writes it block by block.
    const uint32_t data = 16u << 20;
    const std::string head = testing_support::RiffBuilder()
                                 .chunk("fmt ", testing_support::fmt_body(1, 2, 48000, 16))
                                 .lying_chunk("data", data, "")
                                 .bytes_with_size(4 + 24 + 8 + data);
    const std::string big = dir.write("big.wav", head);
    fs::resize_file(big, head.size() + data);
    testing_support::Adl a;
    a.tracks = {"Dlg"};
    a.sources = {testing_support::Adl::source(1, "URL:file://localhost/" + big)};
    a.events = {testing_support::Adl::event(1, 1, "1", "00.00.00.00/0000", "00.00.00.00/0000", "00.00.01.00/0000")};
    const std::string list = dir.write("reel.adl", a.text());
    ui.open_files.push_back(std::vector<std::string>{list});
    ASSERT_EQ(edl::LOAD_AES31(), frame::Outcome::Done);
  }
  void TearDown() override {
    RESET_VARIABLEN();
    SPLIT = false;
    MARKERTOCLIP = true;
  }

  // Runs the save to target in a child process and kills it there once
  // the split has written its first block of the channel files (the child
  // stops in the pump after it and tells). True when it was killed so.
  bool killed_during_split(const std::function<frame::Outcome()>& save, const std::string& target) {
    int told[2];
    if (::pipe(told) != 0) return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(told[0]);
      RecordingUi child;
      bool splitting = false;
      child.on_status = [&](int panel, const std::string& text) {
        if (panel == 0 && text.rfind("split 0 ", 0) == 0) splitting = true;
      };
      child.on_pump = [&](int) {
        if (!splitting) return;
        const char c = 'k';
        (void)!::write(told[1], &c, 1);
        for (;;) ::pause();
      };
      child.save_files.push_back(target);
      save();
      ::_exit(0);  // not stopped in the split: the parent reads nothing
    }
    ::close(told[1]);
    char c = 0;
    const bool stopped = pid > 0 && ::read(told[0], &c, 1) == 1;
    ::close(told[0]);
    if (pid <= 0) return false;
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return stopped && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

  // A folder of its own for each save and the one after it.
  std::unique_ptr<TempDir> dir_;
  RecordingUi ui;
};

TEST_F(KilledSave, NothingOfItIsLeftAfterTheNextSave) {
  const auto aes31 = [] { return edl::SAVE_AES31(); };
  const auto ptx = [] { return protools::SAVE_PTX_SESSION(); };
  struct Row {
    const char* name;
    std::function<frame::Outcome()> killed, next;
    const char* target;    // of both saves
    bool split_next;       // whether the next save splits too
    const char* project;   // the killed save's project folder
    std::vector<std::string> after;  // every path below the folder after the next save
  };
  const std::vector<std::string> list = {"big.wav", "reel.adl"};
  auto with = [&list](std::vector<std::string> more) {
    more.insert(more.end(), list.begin(), list.end());
    std::sort(more.begin(), more.end());
    return more;
  };
  const std::vector<Row> rows = {
      {"AES31 with the split, then again", aes31, aes31, "o.adl", true, "reel#1/",
       with({"reel#1/", "reel#1/Audio Files/", "reel#1/Audio Files/big#1.wav", "reel#1/Audio Files/big#2.wav",
             "reel#1/o.adl"})},
      {"AES31 with the split, then without media steps", aes31, aes31, "o.adl", false, "reel#1/", with({"o.adl"})},
      {"Pro Tools with the split, then again", ptx, ptx, "out.ptx", true, "out/",
       with({"out/", "out/Audio Files/", "out/Audio Files/big#1.wav", "out/Audio Files/big#2.wav", "out/out.ptx"})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    const TempDir& dir = *dir_;
    SPLIT = true;
    const std::string target = dir.file(row.target);
    ASSERT_TRUE(killed_during_split(row.killed, target));
    // The kill left the split's temporary files in the project folder.
    const std::string media = dir.file(std::string(row.project) + "Audio Files");
    int temps = 0;
    for (const std::string& name : testing_support::FilesIn(media))
      if (name.rfind(".new.tmp-", 0) == 0) ++temps;
    ASSERT_EQ(temps, 2) << "the killed save left " << testing_support::FilesIn(media).size() << " files in " << media;

    SPLIT = row.split_next;
    ui.save_files.push_back(target);
    ASSERT_EQ(row.next(), frame::Outcome::Done);
    EXPECT_EQ(testing_support::PathsBelow(dir.path()), row.after);
  }
}

// The sweep of a killed save's project folder, through the journal the
// save kept there (SaveJournal, whose end a kill never reaches): the files
// and folders it names as made go, and the temporary files of its
// patterns, the folder too once empty; a file the user put under one of
// their names since (the file system may give it the inode again), a file
// beside them, what lies outside the folder, and everything in a folder a
// running save holds stay.
TEST(SweepOfKilledSaves, OnlyWhatTheJournalNamesAsMadeGoes) {
  enum class Then { Nothing, UsersFiles, ARunningSave };
  for (const Then then : {Then::Nothing, Then::UsersFiles, Then::ARunningSave}) {
    SCOPED_TRACE(static_cast<int>(then));
    TempDir dir;
    const std::string p = dir.file("reel#1");
    const std::string media = p + "/Audio Files/";
    const std::string outside = put(dir.file("outside.wav"));
    ASSERT_TRUE(MAKE_SAVE_FOLDER(p));
    {
      SaveJournal killed;
      ASSERT_TRUE(killed.open(p));
      killed.note_folder(p);
      ASSERT_TRUE(MAKE_SAVE_FOLDER(media));
      killed.note_folder(media);
      for (const char* f : {"take#1.wav", "take#2.wav"}) killed.note_file(put(media + f));
      killed.note_temp(put(p + "/.o.adl.tmp-Abc123"));
      killed.note_temp(put(media + ".new.tmp-Qwe123"));
      killed.note_file(outside);
    }
    std::vector<std::string> after;
    SaveJournal running;
    switch (then) {
      case Then::Nothing: break;
      case Then::UsersFiles:
        fs::remove(media + "take#2.wav");
        put(media + "take#2.wav", "the user's");
        put(p + "/notes.txt", "the user's");
        after = {"outside.wav", "reel#1/", "reel#1/Audio Files/", "reel#1/Audio Files/take#2.wav", "reel#1/notes.txt"};
        break;
      case Then::ARunningSave: ASSERT_TRUE(running.open(p)); break;
    }
    if (then != Then::ARunningSave) {
      if (after.empty()) after = {"outside.wav"};
    } else {
      after = testing_support::PathsBelow(dir.path());
    }
    // The sweep of the source's project folders ("reel#" and a number).
    SWEEP_PROJECT_FOLDERS_OF(dir.file("reel.adl"));
    EXPECT_EQ(testing_support::PathsBelow(dir.path()), after);
    if (then == Then::UsersFiles) {
      EXPECT_EQ(testing_support::ReadFile(media + "take#2.wav"), "the user's");
    }
  }
}

}  // namespace
