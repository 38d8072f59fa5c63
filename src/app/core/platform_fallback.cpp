// Stand-in for the platform layer while src/model/platform.cpp is not in
// the tree: the build compiles this file only then. Same behaviour as the
// platform layer describes, without the password-database fallbacks.
#include "model/platform.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "model/konstanten.h"

namespace model {

namespace {
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}
// Creates dir with any missing parents, dropping the error code so a failure goes unreported, and
// returns it with one "/" added unless it already ends with one.
std::string made(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir.back() == '/' ? dir : dir + "/";
}
}  // namespace

std::string USER_NAME() { return env("USER"); }
std::string HOME_DIR() { return env("HOME"); }

std::string SETTINGS_DIR() {
  const std::string x = env("XDG_CONFIG_HOME");
  // Without XDG_CONFIG_HOME (unset or empty) the settings folder is $HOME/.config; either way it
  // is created and ends with "/".
  return made(x.empty() ? HOME_DIR() + "/.config" : x);
}

std::string LOG_DIR() {
  const std::string x = env("XDG_STATE_HOME");
  // The log folder is a Quarvelintor subfolder of XDG_STATE_HOME, or of $HOME/.local/state when
  // that variable is unset or empty.
  return made((x.empty() ? HOME_DIR() + "/.local/state" : x) + "/Quarvelintor");
}

std::string SYSTEM_VERSION(const std::string& os_release) {
  std::ifstream in(os_release);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("PRETTY_NAME=", 0) == 0) {
      // 12 is the length of "PRETTY_NAME="; one pair of enclosing double quotes is removed, so
      // PRETTY_NAME="Debian" gives Debian, and a missing file or line gives "".
      std::string v = line.substr(12);
      if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
      return v;
    }
  return "";
}

int VALID_DRIVES(const std::string& mounts) {
  DRIVEANZAHL = 0;
  std::ifstream in(mounts);
  std::string line;
  // Each line is read as device, mount point and type; the count starts from zero on every call
  // and stops at MAX_DRIVES entries.
  while (std::getline(in, line) && DRIVEANZAHL < MAX_DRIVES) {
    std::istringstream ls(line);
    std::string dev, mp, typ;
    ls >> dev >> mp >> typ;
    for (const char* pre : {"/Volumes/", "/media/", "/run/media/", "/mnt/"}) {
      const std::string p = pre;
      // Only mount points strictly below a prefix count: "/media/usb" gives NAME "usb", while
      // "/media/" itself is skipped.
      if (mp.rfind(p, 0) == 0 && mp.size() > p.size()) {
        DriveEntry& d = DRIVE[static_cast<size_t>(DRIVEANZAHL++)];
        d.LETTER = "?";
        d.NAME = mp.substr(mp.find_last_of('/') + 1);
        d.TYP = typ;
        d.MOUNT = mp;
        break;
      }
    }
  }
  return DRIVEANZAHL;
}

std::string LOCAL_PATH(const std::string& exchange_path) { return exchange_path; }

bool OPEN_DOCUMENT(const std::string&) { return false; }

}  // namespace model
