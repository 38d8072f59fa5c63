// PTX region groups: the claims of the region names (placed and unplaced
// regions, two unplaced ones, group numbers past the count, a huge
// count), the expansion of a placed group onto its track with the copy
// track, the renaming of region clips with and without a clip source, a
// second names chunk, and the written chunks 0x2428, RAWDATA_2E24 with its
// side streams, 0x2424 and 0x2426, read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/protools/ptx_internal.h"
#include "formats/protools/ptx_read.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/pruefen.h"
#include "support/collected_messages.h"
#include "support/list_check.h"
#include "ptx_builder.h"
#include "ptx_fixture.h"
#include "ptx_lists_builder.h"

using namespace model;
using namespace protools;
using namespace testing_support;

namespace {

constexpr int64_t S = 48000;
constexpr uint64_t kOrigin = 1000000000000ULL;

std::vector<EVENTZEIGER> list_of(EVENTZEIGER head) {
  std::vector<EVENTZEIGER> v;
  for (EVENTZEIGER e = head; e != nullptr; e = e->NEXT) v.push_back(e);
  return v;
}

PtxBytes names_chunk(const std::vector<std::pair<uint32_t, std::string>>& names, uint32_t count = UINT32_MAX) {
  std::vector<PtxBytes> entries;
  for (const auto& [g, name] : names) {
    PtxBytes e;
    e.u32(g).str(name).u8(0).u8(0).u8(0);
    PtxBytes c;
    c.chunk(0x2423, e);
    entries.push_back(c);
  }
  return PtxListChunk(0x2424, entries, count);
}

PtxBytes source_chunk(const std::vector<PtxBytes>& playlists) {
  const PtxBytes list = PtxListChunk(0x1054, playlists);
  PtxBytes c;
  c.chunk(0x2428, list);
  return c;
}

class PtxRegionGroups : public PtxTest {
 protected:
  // Track "T": clip A at 0, the region "Grp" (number 0, source 20 s) at
  // 20 s, clip B at 40 s; an unplaced region "Other" (number 1).
  // With b_damaged, B's entry head has lost its 'Z'.
  static PtxBytes session(const PtxBytes& tail, bool b_damaged = false) {
    PtxClipEntry a, b, c;
    a.name = "A";
    a.length = S;
    b.name = "B";
    b.start = S;
    b.length = S;
    c.name = "C";
    c.start = 2 * S;
    c.length = S;
    PtxBytes s;
    s.raw(PtxTrackConfig({{0, "T", 0}}).bytes());
    std::string b_entry = PtxAudioClip(b).bytes();
    if (b_damaged) b_entry[0] = 'Y';
    PtxBytes damaged;
    damaged.raw(b_entry);
    s.raw(PtxListChunk(0x262a, {PtxAudioClip(a), damaged, PtxAudioClip(c)}).bytes());
    s.raw(PtxListChunk(0x262c, {PtxRegion("Grp", 3 * S, 20 * S, 0), PtxRegion("Other", S, 0, 1)}).bytes());
    s.raw(PtxListChunk(0x1054, {PtxPlaylist("T", {{0, 0, 3, 0}, {0, 20 * S, 3, 0, 1}, {1, 40 * S, 3, 0}})}).bytes());
    s.raw(PtxListChunk(0x1015, {PtxActive("T", 0, {0})}).bytes());
    s.raw(tail.bytes());
    return s;
  }
  static PtxBytes group_playlist() {
    return PtxPlaylist("GroupPL", {{0, kOrigin, 3, 0}, {1, kOrigin + S, 3, 0}, {2, kOrigin + 2 * S, 3, 0}});
  }
};

TEST_F(PtxRegionGroups, APlacedGroupIsExpandedOntoItsTrack) {
  PtxBytes tail;
  tail.raw(source_chunk({group_playlist()}).bytes()).raw(names_chunk({{0, "Group \"Name\""}, {1, "Other Name"}}).bytes());
  ASSERT_TRUE(READ_PTX(PtxFile(session(tail))));
  EXPECT_TRUE(box_texts().empty());
  SORTIERE_EVENTS();
  const auto ts = tracks();
  ASSERT_EQ(ts.size(), 2u);
  const auto c = list_of(ts[0]->CLIPLISTE);
  EXPECT_TRUE(ListIntact(ts[0]->CLIPLISTE, 5));
  ASSERT_EQ(c.size(), 5u);
  const std::vector<std::string> names = {"A", "A", "B", "C", "B"};
  const std::vector<int64_t> starts = {0, 20 * S, 21 * S, 22 * S, 40 * S};
  for (std::size_t i = 0; i < c.size(); ++i) {
    EXPECT_EQ(c[i]->NAME, names[i]) << i;
    EXPECT_EQ(c[i]->PLAYIN, starts[i]) << i;
    EXPECT_EQ(c[i]->TYP, "AUDIO") << i;
  }
  EXPECT_EQ(c[2]->RECIN, S);
  EXPECT_EQ(c[2]->DATEIID, 1);
  TRACKZEIGER nt = ts[1];
  EXPECT_EQ(nt->NAME, "T Grp");
  EXPECT_EQ(nt->MUTE, 1);
  EXPECT_EQ(nt->INACTIVE, 1);
  EXPECT_EQ(nt->FORMAT, "mono");
  EXPECT_EQ(nt->PLAYLISTCLIPS, 3);
  ASSERT_NE(nt->CLIPLISTE, nullptr);
  EXPECT_EQ(nt->CLIPLISTE->TYP, "REGION");
  EXPECT_EQ(nt->CLIPLISTE->NAME, "Group 'Name'") << "renamed by its region's name entry";
  EXPECT_EQ(nt->CLIPLISTE->DATEIID, -1);
  const auto regions = list_of(ANFANGPTXREGIONZEIGER);
  ASSERT_EQ(regions.size(), 2u);
  EXPECT_EQ(regions[0]->extra().EVENTID, 0);
  EXPECT_EQ(regions[0]->extra().CLIPID, 0);
  EXPECT_EQ(regions[0]->ORIGNAME, "Group 'Name'");
  EXPECT_EQ(regions[1]->extra().EVENTID, 1) << "an unplaced region keeps its tentative claim";
  EXPECT_EQ(regions[1]->MULTICHANNEL, 1);
  EXPECT_EQ(regions[1]->ORIGNAME, "Other Name");
}

// A member whose clip entry cannot be read is left out of the group and
// told, as its placement on the track is; the members after it keep their
// entries.
TEST_F(PtxRegionGroups, AMemberWhoseEntryCannotBeReadIsTold) {
  PtxBytes tail;
  tail.raw(source_chunk({group_playlist()}).bytes()).raw(names_chunk({{0, "Grp"}, {1, "Other"}}).bytes());
  SAMPLERATE = 48000;
  ASSERT_TRUE(READ_PTX(PtxFile(session(tail, true))));
  SORTIERE_EVENTS();
  const auto c = list_of(tracks()[0]->CLIPLISTE);
  std::vector<std::pair<std::string, int64_t>> placed;
  for (EVENTZEIGER e : c) placed.emplace_back(e->NAME, e->PLAYIN);
  EXPECT_EQ(placed, (std::vector<std::pair<std::string, int64_t>>{{"A", 0}, {"A", 20 * S}, {"C", 22 * S}}));
  EXPECT_EQ(COLLECTED_MESSAGES(),
            (std::vector<std::string>{
                "Loading: PTX: Audio Clips: entry 2 of 3 cannot be read; it is left out",
                "Loading: T: the clip at 00:00:40:00 plays entry 2 of the Audio Clips, which cannot be read; it is "
                "left out",
                "Loading: T Grp: the clip at 00:00:21:00 plays entry 2 of the Audio Clips, which cannot be read; it "
                "is left out"}));
}

TEST_F(PtxRegionGroups, NamesWithoutClipSourceOnlyRename) {
  ASSERT_TRUE(READ_PTX(PtxFile(session(names_chunk({{0, "Named"}, {1, "Other"}})))));
  const auto ts = tracks();
  ASSERT_EQ(ts.size(), 1u);
  const auto c = list_of(ts[0]->CLIPLISTE);
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[1]->TYP, "REGION");
  EXPECT_EQ(c[1]->NAME, "Named");
}

// A second names chunk renames again but expands nothing.
TEST_F(PtxRegionGroups, ASecondNamesChunk) {
  PtxBytes tail;
  tail.raw(source_chunk({group_playlist()}).bytes());
  tail.raw(names_chunk({{0, "First"}, {1, "x"}}).bytes()).raw(names_chunk({{0, "Second"}, {1, "y"}}).bytes());
  ASSERT_TRUE(READ_PTX(PtxFile(session(tail))));
  const auto ts = tracks();
  ASSERT_EQ(ts.size(), 2u);
  EXPECT_EQ(list_of(ts[0]->CLIPLISTE).size(), 5u);
  EXPECT_EQ(ts[1]->CLIPLISTE->NAME, "Second");
}

TEST_F(PtxRegionGroups, Claims) {
  // Regions 0 and 1 carry the number 0 (the first unplaced, the second
  // placed); regions 2 and 3 the number 1, both unplaced.
  PtxBytes s;
  s.raw(PtxTrackConfig({{0, "T", 0}}).bytes());
  s.raw(PtxListChunk(0x262c, {PtxRegion("U", S, 0, 0), PtxRegion("P", S, 0, 0), PtxRegion("U2", S, 0, 1),
                              PtxRegion("U3", S, 0, 1), PtxRegion("Far", S, 0, 2)})
            .bytes());
  s.raw(PtxListChunk(0x1054, {PtxPlaylist("T", {{1, 0, 3, 0, 1}})}).bytes());
  s.raw(PtxListChunk(0x1015, {PtxActive("T", 0, {0})}).bytes());
  s.raw(names_chunk({{0, "Zero"}, {1, "One"}, {7, "Beyond"}}).bytes());
  ASSERT_TRUE(READ_PTX(PtxFile(s)));
  const auto r = list_of(ANFANGPTXREGIONZEIGER);
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0]->extra().EVENTID, -1) << "the unplaced claim is released";
  EXPECT_EQ(r[0]->MULTICHANNEL, 0);
  EXPECT_EQ(r[1]->extra().EVENTID, 0);
  EXPECT_EQ(r[1]->ORIGNAME, "Zero");
  EXPECT_EQ(r[2]->extra().EVENTID, 1);
  EXPECT_EQ(r[3]->extra().EVENTID, 1) << "two unplaced regions both keep the claim";
  EXPECT_EQ(r[3]->ORIGNAME, "One");
  EXPECT_EQ(r[4]->extra().EVENTID, -1) << "a group number past the count claims nothing";
  EXPECT_EQ(r[4]->ORIGNAME, "Far");
}

TEST_F(PtxRegionGroups, HugeCountsAndForeignEntries) {
  PtxBytes foreign;
  foreign.chunk_head(0x2423, 2, 'N');
  PtxBytes tail;
  tail.raw(names_chunk({{0, "Named"}}, 0xFFFFFFFFu).bytes());
  tail.raw(PtxListChunk(0x2424, {foreign}, 0xFFFFFFFFu).bytes());
  ASSERT_TRUE(READ_PTX(PtxFile(session(tail))));
  EXPECT_EQ(box_texts(), std::vector<std::string>{"SUB Spurdatenliste wo bin ich?"});
  EXPECT_EQ(list_of(tracks()[0]->CLIPLISTE)[1]->NAME, "Named");
}

// ---- writing ---------------------------------------------------------------------------------

TEST_F(PtxRegionGroups, WrittenChunksAndTheirReadBack) {
  TRACKZEIGER t = track("T");
  for (const char* name : {"R1", "R2"}) {
    EVENTZEIGER c = nullptr;
    APPENDCLIP(t->CLIPLISTE, c);
    c->NAME = name;
    c->TYP = "REGION";
    c->PLAYIN = t->CLIPLISTE == c ? 0 : 10 * S;
    c->PLAYOUT = c->PLAYIN + S;
    c->RECOUT = S;
  }
  ZIELDATEINAME = "C:/Sessions/x.ptx";
  PtxSave s;
  WRITE_CLIP_LISTS(s);
  const std::size_t from = s.img.size();
  WRITE_REGION_GROUPS(s);
  const std::string written = s.img.bytes.substr(from);

  PtxBytes want;
  PtxBytes list;
  list.u32(2);
  for (int i = 0; i < 2; ++i) {
    PtxBytes p;
    p.str("?").u32(0).u8(1);
    list.chunk(0x1052, p, 2);
  }
  PtxBytes source;
  source.chunk(0x1054, list);
  want.chunk(0x2428, source);
  const std::size_t t2e24 = from + want.size();
  want.raw(std::string_view("\x5A\x01\x00\x0F\x00\x00\x00\x2E\x24\x5A\x01\x00\x06\x00\x00\x00\x58\x10\x00\x00\x00\x00"
                            "\x5A\x01\x00\x0F\x00\x00\x00\x30\x24\x5A\x01\x00\x06\x00\x00\x00\x55\x10\x00\x00\x00\x00",
                            44));
  PtxBytes names;
  names.u32(2);
  for (uint32_t i = 0; i < 2; ++i) {
    PtxBytes e;
    e.u32(i).str(i == 0 ? "R1" : "R2").zeros(3);
    names.chunk(0x2423, e);
  }
  want.chunk(0x2424, names);
  PtxBytes mapping;
  mapping.u32(2);
  for (uint32_t i = 0; i < 2; ++i) {
    PtxBytes e;
    e.u8(1).u32(0).u32(i).u32(3).str("C:/").str("Sessions").str("x.ptx").u32(0).zeros(6);
    mapping.chunk(0x2425, e);
  }
  want.chunk(0x2426, mapping);
  EXPECT_EQ(written, want.bytes());

  // The side streams of the template, as typed.
  auto side = [&](uint16_t type, uint16_t inner, uint32_t at) {
    PtxBytes b;
    b.u32(1).u16(type).u32(0xFFFFFFFFu).u8(0).u32(0).u32(1).raw(std::string_view("\x01\x04\x00\x01\x00", 5)).u32(at).zeros(6);
    b.u32(2).u16(type).u32(0xFFFFFFFFu).u8(0).u32(0).u16(inner).u32(at);
    b.raw(std::string_view("\x01\x00\x00\x00\x00\x01\x00\x00\x00\x01\x04\x00\x01\x00", 14)).u32(at + 9).zeros(6);
    return b.bytes();
  };
  EXPECT_EQ(s.img.side(0x242e), side(0x242e, 0x1058, static_cast<uint32_t>(t2e24)));
  EXPECT_EQ(s.img.side(0x2430), side(0x2430, 0x1055, static_cast<uint32_t>(t2e24 + 22)));

  // Read back: every region named by its own entry, no group expanded.
  PtxBytes chunks;
  chunks.raw(PtxTrackConfig({{0, "T", 0}}).bytes());
  chunks.raw(s.img.bytes);
  chunks.raw(PtxListChunk(0x1054, {PtxPlaylist("T", {{0, 0, 3, 0, 1}, {1, 10 * S, 3, 0, 1}})}).bytes());
  chunks.raw(PtxListChunk(0x1015, {PtxActive("T", 0, {0})}).bytes());
  // The region chunks after the playlists, as in a written file.
  std::string all = chunks.bytes();
  const std::string regions = all.substr(all.find(written.substr(0, 9)), written.size());
  all.erase(all.find(written.substr(0, 9)), written.size());
  PtxBytes file;
  file.raw(all).raw(regions);
  RESET_VARIABLEN();
  ASSERT_TRUE(READ_PTX(PtxFile(file)));
  EXPECT_TRUE(box_texts().empty());
  const auto ts = tracks();
  ASSERT_EQ(ts.size(), 1u);
  const auto c = list_of(ts[0]->CLIPLISTE);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0]->NAME, "R1");
  EXPECT_EQ(c[1]->NAME, "R2");
  const auto r = list_of(ANFANGPTXREGIONZEIGER);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1]->extra().EVENTID, 1) << "group number = region number";
}

// The definition lookups of the playlists and region groups give, for a
// value of a field, the first record a walk from the head finds: on the
// dense numbers the readers give (a table indexed by the number) and on
// any others (a sorted copy), with repeated values and values no record
// has.
TEST(PtxFirstBy, FindsWhatAWalkFindsFirst) {
  const std::vector<std::vector<int64_t>> cases = {
      {0, 1, 2, 3},
      {3, 1, 1, 0, 2, 3},
      {5, -2, 5, 1000000, -2, 7},
      {int64_t{1} << 40, 0, int64_t{1} << 40},
      {},
  };
  for (const auto& values : cases) {
    RESET_VARIABLEN();
    EVENTZEIGER head = nullptr;
    for (const int64_t v : values) {
      EVENTZEIGER e = nullptr;
      APPENDCLIP(head, e);
      e->DATEIID = v;
      e->CLIPINDEX = static_cast<int32_t>(v);
    }
    const PtxFirstBy<int64_t> by_file(head, &eventliste::DATEIID);
    const PtxFirstBy<int64_t> by_index(head, &eventliste::CLIPINDEX);
    std::vector<int64_t> probes = values;
    for (const int64_t extra : {int64_t{-1}, int64_t{4}, int64_t{6}, int64_t{999999}, (int64_t{1} << 40) + 1})
      probes.push_back(extra);
    for (const int64_t k : probes) {
      EVENTZEIGER walk = head;
      while (walk != nullptr && walk->DATEIID != k) walk = walk->NEXT;
      EXPECT_EQ(by_file.find(k), walk) << k;
      EVENTZEIGER walk_index = head;
      while (walk_index != nullptr && walk_index->CLIPINDEX != static_cast<int32_t>(k)) walk_index = walk_index->NEXT;
      if (k == static_cast<int32_t>(k)) {
        EXPECT_EQ(by_index.find(k), walk_index) << k;
      }
    }
  }
  RESET_VARIABLEN();
}

}  // namespace
