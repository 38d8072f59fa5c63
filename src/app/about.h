// TAbout1: the About box (global ABOUT1). Shows the program icon, name,
// build, notice, the web and mail links, a neutral note on the names of the
// formats, and opens the licence text beside the executable.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QPushButton;

namespace app {

class ImageButton;

class TAbout1 : public QDialog {
  Q_OBJECT
 public:
  explicit TAbout1(QWidget* parent = nullptr);

  QLabel* ProductName = nullptr;
  QLabel* Version = nullptr;
  QLabel* Copyright = nullptr;
  QLabel* contact = nullptr;
  QLabel* email = nullptr;
  ImageButton* ProgramIcon = nullptr;
  QPushButton* LicenceAgreement = nullptr;
  QPushButton* OK_button = nullptr;

  // The program icon ProgramIcon (the start loads it).
  void set_program_icon(const QPixmap& pm);

  void OK_buttonClick();
  void LicenceAgreementClick();
  void ProgramIconClick();
  void contactClick();
  void emailClick();

  // Opens a document or link (the main window's opener by default).
  std::function<bool(const std::string&)> open_document;
  // Shows the splash with the given text (set by the start-up).
  std::function<void(const std::string&)> show_splash;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
};

}  // namespace app
