// The reconform window TReconformDlg ("Media Conforming"): the options of
// the reconform tool as controls, the presets, the tape list of the
// checked tracks, the match against a media folder or a metadata CSV list
// (F5), Apply, and the log save (F6, F8). The controls mirror
// tools::ReconformControls; the rules live in tools/reconform_window.h and
// the work in the reconform core.
//
// Globals: ANF_RECONF_ZEIGER, ANFANG_BAND_ZEIGER, FOUNDFILES,
// RECONALLFOUNDTRACKS, USE_MONOTRACKS, REPLACEFILES, DEFAULT_EXPAND,
// QUELLDATEINAME (read), ZIELDATEINAME, COLUMNTOSORT, ACCENDING.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <string>
#include <vector>

#include "app/row_list.h"
#include "model/type_deklaration.h"
#include "tools/reconform_window.h"

namespace app {

class TReconformDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TReconformDlg(QWidget* parent = nullptr);

  // ---- controls, under their names
  QRadioButton *RECON_ABS = nullptr, *RECON_TC = nullptr;
  QCheckBox* USE_TIME_to_TC = nullptr;
  QSpinBox* expandtracks = nullptr;
  QCheckBox *RECON_ALL_FOUND_TRACKS = nullptr, *RECON_USE_MONOFILES = nullptr, *IgnoreFileNamesInEDL = nullptr,
            *RCN_IGNORE_TC = nullptr, *SetDummyToOfflineFiles = nullptr, *ConformAlsoInSubFolders = nullptr,
            *RECON_ReplaceFiles = nullptr, *RECON_SelectAllTapes = nullptr, *RECON_IGNORE_EDL_TRACKNAME = nullptr,
            *USE_SECOND_SPLITSIGN = nullptr, *RECON_UseBWFChannelName = nullptr, *PossibleTakes = nullptr,
            *BRoll_Rename = nullptr;
  QComboBox* OptionsPresets = nullptr;
  QLineEdit *BRollSign = nullptr, *SPLITSIGN_EDL = nullptr, *SPLITSIGN_MEDIA = nullptr;
  QRadioButton *EDL_RCN_FILENAME = nullptr, *EDL_RCN_BWF_TAPE = nullptr, *EDL_RCN_BWF_TAG = nullptr,
               *EDL_RCN_TC = nullptr;
  QRadioButton *EDL_FIRST_TAKE = nullptr, *EDL_FIRST_TRACK = nullptr, *EDL_LAST_TAKE = nullptr,
               *EDL_LAST_TRACK = nullptr;
  QRadioButton *MEDIA_RCN_FILENAME = nullptr, *MEDIA_RCN_BWF_TAPE = nullptr, *MEDIA_RCN_BWF_TAG = nullptr,
               *MEDIA_RCN_TC = nullptr;
  QRadioButton *MEDIA_FIRST_TAKE = nullptr, *MEDIA_FIRST_TRACK = nullptr, *MEDIA_LAST_TAKE = nullptr,
               *MEDIA_LAST_TRACK = nullptr;
  QToolButton* bLocation = nullptr;
  QPushButton *bApply_Recon = nullptr, *OK_Button = nullptr, *infoTOtape = nullptr;
  QTableView* ReconformTapes = nullptr;
  RowListModel* Tapes = nullptr;
  QLabel *ExampleEDLName = nullptr, *ExampleMediaName = nullptr, *ReconformHelp = nullptr;
  QStatusBar* StatusBar1 = nullptr;

  // ---- handlers
  // The opening of F4 for the checked tracks: false (and the window not
  // shown) when they give no tape.
  bool OPEN_FOR(const std::vector<model::TRACKZEIGER>& checked);
  void OptionsPresetsChange(int index);
  void bLocationClick();
  void bApply_ReconClick();
  void ImportCsvKey();   // F5
  void infoTOtapeClick();  // F6, F8

  // The controls as the core reads them.
  const tools::ReconformControls& controls() const { return c_; }
  // Whether tape row i is selected.
  bool row_selected(int i) const;
  // The media folder of the last match (kept for the whole run).
  std::string DIRECT;
  // Set only while F5 runs the match: import a CSV list instead of a scan.
  bool IMPORT_METADATA = false;

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  // The widgets into c_, a rule, then c_ back into the widgets.
  void control_changed(void (*rule)(tools::ReconformControls&));
  void read_controls();
  void write_controls();
  void refresh_rows();
  void sort_by(int column);
  void set_working(bool working);
  // The window built in steps (the constructor's order).
  void build_head();
  QGroupBox* build_options();
  QWidget* build_side(QWidget* parent, bool edl);
  void lay_out_window(QGroupBox* options);
  void connect_handlers();
  void bind_keys();

  tools::ReconformControls c_;
  // The tape each row shows (rows may be sorted).
  std::vector<model::BANDZEIGER> row_tapes_;
  bool writing_ = false;
  // The head's labels, with hover help.
  QLabel *browse_label_ = nullptr, *extern_label_ = nullptr, *edl_label_ = nullptr, *steps_label_ = nullptr;
};

}  // namespace app
