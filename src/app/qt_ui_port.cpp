// The UI port in Qt (see qt_ui_port.h).
#include "app/qt_ui_port.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QThread>
#include <QFileInfo>
#include <vector>

#include "app/app_start.h"
#include "app/core/session_log.h"
#include "app/hauptprogramm.h"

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

bool QtUiPort::pump() {
  if (!last_.isValid() || last_.elapsed() >= interval_ms_) {
    ++real_pumps_;
    ++passes_;
    try {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    } catch (...) {
      --passes_;
      throw;
    }
    --passes_;
    last_.restart();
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
  }
  switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Cancel: return Answer::Cancel;
    default: return model::default_answer(kind);
  }
}

QString QT_FILE_FILTER(const std::string& filter) {
  QStringList out;
  std::vector<std::string> parts;
  std::string cur;
  for (char c : filter) {
    if (c == '\0') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    QString pattern = QString::fromStdString(parts[i + 1]);
    pattern.replace(';', ' ');
    out << QString::fromStdString(parts[i]) + " (" + pattern.simplified() + ")";
  }
  return out.join(";;");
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

void QtUiPort::log_text(const std::string& text) { LOGTEXT().add_display(text); }

void QtUiPort::session_reset() {
  LOGTEXT().clear();
  if (HAUPTPROGRAMM) HAUPTPROGRAMM->session_reset();
}

}  // namespace app
