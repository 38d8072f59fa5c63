// The audio splitter window TSplitter; its face comes with the splitter.
#include "app/splitter.h"

namespace app {

TSplitter::TSplitter(QWidget* parent) : QDialog(parent) {
  setObjectName("Splitter");
  setWindowTitle("Audio channel splitter");
  setModal(true);
}

}  // namespace app
