// The bounded byte reader: byte order, the sticky failure, sub-cursors over
// chunk bodies, and headers of real WAV and AIFF files made by sox, whole
// and cut short.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/byte_cursor.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"

using model::ByteCursor;

namespace {

std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A sound file made by sox at test time.
std::vector<uint8_t> make_with_sox(const testing_support::TempDir& dir, const std::string& name,
                                   const std::vector<std::string>& format) {
  const std::string path = dir.file(name);
  std::vector<std::string> args = {"sox", "-n"};
  args.insert(args.end(), format.begin(), format.end());
  args.insert(args.end(), {path, "synth", "0.1", "sine", "440"});
  EXPECT_EQ(testing_support::RUN_TOOL(args), 0) << "sox is needed for this test";
  return read_file(path);
}

struct WavFormat {
  bool found = false;
  uint16_t tag = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  uint64_t data_size = 0;
};

// Walks the chunks of a RIFF WAVE image; every chunk body is read through
// a sub-cursor, so a chunk cannot read into the next one.
WavFormat walk_wav(ByteCursor c) {
  WavFormat w;
  if (c.fourcc() != "RIFF") return w;
  const uint32_t riff_size = c.u32le();
  ByteCursor riff = c.sub(riff_size);
  if (riff.fourcc() != "WAVE") return w;
  while (riff.ok() && riff.remaining() >= 8) {
    const std::string id = riff.fourcc();
    const uint32_t size = riff.u32le();
    ByteCursor body = riff.sub(size);
    if (size & 1) riff.skip(1);
    if (id == "fmt ") {
      w.tag = body.u16le();
      w.channels = body.u16le();
      w.rate = body.u32le();
      body.skip(6);
      w.bits = body.u16le();
      w.found = body.ok();
    } else if (id == "data") {
      w.data_size = body.size();
    }
  }
  return w;
}

}  // namespace

TEST(ByteCursor, ReadsEachWidthInBothByteOrders) {
  const uint8_t b[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
  struct {
    uint64_t (*read)(ByteCursor&);
    uint64_t want;
    std::size_t width;
  } cases[] = {
      {[](ByteCursor& c) -> uint64_t { return c.u8(); }, 0x01, 1},
      {[](ByteCursor& c) -> uint64_t { return c.u16le(); }, 0x0201, 2},
      {[](ByteCursor& c) -> uint64_t { return c.u16be(); }, 0x0102, 2},
      {[](ByteCursor& c) -> uint64_t { return c.u24le(); }, 0x030201, 3},
      {[](ByteCursor& c) -> uint64_t { return c.u24be(); }, 0x010203, 3},
      {[](ByteCursor& c) -> uint64_t { return c.u32le(); }, 0x04030201, 4},
      {[](ByteCursor& c) -> uint64_t { return c.u32be(); }, 0x01020304, 4},
      {[](ByteCursor& c) -> uint64_t { return c.u64le(); }, 0x0807060504030201, 8},
      {[](ByteCursor& c) -> uint64_t { return c.u64be(); }, 0x0102030405060708, 8},
  };
  for (const auto& k : cases) {
    ByteCursor c(b, sizeof b);
    EXPECT_EQ(k.read(c), k.want);
    EXPECT_EQ(c.pos(), k.width);
    EXPECT_TRUE(c.ok());
  }
}

TEST(ByteCursor, SignedAndFloatViews) {
  const uint8_t neg[] = {0xFF, 0xFE};
  ByteCursor c(neg, sizeof neg);
  EXPECT_EQ(c.i16be(), -2);
  const uint8_t f48000[] = {0x47, 0x3B, 0x80, 0x00};
  EXPECT_EQ(ByteCursor(f48000, 4).f32be(), 48000.0f);
  const uint8_t one[] = {0x3F, 0xF0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(ByteCursor(one, 8).f64be(), 1.0);
  const uint8_t minus_two[] = {0, 0, 0, 0, 0, 0, 0, 0xC0};
  EXPECT_EQ(ByteCursor(minus_two, 8).f64le(), -2.0);
}

TEST(ByteCursor, AShortReadFailsAndTheFailureSticks) {
  // An exact-size heap buffer: a read past it would be caught.
  std::vector<uint8_t> bytes = {0xAA, 0xBB, 0xCC};
  ByteCursor c(bytes.data(), bytes.size());
  EXPECT_EQ(c.u32le(), 0u);
  EXPECT_TRUE(c.failed());
  EXPECT_EQ(c.pos(), 0u);
  // The byte is there, but the cursor stays failed until cleared.
  EXPECT_EQ(c.u8(), 0u);
  EXPECT_FALSE(c.skip(1));
  EXPECT_TRUE(c.bytes(1).empty());
  c.clear();
  EXPECT_EQ(c.u8(), 0xAA);
  EXPECT_EQ(c.u16be(), 0xBBCC);
  EXPECT_TRUE(c.at_end());
  EXPECT_EQ(c.u8(), 0u);
  EXPECT_TRUE(c.failed());
}

TEST(ByteCursor, HugeLengthsFailWithoutAllocating) {
  std::vector<uint8_t> bytes(16, 'x');
  ByteCursor c(bytes.data(), bytes.size());
  EXPECT_TRUE(c.bytes(UINT64_MAX).empty());
  EXPECT_TRUE(c.failed());
  c.clear();
  EXPECT_TRUE(c.text(uint64_t{1} << 40).empty());
  c.clear();
  EXPECT_FALSE(c.seek(17));
  c.clear();
  EXPECT_TRUE(c.seek(16));
  EXPECT_TRUE(c.at_end());
  EXPECT_FALSE(c.skip(UINT64_MAX));
}

TEST(ByteCursor, TextsStopAtTheirNulAndAtTheEnd) {
  const std::string raw("ab\0cdefg", 8);
  ByteCursor c(raw);
  EXPECT_EQ(c.text(4), "ab");
  EXPECT_EQ(c.pos(), 4u);
  EXPECT_EQ(c.text_upto(100), "defg");
  EXPECT_TRUE(c.ok());
  EXPECT_EQ(c.text_upto(5), "");
  EXPECT_TRUE(c.ok());
  ByteCursor empty(nullptr, 10);
  EXPECT_EQ(empty.size(), 0u);
  EXPECT_EQ(empty.fourcc(), "");
  EXPECT_TRUE(empty.failed());
}

TEST(ByteCursor, SubCursorsKeepReadsInsideTheirChunk) {
  const uint8_t b[] = {1, 2, 3, 4, 5, 6};
  ByteCursor c(b, sizeof b);
  ByteCursor chunk = c.sub(2);
  EXPECT_EQ(c.pos(), 2u);
  EXPECT_EQ(chunk.u16be(), 0x0102);
  EXPECT_EQ(chunk.u8(), 0u);  // past the chunk, not into its neighbour
  EXPECT_TRUE(chunk.failed());
  EXPECT_TRUE(c.ok());
  EXPECT_EQ(c.u8(), 3);
  // A chunk that claims more than is left gets what is there; the outer
  // cursor is marked failed.
  ByteCursor tail = c.sub(100);
  EXPECT_EQ(tail.size(), 3u);
  EXPECT_TRUE(c.failed());
  EXPECT_EQ(tail.u24be(), 0x040506u);
  // Once the outer cursor failed, a chunk taken from it is failed as well.
  EXPECT_TRUE(c.sub(0).failed());
}

TEST(ByteCursor, ReadsTheFormatOfAWavMadeBySox) {
  testing_support::TempDir dir;
  const std::vector<uint8_t> wav = make_with_sox(dir, "tone.wav", {"-r", "44100", "-c", "2", "-b", "16"});
  ASSERT_GT(wav.size(), 44u);
  const WavFormat w = walk_wav(ByteCursor(wav.data(), wav.size()));
  ASSERT_TRUE(w.found);
  EXPECT_EQ(w.tag, 1);
  EXPECT_EQ(w.channels, 2);
  EXPECT_EQ(w.rate, 44100u);
  EXPECT_EQ(w.bits, 16);
  EXPECT_EQ(w.data_size, 4410u * 4);
}

TEST(ByteCursor, AWavCutShortEndsTheWalkWithoutReadingPastIt) {
  testing_support::TempDir dir;
  const std::vector<uint8_t> wav = make_with_sox(dir, "tone.wav", {"-r", "48000", "-c", "1", "-b", "24"});
  ASSERT_GT(wav.size(), 60u);
  // Every cut of the header: exact-size copies, so an overread is caught.
  for (std::size_t cut = 0; cut < 60; ++cut) {
    std::vector<uint8_t> part(wav.begin(), wav.begin() + static_cast<std::ptrdiff_t>(cut));
    const WavFormat w = walk_wav(ByteCursor(part.data(), part.size()));
    if (w.found) {
      EXPECT_EQ(w.rate, 48000u) << cut;
      EXPECT_EQ(w.bits, 24) << cut;
    }
  }
}

TEST(ByteCursor, ReadsTheBigEndianHeaderOfAnAiffMadeBySox) {
  testing_support::TempDir dir;
  const std::vector<uint8_t> aiff = make_with_sox(dir, "tone.aiff", {"-r", "48000", "-c", "1", "-b", "24"});
  ByteCursor c(aiff.data(), aiff.size());
  ASSERT_EQ(c.fourcc(), "FORM");
  EXPECT_EQ(c.u32be(), aiff.size() - 8);
  ASSERT_EQ(c.fourcc(), "AIFF");
  bool comm = false;
  while (c.ok() && c.remaining() >= 8) {
    const std::string id = c.fourcc();
    ByteCursor body = c.sub(c.u32be());
    if (id == "COMM") {
      EXPECT_EQ(body.i16be(), 1);
      EXPECT_EQ(body.u32be(), 4800u);
      EXPECT_EQ(body.i16be(), 24);
      // 80-bit extended rate: exponent 16383 + 15, mantissa 48000 << 48.
      EXPECT_EQ(body.u16be(), 16383 + 15);
      EXPECT_EQ(body.u64be(), uint64_t{48000} << 48);
      EXPECT_TRUE(body.ok());
      comm = true;
    }
  }
  EXPECT_TRUE(comm);
}
