// The reconform window's rules without the window: presets, enable rules,
// example names, tape rows and their sort order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/konstanten.h"
#include "tools/reconform_window.h"

using namespace tools;

namespace {

// The functions under test write model globals, so these are reset before and after each test to
// keep one test's values out of the next.
class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    model::DEFAULT_EXPAND.clear();
    model::RECONALLFOUNDTRACKS = 0;
  }
  void TearDown() override {
    model::DEFAULT_EXPAND.clear();
    model::RECONALLFOUNDTRACKS = 0;
    model::REPLACEFILES = false;
    model::USE_MONOTRACKS = false;
  }
  // Each test starts from freshly built controls.
  ReconformControls c;
};

TEST_F(Window, PresetTable) {
  struct Row {
    bool tc;
    Reference edl, media;
    Structure es, ms;
    const char* signs;
    bool mono, ignore, second, all;
    bool edl_enabled, media_enabled;
  };
  using R = Reference;
  using S = Structure;
  // Each preset applied after preset 8 (which checks every box it sets).
  const Row rows[] = {
      {true, R::FILENAME, R::BWF_TAPE, S::FIRST_TAKE, S::FIRST_TAKE, "_", true, false, false, false, true, true},
      // Preset 1 leaves "ignore Track Names" as preset 8 set it.
      {true, R::FILENAME, R::TC, S::LAST_TRACK, S::LAST_TRACK, "_", false, true, false, false, true, true},
      {false, R::FILENAME, R::FILENAME, S::LAST_TAKE, S::LAST_TAKE, "_", false, false, false, false, true, true},
      {false, R::FILENAME, R::FILENAME, S::FIRST_TAKE, S::FIRST_TAKE, "_", false, false, false, false, true, true},
      {false, R::TC, R::TC, S::LAST_TAKE, S::LAST_TAKE, "_", false, false, false, false, true, true},
      {false, R::TC, R::TC, S::FIRST_TAKE, S::LAST_TRACK, "_", false, false, false, false, true, true},
      {false, R::FILENAME, R::FILENAME, S::FIRST_TAKE, S::LAST_TRACK, ".", false, false, false, true, true, true},
      {false, R::FILENAME, R::FILENAME, S::FIRST_TAKE, S::FIRST_TAKE, ".", true, false, true, true, true, true},
      {true, R::FILENAME, R::BWF_TAPE, S::FIRST_TAKE, S::FIRST_TAKE, "#", true, true, false, true, false, true},
      {true, R::FILENAME, R::BWF_TAPE, S::FIRST_TAKE, S::FIRST_TAKE, "_-", true, false, false, true, true, true},
      // The tape radio on the EDL side greys out the EDL structure, until
      // the "ignore Track Names" box (off) runs its rule.
      {false, R::BWF_TAPE, R::BWF_TAPE, S::FIRST_TAKE, S::FIRST_TAKE, "#", true, false, false, true, true, true},
  };
  // There are 11 presets; indices 0 to 10 are each checked.
  ASSERT_EQ(RECONFORM_PRESETS().size(), 11u);
  EXPECT_STREQ(RECONFORM_PRESETS()[8].text, "CMX, TC, BWF Tape, replace with Mono Files splitted by Quarvelintor");
  // Applying preset 8 first shows which fields a preset leaves alone: any field it does not set
  // keeps preset 8's value.
  for (int i = 0; i < 11; ++i) {
    ReconformControls k;
    APPLY_PRESET(8, k);
    APPLY_PRESET(i, k);
    const Row& r = rows[i];
    SCOPED_TRACE(RECONFORM_PRESETS()[static_cast<std::size_t>(i)].text);
    EXPECT_EQ(k.o.RECON_TC, r.tc);
    EXPECT_EQ(k.o.EDL_RCN, r.edl);
    EXPECT_EQ(k.o.MEDIA_RCN, r.media);
    EXPECT_EQ(k.o.EDL_STRUCTURE, r.es);
    EXPECT_EQ(k.o.MEDIA_STRUCTURE, r.ms);
    EXPECT_EQ(k.o.SPLITSIGN_EDL, r.signs);
    EXPECT_EQ(k.o.SPLITSIGN_MEDIA, r.signs);
    EXPECT_EQ(k.o.RECON_USE_MONOFILES, r.mono);
    // Applying a preset also writes the global mono flag, which TearDown resets.
    EXPECT_EQ(model::USE_MONOTRACKS, r.mono);
    EXPECT_EQ(k.o.RECON_IGNORE_EDL_TRACKNAME, r.ignore);
    EXPECT_EQ(k.o.USE_SECOND_SPLITSIGN, r.second);
    EXPECT_EQ(k.o.RECON_SelectAllTapes, r.all);
    EXPECT_EQ(k.edl_structure_enabled, r.edl_enabled);
    EXPECT_EQ(k.media_structure_enabled, r.media_enabled);
    // Only preset 8 sets it; the others keep it.
    EXPECT_TRUE(k.o.PossibleTakes);
  }
}

// On fresh controls only preset 8 turns PossibleTakes on, and no preset turns it off, so preset 3
// after preset 8 keeps it.
TEST_F(Window, PossibleTakesOnlyFromPresetEight) {
  for (int i = 0; i < 11; ++i) {
    ReconformControls k;
    APPLY_PRESET(i, k);
    EXPECT_EQ(k.o.PossibleTakes, i == 8) << i;
  }
  APPLY_PRESET(8, c);
  APPLY_PRESET(3, c);
  EXPECT_TRUE(c.o.PossibleTakes);
}

// An index outside the table leaves the options untouched but still rebuilds both example names
// from them: LAST_TRACK with "#" gives "TakeID#TrackName.wav".
TEST_F(Window, IndexOutOfTheTableChangesOnlyTheExampleNames) {
  c.o.EDL_STRUCTURE = Structure::LAST_TRACK;
  c.o.SPLITSIGN_EDL = "#";
  const ReconformOptions before = c.o;
  APPLY_PRESET(-1, c);
  EXPECT_EQ(c.o.EDL_STRUCTURE, before.EDL_STRUCTURE);
  EXPECT_EQ(c.o.SPLITSIGN_EDL, "#");
  EXPECT_EQ(c.o.MEDIA_RCN, before.MEDIA_RCN);
  EXPECT_EQ(c.ExampleEDLName, "TakeID#TrackName.wav");
  EXPECT_EQ(c.ExampleMediaName, "TakeID_-TrackName.wav");
}

// On the media side only BWF_TAG greys the structure, not BWF_TAPE; on the EDL side both do, and
// TC enables it again. Ignoring EDL track names greys the EDL side, and using BWF channel names
// greys the media side until unchecked.
TEST_F(Window, ReferenceRadiosGreyTheStructures) {
  c.o.MEDIA_RCN = Reference::BWF_TAG;
  MEDIA_REFERENCE_CHANGED(c);
  EXPECT_FALSE(c.media_structure_enabled);
  c.o.MEDIA_RCN = Reference::BWF_TAPE;
  MEDIA_REFERENCE_CHANGED(c);
  EXPECT_TRUE(c.media_structure_enabled);
  c.o.EDL_RCN = Reference::BWF_TAPE;
  EDL_REFERENCE_CHANGED(c);
  EXPECT_FALSE(c.edl_structure_enabled);
  c.o.EDL_RCN = Reference::BWF_TAG;
  EDL_REFERENCE_CHANGED(c);
  EXPECT_FALSE(c.edl_structure_enabled);
  c.o.EDL_RCN = Reference::TC;
  EDL_REFERENCE_CHANGED(c);
  EXPECT_TRUE(c.edl_structure_enabled);
  c.o.RECON_IGNORE_EDL_TRACKNAME = true;
  IGNORE_TRACK_NAMES_CHANGED(c);
  EXPECT_FALSE(c.edl_structure_enabled);
  c.o.RECON_UseBWFChannelName = true;
  CHANNEL_NAMES_CHANGED(c);
  EXPECT_FALSE(c.media_structure_enabled);
  c.o.RECON_UseBWFChannelName = false;
  CHANNEL_NAMES_CHANGED(c);
  EXPECT_TRUE(c.media_structure_enabled);
}

// Checking all found tracks saves the typed "4" in DEFAULT_EXPAND, shows the found count "3" and
// greys the edit; unchecking brings back "4".
TEST_F(Window, CountEditFollowsTheBoxesAndKeepsTheTypedCount) {
  c.o.RECON_ALL_FOUND_TRACKS = false;
  ALL_FOUND_TRACKS_CHANGED(c);
  EXPECT_TRUE(c.expandtracks_enabled);
  c.o.expandtracks = "4";
  model::RECONALLFOUNDTRACKS = 3;
  c.o.RECON_ALL_FOUND_TRACKS = true;
  ALL_FOUND_TRACKS_CHANGED(c);
  EXPECT_EQ(c.o.expandtracks, "3");
  EXPECT_EQ(model::DEFAULT_EXPAND, "4");
  EXPECT_FALSE(c.expandtracks_enabled);
  c.o.RECON_ALL_FOUND_TRACKS = false;
  ALL_FOUND_TRACKS_CHANGED(c);
  EXPECT_EQ(c.o.expandtracks, "4");
  EXPECT_TRUE(c.expandtracks_enabled);

  // Replace files forces the count to "1", greys both the edit and the all-found box while keeping
  // its check mark, and sets REPLACEFILES; unchecking restores "4" and clears it.
  c.o.RECON_ALL_FOUND_TRACKS = true;
  c.o.RECON_ReplaceFiles = true;
  REPLACE_FILES_CHANGED(c);
  EXPECT_EQ(c.o.expandtracks, "1");
  EXPECT_EQ(model::DEFAULT_EXPAND, "4");
  EXPECT_FALSE(c.expandtracks_enabled);
  EXPECT_FALSE(c.all_found_tracks_enabled);
  EXPECT_TRUE(c.o.RECON_ALL_FOUND_TRACKS);  // its check mark stays
  EXPECT_TRUE(model::REPLACEFILES);
  c.o.RECON_ReplaceFiles = false;
  REPLACE_FILES_CHANGED(c);
  EXPECT_EQ(c.o.expandtracks, "4");
  EXPECT_TRUE(c.all_found_tracks_enabled);
  EXPECT_FALSE(model::REPLACEFILES);
}

// FIRST_TRACK and LAST_TAKE give the same two-part name. With the second sign, the FIRST
// structures append "_-...*" and the LAST ones prepend "*..._-".
TEST_F(Window, ExampleNames) {
  struct Case {
    Structure s;
    bool second;
    const char* example;
  };
  const Case cases[] = {
      {Structure::FIRST_TAKE, false, "TakeID_-TrackName.wav"},
      {Structure::FIRST_TRACK, false, "TrackName_-TakeID.wav"},
      {Structure::LAST_TAKE, false, "TrackName_-TakeID.wav"},
      {Structure::LAST_TRACK, false, "TakeID_-TrackName.wav"},
      {Structure::FIRST_TAKE, true, "TakeID_-TrackName_-...*.wav"},
      {Structure::FIRST_TRACK, true, "TrackName_-TakeID_-...*.wav"},
      {Structure::LAST_TAKE, true, "*..._-TrackName_-TakeID.wav"},
      {Structure::LAST_TRACK, true, "*..._-TakeID_-TrackName.wav"},
  };
  for (const Case& k : cases) {
    c.o.EDL_STRUCTURE = c.o.MEDIA_STRUCTURE = k.s;
    c.o.USE_SECOND_SPLITSIGN = k.second;
    SETEXAMPLENAMES(c);
    EXPECT_EQ(c.ExampleEDLName, k.example);
    EXPECT_EQ(c.ExampleMediaName, k.example);
  }
  // A TC reference turns only its own side's example into "*.*".
  c.o.EDL_RCN = Reference::TC;
  SETEXAMPLENAMES(c);
  EXPECT_EQ(c.ExampleEDLName, "*.*");
  EXPECT_NE(c.ExampleMediaName, "*.*");
  c.o.MEDIA_RCN = Reference::TC;
  SETEXAMPLENAMES(c);
  EXPECT_EQ(c.ExampleMediaName, "*.*");
}

TEST_F(Window, TapeRowsAndTheirOrder) {
  model::bandliste b;
  b.TAPE = "T7";
  b.TAG = "SC12";
  b.FOUNDPATH = "/Media/Day1";
  b.MAXTRACKS = 2;
  b.RIGHTTAKES = 3;
  b.MISSINGTAKES = 4;
  b.FOUNDFILES = 5;
  // The sub-items are tape, tag, folder, then the four counts as text.
  EXPECT_EQ(RECONFORM_ROW_SUBITEMS(&b),
            (std::vector<std::string>{"T7", "SC12", "/Media/Day1", "2", "3", "4", "5"}));

  const std::vector<std::string> a = {"a.wav", "t7", "", "", "2"};
  const std::vector<std::string> z = {"B.wav", "T7", "", "", "10"};
  // Ignoring case, "a.wav" sorts before "B.wav"; with case, 'a' (97) sorts after 'B' (66).
  EXPECT_LT(RECONFORM_TAPES_COMPARE(a, z, 0, true), 0);  // case aside
  EXPECT_GT(RECONFORM_TAPES_COMPARE(a, z, 0, false), 0);
  EXPECT_EQ(RECONFORM_TAPES_COMPARE(a, z, 1, true), 0);
  // Column 4 compares text, so "2" sorts after "10".
  EXPECT_GT(RECONFORM_TAPES_COMPARE(a, z, 4, true), 0);  // texts, not numbers
  // A column beyond both five-entry rows compares equal.
  EXPECT_EQ(RECONFORM_TAPES_COMPARE(a, z, 8, true), 0);
  EXPECT_EQ(RECONFORM_TAPES_COMPARE(a, z, 7, true), 0);  // both rows short
}

}  // namespace
