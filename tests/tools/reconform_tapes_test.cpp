// The reconform window's opening (tapes of the checked tracks), the folder
// scan and the B-roll rename.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/arena.h"
#include "model/konstanten.h"
#include "reconform_fixture.h"
#include "support/media_tools.h"
#include "support/temp_dir.h"
#include "tools/reconform.h"

using namespace model;
using testing_support::ReconformTest;
using testing_support::TempDir;

namespace {

class Tapes : public ReconformTest {};

TEST_F(Tapes, OneTapePerFileInFirstUseOrder) {
  // Only this file carries a tape and a tag: the tape reads back as the last part of "/Tapes/T7"
  // and the tag as the part after the backslash, which is why both are checked on the tape of
  // A.wav.
  AUDIOZEIGER a = file("/rec/Day 1/A.wav", 100, 0, 10, 20, "/Tapes/T7", "Tags\\SC12");
  AUDIOZEIGER b = file("/rec/B.wav", 200, 0, 30, 40);
  AUDIOZEIGER c = file("/rec/C.wav", 300, 0, 50, 60);
  TRACKZEIGER t1 = track("Dialog");
  TRACKZEIGER t2 = track("Boom");
  TRACKZEIGER t3 = track("Music");  // not checked
  // B is used before A on the first checked track, so first-use order gives B, A, C, not the order
  // the files were made in.
  clip(t1, b, 0, 10, 0);
  clip(t1, a, 10, 10, 0);
  clip(t2, a, 0, 10, 0);
  clip(t2, c, 10, 10, 0);
  // Music is not passed to the opening, so D.wav must not become a tape; the count of 3 proves it.
  clip(t3, file("/rec/D.wav"), 0, 10, 0);

  EXPECT_EQ(tools::RECONFORM_OPEN({t1, t2}), 3);
  auto tapes = tools::RECONFORM_TAPES();
  ASSERT_EQ(tapes.size(), 3u);
  EXPECT_EQ(tapes[0]->DATEINAME, "B.wav");
  EXPECT_EQ(tapes[1]->DATEINAME, "A.wav");
  EXPECT_EQ(tapes[2]->DATEINAME, "C.wav");
  // Tape numbers count from 1 in list order: B is 1, A is 2, C is 3.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(tapes[i]->BANDINDEX, i + 1);
  EXPECT_EQ(tapes[1]->DATEIID, a->ID);
  EXPECT_EQ(tapes[1]->TAPE, "T7");
  EXPECT_EQ(tapes[1]->TAG, "SC12");
  EXPECT_EQ(tapes[1]->MININ, 10);
  EXPECT_EQ(tapes[1]->MAXOUT, 20);
  EXPECT_EQ(tapes[1]->TIMESTAMP, 100);
  EXPECT_FALSE(BAND_OFFLINE);

  // A fourth clip of a known file adds nothing.
  clip(t2, b, 30, 10, 0);
  // A search of one track only appends files not yet seen, so the global counter stays at the last
  // number given, 3.
  tools::SEARCH_RECONFORM_TAPES(t2);
  EXPECT_EQ(BANDINDEX, 3);
  EXPECT_EQ(tools::RECONFORM_TAPES().size(), 3u);
  // The later search leaves the checked tracks as the opening stored them, t2 not added a second
  // time.
  EXPECT_EQ(tools::RECONFORM_CHECKED_TRACKS(), (std::vector<TRACKZEIGER>{t1, t2}));
}

// The tape tests need nothing beyond the shared fixture; the subclass only gives them their own
// suite name.
TEST_F(Tapes, OfflineFileAndMissingRecord) {
  AUDIOZEIGER a = file("/rec/A.wav", 100, 0, 10, 20);
  AUDIOZEIGER off = file("/rec/Off.wav", 5, 0, 1, 2);
  off->OFFLINE = 1;
  TRACKZEIGER t = track("Dialog");
  clip(t, a, 0, 10, 0);
  EXPECT_EQ(tools::RECONFORM_OPEN({t}), 1);
  EXPECT_FALSE(BAND_OFFLINE);

  // A clip whose file has no record: a tape with nothing but its id.
  clip(t, nullptr, 10, 10, 0);
  clip(t, off, 20, 10, 0);
  // Opening again rebuilds the list from the track's three clips rather than adding to the earlier
  // single tape.
  EXPECT_EQ(tools::RECONFORM_OPEN({t}), 3);
  auto tapes = tools::RECONFORM_TAPES();
  EXPECT_EQ(tapes[1]->DATEIID, 999999);
  EXPECT_EQ(tapes[1]->DATEINAME, "");
  EXPECT_EQ(tapes[1]->TAPE, "");
  EXPECT_EQ(tapes[1]->MAXOUT, 0);
  EXPECT_EQ(tapes[1]->TIMESTAMP, 0);
  EXPECT_TRUE(BAND_OFFLINE);
  // The file marked offline still becomes a tape under its own name, after the record-less one.
  EXPECT_EQ(tapes[2]->DATEINAME, "Off.wav");
}

TEST_F(Tapes, AnOpeningStartsAfresh) {
  TRACKZEIGER t = track("Dialog");
  clip(t, file("/rec/A.wav"), 0, 10, 0);
  tools::RECONFORM_OPEN({t});
  // A candidate and the globals below are set after an opening so the empty opening has something
  // to clear.
  cand("/m/x.wav", 0, 1, "1", "x");
  RECONFORMTRACKNAMEN[0] = "old";
  RECONALLFOUNDTRACKS = 4;
  EXPANDMULTITRACKS = 3;
  BAND_OFFLINE = true;
  // No checked track: no tape, and nothing of the last opening is left.
  EXPECT_EQ(tools::RECONFORM_OPEN({}), 0);
  EXPECT_EQ(ANFANG_BAND_ZEIGER, nullptr);
  EXPECT_EQ(ANF_RECONF_ZEIGER, nullptr);
  EXPECT_EQ(RECONFORMTRACKNAMEN[0], "");
  EXPECT_EQ(RECONALLFOUNDTRACKS, 0);
  EXPECT_EQ(EXPANDMULTITRACKS, 0);
  EXPECT_FALSE(BAND_OFFLINE);
  // The arenas themselves are emptied, not only the list heads reset.
  EXPECT_EQ(RECONF_TAPE_ARENA().count<bandliste>(), 0u);
  EXPECT_EQ(RECONF_CANDIDATE_ARENA().count<audioliste>(), 0u);
}

TEST_F(Tapes, BRollRename) {
  AUDIOZEIGER a = file("/rec/A012B", 0, 0, 0, 10);
  AUDIOZEIGER b = file("/rec/a012B", 0, 0, 0, 10);
  AUDIOZEIGER c = file("/rec/A013", 0, 0, 0, 10);
  TRACKZEIGER t = track("Dialog");
  clip(t, a, 0, 10, 0);
  clip(t, b, 10, 10, 0);
  clip(t, c, 20, 10, 0);
  tools::RECONFORM_OPEN({t});
  // The last argument is the name the rename compares tape names with; A011 matches no tape and
  // changes nothing.
  cand("/m/1.wav", 0, 1, "1", "x", "A011");
  cand("/m/2.wav", 0, 1, "1", "x", "A012");
  cand("/m/3.wav", 0, 1, "1", "x", "A013");
  tools::RENAME_BROLLS(o);
  auto tapes = tools::RECONFORM_TAPES();
  EXPECT_EQ(tapes[0]->DATEINAME, "A012");
  // A012B loses its B because A012 is a candidate; a012B keeps it because the comparison is
  // case-sensitive.
  EXPECT_EQ(tapes[1]->DATEINAME, "a012B");  // case counts
  EXPECT_EQ(tapes[2]->DATEINAME, "A013");   // no sign at its end
}

// A folder tree made here: files created in reverse name order, a hidden
// folder, a sub-folder reached a second time through a link.
class Scan : public ReconformTest {
 protected:
  void SetUp() override {
    ReconformTest::SetUp();
    namespace fs = std::filesystem;
    fs::create_directories(root() + "s1");
    fs::create_directories(root() + ".hidden");
    mono("s1/z.wav");
    mono("s1/y_2.wav");
    stereo("b_MS.wav");
    // An upper-case name sorts before "b_MS.wav" in byte order ('A' is 65, 'b' is 98), and its
    // "_03" splits into take A012 and track 03.
    mono("A012_03.WAV");
    // A file in a hidden folder is never listed.
    mono(".hidden/x.wav");
    // A file that is not audio is never listed.
    testing_support::write_file(root() + "notes.txt", "no audio");
    // s2 leads back into s1, so the scan must skip files it has already seen for each to be listed
    // once.
    fs::create_directory_symlink(root() + "s1", root() + "s2");
  }
  void mono(const std::string& name) {
    // 0.01 s at 48000 Hz is 480 samples, the LENGTH the scan test expects.
    ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "16", "-c", "1", root() + name, "trim", "0",
                                      "0.01"}));
  }
  void stereo(const std::string& name) {
    // 0.02 s at 48000 Hz is 960 samples, over two channels.
    ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "16", "-c", "2", root() + name, "trim", "0",
                                      "0.02"}));
  }
  // The scanned folder, ending in "/".
  std::string root() const { return dir.path() + "/"; }
  // Walks the candidate list from its head along NEXT, in list order.
  static std::vector<std::string> listed() {
    std::vector<std::string> v;
    for (AUDIOZEIGER a = ANF_RECONF_ZEIGER; a != nullptr; a = a->NEXT) v.push_back(a->PFAD);
    return v;
  }
  TempDir dir;
};

TEST_F(Scan, RootThenSubFoldersEachFileOnceInByteOrder) {
  int32_t count = 0;
  tools::LIST_AUDIOFILES(root(), count, o);
  const std::string d = root();
  // Root files come before sub-folder files; inside s1, y_2.wav precedes z.wav although z.wav was
  // made first.
  EXPECT_EQ(listed(), (std::vector<std::string>{d + "A012_03.WAV", d + "b_MS.wav", d + "s1/y_2.wav", d + "s1/z.wav"}));
  EXPECT_EQ(count, 4);
  AUDIOZEIGER a = ANF_RECONF_ZEIGER;
  EXPECT_EQ(a->TYP, "AUDIO");
  EXPECT_EQ(a->ORIGPFAD, a->PFAD);
  EXPECT_EQ(a->CHANNELS, 1);
  EXPECT_EQ(a->LENGTH, 480);
  EXPECT_EQ(a->MINRECIN, 480);
  EXPECT_EQ(a->MAXRECOUT, 0);
  EXPECT_EQ(a->meta().ORIGTAKE, "A012");
  EXPECT_EQ(a->meta().ORIGTRACK, "03");
  // The stereo file b_MS.wav gets track "0".
  EXPECT_EQ(a->NEXT->meta().ORIGTRACK, "0");  // stereo
  // The percentage is the files done before this one out of 4: 0 of 4 gives 0%, 3 of 4 gives 75%.
  EXPECT_EQ(ui.tool_status_lines.front(), "0%  " + d + "A012_03.WAV");
  EXPECT_EQ(ui.tool_status_lines.back(), "75%  " + d + "s1/z.wav");
  // The interface is pumped at least once per listed file.
  EXPECT_GE(ui.pumps, 4);
}

TEST_F(Scan, MonoFilesOnlyAndNoSubFolders) {
  o.RECON_USE_MONOFILES = true;
  tools::FOLLOW_BOXES(o);
  int32_t count = 0;
  tools::LIST_AUDIOFILES(root(), count, o);
  EXPECT_EQ(listed(), (std::vector<std::string>{root() + "A012_03.WAV", root() + "s1/y_2.wav",
                                                 root() + "s1/z.wav"}));
  EXPECT_EQ(count, 3);
  // The list's tail is right after a dropped last file: the next append
  // lands behind it.
  ASSERT_NE(ANF_RECONF_ZEIGER->LAST, nullptr);
  EXPECT_EQ(ANF_RECONF_ZEIGER->LAST->PFAD, root() + "s1/z.wav");

  tools::CLEAR_RECONFORM_CANDIDATES();
  o.ConformAlsoInSubFolders = false;
  count = 0;
  tools::LIST_AUDIOFILES(root(), count, o);
  // With sub-folders off, only the root's mono file remains; b_MS.wav is stereo and dropped.
  EXPECT_EQ(listed(), (std::vector<std::string>{root() + "A012_03.WAV"}));

  // A stereo file alone: the list becomes empty again.
  tools::CLEAR_RECONFORM_CANDIDATES();
  TempDir only;
  // No "-b" is given, so sox picks its own sample size; only the channel count matters here.
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-c", "2", only.file("st.wav"), "trim", "0", "0.01"}));
  count = 0;
  tools::LIST_AUDIOFILES(only.path() + "/", count, o);
  // A scan whose only file is dropped leaves the list head null.
  EXPECT_EQ(ANF_RECONF_ZEIGER, nullptr);
  EXPECT_EQ(count, 0);
}

TEST_F(Scan, MatchFolderAddsTheSeparatorAndKeepsTheChosenFolderAsLocation) {
  TRACKZEIGER t = track("Dialog");
  clip(t, file("/rec/A012_03.wav", 0, 0, 0, 100), 0, 100, 0);
  tools::RECONFORM_OPEN({t});
  const std::string chosen = dir.path();
  // The chosen folder has no trailing "/", yet the listed paths are root() plus the name, so the
  // scan adds the separator while FOUNDPATH keeps the folder as given.
  EXPECT_TRUE(tools::RECONFORM_MATCH_FOLDER(chosen, {true}, o));
  // The global count is every file scanned (four); the tape's own count is the one file matching
  // it.
  EXPECT_EQ(FOUNDFILES, 4);
  BANDZEIGER b = ANFANG_BAND_ZEIGER;
  EXPECT_EQ(b->FOUNDPATH, chosen);
  EXPECT_EQ(b->FOUNDFILES, 1);
  // The tape's "A012_03.wav" still finds the file spelled "A012_03.WAV".
  EXPECT_EQ(take_files(b), (std::vector<std::vector<std::string>>{{root() + "A012_03.WAV"}}));
  EXPECT_EQ(ui.tool_status_lines.back(), "Media files are checked.");
  EXPECT_NE(std::find(ui.tool_status_lines.begin(), ui.tool_status_lines.end(), "check media for file: A012_03.wav"),
            ui.tool_status_lines.end());
}

}  // namespace
