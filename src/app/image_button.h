// An image of the simple face that acts as a button: it shows a named
// picture stretched to its size, the hand cursor, and reports clicks and
// the mouse entering and leaving it. The name of the picture it shows is
// kept in its "picture" property.
#pragma once

#include <QLabel>
#include <string>

namespace app {

class ImageButton : public QLabel {
  Q_OBJECT
 public:
  explicit ImageButton(QWidget* parent = nullptr);

  // Shows the named picture (an empty picture when it is missing).
  void show_picture(const std::string& name);
  std::string picture() const { return picture_; }
  // Draws the picture at the button's width with its own proportions, from
  // the top, and fills the rest with the picture's bottom colour (the
  // vertical name strip).
  void set_fit_width(bool on);

 signals:
  void clicked();
  void entered();
  void left();

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  std::string picture_;
  bool fit_width_ = false;
};

}  // namespace app
