// PTX busses and I/O setup: the outputs read into the bus list (formats,
// ids, a count of 0, a count past what the chunk holds, entries of another
// kind, a name past its entry), the inputs counted; the busses made tracks
// with fresh ids for the tracks they feed (ids after the busses' own, a
// "GROUP" track losing its input, two tracks fed by one bus, busses of one
// id fed again, checked against the walk over every track); golden bytes
// of the written I/O setup; the templates after it, after the groups and
// after the markers with their registrations and side streams, checked by
// the reader's fooder check; a written session read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "formats/protools/ptx_internal.h"
#include "formats/protools/ptx_read.h"
#include "formats/protools/ptx_templates.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/messages.h"
#include "ptx_builder.h"
#include "ptx_bus_builder.h"
#include "ptx_fixture.h"
#include "ptx_lists_builder.h"

using namespace model;
using namespace protools;
using namespace testing_support;

namespace {

std::vector<TRACKZEIGER> busses() {
  std::vector<TRACKZEIGER> v;
  for (TRACKZEIGER b = ANFANGBUSLISTZEIGER; b != nullptr; b = b->NEXT) v.push_back(b);
  return v;
}

bool logged(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

// ---- reading the outputs and inputs ------------------------------------------------------------

class PtxBusRead : public PtxTest {};

TEST_F(PtxBusRead, FormatsIdsAndLogLines) {
  BUSID = 77;
  PtxBytes b;
  b.raw(PtxOutputs({PtxBusEntry(0, "Dia"), PtxBusEntry(1, "Mix"), PtxBusEntry(6, "Surround"), PtxBusEntry(11, "Odd"),
                    PtxBusEntry(12, "None"), PtxBusEntry(16, "Wide")})
            .bytes());
  b.raw(PtxInputs(0xFFFFFFFFu).bytes());
  ASSERT_TRUE(READ_PTX(PtxFile(b)));
  const auto bs = busses();
  ASSERT_EQ(bs.size(), 6u);
  struct Want {
    const char* name;
    const char* format;
    int channel_index;
    int stereo_split;
  };
  const Want want[] = {{"Dia", "mono", 0, 0},  {"Mix", "stereo", 1, 1}, {"Surround", "5.1", 5, 1},
                       {"Odd", "11", 0, 1},    {"None", "not", 0, 1},   {"Wide", "16", 0, 1}};
  for (std::size_t i = 0; i < bs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(bs[i]->NAME, want[i].name);
    EXPECT_EQ(bs[i]->TYP, "GROUP");
    EXPECT_EQ(bs[i]->FORMAT, want[i].format);
    EXPECT_EQ(bs[i]->CHANNELINDEX, want[i].channel_index);
    EXPECT_EQ(bs[i]->STEREOSPLIT, want[i].stereo_split);
    EXPECT_EQ(bs[i]->INID, static_cast<int32_t>(1001 + i));
    EXPECT_EQ(bs[i]->OUTID, static_cast<int32_t>(1001 + i));
    EXPECT_EQ(bs[i]->INDEX, 0);
    EXPECT_EQ(bs[i]->POSITION, 0);
    EXPECT_EQ(bs[i]->INPUT, 0);
    EXPECT_EQ(bs[i]->OUTPUT, 0);
  }
  EXPECT_EQ(BUSID, 1006);
  EXPECT_TRUE(logged(ui.log_lines, "Busses: 6"));
  EXPECT_TRUE(logged(ui.log_lines, "  Bus 3: \tSurround 5.1"));
  EXPECT_TRUE(logged(ui.log_lines, "I/O Inputs: 4294967295"));
  // Every bus is now a track of the session, none of them used.
  const auto ts = tracks();
  ASSERT_EQ(ts.size(), 6u);
  for (std::size_t i = 0; i < ts.size(); ++i) {
    EXPECT_EQ(ts[i]->NAME, want[i].name);
    EXPECT_EQ(ts[i]->SELECTED, 0);
    EXPECT_EQ(ts[i]->INDEX, static_cast<int32_t>(i + 1));
  }
  EXPECT_EQ(TRACKANZAHL, 6);
  EXPECT_EQ(MESSAGE_COUNT(), 0);
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(PtxBusRead, CountZeroGivesNoBusAndNoTrack) {
  BUSID = 4242;
  ASSERT_TRUE(READ_PTX(PtxFile(PtxOutputs({}, 0))));
  EXPECT_EQ(ANFANGBUSLISTZEIGER, nullptr);
  EXPECT_EQ(ANFANGTRACKZEIGER, nullptr);
  EXPECT_EQ(BUSID, 1000);
  // A file without outputs leaves BUSID as the last load left it.
  RESET_VARIABLEN();
  BUSID = 4242;
  ASSERT_TRUE(READ_PTX(PtxFile(PtxInputs(3))));
  EXPECT_EQ(BUSID, 4242);
}

// A count of 2^32 - 1 is cut to the entries seven bytes each could make;
// entries of another kind or without the mark count but give no bus.
TEST_F(PtxBusRead, BadCountsAndForeignEntries) {
  PtxBytes foreign_mark;
  foreign_mark.chunk_head(0x2602, 4, 'M').zeros(2);
  PtxBytes entries;
  entries.u32(0xFFFFFFFFu);
  for (const PtxBytes& e : {PtxBusEntry(1, "A"), PtxBusEntry(1, "Other kind", 0x2600), foreign_mark, PtxBusEntry(0, "B")})
    entries.raw(e.bytes());
  PtxBytes outputs;
  outputs.chunk(0x2603, entries);
  PtxBytes file;
  file.raw(outputs.bytes()).raw(PtxInputs(2).bytes());
  ASSERT_TRUE(READ_PTX(PtxFile(file)));
  const auto bs = busses();
  ASSERT_EQ(bs.size(), 2u);
  EXPECT_EQ(bs[0]->NAME, "A");
  EXPECT_EQ(bs[1]->NAME, "B");
  EXPECT_EQ(bs[1]->INID, 1004) << "the fourth entry";
  const uint32_t room = static_cast<uint32_t>((outputs.size() - 13) / 7);
  EXPECT_EQ(BUSID, static_cast<int32_t>(1000 + room));
  EXPECT_EQ(MESSAGE_COUNT(), 1);
  EXPECT_TRUE(logged(ui.log_lines, "I/O Inputs: 2")) << "the walk goes on after the outputs";
  EXPECT_TRUE(ui.boxes.empty());

  // An entry whose size runs past the outputs is read as far as they
  // go, and ends them.
  RESET_VARIABLEN();
  PtxBytes long_entry;
  long_entry.chunk_head(0x2602, 5000).u8(2).u8(1).str("Cut");
  PtxBytes body;
  body.u32(2).raw(long_entry.bytes());
  PtxBytes cut;
  cut.chunk(0x2603, body).raw(PtxInputs(1).bytes());
  ASSERT_TRUE(READ_PTX(PtxFile(cut)));
  ASSERT_EQ(busses().size(), 1u);
  EXPECT_EQ(busses()[0]->NAME, "Cut");
  EXPECT_TRUE(logged(ui.log_lines, "I/O Inputs: 1"));
}

// A name longer than its entry is the file access error, as any text past
// its chunk.
TEST_F(PtxBusRead, NamePastItsEntry) {
  PtxBytes e;
  e.u8(2).u8(1).u32(400).raw("short");
  PtxBytes entry;
  entry.chunk(0x2602, e, 3);
  EXPECT_FALSE(READ_PTX(PtxFile(PtxOutputs({entry}))));
  EXPECT_EQ(ANFANGBUSLISTZEIGER, nullptr);
}

// ---- the busses made tracks --------------------------------------------------------------------

class PtxBusGroups : public PtxTest {
 protected:
  static TRACKZEIGER bus(const std::string& name, int32_t id) {
    TRACKZEIGER b = nullptr;
    APPENDTRACK(ANFANGBUSLISTZEIGER, b);
    b->NAME = name;
    b->TYP = "GROUP";
    b->FORMAT = "stereo";
    b->CHANNELINDEX = 1;
    b->STEREOSPLIT = 1;
    b->INID = id;
    b->OUTID = id;
    b->INDEX = 0;
    b->POSITION = 0;
    return b;
  }
  static TRACKZEIGER fed(const std::string& name, const std::string& typ, int32_t input, int32_t output = 0) {
    TRACKZEIGER t = track(name, typ);
    t->INPUT = input;
    t->OUTPUT = output;
    t->OUTID = 5;
    return t;
  }
};

TEST_F(PtxBusGroups, ThreeBussesThenTheFirstFreshIdIs1004) {
  bus("A", 1001);
  bus("B", 1002);
  bus("C", 1003);
  BUSID = 1003;
  TRACKZEIGER x = fed("Dialog", "AUDIO", 1002);
  ADDBUSGROUPS();
  EXPECT_EQ(x->OUTID, 1004);
  EXPECT_EQ(x->INPUT, 1002) << "a track other than GROUP keeps its input";
  const auto ts = tracks();
  ASSERT_EQ(ts.size(), 4u);
  EXPECT_EQ(ts[1]->NAME, "A");
  EXPECT_EQ(ts[1]->SELECTED, 0);
  EXPECT_EQ(ts[2]->NAME, "B");
  EXPECT_EQ(ts[2]->SELECTED, 1);
  EXPECT_EQ(ts[2]->OUTPUT, 1004);
  EXPECT_EQ(ts[2]->INID, 1002);
  EXPECT_EQ(ts[2]->TYP, "GROUP");
  EXPECT_EQ(ts[2]->FORMAT, "stereo");
  EXPECT_EQ(ts[3]->SELECTED, 0);
  EXPECT_EQ(busses().size(), 3u) << "the bus list stays";
  EXPECT_EQ(INC_BUSID(), 1005);
}

TEST_F(PtxBusGroups, AGroupTrackLosesItsInputAndTwoTracksGetTwoIds) {
  bus("Sub", 1001);
  bus("Sends", 1002);
  BUSID = 1002;
  TRACKZEIGER aux = fed("Aux", "GROUP", 1001);
  TRACKZEIGER one = fed("One", "AUDIO", 1001);
  TRACKZEIGER out = fed("Out", "AUDIO", 0, 1002);
  ADDBUSGROUPS();
  EXPECT_EQ(aux->INPUT, 0);
  EXPECT_EQ(aux->OUTID, 1003);
  EXPECT_EQ(one->INPUT, 1001);
  EXPECT_EQ(one->OUTID, 1004);
  EXPECT_EQ(out->OUTID, 5) << "a sender keeps its id";
  const auto ts = tracks();
  ASSERT_EQ(ts.size(), 5u);
  EXPECT_EQ(ts[3]->NAME, "Sub");
  EXPECT_EQ(ts[3]->OUTPUT, 1004) << "the later of the two";
  EXPECT_EQ(ts[3]->SELECTED, 1);
  EXPECT_EQ(ts[4]->NAME, "Sends");
  EXPECT_EQ(ts[4]->OUTPUT, 0);
  EXPECT_EQ(ts[4]->SELECTED, 1) << "a track sends to it";
}

// The walk over every track per bus, as the result must be.
void walk_every_track() {
  for (TRACKZEIGER b = ANFANGBUSLISTZEIGER; b != nullptr; b = b->NEXT) {
    TRACKZEIGER t = nullptr;
    COPY_TRACK(b, t);
    t->NAME = b->NAME;
    t->SELECTED = 0;
    for (TRACKZEIGER x = ANFANGTRACKZEIGER; x != nullptr; x = x->NEXT) {
      if (b->INID == x->INPUT) {
        x->OUTID = INC_BUSID();
        t->OUTPUT = x->OUTID;
        if (x->TYP == "GROUP") x->INPUT = 0;
        t->SELECTED = 1;
      }
      if (b->OUTID == x->OUTPUT) t->SELECTED = 1;
    }
  }
}

using Snapshot = std::vector<std::tuple<std::string, std::string, int32_t, int32_t, int32_t, int32_t, int>>;
Snapshot snapshot() {
  Snapshot s;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
    s.emplace_back(t->NAME, t->TYP, t->INPUT, t->OUTPUT, t->INID, t->OUTID, t->SELECTED);
  s.emplace_back("BUSID", "", BUSID, 0, 0, 0, 0);
  return s;
}

// Sessions of one or two outputs chunks (the second gives its busses the
// ids of the first again), tracks of both kinds fed by and sending to any
// of them.
TEST_F(PtxBusGroups, SameResultAsTheWalkOverEveryTrack) {
  for (unsigned seed = 0; seed < 300; ++seed) {
    SCOPED_TRACE(seed);
    auto build = [seed] {
      RESET_VARIABLEN();
      std::mt19937 gen(seed);
      auto pick = [&gen](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); };
      const int chunks = 1 + pick(3);
      int most = 0;
      for (int c = 0; c < chunks; ++c) {
        const int n = pick(4);
        most = std::max(most, n);
        for (int i = 0; i < n; ++i) bus("B" + std::to_string(c) + std::to_string(i), 1001 + i);
        BUSID = 1000 + n;
      }
      const int tracks = pick(9);
      for (int i = 0; i < tracks; ++i)
        fed("T" + std::to_string(i), pick(2) == 0 ? "GROUP" : "AUDIO", pick(2) == 0 ? 0 : 1001 + pick(most + 1),
            pick(2) == 0 ? 0 : 1001 + pick(most + 1));
    };
    build();
    walk_every_track();
    const Snapshot want = snapshot();
    build();
    ADDBUSGROUPS();
    EXPECT_EQ(snapshot(), want);
  }
}

// ---- writing ------------------------------------------------------------------------------------

class PtxBusWrite : public PtxTest {};

std::string plain(std::string_view b) { return std::string(b); }

// The templates as typed from their tables: the offsets of their
// registered chunks and their side streams.

// One fooder entry as the side streams hold it: type, steps and the
// offsets of its one instance, relative to the template's start.
struct Entry {
  uint16_t type;
  std::vector<std::pair<uint16_t, uint32_t>> steps;
  std::vector<uint32_t> offsets;
};

struct TemplateCase {
  const char* name;
  void (*write)(PtxSave&);
  std::size_t size;
  std::vector<std::pair<uint32_t, uint16_t>> registered;  // offset, content type
  std::vector<Entry> side;                                // in the order the fooder gives them
};

std::vector<TemplateCase> template_cases() {
  return {
      {"RAWDATA_02",
       WRITE_RAWDATA_02,
       961,
       {{0, 0x2033},
        {529, 0x2000},
        {542, 0x2634},
        {555, 0x1058},
        {568, 0x2004},
        {598, 0x2028},
        {700, 0x2029},
        {732, 0x2433},
        {745, 0x2055},
        {783, 0x2023},
        {924, 0x2437},
        {937, 0x2604}},
       {}},
      {"RAWDATA_03",
       WRITE_RAWDATA_03,
       2851,
       {{0, 0x2013},    {52, 0x2050},   {265, 0x207b},  {283, 0x2016},  {1155, 0x2017}, {1226, 0x2019},
        {1263, 0x2018}, {1285, 0x201a}, {1326, 0x201b}, {1364, 0x201c}, {1400, 0x201d}, {1436, 0x201e},
        {1472, 0x201f}, {1524, 0x205e}, {1564, 0x205f}, {1600, 0x206a}, {1826, 0x209f}, {1864, 0x206c},
        {1900, 0x258f}, {1936, 0x259b}, {1996, 0x259c}, {2036, 0x206b}, {2072, 0x2068}, {2108, 0x2069},
        {2144, 0x2595}, {2154, 0x2066}, {2450, 0x2071}, {2631, 0x2072}, {2812, 0x202d}, {2825, 0x202e},
        {2838, 0x242f}},
       {{0x2016, {}, {283}},
        {0x2016, {{0x258b, 283}, {0x2501, 498}}, {684}},
        {0x2016, {{0x258b, 283}, {0x258a, 498}, {0x2581, 838}, {0x2056, 847}}, {889}},
        {0x2016, {{0x258b, 283}, {0x258a, 498}, {0x2581, 838}, {0x2066, 847}}, {943}},
        {0x206a, {}, {1600}},
        {0x206a, {{0x2074, 1600}}, {1645}}}},
      {"RAWDATA_04",
       WRITE_RAWDATA_04,
       4160,
       {{0, 0x2550},
        {16, 0x2597},
        {297, 0x2587},
        {1250, 0x206d},
        {1347, 0x2510},
        {1896, 0x1049},
        {1909, 0x208f},
        {1939, 0x2302},
        {1952, 0x230a},
        {3634, 0x2305},
        {3647, 0x20a0},
        {3719, 0x20a2},
        {3766, 0x2505},
        {3970, 0x252a},
        {4006, 0x2501}},
       {{0x2587, {}, {297}},
        {0x2587, {{0x2551, 297}, {0x258b, 306}, {0x2501, 344}}, {530}},
        {0x2587, {{0x2551, 297}, {0x258b, 306}, {0x258a, 344}, {0x2581, 684}, {0x2056, 693}}, {735}},
        {0x2587, {{0x2551, 297}, {0x258b, 306}, {0x258a, 344}, {0x2581, 684}, {0x2066, 693}}, {789}},
        {0x2597, {}, {16}},
        {0x2597, {{0x2588, 16}, {0x2056, 25}}, {78}},
        {0x2597, {{0x2588, 16}, {0x2066, 25}}, {128}}}},
  };
}

// 0x1018, 0x2603 with its one entry, 0x1022 and the registrations of the
// template after them.
TEST_F(PtxBusWrite, GoldenBytesOfTheIoSetup) {
  PtxSave s;
  s.img.zeros(31);
  WRITE_IO_SETUP(s);
  const std::string& img = s.img.bytes;
  const std::string pre = plain({"\x5A\x01\x00\x06\x00\x00\x00\x18\x10\x00\x00\x00\x00", 13});
  const std::string entry_body =
      plain({"\x02\x01\x03\x00\x00\x00"
             "BUS"
             "\x02\x00\x00\x00\x01\x00\x02\x00\xFF\xFF\x01\x01\x00\x00\x00\x00",
             25}) +
      plain({"\x2A\x00\x00\x00\xA4\xC0\x44\x00\xEC\x31\xFC\xDA", 12}) + std::string(16, '\0') +
      plain({"\x5A\x01\x00\x43\x00\x00\x00\x01\x26\x01\x00\x00\x00", 13}) +
      plain({"\x5A\x06\x00\x36\x00\x00\x00\x00\x26\x0A\x04\x00\x00\x35\xE5\xB1\xEC\x00\x00\x00\x00", 21}) +
      plain({"\x2A\x00\x00\x00\xA4\xC0\x44\x00\xED\x31\xFC\xDA", 12}) +
      plain({"\x06\x00\x00\x00"
             "OUTPUT",
             10}) +
      plain({"\x01\x01\x00\x00\x00\x00\x01\x01\x01\x01\x01\x00\x00\x00\x00\x00\xFF\x00", 18});
  ASSERT_EQ(entry_body.size(), 25u + 74u + 28u);
  // The entry: 9 bytes of head and its body; the outputs: 9 bytes of
  // head, the count and the entry.
  const uint32_t entry_size = static_cast<uint32_t>(2 + entry_body.size());
  const uint32_t outputs_size = 2 + 4 + 9 + static_cast<uint32_t>(entry_body.size());
  std::string outputs = plain({"\x5A\x01\x00", 3});
  outputs += static_cast<char>(outputs_size);
  outputs += plain({"\x00\x00\x00\x03\x26\x01\x00\x00\x00\x5A\x03\x00", 12});
  outputs += static_cast<char>(entry_size);
  outputs += plain({"\x00\x00\x00\x02\x26", 5}) + entry_body;
  const std::string inputs = plain({"\x5A\x02\x00\x0A\x00\x00\x00\x22\x10\x00\x00\x00\x00\x00\x00\x00\x00", 17});
  ASSERT_GE(img.size(), 31u + pre.size() + outputs.size() + inputs.size());
  EXPECT_EQ(img.substr(31, pre.size()), pre);
  EXPECT_EQ(img.substr(31 + pre.size(), outputs.size()), outputs);
  EXPECT_EQ(img.substr(31 + pre.size() + outputs.size(), inputs.size()), inputs);
  // Both nested chunks of the routing tail end where the entry ends.
  const std::size_t entry_at = 31 + pre.size() + 13;
  const std::size_t entry_end = entry_at + 7 + entry_size;
  const std::size_t nested_2601 = entry_at + 9 + 25 + 28, nested_2600 = nested_2601 + 13;
  EXPECT_EQ(nested_2601 + 7 + 0x43, entry_end);
  EXPECT_EQ(nested_2600 + 7 + 0x36, entry_end);
  // The registered chunks; the entry itself is not one of them.
  const uint32_t at02 = static_cast<uint32_t>(31 + pre.size() + outputs.size() + inputs.size());
  std::vector<std::tuple<uint16_t, uint32_t, uint8_t>> want = {
      {0x1018, 31, 0}, {0x2603, static_cast<uint32_t>(31 + pre.size()), 0},
      {0x1022, static_cast<uint32_t>(31 + pre.size() + outputs.size()), 0}};
  const TemplateCase rawdata_02 = template_cases().front();
  for (const auto& [off, type] : rawdata_02.registered)
    want.emplace_back(type, at02 + off, type == 0x1058 ? 1 : 0);
  std::sort(want.begin(), want.end());
  std::vector<std::tuple<uint16_t, uint32_t, uint8_t>> got;
  for (const auto& r : s.img.records()) {
    got.emplace_back(r.type, r.offset, r.flag);
    EXPECT_EQ(r.path_len, 1u);
    EXPECT_EQ(r.instances, 1u);
  }
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, want);
  EXPECT_EQ(img.size(), at02 + 961u);
  EXPECT_EQ(s.img.register_count(), 15);
  EXPECT_TRUE(logged(ui.panel0, "... write i7o setup"));
}

// ---- the templates ------------------------------------------------------------------------------

// The plain fooder entry of a registered chunk.
std::string plain_entry(uint16_t type, uint32_t offset, uint8_t flag) {
  std::string e;
  PUT_FOODER_ENTRY(e, FooderEntry{type, flag, 0, {}, {{offset}}});
  return e;
}

// Each template written after a header: its chunks tile it, the register
// and the fooder hold the entries typed from the table (side streams in
// place of their chunk's entry), the register count is the number of
// entries, and the reader's check finds every listed offset "ok".
TEST_F(PtxBusWrite, TemplatesRegistrationsAndSideStreams) {
  for (const TemplateCase& tc : template_cases()) {
    SCOPED_TRACE(tc.name);
    RESET_VARIABLEN();
    ui.log_lines.clear();
    PtxSave s;
    PtxImage& o = s.img;
    o.raw("\x03"
          "0010111100101011");
    o.u8(0);
    o.u8(PTX_BLOCK_SCRAMBLE);
    o.u8(0);
    o.raw(std::string_view("\x5A\x01\x00\x04\x00\x00\x00", 7));
    o.u32(0);
    const uint32_t at = static_cast<uint32_t>(o.size());
    tc.write(s);
    ASSERT_EQ(o.size(), at + tc.size);
    // Every byte is a chunk's head or zero payload.
    const auto top = PtxTopChunks(o.bytes, at);
    ASSERT_EQ(top.size(), tc.registered.size());
    for (std::size_t i = 0; i < top.size(); ++i) {
      EXPECT_EQ(top[i].first, tc.registered[i].second) << i;
      EXPECT_EQ(top[i].second, at + tc.registered[i].first) << i;
    }
    const std::size_t end = top.back().second + 7 + (static_cast<uint8_t>(o.bytes[top.back().second + 3]) |
                                                     static_cast<uint8_t>(o.bytes[top.back().second + 4]) << 8);
    EXPECT_EQ(end, o.size()) << "the last chunk ends with the template";
    ASSERT_EQ(static_cast<int32_t>(o.records().size()), static_cast<int32_t>(tc.registered.size()));

    // The expected fooder: the register's order (by content type, the
    // newest first), a side stream in place of its chunk's entry.
    std::vector<std::pair<uint16_t, uint32_t>> sorted;
    for (const auto& [off, type] : tc.registered) sorted.emplace_back(type, off);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string entries;
    int32_t count = 0;
    for (const auto& [type, off] : sorted) {
      if (!HAS_SIDE_STREAM(type)) {
        entries += plain_entry(type, at + off, type == 0x1058 ? 1 : 0);
        ++count;
        continue;
      }
      for (const Entry& e : tc.side) {
        if (e.type != type) continue;
        FooderEntry f{e.type, 0, 0, {}, {{}}};
        for (const auto& [inner, enclosing] : e.steps) f.steps.emplace_back(inner, at + enclosing);
        for (uint32_t x : e.offsets) f.instances.front().push_back(at + x);
        PUT_FOODER_ENTRY(entries, f);
        ++count;
      }
    }
    EXPECT_EQ(o.register_count(), count);
    o.write_fooder();
    const std::size_t fooder = at + tc.size;
    EXPECT_EQ(o.bytes.substr(fooder + 13), entries);

    ASSERT_TRUE(READ_PTX(o.bytes));
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
    int ok = 0;
    for (const std::string& l : ui.log_lines) {
      if (l.size() >= 2 && l.compare(l.size() - 2, 2, "ok") == 0) ++ok;
      EXPECT_EQ(l.find(" sub"), std::string::npos) << l;
      EXPECT_EQ(l.find("force"), std::string::npos) << l;
    }
    std::size_t listed = 0;
    for (const auto& [off, type] : tc.registered) listed += HAS_SIDE_STREAM(type) ? 0 : 1;
    for (const Entry& e : tc.side) listed += e.offsets.size();
    EXPECT_EQ(ok, static_cast<int>(listed));
    EXPECT_TRUE(logged(ui.log_lines, "Fooder List: " + std::to_string(count) + " (" +
                                         std::to_string(tc.registered.size()) + " main chunks)"));
  }
}

// The grooves of the template after 0x2025 keep their two entries, the
// second with both inner chunks in one instance.
TEST_F(PtxBusWrite, GroovesKeepTheirTwoEntries) {
  PtxSave s;
  s.img.zeros(100);
  WRITE_RAWDATA_01(s);
  std::string want;
  PUT_FOODER_ENTRY(want, FooderEntry{0x1040, 0, 0, {}, {{258}}});
  PUT_FOODER_ENTRY(want, FooderEntry{0x1040, 0, 0, {{0x1041, 258}, {0x1042, 685}}, {{718, 884}}});
  EXPECT_EQ(s.img.side(0x1040), want);
  EXPECT_EQ(s.img.register_count(), 15);
}

// ---- a written session read back ---------------------------------------------------------------

TEST_F(PtxBusWrite, WrittenSessionReadsBackWithItsOneBus) {
  SAMPLERATE = 48000;
  FRAMERATE = 25;
  PROJECT_BITRATE = 24;
  PTX_FIX_KEY(0);
  track("Dialog");
  track("Music", "AUDIO", "stereo");
  const PtxWriteResult w = SAVE_PTX();
  ASSERT_TRUE(w.image.has_value()) << w.reason;
  RESET_VARIABLEN();
  ASSERT_TRUE(READ_PTX(*w.image));
  const auto bs = busses();
  ASSERT_EQ(bs.size(), 1u);
  EXPECT_EQ(bs[0]->NAME, "BUS");
  EXPECT_EQ(bs[0]->FORMAT, "stereo");
  EXPECT_EQ(bs[0]->CHANNELINDEX, 1);
  EXPECT_EQ(bs[0]->INID, 1001);
  EXPECT_EQ(bs[0]->OUTID, 1001);
  EXPECT_EQ(BUSID, 1001);
  const auto ts = tracks();
  ASSERT_FALSE(ts.empty());
  EXPECT_EQ(ts.back()->NAME, "BUS");
  EXPECT_EQ(ts.back()->TYP, "GROUP");
  EXPECT_EQ(ts.back()->FORMAT, "stereo");
  EXPECT_TRUE(logged(ui.log_lines, "I/O Inputs: 0"));
  EXPECT_EQ(MESSAGE_COUNT(), 0);
  EXPECT_TRUE(ui.boxes.empty());
}

}  // namespace
