// What a killed save leaves: its hidden temporary files beside the target
// (".<name>.tmp-XXXXXX") and in the media folder (".new.tmp-XXXXXX", files
// and the private folders of a converter's output). The next save of the
// target removes them; a temporary file a running save holds (in this
// process or another) stays, and so does everything that only looks like
// one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "one_take_list.h"
#include "formats/edl/aes31_read.h"
#include "formats/edl/aes31_write.h"
#include "formats/protools/ptx_save.h"
#include "model/konstanten.h"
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
// characters, another target's name, and a folder holding a folder stay.
TEST(StaleTemps, OnlyWhatNoRunningSaveHoldsGoes) {
  TempDir dir;
  const std::string f = dir.path() + "/";
  put(f + ".new.tmp-Ab3dE9"), put(f + ".new.tmp-000000"), put(f + ".new.tmp-Cv8Lq2/new.wav");
  put(f + ".new.tmp-Ab3dE"), put(f + ".new.tmp-Ab3dE9x"), put(f + ".new.tmp-Ab-dE9"), put(f + "new.tmp-Ab3dE9"),
      put(f + ".old.tmp-Ab3dE9"), put(f + ".new.tmp-Nested/inner/new.wav");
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

  std::vector<std::string> removed = REMOVE_STALE_TEMPS(dir.path(), ".new.tmp-");
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed, (std::vector<std::string>{f + ".new.tmp-000000", f + ".new.tmp-Ab3dE9", f + ".new.tmp-Cv8Lq2"}));
  EXPECT_EQ(testing_support::FilesIn(dir.path()), kept);
  EXPECT_TRUE(fs::exists(f + ".new.tmp-Nested/inner/new.wav"));
  EXPECT_TRUE(fs::exists(mine));
  EXPECT_TRUE(fs::exists(my_folder + "/new.wav"));
  EXPECT_TRUE(fs::exists(theirs));
  ::close(held);
  ::close(held_folder);
  // Let go, they are left-overs like the others.
  EXPECT_EQ(REMOVE_STALE_TEMPS(dir.path(), ".new.tmp-").size(), 2u);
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

TEST_F(StaleTempsOfASave, ASaveWithoutMediaStepsRemovesThoseBesideItsTarget) {
  const std::string beside = put(dir.file(".plain.adl.tmp-Zz9Yy8"));
  HeldElsewhere other(dir.file(".plain.adl.tmp-Runs02"));
  ASSERT_TRUE(other.held());
  ui.save_files.push_back(dir.file("plain.adl"));
  ASSERT_EQ(edl::SAVE_AES31(), frame::Outcome::Done);
  EXPECT_TRUE(fs::exists(dir.file("plain.adl")));
  EXPECT_FALSE(fs::exists(beside));
  EXPECT_TRUE(fs::exists(dir.file(".plain.adl.tmp-Runs02")));
}

}  // namespace
