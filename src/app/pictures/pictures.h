// The program's named pictures, embedded as resources by the picture
// generator at build time. Reads and writes no globals.
#pragma once

#include <QPixmap>
#include <string>

namespace app {

// Makes the embedded pictures reachable (safe to call more than once).
void INIT_PICTURES();

// Whether a picture of that name is embedded.
bool PICTURE_EXISTS(const std::string& name);

// The picture of that name. A missing one gives an empty pixmap and one
// warning per name; it never throws, so a hover handler cannot fail on it.
QPixmap LOAD_PICTURE(const std::string& name);

}  // namespace app
