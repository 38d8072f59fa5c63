// The broadcast-wave metadata viewer TVIEWER (see viewer.h).
#include "app/viewer.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/core/options.h"
#include "app/hauptprogramm.h"
#include "audio/audio_steps.h"
#include "audio/chunk_patch.h"
#include "model/konstanten.h"
#include "model/path_parts.h"
#include "model/ui_port.h"
#include "tools/bwf_viewer.h"
#include "tools/metadata_csv.h"

namespace app {

using namespace model;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TVIEWER::TVIEWER(QWidget* parent) : QDialog(parent) {
  setObjectName("VIEWER");
  setWindowTitle(" BWF VIEWER");
  setModal(true);
  setMinimumSize(240, 160);
  resize(980, 520);
  setSizeGripEnabled(true);

  // Single selection: one row at a time.
  Items = new RowListModel(ListKind::Viewer, this);
  File_view_list = MAKE_ROW_LIST(this, "File_view_list", Items, QAbstractItemView::SingleSelection);

  BWF_View_browse = new QPushButton("Browse", this);
  BWF_View_browse->setObjectName("BWF_View_browse");
  BWF_View_browse->setToolTip("select the audio folder to browse all finding audio files");
  BrowseAlsoInSubFolders = new QCheckBox("looking in sub folders", this);
  BrowseAlsoInSubFolders->setObjectName("BrowseAlsoInSubFolders");
  BrowseAlsoInSubFolders->setToolTip("search also in subfolders");
  BrowseAlsoInSubFolders->setChecked(true);
  shTC = new QCheckBox("TC", this);
  shTC->setObjectName("shTC");
  // The TC box state is passed to VIEWER_ROWS when the list is filled and to the CSV save.
  shTC->setChecked(true);
  shWAVONLY = new QCheckBox("WAV only", this);
  shWAVONLY->setObjectName("shWAVONLY");
  BWF_View_SAVE = new QPushButton("Save", this);
  BWF_View_SAVE->setObjectName("BWF_View_SAVE");
  BWF_View_SAVE->setToolTip("save the Viewer list in a csv file to work in other applications or text mode");
  // Save stays off until a browse has run.
  BWF_View_SAVE->setEnabled(false);
  BWF_VIEW_OK = new QPushButton("OK", this);
  BWF_VIEW_OK->setObjectName("BWF_VIEW_OK");
  HelpBtn = new QPushButton("&Help", this);
  HelpBtn->setObjectName("HelpBtn");
  Label1 = new QLabel("F5: import csv,   F8: edit reference", this);
  Label1->setObjectName("Label1");
  CompleteFileSpace = new QLabel("complete Media size: ...", this);
  CompleteFileSpace->setObjectName("CompleteFileSpace");

  auto* root = new QVBoxLayout(this);
  root->addWidget(File_view_list, 1);
  auto* row = new QHBoxLayout;
  row->addWidget(BWF_View_browse);
  row->addWidget(BrowseAlsoInSubFolders);
  row->addWidget(shTC);
  row->addWidget(shWAVONLY);
  row->addWidget(BWF_View_SAVE);
  row->addStretch(1);
  row->addWidget(BWF_VIEW_OK);
  row->addWidget(HelpBtn);
  root->addLayout(row);
  // The key hints and the media size on a line of their own below the
  // buttons, so that neither is cut at the default width.
  auto* notes = new QHBoxLayout;
  notes->addWidget(Label1);
  notes->addStretch(1);
  notes->addWidget(CompleteFileSpace);
  root->addLayout(notes);

  connect(BWF_View_browse, &QPushButton::clicked, this, [this] { BWF_View_browseClick(); });
  connect(BWF_View_SAVE, &QPushButton::clicked, this, [this] { BWF_View_SAVEClick(); });
  connect(BWF_VIEW_OK, &QPushButton::clicked, this, [this] { BWF_VIEW_OKClick(); });
  connect(HelpBtn, &QPushButton::clicked, this, [] {
    if (HAUPTPROGRAMM)
      if (QAction* a = HAUPTPROGRAMM->Action("Help2")) a->trigger();
  });
  connect(BrowseAlsoInSubFolders, &QCheckBox::toggled, this,
          [](bool on) { OPTION_CONTROLS().Viewer_BrowseAlsoInSubFolders = on; });
  // The model alone is sorted, since this window keeps no side list to align.
  connect(File_view_list->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { Items->sort_by(column); });
  // The window sees these keys whichever control has the focus.
  const auto key = [this](Qt::Key k, void (TVIEWER::*handler)()) {
    auto* s = new QShortcut(QKeySequence(k), this);
    s->setContext(Qt::WindowShortcut);
    connect(s, &QShortcut::activated, this, [this, handler] { (this->*handler)(); });
  };
  key(Qt::Key_F5, &TVIEWER::ImportCsvKey);
  key(Qt::Key_F6, &TVIEWER::RemoveChunksKey);
  key(Qt::Key_F8, &TVIEWER::EditReferenceKey);
}

void TVIEWER::showEvent(QShowEvent* e) {
  // Reset on each showing, so a scan in a reopened window runs again.
  closed_by_ok_ = false;
  BrowseAlsoInSubFolders->setChecked(OPTION_CONTROLS().Viewer_BrowseAlsoInSubFolders);
  QDialog::showEvent(e);
}

// Esc and closing the window take the OK path.
void TVIEWER::reject() { BWF_VIEW_OKClick(); }

void TVIEWER::BWF_VIEW_OKClick() {
  // Set before done, so a folder scan reached after OK is skipped.
  closed_by_ok_ = true;
  BreakFlag = true;
  done(QDialog::Accepted);
}

// Browse is left out so it can act as Stop; the CSV import switches it off separately.
void TVIEWER::set_controls_enabled(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{File_view_list, BrowseAlsoInSubFolders, shTC, shWAVONLY,
                                                    BWF_View_SAVE, BWF_VIEW_OK, HelpBtn})
    w->setEnabled(on);
}

void TVIEWER::fill_list() { Items->set_rows(tools::VIEWER_ROWS(shTC->isChecked())); }

void TVIEWER::BWF_View_browseClick() {
  if (BWF_View_browse->text() == "Stop") {
    BreakFlag = true;
    BWF_View_browse->setText("Browse");
    return;
  }
  // The first use starts at QUELLPFAD.
  if (tools::VIEWER_DIRECT.empty()) tools::VIEWER_DIRECT = QUELLPFAD;

  // Set only during ImportCsvKey, so the Browse button itself always scans a folder.
  if (tools::VIEWER_IMPORT_METADATA) {
    tools::CLEAR_VIEWER_LIST();
    FileDialogRequest req;
    req.title = "Open csv file";
    req.filter = "csv files (*.csv)|*.csv|All files (*.*)|*.*";
    req.initial_dir = WITH_SEPARATOR(tools::VIEWER_DIRECT);
    std::vector<std::string> chosen;
    // The viewer records are already cleared here, so a cancel returns with the old rows still
    // shown.
    if (!ui().open_dialog(req, chosen) || chosen.empty()) return;
    ZIELDATEINAME = chosen.front();
    Items->clear_rows();
    FOUNDFILES = 0;
    set_controls_enabled(false);
    // Browse is also switched off, since the import offers no Stop.
    BWF_View_browse->setEnabled(false);
    PFAD = tools::VIEWER_DIRECT;
    setWindowTitle(q("BWF VIEWER " + PFAD));
    // The import fills the records from ANF_VIEWER_ZEIGER on and counts them in FOUNDFILES.
    tools::IMPORT_METADATA_FROMCSV(ANF_VIEWER_ZEIGER, "", ZIELDATEINAME, FOUNDFILES,
                                   tools::RECONFORM_WINDOW_OPTIONS());
    BWF_View_browse->setEnabled(true);
  } else {
    std::string chosen;
    // Starts at the last PFAD, or at QUELLPFAD when PFAD is empty; cancelling returns before
    // anything is cleared.
    if (!ui().folder_dialog("", PFAD.empty() ? QUELLPFAD : PFAD, chosen)) return;
    PFAD = WITH_SEPARATOR(chosen);
    tools::CLEAR_VIEWER_LIST();
    set_controls_enabled(false);
    Items->clear_rows();
    setWindowTitle(q("BWF VIEWER " + PFAD));
    PUMP();
    BWF_View_browse->setText("Stop");
    // When OK has come since the window was shown, the scan is skipped and the rest runs on an
    // empty record list.
    if (!closed_by_ok_)
      tools::BROWSEWAVE(PFAD, shWAVONLY->isChecked(), BrowseAlsoInSubFolders->isChecked());
    setWindowTitle(q("BWF VIEWER " + PFAD));
    PUMP();
  }
  fill_list();

  setWindowTitle(q("BWF VIEWER " + PFAD));
  BreakFlag = false;
  BWF_View_browse->setText("Browse");
  // Whole MB rounded down, e.g. 3,000,000 bytes show as 2 MB.
  CompleteFileSpace->setText(q("complete Media size: " + std::to_string(tools::VIEWER_ALLFILES / 1048576) + " MB"));
  set_controls_enabled(true);
  if (Items->rowCount() > 0) BWF_View_SAVE->setEnabled(true);
  // The next folder dialog opens from here.
  QUELLPFAD = FOLDER_PART(PFAD);
} // BWF_View_browseClick

void TVIEWER::BWF_View_SAVEClick() {
  // The proposed name derives from QUELLPFAD, which a browse sets from PFAD. The dialog opens at
  // PFAD with that name.
  tools::VIEWER_DIRECT = QUELLPFAD;
  const std::string proposed = tools::CSV_PROPOSED_NAME(tools::VIEWER_DIRECT);
  FileDialogRequest req;
  req.title = "Save as CSV file";
  req.filter = "CSV file (*.csv)|*.csv|text file (*.txt)|*.txt|All files (*.*)|*.*";
  req.initial_dir = PFAD;
  req.file_name = FILE_NAME_PART(proposed);
  std::string chosen;
  if (!ui().save_dialog(req, chosen)) return;
  // Every record from ANF_VIEWER_ZEIGER is written, together with PFAD, the total bytes and the TC
  // state.
  tools::SAVE_METADATA_CSV(chosen, ANF_VIEWER_ZEIGER, {PFAD, tools::VIEWER_ALLFILES, shTC->isChecked()});
}

void TVIEWER::ImportCsvKey() {
  if (ui().ask(MsgKind::WarningQuestion, "import Audio Meta Data from BWF Viewer csv?\r\n", "BWF Viewer") !=
      Answer::Yes)
    return;
  // Reset after the call so only this key imports.
  tools::VIEWER_IMPORT_METADATA = true;
  BWF_View_browseClick();
  tools::VIEWER_IMPORT_METADATA = false;
}

void TVIEWER::EditReferenceKey() {
  if (ui().ask(MsgKind::WarningQuestion, "fill BWF reference with channel names?\r\n", "BWF Meta Data") !=
      Answer::Yes)
    return;
  // Only mono files are patched.
  ui().status(0, "Edit BWF data...");
  // A file that cannot be patched is named and the walk goes on with the
  // next one.
  for (AUDIOZEIGER a = ANF_VIEWER_ZEIGER; a != nullptr; a = a->NEXT)
    if (a->CHANNELS == 1 && !audio::SET_TRACKNAMEINREF(a)) ui().status(0, "Error in " + a->PFAD);
  ui().ask(MsgKind::Notice, "Ready BWF data editing", "");
  // Browse runs again, asking for a folder anew, so the changed data can be listed.
  BWF_View_browseClick();
}

void TVIEWER::RemoveChunksKey() {
  if (ui().ask(MsgKind::WarningQuestion, "remove all metadata chunks?\r\n", "Meta Data") != Answer::Yes) return;
  ui().status(0, "edit chunks...");
  // The removal covers the whole record list. A failure adds a notice, and the ready note still
  // follows.
  if (!audio::STEPS().REMOVEUMIDCHUNK(ANF_VIEWER_ZEIGER))
    ui().ask(MsgKind::Notice, "Access Error to several files!", "");
  ui().ask(MsgKind::Notice, "Ready BWF data editing", "");
  BWF_View_browseClick();
}

}  // namespace app
