// The rate chooser window (see sel_frames_samples.h).
#include "app/sel_frames_samples.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/core/frame_samples.h"

namespace app {

namespace {

// One radio button: name is its object name, which load_state and OKBtnClick look it up by through
// findChild, so names must not repeat.
struct RateButton {
  const char* name;
  const char* caption;
  int32_t value;  // 0: a drop-frame button, never read
};

// Listed in the order OKBtnClick reads the sample rates in; the first checked one wins.
const RateButton kSampleButtons[] = {
    {"s32000", "32000 HZ", 32000},   {"s44100", "44100 HZ", 44100},   {"s48000", "48000 HZ", 48000},
    {"s64000", "64000 HZ", 64000},   {"s88200", "88200 HZ", 88200},   {"s96000", "96000 HZ", 96000},
    // The caption names 176000, but the rate is 176.4 kHz (four times 44.1).
    {"s176000", "176000 Hz", 176400}, {"s192000", "192000 Hz", 192000},
};

// The order OK reads the frame rates in.
const RateButton kFrameButtons[] = {
    {"f24", "24 Frm/sec", 24},         {"f25", "25 Frm/sec", 25},       {"f50", "50 Frm/sec", 50},
    {"f30", "30 Frm/sec", 30},         {"f29nd", "29 ndr Frm/sec", 0}, {"f29d", "29 dr Frm/sec", 0},
    {"f30d", "30 dr Frm/sec", 0},
};

// Buttons with value 0 are created disabled; the grid fills columns of four rows, so i = 5 lands
// in row 1, column 1.
QGroupBox* make_group(QWidget* parent, const char* name, const char* title, const RateButton* b,
                      size_t n) {
  auto* box = new QGroupBox(title, parent);
  box->setObjectName(name);
  auto* grid = new QGridLayout(box);
  auto* group = new QButtonGroup(box);
  group->setExclusive(true);
  for (size_t i = 0; i < n; ++i) {
    auto* r = new QRadioButton(b[i].caption, box);
    r->setObjectName(b[i].name);
    r->setEnabled(b[i].value != 0);
    group->addButton(r);
    grid->addWidget(r, static_cast<int>(i % 4), static_cast<int>(i / 4));
  }
  return box;
}

}  // namespace

// The constructor registers show_modal as the rate chooser window's opener, and the destructor
// removes it.
TselFramesSamples::TselFramesSamples(QWidget* parent) : QDialog(parent) {
  setObjectName("selFramesSamples");
  setWindowTitle("Select samplerate and framerate");
  setModal(true);
  auto* col = new QVBoxLayout(this);
  auto* groups = new QHBoxLayout();
  SamplerateGroup_ = make_group(this, "SamplerateGroup", " samplerate ", kSampleButtons, std::size(kSampleButtons));
  FramerateGroup_ = make_group(this, "FramerateGroup", " framerate ", kFrameButtons, std::size(kFrameButtons));
  groups->addWidget(SamplerateGroup_);
  groups->addWidget(FramerateGroup_);
  col->addLayout(groups);
  auto* buttons = new QHBoxLayout();
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("OKBtn");
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("CancelBtn");
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  col->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &TselFramesSamples::OKBtnClick);
  connect(cancel, &QPushButton::clicked, this, &TselFramesSamples::reject);
  resize(335, 243);
  SET_RATE_CHOOSER_WINDOW([this] { show_modal(); });
}

TselFramesSamples::~TselFramesSamples() { SET_RATE_CHOOSER_WINDOW(nullptr); }

// The title and the visibility of the samplerate group come from the shared state; each enabled
// button is checked when its value equals the stored one.
void TselFramesSamples::load_state() {
  const RateChooserState& s = RATE_CHOOSER();
  setWindowTitle(QString::fromStdString(s.caption));
  SamplerateGroup_->setVisible(s.samplerate_group_visible);
  for (const auto& b : kSampleButtons)
    findChild<QRadioButton*>(b.name)->setChecked(b.value == s.samplerate_checked);
  for (const auto& b : kFrameButtons)
    if (b.value != 0) findChild<QRadioButton*>(b.name)->setChecked(b.value == s.framerate_checked);
}

void TselFramesSamples::show_modal() {
  load_state();
  exec();
}

// Writes the first checked rate of each group into the shared state, or 0 when none is checked,
// before FRAMES_SAMPLES_OK runs and the window closes.
void TselFramesSamples::OKBtnClick() {
  RateChooserState& s = RATE_CHOOSER();
  s.samplerate_checked = 0;
  for (const auto& b : kSampleButtons)
    if (findChild<QRadioButton*>(b.name)->isChecked()) {
      s.samplerate_checked = b.value;
      break;
    }
  s.framerate_checked = 0;
  for (const auto& b : kFrameButtons)
    if (b.value != 0 && findChild<QRadioButton*>(b.name)->isChecked()) {
      s.framerate_checked = b.value;
      break;
    }
  FRAMES_SAMPLES_OK();
  accept();
}

// Cancel and the Escape key both come through here, so FRAMES_SAMPLES_CANCEL runs before the
// window closes.
void TselFramesSamples::reject() {
  FRAMES_SAMPLES_CANCEL();
  QDialog::reject();
}

}  // namespace app
