// The reconform command of the main window (Tools > Conforming, F4): the
// tapes of the checked tracks, the reconform window, and after an Apply the
// main window refilled.
//
// Globals: through the reconform window (reconform_dlg.h); reads the
// tracks' SELECTED as the track list's check marks leave them.
#include <QTreeWidget>

#include "app/app_start.h"
#include "app/hauptprogramm.h"
#include "app/hauptprogramm_parts.h"
#include "app/reconform_dlg.h"
#include "model/konstanten.h"
#include "model/ui_port.h"

namespace app {

void register_tool_handlers(THauptprogramm& w) {
  w.set_handler("Conforming1Click", [](QObject*) {
    if (RECONFORMDLG == nullptr || HAUPTPROGRAMM == nullptr) return;
    // Row i of the track list is the i-th track.
    std::vector<model::TRACKZEIGER> checked;
    QTreeWidget* list = HAUPTPROGRAMM->Track_liste;
    model::TRACKZEIGER t = model::ANFANGTRACKZEIGER;
    for (int i = 0; i < list->topLevelItemCount() && t != nullptr; ++i, t = t->NEXT)
      if (list->topLevelItem(i)->checkState(0) == Qt::Checked) checked.push_back(t);
    // No tape (no checked track, or none with clips): nothing opens.
    if (!RECONFORMDLG->OPEN_FOR(checked)) return;
    RECONFORMDLG->exec();
    if (RECONFORMDLG->OK_Button->text() == "OK") {
      model::ui().fill_window();
      model::ui().status(0, "conforming ready.");
      model::ui().status(2, "conformed.");
    }
  });
}

}  // namespace app
