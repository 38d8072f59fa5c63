// Saves a picture of each face of the main window (offscreen): the simple
// face without and with a session, the detail view's Info page, and the
// done mark. Run by tools/face-screenshots.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <cstdio>

#include <QLabel>

#include "app/about.h"
#include "app/app_start.h"
#include "app/core/links.h"
#include "app/core/window_fill.h"
#include "app/hauptprogramm.h"
#include "app/image_button.h"
#include "app/qt_ui_port.h"
#include "model/konstanten.h"
#include "model/listen.h"

namespace {

// Processes pending events so the window is laid out, then grabs the main window into a PNG.
// Prints wrote or FAILED with the path and returns whether the save worked.
bool shot(const QString& path) {
  QCoreApplication::processEvents();
  const bool ok = app::HAUPTPROGRAMM->grab().save(path, "PNG");
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
  return ok;
}

// A small session as a load leaves it.
void demo_session() {
  // Six tracks, the first four selected, and fourteen files, the last two offline. The other
  // counters are assigned directly, because FILL_WINDOW shows them without any load. The project
  // starts at 36000 s (10 h) and runs 1312 s.
  model::RESET_VARIABLEN();
  app::LABEL_DISABLED();
  for (int i = 0; i < 6; ++i) {
    model::TRACKZEIGER t = nullptr;
    model::APPENDTRACK(model::ANFANGTRACKZEIGER, t);
    t->NAME = "Dialog " + std::to_string(i + 1);
    t->SELECTED = i < 4;
  }
  for (int i = 0; i < 14; ++i) {
    model::AUDIOZEIGER a = nullptr;
    model::APPENDAUDIOFILE(model::ANFANG_DATEI_ZEIGER, a);
    a->OFFLINE = i >= 12;
  }
  model::TRACKANZAHL = 6;
  model::CLIPANZAHL = 212;
  model::MARKERANZAHL = 18;
  model::GAINPOINTS = 340;
  model::MONO_FILE = 12;
  model::STEREO_FILE = 2;
  model::WAV_FILE = 14;
  model::BWF_FILE = 14;
  model::HARDCUTS = 31;
  model::FADEINS = 88;
  model::FADEOUTS = 93;
  model::MAXCLIPGAIN = 4.5;
  model::MAXAUTOMATIONGAIN = -1.25;
  model::ALLFILESPACE = 734003200;
  model::SAMPLERATE = 48000;
  model::FRAMERATE = 25;
  model::PROJSTART = 48000LL * 36000;
  model::PROJENDE = 48000LL * (36000 + 1312);
  model::EDL_VERSION = "AES31 ADL 1.0";
  model::QUELLDATEINAME = "/home/editor/Projects/Feature/Reel 3/reel3_dialog.adl";
  model::SOURCEEDLNAME = "reel3_dialog";
  app::FILL_WINDOW();
}

}  // namespace

int main(int argc, char** argv) {
  // The platform must be set before QApplication is built. Pictures go to argv[1] or to
  // "screenshots".
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qapp(argc, argv);
  const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
  QDir().mkpath(dir);
  app::QtUiPort port;
  app::CREATE_WINDOWS();
  app::HAUPTPROGRAMM->quit_on_close = false;
  app::LABEL_DISABLED();
  app::HAUPTPROGRAMM->session_reset();
  app::HAUPTPROGRAMM->show();
  // shot is called before && ok, so every picture is still taken after a failure, and any failure
  // makes the exit code 1.
  bool ok = shot(dir + "/simple_face_empty.png");
  demo_session();
  ok = shot(dir + "/simple_face_loaded.png") && ok;
  // Each call switches the face: the first one opens the detail view, and the later one goes back
  // to the simple face for the done mark.
  app::HAUPTPROGRAMM->ChangeToSimpleGUIClick();
  ok = shot(dir + "/detail_view_info.png") && ok;
  app::HAUPTPROGRAMM->ShowPage("Track_seite");
  ok = shot(dir + "/detail_view_tracks.png") && ok;
  app::HAUPTPROGRAMM->ChangeToSimpleGUIClick();
  app::HAUPTPROGRAMM->CHECKEDLOGO(true);
  ok = shot(dir + "/done_mark.png") && ok;
  // the About box as aboutPrgClick fills it
  app::TAbout1* about = app::ABOUT1;
  about->Version->setText(QString("Build %1.%2.%3.%4 ").arg(model::V1).arg(model::V2).arg(model::V3).arg(model::V4));
  about->Copyright->setText(app::COPYRIGHT_NOTICE);
  about->show();
  QCoreApplication::processEvents();
  const bool about_ok = about->grab().save(dir + "/about_box.png", "PNG");
  std::printf("%s %s\n", about_ok ? "wrote" : "FAILED", qPrintable(dir + "/about_box.png"));
  ok = ok && about_ok;
  about->hide();
  app::DESTROY_WINDOWS();
  model::RESET_VARIABLEN();
  return ok ? 0 : 1;
}
