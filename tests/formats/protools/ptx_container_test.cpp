// The PTX container: the scramble tables and their block rule, the chunk
// register's order, and a written file's fooder as the reader checks it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "formats/protools/ptx_container.h"
#include "formats/protools/ptx_read.h"
#include "formats/protools/ptx_write.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/media_files.h"
#include "model/messages.h"
#include "ptx_builder.h"
#include "ptx_fixture.h"
#include "support/recording_ui.h"

using namespace model;
using namespace protools;

namespace {

std::string pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + 3) & 0xFF);
  return s;
}

TEST(PtxScramble, KeyZeroIsTheIdentityAndTwiceGivesThePlainImageBack) {
  const std::string plain = pattern(20000);
  for (uint8_t type : {uint8_t{5}, uint8_t{1}, uint8_t{3}}) {
    std::string s = plain;
    PTX_SCRAMBLE(s.data(), s.size(), type, 0);
    EXPECT_EQ(s, plain) << int(type);
    for (int key : {1, 2, 77, 128, 254, 255}) {
      std::string t = plain;
      PTX_SCRAMBLE(t.data(), t.size(), type, static_cast<uint8_t>(key));
      EXPECT_NE(t, plain) << int(type) << " " << key;
      EXPECT_EQ(t.substr(0, 20), plain.substr(0, 20)) << "the header stays plain";
      PTX_SCRAMBLE(t.data(), t.size(), type, static_cast<uint8_t>(key));
      EXPECT_EQ(t, plain) << int(type) << " " << key;
    }
  }
}

TEST(PtxScramble, DeltaComesFromTheMultiplierOfTheType) {
  for (int key = 0; key < 256; ++key) {
    const uint8_t d5 = PTX_DELTA(5, static_cast<uint8_t>(key));
    const unsigned i5 = (256 - d5) % 256;
    EXPECT_EQ((i5 * 11) % 256, static_cast<unsigned>(key));
    const uint8_t d1 = PTX_DELTA(1, static_cast<uint8_t>(key));
    EXPECT_EQ((d1 * 53u) % 256, static_cast<unsigned>(key));
  }
  const auto t = PTX_TABLE(5, 11);  // i = 1, delta = 255
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[1], 255);
  EXPECT_EQ(t[2], 254);
}

TEST(PtxScramble, TypeFiveUsesOneEntryPerBlockOfFourKilobytes) {
  for (std::size_t size : {std::size_t{9000}, std::size_t{8192}}) {
    std::string s(size, '\0');
    const uint8_t key = 11;
    const auto t = PTX_TABLE(5, key);
    PTX_SCRAMBLE(s.data(), s.size(), 5, key);
    EXPECT_EQ(static_cast<uint8_t>(s[19]), 0);
    EXPECT_EQ(static_cast<uint8_t>(s[20]), t[0]);
    EXPECT_EQ(static_cast<uint8_t>(s[4095]), t[0]);
    EXPECT_EQ(static_cast<uint8_t>(s[4096]), t[1]);
    EXPECT_EQ(static_cast<uint8_t>(s[8191]), t[1]) << "the last byte of an exact multiple keeps its block";
    if (size > 8192) {
      EXPECT_EQ(static_cast<uint8_t>(s[8192]), t[2]);
    }
  }
}

TEST(PtxScramble, OtherTypesUseThePositionModulo256) {
  std::string s(1000, '\0');
  const auto t = PTX_TABLE(2, 53);  // i = 1
  EXPECT_EQ(t[1], 1);
  PTX_SCRAMBLE(s.data(), s.size(), 2, 53);
  for (std::size_t p : {std::size_t{20}, std::size_t{255}, std::size_t{256}, std::size_t{300}, std::size_t{999}})
    EXPECT_EQ(static_cast<uint8_t>(s[p]), t[p % 256]) << p;
}

TEST(PtxRegister, SortedByContentTypeWithEqualTypesNewestFirst) {
  testing_support::RecordingUi ui;
  PtxImage img;
  img.STORECHUNK(31, 0x0003, 1, 0, 0, 1);
  img.STORECHUNK(100, 0x2519, 1, 1, 0, 1);
  img.STORECHUNK(200, 0x1004, 1, 0, 0, 1);
  img.STORECHUNK(300, 0x2519, 1, 0, 0, 1);
  img.STORECHUNK(400, 0x0f3d, 1, 1, 0, 1);
  img.STORECHUNK(500, 0x2519, 1, 0, 0, 1);
  std::vector<std::pair<uint16_t, uint32_t>> got;
  for (const auto& r : img.records()) got.emplace_back(r.type, r.offset);
  const std::vector<std::pair<uint16_t, uint32_t>> want = {
      {0x0003, 31}, {0x0f3d, 400}, {0x1004, 200}, {0x2519, 500}, {0x2519, 300}, {0x2519, 100}};
  EXPECT_EQ(got, want);
  EXPECT_EQ(img.register_count(), 6);
  // The register line, display only.
  ASSERT_EQ(ui.log_lines.size(), 6u);
  EXPECT_EQ(ui.log_lines[1], "2  25 19   100");
  EXPECT_TRUE(ui.session_log_lines.empty());
}

TEST(PtxRegister, PlainFooderEntryForm) {
  PtxImage img;
  img.bytes.assign(31, '\0');
  img.STORECHUNK(31, 0x2067, 1, 0, 0, 1);
  img.write_fooder();
  const std::string want = std::string("\x5A\x02\x00", 3) + std::string("\x28\x00\x00\x00", 4) +
                           std::string("\x02\x00", 2) + std::string("\x01\x00\x00\x00", 4) +
                           std::string("\x01\x00\x00\x00\x67\x20\xFF\xFF\xFF\xFF\x00\x00\x00\x00\x00", 15) +
                           std::string("\x01\x00\x00\x00\x01\x04\x00\x01\x00\x1F\x00\x00\x00", 13) +
                           std::string(6, '\0');
  EXPECT_EQ(img.bytes.substr(31), want);
  EXPECT_EQ(static_cast<uint8_t>(img.bytes[27]), 31) << "the fooder offset";
}

// A file handed on block by block: the bytes in file order, and the
// bytes written again over some already handed on, as a file takes them.
class StringSink : public PtxSink {
 public:
  std::string file;
  int written_again = 0;
  void append(std::string_view b) override { file.append(b); }
  void write_at(uint64_t at, std::string_view b) override {
    ASSERT_LE(at + b.size(), file.size()) << "only bytes handed on are written again";
    file.replace(at, b.size(), b);
    ++written_again;
  }
};

// Chunks inside chunks whose sizes are filled in at their ends, counts
// and a 16-bit field filled in later, long texts and the fooder: most
// fields filled in lie in blocks handed on already, some across a
// block's end.
void some_file(PtxImage& o) {
  o.raw(std::string(20, 'h'));
  o.raw(std::string_view("\x5A\x01\x00\x04\x00\x00\x00", 7));
  o.u32(0);
  for (int top = 0; top < 6; ++top) {
    const std::size_t chunk = o.begin_chunk(1, static_cast<uint16_t>(0x1000 + top));
    o.STORECHUNK(static_cast<uint32_t>(chunk), static_cast<uint16_t>(0x1000 + top), 1, 0, 0, 1);
    const std::size_t count_at = o.size();
    o.u32(0);
    const std::size_t flags_at = o.size();
    o.u16(0);
    uint32_t n = 0;
    for (int i = 0; i < 300 + 97 * top; ++i, ++n) {
      const std::size_t inner = o.begin_chunk(2, 0x1050);
      o.str(std::string(static_cast<std::size_t>(i % 23), static_cast<char>('a' + i % 26)));
      o.u64(uint64_t{0x0102030405060708} * static_cast<uint64_t>(i));
      o.u8(static_cast<uint8_t>(i));
      o.zeros(static_cast<std::size_t>(i % 5));
      o.end_chunk(inner);
    }
    o.patch_u32(count_at, n);
    o.patch_u16(flags_at, static_cast<uint16_t>(0xBEEF + top));
    o.end_chunk(chunk);
  }
  o.write_fooder();
}

TEST(PtxImageStream, StreamedFileIsTheImageInMemoryByteForByte) {
  testing_support::RecordingUi ui;
  for (const int key : {0, 1, 200}) {
    PtxImage in_memory;
    in_memory.scramble_with(PTX_BLOCK_SCRAMBLE, static_cast<uint8_t>(key));
    some_file(in_memory);
    const std::string want = in_memory.finish();
    ASSERT_GT(want.size(), 3u * 4096) << "the file spans scramble blocks";
    for (const std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{4099}, PtxImage::kStreamBlock}) {
      SCOPED_TRACE("key " + std::to_string(key) + ", blocks of " + std::to_string(block));
      StringSink sink;
      PtxImage o;
      o.scramble_with(PTX_BLOCK_SCRAMBLE, static_cast<uint8_t>(key));
      o.stream_to(sink, block);
      some_file(o);
      EXPECT_EQ(o.finish(), "");
      EXPECT_EQ(sink.file.size(), want.size());
      EXPECT_TRUE(sink.file == want) << "first difference at "
                                     << std::mismatch(want.begin(), want.end(), sink.file.begin()).first - want.begin();
      if (block < want.size()) {
        EXPECT_GT(sink.written_again, 0);
      }
    }
  }
}

// A written session read back: the register count is the number of
// entries, and the check finds every listed chunk.
class PtxWrittenFooder : public testing_support::PtxTest {};

TEST_F(PtxWrittenFooder, CountMatchesAndOnlyTheFurtherTrackInstancesAreSub) {
  SAMPLERATE = 48000;
  FRAMERATE = 25;
  PROJECT_BITRATE = 24;
  PTX_FIX_KEY(0);
  for (const char* name : {"A", "B", "C"}) track(name);
  const PtxWriteResult w = SAVE_PTX();
  ASSERT_TRUE(w.image.has_value()) << w.reason;
  const std::string& img = *w.image;

  RESET_VARIABLEN();
  ui.log_lines.clear();
  ASSERT_TRUE(READ_PTX(img));
  EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
  EXPECT_EQ(MESSAGE_COUNT(), 0);
  // The fooder's count line and the verdicts.
  int ok = 0, sub = 0, force = 0;
  std::string count_line;
  for (const std::string& l : ui.log_lines) {
    if (l.rfind("Fooder List: ", 0) == 0) count_line = l;
    if (l.size() >= 2 && l.compare(l.size() - 2, 2, "ok") == 0) ++ok;
    if (l.size() >= 4 && l.compare(l.size() - 4, 4, " sub") == 0) {
      ++sub;
      const bool listed = l.find("\t  1A 25 sub") != std::string::npos || l.find("\t  52 10 sub") != std::string::npos ||
                          l.find("\t  14 10 sub") != std::string::npos || l.find("\t  1C 26 sub") != std::string::npos;
      EXPECT_TRUE(listed) << l;
    }
    if (l.find("force adress!") != std::string::npos) ++force;
  }
  EXPECT_EQ(sub, 3 + 3 + 3 + 3) << "the sub-chunks listed with the track configuration, the playlists, the "
                                    "active playlists and the automation";
  EXPECT_EQ(force, 0);
  // 0x0003 0x2067 0x2519(+1+3) 0x1028 0x2026 0x2032 0x0f3d 0x1004 0x2096
  // 0x1006 0x2027 0x2025, 14 of RAWDATA_01 (+1), 0x204d, 0x2637, 5 of
  // RAWDATA_05; 0x262c 0x2632 0x262a 0x2504 0x2630 0x262e 0x1054 0x1015
  // 0x1055; 0x1018 0x2603 0x1022, 12 of RAWDATA_02; 0x2624 (+3); 0x202b, 31
  // of RAWDATA_03 (+3 +1), 0x271a, 0x2030, 15 of RAWDATA_04 (+2 +3); 0x2428,
  // 0x242e and 0x2430 (+1 each), 0x2424, 0x2426.
  EXPECT_EQ(count_line, "Fooder List: 131 (112 main chunks)");
  // 31 + 9 + 3 + 5 plain entries, 1 + 3 + 3 of the tracks, 1 + 2 of the
  // grooves, 2 of the region sub-lists; 3 + 12 + 29 + 13 plain entries of
  // the I/O setup and its templates, 4 + 2 + 3 + 4 of their side streams;
  // 1 + 3 of the automation.
  EXPECT_EQ(ok, 134) << "every other offset listed";
}

}  // namespace
