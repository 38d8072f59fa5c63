// The Nuendo XML reader's audio parts, nested events, clip envelopes and
// notes, the nesting bound, and the Open command through its frame.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/core/options.h"
#include "formats/nuendo/xml_read.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/numbers.h"
#include "model/ui_port.h"
#include "nuendo_fixture.h"
#include "support/list_check.h"
#include "support/recording_ui.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

using namespace model;
using namespace nuendo;
using namespace testing_support;

namespace {

// Every document opens with this root and setup. Its SampleRate of 48000 is what turns the seconds
// of the Start values below into samples, so Start 1 gives 48000. Lines end in CR LF as the tests'
// documents do throughout.
const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<tracklist>\r\n"
    "<obj class=\"PArrangeSetup\" name=\"Setup\" ID=\"1\">\r\n<float "
    "name=\"SampleRate\" value=\"48000\"/>\r\n"
    "<int name=\"FrameType\" value=\"3\"/>\r\n</obj>\r\n";

// Wraps the events in a single audio track with the fixed IDs 2 and 3. The default name "T" is
// what the session log's track line "T:" shows.
std::string track(const std::string &events, const std::string &name = "T") {
  return "<list name=\"track\" type=\"obj\">\r\n<obj "
         "class=\"MAudioTrackEvent\" ID=\"2\">\r\n"
         "<obj class=\"MListNode\" name=\"Node\" ID=\"3\">\r\n<string "
         "name=\"Name\" value=\"" +
         name +
         "\" wide=\"true\"/>\r\n<list name=\"Events\" type=\"obj\">\r\n" +
         events + "</list>\r\n</obj>\r\n</obj>\r\n</list>\r\n";
}

// The after text lands behind the track list, directly in the root. That is where the tests put
// definitions that an event names earlier.
std::string doc(const std::string &events, const std::string &after = "") {
  return kHead + track(events) + after + "</tracklist>\r\n";
}

// Values go in as text, so fractions such as "100.9", negative starts and odd forms reach the
// reader unchanged.
std::string f(const char *name, const std::string &v) {
  return std::string("<float name=\"") + name + "\" value=\"" + v + "\"/>\r\n";
}

// The name attribute is written only when given. The body is pasted inside as is, so objects nest
// by passing one obj's text as another's body.
std::string obj(const char *cls, const std::string &id, const std::string &body,
                const char *name = nullptr) {
  std::string s = std::string("<obj class=\"") + cls + "\"";
  if (name != nullptr)
    s += std::string(" name=\"") + name + "\"";
  return s + " ID=\"" + id + "\">\r\n" + body + "</obj>\r\n";
}

// The wrapper under which an event carries references, notes and nested events.
std::string attributes(const std::string &body) {
  return "<member name=\"Additional Attributes\">\r\n" + body + "</member>\r\n";
}

// Each pair becomes one item holding an X and a Y float, in the order given.
std::string points(const std::vector<std::pair<std::string, std::string>> &xy) {
  std::string s = "<list name=\"Points\" type=\"list\">\r\n";
  for (const auto &[x, y] : xy)
    s += "<item>\r\n" + f("X", x) + f("Y", y) + "</item>\r\n";
  return s + "</list>\r\n";
}

// Clips in track order, then in list order within each track; this is the order the tests compare
// against.
std::vector<EVENTZEIGER> clips() {
  std::vector<EVENTZEIGER> v;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
    for (EVENTZEIGER e = t->CLIPLISTE; e != nullptr; e = e->NEXT)
      v.push_back(e);
  return v;
}

// Returns the first clip whose side record holds the event id, or nullptr when no clip has it.
EVENTZEIGER clip_of(int64_t id) {
  for (EVENTZEIGER e : clips())
    if (e->extra().EVENTID == id)
      return e;
  return nullptr;
}

// Plain linear search over the log and panel line lists.
bool has(const std::vector<std::string> &v, const std::string &s) {
  for (const std::string &x : v)
    if (x == s)
      return true;
  return false;
}

// Each test starts from a fresh Nuendo session and ends it. ui records what the reader sends to
// the interface.
class NuendoParts : public ::testing::Test {
protected:
  void SetUp() override { StartNuendoSession(); }
  void TearDown() override { EndNuendoSession(); }
  RecordingUi ui;
};

// ---- parts, regions and nested events
// -----------------------------------------------

TEST_F(NuendoParts, PartEventsPlaceTheirEventsBehindThePartClip) {
  // Inside a part, Start counts seconds from the part's start and Length counts samples.
  const std::string inner =
      obj("MAudioEvent", "12", f("Start", "1") + f("Length", "48000")) +
      obj("MAudioEvent", "13", f("Start", "2") + f("Length", "24000"));
  // The part event itself takes both Start and Length in seconds: 10 s to 15 s gives 480000 to
  // 720000.
  const std::string part =
      obj("MAudioPartEvent", "10",
          f("Start", "10") + f("Length", "5") +
              obj("MAudioPart", "11",
                  "<string name=\"Name\" value=\"Part A\" wide=\"true\"/>\r\n"
                  "<list name=\"Events\" type=\"obj\">\r\n" +
                      inner + "</list>\r\n",
                  "Node"));
  // The part's events lie within the part clip: the cover rule does not
  // measure them against it.
  for (bool edit_clear : {true, false}) {
    SCOPED_TRACE(edit_clear);
    EDIT_CLEAR = edit_clear;
    // Each pass starts from a cleared session, so the second read does not add to the first one's
    // clips.
    RESET_VARIABLEN();
    ASSERT_TRUE(READ_NUENDO_XML(
        doc(part + obj("MAudioEvent", "14",
                       f("Start", "20") + f("Length", "48000")))));
    // Only the read depends on the option; it is set back before the checks.
    EDIT_CLEAR = false;
    ASSERT_TRUE(ListIntact(ANFANGTRACKZEIGER->CLIPLISTE, 4));
    EXPECT_EQ(CLIPANZAHL, 4);
    struct Want {
      int64_t id, in, out, partoffset;
      const char *typ;
      int flag;
    };
    // Worked: event 12 at 1 s into the part gives 480000 + 48000 = 528000, plus 48000 samples =
    // 576000. Event 14 at top level is 20 s = 960000, with no part offset.
    const Want want[] = {{10, 480000, 720000, 480000, "REGION", 1},
                         {12, 528000, 576000, 480000, "AUDIO", 0},
                         {13, 576000, 600000, 480000, "AUDIO", 0},
                         {14, 960000, 1008000, 0, "AUDIO", 0}};
    const std::vector<EVENTZEIGER> got = clips();
    ASSERT_EQ(got.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
      SCOPED_TRACE(want[k].id);
      EXPECT_EQ(got[k]->extra().EVENTID, want[k].id);
      EXPECT_EQ(got[k]->PLAYIN, want[k].in);
      EXPECT_EQ(got[k]->PLAYOUT, want[k].out);
      EXPECT_EQ(got[k]->PARTOFFSET, want[k].partoffset);
      EXPECT_EQ(got[k]->TYP, want[k].typ);
      EXPECT_EQ(got[k]->PARTFLAG, want[k].flag);
    }
    // The part clip takes its name from the part node and has no file.
    EXPECT_EQ(got[0]->NAME, "Part A");
    EXPECT_EQ(got[0]->DATEIID, 0);
    // The reader's part state is back to 0 once the read ends.
    EXPECT_EQ(KON_AUDIOPART, 0);
    EXPECT_EQ(AUDIOPARTOFFSET, 0);
  }
}

TEST_F(NuendoParts, RegionOfAnAudioEventTakesItsLengthInSeconds) {
  // Here Length follows a region node and is read in seconds. Start 1 and Length 2 give 48000 to
  // 48000 + 96000 = 144000, and the node's ID becomes the clip's file id.
  const std::string ev =
      obj("MAudioEvent", "20",
          f("Start", "1") +
              obj("MAudioPart", "21",
                  "<string name=\"Name\" value=\"Region R\"/>\r\n", "Node") +
              f("Length", "2"));
  ASSERT_TRUE(READ_NUENDO_XML(doc(ev)));
  EVENTZEIGER e = clip_of(20);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->TYP, "REGION");
  EXPECT_EQ(e->DATEIID, 21);
  EXPECT_EQ(e->PLAYIN, 48000);
  EXPECT_EQ(e->PLAYOUT, 144000);
  EXPECT_EQ(e->NAME, "Region R");
}

TEST_F(NuendoParts, PlaceholdersAreFilledInTheUnitsOfTheirClass) {
  // Event 30 announces 31 (an audio event: samples) and 40 announces 41
  // (a part event: seconds).
  const std::string events =
      obj("MAudioEvent", "30",
          f("Start", "1") + f("Length", "48000") +
              attributes("<obj name=\"CFNt\" ID=\"31\"/>\r\n")) +
      obj("MAudioEvent", "31", f("Start", "2") + f("Length", "48000")) +
      obj("MAudioEvent", "40",
          f("Start", "5") + f("Length", "48000") +
              attributes("<obj name=\"CFNt\" ID=\"41\"/>\r\n")) +
      obj("MAudioPartEvent", "41", f("Start", "6") + f("Length", "1"));
  // References make no clips of their own: four events give four clips. For 31, 2 s = 96000 plus
  // 48000 samples; for 41, 6 s = 288000 plus 1 s = 336000.
  ASSERT_TRUE(READ_NUENDO_XML(doc(events)));
  ASSERT_TRUE(ListIntact(ANFANGTRACKZEIGER->CLIPLISTE, 4));
  EXPECT_EQ(CLIPANZAHL, 4);
  ASSERT_NE(clip_of(31), nullptr);
  EXPECT_EQ(clip_of(31)->PLAYIN, 96000);
  EXPECT_EQ(clip_of(31)->PLAYOUT, 144000);
  ASSERT_NE(clip_of(41), nullptr);
  EXPECT_EQ(clip_of(41)->PLAYIN, 288000);
  EXPECT_EQ(clip_of(41)->PLAYOUT, 336000);
}

TEST_F(NuendoParts, NestedEventsFollowTheirEventAndAreReadOnce) {
  // The same nested event sits in the attributes of both 50 and 52.
  const std::string nested =
      obj("MAudioEvent", "51", f("Start", "3") + f("Length", "100"));
  const std::string events =
      obj("MAudioEvent", "50",
          f("Start", "1") + f("Length", "48000") + attributes(nested)) +
      obj("MAudioEvent", "52",
          f("Start", "4") + f("Length", "10") + attributes(nested));
  ASSERT_TRUE(READ_NUENDO_XML(doc(events)));
  ASSERT_TRUE(ListIntact(ANFANGTRACKZEIGER->CLIPLISTE, 3));
  std::vector<int64_t> ids;
  for (EVENTZEIGER e : clips())
    ids.push_back(e->extra().EVENTID);
  // 51 follows the event that first holds it, and its second appearance adds nothing. Its end is 3
  // s = 144000 plus 100 samples.
  EXPECT_EQ(ids, (std::vector<int64_t>{50, 51, 52}));
  EXPECT_EQ(clip_of(51)->PLAYOUT, 144100);
}

TEST_F(NuendoParts, ADroppedPartTakesItsEventsWithIt) {
  // With this option on, the part from 2 s to 3 s, lying wholly under event 60 (0 to 20 s), is
  // dropped.
  EDIT_CLEAR = true;
  const std::string inner =
      obj("MAudioEvent", "62", f("Start", "1") + f("Length", "100"));
  const std::string events =
      obj("MAudioEvent", "60", f("Start", "0") + f("Length", "960000")) +
      obj("MAudioPartEvent", "61",
          f("Start", "2") + f("Length", "1") +
              obj("MAudioPart", "63",
                  "<list name=\"Events\" type=\"obj\">\r\n" + inner +
                      "</list>\r\n",
                  "Node"));
  // A later definition of the dropped event finds no clip.
  ASSERT_TRUE(
      READ_NUENDO_XML(doc(events, obj("MAudioEvent", "62", f("Start", "9")))));
  EDIT_CLEAR = false;
  // Only event 60 is left; neither the part nor its inner event 62 is in the list.
  ASSERT_TRUE(ListIntact(ANFANGTRACKZEIGER->CLIPLISTE, 1));
  EXPECT_EQ(CLIPANZAHL, 1);
  EXPECT_EQ(clip_of(62), nullptr);
}

// ---- envelopes, notes and log lines
// --------------------------------------------------

TEST_F(NuendoParts, EnvelopesInlineAtTopLevelAndFromCurveEvents) {
  // Y is a factor: 0.5 gives -6.02 dB, 1 gives 0.00 and 0 gives the lowest level, -160.00. X
  // 1000.7 is cut to position 1000.
  const std::string inline_curve =
      obj("MLinearInterpolator", "71",
          points({{"0", "0.5"}, {"1000.7", "1"}, {"2000", "0"}}), "VlCv");
  // A curve event node. Start and Factor may come in either order, and the empty item between the
  // events is skipped. Factor 2 gives 6.02 dB at 100, and 0.25 gives -12.04 at 200.
  const std::string n14 = obj("VolumeCurveDataNode", "81",
                              "<list name=\"Events\" type=\"obj\">\r\n" +
                                  obj("VolumeCurveEvent", "82",
                                      f("Start", "100.9") + f("Factor", "2")) +
                                  "<item/>\r\n" +
                                  obj("VolumeCurveEvent", "83",
                                      f("Factor", "0.25") + f("Start", "200")) +
                                  "</list>\r\n");
  const std::string events =
      obj("MAudioEvent", "70",
          f("Start", "1") + f("Length", "48000") +
              "<string name=\"Description\" value=\"a\"/>\r\n" +
              attributes(inline_curve)) +
      obj("MAudioEvent", "72",
          f("Start", "2") + f("Length", "48000") +
              attributes("<obj name=\"VlCv\" ID=\"73\"/>\r\n")) +
      obj("MAudioEvent", "80", f("Start", "3") + f("Length", "48000") + n14);
  // 73 fills the reference that event 72 made. No event names 74, so it changes nothing.
  const std::string later =
      obj("MLinearInterpolator", "73", points({{"5", "1"}})) +
      obj("MLinearInterpolator", "74", points({{"6", "1"}})); // no clip waits
  ASSERT_TRUE(READ_NUENDO_XML(doc(events, later)));
  struct Want {
    int64_t id, curve;
    std::vector<std::pair<int64_t, std::string>> points;
  };
  const Want want[] = {
      {70, 71, {{0, "-6.02"}, {1000, "0.00"}, {2000, "-160.00"}}},
      {72, 73, {{5, "0.00"}}},
      {80, 81, {{100, "6.02"}, {200, "-12.04"}}}};
  for (const Want &w : want) {
    SCOPED_TRACE(w.id);
    EVENTZEIGER e = clip_of(w.id);
    ASSERT_NE(e, nullptr);
    // Each clip keeps the id of the object its points came from: the interpolator or the N14 node.
    EXPECT_EQ(e->extra().CURVEID, w.curve);
    EXPECT_EQ(e->ENVELOPEANZAHL, static_cast<int32_t>(w.points.size()));
    ASSERT_TRUE(ListIntact(e->ENVELOPE, static_cast<long>(w.points.size())));
    GAINZEIGER p = e->ENVELOPE;
    for (const auto &[pos, value] : w.points) {
      EXPECT_EQ(p->POSITION, pos);
      EXPECT_EQ(p->VALUE, value);
      // The bits give the same level back.
      EXPECT_EQ(INTTOFLOATTOSTRING(p->FLOATVALUE), value);
      p = p->NEXT;
    }
  }
  // The description with the clip's length, and one point line, reach the session log.
  EXPECT_TRUE(has(ui.session_log_lines, "a 48000"));
  EXPECT_TRUE(has(ui.session_log_lines, "  1000 0.00"));
  EXPECT_TRUE(has(ui.panel0, "Clip envelope data..."));
  EXPECT_TRUE(has(ui.panel0, "Clip envelope N14 data..."));
}

TEST_F(NuendoParts, StretchAndAraNotesAndTheTrackLine) {
  // PitF marks a stretched clip and AXtModificationId an ARA edit. Both notes name the clip by its
  // description and its start of 1 s.
  const std::string events =
      obj("MAudioEvent", "90",
          f("Start", "1") + f("Length", "48000") +
              "<string name=\"Description\" value=\"dx\"/>\r\n" +
              attributes("<float name=\"PitF\" value=\"1.5\"/>\r\n" +
                         obj("AXtModificationId", "91",
                             "<int name=\"Id\" value=\"7\"/>\r\n")));
  ASSERT_TRUE(READ_NUENDO_XML(doc(events)));
  EXPECT_TRUE(
      has(LOGMESSAGES, "Loading: RealTimeStretch in Clip dx 00:00:01:00"));
  EXPECT_TRUE(
      has(ui.session_log_lines, "ARA Expansion present: dx 00:00:01:00"));
  ASSERT_FALSE(ui.session_log_lines.empty());
  // The track's line comes first in the session log, before any clip note.
  EXPECT_EQ(ui.session_log_lines.front(), "T:");
}

// ---- nesting
// -------------------------------------------------------------------------

TEST_F(NuendoParts, DeepPartsAndNestedEventsEndAtTheNestingBound) {
  // Far deeper than any bound: 100000 parts each holding the next, and 100000 events each nested
  // in the previous one's attributes.
  constexpr int kDepth = 100000;
  std::string parts, nested;
  for (int k = 0; k < kDepth; ++k) {
    parts += "<obj class=\"MAudioPartEvent\" ID=\"" + std::to_string(1000 + k) +
             "\">\r\n<obj class=\"MAudioPart\" name=\"Node\" "
             "ID=\"9\">\r\n<list name=\"Events\" type=\"obj\">\r\n";
    nested += "<obj class=\"MAudioEvent\" ID=\"" + std::to_string(500000 + k) +
              "\">\r\n<member name=\"Additional Attributes\">\r\n";
  }
  for (int k = 0; k < kDepth; ++k) {
    parts += "</list>\r\n</obj>\r\n</obj>\r\n";
    nested += "</member>\r\n</obj>\r\n";
  }
  // Event 7 follows the deep chain in the same events list, so its clip shows the reader went on:
  // 48000 + 10 = 48010.
  const std::string after =
      obj("MAudioEvent", "7", f("Start", "1") + f("Length", "10"));
  for (const std::string *body : {&parts, &nested}) {
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    ASSERT_TRUE(READ_NUENDO_XML(doc(*body + after)));
    // One message only, however far past the bound the chain goes.
    EXPECT_EQ(LOGMESSAGES,
              std::vector<std::string>{"Loading: nesting too deep"});
    ASSERT_TRUE(ListIntact(ANFANGTRACKZEIGER->CLIPLISTE));
    // The event after the deep one is read.
    ASSERT_NE(clip_of(7), nullptr);
    EXPECT_EQ(clip_of(7)->PLAYOUT, 48010);
  }
}

// ---- the Open command
// --------------------------------------------------------------

// Notes when the session log's head was written, against its lines.
class OrderUi : public RecordingUi {
public:
  // heads_at_first_line keeps -1 until the first log line arrives, then holds the count of heads
  // written by then.
  void log_line(const std::string &text) override {
    if (heads_at_first_line < 0)
      heads_at_first_line = log_heads;
    RecordingUi::log_line(text);
  }
  int heads_at_first_line = -1;
};

class NuendoOpen : public ::testing::Test {
protected:
  void SetUp() override { StartNuendoSession(); }
  void TearDown() override { EndNuendoSession(); }
  std::string write(const std::string &name, const std::string &bytes) {
    return dir.write(name, bytes);
  }
  TempDir dir;
  OrderUi ui;
};

// One clip at 1 s on a file in a folder that does not exist, so the file is offline after the
// load.
const std::string kOneClip =
    doc("<obj class=\"MAudioEvent\" ID=\"5\">\r\n" + f("Start", "1") +
        f("Length", "48000") +
        "<obj class=\"PAudioClip\" ID=\"6\">\r\n<obj class=\"FNPath\" "
        "name=\"Path\" ID=\"7\">\r\n"
        "<string name=\"Name\" value=\"a.wav\"/>\r\n<string name=\"Path\" "
        "value=\"/nonexistent/media/\"/>\r\n"
        "</obj>\r\n</obj>\r\n</obj>\r\n");

TEST_F(NuendoOpen, ADroppedFileLoadsWithTheLogAroundItsLines) {
  const std::string file = write("tracks.xml", kOneClip);
  // A path given skips the open dialog.
  ASSERT_EQ(LOAD_NUENDO_XML(file), frame::Outcome::Done);
  EXPECT_EQ(TRACKANZAHL, 1);
  EXPECT_EQ(CLIPANZAHL, 1);
  EXPECT_TRUE(ui.open_requests.empty());
  ASSERT_EQ(ui.option_requests.size(), 1u);
  EXPECT_EQ(ui.option_requests[0].caption, "Set options to load EDL");
  // No format tab: the common ones only.
  EXPECT_EQ(ui.option_requests[0].tabs,
            (std::vector<OptionTab>{OptionTab::Load}));
  EXPECT_TRUE(has(ui.panel0, "loading Nuendo XML ..."));
  EXPECT_EQ(ui.heads_at_first_line, 1);
  EXPECT_EQ(ui.session_log_lines.front(), "T:");
  EXPECT_EQ(ui.log_foots, 1);
  // The window is disabled for the load and enabled again at its end.
  EXPECT_EQ(ui.window_enabled, (std::vector<bool>{false, true}));
  // The file is offline: the search is offered once the window is back,
  // and fills the window itself (the load's fill came before it).
  EXPECT_EQ(ui.offline_searches, 1);
  EXPECT_EQ(ui.offline_search_fills, std::vector<bool>{true});
  EXPECT_EQ(ui.panel2.back(), "loaded!");
  EXPECT_EQ(SOURCEEDLNAME, "tracks.xml");
}

TEST_F(NuendoOpen, TheOpenDialogAndItsTexts) {
  const std::string file = write("t.xml", kOneClip);
  // The queued file list is what the open dialog returns when the path is empty.
  ui.open_files.push_back(std::vector<std::string>{file});
  ASSERT_EQ(LOAD_NUENDO_XML(""), frame::Outcome::Done);
  ASSERT_EQ(ui.open_requests.size(), 1u);
  EXPECT_EQ(ui.open_requests[0].title, "Open Nuendo XML files");
  EXPECT_EQ(ui.open_requests[0].filter,
            "XML files (*.xml)|*.xml|All files (*.*)|*.*");
  EXPECT_TRUE(has(ui.panel0, "select a XML file...          "));
}

TEST_F(NuendoOpen, RefusalsLeaveTheLoadedSessionAsItWas) {
  const std::string file = write("t.xml", kOneClip);
  ASSERT_EQ(LOAD_NUENDO_XML(file), frame::Outcome::Done);
  // With the session marked as loaded, each later Open first asks whether to load a new EDL, which
  // is why every call below queues an answer.
  EDL_IS_LOADED = 1;
  // Every refusal and failure below must leave this dump of the loaded session unchanged.
  const std::string before = DUMP_SESSION();
  const int resets = ui.resets;
  // No to "Load new EDL?"; Cancel in the open dialog; Cancel in the options.
  ui.answers.push_back(Answer::No);
  EXPECT_EQ(LOAD_NUENDO_XML(file), frame::Outcome::Refused);
  ui.answers.push_back(Answer::Yes);
  EXPECT_EQ(LOAD_NUENDO_XML(""), frame::Outcome::Refused);
  ui.answers.push_back(Answer::Yes);
  ui.option_results.push_back(OPTION_CANCEL);
  EXPECT_EQ(LOAD_NUENDO_XML(file), frame::Outcome::Refused);
  // A file that cannot be read.
  ui.answers.push_back(Answer::Yes);
  EXPECT_EQ(LOAD_NUENDO_XML(dir.file("missing.xml")), frame::Outcome::Failed);
  EXPECT_FALSE(ui.boxes.empty());
  EXPECT_EQ(ui.resets, resets);
  EXPECT_EQ(DUMP_SESSION(), before);
  // Files that are no track archive: one box each, before the reset.
  const std::vector<std::pair<const char*, std::string>> others = {
      {"another root", "<?xml version=\"1.0\"?>\r\n<project>\r\n</project>\r\n"},
      {"cut before the root closes", kOneClip.substr(0, kOneClip.size() / 2)},
      {"no XML at all", std::string(4096, '\x9C')},
      {"the root's name in a value only", "<x value=\"<tracklist>\"/>\r\n"},
  };
  for (const auto& [name, bytes] : others) {
    SCOPED_TRACE(name);
    ui.boxes.clear();
    ui.answers.push_back(Answer::Yes);
    EXPECT_EQ(LOAD_NUENDO_XML(write("other.xml", bytes)), frame::Outcome::Failed);
    ASSERT_EQ(ui.boxes.size(), 2u);  // "Load new EDL?" and why
    EXPECT_EQ(ui.boxes[1].text.rfind("force line content! ", 0), 0u) << ui.boxes[1].text;
    EXPECT_EQ(ui.resets, resets);
    EXPECT_EQ(DUMP_SESSION(), before);
    // The source name still holds the file of the first load.
    EXPECT_EQ(QUELLDATEINAME, file);
  }
}

TEST_F(NuendoOpen, NoticesOfANegativeStart) {
  const std::string file =
      write("n.xml", doc("<obj class=\"MAudioEvent\" ID=\"5\">\r\n" +
                         f("Start", "-1") + f("Length", "10") + "</obj>\r\n"));
  ASSERT_EQ(LOAD_NUENDO_XML(file), frame::Outcome::Done);
  // Start -1 puts the clip before zero, so the project start goes negative.
  EXPECT_LT(PROJSTART, 0);
  bool told = false;
  for (const auto &b : ui.boxes)
    told = told ||
           (b.caption == "Please Check!" &&
            b.text ==
                "Attention!\r\nProject offset is bigger when the first clip!");
  EXPECT_TRUE(told);
  // The clip without a file plays the placeholder, which this session
  // does not find: the search is offered.
  EXPECT_EQ(ui.offline_searches, 1);
}

TEST_F(NuendoOpen, ACancelWhileReadingEndsWithTheWindowEnabled) {
  std::string events;
  for (int k = 0; k < 200; ++k)
    events += obj("MAudioEvent", std::to_string(100 + k),
                  f("Start", std::to_string(k)) + f("Length", "10"));
  const std::string file = write("big.xml", doc(events));
  // On the 20th pump the cancel flag is raised, and the read throws Cancelled.
  ui.on_pump = [](int n) {
    if (n == 20)
      CANCEL_REQUESTED = true;
  };
  EXPECT_THROW(LOAD_NUENDO_XML(file), Cancelled);
  // Cleared at once so the flag cannot cancel later reads.
  CANCEL_REQUESTED = false;
  // Even after the throw the window is enabled again, while neither "loaded!" nor the log foot is
  // written.
  EXPECT_EQ(ui.window_enabled, (std::vector<bool>{false, true}));
  EXPECT_TRUE(ui.panel2.empty());
  EXPECT_EQ(ui.log_foots, 0);
}

TEST_F(NuendoOpen, PersistentOptionsAreLeftAsTheyWere) {
  TempDir settings;
  // The settings file is written to a temporary folder.
  INIPFAD = settings.path() + "/";
  const std::string file = write("t.xml", kOneClip);
  for (bool value : {false, true}) {
    SCOPED_TRACE(value);
    // Both values are tried, so a load that forced either option one way would show in one of the
    // passes.
    UTF_DECODE = value;
    CMX_SOURCETC_IS_BWFTC = value;
    ASSERT_EQ(LOAD_NUENDO_XML(file), frame::Outcome::Done);
    EXPECT_EQ(UTF_DECODE, value);
    EXPECT_EQ(CMX_SOURCETC_IS_BWFTC, value);
    // The ini written after the load holds the same values.
    ASSERT_TRUE(app::WRITE_INIFILE_INI());
    const std::string ini = ReadFile(INIPFAD + app::INI_NAME);
    const std::string v = value ? "1" : "0";
    EXPECT_NE(ini.find("\nUTF_DECODE=" + v), std::string::npos) << ini;
    EXPECT_NE(ini.find("\nCMX_SourceTC_IS_BWFTC=" + v), std::string::npos)
        << ini;
    // Cleared so that the next pass's Open asks no question for which no answer is queued.
    EDL_IS_LOADED = 0;
  }
  INIPFAD.clear();
  UTF_DECODE = true;
  CMX_SOURCETC_IS_BWFTC = false;
}

} // namespace
