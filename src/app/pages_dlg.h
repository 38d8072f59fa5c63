// The options dialog TPagesDlg (global PAGESDLG): the view of the option
// controls whose state and handlers live in core/options_logic.h. It is
// created once at start and kept; the preferences show all its tabs, the
// load, import, save and export commands only their own (RUN_WITH_TABS).
//
// OK stores the boxes into the option globals (OptionResult 1); Cancel, Esc
// and a close of the window all restore the boxes from the globals
// (OptionResult 2). Reads and writes what the handlers of options_logic.h
// do; LOOKINSUBFOLDERS through the main window's box.
#pragma once

#include <QDialog>
#include <map>
#include <string>

#include "app/core/options_logic.h"

class QLabel;
class QPushButton;
class QTabWidget;

namespace app {

class TPagesDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TPagesDlg(QWidget* parent = nullptr);
  ~TPagesDlg() override;

  QTabWidget* OptionPanel = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* HelpBtn = nullptr;
  QPushButton* OPTION_RESET = nullptr;

  // A control or a tab page by its name.
  QWidget* control(const std::string& name) const;
  QWidget* tab(const std::string& name) const;

  // 1 after OK, 2 after Cancel (0 before the first).
  int OptionResult() const;

  // The dialog of a load, import, save or export command: the set's tabs
  // (names of OPTION_TAB_NAMES), modal; the format tab and the save summary
  // are hidden again afterwards. save_status, when not empty, replaces the
  // summary label's text. Returns OptionResult.
  int RUN_WITH_TABS(const OptionTabSet& set, const std::string& caption, const std::string& save_status = "");
  // The preferences: every tab, General in front; all tabs hidden again
  // afterwards.
  void Options1Click();
  // A click into the separator edit selects its whole text.
  void SeparateSignCSVClick();

  // Draws the controls from their state.
  void redraw();

  void accept() override;
  void reject() override;

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void build();
  void wire(const std::string& name, QWidget* w);
  void fade_time_left();
  void reset_clicked();

  std::map<std::string, QWidget*> controls_;
  std::map<std::string, QLabel*> side_labels_;
  std::map<std::string, QWidget*> tabs_;
  bool drawing_ = false;
};

}  // namespace app
