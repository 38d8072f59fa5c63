// The Nuendo XML reader's events: positions and their units, gains, flags,
// names, pool references, inline fades with their curve classification,
// and the linking of each new clip behind the last one of its track.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/nuendo/xml_read.h"
#include "model/konstanten.h"
#include "nuendo_fixture.h"
#include "support/recording_ui.h"
#include "support/session_dump.h"

using namespace model;
using namespace nuendo;
using namespace testing_support;

namespace {

const std::string kSetup =
    "<obj class=\"PArrangeSetup\" name=\"Setup\" ID=\"1\">\r\n<float name=\"SampleRate\" value=\"48000\"/>\r\n"
    "<int name=\"FrameType\" value=\"3\"/>\r\n</obj>\r\n";

std::string track_with(const std::string& events) {
  return "<list name=\"track\" type=\"obj\">\r\n<obj class=\"MAudioTrackEvent\" ID=\"2\">\r\n"
         "<obj class=\"MListNode\" name=\"Node\" ID=\"3\">\r\n<string name=\"Name\" value=\"T\" wide=\"true\"/>\r\n"
         "<list name=\"Events\" type=\"obj\">\r\n" + events + "</list>\r\n</obj>\r\n</obj>\r\n</list>\r\n";
}

std::string doc(const std::string& events, const std::string& before = "") {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<tracklist>\r\n" + kSetup + before + track_with(events) +
         "</tracklist>\r\n";
}

std::string event(const std::string& id, const std::string& members, const char* cls = "MAudioEvent") {
  return std::string("<obj class=\"") + cls + "\" ID=\"" + id + "\">\r\n" + members + "</obj>\r\n";
}

std::string f(const char* name, const std::string& v) {
  return std::string("<float name=\"") + name + "\" value=\"" + v + "\"/>\r\n";
}
std::string i(const char* name, const std::string& v) {
  return std::string("<int name=\"") + name + "\" value=\"" + v + "\"/>\r\n";
}

std::string fade_obj(bool in, const std::vector<std::pair<double, double>>& points) {
  std::string s = std::string("<obj class=\"") + (in ? "MFadeIn" : "MFadeOut") + "\" name=\"" +
                  (in ? "FadeIn" : "FadeOut") + "\" ID=\"77\">\r\n<obj class=\"MEqualPowerInterpolator\" "
                  "name=\"Curve\" ID=\"78\">\r\n<list name=\"Points\" type=\"list\">\r\n";
  for (const auto& [x, y] : points) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "<item>\r\n<float name=\"X\" value=\"%.10g\"/>\r\n<float name=\"Y\" "
                  "value=\"%.10g\"/>\r\n</item>\r\n", x, y);
    s += buf;
  }
  return s + "</list>\r\n</obj>\r\n</obj>\r\n";
}

std::vector<EVENTZEIGER> clips() {
  std::vector<EVENTZEIGER> v;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
    for (EVENTZEIGER e = t->CLIPLISTE; e != nullptr; e = e->NEXT) v.push_back(e);
  return v;
}

class NuendoEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    StartNuendoSession();
    SAMPLERATE = 0;
  }
  void TearDown() override { EndNuendoSession(); }
  RecordingUi ui;
};

TEST_F(NuendoEvents, PositionsInTheirUnits) {
  const std::string members = f("Start", "1.5") + f("Length", "72000") + f("Offset", "4800");
  ASSERT_TRUE(READ_NUENDO_XML(doc(event("10", members))));
  auto c = clips();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0]->PLAYIN, 72000);
  EXPECT_EQ(c[0]->PLAYOUT, 144000);
  EXPECT_EQ(c[0]->RECIN, 4800);
  EXPECT_EQ(c[0]->RECOUT, 76800);
  EXPECT_EQ(c[0]->extra().EVENTID, 10);
  EXPECT_EQ(c[0]->CLIPINDEX, 0);
  EXPECT_EQ(CLIPANZAHL, 1);
  EXPECT_EQ(PROJSTART, 72000);
  EXPECT_EQ(PROJENDE, 144000);
  // A video event takes Length and Offset in seconds.
  RESET_VARIABLEN();
  ASSERT_TRUE(READ_NUENDO_XML(doc(event("10", f("Start", "1.5") + f("Length", "2") + f("Offset", "0.5"),
                                        "MVideoEvent"))));
  c = clips();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0]->PLAYOUT, 72000 + 96000);
  EXPECT_EQ(c[0]->RECIN, 24000);
  // Out-of-range reals saturate, told once.
  RESET_VARIABLEN();
  LOGMESSAGES.clear();
  ASSERT_TRUE(READ_NUENDO_XML(doc(event("10", f("Start", "1e308") + f("Length", "nan")))));
  c = clips();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0]->PLAYIN, 1LL << 60);
  EXPECT_EQ(LOGMESSAGES, std::vector<std::string>{"Loading: value out of range: Start"});
}

TEST_F(NuendoEvents, GainFlagsNamesAndPriority) {
  struct Row {
    std::string members;
    std::string gain, mute, lock, name;
    int invert, priority;
  };
  const Row rows[] = {
      {f("Volume", "0.5"), "-6.02", "0", "0", "", 0, 1},
      {f("Volume", "1"), "0.00", "0", "0", "", 0, 1},
      {f("Volume", "0"), "-160.00", "0", "0", "", 0, 1},
      {f("Volume", "-2"), "6.02", "0", "0", "", 0, 1},
      {i("Flags", "10"), "0", "1", "1", "", 0, 1},
      {i("Flags", "16456"), "0", "0", "1", "", 0, 1},
      {i("Inverted", "1") + i("Priority", "4"), "0", "0", "0", "", 1, 4},
      {"<string name=\"Description\" value=\"R&amp;D &quot;x&quot;\" wide=\"true\"/>\r\n", "0", "0", "0", "RD 'x'", 0,
       1},
  };
  for (const Row& r : rows) {
    RESET_VARIABLEN();
    ASSERT_TRUE(READ_NUENDO_XML(doc(event("10", f("Start", "0") + r.members))));
    const auto c = clips();
    ASSERT_EQ(c.size(), 1u) << r.members;
    EXPECT_EQ(c[0]->GAIN, r.gain) << r.members;
    EXPECT_EQ(c[0]->MUTE, r.mute) << r.members;
    EXPECT_EQ(c[0]->LOCK, r.lock) << r.members;
    EXPECT_EQ(c[0]->PHASEINVERT, r.invert) << r.members;
    EXPECT_EQ(c[0]->extra().PRIORITY, r.priority) << r.members;
    if (!r.name.empty()) {
      EXPECT_EQ(c[0]->NAME, r.name) << r.members;
    }
  }
}

TEST_F(NuendoEvents, FadeCurvesAreClassified) {
  struct Row {
    bool in;
    std::vector<std::pair<double, double>> points;
    int length, strength;
    const char* curve;
  };
  const Row rows[] = {
      {true, {{0, 0}, {500, 0.5}, {1000, 1}}, 1000, 0, CURVE_DEFAULT},
      {true, {{0, 0}, {500, 0.6}, {1000, 1}}, 1000, 48, CURVE_DEFAULT},
      {true, {{0, 0}, {500, 0.4}, {1000, 1}}, 1000, -48, CURVE_DEFAULT},
      {false, {{0, 1}, {250, 0.85}, {500, 0.5}, {750, 0.2}, {1000, 0}}, 1000, 97, CURVE_DEFAULT2},
      {false, {{0, 1}, {250, 0.6}, {500, 0.5}, {750, 0.2}, {1000, 0}}, 1000, -167, CURVE_DEFAULT2},
      {true, {{0, 0}, {1000.9, 1}}, 1000, 0, CURVE_DEFAULT},
  };
  for (const Row& r : rows) {
    RESET_VARIABLEN();
    ASSERT_TRUE(READ_NUENDO_XML(doc(event("10", f("Start", "0") + f("Length", "48000") + fade_obj(r.in, r.points)))));
    const auto c = clips();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(r.in ? c[0]->FADEIN : c[0]->FADEOUT, r.length);
    EXPECT_EQ(r.in ? c[0]->FADEINSTAERKE : c[0]->FADEOUTSTAERKE, r.strength) << r.points.size();
    EXPECT_EQ(r.in ? c[0]->FADEINKURVE : c[0]->FADEOUTKURVE, r.curve) << r.points.size();
    EXPECT_EQ(r.in ? c[0]->extra().FADEINID : c[0]->extra().FADEOUTID, 77);
    EXPECT_EQ(FADEINS + FADEOUTS, 1);
    EXPECT_EQ(HARDCUTS, 1);
  }
  // A fade of 1,000 points is read whole.
  std::vector<std::pair<double, double>> many;
  for (int k = 0; k < 1000; ++k) many.emplace_back(k * 10.0, k / 999.0);
  RESET_VARIABLEN();
  ASSERT_TRUE(READ_NUENDO_XML(doc(event("10", f("Start", "0") + fade_obj(true, many)))));
  EXPECT_EQ(clips()[0]->FADEIN, 9990);
}

TEST_F(NuendoEvents, LinkingShortensCoveringClipsAndDropsCoveredOnes) {
  const std::string first = event("10", f("Start", "1") + f("Length", "48000"));
  const std::string covering = event("11", f("Start", "0.5") + f("Length", "144000") + f("Offset", "100"));
  ASSERT_TRUE(READ_NUENDO_XML(doc(first + covering)));
  auto c = clips();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[1]->PLAYIN, 96000);
  EXPECT_EQ(c[1]->RECIN, 100 + 72000);
  EXPECT_EQ(c[1]->CLIPINDEX, 1);

  const std::string inner = event("12", f("Start", "1.25") + f("Length", "1000"));
  for (bool clear : {false, true}) {
    RESET_VARIABLEN();
    EDIT_CLEAR = clear;
    ASSERT_TRUE(READ_NUENDO_XML(doc(first + inner)));
    EXPECT_EQ(clips().size(), clear ? 1u : 2u);
    EXPECT_EQ(CLIPANZAHL, clear ? 1 : 2);
  }
  EDIT_CLEAR = false;
}

// A track archive written from a list in record order holds a track's
// events out of time order. The cover rule measures each event against
// the event before it in time: an event that lies before the last one is
// no event within it, and only an event within its neighbour in time goes.
TEST_F(NuendoEvents, CoverRuleTakesTheEventsInTimeOrder) {
  const std::string late = event("10", f("Start", "10") + f("Length", "240000"));
  const std::string early = event("11", f("Start", "0") + f("Length", "240000"));
  const std::string middle = event("12", f("Start", "5") + f("Length", "144000"));
  const std::string within_early = event("13", f("Start", "1") + f("Length", "1000"));
  const std::string covering_early = event("14", f("Start", "0") + f("Length", "264000"));
  struct Case {
    const char* what;
    std::string events;
    std::vector<std::pair<int64_t, int64_t>> spans;  // PLAYIN, PLAYOUT in time order
  };
  const Case cases[] = {
      {"record order: later, earlier, between", late + early + middle,
       {{0, 240000}, {240000, 384000}, {480000, 720000}}},
      {"an event within the earlier one, listed last", late + early + within_early,
       {{0, 240000}, {480000, 720000}}},
      {"an event covering the earlier one, listed last", late + early + covering_early,
       {{0, 240000}, {240000, 264000}, {480000, 720000}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    RESET_VARIABLEN();
    EDIT_CLEAR = true;
    ASSERT_TRUE(READ_NUENDO_XML(doc(k.events)));
    std::vector<std::pair<int64_t, int64_t>> got;
    for (EVENTZEIGER c : clips()) got.push_back({c->PLAYIN, c->PLAYOUT});
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, k.spans);
    EXPECT_EQ(CLIPANZAHL, static_cast<int32_t>(k.spans.size()));
  }
  EDIT_CLEAR = false;
}

// The cover rule leaves out the events within the event before them in
// another program's document and tells, per track, how many and where the
// first was; a document this program wrote holds the clips of the session
// it saved, stacked ones included, and loses none.
TEST_F(NuendoEvents, CoverRuleTellsWhatItLeavesOutAndSparesOwnDocuments) {
  const std::string events = event("10", f("Start", "1") + f("Length", "96000")) +
                             event("11", f("Start", "1") + f("Length", "96000")) +
                             event("12", f("Start", "1.5") + f("Length", "1000")) +
                             event("13", f("Start", "4") + f("Length", "48000"));
  const std::string other = doc(events);
  std::string own = other;
  own.insert(own.find("<tracklist>"), "<!-- created by Quarvelintor, x\r\n convert source: y -->\r\n");
  struct Case {
    const char* what;
    std::string document;
    std::vector<std::pair<int64_t, int64_t>> spans;
    std::vector<std::string> told;
  };
  const Case cases[] = {
      {"another program's document", other, {{48000, 144000}, {192000, 240000}},
       {"Loading: Edit cleared: Track T: 2 clip(s) within the clip before them left out, the first at 00:00:01:00"}},
      {"a document of this program", own,
       {{48000, 144000}, {48000, 144000}, {72000, 73000}, {192000, 240000}}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    EDIT_CLEAR = true;
    ASSERT_TRUE(READ_NUENDO_XML(k.document));
    std::vector<std::pair<int64_t, int64_t>> got;
    for (EVENTZEIGER c : clips()) got.push_back({c->PLAYIN, c->PLAYOUT});
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, k.spans);
    EXPECT_EQ(CLIPANZAHL, static_cast<int32_t>(k.spans.size()));
    std::vector<std::string> told;
    for (MARKERZEIGER m = ANFANG_FEHLERLISTE; m != nullptr; m = m->NEXT)
      if (m->NAME.find("Edit cleared") != std::string::npos) told.push_back(m->NAME);
    EXPECT_EQ(told, k.told);
  }
  EDIT_CLEAR = false;
}

TEST_F(NuendoEvents, PoolReferencesAndRepeatedIds) {
  // The path is defined at the top level: the clip keeps its file after the
  // load's cutting, which gives every clip the id of its path's record.
  const std::string pool =
      "<obj class=\"PAudioClip\" ID=\"100\">\r\n<obj name=\"Path\" ID=\"200\"/>\r\n</obj>\r\n"
      "<obj class=\"FNPath\" ID=\"200\">\r\n<string name=\"Name\" value=\"a.wav\"/>\r\n"
      "<string name=\"Path\" value=\"/nonexistent/\"/>\r\n</obj>\r\n";
  const std::string ref = event("10", f("Start", "0") + "<obj name=\"AudioClip\" ID=\"100\"/>\r\n");
  ASSERT_TRUE(READ_NUENDO_XML(doc(ref, pool)));
  ASSERT_EQ(clips().size(), 1u);
  EXPECT_EQ(clips()[0]->extra().CLIPID, 100);
  EXPECT_EQ(clips()[0]->DATEIID, 200);
  EXPECT_EQ(clips()[0]->ORIGDATEIID, 200);
  // A pool clip that stands later leaves the file id 0 while reading; a
  // pool clip without segments gives none after it, and the clip plays the
  // placeholder.
  RESET_VARIABLEN();
  ASSERT_TRUE(READ_NUENDO_XML("<?xml version=\"1.0\"?>\r\n<tracklist>\r\n" + kSetup + track_with(ref) + pool +
                              "</tracklist>\r\n"));
  EXPECT_EQ(clips()[0]->PFAD, DUMMYST);
  // A video Node reference keeps the kind of a new clip.
  RESET_VARIABLEN();
  ASSERT_TRUE(READ_NUENDO_XML(
      doc(event("10", f("Start", "0") + "<obj name=\"Node\" ID=\"100\"/>\r\n", "MVideoEvent"), pool)));
  EXPECT_EQ(clips()[0]->TYP, "AUDIO");
  EXPECT_EQ(clips()[0]->DATEIID, 200);
  // An id met twice is one clip, read again.
  RESET_VARIABLEN();
  ASSERT_TRUE(READ_NUENDO_XML(doc("<obj class=\"MAudioEvent\" ID=\"10\"/>\r\n" +
                                  event("10", f("Start", "1") + f("Length", "10")))));
  ASSERT_EQ(clips().size(), 1u);
  EXPECT_EQ(clips()[0]->PLAYIN, 48000);
  EXPECT_EQ(clips()[0]->PLAYOUT, 48010);
  EXPECT_EQ(CLIPANZAHL, 1);
}

// The writer's documents: every clip comes back where it was written.
TEST_F(NuendoEvents, WrittenEventsReadBack) {
  std::ifstream in(std::string(QV_NUENDO_GOLDEN_DIR) + "/overlapping_clips.xml", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(READ_NUENDO_XML(text));
  const auto c = clips();
  ASSERT_FALSE(c.empty());
  EXPECT_EQ(c[0]->PLAYIN, 0);
  EXPECT_EQ(c[0]->PLAYOUT, 100000);
  EXPECT_EQ(c[0]->RECIN, 1000);
  EXPECT_EQ(c[0]->extra().CLIPID, 100000001);
  EXPECT_EQ(c[0]->DATEIID, 300000002);
  EXPECT_EQ(c[0]->NAME, "take 1");
  EXPECT_EQ(c[0]->extra().FADEOUTID, 300000011);
}

}  // namespace

namespace {

// Definitions at the top level complete what a track only referenced.
TEST_F(NuendoEvents, TopLevelDefinitions) {
  const std::string refs = event("10", f("Start", "0") + f("Length", "48000") +
                                           "<obj name=\"FadeIn\" ID=\"77\"/>\r\n<obj name=\"FadeOut\" ID=\"90\"/>\r\n") +
                           "<obj class=\"MAudioEvent\" ID=\"11\"/>\r\n";
  std::string defs = fade_obj(true, {{0, 0}, {500, 0.5}, {1000.6, 1}});
  defs.replace(defs.find(" name=\"FadeIn\""), 14, "");
  defs += "<obj class=\"MFadeOut\" ID=\"91\">\r\n<obj class=\"X\" ID=\"1\">\r\n</obj>\r\n</obj>\r\n";
  defs += event("11", f("Start", "2") + f("Length", "10"));
  defs += event("12", f("Start", "3"));
  ASSERT_TRUE(READ_NUENDO_XML("<?xml version=\"1.0\"?>\r\n<tracklist>\r\n" + kSetup + track_with(refs) + defs +
                              "</tracklist>\r\n"));
  const auto c = clips();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0]->FADEIN, 1001);  // rounded, not cut
  EXPECT_EQ(c[0]->FADEINSTAERKE, 0);
  EXPECT_EQ(c[0]->FADEOUT, 0);
  EXPECT_EQ(c[1]->PLAYIN, 96000);
  EXPECT_EQ(c[1]->PLAYOUT, 96010);
}

// A clip envelope of a golden document damaged by a byte: its Points list
// with its type a byte off is not read, a point whose X is turned into
// another name is left out; each told with the byte of its tag, and the
// clean document tells neither.
TEST_F(NuendoEvents, DamagedEnvelopePointsAreTold) {
  std::ifstream in(std::string(QV_NUENDO_GOLDEN_DIR) + "/envelopes.xml", std::ios::binary);
  const std::string clean{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::size_t list = clean.find("<list name=\"Points\" type=\"list\">", clean.find("name=\"VlCv\""));
  ASSERT_NE(list, std::string::npos);
  const std::size_t item = clean.find("<item>", list);
  const std::size_t x = clean.find("<float name=\"X\"", item);
  struct Case {
    std::size_t byte;  // changed to `to`
    char to;
    std::size_t tag;   // the tag told
    const char* what;  // "" for the clean document
  };
  const Case cases[] = {
      {0, 0, 0, ""},
      {list + 26, 'L', list, "a list of a damaged type, not read"},
      {x + 13, 'x', item, "a point without a number for its X and Y, left out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = clean;
    if (c.to != 0) bytes[c.byte] = c.to;
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    ASSERT_TRUE(READ_NUENDO_XML(bytes));
    std::vector<std::string> told;
    for (const std::string& m : LOGMESSAGES)
      if (m.find("damaged record") != std::string::npos) told.push_back(m);
    if (*c.what == 0) {
      EXPECT_TRUE(told.empty()) << told.front();
      continue;
    }
    ASSERT_EQ(told.size(), 1u) << testing::PrintToString(LOGMESSAGES);
    EXPECT_EQ(told[0].rfind("Loading: 1 damaged record(s); the first at byte " + std::to_string(c.tag) + ", " +
                                c.what + ": ",
                            0),
              0u)
        << told[0];
  }
}

}  // namespace
