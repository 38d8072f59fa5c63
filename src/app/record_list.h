// The detail view's clip, automation, marker and media file lists: tree
// views over models that keep one pointer per row into the session's
// records and make a row's texts only when the row is shown or measured.
// A fill of fifty thousand rows is a walk over the records; what the rows
// say and how they sort are those of list_fill.h.
//
// A row reads its record as it is now (a change of OFFSET or TCVALUE shows
// at the next paint). Once the session's records are released
// (SESSION_ARENA's generation moves on) the rows read nothing and show
// empty until the next fill or clear.
#pragma once

#include <QAbstractTableModel>
#include <QTreeView>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "app/core/list_fill.h"

namespace app {

// A row: its record and a number the row maker may need (the file list's
// index width, the automation point's kind).
struct RecordRef {
  const void* record = nullptr;
  int32_t tag = 0;
};
using RowMaker = ListRow (*)(const RecordRef& ref);

class RecordListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  RecordListModel(ListKind kind, RowMaker make, QObject* parent = nullptr);

  // Replaces every row; the records must belong to the session.
  void set_records(std::vector<RecordRef> rows);
  void clear_records() { set_records({}); }
  int size() const { return static_cast<int>(rows_.size()); }
  // The row's record; nullptr out of range or once the records are gone.
  const void* record(int row) const;
  // A row's texts as shown (empty out of range or once the records are gone).
  const ListRow& row(int row) const;
  // Sorts by column as a header click does (SORT_ORDER): every row's text of
  // that column is made once for the comparison.
  void sort_by(int column);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  bool alive() const;

  ListKind kind_;
  RowMaker make_;
  std::vector<RecordRef> rows_;
  std::size_t generation_ = 0;
  // The rows made lately: a paint asks for every cell of a row in turn, a
  // column fit for one column of a thousand rows at a time.
  mutable std::unordered_map<int, ListRow> made_;
};

// The view, with the few item-list readings its callers use: the row count,
// a row's or the header's text by column, the column count.
class RecordListView : public QTreeView {
  Q_OBJECT

 public:
  RecordListView(ListKind kind, RowMaker make, QWidget* parent = nullptr);

  RecordListModel* records() const { return model_; }
  void clear() { model_->clear_records(); }

  struct Row {
    const RecordListModel* model;
    int row;  // -1: the header
    QString text(int column) const;
    const Row* operator->() const { return this; }
  };
  int topLevelItemCount() const { return model_->size(); }
  Row topLevelItem(int row) const { return {model_, row}; }
  Row headerItem() const { return {model_, -1}; }
  int columnCount() const { return model_->columnCount(); }

 private:
  RecordListModel* model_;
};

// The row makers of the four lists (ref.record is an eventliste,
// markerliste, audioliste or the point of an AutomationPoint).
ListRow CLIP_RECORD_ROW(const RecordRef& ref);
ListRow MARKER_RECORD_ROW(const RecordRef& ref);
ListRow FILE_RECORD_ROW(const RecordRef& ref);
ListRow AUTOMATION_RECORD_ROW(const RecordRef& ref);

}  // namespace app
