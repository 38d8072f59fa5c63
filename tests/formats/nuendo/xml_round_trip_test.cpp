// Write-read round trips of the Nuendo XML track archive: a hand-built
// session written by the writer and read back by the reader (on a reset
// session, with the window fill the Open command runs) keeps its rates,
// tracks, clips, fades, gains, automation and markers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../edl/session_build.h"
#include "app/core/window_fill.h"
#include "formats/nuendo/xml_read.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/saveliste.h"
#include "nuendo_fixture.h"
#include "xml_check.h"
#include "nuendo_session.h"
#include "support/media_tools.h"
#include "support/recording_ui.h"
#include "support/save_list_guard.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

using namespace model;
using namespace testing_support;

namespace {

constexpr int64_t kSec = 48000;

// Writes the session and reads it back on a reset session.
bool round_trip(const TempDir &dir, const std::string &name) {
  const std::string path = dir.file(name);
  {
    SaveListGuard save_list;
    SAVEDAUDIODATEIEN = save_list.count();
    if (!WriteNuendoXml(path))
      return false;
  }
  const int32_t frame_code = PT5_FRAMERATE;
  RESET_VARIABLEN();
  const bool ok = nuendo::READ_NUENDO_XML(ReadFile(path));
  app::FILL_WINDOW();
  PT5_FRAMERATE = frame_code; // the save's frame code, as the next save sets it
  return ok;
}

// Two further trips give the same dump.
void ExpectFixedPoint(const TempDir &dir, const std::string &stem) {
  ASSERT_TRUE(round_trip(dir, stem + "2.xml"));
  const std::string second = DUMP_SESSION();
  ASSERT_TRUE(round_trip(dir, stem + "3.xml"));
  EXPECT_EQ(DUMP_SESSION(), second);
}

// 48 kHz at 25 fps (frame code 3), the bit depth and the project's end.
void Rates(int32_t bits, int64_t end) {
  SAMPLERATE = 48000;
  PROJECT_BITRATE = bits;
  FRAMERATE = 25;
  PT5_FRAMERATE = 3;
  PROJENDE = end;
}

void session(int32_t fps, int32_t frame_code, bool with_markers) {
  FRAMERATE = fps;
  PT5_FRAMERATE = frame_code;
  OFFSET = 3600 * kSec;
  PROJENDE = 10 * kSec;
  TRACKZEIGER t = BuildTrack("Dialog");
  EVENTZEIGER a =
      BuildClip(t, "/nonexistent/R&D/take 1.wav", 0, 100000, 1000, "take 1");
  a->FADEOUT = 4000;
  a->GAIN = "-6";
  EVENTZEIGER b =
      BuildClip(t, "/nonexistent/R&D/take 1.wav", 150000, 250000, 0, "take 2");
  b->FADEIN = 2000;
  b->MUTE = "1";
  b->LOCK = "1";
  AddGain(t->GAINLISTE, 0, "0");
  AddGain(t->GAINLISTE, kSec, "-6");
  AddPan(t->PANLISTE, 0, "-50");
  AddMute(t->MUTELISTE, 2 * kSec, "1");
  if (with_markers) {
    AddMarker(ANF_MARK_ZEIGER, kSec, "M1", 1);
    AddMarker(ANF_MARK_ZEIGER, 2 * kSec, "C1", 2, "Cycle Marker", 4800);
  }
}

std::vector<std::string> clip_lines() {
  std::vector<std::string> v;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
    for (EVENTZEIGER e = t->CLIPLISTE; e != nullptr; e = e->NEXT)
      v.push_back(t->NAME + " " + e->TYP + " " + std::to_string(e->PLAYIN) +
                  "-" + std::to_string(e->PLAYOUT) + " from " +
                  std::to_string(e->RECIN) + " fades " +
                  std::to_string(e->FADEIN) + "/" + std::to_string(e->FADEOUT) +
                  " gain " + e->GAIN + " mute " + e->MUTE + " lock " + e->LOCK +
                  " " + e->PFAD);
  return v;
}

class NuendoRoundTrip : public ::testing::Test {
protected:
  void SetUp() override { StartNuendoSession(); }
  void TearDown() override { EndNuendoSession(); }
  RecordingUi ui;
  TempDir dir;
};

TEST_F(NuendoRoundTrip, RatesTracksClipsAutomationAndMarkers) {
  struct Rate {
    int32_t fps, code;
  };
  for (const Rate r : {Rate{25, 3}, Rate{50, 14}, Rate{60, 16}}) {
    SCOPED_TRACE(r.fps);
    RESET_VARIABLEN();
    SAMPLERATE = 48000;
    PROJECT_BITRATE = 24;
    session(r.fps, r.code, true);
    ASSERT_TRUE(round_trip(dir, "a.xml"));
    EXPECT_EQ(SAMPLERATE, 48000);
    EXPECT_EQ(FRAMERATE, r.fps);
    EXPECT_EQ(OFFSET, 3600 * kSec);
    // The clips, the file path with "&"; the marker track comes back as
    // markers only.
    const std::string path = "/nonexistent/R&D/take 1.wav";
    EXPECT_EQ(clip_lines(), (std::vector<std::string>{
                                "Dialog AUDIO 0-100000 from 1000 fades 0/4000 "
                                "gain -6.00 mute 0 lock 0 " +
                                    path,
                                "Dialog AUDIO 150000-250000 from 0 fades "
                                "2000/0 gain 0.00 mute 1 lock 1 " +
                                    path,
                            }));
    TRACKZEIGER t = ANFANGTRACKZEIGER;
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->GAINLISTE, nullptr);
    std::vector<std::string> gains, pans, mutes;
    for (GAINZEIGER g = t->GAINLISTE; g != nullptr; g = g->NEXT)
      gains.push_back(std::to_string(g->POSITION) + " " + g->VALUE);
    for (PANZEIGER p = t->PANLISTE; p != nullptr; p = p->NEXT)
      pans.push_back(std::to_string(p->POSITION) + " " + p->VALUE);
    for (MUTEZEIGER m = t->MUTELISTE; m != nullptr; m = m->NEXT)
      mutes.push_back(std::to_string(m->POSITION) + " " + m->VALUE);
    EXPECT_EQ(gains, (std::vector<std::string>{"0 0.00", "48000 -6.00"}));
    EXPECT_EQ(pans, (std::vector<std::string>{"0 -50.00"}));
    EXPECT_EQ(mutes, (std::vector<std::string>{"96000 1"}));
    std::vector<std::string> marks;
    for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT)
      marks.push_back(std::to_string(m->POSITION) + " " +
                      std::to_string(m->LENGTH) + " " + m->TYP + " " + m->NAME);
    EXPECT_EQ(marks, (std::vector<std::string>{"48000 0 Marker M1",
                                               "96000 4800 Cycle Marker C1"}));
  }
}

TEST_F(NuendoRoundTrip, TheSecondAndThirdTripsAgree) {
  SAMPLERATE = 48000;
  PROJECT_BITRATE = 24;
  session(25, 3, false);
  ASSERT_TRUE(round_trip(dir, "1.xml"));
  ExpectFixedPoint(dir, "");
}

// Picture editors write names in Latin-1 and GBK bytes: the document is
// UTF-8 all the same (a byte that begins no UTF-8 character is taken as
// Latin-1), a strict reader takes it, and the names come back as the
// characters written.
TEST_F(NuendoRoundTrip, NamesInAnyBytesGiveAValidDocument) {
  struct Case {
    const char *what;
    std::string name, back;
  };
  const std::vector<Case> cases = {
      {"UTF-8", "Sz\xC3\xA9ne \xE5\xB0\x8F", "Sz\xC3\xA9ne \xE5\xB0\x8F"},
      {"Latin-1", "Sz\xE9ne caf\xE9", "Sz\xC3\xA9ne caf\xC3\xA9"},
      {"GBK", "\xC4\xE3\xBA\xC3", "\xC3\x84\xC3\xA3\xC2\xBA\xC3\x83"},
      {"Windows-1252 quotes", "\x93take\x94", "\xE2\x80\x9Ctake\xE2\x80\x9D"},
  };
  const bool lint = std::system("xmllint --version >/dev/null 2>&1") == 0;
  if (!lint) std::printf("no xmllint: the documents are checked with Qt's reader only\n");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    RESET_VARIABLEN();
    Rates(24, 10 * kSec);
    TRACKZEIGER t = BuildTrack(c.name);
    BuildClip(t, "/nonexistent/" + c.name + ".wav", 0, kSec, 0, c.name);
    AddMarker(ANF_MARK_ZEIGER, kSec, c.name, 1);
    const std::string path = dir.file("names.xml");
    {
      SaveListGuard save_list;
      SAVEDAUDIODATEIEN = save_list.count();
      ASSERT_TRUE(WriteNuendoXml(path));
    }
    const std::string doc = ReadFile(path);
    const XmlCheck check = CheckNuendoXml(doc);
    EXPECT_TRUE(check.ok) << check.error;
    if (lint) {
      EXPECT_EQ(std::system(("xmllint --noout '" + path + "' 2>/dev/null").c_str()), 0);
    }
    RESET_VARIABLEN();
    ASSERT_TRUE(nuendo::READ_NUENDO_XML(doc));
    ASSERT_NE(ANFANGTRACKZEIGER, nullptr);
    EXPECT_EQ(ANFANGTRACKZEIGER->NAME, c.back);
    ASSERT_NE(ANFANGTRACKZEIGER->CLIPLISTE, nullptr);
    EXPECT_EQ(ANFANGTRACKZEIGER->CLIPLISTE->NAME, c.back);
    EXPECT_EQ(ANFANGTRACKZEIGER->CLIPLISTE->PFAD, "/nonexistent/" + c.back + ".wav");
    ASSERT_NE(ANF_MARK_ZEIGER, nullptr);
    EXPECT_EQ(ANF_MARK_ZEIGER->NAME, c.back);
  }
}

// ---- tracks ----------------------------------------------------------------------------

struct TrackCase {
  const char *name, *kind, *format;
  uint8_t inactive, solo;
  int32_t input, output, outid, inid;
  const char *back; // the track line read back
};

// "NAME KIND FORMAT inactive= mute= solo= in= out= outid= inid="
std::string track_line(TRACKZEIGER t) {
  return t->NAME + " " + t->TYP + " " + (t->FORMAT.empty() ? "-" : t->FORMAT) +
         " inactive=" + std::to_string(t->INACTIVE) +
         " mute=" + std::to_string(t->MUTE) +
         " solo=" + std::to_string(t->SOLO) +
         " in=" + std::to_string(t->INPUT) +
         " out=" + std::to_string(t->OUTPUT) +
         " outid=" + std::to_string(t->OUTID) +
         " inid=" + std::to_string(t->INID);
}

TEST_F(NuendoRoundTrip, TracksKeepNamesStatesFormatsAndBusses) {
  const TrackCase cases[] = {
      // Equal: names, the inactive state (an inactive track also comes back
      // muted: one attribute sets both), every format of the arrangement
      // table, the busses, and INID of group, FX and master tracks. An
      // input names a track by its INID; one that names none is set to 0
      // by the track list's fill.
      {"Dialog", "AUDIO", "mono", 1, 0, 31, 3, 7, 0,
       "Dialog AUDIO mono inactive=1 mute=1 solo=0 in=31 out=3 outid=7 inid=0"},
      {"Stereo", "AUDIO", "stereo", 0, 0, 4, 5, 8, 0,
       "Stereo AUDIO stereo inactive=0 mute=0 solo=0 in=0 out=5 outid=8 inid=0"},
      {"Lcr", "AUDIO", "LCR", 0, 0, 0, 1, 0, 0,
       "Lcr AUDIO LCR inactive=0 mute=0 solo=0 in=0 out=1 outid=0 inid=0"},
      {"Lcrs", "AUDIO", "LCRS", 0, 0, 0, 1, 0, 0,
       "Lcrs AUDIO LCRS inactive=0 mute=0 solo=0 in=0 out=1 outid=0 inid=0"},
      {"Quad", "AUDIO", "Quad", 0, 0, 0, 1, 0, 0,
       "Quad AUDIO Quad inactive=0 mute=0 solo=0 in=0 out=1 outid=0 inid=0"},
      {"Five", "AUDIO", "5.0", 0, 0, 0, 1, 0, 0,
       "Five AUDIO 5.0 inactive=0 mute=0 solo=0 in=0 out=1 outid=0 inid=0"},
      {"FiveOne", "AUDIO", "5.1", 0, 0, 0, 1, 0, 0,
       "FiveOne AUDIO 5.1 inactive=0 mute=0 solo=0 in=0 out=1 outid=0 inid=0"},
      {"SevenOne", "AUDIO", "7.1", 0, 0, 0, 1, 0, 0,
       "SevenOne AUDIO 7.1 inactive=0 mute=0 solo=0 in=0 out=1 outid=0 inid=0"},
      {"Group", "GROUP", "stereo", 0, 0, 32, 7, 21, 31,
       "Group GROUP stereo inactive=0 mute=0 solo=0 in=32 out=7 outid=21 inid=31"},
      {"Fx", "FX", "stereo", 0, 0, 0, 7, 22, 32,
       "Fx FX stereo inactive=0 mute=0 solo=0 in=0 out=7 outid=22 inid=32"},
      // Different by design.
      // The reader's kind table knows no master track: it comes back a group.
      {"Master", "MASTER", "stereo", 0, 0, 0, 0, 23, 33,
       "Master GROUP stereo inactive=0 mute=0 solo=0 in=0 out=0 outid=23 inid=33"},
      // Kinds the writer writes as audio tracks come back audio tracks.
      {"Other", "OTHERS", "mono", 0, 0, 0, 0, 0, 0,
       "Other AUDIO mono inactive=0 mute=0 solo=0 in=0 out=0 outid=0 inid=0"},
      {"NoKind", "", "mono", 0, 0, 0, 0, 0, 0,
       "NoKind AUDIO mono inactive=0 mute=0 solo=0 in=0 out=0 outid=0 inid=0"},
      // Formats outside the arrangement table are written as mono.
      {"Six", "AUDIO", "6.0", 0, 0, 0, 0, 0, 0,
       "Six AUDIO mono inactive=0 mute=0 solo=0 in=0 out=0 outid=0 inid=0"},
      {"SixOne", "AUDIO", "6.1", 0, 0, 0, 0, 0, 0,
       "SixOne AUDIO mono inactive=0 mute=0 solo=0 in=0 out=0 outid=0 inid=0"},
      {"Not", "AUDIO", "not", 0, 0, 0, 0, 0, 0,
       "Not AUDIO mono inactive=0 mute=0 solo=0 in=0 out=0 outid=0 inid=0"},
      // The solo state is written but not read.
      {"Solo", "AUDIO", "mono", 0, 1, 0, 0, 0, 0,
       "Solo AUDIO mono inactive=0 mute=0 solo=0 in=0 out=0 outid=0 inid=0"},
      // Names are cleaned as every name the reader takes: double quotes
      // become apostrophes, the characters no file name may hold go.
      {"Say \"hi\" & bye?", "AUDIO", "mono", 0, 0, 0, 0, 0, 0,
       "Say 'hi'  bye AUDIO mono inactive=0 mute=0 solo=0 in=0 out=0 outid=0 inid=0"},
      // A video track has no device arrangement: its format stays empty.
      {"Picture", "VIDEO", "", 0, 0, 0, 0, 0, 0,
       "Picture VIDEO - inactive=0 mute=0 solo=0 in=0 out=0 outid=0 inid=0"},
  };
  SAMPLERATE = 48000;
  session(25, 3, false);
  std::vector<std::string> want = {track_line(ANFANGTRACKZEIGER)};
  for (const TrackCase &c : cases) {
    TRACKZEIGER t = BuildTrack(c.name);
    t->TYP = c.kind;
    t->FORMAT = c.format;
    t->INACTIVE = c.inactive;
    t->SOLO = c.solo;
    t->INPUT = c.input;
    t->OUTPUT = c.output;
    t->OUTID = c.outid;
    t->INID = c.inid;
    want.push_back(c.back);
  }
  ASSERT_TRUE(round_trip(dir, "tracks.xml"));
  std::vector<std::string> got;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
    got.push_back(track_line(t));
  EXPECT_EQ(got, want);
  // What came back is a fixed point.
  ExpectFixedPoint(dir, "tracks");
}

// ---- envelopes, pan lanes, online media ------------------------------------------

template <class T> std::vector<std::string> points(T *head) {
  std::vector<std::string> v;
  for (T *p = head; p != nullptr; p = p->NEXT)
    v.push_back(std::to_string(p->POSITION) + " " + p->VALUE);
  return v;
}

TEST_F(NuendoRoundTrip, EnvelopesPanLanesAndOnlineMedia) {
  Rates(24, 10 * kSec);
  std::filesystem::create_directories(dir.file("R&D"));
  const std::string path = dir.file("R&D/take 1.wav");
  ASSERT_TRUE(sox({"-n", "-r", "48000", "-b", "24", "-c", "1", path, "synth",
                   "4", "sine", "440"}));
  TRACKZEIGER t = BuildTrack("Stereo", true);
  t->OUTFORMAT = "stereo";
  EVENTZEIGER c = BuildClip(t, path, kSec, 3 * kSec, 0, "take");
  for (const auto &[pos, level] :
       std::vector<std::pair<int64_t, const char *>>{
           {12000, "-6.00"}, {24000, "0.00"}, {48000, "-12.50"}, {90000, "3.00"}}) {
    GAINZEIGER g = nullptr;
    APPENDGAIN(c->ENVELOPE, g);
    g->POSITION = pos;
    g->VALUE = level;
    ++c->ENVELOPEANZAHL;
  }
  AddPan(t->PANLISTE, 0, "-50");
  AddPan(t->PANLISTE2, kSec, "25");
  AddPan(t->PANLISTE3, 2 * kSec, "-100");
  AddPan(t->PANLISTE4, 3 * kSec, "50");
  AddPan(t->PANLISTE4, 4 * kSec, "0");

  ASSERT_TRUE(round_trip(dir, "1.xml"));
  TRACKZEIGER back = ANFANGTRACKZEIGER;
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->CLIPLISTE, nullptr);
  // The levels come back to hundredths; the writer's extra first point and
  // its end point come back as points.
  EXPECT_EQ(points(back->CLIPLISTE->ENVELOPE),
            (std::vector<std::string>{"0 -6.00", "12000 -6.00", "24000 0.00",
                                      "48000 -12.50", "90000 3.00",
                                      "192000 3.00"}));
  EXPECT_EQ(points(back->PANLISTE), (std::vector<std::string>{"0 -50.00"}));
  EXPECT_EQ(points(back->PANLISTE2), (std::vector<std::string>{"48000 25.00"}));
  EXPECT_EQ(points(back->PANLISTE3), (std::vector<std::string>{"96000 -100.00"}));
  EXPECT_EQ(points(back->PANLISTE4),
            (std::vector<std::string>{"144000 50.00", "192000 0.00"}));
  // The media file, its path holding "&", is online with its header.
  ASSERT_NE(ANFANG_DATEI_ZEIGER, nullptr);
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->PFAD, path);
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->OFFLINE, 0);
  EXPECT_EQ(back->CLIPLISTE->PFAD, path);

  // Read, written and read again it stays as it is.
  ExpectFixedPoint(dir, "media");
}

// ---- clips and markers that come back other than written --------------------------

TEST_F(NuendoRoundTrip, ClipsAndMarkersDifferentByDesign) {
  Rates(16, 45 * kSec);
  TRACKZEIGER t = BuildTrack("Dialog");
  // Written out of start order, with priorities and fade strengths.
  EVENTZEIGER late = BuildClip(t, "/nonexistent/b.wav", 10 * kSec, 12 * kSec, 0, "late");
  EVENTZEIGER early = BuildClip(t, "/nonexistent/a.wav", kSec, 3 * kSec, 0, "early");
  late->CLIPINDEX = 7;
  early->CLIPINDEX = 9;
  late->set_extra().PRIORITY = 3;
  early->set_extra().PRIORITY = 2;
  // Fade strengths and curves as the curve's classification reads them
  // back: the strength stays, a "*default2" curve of a small strength
  // comes back "*default".
  struct Fade {
    const char *curve;
    int32_t strength;
    const char *back; // curve
  };
  const Fade fades[] = {{CURVE_DEFAULT, -100, CURVE_DEFAULT},  {CURVE_DEFAULT, -50, CURVE_DEFAULT},
                        {CURVE_DEFAULT, -10, CURVE_DEFAULT},   {CURVE_DEFAULT, 10, CURVE_DEFAULT},
                        {CURVE_DEFAULT, 50, CURVE_DEFAULT},    {CURVE_DEFAULT, 100, CURVE_DEFAULT},
                        {CURVE_DEFAULT2, -100, CURVE_DEFAULT2}, {CURVE_DEFAULT2, -50, CURVE_DEFAULT2},
                        {CURVE_DEFAULT2, -10, CURVE_DEFAULT},  {CURVE_DEFAULT2, 10, CURVE_DEFAULT},
                        {CURVE_DEFAULT2, 50, CURVE_DEFAULT2},  {CURVE_DEFAULT2, 100, CURVE_DEFAULT2}};
  for (std::size_t k = 0; k < std::size(fades); ++k) {
    EVENTZEIGER f = BuildClip(t, "/nonexistent/a.wav", (13 + 2 * static_cast<int64_t>(k)) * kSec,
                              (14 + 2 * static_cast<int64_t>(k)) * kSec, 0, "fade");
    f->FADEIN = 4800;
    f->FADEOUT = 2400;
    f->FADEINSTAERKE = f->FADEOUTSTAERKE = fades[k].strength;
    f->FADEINKURVE = f->FADEOUTKURVE = fades[k].curve;
  }
  // A region clip on a marker track written as an audio track; a video
  // clip on a video track.
  EVENTZEIGER region = BuildClip(t, "/nonexistent/a.wav", 5 * kSec, 6 * kSec, 2 * kSec, "cue");
  region->TYP = "REGION";
  TRACKZEIGER markers = BuildTrack("Cues");
  markers->TYP = "MARKER";
  TRACKZEIGER video = BuildTrack("Picture");
  video->TYP = "VIDEO";
  video->FORMAT = "";
  EVENTZEIGER picture = BuildClip(video, "/nonexistent/p.mov", 0, 4 * kSec, 0, "picture");
  picture->TYP = "VIDEO";
  // A marker with a dialog, one without.
  MARKERZEIGER said = AddMarker(ANF_MARK_ZEIGER, kSec, "Line", 1, "Marker");
  said->DIALOG = "Hello";
  AddMarker(ANF_MARK_ZEIGER, 2 * kSec, "Plain", 2, "Marker");

  ASSERT_TRUE(round_trip(dir, "design.xml"));
  std::vector<std::string> got, want;
  for (TRACKZEIGER k = ANFANGTRACKZEIGER; k != nullptr; k = k->NEXT)
    for (EVENTZEIGER e = k->CLIPLISTE; e != nullptr; e = e->NEXT) {
      if (e->NAME == "fade") {
        got.push_back(std::to_string(e->FADEINSTAERKE) + " " + e->FADEINKURVE + " " +
                      std::to_string(e->FADEOUTSTAERKE) + " " + e->FADEOUTKURVE);
        continue;
      }
      got.push_back(k->NAME + " " + k->TYP + ": " + e->TYP + " " + e->NAME + " at " + std::to_string(e->PLAYIN) +
                    " priority=" + std::to_string(e->extra().PRIORITY) + " file=" +
                    (e->DATEIID == 0 ? "0" : e->PFAD.empty() ? "?" : e->PFAD) + " recin=" + std::to_string(e->RECIN));
    }
  // Clips come back sorted by start. A clip's own priority is written
  // only where it lies over the following clip of the list with a lower
  // one (the late clip over the early one); the early clip's is lost.
  want = {"Dialog AUDIO: AUDIO early at 48000 priority=1 file=/nonexistent/a.wav recin=0",
          // A region comes back without a file and without a source in.
          "Dialog AUDIO: REGION cue at 240000 priority=1 file=0 recin=0",
          "Dialog AUDIO: AUDIO late at 480000 priority=3 file=/nonexistent/b.wav recin=0"};
  for (const Fade &f : fades)
    want.push_back(std::to_string(f.strength) + " " + f.back + " " + std::to_string(f.strength) + " " + f.back);
  // A video event comes back a picture clip playing its file (it once came
  // back an audio clip playing the placeholder).
  want.push_back("Picture VIDEO: VIDEO picture at 0 priority=1 file=/nonexistent/p.mov recin=0");
  // The marker track written as an audio track (Cues, without clips) comes
  // back an audio track; the markers come back as markers only.
  EXPECT_EQ(got, want);
  // The clip numbers count from 0 in document order.
  EVENTZEIGER first = ANFANGTRACKZEIGER->CLIPLISTE;
  EXPECT_EQ(first->CLIPINDEX, 1);
  EXPECT_EQ(first->NEXT->NEXT->CLIPINDEX, 0);
  std::vector<std::string> tracks;
  for (TRACKZEIGER k = ANFANGTRACKZEIGER; k != nullptr; k = k->NEXT) tracks.push_back(k->NAME + " " + k->TYP);
  EXPECT_EQ(tracks, (std::vector<std::string>{"Dialog AUDIO", "Cues AUDIO", "Picture VIDEO"}));
  // A marker with a dialog comes back named dialog + ";;" + name.
  std::vector<std::string> marks;
  for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT) marks.push_back(m->NAME);
  EXPECT_EQ(marks, (std::vector<std::string>{"Hello;;Line", "Plain"}));
  // The bit depth is the one the window fill sets.
  EXPECT_EQ(PROJECT_BITRATE, 24);

  // A second trip keeps the tracks and the markers; it puts the dialog
  // before the name once more.
  ASSERT_TRUE(round_trip(dir, "design2.xml"));
  tracks.clear();
  for (TRACKZEIGER k = ANFANGTRACKZEIGER; k != nullptr; k = k->NEXT) tracks.push_back(k->NAME + " " + k->TYP);
  EXPECT_EQ(tracks, (std::vector<std::string>{"Dialog AUDIO", "Cues AUDIO", "Picture VIDEO"}));
  EXPECT_EQ(MARKERANZAHL, 2);
  EXPECT_EQ(ANF_MARK_ZEIGER->NAME, "Hello;;Hello;;Line");
}

} // namespace
