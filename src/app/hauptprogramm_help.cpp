// Help, the web and mail links, the About box and the tool windows the
// main window opens.
//
// Globals: CODE, INHALT (written), PROGRAM_PATH, V1..V4 (read), BreakFlag
// (cleared after a tool window closes).
#include <QLabel>

#include "app/about.h"
#include "app/app_start.h"
#include "app/core/links.h"
#include "app/core/session_log.h"
#include "app/hauptprogramm.h"
#include "app/splash.h"
#include "app/splitter.h"
#include "app/viewer.h"
#include "model/io_result.h"
#include "model/konstanten.h"

namespace app {

void THauptprogramm::Help2Click(QObject*) {
  // A pending I/O result must not be taken for the opener's.
  model::CODE = model::IORESULT();
  model::INHALT = model::PROGRAM_PATH + "help.htm";
  if (open_document) open_document(model::INHALT);  // a failure is not reported
}

void THauptprogramm::bk_LogoClick(QObject*) {
  if (open_document) open_document(PRODUCT_WEB_PAGE);
}

void THauptprogramm::aboutPrgClick(QObject*) {
  TAbout1* about = ABOUT1;
  if (!about) return;
  about->open_document = open_document;
  about->ProductName->setText(PRODUCT_NAME);
  about->Version->setText(QString("Build %1.%2.%3.%4 ")
                              .arg(model::V1)
                              .arg(model::V2)
                              .arg(model::V3)
                              .arg(model::V4));
  about->Copyright->setText(COPYRIGHT_NOTICE);
  // A click on the icon shows the splash with the build.
  about->show_splash = [](const std::string& text) {
    if (!STARTER) return;
    STARTER->set_version_text(text);
    STARTER->exec();
    STARTER->repaint();
  };
  about->exec();
}

void THauptprogramm::BWF_VIEW1Click(QObject*) {
  if (VIEWER) VIEWER->exec();
  model::BreakFlag = false;
  CreateLogFood();
}

void THauptprogramm::AudioFileSplitter1Click(QObject*) {
  if (SPLITTER) SPLITTER->exec();
  model::BreakFlag = false;
}

}  // namespace app
