// The media registry: registration, find-or-register per clip, the volume
// table and the index beside the file list.
#include <gtest/gtest.h>

#include <map>

#include "model/arena.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/media_files.h"
#include "model/registry.h"
#include "support/media_tools.h"
#include "support/recording_ui.h"

using namespace model;
using namespace testing_support;

namespace {

// A memory file layer that counts the opens per path.
class CountingFiles : public MemoryMediaFiles {
 public:
  OpenResult open(const std::string& path, std::unique_ptr<MediaSource>& out) override {
    ++opens[path];
    return MemoryMediaFiles::open(path, out);
  }
  std::map<std::string, int> opens;
};

std::string wav(uint16_t channels, std::size_t frames) {
  return RiffBuilder()
      .chunk("fmt ", fmt_body(1, channels, 48000, 16))
      .chunk("data", std::string(frames * channels * 2, '\0'))
      .bytes();
}

class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    RESET_VARIABLEN();
    for (auto& d : DRIVE) d = DriveEntry{};
    PROGRAM_PATH = std::string(QV_SUPPORT_DIR) + "/";
    DUMMYST = PROGRAM_PATH + "DUMMY.WAV";
    SAMPLERATE = 48000;
    set_media_files(&files_);
  }
  void TearDown() override {
    set_media_files(nullptr);
    for (auto& d : DRIVE) d = DriveEntry{};
    SETDUMMY = false;
    BreakFlag = false;
    LOGMESSAGES.clear();
    RESET_VARIABLEN();
  }

  // One clip reference as a reader makes it.
  int64_t clip(std::string path, int64_t id, int64_t in, int64_t out, const std::string& kind = "AUDIO") {
    uint8_t multi = 0;
    int64_t offset = 0;
    PROOF_EXIST(ANFANG_DATEI_ZEIGER, path, id, multi, offset, in, out, kind, 0);
    return id;
  }
  int64_t source(const std::string& path, int64_t id, const std::string& kind = "AUDIO") {
    uint8_t multi = 0;
    AUDIODATEI_NEU(ANFANG_DATEI_ZEIGER, path, id, multi, 0, "", kind, 0);
    return id;
  }
  static int count() {
    int n = 0;
    for (AUDIOZEIGER f = ANFANG_DATEI_ZEIGER; f != nullptr; f = f->NEXT) ++n;
    return n;
  }

  RecordingUi ui_;
  CountingFiles files_;
};

// The metadata of a session's source lives in the session's arena (in
// its huge-page blocks, not a fresh heap allocation a file); a file
// without any, or not on the drive, has none made.
TEST_F(Registry, ASourcesMetadataLivesInTheSessionArena) {
  BextFields bext;
  bext.description = "sSCENE=4\r\nsTAKE=2\r\nsNOTE=" + std::string(80, 'q');
  bext.originator = "Recorder";
  files_.put("/mem/meta.wav", RiffBuilder()
                                  .chunk("fmt ", fmt_body(1, 2, 48000, 24))
                                  .chunk("bext", bext_body(bext))
                                  .chunk("data", std::string(600, '\0'))
                                  .bytes());
  files_.put("/mem/plain.wav", wav(1, 100));
  const std::size_t before = SESSION_ARENA().count<audio_meta>();
  source("/mem/meta.wav", 0);
  source("/mem/plain.wav", 0);
  source("/mem/missing.wav", 0);
  EXPECT_EQ(SESSION_ARENA().count<audio_meta>(), before + 1);
  const AUDIOZEIGER f = ANFANG_DATEI_ZEIGER;
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(f->has_meta());
  EXPECT_EQ(f->meta().SCENE, "4");
  EXPECT_EQ(f->meta().TAKE, "2");
  EXPECT_EQ(f->meta().NOTE, std::string(80, 'q') + "_");
  EXPECT_EQ(f->meta().ORIGINATOR, "Recorder");
  EXPECT_FALSE(f->NEXT->has_meta());
  EXPECT_FALSE(f->NEXT->NEXT->has_meta());
}

TEST_F(Registry, TwoClipsWidenTheUsedRangeOfOneRecord) {
  files_.put("/mem/a.wav", wav(1, 1000));
  clip("/mem/a.wav", 0, 100, 200);
  clip("/mem/a.wav", 0, 50, 150);
  ASSERT_EQ(count(), 1);
  const AUDIOZEIGER f = ANFANG_DATEI_ZEIGER;
  EXPECT_EQ(f->MINRECIN, 50);
  EXPECT_EQ(f->MAXRECOUT, 200);
  EXPECT_EQ(f->REFCOUNT, 2);
  EXPECT_EQ(f->USED, 1);
  EXPECT_EQ(files_.opens["/mem/a.wav"], 1);
}

TEST_F(Registry, TwoClipsOfOneVolumeRelativePathGiveOneRecord) {
  files_.put("/Volumes/Drive/Folder/a.wav", wav(2, 10));
  const int64_t first = clip("Drive/Folder/a.wav", 0, 0, 5);
  const int64_t second = clip("Drive/Folder/a.wav", 0, 0, 5);
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(first, second);
  EXPECT_EQ(files_.opens["/Volumes/Drive/Folder/a.wav"], 1);
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->OFFLINE, 0);
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->REFCOUNT, 2);
}

TEST_F(Registry, StoredPathForms) {
  const struct {
    const char* in;
    const char* stored;
  } cases[] = {
      {"Drive/Folder/a.wav", "/Volumes/Drive/Folder/a.wav"},
      {"/Users/x/a.wav", "/Users/x/a.wav"},
      {"/Volumes/V/a.wav", "/Volumes/V/a.wav"},
      {"/home/u/a.wav", "/home/u/a.wav"},
      {"_", "_"},
      {"", "/Volumes/!?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    source(c.in, 0);
    const AUDIOZEIGER f = ANFANG_DATEI_ZEIGER->LAST;
    EXPECT_EQ(f->ORIGPFAD, c.stored);
    EXPECT_EQ(f->PFAD, c.stored);
    EXPECT_EQ(f->OFFLINE, 1);
  }
  EXPECT_EQ(ui_.panel0.back(), "bad filename! ID 6");
}

// A name handed over (a loader's own list of names) gives the record and
// the messages a kept name gives, in every form a name comes in: one in
// the stored form becomes the record's path itself, any other is made
// into that form first.
TEST_F(Registry, AHandedOverNameIsStoredAsAKeptOne) {
  const char* const names[] = {"Drive/Folder/a.wav", "/home/u/a.wav", "_", "", "E:/Folder/a.wav",
                               "/home/u/a long name past the short-string room.wav"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    std::string seen[2];
    for (int handed = 0; handed < 2; ++handed) {
      RESET_VARIABLEN();
      ui_.log_lines.clear();
      ui_.panel0.clear();
      DRIVE[0] = {"E", "Stick", "", "FAT-16", ""};
      int64_t id = 0;
      uint8_t multi = 0;
      if (handed != 0) {
        std::string given = name;
        AUDIODATEI_NEU(ANFANG_DATEI_ZEIGER, std::move(given), id, multi, 0, "", "AUDIO", 0);
      } else {
        const std::string given = name;
        AUDIODATEI_NEU(ANFANG_DATEI_ZEIGER, given, id, multi, 0, "", "AUDIO", 0);
      }
      ASSERT_EQ(count(), 1);
      const AUDIOZEIGER f = ANFANG_DATEI_ZEIGER;
      seen[handed] = f->PFAD + "|" + f->ORIGPFAD + "|" + std::to_string(f->ID) + "|" +
                     std::to_string(f->OFFLINE) + "|" + std::to_string(id);
      for (const std::string& line : ui_.log_lines) seen[handed] += "|log " + line;
      for (const std::string& line : ui_.panel0) seen[handed] += "|status " + line;
    }
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_FALSE(seen[0].starts_with("|"));
  }
}

TEST_F(Registry, OwnNumbersWithAGap) {
  EXPECT_EQ(source("/a.wav", 1), 1);
  EXPECT_EQ(source("/b.wav", 2), 2);
  EXPECT_EQ(source("/c.wav", 5), 4);
  EXPECT_EQ(AUDIODATEI_FEHLEND, 1);
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->LAST->ID, 5);
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->LAST->ORIGID, 5);
}

TEST_F(Registry, CountersByChannelsAndPresence) {
  files_.put("/m.wav", wav(1, 10));
  files_.put("/s.wav", wav(2, 10));
  files_.put("/r.wav", wav(6, 10));
  uint8_t multi = 0;
  int64_t id = 0;
  AUDIODATEI_NEU(ANFANG_DATEI_ZEIGER, "/s.wav", id, multi, 0, "", "AUDIO", 0);
  EXPECT_EQ(multi, 1);
  source("/m.wav", 0);
  source("/r.wav", 0);
  source("/missing.wav", 0);
  source("/missing-region.wav", 0, "REGION");
  EXPECT_EQ(MONO_FILE, 1);
  EXPECT_EQ(STEREO_FILE, 1);
  EXPECT_EQ(OTHERCHANNELS, 1);
  EXPECT_EQ(ONLINE_FILES, 3);
  EXPECT_EQ(OFFLINE_FILES, 1);
  EXPECT_EQ(STEREOFILESPACE, static_cast<int64_t>(wav(2, 10).size() + wav(6, 10).size()));
  EXPECT_EQ(ALLFILESPACE, STEREOFILESPACE + static_cast<int64_t>(wav(1, 10).size()));
  // A missing region stays online and is counted nowhere.
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->LAST->OFFLINE, 0);
}

TEST_F(Registry, KindKeepsAudioAndVideoApart) {
  source("/clip.mov", 0, "VIDEO");
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->TYP, "VIDEO");
  clip("/clip.mov", 0, 0, 10, "AUDIO");
  EXPECT_EQ(count(), 2);
  clip("/clip.mov", 0, 0, 10, "");
  EXPECT_EQ(count(), 2);
}

TEST_F(Registry, FirstMatchInListOrderByPathOrId) {
  source("/a.wav", 1);
  source("/b.wav", 2);
  // Path of the second, id of the first: the first record wins.
  EXPECT_EQ(clip("/b.wav", 1, 0, 1), 1);
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->REFCOUNT, 1);
  EXPECT_EQ(count(), 2);
}

TEST_F(Registry, DummyLinksLeaveTheUsedRangeAlone) {
  files_.put("/a.wav", wav(1, 1000));
  clip("/a.wav", 0, 100, 200);
  SETDUMMY = true;
  clip("/a.wav", 0, 10, 900);
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->REFCOUNT, 2);
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->MINRECIN, 100);
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->MAXRECOUT, 200);
}

TEST_F(Registry, EmptyPathRegistersTheDummyFile) {
  set_media_files(nullptr);  // the build's DUMMY.WAV on disk
  std::string path;
  int64_t id = 0;
  uint8_t multi = 0;
  int64_t offset = 0;
  PROOF_EXIST(ANFANG_DATEI_ZEIGER, path, id, multi, offset, 0, 100, "AUDIO", 0);
  ASSERT_NE(ANFANG_DATEI_ZEIGER, nullptr);
  const AUDIOZEIGER f = ANFANG_DATEI_ZEIGER;
  EXPECT_EQ(path, DUMMYST);
  EXPECT_EQ(f->PFAD, DUMMYST);
  EXPECT_EQ(f->OFFLINE, 0);
  EXPECT_EQ(f->FORMAT, 1);
  EXPECT_EQ(f->RATE, 48000);
  EXPECT_EQ(f->CHANNELS, 1);
  EXPECT_EQ(f->BITS, 24);
  EXPECT_EQ(f->LENGTH, 48000);
  EXPECT_EQ(f->meta().ORIGINATOR, "Quarvelintor");
  EXPECT_EQ(f->USED, 1);
  EXPECT_EQ(id, f->ID);
}

TEST_F(Registry, ChangedIdIsFoundByTheIndex) {
  source("/a.wav", 1);
  source("/b.wav", 2);
  const AUDIOZEIGER a = ANFANG_DATEI_ZEIGER;
  clip("/a.wav", 0, 0, 1);  // the index is built now
  SET_FILE_ID(a, 7);
  EXPECT_EQ(clip("/elsewhere.wav", 7, 0, 1), 7);
  EXPECT_EQ(count(), 2);
  EXPECT_EQ(a->REFCOUNT, 2);
  SET_FILE_ORIGPFAD(a, "/moved.wav");
  EXPECT_EQ(clip("/moved.wav", 0, 0, 1), 7);
  EXPECT_EQ(count(), 2);
}

// Several records under one id (offline files linked to the dummy): the
// first in list order is found, as a walk of the list finds it.
TEST_F(Registry, ChangedIdsKeepTheListOrder) {
  source("/a.wav", 1);
  source("/b.wav", 2);
  source("/c.wav", 3);
  AUDIOZEIGER a = ANFANG_DATEI_ZEIGER, b = a->NEXT, c = b->NEXT;
  clip("/a.wav", 0, 0, 1);
  SET_FILE_ID(c, 9);
  SET_FILE_ID(b, 9);
  EXPECT_EQ(FIND_FILE(ANFANG_DATEI_ZEIGER, "", 9, "AUDIO"), b);
  SET_FILE_ID(a, 9);
  EXPECT_EQ(FIND_FILE(ANFANG_DATEI_ZEIGER, "", 9, "AUDIO"), a);
  EXPECT_EQ(FIND_FILE(ANFANG_DATEI_ZEIGER, "/c.wav", 9, "AUDIO"), a);
  SET_FILE_ID(a, 1);
  SET_FILE_ID(b, 2);
  EXPECT_EQ(FIND_FILE(ANFANG_DATEI_ZEIGER, "", 9, "AUDIO"), c);
  EXPECT_EQ(FIND_FILE(ANFANG_DATEI_ZEIGER, "", 2, "VIDEO"), nullptr);
}

TEST_F(Registry, AFieldWrittenBehindTheIndexIsNotMatchedUnderItsOldValue) {
  source("/a.wav", 1);
  source("/b.wav", 2);
  clip("/a.wav", 0, 0, 1);
  ANFANG_DATEI_ZEIGER->ID = 9;
  ANFANG_DATEI_ZEIGER->ORIGPFAD = "/z.wav";
  clip("/a.wav", 1, 0, 1);  // neither the old path nor the old id is there now
  EXPECT_EQ(count(), 3);
  EXPECT_EQ(clip("/z.wav", 0, 0, 1), 9);
  EXPECT_EQ(count(), 3);
}

// An id written behind the index and then changed through the registry:
// the record is found under its new id, and under no old one.
TEST_F(Registry, AnIdChangedBehindTheIndexThenThroughTheRegistryIsFound) {
  source("/a.wav", 1);
  source("/b.wav", 2);
  const AUDIOZEIGER a = ANFANG_DATEI_ZEIGER;
  clip("/a.wav", 0, 0, 1);
  a->ID = 5;
  SET_FILE_ID(a, 6);
  EXPECT_EQ(FIND_FILE(ANFANG_DATEI_ZEIGER, "", 6, "AUDIO"), a);
  EXPECT_EQ(FIND_FILE(ANFANG_DATEI_ZEIGER, "", 5, "AUDIO"), nullptr);
  EXPECT_EQ(FIND_FILE(ANFANG_DATEI_ZEIGER, "", 1, "AUDIO"), nullptr);
  a->ORIGPFAD = "/c.wav";
  SET_FILE_ORIGPFAD(a, "/d.wav");
  EXPECT_EQ(FIND_FILE(ANFANG_DATEI_ZEIGER, "/d.wav", 0, "AUDIO"), a);
  EXPECT_EQ(FIND_FILE(ANFANG_DATEI_ZEIGER, "/a.wav", 0, "AUDIO"), nullptr);
}

// Many records, half of them given new ids and paths through the registry
// while the index grows: every lookup gives what a walk of the list gives.
TEST_F(Registry, ALargeListAnswersAsAWalk) {
  constexpr int kFiles = 3000;
  for (int i = 1; i <= kFiles; ++i) source("/f" + std::to_string(i) + ".wav", i);
  clip("/f1.wav", 0, 0, 1);
  int i = 0;
  for (AUDIOZEIGER f = ANFANG_DATEI_ZEIGER; f != nullptr; f = f->NEXT, ++i) {
    if (i % 2 != 0) continue;
    SET_FILE_ID(f, f->ID % 7 + 100000);  // seven ids shared by many records
    SET_FILE_ORIGPFAD(f, "/moved" + std::to_string(i % 11) + ".wav");
  }
  auto walk = [](const std::string& path, int64_t id) {
    for (AUDIOZEIGER f = ANFANG_DATEI_ZEIGER; f != nullptr; f = f->NEXT)
      if (f->ORIGPFAD == path || f->ID == id) return f;
    return AUDIOZEIGER{nullptr};
  };
  for (int k = 0; k < kFiles; k += 7) {
    const std::string path = k % 3 == 0 ? "/moved" + std::to_string(k % 11) + ".wav" : "/f" + std::to_string(k) + ".wav";
    const int64_t id = k % 5 == 0 ? 100000 + k % 7 : k;
    SCOPED_TRACE(path + " " + std::to_string(id));
    EXPECT_EQ(FIND_FILE(ANFANG_DATEI_ZEIGER, path, id, "AUDIO"), walk(path, id));
  }
}

TEST_F(Registry, RecordsAppendedOutsideTheRegistryAreFound) {
  source("/a.wav", 1);
  clip("/a.wav", 0, 0, 1);
  AUDIOZEIGER f = nullptr;
  APPENDAUDIOFILE(ANFANG_DATEI_ZEIGER, f);
  f->ORIGPFAD = "/hand.wav";
  f->ID = 40;
  f->TYP = "AUDIO";
  EXPECT_EQ(clip("/hand.wav", 0, 0, 1), 40);
  EXPECT_EQ(count(), 2);
}

TEST_F(Registry, ANewSessionStartsWithoutTheOldRecords) {
  clip("/a.wav", 0, 0, 1);
  RESET_VARIABLEN();
  set_media_files(&files_);
  clip("/a.wav", 0, 0, 1);
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(AUDIODATEIANZAHL, 1);
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->REFCOUNT, 1);
}

TEST_F(Registry, NothingHappensWhileAborting) {
  BreakFlag = true;
  clip("/a.wav", 0, 0, 1);
  source("/b.wav", 0);
  EXPECT_EQ(ANFANG_DATEI_ZEIGER, nullptr);
  EXPECT_EQ(AUDIODATEIANZAHL, 0);
}

TEST_F(Registry, SaveListNumbersFollowTheLastRecord) {
  uint8_t multi = 0;
  int64_t id = 5;
  AUDIODATEI_NEU(ANF_SAVE_DATEI_ZEIGER, "/a.wav", id, multi, 0, "", "AUDIO", 0);
  id = 0;
  AUDIODATEI_NEU(ANF_SAVE_DATEI_ZEIGER, "/b.wav", id, multi, 0, "", "AUDIO", 0);
  EXPECT_EQ(id, 6);
  EXPECT_EQ(ANF_SAVE_DATEI_ZEIGER->LAST->ID, 6);
  EXPECT_EQ(ANF_SAVE_DATEI_ZEIGER->LAST->ORIGID, 3);
}

TEST_F(Registry, ImportedIdsFollowThePreviousFiles) {
  source("/a.wav", 1);
  IMPORT = 1;
  PREIMPORT_AUDIODATEIANZAHL = 1;
  EXPECT_EQ(clip("/a.wav", 1, 0, 1), 1);  // 1 + 1 is not there: the path finds it
  EXPECT_EQ(clip("/i.wav", 1, 0, 1), 2);
  EXPECT_EQ(count(), 2);
  IMPORT = 0;
}

// ---- the volume table --------------------------------------------------------------

TEST_F(Registry, VolumeLookups) {
  DRIVE[0] = {"?", "Media", "", "APFS", ""};
  DRIVE[1] = {"E", "Stick", "AB12", "FAT-16", ""};
  for (int i = 2; i < MAX_DRIVES; ++i) DRIVE[i] = {"?", "V" + std::to_string(i), "", "EXT4", ""};
  DRIVE[24].NAME = "Last";
  struct Case {
    std::string drive, volid, volname;
    std::string want_drive, want_volid, want_fstype, want_volname;
  } cases[] = {
      {"", "", "Nowhere", "_:", "", "", ""},
      {"", "", "last", "?:", "", "EXT4", "LAST"},
      {"/", "", "", "/", "", "", ""},
      {"?", "", "", "?", "", "", ""},
      {"e", "", "", "e", "AB12", "FAT-16", "Stick"},
      {"", "ab12", "", "E:", "AB12", "FAT-16", "Stick"},
      {"", "", "", "", "", "", ""},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.drive + "|" + c.volid + "|" + c.volname);
    std::string fstype;
    SETZLAUFWERK(c.drive, c.volid, fstype, c.volname);
    EXPECT_EQ(c.drive, c.want_drive);
    EXPECT_EQ(c.volid, c.want_volid);
    EXPECT_EQ(fstype, c.want_fstype);
    EXPECT_EQ(c.volname, c.want_volname);
  }
}

// The volume of a file record from the drive letter of its path: a file on
// no volume of the table gets no volume record (reading its volume gives
// empty fields), one on a volume gets it, and a volume no longer known
// clears the one the record has.
TEST_F(Registry, AFileRecordHoldsAVolumeOnlyWhenItLiesOnOne) {
  DRIVE[0] = {"E", "Stick", "AB12", "FAT-16", ""};
  audioliste r;
  std::string drive = "/";
  SETZLAUFWERK(drive, r);
  EXPECT_FALSE(r.has_volume());
  EXPECT_EQ(r.volume().LWID + r.volume().LWTYP + r.volume().LWNAME, "");
  EXPECT_FALSE(r.has_volume());

  drive = "e";
  SETZLAUFWERK(drive, r);
  ASSERT_TRUE(r.has_volume());
  EXPECT_EQ(r.volume().LWID, "AB12");
  EXPECT_EQ(r.volume().LWTYP, "FAT-16");
  EXPECT_EQ(r.volume().LWNAME, "Stick");

  drive = "/";
  SETZLAUFWERK(drive, r);
  EXPECT_EQ(r.volume().LWID + r.volume().LWTYP + r.volume().LWNAME, "");
}

// A session names a file on a volume; the header is read from where the
// volume is mounted here, and the record keeps the exchange path.
TEST_F(Registry, VolumePathsAreReadFromTheMountPoint) {
  set_media_files(nullptr);
  TempDir mount;
  write_file(mount.file("a.wav"), wav(2, 100));
  DRIVE[0] = {"?", "Stick", "", "EXT4", ""};
  DRIVE_MOUNT[0] = mount.path();
  DRIVEANZAHL = 1;
  clip("Stick/a.wav", 0, 0, 10);
  DRIVEANZAHL = 0;
  DRIVE_MOUNT[0].clear();
  ASSERT_EQ(count(), 1);
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->PFAD, "/Volumes/Stick/a.wav");
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->OFFLINE, 0);
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->LENGTH, 100);
}

TEST_F(Registry, DriveLetterPathsAreRelinkedToTheirVolume) {
  DRIVE[0] = {"E", "Stick", "", "FAT-16", ""};
  source("E:/Folder/a.wav", 0);
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->ORIGPFAD, "/Volumes/Stick/Folder/a.wav");
  ASSERT_EQ(ui_.log_lines.size(), 1u);
  EXPECT_EQ(ui_.log_lines[0], "E relinked to Stick/Folder/a.wav");
  // A clip naming the drive-letter path finds the record without logging.
  clip("E:/Folder/a.wav", 0, 0, 1);
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(ui_.log_lines.size(), 1u);
}

}  // namespace

namespace {

// Many records on one path (entries of a list without a file, each on the
// placeholder under its own id) with kinds mixed in, some moved away and
// back through the registry: every lookup by path, id and kind gives what
// a walk of the list gives.
TEST_F(Registry, ManyRecordsOnOnePathAnswerAsAWalk) {
  constexpr int kFiles = 4000;
  for (int i = 1; i <= kFiles; ++i) source("/same.wav", i, i % 3 == 0 ? "REGION" : "AUDIO");
  clip("/same.wav", 1, 0, 1);
  int i = 0;
  for (AUDIOZEIGER f = ANFANG_DATEI_ZEIGER; f != nullptr; f = f->NEXT, ++i) {
    if (i % 5 == 0) SET_FILE_ORIGPFAD(f, "/other.wav");
    if (i % 10 == 0) SET_FILE_ORIGPFAD(f, "/same.wav");
  }
  auto walk = [](const std::string& path, int64_t id, const std::string& kind) {
    for (AUDIOZEIGER f = ANFANG_DATEI_ZEIGER; f != nullptr; f = f->NEXT)
      if ((f->ORIGPFAD == path || f->ID == id) && f->TYP == kind) return f;
    return AUDIOZEIGER{nullptr};
  };
  for (const char* path : {"/same.wav", "/other.wav", "/none.wav"})
    for (const char* kind : {"AUDIO", "REGION", "VIDEO"})
      for (int64_t id : {int64_t{0}, int64_t{7}, int64_t{kFiles}}) {
        SCOPED_TRACE(std::string(path) + " " + kind + " " + std::to_string(id));
        EXPECT_EQ(FIND_FILE(ANFANG_DATEI_ZEIGER, path, id, kind), walk(path, id, kind));
      }
  // Each new record on the path is found as the first one is.
  EXPECT_EQ(count(), kFiles);
  clip("/same.wav", 0, 0, 1);
  EXPECT_EQ(count(), kFiles);
}

}  // namespace
