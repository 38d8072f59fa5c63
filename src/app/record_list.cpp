// The record lists of the detail view (see record_list.h).
#include "app/record_list.h"

#include <QHeaderView>

#include "model/arena.h"
#include "model/konstanten.h"

namespace app {

namespace {

// Enough for a column fit's thousand rows and a screen of rows besides.
constexpr std::size_t kMadeRows = 2048;

// A single empty row that outlives every cache clear, so row() can hand out a reference for
// out-of-range rows and for rows whose records are gone.
const ListRow& no_row() {
  static const ListRow empty;
  return empty;
}

}  // namespace

// The generation is stamped at construction, so an empty model counts as alive until the arena's
// generation moves on.
RecordListModel::RecordListModel(ListKind kind, RowMaker make, QObject* parent)
    : QAbstractTableModel(parent), kind_(kind), make_(make), generation_(model::SESSION_ARENA().generation()) {}

// Compares the generation stamped at the last fill with the arena's current one; once they differ,
// record() returns nullptr and row() returns the empty row for every index.
bool RecordListModel::alive() const { return generation_ == model::SESSION_ARENA().generation(); }

// Restamps the generation and empties the row cache inside the reset, so attached views query
// again and no row made from the old records is shown.
void RecordListModel::set_records(std::vector<RecordRef> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  generation_ = model::SESSION_ARENA().generation();
  made_.clear();
  endResetModel();
}

const void* RecordListModel::record(int row) const {
  if (row < 0 || row >= size() || !alive()) return nullptr;
  return rows_[static_cast<std::size_t>(row)].record;
}

// Serves a row from the cache or makes it through make_; the returned reference points into made_,
// so it must not be held across a later row() call, which may clear the cache.
const ListRow& RecordListModel::row(int row) const {
  if (row < 0 || row >= size() || !alive()) return no_row();
  auto it = made_.find(row);
  if (it != made_.end()) return it->second;
  // The cache is emptied whole rather than trimmed: the 2049th distinct row asked for clears all
  // 2048 entries and then becomes the only one.
  if (made_.size() >= kMadeRows) made_.clear();
  return made_.emplace(row, make_(rows_[static_cast<std::size_t>(row)])).first->second;
}

void RecordListModel::sort_by(int column) {
  // Only the clicked column is made; the others stay empty for the compare.
  std::vector<ListRow> cells(rows_.size());
  // When the records are gone or the column is out of range, every cell stays empty and SORT_ORDER
  // compares empty rows; otherwise each row keeps only the clicked column's text and drops the
  // rest.
  if (alive() && column >= 0 && column < columnCount())
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      ListRow r = make_(rows_[i]);
      if (static_cast<std::size_t>(column) < r.size()) {
        cells[i].resize(static_cast<std::size_t>(column) + 1);
        cells[i][static_cast<std::size_t>(column)] = std::move(r[static_cast<std::size_t>(column)]);
      }
    }
  // Entry i of order is the old index of the row that goes to position i; with order {2,0,1}, old
  // row 2 becomes row 0.
  const std::vector<std::size_t> order = SORT_ORDER(kind_, column, cells);
  std::vector<RecordRef> sorted;
  sorted.reserve(rows_.size());
  for (std::size_t i : order) sorted.push_back(rows_[i]);
  // The rows keep the generation of their fill: rows whose records are
  // gone stay rows that read nothing.
  beginResetModel();
  // The generation is not restamped here, so a model that was already dead stays dead after the
  // sort.
  rows_ = std::move(sorted);
  made_.clear();
  endResetModel();
}

int RecordListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : size(); }

int RecordListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(LIST_COLUMNS(kind_).size());
}

// Only the display role gives text; a column past the row's last cell shows empty.
QVariant RecordListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  const ListRow& r = row(index.row());
  const std::size_t c = static_cast<std::size_t>(index.column());
  return c < r.size() ? QString::fromStdString(r[c]) : QString();
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return QAbstractTableModel::headerData(section, orientation, role);
  const auto& cols = LIST_COLUMNS(kind_);
  return section >= 0 && section < static_cast<int>(cols.size())
             ? QString::fromStdString(cols[static_cast<std::size_t>(section)])
             : QVariant();
}

// A flat list with no expansion; uniform row heights let the view size every row from one measured
// row.
RecordListView::RecordListView(ListKind kind, RowMaker make, QWidget* parent)
    : QTreeView(parent), model_(new RecordListModel(kind, make, this)) {
  setModel(model_);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setAlternatingRowColors(true);
  setUniformRowHeights(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  header()->setStretchLastSection(true);
  header()->setDefaultSectionSize(66);
}

// A row of -1 reads the header text; any other row goes through the model's cache, so it shows
// empty once the records are gone.
QString RecordListView::Row::text(int column) const {
  if (row < 0) return model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  const ListRow& r = model->row(row);
  return column >= 0 && static_cast<std::size_t>(column) < r.size()
             ? QString::fromStdString(r[static_cast<std::size_t>(column)])
             : QString();
}

// Each maker casts the record back to the type its list was filled with; a record of any other
// type for that list is read as the wrong type.
ListRow CLIP_RECORD_ROW(const RecordRef& ref) { return CLIP_ROW(*static_cast<const model::eventliste*>(ref.record)); }

ListRow MARKER_RECORD_ROW(const RecordRef& ref) {
  return MARKER_ROW(*static_cast<const model::markerliste*>(ref.record));
}

ListRow FILE_RECORD_ROW(const RecordRef& ref) {
  return FILE_ROW(*static_cast<const model::audioliste*>(ref.record), ref.tag);
}

ListRow AUTOMATION_RECORD_ROW(const RecordRef& ref) {
  // For this list the tag carries the automation point's kind and is cast back to
  // AutomationPoint::Kind.
  return AUTOMATION_ROW({static_cast<AutomationPoint::Kind>(ref.tag), ref.record});
}

}  // namespace app
