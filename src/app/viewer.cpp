// The broadcast-wave metadata viewer TVIEWER; its face comes with the viewer.
#include "app/viewer.h"

namespace app {

TVIEWER::TVIEWER(QWidget* parent) : QDialog(parent) {
  setObjectName("VIEWER");
  setWindowTitle("BWF Meta data viewer");
  setModal(true);
}

}  // namespace app
