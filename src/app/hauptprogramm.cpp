// The main window's life: creation, the services of the status bar and the
// progress bar, the global HAUPTPROGRAMM.
#include "app/hauptprogramm.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>

#include "app/core/window_fill.h"
#include "model/platform.h"

namespace app {

THauptprogramm* HAUPTPROGRAMM = nullptr;

THauptprogramm::THauptprogramm(QWidget* parent) : QMainWindow(parent) {
  setObjectName("Hauptprogramm");
  HAUPTPROGRAMM = this;
  open_document = [](const std::string& what) { return model::OPEN_DOCUMENT(what); };
  FormCreate();
}

THauptprogramm::~THauptprogramm() {
  qApp->removeEventFilter(this);
  set_window_controls(nullptr);
  if (HAUPTPROGRAMM == this) HAUPTPROGRAMM = nullptr;
}

void THauptprogramm::SetPanelText(int panel, const std::string& text) {
  if (panel >= 0 && panel < 3) StatusPanel[panel]->setText(QString::fromStdString(text));
}

std::string THauptprogramm::PanelText(int panel) const {
  return panel >= 0 && panel < 3 ? StatusPanel[panel]->text().toStdString() : std::string();
}

void THauptprogramm::SetProgress(int percent) {
  ProgressBar1->setValue(percent < 0 ? 0 : percent > 100 ? 100 : percent);
}

}  // namespace app
