// Copying a file whole under a new name: the placeholder for offline media
// beside a saved session, and the media copies of the save steps. Touches
// no globals.
#pragma once

#include <string>

namespace model {

// Copies from into to through a temporary file beside to and a rename, so
// a failed copy never leaves half a file under the name. False when any of
// it failed (nothing is left behind then).
bool copy_placeholder(const std::string& from, const std::string& to);

}  // namespace model
