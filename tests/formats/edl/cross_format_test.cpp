// One session through several formats: AES31 -> CMX -> AES31 and
// CMX -> Vegas -> CMX, each step through our own writers and readers.
// What survives by design: the track order, every clip's timeline and
// source positions and its fade lengths (whole frames). What does not: CMX
// keeps neither clip gains nor fade curves nor file paths (reels are
// save-list numbers), Vegas keeps no markers, so those are not compared.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "formats/edl/aes31_read.h"
#include "formats/edl/aes31_write.h"
#include "formats/edl/cmx_read.h"
#include "formats/edl/cmx_write.h"
#include "formats/edl/vegas.h"
#include "model/byte_source.h"
#include "model/clock.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "session_build.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

using namespace model;
using testing_support::BuildClip;
using testing_support::BuildTrack;
using testing_support::RecordingUi;
using testing_support::TempDir;

namespace {

constexpr int64_t kSec = 48000;
constexpr int64_t kFrame = 1920;

// track number, PLAYIN, PLAYOUT, RECIN, FADEIN, FADEOUT
using ClipKey = std::tuple<int, int64_t, int64_t, int64_t, int32_t, int32_t>;

std::vector<ClipKey> surviving() {
  std::vector<ClipKey> v;
  int n = 0;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT, ++n)
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT)
      v.emplace_back(n, c->PLAYIN, c->PLAYOUT, c->RECIN, c->FADEIN, c->FADEOUT);
  return v;
}

class CrossFormat : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh();
    SET_FIXED_CLOCK(true);
    EXPORT_ONLY_USED_FILES = false;
    AUTOFADE = false;
    MARKERTOCLIP = false;
    EDIT_CLEAR = false;
    CMX_SET_USESOURCETABLE = false;
    CMX_SAVE_USE_FILENAMES = false;
  }
  void TearDown() override {
    RESET_VARIABLEN();
    SET_FIXED_CLOCK(false);
    EXPORT_ONLY_USED_FILES = true;
    AUTOFADE = true;
    MARKERTOCLIP = true;
  }
  void fresh() {
    RESET_VARIABLEN();
    SAMPLERATE = 48000;
    FRAMERATE = 25;
    PROJECT_BITRATE = 24;
    SOURCEEDLNAME = "Cross";
    QUELLDATEINAME = dir.file("cross.edl");
    DUMMYST = "/nonexistent/DUMMY.WAV";
  }
  void build() {
    TRACKZEIGER a = BuildTrack("A");
    TRACKZEIGER b = BuildTrack("B");
    EVENTZEIGER c1 = BuildClip(a, dir.file("one.wav"), kSec, 4 * kSec, 0, "c1");
    c1->FADEIN = static_cast<int32_t>(10 * kFrame);
    c1->FADEOUT = static_cast<int32_t>(5 * kFrame);
    BuildClip(a, dir.file("two.wav"), 6 * kSec, 8 * kSec, 2 * kSec, "c2");
    EVENTZEIGER c3 = BuildClip(b, dir.file("one.wav"), 2 * kSec, 7 * kSec, 10 * kSec, "c3");
    c3->FADEOUT = static_cast<int32_t>(25 * kFrame);
    PROJENDE = 8 * kSec;
  }
  // Saves with save, reads the file back with read into a fresh session.
  template <class Save, class Read>
  void through(const std::string& name, Save save, Read read) {
    // The CMX save checks "Export only used files" again when it is done;
    // the media here are offline and must stay in the list.
    EXPORT_ONLY_USED_FILES = false;
    ui.save_files.push_back(dir.file(name));
    ui.answers = {Answer::Yes, Answer::Yes, Answer::Yes};
    ASSERT_EQ(save(), edl::Outcome::Done) << name;
    const std::string text = testing_support::ReadFile(dir.file(name));
    fresh();
    MemorySource s(text);
    ASSERT_TRUE(read(s, text)) << name;
  }

  TempDir dir;
  RecordingUi ui;
};

TEST_F(CrossFormat, Aes31ToCmxToAes31) {
  build();
  auto aes_read = [](ByteSource& s, const std::string&) { return edl::READ_AES31(s, false); };
  auto cmx_read = [](ByteSource&, const std::string& t) { return edl::READ_CMX(t, false); };
  through("a1.adl", edl::SAVE_AES31, aes_read);
  const auto first = surviving();
  ASSERT_EQ(first.size(), 3u);
  through("c.edl", edl::SAVE_CMX, cmx_read);
  through("a2.adl", edl::SAVE_AES31, aes_read);
  EXPECT_EQ(surviving(), first);
}

TEST_F(CrossFormat, CmxToVegasToCmx) {
  build();
  auto cmx_read = [](ByteSource&, const std::string& t) { return edl::READ_CMX(t, false); };
  auto vegas_read = [](ByteSource& s, const std::string&) { return edl::READ_VEGAS(s); };
  through("c1.edl", edl::SAVE_CMX, cmx_read);
  const auto first = surviving();
  ASSERT_EQ(first.size(), 3u);
  through("v.txt", edl::SAVE_VEGAS, vegas_read);
  EXPECT_EQ(surviving(), first);
  through("c2.edl", edl::SAVE_CMX, cmx_read);
  EXPECT_EQ(surviving(), first);
}

}  // namespace
