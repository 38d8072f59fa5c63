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
std::string made(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::string r = dir;
  if (r.empty() || r.back() != '/') r.push_back('/');
  return r;
}
}  // namespace

std::string USER_NAME() { return env("USER"); }
std::string HOME_DIR() { return env("HOME"); }

std::string SETTINGS_DIR() {
  std::string x = env("XDG_CONFIG_HOME");
  if (x.empty()) x = HOME_DIR().append("/.config");
  return made(x);
}

std::string LOG_DIR() {
  std::string x = env("XDG_STATE_HOME");
  if (x.empty()) x = HOME_DIR().append("/.local/state");
  return made(x.append("/Quarvelintor"));
}

std::string SYSTEM_VERSION(const std::string& os_release) {
  std::ifstream in(os_release);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("PRETTY_NAME=", 0) == 0) {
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
  while (std::getline(in, line) && DRIVEANZAHL < MAX_DRIVES) {
    std::istringstream ls(line);
    std::string dev, mp, typ;
    ls >> dev >> mp >> typ;
    for (const char* pre : {"/Volumes/", "/media/", "/run/media/", "/mnt/"}) {
      const std::string p = pre;
      if (mp.rfind(p, 0) == 0 && mp.size() > p.size()) {
        DriveEntry& d = DRIVE[static_cast<size_t>(DRIVEANZAHL++)];
        d.LETTER.assign(1, '?');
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
