// The PTX playlists and active playlists, and the resolution after the
// walk: the placement cases (crossfades that fit and that do not, the
// mode-1 push, the trim, fades without clips), the active-playlist cases
// (stereo entries, both creation cases, a second entry for a track with
// clips, a playlist played twice), video elements, bad input, the golden
// bytes of elements and active-playlist entries, RESET_LOADEDPTXLISTE, and
// round trips of written sessions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/protools/ptx_internal.h"
#include "formats/protools/ptx_read.h"
#include "formats/protools/ptx_write.h"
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

std::vector<EVENTZEIGER> clips_of(TRACKZEIGER t) {
  std::vector<EVENTZEIGER> v;
  for (EVENTZEIGER e = t->CLIPLISTE; e != nullptr; e = e->NEXT) v.push_back(e);
  return v;
}

TRACKZEIGER named(const std::string& name, int nth = 0) {
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
    if (t->NAME == name && nth-- == 0) return t;
  return nullptr;
}

template <class T>
int list_size(T* head) {
  int n = 0;
  for (; head != nullptr; head = head->NEXT) ++n;
  return n;
}

uint32_t bits(float f) {
  uint32_t u = 0;
  std::memcpy(&u, &f, 4);
  return u;
}

class PtxPlaylists : public PtxTest {
 protected:
  // The counter runs on over loads; each case counts from 0.
  void SetUp() override {
    PtxTest::SetUp();
    FADEANZAHL = 0;
  }
  // Clip definitions {start, length} numbered 0, 1, ... on file 0.
  static PtxBytes defs(const std::vector<std::pair<uint64_t, uint64_t>>& d) {
    std::vector<PtxBytes> entries;
    int i = 0;
    for (const auto& [start, length] : d) {
      PtxClipEntry e;
      e.name = "Def" + std::to_string(i++);
      e.start = start;
      e.length = length;
      entries.push_back(PtxAudioClip(e));
    }
    return PtxListChunk(0x262a, entries);
  }
  static PtxBytes fade(uint8_t kind, uint32_t offset, uint32_t length) {
    PtxFadeEntry f;
    f.kind = kind;
    f.offset = offset;
    f.length = length;
    return PtxFade(f);
  }
  // One mono track "T" playing playlist 0.
  static PtxBytes mono_session(const PtxBytes& lists, const std::vector<PtxPlace>& elements) {
    PtxBytes b;
    b.raw(PtxTrackConfig({{0, "T", 0}}).bytes()).raw(lists.bytes());
    b.raw(PtxListChunk(0x1054, {PtxPlaylist("T", elements)}).bytes());
    b.raw(PtxListChunk(0x1015, {PtxActive("T", 0, {0})}).bytes());
    return b;
  }
};

// ---- placements ------------------------------------------------------------------------------

TEST_F(PtxPlaylists, CrossfadeThatFits) {
  PtxBytes lists;
  lists.raw(defs({{0, 10 * S}, {2 * S, 5 * S}}).bytes()).raw(PtxListChunk(0x2630, {fade(1, S / 2, S)}).bytes());
  ASSERT_TRUE(READ_PTX(PtxFile(mono_session(
      lists, {{0, 0, 3, 0}, {0, 10 * S - S / 2, 1, 1}, {1, 10 * S, 3, 0}}))));
  const auto c = clips_of(named("T"));
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0]->PLAYOUT, 10 * S + S / 2);
  EXPECT_EQ(c[0]->RECOUT, 10 * S + S / 2);
  EXPECT_EQ(c[0]->FADEOUT, S);
  EXPECT_EQ(c[1]->PLAYIN, 10 * S - S / 2);
  EXPECT_EQ(c[1]->RECIN, 2 * S - S / 2);
  EXPECT_EQ(c[1]->PLAYOUT, 15 * S);
  EXPECT_EQ(c[1]->FADEIN, S);
  EXPECT_EQ(FADEANZAHL, 1);
  EXPECT_EQ(FADEOUTS, 1);
  EXPECT_EQ(COLLECTED_MESSAGES(), std::vector<std::string>{});
  EXPECT_EQ(c[0]->TYP, "AUDIO");
  EXPECT_EQ(c[0]->DATEIID, 1) << "the file number + 1";
  EXPECT_EQ(c[0]->CLIPINDEX, 1);
  EXPECT_EQ(c[1]->CLIPINDEX, 2);
}

TEST_F(PtxPlaylists, CrossfadeThatDoesNotFitTheNextSource) {
  PtxBytes lists;
  lists.raw(defs({{0, 10 * S}, {S / 5, 5 * S}}).bytes()).raw(PtxListChunk(0x2630, {fade(1, S / 2, S)}).bytes());
  SAMPLERATE = 48000;
  FRAMERATE = 25;
  ASSERT_TRUE(READ_PTX(PtxFile(mono_session(
      lists, {{0, 0, 3, 0}, {0, 10 * S - S / 2, 1, 1}, {1, 10 * S, 3, 0}}))));
  const auto c = clips_of(named("T"));
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[1]->PLAYIN, 10 * S);
  EXPECT_EQ(c[1]->RECIN, S / 5);
  EXPECT_EQ(c[1]->FADEIN, S);
  const auto m = COLLECTED_MESSAGES();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].rfind("Loading: Force Fade Data T 1 ", 0), 0u) << m[0];
  EXPECT_NE(m[0].find(" 00:00:10:00 48000"), std::string::npos) << m[0];
}

TEST_F(PtxPlaylists, CrossfadeOffsetPastThePreviousClip) {
  PtxBytes lists;
  lists.raw(defs({{0, S / 4}, {2 * S, 5 * S}}).bytes()).raw(PtxListChunk(0x2630, {fade(1, S / 2, S)}).bytes());
  ASSERT_TRUE(READ_PTX(PtxFile(mono_session(lists, {{0, 0, 3, 0}, {0, S / 4, 1, 1}, {1, S / 2, 3, 0}}))));
  const auto c = clips_of(named("T"));
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0]->FADEOUT, S) << "the fade is applied all the same";
  const auto m = COLLECTED_MESSAGES();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_NE(m[0].find(" 48000 24000"), std::string::npos) << m[0];
}

TEST_F(PtxPlaylists, ModeOnePushAndTrim) {
  // A clip after a mode-1 placement it overlaps starts at its end; a clip
  // 2 s before its predecessor's end with a 0.5 s fade-in cuts it back.
  PtxBytes lists;
  lists.raw(defs({{0, 10 * S}, {0, 10 * S}}).bytes()).raw(PtxListChunk(0x2630, {fade(3, 0, S / 2)}).bytes());
  ASSERT_TRUE(READ_PTX(PtxFile(mono_session(
      lists, {{0, 0, 1, 0}, {1, 8 * S, 3, 0}, {0, 20 * S, 3, 0}, {0, 28 * S, 1, 1}, {1, 28 * S, 3, 0}}))));
  const auto c = clips_of(named("T"));
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[1]->PLAYIN, 10 * S);
  EXPECT_EQ(c[1]->RECIN, 2 * S);
  EXPECT_EQ(c[1]->PLAYOUT, 18 * S);
  EXPECT_EQ(c[2]->PLAYOUT, 28 * S + S / 2) << "1.5 s before its old end";
  EXPECT_EQ(c[2]->RECOUT, 8 * S + S / 2);
  EXPECT_EQ(c[3]->FADEIN, S / 2);
  EXPECT_EQ(FADEANZAHL, 1);
}

// Placements of a tick-based track carry bit 62 and 10^12 + ticks below:
// the file gives no tempo that turns ticks into time, so the clips keep
// their order and their length one after another from the start, none ends
// before it starts and the session's end stays where the other tracks put
// it; each track that holds such placements is told once, with its clips.
// A placement of an ordinary track is read in all its 64 bits.
TEST_F(PtxPlaylists, TickBasedPlacementsKeepTheirOrderAndLengthAndTellTheirTrack) {
  constexpr uint64_t kTicks = uint64_t{1} << 62;
  auto flagged = [](uint64_t ticks) { return kTicks + 1000000000000ull + ticks; };
  const uint64_t beyond32 = (uint64_t{1} << 32) + 5 * S;  // past 24 hours at 48 kHz
  PtxBytes b;
  b.raw(PtxTrackConfig({{0, "Sample", 0}, {0, "Music", 1}}).bytes()).raw(defs({{0, S}, {S, 2 * S}}).bytes());
  // The second Music element's low 32 bits lie below the first's: read by
  // them, it would wrap to before it.
  b.raw(PtxListChunk(0x1054, {PtxPlaylist("Sample", {{0, 5 * S, 3, 0}, {1, beyond32, 3, 0}}),
                              PtxPlaylist("Music.L", {{0, flagged(0xFFFFFFFFull - S), 3, 0},
                                                      {1, flagged(0xFFFFFFFFull + 10 * S), 3, 0}}),
                              PtxPlaylist("Music.R", {{1, flagged(960), 3, 0}})})
            .bytes());
  b.raw(PtxListChunk(0x1015, {PtxActive("Sample", 0, {0}), PtxActive("Music", 1, {1, 2})}).bytes());
  ASSERT_TRUE(READ_PTX(PtxFile(b)));

  struct Case {
    TRACKZEIGER track;
    std::vector<std::pair<int64_t, int64_t>> clips;  // {PLAYIN, length}
  };
  const std::vector<Case> cases = {
      {named("Sample"), {{5 * S, S}, {static_cast<int64_t>(beyond32), 2 * S}}},
      {named("Music"), {{0, S}, {S, 2 * S}}},
      {named("Music", 1), {{0, 2 * S}}},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.track, nullptr);
    std::vector<std::pair<int64_t, int64_t>> got;
    for (EVENTZEIGER e : clips_of(c.track)) got.push_back({e->PLAYIN, e->PLAYOUT - e->PLAYIN});
    EXPECT_EQ(got, c.clips) << c.track->NAME;
  }
  EXPECT_EQ(COLLECTED_MESSAGES(),
            std::vector<std::string>{"This track is based on ticks: Music (its clips kept in their order from the "
                                     "start: Def0, Def1)"});
}

// A tick-based track alone: its clips end where the last one ends, not
// hours out.
TEST_F(PtxPlaylists, TickBasedTrackLeavesTheSessionEndWhereItsClipsEnd) {
  constexpr uint64_t kTicks = uint64_t{1} << 62;
  PtxBytes b;
  b.raw(PtxTrackConfig({{0, "Music", 0}}).bytes()).raw(defs({{0, S}, {S, 2 * S}}).bytes());
  b.raw(PtxListChunk(0x1054, {PtxPlaylist("Music", {{0, kTicks + 1000000000000ull + 4000000000ull, 3, 0},
                                                    {1, kTicks + 1000000000000ull + 4300000000ull, 3, 0}})})
            .bytes());
  b.raw(PtxListChunk(0x1015, {PtxActive("Music", 0, {0})}).bytes());
  ASSERT_TRUE(READ_PTX(PtxFile(b)));
  const auto c = clips_of(named("Music"));
  ASSERT_EQ(c.size(), 2u);
  for (EVENTZEIGER e : c) EXPECT_GT(e->PLAYOUT, e->PLAYIN);
  EXPECT_EQ(c[1]->PLAYOUT, 3 * S);
  EXPECT_LE(PROJENDE, 3 * S);
}

// Numbers that name nothing place nothing, and each is told with its
// playlist and place: a damaged number is never taken for nothing.
TEST_F(PtxPlaylists, NumbersThatNameNothingPlaceNothingAndAreTold) {
  PtxBytes lists;
  lists.raw(defs({{0, S}}).bytes()).raw(PtxListChunk(0x2630, {fade(2, 0, 100)}).bytes());
  ASSERT_TRUE(READ_PTX(PtxFile(mono_session(
      lists,
      {{0, 10, 1, 1}, {7, 0, 3, 0}, {0, S, 3, 0}, {9, 2 * S, 3, 1}, {99, 0, 3, 0, 1}, {0, 3 * S, 3, 0, 256}}))));
  const auto c = clips_of(named("T"));
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0]->PLAYIN, S);
  EXPECT_EQ(c[0]->FADEOUT, 0) << "no fade found: nothing pending";
  EXPECT_EQ(c[1]->PLAYIN, 3 * S) << "another program's flag beyond 1 is read as a clip's";
  EXPECT_EQ(REGIONCLIPS, 1);
  EXPECT_EQ(FADEANZAHL, 0) << "a fade before any clip only waits";
  EXPECT_EQ(COLLECTED_MESSAGES(),
            (std::vector<std::string>{
                "Loading: T: the fade at 00:00:00:00 (fade 1) follows no clip; its fade-out is left out",
                "Loading: T: the clip at 00:00:00:00 plays entry 8 of the Audio Clips, which the list does not hold; "
                "it is left out",
                "Loading: T: the fade at 00:00:02:04 names fade 10, which the fade list does not hold; it is left out",
                "Loading: T: the clip at 00:00:00:00 plays entry 100 of the Regions, which the list does not hold; it "
                "is left out",
                "Loading: T: element 6 of 6 (after 00:00:00:00) has a region flag of 256; it is read as a clip's"}));
}

TEST_F(PtxPlaylists, BadElementsGiveTheirBoxes) {
  PtxBytes bad_element;
  bad_element.chunk_head(0x1050, 2, 'E');
  PtxBytes inner;
  inner.chunk_head(0x104f, 2, 'F', 8).u8(0);
  PtxBytes bad_placement;
  bad_placement.chunk(0x1050, inner);
  PtxBytes body;
  body.str("T").u32(2).raw(PtxElement({0, 0, 3, 0}).bytes()).raw(bad_placement.bytes()).u8(1);
  PtxBytes pl;
  pl.chunk(0x1052, body, 2);
  PtxBytes body2;
  body2.str("U").u32(2).raw(bad_element.bytes()).raw(PtxElement({0, S, 3, 0}).bytes()).u8(1);
  pl.chunk(0x1052, body2, 2);
  PtxBytes b;
  b.raw(PtxTrackConfig({{0, "T", 0}}).bytes()).raw(defs({{0, S}}).bytes());
  PtxBytes bad_playlist;
  bad_playlist.chunk_head(0x1052, 2, 'P');
  b.raw(PtxListChunk(0x1054, {pl}, 2).bytes());
  b.raw(PtxListChunk(0x1054, {bad_playlist}).bytes());
  b.raw(PtxListChunk(0x1015, {PtxActive("T", 0, {0})}).bytes());
  ASSERT_TRUE(READ_PTX(PtxFile(b)));
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"SUB3 wo bin ich?", "SUB2 wo bin ich?", "SUB Spurdatenliste wo bin ich?"}));
  EXPECT_EQ(clips_of(named("T")).size(), 1u);
}

// ---- active playlists ----------------------------------------------------------------------

TEST_F(PtxPlaylists, StereoEntryAndTheCreationCases) {
  PtxBytes b;
  b.raw(PtxTrackConfig({{0, "Stereo", 1}, {0, "Full", 0}}).bytes()).raw(defs({{0, S}, {S, S}, {2 * S, S}}).bytes());
  b.raw(PtxListChunk(0x1054, {PtxPlaylist("L", {{0, 0, 3, 0}}), PtxPlaylist("R", {{1, 0, 3, 0}}),
                              PtxPlaylist("N", {{2, 0, 3, 0}}), PtxPlaylist("G", {{2, S, 3, 0}}),
                              PtxPlaylist("F1", {{0, 5 * S, 3, 0}}), PtxPlaylist("F2", {{1, 5 * S, 3, 0}})})
            .bytes());
  b.raw(PtxListChunk(0x1015, {PtxActive("Stereo", 1, {0, 1}), PtxActive("New", 0, {2}, 0, 0, 0),
                              PtxActive("Ghost", 0, {3}), PtxActive("Full", 0, {4}), PtxActive("Full", 0, {5})})
            .bytes());
  ASSERT_TRUE(READ_PTX(PtxFile(b)));
  TRACKZEIGER l = named("Stereo"), r = named("Stereo", 1);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(clips_of(l).size(), 1u);
  EXPECT_EQ(clips_of(l)[0]->RECIN, 0);
  ASSERT_EQ(clips_of(r).size(), 1u);
  EXPECT_EQ(clips_of(r)[0]->RECIN, S) << "the second channel plays the playlist it names";

  TRACKZEIGER n = named("New");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->TYP, "AUDIO");
  EXPECT_EQ(n->MUTE, 0);
  EXPECT_EQ(n->INACTIVE, 0);
  ASSERT_EQ(clips_of(n).size(), 1u);

  TRACKZEIGER g = named("Ghost");
  ASSERT_NE(g, nullptr) << "named like the playlist, which takes the entry's name";
  EXPECT_EQ(g->MUTE, 1);
  EXPECT_EQ(g->INACTIVE, 1);
  EXPECT_EQ(g->FORMAT, "mono");
  EXPECT_EQ(clips_of(g).size(), 1u);

  TRACKZEIGER f = named("Full"), extra = named("Full", 1);
  ASSERT_NE(extra, nullptr) << "a second entry for a track with clips";
  EXPECT_EQ(clips_of(f)[0]->PLAYIN, 5 * S);
  EXPECT_EQ(clips_of(f)[0]->RECIN, 0);
  EXPECT_EQ(extra->INACTIVE, 1);
  EXPECT_EQ(clips_of(extra)[0]->RECIN, S);
  EXPECT_EQ(TRACKANZAHL, 6);
}

TEST_F(PtxPlaylists, HugeChannelCountsStopAtTheEntry) {
  PtxBytes b;
  b.raw(PtxTrackConfig({{0, "T", 0}}).bytes()).raw(defs({{0, S}}).bytes());
  b.raw(PtxListChunk(0x1054, {PtxPlaylist("T", {{0, 0, 3, 0}})}).bytes());
  b.raw(PtxListChunk(0x1015, {PtxActive("T", 0, {0}, 0, 0, 0, 0xFFFFFFFFu), PtxActive("T", 0, {0})}, 0xFFFFFFFFu)
            .bytes());
  ASSERT_TRUE(READ_PTX(PtxFile(b)));
  EXPECT_LE(TRACKANZAHL, 4);
  EXPECT_EQ(clips_of(named("T")).size(), 1u);
}

// A playlist played by two tracks: each has clips of its own, and the
// steps after a load keep every clip of both.
TEST_F(PtxPlaylists, APlaylistPlayedTwiceIsCopied) {
  PtxBytes b;
  b.raw(PtxTrackConfig({{0, "A", 0}, {0, "B", 0}}).bytes()).raw(defs({{0, S}, {0, 2 * S}}).bytes());
  b.raw(PtxListChunk(0x1054, {PtxPlaylist("P", {{1, 5 * S, 3, 0}, {0, 0, 3, 0}, {0, 2 * S, 3, 0}})}).bytes());
  b.raw(PtxListChunk(0x1015, {PtxActive("A", 0, {0}), PtxActive("B", 0, {0})}).bytes());
  ASSERT_TRUE(READ_PTX(PtxFile(b)));
  TRACKZEIGER a = named("A"), bt = named("B");
  ASSERT_EQ(clips_of(a).size(), 3u);
  ASSERT_EQ(clips_of(bt).size(), 3u);
  EXPECT_NE(a->CLIPLISTE, bt->CLIPLISTE);
  EXPECT_EQ(ANFANGPLAYLISTZEIGER->CLIPLISTE, nullptr) << "the playlist let its list go";
  SORTIERE_EVENTS();
  EDIT_CLEAR = 1;
  CLEAR_EVENTS();
  for (TRACKZEIGER t : {a, bt}) {
    EXPECT_TRUE(ListIntact(t->CLIPLISTE, 3)) << t->NAME;
    EXPECT_EQ(t->CLIPLISTE->PLAYIN, 0);
  }
}

// ---- video -----------------------------------------------------------------------------------

TEST_F(PtxPlaylists, VideoElements) {
  PtxClipEntry v;
  v.name = "Pic";
  v.entry_type = 0x262d;
  v.start = 0;
  v.length = 50;
  PtxBytes b;
  b.raw(PtxTrackConfig({{8, "Video", 0}}).bytes()).raw(PtxListChunk(0x262e, {PtxAudioClip(v)}).bytes());
  b.raw(PtxListChunk(0x1055, {PtxPlaylist("Video", {{0, 0, 3}, {0, 25, 3}}, true)}).bytes());
  SAMPLERATE = 48000;
  FRAMERATE = 25;
  ASSERT_TRUE(READ_PTX(PtxFile(b)));
  TRACKZEIGER t = named("Video");
  ASSERT_NE(t, nullptr);
  const auto c = clips_of(t);
  ASSERT_EQ(c.size(), 1u) << "the element at position 0 places nothing";
  EXPECT_EQ(c[0]->TYP, "VIDEO");
  EXPECT_EQ(c[0]->PLAYIN, S);
  EXPECT_EQ(c[0]->PLAYOUT, 3 * S);
  EXPECT_EQ(t->PLAYLISTCLIPS, 2);
}

// A video clip whose entry cannot be read (its head lost its 'Z') is left
// out and told; the next entry keeps its number and its place.
TEST_F(PtxPlaylists, VideoClipsOfEntriesThatCannotBeReadAreTold) {
  PtxClipEntry v;
  v.name = "Pic";
  v.entry_type = 0x262d;
  v.length = 50;
  PtxClipEntry w = v;
  w.name = "Next";
  std::string damaged = PtxAudioClip(v).bytes();
  damaged[0] = 'Y';
  PtxBytes first;
  first.raw(damaged);
  PtxBytes b;
  b.raw(PtxTrackConfig({{8, "Video", 0}}).bytes()).raw(PtxListChunk(0x262e, {first, PtxAudioClip(w)}).bytes());
  b.raw(PtxListChunk(0x1055, {PtxPlaylist("Video", {{0, 25, 3}, {1, 100, 3}}, true)}).bytes());
  SAMPLERATE = 48000;
  FRAMERATE = 25;
  ASSERT_TRUE(READ_PTX(PtxFile(b)));
  const auto c = clips_of(named("Video"));
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0]->NAME, "Next");
  EXPECT_EQ(c[0]->PLAYIN, 4 * S);
  EXPECT_EQ(COLLECTED_MESSAGES(),
            (std::vector<std::string>{"Loading: PTX: Video Clips: entry 1 of 2 cannot be read; it is left out",
                                      "Loading: Video: the clip at 00:00:01:00 plays entry 1 of the Video Clips, "
                                      "which cannot be read; it is left out"}));
}

// ---- golden bytes ---------------------------------------------------------------------------

class PtxPlaylistWriter : public PtxTest {
 protected:
  static EVENTZEIGER clip(TRACKZEIGER t, int64_t playin, int64_t length) {
    EVENTZEIGER c = nullptr;
    APPENDCLIP(t->CLIPLISTE, c);
    c->NAME = "C";
    c->DATEIID = 1;
    c->CHANNEL = 1;
    c->PLAYIN = playin;
    c->PLAYOUT = playin + length;
    c->RECOUT = length;
    return c;
  }
  static PtxBytes placement(uint32_t number, uint64_t position, uint8_t mode, uint32_t region, uint8_t kind,
                            uint8_t mute = 0, uint8_t lock = 0) {
    PtxBytes r;
    r.u8(mute).u8(lock).u32(number).u8(0).u64(position).u8(mode).raw(std::string_view("\xFE\xFF", 2)).u32(region);
    r.raw(std::string_view("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00\x00", 10));
    PtxBytes e;
    e.chunk(0x104f, r, 8).u8(kind);
    PtxBytes out;
    out.chunk(0x1050, e);
    return out;
  }
};

TEST_F(PtxPlaylistWriter, ElementsAndActiveEntries) {
  SELECTED_TRACKS = 2;
  TRACKZEIGER m = track("Mono");
  EVENTZEIGER a = clip(m, 1000, 5000);
  a->ORIGDATEIID = 4;
  a->FADEIN = 100;
  a->set_extra().FADEINID = 0;
  a->FADEOUT = 200;
  a->set_extra().FADEOUTID = 1;
  a->MUTE = "1";
  TRACKZEIGER st = track("Stereo", "AUDIO", "stereo");
  EVENTZEIGER r = clip(st, 0, 10);
  r->TYP = "REGION";
  r->ORIGDATEIID = 2;
  r->LOCK = "1";
  PtxSave s;
  WRITE_PLAYLISTS(s);

  PtxBytes body;
  body.u32(3);
  PtxBytes p0;
  p0.str("Mono").u32(3);
  p0.raw(placement(0, 1000, 1, 0, 1, 1).bytes());
  p0.raw(placement(4, 1000, 3, 0, 0, 1).bytes());
  p0.raw(placement(1, 6000, 3, 0, 1, 1).bytes());
  p0.u8(1);
  body.chunk(0x1052, p0, 2);
  for (uint32_t l = 0; l < 2; ++l) {
    PtxBytes p;
    p.str("Stereo").u32(1).raw(placement(2 + l, 0, 3, 1, 0, 0, 1).bytes()).u8(1);
    body.chunk(0x1052, p, 2);
  }
  PtxBytes want;
  want.chunk(0x1054, body);
  PtxBytes active;
  active.u32(2);
  PtxBytes one;
  one.str("Mono").u8(0).u32(1).u16(0).u32(0).u32(42).u32(1001).u32(1001).u16(0);
  active.chunk(0x1014, one, 3);
  PtxBytes two;
  two.str("Stereo").u8(1).u32(2).u16(1).u16(2).u32(0).u32(42).u32(1002).u32(1002).u16(1);
  active.chunk(0x1014, two, 3);
  want.chunk(0x1015, active);
  PtxBytes none;
  none.u32(0);
  want.chunk(0x1055, none);
  EXPECT_EQ(s.img.bytes, want.bytes());
  EXPECT_EQ(s.group_playlists, (std::vector<uint32_t>{1, 2}));
}

// ---- RESET_LOADEDPTXLISTE ------------------------------------------------------------------

class PtxResolve : public PtxTest {
 protected:
  static EVENTZEIGER clip(TRACKZEIGER t, int64_t playin, int64_t playout, int64_t dateiid) {
    EVENTZEIGER c = nullptr;
    APPENDCLIP(t->CLIPLISTE, c);
    c->PLAYIN = playin;
    c->PLAYOUT = playout;
    c->DATEIID = dateiid;
    c->NAME = "C" + std::to_string(playin);
    return c;
  }
  static AUDIOZEIGER file(int64_t origid, uint8_t channels) {
    AUDIOZEIGER f = nullptr;
    APPENDAUDIOFILE(ANFANG_DATEI_ZEIGER, f);
    f->ID = f->ORIGID = origid;
    f->CHANNELS = channels;
    f->PFAD = "/f" + std::to_string(origid) + ".wav";
    return f;
  }
};

TEST_F(PtxResolve, RangeNumbersAndLinks) {
  track("Empty");
  TRACKZEIGER t = track("T");
  clip(t, 500, 900, 1);
  EVENTZEIGER r = clip(t, 100, 300, 2);
  r->TYP = "REGION";
  r->PFAD = "/x";
  TRACKZEIGER u = track("U");
  clip(u, 200, 1500, 9);
  file(1, 1);
  AUDIOZEIGER orphan = file(-1, 2);  // a file not in the session
  orphan->ORIGID = -1;
  RESET_LOADEDPTXLISTE();
  EXPECT_EQ(PROJSTART, 100) << "a first track without clips does not pin the start";
  EXPECT_EQ(PROJENDE, 1500);
  const auto c = clips_of(t);
  EXPECT_EQ(c[0]->CLIPINDEX, 1);
  EXPECT_EQ(c[1]->CLIPINDEX, 2);
  EXPECT_EQ(clips_of(u)[0]->CLIPINDEX, 1);
  EXPECT_EQ(c[0]->ORIGDATEIID, 1);
  EXPECT_EQ(c[0]->ORIGNAME, c[0]->NAME);
  EXPECT_EQ(c[1]->DATEIID, -1);
  EXPECT_EQ(c[1]->ORIGDATEIID, -1);
  EXPECT_EQ(c[1]->PFAD, "");
  EXPECT_EQ(c[1]->ORIGNAME, "") << "a region matches no file, not even one outside the session";
  EXPECT_FALSE(SPLITPTX) << "the orphan stereo file sets nothing";
}

TEST_F(PtxResolve, SplitAndCombineFlags) {
  struct Case {
    uint8_t channel_index;
    uint8_t channels;
    bool split;
    int32_t combine;
  };
  const std::vector<Case> cases = {{0, 2, true, 0}, {1, 6, true, 1}, {1, 2, false, 0}, {0, 1, false, 0}, {2, 2, false, 1}};
  for (const Case& k : cases) {
    RESET_VARIABLEN();
    TRACKZEIGER t = track("T");
    t->CHANNELINDEX = k.channel_index;
    clip(t, 0, 10, 1);
    file(1, k.channels);
    RESET_LOADEDPTXLISTE();
    EXPECT_EQ(SPLITPTX, k.split) << int(k.channel_index) << " " << int(k.channels);
    EXPECT_EQ(COMBINEMULTIMONO, k.combine) << int(k.channel_index) << " " << int(k.channels);
  }
}

// Two placed clips with one clip-gain number share one point list.
TEST_F(PtxResolve, EnvelopesAreShared) {
  PtxBytes g;
  PtxBytes e;
  PtxBytes body;
  body.u16(0).u32(3).u16(4).u16(2).u32(0).u32(0).u32(bits(0.0f)).u32(100).u32(bits(-6.0f)).u32(200).u32(bits(0.0f));
  e.u8(1).u8(0x46).u8(1).u8(0).u32(static_cast<uint32_t>(body.size())).raw(body.bytes());
  PtxBytes gains;
  gains.u32(1).raw(e.bytes());
  g.chunk(0x2637, gains);
  PtxClipEntry d;
  d.gain_number = 0;
  d.gain_flag = 1;
  PtxBytes b;
  b.raw(PtxTrackConfig({{0, "T", 0}}).bytes()).raw(g.bytes()).raw(PtxListChunk(0x262a, {PtxAudioClip(d)}).bytes());
  b.raw(PtxListChunk(0x1054, {PtxPlaylist("T", {{0, 0, 3, 0}, {0, 5 * S, 3, 0}})}).bytes());
  b.raw(PtxListChunk(0x1015, {PtxActive("T", 0, {0})}).bytes());
  ASSERT_TRUE(READ_PTX(PtxFile(b)));
  const auto c = clips_of(named("T"));
  ASSERT_EQ(c.size(), 2u);
  ASSERT_NE(c[0]->ENVELOPE, nullptr);
  EXPECT_EQ(c[0]->ENVELOPE, c[1]->ENVELOPE);
  EXPECT_EQ(c[0]->ENVELOPEANZAHL, 3);
  EXPECT_EQ(c[0]->GAIN, "0");
}

// A clip's gain lost to damage is told: a clip-gain number the list does
// not hold, and a name part that ends before the number its fields' widths
// put there (a width one byte wider).
TEST_F(PtxResolve, ClipGainsLostToDamageAreTold) {
  PtxBytes body;
  body.u16(0).u32(1).u16(4).u16(0).u32(0).u32(0).u32(bits(-6.0f));
  PtxBytes e;
  e.u8(1).u8(0x46).u8(1).u8(0).u32(static_cast<uint32_t>(body.size())).raw(body.bytes());
  PtxBytes gains;
  gains.u32(1).raw(e.bytes());
  PtxBytes g;
  g.chunk(0x2637, gains);
  PtxClipEntry kept, numbered, cut;
  kept.name = "Kept";
  kept.gain_number = 0;
  numbered.name = "Numbered";
  numbered.gain_number = 5;
  cut.name = "Cut";
  cut.gain_number = 0;
  // The start one byte wider than it is written: the fields read one byte
  // past where the writer put them, and the clip-gain number past the end.
  std::string cut_entry = PtxAudioClip(cut).bytes();
  const std::size_t widths = cut_entry.find(std::string("Cut")) + 3 + 1;
  cut_entry[widths] = static_cast<char>(cut_entry[widths] | 0x01);
  PtxBytes cut_chunk;
  cut_chunk.raw(cut_entry);
  PtxBytes b;
  b.raw(PtxTrackConfig({{0, "T", 0}}).bytes()).raw(g.bytes());
  b.raw(PtxListChunk(0x262a, {PtxAudioClip(kept), PtxAudioClip(numbered), cut_chunk}).bytes());
  b.raw(PtxListChunk(0x1054, {PtxPlaylist("T", {{0, 0, 3, 0}, {1, 2 * S, 3, 0}, {2, 4 * S, 3, 0}})}).bytes());
  b.raw(PtxListChunk(0x1015, {PtxActive("T", 0, {0})}).bytes());
  ASSERT_TRUE(READ_PTX(PtxFile(b)));
  const auto c = clips_of(named("T"));
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0]->GAIN, "-6.00");
  EXPECT_EQ(c[1]->GAIN, "0");
  EXPECT_EQ(c[2]->GAIN, "0");
  EXPECT_EQ(COLLECTED_MESSAGES(),
            (std::vector<std::string>{"Loading: PTX: Audio Clips: entry 3 of 3 ends before the clip-gain number its "
                                      "fields put there; no clip gain is read for it",
                                      "Loading: T: the clip Numbered at 00:00:02:04 names clip gain 6, which the "
                                      "clip-gain list does not hold; its gain is left out"}));
}

// ---- round trips -------------------------------------------------------------------------------

class PtxListRoundTrip : public PtxTest {
 protected:
  void SetUp() override {
    PtxTest::SetUp();
    SAMPLERATE = 48000;
    FRAMERATE = 25;
    PROJECT_BITRATE = 24;
    for (int i = 1; i <= 2; ++i) {
      SAVEZEIGER f = nullptr;
      APPENDAUDIOFILE(ANF_SAVE_ZEIGER, f);
      f->ID = i;
      f->PFAD = "/Volumes/Media/take" + std::to_string(i) + ".wav";
      f->TYP = "AUDIO";
      f->FILE->OFFLINE = 1;
      f->LENGTH = 1000 * S;
    }
    SAVEDAUDIODATEIEN = 2;
    PTX_FIX_KEY(0);
    // The writer's automatic fades are their own subject.
    AUTOFADE = false;
  }
  void TearDown() override {
    AUTOFADE = autofade_;
    PtxTest::TearDown();
  }
  const bool autofade_ = AUTOFADE;
  static EVENTZEIGER clip(TRACKZEIGER t, const std::string& name, int64_t playin, int64_t length, int64_t recin,
                          int64_t file = 1) {
    EVENTZEIGER c = nullptr;
    APPENDCLIP(t->CLIPLISTE, c);
    c->NAME = name;
    c->DATEIID = file;
    c->CHANNEL = 1;
    c->PLAYIN = playin;
    c->PLAYOUT = playin + length;
    c->RECIN = recin;
    c->RECOUT = recin + length;
    return c;
  }
  // The clips as the writer leaves them in the model, then the file read
  // back (clips sorted, as the load command does).
  struct Seen {
    std::string name;
    int64_t playin, playout, recin, fadein, fadeout;
    int32_t in_strength, out_strength;
    std::string gain;
    bool operator==(const Seen&) const = default;
  };
  static std::vector<Seen> seen(TRACKZEIGER t) {
    std::vector<Seen> v;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT)
      v.push_back({c->NAME, c->PLAYIN, c->PLAYOUT, c->RECIN, c->FADEIN, c->FADEOUT, c->FADEINSTAERKE,
                   c->FADEOUTSTAERKE, c->GAIN});
    return v;
  }
  static std::string save() {
    const PtxWriteResult r = SAVE_PTX();
    EXPECT_TRUE(r.image.has_value()) << r.reason;
    return r.image.value_or("");
  }
  static void load(const std::string& image) {
    RESET_VARIABLEN();
    ASSERT_TRUE(READ_PTX(image));
    SORTIERE_EVENTS();
  }
};

// Predicted differences: strengths read back as 100, -100 or 0 and curves
// as "*default"; the normalisation's changes stay in the model; clips come
// back sorted with indexes 1..n per track.
TEST_F(PtxListRoundTrip, MonoClipsWithGainsEnvelopesAndFades) {
  TRACKZEIGER t = track("Dialog");
  EVENTZEIGER a = clip(t, "A", 0, 10 * S, 0);
  a->GAIN = "-6";
  a->FADEIN = S / 10;
  a->FADEINSTAERKE = 90;
  EVENTZEIGER b = clip(t, "B", 10 * S - S / 2, 10 * S + S / 2, 2 * S, 2);
  a->PLAYOUT += S / 2;
  a->RECOUT += S / 2;
  a->FADEOUT = b->FADEIN = S;
  a->FADEOUTSTAERKE = -90;
  b->FADEINSTAERKE = -95;
  b->FADEOUT = S / 4;
  b->FADEOUTKURVE = CURVE_DEFAULT2;
  b->FADEOUTSTAERKE = 30;
  GAINZEIGER p = nullptr;
  APPENDGAIN(b->ENVELOPE, p);
  p->POSITION = 2 * S;
  p->VALUE = "0";
  APPENDGAIN(b->ENVELOPE, p);
  p->POSITION = 3 * S;
  p->VALUE = "-3";
  b->ENVELOPEANZAHL = 2;
  EVENTZEIGER c = clip(t, "C", 30 * S, S, 0);
  c->FADEIN = 100;
  c->FADEINKURVE = CURVE_DEFAULT2;
  c->FADEINSTAERKE = -90;
  const std::string image = save();
  std::vector<Seen> want = seen(t);
  want[0].in_strength = 100;  // strong up
  want[0].out_strength = -100;
  want[1].in_strength = -100;
  want[1].out_strength = 0;  // another curve: the other group
  want[2].in_strength = 0;
  want[0].gain = "-6.00";
  want[1].gain = "0";
  want[2].gain = "0";
  load(image);
  TRACKZEIGER back = ANFANGTRACKZEIGER;
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(seen(back), want);
  const auto cs = clips_of(back);
  ASSERT_EQ(cs.size(), 3u);
  EXPECT_EQ(cs[1]->ENVELOPEANZAHL, 2);
  ASSERT_NE(cs[1]->ENVELOPE, nullptr);
  EXPECT_EQ(cs[1]->ENVELOPE->NEXT->POSITION, 3 * S);
  EXPECT_EQ(cs[1]->ENVELOPE->NEXT->VALUE, "-3.00");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(cs[i]->CLIPINDEX, i + 1);
  EXPECT_EQ(cs[0]->FADEINKURVE, CURVE_DEFAULT);
  EXPECT_EQ(cs[2]->FADEINKURVE, CURVE_DEFAULT);
  EXPECT_EQ(COLLECTED_MESSAGES(), std::vector<std::string>{});
  EXPECT_TRUE(box_texts().empty());
}

// Three clips, the middle one filled by its fades: the first clip's end
// and fade-out shorten by a sample, in the model and in the file.
TEST_F(PtxListRoundTrip, ThreeClipsAndAChainOfCrossfades) {
  TRACKZEIGER t = track("T");
  EVENTZEIGER a = clip(t, "A", 0, 1000 + 50, 0);
  EVENTZEIGER b = clip(t, "B", 950, 200, 5000);
  EVENTZEIGER c = clip(t, "C", 1050, 2000, 9000);
  a->FADEOUT = b->FADEIN = 100;
  b->FADEOUT = c->FADEIN = 100;
  const std::string image = save();
  EXPECT_EQ(a->FADEOUT, 99);
  EXPECT_EQ(a->PLAYOUT, 1049);
  const std::vector<Seen> want = seen(t);
  load(image);
  EXPECT_EQ(seen(ANFANGTRACKZEIGER), want);
}

TEST_F(PtxListRoundTrip, TenSecondClipWithOneSecondCrossfade) {
  TRACKZEIGER t = track("T");
  EVENTZEIGER a = clip(t, "A", 0, 10 * S + S / 2, 0);
  EVENTZEIGER b = clip(t, "B", 10 * S - S / 2, 5 * S, 2 * S, 2);
  a->FADEOUT = b->FADEIN = S;
  const std::string image = save();
  const std::vector<Seen> want = seen(t);
  load(image);
  EXPECT_EQ(seen(ANFANGTRACKZEIGER), want);
}

TEST_F(PtxListRoundTrip, MultichannelTrackReadsBackAsTwoTracks) {
  TRACKZEIGER t = track("Music", "AUDIO", "stereo");
  clip(t, "Take", S, 2 * S, 0);
  clip(t, "Next", 4 * S, S, S, 2);
  const std::string image = save();
  load(image);
  const auto ts = tracks();
  // The two channel tracks, then the track of the written bus.
  ASSERT_EQ(ts.size(), 3u);
  EXPECT_EQ(ts[2]->TYP, "GROUP");
  EXPECT_EQ(ts[2]->NAME, "BUS");
  for (int k = 0; k < 2; ++k) {
    const auto cs = clips_of(ts[k]);
    ASSERT_EQ(cs.size(), 2u);
    EXPECT_EQ(cs[0]->NAME, k == 0 ? "Take.L" : "Take.R");
    EXPECT_EQ(cs[0]->CHANNEL, k + 1);
    EXPECT_EQ(cs[0]->PLAYIN, S);
    EXPECT_EQ(cs[1]->NAME, k == 0 ? "Next.L" : "Next.R");
    EXPECT_EQ(cs[1]->RECIN, S);
    EXPECT_EQ(ts[k]->NAME, "Music");
  }
  EXPECT_EQ(list_size(ANFANGCLIPPT5ZEIGER), 4);
  EXPECT_EQ(list_size(ANFANGPLAYLISTZEIGER), 2);
}

// A stereo track held as one track (as the Nuendo XML and Samplitude
// readers hold it) with online files: a clip of the stereo file plays
// both channels; one that plays the stereo file's right channel only and
// a mono file's clip given the right channel (as the PTX reader leaves the
// clips of a channel track) play on the right: they come back on the
// channel track, each naming its file's channel.
TEST_F(PtxListRoundTrip, ClipOfOneChannelPlaysOnItsChannel) {
  SAVEZEIGER stereo = ANF_SAVE_ZEIGER, mono = ANF_SAVE_ZEIGER->NEXT;
  stereo->FILE->OFFLINE = mono->FILE->OFFLINE = 0;
  stereo->CHANNELS = 2;
  mono->CHANNELS = 1;
  TRACKZEIGER t = track("Music", "AUDIO", "stereo");
  clip(t, "Both", S, S, 0)->CHANNEL = 0;
  clip(t, "Right", 3 * S, S, S)->CHANNEL = 2;
  clip(t, "Mono", 5 * S, S, 2 * S, 2)->CHANNEL = 2;
  load(save());
  const auto ts = tracks();
  ASSERT_GE(ts.size(), 2u);
  struct Placed {
    std::string name;
    int64_t playin;
    int channel;
    bool operator==(const Placed&) const = default;
  };
  auto placed = [](TRACKZEIGER u) {
    std::vector<Placed> v;
    for (EVENTZEIGER c : clips_of(u)) v.push_back({c->NAME, c->PLAYIN, c->CHANNEL});
    return v;
  };
  EXPECT_EQ(placed(ts[0]), (std::vector<Placed>{{"Both.L", S, 1}}));
  EXPECT_EQ(placed(ts[1]), (std::vector<Placed>{{"Both.R", S, 2}, {"Right.R", 3 * S, 2}, {"Mono.R", 5 * S, 1}}));
  EXPECT_EQ(ts[1]->CHANNELOFHEAD, 2);
}

// A region of 2^25 samples comes back whole, as a region clip with no
// file: DATEIID -1 and an empty path; its source start is the position
// the region source holds (the clip's own start).
TEST_F(PtxListRoundTrip, RegionClipOfTwoToTheTwentyFive) {
  TRACKZEIGER t = track("T");
  clip(t, "A", 0, S, 0);
  EVENTZEIGER r = clip(t, "Group", 10 * S, int64_t{1} << 25, 0, -1);
  r->TYP = "REGION";
  r->PFAD = "/somewhere";
  const std::string image = save();
  load(image);
  const auto cs = clips_of(ANFANGTRACKZEIGER);
  ASSERT_EQ(cs.size(), 2u);
  EXPECT_EQ(cs[1]->TYP, "REGION");
  EXPECT_EQ(cs[1]->NAME, "Group");
  EXPECT_EQ(cs[1]->DATEIID, -1);
  EXPECT_EQ(cs[1]->PFAD, "");
  EXPECT_EQ(cs[1]->PLAYIN, 10 * S);
  EXPECT_EQ(cs[1]->PLAYOUT - cs[1]->PLAYIN, int64_t{1} << 25);
  EXPECT_EQ(cs[1]->RECIN, 10 * S);
  EXPECT_EQ(REGIONCLIPS, 1);
  ASSERT_NE(ANFANGPTXREGIONZEIGER, nullptr);
  EXPECT_EQ(ANFANGPTXREGIONZEIGER->USED, 1);
  EXPECT_EQ(cs[0]->DATEIID, 1);
}

}  // namespace
