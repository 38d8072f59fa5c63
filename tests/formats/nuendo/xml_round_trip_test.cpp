// Write-read round trips of the Nuendo XML track archive: a hand-built
// session written by the writer and read back by the reader (on a reset
// session, with the window fill the Open command runs) keeps its rates,
// tracks, clips, fades, gains, automation and markers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../edl/session_build.h"
#include "app/core/window_fill.h"
#include "formats/nuendo/xml_read.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/saveliste.h"
#include "nuendo_fixture.h"
#include "nuendo_session.h"
#include "support/recording_ui.h"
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
    // The clips, the file path with "&"; the marker track comes back
    // beside its region clips.
    const std::string path = "/nonexistent/R&D/take 1.wav";
    EXPECT_EQ(clip_lines(), (std::vector<std::string>{
                                "Dialog AUDIO 0-100000 from 1000 fades 0/4000 "
                                "gain -6.00 mute 0 lock 0 " +
                                    path,
                                "Dialog AUDIO 150000-250000 from 0 fades "
                                "2000/0 gain 0.00 mute 1 lock 1 " +
                                    path,
                                "M# Marker REGION 48000-48000 from 0 fades 0/0 "
                                "gain 0 mute 0 lock 0 ",
                                "M# Marker REGION 96000-100800 from 0 fades "
                                "0/0 gain 0 mute 0 lock 0 ",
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
  ASSERT_TRUE(round_trip(dir, "2.xml"));
  const std::string second = DUMP_SESSION();
  ASSERT_TRUE(round_trip(dir, "3.xml"));
  EXPECT_EQ(DUMP_SESSION(), second);
}

} // namespace
