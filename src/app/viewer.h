// The broadcast-wave metadata viewer TVIEWER (" BWF VIEWER"): lists the
// media files of a folder with their header data and metadata in 27
// columns, saves the list as a metadata CSV list, imports such a list (F5),
// writes channel names into the files' bext reference (F8) and disables
// their UMID and REGN chunks (F6).
//
// Globals: ANF_VIEWER_ZEIGER, FOUNDFILES, PFAD, QUELLPFAD, ZIELDATEINAME,
// BreakFlag (Stop, OK and Esc set it; the opener clears it after the window
// closes), and the viewer's state in tools/bwf_viewer.h.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "app/row_list.h"

namespace app {

class TVIEWER : public QDialog {
  Q_OBJECT

 public:
  explicit TVIEWER(QWidget* parent = nullptr);

  QTableView* File_view_list = nullptr;
  RowListModel* Items = nullptr;
  QPushButton* BWF_View_browse = nullptr;
  QCheckBox* BrowseAlsoInSubFolders = nullptr;
  QCheckBox* shTC = nullptr;
  QCheckBox* shWAVONLY = nullptr;
  QPushButton* BWF_View_SAVE = nullptr;
  QPushButton* BWF_VIEW_OK = nullptr;
  QPushButton* HelpBtn = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* CompleteFileSpace = nullptr;

  // The handlers, as the controls and keys run them.
  void BWF_View_browseClick();
  void BWF_View_SAVEClick();
  void BWF_VIEW_OKClick();
  void ImportCsvKey();       // F5
  void RemoveChunksKey();    // F6
  void EditReferenceKey();   // F8

  // Set by OK, cleared when the window is shown; a folder scan started
  // while it is set does nothing.
  bool closed_by_ok() const { return closed_by_ok_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void reject() override;  // Esc

 private:
  // Browse usable (it may read "Stop"), every other control as on.
  void set_controls_enabled(bool on);
  void fill_list();
  bool closed_by_ok_ = false;
};

}  // namespace app
