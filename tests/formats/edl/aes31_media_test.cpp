// The AES31 reader over real media made by sox at test time: sources found
// online through absolute paths and through a mounted volume's name, their
// channel counts reaching the clips and tracks.
#include <gtest/gtest.h>

#include "adl_text.h"
#include "formats/edl/aes31_read.h"
#include "model/byte_source.h"
#include "model/konstanten.h"
#include "support/media_tools.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

using namespace model;
using testing_support::Adl;

namespace {

TEST(Aes31Media, SourcesOnDiskLoadOnlineWithTheirChannels) {
  testing_support::TempDir dir;
  testing_support::RecordingUi ui;
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "2", dir.file("stereo.wav"), "synth", "3", "sine", "440"}))
      << "sox is needed";
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "16", "-c", "1", dir.file("mono.wav"), "synth", "3", "sine", "220"}));
  RESET_VARIABLEN();
  DRIVEANZAHL = 1;
  DRIVE[0] = DriveEntry{"?", "Media", "", "EXT4", ""};
  DRIVE_MOUNT[0] = dir.path();

  Adl a;
  a.tracks = {"Stereo", "Mono"};
  // The form this program writes for a path from the root, and a path on a
  // mounted volume named in the URL.
  a.sources = {Adl::source(1, "URL:file://localhost/" + dir.file("stereo.wav")),
               Adl::source(2, "URL:file://localhost/Media/mono.wav")};
  a.events = {Adl::event(1, 1, "1", "00.00.00.00/0000", "00.00.01.00/0000", "00.00.02.00/0000"),
              Adl::event(2, 2, "2", "00.00.01.00/0000", "00.00.01.00/0000", "00.00.02.00/0000")};
  const std::string text = a.text();
  MemorySource src(text);
  ASSERT_TRUE(edl::READ_AES31(src, false));
  DRIVEANZAHL = 0;
  DRIVE[0] = DriveEntry{};
  DRIVE_MOUNT[0].clear();

  AUDIOZEIGER stereo = ANFANG_DATEI_ZEIGER;
  ASSERT_NE(stereo, nullptr);
  AUDIOZEIGER mono = stereo->NEXT;
  ASSERT_NE(mono, nullptr);
  EXPECT_EQ(stereo->PFAD, dir.file("stereo.wav"));
  EXPECT_EQ(stereo->OFFLINE, 0);
  EXPECT_EQ(stereo->CHANNELS, 2);
  EXPECT_EQ(mono->PFAD, "/Volumes/Media/mono.wav");
  EXPECT_EQ(mono->OFFLINE, 0) << "the volume's mount point was not used";
  EXPECT_EQ(mono->CHANNELS, 1);
  EXPECT_EQ(ONLINE_FILES, 2);
  EXPECT_EQ(OFFLINE_FILES, 0);

  TRACKZEIGER t1 = ANFANGTRACKZEIGER;
  TRACKZEIGER t2 = t1->NEXT;
  EXPECT_EQ(t1->CLIPLISTE->MULTICHANNEL, 1);
  EXPECT_EQ(t1->STEREOSPLIT, 1);
  EXPECT_EQ(t2->CLIPLISTE->MULTICHANNEL, 0);
  EXPECT_EQ(t2->STEREOSPLIT, 0);
  // The used source range of the mono file: one second from second one.
  EXPECT_EQ(mono->MINRECIN, 48000);
  EXPECT_EQ(mono->MAXRECOUT, 96000);
  RESET_VARIABLEN();
}

}  // namespace
