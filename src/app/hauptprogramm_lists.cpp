// The list views of the detail view: fillers, track selection, sorting and
// the clip hint (see hauptprogramm_lists.h).
#include "app/hauptprogramm_lists.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <algorithm>
#include <array>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>

#include "app/core/window_fill.h"
#include "app/hauptprogramm.h"
#include "app/record_list.h"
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
// the rows between two of them. A fill outside a command (a click on a
// track, a page shown) leaves the bar at 0, as it rests between commands;
// inside one the command's end sets it back.
class Progress {
 public:
  Progress() = default;
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  ~Progress() {
    if (last_ >= 0 && HAUPTPROGRAMM && !HAUPTPROGRAMM->command_running()) HAUPTPROGRAMM->set_progress(0);
  }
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

// The same for a record list: its rows are the records, their texts are
// made when shown.
void replace_rows(RecordListView* list, std::vector<RecordRef> rows, const std::vector<int>& also_rows = {}) {
  const QSignalBlocker block(list);
  const QSignalBlocker block_selection(list->selectionModel());
  list->setUpdatesEnabled(false);
  list->records()->set_records(std::move(rows));
  FIT_COLUMNS(list, also_rows);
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

namespace {

// A list on a page not yet laid out has no width of its own: the
// window's width stands in for it.
int column_cap(const QTreeView* list) {
  const int room = list->isVisible() ? list->viewport()->width() : list->window()->width();
  return std::max(room / 2, 1);
}

}  // namespace

void FIT_COLUMNS(QTreeView* list) {
  const int cap = column_cap(list);
  QHeaderView* header = list->header();
  for (int c = 0; c < list->model()->columnCount(); ++c) {
    // The header's text and the widest cell (Qt measures at most the
    // header's resizeContentsPrecision rows, so a long list stays quick).
    const int want =
        std::max(static_cast<const QAbstractItemView*>(list)->sizeHintForColumn(c), header->sectionSizeHint(c));
    list->setColumnWidth(c, std::min(want, cap));
  }
}

namespace {

// Text widths in a list's font. A text of plain ASCII is measured as the
// sum of its characters' advances (taken once each; kerning only ever
// makes the real text narrower), any other text whole.
class TextWidths {
 public:
  explicit TextWidths(const QFontMetrics& metrics) : metrics_(metrics) { ascii_.fill(-1); }
  int of(const std::string& text) {
    int sum = 0;
    for (const char ch : text) {
      const auto c = static_cast<unsigned char>(ch);
      if (c < 0x20 || c >= 0x7F) return metrics_.horizontalAdvance(QString::fromStdString(text));
      if (ascii_[c] < 0) ascii_[c] = metrics_.horizontalAdvance(QChar(c));
      sum += ascii_[c];
    }
    return sum;
  }

 private:
  const QFontMetrics& metrics_;
  std::array<int, 128> ascii_{};
};

}  // namespace

void FIT_COLUMNS(RecordListView* list, const std::vector<int>& also_rows) {
  // The same rule, measured on the texts themselves: the first rows up to
  // the header's resizeContentsPrecision, each row made once for all its
  // columns (the delegate would be asked once per cell and column).
  const int cap = column_cap(list);
  QHeaderView* header = list->header();
  const RecordListModel* rows = list->records();
  const int columns = rows->columnCount();
  std::vector<int> want(static_cast<std::size_t>(columns), 0);
  for (int c = 0; c < columns; ++c) want[static_cast<std::size_t>(c)] = header->sectionSizeHint(c);
  const QFontMetrics metrics = list->fontMetrics();
  TextWidths widths(metrics);
  // The item delegate's text margins on both sides, and one pixel more.
  const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1) + 1;
  const int measured = std::min(rows->size(), std::max(header->resizeContentsPrecision(), 1));
  const auto measure = [&](int r) {
    const ListRow& cells = rows->row(r);
    for (std::size_t c = 0; c < cells.size() && c < want.size(); ++c)
      if (!cells[c].empty())
        want[c] = std::max(want[c], widths.of(cells[c]) + margin);
  };
  for (int r = 0; r < measured; ++r) measure(r);
  for (int r : also_rows)
    if (r >= measured && r < rows->size()) measure(r);
  for (int c = 0; c < columns; ++c) list->setColumnWidth(c, std::min(want[static_cast<std::size_t>(c)], cap));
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
  std::vector<RecordRef> rows;
  int64_t n = 0;
  for (EVENTZEIGER c = track->CLIPLISTE; c; c = c->NEXT) {
    progress.set(PROGRESS_PERCENT(++n, CLIPANZAHL));
    rows.push_back({c, 0});
  }
  replace_rows(HAUPTPROGRAMM->clip_liste, std::move(rows));
  HAUPTPROGRAMM->focused_trackname->setText(QString::fromStdString(track->NAME));
}

void FILLAUTOMATIONLIST(TRACKZEIGER track) {
  if (!track || !HAUPTPROGRAMM) return;
  std::vector<RecordRef> rows;
  for (const AutomationPoint& p : AUTOMATION_POINTS(*track)) rows.push_back({p.point, p.kind});
  replace_rows(HAUPTPROGRAMM->Automation_liste, std::move(rows));
}

void FILLMARKERLIST() {
  if (!HAUPTPROGRAMM) return;
  Progress progress;
  std::vector<RecordRef> rows;
  show_step("fill marker site...");
  for (MARKERZEIGER m = ANF_MARK_ZEIGER; m; m = m->NEXT) {
    progress.set(PROGRESS_PERCENT(m->INDEX, MARKERANZAHL));
    rows.push_back({m, 0});
  }
  replace_rows(HAUPTPROGRAMM->Marker_liste, std::move(rows));
}

void FILLAUDIOFILELIST() {
  if (!HAUPTPROGRAMM) return;
  Progress progress;
  std::vector<RecordRef> rows;
  const int width = INDEX_WIDTH();
  show_step("fill file site...");
  // The rows of the longest file name and path, found by their lengths,
  // are measured too: a long list has its longest names anywhere.
  std::size_t longest_name = 0, longest_path = 0;
  std::vector<int> longest(2, 0);
  for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a; a = a->NEXT) {
    progress.set(PROGRESS_PERCENT(a->ID, int64_t{ONLINE_FILES} + OFFLINE_FILES));
    const std::size_t path = a->PFAD.size();
    const std::size_t slash = a->PFAD.find_last_of("/\\");
    const std::size_t name = slash == std::string::npos ? path : path - slash - 1;
    const int row = static_cast<int>(rows.size());
    if (name > longest_name) {
      longest_name = name;
      longest[0] = row;
    }
    if (path > longest_path) {
      longest_path = path;
      longest[1] = row;
    }
    rows.push_back({a, width});
  }
  replace_rows(HAUPTPROGRAMM->file_online, std::move(rows), longest);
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
  RecordListView* clips = HAUPTPROGRAMM->clip_liste;
  const int row = clips->currentIndex().isValid() ? clips->currentIndex().row() : 0;
  EVENTZEIGER c = t->CLIPLISTE;
  for (int i = 0; i < row && c; ++i) c = c->NEXT;
  if (!c) return;
  clips->setToolTip(QString::fromStdString(c->PFAD));
}

// ---- sorting ------------------------------------------------------------------------------

void SORT_LIST(RecordListView* list, int column) {
  const QSignalBlocker block(list);
  const QSignalBlocker block_selection(list->selectionModel());
  list->records()->sort_by(column);
}

// ---- wiring -------------------------------------------------------------------------------

void WIRE_DETAIL_VIEW(THauptprogramm& w) {
  // The track list is never sorted.
  w.Track_liste->setHeaderLabels(headers(ListKind::Track));
  w.Track_liste->setSortingEnabled(false);
  w.Track_liste->setSelectionMode(QAbstractItemView::SingleSelection);
  for (RecordListView* list : {w.clip_liste, w.Automation_liste, w.Marker_liste, w.file_online}) {
    list->setSortingEnabled(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->header()->setSectionsClickable(true);
    QObject::connect(list->header(), &QHeaderView::sectionClicked, &w, [&w, list](int column) {
      on_window(w, [&] { SORT_LIST(list, column); });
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
  for (auto signal : {&QAbstractItemView::clicked, &QAbstractItemView::doubleClicked})
    QObject::connect(w.clip_liste, signal, &w, [&w](const QModelIndex&) { on_window(w, [] { clip_listeDblClick(); }); });
  QObject::connect(w.clip_liste->selectionModel(), &QItemSelectionModel::currentChanged, &w,
                   [&w](const QModelIndex&, const QModelIndex&) { on_window(w, [] { clip_listeDblClick(); }); });

  ListFillers& f = list_fillers();
  f.FILLTRACKLIST = FILLTRACKLIST;
  f.FILLAUDIOFILELIST = FILLAUDIOFILELIST;
  f.FILLMARKERLIST = FILLMARKERLIST;
  f.GETSELECTTRACKCOUNT = [] { return GETSELECTTRACKCOUNT(); };

}

}  // namespace app
