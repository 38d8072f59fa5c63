// The reconform tool end to end on real files: a recorder's broadcast-wave
// files made here by ffmpeg (tape names, channel names and time stamps in
// their bext chunks), a CMX list whose source timecodes fall inside those
// recordings, loaded through the CMX reader; the match and Apply with the
// options of three of the window's presets; the log written afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/core/log_export.h"
#include "formats/edl/cmx_read.h"
#include "model/konstanten.h"
#include "model/registry.h"
#include "support/media_tools.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"
#include "tools/reconform.h"

using namespace model;
using testing_support::RecordingUi;
using testing_support::TempDir;
using tools::ReconformOptions;
using tools::Reference;
using tools::Structure;

namespace {

constexpr int64_t kRate = 48000;
constexpr int64_t kTake1 = INT64_C(36000) * kRate;           // 10:00:00:00
constexpr int64_t kTake2 = kTake1 + 60 * kRate;              // 10:01:00:00
constexpr int64_t kOther = INT64_C(15) * 3600 * kRate;       // 15:00:00:00
constexpr int64_t kClip1 = kTake1 + 2 * kRate;               // 10:00:02:00
constexpr int64_t kClip2 = kTake2 + 5 * kRate;               // 10:01:05:00

class Reconform : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempDir();
    const std::string root = folder_->path() + "/";
    std::filesystem::create_directories(root + "sub");
    ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "16", "-c", "1", root + "mono.raw.wav", "synth",
                                      "10", "sine", "440"}));
    ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "16", "-c", "2", root + "stereo.raw.wav", "synth",
                                      "10", "sine", "440"}));
    recording(root, "T1_Boom.wav", false, "T7", "Boom", kTake1);
    recording(root, "T1_Lav.WAV", false, "T7", "Lav", kTake1);
    recording(root, "T1_Mix.wav", true, "T7", "Mix", kTake1);
    recording(root, "T2_Boom.wav", false, "T7", "Boom", kTake2);
    recording(root, "T2_Lav.wav", false, "T7", "Lav", kTake2);
    recording(root, "sub/T9_Boom.wav", false, "T8", "Boom", kOther);
    std::filesystem::remove(root + "mono.raw.wav");
    std::filesystem::remove(root + "stereo.raw.wav");
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static void recording(const std::string& root, const std::string& name, bool stereo, const std::string& tape,
                        const std::string& channel, int64_t stamp) {
    ASSERT_TRUE(testing_support::ffmpeg(
        {"-i", root + (stereo ? "stereo.raw.wav" : "mono.raw.wav"), "-c:a", "pcm_s16le", "-write_bext", "1",
         "-metadata", "description=sSCENE=1\r\nsTAKE=" + name.substr(name.find('T') + 1, 1) + "\r\nsTAPE=" + tape +
                          "\r\nsTRK1=" + channel + "\r\n",
         "-metadata", "time_reference=" + std::to_string(stamp), root + name}))
        << name;
  }

  void SetUp() override {
    RESET_VARIABLEN();
    CMX_SET_MARKER = true;
    CMX_SET_AUDIOCLIP = true;
    CMX_SET_ORIGIN_AUDIO = true;
    CMX_SET_USESOURCETABLE = false;
    CMX_USECLIPNAMESASFILENAMES = true;
    CMX_SOURCETC_IS_BWFTC = false;
    CMX_SAVE_WITH_BWFTC = false;
    DUMMYST = "/nonexistent/DUMMY.WAV";
    SAMPLERATE = 48000;
    FRAMERATE = 25;
    // Three edits of reel T7: inside the first take, inside the second,
    // and at a time no recording covers.
    ASSERT_TRUE(edl::READ_CMX(
        "TITLE: Reconform\r\n"
        "FCM: NON-DROP FRAME\r\n"
        "\r\n"
        "001  T7       A     C        10:00:02:00 10:00:04:00 01:00:00:00 01:00:02:00\r\n"
        "002  T7       A     C        10:01:05:00 10:01:06:00 01:00:02:00 01:00:03:00\r\n"
        "003  T7       A     C        11:00:00:00 11:00:01:00 01:00:03:00 01:00:04:00\r\n",
        false));
    ASSERT_NE(ANFANGTRACKZEIGER, nullptr);
    checked = ANFANGTRACKZEIGER;
  }
  void TearDown() override {
    RESET_VARIABLEN();
    REPLACEFILES = false;
    USE_MONOTRACKS = false;
    EDL_IS_LOADED = 0;
    LOGMESSAGES.clear();
  }

  // The options three of the window's presets set (the rest as the
  // window starts).
  static ReconformOptions preset(int n) {
    ReconformOptions o;
    o.RECON_TC = true;
    o.EDL_RCN = Reference::FILENAME;
    o.USE_SECOND_SPLITSIGN = false;
    if (n == 0 || n == 8) {
      o.MEDIA_RCN = Reference::BWF_TAPE;
      o.EDL_STRUCTURE = o.MEDIA_STRUCTURE = Structure::FIRST_TAKE;
      o.SPLITSIGN_EDL = o.SPLITSIGN_MEDIA = n == 0 ? "_" : "#";
      o.RECON_USE_MONOFILES = true;
      o.RECON_IGNORE_EDL_TRACKNAME = n == 8;
      o.RECON_SelectAllTapes = n == 8;
      o.PossibleTakes = n == 8;
    } else {
      o.MEDIA_RCN = Reference::TC;
      o.EDL_STRUCTURE = o.MEDIA_STRUCTURE = Structure::LAST_TRACK;
      o.SPLITSIGN_EDL = o.SPLITSIGN_MEDIA = "_";
      o.RECON_USE_MONOFILES = false;
      o.RECON_SelectAllTapes = false;
    }
    return o;
  }

  // Opens the window on the list's track, matches the folder, applies.
  void run(const ReconformOptions& o) {
    ASSERT_TRUE(o.RECON_ALL_FOUND_TRACKS);
    tools::FOLLOW_BOXES(o);
    ASSERT_EQ(tools::RECONFORM_OPEN({checked}), 1);
    EXPECT_EQ(ANFANG_BAND_ZEIGER->DATEINAME, "T7");
    ASSERT_TRUE(tools::RECONFORM_MATCH_FOLDER(folder_->path(), {true}, o));
    // The count edit shows the found track count, as the window does.
    ReconformOptions shown = o;
    shown.expandtracks = std::to_string(RECONALLFOUNDTRACKS);
    ASSERT_TRUE(tools::RECONFORM_APPLY(shown));
  }

  struct Expected {
    const char* copy;
    std::vector<std::pair<std::string, int64_t>> clips;  // file name, its stamp
  };
  // Every copy plays the expected files at the source position the stamps
  // give: the list's source timecode minus the file's stamp.
  void expect(const std::vector<Expected>& copies, const std::vector<int64_t>& sources = {kClip1, kClip2}) {
    std::vector<TRACKZEIGER> made;
    for (TRACKZEIGER t = checked->NEXT; t != nullptr; t = t->NEXT) made.push_back(t);
    ASSERT_EQ(made.size(), copies.size());
    for (std::size_t i = 0; i < copies.size(); ++i) {
      SCOPED_TRACE(copies[i].copy);
      EXPECT_EQ(made[i]->NAME, copies[i].copy);
      std::size_t j = 0;
      for (EVENTZEIGER c = made[i]->CLIPLISTE; c != nullptr; c = c->NEXT, ++j) {
        ASSERT_LT(j, copies[i].clips.size());
        const auto& [name, stamp] = copies[i].clips[j];
        if (name == "DUMMY") {
          EXPECT_EQ(c->PFAD, DUMMYST);
          continue;
        }
        const std::string path = folder_->path() + "/" + name;
        EXPECT_EQ(c->PFAD, path);
        EXPECT_EQ(c->RECIN, sources[j] - stamp);
        AUDIOZEIGER f = FIND_FILE(ANFANG_DATEI_ZEIGER, path, -1, "");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(c->DATEIID, f->ID);
        EXPECT_EQ(f->OFFLINE, 0);
        EXPECT_EQ(f->TIMESTAMP, stamp);
        EXPECT_LE(c->RECOUT, f->LENGTH);
      }
      EXPECT_EQ(j, copies[i].clips.size());
    }
  }

  static TempDir* folder_;
  TRACKZEIGER checked = nullptr;
  RecordingUi ui;
};

TempDir* Reconform::folder_ = nullptr;

TEST_F(Reconform, TapeNamesMonoFiles) {
  run(preset(0));
  EXPECT_EQ(FOUNDFILES, 5);  // the stereo mix left out
  BANDZEIGER b = ANFANG_BAND_ZEIGER;
  EXPECT_EQ(b->RIGHTTAKES, 2);
  EXPECT_EQ(b->MAXTRACKS, 2);
  EXPECT_EQ(RECONFORMTRACKNAMEN[0], "Boom");
  EXPECT_EQ(RECONFORMTRACKNAMEN[1], "Lav");
  // The third edit lies outside every recording: dropped.
  expect({{"Track 1 A#Boom", {{"T1_Boom.wav", kTake1}, {"T2_Boom.wav", kTake2}}},
          {"Track 1 A#Lav", {{"T1_Lav.WAV", kTake1}, {"T2_Lav.wav", kTake2}}}});

  // The log written afterwards holds the tapes, takes and take files.
  TempDir out;
  app::EXPORT_LOGFILE(out.file("reconform.log"), ANFANG_DATEI_ZEIGER);
  EXPECT_EQ(CODE, 0);
  const std::string log = testing_support::read_file(out.file("reconform.log"));
  EXPECT_NE(log.find("Orig-Track: Lav Orig-Take: T2"), std::string::npos);
  EXPECT_NE(log.find("name: T7"), std::string::npos);
}

TEST_F(Reconform, TapeNamesWithPlaceholder) {
  ReconformOptions o = preset(0);
  o.SetDummyToOfflineFiles = true;
  run(o);
  expect({{"Track 1 A#Boom", {{"T1_Boom.wav", kTake1}, {"T2_Boom.wav", kTake2}, {"DUMMY", 0}}},
          {"Track 1 A#Lav", {{"T1_Lav.WAV", kTake1}, {"T2_Lav.wav", kTake2}, {"DUMMY", 0}}}});
  // The placeholder keeps the shift of the last link (the second take's).
  const EVENTZEIGER third = checked->NEXT->CLIPLISTE->NEXT->NEXT;
  EXPECT_EQ(third->RECIN, INT64_C(39600) * kRate - kTake2);
}

TEST_F(Reconform, LocationByTimecode) {
  run(preset(1));
  EXPECT_EQ(FOUNDFILES, 6);
  // Every recording of the time range, numbered in its take.
  expect({{"Track 1 A#1", {{"T1_Boom.wav", kTake1}, {"T2_Boom.wav", kTake2}}},
          {"Track 1 A#2", {{"T1_Lav.WAV", kTake1}, {"T2_Lav.wav", kTake2}}},
          {"Track 1 A#3", {{"T1_Mix.wav", kTake1}}}});
  EXPECT_EQ(checked->NEXT->CLIPLISTE->CHANNEL, 1);
  EXPECT_EQ(checked->NEXT->NEXT->CLIPLISTE->CHANNEL, 2);
}

TEST_F(Reconform, TapeNamesSplitFiles) {
  run(preset(8));
  // No "#" in the names: every file's track key is "0", numbered in its
  // take; the overlapping files of one recording form one take.
  EXPECT_EQ(ANFANG_BAND_ZEIGER->RIGHTTAKES, 2);
  expect({{"Track 1 A#0", {{"T1_Boom.wav", kTake1}, {"T2_Boom.wav", kTake2}}},
          {"Track 1 A#0#1", {{"T1_Lav.WAV", kTake1}, {"T2_Lav.wav", kTake2}}}});
}

TEST_F(Reconform, WithoutSubFoldersAndForAnotherTape) {
  ReconformOptions o = preset(1);
  o.ConformAlsoInSubFolders = false;
  tools::FOLLOW_BOXES(o);
  tools::RECONFORM_OPEN({checked});
  ASSERT_TRUE(tools::RECONFORM_MATCH_FOLDER(folder_->path() + "/", {true}, o));
  EXPECT_EQ(FOUNDFILES, 5);
  // The tape's name is no recorder tape: nothing matches by tape name.
  o = preset(0);
  tools::FOLLOW_BOXES(o);
  tools::RECONFORM_OPEN({checked});
  ANFANG_BAND_ZEIGER->DATEINAME = "T9";
  EXPECT_FALSE(tools::RECONFORM_MATCH_FOLDER(folder_->path(), {true}, o));
  EXPECT_EQ(ui.tool_status_lines.back(), "No matched files found!");
}

}  // namespace
