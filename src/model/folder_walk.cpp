// One folder's entries for the folder walk.
#include "model/folder_walk.h"

#include <dirent.h>

#include <algorithm>

namespace model {

// One folder's entries: the sub-folders to descend into (sorted, hidden
// ones left out; "." and ".." are hidden by name) and the names of the
// files in it. Symbolic links count as what they point to; dangling ones
// are passed over.
void list_folder(const std::string& dir, std::vector<std::string>& folders,
                 std::vector<std::string>& files) {
  folders.clear();
  files.clear();
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    bool is_dir = e->d_type == DT_DIR;
    if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
      // Only links and file systems that do not tell the kind cost a stat.
      struct stat st {};
      if (::stat((dir + name).c_str(), &st) != 0) continue;
      is_dir = S_ISDIR(st.st_mode);
    }
    if (is_dir) {
      if (name[0] != '.') folders.push_back(name);
    } else {
      files.push_back(name);
    }
  }
  ::closedir(d);
  std::sort(folders.begin(), folders.end());
}

bool HAS_EXTENSION(const std::string& name, const std::vector<std::string>& exts) {
  for (const std::string& ext : exts) {
    if (name.size() < ext.size()) continue;
    bool same = true;
    for (std::size_t i = 0; same && i < ext.size(); ++i) {
      char c = name[name.size() - ext.size() + i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      char e = ext[i];
      if (e >= 'A' && e <= 'Z') e = static_cast<char>(e - 'A' + 'a');
      same = c == e;
    }
    if (same) return true;
  }
  return false;
}

std::vector<std::string> FIND_FILES_BY_EXTENSION(const std::string& root, const std::vector<std::string>& exts,
                                                 bool sub_folders) {
  std::vector<std::string> paths;
  WalkOptions walk;
  walk.with_root = true;
  walk.below = sub_folders;
  walk.sorted_files = true;
  walk_folders(root, walk, [&](const std::string& dir, const std::vector<std::string>& files) {
    for (const std::string& f : files)
      if (HAS_EXTENSION(f, exts)) paths.push_back(dir + f);
    return false;
  });
  return paths;
}

}  // namespace model
