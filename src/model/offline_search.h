// The search for offline media: links offline files to the placeholder,
// looks for a file of the same name in a chosen folder and its sub-folders,
// or asks the user for each file; then reads the header again.
//
// Reads and writes the records of ANFANG_DATEI_ZEIGER (path, id, kind,
// offline flag, header fields). Reads SETDUMMY, SEARCHFILES,
// LOOKINSUBFOLDERS, DUMMYST, EXT, AUDIODATEIANZAHL, BreakFlag. Writes
// NEWPATH, ONLINE_FILES, OFFLINE_FILES, MONO_FILE, STEREO_FILE,
// OTHERCHANNELS, ALLFILESPACE, STEREOFILESPACE, BreakFlag (a cancelled
// dialog), the progress bar and status panel 0. The caller sets SEARCH
// while it runs, and clears BreakFlag after a cancel.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace model {

// Runs over the offline records present when it starts, in list order.
// folder ends with "/"; with ask set each missing file is asked for with
// FILES_SEARCH instead of searched for in folders.
void SEARCH_OFFLINE(const std::string& folder, bool ask);

// Looks for the file name of path in folder and, with LOOKINSUBFOLDERS or
// force, in its sub-folders: depth first, sub-folders in sorted order,
// hidden folders passed over, no folder visited twice. True and the found
// path in path when found; a find below folder puts the found folder and
// ";" in front of NEWPATH. Always false with SETDUMMY.
bool SEARCH_IN_SHOWED_FOLDER(const std::string& folder, std::string& path, bool force);

// offline := 1; when path does not exist, asks for the file with the open
// dialog: OK gives the chosen path and offline 0, Cancel sets BreakFlag.
void FILES_SEARCH(std::string& path, uint8_t& offline);

// While one lives, SEARCH_IN_SHOWED_FOLDER walks the sub-folders of each
// folder it searches only once and looks every later name up in what that
// walk noted: the same file is found, in the same order of search, as by a
// walk per name. SEARCH_OFFLINE holds one for its run; a reader that looks
// for many files below one folder (the OpenTL track files below the
// project's folder) holds one for its load. Files that appear below a
// folder after its walk are not seen until the scope ends.
class FolderIndexScope {
 public:
  FolderIndexScope();
  ~FolderIndexScope();
  FolderIndexScope(const FolderIndexScope&) = delete;
  FolderIndexScope& operator=(const FolderIndexScope&) = delete;

  struct Index;

 private:
  std::unique_ptr<Index> own_;
  Index* previous_;
};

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

}  // namespace model
