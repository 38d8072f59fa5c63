// Free file names: before a file is written, the wanted name is turned into
// one that no existing file has (base name, "#", a running number, the
// extension). Reads PT5_RENAME; writes CODE; collects a message when the
// folder cannot be searched.
#pragma once

#include <functional>
#include <string>

namespace model {

// Rewrites path into a free file name with the extension ext (with its
// dot; may be empty). The wanted name itself is tried first (with an empty
// ext the first try is already "#1"); while a file of the name exists,
// "#1", "#2", ... follow. With PT5_RENAME long names are cut so that the
// file names keep within 31 characters. A folder that is missing or cannot
// be searched ends the search with "Error! File not found on this HD! " and
// the name last tried. Creates no file. CODE := the system's answer for the
// last name tried (ENOENT for a free name).
void FINDEDATEINAMEN(std::string& path, const std::string& ext);

// The same, with a name for which held answers true counted as taken too:
// names a caller has given out but not yet written (the channel files of
// one split, named before any of them is written).
void FINDEDATEINAMEN(std::string& path, const std::string& ext,
                     const std::function<bool(const std::string&)>& held);

}  // namespace model
