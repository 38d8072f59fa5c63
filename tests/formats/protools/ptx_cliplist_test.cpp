// The PTX clip lists and fade list: golden bytes of written entries (the
// audio clip with its channel expansion, the region with its region
// source, each fade shape group, the empty chunks), the reader's cases
// (packed widths, the old list form, nested chunks, regions with and
// without a source, video lengths in frames, the curve rules), bad input
// (entries without 'Z', missing name sub-chunks, nibbles of 15, huge
// counts, lengths past the chunk), and the crossfades as the save's overlap
// rule hands them to the lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/protools/ptx_internal.h"
#include "formats/protools/ptx_read.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "support/collected_messages.h"
#include "ptx_builder.h"
#include "ptx_fixture.h"
#include "ptx_lists_builder.h"

using namespace model;
using namespace protools;
using namespace testing_support;

namespace {

std::vector<EVENTZEIGER> list_of(EVENTZEIGER head) {
  std::vector<EVENTZEIGER> v;
  for (EVENTZEIGER e = head; e != nullptr; e = e->NEXT) v.push_back(e);
  return v;
}

class PtxClipList : public PtxTest {
 protected:
  static EVENTZEIGER clip(TRACKZEIGER t, const std::string& name, int64_t playin, int64_t length, int64_t recin = 0) {
    EVENTZEIGER c = nullptr;
    APPENDCLIP(t->CLIPLISTE, c);
    c->NAME = name;
    c->DATEIID = 1;
    c->CHANNEL = 1;
    c->PLAYIN = playin;
    c->PLAYOUT = playin + length;
    c->RECIN = recin;
    c->RECOUT = recin + length;
    return c;
  }
  // The bytes of the chunk of the given type in a written image.
  static std::string chunk_of(const std::string& img, uint16_t type) {
    for (const auto& [t, off] : PtxTopChunks(img, 0)) {
      if (t != type) continue;
      const auto byte = [&](std::size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(img[i])); };
      const uint32_t size = byte(off + 3) | byte(off + 4) << 8 | byte(off + 5) << 16 | byte(off + 6) << 24;
      return img.substr(off, 7 + size);
    }
    return {};
  }
  // The audio clip definitions the written 0x262a reads back as (the
  // session is reset for the read).
  static std::vector<EVENTZEIGER> audio_clips_read_back(const PtxSave& s) {
    PtxBytes chunks;
    chunks.raw(chunk_of(s.img.bytes, 0x262a));
    RESET_VARIABLEN();
    if (!READ_PTX(PtxFile(chunks))) return {};
    return list_of(ANFANGCLIPPT5ZEIGER);
  }
};

// ---- golden bytes --------------------------------------------------------------------------

TEST_F(PtxClipList, AudioClipEntriesWithTheChannelExpansion) {
  TRACKZEIGER t = track("Stereo", "AUDIO", "stereo");  // format code 1, CHANNELINDEX 0
  EVENTZEIGER c = clip(t, "Take", 1000, 5000, 200);
  c->DATEIID = 3;
  c->CHANNEL = 1;
  c->ENVELOPEID = 7;
  PtxSave s;
  WRITE_CLIP_LISTS(s);
  PtxBytes body;
  body.u32(2);
  for (int k = 0; k < 2; ++k) {
    PtxBytes name;
    name.str(k == 0 ? "Take.L" : "Take.R").u8(1).raw(std::string_view("\x40\x40\x00\x00", 4)).u32(200).u32(5000);
    name.raw(std::string_view("\xFE\xFF\x00\x00\x00\x00\xFF\xFF\x04\x00\x04\x00", 12)).u32(0).zeros(12).zeros(5).u32(7);
    PtxBytes e;
    e.chunk(0x2628, name);
    e.u32(2).u16(static_cast<uint16_t>(k)).raw(std::string_view("\x00\x00\x80\x3F\x00\x00\x80\x3F", 8)).u32(0);
    e.raw(std::string_view("\x00\x00\x00\x00\xFF", 5));
    body.chunk(0x2629, e, 2);
  }
  PtxBytes want;
  want.chunk(0x262a, body);
  EXPECT_EQ(chunk_of(s.img.bytes, 0x262a), want.bytes());
  EXPECT_EQ(c->ORIGDATEIID, 0);
  PtxBytes empty;
  empty.u32(0);
  PtxBytes e2632, e2504;
  e2632.chunk(0x2632, empty);
  e2504.chunk(0x2504, empty);
  EXPECT_EQ(chunk_of(s.img.bytes, 0x2632), e2632.bytes());
  EXPECT_EQ(chunk_of(s.img.bytes, 0x2504), e2504.bytes());
  PtxSave v;
  WRITE_VIDEO_CLIP_LIST(v);
  PtxBytes e262e;
  e262e.chunk(0x262e, empty);
  EXPECT_EQ(v.img.bytes, e262e.bytes());
}

TEST_F(PtxClipList, RegionEntryWithItsSource) {
  TRACKZEIGER t = track("T");
  EVENTZEIGER c = clip(t, "Group", 48000, 96000, 5);
  c->TYP = "REGION";
  c->ENVELOPEID = 4;
  PtxSave s;
  WRITE_CLIP_LISTS(s);
  const std::string chunk = chunk_of(s.img.bytes, 0x262c);
  PtxBytes name;
  name.str("Group").u8(0).raw(std::string_view("\x50\x30\x44\x08", 4)).raw(std::string_view("\x00\x10\xA5\xD4\xE8", 5));
  name.u8(0x00).u8(0x77).u8(0x01);  // 96000 in 3 bytes
  name.raw(std::string_view("\x00\x58\x52\x0A\x00\x58\x52\x0A", 8)).raw(std::string(8, '\xFF'));
  name.raw(std::string_view("\xFE\xFF\x00\x00\x00\x00\xFF\xFF\x04\x00\x04\x00", 12)).u32(1);
  name.raw(std::string_view("\x5A\x09\x00", 3)).u32(58).u16(0x2523);
  name.raw(std::string_view("\x5A\x02\x00", 3)).u32(14).u16(0x2526).zeros(12);
  name.u32(48000).u32(0).u32(0xFFFFFFFFu).zeros(16).u64(1000000000000ULL).u64(1000000000000ULL + 96000);
  name.u64(144000).u32(4).zeros(24).zeros(2).u32(0xFFFFFFFFu);
  PtxBytes e;
  e.chunk(0x2628, name);
  e.u8(0).u32(0).u32(0);
  PtxBytes body;
  body.u32(1).chunk(0x262b, e, 2).u32(0);
  PtxBytes want;
  want.chunk(0x262c, body);
  EXPECT_EQ(chunk, want.bytes());
  // The clip-gain number stands 17 bytes after the end the region source
  // declares.
  const std::size_t source = chunk.find(std::string("\x5A\x09\x00", 3));
  ASSERT_NE(source, std::string::npos);
  EXPECT_EQ(chunk.substr(source + 7 + 58 + 17, 4), std::string("\x04\x00\x00\x00", 4));
  // The entry is numbered in the save (the region names name it by its
  // clip), and the session's region list is left as it was.
  ASSERT_EQ(s.region_entries.size(), 1u);
  EXPECT_EQ(s.region_entries[0], c);
  EXPECT_EQ(ANFANGPTXREGIONZEIGER, nullptr);
  EXPECT_EQ(s.regions, 1u);
}

// A region of 2^25 samples keeps its length: the field widens to 4 bytes.
TEST_F(PtxClipList, LongRegionsComeBackWhole) {
  TRACKZEIGER t = track("T");
  EVENTZEIGER c = clip(t, "Long", 0, int64_t{1} << 25);
  c->TYP = "REGION";
  PtxSave s;
  WRITE_CLIP_LISTS(s);
  PtxBytes chunks;
  chunks.raw(chunk_of(s.img.bytes, 0x262c));
  RESET_VARIABLEN();
  ASSERT_TRUE(READ_PTX(PtxFile(chunks)));
  const auto regions = list_of(ANFANGPTXREGIONZEIGER);
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0]->RECOUT - regions[0]->RECIN, int64_t{1} << 25);
  EXPECT_EQ(regions[0]->PLAYIN, 1000000000000LL);
}

// ---- reading ------------------------------------------------------------------------------

TEST_F(PtxClipList, ReaderCases) {
  PtxClipEntry a;
  a.name = "A\"quoted\"";
  a.start = 100;
  a.length = 400;
  a.file = 2;
  a.channel = 1;
  a.gain_number = 3;
  a.low1 = 2;  // skipped bytes before the start
  a.nested = true;
  PtxClipEntry b;
  b.name = "B";
  b.start = 0x0102030405LL;
  b.start_width = 5;
  b.length = 7;
  b.length_width = 1;
  PtxClipEntry old = b;
  old.name = "Old";
  old.entry_type = 0x1008;
  old.name_type = 0x1007;
  PtxBytes chunks;
  chunks.raw(PtxListChunk(0x262a, {PtxAudioClip(a), PtxAudioClip(b)}).bytes());
  chunks.raw(PtxListChunk(0x100b, {PtxAudioClip(old)}).bytes());
  chunks.raw(PtxListChunk(0x262c, {PtxRegion("R1", 500, 9000, 4, 2), PtxRegion("R2", 600, 0, 5, 1, false)}).bytes());
  ASSERT_TRUE(READ_PTX(PtxFile(chunks)));
  EXPECT_TRUE(box_texts().empty());
  const auto defs = list_of(ANFANGCLIPPT5ZEIGER);
  ASSERT_EQ(defs.size(), 3u);
  EXPECT_EQ(defs[0]->NAME, "A'quoted'");
  EXPECT_EQ(defs[0]->ORIGNAME, "A'quoted'");
  EXPECT_EQ(defs[0]->TYP, "AUDIO");
  EXPECT_EQ(defs[0]->CLIPINDEX, 0);
  EXPECT_EQ(defs[0]->DATEIID, 2);
  EXPECT_EQ(defs[0]->CHANNEL, 2);
  EXPECT_EQ(defs[0]->RECIN, 100);
  EXPECT_EQ(defs[0]->RECOUT, 500);
  EXPECT_EQ(defs[0]->PLAYIN, 100);
  EXPECT_EQ(defs[0]->ENVELOPEID, 3);
  EXPECT_EQ(defs[1]->CLIPINDEX, 1);
  EXPECT_EQ(defs[1]->RECIN, 0x0102030405LL);
  EXPECT_EQ(defs[1]->RECOUT, 0x0102030405LL + 7);
  EXPECT_EQ(defs[1]->ENVELOPEID, -1);
  EXPECT_EQ(defs[2]->NAME, "Old");
  EXPECT_EQ(defs[2]->CLIPINDEX, 0) << "every list numbers its own entries";
  const auto regions = list_of(ANFANGPTXREGIONZEIGER);
  ASSERT_EQ(regions.size(), 2u);
  EXPECT_EQ(regions[0]->TYP, "REGION");
  EXPECT_EQ(regions[0]->RECIN, 9000);
  EXPECT_EQ(regions[0]->RECOUT, 9500);
  EXPECT_EQ(regions[0]->PLAYIN, 1000000000000LL);
  EXPECT_EQ(regions[0]->DATEIID, 4) << "the u32 eight bytes before the entry's end";
  EXPECT_EQ(regions[0]->ENVELOPEID, 2);
  EXPECT_EQ(regions[0]->CHANNEL, 1) << "the channel of the last audio entry read, plus 1";
  EXPECT_EQ(regions[1]->RECIN, 1000000000000LL) << "no region source: the start";
  EXPECT_EQ(regions[1]->DATEIID, 0);
  EXPECT_EQ(regions[1]->ENVELOPEID, 1);
}

TEST_F(PtxClipList, VideoLengthsAreFramesAtTheSessionRates) {
  PtxClipEntry v;
  v.name = "Picture";
  v.entry_type = 0x262d;
  v.start = 25;
  v.length = 50;
  v.low1 = 3;  // a video entry has no L1 low field, whatever the nibble says
  const PtxBytes list = PtxListChunk(0x262e, {PtxAudioClip(v)});
  SAMPLERATE = 48000;
  FRAMERATE = 25;
  ASSERT_TRUE(READ_PTX(PtxFile(list)));
  ASSERT_NE(ANFANGCLIPPTXVIDEOZEIGER, nullptr);
  EXPECT_EQ(ANFANGCLIPPTXVIDEOZEIGER->TYP, "VIDEO");
  EXPECT_EQ(ANFANGCLIPPTXVIDEOZEIGER->RECIN, 48000);
  EXPECT_EQ(ANFANGCLIPPTXVIDEOZEIGER->RECOUT - ANFANGCLIPPTXVIDEOZEIGER->RECIN, 96000);
  EXPECT_EQ(ANFANGCLIPPTXVIDEOZEIGER->PLAYIN, 25) << "the start stays in frames";

  // Without rates the entry is passed over and told once.
  RESET_VARIABLEN();
  ANFANG_FEHLERLISTE = nullptr;
  PtxBytes two;
  two.raw(list.bytes()).raw(list.bytes());
  ASSERT_TRUE(READ_PTX(PtxFile(two)));
  EXPECT_EQ(ANFANGCLIPPTXVIDEOZEIGER, nullptr);
  EXPECT_EQ(COLLECTED_MESSAGES(), std::vector<std::string>{"PTX: video before frame rate"});
}

TEST_F(PtxClipList, BadEntriesGiveTheirBoxesAndStayInTheChunk) {
  PtxClipEntry good;
  good.name = "Good";
  good.start = 10;
  good.length = 20;
  good.file = 1;
  // A chunk without 'Z' that holds no entry (no name sub-chunk), an entry
  // whose name sub-chunk is gone, nibbles of 15.
  PtxBytes no_mark;
  no_mark.chunk_head(0x2629, 2, 'X', 2);
  PtxBytes no_name_body;
  no_name_body.chunk_head(0x2628, 2, 'Q').u32(5).u16(0).zeros(17);
  PtxBytes no_name;
  no_name.chunk(0x2629, no_name_body, 2);
  PtxClipEntry wide = good;
  wide.name = "Wide";
  wide.start_width = 15;
  wide.length_width = 15;
  wide.start = 77;
  wide.length = 88;
  PtxBytes chunks;
  chunks.raw(PtxListChunk(0x262a, {no_mark, PtxAudioClip(good), no_name, PtxAudioClip(wide)}).bytes());
  ASSERT_TRUE(READ_PTX(PtxFile(chunks)));
  // The box keeps its word and says what of the session it concerns.
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"SUB ClipListe wo bin ich?\r\nThe Audio Clips list of this session "
                                                   "does not begin with a clip entry: what stands before its first "
                                                   "entry is passed over.",
                                                   "SUB Clipinhalt wo bin ich?"}));
  // The chunk without 'Z' is no entry: no clip, no number. The entry
  // without its name sub-chunk holds no start or length: it is left out
  // under its number, never given the values of the entry before.
  const auto defs = list_of(ANFANGCLIPPT5ZEIGER);
  ASSERT_EQ(defs.size(), 2u);
  EXPECT_EQ(defs[0]->NAME, "Good");
  EXPECT_EQ(defs[0]->CLIPINDEX, 0);
  EXPECT_EQ(defs[1]->NAME, "Wide");
  EXPECT_EQ(defs[1]->CLIPINDEX, 2);
  EXPECT_EQ(defs[1]->RECIN, 77) << "a field of 15 bytes gives its first 8";
  EXPECT_EQ(defs[1]->RECOUT, 77 + 88);
  EXPECT_EQ(COLLECTED_MESSAGES(),
            std::vector<std::string>{"Loading: PTX: Audio Clips: entry 2 of 4 cannot be read; it is left out"});
}

TEST_F(PtxClipList, LengthsPastTheChunkAndHugeCountsStopThere) {
  PtxClipEntry good;
  good.name = "Good";
  // An entry whose size runs far past the chunk, and a name sub-chunk that
  // claims more than its entry.
  PtxBytes overlong;
  overlong.chunk_head(0x2629, 0x7FFFFFF0, 'Z', 2).raw(PtxAudioClip(good).bytes().substr(9));
  PtxBytes inner;
  inner.chunk_head(0x2628, 0x00FFFFFF).str("X");
  PtxBytes bad_name;
  bad_name.chunk(0x2629, inner, 2);
  for (const PtxBytes& tail : {overlong, bad_name}) {
    RESET_VARIABLEN();
    PtxBytes chunks;
    chunks.raw(PtxListChunk(0x262a, {PtxAudioClip(good), tail}, 0xFFFFFFFFu).bytes());
    chunks.raw(PtxListChunk(0x262c, {PtxRegion("R", 5, 5, 0)}, 0xFFFFFFFFu).bytes());
    READ_PTX(PtxFile(chunks));
    ASSERT_NE(ANFANGCLIPPT5ZEIGER, nullptr);
    EXPECT_EQ(ANFANGCLIPPT5ZEIGER->NAME, "Good");
    EXPECT_LE(list_of(ANFANGCLIPPT5ZEIGER).size(), 2u);
  }
}

// ---- fades ---------------------------------------------------------------------------------

class PtxFades : public PtxClipList {};

std::string second_pair(uint8_t selector, int16_t strength) {
  std::string s(1, static_cast<char>(selector));
  s.push_back(static_cast<char>(strength & 0xFF));
  s.push_back(static_cast<char>((strength >> 8) & 0xFF));
  return s;
}

// Shape bytes: reserved u32, then the shape word in its first form (0, a
// u16, one byte) or its second (four bytes, the first being the selector).
std::string shape_u16(uint16_t word) {
  std::string s(4, '\0');
  s += '\0';
  s.push_back(static_cast<char>(word & 0xFF));
  s.push_back(static_cast<char>(word >> 8));
  s += '\0';
  return s;
}
std::string shape_u32(uint8_t selector, uint8_t b1, uint8_t b2, uint8_t b3) {
  std::string s(4, '\0');
  s.push_back(static_cast<char>(selector));
  s.push_back(static_cast<char>(b1));
  s.push_back(static_cast<char>(b2));
  s.push_back(static_cast<char>(b3));
  return s;
}

TEST_F(PtxFades, CurveRules) {
  const std::string d = CURVE_DEFAULT, d2 = CURVE_DEFAULT2;
  struct Case {
    const char* what;
    uint8_t kind, cls;
    std::string shape;
    int16_t strength;
    std::string after;
    int32_t in;
    std::string in_curve;
    int32_t out;
    std::string out_curve;
  };
  const std::vector<Case> cases = {
      {"K0 A1 b3=0", 1, 1, shape_u16(0), 300, "", 102, d, 102, d},
      {"K0 A1 b3=2 b1=255", 1, 1, shape_u32(2, 255, 0, 2), 0, second_pair(0, 150), 101, d, 101, d},
      {"K0 A1 b3=1: nothing", 1, 1, shape_u32(5, 0, 0, 1), 0, second_pair(0, 0), 0, d, 0, d},
      {"K0 A2", 1, 2, shape_u16(0), 300, "", -20, d, 20, d},
      {"K0 A3", 1, 3, shape_u16(0), -30, "", -2, d, -2, d},
      {"K0 A4: nothing", 1, 4, shape_u16(0), 300, "", 0, d, 0, d},
      {"K1 A1 S0", 1, 1, shape_u32(1, 0, 0, 0), 0, "", -100, d2, -100, d2},
      {"K1 A1 S300", 1, 1, shape_u32(1, 0, 0, 0), 300, "", 2, d2, 2, d2},
      {"K1 A2 S30", 1, 2, shape_u32(1, 0, 0, 0), 30, "", 2, d2, 2, d2},
      {"K1 A2 S0", 1, 2, shape_u32(1, 0, 0, 0), 0, "", 0, d, 0, d},
      {"K2 A2 S-3", 1, 2, shape_u32(2, 0, 0, 0), -3, "", -200, d, 200, d},
      {"K2 A2 S-2", 1, 2, shape_u32(2, 0, 0, 0), -2, "", -150, d, 150, d},
      {"K2 A2 S0", 1, 2, shape_u32(2, 0, 0, 0), 0, "", -100, d, 0, d},
      {"K2 A2 S3", 1, 2, shape_u32(2, 0, 0, 0), 3, "", 200, d, -200, d},
      {"K2 A1 S-1", 1, 1, shape_u32(2, 0, 0, 0), -1, "", 100, d, 100, d},
      {"K2 A3 S0", 1, 3, shape_u32(2, 0, 0, 0), 0, "", 100, d, 0, d},
      {"K2 A3 S2", 1, 3, shape_u32(2, 0, 0, 0), 2, "", -150, d, -150, d},
      {"K2 S4: nothing", 1, 2, shape_u32(2, 0, 0, 0), 4, "", 0, d, 0, d},
      {"K3: nothing", 1, 2, shape_u32(3, 0, 0, 0), 1, "", 0, d, 0, d},
      // A second selector and strength replace the first; a kind-3 entry
      // sets only its fade-in side, a kind-2 entry only its fade-out side.
      {"kind 1 with a second pair", 1, 1, shape_u16(0), 0, second_pair(2, -1), 100, d, 100, d},
      {"kind 3 strength 300", 3, 2, shape_u16(0), 300, "", -20, d, 0, d},
      {"kind 2 selector 2 strength 0", 2, 2, shape_u32(2, 0, 0, 0), 0, "", 0, d, 0, d},
  };
  std::vector<PtxBytes> entries;
  for (const Case& c : cases) {
    PtxFadeEntry f;
    f.kind = c.kind;
    f.cls = c.cls;
    f.shape = c.shape;
    f.strength = c.strength;
    f.after = c.after;
    f.offset = 100;
    f.length = 200;
    entries.push_back(PtxFade(f));
  }
  ASSERT_TRUE(READ_PTX(PtxFile(PtxListChunk(0x2630, entries))));
  const auto fades = list_of(ANFANGFADEPT5ZEIGER);
  ASSERT_EQ(fades.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(fades[i]->FADEINSTAERKE, c.in) << c.what;
    EXPECT_EQ(fades[i]->FADEINKURVE, c.in_curve) << c.what;
    EXPECT_EQ(fades[i]->FADEOUTSTAERKE, c.out) << c.what;
    EXPECT_EQ(fades[i]->FADEOUTKURVE, c.out_curve) << c.what;
    EXPECT_EQ(fades[i]->CLIPINDEX, static_cast<int32_t>(i));
    EXPECT_EQ(fades[i]->extra().FADEINID, c.kind);
    EXPECT_EQ(fades[i]->extra().ENVANCHOR, 100);
    EXPECT_EQ(fades[i]->FADEIN, 200);
    EXPECT_EQ(fades[i]->FADEOUT, 200);
  }
}

TEST_F(PtxFades, OffsetFieldsAndAnAbsentLength) {
  // Fields 1 to 3 each replace the low bytes they hold; field 4 absent:
  // the length is the offset. A field of 6 bytes gives its first 4.
  PtxBytes b;
  b.u32(0).u8(0x21).u8(0x06).u8(0).u8(0);
  b.u8(0xAA);                               // field 1: 1 byte
  b.u8(0x11).u8(0x22);                       // field 2: 2 bytes
  b.raw(std::string_view("\x01\x02\x03\x04\x05\x06", 6));      // field 3: 6 bytes, the first 4 count
  b.u8(3).u8(2).raw(shape_u16(0)).u16(0);
  PtxBytes e;
  e.chunk(0x262f, b, 2);
  ASSERT_TRUE(READ_PTX(PtxFile(PtxListChunk(0x2630, {e}))));
  ASSERT_NE(ANFANGFADEPT5ZEIGER, nullptr);
  EXPECT_EQ(ANFANGFADEPT5ZEIGER->extra().ENVANCHOR, 0x04030201);
  EXPECT_EQ(ANFANGFADEPT5ZEIGER->FADEIN, 0x04030201);
}

TEST_F(PtxFades, HugeCountsAndForeignEntriesStopAtTheChunk) {
  PtxFadeEntry f;
  f.length = 10;
  PtxBytes foreign;
  foreign.chunk_head(0x262f, 2, 'Y', 2);
  ASSERT_TRUE(READ_PTX(PtxFile(PtxListChunk(0x2630, {PtxFade(f), PtxFade(f), foreign, PtxFade(f)}, 0xFFFFFFFFu))));
  const auto fades = list_of(ANFANGFADEPT5ZEIGER);
  ASSERT_EQ(fades.size(), 3u);
  EXPECT_EQ(fades[2]->CLIPINDEX, 3) << "the foreign entry still takes its number";
  EXPECT_EQ(box_texts(), std::vector<std::string>{"SUB Spurdatenliste wo bin ich?"});
}

// The groups as written, and what they read back as.
TEST_F(PtxFades, ShapeGroupsWrittenAndReadBack) {
  struct Case {
    const char* what;
    std::string curve;
    int32_t strength;
    std::string in_bytes, out_bytes;
    int32_t back;
  };
  const std::vector<Case> cases = {
      {"strong up", CURVE_DEFAULT, 81, std::string("\x03\x01\0\0\0\0\0\0\0\0", 10),
       std::string("\x02\x01", 2) + std::string(11, '\0') + std::string("\0\0", 2), 100},
      {"strong down", CURVE_DEFAULT, -81, std::string("\x03\x02\0\0\0\0\x02\x01\0\x02", 10),
       std::string("\x02\x02", 2) + std::string(10, '\0') + std::string("\x02\x01\0", 3), -100},
      {"other", CURVE_DEFAULT, 80, std::string("\x03\x02\0\0\0\0\0\0\0\0", 10),
       std::string("\x02\x02", 2) + std::string(11, '\0') + std::string("\0\0", 2), 0},
      {"other curve", CURVE_DEFAULT2, 90, std::string("\x03\x02\0\0\0\0\0\0\0\0", 10),
       std::string("\x02\x02", 2) + std::string(11, '\0') + std::string("\0\0", 2), 0},
  };
  for (const Case& c : cases) {
    RESET_VARIABLEN();
    TRACKZEIGER t = track("T");
    EVENTZEIGER a = clip(t, "A", 0, 48000);
    a->FADEIN = 1000;
    a->FADEINKURVE = a->FADEOUTKURVE = c.curve;
    a->FADEINSTAERKE = a->FADEOUTSTAERKE = c.strength;
    a->FADEOUT = 2000;
    PtxSave s;
    WRITE_FADES(s);
    PtxBytes body;
    body.u32(2);
    PtxBytes in;
    in.u32(0).raw(std::string_view("\x00\x40\x00\x00", 4)).u32(1000).raw(c.in_bytes).u16(0);
    body.chunk(0x262f, in, 2);
    PtxBytes out;
    out.u32(0).raw(std::string_view("\x00\x44\x00\x00", 4)).u32(2000).u32(2000).raw(c.out_bytes);
    body.chunk(0x262f, out, 2);
    PtxBytes want;
    want.chunk(0x2630, body);
    EXPECT_EQ(s.img.bytes, want.bytes()) << c.what;
    EXPECT_EQ(s.fade_in_id(a), 0);
    EXPECT_EQ(s.fade_out_id(a), 1);
    EXPECT_FALSE(a->has_extra()) << "the numbers are the save's, not the clip's";

    PtxBytes chunks;
    chunks.raw(s.img.bytes);
    RESET_VARIABLEN();
    ASSERT_TRUE(READ_PTX(PtxFile(chunks)));
    const auto fades = list_of(ANFANGFADEPT5ZEIGER);
    ASSERT_EQ(fades.size(), 2u);
    EXPECT_EQ(fades[0]->FADEINSTAERKE, c.back) << c.what;
    EXPECT_EQ(fades[0]->FADEIN, 1000);
    EXPECT_EQ(fades[1]->FADEOUTSTAERKE, c.back) << c.what;
    EXPECT_EQ(fades[1]->FADEOUT, 2000);
    EXPECT_EQ(fades[1]->FADEOUTKURVE, CURVE_DEFAULT);
  }
}

TEST_F(PtxFades, CrossfadeGroupsWrittenAndReadBack) {
  struct Case {
    int32_t out, in;
    std::string bytes;
    int32_t back;
  };
  const std::string z10(10, '\0'), z4(4, '\0');
  const std::vector<Case> cases = {
      {90, 81, std::string("\x01\x01", 2) + z10 + "\x02\xFF\xFF" + z4 + "\x02\xFF\xFF", 100},
      {-90, -81, std::string("\x01\x01", 2) + z10 + std::string("\x02\x01\0", 3) + z4 + std::string("\x02\x01\0", 3),
       -100},
      {90, 0, std::string("\x01\x02", 2) + std::string(20, '\0'), 0},
  };
  for (const Case& c : cases) {
    RESET_VARIABLEN();
    TRACKZEIGER t = track("T");
    EVENTZEIGER a = clip(t, "A", 0, 48000);
    EVENTZEIGER b = clip(t, "B", 47000, 48000);
    a->FADEOUT = b->FADEIN = 1000;
    a->FADEOUTSTAERKE = c.out;
    b->FADEINSTAERKE = c.in;
    PtxSave s;
    WRITE_FADES(s);
    PtxBytes body;
    body.u32(1);
    PtxBytes x;
    x.u32(0).raw(std::string_view("\x00\x44\x00\x00", 4)).u32(500).u32(1000).raw(c.bytes);
    body.chunk(0x262f, x, 2);
    PtxBytes want;
    want.chunk(0x2630, body);
    EXPECT_EQ(s.img.bytes, want.bytes()) << c.out;
    EXPECT_EQ(s.fade_out_id(a), 0);
    EXPECT_FALSE(a->has_extra());
    PtxBytes chunks;
    chunks.raw(s.img.bytes);
    RESET_VARIABLEN();
    ASSERT_TRUE(READ_PTX(PtxFile(chunks)));
    ASSERT_NE(ANFANGFADEPT5ZEIGER, nullptr);
    EXPECT_EQ(ANFANGFADEPT5ZEIGER->FADEINSTAERKE, c.back);
    EXPECT_EQ(ANFANGFADEPT5ZEIGER->FADEOUTSTAERKE, c.back);
    EXPECT_EQ(ANFANGFADEPT5ZEIGER->extra().ENVANCHOR, 500);
  }
}

// A fade-out never reaches into the fade-in, a sound clip's (the overlap
// rule fits it) nor a marker's region clip's (the rule leaves it as it
// lies, the last stage of the save fits its fade-out): as the save writes
// them and as they read back.
TEST_F(PtxFades, AFadeOutNeverReachesTheFadeIn) {
  AUTOFADE = false;
  TRACKZEIGER t = track("T");
  EVENTZEIGER a = clip(t, "A", 0, 3 * 48000);
  a->FADEIN = 72000;   // 1.5 s
  a->FADEOUT = 96000;  // 2 s
  EVENTZEIGER r = clip(t, "R", 4 * 48000, 48000);
  r->TYP = "REGION";
  r->FADEIN = 30000;
  r->FADEOUT = 30000;
  std::string bytes;
  {
    const frame::SaveMedia media;
    const frame::TracksAsWritten written(PTX_TRACK_RULES(media), media);
    PtxSave s(written);
    WRITE_FADES(s);
    bytes = s.img.bytes;
  }
  EXPECT_EQ(a->FADEOUT, 3 * 48000 - 72000 - 1);
  EXPECT_EQ(r->FADEOUT, 48000 - 30000 - 1);
  PtxBytes chunks;
  chunks.raw(bytes);
  RESET_VARIABLEN();
  ASSERT_TRUE(READ_PTX(PtxFile(chunks)));
  std::vector<int32_t> lengths;
  for (EVENTZEIGER f : list_of(ANFANGFADEPT5ZEIGER)) lengths.push_back(f->FADEIN);
  EXPECT_EQ(lengths, (std::vector<int32_t>{72000, 3 * 48000 - 72000 - 1, 30000, 48000 - 30000 - 1}));

  // A track the save's rule did not take (a group's member track the save
  // does not select) is written as its list stands, its fade-outs fitted
  // alike.
  RESET_VARIABLEN();
  TRACKZEIGER u = track("U");
  EVENTZEIGER m = clip(u, "M", 4 * 48000, 48000);
  m->TYP = "REGION";
  m->FADEIN = 30000;
  m->FADEOUT = 30000;
  {
    PtxSave s;
    WRITE_FADES(s);
  }
  EXPECT_EQ(m->FADEIN, 30000);
  EXPECT_EQ(m->FADEOUT, 48000 - 30000 - 1);
}

// ---- the crossfades as the save's overlap rule gives them ------------------------------

// The crossfades of a track as the overlap rule of the save hands them to
// the clip and fade lists: three clips whose middle one its fades fill
// (the first clip's fade-out and end shorten by one sample), fades that do
// not meet at the cut (the earlier clip never ends later than it did: the
// crossfade lasts the overlap), and a next clip shorter than its fades (it
// keeps its fade-in, its fade-out gives way: nothing negative). The clip list reads back with each entry
// ending in the middle of its crossfade.
TEST_F(PtxClipList, CrossfadesAsTheOverlapRuleGivesThem) {
  AUTOFADE = false;
  TRACKZEIGER t = track("T");
  EVENTZEIGER a = clip(t, "A", 0, 1000);
  EVENTZEIGER b = clip(t, "B", 900, 300);
  EVENTZEIGER c = clip(t, "C", 1000, 1000);
  a->FADEOUT = b->FADEIN = 100;
  b->FADEOUT = c->FADEIN = 200;
  EVENTZEIGER x = clip(t, "X", 10000, 1000);
  EVENTZEIGER y = clip(t, "Y", 10800, 1000);
  x->FADEOUT = 100;
  y->FADEIN = 300;
  EVENTZEIGER p = clip(t, "P", 20000, 1000);
  EVENTZEIGER q = clip(t, "Q", 20990, 20);
  p->FADEOUT = q->FADEIN = 10;
  q->FADEOUT = 5000;
  const frame::SaveMedia media;
  const frame::TracksAsWritten written(PTX_TRACK_RULES(media));
  EXPECT_EQ(a->FADEOUT, 99);
  EXPECT_EQ(a->PLAYOUT, 999);
  EXPECT_EQ(a->RECOUT, 999);
  EXPECT_EQ(b->FADEIN, 99);
  EXPECT_EQ(b->FADEOUT, 200);
  EXPECT_EQ(x->PLAYOUT, 11000);
  EXPECT_EQ(x->FADEOUT, 200);
  EXPECT_EQ(y->FADEIN, 200);
  // Q keeps its fade-in, its fade-out giving way to it.
  EXPECT_EQ(p->FADEOUT, 10);
  EXPECT_EQ(q->FADEIN, 10);
  EXPECT_EQ(q->FADEOUT, 9);
  EXPECT_EQ(p->PLAYOUT, 21000);
  PtxSave sv;
  WRITE_CLIP_LISTS(sv);
  const auto defs = audio_clips_read_back(sv);
  ASSERT_EQ(defs.size(), 7u);
  // B from the middle of its crossfade in to the middle of its crossfade
  // out: 900 + 49 to 1000 + 100.
  EXPECT_EQ(defs[1]->RECIN, 49);
  EXPECT_EQ(defs[1]->RECOUT - defs[1]->RECIN, 1100 - 949);
}

// The rule leaves no clip without length: a clip the next one starts with
// and covers is left out and told (once); a list out of time order is
// taken in time order, where its clips do not overlap at all.
TEST_F(PtxClipList, TheOverlapRuleLeavesNoClipWithoutLength) {
  struct Case {
    const char* what;
    int64_t c_in, c_len, n_in, n_len;
    int32_t c_fadeout, n_fadein;
    bool left_out;
  };
  const Case cases[] = {
      {"the next clip starts with it, no fades", 1000, 500, 1000, 800, 0, 0, true},
      {"a next clip that starts before it, with a fade-in", 480000, 240000, 0, 240000, 0, 1000, false},
      {"a next clip that starts before it (a list out of time order)", 480000, 240000, 0, 240000, 0, 0, false},
  };
  AUTOFADE = false;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    RESET_VARIABLEN();
    TRACKZEIGER t = track("T");
    EVENTZEIGER c = clip(t, "C", k.c_in, k.c_len);
    // Another take: no doubled edit.
    EVENTZEIGER n = clip(t, "N", k.n_in, k.n_len, 96000);
    c->FADEOUT = k.c_fadeout;
    n->FADEIN = k.n_fadein;
    {
      const frame::SaveMedia media;
      const frame::TracksAsWritten written(PTX_TRACK_RULES(media));
      std::vector<std::string> placed;
      for (EVENTZEIGER e = t->CLIPLISTE; e != nullptr; e = e->NEXT) placed.push_back(e->NAME);
      const std::vector<std::string> want =
          k.left_out ? std::vector<std::string>{"N"} : std::vector<std::string>{"N", "C"};
      EXPECT_EQ(placed, want);
      for (EVENTZEIGER e : {c, n}) EXPECT_GT(e->PLAYOUT, e->PLAYIN) << e->NAME;
      EXPECT_EQ(c->PLAYOUT - c->PLAYIN, k.c_len);
      EXPECT_EQ(n->FADEIN, k.n_fadein);
      const std::vector<std::string> told = COLLECTED_MESSAGES();
      ASSERT_EQ(told.size(), k.left_out ? 1u : 0u);
      if (k.left_out) {
        EXPECT_NE(told[0].find("C at 00:00:00:00 in T lies under the clips after it and is left out"),
                  std::string::npos)
            << told[0];
      }
    }
    std::vector<std::string> listed;
    for (EVENTZEIGER e = t->CLIPLISTE; e != nullptr; e = e->NEXT) listed.push_back(e->NAME);
    EXPECT_EQ(listed, (std::vector<std::string>{"C", "N"})) << "the list given back";
  }
}

// A clip of 10 s with a 1 s crossfade into the next: its entry is 10 s
// minus 0.5 s long, the next one starts 0.5 s later in its source; in a
// chain the middle clip ends in the middle of the second crossfade.
TEST_F(PtxClipList, CarryOfCrossfades) {
  TRACKZEIGER t = track("T");
  const int64_t s = 48000;
  EVENTZEIGER a = clip(t, "A", 0, 10 * s + s / 2, 0);
  EVENTZEIGER b = clip(t, "B", 10 * s - s / 2, 10 * s + s / 2, 2 * s);
  EVENTZEIGER c = clip(t, "C", 19 * s, 5 * s, 0);
  a->FADEOUT = b->FADEIN = s;
  b->FADEOUT = c->FADEIN = s;
  PtxSave sv;
  WRITE_CLIP_LISTS(sv);
  const auto defs = audio_clips_read_back(sv);
  ASSERT_EQ(defs.size(), 3u);
  EXPECT_EQ(defs[0]->RECIN, 0);
  EXPECT_EQ(defs[0]->RECOUT - defs[0]->RECIN, 10 * s);
  EXPECT_EQ(defs[1]->RECIN, 2 * s + s / 2);
  // B's start moved by the carry, so it is 0.5 s shorter at both ends: it
  // ends where the middle of the second crossfade is.
  EXPECT_EQ(defs[1]->RECOUT - defs[1]->RECIN, 10 * s + s / 2 - s / 2 - s / 2);
  EXPECT_EQ(10 * s - s / 2 + s / 2 + (defs[1]->RECOUT - defs[1]->RECIN), 20 * s - s / 2);
  EXPECT_EQ(defs[2]->RECIN, s / 2);
  EXPECT_EQ(defs[2]->RECOUT - defs[2]->RECIN, 5 * s - s / 2);
}

TEST_F(PtxClipList, ClipsWithoutSaveRecordAreLeftOut) {
  TRACKZEIGER t = track("T");
  EVENTZEIGER a = clip(t, "A", 0, 100);
  EVENTZEIGER b = clip(t, "B", 200, 100);
  b->DATEIID = 0;
  EVENTZEIGER c = clip(t, "C", 400, 100);
  c->CHANNEL = 0;  // plays every channel of its file: from the first on
  PtxSave s;
  WRITE_CLIP_LISTS(s);
  EXPECT_EQ(a->ORIGDATEIID, 0);
  EXPECT_EQ(c->ORIGDATEIID, 1);
  EXPECT_TRUE(COLLECTED_MESSAGES().empty());
  const auto defs = audio_clips_read_back(s);
  ASSERT_EQ(defs.size(), 2u);
  EXPECT_EQ(defs[1]->CHANNEL, 1);
}

}  // namespace

// The clip list the writer makes for three clips, with one entry's size
// one byte off (each entry, each way): the entries after the damaged one
// are found by their heads and read, none is lost without a word. Entries
// whose heads' marks are gone are found by their name sub-chunks and told
// by number; a list cut short tells how many its count names beyond it.
TEST_F(PtxClipList, AnEntrySizeOneByteOffLosesNoEntryWithoutAWord) {
  TRACKZEIGER t = track("T");
  clip(t, "A", 0, 100);
  clip(t, "B", 200, 100);
  clip(t, "C", 400, 100);
  PtxSave s;
  WRITE_CLIP_LISTS(s);
  const std::string list = chunk_of(s.img.bytes, 0x262a);
  // The list's head (mark, kind, size, type) and its count, then the
  // entries, each a head whose size runs from its type on.
  std::vector<std::size_t> entries;
  for (std::size_t at = 13; at + 9 <= list.size(); at += 7 + PtxU32At(list, at + 3)) entries.push_back(at);
  ASSERT_EQ(entries.size(), 3u);
  const auto read_back = [](const std::string& bytes) {
    RESET_VARIABLEN();
    ANFANG_FEHLERLISTE = nullptr;
    PtxBytes chunks;
    chunks.raw(bytes);
    READ_PTX(PtxFile(chunks));
    std::vector<std::string> names;
    for (EVENTZEIGER e : list_of(ANFANGCLIPPT5ZEIGER)) names.push_back(e->NAME);
    return names;
  };
  ASSERT_EQ(read_back(list), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_TRUE(COLLECTED_MESSAGES().empty());
  for (std::size_t k = 0; k < entries.size(); ++k) {
    for (const int delta : {-1, 1}) {
      SCOPED_TRACE("entry " + std::to_string(k + 1) + " size " + std::to_string(delta));
      std::string bad = list;
      PtxPutU32(bad, entries[k] + 3, PtxU32At(list, entries[k] + 3) + static_cast<uint32_t>(delta));
      EXPECT_EQ(read_back(bad), (std::vector<std::string>{"A", "B", "C"}));
      EXPECT_TRUE(COLLECTED_MESSAGES().empty());
    }
  }
  // The first entry's size one byte long and the marks of the entries
  // after it gone: they are found by their name sub-chunks and told by
  // their numbers.
  std::string lost = list;
  PtxPutU32(lost, entries[0] + 3, PtxU32At(list, entries[0] + 3) + 1);
  lost[entries[1]] = 'X';
  lost[entries[2]] = 'X';
  ui.boxes.clear();
  EXPECT_EQ(read_back(lost), std::vector<std::string>{"A"});
  // One box, for the first entry lost: the box's word, the entry and what
  // is left out with it, in the user's words. (The box said its word
  // alone.)
  EXPECT_EQ(box_texts(), std::vector<std::string>{"SUB ClipListe wo bin ich?\r\nEntry 2 of the Audio Clips of this "
                                                  "session cannot be read (its head is damaged). It is left out, "
                                                  "with every clip that plays it; the log names them."});
  EXPECT_EQ(COLLECTED_MESSAGES(),
            (std::vector<std::string>{"SUB ClipListe wo bin ich? (chunk at byte 31)",
                                      "Loading: PTX: Audio Clips: entries 2 and 3 of 3 cannot be read; they are left "
                                      "out"}));
  // The list cut after its first entry: the count says 3, the entries
  // after the first are told as a number.
  std::string cut = list.substr(0, entries[1] + 20);
  PtxPutU32(cut, 3, static_cast<uint32_t>(cut.size() - 7));
  EXPECT_EQ(read_back(cut), std::vector<std::string>{"A"});
  EXPECT_EQ(COLLECTED_MESSAGES(),
            (std::vector<std::string>{"Loading: PTX: Audio Clips: the entries after entry 1 of 3 cannot be read; 2 of "
                                      "them are left out"}));
}
