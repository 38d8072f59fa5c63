// The offline-media search: SEARCH_OFFLINE, SEARCH_IN_SHOWED_FOLDER and
// FILES_SEARCH.
//
// Reads and writes the records of ANFANG_DATEI_ZEIGER; reads SETDUMMY,
// SEARCHFILES, LOOKINSUBFOLDERS, DUMMYST, EXT, AUDIODATEIANZAHL; writes
// NEWPATH, the file counters (ONLINE_FILES, OFFLINE_FILES, MONO_FILE,
// STEREO_FILE, OTHERCHANNELS, ALLFILESPACE, STEREOFILESPACE), BreakFlag
// after a cancelled dialog, the progress bar and status panel 0. Only reads
// the folders it searches.
#include "model/offline_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/folder_walk.h"
#include "model/konstanten.h"
#include "model/media_header.h"
#include "model/platform.h"
#include "model/registry.h"
#include "model/ui_port.h"

namespace model {

namespace {

std::string file_name(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder part of a path with its closing "/" (empty without one).
std::string folder_part(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string lower_extension(const std::string& path) {
  const std::string name = file_name(path);
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) return {};
  std::string ext = name.substr(dot);
  for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return ext;
}

bool is_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// While SEARCH_OFFLINE runs, each searched folder is walked once: the first
// time a file is looked for below it, the walk notes for every file name
// the first folder (in walking order) that holds it, and later files are
// looked up there.
class SearchIndexes {
 public:
  std::optional<std::string> find(const std::string& root, const std::string& name) {
    auto& index = indexes_[root];
    if (!index) {
      index = std::make_unique<std::unordered_map<std::string, std::string>>();
      walk_below(root, [&](const std::string& dir, const std::vector<std::string>& files) {
        for (const std::string& f : files) index->emplace(f, dir);
        return false;
      });
    }
    auto it = index->find(name);
    if (it == index->end()) return std::nullopt;
    return it->second + name;
  }

  // False when the folder, listed once, holds no entry of the name: then
  // no file of that name can be opened there, and the check of each of
  // thousands of names costs no call to the system. The names are compared
  // without regard to ASCII case, as a volume that ignores case would find
  // them; a name with other than ASCII letters, or a folder that cannot be
  // listed, is always checked on the disk.
  bool may_hold(const std::string& folder, const std::string& name) {
    for (unsigned char ch : name)
      if (ch >= 0x80) return true;
    auto [it, fresh] = listings_.try_emplace(folder);
    if (fresh) {
      if (DIR* d = ::opendir(folder.c_str())) {
        auto names = std::make_unique<std::unordered_set<std::string>>();
        while (const dirent* e = ::readdir(d)) names->insert(ascii_lower(e->d_name));
        ::closedir(d);
        it->second = std::move(names);
      }
    }
    return it->second == nullptr || it->second->count(ascii_lower(name)) != 0;
  }

 private:
  static std::string ascii_lower(std::string s) {
    for (char& ch : s)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return s;
  }

  std::unordered_map<std::string, std::unique_ptr<std::unordered_map<std::string, std::string>>>
      indexes_;
  std::unordered_map<std::string, std::unique_ptr<std::unordered_set<std::string>>> listings_;
};

}  // namespace

// The index belongs to the scope that made it (one run of SEARCH_OFFLINE,
// one load) and goes with it, however that ends.
struct FolderIndexScope::Index : SearchIndexes {};

namespace {

FolderIndexScope::Index* g_indexes = nullptr;

// The first file called name in a folder below root, as the walk meets it.
std::optional<std::string> find_below(const std::string& root, const std::string& name) {
  if (g_indexes != nullptr) return g_indexes->find(root, name);
  std::optional<std::string> found;
  walk_below(root, [&](const std::string& dir, const std::vector<std::string>& files) {
    if (std::find(files.begin(), files.end(), name) == files.end()) return false;
    found = dir + name;
    return true;
  });
  return found;
}

// Folder names under which sessions keep their media, tried in this order.
constexpr std::array<const char*, 8> MEDIA_FOLDER_MARKERS = {
    "/Audio/", "\\Audio\\", "/Edits/", "\\Edits\\", "/Audio Files/", "\\Audio Files\\",
    "/Media/", "\\Media\\"};

// The record's own folder, from the media folder name on, below the chosen
// folder: ".../Show/Audio Files/Reel1/a.wav" searched in "/New/" gives
// "/New/Audio Files/Reel1/". Nothing when the path names no media folder.
std::optional<std::string> media_folder_below(const std::string& folder, const std::string& path) {
  const std::string part = folder_part(path);
  for (const char* marker : MEDIA_FOLDER_MARKERS) {
    const auto p = part.find(marker);
    if (p == std::string::npos) continue;
    // From the character after the marker's first separator up to the
    // second-last character of the folder part (its closing "/" dropped).
    const std::size_t from = p + 1;
    const std::size_t len = part.size() >= from + 1 ? part.size() - from - 1 : 0;
    return folder + part.substr(from, len) + "/";
  }
  return std::nullopt;
}

void search_record(AUDIOZEIGER a, const std::string& folder, bool ask) {
  if (!ask && SEARCHFILES) {
    if (auto below = media_folder_below(folder, a->PFAD)) {
      if (SEARCH_IN_SHOWED_FOLDER(*below, a->PFAD, false)) return;
    }
    SEARCH_IN_SHOWED_FOLDER(folder, a->PFAD, false);
  } else if (!BreakFlag) {
    FILES_SEARCH(a->PFAD, a->OFFLINE);
  }
}

void count_record(AUDIOZEIGER a) {
  ALLFILESPACE += a->FILESIZE;
  const std::string ext = lower_extension(a->PFAD);
  if (ext == ".wav" || ext == ".aif" || ext == ".bwf" || ext == ".mxf") {
    a->TYP = "AUDIO";
  } else if (ext == ".avi" || ext == ".mpg" || ext == ".mov" || ext == ".mxv") {
    a->TYP = "VIDEO";
  } else if (a->PFAD.empty()) {
    a->TYP = "REGION";
  }

  if (a->OFFLINE == 0) {
    ++ONLINE_FILES;
    if (a->CHANNELS == 1) {
      ++MONO_FILE;
    } else {
      if (a->CHANNELS == 2) {
        ++STEREO_FILE;
      } else {
        ++OTHERCHANNELS;
      }
      STEREOFILESPACE += a->FILESIZE;
    }
  } else if (a->TYP != "REGION") {
    ++OFFLINE_FILES;
  }

  const bool shown_offline = a->OFFLINE != 0 && !SETDUMMY;
  ui().status(0, (shown_offline ? "offline: " : "online: ") + a->PFAD);
}

}  // namespace

bool SEARCH_IN_SHOWED_FOLDER(const std::string& folder, std::string& path, bool force) {
  if (SETDUMMY) return false;
  const std::string name = file_name(path);
  const bool listed_away = g_indexes != nullptr && !g_indexes->may_hold(folder, name);
  if (!listed_away && is_file(folder + name)) {
    path = folder + name;
    return true;
  }
  if (!LOOKINSUBFOLDERS && !force) return false;
  std::optional<std::string> found = find_below(folder, name);
  if (!found) return false;
  path = *found;
  NEWPATH = folder_part(path) + ";" + NEWPATH;
  return true;
}

void FILES_SEARCH(std::string& path, uint8_t& offline) {
  offline = 1;
  if (is_file(LOCAL_PATH(path))) return;  // the header read sets the real state
  std::string filter = "Audio (*" + EXT + ")";
  filter += '\0';
  filter += "*" + EXT;
  filter += '\0';
  std::string chosen;
  if (ui().open_file("show file: " + file_name(path), filter, "*.*", "", chosen)) {
    offline = 0;
    path = chosen;
  } else {
    BreakFlag = true;
  }
}

FolderIndexScope::FolderIndexScope() : own_(std::make_unique<Index>()), previous_(g_indexes) {
  g_indexes = own_.get();
}

FolderIndexScope::~FolderIndexScope() { g_indexes = previous_; }

void SEARCH_OFFLINE(const std::string& folder, bool ask) {
  FolderIndexScope indexes;

  // Records the dummy lookups add while the search runs are not visited.
  std::vector<AUDIOZEIGER> records;
  for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a != nullptr; a = a->NEXT) records.push_back(a);

  for (AUDIOZEIGER a : records) {
    if (a->OFFLINE == 0) continue;

    if (SETDUMMY) {
      std::string dummy = DUMMYST;
      int64_t id = 0;
      uint8_t multichannel = 0;
      int64_t sourceoffset = 0;
      PROOF_EXIST(ANFANG_DATEI_ZEIGER, dummy, id, multichannel, sourceoffset, 0, 0, "AUDIO", 0);
      a->PFAD = DUMMYST;
      SET_FILE_ID(a, id);  // through the registry, so lookups by id find it
    } else {
      // An earlier link to the placeholder is undone first.
      a->PFAD = a->ORIGPFAD;
      SET_FILE_ID(a, a->ORIGID);
      search_record(a, folder, ask);
    }

    if (AUDIODATEIANZAHL != 0) {
      const int64_t pct = a->ID * 100 / AUDIODATEIANZAHL;
      ui().progress(static_cast<int>(std::clamp<int64_t>(pct, 0, 100)));
    }
    PUMP();
    if (BreakFlag) return;

    READ_FILE_PROPERTIES(a->PFAD, *a);
    if (SETDUMMY) a->OFFLINE = 1;
    count_record(a);
  }
}

}  // namespace model
