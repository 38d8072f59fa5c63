// Picture generator, run once at build time: paints every named picture of
// picture_names.h with QPainter into <outdir>/<NAME>.png and writes
// <outdir>/pictures.qrc that lists them under the prefix "/images" (":/images/<NAME>.png").
//
// The pictures are the program's own plain drawings: coloured tiles with a
// generic label ("PTX", "PT5", "XML", "EDL", "VIP", "CMX"), small tool
// symbols, the vertical name strip, the done mark, the program icon and the
// splash. Every grey form ("...GRAU", "..._X") is the coloured one turned to
// grey and lightened, so the two always match in shape.
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/pictures/picture_names.h"

namespace {

using app::PICTURE_NAMES;
using app::PictureName;

QImage blank(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  return img;
}

// The size is set in pixels, not points, so the text keeps its proportion to the picture; a
// 128-pixel tile asks for 128 * 0.27 = 34 pixels.
QFont bold_font(int pixel_size) {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setBold(true);
  f.setPixelSize(pixel_size);
  return f;
}

// The little symbol in the upper half of a format tile.
enum class Glyph { Tracks, List, Brackets, Project };

// Each glyph is laid out in fractions of r's width and height, so it scales with the tile, and it
// is drawn in translucent white so the tile's gradient shows through.
void draw_glyph(QPainter& p, Glyph g, const QRectF& r) {
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 215));
  switch (g) {
    case Glyph::Tracks: {
      // Three tracks of clips, as on a timeline.
      const double h = r.height() / 5.0;
      // Start and end of each clip row as fractions of the width; with h = height / 5 the rows sit
      // at 0, 1.7h and 3.4h, so the last one ends at 4.4h, inside r.
      const double offs[3][2] = {{0.00, 0.55}, {0.25, 0.95}, {0.10, 0.70}};
      for (int i = 0; i < 3; ++i) {
        const double y = r.top() + i * h * 1.7;
        p.drawRoundedRect(QRectF(r.left() + offs[i][0] * r.width(), y,
                                 (offs[i][1] - offs[i][0]) * r.width(), h),
                          3, 3);
      }
      break;
    }
    case Glyph::List: {
      // Numbered lines of an edit list.
      const double h = r.height() / 7.0;
      // With h = height / 7 the four lines start at 0, 1.8h, 3.6h and 5.4h, so the last one ends
      // at 6.4h; a number box takes 16% of the width, then a gap of 8%, then a line of 76% (which
      // ends exactly at the right edge) or, on odd rows, 56%.
      for (int i = 0; i < 4; ++i) {
        const double y = r.top() + i * h * 1.8;
        p.drawRect(QRectF(r.left(), y, r.width() * 0.16, h));
        p.drawRect(QRectF(r.left() + r.width() * 0.24, y, r.width() * (i % 2 ? 0.56 : 0.76), h));
      }
      break;
    }
    case Glyph::Brackets: {
      // The stroke width follows the rectangle's height, so the brackets and slash thicken with
      // the tile; the chevron tips sit 2.2 times as far from the centre as their ends.
      QPen pen(QColor(255, 255, 255, 215), r.height() / 7.0, Qt::SolidLine, Qt::RoundCap,
               Qt::RoundJoin);
      p.setPen(pen);
      p.setBrush(Qt::NoBrush);
      const double cx = r.center().x(), cy = r.center().y(), w = r.width() * 0.22,
                   h = r.height() * 0.42;
      p.drawPolyline(QPolygonF({QPointF(cx - w, cy - h), QPointF(cx - 2.2 * w, cy),
                                QPointF(cx - w, cy + h)}));
      p.drawPolyline(QPolygonF({QPointF(cx + w, cy - h), QPointF(cx + 2.2 * w, cy),
                                QPointF(cx + w, cy + h)}));
      p.drawLine(QPointF(cx + 0.35 * w, cy - h), QPointF(cx - 0.35 * w, cy + h));
      break;
    }
    case Glyph::Project: {
      // A project folder with two tracks inside.
      QPainterPath path;
      path.addRoundedRect(QRectF(r.left(), r.top() + r.height() * 0.18, r.width(),
                                 r.height() * 0.82),
                          4, 4);
      path.addRoundedRect(QRectF(r.left(), r.top(), r.width() * 0.42, r.height() * 0.3), 3, 3);
      p.drawPath(path);
      // The two darker bars lie at 42% and 68% of the height, both inside the folder body, which
      // starts at 18%.
      p.setBrush(QColor(0, 0, 0, 70));
      p.drawRect(QRectF(r.left() + r.width() * 0.12, r.top() + r.height() * 0.42,
                        r.width() * 0.5, r.height() * 0.14));
      p.drawRect(QRectF(r.left() + r.width() * 0.32, r.top() + r.height() * 0.68,
                        r.width() * 0.56, r.height() * 0.14));
      break;
    }
  }
  // Gives format_tile back its border pen and gradient brush after the glyph's own settings.
  p.restore();
}

// A format tile: rounded square, colour gradient, symbol and label.
QImage format_tile(int w, int h, QColor base, const QString& label, Glyph glyph) {
  // The 4-pixel inset keeps the 2-pixel border, which straddles the rectangle's edge, inside the
  // image: a 128 tile gets r = (4, 4, 120, 120).
  QImage img = blank(w, h);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r(4, 4, w - 8, h - 8);
  QLinearGradient grad(r.topLeft(), r.bottomLeft());
  grad.setColorAt(0, base.lighter(125));
  grad.setColorAt(1, base.darker(120));
  p.setPen(QPen(base.darker(160), 2));
  p.setBrush(grad);
  p.drawRoundedRect(r, 18, 18);
  // The glyph takes the middle 60% of the width and 12% to 50% of the height, and the label takes
  // 55% to 95%; on a 128 tile that is a glyph box of (28, 18.4, 72, 45.6) and a label box starting
  // at y = 70.
  draw_glyph(p, glyph, QRectF(r.left() + r.width() * 0.2, r.top() + r.height() * 0.12,
                              r.width() * 0.6, r.height() * 0.38));
  p.setPen(Qt::white);
  p.setFont(bold_font(static_cast<int>(h * 0.27)));
  p.drawText(QRectF(r.left(), r.top() + r.height() * 0.55, r.width(), r.height() * 0.4),
             Qt::AlignCenter, label);
  return img;
}

// A pill with a word: the popup openers.
QImage pill(int w, int h, QColor base, const QString& text) {
  // For 128 x 64 the pill is (3, 3, 122, 58) with a corner radius of 29, half its height, so both
  // ends are semicircles; the text gets 64 * 0.40 = 25 pixels.
  QImage img = blank(w, h);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r(3, 3, w - 6, h - 6);
  QLinearGradient grad(r.topLeft(), r.bottomLeft());
  grad.setColorAt(0, base.lighter(130));
  grad.setColorAt(1, base.darker(110));
  p.setPen(QPen(base.darker(150), 2));
  p.setBrush(grad);
  p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
  p.setPen(Qt::white);
  p.setFont(bold_font(static_cast<int>(h * 0.40)));
  p.drawText(r, Qt::AlignCenter, text);
  return img;
}

// A vertical bar with a word written bottom to top: the row labels.
QImage vertical_label(int w, int h, QColor base, const QString& text) {
  QImage img = blank(w, h);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r(6, 2, w - 12, h - 4);
  p.setPen(Qt::NoPen);
  p.setBrush(base);
  p.drawRoundedRect(r, 8, 8);
  // Moving the origin to the centre and turning it by -90 degrees makes the text run bottom to
  // top; the text box is the image's own rectangle with width and height swapped, centred on that
  // origin.
  p.translate(w / 2.0, h / 2.0);
  p.rotate(-90);
  p.setPen(Qt::white);
  // The size comes from the bar's width, because rotated text must fit across it: 64 * 0.42 = 26
  // pixels.
  p.setFont(bold_font(static_cast<int>(w * 0.42)));
  p.drawText(QRectF(-h / 2.0, -w / 2.0, h, w), Qt::AlignCenter, text);
  return img;
}

enum class Tool { Info, Folder, Divide, Layers, View };

// Every symbol is square and drawn in 32 units; a 64-pixel symbol scales by 2 and a 48-pixel one
// by 1.5, and pen widths scale along with the shapes.
QImage tool_symbol(int s, Tool t) {
  QImage img = blank(s, s);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const double u = s / 32.0;  // drawn on a 32-unit grid
  p.scale(u, u);
  switch (t) {
    case Tool::Info: {
      // Speech bubble with an "i": the metadata viewer.
      QPainterPath bubble;
      bubble.addRoundedRect(QRectF(2, 3, 28, 20), 6, 6);
      QPainterPath tail;
      tail.moveTo(8, 21);
      tail.lineTo(6, 30);
      tail.lineTo(15, 22);
      tail.closeSubpath();
      p.setPen(QPen(QColor(0x8a, 0x5a, 0x00), 1.2));
      p.setBrush(QColor(0xf2, 0xa9, 0x1c));
      // Bubble and tail are merged into one shape, so the outline runs around the joined outline
      // with no seam where the tail overlaps the bubble.
      p.drawPath(bubble.united(tail));
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      p.drawEllipse(QPointF(16, 7.8), 1.9, 1.9);
      p.drawRoundedRect(QRectF(14.3, 11, 3.4, 9), 1, 1);
      break;
    }
    case Tool::Folder: {
      p.setPen(QPen(QColor(0x9c, 0x6b, 0x00), 1.2));
      p.setBrush(QColor(0xe0, 0xa8, 0x2e));
      // The tab is drawn first so the body, painted over it, hides its lower part.
      p.drawRoundedRect(QRectF(2, 5, 12, 6), 2, 2);
      p.setBrush(QColor(0xf6, 0xc7, 0x4a));
      p.drawRoundedRect(QRectF(2, 8, 28, 20), 2.5, 2.5);
      // A magnifier: the folder is searched.
      p.setPen(QPen(QColor(0x3a, 0x3a, 0x3a), 2.2, Qt::SolidLine, Qt::RoundCap));
      p.setBrush(QColor(255, 255, 255, 200));
      p.drawEllipse(QPointF(15, 17), 5, 5);
      // The handle starts on the lens edge at 45 degrees: 15 + 5 * cos 45 is about 18.5.
      p.drawLine(QPointF(18.6, 20.6), QPointF(23.5, 25.5));
      break;
    }
    case Tool::Divide: {
      // One thick line that splits into two: the channel splitter.
      QPen pen(QColor(0x1b, 0x8f, 0xb8), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
      p.setPen(pen);
      p.setBrush(Qt::NoBrush);
      // The stem ends at x = 13, where both curves begin and bend to y = 8 and y = 24; each
      // arrowhead is centred on its curve's end height.
      p.drawLine(QPointF(3, 16), QPointF(13, 16));
      QPainterPath up, down;
      up.moveTo(13, 16);
      up.cubicTo(18, 16, 18, 8, 25, 8);
      down.moveTo(13, 16);
      down.cubicTo(18, 16, 18, 24, 25, 24);
      p.drawPath(up);
      p.drawPath(down);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0x1b, 0x8f, 0xb8));
      p.drawPolygon(QPolygonF({QPointF(24, 4), QPointF(30, 8), QPointF(24, 12)}));
      p.drawPolygon(QPolygonF({QPointF(24, 20), QPointF(30, 24), QPointF(24, 28)}));
      break;
    }
    case Tool::Layers: {
      // Three stacked sheets: media conformed under an edit list.
      const QColor cols[3] = {QColor(0x6c, 0x3f, 0xb5), QColor(0x86, 0x5c, 0xcc),
                              QColor(0xa8, 0x85, 0xe0)};
      for (int i = 0; i < 3; ++i) {
        // The sheets sit at y = 20, 13.5 and 7; the lowest is drawn first, so each higher, lighter
        // sheet overlaps the one below it.
        const double y = 20 - i * 6.5;
        p.setPen(QPen(QColor(0x3e, 0x1f, 0x73), 1.0));
        p.setBrush(cols[i]);
        p.drawPolygon(QPolygonF({QPointF(16, y - 6), QPointF(30, y), QPointF(16, y + 6),
                                 QPointF(2, y)}));
      }
      break;
    }
    case Tool::View: {
      // Four small panes: the detail view.
      p.setPen(QPen(QColor(0x30, 0x40, 0x60), 1.4));
      p.setBrush(QColor(0xd8, 0xe2, 0xf2));
      p.drawRoundedRect(QRectF(2, 2, 28, 28), 3, 3);
      p.setBrush(QColor(0x4e, 0x63, 0xf3));
      // Four 8-unit panes, with 4-unit margins and gaps, fill the 28-unit frame evenly.
      p.drawRect(QRectF(6, 6, 8, 8));
      p.drawRect(QRectF(18, 6, 8, 8));
      p.drawRect(QRectF(6, 18, 8, 8));
      p.drawRect(QRectF(18, 18, 8, 8));
      break;
    }
  }
  return img;
}

// The grey form of a picture: luminance only, lifted towards white.
QImage grey_twin(const QImage& src) {
  // Converting to unpremultiplied ARGB32 lets qGray read the true colour instead of one already
  // scaled by alpha, and qRgba writes the result back in that same form.
  QImage out = src.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const QRgb c = line[x];
      const int g = qGray(c);
      // This maps grey 0 to 90 and 255 to 240, so the twin is never darker than 90: for example
      // 128 * 150 / 255 = 75, which gives 165.
      const int lifted = 90 + g * 150 / 255;
      // The alpha is kept, so the grey twin has exactly the coloured picture's outline.
      line[x] = qRgba(lifted, lifted, lifted, qAlpha(c));
    }
  }
  return out;
}

QImage name_strip(int w, int h) {
  // There is no transparent fill because the gradient below covers every pixel.
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient grad(0, 0, 0, h);
  grad.setColorAt(0, QColor(0x2a, 0x36, 0x58));
  grad.setColorAt(1, QColor(0x12, 0x18, 0x2a));
  p.fillRect(img.rect(), grad);
  // A faint level meter along the strip.
  p.setPen(Qt::NoPen);
  // Eighteen bars rise from 30 pixels above the bottom in steps of 14, so on an 800-pixel strip
  // they span y = 770 up to 532; each bar's length swings between 20% and 70% of the width.
  for (int i = 0; i < 18; ++i) {
    const double len = w * (0.2 + 0.5 * std::fabs(std::sin(i * 0.9)));
    p.setBrush(QColor(0x4e, 0x63, 0xf3, 110));
    p.drawRoundedRect(QRectF((w - len) / 2, h - 30 - i * 14, len, 7), 3, 3);
  }
  // The text turns about a point at 36% of the height; its box is 0.68h long, so it covers 2% to
  // 70% of the strip (16 to 560 on 800 pixels), with a font of 80 * 0.42 = 33 pixels.
  p.translate(w / 2.0, h * 0.36);
  p.rotate(-90);
  p.setPen(QColor(0xe8, 0xee, 0xff));
  p.setFont(bold_font(static_cast<int>(w * 0.42)));
  p.drawText(QRectF(-h * 0.34, -w / 2.0, h * 0.68, w), Qt::AlignCenter,
             QStringLiteral("Quarvelintor 7"));
  return img;
}

QImage done_mark(int s) {
  QImage img = blank(s, s);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // The gradient's centre sits above and left of the disc's centre, which makes it look lit from
  // there; the disc is inset by 6% on each side.
  QRadialGradient grad(s * 0.4, s * 0.35, s * 0.6);
  grad.setColorAt(0, QColor(0x5c, 0xd6, 0x7a));
  grad.setColorAt(1, QColor(0x1f, 0x8f, 0x45));
  // Pen widths follow the size: at 512 the rim is 12.8 pixels and the tick 46 pixels.
  p.setPen(QPen(QColor(0x16, 0x6b, 0x33), s / 40.0));
  p.setBrush(grad);
  p.drawEllipse(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88));
  QPen tick(Qt::white, s * 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(tick);
  p.drawPolyline(QPolygonF({QPointF(s * 0.28, s * 0.52), QPointF(s * 0.44, s * 0.68),
                            QPointF(s * 0.74, s * 0.36)}));
  return img;
}

QImage program_icon(int s) {
  QImage img = blank(s, s);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient grad(0, 0, 0, s);
  grad.setColorAt(0, QColor(0x4e, 0x63, 0xf3));
  grad.setColorAt(1, QColor(0x23, 0x30, 0x8f));
  p.setPen(Qt::NoPen);
  p.setBrush(grad);
  // The corner radius is 18% of the size, 23 pixels at 128, while the clip bars keep a fixed
  // 3-pixel radius.
  p.drawRoundedRect(QRectF(4, 4, s - 8, s - 8), s * 0.18, s * 0.18);
  // Two rows of clips joined by an arrow: one session into another form.
  p.setBrush(QColor(255, 255, 255, 230));
  p.drawRoundedRect(QRectF(s * 0.16, s * 0.22, s * 0.30, s * 0.12), 3, 3);
  p.drawRoundedRect(QRectF(s * 0.16, s * 0.40, s * 0.22, s * 0.12), 3, 3);
  p.setBrush(QColor(0x8f, 0xe3, 0xa5));
  p.drawRoundedRect(QRectF(s * 0.56, s * 0.48, s * 0.28, s * 0.12), 3, 3);
  p.drawRoundedRect(QRectF(s * 0.56, s * 0.66, s * 0.20, s * 0.12), 3, 3);
  QPen arrow(Qt::white, s * 0.045, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(arrow);
  p.setBrush(Qt::NoBrush);
  QPainterPath path;
  // The curve starts below the left clips and ends near the right ones; the polyline draws the
  // arrowhead at its end.
  path.moveTo(s * 0.30, s * 0.62);
  path.cubicTo(s * 0.30, s * 0.80, s * 0.42, s * 0.80, s * 0.48, s * 0.72);
  p.drawPath(path);
  p.drawPolyline(QPolygonF({QPointF(s * 0.40, s * 0.70), QPointF(s * 0.49, s * 0.71),
                            QPointF(s * 0.49, s * 0.62)}));
  return img;
}

QImage splash(int w, int h) {
  // There is no transparent fill because the gradient fills the whole image.
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient grad(0, 0, w, h);
  grad.setColorAt(0, QColor(0x1b, 0x24, 0x40));
  grad.setColorAt(1, QColor(0x34, 0x46, 0x8a));
  p.fillRect(img.rect(), grad);
  // Clips on the left, the same clips on the right, an arc between them.
  const QColor left[3] = {QColor(0x4e, 0x63, 0xf3), QColor(0x7a, 0x4b, 0xb0),
                          QColor(0xd9, 0x82, 0x2b)};
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 3; ++i) {
    p.setBrush(left[i]);
    // The rows sit at 50%, 62% and 74% of the height and shrink from 22% to 14% of the width; on
    // 906 x 452 the first row starts at y = 226 and is 199 pixels wide.
    p.drawRoundedRect(QRectF(w * 0.07, h * (0.50 + i * 0.12), w * (0.22 - i * 0.04), h * 0.08),
                      6, 6);
    // lighter(100) leaves the colour unchanged, so the right rows run from the base green to 20%
    // and then 40% lighter.
    p.setBrush(QColor(0x2e, 0x8b, 0x57).lighter(100 + i * 20));
    p.drawRoundedRect(QRectF(w * 0.71, h * (0.50 + i * 0.12), w * (0.22 - i * 0.04), h * 0.08),
                      6, 6);
  }
  QPen arc(QColor(255, 255, 255, 200), h * 0.02, Qt::SolidLine, Qt::RoundCap);
  p.setPen(arc);
  p.setBrush(Qt::NoBrush);
  QPainterPath path;
  path.moveTo(w * 0.30, h * 0.62);
  // The arc joins the left clips' right end (30%) with the right clips (70%) at the middle row's
  // height, and its control points pull it up towards 38%.
  path.cubicTo(w * 0.42, h * 0.38, w * 0.58, h * 0.38, w * 0.70, h * 0.62);
  p.drawPath(path);
  p.setPen(QColor(0xf0, 0xf4, 0xff));
  p.setFont(bold_font(static_cast<int>(h * 0.15)));
  p.drawText(QRectF(0, h * 0.08, w, h * 0.22), Qt::AlignCenter, QStringLiteral("Quarvelintor"));
  QFont small(QStringLiteral("DejaVu Sans"));
  small.setPixelSize(static_cast<int>(h * 0.055));
  p.setFont(small);
  p.setPen(QColor(0xc8, 0xd2, 0xf0));
  p.drawText(QRectF(0, h * 0.30, w, h * 0.08), Qt::AlignCenter,
             QStringLiteral("sessions and edit lists from one workstation to another"));
  return img;
}

// Names are matched exactly, with case, so the lowercase "bridge" must be written that way; a name
// matched by no branch gives a null image, which main reports as a failure.
QImage paint(const PictureName& pic) {
  const std::string n = pic.name;
  const int w = pic.width, h = pic.height;
  // The grey forms are painted from their coloured twin.
  auto twin = [&](const char* coloured) {
    for (const auto& other : PICTURE_NAMES)
      if (std::string(other.name) == coloured) return grey_twin(paint(other));
    return QImage();
  };
  // The length test leaves a non-empty base: "PROTOOLSGRAU" becomes "PROTOOLS", and
  // "COMMENT-INFO_X" becomes "COMMENT-INFO".
  if (n.size() > 4 && n.compare(n.size() - 4, 4, "GRAU") == 0)
    return twin(n.substr(0, n.size() - 4).c_str());
  if (n.size() > 2 && n.compare(n.size() - 2, 2, "_X") == 0)
    return twin(n.substr(0, n.size() - 2).c_str());

  if (n == "PROTOOLS") return format_tile(w, h, QColor(0x2f, 0x5d, 0xa8), "PTX", Glyph::Tracks);
  if (n == "PROTOOLS5") return format_tile(w, h, QColor(0x1f, 0x8a, 0x8a), "PT5", Glyph::Tracks);
  if (n == "NUENDO") return format_tile(w, h, QColor(0x7a, 0x4b, 0xb0), "XML", Glyph::Brackets);
  if (n == "SEQUOIAEDL") return format_tile(w, h, QColor(0xd9, 0x82, 0x2b), "EDL", Glyph::List);
  if (n == "SEQUOIA") return format_tile(w, h, QColor(0xc0, 0x39, 0x2b), "VIP", Glyph::Project);
  if (n == "CMXEDL") return format_tile(w, h, QColor(0x2e, 0x8b, 0x57), "CMX", Glyph::List);
  if (n == "MORELOAD") return pill(w, h, QColor(0x4e, 0x63, 0xf3), "more...");
  if (n == "MORESAVE") return pill(w, h, QColor(0x2e, 0x9b, 0x57), "more...");
  if (n == "TOOL1") return pill(w, h, QColor(0x55, 0x5d, 0x6e), "tools...");
  if (n == "EXPORT") return pill(w, h, QColor(0x2e, 0x9b, 0x57), "export...");
  if (n == "OPENLABEL2") return vertical_label(w, h, QColor(0x4e, 0x63, 0xf3), "OPEN");
  if (n == "SAVELABEL2") return vertical_label(w, h, QColor(0x2e, 0x9b, 0x57), "SAVE");
  if (n == "COMMENT-INFO") return tool_symbol(w, Tool::Info);
  if (n == "FOLDER") return tool_symbol(w, Tool::Folder);
  if (n == "DIVIDE") return tool_symbol(w, Tool::Divide);
  if (n == "LAYERS2") return tool_symbol(w, Tool::Layers);
  if (n == "CHANGEVIEW") return tool_symbol(w, Tool::View);
  if (n == "LOGOVERTIKAL") return name_strip(w, h);
  if (n == "CHECK_512") return done_mark(w);
  if (n == "LOGOBK") return program_icon(w);
  if (n == "bridge") return splash(w, h);
  return QImage();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qv_picgen <outdir>\n");
    return 2;
  }
  // Painting text needs the GUI library's fonts, not a screen.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QString outdir = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(outdir);

  QFile qrc(outdir + "/pictures.qrc");
  if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
    std::fprintf(stderr, "qv_picgen: cannot write %s\n", qPrintable(qrc.fileName()));
    return 1;
  }
  QTextStream out(&qrc);
  // With the prefix "/images" and an alias equal to the file name, each picture can be reached as
  // ":/images/<name>.png".
  out << "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/images\">\n";
  // Pictures are painted in list order, and each coloured picture is painted a second time for its
  // grey form.
  for (const auto& pic : PICTURE_NAMES) {
    const QImage img = paint(pic);
    const QString file = QString::fromLatin1(pic.name) + ".png";
    // The size check makes each file match its listed size; a grey form whose coloured twin is
    // listed at another size stops the run with exit code 1.
    if (img.isNull() || img.width() != pic.width || img.height() != pic.height ||
        !img.save(outdir + "/" + file, "PNG")) {
      std::fprintf(stderr, "qv_picgen: cannot paint %s\n", pic.name);
      return 1;
    }
    out << "  <file alias=\"" << file << "\">" << file << "</file>\n";
  }
  out << "</qresource>\n</RCC>\n";
  return 0;
}
