// Free file names: numbering, the short-name cuts, missing and unsearchable
// folders, files that cannot be read.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "model/dateinamen.h"
#include "model/konstanten.h"
#include "model/messages.h"
#include "support/temp_dir.h"

using namespace model;
using testing_support::TempDir;

namespace {

// One row of the name table: existing files are made in a fresh folder, wanted is the path asked
// for, pt5 sets PT5_RENAME, and result and message are what the search must leave.
struct NameCase {
  const char* name;
  std::vector<std::string> existing;  // files made first, relative to the folder
  std::string wanted;
  std::string ext;
  bool pt5;
  std::string result;
  bool message;
};

// With PT5_RENAME on, a 31-character name such as 27 x plus ".wav" stays whole, while 28 x plus
// ".wav" becomes 23 x plus "#0.wav"; the next short name is cut one character further to make room
// for the number.
const NameCase kNames[] = {
    {"FreeNameStays", {}, "Mix.edl", ".edl", false, "Mix.edl", false},
    {"FirstNumber", {"Mix.edl"}, "Mix.edl", ".edl", false, "Mix#1.edl", false},
    {"SecondNumber", {"Mix.edl", "Mix#1.edl"}, "Mix.edl", ".edl", false, "Mix#2.edl", false},
    {"NumberedNameFree", {}, "Mix#3.edl", ".edl", false, "Mix#3.edl", false},
    {"NumberedNameTakenCountsFromOne", {"Mix#3.edl", "Mix#1.edl"}, "Mix#3.edl", ".edl", false, "Mix#2.edl", false},
    {"NumberedNameSkipsItself", {"Mix#3.edl", "Mix#1.edl", "Mix#2.edl"}, "Mix#3.edl", ".edl", false, "Mix#4.edl",
     false},
    {"LeadingZerosVanish", {}, "Take#007.wav", ".wav", false, "Take#7.wav", false},
    {"HashWithoutNumber", {"a#b.wav"}, "a#b.wav", ".wav", false, "a#b#1.wav", false},
    {"ExtensionReplaced", {}, "clip.wav", ".edl", false, "clip.edl", false},
    {"EmptyExtensionStartsAtOne", {}, "Folder/Mix", "", false, "Folder/Mix#1", false},
    {"EmptyExtensionTaken", {"Folder/Mix#1"}, "Folder/Mix", "", false, "Folder/Mix#2", false},
    {"AFolderOfThatNameIsTaken", {"Mix.edl/"}, "Mix.edl", ".edl", false, "Mix#1.edl", false},
    {"ShortNameFirst", {}, "Long_Interview_Scene_12_Take_4_BoomMic.wav", ".wav", true,
     "Long_Interview_Scene_12#0.wav", false},
    {"ShortNameNext", {"Long_Interview_Scene_12#0.wav"}, "Long_Interview_Scene_12_Take_4_BoomMic.wav", ".wav", true,
     "Long_Interview_Scene_#1.wav", false},
    {"Exactly31NotCut", {}, std::string(27, 'x') + ".wav", ".wav", true, std::string(27, 'x') + ".wav", false},
    {"ThirtyTwoIsCut", {}, std::string(28, 'x') + ".wav", ".wav", true, std::string(23, 'x') + "#0.wav", false},
    {"MissingFolder", {}, "nofolder/Mix.edl", ".edl", false, "nofolder/Mix.edl", true},
};

// Makes the files (a trailing "/" makes a folder).
void Make(const TempDir& dir, const std::vector<std::string>& files) {
  for (const std::string& f : files) {
    // A trailing slash makes only a folder, so the name is taken by a folder and not by a file.
    if (!f.empty() && f.back() == '/') {
      ::mkdir(dir.file(f.substr(0, f.size() - 1)).c_str(), 0755);
      continue;
    }
    const std::size_t slash = f.rfind('/');
    // Only one folder level is made, and a folder that already exists (such as "Folder") leaves
    // mkdir failing harmlessly.
    if (slash != std::string::npos) ::mkdir(dir.file(f.substr(0, slash)).c_str(), 0755);
    dir.write(f, "x");
  }
}

TEST(FreeNames, CandidatesAndResults) {
  // Each case starts from a reset session and a new temp folder, so message counts and taken names
  // never carry over between rows.
  for (const NameCase& c : kNames) {
    SCOPED_TRACE(c.name);
    RESET_VARIABLEN();
    TempDir dir;
    ::mkdir(dir.file("Folder").c_str(), 0755);
    Make(dir, c.existing);
    PT5_RENAME = c.pt5;
    std::string path = dir.file(c.wanted);
    // FINDEDATEINAMEN changes path in place to the free name it chose.
    FINDEDATEINAMEN(path, c.ext);
    EXPECT_EQ(path, dir.file(c.result));
    EXPECT_EQ(MESSAGE_COUNT(), c.message ? 1 : 0);
    if (c.message) {
      EXPECT_EQ(ANFANG_FEHLERLISTE->NAME, "Error! File not found on this HD! " + dir.file(c.result));
    } else {
      // Without a message, CODE holds ENOENT from the last lookup, the one that found the chosen
      // name free.
      EXPECT_EQ(CODE, ENOENT);
    }
  }
  // PT5_RENAME and the messages of the last row are left behind otherwise.
  RESET_VARIABLEN();
}

TEST(FreeNamesPipe, ANamedPipeCountsAsTakenWithoutWaiting) {
  RESET_VARIABLEN();
  TempDir dir;
  // Opening a named pipe for reading blocks until a writer comes, so the test would hang if the
  // search opened the name instead of only looking it up.
  ASSERT_EQ(::mkfifo(dir.file("Mix.edl").c_str(), 0644), 0);
  std::string path = dir.file("Mix.edl");
  FINDEDATEINAMEN(path, ".edl");
  EXPECT_EQ(path, dir.file("Mix#1.edl"));
}

// Runs check in a child process that may not pass permissions (the tests
// may run as root, who may read everything); true when it returned true.
bool AsUnprivileged(const std::function<bool()>& check) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::geteuid() == 0) {
      // The group is dropped before the user, since a process that is no longer root may not
      // change its group; exit code 3 means neither could be dropped.
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    }
    ::_exit(check() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Only a normal exit with 0 counts, so a crash or a failed drop of rights is reported as false.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(FreeNamesPermissions, UnsearchableFolderEndsTheSearchWithTheMessage) {
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  const std::string locked = dir.file("locked");
  ::mkdir(locked.c_str(), 0755);
  dir.write("locked/Mix.edl", "x");
  ::chmod(locked.c_str(), 0600);  // no search right for anyone but root
  EXPECT_TRUE(AsUnprivileged([&] {
    RESET_VARIABLEN();
    std::string path = locked + "/Mix.edl";
    FINDEDATEINAMEN(path, ".edl");
    return path == locked + "/Mix.edl" && MESSAGE_COUNT() == 1 &&
           ANFANG_FEHLERLISTE->NAME == "Error! File not found on this HD! " + path && CODE == EACCES;
  }));
}

TEST(FreeNamesPermissions, AnUnreadableFileIsTaken) {
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  dir.write("Mix.edl", "x");
  ::chmod(dir.file("Mix.edl").c_str(), 0);
  EXPECT_TRUE(AsUnprivileged([&] {
    RESET_VARIABLEN();
    std::string path = dir.file("Mix.edl");
    FINDEDATEINAMEN(path, ".edl");
    return path == dir.file("Mix#1.edl") && MESSAGE_COUNT() == 0;
  }));
}

}  // namespace
