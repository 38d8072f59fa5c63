// The program's pictures by name: the PNG resource ":/images/<NAME>.png"
// when the program carries one, else a picture drawn here for the names the
// start-up needs ("bridge", "LOGOVERTIKAL", "CHECK_512", "LOGOBK"). Any
// other missing name throws, as a missing resource should.
#pragma once

#include <QPixmap>
#include <string>

namespace app {

QPixmap LOAD_IMAGE(const std::string& name);

}  // namespace app
