// The vocabulary of the Nuendo XML track archive: number forms (locale-free,
// rounded at the last place, padded below 10), frame codes, track kinds,
// arrangements and lane tags, the value laws, fade curve points and the
// text escapes a strict XML reader needs.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <vector>

#include "formats/nuendo/xml_vocabulary.h"
#include "model/konstanten.h"
#include "xml_check.h"

using namespace nuendo;

namespace {

// Each case gives one double in three forms. The padded form puts a space before values from 0 to
// below 10, so 1.5 and 10.25 both take 18 characters, and a minus sign takes the place of that
// space. Negative zero prints as plain zero with the space, and 9.9999999999999999 comes out as 10
// with no pad.
TEST(NuendoNumbers, Forms) {
  struct Case {
    double v;
    const char *padded, *fixed15, *fixed10;
  };
  const Case cases[] = {
      {1.5, " 1.500000000000000", "1.500000000000000", "1.5000000000"},
      {10.25, "10.250000000000000", "10.250000000000000", "10.2500000000"},
      {-1.5, "-1.500000000000000", "-1.500000000000000", "-1.5000000000"},
      {0.0, " 0.000000000000000", "0.000000000000000", "0.0000000000"},
      {-0.0, " 0.000000000000000", "0.000000000000000", "0.0000000000"},
      {9.9999999999999999, "10.000000000000000", "10.000000000000000", "10.0000000000"},
      {0.748222291469574, " 0.748222291469574", "0.748222291469574", "0.7482222915"},
      // Digits beyond a double: the exact decimal of the double, rounded.
      {36000.1, "36000.099999999998545", "36000.099999999998545", "36000.1000000000"},
      {-0.2517777085304260, "-0.251777708530426", "-0.251777708530426", "-0.2517777085"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FIXED15_PADDED(c.v), c.padded) << c.v;
    EXPECT_EQ(FIXED15(c.v), c.fixed15) << c.v;
    EXPECT_EQ(FIXED10(c.v), c.fixed10) << c.v;
  }
  // INT64_MIN has no positive counterpart in int64, yet its text must carry all 19 digits. Below,
  // FIXED10 of the largest double is 309 integer digits, a point and 10 decimals, 320 characters
  // in all.
  EXPECT_EQ(INTEGER_FORM(0), "0");
  EXPECT_EQ(INTEGER_FORM(-48000), "-48000");
  EXPECT_EQ(INTEGER_FORM(INT64_MIN), "-9223372036854775808");
  // The largest double still fits.
  EXPECT_EQ(FIXED10(1.7976931348623157e308).size(), 309u + 11u);
}

// setlocale with nullptr only queries the current setting. The name is copied into a std::string
// because a later setlocale call may overwrite the returned buffer. The test is skipped before
// anything changes when the system lacks the locale.
TEST(NuendoNumbers, NoLocaleReachesTheNumbers) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = old ? old : "C";
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no German locale";
  // The German locale writes a comma as the decimal separator, so the expected "." shows the forms
  // ignore LC_NUMERIC.
  EXPECT_EQ(FIXED15(1.5), "1.500000000000000");
  // Restores the saved locale so later tests format under the previous setting. A failing EXPECT
  // does not return, so this line still runs.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

// Rates without an entry, such as 29, 0 and 48, all give code 0.
TEST(NuendoTables, FrameTypes) {
  const std::vector<std::pair<int32_t, int32_t>> cases = {{24, 2}, {25, 3}, {30, 5}, {50, 14}, {60, 16},
                                                          {29, 0}, {0, 0},  {48, 0}};
  for (const auto& [fps, code] : cases) EXPECT_EQ(FRAME_TYPE(fps), code) << fps;
}

// The lookup is by exact text. "audio" in lower case, "" and "OTHERS" all get the same values,
// which differ from AUDIO only in always_attributes. MASTER and GROUP share every field, and only
// VIDEO and MARKER have no automation.
TEST(NuendoTables, TrackKinds) {
  struct Case {
    const char* typ;
    const char *event, *device;
    int32_t channel, type, bus, colour;
    bool recorder, attributes, automation;
  };
  const Case cases[] = {
      {"AUDIO", "MAudioTrackEvent", "MAudioTrack", 1, 1, 13, 0, false, true, true},
      {"VIDEO", "MVideoTrackEvent", "MVideoTrack", 0, 0, 0, 0, false, false, false},
      {"MASTER", "MDeviceTrackEvent", "MTrack", 4, 2, 14, 9, true, false, true},
      {"GROUP", "MDeviceTrackEvent", "MTrack", 4, 2, 14, 9, true, false, true},
      {"FX", "MDeviceTrackEvent", "MTrack", 5, 6, 17, 12, true, false, true},
      {"VCA", "MDeviceTrackEvent", "MTrack", 9, 19, 13, 6, false, false, true},
      {"MARKER", "MAudioTrackEvent", "MAudioTrack", 1, 1, 13, 0, false, false, false},
      {"OTHERS", "MAudioTrackEvent", "MAudioTrack", 1, 1, 13, 0, false, false, true},
      {"", "MAudioTrackEvent", "MAudioTrack", 1, 1, 13, 0, false, false, true},
      {"audio", "MAudioTrackEvent", "MAudioTrack", 1, 1, 13, 0, false, false, true},
  };
  for (const Case& c : cases) {
    // TRACK_KIND hands back a reference, so each field is read in place.
    const TrackKind& k = TRACK_KIND(c.typ);
    EXPECT_STREQ(k.event_class, c.event) << c.typ;
    EXPECT_STREQ(k.device_class, c.device) << c.typ;
    EXPECT_EQ(k.channel_id, c.channel) << c.typ;
    EXPECT_EQ(k.device_type, c.type) << c.typ;
    EXPECT_EQ(k.own_bus_type, c.bus) << c.typ;
    EXPECT_EQ(k.colour, c.colour) << c.typ;
    EXPECT_EQ(k.recorder_bus, c.recorder) << c.typ;
    EXPECT_EQ(k.always_attributes, c.attributes) << c.typ;
    EXPECT_EQ(HAS_AUTOMATION(c.typ), c.automation) << c.typ;
  }
}

// Arrangement names match case-sensitively, so "Stereo" fails while "stereo" works. Any name
// without an entry, including "6.0", "6.1" and the empty string, gives the single item 0, the same
// as "mono".
TEST(NuendoTables, ArrangementsAndLanes) {
  const std::vector<std::pair<const char*, std::vector<int32_t>>> cases = {
      {"mono", {0}},           {"stereo", {1, 2}},          {"LCR", {1, 2, 3}},
      {"LCRS", {1, 2, 3, 9}},  {"Quad", {1, 2, 5, 6}},      {"5.0", {1, 2, 3, 5, 6}},
      {"5.1", {1, 2, 3, 4, 5, 6}}, {"7.1", {1, 2, 3, 4, 5, 6, 7, 8}}, {"6.0", {0}},
      {"6.1", {0}},            {"not", {0}},                {"Stereo", {0}},
      {"", {0}},
  };
  for (const auto& [format, items] : cases) {
    // The result is copied into a vector so it compares with the expected list element by element.
    const auto got = ARRANGEMENT(format);
    EXPECT_EQ(std::vector<int32_t>(got.begin(), got.end()), items) << format;
  }
  EXPECT_EQ(LANE_TAG(Lane::Volume), 1025);
  EXPECT_EQ(LANE_TAG(Lane::Pan), 4201);
  EXPECT_EQ(LANE_TAG(Lane::Pan2), 4204);
  EXPECT_EQ(LANE_TAG(Lane::Pan3), 4202);
  EXPECT_EQ(LANE_TAG(Lane::Pan4), 4401);
  EXPECT_EQ(LANE_TAG(Lane::Mute), 1027);
}

// The laws read both offsets from global model settings. TearDown puts them back to 0 so a test
// that sets them cannot shift the values that other tests check.
class NuendoLaws : public ::testing::Test {
 protected:
  void TearDown() override {
    model::CLIPGAINOFFSET = 0;
    model::AUTOMATIONGAINOFFSET = 0;
  }
};

// Fader values move by 1/48 per dB: 0 dB gives 0.7482222915, -48 gives exactly 1 less and 12 gives
// 0.25 more. Pan maps -100..100 onto 0..1, so 50 gives 0.75. Event volume and envelope levels are
// the amplitude 10^(dB/20), so 6 dB gives 1.99526 and -6 gives 0.50118.
TEST_F(NuendoLaws, Values) {
  EXPECT_EQ(FIXED10(FADER_VALUE("0")), "0.7482222915");
  EXPECT_EQ(FIXED10(FADER_VALUE("-48")), "-0.2517777085");
  EXPECT_EQ(FIXED10(FADER_VALUE("12")), "0.9982222915");
  EXPECT_EQ(FIXED15(PAN_VALUE("-100")), "0.000000000000000");
  EXPECT_EQ(FIXED15(PAN_VALUE("50")), "0.750000000000000");
  EXPECT_EQ(FIXED15(PAN_VALUE("100")), "1.000000000000000");
  EXPECT_EQ(FIXED15(PAN4_VALUE("50")), "0.353553390593274");
  EXPECT_EQ(FIXED15(EVENT_VOLUME("6")), "1.995262314968880");
  EXPECT_EQ(FIXED15(EVENT_VOLUME("0")), "1.000000000000000");
  EXPECT_EQ(FIXED10(ENVELOPE_Y("-6")), "0.5011872336");
  // The envelope's levels are limited, the extra first point's level not.
  EXPECT_EQ(FIXED10(ENVELOPE_Y("60")), FIXED10(ENVELOPE_Y("40")));
  // 60 and 40 give the same level, as do -200 and -99. The first point takes 60 dB unclamped:
  // 10^(60/20) = 1000.
  EXPECT_EQ(FIXED10(ENVELOPE_Y("-200")), FIXED10(ENVELOPE_Y("-99")));
  EXPECT_EQ(FIXED10(ENVELOPE_FIRST_Y("60")), "1000.0000000000");
  // A text that is no number counts 0.
  EXPECT_EQ(FIXED15(EVENT_VOLUME("loud")), "1.000000000000000");
  // "x" on the fader gives the 0 dB value, and an empty pan gives the centre, 0.5.
  EXPECT_EQ(FIXED10(FADER_VALUE("x")), "0.7482222915");
  EXPECT_EQ(FIXED15(PAN_VALUE("")), "0.500000000000000");
  // "1e999" overflows a double and counts as 0 dB, so the level is 1.
  EXPECT_EQ(FIXED10(ENVELOPE_Y("1e999")), "1.0000000000");
  // "," as the decimal point.
  EXPECT_EQ(FIXED15(PAN_VALUE("50,0")), "0.750000000000000");
}

// With a clip offset of 6, an event volume of 6 dB falls to 0 dB, amplitude 1. With an automation
// offset of 12, a fader at 12 dB falls to the 0 dB value 0.7482222915.
TEST_F(NuendoLaws, GainReductionsOfTheSave) {
  model::CLIPGAINOFFSET = 6;
  model::AUTOMATIONGAINOFFSET = 12;
  EXPECT_EQ(FIXED15(EVENT_VOLUME("6")), "1.000000000000000");
  EXPECT_EQ(FIXED10(FADER_VALUE("12")), "0.7482222915");
}

// Quarter 1 at strength 100 and quarter 3 at -100 add up to exactly 1, as do quarters 1 and 3 at
// 50 with default2. Quarter 2 gives the midpoint 0.5 at strength 0, and also at -50 with default2.
TEST(NuendoFades, CurvePoints) {
  struct Case {
    int quarter;
    int32_t strength;
    bool default2;
    const char* y;
  };
  const Case cases[] = {
      // Equal power: sin(pi/4) in extended precision, then the nearest
      // double (double arithmetic gives ...547). Needs x86-64's 80-bit
      // long double.
      {2, 100, false, "0.707106781186548"},
      {1, 100, false, "0.382683432365090"},
      {3, -100, false, "0.617316567634910"},
      {2, 0, false, "0.500000000000000"},
      {1, 50, true, "0.198223304703363"},
      {3, 50, true, "0.801776695296637"},
      {1, -50, true, "0.302000000000000"},
      {3, -50, true, "0.705000000000000"},
      {2, -50, true, "0.500000000000000"},
  };
  // Each point is printed in FIXED15, so the expectations hold to 15 decimals. The strength of
  // 30000 below must still give a finite value.
  for (const Case& c : cases)
    EXPECT_EQ(FIXED15(FADE_Y(c.quarter, c.strength, c.default2)), c.y)
        << c.quarter << " " << c.strength << " " << c.default2;
  // Strengths beyond 100 go on along the same line.
  EXPECT_TRUE(std::isfinite(FADE_Y(1, 30000, false)));
}

// &, <, > and " become entities, and tab, LF and CR become numeric references. Other control bytes
// and NUL are dropped, while the apostrophe and "--" stay. Bytes that form no UTF-8 character are
// taken one character per byte and re-encoded. In the x..z case, the first two three-byte
// sequences are removed and the last one stays.
TEST(NuendoText, Escapes) {
  struct Case {
    std::string in, out;
  };
  // The case holding a NUL is built with an explicit length of 7, since a plain C string would end
  // at the NUL.
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"/Volumes/A&B/", "/Volumes/A&amp;B/"},
      {"a<b>c", "a&lt;b&gt;c"},
      {"say \"hi\"", "say &quot;hi&quot;"},
      {"it's", "it's"},
      {"a\tb\nc\rd", "a&#9;b&#10;c&#13;d"},
      {std::string("a\x01" "b\x1f" "c\0d", 7), "abcd"},
      {"a--b", "a--b"},
      {"\xC3\xA4\xE2\x82\xAC", "\xC3\xA4\xE2\x82\xAC"},
      {"x\xEF\xBF\xBEy\xEF\xBF\xBFz\xEF\xBF\xBD", "xyz\xEF\xBF\xBD"},
      {"\xEF", "\xC3\xAF"},  // a byte that begins no UTF-8 character: Latin-1
      {"Caf\xE9 \x80", "Caf\xC3\xA9 \xE2\x82\xAC"},
      {"\xC4\xE3\xBA\xC3", "\xC3\x84\xC3\xA3\xC2\xBA\xC3\x83"},
      {"\xE5\xB0", "\xC3\xA5\xC2\xB0"},  // a character cut short
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(XML_VALUE(c.in), c.out) << c.in;
  // A space is put between each pair of adjacent dashes, so three dashes become "- - -", while a
  // single trailing dash stays.
  EXPECT_EQ(COMMENT_TEXT("My--Mix.ptx"), "My- -Mix.ptx");
  EXPECT_EQ(COMMENT_TEXT("a---b-"), "a- - -b-");
  // Inside a comment, character references are not read, so CR, LF and other control bytes are
  // removed rather than escaped. Tab is kept.
  EXPECT_EQ(COMMENT_TEXT("a\r\nb\tc\x01"), "ab\tc");
  EXPECT_EQ(COMMENT_TEXT("x\xEF\xBF\xBFy"), "xy");
  // A lone Latin-1 byte is re-encoded even when the same text also holds a valid UTF-8 sequence,
  // which passes unchanged.
  EXPECT_EQ(COMMENT_TEXT("Caf\xE9 \xC3\xA9.ptx"), "Caf\xC3\xA9 \xC3\xA9.ptx");
}

// Each call replaces the whole content of line rather than appending to it, since every check
// compares the full text. Strings get wide="true" unless the last argument is false. An empty name
// leaves out obj's name attribute, and the float form keeps its pre-formatted text, leading space
// included.
TEST(NuendoText, ElementForms) {
  std::string line;
  INT_ELEMENT(line, "Flags", 16458);
  EXPECT_EQ(line, "<int name=\"Flags\" value=\"16458\"/>");
  FLOAT_ELEMENT(line, "Start", " 1.500000000000000");
  EXPECT_EQ(line, "<float name=\"Start\" value=\" 1.500000000000000\"/>");
  STRING_ELEMENT(line, "Name", "A&B");
  EXPECT_EQ(line, "<string name=\"Name\" value=\"A&amp;B\" wide=\"true\"/>");
  STRING_ELEMENT(line, "Device Name", "VST Multitrack", false);
  EXPECT_EQ(line, "<string name=\"Device Name\" value=\"VST Multitrack\"/>");
  OBJ_ELEMENT(line, "MAudioEvent", "", 300000007);
  EXPECT_EQ(line, "<obj class=\"MAudioEvent\" ID=\"300000007\">");
  OBJ_ELEMENT(line, "FNPath", "Path", 300000003);
  EXPECT_EQ(line, "<obj class=\"FNPath\" name=\"Path\" ID=\"300000003\">");
  OBJ_REFERENCE(line, "AudioClip", 100000001);
  EXPECT_EQ(line, "<obj name=\"AudioClip\" ID=\"100000001\"/>");
  MEMBER_ELEMENT(line, "Domain");
  EXPECT_EQ(line, "<member name=\"Domain\">");
  LIST_ELEMENT(line, "Type", "int");
  EXPECT_EQ(line, "<list name=\"Type\" type=\"int\">");
  INT_ITEM(line, 9);
  EXPECT_EQ(line, "<item value=\"9\"/>");
}

// The strict check itself catches what the escapes mend.
TEST(NuendoText, StrictReaderRejectsWhatTheEscapesMend) {
  // The head holds a declaration, a comment split over two lines and the root element, each line
  // ended by CRLF.
  const std::string head =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!-- created by\r\n convert source: x -->\r\n<tracklist>\r\n";
  const std::string tail = "</tracklist>\r\n";
  auto doc = [&](const std::string& value) {
    return head + "   <string name=\"Name\" value=\"" + value + "\" wide=\"true\"/>\r\n" + tail;
  };
  // Raw values holding &, <, " or a control byte must fail the strict check.
  for (const std::string& bad : std::vector<std::string>{"A&B", "a<b", "say \"hi\"", "a\x01z"})
    EXPECT_FALSE(testing_support::CheckNuendoXml(doc(bad)).ok) << bad;
  // Once escaped, the same values pass and read back unchanged, except that \x01 is gone. The tab
  // survives as &#9;.
  for (const std::string& bad : std::vector<std::string>{"A&B", "a<b", "say \"hi\"", "a\x01z\tq"}) {
    const auto r = testing_support::CheckNuendoXml(doc(XML_VALUE(bad)));
    ASSERT_TRUE(r.ok) << r.error;
    std::string want = bad;
    std::erase(want, '\x01');
    EXPECT_EQ(r.named("string", "Name"), std::vector<std::string>{want});
  }
  // A "--" in the header comment is rejected, and so, below, is a closing tag whose indentation
  // does not match its opening tag.
  EXPECT_FALSE(testing_support::CheckNuendoXml("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!-- created by\r\n"
                                               " convert source: My--Mix -->\r\n<tracklist>\r\n" + tail).ok);
  // Depths: a closing line one step off.
  EXPECT_FALSE(testing_support::CheckNuendoXml(head + "   <member name=\"A\">\r\n</member>\r\n" + tail).ok);
}

}  // namespace
