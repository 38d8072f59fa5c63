// The Nuendo XML reader's frame on small documents: the head and the root,
// the setup object's rates, bit depth, offset and VolumeMax, the track list
// with its kinds, formats, busses, variations, folder and video tracks and
// time domains; the scanner's tags, attributes in any order, entities and
// values holding ">"; and documents that are cut, nested without end or
// written in the shape exported archives take.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "formats/nuendo/xml_read.h"
#include "formats/nuendo/xml_scan.h"
#include "model/byte_source.h"
#include "model/konstanten.h"
#include "formats/edl/session_build.h"
#include "nuendo_fixture.h"
#include "nuendo_session.h"
#include "support/recording_ui.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

using namespace model;
using namespace nuendo;
using namespace testing_support;

namespace {

const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!-- created by x\r\n convert source: y -->\r\n<tracklist>\r\n";
const std::string kTail = "</tracklist>\r\n";

std::string setup(const std::string& members) {
  return "   <obj class=\"PArrangeSetup\" name=\"Setup\" ID=\"300000001\">\r\n" + members + "   </obj>\r\n";
}

std::string member_time(const char* name, const char* seconds) {
  return std::string("      <member name=\"") + name + "\">\r\n         <float name=\"Time\" value=\"" + seconds +
         "\"/>\r\n         <member name=\"Domain\">\r\n            <int name=\"Type\" value=\"1\"/>\r\n"
         "            <float name=\"Period\" value=\"1\"/>\r\n         </member>\r\n      </member>\r\n";
}

std::string int_line(const char* name, const std::string& value) {
  return std::string("      <int name=\"") + name + "\" value=\"" + value + "\"/>\r\n";
}

std::string rate_line(const std::string& value) {
  return "      <float name=\"SampleRate\" value=\"" + value + "\"/>\r\n";
}

// A track object of the written form: name, domain type, device Type,
// arrangement items, busses.
std::string track(const std::string& name, int type, const std::vector<int>& items, int domain = 1,
                  const std::string& extra_attributes = "", int flags = 0) {
  std::string arr;
  for (int i : items) arr += "<item value=\"" + std::to_string(i) + "\"/>\r\n";
  return "<obj class=\"MAudioTrackEvent\" ID=\"1\">\r\n<int name=\"Flags\" value=\"1\"/>\r\n"
         "<obj class=\"MListNode\" name=\"Node\" ID=\"2\">\r\n<string name=\"Name\" value=\"" + name +
         "\" wide=\"true\"/>\r\n<member name=\"Domain\">\r\n<int name=\"Type\" value=\"" + std::to_string(domain) +
         "\"/>\r\n<float name=\"Period\" value=\"1\"/>\r\n</member>\r\n<list name=\"Events\" type=\"obj\">\r\n"
         "</list>\r\n</obj>\r\n<member name=\"Additional Attributes\">\r\n" + extra_attributes +
         "</member>\r\n<obj class=\"MAudioTrack\" name=\"Track Device\" ID=\"3\">\r\n"
         "<member name=\"DeviceAttributes\">\r\n<member name=\"Name\">\r\n<string name=\"String\" value=\"" + name +
         "\"/>\r\n</member>\r\n<int name=\"Type\" value=\"" + std::to_string(type) + "\"/>\r\n"
         "<member name=\"OwnInputBus\">\r\n<int name=\"Bus UID\" value=\"77\"/>\r\n<int name=\"Bus Type\" value=\"13\"/>\r\n"
         "<member name=\"Input Arrangement\">\r\n<list name=\"Type\" type=\"int\">\r\n" + arr +
         "</list>\r\n</member>\r\n<member name=\"Output Arrangement\">\r\n<list name=\"Type\" type=\"int\">\r\n" + arr +
         "</list>\r\n</member>\r\n</member>\r\n<member name=\"InputBusValue\">\r\n<int name=\"Value\" value=\"5\"/>\r\n"
         "</member>\r\n<member name=\"OutputBusValue\">\r\n<int name=\"Value\" value=\"6\"/>\r\n</member>\r\n"
         "<member name=\"RecorderBus\">\r\n<int name=\"Bus UID\" value=\"88\"/>\r\n</member>\r\n"
         "</member>\r\n<int name=\"Flags\" value=\"" + std::to_string(flags) + "\"/>\r\n</obj>\r\n"
         "<int name=\"Height\" value=\"40\"/>\r\n</obj>\r\n";
}

std::string tracks(const std::string& body) { return "<list name=\"track\" type=\"obj\">\r\n" + body + "</list>\r\n"; }

std::vector<TRACKZEIGER> all_tracks() {
  std::vector<TRACKZEIGER> v;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) v.push_back(t);
  return v;
}

class NuendoRead : public ::testing::Test {
 protected:
  void SetUp() override {
    StartNuendoSession();
    SAMPLERATE = 0;
    FRAMERATE = 0;
  }
  void TearDown() override { EndNuendoSession(); }
  RecordingUi ui;
};

// ---- scanner ---------------------------------------------------------------------

TEST(NuendoScan, TagsAttributesAndPatterns) {
  const std::string doc =
      "  <obj ID=\"7\" class=\"MAudioEvent\">\r\n\t<string name=\"Name\" value=\"a > b\" wide=\"true\"/>"
      "<string name=\"Q\" value=\"say \"hi\"/><int name=\"x\" value=\"R&amp;D &#x263A;&lt;\"/></obj>";
  MemorySource src(doc);
  Scanner s(src);
  const Tag obj = s.next();
  EXPECT_EQ(obj.element(), "obj");
  EXPECT_EQ(obj.number_of("ID"), 7);
  EXPECT_TRUE(Pattern("<obj class=\"MAudioEvent\"").matches(obj));
  EXPECT_TRUE(Pattern("<obj class=\"MAudio").matches(obj));
  EXPECT_FALSE(Pattern("<obj class=\"MAudio\"").matches(obj));
  EXPECT_TRUE(Pattern("<obj class=\"MAudioEvent\" ID=").matches(obj));
  EXPECT_FALSE(Pattern("<obj class=\"MAudioEvent\" name=").matches(obj));
  const Tag name = s.next();
  EXPECT_EQ(name.value_of("value"), "a > b");  // ">" inside a value does not end the tag
  EXPECT_TRUE(name.self_closing());
  const Tag lone = s.next();
  EXPECT_EQ(lone.value_of("name"), "Q");
  EXPECT_TRUE(lone.self_closing());
  const Tag ent = s.next();
  EXPECT_EQ(ent.value_of("value"), "R&D \xE2\x98\xBA<");
  EXPECT_EQ(s.next().element(), "/obj");
  EXPECT_TRUE(s.next().empty());
  EXPECT_TRUE(s.at_end());
  EXPECT_EQ(DECODE_XML("&bogus; &#0; &#xD800; & &amp"), "&bogus; &#0; &#xD800; & &amp");
}

// Tags of every length from a few bytes to several hundred (a tag is held
// in itself up to a limit, on the heap beyond), read from a file in blocks
// so that tags straddle the block ends and from memory, come back whole
// with their element, attributes and damage; copies and moves of them keep
// their text, also a tag assigned over one of another length.
TEST(NuendoScan, TagsOfEveryLengthKeepTheirText) {
  std::string doc = "<tracklist>\r\n";
  std::vector<std::string> values;
  for (std::size_t n = 0; n < 400; ++n) {
    std::string v;
    for (std::size_t k = 0; k < n; ++k) v += static_cast<char>('a' + (n + k) % 26);
    if (n % 7 == 3) v += " > x";  // a ">" inside a value does not end the tag
    values.push_back(v);
    doc += "   <string name=\"N" + std::to_string(n) + "\" value=\"" + v + "\" wide=\"true\"/>\r\n";
  }
  doc += "   <obj class=\"A/B\" ID=\"1\"/>\r\n";
  doc += "</tracklist>\r\n";
  // Enough before the tags that many of them straddle the file's blocks.
  const std::string padded = "<?xml version=\"1.0\"?>" + std::string(model::FileSource::kBlock - 100, ' ') + doc;
  TempDir dir;
  const std::string path = dir.write("tags.xml", padded);
  for (const bool from_file : {false, true}) {
    SCOPED_TRACE(from_file ? "from the file" : "from memory");
    MemorySource memory(padded);
    FileSource file;
    if (from_file) {
      ASSERT_TRUE(file.open_stream(path));
    }
    Scanner s(from_file ? static_cast<ByteSource&>(file) : static_cast<ByteSource&>(memory));
    ASSERT_EQ(s.next().element(), "?xml");
    ASSERT_EQ(s.next().element(), "tracklist");
    Tag previous;
    for (std::size_t n = 0; n < values.size(); ++n) {
      const Tag t = s.next();
      const std::string want =
          "<string name=\"N" + std::to_string(n) + "\" value=\"" + values[n] + "\" wide=\"true\"/>";
      ASSERT_EQ(t.text(), want) << n;
      EXPECT_EQ(t.element(), "string") << n;
      EXPECT_EQ(t.value_of("value"), values[n]) << n;
      EXPECT_EQ(t.value_of("wide"), "true") << n;
      EXPECT_TRUE(t.self_closing()) << n;
      EXPECT_FALSE(s.last_damaged()) << n;
      Tag copy(t);
      Tag moved(std::move(copy));
      EXPECT_EQ(moved.text(), want) << n;
      EXPECT_TRUE(copy.empty()) << n;
      Tag assigned = previous;
      assigned = moved;
      EXPECT_EQ(assigned.text(), want) << n;
      EXPECT_EQ(assigned.element(), "string") << n;
      if (!previous.empty()) {
        const std::string before(previous.text());
        Tag back = moved;
        back = std::move(previous);
        EXPECT_EQ(back.text(), before) << n;
        EXPECT_EQ(back.element(), "string") << n;
      }
      previous = t;
    }
    const Tag bad = s.next();
    EXPECT_EQ(bad.element(), "obj");
    EXPECT_TRUE(s.last_damaged()) << "a class that holds a \"/\"";
    EXPECT_EQ(s.damaged(), 1);
    EXPECT_EQ(s.next().element(), "/tracklist");
    EXPECT_TRUE(s.next().empty());
  }
}

// The form of each tag is checked as the scanner reads it: tags of the
// kinds an archive holds, each changed by one byte put in, left out or
// replaced at every place (with the bytes that begin or end a tag, a value
// or a name, blanks, bytes left out of a tag and control bytes), and by
// two such changes at random, are found damaged exactly where TAG_DAMAGED
// finds the tag as read damaged, and read the same from a file in blocks
// (across which a tag straddles) as from memory.
TEST(NuendoScan, EveryTagIsFoundDamagedAsTagDamagedFindsIt) {
  const std::vector<std::string> tags = {
      "<obj class=\"MAudioEvent\" ID=\"123456\">",
      "<obj class=\"External Routing\" name=\"Routing\" ID=\"7\"/>",
      "<obj name=\"Node\" class=\"MAutomationNode\"/>",
      "<int name=\"Flags\" value=\"1\"/>",
      "<int name=\"x\" value=\"nan\"/>",
      "<float name=\"Start\" value=\"-1.5e+03\"/>",
      "<float value=\"2\" name=\"Length\"/>",
      "<string name=\"Name\" value=\"a &amp; b > c\" wide=\"true\"/>",
      "<string name=\"Path\" value=\"\"/>",
      "<list name=\"Events\" type=\"obj\">",
      "<member name=\"Domain\">",
      "<bin name=\"Data\">",
      "</obj>",
      "</list >",
      "<tracklist>",
      "<a/>",
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>",
      "<!-- a comment -->",
  };
  const std::string bytes = std::string("<>\"=/ ?!xZ5+-.:&'\x80") + '\t' + '\r' + '\n' + '\0' + '\x01' + '\x7F';
  std::vector<std::string> docs;
  for (const std::string& tag : tags) {
    docs.push_back(tag);
    for (std::size_t i = 0; i <= tag.size(); ++i) {
      if (i < tag.size()) docs.push_back(tag.substr(0, i) + tag.substr(i + 1));
      for (const char b : bytes) {
        docs.push_back(tag.substr(0, i) + b + tag.substr(i));
        if (i < tag.size()) docs.push_back(tag.substr(0, i) + b + tag.substr(i + 1));
      }
    }
  }
  uint32_t seed = 12345;
  const auto next = [&seed](std::size_t n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<std::size_t>((seed >> 8) % n);
  };
  for (int k = 0; k < 20000; ++k) {
    std::string d = tags[next(tags.size())];
    for (int change = 0; change < 2; ++change) {
      const std::size_t at = next(d.size() + 1);
      const char b = bytes[next(bytes.size())];
      if (at < d.size() && next(2) == 0) d[at] = b;
      else d.insert(at, 1, b);
    }
    docs.push_back(d);
  }
  // Every variant in one document, one to a line, and each alone.
  std::string all;
  for (const std::string& d : docs) all += d + "\r\n";
  const auto check = [](ByteSource& src, std::size_t& tags_read, std::size_t& damaged) {
    Scanner s(src);
    for (Tag t = s.next(); !t.empty(); t = s.next()) {
      ++tags_read;
      ASSERT_EQ(s.last_damaged(), TAG_DAMAGED(t.text())) << t.text();
      if (s.last_damaged()) ++damaged;
    }
  };
  std::size_t alone_tags = 0, alone_damaged = 0;
  for (const std::string& d : docs) {
    MemorySource src(d);
    check(src, alone_tags, alone_damaged);
  }
  EXPECT_GT(alone_damaged, docs.size() / 4);
  EXPECT_LT(alone_damaged, alone_tags);
  TempDir dir;
  const std::string padded = std::string(FileSource::kBlock - 7, ' ') + all + all;
  const std::string path = dir.write("tags.xml", padded);
  std::size_t memory_tags = 0, memory_damaged = 0, file_tags = 0, file_damaged = 0;
  MemorySource memory(padded);
  check(memory, memory_tags, memory_damaged);
  FileSource file;
  ASSERT_TRUE(file.open_stream(path));
  check(file, file_tags, file_damaged);
  EXPECT_EQ(file_tags, memory_tags);
  EXPECT_EQ(file_damaged, memory_damaged);
}

TEST(NuendoScan, SkipCountsNestedElementsOfTheSameName) {
  std::string doc = "<obj class=\"A\">";
  for (int i = 0; i < 100000; ++i) doc += "<obj class=\"B\"><obj name=\"r\" ID=\"1\"/>";
  for (int i = 0; i < 100000; ++i) doc += "</obj>";
  doc += "</obj><int name=\"after\" value=\"1\"/>";
  MemorySource src(doc);
  Scanner s(src);
  const Tag first = s.next();
  s.skip_unless_self_closing(first);
  EXPECT_EQ(s.next().value_of("name"), "after");
}

// The element stack of the scanner: an element read to its closing tag
// with every element inside it closed in order is balanced; the input
// ending first, or a closing tag of another element, is not.
TEST(NuendoScan, BalancedToCloseKeepsTheElementStack) {
  struct Case {
    const char* doc;  // after the opening tag of "tracklist"
    bool balanced;
  } cases[] = {
      {"</tracklist>", true},
      {"<obj class=\"A\"><int name=\"x\" value=\"1\"/></obj></tracklist>", true},
      {"<!-- note --><?pi?><list name=\"L\"><obj/></list></tracklist> trailing", true},
      {"<obj class=\"A\"></tracklist>", false},
      {"<obj class=\"A\"><list name=\"L\"></obj></list></tracklist>", false},
      {"<obj class=\"A\"></obj>", false},
      {"<obj class=\"A\"></obj></tracklist", false},
      {"", false},
      {"</obj></tracklist>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc);
    const std::string doc = std::string("<tracklist>") + c.doc;
    MemorySource src(doc);
    Scanner s(src);
    ASSERT_EQ(s.next().element(), "tracklist");
    EXPECT_EQ(s.balanced_to_close("tracklist"), c.balanced);
  }
}

// A document with an element that never closes inside its track list, or
// cut before the list closes, is refused with the box by the reader (the
// check before the reset already refuses the one without its root's
// closing tag).
TEST_F(NuendoRead, UnbalancedOrCutDocumentIsRefused) {
  const std::string whole = kHead + tracks(track("A", 1, {1, 2})) + kTail;
  ASSERT_TRUE(XML_TRACKLIST_OK(whole));
  ASSERT_TRUE(READ_NUENDO_XML(whole));
  ASSERT_EQ(TRACKANZAHL, 1);
  const std::size_t open = whole.find('>', whole.find("<tracklist")) + 1;
  const std::vector<std::string> bad = {
      whole.substr(0, open) + "<obj class=\"MAudioTrackEvent\" ID=\"77\">" + whole.substr(open),
      whole.substr(0, whole.rfind("</obj>")) + whole.substr(whole.rfind("</obj>") + 6),
      whole.substr(0, whole.size() / 2),
  };
  for (const std::string& doc : bad) {
    RESET_VARIABLEN();
    ui.boxes.clear();
    EXPECT_FALSE(READ_NUENDO_XML(doc));
    EXPECT_EQ(TRACKANZAHL, 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find("force line content! "), std::string::npos);
  }
  EXPECT_FALSE(XML_TRACKLIST_OK(bad.back()));
}

// The refusal says why the document is no whole track archive: cut
// (which element the input ends in), unbalanced (which closing tag meets
// which open element), or without its root; what was read of the list
// before is gone, the log included.
TEST_F(NuendoRead, RefusalSaysWhyAndWhichElement) {
  const std::string whole = kHead + tracks(track("A", 1, {1, 2}) + track("B", 2, {0})) + kTail;
  const std::size_t open = whole.find('>', whole.find("<tracklist")) + 1;
  const std::size_t second = whole.find("<obj class=\"MAudioTrackEvent\"", whole.find("MAudioTrackEvent") + 1);
  struct Case {
    const char* what;
    std::string document;
    const char* why;  // the text behind "force line content! "
  };
  const Case cases[] = {
      {"an element left open", whole.substr(0, open) + "<member name=\"x\">" + whole.substr(open),
       "The track list is not whole: the document is unbalanced: </tracklist> at byte "},
      {"a closing tag out of order", whole.substr(0, second) + "</member>" + whole.substr(second),
       "The track list is not whole: the document is unbalanced: </member> at byte "},
      {"cut inside the second track", whole.substr(0, second + 40),
       "The track list is not whole: the document is cut: it ends inside <obj>, in <tracklist>"},
      {"no track list", "<?xml version=\"1.0\"?>\r\n<root>\r\n</root>\r\n",
       "The document holds no <tracklist> element."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    RESET_VARIABLEN();
    ui.boxes.clear();
    LOGMESSAGES.clear();
    EXPECT_FALSE(READ_NUENDO_XML(k.document));
    EXPECT_EQ(TRACKANZAHL, 0);
    EXPECT_EQ(ANFANGTRACKZEIGER, nullptr);
    EXPECT_TRUE(LOGMESSAGES.empty());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text.rfind(std::string("force line content! ") + k.why, 0), 0u) << ui.boxes[0].text;
  }
  // Which element: the open one and the closing tag that met it.
  RESET_VARIABLEN();
  ui.boxes.clear();
  EXPECT_FALSE(READ_NUENDO_XML(cases[1].document));
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_NE(ui.boxes[0].text.find("</member> at byte " + std::to_string(second) + " closes <list>"), std::string::npos)
      << ui.boxes[0].text;
  // The check before the reset says it of a document cut before its root
  // closes.
  ui.boxes.clear();
  EXPECT_FALSE(XML_TRACKLIST_OK(whole.substr(0, whole.size() / 2)));
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text.rfind("force line content! The document is cut: its <tracklist> never closes.", 0), 0u)
      << ui.boxes[0].text;
}

// ---- head and setup ----------------------------------------------------------------

// A document with a byte no tag of its kind holds (set to 0x7F, as on a
// damaged copy) in an element's name, its class, an attribute's name, an
// ID or a number: the reader passes over what it cannot read and says once
// how many such tags there are and where the first is. A byte in a text
// value is read as it stands and says nothing. (An element left open by a
// damaged name refuses the whole document.)
TEST_F(NuendoRead, DamagedTagsAreToldOnceWithACount) {
  const std::string whole = ReadFile(std::string(QV_NUENDO_GOLDEN_DIR) + "/media_files.xml");
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::size_t>> hits;  // in the n-th occurrence of text, its k-th byte
    int damaged;                                            // tags told, 0: no word
  };
  auto at = [](const std::string& text, int n, std::size_t k) { return std::make_pair(text + "#" + std::to_string(n), k); };
  const std::vector<Case> cases = {
      {"whole", {}, 0},
      {"a class", {at("<obj class=\"MAudioEvent\"", 1, 14)}, 1},
      {"an element name", {at("<float name=\"Length\"", 2, 2)}, 1},
      {"an attribute name", {at("<float name=\"Start\"", 3, 8)}, 1},
      {"a number", {at("<float name=\"Start\" value=\" 2.0", 1, 29)}, 1},
      {"an ID", {at("<obj name=\"AudioClip\" ID=\"1000", 4, 26)}, 1},
      {"four places", {at("<obj class=\"MAudioEvent\"", 1, 14), at("<float name=\"Length\"", 2, 2),
                       at("<float name=\"Start\"", 3, 8), at("<obj name=\"AudioClip\" ID=\"1000", 4, 26)}, 4},
      {"a text value", {at("<string name=\"Description\" value=\"plain", 1, 36)}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string doc = whole;
    std::size_t first = std::string::npos;
    for (const auto& [key, k] : c.hits) {
      const std::string text = key.substr(0, key.rfind('#'));
      const int n = std::stoi(key.substr(key.rfind('#') + 1));
      std::size_t pos = std::string::npos;
      for (int i = 0; i < n; ++i) pos = doc.find(text, pos == std::string::npos ? 0 : pos + 1);
      ASSERT_NE(pos, std::string::npos) << key;
      doc[pos + k] = '\x7F';
      first = std::min(first, doc.rfind('<', pos + k));
    }
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    ASSERT_TRUE(READ_NUENDO_XML(doc));
    std::vector<std::string> told;
    for (const std::string& m : LOGMESSAGES)
      if (m.find("damaged places") != std::string::npos) told.push_back(m);
    if (c.damaged == 0) {
      EXPECT_TRUE(told.empty());
      continue;
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind("Loading: " + std::to_string(c.damaged) + " damaged places passed over, what they held may "
                            "be lost; the first at byte " + std::to_string(first) + ": <",
                            0),
              0u)
        << told[0];
  }
}

TEST_F(NuendoRead, NoTracklistIsRefused) {
  EXPECT_FALSE(READ_NUENDO_XML("<?xml version=\"1.0\"?>\r\n<root>\r\n</root>\r\n"));
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_NE(ui.boxes[0].text.find("force line content! "), std::string::npos);
  EXPECT_EQ(ANFANGTRACKZEIGER, nullptr);
}

TEST_F(NuendoRead, FrameTypes) {
  const std::vector<std::pair<int, int>> cases = {{2, 24},  {12, 24}, {3, 25},  {5, 30},
                                                  {6, 30},  {11, 60}, {14, 50}, {16, 60}};
  for (const auto& [code, fps] : cases) {
    RESET_VARIABLEN();
    ASSERT_TRUE(READ_NUENDO_XML(kHead + setup(int_line("FrameType", std::to_string(code))) + kTail));
    EXPECT_EQ(FRAMERATE, fps) << code;
  }
  LOGMESSAGES.clear();
  ui.panel0.clear();
  RESET_VARIABLEN();
  ASSERT_TRUE(READ_NUENDO_XML(kHead + setup(int_line("FrameType", "7")) + kTail));
  EXPECT_EQ(FRAMERATE, 25);
  EXPECT_EQ(LOGMESSAGES, std::vector<std::string>{"force framerate. 7"});
  EXPECT_NE(std::find(ui.panel0.begin(), ui.panel0.end(), "ERROR ! Not supported Framerate. 7"), ui.panel0.end());
}

TEST_F(NuendoRead, RatesAndBits) {
  ASSERT_TRUE(READ_NUENDO_XML(kHead + setup(rate_line("88112")) + kTail));
  EXPECT_EQ(SAMPLERATE, 48000);
  EXPECT_EQ(LOGMESSAGES, std::vector<std::string>{"force samplerate. 88112"});
  RESET_VARIABLEN();
  ASSERT_TRUE(READ_NUENDO_XML(kHead + setup(rate_line("88111")) + kTail));
  EXPECT_EQ(SAMPLERATE, 88111);

  ASSERT_TRUE(READ_NUENDO_XML(kHead + setup(int_line("SampleSize", "20")) + kTail));
  EXPECT_EQ(PROJECT_BITRATE, 24);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_NE(ui.boxes[0].text.find("force Bitrate. 20\r\n"), std::string::npos);
  ASSERT_TRUE(READ_NUENDO_XML(kHead + setup(int_line("SampleSize", "16")) + kTail));
  EXPECT_EQ(PROJECT_BITRATE, 16);

  ASSERT_TRUE(READ_NUENDO_XML(kHead + setup(int_line("VolumeMax", "1")) + kTail));
  EXPECT_TRUE(XML_VOLUMEMAX);
  ASSERT_TRUE(READ_NUENDO_XML(kHead + setup(int_line("VolumeMax", "0")) + kTail));
  EXPECT_FALSE(XML_VOLUMEMAX);
}

TEST_F(NuendoRead, OffsetFromStartInAnyOrder) {
  ASSERT_TRUE(READ_NUENDO_XML(kHead + setup(member_time("Start", "10.5") + rate_line("48000")) + kTail));
  EXPECT_EQ(OFFSET, 504000);
  EXPECT_EQ(DESTINATION_OFFSET, 504000);
  RESET_VARIABLEN();
  ASSERT_TRUE(READ_NUENDO_XML(kHead + setup(rate_line("48000") + member_time("Start", "10.5")) + kTail));
  EXPECT_EQ(OFFSET, 504000);
  // Half a sample goes to the even neighbour.
  RESET_VARIABLEN();
  ASSERT_TRUE(READ_NUENDO_XML(kHead + setup(member_time("Start", "0.0000625") + rate_line("48000")) + kTail));
  EXPECT_EQ(OFFSET, 3);
  RESET_VARIABLEN();
  ASSERT_TRUE(READ_NUENDO_XML(kHead + setup(member_time("Start", "1e308") + rate_line("48000")) + kTail));
  EXPECT_EQ(OFFSET, INT64_C(1) << 60);
  EXPECT_EQ(LOGMESSAGES.back(), "Loading: value out of range: Start");
}

TEST_F(NuendoRead, FirstLineLeavesUtfDecodeAlone) {
  for (const bool decode : {true, false}) {
    for (const std::string first : {"<?xml version=\"1.0\" encoding=\"utf-8\"?>",
                                    "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>"}) {
      RESET_VARIABLEN();
      UTF_DECODE = decode;
      ASSERT_TRUE(READ_NUENDO_XML(first + "\r\n<tracklist>\r\n" + tracks(track("A", 1, {1, 2})) + kTail));
      EXPECT_EQ(UTF_DECODE, decode);
      ASSERT_NE(ANFANGTRACKZEIGER, nullptr);
      EXPECT_EQ(ANFANGTRACKZEIGER->NAME, "A");
    }
  }
}

TEST_F(NuendoRead, MissingOrSelfClosingSetup) {
  ASSERT_TRUE(READ_NUENDO_XML(kHead + kTail));
  EXPECT_EQ(SAMPLERATE, 0);
  ASSERT_TRUE(READ_NUENDO_XML(kHead + "<obj class=\"PArrangeSetup\" name=\"Setup\" ID=\"1\"/>\r\n" + kTail));
  EXPECT_EQ(SAMPLERATE, 0);
  ASSERT_TRUE(READ_NUENDO_XML(kHead + setup(rate_line("fast") + int_line("FrameType", "x")) + kTail));
  EXPECT_EQ(SAMPLERATE, 48000);
  EXPECT_EQ(FRAMERATE, 25);
}

// ---- tracks ------------------------------------------------------------------------

TEST_F(NuendoRead, KindsFormatsAndBusses) {
  struct Case {
    int type;
    std::vector<int> items;
    const char *kind, *format;
  };
  const std::vector<Case> cases = {
      {1, {0}, "AUDIO", "mono"},          {2, {1, 2}, "GROUP", "stereo"},
      {19, {1, 2, 3}, "VCA", "LCR"},      {6, {1, 2, 3, 9}, "FX", "LCRS"},
      {7, {1, 2, 5, 6}, "OTHERS", "Quad"}, {1, {1, 2, 3, 5, 6}, "AUDIO", "5.0"},
      {1, {1, 2, 3, 4, 5, 6}, "AUDIO", "5.1"}, {1, {1, 2, 3, 5, 6, 9}, "AUDIO", "6.0"},
      {1, {1, 2, 3, 4, 5, 6, 9}, "AUDIO", "6.1"}, {1, {1, 2, 5, 6, 10, 11}, "AUDIO", "6.0"},
      {1, {1, 2, 4, 5, 6, 10, 11}, "AUDIO", "6.1"}, {1, {1, 2, 3, 4, 5, 6, 10, 11}, "AUDIO", "7.1"},
      {1, {1, 2, 3, 4, 5, 6, 7, 8}, "AUDIO", "7.1"}, {1, {1, 2, 3, 4, 5, 6, 7, 21, 32}, "AUDIO", "7.1"},
      {1, {2, 1}, "AUDIO", "not"},
  };
  std::string body;
  for (const Case& c : cases) body += track("T", c.type, c.items);
  body += track("Off", 1, {0}, 1, "<int name=\"tion\" value=\"1\"/>\r\n");
  body += track("Muted", 1, {0}, 1, "", 2);
  ASSERT_TRUE(READ_NUENDO_XML(kHead + tracks(body) + kTail));
  const auto t = all_tracks();
  ASSERT_EQ(t.size(), cases.size() + 2);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(t[i]->TYP, cases[i].kind) << i;
    EXPECT_EQ(t[i]->FORMAT, cases[i].format) << i;
    EXPECT_EQ(t[i]->OUTID, 77);
    EXPECT_EQ(t[i]->INID, 88);
    EXPECT_EQ(t[i]->INPUT, 5);
    EXPECT_EQ(t[i]->OUTPUT, 6);
    EXPECT_EQ(t[i]->INDEX, static_cast<int32_t>(i + 1));
    EXPECT_EQ(t[i]->MUTE, 0);
  }
  EXPECT_EQ(t[cases.size()]->INACTIVE, 1);
  EXPECT_EQ(t[cases.size()]->MUTE, 1);
  EXPECT_EQ(t[cases.size() + 1]->MUTE, 1);
  EXPECT_EQ(t[cases.size() + 1]->INACTIVE, 0);
  EXPECT_EQ(TRACKANZAHL, static_cast<int32_t>(t.size()));
  EXPECT_EQ(SELECTED_TRACKS, TRACKANZAHL);
}

TEST_F(NuendoRead, VariationsTakeTheDeviceBackwards) {
  const std::string variations =
      "<obj class=\"MTrackVariationCollection\" ID=\"9\">\r\n<list name=\"obj\" type=\"obj\">\r\n"
      "<obj class=\"MTrackVariation\" ID=\"10\">\r\n<string name=\"name\" value=\"v1\"/>\r\n"
      "<obj class=\"MListNode\" name=\"dataNode\" ID=\"11\">\r\n<string name=\"Name\" value=\"Dia\" wide=\"true\"/>\r\n"
      "</obj>\r\n</obj>\r\n"
      "<obj class=\"MTrackVariation\" ID=\"12\">\r\n"
      "<obj class=\"MListNode\" name=\"dataNode\" ID=\"13\">\r\n<string name=\"Name\" value=\"Dia\" wide=\"true\"/>\r\n"
      "</obj>\r\n<string name=\"name\" value=\"late\"/>\r\n</obj>\r\n</list>\r\n</obj>\r\n";
  ASSERT_TRUE(READ_NUENDO_XML(kHead + tracks(track("Dia", 2, {1, 2}, 1, variations)) + kTail));
  const auto t = all_tracks();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0]->NAME, "Dia");
  EXPECT_EQ(t[1]->NAME, "Dia v1 TrackVersion");
  EXPECT_EQ(t[2]->NAME, "Dia v1 TrackVersion");  // its name comes after its node
  for (TRACKZEIGER x : t) {
    EXPECT_EQ(x->TYP, "GROUP");
    EXPECT_EQ(x->FORMAT, "stereo");
  }
  EXPECT_EQ(t[1]->MUTE, 1);
  EXPECT_EQ(t[1]->INACTIVE, 1);
  // The device's busses went to the variation read last.
  EXPECT_EQ(t[2]->OUTID, 77);
  EXPECT_EQ(t[0]->OUTID, 0);
}

TEST_F(NuendoRead, FolderVideoAndMarkerTracks) {
  const std::string folder = "<obj class=\"MFolderTrack\" ID=\"20\">\r\n<obj class=\"MTrackList\" name=\"Tracks\" ID=\"21\">\r\n" +
                             tracks(track("Inner 1", 1, {0}) + track("Inner 2", 1, {1, 2})) + "</obj>\r\n</obj>\r\n";
  const std::string video =
      "<obj class=\"MVideoTrackEvent\" ID=\"30\">\r\n<obj class=\"MListNode\" name=\"Node\" ID=\"31\">\r\n"
      "<string name=\"Name\" value=\"Picture\" wide=\"true\"/>\r\n</obj>\r\n</obj>\r\n";
  const std::string marker =
      "<obj class=\"MMarkerTrackEvent\" ID=\"40\">\r\n<obj class=\"MListNode\" name=\"Node\" ID=\"41\">\r\n"
      "<string name=\"Name\" value=\"Marker\" wide=\"true\"/>\r\n</obj>\r\n</obj>\r\n";
  ASSERT_TRUE(READ_NUENDO_XML(kHead + tracks(track("Before", 1, {0}) + folder + video + marker) + kTail));
  const auto t = all_tracks();
  // The marker track gives markers only (it has none here), no track: a
  // save writes the markers as a marker track again.
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0]->NAME, "Before");
  EXPECT_EQ(t[1]->NAME, "Inner 1");
  EXPECT_EQ(t[2]->NAME, "Inner 2");
  EXPECT_EQ(t[2]->FORMAT, "stereo");
  EXPECT_EQ(t[3]->TYP, "VIDEO");
  EXPECT_EQ(t[3]->NAME, "Picture");
  EXPECT_EQ(MARKERANZAHL, 0);
}

TEST_F(NuendoRead, MusicalTimeSticks) {
  ASSERT_TRUE(READ_NUENDO_XML(kHead + tracks(track("A", 1, {0}, 1) + track("B", 1, {0}, 0) + track("C", 1, {0}, 1)) +
                              kTail));
  EXPECT_EQ(XML_START_TIMEFACTOR, 960);
  RESET_VARIABLEN();
  // A Domain whose first child is no Type 0.
  const std::string odd = "<obj class=\"MAudioTrackEvent\" ID=\"1\">\r\n<obj class=\"MListNode\" name=\"Node\" ID=\"2\">\r\n"
                          "<member name=\"Domain\">\r\n<float name=\"Period\" value=\"1\"/>\r\n"
                          "<int name=\"Type\" value=\"0\"/>\r\n</member>\r\n</obj>\r\n</obj>\r\n";
  ASSERT_TRUE(READ_NUENDO_XML(kHead + tracks(odd) + kTail));
  EXPECT_EQ(XML_START_TIMEFACTOR, 1);
}

TEST_F(NuendoRead, NamesAreDecodedThenCleaned) {
  ASSERT_TRUE(READ_NUENDO_XML(kHead + tracks(track("R&amp;D", 1, {0}) + track("R&D", 1, {0}) +
                                              track("a &gt; b", 1, {0}) + track("Caf&#233;", 1, {0})) +
                              kTail));
  const auto t = all_tracks();
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0]->NAME, "RD");
  EXPECT_EQ(t[1]->NAME, "RD");
  EXPECT_EQ(t[2]->NAME, "a  b");
  EXPECT_EQ(t[3]->NAME, "Caf\xC3\xA9");
}

// ---- bad input ---------------------------------------------------------------------

// A document that ends before its root element closes is no whole track
// archive: every cut of it is refused with the reader's box and loads
// nothing; only the line end after the root's closing tag may be missing.
TEST_F(NuendoRead, CutDocumentsAreRefused) {
  const std::string doc = kHead + setup(member_time("Start", "2") + rate_line("48000") + int_line("FrameType", "3")) +
                          tracks(track("A", 1, {1, 2}) + track("B", 2, {0})) + kTail;
  const std::size_t root_closed = doc.rfind('>') + 1;
  for (std::size_t n = 0; n <= doc.size(); ++n) {
    SCOPED_TRACE(n);
    RESET_VARIABLEN();
    ui.boxes.clear();
    const bool whole = n >= root_closed;
    ASSERT_EQ(READ_NUENDO_XML(std::string_view(doc).substr(0, n)), whole);
    ASSERT_EQ(TRACKANZAHL, whole ? 2 : 0);
    if (!whole) {
      ASSERT_EQ(ui.boxes.size(), 1u);
      ASSERT_NE(ui.boxes[0].text.find("force line content! "), std::string::npos);
    }
  }
  // A closing tag of the root in a value or before the root does not make
  // a cut document whole.
  for (const std::string& cut : {"</tracklist>" + kHead + tracks(track("A", 1, {1, 2})),
                                 kHead + tracks(track("A", 1, {1, 2})) + "</tracklis",
                                 kHead + tracks(track("</tracklist >", 1, {1, 2}))}) {
    RESET_VARIABLEN();
    ui.boxes.clear();
    EXPECT_FALSE(READ_NUENDO_XML(cut)) << cut;
    EXPECT_EQ(ui.boxes.size(), 1u);
  }
}

// Every token is bounded: a tag or a value longer than model::kMaxToken
// ends the reading with "Cannot read the file"; a value of many "&"
// without ";" just below it is decoded in one pass and kept as it is.
TEST_F(NuendoRead, TokensAreBounded) {
  QUELLDATEINAME = "/in/long.xml";
  struct Case {
    const char* what;
    std::string doc;
    bool read;
  };
  const std::size_t over = kMaxToken + 16;
  const Case cases[] = {
      {"a value", kHead + tracks(track(std::string(over, 'v'), 1, {1, 2})) + kTail, false},
      {"a tag without \">\"", kHead + "<obj class=\"x\" " + std::string(over, ' ') + kTail, false},
      {"an unclosed value", kHead + "<obj class=\"" + std::string(over, 'x') + kTail, false},
      {"a value of \"&\"", kHead + tracks(track(std::string(over, '&'), 1, {1, 2})) + kTail, false},
      {"a value of \"&\" within the limit", kHead + tracks(track(std::string(kMaxToken - 4096, '&'), 1, {1, 2})) + kTail,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RESET_VARIABLEN();
    QUELLDATEINAME = "/in/long.xml";
    ui.boxes.clear();
    EXPECT_EQ(READ_NUENDO_XML(c.doc), c.read);
    if (c.read) {
      ASSERT_EQ(TRACKANZAHL, 1);
      EXPECT_TRUE(ui.boxes.empty());
    } else {
      EXPECT_EQ(TRACKANZAHL, 0);
      ASSERT_EQ(ui.boxes.size(), 1u);
      EXPECT_EQ(ui.boxes[0].text.rfind("Cannot read the file /in/long.xml", 0), 0u) << ui.boxes[0].text;
    }
  }
  // Decoding: a reference ends within a few characters or is none.
  EXPECT_EQ(DECODE_XML("&&amp;&#65;&#x42;&amp &;;&#;"), "&&AB&amp &;;&#;");
  EXPECT_EQ(DECODE_XML(std::string(100000, '&') + ";"), std::string(100000, '&') + ";");
}

// Hands a document out a few bytes per read, as a file source hands a file
// out a block at a time: every tag, value and text sought meets the end of
// a window somewhere.
class TrickleSource : public ByteSource {
 public:
  TrickleSource(std::string_view bytes, std::size_t n) : bytes_(bytes), n_(n) { place(0); }
  bool seek(uint64_t pos) override {
    if (pos > bytes_.size() || overlong_) return false;
    place(pos);
    return true;
  }
  uint64_t size() const override { return bytes_.size(); }

 protected:
  bool refill() override {
    const uint64_t at = pos();
    if (at >= bytes_.size()) return false;
    place(at);
    return true;
  }

 private:
  void place(uint64_t at) {
    const auto* d = reinterpret_cast<const uint8_t*>(bytes_.data());
    base_ = at;
    window_ = cur_ = d + at;
    begin_ = at > 0 ? cur_ - 1 : cur_;
    end_ = d + std::min<uint64_t>(bytes_.size(), at + n_);
  }
  std::string_view bytes_;
  std::size_t n_;
};

// The reader reads a stream as it reads a document held whole: the golden
// documents, cut and hostile ones, read through windows of a few bytes,
// give the same session, log and boxes as from memory; the check before
// the reset finds a root's closing tag that straddles its search blocks.
TEST_F(NuendoRead, AStreamReadsAsTheWholeDocument) {
  struct Doc {
    std::string name, bytes;
  };
  std::vector<Doc> docs;
  for (const auto& e : std::filesystem::directory_iterator(QV_NUENDO_GOLDEN_DIR))
    if (e.path().extension() == ".xml") docs.push_back({e.path().filename().string(), ReadFile(e.path().string())});
  std::sort(docs.begin(), docs.end(), [](const Doc& a, const Doc& b) { return a.name < b.name; });
  ASSERT_GE(docs.size(), 10u);
  const std::string one = kHead + setup(rate_line("48000")) + tracks(track("A", 1, {1, 2})) + kTail;
  docs.push_back({"cut in a tag", one.substr(0, one.size() - 6)});
  docs.push_back({"cut in a value", one.substr(0, one.find("value=\"48000") + 9)});
  docs.push_back({"the setup behind the tracks", kHead + tracks(track("B", 1, {1})) + setup(rate_line("96000")) + kTail});
  docs.push_back({"a value past the token bound", kHead + tracks(track(std::string(kMaxToken + 16, 'v'), 1, {1, 2})) + kTail});
  docs.push_back({"a tag without \">\"", kHead + "<obj class=\"x\" " + std::string(kMaxToken + 16, ' ') + kTail});
  struct Result {
    bool read;
    std::string session;
    std::vector<std::string> log, boxes;
  };
  const auto read = [&](auto&& reading) {
    RESET_VARIABLEN();
    SAMPLERATE = FRAMERATE = 0;
    QUELLDATEINAME = "/in/stream.xml";
    LOGMESSAGES.clear();
    ui.boxes.clear();
    Result r;
    r.read = reading();
    r.session = DUMP_SESSION();
    r.log = LOGMESSAGES;
    for (const auto& b : ui.boxes) r.boxes.push_back(b.text);
    return r;
  };
  for (const Doc& d : docs) {
    const Result whole = read([&] { return READ_NUENDO_XML(d.bytes); });
    const bool large = d.bytes.size() > kMaxToken;
    for (const std::size_t n : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
      if (large && n < 4096) continue;
      SCOPED_TRACE(d.name + ", " + std::to_string(n) + " bytes a read");
      const Result streamed = read([&] {
        TrickleSource src(d.bytes, n);
        return READ_NUENDO_XML(src);
      });
      EXPECT_EQ(streamed.read, whole.read);
      EXPECT_EQ(streamed.session, whole.session);
      EXPECT_EQ(streamed.log, whole.log);
      EXPECT_EQ(streamed.boxes, whole.boxes);
      TrickleSource src(d.bytes, n);
      EXPECT_EQ(XML_TRACKLIST_OK(src), XML_TRACKLIST_OK(std::string_view(d.bytes)));
      EXPECT_EQ(src.pos(), 0u);
    }
  }
  // The closing tag across the blocks the check reads from the end.
  const std::string padded = one.substr(0, one.size() - 2) + std::string(65536 - 6, '\n');
  for (const std::size_t n : {std::size_t{7}, std::size_t{65536}}) {
    TrickleSource src(padded, n);
    EXPECT_TRUE(XML_TRACKLIST_OK(src)) << n;
  }
}

TEST_F(NuendoRead, EndlessFoldersStopAtTheirDepth) {
  // Folders nested 100,000 deep, each closed in order: the reader stops
  // at its depth. Left open, the same folders make a document that never
  // closes them, which is refused.
  std::string open = kHead + "<list name=\"track\" type=\"obj\">\r\n";
  for (int i = 0; i < 100000; ++i)
    open += "<obj class=\"MFolderTrack\" ID=\"1\">\r\n<obj class=\"MTrackList\" ID=\"2\">\r\n<list name=\"track\" type=\"obj\">\r\n";
  std::string closed = open;
  for (int i = 0; i < 100000; ++i) closed += "</list>\r\n</obj>\r\n</obj>\r\n";
  closed += "</list>\r\n" + kTail;
  ASSERT_TRUE(READ_NUENDO_XML(closed));
  EXPECT_EQ(LOGMESSAGES, std::vector<std::string>{"Loading: nesting too deep"});
  RESET_VARIABLEN();
  LOGMESSAGES.clear();
  EXPECT_FALSE(READ_NUENDO_XML(open + kTail));
  EXPECT_EQ(TRACKANZAHL, 0);
}

TEST_F(NuendoRead, ExportedShape) {
  // The root tracklist2, ID before class, LF line ends, a name holding ">".
  const std::string doc =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<tracklist2>\n<obj ID=\"5\" class=\"PArrangeSetup\" name=\"Setup\">\n"
      "<float value=\"96000\" name=\"SampleRate\"/>\n<int value=\"5\" name=\"FrameType\"/>\n</obj>\n"
      "<list type=\"obj\" name=\"track\">\n<obj ID=\"1\" class=\"MAudioTrackEvent\">\n"
      "<obj ID=\"2\" name=\"Node\" class=\"MListNode\">\n<string wide=\"true\" value=\"x > y\" name=\"Name\"/>\n"
      "</obj>\n<obj ID=\"3\" name=\"Track Device\" class=\"MAudioTrack\">\n<member name=\"DeviceAttributes\">\n"
      "<int value=\"6\" name=\"Type\"/>\n</member>\n</obj>\n</obj>\n</list>\n</tracklist2>\n";
  ASSERT_TRUE(READ_NUENDO_XML(doc));
  EXPECT_EQ(SAMPLERATE, 96000);
  EXPECT_EQ(FRAMERATE, 30);
  ASSERT_EQ(TRACKANZAHL, 1);
  EXPECT_EQ(ANFANGTRACKZEIGER->NAME, "x  y");
  EXPECT_EQ(ANFANGTRACKZEIGER->TYP, "FX");
}

// ---- the writer's documents --------------------------------------------------------

TEST_F(NuendoRead, WrittenTracksReadBack) {
  struct Row {
    const char *name, *typ, *format;
    int inactive;
  };
  const Row rows[] = {{"Mono", "AUDIO", "mono", 0},    {"Stereo", "AUDIO", "stereo", 0}, {"LCR", "AUDIO", "LCR", 1},
                      {"LCRS", "AUDIO", "LCRS", 0},    {"Quad", "AUDIO", "Quad", 0},     {"Five", "AUDIO", "5.0", 0},
                      {"Six", "AUDIO", "5.1", 0},      {"Eight", "AUDIO", "7.1", 0},     {"Group", "GROUP", "stereo", 0},
                      {"Reverb", "FX", "5.1", 0},      {"Level", "VCA", "mono", 0},      {"Dia & Log", "AUDIO", "mono", 0}};
  SAMPLERATE = 96000;
  FRAMERATE = 30;
  PT5_FRAMERATE = 5;
  OFFSET = 3600 * 96000;
  int n = 0;
  for (const Row& r : rows) {
    TRACKZEIGER t = BuildTrack(r.name);
    t->TYP = r.typ;
    t->FORMAT = r.format;
    t->STEREOSPLIT = 0;
    t->INACTIVE = static_cast<uint8_t>(r.inactive);
    t->OUTID = 100 + n;
    t->INID = 200 + n;
    t->INPUT = n;
    t->OUTPUT = n + 1;
    ++n;
  }
  TempDir dir;
  ASSERT_TRUE(WriteNuendoXml(dir.file("tracks.xml")));
  RESET_VARIABLEN();
  ASSERT_TRUE(READ_NUENDO_XML(ReadFile(dir.file("tracks.xml"))));
  EXPECT_EQ(SAMPLERATE, 96000);
  EXPECT_EQ(FRAMERATE, 30);
  EXPECT_EQ(OFFSET, 3600 * 96000);
  const auto t = all_tracks();
  ASSERT_EQ(t.size(), std::size(rows));
  for (std::size_t i = 0; i < t.size(); ++i) {
    const Row& r = rows[i];
    EXPECT_EQ(t[i]->NAME, std::string(r.name) == "Dia & Log" ? "Dia  Log" : r.name);
    EXPECT_EQ(t[i]->TYP, r.typ) << r.name;
    EXPECT_EQ(t[i]->FORMAT, r.format) << r.name;
    EXPECT_EQ(t[i]->OUTID, static_cast<int32_t>(100 + i)) << r.name;
    const bool recorder = std::string(r.typ) == "GROUP" || std::string(r.typ) == "FX";
    EXPECT_EQ(t[i]->INID, recorder ? static_cast<int32_t>(200 + i) : 0) << r.name;
    EXPECT_EQ(t[i]->INPUT, static_cast<int32_t>(i)) << r.name;
    EXPECT_EQ(t[i]->OUTPUT, static_cast<int32_t>(i + 1)) << r.name;
    EXPECT_EQ(t[i]->INACTIVE, r.inactive) << r.name;
  }
}

// The shape exported archives take: ID before class in every tag, value
// before name, the root tracklist2, LF line ends.
std::string exported_shape(const std::string& doc) {
  static const std::regex obj(R"re(<obj class="([^"]*)"( name="[^"]*")? ID="([^"]*)")re");
  static const std::regex member(R"re(<(int|float|string) name="([^"]*)" value="([^"]*)")re");
  std::string s = std::regex_replace(doc, obj, "<obj ID=\"$3\" class=\"$1\"$2");
  s = std::regex_replace(s, member, "<$1 value=\"$3\" name=\"$2\"");
  s = std::regex_replace(s, std::regex("tracklist>"), "tracklist2>");
  return std::regex_replace(s, std::regex("\r\n"), "\n");
}

TEST_F(NuendoRead, AttributeOrderMakesNoDifference) {
  for (const auto& entry : std::filesystem::directory_iterator(QV_NUENDO_GOLDEN_DIR)) {
    if (entry.path().extension() != ".xml") continue;  // the documents, not the dumps
    const std::string doc = ReadFile(entry.path().string());
    RESET_VARIABLEN();
    ASSERT_TRUE(READ_NUENDO_XML(doc)) << entry.path();
    const std::string want = DUMP_SESSION();
    const std::string shaped = exported_shape(doc);
    ASSERT_NE(shaped.find("<obj ID="), std::string::npos);
    RESET_VARIABLEN();
    ASSERT_TRUE(READ_NUENDO_XML(shaped)) << entry.path();
    EXPECT_EQ(DUMP_SESSION(), want) << entry.path();
  }
}

}  // namespace
