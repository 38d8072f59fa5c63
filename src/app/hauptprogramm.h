// THauptprogramm: the program's one main window (global HAUPTPROGRAMM).
//
// Two faces share the window: the simple face (SimplePanel with its image
// buttons and the summary memo InfoGUI) and the detail view (page_control
// with the Info, File view, Track view and Marker view pages); the done
// mark WorkStatus can replace both after a save. Every menu item, popup
// item, image button, key and dropped file enters through one command
// runner (run_command), which keeps a second command out while one runs
// and turns what a command throws into a message box.
//
// Creation, status services and the close: hauptprogramm.cpp; faces and
// layout: hauptprogramm_faces.cpp; menus, keys, drops and the runner:
// hauptprogramm_dispatch.cpp; the controls by name for the window fill:
// hauptprogramm_controls.cpp; help, links, About box and tool windows:
// hauptprogramm_help.cpp; commands that other parts of the program fill
// in: hauptprogramm_pending.cpp. Menus and images come from the tables in
// core/dispatch_table.h and core/face_table.h.
//
// Closing writes the settings and resets the session; a close asked for
// while a command runs waits for the command's end.
//
// Globals: BreakFlag, CANCEL_REQUESTED, DRAGNDROP, EDL_IS_LOADED (read and
// written), PROGRAM_PATH, QUELLDATEINAME, SHOWERRORMESSAGES (read).
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/command_runner.h"
#include "app/core/window_fill.h"
// The detail view's record lists are read through the window by callers.
#include "app/record_list.h"

class QAction;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QCheckBox;
class QStatusBar;
class QTabWidget;
class QTreeWidget;
class QWidget;

namespace app {

class ImageButton;
class WindowControls;

class THauptprogramm : public QMainWindow {
  Q_OBJECT

 public:
  explicit THauptprogramm(QWidget* parent = nullptr);
  ~THauptprogramm() override;

  // ---- services every command uses ------------------------------------------
  // Status bar panel 0 (current step), 1 (under the progress bar), 2
  // (outcome). A text reaches its label before the next paint: a load sets
  // panel 0 once per edit or file, and only the text at a paint is seen,
  // so the label takes the last one when events run, when the text is
  // read, or when the label is asked for.
  void set_panel(int panel, const std::string& text);
  QString panel_text(int panel) const;
  // The bar shows the value at the next paint (events, or a repaint the
  // caller asks for) instead of painting at once for each step.
  void set_progress(int percent);
  int progress_value() const;
  QLabel* panel(int i) const {
    flush_panels();
    return panels_[i];
  }
  QProgressBar* ProgressBar1() const { return progress_; }
  // "Disabling the whole window" as the loads do: the menu bar and the central
  // widget; the top-level window and its dialogs stay usable.
  void SetWindowEnabled(bool on);
  bool WindowEnabled() const { return window_enabled_; }

  // ---- command dispatch --------------------------------------------------------
  using Handler = std::function<void(QObject* sender)>;
  // The one entry of every user command: ignored while another command runs
  // (help, about, log window and links excepted); a cancel ends the command
  // quietly, any other exception is shown and the program goes on.
  void run_command(const std::string& handler, QObject* sender = nullptr);
  // Calls a handler directly (forwarding handlers, commands calling
  // commands); the name is recorded in handler_trace().
  void call(const std::string& handler, QObject* sender = nullptr);
  // Replaces a handler (the commands of other parts register theirs here;
  // tests script them).
  void set_handler(const std::string& handler, Handler fn);
  bool has_handler(const std::string& handler) const;
  // Runs fn behind the exception guard, without the runner's bookkeeping:
  // for slots such as hover pictures and page changes.
  void guard(QObject* sender, const std::function<void()>& fn);
  bool command_running() const { return runner_.running(); }
  // The runner keeps Qt's loop level of the running command: a cancel
  // applies only at that level, never inside a modal window it opened.
  CommandRunner& runner() { return runner_; }
  // Runs a scripted command through the runner (start and end as a menu
  // command); false when another command is running.
  bool RUN_COMMAND(const std::function<void()>& cmd);
  // Handler names called since the last clear, in order.
  const std::vector<std::string>& handler_trace() const { return trace_; }
  void clear_handler_trace() { trace_.clear(); }
  // Opens documents, web pages and mail links (the desktop's opener; tests
  // replace it).
  std::function<bool(const std::string&)> open_document;

  // The file name the load commands take instead of asking, after a drop.
  std::string OpenDialogFileName() const { return open_dialog_file_; }

  // ---- handlers of this window ---------------------------------------------------
  // Builds the faces, menus, popups and status bar and wires the handlers.
  void FormCreate();
  void ChangeToSimpleGUIClick(QObject* sender = nullptr);
  bool simple_face_shown() const;
  void FormClick(QObject* sender);
  void CHECKEDLOGO(bool shown);
  // Leaves the done mark as a click on it does (the simple face comes
  // back); nothing when the mark is not shown, so the face shown stays.
  void LEAVE_CHECKEDLOGO();
  // The simple face at its loaded height, with the save row.
  void ShowSaveRow();
  void FormDropFiles(const QStringList& files);
  // Names the files of a drop or the command line that are not opened in
  // the log window, with why (the lines of FILES_NOT_OPENED), and shows it.
  void TellFilesNotOpened(const std::vector<std::string>& lines);
  // The key handler; returns whether the key was used up.
  bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
  void Help2Click(QObject* sender);
  void aboutPrgClick(QObject* sender);
  void bk_LogoClick(QObject* sender);
  // The metadata viewer and the audio splitter, modal; BreakFlag is
  // cleared after they close.
  void BWF_VIEW1Click(QObject* sender);
  void AudioFileSplitter1Click(QObject* sender);
  void MyExceptionHandler(QObject* sender, const std::string& message);
  // The window-side steps of a session reset: time fields to zero, the
  // offline image off, back to the simple face.
  void session_reset();
  // The pictures the start loads.
  void set_logo(const QPixmap& pm);
  void set_work_status(const QPixmap& pm);
  // Ctrl+Backspace: "Do you want cancel loading?"; Yes sets BreakFlag and,
  // with a command running, the cancel request. A key pressed during a
  // command and delivered after it ended asks nothing.
  void CancelKey();
  // Program > Exit and the tool popup's Exit: close the window, once the
  // Exit command itself has left; no question.
  void ExitClick();
  // The status bar's hint becomes the text of panel 0.
  void StatusBar1MouseMove();
  // A click on the simple face's background does nothing.
  void SimplePanelClick();

  // The hover pictures of the image buttons: one handler pair per image,
  // each a call of the one routine that looks the pictures up.
#define QV_IMAGE_HOVER(NAME)                         \
  void NAME##MouseEnter() { image_enter(#NAME); } \
  void NAME##MouseLeave() { image_leave(#NAME); }
  QV_IMAGE_HOVER(ProtoolsPTX)
  QV_IMAGE_HOVER(NuendoXML)
  QV_IMAGE_HOVER(SequoiaEDL)
  QV_IMAGE_HOVER(CMXEDL)
  QV_IMAGE_HOVER(ProTools5)
  QV_IMAGE_HOVER(SequoiaVIP)
  QV_IMAGE_HOVER(ProtoolsPTXSave)
  QV_IMAGE_HOVER(NuendoXMLSave)
  QV_IMAGE_HOVER(SequoiaEDLSave)
  QV_IMAGE_HOVER(CMXEDLSave)
  QV_IMAGE_HOVER(ProTools5Save)
  QV_IMAGE_HOVER(BWFViewer1)
  QV_IMAGE_HOVER(ShowFiles1)
  QV_IMAGE_HOVER(AudioSplitter1)
  QV_IMAGE_HOVER(Conformer1)
#undef QV_IMAGE_HOVER

  // Closing: the settings are written and the session reset once; while a
  // command runs the close waits for its end. quit_on_close (on by
  // default) ends the application after the close.
  bool quit_on_close = true;
  int settings_writes() const { return settings_writes_; }
  bool close_pending() const { return close_pending_; }
  void ShowPage(const std::string& page);

  // ---- components other parts of the program use ------------------------------------
  QStatusBar* StatusBar1 = nullptr;
  QFileDialog* OPEN_DIALOG = nullptr;
  QFileDialog* Save_Dialog = nullptr;
  QFileDialog* SelectDirectoryDialog1 = nullptr;

  QWidget* SimplePanel = nullptr;
  QPlainTextEdit* InfoGUI = nullptr;
  QTabWidget* page_control = nullptr;
  QWidget* Info_Seite = nullptr;
  QWidget* File_seite = nullptr;
  QWidget* Track_seite = nullptr;
  QWidget* Marker_seite = nullptr;
  QWidget* MarkerTrackSeite = nullptr;
  ImageButton* bk_Logo = nullptr;
  ImageButton* WorkStatus = nullptr;

  // Info page
  QLineEdit* ProjectOffset = nullptr;
  QLabel* VorzeichenOffset = nullptr;
  QLineEdit* SessionStart = nullptr;
  QComboBox* SelectBitRate = nullptr;
  // File page
  RecordListView* file_online = nullptr;
  QPushButton* search_offline_files_folder = nullptr;
  QPushButton* show_offline_files = nullptr;
  QCheckBox* LookInSubFoldersToo = nullptr;
  // Track page
  QTreeWidget* Track_liste = nullptr;
  RecordListView* clip_liste = nullptr;
  RecordListView* Automation_liste = nullptr;
  QLabel* focused_trackname = nullptr;
  QPushButton* selectAllTracks = nullptr;
  QPushButton* deselectAllTracks = nullptr;
  QPushButton* SelectShowValue = nullptr;
  // Marker page
  RecordListView* Marker_liste = nullptr;

  // Components by name: image buttons, menu and popup actions, popups.
  ImageButton* Image(const std::string& name) const;
  QAction* Action(const std::string& name) const;
  QMenu* Popup(const std::string& name) const;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  // faces
  void build_faces();
  void build_simple_panel();
  void build_pages();
  void build_info_page();
  void build_status_bar();
  void FormResize();
  void set_face_size(int width, int height, bool fixed);
  int menu_height() const;
  void image_enter(const std::string& name);
  void image_leave(const std::string& name);
  void InfoGUIMouseDown(const QPoint& global_pos);
  // menus and dispatch
  void build_menus();
  void register_handlers();
  void connect_buttons();
  void popup_at_mouse(const std::string& popup);
  void apply_enabled();
  void LogExportKey(QObject* sender);
  void FormCloseQuery();

  std::map<std::string, ImageButton*> images_;
  std::map<std::string, QAction*> actions_;
  std::map<std::string, QMenu*> popups_;
  std::map<std::string, Handler> handlers_;
  std::vector<std::string> trace_;
  std::unique_ptr<WindowControls> controls_;
  std::string open_dialog_file_;
  bool window_enabled_ = true;
  QLabel* panels_[3] = {nullptr, nullptr, nullptr};
  // Texts set since the labels last took theirs (bit i: panel i).
  void flush_panels() const;
  mutable std::string pending_texts_[3];
  mutable unsigned pending_panels_ = 0;
  QProgressBar* progress_ = nullptr;
  CommandRunner runner_;
  bool close_pending_ = false;
  bool closed_ = false;
  int settings_writes_ = 0;
};

// The one main window (created first at start, app_start.h).
extern THauptprogramm* HAUPTPROGRAMM;

}  // namespace app
