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
// project's folder) holds one for its load. The folder itself is listed
// once too, and a name it does not hold (in any ASCII case) is not looked
// for on the disk. Files that appear in or below a folder after its walk
// are not seen until the scope ends.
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

}  // namespace model
