// The PTX media file lists: a round-trip table of path shapes through the
// writer and the reader, the fixed description of offline files, the type
// tags, and hand-built folder tables with a cycle, a parent past the table,
// an entry naming no file and an entry list that skips a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "formats/protools/ptx_read.h"
#include "formats/protools/ptx_write.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/media_files.h"
#include "model/messages.h"
#include "ptx_builder.h"
#include "ptx_fixture.h"
#include "support/recording_ui.h"
#include "support/session_dump.h"

using namespace model;
using namespace protools;
using testing_support::PtxBytes;
using testing_support::PtxFile;

namespace {

class PtxMedia : public testing_support::PtxTest {
 protected:
  void SetUp() override {
    PtxTest::SetUp();
    PTX_FIX_KEY(0);
  }
  // A session whose save list holds the paths, then its written file.
  static std::string write(const std::vector<std::string>& paths, const std::vector<std::string>& videos = {}) {
    SAMPLERATE = 48000;
    FRAMERATE = 25;
    PROJECT_BITRATE = 24;
    for (const std::string& p : paths) add("AUDIO", p);
    for (const std::string& p : videos) add("VIDEO", p);
    SAVEDAUDIODATEIEN = static_cast<int32_t>(paths.size() + videos.size());
    VIDEO = static_cast<int32_t>(videos.size());
    const PtxWriteResult w = SAVE_PTX();
    EXPECT_TRUE(w.image.has_value()) << w.reason;
    return w.image.value_or(std::string());
  }
  static void add(const std::string& kind, const std::string& path) {
    SAVEZEIGER f = nullptr;
    APPENDAUDIOFILE(ANF_SAVE_ZEIGER, f);
    f->PFAD = path;
    f->FILE->PFAD = path;
    f->TYP = kind;
    f->FILE->OFFLINE = 1;
  }
  static std::vector<std::pair<std::string, int64_t>> files(AUDIOZEIGER head) {
    std::vector<std::pair<std::string, int64_t>> v;
    for (AUDIOZEIGER f = head; f != nullptr; f = f->NEXT) v.emplace_back(f->PFAD, f->ID);
    return v;
  }
};

TEST_F(PtxMedia, PathShapesComeBackWithIdsInSaveListOrder) {
  const std::vector<std::vector<std::string>> cases = {
      {"/Volumes/Vol/a.wav"},
      {"/Volumes/Vol/dir/a.wav"},
      {"/Volumes/Vol/dir/a.wav", "/Volumes/Vol/dir/b.wav"},
      {"/Volumes/Vol/dir/a.wav", "/Volumes/Vol/dir/sub/c.wav", "/Volumes/Vol/dir/b.wav"},
      {"/Volumes/A/x/a.wav", "/Volumes/B/y/z/b.wav", "/Volumes/A/x/c.wav", "/Volumes/B/root.wav"},
      {"/home/user/media/a.wav", "/a.wav", "/home/user/b.wav"},
      {"/Volumes/My Disk/Über Töne/ä b.wav", "/Volumes/My Disk/Über Töne/x y.WAV"},
      {"/Volumes/V/d/one.mxf", "/Volumes/V/d/two.aif", "/Volumes/V/e/three.Wav"},
  };
  for (const auto& paths : cases) {
    RESET_VARIABLEN();
    const std::string img = write(paths);
    RESET_VARIABLEN();
    ui.boxes.clear();
    ASSERT_TRUE(READ_PTX(img)) << paths.front();
    EXPECT_TRUE(ui.boxes.empty()) << paths.front();
    std::vector<std::pair<std::string, int64_t>> want;
    for (std::size_t i = 0; i < paths.size(); ++i) want.emplace_back(paths[i], static_cast<int64_t>(i + 1));
    EXPECT_EQ(files(ANFANG_DATEI_ZEIGER), want);
    for (AUDIOZEIGER f = ANFANG_DATEI_ZEIGER; f != nullptr; f = f->NEXT) EXPECT_EQ(f->ORIGID, f->ID);
  }
}

TEST_F(PtxMedia, OfflineFilesAreWrittenWithTheFixedDescription) {
  const std::string img = write({"/Volumes/V/a.wav"});
  RESET_VARIABLEN();
  ASSERT_TRUE(READ_PTX(img));
  ASSERT_NE(ANFANG_DATEI_ZEIGER, nullptr);
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->RATE, 48000);
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->CHANNELS, 1);
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->BITS, 24);
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->LENGTH, 518400000);
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->OFFLINE, 1);
}

// A picture editor's reel used at its time of day, offline: its written
// length covers every region written on it, also where the save widened a
// clip past the furthest point the load recorded (an automatic fade-out).
TEST_F(PtxMedia, AnOfflineFileCoversEveryRegionWrittenOnIt) {
  SAMPLERATE = 48000;
  FRAMERATE = 25;
  PROJECT_BITRATE = 24;
  add("AUDIO", "/Volumes/V/reel.wav");
  SAVEDAUDIODATEIEN = 1;
  VIDEO = 0;
  const int64_t ten_hours = int64_t{10} * 3600 * 48000;
  ANF_SAVE_ZEIGER->ID = 1;
  ANF_SAVE_ZEIGER->FILE->MAXRECOUT = ten_hours + 48000;  // as the load recorded it
  TRACKZEIGER t = nullptr;
  APPENDTRACK(ANFANGTRACKZEIGER, t);
  t->NAME = "A";
  t->TYP = "AUDIO";
  EVENTZEIGER c = nullptr;
  APPENDCLIP(t->CLIPLISTE, c);
  c->NAME = "reel";
  c->DATEIID = ANF_SAVE_ZEIGER->ID;
  ASSERT_GT(c->DATEIID, 0);
  c->PLAYIN = 48000;
  c->PLAYOUT = 96000;
  c->RECIN = ten_hours;
  c->RECOUT = ten_hours + 48000;
  const bool autofade = AUTOFADE;
  const int32_t autofade_time = AUTOFADETIME;
  AUTOFADE = true;
  AUTOFADETIME = 10;
  const PtxWriteResult w = SAVE_PTX();
  AUTOFADE = autofade;
  AUTOFADETIME = autofade_time;
  ASSERT_TRUE(w.image.has_value()) << w.reason;
  RESET_VARIABLEN();
  ASSERT_TRUE(READ_PTX(*w.image));
  ASSERT_NE(ANFANG_DATEI_ZEIGER, nullptr);
  int64_t reach = 0;
  for (TRACKZEIGER k = ANFANGTRACKZEIGER; k != nullptr; k = k->NEXT)
    for (EVENTZEIGER e = k->CLIPLISTE; e != nullptr; e = e->NEXT) reach = std::max(reach, e->RECOUT);
  EXPECT_EQ(reach, ten_hours + 48000 + 240) << "the clip as the save widened it";
  EXPECT_GE(ANFANG_DATEI_ZEIGER->LENGTH, reach);
}

TEST_F(PtxMedia, OnlineDescriptionAndTypeTags) {
  const std::string img = [&] {
    SAMPLERATE = 48000;
    FRAMERATE = 25;
    PROJECT_BITRATE = 24;
    for (const char* p : {"/Volumes/V/a.WAV", "/Volumes/V/b.mxf", "/Volumes/V/c.aif"}) add("AUDIO", p);
    ANF_SAVE_ZEIGER->FILE->OFFLINE = 0;
    ANF_SAVE_ZEIGER->RATE = 96000;
    ANF_SAVE_ZEIGER->CHANNELS = 2;
    ANF_SAVE_ZEIGER->BITS = 16;
    ANF_SAVE_ZEIGER->LENGTH = 12345;
    SAVEDAUDIODATEIEN = 3;
    return SAVE_PTX().image.value();
  }();
  EXPECT_NE(img.find(std::string("\x05\0\0\0a.WAVEVAW", 13)), std::string::npos);
  EXPECT_NE(img.find(std::string("\x05\0\0\0b.mxffFXM", 13)), std::string::npos);
  EXPECT_NE(img.find(std::string("\x05\0\0\0c.aifFFIA", 13)), std::string::npos);
  RESET_VARIABLEN();
  ASSERT_TRUE(READ_PTX(img));
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->RATE, 96000);
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->CHANNELS, 2);
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->BITS, 16);
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->LENGTH, 12345);
}

// Every sound file's entry carries the type code of what the file is: the
// media reader's kind where the file is there (1 WAV/BWF/RF64, 2 AIFF, 3
// MXF), its name where it is not or the reader could not tell; a sound
// file of another kind (the sound of a picture file) and a name without
// extension are entered as WAVE files.
TEST_F(PtxMedia, TypeCodesByWhatTheFileIs) {
  struct Row {
    const char* name;
    bool online;
    uint8_t format;
    const char* code;
  };
  const Row rows[] = {
      {"sound_a.wav", true, 1, "EVAW"},  {"sound_b.aif", true, 2, "FFIA"},    {"sound_c.wav", true, 2, "FFIA"},
      {"sound_d", true, 1, "EVAW"},      {"sound_e.mov", true, 0, "EVAW"},    {"sound_f.mxf", true, 3, "fFXM"},
      {"sound_g.mp4", true, 9, "EVAW"},  {"sound_h.aif", true, 0, "FFIA"},    {"sound_i.AIFF", false, 0, "FFIA"},
      {"sound_j.aifc", false, 0, "FFIA"}, {"sound_k", false, 0, "EVAW"},      {"sound_l.MXF", false, 0, "fFXM"},
      {"sound_m.mov", false, 0, "EVAW"}, {"sound_n.bwf", false, 0, "EVAW"},   {"sound_o.WAV", false, 0, "EVAW"},
  };
  SAMPLERATE = 48000;
  FRAMERATE = 25;
  PROJECT_BITRATE = 24;
  for (const Row& r : rows) {
    add("AUDIO", std::string("/Volumes/V/") + r.name);
    SAVEZEIGER f = ANF_SAVE_ZEIGER->LAST != nullptr ? ANF_SAVE_ZEIGER->LAST : ANF_SAVE_ZEIGER;
    f->FILE->OFFLINE = r.online ? 0 : 1;
    f->FORMAT = r.format;
    f->FILE->FORMAT = r.format;
    f->RATE = 48000;
    f->CHANNELS = 1;
    f->BITS = 24;
    f->LENGTH = 48000;
  }
  SAVEDAUDIODATEIEN = static_cast<int32_t>(std::size(rows));
  const std::string img = SAVE_PTX().image.value_or(std::string());
  for (const Row& r : rows) {
    const std::string name = r.name;
    const std::string entry = std::string(1, static_cast<char>(name.size())) + std::string(3, '\0') + name;
    const std::size_t at = img.find(entry);
    ASSERT_NE(at, std::string::npos) << name;
    EXPECT_EQ(img.substr(at + entry.size(), 4), r.code) << name;
  }
}

TEST_F(PtxMedia, VideoFilesHaveNoEntries) {
  const std::string img = write({"/Volumes/V/a.wav"}, {"/Volumes/V/pix/film.mov"});
  RESET_VARIABLEN();
  ASSERT_TRUE(READ_PTX(img));
  ASSERT_NE(ANFANG_VIDEOFILE_ZEIGER, nullptr);
  EXPECT_EQ(ANFANG_VIDEOFILE_ZEIGER->PFAD, "/Volumes/V/pix/film.mov");
  bool told = false;
  for (const std::string& l : ui.session_log_lines)
    told = told || l == "\t /Volumes/V/pix/film.mov\tAUDIO is not referenced audio";
  EXPECT_TRUE(told);
}

TEST_F(PtxMedia, TheRecordsKeepTheirVolumePaths) {
  write({"/Volumes/V/a.wav"});
  EXPECT_EQ(ANF_SAVE_ZEIGER->PFAD, "/Volumes/V/a.wav");
}

// A hand-built audio list: folder table entries (kind, parent, name) and
// the table indexes its 0x1003 entries name.
PtxBytes file_list(const std::vector<std::tuple<uint8_t, uint32_t, std::string>>& table,
                   const std::vector<uint32_t>& entries, int32_t file_count) {
  PtxBytes t;
  t.u32(static_cast<uint32_t>(table.size()));
  for (const auto& [kind, parent, name] : table) t.u8(kind).u32(parent).str(name).u32(0);
  PtxBytes b;
  b.u32(static_cast<uint32_t>(file_count)).chunk(0x103a, t);
  for (uint32_t index : entries) {
    PtxBytes e;
    PtxBytes d;
    d.u32(44100).u8(1).u8(16).u64(441).u8(2).zeros(16);
    e.u32(index).chunk(0x1001, d).zeros(4);
    b.chunk(0x1003, e, 7);
  }
  PtxBytes c;
  c.chunk(0x1004, b, 2);
  return c;
}

TEST_F(PtxMedia, FolderCycleAndParentPastTheTable) {
  const PtxBytes list = file_list({{1, 1, "loop"}, {1, 0, "pool"}, {2, 0, "a.wav"}, {2, 77, "b.wav"}}, {2, 3}, 2);
  ASSERT_TRUE(READ_PTX(PtxFile(list)));
  EXPECT_EQ(files(ANFANG_DATEI_ZEIGER),
            (std::vector<std::pair<std::string, int64_t>>{{"/Volumes/pool/loop/pool/loop/a.wav", 1}, {"/Volumes/b.wav", 2}}));
  int loops = 0;
  for (const std::string& m : LOGMESSAGES) loops += m.rfind("PTX: folder loop at entry ", 0) == 0;
  EXPECT_EQ(loops, 2);
}

TEST_F(PtxMedia, EntryNamingNoFile) {
  const PtxBytes list = file_list({{0, 0xFFFFFFFFu, "V"}, {2, 0, "a.wav"}}, {9}, 1);
  ASSERT_TRUE(READ_PTX(PtxFile(list)));
  EXPECT_EQ(box_texts(), std::vector<std::string>{"could not load media file"});
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->ID, -1);
}

TEST_F(PtxMedia, EntryListThatSkipsAFile) {
  const PtxBytes list =
      file_list({{0, 0xFFFFFFFFu, "V"}, {2, 0, "a.wav"}, {2, 0, "b.wav"}, {2, 0, "c.wav"}}, {1, 3}, 3);
  ASSERT_TRUE(READ_PTX(PtxFile(list)));
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(files(ANFANG_DATEI_ZEIGER), (std::vector<std::pair<std::string, int64_t>>{
                                            {"/Volumes/V/a.wav", 1}, {"/Volumes/V/b.wav", -1}, {"/Volumes/V/c.wav", 2}}));
  bool told = false;
  for (const std::string& l : ui.session_log_lines) told = told || l == "\tMedia not in session /Volumes/V/b.wav";
  EXPECT_TRUE(told);
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->RATE, 44100);
}

// One audio file whose 0x1003 entry carries the ids after its
// description (0x1001) and a metadata child (0x2106) with the texts given
// (an empty one written with flag 0, as this program's writer does).
PtxBytes file_with_metadata(uint32_t file_id, uint32_t path_id, const std::vector<std::string>& texts) {
  PtxBytes t;
  t.u32(2);
  t.u8(0).u32(0xFFFFFFFFu).str("V").u32(0);
  t.u8(2).u32(0).str("a.wav").u32(0);
  PtxBytes d;
  d.u32(48000).u8(1).u8(24).u64(480).u8(3).zeros(8).u32(file_id).u32(path_id);
  PtxBytes m;
  m.zeros(29).u32(0).u16(0).u8(0).u32(0).u32(0).u32(0);
  for (std::size_t i = 0; i < 6; ++i) {
    const std::string& text = i < texts.size() ? texts[i] : std::string();
    if (text.empty()) m.u8(0).u32(0);
    else m.u8(1).str(text);
    if (i == 2) m.zeros(6);
  }
  m.zeros(16);
  PtxBytes e;
  e.u32(1).chunk(0x1001, d).chunk(0x2106, m, 0x17).zeros(4);
  PtxBytes b;
  b.u32(1).chunk(0x103a, t).chunk(0x1003, e, 7);
  PtxBytes c;
  c.chunk(0x1004, b, 2);
  return c;
}

// The metadata texts and the ids of a file entry reach the file as the
// dump prints it; an entry without texts or ids (as this program writes
// its offline files) leaves the file without the side records that would
// hold them, which a session of many files would otherwise make for each.
TEST_F(PtxMedia, FileEntryMetadataAndIds) {
  struct Row {
    uint32_t file_id, path_id;
    std::vector<std::string> texts;
    const char *originator, *tape, *take, *scene;
    int64_t file_field, path_field;
  };
  const Row rows[] = {
      {0, 0, {}, "", "", "", "", 0, 0},
      {0, 0, {"Recorder", "T12", "", "7", "3A"}, "Recorder", "T12", "7", "3A", 0, 0},
      {0, 0, {"", "", "", "", "3A"}, "", "", "", "3A", 0, 0},
      {17, 0, {}, "", "", "", "", 17, 0},
      {0, 4242, {}, "", "", "", "", 0, 4242},
  };
  for (const Row& r : rows) {
    RESET_VARIABLEN();
    const std::string at = std::to_string(r.file_id) + "/" + std::to_string(r.path_id) + " " +
                           (r.texts.empty() ? std::string("no texts") : r.texts.front());
    ASSERT_TRUE(READ_PTX(PtxFile(file_with_metadata(r.file_id, r.path_id, r.texts)))) << at;
    EXPECT_TRUE(ui.boxes.empty()) << at;
    const std::vector<std::string> lines = testing_support::LINES_OF(testing_support::DUMP_SESSION(), "file");
    ASSERT_EQ(lines.size(), 1u) << at;
    using testing_support::DUMP_FIELD;
    EXPECT_EQ(DUMP_FIELD(lines[0], "PFAD"), "/Volumes/V/a.wav") << at;
    EXPECT_EQ(DUMP_FIELD(lines[0], "RATE"), "48000") << at;
    EXPECT_EQ(DUMP_FIELD(lines[0], "ORIGINATOR"), r.originator) << at;
    EXPECT_EQ(DUMP_FIELD(lines[0], "TAPE"), r.tape) << at;
    EXPECT_EQ(DUMP_FIELD(lines[0], "TAKE"), r.take) << at;
    EXPECT_EQ(DUMP_FIELD(lines[0], "SCENE"), r.scene) << at;
    EXPECT_EQ(DUMP_FIELD(lines[0], "NUENDOFILEID"), std::to_string(r.file_field)) << at;
    EXPECT_EQ(DUMP_FIELD(lines[0], "NUENDOPATHID"), std::to_string(r.path_field)) << at;
    const bool texts = *r.originator || *r.tape || *r.take || *r.scene;
    EXPECT_EQ(ANFANG_DATEI_ZEIGER->has_meta(), texts) << at;
    EXPECT_EQ(ANFANG_DATEI_ZEIGER->has_extra(), r.file_id != 0 || r.path_id != 0) << at;
  }
}

TEST_F(PtxMedia, UsedDisksFillTheDriveTable) {
  PtxBytes d;
  d.u32(2);
  PtxBytes e1, e2;
  e1.str("Media").u32(0x78563412).str("\\");
  e2.str("Other").u32(0).str("x");
  d.chunk(0x0f3c, e1).chunk(0x0f3c, e2);
  d.chunk_head(0x0f3c, 2, 'Y');
  PtxBytes c;
  c.chunk(0x0f3d, d);
  ASSERT_TRUE(READ_PTX(PtxFile(c)));
  EXPECT_EQ(PTDRIVE[0].NAME, "Media");
  EXPECT_EQ(PTDRIVE[0].ID, "78563412");
  EXPECT_EQ(PTDRIVE[0].THIRD, "\\");
  EXPECT_EQ(PTDRIVE[1].ID, "00000000");
  EXPECT_EQ(box_texts(), std::vector<std::string>{"SUB Spurdatenliste wo bin ich?"});
}

}  // namespace
