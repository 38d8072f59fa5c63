// The session given back after a save: as it was taken, but with the
// files a save step moved on disk where they now are.
#include "model/session_snapshot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/konstanten.h"
#include "model/listen.h"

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

}  // namespace
