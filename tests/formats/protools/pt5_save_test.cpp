// Save > Pro Tools 5 session: the resources as the file layout gives them,
// typed here byte by byte; the crossfade, fade, marker, gain, offset and
// limit rules; every way the command ends early; and sessions saved and
// loaded back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <functional>
#include <string>
#include <vector>

#include "../edl/adl_text.h"
#include "../edl/samplitude_text.h"
#include "formats/edl/aes31_read.h"
#include "formats/edl/samplitude_read.h"
#include "formats/protools/pt5_file.h"
#include "formats/protools/pt5_read.h"
#include "formats/protools/pt5_write.h"
#include "model/byte_source.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/media_files.h"
#include "model/messages.h"
#include "pt5_builder.h"
#include "support/media_tools.h"
#include "support/recording_steps.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

using namespace model;
using testing_support::Pt5Builder;
using testing_support::RecordingSteps;
using testing_support::RecordingUi;
using testing_support::TempDir;

namespace {

// Big-endian words, as the file holds them.
std::string be16(uint16_t v) { return testing_support::be16(v); }
std::string be32(uint32_t v) { return testing_support::be32(v); }
std::string zeros(std::size_t n) { return std::string(n, '\0'); }
// A name field: length byte, the characters, zero bytes up to 32.
std::string name32(const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s + zeros(31 - s.size()); }
// True when the text was written and the stream is still good.
bool put_file(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
  return static_cast<bool>(f);
}
// The data of a counted string padded to 31: length byte 31, then s, then spaces. s must fit in 31
// characters.
std::string blanks31(const std::string& s) { return std::string(1, '\x1F') + s + std::string(31 - s.size(), ' '); }

// Each test loads a session from Pt5Builder bytes into the program's globals and runs the save
// command against a recording UI. Media files live in memory and the target in a temp dir.
class Pt5Save : public ::testing::Test {
 protected:
  // The options these tests set, given back afterwards.
  struct Options {
    // These are read from the globals when the fixture is built, before SetUp changes them, so
    // restore() gives back the values the run started with.
    bool only_used = EXPORT_ONLY_USED_FILES, load_marker = EXPORT_LOAD_MARKER, automation = SAVE_AUTOMATION_DATA,
         gain_as_automation = CLIPGAIN_ASAUTOMATION, marker_to_clip = MARKERTOCLIP, edit_clear = EDIT_CLEAR,
         autofade = AUTOFADE, forbidden = FORBIDDENUMLAUTE, utf = UTF_DECODE;
    void restore() const {
      EXPORT_ONLY_USED_FILES = only_used;
      EXPORT_LOAD_MARKER = load_marker;
      SAVE_AUTOMATION_DATA = automation;
      CLIPGAIN_ASAUTOMATION = gain_as_automation;
      MARKERTOCLIP = marker_to_clip;
      EDIT_CLEAR = edit_clear;
      AUTOFADE = autofade;
      FORBIDDENUMLAUTE = forbidden;
      UTF_DECODE = utf;
    }
  };

  // Every test starts from the same options and the same two in-memory files.
  void SetUp() override {
    set_media_files(&media);
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    DUMMYST = "/nonexistent/DUMMY.WAV";
    EXPORT_ONLY_USED_FILES = false;
    EXPORT_LOAD_MARKER = true;
    SAVE_AUTOMATION_DATA = true;
    CLIPGAIN_ASAUTOMATION = false;
    MARKERTOCLIP = false;
    EDIT_CLEAR = false;
    AUTOFADE = false;
    // 3 × 96000 bytes of 24-bit mono data make 96000 samples, the length the save's floc records
    // carry.
    const std::string wav = testing_support::RiffBuilder()
                                .chunk("fmt ", testing_support::fmt_body(1, 1, 48000, 24))
                                .chunk("data", std::string(3 * 96000, '\0'))
                                .bytes();
    media.put("/Volumes/Audio/S/a.wav", wav);
    media.put("/Volumes/Audio/S/b.wav", wav);
  }
  void TearDown() override {
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    // Flags some exit cases set, put back for the next test.
    FILES_UMNENNEN = SPLIT = COPYALL = CONVERT = false;
    // The load's fade count is not reset with the session: the loads of
    // the round trips must not leave theirs to the next test.
    FADEANZAHL = 0;
    options.restore();
    set_media_files(nullptr);
  }

  const Options options;

  // Two files, and per track one clip of each file.
  static Pt5Builder session(int tracks = 3) {
    // Region numbers run from 1. Track k uses 2k+1 for its clip at 0..48000 of file a, and 2k+2
    // for its clip at 96000..144000, taken from sample 1000 of file b.
    Pt5Builder b;
    b.files = {{"/Volumes/Audio/S/", "a", "wav"}, {"/Volumes/Audio/S/", "b", "wav"}};
    const char* names[] = {"Dialog", "Music", "Effects"};
    for (int k = 0; k < tracks; ++k) {
      b.regions.push_back({0, std::string("one") + names[k], 0, 48000});
      b.regions.push_back({1, std::string("two") + names[k], 1000, 49000});
      Pt5Builder::Track t;
      t.name = names[k];
      const uint16_t r = static_cast<uint16_t>(2 * k + 1);
      t.entries = {Pt5Builder::region(r, 0, 48000), Pt5Builder::region(static_cast<uint16_t>(r + 1), 96000, 144000)};
      b.tracks.push_back(t);
    }
    return b;
  }

  // QUELLDATEINAME gives the name that STRs resource 8 carries ("source.pt5"). All tracks are
  // selected. No file may be offline, since media holds both.
  void load(const Pt5Builder& b) {
    ASSERT_TRUE(protools::READ_PT5(b.bytes()));
    QUELLDATEINAME = dir.file("source.pt5");
    SELECTED_TRACKS = TRACKANZAHL;
    ASSERT_EQ(OFFLINE_FILES, 0);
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

  // Runs the command with the save dialog answering dir/name; the file
  // written, empty when none.
  frame::Outcome save(const std::string& name = "Mix") {
    // The dialog answer is queued before the command, which takes it when it asks for the target.
    ui.save_files.push_back(dir.file(name));
    return protools::SAVE_PT5_SESSION();
  }
  // Returns empty when the path does not exist, so a test can tell a missing file from an old one.
  std::string written(const std::string& path = "Mix/Mix.pt5") const {
    return std::filesystem::exists(dir.file(path)) ? testing_support::ReadFile(dir.file(path)) : std::string();
  }

  // The data of a resource in the written file.
  static std::string data(const std::string& file, const std::string& type, std::size_t k = 0) {
    // Parses the whole file again on each call; k counts the type's resources from 0.
    protools::Pt5Map map;
    EXPECT_TRUE(map.read(file));
    const auto& refs = map.of(type);
    if (k >= refs.size()) return std::string();
    return std::string(refs[k].data);
  }

  MemoryMediaFiles media;
  TempDir dir;
  RecordingUi ui;
  RecordingSteps steps;
};

// ---- the resources, typed from the layout ----------------------------------------------

TEST_F(Pt5Save, ResourcesOfThreeTracksAsTheLayoutGivesThem) {
  // Three tracks, with solo on track 2, mute on track 3 and one marker, saved with no gain
  // reduction; then every resource is compared byte for byte.
  Pt5Builder b = session();
  b.tracks[1].solo = 1;
  b.tracks[2].mute = 1;
  b.markers = {{1, "Start", 100}};
  load(b);
  PROJECT_BITRATE = 24;
  // Bar 0 keeps STRs 9 at "volume Offset: 0dB".
  ui.gain_bars[GainBar::ClipGainReduce] = 0;
  ASSERT_EQ(save(), frame::Outcome::Done);
  const std::string f = written();
  ASSERT_FALSE(f.empty());

  // Header and map.
  protools::Pt5Map map;
  ASSERT_TRUE(map.read(f));
  const uint32_t m = static_cast<uint32_t>(f.size()) - 0;  // patched below
  (void)m;
  // The header words are: data start 256, map start M, data length M − 256, map length file size −
  // M, then 240 zero bytes. The map begins with a copy of those first 16 bytes.
  EXPECT_EQ(f.substr(0, 4), be32(256));
  const std::string mo = f.substr(4, 4);
  const uint32_t M = (uint8_t(mo[0]) << 24) | (uint8_t(mo[1]) << 16) | (uint8_t(mo[2]) << 8) | uint8_t(mo[3]);
  EXPECT_EQ(f.substr(8, 4), be32(M - 256));
  EXPECT_EQ(f.substr(12, 4), be32(static_cast<uint32_t>(f.size() - M)));
  EXPECT_EQ(f.substr(16, 240), zeros(240));
  EXPECT_EQ(f.substr(M, 16), f.substr(0, 16));
  EXPECT_EQ(f.substr(M + 16, 8), zeros(8));
  // The type list is at map offset 28 and the name list at 382 + 96 × 3 = 670; the 16 is one less
  // than the 17 types. Each track adds eight references of 12 bytes, which is 96 bytes.
  EXPECT_EQ(f.substr(M + 24, 6), be16(28) + be16(382 + 96 * 3) + be16(16));
  const char* const types[] = {"STRs", "PTBD", "PMsc", "WnSt", "ddFP", "floc", "TkIf", "TMem", "GMem",
                               "AREg", "XREg", "APla", "AUvl", "AUpl", "AUmt", "TkSt", "MLc2"};
  // Each count is one less than the number of references: 9 for the ten STRs, 2 for three
  // per-track resources, 0 for a single one.
  const int counts[] = {9, 0, 0, 0, 0, 0, 2, 2, 2, 0, 0, 2, 2, 2, 2, 2, 0};
  // Offsets count from the type list at map byte 28. Two count bytes plus 17 × 8 type bytes put
  // STRs at 138, and ten 12-byte references then put PTBD at 258.
  const int offsets[] = {138, 258, 270, 282, 294, 306, 318, 354, 390, 426, 438, 450, 486, 522, 558, 594, 630};
  for (int i = 0; i < 17; ++i)
    EXPECT_EQ(f.substr(M + 30 + 8 * i, 8), std::string(types[i]) + be16(counts[i]) + be16(offsets[i])) << types[i];
  // Only the play lists are named, as counted strings in track order.
  EXPECT_EQ(f.substr(M + 382 + 96 * 3), std::string("\x06" "Dialog" "\x05" "Music" "\x07" "Effects"));
  const auto& apla = map.of("APla");
  ASSERT_EQ(apla.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(map.of("TkIf")[k].id, 1000 + k);
    EXPECT_EQ(map.of("TkSt")[k].id, 1000 + k);
    EXPECT_EQ(apla[k].id, 1000 + k);
  }
  // The references name the name list, the data offsets and a zero word.
  EXPECT_EQ(f.substr(M + 28 + 450, 12), be16(1000) + be16(0) + be32(apla[0].offset) + be32(0));
  // The second name starts at 7, after the length byte and the six letters of "Dialog".
  EXPECT_EQ(f.substr(M + 28 + 462, 4), be16(1001) + be16(7));
  // A name offset of 0xFFFF marks an unnamed reference.
  EXPECT_EQ(f.substr(M + 28 + 138, 4), be16(1000) + be16(0xFFFF));

  // Standards.
  const uint32_t str_offsets[] = {0, 12, 24, 36, 48, 60, 88, 108, 128, 164};
  const std::string strs[] = {"\x07Info #1", "\x07Info #2", "\x07Info #3", "\x07Info #4", "\x07Info #5",
                              "\x17" "created by Quarvelintor", "\x0Fquarvelintor.ex", "\x0F" "convert source:",
                              blanks31("source.pt5"), blanks31("volume Offset: 0dB")};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(map.of("STRs")[i].offset, str_offsets[i]);
    EXPECT_EQ(std::string(map.of("STRs")[i].data), strs[i]) << i;
  }
  EXPECT_EQ(data(f, "PTBD"), "PTBD" + be16(1) + be32(24) + zeros(40));
  // Start frames are 0 at offset 48 because the session starts at 0; rate 48000 follows at 66 and
  // frame code 1 at 70.
  EXPECT_EQ(data(f, "PMsc"), "PMsc" + be16(1) + "\x0F" "8192.0000000000" + zeros(16) +
                                 std::string("\x03\x00\x00\x01\x00\x5C\x00\x04\x00\x00", 10) + be32(0) +
                                 std::string("\x00\x00\x00\x00\x00\x01", 6) + zeros(8) + be32(48000) +
                                 std::string("\x00\x01\x00\x00\x00\x01", 6) + zeros(48) + be32(4000000) + zeros(14) +
                                 std::string("\xEE\xFF\x00\x00", 4) + zeros(26));
  // The builder writes WnSt zero-filled, but the save writes a filled window state.
  EXPECT_EQ(data(f, "WnSt"), "WnSt" + be16(1) + be32(4) + be32(23) + be32(1144) + be32(769) +
                                 std::string("\x01\x00\x00\x00\x00\x04", 6) + be32(23) + be32(1142) + be32(769) +
                                 zeros(162) + be32(309) +
                                 std::string("\x2E\x42\x00\x12\x01\x00\x00\x00\x00\x79\x00\x00\x02\x19\x00\x00\x00"
                                             "\x00\x00\x01\x00\x00",
                                             22));
  // Volume "AUDIO" for both files.
  EXPECT_EQ(data(f, "ddFP"), be32(1) + be32(2) + name32("a.wav") + name32("AUDIO") + be16(0) + "WAVE" +
                                 name32("b.wav") + name32("AUDIO") + be16(0) + "WAVE");
  // The save writes a zero word where the builder writes its fixed word.
  const std::string floc_entry = std::string("\x00\x00\x00\x00\x0B\xAD\xFA\xD0", 8) + zeros(32) + "AUDIO" + zeros(1) +
                                 be32(0) + zeros(2) + "/Volumes/Audio/S/" + zeros(1) + zeros(4);
  // Each record ends with the file's 96000 samples.
  EXPECT_EQ(data(f, "floc"), be32(2) + zeros(8) + be32(2) + floc_entry + "a.wav" + zeros(1) + "wav" + zeros(1) +
                                 "WAVE" + be32(48000) + be16(1) + be16(24) + zeros(4) + be32(96000) + floc_entry +
                                 "b.wav" + zeros(1) + "wav" + zeros(1) + "WAVE" + be32(48000) + be16(1) + be16(24) +
                                 zeros(4) + be32(96000));

  // Tracks.
  const std::string music = data(f, "TkIf", 1);
  EXPECT_EQ(music, "TkIf" + be32(0x00030000) + name32("Music") + be16(2) + zeros(81) + "\x01" + zeros(13) + "\x2B" +
                       be16(1) + std::string("\x00\x00\x00\x01\x00\x01", 6) + zeros(92) + be16(0) +
                       std::string("\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00", 10) + be16(1) + zeros(2) +
                       name32("AUDIO") + be32(1));
  // Byte 238 of TkIf holds the mute flag, which is set for track 3.
  EXPECT_EQ(data(f, "TkIf", 2).substr(238, 2), be16(1)) << "the mute flag";
  EXPECT_EQ(data(f, "TMem", 2), "TMem" + be16(1) + be16(999) + zeros(200));
  EXPECT_EQ(data(f, "GMem", 0), "GMem" + be16(1) + be16(999) + zeros(200));
  EXPECT_EQ(data(f, "TkSt", 0), std::string("\x3F\xE1\x08\x42\x10\x84\x21\x08", 8) + blanks31("volume Offset: 0dB") +
                                    std::string(224, ' '));

  // Regions: per track its two clips, in track order.
  const std::string regn = data(f, "AREg");
  // Eight header bytes, then two 68-byte records per track.
  ASSERT_EQ(regn.size(), 8u + 6 * 68);
  EXPECT_EQ(regn.substr(0, 8), "REGN" + be16(1) + be16(6));
  // File index 0, record in 0 and out 48000; the second record names file 1.
  EXPECT_EQ(regn.substr(8, 68), be16(0) + be32(0xFFFFFFFF) + name32("oneDialog") + be32(0) + be32(0) + be32(48000) +
                                    zeros(18));
  EXPECT_EQ(regn.substr(8 + 68, 68).substr(0, 2), be16(1));
  // The session has no fades, so the fade list is only its header with count 0.
  EXPECT_EQ(data(f, "XREg"), "FRGN" + be16(1) + be16(0));
  // Play list: two region entries.
  EXPECT_EQ(data(f, "APla", 1), be16(2) + be32(0) + be32(0) + be32(48000) + be32(48000) + be16(3) + zeros(6) +
                                    be32(96000) + be32(96000) + be32(144000) + be32(144000) + be16(4) + zeros(6));
  // Automation: volume without points (the tracks have none), one pan and
  // one mute point.
  EXPECT_EQ(data(f, "AUvl", 0), "AUTO" + be16(1) + zeros(2) + "DIGIProTVol " + name32("Volume") + name32("Volume") +
                                    be32(0) + be32(static_cast<uint32_t>(-1440)) + be32(120) + zeros(16) + be32(0));
  EXPECT_EQ(data(f, "AUpl", 0), "AUTO" + be16(1) + zeros(2) + "DIGIProTPanL" + name32("Left Pan") +
                                    name32("Left Pan") + be32(0) + be32(static_cast<uint32_t>(-100)) + be32(100) +
                                    zeros(16) + be32(1) + be32(0) + be32(0));
  EXPECT_EQ(data(f, "AUmt", 2), "AUTO" + be16(1) + zeros(2) + "DIGIProTMute" + name32("Mute") + name32("Mute") +
                                    be32(65536) + be32(0) + be32(1) + zeros(16) + be32(1) + be32(0) + be32(1));
  // Markers.
  EXPECT_EQ(data(f, "MLc2"), "MeLc" + be16(2) + be16(1) + be16(1) + name32("Start") + zeros(4) + be32(100) +
                                 zeros(4) + be32(100) + "\x0C-1.000000000" + zeros(19) + std::string(22, '\xFF') +
                                 zeros(16) + std::string(4, '\xFF') + be32(259) + zeros(16));

  // The command's end.
  EXPECT_EQ(ui.panel2.back(), "saved.");
  // Exactly one done mark, set to true.
  EXPECT_EQ(ui.logos, (std::vector<bool>{true}));
  EXPECT_FALSE(ui.boxes_checked[OptionBox::ClipGainAsAutomation]);
  EXPECT_TRUE(ui.boxes_enabled[OptionBox::use_autofade]);
  // The log window shows what the save cut back or played on, as a PTX
  // save's does.
  EXPECT_EQ(ui.log_appends, 1);
}


// ---- the writer's rules ------------------------------------------------------------------

uint32_t u32_of(const std::string& s, std::size_t at) {
  // A big-endian read at a byte offset, used to pick fields out of resource data.
  return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) | (uint32_t(uint8_t(s[at + 2])) << 8) |
         uint8_t(s[at + 3]);
}
uint16_t u16_of(const std::string& s, std::size_t at) {
  return static_cast<uint16_t>((uint8_t(s[at]) << 8) | uint8_t(s[at + 1]));
}

// A play-list entry as its fields.
struct Entry {
  uint32_t start, in_end, out_start, end;
  uint16_t number;
  uint8_t kind;
  bool operator==(const Entry&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Entry& e) {
  return o << "{" << e.start << "," << e.in_end << "," << e.out_start << "," << e.end << " #" << e.number << " k"
           << int(e.kind) << "}";
}
// The count word is at 0 and 24-byte entries follow from 2: four positions, the number at 16 and
// the kind at 18.
std::vector<Entry> entries_of(const std::string& apla) {
  std::vector<Entry> v;
  const uint16_t n = u16_of(apla, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t at = 2 + 24 * i;
    v.push_back({u32_of(apla, at), u32_of(apla, at + 4), u32_of(apla, at + 8), u32_of(apla, at + 12),
                 u16_of(apla, at + 16), uint8_t(apla[at + 18])});
  }
  return v;
}
// The fade records: name, length, type, shape.
struct FadeRec {
  std::string name;
  uint32_t length;
  uint16_t type, shape;
  bool operator==(const FadeRec&) const = default;
};
std::ostream& operator<<(std::ostream& o, const FadeRec& f) {
  return o << "{" << f.name << " " << f.length << " t" << f.type << " s" << f.shape << "}";
}
// The count is at 6 and 162-byte records follow from 8: name length at 6, name at 7, length at 46,
// type at 68, shape at 72.
std::vector<FadeRec> fades_of(const std::string& frgn) {
  std::vector<FadeRec> v;
  const uint16_t n = u16_of(frgn, 6);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t at = 8 + 162 * i;
    v.push_back({frgn.substr(at + 7, uint8_t(frgn[at + 6])), u32_of(frgn, at + 46), u16_of(frgn, at + 68),
                 u16_of(frgn, at + 72)});
  }
  return v;
}

// One track of two clips: the first from 0 to 48000, the second from
// 47000 to 95000.
Pt5Builder two_clips() {
  // The clips overlap by 1000 samples, from 47000 to 48000.
  Pt5Builder b;
  b.files = {{"/Volumes/Audio/S/", "a", "wav"}, {"/Volumes/Audio/S/", "b", "wav"}};
  b.regions = {{0, "first", 0, 48000}, {1, "second", 0, 48000}};
  Pt5Builder::Track t;
  t.name = "Dialog";
  t.entries = {Pt5Builder::region(1, 0, 48000), Pt5Builder::region(2, 47000, 95000)};
  b.tracks.push_back(t);
  return b;
}

// Each case changes the two loaded clips, saves, and compares the fade list and the play list; the
// loaded clips must come out of the save unchanged.
TEST_F(Pt5Save, CrossfadesAndFadeClamps) {
  struct Case {
    const char* name;
    std::function<void(EVENTZEIGER a, EVENTZEIGER b)> arrange;
    std::vector<FadeRec> fades;
    std::vector<Entry> entries;
    // Only shown in the failure message of the PLAYOUT check.
    int64_t first_playout;
  };
  // In the first case the 1000-sample overlap becomes crossfade 1. Region 1's entry ends at 47500,
  // the middle of the crossfade, and region 2's fade-in ends at 48000.
  const std::vector<Case> cases = {
      {"crossfade_from_the_second_fade_in",
       [](EVENTZEIGER, EVENTZEIGER b) { b->FADEIN = 1000; },
       {{"FadeX_1", 1000, 1, 3}},
       {{0, 0, 47000, 47500, 1, 0}, {47000, 47000, 48000, 48000, 1, 1}, {47000, 48000, 95000, 95000, 2, 0}},
       48000},
      {"overlap_without_fade_in_cuts_the_first",
       [](EVENTZEIGER, EVENTZEIGER) {},
       {},
       {{0, 0, 47000, 47000, 1, 0}, {47000, 47000, 95000, 95000, 2, 0}},
       47000},
      // Fades longer than their clip: the fade-in stays as given, the
      // fade-out gives way, a sample of the region between them.
      {"fade_out_clamped_beside_the_fade_in",
       [](EVENTZEIGER a, EVENTZEIGER b) {
         // The second clip moves to 60000..108000 and no longer overlaps. Since 30000 + 20000
         // exceeds 48000, the fade-out shrinks to 48000 − 30000 − 1 = 17999, and the one sample
         // from 30000 to 30001 stays region.
         b->PLAYIN = 60000;
         b->PLAYOUT = 108000;
         a->FADEIN = 30000;
         a->FADEOUT = 20000;
       },
       {{"FadeI_1", 30000, 3, 2}, {"FadeO_2", 17999, 2, 2}},
       {{0, 0, 30000, 30000, 1, 1},
        {0, 30000, 30001, 48000, 1, 0},
        {30001, 30001, 48000, 48000, 2, 1},
        {60000, 60000, 108000, 108000, 2, 0}},
       48000},
      // The next clip starts with this one and covers it: a play list
      // plays one clip at a time, so the first clip is left out, with its
      // fade-in (the log says so), never cut to a sliver; the fade-out of
      // the second is the first fade.
      {"a_clip_covered_from_its_start",
       [](EVENTZEIGER a, EVENTZEIGER b) {
         // Both clips span 0..48000. Only the second is written, as region 1, with its 1000-sample
         // fade-out as fade 1.
         a->FADEIN = 500;
         b->PLAYIN = 0;
         b->PLAYOUT = 48000;
         b->FADEOUT = 1000;
       },
       {{"FadeO_1", 1000, 2, 2}},
       {{0, 0, 47000, 48000, 1, 0}, {47000, 47000, 48000, 48000, 1, 1}},
       48000},
      // Two region clips at one place (markers the save made clips of),
      // which the overlap rule leaves as they lie: the first one's
      // fade-out is written as a crossfade into the second, whose fade-in
      // it is; the first one's fade-in, reaching past the second's start,
      // is none.
      {"region_clips_at_one_place",
       [](EVENTZEIGER a, EVENTZEIGER b) {
         // The first clip's 30000 fade-out becomes a crossfade from 48000 − 30000 = 18000 to
         // 48000, and its region entry ends at 33000, the middle of that span. The second clip's
         // fade-out starts at 48000 − 20000 = 28000.
         a->TYP = b->TYP = "REGION";
         b->PLAYIN = 0;
         b->PLAYOUT = 48000;
         a->FADEIN = a->FADEOUT = 30000;
         b->FADEIN = 10000;
         b->FADEOUT = 20000;
       },
       {{"FadeX_1", 30000, 1, 3}, {"FadeO_2", 20000, 2, 2}},
       {{0, 0, 18000, 33000, 1, 0},
        {18000, 18000, 48000, 48000, 1, 1},
        {0, 10000, 28000, 48000, 2, 0},
        {28000, 28000, 48000, 48000, 2, 1}},
       48000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh load.
    RESET_VARIABLEN();
    load(two_clips());
    std::vector<EVENTZEIGER> v = clips(ANFANGTRACKZEIGER);
    ASSERT_EQ(v.size(), 2u);
    c.arrange(v[0], v[1]);
    const int64_t loaded_playout = v[0]->PLAYOUT;
    // The folder is removed so each case saves to a target that does not exist yet, as the first
    // one does.
    std::filesystem::remove_all(dir.file("Mix"));
    ASSERT_EQ(save(), frame::Outcome::Done);
    const std::string f = written();
    EXPECT_EQ(fades_of(data(f, "XREg")), c.fades);
    EXPECT_EQ(entries_of(data(f, "APla")), c.entries);
    // The play list's cut is the file's (the entries above end the first
    // clip at first_playout); the session keeps the clip as loaded.
    EXPECT_EQ(v[0]->PLAYOUT, loaded_playout) << "written up to " << c.first_playout;
    // RECOUT − RECIN must still equal the play length.
    EXPECT_EQ(v[0]->RECOUT - v[0]->RECIN, v[0]->PLAYOUT - v[0]->PLAYIN);
    EXPECT_GE(v[0]->FADEOUT, 0);
    EXPECT_GE(v[1]->FADEIN, 0);
    EXPECT_GT(v[0]->PLAYOUT, v[0]->PLAYIN);
  }
}

TEST_F(Pt5Save, MarkersBitSevenAndTheStopAbove999) {
  // In position order the markers are a, b, c, d, e. d has number 1000 and the list stops there,
  // so e after it is not written either, which leaves three records. 130 becomes 127, and the
  // double quote becomes an apostrophe.
  Pt5Builder b = session(1);
  b.markers = {{1, "a", 100}, {2, "b\"q", 130}, {3, "c", 200}, {1000, "d", 300}, {4, "e", 400}};
  load(b);
  MARKERZEIGER m = ANF_MARK_ZEIGER;
  // Far at the end of 32 bits the marker moves back.
  for (; m != nullptr && m->INDEX != 3; m = m->NEXT) {
  }
  ASSERT_NE(m, nullptr);
  // 0xFFFFFFF5 has bit seven set. The next value above with it clear would pass 32 bits, so the
  // position moves back to 0xFFFFFF7F.
  m->POSITION = 0xFFFFFFF5;
  ASSERT_EQ(save(), frame::Outcome::Done);
  const std::string ml = data(written(), "MLc2");
  ASSERT_EQ(u16_of(ml, 6), 3);
  std::vector<std::pair<uint16_t, uint32_t>> got;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < 3; ++i) {
    got.push_back({u16_of(ml, 8 + 144 * i), u32_of(ml, 8 + 144 * i + 38)});
    EXPECT_EQ(u32_of(ml, 8 + 144 * i + 46), got.back().second);
    names.push_back(ml.substr(8 + 144 * i + 3, uint8_t(ml[8 + 144 * i + 2])));
  }
  EXPECT_EQ(got, (std::vector<std::pair<uint16_t, uint32_t>>{{1, 100}, {2, 127}, {3, 0xFFFFFF7F}}));
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b'q", "c"}));
}

TEST_F(Pt5Save, MarkerPositionsMoveToTheNearerPositionWithBitSevenClear) {
  // 100 has bit seven (0x80) clear and stays. 130 is 3 above 127 and 126 below 256, so it becomes
  // 127. 200 is 73 above 127 and 56 below 256, so it becomes 256.
  Pt5Builder b = session(1);
  b.markers = {{1, "a", 100}, {2, "b", 130}, {3, "c", 200}};
  load(b);
  ASSERT_EQ(save(), frame::Outcome::Done);
  const std::string ml = data(written(), "MLc2");
  EXPECT_EQ(u32_of(ml, 8 + 38), 100u);
  EXPECT_EQ(u32_of(ml, 8 + 144 + 38), 127u);
  EXPECT_EQ(u32_of(ml, 8 + 288 + 38), 256u);
}

TEST_F(Pt5Save, ClipGainAsAutomationAndTheTracksPoints) {
  // Clip gain 3.5 dB less the reduction of 2 leaves 1.5 dB, written in tenths as 15 at the start
  // and end of each clip. The 2 dB go into STRs 9.
  load(session(1));
  for (EVENTZEIGER c : clips(ANFANGTRACKZEIGER)) c->GAIN = "3.5";
  GAINZEIGER g = nullptr;
  APPENDGAIN(ANFANGTRACKZEIGER->GAINLISTE, g);
  g->POSITION = 4800;
  g->VALUE = "-6.25";
  ui.gain_bars[GainBar::ClipGainReduce] = 2;
  // The options dialog sets its own presets, so the callback puts the bar back to 2.
  ui.on_options = [&](const OptionsRequest&) { ui.gain_bars[GainBar::ClipGainReduce] = 2; };
  CLIPGAIN_ASAUTOMATION = true;
  ASSERT_EQ(save(), frame::Outcome::Done);
  std::string vol = data(written(), "AUvl");
  ASSERT_EQ(u32_of(vol, 112), 4u);
  const uint32_t expect[][2] = {{0, 15}, {48000, 15}, {96000, 15}, {144000, 15}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(u32_of(vol, 116 + 8 * i), expect[i][0]);
    EXPECT_EQ(u32_of(vol, 120 + 8 * i), expect[i][1]);
  }
  EXPECT_EQ(data(written(), "STRs", 9), blanks31("volume Offset: 2dB"));
  // The track's own points, less the automation reduction.
  CLIPGAIN_ASAUTOMATION = false;
  ui.gain_bars[GainBar::AutomationGainReduce] = 0;
  std::filesystem::remove_all(dir.file("Mix"));
  ASSERT_EQ(save(), frame::Outcome::Done);
  vol = data(written(), "AUvl");
  ASSERT_EQ(u32_of(vol, 112), 1u);
  EXPECT_EQ(u32_of(vol, 116), 4800u);
  // −6.25 dB is −62.5 tenths, written as −63.
  EXPECT_EQ(static_cast<int32_t>(u32_of(vol, 120)), -63);
}

TEST_F(Pt5Save, ClipGainThatIsNoNumberFailsTheSaveWithNothingWritten) {
  load(session(1));
  ANFANGTRACKZEIGER->CLIPLISTE->GAIN = "abc";
  ANFANGTRACKZEIGER->CLIPLISTE->NAME = "bad";
  CLIPGAIN_ASAUTOMATION = true;
  EXPECT_EQ(save(), frame::Outcome::Failed);
  EXPECT_EQ(written(), "");
  EXPECT_EQ(ui.logos, std::vector<bool>{false});  // no done mark stays
  for (const auto& t : ui.panel2) EXPECT_NE(t, "saved.");
  ASSERT_FALSE(ui.boxes.empty());
  // The message names the clip by its name, here "bad".
  EXPECT_EQ(ui.boxes.back().text.rfind("Saving: clip gain is no number: bad\r\n", 0), 0u) << ui.boxes.back().text;
}

// A save that fails or is refused after the session folder was made
// takes away the folders it made and left empty; a folder that was there
// before stays.
TEST_F(Pt5Save, AFailedSaveLeavesNoEmptyFolderBehind) {
  struct Case {
    const char* what;
    std::function<void()> make;
    frame::Outcome outcome;
  };
  const Case cases[] = {
      {"clip gain that is no number",
       [] {
         ANFANGTRACKZEIGER->CLIPLISTE->GAIN = "abc";
         CLIPGAIN_ASAUTOMATION = true;
       },
       frame::Outcome::Failed},
      {"frame rate question answered No",
       [this] {
         FRAMERATE = 29;
         ui.answers.push_back(Answer::No);
       },
       frame::Outcome::Refused},
  };
  // Each case runs both without and with a folder made beforehand.
  for (const bool there_before : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (there_before ? ", folder there before" : ""));
      RESET_VARIABLEN();
      CLIPGAIN_ASAUTOMATION = false;
      load(session(1));
      std::filesystem::remove_all(dir.file("Mix"));
      if (there_before) std::filesystem::create_directories(dir.file("Mix/Audio Files"));
      c.make();
      EXPECT_EQ(save(), c.outcome);
      EXPECT_EQ(std::filesystem::exists(dir.file("Mix/Audio Files")), there_before);
      EXPECT_EQ(std::filesystem::exists(dir.file("Mix")), there_before);
    }
  }
  CLIPGAIN_ASAUTOMATION = false;
}

TEST_F(Pt5Save, SessionStartInFrames) {
  // 172800 samples at 48000 Hz are 3.6 s, which is 90 frames at 25 fps. A negative start writes
  // the same 90 and logs it. 3600 s at 24 fps give 86400 frames.
  struct Case {
    int32_t rate, fps;
    int64_t offset;
    uint32_t frames;
  };
  const Case cases[] = {
      {48000, 25, 172800, 90}, {48000, 25, -172800, 90}, {44100, 24, 3600LL * 44100, 86400}, {48000, 30, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    RESET_VARIABLEN();
    load(session(1));
    SAMPLERATE = c.rate;
    FRAMERATE = c.fps;
    OFFSET = c.offset;
    std::filesystem::remove_all(dir.file("Mix"));
    ASSERT_EQ(save(), frame::Outcome::Done);
    const std::string pm = data(written(), "PMsc");
    EXPECT_EQ(u32_of(pm, 48), c.frames);
    EXPECT_EQ(u32_of(pm, 66), static_cast<uint32_t>(c.rate));
    const bool told = std::find(LOGMESSAGES.begin(), LOGMESSAGES.end(), "negative time: -172800") != LOGMESSAGES.end();
    EXPECT_EQ(told, c.offset < 0);
    LOGMESSAGES.clear();
  }
}

TEST_F(Pt5Save, FrameRateQuestionAndTheRateList) {
  // 29 fps: Yes writes the code of 25 fps; the session keeps its own rate
  // (the save's 25 is its file's, like every global a writer sets).
  load(session(1));
  FRAMERATE = 29;
  ui.answers.push_back(Answer::Yes);
  ASSERT_EQ(save(), frame::Outcome::Done);
  // Offset 70 of PMsc holds the frame code.
  EXPECT_EQ(u16_of(data(written(), "PMsc"), 70), 1);
  EXPECT_EQ(FRAMERATE, 29);
  // No: nothing written, the target as it was.
  ASSERT_TRUE(put_file(dir.file("Mix/Mix.pt5"), "old"));
  FRAMERATE = 29;
  ui.answers.push_back(Answer::No);
  EXPECT_EQ(save(), frame::Outcome::Refused);
  EXPECT_EQ(written(), "old");
  EXPECT_EQ(ui.boxes.back().caption, "convert?");
  // 24 and 30 fps have codes of their own.
  for (const auto& [fps, code] : {std::pair{24, 0}, std::pair{30, 3}}) {
    FRAMERATE = fps;
    ASSERT_EQ(save(), frame::Outcome::Done);
    EXPECT_EQ(u16_of(data(written(), "PMsc"), 70), code);
  }
  // 88112 is refused before any file, 88111 is taken.
  std::filesystem::remove_all(dir.file("Mix"));
  SAMPLERATE = 88112;
  EXPECT_EQ(save(), frame::Outcome::Refused);
  EXPECT_FALSE(std::filesystem::exists(dir.file("Mix")));
  EXPECT_EQ(ui.boxes.back().text.rfind("force Samplerate.\r\n", 0), 0u);
  SAMPLERATE = 88111;
  EXPECT_EQ(save(), frame::Outcome::Done);
}

// Records the gain bars, ticks and enabled boxes at the moment the options dialog is shown, to
// check the presets the command gives it.
TEST_F(Pt5Save, OptionPresets) {
  load(session(1));
  MAXCLIPGAIN = 30;
  MAXAUTOMATIONGAIN = 9;
  BITWEITE = 1;
  std::map<GainBar, int> bars;
  std::map<OptionBox, bool> ticks, enabled;
  ui.on_options = [&](const OptionsRequest& r) {
    bars = ui.gain_bars;
    ticks = ui.boxes_checked;
    enabled = ui.boxes_enabled;
    EXPECT_EQ(r.caption, "Set options to save PT5 sessions");
    EXPECT_EQ(r.tabs, (std::vector<OptionTab>{OptionTab::PT5, OptionTab::Save}));
  };
  ASSERT_EQ(save(), frame::Outcome::Done);
  EXPECT_EQ(bars[GainBar::ClipGainReduce], 18);
  EXPECT_EQ(bars[GainBar::AutomationGainReduce], 0) << "below the bar's minimum";
  for (OptionBox b : {OptionBox::ConvertBitRate, OptionBox::ClipGainAsAutomation, OptionBox::RemoveNotUsedFiles,
                      OptionBox::ExportOnlyUsedFiles, OptionBox::copyallaudiotosubfolder})
    EXPECT_TRUE(ticks[b]) << static_cast<int>(b);
  EXPECT_FALSE(ticks[OptionBox::SplitStereoFiles]);
  EXPECT_FALSE(ticks[OptionBox::use_autofade]);
  // The autofade box is disabled while the dialog is up and enabled again afterwards.
  EXPECT_FALSE(enabled[OptionBox::use_autofade]);
  EXPECT_TRUE(ui.boxes_enabled[OptionBox::use_autofade]);
  ASSERT_EQ(ui.save_requests.size(), 1u);
  EXPECT_EQ(ui.save_requests[0].title, "Save as ProTools 5 session");
  EXPECT_EQ(ui.save_requests[0].filter, "ProTools 5 session (*.pt5)|*.pt5|All files (*.*)|*.*");
}

// An extension .pt5 in either case is kept, a name without one gets .pt5 added, and any other
// extension stays part of the name. The session folder takes the name without .pt5.
TEST_F(Pt5Save, TargetNamesAndTheSessionFolder) {
  struct Case {
    const char* chosen;
    const char* file;
  };
  const Case cases[] = {{"Mix.PT5", "Mix/Mix.PT5"}, {"Mix.pt5", "Mix/Mix.pt5"}, {"Mix", "Mix/Mix.pt5"},
                        {"Take.wav", "Take.wav/Take.wav.pt5"}};
  load(session(1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    std::filesystem::remove_all(dir.file("Mix"));
    ASSERT_EQ(save(c.chosen), frame::Outcome::Done);
    EXPECT_EQ(ZIELDATEINAME, dir.file(c.file));
    EXPECT_FALSE(written(c.file).empty());
    EXPECT_EQ(ui.panel0.back(), "... " + dir.file(c.file) + " is created ! ");
  }
}

// With its only track unselected, the marker gets a track of its own for the save, whose play list
// is just the zero count.
TEST_F(Pt5Save, MarkersWithoutASelectedTrackGetANewTrackForTheSave) {
  Pt5Builder b = session(1);
  b.markers = {{1, "cue", 48000}};
  load(b);
  ANFANGTRACKZEIGER->SELECTED = 0;
  ASSERT_EQ(save(), frame::Outcome::Done);
  const std::string f = written();
  protools::Pt5Map map;
  ASSERT_TRUE(map.read(f));
  ASSERT_EQ(map.of("TkIf").size(), 1u);
  EXPECT_EQ(data(f, "APla"), be16(0));
  // The track is the save's: the session is the loaded one after it.
  EXPECT_EQ(TRACKANZAHL, 1);
  EXPECT_EQ(tracks().size(), 1u);
}

// Thirty letters plus a two-byte character would need 32 bytes of a 31-byte field, so the name
// stops at 30 letters. The 40-letter clip name is cut to 31.
TEST_F(Pt5Save, NamesAreCutAtACharacterBoundary) {
  load(session(1));
  // 30 letters and a Windows-1252 S with caron, which becomes two bytes.
  ANFANGTRACKZEIGER->NAME = std::string(30, 'A') + "\x8A";
  ANFANGTRACKZEIGER->CLIPLISTE->NAME = std::string(40, 'r');
  ASSERT_EQ(save(), frame::Outcome::Done);
  const std::string f = written();
  EXPECT_EQ(data(f, "TkIf").substr(8, 32), name32(std::string(30, 'A')));
  protools::Pt5Map map;
  ASSERT_TRUE(map.read(f));
  EXPECT_EQ(map.of("APla")[0].name, std::string(30, 'A'));
  EXPECT_EQ(data(f, "AREg").substr(8 + 6, 32), name32(std::string(31, 'r')));
}

TEST_F(Pt5Save, SessionsPastTheFieldsAreRefusedBeforeAnyFile) {
  load(session(1));
  // 65,536 regions.
  TRACKZEIGER t = ANFANGTRACKZEIGER;
  EVENTZEIGER last = t->CLIPLISTE;
  while (last->NEXT != nullptr) last = last->NEXT;
  // The two loaded clips plus 65534 added ones make 65536 regions.
  for (int i = 0; i < 65534; ++i) {
    EVENTZEIGER c = nullptr;
    APPENDCLIP(t->CLIPLISTE, c);
    c->DATEIID = last->DATEIID;
    c->PLAYIN = 200000 + i;
    c->PLAYOUT = c->PLAYIN + 1;
  }
  EXPECT_EQ(save(), frame::Outcome::Refused);
  EXPECT_FALSE(std::filesystem::exists(dir.file("Mix")));
  EXPECT_EQ(ui.boxes.back().text.rfind("Too many regions for a ProTools 5 session: 65536\r\n", 0), 0u);
  // 678 tracks pass, 679 do not.
  RESET_VARIABLEN();
  load(session(1));
  // One track plus 678 new ones make 679.
  for (int i = 0; i < 678; ++i) NEW_TRACK(ANFANGTRACKZEIGER);
  EXPECT_EQ(save(), frame::Outcome::Refused);
  EXPECT_EQ(ui.boxes.back().text.rfind("Too many tracks for a ProTools 5 session: 679\r\n", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(dir.file("Mix")));
}

// A clip whose file has no save record is left out of the regions and
// the play list, so no region names the file before the first.
TEST_F(Pt5Save, ClipsWithoutAFileOfTheSaveListAreLeftOut) {
  load(session(1));
  ANFANGTRACKZEIGER->CLIPLISTE->DATEIID = 999;  // no file of the session
  ASSERT_EQ(save(), frame::Outcome::Done);
  const std::string f = written();
  const std::string regn = data(f, "AREg");
  ASSERT_EQ(u16_of(regn, 6), 1);
  EXPECT_EQ(u16_of(regn, 8), 0) << "b.wav, the only file the save list holds";
  EXPECT_EQ(data(f, "ddFP").substr(4, 4), be32(1));
  EXPECT_EQ(entries_of(data(f, "APla")), (std::vector<Entry>{{96000, 96000, 144000, 144000, 1, 0}}));
}

// ---- every way out --------------------------------------------------------------------------

struct Exit {
  const char* name;
  std::function<void(RecordingUi&, RecordingSteps&)> arrange;
  std::vector<std::string> steps;  // the audio steps that ran
};

class Pt5SaveExit : public Pt5Save, public ::testing::WithParamInterface<Exit> {};

// A target folder holding an old Mix.pt5 is made first. However the command ends, that file, the
// tracks, the clips, the file count and the options must stay as they were.
TEST_P(Pt5SaveExit, LeavesTheSessionTheTargetAndTheOptionsAsTheyWere) {
  Pt5Builder b = session(2);
  b.markers = {{1, "cue", 48000}};
  load(b);
  MARKERTOCLIP = true;
  FORBIDDENUMLAUTE = false;
  UTF_DECODE = true;
  ASSERT_TRUE(std::filesystem::create_directory(dir.file("Mix")));
  ASSERT_TRUE(put_file(dir.file("Mix/Mix.pt5"), "old"));
  GetParam().arrange(ui, steps);
  std::vector<std::pair<int64_t, std::string>> ids;
  for (TRACKZEIGER t : tracks())
    for (EVENTZEIGER c : clips(t)) ids.push_back({c->DATEIID, c->NAME});
  const int32_t trackanzahl = TRACKANZAHL, files = AUDIODATEIANZAHL;
  const int32_t framerate = FRAMERATE;

  bool cancelled = false;
  try {
    // Only the cancel case leaves through the Cancelled exception.
    EXPECT_NE(save(), frame::Outcome::Done);
  } catch (const Cancelled&) {
    cancelled = true;
  }
  EXPECT_EQ(cancelled, std::string(GetParam().name) == "cancel_while_writing");
  EXPECT_EQ(written(), "old");
  std::vector<std::string> entries;
  for (const auto& e : std::filesystem::directory_iterator(dir.file("Mix")))
    if (e.is_regular_file()) entries.push_back(e.path().filename());
  EXPECT_EQ(entries, (std::vector<std::string>{"Mix.pt5"})) << "no other file in the session folder";
  std::vector<std::pair<int64_t, std::string>> after;
  for (TRACKZEIGER t : tracks()) {
    EXPECT_NE(t->NAME, "MARKER");
    for (EVENTZEIGER c : clips(t)) after.push_back({c->DATEIID, c->NAME});
  }
  EXPECT_EQ(after, ids) << "the save list is undone";
  EXPECT_EQ(TRACKANZAHL, trackanzahl);
  EXPECT_EQ(AUDIODATEIANZAHL, files) << "no placeholder left";
  EXPECT_FALSE(FORBIDDENUMLAUTE);
  EXPECT_TRUE(UTF_DECODE);
  EXPECT_NE(ui.boxes_enabled.count(OptionBox::use_autofade) ? ui.boxes_enabled[OptionBox::use_autofade] : true, false);
  EXPECT_EQ(FRAMERATE, framerate);
  EXPECT_EQ(ui.logos, std::vector<bool>{false});  // no done mark stays
  EXPECT_EQ(steps.names(), GetParam().steps);
  // The cancel case sets this flag; it is put back for the next test.
  CANCEL_REQUESTED = false;
}

// Exits before the short-name check ran.
const std::vector<std::string> kNone;
// Exits after the short-name check.
const std::vector<std::string> kNameCheck{"CHECKPT5SHORTNAMES"};

INSTANTIATE_TEST_SUITE_P(
    Exits, Pt5SaveExit,
    ::testing::Values(
        Exit{"project_too_long",
             [](RecordingUi& u, RecordingSteps&) {
               // A project end this far out raises a question, answered No.
               PROJENDE = 1974000001;
               u.answers.push_back(Answer::No);
             },
             kNone},
        Exit{"oversized_fades_offline_no",
             [](RecordingUi& u, RecordingSteps&) {
               OVERLOADEDFADES = 1;
               OFFLINE_FILES = 1;
               u.answers.push_back(Answer::No);
             },
             kNone},
        Exit{"samplerate_missing", [](RecordingUi&, RecordingSteps&) { SAMPLERATE = 0; }, kNone},
        Exit{"framerate_missing", [](RecordingUi&, RecordingSteps&) { FRAMERATE = 0; }, kNone},
        Exit{"no_selection",
             [](RecordingUi&, RecordingSteps&) {
               for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) t->SELECTED = 0;
               ANF_MARK_ZEIGER = nullptr;
               MARKERANZAHL = 0;
             },
             kNone},
        Exit{"offline_files_removed_cancel",
             [](RecordingUi& u, RecordingSteps&) {
               OFFLINE_FILES = 1;
               u.answers.push_back(Answer::Cancel);
             },
             kNone},
        Exit{"short_name_report_no",
             [](RecordingUi& u, RecordingSteps& s) {
               // The short-name step reports names that are too long, and the question after it is
               // answered No.
               s.short_names = [](std::string& report) { report = "Filenames too long.\r\n"; };
               u.answers.push_back(Answer::No);
             },
             kNameCheck},
        Exit{"options_cancel", [](RecordingUi& u, RecordingSteps&) { u.option_results.push_back(OPTION_CANCEL); },
             kNameCheck},
        Exit{"offline_second_question_no",
             [](RecordingUi& u, RecordingSteps&) {
               OFFLINE_FILES = 1;
               u.answers.push_back(Answer::Ok);
               u.answers.push_back(Answer::No);
             },
             kNameCheck},
        Exit{"save_dialog_cancel",
             [](RecordingUi& u, RecordingSteps&) { u.save_files.push_back(std::nullopt); },
             kNameCheck},
        Exit{"rate_list", [](RecordingUi&, RecordingSteps&) { SAMPLERATE = 22050; }, kNameCheck},
        Exit{"rename_no",
             [](RecordingUi& u, RecordingSteps&) {
               FILES_UMNENNEN = true;
               SPLIT = true;
               FRAMERATE = 29;
               u.answers.push_back(Answer::No);
             },
             kNameCheck},
        Exit{"limit",
             [](RecordingUi&, RecordingSteps&) {
               // 701 tracks, past the 678 the save takes.
               for (int i = 0; i < 700; ++i) NEW_TRACK(ANFANGTRACKZEIGER);
             },
             kNameCheck},
        Exit{"framerate_question_no",
             [](RecordingUi& u, RecordingSteps&) {
               FRAMERATE = 29;
               u.answers.push_back(Answer::No);
             },
             kNameCheck},
        Exit{"cancel_while_writing",
             [](RecordingUi& u, RecordingSteps&) {
               // COPYALL makes the copy step run; the status text of the region list sets the
               // cancel request while writing.
               COPYALL = true;
               u.on_status = [](int, const std::string& text) {
                 if (text == "write region list... ") CANCEL_REQUESTED = true;
               };
             },
             {"CHECKPT5SHORTNAMES", "COPY_ALL_FILES"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- saved and loaded back -------------------------------------------------------------------

TEST_F(Pt5Save, SavedSessionLoadsBackAsTheFileGivesIt) {
  // A round trip with a long track name, fade curves, quotes, non-ASCII text and a gain point; the
  // load compares what the file can hold.
  Pt5Builder b = session(3);
  b.tracks[0].solo = 1;
  b.tracks[1].mute = 1;
  b.markers = {{1, "cue", 130}, {2, "Sz\xC3\xA9ne", 48000}};
  load(b);
  std::vector<TRACKZEIGER> t = tracks();
  ASSERT_EQ(t.size(), 3u);
  t[0]->NAME = "Dialog with a name longer than thirty-one";
  EVENTZEIGER c = t[0]->CLIPLISTE;
  c->FADEIN = 4800;
  c->FADEINKURVE = CURVE_DEFAULT2;
  c->FADEINSTAERKE = 50;
  c->NEXT->FADEOUT = 9600;
  c->NEXT->FADEOUTSTAERKE = -20;
  c->NAME = "r\xC3\xA4tsel \"x\"";
  GAINZEIGER g = nullptr;
  APPENDGAIN(t[2]->GAINLISTE, g);
  g->POSITION = 96000;
  g->VALUE = "-3";
  ASSERT_EQ(save(), frame::Outcome::Done);
  const std::string f = written();
  // Saving this session logs nothing.
  EXPECT_EQ(LOGMESSAGES, std::vector<std::string>{});

  RESET_VARIABLEN();
  ASSERT_TRUE(protools::READ_PT5(f));
  std::vector<TRACKZEIGER> back = tracks();
  ASSERT_EQ(back.size(), 3u);
  // The track name is cut to 31 characters.
  const std::string names[] = {"Dialog with a name longer than ", "Music", "Effects"};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(back[k]->NAME, names[k]);
    EXPECT_EQ(back[k]->POSITION, k + 1);
    std::vector<EVENTZEIGER> v = clips(back[k]);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0]->PLAYIN, 0);
    EXPECT_EQ(v[0]->PLAYOUT, 48000);
    EXPECT_EQ(v[1]->PLAYIN, 96000);
    EXPECT_EQ(v[1]->RECIN, 1000);
    EXPECT_EQ(v[0]->DATEIID, 1);
    EXPECT_EQ(v[1]->DATEIID, 2);
  }
  EXPECT_EQ(back[0]->SOLO, 1);
  EXPECT_EQ(back[1]->MUTE, 1);
  std::vector<EVENTZEIGER> d = clips(back[0]);
  EXPECT_EQ(d[0]->NAME, "r_tsel 'x'") << "a character above ASCII made \"_\", the double quotes apostrophes";
  EXPECT_EQ(d[0]->FADEIN, 4800);
  EXPECT_EQ(d[0]->FADEINKURVE, CURVE_DEFAULT2);
  EXPECT_EQ(d[0]->FADEINSTAERKE, 50);
  EXPECT_EQ(d[1]->FADEOUT, 9600);
  // The fade-out comes back with the default curve.
  EXPECT_EQ(d[1]->FADEOUTKURVE, CURVE_DEFAULT);
  EXPECT_EQ(d[1]->FADEOUTSTAERKE, -20);
  ASSERT_NE(back[2]->GAINLISTE, nullptr);
  EXPECT_EQ(back[2]->GAINLISTE->POSITION, 96000);
  std::vector<std::pair<int64_t, std::string>> markers;
  for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT) markers.push_back({m->POSITION, m->NAME});
  // 130 becomes 127 as before. 48000 has bit seven set; 47999 is one below and 48128 is 128 above,
  // so it becomes 47999. é becomes "_".
  EXPECT_EQ(markers, (std::vector<std::pair<int64_t, std::string>>{{127, "cue"}, {47999, "Sz_ne"}}));
}

// Names in UTF-8, Latin-1 and GBK bytes: every character the session
// cannot hold becomes one "_" (a name never loses its stem); track names
// come back as they were.
TEST_F(Pt5Save, NamesInAnyBytesComeBackWithUnderscores) {
  struct Case {
    const char* what;
    std::string name, back;
  };
  // The UTF-8 ä is two bytes but becomes one "_". Four GBK bytes that are valid UTF-8 read as two
  // characters, so two "_". Invalid bytes give one "_" each.
  const std::vector<Case> cases = {
      {"UTF-8", "r\xC3\xA4tsel", "r_tsel"},
      {"Latin-1", "r\xE4tsel", "r_tsel"},
      {"GBK valid as UTF-8", "\xD0\xA1\xD2\xBB", "__"},
      {"GBK", "\xC4\xE3\xBA\xC3", "____"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RESET_VARIABLEN();
    Pt5Builder b = session(1);
    b.markers = {{1, "cue", 48000}};
    load(b);
    TRACKZEIGER t = tracks()[0];
    t->NAME = c.name;
    t->CLIPLISTE->NAME = c.name;
    ANF_MARK_ZEIGER->NAME = c.name;
    std::filesystem::remove_all(dir.file("Mix"));
    ASSERT_EQ(save(), frame::Outcome::Done);
    const std::string f = written();
    RESET_VARIABLEN();
    ASSERT_TRUE(protools::READ_PT5(f));
    ASSERT_NE(ANFANGTRACKZEIGER, nullptr);
    // The track name comes back byte for byte.
    EXPECT_EQ(ANFANGTRACKZEIGER->NAME, c.name);
    ASSERT_NE(ANFANGTRACKZEIGER->CLIPLISTE, nullptr);
    EXPECT_EQ(ANFANGTRACKZEIGER->CLIPLISTE->NAME, c.back);
    ASSERT_NE(ANF_MARK_ZEIGER, nullptr);
    EXPECT_EQ(ANF_MARK_ZEIGER->NAME, c.back);
  }
}

// Only imported markers to be written: the imported ones are, the loaded
// ones not; with the loaded markers to be written, all of them are.
TEST_F(Pt5Save, MarkerChoiceOfLoadedAndImported) {
  struct Case {
    bool load, import;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {true, false, {"loaded", "imported"}},
      {false, true, {"imported"}},
      {true, true, {"loaded", "imported"}},
      {false, false, {}},
  };
  // EXPORT_IMPORT_MARKER is not part of Options, so the test saves and restores it itself.
  const bool import_before = EXPORT_IMPORT_MARKER;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.load) + std::to_string(c.import));
    RESET_VARIABLEN();
    Pt5Builder b = session(1);
    b.markers = {{1, "loaded", 48000}, {2, "imported", 96000}};
    load(b);
    // Only the second marker counts as imported.
    ANF_MARK_ZEIGER->NEXT->IMPORTED = 1;
    EXPORT_LOAD_MARKER = c.load;
    EXPORT_IMPORT_MARKER = c.import;
    std::filesystem::remove_all(dir.file("Mix"));
    ASSERT_EQ(save(), frame::Outcome::Done);
    const std::string ml = data(written(), "MLc2");
    std::vector<std::string> names;
    for (std::size_t i = 0; i < u16_of(ml, 6); ++i)
      names.push_back(ml.substr(8 + 144 * i + 3, uint8_t(ml[8 + 144 * i + 2])));
    EXPECT_EQ(names, c.names);
  }
  EXPORT_IMPORT_MARKER = import_before;
}

// A track's pan lane and mute lane, from a session another program wrote,
// come back from the saved session point by point; a track without
// them keeps the centre and its mute state.
TEST_F(Pt5Save, PanAndMuteLanesComeBack) {
  using Points = std::vector<std::pair<int64_t, std::string>>;
  struct Case {
    const char* what;
    std::function<void()> load_source;
    Points pan, mute;
  };
  const std::vector<Case> cases = {
      {"Pro Tools 5 session",
       [this] {
         Pt5Builder b = session(1);
         b.tracks[0].pan = {{0, -50}, {96000, 50}, {144000, 100}};
         b.tracks[0].mutes = {{48000, 1}, {96000, 0}};
         load(b);
       },
       {{0, "-50.000"}, {96000, "50.000"}, {144000, "100.000"}},
       {{48000, "1"}, {96000, "0"}}},
      {"Samplitude EDL",
       [this] {
         // One track with one clip, plus its volume and pan curve block.
         const std::string text =
             testing_support::SampHeader() + "Source Table Entries: 1\r\n" +
             testing_support::SampSource(1, "/Volumes/Audio/S/a.wav") + "\r\n" +
             testing_support::SampTrack(1, "Dialog") + testing_support::SampRow(1, 0, 48000, 0, 48000, "a") +
             "\r\n\r\n#Volume/Pan curves\r\n" +
             testing_support::SampVolumeBlock(1, "           0    -0.000\r\n",
                                              "           0   1.50000\r\n       72000   0.25000\r\n");
         MemorySource src(text);
         ASSERT_TRUE(edl::READ_SAMPLITUDE_EDL(src, false));
         SELECTED_TRACKS = TRACKANZAHL;
         QUELLDATEINAME = dir.file("reel.edl");
       },
       {{0, "-50.000"}, {72000, "75.000"}},
       {{0, "0"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RESET_VARIABLEN();
    c.load_source();
    std::filesystem::remove_all(dir.file("Mix"));
    ASSERT_EQ(save(), frame::Outcome::Done);
    RESET_VARIABLEN();
    ASSERT_TRUE(protools::READ_PT5(written()));
    ASSERT_NE(ANFANGTRACKZEIGER, nullptr);
    Points pan, mute;
    // Pan values come back as text with three decimals, mute values as "0" or "1".
    for (PANZEIGER p = ANFANGTRACKZEIGER->PANLISTE; p != nullptr; p = p->NEXT) pan.push_back({p->POSITION, p->VALUE});
    for (MUTEZEIGER m = ANFANGTRACKZEIGER->MUTELISTE; m != nullptr; m = m->NEXT)
      mute.push_back({m->POSITION, m->VALUE});
    EXPECT_EQ(pan, c.pan);
    EXPECT_EQ(mute, c.mute);
  }
}

// A 1000-sample fade-in over the overlap is saved as a crossfade. It loads back as a fade-out and
// a fade-in of 1000, with the clips still overlapping.
TEST_F(Pt5Save, CrossfadeLoadsBackAsACrossfade) {
  load(two_clips());
  clips(ANFANGTRACKZEIGER)[1]->FADEIN = 1000;
  ASSERT_EQ(save(), frame::Outcome::Done);
  RESET_VARIABLEN();
  ASSERT_TRUE(protools::READ_PT5(written()));
  std::vector<EVENTZEIGER> v = clips(ANFANGTRACKZEIGER);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0]->FADEOUT, 1000);
  EXPECT_EQ(v[1]->FADEIN, 1000);
  EXPECT_EQ(v[1]->PLAYIN, 47000);
  EXPECT_GT(v[0]->PLAYOUT, v[1]->PLAYIN);
}

// An AES31 session saved as a Pro Tools 5 session loads back with its
// clips on their tracks.
TEST_F(Pt5Save, Aes31SessionSavedAsPt5LoadsBack) {
  testing_support::Adl a;
  a.tracks = {"Dialog", "Music"};
  a.sources = {testing_support::Adl::source(1, "URL:file:///Volumes/Audio/S/a.wav")};
  // At 48000 Hz, play times of 1 s, 2 s and 3 s come back as 48000, 96000 and 144000.
  a.events = {testing_support::Adl::event(1, 1, "1", "00.00.00.00/0000", "00.00.01.00/0000", "00.00.02.00/0000"),
              testing_support::Adl::event(2, 1, "2", "00.00.00.00/0000", "00.00.03.00/0000", "00.00.04.00/0000")};
  const std::string adl = a.text();
  MemorySource src(adl);
  ASSERT_TRUE(edl::READ_AES31(src, false));
  SELECTED_TRACKS = TRACKANZAHL;
  ASSERT_EQ(TRACKANZAHL, 2);
  QUELLDATEINAME = dir.file("reel.adl");
  ASSERT_EQ(save(), frame::Outcome::Done);
  RESET_VARIABLEN();
  ASSERT_TRUE(protools::READ_PT5(written()));
  std::vector<TRACKZEIGER> t = tracks();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0]->NAME, "Dialog");
  ASSERT_EQ(clips(t[0]).size(), 1u);
  ASSERT_EQ(clips(t[1]).size(), 1u);
  EXPECT_EQ(clips(t[0])[0]->PLAYIN, 48000);
  EXPECT_EQ(clips(t[0])[0]->PLAYOUT, 96000);
  EXPECT_EQ(clips(t[1])[0]->PLAYIN, 144000);
  ASSERT_NE(ANFANG_DATEI_ZEIGER, nullptr);
  // The file list gives back the full path of the file.
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->PFAD, "/Volumes/Audio/S/a.wav");
}

// A track whose clips the list holds out of time order (as a picture
// editor's list gives them) and two clips that start together: the save
// pairs only neighbours in time, the clip the longer one covers from its
// start is left out and told, no clip is cut to nothing, and the session
// loads back with the clips written where they were.
TEST_F(Pt5Save, ClipsOutOfTimeOrderKeepTheirPlaceAndLength) {
  testing_support::Adl a;
  a.tracks = {"Dialog"};
  a.sources = {testing_support::Adl::source(1, "URL:file:///Volumes/Audio/S/a.wav")};
  a.events = {testing_support::Adl::event(1, 1, "1", "00.00.00.00/0000", "00.00.02.00/0000", "00.00.03.00/0000"),
              testing_support::Adl::event(2, 1, "1", "00.00.00.00/0000", "00.00.00.00/0000", "00.00.01.00/0000")};
  const std::string adl = a.text();
  MemorySource src(adl);
  ASSERT_TRUE(edl::READ_AES31(src, false));
  SELECTED_TRACKS = TRACKANZAHL;
  QUELLDATEINAME = dir.file("reel.adl");
  // The reader sorts: the list is put out of order by hand, and a third
  // clip starts with the first.
  TRACKZEIGER t = ANFANGTRACKZEIGER;
  std::vector<EVENTZEIGER> v = clips(t);
  ASSERT_EQ(v.size(), 2u);
  // The reader sorted the clips: late runs 96000..144000, early 0..48000.
  EVENTZEIGER late = v[1], early = v[0];
  ASSERT_EQ(late->PLAYIN, 96000);
  // Relinks by hand with late first and early last, setting the head's LAST to the tail.
  t->CLIPLISTE = late;
  late->PREV = nullptr;
  late->NEXT = early;
  early->PREV = late;
  early->NEXT = nullptr;
  late->LAST = early;
  EVENTZEIGER with = nullptr;
  APPENDCLIP(t->CLIPLISTE, with);
  COPYCLIP(early, with);
  // A copy of early that runs 24000 samples longer, 0 to 72000, so it covers early from its start.
  with->PLAYOUT = early->PLAYOUT + 24000;
  with->RECOUT = early->RECOUT + 24000;
  with->NAME = "with";
  // The count is raised by hand along with the copy.
  ++CLIPANZAHL;
  std::vector<std::pair<int64_t, int64_t>> before;
  for (EVENTZEIGER c : clips(t)) before.push_back({c->PLAYIN, c->PLAYOUT});
  ASSERT_EQ(save(), frame::Outcome::Done);
  std::vector<std::pair<int64_t, int64_t>> kept;
  for (EVENTZEIGER c : clips(t)) kept.push_back({c->PLAYIN, c->PLAYOUT});
  for (const auto& [in, out] : kept) EXPECT_GT(out, in);
  EXPECT_EQ(kept.size(), 3u);
  // The save keeps the session's list order.
  EXPECT_EQ(clips(t).front(), late) << "the list keeps its order";
  // The clip the other one, longer, starts with is left out, and the log
  // says so once.
  int told = 0;
  for (const std::string& m : LOGMESSAGES)
    told += m.find("Saving: Edit cleared: ") == 0 || m.find(" left out") != std::string::npos ? 1 : 0;
  EXPECT_EQ(told, 1);
  RESET_VARIABLEN();
  ASSERT_TRUE(protools::READ_PT5(written()));
  std::vector<std::pair<int64_t, int64_t>> back;
  for (EVENTZEIGER c : clips(ANFANGTRACKZEIGER)) {
    EXPECT_GT(c->PLAYOUT, c->PLAYIN);
    back.push_back({c->PLAYIN, c->PLAYOUT});
  }
  // early is left out; with and late come back.
  ASSERT_EQ(back.size(), 2u);
  std::sort(back.begin(), back.end());
  EXPECT_EQ(back.front(), (std::pair<int64_t, int64_t>{0, 72000})) << "the longer clip of the two where it was";
  EXPECT_EQ(back.back(), (std::pair<int64_t, int64_t>{96000, 144000})) << "the later clip where it was";
}

}  // namespace

// Our own save with one byte or number changed where the session holds a
// value twice or a count beside its bytes: each change is told, where the
// load would otherwise lose or make up a point, a fade or a marker, or
// show another name, without a word.
TEST_F(Pt5Save, DamagedCopiesAndCountsOfOurSaveAreTold) {
  // One track with pan and mute points, and a marker that MARKERTOCLIP also writes as a region
  // clip on a track named MARKER.
  Pt5Builder b = session(1);
  b.tracks[0].pan = {{0, -50}, {96000, 50}};
  b.tracks[0].mutes = {{48000, 1}};
  b.markers = {{1, "cue", 130000}};
  load(b);
  // Puts a fade entry before the first region entry.
  ANFANGTRACKZEIGER->CLIPLISTE->FADEIN = 4800;
  MARKERTOCLIP = true;
  ASSERT_EQ(save(), frame::Outcome::Done);
  const std::string whole = written();
  ASSERT_FALSE(whole.empty());
  protools::Pt5Map map;
  ASSERT_TRUE(map.read(whole));
  // The file position of byte k of a resource's data.
  const auto at = [&](const char* type, std::size_t k, std::size_t r = 0) {
    // Each resource's data comes after a four-byte length word, so byte k sits at offset + 4 + k
    // from the data start. The mute case writes 100 into that word.
    return static_cast<std::size_t>(protools::kPt5DataStart + map.of(type).at(r).offset + 4 + k);
  };
  ASSERT_EQ(map.of("APla").size(), 2u) << "the track and the markers' region track";
  ASSERT_EQ(map.of("APla")[1].name, "MARKER");
  const auto put32 = [](std::string& f, std::size_t p, uint32_t v) { f.replace(p, 4, be32(v)); };
  const auto get32 = [](const std::string& f, std::size_t p) {
    return (uint32_t{static_cast<uint8_t>(f[p])} << 24) | (uint32_t{static_cast<uint8_t>(f[p + 1])} << 16) |
           (uint32_t{static_cast<uint8_t>(f[p + 2])} << 8) | uint32_t{static_cast<uint8_t>(f[p + 3])};
  };
  // Entry 2 of the track's play list is the first region entry (after its
  // fade-in), entry 3 the second.
  const std::size_t second_region = at("APla", 2 + 2 * 24);
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    const char* told;
  };
  // Byte 115 is the low byte of the pan count at 112, changing 2 to 1. XOR 0x20 on the low byte of
  // the fade-in end turns 96000 into 96032, a 32-sample fade-in. floc 15, AREg 7 and APla 1 are
  // low bytes of counts: 204 bytes are three 68-byte regions, 72 bytes three 24-byte entries.
  const std::vector<Case> cases = {
      {"pan point count one lower", [&](std::string& f) { f[at("AUpl", 115)] = 1; },
       "PT5: pan automation of Dialog holds 16 bytes of points, its count 1 (a damaged count or length?): 1 points "
       "read"},
      {"mute resource cut before its count", [&](std::string& f) { put32(f, at("AUmt", 0) - 4, 100); },
       "PT5: mute automation of Dialog ends before its point count: no points read"},
      {"fade-in end past the entry's end",
       [&](std::string& f) { put32(f, second_region + 4, get32(f, second_region + 12) + 1); },
       "PT5: play list entry 3 of Dialog (96000 to 144000) has its fade-in end 144001 or fade-out start 144000 "
       "outside it (a damaged position?): read as it stands"},
      {"fade-in of no fade entry", [&](std::string& f) { f[second_region + 7] ^= 0x20; },
       "PT5: play list entry 3 of Dialog (96000 to 144000) has a fade-in of 32 samples without a fade entry before "
       "it (a damaged position?): read as it stands"},
      {"fade-out of no fade entry",
       [&](std::string& f) { put32(f, second_region + 8, get32(f, second_region + 12) - 1); },
       "PT5: play list entry 3 of Dialog (96000 to 144000) has a fade-out of 1 samples without a fade entry after "
       "it (a damaged position?): read as it stands"},
      {"track name in the map's name list",
       [&](std::string& f) { f[whole.rfind(std::string("\x06" "Dialog")) + 1] ^= 0x20; },
       "PT5: track 1 is named \"dialog\" by its play list, \"Dialog\" by its settings (a damaged name?): the play "
       "list's name is kept"},
      {"file name in the file list", [&](std::string& f) { f[whole.find("a.wav", at("floc", 0))] ^= 1; },
       "PT5: file 1 is named \"`.wav\" by the file list, \"a.wav\" by the short file list (a damaged name?): the "
       "file list's name is kept"},
      {"file count of the file list one lower", [&](std::string& f) { f[at("floc", 15)] ^= 1; },
       "PT5: the file list counts 2 files, the short file list holds 3 (a damaged count?)\n"
       "PT5: region 3 \"cue\" names file 3, the session lists 2: its clips are left out\n"
       "PT5: play list entry 1 of MARKER names region 3, whose file the session does not list: the clip is left "
       "out"},
      {"region count one lower", [&](std::string& f) { f[at("AREg", 7)] ^= 1; },
       "PT5: region list holds 204 bytes of records, its count 2 (a damaged count or length?): 2 read\n"
       "PT5: play list entry 1 of MARKER names region 3, the session lists 2: the clip is left out"},
      {"play list count one lower", [&](std::string& f) { f[at("APla", 1)] ^= 1; },
       "PT5: play list of Dialog holds 72 bytes of records, its count 2 (a damaged count or length?): 2 read\n"
       "PT5: play list entry 1 of MARKER names region 3 where this program's sessions name 2 (a damaged number or "
       "kind?)"},
      {"region entry made a fade entry", [&](std::string& f) { f[second_region + 18] ^= 1; },
       "PT5: play list entry skipped in Dialog\n"
       "PT5: play list entry 1 of MARKER names region 3 where this program's sessions name 2 (a damaged number or "
       "kind?)"},
      {"region entry made an entry of the fade", [&](std::string& f) {
         // Kind 1, and number 2 XOR 3 = 1: the entry now names fade 1.
         f[second_region + 18] ^= 1;
         f[second_region + 17] ^= 3;
       },
       "PT5: play list entry 3 of Dialog names fade 1 where this program's sessions name 2 (a damaged number or "
       "kind?)\n"
       "PT5: play list entry 3 of Dialog (96000 to 144000) names fade 1 of 4800 samples (a damaged kind, position "
       "or length?): read as that fade\n"
       "PT5: play list entry 1 of MARKER names region 3 where this program's sessions name 2 (a damaged number or "
       "kind?)"},
      {"region number one higher", [&](std::string& f) { f[second_region + 17] ^= 1; },
       "PT5: play list entry 3 of Dialog names region 3 where this program's sessions name 2 (a damaged number or "
       "kind?)"},
      {"fade length", [&](std::string& f) { f[at("XREg", 8 + 48)] ^= 1; },
       "PT5: play list entry 1 of Dialog (0 to 4800) names fade 1 of 5056 samples (a damaged kind, position or "
       "length?): read as that fade"},
      {"marker position", [&](std::string& f) { f[at("MLc2", 8 + 40)] ^= 0x20; },
       "PT5: 1 marker(s) of the marker list and 1 region clip(s) of the track MARKER miss their copies, among them "
       "the marker \"cue\" at 121856 and the clip \"cue\" at 130000 (a damaged name or place?): both are kept"},
      {"marker region name", [&](std::string& f) { f[whole.find("\x03" "cue", at("AREg", 0)) + 1] ^= 0x20; },
       "PT5: 1 marker(s) of the marker list and 1 region clip(s) of the track MARKER miss their copies, among them "
       "the marker \"cue\" at 130048 and the clip \"Cue\" at 130000 (a damaged name or place?): both are kept"},
  };
  RESET_VARIABLEN();
  LOGMESSAGES.clear();
  ASSERT_TRUE(protools::READ_PT5(whole));
  EXPECT_EQ(LOGMESSAGES, std::vector<std::string>{}) << "the save as written";
  // Fade length: byte 48 holds bits 8 to 15 of the length at 46, so 4800 (0x12C0) becomes 0x13C0 =
  // 5056. Marker: 130000 was written as 130048 (0x1FC00), the nearest position with bit seven
  // clear; byte 40 turns it into 0x1DC00 = 121856.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string f = whole;
    c.damage(f);
    ASSERT_NE(f, whole);
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    ASSERT_TRUE(protools::READ_PT5(f));
    std::string told;
    // Joins the messages with newlines so they can be compared in one check.
    for (const std::string& m : LOGMESSAGES) told += (told.empty() ? "" : "\n") + m;
    EXPECT_EQ(told, c.told);
  }
}
