// The log window TLogWindow ("Log show"): the memo LogText shows the log
// text of the core (session_log.h) and follows it as it grows; FormShow
// replaces it with the session log file as it is on disk. Closing only
// hides the window.
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace app {

class TLogWindow : public QDialog {
  Q_OBJECT

 public:
  explicit TLogWindow(QWidget* parent = nullptr);
  ~TLogWindow() override;

  // Loads the session log file into the memo and shows the window (not
  // modal). A loaded session whose log cannot be read gives an error box
  // and the window stays hidden.
  void FormShow();

  QPlainTextEdit* LogText() const { return memo_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void sync_all();
  QPlainTextEdit* memo_ = nullptr;
  QPushButton* BtnClose_ = nullptr;
  bool dirty_ = true;
};

}  // namespace app
