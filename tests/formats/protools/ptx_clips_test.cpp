// Packed numbers and the PTX clip-gain chunk: field widths past 8 bytes and
// the fade offset's 4, the writer's widths, constant envelopes read as
// plain gains, a point count of 1 with extra points, a huge entry count,
// golden bytes of written entries with and without points, a read-back of
// written points, and a gain text that is no number.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/protools/ptx_internal.h"
#include "formats/protools/ptx_packed.h"
#include "formats/protools/ptx_read.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/numbers.h"
#include "ptx_builder.h"
#include "ptx_fixture.h"

using namespace model;
using namespace protools;
using testing_support::PtxBytes;
using testing_support::PtxFile;

namespace {

// Checks how packed little-endian numbers are read and written, and how the clip-gain chunk 0x2637
// is read into and written from the clip envelope list. The packed tests run a ByteCursor over the
// bytes 1 to 16 and compare both the values and the cursor positions. The gain tests build chunks
// with entry and gains_chunk, which take raw float bits from bits, read them with READ_PTX and
// list the results through envelopes and points. Sessions to save are built with clip and point on
// the fixture's track, then compared byte for byte and read back.
uint32_t bits(float f) {
  uint32_t u = 0;
  std::memcpy(&u, &f, 4);
  return u;
}

// For each n, PACKED_FIELD keeps at most the first 8 bytes and PACKED_FIELD4 the first 4, yet both
// move the cursor past all n. For n=5 that gives 0x0504030201 and 0x04030201, both at pos 5. A
// cursor over 3 bytes asked for 15 yields 0 and is marked failed.
TEST(PtxPacked, FieldsTakeTheirFirstBytesAndSkipTheRest) {
  std::string b;
  for (int i = 1; i <= 16; ++i) b.push_back(static_cast<char>(i));
  struct Case {
    unsigned n;
    uint64_t value;
    uint32_t value4;
  };
  const std::vector<Case> cases = {
      {0, 0, 0},
      {1, 0x01, 0x01},
      {3, 0x030201, 0x030201},
      {5, 0x0504030201, 0x04030201},
      {8, 0x0807060504030201, 0x04030201},
      {15, 0x0807060504030201, 0x04030201},
  };
  for (const Case& c : cases) {
    ByteCursor a(b), d(b);
    EXPECT_EQ(PACKED_FIELD(a, c.n), c.value) << c.n;
    EXPECT_EQ(a.pos(), c.n);
    EXPECT_EQ(PACKED_FIELD4(d, c.n), c.value4) << c.n;
    EXPECT_EQ(d.pos(), c.n);
  }
  ByteCursor short_one(b.data(), 3);
  EXPECT_EQ(PACKED_FIELD(short_one, 15), 0u);
  EXPECT_TRUE(short_one.failed());
}

// PACKED_WIDTH is the byte count the value needs, raised to the least given: 2^24-1 fits in 3,
// 2^24 needs 4, and 2^40 needs 6 even with a least of 4.
TEST(PtxPacked, WidthsAreNeverBelowTheLeastGiven) {
  EXPECT_EQ(PACKED_WIDTH(0, 3), 3u);
  EXPECT_EQ(PACKED_WIDTH((1u << 24) - 1, 3), 3u);
  EXPECT_EQ(PACKED_WIDTH(1u << 24, 3), 4u);
  EXPECT_EQ(PACKED_WIDTH(uint64_t{1} << 40, 4), 6u);
  EXPECT_EQ(PACKED_WIDTH(~uint64_t{0}, 0), 8u);
  PtxImage o;
  PUT_PACKED(o, 0x0102030405, 5);
  EXPECT_EQ(o.bytes, std::string("\x05\x04\x03\x02\x01", 5));
}

class PtxClipGains : public testing_support::PtxTest {
 protected:
  static std::vector<EVENTZEIGER> envelopes() {
    std::vector<EVENTZEIGER> v;
    // Lists the envelopes in the order the reader appended them.
    for (EVENTZEIGER e = ANFANGCLIPENVELOPEZEIGER; e != nullptr; e = e->NEXT) v.push_back(e);
    return v;
  }
  static std::vector<std::pair<int64_t, std::string>> points(EVENTZEIGER e) {
    std::vector<std::pair<int64_t, std::string>> v;
    for (GAINZEIGER p = e->ENVELOPE; p != nullptr; p = p->NEXT) v.emplace_back(p->POSITION, p->VALUE);
    return v;
  }
  // Each clip points at file id 1, which the save test gives an audio file entry.
  static EVENTZEIGER clip(TRACKZEIGER t, const std::string& name, const std::string& gain) {
    EVENTZEIGER c = nullptr;
    APPENDCLIP(t->CLIPLISTE, c);
    c->NAME = name;
    c->GAIN = gain;
    c->DATEIID = 1;
    return c;
  }
  static void point(EVENTZEIGER c, int64_t pos, const std::string& value) {
    GAINZEIGER p = nullptr;
    APPENDGAIN(c->ENVELOPE, p);
    p->POSITION = pos;
    p->VALUE = value;
  }
};

// One entry as files hold it.
PtxBytes entry(uint32_t count, uint32_t anchor, float base, const std::vector<std::pair<uint32_t, float>>& pts,
               uint16_t extra) {
  PtxBytes body;
  // Body: a u16 0, the point count, a u16 4, the extra count, the anchor, a u32 0 and the base
  // level, then one relative position and level for each point.
  body.u16(0).u32(count).u16(4).u16(extra).u32(anchor).u32(0).u32(bits(base));
  for (const auto& [rel, level] : pts) body.u32(rel).u32(bits(level));
  PtxBytes e;
  // The four header bytes are followed by the body length.
  e.u8(1).u8(0x46).u8(1).u8(0).u32(static_cast<uint32_t>(body.size())).raw(body.bytes());
  return e;
}

PtxBytes gains_chunk(uint32_t count, const std::vector<PtxBytes>& entries) {
  PtxBytes b;
  b.u32(count);
  for (const PtxBytes& e : entries) b.raw(e.bytes());
  PtxBytes c;
  c.chunk(0x2637, b);
  return c;
}

// Entries 0 to 2 become plain gains with one point and no list: a count of 1, a constant envelope,
// and a count of 1 that carries an extra point. Entry 3 puts its base at anchor 1000 and adds each
// relative position to it, so 500 and 900 become 1500 and 1900.
TEST_F(PtxClipGains, ReaderCases) {
  const PtxBytes chunk = gains_chunk(
      4, {entry(1, 5, -3.0f, {}, 0),
          entry(3, 100, -3.0f, {{10, -3.0f}, {20, -3.0f}}, 2),   // constant: a plain gain
          entry(1, 7, 2.0f, {{10, -9.0f}}, 1),                   // one point: no points read
          entry(3, 1000, 0.0f, {{500, -6.0f}, {900, 0.0f}}, 2)});
  ASSERT_TRUE(READ_PTX(PtxFile(chunk)));
  const auto es = envelopes();
  ASSERT_EQ(es.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(es[i]->DATEIID, i);
    EXPECT_EQ(es[i]->ENVELOPEANZAHL, 1);
    EXPECT_EQ(es[i]->ENVELOPE, nullptr);
  }
  EXPECT_EQ(es[0]->GAIN, "-3.00");
  EXPECT_EQ(es[0]->RECIN, 5);
  EXPECT_EQ(es[1]->GAIN, "-3.00");
  EXPECT_EQ(es[2]->GAIN, "2.00");
  EXPECT_EQ(es[3]->DATEIID, 3) << "the entry after the one with a point left over is read in step";
  EXPECT_EQ(es[3]->ENVELOPEANZAHL, 3);
  EXPECT_EQ(points(es[3]), (std::vector<std::pair<int64_t, std::string>>{
                               {1000, "0.00"}, {1500, "-6.00"}, {1900, "0.00"}}));
}

TEST_F(PtxClipGains, HugeCountAndPointsPastTheEntryStopAtTheirEnds) {
  // The second entry claims 1000 extra points but holds one.
  const PtxBytes chunk = gains_chunk(0xFFFFFFFFu, {entry(1, 0, 1.0f, {}, 0), entry(3, 0, 0.0f, {{1, 1.0f}}, 1000)});
  ASSERT_TRUE(READ_PTX(PtxFile(chunk)));
  const auto es = envelopes();
  ASSERT_EQ(es.size(), 2u);
  EXPECT_EQ(points(es[1]).size(), 2u);
}

// Gain "0" with no points gets no entry (ENVELOPEID -1). "-6" gets a plain entry 0, and the clip
// with points gets entry 1.
TEST_F(PtxClipGains, WrittenEntriesWithAndWithoutPoints) {
  TRACKZEIGER t = track("T");
  clip(t, "none", "0");
  clip(t, "plain", "-6");
  EVENTZEIGER e = clip(t, "envelope", "1");
  point(e, 1000, "-3");
  point(e, 2000, "0");
  point(e, 2000, "-6");
  e->ENVELOPEANZAHL = 3;
  SAVEZEIGER f = nullptr;
  APPENDAUDIOFILE(ANF_SAVE_ZEIGER, f);
  f->ID = 1;
  f->LENGTH = 10000;

  PtxSave s;
  std::string reason;
  ASSERT_TRUE(WRITE_CLIP_GAINS(s, reason));
  PtxBytes body;
  body.u32(2).raw(entry(1, 0, -6.0f, {}, 0).bytes());
  // The clip gain 1 is added to every point. -3 at 1000 becomes base -2 with anchor 1000, 0 at
  // 2000 becomes 1 at +1000, and -6 at the repeated 2000 is written at +1001 as -5.
  body.raw(entry(3, 1000, -2.0f, {{1000, 1.0f}, {1001, -5.0f}}, 2).bytes());
  PtxBytes want;
  want.chunk(0x2637, body);
  EXPECT_EQ(s.img.bytes, want.bytes());
  EXPECT_EQ(t->CLIPLISTE->ENVELOPEID, -1);
  EXPECT_EQ(t->CLIPLISTE->NEXT->ENVELOPEID, 0);
  EXPECT_EQ(e->ENVELOPEID, 1);
  EXPECT_EQ(e->ENVELOPE->NEXT->NEXT->POSITION, 2000) << "the model's point stays";

  // Read back.
  PtxBytes chunks;
  chunks.raw(s.img.bytes);
  RESET_VARIABLEN();
  ASSERT_TRUE(READ_PTX(PtxFile(chunks)));
  const auto es = envelopes();
  ASSERT_EQ(es.size(), 2u);
  EXPECT_EQ(es[0]->GAIN, "-6.00");
  // Read back, the relative positions sit on the anchor again: 1000, 2000 and 2001.
  EXPECT_EQ(points(es[1]), (std::vector<std::pair<int64_t, std::string>>{
                               {1000, "-2.00"}, {2000, "1.00"}, {2001, "-5.00"}}));
}

TEST_F(PtxClipGains, AnchorsPastThirtyTwoBitsAreClampedAndTold) {
  TRACKZEIGER t = track("T");
  EVENTZEIGER e = clip(t, "far", "0");
  // An anchor of 2^33 does not fit in 32 bits. The save still succeeds and logs the clamp with the
  // clip name and value.
  point(e, int64_t{1} << 33, "-3");
  e->ENVELOPEANZAHL = 1;
  PtxSave s;
  std::string reason;
  ASSERT_TRUE(WRITE_CLIP_GAINS(s, reason));
  ASSERT_FALSE(LOGMESSAGES.empty());
  EXPECT_EQ(LOGMESSAGES.back(), "Saving: value out of range, clamped: clip gain anchor of far 8589934592");
}

TEST_F(PtxClipGains, GainTextThatIsNoNumberEndsTheSave) {
  SAMPLERATE = 48000;
  FRAMERATE = 25;
  PROJECT_BITRATE = 24;
  // A gain text that is not a number makes the whole save fail, leaving no image and giving the
  // clip's name and text as the reason.
  clip(track("T"), "bad one", "loud");
  const PtxWriteResult w = SAVE_PTX();
  EXPECT_FALSE(w.image.has_value());
  EXPECT_EQ(w.reason, "Saving: clip gain of bad one is no number: loud");
}

}  // namespace
