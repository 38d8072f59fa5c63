// The rate chooser TselFramesSamples: one group of sample-rate buttons and
// one of frame-rate buttons, OK and Cancel. It draws RATE_CHOOSER() and
// stores the choice through FRAMES_SAMPLES_OK; Cancel, Esc and closing the
// window count as Cancel.
#pragma once

#include <QDialog>

class QGroupBox;
class QPushButton;

namespace app {

class TselFramesSamples : public QDialog {
  Q_OBJECT

 public:
  explicit TselFramesSamples(QWidget* parent = nullptr);
  ~TselFramesSamples() override;

  // Shows the chooser modally with the state of RATE_CHOOSER().
  void show_modal();

  // Sets the buttons, caption and group visibility from RATE_CHOOSER().
  void load_state();

  void OKBtnClick();
  void reject() override;

 private:
  QGroupBox* SamplerateGroup_ = nullptr;
  QGroupBox* FramerateGroup_ = nullptr;
};

}  // namespace app
