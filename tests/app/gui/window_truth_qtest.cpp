// The main window as a user meets it, under the offscreen platform with the
// real Qt port: its file dialogs, options dialog, rate chooser and boxes
// answered by a script that records what was asked. Lists are written by
// the test and name a WAV made by sox or media that are not there. Checks
// that boxes name the options dialog's controls as it shows them, one box
// per refusal, no question about offline files, the default of the offline
// question and a save ended by a No told in the status bar and the log; a
// load cut short leaves no mix of two sessions; the idle progress bar; the
// done mark and "Saved." after failed exports; picture files that are not
// on disk; the renaming question of copies; the format counts of Save Log;
// the width of the File name column.
#include <QAction>
#include <QApplication>
#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <algorithm>
#include <deque>
#include <functional>

#include "app/app_start.h"
#include "app/core/options.h"
#include "app/hauptprogramm.h"
#include "app/hauptprogramm_lists.h"
#include "app/image_button.h"
#include "app/pages_dlg.h"
#include "app/qt_ui_port.h"
#include "app/record_list.h"
#include "model/konstanten.h"
#include "support/media_tools.h"
#include "support/temp_dir.h"
#include "support/vegas_title.h"
#include "tools/bwf_viewer.h"

using app::HAUPTPROGRAMM;
using app::PAGESDLG;

namespace {

// The real port with its dialogs answered by a script: the open and save
// dialogs take the next path (none: Cancel), the options dialog runs the
// next step on the real dialog's boxes and answers OK, the rate chooser
// answers as told, and boxes take the next answer or their default button.
class ScriptPort : public app::QtUiPort {
 public:
  struct Box {
    model::MsgKind kind;
    std::string text, caption;
  };
  std::vector<Box> boxes;
  std::deque<model::Answer> answers;
  std::deque<std::string> opens, saves;
  std::deque<std::function<void()>> option_steps;
  std::vector<std::string> panel0, log_lines;
  bool rates_ok = true;
  // Told each status text of panel 0 (a cancel key pressed during a load).
  std::function<void(const std::string&)> on_status;

  void clear() {
    boxes.clear();
    answers.clear();
    opens.clear();
    saves.clear();
    option_steps.clear();
    panel0.clear();
    log_lines.clear();
    rates_ok = true;
    on_status = nullptr;
  }
  model::Answer ask(model::MsgKind kind, const std::string& text, const std::string& caption) override {
    boxes.push_back({kind, text, caption});
    if (answers.empty()) return model::default_answer(kind);
    const model::Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  void status(int panel, const std::string& text) override {
    app::QtUiPort::status(panel, text);
    if (panel == 0) panel0.push_back(text);
    if (panel == 0 && on_status) on_status(text);
  }
  void log_line(const std::string& text) override {
    app::QtUiPort::log_line(text);
    log_lines.push_back(text);
  }
  bool open_dialog(const model::FileDialogRequest&, std::vector<std::string>& chosen) override {
    if (opens.empty()) return false;
    chosen = {opens.front()};
    opens.pop_front();
    return true;
  }
  bool save_dialog(const model::FileDialogRequest&, std::string& chosen) override {
    if (saves.empty()) return false;
    chosen = saves.front();
    saves.pop_front();
    return true;
  }
  int options_dialog(const model::OptionsRequest&) override {
    if (!option_steps.empty()) {
      option_steps.front()();
      option_steps.pop_front();
    }
    return model::OPTION_OK;
  }
  bool choose_rates(const model::RateRequest& req, int& samplerate, int& framerate) override {
    if (!rates_ok) return false;
    return model::UiPort::choose_rates(req, samplerate, framerate);
  }
  std::string all_boxes() const {
    std::string s;
    for (const Box& b : boxes) s += "[" + b.caption + "] " + b.text + "\n";
    return s;
  }
};

std::string adl_line(int level, const std::string& text) {
  return std::string(static_cast<std::size_t>(level) * 3, ' ') + text + "\r\n";
}

// An ADL of one track per file, one clip each, at 24 bits; with a marker
// when cue is set.
std::string adl_of(const std::vector<std::string>& wavs, bool cue = false) {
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
  for (std::size_t i = 0; i < wavs.size(); ++i)
    s += adl_line(2, "(Track)   " + std::to_string(i + 1) + "   \"Track " + std::to_string(i + 1) + "\"");
  s += adl_line(1, "</TRACKLIST>");
  s += adl_line(1, "<SOURCE_INDEX>");
  for (std::size_t i = 0; i < wavs.size(); ++i) {
    const std::string& wav = wavs[i];
    const std::string name = wav.substr(wav.rfind('/') + 1);
    char index[24];
    std::snprintf(index, sizeof index, "%04zu", i + 1);
    s += adl_line(2, std::string("(Index)  ") + index + "  (F)  \"URL:file://localhost/" + wav + "\"  _  ");
    s += adl_line(2, "  00.00.00.00/0000  _  \"" + name + "\"  N");
  }
  s += adl_line(1, "</SOURCE_INDEX>");
  s += adl_line(1, "<EVENT_LIST>");
  for (std::size_t i = 0; i < wavs.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    s += adl_line(2, "(Entry)  " + n + "  (Cut)  I  " + n + "  1  " + n +
                         "  00.00.00.00/0000  00.00.01.00/0000  00.00.02.00/0000  _");
  }
  s += adl_line(1, "</EVENT_LIST>");
  if (cue) {
    s += adl_line(1, "<NUENDO_CUELIST>");
    s += adl_line(2, "00.00.05.00/0000   \"cue\"");
    s += adl_line(1, "</NUENDO_CUELIST>");
  }
  s += adl_line(0, "</ADL>");
  return s;
}

using testing_support::kVegasTitleRow;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

class WindowTruthTest : public QObject {
  Q_OBJECT

  QTemporaryDir home;
  ScriptPort* port = nullptr;
  testing_support::TempDir* media = nullptr;
  std::string wav, wav2, gone;

  app::THauptprogramm* w() { return HAUPTPROGRAMM; }

  // Opens file through the menu item action, OK in the options dialog.
  void load(const char* action, const std::string& file) {
    port->opens = {file};
    w()->Action(action)->trigger();
    port->opens.clear();
  }
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = media->file(name);
    testing_support::write_file(path, text);
    return path;
  }
  QAbstractButton* option(const char* name) { return PAGESDLG->findChild<QAbstractButton*>(name); }
  // Ticks or unticks a box (or picks a radio button) of the options dialog
  // as a click does (its handler stores the value at once).
  void tick(const char* name, bool on) {
    QAbstractButton* box = option(name);
    QVERIFY2(box != nullptr, name);
    if (box->isChecked() != on) box->click();
  }
  std::string info() { return w()->InfoGUI->toPlainText().toStdString(); }

 private slots:
  void initTestCase() {
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("XDG_STATE_HOME", home.filePath("state").toUtf8());
    media = new testing_support::TempDir;
    wav = media->file("take 1.wav");
    wav2 = media->file("take 2.wav");
    for (const std::string& f : {wav, wav2})
      QVERIFY2(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "1", f, "synth", "3", "sine", "440"}),
               "sox is needed");
    gone = media->file("gone/camera 1.wav");
    port = new ScriptPort;
  }

  void cleanupTestCase() {
    delete port;
    delete media;
  }

  void init() {
    model::RESET_VARIABLEN();
    model::TEMPDIR = home.path().toStdString() + "/";
    port->clear();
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

  // A list whose media are all offline, saved with the options as they
  // come: one box refuses, naming the options dialog's box as the dialog
  // shows it and how to save the list as it stands; the save ended so in
  // the status bar. With that box unticked the list is saved, and nothing
  // is asked about converting the offline file.
  void allOfflineSaveNamesTheBoxAndAsksNothingAboutOfflineFiles() {
    load("LoadAES311", write("offline.adl", adl_of({gone})));
    QCOMPARE(model::OFFLINE_FILES, 1);
    port->clear();
    port->option_steps = {[this] { tick("ExportOnlyUsedFiles", true); }};
    port->saves = {media->file("refused.adl")};
    w()->Action("SaveAES_1")->trigger();
    const QString shown = option("ExportOnlyUsedFiles")->text();
    QCOMPARE(shown, QString("remove all offline media references"));
    QVERIFY2(port->boxes.size() == 1, port->all_boxes().c_str());
    const std::string& box = port->boxes[0].text;
    QVERIFY2(has(box, "\"" + shown.toStdString() + "\""), box.c_str());
    QVERIFY2(!has(box, "Export only used files"), box.c_str());
    QVERIFY2(has(box, "To save the list as it is"), box.c_str());
    QVERIFY(!QFileInfo::exists(QString::fromStdString(media->file("refused.adl"))));
    QVERIFY(w()->WorkStatus->isHidden());
    // The status bar says why, not the step that undid the save list.
    QCOMPARE(w()->panel_text(0), QString("nothing saved: all media are offline"));

    port->clear();
    port->option_steps = {[this] { tick("ExportOnlyUsedFiles", false); }};
    port->saves = {media->file("as it is.adl")};
    w()->Action("SaveAES_1")->trigger();
    QVERIFY(QFileInfo::exists(QString::fromStdString(media->file("as it is.adl"))));
    for (const ScriptPort::Box& b : port->boxes) {
      QVERIFY2(!has(b.text, "should be converted"), port->all_boxes().c_str());
      QVERIFY2(!has(b.text, "Export only used files"), port->all_boxes().c_str());
    }
  }

  // A Pro Tools 5 save of a list whose media are all offline: one box,
  // not a removal notice followed by the refusal.
  void pt5SaveOfOfflineMediaShowsOneBox() {
    load("LoadAES311", write("offline5.adl", adl_of({gone})));
    port->clear();
    port->saves = {media->file("refused.pt5")};
    w()->Action("SaveProTools5Session")->trigger();
    QVERIFY2(port->boxes.size() == 1, port->all_boxes().c_str());
    QVERIFY2(has(port->boxes[0].text, "nothing is saved"), port->all_boxes().c_str());
    QVERIFY(!QFileInfo::exists(QString::fromStdString(media->file("refused.pt5"))));
  }

  // The PTX save's offline question defaults to Yes as the other saves'
  // do; a No ends the save and says so in status panel 0 and the log.
  void ptxOfflineQuestionDefaultsToYesAndItsNoIsTold() {
    load("LoadAES311", write("half.adl", adl_of({wav, gone})));
    QCOMPARE(model::OFFLINE_FILES, 1);
    const char* question = "There are offline medias. Do you continue saving with offline files?";
    for (const bool yes : {false, true}) {
      port->clear();
      port->option_steps = {[this] { tick("ExportOnlyUsedFiles", false); }};
      const std::string target = media->file(yes ? "yes.ptx" : "no.ptx");
      port->saves = {target};
      if (!yes) port->answers = {model::Answer::No};
      w()->Action("SavePTXSession")->trigger();
      const auto it = std::find_if(port->boxes.begin(), port->boxes.end(),
                                   [&](const ScriptPort::Box& b) { return b.text == question; });
      QVERIFY2(it != port->boxes.end(), port->all_boxes().c_str());
      QCOMPARE(int(it->kind), int(model::MsgKind::QuestionYesDefault));
      if (yes) {
        QVERIFY2(QFileInfo::exists(QString::fromStdString(model::ZIELDATEINAME)), model::ZIELDATEINAME.c_str());
        continue;
      }
      QVERIFY(!QFileInfo::exists(QString::fromStdString(target)));
      const std::string told = "nothing saved: ended by the answer to \"Offline Files in Project!\"";
      QCOMPARE(w()->panel_text(0).toStdString(), told);
      QVERIFY(std::find(port->log_lines.begin(), port->log_lines.end(), told) != port->log_lines.end());
    }
  }

  // Copy all with renaming: the question speaks of the copies, not of the
  // original source files.
  void renamingCopiesDoesNotSpeakOfTheOriginals() {
    load("LoadAES311", write("copies.adl", adl_of({wav})));
    port->clear();
    port->option_steps = {[this] {
      tick("copyallaudiotosubfolder", true);
      tick("rename_activate", true);
    }};
    port->saves = {media->file("copies out.ptx")};
    w()->Action("SavePTXSession")->trigger();
    bool asked = false;
    for (const ScriptPort::Box& b : port->boxes) {
      QVERIFY2(!has(b.text, "original Audio source files will be renamed"), port->all_boxes().c_str());
      asked = asked || has(b.text, "copies of the audio files will be renamed");
    }
    QVERIFY2(asked, port->all_boxes().c_str());
    // The source file keeps its name.
    QVERIFY(QFileInfo::exists(QString::fromStdString(wav)));
  }

  // A load refused after the reset (the rate chooser of a CMX list
  // cancelled) shows an empty session whole: no caption of the list before,
  // no clips of it on the Info page.
  void loadRefusedAfterTheResetLeavesNoMix() {
    load("LoadAES311", write("first.adl", adl_of({wav, wav2})));
    QCOMPARE(w()->windowTitle(), QString("Quarvelintor7 .. first.adl"));
    QVERIFY(has(info(), "Clips: 2"));
    port->clear();
    port->answers = {model::Answer::Yes};  // "Load new EDL?"
    port->rates_ok = false;
    load("LoadCMXEDLs1", write("second.edl",
                               "TITLE: second\r\n\r\n001  AX       A     C        00:00:00:00 00:00:01:00 "
                               "00:00:00:00 00:00:01:00\r\n* FROM CLIP NAME: take 1.wav\r\n"));
    QCOMPARE(model::TRACKANZAHL, 0);
    QVERIFY2(!w()->windowTitle().contains("first.adl"), qPrintable(w()->windowTitle()));
    QVERIFY2(has(info(), "Clips: 0") && has(info(), "Tracks: 0"), info().c_str());
    QCOMPARE(w()->Track_liste->topLevelItemCount(), 0);
    QCOMPARE(w()->file_online->topLevelItemCount(), 0);
  }

  // A load that ends past the reset without its session, refused (a Nuendo
  // XML archive that leaves an element open inside its track list) or
  // cancelled (Ctrl+Backspace while a CMX list is read): window, caption
  // and Info page show the empty session, naming no file, and leaving the
  // Info page asks for no rates. (The refused archive left the list before
  // on the caption and the Info page under an empty face, and every page
  // change said "ERROR force samplerate!"; after the cancel the Info page
  // named the cancelled file.)
  void loadEndedPastTheResetShowsTheEmptySession_data() {
    QTest::addColumn<bool>("cancel");
    QTest::newRow("refused Nuendo XML") << false;
    QTest::newRow("cancelled CMX list") << true;
  }
  void loadEndedPastTheResetShowsTheEmptySession() {
    QFETCH(bool, cancel);
    load("LoadAES311", write("first.adl", adl_of({wav, wav2})));
    QVERIFY(has(info(), "first.adl"));
    port->clear();
    port->set_pump_interval_ms(0);
    std::string second;
    const char* action = nullptr;
    if (cancel) {
      std::string list = "TITLE: second\r\n\r\n";
      for (int i = 1; i <= 50; ++i) {
        char edit[120];
        std::snprintf(edit, sizeof edit, "%03d  AX       A     C        00:00:%02d:00 00:00:%02d:10 00:00:%02d:00 00:00:%02d:10\r\n",
                      i, i % 60, i % 60, i % 60, i % 60);
        list += edit;
      }
      second = write("second.edl", list);
      action = "LoadCMXEDLs1";
      // "Load new EDL?", then "Do you want cancel loading?" when the reading
      // is under way.
      port->answers = {model::Answer::Yes, model::Answer::Yes};
      port->on_status = [this](const std::string& text) {
        if (text != "002") return;
        port->on_status = nullptr;
        QTest::keyClick(w()->windowHandle(), Qt::Key_Backspace, Qt::ControlModifier);
      };
    } else {
      second = write("second.xml",
                     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<tracklist2>\r\n"
                     "<obj class=\"MAudioTrackEvent\" ID=\"77\">\r\n</tracklist2>\r\n");
      action = "NuendoXMLTrackArchive1";
      port->answers = {model::Answer::Yes};
    }
    load(action, second);
    port->on_status = nullptr;
    const char* told = cancel ? "Do you want cancel loading?" : "force line content!";
    QVERIFY2(std::any_of(port->boxes.begin(), port->boxes.end(), [&](const ScriptPort::Box& b) { return has(b.text, told); }),
             port->all_boxes().c_str());
    QCOMPARE(model::TRACKANZAHL, 0);
    QCOMPARE(w()->windowTitle(), QString("Quarvelintor7"));
    QVERIFY2(!has(info(), "first.adl") && !has(info(), "second."), info().c_str());
    QVERIFY2(has(info(), "Clips: 0") && has(info(), "Tracks: 0"), info().c_str());
    QCOMPARE(w()->Track_liste->topLevelItemCount(), 0);
    const std::size_t boxes = port->boxes.size();
    w()->ChangeToSimpleGUIClick();
    w()->ShowPage("Info_Seite");
    w()->ShowPage("Track_seite");
    w()->ShowPage("Info_Seite");
    w()->ShowPage("Marker_seite");
    QVERIFY2(port->boxes.size() == boxes, port->all_boxes().c_str());
    port->set_pump_interval_ms(25);
  }

  // The split box ticked by the user in a PTX save is still ticked in the
  // next PTX save's options dialog, whatever a save between them preset for
  // itself (the Samplitude EDL save unticks it for a list without
  // multichannel tracks, for that save only).
  void splitBoxTickedByTheUserStaysForTheNextSave() {
    const std::string stereo = media->file("stereo take.wav");
    QVERIFY2(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "2", stereo, "synth", "3", "sine", "440"}),
             "sox is needed");
    load("LoadAES311", write("stereo.adl", adl_of({stereo})));
    std::vector<bool> shown;
    const auto save = [&](const char* action, const std::string& target, bool split) {
      port->clear();
      port->option_steps = {[&, split] {
        shown.push_back(option("SplitStereoFiles")->isChecked());
        if (split) tick("SplitStereoFiles", true);
      }};
      port->saves = {media->file(target)};
      w()->Action(action)->trigger();
      QVERIFY2(!w()->WorkStatus->isHidden(), port->all_boxes().c_str());
    };
    save("SavePTXSession", "split 1.ptx", true);
    save("SaveSamplitudeEDL1", "between.edl", false);
    save("SavePTXSession", "split 2.ptx", false);
    QCOMPARE(shown, (std::vector<bool>{false, false, true}));
  }

  // List fills outside a command (a click on a track, the Marker page)
  // leave the idle bar at 0.
  void listFillsLeaveTheIdleBarAtZero() {
    load("LoadAES311", write("bar.adl", adl_of({wav, wav2}, true)));
    QProgressBar* bar = w()->ProgressBar1();
    QCOMPARE(bar->value(), 0);
    w()->ChangeToSimpleGUIClick();
    w()->ShowPage("Track_seite");
    w()->Track_liste->setCurrentItem(w()->Track_liste->topLevelItem(1));
    QCOMPARE(w()->clip_liste->topLevelItemCount(), 1);
    QCOMPARE(bar->value(), 0);
    app::FILLMARKERLIST();
    w()->ShowPage("Marker_seite");
    QCOMPARE(bar->value(), 0);
  }

  // A failed Marker > VIP export after a save: the save's done mark and
  // "Saved." do not stay as if the export had been saved.
  void failedMarkerExportTakesAwayTheMarkOfTheSaveBefore() {
    load("LoadAES311", write("cue.adl", adl_of({wav}, true)));
    port->clear();
    port->saves = {media->file("saved.ptx")};
    w()->Action("SavePTXSession")->trigger();
    QVERIFY2(!w()->WorkStatus->isHidden(), port->all_boxes().c_str());
    QVERIFY(w()->panel_text(2).startsWith("Saved."));
    port->clear();
    port->opens = {wav};  // no VIP
    port->saves = {media->file("marked.vip")};
    w()->Action("MarkertoSamplitudeVIP1")->trigger();
    QVERIFY2(port->boxes.size() == 1, port->all_boxes().c_str());
    QVERIFY(w()->WorkStatus->isHidden());
    QVERIFY2(!w()->panel_text(2).startsWith("Saved."), qPrintable(w()->panel_text(2)));
  }

  // Cycle Marker to CMX without a cycle marker: it says so, writes nothing
  // and shows no done mark.
  void cycleMarkerExportWithoutCycleMarkersSaysSo() {
    load("LoadAES311", write("point.adl", adl_of({wav}, true)));
    QCOMPARE(model::MARKERANZAHL, 1);
    port->clear();
    port->saves = {media->file("saved2.ptx")};
    w()->Action("SavePTXSession")->trigger();
    QVERIFY(!w()->WorkStatus->isHidden());
    port->clear();
    const std::string target = media->file("cycles.edl");
    port->saves = {target};
    w()->Action("CycleMarkertoCMX1")->trigger();
    QVERIFY2(port->boxes.size() == 1 && has(port->boxes[0].text, "No cycle markers"), port->all_boxes().c_str());
    QVERIFY(!QFileInfo::exists(QString::fromStdString(target)));
    QVERIFY(w()->WorkStatus->isHidden());
    QVERIFY(!w()->panel_text(2).startsWith("Saved."));
  }

  // "show offline files" with its file dialog cancelled: the dialog is
  // not shown again, for this file or the next.
  void cancelledRelinkDialogOpensOnce() {
    load("LoadAES311", write("relink.adl", adl_of({gone, media->file("gone/camera 2.wav")})));
    QCOMPARE(model::OFFLINE_FILES, 2);
    port->clear();
    int shown = 0;
    QWidget* last = nullptr;
    QTimer timer;
    timer.setInterval(20);
    connect(&timer, &QTimer::timeout, [&] {
      auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (d == nullptr || d == last || !d->isVisible()) return;
      last = d;
      ++shown;
      QTest::keyClick(d, Qt::Key_Escape);
    });
    timer.start();
    w()->ChangeToSimpleGUIClick();
    w()->ShowPage("File_seite");
    QVERIFY(w()->show_offline_files->isEnabled());
    QTest::mouseClick(w()->show_offline_files, Qt::LeftButton);
    QTest::qWait(300);
    timer.stop();
    QCOMPARE(shown, 1);
    QCOMPARE(model::OFFLINE_FILES, 2);
  }

  // Picture files at Windows paths that are not on disk are offline: the
  // File page says "no" and the Info page counts none online.
  void pictureFilesNotOnDiskAreOffline() {
    std::string rows = std::string(kVegasTitleRow) + "\r\n";
    for (int i = 0; i < 3; ++i)
      rows += std::to_string(i + 1) + "; 0; " + std::to_string(1000 * i) +
              ".0000; 1000.0000; 1.0000; FALSE; FALSE; 0; FALSE; FALSE; VIDEO; \"C:\\Media\\clip " +
              std::to_string(i) + ".mov\"; 0; 0.0000; 1000.0000; 0.0000; 0.0000; 0.000000; 1; 0; 1; 0; 0; -1; 1; "
              "1; 0.000000; FALSE; 0; 0\r\n";
    load("LoadVegasEDL1", write("pictures.txt", rows));
    QCOMPARE(w()->file_online->topLevelItemCount(), 3);
    for (int r = 0; r < 3; ++r) {
      const QModelIndex online = w()->file_online->model()->index(r, 2);
      QCOMPARE(online.data().toString(), QString("no"));
    }
    QVERIFY2(has(info(), "Audiofiles online: 0") && has(info(), "Audiofiles offline: 3"), info().c_str());
  }

  // The metadata viewer and a save read headers of files that are not the
  // session's: the session's format counts stay as loaded.
  void toolsAndSavesLeaveTheSessionsFormatCounts() {
    load("LoadAES311", write("counts.adl", adl_of({wav, wav2})));
    QCOMPARE(model::WAV_FILE, 2);
    model::BreakFlag = false;  // as the viewer's own list command starts
    tools::BROWSEWAVE(media->path(), true, false);
    QCOMPARE(model::WAV_FILE, 2);
    port->clear();
    port->option_steps = {[this] { tick("copyallaudiotosubfolder", true); }};
    port->saves = {media->file("counted.ptx")};
    w()->Action("SavePTXSession")->trigger();
    QCOMPARE(model::WAV_FILE, 2);
    const QString formats = w()->findChild<QLabel*>("FileFormat_online")->text();
    QVERIFY2(formats.startsWith("2 WAV"), qPrintable(formats));
  }

  // The File name column of a list longer than the rows Qt measures is as
  // wide as its longest name, wherever that stands.
  void fileNameColumnFitsTheLongestName() {
    std::vector<std::string> files;
    for (int i = 0; i < 1200; ++i) files.push_back(media->file("n/f" + std::to_string(i) + ".wav"));
    files.back() = media->file("n/the longest name, at the end.wav");
    load("LoadAES311", write("many.adl", adl_of(files)));
    app::RecordListView* list = w()->file_online;
    QCOMPARE(list->model()->rowCount(), 1200);
    QVERIFY(list->header()->resizeContentsPrecision() < 1200);
    const int want = list->fontMetrics().horizontalAdvance(
        "the longest name, at the end.wav");
    QVERIFY2(list->columnWidth(0) >= want, qPrintable(QString::number(list->columnWidth(0))));
  }
};

QTEST_MAIN(WindowTruthTest)
#include "window_truth_qtest.moc"
