// Post-load clip checks (media links, sorting, clearing).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <ostream>
#include <string>
#include <vector>

#include "model/konstanten.h"
#include "model/listen.h"
#include "model/messages.h"
#include "model/pruefen.h"
#include "support/case_name.h"
#include "support/recording_ui.h"

using namespace model;

namespace {

using testing_support::CASE_NAME;

// Each test starts and ends with RESET_VARIABLEN, which empties the program-wide track, file and
// message lists that the helpers below append to.
class Checks : public ::testing::Test {
 protected:
  void SetUp() override { RESET_VARIABLEN(); }
  void TearDown() override { RESET_VARIABLEN(); }

  // APPENDTRACK links a new track at the end of the global list and hands it back through t. AUDIO
  // is the default type; SortLeavesOtherTracksAlone shows that a MARKER track is not sorted.
  static TRACKZEIGER track(const std::string& name, const std::string& typ = "AUDIO") {
    TRACKZEIGER t = nullptr;
    APPENDTRACK(ANFANGTRACKZEIGER, t);
    t->NAME = name;
    t->TYP = typ;
    return t;
  }
  // Priority is kept in the clip's extra data, written through set_extra and read through extra.
  static EVENTZEIGER clip(TRACKZEIGER t, const std::string& name, int64_t in, int64_t out,
                          int32_t priority = 1) {
    EVENTZEIGER c = nullptr;
    APPENDCLIP(t->CLIPLISTE, c);
    c->NAME = name;
    c->PLAYIN = in;
    c->PLAYOUT = out;
    c->set_extra().PRIORITY = priority;
    return c;
  }
  // ID equals ORIGID and PFAD equals ORIGPFAD, as for a file loaded from where it was saved.
  static AUDIOZEIGER file(AUDIOZEIGER& head, int64_t id, const std::string& path) {
    AUDIOZEIGER a = nullptr;
    APPENDAUDIOFILE(head, a);
    a->ID = id;
    a->ORIGID = id;
    a->PFAD = path;
    a->ORIGPFAD = path;
    return a;
  }

  // Names in list order; also checks that the back links, the head's tail
  // and the end of the list agree with the forward walk.
  static std::vector<std::string> names(TRACKZEIGER t) {
    std::vector<std::string> out;
    EVENTZEIGER prev = nullptr;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      EXPECT_EQ(c->PREV, prev) << "back link of " << c->NAME;
      out.push_back(c->NAME);
      prev = c;
    }
    if (t->CLIPLISTE != nullptr) {
      EXPECT_EQ(t->CLIPLISTE->LAST, prev) << "tail of " << t->NAME;
    }
    return out;
  }

  // The collected messages of this session.
  static std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (MARKERZEIGER m = ANFANG_FEHLERLISTE; m != nullptr; m = m->NEXT) out.push_back(m->NAME);
    return out;
  }

  // Records what the code under test sends to the UI, such as panel texts, log lines, pumps and
  // status calls, and offers hooks that run on them.
  testing_support::RecordingUi ui;
};

// ---------------------------------------------------------------------------
// CHECK_EVENTS

TEST_F(Checks, StereoFileFlagsItsClipsAndCountsTheTrackOnce) {
  // Clips c1 and c3 use a multichannel file, c2 a mono one, and lost an id with no file.
  // CHECK_EVENTS copies each found file's path and multichannel flag to its clips. It marks the
  // track STEREOSPLIT and counts it in STEREO_TRACK, and leaves a clip with an unknown id as read.
  AUDIOZEIGER st = file(ANFANG_DATEI_ZEIGER, 1, "/Volumes/A/st.wav");
  st->MULTICHANNEL = 1;
  file(ANFANG_DATEI_ZEIGER, 2, "/Volumes/A/mono.wav");
  TRACKZEIGER t = track("Dia");
  EVENTZEIGER c1 = clip(t, "c1", 0, 10);
  EVENTZEIGER c2 = clip(t, "c2", 10, 20);
  EVENTZEIGER c3 = clip(t, "c3", 20, 30);
  EVENTZEIGER lost = clip(t, "lost", 30, 40);
  c1->DATEIID = 1;
  c2->DATEIID = 2;
  c3->DATEIID = 1;
  lost->DATEIID = 77;
  lost->PFAD = "as read";

  CHECK_EVENTS();

  EXPECT_EQ(t->STEREOSPLIT, 1);
  EXPECT_EQ(STEREO_TRACK, 1);
  EXPECT_EQ(c1->MULTICHANNEL, 1);
  EXPECT_EQ(c2->MULTICHANNEL, 0);
  EXPECT_EQ(c3->MULTICHANNEL, 1);
  EXPECT_EQ(c1->PFAD, "/Volumes/A/st.wav");
  EXPECT_EQ(c2->PFAD, "/Volumes/A/mono.wav");
  EXPECT_EQ(lost->PFAD, "as read");
  EXPECT_EQ(ui.panel0.front(), "check events...");

  // A track flagged already is not counted again.
  CHECK_EVENTS();
  EXPECT_EQ(STEREO_TRACK, 1);
}

// The check after a load over a long list answers a cancel within it, at a
// clip boundary with the lists whole; a short list pumps not at all.
TEST_F(Checks, TheCheckOfALongListAnswersACancelWithinIt) {
  struct Case {
    int clips;
    bool cancelled;
  };
  // With 20000 clips, the loop pumps the UI once 4095 clips are linked; that second pump sets
  // CANCEL_REQUESTED. CHECK_EVENTS then throws Cancelled with exactly 4095 linked and every clip
  // still in the list. With 100 clips, the status text's pump is the only one.
  for (const Case c : {Case{100, false}, Case{20000, true}}) {
    SCOPED_TRACE(c.clips);
    RESET_VARIABLEN();
    AUDIOZEIGER f = file(ANFANG_DATEI_ZEIGER, 1, "/m/a.wav");
    f->MULTICHANNEL = 1;
    TRACKZEIGER t = track("A");
    for (int k = 0; k < c.clips; ++k) clip(t, "c", k, k + 1)->DATEIID = 1;
    ui.pumps = 0;
    int pumps_in_check = 0;
    ui.on_pump = [&](int) {
      // A cancel requested after the check's status text.
      if (++pumps_in_check > 1) CANCEL_REQUESTED = true;
    };
    ui.on_status = nullptr;
    if (c.cancelled) {
      EXPECT_THROW(CHECK_EVENTS(), Cancelled);
    } else {
      CHECK_EVENTS();
    }
    // CANCEL_REQUESTED is program-wide, so it is cleared before the next round or test.
    CANCEL_REQUESTED = false;
    ui.on_pump = nullptr;
    EXPECT_EQ(pumps_in_check, c.cancelled ? 2 : 1);  // STATUS's own, then the loop's
    int linked = 0;
    for (EVENTZEIGER e = t->CLIPLISTE; e != nullptr; e = e->NEXT) linked += e->PFAD == "/m/a.wav" ? 1 : 0;
    EXPECT_EQ(linked, c.cancelled ? 4095 : c.clips);
    EXPECT_EQ(names(t).size(), static_cast<std::size_t>(c.clips));
  }
}

// When two files share an id, the first in list order wins.
TEST_F(Checks, ClipTakesTheFirstFileWithItsId) {
  file(ANFANG_DATEI_ZEIGER, 4, "/Volumes/A/first.wav");
  file(ANFANG_DATEI_ZEIGER, 4, "/Volumes/A/second.wav");
  EVENTZEIGER c = clip(track("T"), "c", 0, 10);
  c->DATEIID = 4;
  CHECK_EVENTS();
  EXPECT_EQ(c->PFAD, "/Volumes/A/first.wav");
}

struct StampCase {
  const char* what;
  bool option;
  int64_t recin, partoffset, stamp;
  int64_t want_recin;
};
void PrintTo(const StampCase& k, std::ostream* os) { *os << k.what; }

class StampShift : public Checks, public ::testing::WithParamInterface<StampCase> {};

// With CMX_SOURCETC_IS_BWFTC on and RECIN equal to PARTOFFSET, RECIN and RECOUT drop by the file's
// TIMESTAMP. For example, 10 h minus a stamp one minute earlier leaves M1, 2,880,000 samples, with
// RECOUT still 48000 later. With the option off, RECIN differing from PARTOFFSET, or a zero RECIN,
// nothing changes.
TEST_P(StampShift, SourceInReadAsRecorderTimecodeBecomesAFilePosition) {
  const StampCase& k = GetParam();
  CMX_SOURCETC_IS_BWFTC = k.option;
  AUDIOZEIGER f = file(ANFANG_DATEI_ZEIGER, 1, "/Volumes/A/a.wav");
  f->TIMESTAMP = k.stamp;
  EVENTZEIGER c = clip(track("T"), "c", 0, 48000);
  c->DATEIID = 1;
  c->RECIN = k.recin;
  c->RECOUT = k.recin + 48000;
  c->PARTOFFSET = k.partoffset;

  CHECK_EVENTS();
  EXPECT_EQ(c->RECIN, k.want_recin);
  EXPECT_EQ(c->RECOUT, k.want_recin + 48000);
  // Running the check again never shifts twice.
  CHECK_EVENTS();
  EXPECT_EQ(c->RECIN, k.want_recin);
  // The option is program-wide, so it is switched off again for later tests.
  CMX_SOURCETC_IS_BWFTC = false;
}

// Ten hours and one minute in samples at 48000 a second; H10 is 1,728,000,000.
constexpr int64_t H10 = int64_t{10} * 3600 * 48000;
constexpr int64_t M1 = int64_t{60} * 48000;

INSTANTIATE_TEST_SUITE_P(
    Cases, StampShift,
    ::testing::Values(StampCase{"clip at the stamp", true, H10, H10, H10, 0},
                      StampCase{"earlier stamp", true, H10, H10, H10 - M1, M1},
                      StampCase{"option off", false, H10, H10, H10 - M1, H10},
                      StampCase{"source in not as read", true, H10, 5, H10 - M1, H10},
                      StampCase{"source in zero", true, 0, 0, H10, 0}),
    [](const auto& info) { return CASE_NAME(info.param.what); });

// ---------------------------------------------------------------------------
// SORTIERE_EVENTS

struct In {
  const char* name;
  int64_t in, out;
  int32_t priority;
};
struct SortCase {
  const char* what;
  std::vector<In> clips;
  std::vector<std::string> want;
};
void PrintTo(const SortCase& k, std::ostream* os) { *os << k.what; }

class Sorting : public Checks, public ::testing::WithParamInterface<SortCase> {};

// SORTIERE_EVENTS relinks the audio track's clips into the order that walk_order below computes,
// which is an insertion walk rather than a plain sort by start.
TEST_P(Sorting, OrdersTheTrackAsTheInsertionWalkDoes) {
  TRACKZEIGER t = track("T");
  for (const In& c : GetParam().clips) clip(t, c.name, c.in, c.out, c.priority);
  SORTIERE_EVENTS();
  EXPECT_EQ(names(t), GetParam().want);
}

// In the ties case, B finds A as the first clip starting at or after 100 and, with an equal start,
// goes right behind it; C does the same and pushes B back. In the empty last clip case, R finds no
// later start, so it meets the last clip E, which is empty and lower, and goes before it. S goes
// after E, and T goes before R.
INSTANTIATE_TEST_SUITE_P(
    Cases, Sorting,
    ::testing::Values(
        SortCase{"by start", {{"c300", 300, 400, 1}, {"c100", 100, 200, 1}, {"c200", 200, 300, 1}},
                 {"c100", "c200", "c300"}},
        // Equal starts: the first stays first, each later one goes right
        // behind it.
        SortCase{"ties", {{"A", 100, 200, 1}, {"B", 100, 200, 1}, {"C", 100, 200, 1}},
                 {"A", "C", "B"}},
        // A higher-priority clip that starts with a lower one and ends no
        // later goes before it.
        SortCase{"priority before", {{"low", 100, 200, 1}, {"high", 100, 150, 2}},
                 {"high", "low"}},
        // ... but not when it ends later.
        SortCase{"priority ends later", {{"low", 100, 200, 1}, {"high", 100, 250, 2}},
                 {"low", "high"}},
        // An empty last clip of lower priority takes a later clip before
        // it; the walk then goes on from that unsorted list.
        SortCase{"empty last clip",
                 {{"E", 0, 0, 1}, {"R", 500, 600, 2}, {"S", 700, 800, 1}, {"T", 400, 450, 1}},
                 {"T", "R", "E", "S"}},
        SortCase{"one clip", {{"only", 5, 6, 1}}, {"only"}}),
    [](const auto& info) { return CASE_NAME(info.param.what); });

TEST_F(Checks, SortLeavesOtherTracksAlone) {
  TRACKZEIGER m = track("M", "MARKER");
  clip(m, "late", 300, 400);
  clip(m, "early", 100, 200);
  SORTIERE_EVENTS();
  // A MARKER track keeps its clips in the order they were added.
  EXPECT_EQ(names(m), (std::vector<std::string>{"late", "early"}));
}

// The insertion walk itself, one clip at a time over a plain vector: the
// sort must give exactly its order on any input.
std::vector<EVENTZEIGER> walk_order(const std::vector<EVENTZEIGER>& old) {
  // Needs at least one clip. For each next clip r, a is the first sorted clip starting at or after
  // it, else the last one. r goes before a when a has lower priority and is empty or starts and
  // ends no earlier than r, or when a starts later; otherwise r goes right after a.
  std::vector<EVENTZEIGER> s{old[0]};
  for (std::size_t i = 1; i < old.size(); ++i) {
    EVENTZEIGER r = old[i];
    std::size_t a = s.size() - 1;
    for (std::size_t j = 0; j < s.size(); ++j) {
      if (s[j]->PLAYIN >= r->PLAYIN) {
        a = j;
        break;
      }
    }
    EVENTZEIGER ac = s[a];
    const bool empty = ac->PLAYIN == 0 && ac->PLAYOUT == 0;
    if (ac->extra().PRIORITY < r->extra().PRIORITY &&
        (empty || (ac->PLAYIN >= r->PLAYIN && ac->PLAYOUT >= r->PLAYOUT))) {
      s.insert(s.begin() + static_cast<long>(a), r);
    } else if (ac->PLAYIN > r->PLAYIN) {
      s.insert(s.begin() + static_cast<long>(a), r);
    } else {
      s.insert(s.begin() + static_cast<long>(a) + 1, r);
    }
  }
  return s;
}

TEST_F(Checks, SortMatchesTheWalkOnRandomTracks) {
  // A fixed seed makes any failing round repeat exactly; each round builds a fresh track of 1 to
  // 60 clips.
  std::mt19937 rng(12345);
  for (int round = 0; round < 1000; ++round) {
    RESET_VARIABLEN();
    TRACKZEIGER t = track("T");
    const int n = 1 + static_cast<int>(rng() % 60);
    std::vector<EVENTZEIGER> old;
    for (int i = 0; i < n; ++i) {
      // Few distinct starts (many ties), some empty clips, three priorities.
      const bool empty = rng() % 6 == 0;
      // Starts fall on eight values, 0 to 700 in steps of 100, so ties are common; lengths are 50,
      // 100 or 150.
      const int64_t in = empty ? 0 : static_cast<int64_t>(rng() % 8) * 100;
      const int64_t out = empty ? 0 : in + 50 + static_cast<int64_t>(rng() % 3) * 50;
      old.push_back(clip(t, std::to_string(i), in, out, 1 + static_cast<int32_t>(rng() % 3)));
    }
    const std::vector<EVENTZEIGER> want = walk_order(old);
    SORTIERE_EVENTS();
    std::vector<std::string> want_names;
    for (EVENTZEIGER c : want) want_names.push_back(c->NAME);
    ASSERT_EQ(names(t), want_names) << "round " << round;
  }
}

TEST_F(Checks, AppendAfterSortLinksBehindTheRealLastClip) {
  TRACKZEIGER t = track("T");
  clip(t, "b", 200, 300);
  clip(t, "a", 100, 200);
  SORTIERE_EVENTS();
  // The new clip must land behind b, which is now last, and not behind a, which was last before
  // the sort.
  clip(t, "c", 400, 500);
  EXPECT_EQ(names(t), (std::vector<std::string>{"a", "b", "c"}));
}

// ---------------------------------------------------------------------------
// CLEAR_EVENTS

TEST_F(Checks, ClearRemovesHiddenEmptyAndPartClipsButNeverTheLastHiddenOne) {
  // B lies inside A, 200 to 900 within 100 to 1000, and goes. F also lies inside A but is all
  // fade-in, 50 long over 950 to 1000, and stays. E has both ends zero and goes, and P is a part
  // event and goes. H lies inside G but is the track's last clip, so it stays.
  EDIT_CLEAR = true;
  // These set the timecodes in the messages: P starts at 48000 * 3600 samples, one hour, shown as
  // 01:00:00:00, while B's 200 samples are less than one 1920-sample frame and show as
  // 00:00:00:00.
  SAMPLERATE = 48000;
  FRAMERATE = 25;
  TRACKZEIGER t = track("Dia");
  EVENTZEIGER a = clip(t, "A", 100, 1000);
  EVENTZEIGER b = clip(t, "B", 200, 900);  // under A
  b->DATEIID = 3;
  b->PFAD = "/Volumes/A/b.wav";
  EVENTZEIGER fade = clip(t, "F", 950, 1000);  // under A, but only its fade-in
  fade->FADEIN = 50;
  clip(t, "C", 1000, 2000);
  EVENTZEIGER e = clip(t, "E", 0, 0);  // empty
  e->PLAYIN = 0;
  EVENTZEIGER p = clip(t, "P", 48000 * 3600, 48000 * 3600 + 10);  // part event
  p->PARTFLAG = 1;
  clip(t, "G", 3000, 3500);
  clip(t, "H", 3100, 3400);  // under G, but the last clip

  CLEAR_EVENTS();

  EXPECT_EQ(names(t), (std::vector<std::string>{"A", "F", "C", "G", "H"}));
  EXPECT_EQ(a->NEXT, fade);
  ASSERT_EQ(ui.panel0.size(), 1u);
  EXPECT_EQ(ui.panel0[0], "clearing events...");

  // Each message names the track, the file id (-1 for a clip given none), the clip, its path and
  // its start timecode.
  const std::vector<std::string> want = {
      "Loading: Edit cleared: Track Dia 3 B /Volumes/A/b.wav at 00:00:00:00",
      "Loading: Edit cleared: Track Dia -1 E  at 00:00:00:00",
      "Loading: Edit cleared: Track Dia -1 P  at 01:00:00:00",
  };
  EXPECT_EQ(messages(), want);
  // The log gets a separator line first, then each message with a CRLF end.
  EXPECT_EQ(ui.log_lines,
            (std::vector<std::string>{"\r\n------------------------------\r\n", want[0] + "\r\n",
                                      want[1] + "\r\n", want[2] + "\r\n"}));

  // The copies keep what the log export shows, in removal order.
  std::vector<std::string> kept;
  for (EVENTZEIGER k = ANFANG_CLEARED_EDITS; k != nullptr; k = k->NEXT) kept.push_back(k->NAME);
  EXPECT_EQ(kept, (std::vector<std::string>{"B", "E", "P"}));
  // The copy keeps B's play range, file id, path, part flag and priority.
  EXPECT_EQ(ANFANG_CLEARED_EDITS->PLAYIN, 200);
  EXPECT_EQ(ANFANG_CLEARED_EDITS->PLAYOUT, 900);
  EXPECT_EQ(ANFANG_CLEARED_EDITS->DATEIID, 3);
  EXPECT_EQ(ANFANG_CLEARED_EDITS->PFAD, "/Volumes/A/b.wav");
  EXPECT_EQ(ANFANG_CLEARED_EDITS->PARTFLAG, 0);
  EXPECT_EQ(ANFANG_CLEARED_EDITS->extra().PRIORITY, 1);
  EDIT_CLEAR = false;
}

// Without EDIT_CLEAR only part events go, whether first or last. The last-clip rule that kept H
// above does not protect them, and the new head's back link is cleared.
TEST_F(Checks, ClearWithoutEditClearRemovesOnlyPartEventsEvenAtTheEnd) {
  EDIT_CLEAR = false;
  TRACKZEIGER t = track("T");
  EVENTZEIGER head = clip(t, "part0", 0, 10);
  head->PARTFLAG = 1;
  clip(t, "A", 100, 1000);
  clip(t, "B", 200, 900);
  clip(t, "E", 0, 0);
  EVENTZEIGER last = clip(t, "part9", 5000, 6000);
  last->PARTFLAG = 1;

  CLEAR_EVENTS();

  EXPECT_EQ(names(t), (std::vector<std::string>{"A", "B", "E"}));
  EXPECT_EQ(t->CLIPLISTE->PREV, nullptr);
  // One message is written per removed part event.
  EXPECT_EQ(MESSAGE_COUNT(), 2);

  // A second call keeps the copies of the first and adds behind them.
  EDIT_CLEAR = true;
  // With EDIT_CLEAR on, B inside A goes and its copy follows the two part events; E stays although
  // empty, since it is now the last clip.
  CLEAR_EVENTS();
  std::vector<std::string> kept;
  for (EVENTZEIGER k = ANFANG_CLEARED_EDITS; k != nullptr; k = k->NEXT) kept.push_back(k->NAME);
  EXPECT_EQ(kept, (std::vector<std::string>{"part0", "part9", "B"}));
  EXPECT_EQ(names(t), (std::vector<std::string>{"A", "E"}));
  EDIT_CLEAR = false;
}

}  // namespace
