// Random sessions through the Nuendo XML writer: names, paths and dialog
// texts made of the characters a strict reader needs escaped, control
// bytes, non-characters and any valid UTF-8; random kinds, formats, fades,
// gains and automation. Every document must be read by a strict XML reader
// with its depths balanced, and give every text back exactly, less the
// bytes an XML document cannot hold.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "formats/edl/session_build.h"
#include "model/konstanten.h"
#include "formats/nuendo/xml_scan.h"
#include "nuendo_fixture.h"
#include "nuendo_session.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"
#include "xml_check.h"

using namespace model;
using namespace testing_support;

namespace {

// Texts is a seeded source of random texts and integers. One seed always draws the same sequence,
// so the seed printed with a failure replays the same session.
class Texts {
 public:
  explicit Texts(uint32_t seed) : rng_(seed) {}

  // Builds 0 to 12 pieces. Each piece is chosen evenly from four kinds: a fixed piece from the
  // table, one control byte 0x00–0x1F, one printable ASCII byte, or one code point from 0x80 up
  // encoded as UTF-8.
  std::string text() {
    // The table mixes characters that must be escaped, comment and CDATA markers, every line end,
    // an already escaped entity and the two three-byte sequences that readable() drops.
    static const char* const pieces[] = {"&", "<", ">", "\"", "'", "--", "\t", "\r", "\n", "\r\n", "]]>", "&amp;",
                                         "<!--", "-->", " ", "/", "\xEF\xBF\xBE", "\xEF\xBF\xBF", "Take", "."};
    std::string s;
    // n may be 0, so empty names, paths and dialogs are tested too.
    const int n = pick(0, 12);
    for (int i = 0; i < n; ++i) {
      switch (pick(0, 3)) {
        case 0: s += pieces[pick(0, std::size(pieces) - 1)]; break;
        case 1: s += static_cast<char>(pick(0, 0x1F)); break;
        case 2: s += static_cast<char>(pick(0x20, 0x7E)); break;
        default: {
          uint32_t cp = static_cast<uint32_t>(pick(0x80, 0x10FFFF));
          if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xE9;  // no surrogates in UTF-8
          nuendo::APPEND_UTF8(s, cp);
        }
      }
    }
    return s;
  }
  // Both bounds are inclusive. A fresh distribution is made per call over the one engine, so the
  // order of calls decides every value.
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  template <class T>
  const T& one_of(const std::vector<T>& v) {
    // The vector must not be empty: every list passed here holds at least one element.
    return v[static_cast<std::size_t>(pick(0, static_cast<int>(v.size()) - 1))];
  }

 private:
  std::mt19937 rng_;
};

// What a strict reader gives back of a text value.
std::string readable(const std::string& s) {
  // Keeps each byte except C0 control bytes other than tab, CR and LF, and the three-byte
  // sequences EF BF BE and EF BF BF. For example, "a\x01\tb" becomes "a\tb".
  std::string r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x20 && b != '\t' && b != '\r' && b != '\n') continue;
    // The mask 0xFE matches a third byte of BE or BF. i += 2 plus the loop's ++i skips all three
    // bytes.
    if (b == 0xEF && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xBF &&
        (static_cast<unsigned char>(s[i + 2]) & 0xFE) == 0xBE) {
      i += 2;
      continue;
    }
    r += s[i];
  }
  return r;
}

// Each test runs inside a Nuendo session opened in SetUp and closed in TearDown. dir holds the
// written documents.
class NuendoProperty : public ::testing::Test {
 protected:
  void SetUp() override { StartNuendoSession(); }
  void TearDown() override { EndNuendoSession(); }
  TempDir dir;
};

TEST_F(NuendoProperty, RandomSessionsReadStrictly) {
  // The lists hold empty strings and levels that are no number ("x", "1,5") so the writer also
  // meets values it cannot format.
  const std::vector<std::string> kinds = {"AUDIO", "VIDEO", "MASTER", "GROUP", "FX", "VCA", "MARKER", "OTHERS", ""};
  const std::vector<std::string> formats = {"mono", "stereo", "LCR", "LCRS", "Quad", "5.0", "5.1", "7.1", "6.1", ""};
  const std::vector<std::string> clip_kinds = {"AUDIO", "VIDEO", "REGION"};
  const std::vector<std::string> levels = {"0", "-3.5", "6", "-200", "99", "x", "", "1,5", "-0"};
  // Every seed resets the globals and the log first, so no state of one session reaches the next.
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    Texts r(seed);
    SAMPLERATE = r.one_of(std::vector<int32_t>{48000, 44100, 96000});
    PT5_FRAMERATE = r.pick(0, 16);
    OFFSET = r.pick(0, 1 << 30);
    PROJENDE = r.pick(0, 1 << 30);
    AUTOFADE = r.pick(0, 1) == 1;
    SAVE_AUTOMATION_DATA = r.pick(0, 1) == 1;
    QUELLDATEINAME = r.text();
    std::vector<std::string> dialogs;
    const int track_count = r.pick(0, 5);
    for (int ti = 0; ti < track_count; ++ti) {
      const std::string name = r.text();
      TRACKZEIGER t = BuildTrack(name);
      t->TYP = r.one_of(kinds);
      t->FORMAT = r.one_of(formats);
      t->OUTFORMAT = r.one_of(formats);
      t->STEREOSPLIT = 0;
      t->CHANNELINDEX = static_cast<uint8_t>(r.pick(0, 7));
      t->MUTE = static_cast<uint8_t>(r.pick(0, 1));
      t->SOLO = static_cast<uint8_t>(r.pick(0, 1));
      t->INACTIVE = static_cast<uint8_t>(r.pick(0, 1));
      int64_t at = 0;
      const int clip_count = r.pick(0, 6);
      for (int ci = 0; ci < clip_count; ++ci) {
        const std::string clip = r.text();
        // The step may be negative, so clips may overlap or start before zero.
        at += r.pick(-48000, 96000);
        const int64_t len = r.pick(0, 96000);
        EVENTZEIGER c = BuildClip(t, "/Volumes/" + r.text() + "/" + r.text() + ".wav", at, at + len,
                                  r.pick(0, 48000), clip);
        c->TYP = r.one_of(clip_kinds);
        c->GAIN = r.one_of(levels);
        c->FADEIN = r.pick(-10, 100000);
        c->FADEOUT = r.pick(-10, 100000);
        c->FADEINSTAERKE = r.pick(-300, 300);
        c->FADEOUTSTAERKE = r.pick(-100, 100);
        c->FADEINKURVE = r.pick(0, 1) ? CURVE_DEFAULT : CURVE_DEFAULT2;
        c->MUTE = r.pick(0, 1) ? "1" : "0";
        c->LOCK = r.pick(0, 1) ? "1" : "0";
        c->set_extra().PRIORITY = r.pick(0, 5);
        for (int p = r.pick(0, 4); p > 0; --p) AddGain(c->ENVELOPE, r.pick(0, 200000), r.one_of(levels));
      }
      for (int p = r.pick(0, 3); p > 0; --p) AddGain(t->GAINLISTE, r.pick(0, 1 << 20), r.one_of(levels));
      for (int p = r.pick(0, 3); p > 0; --p) AddPan(t->PANLISTE, r.pick(0, 1 << 20), r.one_of(levels));
      for (int p = r.pick(0, 2); p > 0; --p) AddPan(t->PANLISTE2, r.pick(0, 1 << 20), r.one_of(levels));
      for (int p = r.pick(0, 2); p > 0; --p) AddPan(t->PANLISTE4, r.pick(0, 1 << 20), r.one_of(levels));
      for (int p = r.pick(0, 2); p > 0; --p) AddMute(t->MUTELISTE, r.pick(0, 1 << 20), r.text());
    }
    for (int m = r.pick(0, 4); m > 0; --m) {
      MARKERZEIGER mk = AddMarker(r.pick(0, 1) ? ANF_MARK_ZEIGER : ANF_SCENE_ZEIGER, r.pick(0, 1 << 30), r.text(),
                                  m, r.pick(0, 1) ? "Cycle Marker" : "", r.pick(0, 1 << 20));
      mk->DIALOG = r.text();
    }
    // The save list is built from the clips. The loop then overwrites each entry's fields, and
    // about one entry in six loses its path.
    BuildSaveList();
    for (SAVEZEIGER a = ANF_SAVE_ZEIGER; a != nullptr; a = a->NEXT) {
      a->LENGTH = r.pick(0, 200000);
      a->CHANNELS = static_cast<uint8_t>(r.pick(0, 8));
      a->BITS = r.one_of(std::vector<int32_t>{0, 16, 24, 32});
      a->set_volume().LWNAME = r.text();
      a->TYP = r.one_of(std::vector<std::string>{"AUDIO", "VIDEO", "OTHERS", ""});
      if (r.pick(0, 5) == 0) a->PFAD.clear();
    }
    // Dialog texts in list order: markers first, then scenes when saved.
    for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT) dialogs.push_back(readable(m->DIALOG));
    if (SAVESCENES_)
      for (MARKERZEIGER m = ANF_SCENE_ZEIGER; m != nullptr; m = m->NEXT) dialogs.push_back(readable(m->DIALOG));

    const std::string path = dir.file("random.xml");
    // Streaming the seed names the session to replay when the write fails.
    ASSERT_TRUE(WriteNuendoXml(path)) << seed;
    // The check parses the written file strictly and gives back the values of its string elements
    // by name.
    const auto check = CheckNuendoXml(ReadFile(path));
    ASSERT_TRUE(check.ok) << "seed " << seed << ": " << check.error;
    std::vector<std::string> want_tracks, want_clips;
    // Expected values are taken from the lists in their final order and passed through readable(),
    // since the reader cannot return the dropped bytes.
    for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
      // A track without a kind that holds only picture clips is written as
      // a video track, which names no output String.
      bool pictures_only = t->TYP.empty() && t->CLIPLISTE != nullptr;
      for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) pictures_only = pictures_only && c->TYP == "VIDEO";
      if (t->TYP != "VIDEO" && !pictures_only) want_tracks.push_back(readable(t->NAME));
      for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) want_clips.push_back(readable(c->NAME));
    }
    // Track names come back as String, clip names as Description and marker dialogs as
    // User:STR_MADialog, each in document order.
    EXPECT_EQ(check.named("string", "String"), want_tracks) << seed;
    EXPECT_EQ(check.named("string", "Description"), want_clips) << seed;
    EXPECT_EQ(check.named("string", "User:STR_MADialog"), dialogs) << seed;
    // For any of these inputs the writer is expected to log nothing.
    EXPECT_TRUE(LOGMESSAGES.empty()) << seed << ": " << LOGMESSAGES.front();
  }
}

}  // namespace
