// The Nuendo XML writer on hand-built sessions: the id scheme, the track
// and clip walks and their filters, priorities, fade points, clip
// envelopes at their limits, the pool's names and frame sizes, progress
// and status, a cancel, two saves in a row, and bad input that must still
// give a document a strict reader reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "formats/edl/session_build.h"
#include "formats/nuendo/xml_vocabulary.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/ui_port.h"
#include "nuendo_fixture.h"
#include "nuendo_session.h"
#include "support/recording_ui.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"
#include "xml_check.h"

using namespace model;
using namespace nuendo;
using namespace testing_support;

namespace {

// The tests' unit for one second of positions and lengths; 2 * kSec is 96000, and kSec / 2 is
// 24000.
constexpr int64_t kSec = 48000;

// One `<obj class=... ID=...>` opening line of the document. `name` is empty when the line has no
// name attribute, and `line` is the zero-based index that lines_of gives.
struct Def {
  std::string cls, name;
  int64_t id;
  std::size_t line;
};
// One self-closing `<obj name=... ID=.../>` line. It keeps its line index so that a reference can
// be placed against the definitions around it.
struct Ref {
  std::string name;
  int64_t id;
  std::size_t line;
};

// Splits on '\n' only, so each obj tag must sit on its own line for the regexes below to see it.
// An empty document gives no lines, and a last line without a newline is still kept.
std::vector<std::string> lines_of(const std::string& doc) {
  std::vector<std::string> v;
  std::istringstream in(doc);
  for (std::string l; std::getline(in, l);) {
    // Drops the CR of a CRLF ending, because both regexes are anchored with `$` and would
    // otherwise fail on every line of a CRLF document.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    v.push_back(l);
  }
  return v;
}

std::vector<Def> definitions(const std::string& doc) {
  // Matches the whole line, so an obj tag with other text beside it is not counted. The optional
  // name group yields an empty m[2] when it is absent, and the ID may be negative.
  static const std::regex def(R"re(^ *<obj class="([^"]*)"(?: name="([^"]*)")? ID="(-?\d+)">$)re");
  std::vector<Def> v;
  const auto lines = lines_of(doc);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::smatch m;
    // `i` is the line index, so the defs come out in document order; IdsRiseInDocumentOrder relies
    // on that.
    if (std::regex_match(lines[i], m, def)) v.push_back({m[1], m[2], std::stoll(m[3]), i});
  }
  return v;
}

std::vector<Ref> references(const std::string& doc) {
  // A reference has name before ID and ends in "/>", so no definition line (ending ">") can match
  // here, and no reference can match the definition pattern.
  static const std::regex ref(R"re(^ *<obj name="([^"]*)" ID="(-?\d+)"/>$)re");
  std::vector<Ref> v;
  const auto lines = lines_of(doc);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::smatch m;
    if (std::regex_match(lines[i], m, ref)) v.push_back({m[1], std::stoll(m[2]), i});
  }
  return v;
}

// Counts occurrences including overlapping ones, because the search resumes one character past
// each hit: "aa" in "aaa" counts 2.
int count(const std::string& doc, const std::string& what) {
  int n = 0;
  for (std::size_t at = doc.find(what); at != std::string::npos; at = doc.find(what, at + 1)) ++n;
  return n;
}

// Each test runs in a fresh Nuendo session with a fixed source file name and its own temporary
// directory.
class NuendoWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    StartNuendoSession();
    QUELLDATEINAME = "/Users/editor/Reel 1.ptx";
  }
  // Ends the session that SetUp or a case loop started, so globals built by one test do not reach
  // the next.
  void TearDown() override { EndNuendoSession(); }

  // Writes the document and checks it strictly.
  std::string write(const std::string& name = "out.xml") {
    const std::string path = dir.file(name);
    // EXPECT rather than ASSERT: a failed write still reads back whatever was written and runs the
    // check, so both failures get reported.
    EXPECT_TRUE(WriteNuendoXml(path));
    const std::string doc = ReadFile(path);
    // Stored so that tests can query the values of the latest document through last.named(type,
    // name).
    last = CheckNuendoXml(doc);
    EXPECT_TRUE(last.ok) << last.error;
    return doc;
  }

  TempDir dir;
  // The result of the most recent strict check. Each call to write replaces it.
  XmlCheck last;
  const std::string media = "/Volumes/Media/";
};

// ---- ids -------------------------------------------------------------------------

TEST_F(NuendoWrite, IdsRiseInDocumentOrder) {
  // The project end is 10 s.
  PROJENDE = 10 * kSec;
  TRACKZEIGER t = BuildTrack("Dialog");
  EVENTZEIGER a = BuildClip(t, media + "a.wav", 0, 2 * kSec, 0, "a");
  // Clip a's fade-out of 4800 samples covers the 4800 samples by which b overlaps it, giving the
  // single crossfade that the CFNt check at the end expects.
  a->FADEOUT = 4800;
  a->FADEOUTSTAERKE = 100;
  EVENTZEIGER b = BuildClip(t, media + "b.wav", 2 * kSec - 4800, 4 * kSec, 0, "b");
  b->FADEIN = 4800;
  b->FADEINSTAERKE = 100;
  AddGain(t->GAINLISTE, 0, "-3");
  TRACKZEIGER v = BuildTrack("Picture");
  v->TYP = "VIDEO";
  BuildClip(v, media + "reel.mov", 0, kSec, 0, "reel")->TYP = "VIDEO";
  // Markers on both the marker list and the scene list; each list yields one MTrack carrying
  // MARKER_DEVICE_ID instead of a counted id.
  AddMarker(ANF_MARK_ZEIGER, 0, "one", 1);
  AddMarker(ANF_SCENE_ZEIGER, 0, "scene", 1);
  BuildSaveList();
  // Entry 3 of the save list is reel.mov's, so the pool holds two audio files and one video file.
  SaveFile(3)->TYP = "VIDEO";
  const std::string doc = write();
  const auto defs = definitions(doc);
  // Over ten definitions are required so that front(), defs[1] and back() are distinct objects.
  ASSERT_GT(defs.size(), 10u);

  EXPECT_EQ(defs.front().cls, "PArrangeSetup");
  EXPECT_EQ(defs.front().id, 300000001);
  // Counted definitions take 300000001, 300000002, ... in document order.
  int64_t want = XML_ID_START;
  // Pool clips follow their own sequence from 100000001 and are collected apart from the counted
  // ids.
  std::vector<int64_t> pool;
  int marker_devices = 0;
  for (const Def& d : defs) {
    if (d.cls == "PAudioClip" || d.cls == "PVideoClip") {
      pool.push_back(d.id);
      continue;
    }
    // The marker devices all share one fixed id, so they stay out of the rising sequence.
    if (d.id == MARKER_DEVICE_ID) {
      EXPECT_EQ(d.cls, "MTrack");
      ++marker_devices;
      continue;
    }
    EXPECT_EQ(d.id, ++want) << d.cls << " at line " << d.line;
  }
  EXPECT_EQ(marker_devices, 2);  // the Marker and the Scenes track
  EXPECT_EQ(pool, (std::vector<int64_t>{100000001, 100000002, 100000003}));
  // The pool comes right after the setup object, so the first pool clip is the second definition.
  EXPECT_EQ(defs[1].cls, "PAudioClip");
  EXPECT_EQ(defs.back().cls, "External Routing");
  // The last definition closes the counted sequence, and the global counter is left at that same
  // value after the write.
  EXPECT_EQ(defs.back().id, want);
  EXPECT_EQ(XML_ID_COUNTER, want);

  // References name definitions: pool clips, paths, streams, devices; CFNt
  // the next definition.
  auto defined = [&defs](int64_t id, const std::string& cls) {
    // True when some definition has exactly this id and class.
    return std::any_of(defs.begin(), defs.end(), [&](const Def& d) { return d.id == id && d.cls == cls; });
  };
  int cfnt = 0;
  for (const Ref& r : references(doc)) {
    // Only these reference names are checked against a class; any other name maps to "" and is
    // skipped.
    const std::string want_cls = r.name == "AudioClip"                 ? "PAudioClip"
                                 : r.name == "Node"                    ? "PVideoClip"
                                 : r.name == "FPath" || r.name == "Path" ? "FNPath"
                                 : r.name == "Stream"                  ? "AudioFile"
                                 : r.name == "Track Device"            ? "MAutomationTrack"
                                                                       : "";
    if (!want_cls.empty()) {
      EXPECT_TRUE(defined(r.id, want_cls)) << r.name << " " << r.id;
    }
    if (r.name == "CFNt") {
      ++cfnt;
      // Since defs are in line order, this finds the first definition after the reference, which a
      // CFNt must point to.
      const auto next = std::find_if(defs.begin(), defs.end(), [&r](const Def& d) { return d.line > r.line; });
      ASSERT_NE(next, defs.end());
      EXPECT_EQ(next->id, r.id);
      EXPECT_EQ(next->cls, "MAudioEvent");
    }
  }
  // One crossfade in the session, so exactly one CFNt.
  EXPECT_EQ(cfnt, 1);
}

// ---- walks -----------------------------------------------------------------------

// Tracks without a kind (as the lists without track kinds load them, with
// STEREOSPLIT where they play multichannel files) are audio tracks like
// any other; only the channel tracks of a Pro Tools multichannel track are
// passed over, as their head plays the multichannel file.
TEST_F(NuendoWrite, TrackWalkPassesOverChannelTracksOnly) {
  // One track to build. A row with a nonzero channel_of_head is a channel track of a head whose
  // channel_index gives its channel count.
  struct Row {
    const char *name, *typ;
    bool selected, split;
    int channel_index, channel_of_head;
  };
  struct Case {
    const char* what;
    std::vector<Row> rows;
    std::vector<std::string> written;
  };
  // Case 1 drops only the unselected B and D. Case 2 keeps the heads with channel_index 1 and 5
  // and drops their six channel rows. Case 3 shows that a head without its channel track does not
  // take the mono track behind it as one.
  const Case cases[] = {
      {"selection, tracks without a kind on multichannel files",
       {{"A", "AUDIO", true, false, 0, 0},
        {"B", "AUDIO", false, false, 0, 0},
        {"C", "", true, true, 0, 0},
        {"D", "AUDIO", false, false, 0, 0},
        {"E", "", true, true, 0, 0},
        {"F", "", true, true, 0, 0},
        {"G", "AUDIO", true, false, 0, 0},
        {"H", "", true, true, 0, 0}},
       {"A", "C", "E", "F", "G", "H"}},
      {"a stereo and a 5.1 track with their channel tracks, mono tracks behind",
       {{"St", "AUDIO", true, true, 1, 0},
        {"St", "AUDIO", true, true, 0, 2},
        {"Mono", "AUDIO", true, false, 0, 0},
        {"Surround", "AUDIO", true, true, 5, 0},
        {"Surround", "AUDIO", true, true, 0, 2},
        {"Surround", "AUDIO", true, true, 0, 3},
        {"Surround", "AUDIO", true, true, 0, 4},
        {"Surround", "AUDIO", true, true, 0, 5},
        {"Surround", "AUDIO", true, true, 0, 6},
        {"Last", "AUDIO", true, false, 0, 0}},
       {"St", "Mono", "Surround", "Last"}},
      {"a mono track behind a stereo track whose channel track is gone",
       {{"St", "AUDIO", true, true, 1, 0}, {"Mono", "AUDIO", true, false, 0, 0}},
       {"St", "Mono"}},
  };
  // SetUp runs once per test, so each case ends the previous session and starts again by hand.
  for (const Case& c : cases) {
    EndNuendoSession();
    SetUp();
    for (const Row& r : c.rows) {
      TRACKZEIGER t = BuildTrack(r.name);
      t->TYP = r.typ;
      t->SELECTED = r.selected;
      t->STEREOSPLIT = r.split;
      t->CHANNELINDEX = static_cast<uint8_t>(r.channel_index);
      t->CHANNELOFHEAD = static_cast<uint8_t>(r.channel_of_head);
    }
    write();
    // The track names of the list nodes (the device repeats them as String).
    EXPECT_EQ(last.named("string", "String"), c.written) << c.what;
  }
}

// "short" lies wholly under "long" (0 to kSec against 0 to 2 kSec), and "unused" sits alone from 3
// to 4 s.
TEST_F(NuendoWrite, ClipFilters) {
  TRACKZEIGER t = BuildTrack("T");
  BuildClip(t, media + "a.wav", 0, kSec, 0, "short");
  BuildClip(t, media + "a.wav", 0, 2 * kSec, 0, "long");
  EVENTZEIGER unused = BuildClip(t, media + "a.wav", 3 * kSec, 4 * kSec, 0, "unused");
  BuildSaveList();
  // Set after BuildSaveList, so the save list is built while the clip still counts as used.
  unused->USED = 0;
  write();
  EXPECT_EQ(last.named("string", "Description"), (std::vector<std::string>{"short", "long", "unused"}));
  // With both flags on, only "long" is left: "short" is covered by it, and "unused" has USED 0.
  EDIT_CLEAR = true;
  EXPORT_ONLY_USED_FILES = true;
  write();
  EXPECT_EQ(last.named("string", "Description"), (std::vector<std::string>{"long"}));
}

TEST_F(NuendoWrite, PoolFilterAndNames) {
  TRACKZEIGER t = BuildTrack("T");
  BuildClip(t, media + "take.aiff", 0, kSec, 0);
  BuildClip(t, media + "take1", kSec, 2 * kSec, 0);
  BuildClip(t, media + "Loud.WAV", 2 * kSec, 3 * kSec, 0);
  BuildSaveList();
  // SetFormat(file, length, channels, bits): entry 1 is stereo 24-bit and entry 2 is mono 16-bit.
  // Entry 3 keeps its defaults.
  SetFormat(SaveFile(1), kSec, 2, 24);
  SetFormat(SaveFile(2), kSec, 1, 16);
  SaveFile(3)->USED = 0;  // an unused file without references
  SaveFile(3)->REFCOUNT = 0;
  write();
  // The pool clip's name loses only the extension.
  const auto names = last.named("string", "Name");
  // "take.aiff" gives the pool name "take"; the name "take" appears nowhere else.
  EXPECT_EQ(std::count(names.begin(), names.end(), "take"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "take1"), 2);  // clip name and file name
  // The type comes from the extension in lower case ("WAV" gives "wav"), and a file without an
  // extension gives "".
  EXPECT_EQ(last.named("string", "DosType"), (std::vector<std::string>{"aiff", "", "wav"}));
  // Bytes per sample frame.
  EXPECT_EQ(last.named("int", "Frame Size"), (std::vector<std::string>{"6", "2", "0"}));
  // Frame size is channels times bits / 8: 2 × 24 / 8 = 6 and 1 × 16 / 8 = 2. The third file shows
  // 0 while its sample size is the default 24.
  EXPECT_EQ(last.named("int", "Sample Size"), (std::vector<std::string>{"24", "16", "24"}));
  // The third file has USED and REFCOUNT both 0, so this filter leaves two pool entries.
  EXPORT_ONLY_USED_FILES = true;
  write();
  EXPECT_EQ(last.named("string", "DosType"), (std::vector<std::string>{"aiff", ""}));
}

// ---- events ----------------------------------------------------------------------

TEST_F(NuendoWrite, PriorityRule) {
  // Clip a spans 0 to kSec and clip b starts at next_in. `first` and `second` are their
  // priorities, and `want` is a's written priority.
  struct Case {
    int64_t next_in;
    int32_t first, second, fadeout;
    const char* want;
    const char* typ;
  };
  // Only case 1 keeps a's own priority 5. Every case writes 1 for b.
  const Case cases[] = {
      {kSec / 2, 5, 2, 0, "5", "AUDIO"},  // over a lower clip: its own priority
      {kSec / 2, 5, 2, 100, "1", "AUDIO"},  // with a fade-out: 1
      {kSec, 5, 2, 0, "1", "AUDIO"},      // the next starts where it ends
      {kSec / 2, 2, 5, 0, "1", "AUDIO"},  // the next is higher
      {kSec / 2, 5, 2, 0, "1", "FX"},     // not an audio track
  };
  for (const Case& c : cases) {
    // Clears the session globals between cases, since a fixture session runs only once per test.
    RESET_VARIABLEN();
    TRACKZEIGER t = BuildTrack("T");
    t->TYP = c.typ;
    EVENTZEIGER a = BuildClip(t, media + "a.wav", 0, kSec, 0, "a");
    a->set_extra().PRIORITY = c.first;
    a->FADEOUT = c.fadeout;
    // Clip b's priority is set through set_extra(). It always comes out as 1 at the check below.
    BuildClip(t, media + "a.wav", c.next_in, 2 * kSec, 0, "b")->set_extra().PRIORITY = c.second;
    BuildSaveList();
    write();
    EXPECT_EQ(last.named("int", "Priority"), (std::vector<std::string>{c.want, "1"})) << c.next_in << c.typ;
  }
}

TEST_F(NuendoWrite, FadePoints) {
  // One fade on a clip from kSec to 2 kSec. x and y are the expected points, and cls is the one
  // interpolator class the document should hold.
  struct Case {
    bool fade_in;
    int32_t length, strength;
    const char* curve;
    bool crossfade;
    const char* cls;
    std::vector<std::string> x, y;
  };
  // Strength 0 gives a straight two-point spline. A crossfade at strength 100 gives three
  // equal-power points (y 0.7071 at the middle). A lone fade at strength 100 gives quarter-sine
  // points: 0.3827, 0.7071 and 0.9239 at a quarter, half and three quarters. "*default2" gives
  // 0.1464, 0.5 and 0.8536. The fade-out X values are whole numbers: 1001 / 4 comes out as 250.
  const std::vector<Case> cases = {
      {true, 1000, 0, "\"*default\"", true, "MFramedSpline", {"0", "1000"}, {"0", "1"}},
      {true, 1000, 100, "\"*default\"", true, "MEqualPowerInterpolator",
       {"0", "500.000000000000000", "1000"}, {"0", "0.707106781186548", "1"}},
      {true, 1000, 100, "\"*default\"", false, "MFramedSpline",
       {"0", "250.000000000000000", "500.000000000000000", "750.000000000000000", "1000"},
       {"0", "0.382683432365090", "0.707106781186548", "0.923879532511287", "1"}},
      {true, 8, 100, "\"*default2\"", true, "MFramedSpline",
       {"0", " 2.000000000000000", " 4.000000000000000", " 6.000000000000000", "8"},
       {"0", "0.146446609406726", "0.500000000000000", "0.853553390593274", "1"}},
      {false, 1001, -50, "\"*default2\"", false, "MFramedSpline",
       {"0", "250", "500", "750", "1001"}, {"1", "0.705000000000000", "0.500000000000000", "0.302000000000000", "0"}},
      {false, 1001, 100, "\"*default\"", true, "MEqualPowerInterpolator",
       {"0", "500", "1001"}, {"1", "0.707106781186548", "0"}},
      // Another curve name is taken as "*default".
      {false, 400, 100, "\"*linear\"", true, "MEqualPowerInterpolator", {"0", "200", "400"},
       {"1", "0.707106781186548", "0"}},
  };
  for (const Case& c : cases) {
    RESET_VARIABLEN();
    TRACKZEIGER t = BuildTrack("T");
    // The neighbour that makes the crossfade.
    if (c.fade_in && c.crossfade) BuildClip(t, media + "a.wav", 0, kSec + 10, 0, "before");
    // The neighbour built just before this line ends 10 samples into this clip (kSec + 10), which
    // makes the fade-in a crossfade.
    EVENTZEIGER e = BuildClip(t, media + "a.wav", kSec, 2 * kSec, 0, "clip");
    // Starts 10 samples before this clip ends, making the fade-out a crossfade.
    if (!c.fade_in && c.crossfade) BuildClip(t, media + "a.wav", 2 * kSec - 10, 3 * kSec, 0, "after");
    (c.fade_in ? e->FADEIN : e->FADEOUT) = c.length;
    (c.fade_in ? e->FADEINSTAERKE : e->FADEOUTSTAERKE) = c.strength;
    (c.fade_in ? e->FADEINKURVE : e->FADEOUTKURVE) = c.curve;
    BuildSaveList();
    const std::string doc = write();
    EXPECT_EQ(last.named("float", "X"), c.x) << c.length << " " << c.strength;
    EXPECT_EQ(last.named("float", "Y"), c.y) << c.length << " " << c.strength;
    // XMax is the fade length, written as an integer.
    EXPECT_EQ(last.named("float", "XMax"), std::vector<std::string>{std::to_string(c.length)});
    // Exactly one object of the expected interpolator class per case.
    EXPECT_EQ(count(doc, std::string("class=\"") + c.cls + "\""), 1) << c.cls;
  }
}

TEST_F(NuendoWrite, EnvelopeLimits) {
  TRACKZEIGER t = BuildTrack("T");
  // Three equal positions come out rising; the session keeps them.
  EVENTZEIGER a = BuildClip(t, media + "a.wav", 0, kSec, 0, "equal");
  // Three points at 1000 are written at 1000, 1001 and 1002 as -1, -2 and -3 dB (0.891, 0.794,
  // 0.708). The curve gets an extra first point at 0 and an end point at the file length of 96000,
  // both repeating the nearest value.
  for (const char* v : {"-1", "-2", "-3"}) AddGain(a->ENVELOPE, 1000, v);
  // An offline file: its largest source out ends the curve.
  EVENTZEIGER b = BuildClip(t, media + "offline.wav", kSec, 2 * kSec, 0, "offline");
  AddGain(b->ENVELOPE, 0, "0");
  // At 48000 the written curve holds the -6 value; the -9 point at the end position does not
  // appear.
  AddGain(b->ENVELOPE, 47999, "-6");
  AddGain(b->ENVELOPE, 48000, "-9");
  // No file, no length, a first point beyond the file: no curve.
  EVENTZEIGER c = BuildClip(t, media + "a.wav", 3 * kSec, 4 * kSec, 0, "no file");
  // Clip c gets DATEIID 0 below, so it has no file in the save list and writes no curve.
  AddGain(c->ENVELOPE, 0, "0");
  EVENTZEIGER d = BuildClip(t, media + "empty.wav", 4 * kSec, 5 * kSec, 0, "no length");
  AddGain(d->ENVELOPE, 0, "0");
  // Its only point at 2 kSec is not inside its 96000-sample file, so this clip writes no curve.
  EVENTZEIGER e = BuildClip(t, media + "a.wav", 5 * kSec, 6 * kSec, 0, "beyond");
  AddGain(e->ENVELOPE, 2 * kSec, "0");
  BuildSaveList();
  // File 1 is 2 kSec long, which places the end point of the curve of "equal" at 96000.
  SetFormat(SaveFile(1), 2 * kSec, 1, 24);
  SaveFile(2)->LENGTH = 0;
  SaveFile(2)->FILE->MAXRECOUT = kSec;
  SaveFile(3)->LENGTH = 0;
  SaveFile(3)->FILE->MAXRECOUT = 0;
  // Set after BuildSaveList, so the save list still holds a.wav for the other clips.
  c->DATEIID = 0;

  const std::string doc = write();
  // Only "equal" and "offline" get a curve.
  EXPECT_EQ(count(doc, "class=\"MLinearInterpolator\""), 2);
  // The extra first point of "equal" is written as "0", while b's real point at 0 keeps fifteen
  // decimals.
  EXPECT_EQ(last.named("float", "X"),
            (std::vector<std::string>{"0", "1000.000000000000000", "1001.000000000000000", "1002.000000000000000",
                                      "96000.000000000000000", "0.000000000000000", "47999.000000000000000",
                                      "48000.000000000000000"}));
  EXPECT_EQ(last.named("float", "Y"),
            (std::vector<std::string>{"0.8912509381", "0.8912509381", "0.7943282347", "0.7079457844",
                                      "0.7079457844", "1.0000000000", "0.5011872336", "0.5011872336"}));
  // The rising positions exist only in the output; the session keeps all three points at 1000.
  for (GAINZEIGER g = a->ENVELOPE; g != nullptr; g = g->NEXT) EXPECT_EQ(g->POSITION, 1000);
  // The envelopeless attributes members still stand for the clips with points.
  // (and the audio track's own one)
  EXPECT_EQ(count(doc, "<member name=\"Additional Attributes\">"), 6);
}

TEST_F(NuendoWrite, LongEnvelope) {
  TRACKZEIGER t = BuildTrack("T");
  EVENTZEIGER a = BuildClip(t, media + "a.wav", 0, kSec, 0, "long");
  // 100000 points every 3 samples, from 5 to 300002, alternating 0 and -6 dB.
  for (int i = 0; i < 100000; ++i) AddGain(a->ENVELOPE, 5 + i * 3, i % 2 ? "-6" : "0");
  BuildSaveList();
  // A 600 s file, so every point lies inside it. The first point at 5 makes the writer add one at
  // 0.
  SetFormat(SaveFile(1), 600 * kSec, 1, 24);
  write();
  // The extra first point, the points, the end point.
  EXPECT_EQ(last.named("float", "Y").size(), 100002u);
}

// ---- automation and setup ----------------------------------------------------------

TEST_F(NuendoWrite, VolumeMaxAlwaysAnnouncedAndSetByVolumePoints) {
  TRACKZEIGER t = BuildTrack("T");
  write();
  // VolumeMax is written even for a track with no volume points, yet the global flag stays false.
  EXPECT_EQ(last.named("int", "VolumeMax"), std::vector<std::string>{"1"});
  EXPECT_FALSE(XML_VOLUMEMAX);
  AddGain(t->GAINLISTE, 0, "0");
  // With automation saving off, a volume point does not set the flag.
  SAVE_AUTOMATION_DATA = false;
  write();
  EXPECT_FALSE(XML_VOLUMEMAX);
  SAVE_AUTOMATION_DATA = true;
  write();
  EXPECT_TRUE(XML_VOLUMEMAX);
  // The 0 dB point is written as this value.
  EXPECT_EQ(last.named("float", "Value"), std::vector<std::string>{"0.7482222915"});
  // Two ids separate the two automation parameters: the pan lane's event and node.
  EXPECT_EQ(AUTOMATION_PARAMETER_2, AUTOMATION_PARAMETER + 3);  // the pan lane's event and node lie between
}

TEST_F(NuendoWrite, RoutingAndSetupValues) {
  // An offset of 3600 s is written as the first Time value.
  OFFSET = 3600 * kSec;
  PROJSTART = kSec;
  PROJENDE = 91 * kSec;
  PHYSOUTPUT = 12;
  PT5_FRAMERATE = FRAME_TYPE(30);
  PROJECT_BITRATE = 16;
  write();
  // The project length is PROJENDE minus PROJSTART: 91 s − 1 s = 90 s, the second Time value.
  EXPECT_EQ(PROJECTLENGTH, 90 * kSec);
  EXPECT_EQ(last.named("float", "Time"), (std::vector<std::string>{"3600.000000000000000", "90.000000000000000"}));
  EXPECT_EQ(last.named("int", "FrameType"), std::vector<std::string>{"5"});
  EXPECT_EQ(last.named("int", "SampleSize"), std::vector<std::string>{"16"});
  EXPECT_EQ(last.named("int", "Bus UID"), std::vector<std::string>{"12"});
  // Set back by hand because this global is assigned directly in the test.
  PHYSOUTPUT = 0;
}

// ---- window ------------------------------------------------------------------------

TEST_F(NuendoWrite, ProgressAndStatus) {
  RecordingUi ui;
  TRACKZEIGER t = BuildTrack("Dialog");
  BuildClip(t, media + "a.wav", 0, kSec, 0, "a");
  BuildClip(t, media + "b.wav", kSec, 2 * kSec, 0, "b");
  AddMarker(ANF_MARK_ZEIGER, 0, "m", 1);
  BuildSaveList();
  // Tracks and clips the session's counters do not know of.
  CLIPANZAHL = 1;
  // Drops what building the session recorded, so only the write's own messages and pumps are
  // counted.
  ui.panel0.clear();
  ui.pumps = 0;
  write();
  ASSERT_FALSE(ui.progress_values.empty());
  for (int p : ui.progress_values) {
    EXPECT_GE(p, 0);
    EXPECT_LE(p, 100);
  }
  const std::vector<std::string> want = {"write audio list a.wav", "write audio list b.wav", "write track: 1 Dialog",
                                         "write track Dialog write ID: 1", "write track Dialog write ID: 2",
                                         "write Marker tracks..."};
  // One message per file, the track, each clip id and the marker tracks, in that order.
  EXPECT_EQ(ui.panel0, want);
  // Once per file, track, clip and marker track.
  EXPECT_EQ(ui.pumps, 6);
  // The writer repaints once per document.
  EXPECT_EQ(ui.repaints, 1);
  // With a clip count of 0, progress still ends at 100.
  CLIPANZAHL = 0;
  ui.progress_values.clear();
  write();
  EXPECT_EQ(ui.progress_values.back(), 100);
}

TEST_F(NuendoWrite, CancelStopsTheDocument) {
  RecordingUi ui;
  TRACKZEIGER t = BuildTrack("Dialog");
  for (int i = 0; i < 5; ++i) BuildClip(t, media + "a.wav", i * kSec, (i + 1) * kSec, 0);
  BuildSaveList();
  // Requests a cancel at the fourth pump, after the two files and the track and while the clips
  // are being written.
  ui.on_pump = [](int n) {
    if (n == 4) CANCEL_REQUESTED = true;
  };
  OutFile f;
  ASSERT_TRUE(f.create(dir.file("cancel.xml")));
  // The cancel surfaces as a Cancelled exception out of the writer rather than as a return value.
  EXPECT_THROW(nuendo::WRITE_NUENDO_XML(f), Cancelled);
  // Throws away the partial document.
  f.discard();
  // The next document starts afresh.
  ui.on_pump = nullptr;
  // write() requires this document to pass the strict check, so no state from the cancelled run
  // may spoil it.
  write();
}

// ---- two saves -------------------------------------------------------------------

TEST_F(NuendoWrite, TwoSavesGiveTheSameBytes) {
  // Automatic fades on; the first save gives clip a a fade-in that stays in the session.
  AUTOFADE = true;
  TRACKZEIGER t = BuildTrack("Dialog");
  // Clip a is built with a source offset of kSec.
  EVENTZEIGER a = BuildClip(t, media + "a.wav", kSec, 3 * kSec, kSec, "a");
  AddGain(a->ENVELOPE, 1000, "-3");
  AddGain(a->ENVELOPE, 1000, "-6");
  BuildClip(t, media + "b.wav", 4 * kSec, 5 * kSec, 0, "no path");
  AddGain(t->GAINLISTE, 0, "-3");
  // An empty marker name, which the save replaces with "Empty Marker".
  AddMarker(ANF_MARK_ZEIGER, 0, "", 1);
  BuildSaveList();
  SetFormat(SaveFile(1), 10 * kSec, 1, 24);
  // File 2 without a path; the save leaves "dummy.wav" in its place.
  SaveFile(2)->PFAD.clear();

  // Session dumps before and after each save: the first save may change the session, and the
  // second must change nothing.
  const std::string before = DUMP_SESSION();
  const std::string first = write("first.xml");
  const std::string after_first = DUMP_SESSION();
  const std::string second = write("second.xml");
  // Byte-identical documents, so nothing the first save leaves behind alters the second.
  EXPECT_EQ(first, second);
  EXPECT_EQ(DUMP_SESSION(), after_first);

  // What the first save left in the session: the automatic fades, the
  // marker's name and XML_VOLUMEMAX, nothing else.
  const auto was = lines_of(before), is = lines_of(after_first);
  // The dumps are compared line by line, so the first save must not add or remove lines.
  ASSERT_EQ(was.size(), is.size());
  for (std::size_t i = 0; i < was.size(); ++i) {
    if (was[i] == is[i]) continue;
    // The kind is the dump line's first word.
    const std::string kind = is[i].substr(0, is[i].find(' '));
    EXPECT_TRUE(kind == "clip" || kind == "marker" || kind == "session") << is[i];
  }
  // AUTOFADE has set a fade-in.
  EXPECT_NE(a->FADEIN, 0);
  EXPECT_EQ(ANF_MARK_ZEIGER->NAME, "Empty Marker");
  EXPECT_TRUE(XML_VOLUMEMAX);
  EXPECT_NE(after_first.find("XML_VOLUMEMAX=1"), std::string::npos);
  EXPECT_EQ(SaveFile(2)->PFAD, "dummy.wav");
  EXPECT_EQ(a->ENVELOPE->NEXT->POSITION, 1000);
}

// ---- bad input -------------------------------------------------------------------

TEST_F(NuendoWrite, BadValuesStillMakeADocument) {
  // A sample rate of 0.
  SAMPLERATE = 0;  // refused by the save; the writer must not divide by it
  TRACKZEIGER t = BuildTrack("");
  t->FORMAT = "";
  // Clip a has an empty name, a text gain and fades outside the usual ranges.
  EVENTZEIGER a = BuildClip(t, media + "x.wav", 0, kSec, 0, "");
  a->GAIN = "loud";
  a->FADEIN = 5 * kSec;  // longer than the clip
  a->FADEINSTAERKE = 3000;
  a->FADEOUT = -5;
  a->FADEOUTSTAERKE = -250;
  // Non-numeric or out-of-range values for envelope, gain, pan and mute.
  AddGain(a->ENVELOPE, 10, "x");
  AddGain(t->GAINLISTE, 0, "1e999");
  AddPan(t->PANLISTE, 0, "left");
  AddMute(t->MUTELISTE, 0, "<1>");
  BuildSaveList();
  // A file with no channels, a type of "OTHERS" and no path.
  SaveFile(1)->CHANNELS = 0;
  SaveFile(1)->TYP = "OTHERS";
  SaveFile(1)->PFAD.clear();
  a->DATEIID = 0;  // a clip whose file the save list does not hold
  write();
  // Written values: the "1e999" gain comes out as 0.7482222915, the "left" pan as 0.5, and the
  // mute value "<1>" comes back as text.
  EXPECT_EQ(last.named("float", "Value"), (std::vector<std::string>{"0.7482222915", "0.500000000000000", "<1>"}));
  // Index 0 is the track's Start and index 1 is the event's.
  EXPECT_EQ(last.named("float", "Start").at(1), " 0.000000000000000");  // the event, after the track
}

TEST_F(NuendoWrite, TextValuesComeBackExactly) {
  // Names with XML special characters, quotes, a double hyphen, whitespace and line breaks, an
  // embedded NUL, control bytes, an empty name, multi-byte UTF-8 and "]]>".
  const std::vector<std::string> names = {
      "A&B", "<tag>", "say \"hi\"", "it's", "My--Mix", "tab\there", "line\r\nbreak", std::string("nul\0byte", 8),
      "\x01\x02\x1f", "", "  blank", "\xC3\xA4\xC3\xB6\xC3\xBC \xE2\x82\xAC \xF0\x9F\x8E\xAC", "]]>", "&amp;"};
  for (const std::string& n : names) {
    TRACKZEIGER t = BuildTrack(n);
    BuildClip(t, "/Volumes/" + n + "/" + n + ".wav", 0, kSec, 0, n);
    AddMarker(ANF_MARK_ZEIGER, 0, n.empty() ? "x" : n, 1)->DIALOG = n;
  }
  // A source name with a double hyphen and a control byte; no log message may result.
  QUELLDATEINAME = "/Users/x/My--Mix\x01.ptx";
  BuildSaveList();
  write();
  std::vector<std::string> want;
  for (std::string n : names) {
    // Control bytes below 0x20 other than tab, CR and LF are dropped: "nul\0byte" gives "nulbyte"
    // and "\x01\x02\x1f" gives "".
    std::erase_if(n, [](char ch) { return static_cast<unsigned char>(ch) < 0x20 && ch != '\t' && ch != '\r' && ch != '\n'; });
    want.push_back(n);
  }
  EXPECT_EQ(last.named("string", "String"), want);
  EXPECT_EQ(last.named("string", "Description"), want);
  EXPECT_EQ(last.named("string", "User:STR_MADialog"), want);
  // Writing these names logs nothing.
  EXPECT_TRUE(LOGMESSAGES.empty());
}

// The document is UTF-8 whatever the bytes of the names: a byte that begins
// no UTF-8 character is taken as Windows-1252 (Latin-1), in either mode of
// the line writer.
TEST_F(NuendoWrite, ForeignBytesBecomeUtf8) {
  // Each mode of the line writer gets a fresh session and log.
  for (const bool utf : {false, true}) {
    SCOPED_TRACE(utf);
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    UTF_DECODE = utf;
    BuildTrack("Caf\xE9");               // a Latin-1 byte
    BuildTrack("\x8A" "koda \xC3\xA9");  // S with caron, and UTF-8 kept
    const std::string path = dir.file("foreign.xml");
    ASSERT_TRUE(WriteNuendoXml(path));
    const std::string doc = ReadFile(path);
    // The Latin-1 byte 0xE9 comes out as the UTF-8 pair C3 A9.
    EXPECT_NE(doc.find("value=\"Caf\xC3\xA9\""), std::string::npos);
    EXPECT_NE(doc.find("value=\"\xC5\xA0koda \xC3\xA9\""), std::string::npos);
    // The converted document must still pass the strict check.
    const XmlCheck check = CheckNuendoXml(doc);
    EXPECT_TRUE(check.ok) << check.error;
    EXPECT_TRUE(LOGMESSAGES.empty());
  }
}

}  // namespace
