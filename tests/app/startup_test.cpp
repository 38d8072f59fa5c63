// The window-free start-up steps: program path, version text, volumes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/dispatch_table.h"
#include "app/core/startup.h"
#include "model/konstanten.h"
#include "model/platform.h"
#include "model/save_target.h"
#include "temp_dir.h"

using namespace model;
using namespace app;

namespace {

struct PathCase {
  const char* exe;
  const char* want;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.exe; }

class ProgramPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(ProgramPath, BundleFolderOrTheProgramsOwnFolder) {
  EXPECT_EQ(PROGRAM_PATH_FOR(GetParam().exe), GetParam().want) << GetParam().exe;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramPath,
    ::testing::Values(
        PathCase{"/Applications/Tools/Quarvelintor_v7.app/Contents/MacOS/Quarvelintor_v7", "/Applications/Tools/"},
        PathCase{"/opt/quarvelintor/bin/quarvelintor", "/opt/quarvelintor/bin/"},
        PathCase{"/Applications/Other.app/Contents/MacOS/Other", "/Applications/Other.app/Contents/MacOS/"},
        PathCase{"/x/Quarvelintor_v7.app/Contents/MacOS/quarvelintor", "/x/Quarvelintor_v7.app/Contents/MacOS/"},
        PathCase{"quarvelintor", "./"}));

TEST(Startup, PathsAndVersionFromTheBuild) {
  LOGMESSAGES = {"left over"};
  EDL_IS_LOADED = 1;
  START_PATHS_AND_VERSION("/Applications/Tools/Quarvelintor_v7.app/Contents/MacOS/Quarvelintor_v7");
  EXPECT_EQ(PROGRAM_PATH, "/Applications/Tools/");
  EXPECT_EQ(DUMMYST, "/Applications/Tools/DUMMY.WAV");
  EXPECT_EQ(MACPFAD, "Quarvelintor_v7.app/Contents/MacOS/");
  EXPECT_TRUE(LOGMESSAGES.empty());
  EXPECT_EQ(EDL_IS_LOADED, 0);
  EXPECT_EQ(V1, QV_TEST_PROJECT_MAJOR);
  PROGRAM_PATH.clear();
  DUMMYST.clear();
}

// Under a file size limit (ulimit -f) a write past it fails as on a full
// disk, "File too large", and the program goes on to take back what it
// wrote: the start-up sets the process so (the limit's signal once ended
// the program in the middle of a save, its temporary files left). In a
// child that starts with the signal as a new process has it.
TEST(Startup, AWritePastTheFileSizeLimitFailsAndTheProgramGoesOn) {
  testing_support::TempDir dir;
  const std::string target = dir.path() + "session.adl";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_DFL);
    START_PATHS_AND_VERSION("/opt/quarvelintor/bin/quarvelintor");
    rlimit lim{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &lim);
    model::SaveTarget t;
    const bool opened = t.open(target);
    t.write(std::string(8192, 'x'));
    const bool committed = t.commit();
    _exit(opened && !committed && t.error() == EFBIG ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "the temporary file is taken back";
}

TEST(Startup, SplashShowsTheBuildOnItsSecondLine) {
  V1 = 7, V2 = 4, V3 = 1, V4 = 6;
  EXPECT_EQ(SPLASH_TEXT(), std::string("Quarvelintor\nBuild 7.4.1.6\n") + model::WEB_ADDRESS);
}

}  // namespace

TEST(Startup, UserAndSystemForTheLogHeads) {
  LOCAL_WINDOWS.clear();
  LOCAL_USER.clear();
  READ_USER_COMPUTER();
  EXPECT_EQ(LOCAL_WINDOWS, EXTRACTOSVERSIONFROMPROFILER());
  EXPECT_FALSE(LOCAL_WINDOWS.empty());
  EXPECT_EQ(LOCAL_USER, USER_NAME());
  EXPECT_FALSE(LOCAL_USER.empty());
}

// "--help" or "-h" anywhere among the arguments asks for the usage; the
// picture file of "--screenshot" and documents do not.
TEST(Startup, HelpArgumentsAskForTheUsage) {
  const std::vector<std::vector<std::string>> asking = {
      {"quarvelintor", "--help"}, {"quarvelintor", "-h"}, {"quarvelintor", "a.edl", "--help"}};
  for (const auto& args : asking) EXPECT_TRUE(WANTS_USAGE(args)) << args.back();
  const std::vector<std::vector<std::string>> not_asking = {
      {"quarvelintor"}, {"quarvelintor", "a.edl"}, {"quarvelintor", "--screenshot", "--help"}};
  for (const auto& args : not_asking) EXPECT_FALSE(WANTS_USAGE(args)) << args.back();
}

// The usage names the file arguments by the extensions a drop opens, the
// options and the environment the program reads.
TEST(Startup, UsageNamesFilesOptionsAndEnvironment) {
  const std::string usage = USAGE_TEXT();
  for (const char* part : {"Usage: quarvelintor [FILE...]", "  .edl", "  .xml", "  .ptx", "--screenshot PICTURE",
                           "--help", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "HOME", "QT_QPA_PLATFORM"})
    EXPECT_NE(usage.find(part), std::string::npos) << part << "\n" << usage;
}

// The files named on the command line (or dropped) that are not opened,
// each named with why: the first by the extensions that are opened, the
// files after it because only the first is opened; a file that is opened
// is not named.
TEST(Startup, FilesNotOpenedAreNamedWithWhy) {
  const std::string types = " (only .ptx, .xml and .edl files are opened from the command line or by a drop)";
  const std::string later = " (only the first file is opened)";
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> said;
  };
  const std::vector<Case> cases = {
      {{}, {}},
      {{"list.adl"}, {"Not opened: list.adl" + types}},
      {{"/x/Reel 1.ADL"}, {"Not opened: /x/Reel 1.ADL" + types}},
      {{"/x/noext"}, {"Not opened: /x/noext" + types}},
      {{"/x/a.ptx"}, {}},
      {{"/x/a.EDL"}, {}},
      {{"/x/a.xml", "/x/b.adl", "/x/c.ptx"}, {"Not opened: /x/b.adl" + later, "Not opened: /x/c.ptx" + later}},
      {{"/x/s.edl.txt", "/x/c.ptx"}, {"Not opened: /x/s.edl.txt" + types, "Not opened: /x/c.ptx" + later}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files.empty() ? std::string("none") : c.files.front());
    EXPECT_EQ(FILES_NOT_OPENED(c.files), c.said);
  }
}

// Files named on the command line are there to be read: a first file that
// is not there, or a folder named as a list, is not opened and is named
// with why; a file that is there is opened. (Both started the load, whose
// options came before a box about a file it could not find.)
TEST(Startup, AMissingFileOrAFolderIsNotOpened) {
  testing_support::TempDir dir;
  const std::string there = dir.path() + "cue.edl";
  testing_support::write_file(there, "");
  const std::string folder = dir.path() + "folder.edl";
  std::filesystem::create_directories(folder);
  const std::string missing = dir.path() + "missing.ptx";
  const std::string later = " (only the first file is opened)";
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> said;
  };
  const std::vector<Case> cases = {
      {{there}, {}},
      {{missing}, {"Not opened: " + missing + " (no such file)"}},
      {{folder, there}, {"Not opened: " + folder + " (a folder, not a file)", "Not opened: " + there + later}},
      {{there, missing}, {"Not opened: " + missing + later}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files.front());
    EXPECT_EQ(FILES_NOT_OPENED(c.files, /*on_disk=*/true), c.said);
    EXPECT_EQ(WHY_NOT_OPENED(c.files.front(), true).empty(), c.files.front() == there);
  }
}
