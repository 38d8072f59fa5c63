// The main window's command dispatch: the menus and popups built from the
// dispatch table, the image buttons' clicks, the key handler with the
// cancel key, dropped files, and the one command runner with its exception
// guard.
//
// Globals: BreakFlag, CANCEL_REQUESTED, DRAGNDROP and EDL_IS_LOADED
// (written), SHOWERRORMESSAGES (read).
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextEdit>
#include <QUrl>
#include <exception>

#include "app/app_start.h"
#include "app/core/dispatch_table.h"
#include "app/log_window.h"
#include "app/hauptprogramm.h"
#include "app/hauptprogramm_parts.h"
#include "app/image_button.h"
#include "model/konstanten.h"
#include "model/ui_port.h"

namespace app {

void THauptprogramm::build_menus() {
  std::map<std::string, QMenu*> menus;
  for (const DispatchRow& row : DISPATCH_TABLE()) {
    if (row.entry == Entry::Menu) {
      QMenu* m = menuBar()->addMenu(QString::fromUtf8(row.caption));
      m->setObjectName(row.name);
      m->setToolTip(QString::fromUtf8(row.hint));
      m->setToolTipsVisible(true);
      menus[row.name] = m;
      continue;
    }
    if (row.entry != Entry::MenuItem && row.entry != Entry::PopupItem) continue;
    QMenu* parent = nullptr;
    if (row.entry == Entry::MenuItem) {
      parent = menus[row.parent];
    } else {
      QMenu*& popup = popups_[row.parent];
      if (!popup) {
        popup = new QMenu(this);
        popup->setObjectName(row.parent);
      }
      parent = popup;
    }
    QAction* a = parent->addAction(QString::fromUtf8(row.caption));
    a->setObjectName(row.name);
    if (*row.shortcut) a->setShortcut(QKeySequence(QString::fromUtf8(row.shortcut), QKeySequence::PortableText));
    a->setToolTip(QString::fromUtf8(*row.hint ? row.hint : row.caption));
    a->setEnabled(row.enabled);
    a->setVisible(row.visible);
    actions_[row.name] = a;
    const std::string handler = row.handler;
    if (!handler.empty())
      connect(a, &QAction::triggered, this, [this, handler, a] { run_command(handler, a); });
  }

  // Image buttons: hints, start state and their click handlers.
  for (const DispatchRow& row : DISPATCH_TABLE()) {
    if (row.entry != Entry::ImageButton) continue;
    ImageButton* img = Image(row.name);
    if (!img) continue;
    if (*row.hint) img->setToolTip(QString::fromUtf8(row.hint));
    img->setEnabled(row.enabled);
    const std::string handler = row.handler;
    connect(img, &ImageButton::clicked, this, [this, handler, img] { run_command(handler, img); });
  }
}

void THauptprogramm::connect_buttons() {
  // The offline search buttons of the File page start commands like the
  // menus do.
  for (const DispatchRow& row : DISPATCH_TABLE()) {
    if (row.entry != Entry::Button) continue;
    auto* b = findChild<QPushButton*>(row.name);
    if (!b) continue;
    const std::string handler = row.handler;
    connect(b, &QPushButton::clicked, this, [this, handler, b] { run_command(handler, b); });
  }
}

void THauptprogramm::register_handlers() {
  // Forwarding handlers: an image button or popup item that runs a command
  // of the main menu calls it directly, passing its own sender on.
  for (const DispatchRow& row : DISPATCH_TABLE()) {
    const std::string handler = row.handler, runs = row.runs;
    if (handler.empty() || runs.empty() || handler == runs) continue;
    if (runs.rfind("popup:", 0) == 0) {
      const std::string popup = runs.substr(6);
      handlers_[handler] = [this, popup](QObject*) { popup_at_mouse(popup); };
    } else if (runs.find(':') == std::string::npos && runs != "cancel") {
      handlers_[handler] = [this, runs](QObject* s) { call(runs, s); };
    }
  }
  register_pending_handlers(*this);

  // This window's own commands.
  handlers_["ChangeToSimpleGUIClick"] = [this](QObject* s) { ChangeToSimpleGUIClick(s); };
  handlers_["FormClick"] = [this](QObject* s) { FormClick(s); };
  handlers_["Help2Click"] = [this](QObject* s) { Help2Click(s); };
  handlers_["aboutPrgClick"] = [this](QObject* s) { aboutPrgClick(s); };
  handlers_["bk_LogoClick"] = [this](QObject* s) { bk_LogoClick(s); };
  handlers_["BWF_VIEW1Click"] = [this](QObject* s) { BWF_VIEW1Click(s); };
  handlers_["AudioFileSplitter1Click"] = [this](QObject* s) { AudioFileSplitter1Click(s); };
  handlers_["LogExportKey"] = [this](QObject* s) { LogExportKey(s); };
  handlers_["Exit1Click"] = [this](QObject*) { ExitClick(); };
  handlers_["ExitAppClick"] = [this](QObject*) { ExitClick(); };
  handlers_["StatusBar1DblClick"] = [this](QObject* s) { call("showlog1Click", s); };
  handlers_["showlog1Click"] = [](QObject*) {
    if (LOGWINDOW) LOGWINDOW->FormShow();
  };
}

void THauptprogramm::set_handler(const std::string& handler, Handler fn) {
  handlers_[handler] = std::move(fn);
}

bool THauptprogramm::has_handler(const std::string& handler) const {
  return handlers_.count(handler) != 0;
}

void THauptprogramm::call(const std::string& handler, QObject* sender) {
  trace_.push_back(handler);
  auto it = handlers_.find(handler);
  if (it != handlers_.end() && it->second) it->second(sender);
}

void THauptprogramm::guard(QObject* sender, const std::function<void()>& fn) {
  try {
    fn();
  } catch (const model::Cancelled&) {
    // A cancel ends what it reached, quietly.
  } catch (const std::exception& e) {
    MyExceptionHandler(sender, e.what());
  } catch (...) {
    MyExceptionHandler(sender, "unknown error");
  }
}

void THauptprogramm::run_command(const std::string& handler, QObject* sender) {
  if (runner_.running()) {
    // A second command while one runs is ignored; help, about, the log
    // window and the links stay at hand and leave the runner's state alone.
    if (RUNS_DURING_COMMAND(handler)) guard(sender, [&] { call(handler, sender); });
    return;
  }
  runner_.run([&] {
    apply_enabled();
    call(handler, sender);
  });
}

bool THauptprogramm::RUN_COMMAND(const std::function<void()>& cmd) {
  return runner_.run([&] {
    apply_enabled();
    cmd();
  });
}

void THauptprogramm::SetWindowEnabled(bool on) {
  window_enabled_ = on;
  apply_enabled();
}

void THauptprogramm::apply_enabled() {
  // While a command runs the menus and the faces take no input, whatever
  // the command itself enabled; the commands' own calls still reach them.
  const bool on = window_enabled_ && !runner_.running();
  menuBar()->setEnabled(on);
  if (centralWidget()) centralWidget()->setEnabled(on);
}

void THauptprogramm::MyExceptionHandler(QObject*, const std::string& message) {
  if (model::SHOWERRORMESSAGES)
    model::ui().ask(model::MsgKind::Warning,
                    "Quarvelintor ERROR:\n\n\r" + message +
                        "\n\n\r(You can deactivate this messages in the options.)",
                    "Quarvelintor");
  else
    model::ui().ask(model::MsgKind::Error, message, "Quarvelintor");
}

void THauptprogramm::popup_at_mouse(const std::string& popup) {
  if (QMenu* m = Popup(popup)) m->popup(QCursor::pos());
}

void THauptprogramm::LogExportKey(QObject* sender) {
  // The log export then counts as a loaded session, so the next load asks
  // before it replaces it.
  model::EDL_IS_LOADED = 1;
  call("exportlogfile1Click", sender);
}

void THauptprogramm::StatusBar1MouseMove() {
  // A long step text can be read in full as the bar's hint.
  flush_panels();
  StatusBar1->setToolTip(panels_[0]->text());
}

void THauptprogramm::SimplePanelClick() {}

void THauptprogramm::ExitClick() {
  // Exit runs as a command itself, so the close waits for its own end and
  // asks nothing: the cancel question belongs to a long command that pumps.
  if (runner_.running())
    close_pending_ = true;
  else
    close();
}

void THauptprogramm::CancelKey() {
  // A key pressed during a command that has ended since: nothing to cancel.
  if (runner_.finishing()) return;
  if (model::ui().ask(model::MsgKind::WarningQuestion, "Do you want cancel loading?", "Break") !=
      model::Answer::Yes)
    return;
  model::BreakFlag = true;
  // Only a running command is unwound; with none, the flag alone is set.
  if (runner_.running()) model::CANCEL_REQUESTED = true;
}

namespace {

// Whether the focus is in a control that takes typed text.
bool TYPING_FOCUS() {
  QWidget* w = QApplication::focusWidget();
  if (!w) return false;
  if (auto* line = qobject_cast<QLineEdit*>(w)) return !line->isReadOnly();
  if (auto* text = qobject_cast<QPlainTextEdit*>(w)) return !text->isReadOnly();
  if (auto* rich = qobject_cast<QTextEdit*>(w)) return !rich->isReadOnly();
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) return !spin->isReadOnly();
  if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->isEditable();
  return false;
}

}  // namespace

bool THauptprogramm::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  const QKeyCombination pressed(modifiers & ~Qt::KeypadModifier, static_cast<Qt::Key>(key));
  for (const DispatchRow& row : DISPATCH_TABLE()) {
    if (row.entry != Entry::Key) continue;
    const QKeySequence seq(QString::fromUtf8(row.name), QKeySequence::PortableText);
    if (seq.isEmpty() || seq[0] != pressed) continue;
    const std::string runs = row.runs;
    if (runs == "cancel") {
      guard(this, [this] { CancelKey(); });
      return true;
    }
    if (runs.rfind("page:", 0) == 0) {
      // A letter typed into a field is text, not a page key.
      if (TYPING_FOCUS()) return false;
      // The page changes also while the simple face shows; the key goes on
      // to the focused control.
      guard(this, [&] { ShowPage(runs.substr(5)); });
      return false;
    }
    run_command(row.handler, this);
    return true;
  }
  return false;
}

void THauptprogramm::FormDropFiles(const QStringList& files) {
  // A drop while a command runs must not touch the running command's file.
  if (runner_.running() || files.isEmpty()) return;
  const std::string first = files.front().toStdString();
  model::DRAGNDROP = true;
  open_dialog_file_ = first;
  if (OPEN_DIALOG) OPEN_DIALOG->selectFile(files.front());
  raise();
  activateWindow();
  const std::string handler = DROP_HANDLER(first);
  if (handler.empty()) model::DRAGNDROP = false;
  else run_command(handler, this);  // the runner clears DRAGNDROP on every exit
  // The files not opened are named in the log window with why, after the
  // load (its new session empties the log's text).
  std::vector<std::string> names;
  for (const QString& f : files) names.push_back(f.toStdString());
  TellFilesNotOpened(FILES_NOT_OPENED(names));
}

void THauptprogramm::TellFilesNotOpened(const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  for (const std::string& line : lines) model::ui().log_text(line);
  if (LOGWINDOW) {
    LOGWINDOW->show();
    LOGWINDOW->raise();
  }
}

void THauptprogramm::dragEnterEvent(QDragEnterEvent* e) {
  // Only a drag whose first file the drop rule dispatches is taken, so the
  // cursor promises no load that never comes.
  const QList<QUrl> urls = e->mimeData()->urls();
  if (urls.isEmpty() || !urls.front().isLocalFile()) return;
  if (!DROP_HANDLER(urls.front().toLocalFile().toStdString()).empty()) e->acceptProposedAction();
}

void THauptprogramm::dropEvent(QDropEvent* e) {
  QStringList files;
  for (const QUrl& url : e->mimeData()->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  e->acceptProposedAction();
  FormDropFiles(files);
}

bool THauptprogramm::eventFilter(QObject* watched, QEvent* e) {
  switch (e->type()) {
    case QEvent::KeyPress: {
      // The window sees every key of its own widgets first.
      auto* w = qobject_cast<QWidget*>(watched);
      if (!w || w->window() != this) break;
      auto* k = static_cast<QKeyEvent*>(e);
      if (FormKeyDown(k->key(), k->modifiers())) return true;
      break;
    }
    case QEvent::MouseMove:
      if (watched == StatusBar1 || watched == panels_[0] || watched == panels_[1] ||
          watched == panels_[2])
        StatusBar1MouseMove();
      break;
    case QEvent::MouseButtonDblClick:
      if (watched == StatusBar1 || watched == panels_[0] || watched == panels_[1] ||
          watched == panels_[2]) {
        run_command("StatusBar1DblClick", StatusBar1);
        return true;
      }
      break;
    case QEvent::MouseButtonPress:
      if (InfoGUI && watched == InfoGUI->viewport() &&
          static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
        InfoGUIMouseDown(static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
        return true;
      }
      break;
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, e);
}

QAction* THauptprogramm::Action(const std::string& name) const {
  auto it = actions_.find(name);
  return it == actions_.end() ? nullptr : it->second;
}

QMenu* THauptprogramm::Popup(const std::string& name) const {
  auto it = popups_.find(name);
  return it == popups_.end() ? nullptr : it->second;
}

}  // namespace app
