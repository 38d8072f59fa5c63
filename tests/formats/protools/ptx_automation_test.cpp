// PTX automation and routing 0x2624: volume, mute and trim lists with
// their value texts, routing by bus name and the input routing block, the
// pan distribution and the pan merge, the end of a strip at a short output
// routing, VCA lists in groups of three, the copies to a multichannel
// track's channel tracks, the id of the name chunk, bad counts and filler;
// the written track entries byte for byte with their side stream, the
// written values, and round trips through SAVE_PTX and READ_PTX.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "formats/protools/pt5_read.h"
#include "formats/protools/ptx_internal.h"
#include "formats/protools/ptx_read.h"
#include "formats/protools/ptx_write.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/messages.h"
#include "support/collected_messages.h"
#include "support/list_check.h"
#include "pt5_builder.h"
#include "ptx_automation_builder.h"
#include "ptx_builder.h"
#include "ptx_fixture.h"
#include "ptx_lists_builder.h"

using namespace model;
using namespace protools;
using namespace testing_support;

namespace {

// Walks a list from its head along NEXT and collects each node's position and value text in order;
// a null head gives an empty vector, so tests can compare a missing lane with an empty Points or
// check its size.
template <class T>
std::vector<std::pair<int64_t, std::string>> points(const T* head) {
  std::vector<std::pair<int64_t, std::string>> v;
  for (const T* p = head; p != nullptr; p = p->NEXT) v.emplace_back(p->POSITION, p->VALUE);
  return v;
}

using Points = std::vector<std::pair<int64_t, std::string>>;

// Points appended to a track's lists as a reader leaves them.
void add_gain(TRACKZEIGER t, int64_t position, const std::string& value) {
  // g starts null and is dereferenced right after the append, so these helpers rely on APPENDGAIN
  // (and APPENDMUTE, APPENDPAN below) leaving the new node at the list's end in the pointer they
  // are given.
  GAINZEIGER g = nullptr;
  APPENDGAIN(t->GAINLISTE, g);
  g->POSITION = position;
  g->VALUE = value;
}
void add_mute(TRACKZEIGER t, int64_t position, const std::string& value) {
  MUTEZEIGER m = nullptr;
  APPENDMUTE(t->MUTELISTE, m);
  m->POSITION = position;
  m->VALUE = value;
}
void add_pan(TRACKZEIGER t, int64_t position, const std::string& value) {
  PANZEIGER p = nullptr;
  APPENDPAN(t->PANLISTE, p);
  p->POSITION = position;
  p->VALUE = value;
}

// Fixture for the automation tests: it registers busses, builds and reads a file with a track
// configuration followed by the 0x2624 chunk, builds entries with the default identity, and
// searches the reader's log.
class PtxAutomation : public PtxTest {
 protected:
  // Appends a GROUP bus with INID and OUTID both set to id, so a routing that names the bus can
  // resolve to that id and take the bus's FORMAT as its output format.
  static TRACKZEIGER bus(const std::string& name, const std::string& format, int32_t id) {
    TRACKZEIGER b = nullptr;
    APPENDTRACK(ANFANGBUSLISTZEIGER, b);
    b->TYP = "GROUP";
    b->NAME = name;
    b->FORMAT = format;
    b->INID = b->OUTID = id;
    b->INDEX = b->POSITION = 0;
    return b;
  }
  // The track configuration and the automation chunk, read.
  bool read(const std::vector<PtxTrackRow>& rows, const std::vector<PtxBytes>& entries, const PtxBytes& after = {}) {
    PtxBytes b;
    // The track configuration comes before the automation chunk, so the tracks exist when the
    // entries are matched to them; after lets a test append trailing bytes or a further chunk.
    b.raw(PtxTrackConfig(rows).bytes()).raw(PtxAutomationChunk(entries).bytes()).raw(after.bytes());
    return READ_PTX(PtxFile(b));
  }
  static PtxBytes entry(const std::string& name, uint64_t id, const std::vector<PtxBytes>& strip,
                        const PtxBytes& input = {}, uint8_t active = 1) {
    // Uses the identity form without the 16 extra bytes and the defaults of PtxTrackEntry: type
    // 0x261C and format word 0xFF00.
    return PtxTrackEntry(PtxIdentity(name, id), PtxStrip(strip), input, active);
  }
  bool logged(const std::string& line) const {
    // Matches whole lines exactly, so leading control bytes, tabs and trailing spaces in the
    // expected text must be given as the reader logs them.
    for (const std::string& l : ui.log_lines)
      if (l == line) return true;
    return false;
  }
};

// ---- reading ------------------------------------------------------------------------------

TEST_F(PtxAutomation, VolumeMuteAndTrimLists) {
  // Values are tenths of a decibel: -35 reads as "-3.5", 60 as "6.0" and -1445 as "-144.5"; the
  // last point at 96001 sets the project end.
  const PtxBytes vol = PtxAutomationList({0, 0, {{0, -35}, {48000, 0}, {96000, 60}, {96001, -1445}}});
  const PtxBytes mute = PtxAutomationList({0, 0, {{0, 1}, {100, 0}}, true});  // a u16 count
  const PtxBytes trim = PtxAutomationList({0, 0, {{500000, -30}}});
  // A's strip holds the state, the routing and three lists in the order volume, mute, trim; B's
  // strip puts its state after the lists, and B's MUTE stays 0.
  ASSERT_TRUE(read({{0, "A", 0}, {0, "B", 0}},
                   {entry("A", 1001, {PtxMuteState(true), PtxOutputRouting("none"), vol, mute, trim}),
                    // The lists come first: a later state is silent.
                    entry("B", 1002, {vol, mute, PtxMuteState(true)})}));
  EXPECT_TRUE(box_texts().empty());
  const auto ts = tracks();
  ASSERT_EQ(ts.size(), 2u);
  EXPECT_EQ(points(ts[0]->GAINLISTE), (Points{{0, "-3.5"}, {48000, "0.0"}, {96000, "6.0"}, {96001, "-144.5"}}));
  float db = 0;
  // FLOATVALUE holds the decibel value as float bits; copying four bytes out avoids reading it
  // through a mistyped pointer, and -35 gives -3.5f.
  std::memcpy(&db, &ts[0]->GAINLISTE->FLOATVALUE, 4);
  EXPECT_EQ(db, -3.5f);
  EXPECT_EQ(points(ts[0]->MUTELISTE), (Points{{0, "1"}, {100, "0"}}));
  EXPECT_TRUE(ListIntact(ts[0]->GAINLISTE, 4));
  EXPECT_EQ(ts[0]->VOLPOINTS, 4);
  EXPECT_EQ(ts[0]->MUTE, 1);
  EXPECT_EQ(ts[1]->MUTE, 0);
  EXPECT_EQ(points(ts[1]->GAINLISTE).size(), 4u);
  // 4 volume and 2 mute points from each of the two tracks give 12; A's single trim point is
  // logged but not counted.
  EXPECT_EQ(GAINPOINTS, 12) << "the trim points are dropped";
  EXPECT_EQ(PROJENDE, 96001);
  EXPECT_TRUE(XML_VOLUMEMAX);
  EXPECT_TRUE(logged("Automation and Routing for Tracks: 2"));
  // The expected line begins with a line feed and a carriage return byte, as the reader writes its
  // section heads.
  EXPECT_TRUE(logged("\x0A\x0D" "1 Track Setup for Type AUDIO"));
  EXPECT_TRUE(logged("  A (A) -256 255 1 - 1001"));
  EXPECT_TRUE(logged("\tTrack is muted! "));
  EXPECT_TRUE(logged("  Volume Automation: 4 Points"));
  EXPECT_TRUE(logged("  Mute Automation: 2 Points"));
  EXPECT_TRUE(logged("  Trim Volume Automation: 1 Points, (ignored)"));
  EXPECT_EQ(MESSAGE_COUNT(), 0);
}

// The chunk's entry count of 0 wins over the entry that follows: no list is read, yet
// XML_VOLUMEMAX is still set.
TEST_F(PtxAutomation, CountZeroSkipsEveryEntry) {
  PtxBytes b;
  b.raw(PtxTrackConfig({{0, "A", 0}}).bytes());
  b.raw(PtxAutomationChunk({entry("A", 1001, {PtxAutomationList({0, 0, {{0, 10}}})})}, 0).bytes());
  ASSERT_TRUE(READ_PTX(PtxFile(b)));
  EXPECT_EQ(tracks()[0]->GAINLISTE, nullptr);
  EXPECT_TRUE(XML_VOLUMEMAX);
}

TEST_F(PtxAutomation, RoutingByBusName) {
  bus("Main", "stereo", 1001);
  bus("In 1", "mono", 1002);
  // Two busses share the name "Main"; the lookup takes the first, so tracks routed to "Main" get
  // id 1001 and format "stereo", not "5.1".
  bus("Main", "5.1", 1003);  // a second bus of the name: the first wins
  // D's input block starts with 02 02 02 02, which matches neither the ten-input nor the two-input
  // form, so its INPUT stays 0; C names busses that don't exist, so all its routing stays empty.
  ASSERT_TRUE(read({{0, "A", 0}, {0, "B", 0}, {0, "C", 0}, {0, "D", 0}},
                   {entry("A", 1001, {PtxOutputRouting("Main")}, PtxInputBlock("In 1")),
                    entry("B", 1002, {PtxOutputRouting("Main", 1)}, PtxInputBlock("In 1", true)),
                    entry("C", 1003, {PtxOutputRouting("Nowhere")}, PtxInputBlock("Nowhere")),
                    entry("D", 1004, {PtxOutputRouting("Main")},
                          PtxBytes().raw(std::string_view("\x02\x02\x02\x02", 4)).zeros(20))}));
  // The busses may follow as tracks of their own.
  const auto ts = tracks();
  ASSERT_GE(ts.size(), 4u);
  EXPECT_EQ(ts[0]->OUTPUT, 1001);
  EXPECT_EQ(ts[0]->OUTFORMAT, "stereo");
  EXPECT_EQ(ts[0]->INPUT, 1002);
  EXPECT_EQ(ts[1]->OUTPUT, 1001);
  EXPECT_EQ(ts[1]->INPUT, 1002) << "the block with ten inputs";
  EXPECT_EQ(ts[2]->OUTPUT, 0);
  EXPECT_EQ(ts[2]->OUTFORMAT, "");
  EXPECT_EQ(ts[2]->INPUT, 0);
  EXPECT_EQ(ts[3]->INPUT, 0) << "no routing block";
  EXPECT_TRUE(logged("    Routing OutPut: Main"));
  EXPECT_TRUE(logged("    Routing Input: In 1"));
  // The routing's flag is set on sample-based tracks too: no track is told
  // to be tick-based by it (its placements tell).
  EXPECT_FALSE(logged("    ATTENTION: this track is based on ticks in Protools! Force Time codes!"));
  EXPECT_EQ(COLLECTED_MESSAGES(), std::vector<std::string>{});
}

TEST_F(PtxAutomation, RoutingSetBeforeIsKept) {
  // The first read builds the track from the configuration alone; the second file holds only the
  // automation chunk, so this test relies on the tracks surviving between the two reads.
  bus("Main", "stereo", 1001);
  bus("In 1", "mono", 1002);
  PtxBytes b;
  b.raw(PtxTrackConfig({{0, "A", 0}}).bytes());
  ASSERT_TRUE(READ_PTX(PtxFile(b)));
  tracks()[0]->OUTPUT = 7;
  tracks()[0]->INPUT = 8;
  PtxBytes a;
  a.raw(PtxAutomationChunk({entry("A", 1001, {PtxOutputRouting("Main")}, PtxInputBlock("In 1"))}).bytes());
  ASSERT_TRUE(READ_PTX(PtxFile(a)));
  // OUTPUT and INPUT set before the chunk is read are not overwritten, and OUTFORMAT is not filled
  // in either.
  EXPECT_EQ(tracks()[0]->OUTPUT, 7);
  EXPECT_EQ(tracks()[0]->OUTFORMAT, "");
  EXPECT_EQ(tracks()[0]->INPUT, 8);
}

// One pan chunk with parameters 1..n, only the last holding a point.
PtxBytes pan_of(int n, int16_t value, int16_t start = 5) {
  // The other parameters are default-constructed with no points and start 0, so the lane the
  // single point lands on shows where parameter n was mapped.
  std::vector<PtxAutoList> params(static_cast<std::size_t>(n));
  params.back().start = start;
  params.back().points = {{100, value}};
  return PtxPanChunk(params);
}

TEST_F(PtxAutomation, PanDistribution) {
  struct Case {
    uint16_t format;  // track format code
    const char* out;  // the output bus's format ("" for no bus)
    int n;
    int16_t value;
    int lane;  // 0: no lane of the track
    const char* stored;
  };
  // From the rows: with no bus or a stereo bus parameter 1 goes to lane 1 and stereo parameter 2
  // to lane 2 unchanged; with a 5.1 bus parameter 3 goes to lane 3 negated for format 0 (40 to
  // -40) and negated and halved for format 1 (40 to -20, -41 to 20); -32768 negated becomes 32767;
  // the other combinations and format 2 fill no lane.
  const Case cases[] = {
      {0, "", 1, 40, 1, "40"},      {0, "5.1", 3, 40, 3, "-40"},   {0, "", 2, 40, 0, ""},
      {0, "stereo", 4, 40, 0, ""},  {1, "stereo", 1, -7, 1, "-7"}, {1, "stereo", 2, 40, 2, "40"},
      {1, "stereo", 3, 40, 0, ""},  {1, "5.1", 3, 40, 3, "-20"},   {1, "5.1", 3, -41, 3, "20"},
      {1, "5.1", 1, 40, 0, ""},     {1, "", 2, 40, 0, ""},         {2, "stereo", 1, 40, 0, ""},
      {0, "", 1, -32768, 1, "-32768"}, {0, "", 3, -32768, 3, "32767"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.format) + " " + c.out + " " + std::to_string(c.n) + " " + std::to_string(c.value));
    // Each case starts from cleared globals, and a bus is registered only when the case names an
    // output format.
    RESET_VARIABLEN();
    if (*c.out != '\0') bus("Out", c.out, 1001);
    ASSERT_TRUE(read({{0, "T", c.format}}, {entry("T", 1001, {PtxOutputRouting("Out"), pan_of(c.n, c.value)})}));
    TRACKZEIGER t = tracks()[0];
    const PANZEIGER lanes[] = {t->PANLISTE, t->PANLISTE2, t->PANLISTE3, t->PANLISTE4};
    for (int lane = 1; lane <= 4; ++lane) {
      if (lane == c.lane) {
        ASSERT_EQ(points(lanes[lane - 1]), (Points{{100, c.stored}})) << lane;
        // The integer PANVALUE must agree with the stored text for every case that lands on a
        // lane.
        EXPECT_EQ(std::to_string(lanes[lane - 1]->PANVALUE), c.stored);
      } else {
        EXPECT_EQ(lanes[lane - 1], nullptr) << lane;
      }
    }
    // The point counts toward GAINPOINTS and the project end even in the cases where it lands on
    // no lane.
    EXPECT_EQ(GAINPOINTS, 1);
    EXPECT_EQ(PROJENDE, 100);
  }
}

// A stereo track routed to a 5.1 bus: parameters 1 and 8 are merged, and
// parameter 3 is rescaled by the width.
class PtxPanMerge : public PtxAutomation {
 protected:
  // Builds eight parameters with only 1, 3 and 8 given, routes the track to a 5.1 bus and returns
  // the first track; format defaults to 1, the wide case that is merged.
  TRACKZEIGER merged(const PtxAutoList& one, const PtxAutoList& three, const PtxAutoList& eight,
                     uint16_t format = 1) {
    bus("Surround", "5.1", 1001);
    std::vector<PtxAutoList> params(8);
    params[0] = one;
    params[2] = three;
    params[7] = eight;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_TRUE(read({{0, "T", format}}, {entry("T", 1001, {PtxOutputRouting("Surround"), PtxPanChunk(params)})}));
    return tracks()[0];
  }
};

TEST_F(PtxPanMerge, TheExample) {
  // Parameter 1 (start 10, 100:30) and parameter 8 (start -10, 100:-30) merge into lane 1 holding
  // 0 at every position and lane 4 holding parameter 1's values; with no points in parameter 3,
  // lane 3 stays empty.
  TRACKZEIGER t = merged({10, 0, {{100, 30}}}, {}, {-10, 0, {{100, -30}}});
  EXPECT_EQ(points(t->PANLISTE), (Points{{0, "0"}, {100, "0"}}));
  EXPECT_EQ(points(t->PANLISTE4), (Points{{0, "10"}, {100, "30"}}));
  EXPECT_EQ(t->PANLISTE3, nullptr);
  EXPECT_TRUE(ListIntact(t->PANLISTE, 2));
  EXPECT_TRUE(ListIntact(t->PANLISTE4, 2));
}

TEST_F(PtxPanMerge, ThirdLaneRescaledWhereItMeetsAPoint) {
  // Lane 1: 0:10, 50:20, 100:30; lane 8: 0:-10, 100:-30; lane 3: 100:-20.
  TRACKZEIGER t = merged({10, 0, {{50, 20}, {100, 30}}}, {0, 0, {{100, 40}}}, {-10, 0, {{100, -30}}});
  // Lane 1 gets a zero at each position where either merged parameter has a point or its start,
  // here 0, 50 and 100.
  EXPECT_EQ(points(t->PANLISTE), (Points{{0, "0"}, {50, "0"}, {100, "0"}}));
  EXPECT_EQ(points(t->PANLISTE4), (Points{{0, "10"}, {50, "25"}, {100, "30"}}));
  // -20 x 1.75 = -35 at 50 (B's position), then -35 x 1.7 = -59.5 -> -60.
  EXPECT_EQ(points(t->PANLISTE3), (Points{{100, "-60"}}));
  EXPECT_EQ(t->PANLISTE3->PANVALUE, -60);
}

TEST_F(PtxPanMerge, APointIsMadeBeforeALaterOne) {
  // Parameter 3 has its point at 200, later than the merged points at 0 and 100.
  TRACKZEIGER t = merged({10, 0, {{100, 30}}}, {0, 0, {{200, 40}}}, {-10, 0, {{100, -30}}});
  // At 0 the new point meets the start and is dropped; at 100 it is made
  // before 200 and, its predecessor being the start, holds -50.
  const Points want = {{100, "-34"}, {200, "-20"}};
  EXPECT_EQ(points(t->PANLISTE3), want);
  // The first point's PANVALUE (-50) differs from its text (-34), and the list keeps exactly two
  // nodes with AUTOID 0.
  EXPECT_EQ(t->PANLISTE3->PANVALUE, -50);
  EXPECT_EQ(t->PANLISTE3->NEXT->PANVALUE, -20);
  EXPECT_TRUE(ListIntact(t->PANLISTE3, 2));
  EXPECT_EQ(t->PANLISTE3->AUTOID, 0);
}

TEST_F(PtxPanMerge, OnlyForMultichannelOutputsOfWideTracks) {
  // A mono track is not merged: its parameter 1 goes to the first lane.
  TRACKZEIGER t = merged({10, 0, {{100, 30}}}, {}, {-10, 0, {{100, -30}}}, 0);
  EXPECT_EQ(points(t->PANLISTE), (Points{{100, "30"}}));
  EXPECT_EQ(t->PANLISTE4, nullptr);
}

TEST_F(PtxAutomation, AShortOutputRoutingEndsTheStrip) {
  // The short form is 34 bytes of zeros with no bus name; after it the volume list is not read,
  // while the long form lets it be read.
  for (bool short_form : {true, false}) {
    RESET_VARIABLEN();
    ASSERT_TRUE(read({{0, "A", 0}}, {entry("A", 1001, {PtxOutputRouting("x", 0, short_form),
                                                       PtxAutomationList({0, 0, {{0, 10}}})})}));
    EXPECT_EQ(tracks()[0]->GAINLISTE == nullptr, short_form);
  }
}

TEST_F(PtxAutomation, VcaListsInGroupsOfThree) {
  const PtxBytes vol = PtxAutomationList({0, 0, {{0, -60}}});
  const PtxBytes vol2 = PtxAutomationList({0, 0, {{10, -70}, {20, -80}}});
  const PtxBytes mute = PtxAutomationList({0, 0, {{0, 1}}});
  const PtxBytes mute2 = PtxAutomationList({0, 0, {{5, 0}, {6, 1}}});
  PtxBytes other;
  // A sub-chunk of an unrelated type inside 0x2610 is skipped, and the lists after it are still
  // taken in groups of three.
  other.chunk(0x7777, PtxBytes().u32(0x01020304));  // passed over by the scan
  ASSERT_TRUE(read({{0, "A", 0}, {0, "B", 0}},
                   {entry("A", 1001, {}), PtxVcaEntry("VCA 1", {other, vol, mute, mute2, vol2, mute, mute2}, "Remote")}));
  const auto ts = tracks();
  EXPECT_EQ(ts[0]->GAINLISTE, nullptr);
  EXPECT_EQ(points(ts[1]->GAINLISTE), (Points{{0, "-6.0"}, {10, "-7.0"}, {20, "-8.0"}}));
  // Each group adds its first mute list's point, so 0:1 appears twice; the second mute lists only
  // add to the count.
  EXPECT_EQ(points(ts[1]->MUTELISTE), (Points{{0, "1"}, {0, "1"}}));
  EXPECT_EQ(ts[1]->VOLPOINTS, 2);
  // 3 volume points, 2 first-mute points and 4 second-mute points (two lists of two).
  EXPECT_EQ(GAINPOINTS, 3 + 2 + 4);
  EXPECT_EQ(PROJENDE, 20) << "the second mute list is only counted";
  EXPECT_TRUE(logged("\tName VCA 1"));
  EXPECT_TRUE(logged("\tVolume Automation: 1 Points"));
  EXPECT_TRUE(logged("\tRemote of Remote"));

  // Past the last track the lists are read and dropped.
  RESET_VARIABLEN();
  // With a single track the VCA entry has no following track: its lists are read past and neither
  // stored nor counted.
  ASSERT_TRUE(read({{0, "A", 0}}, {entry("A", 1001, {}), PtxVcaEntry("VCA", {vol, mute, mute2})}));
  EXPECT_EQ(tracks()[0]->GAINLISTE, nullptr);
  EXPECT_EQ(GAINPOINTS, 0);
}

TEST_F(PtxAutomation, AMultichannelTrackHandsItsAutomationToItsChannels) {
  bus("Surround", "5.1", 1001);
  std::vector<PtxAutoList> params(8);
  params[0] = {10, 0, {{100, 30}}};
  params[7] = {-10, 0, {{100, -30}}};
  const PtxBytes vol = PtxAutomationList({0, 0, {{0, -35}, {10, 0}}});
  const PtxBytes mute = PtxAutomationList({0, 0, {{0, 1}}});
  // Format 6 makes Atmo six channel tracks; its entry passes active 0, so each channel is marked
  // INACTIVE.
  ASSERT_TRUE(read({{0, "Atmo", 6}, {0, "B", 0}},
                   {entry("Atmo", 1001, {PtxMuteState(true), PtxOutputRouting("Surround"), vol, mute, PtxPanChunk(params)},
                          {}, 0),
                    // Matches no track: the VCA after it takes B, the track
                    // after Atmo's channels.
                    entry("Gone", 4711, {vol}), PtxVcaEntry("V", {PtxAutomationList({0, 0, {{7, 10}}})})}));
  const auto ts = tracks();
  ASSERT_GE(ts.size(), 7u);
  EXPECT_EQ(ts[6]->NAME, "B");
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    // Each channel track gets its own copy of the volume, mute and the merged first pan lane, as
    // ListIntact confirms for the gain list.
    EXPECT_EQ(points(ts[i]->GAINLISTE), (Points{{0, "-3.5"}, {10, "0.0"}}));
    EXPECT_EQ(points(ts[i]->MUTELISTE), (Points{{0, "1"}}));
    EXPECT_EQ(points(ts[i]->PANLISTE), (Points{{0, "0"}, {100, "0"}}));
    EXPECT_TRUE(ListIntact(ts[i]->GAINLISTE, 2));
    EXPECT_EQ(ts[i]->MUTE, 1);
    EXPECT_EQ(ts[i]->INACTIVE, 1);
    EXPECT_EQ(ts[i]->VOLPOINTS, 2);
  }
  EXPECT_EQ(points(ts[0]->PANLISTE4).size(), 2u);
  EXPECT_EQ(ts[1]->PANLISTE4, nullptr) << "only the first pan lane is copied";
  // The VCA's value 10 reads as "1.0" on B, the seventh track, even though the "Gone" entry (id
  // 4711) before it matched nothing.
  EXPECT_EQ(points(ts[6]->GAINLISTE), (Points{{7, "1.0"}}));
}

TEST_F(PtxAutomation, TheIdOfTheNameChunk) {
  struct Case {
    const char* name;
    bool extra;  // 16 bytes before the id
  };
  // For short and long names, with or without the 16 extra bytes, id 1002 must select the second
  // track A rather than matching by the name's length or position.
  for (const Case c : {Case{"Dlg", false}, Case{"Dialogue 1", false}, Case{"Dialogue 1", true}, Case{"Dlg", true}}) {
    SCOPED_TRACE(std::string(c.name) + (c.extra ? " extra" : ""));
    RESET_VARIABLEN();
    ASSERT_TRUE(read({{0, "A", 0}, {0, "B", 0}},
                     {PtxTrackEntry(PtxIdentity(c.name, 1002, c.extra), PtxStrip({PtxAutomationList({0, 0, {{0, 10}}})}))}));
    EXPECT_EQ(tracks()[0]->GAINLISTE, nullptr);
    EXPECT_NE(tracks()[1]->GAINLISTE, nullptr);
  }
  // An entry named "Track" goes to the first track.
  RESET_VARIABLEN();
  // With the name "Track" and id 1002 the entry lands on the first track, not on B.
  ASSERT_TRUE(read({{0, "A", 0}, {0, "B", 0}},
                   {PtxTrackEntry(PtxIdentity("Track", 1002), PtxStrip({PtxAutomationList({0, 0, {{0, 10}}})}))}));
  EXPECT_NE(tracks()[0]->GAINLISTE, nullptr);
  EXPECT_EQ(tracks()[1]->GAINLISTE, nullptr);
}

// ---- bad input ----------------------------------------------------------------------------

TEST_F(PtxAutomation, HugeCountsAreLimitedToTheList) {
  // A u32 count of 0xFFFFFFFF over two points: the reader keeps the two points present and reports
  // the gap.
  PtxAutoList huge{0, 0, {{0, 10}, {1, 20}}};
  huge.count = 0xFFFFFFFFu;
  PtxAutoList narrow{0, 0, {{0, 1}}, true};
  narrow.count = 0xFFFF;
  PtxAutoList rest{0, 0, {{0, 10}, {1, 20}, {2, 30}}};
  // The rest size covers the 20 bytes before the points (u16 width flag, u32 count+1, u16 2, u32
  // count, u16 0, u32 start position, u16 start value: 2+4+2+4+2+4+2) plus 6 bytes for one point,
  // so only B's first point is read.
  rest.rest = 20 + 6;  // room for one point
  std::vector<PtxAutoList> pan(1);
  pan[0].points = {{0, 4}};
  pan[0].count = 0xFFFFFFFFu;
  PtxBytes b;
  b.raw(PtxTrackConfig({{0, "A", 0}, {0, "B", 0}}).bytes());
  // The chunk's own count is 0xFFFFFFFF as well; the log repeats it as given while reading stops
  // after the two entries present.
  b.raw(PtxAutomationChunk({entry("A", 1001, {PtxAutomationList(huge), PtxAutomationList(narrow), PtxPanChunk(pan)}),
                            entry("B", 1002, {PtxAutomationList(rest)})},
                           0xFFFFFFFFu)
            .bytes());
  ASSERT_TRUE(READ_PTX(PtxFile(b)));
  const auto ts = tracks();
  EXPECT_EQ(points(ts[0]->GAINLISTE), (Points{{0, "1.0"}, {1, "2.0"}}));
  EXPECT_EQ(ts[0]->VOLPOINTS, 2);
  EXPECT_EQ(points(ts[0]->MUTELISTE), (Points{{0, "1"}}));
  EXPECT_EQ(points(ts[0]->PANLISTE), (Points{{0, "4"}}));
  EXPECT_EQ(points(ts[1]->GAINLISTE), (Points{{0, "1.0"}}));
  EXPECT_TRUE(logged("Automation and Routing for Tracks: 4294967295"));
  EXPECT_EQ(COLLECTED_MESSAGES(),
            (std::vector<std::string>{"PTX: an automation list of track A announces 4294967295 points and holds 2",
                                      "PTX: an automation list of track A announces 65535 points and holds 1",
                                      "PTX: an automation list of track A announces 4294967295 points and holds 1",
                                      "PTX: an automation list of track B announces 3 points and holds 1"}));
}

TEST_F(PtxAutomation, FillerHoldingZStaysInsideTheChunk) {
  const PtxBytes vol = PtxAutomationList({0, 0, {{0, 10}}});
  // In the strip: a 'Z' in the filler reads as a head whose size runs past
  // the strip, which ends the strip. After the last entry: a lone 'Z'.
  PtxBytes b;
  b.raw(PtxTrackConfig({{0, "A", 0}, {0, "B", 0}}).bytes());
  PtxBytes chunk = PtxAutomationChunk({PtxTrackEntry(PtxIdentity("A", 1001), PtxStrip({PtxMuteState(false), vol}, "\x5A\x01")),
                                       entry("B", 1002, {vol})});
  PtxBytes body;
  // substr(9) drops the built chunk's 9-byte head so the body can be wrapped again with the filler
  // 01 5A 5A appended after the last entry.
  body.raw(chunk.bytes().substr(9)).raw("\x01\x5A\x5A");
  PtxBytes with_filler;
  with_filler.chunk(0x2624, body);
  b.raw(with_filler.bytes());
  // The next chunk starts with 'Z' too.
  b.raw(PtxListChunk(0x2030, {}, 0).bytes());
  ASSERT_TRUE(READ_PTX(PtxFile(b)));
  const auto ts = tracks();
  EXPECT_EQ(ts[0]->GAINLISTE, nullptr);
  EXPECT_EQ(points(ts[1]->GAINLISTE), (Points{{0, "1.0"}}));
}

TEST_F(PtxAutomation, PanParametersFromSixteenOnAreDropped) {
  // Indexes 0, 14, 15 and 16 are parameters 1, 15, 16 and 17: parameter 1 reaches lane 1,
  // parameter 15's point is counted (project end 15) but fills no lane, and parameters 16 and 17
  // are only logged.
  std::vector<PtxAutoList> params(17);
  params[0].points = {{1, 11}};
  params[14].points = {{15, 15}};
  params[15].points = {{16, 16}};
  params[16].points = {{17, 17}, {18, 18}};
  ASSERT_TRUE(read({{0, "A", 0}}, {entry("A", 1001, {PtxPanChunk(params)})}));
  EXPECT_EQ(points(tracks()[0]->PANLISTE), (Points{{1, "11"}}));
  EXPECT_EQ(GAINPOINTS, 2);
  EXPECT_EQ(PROJENDE, 15);
  EXPECT_TRUE(logged("  16 to high PanCode, Pan Automation: 1 Points"));
  EXPECT_TRUE(logged("  17 to high PanCode, Pan Automation: 2 Points"));
}

TEST_F(PtxAutomation, ReadsPastASubChunkStayInsideTheEntry) {
  // A's output routing is its entry's last byte: neither the ticks flag
  // nor an input block is read from B's entry after it.
  bus("In", "mono", 1002);
  PtxBytes out;
  // The routing body ends with the bus name, so the routing is the last byte of A's entry and any
  // flag or block read after it would come from B's entry.
  out.zeros(36).str("x");
  PtxBytes routing;
  routing.chunk(0x260E, out);
  PtxBytes ticks_lookalike;
  // Shaped like the two-input block, followed by the name of the registered bus "In".
  ticks_lookalike.raw(std::string_view("\x00\x00\x01\x01", 4)).u16(0).zeros(9).str("In");
  ASSERT_TRUE(read({{0, "A", 0}, {0, "B", 0}},
                   {PtxTrackEntry(PtxIdentity("A", 1001), PtxStrip({routing})),
                    PtxTrackEntry(PtxIdentity("B", 1002), PtxStrip({PtxMuteState(false)}), ticks_lookalike)}));
  EXPECT_EQ(MESSAGE_COUNT(), 0);
  EXPECT_EQ(tracks()[0]->INPUT, 0);
  EXPECT_EQ(tracks()[1]->INPUT, 0) << "B has no output routing, so its block is not read";
}

TEST_F(PtxAutomation, StrayHeadsAreToldOnce) {
  PtxBytes stray;
  // A 0x261C head built with 'Y' in place of the usual head byte; it comes first in both chunks.
  stray.chunk_head(0x261C, 2, 'Y');
  PtxBytes b;
  b.raw(PtxTrackConfig({{0, "A", 0}}).bytes());
  PtxBytes body;
  body.u32(2).raw(stray.bytes()).raw(entry("A", 1001, {PtxAutomationList({0, 0, {{0, 10}}})}).bytes());
  PtxBytes chunk;
  chunk.chunk(0x2624, body);
  b.raw(chunk.bytes());
  PtxBytes body2;
  body2.u32(1).raw(stray.bytes());
  PtxBytes chunk2;
  chunk2.chunk(0x2624, body2);
  b.raw(chunk2.bytes());
  ASSERT_TRUE(READ_PTX(PtxFile(b)));
  // Both chunks hold the stray head, yet one box is shown and one message is collected, and A's
  // entry after the stray head in the first chunk is still read.
  EXPECT_EQ(box_texts(), std::vector<std::string>{"SUB Spurdatenliste wo bin ich?"});
  EXPECT_EQ(COLLECTED_MESSAGES().size(), 1u) << "the repeat is collected";
  EXPECT_NE(tracks()[0]->GAINLISTE, nullptr);
}

// ---- writing ------------------------------------------------------------------------------

// A written automation list: start value, the points as (position, value).
PtxBytes written_list(int16_t start, const std::vector<std::pair<uint32_t, uint16_t>>& pts) {
  PtxBytes b;
  // The same layout as PtxAutomationList with a wide count and start position 0: rest size 20 + 6
  // per point and a trailing u16 0.
  b.raw(std::string_view("\x01\x46\x01\x00", 4)).u32(static_cast<uint32_t>(20 + 6 * pts.size()));
  b.u16(0).u32(static_cast<uint32_t>(pts.size() + 1)).u16(2).u32(static_cast<uint32_t>(pts.size())).u16(0);
  b.u32(0).u16(static_cast<uint16_t>(start));
  for (const auto& [p, v] : pts) b.u32(p).u16(v);
  b.u16(0);
  PtxBytes c;
  c.chunk(0x260A, b);
  return c;
}

std::string hex_bytes(const char* text) {
  std::string out;
  // Reads pairs of hex digits and skips spaces, so each byte must be written as exactly two
  // digits.
  for (const char* p = text; *p != '\0';) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    out.push_back(static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16)));
    p += 2;
  }
  return out;
}

// k is the written entry's index from 1, giving ids k + 1000 and the later k - 1 fields; format 1
// is the stereo layout.
struct WrittenTrack {
  uint32_t k;
  std::string name;
  uint8_t format;
  bool inactive, muted;
  std::vector<std::pair<uint32_t, uint16_t>> volume, mute, pan;
};

// A track entry as the writer lays it out, typed field by field.
PtxBytes written_entry(const WrittenTrack& w, const std::string& folder) {
  const bool stereo = w.format == 1;
  PtxBytes n;
  n.str(w.name).raw(hex_bytes("01 00 01 00 00 00 00 2A 00 00 00")).u32(w.k + 1000).u32(w.k + 1000);
  PtxBytes ident;
  ident.chunk(0x2619, n).raw(hex_bytes("00 01 00 00 00 01"));
  PtxBytes sends;
  sends.u16(11);
  for (int i = 0; i < 11; ++i) sends.chunk(0x2625, PtxBytes().chunk(0x2626, PtxBytes()));
  const std::string m2 = w.muted ? hex_bytes("00 01") : hex_bytes("00 00");
  const std::string s8 = stereo ? hex_bytes("00 00 00 9C FF FF FF 00") : std::string(8, '\0');
  const std::string s4 = stereo ? hex_bytes("00 00 00 64") : std::string(4, '\0');
  PtxBytes state;
  state.raw(hex_bytes("5A 07 00 9D 00 00 00 29 10 01 00 00 00")).raw(m2).zeros(4).raw(s8).zeros(4).zeros(16).raw(s4);
  state.zeros(48).raw(m2).zeros(4).raw(s8).zeros(4).zeros(16).raw(s4).zeros(16).zeros(11);
  // The state must come to a 9-byte head plus 155 body bytes, which checks the hand-written layout
  // before it is compared.
  EXPECT_EQ(state.size(), 9u + 155u);
  PtxBytes out;
  out.raw(hex_bytes("0D 00 01 01 00 00 00 00 2A 00 00 00 A4 C0 44 00 EC 31 FC DA")).zeros(16).str("BUS").u8(1);
  PtxBytes pan;
  pan.u8(1).raw(written_list(stereo ? -100 : 0, w.pan).bytes()).zeros(7);
  PtxBytes strip;
  strip.raw(state.bytes()).raw(hex_bytes("01 00")).chunk(0x260E, out).u8(1);
  strip.raw(written_list(0, w.volume).bytes()).u8(1).raw(written_list(w.muted ? 1 : 0, w.mute).bytes()).u8(0);
  strip.chunk(0x260C, pan).chunk(0x260C, PtxBytes().zeros(8)).u8(1).raw(written_list(0, {}).bytes());
  PtxBytes body;
  // The active byte is written as 0 for an inactive track, and eleven empty 0x2625 entries follow,
  // counted by a u16 11.
  body.chunk(0x102D, ident, 2).u8(w.format).raw(hex_bytes("FF FF")).u8(w.inactive ? 0 : 1).chunk(0x2627, sends);
  body.chunk(0x260D, strip);
  body.raw(hex_bytes("00 00 01 01 0A 00"));
  // Ten u32 values, 0x2A to 0x33, follow the six-byte marker in the input block.
  for (uint32_t v = 0x2A; v <= 0x33; ++v) body.u32(v);
  body.zeros(34);
  PtxBytes sub;
  sub.raw(hex_bytes(
      "5A 0F 00 69 00 00 00 15 20 5A 01 00 0C 00 00 00 38 20 5A 01 00 02 00 00 00 37 20 00 01 01 00 00 01 00 5C 00 00 00 "
      "00 00 00 00 00 00 00 00 00 E0 3F 00 01 FE FF 01 00 03 00 00 00 01 61 00 00 00 03 00 00 00 D4 30 00 00 00 00 00 00 "
      "00 00 00 00 00 07 00 00 00 00 00 00 00 01 5A 01 00 0B 00 00 00 34 24 04 00 00 00 00 00 00 3C 00 01 00 00 00 00 00 "
      "5A 01 00 0C 00 00 00 38 20 5A 01 00 02 00 00 00 37 20 00 13 00 00 D4 30 00 17 00"));
  // Checks that the hex table parsed to the expected 141 bytes.
  EXPECT_EQ(sub.size(), 141u);
  PtxBytes tail;
  tail.chunk(0x200A, sub, 5).u32(0).raw(folder).raw(hex_bytes("FF FF FF FF 00 24 0C D2 37 00 00 00 00 00 00 00"));
  PtxBytes e;
  e.chunk(0x261B, body).u32(w.k - 1).u16(1).u32(w.k - 1).raw(hex_bytes("FF FF")).chunk(0x200B, tail, 9);
  e.zeros(4).u32(2).zeros(4).zeros(5);
  PtxBytes c;
  c.chunk(0x261C, e, 2);
  return c;
}

TEST_F(PtxAutomation, WrittenEntriesOfAMonoAndAStereoTrack) {
  ZIELDATEINAME = "/Volumes/Work/s.ptx";
  // The MIDI track is not written, so the chunk counts two entries, Dlg as k 1 and Music as k 2.
  track("Keys", "MIDI");
  TRACKZEIGER a = track("Dlg");
  add_gain(a, 48000, "-3.5");
  add_mute(a, 0, "1");
  add_mute(a, 10, "0");
  add_pan(a, 5, "-50");
  TRACKZEIGER b = track("Music", "AUDIO", "stereo");
  b->INACTIVE = 1;
  b->MUTE = 1;
  PtxSave s;
  // A hundred zero bytes put the chunk at offset 100, so the side stream's offsets can be checked
  // absolutely.
  s.img.bytes.assign(100, '\0');  // the chunk starts at 100
  WRITE_AUTOMATION(s);
  // The folder comes from the target path: a u32 count of 3, an empty first step, then each
  // directory.
  const std::string folder = PtxBytes().u32(3).str("").str("Volumes").str("Work").bytes();
  PtxBytes body;
  body.u32(2);
  body.raw(written_entry({1, "Dlg", 0, false, false, {{48000, static_cast<uint16_t>(-35)}}, {{0, 1}, {10, 0}},
                          {{5, static_cast<uint16_t>(-50)}}},
                         folder)
               .bytes());
  // Offset of the second entry: the chunk start plus its 9-byte head plus the body so far, minus
  // the body's own 4-byte count, which the 4 already added covers.
  const std::size_t second = 100 + 9 + 4 + body.size() - 4;
  body.raw(written_entry({2, "Music", 1, true, true, {}, {}, {}}, folder).bytes());
  PtxBytes want;
  want.chunk(0x2624, body);
  EXPECT_EQ(s.img.bytes.substr(100), want.bytes());

  // The side stream: the chunk with every entry, then each entry down to
  // its 0x2627 (the path steps as they stand).
  const uint32_t first = 100 + 9 + 4;
  // The sums differ only in 3 against 5, the lengths of "Dlg" and "Music" inside the name chunk.
  const uint32_t sends1 = first + 9 + 9 + 9 + 9 + 4 + 3 + 11 + 8 + 6 + 4;
  const uint32_t sends2 = static_cast<uint32_t>(second) + 9 + 9 + 9 + 9 + 4 + 5 + 11 + 8 + 6 + 4;
  std::string side;
  // The first side entry lists the chunk's offset and each entry's offset; the two that follow
  // give each entry's path down to its 0x2627.
  PUT_FOODER_ENTRY(side, {0x2624, 1, 0, {}, {{100}, {first}, {static_cast<uint32_t>(second)}}});
  PUT_FOODER_ENTRY(side, {0x2624, 1, 1, {{0x261C, 100}, {0x261B, first}, {0x2627, first}}, {{sends1}}});
  PUT_FOODER_ENTRY(side, {0x2624, 1, 2, {{0x261C, 100}, {0x261B, static_cast<uint32_t>(second)},
                                         {0x2627, static_cast<uint32_t>(second)}}, {{sends2}}});
  EXPECT_EQ(s.img.side(0x2624), side);
  EXPECT_EQ(s.img.register_count(), 3);
  ASSERT_EQ(s.img.records().size(), 1u);
  EXPECT_EQ(s.img.records()[0].offset, 100u);
  EXPECT_EQ(s.img.records()[0].type, 0x2624);
}

TEST_F(PtxAutomation, WrittenValues) {
  struct Case {
    const char* value;
    double offset;
    int16_t written;
  };
  // The offset is subtracted (-3.5 with 2 gives -55); -0.25 and 0.75 round to -2 and 8; 9999
  // clamps to 32767; "-3,5" is not a number and is written as 0 with a message.
  const Case cases[] = {{"-3.5", 0, -35}, {"-3.5", 2, -55}, {"0", 0, 0},     {"6", 0, 60},
                        {"-0.25", 0, -2}, {"0.75", 0, 8}, {"9999", 0, 32767}, {"-3,5", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " " + std::to_string(c.offset));
    RESET_VARIABLEN();
    ANFANG_FEHLERLISTE = nullptr;
    AUTOMATIONGAINOFFSET = c.offset;
    add_gain(track("T"), 7, c.value);
    PtxSave s;
    WRITE_AUTOMATION(s);
    const std::string list = written_list(0, {{7, static_cast<uint16_t>(c.written)}}).bytes();
    EXPECT_NE(s.img.bytes.find(list), std::string::npos);
    const bool number = std::string(c.value) != "-3,5";
    // Only the comma case must add a message; since it is the last case, its message is the one
    // left after the loop.
    EXPECT_EQ(COLLECTED_MESSAGES().empty(), number);
  }
  // The gain offset is a global, so it is put back to 0 before the next part.
  AUTOMATIONGAINOFFSET = 0;
  EXPECT_EQ(COLLECTED_MESSAGES(),
            std::vector<std::string>{"PTX: automation value \"-3,5\" of track T is no number, written as 0"});

  // Pan values round half to even; positions wider than 32 bits are
  // clamped and told.
  RESET_VARIABLEN();
  ANFANG_FEHLERLISTE = nullptr;
  TRACKZEIGER t = track("P");
  add_pan(t, 1, "12.5");
  add_pan(t, 2, "13.5");
  // 1 << 33 is 8589934592, beyond 32 bits; it is written as 0xFFFFFFFF and reported.
  add_pan(t, int64_t{1} << 33, "-7");
  PtxSave s;
  WRITE_AUTOMATION(s);
  const std::string list = written_list(0, {{1, 12}, {2, 14}, {0xFFFFFFFFu, static_cast<uint16_t>(-7)}}).bytes();
  EXPECT_NE(s.img.bytes.find(list), std::string::npos);
  EXPECT_EQ(COLLECTED_MESSAGES(), std::vector<std::string>{"Saving: value out of range, clamped: automation point of track P 8589934592"});
}

TEST(PtxAutomationNumbers, DecibelTexts) {
  // Tenths become one decimal place, down to -32768 as "-3276.8".
  EXPECT_EQ(AUTOMATION_DB_TEXT(-35), "-3.5");
  EXPECT_EQ(AUTOMATION_DB_TEXT(0), "0.0");
  EXPECT_EQ(AUTOMATION_DB_TEXT(-1), "-0.1");
  EXPECT_EQ(AUTOMATION_DB_TEXT(120), "12.0");
  EXPECT_EQ(AUTOMATION_DB_TEXT(-32768), "-3276.8");
}

// ---- round trips ----------------------------------------------------------------------------

class PtxAutomationRoundTrip : public PtxAutomation {
 protected:
  static void lists(TRACKZEIGER t, int seed) {
    // Seed 1 gives gains -1.0, -1.1, -1.2 at 1, 1001 and 2001, mutes 1, 0, 1 at 1, 501 and 1001,
    // and pans 3, -17, -37 at 1, 701 and 1401.
    for (int i = 0; i < 3; ++i) {
      add_gain(t, 1000 * i + seed, AUTOMATION_DB_TEXT(static_cast<int16_t>(-10 * seed - i)));
      add_mute(t, 500 * i + seed, i % 2 == 0 ? "1" : "0");
      add_pan(t, 700 * i + seed, std::to_string(seed * 3 - 20 * i));
    }
  }
  // Save, then read back with the one bus the writer routes to.
  void round_trip() {
    // Sample rate, frame rate, bit depth and PTX_FIX_KEY are set before SAVE_PTX, and the reason
    // is shown if no image is made.
    SAMPLERATE = 48000;
    FRAMERATE = 25;
    PROJECT_BITRATE = 24;
    PTX_FIX_KEY(0);
    const PtxWriteResult w = SAVE_PTX();
    ASSERT_TRUE(w.image.has_value()) << w.reason;
    RESET_VARIABLEN();
    ANFANG_FEHLERLISTE = nullptr;
    // Globals are cleared before the read, so the bus "BUS" that the written routings name must be
    // registered again for OUTPUT to resolve to 1001.
    bus("BUS", "stereo", 1001);
    ui.boxes.clear();
    ASSERT_TRUE(READ_PTX(*w.image));
    EXPECT_TRUE(box_texts().empty());
    EXPECT_EQ(MESSAGE_COUNT(), 0);
  }
  static TRACKZEIGER named(const std::string& name) {
    // Returns the first track of that name; a multichannel track's channels share its name.
    for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
      if (t->NAME == name) return t;
    return nullptr;
  }
};

// A Pro Tools 5 session saved as PTX: its volume and mute points arrive
// whatever the locale of the process (a comma locale must not reach the
// numbers), and the mute points in the form every reader writes.
TEST_F(PtxAutomationRoundTrip, Pt5AutomationReachesThePtxInAnyLocale) {
  // setlocale returns a pointer that later calls may overwrite, so the name is copied and restored
  // after the loop.
  const char* before = std::setlocale(LC_ALL, nullptr);
  const std::string saved = before != nullptr ? before : "C";
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    SCOPED_TRACE(locale);
    // A locale that is not installed is skipped rather than failed.
    if (std::setlocale(LC_ALL, locale) == nullptr) {
      std::printf("no %s locale: the session is read in the C locale only\n", locale);
      continue;
    }
    RESET_VARIABLEN();
    testing_support::Pt5Builder b;
    b.files = {{"/Volumes/Audio/S/", "a", "wav"}};
    b.regions = {{0, "one", 0, 48000}};
    testing_support::Pt5Builder::Track t;
    t.name = "Dialog";
    t.entries = {testing_support::Pt5Builder::region(1, 0, 48000)};
    t.volume = {{0, -60}, {24000, 35}};
    t.mutes = {{200, 1}, {300, 0}};
    b.tracks.push_back(t);
    ASSERT_TRUE(protools::READ_PT5(b.bytes()));
    ASSERT_NE(ANFANGTRACKZEIGER, nullptr);
    // The PT5 reader writes three decimals ("-6.000"); after the round trip the PTX reader gives
    // one ("-6.0").
    EXPECT_EQ(points(ANFANGTRACKZEIGER->GAINLISTE), (Points{{0, "-6.000"}, {24000, "3.500"}}));
    EXPECT_EQ(points(ANFANGTRACKZEIGER->MUTELISTE), (Points{{200, "1"}, {300, "0"}}));
    ANFANGTRACKZEIGER->TYP = "AUDIO";
    ANFANGTRACKZEIGER->FORMAT = "mono";
    round_trip();
    TRACKZEIGER back = named("Dialog");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(points(back->GAINLISTE), (Points{{0, "-6.0"}, {24000, "3.5"}}));
    EXPECT_EQ(points(back->MUTELISTE), (Points{{200, "1"}, {300, "0"}}));
  }
  std::setlocale(LC_ALL, saved.c_str());
}

// The writer reads every form a mute point's value comes in.
TEST_F(PtxAutomationRoundTrip, MuteTextsInEveryForm) {
  TRACKZEIGER a = track("Dlg");
  // A text reads back as 1 only when it is a numeric 1; "-0.0", "", and "on" all read back as "0".
  const std::vector<std::pair<std::string, std::string>> forms = {
      {"1", "1"}, {"1.000", "1"}, {"1.0", "1"}, {"0", "0"}, {"0.000", "0"}, {"-0.0", "0"}, {"", "0"}, {"on", "0"}};
  Points want;
  int64_t at = 0;
  for (const auto& [text, read] : forms) {
    add_mute(a, at, text);
    want.push_back({at, read});
    at += 100;
  }
  round_trip();
  TRACKZEIGER back = named("Dlg");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(points(back->MUTELISTE), want);
}

TEST_F(PtxAutomationRoundTrip, TracksAfterAnUnwrittenOneKeepTheirAutomation) {
  // The MIDI track and the unselected track are not written, yet the tracks after them must still
  // get their own automation.
  track("Keys", "MIDI");
  track("Off")->SELECTED = 0;
  TRACKZEIGER a = track("Dialogue 1");
  lists(a, 1);
  a->MUTE = 1;
  TRACKZEIGER b = track("Music", "AUDIO", "stereo");
  lists(b, 2);
  b->INACTIVE = 1;
  TRACKZEIGER c = track("Atmo", "AUDIO", "5.1");
  lists(c, 3);
  struct Want {
    std::string name;
    Points gain, mute, pan;
  };
  std::vector<Want> want;
  for (TRACKZEIGER t : {a, b, c})
    want.push_back({t->NAME, points(t->GAINLISTE), points(t->MUTELISTE), points(t->PANLISTE)});
  round_trip();
  for (const Want& w : want) {
    SCOPED_TRACE(w.name);
    TRACKZEIGER t = named(w.name);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(points(t->GAINLISTE), w.gain);
    EXPECT_EQ(points(t->MUTELISTE), w.mute);
    // Atmo's pan is not compared, since a 5.1 track's pan is changed on reading.
    if (w.name != "Atmo") {
      EXPECT_EQ(points(t->PANLISTE), w.pan);
    }
    EXPECT_EQ(t->VOLPOINTS, 3);
    EXPECT_EQ(t->OUTPUT, 1001);
    EXPECT_EQ(t->OUTFORMAT, "stereo");
  }
  EXPECT_EQ(named("Dialogue 1")->MUTE, 1);
  EXPECT_EQ(named("Music")->INACTIVE, 1);
  // Music was only set inactive, so its MUTE must come back 0.
  EXPECT_EQ(named("Music")->MUTE, 0);
  // The channel tracks of the 5.1 track got its volume.
  int atmo = 0;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
    if (t->NAME == "Atmo") {
      ++atmo;
      EXPECT_EQ(points(t->GAINLISTE), want[2].gain);
    }
  // The 5.1 track reads back as six channel tracks, each holding the original volume points.
  EXPECT_EQ(atmo, 6);
}

TEST_F(PtxAutomationRoundTrip, ADialogueTrackKeepsItsAutomation) {
  TRACKZEIGER t = track("Dialogue 1");
  lists(t, 4);
  const Points gain = points(t->GAINLISTE);
  round_trip();
  ASSERT_NE(named("Dialogue 1"), nullptr);
  EXPECT_EQ(points(named("Dialogue 1")->GAINLISTE), gain);
}

}  // namespace
