// Damage in a Nuendo XML track archive that a copy, a transfer or a hand
// edit leaves: a stray byte in each gap between two tags of this program's
// own save of a small list (three tracks of clips on media made by sox,
// fades, gains, fader, pan and mute automation, markers), and a damaged
// class in each object that holds a track, a clip or a marker. The reader
// passes a stray byte over and reads every element whole; whatever a load
// loses is told, with what the elements it could not read held.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../edl/adl_text.h"
#include "formats/nuendo/xml_read.h"
#include "model/konstanten.h"
#include "nuendo_fixture.h"
#include "support/media_tools.h"
#include "support/recording_ui.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

using namespace model;
using namespace testing_support;

namespace {

// The dump of the session without its message lines (a load that tells
// damage holds one more message than a clean load, and nothing else).
std::string dump_without_messages() {
  std::string out;
  for (const char* kind : {"session", "track", "clip", "envelope", "gain", "mute", "pan", "file", "marker",
                                  "scene"})
    for (const std::string& line : LINES_OF(DUMP_SESSION(), kind)) out += line + "\n";
  return out;
}

// The message of the damaged places, "" when the load told none.
std::string damage_message() {
  for (const std::string& m : LOGMESSAGES)
    if (m.find("damaged places passed over") != std::string::npos) return m;
  return "";
}

// What a load of doc gives: whether it was read, the dump and what it told.
struct Loaded {
  bool ok;
  std::string dump, told;
  std::size_t boxes;
};

class NuendoDamage : public ::testing::Test {
 protected:
  void SetUp() override {
    StartNuendoSession();
    // The list: three tracks on two files, fades, gains, automation of
    // every kind and two markers, saved by this program as a track archive.
    const std::string a = dir.file("take a.wav"), b = dir.file("take b.wav");
    for (const std::string& f : {a, b})
      ASSERT_TRUE(sox({"-n", "-r", "48000", "-b", "24", "-c", "1", f, "synth", "6", "sine", "300"}))
          << "sox is needed";
    Adl adl;
    adl.bit_depth = "24";
    adl.tracks = {"Dialog", "Music", "FX"};
    adl.sources = {Adl::source(1, "URL:file://localhost/" + a), Adl::source(2, "URL:file://localhost/" + b)};
    adl.events = {Adl::event(1, 1, "1", "00.00.00.00/0000", "00.00.00.00/0000", "00.00.02.00/0000",
                             {"(Infade)  00.00.00.10/0000  LIN _ _ _", "(Gain)  _       -3.00",
                              "(Rem)  NAME  \"line 1\""}),
                  Adl::event(2, 2, "2", "00.00.01.00/0000", "00.00.01.00/0000", "00.00.04.00/0000",
                             {"(Outfade)  00.00.00.05/0000  LIN _ _ _"}),
                  Adl::event(3, 1, "3", "00.00.02.00/0000", "00.00.02.00/0000", "00.00.03.00/0000", {}, "M")};
    adl.markers = {"00.00.01.00/0000       \"Scene 1\"", "00.00.03.00/0000       \"Scene 2\""};
    adl.fader = {"(FP)  1  00.00.01.00/0000      -6.00", "(FP)  1  00.00.02.00/0000      -2.00"};
    adl.pan = {"(PP)  2  00.00.01.00/0000  +25"};
    adl.mute = {"(MP)        3        00.00.01.00/0000        1"};
    const std::string list = dir.write("reel.adl", adl.text());
    const DumpRun saved = dump({"aes31", list, "--answer", "yes", "--set", "export_Only_Used_Files=0", "--save",
                                "nuendo", dir.file("reel.xml")});
    ASSERT_EQ(saved.status, 0) << saved.err;
    doc = ReadFile(dir.file("reel.xml"));
    ASSERT_FALSE(doc.empty());
    StartNuendoSession();
    clean = load(doc);
    ASSERT_TRUE(clean.ok);
    ASSERT_EQ(clean.told, "");
    ASSERT_EQ(COUNT_IN(clean.dump, "\ntrack "), 3) << clean.dump;
    ASSERT_EQ(COUNT_IN(clean.dump, "\nclip "), 3) << clean.dump;
    ASSERT_EQ(COUNT_IN(clean.dump, "\nmarker "), 2) << clean.dump;
  }
  void TearDown() override { EndNuendoSession(); }

  Loaded load(const std::string& bytes) {
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    ui.boxes.clear();
    const bool ok = nuendo::READ_NUENDO_XML(bytes);
    return {ok, dump_without_messages(), damage_message(), ui.boxes.size()};
  }

  TempDir dir;
  RecordingUi ui;
  std::string doc;
  Loaded clean;
};

// The gaps between two tags of the root's content: after each ">" that
// only blanks and line ends part from the next "<".
struct Gap {
  std::size_t at;       // where the stray byte goes (right before the "<")
  bool leaf;            // between an element's opening tag and its own closing tag
};

std::vector<Gap> gaps(const std::string& doc) {
  std::vector<Gap> v;
  const std::size_t root = doc.find("<tracklist");
  const std::size_t end = doc.rfind("</tracklist>");
  std::size_t prev_open = std::string::npos;  // where the tag before the gap begins
  for (std::size_t lt = doc.find('<', root); lt != std::string::npos && lt <= end; lt = doc.find('<', lt + 1)) {
    if (prev_open != std::string::npos) {
      const std::size_t gt = doc.rfind('>', lt);
      if (gt != std::string::npos && gt > prev_open &&
          doc.find_first_not_of(" \t\r\n", gt + 1) == lt) {
        const bool opening = doc[prev_open + 1] != '/' && doc[prev_open + 1] != '?' && doc[prev_open + 1] != '!' &&
                             doc[gt - 1] != '/';
        v.push_back({lt, opening && doc[lt + 1] == '/'});
      }
    }
    prev_open = lt;
  }
  return v;
}

// A stray byte in every gap: the load reads every element whole, so the
// session is the clean one, and the bytes are told once, counted, with the
// first place, except those that stand as the text of an element that
// holds nothing else. The gaps are taken in rounds (every eighth gap in
// one document), each gap with one of the bytes that could end or begin a
// tag or a value, or none a tag holds.
TEST_F(NuendoDamage, AStrayByteBetweenTagsIsPassedOverAndTold) {
  const std::vector<Gap> all = gaps(doc);
  ASSERT_GT(all.size(), 100u);
  const char kinds[] = {'`', '<', '>', '"', '\0', '&', '\xFF', 'x'};
  constexpr std::size_t kRounds = 8;
  std::size_t hit = 0;
  for (std::size_t round = 0; round < kRounds; ++round) {
    std::string bytes = doc;
    int damaged = 0;
    std::size_t first = std::string::npos;
    // From the end back, so each gap's offset holds while bytes go in.
    for (std::size_t i = all.size(); i-- > 0;) {
      if (i % kRounds != round) continue;
      const char stray = kinds[(i / kRounds) % sizeof kinds];
      bytes.insert(all[i].at, 1, stray);
      ++hit;
      if (all[i].leaf && stray != '<' && stray != '\0') continue;
      ++damaged;
      first = all[i].at;
    }
    SCOPED_TRACE("round " + std::to_string(round));
    const Loaded got = load(bytes);
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.boxes, 0u);
    EXPECT_EQ(got.dump, clean.dump);
    ASSERT_GT(damaged, 0);
    EXPECT_EQ(got.told.rfind("Loading: " + std::to_string(damaged) +
                                 " damaged places passed over, what they held may be lost; the first at byte " +
                                 std::to_string(first) + ": ",
                             0),
              0u)
        << got.told;
  }
  EXPECT_EQ(hit, all.size());
}

// A backtick before one of the first twelve closing tags of the list's
// items, each alone: every track, clip and marker is read.
TEST_F(NuendoDamage, ABacktickBeforeAnItemsClosingTagLosesNothing) {
  int n = 0;
  for (std::size_t at = doc.find("</item>"); at != std::string::npos && n < 12; at = doc.find("</item>", at + 1), ++n) {
    SCOPED_TRACE(at);
    std::string bytes = doc;
    bytes.insert(at, 1, '`');
    const Loaded got = load(bytes);
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.dump, clean.dump);
    EXPECT_EQ(got.told, "Loading: 1 damaged places passed over, what they held may be lost; the first at byte " +
                            std::to_string(at) + ": `</item>");
  }
  EXPECT_EQ(n, 12);
}

// Two stray bytes far apart are one message that counts both and names
// the first place.
TEST_F(NuendoDamage, StrayBytesAreToldOnceWithTheFirstPlace) {
  const std::vector<Gap> all = gaps(doc);
  std::vector<Gap> picked;
  for (const Gap& g : all)
    if (!g.leaf) picked.push_back(g);
  ASSERT_GT(picked.size(), 10u);
  std::string bytes = doc;
  bytes.insert(picked[picked.size() - 5].at, "x");
  bytes.insert(picked[3].at, "`");
  const Loaded got = load(bytes);
  ASSERT_TRUE(got.ok);
  EXPECT_EQ(got.dump, clean.dump);
  // The place shows the stray byte and the tag after it.
  const std::size_t tag_end = doc.find('>', picked[3].at) + 1;
  EXPECT_EQ(got.told, "Loading: 2 damaged places passed over, what they held may be lost; the first at byte " +
                          std::to_string(picked[3].at) + ": `" +
                          doc.substr(picked[3].at, std::min<std::size_t>(59, tag_end - picked[3].at)));
  int told = 0;
  for (const std::string& m : LOGMESSAGES) told += m.find("damaged places") != std::string::npos ? 1 : 0;
  EXPECT_EQ(told, 1);
}

// A class damaged (a byte no class holds) in an object that holds a track,
// a clip or a marker: the object cannot be read and is lost with what it
// held; the message counts it and what it held, which is what the session
// lacks against the clean load.
TEST_F(NuendoDamage, AnObjectThatCannotBeReadIsToldWithWhatItHeld) {
  struct Kind {
    const char* cls;
    int tracks, clips, markers;  // of the object itself
  };
  const Kind kinds[] = {{"MAudioTrackEvent", 1, 0, 0}, {"MAudioEvent", 0, 1, 0}, {"MMarkerEvent", 0, 0, 1}};
  for (const Kind& k : kinds) {
    int cases = 0;
    const std::string key = std::string("<obj class=\"") + k.cls + "\"";
    for (std::size_t at = doc.find(key); at != std::string::npos; at = doc.find(key, at + 1)) {
      SCOPED_TRACE(std::string(k.cls) + " at " + std::to_string(at));
      ++cases;
      std::string bytes = doc;
      bytes[at + 14] = '\x7F';  // the class's third letter
      const Loaded got = load(bytes);
      ASSERT_TRUE(got.ok);
      const auto count = [](const std::string& d, const char* what) { return COUNT_IN("\n" + d, std::string("\n") + what + " "); };
      const int tracks = count(clean.dump, "track") - count(got.dump, "track");
      const int clips = count(clean.dump, "clip") - count(got.dump, "clip");
      // A scene is a marker of the document's "Scenes" track.
      const int markers = count(clean.dump, "marker") + count(clean.dump, "scene") - count(got.dump, "marker") -
                          count(got.dump, "scene");
      EXPECT_GE(tracks, k.tracks);
      EXPECT_GE(clips, k.clips);
      EXPECT_GE(markers, k.markers);
      std::string shown = bytes.substr(at, std::min<std::size_t>(60, bytes.find('>', at) + 1 - at));
      shown[14] = '?';
      EXPECT_EQ(got.told, "Loading: 1 damaged places passed over, what they held may be lost; the first at byte " +
                              std::to_string(at) + ": " + shown + "; 1 element(s) not read, holding " +
                              std::to_string(tracks) + " track(s), " +
                              std::to_string(clips) + " clip(s), " + std::to_string(markers) + " marker(s)");
    }
    EXPECT_GT(cases, 0) << k.cls;
  }
}

// A well-formed tag whose class, element or attribute name a byte changed
// into one the reader does not take ("MMarkerTrackEvent" into
// "LMarkerTrackEvent") is no other program's element: it is told with its
// place, and what its element held is counted as not read. An attribute
// name a byte away from one the documents hold is a damaged place as the
// tag is read (whichever element it stands in), told among those.
TEST_F(NuendoDamage, AWellFormedTagOneByteFromOneTheReaderTakesIsTold) {
  struct Case {
    const char* key;    // the first tag of the kind in the document
    std::size_t byte;   // the byte of it changed
    char to;
    int tracks, clips, markers;  // at least lost, and told
    bool attribute;              // an attribute name: told as a damaged place
  };
  const Case cases[] = {
      {"<obj class=\"MMarkerTrackEvent\"", 12, 'L', 0, 0, 2, false},
      {"<obj class=\"MAudioEvent\"", 17, 'e', 0, 1, 0, false},
      {"<list name=\"Events\"", 6, 'N', 0, 1, 0, true},
      {"<obj class=\"MAudioTrackEvent\"", 9, 'r', 1, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const std::size_t at = doc.find(c.key);
    ASSERT_NE(at, std::string::npos);
    std::string bytes = doc;
    bytes[at + c.byte] = c.to;
    const Loaded got = load(bytes);
    ASSERT_TRUE(got.ok);
    const auto count = [](const std::string& d, const char* what) {
      return COUNT_IN("\n" + d, std::string("\n") + what + " ");
    };
    EXPECT_GE(count(clean.dump, "track") - count(got.dump, "track"), c.tracks);
    EXPECT_GE(count(clean.dump, "clip") - count(got.dump, "clip"), c.clips);
    EXPECT_GE(count(clean.dump, "marker") + count(clean.dump, "scene") - count(got.dump, "marker") -
                  count(got.dump, "scene"),
              c.markers);
    const std::string shown = bytes.substr(at, bytes.find('>', at) + 1 - at);
    const std::string told =
        c.attribute ? "Loading: 1 damaged places passed over, what they held may be lost; the first at byte " +
                          std::to_string(at) + ": " + shown.substr(0, 60) + "; 1 element(s) not read, holding"
                    : "Loading: 1 tag(s) with a damaged name passed over, what they held is lost; the first at byte " +
                          std::to_string(at) + ": " + shown;
    const auto found = std::find_if(LOGMESSAGES.begin(), LOGMESSAGES.end(), [&](const std::string& m) {
      return c.attribute ? m.rfind(told, 0) == 0 : m == told;
    });
    EXPECT_NE(found, LOGMESSAGES.end()) << testing::PrintToString(LOGMESSAGES);
    bool counted = false;
    for (const std::string& m : LOGMESSAGES)
      counted = counted || m.find("1 element(s) not read, holding") == (c.attribute ? told.size() - 30 : 9);
    EXPECT_TRUE(counted) << testing::PrintToString(LOGMESSAGES);
  }
}

// A byte changed in a tag the reader takes by its element and name: an
// attribute name a byte away from one the documents hold (the value it
// names is lost), a point whose X is turned into a Y or into none or
// whose value is missing or no number, a lane
// of our own save whose Tag no lane has, an event whose ID is turned into
// one defined before. Each is told with the byte of its tag; another
// program's attribute of a name of its own, and our head mark damaged (the
// "Scenes" track stays the scene list), change nothing and tell nothing.
TEST_F(NuendoDamage, AValueTagTakenByItsNameIsCheckedForWhatItHolds) {
  struct Case {
    const char* key;      // the text changed (its first occurrence, or its nth)
    int nth;
    const char* to;       // what it becomes
    const char* tag;      // the tag the message names begins at the last of these before the change
    const char* told;     // the message begins so ("" for none: the dump stays the clean one)
  };
  const std::string places = "Loading: 1 damaged places passed over, what they held may be lost; the first at byte ";
  const std::string records = "Loading: 1 damaged record(s); the first at byte ";
  const Case cases[] = {
      {"<float name=\"Volume\" value=", 1, "<float name=\"Volume\" valuE=", "<float", "places"},
      {"<float name=\"Volume\" value=", 1, "<float name=\"Volume\" Value=", "<float", "places"},
      {"<obj class=\"FNPath\" name=\"Path\" ID=", 1, "<obj class=\"FNPath\" name=\"Path\" IE=", "<obj", "places"},
      {"<float name=\"Y\"", 1, "<float name=\"X\"", "<item>", "records:a point of a fade without a number for its X and Y, left out"},
      {"<float name=\"X\"", 2, "<float name=\"x\"", "<item>", "records:a point of a fade without a number for its X and Y, left out"},
      {"<float name=\"X\" value=\"0\"/>", 1, "<float name=\"X\" value=\"O\"/>", "<item>",
       "records:a point of a fade without a number for its X and Y, left out"},
      {"<float name=\"X\" value=\"0\"/>", 1, "<float name=\"X\"/>", "<item>",
       "records:a point of a fade without a number for its X and Y, left out"},
      {"<int name=\"Tag\" value=\"1025\"", 1, "<int name=\"Tag\" value=\"0025\"", "<int",
       "records:an automation lane of a Tag no lane has, not read"},
      {"<float name=\"Volume\" value=", 1, "<float name=\"Volume\" flavour=\"x\" value=", "", ""},
      {"<!-- created by", 1, "<!-- createD by", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " -> " + c.to);
    std::size_t at = doc.find(c.key);
    for (int n = 1; n < c.nth && at != std::string::npos; ++n) at = doc.find(c.key, at + 1);
    ASSERT_NE(at, std::string::npos) << doc;
    std::string bytes = doc;
    bytes.replace(at, std::string(c.key).size(), c.to);
    const Loaded got = load(bytes);
    ASSERT_TRUE(got.ok);
    const std::string told = c.told;
    if (told.empty()) {
      EXPECT_EQ(got.dump, clean.dump);
      for (const std::string& m : LOGMESSAGES) EXPECT_NE(m.rfind("Loading:", 0), 0u) << m;
      continue;
    }
    const std::size_t tag_at = bytes.rfind(c.tag, at);
    const std::string want =
        told == "places" ? places + std::to_string(tag_at) + ": " : records + std::to_string(tag_at) + ", " + told.substr(8);
    const auto found = std::find_if(LOGMESSAGES.begin(), LOGMESSAGES.end(),
                                    [&](const std::string& m) { return m.rfind(want, 0) == 0; });
    EXPECT_NE(found, LOGMESSAGES.end()) << want << "\n" << testing::PrintToString(LOGMESSAGES);
  }
}

// An event whose ID a byte turned into that of an event defined before is
// read into that event's clip: told with the byte of its tag.
TEST_F(NuendoDamage, AnEventDefinedTwiceUnderOneIdIsTold) {
  const std::string key = "<obj class=\"MAudioEvent\" ID=\"";
  const std::size_t first = doc.find(key), second = doc.find(key, first + 1);
  ASSERT_NE(second, std::string::npos);
  const std::size_t id_at = first + key.size(), id2_at = second + key.size();
  const std::string id = doc.substr(id_at, doc.find('"', id_at) - id_at);
  std::string bytes = doc;
  bytes.replace(id2_at, doc.find('"', id2_at) - id2_at, id);
  load(bytes);
  const std::string want = "Loading: 1 damaged record(s); the first at byte " + std::to_string(second) +
                           ", an event of an ID defined before, read into that event's clip: " + key + id;
  const auto found = std::find_if(LOGMESSAGES.begin(), LOGMESSAGES.end(),
                                  [&](const std::string& m) { return m.rfind(want, 0) == 0; });
  EXPECT_NE(found, LOGMESSAGES.end()) << want << "\n" << testing::PrintToString(LOGMESSAGES);
}

// The text of an element that holds nothing else (the hex digits of a
// <bin> element, as this program writes for a channel track) is no damage:
// another byte in it is text too; a control byte in it, or a byte after
// its closing tag, is damage and told.
TEST(NuendoDamageText, TheTextOfAnElementIsNoDamage) {
  StartNuendoSession();
  RecordingUi ui;
  const std::string doc = ReadFile(std::string(QV_NUENDO_GOLDEN_DIR) + "/track_kinds.xml");
  const std::size_t bin = doc.find("<bin name=\"audioComponent\">");
  ASSERT_NE(bin, std::string::npos);
  const std::size_t text = doc.find_first_not_of(" \t\r\n", doc.find('>', bin) + 1);
  const std::size_t close = doc.find("</bin>", bin);
  const auto read = [](const std::string& bytes, std::string& told) {
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    EXPECT_TRUE(nuendo::READ_NUENDO_XML(bytes));
    told = damage_message();
    return dump_without_messages();
  };
  std::string told;
  const std::string clean = read(doc, told);
  EXPECT_EQ(told, "");
  ASSERT_GT(COUNT_IN(clean, "\ntrack "), 1) << clean;
  struct Case {
    const char* name;
    std::size_t at;
    std::string bytes;
    bool damage;
  };
  const Case cases[] = {
      {"a byte in the text", text + 4, "`", false},
      {"a byte before the text", text, "x", false},
      {"a control byte in the text", text + 4, std::string(1, '\x01'), true},
      {"a byte after the closing tag", close + 6, "`", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = doc;
    bytes.insert(c.at, c.bytes);
    EXPECT_EQ(read(bytes, told), clean);
    if (c.damage) EXPECT_NE(told.find("Loading: 1 damaged places passed over"), std::string::npos) << told;
    else EXPECT_EQ(told, "");
  }
  EndNuendoSession();
}

}  // namespace
