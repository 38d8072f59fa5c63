// The reconform window TReconformDlg; its face comes with the reconform tool.
#pragma once

#include <QDialog>

namespace app {

class TReconformDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TReconformDlg(QWidget* parent = nullptr);
};

}  // namespace app
