// Apply of the reconform tool: copies per checked track, relinked clips,
// placeholder, kept and dropped clips, removed copies, the numbering, a
// second Apply, and the log export and reset afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/log_export.h"
#include "model/arena.h"
#include "model/konstanten.h"
#include "model/registry.h"
#include "reconform_fixture.h"
#include "tools/reconform.h"

using namespace model;
using testing_support::ReconformTest;
using tools::Reference;

namespace {

class Apply : public ReconformTest {
 protected:
  void SetUp() override {
    ReconformTest::SetUp();
    o.EDL_RCN = Reference::BWF_TAPE;
    o.MEDIA_RCN = Reference::BWF_TAPE;
    o.RECON_ALL_FOUND_TRACKS = false;
    o.expandtracks = "2";
  }
  // The checked track Dialog: three clips of /edl/T7_1.wav (tape T7) with
  // sources 1500, 2500, 3500 (100 long) at 0, 100, 200 on the time line,
  // and with fourth a clip at 300 from source 20000. The window is opened
  // on Dialog.
  void session(int64_t stamp = 0, bool fourth = false) {
    edl = file("/edl/T7_1.wav", stamp, 0, 1500, fourth ? 20100 : 3600, "T7");
    dialog = track("Dialog");
    for (int i = 0; i < 3; ++i) clip(dialog, edl, 100 * i, 100, 1500 + 1000 * i);
    if (fourth) clip(dialog, edl, 300, 100, 20000);
    tools::RECONFORM_OPEN({dialog});
  }
  // Matches the candidates.
  bool open_and_match() {
    tools::FOLLOW_BOXES(o);
    return tools::RECONFORM_MATCH_TAPES("/m", {true}, o);
  }
  static TRACKZEIGER named(const std::string& name) {
    for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
      if (t->NAME == name) return t;
    return nullptr;
  }
  static std::vector<std::string> names() {
    std::vector<std::string> v;
    for (TRACKZEIGER t : tracks()) v.push_back(t->NAME);
    return v;
  }
  static void expect_clips(TRACKZEIGER t, const std::string& path, const std::vector<int64_t>& recin) {
    ASSERT_NE(t, nullptr);
    auto cs = clips_of(t);
    ASSERT_EQ(cs.size(), recin.size()) << t->NAME;
    for (std::size_t i = 0; i < cs.size(); ++i) {
      EXPECT_EQ(cs[i]->PFAD, path) << t->NAME << " clip " << i;
      EXPECT_EQ(cs[i]->RECIN, recin[i]) << t->NAME << " clip " << i;
      EXPECT_EQ(cs[i]->RECOUT - cs[i]->RECIN, 100);
      EXPECT_EQ(cs[i]->PLAYIN, static_cast<int64_t>(100 * i));
      // The clip's id names the registered record of its file.
      AUDIOZEIGER f = FIND_FILE(ANFANG_DATEI_ZEIGER, path, -12345, "");
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(cs[i]->DATEIID, f->ID);
      EXPECT_EQ(cs[i]->ORIGDATEIID, f->ID);
    }
  }
  static void expect_numbered() {
    int32_t k = 0;
    for (TRACKZEIGER t : tracks()) {
      ++k;
      EXPECT_EQ(t->POSITION, k) << t->NAME;
      EXPECT_EQ(t->INDEX, k) << t->NAME;
    }
    EXPECT_EQ(TRACKANZAHL, k);
    EXPECT_EQ(ANFANGTRACKZEIGER->LAST, tracks().back());
  }

  AUDIOZEIGER edl = nullptr;
  TRACKZEIGER dialog = nullptr;
};

TEST_F(Apply, EachCopyTakesOneRecorderTrack) {
  session();
  track("Music");  // not checked
  cand("/m/T1_1.wav", 1000, 10000, "1", "T1", "T7");
  cand("/m/T1_2.wav", 1000, 10000, "2", "T1", "T7");
  ASSERT_TRUE(open_and_match());
  EDL_IS_LOADED = 1;
  ASSERT_TRUE(tools::RECONFORM_APPLY(o));
  EXPECT_EQ(names(), (std::vector<std::string>{"Dialog", "Music", "Dialog#1", "Dialog#2"}));
  // Timecode: the source times of day minus the media's stamp.
  expect_clips(named("Dialog#1"), "/m/T1_1.wav", {500, 1500, 2500});
  expect_clips(named("Dialog#2"), "/m/T1_2.wav", {500, 1500, 2500});
  expect_clips(dialog, "/edl/T7_1.wav", {1500, 2500, 3500});
  auto c = clips_of(named("Dialog#2"))[0];
  EXPECT_EQ(c->CHANNEL, 2);
  EXPECT_EQ(c->extra().ORIGSOURCE, "/edl/T7_1.wav");
  EXPECT_EQ(c->TYP, "AUDIO");
  EXPECT_EQ(ANFANG_BAND_ZEIGER->MISSINGTAKES, 6);
  EXPECT_EQ(ANFANG_BAND_ZEIGER->FOUNDPATH, "/m");
  EXPECT_EQ(EDL_IS_LOADED, 0);
  EXPECT_EQ(EXPANDMULTITRACKS, 2);
  // The registered file's used range is the linked sources.
  AUDIOZEIGER f = FIND_FILE(ANFANG_DATEI_ZEIGER, "/m/T1_1.wav", -12345, "");
  EXPECT_EQ(f->MINRECIN, 500);
  EXPECT_EQ(f->MAXRECOUT, 2600);
  expect_numbered();
  EXPECT_EQ(ui.tool_status_lines[ui.tool_status_lines.size() - 2], "reconform for Dialog ...");
  EXPECT_EQ(ui.tool_status_lines.back(), "reconform ready. Press OK ");
  // The take files' marks are cleared after each clip.
  for (AUDIOZEIGER a = ANFANG_BAND_ZEIGER->TAKES->FILES; a != nullptr; a = a->NEXT) EXPECT_EQ(a->USED, 0);
}

TEST_F(Apply, AbsoluteTimesCountFromTheCurrentFilesStamp) {
  session(2000);
  o.RECON_TC = false;
  // The clips' sources 1500.. of a file stamped 2000 are 3500.. of the day.
  cand("/m/T1_1.wav", 1000, 10000, "1", "T1", "T7");
  ASSERT_TRUE(open_and_match());
  o.expandtracks = "1";
  ASSERT_TRUE(tools::RECONFORM_APPLY(o));
  expect_clips(named("Dialog#1"), "/m/T1_1.wav", {2500, 3500, 4500});
}

TEST_F(Apply, OneFileTakeRemovesTheEmptyCopy) {
  session();
  cand("/m/T1_1.wav", 1000, 10000, "1", "T1", "T7");
  ASSERT_TRUE(open_and_match());
  ASSERT_TRUE(tools::RECONFORM_APPLY(o));
  EXPECT_EQ(names(), (std::vector<std::string>{"Dialog", "Dialog#1"}));
  expect_clips(named("Dialog#1"), "/m/T1_1.wav", {500, 1500, 2500});
  expect_numbered();
}

TEST_F(Apply, ReplaceFilesKeepsTheSecondCopyOnItsFile) {
  session();
  o.RECON_ReplaceFiles = true;
  o.SPLITSIGN_EDL = "_";
  o.EDL_RCN = Reference::FILENAME;
  cand("/m/T1_1.wav", 1000, 10000, "1", "T1", "T7_1.wav");
  cand("/m/T1_2.wav", 1000, 10000, "2", "T1", "T7_1.wav");
  ASSERT_TRUE(open_and_match());
  ASSERT_TRUE(tools::RECONFORM_APPLY(o));
  EXPECT_EQ(names(), (std::vector<std::string>{"Dialog", "Dialog_1", "Dialog_2"}));
  expect_clips(named("Dialog_1"), "/m/T1_1.wav", {500, 1500, 2500});
  expect_clips(named("Dialog_2"), "/edl/T7_1.wav", {1500, 2500, 3500});
}

TEST_F(Apply, UnmatchedClipsGoToThePlaceholderStayOrAreDropped) {
  session();
  // The third clip (source 3500) lies past the take's end.
  cand("/m/T1_1.wav", 1000, 2500, "1", "T1", "T7");
  ASSERT_TRUE(open_and_match());
  o.expandtracks = "1";
  ASSERT_TRUE(tools::RECONFORM_APPLY(o));
  auto dropped = clips_of(named("Dialog#1"));
  ASSERT_EQ(dropped.size(), 2u);
  EXPECT_EQ(named("Dialog#1")->CLIPLISTE->LAST, dropped.back());

  o.SetDummyToOfflineFiles = true;
  ASSERT_TRUE(tools::RECONFORM_MATCH_TAPES("/m", {true}, o));
  ASSERT_TRUE(tools::RECONFORM_APPLY(o));
  // The first two are blocked by the first Apply's copy; the placeholder
  // takes the shift of the track's last successful link (none here).
  TRACKZEIGER dummy = tracks().back();
  EXPECT_EQ(dummy->NAME, "Dialog#1");
  auto cs = clips_of(dummy);
  ASSERT_EQ(cs.size(), 3u);
  for (auto c : cs) EXPECT_EQ(c->PFAD, DUMMYST);
  EXPECT_EQ(cs[0]->RECIN, 1500);
}

TEST_F(Apply, PlaceholderTakesTheShiftOfTheLastLink) {
  session();
  o.SetDummyToOfflineFiles = true;
  cand("/m/T1_1.wav", 1000, 2500, "1", "T1", "T7");
  ASSERT_TRUE(open_and_match());
  o.expandtracks = "1";
  ASSERT_TRUE(tools::RECONFORM_APPLY(o));
  auto cs = clips_of(named("Dialog#1"));
  ASSERT_EQ(cs.size(), 3u);
  EXPECT_EQ(cs[1]->PFAD, "/m/T1_1.wav");
  EXPECT_EQ(cs[2]->PFAD, DUMMYST);
  EXPECT_EQ(cs[2]->RECIN, 2500);
  EXPECT_EQ(cs[2]->extra().ORIGSOURCE, "/edl/T7_1.wav");
  AUDIOZEIGER d = FIND_FILE(ANFANG_DATEI_ZEIGER, DUMMYST, -12345, "");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(cs[2]->DATEIID, d->ID);
}

TEST_F(Apply, SecondApplyIsBlockedWhereTheFirstPlaysAlready) {
  session();
  cand("/m/T1_1.wav", 1000, 10000, "1", "T1", "T7");
  cand("/m/T1_2.wav", 1000, 10000, "2", "T1", "T7");
  ASSERT_TRUE(open_and_match());
  ASSERT_TRUE(tools::RECONFORM_APPLY(o));
  ASSERT_TRUE(tools::RECONFORM_MATCH_TAPES("/m", {true}, o));
  ASSERT_TRUE(tools::RECONFORM_APPLY(o));
  // Every link would repeat a clip of the first Apply: all dropped, both
  // copies removed.
  EXPECT_EQ(names(), (std::vector<std::string>{"Dialog", "Dialog#1", "Dialog#2"}));
  expect_numbered();

  // The log export reads the tapes, takes and take files afterwards.
  const std::string log = app::LOG_REPORT_TEXT(ANFANG_DATEI_ZEIGER, true);
  EXPECT_NE(log.find("Orig-Track: 2 Orig-Take: T1"), std::string::npos);
  EXPECT_NE(log.find("righttakes: 1"), std::string::npos);

  // A second opening and a new session release everything.
  EXPECT_EQ(tools::RECONFORM_OPEN({dialog}), 1);
  EXPECT_EQ(ANFANG_BAND_ZEIGER->TAKES, nullptr);
  RESET_VARIABLEN();
  EXPECT_TRUE(tools::RECONFORM_CHECKED_TRACKS().empty());
  EXPECT_TRUE(tools::RECONFORM_TAPES().empty());
  EXPECT_EQ(RECONF_TAPE_ARENA().count<takeliste>(), 0u);
  EXPECT_FALSE(tools::RECONFORM_APPLY(o));
}

TEST_F(Apply, ClipsWithoutNumbersAreFoundByTheirPlace) {
  session();
  for (EVENTZEIGER c = dialog->CLIPLISTE; c != nullptr; c = c->NEXT) c->CLIPINDEX = -1;
  cand("/m/T1_1.wav", 1000, 10000, "1", "T1", "T7");
  cand("/m/T1_2.wav", 1000, 10000, "2", "T1", "T7");
  ASSERT_TRUE(open_and_match());
  ASSERT_TRUE(tools::RECONFORM_APPLY(o));
  expect_clips(named("Dialog#1"), "/m/T1_1.wav", {500, 1500, 2500});
  expect_clips(named("Dialog#2"), "/m/T1_2.wav", {500, 1500, 2500});
}

TEST_F(Apply, CopyCountRules) {
  session();
  cand("/m/T1_1.wav", 1000, 10000, "1", "T1", "T7");
  cand("/m/T1_2.wav", 1000, 10000, "2", "T1", "T7");
  ASSERT_TRUE(open_and_match());
  for (const char* count : {"0", "-2", "x"}) {
    o.expandtracks = count;
    EXPECT_FALSE(tools::RECONFORM_APPLY(o)) << count;
    EXPECT_EQ(TRACKANZAHL, 1);
  }
  // Without candidates Apply does nothing either.
  const int32_t found = FOUNDFILES;
  FOUNDFILES = 0;
  o.expandtracks = "2";
  EXPECT_FALSE(tools::RECONFORM_APPLY(o));
  FOUNDFILES = found;
  // "use all located tracks": the found track count.
  o.RECON_ALL_FOUND_TRACKS = true;
  EXPECT_EQ(RECONALLFOUNDTRACKS, 2);
  o.expandtracks = "1";
  EXPECT_TRUE(tools::RECONFORM_APPLY(o));
  EXPECT_EQ(EXPANDMULTITRACKS, 2);
  EXPECT_EQ(TRACKANZAHL, 3);
}

TEST_F(Apply, IgnoredTrackNamesTakeTheFirstFile) {
  // Two takes: the second has no file of the first take's track key.
  session(0, true);
  cand("/m/T1_Boom.wav", 1000, 10000, "Boom", "T1", "T7");
  cand("/m/T2_Lav.wav", 15000, 10000, "Lav", "T2", "T7");
  ASSERT_TRUE(open_and_match());
  o.expandtracks = "1";
  ASSERT_TRUE(tools::RECONFORM_APPLY(o));
  EXPECT_EQ(clips_of(named("Dialog#Boom")).size(), 3u);  // the fourth clip dropped

  o.RECON_IGNORE_EDL_TRACKNAME = true;
  RESET_VARIABLEN();
  session(0, true);
  cand("/m/T1_Boom.wav", 1000, 10000, "Boom", "T1", "T7");
  cand("/m/T2_Lav.wav", 15000, 10000, "Lav", "T2", "T7");
  ASSERT_TRUE(open_and_match());
  ASSERT_TRUE(tools::RECONFORM_APPLY(o));
  auto cs = clips_of(named("Dialog#Boom"));
  ASSERT_EQ(cs.size(), 4u);
  EXPECT_EQ(cs[3]->PFAD, "/m/T2_Lav.wav");
  EXPECT_EQ(cs[3]->RECIN, 5000);
}

}  // namespace
