// The audio splitter window TSplitter (see splitter.h).
#include "app/splitter.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QVBoxLayout>

#include "app/core/options.h"
#include "app/hauptprogramm.h"
#include "model/konstanten.h"
#include "model/path_parts.h"
#include "model/ui_port.h"

namespace app {

using namespace model;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TSplitter::TSplitter(QWidget* parent) : QDialog(parent) {
  setObjectName("Splitter");
  setWindowTitle("Audio Splitter");
  setModal(true);
  resize(760, 420);
  setSizeGripEnabled(true);

  // Columns 2 and 3 are right aligned and column 4 is centred. Extended selection lets several
  // files be picked for one split.
  Items = new RowListModel(ListKind::Splitter, this);
  Items->set_alignment(2, Qt::AlignRight | Qt::AlignVCenter);
  Items->set_alignment(3, Qt::AlignRight | Qt::AlignVCenter);
  Items->set_alignment(4, Qt::AlignCenter);
  Splitt_List = MAKE_ROW_LIST(this, "Splitt_List", Items, QAbstractItemView::ExtendedSelection);

  SplitterBrowse = new QPushButton("Browse", this);
  SplitterBrowse->setObjectName("SplitterBrowse");
  BrowseAlsoInSubFolders = new QCheckBox("incl. sub folders", this);
  BrowseAlsoInSubFolders->setObjectName("BrowseAlsoInSubFolders");
  BrowseAlsoInSubFolders->setToolTip("search also in subfolders");
  BrowseAlsoInSubFolders->setChecked(true);
  SplitFiles = new QPushButton("Split Files", this);
  SplitFiles->setObjectName("SplitFiles");
  SplitFiles->setToolTip("start the splitting process of all interleaved files in the list");
  // Split stays off until a browse finds at least one file.
  SplitFiles->setEnabled(false);
  SplitInSourceFolder = new QCheckBox("split in source folders", this);
  SplitInSourceFolder->setObjectName("SplitInSourceFolder");
  CopyMonoFiles = new QCheckBox("copy also mono files", this);
  CopyMonoFiles->setObjectName("CopyMonoFiles");
  CopyMonoFiles->setChecked(true);
  Beenden = new QPushButton("OK", this);
  Beenden->setObjectName("Beenden");
  HelpBtn = new QPushButton("&Help", this);
  HelpBtn->setObjectName("HelpBtn");
  CompleteFileSpace = new QLabel("complete Media size: ...", this);
  CompleteFileSpace->setObjectName("CompleteFileSpace");

  auto* root = new QVBoxLayout(this);
  root->addWidget(Splitt_List, 1);
  auto* row = new QHBoxLayout;
  row->addWidget(SplitterBrowse);
  row->addWidget(BrowseAlsoInSubFolders);
  row->addSpacing(12);
  row->addWidget(SplitFiles);
  row->addWidget(SplitInSourceFolder);
  row->addWidget(CopyMonoFiles);
  row->addStretch(1);
  row->addWidget(CompleteFileSpace);
  row->addSpacing(12);
  row->addWidget(Beenden);
  row->addWidget(HelpBtn);
  root->addLayout(row);

  connect(SplitterBrowse, &QPushButton::clicked, this, [this] { SplitterBrowseClick(); });
  connect(SplitFiles, &QPushButton::clicked, this, [this] { SplitFilesClick(); });
  connect(Beenden, &QPushButton::clicked, this, [this] { BeendenClick(); });
  // Help runs the main window's "Help2" action; with no main window or no such action the click
  // does nothing.
  connect(HelpBtn, &QPushButton::clicked, this, [] {
    if (HAUPTPROGRAMM)
      if (QAction* a = HAUPTPROGRAMM->Action("Help2")) a->trigger();
  });
  // Each toggle stores the option at once, so the next showing starts with the last choice.
  connect(BrowseAlsoInSubFolders, &QCheckBox::toggled, this,
          [](bool on) { OPTION_CONTROLS().Splitter_BrowseAlsoInSubFolders = on; });
  // Channel files beside the sources leave no folder to copy mono files to.
  connect(SplitInSourceFolder, &QCheckBox::toggled, this, [this](bool on) {
    // Unchecking the source-folder box enables the mono box again and also checks it.
    CopyMonoFiles->setEnabled(!on);
    CopyMonoFiles->setChecked(!on);
  });
  connect(Splitt_List, &QTableView::doubleClicked, this, [this] { Splitt_List->selectAll(); });
  // Header clicks go through sort_by, which keeps items_ in the model's row order.
  connect(Splitt_List->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { sort_by(c); });
}

void TSplitter::showEvent(QShowEvent* e) {
  // The records of the last browse go; its rows stay on screen, and a split
  // finds nothing to work on until the next browse.
  audio::CLEAR_SPLITTER_LIST();
  for (audio::SplitterItem& item : items_) item.file = nullptr;
  BrowseAlsoInSubFolders->setChecked(OPTION_CONTROLS().Splitter_BrowseAlsoInSubFolders);
  QDialog::showEvent(e);
}

// Esc and closing the window take the OK path, so the dialog always ends as Accepted with
// BreakFlag set.
void TSplitter::reject() { BeendenClick(); }

void TSplitter::BeendenClick() {
  BreakFlag = true;
  done(QDialog::Accepted);
}

bool TSplitter::row_selected(int i) const {
  return Splitt_List->selectionModel()->isRowSelected(i, QModelIndex());
}

// Copies the view's selection into the items by index. This holds only while items_ and the model
// rows share one order.
void TSplitter::selection_into_items() {
  for (std::size_t i = 0; i < items_.size(); ++i) items_[i].selected = row_selected(static_cast<int>(i));
}

// Builds one selection spanning all columns of each flagged row and replaces the view's current
// selection with it.
void TSplitter::items_into_selection() {
  QItemSelection sel;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].selected) {
      const int r = static_cast<int>(i);
      sel.select(Items->index(r, 0), Items->index(r, Items->columnCount() - 1));
    }
  Splitt_List->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
}

// The flags are saved first, then items_ is permuted by the order the model returns, where
// order[k] is the old index of new row k. For example, {2, 0, 1} puts old item 2 first. The
// selection is then restored from the flags.
void TSplitter::sort_by(int column) {
  selection_into_items();
  const std::vector<std::size_t> order = Items->sort_by(column);
  std::vector<audio::SplitterItem> sorted;
  sorted.reserve(items_.size());
  for (std::size_t i : order) sorted.push_back(std::move(items_[i]));
  items_ = std::move(sorted);
  items_into_selection();
}

// Browse is left out so it stays usable as Stop. The mono box comes back on only when files are
// not split beside the sources, as in the toggle handler.
void TSplitter::set_controls_enabled(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{Splitt_List, BrowseAlsoInSubFolders, SplitFiles,
                                                    SplitInSourceFolder, Beenden, HelpBtn})
    w->setEnabled(on);
  CopyMonoFiles->setEnabled(on && !SplitInSourceFolder->isChecked());
}

void TSplitter::SplitterBrowseClick() {
  // While a browse runs the button reads "Stop"; a click then only sets BreakFlag and restores the
  // caption.
  if (SplitterBrowse->text() == "Stop") {
    BreakFlag = true;
    SplitterBrowse->setText("Browse");
    return;
  }
  std::string chosen;
  // Cancelling leaves the list and the records untouched. The dialog starts at the last PFAD, or
  // at QUELLPFAD when PFAD is empty.
  if (!ui().folder_dialog("Select source folder!", PFAD.empty() ? QUELLPFAD : PFAD, chosen)) return;
  PFAD = WITH_SEPARATOR(chosen);
  // Model rows, items and audio records are cleared together, so no row is left beside a record of
  // an earlier browse.
  Items->clear_rows();
  items_.clear();
  audio::CLEAR_SPLITTER_LIST();
  setWindowTitle(q("Split all files in " + PFAD));
  SplitterBrowse->setText("Stop");
  set_controls_enabled(false);

  // The returned total is the media size shown below. Each record found is then walked from
  // ANF_SPLITTER_ZEIGER and becomes an item with its row, selected.
  const int64_t all = audio::FILESPLITT_LIST(PFAD, BrowseAlsoInSubFolders->isChecked());
  for (AUDIOZEIGER a = ANF_SPLITTER_ZEIGER; a != nullptr; a = a->NEXT) items_.push_back({a, audio::SPLITTER_ROW(*a), true});
  std::vector<ListRow> rows;
  rows.reserve(items_.size());
  for (const audio::SplitterItem& item : items_) rows.push_back(item.row);
  Items->set_rows(std::move(rows));

  BreakFlag = false;
  setWindowTitle(q(std::to_string(FOUNDFILES) + " files found in " + PFAD));
  set_controls_enabled(true);
  Splitt_List->selectAll();
  QUELLPFAD = FOLDER_PART(PFAD);
  SplitterBrowse->setText("Browse");
  // Integer division gives whole MB rounded down, e.g. 3,000,000 bytes show as 2 MB.
  CompleteFileSpace->setText(q("complete Media size: " + std::to_string(all / 1048576) + " MB"));
  SplitFiles->setEnabled(FOUNDFILES > 0);
}

void TSplitter::SplitFilesClick() {
  if (SplitFiles->text() == "Stop") {
    BreakFlag = true;
    SplitFiles->setText("Split Files");
    return;
  }
  audio::SplitRequest req;
  req.in_source_folder = SplitInSourceFolder->isChecked();
  req.copy_mono_files = CopyMonoFiles->isChecked();
  // A destination is asked only when not splitting beside the sources. Cancelling it returns
  // before anything changes.
  if (!req.in_source_folder) {
    std::string chosen;
    if (!ui().folder_dialog("Select destination folder!", PFAD, chosen)) return;
    req.direct = WITH_SEPARATOR(chosen);
  }
  SplitFiles->setText("Stop");
  // The list is locked so the selection cannot change mid-split, and the flags are copied from it
  // just before.
  Splitt_List->setEnabled(false);
  selection_into_items();
  // The split reports each item index as it starts; that row is scrolled into view.
  req.begin = [this](std::size_t i) { Splitt_List->scrollTo(Items->index(static_cast<int>(i), 0)); };
  // Index i serves both items_ and the model row, which sort_by keeps aligned. The row is
  // rewritten from the item, and a row whose flag is clear is deselected.
  req.changed = [this](std::size_t i) {
    const int r = static_cast<int>(i);
    Items->set_row(r, items_[i].row);
    if (!items_[i].selected)
      Splitt_List->selectionModel()->select(Items->index(r, 0),
                                            QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    Splitt_List->viewport()->update();
  };
  // SPLIT_FILES returns true when an error occurred.
  const bool error = audio::SPLIT_FILES(items_, req);

  BreakFlag = false;
  SplitFiles->setText("Split Files");
  setWindowTitle(q("splitting is ready. " + PFAD));
  Splitt_List->setEnabled(true);
  ui().status(0, "splitting ready");
  // A failed split still ends with the list and the buttons restored; only then is the notice
  // shown.
  if (error) ui().ask(MsgKind::Notice, "Error while splitting. See log file!", "");
}

}  // namespace app
