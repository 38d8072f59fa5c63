// The PTX session, version and track chunks: golden bytes of the writer,
// the reader's code tables, rates, bit depths and frame codes, the project
// offset in both chunk orders, track-name uniqueness and the written tracks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/protools/ptx_internal.h"
#include "formats/protools/ptx_read.h"
#include "formats/protools/ptx_tracks.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/media_files.h"
#include "model/messages.h"
#include "ptx_builder.h"
#include "ptx_fixture.h"
#include "ptx_lists_builder.h"
#include "support/collected_messages.h"
#include "support/recording_ui.h"

using namespace model;
using namespace protools;
using testing_support::PtxBytes;
using testing_support::PtxFile;

namespace {

class PtxSession : public testing_support::PtxTest {};

// The payload bytes of a chunk written alone into a fresh image.
template <class F>
std::string written(F write, PtxSave* keep = nullptr) {
  // A fresh PtxSave per call, so the returned string holds only the bytes that write put into its
  // image; when keep is given, the whole save, side streams and registers included, is assigned to
  // it for the caller to inspect.
  PtxSave s;
  write(s);
  if (keep != nullptr) *keep = s;
  return s.img.bytes;
}

// Wraps body as one chunk of the given type and kind. This is the form every expected image below
// is compared against.
PtxBytes chunk(uint16_t type, const PtxBytes& body, uint16_t kind) {
  PtxBytes c;
  c.chunk(type, body, kind);
  return c;
}

// Eighteen fixed bytes that the info chunk holds twice: once before its text count and once before
// its closing thirteen bytes.
const char kInfo18[] = "\x00\x00\x00\x00\x2A\x00\x00\x00\x50\xDE\x00\x00\x1A\x18\x31\x82\x00\x00";

TEST_F(PtxSession, VersionChunkBytes) {
  // The three version numbers show up in the first written text as v7.0.3.
  V1 = 7;
  V2 = 0;
  V3 = 3;
  PtxBytes b;
  b.u8(1).str("Quarvelintor v7.0.3 Protools Session").u32(3).u32(11).u32(4).u32(1).str("11.4.1").u8(1).str(
       "Release");
  b.u8(0).str("Pro Tools Session File").u8(6).u8(1).str("Windows").zeros(4).u8(5);
  EXPECT_EQ(written(WRITE_VERSION), chunk(0x0003, b, 4).bytes());
}

TEST_F(PtxSession, InfoChunkBytesAndTheNameReadBack) {
  // The target name is written once as a whole text, and once split into the parts "/", "t/" and
  // "x.ptx" with a fixed folder text between them.
  ZIELDATEINAME = "/t/x.ptx";
  PtxBytes b;
  b.raw(std::string(kInfo18, 18)).u32(10);
  for (const char* s : {"Info #1", "Info #2", "Info #3", "Info #4", "Info #5", "created by", "Quarvelintorv7",
                        "written by the Quarvelintor session converter", "/t/x.ptx", "info 5"})
    b.str(s);
  b.u32(0).u32(3).str("/").str("t/").str("aAbBcCdDeEfFgGhH").str("x.ptx").zeros(20);
  b.raw(std::string(kInfo18, 18)).raw(std::string("\0\0\x01\0\x03\0\x01\0\x01\x01\0\x01\x01", 13));
  const std::string bytes = written(WRITE_INFO);
  EXPECT_EQ(bytes, chunk(0x2067, b, 9).bytes());

  // Reading the written chunk back takes the name from the split parts, so the fixed folder text
  // ends up inside the path: "/", "t/", that text and "x.ptx" join to the expected name.
  PtxBytes chunks;
  chunks.raw(bytes);
  ASSERT_TRUE(READ_PTX(PtxFile(chunks)));
  EXPECT_EQ(SOURCEEDLNAME, "/t/aAbBcCdDeEfFgGhH/x.ptx");
}

// One track record as the config chunk lists it: type, name, format, two fixed words, the id
// k+1000 twice, k as 16 bits and a zero byte. For k 1 both id words are 1001.
PtxBytes track_record(uint16_t type, const std::string& name, uint16_t format, uint32_t k) {
  PtxBytes r;
  r.u16(type).str(name).u16(format).u32(0).u32(42).u32(k + 1000).u32(k + 1000).u16(static_cast<uint16_t>(k)).u8(0);
  return r;
}
// The same fields as a 0x251a sub-chunk of kind 2, with a zero type and three zero bytes at the
// end instead of one.
PtxBytes track_sub(const std::string& name, uint16_t format, uint32_t k) {
  PtxBytes r;
  r.u16(0).str(name).u16(format).u32(0).u32(42).u32(k + 1000).u32(k + 1000).u16(static_cast<uint16_t>(k)).zeros(3);
  return chunk(0x251a, r, 2);
}

TEST_F(PtxSession, TrackConfigurationWithoutTracks) {
  // With no tracks, the chunk still carries a zero count and the bit depth, here 24, near its end.
  // The side stream holds one entry at offset 0, and one register is counted.
  PROJECT_BITRATE = 24;
  PtxSave s;
  const std::string bytes = written(WRITE_TRACK_CONFIG, &s);
  PtxBytes b;
  b.u8(1).u8(0).zeros(8).u32(0).u32(0).u32(0).u8(0).u8(1).u8(24).zeros(9);
  EXPECT_EQ(bytes, chunk(0x2519, b, 5).bytes());
  std::string side;
  PUT_FOODER_ENTRY(side, {0x2519, 1, 0, {}, {{0}}});
  EXPECT_EQ(s.img.side(0x2519), side);
  EXPECT_EQ(s.img.register_count(), 1);
}

TEST_F(PtxSession, TrackConfigurationWithThreeTracksAndItsSideStream) {
  PROJECT_BITRATE = 16;
  // Of these six tracks only four get records. MusR goes with its stereo head and Off is
  // unselected. The two tracks named Mus collide, so the earlier one becomes Mus1 and the last
  // keeps Mus.
  track("Dia");
  track("Mus", "AUDIO", "stereo");
  track("MusR", "AUDIO", "stereo")->SELECTED = 0;  // a second channel is taken with its head
  track("Off")->SELECTED = 0;
  track("FX", "", "");
  track("Mus");  // the stereo head before it gets "1" appended
  // Stereo head with CHANNELINDEX 1: its follower belongs to it.
  tracks()[1]->CHANNELINDEX = 1;
  PtxSave s;
  // Writing the chunk renames the tracks first, so the name assertions come after it.
  const std::string bytes = written(WRITE_TRACK_CONFIG, &s);
  ASSERT_EQ(tracks()[1]->NAME, "Mus1");
  ASSERT_EQ(tracks()[5]->NAME, "Mus");

  PtxBytes b;
  // Four records follow the count of 4. Mus1 has format 1 as the stereo head; Dia, FX and Mus have
  // format 0.
  b.u8(1).u8(0).zeros(8).u32(0).u32(4);
  b.raw(track_record(0, "Dia", 0, 1).bytes()).raw(track_record(0, "Mus1", 1, 2).bytes());
  b.raw(track_record(0, "FX", 0, 3).bytes()).raw(track_record(0, "Mus", 0, 4).bytes());
  const std::vector<std::pair<std::string, uint16_t>> subs = {{"Dia", 0}, {"Mus1", 1}, {"FX", 0}, {"Mus", 0}};
  std::vector<uint32_t> first, second;
  // Each sub-chunk's start is 9 plus the bytes so far, 9 being the head of the enclosing chunk, so
  // these offsets are positions inside the written chunk. The same four sub-chunks are listed
  // twice, with the second run after a second count.
  for (uint32_t k = 0; k < 4; ++k) {
    first.push_back(static_cast<uint32_t>(9 + b.size()));
    b.raw(track_sub(subs[k].first, subs[k].second, k + 1).bytes());
  }
  b.u32(4);
  for (uint32_t k = 0; k < 4; ++k) {
    second.push_back(static_cast<uint32_t>(9 + b.size()));
    b.raw(track_sub(subs[k].first, subs[k].second, k + 1).bytes());
  }
  b.u8(0).u8(1).u8(16).zeros(9);
  EXPECT_EQ(bytes, chunk(0x2519, b, 5).bytes());

  std::string side;
  // The expected side stream has three kinds of entry. First, one listing offset 0 and the four
  // second-run offsets. Then one pointing at all four first-run sub-chunks. Then one per track,
  // numbered 1 to 4, each pointing at its own second-run sub-chunk. That gives six registers.
  FooderEntry all{0x2519, 1, 0, {}, {{0}}};
  for (uint32_t o : second) all.instances.push_back({o});
  PUT_FOODER_ENTRY(side, all);
  PUT_FOODER_ENTRY(side, {0x2519, 0, 0, {{0x251a, 0}}, {first}});
  for (uint32_t k = 0; k < 4; ++k) PUT_FOODER_ENTRY(side, {0x2519, 1, k + 1, {{0x251a, 0}}, {{second[k]}}});
  EXPECT_EQ(s.img.side(0x2519), side);
  EXPECT_EQ(s.img.register_count(), 1 + 1 + 4);
}

TEST_F(PtxSession, SessionFrameAndWrittenOnlyChunkBytes) {
  SAMPLERATE = 48000;
  FRAMERATE = 25;
  PROJECT_BITRATE = 24;
  // At 48000 Hz and 25 fps an offset of 19200 samples is 0.4 s, or 10 frames. The frame chunk
  // below carries it as the word 10 after code 2.
  OFFSET = 19200;
  // Session info is written as three chunks in a row: 0x1028 with the bit depth and rate, then
  // 0x2026, then 0x2032 wrapping a 0x2042 chunk.
  const std::string session = written(WRITE_SESSION_INFO);
  PtxBytes si;
  si.u8(3).u8(24).u32(48000).u32(0).u8(0).u8(2).u32(0).u32(0).u8(0).u8(2).u8(2).u8(0).u8(1).u8(24).u32(0);
  PtxBytes w2026;
  w2026.raw(std::string("\0\x06\0\0\0\0\0\0\x8A\0\0\0\x02\xC0\0\0\0\0\0\0", 20));
  PtxBytes inner;
  inner.raw(std::string("\x01\0\0\0\x01\0\0\0\0\0", 10));
  PtxBytes w2032 = chunk(0x2042, inner, 7);
  EXPECT_EQ(session, chunk(0x1028, si, 9).bytes() + chunk(0x2026, w2026, 4).bytes() + chunk(0x2032, w2032, 2).bytes());

  PtxBytes fr;
  fr.u8(2).zeros(4).u32(0).u32(10).u8(1).u8(1).u8(0xAD).u8(0x2F).u32(2).u32(2).str("24:00:00:00");
  EXPECT_EQ(written(WRITE_FRAME_RATE), chunk(0x204d, fr, 4).bytes());

  PtxBytes z4, z18;
  z4.u32(0);
  z18.zeros(18);
  // The small tail is two zero-filled chunks: 0x2027 with four bytes and 0x2025 with eighteen.
  EXPECT_EQ(written(WRITE_SMALL_TAIL), chunk(0x2027, z4, 2).bytes() + chunk(0x2025, z18, 1).bytes());
}

TEST_F(PtxSession, FrameCodesWritten) {
  SAMPLERATE = 48000;
  // Byte 9 is the first payload byte after the 9-byte chunk head, which is the frame code. 29 has
  // no code of its own here and is written as 2, the same code as 25.
  for (const auto& [rate, code] : std::vector<std::pair<int, uint8_t>>{{24, 1}, {25, 2}, {30, 7}, {29, 2}}) {
    FRAMERATE = rate;
    EXPECT_EQ(static_cast<uint8_t>(written(WRITE_FRAME_RATE)[9]), code) << rate;
  }
}

// A track configuration chunk with one record per (type, format) pair, named T1, T2 and so on. The
// sub-chunks are listed twice, with the count before the second run, and the bit depth is 24.
PtxBytes tracks_chunk(const std::vector<std::pair<uint16_t, uint16_t>>& codes) {
  PtxBytes b;
  b.u16(1).u32(0).u32(0).u32(0).u32(static_cast<uint32_t>(codes.size()));
  uint32_t k = 0;
  for (const auto& [type, format] : codes) {
    ++k;
    b.raw(track_record(type, "T" + std::to_string(k), format, k).bytes());
  }
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) b.u32(static_cast<uint32_t>(codes.size()));
    k = 0;
    for (const auto& c : codes) {
      ++k;
      b.raw(track_sub("T" + std::to_string(k), c.second, k).bytes());
    }
  }
  b.u8(0).u8(1).u8(24).zeros(9);
  return chunk(0x2519, b, 5);
}

TEST_F(PtxSession, TrackCodesRead) {
  struct Case {
    uint16_t type, format;
    std::size_t tracks;
    std::string typ, fmt;
    int stereosplit;
  };
  // Each case gives the record's type and format and what the reader makes of it: how many tracks,
  // their type and format texts, and the split flag. 5.1 gives 6 tracks and 7.1 and ATMOS give 8.
  // Unknown types give OTHERS and format 99 gives the text "0".
  const std::vector<Case> cases = {
      {0, 0, 1, "AUDIO", "mono", 0},    {0, 1, 2, "AUDIO", "stereo", 1}, {0, 6, 6, "AUDIO", "5.1", 1},
      {0, 10, 8, "AUDIO", "7.1", 1},    {8, 1, 1, "VIDEO", "stereo", 1}, {5, 6, 1, "MASTER", "5.1", 1},
      {0, 12, 1, "AUDIO", "not", 1},    {0, 17, 1, "AUDIO", "BED", 1},   {0, 16, 8, "AUDIO", "ATMOS", 1},
      {0, 99, 1, "AUDIO", "0", 1},      {1, 0, 1, "MIDI", "mono", 0},    {11, 0, 1, "FOLDER", "mono", 0},
      {0xFFFF, 0, 1, "OTHERS", "mono", 0}, {42, 0, 1, "OTHERS", "mono", 0},
  };
  for (const Case& c : cases) {
    // Reset before each read, so tracks() and TRACKANZAHL hold only this case's tracks.
    RESET_VARIABLEN();
    ASSERT_TRUE(READ_PTX(PtxFile(tracks_chunk({{c.type, c.format}}))));
    const auto ts = tracks();
    ASSERT_EQ(ts.size(), c.tracks) << c.type << "/" << c.format;
    EXPECT_EQ(ts[0]->TYP, c.typ);
    EXPECT_EQ(ts[0]->FORMAT, c.fmt);
    EXPECT_EQ(ts[0]->STEREOSPLIT, c.stereosplit) << c.format;
    // The id is the record's two k+1000 words joined, high word first. For T1 both are 1001.
    EXPECT_EQ(ts[0]->PTXTRACKID, (int64_t{1001} << 32) + 1001);
    EXPECT_EQ(ts[0]->TRACKTAG, 1);
    // Channels past the first become extra tracks that keep the name T1, are marked split and are
    // numbered from 2 on.
    for (std::size_t i = 1; i < ts.size(); ++i) {
      EXPECT_EQ(ts[i]->NAME, "T1");
      EXPECT_EQ(ts[i]->STEREOSPLIT, 1);
      EXPECT_EQ(ts[i]->INDEX, static_cast<int32_t>(i + 1));
    }
    EXPECT_EQ(TRACKANZAHL, static_cast<int32_t>(c.tracks));
  }
}

// A track record whose name's size runs past the chunk, or a count of
// more records than the chunk holds: the tracks before stay, the rest are
// told, and the load goes on.
TEST_F(PtxSession, TrackRecordsCutShortAreTold) {
  const std::string whole = testing_support::PtxTrackConfig({{0, "A", 0}, {0, "B", 0}, {0, "C", 0}}).bytes();
  // The chunk's head (9), four values (14), the count; then the records,
  // each a type, a name, a format and 19 bytes.
  const std::size_t count_at = 9 + 14, second_name = count_at + 4 + 2 + 4 + 1 + 2 + 19 + 2;
  // The sum to the second name's size field: 23 to the count, then 4 for the count, 2 for the
  // type, 4 and 1 for the size and text "A", 2 for the format, 19 for the rest and 2 for the
  // second record's type, 57 in all. The assert shows that B's size, 1, lies there.
  ASSERT_EQ(testing_support::PtxU32At(whole, second_name), 1u);
  struct Case {
    const char* what;
    std::size_t at;
    uint32_t value;
    std::size_t tracks;
    const char* told;
  };
  for (const Case& c : {Case{"a name past the chunk", second_name, 0xFFFF, 1,
                             "Loading: PTX: the track configuration names 3 tracks and holds 1 that can be read; the "
                             "rest are left out"},
                        Case{"a count past the records", count_at, 5, 3,
                             "Loading: PTX: the track configuration names 5 tracks and holds 3 that can be read; the "
                             "rest are left out"}}) {
    SCOPED_TRACE(c.what);
    RESET_VARIABLEN();
    // Emptying the message list before each case lets the check below expect exactly one notice.
    ANFANG_FEHLERLISTE = nullptr;
    std::string bad = whole;
    // Only one 32-bit word is overwritten. 0xFFFF as B's name size makes its record overrun the
    // chunk, so only A is kept. 5 as the count asks for two more records than the three that are
    // there.
    testing_support::PtxPutU32(bad, c.at, c.value);
    PtxBytes b;
    b.raw(bad);
    ASSERT_TRUE(READ_PTX(PtxFile(b)));
    EXPECT_EQ(tracks().size(), c.tracks);
    EXPECT_EQ(testing_support::COLLECTED_MESSAGES(), std::vector<std::string>{c.told});
  }
}

// A session chunk with the given rate and bit depth and an I/O setup path of two texts, "IO/" and
// "Setup/". The reader logs them joined as IO/Setup.
PtxBytes session_chunk(uint32_t rate, uint8_t bits) {
  PtxBytes si;
  si.u8(3).u8(bits).u32(rate).u32(0).u16(0x0200).u32(2).str("IO/").str("Setup/").u32(0).u8(1).u32(0);
  return chunk(0x1028, si, 9);
}

// A frame chunk with the given frame code and an offset in frames.
PtxBytes frame_chunk(uint8_t code, uint32_t frames) {
  PtxBytes fr;
  fr.u8(code).zeros(4).u32(0).u32(frames).u32(0x2FAD0101).u32(2).u32(2).str("24:00:00:00");
  return chunk(0x204d, fr, 4);
}

TEST_F(PtxSession, RatesAndBitDepthsRead) {
  struct Case {
    uint32_t rate;
    uint8_t bits;
    int32_t want_rate, want_bits;
    std::vector<std::string> boxes;
  };
  // 88111 is kept, while 88112 is replaced by 48000 with a box. A depth of 20 is replaced by 24
  // with a box. The other rates and depths pass unchanged.
  const std::vector<Case> cases = {
      {44100, 16, 44100, 16, {}},
      {88111, 24, 88111, 24, {}},
      {88112, 24, 48000, 24, {"Force samplerate!"}},
      {96096, 32, 96096, 32, {}},
      {48000, 20, 48000, 24, {"Force project bit rate!"}},
  };
  for (const Case& c : cases) {
    RESET_VARIABLEN();
    ui.boxes.clear();
    ASSERT_TRUE(READ_PTX(PtxFile(session_chunk(c.rate, c.bits))));
    EXPECT_EQ(SAMPLERATE, c.want_rate);
    EXPECT_EQ(PROJECT_BITRATE, c.want_bits);
    EXPECT_EQ(box_texts(), c.boxes) << c.rate;
  }
  // The I/O line is looked for among all session log lines collected over every case.
  bool io = false;
  for (const std::string& l : ui.session_log_lines) io = io || l == "I/O Setup: IO/Setup";
  EXPECT_TRUE(io);
}

TEST_F(PtxSession, FrameCodesRead) {
  // Codes 0 and 2 read as 25, 1 and 9 as 24, and 5 and 7 as 30. Code 3 also reads as 25, but only
  // together with the Force framerate box.
  const std::vector<std::pair<uint8_t, int32_t>> codes = {{0, 25}, {1, 24}, {2, 25}, {5, 30}, {7, 30}, {9, 24}, {3, 25}};
  for (const auto& [code, rate] : codes) {
    RESET_VARIABLEN();
    ui.boxes.clear();
    ASSERT_TRUE(READ_PTX(PtxFile(frame_chunk(code, 0))));
    EXPECT_EQ(FRAMERATE, rate) << int(code);
    EXPECT_EQ(box_texts(), code == 3 ? std::vector<std::string>{"Force framerate!"} : std::vector<std::string>{});
  }
}

TEST_F(PtxSession, OffsetInFramesIsConvertedOnceInEitherOrder) {
  // The frame count needs the rate from the session chunk. Whichever chunk comes first, 10 frames
  // at 25 fps and 48000 Hz must become 19200 samples, neither converted twice nor left as 10.
  for (bool frames_first : {false, true}) {
    RESET_VARIABLEN();
    PtxBytes chunks;
    if (frames_first) chunks.raw(frame_chunk(2, 10).bytes()).raw(session_chunk(48000, 24).bytes());
    else chunks.raw(session_chunk(48000, 24).bytes()).raw(frame_chunk(2, 10).bytes());
    ASSERT_TRUE(READ_PTX(PtxFile(chunks)));
    EXPECT_EQ(OFFSET, 19200) << frames_first;
  }
}

TEST_F(PtxSession, TenHoursAt44100And24RoundTripExactly) {
  SAMPLERATE = 44100;
  FRAMERATE = 24;
  PROJECT_BITRATE = 24;
  // Ten hours is 36000 s: 1587600000 samples at 44100 Hz and 864000 frames at 24 fps. The
  // read-back must give the same sample count exactly.
  OFFSET = int64_t{36000} * 44100;
  PtxBytes chunks;
  chunks.raw(written(WRITE_SESSION_INFO)).raw(written(WRITE_FRAME_RATE));
  RESET_VARIABLEN();
  ASSERT_TRUE(READ_PTX(PtxFile(chunks)));
  EXPECT_EQ(OFFSET, int64_t{36000} * 44100);
  EXPECT_EQ(FRAMERATE, 24);
}

TEST_F(PtxSession, NegativeOffsetIsWrittenAsItsFrameCount) {
  SAMPLERATE = 48000;
  FRAMERATE = 25;
  OFFSET = -19200;
  const std::string bytes = written(WRITE_FRAME_RATE);
  // The frame count sits at payload offset 9, after the code, four zero bytes and a zero word.
  // -19200 samples at 48000 Hz and 25 fps is 10 frames, written without the sign; the sign shows
  // only in the log message.
  EXPECT_EQ(static_cast<uint8_t>(bytes[9 + 9]), 10);
  ASSERT_FALSE(LOGMESSAGES.empty());
  EXPECT_EQ(LOGMESSAGES.back(), "negative time: 10");
}

TEST_F(PtxSession, NamesMadeUniqueAndTheWrittenTracks) {
  track("A");
  track("A");
  track("B");
  // Of the two tracks named A, the earlier gets suffix 1 and the later keeps A. B is unchanged.
  MAKE_TRACK_NAMES_UNIQUE();
  const auto ts = tracks();
  EXPECT_EQ(ts[0]->NAME, "A1");
  EXPECT_EQ(ts[1]->NAME, "A");
  EXPECT_EQ(ts[2]->NAME, "B");

  RESET_VARIABLEN();
  track("no format, no tag", "AUDIO", "");
  track("empty type", "", "");
  track("video", "VIDEO", "");
  track("off")->SELECTED = 0;
  std::vector<std::string> names;
  // Only the first two tracks are written. The VIDEO track and the unselected one are left out,
  // while an empty format or an empty type does not exclude a track.
  for (const TrackGroup& g : WRITTEN_TRACK_GROUPS()) names.push_back(g.head->NAME);
  EXPECT_EQ(names, (std::vector<std::string>{"no format, no tag", "empty type"}));
}

// A multichannel track's channel tracks carry its name: they do not make
// it grow; another track of the name does, and every written name is
// another than the rest, so a second save changes nothing more.
TEST_F(PtxSession, ChannelTracksDoNotMakeTheNameGrow) {
  struct Row {
    const char* name;
    const char* format;
    int32_t channel_index;
  };
  struct Case {
    std::vector<Row> rows;
    std::vector<std::string> names;
  };
  // Each row gives a name, a format and a CHANNELINDEX; a head with index n is followed by n
  // channel tracks sharing its name. So a stereo head and its one channel stay Stereo, while a
  // third mono track of that name makes the pair Stereo1. Likewise B1 being taken makes the first
  // B become B2.
  const std::vector<Case> cases = {
      {{{"Stereo", "stereo", 1}, {"Stereo", "mono", 0}}, {"Stereo", "Stereo"}},
      {{{"Surround", "5.1", 5}, {"Surround", "mono", 0}, {"Surround", "mono", 0}, {"Surround", "mono", 0},
        {"Surround", "mono", 0}, {"Surround", "mono", 0}},
       {"Surround", "Surround", "Surround", "Surround", "Surround", "Surround"}},
      {{{"Stereo", "stereo", 1}, {"Stereo", "mono", 0}, {"Stereo", "mono", 0}}, {"Stereo1", "Stereo1", "Stereo"}},
      // Three tracks of one name: three names.
      {{{"A", "mono", 0}, {"A", "mono", 0}, {"A", "mono", 0}}, {"A1", "A2", "A"}},
      // A six-channel clip's track and five more of its name, as a list
      // that plays the clip on six tracks of one name reads.
      {{{"Amb", "5.1", 5}, {"Amb", "mono", 0}, {"Amb", "mono", 0}, {"Amb", "mono", 0}, {"Amb", "mono", 0},
        {"Amb", "mono", 0}, {"Amb", "mono", 0}, {"Amb", "mono", 0}, {"Amb", "mono", 0}, {"Amb", "mono", 0},
        {"Amb", "mono", 0}},
       {"Amb1", "Amb1", "Amb1", "Amb1", "Amb1", "Amb1", "Amb2", "Amb3", "Amb4", "Amb5", "Amb"}},
      // A name with the number already taken.
      {{{"B", "mono", 0}, {"B1", "mono", 0}, {"B", "mono", 0}}, {"B2", "B1", "B"}},
  };
  for (const Case& c : cases) {
    RESET_VARIABLEN();
    for (const Row& r : c.rows) track(r.name, "AUDIO", r.format)->CHANNELINDEX = r.channel_index;
    MAKE_TRACK_NAMES_UNIQUE();
    MAKE_TRACK_NAMES_UNIQUE();  // a second save changes nothing more
    std::vector<std::string> names;
    for (TRACKZEIGER t : tracks()) names.push_back(t->NAME);
    EXPECT_EQ(names, c.names) << c.rows.front().name << " " << c.rows.size();
  }
}

TEST_F(PtxSession, MultichannelGroupsAndSuffixes) {
  TRACKZEIGER st = track("st", "AUDIO", "stereo");  // one track for both channels
  TRACKZEIGER five = track("51", "AUDIO", "5.1");
  five->CHANNELINDEX = 5;
  for (int i = 0; i < 5; ++i) track("51");
  // A stereo track forms one multichannel group of two channels with itself as its only member.
  // The 5.1 head with CHANNELINDEX 5 and its five followers form one group of six members that is
  // not multichannel.
  const auto groups = WRITTEN_TRACK_GROUPS();
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_TRUE(groups[0].multichannel);
  EXPECT_EQ(groups[0].channels, 2);
  EXPECT_EQ(groups[0].members, std::vector<TRACKZEIGER>{st});
  EXPECT_FALSE(groups[1].multichannel);
  EXPECT_EQ(groups[1].members.size(), 6u);
  std::string all;
  // Channels 0 to 5 get the suffixes L, R, C, LFE, Ls and Rs, each with a leading dot; channel 6
  // gets .X.
  for (int k = 0; k < 7; ++k) all += CHANNEL_SUFFIX(k);
  EXPECT_EQ(all, ".L.R.C.LFE.Ls.Rs.X");
}

}  // namespace
