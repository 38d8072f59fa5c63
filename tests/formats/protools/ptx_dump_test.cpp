// The PTX session in the session dump: the chunk and fooder lines of
// --chunks, the rates that only the file gives, and a load, save and load
// again that gives the same tracks and files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/protools/ptx_write.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"
#include "ptx_builder.h"
#include "ptx_bus_builder.h"
#include "ptx_lists_builder.h"

using namespace model;

namespace {

class PtxDump : public ::testing::Test {
 protected:
  void SetUp() override {
    RESET_VARIABLEN();
    SAMPLERATE = 48000;
    FRAMERATE = 25;
    PROJECT_BITRATE = 24;
    for (const char* name : {"Dialog", "Music"}) {
      TRACKZEIGER t = nullptr;
      APPENDTRACK(ANFANGTRACKZEIGER, t);
      t->NAME = name;
      t->TYP = "AUDIO";
      t->FORMAT = "mono";
    }
    for (const char* path : {"/Volumes/Media/a/one.wav", "/Volumes/Media/b/two.wav"}) {
      SAVEZEIGER f = nullptr;
      APPENDAUDIOFILE(ANF_SAVE_ZEIGER, f);
      f->PFAD = path;
      f->TYP = "AUDIO";
      f->FILE->OFFLINE = 1;
    }
    SAVEDAUDIODATEIEN = 2;
    protools::PTX_FIX_KEY(37);
    file = dir.write("session.ptx", protools::SAVE_PTX().image.value());
    protools::PTX_FIX_KEY(std::nullopt);
    RESET_VARIABLEN();
  }
  testing_support::TempDir dir;
  std::string file;
};

TEST_F(PtxDump, ChunksAndFooderLinesOfTheFileRead) {
  const auto r = testing_support::dump({"ptx", file, "--chunks"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto chunks = testing_support::LINES_OF(r.out, "chunk");
  ASSERT_GE(chunks.size(), 2u);
  EXPECT_EQ(chunks.front().rfind("chunk POS=31 KIND=4 SIZE=", 0), 0u) << chunks.front();
  EXPECT_NE(chunks.front().find(" TYPE=0003"), std::string::npos);
  EXPECT_NE(chunks.back().find(" TYPE=0002"), std::string::npos);
  const auto fooder = testing_support::LINES_OF(r.out, "fooder");
  // One track fewer than three; nine entries for the clip lists, fades
  // and playlists, three for the groups and markers, seven for the region
  // groups, 15 for the I/O setup, three for the automation of two tracks,
  // 35 and 20 for the templates after the groups and the markers.
  ASSERT_EQ(fooder.size(), 38u - 1u + 9u + 3u + 7u + 15u + 3u + 35u + 20u);
  for (const std::string& l : fooder) EXPECT_EQ(l.find("force"), std::string::npos) << l;
  bool tracks = false;
  for (const std::string& l : fooder)
    if (l.rfind("fooder PATH=2519 FLAG=1 NUMBER=0 OFFSETS=", 0) == 0) {
      tracks = true;
      EXPECT_NE(l.find(" VERDICTS=ok,sub,sub"), std::string::npos) << l;
    }
  EXPECT_TRUE(tracks);
  EXPECT_NE(r.out.find("\nfooder PATH=1040/1041/1042 FLAG=0 NUMBER=0 OFFSETS="), std::string::npos);
}

TEST_F(PtxDump, RatesComeFromTheFile) {
  EXPECT_EQ(testing_support::dump({"ptx", file, "--rate", "44100"}).status, 2);
}

// The save list holds the files that clips use, so a session without clips
// is written without files.
TEST_F(PtxDump, LoadSaveLoadKeepsTheTracks) {
  const std::string again = dir.file("again.ptx");
  const auto loaded = testing_support::dump({"ptx", file});
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  EXPECT_EQ(testing_support::LINES_OF(loaded.out, "file").size(), 2u);
  const auto first = testing_support::dump({"ptx", file, "--save", "ptx", again, "--fixed-clock"});
  ASSERT_EQ(first.status, 0) << first.err;
  const auto second = testing_support::dump({"ptx", again});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(testing_support::LINES_OF(second.out, "track"), testing_support::LINES_OF(loaded.out, "track"));
  EXPECT_EQ(testing_support::LINES_OF(second.out, "file"), std::vector<std::string>{});
  EXPECT_EQ(testing_support::LINES_OF(second.out, "message"), testing_support::LINES_OF(first.out, "message"));
  std::ifstream in(again, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 20u);
  EXPECT_EQ(static_cast<uint8_t>(bytes[19]), 1) << "the fixed clock's key byte";
  EXPECT_NE(second.out.find("/aAbBcCdDeEfFgGhH/again.ptx"), std::string::npos);
}

// --save ptx runs Save > Pro Tools session: with a media step set the file
// goes into the project folder named after OUT, and --chunks lists the
// file written.
TEST_F(PtxDump, SaveRunsTheCommandIntoTheProjectFolder) {
  const std::string out = dir.file("proj.ptx");
  const auto r = testing_support::dump(
      {"ptx", file, "--answer", "yes", "--set", "COPYALL=1", "--save", "ptx", out, "--fixed-clock", "--chunks"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(std::filesystem::exists(out));
  std::ifstream in(dir.file("proj/proj.ptx"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 20u);
  EXPECT_EQ(static_cast<uint8_t>(bytes[19]), 1) << "the fixed clock's key byte";
  const auto chunks = testing_support::LINES_OF(r.out, "chunk");
  ASSERT_FALSE(chunks.empty());
  EXPECT_NE(chunks.back().find(" TYPE=0002"), std::string::npos);
  // Nothing was copied (the session's media are not there): no empty
  // "Audio Files" is left.
  EXPECT_FALSE(std::filesystem::exists(dir.file("proj/Audio Files")));
}

// --lists prints the definition lists the reader filled, each under its
// own line kind, and the playlists (whose clips went to the tracks).
TEST_F(PtxDump, ListsOfTheDefinitions) {
  using namespace testing_support;
  PtxClipEntry a;
  a.name = "Def";
  a.gain_number = 0;
  PtxFadeEntry f;
  f.length = 100;
  PtxBytes gains, entry, body;
  body.u16(0).u32(1).u16(4).u16(0).u32(0).u32(0).u32(0xC0C00000u);  // -6 dB
  entry.u8(1).u8(0x46).u8(1).u8(0).u32(static_cast<uint32_t>(body.size())).raw(body.bytes());
  PtxBytes g;
  g.u32(1).raw(entry.bytes());
  gains.chunk(0x2637, g);
  PtxBytes b;
  b.raw(PtxTrackConfig({{0, "T", 0}}).bytes()).raw(gains.bytes());
  b.raw(PtxListChunk(0x262a, {PtxAudioClip(a)}).bytes());
  b.raw(PtxListChunk(0x262c, {PtxRegion("Reg", 10, 0, 0)}).bytes());
  b.raw(PtxListChunk(0x2630, {PtxFade(f)}).bytes());
  b.raw(PtxListChunk(0x1054, {PtxPlaylist("T", {{0, 0, 3, 0}})}).bytes());
  b.raw(PtxListChunk(0x1015, {PtxActive("T", 0, {0})}).bytes());
  const std::string hand = dir.write("hand.ptx", PtxFile(b));
  const auto r = testing_support::dump({"ptx", hand, "--lists"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* kind : {"defclip", "region", "fade", "envelope", "playlist"})
    EXPECT_EQ(testing_support::LINES_OF(r.out, kind).size(), 1u) << kind;
  EXPECT_NE(r.out.find("\ndefclip DATEIID=0 ORIGDATEIID=-1 CLIPINDEX=0 "), std::string::npos) << r.out;
  EXPECT_NE(testing_support::LINES_OF(r.out, "envelope")[0].find(" GAIN=-6.00 "), std::string::npos);
  EXPECT_NE(testing_support::LINES_OF(r.out, "playlist")[0].find(" NAME=T "), std::string::npos);
  ASSERT_EQ(testing_support::LINES_OF(r.out, "clip").size(), 1u);
  EXPECT_NE(testing_support::LINES_OF(r.out, "clip")[0].find(" GAIN=-6.00 "), std::string::npos);
  EXPECT_EQ(testing_support::LINES_OF(testing_support::dump({"ptx", hand}).out, "defclip").size(), 0u) << "only with --lists";
}

// --lists prints the bus list as bus lines; the tracks the busses became
// are track lines.
TEST_F(PtxDump, BusLines) {
  using namespace testing_support;
  PtxBytes b;
  b.raw(PtxOutputs({PtxBusEntry(1, "Mix"), PtxBusEntry(0, "Dia")}).bytes());
  const std::string hand = dir.write("busses.ptx", PtxFile(b));
  const auto r = testing_support::dump({"ptx", hand, "--lists"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto bus = testing_support::LINES_OF(r.out, "bus");
  ASSERT_EQ(bus.size(), 2u) << r.out;
  EXPECT_EQ(bus[0].rfind("bus CHANNELINDEX=1 TYP=GROUP INPUT=0 OUTPUT=0 OUTID=1001 INID=1001 ", 0), 0u) << bus[0];
  EXPECT_NE(bus[0].find(" NAME=Mix "), std::string::npos);
  EXPECT_NE(bus[1].find(" FORMAT=mono "), std::string::npos);
  EXPECT_NE(bus[1].find(" INDEX=0 POSITION=0 "), std::string::npos);
  EXPECT_EQ(testing_support::LINES_OF(r.out, "track").size(), 2u);
  EXPECT_EQ(testing_support::LINES_OF(testing_support::dump({"ptx", hand}).out, "bus").size(), 0u) << "only with --lists";
}

}  // namespace
