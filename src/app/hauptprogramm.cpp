// The main window's life: creation, the status bar and progress bar
// services, and the close (settings written, session reset, once).
#include "app/hauptprogramm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <algorithm>

#include "app/app_start.h"
#include "app/core/options.h"
#include "app/core/session_log.h"
#include "app/image_button.h"
#include "model/konstanten.h"
#include "model/platform.h"
#include "model/ui_port.h"

namespace app {

THauptprogramm::THauptprogramm(QWidget* parent) : QMainWindow(parent) {
  setObjectName("Hauptprogramm");
  HAUPTPROGRAMM = this;
  open_document = [](const std::string& what) { return model::OPEN_DOCUMENT(what); };
  FormCreate();
  // When a command has left: the drop is over, the progress bar is back at
  // 0 (nothing runs), the faces take input again (also when a load that
  // disabled the window ended early, so the user is never locked out), and
  // a close asked for meanwhile happens now.
  runner_.on_finished = [this] {
    model::DRAGNDROP = false;
    set_progress(0);
    window_enabled_ = true;
    apply_enabled();
    if (close_pending_) close();
  };
  runner_.on_failure = [this](const std::string& message) { MyExceptionHandler(this, message); };
}

THauptprogramm::~THauptprogramm() {
  qApp->removeEventFilter(this);
  set_window_controls(nullptr);
  if (HAUPTPROGRAMM == this) HAUPTPROGRAMM = nullptr;
}

void THauptprogramm::set_panel(int panel, const std::string& text) {
  if (panel < 0 || panel > 2) return;
  // The first pending text asks for a flush when events next run (before
  // the paint they bring); later ones only replace the text.
  if (pending_panels_ == 0) QMetaObject::invokeMethod(this, [this] { flush_panels(); }, Qt::QueuedConnection);
  pending_texts_[panel] = text;
  pending_panels_ |= 1u << panel;
}

void THauptprogramm::flush_panels() const {
  if (pending_panels_ == 0) return;
  const unsigned pending = pending_panels_;
  pending_panels_ = 0;
  for (int i = 0; i < 3; ++i)
    if (pending & (1u << i)) panels_[i]->setText(QString::fromStdString(pending_texts_[i]));
  // A long step text can be read in full as the bar's hint.
  if (pending & 1u) StatusBar1->setToolTip(panels_[0]->text());
}

QString THauptprogramm::panel_text(int panel) const {
  if (panel < 0 || panel > 2) return QString();
  flush_panels();
  return panels_[panel]->text();
}

void THauptprogramm::set_progress(int percent) {
  percent = std::clamp(percent, 0, 100);
  if (percent == progress_->value()) return;
  // A bar paints itself at once on a new value; with updates held off it
  // only marks itself for the next paint.
  progress_->setUpdatesEnabled(false);
  progress_->setValue(percent);
  progress_->setUpdatesEnabled(true);
}

int THauptprogramm::progress_value() const { return progress_->value(); }

bool THauptprogramm::simple_face_shown() const { return !SimplePanel->isHidden(); }

void THauptprogramm::set_logo(const QPixmap& pm) { bk_Logo->setPixmap(pm); }

void THauptprogramm::set_work_status(const QPixmap& pm) { WorkStatus->setPixmap(pm); }

void THauptprogramm::FormCloseQuery() {
  if (closed_) return;
  closed_ = true;
  WRITE_INIFILE_INI();
  ++settings_writes_;
  model::RESET_VARIABLEN();
  CLOSE_SESSION_LOG();
}

void THauptprogramm::closeEvent(QCloseEvent* event) {
  if (runner_.running()) {
    // The session must not be reset under a running reader or writer: the
    // close waits for the command's end.
    event->ignore();
    // A close that came during a command that has ended since waits for
    // its end without the question.
    if (runner_.finishing()) close_pending_ = true;
    if (!close_pending_) {
      close_pending_ = true;
      if (model::ui().ask(model::MsgKind::WarningQuestion, "Do you want cancel loading?", "Break") ==
          model::Answer::Yes) {
        model::BreakFlag = true;
        model::CANCEL_REQUESTED = true;
      }
    }
    return;
  }
  bool failed = false;
  try {
    FormCloseQuery();
  } catch (...) {
    failed = true;
    SERIOUS_PROBLEM();
  }
  close_pending_ = false;
  event->accept();
  // An open log window must not keep the program alive.
  if (quit_on_close) QCoreApplication::exit(failed ? 1 : 0);
}

}  // namespace app
