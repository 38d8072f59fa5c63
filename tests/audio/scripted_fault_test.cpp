// The session dump's "--export run CMD": a shell command where it stands
// among the steps, so that a fault between a load and a save is made from
// the shell. A save with "Copy all" shows where it ran.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "one_take_list.h"
#include "support/media_tools.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

using testing_support::DumpRun;
using testing_support::TempDir;

namespace {

// A one-clip list of a one-second take, in a folder of its own.
struct Session {
  Session() {
    EXPECT_TRUE(made.make(dir)) << "sox is needed";
    take = made.take;
    list = made.list;
  }
  // The list loaded, cmd run, then saved with "Copy all" into reel#1.
  DumpRun save_after(const std::string& cmd) {
    return testing_support::dump({"aes31", list, "--answer", "yes", "--set", "COPYALL=1", "--export", "run", cmd,
                                  "--save", "aes31", out.file("out.adl")});
  }
  TempDir dir, out;
  testing_support::OneTakeList made;
  std::string take, list;
};

// Between the load and the save: a command that changes nothing leaves the
// save done; one that removes or cuts the source fails it, naming the file
// and what became of it, and nothing is copied.
TEST(ScriptedFault, ACommandBetweenLoadAndSaveChangesTheOutcome) {
  struct Case {
    const char* name;
    std::string cmd;
    int status;
    const char* said;  // in the save's box, after the path
  };
  const Case cases[] = {
      {"nothing changed", "true", 0, ""},
      {"removed", "rm take.wav", 1, ": the file is missing"},
      {"cut", "truncate -s 1000 take.wav", 1, ": the file is shorter than when the session was loaded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    const DumpRun run = s.save_after("cd '" + s.dir.path() + "' && " + c.cmd);
    EXPECT_EQ(run.status, c.status) << run.err;
    const std::string copy = s.dir.file("reel#1/Audio Files/take.wav");
    if (c.status == 0) {
      EXPECT_EQ(testing_support::ReadFile(copy), testing_support::ReadFile(s.take));
    } else {
      EXPECT_NE(run.err.find("Cannot copy this file " + s.take + c.said), std::string::npos) << run.err;
      EXPECT_FALSE(std::filesystem::exists(copy));
    }
  }
}

// The command runs where it stands: before the save it finds no saved
// list, after it the list; a command that fails fails the run (the steps
// after it still run); what it prints goes to the error stream, never into
// the dump.
TEST(ScriptedFault, TheCommandRunsWhereItStands) {
  Session s;
  const std::string& list = s.list;
  const std::string saved = s.dir.file("reel#1/out.adl");
  const DumpRun before = testing_support::dump(
      {"aes31", list, "--answer", "yes", "--set", "COPYALL=1", "--export", "run", "test -f '" + saved + "'", "--save",
       "aes31", s.out.file("out.adl")});
  EXPECT_EQ(before.status, 1);
  EXPECT_NE(before.err.find("session_dump: export run failed"), std::string::npos) << before.err;
  EXPECT_TRUE(testing_support::ReadFile(saved).size() > 0) << "the save after the failed command ran";

  const DumpRun after = testing_support::dump({"aes31", list, "--answer", "yes", "--set", "COPYALL=1", "--save",
                                               "aes31", s.out.file("out.adl"), "--export", "run",
                                               "test -f '" + s.dir.file("reel#2/out.adl") + "' && echo said-by-the-command"});
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_EQ(after.out.find("said-by-the-command"), std::string::npos);
  EXPECT_NE(after.out.find("track "), std::string::npos);
}

}  // namespace
