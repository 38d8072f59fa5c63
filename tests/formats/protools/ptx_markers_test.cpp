// PTX markers and groups: records read into position order (the tie rule
// of equal positions, point and cycle markers, quote and CR cleaning, the
// project start, a count of 0, signed skips past the record), the sorted
// insert on its own, golden bytes of point and range records with the
// 31-byte cut and both comment forms, the container 0x271A, the groups
// 0x202B for no and for three tracks, and a read-back of written markers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/protools/ptx_internal.h"
#include "formats/protools/ptx_read.h"
#include "model/arena.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "support/collected_messages.h"
#include "support/list_check.h"
#include "ptx_builder.h"
#include "ptx_fixture.h"
#include "ptx_lists_builder.h"

using namespace model;
using namespace protools;
using namespace testing_support;

namespace {

std::vector<MARKERZEIGER> markers() {
  std::vector<MARKERZEIGER> v;
  for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT) v.push_back(m);
  return v;
}

// A record as the reader takes it.
PtxBytes record(uint16_t number, const std::string& name, uint64_t start, uint64_t end,
                const std::string& comment = "", int32_t l1 = 2, int32_t l2 = 1) {
  PtxBytes b;
  b.u16(number).u32(0x0203).str(name);
  b.u32(static_cast<uint32_t>(start)).u32(static_cast<uint32_t>(start >> 32));
  b.u32(static_cast<uint32_t>(end)).u32(static_cast<uint32_t>(end >> 32)).zeros(6).zeros(44);
  // The skipped bytes as the count says, at most 8 of them.
  b.u32(static_cast<uint32_t>(l1)).zeros(l1 > 0 ? static_cast<std::size_t>(std::min(l1, 8)) : 0);
  b.u32(static_cast<uint32_t>(l2)).zeros(l2 > 0 ? static_cast<std::size_t>(std::min(l2, 8)) : 0);
  b.str(comment).zeros(20);
  PtxBytes c;
  c.chunk(0x2077, b, 12);
  return c;
}

class PtxMarkers : public PtxTest {};

TEST_F(PtxMarkers, RecordsInPositionOrder) {
  ASSERT_TRUE(READ_PTX(PtxFile(PtxListChunk(
      0x2030, {record(1, "Three", 300, 300), record(2, "One", 100, 100), record(3, "Two", 200, 200),
               record(4, "Two b", 200, 400, "a \"quoted\"\r\nnote"), record(5, "Q\"uote\r", 48000, 96000)}))));
  const auto m = markers();
  ASSERT_EQ(m.size(), 5u);
  EXPECT_TRUE(ListIntact(ANF_MARK_ZEIGER, 5));
  // Two markers at one place keep the order of the file.
  const std::vector<std::string> names = {"One", "Two", "Two b", "Three", "Q'uote "};
  for (std::size_t i = 0; i < m.size(); ++i) EXPECT_EQ(m[i]->NAME, names[i]) << i;
  EXPECT_EQ(m[2]->TYP, "Cycle Marker");
  EXPECT_EQ(m[2]->LENGTH, 200);
  EXPECT_EQ(m[2]->DIALOG, "a 'quoted'  note");
  EXPECT_EQ(m[1]->TYP, "Marker");
  EXPECT_EQ(m[1]->LENGTH, 0);
  EXPECT_EQ(m[4]->TYP, "Cycle Marker");
  EXPECT_EQ(m[4]->LENGTH, 48000);
  EXPECT_EQ(m[4]->INDEX, 5);
  EXPECT_EQ(MARKERANZAHL, 5);
  EXPECT_EQ(PROJSTART, 100);
  EXPECT_EQ(PROJENDE, 96000);
}

// Markers of a session in musical time hold bit 62 and 10^12 + ticks
// below it, which only the session's tempo turns into time: like the
// clips of a tick-based track they go to the start, in the order of their
// ticks and without lengths, the session's end stays where the other
// markers put it, and one message names them. A marker in samples is read
// in all 64 bits.
TEST_F(PtxMarkers, TickBasedMarkersGoToTheStartInTheirOrderAndAreNamed) {
  constexpr uint64_t kTicks = (uint64_t{1} << 62) + 1000000000000ull;
  const uint64_t late = (uint64_t{1} << 32) + 48000;  // past 24 hours at 48 kHz
  ASSERT_TRUE(READ_PTX(PtxFile(PtxListChunk(
      0x2030, {record(1, "Bridge", kTicks + 3840000, kTicks + 3840000), record(2, "Late", late, late),
               record(3, "Intro", kTicks + 960000, kTicks + 1920000), record(4, "Sample", 96000, 144000)}))));
  struct Want {
    const char* name;
    int64_t position, length;
    const char* type;
  };
  const std::vector<Want> want = {{"Intro", 0, 0, "Marker"},
                                  {"Bridge", 0, 0, "Marker"},
                                  {"Sample", 96000, 48000, "Cycle Marker"},
                                  {"Late", static_cast<int64_t>(late), 0, "Marker"}};
  const auto m = markers();
  ASSERT_EQ(m.size(), want.size());
  EXPECT_TRUE(ListIntact(ANF_MARK_ZEIGER, 4));
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(m[i]->NAME, want[i].name) << i;
    EXPECT_EQ(m[i]->POSITION, want[i].position) << want[i].name;
    EXPECT_EQ(m[i]->LENGTH, want[i].length) << want[i].name;
    EXPECT_EQ(m[i]->TYP, want[i].type) << want[i].name;
  }
  EXPECT_EQ(MARKERANZAHL, 4);
  EXPECT_EQ(PROJENDE, static_cast<int64_t>(late));
  EXPECT_EQ(COLLECTED_MESSAGES(), std::vector<std::string>{"These markers are based on ticks: Intro, Bridge (kept in "
                                                           "their order at the start, without lengths)"});
}

TEST_F(PtxMarkers, AFirstMarkerSetsTheProjectStart) {
  ASSERT_TRUE(READ_PTX(PtxFile(PtxListChunk(0x2030, {record(1, "M", 1000, 1000)}))));
  EXPECT_EQ(PROJSTART, 1000);
}

TEST_F(PtxMarkers, CountZeroAndSkipsPastTheRecord) {
  ASSERT_TRUE(READ_PTX(PtxFile(PtxListChunk(0x2030, {record(1, "M", 10, 10)}, 0))));
  EXPECT_EQ(ANF_MARK_ZEIGER, nullptr);
  // Negative and oversized skips stay inside the record.
  RESET_VARIABLEN();
  PtxBytes foreign;
  foreign.chunk_head(0x2077, 2, 'M');
  ASSERT_TRUE(READ_PTX(PtxFile(PtxListChunk(
      0x2030, {record(1, "Back", 10, 10, "", -100000, 1), record(2, "Far", 20, 20, "", 2, 0x7FFFFFFF),
               record(3, "Ok", 30, 30, "kept")}))));
  const auto m = markers();
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[2]->DIALOG, "kept");
  RESET_VARIABLEN();
  ASSERT_TRUE(READ_PTX(PtxFile(PtxListChunk(0x2030, {foreign, record(1, "After", 5, 5)}))));
  EXPECT_EQ(box_texts(), std::vector<std::string>{"SUB Spurdatenliste wo bin ich?"});
  ASSERT_EQ(markers().size(), 1u);
}

TEST(MarkerSortedInsert, TieRuleAndTail) {
  RESET_VARIABLEN();
  auto make = [](int64_t pos, const char* name) {
    MARKERZEIGER m = SESSION_ARENA().make<markerliste>();
    m->POSITION = pos;
    m->NAME = name;
    return m;
  };
  MARKERZEIGER head = nullptr;
  {
    MarkerSortedInsert s(head);
    s.insert(make(200, "a"));
    s.insert(make(200, "b"));  // after the head of equal position
    s.insert(make(100, "c"));  // a new head
    s.insert(make(200, "d"));  // after the records of equal position
    s.insert(make(900, "e"));  // at the tail
  }
  MarkerSortedInsert again(head);  // built over an existing list
  again.insert(make(200, "f"));
  again.insert(make(50, "g"));
  std::string order;
  for (MARKERZEIGER m = head; m != nullptr; m = m->NEXT) order += m->NAME;
  EXPECT_EQ(order, "gcabdfe");
  EXPECT_TRUE(ListIntact(head, 7));
  RESET_VARIABLEN();
}

// ---- writing ---------------------------------------------------------------------------------

class PtxMarkerWriter : public PtxTest {
 protected:
  void SetUp() override {
    PtxTest::SetUp();
    load_ = EXPORT_LOAD_MARKER;
    import_ = EXPORT_IMPORT_MARKER;
    EXPORT_LOAD_MARKER = true;
    EXPORT_IMPORT_MARKER = false;
  }
  void TearDown() override {
    EXPORT_LOAD_MARKER = load_;
    EXPORT_IMPORT_MARKER = import_;
    PtxTest::TearDown();
  }
  static MARKERZEIGER marker(const std::string& name, int64_t pos, int64_t length) {
    MARKERZEIGER m = nullptr;
    APPENDMARKER(ANF_MARK_ZEIGER, m);
    m->NAME = name;
    m->POSITION = pos;
    m->LENGTH = length;
    return m;
  }
  // A record as written.
  static std::string written(uint16_t n, const std::string& name, uint32_t pos, uint32_t end, bool range,
                             const std::string& field11, const std::string& field12) {
    PtxBytes b;
    b.u16(n).raw(range ? std::string_view("\x03\x02\x00\x00", 4) : std::string_view("\x03\x01\x00\x00", 4));
    b.str(name).u32(pos).u32(0).u32(end).zeros(10);
    const std::string ff(1, '\xFF');
    std::string frag = std::string("\xF0\xBF", 2) + std::string(13, '\xFF') + "\xBF" + std::string(7, '\xFF') + "\xBF" +
                       std::string(7, '\0') + "\x40" + std::string(7, '\0') + "\x40" + std::string(4, '\xFF') +
                       std::string("\x02\x00\x00\x00", 4) + (range ? std::string("\xE3\xA3") : std::string(2, '\0')) +
                       std::string("\x01\x00\x00\x00\x00", 5);
    EXPECT_EQ(frag.size(), 55u);
    b.raw(frag).str(field11);
    std::string m2 = std::string(4, '\xFF') + std::string(4, '\0') + std::string(4, '\xFF') + std::string(12, '\0') +
                     std::string(4, '\xFF') + std::string(12, '\0') + std::string("\xFE\xFF", 2);
    b.raw(m2).u32(1).raw(std::string_view("\x5A\x03\x00\x0A\x00\x00\x00\x06\x25", 9)).u32(0xFFFFFFFFu).u32(0).u32(0);
    b.str(field12);
    b.raw(std::string(13, '\0')).raw(std::string_view("\xFF\xFF\x44\x5F\xC2\x27\x67\x60\x44\x40\xAB\x61\x8F\x03\xE9\x91\x60\xA9", 18));
    PtxBytes c;
    c.chunk(0x2077, b, 12);
    return c.bytes();
  }

 private:
  bool load_ = false, import_ = false;
};

TEST_F(PtxMarkerWriter, RecordsContainerAndReadBack) {
  const std::string forty(40, 'x');
  MARKERZEIGER a = marker(forty, 48000, 0);
  a->DIALOG = "T";
  MARKERZEIGER b = marker("Range", 96000, 48000);
  b->COMMENT = "C";
  b->DIALOG = "D";
  b->ISRC = "I";
  marker("Plain", 200000, 0);
  PtxSave s;
  WRITE_MARKERS(s);
  const std::string& img = s.img.bytes;

  PtxBytes inner;
  inner.u32(3);
  inner.raw(written(1, std::string(31, 'x'), 48000, 48000, false, "; T; ", "; T; "));
  inner.raw(written(2, "Range", 96000, 144000, true, "C; D; I", "C; D; I"));
  inner.raw(written(3, "Plain", 200000, 200000, false, "", ""));
  inner.u32(0);
  PtxBytes list;
  list.chunk(0x2030, inner, 4);
  ASSERT_GT(img.size(), 9u + 157u);
  EXPECT_EQ(img.substr(0, 9), std::string("\x5A\x01\x00", 3) + img.substr(3, 4) + std::string("\x1A\x27", 2));
  EXPECT_EQ(img.substr(9, 20), std::string("\x5A\x07\x00\x96\x00\x00\x00\x19\x26\x07\x00\x00\x00Markers", 20));
  EXPECT_EQ(img.substr(9 + 157, list.size()), list.bytes());

  PtxBytes alone;
  alone.u32(3);
  alone.raw(written(1, std::string(31, 'x'), 48000, 48000, false, "T; ", "T; "));
  alone.raw(written(2, "Range", 96000, 144000, true, "D; I", "D; I"));
  alone.raw(written(3, "Plain", 200000, 200000, false, "", ""));
  alone.u32(0);
  PtxBytes second;
  second.chunk(0x2030, alone, 4);
  EXPECT_EQ(img.substr(9 + 157 + list.size()), second.bytes());

  // Read back: the container is passed over, the stand-alone list read;
  // DIALOG grows by "; ".
  PtxBytes chunks;
  chunks.raw(img);
  RESET_VARIABLEN();
  ASSERT_TRUE(READ_PTX(PtxFile(chunks)));
  const auto m = markers();
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0]->NAME, std::string(31, 'x'));
  EXPECT_EQ(m[0]->DIALOG, "T; ");
  EXPECT_EQ(m[1]->TYP, "Cycle Marker");
  EXPECT_EQ(m[1]->LENGTH, 48000);
  EXPECT_EQ(m[1]->DIALOG, "D; I");
  EXPECT_EQ(m[2]->DIALOG, "");
}

TEST_F(PtxMarkerWriter, OnlyImportedOnes) {
  marker("Loaded", 10, 0);
  MARKERZEIGER i = marker("Imported", 20, 0);
  i->IMPORTED = 1;
  EXPORT_LOAD_MARKER = false;
  EXPORT_IMPORT_MARKER = true;
  PtxSave s;
  WRITE_MARKERS(s);
  RESET_VARIABLEN();
  PtxBytes chunks;
  chunks.raw(s.img.bytes);
  ASSERT_TRUE(READ_PTX(PtxFile(chunks)));
  ASSERT_EQ(markers().size(), 1u);
  EXPECT_EQ(markers()[0]->NAME, "Imported");
}

TEST_F(PtxMarkerWriter, CutOfLongNamesAndTimesIn64Bits) {
  // 32 bytes whose 31st is inside a two-byte sequence, at 49.7 hours; a
  // marker before 0.
  marker(std::string(30, 'y') + "\xC3\xA4", int64_t{1} << 33, 0);
  marker("early", -100, 0);
  // Latin-1, whose bytes are characters each: all 31 of them, though the
  // 31st and 32nd look like the start of a UTF-8 sequence.
  marker(std::string(30, 'z') + "\xE9\xB0" + "C", 100, 0);
  PtxSave s;
  WRITE_MARKERS(s);
  const std::string& img = s.img.bytes;
  const std::string name(30, 'y');
  EXPECT_NE(img.find(std::string("\x1E\x00\x00\x00", 4) + name + std::string("\x00\x00\x00\x00\x02\x00\x00\x00", 8)),
            std::string::npos)
      << "cut before the sequence, the position in 64 bits";
  EXPECT_NE(img.find(std::string("\x05\x00\x00\x00", 4) + "early" + std::string(8, '\0')), std::string::npos);
  EXPECT_NE(img.find(std::string("\x1F\x00\x00\x00", 4) + std::string(30, 'z') + "\xE9" + std::string("\x64\x00", 2)),
            std::string::npos)
      << "a Latin-1 name keeps its 31st byte";
  bool early = false, long_one = false;
  for (MARKERZEIGER m = ANFANG_FEHLERLISTE; m != nullptr; m = m->NEXT) {
    early = early || m->NAME.find("marker position of early") != std::string::npos;
    long_one = long_one || m->NAME.find("yyy") != std::string::npos;
  }
  EXPECT_TRUE(early);
  EXPECT_FALSE(long_one) << "only the time before 0 is clamped";
}

TEST_F(PtxMarkerWriter, Groups) {
  for (int tracks : {0, 3}) {
    RESET_VARIABLEN();
    for (int k = 0; k < tracks; ++k) track("T" + std::to_string(k));
    PtxSave s;
    WRITE_GROUPS(s);
    auto group = [&](bool second) {
      PtxBytes g;
      g.str("<ALL>").raw(std::string_view("\x02\xFF\xFF\xFF\xFF\x00\x00", 7)).u32(static_cast<uint32_t>(tracks));
      for (int k = 0; k < tracks; ++k) g.u16(static_cast<uint16_t>(k));
      g.raw(std::string_view("\xFE\xFF\x10\x80\x01\x00\x00\x00\x00\x00\xFF\xFF", 12));
      g.raw(std::string_view("\x5A\x02\x00\x3D\x00\x00\x00\x8E\x25\x01\x01\x00\x00\x00\x00\x00\x00\x01", 18)).zeros(50);
      if (second) g.u32(1);
      PtxBytes c;
      c.chunk(0x202a, g, 5);
      return c;
    };
    PtxBytes body;
    body.u32(1).raw(group(false).bytes()).u32(1).raw(group(true).bytes()).u16(0);
    PtxBytes want;
    want.chunk(0x202b, body, 4);
    EXPECT_EQ(s.img.bytes, want.bytes()) << tracks;
  }
}

}  // namespace
