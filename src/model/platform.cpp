// The platform layer on Linux: the user's name and folders (environment,
// else the password database), the settings and session log folders after
// the XDG base directories, the system version from os-release, the table
// of mounted volumes from a mount table, opening a document through
// xdg-open, and the process's signal state. Writes DRIVE, DRIVEANZAHL and
// MOUNTEDDRIVESONSTART (VALID_DRIVES); reads DRIVE (LOCAL_PATH). Creates
// folders; never runs a shell.
#include "model/platform.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <vector>

#include "model/konstanten.h"

namespace model {

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// The password database entry of the running user: name or home folder.
std::string passwd_field(bool want_home) {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  if (size <= 0) size = 16384;
  std::vector<char> buf(static_cast<std::size_t>(size));
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) != 0 || found == nullptr) return {};
  const char* v = want_home ? found->pw_dir : found->pw_name;
  return v ? std::string(v) : std::string();
}

void strip_trailing_slashes(std::string& path) {
  while (!path.empty() && path.back() == '/') path.pop_back();
}

// Creates every missing folder of path; folders made here are private to
// the user, as the XDG folders should be. A folder that cannot be made is
// left to the file operation that needs it, which reports the error.
void make_folders(const std::string& path) {
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      const std::string part = path.substr(0, i);
      (void)::mkdir(part.c_str(), 0700);  // an existing folder is fine
    }
  }
}

// An XDG base folder: the variable when it holds an absolute path (the
// XDG rules ignore relative ones), else the default below the home folder.
std::string xdg_folder(const char* variable, const char* below_home) {
  std::string dir = env(variable);
  if (dir.empty() || dir[0] != '/') dir = HOME_DIR() + below_home;
  strip_trailing_slashes(dir);
  return dir;
}

// The value of one os-release line, quotes and backslash escapes removed.
std::string os_release_value(std::string_view v) {
  while (!v.empty() && (v.back() == '\r' || v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
  if (v.empty()) return {};
  const char quote = v.front();
  if (quote != '"' && quote != '\'') return std::string(v);
  std::string out;
  for (std::size_t i = 1; i < v.size(); ++i) {
    const char c = v[i];
    if (c == quote) break;
    if (quote == '"' && c == '\\' && i + 1 < v.size()) {
      out += v[++i];
      continue;
    }
    out += c;
  }
  return out;
}

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// A field of a mount table line with its octal escapes ("\040" for a blank,
// "\011" tab, "\012" line feed, "\134" backslash) decoded.
std::string decode_mount_field(std::string_view f) {
  std::string out;
  out.reserve(f.size());
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (f[i] == '\\' && i + 3 < f.size()) {
      const char a = f[i + 1], b = f[i + 2], c = f[i + 3];
      if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
        out += static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
        i += 3;
        continue;
      }
    }
    out += f[i];
  }
  return out;
}

// The first three fields of a mount table line: device, mount point, type.
bool split_mount_line(const std::string& line, std::string& mount, std::string& type) {
  std::string_view rest(line);
  std::string_view fields[3];
  for (auto& field : fields) {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    std::size_t end = 0;
    while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t') ++end;
    if (end == 0) return false;
    field = rest.substr(0, end);
    rest.remove_prefix(end);
  }
  mount = decode_mount_field(fields[1]);
  type = decode_mount_field(fields[2]);
  return true;
}

// Mount points that hold the user's volumes: the folders below which
// desktops and administrators mount removable and network volumes.
bool is_volume_mount(const std::string& mount) {
  for (std::string_view root : {"/Volumes/", "/media/", "/run/media/", "/mnt/"}) {
    if (starts_with(mount, root) && mount.size() > root.size()) return true;
  }
  return false;
}

std::string volume_type(const std::string& fstype) {
  if (fstype == "vfat" || fstype == "msdos") return "FAT-16";
  std::string up = fstype;
  for (char& c : up) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return up;
}

// The full path of an executable found through PATH, empty when none.
std::string find_program(const std::string& name) {
  const std::string from_env = env("PATH");
  const std::string path = from_env.empty() ? std::string("/usr/local/bin:/usr/bin:/bin") : from_env;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    // An empty entry of PATH names the current folder.
    const std::string candidate = (end > start ? path.substr(start, end - start) : std::string(1, '.')) + "/" + name;
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return {};
}

}  // namespace

std::string USER_NAME() {
  std::string user = env("USER");
  if (user.empty()) user = passwd_field(false);
  return user;
}

std::string HOME_DIR() {
  std::string home = env("HOME");
  if (home.empty()) home = passwd_field(true);
  strip_trailing_slashes(home);
  return home;
}

std::string SETTINGS_DIR() {
  const std::string dir = xdg_folder("XDG_CONFIG_HOME", "/.config");
  make_folders(dir);
  return dir + "/";
}

std::string LOG_DIR() {
  const std::string dir = xdg_folder("XDG_STATE_HOME", "/.local/state") + "/Quarvelintor";
  make_folders(dir);
  return dir + "/";
}

std::string SYSTEM_VERSION(const std::string& os_release) {
  std::ifstream in(os_release, std::ios::binary);
  if (!in && os_release == "/etc/os-release") in.open("/usr/lib/os-release", std::ios::binary);
  if (!in) return {};
  std::string pretty, name, version;
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos || line[0] == '#') continue;
    const std::string_view key(line.data(), eq);
    const std::string value = os_release_value(std::string_view(line).substr(eq + 1));
    if (key == "PRETTY_NAME") pretty = value;
    else if (key == "NAME") name = value;
    else if (key == "VERSION") version = value;
  }
  if (!pretty.empty()) return pretty;
  if (!name.empty() && !version.empty()) return name + " " + version;
  return name;
}

int VALID_DRIVES(const std::string& mounts) {
  DRIVE.fill(DriveEntry{});
  DRIVE_MOUNT.fill(std::string());
  DRIVEANZAHL = 0;
  MOUNTEDDRIVESONSTART = "mounted Drives:\r\n";

  std::ifstream in(mounts, std::ios::binary);
  std::string line, mount, type;
  while (in && std::getline(in, line)) {
    if (!split_mount_line(line, mount, type) || !is_volume_mount(mount)) continue;
    std::string name = mount;
    strip_trailing_slashes(name);
    name = name.substr(name.rfind('/') + 1);
    if (name.empty()) continue;

    // A folder mounted over again shows the later file system.
    bool again = false;
    for (int k = 0; k < DRIVEANZAHL; ++k) {
      if (DRIVE_MOUNT[static_cast<std::size_t>(k)] == mount) {
        DRIVE[static_cast<std::size_t>(k)].TYP = volume_type(type);
        again = true;
      }
    }
    if (again) continue;

    MOUNTEDDRIVESONSTART += " " + name + " " + volume_type(type) + "\r\n";
    // The table has MAX_DRIVES slots; further volumes are only listed.
    if (DRIVEANZAHL >= MAX_DRIVES) continue;
    DRIVE_MOUNT[static_cast<std::size_t>(DRIVEANZAHL)] = mount;
    DriveEntry& d = DRIVE[static_cast<std::size_t>(DRIVEANZAHL++)];
    d.LETTER = std::string(1, '?');
    d.NAME = name;
    d.TYP = volume_type(type);
  }
  return DRIVEANZAHL;
}

std::string ABSOLUTE_PATH(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  std::vector<char> buf(4096);
  if (::getcwd(buf.data(), buf.size()) == nullptr) return path;
  return std::string(buf.data()) + "/" + path;
}

std::string LOCAL_PATH(const std::string& exchange_path) {
  constexpr std::string_view kVolumes = "/Volumes/";
  if (!starts_with(exchange_path, kVolumes)) return exchange_path;
  const std::size_t name_end = exchange_path.find('/', kVolumes.size());
  const std::string name = exchange_path.substr(kVolumes.size(), name_end == std::string::npos
                                                                     ? std::string::npos
                                                                     : name_end - kVolumes.size());
  if (name.empty()) return exchange_path;
  const std::string rest = name_end == std::string::npos ? std::string() : exchange_path.substr(name_end);
  for (int k = 0; k < DRIVEANZAHL && k < MAX_DRIVES; ++k) {
    const std::string& mount = DRIVE_MOUNT[static_cast<std::size_t>(k)];
    if (DRIVE[static_cast<std::size_t>(k)].NAME == name && !mount.empty()) return mount + rest;
  }
  return exchange_path;
}

bool OPEN_DOCUMENT(const std::string& path_or_url) {
  const std::string program = find_program("xdg-open");
  if (program.empty()) return false;
  // Everything the child needs is made before fork: after it only
  // async-signal-safe calls are allowed.
  std::string arg0 = "xdg-open";
  std::string arg1 = path_or_url;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};

  // The grandchild reports a failed exec through this pipe; a successful
  // exec closes it (close-on-exec), so the parent reads nothing.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return false;

  const pid_t child = ::fork();
  if (child < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return false;
  }
  if (child == 0) {
    // Fork again and leave at once, so that the desktop application is
    // nobody's child here: nothing waits for it and no zombie remains.
    ::close(report[0]);
    const pid_t grandchild = ::fork();
    if (grandchild < 0) {
      const int e = errno;
      (void)!::write(report[1], &e, sizeof e);
      ::_exit(1);
    }
    if (grandchild > 0) ::_exit(0);
    // The opener starts in a session of its own with the signal state a
    // freshly started program expects.
    ::setsid();
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGXFSZ, SIG_DFL);
    ::execv(program.c_str(), argv);
    const int e = errno;
    (void)!::write(report[1], &e, sizeof e);
    ::_exit(127);
  }

  ::close(report[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int failure = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  return got == 0;
}

void PROCESS_SETUP() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

void GIVE_FREE_PAGES_BACK() {
#if defined(__GLIBC__)
  (void)::malloc_trim(0);
#endif
}

}  // namespace model
