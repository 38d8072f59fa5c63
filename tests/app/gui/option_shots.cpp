// Saves pictures of the options dialog's tabs and of the detail view's
// pages with a loaded session (offscreen). Run by tools/options-screenshots.
#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTreeWidget>
#include <cstdio>

#include "app/app_start.h"
#include "app/core/options.h"
#include "app/core/options_logic.h"
#include "app/core/window_fill.h"
#include "app/hauptprogramm.h"
#include "app/pages_dlg.h"
#include "app/qt_ui_port.h"
#include "model/konstanten.h"
#include "model/listen.h"

namespace {

// Pending events are processed first so the widget has painted before it is grabbed. One line per
// file goes to stdout, "wrote" or "FAILED" with the path, so the calling script can see which
// picture went wrong.
bool save(QWidget* w, const QString& path) {
  QCoreApplication::processEvents();
  const bool ok = w->grab().save(path, "PNG");
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
  return ok;
}

// A session as a load leaves it: tracks with clips, fades and automation,
// markers and media files, two of them offline.
void demo_session() {
  // The model's globals are reset before the lists are built, so nothing from an earlier session
  // mixes into the demo.
  model::RESET_VARIABLEN();
  app::LABEL_DISABLED();
  const char* names[] = {"Dialog A", "Dialog B", "Atmo L", "Atmo R", "FX", "Music"};
  for (int i = 0; i < 6; ++i) {
    model::TRACKZEIGER t = nullptr;
    // t starts null and comes back from APPENDTRACK as the new track, whose fields are then filled
    // in.
    model::APPENDTRACK(model::ANFANGTRACKZEIGER, t);
    t->NAME = names[i];
    t->INDEX = i + 1;
    t->TYP = "AUDIO";
    t->FORMAT = i == 5 ? "stereo" : "mono";
    // Only the first four tracks are selected, so the pages show both selected and unselected
    // rows.
    t->SELECTED = i < 4;
    t->INID = i + 1;
    t->OUTID = 100 + i;
    t->OUTPUT = 1;
    for (int k = 0; k < 8; ++k) {
      model::EVENTZEIGER c = nullptr;
      model::APPENDCLIP(t->CLIPLISTE, c);
      c->NAME = std::string(names[i]) + " " + std::to_string(k + 1);
      // Positions are in samples at 48 kHz. Clip k of track i starts 36000 + 12k + i seconds in,
      // so track 0 clip 1 starts at 36012 s. Each clip lasts 9 s, which leaves a 3 s gap before
      // the next one.
      c->PLAYIN = 48000LL * (36000 + k * 12 + i);
      c->PLAYOUT = c->PLAYIN + 48000LL * 9;
      c->RECIN = 48000LL * 30;
      c->RECOUT = c->RECIN + 48000LL * 9;
      // Clips 0, 3 and 6 get no fade-in, and the other clips get 480 samples.
      c->FADEIN = k % 3 ? 480 : 0;
      c->FADEINSTAERKE = 30;
      c->FADEOUT = 960;
      c->FADEOUTKURVE = model::CURVE_DEFAULT2;
      c->FADEOUTSTAERKE = -20;
      c->GAIN = k % 2 ? "-3.5" : "0";
      c->PFAD = "/media/feature/reel3/sc12_take" + std::to_string(k + 1) + ".wav";
      // The clip count is kept by hand and reaches 48 for six tracks of eight clips.
      ++model::CLIPANZAHL;
    }
    for (int k = 0; k < 4; ++k) {
      model::GAINZEIGER g = nullptr;
      model::APPENDGAIN(t->GAINLISTE, g);
      g->POSITION = 48000LL * (36000 + k * 20);
      g->VALUE = std::to_string(-k * 2);
    }
    model::MUTEZEIGER m = nullptr;
    model::APPENDMUTE(t->MUTELISTE, m);
    m->POSITION = 48000LL * (36000 + 20);
    m->VALUE = "1";
  }
  for (int i = 0; i < 14; ++i) {
    model::MARKERZEIGER m = nullptr;
    model::APPENDMARKER(model::ANF_MARK_ZEIGER, m);
    m->INDEX = i + 1;
    m->MARKERID = 200 + i;
    // Markers 0, 4, 8 and 12 are cycles 5 s long, and the other markers have no length.
    m->TYP = i % 4 ? "marker" : "cycle";
    m->POSITION = 48000LL * (36000 + i * 37);
    m->LENGTH = i % 4 ? 0 : 48000LL * 5;
    // For example, i = 4 gives "Scene 13/2".
    m->NAME = "Scene " + std::to_string(12 + i / 3) + "/" + std::to_string(i % 3 + 1);
  }
  model::MARKERANZAHL = 14;
  for (int i = 0; i < 10; ++i) {
    model::AUDIOZEIGER a = nullptr;
    model::APPENDAUDIOFILE(model::ANFANG_DATEI_ZEIGER, a);
    a->PFAD = "/media/feature/reel3/sc12_take" + std::to_string(i + 1) + ".wav";
    a->ID = i + 1;
    // Files with IDs 9 and 10 are marked offline.
    a->OFFLINE = i >= 8;
    a->FORMAT = 1;
    a->RATE = 48000;
    a->BITS = 24;
    a->CHANNELS = 1;
    a->FILESIZE = 1400000LL * (i + 1);
    a->LENGTH = 48000LL * 40;
    a->TIMESTAMP = 48000LL * 36000;
    a->REFCOUNT = 6;
    a->set_meta().SCENE = "12";
    a->set_meta().TAKE = std::to_string(i + 1);
  }
  model::AUDIODATEIANZAHL = 10;
  // These counters are assigned to match the lists built above: 6 tracks, 10 files and 14 markers.
  model::TRACKANZAHL = 6;
  model::MONO_FILE = 10;
  model::WAV_FILE = 10;
  model::BWF_FILE = 10;
  model::SAMPLERATE = 48000;
  model::FRAMERATE = 25;
  model::PROJSTART = 48000LL * 36000;
  model::PROJENDE = 48000LL * (36000 + 1312);
  model::EDL_VERSION = "AES31 ADL 1.0";
  model::QUELLDATEINAME = "/home/editor/Projects/Feature/Reel 3/reel3_dialog.adl";
  model::SOURCEEDLNAME = "reel3_dialog";
  // The window is filled only after every global is set, so it shows the finished session.
  app::FILL_WINDOW();
}

}  // namespace

int main(int argc, char** argv) {
  // The platform must be set before QApplication is built, or it would not take effect.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qapp(argc, argv);
  // The output folder is the first argument, or "screenshots" if none is given, and it is created
  // if missing.
  const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
  QDir().mkpath(dir);
  app::QtUiPort port;
  app::CREATE_WINDOWS();
  app::HAUPTPROGRAMM->quit_on_close = false;
  app::OPTIONRESET();
  app::LABEL_DISABLED();
  app::HAUPTPROGRAMM->session_reset();
  app::HAUPTPROGRAMM->show();
  demo_session();
  bool ok = true;

  // The detail view's pages.
  app::HAUPTPROGRAMM->ChangeToSimpleGUIClick();
  for (const char* page : {"Info_Seite", "File_seite", "Track_seite", "Marker_seite"}) {
    app::HAUPTPROGRAMM->ShowPage(page);
    // save comes before && so that every page is still saved after one failure, while ok stays
    // false once any save fails.
    ok = save(app::HAUPTPROGRAMM, dir + "/detail_" + page + ".png") && ok;
  }

  // The options dialog, every tab in front once.
  app::TPagesDlg* dlg = app::PAGESDLG;
  // Every tab is made visible before the dialog is shown, so each one can be brought to the front
  // in turn.
  for (const char* t : app::OPTION_TAB_NAMES) app::SET_TAB_VISIBLE(t, true);
  dlg->show();
  for (const char* t : app::OPTION_TAB_NAMES) {
    app::SET_FRONT_TAB(t);
    ok = save(dlg, dir + "/options_" + t + ".png") && ok;
  }
  dlg->hide();
  app::DESTROY_WINDOWS();
  model::RESET_VARIABLEN();
  // The exit code is 1 if any picture failed to save.
  return ok ? 0 : 1;
}
