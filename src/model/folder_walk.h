// The folder walk of the searches: the folders below a root, depth first,
// each visited once. Used by the offline search and by the tools that look
// for media below a folder. Touches no globals; only reads the folders.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace model {

// One folder's entries: the sub-folders to descend into (sorted, hidden
// ones left out; "." and ".." are hidden by name) and the names of the
// files in it. Symbolic links count as what they point to; dangling ones
// are passed over.
void list_folder(const std::string& dir, std::vector<std::string>& folders,
                 std::vector<std::string>& files);

// Visits the folders below root (root itself not included) depth first in
// pre-order, sub-folders in sorted order, each folder (by device and inode)
// once, so a link back up the tree ends the descent. visit(folder, files)
// returns true to stop the walk.
template <class Visit>
void walk_below(const std::string& root, Visit&& visit) {
  std::set<std::pair<dev_t, ino_t>> seen;
  struct stat st {};
  if (::stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  seen.emplace(st.st_dev, st.st_ino);

  std::vector<std::string> folders, files;
  std::vector<std::string> stack;
  auto push_children = [&](const std::string& dir) {
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) stack.push_back(dir + *it + "/");
  };
  list_folder(root, folders, files);
  push_children(root);

  while (!stack.empty()) {
    const std::string dir = std::move(stack.back());
    stack.pop_back();
    if (::stat(dir.c_str(), &st) != 0 || !seen.emplace(st.st_dev, st.st_ino).second) continue;
    list_folder(dir, folders, files);
    if (visit(dir, files)) return;
    push_children(dir);
  }
}

// How the media scans of the tool windows walk a chosen folder.
struct WalkOptions {
  bool with_root = false;     // the root's own files come first
  bool below = true;          // then the folders below it, as walk_below visits them
  bool sorted_files = false;  // each folder's files in byte order
};

// walk_below with the scans' options; visit(folder, files) as there.
template <class Visit>
void walk_folders(const std::string& root, const WalkOptions& opts, Visit&& visit) {
  std::vector<std::string> folders, files;
  auto visit_files = [&](const std::string& dir, std::vector<std::string>& names) {
    if (opts.sorted_files) std::sort(names.begin(), names.end());
    return visit(dir, static_cast<const std::vector<std::string>&>(names));
  };
  if (opts.with_root) {
    struct stat st {};
    if (::stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    list_folder(root, folders, files);
    if (visit_files(root, files)) return;
  }
  if (!opts.below) return;
  walk_below(root, [&](const std::string& dir, const std::vector<std::string>& names) {
    files = names;
    return visit_files(dir, files);
  });
}

// Whether name ends with one of exts (each with its dot), without regard to
// the case of ASCII letters.
bool HAS_EXTENSION(const std::string& name, const std::vector<std::string>& exts);

// The paths of the files whose names end with one of exts (HAS_EXTENSION):
// the root's own files, then with sub_folders those of the folders below it
// (walk_folders with the root first, each folder's files in byte order).
// root ends with "/".
std::vector<std::string> FIND_FILES_BY_EXTENSION(const std::string& root, const std::vector<std::string>& exts,
                                                 bool sub_folders);

}  // namespace model
