// The About box TAbout1. Its face comes with the menus; the start sets its icon.
#include "app/about.h"

#include <QLabel>

namespace app {

TAbout1::TAbout1(QWidget* parent) : QDialog(parent) {
  setObjectName("About1");
  setWindowTitle("About");
  setModal(true);
  ProgramIcon_ = new QLabel(this);
  ProgramIcon_->setObjectName("ProgramIcon");
  ProgramIcon_->setGeometry(8, 8, 64, 64);
  ProgramIcon_->setScaledContents(true);
}

void TAbout1::set_program_icon(const QPixmap& pm) { ProgramIcon_->setPixmap(pm); }

}  // namespace app
