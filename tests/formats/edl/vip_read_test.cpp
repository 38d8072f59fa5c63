// The VIP reader on builder-made projects: header and rate rules, the
// project start, levels and pan, clip fields and flags, the sort of clips
// with equal starts, file indexes, markers and ranges, missing lists,
// chunks of other sizes and without pad bytes, files cut at every byte and
// hostile sizes, the commands' refusals, and an import into a session
// loaded from an ADL with another start.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "adl_text.h"
#include "formats/edl/aes31_read.h"
#include "formats/edl/vip_read.h"
#include "model/byte_source.h"
#include "model/konstanten.h"
#include "model/media_files.h"
#include "model/messages.h"
#include "support/list_check.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"
#include "vip_builder.h"

using namespace model;
using testing_support::ListIntact;
using testing_support::VipBuilder;

namespace {

class VipRead : public ::testing::Test {
 protected:
  void SetUp() override {
    // Points media lookups at an empty in-memory file set, so no clip's file is found on disk
    // during a test.
    set_media_files(&no_files);
    RESET_VARIABLEN();
    ANFANG_FEHLERLISTE = nullptr;
    LOGMESSAGES.clear();
    // With PREFIX_IMPORT set, imported marker names gain the "IMPORT " prefix that
    // MarkersAndRanges checks for.
    PREFIX_IMPORT = true;
    // The path a clip gets when its file index has no entry in the file list;
    // FileIndexesNameTheirFiles compares against it.
    DUMMYST = "/nonexistent/DUMMY.WAV";
  }
  void TearDown() override {
    RESET_VARIABLEN();
    // Detaches the media set before the fixture's no_files member is destroyed, so no global keeps
    // pointing at it.
    set_media_files(nullptr);
  }

  static bool load(const std::string& bytes) { return edl::READ_VIP(bytes, false); }
  // Calls READ_VIP directly rather than through IMPORT_VIP, so it sets the pre-import file and
  // track counts and the IMPORT flag by hand from the current session first.
  static bool import(const std::string& bytes) {
    PREIMPORT_AUDIODATEIANZAHL = AUDIODATEIANZAHL;
    PREIMPORT_TRACKANZAHL = TRACKANZAHL;
    IMPORT = 1;
    return edl::READ_VIP(bytes, true);
  }
  static std::vector<TRACKZEIGER> tracks() {
    std::vector<TRACKZEIGER> v;
    for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) v.push_back(t);
    return v;
  }
  static std::vector<EVENTZEIGER> clips(TRACKZEIGER t) {
    std::vector<EVENTZEIGER> v;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) v.push_back(c);
    return v;
  }
  static std::vector<MARKERZEIGER> markers() {
    std::vector<MARKERZEIGER> v;
    for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT) v.push_back(m);
    return v;
  }
  // True when any recorded message box text begins with start; rfind with position 0 can only
  // match at the front.
  static bool any_box(const testing_support::RecordingUi& ui, const std::string& start) {
    for (const auto& b : ui.boxes)
      if (b.text.rfind(start, 0) == 0) return true;
    return false;
  }
  // Two files but only one track with one clip; the second file is used only when a test gives the
  // clip file index 1.
  static VipBuilder one_clip(VipBuilder::Clip c = {}) {
    VipBuilder b;
    b.files = {"/Volumes/A/a.wav", "/Volumes/A/b.wav"};
    VipBuilder::Track t;
    t.clips = {c};
    b.tracks = {t};
    return b;
  }

  // Member of the fixture, so it outlives every read in the test body; TearDown detaches it before
  // it goes.
  MemoryMediaFiles no_files;
  testing_support::RecordingUi ui;
};

// ---- header, version, rates -----------------------------------------------------------

TEST_F(VipRead, VersionWords) {
  struct Case {
    uint16_t word;
    bool ok;
    const char* text;
    int32_t generation;
  } cases[] = {{11999, true, "11.999", 11}, {12001, true, "12.001", 12}, {12000, false, "", 0}, {11010, true, "11.010", 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    RESET_VARIABLEN();
    VIPVERSION = 0;
    VipBuilder b;
    b.version = c.word;
    EXPECT_EQ(load(b.bytes()), c.ok);
    EXPECT_EQ(EDL_VERSION, c.text);
    EXPECT_EQ(VIPVERSION, c.generation);
    // A refused version stops the read before the frame rate is set, so FRAMERATE stays at its
    // reset value 0.
    if (!c.ok) {
      EXPECT_EQ(FRAMERATE, 0);
      EXPECT_EQ(ui.panel0.back(), "ERROR ! force VIP Version.");
    }
  }
}

TEST_F(VipRead, FrameRateCodesOnOpen) {
  struct Case {
    uint16_t code;
    int32_t fps;
    const char* report;  // box text, or "" for none
  } cases[] = {{7, 75, ""},  {9, 25, ""},  {13, 25, ""}, {12, 24, ""},
               {20, 24, "Framerate intepolated.\r\n"}, {14, 30, "Framerate intepolated.\r\n"},
               {16, 30, ""}, {15, 29, "Framerate intepolated.\r\n"},
               {3, 25, "force framerate. Set to 25 fps.\r\n"}, {65535, 25, "force framerate. Set to 25 fps.\r\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    RESET_VARIABLEN();
    ui.boxes.clear();
    VipBuilder b;
    b.frame_code = c.code;
    ASSERT_TRUE(load(b.bytes()));
    EXPECT_EQ(FRAMERATE, c.fps);
    // The tests expect 48000 samples per second, so 75 fps gives 640 samples per frame and 24 fps
    // gives 2000.
    EXPECT_EQ(FRAME_SAMPLES, 48000 / c.fps);
    if (*c.report) {
      EXPECT_TRUE(any_box(ui, c.report));
    } else {
      EXPECT_TRUE(ui.boxes.empty());
    }
  }
}

TEST_F(VipRead, FrameRateIndexesOnImport) {
  struct Case {
    uint16_t index;
    int32_t fps;  // 0: the import ends
  } cases[] = {{2, 30}, {3, 29}, {4, 25}, {5, 24}, {6, 29}, {1, 0}, {7, 0}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    RESET_VARIABLEN();
    SAMPLERATE = 48000;
    FRAMERATE = 25;
    ui.boxes.clear();
    VipBuilder b = one_clip();
    b.frame_index = c.index;
    EXPECT_EQ(import(b.bytes()), c.fps != 0);
    // The imported project's rate is kept apart in IMPORT_FRAMERATE and is 0 when the import ends.
    EXPECT_EQ(IMPORT_FRAMERATE, c.fps);
    EXPECT_EQ(FRAMERATE, 25);  // the session's rate stays
    if (c.fps == 0) {
      EXPECT_TRUE(any_box(ui, "force framerate.\r\n"));
      EXPECT_EQ(TRACKANZAHL, 0);
    } else {
      EXPECT_EQ(TRACKANZAHL, 1);
    }
  }
}

TEST_F(VipRead, SampleRates) {
  for (int32_t rate : {44056, 44100, 48000, 88111, 96096, 88112, 0, 32000}) {
    SCOPED_TRACE(rate);
    RESET_VARIABLEN();
    VipBuilder b = one_clip();
    b.samplerate = rate;
    // Only these rates are refused; odd rates such as 44056, 88111 and 96096 are accepted as
    // given.
    const bool ok = rate != 88112 && rate != 0 && rate != 32000;
    EXPECT_EQ(load(b.bytes()), ok);
    // A refused rate leaves SAMPLERATE at 0 and no track is read.
    EXPECT_EQ(SAMPLERATE, ok ? rate : 0);
    EXPECT_EQ(TRACKANZAHL, ok ? 1 : 0);
    if (!ok) {
      EXPECT_EQ(ui.panel0.back(), "ERROR !  force samplerate.");
    }
  }
}

TEST_F(VipRead, StartKeepsItsMilliseconds) {
  struct Case {
    int32_t rate;
    uint32_t ms;
    int64_t offset;
  } cases[] = {{48000, 3600999, 172847952}, {48000, 10000, 480000}, {44100, 36000000, 1587600000},
               {96000, 36000000, INT64_C(3456000000)}, {48000, 36000480, INT64_C(1728023040)},
               {-48000, 1000, 0}, {48000, 0xFFFFFFFFu, INT64_C(206158430160)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    RESET_VARIABLEN();
    VipBuilder b;
    b.start_rate = c.rate;
    b.start_ms = c.ms;
    ASSERT_TRUE(load(b.bytes()));
    EXPECT_EQ(OFFSET, c.offset);
  }
}

TEST_F(VipRead, UpcAndMissingProjectChunk) {
  VipBuilder b;
  b.upc = "0123456789012";
  ASSERT_TRUE(load(b.bytes()));
  EXPECT_EQ(UPC, "0123456789012");
  RESET_VARIABLEN();
  // Without the project chunk the reader still succeeds, using the defaults the following checks
  // expect.
  b.proi = false;  // frame code 0: 25 fps after the report, start 0
  ASSERT_TRUE(load(b.bytes()));
  EXPECT_EQ(FRAMERATE, 25);
  EXPECT_EQ(OFFSET, 0);
}

// ---- levels, pan, clips ----------------------------------------------------------------------

TEST_F(VipRead, TrackLevelsAndPan) {
  struct Case {
    int32_t volume, pan;
    const char* vol_text;
    const char* pan_text;
  } cases[] = {{32767, 16384, "    0.000", "   50.000"}, {-32768, 0, "  -90.000", "    0.000"},
               {0, -16384, "   -6.020", "  -50.000"}, {-40000, 0, "  -90.000", "    0.000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    RESET_VARIABLEN();
    VipBuilder b;
    VipBuilder::Track t;
    t.volume = c.volume;
    t.pan = c.pan;
    // Flag bits 2 and 4 set both MUTE and SOLO, as the checks below expect.
    t.flags = 2 | 4;
    t.name = "Dia\"log";
    b.tracks = {t};
    ASSERT_TRUE(load(b.bytes()));
    ASSERT_EQ(TRACKANZAHL, 1);
    TRACKZEIGER tr = ANFANGTRACKZEIGER;
    EXPECT_EQ(tr->GAINLISTE->VALUE, c.vol_text);
    EXPECT_EQ(tr->PANLISTE->VALUE, c.pan_text);
    EXPECT_EQ(tr->MUTE, 1);
    EXPECT_EQ(tr->SOLO, 1);
    // Double quotes in track names become single quotes.
    EXPECT_EQ(tr->NAME, "Dia'log");
    EXPECT_EQ(tr->FORMAT, "mono");
    EXPECT_EQ(tr->TYP, "AUDIO");
  }
}

TEST_F(VipRead, RubberBands) {
  VipBuilder b;
  VipBuilder::Track t;
  // Band type 0 feeds the gain list and type 1 the pan list; the type 7 band is not read into
  // either list.
  t.bands = {{0, {{1000, 16384}, {2000, -32768}}}, {1, {{3000, 16384}}}, {7, {{4000, 1}}}};
  b.tracks = {t};
  b.start_ms = 1000;  // the band's points stay at their file positions on Open
  ASSERT_TRUE(load(b.bytes()));
  TRACKZEIGER tr = ANFANGTRACKZEIGER;
  // Each list holds its starting level plus the band's points: 1 + 2 gain entries and 1 + 1 pan
  // entries.
  ASSERT_TRUE(ListIntact(tr->GAINLISTE, 3));
  ASSERT_TRUE(ListIntact(tr->PANLISTE, 2));
  EXPECT_EQ(tr->GAINLISTE->NEXT->POSITION, 1000);
  // A gain point of 16384 reads -2.499 dB, unlike the -6.020 that track volume 0 gives.
  EXPECT_EQ(tr->GAINLISTE->NEXT->VALUE, "   -2.499");
  EXPECT_EQ(tr->GAINLISTE->NEXT->NEXT->VALUE, "  -90.000");
  EXPECT_EQ(tr->PANLISTE->NEXT->POSITION, 3000);
  EXPECT_EQ(tr->PANLISTE->NEXT->VALUE, "  -50.000");
  // GAINPOINTS counts the entries of both lists, starting levels included: 3 gain plus 2 pan.
  EXPECT_EQ(GAINPOINTS, 2 + 3);
}

TEST_F(VipRead, ClipVolumesAndFlags) {
  struct Case {
    uint32_t volume;
    uint32_t flags;
    const char* gain;
    const char* mute;
    const char* lock;
    const char* in_curve;
    const char* out_curve;
  } cases[] = {
      {65535, 0x80 | 0x200000, "0.000", "1", "0", CURVE_DEFAULT, CURVE_DEFAULT},
      {32768, 0x80, "-6.020", "0", "0", CURVE_DEFAULT, CURVE_DEFAULT},
      {0, 0xC, "0.000", "0", "1", CURVE_DEFAULT, CURVE_DEFAULT},
      {65535, 0x4, "0.000", "0", "0", CURVE_DEFAULT, CURVE_DEFAULT},
      {65535, 0x2000000, "0.000", "0", "0", CURVE_DEFAULT2, CURVE_DEFAULT},
      {65535, 0x4000000, "0.000", "0", "0", CURVE_DEFAULT, CURVE_DEFAULT2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    RESET_VARIABLEN();
    VipBuilder::Clip clip;
    clip.volume = c.volume;
    clip.flags = c.flags;
    clip.fadein = 100;
    clip.fadein_strength = -20;
    clip.fadeout_strength = 30;
    clip.name = "  Take \"5\"";
    ASSERT_TRUE(load(one_clip(clip).bytes()));
    EVENTZEIGER e = ANFANGTRACKZEIGER->CLIPLISTE;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GAIN, c.gain);
    EXPECT_EQ(e->MUTE, c.mute);
    EXPECT_EQ(e->LOCK, c.lock);
    EXPECT_EQ(e->FADEINKURVE, c.in_curve);
    EXPECT_EQ(e->FADEOUTKURVE, c.out_curve);
    EXPECT_EQ(e->FADEIN, 100);
    EXPECT_EQ(e->FADEINSTAERKE, -20);
    EXPECT_EQ(e->FADEOUTSTAERKE, 30);
    // Leading spaces are trimmed and double quotes become single quotes; ORIGNAME keeps the same
    // text.
    EXPECT_EQ(e->NAME, "Take '5'");
    EXPECT_EQ(e->ORIGNAME, e->NAME);
    // The clip's 100-sample fade-in counts as one fade-in; its zero fade-out counts as one hard
    // cut.
    EXPECT_EQ(FADEINS, 1);
    EXPECT_EQ(HARDCUTS, 1);
  }
}

TEST_F(VipRead, LengthRounding) {
  struct Case {
    uint32_t playout;
    int64_t kept;
    const char* message_end;  // "" for no message
  } cases[] = {{2002, 2000, ""}, {1998, 2000, ""}, {2001, 2000, ""}, {2000, 2000, ""}, {2003, 2003, " 3"}, {1997, 1997, " -3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.playout);
    RESET_VARIABLEN();
    // Each case checks its own log messages, so the lists from the previous case are dropped
    // first.
    ANFANG_FEHLERLISTE = nullptr;
    LOGMESSAGES.clear();
    VipBuilder::Clip clip;
    clip.playin = 1000;
    clip.playout = c.playout;
    clip.recin = 0;
    clip.recout = 1000;
    ASSERT_TRUE(load(one_clip(clip).bytes()));
    EVENTZEIGER e = ANFANGTRACKZEIGER->CLIPLISTE;
    EXPECT_EQ(e->PLAYOUT, c.kept);
    if (*c.message_end) {
      ASSERT_EQ(LOGMESSAGES.size(), 1u);
      const std::string& m = LOGMESSAGES[0];
      EXPECT_EQ(m.rfind("Loading: Resampling at 1 /Volumes/A/a.wav ", 0), 0u) << m;
      EXPECT_EQ(m.substr(m.size() - std::string(c.message_end).size()), c.message_end);
    } else {
      EXPECT_TRUE(LOGMESSAGES.empty());
    }
  }
}

// Clips that start together keep the order of the project.
TEST_F(VipRead, EqualStartsKeepTheirOrder) {
  struct Case {
    std::vector<uint32_t> starts;
    std::vector<std::string> order;
  } cases[] = {{{500, 100, 100}, {"b", "c", "a"}}, {{100, 100, 100}, {"a", "b", "c"}},
               {{300, 200, 100}, {"c", "b", "a"}}, {{100, 200, 300}, {"a", "b", "c"}}};
  for (const Case& c : cases) {
    RESET_VARIABLEN();
    VipBuilder b;
    b.files = {"/Volumes/A/a.wav"};
    VipBuilder::Track t;
    const char* names[] = {"a", "b", "c"};
    for (std::size_t i = 0; i < c.starts.size(); ++i) {
      VipBuilder::Clip clip;
      clip.playin = c.starts[i];
      clip.playout = c.starts[i] + 10;
      clip.recout = 10;
      clip.name = names[i];
      t.clips.push_back(clip);
    }
    b.tracks = {t};
    ASSERT_TRUE(load(b.bytes()));
    ASSERT_TRUE(ListIntact(ANFANGTRACKZEIGER->CLIPLISTE, 3));
    std::vector<std::string> got;
    for (EVENTZEIGER e : clips(ANFANGTRACKZEIGER)) got.push_back(e->NAME);
    EXPECT_EQ(got, c.order);
    // PROJSTART is the earliest clip start, 100 in each case.
    EXPECT_EQ(PROJSTART, 100);
  }
}

TEST_F(VipRead, FileIndexesNameTheirFiles) {
  VipBuilder b;
  b.files = {"/Volumes/A/a.wav", "/Volumes/A/b.wav"};
  VipBuilder::Track t;
  VipBuilder::Clip c0, c1, c9;
  c0.file_index = 0;
  c1.file_index = 1;
  c1.playin = 100000;
  c1.playout = 148000;
  c9.file_index = 9;  // no such file: the placeholder
  c9.playin = 200000;
  c9.playout = 248000;
  t.clips = {c0, c1, c9};
  b.tracks = {t};
  ASSERT_TRUE(load(b.bytes()));
  auto cl = clips(ANFANGTRACKZEIGER);
  ASSERT_EQ(cl.size(), 3u);
  // File indexes are 0-based in the project and DATEIID is 1-based, so index 0 becomes id 1.
  EXPECT_EQ(cl[0]->DATEIID, 1);
  EXPECT_EQ(cl[0]->PFAD, "/Volumes/A/a.wav");
  EXPECT_EQ(cl[1]->DATEIID, 2);
  EXPECT_EQ(cl[1]->PFAD, "/Volumes/A/b.wav");
  EXPECT_EQ(cl[2]->PFAD, DUMMYST);
  // Each file is counted once, by its one clip; the placeholder clip adds to neither count.
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->REFCOUNT, 1);
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->NEXT->REFCOUNT, 1);
}

TEST_F(VipRead, MarkersAndRanges) {
  VipBuilder b;
  b.markers = std::vector<VipBuilder::Marker>{{48000, 512, "DEABC1234567", "Track one"},
                                              {96000, 3, "", "odd"},
                                              {1000, 0, "", "plain"}};
  b.ranges = std::vector<VipBuilder::Range>{{48000, 96000, "Chorus"}};
  ASSERT_TRUE(load(b.bytes()));
  auto m = markers();
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[0]->TYP, "CD Track");
  EXPECT_EQ(m[0]->ISRC, "DEABC1234567");
  EXPECT_EQ(m[0]->NAME, "Track one");
  EXPECT_EQ(m[0]->POSITION, 48000);
  EXPECT_EQ(m[1]->TYP, "other Marker");
  EXPECT_EQ(m[2]->TYP, "Marker");
  // A range becomes a cycle marker whose length is end minus start: 96000 - 48000 = 48000.
  EXPECT_EQ(m[3]->TYP, "Cycle Marker");
  EXPECT_EQ(m[3]->POSITION, 48000);
  EXPECT_EQ(m[3]->LENGTH, 48000);
  EXPECT_EQ(m[3]->NAME, "Chorus");
  EXPECT_EQ(MARKERANZAHL, 4);

  // An import reads no ranges; with markers in the session it asks first.
  ui.answers.push_back(Answer::Yes);
  SAMPLERATE = 48000;
  ASSERT_TRUE(import(b.bytes()));
  // Yes mixes the three file markers into the four already loaded, making seven; the range is not
  // read again.
  EXPECT_EQ(markers().size(), 7u);
  EXPECT_EQ(markers().back()->NAME, "IMPORT plain");
  EXPECT_EQ(markers().back()->IMPORTED, 1);
  EXPECT_TRUE(any_box(ui, "Do you want mix markers"));
  ui.answers.push_back(Answer::No);
  ASSERT_TRUE(import(b.bytes()));
  // No keeps the session's markers as they are, still seven.
  EXPECT_EQ(markers().size(), 7u);
}

TEST_F(VipRead, MissingListsAndBrokenTracks) {
  {
    VipBuilder b = one_clip();
    // Markers are still read after the missing media list.
    b.files_list = false;  // no media list: no tracks either
    b.markers = std::vector<VipBuilder::Marker>{{1, 0, "", "m"}};
    ASSERT_TRUE(load(b.bytes()));
    EXPECT_EQ(TRACKANZAHL, 0);
    EXPECT_EQ(MARKERANZAHL, 1);
  }
  {
    RESET_VARIABLEN();
    VipBuilder b = one_clip();
    b.tracks_list = false;
    b.markers.reset();
    ASSERT_TRUE(load(b.bytes()));
    EXPECT_EQ(TRACKANZAHL, 0);
    // Without the track list the media files are still listed.
    EXPECT_EQ(AUDIODATEIANZAHL, 2);
    EXPECT_EQ(MARKERANZAHL, 0);
  }
  {
    RESET_VARIABLEN();
    ui.boxes.clear();
    VipBuilder b = one_clip();
    VipBuilder::Track bad;
    bad.trci = false;
    b.tracks.push_back(bad);
    // A copy of the good track follows the broken one to show that reading stops at the first
    // broken track.
    b.tracks.push_back(b.tracks[0]);  // not read: the tracks end at the bad one
    b.markers = std::vector<VipBuilder::Marker>{{1, 0, "", "m"}};
    ASSERT_TRUE(load(b.bytes()));
    EXPECT_EQ(TRACKANZAHL, 1);
    EXPECT_EQ(MARKERANZAHL, 1);
    EXPECT_TRUE(any_box(ui, "force Samplitude track!"));
  }
  {
    RESET_VARIABLEN();
    ui.boxes.clear();
    VipBuilder b;
    b.files = {"/Volumes/A/a.wav"};
    VipBuilder::Track t;
    t.clips.resize(3);
    t.clips[1].playin = 100;
    t.clips[2].playin = 200;
    b.tracks = {t};
    std::string bytes = b.bytes();
    // The second clip list starts with another chunk than "objc".
    const std::size_t second = bytes.find("objc", bytes.find("objc") + 4);
    // The replacement keeps the byte length, so all later offsets stay the same.
    bytes.replace(second, 4, "xbjc");
    ASSERT_TRUE(load(bytes));
    // Only the clip read before the renamed chunk is kept, and a message box reports it.
    EXPECT_EQ(clips(ANFANGTRACKZEIGER).size(), 1u);
    EXPECT_TRUE(any_box(ui, "force Samplitude track"));
  }
}

TEST_F(VipRead, ChunksOfOtherSizesKeepLaterReadsInPlace) {
  // Each layout is built once with pad bytes after odd-sized chunks and once without, and both
  // must give the same session.
  for (bool pad : {true, false}) {
    SCOPED_TRACE(pad);
    RESET_VARIABLEN();
    VipBuilder b;
    b.pad = pad;
    b.files = {"/Volumes/A/odd.wav", "/Volumes/A/b.wav"};  // odd-sized first chunk
    VipBuilder::Track t;
    t.name = "Odd";  // odd-sized "trci"
    VipBuilder::Clip c;
    c.file_index = 1;
    c.name = "x";
    c.extra = VipBuilder::chunk("junk", "abc", pad);
    t.clips = {c, c};
    t.clips[1].playin = 5;
    t.bands = {{1, {{10, 16384}}}};
    b.tracks = {t, t};
    VipBuilder::Marker big{100, 0, "", "after the big one"};
    // Marker chunks of 300 and 3 bytes: the reader must step over each by its own size for the
    // next marker to be found.
    big.size = 300;
    VipBuilder::Marker small{7, 0, "", "x"};
    small.size = 3;
    b.markers = std::vector<VipBuilder::Marker>{big, {200, 512, "", "next"}, small, {300, 0, "", "last"}};
    ASSERT_TRUE(load(b.bytes()));
    ASSERT_EQ(TRACKANZAHL, 2);
    EXPECT_EQ(ANFANGTRACKZEIGER->NEXT->NAME, "Odd");
    EXPECT_EQ(clips(ANFANGTRACKZEIGER->NEXT).size(), 2u);
    EXPECT_EQ(ANFANGTRACKZEIGER->CLIPLISTE->PFAD, "/Volumes/A/b.wav");
    // The pan band of the first track is still found after the odd-sized clip and junk chunks.
    EXPECT_EQ(ANFANGTRACKZEIGER->PANLISTE->NEXT->VALUE, "  -50.000");
    auto m = markers();
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0]->NAME, "after the big one");
    EXPECT_EQ(m[1]->NAME, "next");
    EXPECT_EQ(m[1]->TYP, "CD Track");
    EXPECT_EQ(m[2]->POSITION, 0);  // fields past a 3-byte chunk read 0
    EXPECT_EQ(m[3]->POSITION, 300);
  }
}

TEST_F(VipRead, FieldsPastTheirChunkReadEmpty) {
  // A clip chunk of 20 bytes: its name and later fields are not taken from
  // the chunk behind it.
  VipBuilder::Clip c;
  c.playin = 7;
  c.fadein = 99;
  c.name = "far";
  // The chunk holds playin but ends before playout, so every later field reads zero or empty.
  c.objc_bytes = 20;
  // A name chunk right behind the short clip chunk must not be taken for the clip's name.
  c.extra = VipBuilder::chunk("name", std::string(300, 'Z'));
  ASSERT_TRUE(load(one_clip(c).bytes()));
  auto cl = clips(ANFANGTRACKZEIGER);
  ASSERT_EQ(cl.size(), 1u);
  EXPECT_EQ(cl[0]->PLAYIN, 7);
  EXPECT_EQ(cl[0]->PLAYOUT, 0);
  EXPECT_EQ(cl[0]->NAME, "");
  EXPECT_EQ(cl[0]->FADEIN, 0);
  // Gain text 0.000 is what a zero volume gives, as in ClipVolumesAndFlags.
  EXPECT_EQ(cl[0]->GAIN, "0.000");
}

// ---- damaged files ------------------------------------------------------------------------

VipBuilder small_full() {
  // One of each chunk kind the damage tests look for: file, track, both bands, clip, marker and
  // range.
  VipBuilder b;
  b.files = {"/Volumes/A/a.wav"};
  VipBuilder::Track t;
  t.bands = {{0, {{10, 100}}}, {1, {{20, 200}}}};
  VipBuilder::Clip c;
  c.name = "c";
  t.clips = {c};
  b.tracks = {t};
  b.markers = std::vector<VipBuilder::Marker>{{5, 0, "", "m"}};
  b.ranges = std::vector<VipBuilder::Range>{{1, 2, "r"}};
  return b;
}

TEST_F(VipRead, CutAtEveryByte) {
  const std::string full = small_full().bytes();
  // Every prefix of the project, empty and full included, goes through an open and then an import;
  // either may fail, but the track and marker lists must stay well formed.
  for (std::size_t n = 0; n <= full.size(); ++n) {
    RESET_VARIABLEN();
    const std::string cut = full.substr(0, n);
    load(cut);
    SAMPLERATE = 48000;
    FRAMERATE = 25;
    // Keeps the marker count at zero or above before the import, which reads it when markers are
    // mixed.
    MARKERANZAHL = MARKERANZAHL > 0 ? MARKERANZAHL : 0;
    import(cut);
    ASSERT_TRUE(ListIntact(ANFANGTRACKZEIGER)) << n;
    ASSERT_TRUE(ListIntact(ANF_MARK_ZEIGER)) << n;
  }
}

TEST_F(VipRead, HostileSizesInEveryChunk) {
  const std::string full = small_full().bytes();
  std::vector<std::size_t> size_fields;
  // The scan starts at offset 12, where the header chunk's id sits, and takes the 4-byte size
  // field right after each known id.
  for (std::size_t i = 12; i + 8 <= full.size(); ++i) {
    const std::string id = full.substr(i, 4);
    if (id == "SVIP" || id == "PROI" || id == "LIST" || id == "file" || id == "trci" || id == "cntr" ||
        id == "rubb" || id == "objc" || id == "crsr" || id == "rnge")
      size_fields.push_back(i + 4);
  }
  // Makes sure the scan found the size fields at all, so the loops below really test something.
  ASSERT_GE(size_fields.size(), 15u);
  for (std::size_t at : size_fields) {
    // Sizes that are zero, odd, shorter than the fields, past the end of the file, or near the
    // 32-bit limit, where adding a header could wrap.
    for (uint32_t size : {0u, 1u, 3u, 7u, 233u, 0x7FFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFF8u}) {
      std::string bytes = full;
      VipBuilder::put_u32(bytes, at, size);
      RESET_VARIABLEN();
      load(bytes);
      ASSERT_TRUE(ListIntact(ANFANGTRACKZEIGER)) << at << " " << size;
    }
  }
}

// ---- commands -------------------------------------------------------------------------

TEST_F(VipRead, OpenRefusesOtherFilesBeforeTheReset) {
  testing_support::TempDir dir;
  VipBuilder b = one_clip();
  ASSERT_TRUE(load(b.bytes()));
  EDL_IS_LOADED = 1;
  const int resets = ui.resets;
  std::string bytes = b.bytes();
  // Changing the header id makes the file fail the header check while the rest stays valid.
  bytes.replace(12, 4, "SVIQ");
  const std::string bad = dir.write("bad.vip", bytes);
  ui.answers.push_back(Answer::Yes);  // load new EDL
  ui.open_files.push_back(std::vector<std::string>{bad});
  // The refusal comes before the session reset: the reset count and the loaded track stay the
  // same.
  EXPECT_EQ(edl::LOAD_VIP(), frame::Outcome::Failed);
  EXPECT_TRUE(any_box(ui, "force Samplitude EDL Header!"));
  EXPECT_EQ(TRACKANZAHL, 1);  // the session is untouched
  EXPECT_EQ(ui.resets, resets);

  ui.answers.push_back(Answer::Yes);
  ui.open_files.push_back(std::vector<std::string>{dir.file("missing.vip")});
  EXPECT_EQ(edl::LOAD_VIP(), frame::Outcome::Failed);
  EXPECT_EQ(ui.panel0.back(), "file is offline: " + dir.file("missing.vip"));
  EXPECT_EQ(TRACKANZAHL, 1);

  // An import of either leaves the session and its import flag alone.
  for (const std::string& f : {bad, dir.file("missing.vip")}) {
    // Both imports fail before IMPORT is set, so the flag stays 0 and no track is added.
    EXPECT_EQ(edl::IMPORT_VIP(f), frame::Outcome::Failed);
    EXPECT_EQ(IMPORT, 0);
    EXPECT_EQ(TRACKANZAHL, 1);
  }
}

TEST_F(VipRead, OpenAndImportThroughTheCommands) {
  testing_support::TempDir dir;
  VipBuilder b = one_clip();
  b.start_ms = 2000;
  const std::string path = dir.write("p.vip", b.bytes());
  ui.open_files.push_back(std::vector<std::string>{path});
  ASSERT_EQ(edl::LOAD_VIP(), frame::Outcome::Done);
  // A 2000 ms start at 48000 samples per second gives 96000 samples.
  EXPECT_EQ(OFFSET, 96000);
  EXPECT_EQ(SOURCEEDLNAME, "p.vip");
  EXPECT_EQ(ui.panel2.back(), "loaded!");
  ASSERT_EQ(edl::IMPORT_VIP(path), frame::Outcome::Done);
  EXPECT_EQ(TRACKANZAHL, 2);
  EXPECT_EQ(ui.panel0.back(), "importing " + path);
  // File ids continue behind the loaded ones.
  EXPECT_EQ(tracks()[1]->CLIPLISTE->DATEIID, 3);
  EXPECT_EQ(tracks()[1]->CLIPLISTE->PFAD, "/Volumes/A/a.wav");

  // Another sample rate asks; No ends the import.
  VipBuilder other = one_clip();
  other.samplerate = 44100;
  const std::string p2 = dir.write("q.vip", other.bytes());
  ui.answers.push_back(Answer::No);
  // Declining the different-rate question ends the import with no track added.
  EXPECT_NE(edl::IMPORT_VIP(p2), frame::Outcome::Done);
  EXPECT_TRUE(any_box(ui, "Different samplerate!"));
  EXPECT_EQ(TRACKANZAHL, 2);
}

// The completions: the Open closes the session log file once it is done;
// the Import leaves it, and both clear COPYALL before the window fill, so
// a copy choice of an earlier save is not taken into the next one.
TEST_F(VipRead, CompletionsClearCopyAllAndTheOpenClosesTheLog) {
  testing_support::TempDir dir;
  const std::string path = dir.write("p.vip", one_clip().bytes());
  ui.open_files.push_back(std::vector<std::string>{path});
  ASSERT_EQ(edl::LOAD_VIP(), frame::Outcome::Done);
  EXPECT_EQ(ui.log_heads, 1);
  EXPECT_EQ(ui.log_closes, 1);
  EXPECT_FALSE(COPYALL);

  COPYALL = true;
  ASSERT_EQ(edl::IMPORT_VIP(path), frame::Outcome::Done);
  EXPECT_FALSE(COPYALL);
  // Only the Open closed the log; the import left the close count at 1.
  EXPECT_EQ(ui.log_closes, 1);

  // A refused import changes neither.
  COPYALL = true;
  EXPECT_EQ(edl::IMPORT_VIP(dir.write("bad.vip", "no vip")), frame::Outcome::Failed);
  // A refused import never reaches the completion, so COPYALL keeps its value.
  EXPECT_TRUE(COPYALL);
  COPYALL = false;
}

TEST_F(VipRead, ImportIntoAnAdlSessionWithAnotherStart) {
  using testing_support::Adl;
  Adl a;
  a.tracks = {"Dialog"};
  a.dest_start = "01.00.00.00/0000";
  a.sources = {Adl::source(1, "URL:file:///nonexistent/x.wav")};
  a.events = {Adl::event(1, 1, "1", "00.00.00.00/0000", "01.00.01.00/0000", "01.00.02.00/0000")};
  const std::string adl = a.text();
  MemorySource src(adl);
  ASSERT_TRUE(edl::READ_AES31(src, false));
  ASSERT_EQ(SAMPLERATE, 48000);
  const int64_t offset = OFFSET;
  // The ADL's destination start of one hour gives 3600 * 48000 = 172800000 samples.
  ASSERT_EQ(offset, INT64_C(3600) * 48000);
  const int64_t before = ANFANGTRACKZEIGER->CLIPLISTE->PLAYIN;

  VipBuilder b = one_clip();
  b.start_ms = 7200000;  // 2 hours
  b.tracks[0].clips[0].playin = 48000;
  b.tracks[0].clips[0].playout = 96000;
  b.tracks[0].bands = {{0, {{48000, 0}}}};
  b.markers = std::vector<VipBuilder::Marker>{{48000, 0, "", "two hours and a second"}};
  // The import keeps the session's start and moves the project's positions by the difference
  // between the two starts.
  ASSERT_TRUE(import(b.bytes()));
  EXPECT_EQ(OFFSET, offset);
  EXPECT_EQ(ANFANGTRACKZEIGER->CLIPLISTE->PLAYIN, before);
  auto t = tracks();
  ASSERT_EQ(t.size(), 2u);
  // The shift is 7200 * 48000 - 172800000 = 172800000, so the clip at 48000 lands at 172848000,
  // which plus OFFSET is 7201 s of samples.
  const int64_t shift = INT64_C(7200) * 48000 - offset;
  EXPECT_EQ(t[1]->CLIPLISTE->PLAYIN + OFFSET, INT64_C(7201) * 48000);
  EXPECT_EQ(t[1]->CLIPLISTE->PLAYIN, 48000 + shift);
  // Band points and markers are moved by the same shift as clips.
  EXPECT_EQ(t[1]->GAINLISTE->NEXT->POSITION, 48000 + shift);
  EXPECT_EQ(markers().back()->POSITION + OFFSET, INT64_C(7201) * 48000);
}

}  // namespace

// The level text is written digit by digit below 10^9; it must be the text
// the "%9.3f" format gives for the value rounded to thousandths.
TEST(VipLevelText, WritesWhatTheFormatWrites) {
  // Reference text: round to thousandths and turn zero and non-finite values into 0.0, so -0.0,
  // tiny values, infinity and NaN all print as "    0.000".
  auto formatted = [](double db) {
    double r = std::round(db * 1000.0) / 1000.0;
    if (r == 0.0 || !std::isfinite(r)) r = 0.0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%9.3f", r);
    return std::string(buf);
  };
  std::vector<double> values = {0.0,      -0.0,        0.0004,   -0.0004,      0.0005,   -0.0005,
                                1.0,      -1.0,        -90.0,    6.0205999,    -6.0206,  0.001,
                                -0.001,   12345.6785,  99999.999, -99999.9995, 123456.5, 999999999.4,
                                -999999999.4, 1e9,     -1e9,     1e15,         -1e300,   1e-300,
                                std::numeric_limits<double>::infinity(),        std::nan("")};
  uint64_t x = 0x9E3779B97F4A7C15u;
  for (int i = 0; i < 20000; ++i) {
    // A xorshift step gives a fixed sequence, so any failing value comes back on every run.
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    const double unit = static_cast<double>(x >> 11) / 9007199254740992.0;  // [0, 1)
    // Odd steps draw levels in about plus or minus 100 and even steps values up to about plus or
    // minus 10^7.
    values.push_back((unit - 0.5) * (i % 2 ? 200.0 : 2e7));
    // Levels from 16-bit volumes as 20 log10 of the fraction of 65535; the added 1e-12 keeps
    // volume 0 from taking log10 of zero.
    values.push_back(20.0 * std::log10(static_cast<double>(x % 65536) / 65535.0 + 1e-12));
  }
  for (double v : values) ASSERT_EQ(edl::VIP_LEVEL_TEXT(v), formatted(v)) << v;
}
