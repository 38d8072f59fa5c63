// The UI port in Qt (see qt_ui_port.h). Reaches the main window
// (HAUPTPROGRAMM), the options dialog (PAGESDLG) and the rate chooser
// (SELFRAMESSAMPLES); the option globals change only through the options
// dialog's own handlers. search_offline_files sets EDL_IS_LOADED for the
// time of the search.
#include "app/qt_ui_port.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QStatusBar>
#include <QThread>
#include <QTreeWidget>
#include <QFileInfo>
#include <chrono>
#include <ctime>
#include <vector>

#include "app/app_start.h"
#include "app/core/frame_samples.h"
#include "app/core/options_logic.h"
#include "app/core/session_log.h"
#include "app/core/window_fill.h"
#include "app/hauptprogramm.h"
#include "app/hauptprogramm_info.h"
#include "app/hauptprogramm_lists.h"
#include "app/pages_dlg.h"
#include "app/sel_frames_samples.h"
#include "model/io_result.h"
#include "model/konstanten.h"
#include "model/messages.h"
#include "model/platform.h"

namespace app {

QtUiPort::QtUiPort() { model::set_ui(this); }

QtUiPort::~QtUiPort() { model::set_ui(nullptr); }

void QtUiPort::status(int panel, const std::string& text) {
  // The bar works in panels mode: its simple text shows nothing.
  if (HAUPTPROGRAMM && panel >= 0 && panel <= 2) HAUPTPROGRAMM->set_panel(panel, text);
}

void QtUiPort::progress(int percent) {
  if (HAUPTPROGRAMM) HAUPTPROGRAMM->set_progress(percent);
}

bool QtUiPort::cancel_applies() const {
  if (!HAUPTPROGRAMM) return false;
  const CommandRunner& r = HAUPTPROGRAMM->runner();
  return r.running() && passes_ == 0 && QThread::currentThread()->loopLevel() == r.loop_level();
}

namespace {

// Milliseconds of a monotonic clock that is cheap to read: a load asks it
// once per edit or file, and its tick of a few milliseconds is small
// against the pump's interval.
int64_t coarse_ms() {
#if defined(CLOCK_MONOTONIC_COARSE)
  timespec ts{};
  if (clock_gettime(CLOCK_MONOTONIC_COARSE, &ts) == 0)
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
#endif
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

bool QtUiPort::pump() {
  if (last_ms_ < 0 || coarse_ms() - last_ms_ >= interval_ms_) {
    ++real_pumps_;
    ++passes_;
    try {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    } catch (...) {
      --passes_;
      throw;
    }
    --passes_;
    last_ms_ = coarse_ms();
  }
  return cancel_applies();
}

model::Answer QtUiPort::ask(model::MsgKind kind, const std::string& text, const std::string& caption) {
  using model::Answer;
  using model::MsgKind;
  QString body = QString::fromStdString(text);
  body.replace("\r\n", "\n");
  QWidget* parent = QApplication::activeModalWidget();
  if (!parent) parent = HAUPTPROGRAMM;
  QMessageBox box(parent);
  box.setWindowTitle(QString::fromStdString(caption));
  box.setText(body);
  switch (kind) {
    case MsgKind::QuestionNoDefault:
    case MsgKind::QuestionYesDefault:
      box.setIcon(QMessageBox::Question);
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(kind == MsgKind::QuestionYesDefault ? QMessageBox::Yes : QMessageBox::No);
      break;
    case MsgKind::Notice:
      box.setIcon(QMessageBox::Information);
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case MsgKind::OkCancelCancelDefault:
    case MsgKind::OkCancelOkDefault:
      box.setIcon(QMessageBox::Information);
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      box.setDefaultButton(kind == MsgKind::OkCancelOkDefault ? QMessageBox::Ok : QMessageBox::Cancel);
      break;
    case MsgKind::Error:
      box.setIcon(QMessageBox::Critical);
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case MsgKind::Warning:
      box.setIcon(QMessageBox::Warning);
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case MsgKind::WarningQuestion:
      box.setIcon(QMessageBox::Warning);
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(QMessageBox::No);
      break;
  }
  switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Cancel: return Answer::Cancel;
    default: return model::default_answer(kind);
  }
}

namespace {

// Name and pattern pairs in Qt's form, "name (pattern pattern)" joined by
// ";;". Qt takes the patterns from the last parentheses, so a name's own
// "(*.adl)" makes way for the pattern of its pair: it is never shown twice.
QString qt_filter(const QStringList& parts) {
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString name = parts[i].trimmed();
    if (name.endsWith(')')) {
      const qsizetype open = name.lastIndexOf('(');
      if (open >= 0) name = name.left(open).trimmed();
    }
    QString pattern = parts[i + 1];
    pattern.replace(';', ' ');
    pattern = pattern.simplified();
    if (pattern.isEmpty()) continue;
    out << (name.isEmpty() ? pattern : name) + " (" + pattern + ")";
  }
  return out.join(";;");
}

}  // namespace

QString QT_FILE_FILTER(const std::string& filter) {
  QStringList parts;
  std::string cur;
  for (char c : filter) {
    if (c == '\0') {
      parts << QString::fromStdString(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts << QString::fromStdString(cur);
  return qt_filter(parts);
}

bool QtUiPort::open_file(const std::string& title, const std::string& filter, const std::string& folder,
                         const std::string& name, std::string& chosen) {
  QWidget* parent = QApplication::activeModalWidget();
  if (!parent) parent = HAUPTPROGRAMM;
  QFileDialog dialog(parent, QString::fromStdString(title));
  dialog.setObjectName("OPEN_DIALOG");
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  const QString qfilter = QT_FILE_FILTER(filter);
  if (!qfilter.isEmpty()) dialog.setNameFilter(qfilter);
  // "*.*" and other non-folders leave the dialog where it was.
  const QString dir = QString::fromStdString(folder);
  if (!dir.isEmpty() && QFileInfo(dir).isDir()) dialog.setDirectory(dir);
  if (!name.empty()) dialog.selectFile(QString::fromStdString(name));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  chosen = dialog.selectedFiles().front().toStdString();
  return true;
}

QString QT_BAR_FILTER(const std::string& filter) {
  return qt_filter(QString::fromStdString(filter).split('|'));
}

namespace {

// Sets up one of the main window's shared file dialogs for a request.
void prepare_file_dialog(QFileDialog& d, const model::FileDialogRequest& req) {
  d.setWindowTitle(QString::fromStdString(req.title));
  const QString filter = QT_BAR_FILTER(req.filter);
  d.setNameFilter(filter.isEmpty() ? QString("All files (*)") : filter);
  const QString dir = QString::fromStdString(req.initial_dir);
  if (!dir.isEmpty() && QFileInfo(dir).isDir()) d.setDirectory(dir);
  // A proposed name, or none: a name left from the last use is not offered
  // again for another file.
  d.selectFile(QString::fromStdString(req.file_name));
}

const char* box_name(model::OptionBox box) {
  switch (box) {
    case model::OptionBox::SplitStereoFiles: return "SplitStereoFiles";
    case model::OptionBox::CombineSplitFiles: return "CombineSplitFiles";
    case model::OptionBox::ConvertMXFs: return "ConvertMXFs";
    case model::OptionBox::SplitTracks: return "SplitTracks";
    case model::OptionBox::ExportOnlyUsedFiles: return "ExportOnlyUsedFiles";
    case model::OptionBox::RemoveNotUsedFiles: return "RemoveNotUsedFiles";
    case model::OptionBox::SaveAutomationData: return "SaveAutomationData";
    case model::OptionBox::ExportLoadedMarker: return "ExportLoadedMarker";
    case model::OptionBox::ExportImportMarker: return "ExportImportMarker";
    case model::OptionBox::use_autofade: return "use_autofade";
    case model::OptionBox::ConvertBitRate: return "ConvertBitRate";
    case model::OptionBox::ClipGainAsAutomation: return "ClipGainAsAutomation";
    case model::OptionBox::copyallaudiotosubfolder: return "copyallaudiotosubfolder";
  }
  return "";
}

const char* bar_name(model::GainBar bar) {
  return bar == model::GainBar::ClipGainReduce ? "ClipGainReduce" : "AutomationGainReduce";
}

}  // namespace

const char* OPTION_TAB_NAME(model::OptionTab tab) {
  using model::OptionTab;
  switch (tab) {
    case OptionTab::General: return "OPT_GENERAL";
    case OptionTab::Load: return "Load_Options";
    case OptionTab::Save: return "Save_Options";
    case OptionTab::Samplitude: return "Opt_Samplitude1";
    case OptionTab::OpenTL: return "OPT_OpenTL";
    case OptionTab::AES31: return "opt_AES31";
    case OptionTab::CMX: return "OPT_CMX";
    case OptionTab::PT5: return "OPT_PT5";
  }
  return "Load_Options";
}

bool QtUiPort::open_dialog(const model::FileDialogRequest& req, std::vector<std::string>& chosen) {
  if (!HAUPTPROGRAMM || !HAUPTPROGRAMM->OPEN_DIALOG) return false;
  QFileDialog& d = *HAUPTPROGRAMM->OPEN_DIALOG;
  d.setAcceptMode(QFileDialog::AcceptOpen);
  d.setFileMode(req.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  prepare_file_dialog(d, req);
  if (d.exec() != QDialog::Accepted) return false;
  chosen.clear();
  for (const QString& f : d.selectedFiles()) chosen.push_back(f.toStdString());
  return !chosen.empty();
}

bool QtUiPort::save_dialog(const model::FileDialogRequest& req, std::string& chosen) {
  if (!HAUPTPROGRAMM || !HAUPTPROGRAMM->Save_Dialog) return false;
  QFileDialog& d = *HAUPTPROGRAMM->Save_Dialog;
  d.setAcceptMode(QFileDialog::AcceptSave);
  d.setFileMode(QFileDialog::AnyFile);
  // Set for every request: the shared dialog keeps its options, and a
  // command that asks itself must not leave the next one without a prompt.
  d.setOption(QFileDialog::DontConfirmOverwrite, req.no_overwrite_prompt);
  prepare_file_dialog(d, req);
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
  chosen = d.selectedFiles().front().toStdString();
  return !chosen.empty();
}

bool QtUiPort::folder_dialog(const std::string& title, const std::string& initial_dir, std::string& chosen) {
  if (!HAUPTPROGRAMM || !HAUPTPROGRAMM->SelectDirectoryDialog1) return false;
  QFileDialog& d = *HAUPTPROGRAMM->SelectDirectoryDialog1;
  d.setWindowTitle(QString::fromStdString(title));
  d.setFileMode(QFileDialog::Directory);
  const QString dir = QString::fromStdString(initial_dir);
  if (!dir.isEmpty() && QFileInfo(dir).isDir()) d.setDirectory(dir);
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
  chosen = d.selectedFiles().front().toStdString();
  return !chosen.empty();
}

int QtUiPort::options_dialog(const model::OptionsRequest& req) {
  // Without the dialog (a window test without it) OK is the default button.
  if (!PAGESDLG) return model::OPTION_OK;
  OptionTabSet set;
  for (model::OptionTab t : req.tabs) set.tabs.push_back(OPTION_TAB_NAME(t));
  set.front = OPTION_TAB_NAME(req.front);
  set.save = req.show_save_status;
  const int result =
      PAGESDLG->RUN_WITH_TABS(set, req.caption, req.show_save_status ? req.save_status : std::string());
  // Anything but OK (a dialog closed some other way) counts as Cancel.
  return result == model::OPTION_OK ? model::OPTION_OK : model::OPTION_CANCEL;
}

void QtUiPort::set_option_box(model::OptionBox box, bool checked) { SET_CHECKED(box_name(box), checked); }

bool QtUiPort::option_box(model::OptionBox box) { return OPT_CHECKED(box_name(box)); }

void QtUiPort::set_option_enabled(model::OptionBox box, bool enabled) { SET_ENABLED(box_name(box), enabled); }

int QtUiPort::gain_reduce(model::GainBar bar) { return OPT_POSITION(bar_name(bar)); }

void QtUiPort::set_gain_reduce(model::GainBar bar, int position) { SET_POSITION(bar_name(bar), position); }

bool QtUiPort::choose_rates(const model::RateRequest& req, int& samplerate, int& framerate) {
  RateChooserState& s = RATE_CHOOSER();
  s.caption = req.caption.empty() ? RateChooserState{}.caption : req.caption;
  s.samplerate_group_visible = req.show_samplerate_group;
  s.samplerate_checked = 48000;
  s.framerate_checked = 25;
  s.CancelPressed = false;
  if (!SELFRAMESSAMPLES) return UiPort::choose_rates(req, samplerate, framerate);
  SELFRAMESSAMPLES->show_modal();
  if (s.CancelPressed) return false;
  // A group left without a checked button leaves its rate as it was.
  if (s.samplerate_checked != 0) samplerate = s.samplerate_checked;
  if (s.framerate_checked != 0) framerate = s.framerate_checked;
  return true;
}

void QtUiPort::select_tracks() {
  if (HAUPTPROGRAMM) SELECTTRACKS();
}

int QtUiPort::track_list_item_index() {
  if (!HAUPTPROGRAMM || !HAUPTPROGRAMM->Track_liste) return -1;
  QTreeWidget* list = HAUPTPROGRAMM->Track_liste;
  return list->currentItem() ? list->indexOfTopLevelItem(list->currentItem()) : -1;
}

void QtUiPort::track_list_select_item(int row) {
  if (!HAUPTPROGRAMM) return;
  // A row beyond the list finds no track and shows nothing.
  GETFOCUSEDTRACK(row + 1);
  SELECTTRACKS();
}

void QtUiPort::fill_window() { FILL_WINDOW(); }

std::string QtUiPort::bit_rate_text() {
  if (!HAUPTPROGRAMM || !HAUPTPROGRAMM->SelectBitRate) return "24";
  return HAUPTPROGRAMM->SelectBitRate->currentText().toStdString();
}

std::string QtUiPort::new_file_name_text() { return OPT_TEXT("Edit_NewAudioFileName"); }

void QtUiPort::refill_lists() {
  if (!HAUPTPROGRAMM) return;
  FILLAUDIOFILELIST();
  FILLTRACKLIST();
}

void QtUiPort::label_disabled() { LABEL_DISABLED(); }

void QtUiPort::label_enabled() { LABEL_ENABLED(); }

void QtUiPort::enable_main_window(bool enabled) {
  if (HAUPTPROGRAMM) HAUPTPROGRAMM->SetWindowEnabled(enabled);
}

void QtUiPort::set_caption(const std::string& caption) {
  if (HAUPTPROGRAMM) HAUPTPROGRAMM->setWindowTitle(QString::fromStdString(caption));
}

void QtUiPort::set_app_title(const std::string& title) {
  // The task bar's text; the window's own caption is set apart.
  app_title_ = title;
  qApp->setProperty("app_title", QString::fromStdString(title));
}

void QtUiPort::show_info_page() { window_controls().show_info_page(); }

void QtUiPort::repaint() {
  if (HAUPTPROGRAMM) HAUPTPROGRAMM->repaint();
}

void QtUiPort::checked_logo(bool shown) {
  if (!HAUPTPROGRAMM) return;
  // A command that ends without its file takes the mark of one before
  // away; the face the user works in stays when no mark is up.
  if (shown) HAUPTPROGRAMM->CHECKEDLOGO(true);
  else HAUPTPROGRAMM->LEAVE_CHECKEDLOGO();
}

void QtUiPort::create_log_head() {
  log_failure_told_ = false;
  CreateLogHead();
}

// The loads that write their log line by line end it the same way.
void QtUiPort::create_log_foot() { create_log_food(); }

void QtUiPort::append_log_messages() { AppendLogMessages(); }

void QtUiPort::create_log_food() {
  // Only the log this load opened gets the foot.
  if (SESSION_LOG_STATE() == LogState::Open) CreateLogFood();
}

void QtUiPort::open_with_default_app(const std::string& path) {
  // Through the main window's opener, which a window test replaces; a
  // failure to open is not reported.
  if (HAUPTPROGRAMM && HAUPTPROGRAMM->open_document)
    HAUPTPROGRAMM->open_document(path);
  else
    model::OPEN_DOCUMENT(path);
}

void QtUiPort::close_session_log() { CLOSE_SESSION_LOG(); }

void QtUiPort::pause_ms(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }

void QtUiPort::search_offline_files(bool fill_window) {
  if (!HAUPTPROGRAMM) return;
  // The load's reading is done but the window fill that marks the session
  // as loaded comes after the search; the search refuses an unloaded
  // session, so it is marked loaded for the time of the search.
  struct Mark {
    uint8_t old = model::EDL_IS_LOADED;
    Mark() { model::EDL_IS_LOADED = 1; }
    ~Mark() { model::EDL_IS_LOADED = old; }
  } mark;
  search_offline_files_folderClick(fill_window);
}

void QtUiPort::log_text(const std::string& text) { LOGTEXT().add_display(text); }

void QtUiPort::log_line(const std::string& text) {
  // The line is in the window already when the log file refuses it; the
  // load goes on, and the user learns of the log once.
  try {
    LogTextLines(text);
  } catch (const model::IoError& e) {
    if (!log_failure_told_) {
      log_failure_told_ = true;
      model::FEHLERSAMMELN(std::string("session log: ") + e.what());
    }
  }
}

void QtUiPort::replace_last_log_line(const std::string& text) { LOGTEXT().replace_last(text); }

// The tool windows are modal and each has one status bar of simple text.
void QtUiPort::tool_status(const std::string& text) {
  QWidget* w = QApplication::activeModalWidget();
  if (w == nullptr) return;
  // A window without a status line (the metadata viewer, the audio
  // splitter) shows the text as its caption.
  if (auto* bar = w->findChild<QStatusBar*>()) bar->showMessage(QString::fromStdString(text));
  else w->setWindowTitle(QString::fromStdString(text));
}

void QtUiPort::session_reset() {
  RESET_SESSION_OPTIONS();
  LOGTEXT().clear();
  if (HAUPTPROGRAMM) HAUPTPROGRAMM->session_reset();
}

}  // namespace app
