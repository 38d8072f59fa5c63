// The program's entry: the windows in their order, INITIALISIERE_APP, the
// log window, the event loop. "--screenshot FILE" saves a picture of the
// windows after the start and ends; "--help" prints the usage and ends
// without a window; any other argument names a document to open.
#include <QApplication>
#include <QFileOpenEvent>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "app/app_start.h"
#include "app/core/dispatch_table.h"
#include "app/core/startup.h"
#include "app/core/session_log.h"
#include "app/qt_ui_port.h"
#include "app/hauptprogramm.h"

namespace {

// Exceptions must not cross Qt's event loop: one that escapes a handler
// outside the command runner is shown and the program goes on.
class Application : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const model::Cancelled&) {
      // A cancel only ends the command that asked for it; here it has
      // nothing left to stop.
    } catch (const std::exception& e) {
      model::ui().ask(model::MsgKind::Error, e.what(), "Error");
    } catch (...) {
      model::ui().ask(model::MsgKind::Error, "unknown error", "Error");
    }
    return false;
  }

 protected:
  // The desktop asks the running program to open a document: as a drop.
  bool event(QEvent* e) override {
    if (e->type() == QEvent::FileOpen) {
      const QString file = static_cast<QFileOpenEvent*>(e)->file();
      if (!file.isEmpty()) app::OPEN_START_FILES({file.toStdString()});
      return true;
    }
    return QApplication::event(e);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // The usage is printed before Qt starts: no display is needed for it.
  if (app::WANTS_USAGE(std::vector<std::string>(argv, argv + argc))) {
    std::fputs(app::USAGE_TEXT().c_str(), stdout);
    return 0;
  }
  Application qapp(argc, argv);
  QCoreApplication::setApplicationName("Quarvelintor");
  // The close of the main window ends the program, whatever else is open.
  qapp.setQuitOnLastWindowClosed(false);
  std::string screenshot;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--screenshot") == 0) screenshot = argv[i + 1];
  const std::vector<std::string> documents =
      app::START_FILE_ARGUMENTS(std::vector<std::string>(argv, argv + argc));
  // A file the command line does not open is named at once, with why (the
  // log window names it too once the window runs).
  if (!screenshot.empty()) {
    for (const std::string& d : documents)
      std::fprintf(stderr, "quarvelintor: Not opened: %s (a picture run opens no file)\n", d.c_str());
  } else {
    for (const std::string& line : app::FILES_NOT_OPENED(documents, /*on_disk=*/true))
      std::fprintf(stderr, "quarvelintor: %s\n", line.c_str());
  }

  app::QtUiPort port;
  int rc = 1;
  try {
    app::CREATE_WINDOWS();
    app::INITIALISIERE_APP(QCoreApplication::applicationFilePath().toStdString());
    app::CREATE_LOG_WINDOW();
  } catch (...) {
    app::SERIOUS_PROBLEM();
    app::DESTROY_WINDOWS();
    return 1;
  }
  if (!screenshot.empty()) {
    QTimer::singleShot(200, [&] {
      const bool ok = app::SAVE_SCREENSHOT(screenshot);
      app::HAUPTPROGRAMM->close();
      QCoreApplication::exit(ok ? 0 : 1);
    });
  }
  // A file named on the command line is opened as a file dropped on the
  // window (a picture run opens nothing).
  if (screenshot.empty()) app::OPEN_START_FILES(documents);
  rc = qapp.exec();
  app::CLOSE_SESSION_LOG();
  app::DESTROY_WINDOWS();
  return rc;
}
