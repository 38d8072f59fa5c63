// The marker import from Nuendo project files: projects made by the
// builder in the layout the other program writes, read from memory and
// through the command, and damaged projects that must end with one of the
// reader's messages (never a crash, a loop or a changed session).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "formats/frame/time_limits.h"
#include "formats/nuendo/npr_builder.h"
#include "formats/nuendo/npr_read.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "support/list_check.h"
#include "support/recording_ui.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

namespace {

using namespace model;
using testing_support::NprBuilder;
using testing_support::RecordingUi;

// Each test starts and ends on empty session globals and an empty log, so markers, rates or
// messages from one test cannot show up in the counts and texts another test checks.
class NprRead : public ::testing::Test {
 protected:
  // Resets the options the session dump prints, then the session's globals, then the log, before
  // any test builds or loads a project.
  void SetUp() override {
    testing_support::reset_options_for_dump();
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
  }
  // The same reset after the test, so globals a test filled are emptied before the next test runs.
  void TearDown() override {
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
  }

  // Builder defaults plus two plain markers: "Scene 1" at 1.0 s with length 0, and "Scene 2" at
  // 2.5 s with length 0.5. At the builder's rate of 48000 these read as positions 48000 and
  // 120000.
  static NprBuilder two_markers() {
    NprBuilder b;
    b.markers = {{"Scene 1", 1.0, 0.0}, {"Scene 2", 2.5, 0.5}};
    return b;
  }

  // Walks the session list from ANF_MARK_ZEIGER along NEXT until null and keeps the pointers in
  // list order. A null head gives an empty vector.
  std::vector<MARKERZEIGER> markers() const {
    std::vector<MARKERZEIGER> v;
    for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT) v.push_back(m);
    return v;
  }

  // The texts of the error boxes shown.
  std::vector<std::string> box_texts() const {
    std::vector<std::string> v;
    for (const auto& b : ui.boxes) v.push_back(b.text);
    return v;
  }

  // Records what the reader shows: boxes, panel texts and dialog requests. Tests that loop clear
  // its lists by hand, since counts like "one box" hold per round.
  RecordingUi ui;
};

// ---- rates, offset, positions -------------------------------------------------------

TEST_F(NprRead, FrameCodesGiveTheirRates) {
  // Frame code to expected FRAMERATE. Codes 0 and 4 both give 29, and 3, the builder's default,
  // gives 25.
  const std::vector<std::pair<int32_t, int32_t>> table = {{0, 29}, {2, 24}, {3, 25}, {4, 29}, {5, 30}};
  for (const auto& [code, fps] : table) {
    SCOPED_TRACE(code);
    // Reset each round, so MARKERANZAHL counts only this round's two markers and not the sum of
    // all rounds.
    RESET_VARIABLEN();
    NprBuilder b = two_markers();
    b.frame_code = code;
    ASSERT_TRUE(nuendo::LOADNUENDOMARKER(b.bytes()));
    EXPECT_EQ(FRAMERATE, fps);
    EXPECT_EQ(MARKERANZAHL, 2);
  }
  // Checked once after the loop: none of the accepted codes showed a box.
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(NprRead, UnknownFrameCodesAreRefused) {
  // Codes between, above and below the accepted ones.
  for (int32_t code : {1, 6, -1}) {
    SCOPED_TRACE(code);
    RESET_VARIABLEN();
    // Both lists are cleared each round, because the asserts below expect exactly two boxes and a
    // last panel text from this round alone.
    ui.boxes.clear();
    ui.panel0.clear();
    NprBuilder b = two_markers();
    b.frame_code = code;
    // FRAMERATE is preset to 25, so it shows both that the check leaves it alone and that the load
    // sets it to 0.
    FRAMERATE = 25;
    EXPECT_TRUE(!nuendo::NUENDO_PROJECT_OK(b.bytes()));
    EXPECT_EQ(FRAMERATE, 25);  // the check sets nothing
    EXPECT_FALSE(nuendo::LOADNUENDOMARKER(b.bytes()));
    EXPECT_EQ(FRAMERATE, 0);
    EXPECT_EQ(MARKERANZAHL, 0);
    // The check and the load together leave two boxes; the second one carries the frame-rate
    // refusal.
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_NE(ui.boxes[1].text.find("force framerate.\r\n"), std::string::npos);
    ASSERT_FALSE(ui.panel0.empty());
    EXPECT_EQ(ui.panel0.back(), "ERROR ! force Framerate.");
  }
}

// Times are seconds times the stored rate. The start is 3600 × 48000 = 172800000 as OFFSET, the
// marker 10.5 × 48000 = 504000 and its length 2.0 × 48000 = 96000.
TEST_F(NprRead, StartAndMarkersAreSamplesAtTheProjectRate) {
  NprBuilder b;
  b.start_seconds = 3600;
  b.rate = 48000;
  b.markers = {{"a", 10.5, 2.0}};
  ASSERT_TRUE(nuendo::LOADNUENDOMARKER(b.bytes()));
  EXPECT_EQ(SAMPLERATE, 48000);
  EXPECT_EQ(OFFSET, INT64_C(172800000));
  ASSERT_EQ(markers().size(), 1u);
  EXPECT_EQ(ANF_MARK_ZEIGER->POSITION, 504000);
  EXPECT_EQ(ANF_MARK_ZEIGER->LENGTH, 96000);

  // The same marker at 44100 gives 10.5 × 44100 = 463050, and a start of 0 gives OFFSET 0. The
  // reset makes ANF_MARK_ZEIGER the new load's first marker.
  RESET_VARIABLEN();
  b.start_seconds = 0;
  b.rate = 44100;
  ASSERT_TRUE(nuendo::LOADNUENDOMARKER(b.bytes()));
  EXPECT_EQ(SAMPLERATE, 44100);
  EXPECT_EQ(OFFSET, 0);
  EXPECT_EQ(ANF_MARK_ZEIGER->POSITION, 463050);
}

TEST_F(NprRead, RatesWithAFractionAndRatesOfNothing) {
  struct Case {
    float stored;
    int32_t rate;
  };
  // Stored float and the integer SAMPLERATE expected for it. A rate of 0 and a negative rate both
  // end as 0, and the load still succeeds.
  const std::vector<Case> table = {{47952.05f, 47952}, {88111.89f, 88111}, {44100.0f, 44100},
                                   {12345.6f, 12346},  {0.0f, 0},          {-48000.0f, 0}};
  for (const Case& c : table) {
    SCOPED_TRACE(c.stored);
    RESET_VARIABLEN();
    NprBuilder b = two_markers();
    b.rate = c.stored;
    ASSERT_TRUE(nuendo::LOADNUENDOMARKER(b.bytes()));
    EXPECT_EQ(SAMPLERATE, c.rate);
    EXPECT_EQ(MARKERANZAHL, 2);
    // With rate 0 the second marker, at 2.5 s, ends at position 0.
    if (c.rate == 0) {
      EXPECT_EQ(markers()[1]->POSITION, 0);
    }
  }
}

// The start is 1e300 and the marker is 9e13 s long at 96000. The products are far above
// frame::kTimeLimit, so the position clamps to it and the negative length to its negation.
TEST_F(NprRead, FarTimesAreKeptWithinTheSessionsLimit) {
  NprBuilder b;
  b.start_seconds = 1e300;
  b.markers = {{"far", 9e13, -9e13}};
  b.rate = 96000;
  ASSERT_TRUE(nuendo::LOADNUENDOMARKER(b.bytes()));
  // A start no double times 100000 can hold reads as 0.
  EXPECT_EQ(OFFSET, 0);
  EXPECT_EQ(ANF_MARK_ZEIGER->POSITION, frame::kTimeLimit);
  EXPECT_EQ(ANF_MARK_ZEIGER->LENGTH, -frame::kTimeLimit);
}

// ---- the entries -----------------------------------------------------------------------

TEST_F(NprRead, EntriesBecomeMarkersInFileOrder) {
  NprBuilder b;
  // A name with double quotes, an unnamed entry and a length, stored out of time order: 3.0 s
  // comes before 1.0 s.
  b.markers = {{"Intro \"cold\"", 3.0, 0.0}, {"", 1.0, 0.0}, {"Act 2", 2.0, 4.0}};
  b.markers[2].id = 0x00010000;  // last byte 0, the one before 0: a cycle marker
  ASSERT_TRUE(nuendo::LOADNUENDOMARKER(b.bytes()));
  ASSERT_EQ(MARKERANZAHL, 3);
  EXPECT_TRUE(testing_support::ListIntact(ANF_MARK_ZEIGER, 3));
  const auto m = markers();
  // Double quotes in a name are read as single quotes.
  EXPECT_EQ(m[0]->NAME, "Intro 'cold'");
  EXPECT_EQ(m[1]->NAME, "");
  EXPECT_EQ(m[2]->NAME, "Act 2");
  for (int i = 0; i < 3; ++i) {
    // INDEX counts from 1 in file order. Nothing is flagged imported and no dialog text is set.
    EXPECT_EQ(m[static_cast<std::size_t>(i)]->INDEX, i + 1);
    EXPECT_EQ(m[static_cast<std::size_t>(i)]->IMPORTED, 0);
    EXPECT_TRUE(m[static_cast<std::size_t>(i)]->DIALOG.empty());
  }
  // File order is kept, not time order. 3.0 × 48000 = 144000 comes first, 1.0 × 48000 = 48000
  // second, and the third's length is 4.0 × 48000 = 192000.
  EXPECT_EQ(m[0]->POSITION, 144000);
  EXPECT_EQ(m[1]->POSITION, 48000);
  EXPECT_EQ(m[2]->LENGTH, 192000);
  // MARKERID keeps the raw id, and TYP is chosen from it.
  EXPECT_EQ(m[0]->MARKERID, 0x101);
  EXPECT_EQ(m[2]->MARKERID, 0x10000);
  EXPECT_EQ(m[0]->TYP, "Marker");
  EXPECT_EQ(m[2]->TYP, "Cycle Marker");
}

TEST_F(NprRead, CycleMarkerRuleOnTheIdBytes) {
  // The id's last byte must be 0 and the byte before it at most 127.
  const std::vector<std::pair<uint32_t, const char*>> table = {
      {0x00000000u, "Cycle Marker"}, {0x12347F00u, "Cycle Marker"}, {0x00008000u, "Marker"},
      {0x00000001u, "Marker"},       {0xFFFF0000u, "Cycle Marker"}, {0x0000FF00u, "Marker"}};
  // Every entry is named "m" at 1.0 s, so only the id differs between rows. Take 0x00008000: its
  // last byte is 0, but the byte before it is 0x80 = 128 > 127, so it stays a plain "Marker".
  NprBuilder b;
  for (const auto& [id, typ] : table) b.markers.push_back({"m", 1.0, 0.0, id});
  ASSERT_TRUE(nuendo::LOADNUENDOMARKER(b.bytes()));
  const auto m = markers();
  ASSERT_EQ(m.size(), table.size());
  for (std::size_t i = 0; i < m.size(); ++i) {
    // The id is streamed in hex on failure, so the row that broke is named.
    EXPECT_EQ(m[i]->TYP, table[i].second) << std::hex << table[i].first;
    EXPECT_EQ(static_cast<uint32_t>(m[i]->MARKERID), table[i].first);
  }
}

TEST_F(NprRead, EntryLayoutsTheOtherProgramWrites) {
  struct Case {
    const char* what;
    std::function<void(NprBuilder&)> change;
  };
  // Each row changes only the first of three entries, or the class definitions before it, into one
  // layout the builder can write. The reader must still land on the second and third entries.
  const std::vector<Case> table = {
      {"a run of class definitions", [](NprBuilder& b) { b.nested_classes = {"PMarkerData", "PEventData"}; }},
      {"a flag byte of 1", [](NprBuilder& b) { b.markers[0].flag = 1; }},
      {"a name shorter than announced", [](NprBuilder& b) { b.markers[0].announced = 12; }},
      {"a reference of 0 and 4 more bytes", [](NprBuilder& b) { b.markers[0].next_ref = 0; }},
      {"a class defined after an entry", [](NprBuilder& b) { b.markers[0].next_ref = 0xFFFFFFFFu; }},
      {"an unnamed entry with length 0", [](NprBuilder& b) { b.markers[0].name.clear(); }},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    RESET_VARIABLEN();
    NprBuilder b;
    // The third entry's 3.0 s gives 144000 only if the reader kept its place through the first
    // entry's changed layout.
    b.markers = {{"first", 1.0, 0.0}, {"second", 2.0, 0.0}, {"third", 3.0, 0.0}};
    c.change(b);
    ASSERT_TRUE(nuendo::LOADNUENDOMARKER(b.bytes()));
    const auto m = markers();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[1]->NAME, "second");
    EXPECT_EQ(m[2]->NAME, "third");
    EXPECT_EQ(m[2]->POSITION, 144000);
  }
}

// Leading and trailing spaces are dropped, a tab ends the name, so "tab" is all that is kept, and
// UTF-8 bytes pass unchanged.
TEST_F(NprRead, NamesAsTheTokenReaderTakesThem) {
  NprBuilder b;
  b.markers = {{"  padded  ", 1.0, 0.0}, {"tab\there", 2.0, 0.0}, {"Caf\xC3\xA9", 3.0, 0.0}, {"next", 4.0, 0.0}};
  ASSERT_TRUE(nuendo::LOADNUENDOMARKER(b.bytes()));
  const auto m = markers();
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[0]->NAME, "padded");
  EXPECT_EQ(m[1]->NAME, "tab");
  EXPECT_EQ(m[2]->NAME, "Caf\xC3\xA9");
  // The field still ends at its NUL: the entries after keep their places.
  EXPECT_EQ(m[3]->NAME, "next");
  // 4.0 × 48000 = 192000: the fourth entry is read from its true place.
  EXPECT_EQ(m[3]->POSITION, 192000);
}

// Without a marker list the load still succeeds. The start of 1 s gives OFFSET 48000, the panel
// says no marker was found, and no box is shown.
TEST_F(NprRead, NoMarkerListIsNoRefusal) {
  NprBuilder b;
  b.start_seconds = 1;
  b.marker_list = false;
  ASSERT_TRUE(nuendo::LOADNUENDOMARKER(b.bytes()));
  EXPECT_EQ(OFFSET, 48000);
  EXPECT_EQ(MARKERANZAHL, 0);
  ASSERT_FALSE(ui.panel0.empty());
  EXPECT_EQ(ui.panel0.back(), "no marker in  Nuendo Session!");
  EXPECT_TRUE(ui.boxes.empty());

  // An empty list makes no marker.
  RESET_VARIABLEN();
  // The list is written, but with zero entries, so the head stays null.
  b.marker_list = true;
  ASSERT_TRUE(nuendo::LOADNUENDOMARKER(b.bytes()));
  EXPECT_EQ(MARKERANZAHL, 0);
  EXPECT_EQ(ANF_MARK_ZEIGER, nullptr);
}

// TEST_MARKERLIST returns the offset 12 bytes before the class name, where the entry count sits: 4
// for the count, 4 for the -1 id and 4 for the name length. CHPOS holds the name's own offset.
TEST_F(NprRead, TheMarkerSearch) {
  NprBuilder b = two_markers();
  const std::string bytes = b.bytes();
  const std::size_t at = bytes.find("MMarkerEvent");
  ASSERT_NE(at, std::string::npos);
  // The head's size counts the bytes after its first 8, as a RIFF size does.
  EXPECT_EQ(nuendo::TEST_MARKERLIST(bytes, static_cast<uint32_t>(bytes.size() - 8)), at - 12);
  EXPECT_EQ(CHPOS, static_cast<int64_t>(at));
  // In any letter case.
  std::string lower = bytes;
  lower.replace(at, 12, "mmarkerevent");
  EXPECT_EQ(nuendo::TEST_MARKERLIST(lower, static_cast<uint32_t>(lower.size() - 8)), at - 12);
  // Only within the size the head states, less one byte.
  EXPECT_EQ(nuendo::TEST_MARKERLIST(bytes, static_cast<uint32_t>(at + 12)), 0u);
  EXPECT_EQ(nuendo::TEST_MARKERLIST(bytes, static_cast<uint32_t>(at + 13)), at - 12);
  EXPECT_EQ(nuendo::TEST_MARKERLIST(bytes, 0), 0u);
  // A stated size beyond the file searches the file.
  EXPECT_EQ(nuendo::TEST_MARKERLIST(bytes, 0xFFFFFFFFu), at - 12);
  // From the third byte on, and a match with no room for its head counts
  // as none.
  EXPECT_EQ(nuendo::TEST_MARKERLIST("MMarkerEvent and more", 100), 0u);
  // A match at offset 2 sets CHPOS to 2 but would need a head 12 bytes earlier, so it returns 0.
  EXPECT_EQ(nuendo::TEST_MARKERLIST("xxMMarkerEvent and more", 100), 0u);
  EXPECT_EQ(CHPOS, 2);
  // With 12 filler bytes the head would start at offset 0, which reads the same as no match. With
  // 13 the result is 1.
  EXPECT_EQ(nuendo::TEST_MARKERLIST(std::string(12, 'x') + "mMARKERevent", 100), 0u);
  EXPECT_EQ(nuendo::TEST_MARKERLIST(std::string(13, 'x') + "mMARKERevent", 100), 1u);
}

// ---- refusals and damaged projects -------------------------------------------------

struct Damage {
  // Row name, a maker of the damaged bytes, and a text the one box must contain.
  const char* what;
  std::function<std::string()> bytes;
  const char* box;  // the one box
};

std::vector<Damage> damages() {
  // Returns a maker that builds a project with the one marker "one", lets f damage the builder,
  // then serialises it.
  auto with = [](std::function<void(NprBuilder&)> f) {
    return [f] {
      NprBuilder b;
      b.markers = {{"one", 1.0, 0.0}};
      f(b);
      return b.bytes();
    };
  };
  // Returns a maker that serialises the undamaged one-marker project and overwrites what.size()
  // bytes at offset at.
  auto patched = [](std::size_t at, std::string what) {
    return [at, what] {
      NprBuilder b;
      b.markers = {{"one", 1.0, 0.0}};
      std::string s = b.bytes();
      s.replace(at, what.size(), what);
      return s;
    };
  };
  // Offsets follow the head: "RIFF" at 0, "NUND" at 8, "ROOT" at 12, and "ARCH" at 20 + 32, past
  // ROOT's id, size and its 32-byte body.
  return {
      {"no RIFF", patched(0, "RIFX"), "force Nuendo Header!"},
      {"no NUND", patched(8, "NUNE"), "force Nuendo Header!"},
      {"no ROOT", patched(12, "ROOF"), "force Nuendo Header!"},
      {"no ARCH", patched(20 + 32, "ARCX"), "force Nuendo Header!"},
      {"a ROOT size beyond the file", with([](NprBuilder& b) { b.root_size = 0x7FFFFFF0u; }), "force Nuendo Header!"},
      {"an empty file", [] { return std::string(); }, "force Nuendo Header!"},
      {"no arrangement", with([](NprBuilder& b) { b.arrangement = false; }), "force Nuendo Format!"},
      {"no setup", with([](NprBuilder& b) { b.setup = false; }), "force Nuendo Format!"},
      {"a negative payload size",
       with([](NprBuilder& b) { b.before_setup = NprBuilder::header(-1, "PNeg") + NprBuilder::be32(0xFFFFFFF0u); }),
       "force Nuendo Format!"},
      {"a payload size past the end",
       with([](NprBuilder& b) { b.before_setup = NprBuilder::header(-1, "PFar") + NprBuilder::be32(0x01000000u); }),
       "force Nuendo Format!"},
      {"a class-name length of 2^31 before a missing setup",
       with([](NprBuilder& b) {
         // A class defined with the id -1, a name length of 0x80000000, a name and a payload size
         // of 0, and no setup after it.
         b.before_setup = NprBuilder::be32(0xFFFFFFFFu) + NprBuilder::be32(0x80000000u) + "PBig" + std::string(1, '\0') +
                          NprBuilder::be16(1) + NprBuilder::be32(0);
         b.setup = false;
       }),
       "force Nuendo Format!"},
      {"new classes with the id -2",
       with([](NprBuilder& b) {
         // The class arrives under the id -2 instead of -1.
         b.before_setup = NprBuilder::header(-2, "PArrangeStart") + NprBuilder::be32(20) + std::string(20, 'x');
       }),
       "force Nuendo Format!"},
      {"a setup cut before its rate",
       [] {
         // Without a marker list, after_setup or tail, the stream ends with the setup's 4-byte
         // rate and its 12 filler bytes. Cutting 14 bytes therefore reaches into the rate.
         NprBuilder b;
         b.marker_list = false;
         b.after_setup.clear();
         b.tail.clear();
         std::string s = b.bytes();
         s.resize(s.size() - 14);
         return s;
       },
       "force Nuendo Format!"},
      {"frame code 1", with([](NprBuilder& b) { b.frame_code = 1; }), "force framerate.\r\n"},
      {"frame code -1", with([](NprBuilder& b) { b.frame_code = -1; }), "force framerate.\r\n"},
  };
}

// Every damaged project is refused with exactly one box holding its text, and it leaves no marker.
TEST_F(NprRead, DamagedProjectsEndWithOneMessage) {
  for (const Damage& d : damages()) {
    SCOPED_TRACE(d.what);
    RESET_VARIABLEN();
    ui.boxes.clear();
    EXPECT_FALSE(nuendo::LOADNUENDOMARKER(d.bytes()));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find(d.box), std::string::npos) << ui.boxes[0].text;
    EXPECT_EQ(MARKERANZAHL, 0);
  }
}

TEST_F(NprRead, ZeroPayloadSizesAndIdMinusTwoStillReachTheSetup) {
  NprBuilder b;
  b.markers = {{"one", 1.0, 0.0}};
  // Two class definitions with payload size 0 ahead of the setup; the walk must step past both.
  b.before_setup = NprBuilder::object("PEmpty", "") + NprBuilder::object("PEmptyToo", "");
  EXPECT_TRUE(nuendo::LOADNUENDOMARKER(b.bytes()));
  EXPECT_EQ(MARKERANZAHL, 1);
  // A setup header with -2 has no payload size before its payload: the
  // start is read from the size's bytes onward, as the walk finds it.
  RESET_VARIABLEN();
  ui.boxes.clear();
  b.setup_id = -2;
  b.start_seconds = 0;
  nuendo::LOADNUENDOMARKER(b.bytes());
  // Only the bound on boxes is checked: the load must end, with at most one message.
  EXPECT_LE(ui.boxes.size(), 1u);
}

TEST_F(NprRead, EntryCountsAndNameLengthsFromTheFileAreNotTrusted) {
  NprBuilder b;
  b.markers = {{"one", 1.0, 0.0}, {"two", 2.0, 0.0}, {"three", 3.0, 0.0}};
  // A negative count reads as no entries at all, even though three follow.
  b.entry_count = INT32_MIN + 0;  // negative: no entry
  ASSERT_TRUE(nuendo::LOADNUENDOMARKER(b.bytes()));
  EXPECT_EQ(MARKERANZAHL, 0);

  RESET_VARIABLEN();
  // 2^31 - 1 entries are announced. With the tail cleared, the bytes run out after the third
  // entry, and the three read are kept in an intact list.
  b.entry_count = 0x7FFFFFFF;  // 2^31 - 1 entries announced, 3 there
  b.tail.clear();
  ASSERT_TRUE(nuendo::LOADNUENDOMARKER(b.bytes()));
  EXPECT_EQ(MARKERANZAHL, 3);
  EXPECT_TRUE(testing_support::ListIntact(ANF_MARK_ZEIGER, 3));

  // A name length far beyond the file: the entry is cut, no marker.
  RESET_VARIABLEN();
  b.entry_count.reset();
  // The second name announces 0x7FFFFF00 bytes with no padding. That entry cannot fit, so only the
  // first becomes a marker.
  b.markers[1].announced = 0x7FFFFF00;
  b.markers[1].pad = false;
  ASSERT_TRUE(nuendo::LOADNUENDOMARKER(b.bytes()));
  EXPECT_EQ(MARKERANZAHL, 1);

  // A name length shorter than the name: the name runs to its NUL.
  RESET_VARIABLEN();
  NprBuilder s;
  s.markers = {{"longer name", 1.0, 0.0}, {"after", 2.0, 0.0}};
  // Announced 3, but "longer name" takes 12 bytes with its NUL. The name is still read to its NUL,
  // and the next entry follows it.
  s.markers[0].announced = 3;
  ASSERT_TRUE(nuendo::LOADNUENDOMARKER(s.bytes()));
  ASSERT_EQ(MARKERANZAHL, 2);
  EXPECT_EQ(markers()[0]->NAME, "longer name");
  EXPECT_EQ(markers()[1]->NAME, "after");
}

// Every prefix of a project using the unusual layouts either loads or is refused with one box. The
// list always matches MARKERANZAHL, and the count never drops as the prefix grows.
TEST_F(NprRead, EveryCutOfAProjectEndsCleanly) {
  NprBuilder b;
  b.start_seconds = 10;
  b.nested_classes = {"PMarkerData"};
  // The second marker has id 0, a cycle marker, plus a flag byte of 1 and a reference of 0. The
  // third is followed by a class definition.
  b.markers = {{"one", 1.0, 0.5}, {"two", 2.0, 0.0, 0x00000000u}, {"three", 3.0, 1.0}};
  b.markers[1].flag = 1;
  b.markers[1].next_ref = 0;
  b.markers[2].next_ref = 0xFFFFFFFFu;
  const std::string whole = b.bytes();
  int32_t last_count = 0;
  // n runs up to whole.size(), so the last round loads the whole file and must give all 3 markers.
  for (std::size_t n = 0; n <= whole.size(); ++n) {
    RESET_VARIABLEN();
    ui.boxes.clear();
    const std::string cut = whole.substr(0, n);
    const bool ok = nuendo::LOADNUENDOMARKER(cut);
    if (!ok) {
      ASSERT_EQ(ui.boxes.size(), 1u) << n;
    }
    ASSERT_TRUE(testing_support::ListIntact(ANF_MARK_ZEIGER, MARKERANZAHL)) << n;
    // A longer file never has fewer markers.
    ASSERT_GE(MARKERANZAHL, last_count) << n;
    last_count = MARKERANZAHL;
  }
  EXPECT_EQ(last_count, 3);
}

// A project that ends before the size its head states is cut: refused
// with the reader's box ("force Nuendo Header!" before the head is whole,
// "force Nuendo Format!" after it), no marker read; the whole loads.
TEST_F(NprRead, CutProjectsAreRefused) {
  // Every strict prefix is refused. Below 16 bytes, the RIFF id, size, form type and ROOT id are
  // not yet whole, so the head message is expected.
  NprBuilder b = two_markers();
  const std::string whole = b.bytes();
  for (std::size_t n = 0; n < whole.size(); ++n) {
    SCOPED_TRACE(n);
    RESET_VARIABLEN();
    ui.boxes.clear();
    ASSERT_FALSE(nuendo::LOADNUENDOMARKER(whole.substr(0, n)));
    ASSERT_EQ(ui.boxes.size(), 1u);
    // rfind with position 0 tests that the box text starts with the expected message.
    ASSERT_EQ(box_texts()[0].rfind(n < 16 ? "force Nuendo Header!" : "force Nuendo Format!", 0), 0u) << box_texts()[0];
    ASSERT_EQ(MARKERANZAHL, 0);
  }
  RESET_VARIABLEN();
  ui.boxes.clear();
  ASSERT_TRUE(nuendo::LOADNUENDOMARKER(whole));
  EXPECT_EQ(MARKERANZAHL, 2);
  EXPECT_TRUE(ui.boxes.empty());
}

// ---- the command -------------------------------------------------------------------------

class NprCommand : public NprRead {
 protected:
  // A session loaded before: rates, a marker, a source.
  void load_previous() {
    // A loaded session with EDL_IS_LOADED set, so the command first asks whether to load a new
    // one. Its values make any change a refused load makes show up in the dump.
    SAMPLERATE = 44100;
    FRAMERATE = 30;
    OFFSET = 1234;
    QUELLDATEINAME = "/old/session.edl";
    QUELLPFAD = "/old";
    SOURCEEDLNAME = "session.edl";
    MARKERZEIGER m = nullptr;
    // APPENDMARKER leaves m pointing at the appended marker, which the next lines fill in.
    APPENDMARKER(ANF_MARK_ZEIGER, m);
    m->NAME = "old";
    m->POSITION = 77;
    EDL_IS_LOADED = 1;
  }
  // Temporary directory where the projects under test are written.
  testing_support::TempDir dir;
};

TEST_F(NprCommand, LoadsTheMarkersIntoANewSession) {
  load_previous();
  NprBuilder b = two_markers();
  b.start_seconds = 3600;
  const std::string path = dir.write("Reel 1.npr", b.bytes());
  // The one queued answer says yes to replacing the loaded session. COPYALL starts true, so
  // clearing it can be seen.
  ui.answers = {Answer::Yes};  // "Load new EDL?"
  COPYALL = true;
  // The old marker and source are replaced. The offset is 3600 × 48000, and the rates come from
  // the project.
  ASSERT_EQ(nuendo::LOAD_NUENDO_MARKER(path), frame::Outcome::Done);
  EXPECT_EQ(MARKERANZAHL, 2);
  EXPECT_EQ(ANF_MARK_ZEIGER->NAME, "Scene 1");
  EXPECT_EQ(TRACKANZAHL, 0);
  EXPECT_EQ(SAMPLERATE, 48000);
  EXPECT_EQ(FRAMERATE, 25);
  EXPECT_EQ(OFFSET, INT64_C(172800000));
  EXPECT_EQ(SOURCEEDLNAME, "Reel 1.npr");
  EXPECT_EQ(EDL_VERSION, "Nuendo Arrangement");  // the format: the arrangement tells no version
  EXPECT_FALSE(COPYALL);
  EXPECT_EQ(QUELLDATEINAME, path);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Load new EDL?");
  ASSERT_EQ(ui.option_requests.size(), 1u);
  EXPECT_EQ(ui.option_requests[0].caption, "Set options to load EDL");
  EXPECT_EQ(ui.option_requests[0].tabs, std::vector<OptionTab>{OptionTab::Load});
  // The load fills the view once, writes one info page and one log head, and runs no offline
  // search.
  EXPECT_EQ(ui.fills, 1);
  EXPECT_EQ(ui.info_pages, 1);
  EXPECT_EQ(ui.offline_searches, 0);
  EXPECT_EQ(ui.log_heads, 1);
  EXPECT_TRUE(ui.panel2.empty());  // no "loaded!"
  EXPECT_EQ(ui.panel0.back(), "... " + path + " is loaded");
  EXPECT_EQ(ui.app_titles.back(), "Quarvelintor Reel 1.npr");
  EXPECT_EQ(ui.captions.back(), "Quarvelintor7 .. Reel 1.npr");
  // The window is disabled during the load and enabled again after it.
  EXPECT_EQ(ui.window_enabled, (std::vector<bool>{false, true}));
}

TEST_F(NprCommand, TheOpenDialog) {
  NprBuilder b = two_markers();
  const std::string path = dir.write("a.npr", b.bytes());
  QUELLPFAD = dir.path();
  // The queued selection stands in for the user picking the file in the open dialog. The dialog
  // starts in QUELLPFAD with a slash added.
  ui.open_files = {std::vector<std::string>{path}};
  ASSERT_EQ(nuendo::LOAD_NUENDO_MARKER(""), frame::Outcome::Done);
  ASSERT_EQ(ui.open_requests.size(), 1u);
  EXPECT_EQ(ui.open_requests[0].title, "Open Nuendo Arrangements");
  EXPECT_EQ(ui.open_requests[0].filter, "Nuendo sessions (*.npr)|*.npr|All files (*.*)|*.*");
  EXPECT_EQ(ui.open_requests[0].initial_dir, dir.path() + "/");
  EXPECT_NE(std::find(ui.panel0.begin(), ui.panel0.end(), "select a Nuendo Arrangement...     "), ui.panel0.end());
  EXPECT_NE(std::find(ui.panel0.begin(), ui.panel0.end(), "loading Nuendo Session..."), ui.panel0.end());

  // Cancel ends the command.
  ui.open_files.clear();
  // No session is loaded, so no question comes first. An empty selection list acts as cancel, and
  // the command ends Refused.
  EDL_IS_LOADED = 0;
  EXPECT_EQ(nuendo::LOAD_NUENDO_MARKER(""), frame::Outcome::Refused);
}

// Each damaged project goes through the command after a yes: it fails, leaves the dump and source
// name unchanged, fills nothing, and shows the question plus one refusal box.
TEST_F(NprCommand, ARefusedProjectKeepsTheSession) {
  std::vector<Damage> cases = damages();
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.what);
    RESET_VARIABLEN();
    load_previous();
    ui.boxes.clear();
    ui.fills = 0;
    const std::string before = testing_support::DUMP_SESSION();
    const std::string path = dir.write("bad.npr", d.bytes());
    ui.answers = {Answer::Yes};
    EXPECT_EQ(nuendo::LOAD_NUENDO_MARKER(path), frame::Outcome::Failed);
    EXPECT_EQ(testing_support::DUMP_SESSION(), before);
    EXPECT_EQ(QUELLDATEINAME, "/old/session.edl");
    EXPECT_EQ(ui.fills, 0);
    // The question, then the one box of the refusal.
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_NE(ui.boxes[1].text.find(d.box), std::string::npos) << ui.boxes[1].text;
  }
}

// A path with no file fails before any parsing, keeps the session and names the path as offline.
TEST_F(NprCommand, AMissingFileIsOffline) {
  load_previous();
  const std::string before = testing_support::DUMP_SESSION();
  ui.answers = {Answer::Yes};
  EXPECT_EQ(nuendo::LOAD_NUENDO_MARKER(dir.file("none.npr")), frame::Outcome::Failed);
  EXPECT_EQ(testing_support::DUMP_SESSION(), before);
  ASSERT_FALSE(ui.panel0.empty());
  EXPECT_EQ(ui.panel0.back(), "file is offline: " + dir.file("none.npr"));
}

// Frame code 5 gives FRAMERATE 30 in the dump output.
TEST_F(NprCommand, TheSessionDumpOpensAProject) {
  NprBuilder b = two_markers();
  b.frame_code = 5;
  const std::string path = dir.write("p.npr", b.bytes());
  const testing_support::DumpRun run = testing_support::dump({"npr", path});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("SAMPLERATE=48000 FRAMERATE=30 "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("NAME=\"Scene 2\""), std::string::npos) << run.out;
  // The rates come from the project.
  EXPECT_EQ(testing_support::dump({"npr", path, "--rate", "44100"}).status, 2);
  // A refused project fails the run.
  const std::string bad = dir.write("bad.npr", "RIFF");
  // A 4-byte file holding only "RIFF" is refused, and the run exits with status 1.
  EXPECT_EQ(testing_support::dump({"npr", bad}).status, 1);
}

}  // namespace
