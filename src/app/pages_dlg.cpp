// The options dialog TPagesDlg, drawn from OPTION_CONTROLS(); its pages come with the options.
#include "app/pages_dlg.h"

namespace app {

TPagesDlg::TPagesDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("PagesDlg");
  setWindowTitle("Options");
  setModal(true);
}

}  // namespace app
