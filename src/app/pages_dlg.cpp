// The options dialog TPagesDlg: built from OPTION_CONTROL_DEFS(), drawn
// from the control state of options_logic.h, user actions forwarded to its
// handlers (see pages_dlg.h).
#include "app/pages_dlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/core/options.h"
#include "app/core/options_logic.h"
#include "app/core/window_fill.h"
#include "app/hauptprogramm.h"
#include "model/konstanten.h"
#include "model/ui_port.h"

namespace app {

namespace {

// There are two overloads, so both std::string and char* fields of the definitions convert; the
// char* one reads UTF-8.
QString q(const std::string& s) { return QString::fromStdString(s); }
QString q(const char* s) { return QString::fromUtf8(s); }

// Where the group boxes of the save tab sit: column, row.
struct GroupPlace {
  const char* name;
  int column, row;
};
// build looks a group box up here by its name, and only when the Save_Options tab made a grid. A
// group not listed here is added below the others on its tab.
const GroupPlace SAVE_GROUPS[] = {{"rename_box", 0, 0},       {"SelectExtension_box", 0, 1},
                                  {"ExportAudio_box", 0, 2},  {"AutoFade_GroupBox1", 1, 0},
                                  {"MarkerGroupBox1", 1, 1},  {"FilesGroupBox2", 1, 2},
                                  {"AutomationGroupBox1", 2, 0}, {"TrackExportGroupBox", 2, 1}};

// Runs a handler of the dialog; what it throws is shown, the dialog stays.
template <typename F>
void guarded(F&& f) {
  // A Cancelled ends the handler without a message, and any other std::exception becomes an error
  // box. Exceptions of other types are not caught here, and the caller goes on after both caught
  // cases.
  try {
    f();
  } catch (const model::Cancelled&) {
  } catch (const std::exception& e) {
    model::ui().ask(model::MsgKind::Error, e.what(), "Options");
  }
}

}  // namespace

TPagesDlg::TPagesDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("PagesDlg");
  setWindowTitle("Preferences");
  setModal(true);
  // No border icons: only OK and Cancel (and Esc, Return) close it.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  QFont f = font();
  // The font is made 2 points smaller only when its point size is above 4. A font set in pixels
  // reports -1 and is left as it is.
  if (f.pointSizeF() > 4) f.setPointSizeF(f.pointSizeF() - 2);
  setFont(f);
  // The core's FormCreate runs before the widgets are built. The view callbacks and the controls
  // pointer are registered only after that, so a redraw they trigger finds every control.
  pagesdlg::FormCreate();
  build();
  SET_OPTION_DIALOG_VIEW([this] { redraw(); });
  SET_OPTION_VIEW([this] { redraw(); });
  set_option_dialog_controls(&CORE_OPTION_DIALOG_CONTROLS());
  // The Options1Click handler is registered only if the main window already exists when this
  // dialog is built.
  if (HAUPTPROGRAMM) {
    HAUPTPROGRAMM->set_handler("Options1Click", [this](QObject*) { Options1Click(); });
  }
  redraw();
}

TPagesDlg::~TPagesDlg() {
  // The children outlive this part of the dialog: their focus and change
  // signals must not reach it any more.
  for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
  // The unregistering mirrors the constructor, so the core never calls redraw on a destroyed
  // dialog.
  SET_OPTION_DIALOG_VIEW(nullptr);
  SET_OPTION_VIEW(nullptr);
  set_option_dialog_controls(nullptr);
}

void TPagesDlg::build() {
  auto* root = new QVBoxLayout(this);
  OptionPanel = new QTabWidget(this);
  OptionPanel->setObjectName("OptionPanel");
  root->addWidget(OptionPanel, 1);

  std::map<std::string, QVBoxLayout*> tab_layouts;
  std::map<std::string, QVBoxLayout*> group_layouts;
  QGridLayout* save_grid = nullptr;
  // Each name in OPTION_TAB_NAMES gets one page, in that order. Every tab except OPT_GENERAL,
  // Load_Options and Save_Options gets a bold heading, and Save_Options gets a grid for its
  // groups.
  for (const char* t : OPTION_TAB_NAMES) {
    auto* page = new QWidget;
    page->setObjectName(t);
    tabs_[t] = page;
    auto* v = new QVBoxLayout(page);
    tab_layouts[t] = v;
    const std::string name = t;
    if (name != "OPT_GENERAL" && name != "Load_Options" && name != "Save_Options") {
      auto* heading = new QLabel("Save options", page);
      heading->setObjectName(q(name + "_heading"));
      // Only the Samplitude tab's heading stands in a red frame.
      heading->setStyleSheet(name == "Opt_Samplitude1"
                                 ? "QLabel { border: 2px solid #d01010; padding: 3px; font-weight: bold; }"
                                 : "QLabel { padding: 3px; font-weight: bold; }");
      v->addWidget(heading);
    }
    if (name == "Save_Options") {
      save_grid = new QGridLayout;
      v->addLayout(save_grid, 1);
    }
    OptionPanel->addTab(page, q(OPTION_TAB_CAPTION(t)));
  }

  // A control's group and tab are looked up with operator[], so a group's definition must come
  // before the controls that name it.
  for (const OptionControlDef& d : OPTION_CONTROL_DEFS()) {
    QWidget* page = tabs_[d.tab];
    if (d.kind == CtlKind::Group) {
      auto* box = new QGroupBox(q(d.caption), page);
      box->setObjectName(d.name);
      auto* v = new QVBoxLayout(box);
      v->setSpacing(2);
      group_layouts[d.name] = v;
      controls_[d.name] = box;
      // A group named in SAVE_GROUPS goes into the save grid at its cell; any other group is
      // appended to its tab's column.
      bool placed = false;
      for (const GroupPlace& g : SAVE_GROUPS)
        if (save_grid && std::string(g.name) == d.name) {
          save_grid->addWidget(box, g.row, g.column);
          placed = true;
        }
      if (!placed) tab_layouts[d.tab]->addWidget(box);
      continue;
    }
    // An empty group name places the control directly on its tab page.
    QWidget* parent = *d.group ? controls_[d.group] : page;
    QWidget* w = nullptr;
    QLabel* side = nullptr;
    switch (d.kind) {
      case CtlKind::Check:
        w = new QCheckBox(q(d.caption), parent);
        break;
      case CtlKind::Radio: {
        auto* r = new QRadioButton(q(d.caption), parent);
        // The state decides which radio of a group is checked, and "none
        // checked" must be drawable.
        r->setAutoExclusive(false);
        w = r;
        break;
      }
      case CtlKind::Edit: {
        auto* e = new QLineEdit(q(d.caption), parent);
        // A max_length of 0 means no limit. The digits validator also accepts empty text. Lengths
        // 1 to 4 get a 60 px edit; every other length, including 0, gets 240 px.
        if (d.max_length) e->setMaxLength(d.max_length);
        if (d.digits_only) e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
        e->setMaximumWidth(d.max_length && d.max_length <= 4 ? 60 : 240);
        w = e;
        break;
      }
      case CtlKind::Label:
        w = new QLabel(q(d.caption), parent);
        break;
      case CtlKind::TrackBar: {
        auto* s = new QSlider(Qt::Horizontal, parent);
        // For a trackbar, max_length is the top of the range. A maximum of 24 gives ticks and page
        // steps of 6 (0, 6, 12, 18, 24); any other maximum uses 5.
        s->setRange(0, d.max_length);
        s->setTickPosition(QSlider::TicksBelow);
        s->setTickInterval(d.max_length == 24 ? 6 : 5);
        s->setPageStep(d.max_length == 24 ? 6 : 5);
        w = s;
        break;
      }
      case CtlKind::Group:
        break;
    }
    // Every control that is not a group gets its name and an entry in controls_, plus a tooltip
    // when its hint is not empty.
    w->setObjectName(d.name);
    if (*d.hint) w->setToolTip(q(d.hint));
    controls_[d.name] = w;
    QBoxLayout* into = *d.group ? static_cast<QBoxLayout*>(group_layouts[d.group])
                                : static_cast<QBoxLayout*>(tab_layouts[d.tab]);
    // A control with a side label shares a row with it. The label comes after the AUTO_FADE_TIME
    // edit and before every other control, and the stretch keeps the pair at the left.
    if (*d.label) {
      auto* row = new QHBoxLayout;
      side = new QLabel(q(d.label), parent);
      side->setObjectName(q(std::string(d.name) + "_label"));
      side_labels_[d.name] = side;
      if (std::string(d.name) == "AUTO_FADE_TIME") {
        row->addWidget(w);
        row->addWidget(side);
      } else {
        row->addWidget(side);
        row->addWidget(w);
      }
      row->addStretch(1);
      into->addLayout(row);
    } else if (std::string(d.name) == "SaveStatus") {
      root->addWidget(w);
    } else {
      into->addWidget(w);
    }
    wire(d.name, w);
  }
  // The trailing stretches push each tab's and each group's controls to the top.
  for (auto& [tab, layout] : tab_layouts) layout->addStretch(1);
  for (auto& [group, layout] : group_layouts) layout->addStretch(1);

  auto* buttons = new QHBoxLayout;
  OPTION_RESET = new QPushButton("Reset all", this);
  OPTION_RESET->setObjectName("OPTION_RESET");
  OPTION_RESET->setToolTip("set all options to the default settings");
  HelpBtn = new QPushButton("&Help", this);
  HelpBtn->setObjectName("HelpBtn");
  OKBtn = new QPushButton("OK", this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  buttons->addWidget(OPTION_RESET);
  buttons->addStretch(1);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  buttons->addWidget(HelpBtn);
  root->addLayout(buttons);
  // OK and Cancel go through the overridden accept and reject, so the core handlers run before the
  // dialog closes.
  connect(OKBtn, &QPushButton::clicked, this, &TPagesDlg::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &TPagesDlg::reject);
  connect(OPTION_RESET, &QPushButton::clicked, this, [this] { reset_clicked(); });
  // Help triggers the main window's Help2 action; it does nothing if the main window or that
  // action is missing.
  connect(HelpBtn, &QPushButton::clicked, this, [] {
    if (HAUPTPROGRAMM)
      if (QAction* a = HAUPTPROGRAMM->Action("Help2")) a->trigger();
  });
  // A tab the user brings to the front is recorded as the front tab. Changes made while redraw
  // draws are ignored, because redraw sets the current tab from that same state.
  connect(OptionPanel, &QTabWidget::currentChanged, this, [this](int i) {
    if (drawing_) return;
    if (QWidget* page = OptionPanel->widget(i)) SET_FRONT_TAB(page->objectName().toStdString());
  });
}

// Check boxes, radios, edits and sliders are connected to the core's setters; labels get no
// handler.
void TPagesDlg::wire(const std::string& name, QWidget* w) {
  if (auto* r = qobject_cast<QRadioButton*>(w)) {
    // A click on a radio always checks it.
    connect(r, &QRadioButton::clicked, this, [this, name] {
      guarded([&] { SET_CHECKED(name, true); });
      redraw();
    });
  } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
    connect(c, &QCheckBox::clicked, this, [this, name](bool on) {
      guarded([&] { SET_CHECKED(name, on); });
      redraw();
    });
  } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
    // For the separator edit, the core's handler may return a message. The edit is reselected so
    // the next key replaces the text, and the message box opens from the event loop after this
    // slot has returned.
    if (name == "SeparateSignCSV") {
      e->installEventFilter(this);
      connect(e, &QLineEdit::textEdited, this, [this, e](const QString& text) {
        std::string message;
        guarded([&] { message = pagesdlg::SeparateSignCSVChange(text.toStdString()); });
        redraw();
        e->selectAll();
        if (!message.empty())
          QTimer::singleShot(0, this, [message] { model::ui().ask(model::MsgKind::Notice, message, "Options"); });
      });
    } else {
      // Other edits write their text into the state on every edit, without a redraw.
      // AUTO_FADE_TIME is also checked when editing finishes, on Return or when focus leaves.
      connect(e, &QLineEdit::textEdited, this, [name](const QString& text) { SET_TEXT(name, text.toStdString()); });
      if (name == "AUTO_FADE_TIME") connect(e, &QLineEdit::editingFinished, this, [this] { fade_time_left(); });
    }
  } else if (auto* s = qobject_cast<QSlider*>(w)) {
    // redraw blocks the slider's signals; drawing_ is a second guard, so only the user's moves
    // reach the state.
    connect(s, &QSlider::valueChanged, this, [this, name](int v) {
      if (drawing_) return;
      SET_POSITION(name, v);
    });
  }
}

void TPagesDlg::fade_time_left() {
  auto* e = static_cast<QLineEdit*>(controls_["AUTO_FADE_TIME"]);
  // Whether Cancel holds the focus is read at the moment editing finishes, and passed with the
  // text to the core handler.
  const bool cancel_focused = QApplication::focusWidget() == CancelBtn;
  bool show = false;
  guarded([&] { show = pagesdlg::AUTO_FADE_TIMEExit(e->text().toStdString(), cancel_focused); });
  redraw();
  if (!show) return;
  // The box comes after this slot has returned, so it does not run inside
  // the focus change that called it.
  QTimer::singleShot(0, this, [e] {
    e->setFocus();
    model::ui().ask(model::MsgKind::Warning, FADE_TIME_MESSAGE, "Options");
  });
}

void TPagesDlg::reset_clicked() {
  // Any answer but Yes leaves the options as they are.
  if (model::ui().ask(model::MsgKind::WarningQuestion, RESET_QUESTION, "Options") != model::Answer::Yes) return;
  guarded([] { pagesdlg::OPTION_RESETClick(); });
  redraw();
}

// find is used rather than operator[], so an unknown name gives nullptr and adds no entry.
QWidget* TPagesDlg::control(const std::string& name) const {
  auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : it->second;
}

QWidget* TPagesDlg::tab(const std::string& name) const {
  auto it = tabs_.find(name);
  return it == tabs_.end() ? nullptr : it->second;
}

int TPagesDlg::OptionResult() const { return pagesdlg::OptionResult(); }

// drawing_ makes nested calls return at once, such as one from a view callback the core fires
// while the controls are set. Each control's signals are blocked while it is set, so drawing does
// not call the handlers back.
void TPagesDlg::redraw() {
  if (drawing_) return;
  drawing_ = true;
  for (const OptionControlDef& d : OPTION_CONTROL_DEFS()) {
    QWidget* w = control(d.name);
    if (!w) continue;
    const QSignalBlocker block(w);
    w->setEnabled(OPT_ENABLED(d.name));
    w->setHidden(!OPT_VISIBLE(d.name));
    // A side label is enabled and shown exactly as its control is.
    auto it = side_labels_.find(d.name);
    if (it != side_labels_.end()) {
      it->second->setEnabled(OPT_ENABLED(d.name));
      it->second->setHidden(!OPT_VISIBLE(d.name));
    }
    // QAbstractButton covers both check boxes and radios.
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      b->setChecked(OPT_CHECKED(d.name));
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
      const QString t = q(OPT_TEXT(d.name));
      // An edit is set only when its text differs, so a redraw during typing leaves the cursor in
      // place.
      if (e->text() != t) e->setText(t);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
      l->setText(q(OPT_TEXT(d.name)));
    } else if (auto* s = qobject_cast<QSlider*>(w)) {
      s->setValue(OPT_POSITION(d.name));
    }
  }
  {
    const QSignalBlocker block(OptionPanel);
    // The tab widget's signals are blocked, so setting visibility and the front tab does not write
    // the front tab back. An unknown front-tab name leaves the current tab unchanged.
    for (const auto& [name, page] : tabs_) OptionPanel->setTabVisible(OptionPanel->indexOf(page), OPT_TAB_VISIBLE(name));
    if (QWidget* front = tab(OPT_FRONT_TAB())) OptionPanel->setCurrentWidget(front);
  }
  setEnabled(OPT_ENABLED("PagesDlg"));
  // The main window's box mirrors the LookInSubFoldersToo option; its signals are blocked so its
  // own handler does not fire.
  if (HAUPTPROGRAMM && HAUPTPROGRAMM->LookInSubFoldersToo) {
    const QSignalBlocker block(HAUPTPROGRAMM->LookInSubFoldersToo);
    HAUPTPROGRAMM->LookInSubFoldersToo->setChecked(OPTION_CONTROLS().LookInSubFoldersToo);
  }
  drawing_ = false;
}

void TPagesDlg::showEvent(QShowEvent* e) {
  // The core's show and activate handlers run before the dialog appears; if they throw, the error
  // is shown and the dialog still opens.
  guarded([] {
    pagesdlg::FormShow();
    pagesdlg::FormActivate();
  });
  redraw();
  QDialog::showEvent(e);
}

void TPagesDlg::SeparateSignCSVClick() {
  if (auto* edit = qobject_cast<QLineEdit*>(control("SeparateSignCSV"))) edit->selectAll();
}

bool TPagesDlg::eventFilter(QObject* watched, QEvent* e) {
  // After the edit has placed its cursor for the click.
  if (watched == control("SeparateSignCSV") && e->type() == QEvent::MouseButtonRelease)
    QTimer::singleShot(0, this, [this] { SeparateSignCSVClick(); });
  return QDialog::eventFilter(watched, e);
}

void TPagesDlg::accept() {
  // guarded catches std::exception, so the dialog still closes after a failing OK handler.
  guarded([] { pagesdlg::OKBtnClick(); });
  redraw();
  QDialog::accept();
}

void TPagesDlg::reject() {
  // Cancel, Esc and the window's close all come here: the boxes and the
  // fade-time text are restored before the dialog hides.
  guarded([] { pagesdlg::CancelBtnClick(); });
  redraw();
  QDialog::reject();
}

int TPagesDlg::RUN_WITH_TABS(const OptionTabSet& set, const std::string& caption, const std::string& save_status) {
  if (!caption.empty()) setWindowTitle(q(caption));
  // The tab set is applied before exec and undone after it, so the return value is read after the
  // tabs are hidden again.
  APPLY_TAB_SET(set);
  if (!save_status.empty()) {
    // Shown after the activation wrote its own summary.
    QTimer::singleShot(0, this, [save_status] { SET_TEXT("SaveStatus", save_status); });
  }
  exec();
  UNDO_TAB_SET(set);
  return OptionResult();
}

void TPagesDlg::Options1Click() {
  // The caption stays as the last command left it.
  for (const char* t : OPTION_TAB_NAMES) SET_TAB_VISIBLE(t, true);
  SET_FRONT_TAB("OPT_GENERAL");
  exec();
  for (const char* t : OPTION_TAB_NAMES) SET_TAB_VISIBLE(t, false);
}

}  // namespace app
