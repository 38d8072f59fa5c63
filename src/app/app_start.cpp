// Window creation, INITIALISIERE_APP and the program's end (see
// app_start.h). Writes the window globals and, through the core start-up
// steps, the program and option globals.
#include "app/app_start.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QThread>
#include <QTimer>

#include "app/about.h"
#include "app/core/dispatch_table.h"
#include "app/core/startup.h"
#include "app/hauptprogramm.h"
#include "app/images.h"
#include "app/log_window.h"
#include "app/pages_dlg.h"
#include "app/reconform_dlg.h"
#include "app/sel_frames_samples.h"
#include "app/splash.h"
#include "app/splitter.h"
#include "app/viewer.h"
#include "model/konstanten.h"
#include "model/out_file.h"
#include "model/ui_port.h"

namespace app {

THauptprogramm* HAUPTPROGRAMM = nullptr;
TAbout1* ABOUT1 = nullptr;
TStarter* STARTER = nullptr;
TPagesDlg* PAGESDLG = nullptr;
TReconformDlg* RECONFORMDLG = nullptr;
TselFramesSamples* SELFRAMESSAMPLES = nullptr;
TVIEWER* VIEWER = nullptr;
TSplitter* SPLITTER = nullptr;
TLogWindow* LOGWINDOW = nullptr;

void CREATE_WINDOWS() {
  HAUPTPROGRAMM = new THauptprogramm();
  ABOUT1 = new TAbout1(HAUPTPROGRAMM);
  STARTER = new TStarter(HAUPTPROGRAMM);
  PAGESDLG = new TPagesDlg(HAUPTPROGRAMM);
  RECONFORMDLG = new TReconformDlg(HAUPTPROGRAMM);
  SELFRAMESSAMPLES = new TselFramesSamples(HAUPTPROGRAMM);
  VIEWER = new TVIEWER(HAUPTPROGRAMM);
  SPLITTER = new TSplitter(HAUPTPROGRAMM);
}

void INITIALISIERE_APP(const std::string& exe_path, int splash_ms) {
  START_PATHS_AND_VERSION(exe_path);
  STARTER->set_version_text(SPLASH_TEXT());
  LABEL_DISABLED();
  model::EDL_IS_LOADED = 0;

  HAUPTPROGRAMM->set_logo(LOAD_IMAGE("LOGOVERTIKAL"));
  HAUPTPROGRAMM->set_work_status(LOAD_IMAGE("CHECK_512"));
  ABOUT1->set_program_icon(LOAD_IMAGE("LOGOBK"));

  // The window opens in its simple face.
  HAUPTPROGRAMM->session_reset();
  HAUPTPROGRAMM->show();

  STARTER->show_over(HAUPTPROGRAMM);
  STARTER->repaint();
  QElapsedTimer shown;
  shown.start();
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (shown.elapsed() < splash_ms) QThread::msleep(10);
  } while (shown.elapsed() < splash_ms);

  START_OPTIONS_AND_FOLDERS();
  STARTER->hide();
}

void CREATE_LOG_WINDOW() {
  // Not owned by the main window: it must not close with it, only the
  // program's end removes it.
  LOGWINDOW = new TLogWindow();
}

void DESTROY_WINDOWS() {
  delete LOGWINDOW;
  LOGWINDOW = nullptr;
  delete HAUPTPROGRAMM;  // owns the dialogs
  HAUPTPROGRAMM = nullptr;
  ABOUT1 = nullptr;
  STARTER = nullptr;
  PAGESDLG = nullptr;
  RECONFORMDLG = nullptr;
  SELFRAMESSAMPLES = nullptr;
  VIEWER = nullptr;
  SPLITTER = nullptr;
}

std::vector<std::string> START_FILE_ARGUMENTS(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--screenshot") {
      ++i;  // its picture file is no document
      continue;
    }
    if (args[i].empty() || args[i][0] == '-') continue;
    files.push_back(args[i]);
  }
  return files;
}

void OPEN_START_FILES(const std::vector<std::string>& files) {
  if (files.empty() || !HAUPTPROGRAMM) return;
  QStringList list;
  for (const std::string& f : files) list << QString::fromStdString(f);
  // After the start: the load's dialogs need the running event loop. A
  // first file that is not there, or a folder, starts no load (it would
  // show the load's options, then a box about a file it cannot read): the
  // log window names it, as the error stream did.
  QTimer::singleShot(0, HAUPTPROGRAMM, [list, files] {
    if (!HAUPTPROGRAMM) return;
    if (WHY_NOT_OPENED(files.front(), true).empty()) HAUPTPROGRAMM->FormDropFiles(list);
    else HAUPTPROGRAMM->TellFilesNotOpened(FILES_NOT_OPENED(files, true));
  });
}

void SERIOUS_PROBLEM() { model::ui().ask(model::MsgKind::Error, SERIOUS_PROBLEM_TEXT, "Error"); }

bool SAVE_SCREENSHOT(const std::string& path) {
  // Only a regular file (or none yet) takes the picture: the open of a FIFO
  // would wait for a reader, and a device is never replaced.
  if (model::REPLACEABLE_TARGET(path) != 0) return false;
  QList<QWidget*> shots;
  for (QWidget* w : {static_cast<QWidget*>(HAUPTPROGRAMM), static_cast<QWidget*>(STARTER),
                     static_cast<QWidget*>(SELFRAMESSAMPLES), static_cast<QWidget*>(LOGWINDOW)})
    if (w) shots.push_back(w);
  if (SELFRAMESSAMPLES) SELFRAMESSAMPLES->load_state();
  QList<QPixmap> pics;
  for (QWidget* w : shots) {
    w->show();
    QCoreApplication::processEvents();
    pics.push_back(w->grab());
  }
  // Main window, splash and chooser in the left column, the log window on
  // the right.
  const int gap = 12;
  int left_w = 0, left_h = 0;
  for (int i = 0; i < pics.size() && i < 3; ++i) {
    left_w = std::max(left_w, pics[i].width());
    left_h += pics[i].height() + gap;
  }
  const int right_w = pics.size() > 3 ? pics[3].width() : 0;
  const int right_h = pics.size() > 3 ? pics[3].height() : 0;
  QPixmap canvas(left_w + right_w + 3 * gap, std::max(left_h, right_h) + 2 * gap);
  canvas.fill(QColor(0x30, 0x30, 0x38));
  QPainter p(&canvas);
  int y = gap;
  for (int i = 0; i < pics.size() && i < 3; ++i) {
    p.drawPixmap(gap, y, pics[i]);
    y += pics[i].height() + gap;
  }
  if (pics.size() > 3) p.drawPixmap(left_w + 2 * gap, gap, pics[3]);
  p.end();
  return canvas.save(QString::fromStdString(path), "PNG");
}

}  // namespace app
