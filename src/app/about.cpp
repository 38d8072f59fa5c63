// The About box (see about1.h). Reads nothing of the session.
#include "app/about.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/links.h"
#include "app/image_button.h"
#include "model/platform.h"

namespace app {

namespace {
// The label holds one link whose href is "#", so activating it only emits linkActivated and the
// handlers connected in the constructor open the real target; the text is HTML-escaped, so
// characters such as & or < show as written.
QLabel* link_label(QWidget* parent, const char* name, const QString& text) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setText("<a href=\"#\">" + text.toHtmlEscaped() + "</a>");
  l->setCursor(Qt::PointingHandCursor);
  return l;
}
}  // namespace

// Builds the whole widget tree once: icon and texts in a raised frame, then the notices, then the
// buttons. open_document defaults to the platform opener, while show_splash stays empty, so
// ProgramIconClick does nothing until a caller sets it.
TAbout1::TAbout1(QWidget* parent) : QDialog(parent) {
  setObjectName("About1");
  setWindowTitle("Info about...");
  setModal(true);
  // The hints ask for a title bar with a title and no close button, leaving OK and Escape as the
  // ways out.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  open_document = [](const std::string& what) { return model::OPEN_DOCUMENT(what); };

  auto* v = new QVBoxLayout(this);
  auto* top = new QFrame(this);
  top->setFrameShape(QFrame::StyledPanel);
  top->setFrameShadow(QFrame::Raised);
  auto* h = new QHBoxLayout(top);
  ProgramIcon = new ImageButton(top);
  ProgramIcon->setObjectName("ProgramIcon");
  ProgramIcon->setFixedSize(64, 64);
  ProgramIcon->show_picture("LOGOBK");
  h->addWidget(ProgramIcon, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  ProductName = new QLabel(PRODUCT_NAME, top);
  ProductName->setObjectName("ProductName");
  QFont big = ProductName->font();
  big.setBold(true);
  // Scales the label's own size: a 10 pt font becomes 14 pt and bold.
  big.setPointSizeF(big.pointSizeF() * 1.4);
  ProductName->setFont(big);
  Version = new QLabel(top);
  Version->setObjectName("Version");
  Copyright = new QLabel(top);
  Copyright->setObjectName("Copyright");
  contact = link_label(top, "contact", PRODUCT_WEB_PAGE);
  email = link_label(top, "email", SUPPORT_MAIL);
  for (QWidget* w : {static_cast<QWidget*>(ProductName), static_cast<QWidget*>(Version),
                     static_cast<QWidget*>(Copyright), static_cast<QWidget*>(contact),
                     static_cast<QWidget*>(email)})
    texts->addWidget(w);
  h->addLayout(texts, 1);
  v->addWidget(top);

  auto* notices = new QLabel(
      "Product and format names mentioned by this program are used only to name the "
      "file formats it reads and writes; they belong to their owners.\n\n"
      "This program is provided as it is, without any warranty. Keep copies of your "
      "sessions and media before you convert them.",
      this);
  notices->setObjectName("Notices");
  notices->setWordWrap(true);
  v->addWidget(notices);
  auto* closing = new QLabel("Thank you for using Quarvelintor.", this);
  closing->setObjectName("ClosingNotice");
  v->addWidget(closing);

  auto* buttons = new QHBoxLayout;
  LicenceAgreement = new QPushButton("License Agreement", this);
  LicenceAgreement->setObjectName("LicenceAgreement");
  OK_button = new QPushButton("OK", this);
  OK_button->setObjectName("OK_button");
  // Enter inside the dialog presses OK.
  OK_button->setDefault(true);
  buttons->addWidget(LicenceAgreement);
  buttons->addStretch(1);
  buttons->addWidget(OK_button);
  v->addLayout(buttons);
  // The word-wrapped notice makes the height depend on the width: the box
  // takes the height its texts need at its width, so that no line (the
  // mail address last of all) is cut.
  setFixedWidth(420);
  setFixedHeight(v->totalHeightForWidth(420));

  // With this as the context object, each connection ends when the dialog is destroyed.
  connect(OK_button, &QPushButton::clicked, this, [this] { OK_buttonClick(); });
  connect(LicenceAgreement, &QPushButton::clicked, this, [this] { LicenceAgreementClick(); });
  connect(ProgramIcon, &ImageButton::clicked, this, [this] { ProgramIconClick(); });
  // The emitted href "#" is ignored; contactClick and emailClick decide what is opened.
  connect(contact, &QLabel::linkActivated, this, [this] { contactClick(); });
  connect(email, &QLabel::linkActivated, this, [this] { emailClick(); });
}

void TAbout1::set_program_icon(const QPixmap& pm) { ProgramIcon->setPixmap(pm); }

void TAbout1::OK_buttonClick() { close(); }

// Escape closes the box here; every other key goes to QDialog's own handling, which keeps Enter on
// the default OK button.
void TAbout1::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TAbout1::LicenceAgreementClick() {
  // The licence lies beside the executable, not beside the bundle.
  const std::string dir = QCoreApplication::applicationDirPath().toStdString();
  // The opener's bool result is not used, and without an opener the click does nothing.
  if (open_document) open_document(dir + "/License.txt");
}

void TAbout1::ProgramIconClick() {
  // The splash gets two lines: the product name, then the current text of the Version label.
  if (show_splash) show_splash(std::string(PRODUCT_NAME) + "\n" + Version->text().toStdString());
}

void TAbout1::contactClick() {
  if (open_document) open_document(PRODUCT_WEB_PAGE);
}

void TAbout1::emailClick() {
  // The label shows SUPPORT_MAIL, while the opener is handed SUPPORT_MAIL_LINK().
  if (open_document) open_document(SUPPORT_MAIL_LINK());
}

}  // namespace app
