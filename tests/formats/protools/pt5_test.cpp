// The Pro Tools 5 session file on builder-made files: the resource map as
// written and read back, the header checks and the Open command's
// refusals, the readers (media list, regions, fades with their curve
// table, play lists, track flags, automation, markers), the notices for
// missing types, and damaged files.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "formats/protools/pt5_file.h"
#include "formats/protools/pt5_read.h"
#include "model/byte_cursor.h"
#include "model/konstanten.h"
#include "model/media_files.h"
#include "model/messages.h"
#include "model/timecode.h"
#include "pt5_builder.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

using namespace model;
using testing_support::Pt5Builder;

namespace {

// Every test reads into global session state, so SetUp and TearDown both reset those globals and
// the log. The media lookup points at the fixture's own in-memory set only while the test runs,
// and TearDown unhooks it before that member is destroyed.
class Pt5 : public ::testing::Test {
 protected:
  void SetUp() override {
    set_media_files(&no_files);
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    // A path that cannot exist on disk, so no test can find a real file there.
    DUMMYST = "/nonexistent/DUMMY.WAV";
  }
  void TearDown() override {
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    set_media_files(nullptr);
  }

  // Two files and two regions (file index from 0, name, two sample positions), and three tracks
  // with empty play lists. The second region's first position, 1000, is what PlayListsWithFades
  // expects to see shifted by a crossfade.
  static Pt5Builder three_tracks() {
    Pt5Builder b;
    b.files = {{"/Volumes/Audio/S/", "a", "wav"}, {"/Volumes/Audio/S/", "b", "wav"}};
    b.regions = {{0, "one", 0, 48000}, {1, "two", 1000, 49000}};
    for (const char* n : {"Dialog", "Music", "Effects"}) {
      Pt5Builder::Track t;
      t.name = n;
      b.tracks.push_back(t);
    }
    return b;
  }
  // Collects the global track list in link order, from ANFANGTRACKZEIGER along NEXT, so tests can
  // index tracks by position.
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
  // Big-endian read at an absolute offset, the byte order of the session file.
  static uint32_t u32_at(const std::string& s, std::size_t at) {
    ByteCursor c(s);
    c.seek(at);
    return c.u32be();
  }
  static uint16_t u16_at(const std::string& s, std::size_t at) {
    ByteCursor c(s);
    c.seek(at);
    return c.u16be();
  }
  // Writes most significant byte first: 0x01020304 becomes 01 02 03 04. No bounds check, so the
  // caller must keep at + 4 within the string.
  static void put_u32(std::string& s, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (24 - 8 * i));
  }
  static void put_u16(std::string& s, std::size_t at, uint16_t v) {
    s[at] = static_cast<char>(v >> 8);
    s[at + 1] = static_cast<char>(v & 0xFF);
  }

  MemoryMediaFiles no_files;
  testing_support::RecordingUi ui;
};

// ---- the map --------------------------------------------------------------------------

TEST_F(Pt5, MapOfThreeTracksAsWrittenAndReadBack) {
  const std::string f = three_tracks().bytes();
  // The header word at 4 is the map's offset. The words at 0, 8 and 12 are the data start (256),
  // the data length and the map length, so the data runs from 256 up to the map.
  const uint32_t m = u32_at(f, 4);
  EXPECT_EQ(u32_at(f, 0), 256u);
  EXPECT_EQ(u32_at(f, 8), m - 256);
  EXPECT_EQ(u32_at(f, 12), f.size() - m);
  // The map opens with a copy of the file's first 16 bytes.
  EXPECT_EQ(f.substr(m, 16), f.substr(0, 16));
  // Offset of the type list from the map start. The count word at m + 28 holds the type count
  // minus one, so 16 means 17 types.
  EXPECT_EQ(u16_at(f, m + 24), 28);
  EXPECT_EQ(u16_at(f, m + 28), 16);

  const char* const types[] = {"STRs", "PTBD", "PMsc", "WnSt", "ddFP", "floc", "TkIf", "TMem", "GMem",
                               "AREg", "XREg", "APla", "AUvl", "AUpl", "AUmt", "TkSt", "MLc2"};
  // Reference counts are stored minus one, so STRs' 9 is the ten references checked below. Each
  // offset is from the type list: the first is 2 + 8 × 17 = 138, and each list is 12 bytes per
  // reference (STRs 138 + 120 = 258).
  const int counts[] = {9, 0, 0, 0, 0, 0, 2, 2, 2, 0, 0, 2, 2, 2, 2, 2, 0};
  const int offsets[] = {138, 258, 270, 282, 294, 306, 318, 354, 390, 426, 438, 450, 486, 522, 558, 594, 630};
  for (int i = 0; i < 17; ++i) {
    SCOPED_TRACE(types[i]);
    // The count word takes 2 bytes, then each type has an 8-byte entry: 4 bytes of tag, a count
    // word and an offset word.
    const std::size_t e = m + 30 + 8 * static_cast<std::size_t>(i);
    EXPECT_EQ(f.substr(e, 4), types[i]);
    EXPECT_EQ(u16_at(f, e + 4), counts[i]);
    EXPECT_EQ(u16_at(f, e + 6), offsets[i]);
  }
  // The name list follows the 42 references: the play lists' names.
  EXPECT_EQ(u16_at(f, m + 26), 28 + 138 + 12 * 42);
  // Length-prefixed names, one byte of length each.
  EXPECT_EQ(f.substr(m + 28 + 138 + 12 * 42), std::string("\x06" "Dialog" "\x05" "Music" "\x07" "Effects"));

  protools::Pt5Map map;
  ASSERT_TRUE(map.read(f));
  EXPECT_EQ(map.types(), std::vector<std::string>(std::begin(types), std::end(types)));
  const auto& strs = map.of("STRs");
  ASSERT_EQ(strs.size(), 10u);
  const uint32_t str_offsets[] = {0, 12, 24, 36, 48, 60, 88, 108, 128, 164};
  for (int i = 0; i < 10; ++i) {
    // Ids start at 1000 within each type, and offsets are relative to the data start at 256.
    EXPECT_EQ(strs[static_cast<std::size_t>(i)].id, 1000 + i);
    EXPECT_EQ(strs[static_cast<std::size_t>(i)].offset, str_offsets[i]);
  }
  const auto& apla = map.of("APla");
  ASSERT_EQ(apla.size(), 3u);
  EXPECT_EQ(apla[0].name, "Dialog");
  EXPECT_EQ(apla[2].name, "Effects");
  // Effects is the third play list, so its id is 1000 + 2.
  EXPECT_EQ(apla[2].id, 1002);
  // A type the map lacks gives an empty list, not a failure.
  EXPECT_TRUE(map.of("MeLc").empty());
}

// A builder with no regions still writes one AREg resource, whose whole body is these eight bytes.
TEST_F(Pt5, EmptyRegionListHasTheLengthWordEight) {
  Pt5Builder b;
  protools::Pt5Map map;
  const std::string f = b.bytes();
  ASSERT_TRUE(map.read(f));
  const auto& regn = map.of("AREg");
  ASSERT_EQ(regn.size(), 1u);
  EXPECT_EQ(regn[0].length, 8u);
  EXPECT_EQ(regn[0].data, std::string_view("REGN\x00\x01\x00\x00", 8));
}

TEST_F(Pt5, MarkerListUnderEitherTypeName) {
  for (const char* type : {"MeLc", "MLc2"}) {
    SCOPED_TRACE(type);
    // Reset inside the loop, since each READ_PT5 adds to the globals.
    RESET_VARIABLEN();
    Pt5Builder b;
    b.marker_type = type;
    b.markers = {{1, "Scene 1", 4800}};
    ASSERT_TRUE(protools::READ_PT5(b.bytes()));
    ASSERT_NE(ANF_MARK_ZEIGER, nullptr);
    EXPECT_EQ(ANF_MARK_ZEIGER->NAME, "Scene 1");
    EXPECT_EQ(ANF_MARK_ZEIGER->POSITION, 4800);
  }
}

// ---- header ------------------------------------------------------------------------------

struct HeaderCase {
  const char* name;
  uint32_t bits, rate;
  uint16_t frame_code;
  // The text expected on status panel 0. fps is only checked when the header is accepted.
  const char* refusal;  // status panel 0, nullptr when accepted
  int32_t fps;
};

TEST_F(Pt5, HeaderTables) {
  // The accepted bit depths are 16, 24 and 32. The rate limit lies between 88111 and 88112. Frame
  // codes 0, 1 and 3 give 24, 25 and 30 fps, and code 2 is refused.
  const HeaderCase cases[] = {
      {"16 bits", 16, 48000, 1, nullptr, 25},
      {"24 bits", 24, 48000, 1, nullptr, 25},
      {"32 bits", 32, 48000, 1, nullptr, 25},
      {"20 bits", 20, 48000, 1, "ERROR !  force Project Bitrate.", 0},
      {"88111 Hz", 24, 88111, 1, nullptr, 25},
      {"88112 Hz", 24, 88112, 1, "ERROR !  force samplerate.", 0},
      {"code 0", 24, 48000, 0, nullptr, 24},
      {"code 1", 24, 48000, 1, nullptr, 25},
      {"code 2", 24, 48000, 2, "ERROR ! Not supported Framerate.", 0},
      {"code 3", 24, 48000, 3, nullptr, 30},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    RESET_VARIABLEN();
    // Cleared so that back() is this case's own refusal.
    ui.panel0.clear();
    Pt5Builder b;
    b.bits = c.bits;
    b.rate = c.rate;
    b.frame_code = c.frame_code;
    const bool ok = protools::READ_PT5(b.bytes());
    EXPECT_EQ(ok, c.refusal == nullptr);
    if (c.refusal != nullptr) {
      ASSERT_FALSE(ui.panel0.empty());
      EXPECT_EQ(ui.panel0.back(), c.refusal);
    } else {
      EXPECT_EQ(PROJECT_BITRATE, static_cast<int32_t>(c.bits));
      EXPECT_EQ(SAMPLERATE, static_cast<int32_t>(c.rate));
      EXPECT_EQ(FRAMERATE, c.fps);
    }
  }
}

TEST_F(Pt5, SessionStartInFrames) {
  Pt5Builder b;
  b.start_frames = 90;
  ASSERT_TRUE(protools::READ_PT5(b.bytes()));
  // 90 frames at 25 fps and 48 kHz are 3 s + 15 frames: 3 × 48000 + 15 × 1920 = 172800 samples.
  EXPECT_EQ(OFFSET, 172800);
  // Past a second, and at a rate that is no multiple of the frame rate.
  RESET_VARIABLEN();
  b.start_frames = 25 * 3600 + 12;
  b.rate = 44100;
  b.frame_code = 3;
  ASSERT_TRUE(protools::READ_PT5(b.bytes()));
  // 90012 frames at 30 fps are 3000 whole seconds plus 12 frames. The seconds are scaled by the
  // rate, and FRAME_START gives the sample offset of the leftover frames.
  EXPECT_EQ(OFFSET, (int64_t{25} * 3600 + 12) / 30 * 44100 + FRAME_START((25 * 3600 + 12) % 30, 44100, 30));
}

// Each refusal of the Open command leaves the loaded session, its rates
// and its file name, and writes no log head.
TEST_F(Pt5, RefusalsLeaveTheLoadedSession) {
  testing_support::TempDir dir;
  Pt5Builder good = three_tracks();
  const std::string loaded = dir.write("loaded.pt5", good.bytes());
  ui.open_files.push_back(std::vector<std::string>{loaded});
  // A good session is loaded first, so each refusal below can be checked against its tracks,
  // rates, file name and single log head.
  ASSERT_EQ(protools::LOAD_PT5(), frame::Outcome::Done);
  ASSERT_EQ(TRACKANZAHL, 3);
  const int heads = ui.log_heads;
  ASSERT_EQ(heads, 1);

  std::vector<std::pair<std::string, std::string>> refused;
  {
    Pt5Builder b;
    b.bits = 20;
    refused.push_back({"bits.pt5", b.bytes()});
    b.bits = 24;
    b.rate = 32000;
    refused.push_back({"rate.pt5", b.bytes()});
    b.rate = 48000;
    b.frame_code = 2;
    refused.push_back({"frames.pt5", b.bytes()});
    std::string no_map = Pt5Builder().bytes();
    // A map offset far past the end of the file.
    put_u32(no_map, 4, 0x7FFFFFF0u);
    refused.push_back({"nomap.pt5", no_map});
    refused.push_back({"empty.pt5", ""});
    // A file of zeros: its map "offset" 0 lies in the header.
    refused.push_back({"zeros.pt5", std::string(300, '\0')});
    // A map whose types are none the reader takes a session from.
    std::string other = three_tracks().bytes();
    const uint32_t m = u32_at(other, 4);
    // The count word holds types minus one, so `<=` renames every entry, including the last.
    for (uint32_t t = 0; t <= u16_at(other, m + 28); ++t) other.replace(m + 30 + 8 * t, 4, "ZZZZ");
    refused.push_back({"other types.pt5", other});
  }
  for (const auto& [name, bytes] : refused) {
    SCOPED_TRACE(name);
    const std::size_t boxes = ui.boxes.size();
    // EDL_IS_LOADED is set before each open, so LOAD_PT5 asks before replacing the session, and
    // the queued Yes lets it go on to the refusal.
    ui.answers.push_back(Answer::Yes);  // "Load new EDL?"
    ui.open_files.push_back(std::vector<std::string>{dir.write(name, bytes)});
    EDL_IS_LOADED = 1;
    EXPECT_EQ(protools::LOAD_PT5(), frame::Outcome::Failed);
    ASSERT_EQ(ui.boxes.size(), boxes + 2);  // the question, then the refusal
    // A file that was read is of another layout: no I/O error to number.
    const bool layout = name != "bits.pt5" && name != "rate.pt5" && name != "frames.pt5";
    if (layout) EXPECT_EQ(ui.boxes.back().text, "Not a readable ProTools 5 session: no resource map");
    else EXPECT_NE(ui.boxes.back().text.find("\r\nIO-Error Nr 0"), std::string::npos) << ui.boxes.back().text;
    EXPECT_EQ(TRACKANZAHL, 3);
    EXPECT_EQ(SAMPLERATE, 48000);
    EXPECT_EQ(FRAMERATE, 25);
    EXPECT_EQ(PROJECT_BITRATE, 24);
    EXPECT_EQ(QUELLDATEINAME, loaded);
    EXPECT_EQ(ui.log_heads, heads);
  }
  // The last refusal also reaches panel 0 with the same text.
  EXPECT_EQ(ui.panel0.back(), "Not a readable ProTools 5 session: no resource map");
}

// ---- readers -------------------------------------------------------------------------------

TEST_F(Pt5, MediaListWithExtensionsOfAnyLength) {
  // An empty extension gives a path without a dot, and any extension length is kept whole.
  Pt5Builder b;
  b.files = {{"/Volumes/A/x/", "one", "wav"}, {"/Volumes/A/x/", "two", "aiff"}, {"/Volumes/A/y/", "three", ""},
             {"/Volumes/A/y/", "four", "bwf"}};
  ASSERT_TRUE(protools::READ_PT5(b.bytes()));
  std::vector<std::string> paths;
  std::vector<int64_t> ids;
  for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a != nullptr; a = a->NEXT) {
    paths.push_back(a->PFAD);
    ids.push_back(a->ID);
  }
  EXPECT_EQ(paths, (std::vector<std::string>{"/Volumes/A/x/one.wav", "/Volumes/A/x/two.aiff", "/Volumes/A/y/three",
                                             "/Volumes/A/y/four.bwf"}));
  // File ids are numbered from 1 in the media list's order.
  EXPECT_EQ(ids, (std::vector<int64_t>{1, 2, 3, 4}));
}

// One fade's kind, shape and s word (used for both ends), with the curve name and strength
// expected at each end.
struct CurveCase {
  uint16_t kind, shape;
  int16_t s;
  const char* in_curve;
  int32_t in_strength;
  const char* out_curve;
  int32_t out_strength;
};

TEST_F(Pt5, FadeCurveDecodeTable) {
  const char* d = CURVE_DEFAULT;
  const char* d2 = CURVE_DEFAULT2;
  // Kind 2 maps s of 1, 2, 3 to -100, -150, -200 and the negatives to the positives, and gives 0
  // for other s or for shape 1. Kinds 0 and 1 can differ in sign between the ends: kind 0, shape
  // 2, s 30 gives -2 in and 2 out. An unknown kind 5 gives 0.
  const CurveCase cases[] = {
      {0, 1, 300, d, 102, d, 102},     {0, 2, 30, d, -2, d, 2},         {0, 3, -45, d, 3, d, -3},
      {0, 4, 30, d, 0, d, 0},          {1, 1, 300, d2, 2, d2, 2},       {1, 1, 0, d2, -100, d2, 100},
      {1, 2, 45, d2, 3, d2, 3},        {1, 3, 0, d, 0, d, 0},           {2, 2, 0, d, 0, d, 0},
      {2, 2, 1, d, -100, d, -100},     {2, 2, 2, d, -150, d, -150},     {2, 3, 3, d, -200, d, -200},
      {2, 2, -1, d, 100, d, 100},      {2, 2, -2, d, 150, d, 150},      {2, 2, -3, d, 200, d, 200},
      {2, 2, 7, d, 0, d, 0},           {2, 1, 2, d, 0, d, 0},           {5, 2, 30, d, 0, d, 0},
  };
  Pt5Builder b;
  for (const CurveCase& c : cases) {
    Pt5Builder::Fade f;
    f.shape = c.shape;
    f.kind_in = f.kind_out = c.kind;
    f.s_in = f.s_out = c.s;
    b.fades.push_back(f);
  }
  ASSERT_TRUE(protools::READ_PT5(b.bytes()));
  // Fades are read into their own list in resource order, so it pairs with the cases one by one.
  EVENTZEIGER f = ANFANGFADEPT5ZEIGER;
  for (const CurveCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " shape " << c.shape << " s " << c.s);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->FADEINKURVE, c.in_curve);
    EXPECT_EQ(f->FADEINSTAERKE, c.in_strength);
    EXPECT_EQ(f->FADEOUTKURVE, c.out_curve);
    EXPECT_EQ(f->FADEOUTSTAERKE, c.out_strength);
    // No fade here sets a length, so both ends read back the builder's default as 480.
    EXPECT_EQ(f->FADEIN, 480);
    EXPECT_EQ(f->FADEOUT, 480);
    f = f->NEXT;
  }
}

TEST_F(Pt5, PlayListsWithFades) {
  Pt5Builder b = three_tracks();
  // Play-list entries name fades by number from 1, through Pt5Builder::fade.
  b.fades = {{3, 480, 2, 1, 1, 30, 0, "FadeI_1"}, {2, 960, 2, 0, 1, 0, 45, "FadeO_2"}, {1, 1200, 3, 0, 0, 0, 0, "FadeX_3"}};
  // Dialog: a fade-in, a region and a fade-out.
  b.tracks[0].entries = {Pt5Builder::fade(1), Pt5Builder::region(1, 48000, 96000), Pt5Builder::fade(2)};
  // Music: two clips joined by a crossfade.
  b.tracks[1].entries = {Pt5Builder::region(1, 0, 48000), Pt5Builder::fade(3), Pt5Builder::region(2, 48000, 96000)};
  // Effects: the entry's own fade lengths, a muted and locked clip.
  Pt5Builder::Entry own{1000, 1100, 47000, 48000, 2, 0, 1, 1};
  b.tracks[2].entries = {own};
  ASSERT_TRUE(protools::READ_PT5(b.bytes()));
  auto t = tracks();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0]->NAME, "Dialog");
  // Track positions count from 1 in play-list order.
  EXPECT_EQ(t[0]->POSITION, 1);
  EXPECT_EQ(t[2]->POSITION, 3);

  auto c = clips(t[0]);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0]->PLAYIN, 48000);
  EXPECT_EQ(c[0]->PLAYOUT, 96000);
  EXPECT_EQ(c[0]->FADEIN, 480);
  EXPECT_EQ(c[0]->FADEINKURVE, CURVE_DEFAULT2);
  EXPECT_EQ(c[0]->FADEINSTAERKE, 2);
  EXPECT_EQ(c[0]->FADEOUT, 960);
  EXPECT_EQ(c[0]->FADEOUTKURVE, CURVE_DEFAULT2);
  EXPECT_EQ(c[0]->FADEOUTSTAERKE, 3);
  EXPECT_EQ(c[0]->NAME, "one");
  EXPECT_EQ(c[0]->DATEIID, 1);
  EXPECT_EQ(c[0]->PFAD, "/Volumes/Audio/S/a.wav");

  c = clips(t[1]);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0]->PLAYOUT, 48000 + 1200);
  EXPECT_EQ(c[0]->RECOUT - c[0]->RECIN, c[0]->PLAYOUT - c[0]->PLAYIN);
  EXPECT_EQ(c[0]->FADEOUT, 1200);
  EXPECT_EQ(c[1]->PLAYIN, 48000 - 1200);
  EXPECT_EQ(c[1]->RECIN, 1000 - 1200);
  EXPECT_EQ(c[1]->RECOUT - c[1]->RECIN, c[1]->PLAYOUT - c[1]->PLAYIN);
  EXPECT_EQ(c[1]->FADEIN, 1200);
  EXPECT_EQ(c[1]->DATEIID, 2);

  c = clips(t[2]);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0]->FADEIN, 100);
  EXPECT_EQ(c[0]->FADEOUT, 1000);
  EXPECT_EQ(c[0]->MUTE, "1");
  EXPECT_EQ(c[0]->LOCK, "1");
  EXPECT_EQ(PROJSTART, 0);
  // The end is the latest clip end of all tracks, 96000.
  EXPECT_EQ(PROJENDE, 96000);
  // Counts the three fade resources, not the entries that use them.
  EXPECT_EQ(FADEANZAHL, 3);
}

TEST_F(Pt5, MalformedPlayListEntriesAreSkipped) {
  Pt5Builder b = three_tracks();
  Pt5Builder::Entry odd = Pt5Builder::region(1, 0, 100);
  odd.kind = 7;
  // Fade 9 names no fade (none are defined), and kind 7 is no entry kind. Both are dropped with a
  // notice each, and reading goes on to the third entry.
  b.tracks[0].entries = {Pt5Builder::fade(9), odd, Pt5Builder::region(2, 200, 300)};
  ASSERT_TRUE(protools::READ_PT5(b.bytes()));
  auto c = clips(tracks()[0]);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0]->NAME, "two");
  int skipped = 0;
  for (const std::string& m : LOGMESSAGES) skipped += m == "PT5: play list entry skipped in Dialog";
  EXPECT_EQ(skipped, 2);
}

// A play-list entry whose region the session cannot give a file (a region
// number past the region list, or a region naming a file past the file
// list, as a damaged byte makes them) is left out and told: it never plays
// the placeholder, nor the listed file whose number the damaged one is.
TEST_F(Pt5, EntriesOfNoRegionOrOfARegionWithoutAFileAreLeftOutAndTold) {
  struct Case {
    const char* name;
    uint16_t region_file;  // the second region's file index (from 0)
    // The entry number is one-based, so 0 is as invalid as one past the list.
    uint16_t entry_region;  // the second entry's region number (from 1)
    std::string said;
  };
  const Case cases[] = {
      {"region number past the region list", 1, 3,
       "PT5: play list entry 2 of Dialog names region 3, the session lists 2: the clip is left out"},
      {"region number 0", 1, 0, "PT5: play list entry 2 of Dialog names region 0, the session lists 2: the clip is left out"},
      {"region of a file past the file list", 5, 2,
       "PT5: play list entry 2 of Dialog names region 2, whose file the session does not list: the clip is left out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    Pt5Builder b = three_tracks();
    b.regions[1].file = c.region_file;
    b.tracks[0].entries = {Pt5Builder::region(1, 0, 48000), Pt5Builder::region(c.entry_region, 48000, 96000)};
    ASSERT_TRUE(protools::READ_PT5(b.bytes()));
    const auto got = clips(tracks()[0]);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->NAME, "one");
    EXPECT_EQ(got[0]->PFAD, "/Volumes/Audio/S/a.wav");
    EXPECT_NE(std::find(LOGMESSAGES.begin(), LOGMESSAGES.end(), c.said), LOGMESSAGES.end())
        << testing::PrintToString(LOGMESSAGES);
    // A region's file index from 0 is told one-based: index 5 is reported as file 6. The region
    // itself gets its own notice besides the entry's.
    if (c.region_file >= 2) {
      EXPECT_NE(std::find(LOGMESSAGES.begin(), LOGMESSAGES.end(),
                          "PT5: region 2 \"two\" names file 6, the session lists 2: its clips are left out"),
                LOGMESSAGES.end());
    }
  }
}

// Play-list and automation positions are unsigned 32-bit counts, as the
// writer puts them: a clip at 13:00:00:00 at 48 kHz is no negative time.
TEST_F(Pt5, PositionsPastTwoToTheThirtyOneAreUnsigned) {
  // The starts straddle 2^31. 2246400000 is 13 h × 3600 × 48000, and the largest, 4294901760 +
  // 48000, still stays below 2^32.
  const std::vector<uint32_t> starts = {0, 0x7FFFFFFFu, 0x80000000u, 2246400000u, 0xFFFF0000u};
  for (const uint32_t start : starts) {
    SCOPED_TRACE(start);
    RESET_VARIABLEN();
    Pt5Builder b = three_tracks();
    b.tracks.resize(1);
    // The builder's fields are signed. The cast keeps the bit pattern, which the reader must take
    // back as unsigned.
    b.tracks[0].entries = {Pt5Builder::region(1, static_cast<int32_t>(start), static_cast<int32_t>(start + 48000))};
    b.tracks[0].volume = {{static_cast<int32_t>(start), -60}};
    b.tracks[0].mutes = {{static_cast<int32_t>(start + 100), 1}};
    ASSERT_TRUE(protools::READ_PT5(b.bytes()));
    const auto c = clips(tracks()[0]);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0]->PLAYIN, int64_t{start});
    EXPECT_EQ(c[0]->PLAYOUT, int64_t{start} + 48000);
    EXPECT_EQ(PROJSTART, int64_t{start});
    ASSERT_NE(tracks()[0]->GAINLISTE, nullptr);
    EXPECT_EQ(tracks()[0]->GAINLISTE->POSITION, int64_t{start});
    ASSERT_NE(tracks()[0]->MUTELISTE, nullptr);
    EXPECT_EQ(tracks()[0]->MUTELISTE->POSITION, int64_t{start} + 100);
  }
}

TEST_F(Pt5, TrackFlagsAndAutomation) {
  Pt5Builder b = three_tracks();
  b.tracks[0].solo = 1;
  b.tracks[1].mute = 1;
  b.tracks[0].volume = {{0, -35}, {48000, 60}};
  b.tracks[0].pan = {{100, -50}};
  b.tracks[0].mutes = {{200, 1}, {300, 0}};
  b.tracks[1].volume = {{5, -10}};
  // The lane is told by this 12-byte tag. A different tag leaves Music without gain points.
  b.tracks[1].volume_id = "DIGIProTXXX ";  // not a volume lane: skipped
  b.tracks[2].id = 1009;                    // names no track: skipped
  b.tracks[2].solo = 1;
  ASSERT_TRUE(protools::READ_PT5(b.bytes()));
  auto t = tracks();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0]->SOLO, 1);
  EXPECT_EQ(t[0]->MUTE, 0);
  EXPECT_EQ(t[1]->SOLO, 0);
  EXPECT_EQ(t[1]->MUTE, 1);
  EXPECT_EQ(t[2]->SOLO, 0);
  ASSERT_NE(t[0]->GAINLISTE, nullptr);
  // Volume words are tenths of a dB, so -35 reads as -3.5 and 60 as 6.0. Values are formatted with
  // three decimals.
  EXPECT_EQ(t[0]->GAINLISTE->VALUE, "-3.500");
  EXPECT_EQ(t[0]->GAINLISTE->NEXT->VALUE, "6.000");
  EXPECT_EQ(t[0]->GAINLISTE->NEXT->POSITION, 48000);
  ASSERT_NE(t[0]->PANLISTE, nullptr);
  EXPECT_EQ(t[0]->PANLISTE->VALUE, "-50.000");
  ASSERT_NE(t[0]->MUTELISTE, nullptr);
  EXPECT_EQ(t[0]->MUTELISTE->VALUE, "1") << "the model's form of a mute point";
  EXPECT_EQ(t[0]->MUTELISTE->NEXT->VALUE, "0");
  EXPECT_EQ(t[1]->GAINLISTE, nullptr);
  // The two volume, one pan and two mute points of Dialog. The skipped Music lane adds none.
  EXPECT_EQ(GAINPOINTS, 5);
}

TEST_F(Pt5, MarkersSortedEqualPositionsInFileOrder) {
  Pt5Builder b;
  // Three markers share 2000, so sorting must keep their file order. 0xF0000000 must sort as
  // unsigned, last.
  b.markers = {{1, "c", 3000}, {2, "a", 1000}, {3, "b1", 2000}, {4, "b2", 2000}, {5, "high", 0xF0000000u}, {6, "b3", 2000}};
  ASSERT_TRUE(protools::READ_PT5(b.bytes()));
  std::vector<std::string> names;
  for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT) names.push_back(m->NAME);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b1", "b2", "b3", "c", "high"}));
  EXPECT_EQ(MARKERANZAHL, 6);
  // INDEX keeps the marker's number from the file, so the first after sorting is "a", number 2.
  EXPECT_EQ(ANF_MARK_ZEIGER->INDEX, 2);
  EXPECT_EQ(ANF_MARK_ZEIGER->TYP, "Marker");
}

TEST_F(Pt5, EachMissingTypeGivesItsNoticeAndLoadingGoesOn) {
  const std::pair<const char*, const char*> types[] = {
      {"PTBD", "No PTBD Chunk in PT5 Session!"}, {"PMsc", "No PMsc Chunk in PT5 Session!"},
      {"floc", "No floc Chunk in PT5 Session!"}, {"AREg", "No AREg Chunk in PT5 Session!"},
      {"XREg", "No XREg Chunk in PT5 Session!"}, {"APla", "No APla Chunk in PT5 Session!"},
      {"TkIf", "No TkIf Chunk in PT5 Session!"}, {"AUvl", "No AUvl Chunk in PT5 Session!"},
      {"AUpl", "No AUpl Chunk in PT5 Session!"}, {"AUmt", "No AUmt Chunk in PT5 Session!"},
      {"MLc2", "No MeLc or MLc2 Chunk in PT5 Session!"}};
  for (const auto& [type, text] : types) {
    SCOPED_TRACE(type);
    RESET_VARIABLEN();
    ui.simple.clear();
    ui.pauses.clear();
    Pt5Builder b = three_tracks();
    b.tracks[0].entries = {Pt5Builder::region(1, 0, 100)};
    b.markers = {{1, "m", 10}};
    b.leave_out = {type};
    ASSERT_TRUE(protools::READ_PT5(b.bytes()));
    // Each left-out type gives exactly one simple notice and one 1000 pause, while reading goes
    // on.
    EXPECT_EQ(ui.simple, std::vector<std::string>{text});
    EXPECT_EQ(ui.pauses, std::vector<int>{1000});
    // What the other types give is there.
    EXPECT_EQ(MARKERANZAHL, std::string(type) == "MLc2" ? 0 : 1);
    EXPECT_EQ(TRACKANZAHL, std::string(type) == "APla" ? 0 : 3);
  }
}

// ---- damaged files ----------------------------------------------------------------------------

// A small map that names one reference list for thousands of types (or
// overlapping lists) stands for no more resources than its bytes hold.
TEST_F(Pt5, MapReferencesAreBoundedByTheFile) {
  // A hand-built file: zeros up to the data start, then a map whose 600 types each claim 65536
  // references (count word 0xFFFF), though only 600 references of 12 bytes follow.
  const uint32_t types = 600, refs = 600;
  std::string f(protools::kPt5DataStart, '\0');
  f.replace(0, 4, std::string("\0\0\1\0", 4));
  const uint32_t m = static_cast<uint32_t>(f.size());
  put_u32(f, 4, m);
  std::string map(30, '\0');
  put_u16(map, 28, static_cast<uint16_t>(types - 1));
  // 2 + 8 × 600 = 4802, the first byte after the type entries, which still fits a 16-bit offset.
  const uint32_t lists_at = 2 + 8 * types;  // from the type list's count word
  for (uint32_t t = 0; t < types; ++t) {
    // Names are "T" and the last three digits of 1000 + t, so t = 7 gives "T007". All are unique
    // and none is a real type.
    std::string e = t == 0 ? std::string("PTBD") : "T" + std::to_string(1000 + t).substr(1);
    e += std::string(4, '\0');
    put_u16(e, 4, static_cast<uint16_t>(0xFFFF));
    // Half the types share one list, the others start 12 bytes apart.
    put_u16(e, 6, static_cast<uint16_t>(t % 2 == 0 ? lists_at : lists_at + 12 * (t % 64)));
    map += e;
  }
  for (uint32_t r = 0; r < refs; ++r) {
    std::string ref(12, '\0');
    put_u16(ref, 0, static_cast<uint16_t>(r));
    put_u16(ref, 2, 0xFFFF);
    map += ref;
  }
  f += map;
  protools::Pt5Map read;
  ASSERT_TRUE(read.read(f));
  // The reader stores no more references than the file has 12-byte spans, however many the counts
  // claim.
  EXPECT_LE(read.all().size(), f.size() / 12);
  EXPECT_EQ(read.types().size(), types);
  // PTBD gets the 600 references its offset actually holds, not 65536.
  EXPECT_EQ(read.of("PTBD").size(), refs);
}


// Many references of the map pointing at one play list would read that
// list once per reference (a small file standing for millions of clips):
// resources that share bytes make a map that does not fit its file, which
// is refused with its box before a track is made. What any file loads is
// bounded by its own bytes: no more clips than play-list entries it holds.
TEST_F(Pt5, ReferencesSharingOnePlayListAreRefused) {
  Pt5Builder b;
  b.files = {{"/Volumes/Audio/S/", "a", "wav"}};
  b.regions = {{0, "one", 0, 48000}};
  // 100 play lists, with only the first holding 2000 entries. The unchanged file must load all of
  // them, which shows that the refusal below comes from the sharing alone.
  for (int t = 0; t < 100; ++t) {
    Pt5Builder::Track track;
    track.name = "T" + std::to_string(t);
    if (t == 0)
      for (int e = 0; e < 2000; ++e) track.entries.push_back(Pt5Builder::region(1, e * 10, e * 10 + 10));
    b.tracks.push_back(track);
  }
  const std::string good = b.bytes();
  ASSERT_TRUE(protools::READ_PT5(good));
  ASSERT_EQ(clips(tracks()[0]).size(), 2000u);
  RESET_VARIABLEN();

  // Every play-list reference given the first one's data offset.
  std::string f = good;
  const uint32_t m = u32_at(f, 4);
  // The count word is stored minus one.
  const uint32_t types = uint32_t{u16_at(f, m + 28)} + 1;
  int pointed = 0;
  for (uint32_t t = 0; t < types; ++t) {
    const std::size_t e = m + 30 + 8 * t;
    if (f.compare(e, 4, "APla") != 0) continue;
    const uint32_t count = uint32_t{u16_at(f, e + 4)} + 1;
    // Reference offsets are measured from the type list at m + 28.
    const std::size_t refs = m + 28 + u16_at(f, e + 6);
    const uint32_t first = u32_at(f, refs + 4);
    // The data offset is the second word of each 12-byte reference. References 1 onward take the
    // first one's, so 99 of the 100 share one play list.
    for (uint32_t r = 1; r < count; ++r, ++pointed) put_u32(f, refs + 12 * r + 4, first);
  }
  ASSERT_EQ(pointed, 99);
  protools::Pt5Map map;
  ASSERT_TRUE(map.read(f));
  // The map parses, but its references overlap in the data, so fits() refuses it.
  EXPECT_FALSE(map.fits());
  ui.boxes.clear();
  EXPECT_FALSE(protools::READ_PT5(f));
  EXPECT_EQ(TRACKANZAHL, 0);
  EXPECT_EQ(CLIPANZAHL, 0);
  EXPECT_LE(static_cast<std::size_t>(CLIPANZAHL) * 24, f.size());
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_NE(ui.boxes[0].text.find("the resource map does not fit the file"), std::string::npos) << ui.boxes[0].text;
  // The header check alone refuses this file too.
  EXPECT_FALSE(protools::PT5_HEADER_OK(f));
}

// A play list whose count names more entries than its resource holds is
// read as far as it goes and says so once.
TEST_F(Pt5, PlayListCountPastItsBytesIsTold) {
  Pt5Builder b = three_tracks();
  b.tracks[0].entries = {Pt5Builder::region(1, 0, 100), Pt5Builder::region(2, 100, 200)};
  std::string f = b.bytes();
  protools::Pt5Map map;
  ASSERT_TRUE(map.read(f));
  const protools::Pt5Resource& list = map.of("APla").front();
  // A play list's entry count is the word 4 bytes into its data. Data offsets are relative to 256.
  // It claims 9 entries where 2 are stored.
  put_u16(f, 256 + list.offset + 4, 9);
  ASSERT_TRUE(protools::READ_PT5(f));
  EXPECT_EQ(clips(tracks()[0]).size(), 2u);
  int told = 0;
  // The cut is logged once, with how many entries were read of how many claimed.
  for (const std::string& m : LOGMESSAGES) told += m == "PT5: play list of Dialog cut: 2 of 9 entries read" ? 1 : 0;
  EXPECT_EQ(told, 1);
}

TEST_F(Pt5, DamagedFilesEndInNoticesOrRefusals) {
  const std::string good = [] {
    Pt5Builder b = three_tracks();
    b.tracks[0].entries = {Pt5Builder::region(1, 0, 100)};
    b.markers = {{1, "m", 10}};
    return b.bytes();
  }();
  const uint32_t m = u32_at(good, 4);
  std::vector<std::pair<std::string, std::string>> cases;
  {
    std::string f = good;
    // A map offset 10 bytes past the end of the file.
    put_u32(f, 4, static_cast<uint32_t>(f.size()) + 10);
    cases.push_back({"map offset outside the file", f});
  }
  {
    // The map is cut after three type entries, while its count word claims 65536 types.
    std::string f = good.substr(0, m + 30 + 8 * 3);
    put_u16(f, m + 28, 0xFFFF);
    cases.push_back({"type count 65535 with a short map", f});
  }
  {
    std::string f = good;
    // Walks all 42 references (12 bytes each from the reference list's start) and points their
    // data offsets near the top of a 24-bit range, far past the file.
    for (std::size_t r = m + 28 + 138; r + 12 <= m + 28 + 138 + 12 * 42; r += 12) put_u32(f, r + 4, 0x00FFFFF0u);
    cases.push_back({"references past the end", f});
  }
  {
    std::string f = good;
    for (std::size_t r = m + 28 + 138; r + 12 <= m + 28 + 138 + 12 * 42; r += 12)
      put_u32(f, 256 + (u32_at(f, r + 4) & 0xFFFFFF), 0xFFFFFFF0u);
    cases.push_back({"length words past the end", f});
  }
  {
    Pt5Builder b = three_tracks();
    // A floc body whose last path runs to the end of the resource with no terminating byte.
    std::string floc = std::string("\0\0\0\2", 4) + std::string(8, '\0') + std::string("\0\0\0\2", 4) +
                       std::string(40, '\0') + "AUDIO" + std::string(1, '\0') + std::string(6, '\0') + "/Volumes/nev";
    b.replace_first["floc"] = floc;
    cases.push_back({"unterminated floc string", b.bytes()});
  }
  {
    Pt5Builder b = three_tracks();
    b.tracks[0].volume = {{0, 10}};
    // An automation lane whose point count is all ones, followed by only 16 bytes of points.
    std::string autom = "AUTO" + std::string("\0\1\0\0", 4) + "DIGIProTVol " + std::string(92, '\0') +
                        std::string("\xFF\xFF\xFF\xFF", 4) + std::string(16, '\1');
    b.replace_first["AUvl"] = autom;
    cases.push_back({"automation count 2^32 - 1", b.bytes()});
  }
  // Cuts every 97 bytes, from the empty file up, hitting the header, the data and the map.
  for (std::size_t cut = 0; cut < good.size(); cut += 97) cases.push_back({"cut at " + std::to_string(cut), good.substr(0, cut)});
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    RESET_VARIABLEN();
    // The result is ignored. Each case must only end without a crash and with no more tracks than
    // the good file has.
    protools::READ_PT5(bytes);
    EXPECT_LE(TRACKANZAHL, 3);
  }
}

}  // namespace
