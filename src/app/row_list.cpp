// The owner-data list of the tool windows (see row_list.h).
#include "app/row_list.h"

#include <QHeaderView>

namespace app {

// One alignment per column of the list kind, each starting as left and vertically centred.
RowListModel::RowListModel(ListKind kind, QObject* parent)
    : QAbstractTableModel(parent), kind_(kind), align_(LIST_COLUMNS(kind).size(), Qt::AlignLeft | Qt::AlignVCenter) {}

void RowListModel::set_rows(std::vector<ListRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

// An out-of-range row is ignored; the change signal covers every column of the one row.
void RowListModel::set_row(int row, ListRow cells) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  rows_[static_cast<std::size_t>(row)] = std::move(cells);
  emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// Rows are moved out of rows_ in the new order and then put back through set_rows, which resets
// the model and, in MAKE_ROW_LIST's views, refits the columns.
std::vector<std::size_t> RowListModel::sort_by(int column) {
  const std::vector<std::size_t> order = SORT_ORDER(kind_, column, rows_);
  std::vector<ListRow> sorted;
  sorted.reserve(rows_.size());
  for (std::size_t i : order) sorted.push_back(std::move(rows_[i]));
  set_rows(std::move(sorted));
  return order;
}

// A column outside the list kind's columns is ignored.
void RowListModel::set_alignment(int column, Qt::Alignment a) {
  if (column >= 0 && column < static_cast<int>(align_.size())) align_[static_cast<std::size_t>(column)] = a;
}

int RowListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RowListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(LIST_COLUMNS(kind_).size());
}

// Alignment is answered for any column of an existing row; only the display role gives text, and
// cells past a row's end show empty.
QVariant RowListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(align_[static_cast<std::size_t>(index.column())]);
  if (role != Qt::DisplayRole) return {};
  const ListRow& r = rows_[static_cast<std::size_t>(index.row())];
  const std::size_t c = static_cast<std::size_t>(index.column());
  return c < r.size() ? QString::fromStdString(r[c]) : QString();
}

QVariant RowListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  const auto& cols = LIST_COLUMNS(kind_);
  return section >= 0 && section < static_cast<int>(cols.size()) ? QString::fromStdString(cols[static_cast<std::size_t>(section)])
                                                                 : QVariant();
}

// The row height is the font height plus 4 pixels, and the vertical header is hidden, so rows
// carry no numbers.
QTableView* MAKE_ROW_LIST(QWidget* parent, const char* name, RowListModel* model,
                          QAbstractItemView::SelectionMode mode) {
  auto* view = new QTableView(parent);
  view->setObjectName(name);
  view->setModel(model);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(mode);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->verticalHeader()->hide();
  view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
  view->horizontalHeader()->setSectionsClickable(true);
  view->horizontalHeader()->setHighlightSections(false);
  view->setWordWrap(false);
  view->horizontalHeader()->setStretchLastSection(true);
  // Fitted to the rows in view whenever the rows are replaced.
  QObject::connect(model, &QAbstractItemModel::modelReset, view, [view] {
    if (view->model()->rowCount() > 0) view->resizeColumnsToContents();
  });
  return view;
}

}  // namespace app
