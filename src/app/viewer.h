// The broadcast-wave metadata viewer TVIEWER; its face comes with the viewer.
#pragma once

#include <QDialog>

namespace app {

class TVIEWER : public QDialog {
  Q_OBJECT

 public:
  explicit TVIEWER(QWidget* parent = nullptr);
};

}  // namespace app
