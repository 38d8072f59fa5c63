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

}  // namespace model
