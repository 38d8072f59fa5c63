// The splash window TStarter: a borderless 453 x 226 picture centred on the
// main window with the version text in its lower right corner. A click on
// the picture closes it.
#pragma once

#include <QDialog>

class QLabel;

namespace app {

class TStarter : public QDialog {
  Q_OBJECT

 public:
  explicit TStarter(QWidget* parent = nullptr);

  void set_version_text(const std::string& text);
  QString version_text() const;
  // Shows the splash centred on over (or the screen).
  void show_over(QWidget* over);

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QLabel* StartImage_ = nullptr;
  QLabel* VersionBuild1_ = nullptr;
};

}  // namespace app
