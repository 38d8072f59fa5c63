// The reconform window under the offscreen platform, opened by F4 through
// the main window with the real Qt port; folder, open and save dialogs and
// message boxes answered by a script. A recorder's broadcast-wave files
// are made by ffmpeg (tape names, channel names, stamps in bext), the
// session is a CMX list of reel T7 whose source times fall inside them.
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>

#include "app/app_start.h"
#include "app/core/options.h"
#include "app/core/window_fill.h"
#include "app/hauptprogramm.h"
#include "app/reconform_dlg.h"
#include "app/viewer.h"
#include "formats/edl/cmx_read.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "gui/scripted_qt_port.h"
#include "support/media_tools.h"
#include "support/temp_dir.h"
#include "tools/bwf_viewer.h"
#include "tools/metadata_csv.h"

using app::HAUPTPROGRAMM;
using app::RECONFORMDLG;
namespace fs = std::filesystem;

namespace {

constexpr int64_t kRate = 48000;
constexpr int64_t kTake1 = INT64_C(36000) * kRate;  // 10:00:00:00
constexpr int64_t kTake2 = kTake1 + 60 * kRate;     // 10:01:00:00

QStringList column(const QAbstractItemModel* m, int col) {
  QStringList out;
  for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, col).data().toString();
  return out;
}

}  // namespace

class ReconformWindowTest : public QObject {
  Q_OBJECT

  QTemporaryDir home;
  ScriptedQtPort* port = nullptr;
  std::unique_ptr<testing_support::TempDir> media;
  std::string day1;  // the recorder's folder, without the trailing "/"

  void recording(const std::string& name, const std::string& channel, int64_t stamp) {
    QVERIFY2(testing_support::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=10:sample_rate=48000", "-c:a",
                                      "pcm_s16le", "-write_bext", "1", "-metadata",
                                      "description=sSCENE=1\r\nsTAKE=" + name.substr(1, 1) +
                                          "\r\nsTAPE=T7\r\nsTRK1=" + channel + "\r\n",
                                      "-metadata", "time_reference=" + std::to_string(stamp), day1 + "/" + name}),
             "ffmpeg is needed");
  }

  // A CMX list of reel T7: two edits inside the recordings, one outside.
  void load_session() {
    model::SAMPLERATE = 48000;
    model::FRAMERATE = 25;
    model::CMX_SET_AUDIOCLIP = true;
    model::CMX_SET_ORIGIN_AUDIO = true;
    model::CMX_USECLIPNAMESASFILENAMES = true;
    QVERIFY(edl::READ_CMX("TITLE: Reconform\r\nFCM: NON-DROP FRAME\r\n\r\n"
                          "001  T7       A     C        10:00:02:00 10:00:04:00 01:00:00:00 01:00:02:00\r\n"
                          "002  T7       A     C        10:01:05:00 10:01:06:00 01:00:02:00 01:00:03:00\r\n"
                          "003  T7       A     C        11:00:00:00 11:00:01:00 01:00:03:00 01:00:04:00\r\n",
                          false));
    model::QUELLDATEINAME = media->file("reel.edl");
    app::FILL_WINDOW();
  }

  // Runs F4; while the window is up, step drives it, then it is closed
  // with its close button. Returns whether the window opened.
  bool run_f4(const std::function<void()>& step) {
    bool opened = false;
    QTimer::singleShot(0, [&] {
      if (!RECONFORMDLG->isVisible()) return;
      opened = true;
      // Keys go to the window once it is the active one.
      // The offscreen platform does not always pass activation on to a
      // modal window shown from a slot.
      QApplication::setActiveWindow(RECONFORMDLG);
      QVERIFY(QTest::qWaitForWindowActive(RECONFORMDLG));
      step();
      RECONFORMDLG->OK_Button->click();
    });
    HAUPTPROGRAMM->Action("Conforming1")->trigger();
    QCoreApplication::processEvents();
    return opened;
  }

  void match(const std::string& folder) {
    port->folders.push_back(folder);
    RECONFORMDLG->bLocation->click();
  }

 private slots:
  void initTestCase() {
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("XDG_STATE_HOME", home.filePath("state").toUtf8());
    qputenv("HOME", home.path().toUtf8());
    media = std::make_unique<testing_support::TempDir>();
    day1 = media->file("Media/Day1");
    fs::create_directories(day1);
    recording("T1_Boom.wav", "Boom", kTake1);
    recording("T1_Lav.wav", "Lav", kTake1);
    recording("T2_Boom.wav", "Boom", kTake2);
    recording("T2_Lav.wav", "Lav", kTake2);
    port = new ScriptedQtPort;
  }

  void cleanupTestCase() {
    delete port;
    media.reset();
  }

  void init() {
    model::RESET_VARIABLEN();
    model::TEMPDIR = home.path().toStdString() + "/";
    model::DUMMYST = "/nonexistent/DUMMY.WAV";
    port->reset_script();
    app::CREATE_WINDOWS();
    HAUPTPROGRAMM->quit_on_close = false;
    app::OPTIONRESET();
    HAUPTPROGRAMM->show();
    QVERIFY(QTest::qWaitForWindowExposed(HAUPTPROGRAMM));
  }

  void cleanup() {
    app::DESTROY_WINDOWS();
    model::RESET_VARIABLEN();
    model::REPLACEFILES = false;
    model::USE_MONOTRACKS = false;
    model::LOGMESSAGES.clear();
  }

  void openingShowsTheTapesOfTheCheckedTracksWithPresetEight() {
    // Two checked tracks whose clips use four files.
    for (int i = 1; i <= 4; ++i) {
      model::AUDIOZEIGER f = nullptr;
      model::APPENDAUDIOFILE(model::ANFANG_DATEI_ZEIGER, f);
      f->ID = f->ORIGID = i;
      f->PFAD = f->ORIGPFAD = "/media/take" + std::to_string(i) + ".wav";
    }
    for (int t = 0; t < 2; ++t) {
      model::TRACKZEIGER tr = nullptr;
      model::APPENDTRACK(model::ANFANGTRACKZEIGER, tr);
      tr->NAME = "Track " + std::to_string(t + 1);
      tr->TYP = "AUDIO";
      ++model::TRACKANZAHL;
      for (int k = 0; k < 2; ++k) {
        model::EVENTZEIGER c = nullptr;
        model::APPENDCLIP(tr->CLIPLISTE, c);
        c->DATEIID = t * 2 + k + 1;
        ++model::CLIPANZAHL;
      }
    }
    model::SAMPLERATE = 48000;
    model::FRAMERATE = 25;
    app::FILL_WINDOW();
    QCOMPARE(HAUPTPROGRAMM->Track_liste->topLevelItemCount(), 2);
    const bool opened = run_f4([&] {
      auto* w = RECONFORMDLG;
      QCOMPARE(w->windowTitle(), QString("Media Conforming"));
      QCOMPARE(column(w->Tapes, 0), (QStringList{"take1.wav", "take2.wav", "take3.wav", "take4.wav"}));
      for (int r = 0; r < 4; ++r) QVERIFY(w->row_selected(r));
      QCOMPARE(w->OptionsPresets->currentIndex(), 8);
      QCOMPARE(w->SPLITSIGN_EDL->text(), QString("#"));
      QCOMPARE(w->SPLITSIGN_MEDIA->text(), QString("#"));
      QVERIFY(w->MEDIA_RCN_BWF_TAPE->isChecked());
      QVERIFY(w->PossibleTakes->isChecked());
      QVERIFY(w->RECON_USE_MONOFILES->isChecked());
      QVERIFY(model::USE_MONOTRACKS);
      QCOMPARE(w->OK_Button->text(), QString("Cancel"));
      QVERIFY(!w->bApply_Recon->isEnabled());
      QVERIFY(!w->expandtracks->isEnabled());
      QCOMPARE(w->ExampleMediaName->text(), QString("TakeID#TrackName.wav"));
      // Preset 3 after 8 keeps PossibleTakes; the media tag radio greys the
      // media structure, the tape radio enables it again.
      w->OptionsPresets->setCurrentIndex(3);
      w->OptionsPresetsChange(3);
      QVERIFY(w->PossibleTakes->isChecked());
      QCOMPARE(w->SPLITSIGN_MEDIA->text(), QString("_"));
      w->MEDIA_RCN_BWF_TAG->click();
      QVERIFY(!w->MEDIA_FIRST_TAKE->isEnabled() && !w->SPLITSIGN_MEDIA->isEnabled());
      w->MEDIA_RCN_BWF_TAPE->click();
      QVERIFY(w->MEDIA_FIRST_TAKE->isEnabled() && w->SPLITSIGN_MEDIA->isEnabled());
      w->EDL_RCN_BWF_TAPE->click();
      QVERIFY(!w->EDL_FIRST_TAKE->isEnabled());
      // Replace Files shows "1" and greys the count and its box.
      w->RECON_ReplaceFiles->click();
      QCOMPARE(w->expandtracks->value(), 1);
      QVERIFY(!w->RECON_ALL_FOUND_TRACKS->isEnabled());
      QVERIFY(model::REPLACEFILES);
      w->RECON_ReplaceFiles->click();
      QVERIFY(!model::REPLACEFILES);
      // Hover help: the match button's hint, and an empty one over "EDL".
      QEvent enter(QEvent::Enter);
      QApplication::sendEvent(w->bLocation, &enter);
      QCOMPARE(w->ReconformHelp->text(), w->bLocation->toolTip());
      QApplication::sendEvent(w->findChild<QLabel*>("Label_EDL"), &enter);
      QCOMPARE(w->ReconformHelp->text(), QString());
    });
    QVERIFY(opened);
  }

  void withoutACheckedTrackNothingOpens() {
    load_session();
    HAUPTPROGRAMM->Track_liste->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    QVERIFY(!run_f4([] {}));
  }

  void matchApplyAndClose() {
    load_session();
    const int tracks = model::TRACKANZAHL;
    const bool opened = run_f4([&] {
      auto* w = RECONFORMDLG;
      QCOMPARE(w->Tapes->rowCount(), 1);
      QCOMPARE(w->Tapes->index(0, 0).data().toString(), QString("T7"));
      // Without the trailing "/" and with it: the same folder, the same rows.
      for (const std::string& folder : {day1, day1 + "/"}) {
        match(folder);
        QCOMPARE(w->Tapes->index(0, 3).data().toString(), QString::fromStdString(folder));  // Location
        QCOMPARE(w->Tapes->index(0, 4).data().toString(), QString("2"));  // Tracks
        QCOMPARE(w->Tapes->index(0, 5).data().toString(), QString("2"));  // Takes
        QCOMPARE(w->Tapes->index(0, 7).data().toString(), QString("4"));  // files in folder
        QCOMPARE(model::FOUNDFILES, 4);
        QVERIFY(w->bApply_Recon->isEnabled());
        QCOMPARE(w->expandtracks->value(), 2);
        QCOMPARE(w->StatusBar1->currentMessage(), QString("Media files are checked."));
        QVERIFY(w->isEnabled());
      }
      w->bApply_Recon->click();
      QCOMPARE(w->OK_Button->text(), QString("OK"));
      QVERIFY(w->isEnabled());
    });
    QVERIFY(opened);
    QCOMPARE(model::TRACKANZAHL, tracks + 2);
    QCOMPARE(HAUPTPROGRAMM->Track_liste->topLevelItemCount(), tracks + 2);
    QCOMPARE(HAUPTPROGRAMM->panel_text(0), QString("conforming ready."));
    QCOMPARE(HAUPTPROGRAMM->panel_text(2), QString("conformed."));

    // The next opening reads "Cancel", and closing it changes nothing.
    HAUPTPROGRAMM->set_panel(2, "");
    QVERIFY(run_f4([&] { QCOMPARE(RECONFORMDLG->OK_Button->text(), QString("Cancel")); }));
    QCOMPARE(HAUPTPROGRAMM->panel_text(2), QString(""));
  }

  // Apply disables itself: a second press before another match appends
  // no second set of copies; a new match enables it again.
  void aSecondApplyWaitsForANewMatch() {
    load_session();
    const int tracks = model::TRACKANZAHL;
    QVERIFY(run_f4([&] {
      auto* w = RECONFORMDLG;
      match(day1);
      w->bApply_Recon->click();
      QCOMPARE(model::TRACKANZAHL, tracks + 2);
      QVERIFY(w->isEnabled());
      QVERIFY(!w->bApply_Recon->isEnabled());
      w->bApply_Recon->click();
      QTest::mouseClick(w->bApply_Recon, Qt::LeftButton);
      QCOMPARE(model::TRACKANZAHL, tracks + 2);
      QCOMPARE(w->OK_Button->text(), QString("OK"));
      // A new match enables it again; that Apply runs and disables it.
      match(day1);
      QVERIFY(w->bApply_Recon->isEnabled());
      w->bApply_Recon->click();
      QVERIFY(!w->bApply_Recon->isEnabled());
      QCOMPARE(w->StatusBar1->currentMessage(), QString("reconform ready. Press OK "));
    }));
    QCOMPARE(HAUPTPROGRAMM->Track_liste->topLevelItemCount(), model::TRACKANZAHL);
  }

  void applyWithTheCountZeroChangesNothing() {
    load_session();
    const int tracks = model::TRACKANZAHL;
    QVERIFY(run_f4([&] {
      auto* w = RECONFORMDLG;
      match(day1);
      w->RECON_ALL_FOUND_TRACKS->click();
      QVERIFY(w->expandtracks->isEnabled());
      w->expandtracks->setValue(0);
      w->expandtracks->stepDown();
      QCOMPARE(w->expandtracks->value(), 0);  // never below 0
      w->bApply_Recon->click();
      QCOMPARE(w->OK_Button->text(), QString("Cancel"));
      QVERIFY(w->isEnabled());
      QVERIFY(w->bApply_Recon->isEnabled());
    }));
    QCOMPARE(model::TRACKANZAHL, tracks);
    QVERIFY(HAUPTPROGRAMM->panel_text(2) != QString("conformed."));
  }

  void theOfflineQuestionAnsweredNoEndsTheMatch() {
    load_session();  // the list's reel has no file: its tape is offline
    QVERIFY(run_f4([&] {
      auto* w = RECONFORMDLG;
      QVERIFY(model::BAND_OFFLINE);
      w->EDL_RCN_TC->click();
      port->answers = {model::Answer::No};
      match(day1);
      QCOMPARE(port->boxes, (std::vector<std::string>{"There are files offline!\r\nIgnore it?"}));
      QCOMPARE(static_cast<int>(port->folder_titles.size()), 0);
      QVERIFY(!w->bApply_Recon->isEnabled());
    }));
  }

  void f5ImportsAListTheViewerWrote() {
    // The viewer's list of the recorder's folder.
    tools::CLEAR_VIEWER_LIST();
    model::SAMPLERATE = 48000;
    model::FRAMERATE = 25;
    tools::BROWSEWAVE(day1 + "/", true, true);
    const std::string list = media->file("day1.csv");
    QVERIFY(tools::SAVE_METADATA_CSV(list, model::ANF_VIEWER_ZEIGER, {day1 + "/", 0, true}));
    tools::CLEAR_VIEWER_LIST();

    load_session();
    QVERIFY(run_f4([&] {
      auto* w = RECONFORMDLG;
      // No: nothing; the next match scans a folder.
      port->answers = {model::Answer::No};
      QTest::keyClick(w, Qt::Key_F5);
      QCOMPARE(static_cast<int>(port->open_requests.size()), 0);
      QVERIFY(!w->IMPORT_METADATA);
      match(day1);
      QCOMPARE(static_cast<int>(port->folder_titles.size()), 1);
      // Yes: the list is read as the candidates.
      port->answers = {model::Answer::Yes};
      port->opens.push_back(list);
      QTest::keyClick(w, Qt::Key_F5);
      QCOMPARE(static_cast<int>(port->open_requests.size()), 1);
      QCOMPARE(static_cast<int>(port->folder_titles.size()), 1);
      QVERIFY(!w->IMPORT_METADATA);
      QCOMPARE(model::FOUNDFILES, 4);
      QCOMPARE(w->Tapes->index(0, 4).data().toString(), QString("2"));
      QVERIFY(w->bApply_Recon->isEnabled());
      // A cancelled import clears the flag as well.
      port->answers = {model::Answer::Yes};
      QTest::keyClick(w, Qt::Key_F5);
      QVERIFY(!w->IMPORT_METADATA);
    }));
  }

  void aCancelledLogSaveLeavesTheNextSaveAsking() {
    load_session();
    port->real_save = true;
    QStringList seen;
    std::vector<bool> no_prompt;
    // Every save dialog that comes up is noted and cancelled.
    QTimer watcher;
    watcher.setInterval(20);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
      auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!d || !d->isVisible()) return;
      seen << d->windowTitle();
      no_prompt.push_back(d->testOption(QFileDialog::DontConfirmOverwrite));
      d->reject();
    });
    watcher.start();
    QVERIFY(run_f4([&] {
      QVERIFY(model::EDL_IS_LOADED != 0);
      QTest::keyClick(RECONFORMDLG, Qt::Key_F6);
    }));
    QCOMPARE(port->save_requests.size(), size_t{1});
    QVERIFY(port->save_requests[0].no_overwrite_prompt);
    // The viewer's CSV save over the same shared dialog asks again.
    app::VIEWER->show();
    app::VIEWER->BWF_View_SAVE->setEnabled(true);
    app::VIEWER->BWF_View_SAVE->click();
    app::VIEWER->hide();
    watcher.stop();
    QCOMPARE(seen, (QStringList{"Save as Log file", "Save as CSV file"}));
    QCOMPARE(no_prompt, (std::vector<bool>{true, false}));
  }

  void aLogSaveWritesTheTapes() {
    load_session();
    const std::string log = media->file("reconform.log");
    QVERIFY(run_f4([&] {
      match(day1);
      port->saves.push_back(log);
      QTest::keyClick(RECONFORMDLG, Qt::Key_F8);
    }));
    QCOMPARE(port->save_requests.size(), size_t{1});
    QCOMPARE(port->save_requests[0].title, std::string("Save as Log file"));
    QCOMPARE(port->save_requests[0].initial_dir, home.path().toStdString() + "/");
    QCOMPARE(port->save_requests[0].file_name, std::string("Quarvelintor.log"));
    const std::string text = testing_support::read_file(log);
    QVERIFY2(text.find("T7") != std::string::npos, text.c_str());
  }
};

QTEST_MAIN(ReconformWindowTest)
#include "reconform_window_qtest.moc"
