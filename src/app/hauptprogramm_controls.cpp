// The main window's controls by name, for the window fill and enabling
// routines: labels and edits get texts, any named widget, image or menu
// item gets its enabled state, list views are emptied. Reads and writes no
// globals.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeWidget>

#include "app/core/face_table.h"
#include "app/core/window_fill.h"
#include "app/hauptprogramm.h"
#include "app/hauptprogramm_parts.h"
#include "app/image_button.h"
#include "app/record_list.h"

namespace app {

namespace {

// Reaches the main window's controls by their object names, searching the window's child widgets
// on each call, plus the window's own action map for menu and popup items.
class QtWindowControls : public WindowControls {
 public:
  explicit QtWindowControls(THauptprogramm& w) : w_(w) {}

  // The label is tried first, then the line edit, then the combo box's edit text, so a name
  // matching none changes nothing.
  void set_text(const std::string& control, const std::string& text) override {
    const QString name = QString::fromStdString(control), t = QString::fromStdString(text);
    if (auto* l = w_.findChild<QLabel*>(name)) l->setText(t);
    else if (auto* e = w_.findChild<QLineEdit*>(name)) e->setText(t);
    else if (auto* c = w_.findChild<QComboBox*>(name)) c->setEditText(t);
  }

  std::string text(const std::string& control) const override {
    const QString name = QString::fromStdString(control);
    if (auto* l = w_.findChild<QLabel*>(name)) return l->text().toStdString();
    if (auto* e = w_.findChild<QLineEdit*>(name)) return e->text().toStdString();
    // A combo box reports its current text; a name matching no control yields an empty string.
    if (auto* c = w_.findChild<QComboBox*>(name)) return c->currentText().toStdString();
    return "";
  }

  void set_enabled(const std::string& control, bool on) override {
    // Actions are looked up first because a QAction is not a QWidget and findChild<QWidget*> would
    // miss it.
    if (QAction* a = w_.Action(control)) {
      a->setEnabled(on);
      return;
    }
    if (auto* widget = w_.findChild<QWidget*>(QString::fromStdString(control))) widget->setEnabled(on);
  }

  void clear_list(const std::string& control) override {
    const QString name = QString::fromStdString(control);
    if (auto* t = w_.findChild<QTreeWidget*>(name)) t->clear();
    // Both lookups run, so a tree widget and a record list sharing the name are both emptied.
    if (auto* t = w_.findChild<RecordListView*>(name)) t->clear();
  }

  void set_memo(const std::vector<std::string>& lines) override {
    w_.InfoGUI->clear();
    for (const auto& line : lines) w_.InfoGUI->appendPlainText(QString::fromStdString(line));
  }

  void show_info_page() override { w_.page_control->setCurrentWidget(w_.Info_Seite); }
  // Going through SetWindowEnabled keeps apply_enabled's rule that menus stay off while a command
  // runs.
  void enable_window() override { w_.SetWindowEnabled(true); }
  void enable_page_control() override { w_.page_control->setEnabled(true); }
  bool simple_face_shown() const override { return !w_.SimplePanel->isHidden(); }

  void show_save_row() override { w_.ShowSaveRow(); }

 private:
  THauptprogramm& w_;
};

}  // namespace

// The returned object holds a reference to w and must not outlive it.
std::unique_ptr<WindowControls> make_window_controls(THauptprogramm& w) {
  return std::make_unique<QtWindowControls>(w);
}

}  // namespace app
