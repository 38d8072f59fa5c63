// The main window THauptprogramm: its two faces (the simple panel and the
// detail pages), the status bar with panels 0 to 2 and the progress bar
// over panel 1, the done mark, the cancel key, the command runner and the
// close rules. The faces' buttons, menus and dispatch grow here.
//
// Reads EDL_IS_LOADED; writes BreakFlag and CANCEL_REQUESTED (cancel key,
// close while a command runs); closing writes the settings and resets the
// session.
#pragma once

#include <QMainWindow>
#include <functional>
#include <string>

#include "app/command_runner.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QTabWidget;
class QWidget;

namespace app {

class THauptprogramm : public QMainWindow {
  Q_OBJECT

 public:
  explicit THauptprogramm(QWidget* parent = nullptr);

  // Status bar panel 0 (current step), 1 (under the progress bar), 2
  // (outcome).
  void set_panel(int panel, const std::string& text);
  QString panel_text(int panel) const;
  void set_progress(int percent);
  int progress_value() const;
  QLabel* panel(int i) const { return panels_[i]; }
  QProgressBar* ProgressBar1() const { return progress_; }

  CommandRunner& runner() { return runner_; }
  // Runs a command of this window through the runner.
  bool RUN_COMMAND(const std::function<void()>& cmd) { return runner_.run(cmd); }

  // Switches between the simple face and the detail view.
  void ChangeToSimpleGUIClick();
  bool simple_face_shown() const;
  // Shows (true) or hides the done mark.
  void CHECKEDLOGO(bool done);

  // The window's part of a new session: back to the simple face.
  void session_reset();

  // The pictures the start loads.
  void set_logo(const QPixmap& pm);
  void set_work_status(const QPixmap& pm);

  // Ctrl+Backspace: "Do you want cancel loading?"; Yes sets BreakFlag and,
  // with a command running, the cancel request.
  void CancelKey();

  // Closing: the settings are written and the session reset once; while a
  // command runs the close waits for its end. quit_on_close (on by
  // default) ends the application after the close.
  bool quit_on_close = true;
  int settings_writes() const { return settings_writes_; }
  bool close_pending() const { return close_pending_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FormCloseQuery();
  void layout_status_bar();

  QWidget* SimplePanel_ = nullptr;
  QPlainTextEdit* InfoGUI_ = nullptr;
  QTabWidget* page_control_ = nullptr;
  QLabel* bk_Logo_ = nullptr;
  QLabel* WorkStatus_ = nullptr;
  QLabel* panels_[3] = {nullptr, nullptr, nullptr};
  QProgressBar* progress_ = nullptr;

  CommandRunner runner_;
  bool close_pending_ = false;
  bool closed_ = false;
  int settings_writes_ = 0;
};

// The session-dependent controls off before a load (no session loaded).
void LABEL_DISABLED();

}  // namespace app
