// The list views' rows without a window: formatters (sizes, index padding,
// curve names, framed source ends), the track list's routing look-ups and
// PHYSOUTPUT, the automation merge, the selection copy and the column
// sort.
#include <gtest/gtest.h>

#include "app/core/list_fill.h"
#include "model/konstanten.h"
#include "model/listen.h"

using namespace model;
using namespace app;

namespace {

// Every test starts and ends with RESET_VARIABLEN, so globals such as PHYSOUTPUT, TCVALUE, OFFSET,
// ACCENDING and the track list do not carry over. The rate and frame rate are pinned so timecode
// texts are fixed: at 48000 and 25, 96000 samples read "00:00:02:00".
class ListFill : public ::testing::Test {
 protected:
  void SetUp() override {
    RESET_VARIABLEN();
    SAMPLERATE = 48000;
    FRAMERATE = 25;
    // The sort test relies on starting from column 0 with ACCENDING false, because the first
    // sort's direction depends on that flag.
    COLUMNTOSORT = 0;
    ACCENDING = false;
  }
  void TearDown() override { RESET_VARIABLEN(); }

  // Appends to the global track list and sets INDEX from the running TRACKANZAHL count, so each
  // new track gets the next number. FIND_TRACK_BY_INDEX later looks tracks up by that number.
  TRACKZEIGER track(const std::string& name, int32_t inid, int32_t outid, int32_t input, int32_t output) {
    TRACKZEIGER t = nullptr;
    APPENDTRACK(ANFANGTRACKZEIGER, t);
    t->NAME = name;
    t->INID = inid;
    t->OUTID = outid;
    t->INPUT = input;
    t->OUTPUT = output;
    t->INDEX = ++TRACKANZAHL;
    return t;
  }
};

}  // namespace

// Sizes below 1048576 bytes show in whole kB, truncated, so 1048575 / 1024 = 1023.99 gives "1023
// kB". From 1048576 on they show in MB, and 5 << 30 bytes stays "5120 MB" with no larger unit.
TEST(ListFormat, SizesCountsAndCurves) {
  const struct {
    int64_t bytes;
    const char* text;
  } sizes[] = {{0, "0 kB"}, {1023, "0 kB"}, {1048575, "1023 kB"}, {1048576, "1 MB"}, {5LL << 30, "5120 MB"}};
  for (const auto& c : sizes) EXPECT_EQ(SIZE_TEXT(c.bytes), c.text) << c.bytes;

  const struct {
    int64_t id, count;
    const char* text;
  } indexes[] = {{7, 120, "007"}, {7, 9, "7"}, {120, 120, "120"}, {1234, 99, "1234"}};
  for (const auto& c : indexes) EXPECT_EQ(INDEX_TEXT(c.id, c.count), c.text) << c.id << "/" << c.count;

  // With CURVE_DEFAULT the sign of the strength picks the name: 0 gives lin, positive gives exp,
  // negative gives log. With CURVE_DEFAULT2, positive gives cos, negative gives sin and 0 gives
  // other. A length of 0 gives lin whatever the curve or strength.
  const std::string d = CURVE_DEFAULT, d2 = CURVE_DEFAULT2;
  const struct {
    std::string curve;
    int strength;
    int64_t length;
    const char* name;
  } curves[] = {{d, 0, 100, "lin"},   {d, 50, 100, "exp"},  {d, -50, 100, "log"},  {d2, 50, 100, "cos"},
                {d2, -50, 100, "sin"}, {d2, 0, 100, "other"}, {d2, 50, 0, "lin"},   {"\"x\"", 50, 0, "lin"},
                {"*default", 0, 100, "other"}};
  for (const auto& c : curves) EXPECT_EQ(CURVE_NAME(c.curve, c.strength, c.length), c.name) << c.curve << c.strength;

  // PROGRESS_PERCENT stays within 0..100: 9 of 4 gives 100 and -3 of 4 gives 0. A total of 0 or
  // below gives 100 rather than dividing by it.
  const struct {
    int64_t n, total;
    int percent;
  } progress[] = {{1, 4, 25}, {4, 4, 100}, {9, 4, 100}, {-3, 4, 0}, {3, 0, 100}, {0, -1, 100}};
  // For example, 1 of 4 gives 25.
  for (const auto& c : progress) EXPECT_EQ(PROGRESS_PERCENT(c.n, c.total), c.percent) << c.n << "/" << c.total;
}

// Column 6 names the track whose INID equals this track's INPUT, and column 7 names the track
// whose OUTID equals its OUTPUT. A's output 11 is its own OUTID, so A's column 7 reads "A". B's
// output 7 matches no OUTID, so its cell is empty and PHYSOUTPUT becomes 7. C's input 5 matches no
// INID and is written back as 0.
TEST_F(ListFill, TrackRowsRepairInputsAndNoteThePhysicalOutput) {
  // The preset 99 shows that the filler itself writes PHYSOUTPUT.
  PHYSOUTPUT = 99;
  TRACKZEIGER a = track("A", 1, 11, 0, 11);  // output names itself: no physical output
  TRACKZEIGER b = track("B", 2, 12, 1, 7);   // input names A, output 7 names no track
  TRACKZEIGER c = track("C", 3, 13, 5, 12);  // input 5 names no track: repaired to 0
  b->SELECTED = 0;
  const std::vector<TrackRow> rows = TRACK_ROWS();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].columns[6], "A");
  EXPECT_EQ(rows[1].columns[7], "");
  EXPECT_EQ(rows[2].columns[6], "");
  EXPECT_EQ(rows[2].columns[7], "B");
  EXPECT_EQ(rows[0].columns[7], "A");
  EXPECT_EQ(c->INPUT, 0);
  EXPECT_EQ(b->INPUT, 1);
  EXPECT_EQ(PHYSOUTPUT, 7);
  // The row's checked flag follows SELECTED: only B was cleared.
  EXPECT_TRUE(rows[0].checked);
  EXPECT_FALSE(rows[1].checked);
  (void)a;

  // When every output names a track PHYSOUTPUT keeps its value; the walk
  // without rows does the same as the filler.
  b->OUTPUT = 13;
  // Outputs are now 11, 13 and 12, each an OUTID, so the walk leaves the preset 42 alone.
  PHYSOUTPUT = 42;
  PHYSOUTPUT_WALK();
  EXPECT_EQ(PHYSOUTPUT, 42);
  // Output 0 with no track of OUTID 0 notes 0.
  c->OUTPUT = 0;
  // Output 0 finds no track with OUTID 0 and is noted like any other unmatched output.
  PHYSOUTPUT_WALK();
  EXPECT_EQ(PHYSOUTPUT, 0);
}

// The rows hold kind, value and position plus OFFSET. The three lists are merged by comparing
// their current heads, and ties go VOL, then PAN, then MUT. After PAN 50 at 100 the pan head is
// the entry at 50; that is the smallest head, so it comes next as "1050", and VOL at 300 comes
// last.
TEST_F(ListFill, AutomationMergesByPositionVolBeforePanBeforeMute) {
  TRACKZEIGER t = track("T", 1, 1, 0, 0);
  auto vol = [&](int64_t pos, const char* v) {
    GAINZEIGER g = nullptr;
    APPENDGAIN(t->GAINLISTE, g);
    g->POSITION = pos;
    g->VALUE = v;
  };
  auto pan = [&](int64_t pos, const char* v) {
    PANZEIGER p = nullptr;
    APPENDPAN(t->PANLISTE, p);
    p->POSITION = pos;
    p->VALUE = v;
  };
  auto mute = [&](int64_t pos, const char* v) {
    MUTEZEIGER m = nullptr;
    APPENDMUTE(t->MUTELISTE, m);
    m->POSITION = pos;
    m->VALUE = v;
  };
  // A track with no automation gives no rows.
  EXPECT_TRUE(AUTOMATION_ROWS(*t).empty());
  vol(100, "-3");
  vol(300, "0");
  pan(100, "50");
  pan(50, "10");  // out of order in its own list: shown where its list has it
  mute(100, "1");
  mute(200, "0");
  PANZEIGER lane2 = nullptr;
  APPENDPAN(t->PANLISTE2, lane2);  // the second pan lane is not shown
  TCVALUE = false;
  // In sample mode each position shows OFFSET added: 100 + 1000 gives "1100".
  OFFSET = 1000;
  const std::vector<ListRow> rows = AUTOMATION_ROWS(*t);
  const std::vector<ListRow> expect = {{"VOL", "-3", "1100"}, {"PAN", "50", "1100"}, {"PAN", "10", "1050"},
                                       {"MUT", "1", "1100"},  {"MUT", "0", "1200"},  {"VOL", "0", "1300"}};
  EXPECT_EQ(rows, expect);
  TCVALUE = true;
  // In timecode mode 1100 samples is less than one frame (48000 / 25 = 1920 samples), so the row
  // reads zero frames.
  EXPECT_EQ(AUTOMATION_ROWS(*t)[0][2], "00:00:00:00");
}

// The clip's start shows PLAYIN plus OFFSET: 48000 + 48000 = 96000 samples, which is 2 s. The
// length is PLAYOUT - PLAYIN = 48000, which is 1 s. The positive fade-in strength 30 gives "exp",
// and MUTE "1" gives "yes". Column 16 holds the file name taken from PFAD. Column 18 holds RECOUT
// as a plain number even in timecode mode.
TEST_F(ListFill, ClipMarkerAndFileRows) {
  EVENTZEIGER c = nullptr;
  NEWCLIP(c);
  c->NAME = "Take 1";
  c->PLAYIN = 48000;
  c->PLAYOUT = 96000;
  c->RECIN = 0;
  c->RECOUT = 24000;
  c->FADEIN = 480;
  c->FADEINSTAERKE = 30;
  c->MUTE = "1";
  c->PFAD = "/media/reel/take1.wav";
  OFFSET = 48000;
  TCVALUE = true;
  ListRow row = CLIP_ROW(*c);
  ASSERT_EQ(row.size(), LIST_COLUMNS(ListKind::Clip).size());
  EXPECT_EQ(row[1], "00:00:02:00");
  EXPECT_EQ(row[3], "00:00:01:00");  // length carries no offset
  EXPECT_EQ(row[8], "exp");
  EXPECT_EQ(row[11], "lin");  // fade-out of length 0
  EXPECT_EQ(row[13], "yes");
  EXPECT_EQ(row[16], "take1.wav");
  EXPECT_EQ(row[18], "24000");
  TCVALUE = false;
  EXPECT_EQ(CLIP_ROW(*c)[1], "96000");

  // Markers are timecode whatever TCVALUE says.
  MARKERZEIGER m = nullptr;
  // The marker's position also gets OFFSET: 48000 + 48000 reads "00:00:02:00".
  APPENDMARKER(ANF_MARK_ZEIGER, m);
  m->INDEX = 3;
  m->POSITION = 48000;
  row = MARKER_ROW(*m);
  EXPECT_EQ(row[3], "00:00:02:00");
  EXPECT_EQ(row[4], "");
  m->LENGTH = 24000;
  // The length column is empty at length 0. With a length it shows the end including the offset:
  // 48000 + 24000 + 48000 = 120000 samples = 2.5 s, which reads 2 s and 12 frames.
  EXPECT_EQ(MARKER_ROW(*m)[4], "00:00:02:12");

  AUDIOZEIGER a = nullptr;
  APPENDAUDIOFILE(ANFANG_DATEI_ZEIGER, a);
  a->PFAD = "/media/reel/take1.wav";
  a->ID = 7;
  a->RATE = 48000;
  a->FORMAT = 2;
  a->OFFLINE = 1;
  // 48000 * 3600 * 24 + 48000 samples is 24 hours and 1 second; the row frames that value in "!!
  // ... !!".
  a->MAXRECOUT = 48000LL * 3600 * 24 + 48000;
  // The path is split into the file name and the directory with its trailing slash. With ID 7 and
  // a second argument of 3, column 28 reads "007".
  row = FILE_ROW(*a, 3);
  ASSERT_EQ(row.size(), LIST_COLUMNS(ListKind::File).size());
  EXPECT_EQ(row[0], "take1.wav");
  EXPECT_EQ(row[1], "/media/reel/");
  EXPECT_EQ(row[2], "no");
  EXPECT_EQ(row[6], "!! 24:00:01:00 !!");
  EXPECT_EQ(row[7], "AIF");
  EXPECT_EQ(row[28], "007");
  SETDUMMY = true;
  // Column 2 follows SETDUMMY, while the file stays offline.
  EXPECT_EQ(FILE_ROW(*a, 3)[2], "yes");
}

// SELECT_TRACKS_FROM pairs the nth flag with the nth track in list order. Flags past the last
// track are ignored, and tracks past the last flag keep their SELECTED value.
TEST_F(ListFill, SelectionPairsRowsAndTracksOnlyWhereBothExist) {
  TRACKZEIGER a = track("A", 1, 1, 0, 0);
  TRACKZEIGER b = track("B", 2, 2, 0, 0);
  SELECT_TRACKS_FROM({false, true, false, true});  // more rows than tracks
  EXPECT_EQ(a->SELECTED, 0);
  EXPECT_EQ(b->SELECTED, 1);
  SELECT_TRACKS_FROM({true});  // fewer rows: the second track keeps its flag
  EXPECT_EQ(a->SELECTED, 1);
  EXPECT_EQ(b->SELECTED, 1);
  SELECT_ALL_TRACKS(false);
  EXPECT_EQ(GETSELECTTRACKCOUNT(), 0);
  SELECT_ALL_TRACKS(true);
  EXPECT_EQ(GETSELECTTRACKCOUNT(), 2);
  EXPECT_EQ(FIND_TRACK_BY_INDEX(b->INDEX), b);
  // An index that no track has gives nullptr.
  EXPECT_EQ(FIND_TRACK_BY_INDEX(99), nullptr);
}

// Only the sign of COMPARE_ROWS is checked. Text compares without regard to case, and "10" sorts
// before "9" as text. Marker columns 0 and 1 and splitter column 0 compare as numbers. A column at
// or past the list's column count, or a negative one, compares equal, and so does the automation
// list's column 3. A missing cell counts as empty, so "" sorts before "y". The viewer's padded IDs
// compare as text.
TEST_F(ListFill, CompareRows) {
  const struct {
    ListKind kind;
    int column;
    ListRow a, b;
    int sign;
  } cases[] = {
      {ListKind::Clip, 0, {"abc"}, {"ABD"}, -1},                 // case does not count
      {ListKind::Clip, 0, {"Take"}, {"take"}, 0},
      {ListKind::Clip, 1, {"x", "10"}, {"x", "9"}, -1},          // numbers as text
      {ListKind::Marker, 0, {"2"}, {"10"}, -1},                  // marker Index as number
      {ListKind::Marker, 1, {"x", "10"}, {"x", "2"}, 1},         // Nuendo Index as number
      {ListKind::Marker, 3, {"x", "x", "x", "10"}, {"x", "x", "x", "9"}, -1},
      {ListKind::File, 28, ListRow(29, "b"), ListRow(29, "a"), 1},
      {ListKind::File, 29, ListRow(30, "b"), ListRow(30, "a"), 0},  // past the list's columns
      {ListKind::Clip, 21, ListRow(22, "b"), ListRow(22, "a"), 0},
      {ListKind::Automation, 3, {"a", "b", "c", "d"}, {"a", "b", "c", "e"}, 0},
      {ListKind::Marker, 9, ListRow(10, "2"), ListRow(10, "1"), 0},
      {ListKind::Clip, -1, {"b"}, {"a"}, 0},
      {ListKind::Clip, 2, {"a"}, {"a", "x", "y"}, -1},           // a missing cell is empty
      {ListKind::Splitter, 0, {"2"}, {"10"}, -1},                // splitter Index as number
      {ListKind::Splitter, 5, ListRow(6, "Error"), ListRow(6, "can split"), 1},
      {ListKind::Splitter, 1, {"1", "b.WAV"}, {"2", "B.wav"}, 0},
      {ListKind::Splitter, 6, ListRow(7, "b"), ListRow(7, "a"), 0},
      {ListKind::Viewer, 0, {"010"}, {"002"}, 1},                // padded IDs as text
      {ListKind::Viewer, 0, {"10"}, {"9"}, -1},
      {ListKind::Viewer, 26, ListRow(27, "b"), ListRow(27, "A"), 1},
      {ListKind::Viewer, 27, ListRow(28, "b"), ListRow(28, "a"), 0},
  };
  for (const auto& c : cases) {
    const int r = COMPARE_ROWS(c.kind, c.column, c.a, c.b);
    // (r > 0) - (r < 0) turns any result into -1, 0 or 1.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << "column " << c.column << " " << c.a[0];
  }
}

TEST_F(ListFill, ToolWindowListsHaveTheirColumns) {
  // The viewer list has 27 columns, which matches the compare cases: column 26 sorts and column 27
  // compares equal.
  EXPECT_EQ(LIST_COLUMNS(ListKind::Viewer).size(), 27u);
  EXPECT_EQ(LIST_COLUMNS(ListKind::Viewer)[8], "Lenght");
  EXPECT_EQ(LIST_COLUMNS(ListKind::Viewer)[23], "Sequioa Take ID");
  EXPECT_EQ(LIST_COLUMNS(ListKind::Splitter),
            (std::vector<std::string>{"Index", "File", "Path", "Size", "Channels", "Status"}));
}

// With ACCENDING false, the clip sort comes out descending without regard to case (c, b, A) and
// leaves ACCENDING true. The flag is shared, so the marker sort right after it comes out ascending
// and numeric.
TEST_F(ListFill, FirstSortIsDescendingAndEachFurtherClickFlips) {
  std::vector<ListRow> rows = {{"b"}, {"A"}, {"c"}};
  SORT_ROWS(ListKind::Clip, 0, rows);
  EXPECT_EQ(rows, (std::vector<ListRow>{{"c"}, {"b"}, {"A"}}));
  EXPECT_TRUE(ACCENDING);
  // The direction is shared by every list.
  std::vector<ListRow> markers = {{"10"}, {"2"}, {"1"}};
  SORT_ROWS(ListKind::Marker, 0, markers);
  EXPECT_EQ(markers, (std::vector<ListRow>{{"1"}, {"2"}, {"10"}}));
  EXPECT_EQ(COLUMNTOSORT, 0);
  // The marker rows have one cell each, so column 5 is empty in every row and all rows compare
  // equal. Keeping 1, 2, 10 in place therefore needs a stable sort. COLUMNTOSORT records the new
  // column.
  SORT_ROWS(ListKind::Marker, 5, markers);
  EXPECT_EQ(COLUMNTOSORT, 5);
  EXPECT_EQ(markers, (std::vector<ListRow>{{"1"}, {"2"}, {"10"}}));  // equal rows keep their order
  EXPECT_TRUE(ACCENDING);
}
