// The reconform window TReconformDlg; its face comes with the reconform tool.
#include "app/reconform_dlg.h"

namespace app {

TReconformDlg::TReconformDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("ReconformDlg");
  setWindowTitle("Conforming");
  setModal(true);
}

}  // namespace app
