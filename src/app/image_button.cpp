// Image buttons of the simple face (see image_button.h).
#include "app/image_button.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/pictures/pictures.h"

namespace app {

// Pictures are stretched to the label's size from the start; set_fit_width turns this off when it
// draws the picture itself.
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
  // A click is reported only when the left button is released inside the widget, so pressing,
  // dragging off and releasing reports nothing; the base handler runs in every case.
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

namespace app {

void ImageButton::set_fit_width(bool on) {
  fit_width_ = on;
  // Scaled contents are switched off while fitting the width, because paintEvent then draws the
  // pixmap itself; update() repaints at once.
  setScaledContents(!on);
  update();
}

void ImageButton::paintEvent(QPaintEvent* e) {
  const QPixmap pm = pixmap();
  if (!fit_width_ || pm.isNull()) {
    QLabel::paintEvent(e);
    return;
  }
  QPainter p(this);
  // The fill colour is the picture's bottom-left pixel, or black if that one-pixel copy gives no
  // image.
  const QImage bottom = pm.copy(0, pm.height() - 1, 1, 1).toImage();
  p.fillRect(rect(), bottom.isNull() ? QColor(Qt::black) : QColor(bottom.pixel(0, 0)));
  // The height keeps the picture's proportions: a 40x300 picture on a 60-wide button gives h =
  // 300*60/40 = 450. qMax keeps a zero-width pixmap from dividing by zero.
  const int h = pm.height() * width() / qMax(1, pm.width());
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawPixmap(QRect(0, 0, width(), h), pm);
}

}  // namespace app
