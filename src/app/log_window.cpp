// The log window (see log_window.h).
#include "app/log_window.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include "app/core/session_log.h"
#include "model/ui_port.h"

namespace app {

TLogWindow::TLogWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("LogWindow");
  setWindowTitle("Log show");
  setCursor(Qt::WhatsThisCursor);
  resize(632, 723);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(5, 5, 5, 5);
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName("LogText");
  memo_->setReadOnly(true);
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo_->setFrameShape(QFrame::NoFrame);
  memo_->setTabChangesFocus(false);
  QFont f = memo_->font();
  f.setPixelSize(11);
  memo_->setFont(f);
  col->addWidget(memo_, 1);
  BtnClose_ = new QPushButton("Close", this);
  BtnClose_->setObjectName("BtnClose");
  BtnClose_->setDefault(true);
  // Close only hides the dialog, so the window and its log listener stay in place.
  connect(BtnClose_, &QPushButton::clicked, this, &QDialog::hide);
  col->addWidget(BtnClose_);

  // While hidden the memo only notes that it is behind; shown, it follows
  // line by line.
  LOGTEXT().set_listener([this](LogBuffer::Change c, std::size_t first) {
    // While hidden, or already behind, the listener only sets dirty_. If the window is visible but
    // behind, it reloads the whole text, because the line-by-line steps below assume the memo
    // already matches the buffer.
    if (!isVisible() || dirty_) {
      dirty_ = true;
      if (isVisible()) sync_all();
      return;
    }
    const auto& lines = LOGTEXT().lines();
    switch (c) {
      case LogBuffer::Change::Reset: sync_all(); break;
      case LogBuffer::Change::Appended:
        // first is the index of the first new line; every line from there to the end is appended.
        for (std::size_t i = first; i < lines.size(); ++i)
          memo_->appendPlainText(QString::fromStdString(lines[i]));
        break;
      case LogBuffer::Change::ReplacedLast: {
        // The last block's text is selected and overwritten with the buffer's last line, so the
        // memo keeps the same number of lines.
        QTextCursor cur(memo_->document()->lastBlock());
        cur.select(QTextCursor::BlockUnderCursor);
        cur.movePosition(QTextCursor::StartOfBlock);
        cur.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cur.insertText(QString::fromStdString(lines.back()));
        break;
      }
    }
  });

  // The window's creation writes a head (no file is loaded yet).
  CreateLogHead();
}

// The listener is removed so the buffer never calls into a destroyed window.
TLogWindow::~TLogWindow() { LOGTEXT().set_listener(nullptr); }

void TLogWindow::sync_all() {
  // When the buffer has lines, the last character of the joined text is dropped; with no lines
  // nothing is cut from the empty text.
  memo_->setPlainText(QString::fromStdString(LOGTEXT().text()).chopped(
      LOGTEXT().lines().empty() ? 0 : 1));
  dirty_ = false;
}

void TLogWindow::showEvent(QShowEvent* event) {
  // dirty_ starts true, so the first show always loads the whole text.
  if (dirty_) sync_all();
  QDialog::showEvent(event);
}

void TLogWindow::FormShow() {
  std::string error;
  // If the file cannot be loaded, an error box is shown and the window is neither refilled nor
  // shown.
  if (!LOAD_LOG_FOR_SHOW(error)) {
    model::ui().ask(model::MsgKind::Error, error, "Error");
    return;
  }
  sync_all();
  show();
  raise();
}

}  // namespace app
