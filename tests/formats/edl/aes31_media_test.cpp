// The AES31 reader over real media made by sox at test time: sources found
// online through absolute paths and through a mounted volume's name, their
// channel counts reaching the clips and tracks, and the channels each entry
// plays of its file.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "adl_text.h"
#include "formats/edl/aes31_read.h"
#include "model/byte_source.h"
#include "model/konstanten.h"
#include "support/media_tools.h"
#include "support/recording_ui.h"
#include "support/session_dump.h"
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
  // The stereo file played whole ("1~2" onto the one track); "1" would
  // play its first channel alone.
  a.events = {Adl::event_of(1, 1, "1~2", "1", "00.00.00.00/0000", "00.00.01.00/0000", "00.00.02.00/0000"),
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

// An entry's source channel field over files of one, two and six
// channels and an offline one: the clips it loads (their tracks, the
// channel each plays, 0 for every channel) and their tracks' pair flag,
// read through the session dump.
TEST(Aes31Media, EntryPlaysTheChannelsItsSourceFieldNames) {
  testing_support::TempDir dir;
  for (const auto& [name, channels] : {std::pair{"st.wav", 2}, {"poly.wav", 6}, {"mono.wav", 1}})
    ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", std::to_string(channels),
                                      dir.file(name), "synth", "3", "sine", "440"}))
        << "sox is needed";
  struct Case {
    const char* file;
    const char* channels;
    const char* dest;
    // Each clip as "track:CHANNEL", "track:-" for one that plays the
    // placeholder; then the first track's STEREOSPLIT.
    std::string clips;
    int pair;
  };
  const Case cases[] = {
      {"st.wav", "2", "1", "1:2", 0},
      {"st.wav", "1", "2", "2:1", 0},
      // The list's form of a clip of a multichannel file on a pair of
      // tracks plays the file whole, whatever channels it has.
      {"st.wav", "1~2", "1~2", "1:0", 1},
      {"poly.wav", "1~2", "1~2", "1:0", 1},
      {"poly.wav", "1~6", "1~6", "1:0", 1},
      {"poly.wav", "3~4", "3~4", "3:3 4:4", 0},
      {"poly.wav", "5", "2", "2:5", 0},
      {"mono.wav", "1", "1", "1:0", 0},
      // An offline file's channels are not known: from the first on it
      // plays whole, another channel is that channel.
      {"gone.wav", "1", "1", "1:0", 0},
      {"gone.wav", "2", "1", "1:2", 0},
      // Channels the file does not have play nothing.
      {"st.wav", "3", "1", "1:-", 0},
      {"st.wav", "2~3", "1~2", "1:2 2:-", 0},
      // More channels than destination tracks: those beyond are left out.
      {"poly.wav", "5~6", "4", "4:5", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.channels + " onto " + c.dest);
    testing_support::RecordingUi ui;
    RESET_VARIABLEN();
    DUMMYST = dir.file("DUMMY.WAV");
    Adl a;
    a.creator = "Field Station";
    a.tracks = {"1", "2", "3", "4", "5", "6"};
    a.sources = {Adl::source(1, "URL:file://localhost" + dir.file(c.file))};
    a.events = {Adl::event_of(7, 1, c.channels, c.dest, "00.00.00.00/0000", "00.00.01.00/0000", "00.00.02.00/0000")};
    const std::string text = a.text();
    MemorySource src(text);
    ASSERT_TRUE(edl::READ_AES31(src, false));
    const std::string dump = testing_support::DUMP_SESSION();
    std::string clips, track;
    int pair = -1;
    std::map<std::string, std::string> files;
    for (const std::string& f : testing_support::LINES_OF(dump, "file"))
      files[testing_support::DUMP_FIELD(f, "ID")] = testing_support::DUMP_FIELD(f, "PFAD");
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("track ", 0) == 0) {
        track = testing_support::DUMP_FIELD(line, "NAME");
        if (pair < 0) pair = std::stoi(testing_support::DUMP_FIELD(line, "STEREOSPLIT"));
      }
      if (line.rfind("clip ", 0) != 0) continue;
      const bool placeholder = files[testing_support::DUMP_FIELD(line, "DATEIID")] == DUMMYST;
      clips += (clips.empty() ? "" : " ") + track + ":" +
               (placeholder ? "-" : testing_support::DUMP_FIELD(line, "CHANNEL"));
    }
    EXPECT_EQ(clips, c.clips) << dump;
    EXPECT_EQ(pair, c.pair);
    // A channel that is not there is told with the entry's line, once
    // more in one box for the list.
    const std::size_t entry_line =
        static_cast<std::size_t>(std::count(text.begin(), text.begin() + text.find("(Entry)"), '\n')) + 1;
    const bool missing = std::string(c.clips).find('-') != std::string::npos;
    EXPECT_EQ(testing_support::COUNT_IN(dump, "Loading: line " + std::to_string(entry_line) +
                                                  ": entry 7 plays channel 3 of " + dir.file("st.wav") +
                                                  ", which has 2 channel(s): the clip plays nothing"),
              missing ? 1 : 0);
    EXPECT_EQ(ui.boxes.size(), missing ? 1u : 0u);
    if (missing && !ui.boxes.empty()) {
      EXPECT_EQ(ui.boxes[0].text,
                "force source channel! \r\n1 entry naming a channel their file does not have, which play nothing "
                "(the placeholder file): entry 7.");
    }
    const bool beyond = std::string(c.channels) == "5~6";
    EXPECT_EQ(testing_support::COUNT_IN(dump, "Loading: line " + std::to_string(entry_line) +
                                                  ": entry 7 plays channel 6 onto no track of the list (5~6 onto 4)"),
              beyond ? 1 : 0);
  }
  RESET_VARIABLEN();
}

// An import numbers its list's source indexes after the session's files:
// its entries' channels are those of its own files. Index 1 of the
// imported list is a stereo file, index 1 of the loaded one a mono file.
TEST(Aes31Media, ImportedEntryPlaysTheChannelOfItsOwnFile) {
  testing_support::TempDir dir;
  testing_support::RecordingUi ui;
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "1", dir.file("mono.wav"), "synth", "3",
                                    "sine", "220"}))
      << "sox is needed";
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "2", dir.file("st.wav"), "synth", "3",
                                    "sine", "440"}));
  RESET_VARIABLEN();
  const auto list = [&dir](const char* file, const char* channels) {
    Adl a;
    a.creator = "Field Station";
    a.tracks = {"1"};
    a.sources = {Adl::source(1, "URL:file://localhost" + dir.file(file))};
    a.events = {Adl::event_of(1, 1, channels, "1", "00.00.00.00/0000", "00.00.01.00/0000", "00.00.02.00/0000")};
    return a.text();
  };
  const std::string loaded = list("mono.wav", "1"), imported = list("st.wav", "1");
  MemorySource first(loaded);
  ASSERT_TRUE(edl::READ_AES31(first, false));
  PREIMPORT_AUDIODATEIANZAHL = AUDIODATEIANZAHL;
  PREIMPORT_TRACKANZAHL = TRACKANZAHL;
  IMPORT = 1;
  MemorySource second(imported);
  ASSERT_TRUE(edl::READ_AES31(second, true));
  const std::vector<std::string> clips = testing_support::LINES_OF(testing_support::DUMP_SESSION(), "clip");
  ASSERT_EQ(clips.size(), 2u);
  EXPECT_EQ(testing_support::DUMP_FIELD(clips[0], "CHANNEL"), "0") << "the mono file played whole";
  EXPECT_EQ(testing_support::DUMP_FIELD(clips[1], "PFAD"), dir.file("st.wav"));
  EXPECT_EQ(testing_support::DUMP_FIELD(clips[1], "CHANNEL"), "1") << "the first channel of the stereo file";
  RESET_VARIABLEN();
}

}  // namespace
