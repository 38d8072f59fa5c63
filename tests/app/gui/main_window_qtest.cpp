// The main window under the offscreen platform: every row of the dispatch
// table reaches its handler, the face sizes, the hover pictures, dropped
// files, the cancel key, the runner's rules, the window fill and the About
// box. Dialogs are answered by a scripted UI port or by a timer.
#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QtTest>
#include <deque>
#include <stdexcept>

#include "app/about.h"
#include "app/app_start.h"
#include "app/core/dispatch_table.h"
#include "app/core/face_table.h"
#include "app/core/session_log.h"
#include "app/core/frame_samples.h"
#include "app/core/window_fill.h"
#include "app/hauptprogramm.h"
#include "app/image_button.h"
#include "app/log_window.h"
#include "app/pictures/picture_names.h"
#include "app/pictures/pictures.h"
#include "app/sel_frames_samples.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/ui_port.h"

using app::HAUPTPROGRAMM;

namespace {

// Status texts go to the window; questions are answered from a script;
// pumping runs the event loop once, and a cancel applies in the frame of
// the running command only.
class ScriptPort : public model::UiPort {
 public:
  // Records one question put through the port as it was asked, so a test can check the kind, text
  // and caption of the box that would have shown.
  struct Box {
    model::MsgKind kind;
    std::string text, caption;
  };
  // Consumed front first by ask; once it is empty, each further question gets
  // model::default_answer for its kind, so a test pushes only the answers it cares about, before
  // the action that asks.
  std::deque<model::Answer> answers;
  // Every ask appends here, whether it was answered from the script or by default; tests clear it
  // before counting boxes.
  std::vector<Box> boxes;

  // Forwards to the window only while HAUPTPROGRAMM exists; text sent before CREATE_WINDOWS or
  // after DESTROY_WINDOWS is dropped.
  void status(int panel, const std::string& text) override {
    if (HAUPTPROGRAMM) HAUPTPROGRAMM->set_panel(panel, text);
  }
  // Like status: without a window the percentage is dropped.
  void progress(int percent) override {
    if (HAUPTPROGRAMM) HAUPTPROGRAMM->set_progress(percent);
  }
  // Runs pending events once, then gives true only when a command is running and the current
  // thread's event loop depth equals the depth the runner recorded; with no window, no running
  // command, or a call from inside a deeper nested loop such as a modal dialog, it gives false.
  bool pump() override {
    QCoreApplication::processEvents();
    if (!HAUPTPROGRAMM) return false;
    auto& r = HAUPTPROGRAMM->runner();
    return r.running() && QThread::currentThread()->loopLevel() == r.loop_level();
  }
  // Records the question first, so boxes also lists questions that fell back to the default
  // answer.
  model::Answer ask(model::MsgKind kind, const std::string& text, const std::string& caption) override {
    boxes.push_back({kind, text, caption});
    if (answers.empty()) return model::default_answer(kind);
    const model::Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  // Forwarded only while a window exists, like status and progress.
  void session_reset() override {
    if (HAUPTPROGRAMM) HAUPTPROGRAMM->session_reset();
  }
  // Each log text in call order, so tests can compare exact lines; the same text also goes to the
  // shared log display, which the log window shows.
  std::vector<std::string> log_lines;
  void log_text(const std::string& text) override {
    log_lines.push_back(text);
    app::LOGTEXT().add_display(text);
  }
};

// Linear search; used on handler_trace, which lists the names of the handlers run since the last
// clear_handler_trace.
bool contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// Adds the menu bar's hinted height to the table height and keeps the width; for example {400,
// 300} with a 25-pixel bar gives 400x325.
QSize face_size(app::FaceSize s) {
  const int menu = HAUPTPROGRAMM->menuBar()->sizeHint().height();
  return QSize(s.width, s.height + menu);
}

}  // namespace

// Private slots run as test functions; initTestCase and cleanupTestCase run once, init and cleanup
// around each test. Every test gets freshly created windows and a reset model, so window state and
// global flags from one test do not reach the next.
class MainWindowTest : public QObject {
  Q_OBJECT

  ScriptPort port;
  // Every target handed to open_document, in order; init replaces the window's opener with one
  // that records here and reports success.
  std::vector<std::string> opened;
  // Temporary directory that the XDG config and state variables point into, so settings the window
  // writes stay out of the user's own folders; it lives as long as the test object.
  QTemporaryDir home;

  // Null outside the span between init's CREATE_WINDOWS and cleanup's DESTROY_WINDOWS.
  app::THauptprogramm* w() { return HAUPTPROGRAMM; }

  // Handlers with a modal window or an effect on the program's run are
  // replaced by do-nothing ones; the trace still names them.
  void quiet_handlers() {
    // set_handler replaces a handler by name; the seven names here open the About box, other
    // windows or options, or end the program, any of which would block or stop the run.
    for (const char* h : {"aboutPrgClick", "BWF_VIEW1Click", "AudioFileSplitter1Click", "Exit1Click",
                          "ExitAppClick", "showlog1Click", "Options1Click"})
      w()->set_handler(h, [](QObject*) {});
  }

 private slots:
  // The environment must be set before any window reads settings, and the port installed before
  // init creates windows, so every status text, question and log line goes to ScriptPort.
  void initTestCase() {
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("XDG_STATE_HOME", home.filePath("state").toUtf8());
    model::set_ui(&port);
  }
  // port is a member and goes away with the test object, so the model must not keep pointing at
  // it.
  void cleanupTestCase() { model::set_ui(nullptr); }

  // Order matters: the model and the script are reset, then windows are built, closing is kept
  // from quitting the application, document opening is recorded, labels and session are reset, and
  // the window is shown and made active so window shortcuts fire. The trace is cleared last so
  // setup calls do not count as handlers run by the test.
  void init() {
    model::RESET_VARIABLEN();
    port.answers.clear();
    port.boxes.clear();
    opened.clear();
    app::CREATE_WINDOWS();
    w()->quit_on_close = false;
    w()->open_document = [this](const std::string& what) {
      opened.push_back(what);
      return true;
    };
    app::LABEL_DISABLED();
    w()->session_reset();
    w()->show();
    QVERIFY(QTest::qWaitForWindowActive(w()));
    w()->clear_handler_trace();
  }

  // Windows go first, then globals are reset again; SHOWERRORMESSAGES is set back because one test
  // turns it on.
  void cleanup() {
    app::DESTROY_WINDOWS();
    model::RESET_VARIABLEN();
    model::SHOWERRORMESSAGES = false;
  }

  // ---- dispatch -------------------------------------------------------------------

  void everyMenuAndPopupItemReachesItsHandler() {
    // Each menu and popup row must name an existing action whose text and shortcut equal the
    // table's caption and shortcut; rows with an empty runs entry are checked for these only.
    // Actions are enabled before triggering because many stay disabled until a session is loaded.
    quiet_handlers();
    int rows = 0;
    for (const app::DispatchRow& row : app::DISPATCH_TABLE()) {
      if (row.entry != app::Entry::MenuItem && row.entry != app::Entry::PopupItem) continue;
      QAction* a = w()->Action(row.name);
      QVERIFY2(a, row.name);
      QCOMPARE(a->text(), QString::fromUtf8(row.caption));
      QCOMPARE(a->shortcut(), QKeySequence(QString::fromUtf8(row.shortcut)));
      // An empty C string: its first character is the terminator.
      if (!*row.runs) continue;  // an item that runs nothing
      w()->clear_handler_trace();
      a->setEnabled(true);
      a->trigger();
      QVERIFY2(contains(w()->handler_trace(), row.runs), row.name);
      ++rows;
    }
    // Counts only rows that were triggered, so an empty or wrongly filtered table fails here.
    QVERIFY(rows > 50);
  }

  // Only menu rows with a non-empty shortcut; the first key combination of the table's sequence is
  // sent to the window as a real key press, which reaches the action only through its shortcut.
  void everyMenuShortcutReachesItsHandler() {
    quiet_handlers();
    for (const app::DispatchRow& row : app::DISPATCH_TABLE()) {
      if (row.entry != app::Entry::MenuItem || !*row.shortcut) continue;
      w()->Action(row.name)->setEnabled(true);
      w()->clear_handler_trace();
      // Qt 6 QKeySequence indexing gives a QKeyCombination, split below into key and modifiers for
      // keyClick.
      const QKeyCombination k = QKeySequence(QString::fromUtf8(row.shortcut))[0];
      QTest::keyClick(w(), k.key(), k.keyboardModifiers());
      QVERIFY2(contains(w()->handler_trace(), row.runs), row.shortcut);
      // the face switch must not stay in the way of the next key
      if (w()->page_control->isVisible()) w()->ChangeToSimpleGUIClick();
    }
  }

  // The tooltip is compared only when the row has a hint. The WorkStatus button is turned on with
  // CHECKEDLOGO before its click. A runs entry starting with "popup:" means the click opens the
  // popup named by the rest, for example "popup:X" gives Popup("X"); it is hidden again so an open
  // menu does not swallow the next click.
  void everyImageButtonReachesItsHandler() {
    quiet_handlers();
    for (const app::DispatchRow& row : app::DISPATCH_TABLE()) {
      if (row.entry != app::Entry::ImageButton) continue;
      app::ImageButton* img = w()->Image(row.name);
      QVERIFY2(img, row.name);
      if (*row.hint) QCOMPARE(img->toolTip(), QString::fromUtf8(row.hint));
      if (std::string(row.name) == "WorkStatus") w()->CHECKEDLOGO(true);
      img->setEnabled(true);
      w()->clear_handler_trace();
      QTest::mouseClick(img, Qt::LeftButton);
      const std::string runs = row.runs;
      // rfind at position 0 is a starts-with test; substr(6) drops the six prefix characters.
      if (runs.rfind("popup:", 0) == 0) {
        QMenu* popup = w()->Popup(runs.substr(6));
        QVERIFY2(popup && popup->isVisible(), row.name);
        popup->hide();
      } else {
        QVERIFY2(contains(w()->handler_trace(), runs), row.name);
      }
      if (w()->page_control->isVisible()) w()->ChangeToSimpleGUIClick();
    }
    // Across all the clicks, the only document opened is the one reached through the bk_Logo row.
    QCOMPARE(opened, std::vector<std::string>{"https://quarvelintor.example"});  // bk_Logo
  }

  // Handlers are not made quiet here, so each button's handler runs as registered; text and
  // tooltip must equal caption and hint even when those are empty.
  void pageButtonsReachTheirHandlers() {
    for (const app::DispatchRow& row : app::DISPATCH_TABLE()) {
      if (row.entry != app::Entry::Button) continue;
      auto* b = w()->findChild<QPushButton*>(row.name);
      QVERIFY2(b, row.name);
      QCOMPARE(b->text(), QString::fromUtf8(row.caption));
      QCOMPARE(b->toolTip(), QString::fromUtf8(row.hint));
      b->setEnabled(true);
      w()->clear_handler_trace();
      b->click();
      QVERIFY2(contains(w()->handler_trace(), row.runs), row.name);
    }
  }

  // For key rows the name is the key's text, such as "Ctrl+Backspace". A "cancel" row with no
  // command running still asks exactly one warning question with the break texts; a "page:" row
  // selects the page whose object name follows the prefix; any other row must put its runs name in
  // the trace.
  void keysOfTheKeyHandler() {
    quiet_handlers();
    for (const app::DispatchRow& row : app::DISPATCH_TABLE()) {
      if (row.entry != app::Entry::Key) continue;
      w()->clear_handler_trace();
      port.boxes.clear();
      const QKeyCombination k = QKeySequence(QString::fromUtf8(row.name))[0];
      QTest::keyClick(w(), k.key(), k.keyboardModifiers());
      const std::string runs = row.runs;
      if (runs == "cancel") {
        QCOMPARE(port.boxes.size(), size_t(1));
        QCOMPARE(port.boxes[0].text, std::string("Do you want cancel loading?"));
        QCOMPARE(port.boxes[0].caption, std::string("Break"));
        QVERIFY(port.boxes[0].kind == model::MsgKind::WarningQuestion);
      } else if (runs.rfind("page:", 0) == 0) {
        // the page changes also while the simple face shows
        QCOMPARE(w()->page_control->currentWidget()->objectName().toStdString(), runs.substr(5));
        // The face is not switched: the control stays hidden while its current page changes.
        QVERIFY(w()->page_control->isHidden());
      } else {
        QVERIFY2(contains(w()->handler_trace(), runs), row.name);
      }
    }
  }

  // Nothing is loaded before the key; Ctrl+Alt+Shift+F10 runs the log export handler, and
  // afterwards EDL_IS_LOADED is 1.
  void logExportKeyLeavesASessionLoaded() {
    QCOMPARE(int(model::EDL_IS_LOADED), 0);
    QTest::keyClick(w(), Qt::Key_F10, Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
    QVERIFY(contains(w()->handler_trace(), "exportlogfile1Click"));
    QCOMPARE(int(model::EDL_IS_LOADED), 1);
  }

  // Ctrl+Backspace is the cancel key and Shift+T is not a page key, so with one modifier more
  // neither asks a question nor leaves the Info page: keys are matched with their exact modifiers.
  void anExtraModifierIsAnotherKey() {
    QTest::keyClick(w(), Qt::Key_Backspace, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(port.boxes.empty());
    w()->ShowPage("Info_Seite");
    QTest::keyClick(w(), Qt::Key_T, Qt::ShiftModifier);
    QCOMPARE(w()->page_control->currentWidget(), w()->Info_Seite);
  }

  // Each row pairs a letter with the handler that Ctrl plus that letter runs when no edit has
  // focus.
  void editKeysStayWithAFocusedLineEdit_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("save");
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << "SaveCMX1Click";
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << "SaveAES_1Click";
    QTest::newRow("Ctrl+X") << int(Qt::Key_X) << "SaveNuendoXMLTrackArchive1Click";
  }
  // The save actions are enabled first, so only the focus decides the outcome: with the line edit
  // focused, Ctrl+C, Ctrl+A and Ctrl+X stay with the edit and no save runs; with the focus back on
  // the window, the same key runs the save.
  void editKeysStayWithAFocusedLineEdit() {
    QFETCH(int, key);
    QFETCH(QString, save);
    for (const char* a : {"SaveCMX1", "SaveAES_1", "SaveNuendoXMLTrackArchive1"}) w()->Action(a)->setEnabled(true);
    w()->ChangeToSimpleGUIClick();  // the detail view with the Info page
    w()->ShowPage("Info_Seite");
    // The field may be disabled while no session is loaded, and a disabled widget takes no focus.
    w()->ProjectOffset->setEnabled(true);
    w()->ProjectOffset->setFocus();
    // Focus arrives through the event loop; QTRY_VERIFY keeps processing events until the check
    // holds or the timeout ends.
    QTRY_VERIFY(w()->ProjectOffset->hasFocus());
    QTest::keyClick(w()->ProjectOffset, Qt::Key(key), Qt::ControlModifier);
    QVERIFY(!contains(w()->handler_trace(), save.toStdString()));
    // without the edit in focus the same key saves
    w()->ProjectOffset->clearFocus();
    w()->setFocus();
    QTest::keyClick(w(), Qt::Key(key), Qt::ControlModifier);
    QVERIFY(contains(w()->handler_trace(), save.toStdString()));
  }

  void pageKeysAreTextInAnEditableField() {
    w()->ChangeToSimpleGUIClick();  // the detail view with the Info page
    w()->ShowPage("Info_Seite");
    QLineEdit* field = w()->ProjectOffset;
    field->setEnabled(true);
    field->setReadOnly(false);
    field->setInputMask(QString());  // a free field, so the letter can be typed
    field->clear();
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    for (Qt::Key k : {Qt::Key_T, Qt::Key_F, Qt::Key_M, Qt::Key_I}) QTest::keyClick(field, k);
    QCOMPARE(w()->page_control->currentWidget(), w()->Info_Seite);
    QCOMPARE(field->text(), QString("tfmi"));
    // A read-only field takes no text: the key switches the page.
    field->setReadOnly(true);
    QTest::keyClick(field, Qt::Key_T);
    // T is the key for the track page.
    QCOMPARE(w()->page_control->currentWidget(), w()->Track_seite);
  }

  // ---- dropped files ----------------------------------------------------------------

  // A drag is taken only when the drop rule sends its first file somewhere.
  void aDragWhoseFirstFileGoesNowhereIsRefused_data() {
    // Only the first file's extension counts, upper case included; a matching file later in the
    // list does not make the drag acceptable, and a name with no extension is refused.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("taken");
    QTest::newRow("edl") << QStringList{"/m/list.edl"} << true;
    QTest::newRow("ptx first") << QStringList{"/m/a.PTX", "/m/b.txt"} << true;
    QTest::newRow("txt first") << QStringList{"/m/b.txt", "/m/a.ptx"} << false;
    QTest::newRow("no extension") << QStringList{"/m/folder"} << false;
  }
  // Events start out accepted, so the enter event is ignored before sending; isAccepted then shows
  // only the window's own decision.
  void aDragWhoseFirstFileGoesNowhereIsRefused() {
    QFETCH(QStringList, files);
    QFETCH(bool, taken);
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& f : files) urls << QUrl::fromLocalFile(f);
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QApplication::sendEvent(w(), &enter);
    QCOMPARE(enter.isAccepted(), taken);
  }

  // The three load handlers are replaced by ones that record whether DRAGNDROP was set and which
  // file name the open dialog would use. A drop of three files must run only the PTX load, with
  // DRAGNDROP set and the first file's path, and DRAGNDROP must be clear again afterwards.
  void aDropLoadsOnlyTheFirstFileWithoutADialog() {
    std::vector<std::string> loads;
    for (const char* h : {"LoadPTXClick", "NuendoXMLTrackArchive1Click", "LoadCMXEDLs1Click"})
      w()->set_handler(h, [&loads, h](QObject*) {
        loads.push_back(std::string(h) + (model::DRAGNDROP ? " dropped " : " asked ") +
                        HAUPTPROGRAMM->OpenDialogFileName());
      });
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile("/media/a.PTX"), QUrl::fromLocalFile("/media/b.edl"),
                  QUrl::fromLocalFile("/media/c.xml")});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // The enter event goes first, as in a real drag, and must be taken before the drop is sent.
    QApplication::sendEvent(w(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w(), &drop);
    QCOMPARE(loads, std::vector<std::string>{"LoadPTXClick dropped /media/a.PTX"});
    QVERIFY(!model::DRAGNDROP);
  }

  // Extension matching ignores case; a .txt file loads nothing, marked by an empty handler name.
  void dropRules_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("load");
    QTest::newRow("xml") << "/m/tracks.XML" << "NuendoXMLTrackArchive1Click";
    QTest::newRow("edl") << "/m/list.edl" << "LoadCMXEDLs1Click";
    QTest::newRow("txt") << "/m/b.txt" << "";
  }
  // FormDropFiles is called directly, with no drag events. A loadable file gives no log line; an
  // unloadable one gives exactly the one "Not opened" line built below.
  void dropRules() {
    QFETCH(QString, file);
    QFETCH(QString, load);
    port.log_lines.clear();
    w()->FormDropFiles({file});
    // A file the drop does not open is named in the log with why.
    const std::vector<std::string> not_opened = {"Not opened: " + file.toStdString() +
                                                 " (only .ptx, .xml and .edl files are opened from the command line "
                                                 "or by a drop)"};
    QCOMPARE(port.log_lines, load.isEmpty() ? not_opened : std::vector<std::string>{});
    // True if any of the three loads ran, so the .txt row proves that none did.
    const bool loaded = contains(w()->handler_trace(), "LoadPTXClick") ||
                        contains(w()->handler_trace(), "NuendoXMLTrackArchive1Click") ||
                        contains(w()->handler_trace(), "LoadCMXEDLs1Click");
    QCOMPARE(loaded, !load.isEmpty());
    if (!load.isEmpty()) QVERIFY(contains(w()->handler_trace(), load.toStdString()));
    // the next Open command asks for its file as usual
    QVERIFY(!model::DRAGNDROP);
  }

  // A file the program is started with (or the desktop hands it) that is
  // not there, or a folder named as a list: no load starts for it, and the
  // log window names it with why. (The CMX load showed its options, then a
  // box about a file it could not find.)
  void aStartFileThatIsNoFileStartsNoLoad() {
    // One path that does not exist and one folder whose name ends in .edl; each must start no CMX
    // load and give one log line with the path and the reason in brackets.
    QTemporaryDir tmp;
    QVERIFY(QDir(tmp.path()).mkdir("folder.edl"));
    const std::string folder = tmp.path().toStdString() + "/folder.edl";
    const std::string missing = tmp.path().toStdString() + "/missing.edl";
    for (const auto& [file, why] : std::vector<std::pair<std::string, std::string>>{
             {missing, "no such file"}, {folder, "a folder, not a file"}}) {
      port.log_lines.clear();
      w()->clear_handler_trace();
      app::OPEN_START_FILES({file});
      // Lets any load that was queued through the event loop start before the trace is checked.
      QTest::qWait(50);
      QVERIFY(!contains(w()->handler_trace(), "LoadCMXEDLs1Click"));
      QCOMPARE(port.log_lines, std::vector<std::string>{"Not opened: " + file + " (" + why + ")"});
    }
  }

  // Files dropped together: the first is opened, the others are named in
  // the log window, which shows.
  void theFilesADropDoesNotOpenShowInTheLogWindow() {
    // The log window is created first so there is one to show; the PTX load is made quiet so the
    // first file's handler only lands in the trace.
    app::CREATE_LOG_WINDOW();
    port.log_lines.clear();
    w()->set_handler("LoadPTXClick", [](QObject*) {});
    w()->FormDropFiles({"/m/a.ptx", "/m/b.edl"});
    QVERIFY(contains(w()->handler_trace(), "LoadPTXClick"));
    const std::string line = "Not opened: /m/b.edl (only the first file is opened)";
    QCOMPARE(port.log_lines, std::vector<std::string>{line});
    QVERIFY(app::LOGWINDOW->isVisible());
    QVERIFY2(app::LOGWINDOW->LogText()->toPlainText().contains(QString::fromStdString(line)),
             qPrintable(app::LOGWINDOW->LogText()->toPlainText()));
  }

  // The drop happens inside a running command's handler: it is ignored, so DRAGNDROP stays clear,
  // no file name is set for the open dialog, and no PTX load runs after the command.
  void aDropWhileACommandRunsIsIgnored() {
    bool dropped_during = true;
    w()->set_handler("LoadCMXEDLs1Click", [&](QObject*) {
      w()->FormDropFiles({"/m/a.ptx"});
      dropped_during = model::DRAGNDROP;
    });
    w()->run_command("LoadCMXEDLs1Click");
    QVERIFY(!dropped_during);
    QVERIFY(w()->OpenDialogFileName().empty());
    QVERIFY(!contains(w()->handler_trace(), "LoadPTXClick"));
  }

  // ---- the runner ---------------------------------------------------------------------

  void cancelKeyStopsARunningCommand_data() {
    // The scripted answer to the break question decides whether the command stops.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("stopped");
    QTest::newRow("Yes") << int(model::Answer::Yes) << true;
    QTest::newRow("No") << int(model::Answer::No) << false;
  }
  // The handler posts Ctrl+Backspace, which the first PUMP delivers, asking the break question.
  // PUMP's result is not used, so the loop can end before 40 steps only if PUMP does not return
  // normally; with Yes that happens and the runner ends the command without an error box.
  // Afterwards BreakFlag follows the answer, the pending request is cleared, and the menus are
  // usable.
  void cancelKeyStopsARunningCommand() {
    QFETCH(int, answer);
    QFETCH(bool, stopped);
    port.answers.push_back(model::Answer(answer));
    int steps = 0;
    w()->set_handler("LoadAES311Click", [&](QObject*) {
      QCoreApplication::postEvent(w(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::ControlModifier));
      for (; steps < 40; ++steps) model::PUMP();
    });
    w()->Action("LoadAES311")->trigger();
    QCOMPARE(steps < 40, stopped);
    QCOMPARE(port.boxes.size(), size_t(1));  // the question, no error box
    QCOMPARE(port.boxes[0].text, std::string("Do you want cancel loading?"));
    QCOMPARE(model::BreakFlag, stopped);
    QVERIFY(!model::CANCEL_REQUESTED);
    QVERIFY(!w()->command_running());
    QVERIFY(w()->menuBar()->isEnabled());
  }

  // A cancel answered Yes while nothing runs sets BreakFlag and leaves no pending request; the
  // next command must start with BreakFlag clear, and all five of its pumps return normally.
  void anIdleCancelDoesNotReachTheNextCommand() {
    port.answers.push_back(model::Answer::Yes);
    QTest::keyClick(w(), Qt::Key_Backspace, Qt::ControlModifier);
    QVERIFY(model::BreakFlag);
    QVERIFY(!model::CANCEL_REQUESTED);
    bool break_seen = true;
    int steps = 0;
    w()->set_handler("SaveCMX1Click", [&](QObject*) {
      break_seen = model::BreakFlag;
      for (; steps < 5; ++steps) model::PUMP();
    });
    w()->run_command("SaveCMX1Click");
    QVERIFY(!break_seen);
    QCOMPARE(steps, 5);
  }

  // While the PTX load runs, the menus and the faces are disabled; a second load, whether started
  // by its action or by run_command, is ignored, while Help still runs and opens help.htm under
  // PROGRAM_PATH. Both parts are enabled again once the command ends.
  void aSecondCommandIsIgnoredWhileHelpStillOpens() {
    bool menus_on_during = true, faces_on_during = true;
    w()->set_handler("LoadPTXClick", [&](QObject*) {
      menus_on_during = w()->menuBar()->isEnabled();
      faces_on_during = w()->centralWidget()->isEnabled();
      w()->Action("LoadCMXEDLs1")->trigger();
      w()->run_command("CMXEDLClick");
      w()->Action("Help2")->trigger();
    });
    // Help joins this prefix and help.htm; it is cleared at the end so later tests start without
    // it.
    model::PROGRAM_PATH = "/opt/quarvelintor/";
    w()->Action("LoadPTX")->trigger();
    QVERIFY(!contains(w()->handler_trace(), "LoadCMXEDLs1Click"));
    QVERIFY(contains(w()->handler_trace(), "Help2Click"));
    QCOMPARE(opened, std::vector<std::string>{"/opt/quarvelintor/help.htm"});
    QVERIFY(!menus_on_during);
    QVERIFY(!faces_on_during);
    QVERIFY(w()->menuBar()->isEnabled());
    QVERIFY(w()->centralWidget()->isEnabled());
    model::PROGRAM_PATH.clear();
  }

  // The handler disables the window, then queues a zero-time timer that fires inside the modal
  // loop of the rate chooser opened by SET_FRAME_SAMPLES. The timer checks that the active modal
  // widget is the chooser and is enabled, then clicks its enabled OK button, or closes the modal
  // so the test cannot hang. Accepting gives 48000 Hz and 25 fps, and FILL_WINDOW enables the
  // window again.
  void aCommandThatDisablesTheWindowCanStillAskForRates() {
    bool chooser_usable = false, answered = false;
    w()->set_handler("LoadSamplitudeEDLClick", [&](QObject*) {
      w()->SetWindowEnabled(false);
      QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        chooser_usable = modal == static_cast<QWidget*>(app::SELFRAMESSAMPLES) && modal->isEnabled();
        for (QPushButton* b : modal ? modal->findChildren<QPushButton*>() : QList<QPushButton*>())
          if (b->text() == "OK" && b->isEnabled()) {
            QTest::mouseClick(b, Qt::LeftButton);
            answered = true;
            break;
          }
        if (!answered && modal) modal->close();
      });
      QVERIFY(app::SET_FRAME_SAMPLES(0, 0));
      app::FILL_WINDOW();  // enables the window again
    });
    w()->Action("LoadSamplitudeEDL")->trigger();
    QVERIFY(chooser_usable);
    QVERIFY(answered);
    QCOMPARE(model::SAMPLERATE, 48000);
    QCOMPARE(model::FRAMERATE, 25);
    QVERIFY(w()->WindowEnabled());
    QVERIFY(w()->centralWidget()->isEnabled());
  }

  // With SHOWERRORMESSAGES off the box is an Error holding only the exception text; with it on, a
  // Warning whose text wraps that message in a framed, longer text.
  void aFailingCommandIsShownAndTheProgramGoesOn_data() {
    QTest::addColumn<bool>("show");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << false << int(model::MsgKind::Error) << "disk gone";
    QTest::newRow("detailed") << true << int(model::MsgKind::Warning)
                              << "Quarvelintor ERROR:\n\n\rdisk gone\n\n\r(You can deactivate this messages in the options.)";
  }
  // The handler sets state as a load would, then throws. The runner catches it, shows exactly one
  // box with the program's caption, clears DRAGNDROP, ends the command, and enables the menus and
  // faces again; a final RUN_COMMAND with an empty body returning true shows the runner still
  // takes commands.
  void aFailingCommandIsShownAndTheProgramGoesOn() {
    QFETCH(bool, show);
    QFETCH(int, kind);
    QFETCH(QString, text);
    w()->set_handler("SaveOpenTLClick", [&](QObject*) {
      model::SHOWERRORMESSAGES = show;
      model::DRAGNDROP = true;
      w()->SetWindowEnabled(false);  // as a load does before it reads
      throw std::runtime_error("disk gone");
    });
    w()->Action("SaveOpenTL")->setEnabled(true);  // as after a load
    w()->Action("SaveOpenTL")->trigger();
    QCOMPARE(port.boxes.size(), size_t(1));
    QCOMPARE(int(port.boxes[0].kind), kind);
    QCOMPARE(QString::fromStdString(port.boxes[0].text), text);
    QCOMPARE(port.boxes[0].caption, std::string("Quarvelintor"));
    QVERIFY(!model::DRAGNDROP);
    QVERIFY(!w()->command_running());
    QVERIFY(w()->menuBar()->isEnabled());
    QVERIFY(w()->centralWidget()->isEnabled());
    w()->set_handler("SaveOpenTLClick", [](QObject*) {});
    QVERIFY(w()->RUN_COMMAND([] {}));
  }

  // ---- faces ------------------------------------------------------------------------------

  void faceSwitchSizes() {
    // no session: the simple face without the save row, fixed size
    QCOMPARE(w()->size(), face_size(app::SIMPLE_FACE_EMPTY));
    // Equal minimum and maximum sizes make the window fixed-size.
    QCOMPARE(w()->minimumSize(), w()->maximumSize());
    QVERIFY(!w()->page_control->isVisible());
    QCOMPARE(w()->Image("bk_Logo")->width(), app::LOGO_WIDTH_SIMPLE);
    // The same handler toggles between the simple face and the detail view.
    w()->ChangeToSimpleGUIClick();
    QCOMPARE(w()->size(), face_size(app::DETAIL_VIEW));
    QCOMPARE(w()->minimumSize(), face_size(app::DETAIL_VIEW_MINIMUM));
    // Only the simple face sets the logo's width.
    QCOMPARE(w()->Image("bk_Logo")->width(), app::LOGO_WIDTH_SIMPLE);
    QVERIFY(w()->page_control->isVisible());
    QVERIFY(!w()->SimplePanel->isVisible());
    // At 1000 pixels wide, panels 1 and 2 keep 200 each and panel 0 takes the remaining 600; the
    // progress bar starts at 601, just past panel 0, and is 197 wide, three less than panel 1.
    w()->resize(1000, 600);
    QCOMPARE(w()->panel(0)->width(), 600);
    QCOMPARE(w()->panel(1)->width(), 200);
    QCOMPARE(w()->panel(2)->width(), 200);
    QCOMPARE(w()->ProgressBar1()->geometry().left(), 601);
    QCOMPARE(w()->ProgressBar1()->width(), 197);
    w()->ChangeToSimpleGUIClick();
    QCOMPARE(w()->size(), face_size(app::SIMPLE_FACE_EMPTY));
    // Without a session the save button lies outside the simple panel's area.
    app::ImageButton* save = w()->Image("ProtoolsPTXSave");
    QVERIFY(!w()->SimplePanel->rect().contains(save->geometry()));
    // with a session the save row shows
    model::EDL_IS_LOADED = 1;
    // Two toggles go to the detail view and back, so the simple face is laid out again with the
    // session flag set.
    w()->ChangeToSimpleGUIClick();
    w()->ChangeToSimpleGUIClick();
    QCOMPARE(w()->size(), face_size(app::SIMPLE_FACE_LOADED));
    QVERIFY(w()->SimplePanel->rect().contains(save->geometry()));
  }

  // CHECKEDLOGO(true) shows the done mark and hides both faces; a click on the central widget at
  // (5, 5) brings back the simple face at its empty-session size. Without the mark the same click
  // changes nothing.
  void doneMarkAndAClickBackToTheSimpleFace() {
    w()->ChangeToSimpleGUIClick();  // a save started from the detail view
    w()->CHECKEDLOGO(true);
    QVERIFY(w()->WorkStatus->isVisible());
    QVERIFY(!w()->SimplePanel->isVisible());
    QVERIFY(!w()->page_control->isVisible());
    QTest::mouseClick(w()->centralWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QVERIFY(!w()->WorkStatus->isVisible());
    QVERIFY(w()->SimplePanel->isVisible());
    QCOMPARE(w()->size(), face_size(app::SIMPLE_FACE_EMPTY));
    // without the mark a click does nothing
    QTest::mouseClick(w()->centralWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QVERIFY(w()->SimplePanel->isVisible());
  }

  // Each face image starts on its idle picture; for the rows with a hover picture, entering shows
  // a non-empty hover pixmap and leaving restores the idle one. Exactly 15 rows have a hover
  // picture.
  void hoverPicturesByName() {
    int checked = 0;
    for (const app::FaceImage& fi : app::FACE_IMAGES()) {
      app::ImageButton* img = w()->Image(fi.name);
      QVERIFY2(img, fi.name);
      QCOMPARE(img->picture(), std::string(fi.idle));
      if (!*fi.hover) continue;
      // Local, scene and global positions, all inside the button.
      QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
      QApplication::sendEvent(img, &enter);
      QCOMPARE(img->picture(), std::string(fi.hover));
      QVERIFY(!img->pixmap().isNull());
      QEvent leave(QEvent::Leave);
      QApplication::sendEvent(img, &leave);
      QCOMPARE(img->picture(), std::string(fi.idle));
      ++checked;
    }
    QCOMPARE(checked, 15);
    // The named handlers do the same.
    const app::FaceImage* cmx = app::FIND_FACE_IMAGE("CMXEDL");
    QVERIFY(cmx);
    w()->CMXEDLMouseEnter();
    QCOMPARE(w()->Image("CMXEDL")->picture(), std::string(cmx->hover));
    w()->CMXEDLMouseLeave();
    QCOMPARE(w()->Image("CMXEDL")->picture(), std::string(cmx->idle));
  }

  // Every listed picture loads at its table size. Names ending in GRAU or _X are grey, checked on
  // every third row and column: red, green and blue equal. For example a name ending in GRAU
  // passes the four-character test.
  void everyNamedPictureLoads() {
    for (const app::PictureName& pic : app::PICTURE_NAMES) {
      const QPixmap pm = app::LOAD_PICTURE(pic.name);
      QVERIFY2(!pm.isNull(), pic.name);
      QCOMPARE(pm.size(), QSize(pic.width, pic.height));
      const std::string n = pic.name;
      // size() > 4 keeps the four-character substr in range.
      const bool grey = n.size() > 4 && (n.substr(n.size() - 4) == "GRAU" || n.substr(n.size() - 2) == "_X");
      if (!grey) continue;
      const QImage img = pm.toImage();
      for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3) {
          const QRgb c = img.pixel(x, y);
          QVERIFY2(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c), pic.name);
        }
    }
    // a missing one gives an empty picture and no exception
    QVERIFY(app::LOAD_PICTURE("NO_SUCH_PICTURE").isNull());
    // Showing an unknown picture does not stick: the next leave brings back the button's idle
    // picture, which for CMXEDL is named CMXEDLGRAU.
    app::ImageButton* img = w()->Image("CMXEDL");
    img->show_picture("NO_SUCH_PICTURE");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(img, &leave);
    QCOMPARE(img->picture(), std::string("CMXEDLGRAU"));
  }

  // A mouse move over the status bar sets its tooltip to panel 0's current text.
  void statusBarHintShowsPanelZero() {
    w()->set_panel(0, "reading clip list of track 12 of 48...");
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w()->StatusBar1, &move);
    QCOMPARE(w()->StatusBar1->toolTip(), QString("reading clip list of track 12 of 48..."));
  }

  // A load sets the step text and the bar at every edit; once events run,
  // the labels, the bar's hint and the bar show the last of them without
  // anyone reading them through the window, and the bar still paints.
  void statusAndBarShowTheLastStepOnceEventsRun() {
    // Labels are found by object name. Several panel and progress updates are made in a row; after
    // one pass of the event loop the labels, the bar's tooltip and the bar show the last values,
    // and the bar still has updates enabled.
    auto* step = w()->StatusBar1->findChild<QLabel*>("StatusPanel0");
    auto* outcome = w()->StatusBar1->findChild<QLabel*>("StatusPanel2");
    QVERIFY(step && outcome);
    for (const char* text : {"000001", "000002", "000003"}) w()->set_panel(0, text);
    w()->set_panel(2, "loaded!");
    for (int percent : {10, 40, 70}) w()->set_progress(percent);
    QCoreApplication::processEvents();
    QCOMPARE(step->text(), QString("000003"));
    QCOMPARE(outcome->text(), QString("loaded!"));
    QCOMPARE(w()->StatusBar1->toolTip(), QString("000003"));
    QCOMPARE(w()->ProgressBar1()->value(), 70);
    QVERIFY(w()->ProgressBar1()->updatesEnabled());
  }

  void memoRightClickOffersTheDetailView() {
    // The item stays hidden until a right click on the info memo shows its popup with the item
    // visible; triggering it opens the detail view, and switching back hides the item again.
    QAction* item = w()->Action("ChangeTheGUI");
    QVERIFY(!item->isVisible());
    QTest::mouseClick(w()->InfoGUI->viewport(), Qt::RightButton);
    QVERIFY(item->isVisible());
    QVERIFY(w()->Popup("PopupChangeTheGUI")->isVisible());
    w()->Popup("PopupChangeTheGUI")->hide();
    item->trigger();
    QVERIFY(w()->page_control->isVisible());
    w()->ChangeToSimpleGUIClick();
    QVERIFY(!item->isVisible());
  }

  // ---- window fill on the real window -------------------------------------------------------

  void fillWindowShowsTheSessionAndTheSaveRow() {
    // The handler builds a small session by hand: it resets the model, disables labels and window,
    // appends two tracks and one audio file, sets counts, rates, start and names, then fills the
    // window, recording the bar's value right after the fill.
    int filled_to = -1;
    w()->set_handler("LoadAES311Click", [&](QObject*) {
      model::RESET_VARIABLEN();
      app::LABEL_DISABLED();
      w()->SetWindowEnabled(false);
      // Each APPENDTRACK call adds one track to the list starting at ANFANGTRACKZEIGER, with a
      // fresh null pointer each time.
      for (int i = 0; i < 2; ++i) {
        model::TRACKZEIGER t = nullptr;
        model::APPENDTRACK(model::ANFANGTRACKZEIGER, t);
      }
      model::AUDIOZEIGER a = nullptr;
      model::APPENDAUDIOFILE(model::ANFANG_DATEI_ZEIGER, a);
      model::TRACKANZAHL = 2;
      model::CLIPANZAHL = 7;
      model::MONO_FILE = 1;
      model::SAMPLERATE = 48000;
      model::FRAMERATE = 25;
      // 480000 samples at 48000 Hz is 10 seconds, shown below as 00:00:10:00.
      model::PROJSTART = 48000LL * 10;
      model::QUELLDATEINAME = "/tmp/x/show.adl";
      model::SOURCEEDLNAME = "show";
      app::FILL_WINDOW();
      filled_to = w()->ProgressBar1()->value();
    });
    w()->Action("LoadAES311")->trigger();
    // The memo lists the source file, the list name, a 50-dash rule, a blank line, then the
    // counts: one mono file with MONO_FILE set gives "1 (1 mono, 0 stereo)", and both tracks count
    // as selected.
    const QStringList lines = w()->InfoGUI->toPlainText().split('\n');
    const QString rule(50, '-');
    QCOMPARE(lines, QStringList({"/tmp/x/show.adl", "show", rule, "", "Audiofiles online: 1 (1 mono, 0 stereo)",
                                 "Audiofiles offline: 0", "fS: 48000 Hz", "fps: 25 fps",
                                 "SessionStart: 00:00:10:00", "Tracks: 2 (2 selected to export)",
                                 "Clips: 7", "Marker: 0 locators", "Automation: 0 points", rule}));
    // After the fill the window has the loaded simple-face size, the save action and the conformer
    // are enabled, and panel 0 says ready.
    QCOMPARE(w()->size(), face_size(app::SIMPLE_FACE_LOADED));
    QVERIFY(w()->Action("SaveAES_1")->isEnabled());
    QVERIFY(w()->Image("Conformer1")->isEnabled());
    QVERIFY(w()->centralWidget()->isEnabled());
    QCOMPARE(w()->panel_text(0), QString("ready."));
    // The fill ends at 100; the bar is back at 0 once the command is over.
    QCOMPARE(filled_to, 100);
    QCOMPARE(w()->ProgressBar1()->value(), 0);
    QCOMPARE(w()->findChild<QLabel*>("Tracks")->text(), QString("2 (2 selected to export)"));
    QCOMPARE(w()->SessionStart->text(), QString("00:00:10:00"));
    model::QUELLDATEINAME.clear();
    model::SOURCEEDLNAME.clear();
  }

  // ---- help, about, support files -------------------------------------------------------------

  void aboutBoxTextsAndLinks() {
    // The real About handler replaces the quiet one. The zero-time timer fires inside the About
    // box's modal loop opened by Ctrl+Alt+Shift+F12: it reads the labels, notes any label smaller
    // than its size hint, clicks the licence and fires both links, then closes the box with
    // Escape. opened then holds the licence file beside the program, the web page and the mail
    // link, in that order.
    w()->set_handler("aboutPrgClick", [this](QObject* s) { w()->aboutPrgClick(s); });
    QString version, product;
    QStringList cut;
    QTimer::singleShot(0, [&] {
      app::TAbout1* about = app::ABOUT1;
      version = about->Version->text();
      product = about->ProductName->text();
      // Every line of the box is shown whole, the mail address too.
      for (QLabel* l : {about->ProductName, about->Version, about->Copyright, about->contact, about->email})
        if (l->width() < l->sizeHint().width() || l->height() < l->sizeHint().height()) cut << l->objectName();
      QTest::mouseClick(about->LicenceAgreement, Qt::LeftButton);
      emit about->contact->linkActivated("#");
      emit about->email->linkActivated("#");
      QTest::keyClick(about, Qt::Key_Escape);
    });
    QTest::keyClick(w(), Qt::Key_F12, Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
    QCOMPARE(product, QString("Quarvelintor"));
    QCOMPARE(cut, QStringList());
    // The version label is "Build" and the four version numbers joined by dots, with a trailing
    // space.
    QCOMPARE(version, QString("Build %1.%2.%3.%4 ").arg(model::V1).arg(model::V2).arg(model::V3).arg(model::V4));
    QCOMPARE(opened, (std::vector<std::string>{
                         QCoreApplication::applicationDirPath().toStdString() + "/License.txt",
                         "https://quarvelintor.example",
                         "mailto:support@quarvelintor.example?subject=Quarvelintor%20support%20request"}));
    QVERIFY(!app::ABOUT1->isVisible());
  }

  // Both files must exist in the build directory given by QV_APP_BUILD_DIR and hold more than 200
  // bytes.
  void helpPageAndLicenceLieBesideTheProgram() {
    for (const char* f : {"/help.htm", "/License.txt"}) {
      QFile file(QString(QV_APP_BUILD_DIR) + f);
      QVERIFY2(file.open(QIODevice::ReadOnly), f);
      QVERIFY(file.size() > 200);
    }
  }
};

// QTEST_MAIN gives a main that creates the QApplication and runs the private slots; the moc
// include adds the meta-object code for the Q_OBJECT class defined in this file.
QTEST_MAIN(MainWindowTest)
#include "main_window_qtest.moc"
