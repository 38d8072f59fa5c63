// The options dialog TPagesDlg, drawn from OPTION_CONTROLS(); its pages come with the options.
#pragma once

#include <QDialog>

namespace app {

class TPagesDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TPagesDlg(QWidget* parent = nullptr);
};

}  // namespace app
