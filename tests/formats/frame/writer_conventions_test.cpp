// The shared writer rules: doubled edits, unused clips, gains with the
// save's reductions, marker filter and names.
#include <gtest/gtest.h>

#include <vector>

#include "formats/frame/writer_conventions.h"
#include "model/konstanten.h"

using namespace model;

namespace {

struct GainCase {
  const char* text;
  double reduction;
  const char* field;
};

class GainField : public ::testing::TestWithParam<GainCase> {};

TEST_P(GainField, ClipGainMinusReductionRoundedToHundredths) {
  CLIPGAINOFFSET = GetParam().reduction;
  EXPECT_EQ(frame::GAIN_FIELD(frame::CLIP_GAIN_DB(GetParam().text)), GetParam().field);
  AUTOMATIONGAINOFFSET = GetParam().reduction;
  EXPECT_EQ(frame::GAIN_FIELD(frame::AUTOMATION_GAIN_DB(GetParam().text)), GetParam().field);
  CLIPGAINOFFSET = AUTOMATIONGAINOFFSET = 0;
}

INSTANTIATE_TEST_SUITE_P(Table, GainField,
                         ::testing::Values(GainCase{"3", 6, "     -3.00"}, GainCase{"-3.004", 0, "     -3.00"},
                                           GainCase{"1,5", 0, "      1.50"}, GainCase{"", 0, "      0.00"},
                                           GainCase{"loud", 2, "     -2.00"}, GainCase{"0.004", 0, "      0.00"},
                                           GainCase{"-0.004", 0, "      0.00"}, GainCase{"12345678.5", 0, "12345678.50"}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(WriterConventions, DoubledEditsAreDroppedByTheWritersEndTest) {
  eventliste a, b;
  a.NEXT = &b;
  a.DATEIID = b.DATEIID = 4;
  a.PLAYIN = b.PLAYIN = 100;
  a.RECIN = b.RECIN = 7;
  a.PLAYOUT = 200;
  b.PLAYOUT = 200;
  EDIT_CLEAR = true;
  EXPECT_TRUE(frame::EDIT_CLEAR_DROPS(&a, frame::EditEnds::SamePlayout));
  EXPECT_FALSE(frame::EDIT_CLEAR_DROPS(&a, frame::EditEnds::LaterEnds));
  b.PLAYOUT = 250;
  EXPECT_FALSE(frame::EDIT_CLEAR_DROPS(&a, frame::EditEnds::SamePlayout));
  EXPECT_TRUE(frame::EDIT_CLEAR_DROPS(&a, frame::EditEnds::LaterEnds));
  b.RECIN = 8;
  EXPECT_FALSE(frame::EDIT_CLEAR_DROPS(&a, frame::EditEnds::LaterEnds));
  EXPECT_FALSE(frame::EDIT_CLEAR_DROPS(&b, frame::EditEnds::LaterEnds));  // no next clip
  EDIT_CLEAR = false;
  b.RECIN = 7;
  EXPECT_FALSE(frame::EDIT_CLEAR_DROPS(&a, frame::EditEnds::LaterEnds));
  EDIT_CLEAR = true;
}

TEST(WriterConventions, UnusedClipsMarkersAndTracks) {
  eventliste c;
  c.USED = 0;
  EXPORT_ONLY_USED_FILES = false;
  EXPECT_FALSE(frame::SKIPS_CLIP(&c));
  EXPORT_ONLY_USED_FILES = true;
  EXPECT_TRUE(frame::SKIPS_CLIP(&c));
  EXPORT_ONLY_USED_FILES = false;

  markerliste loaded, imported;
  imported.IMPORTED = 1;
  EXPORT_LOAD_MARKER = true;
  EXPORT_IMPORT_MARKER = false;
  EXPECT_TRUE(frame::WRITES_MARKER(&loaded));
  EXPECT_FALSE(frame::WRITES_MARKER(&imported));
  EXPORT_LOAD_MARKER = false;
  EXPORT_IMPORT_MARKER = true;
  EXPECT_FALSE(frame::WRITES_MARKER(&loaded));
  EXPECT_TRUE(frame::WRITES_MARKER(&imported));
  EXPORT_LOAD_MARKER = true;

  frame::NAME_EMPTY_MARKER(&loaded);
  EXPECT_EQ(loaded.NAME, "Empty Marker");

  trackliste t;
  t.SELECTED = 0;
  EXPECT_FALSE(frame::WRITES_TRACK(&t));
}

// The kinds a save leaves out: picture clips where the format has no
// picture tracks, region clips without media (before the save list -1,
// after it 0) where every event plays a file; a region clip on a file (the
// markers' own copies on the placeholder) stays. Outside a save nothing is
// left out.
TEST(WriterConventions, ClipsOfAKindTheSaveLeavesOut) {
  struct Case {
    const char* typ;
    int64_t dateiid;
    frame::LeftOutKinds kinds;
    bool skipped;
  };
  const Case cases[] = {
      {"VIDEO", 3, {true, false}, true},    {"VIDEO", 3, {false, true}, false},
      {"REGION", 0, {false, true}, true},   {"REGION", -1, {false, true}, true},
      {"REGION", 5, {true, true}, false},   {"REGION", 0, {true, false}, false},
      {"AUDIO", 0, {true, true}, false},    {"", 2, {true, true}, false},
  };
  EXPORT_ONLY_USED_FILES = false;
  for (const Case& c : cases) {
    eventliste e;
    e.TYP = c.typ;
    e.DATEIID = c.dateiid;
    e.USED = 1;
    {
      const frame::LeftOutKindsForSave save(c.kinds);
      EXPECT_EQ(frame::SKIPS_CLIP(&e), c.skipped) << c.typ << " " << c.dateiid;
    }
    EXPECT_FALSE(frame::SKIPS_CLIP(&e)) << "after the save: " << c.typ;
  }
}

// What a save writes, as the writers take it: the selected tracks from the
// one given on, in list order, and of a track the clips the save does not
// skip (unused with "only used files", of a kind it leaves out), in list
// order, written or not around them.
TEST(WriterConventions, WrittenTracksAndClipsInListOrder) {
  trackliste a, b, c;
  a.NAME = "a";
  b.NAME = "b";
  c.NAME = "c";
  a.SELECTED = 1;
  b.SELECTED = 0;
  c.SELECTED = 1;
  a.NEXT = &b;
  b.NEXT = &c;
  eventliste used, unused, picture, other;
  used.TYP = "AUDIO";
  used.DATEIID = 1;
  used.USED = 1;
  unused.TYP = "AUDIO";
  unused.DATEIID = 2;
  unused.USED = 0;
  picture.TYP = "VIDEO";
  picture.DATEIID = 3;
  picture.USED = 1;
  other.TYP = "AUDIO";
  other.DATEIID = 4;
  other.USED = 1;
  a.CLIPLISTE = &unused;
  unused.NEXT = &used;
  used.NEXT = &picture;
  picture.NEXT = &other;

  TRACKZEIGER const head = ANFANGTRACKZEIGER;
  ANFANGTRACKZEIGER = &a;
  EXPECT_EQ(frame::WRITTEN_TRACKS(), (std::vector<TRACKZEIGER>{&a, &c}));
  EXPECT_EQ(frame::WRITTEN_TRACKS(&b), (std::vector<TRACKZEIGER>{&c}));
  EXPECT_TRUE(frame::WRITTEN_CLIPS(&c).empty());
  ANFANGTRACKZEIGER = head;

  struct Case {
    bool only_used;
    frame::LeftOutKinds kinds;
    std::vector<EVENTZEIGER> written;
  };
  const Case cases[] = {
      {false, {}, {&unused, &used, &picture, &other}},
      {true, {}, {&used, &picture, &other}},
      {true, {true, false}, {&used, &other}},
      {false, {true, true}, {&unused, &used, &other}},
  };
  for (const Case& k : cases) {
    EXPORT_ONLY_USED_FILES = k.only_used;
    const frame::LeftOutKindsForSave save(k.kinds);
    EXPECT_EQ(frame::WRITTEN_CLIPS(&a), k.written) << k.only_used << k.kinds.pictures;
  }
  EXPORT_ONLY_USED_FILES = false;
}

TEST(WriterConventions, SaveMediaFindsTheSaveRecordById) {
  audioliste a, b;
  a.ID = 1;
  b.ID = 2;
  a.NEXT = &b;
  ANF_SAVE_ZEIGER = &a;
  frame::SaveMedia media;
  EXPECT_EQ(media.find(2), &b);
  EXPECT_EQ(media.find(3), nullptr);
  ANF_SAVE_ZEIGER = nullptr;
}

}  // namespace
