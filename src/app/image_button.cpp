// Image buttons of the simple face (see image_button.h).
#include "app/image_button.h"

#include <QMouseEvent>

#include "app/pictures/pictures.h"

namespace app {

ImageButton::ImageButton(QWidget* parent) : QLabel(parent) {
  setCursor(Qt::PointingHandCursor);
  setScaledContents(true);
}

void ImageButton::show_picture(const std::string& name) {
  picture_ = name;
  setProperty("picture", QString::fromStdString(name));
  setPixmap(LOAD_PICTURE(name));
}

void ImageButton::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
  QLabel::mouseReleaseEvent(e);
}

void ImageButton::enterEvent(QEnterEvent* e) {
  emit entered();
  QLabel::enterEvent(e);
}

void ImageButton::leaveEvent(QEvent* e) {
  emit left();
  QLabel::leaveEvent(e);
}

}  // namespace app
