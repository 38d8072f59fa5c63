// Pictures by name (see images.h). The drawn pictures are plain shapes and
// the program's name; they stand in until the artwork is added.
#include "app/images.h"

#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <stdexcept>

namespace app {

namespace {

// A 453x226 picture: a top-to-bottom gradient, three arches standing on one base line, and the
// program's name near the top.
QPixmap draw_bridge() {
  QPixmap pm(453, 226);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, 226);
  g.setColorAt(0, QColor(0x1d, 0x2b, 0x53));
  g.setColorAt(1, QColor(0x4e, 0x63, 0xf3));
  p.fillRect(pm.rect(), g);
  // A span of arches: sessions crossing from one workstation to another.
  p.setPen(QPen(QColor(255, 255, 255, 200), 3));
  // Each arch starts 135 px right of the one before, so arch i runs from x = 30+135i to 165+135i;
  // for i = 2 that is 300 to 435. Its control point sits midway at y = 90, so it bulges up from
  // the base line at y = 170.
  for (int i = 0; i < 3; ++i) {
    QPainterPath arch;
    arch.moveTo(30 + i * 135, 170);
    arch.quadTo(97 + i * 135, 90, 165 + i * 135, 170);
    p.drawPath(arch);
  }
  // The base line runs from x = 20 to 433, under all three arches.
  p.drawLine(20, 170, 433, 170);
  QFont f = p.font();
  f.setPixelSize(34);
  f.setBold(true);
  p.setFont(f);
  p.drawText(QRect(0, 20, 453, 60), Qt::AlignCenter, "Quarvelintor");
  return pm;
}

// A 40x300 strip whose gradient runs the opposite way to the bridge picture's, with the name
// written up its length.
QPixmap draw_logo_vertical() {
  QPixmap pm(40, 300);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, 300);
  g.setColorAt(0, QColor(0x4e, 0x63, 0xf3));
  g.setColorAt(1, QColor(0x1d, 0x2b, 0x53));
  p.fillRect(pm.rect(), g);
  p.setPen(Qt::white);
  QFont f = p.font();
  f.setPixelSize(18);
  f.setBold(true);
  p.setFont(f);
  // Moving the origin near the bottom-left and turning it by -90 degrees makes the text read from
  // bottom to top, starting 10 px above the lower edge.
  p.translate(28, 290);
  p.rotate(-90);
  p.drawText(0, 0, "Quarvelintor");
  return pm;
}

// The background is transparent, so only the disc and the tick are drawn.
QPixmap draw_check() {
  QPixmap pm(512, 512);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0x2e, 0xa0, 0x4a));
  p.setPen(Qt::NoPen);
  p.drawEllipse(16, 16, 480, 480);
  p.setPen(QPen(Qt::white, 48, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  QPainterPath tick;
  tick.moveTo(140, 270);
  tick.lineTo(225, 355);
  tick.lineTo(380, 170);
  p.drawPath(tick);
  return pm;
}

QPixmap draw_icon() {
  QPixmap pm(64, 64);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0x4e, 0x63, 0xf3));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(2, 2, 60, 60, 12, 12);
  p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
  // Five bars 9 px apart whose heights cycle through 10, 20, 30, 10, 20 (by i % 3), each centred
  // on y = 32.
  for (int i = 0; i < 5; ++i) {
    const int h = 10 + (i % 3) * 10;
    p.drawLine(14 + i * 9, 32 - h / 2, 14 + i * 9, 32 + h / 2);
  }
  return pm;
}

}  // namespace

// The resource is tried first. A resource that exists but loads as a null pixmap falls through to
// the drawn pictures; a name with neither throws std::runtime_error.
QPixmap LOAD_IMAGE(const std::string& name) {
  const QString res = QStringLiteral(":/images/%1.png").arg(QString::fromStdString(name));
  if (QFile::exists(res)) {
    QPixmap pm(res);
    if (!pm.isNull()) return pm;
  }
  if (name == "bridge") return draw_bridge();
  if (name == "LOGOVERTIKAL") return draw_logo_vertical();
  if (name == "CHECK_512") return draw_check();
  if (name == "LOGOBK") return draw_icon();
  throw std::runtime_error("missing image resource " + name);
}

}  // namespace app
