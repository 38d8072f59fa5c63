// The shared writer rules: doubled edits, unused clips, gains with the
// save's reductions, marker filter and names.
#include <gtest/gtest.h>

#include <string>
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

// A doubled edit (same file, start and source start as the clip after it)
// gives way when the ends meet the writer's test: AES31 the same end, the
// others an end no earlier (the same edit twice is cleared too). A region
// clip, a marker the save made a clip of, is no edit. Each drop is told
// once in the log.
TEST(WriterConventions, DoubledEditsAreDroppedByTheWritersEndTestAndTold) {
  struct Case {
    const char* what;
    int64_t next_playout, next_recin;
    const char* typ;
    bool edit_clear;
    bool same_playout, no_earlier;  // dropped by each test
  };
  const Case cases[] = {
      {"the same edit twice", 200, 7, "AUDIO", true, true, true},
      {"the later one longer", 250, 7, "AUDIO", true, false, true},
      {"the later one shorter", 150, 7, "AUDIO", true, false, false},
      {"another source start", 250, 8, "AUDIO", true, false, false},
      {"a marker's region clip", 200, 7, "REGION", true, false, false},
      {"edit clear off", 200, 7, "AUDIO", false, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (const frame::EditEnds ends : {frame::EditEnds::SamePlayout, frame::EditEnds::NoEarlier}) {
      RESET_VARIABLEN();
      SAMPLERATE = 48000;
      eventliste a, b;
      a.NEXT = &b;
      a.TYP = b.TYP = k.typ;
      a.DATEIID = b.DATEIID = 4;
      a.PFAD = b.PFAD = "/m/a.wav";
      a.PLAYIN = b.PLAYIN = 48000;
      a.RECIN = 7;
      b.RECIN = k.next_recin;
      a.PLAYOUT = 200;
      b.PLAYOUT = k.next_playout;
      EDIT_CLEAR = k.edit_clear;
      const bool want = ends == frame::EditEnds::SamePlayout ? k.same_playout : k.no_earlier;
      EXPECT_EQ(frame::EDIT_CLEAR_DROPS(&a, ends), want);
      EXPECT_FALSE(frame::EDIT_CLEAR_DROPS(&b, ends)) << "no next clip";
      std::vector<std::string> told;
      for (MARKERZEIGER m = ANFANG_FEHLERLISTE; m != nullptr; m = m->NEXT) told.push_back(m->NAME);
      EXPECT_EQ(told, want ? std::vector<std::string>{"Saving: Edit cleared: 4 /m/a.wav 00:00:01:00"}
                           : std::vector<std::string>{});
    }
  }
  EDIT_CLEAR = true;
  RESET_VARIABLEN();
}

// The clips "edit clear" drops leave the written tracks' lists for as long
// as a Pro Tools writer runs, first clip and middle ones alike, and the
// lists are whole again afterwards.
// A track's clip names in list order, each link checked on the way and the
// tail kept in the first clip.
std::string names_linked(const trackliste& t) {
  std::string s;
  EVENTZEIGER prev = nullptr;
  for (EVENTZEIGER e = t.CLIPLISTE; e != nullptr; prev = e, e = e->NEXT) {
    EXPECT_EQ(e->PREV, prev);
    s += e->NAME;
  }
  EXPECT_EQ(t.CLIPLISTE->LAST, prev) << "the tail kept in the first clip";
  return s;
}

TEST(WriterConventions, EditClearedClipsLeaveTheListsWhileAWriterRuns) {
  RESET_VARIABLEN();
  trackliste t;
  t.SELECTED = 1;
  t.NAME = "T";
  std::vector<eventliste> c(6);
  // 0 and 1 the same edit at the start, 2 alone, 3 and 4 the same edit,
  // the second one longer, and 5 at the end.
  const int64_t starts[] = {0, 0, 1000, 2000, 2000, 3000};
  const int64_t ends[] = {500, 500, 1500, 2400, 2600, 3500};
  for (std::size_t i = 0; i < c.size(); ++i) {
    c[i].DATEIID = 1;
    c[i].PLAYIN = starts[i];
    c[i].PLAYOUT = ends[i];
    c[i].NAME = std::to_string(i);
    c[i].USED = 1;
    c[i].PREV = i > 0 ? &c[i - 1] : nullptr;
    c[i].NEXT = i + 1 < c.size() ? &c[i + 1] : nullptr;
    c[i].LAST = &c[i];
  }
  c[0].LAST = &c[5];
  t.CLIPLISTE = &c[0];
  ANFANGTRACKZEIGER = &t;
  auto names = [&t] { return names_linked(t); };
  EDIT_CLEAR = true;
  {
    const frame::EditClearedLeftOut left_out;
    EXPECT_EQ(names(), "1245");
    int told = 0;
    for (MARKERZEIGER m = ANFANG_FEHLERLISTE; m != nullptr; m = m->NEXT) ++told;
    EXPECT_EQ(told, 2);
  }
  EXPECT_EQ(names(), "012345");
  ANFANGTRACKZEIGER = nullptr;
  RESET_VARIABLEN();
}

// A track whose clips are out of time order is written in order of start
// (ties in list order) and given back as it was, every link and LAST kept;
// a track in order is not touched.
TEST(WriterConventions, ClipsInTimeOrderWhileAWriterRunsAndBackAfter) {
  RESET_VARIABLEN();
  struct Case {
    std::vector<int64_t> starts;
    const char* written;
  };
  const Case cases[] = {
      {{3000, 1000, 2000, 1000, 0}, "41320"},  // ties (1 and 3) keep their list order
      {{500, 0}, "10"},
      {{0, 0, 0}, "012"},  // in order: untouched
      {{0, 1000, 1000, 2000}, "0123"},
  };
  for (const Case& k : cases) {
    trackliste t;
    std::vector<eventliste> c(k.starts.size());
    for (std::size_t i = 0; i < c.size(); ++i) {
      c[i].PLAYIN = k.starts[i];
      c[i].PLAYOUT = k.starts[i] + 100;
      c[i].NAME = std::to_string(i);
      c[i].PREV = i > 0 ? &c[i - 1] : nullptr;
      c[i].NEXT = i + 1 < c.size() ? &c[i + 1] : nullptr;
      // A LAST other than the clip itself shows that each one comes back.
      c[i].LAST = &c[(i + 2) % c.size()];
    }
    c[0].LAST = &c.back();
    t.CLIPLISTE = &c[0];
    ANFANGTRACKZEIGER = &t;
    std::vector<eventliste*> last_before;
    for (const eventliste& e : c) last_before.push_back(e.LAST);
    auto names = [&t] { return names_linked(t); };
    {
      const frame::ClipsInTimeOrder in_order;
      EXPECT_EQ(names(), k.written);
      std::string listed;
      for (EVENTZEIGER e : frame::CLIPS_IN_TIME_ORDER(&t)) listed += e->NAME;
      EXPECT_EQ(listed, k.written);
    }
    EXPECT_EQ(names(), std::string("0123456789").substr(0, c.size()));
    for (std::size_t i = 0; i < c.size(); ++i) EXPECT_EQ(c[i].LAST, last_before[i]) << i;
    std::string listed;
    for (EVENTZEIGER e : frame::CLIPS_IN_TIME_ORDER(&t)) listed += e->NAME;
    EXPECT_EQ(listed, k.written) << "without touching the list";
    EXPECT_EQ(names(), std::string("0123456789").substr(0, c.size()));
  }
  ANFANGTRACKZEIGER = nullptr;
  RESET_VARIABLEN();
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
    EXPECT_EQ(std::vector<EVENTZEIGER>(frame::WRITTEN_CLIPS(&a)), k.written) << k.only_used << k.kinds.pictures;
  }
  EXPORT_ONLY_USED_FILES = false;
}

TEST(WriterConventions, SaveMediaFindsTheSaveRecordById) {
  saveliste a, b;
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
