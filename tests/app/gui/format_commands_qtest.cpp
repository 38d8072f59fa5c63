// Open > AES31, Import > AES31 and Open > Pro Tools session through the
// main window's menu under the offscreen platform, with the real Qt port:
// the shared open dialog and the options dialog are answered by a script
// while they are up, the ADL and the PTX session are written by the test
// and name a WAV made by sox. Checks the track list, the File page, the
// summary memo, the caption and the status after the load; Cancel in the
// options dialog and in the open dialog leaving the window as it was; a
// dropped file loading without the open dialog; the done mark, the status
// bar and the box after saves that are done, fail or are refused.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <algorithm>
#include <deque>
#include <functional>

#include "app/app_start.h"
#include "app/core/options.h"
#include "app/core/session_log.h"
#include "app/core/window_fill.h"
#include "app/hauptprogramm.h"
#include "app/image_button.h"
#include "app/log_window.h"
#include "app/pages_dlg.h"
#include "app/qt_ui_port.h"
#include "formats/protools/ptx_read.h"
#include "formats/protools/ptx_write.h"
#include "model/konstanten.h"
#include "formats/protools/pt5_builder.h"
#include "model/listen.h"
#include "support/media_tools.h"
#include "support/permission_denied.h"
#include "support/temp_dir.h"

using app::HAUPTPROGRAMM;
using app::PAGESDLG;

namespace {

// The real port with its message boxes answered by their default button
// (and recorded), so a question can never block the test.
class ScriptedQtPort : public app::QtUiPort {
 public:
  std::vector<std::string> boxes;
  std::deque<model::Answer> answers;  // given before the default buttons
  std::vector<std::string> panel0;     // every text of status panel 0
  std::function<void(const std::string&)> on_status;  // told each text of panel 0
  std::function<void()> on_ask;                       // told before each box
  void status(int panel, const std::string& text) override {
    app::QtUiPort::status(panel, text);
    if (panel != 0) return;
    panel0.push_back(text);
    if (on_status) on_status(text);
  }
  model::Answer ask(model::MsgKind kind, const std::string& text, const std::string&) override {
    if (on_ask) on_ask();
    boxes.push_back(text);
    if (!answers.empty()) {
      const model::Answer a = answers.front();
      answers.pop_front();
      return a;
    }
    return model::default_answer(kind);
  }
};

// A CMX list whose one edit plays 3 s of source in 2 s: the load collects
// a message about it.
const char* const kResamplingCmx =
    "TITLE: Cue 7\r\nFCM: NON-DROP FRAME\r\n\r\n"
    "001  AX       A     C        00:00:00:00 00:00:03:00 00:00:00:00 00:00:02:00\r\n"
    "* FROM CLIP NAME: take.wav\r\n";

// Answers the modal windows as they come up, one step per window.
class DialogScript : public QObject {
 public:
  using Step = std::function<bool(QWidget* modal)>;  // true: step done
  std::deque<Step> steps;
  QStringList seen;  // object names of the modal windows met, in order

  DialogScript() {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    timer_.start();
  }

 private:
  void tick() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || modal == last_) return;
    if (steps.empty()) return;
    seen << modal->objectName();
    last_ = modal;
    Step step = steps.front();
    steps.pop_front();
    // The step runs outside the timer's own slot, once the window is up.
    QTimer::singleShot(0, modal, [this, step, modal] {
      step(modal);
      last_ = nullptr;
    });
  }
  QTimer timer_;
  QWidget* last_ = nullptr;
};

QStringList visible_tabs(QTabWidget* t) {
  QStringList out;
  for (int i = 0; i < t->count(); ++i)
    if (t->isTabVisible(i)) out << t->widget(i)->objectName();
  return out;
}

QStringList column(QTreeWidget* list, int col) {
  QStringList out;
  for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(col);
  return out;
}

std::string adl_line(int level, const std::string& text) {
  return std::string(static_cast<std::size_t>(level) * 3, ' ') + text + "\r\n";
}

// An ADL of two tracks with one clip each, both from wav.
std::string two_track_adl(const std::string& wav) {
  std::string s;
  s += adl_line(0, "<ADL>");
  s += adl_line(1, "<VERSION>");
  s += adl_line(2, "(ADL_ID)            \"06,64,43,52,01,01,01,04,01,02,03,04,\"");
  s += adl_line(2, "(VER_ADL_VERSION)   01.01.00.00.03");
  s += adl_line(2, "(VER_CREATOR)       \"Quarvelintor\"");
  s += adl_line(1, "</VERSION>");
  s += adl_line(1, "<PROJECT>");
  s += adl_line(2, "(PROJ_TITLE)        \"Reel 9\"");
  s += adl_line(1, "</PROJECT>");
  s += adl_line(1, "<SEQUENCE>");
  s += adl_line(2, "(SEQ_SAMPLE_RATE)   S48000");
  s += adl_line(2, "(SEQ_FRAME_RATE)    25");
  s += adl_line(2, "(SEQ_ADL_LEVEL)     1");
  s += adl_line(2, "(SEQ_DEST_START)    00.00.00.00/0000");
  s += adl_line(1, "</SEQUENCE>");
  s += adl_line(1, "<SYSTEM>");
  s += adl_line(2, "(SYS_SRC_OFFSET)    00.00.00.00/0000");
  s += adl_line(2, "(SYS_BIT_DEPTH)     24");
  s += adl_line(1, "</SYSTEM>");
  s += adl_line(1, "<TRACKLIST>");
  s += adl_line(2, "(Track)   1   \"Dialog\"");
  s += adl_line(2, "(Track)   2   \"Atmo\"");
  s += adl_line(1, "</TRACKLIST>");
  s += adl_line(1, "<SOURCE_INDEX>");
  const std::string name = wav.substr(wav.rfind('/') + 1);
  s += adl_line(2, "(Index)  0001  (F)  \"URL:file://localhost/" + wav + "\"  _  ");
  s += adl_line(2, "  00.00.00.00/0000  _  \"" + name + "\"  N");
  s += adl_line(1, "</SOURCE_INDEX>");
  s += adl_line(1, "<EVENT_LIST>");
  s += adl_line(2, "(Entry)  1  (Cut)  I  1  1  1  00.00.00.00/0000  00.00.01.00/0000  00.00.02.00/0000  _");
  s += adl_line(2, "(Entry)  2  (Cut)  I  1  1  2  00.00.01.00/0000  00.00.03.00/0000  00.00.04.00/0000  _");
  s += adl_line(1, "</EVENT_LIST>");
  s += adl_line(0, "</ADL>");
  return s;
}

// The same ADL with one marker in its cue list.
std::string two_track_adl_with_cue(const std::string& wav) {
  std::string s = two_track_adl(wav);
  const std::string end = adl_line(0, "</ADL>");
  s.erase(s.size() - end.size());
  s += adl_line(1, "<NUENDO_CUELIST>");
  s += adl_line(2, "00.00.05.00/0000   \"cue\"");
  s += adl_line(1, "</NUENDO_CUELIST>");
  return s + end;
}

// A PTX session of two mono tracks and the one file, as our writer makes it.
std::string two_track_ptx(const std::string& wav) {
  model::RESET_VARIABLEN();
  model::SAMPLERATE = 48000;
  model::FRAMERATE = 25;
  model::PROJECT_BITRATE = 24;
  for (const char* name : {"Dialog", "Atmo"}) {
    model::TRACKZEIGER t = nullptr;
    model::APPENDTRACK(model::ANFANGTRACKZEIGER, t);
    t->NAME = name;
    t->TYP = "AUDIO";
    t->FORMAT = "mono";
  }
  model::SAVEZEIGER f = nullptr;
  model::APPENDAUDIOFILE(model::ANF_SAVE_ZEIGER, f);
  f->PFAD = wav;
  f->TYP = "AUDIO";
  f->RATE = 48000;
  f->CHANNELS = 1;
  f->BITS = 24;
  f->LENGTH = 6 * 48000;
  model::SAVEDAUDIODATEIEN = 1;
  std::string image = protools::SAVE_PTX().image.value_or("");
  model::RESET_VARIABLEN();
  return image;
}

// A Nuendo XML track archive of two mono tracks with one clip each, both
// from wav, in the shape other programs export it (ID before class, LF).
std::string two_track_xml(const std::string& wav) {
  const std::size_t slash = wav.rfind('/');
  std::string s =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<tracklist2>\n"
      "<obj ID=\"1\" class=\"PArrangeSetup\" name=\"Setup\">\n<float value=\"48000\" name=\"SampleRate\"/>\n"
      "<int value=\"24\" name=\"SampleSize\"/>\n<int value=\"3\" name=\"FrameType\"/>\n</obj>\n"
      "<list type=\"obj\" name=\"track\">\n";
  const char* const names[] = {"Dialog", "Atmo"};
  for (int k = 0; k < 2; ++k) {
    const std::string id = std::to_string(10 * (k + 1));
    s += "<obj ID=\"" + id + "1\" class=\"MAudioTrackEvent\">\n<obj ID=\"" + id +
         "2\" class=\"MListNode\" name=\"Node\">\n<string value=\"" + names[k] +
         "\" name=\"Name\" wide=\"true\"/>\n<list type=\"obj\" name=\"Events\">\n<obj ID=\"" + id +
         "3\" class=\"MAudioEvent\">\n<float value=\"" + std::to_string(k) +
         "\" name=\"Start\"/>\n<float value=\"48000\" name=\"Length\"/>\n";
    if (k == 0)
      s += "<obj ID=\"5\" class=\"PAudioClip\">\n<obj ID=\"6\" class=\"FNPath\" name=\"Path\">\n"
           "<string value=\"" + wav.substr(slash + 1) + "\" name=\"Name\" wide=\"true\"/>\n<string value=\"" +
           wav.substr(0, slash + 1) + "\" name=\"Path\" wide=\"true\"/>\n</obj>\n</obj>\n";
    else
      s += "<obj ID=\"5\" name=\"AudioClip\"/>\n";
    s += "</obj>\n</list>\n</obj>\n<obj ID=\"" + id + "4\" class=\"MAudioTrack\" name=\"Track Device\">\n"
         "<member name=\"DeviceAttributes\">\n<int value=\"1\" name=\"Type\"/>\n</member>\n</obj>\n</obj>\n";
  }
  return s + "</list>\n</tracklist2>\n";
}

}  // namespace

class FormatCommandsTest : public QObject {
  Q_OBJECT

  QTemporaryDir home;
  ScriptedQtPort* port = nullptr;
  testing_support::TempDir* media = nullptr;
  std::string adl;
  std::string wav;
  std::string ptx;
  std::string xml;

  app::THauptprogramm* w() { return HAUPTPROGRAMM; }

  // Chooses path in the shared open dialog, checking that it is the one
  // set up for the AES31 files.
  DialogScript::Step choose_file(const std::string& path, QString* title, QStringList* filters) {
    return [path, title, filters](QWidget* modal) {
      auto* d = qobject_cast<QFileDialog*>(modal);
      if (!d) return false;
      *title = d->windowTitle();
      *filters = d->nameFilters();
      // Typed into the name field as a user would: the dialog's file list
      // is filled in the background, so selecting in it may come too late.
      auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
      if (!edit) return false;
      edit->setText(QString::fromStdString(path));
      static_cast<QDialog*>(d)->accept();
      return true;
    };
  }

  // Presses OK or Cancel of the options dialog after noting its tabs.
  DialogScript::Step options(bool ok, QStringList* tabs, QString* front, QString* caption) {
    return [ok, tabs, front, caption](QWidget* modal) {
      if (modal != PAGESDLG) return false;
      *tabs = visible_tabs(PAGESDLG->OptionPanel);
      *front = PAGESDLG->OptionPanel->currentWidget()->objectName();
      *caption = PAGESDLG->windowTitle();
      (ok ? PAGESDLG->OKBtn : PAGESDLG->CancelBtn)->click();
      return true;
    };
  }

  // What the dialogs of one Open or Import through the menu showed, with
  // the file chosen and the options dialog left by OK or Cancel.
  struct Shown {
    QStringList seen, filters, tabs;
    QString title, front, caption;
  };
  Shown run_load(const char* action, const std::string& file, bool ok) {
    DialogScript script;
    Shown s;
    script.steps = {choose_file(file, &s.title, &s.filters), options(ok, &s.tabs, &s.front, &s.caption)};
    w()->Action(action)->trigger();
    s.seen = script.seen;
    return s;
  }

 private slots:
  void initTestCase() {
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("XDG_STATE_HOME", home.filePath("state").toUtf8());
    media = new testing_support::TempDir;
    wav = media->file("take 1.wav");
    QVERIFY2(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "1", wav, "synth", "6", "sine", "440"}),
             "sox is needed");
    adl = media->file("reel9.adl");
    testing_support::write_file(adl, two_track_adl(wav));
    ptx = media->file("reel9.ptx");
    testing_support::write_file(ptx, two_track_ptx(wav));
    xml = media->file("reel9.xml");
    testing_support::write_file(xml, two_track_xml(wav));
    port = new ScriptedQtPort;
  }

  void cleanupTestCase() {
    delete port;  // installs the silent port again
    delete media;
  }

  void init() {
    model::RESET_VARIABLEN();
    model::TEMPDIR = home.path().toStdString() + "/";
    port->boxes.clear();
    port->answers.clear();
    port->panel0.clear();
    port->on_status = nullptr;
    port->on_ask = nullptr;
    app::CREATE_WINDOWS();
    w()->quit_on_close = false;
    app::OPTIONRESET();
    app::LABEL_DISABLED();
    w()->session_reset();
    w()->show();
    QVERIFY(QTest::qWaitForWindowActive(w()));
  }

  void cleanup() {
    app::DESTROY_WINDOWS();
    model::RESET_VARIABLEN();
  }

  void openAes31ThroughTheMenuFillsTheWindow() {
    DialogScript script;
    QString title, tabs_front, caption;
    QStringList filters, tabs;
    script.steps = {choose_file(adl, &title, &filters), options(true, &tabs, &tabs_front, &caption)};
    w()->Action("LoadAES311")->trigger();

    QCOMPARE(script.seen, (QStringList{"OPEN_DIALOG", PAGESDLG->objectName()}));
    QCOMPARE(title, QString("Open AES31 EDLs"));
    QVERIFY2(!filters.isEmpty() && filters.front().contains("*.adl"), qPrintable(filters.join(";;")));
    QCOMPARE(caption, QString("Set options to load EDL"));
    tabs.sort();
    QCOMPARE(tabs, (QStringList{"Load_Options", "opt_AES31"}));
    QCOMPARE(tabs_front, QString("Load_Options"));
    // The format tab is hidden again once the dialog has closed.
    QVERIFY(!visible_tabs(PAGESDLG->OptionPanel).contains("opt_AES31"));

    QVERIFY2(port->boxes.empty(), port->boxes.empty() ? "" : port->boxes.front().c_str());
    QCOMPARE(model::EDL_IS_LOADED, uint8_t(1));
    QCOMPARE(w()->Track_liste->topLevelItemCount(), 2);
    const QStringList names = column(w()->Track_liste, 1) + column(w()->Track_liste, 0);
    QVERIFY2(names.contains("Dialog") && names.contains("Atmo"), qPrintable(names.join(",")));
    QCOMPARE(w()->file_online->topLevelItemCount(), 1);
    QStringList file_row;
    for (int c = 0; c < w()->file_online->columnCount(); ++c) file_row << w()->file_online->topLevelItem(0)->text(c);
    QVERIFY2(file_row.join("|").contains("take 1.wav"), qPrintable(file_row.join("|")));

    const QString memo = w()->InfoGUI->toPlainText();
    for (const char* line : {"Tracks: 2", "Clips: 2", "Audiofiles online: 1", "Audiofiles offline: 0"})
      QVERIFY2(memo.contains(line), qPrintable(memo));
    QCOMPARE(w()->windowTitle(), QString("Quarvelintor7 .. reel9.adl"));
    QCOMPARE(port->app_title(), std::string("Quarvelintor reel9.adl"));
    QCOMPARE(w()->panel_text(2), QString("loaded!"));
    QCOMPARE(w()->panel_text(0), QString::fromStdString("... " + adl + " is loaded"));
    QVERIFY(w()->WindowEnabled());
    QVERIFY(!w()->command_running());
  }

  void cancelInTheOptionsDialogLeavesTheWindowAsItWas() {
    const QString before = w()->windowTitle();
    DialogScript script;
    QString title, front, caption;
    QStringList filters, tabs;
    script.steps = {choose_file(adl, &title, &filters), options(false, &tabs, &front, &caption)};
    w()->Action("LoadAES311")->trigger();
    QCOMPARE(script.seen.size(), 2);
    QCOMPARE(model::EDL_IS_LOADED, uint8_t(0));
    QCOMPARE(model::TRACKANZAHL, 0);
    QCOMPARE(w()->Track_liste->topLevelItemCount(), 0);
    QCOMPARE(w()->windowTitle(), before);
    QVERIFY(w()->WindowEnabled());
  }

  void cancelInTheOpenDialogAsksNothingMore() {
    DialogScript script;
    script.steps = {[](QWidget* modal) {
      auto* d = qobject_cast<QFileDialog*>(modal);
      if (d) d->reject();
      return d != nullptr;
    }};
    w()->Action("LoadAES311")->trigger();
    QCOMPARE(script.seen, QStringList{"OPEN_DIALOG"});
    QCOMPARE(model::EDL_IS_LOADED, uint8_t(0));
    QCOMPARE(model::TRACKANZAHL, 0);
  }

  // Open > Pro Tools 5 session: the scripted dialogs, no format tab, the
  // two tracks of the file in the track list and the WAV online.
  void openProTools5SessionThroughTheMenuFillsTheWindow() {
    testing_support::Pt5Builder b;
    const std::size_t slash = wav.rfind('/');
    b.files = {{wav.substr(0, slash + 1), wav.substr(slash + 1, wav.size() - slash - 5), "wav"}};
    b.regions = {{0, "take", 0, 48000}};
    b.tracks.resize(2);
    b.tracks[0].name = "Dialog";
    b.tracks[1].name = "Atmo";
    b.tracks[0].entries = {testing_support::Pt5Builder::region(1, 0, 48000)};
    b.tracks[1].entries = {testing_support::Pt5Builder::region(1, 48000, 96000)};
    const std::string pt5 = media->write("scene.pt5", b.bytes());

    DialogScript script;
    QString title, front, caption;
    QStringList filters, tabs;
    script.steps = {choose_file(pt5, &title, &filters), options(true, &tabs, &front, &caption)};
    w()->Action("ProTools5Session1")->trigger();
    QCOMPARE(script.seen, (QStringList{"OPEN_DIALOG", PAGESDLG->objectName()}));
    QCOMPARE(title, QString("Open ProTools 5 Sessions"));
    QVERIFY2(!filters.isEmpty() && filters.front().contains("*.pt5"), qPrintable(filters.join(";;")));
    QCOMPARE(caption, QString("Set options to load Session"));
    QCOMPARE(tabs, QStringList{"Load_Options"});
    QCOMPARE(model::EDL_IS_LOADED, uint8_t(1));
    QCOMPARE(w()->Track_liste->topLevelItemCount(), 2);
    const QStringList names = column(w()->Track_liste, 1) + column(w()->Track_liste, 0);
    QVERIFY2(names.contains("Dialog") && names.contains("Atmo"), qPrintable(names.join(",")));
    QCOMPARE(w()->file_online->topLevelItemCount(), 1);
    QCOMPARE(w()->windowTitle(), QString("Quarvelintor7 .. scene.pt5"));
    QCOMPARE(w()->panel_text(2), QString("loaded!"));
    QVERIFY(w()->WindowEnabled());
  }

  void importAes31AddsToTheLoadedSession() {
    run_load("LoadAES311", adl, true);
    QCOMPARE(w()->Track_liste->topLevelItemCount(), 2);
    DialogScript script;
    QString title, front, caption;
    QStringList filters, tabs;
    script.steps = {choose_file(adl, &title, &filters), options(true, &tabs, &front, &caption)};
    w()->Action("ImportAES31")->trigger();
    QCOMPARE(script.seen.size(), 2);
    QCOMPARE(title, QString("improt AES31 EDLs"));
    tabs.sort();
    QCOMPARE(tabs, (QStringList{"Load_Options", "opt_AES31"}));
    // The imported tracks come after the loaded ones; the one file is
    // known already.
    QCOMPARE(w()->Track_liste->topLevelItemCount(), 4);
    QCOMPARE(w()->InfoGUI->toPlainText().contains("Tracks: 4"), true);
    QCOMPARE(w()->panel_text(0), QString::fromStdString("... " + adl + " is imported"));
  }

  // OK in the rate chooser.
  static bool rates_ok(QWidget* modal) {
    auto* ok = modal->findChild<QPushButton*>("OKBtn");
    if (modal == PAGESDLG || !ok) return false;
    ok->click();
    return true;
  }

  // Drops the CMX list on the window and answers the options dialog and the
  // rate chooser.
  void load_cmx(const std::string& file) {
    DialogScript script;
    QString front, caption;
    QStringList tabs;
    script.steps = {options(true, &tabs, &front, &caption), rates_ok};
    w()->FormDropFiles({QString::fromStdString(file)});
    QCOMPARE(script.seen.size(), 2);
  }

  void theMessagesOfACmxLoadReachTheLogWindow() {
    app::CREATE_LOG_WINDOW();
    const std::string cmx = media->write("cue7.edl", kResamplingCmx);
    load_cmx(cmx);
    QCOMPARE(model::EDL_IS_LOADED, uint8_t(1));
    w()->call("showlog1Click", w());
    QVERIFY(app::LOGWINDOW->isVisible());
    const QString memo = app::LOGWINDOW->LogText()->toPlainText();
    QVERIFY2(memo.contains("logfile for file: " + QString::fromStdString(cmx)), qPrintable(memo));
    QVERIFY2(memo.contains("Cue 7"), qPrintable(memo));
    QVERIFY2(memo.contains("Loading: Resampling in Track"), qPrintable(memo));
    QVERIFY2(memo.contains("end of logfile."), qPrintable(memo));
  }

  void saveLogOfTheToolsPopupWritesTheReport() {
    load_cmx(media->write("cue7.edl", kResamplingCmx));
    std::vector<std::string> opened;
    w()->open_document = [&opened](const std::string& what) {
      opened.push_back(what);
      return true;
    };
    const std::string report = media->file("cue7 report.log");
    DialogScript script;
    QString title;
    QStringList filters;
    script.steps = {choose_file(report, &title, &filters)};
    QAction* save_log = w()->Action("SaveLog");
    QVERIFY(save_log && save_log->isEnabled());
    save_log->trigger();
    QCOMPARE(script.seen, QStringList{w()->Save_Dialog->objectName()});
    QCOMPARE(title, QString("Save as Log file"));
    QVERIFY(QFileInfo::exists(QString::fromStdString(report)));
    QCOMPARE(opened, std::vector<std::string>{report});
  }

  void exitWithNothingRunningAsksNothing() {
    QVERIFY(w()->isVisible());
    w()->Action("Exit1")->trigger();
    QVERIFY2(port->boxes.empty(), port->boxes.empty() ? "" : port->boxes.front().c_str());
    QVERIFY(!w()->isVisible());
    QCOMPARE(w()->settings_writes(), 1);
  }

  void aFileNamedAtStartUpIsLoaded() {
    QCOMPARE(app::START_FILE_ARGUMENTS({"quarvelintor", "--screenshot", "a.png", "-style", "cue7.edl"}),
             std::vector<std::string>{"cue7.edl"});
    const std::string cmx = media->write("cue7.edl", kResamplingCmx);
    DialogScript script;
    QString front, caption;
    QStringList tabs;
    script.steps = {options(true, &tabs, &front, &caption), rates_ok};
    app::OPEN_START_FILES({cmx});
    QTRY_COMPARE(model::EDL_IS_LOADED, uint8_t(1));
    QCOMPARE(model::QUELLDATEINAME, cmx);
    QCOMPARE(w()->windowTitle(), QString("Quarvelintor7 .. cue7.edl"));
  }

  void aDroppedFileLoadsWithoutTheOpenDialog() {
    DialogScript script;
    QString front, caption;
    QStringList tabs;
    script.steps = {options(true, &tabs, &front, &caption)};
    // The drop table sends no ".adl" anywhere; the load is started as a
    // drop would start it, with the dropped file's name kept.
    w()->FormDropFiles({QString::fromStdString(adl)});
    QCOMPARE(w()->OpenDialogFileName(), adl);
    QVERIFY(w()->RUN_COMMAND([&] {
      model::DRAGNDROP = true;
      w()->call("LoadAES311Click", w());
    }));
    QCOMPARE(script.seen, QStringList{PAGESDLG->objectName()});
    QCOMPARE(w()->Track_liste->topLevelItemCount(), 2);
    QVERIFY(!model::DRAGNDROP);
  }

  void openPtxThroughTheMenuFillsTheWindow() {
    const Shown shown = run_load("LoadPTX", ptx, true);
    QCOMPARE(shown.seen, (QStringList{"OPEN_DIALOG", PAGESDLG->objectName()}));
    QCOMPARE(shown.title, QString("Open ProTools PTX Sessions"));
    QVERIFY2(!shown.filters.isEmpty() && shown.filters.front().contains("*.ptx"), qPrintable(shown.filters.join(";;")));
    QCOMPARE(shown.caption, QString("Set options to load Session"));
    QCOMPARE(shown.tabs, QStringList{"Load_Options"});
    QVERIFY2(port->boxes.empty(), port->boxes.empty() ? "" : port->boxes.front().c_str());
    // The two tracks and the track of the written bus.
    QCOMPARE(w()->Track_liste->topLevelItemCount(), 3);
    const QStringList names = column(w()->Track_liste, 1) + column(w()->Track_liste, 0);
    QVERIFY2(names.contains("Dialog") && names.contains("Atmo") && names.contains("BUS"), qPrintable(names.join(",")));
    QCOMPARE(w()->file_online->topLevelItemCount(), 1);
    QCOMPARE(w()->windowTitle(), QString("Quarvelintor7 .. reel9.ptx"));
    QCOMPARE(w()->panel_text(2), QString("loaded!"));
    QVERIFY(w()->WindowEnabled());
  }

  void aDroppedPtxSkipsTheOpenDialogButNotTheOptions() {
    DialogScript script;
    QString front, caption;
    QStringList tabs;
    script.steps = {options(true, &tabs, &front, &caption)};
    w()->FormDropFiles({QString::fromStdString(ptx)});
    QCOMPARE(script.seen, QStringList{PAGESDLG->objectName()});
    QCOMPARE(caption, QString("Set options to load Session"));
    QCOMPARE(w()->Track_liste->topLevelItemCount(), 3);
    QCOMPARE(w()->panel_text(2), QString("loaded!"));
    QVERIFY(!model::DRAGNDROP);
  }

  void cancelInThePtxOptionsLeavesTheLoadedSession() {
    run_load("LoadAES311", adl, true);
    QCOMPARE(w()->Track_liste->topLevelItemCount(), 2);
    const QString before = w()->windowTitle();
    port->answers = {model::Answer::Yes};  // "Load new EDL?"
    QCOMPARE(run_load("LoadPTX", ptx, false).seen.size(), 2);
    QCOMPARE(model::QUELLDATEINAME, adl);
    QCOMPARE(w()->Track_liste->topLevelItemCount(), 2);
    QCOMPARE(w()->windowTitle(), before);
    QVERIFY(w()->WindowEnabled());
  }
  // A file the Open refuses leaves the loaded session, its window and its
  // caption as they were, with one box that says why.
  void aRefusedSessionKeepsTheLoadedOne_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("box");
    std::string noise(4096, '\0');
    uint32_t x = 2463534242u;  // a fixed xorshift run: the same bytes every time
    for (char& ch : noise) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      ch = static_cast<char>(x & 0xFF);
    }
    const std::string good = two_track_xml("/m/take 1.wav");
    QTest::newRow("PTX of random bytes") << "LoadPTX" << QByteArray::fromStdString(noise)
                                         << "Not a readable PTX session: ";
    QTest::newRow("Nuendo XML of random bytes")
        << "NuendoXMLTrackArchive1" << QByteArray::fromStdString(noise) << "force line content! ";
    QTest::newRow("Nuendo XML of another root")
        << "NuendoXMLTrackArchive1" << QByteArray("<?xml version=\"1.0\"?>\n<project>\n</project>\n")
        << "force line content! ";
    QTest::newRow("Nuendo XML cut before its root closes")
        << "NuendoXMLTrackArchive1" << QByteArray::fromStdString(good.substr(0, good.size() / 2))
        << "force line content! ";
  }
  void aRefusedSessionKeepsTheLoadedOne() {
    QFETCH(QString, action);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, box);
    run_load("LoadAES311", adl, true);
    QCOMPARE(w()->Track_liste->topLevelItemCount(), 2);
    const QString caption = w()->windowTitle();
    const int tracks = model::TRACKANZAHL;
    const std::string refused = media->write(action == "LoadPTX" ? "refused.ptx" : "refused.xml", bytes.toStdString());
    port->boxes.clear();
    port->answers = {model::Answer::Yes};  // "Load new EDL?"
    run_load(action.toUtf8().constData(), refused, true);
    QCOMPARE(port->boxes.size(), size_t{2});
    QCOMPARE(port->boxes[0], std::string("Load new EDL?"));
    QVERIFY2(port->boxes[1].find(box.toStdString()) != std::string::npos, port->boxes[1].c_str());
    QCOMPARE(model::QUELLDATEINAME, adl);
    QCOMPARE(model::TRACKANZAHL, tracks);
    QCOMPARE(model::EDL_IS_LOADED, uint8_t(1));
    QCOMPARE(w()->Track_liste->topLevelItemCount(), 2);
    QCOMPARE(w()->windowTitle(), caption);
    QVERIFY(w()->WindowEnabled());
  }

  // Ctrl+Backspace during a load. Pressed while the events are read, the
  // question comes before they are all read, and Yes ends the load there as
  // a cancel does: the window enabled, no completion, the caption of the
  // session before. Pressed once nothing of the load pumps any more (its
  // last status text), it is no question after the load: the session loads.
  void theCancelKeyDuringALoad_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("events");
    QTest::addColumn<QString>("press_at");  // the status text the key comes with
    QTest::addColumn<bool>("asked");
    QTest::newRow("CMX, while the edits are read") << "CMX" << 20000 << "2000" << true;
    QTest::newRow("Nuendo XML, while the events are read") << "Nuendo XML" << 20000 << "load event ID 4000" << true;
    QTest::newRow("CMX, after the last step") << "CMX" << 200 << " is loaded" << false;
    QTest::newRow("Nuendo XML, after the last step") << "Nuendo XML" << 200 << " is loaded" << false;
  }
  void theCancelKeyDuringALoad() {
    QFETCH(QString, format);
    QFETCH(int, events);
    QFETCH(QString, press_at);
    QFETCH(bool, asked);
    std::string list;
    std::string file;
    if (format == "CMX") {
      // Four tracks, one second of source per edit, edit after edit.
      list = "TITLE: Long\r\nFCM: NON-DROP FRAME\r\n\r\n";
      const auto tc = [](int s) {
        char t[32];  // room for any int, as the compiler counts
        std::snprintf(t, sizeof t, "%02d:%02d:%02d:00", s / 3600, s / 60 % 60, s % 60);
        return std::string(t);
      };
      for (int k = 0; k < events; ++k) {
        const int at = k / 4;
        list += std::to_string(k + 1) + "  AX       A" + std::to_string(k % 4 + 1) +
                "    C        00:00:00:00 00:00:01:00 " + tc(at) + " " + tc(at + 1) + "\r\n";
      }
      file = media->write("long.edl", list);
    } else {
      // One track of events one after another, ids from 1000.
      list = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<tracklist2>\n<list type=\"obj\" name=\"track\">\n"
             "<obj ID=\"11\" class=\"MAudioTrackEvent\">\n<obj ID=\"12\" class=\"MListNode\" name=\"Node\">\n"
             "<string value=\"Long\" name=\"Name\" wide=\"true\"/>\n<list type=\"obj\" name=\"Events\">\n";
      for (int k = 0; k < events; ++k)
        list += "<obj ID=\"" + std::to_string(1000 + k) + "\" class=\"MAudioEvent\">\n<float value=\"" +
                std::to_string(k) + "\" name=\"Start\"/>\n<float value=\"1\" name=\"Length\"/>\n</obj>\n";
      list += "</list>\n</obj>\n</obj>\n</list>\n</tracklist2>\n";
      file = media->write("long.xml", list);
    }
    run_load("LoadAES311", adl, true);
    const QString caption = w()->windowTitle();
    port->boxes.clear();
    port->panel0.clear();
    port->answers = {model::Answer::Yes};  // "Load new EDL?"
    if (asked) port->answers.push_back(model::Answer::Yes);  // the cancel
    const std::string key_text = press_at.toStdString();
    bool pressed = false;
    port->on_status = [&](const std::string& text) {
      if (pressed || text.find(key_text) == std::string::npos) return;
      pressed = true;
      QCoreApplication::postEvent(w(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::ControlModifier));
    };
    // How far the load had come when the question came.
    int clips_when_asked = -1;
    bool loaded_when_asked = false;
    port->on_ask = [&] {
      if (!pressed || clips_when_asked >= 0) return;
      clips_when_asked = model::CLIPANZAHL;
      for (const std::string& t : port->panel0)
        loaded_when_asked = loaded_when_asked || t.find(" is loaded") != std::string::npos;
    };
    DialogScript script;
    QString front, dialog_caption;
    QStringList tabs;
    script.steps = {options(true, &tabs, &front, &dialog_caption)};
    if (format == "CMX") script.steps.push_back(rates_ok);
    w()->FormDropFiles({QString::fromStdString(file)});
    QCoreApplication::processEvents();  // what the window's loop delivers next
    QVERIFY(pressed);
    QVERIFY(!w()->command_running());
    QVERIFY(w()->WindowEnabled());
    if (!asked) {
      // The offline questions of the reels may follow; the cancel question not.
      QVERIFY(std::find(port->boxes.begin(), port->boxes.end(), "Do you want cancel loading?") == port->boxes.end());
      QVERIFY(!model::BreakFlag);
      QVERIFY(w()->runner().last_end() == app::CommandRunner::End::Normal);
      QCOMPARE(w()->panel_text(2), QString("loaded!"));
      QVERIFY(w()->windowTitle() != caption);
      return;
    }
    QCOMPARE(port->boxes.size(), size_t{2});
    QCOMPARE(port->boxes[1], std::string("Do you want cancel loading?"));
    QVERIFY(!loaded_when_asked);
    QVERIFY2(clips_when_asked < events, qPrintable(QString::number(clips_when_asked)));
    QVERIFY(w()->runner().last_end() == app::CommandRunner::End::Cancelled);
    QVERIFY(model::CLIPANZAHL < events);
    QCOMPARE(w()->panel_text(0), QString("Loading is breaking!"));
    QVERIFY(w()->panel_text(2) != QString("loaded!"));
    // The reset had emptied the session: the window shows the empty one
    // whole, neither the name of the list before nor its counts.
    QCOMPARE(w()->windowTitle(), QString("Quarvelintor7"));
    QCOMPARE(model::CLIPANZAHL, 0);
    const QString memo = w()->InfoGUI->toPlainText();
    QVERIFY2(memo.contains("Clips: 0") && memo.contains("Tracks: 0"), qPrintable(memo));
  }

  // Open > Nuendo XML track archive: the scripted dialogs, no format tab,
  // the two tracks in the track list and the WAV online.
  void openNuendoXmlThroughTheMenuFillsTheWindow() {
    const Shown shown = run_load("NuendoXMLTrackArchive1", xml, true);
    QCOMPARE(shown.seen, (QStringList{"OPEN_DIALOG", PAGESDLG->objectName()}));
    QCOMPARE(shown.title, QString("Open Nuendo XML files"));
    QVERIFY2(!shown.filters.isEmpty() && shown.filters.front().contains("*.xml"), qPrintable(shown.filters.join(";;")));
    QCOMPARE(shown.caption, QString("Set options to load EDL"));
    QCOMPARE(shown.tabs, QStringList{"Load_Options"});
    QCOMPARE(model::EDL_IS_LOADED, uint8_t(1));
    QCOMPARE(w()->Track_liste->topLevelItemCount(), 2);
    const QStringList names = column(w()->Track_liste, 1) + column(w()->Track_liste, 0);
    QVERIFY2(names.contains("Dialog") && names.contains("Atmo"), qPrintable(names.join(",")));
    QCOMPARE(w()->file_online->topLevelItemCount(), 1);
    QCOMPARE(w()->windowTitle(), QString("Quarvelintor7 .. reel9.xml"));
    QCOMPARE(w()->panel_text(2), QString("loaded!"));
    QVERIFY(w()->WindowEnabled());
  }

  void aDroppedXmlSkipsTheOpenDialog() {
    DialogScript script;
    QString front, caption;
    QStringList tabs;
    script.steps = {options(true, &tabs, &front, &caption)};
    w()->FormDropFiles({QString::fromStdString(xml)});
    QCOMPARE(script.seen, QStringList{PAGESDLG->objectName()});
    QCOMPARE(caption, QString("Set options to load EDL"));
    QCOMPARE(w()->Track_liste->topLevelItemCount(), 2);
    QCOMPARE(w()->panel_text(2), QString("loaded!"));
    QVERIFY(!model::DRAGNDROP);
  }

  // A session log that cannot be made: the track lines stay in the log
  // window, one message tells of the log, and the session loads.
  void aLoadWithoutItsSessionLogKeepsTheLinesInTheWindow() {
    app::CREATE_LOG_WINDOW();
    model::TEMPDIR = home.path().toStdString() + "/missing/folder/";
    run_load("NuendoXMLTrackArchive1", xml, true);
    QCOMPARE(model::EDL_IS_LOADED, uint8_t(1));
    QCOMPARE(w()->Track_liste->topLevelItemCount(), 2);
    const std::string text = app::LOGTEXT().text();
    QVERIFY2(text.find("Dialog:\n") != std::string::npos && text.find("Atmo:\n") != std::string::npos, text.c_str());
    int told = 0;
    for (const std::string& m : model::LOGMESSAGES) told += m.rfind("session log: ", 0) == 0 ? 1 : 0;
    QCOMPARE(told, 1);
  }

  // Save > Nuendo XML track archive through the real dialogs: the options
  // dialog with the save tab, the save dialog, and the document written
  // with ".xml" put onto the chosen name. The marker import's two menu
  // items stay hidden.
  void saveNuendoXmlThroughTheMenuWritesTheDocument() {
    run_load("NuendoXMLTrackArchive1", xml, true);
    QCOMPARE(model::EDL_IS_LOADED, uint8_t(1));
    const std::string target = media->file("saved");
    DialogScript script;
    QStringList tabs, filters;
    QString front, caption, title;
    script.steps = {options(true, &tabs, &front, &caption), choose_file(target, &title, &filters)};
    port->answers = {model::Answer::Yes, model::Answer::Yes, model::Answer::Yes};
    w()->Action("SaveNuendoXMLTrackArchive1")->trigger();
    QCOMPARE(script.seen, (QStringList{PAGESDLG->objectName(), w()->Save_Dialog->objectName()}));
    QCOMPARE(caption, QString("Set options to save Steinberg XML Track Archive"));
    QCOMPARE(front, QString("Save_Options"));
    QCOMPARE(title, QString("Save as Steinberg XML"));
    QFile doc(QString::fromStdString(target + ".xml"));
    QVERIFY(doc.open(QIODevice::ReadOnly));
    const QByteArray bytes = doc.readAll();
    QVERIFY(bytes.startsWith("<?xml"));
    QVERIFY(bytes.contains("MAudioTrackEvent"));
    QVERIFY(w()->WindowEnabled());
    for (const char* item : {"LoadNuendoMarker1", "ImportNuendoArrangement"}) {
      QAction* a = w()->Action(item);
      QVERIFY2(a != nullptr, item);
      QVERIFY2(!a->isVisible() && !a->isEnabled(), item);
    }
  }

  // Save > Pro Tools session through the real dialogs: the options dialog
  // with the save tab only, the save dialog, the file written with ".ptx"
  // put onto the chosen name, and the done mark.
  void savePtxThroughTheMenuWritesTheFileAndShowsTheDoneMark() {
    run_load("LoadPTX", ptx, true);
    QCOMPARE(w()->Track_liste->topLevelItemCount(), 3);  // the written bus is a track
    const std::string target = media->file("resaved");
    DialogScript script;
    QStringList tabs, filters;
    QString front, caption, title;
    script.steps = {options(true, &tabs, &front, &caption), choose_file(target, &title, &filters)};
    port->answers = {model::Answer::Yes, model::Answer::Yes, model::Answer::Yes};
    QVERIFY(w()->WorkStatus->isHidden());
    w()->Action("SavePTXSession")->trigger();
    QCOMPARE(script.seen, (QStringList{PAGESDLG->objectName(), w()->Save_Dialog->objectName()}));
    QCOMPARE(caption, QString("Set options to save PTX Session"));
    QCOMPARE(front, QString("Save_Options"));
    QCOMPARE(tabs, QStringList{"Save_Options"});
    QCOMPARE(title, QString("Save as PTX session"));
    QVERIFY2(!filters.isEmpty() && filters.front().contains("*.ptx"), qPrintable(filters.join(";;")));
    QFile file(QString::fromStdString(target + ".ptx"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(protools::PTX_REFUSAL(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))),
             std::string());
    QVERIFY(!w()->WorkStatus->isHidden());
    QVERIFY(w()->panel_text(2).startsWith("Saved."));
    QVERIFY(w()->WindowEnabled());
  }

  // The done mark of a save is gone after the next load, which shows the
  // simple face; a click then changes nothing. A reset clears it too.
  void theNextLoadClearsTheDoneMark() {
    run_load("LoadPTX", ptx, true);
    DialogScript script;
    QStringList tabs, filters;
    QString front, caption, title;
    script.steps = {options(true, &tabs, &front, &caption), choose_file(media->file("marked"), &title, &filters)};
    port->answers = {model::Answer::Yes, model::Answer::Yes, model::Answer::Yes};
    w()->Action("SavePTXSession")->trigger();
    QVERIFY(!w()->WorkStatus->isHidden());

    port->answers = {model::Answer::Yes};  // "Load new EDL?"
    QCOMPARE(run_load("LoadAES311", adl, true).seen.size(), 2);
    QCOMPARE(model::QUELLDATEINAME, adl);
    QVERIFY(w()->WorkStatus->isHidden());
    QVERIFY(w()->SimplePanel->isVisible());
    QVERIFY(!w()->page_control->isVisible());
    const QSize loaded = w()->size();
    QTest::mouseClick(w()->centralWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QVERIFY(w()->SimplePanel->isVisible());
    QVERIFY(!w()->page_control->isVisible());
    QCOMPARE(w()->size(), loaded);

    w()->CHECKEDLOGO(true);
    model::RESET_VARIABLEN();
    QVERIFY(w()->WorkStatus->isHidden());
    QVERIFY(w()->SimplePanel->isVisible());
  }

  // The progress bar moves while a command runs and rests at 0 between
  // commands, whether the command loaded, saved or was cancelled.
  void theIdleProgressBarShowsZero() {
    QProgressBar* bar = w()->ProgressBar1();
    int highest = 0;
    const QMetaObject::Connection seen =
        connect(bar, &QProgressBar::valueChanged, bar, [&highest](int v) { highest = std::max(highest, v); });
    run_load("NuendoXMLTrackArchive1", xml, true);
    QCOMPARE(model::EDL_IS_LOADED, uint8_t(1));
    QVERIFY(highest > 0);
    QCOMPARE(bar->value(), 0);

    highest = 0;
    DialogScript script;
    QStringList tabs, filters;
    QString front, caption, title;
    script.steps = {options(true, &tabs, &front, &caption), choose_file(media->file("idle"), &title, &filters)};
    port->answers = {model::Answer::Yes, model::Answer::Yes, model::Answer::Yes};
    w()->Action("SaveNuendoXMLTrackArchive1")->trigger();
    QVERIFY(QFileInfo::exists(QString::fromStdString(media->file("idle.xml"))));
    QVERIFY(highest > 0);
    QCOMPARE(bar->value(), 0);

    bar->setValue(37);  // as a command cut short would leave it
    port->answers = {model::Answer::Yes};  // "Load new EDL?"
    run_load("LoadAES311", adl, false);
    QCOMPARE(bar->value(), 0);
    disconnect(seen);
  }

  // A save that fails after one that was done: the done mark goes (the
  // simple face comes back), the status bar says the save failed and why,
  // and the box names the fault in the system's words with the path. A
  // save refused in its options dialog after a done one takes the mark
  // away too.
  void aSaveThatWritesNothingLeavesNoDoneMark() {
    run_load("LoadAES311", adl, true);
    const auto save_aes31 = [this](const std::string& target, bool ok) {
      DialogScript script;
      QStringList tabs, filters;
      QString front, caption, title;
      script.steps = {options(ok, &tabs, &front, &caption)};
      if (ok) script.steps.push_back(choose_file(target, &title, &filters));
      port->answers = {model::Answer::Yes, model::Answer::Yes, model::Answer::Yes};
      w()->Action("SaveAES_1")->trigger();
    };
    save_aes31(media->file("done.adl"), true);
    QVERIFY(!w()->WorkStatus->isHidden());

    const std::string locked = media->file("locked");
    QVERIFY(QDir().mkpath(QString::fromStdString(locked)));
    const std::string target = locked + "/failed.adl";
    port->boxes.clear();
    {
      testing_support::PermissionDenied deny(locked, 0222);
      QVERIFY(deny.in_force());
      save_aes31(target, true);
    }
    QVERIFY(!QFileInfo::exists(QString::fromStdString(target)));
    QVERIFY(w()->WorkStatus->isHidden());
    QVERIFY(w()->SimplePanel->isVisible());
    QCOMPARE(w()->panel_text(2), QString("Save failed!"));
    QCOMPARE(w()->panel_text(0),
             QString::fromStdString("nothing saved: cannot create the file " + target + ": Permission denied"));
    QVERIFY(!port->boxes.empty());
    QCOMPARE(QString::fromStdString(port->boxes.back()),
             QString::fromStdString("Cannot create the file " + target + "\r\nIO-Error Nr 13: Permission denied"));
    QVERIFY(w()->WindowEnabled());

    save_aes31(media->file("done2.adl"), true);
    QVERIFY(!w()->WorkStatus->isHidden());
    save_aes31("", false);
    QVERIFY(w()->WorkStatus->isHidden());
    QVERIFY(w()->SimplePanel->isVisible());
    QCOMPARE(w()->panel_text(2), QString("Not saved."));

    // Without a done mark the face stays: the detail view after a refusal.
    w()->ChangeToSimpleGUIClick();
    QVERIFY(w()->page_control->isVisible());
    save_aes31("", false);
    QVERIFY(w()->page_control->isVisible());
    QVERIFY(!w()->SimplePanel->isVisible());
  }

  // Export > Marker to Samplitude VIP with a source that is no VIP (a WAV,
  // a RIFF file too): one box says why, nothing is written, and panel 0
  // does not stay at the step that never ran.
  void markerExportIntoAFileThatIsNoVipSaysWhy() {
    const std::string with_cue = media->write("cue.adl", two_track_adl_with_cue(wav));
    run_load("LoadAES311", with_cue, true);
    QCOMPARE(model::MARKERANZAHL, 1);
    port->boxes.clear();
    const std::string target = media->file("marked.vip");
    DialogScript script;
    QStringList tabs, filters, save_filters;
    QString front, caption, title, save_title;
    script.steps = {options(true, &tabs, &front, &caption), choose_file(wav, &title, &filters),
                    choose_file(target, &save_title, &save_filters)};
    w()->Action("MarkertoSamplitudeVIP1")->trigger();
    QCOMPARE(script.seen, (QStringList{PAGESDLG->objectName(), "OPEN_DIALOG", w()->Save_Dialog->objectName()}));
    QCOMPARE(title, QString("select a Samplitude VIP to export the marker"));
    QCOMPARE(port->boxes.size(), std::size_t(1));
    QVERIFY2(port->boxes[0].find(wav) == 0 && port->boxes[0].find("is not a Sequoia/Samplitude VIP!") !=
                                                   std::string::npos,
             port->boxes[0].c_str());
    QVERIFY(!QFileInfo::exists(QString::fromStdString(target)));
    QCOMPARE(w()->panel_text(0), QString::fromStdString("not a Samplitude VIP: " + wav));
    QVERIFY(w()->WorkStatus->isHidden());
    QVERIFY(w()->WindowEnabled());
  }
};

QTEST_MAIN(FormatCommandsTest)
#include "format_commands_qtest.moc"
