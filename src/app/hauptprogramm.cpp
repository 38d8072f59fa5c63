// The main window (see hauptprogramm.h).
#include "app/hauptprogramm.h"

#include <QApplication>
#include <algorithm>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabWidget>

#include "app/app_start.h"
#include "app/core/options.h"
#include "app/core/session_log.h"
#include "app/log_window.h"
#include "model/konstanten.h"
#include "model/ui_port.h"

namespace app {

THauptprogramm::THauptprogramm(QWidget* parent) : QMainWindow(parent) {
  setObjectName("Hauptprogramm");
  // Both globals are still empty here, so this reads "Quarvelintor Version 7".
  setWindowTitle(QString::fromStdString(model::PROGRAM_PATH + "Quarvelintor Version 7" +
                                        model::QUELLDATEINAME));

  // ---- menus (the full set comes with the command dispatch) ----
  QMenu* program = menuBar()->addMenu("Program");
  program->setObjectName("Program1");
  QAction* showlog = program->addAction("show Log");
  showlog->setObjectName("showlog1");
  showlog->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F12));
  connect(showlog, &QAction::triggered, this, [] {
    if (LOGWINDOW) LOGWINDOW->FormShow();
  });
  program->addSeparator();
  QAction* exit = program->addAction("Exit");
  exit->setObjectName("Exit1");
  connect(exit, &QAction::triggered, this, &QWidget::close);

  // ---- faces ----
  auto* central = new QWidget(this);
  auto* row = new QHBoxLayout(central);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  SimplePanel_ = new QWidget(central);
  SimplePanel_->setObjectName("SimplePanel");
  auto* simple = new QHBoxLayout(SimplePanel_);
  InfoGUI_ = new QPlainTextEdit(SimplePanel_);
  InfoGUI_->setObjectName("InfoGUI");
  InfoGUI_->setReadOnly(true);
  InfoGUI_->setLineWrapMode(QPlainTextEdit::NoWrap);
  InfoGUI_->setToolTip("right click to see more informations");
  InfoGUI_->setPlaceholderText("drag & drop your sessions.");
  simple->addWidget(InfoGUI_);
  row->addWidget(SimplePanel_, 1);

  page_control_ = new QTabWidget(central);
  page_control_->setObjectName("page_control");
  page_control_->setToolTip("press I, F, T or M  for showing");
  const char* pages[][2] = {{"Info_Seite", "Info"}, {"File_seite", "File view"},
                            {"Track_seite", "Track view"}, {"Marker_seite", "Marker view"}};
  for (auto& p : pages) {
    auto* w = new QWidget(page_control_);
    w->setObjectName(p[0]);
    page_control_->addTab(w, p[1]);
  }
  page_control_->setCurrentIndex(0);
  page_control_->hide();
  row->addWidget(page_control_, 1);

  WorkStatus_ = new QLabel(central);
  WorkStatus_->setObjectName("WorkStatus");
  WorkStatus_->setAlignment(Qt::AlignCenter);
  WorkStatus_->hide();
  row->addWidget(WorkStatus_, 1);

  bk_Logo_ = new QLabel(central);
  bk_Logo_->setObjectName("bk_Logo");
  bk_Logo_->setFixedWidth(30);
  bk_Logo_->setScaledContents(true);
  bk_Logo_->setCursor(Qt::WhatsThisCursor);
  row->addWidget(bk_Logo_);
  setCentralWidget(central);

  // ---- status bar: three panels, the progress bar over panel 1 ----
  QStatusBar* bar = statusBar();
  bar->setObjectName("StatusBar1");
  bar->setSizeGripEnabled(false);
  const char* texts[3] = {"drag & drop your sessions.", "  ready  ", "Hello :-)"};
  const int widths[3] = {160, 120, 150};
  for (int i = 0; i < 3; ++i) {
    panels_[i] = new QLabel(texts[i], bar);
    panels_[i]->setObjectName(QString("StatusPanel%1").arg(i));
    panels_[i]->setFixedWidth(widths[i]);
    bar->addWidget(panels_[i]);
  }
  bar->installEventFilter(this);
  progress_ = new QProgressBar(bar);
  progress_->setObjectName("ProgressBar1");
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(true);

  // The cancel key reaches the window before its controls.
  qApp->installEventFilter(this);

  // A close asked for while a command ran happens once the command left.
  runner_.on_finished = [this] {
    if (close_pending_) close();
  };

  resize(612, 315);
}

void THauptprogramm::set_panel(int panel, const std::string& text) {
  if (panel < 0 || panel > 2) return;
  panels_[panel]->setText(QString::fromStdString(text));
  // A long step text can be read in full as the bar's hint.
  if (panel == 0) statusBar()->setToolTip(panels_[0]->text());
}

QString THauptprogramm::panel_text(int panel) const {
  return panel >= 0 && panel <= 2 ? panels_[panel]->text() : QString();
}

void THauptprogramm::set_progress(int percent) { progress_->setValue(std::clamp(percent, 0, 100)); }

int THauptprogramm::progress_value() const { return progress_->value(); }

bool THauptprogramm::simple_face_shown() const { return !SimplePanel_->isHidden(); }

void THauptprogramm::ChangeToSimpleGUIClick() {
  if (!SimplePanel_->isHidden()) {
    // to the detail view: sizeable
    page_control_->setEnabled(true);
    page_control_->show();
    SimplePanel_->hide();
    setMinimumSize(640, 440);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(742, 530);
  } else {
    // to the simple face: single border; the save row shows only with a
    // session loaded
    bk_Logo_->setFixedWidth(40);
    page_control_->hide();
    WorkStatus_->hide();
    SimplePanel_->show();
    setMinimumSize(600, 250);
    const int h = model::EDL_IS_LOADED ? 400 : 315;
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(612, h);
    setFixedSize(612, h);
  }
}

void THauptprogramm::CHECKEDLOGO(bool done) {
  page_control_->hide();
  SimplePanel_->setVisible(!done);
  WorkStatus_->setVisible(done);
}

void THauptprogramm::session_reset() {
  SimplePanel_->hide();
  ChangeToSimpleGUIClick();
}

void THauptprogramm::set_logo(const QPixmap& pm) { bk_Logo_->setPixmap(pm); }

void THauptprogramm::set_work_status(const QPixmap& pm) {
  WorkStatus_->setPixmap(pm.scaled(200, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void THauptprogramm::CancelKey() {
  if (model::ui().ask(model::MsgKind::QuestionNoDefault, "Do you want cancel loading?", "Break") !=
      model::Answer::Yes)
    return;
  model::BreakFlag = true;
  // Only a running command is stopped by the request; an idle Yes must not
  // stop the next command.
  if (runner_.running()) model::CANCEL_REQUESTED = true;
}

bool THauptprogramm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* w = qobject_cast<QWidget*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    if (w && w->window() == this && key->key() == Qt::Key_Backspace &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
      CancelKey();
      return true;
    }
  }
  if (watched == statusBar() && event->type() == QEvent::MouseButtonDblClick) {
    if (LOGWINDOW) LOGWINDOW->FormShow();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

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
    if (!close_pending_) {
      close_pending_ = true;
      if (model::ui().ask(model::MsgKind::QuestionNoDefault, "Do you want cancel loading?", "Break") ==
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

void THauptprogramm::layout_status_bar() {
  const int w = width();
  const int fifth = w / 5;
  panels_[0]->setFixedWidth(std::max(0, w - 2 * fifth));
  panels_[1]->setFixedWidth(fifth);
  panels_[2]->setFixedWidth(fifth);
  const int barh = statusBar()->height();
  progress_->setGeometry(w - 2 * fifth + 1, 3, std::max(0, fifth - 3), std::max(0, barh - 3));
  progress_->raise();
}

void THauptprogramm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  layout_status_bar();
}

void LABEL_DISABLED() {
  // The session's save, export and import controls arrive with the full
  // menus; with none of them built yet there is nothing to disable.
}

}  // namespace app
