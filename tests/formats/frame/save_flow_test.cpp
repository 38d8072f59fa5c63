// Post-load checks, the save list and the auto-fades together on media made
// by sox and registered as the readers register it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/frame/auto_fades.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/pruefen.h"
#include "model/registry.h"
#include "model/saveliste.h"
#include "support/media_tools.h"
#include "support/recording_ui.h"
#include "support/save_list_guard.h"
#include "support/temp_dir.h"

using namespace model;
using testing_support::SaveListGuard;

namespace {

class SaveFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    RESET_VARIABLEN();
    // The test media live in a temporary folder, not on a volume.
    PFADWIELWNAME = false;
  }
  void TearDown() override {
    RESET_VARIABLEN();
    PFADWIELWNAME = true;
    AUTOFADE = true;
  }

  // A clip read from a file: registered through PROOF_EXIST as the readers
  // do, loaded ids set.
  static EVENTZEIGER read_clip(TRACKZEIGER t, const std::string& path, int64_t playin,
                               int64_t recin, int64_t recout, const std::string& name) {
    EVENTZEIGER c = nullptr;
    APPENDCLIP(t->CLIPLISTE, c);
    c->NAME = name;
    c->ORIGNAME = name;
    c->PLAYIN = playin;
    c->PLAYOUT = playin + (recout - recin);
    c->RECIN = recin;
    c->RECOUT = recout;
    c->PFAD = path;
    c->DATEIID = 0;
    uint8_t multichannel = 0;
    int64_t offset = 0;
    PROOF_EXIST(ANFANG_DATEI_ZEIGER, c->PFAD, c->DATEIID, multichannel, offset, c->RECIN,
                c->RECOUT, "AUDIO", 0);
    c->ORIGDATEIID = c->DATEIID;
    return c;
  }

  testing_support::RecordingUi ui;
  testing_support::TempDir dir;
};

TEST_F(SaveFlow, LoadedClipsAreSortedLinkedSavedAndFadedByTheirFiles) {
  const std::string mono = dir.file("mono.wav");    // 48000 samples
  const std::string stereo = dir.file("st.wav");    // 96000 samples
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-c", "1", "-b", "24", mono, "synth", "1", "sine", "440"}));
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-c", "2", "-b", "24", stereo, "synth", "2", "sine", "440"}));
  SAMPLERATE = 48000;

  TRACKZEIGER t = nullptr;
  APPENDTRACK(ANFANGTRACKZEIGER, t);
  t->TYP = "AUDIO";
  t->NAME = "Dia";
  // Read out of order: the second clip starts first.
  EVENTZEIGER late = read_clip(t, stereo, 200000, 1000, 20000, "late");
  EVENTZEIGER tail = read_clip(t, mono, 100000, 1000, 47950, "tail");  // 50 before the end

  SORTIERE_EVENTS();
  CHECK_EVENTS();
  ASSERT_EQ(t->CLIPLISTE, tail);
  EXPECT_EQ(tail->NEXT, late);
  EXPECT_EQ(t->STEREOSPLIT, 1);
  EXPECT_EQ(late->MULTICHANNEL, 1);
  EXPECT_EQ(tail->MULTICHANNEL, 0);

  AUTOFADE = true;
  AUTOFADETIME = 10;
  AUTOFADEKURVE = 0;
  {
    SaveListGuard save;
    EXPECT_EQ(save.count(), 2);
    EXPECT_EQ(tail->DATEIID, 1);
    EXPECT_EQ(late->DATEIID, 2);
    ASSERT_NE(ANF_SAVE_ZEIGER, nullptr);
    EXPECT_EQ(ANF_SAVE_ZEIGER->LENGTH, 48000);

    // The writers' fades, each clip between the neighbours of its list: the
    // mono file has no room after "tail", the stereo file has room after
    // "late".
    for (EVENTZEIGER c : {tail, late})
      frame::AutoFades().along({c->PREV, c, c->NEXT}, [c](EVENTZEIGER x) { return x == c; });
    EXPECT_EQ(tail->FADEIN, 480);
    EXPECT_EQ(tail->FADEOUT, 0);
    EXPECT_EQ(late->FADEOUT, 480);
    EXPECT_EQ(late->RECOUT, 20240);
  }
  EXPECT_EQ(tail->DATEIID, tail->ORIGDATEIID);
  EXPECT_EQ(late->DATEIID, late->ORIGDATEIID);
  EXPECT_EQ(tail->NAME, "tail");
}

}  // namespace
