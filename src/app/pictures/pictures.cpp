// Loading the embedded pictures (see pictures.h).
#include "app/pictures/pictures.h"

#include <QFile>
#include <QString>
#include <QtGlobal>
#include <set>

// Q_INIT_RESOURCE may not be used inside a namespace, so it is wrapped here at file scope; it
// registers the resources compiled from pictures.qrc.
static void init_picture_resources() { Q_INIT_RESOURCE(pictures); }

namespace app {

namespace {
QString resource_path(const std::string& name) {
  // This matches the prefix and alias that the generator writes into pictures.qrc.
  return QStringLiteral(":/images/") + QString::fromStdString(name) + QStringLiteral(".png");
}
}  // namespace

void INIT_PICTURES() {
  // The flag makes repeated calls do nothing after the first.
  static bool done = false;
  if (!done) {
    init_picture_resources();
    done = true;
  }
}

bool PICTURE_EXISTS(const std::string& name) {
  INIT_PICTURES();
  return QFile::exists(resource_path(name));
}

QPixmap LOAD_PICTURE(const std::string& name) {
  INIT_PICTURES();
  QPixmap pix;
  if (!pix.load(resource_path(name), "PNG")) {
    // The set remembers the names already reported, so each missing name is warned about only
    // once.
    static std::set<std::string> reported;
    if (reported.insert(name).second)
      qWarning("picture \"%s\" is missing from the program's resources", name.c_str());
    return QPixmap();
  }
  return pix;
}

}  // namespace app
