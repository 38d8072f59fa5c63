// The audio splitter window TSplitter ("Audio Splitter"): lists the WAV
// files of a folder with their channel counts and splits the selected
// multichannel files into mono files, into a chosen folder or beside the
// sources; selected mono files can be copied to the chosen folder as
// "#0" files. The loaded session is not touched.
//
// Globals: ANF_SPLITTER_ZEIGER, FOUNDFILES, PFAD, QUELLPFAD, BreakFlag
// (Stop, OK and Esc set it; the opener clears it after the window closes).
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <vector>

#include "app/row_list.h"
#include "audio/audio_splitter.h"

namespace app {

class TSplitter : public QDialog {
  Q_OBJECT

 public:
  explicit TSplitter(QWidget* parent = nullptr);

  QTableView* Splitt_List = nullptr;
  RowListModel* Items = nullptr;
  QPushButton* SplitterBrowse = nullptr;
  QCheckBox* BrowseAlsoInSubFolders = nullptr;
  QPushButton* SplitFiles = nullptr;
  QCheckBox* SplitInSourceFolder = nullptr;
  QCheckBox* CopyMonoFiles = nullptr;
  QPushButton* Beenden = nullptr;
  QPushButton* HelpBtn = nullptr;
  QLabel* CompleteFileSpace = nullptr;

  void SplitterBrowseClick();
  void SplitFilesClick();
  void BeendenClick();

  // The rows as the split sees them, in the list's order.
  const std::vector<audio::SplitterItem>& items() const { return items_; }
  // Whether row i is selected in the list.
  bool row_selected(int i) const;

 protected:
  void showEvent(QShowEvent* e) override;
  void reject() override;  // Esc

 private:
  void sort_by(int column);
  void selection_into_items();
  void items_into_selection();
  void set_controls_enabled(bool on);
  std::vector<audio::SplitterItem> items_;
};

}  // namespace app
