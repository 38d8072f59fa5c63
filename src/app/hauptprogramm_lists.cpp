// The list views of the detail view: fillers, track selection, sorting and
// the clip hint (see hauptprogramm_lists.h).
#include "app/hauptprogramm_lists.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <algorithm>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "app/core/window_fill.h"
#include "app/hauptprogramm.h"
#include "model/konstanten.h"

namespace app {

using namespace model;

namespace {

QStringList headers(ListKind kind) {
  QStringList h;
  for (const auto& c : LIST_COLUMNS(kind)) h << QString::fromStdString(c);
  return h;
}

// The columns are set from the last to the first: the item sizes its
// column lists at the first text it is given, where setting them from the
// first grows them by one column a time (a file row has 29 columns).
QTreeWidgetItem* make_item(const ListRow& row) {
  auto* item = new QTreeWidgetItem();
  for (std::size_t i = row.size(); i-- > 0;) item->setText(static_cast<int>(i), QString::fromStdString(row[i]));
  return item;
}

// Status panel 0 and the progress bar, repainted at once instead of
// letting events run.
void show_step(const char* text) {
  if (!HAUPTPROGRAMM) return;
  HAUPTPROGRAMM->set_panel(0, text);
  HAUPTPROGRAMM->panel(0)->repaint();
}

// The bar is painted at once at most every 40 ms: a list of fifty
// thousand rows moves it a hundred times, and each paint costs more than
// the rows between two of them.
class Progress {
 public:
  void set(int percent) {
    if (!HAUPTPROGRAMM || percent == last_) return;
    last_ = percent;
    HAUPTPROGRAMM->set_progress(percent);
    if (painted_.isValid() && painted_.elapsed() < 40) return;
    HAUPTPROGRAMM->ProgressBar1()->repaint();
    painted_.start();
  }

 private:
  int last_ = -1;
  QElapsedTimer painted_;
};

// Fills a list whole: the old rows go, signals stay blocked meanwhile so
// that no check-box or selection handler runs during the fill.
void replace_rows(QTreeWidget* list, QList<QTreeWidgetItem*> items) {
  const QSignalBlocker block(list);
  list->setUpdatesEnabled(false);
  list->clear();
  list->addTopLevelItems(items);
  FIT_COLUMNS(list);
  list->setUpdatesEnabled(true);
}

// A slot of the window runs only while the window is alive: its
// destruction still sends focus and page signals.
template <typename F>
void on_window(THauptprogramm& w, F&& f) {
  if (HAUPTPROGRAMM != &w) return;
  w.guard(&w, f);
}

std::vector<bool> track_checks() {
  std::vector<bool> checks;
  QTreeWidget* list = HAUPTPROGRAMM->Track_liste;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    checks.push_back(list->topLevelItem(i)->checkState(0) == Qt::Checked);
  return checks;
}

void check_all(bool on) {
  QTreeWidget* list = HAUPTPROGRAMM->Track_liste;
  const QSignalBlocker block(list);
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    list->topLevelItem(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

}  // namespace

// ---- fillers ------------------------------------------------------------------------

void FIT_COLUMNS(QTreeWidget* list) {
  // A list on a page not yet laid out has no width of its own: the
  // window's width stands in for it.
  const int room = list->isVisible() ? list->viewport()->width() : list->window()->width();
  const int cap = std::max(room / 2, 1);
  QHeaderView* header = list->header();
  for (int c = 0; c < list->columnCount(); ++c) {
    // The header's text and the widest cell (Qt measures at most the
    // header's resizeContentsPrecision rows, so a long list stays quick).
    const int want =
        std::max(static_cast<const QAbstractItemView*>(list)->sizeHintForColumn(c), header->sectionSizeHint(c));
    list->setColumnWidth(c, std::min(want, cap));
  }
}

void FILLTRACKLIST() {
  if (!HAUPTPROGRAMM) {
    PHYSOUTPUT_WALK();
    return;
  }
  QTreeWidget* list = HAUPTPROGRAMM->Track_liste;
  show_step("fill track site...");
  QList<QTreeWidgetItem*> items;
  for (TrackRow& r : TRACK_ROWS()) {
    QTreeWidgetItem* item = make_item(r.columns);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, r.checked ? Qt::Checked : Qt::Unchecked);
    items << item;
  }
  replace_rows(list, items);
  if (list->topLevelItemCount() > 0) {
    const QSignalBlocker block(list);
    list->setCurrentItem(list->topLevelItem(0));
  }
  // The clip lists follow the selected row while the Track page shows.
  if (HAUPTPROGRAMM->page_control->currentWidget() == HAUPTPROGRAMM->Track_seite && list->currentItem())
    GETFOCUSEDTRACK(list->indexOfTopLevelItem(list->currentItem()) + 1);
}

void FILLCLIPLIST(TRACKZEIGER track) {
  if (!track || !HAUPTPROGRAMM) return;
  Progress progress;
  QList<QTreeWidgetItem*> items;
  int64_t n = 0;
  for (EVENTZEIGER c = track->CLIPLISTE; c; c = c->NEXT) {
    progress.set(PROGRESS_PERCENT(++n, CLIPANZAHL));
    items << make_item(CLIP_ROW(*c));
  }
  replace_rows(HAUPTPROGRAMM->clip_liste, items);
  HAUPTPROGRAMM->focused_trackname->setText(QString::fromStdString(track->NAME));
}

void FILLAUTOMATIONLIST(TRACKZEIGER track) {
  if (!track || !HAUPTPROGRAMM) return;
  QList<QTreeWidgetItem*> items;
  for (const ListRow& r : AUTOMATION_ROWS(*track)) items << make_item(r);
  replace_rows(HAUPTPROGRAMM->Automation_liste, items);
}

void FILLMARKERLIST() {
  if (!HAUPTPROGRAMM) return;
  Progress progress;
  QList<QTreeWidgetItem*> items;
  show_step("fill marker site...");
  for (MARKERZEIGER m = ANF_MARK_ZEIGER; m; m = m->NEXT) {
    progress.set(PROGRESS_PERCENT(m->INDEX, MARKERANZAHL));
    items << make_item(MARKER_ROW(*m));
  }
  replace_rows(HAUPTPROGRAMM->Marker_liste, items);
}

void FILLAUDIOFILELIST() {
  if (!HAUPTPROGRAMM) return;
  Progress progress;
  QList<QTreeWidgetItem*> items;
  const int width = INDEX_WIDTH();
  show_step("fill file site...");
  for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a; a = a->NEXT) {
    progress.set(PROGRESS_PERCENT(a->ID, int64_t{ONLINE_FILES} + OFFLINE_FILES));
    items << make_item(FILE_ROW(*a, width));
  }
  replace_rows(HAUPTPROGRAMM->file_online, items);
}

void GETFOCUSEDTRACK(int32_t number) {
  TRACKZEIGER t = FIND_TRACK_BY_INDEX(number);
  if (!t) return;
  show_step("fill clip site...");
  FILLCLIPLIST(t);
  show_step("fill automation site...");
  FILLAUTOMATIONLIST(t);
  show_step("... ready...");
}

// ---- selection ------------------------------------------------------------------------

void SELECTTRACKS() {
  if (!HAUPTPROGRAMM) return;
  SELECT_TRACKS_FROM(track_checks());
}

void Track_listeClick() { SELECTTRACKS(); }

void Track_listeSelectItem() {
  if (!HAUPTPROGRAMM) return;
  QTreeWidget* list = HAUPTPROGRAMM->Track_liste;
  const int number = list->currentItem() ? list->indexOfTopLevelItem(list->currentItem()) + 1 : 0;
  if (number > 0) GETFOCUSEDTRACK(number);
  SELECTTRACKS();
}

void selectAllTracksClick() {
  if (!HAUPTPROGRAMM) return;
  check_all(true);
  SELECT_ALL_TRACKS(true);
}

void deselectAllTracksClick() {
  if (!HAUPTPROGRAMM) return;
  check_all(false);
  SELECT_ALL_TRACKS(false);
}

void clip_listeDblClick() {
  if (!HAUPTPROGRAMM) return;
  QTreeWidget* tracks = HAUPTPROGRAMM->Track_liste;
  TRACKZEIGER t = tracks->currentItem()
                      ? FIND_TRACK_BY_INDEX(tracks->indexOfTopLevelItem(tracks->currentItem()) + 1)
                      : ANFANGTRACKZEIGER;
  if (!t) return;
  QTreeWidget* clips = HAUPTPROGRAMM->clip_liste;
  const int row = clips->currentItem() ? clips->indexOfTopLevelItem(clips->currentItem()) : 0;
  EVENTZEIGER c = t->CLIPLISTE;
  for (int i = 0; i < row && c; ++i) c = c->NEXT;
  if (!c) return;
  clips->setToolTip(QString::fromStdString(c->PFAD));
}

// ---- sorting ------------------------------------------------------------------------------

void SORT_LIST(QTreeWidget* list, ListKind kind, int column) {
  const int n = list->topLevelItemCount();
  const size_t columns = LIST_COLUMNS(kind).size();
  std::vector<ListRow> rows;
  rows.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    QTreeWidgetItem* item = list->topLevelItem(i);
    ListRow r;
    for (size_t c = 0; c < columns; ++c) r.push_back(item->text(static_cast<int>(c)).toStdString());
    r.push_back(std::to_string(i));  // where the row stands now, past the compared columns
    rows.push_back(std::move(r));
  }
  SORT_ROWS(kind, column, rows);
  const QSignalBlocker block(list);
  QList<QTreeWidgetItem*> taken;
  for (int i = n - 1; i >= 0; --i) taken.prepend(list->takeTopLevelItem(i));
  QList<QTreeWidgetItem*> sorted;
  for (const ListRow& r : rows) sorted << taken[std::stoi(r.back())];
  list->addTopLevelItems(sorted);
}

// ---- wiring -------------------------------------------------------------------------------

void WIRE_DETAIL_VIEW(THauptprogramm& w) {
  struct ListWire {
    QTreeWidget* list;
    ListKind kind;
  };
  for (const ListWire& lw : {ListWire{w.Track_liste, ListKind::Track}, ListWire{w.clip_liste, ListKind::Clip},
                             ListWire{w.Automation_liste, ListKind::Automation},
                             ListWire{w.Marker_liste, ListKind::Marker}, ListWire{w.file_online, ListKind::File}}) {
    lw.list->setHeaderLabels(headers(lw.kind));
    lw.list->setSortingEnabled(false);
    lw.list->setSelectionMode(QAbstractItemView::SingleSelection);
    if (lw.kind == ListKind::Track) continue;  // the track list is never sorted
    lw.list->header()->setSectionsClickable(true);
    QTreeWidget* list = lw.list;
    const ListKind kind = lw.kind;
    QObject::connect(list->header(), &QHeaderView::sectionClicked, &w, [&w, list, kind](int column) {
      on_window(w, [&] { SORT_LIST(list, kind, column); });
    });
  }
  w.selectAllTracks->setText("select all tracks");
  w.deselectAllTracks->setText("select non track");

  QObject::connect(w.Track_liste, &QTreeWidget::itemChanged, &w,
                   [&w](QTreeWidgetItem*, int) { on_window(w, [] { Track_listeClick(); }); });
  QObject::connect(w.Track_liste, &QTreeWidget::currentItemChanged, &w,
                   [&w](QTreeWidgetItem*, QTreeWidgetItem*) { on_window(w, [] { Track_listeSelectItem(); }); });
  QObject::connect(w.selectAllTracks, &QPushButton::clicked, &w,
                   [&w] { on_window(w, [] { selectAllTracksClick(); }); });
  QObject::connect(w.deselectAllTracks, &QPushButton::clicked, &w,
                   [&w] { on_window(w, [] { deselectAllTracksClick(); }); });
  for (auto signal : {&QTreeWidget::itemClicked, &QTreeWidget::itemDoubleClicked})
    QObject::connect(w.clip_liste, signal, &w,
                     [&w](QTreeWidgetItem*, int) { on_window(w, [] { clip_listeDblClick(); }); });
  QObject::connect(w.clip_liste, &QTreeWidget::currentItemChanged, &w,
                   [&w](QTreeWidgetItem*, QTreeWidgetItem*) { on_window(w, [] { clip_listeDblClick(); }); });

  ListFillers& f = list_fillers();
  f.FILLTRACKLIST = FILLTRACKLIST;
  f.FILLAUDIOFILELIST = FILLAUDIOFILELIST;
  f.FILLMARKERLIST = FILLMARKERLIST;
  f.GETSELECTTRACKCOUNT = [] { return GETSELECTTRACKCOUNT(); };

}

}  // namespace app
