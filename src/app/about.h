// The About box TAbout1. Its face comes with the menus; the start sets its icon.
#pragma once

#include <QDialog>

class QLabel;

namespace app {

class TAbout1 : public QDialog {
  Q_OBJECT

 public:
  explicit TAbout1(QWidget* parent = nullptr);

  // The program icon ProgramIcon.
  void set_program_icon(const QPixmap& pm);

 private:
  QLabel* ProgramIcon_ = nullptr;
};

}  // namespace app
