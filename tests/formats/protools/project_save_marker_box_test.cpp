// The marker export box ("loaded EDL") across the project saves. The Nuendo
// XML save ticks the box for its own dialog when the session has markers
// and clears it when it has none; after the save the box and the option
// behind it are what the user had, unless the user changed the box in
// that dialog. A PTX save that follows writes the markers as the box then
// says. Sessions are loaded from ADLs naming a WAV made by sox; the box
// runs the options dialog's own click handler, as in the window.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "../edl/adl_text.h"
#include "app/core/options_logic.h"
#include "formats/edl/aes31_read.h"
#include "formats/nuendo/xml_save.h"
#include "formats/protools/ptx_read.h"
#include "formats/protools/ptx_save.h"
#include "model/byte_source.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "support/media_tools.h"
#include "support/recording_ui.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

using namespace model;
using namespace testing_support;
using frame::Outcome;

namespace {

// The options dialog's logic behind the marker box.
class MarkerBoxUi : public RecordingUi {
 public:
  void set_option_box(OptionBox box, bool checked) override {
    if (box == OptionBox::ExportLoadedMarker) app::SET_CHECKED("ExportLoadedMarker", checked);
    else RecordingUi::set_option_box(box, checked);
  }
  bool option_box(OptionBox box) override {
    return box == OptionBox::ExportLoadedMarker ? app::OPT_CHECKED("ExportLoadedMarker")
                                                : RecordingUi::option_box(box);
  }
};

struct Case {
  const char* name;
  bool user_box;                    // the box before the Nuendo XML save
  int markers;                      // markers of the session saved as Nuendo XML
  std::optional<bool> clicked;      // the user's click in that save's dialog
  bool shown;                       // the box as that dialog shows it
  bool after;                       // the box (and EXPORT_LOAD_MARKER) after the save
  int ptx_markers;                  // of 3, written by the PTX save that follows
};

const Case kCases[] = {
    {"no markers, box on: on again", true, 0, std::nullopt, false, true, 3},
    {"markers, box off: off again", false, 2, std::nullopt, true, false, 0},
    {"no markers, box on, kept on in the dialog", true, 0, true, false, true, 3},
    {"no markers, box off, ticked in the dialog", false, 0, true, false, true, 3},
    {"markers, box on, cleared in the dialog", true, 2, false, true, false, 0},
    {"markers, box on: stays on", true, 2, std::nullopt, true, true, 3},
};

class ProjectSaveMarkerBox : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    reset_options_for_dump();
    RESET_VARIABLEN();
    app::RESET_OPTION_DIALOG_STATE();
    LOGMESSAGES.clear();
    DUMMYST = "/nonexistent/DUMMY.WAV";
    SAVESCENES_ = false;
    MARKERTOCLIP = false;
    AUTOFADE = false;
    EXPORT_IMPORT_MARKER = false;
    ASSERT_TRUE(sox({"-n", "-r", "48000", "-b", "24", "-c", "1", dir.file("take.wav"), "synth", "3", "sine", "440"}))
        << "sox is needed";
  }
  void TearDown() override {
    RESET_VARIABLEN();
    app::RESET_OPTION_DIALOG_STATE();
    reset_options_for_dump();
    LOGMESSAGES.clear();
  }

  // An ADL of one track playing the WAV, with n markers; loaded by Open.
  void load_adl(const std::string& name, int n) {
    Adl a;
    a.tracks = {"Dialog"};
    a.sources = {Adl::source(1, "URL:file://localhost/" + dir.file("take.wav"))};
    a.events = {Adl::event(1, 1, "1", "00.00.00.00/0000", "00.00.00.00/0000", "00.00.02.00/0000")};
    for (int i = 1; i <= n; ++i)
      a.markers.push_back("00.00.0" + std::to_string(i) + ".00/0000   \"cue " + std::to_string(i) + "\"");
    const std::string path = dir.file(name);
    std::ofstream(path, std::ios::binary) << a.text();
    ASSERT_EQ(edl::LOAD_AES31(path), Outcome::Done);
    ASSERT_EQ(MARKERANZAHL, n);
    ASSERT_GT(TRACKANZAHL, 0);
    SELECTED_TRACKS = TRACKANZAHL;
  }

  TempDir dir;
};

TEST_P(ProjectSaveMarkerBox, APresetLastsItsOwnSave) {
  const Case& c = GetParam();
  MarkerBoxUi ui;
  // The user's click: a box that already shows the value sends no click,
  // and a fresh process's box need not show the setting's default.
  app::SET_CHECKED("ExportLoadedMarker", !c.user_box);
  app::SET_CHECKED("ExportLoadedMarker", c.user_box);
  ASSERT_EQ(EXPORT_LOAD_MARKER, c.user_box);

  load_adl("first.adl", c.markers);
  std::optional<bool> shown;
  ui.on_options = [&](const OptionsRequest&) {
    shown = ui.option_box(OptionBox::ExportLoadedMarker);
    if (c.clicked) app::SET_CHECKED("ExportLoadedMarker", *c.clicked);
  };
  ui.save_files.push_back(dir.file("first.xml"));
  ASSERT_EQ(nuendo::SAVE_NUENDO_XML(), Outcome::Done);
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(*shown, c.shown);
  EXPECT_EQ(app::OPT_CHECKED("ExportLoadedMarker"), c.after);
  EXPECT_EQ(EXPORT_LOAD_MARKER, c.after);
  // The document has the markers as the dialog was left.
  std::string doc;
  ASSERT_EQ(READ_WHOLE_FILE(dir.file("first.xml"), doc), 0);
  const bool written = c.clicked.value_or(c.shown) && c.markers > 0;
  EXPECT_EQ(doc.find("\"MMarkerEvent\"") != std::string::npos, written);

  ui.on_options = nullptr;
  load_adl("second.adl", 3);
  ui.save_files.push_back(dir.file("second.ptx"));
  ASSERT_EQ(protools::SAVE_PTX_SESSION(), Outcome::Done);
  EXPECT_EQ(EXPORT_LOAD_MARKER, c.after);
  RESET_VARIABLEN();
  ASSERT_EQ(protools::LOAD_PTX(dir.file("second.ptx")), Outcome::Done);
  EXPECT_EQ(MARKERANZAHL, c.ptx_markers);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProjectSaveMarkerBox, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return "case" + std::to_string(i.index); });

}  // namespace
