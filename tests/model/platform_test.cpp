// The platform layer on this machine: user and folders from the
// environment, the table of mounted volumes from a mount table, the
// exchange form of volume paths, the system version, and opening a
// document through an argument vector.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "model/konstanten.h"
#include "model/platform.h"
#include "support/temp_dir.h"

using namespace model;
using testing_support::TempDir;

namespace {

// Sets or unsets an environment variable for one test.
class EnvVar {
 public:
  // Saves the current value first, so the destructor restores exactly what was there; a null value
  // unsets the variable for the test's span.
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~EnvVar() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  // Empty when the variable was unset at construction, which tells the destructor to unset it
  // again rather than restore a value.
  std::optional<std::string> old_;
};

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool is_folder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Gives the current user's password database entry, as the home folder or the login name, or an
// empty string when the uid has no entry; USER_NAME and HOME_DIR must fall back to these values.
std::string passwd_entry(bool home) {
  const passwd* pw = ::getpwuid(::getuid());
  if (!pw) return {};
  return home ? pw->pw_dir : pw->pw_name;
}

// The volume table is a program-wide global: every test leaves it empty.
class Volumes : public ::testing::Test {
 protected:
  // Reading a path that does not exist empties the table, as AMissingMountTableGivesNoVolumes
  // shows, so no test sees volumes that another test left behind.
  void TearDown() override { VALID_DRIVES("/nonexistent/mounts"); }
  TempDir dir_;
};

// Lines cover pseudo file systems, the root, a bare /mnt, octal escapes for space, tab and
// backslash, a trailing slash, a network mount, a folder that only begins like /media, a folder
// below home, and malformed and empty lines; five of them count as volumes.
const char* kMounts =
    "sysfs /sys sysfs rw,nosuid 0 0\n"
    "/dev/nvme0n1p2 / ext4 rw,relatime 0 0\n"
    "tmpfs /mnt tmpfs rw 0 0\n"
    "/dev/sdb1 /media/anna/My\\040Disk vfat rw,uid=1000 0 0\n"
    "/dev/sdc1 /run/media/anna/BACKUP exfat rw 0 0\n"
    "/dev/sdd1 /Volumes/Macintosh\\040HD hfsplus ro 0 0\n"
    "/dev/sde1 /mnt/Tab\\011and\\134slash/ msdos rw 0 0\n"
    "server:/export /mnt/nas nfs4 rw 0 0\n"
    "/dev/sdf1 /mediafiles ext4 rw 0 0\n"
    "/dev/sdg1 /home/anna/media/x ext4 rw 0 0\n"
    "broken-line-without-fields\n"
    "\n";

TEST_F(Volumes, KeepsTheVolumeMountsWithDecodedNames) {
  const std::string mounts = dir_.file("mounts");
  write_file(mounts, kMounts);
  // Each kept volume has LETTER "?", its last folder name as NAME, no ID or EXTRA, and its file
  // system upper-cased as TYP, with vfat and msdos both shown as FAT-16. The decoded folder goes
  // to DRIVE_MOUNT, where a trailing slash stays although the name drops it.
  ASSERT_EQ(VALID_DRIVES(mounts), 5);
  ASSERT_EQ(DRIVEANZAHL, 5);
  struct {
    const char* name;
    const char* type;
    const char* mount;
  } want[] = {
      {"My Disk", "FAT-16", "/media/anna/My Disk"},
      {"BACKUP", "EXFAT", "/run/media/anna/BACKUP"},
      {"Macintosh HD", "HFSPLUS", "/Volumes/Macintosh HD"},
      {"Tab\tand\\slash", "FAT-16", "/mnt/Tab\tand\\slash/"},
      {"nas", "NFS4", "/mnt/nas"},
  };
  for (std::size_t k = 0; k < std::size(want); ++k) {
    EXPECT_EQ(DRIVE[k].LETTER, "?") << k;
    EXPECT_EQ(DRIVE[k].NAME, want[k].name) << k;
    EXPECT_EQ(DRIVE[k].ID, "") << k;
    EXPECT_EQ(DRIVE[k].TYP, want[k].type) << k;
    EXPECT_EQ(DRIVE[k].EXTRA, "") << k;
    EXPECT_EQ(DRIVE_MOUNT[k], want[k].mount) << k;
  }
  // The first free slot ends the table.
  EXPECT_EQ(DRIVE[5].LETTER, "");
  // The log text opens with a header, then lists one volume per line in table order, each with a
  // leading space and a CRLF end.
  EXPECT_EQ(MOUNTEDDRIVESONSTART,
            "mounted Drives:\r\n My Disk FAT-16\r\n BACKUP EXFAT\r\n Macintosh HD HFSPLUS\r\n"
            " Tab\tand\\slash FAT-16\r\n nas NFS4\r\n");
}

TEST_F(Volumes, NeverFillsMoreThanTheTableHolds) {
  std::string text;
  // Thirty mounts is more than the table holds: slots fill in file order up to MAX_DRIVES, so the
  // last slot takes the twenty-fifth line.
  for (int i = 1; i <= 30; ++i) text += "/dev/x" + std::to_string(i) + " /mnt/vol" + std::to_string(i) + " ext4 rw 0 0\n";
  const std::string mounts = dir_.file("mounts");
  write_file(mounts, text);
  EXPECT_EQ(VALID_DRIVES(mounts), MAX_DRIVES);
  EXPECT_EQ(DRIVE[MAX_DRIVES - 1].NAME, "vol25");
  // The text for the log lists every volume.
  EXPECT_NE(MOUNTEDDRIVESONSTART.find(" vol30 EXT4\r\n"), std::string::npos);
}

TEST_F(Volumes, AFolderMountedAgainShowsTheLaterFileSystem) {
  const std::string mounts = dir_.file("mounts");
  // Two mounts on the same folder share one slot, and the later line's file system replaces the
  // earlier one.
  write_file(mounts, "a /media/u/Stick vfat rw 0 0\nb /media/u/Stick ntfs3 rw 0 0\n");
  EXPECT_EQ(VALID_DRIVES(mounts), 1);
  EXPECT_EQ(DRIVE[0].TYP, "NTFS3");
}

TEST_F(Volumes, AMissingMountTableGivesNoVolumes) {
  const std::string mounts = dir_.file("mounts");
  write_file(mounts, kMounts);
  // Fills the table first, so the check proves that a missing file clears earlier volumes rather
  // than merely finding an empty table.
  VALID_DRIVES(mounts);
  EXPECT_EQ(VALID_DRIVES(dir_.file("missing")), 0);
  EXPECT_EQ(DRIVE[0].NAME, "");
  EXPECT_EQ(MOUNTEDDRIVESONSTART, "mounted Drives:\r\n");
}

TEST_F(Volumes, ThisMachinesMountTableGivesWellFormedSlots) {
  // The default argument reads this machine's own mount table, so only the shape of each slot is
  // checked, not its values.
  const int n = VALID_DRIVES();
  ASSERT_GE(n, 0);
  ASSERT_LE(n, MAX_DRIVES);
  for (int k = 0; k < n; ++k) {
    const DriveEntry& d = DRIVE[static_cast<std::size_t>(k)];
    EXPECT_EQ(d.LETTER, "?");
    EXPECT_FALSE(d.NAME.empty());
    EXPECT_EQ(d.EXTRA, "");
    EXPECT_NE(DRIVE_MOUNT[static_cast<std::size_t>(k)].find(d.NAME), std::string::npos);
  }
}

// LOCAL_PATH replaces a leading /Volumes/ plus a volume NAME with that volume's mount folder. The
// name must end at a slash or at the path's end, so My does not match My Disk. Anything else,
// including a relative or empty path, comes back unchanged.
TEST_F(Volumes, ExchangePathsMapToTheMountPointOfTheirVolume) {
  const std::string mounts = dir_.file("mounts");
  write_file(mounts, kMounts);
  VALID_DRIVES(mounts);
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"/Volumes/My Disk/Audio Files/take 1.wav", "/media/anna/My Disk/Audio Files/take 1.wav"},
      {"/Volumes/BACKUP", "/run/media/anna/BACKUP"},
      {"/Volumes/BACKUP/", "/run/media/anna/BACKUP/"},
      {"/Volumes/Macintosh HD/a.wav", "/Volumes/Macintosh HD/a.wav"},
      {"/Volumes/nas/x.wav", "/mnt/nas/x.wav"},
      // Unknown volumes, other paths and names that only begin alike stay.
      {"/Volumes/Unknown/a.wav", "/Volumes/Unknown/a.wav"},
      {"/Volumes/My/a.wav", "/Volumes/My/a.wav"},
      {"/Volumes/", "/Volumes/"},
      {"/home/anna/a.wav", "/home/anna/a.wav"},
      {"Volumes/BACKUP/a.wav", "Volumes/BACKUP/a.wav"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(LOCAL_PATH(c.in), c.out) << c.in;
}

// ---- user and folders -------------------------------------------------------

TEST(UserFolders, WithoutUserAndHomeThePasswordDatabaseAnswers) {
  EnvVar user("USER", nullptr);
  EnvVar home("HOME", nullptr);
  EXPECT_EQ(USER_NAME(), passwd_entry(false));
  // HOME_DIR drops trailing slashes, so the database's home folder is trimmed the same way before
  // comparing.
  std::string want_home = passwd_entry(true);
  while (!want_home.empty() && want_home.back() == '/') want_home.pop_back();
  EXPECT_EQ(HOME_DIR(), want_home);
}

TEST(UserFolders, TheEnvironmentComesFirst) {
  EnvVar user("USER", "anna");
  EnvVar home("HOME", "/home/anna/");
  // Values from the environment win over the database, and HOME loses its trailing slash.
  EXPECT_EQ(USER_NAME(), "anna");
  EXPECT_EQ(HOME_DIR(), "/home/anna");
}

TEST(UserFolders, XdgFoldersAreMadeAndEndInASlash) {
  TempDir dir;
  // A folder given in XDG_CONFIG_HOME is used as is, while the log folder is the program's own
  // folder under XDG_STATE_HOME. Both are created along with any missing parents and returned with
  // a single trailing slash.
  EnvVar config("XDG_CONFIG_HOME", (dir.path() + "/cfg/deeper/").c_str());
  EnvVar state("XDG_STATE_HOME", (dir.path() + "/state").c_str());
  EXPECT_EQ(SETTINGS_DIR(), dir.path() + "/cfg/deeper/");
  EXPECT_TRUE(is_folder(dir.path() + "/cfg/deeper"));
  EXPECT_EQ(LOG_DIR(), dir.path() + "/state/Quarvelintor/");
  EXPECT_TRUE(is_folder(dir.path() + "/state/Quarvelintor"));
  // Asking again with the folders there changes nothing.
  EXPECT_EQ(LOG_DIR(), dir.path() + "/state/Quarvelintor/");
}

TEST(UserFolders, WithoutXdgVariablesTheFoldersAreBelowHome) {
  TempDir dir;
  EnvVar home("HOME", dir.path().c_str());
  EnvVar config("XDG_CONFIG_HOME", nullptr);
  // A relative XDG_STATE_HOME is treated as unset, so both folders fall back below HOME and
  // nothing is made relative to the working directory.
  EnvVar state("XDG_STATE_HOME", "relative/ignored");
  EXPECT_EQ(SETTINGS_DIR(), dir.path() + "/.config/");
  EXPECT_EQ(LOG_DIR(), dir.path() + "/.local/state/Quarvelintor/");
  EXPECT_TRUE(is_folder(dir.path() + "/.config"));
  EXPECT_TRUE(is_folder(dir.path() + "/.local/state/Quarvelintor"));
  EXPECT_FALSE(std::filesystem::exists("relative"));
}

// ---- system version -----------------------------------------------------------

TEST(SystemVersion, TakesThePrettyNameElseNameAndVersion) {
  // PRETTY_NAME wins; without it, NAME and VERSION are joined by a space, or NAME stands alone.
  // Single or double quotes are stripped, and backslash escapes inside double quotes are undone.
  // Comments and CR are skipped, and lines with an empty key or no equals sign give nothing.
  TempDir dir;
  struct {
    const char* text;
    const char* want;
  } cases[] = {
      {"NAME=\"Debian GNU/Linux\"\nVERSION=\"12 (bookworm)\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
       "Debian GNU/Linux 12 (bookworm)"},
      {"NAME=Fedora\nVERSION='39 (Workstation)'\n", "Fedora 39 (Workstation)"},
      {"# comment\nPRETTY_NAME=\"Say \\\"hi\\\" \\\\o/\"\r\n", "Say \"hi\" \\o/"},
      {"NAME=Alpine\n", "Alpine"},
      {"ID=x\n=\nPRETTY_NAME\n", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    const std::string path = dir.file("os-release");
    write_file(path, c.text);
    EXPECT_EQ(SYSTEM_VERSION(path), c.want) << c.text;
  }
  EXPECT_EQ(SYSTEM_VERSION(dir.file("missing")), "");
}

TEST(SystemVersion, ThisMachineHasOne) { EXPECT_FALSE(SYSTEM_VERSION().empty()); }

// ---- opening documents ----------------------------------------------------------

TEST(OpenDocument, PassesThePathAsOneArgumentWithoutAShell) {
  TempDir dir;
  // A stand-in for xdg-open that writes its arguments, one per line.
  const std::string tool = dir.file("xdg-open");
  write_file(tool,
             "#!/bin/sh\n"
             "printf '%s\\n' \"$#\" \"$@\" > \"$QV_OPEN_LOG.part\"\n"
             "mv \"$QV_OPEN_LOG.part\" \"$QV_OPEN_LOG\"\n");
  ::chmod(tool.c_str(), 0755);
  const std::string log = dir.file("args");
  EnvVar path("PATH", (dir.path() + ":/usr/bin:/bin").c_str());
  EnvVar out("QV_OPEN_LOG", log.c_str());

  // The name carries a semicolon, quotes and a command substitution; had it passed through a
  // shell, the touch commands would have made files.
  const std::string doc = dir.path() + "/help page; touch hacked $(touch hacked2) 'x'.htm";
  ASSERT_TRUE(OPEN_DOCUMENT(doc));
  // OPEN_DOCUMENT may return before the opener runs, so the test waits up to 200 times 25 ms, five
  // seconds in all, for the log.
  for (int i = 0; i < 200 && !std::filesystem::exists(log); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  // A count of 1 followed by the exact path shows the opener got the whole name as one argument.
  EXPECT_EQ(read_file(log), "1\n" + doc + "\n");
  EXPECT_FALSE(std::filesystem::exists("hacked"));
  EXPECT_FALSE(std::filesystem::exists("hacked2"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("hacked2")));
}

TEST(OpenDocument, FailsWhenNoOpenerIsInstalled) {
  TempDir dir;
  // PATH holds only an empty folder, so no opener is found and the call reports failure.
  EnvVar path("PATH", dir.path().c_str());
  EXPECT_FALSE(OPEN_DOCUMENT("/tmp/x.htm"));
}

}  // namespace
