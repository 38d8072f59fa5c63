// The main window's faces: creation of the simple face, the detail view's
// pages and the status bar; the face switch with its sizes, the resize rule,
// the hover pictures, the done mark and the memo's popup.
//
// Reads EDL_IS_LOADED, PROGRAM_PATH and QUELLDATEINAME.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/core/face_table.h"
#include "app/core/window_fill.h"
#include "app/hauptprogramm.h"
#include "app/hauptprogramm_info.h"
#include "app/hauptprogramm_lists.h"
#include "app/hauptprogramm_parts.h"
#include "app/image_button.h"
#include "app/record_list.h"
#include "app/pictures/pictures.h"
#include "model/konstanten.h"

namespace app {

namespace {

// Returns the text after the last '/', or the whole path when it has no slash. For example,
// "/a/b.edl" gives "b.edl" and an empty path gives an empty string. Only '/' counts as a
// separator, so a path that uses backslashes comes back whole.
std::string file_name_part(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Makes an empty value label that the user can select with the mouse but not edit. Its object name
// is what later lookups go by, as session_reset finds Project_start and Project_end with
// findChild.
QLabel* value_label(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return l;
}

// Makes a flat list: no root decoration and alternating row colours. Uniform row heights spare Qt
// from measuring each row. The last column stretches to the view's width, and the others start at
// 66 pixels.
QTreeWidget* list_view(QWidget* parent, const char* name, const QStringList& columns) {
  auto* t = new QTreeWidget(parent);
  t->setObjectName(name);
  t->setRootIsDecorated(false);
  t->setAlternatingRowColors(true);
  t->setUniformRowHeights(true);
  t->setHeaderLabels(columns);
  t->header()->setStretchLastSection(true);
  t->header()->setDefaultSectionSize(66);
  return t;
}

// The RecordListView takes its kind and row maker at construction; only the object name is set
// afterwards, so the view can be looked up by name.
RecordListView* record_view(QWidget* parent, const char* name, ListKind kind, RowMaker make) {
  auto* t = new RecordListView(kind, make, parent);
  t->setObjectName(name);
  return t;
}

// A plain coloured rectangle at a fixed place. Without autoFillBackground the palette's Window
// colour would not be painted and the frame would stay transparent.
QFrame* bar(QWidget* parent, const char* name, const QColor& c, const QRect& r) {
  auto* f = new QFrame(parent);
  f->setObjectName(name);
  f->setGeometry(r);
  f->setAutoFillBackground(true);
  QPalette p = f->palette();
  p.setColor(QPalette::Window, c);
  f->setPalette(p);
  return f;
}

}  // namespace

// The central widget is one row: a column that holds the simple panel, the detail pages and the
// done mark, and at its right the narrow logo. WorkStatus and bk_Logo also go into images_, so
// Image() finds them by name like the face images.
void THauptprogramm::build_faces() {
  INIT_PICTURES();
  auto* central = new QWidget(this);
  central->setObjectName("ClientArea");
  auto* row = new QHBoxLayout(central);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  // Stretch 1 gives all spare width to the faces column, while the logo keeps its fixed width.
  auto* faces = new QVBoxLayout;
  faces->setContentsMargins(0, 0, 0, 0);
  row->addLayout(faces, 1);

  build_simple_panel();
  // Stretch 0 and top-left alignment keep the panel at its fixed size instead of stretching it
  // over the column.
  faces->addWidget(SimplePanel, 0, Qt::AlignLeft | Qt::AlignTop);
  build_pages();
  faces->addWidget(page_control, 1);

  // The done mark is fixed at 200 by 200 and starts hidden; CHECKEDLOGO shows it and
  // LEAVE_CHECKEDLOGO hides it.
  WorkStatus = new ImageButton(central);
  WorkStatus->setObjectName("WorkStatus");
  WorkStatus->setFixedSize(200, 200);
  WorkStatus->show_picture("CHECK_512");
  WorkStatus->hide();
  faces->addWidget(WorkStatus, 1, Qt::AlignCenter);
  images_["WorkStatus"] = WorkStatus;

  bk_Logo = new ImageButton(central);
  bk_Logo->setObjectName("bk_Logo");
  bk_Logo->setCursor(Qt::WhatsThisCursor);
  // The logo scales to its width, 30 pixels here; the switch to the simple face sets
  // LOGO_WIDTH_SIMPLE instead.
  bk_Logo->set_fit_width(true);
  bk_Logo->setFixedWidth(30);
  bk_Logo->show_picture("LOGOVERTIKAL");
  row->addWidget(bk_Logo);
  images_["bk_Logo"] = bk_Logo;

  setCentralWidget(central);
  // The status bar is built last, and FormResize returns early while StatusBar1 is still null, so
  // resizes during creation do nothing to it.
  build_status_bar();

  // Creation: the caption as the program name and version (the file part
  // of a loaded session follows after a load), the Info page in front.
  setWindowTitle(QString::fromStdString(model::PROGRAM_PATH + "Quarvelintor" + " Version " + "7" +
                                        file_name_part(model::QUELLDATEINAME)));
  // The Info page becomes the current tab even though page_control is still hidden, so the detail
  // view opens on it.
  page_control->setCurrentWidget(Info_Seite);
}

// The panel is created without a parent; build_faces adds it to the faces column, which gives it
// one. It starts at the empty height and is switched to the loaded height by ShowSaveRow or the
// face switch.
void THauptprogramm::build_simple_panel() {
  SimplePanel = new QWidget;
  SimplePanel->setObjectName("SimplePanel");
  SimplePanel->setFixedSize(SIMPLE_PANEL_WIDTH, SIMPLE_PANEL_EMPTY_HEIGHT);

  // Bars framing the rows. The opening row's colour is stored as $4E63F3
  // with red in the low byte: RGB(243, 99, 78).
  const QColor open_row(0xf3, 0x63, 0x4e), green(0x2e, 0x9b, 0x57);
  bar(SimplePanel, "Shape3", open_row, QRect(40, 0, 504, 2));
  bar(SimplePanel, "Shape4", open_row, QRect(40, 71, 504, 2));
  bar(SimplePanel, "Shape5", green, QRect(40, 303, 504, 2));
  bar(SimplePanel, "Shape6", green, QRect(40, 373, 504, 2));

  // Each table entry becomes an image button at its absolute place, showing its idle picture and
  // kept in images_ under its name. Only entries whose hover name is non-empty get enter and leave
  // handlers.
  for (const FaceImage& fi : FACE_IMAGES()) {
    auto* img = new ImageButton(SimplePanel);
    img->setObjectName(fi.name);
    img->setGeometry(fi.left, fi.top, fi.width, fi.height);
    img->show_picture(fi.idle);
    images_[fi.name] = img;
    // The name is copied into a std::string so each lambda holds its own copy of the name.
    const std::string name = fi.name;
    if (*fi.hover) {
      connect(img, &ImageButton::entered, this, [this, name] { image_enter(name); });
      connect(img, &ImageButton::left, this, [this, name] { image_leave(name); });
    }
  }
  // The row labels are images; the vertical text labels at the same places
  // stay hidden.
  // Creation moves them 20 down and 10 right and makes their font and
  // height 5 larger.
  const struct {
    const char* name;
    const char* text;
    int top;
  } hidden[] = {{"LbLoad", "OPEN", 4}, {"LbSave", "SAVE", 307}};
  // With the moves applied, OPEN sits at x 14, y 24 and SAVE at x 14, y 327, each 32 wide and 69
  // high, with the font 5 points larger.
  for (const auto& h : hidden) {
    auto* l = new QLabel(h.text, SimplePanel);
    l->setObjectName(h.name);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() + 5);
    l->setFont(f);
    l->setGeometry(4 + 10, h.top + 20, 32, 64 + 5);
    l->hide();
  }
  // Image() returns nullptr for a missing name, so FACE_IMAGES must contain OpenLabel and
  // SaveLabel.
  Image("OpenLabel")->setCursor(Qt::ArrowCursor);
  Image("SaveLabel")->setCursor(Qt::ArrowCursor);

  // The offline twin stays hidden and disabled.
  auto* twin = new ImageButton(SimplePanel);
  twin->setObjectName("ShowFiles2");
  twin->setGeometry(4, 122, 32, 32);
  twin->hide();
  twin->setEnabled(false);

  // The memo is read-only and does not wrap. With NoContextMenu a right click does not open the
  // standard edit menu. The window is installed as event filter on the viewport, which is where a
  // text edit's mouse events arrive.
  InfoGUI = new QPlainTextEdit(SimplePanel);
  InfoGUI->setObjectName("InfoGUI");
  InfoGUI->setReadOnly(true);
  InfoGUI->setLineWrapMode(QPlainTextEdit::NoWrap);
  InfoGUI->setToolTip("right click to see more informations");
  InfoGUI->setPlaceholderText("drag & drop your sessions.");
  InfoGUI->setGeometry(48, 85, 496, 205);
  InfoGUI->setContextMenuPolicy(Qt::NoContextMenu);
  // The memo only shows: it takes no keys, so the save shortcuts work
  // while it is on screen.
  InfoGUI->setFocusPolicy(Qt::NoFocus);
  InfoGUI->viewport()->installEventFilter(this);
  QFont mono = InfoGUI->font();
  mono.setFamily("DejaVu Sans Mono");
  // The font is 0.9 of the default size; for example, 10 points become 9.
  mono.setPointSizeF(mono.pointSizeF() * 0.9);
  InfoGUI->setFont(mono);
}

// page_control is created hidden and without a parent; build_faces adds it to the faces column.
// The tabs come in this order: Info, File view, Track view, Marker view, Marker Tracks.
void THauptprogramm::build_pages() {
  page_control = new QTabWidget;
  page_control->setObjectName("page_control");
  page_control->setToolTip("press I, F, T or M  for showing");
  page_control->hide();

  Info_Seite = new QWidget;
  Info_Seite->setObjectName("Info_Seite");
  page_control->addTab(Info_Seite, "Info");
  build_info_page();

  // File view: the media files and the offline search.
  File_seite = new QWidget;
  File_seite->setObjectName("File_seite");
  page_control->addTab(File_seite, "File view");
  {
    auto* v = new QVBoxLayout(File_seite);
    file_online = record_view(File_seite, "file_online", ListKind::File, FILE_RECORD_ROW);
    v->addWidget(file_online, 1);
    auto* h = new QHBoxLayout;
    search_offline_files_folder = new QPushButton("show folder for offline files ", File_seite);
    search_offline_files_folder->setObjectName("search_offline_files_folder");
    search_offline_files_folder->setToolTip("show the path of all offline files");
    show_offline_files = new QPushButton("show offline files", File_seite);
    show_offline_files->setObjectName("show_offline_files");
    show_offline_files->setToolTip("show the path of offline files separatly for each over");
    // The per-file offline button starts disabled, and the subfolder search starts switched on.
    show_offline_files->setEnabled(false);
    LookInSubFoldersToo = new QCheckBox("look in sub folders", File_seite);
    LookInSubFoldersToo->setObjectName("LookInSubFoldersToo");
    LookInSubFoldersToo->setChecked(true);
    LookInSubFoldersToo->setToolTip("look for offline files also in subfolders");
    h->addWidget(search_offline_files_folder);
    h->addWidget(show_offline_files);
    h->addWidget(LookInSubFoldersToo);
    h->addStretch(1);
    v->addLayout(h);
  }

  // Track view: the tracks (checked = selected for saving), the focused
  // track's clips and automation.
  Track_seite = new QWidget;
  Track_seite->setObjectName("Track_seite");
  page_control->addTab(Track_seite, "Track view");
  {
    auto* g = new QGridLayout(Track_seite);
    Track_liste = list_view(Track_seite, "Track_liste", {"Track", "Name", "Clips", "Format"});
    clip_liste = record_view(Track_seite, "clip_liste", ListKind::Clip, CLIP_RECORD_ROW);
    Automation_liste = record_view(Track_seite, "Automation_liste", ListKind::Automation, AUTOMATION_RECORD_ROW);
    focused_trackname = new QLabel(Track_seite);
    focused_trackname->setObjectName("focused_trackname");
    selectAllTracks = new QPushButton("select all", Track_seite);
    selectAllTracks->setObjectName("selectAllTracks");
    deselectAllTracks = new QPushButton("deselect all", Track_seite);
    deselectAllTracks->setObjectName("deselectAllTracks");
    SelectShowValue = new QPushButton("Sample values", Track_seite);
    SelectShowValue->setObjectName("SelectShowValue");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(selectAllTracks);
    buttons->addWidget(deselectAllTracks);
    buttons->addStretch(1);
    buttons->addWidget(focused_trackname);
    buttons->addStretch(1);
    buttons->addWidget(SelectShowValue);
    // The track list fills column 0 over rows 0 and 1, the clips sit top right and the automation
    // bottom right, and the buttons span both columns in row 2. Column stretches of 2:3 split 500
    // extra pixels as 200 for the tracks and 300 for the right side; row stretches of 3:2 favour
    // the clips.
    g->addWidget(Track_liste, 0, 0, 2, 1);
    g->addWidget(clip_liste, 0, 1);
    g->addWidget(Automation_liste, 1, 1);
    g->addLayout(buttons, 2, 0, 1, 2);
    g->setColumnStretch(0, 2);
    g->setColumnStretch(1, 3);
    g->setRowStretch(0, 3);
    g->setRowStretch(1, 2);
  }

  Marker_seite = new QWidget;
  Marker_seite->setObjectName("Marker_seite");
  page_control->addTab(Marker_seite, "Marker view");
  {
    auto* v = new QVBoxLayout(Marker_seite);
    Marker_liste = record_view(Marker_seite, "Marker_liste", ListKind::Marker, MARKER_RECORD_ROW);
    v->addWidget(Marker_liste);
  }

  MarkerTrackSeite = new QWidget;
  MarkerTrackSeite->setObjectName("MarkerTrackSeite");
  page_control->addTab(MarkerTrackSeite, "Marker Tracks");
  // The Marker Tracks tab exists but is not shown in the tab bar.
  page_control->setTabVisible(page_control->indexOf(MarkerTrackSeite), false);
}

// The five wide rows take rows 0 to 4 and span columns 1 to 3. The two counter columns, nine lines
// each, fill rows 5 to 13. That is why the rule is placed at row 14, the edits at 15, the note at
// 16 and the stretching row at 17. Adding a line to any list means moving these fixed rows.
void THauptprogramm::build_info_page() {
  auto* grid = new QGridLayout(Info_Seite);
  grid->setHorizontalSpacing(14);
  grid->setVerticalSpacing(5);
  struct Line {
    const char* caption;
    const char* name;
  };
  // The long texts (file, formats) get whole rows; the counters sit in two
  // columns below them.
  const Line wide[] = {{"File:", "File_name"},
                       {"Project:", "Project_name"},
                       {"Version:", "EDL_version_label"},
                       {"Audio files online:", "Audiofiles_online"},
                       {"File formats:", "FileFormat_online"}};
  const Line left[] = {{"Sample rate:", "Sample_rate"},
                       {"Frame rate:", "Frame_rate"},
                       {"Project start:", "Project_start"},
                       {"Project end:", "Project_end"},
                       {"Marker:", "included_marker"},
                       {"Automation:", "Automation_data"},
                       {"Tracks:", "Tracks"},
                       {"Clips:", "Clips"},
                       {"UPC/EAN:", "UpcEan"}};
  const Line right[] = {{"Files offline:", "Files_offline"},
                        {"Other sample rate:", "Files_div_Samplerate"},
                        {"Hard cuts:", "Hard_cuts"},
                        {"Fade ins:", "Fade_ins"},
                        {"Fade outs:", "Fade_outs"},
                        {"Oversized fades:", "Oversized_Fades"},
                        {"Max. clip gain:", "MaxClipGainLabel"},
                        {"Max. automation gain:", "MaxAutomationGainLabel"},
                        {"Project size:", "Project_Size"}};
  int r = 0;
  for (const Line& l : wide) {
    grid->addWidget(new QLabel(l.caption, Info_Seite), r, 0, Qt::AlignRight);
    QLabel* value = value_label(Info_Seite, l.name);
    value->setMinimumWidth(1);  // a long path is cut, it does not widen the window
    grid->addWidget(value, r, 1, 1, 3);
    ++r;
  }
  // top is 5 here, so the left and right counters start on the same row and line up pair by pair.
  const int top = r;
  for (const Line& l : left) {
    grid->addWidget(new QLabel(l.caption, Info_Seite), r, 0, Qt::AlignRight);
    grid->addWidget(value_label(Info_Seite, l.name), r, 1);
    ++r;
  }
  r = top;
  for (const Line& l : right) {
    grid->addWidget(new QLabel(l.caption, Info_Seite), r, 2, Qt::AlignRight);
    grid->addWidget(value_label(Info_Seite, l.name), r, 3);
    ++r;
  }

  auto* rule = new QFrame(Info_Seite);
  rule->setFrameShape(QFrame::HLine);
  rule->setFrameShadow(QFrame::Sunken);
  grid->addWidget(rule, 14, 0, 1, 4);

  auto* edits = new QHBoxLayout;
  edits->addWidget(new QLabel("Project offset:", Info_Seite));
  edits->addSpacing(6);
  VorzeichenOffset = new QLabel("+", Info_Seite);
  VorzeichenOffset->setObjectName("VorzeichenOffset");
  edits->addWidget(VorzeichenOffset);
  ProjectOffset = new QLineEdit(Info_Seite);
  ProjectOffset->setObjectName("ProjectOffset");
  // The mask takes eight digits in four pairs with '_' as the blank. Together with the three
  // colons that makes 11 characters, which matches the maximum length.
  ProjectOffset->setInputMask("99:99:99:99;_");
  ProjectOffset->setMaxLength(11);
  ProjectOffset->setToolTip("set the project offset");
  ProjectOffset->setFixedWidth(110);
  edits->addWidget(ProjectOffset);
  edits->addSpacing(18);
  edits->addWidget(new QLabel("Set Project Start:", Info_Seite));
  SessionStart = new QLineEdit(Info_Seite);
  SessionStart->setObjectName("SessionStart");
  SessionStart->setInputMask("99:99:99:99;_");
  SessionStart->setMaxLength(11);
  SessionStart->setToolTip("set the Session start in PT, AES31, OpenTL");
  SessionStart->setFixedWidth(110);
  edits->addWidget(SessionStart);
  edits->addSpacing(18);
  SelectBitRate = new QComboBox(Info_Seite);
  SelectBitRate->setObjectName("SelectBitRate");
  SelectBitRate->setEditable(true);
  // The combo is editable. The prompt is set as edit text, not as an item, so currentText returns
  // the prompt until 16 or 24 is chosen or typed.
  SelectBitRate->addItems({"16", "24"});
  SelectBitRate->setEditText("set bit rate");
  SelectBitRate->setToolTip("set the Project Bit rate for ProTools 5 etc.");
  SelectBitRate->setMinimumWidth(110);
  edits->addWidget(SelectBitRate);
  edits->addStretch(1);
  grid->addLayout(edits, 15, 0, 1, 4);
  auto* note = new QLabel("only for Formats with explicit Project/Session start offset", Info_Seite);
  note->setEnabled(false);
  grid->addWidget(note, 16, 0, 1, 4, Qt::AlignRight);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  grid->setRowStretch(17, 1);

  // Both timecodes start at zero, the same value session_reset writes back.
  for (QLineEdit* e : {ProjectOffset, SessionStart}) e->setText("00:00:00:00");
}

// The three panels and the progress bar are children of the bar placed by hand. Their first
// places, 0, 160 and 280, come from summing the widths. With mouse tracking and the window as
// event filter, the window also sees mouse moves over the bar and its panels.
void THauptprogramm::build_status_bar() {
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setSizeGripEnabled(false);
  StatusBar1->setFixedHeight(22);
  StatusBar1->setMouseTracking(true);
  StatusBar1->installEventFilter(this);
  const char* texts[3] = {"drag & drop your sessions.", "  ready  ", "Hello :-)"};
  const int widths[3] = {160, 120, 150};
  int x = 0;
  for (int i = 0; i < 3; ++i) {
    // The panels are placed by the resize rule, not by the bar's layout.
    panels_[i] = new QLabel(texts[i], StatusBar1);
    panels_[i]->setObjectName(QString("StatusPanel%1").arg(i));
    panels_[i]->setFrameShape(QFrame::StyledPanel);
    panels_[i]->setFrameShadow(QFrame::Sunken);
    panels_[i]->setContentsMargins(4, 0, 4, 0);
    panels_[i]->setGeometry(x, 1, widths[i], 21);
    panels_[i]->setMouseTracking(true);
    panels_[i]->installEventFilter(this);
    x += widths[i];
  }
  progress_ = new QProgressBar(StatusBar1);
  progress_->setObjectName("ProgressBar1");
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(true);
  setStatusBar(StatusBar1);
}

// A native menu bar (one drawn by the platform outside the window) or no menu bar adds no height.
// Otherwise the bar's size hint height is returned, so the client area keeps the face's size.
int THauptprogramm::menu_height() const {
  QMenuBar* mb = menuBar();
  if (!mb || mb->isNativeMenuBar()) return 0;
  return mb->sizeHint().height();
}

// The limits are cleared first because resize is clamped to the current minimum and maximum: a
// window fixed by the simple face could not grow otherwise. For example, height 400 with a
// 24-pixel menu gives 424. A fixed face pins both limits to that size; a sizeable one sets only
// the detail minimum and leaves the maximum open.
void THauptprogramm::set_face_size(int width, int height, bool fixed) {
  const int h = height + menu_height();
  if (fixed) {
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(width, h);
    setFixedSize(width, h);
  } else {
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(width, h);
    setMinimumSize(DETAIL_VIEW_MINIMUM.width, DETAIL_VIEW_MINIMUM.height + menu_height());
  }
}

// The switch depends only on whether SimplePanel is hidden, so callers that want the simple face
// hide it first.
void THauptprogramm::ChangeToSimpleGUIClick(QObject*) {
  // Decided by SimplePanel alone: under the done mark both faces are hidden
  // and the switch brings the simple face.
  if (!SimplePanel->isHidden()) {
    // To the detail view: a sizeable window with its own minimum.
    page_control->setVisible(true);
    page_control->setEnabled(true);
    SimplePanel->hide();
    // The logo keeps the width the simple face gave it.
    set_face_size(DETAIL_VIEW.width, DETAIL_VIEW.height, false);
  } else {
    // To the simple face: a window of fixed size; the save row shows only
    // with a loaded session.
    if (QAction* a = Action("ChangeTheGUI")) a->setVisible(false);
    // The maximized and full-screen states are dropped so the fixed size applies to a normal
    // window.
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    bk_Logo->setFixedWidth(LOGO_WIDTH_SIMPLE);
    // Any non-zero EDL_IS_LOADED counts as loaded and picks the taller panel and face with the
    // save row.
    const bool loaded = model::EDL_IS_LOADED != 0;
    SimplePanel->setFixedSize(SIMPLE_PANEL_WIDTH,
                              loaded ? SIMPLE_PANEL_LOADED_HEIGHT : SIMPLE_PANEL_EMPTY_HEIGHT);
    SimplePanel->show();
    page_control->hide();
    const FaceSize s = loaded ? SIMPLE_FACE_LOADED : SIMPLE_FACE_EMPTY;
    set_face_size(s.width, s.height, true);
  }
}

// Sets the panel and the window to the loaded sizes whichever face is showing.
void THauptprogramm::ShowSaveRow() {
  SimplePanel->setFixedSize(SIMPLE_PANEL_WIDTH, SIMPLE_PANEL_LOADED_HEIGHT);
  set_face_size(SIMPLE_FACE_LOADED.width, SIMPLE_FACE_LOADED.height, true);
}

// Places the panels edge to edge from the widths STATUS_LAYOUT gives for the window's width: panel
// 1 starts at panel0 and panel 2 at panel0 + panel1, so 160, 120 and 150 give 0, 160 and 280. The
// progress bar is raised so it stays above any panel it overlaps.
void THauptprogramm::FormResize() {
  if (!StatusBar1) return;
  const StatusLayout s = STATUS_LAYOUT(width());
  const int h = StatusBar1->height();
  panels_[0]->setGeometry(0, 1, s.panel0, h - 1);
  panels_[1]->setGeometry(s.panel0, 1, s.panel1, h - 1);
  panels_[2]->setGeometry(s.panel0 + s.panel1, 1, s.panel2, h - 1);
  progress_->setGeometry(s.progress_left, 3, s.progress_width, h - 3);
  progress_->raise();
}

// The base handler runs first, and then the status bar is laid out for the new width.
void THauptprogramm::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  guard(this, [this] { FormResize(); });
}

// Only entries with a hover picture swap pictures; image_leave below puts the idle picture back
// for the same entries.
void THauptprogramm::image_enter(const std::string& name) {
  guard(Image(name), [&] {
    const FaceImage* fi = FIND_FACE_IMAGE(name);
    if (fi && *fi->hover) Image(name)->show_picture(fi->hover);
  });
}

void THauptprogramm::image_leave(const std::string& name) {
  guard(Image(name), [&] {
    const FaceImage* fi = FIND_FACE_IMAGE(name);
    if (fi && *fi->hover) Image(name)->show_picture(fi->idle);
  });
}

// Passing true hides the simple panel and shows the mark; passing false does the reverse. The
// detail pages are hidden in both cases.
void THauptprogramm::CHECKEDLOGO(bool shown) {
  page_control->hide();
  SimplePanel->setVisible(!shown);
  WorkStatus->setVisible(shown);
}

// A click does something only while the done mark is on screen.
void THauptprogramm::FormClick(QObject*) {
  if (!WorkStatus->isVisible()) return;
  LEAVE_CHECKEDLOGO();
}

// Returns at once when the mark is already hidden, so a repeated call does not switch faces again.
void THauptprogramm::LEAVE_CHECKEDLOGO() {
  if (WorkStatus->isHidden()) return;
  // The mark goes before the switch, which then finds both faces hidden
  // and brings the simple face back: the detail view never opens under it.
  WorkStatus->hide();
  page_control->hide();
  SimplePanel->hide();
  ChangeToSimpleGUIClick();
}

// A left click anywhere on the window, while the mark shows, goes through the command runner to
// FormClick.
void THauptprogramm::mousePressEvent(QMouseEvent* e) {
  QMainWindow::mousePressEvent(e);
  if (e->button() == Qt::LeftButton && WorkStatus && WorkStatus->isVisible())
    run_command("FormClick", this);
}

// ChangeTheGUI is made visible before the popup opens, and the switch to the simple face hides it
// again. popup() opens the menu at the given screen position without waiting for a choice.
void THauptprogramm::InfoGUIMouseDown(const QPoint& global_pos) {
  guard(InfoGUI, [&] {
    QAction* item = Action("ChangeTheGUI");
    if (item) item->setVisible(true);
    if (QMenu* menu = Popup("PopupChangeTheGUI")) menu->popup(global_pos);
  });
}

// The start, end, offset and session timecodes go back to zero, and ShowFiles1 is disabled; Image
// must find ShowFiles1. SimplePanel is hidden so the switch brings the simple face whichever face
// was showing.
void THauptprogramm::session_reset() {
  for (const char* name : {"Project_start", "Project_end"})
    if (auto* l = findChild<QLabel*>(name)) l->setText("00:00:00:00");
  ProjectOffset->setText("00:00:00:00");
  SessionStart->setText("00:00:00:00");
  Image("ShowFiles1")->setEnabled(false);
  // A new session starts in the simple face, without the done mark of a
  // save made before.
  WorkStatus->hide();
  SimplePanel->hide();
  ChangeToSimpleGUIClick(this);
}

// The page is named by object name, such as "Track_seite"; an unknown name leaves the current page
// unchanged.
void THauptprogramm::ShowPage(const std::string& page) {
  if (auto* w = page_control->findChild<QWidget*>(QString::fromStdString(page)))
    page_control->setCurrentWidget(w);
}

// Returns nullptr for names not in images_, and several callers here use the result without
// checking it.
ImageButton* THauptprogramm::Image(const std::string& name) const {
  auto it = images_.find(name);
  return it == images_.end() ? nullptr : it->second;
}

}  // namespace app

namespace app {

// The faces are built before the menus, buttons and handlers, so the widgets already exist when
// those later steps run. FormResize at the end lays out the status bar for the window's current
// width.
void THauptprogramm::FormCreate() {
  build_faces();
  build_menus();
  connect_buttons();
  register_handlers();
  controls_ = make_window_controls(*this);
  set_window_controls(controls_.get());
  // The three dialogs are owned by the window: one to open, one to save and one to pick a
  // directory. All three use Qt's own dialog rather than the platform's.
  OPEN_DIALOG = new QFileDialog(this);
  OPEN_DIALOG->setObjectName("OPEN_DIALOG");
  Save_Dialog = new QFileDialog(this);
  Save_Dialog->setObjectName("Save_Dialog");
  Save_Dialog->setAcceptMode(QFileDialog::AcceptSave);
  SelectDirectoryDialog1 = new QFileDialog(this);
  SelectDirectoryDialog1->setObjectName("SelectDirectoryDialog1");
  SelectDirectoryDialog1->setFileMode(QFileDialog::Directory);
  for (QFileDialog* d : {OPEN_DIALOG, Save_Dialog, SelectDirectoryDialog1})
    d->setOption(QFileDialog::DontUseNativeDialog, true);
  setAcceptDrops(true);
  // The window's key handler sees every key of its widgets first.
  qApp->installEventFilter(this);
  // The detail view's lists, Info page and File page commands.
  WIRE_DETAIL_VIEW(*this);
  WIRE_INFO_PAGE(*this);
  FormResize();
}

}  // namespace app
