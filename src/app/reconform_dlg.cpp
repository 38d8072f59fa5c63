// The reconform window TReconformDlg (see reconform_dlg.h).
#include "app/reconform_dlg.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

#include "app/core/log_export.h"
#include "model/dateinamen.h"
#include "model/konstanten.h"
#include "model/numbers.h"
#include "model/path_parts.h"
#include "model/platform.h"
#include "model/ui_port.h"
#include "tools/metadata_csv.h"
#include "tools/reconform.h"

namespace app {

using namespace model;
using tools::Reference;
using tools::Structure;

namespace {

// Wraps QString::fromStdString, which reads the bytes as UTF-8, for the tooltips and example
// names.
QString q(const std::string& s) { return QString::fromStdString(s); }

// The combo box lists these in this order, and the chosen row's index is what APPLY_PRESET
// receives. Inserting or reordering an entry therefore changes which preset an index picks.
// OPEN_FOR chooses index 8, the ninth entry.
const char* const kPresetTexts[] = {
    "CMX, TC, Tape, Mono Files",
    "CMX, TC, Location",
    "EDL, AbsT, FileName, DAW",
    "EDL, AbsT, FileName,  HDR",
    "EDL, AbsT, online MediaTC, DAW",
    "EDL, AbsT, online MediaTC, HDR",
    "CMX or EDL, force FileNames, replace with MultiTrackFiles",
    "EDL, force FileNames, replace with Mono Mob Files by AVID",
    "CMX, TC, BWF Tape, replace with Mono Files splitted by Quarvelintor",
    "CMX, TC, BWF Tape, replace with Mono Files created by AATONs Cantar incl MS-Files",
    "Session, AbsT, MXF MediaTC, DAW"};

// Appended only to media-side tooltips. Its leading ". " closes the sentence before it.
const char* const kMediaHelp = ". Please use the BWF Viewer of Quarvelintor for more informations!";

// Sets the object name and, when given, a UTF-8 tooltip, then returns the same pointer as its own
// type, so a widget can be created, named and stored in one expression. The tooltip is also what
// the hover help line shows for filtered widgets.
template <class W>
W* named(W* w, const char* name, const char* hint = nullptr) {
  w->setObjectName(name);
  if (hint) w->setToolTip(QString::fromUtf8(hint));
  return w;
}

}  // namespace

// The steps run in a fixed order. build_head and build_options create every control, and
// build_side fills the per-side fields. lay_out_window needs all of them. write_controls then
// pushes the initial options into the controls before any handler is connected, so that first
// write cannot run a change rule.
TReconformDlg::TReconformDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("ReconformDlg");
  setWindowTitle("Media Conforming");
  setModal(true);
  resize(940, 700);
  setSizeGripEnabled(true);
  build_head();
  // build_options returns its group box instead of placing it, so lay_out_window can put it below
  // the tape list.
  lay_out_window(build_options());
  // The window's initial option states, as the controls start.
  write_controls();
  connect_handlers();
  bind_keys();
}

// ---- the window built in steps, in the order its controls are made

// The head: match, apply, close, and the tape list.
void TReconformDlg::build_head() {
  // These label tooltips are copied into the help line by eventFilter, which connect_handlers
  // installs on them.
  browse_label_ = named(new QLabel("browse to extern audio and match!", this), "Label_browse",
                        "1. set the options, use also the Presets 2. show the audio files, 3. apply!");
  extern_label_ = named(new QLabel("extern audio", this), "Label_extern",
                        "check this with the BWF Viewer of Quarvelintor for more informations!");
  edl_label_ = named(new QLabel("EDL", this), "Label_EDL");
  steps_label_ = named(new QLabel("1. set the options, 2. show the audio files, 3. apply!", this), "Label_steps",
                       "1. set the options and Presets, 2. show the audio files, 3. apply!");
  bLocation = named(new QToolButton(this), "bLocation",
                    "browse to the correspondeted audio folder for the highlighted audio files below");
  bLocation->setText("<=>");
  bApply_Recon = named(new QPushButton("Apply", this), "bApply_Recon",
                       "if you see in the list at the head rigth founding tracks and takes then create the new "
                       "conformed tracks. The same tracks like the original tracks, but with the new conformed audio "
                       "media files.");
  // Apply starts disabled. bLocationClick enables it only when a match reports at least one found
  // track.
  bApply_Recon->setEnabled(false);
  // The button only ever accepts the dialog. Its text changes to "OK" after a successful apply,
  // but "Cancel" undoes nothing.
  OK_Button = named(new QPushButton("Cancel", this), "OK_Button", "Close it!");
  // Hidden and disabled, but F6 and F8 call infoTOtapeClick directly, so the log export stays
  // reachable.
  infoTOtape = named(new QPushButton("info", this), "infoTOtape");
  infoTOtape->setVisible(false);
  infoTOtape->setEnabled(false);
  // Row i of this model always shows row_tapes_[i]. OPEN_FOR, sort_by and refresh_rows keep that
  // pairing.
  Tapes = new RowListModel(ListKind::Tapes, this);
  // Extended selection lets several tapes be picked. The selection decides which tapes
  // bLocationClick matches.
  ReconformTapes = MAKE_ROW_LIST(this, "ReconformTapes", Tapes, QAbstractItemView::ExtendedSelection);
  ReconformTapes->setToolTip("TapeList, double click to select all Tapes");
}

// The options: the time reference, the expansion, the checks and the
// presets on the left, the EDL's and the media's side beside them.
QGroupBox* TReconformDlg::build_options() {
  auto* options = named(new QGroupBox("Options", this), "Options");
  RECON_ABS = named(new QRadioButton("EDL use ABSolute time of Media", options), "RECON_ABS",
                    "if the EDL is referenced to sample values, use it at SAMPLITUDE, OpenTL, (the most) AES31 EDLs "
                    "etc.");
  RECON_TC = named(new QRadioButton("EDL use BWF Timestamp", options), "RECON_TC",
                   "if the EDL is referenced to TC values like CMX, use it at CMX EDLs with TC or special AES31 "
                   "EDLs..");
  // The button group makes ABS and TC exclusive of each other. The group is parented to the
  // dialog, which owns it.
  auto* time_group = new QButtonGroup(this);
  time_group->addButton(RECON_ABS);
  time_group->addButton(RECON_TC);
  USE_TIME_to_TC = named(new QCheckBox("use BWF Time if no TC", options), "USE_TIME_to_TC",
                         "if founded media files have no TC use it ");
  USE_TIME_to_TC->setEnabled(false);
  // One hint is shared by the label and the spin box, so hovering either shows the same text.
  const char* expand_hint =
      "you can set the maximal track number, only if Option \"use all founded tracks\" is unchecked";
  auto* expand_label = named(new QLabel("expand to Tracks:", options), "Label_expand", expand_hint);
  expandtracks = named(new QSpinBox(options), "expandtracks", expand_hint);
  // The range 0 to 255 is the same one write_controls clamps the stored text to.
  expandtracks->setRange(0, 255);
  RECON_ALL_FOUND_TRACKS = named(new QCheckBox("use all located tracks", options), "RECON_ALL_FOUND_TRACKS",
                                 "let it checked so all files are set in the project");
  RECON_USE_MONOFILES = named(new QCheckBox("use only mono files", options), "RECON_USE_MONOFILES",
                              "if matching use only mono audio files. Please use the Audio Splitter of Quarvelintor!");
  IgnoreFileNamesInEDL = named(new QCheckBox("use unknow files too", options), "IgnoreFileNamesInEDL",
                               "ignore the file length while matching media, for example if media truncated");
  RCN_IGNORE_TC = named(new QCheckBox("ignore Media Timecode", options), "RCN_IGNORE_TC",
                        "if the TC is incorrect then use this");
  SetDummyToOfflineFiles = named(new QCheckBox("set dummy to offline files", options), "SetDummyToOfflineFiles",
                                 "if no matched file is founding set a dummy audio file");
  auto* presets_label = new QLabel("Presets:", options);
  OptionsPresets = named(new QComboBox(options), "OptionsPresets",
                         "select a preset which correspondend nearly to your work process");
  // Filled in kPresetTexts order so a row index is a preset index.
  for (const char* t : kPresetTexts) OptionsPresets->addItem(t);
  // With index -1 only the placeholder shows, so no preset looks chosen until OPEN_FOR picks one.
  OptionsPresets->setPlaceholderText("Option Presets");
  OptionsPresets->setCurrentIndex(-1);
  BRollSign = named(new QLineEdit("B", options), "BRollSign", "B-reel Indicator, typical B or 0");
  ConformAlsoInSubFolders = named(new QCheckBox("look in sub folders", options), "ConformAlsoInSubFolders",
                                  "search also in subfolders");
  RECON_ReplaceFiles = named(new QCheckBox("Replace Files", options), "RECON_ReplaceFiles", "search also in subfolders");
  RECON_SelectAllTapes =
      named(new QCheckBox("Select all tapes", options), "RECON_SelectAllTapes", "search also in subfolders");
  RECON_IGNORE_EDL_TRACKNAME = named(new QCheckBox("ignore Track Names etc.", options), "RECON_IGNORE_EDL_TRACKNAME",
                                     "ignore the track names of the EDL audio files if their are stupid");
  USE_SECOND_SPLITSIGN = named(new QCheckBox("use second split signs", options), "USE_SECOND_SPLITSIGN",
                               "use the second sign to split from other stuff in the file name");
  RECON_UseBWFChannelName =
      named(new QCheckBox("use BWF Channel name", options), "RECON_UseBWFChannelName", "use the BWF Channel name");
  PossibleTakes = named(new QCheckBox("check all possible Takes", options), "PossibleTakes");
  BRoll_Rename = named(new QCheckBox("rename B-Rolls signed:", options), "BRoll_Rename",
                       "renmae B-Reels if identical to original reels");

  // Row 0 holds the preset chooser across all three columns. Row 1 holds the check boxes, then the
  // EDL side, then the media side.
  auto* og = new QGridLayout(options);
  auto* left = new QVBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{RECON_ABS, RECON_TC, USE_TIME_to_TC}) left->addWidget(w);
  auto* expand_row = new QHBoxLayout;
  expand_row->addWidget(expand_label);
  expand_row->addWidget(expandtracks);
  left->addLayout(expand_row);
  for (QWidget* w : std::initializer_list<QWidget*>{RECON_ALL_FOUND_TRACKS, RECON_USE_MONOFILES, IgnoreFileNamesInEDL,
                                                    RCN_IGNORE_TC, SetDummyToOfflineFiles, ConformAlsoInSubFolders,
                                                    RECON_ReplaceFiles, RECON_SelectAllTapes,
                                                    RECON_IGNORE_EDL_TRACKNAME, USE_SECOND_SPLITSIGN,
                                                    RECON_UseBWFChannelName, PossibleTakes})
    left->addWidget(w);
  auto* broll_row = new QHBoxLayout;
  broll_row->addWidget(BRoll_Rename);
  broll_row->addWidget(BRollSign);
  left->addLayout(broll_row);
  left->addStretch(1);
  auto* preset_row = new QHBoxLayout;
  preset_row->addWidget(presets_label);
  preset_row->addWidget(OptionsPresets, 1);
  og->addLayout(preset_row, 0, 0, 1, 3);
  og->addLayout(left, 1, 0);
  // Each build_side call stores its widgets in that side's fields, so both calls must run before
  // write_controls or connect_handlers touch them.
  og->addWidget(build_side(options, true), 1, 1);
  og->addWidget(build_side(options, false), 1, 2);

  return options;
}

// One side of the options: reference, structure, split sign, example
// (edl: the current EDL's side, else the media's).
QWidget* TReconformDlg::build_side(QWidget* parent, bool edl) {
  auto* box = new QWidget(parent);
  auto* grid = new QVBoxLayout(box);
  // Zero margins keep both sides level with the left column.
  grid->setContentsMargins(0, 0, 0, 0);
  auto* ref = named(new QGroupBox(edl ? "Current EDL audio reference" : "Matching Media Reference", box),
                    edl ? "EDL_RCN" : "MEDIA_RCN");
  auto* ref_l = new QVBoxLayout(ref);
  auto* structure = named(new QGroupBox(edl ? "How to interpret the current EDL audio file names"
                                            : "How to interpret audio files",
                                        box),
                          edl ? "EDL_STRUCTURE" : "MEDIA_STRUCTURE");
  auto* st_l = new QVBoxLayout(structure);
  // r holds the reference buttons in FILENAME, BWF_TAPE, BWF_TAG, TC order and s the structure
  // buttons in FIRST_TAKE, FIRST_TRACK, LAST_TAKE, LAST_TRACK order. write_controls checks button
  // number static_cast<int>(enum), so this order must match the enums' values.
  std::array<QRadioButton*, 4> r{}, s{};
  // Name and text tables are indexed [e][k], with e 0 for the EDL side and 1 for the media side.
  const char* ref_names[2][4] = {{"EDL_RCN_FILENAME", "EDL_RCN_BWF_TAPE", "EDL_RCN_BWF_TAG", "EDL_RCN_TC"},
                                 {"MEDIA_RCN_FILENAME", "MEDIA_RCN_BWF_TAPE", "MEDIA_RCN_BWF_TAG", "MEDIA_RCN_TC"}};
  const char* ref_texts[2][4] = {{"use audio file names", "use Media BWF Tape Name", "use Media BWF Tag Name",
                                  "use only audio timecode of EDL"},
                                 {"use Media File Name", "use Media BWF Tape Name", "use Media BWF Tag Name",
                                  "use only Media Timecode"}};
  // The media hints are std::string because kMediaHelp is appended to each; the EDL hints stay
  // plain.
  const std::string media_hints[4] = {
      std::string("to match to the current EDL files use simply the file names (ONLY for the to matched and "
                  "conformed media files)") + kMediaHelp,
      std::string("to match to the current EDL files use the Media BWF Tape names (ONLY for the to matched and "
                  "conformed media files), for example if you load a CMX EDL with TAPE names identic to original "
                  "audio Tape names") + kMediaHelp,
      std::string("to match to the current EDL files use the Media BWF Tag names (ONLY for the to matched and "
                  "conformed media files)") + kMediaHelp,
      std::string("to match to the current EDL files use only the Media BWF Timestamps (ONLY for the to matched "
                  "and conformed media files)") + kMediaHelp};
  const char* edl_hints[4] = {
      "to match with external files use simple the file name of the current project EDL (ONLY for the file names "
      "in the project EDL)",
      "use it if the BWF Tape name is for example", "use it if the BWF Tag name is for example",
      "to match with external files use only the Media Timestamp of the current project EDL (ONLY for the file "
      "names in the project EDL)"};
  const char* st_names[2][4] = {{"EDL_FIRST_TAKE", "EDL_FIRST_TRACK", "EDL_LAST_TAKE", "EDL_LAST_TRACK"},
                                {"MEDIA_FIRST_TAKE", "MEDIA_FIRST_TRACK", "MEDIA_LAST_TAKE", "MEDIA_LAST_TRACK"}};
  const char* st_texts[4] = {"first Takename, then Trackname", "first Trackname, then Takename",
                             "at last Takename, before Trackname", "at last Trackname, before Takename"};
  const char* st_hint_tail[4] = {
      "FIRST the take name until the first appearance of split sign, then the TRACK signifier UNTIL the END of "
      "file name!",
      "FIRST the track name until the first appearance of split sign, then the take signifier UNTIL the END of "
      "file name!",
      "AT LAST the take name until the first rearward appearance of split sign, BEFORE it the track signifier "
      "UNTIL the START of file name!",
      "AT LAST the track name until the first rearward appearance of split sign, BEFORE it the take signifier "
      "UNTIL the START of file name!"};
  const int e = edl ? 0 : 1;
  for (int k = 0; k < 4; ++k) {
    // Each radio button's parent is its own group box. Qt's auto-exclusivity then works per box,
    // so a reference choice never unchecks a structure choice.
    r[k] = named(new QRadioButton(ref_texts[e][k], ref), ref_names[e][k]);
    r[k]->setToolTip(edl ? QString(edl_hints[k]) : q(media_hints[k]));
    ref_l->addWidget(r[k]);
    s[k] = named(new QRadioButton(st_texts[k], structure), st_names[e][k]);
    s[k]->setToolTip(edl ? QString("structure of file name in the current project EDL is: ") + st_hint_tail[k]
                         : QString("structure of file names to match and conform is: ") + st_hint_tail[k] + kMediaHelp);
    st_l->addWidget(s[k]);
  }
  auto* sign_row = new QHBoxLayout;
  sign_row->addWidget(new QLabel("split sign of Take and Track Name:", box));
  // The split sign starts as "_-" and takes at most three characters.
  auto* sign = named(new QLineEdit("_-", box), edl ? "SPLITSIGN_EDL" : "SPLITSIGN_MEDIA");
  sign->setMaxLength(3);
  sign->setToolTip(edl ? QString("this is the split sign between the take and track signifier ONLY for the file "
                                 "names in the project EDL")
                       : QString("this is the split sign between the take and track signifier ONLY for the "
                                 "matching media file names to conform") +
                             kMediaHelp);
  sign_row->addWidget(sign);
  auto* example_row = new QHBoxLayout;
  example_row->addWidget(new QLabel(":Example:", box));
  // The example label's text comes from c_.ExampleEDLName or c_.ExampleMediaName on each
  // write_controls.
  auto* example = named(new QLabel("..", box), edl ? "ExampleEDLName" : "ExampleMediaName");
  example_row->addWidget(example, 1);
  grid->addWidget(ref);
  grid->addWidget(structure);
  grid->addLayout(sign_row);
  grid->addLayout(example_row);
  // Hands the local widgets to the fields of the side just built.
  if (edl) {
    EDL_RCN_FILENAME = r[0], EDL_RCN_BWF_TAPE = r[1], EDL_RCN_BWF_TAG = r[2], EDL_RCN_TC = r[3];
    EDL_FIRST_TAKE = s[0], EDL_FIRST_TRACK = s[1], EDL_LAST_TAKE = s[2], EDL_LAST_TRACK = s[3];
    SPLITSIGN_EDL = sign;
    ExampleEDLName = example;
  } else {
    MEDIA_RCN_FILENAME = r[0], MEDIA_RCN_BWF_TAPE = r[1], MEDIA_RCN_BWF_TAG = r[2], MEDIA_RCN_TC = r[3];
    MEDIA_FIRST_TAKE = s[0], MEDIA_FIRST_TRACK = s[1], MEDIA_LAST_TAKE = s[2], MEDIA_LAST_TRACK = s[3];
    SPLITSIGN_MEDIA = sign;
    ExampleMediaName = example;
  }
  return box;
}

// The help line, the status bar and the window's layout around the head,
// the tape list and the options.
void TReconformDlg::lay_out_window(QGroupBox* options) {
  // Shows the tooltip of the hovered widget. eventFilter sets it.
  ReconformHelp = named(new QLabel("move mouse over controls for help text...", this), "ReconformHelp");
  ReconformHelp->setWordWrap(true);
  StatusBar1 = named(new QStatusBar(this), "StatusBar1");
  // The dialog already has its own size grip, so the bar's is turned off.
  StatusBar1->setSizeGripEnabled(false);
  StatusBar1->showMessage("conform");

  // From top to bottom the layout holds: the button row, the EDL/extern label row, the tape list,
  // the options, the help line and the status bar.
  auto* root = new QVBoxLayout(this);
  auto* head = new QHBoxLayout;
  head->addWidget(browse_label_);
  head->addWidget(bLocation);
  head->addWidget(bApply_Recon);
  head->addStretch(1);
  head->addWidget(steps_label_);
  head->addStretch(1);
  head->addWidget(infoTOtape);
  head->addWidget(OK_Button);
  root->addLayout(head);
  auto* sides = new QHBoxLayout;
  sides->addWidget(edl_label_);
  sides->addStretch(1);
  sides->addWidget(extern_label_);
  root->addLayout(sides);
  // Stretch 1 gives the tape list all extra height when the window grows.
  root->addWidget(ReconformTapes, 1);
  root->addWidget(options);
  root->addWidget(ReconformHelp);
  root->addWidget(StatusBar1);
}

void TReconformDlg::connect_handlers() {
  connect(bLocation, &QToolButton::clicked, this, [this] { bLocationClick(); });
  connect(bApply_Recon, &QPushButton::clicked, this, [this] { bApply_ReconClick(); });
  connect(OK_Button, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  connect(infoTOtape, &QPushButton::clicked, this, [this] { infoTOtapeClick(); });
  // activated fires only on a user's choice, not on setCurrentIndex. A preset set by OPEN_FOR is
  // applied later, by showEvent.
  connect(OptionsPresets, qOverload<int>(&QComboBox::activated), this, [this](int i) { OptionsPresetsChange(i); });
  connect(ReconformTapes, &QTableView::doubleClicked, this, [this] { ReconformTapes->selectAll(); });
  // A header click sorts the rows and carries the selection along; see sort_by.
  connect(ReconformTapes->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { sort_by(c); });
  // Each toggle runs control_changed with the given rule. Switching radio buttons toggles both the
  // old and the new button, so the rule can run twice per click, each time on freshly read
  // controls.
  const auto on = [this](QAbstractButton* b, void (*rule)(tools::ReconformControls&)) {
    connect(b, &QAbstractButton::toggled, this, [this, rule](bool) { control_changed(rule); });
  };
  for (QRadioButton* b : {EDL_RCN_FILENAME, EDL_RCN_BWF_TAPE, EDL_RCN_BWF_TAG, EDL_RCN_TC}) on(b, tools::EDL_REFERENCE_CHANGED);
  for (QRadioButton* b : {MEDIA_RCN_FILENAME, MEDIA_RCN_BWF_TAPE, MEDIA_RCN_BWF_TAG, MEDIA_RCN_TC})
    on(b, tools::MEDIA_REFERENCE_CHANGED);
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
           EDL_FIRST_TAKE, EDL_FIRST_TRACK, EDL_LAST_TAKE, EDL_LAST_TRACK, MEDIA_FIRST_TAKE, MEDIA_FIRST_TRACK,
           MEDIA_LAST_TAKE, MEDIA_LAST_TRACK, USE_SECOND_SPLITSIGN})
    on(b, tools::SETEXAMPLENAMES);
  on(RECON_IGNORE_EDL_TRACKNAME, tools::IGNORE_TRACK_NAMES_CHANGED);
  on(RECON_UseBWFChannelName, tools::CHANNEL_NAMES_CHANGED);
  on(RECON_ALL_FOUND_TRACKS, tools::ALL_FOUND_TRACKS_CHANGED);
  on(RECON_ReplaceFiles, tools::REPLACE_FILES_CHANGED);
  on(RECON_USE_MONOFILES, tools::MONO_FILES_CHANGED);
  // With no rule, these controls only have their state read into the options and written back.
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
           RECON_ABS, RECON_TC, IgnoreFileNamesInEDL, RCN_IGNORE_TC, SetDummyToOfflineFiles, ConformAlsoInSubFolders,
           RECON_SelectAllTapes, PossibleTakes, BRoll_Rename})
    on(b, nullptr);
  // textChanged also fires on setText, but write_controls blocks signals while setting and skips
  // equal text.
  for (QLineEdit* e : {SPLITSIGN_EDL, SPLITSIGN_MEDIA})
    connect(e, &QLineEdit::textChanged, this, [this] { control_changed(tools::SETEXAMPLENAMES); });
  connect(BRollSign, &QLineEdit::textChanged, this, [this] { control_changed(nullptr); });
  // control_changed runs first and reads the spin value into c_.o.expandtracks. write_controls
  // sets the value with signals blocked, so only user edits reach EXPANDMULTITRACKS.
  connect(expandtracks, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
    control_changed(nullptr);
    EXPANDMULTITRACKS = v;
  });

  // The hover help of the labels on the window and the match button.
  for (QWidget* w :
       std::initializer_list<QWidget*>{browse_label_, extern_label_, edl_label_, steps_label_, bLocation}) {
    // Mouse tracking delivers MouseMove without a pressed button, so the help line follows the
    // pointer.
    w->setMouseTracking(true);
    w->installEventFilter(this);
  }
}

void TReconformDlg::bind_keys() {
  // The window sees these keys whichever control has the focus.
  const auto key = [this](Qt::Key k, auto handler) {
    // The shortcut is parented to the dialog and lives as long as it. With window context the key
    // works whichever control has focus.
    auto* s = new QShortcut(QKeySequence(k), this);
    s->setContext(Qt::WindowShortcut);
    connect(s, &QShortcut::activated, this, handler);
  };
  // F5 starts a CSV metadata import. F6 and F8 both save the log.
  key(Qt::Key_F5, [this] { ImportCsvKey(); });
  key(Qt::Key_F6, [this] { infoTOtapeClick(); });
  key(Qt::Key_F8, [this] { infoTOtapeClick(); });
}

bool TReconformDlg::eventFilter(QObject* watched, QEvent* event) {
  // Enter and MouseMove on a filtered widget copy its tooltip into the help line.
  if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove)
    if (auto* w = qobject_cast<QWidget*>(watched)) ReconformHelp->setText(w->toolTip());
  // The event is always passed on, so the filter never consumes it.
  return QDialog::eventFilter(watched, event);
}

void TReconformDlg::keyPressEvent(QKeyEvent* e) {
  // Any other key ends a pending import.
  IMPORT_METADATA = false;
  // The base class still gets the key, so Escape closes the dialog as a reject.
  QDialog::keyPressEvent(e);
}

// ---- the controls and the options they stand for

void TReconformDlg::read_controls() {
  // Copies every control into c_.o. For each radio set, the first checked button in the chain
  // wins; none checked gives FILENAME for a reference and Structure::NONE for a structure.
  tools::ReconformOptions& o = c_.o;
  o.RECON_TC = RECON_TC->isChecked();
  o.EDL_RCN = EDL_RCN_BWF_TAPE->isChecked() ? Reference::BWF_TAPE
              : EDL_RCN_BWF_TAG->isChecked() ? Reference::BWF_TAG
              : EDL_RCN_TC->isChecked()      ? Reference::TC
                                             : Reference::FILENAME;
  o.MEDIA_RCN = MEDIA_RCN_BWF_TAPE->isChecked() ? Reference::BWF_TAPE
                : MEDIA_RCN_BWF_TAG->isChecked() ? Reference::BWF_TAG
                : MEDIA_RCN_TC->isChecked()      ? Reference::TC
                                                 : Reference::FILENAME;
  const auto structure = [](QRadioButton* ft, QRadioButton* ftr, QRadioButton* lt, QRadioButton* ltr) {
    return ft->isChecked()    ? Structure::FIRST_TAKE
           : ftr->isChecked() ? Structure::FIRST_TRACK
           : lt->isChecked()  ? Structure::LAST_TAKE
           : ltr->isChecked() ? Structure::LAST_TRACK
                              : Structure::NONE;
  };
  o.EDL_STRUCTURE = structure(EDL_FIRST_TAKE, EDL_FIRST_TRACK, EDL_LAST_TAKE, EDL_LAST_TRACK);
  o.MEDIA_STRUCTURE = structure(MEDIA_FIRST_TAKE, MEDIA_FIRST_TRACK, MEDIA_LAST_TAKE, MEDIA_LAST_TRACK);
  o.SPLITSIGN_EDL = SPLITSIGN_EDL->text().toStdString();
  o.SPLITSIGN_MEDIA = SPLITSIGN_MEDIA->text().toStdString();
  o.USE_SECOND_SPLITSIGN = USE_SECOND_SPLITSIGN->isChecked();
  o.RECON_USE_MONOFILES = RECON_USE_MONOFILES->isChecked();
  o.RECON_IGNORE_EDL_TRACKNAME = RECON_IGNORE_EDL_TRACKNAME->isChecked();
  o.RECON_UseBWFChannelName = RECON_UseBWFChannelName->isChecked();
  o.PossibleTakes = PossibleTakes->isChecked();
  o.RCN_IGNORE_TC = RCN_IGNORE_TC->isChecked();
  o.IgnoreFileNamesInEDL = IgnoreFileNamesInEDL->isChecked();
  o.SetDummyToOfflineFiles = SetDummyToOfflineFiles->isChecked();
  o.RECON_ReplaceFiles = RECON_ReplaceFiles->isChecked();
  o.RECON_SelectAllTapes = RECON_SelectAllTapes->isChecked();
  o.RECON_ALL_FOUND_TRACKS = RECON_ALL_FOUND_TRACKS->isChecked();
  o.BRoll_Rename = BRoll_Rename->isChecked();
  o.BRollSign = BRollSign->text().toStdString();
  o.ConformAlsoInSubFolders = ConformAlsoInSubFolders->isChecked();
  // Stored as text: a spin value of 12 becomes "12".
  o.expandtracks = std::to_string(expandtracks->value());
}

void TReconformDlg::write_controls() {
  // writing_ stays set for the whole write. Every toggle it causes then returns early in
  // control_changed.
  writing_ = true;
  const tools::ReconformOptions& o = c_.o;
  const auto set = [](QAbstractButton* b, bool on) {
    const QSignalBlocker block(b);
    b->setChecked(on);
  };
  set(o.RECON_TC ? static_cast<QAbstractButton*>(RECON_TC) : RECON_ABS, true);
  set(RECON_TC, o.RECON_TC);
  set(RECON_ABS, !o.RECON_TC);
  // Only button k is checked; Qt's exclusivity unchecks the old one. That sibling's signal is not
  // blocked, which is why writing_ is needed. A k outside 0 to 3 checks nothing and leaves the old
  // choice.
  const auto radio = [&](std::array<QRadioButton*, 4> r, int k) {
    for (int i = 0; i < 4; ++i) {
      const QSignalBlocker block(r[static_cast<std::size_t>(i)]);
      if (i == k) r[static_cast<std::size_t>(i)]->setChecked(true);
    }
  };
  radio({EDL_RCN_FILENAME, EDL_RCN_BWF_TAPE, EDL_RCN_BWF_TAG, EDL_RCN_TC}, static_cast<int>(o.EDL_RCN));
  radio({MEDIA_RCN_FILENAME, MEDIA_RCN_BWF_TAPE, MEDIA_RCN_BWF_TAG, MEDIA_RCN_TC}, static_cast<int>(o.MEDIA_RCN));
  radio({EDL_FIRST_TAKE, EDL_FIRST_TRACK, EDL_LAST_TAKE, EDL_LAST_TRACK}, static_cast<int>(o.EDL_STRUCTURE));
  radio({MEDIA_FIRST_TAKE, MEDIA_FIRST_TRACK, MEDIA_LAST_TAKE, MEDIA_LAST_TRACK}, static_cast<int>(o.MEDIA_STRUCTURE));
  // An unchanged field is left alone, so a field being typed in is not rewritten under the cursor.
  const auto text = [](QLineEdit* e, const std::string& v) {
    if (e->text().toStdString() == v) return;
    const QSignalBlocker block(e);
    e->setText(QString::fromStdString(v));
  };
  text(SPLITSIGN_EDL, o.SPLITSIGN_EDL);
  text(SPLITSIGN_MEDIA, o.SPLITSIGN_MEDIA);
  text(BRollSign, o.BRollSign);
  set(USE_SECOND_SPLITSIGN, o.USE_SECOND_SPLITSIGN);
  set(RECON_USE_MONOFILES, o.RECON_USE_MONOFILES);
  set(RECON_IGNORE_EDL_TRACKNAME, o.RECON_IGNORE_EDL_TRACKNAME);
  set(RECON_UseBWFChannelName, o.RECON_UseBWFChannelName);
  set(PossibleTakes, o.PossibleTakes);
  set(RCN_IGNORE_TC, o.RCN_IGNORE_TC);
  set(IgnoreFileNamesInEDL, o.IgnoreFileNamesInEDL);
  set(SetDummyToOfflineFiles, o.SetDummyToOfflineFiles);
  set(RECON_ReplaceFiles, o.RECON_ReplaceFiles);
  set(RECON_SelectAllTapes, o.RECON_SelectAllTapes);
  set(RECON_ALL_FOUND_TRACKS, o.RECON_ALL_FOUND_TRACKS);
  set(BRoll_Rename, o.BRoll_Rename);
  set(ConformAlsoInSubFolders, o.ConformAlsoInSubFolders);
  {
    // The count never goes below 0; a text that is no number shows 0.
    const QSignalBlocker block(expandtracks);
    // Example: "300" shows 255 and "-4" shows 0.
    expandtracks->setValue(static_cast<int>(std::clamp<int64_t>(STRTOVAL(o.expandtracks), 0, 255)));
  }
  // Enabled states come from flags that the rules set in c_, not from the options themselves.
  for (QWidget* w : std::initializer_list<QWidget*>{EDL_FIRST_TAKE, EDL_FIRST_TRACK, EDL_LAST_TAKE, EDL_LAST_TRACK,
                                                    SPLITSIGN_EDL})
    w->setEnabled(c_.edl_structure_enabled);
  for (QWidget* w : std::initializer_list<QWidget*>{MEDIA_FIRST_TAKE, MEDIA_FIRST_TRACK, MEDIA_LAST_TAKE,
                                                    MEDIA_LAST_TRACK, SPLITSIGN_MEDIA})
    w->setEnabled(c_.media_structure_enabled);
  expandtracks->setEnabled(c_.expandtracks_enabled);
  RECON_ALL_FOUND_TRACKS->setEnabled(c_.all_found_tracks_enabled);
  ExampleEDLName->setText(q(c_.ExampleEDLName));
  ExampleMediaName->setText(q(c_.ExampleMediaName));
  // What the core and the metadata import read.
  tools::RECONFORM_WINDOW_OPTIONS() = o;
  tools::FOLLOW_BOXES(o);
  // Cleared only after every control, label and shared option has been written.
  writing_ = false;
}

// Runs one round trip: read the controls, let the rule adjust c_, then write everything back. The
// writing_ check stops the round trip from starting again while its own write changes controls.
void TReconformDlg::control_changed(void (*rule)(tools::ReconformControls&)) {
  if (writing_) return;
  read_controls();
  if (rule) rule(c_);
  write_controls();
}

void TReconformDlg::OptionsPresetsChange(int index) {
  // Reading first means options a preset does not touch keep the user's states. APPLY_PRESET gets
  // the index as is, including -1 when nothing is chosen.
  read_controls();
  tools::APPLY_PRESET(index, c_);
  write_controls();
}

// ---- opening and the tape list

bool TReconformDlg::row_selected(int i) const {
  // isRowSelected is true only when every column of the row is selected. sort_by and selectAll
  // select whole rows.
  return ReconformTapes->selectionModel()->isRowSelected(i, QModelIndex());
}

// Requires Tapes and row_tapes_ to have the same rows in the same order. Column 0, the tape's file
// name, is kept; the rest is replaced with fresh subitems.
void TReconformDlg::refresh_rows() {
  for (std::size_t i = 0; i < row_tapes_.size(); ++i) {
    ListRow row = Tapes->rows()[i];
    const std::vector<std::string> sub = tools::RECONFORM_ROW_SUBITEMS(row_tapes_[i]);
    row.resize(1);
    row.insert(row.end(), sub.begin(), sub.end());
    Tapes->set_row(static_cast<int>(i), std::move(row));
  }
  // Forces a repaint of the visible cells after the rows change.
  ReconformTapes->viewport()->update();
}

bool TReconformDlg::OPEN_FOR(const std::vector<TRACKZEIGER>& checked) {
  // Prepares the reconform for the checked tracks; then the dialog resets its own state.
  tools::RECONFORM_OPEN(checked);
  read_controls();
  // Read first so that only expandtracks changes in the write that follows.
  c_.o.expandtracks = "0";
  write_controls();
  OK_Button->setText("Cancel");
  bApply_Recon->setEnabled(false);
  row_tapes_.clear();
  Tapes->clear_rows();
  // With no tapes the list stays empty and the caller gets false.
  if (BANDINDEX == 0) return false;
  row_tapes_ = tools::RECONFORM_TAPES();
  std::vector<ListRow> rows;
  for (BANDZEIGER b : row_tapes_) {
    // Column 0 is the tape's DATEINAME, followed by its subitems, the same layout refresh_rows
    // keeps.
    ListRow row = {b->DATEINAME};
    const std::vector<std::string> sub = tools::RECONFORM_ROW_SUBITEMS(b);
    row.insert(row.end(), sub.begin(), sub.end());
    rows.push_back(std::move(row));
  }
  Tapes->set_rows(std::move(rows));
  ReconformTapes->selectAll();
  // Only shows preset 8; showEvent applies it.
  OptionsPresets->setCurrentIndex(8);
  return true;
}

void TReconformDlg::showEvent(QShowEvent* e) {
  ReconformTapes->selectAll();
  // Every showing applies the current preset over the options as the user left them.
  OptionsPresetsChange(OptionsPresets->currentIndex());
  QDialog::showEvent(e);
}

void TReconformDlg::sort_by(int column) {
  // Records the selection per old row before the model reorders.
  std::vector<bool> selected(row_tapes_.size());
  for (std::size_t i = 0; i < selected.size(); ++i) selected[i] = row_selected(static_cast<int>(i));
  // Row i after sorting came from old row order[i]. Example: three rows with old row 2 selected
  // and order {2,0,1}: new row 0 shows that tape and gets selected.
  const std::vector<std::size_t> order = Tapes->sort_by(column);
  std::vector<BANDZEIGER> tapes;
  QItemSelection sel;
  for (std::size_t i = 0; i < order.size(); ++i) {
    tapes.push_back(row_tapes_[order[i]]);
    if (selected[order[i]]) {
      const int r = static_cast<int>(i);
      // Selects from the first to the last column so row_selected sees the whole row.
      sel.select(Tapes->index(r, 0), Tapes->index(r, Tapes->columnCount() - 1));
    }
  }
  row_tapes_ = std::move(tapes);
  ReconformTapes->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
}

void TReconformDlg::set_working(bool working) {
  // Disables the whole window during a match or apply; PUMP follows each change of state.
  setEnabled(!working);
  PUMP();
}

// ---- match and Apply

void TReconformDlg::bLocationClick() {
  // Clears the found count and earlier candidates before a new match.
  FOUNDFILES = 0;
  tools::CLEAR_RECONFORM_CANDIDATES();
  read_controls();
  // Offline tapes matter only when the EDL reference is TC; answering No ends the match.
  if (BAND_OFFLINE && c_.o.EDL_RCN == Reference::TC &&
      ui().ask(MsgKind::WarningQuestion, "There are files offline!\r\nIgnore it?", "RECONFORM") == Answer::No)
    return;
  // Without a remembered folder, the match starts from the source file's folder.
  if (DIRECT.empty()) DIRECT = FOLDER_PART(QUELLDATEINAME);
  if (ANFANG_BAND_ZEIGER == nullptr) return;

  // The selection by tape: row i shows row_tapes_[i], whatever the sort.
  std::vector<bool> selected;
  // Walks the tape list in its own order. A tape missing from row_tapes_ counts as unselected.
  // Example: tapes A, B, C shown as C, A, B with row 0 selected give {false, false, true}.
  for (BANDZEIGER b = ANFANG_BAND_ZEIGER; b != nullptr; b = b->NEXT) {
    const auto it = std::find(row_tapes_.begin(), row_tapes_.end(), b);
    selected.push_back(it != row_tapes_.end() && row_selected(static_cast<int>(it - row_tapes_.begin())));
  }

  // Set by ImportCsvKey for this one call.
  if (IMPORT_METADATA) {
    FileDialogRequest req;
    req.title = "Open csv file";
    req.filter = "csv files (*.csv)|*.csv|All files (*.*)|*.*|";
    req.initial_dir = WITH_SEPARATOR(DIRECT);
    std::vector<std::string> chosen;
    // A cancelled or empty choice returns before set_working, so the window is never left
    // disabled.
    if (!ui().open_dialog(req, chosen) || chosen.empty()) return;
    set_working(true);
    ZIELDATEINAME = chosen.front();
    tools::IMPORT_METADATA_FROMCSV(ANF_RECONF_ZEIGER, tools::RECONFORM_MODE, ZIELDATEINAME, FOUNDFILES, c_.o);
    tools::RECONFORM_MATCH_TAPES(DIRECT, selected, c_.o);
  } else {
    std::string chosen;
    // The folder dialog opens at DIRECT, and the chosen folder becomes the start for the next
    // match.
    if (!ui().folder_dialog("", DIRECT, chosen)) return;
    DIRECT = chosen;
    set_working(true);
    tools::RECONFORM_MATCH_FOLDER(chosen, selected, c_.o);
  }
  refresh_rows();
  if (c_.o.RECON_SelectAllTapes) ReconformTapes->selectAll();
  // The previous count is saved in DEFAULT_EXPAND. The spin box then shows the found count and is
  // locked; six found tracks show 6, disabled.
  if (c_.o.RECON_ALL_FOUND_TRACKS) {
    DEFAULT_EXPAND = c_.o.expandtracks;
    c_.o.expandtracks = std::to_string(RECONALLFOUNDTRACKS);
    c_.expandtracks_enabled = false;
    write_controls();
  }
  // A match that finds nothing leaves Apply as it was.
  if (RECONALLFOUNDTRACKS >= 1) bApply_Recon->setEnabled(true);
  set_working(false);
} // bLocationClick

void TReconformDlg::bApply_ReconClick() {
  // Read so the apply uses exactly what the controls show.
  read_controls();
  set_working(true);
  // On failure, Apply stays enabled and the close button keeps its text. The rows are refreshed
  // either way.
  if (tools::RECONFORM_APPLY(c_.o)) {
    OK_Button->setText("OK");
    // The copies are made: another press would append a second set; a new
    // match enables the button again.
    bApply_Recon->setEnabled(false);
  }
  refresh_rows();
  set_working(false);
}

// ---- keys

void TReconformDlg::ImportCsvKey() {
  // Yes runs a match in CSV mode. The flag is cleared after either answer, so only that one match
  // imports.
  if (ui().ask(MsgKind::WarningQuestion, "import Audio Meta Data from BWF Viewer csv?\r\n", "RECONFORM") ==
      Answer::Yes) {
    IMPORT_METADATA = true;
    bLocationClick();
  }
  IMPORT_METADATA = false;
}

void TReconformDlg::infoTOtapeClick() {
  // Does nothing until an EDL is loaded.
  if (EDL_IS_LOADED == 0) return;
  ui().status(0, "save Log file ...          ");
  // The proposal lies in the user's home folder: the program never changes
  // its working folder, so that would be wherever it was started.
  std::string proposed = HOME_DIR() + "/Quarvelintor.log";
  // FINDEDATEINAMEN gets the proposal before it is split into folder and name for the dialog.
  FINDEDATEINAMEN(proposed, ".log");
  FileDialogRequest req;
  req.title = "Save as Log file";
  req.filter = "log file (*.log)|*.log|text file (*.txt)|*.txt|All files (*.*)|*.*";
  req.initial_dir = FOLDER_PART(proposed);
  req.file_name = FILE_NAME_PART(proposed);
  // The log export asks itself before it replaces a file.
  req.no_overwrite_prompt = true;
  std::string chosen;
  if (!ui().save_dialog(req, chosen)) return;
  ui().status(0, "creating Log file ...");
  ZIELDATEINAME = chosen;
  // Writes the log to the chosen path, starting from ANFANG_DATEI_ZEIGER.
  EXPORT_LOGFILE(ZIELDATEINAME, ANFANG_DATEI_ZEIGER);
}

}  // namespace app
