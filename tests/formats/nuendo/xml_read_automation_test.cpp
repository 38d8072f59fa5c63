// The Nuendo XML reader's automation lanes and marker tracks, and the
// cutting of clips at their pool clips' segments after the load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "formats/nuendo/xml_read.h"
#include "model/arena.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/time_limit.h"
#include "model/numbers.h"
#include "model/registry.h"
#include "nuendo_fixture.h"
#include "support/list_check.h"
#include "support/recording_ui.h"
#include "support/session_dump.h"

using namespace model;
using namespace nuendo;
using namespace testing_support;

namespace {

// The document head with sample rate 48000 and VolumeMax 0 or 1. VolumeMax picks the fader law:
// value 1.0 reads as 6.44 with 0 and as 12.09 with 1. The tracklist element stays open for the
// caller to close.
std::string setup(bool volume_max) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<tracklist>\r\n"
         "<obj class=\"PArrangeSetup\" name=\"Setup\" ID=\"1\">\r\n<float "
         "name=\"SampleRate\" value=\"48000\"/>\r\n"
         "<int name=\"FrameType\" value=\"3\"/>\r\n<int name=\"VolumeMax\" "
         "value=\"" +
         std::string(volume_max ? "1" : "0") + "\"/>\r\n</obj>\r\n";
}

// Start is counted in seconds: "1" becomes position 48000 and "2" becomes 96000 at this sample
// rate.
std::string param(const std::string &start, const std::string &value) {
  return "<obj class=\"MParamEvent\" ID=\"9\">\r\n<float name=\"Start\" "
         "value=\"" +
         start + "\"/>\r\n<float name=\"Value\" value=\"" + value +
         "\"/>\r\n</obj>\r\n";
}

// An automation list node with the given ID. The IDs let references elsewhere in the document find
// it.
std::string list_node(const std::string &id, const std::string &events) {
  return "<obj class=\"MAutoListNode\" name=\"Node\" ID=\"" + id +
         "\">\r\n<list name=\"Events\" type=\"obj\">\r\n" + events +
         "</list>\r\n</obj>\r\n";
}

// One automation track: the tag, and the list node inline or as a
// reference (before or after the tag).
std::string lane(const std::string &tag, const std::string &node_part,
                 bool node_first = true) {
  // node_part may be empty, an inline node or a bare reference. node_first decides whether it
  // comes before or after the Tag member.
  const std::string t = "<int name=\"Tag\" value=\"" + tag + "\"/>\r\n";
  return "<obj class=\"MAutomationTrackEvent\" ID=\"8\">\r\n" +
         (node_first ? node_part + t : t + node_part) + "</obj>\r\n";
}

// One audio track named T whose automation node lists the given lanes, wrapped in the document's
// track list.
std::string track_with_automation(const std::string &lanes) {
  return "<list name=\"track\" type=\"obj\">\r\n<obj "
         "class=\"MAudioTrackEvent\" ID=\"2\">\r\n"
         "<obj class=\"MListNode\" name=\"Node\" ID=\"3\">\r\n<string "
         "name=\"Name\" value=\"T\"/>\r\n</obj>\r\n"
         "<obj class=\"MAutomationNode\" name=\"Automation\" "
         "ID=\"4\">\r\n<list name=\"Tracks\" type=\"obj\">\r\n" +
         lanes + "</list>\r\n</obj>\r\n</obj>\r\n</list>\r\n";
}

// Renders each point of a linked list as "POSITION VALUE" in list order, so whole lists compare as
// strings.
template <class T> std::vector<std::string> values(T *head) {
  std::vector<std::string> v;
  for (T *p = head; p != nullptr; p = p->NEXT)
    v.push_back(std::to_string(p->POSITION) + " " + p->VALUE);
  return v;
}

class NuendoAutomation : public ::testing::Test {
protected:
  // Every test starts a fresh session, and each case in a test resets the globals itself.
  void SetUp() override { StartNuendoSession(); }
  void TearDown() override { EndNuendoSession(); }
  RecordingUi ui;
};

TEST_F(NuendoAutomation, FaderLawsAndPanLanes) {
  struct Case {
    bool volume_max;
    const char *tag;
    const char *value;
    const char *want;
  };
  const Case cases[] = {
      {false, "1025", "1.0", "0 6.44"},
      {false, "1025", "0.7", "0 -1.96"},
      {false, "1025", "0.5", "0 -8.35"},
      {false, "1025", "0", "0 -315.25"},
      {false, "1025", "-0.5", "0 -0.50"},
      {true, "1025", "0.748222291469574", "0 0.00"},
      {true, "1025", "1.0", "0 12.09"},
      {false, "4201", "0", "0 -100.00"},
      {false, "4201", "0.5", "0 0.00"},
      {false, "4201", "1", "0 100.00"},
      {false, "4401", "0.353553390593274", "0 50.00"},
      {false, "1027", "1", "0 1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " " + c.value);
    // Each case reads into emptied lists, so exactly one point is expected.
    RESET_VARIABLEN();
    ASSERT_TRUE(
        READ_NUENDO_XML(setup(c.volume_max) +
                        track_with_automation(
                            lane(c.tag, list_node("50", param("0", c.value)))) +
                        "</tracklist>\r\n"));
    TRACKZEIGER t = ANFANGTRACKZEIGER;
    const std::string tag = c.tag;
    // The lane is chosen from the tag in the same way the reader sorts the lanes.
    const std::vector<std::string> got = tag == "1025"   ? values(t->GAINLISTE)
                                         : tag == "1027" ? values(t->MUTELISTE)
                                         : tag == "4201" ? values(t->PANLISTE)
                                                         : values(t->PANLISTE4);
    EXPECT_EQ(got, std::vector<std::string>{c.want});
  }
}

// Tag 4202 fills PANLISTE3 and tag 4204 fills PANLISTE2. A start of 1 becomes 48000 and a start of
// 2 becomes 96000. Pan value 1 becomes 100.00 and value 0 becomes -100.00. The test expects
// GAINPOINTS to be 2 with no gain list left.
TEST_F(NuendoAutomation, TagsFillTheirLanesAndPlaceholdersGo) {
  const std::string lanes =
      lane("4202", list_node("51", param("1", "1"))) +
      lane("4204", list_node("52", param("2", "0"))) +
      lane("7777", list_node("53", param("3", "1"))) + // unknown: not read
      lane("1027", "");                                // no node: nothing stays
  ASSERT_TRUE(READ_NUENDO_XML(setup(false) + track_with_automation(lanes) +
                              "</tracklist>\r\n"));
  TRACKZEIGER t = ANFANGTRACKZEIGER;
  EXPECT_EQ(values(t->PANLISTE3), std::vector<std::string>{"48000 100.00"});
  EXPECT_EQ(values(t->PANLISTE2), std::vector<std::string>{"96000 -100.00"});
  EXPECT_EQ(t->MUTELISTE, nullptr);
  EXPECT_EQ(t->GAINLISTE, nullptr);
  EXPECT_EQ(GAINPOINTS, 2);
}

TEST_F(NuendoAutomation, NodeReferencesAndTopLevelDefinitions) {
  // An id above 2^31; the reference before the tag finds the top-level
  // node, after the tag it does not (the placeholder took the id before).
  const std::string id = "5000000001";
  for (bool node_first : {true, false}) {
    SCOPED_TRACE(node_first);
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    // The lane holds only a reference to the id. The node itself follows the track at top level,
    // and a second node with id 77 is referred to by nothing.
    const std::string doc =
        setup(false) +
        track_with_automation(lane(
            "1025", "<obj name=\"Node\" ID=\"" + id + "\"/>\r\n", node_first)) +
        list_node(id, param("-1", "1.0") + param("2", "0.5")) +
        list_node("77", param("1", "1")) + // no placeholder waits
        "</tracklist>\r\n";
    ASSERT_TRUE(READ_NUENDO_XML(doc));
    TRACKZEIGER t = ANFANGTRACKZEIGER;
    // The id above 2^31 must be kept whole in the 64-bit TRACKTAG.
    EXPECT_EQ(t->TRACKTAG, 5000000001);
    if (node_first) {
      // Start -1 is -48000 samples. It is logged with the track name and lands at 0. Start 2
      // becomes 96000 with 0.5 read as -8.35. Both points count in VOLPOINTS.
      EXPECT_EQ(values(t->GAINLISTE),
                (std::vector<std::string>{"0 6.44", "96000 -8.35"}));
      EXPECT_EQ(t->VOLPOINTS, 2);
      EXPECT_EQ(LOGMESSAGES,
                std::vector<std::string>{"Automation data < zero! T -48000"});
    } else {
      EXPECT_EQ(t->GAINLISTE, nullptr);
    }
  }
}

// Values that are no number, such as "loud" or "nan", read like 0, giving the floor -315.25. A
// start that is no number reads as 0. The first of two Tag members picks the lane. After each case
// both lists must still link correctly.
TEST_F(NuendoAutomation, BadValuesAndTagsReadWithoutHarm) {
  struct Case {
    const char *what;
    std::string lanes;
    std::vector<std::string> gains, pans;
  };
  const Case cases[] = {
      {"a value that is no number",
       lane("1025", list_node("50", param("0", "loud"))),
       {"0 -315.25"},
       {}},
      {"NaN", lane("1025", list_node("50", param("1", "nan"))), {"48000 -315.25"}, {}},
      {"a start that is no number",
       lane("4201", list_node("50", param("soon", "1"))),
       {},
       {"0 100.00"}},
      // The first Tag names the lane the points go to.
      {"two Tag members",
       "<obj class=\"MAutomationTrackEvent\" ID=\"8\">\r\n" +
           list_node("50", param("0", "0.5")) +
           "<int name=\"Tag\" value=\"1025\"/>\r\n<int name=\"Tag\" "
           "value=\"4201\"/>\r\n</obj>\r\n",
       {"0 -8.35"},
       {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    RESET_VARIABLEN();
    ASSERT_TRUE(READ_NUENDO_XML(setup(false) + track_with_automation(c.lanes) +
                                "</tracklist>\r\n"));
    TRACKZEIGER t = ANFANGTRACKZEIGER;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(values(t->GAINLISTE), c.gains);
    EXPECT_EQ(values(t->PANLISTE), c.pans);
    EXPECT_TRUE(ListIntact(t->GAINLISTE));
    EXPECT_TRUE(ListIntact(t->PANLISTE));
  }
}

// ---- markers
// --------------------------------------------------------------------------

std::string marker_event(const std::string &start,
                         const std::string &members = "", bool range = false,
                         const std::string &length = "") {
  // A range marker uses the MRangeMarkerEvent class. Length is written only when it is given, and
  // the members come after Start.
  std::string s = std::string("<obj class=\"") +
                  (range ? "MRangeMarkerEvent" : "MMarkerEvent") +
                  "\" ID=\"20\">\r\n" + "<float name=\"Start\" value=\"" +
                  start + "\"/>\r\n";
  if (!length.empty())
    s += "<float name=\"Length\" value=\"" + length + "\"/>\r\n";
  return s + members + "</obj>\r\n";
}

// A single marker track named Markers holding the events. The document is closed here.
std::string marker_doc(const std::string &events) {
  return setup(false) +
         "<list name=\"track\" type=\"obj\">\r\n<obj "
         "class=\"MMarkerTrackEvent\" ID=\"2\">\r\n"
         "<obj class=\"MListNode\" name=\"Node\" ID=\"3\">\r\n<string "
         "name=\"Name\" value=\"Markers\"/>\r\n"
         "<list name=\"Events\" type=\"obj\">\r\n" +
         events + "</list>\r\n</obj>\r\n</obj>\r\n</list>\r\n</tracklist>\r\n";
}

std::string name(const std::string &v) {
  return "<string name=\"Name\" value=\"" + v + "\"/>\r\n";
}

// Each string is left out when empty. Quality is left out only for nullptr, so an empty quality
// would still be written.
std::string tama(const std::string &character, const std::string &dialog,
                 const char *quality, const std::string &scene) {
  std::string s =
      "<member name=\"Additional Attributes\">\r\n<member name=\"tAMA\">\r\n";
  if (!character.empty())
    s += "<string name=\"User:STR_MACharacter\" value=\"" + character +
         "\"/>\r\n";
  if (!dialog.empty())
    s += "<string name=\"User:STR_MADialog\" value=\"" + dialog + "\"/>\r\n";
  if (quality != nullptr)
    s += std::string("<string name=\"User:STR_MAQuality\" value=\"") + quality +
         "\"/>\r\n";
  if (!scene.empty())
    s += "<string name=\"User:STR_MASceneNo\" value=\"" + scene + "\"/>\r\n";
  return s + "</member>\r\n</member>\r\n";
}

// Renders each marker as "POSITION LENGTH NAME" in list order.
std::vector<std::string> markers() {
  std::vector<std::string> v;
  for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT)
    v.push_back(std::to_string(m->POSITION) + " " + std::to_string(m->LENGTH) +
                " " + m->NAME);
  return v;
}

// Markers at 10, 20 and 30 seconds with lengths 1, 2 and 3 come out sorted in every document
// order: 10 × 48000 = 480000 and 1 × 48000 = 48000. PROJSTART takes the earliest, 480000.
TEST_F(NuendoAutomation, MarkerOrdersGiveOneListWithTheLengthsAsRead) {
  const std::string m10 = marker_event("10", name("a"), false, "1");
  const std::string m20 = marker_event("20", name("b"), false, "2");
  const std::string m30 = marker_event("30", name("c"), false, "3");
  const std::vector<std::string> want = {"480000 48000 a", "960000 96000 b",
                                         "1440000 144000 c"};
  for (const std::string &order :
       {m10 + m20 + m30, m30 + m10 + m20, m20 + m30 + m10}) {
    RESET_VARIABLEN();
    ASSERT_TRUE(READ_NUENDO_XML(marker_doc(order)));
    EXPECT_EQ(markers(), want);
    EXPECT_TRUE(ListIntact(ANF_MARK_ZEIGER, 3));
    EXPECT_EQ(MARKERANZAHL, 3);
    EXPECT_EQ(PROJSTART, 480000);
  }
  // A later append lands at the end.
  MARKERZEIGER m = nullptr;
  // The position is set only after the append, so the record's place cannot depend on it. The
  // head's LAST must then point at it and the count must reach 4.
  APPENDMARKER(ANF_MARK_ZEIGER, m);
  m->POSITION = 1;
  EXPECT_TRUE(ListIntact(ANF_MARK_ZEIGER, 4));
  EXPECT_EQ(ANF_MARK_ZEIGER->LAST, m);
  EXPECT_EQ(MARKERANZAHL, 4);
}

// A marker track in the musical domain counts its times in ticks (480 to
// the quarter note): they go through the document's tempo track, which
// stands in the Domain of the first track that names it.
TEST_F(NuendoAutomation, MusicalMarkersFollowTheTempoTrack) {
  // ppq is the tick of the event. Func 1 marks a ramp into this event.
  auto tempo_event = [](const std::string &ppq, const std::string &bpm, bool ramp) {
    return "<obj class=\"MTempoEvent\" ID=\"31\">\r\n<float name=\"BPM\" value=\"" + bpm +
           "\"/>\r\n<float name=\"PPQ\" value=\"" + ppq + "\"/>\r\n" +
           (ramp ? "<int name=\"Func\" value=\"1\"/>\r\n" : "") + "</obj>\r\n";
  };
  // The tempo track has ID 30, and an empty signature track with ID 40 follows it, so refs can
  // name both.
  auto tempo_track = [](const std::string &events) {
    return "<obj class=\"MTempoTrackEvent\" name=\"Tempo Track\" ID=\"30\">\r\n"
           "<list name=\"TempoEvent\" type=\"obj\">\r\n" +
           events +
           "</list>\r\n<float name=\"RehearsalTempo\" value=\"120\"/>\r\n"
           "<int name=\"RehearsalMode\" value=\"1\"/>\r\n</obj>\r\n"
           "<obj class=\"MSignatureTrackEvent\" name=\"Signature Track\" ID=\"40\">\r\n"
           "<list name=\"SignatureEvent\" type=\"obj\">\r\n</list>\r\n</obj>\r\n";
  };
  // Type 0 counts in ticks and type 1 in seconds, as the linear case shows. inside holds either a
  // tempo track or the references to one.
  auto domain = [](const std::string &type, const std::string &inside) {
    return "<member name=\"Domain\">\r\n<int name=\"Type\" value=\"" + type + "\"/>\r\n" + inside +
           "</member>\r\n";
  };
  const std::string refs = "<obj name=\"Tempo Track\" ID=\"30\"/>\r\n<obj name=\"Signature Track\" ID=\"40\"/>\r\n";
  // Quarter notes at 120 bpm up to tick 1920, at 60 bpm after it.
  const std::string jump = tempo_track(tempo_event("0", "120", false) + tempo_event("1920", "60", false));
  // A ramp is marked on the event it reaches ("Func" 1): 120 bpm at tick 0
  // running evenly down to 60 at tick 1920.
  const std::string ramp = tempo_track(tempo_event("0", "120", false) + tempo_event("1920", "60", true));
  // As archives hold a ramp that ends in a jump: the ramp's last event,
  // then the jump's a hundredth of a tick later. A mark on the first event
  // of the track means nothing.
  const std::string ramp_then_jump = tempo_track(tempo_event("0", "120", true) + tempo_event("1920", "60", true) +
                                                 tempo_event("1920.01", "120", false));
  // Marker a sits at tick 960, b at 3840, and range c at 1440 with length 960, so c ends at tick
  // 2400.
  const std::string events = marker_event("960", name("a")) + marker_event("3840", name("b")) +
                             marker_event("1440", name("c"), true, "960");
  // An audio track comes first so its Domain can hold the tempo track that the marker track's
  // Domain refers to.
  auto document = [&](const std::string &audio_domain, const std::string &marker_domain) {
    return setup(false) +
           "<list name=\"track\" type=\"obj\">\r\n"
           "<obj class=\"MAudioTrackEvent\" ID=\"2\">\r\n<obj class=\"MListNode\" name=\"Node\" ID=\"3\">\r\n"
           "<string name=\"Name\" value=\"Audio\"/>\r\n" +
           audio_domain +
           "</obj>\r\n</obj>\r\n"
           "<obj class=\"MMarkerTrackEvent\" ID=\"5\">\r\n<obj class=\"MListNode\" name=\"Node\" ID=\"6\">\r\n"
           "<string name=\"Name\" value=\"Markers\"/>\r\n" +
           marker_domain + "<list name=\"Events\" type=\"obj\">\r\n" + events +
           "</list>\r\n</obj>\r\n</obj>\r\n</list>\r\n</tracklist>\r\n";
  };
  using Spans = std::vector<std::pair<int64_t, int64_t>>;  // {PLAYIN, PLAYOUT} of the region clips
  struct Case {
    const char *what;
    std::string doc;
    Spans spans;
  };
  const int64_t ramp_end = 133084;  // 48000 * 60/480 * ln 2 / (60/1920)
  // A tick after the jump: the ramp, a hundredth of a tick at 60 bpm, the
  // rest at 120.
  auto after_jump = [](double tick) {
    // The ramp takes about 2.7726 s. A hundredth of a tick at 60 bpm adds 0.01/480 s, and each
    // later tick adds 1/960 s. For example, after_jump(3840) is about 4.7726 s.
    const double s = 60.0 / 480 * std::log(2.0) * 32 + 0.01 / 480 + (tick - 1920.01) / 960;
    return static_cast<int64_t>(std::llround(s * 48000));
  };
  // With the jump, tick 960 is 2 quarters at 0.5 s, which is 1 s or 48000. Tick 3840 is 2 s plus 4
  // quarters at 1 s, which is 6 s or 288000. Tick 2400 is 2 s plus 1 s, which is 144000. Without a
  // tempo track, 3840 is 8 quarters at 0.5 s, which is 192000.
  const std::vector<Case> cases = {
      {"tempo track in the marker track", document(domain("1", ""), domain("0", jump)),
       {{48000, 48000}, {288000, 288000}, {72000, 144000}}},
      {"tempo track in an earlier track, referred to", document(domain("0", jump), domain("0", refs)),
       {{48000, 48000}, {288000, 288000}, {72000, 144000}}},
      {"a ramp between the events", document(domain("0", ramp), domain("0", refs)),
       {{55235, 55235}, {ramp_end + 192000, ramp_end + 192000}, {90241, 181084}}},
      {"a ramp that ends in a jump", document(domain("0", ramp_then_jump), domain("0", refs)),
       {{55235, 55235}, {after_jump(3840), after_jump(3840)}, {90241, after_jump(2400)}}},
      {"no tempo track: 120 bpm", document(domain("1", ""), domain("0", "")),
       {{48000, 48000}, {192000, 192000}, {72000, 120000}}},
      {"linear markers stay seconds", document(domain("1", jump), domain("1", refs)),
       {{46080000, 46080000}, {184320000, 184320000}, {69120000, 115200000}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    RESET_VARIABLEN();
    // The value is set for every case after the reset, before the read.
    XML_START_TIMEFACTOR = 1;
    ASSERT_TRUE(READ_NUENDO_XML(c.doc));
    // The markers (a marker track gives markers only), in time order.
    Spans got;
    for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT) got.push_back({m->POSITION, m->POSITION + m->LENGTH});
    Spans want = c.spans;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      // One sample either way allows for rounding of the tempo integrals.
      EXPECT_NEAR(got[i].first, want[i].first, 1) << i;
      EXPECT_NEAR(got[i].second, want[i].second, 1) << i;
    }
    // One day at 48 kHz is 4,147,200,000 samples. No marker may be placed far beyond the times
    // given.
    EXPECT_LE(PROJENDE, int64_t{48000} * 3600 * 24) << "no marker weeks off";
  }
}

// With tAMA strings the name becomes character;quality;dialog;scene, and the own name drops out.
// With a dialog only, the Name follows after two semicolons. A scene alone stays as it is. The
// quote entity reads as x'y.
TEST_F(NuendoAutomation, MarkerNamesTracksAndRegions) {
  struct Case {
    std::string members;
    const char *want;
  };
  const Case cases[] = {
      {name("own") + tama("Anna", "Hello", "good", "12"), "Anna;good;Hello;12"},
      {tama("", "Hello", nullptr, "") + name("take"),
       "Hello;;take"}, // the writer's order with a dialog
      {tama("", "", nullptr, "") + name("take"), "take"}, // and without
      {tama("", "", nullptr, "7"), "7"},                  // a scene alone
      {name("x&quot;y"), "x'y"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.want);
    RESET_VARIABLEN();
    ASSERT_TRUE(READ_NUENDO_XML(marker_doc(marker_event("1", c.members))));
    ASSERT_NE(ANF_MARK_ZEIGER, nullptr);
    EXPECT_EQ(ANF_MARK_ZEIGER->NAME, c.want);
  }
  // Quality missing after a marker that had one; a range marker, an id, a
  // marker at 30 hours.
  RESET_VARIABLEN();
  // The second marker must not inherit the first one's quality. The range marker has ID 42, and ID
  // "4x" reads as 0. 108000 s is 5,184,000,000 samples, beyond 32 bits.
  ASSERT_TRUE(READ_NUENDO_XML(marker_doc(
      marker_event("1", tama("A", "", "q", "")) +
      marker_event("2", tama("B", "", nullptr, "")) +
      marker_event("3", "<int name=\"ID\" value=\"42\"/>\r\n", true, "0.5") +
      marker_event("108000", "<int name=\"ID\" value=\"4x\"/>\r\n"))));
  std::vector<MARKERZEIGER> ms = ListRecords(ANF_MARK_ZEIGER);
  ASSERT_EQ(ms.size(), 4u);
  EXPECT_EQ(ms[0]->NAME, "A;q;;");
  EXPECT_EQ(ms[1]->NAME, "B;;;");
  EXPECT_EQ(ms[2]->TYP, "Cycle Marker");
  EXPECT_EQ(ms[2]->MARKERID, 42);
  EXPECT_EQ(ms[3]->POSITION, int64_t{108000} * 48000);
  EXPECT_EQ(ms[3]->MARKERID, 0);
  // The range marker's start of 3 s gives 144000, and its length of 0.5 s gives 24000.
  EXPECT_EQ(ms[2]->POSITION, 144000);
  EXPECT_EQ(ms[2]->LENGTH, 24000);
  // The marker track is read as markers only: a save writes the markers
  // as a marker track again.
  EXPECT_EQ(ANFANGTRACKZEIGER, nullptr);
}

TEST_F(NuendoAutomation, ManyMarkersInRandomOrderStaySorted) {
  // 20,000 markers on 10,000 positions in random document order.
  std::vector<int> order(20000);
  for (int k = 0; k < 20000; ++k)
    order[k] = k;
  std::mt19937 rng(7);
  std::shuffle(order.begin(), order.end(), rng);
  std::string events;
  for (int k : order)
    events += marker_event(std::to_string(k % 10000), name(std::to_string(k)));
  ASSERT_TRUE(READ_NUENDO_XML(marker_doc(events)));
  ASSERT_TRUE(ListIntact(ANF_MARK_ZEIGER, 20000));
  EXPECT_EQ(MARKERANZAHL, 20000);
  int64_t last = -1;
  for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT) {
    ASSERT_LE(last, m->POSITION);
    last = m->POSITION;
  }
  // The highest start is 9999 s, which is 479,952,000 samples.
  EXPECT_EQ(last, int64_t{9999} * 48000);
}

TEST_F(NuendoAutomation, BrokenMarkerLinesLeaveTheListIntact) {
  // After two sound markers: an ID that is no integer, a start and a name
  // without their closing quotes (the value runs on into the lines after
  // it, so the elements after it no longer close in order). Such a
  // document is refused with its box, and no marker is left half linked.
  EXPECT_FALSE(READ_NUENDO_XML(marker_doc(
      marker_event("20", name("b")) + marker_event("10", name("a")) +
      marker_event("2", "<int name=\"ID\" value=\"1e99\"/>\r\n") +
      "<obj class=\"MMarkerEvent\" ID=\"21\">\r\n<float name=\"Start\" "
      "value=\"3/>\r\n</obj>\r\n" +
      marker_event("4", "<string name=\"Name\" value=\"open/>\r\n") +
      marker_event("5", name("after")))));
  // After the refusal the count and the links must still agree, and no marker stays in the list.
  EXPECT_TRUE(ListIntact(ANF_MARK_ZEIGER, MARKERANZAHL));
  EXPECT_EQ(MARKERANZAHL, 0);
}

// ---- cutting at pool segments
// -------------------------------------------------------

struct Seg {
  // start and length lie on the pool clip's timeline. offset is where the segment begins in the
  // file with id file.
  int64_t start, length, offset, file;
};

class NuendoCutting : public ::testing::Test {
protected:
  void SetUp() override {
    StartNuendoSession();
    // DUMMYST is the placeholder path given to clips whose file cannot be found.
    DUMMYST = "/nonexistent/DUMMY.WAV";
    APPENDTRACK(ANFANGTRACKZEIGER, track);
    track->TYP = "AUDIO";
    // File A gets id 11 and file B gets id 12. The segments and clips below refer to these ids.
    for (const auto &[id, path] : std::vector<std::pair<int64_t, std::string>>{
             {11, "/nonexistent/A.wav"}, {12, "/nonexistent/B.wav"}}) {
      int64_t i = id;
      uint8_t mc = 0;
      AUDIODATEI_NEU(ANFANG_DATEI_ZEIGER, path, i, mc, 0, "", "AUDIO", 0);
    }
  }
  void TearDown() override { EndNuendoSession(); }

  // The pool clip is pushed at the head of the pool list, and its segments are linked in the given
  // order through the tail pointer. The session arena owns every record.
  XMLCLIPZEIGER pool(int64_t clip_id, const std::vector<Seg> &segs) {
    XMLCLIPZEIGER p = SESSION_ARENA().make<xmlclipliste>();
    p->CLIPID = clip_id;
    p->NEXT = ANFANG_XMLPAUDIOCLIPZEIGER;
    ANFANG_XMLPAUDIOCLIPZEIGER = p;
    XMLSEGMENTZEIGER *tail = &p->SEGMENTE;
    for (const Seg &s : segs) {
      XMLSEGMENTZEIGER r = SESSION_ARENA().make<xmlsegmentliste>();
      r->START = s.start;
      r->LENGTH = s.length;
      r->OFFSET = s.offset;
      r->DATEIID = s.file;
      *tail = r;
      tail = &r->NEXT;
    }
    return p;
  }
  // The play span equals the recorded span. Fade-in 100 and fade-out 200 show which piece keeps
  // which fade after a cut.
  EVENTZEIGER clip(int64_t clip_id, int64_t in, int64_t out, int64_t at,
                   int64_t file = 0) {
    EVENTZEIGER c = nullptr;
    APPENDCLIP(track->CLIPLISTE, c);
    c->set_extra().CLIPID = clip_id;
    c->RECIN = in;
    c->RECOUT = out;
    c->PLAYIN = at;
    c->PLAYOUT = at + out - in;
    c->DATEIID = file;
    c->FADEIN = 100;
    c->FADEOUT = 200;
    c->set_extra().FADEINID = 1;
    c->set_extra().FADEOUTID = 2;
    return c;
  }
  // FLOATVALUE is derived from the text, and a text that is no number gives 0 through strtof.
  static void
  envelope(EVENTZEIGER c,
           const std::vector<std::pair<int64_t, std::string>> &pts) {
    for (const auto &[pos, v] : pts) {
      GAINZEIGER g = nullptr;
      APPENDGAIN(c->ENVELOPE, g);
      g->POSITION = pos;
      g->VALUE = v;
      g->FLOATVALUE = FLOATTOSTRING4BYTES(std::strtof(v.c_str(), nullptr));
      ++c->ENVELOPEANZAHL;
    }
  }
  // "file recin-recout at playin-playout fadein/fadeout"
  std::vector<std::string> pieces() const {
    std::vector<std::string> v;
    for (EVENTZEIGER e = track->CLIPLISTE; e != nullptr; e = e->NEXT)
      v.push_back(std::to_string(e->DATEIID) + " " + std::to_string(e->RECIN) +
                  "-" + std::to_string(e->RECOUT) + " at " +
                  std::to_string(e->PLAYIN) + "-" + std::to_string(e->PLAYOUT) +
                  " " + std::to_string(e->FADEIN) + "/" +
                  std::to_string(e->FADEOUT));
    return v;
  }
  TRACKZEIGER track = nullptr;
  RecordingUi ui;
};

// In the case "two segments", segment 1 plays from file offset 1000, giving 1000-49000 at
// 10000-58000. The first piece keeps the fade-in and its fade-out becomes 0. The second piece
// keeps the fade-out. In "start inside segment 1", in 12000 gives file position 13000 and a piece
// 36000 long.
TEST_F(NuendoCutting, ClipsAreCutAtTheirPoolClipsSegments) {
  struct Case {
    const char *what;
    std::vector<Seg> segs;
    int64_t in, out, at, file;
    std::vector<std::string> want;
  };
  const std::vector<Seg> two = {{0, 48000, 1000, 11}, {48000, 48000, 0, 12}};
  const Case cases[] = {
      {"two segments",
       two,
       0,
       96000,
       10000,
       0,
       {"11 1000-49000 at 10000-58000 100/0",
        "12 0-48000 at 58000-106000 0/200"}},
      {"start inside segment 1",
       two,
       12000,
       96000,
       10000,
       0,
       {"11 13000-49000 at 10000-46000 100/0",
        "12 0-48000 at 46000-94000 0/200"}},
      {"own single segment",
       {{0, 96000, 0, 11}},
       0,
       96000,
       5,
       11,
       {"11 0-96000 at 5-96005 100/200"}},
      {"snap within 2 samples",
       {{0, 48000, 0, 11}, {48000, 47998, 0, 12}},
       0,
       96000,
       0,
       0,
       {"11 0-48000 at 0-48000 100/0", "12 0-48000 at 48000-96000 0/200"}},
      {"a gap stays a gap",
       {{0, 40000, 0, 11}, {48000, 48000, 0, 12}},
       0,
       96000,
       0,
       0,
       {"11 0-40000 at 0-40000 100/0", "12 0-48000 at 48000-96000 0/200"}},
      {"an overlap ends at the next piece",
       {{0, 60000, 0, 11}, {48000, 48000, 0, 12}},
       0,
       96000,
       0,
       0,
       {"11 0-48000 at 0-48000 100/0", "12 0-48000 at 48000-96000 0/200"}},
      {"beyond 2^31",
       {{int64_t{3} << 31, 48000, 0, 11},
        {(int64_t{3} << 31) + 48000, 48000, 0, 12}},
       int64_t{3} << 31,
       (int64_t{3} << 31) + 96000,
       0,
       0,
       {"11 0-48000 at 0-48000 100/0", "12 0-48000 at 48000-96000 0/200"}},
  };
  // Each case starts from empty clip and pool lists; records from earlier cases stay in the arena.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    track->CLIPLISTE = nullptr;
    ANFANG_XMLPAUDIOCLIPZEIGER = nullptr;
    pool(7, c.segs);
    clip(7, c.in, c.out, c.at, c.file);
    XML_CHECK_EVENTS();
    EXPECT_EQ(pieces(), c.want);
    EXPECT_TRUE(ListIntact(track->CLIPLISTE, static_cast<long>(c.want.size())));
  }
}

TEST_F(NuendoCutting, TwoClipsOfOnePoolClipInEitherOrder) {
  // The second clip starts one sample into the segment: the tolerance works
  // on a copy, so the first clip is cut the same either way.
  const std::vector<Seg> segs = {{0, 48000, 0, 11}, {48000, 48000, 0, 12}};
  std::vector<std::string> first;
  for (bool swapped : {false, true}) {
    track->CLIPLISTE = nullptr;
    ANFANG_XMLPAUDIOCLIPZEIGER = nullptr;
    pool(7, segs);
    if (!swapped) {
      clip(7, 0, 96000, 0);
      clip(7, 48001, 96000, 200000);
    } else {
      clip(7, 48001, 96000, 200000);
      clip(7, 0, 96000, 0);
    }
    XML_CHECK_EVENTS();
    std::vector<std::string> got = pieces();
    std::sort(got.begin(), got.end());
    if (!swapped)
      first = got;
    else
      EXPECT_EQ(got, first);
  }
  // Two pieces come from the first clip and one from the second, which begins inside segment 2.
  EXPECT_EQ(first.size(), 3u);
}

TEST_F(NuendoCutting, EnvelopesAreShiftedWithEachPiece) {
  pool(7, {{1000, 47000, 0, 11}, {48000, 48000, 0, 12}});
  EVENTZEIGER c = clip(7, 1000, 96000, 0);
  envelope(c, {{0, "-6.00"},
               {2000, "0.00"},
               {20000, "-3.00"},
               {50000, "-12.00"},
               {90000, "0.00"}});
  // The head of the second piece is -3 + (-12 + 3) × (48000 − 20000) / (50000 − 20000) = -3 − 8.4
  // = -11.40.
  XML_CHECK_EVENTS();
  std::vector<EVENTZEIGER> ps = ListRecords(track->CLIPLISTE);
  ASSERT_EQ(ps.size(), 2u);
  // The first piece: shifted by 1000, the point before the cut at 0 with
  // the level there (half way from -6 to 0).
  EXPECT_EQ(values(ps[0]->ENVELOPE),
            (std::vector<std::string>{"0 -3", "1000 0.00", "19000 -3.00",
                                      "49000 -12.00", "89000 0.00"}));
  EXPECT_EQ(ps[0]->ENVELOPEANZAHL, 5);
  // The second: shifted by 48000, its head at 0 interpolated between the
  // points around the cut (-3 at 20000, -12 at 50000: -11.40 at 48000).
  EXPECT_EQ(
      values(ps[1]->ENVELOPE),
      (std::vector<std::string>{"0 -11.40", "2000 -12.00", "42000 0.00"}));
  EXPECT_EQ(ps[1]->ENVELOPEANZAHL, 3);
  EXPECT_TRUE(ListIntact(ps[1]->ENVELOPE, 3));
}

TEST_F(NuendoCutting, LevelsThatAreNoNumberFailTheInterpolation) {
  // Equal positions and a level that is no number: the first piece keeps
  // the failed text, a further piece's text is rebuilt from its bits 0.
  pool(7, {{1000, 47000, 0, 11}, {48000, 48000, 0, 12}});
  EVENTZEIGER c = clip(7, 1000, 96000, 0);
  envelope(c, {{0, "x"},
               {2000, "0.00"},
               {40000, "-6.00"},
               {40000, "0.00"},
               {60000, "x"}});
  XML_CHECK_EVENTS();
  std::vector<EVENTZEIGER> ps = ListRecords(track->CLIPLISTE);
  ASSERT_EQ(ps.size(), 2u);
  // For the first piece's point, strtof of "x" gives 0.
  EXPECT_EQ(ps[0]->ENVELOPE->VALUE, "0.0");
  EXPECT_EQ(ps[0]->ENVELOPE->FLOATVALUE, 0);
  EXPECT_EQ(ps[1]->ENVELOPE->VALUE, "0.00");
  EXPECT_EQ(ps[1]->ENVELOPE->FLOATVALUE, 0);
  EXPECT_TRUE(ListIntact(ps[0]->ENVELOPE, ps[0]->ENVELOPEANZAHL));
  EXPECT_TRUE(ListIntact(ps[1]->ENVELOPE, ps[1]->ENVELOPEANZAHL));
}

TEST_F(NuendoCutting, OnePathOneIdAndTheDocumentsFileParameters) {
  // A second record of A's path: its clips take the first record's id.
  int64_t i = 13;
  uint8_t mc = 0;
  AUDIODATEI_NEU(ANFANG_DATEI_ZEIGER, "/nonexistent/A.wav", i, mc, 0, "",
                 "AUDIO", 0);
  AUDIOZEIGER cf = nullptr;
  // This record carries format values under NUENDOPATHID 12, and they are expected to land on B's
  // file record.
  APPENDAUDIOFILE(ANFANGAUDIOFILEZEIGER, cf);
  cf->set_extra().NUENDOPATHID = 12;
  cf->CHANNELS = 2;
  cf->BITS = 16;
  cf->RATE = 44100;
  cf->LENGTH = 1234;
  clip(0, 0, 10, 0, 13);
  clip(0, 0, 10, 100, 11);
  clip(0, 0, 10, 200, 12);
  clip(0, 0, 10, 300, 99); // no such file: the placeholder
  XML_CHECK_EVENTS();
  std::vector<EVENTZEIGER> cs = ListRecords(track->CLIPLISTE);
  EXPECT_EQ(cs[0]->DATEIID, 11);
  EXPECT_EQ(cs[1]->DATEIID, 11);
  EXPECT_EQ(cs[0]->PFAD, "/nonexistent/A.wav");
  EXPECT_EQ(cs[2]->DATEIID, 12);
  EXPECT_EQ(cs[3]->PFAD, DUMMYST);
  AUDIOZEIGER b = FIND_FILE(ANFANG_DATEI_ZEIGER, "/nonexistent/B.wav", -5, "");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->CHANNELS, 2);
  EXPECT_EQ(b->BITS, 16);
  EXPECT_EQ(b->LENGTH, 1234);
  // B's reference count is 1, from the single clip on id 12. A keeps one channel because no
  // parameters name it.
  EXPECT_EQ(b->REFCOUNT, 1);
  AUDIOZEIGER a = FIND_FILE(ANFANG_DATEI_ZEIGER, "/nonexistent/A.wav", -5, "");
  EXPECT_EQ(a->CHANNELS, 1);
}

TEST_F(NuendoCutting, HostileSegmentsCutWithoutHarm) {
  struct Case {
    const char *what;
    std::vector<Seg> segs;
    int64_t in, out;
    std::vector<std::string> want;
  };
  // A negative start of -48000 puts the clip's 0 at file position 48000. A negative offset is
  // passed through as -1000. An offset of 2^63 - 1 is taken as kTimeLimit.
  const Case cases[] = {
      // A segment of no length plays nothing.
      {"length 0",
       {{0, 0, 0, 11}, {0, 96000, 0, 12}},
       0,
       96000,
       {"12 0-96000 at 0-96000 100/200"}},
      {"a negative start",
       {{-48000, 96000, 0, 11}, {48000, 48000, 0, 12}},
       0,
       96000,
       {"11 48000-96000 at 0-48000 100/0", "12 0-48000 at 48000-96000 0/200"}},
      {"a negative offset",
       {{0, 48000, -1000, 11}, {48000, 48000, 0, 12}},
       0,
       96000,
       {"11 -1000-47000 at 0-48000 100/0", "12 0-48000 at 48000-96000 0/200"}},
      // Times at the ends of the number range are taken at the time
      // limit, as every reader takes them: no sum overflows and no clip
      // is lost.
      {"a length of 2^63 - 1",
       {{0, 48000, 0, 11}, {48000, INT64_MAX, 0, 12}},
       0,
       96000,
       {"11 0-48000 at 0-48000 100/0", "12 0-48000 at 48000-96000 0/200"}},
      {"an offset of 2^63 - 1",
       {{0, 48000, 0, 11}, {48000, 48000, INT64_MAX, 12}},
       0,
       96000,
       {"11 0-48000 at 0-48000 100/0",
        "12 " + std::to_string(kTimeLimit) + "-" + std::to_string(kTimeLimit + 48000) + " at 48000-96000 0/200"}},
      {"a start of -2^63",
       {{INT64_MIN, INT64_MAX, 0, 11}, {48000, 48000, 0, 12}},
       0,
       96000,
       // the first segment ends before the clip begins: only the second plays
       {"12 0-48000 at 48000-96000 100/200"}},
      // A segment whose file is unknown: its piece plays the placeholder
      // (the file check after the cut).
      {"an unknown file",
       {{0, 48000, 0, 99}, {48000, 48000, 0, 12}},
       0,
       96000,
       {"placeholder 0-48000 at 0-48000 100/0",
        "12 0-48000 at 48000-96000 0/200"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    track->CLIPLISTE = nullptr;
    ANFANG_XMLPAUDIOCLIPZEIGER = nullptr;
    pool(7, c.segs);
    // A second pool clip that no clip uses must leave the cut unchanged.
    pool(8, {{0, 48000, 0, 11}, {48000, 48000, 0, 12}}); // no clip uses it
    clip(7, c.in, c.out, 0);
    XML_CHECK_EVENTS();
    std::vector<std::string> got = pieces();
    std::size_t k = 0;
    // Pieces on the placeholder path are renamed in the text, so the expectation does not depend
    // on the placeholder's id.
    for (EVENTZEIGER e = track->CLIPLISTE; e != nullptr; e = e->NEXT, ++k)
      if (e->PFAD == DUMMYST)
        got[k] = "placeholder" + got[k].substr(got[k].find(' '));
    EXPECT_EQ(got, c.want);
    EXPECT_TRUE(ListIntact(track->CLIPLISTE, static_cast<long>(c.want.size())));
  }
  // 100,000 segments of 10 samples on one pool clip: a clip over the
  // first 50 is cut in 50 pieces.
  track->CLIPLISTE = nullptr;
  ANFANG_XMLPAUDIOCLIPZEIGER = nullptr;
  std::vector<Seg> many;
  for (int64_t k = 0; k < 100000; ++k)
    many.push_back({k * 10, 10, k * 10, k % 2 ? 12 : 11});
  pool(7, many);
  clip(7, 0, 500, 0);
  XML_CHECK_EVENTS();
  EXPECT_TRUE(ListIntact(track->CLIPLISTE, 50));
}

} // namespace
