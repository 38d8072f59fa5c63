// The session given back after a save: as it was taken, but with the
// files a save step moved on disk where they now are.
#include "model/session_snapshot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "model/konstanten.h"
#include "model/listen.h"
#include "support/temp_dir.h"

using namespace model;

namespace {

// Moves are taken in the order they were told: a file moved twice ends
// where the second move put it, a file moved into a path another file left
// takes that path, and the clips of a moved file follow it. The session's
// other changes are undone as ever.
TEST(SessionSnapshot, GivesTheSessionBackWithMovedFilesWhereTheyAre) {
  RESET_VARIABLEN();
  const std::vector<std::string> paths = {"/Volumes/A/a.wav", "/Volumes/A/c.wav", "/Volumes/A/d.wav"};
  int64_t id = 0;
  for (const std::string& p : paths) {
    AUDIOZEIGER f = nullptr;
    APPENDAUDIOFILE(ANFANG_DATEI_ZEIGER, f);
    f->PFAD = f->ORIGPFAD = p;
    f->ID = f->ORIGID = ++id;
  }
  TRACKZEIGER t = nullptr;
  APPENDTRACK(ANFANGTRACKZEIGER, t);
  for (const std::string& p : paths) {
    EVENTZEIGER c = nullptr;
    APPENDCLIP(t->CLIPLISTE, c);
    c->PFAD = p;
    c->NAME = "clip";
  }
  FILE_MOVED("/Volumes/A/a.wav", "/Volumes/A/stale.wav");  // before the save: not its
  {
    SessionSnapshot snapshot;
    // What a save does to its session ...
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) c->NAME = "save's own";
    ANFANG_DATEI_ZEIGER->PFAD = "/Volumes/P/Audio Files/copy.wav";
    // ... and the files it renamed in place.
    FILE_MOVED("/Volumes/A/a.wav", "/Volumes/A/b.wav");
    FILE_MOVED("/Volumes/A/b.wav", "/Volumes/A/e.wav");
    FILE_MOVED("/Volumes/A/c.wav", "/Volumes/A/a.wav");
    snapshot.restore();
  }
  std::vector<std::string> files, origs, clips;
  for (AUDIOZEIGER f = ANFANG_DATEI_ZEIGER; f != nullptr; f = f->NEXT) {
    files.push_back(f->PFAD);
    origs.push_back(f->ORIGPFAD);
  }
  for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
    clips.push_back(c->PFAD);
    EXPECT_EQ(c->NAME, "clip");
  }
  const std::vector<std::string> want = {"/Volumes/A/e.wav", "/Volumes/A/a.wav", "/Volumes/A/d.wav"};
  EXPECT_EQ(files, want);
  EXPECT_EQ(origs, want);
  EXPECT_EQ(clips, want);
  RESET_VARIABLEN();
}

// A file moved in place is the file the load measured: where its stamp's
// time is all that differs from the file under its new name (a time the
// move itself moved, where the file system keeps no time of the last
// write), the record takes the file's time. A file of another size, or
// another file, under the new name, and a file not moved, keep their
// stamps as they were.
TEST(SessionSnapshot, AMovedFileOfTheSameSizeTakesTheTimeOfTheFileItMeasured) {
  RESET_VARIABLEN();
  testing_support::TempDir dir;
  const auto stat_of = [](const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return STAMP_OF(st);
  };
  struct Kept {
    const char* name;
    int64_t bytes_off;  // the stamp's size against the file's
    bool other_file;    // stamped from another file
    bool moved;
    bool takes_time;
  };
  const std::vector<Kept> kept = {
      {"same", 0, false, true, true},
      {"longer", 1, false, true, false},
      {"other", 0, true, true, false},
      {"stays", 0, false, false, false},
  };
  const std::string elsewhere = dir.write("elsewhere.wav", std::string(100, 'e'));
  std::vector<AUDIOZEIGER> files;
  for (const Kept& k : kept) {
    const std::string path = dir.write(std::string(k.name) + ".wav", std::string(100, 'a'));
    AUDIOZEIGER f = nullptr;
    APPENDAUDIOFILE(ANFANG_DATEI_ZEIGER, f);
    f->PFAD = f->ORIGPFAD = path;
    f->STAMP = stat_of(k.other_file ? elsewhere : path);
    f->STAMP.bytes += k.bytes_off;
    f->STAMP.changed -= 5;
    files.push_back(f);
  }
  {
    SessionSnapshot snapshot;
    for (const Kept& k : kept) {
      if (!k.moved) continue;
      const std::string from = dir.file(std::string(k.name) + ".wav");
      const std::string to = dir.file(std::string(k.name) + "#1.wav");
      ASSERT_EQ(std::rename(from.c_str(), to.c_str()), 0);
      FILE_MOVED(from, to);
    }
    snapshot.restore();
  }
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const Kept& k = kept[i];
    SCOPED_TRACE(k.name);
    const FileStamp now = stat_of(files[i]->PFAD);
    EXPECT_EQ(files[i]->PFAD, dir.file(std::string(k.name) + (k.moved ? "#1.wav" : ".wav")));
    if (k.takes_time) {
      EXPECT_EQ(files[i]->STAMP.changed, now.changed);
    } else {
      EXPECT_EQ(files[i]->STAMP.changed, stat_of(k.other_file ? elsewhere : files[i]->PFAD).changed - 5);
    }
  }
  RESET_VARIABLEN();
}

}  // namespace
