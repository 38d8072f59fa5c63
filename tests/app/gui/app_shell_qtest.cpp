// The application shell with its windows, headless: start and close with
// the settings file, the rate chooser, the log window, and the cancel and
// close rules around a running command. Message boxes are scripted.
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QThread>
#include <QMenuBar>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <sstream>

#include "app/about.h"
#include "app/app_start.h"
#include "app/core/frame_samples.h"
#include "app/core/options.h"
#include "app/core/options_logic.h"
#include "app/core/session_log.h"
#include "app/hauptprogramm.h"
#include "app/images.h"
#include "app/log_window.h"
#include "app/pages_dlg.h"
#include "app/qt_ui_port.h"
#include "app/reconform_dlg.h"
#include "app/sel_frames_samples.h"
#include "app/splash.h"
#include "app/splitter.h"
#include "app/viewer.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "temp_dir.h"

using namespace app;
using model::Answer;
using testing_support::read_file;
using testing_support::write_file;

namespace {

// The Qt port with its message boxes answered from a script.
class ScriptedPort : public QtUiPort {
 public:
  // One message box as it was asked: its kind and its text.
  struct Box {
    model::MsgKind kind;
    std::string text;
  };
  // Records each box, then calls on_ask before answering, so a test can look at the model at the
  // very moment of the question. The answer is the next scripted one, or the kind's default answer
  // once the script is used up.
  Answer ask(model::MsgKind kind, const std::string& text, const std::string&) override {
    boxes.push_back({kind, text});
    if (on_ask) on_ask(text);
    if (answers.empty()) return model::default_answer(kind);
    const Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  // Answers are taken from the front, one for each box.
  std::deque<Answer> answers;
  std::vector<Box> boxes;
  std::function<void(const std::string&)> on_ask;
};

// The keys that closing writes to the settings file, in the order they are written.
// closeWritesTheSettingsOnceInWriteOrder compares the file against this list, and a saved file
// with one foreign key has one more.
const char* const kWrittenKeys[] = {
    "source_path", "program_path", "cmx_set_marker", "cmx_set_audioclip", "cmx_set_origin_audio",
    "cmx_set_useSourcetable", "cmx_useClipnamesAsFilenames", "CMX_SourceTC_IS_BWFTC",
    "OPENTL_useTrackExtension", "markertoclip", "read_nuendo_marker", "set_nuendo_marker",
    "WriteSadieAutomation", "AES_PFAD_STEINBERG_CONFORM", "AES_UseTapeName", "AES_USE_AUDIOTIMESTAMP",
    "VIP_ReadRangeAsCycleMarker", "autofade", "be_tolerant", "edit_clear", "prefix_import",
    "FillEmptyClipNames", "AddFileNameToClipName", "RemoveNotUsedFiles", "export_Only_Used_Files",
    "export_import_marker", "export_load_marker", "ExportCycleMarker", "setlockclip", "LookInSubFolders",
    "autofadetime", "autofadekurve", "UTF_DECODE", "MacOSX_Output_Generate", "CMX_SAVE_WITH_BWFTC",
    "CMX_SAVE_Use_Filenames", "CMX_SAVE_Remove_Overlaps", "SaveScenes", "ShowErrorMessages", "CSV_sign"};

// Keys are the text before the first '=' of each line that has one. Section headers and blank
// lines give none, so "[Recent]\nfile1=/a,b.ptx\n" yields just "file1".
std::vector<std::string> keys_of(const std::string& text) {
  std::vector<std::string> keys;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (line.find('=') != std::string::npos) keys.push_back(line.substr(0, line.find('=')));
  return keys;
}

// Queues Ctrl+Backspace, the cancel key, which is only delivered when events are next processed,
// so a PUMP inside a command is what sees it. Qt owns the posted event.
void post_cancel_key(QWidget* to) {
  QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::ControlModifier));
}

// One more track at the end of the session, as a reader adds them.
void add_track() {
  // APPENDTRACK is given the list head and a null record pointer. The count is raised here because
  // tracks_consistent compares it with the length of the list.
  model::TRACKZEIGER t = nullptr;
  model::APPENDTRACK(model::ANFANGTRACKZEIGER, t);
  ++model::TRACKANZAHL;
}

// Whether the track list is whole: TRACKANZAHL records, linked both ways,
// the tail noted in the first.
bool tracks_consistent() {
  // Walks from the head and checks that each PREV is the record before it and that the head's LAST
  // is the tail. An empty list passes only when TRACKANZAHL is 0.
  int n = 0;
  model::TRACKZEIGER prev = nullptr;
  for (model::TRACKZEIGER t = model::ANFANGTRACKZEIGER; t; t = t->NEXT) {
    if (t->PREV != prev) return false;
    prev = t;
    ++n;
  }
  if (model::ANFANGTRACKZEIGER && model::ANFANGTRACKZEIGER->LAST != prev) return false;
  return n == model::TRACKANZAHL;
}

}  // namespace

// Each test slot gets a new temp folder, a new environment, a new scripted port and new windows in
// init, and loses them again in cleanup.
class AppShellTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<testing_support::TempDir> tmp_;
  std::unique_ptr<ScriptedPort> port_;

  // The settings file lies in INIPFAD, which start sets to the temp config folder.
  std::string ini() const { return model::INIPFAD + INI_NAME; }
  // Windows come first, then the program start with a program path inside the temp bin folder,
  // then the log window. quit_on_close is off, so closing the main window in a test does not end
  // the application.
  void start() {
    CREATE_WINDOWS();
    INITIALISIERE_APP(tmp_->path() + "bin/quarvelintor", 0);
    CREATE_LOG_WINDOW();
    HAUPTPROGRAMM->quit_on_close = false;
  }

 private slots:
  // Without this, closing the last visible window would stop the application between tests.
  void initTestCase() { qApp->setQuitOnLastWindowClosed(false); }

  void init() {
    tmp_ = std::make_unique<testing_support::TempDir>();
    // Config, state and home all point into the temp folder, so settings, TEMPDIR and anything
    // under home never reach the real user's files.
    setenv("XDG_CONFIG_HOME", (tmp_->path() + "config").c_str(), 1);
    setenv("XDG_STATE_HOME", (tmp_->path() + "state").c_str(), 1);
    setenv("HOME", (tmp_->path() + "home").c_str(), 1);
    port_ = std::make_unique<ScriptedPort>();
    // An interval of 0 lets every PUMP really process events; pumpingIsThrottledByTime raises it
    // on purpose.
    port_->set_pump_interval_ms(0);
    start();
  }

  // The windows go first, then the session log and the model globals. The port and the temp folder
  // are released last because the earlier steps may still use them.
  void cleanup() {
    DESTROY_WINDOWS();
    CLOSE_SESSION_LOG();
    model::RESET_VARIABLEN();
    model::QUELLDATEINAME.clear();
    model::LOGMESSAGES.clear();
    LOGTEXT().set_text("LogText");
    port_.reset();
    tmp_.reset();
  }

  // ---- start and close -----------------------------------------------------

  void startCreatesTheWindowsWithTheirNames() {
    QVERIFY(qobject_cast<QMainWindow*>(HAUPTPROGRAMM));
    QCOMPARE(HAUPTPROGRAMM->objectName(), QString("Hauptprogramm"));
    QCOMPARE(ABOUT1->objectName(), QString("About1"));
    QCOMPARE(STARTER->objectName(), QString("Starter"));
    QCOMPARE(PAGESDLG->objectName(), QString("PagesDlg"));
    QCOMPARE(RECONFORMDLG->objectName(), QString("ReconformDlg"));
    QCOMPARE(SELFRAMESSAMPLES->objectName(), QString("selFramesSamples"));
    QCOMPARE(VIEWER->objectName(), QString("VIEWER"));
    QCOMPARE(SPLITTER->objectName(), QString("Splitter"));
    QCOMPARE(LOGWINDOW->objectName(), QString("LogWindow"));
    // Creation order is the order of the main window's children.
    const QObjectList kids = HAUPTPROGRAMM->children();
    // Each window must have been created before the next one in this chain.
    QVERIFY(kids.indexOf(ABOUT1) < kids.indexOf(STARTER));
    QVERIFY(kids.indexOf(STARTER) < kids.indexOf(PAGESDLG));
    QVERIFY(kids.indexOf(PAGESDLG) < kids.indexOf(RECONFORMDLG));
    QVERIFY(kids.indexOf(RECONFORMDLG) < kids.indexOf(SELFRAMESSAMPLES));
    QVERIFY(kids.indexOf(SELFRAMESSAMPLES) < kids.indexOf(VIEWER));
    QVERIFY(kids.indexOf(VIEWER) < kids.indexOf(SPLITTER));

    QVERIFY(HAUPTPROGRAMM->isVisible());
    QVERIFY(HAUPTPROGRAMM->simple_face_shown());
    // the face sizes leave out the menu bar, which sits outside the window
    // on the program's home platform
    QCOMPARE(HAUPTPROGRAMM->size(), QSize(612, 315 + HAUPTPROGRAMM->menuBar()->sizeHint().height()));
    QCOMPARE(HAUPTPROGRAMM->windowTitle(), QString("Quarvelintor Version 7"));
    QCOMPARE(HAUPTPROGRAMM->panel_text(0), QString("drag & drop your sessions."));
    // LABEL_DISABLED at the start empties the outcome panel
    QCOMPARE(HAUPTPROGRAMM->panel_text(2), QString(""));
    QVERIFY(!STARTER->isVisible());
    QVERIFY(STARTER->version_text().startsWith("Quarvelintor\nBuild "));
    // The program's folder, with a trailing slash, is taken from the path given to
    // INITIALISIERE_APP.
    QCOMPARE(model::PROGRAM_PATH, tmp_->path() + "bin/");
    QCOMPARE(model::INIPFAD, tmp_->path() + "config/");
    QVERIFY(std::filesystem::is_directory(model::TEMPDIR));
    QVERIFY(model::TEMPDIR.rfind(tmp_->path() + "state/", 0) == 0);
    // The log window's head, with no file loaded: no session log yet.
    QCOMPARE(LOGTEXT().lines().front(), std::string("LogText"));
    // The head line is followed by a rule of 49 dashes.
    QCOMPARE(LOGTEXT().lines().at(1), std::string(49, '-'));
    QVERIFY(SESSION_LOG_STATE() == LogState::None);
  }

  void closeWritesTheSettingsOnceInWriteOrder() {
    QVERIFY(!std::filesystem::exists(ini()));
    QVERIFY(model::LOOKINSUBFOLDERS);
    // One track is added so the session reset done by closing can be seen.
    model::TRACKANZAHL = 0;
    add_track();
    HAUPTPROGRAMM->close();
    QVERIFY(!HAUPTPROGRAMM->isVisible());
    QCOMPARE(HAUPTPROGRAMM->settings_writes(), 1);
    QCOMPARE(keys_of(read_file(ini())), std::vector<std::string>(std::begin(kWrittenKeys), std::end(kWrittenKeys)));
    QVERIFY(model::ANFANGTRACKZEIGER == nullptr);  // the session was reset
    // A second close writes nothing more; the counter stays at 1.
    HAUPTPROGRAMM->close();
    QCOMPARE(HAUPTPROGRAMM->settings_writes(), 1);
  }

  // Known keys are matched whatever their case. The old lines stay at the start with their values,
  // commas included, and file1 is the one key beyond the written list.
  void existingSettingsFileKeepsItsOtherLines() {
    write_file(ini(),
               "[Recent]\nfile1=/a,b.ptx\n\n[Application]\nSource_Path=/Volumes/X,Y/z\nAUTOFADETIME=42\n");
    INITIALISIERE_APP(tmp_->path() + "bin/quarvelintor", 0);
    QCOMPARE(model::QUELLPFAD, std::string("/Volumes/X,Y/z"));
    QCOMPARE(model::AUTOFADETIME, 42);
    QCOMPARE(OPTION_CONTROLS().AUTO_FADE_TIME, std::string("42"));
    HAUPTPROGRAMM->close();
    const std::string text = read_file(ini());
    QVERIFY2(text.rfind("[Recent]\nfile1=/a,b.ptx\n\n[Application]\nSource_Path=/Volumes/X,Y/z\nAUTOFADETIME=42\n", 0) ==
                 0,
             text.c_str());
    QCOMPARE(keys_of(text).size(), std::size(kWrittenKeys) + 1);
  }

  // With quit_on_close on, closing must end the event loop with code 0 even though the log window
  // is still open.
  void closingEndsTheProgramWithTheLogWindowOpen() {
    LOGWINDOW->FormShow();
    QVERIFY(LOGWINDOW->isVisible());
    HAUPTPROGRAMM->quit_on_close = true;
    QTimer::singleShot(0, HAUPTPROGRAMM, &QWidget::close);
    // A hang fails, it does not block; the guard ends with this test, so the
    // timer cannot stop an event loop of a later test.
    QObject hang_guard;
    QTimer::singleShot(5000, &hang_guard, [] { QCoreApplication::exit(2); });
    // Code 2 would mean the guard fired after 5 seconds because closing hung.
    QCOMPARE(QCoreApplication::exec(), 0);
    QCOMPARE(HAUPTPROGRAMM->settings_writes(), 1);
  }

  // ---- rate chooser -------------------------------------------------------------

  void rateChooser_data() {
    // Each row names how the dialog is left and the result and rates that must follow.
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("samplerate");
    QTest::addColumn<int>("framerate");
    QTest::newRow("ok with the preset") << "ok" << true << 48000 << 25;
    // The "176000 Hz" button stands for 176.4 kHz.
    QTest::newRow("ok with 176000 Hz and 50") << "choose" << true << 176400 << 50;
    QTest::newRow("cancel") << "cancel" << false << 0 << 0;
    QTest::newRow("escape") << "esc" << false << 0 << 0;
    QTest::newRow("window closed") << "close" << false << 0 << 0;
  }

  // Both rates start at 0, so the chooser has to be shown.
  void rateChooser() {
    QFETCH(QString, action);
    QFETCH(bool, result);
    QFETCH(int, samplerate);
    QFETCH(int, framerate);
    model::SAMPLERATE = 0;
    model::FRAMERATE = 0;
    RATE_CHOOSER().caption = "Select samplerate and framerate:";
    bool shown = false, preset = false;
    // Fires inside the modal loop the chooser runs, so it sees the dialog while it is open. It
    // also checks that the preset is 48000 and 25 and that f29d is disabled.
    QTimer::singleShot(0, [&] {
      TselFramesSamples* d = SELFRAMESSAMPLES;
      shown = d->isVisible() && d->windowTitle() == "Select samplerate and framerate:";
      preset = d->findChild<QRadioButton*>("s48000")->isChecked() && d->findChild<QRadioButton*>("f25")->isChecked();
      QVERIFY(!d->findChild<QRadioButton*>("f29d")->isEnabled());
      if (action == "ok") d->findChild<QPushButton*>("OKBtn")->click();
      if (action == "choose") {
        QTest::mouseClick(d->findChild<QRadioButton*>("s176000"), Qt::LeftButton);
        QTest::mouseClick(d->findChild<QRadioButton*>("f50"), Qt::LeftButton);
        QTest::mouseClick(d->findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
      }
      if (action == "cancel") d->findChild<QPushButton*>("CancelBtn")->click();
      if (action == "esc") QTest::keyClick(d, Qt::Key_Escape);
      if (action == "close") d->close();
      if (d->isVisible()) d->done(QDialog::Rejected);  // never leave the test hanging
    });
    QCOMPARE(SET_FRAME_SAMPLES(0, 0), result);
    QVERIFY(shown);
    QVERIFY(preset);
    QCOMPARE(model::SAMPLERATE, samplerate);
    QCOMPARE(model::FRAMERATE, framerate);
  }

  // ---- new session ----------------------------------------------------------------

  // A new session starts without the previous one's new file name and
  // with the split and combine boxes unchecked (their handlers run, so the
  // split choice leaves SPLIT too).
  void resetClearsTheLastSessionsOptionChoices_data() {
    QTest::addColumn<QString>("control");
    QTest::newRow("new file name") << "Edit_NewAudioFileName";
    QTest::newRow("combine split files") << "CombineSplitFiles";
    QTest::newRow("split multichannel files") << "SplitStereoFiles";
  }

  void resetClearsTheLastSessionsOptionChoices() {
    QFETCH(QString, control);
    const std::string name = control.toStdString();
    const bool edit = name == "Edit_NewAudioFileName";
    // STEREO_FILE is set before the controls are changed; for the split box, SPLIT must be on
    // before the reset.
    model::STEREO_FILE = 1;
    if (edit) SET_TEXT(name, "Reel 7");
    else SET_CHECKED(name, true);
    QVERIFY(edit ? OPT_TEXT(name) == "Reel 7" : OPT_CHECKED(name));
    if (name == "SplitStereoFiles") QVERIFY(model::SPLIT);

    // The reset has to clear both the option value and the widget in PAGESDLG; checking only one
    // of them would miss a stale control.
    model::RESET_VARIABLEN();
    if (edit) {
      QCOMPARE(OPT_TEXT(name), std::string());
      auto* e = PAGESDLG->findChild<QLineEdit*>(control);
      QVERIFY(e != nullptr);
      QCOMPARE(e->text(), QString());
    } else {
      QVERIFY(!OPT_CHECKED(name));
      auto* b = PAGESDLG->findChild<QCheckBox*>(control);
      QVERIFY(b != nullptr);
      QVERIFY(!b->isChecked());
    }
    QVERIFY(!model::SPLIT);
  }

  // ---- log window -----------------------------------------------------------------

  void logWindowFollowsTheTextAndShowsTheFile() {
    // The source name is set before the reset, which empties the window's text. The next head and
    // lines then go to the session log of that file.
    model::QUELLDATEINAME = tmp_->path() + "Film.ptx";
    model::RESET_VARIABLEN();
    QVERIFY(LOGTEXT().lines().empty());  // the reset emptied the window's text
    CreateLogHead();
    LogTextLines("track 1");
    LOGWINDOW->FormShow();
    QVERIFY(LOGWINDOW->isVisible());
    const std::string file = read_file(SESSION_LOG_NAME());
    // The window shows the log file's text, which ends in one more newline.
    QCOMPARE(LOGWINDOW->LogText()->toPlainText().toStdString() + "\n", file);
    LogTextLines("track 2");
    QCOMPARE(LOGWINDOW->LogText()->document()->lastBlock().text(), QString("track 2"));
    // replace_last rewrites the last line in place, and the window's last block follows it.
    LOGTEXT().replace_last("track 2: 12 clips");
    QCOMPARE(LOGWINDOW->LogText()->document()->lastBlock().text(), QString("track 2: 12 clips"));
    LOGWINDOW->findChild<QPushButton*>("BtnClose")->click();
    QVERIFY(!LOGWINDOW->isVisible());

    // A loaded session whose log is missing: an error box, no window.
    model::QUELLDATEINAME = tmp_->path() + "Never.ptx";
    LOGWINDOW->FormShow();
    QVERIFY(!LOGWINDOW->isVisible());
    QCOMPARE(port_->boxes.size(), size_t{1});
    QVERIFY(port_->boxes[0].kind == model::MsgKind::Error);

    // No file loaded: an empty window.
    model::QUELLDATEINAME.clear();
    LOGWINDOW->FormShow();
    QVERIFY(LOGWINDOW->isVisible());
    QVERIFY(LOGWINDOW->LogText()->toPlainText().isEmpty());
  }

  // ---- commands, cancel and close ------------------------------------------------------

  void cancelKeyStopsALongCommandAndKeepsTheModelWhole_data() {
    QTest::addColumn<bool>("disabled");
    QTest::newRow("window enabled") << false;
    QTest::newRow("window disabled while loading") << true;
  }

  // The key is sent at step 5 through the QWindow, as the desktop would deliver it, even while the
  // main window is disabled. PUMP delivers it, the question gets Yes, and the command stops
  // between steps 5 and 4999.
  void cancelKeyStopsALongCommandAndKeepsTheModelWhole() {
    QFETCH(bool, disabled);
    port_->answers = {Answer::Yes};
    int steps = 0;
    const bool ran = HAUPTPROGRAMM->RUN_COMMAND([&] {
      // Loads disable the window while they work; the key must still
      // reach the cancel question, through the window as the desktop
      // delivers it.
      if (disabled) HAUPTPROGRAMM->setEnabled(false);
      for (steps = 0; steps < 5000; ++steps) {
        add_track();
        if (steps == 5) QTest::keyClick(HAUPTPROGRAMM->windowHandle(), Qt::Key_Backspace, Qt::ControlModifier);
        model::PUMP();
      }
    });
    // The command may have disabled the window, so it is enabled again for the next test.
    HAUPTPROGRAMM->setEnabled(true);
    QVERIFY(ran);
    QVERIFY(HAUPTPROGRAMM->runner().last_end() == CommandRunner::End::Cancelled);
    QVERIFY(steps < 5000);
    QVERIFY(steps >= 5);
    QCOMPARE(port_->boxes.size(), size_t{1});
    QCOMPARE(port_->boxes[0].text, std::string("Do you want cancel loading?"));
    QVERIFY(tracks_consistent());
    // After a cancel, BreakFlag stays set, CANCEL_REQUESTED is cleared, the track list is still
    // whole and panel 0 shows CANCELLED_TEXT.
    QVERIFY(model::BreakFlag);
    QVERIFY(!model::CANCEL_REQUESTED);
    QCOMPARE(HAUPTPROGRAMM->panel_text(0), QString(CANCELLED_TEXT));
  }

  // Answering No leaves the command to run to a normal end with BreakFlag clear; the short sleeps
  // give the posted key time to be delivered.
  void cancelKeyAnsweredNoChangesNothing() {
    port_->answers = {Answer::No};
    const bool ran = HAUPTPROGRAMM->RUN_COMMAND([&] {
      post_cancel_key(HAUPTPROGRAMM);
      for (int i = 0; i < 20; ++i) {
        model::PUMP();
        QThread::msleep(1);
      }
    });
    QVERIFY(ran);
    QCOMPARE(port_->boxes.size(), size_t{1});
    QVERIFY(HAUPTPROGRAMM->runner().last_end() == CommandRunner::End::Normal);
    QVERIFY(!model::BreakFlag);
  }

  // A cancel with no command running still asks its question and sets only BreakFlag. The next
  // command must start with BreakFlag clear.
  void idleCancelDoesNotStopTheNextCommand() {
    port_->answers = {Answer::Yes};
    QTest::keyClick(HAUPTPROGRAMM, Qt::Key_Backspace, Qt::ControlModifier);
    QCOMPARE(port_->boxes.size(), size_t{1});
    QVERIFY(model::BreakFlag);
    QVERIFY(!model::CANCEL_REQUESTED);
    // Ctrl+Shift+Backspace is not the cancel key.
    QTest::keyClick(HAUPTPROGRAMM, Qt::Key_Backspace, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(port_->boxes.size(), size_t{1});
    bool flag_at_start = true;
    HAUPTPROGRAMM->RUN_COMMAND([&] {
      flag_at_start = model::BreakFlag;
      for (int i = 0; i < 10; ++i) model::PUMP();
    });
    QVERIFY(!flag_at_start);
    QVERIFY(HAUPTPROGRAMM->runner().last_end() == CommandRunner::End::Normal);
  }

  // CancelKey is called in a slot of the command's own modal dialog. There, PUMP neither throws
  // nor stops anything, and BreakFlag is set. The first PUMP back at the command's level throws
  // Cancelled, so reached_after stays false.
  void cancelInsideAModalWindowOfTheCommandWaitsForTheCommand() {
    port_->answers = {Answer::Yes};
    bool threw_inside = false, flag_inside = false, reached_after = false;
    HAUPTPROGRAMM->RUN_COMMAND([&] {
      QDialog dialog(HAUPTPROGRAMM);
      QTimer::singleShot(0, &dialog, [&] {
        HAUPTPROGRAMM->CancelKey();
        try {
          model::PUMP();  // a slot of the modal window: only BreakFlag acts
        } catch (const model::Cancelled&) {
          threw_inside = true;
        }
        flag_inside = model::BreakFlag;
        dialog.accept();
      });
      dialog.exec();
      model::PUMP();  // back in the command's own level: the cancel applies
      reached_after = true;
    });
    QVERIFY(!threw_inside);
    QVERIFY(flag_inside);
    QVERIFY(!reached_after);
    QVERIFY(HAUPTPROGRAMM->runner().last_end() == CommandRunner::End::Cancelled);
  }

  // The slot sets both flags by hand. Its own PUMP must not throw, but a later PUMP in the
  // command's loop does, well before 1000 rounds.
  void cancelInASlotRunByTheCommandsPumpWaitsForTheCommand() {
    bool threw_in_slot = false, slot_ran = false;
    int after = 0;
    HAUPTPROGRAMM->RUN_COMMAND([&] {
      QTimer::singleShot(0, HAUPTPROGRAMM, [&] {
        slot_ran = true;
        model::BreakFlag = true;
        model::CANCEL_REQUESTED = true;
        try {
          model::PUMP();  // a slot, not the command: only BreakFlag acts
        } catch (const model::Cancelled&) {
          threw_in_slot = true;
        }
      });
      for (int i = 0; i < 1000; ++i) {
        model::PUMP();  // back in the command's frame the cancel applies
        ++after;
        QThread::msleep(1);
      }
    });
    QVERIFY(slot_ran);
    QVERIFY(!threw_in_slot);
    QVERIFY(after < 1000);
    QVERIFY(HAUPTPROGRAMM->runner().last_end() == CommandRunner::End::Cancelled);
  }

  // The exception's text becomes an error box and the run ends as Failed. A RUN_COMMAND inside a
  // running command returns false without running.
  void commandErrorsAreShownAndTheProgramGoesOn() {
    QVERIFY(HAUPTPROGRAMM->RUN_COMMAND([] { throw std::runtime_error("file access error"); }));
    QVERIFY(HAUPTPROGRAMM->runner().last_end() == CommandRunner::End::Failed);
    QCOMPARE(port_->boxes.size(), size_t{1});
    QCOMPARE(port_->boxes[0].text, std::string("file access error"));
    QVERIFY(HAUPTPROGRAMM->isVisible());
    // One command at a time.
    bool inner = true;
    HAUPTPROGRAMM->RUN_COMMAND([&] { inner = HAUPTPROGRAMM->RUN_COMMAND([] {}); });
    QVERIFY(!inner);
  }

  void closeDuringACommandWaitsForItsEnd_data() {
    QTest::addColumn<bool>("cancel");
    QTest::newRow("go on loading") << false;
    QTest::newRow("cancel loading") << true;
  }

  // A close queued at step 3 is taken by the next PUMP and asks the cancel question while 4 tracks
  // are whole and before any settings file exists. No lets the loop reach 40; Yes throws Cancelled
  // out of that PUMP.
  void closeDuringACommandWaitsForItsEnd() {
    QFETCH(bool, cancel);
    port_->answers = {cancel ? Answer::Yes : Answer::No};
    bool asked = false, intact_when_asked = false, file_when_asked = true, intact_at_end = false;
    port_->on_ask = [&](const std::string& text) {
      asked = text == "Do you want cancel loading?";
      intact_when_asked = model::TRACKANZAHL == 4 && tracks_consistent();
      file_when_asked = std::filesystem::exists(ini());
    };
    int steps = 0;
    HAUPTPROGRAMM->RUN_COMMAND([&] {
      try {
        for (steps = 0; steps < 40; ++steps) {
          add_track();
          if (steps == 3) QMetaObject::invokeMethod(HAUPTPROGRAMM, "close", Qt::QueuedConnection);
          model::PUMP();
        }
      } catch (const model::Cancelled&) {
        intact_at_end = tracks_consistent() && model::ANFANGTRACKZEIGER != nullptr &&
                        HAUPTPROGRAMM->settings_writes() == 0;
        // Rethrown so RUN_COMMAND records the cancel just as it would without this catch.
        throw;
      }
      intact_at_end = tracks_consistent() && model::TRACKANZAHL == 40 && HAUPTPROGRAMM->settings_writes() == 0;
    });
    QVERIFY(asked);
    QVERIFY(intact_when_asked);
    QVERIFY(!file_when_asked);
    QVERIFY(intact_at_end);
    QCOMPARE(steps < 40, cancel);
    // The command has left: now the window closes, once.
    QVERIFY(!HAUPTPROGRAMM->isVisible());
    QCOMPARE(HAUPTPROGRAMM->settings_writes(), 1);
    QVERIFY(std::filesystem::exists(ini()));
    QVERIFY(model::ANFANGTRACKZEIGER == nullptr);
    QCOMPARE(model::TRACKANZAHL, 0);
    QCOMPARE(port_->boxes.size(), size_t{1});
  }

  // With a 25 ms interval, 2000 quick PUMP calls must lead to fewer than 1000 real ones.
  void pumpingIsThrottledByTime() {
    port_->set_pump_interval_ms(25);
    const int before = port_->real_pumps();
    HAUPTPROGRAMM->RUN_COMMAND([] {
      for (int i = 0; i < 2000; ++i) model::PUMP();
    });
    QVERIFY(port_->real_pumps() - before < 1000);
  }

  void picturesOfTheStartAndAMissingOne() {
    // These four pictures are needed at the start; a missing name throws instead of returning an
    // empty image.
    for (const char* name : {"bridge", "LOGOVERTIKAL", "CHECK_512", "LOGOBK"}) QVERIFY(!LOAD_IMAGE(name).isNull());
    // A missing picture is an error of the start, which ends the program.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, LOAD_IMAGE("NO_SUCH_PICTURE"));
  }

  void fileDialogFiltersInQtsForm_data() {
    // The filters come as NUL-separated pairs of name and pattern. The Qt form is "name
    // (patterns)", with ';' between patterns turned into spaces and pairs joined by ";;".
    QTest::addColumn<QByteArray>("filter");
    QTest::addColumn<QString>("want");
    // The literals hold NUL characters: their whole length counts.
    auto bytes = [](const auto& lit) { return QByteArray(lit, sizeof(lit) - 1); };
    // The name's own pattern is not shown a second time.
    QTest::newRow("one pair") << bytes("Audio (*.wav)\0*.wav\0") << "Audio (*.wav)";
    QTest::newRow("any file") << bytes("Audio (*)\0*\0") << "Audio (*)";
    QTest::newRow("name without pattern") << bytes("Audio\0*.aif\0") << "Audio (*.aif)";
    QTest::newRow("two patterns") << bytes("Audio\0*.wav;*.bwf\0") << "Audio (*.wav *.bwf)";
    QTest::newRow("two pairs") << bytes("EDL\0*.edl\0All\0*.*\0") << "EDL (*.edl);;All (*.*)";
    QTest::newRow("empty") << QByteArray() << "";
  }

  void fileDialogFiltersInQtsForm() {
    QFETCH(QByteArray, filter);
    QFETCH(QString, want);
    QCOMPARE(QT_FILE_FILTER(filter.toStdString()), want);
  }

  void textForTheLogWindowFromTheCore() {
    // Core log text lands in the log window's lines without opening a session log.
    LOGTEXT().clear();
    model::ui().log_text("A relinked to /Volumes/A/x.wav");
    QCOMPARE(LOGTEXT().lines(), std::vector<std::string>{"A relinked to /Volumes/A/x.wav"});
    QVERIFY(SESSION_LOG_STATE() != LogState::Open);
  }

  // Panel 0 also becomes the status bar's tooltip, index -1 is dropped, and a progress of 140
  // shows as 100.
  void statusAndProgressReachTheMainWindow() {
    model::STATUS("... read tracks");
    model::ui().status(2, "loaded!");
    model::ui().status(-1, "simple text is not shown");
    model::ui().progress(140);
    QCOMPARE(HAUPTPROGRAMM->panel_text(0), QString("... read tracks"));
    QCOMPARE(HAUPTPROGRAMM->panel_text(2), QString("loaded!"));
    QCOMPARE(HAUPTPROGRAMM->progress_value(), 100);
    QCOMPARE(HAUPTPROGRAMM->statusBar()->toolTip(), QString("... read tracks"));
  }
};

// Creates the QApplication and runs each private slot with init and cleanup around it.
QTEST_MAIN(AppShellTest)
#include "app_shell_qtest.moc"
