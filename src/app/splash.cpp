// The splash window (see splash.h).
#include "app/splash.h"

#include <QLabel>
#include <QMouseEvent>

#include "app/images.h"

namespace app {

// The picture is scaled into the fixed 453 x 226 window keeping its proportions, so a picture of
// another shape is centred with margins. The version label lies over its lower right part, from x
// 153 to 445 and y 156 to 220, in white.
TStarter::TStarter(QWidget* parent) : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName("Starter");
  setFixedSize(453, 226);
  StartImage_ = new QLabel(this);
  StartImage_->setObjectName("StartImage");
  StartImage_->setGeometry(0, 0, 453, 226);
  StartImage_->setAlignment(Qt::AlignCenter);
  StartImage_->setPixmap(LOAD_IMAGE("bridge").scaled(453, 226, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  VersionBuild1_ = new QLabel(this);
  VersionBuild1_->setObjectName("VersionBuild1");
  VersionBuild1_->setAlignment(Qt::AlignRight | Qt::AlignBottom);
  VersionBuild1_->setStyleSheet("color: white;");
  VersionBuild1_->setGeometry(153, 156, 292, 64);
}

void TStarter::set_version_text(const std::string& text) { VersionBuild1_->setText(QString::fromStdString(text)); }

QString TStarter::version_text() const { return VersionBuild1_->text(); }

// Without over the window is shown where it already stands. With it, the top left is over's centre
// less half the splash, e.g. a centre of (800, 450) puts it at (574, 337).
void TStarter::show_over(QWidget* over) {
  if (over) {
    const QPoint c = over->geometry().center();
    move(c.x() - width() / 2, c.y() - height() / 2);
  }
  show();
  raise();
}

// Any press hides the window before the base class handles the event.
void TStarter::mousePressEvent(QMouseEvent* event) {
  hide();
  QDialog::mousePressEvent(event);
}

}  // namespace app
