// The Info page's edits, the page events, the Track page's time switch and
// the File page's offline searches on the main window (see
// hauptprogramm_info.h).
#include "app/hauptprogramm_info.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QCheckBox>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include "app/core/info_page.h"
#include "app/core/list_fill.h"
#include "app/core/options.h"
#include "app/core/window_fill.h"
#include "app/hauptprogramm.h"
#include "app/hauptprogramm_lists.h"
#include "app/image_button.h"
#include "model/konstanten.h"
#include "model/offline_search.h"
#include "model/pruefen.h"
#include "model/ui_port.h"

namespace app {

using namespace model;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

void set_label(const char* name, const std::string& text) {
  if (auto* l = HAUPTPROGRAMM->findChild<QLabel*>(name)) l->setText(q(text));
}

// The Info page after an offset change; a refused value is shown in an
// "ERROR" box once the slot has returned.
void show_offset(const OffsetDisplay& d) {
  set_label("Project_start", d.Project_start);
  set_label("Project_end", d.Project_end);
  HAUPTPROGRAMM->ProjectOffset->setText(q(d.ProjectOffset));
  HAUPTPROGRAMM->SessionStart->setText(q(d.SessionStart));
  if (!d.sign.empty()) HAUPTPROGRAMM->VorzeichenOffset->setText(q(d.sign));
  if (!d.message.empty()) {
    const std::string message = d.message;
    QTimer::singleShot(0, HAUPTPROGRAMM, [message] { ui().ask(MsgKind::Error, message, "ERROR"); });
  }
}

// The sign keys of the offset edit: minus (also on the keypad), plus and
// equals.
class SignKeys : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::KeyPress || !HAUPTPROGRAMM) return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Minus) {
      HAUPTPROGRAMM->guard(watched, [] { ProjectOffsetSign(true); });
      return true;
    }
    if (key == Qt::Key_Plus || key == Qt::Key_Equal) {
      HAUPTPROGRAMM->guard(watched, [] { ProjectOffsetSign(false); });
      return true;
    }
    return false;
  }
};

void set_search_buttons(bool on) {
  HAUPTPROGRAMM->search_offline_files_folder->setEnabled(on);
  HAUPTPROGRAMM->show_offline_files->setEnabled(on);
  if (ImageButton* img = HAUPTPROGRAMM->Image("ShowFiles1")) img->setEnabled(on);
}

// Clears the busy state of a search however it ends; the buttons come
// back when files are still offline or the search did not finish.
struct SearchScope {
  bool finished = false;
  ~SearchScope() {
    WAITAPP = false;
    SEARCH = false;
    if (HAUPTPROGRAMM) set_search_buttons(!finished || OFFLINE_FILES > 0);
  }
};

void run_search(const std::string& folder, bool ask, bool fill_window = true) {
  SearchScope scope;
  WAITAPP = true;
  OPEN_FILES = 0;
  IMPORT = 0;
  SEARCH = true;
  set_search_buttons(false);
  SEARCH_OFFLINE(folder, ask);
  CHECK_EVENTS();
  SEARCH = false;
  if (fill_window) FILL_WINDOW();
  scope.finished = true;
}

// A slot of the window runs only while the window is alive: its
// destruction still sends focus and page signals.
template <typename F>
void on_window(THauptprogramm& w, F&& f) {
  if (HAUPTPROGRAMM != &w) return;
  w.guard(&w, f);
}

int g_last_page = 0;

}  // namespace

void ProjectOffsetChange() {
  show_offset(PROJECT_OFFSET_CHANGE(HAUPTPROGRAMM->ProjectOffset->text().toStdString()));
  FILLMARKERLIST();
  FILLTRACKLIST();
}

void ProjectOffsetSign(bool minus) {
  show_offset(OFFSET_SIGN_KEY(minus, HAUPTPROGRAMM->ProjectOffset->text().toStdString()));
  FILLMARKERLIST();
  FILLTRACKLIST();
}

void SessionStartChange() { show_offset(SESSION_START_CHANGE(HAUPTPROGRAMM->SessionStart->text().toStdString())); }

void SelectBitRateChange(const std::string& text) {
  std::string shown;
  if (!SELECT_BIT_RATE(text, shown)) {
    const std::string message = "'" + text + "' is not a valid integer value";
    QTimer::singleShot(0, HAUPTPROGRAMM, [message] { ui().ask(MsgKind::Error, message, "Error"); });
    return;
  }
  const QSignalBlocker block(HAUPTPROGRAMM->SelectBitRate);
  HAUPTPROGRAMM->SelectBitRate->setEditText(q(shown));
}

void Info_SeiteShow() {
  SELECTTRACKS();
  SELECTED_TRACKS = GETSELECTTRACKCOUNT();
  set_label("Tracks", std::to_string(TRACKANZAHL) + " (" + std::to_string(SELECTED_TRACKS) + " selected to export)");
  HAUPTPROGRAMM->update();
}

void Info_SeiteHide() { INFO_PAGE_LEAVE(); }

void Track_seiteEnter() {
  HAUPTPROGRAMM->update();
  QTreeWidget* list = HAUPTPROGRAMM->Track_liste;
  if (list->currentItem()) GETFOCUSEDTRACK(list->indexOfTopLevelItem(list->currentItem()) + 1);
  HAUPTPROGRAMM->update();
}

void SelectShowValueClick() {
  QTreeWidget* list = HAUPTPROGRAMM->Track_liste;
  TRACKZEIGER t = list->currentItem() ? FIND_TRACK_BY_INDEX(list->indexOfTopLevelItem(list->currentItem()) + 1)
                                      : ANFANGTRACKZEIGER;
  if (!t) return;
  QPushButton* b = HAUPTPROGRAMM->SelectShowValue;
  b->setText(q(TIME_DISPLAY_TOGGLE(b->text().toStdString())));
  FILLCLIPLIST(t);
  FILLAUTOMATIONLIST(t);
}

void search_offline_files_folderClick(bool fill_window) {
  // Without a session there is nothing to search, and the window fill at
  // the end would show an empty session as loaded.
  if (!EDL_IS_LOADED) return;
  std::string folder = FOLDER_PART(QUELLDATEINAME);
  if (ui().ask(MsgKind::QuestionYesDefault, "offline files?", "search for offline files") != Answer::Yes) return;
  if (ui().ask(MsgKind::QuestionYesDefault, "search in project folder?\r\n\n" + folder, "Search for offline files") !=
      Answer::Yes) {
    QFileDialog* d = HAUPTPROGRAMM->SelectDirectoryDialog1;
    d->setDirectory(q(folder));
    if (d->exec() != QDialog::Accepted || d->selectedFiles().isEmpty()) return;
    folder = d->selectedFiles().front().toStdString();
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
  }
  SEARCHFILES = true;
  run_search(folder, false, fill_window);
  // A folder that is gone leaves the current folder as it is.
  QDir::setCurrent(q(FOLDER_PART(QUELLDATEINAME)));
}

void show_offline_filesClick() {
  if (!EDL_IS_LOADED) return;
  run_search(FOLDER_PART(QUELLDATEINAME), true);
}

void LookInSubFoldersTooClick() {
  LOOKINSUBFOLDERS = HAUPTPROGRAMM->LookInSubFoldersToo->isChecked();
  OPTION_CONTROLS().LookInSubFoldersToo = LOOKINSUBFOLDERS;
}

void WIRE_INFO_PAGE(THauptprogramm& w) {
  QObject::connect(w.ProjectOffset, &QLineEdit::editingFinished, &w,
                   [&w] { on_window(w, [] { ProjectOffsetChange(); }); });
  w.ProjectOffset->installEventFilter(new SignKeys(w.ProjectOffset));
  QObject::connect(w.SessionStart, &QLineEdit::editingFinished, &w,
                   [&w] { on_window(w, [] { SessionStartChange(); }); });
  QObject::connect(w.SelectBitRate, &QComboBox::textActivated, &w, [&w](const QString& text) {
    on_window(w, [&] { SelectBitRateChange(text.toStdString()); });
  });
  if (QLineEdit* e = w.SelectBitRate->lineEdit())
    QObject::connect(e, &QLineEdit::editingFinished, &w, [&w] {
      on_window(w, [&] { SelectBitRateChange(w.SelectBitRate->currentText().toStdString()); });
    });

  g_last_page = w.page_control->currentIndex();
  QObject::connect(w.page_control, &QTabWidget::currentChanged, &w, [&w](int index) {
    if (HAUPTPROGRAMM != &w) return;
    QTabWidget* pages = w.page_control;
    // While an offline search runs the page stays where it is.
    if (WAITAPP) {
      const QSignalBlocker block(pages);
      pages->setCurrentIndex(g_last_page);
      return;
    }
    QWidget* left = pages->widget(g_last_page);
    QWidget* shown = pages->widget(index);
    g_last_page = index;
    on_window(w, [&] {
      if (left == w.Info_Seite && shown != w.Info_Seite) Info_SeiteHide();
      if (shown == w.Info_Seite) Info_SeiteShow();
      if (shown == w.Track_seite) Track_seiteEnter();
      if (shown == w.File_seite || shown == w.Marker_seite) w.update();
    });
  });
  QObject::connect(w.SelectShowValue, &QPushButton::clicked, &w,
                   [&w] { on_window(w, [] { SelectShowValueClick(); }); });
  QObject::connect(w.LookInSubFoldersToo, &QCheckBox::clicked, &w,
                   [&w] { on_window(w, [] { LookInSubFoldersTooClick(); }); });

  // The searches run as commands: one at a time, the window disabled
  // meanwhile. The dispatch table's button rows connect the two buttons to
  // these handlers; a second connection here would run a search again as
  // soon as the first ended (its dialog shown twice when cancelled).
  w.set_handler("search_offline_files_folderClick", [](QObject*) { search_offline_files_folderClick(); });
  w.set_handler("show_offline_filesClick", [](QObject*) { show_offline_filesClick(); });
}

}  // namespace app
