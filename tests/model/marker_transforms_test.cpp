// Markers to region clips, MARKER tracks to AUDIO tracks, markers to scenes
// and forced mono tracks.
#include <gtest/gtest.h>

#include <algorithm>

#include <ostream>
#include <string>
#include <vector>

#include "model/konstanten.h"
#include "model/listen.h"
#include "model/marker_transforms.h"
#include "support/recording_ui.h"
#include "support/session_dump.h"

using namespace model;

namespace {

// Each test begins and ends with RESET_VARIABLEN, so the global lists and counters start empty.
// SetUp points DUMMYST at a file in a folder that does not exist, and the first test checks that
// the placeholder record carries exactly this path.
class Transforms : public ::testing::Test {
 protected:
  void SetUp() override {
    RESET_VARIABLEN();
    DUMMYST = "/tmp/qv-no-such-folder/DUMMY.WAV";
  }
  void TearDown() override {
    RESET_VARIABLEN();
    // Several tests assign SCENEDIGITS. TearDown sets it back to "4" after the reset, so a later
    // test never sees a value left by an earlier one.
    SCENEDIGITS = "4";
    DUMMYST.clear();
  }

  // APPENDMARKER is handed a null pointer and fills it with the record appended to the list at
  // head. That record is then filled in and returned. A length of 0 and the type "Marker" are the
  // defaults, as a plain point marker has them.
  static MARKERZEIGER marker(MARKERZEIGER& head, const std::string& name, int64_t pos,
                             int64_t len = 0, const std::string& typ = "Marker") {
    MARKERZEIGER m = nullptr;
    APPENDMARKER(head, m);
    m->NAME = name;
    m->POSITION = pos;
    m->LENGTH = len;
    m->TYP = typ;
    return m;
  }
  // TRACKANZAHL is raised here by hand so that the count matches the list the test builds. The
  // SELECTED flag is stored as 1 or 0.
  static TRACKZEIGER track(const std::string& name, const std::string& typ, bool selected) {
    TRACKZEIGER t = nullptr;
    APPENDTRACK(ANFANGTRACKZEIGER, t);
    ++TRACKANZAHL;
    t->NAME = name;
    t->TYP = typ;
    t->SELECTED = selected ? 1 : 0;
    return t;
  }
  // Copies the NEXT chain into a vector so that assertions can index tracks by their place in the
  // list.
  static std::vector<TRACKZEIGER> tracks() {
    std::vector<TRACKZEIGER> out;
    for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) out.push_back(t);
    return out;
  }
  static std::vector<EVENTZEIGER> clips(TRACKZEIGER t) {
    std::vector<EVENTZEIGER> out;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) out.push_back(c);
    return out;
  }

  // Records the message boxes the code under test shows; the SCENEDIGITS test counts and reads
  // them.
  testing_support::RecordingUi ui;
};

// A point marker of length 0 becomes a clip of 10000 samples (48000 to 58000, RECOUT 10000). The
// cycle marker keeps its own length of 24000, so it plays from 96000 to 120000.
TEST_F(Transforms, MarkersBecomeRegionClipsOnThePlaceholder) {
  marker(ANF_MARK_ZEIGER, "Hit", 48000);
  marker(ANF_MARK_ZEIGER, "Loop", 96000, 24000, "Cycle Marker");

  CONVERTMARKERINCLIPS(ANF_MARK_ZEIGER, "MARKER");

  ASSERT_EQ(tracks().size(), 1u);
  TRACKZEIGER t = ANFANGTRACKZEIGER;
  EXPECT_EQ(t->NAME, "MARKER");
  EXPECT_EQ(t->TYP, "AUDIO");
  EXPECT_EQ(t->FORMAT, "mono");
  EXPECT_EQ(t->INDEX, 0);
  EXPECT_EQ(t->POSITION, 1);
  EXPECT_EQ(t->TRACKTAG, 1);
  EXPECT_EQ(TRACKANZAHL, 1);
  EXPECT_EQ(SELECTED_TRACKS, 1);
  EXPECT_EQ(CLIPANZAHL, 2);

  const auto cs = clips(t);
  ASSERT_EQ(cs.size(), 2u);
  EXPECT_EQ(cs[0]->PLAYIN, 48000);
  EXPECT_EQ(cs[0]->PLAYOUT, 58000);
  EXPECT_EQ(cs[0]->RECIN, 0);
  EXPECT_EQ(cs[0]->RECOUT, 10000);
  EXPECT_EQ(cs[1]->PLAYIN, 96000);
  EXPECT_EQ(cs[1]->PLAYOUT, 120000);
  EXPECT_EQ(cs[1]->RECOUT, 24000);
  for (EVENTZEIGER c : cs) {
    EXPECT_EQ(c->TYP, "REGION");
    EXPECT_EQ(c->CHANNEL, 1);
    EXPECT_EQ(c->ORIGDATEIID, 0);
  }
  EXPECT_EQ(cs[1]->NAME, "Loop");
  EXPECT_EQ(cs[1]->ORIGNAME, "Loop");

  // One placeholder record, and both clips play it.
  ASSERT_NE(ANFANG_DATEI_ZEIGER, nullptr);
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->NEXT, nullptr);
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->PFAD, DUMMYST);
  EXPECT_EQ(cs[0]->DATEIID, ANFANG_DATEI_ZEIGER->ID);
  EXPECT_EQ(cs[1]->DATEIID, ANFANG_DATEI_ZEIGER->ID);
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->REFCOUNT, 2);

  // In a session without clips the first marker clip starts the project.
  EXPECT_EQ(PROJSTART, 48000);
  EXPECT_EQ(PROJENDE, 120000);
}

// A null marker list must leave the track list and its count untouched.
TEST_F(Transforms, NoMarkersNoTrack) {
  CONVERTMARKERINCLIPS(nullptr, "MARKER");
  EXPECT_EQ(ANFANGTRACKZEIGER, nullptr);
  EXPECT_EQ(TRACKANZAHL, 0);
}

// Only the selected MARKER track is copied. The copy is appended as the third track, named "A# "
// plus the source name. The zero-length clip p gets the same 10000-sample length as a marker
// (PLAYOUT 1000 + 10000 = 11000). The clip r keeps its 3000.
TEST_F(Transforms, SelectedMarkerTracksGetAudioCopies) {
  TRACKZEIGER cues = track("Cues", "MARKER", true);
  TRACKZEIGER off = track("Off", "MARKER", false);
  EVENTZEIGER point = nullptr;
  APPENDCLIP(cues->CLIPLISTE, point);
  point->NAME = "p";
  point->PLAYIN = 1000;
  point->PLAYOUT = 1000;
  point->DATEIID = 4;
  EVENTZEIGER range = nullptr;
  APPENDCLIP(cues->CLIPLISTE, range);
  range->NAME = "r";
  range->PLAYIN = 5000;
  range->PLAYOUT = 8000;
  range->RECOUT = 3000;
  EVENTZEIGER hidden = nullptr;
  APPENDCLIP(off->CLIPLISTE, hidden);
  // Read after all three clips exist, so the later check counts only the two copies. The clip on
  // the unselected track must not be copied.
  const int32_t clips_before = CLIPANZAHL;

  MARKERTRACKSTOAUDIOTRACKS();

  const auto ts = tracks();
  ASSERT_EQ(ts.size(), 3u);
  TRACKZEIGER a = ts[2];
  EXPECT_EQ(a->NAME, "A# Cues");
  EXPECT_EQ(a->TYP, "AUDIO");
  EXPECT_EQ(a->FORMAT, "mono");
  EXPECT_EQ(a->POSITION, 3);
  EXPECT_EQ(CLIPANZAHL, clips_before + 2);
  const auto cs = clips(a);
  ASSERT_EQ(cs.size(), 2u);
  EXPECT_EQ(cs[0]->NAME, "p");
  EXPECT_EQ(cs[0]->DATEIID, 4);
  EXPECT_EQ(cs[0]->PLAYOUT, 11000);
  EXPECT_EQ(cs[0]->RECOUT, 10000);
  EXPECT_EQ(cs[1]->PLAYOUT, 8000);
  EXPECT_EQ(cs[1]->RECOUT, 3000);
  EXPECT_EQ(cs[0]->TYP, "REGION");
  EXPECT_EQ(cs[1]->TYP, "REGION");
  EXPECT_EQ(cs[1]->PREV, cs[0]);
  // The MARKER track itself is unchanged.
  EXPECT_EQ(cues->TYP, "MARKER");
  EXPECT_EQ(point->PLAYOUT, 1000);
  EXPECT_EQ(point->TYP, "AUDIO");
}

// Each marker gets a name and a length. The wanted scenes are given as name and length in list
// order, and digits is the text that goes into SCENEDIGITS.
struct SceneCase {
  const char* what;
  const char* digits;
  std::vector<std::pair<std::string, int64_t>> markers;  // name, length
  std::vector<std::pair<std::string, int64_t>> want;
};
void PrintTo(const SceneCase& k, std::ostream* os) { *os << k.what; }

// Reuses the fixture's reset and helpers for every parameter.
class Scenes : public Transforms, public ::testing::WithParamInterface<SceneCase> {};

// Markers lie 100000 samples apart from 0. The check walks the scene list, tests each PREV link
// and tests that the head's LAST is the tail.
TEST_P(Scenes, MergeMarkersOfOneScene) {
  const SceneCase& k = GetParam();
  SCENEDIGITS = k.digits;
  int64_t pos = 0;
  for (const auto& [name, len] : k.markers) {
    marker(ANF_MARK_ZEIGER, name, pos, len);
    pos += 100000;
  }

  ASSERT_TRUE(MARKERTOSCENES());

  std::vector<std::pair<std::string, int64_t>> got;
  MARKERZEIGER prev = nullptr;
  for (MARKERZEIGER s = ANF_SCENE_ZEIGER; s != nullptr; s = s->NEXT) {
    got.emplace_back(s->NAME, s->LENGTH);
    EXPECT_EQ(s->PREV, prev) << "back link of " << s->NAME;
    prev = s;
  }
  EXPECT_EQ(got, k.want);
  ASSERT_NE(ANF_SCENE_ZEIGER, nullptr);
  EXPECT_EQ(ANF_SCENE_ZEIGER->LAST, prev);
  // The markers themselves are untouched.
  EXPECT_EQ(ANF_MARK_ZEIGER->NAME, k.markers.front().first);
}

// With 4 digits, "0012_a" and "0012_b" merge into "0012" with length 10+20=30, while the lone
// "0013_a" keeps its whole name. With "0" every marker merges into one scene named "" of length
// 70. A transition marker joins the scene before it (10+5=15, 40+1=41). "Blend" differs in case
// from the keyword, so it stays its own scene.
INSTANTIATE_TEST_SUITE_P(
    Cases, Scenes,
    ::testing::Values(
        SceneCase{"by prefix", "4", {{"0012_a", 10}, {"0012_b", 20}, {"0013_a", 40}},
                  {{"0012", 30}, {"0013_a", 40}}},
        SceneCase{"no digits merge all", "0", {{"0012_a", 10}, {"0012_b", 20}, {"0013_a", 40}},
                  {{"", 70}}},
        SceneCase{"transition behind a scene", "4",
                  {{"0012_a", 10}, {"x AUDIO DISSOLVE", 5}, {"0013_a", 40}, {"0013 TITLE", 1}},
                  {{"0012", 15}, {"0013", 41}}},
        SceneCase{"keywords count with case", "4", {{"0012_a", 10}, {"Blend", 5}},
                  {{"0012_a", 10}, {"Blend", 5}}},
        SceneCase{"merged in the middle", "2", {{"AA1", 1}, {"BB1", 2}, {"BB2", 3}, {"CC1", 4}},
                  {{"AA1", 1}, {"BB", 5}, {"CC1", 4}}}),
    [](const auto& info) {
      // gtest allows only letters, digits and underscores in test names, so spaces become
      // underscores.
      std::string n = info.param.what;
      for (char& ch : n) {
        if (ch == ' ') ch = '_';
      }
      return n;
    });

// Two markers at one place ("Chapter 2" and "Scene 2 Night", as a reader
// may give them in either order) and markers out of time order: the same
// markers give the same scenes in whatever order they come, in time order.
TEST_F(Transforms, ScenesDoNotDependOnTheOrderOfTheMarkers) {
  // All 24 orders of the four markers are tried. "Chapter 2" and "Scene 2 Night" share a position.
  // "Scene 2 Night" and "Scene 3" share the prefix "Scen", so they become one scene named "Scen"
  // at 192000.
  SCENEDIGITS = "4";
  const std::vector<std::pair<std::string, int64_t>> marks = {
      {"Start", 48000}, {"Chapter 2", 192000}, {"Scene 2 Night", 192000}, {"Scene 3", 288000}};
  std::vector<std::size_t> order = {0, 1, 2, 3};
  std::vector<std::string> first;
  do {
    // Every order starts from empty lists, and SCENEDIGITS is set again after the reset.
    RESET_VARIABLEN();
    SCENEDIGITS = "4";
    for (std::size_t i : order) marker(ANF_MARK_ZEIGER, marks[i].first, marks[i].second, 0);
    ASSERT_TRUE(MARKERTOSCENES());
    std::vector<std::string> got;
    for (MARKERZEIGER m = ANF_SCENE_ZEIGER; m != nullptr; m = m->NEXT)
      got.push_back(std::to_string(m->POSITION) + " " + m->NAME);
    // The first order's result is the reference for all the others.
    if (first.empty()) first = got;
    EXPECT_EQ(got, first) << "markers in the order " << order[0] << order[1] << order[2] << order[3];
  } while (std::next_permutation(order.begin(), order.end()));
  EXPECT_EQ(first, (std::vector<std::string>{"48000 Start", "192000 Chapter 2", "192000 Scen"}));
}

// One valid run builds the scenes first. Each bad value must then return false and leave the scene
// list head where it was.
TEST_F(Transforms, SceneDigitsThatAreNoNumberEndTheSaveAndKeepTheScenes) {
  marker(ANF_MARK_ZEIGER, "0012_a", 0, 10);
  ASSERT_TRUE(MARKERTOSCENES());
  MARKERZEIGER before = ANF_SCENE_ZEIGER;
  for (const char* bad : {"", "x4", "4 ", "--1"}) {
    SCENEDIGITS = bad;
    EXPECT_FALSE(MARKERTOSCENES()) << '"' << bad << '"';
    EXPECT_EQ(ANF_SCENE_ZEIGER, before);
  }
  // One box for each bad value; the second box is the error for "x4".
  ASSERT_EQ(ui.boxes.size(), 4u);
  EXPECT_EQ(ui.boxes[1].kind, MsgKind::Error);
  EXPECT_EQ(ui.boxes[1].text, "'x4' is not a valid integer value");
}

// A MARKER region track of this program read back beside a marker list
// that holds the first bytes of each name (as a PTX file has them, 31):
// the marker whose name is a clip's name so cut is that clip's, takes its
// whole name, and comes back once. The comments tell the records apart: a
// clip takes the marker that was cut from it, a name of the list's length
// its own marker, and markers cut to one name take the clips in list
// order. Where the list keeps whole names (0) a cut marker is no clip's.
TEST_F(Transforms, RegionTrackGivesACutMarkerItsWholeName) {
  struct Named {
    std::string name;
    int64_t position;
    std::string dialog;
  };
  // x31 is as long as the 31 bytes the list keeps of a name, and x30 is one byte shorter.
  const std::string x30(30, 'x'), x31(31, 'y');
  struct Case {
    const char* what;
    std::size_t bytes;
    std::vector<Named> list;   // the markers as read from the marker list
    std::vector<Named> clips;  // the region track's clips (whole names)
    std::vector<Named> want;   // the markers after the read-back, in list order
  };
  // In the cut-character case the 31-byte cut would split the two-byte character after x30, so the
  // list holds x30 alone and still matches. A clip at another position or a list of whole names
  // (0) matches nothing, and the clip comes back as a marker with an empty DIALOG.
  const Case cases[] = {
      {"a long name",
       31,
       {{"Short", 100, "s"}, {x31, 200, "l"}},
       {{"Short", 100, ""}, {x31 + " and more", 200, ""}},
       {{"Short", 100, "s"}, {x31 + " and more", 200, "l"}}},
      {"two names cut to one, at one place",
       31,
       {{x31, 300, "a"}, {x31, 300, "b"}},
       {{x31 + "A", 300, ""}, {x31 + "B", 300, ""}},
       {{x31 + "A", 300, "a"}, {x31 + "B", 300, "b"}}},
      {"a name of the list's length and a longer one it begins",
       31,
       {{x31, 400, "own"}, {x31, 400, "cut"}},
       {{x31, 400, ""}, {x31 + " longer", 400, ""}},
       {{x31, 400, "own"}, {x31 + " longer", 400, "cut"}}},
      {"a character that reaches past the bytes",
       31,
       {{x30, 500, "u"}},
       {{x30 + "\xC3\xA4" + "z", 500, ""}},
       {{x30 + "\xC3\xA4" + "z", 500, "u"}}},
      {"a cut name at another place is another marker",
       31,
       {{x31, 600, "c"}},
       {{x31 + " far", 700, ""}},
       {{x31, 600, "c"}, {x31 + " far", 700, ""}}},
      {"a list of whole names",
       0,
       {{x31, 800, "c"}},
       {{x31 + " more", 800, ""}},
       {{x31, 800, "c"}, {x31 + " more", 800, ""}}},
  };
  // The list markers carry their DIALOG and MARKERANZAHL is set by hand to their number. The clips
  // are made as a separate marker list and turned into a MARKER region track. They are then read
  // back with the number of kept bytes. The test requires the call to return 1, and the dump must
  // show no track lines left.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RESET_VARIABLEN();
    LOADED_FILE_MAKER = FileMaker::ThisProgram;
    for (const Named& n : c.list) marker(ANF_MARK_ZEIGER, n.name, n.position)->DIALOG = n.dialog;
    MARKERANZAHL = static_cast<int32_t>(c.list.size());
    MARKERZEIGER whole = nullptr;
    for (const Named& n : c.clips) marker(whole, n.name, n.position);
    CONVERTMARKERINCLIPS(whole, "MARKER");
    ASSERT_EQ(PLACEHOLDER_TRACKS_BACK(c.bytes), 1);
    const std::string dumped = testing_support::DUMP_SESSION();
    EXPECT_TRUE(testing_support::LINES_OF(dumped, "track").empty()) << dumped;
    std::vector<Named> got;
    for (const std::string& l : testing_support::LINES_OF(dumped, "marker"))
      got.push_back({testing_support::DUMP_FIELD(l, "NAME"), std::stoll(testing_support::DUMP_FIELD(l, "POSITION")),
                     testing_support::DUMP_FIELD(l, "DIALOG")});
    ASSERT_EQ(got.size(), c.want.size()) << dumped;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].name, c.want[i].name) << i;
      EXPECT_EQ(got[i].position, c.want[i].position) << i;
      EXPECT_EQ(got[i].dialog, c.want[i].dialog) << i;
    }
  }
}

// Only tracks that are AUDIO and selected become "mono", including one with an empty format.
// MARKER and VIDEO tracks stay as they are even when selected.
TEST_F(Transforms, OnlySelectedAudioTracksBecomeMono) {
  struct Row {
    const char* typ;
    bool selected;
    const char* format;
    const char* want;
  };
  const Row rows[] = {{"AUDIO", true, "stereo", "mono"},  {"AUDIO", false, "stereo", "stereo"},
                      {"MARKER", true, "stereo", "stereo"}, {"VIDEO", true, "", ""},
                      {"AUDIO", true, "mono", "mono"},      {"AUDIO", true, "", "mono"}};
  // Tracks are appended in row order, so ts[i] belongs to rows[i].
  for (const Row& r : rows) track("t", r.typ, r.selected)->FORMAT = r.format;
  SWITCHTRACKSTOMONO();
  const auto ts = tracks();
  for (std::size_t i = 0; i < ts.size(); ++i) EXPECT_EQ(ts[i]->FORMAT, rows[i].want) << "row " << i;
}

}  // namespace
