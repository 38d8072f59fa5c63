// The owner-data list of the metadata viewer and the audio splitter window:
// a table view over rows of strings prepared once, so folders of thousands
// of files show without an item per cell. A header click sorts the rows
// with the list's compare rules (SORT_ORDER, list_fill.h).
#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <string>
#include <vector>

#include "app/core/list_fill.h"

namespace app {

class RowListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit RowListModel(ListKind kind, QObject* parent = nullptr);

  // Replaces every row.
  void set_rows(std::vector<ListRow> rows);
  void clear_rows() { set_rows({}); }
  const std::vector<ListRow>& rows() const { return rows_; }
  // Replaces one row's strings.
  void set_row(int row, ListRow cells);
  // Sorts by column as a header click does; returns the order applied
  // (entry i is the old index of the row now at i).
  std::vector<std::size_t> sort_by(int column);
  // Column alignments (left unless set).
  void set_alignment(int column, Qt::Alignment a);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  ListKind kind_;
  std::vector<ListRow> rows_;
  std::vector<Qt::Alignment> align_;
};

// A read-only table view with whole-row selection over model, the header
// clickable for sorting.
QTableView* MAKE_ROW_LIST(QWidget* parent, const char* name, RowListModel* model,
                          QAbstractItemView::SelectionMode mode);

}  // namespace app
