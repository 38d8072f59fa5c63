// The offline-media search over a real folder tree: depth-first order,
// hidden folders, a symbolic-link loop, the media-folder rule, the file
// dialog and the placeholder link.
#include <gtest/gtest.h>

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "model/konstanten.h"
#include "model/listen.h"
#include "model/offline_search.h"
#include "support/recording_ui.h"

// environ is passed to posix_spawnp so sox runs with the test's own environment, including the
// PATH it is looked up on.
extern char** environ;

using namespace model;
namespace fs = std::filesystem;

namespace {

// A short mono broadcast WAV made by sox (its absence fails the test).
void make_wav(const std::string& path, int channels = 1) {
  // The parent folders are made first, so sox only has to write the file.
  fs::create_directories(fs::path(path).parent_path());
  const std::string ch = std::to_string(channels);
  std::vector<std::string> args = {"sox", "-n", "-r", "48000", "-c", ch, "-b", "24",
                                   path,  "synth", "0.1", "sine", "440"};
  std::vector<char*> argv;
  // posix_spawnp needs mutable char pointers. args owns the strings and must outlive argv, which
  // is closed by the null entry the call requires.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawnp(&pid, "sox", nullptr, nullptr, argv.data(), environ), 0)
      << "sox is needed to make test media";
  int status = 0;
  // Waiting for the child ensures the file is complete before use. The exit status separates a sox
  // failure from a missing sox.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "sox failed for " << path;
}

class OfflineSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    RESET_VARIABLEN();
    // mkdtemp fills in the XXXXXX in place, so the template must be a writable array. The trailing
    // slash added next lets every path be built by plain concatenation.
    char tmpl[] = "/tmp/qv_offline_XXXXXX";
    root_ = mkdtemp(tmpl);
    root_ += "/";
    // Both flags are process-wide, so each test starts with subfolder and file search on, and
    // TearDown puts them back.
    LOOKINSUBFOLDERS = true;
    SEARCHFILES = true;
  }
  void TearDown() override {
    RESET_VARIABLEN();
    SEARCHFILES = false;
    LOOKINSUBFOLDERS = true;
    DUMMYST.clear();
    EXT.clear();
    // remove_all deletes the links in A without following them, so the loop link does not carry
    // the removal outside root_.
    fs::remove_all(root_);
  }

  // root/
  //   .hidden/a.wav          hidden: never searched
  //   A/loop -> root         a link back up the tree
  //   A/self -> A
  //   B/C/a.wav              first in depth-first order
  //   B/a.txt
  //   D/a.wav                nearer the top, but later in the walk
  void make_tree() {
    make_wav(root_ + ".hidden/a.wav");
    fs::create_directories(root_ + "A");
    // loop points back at the root, so a walk that followed links would never end. The tests
    // expect the search to finish and still name B/C/a.wav.
    fs::create_directory_symlink(root_, root_ + "A/loop");
    fs::create_directory_symlink(root_ + "A", root_ + "A/self");
    make_wav(root_ + "B/C/a.wav");
    // a.txt has the same stem as the wav files; the Indexed case finds it by its own name.
    std::ofstream(root_ + "B/a.txt") << "not audio";
    make_wav(root_ + "D/a.wav");
  }

  // Appends a record to the global audio list with the same current and original id and path,
  // marked OFFLINE so the search takes it up.
  static AUDIOZEIGER offline_record(int64_t id, const std::string& path) {
    AUDIOZEIGER a = nullptr;
    APPENDAUDIOFILE(ANFANG_DATEI_ZEIGER, a);
    a->ID = id;
    a->ORIGID = id;
    a->PFAD = path;
    a->ORIGPFAD = path;
    a->OFFLINE = 1;
    a->TYP = "AUDIO";
    return a;
  }

  std::string root_;
  testing_support::RecordingUi ui;
};

// Indexed: inside a FolderIndexScope whose index an earlier find made.
enum class Way { Subfolders, Forced, WholeSearch, Indexed };
// Gives gtest a readable name for each Way, used in failure messages and, through the lambda
// below, in the instantiated test names.
void PrintTo(Way w, std::ostream* os) {
  *os << (w == Way::Subfolders ? "Subfolders"
          : w == Way::Forced   ? "Forced"
          : w == Way::Indexed  ? "Indexed"
                               : "WholeSearch");
}

class FirstInWalk : public OfflineSearch, public ::testing::WithParamInterface<Way> {};

TEST_P(FirstInWalk, FindsTheFirstCandidateDepthFirst) {
  make_tree();
  // Only the file name of the old path matters: its folders do not exist below root_.
  std::string path = "/Volumes/Old/Show/a.wav";
  switch (GetParam()) {
    case Way::Subfolders:
      EXPECT_TRUE(SEARCH_IN_SHOWED_FOLDER(root_, path, false));
      break;
    case Way::Forced:
      // With subfolder search off, the true third argument still makes the search go down into
      // subfolders.
      LOOKINSUBFOLDERS = false;
      EXPECT_TRUE(SEARCH_IN_SHOWED_FOLDER(root_, path, true));
      break;
    case Way::WholeSearch: {
      // The whole search rewrites the record's PFAD, which is read back into path.
      AUDIOZEIGER a = offline_record(1, path);
      SEARCH_OFFLINE(root_, false);
      path = a->PFAD;
      break;
    }
    case Way::Indexed: {
      FolderIndexScope index;
      LOOKINSUBFOLDERS = false;
      std::string first = "/Volumes/Old/a.txt";
      EXPECT_TRUE(SEARCH_IN_SHOWED_FOLDER(root_, first, true));
      EXPECT_EQ(first, root_ + "B/a.txt");
      // A comes before B in the walk, so if the index saw this file the result would be A/a.wav
      // instead of B/C/a.wav.
      make_wav(root_ + "A/a.wav");  // after the walk: the index does not see it
      // NEWPATH is cleared so that only the second find's note is checked.
      NEWPATH.clear();
      EXPECT_TRUE(SEARCH_IN_SHOWED_FOLDER(root_, path, true));
      break;
    }
  }
  EXPECT_EQ(path, root_ + "B/C/a.wav");
  // NEWPATH collects the folders where files turned up below the chosen one, each closed by a
  // semicolon.
  EXPECT_EQ(NEWPATH, root_ + "B/C/;");
}

INSTANTIATE_TEST_SUITE_P(Ways, FirstInWalk,
                         ::testing::Values(Way::Subfolders, Way::Forced, Way::WholeSearch, Way::Indexed),
                         [](const auto& info) {
                           std::ostringstream os;
                           PrintTo(info.param, &os);
                           return os.str();
                         });

TEST_F(OfflineSearch, FileInTheFolderItselfComesFirst) {
  make_tree();
  make_wav(root_ + "a.wav");
  NEWPATH = "earlier/;";
  std::string path = "/Volumes/Old/a.wav";
  EXPECT_TRUE(SEARCH_IN_SHOWED_FOLDER(root_, path, false));
  // A file in the chosen folder itself wins over the deeper B/C/a.wav and adds nothing to NEWPATH,
  // which keeps its earlier note.
  EXPECT_EQ(path, root_ + "a.wav");
  EXPECT_EQ(NEWPATH, "earlier/;");
}

TEST_F(OfflineSearch, NoSubfoldersNoPlaceholderNoFind) {
  make_tree();
  std::string path = "/Volumes/Old/a.wav";
  LOOKINSUBFOLDERS = false;
  // With no subfolders and no forcing, only root_ itself is searched, and it holds no a.wav, so
  // path is left as it was.
  EXPECT_FALSE(SEARCH_IN_SHOWED_FOLDER(root_, path, false));
  EXPECT_EQ(path, "/Volumes/Old/a.wav");

  LOOKINSUBFOLDERS = true;
  SETDUMMY = true;
  // With SETDUMMY on, even a forced search with subfolders reports no find and leaves path alone,
  // though B/C/a.wav exists.
  EXPECT_FALSE(SEARCH_IN_SHOWED_FOLDER(root_, path, true));
  EXPECT_EQ(path, "/Volumes/Old/a.wav");

  SETDUMMY = false;
  std::string hidden_only = "/Volumes/Old/nothing.wav";
  EXPECT_FALSE(SEARCH_IN_SHOWED_FOLDER(root_, hidden_only, true));
  // nothing.wav exists nowhere, so the failed search adds nothing to NEWPATH.
  EXPECT_TRUE(NEWPATH.empty());
}

// The record's media folder, found again below the chosen folder, is tried
// before the chosen folder and its whole tree.
TEST_F(OfflineSearch, MediaFolderOfThePathIsTriedFirst) {
  make_tree();
  make_wav(root_ + "Audio Files/Reel1/a.wav");
  make_wav(root_ + "Audio/Show/Audio Files/b.wav");
  make_wav(root_ + "B/b.wav");
  // B/C/a.wav also matches by name, but the record's Audio Files/Reel1 folder, present below
  // root_, is looked in first.
  AUDIOZEIGER a = offline_record(1, "/Volumes/Old/Show/Audio Files/Reel1/a.wav");
  // "/Audio/" is tried before "/Audio Files/".
  AUDIOZEIGER b = offline_record(2, "/Volumes/Old/Audio/Show/Audio Files/b.wav");
  AUDIOZEIGER c = offline_record(3, "/Volumes/Old/Media/c.wav");  // found nowhere
  // Progress is reported per record from this count: 1*100/3 = 33, 2*100/3 = 66, 3*100/3 = 100.
  AUDIODATEIANZAHL = 3;

  SEARCH_OFFLINE(root_, false);

  EXPECT_EQ(a->PFAD, root_ + "Audio Files/Reel1/a.wav");
  EXPECT_EQ(b->PFAD, root_ + "Audio/Show/Audio Files/b.wav");
  // A record found nowhere keeps its old path.
  EXPECT_EQ(c->PFAD, "/Volumes/Old/Media/c.wav");
  // Found directly in the media folder: nothing noted.
  EXPECT_TRUE(NEWPATH.empty());
  EXPECT_EQ(ui.progress_values, (std::vector<int>{33, 66, 100}));
}

TEST_F(OfflineSearch, FoundFilesComeOnlineThroughTheHeaderRead) {
  make_tree();
  make_wav(root_ + "E/st.wav", 2);
  AUDIOZEIGER a = offline_record(1, "/Volumes/Old/a.wav");
  AUDIOZEIGER st = offline_record(2, "/Volumes/Old/st.wav");
  AUDIOZEIGER gone = offline_record(3, "/Volumes/Old/gone.wav");
  // A record with neither a current nor an original path comes out of the search typed REGION.
  AUDIOZEIGER region = offline_record(4, "");
  region->ORIGPFAD = "";

  SEARCH_OFFLINE(root_, false);

  EXPECT_EQ(a->OFFLINE, 0);
  EXPECT_EQ(a->CHANNELS, 1);
  EXPECT_EQ(a->RATE, 48000);
  EXPECT_EQ(st->OFFLINE, 0);
  EXPECT_EQ(st->CHANNELS, 2);
  EXPECT_EQ(gone->OFFLINE, 1);
  EXPECT_EQ(region->TYP, "REGION");
  // a and st come online, gone stays offline, and the region record counts in neither.
  // ALLFILESPACE sums every record's FILESIZE, the offline and region ones included.
  EXPECT_EQ(ONLINE_FILES, 2);
  EXPECT_EQ(MONO_FILE, 1);
  EXPECT_EQ(STEREO_FILE, 1);
  EXPECT_EQ(OFFLINE_FILES, 1);
  EXPECT_EQ(STEREOFILESPACE, st->FILESIZE);
  EXPECT_EQ(ALLFILESPACE, a->FILESIZE + st->FILESIZE + gone->FILESIZE + region->FILESIZE);
  // The folder of st.wav, the later record, stands before the folder of the earlier a.wav.
  EXPECT_EQ(NEWPATH, root_ + "E/;" + root_ + "B/C/;");
  EXPECT_NE(std::find(ui.panel0.begin(), ui.panel0.end(), "offline: /Volumes/Old/gone.wav"),
            ui.panel0.end());
  EXPECT_NE(std::find(ui.panel0.begin(), ui.panel0.end(), "online: " + root_ + "B/C/a.wav"),
            ui.panel0.end());
}

TEST_F(OfflineSearch, AskingShowsTheDialogOnlyForMissingFiles) {
  make_wav(root_ + "here.wav");
  make_wav(root_ + "chosen.wav");
  EXT = ".wav";
  AUDIOZEIGER here = offline_record(1, root_ + "here.wav");
  AUDIOZEIGER missing = offline_record(2, "/Volumes/Old/missing.wav");
  // The recording UI answers the next file dialog with this path. The next test queues none and
  // sees the search stop.
  ui.chosen_files.push_back(root_ + "chosen.wav");

  SEARCH_OFFLINE(root_, true);

  ASSERT_EQ(ui.file_dialogs.size(), 1u);
  EXPECT_EQ(ui.file_dialogs[0].title, "show file: missing.wav");
  // The filter is a description and a pattern, each closed by a zero byte, so all 20 bytes are
  // compared, embedded zeros included.
  EXPECT_EQ(ui.file_dialogs[0].filter, std::string("Audio (*.wav)\0*.wav\0", 20));
  EXPECT_EQ(ui.file_dialogs[0].folder, "*.*");
  EXPECT_EQ(here->OFFLINE, 0);
  EXPECT_EQ(missing->PFAD, root_ + "chosen.wav");
  EXPECT_EQ(missing->OFFLINE, 0);
  EXPECT_FALSE(BreakFlag);
}

TEST_F(OfflineSearch, CancelledDialogStopsTheSearchAndLeavesBreakFlagToTheCaller) {
  AUDIOZEIGER first = offline_record(1, "/Volumes/Old/one.wav");
  AUDIOZEIGER second = offline_record(2, "/Volumes/Old/two.wav");
  // The second record's current path differs from its original, so any change to it would show.
  second->PFAD = "/Volumes/Old/linked-before.wav";

  SEARCH_OFFLINE(root_, true);

  EXPECT_TRUE(BreakFlag);
  EXPECT_EQ(ui.file_dialogs.size(), 1u);
  EXPECT_EQ(first->PFAD, "/Volumes/Old/one.wav");
  EXPECT_EQ(second->PFAD, "/Volumes/Old/linked-before.wav");  // not reached
  // The stop comes before the counters are filled, so OFFLINE_FILES stays 0.
  EXPECT_EQ(OFFLINE_FILES, 0);
  // BreakFlag is global; clearing it keeps later tests from starting in the stopped state.
  BreakFlag = false;
}

TEST_F(OfflineSearch, PlaceholderLinksEveryOfflineFileAndUndoesLater) {
  // DUMMYST names the placeholder file that every offline record is pointed at while SETDUMMY is
  // on.
  DUMMYST = root_ + "DUMMY.WAV";
  make_wav(DUMMYST);
  make_wav(root_ + "a.wav");
  AUDIOZEIGER a = offline_record(1, "/Volumes/Old/a.wav");
  AUDIOZEIGER b = offline_record(2, "/Volumes/Old/b.wav");
  AUDIODATEIANZAHL = 2;

  SETDUMMY = true;
  SEARCH = true;
  SEARCH_OFFLINE(root_, false);

  // The placeholder is appended once, after b. a and b take its path and id while staying OFFLINE.
  ASSERT_NE(b->NEXT, nullptr);  // the placeholder, registered once
  AUDIOZEIGER dummy = b->NEXT;
  EXPECT_EQ(dummy->NEXT, nullptr);
  EXPECT_EQ(dummy->PFAD, DUMMYST);
  for (AUDIOZEIGER r : {a, b}) {
    EXPECT_EQ(r->PFAD, DUMMYST);
    EXPECT_EQ(r->ID, dummy->ID);
    EXPECT_EQ(r->OFFLINE, 1);
  }
  EXPECT_EQ(std::count(ui.panel0.begin(), ui.panel0.end(), "online: " + DUMMYST), 2);

  // Without the placeholder the loaded path and id come back and the
  // search runs again.
  SETDUMMY = false;
  // With SETDUMMY off, the records go back to their loaded path and id and are searched again: a
  // is found at root_, while b, found nowhere, keeps its old path.
  SEARCH_OFFLINE(root_, false);
  SEARCH = false;
  EXPECT_EQ(a->PFAD, root_ + "a.wav");
  EXPECT_EQ(a->ID, 1);
  EXPECT_EQ(a->OFFLINE, 0);
  EXPECT_EQ(b->PFAD, "/Volumes/Old/b.wav");
  EXPECT_EQ(b->ID, 2);
}

}  // namespace

namespace {

// The folder's own entries, as a search without and with the scope's
// listing finds them: the listing may only spare the disk a question whose
// answer is no.
class FolderListing : public OfflineSearch {};

TEST_F(FolderListing, FindsWhatTheDiskFinds) {
  LOOKINSUBFOLDERS = false;
  std::ofstream(root_ + "take.wav") << "x";
  std::ofstream(root_ + "Mixed Case.WAV") << "x";
  std::ofstream(root_ + "\xC3\xA4nderung.wav") << "x";  // a name beyond ASCII
  fs::create_directory(root_ + "folder.wav");
  fs::create_symlink(root_ + "take.wav", root_ + "link.wav");
  fs::create_symlink(root_ + "gone.wav", root_ + "dangling.wav");
  // The names cover case variants, a name beyond ASCII, a folder and links with a .wav name, and
  // names that are no file at all. Each result with the scope must equal the one without.
  const std::vector<std::string> names = {"take.wav",   "Mixed Case.WAV", "mixed case.wav", "\xC3\xA4nderung.wav",
                                          "folder.wav", "link.wav",       "dangling.wav",   "absent.wav",
                                          ".",          "..",             ""};
  auto search = [&](const std::string& name) {
    std::string path = "/Volumes/Old/" + name;
    const bool found = SEARCH_IN_SHOWED_FOLDER(root_, path, false);
    return std::make_pair(found, path);
  };
  std::vector<std::pair<bool, std::string>> outside;
  for (const std::string& n : names) outside.push_back(search(n));
  // The results without the scope are taken first, so the disk's answers are the reference for the
  // listed ones.
  FolderIndexScope scope;
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(search(names[i]), outside[i]) << names[i];
  EXPECT_TRUE(outside[0].first);
  EXPECT_TRUE(outside[5].first);   // a link to a file
  EXPECT_FALSE(outside[4].first);  // a folder of the name
  EXPECT_FALSE(outside[7].first);
}

// A folder that cannot be listed but can be entered is asked name by name.
TEST_F(FolderListing, FolderThatCannotBeListedIsAskedPerName) {
  // The superuser ignores permission bits, so the folder would be listable and the test would
  // prove nothing.
  if (geteuid() == 0) GTEST_SKIP() << "the superuser lists every folder";
  LOOKINSUBFOLDERS = false;
  const std::string closed = root_ + "closed/";
  fs::create_directory(closed);
  std::ofstream(closed + "take.wav") << "x";
  // With only owner execute, the folder can be entered and a named file reached, but it cannot be
  // listed.
  fs::permissions(closed, fs::perms::owner_exec);
  FolderIndexScope scope;
  std::string path = "/Volumes/Old/take.wav";
  // The search still finds the file by asking for its name.
  EXPECT_TRUE(SEARCH_IN_SHOWED_FOLDER(closed, path, false));
  // Full permissions come back so TearDown can remove the folder.
  fs::permissions(closed, fs::perms::owner_all);
}

}  // namespace
