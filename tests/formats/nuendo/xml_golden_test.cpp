// Golden documents of the Nuendo XML writer for hand-built sessions, byte
// for byte (CR LF line ends, the TAB lines of an envelope's first point).
// Every document is also read by a strict XML reader with its depths
// checked. QV_UPDATE_GOLDEN=1 writes the golden files anew.
//
// The fade points hold values worked out in 80-bit extended precision
// (x86-64's long double): the equal-power middle point is
// 0.707106781186548 there, 0.707106781186547 in double arithmetic.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "formats/edl/session_build.h"
#include "formats/nuendo/xml_save.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "nuendo_fixture.h"
#include "nuendo_session.h"
#include "support/recording_ui.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"
#include "xml_check.h"

using namespace model;
using namespace testing_support;

namespace {

constexpr int64_t kSec = 48000;
const std::string kMedia = "/Volumes/Media/Audio Files/";

// ---- sessions ------------------------------------------------------------------

void empty_session() {}

// Three clips on one track: the first fades out into the second (CFNt,
// equal power), the second fades in with equal power and lies over the
// third with a higher priority, the third has a plain fade-in and a
// "*default2" fade-out of 1001 samples.
void overlapping_clips() {
  OFFSET = 3600 * kSec;
  PROJENDE = 10 * kSec;
  TRACKZEIGER t = BuildTrack("Dialog 1");
  EVENTZEIGER a = BuildClip(t, kMedia + "take 1.wav", 0, 100000, 1000, "take 1");
  a->FADEOUT = 4000;
  a->FADEOUTSTAERKE = 100;
  EVENTZEIGER b = BuildClip(t, kMedia + "take 2.aiff", 96000, 200000, 0, "take 2");
  b->FADEIN = 4000;
  b->FADEINSTAERKE = 100;
  b->set_extra().PRIORITY = 3;
  EVENTZEIGER c = BuildClip(t, kMedia + "take 1.wav", 190000, 300000, 50000, "take 1b");
  c->set_extra().PRIORITY = 2;
  c->FADEIN = 1000;
  c->FADEOUT = 1001;
  c->FADEOUTSTAERKE = -50;
  c->FADEOUTKURVE = CURVE_DEFAULT2;
  BuildSaveList();
  SetFormat(SaveFile(1), 20 * kSec, 1, 24);
  SetFormat(SaveFile(2), 10 * kSec, 2, 16);
}

// A muted and locked clip, a muted clip, a 6 dB clip gain, a gain that is
// no number, fades of "*default2" at +50.
void flags_and_gain() {
  PROJENDE = 20 * kSec;
  TRACKZEIGER t = BuildTrack("FX");
  EVENTZEIGER a = BuildClip(t, kMedia + "door.wav", 0, kSec, 0, "door");
  a->MUTE = "1";
  a->LOCK = "1";
  EVENTZEIGER b = BuildClip(t, kMedia + "door.wav", 2 * kSec, 3 * kSec, 0, "door muted");
  b->MUTE = "1";
  b->GAIN = "6";
  b->FADEIN = 2000;
  b->FADEINSTAERKE = 50;
  b->FADEINKURVE = CURVE_DEFAULT2;
  EVENTZEIGER c = BuildClip(t, kMedia + "door.wav", 4 * kSec, 5 * kSec, 0, "door locked");
  c->LOCK = "1";
  c->GAIN = "loud";
  c->FADEOUT = 2000;
  c->FADEOUTSTAERKE = 50;
  c->FADEOUTKURVE = CURVE_DEFAULT2;
  BuildSaveList();
  SetFormat(SaveFile(1), 6 * kSec, 1, 24);
}

// Clip envelopes: one with the extra first point, two equal positions,
// a level above the limit and a point beyond the file; one starting at 0
// on a file without a length (its largest source out ends it); one on a
// clip whose file is not in the save list.
void envelopes() {
  PROJENDE = 20 * kSec;
  TRACKZEIGER t = BuildTrack("Music");
  EVENTZEIGER a = BuildClip(t, kMedia + "score.wav", 0, 4 * kSec, kSec, "score");
  AddGain(a->ENVELOPE, 1000, "-6");
  AddGain(a->ENVELOPE, 2000, "0");
  AddGain(a->ENVELOPE, 2000, "-3");
  AddGain(a->ENVELOPE, 5000, "50");
  AddGain(a->ENVELOPE, 20 * kSec, "-10");
  EVENTZEIGER b = BuildClip(t, kMedia + "offline.wav", 5 * kSec, 6 * kSec, 0, "offline");
  AddGain(b->ENVELOPE, 0, "-1.5");
  AddGain(b->ENVELOPE, 24000, "-2.25");
  EVENTZEIGER c = BuildClip(t, kMedia + "score.wav", 7 * kSec, 8 * kSec, 0, "lost");
  AddGain(c->ENVELOPE, 100, "-1");
  BuildSaveList();
  SetFormat(SaveFile(1), 10 * kSec, 2, 24);
  SaveFile(2)->FILE->MAXRECOUT = kSec;
  c->DATEIID = 0;
}

// One track of every kind and every channel format.
void track_kinds() {
  PROJENDE = 90 * kSec;
  struct Row {
    const char *name, *typ, *format;
    int channelindex;
  };
  const Row rows[] = {
      {"Mono", "AUDIO", "mono", 0},    {"Stereo", "AUDIO", "stereo", 1}, {"LCR", "AUDIO", "LCR", 2},
      {"LCRS", "AUDIO", "LCRS", 3},    {"Quad", "AUDIO", "Quad", 3},     {"Five", "AUDIO", "5.0", 4},
      {"Five.One", "AUDIO", "5.1", 5}, {"Seven.One", "AUDIO", "7.1", 7}, {"Six", "AUDIO", "6.0", 5},
      {"Picture", "VIDEO", "mono", 0}, {"Master", "MASTER", "stereo", 1}, {"Group", "GROUP", "5.1", 5},
      {"Reverb", "FX", "stereo", 1},   {"Level", "VCA", "mono", 0},      {"Cues", "MARKER", "mono", 0},
      {"Other", "OTHERS", "mono", 0},  {"Blank", "", "not", 0},
  };
  int n = 0;
  for (const Row& r : rows) {
    TRACKZEIGER t = BuildTrack(r.name);
    t->TYP = r.typ;
    t->FORMAT = r.format;
    t->STEREOSPLIT = 0;
    t->CHANNELINDEX = static_cast<uint8_t>(r.channelindex);
    t->OUTID = 100 + n;
    t->INID = 200 + n;
    t->INPUT = n;
    t->OUTPUT = n + 1;
    ++n;
  }
  TRACKZEIGER t = ANFANGTRACKZEIGER;
  BuildClip(t, kMedia + "line.wav", 0, kSec, 0, "line");  // Mono
  t = t->NEXT;
  t->SOLO = 1;  // Stereo
  t = t->NEXT;
  t->INACTIVE = 1;  // LCR
  t->MUTE = 1;
  t->SOLO = 1;
  t = t->NEXT;
  AddPan(t->PANLISTE2, 0, "10");  // LCRS: a second pan lane
  t = ANFANGTRACKZEIGER;
  while (t->NAME != "Picture") t = t->NEXT;
  EVENTZEIGER v = BuildClip(t, "/Volumes/Media/Video/reel 1.mov", kSec, 11 * kSec, 2 * kSec, "reel 1");
  v->TYP = "VIDEO";
  t = t->NEXT;  // Master
  EVENTZEIGER r = BuildClip(t, kMedia + "line.wav", 0, kSec + 24000, 0, "part");
  r->TYP = "REGION";
  t = ANFANGTRACKZEIGER;
  EVENTZEIGER p = BuildClip(t, kMedia + "line.wav", 2 * kSec, 3 * kSec, 0, "audio part");
  p->TYP = "REGION";
  BuildSaveList();
  SetFormat(SaveFile(1), 2 * kSec, 1, 24);
  SaveFile(2)->TYP = "VIDEO";
}

// Markers and scenes: a cycle marker of one second, a marker without a
// name, an imported marker left out, a dialog text.
void markers_and_scenes() {
  PROJENDE = 300 * kSec;
  AddMarker(ANF_MARK_ZEIGER, 5 * kSec, "Start", 1);
  AddMarker(ANF_MARK_ZEIGER, 6 * kSec, "Chorus", 2, "Cycle Marker", kSec);
  AddMarker(ANF_MARK_ZEIGER, 90 * kSec + 24000, "", 3)->DIALOG = "Where are you?";
  AddMarker(ANF_MARK_ZEIGER, 100 * kSec, "Imported", 4)->IMPORTED = 1;
  AddMarker(ANF_SCENE_ZEIGER, 0, "Scene 1", 1);
  AddMarker(ANF_SCENE_ZEIGER, 120 * kSec, "Scene 2", 2, "Cycle Marker", 60 * kSec);
  EXPORT_IMPORT_MARKER = false;
}

// Both marker options off: the marker track is empty; scenes not saved.
void markers_off() {
  AddMarker(ANF_MARK_ZEIGER, 5 * kSec, "Start", 1);
  AddMarker(ANF_SCENE_ZEIGER, 0, "Scene 1", 1);
  EXPORT_LOAD_MARKER = false;
  EXPORT_IMPORT_MARKER = false;
  SAVESCENES_ = false;
}

// Media of every sort: an audio file with a time stamp and one without, a
// video file, a file without a path, a file of another kind, a file
// without channels or length.
void media_files() {
  PROJENDE = 60 * kSec;
  TRACKZEIGER t = BuildTrack("Media");
  BuildClip(t, kMedia + "stamped.wav", 0, kSec, 0, "stamped");
  BuildClip(t, kMedia + "plain", kSec, 2 * kSec, 0, "plain");
  BuildClip(t, kMedia + "nothing.wav", 2 * kSec, 3 * kSec, 0, "nothing");
  BuildClip(t, kMedia + "other.ogg", 3 * kSec, 4 * kSec, 0, "other");
  BuildClip(t, kMedia + "untyped.WAV", 4 * kSec, 5 * kSec, 0, "untyped");
  TRACKZEIGER v = BuildTrack("Picture");
  v->TYP = "VIDEO";
  BuildClip(v, "/Volumes/Media/Video/reel.mov", 0, 30 * kSec, 0, "reel")->TYP = "VIDEO";
  BuildSaveList();
  SAVEZEIGER a = SaveFile(1);
  SetFormat(a, 30 * kSec, 2, 24);
  a->FILE->TIMESTAMP = 3600 * kSec;
  a->DATAOFFSET = 44;
  a->set_volume().LWNAME = "Media";
  SetFormat(SaveFile(2), 5 * kSec, 1, 16, 44100);
  SAVEZEIGER none = SaveFile(3);
  none->PFAD.clear();
  none->FILE->TIMESTAMP = kSec;
  none->FILE->MAXRECOUT = 3 * kSec;
  SaveFile(4)->TYP = "OTHERS";
  SaveFile(5)->TYP.clear();
  SaveFile(5)->BITS = 32;
  SaveFile(5)->CHANNELS = 0;
  SaveFile(6)->TYP = "VIDEO";
}

// Automation of every lane; the output formats "Stereo" (pan lane 2
// written) and "mono" (not written); a volume list with a head record.
void automation() {
  PROJENDE = 10 * kSec;
  AUTOMATIONGAINOFFSET = 0;
  TRACKZEIGER a = BuildTrack("Dialog", true);
  a->STEREOSPLIT = 0;
  a->OUTFORMAT = "Stereo";
  AddGain(a->GAINLISTE, 0, "0");
  AddGain(a->GAINLISTE, kSec, "-48");
  AddGain(a->GAINLISTE, 2 * kSec, "12");
  AddPan(a->PANLISTE, 0, "-100");
  AddPan(a->PANLISTE, kSec, "50");
  AddPan(a->PANLISTE2, 0, "25");
  AddPan(a->PANLISTE3, 0, "-25");
  AddPan(a->PANLISTE4, 0, "50");
  AddMute(a->MUTELISTE, 0, "0");
  AddMute(a->MUTELISTE, 3 * kSec / 2, "1");
  TRACKZEIGER b = BuildTrack("Music");
  b->OUTFORMAT = "mono";
  AddPan(b->PANLISTE2, 0, "25");
  AddGain(b->GAINLISTE, 0, "");  // the list's head record
  AddGain(b->GAINLISTE, 1000, "-3");
}

void automation_off() {
  automation();
  SAVE_AUTOMATION_DATA = false;
}

// Text values a strict reader needs escaped, a source name with "--".
void escaping() {
  QUELLDATEINAME = "/Users/editor/My--Mix.ptx";
  PROJENDE = 10 * kSec;
  TRACKZEIGER t = BuildTrack("Music & Effects");
  BuildClip(t, "/Volumes/A&B/take \"1\" <b>.wav", 0, kSec, 0, "<Intro> \"take\" & 'more'");
  AddMarker(ANF_MARK_ZEIGER, 0, "Tom & Jerry", 1)->DIALOG = "line one\tline two";
  BuildSaveList();
  SaveFile(1)->set_volume().LWNAME = "A&B";
}

struct Case {
  const char* name;
  std::function<void()> build;
};

const Case kCases[] = {
    {"empty", empty_session},
    {"overlapping_clips", overlapping_clips},
    {"flags_and_gain", flags_and_gain},
    {"envelopes", envelopes},
    {"track_kinds", track_kinds},
    {"markers_and_scenes", markers_and_scenes},
    {"markers_off", markers_off},
    {"media_files", media_files},
    {"automation", automation},
    {"automation_off", automation_off},
    {"escaping", escaping},
};

class NuendoGolden : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    StartNuendoSession();
    PHYSOUTPUT = 7;
  }
  void TearDown() override { EndNuendoSession(); }
  TempDir dir;
};

TEST_P(NuendoGolden, Document) {
  GetParam().build();
  const std::string out = dir.file("out.xml");
  ASSERT_TRUE(WriteNuendoXml(out));
  const std::string doc = ReadFile(out);
  const auto check = CheckNuendoXml(doc);
  EXPECT_TRUE(check.ok) << check.error;

  const std::string golden = std::string(QV_NUENDO_GOLDEN_DIR) + "/" + GetParam().name + ".xml";
  if (std::getenv("QV_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(golden, std::ios::binary) << doc;
    return;
  }
  const std::string want = ReadFile(golden);
  ASSERT_FALSE(want.empty()) << "no golden file " << golden;
  EXPECT_EQ(doc, want) << "differs from " << golden;
  // Our own values never reach the message list.
  EXPECT_TRUE(LOGMESSAGES.empty()) << LOGMESSAGES.front();
}

INSTANTIATE_TEST_SUITE_P(Sessions, NuendoGolden, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Save > Nuendo XML track archive writes the golden document of a session
// whose save list it builds itself (no save records set by hand, no scene
// list rebuilt from the markers, at least one track).
class NuendoGoldenSave : public NuendoGolden {};

TEST_P(NuendoGoldenSave, TheSaveWritesTheGoldenDocument) {
  RecordingUi ui;
  GetParam().build();
  ui.save_files.push_back(dir.file("saved.xml"));
  ASSERT_EQ(nuendo::SAVE_NUENDO_XML(), frame::Outcome::Done);
  const std::string golden = std::string(QV_NUENDO_GOLDEN_DIR) + "/" + GetParam().name + ".xml";
  EXPECT_EQ(ReadFile(dir.file("saved.xml")), ReadFile(golden)) << "differs from " << golden;
}

std::vector<Case> saved_cases() {
  std::vector<Case> v;
  for (const Case& c : kCases)
    for (const char* name : {"automation", "automation_off"})
      if (std::string(c.name) == name) v.push_back(c);
  return v;
}

INSTANTIATE_TEST_SUITE_P(Sessions, NuendoGoldenSave, ::testing::ValuesIn(saved_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
