// The options dialog and the detail view's lists and Info page under the
// offscreen platform: the tabs each command shows, Esc and the window
// close as Cancel, clicks reaching the globals, the track list's check
// boxes and trackliste.SELECTED in both directions, the first track kept
// selected by a fill, the window fill with the real lists, header sorts,
// the offset sign keys and the page veto during a search.
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <deque>
#include <functional>

#include "app/app_start.h"
#include "app/core/list_fill.h"
#include "app/core/options.h"
#include "app/core/options_logic.h"
#include "app/core/window_fill.h"
#include "app/hauptprogramm.h"
#include "app/hauptprogramm_lists.h"
#include "app/pages_dlg.h"
#include "app/record_list.h"
#include "model/arena.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/ui_port.h"

using app::HAUPTPROGRAMM;
using app::OptionTabSet;
using app::PAGESDLG;

namespace {

// Test double for the model's UI port. Status and progress go to the main window only while one
// exists. pump processes pending Qt events and returns false on every call. Each ask is recorded
// as a Box and answered from the front of answers, or with model::default_answer for its kind once
// the queue is empty.
class ScriptPort : public model::UiPort {
 public:
  struct Box {
    model::MsgKind kind;
    std::string text, caption;
  };
  // Scripted replies, used one per ask, oldest first; tests fill this before the command that
  // asks, and init empties it.
  std::deque<model::Answer> answers;
  // Every question asked, in order, so a test can count them and check the kind and text of each.
  std::vector<Box> boxes;
  // The null check lets model code report before the windows are created or after they are
  // destroyed.
  void status(int panel, const std::string& text) override {
    if (HAUPTPROGRAMM) HAUPTPROGRAMM->set_panel(panel, text);
  }
  void progress(int percent) override {
    if (HAUPTPROGRAMM) HAUPTPROGRAMM->set_progress(percent);
  }
  bool pump() override {
    QCoreApplication::processEvents();
    return false;
  }
  model::Answer ask(model::MsgKind kind, const std::string& text, const std::string& caption) override {
    boxes.push_back({kind, text, caption});
    if (answers.empty()) return model::default_answer(kind);
    const model::Answer a = answers.front();
    answers.pop_front();
    return a;
  }
};

// A session of n tracks with two clips each, a few markers and files.
// A list page, its list and the filler of the list.
template <class List>
struct FitCase {
  const char* page;
  List* list;
  // A plain function pointer, so only a free filler such as app::FILLTRACKLIST fits here, not a
  // capturing lambda.
  void (*fill)();
};

// Resets the model and builds the session the list tests read. Every track is SELECTED and gets
// two clips. Clip k starts at 48000*(10+5k) samples and lasts 48000 samples, so at 48 kHz clip 1
// covers 10–11 s and clip 2 covers 15–16 s. The loops leave the counters alone; they are assigned
// after them. QUELLDATEINAME names a folder that does not exist, and the offline search question
// quotes that folder.
void small_session(int tracks) {
  model::RESET_VARIABLEN();
  for (int i = 0; i < tracks; ++i) {
    model::TRACKZEIGER t = nullptr;
    // APPENDTRACK fills t, which starts as nullptr, since the following lines write to t as the
    // new record.
    model::APPENDTRACK(model::ANFANGTRACKZEIGER, t);
    t->NAME = "Track " + std::to_string(i + 1);
    t->INDEX = i + 1;
    t->SELECTED = 1;
    for (int k = 0; k < 2; ++k) {
      model::EVENTZEIGER c = nullptr;
      model::APPENDCLIP(t->CLIPLISTE, c);
      c->NAME = t->NAME + " clip " + std::to_string(k + 1);
      // The LL literal keeps the sample math 64-bit. For k=1, PLAYIN is 48000*15 = 720000 and
      // PLAYOUT is 768000.
      c->PLAYIN = 48000LL * (10 + k * 5);
      c->PLAYOUT = c->PLAYIN + 48000;
      c->PFAD = "/media/t" + std::to_string(i) + "c" + std::to_string(k) + ".wav";
      ++model::CLIPANZAHL;
    }
  }
  model::TRACKANZAHL = tracks;
  for (int i = 0; i < 12; ++i) {
    model::MARKERZEIGER m = nullptr;
    model::APPENDMARKER(model::ANF_MARK_ZEIGER, m);
    m->INDEX = i + 1;
    // Marker i sits at i seconds, so M6 is at 6 s. The offset test relies on this.
    m->POSITION = 48000LL * i;
    m->NAME = "M" + std::to_string(i);
  }
  model::MARKERANZAHL = 12;
  for (int i = 0; i < 3; ++i) {
    model::AUDIOZEIGER a = nullptr;
    model::APPENDAUDIOFILE(model::ANFANG_DATEI_ZEIGER, a);
    a->PFAD = "/media/f" + std::to_string(i) + ".wav";
    a->ID = i + 1;
    a->FILESIZE = 2048;
  }
  model::AUDIODATEIANZAHL = 3;
  model::SAMPLERATE = 48000;
  model::FRAMERATE = 25;
  // The project spans 10 s to 100 s at 48 kHz.
  model::PROJSTART = 48000LL * 10;
  model::PROJENDE = 48000LL * 100;
  model::QUELLDATEINAME = "/tmp/qv-no-such-folder/show.adl";
}

// Object names of the option tabs that are visible now, in tab order. Hidden tabs are skipped, so
// the list is empty once the dialog has reset its tabs.
std::vector<std::string> visible_tabs() {
  std::vector<std::string> v;
  QTabWidget* p = PAGESDLG->OptionPanel;
  for (int i = 0; i < p->count(); ++i)
    if (p->isTabVisible(i)) v.push_back(p->widget(i)->objectName().toStdString());
  return v;
}

// Runs check while the dialog is up, then presses key (Esc by default).
void while_dialog_up(const std::function<void()>& check, int key = Qt::Key_Escape) {
  // A zero-delay timer fires only once the event loop runs, which is the modal loop of the dialog
  // call that follows. So this must be called before Options1Click or RUN_WITH_TABS, never after.
  QTimer::singleShot(0, [=] {
    QTRY_VERIFY(PAGESDLG->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(PAGESDLG));
    QTest::qWait(20);  // the shown tab's layout
    check();
    QTest::keyClick(PAGESDLG, static_cast<Qt::Key>(key));
  });
}

// The tabs of a save with its format tab (and the save summary).
OptionTabSet save_tabs(const char* format_tab) { return OptionTabSet{{"Save_Options", format_tab}, "Save_Options", true}; }

// qobject_cast yields null when the named control is not a T.
template <typename T>
T* opt(const char* name) {
  return qobject_cast<T*>(PAGESDLG->control(name));
}

}  // namespace

// Every test runs against freshly created windows from init, which cleanup destroys again. The
// scripted port stays installed for the whole case.
class DetailViewTest : public QObject {
  Q_OBJECT

  ScriptPort port;
  // Its config and state subfolders take the place of the XDG folders, so anything the app keeps
  // there during the run lands in the temporary folder.
  QTemporaryDir home;

  app::THauptprogramm* w() { return HAUPTPROGRAMM; }

 private slots:
  void initTestCase() {
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("XDG_STATE_HOME", home.filePath("state").toUtf8());
    model::set_ui(&port);
  }
  void cleanupTestCase() { model::set_ui(nullptr); }

  // The model is reset before the windows are built. Answers and boxes are cleared last, so
  // nothing asked during setup counts toward a test.
  void init() {
    model::RESET_VARIABLEN();
    app::CREATE_WINDOWS();
    w()->quit_on_close = false;
    app::OPTIONRESET();
    app::LABEL_DISABLED();
    w()->session_reset();
    w()->show();
    // Waiting for activation makes the key and mouse clicks that follow reach the window.
    QVERIFY(QTest::qWaitForWindowActive(w()));
    port.answers.clear();
    port.boxes.clear();
  }

  void cleanup() {
    app::DESTROY_WINDOWS();
    model::RESET_VARIABLEN();
    model::QUELLDATEINAME.clear();
  }

  // ---- options dialog ---------------------------------------------------------------

  void aCommandSeesOnlyItsTabs_data() {
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QString>("front");
    QTest::newRow("open OpenTL") << QStringList{"Load_Options", "OPT_OpenTL"} << "Load_Options";
    QTest::newRow("import AES31") << QStringList{"Load_Options", "opt_AES31"} << "Load_Options";
    QTest::newRow("open PTX") << QStringList{"Load_Options"} << "Load_Options";
    QTest::newRow("save CMX") << QStringList{"Save_Options", "OPT_CMX"} << "Save_Options";
    QTest::newRow("save PT5") << QStringList{"Save_Options", "OPT_PT5"} << "Save_Options";
    QTest::newRow("export csv") << QStringList{"Save_Options"} << "Save_Options";
  }
  // The preferences run first and show all eight tabs, after which no tab may stay visible. Both
  // lists are sorted because the row order need not match the tab order. SaveStatus must be
  // visible only for a save and hidden again once the dialog has closed. The title is the second
  // argument of RUN_WITH_TABS.
  void aCommandSeesOnlyItsTabs() {
    QFETCH(QStringList, tabs);
    QFETCH(QString, front);
    // The preferences first: afterwards the command still sees only its own.
    while_dialog_up([] { QCOMPARE(visible_tabs().size(), size_t(8)); });
    PAGESDLG->Options1Click();
    QVERIFY(visible_tabs().empty());
    OptionTabSet set;
    for (const QString& t : tabs) set.tabs.push_back(t.toStdString());
    set.front = front.toStdString();
    set.save = front == "Save_Options";
    QStringList seen;
    QString current;
    bool status_shown = false;
    while_dialog_up([&] {
      for (const auto& t : visible_tabs()) seen << QString::fromStdString(t);
      current = PAGESDLG->OptionPanel->currentWidget()->objectName();
      status_shown = PAGESDLG->control("SaveStatus")->isVisible();
    });
    PAGESDLG->RUN_WITH_TABS(set, "Open");
    std::sort(seen.begin(), seen.end());
    std::sort(tabs.begin(), tabs.end());
    QCOMPARE(seen, tabs);
    QCOMPARE(current, front);
    QCOMPARE(status_shown, front == "Save_Options");
    QCOMPARE(PAGESDLG->windowTitle(), QString("Open"));
    QVERIFY(!PAGESDLG->control("SaveStatus")->isVisible());
  }

  // Each row names one way of leaving the dialog without OK.
  void escapeAndCloseAreCancel_data() {
    QTest::addColumn<int>("how");  // 0 Esc, 1 Cancel button, 2 window close
    QTest::newRow("Esc") << 0;
    QTest::newRow("Cancel") << 1;
    QTest::newRow("close") << 2;
  }
  // Sets a fade time of 10, then inside the dialog toggles one box stored at the click and one
  // stored only by OK, empties the fade time and leaves. For every way out, the run and
  // OptionResult must both return 2. The box stored at the click must be undone too, and the fade
  // time must read 10 again with no warning box.
  void escapeAndCloseAreCancel() {
    QFETCH(int, how);
    model::AUTOFADETIME = 10;
    QVERIFY(model::EDIT_CLEAR);
    QTimer::singleShot(0, [&] {
      QTRY_VERIFY(PAGESDLG->isVisible());
      QVERIFY(QTest::qWaitForWindowExposed(PAGESDLG));
      QTest::qWait(20);
    QVERIFY(QTest::qWaitForWindowExposed(PAGESDLG));
    QTest::qWait(20);  // the shown tab's layout
      // A box stored at the click and one stored only by OK.
      opt<QCheckBox>("ExportLoadedMarker")->click();
      opt<QCheckBox>("AUTO_EDIT_CLEAR")->click();
      auto* fade = opt<QLineEdit>("AUTO_FADE_TIME");
      fade->setFocus();
      fade->selectAll();
      QTest::keyClick(fade, Qt::Key_Backspace);
      // Esc goes to the emptied line edit, not to the dialog, and must still cancel.
      if (how == 0) QTest::keyClick(fade, Qt::Key_Escape);
      if (how == 1) QTest::mouseClick(PAGESDLG->CancelBtn, Qt::LeftButton);
      if (how == 2) PAGESDLG->close();
    });
    QCOMPARE(PAGESDLG->RUN_WITH_TABS(save_tabs("opt_AES31"), ""), 2);
    QCOMPARE(PAGESDLG->OptionResult(), 2);
    QVERIFY(!model::EXPORT_LOAD_MARKER);
    QVERIFY(!opt<QCheckBox>("ExportLoadedMarker")->isChecked());
    QVERIFY(model::EDIT_CLEAR);
    QVERIFY(opt<QCheckBox>("AUTO_EDIT_CLEAR")->isChecked());
    QCOMPARE(opt<QLineEdit>("AUTO_FADE_TIME")->text(), QString("10"));
    QCOMPARE(model::AUTOFADETIME, 10);
    QCoreApplication::processEvents();
    QVERIFY(port.boxes.empty());  // leaving by Cancel shows no "Please enter a value!"
  }

  // Leaves by Return with the focus on OK, so the run must return 1. The test expects the typed
  // '-' to reach CSV_SIGN at once, and CSV_SIGN to read ';' once OK is done.
  void okStoresTheBoxesAndTheCsvSign() {
    while_dialog_up(
        [] {
          opt<QCheckBox>("AUTO_EDIT_CLEAR")->click();
          auto* csv = opt<QLineEdit>("SeparateSignCSV");
          csv->setFocus();
          csv->selectAll();
          QTest::keyClick(csv, Qt::Key_Minus);
          QCOMPARE(model::CSV_SIGN, '-');
          QCOMPARE(csv->text(), QString("-"));
          // The curve radios: one click checks exactly one.
          opt<QRadioButton>("AUTO_FADE_LOG")->click();
          // A second click on a checked radio leaves it checked, so the log curve is still the
          // only one chosen. After OK, AUTOFADEKURVE must read -100.
          opt<QRadioButton>("AUTO_FADE_LOG")->click();
          QVERIFY(opt<QRadioButton>("AUTO_FADE_LOG")->isChecked());
          QVERIFY(!opt<QRadioButton>("AUTO_FADE_EXP")->isChecked());
          PAGESDLG->OKBtn->setFocus();
        },
        Qt::Key_Return);
    QCOMPARE(PAGESDLG->RUN_WITH_TABS(save_tabs("OPT_CMX"), ""), 1);
    QVERIFY(!model::EDIT_CLEAR);
    QCOMPARE(model::CSV_SIGN, ';');
    QCOMPARE(model::AUTOFADEKURVE, -100);
  }

  // Only labels whose object name ends in _heading are checked. Requiring at least two means the
  // check covers more than one heading.
  void onlyTheSamplitudeHeadingHasARedFrame() {
    int headings = 0;
    for (QLabel* l : PAGESDLG->findChildren<QLabel*>()) {
      if (!l->objectName().endsWith("_heading")) continue;
      ++headings;
      QCOMPARE(l->styleSheet().contains("border"), l->objectName() == "Opt_Samplitude1_heading");
    }
    QVERIFY(headings >= 2);
  }

  // The queued No answers the reset question. The check is that exactly one box was asked and that
  // it was a WarningQuestion.
  void resetAllAsksWithAWarning() {
    port.answers = {model::Answer::No};
    while_dialog_up([this] {
      auto* reset = PAGESDLG->findChild<QPushButton*>("OPTION_RESET");
      QVERIFY(reset);
      reset->click();
      QCOMPARE(port.boxes.size(), size_t(1));
      QVERIFY(port.boxes.back().kind == model::MsgKind::WarningQuestion);
    });
    PAGESDLG->RUN_WITH_TABS(save_tabs("opt_AES31"), "");
  }

  // Moving the focus to another control is what triggers the check. The box comes later, hence
  // QTRY. The field must then read 10 again and get the focus back.
  void aBadFadeTimeIsRefusedAfterTheFocusLeaves() {
    model::AUTOFADETIME = 10;
    while_dialog_up([this] {
      auto* fade = opt<QLineEdit>("AUTO_FADE_TIME");
      fade->setFocus();
      fade->selectAll();
      QTest::keyClick(fade, Qt::Key_Backspace);
      opt<QCheckBox>("use_autofade")->setFocus();
      QTRY_COMPARE(port.boxes.size(), size_t(1));
      QCOMPARE(port.boxes.back().text, std::string("Please enter a value!"));
      QVERIFY(port.boxes.back().kind == model::MsgKind::Warning);
      QCOMPARE(fade->text(), QString("10"));
      QTRY_VERIFY(fade->hasFocus());
    });
    PAGESDLG->RUN_WITH_TABS(save_tabs("opt_AES31"), "");
  }

  // ---- track selection ---------------------------------------------------------------

  void checkingARowChangesSelectedAndBack() {
    // The second row belongs to ANFANGTRACKZEIGER->NEXT, so its check box must write that track's
    // SELECTED both ways. A refill copies SELECTED back into the boxes.
    small_session(3);
    app::FILLTRACKLIST();
    QTreeWidget* list = w()->Track_liste;
    QCOMPARE(list->topLevelItemCount(), 3);
    QTreeWidgetItem* second = list->topLevelItem(1);
    QCOMPARE(second->checkState(0), Qt::Checked);
    second->setCheckState(0, Qt::Unchecked);  // as a click on the box does
    QCOMPARE(model::ANFANGTRACKZEIGER->NEXT->SELECTED, uint8_t(0));
    second->setCheckState(0, Qt::Checked);
    QCOMPARE(model::ANFANGTRACKZEIGER->NEXT->SELECTED, uint8_t(1));
    // The model into the boxes.
    model::ANFANGTRACKZEIGER->SELECTED = 0;
    app::FILLTRACKLIST();
    QCOMPARE(list->topLevelItem(0)->checkState(0), Qt::Unchecked);
    // The buttons.
    QTest::mouseClick(w()->selectAllTracks, Qt::LeftButton);
    QCOMPARE(app::GETSELECTTRACKCOUNT(), 3);
    QTest::mouseClick(w()->deselectAllTracks, Qt::LeftButton);
    QCOMPARE(app::GETSELECTTRACKCOUNT(), 0);
    QCOMPARE(list->topLevelItem(2)->checkState(0), Qt::Unchecked);
    // A save command copies the boxes without an event.
    {
      // With signals blocked, the check does not reach the model, so the count stays 0 until
      // SELECTTRACKS copies the boxes into SELECTED and it becomes 1.
      const QSignalBlocker block(list);
      list->topLevelItem(2)->setCheckState(0, Qt::Checked);
    }
    QCOMPARE(app::GETSELECTTRACKCOUNT(), 0);
    app::SELECTTRACKS();
    QCOMPARE(app::GETSELECTTRACKCOUNT(), 1);
  }

  // After a fill every column is as wide as its header and its widest
  // cell, up to half the list's width.
  void columnsFitTheirContent() {
    // The long path and marker name make some columns wider than the cap.
    small_session(100);  // 200 clips
    model::ANFANG_DATEI_ZEIGER->PFAD = "/Volumes/Production Drive/Projects/2026/Feature/Reel 4/Audio Files/" +
                                       std::string("Dialog take 17 boom and lavalier mix.wav");
    model::ANF_MARK_ZEIGER->NAME = "Scene 42 pickup line after the door closes";
    w()->ChangeToSimpleGUIClick();  // the detail view
    w()->resize(1400, 900);
    // The track list is an item list, the others are record lists: one
    // check for both kinds.
    const auto check = [this](const auto& c) {
      w()->ShowPage(c.page);
      QTRY_VERIFY(c.list->isVisible());
      c.fill();
      QVERIFY(c.list->topLevelItemCount() > 0);
      const int cap = c.list->viewport()->width() / 2;
      const QFontMetrics cells = c.list->fontMetrics();
      const QFontMetrics head = c.list->header()->fontMetrics();
      for (int col = 0; col < c.list->columnCount(); ++col) {
        int widest = head.horizontalAdvance(c.list->headerItem()->text(col));
        for (int r = 0; r < c.list->topLevelItemCount(); ++r)
          widest = std::max(widest, cells.horizontalAdvance(c.list->topLevelItem(r)->text(col)));
        const QString where = QString("%1 column %2").arg(c.page).arg(col);
        QVERIFY2(c.list->columnWidth(col) >= std::min(widest, cap), qPrintable(where));
        QVERIFY2(c.list->columnWidth(col) <= std::max(cap, 1), qPrintable(where));
      }
    };
    check(FitCase<QTreeWidget>{"Track_seite", w()->Track_liste, app::FILLTRACKLIST});
    check(FitCase<app::RecordListView>{"File_seite", w()->file_online, app::FILLAUDIOFILELIST});
    check(FitCase<app::RecordListView>{"Marker_seite", w()->Marker_liste, app::FILLMARKERLIST});
  }

  // Each fill makes the first row current and shows its two clips and its name. Picking the row at
  // index 2 shows Track 3, and the next fill goes back to Track 1.
  void aFillKeepsTheFirstTrackSelectedAndShowsItsClips() {
    small_session(4);
    w()->ChangeToSimpleGUIClick();
    w()->ShowPage("Track_seite");
    app::FILLTRACKLIST();
    QCOMPARE(w()->Track_liste->currentItem(), w()->Track_liste->topLevelItem(0));
    QCOMPARE(w()->clip_liste->topLevelItemCount(), 2);
    QCOMPARE(w()->focused_trackname->text(), QString("Track 1"));
    // Another row: its clips.
    w()->Track_liste->setCurrentItem(w()->Track_liste->topLevelItem(2));
    QCOMPARE(w()->focused_trackname->text(), QString("Track 3"));
    app::FILLTRACKLIST();
    QCOMPARE(w()->Track_liste->currentItem(), w()->Track_liste->topLevelItem(0));
    QCOMPARE(w()->focused_trackname->text(), QString("Track 1"));
    // More rows than tracks after a change without a refill: nothing breaks.
    model::ANFANGTRACKZEIGER->NEXT->NEXT = nullptr;
    app::SELECTTRACKS();
    w()->Track_liste->setCurrentItem(w()->Track_liste->topLevelItem(3));
    QCOMPARE(w()->focused_trackname->text(), QString("Track 1"));
  }

  // FILL_WINDOW runs inside RUN_COMMAND. The bar is read inside the command (100) and again after
  // it (0). Column 28 of a file row shows ID 1, column 8 shows 2048 bytes as "2 kB", and the track
  // label counts both selected tracks.
  void fillWindowWithTheRealLists() {
    small_session(2);
    model::OFFLINE_FILES = 0;
    w()->ChangeToSimpleGUIClick();
    int filled_to = -1;
    QVERIFY(w()->RUN_COMMAND([&] {
      app::FILL_WINDOW();
      filled_to = w()->ProgressBar1()->value();
    }));
    QCOMPARE(w()->Track_liste->topLevelItemCount(), 2);
    QCOMPARE(w()->Marker_liste->topLevelItemCount(), 12);
    QCOMPARE(w()->file_online->topLevelItemCount(), 3);
    QCOMPARE(w()->file_online->topLevelItem(0)->text(28), QString("1"));
    QCOMPARE(w()->file_online->topLevelItem(0)->text(8), QString("2 kB"));
    QCOMPARE(w()->findChild<QLabel*>("Tracks")->text(), QString("2 (2 selected to export)"));
    QCOMPARE(w()->Marker_liste->headerItem()->text(1), QString("Nuendo Index"));
    // The fill ends at 100; the bar is back at 0 once the command is over.
    QCOMPARE(filled_to, 100);
    QCOMPARE(w()->ProgressBar1()->value(), 0);
  }

  // The first click on column 0 must sort descending. The second must sort ascending by number: a
  // text sort would put "10" second, but row 1 must read "2".
  void headerClicksSortDescendingFirst() {
    small_session(1);
    app::FILLMARKERLIST();
    app::RecordListView* list = w()->Marker_liste;
    w()->ChangeToSimpleGUIClick();
    w()->ShowPage("Marker_seite");
    const int x = list->header()->sectionViewportPosition(0) + 5;
    QTest::mouseClick(list->header()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    QCOMPARE(list->topLevelItem(0)->text(0), QString("12"));
    QCOMPARE(list->topLevelItem(11)->text(0), QString("1"));
    QTest::mouseClick(list->header()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    QCOMPARE(list->topLevelItem(0)->text(0), QString("1"));
    QCOMPARE(list->topLevelItem(1)->text(0), QString("2"));
    QCOMPARE(list->topLevelItem(11)->text(0), QString("12"));
  }

  // The clip, marker and file lists keep pointers to the session's records:
  // once the records are released the rows read nothing, and a paint of the
  // list reaches no released record (AddressSanitizer would tell).
  void recordListsReadNothingOnceTheRecordsAreReleased() {
    // After the arena is released, the three head pointers are nulled. Rows must read empty text,
    // and a repaint or a sort by the name column must still leave 12 rows. A refill from the
    // nulled heads yields no rows.
    small_session(1);
    w()->ChangeToSimpleGUIClick();
    w()->ShowPage("Marker_seite");
    app::FILLMARKERLIST();
    app::RecordListView* list = w()->Marker_liste;
    QCOMPARE(list->topLevelItem(11)->text(6), QString("M11"));
    model::SESSION_ARENA().release();
    model::ANF_MARK_ZEIGER = nullptr;
    model::ANFANGTRACKZEIGER = nullptr;
    model::ANFANG_DATEI_ZEIGER = nullptr;
    QCOMPARE(list->topLevelItem(11)->text(6), QString());
    list->viewport()->repaint();
    list->header()->viewport()->repaint();
    const int x = list->header()->sectionViewportPosition(6) + 5;
    QTest::mouseClick(list->header()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    QCOMPARE(list->topLevelItemCount(), 12);
    app::FILLMARKERLIST();
    QCOMPARE(list->topLevelItemCount(), 0);
  }

  // ---- Info page ------------------------------------------------------------------------

  void offsetSignKeysMoveTheProjectEarlierAndBack() {
    // 00:00:05:00 at 48 kHz is 240000 samples. Keypad minus makes it -240000, which moves the 10 s
    // project start to 5 s and marker M6 from 6 s to 00:00:01:00. Plus restores +240000.
    small_session(1);
    w()->ChangeToSimpleGUIClick();
    QVERIFY(w()->RUN_COMMAND([] { app::FILL_WINDOW(); }));
    w()->ShowPage("Info_Seite");
    QLineEdit* offset = w()->ProjectOffset;
    offset->setFocus();
    offset->setText("00:00:05:00");
    QTest::keyClick(offset, Qt::Key_Return);
    QCOMPARE(model::OFFSET, 48000LL * 5);
    QTest::keyClick(offset, Qt::Key_Minus, Qt::KeypadModifier);
    QCOMPARE(model::OFFSET, -48000LL * 5);
    QCOMPARE(w()->VorzeichenOffset->text(), QString("-"));
    QCOMPARE(w()->findChild<QLabel*>("Project_start")->text(), QString("00:00:05:00"));
    QCOMPARE(w()->Marker_liste->topLevelItem(6)->text(3), QString("00:00:01:00"));
    QTest::keyClick(offset, Qt::Key_Plus);
    QCOMPARE(model::OFFSET, 48000LL * 5);
    QCOMPARE(w()->VorzeichenOffset->text(), QString("+"));
    // Too far: the box comes after the handler, the old value stays.
    offset->setText("23:59:00:00");
    QTest::keyClick(offset, Qt::Key_Return);
    QTRY_COMPARE(port.boxes.size(), size_t(1));
    QCOMPARE(port.boxes.back().text, std::string("offset value to high! (project end over 24 hours)"));
    QCOMPARE(offset->text(), QString("00:00:05:00"));
  }

  // While WAITAPP is set, a page change must be refused and Info stays in front. Once it is
  // cleared, the same change goes through.
  void pagesStayWhileASearchRuns() {
    w()->ChangeToSimpleGUIClick();
    w()->ShowPage("Info_Seite");
    model::WAITAPP = true;
    w()->page_control->setCurrentWidget(w()->Track_seite);
    QCOMPARE(w()->page_control->currentWidget(), w()->Info_Seite);
    model::WAITAPP = false;
    w()->page_control->setCurrentWidget(w()->Track_seite);
    QCOMPARE(w()->page_control->currentWidget(), w()->Track_seite);
  }

  // With No to the first question, exactly one box is asked and nothing is searched. boxes is not
  // cleared between the two runs, so after the Yes, Yes run it holds three questions. The third
  // shows the folder part of QUELLDATEINAME with a trailing slash. The search button ends disabled
  // because no file is offline.
  void noToTheFirstQuestionSearchesNothing() {
    small_session(1);
    QVERIFY(w()->RUN_COMMAND([] { app::FILL_WINDOW(); }));
    port.boxes.clear();
    port.answers = {model::Answer::No};
    w()->run_command("search_offline_files_folderClick");
    QCOMPARE(port.boxes.size(), size_t(1));
    QCOMPARE(port.boxes[0].text, std::string("offline files?"));
    QVERIFY(!model::WAITAPP);
    // Yes, Yes: the search runs in the project folder and the busy state
    // is gone afterwards.
    port.answers = {model::Answer::Yes, model::Answer::Yes};
    w()->run_command("search_offline_files_folderClick");
    QCOMPARE(port.boxes.size(), size_t(3));
    QCOMPARE(port.boxes[2].text, std::string("search in project folder?\r\n\n/tmp/qv-no-such-folder/"));
    QVERIFY(!model::WAITAPP);
    QVERIFY(!model::SEARCH);
    QVERIFY(!w()->search_offline_files_folder->isEnabled());  // nothing offline
  }
};

// The moc include below is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(DetailViewTest)
#include "detail_view_qtest.moc"
