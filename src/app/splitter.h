// The audio splitter window TSplitter; its face comes with the splitter.
#pragma once

#include <QDialog>

namespace app {

class TSplitter : public QDialog {
  Q_OBJECT

 public:
  explicit TSplitter(QWidget* parent = nullptr);
};

}  // namespace app
