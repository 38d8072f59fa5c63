// Each save's order as it runs: a session loaded from an AES31 list with
// media made by sox is saved with every step the save has selected (the
// session's oversized fades, phase-inverted clip, doubled names, MXF and
// multichannel media, markers and scenes, and the split, copy, conversion
// and renaming options), and what the user and the disk see is traced in
// the order it comes: the questions and notices by caption, the options
// and save dialogs, the save list built and undone, the gain offsets read
// from the track bars, the media steps, the tracks the writer gets and the
// end. The AES31 save runs the frame's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "adl_text.h"
#include "formats/edl/aes31_read.h"
#include "formats/edl/aes31_write.h"
#include "formats/edl/samplitude_write.h"
#include "formats/nuendo/xml_save.h"
#include "formats/protools/pt5_write.h"
#include "formats/protools/ptx_save.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/save_ledger.h"
#include "support/media_tools.h"
#include "support/recording_steps.h"
#include "support/recording_ui.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

using namespace model;
using testing_support::Adl;
using testing_support::RecordingSteps;
using testing_support::RecordingUi;
using testing_support::TempDir;

namespace {

std::string track_names() {
  std::string s;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) s += (s.empty() ? "" : ",") + t->NAME;
  return s;
}

// The window of a save, tracing what the save shows in the order it shows
// it; the media steps trace themselves into the same list.
class TracingUi : public RecordingUi {
 public:
  std::vector<std::string> trace;

  void note(const std::string& what) { trace.push_back(what); }
  // A media step, with the tracks when they are others than at the step
  // before (the marker and scene tracks made for the writer).
  void step(const std::string& name) {
    const std::string tracks = track_names();
    note(tracks == last_tracks_ ? name : name + " [" + tracks + "]");
    last_tracks_ = tracks;
  }

  void status(int panel, const std::string& text) override {
    RecordingUi::status(panel, text);
    if (panel != 0) return;
    if (text == "sort used audio ...") note("list built");
    else if (text == "reset list ...") note("list undone");
    else if (text.rfind("write", 0) == 0 && !writing_) {
      writing_ = true;
      note("writer [" + track_names() + "]" + (ANF_SCENE_ZEIGER != nullptr ? " with scenes" : ""));
    } else if (text.find(" is created !") != std::string::npos) {
      note("created");
    } else if (!writing_) {
      note("status " + text);
    }
  }
  model::Answer ask(model::MsgKind kind, const std::string& text, const std::string& caption) override {
    note("box " + caption);
    return RecordingUi::ask(kind, text, caption);
  }
  int options_dialog(const model::OptionsRequest& req) override {
    note("options");
    return RecordingUi::options_dialog(req);
  }
  bool save_dialog(const model::FileDialogRequest& req, std::string& chosen) override {
    note("save dialog");
    return RecordingUi::save_dialog(req, chosen);
  }
  int gain_reduce(model::GainBar bar) override {
    if (bar == model::GainBar::ClipGainReduce) note("gain offsets");
    return RecordingUi::gain_reduce(bar);
  }
  void checked_logo(bool shown) override {
    if (shown) note("done");
    RecordingUi::checked_logo(shown);
  }

  void saving() {
    trace.clear();
    writing_ = false;
    last_tracks_ = track_names();
  }

 private:
  bool writing_ = false;
  std::string last_tracks_;
};

// Every media step traces its name.
void trace_steps(RecordingSteps& steps, TracingUi& ui) {
  const auto two = [&ui](const char* name) {
    return [&ui, name](const std::string&, const std::string&) { ui.step(name); };
  };
  steps.consolidate = two("consolidate");
  steps.phase_invert = two("phase invert");
  steps.split_stereo = two("split files");
  steps.copy_all = two("copy");
  steps.convert = two("convert");
  steps.copy_doubled = two("copy doubled names");
  steps.convert_mxf = two("convert MXF");
  steps.combine = two("combine split files");
  steps.short_names = [&ui](std::string& report) {
    ui.step("short names");
    report = "1 name too long\r\n";
  };
  steps.rename = [&ui] { ui.step("rename"); };
  steps.split_wav = [&ui](AUDIOZEIGER, const std::string&) {
    ui.step("split a file per channel");
    return static_cast<uint8_t>(0);
  };
  steps.remove_umid = [&ui](AUDIOZEIGER) {
    ui.step("remove UMIDs");
    return true;
  };
}

struct Order {
  const char* save;
  std::function<frame::Outcome()> run;
  const char* target;
  // The session's facts and the options that select the save's own rows.
  std::function<void(TracingUi&, RecordingSteps&)> select;
  std::vector<std::string> trace;
};

class SaveOrders : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {"dia.wav", "mus.wav", "DUMMY.WAV"})
      ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "1", dir.file(f), "synth", "3", "sine",
                                        "300"}))
          << "sox is needed";
    Adl a;
    a.bit_depth = "24";
    a.tracks = {"Dialog", "Music"};
    a.sources = {Adl::source(1, "URL:file://localhost" + dir.file("dia.wav")),
                 Adl::source(2, "URL:file://localhost" + dir.file("mus.wav"))};
    a.events = {Adl::event(1, 1, "1", "00.00.00.00/0000", "00.00.00.00/0000", "00.00.01.00/0000"),
                Adl::event(2, 2, "2", "00.00.00.00/0000", "00.00.01.00/0000", "00.00.02.00/0000")};
    a.markers = {"00.00.00.10/0000   \"11 first\"", "00.00.01.10/0000   \"12 second\""};
    list = dir.write("reel.adl", a.text());
  }
  void TearDown() override {
    RESET_VARIABLEN();
    testing_support::reset_options_for_dump();
    DOUBLEFILES = 0;
    MXF_FILE = 0;
  }

  // The list loaded, and every step the saves share selected.
  void load(TracingUi& ui) {
    testing_support::reset_options_for_dump();
    // The placeholder that the marker regions play.
    DUMMYST = dir.file("DUMMY.WAV");
    ASSERT_EQ(edl::LOAD_AES31(list), frame::Outcome::Done);
    ASSERT_EQ(TRACKANZAHL, 2);
    ASSERT_NE(ANF_MARK_ZEIGER, nullptr);
    OVERLOADEDFADES = 1;
    ANFANGTRACKZEIGER->CLIPLISTE->PHASEINVERT = 1;
    PHASENINVERTED = 1;
    MARKERTOCLIP = true;
    SAVESCENES_ = true;
    SCENEDIGITS = "2";
    SPLIT = COPYALL = CONVERT = FILES_UMNENNEN = true;
    ui.boxes_checked[OptionBox::SplitTracks] = true;
  }

  TempDir dir;
  std::string list;
};

TEST_F(SaveOrders, EachSaveRunsItsStepsInItsOrder) {
  const std::vector<Order> orders = {
      {"the frame's (AES31)", [] { return edl::SAVE_AES31(); }, "frame.adl", [](TracingUi&, RecordingSteps&) {},
       {"box Oversized Fades in Project!", "list built", "short names", "options",
        "status save as AES31 file...          ", "save dialog", "status creating AES31 file ...", "box Attention !",
        "list undone", "consolidate", "phase invert",
        "list built", "gain offsets", "short names [Dialog,Music,MARKER]", "box Attention", "split files", "copy",
        "convert", "rename", "writer [Dialog,Music,MARKER]", "list undone", "created",
        "box Attention", "done"}},
      {"PTX",
       [] { return protools::SAVE_PTX_SESSION(); },
       "ptx.ptx",
       [](TracingUi& ui, RecordingSteps& steps) {
         MXF_FILE = 1;
         DOUBLEFILES = 1;
         ui.boxes_checked[OptionBox::ConvertMXFs] = true;
         // A copy in the project's folder, whose UMID chunk goes.
         steps.copy_all = [&ui](const std::string& P, const std::string&) {
           ui.step("copy");
           ANF_SAVE_ZEIGER->PFAD = P + "/Audio Files/dia.wav";
         };
       },
       {"box Oversized Fades in Project!", "list built", "short names", "options",
        "status save as PTX session file...          ", "save dialog", "status creating PTX Session file ...",
        "box Attention !", "list undone", "gain offsets", "convert MXF", "consolidate", "phase invert",
        "list built", "split files [Dialog,Music,MARKER,SCENES]", "short names",
        "copy doubled names", "copy", "convert", "remove UMIDs", "rename",
        "writer [Dialog,Music,MARKER,SCENES] with scenes", "list undone", "created", "done"}},
      {"Pro Tools 5",
       [] { return protools::SAVE_PT5_SESSION(); },
       "pt5.pt5",
       [](TracingUi&, RecordingSteps&) { DOUBLEFILES = 1; },
       {"box Oversized Fades in Project!", "list built", "status check for ProTools 5 session...", "short names",
        "box Attention", "options", "status save as ProTools 5 session...          ", "save dialog",
        "status check for ProTools 5 session...", "list undone", "consolidate", "phase invert",
        "list built", "gain offsets",
        "status creating ProTools 5 session ...", "split files [Dialog,Music,MARKER]", "copy", "convert", "rename",
        "writer [Dialog,Music,MARKER]", "list undone", "created", "box Attention", "done"}},
      {"Nuendo XML",
       [] { return nuendo::SAVE_NUENDO_XML(); },
       "nuendo.xml",
       [](TracingUi& ui, RecordingSteps&) {
         SPLITPTX = true;
         COMBINEMULTIMONO = 1;
         ui.boxes_checked[OptionBox::SplitStereoFiles] = true;
         ui.boxes_checked[OptionBox::CombineSplitFiles] = true;
       },
       {"box Oversized Fades in Project!", "list built", "short names", "options",
        "status save as Steinberg XML file...          ", "save dialog",
        "status creating Steinberg XML track archive ...", "box Attention !", "list undone", "gain offsets",
        "consolidate", "phase invert", "combine split files", "list built", "split files", "short names", "copy",
        "convert", "rename", "writer [Dialog,Music] with scenes", "list undone", "created", "done"}},
  };
  for (const Order& o : orders) {
    SCOPED_TRACE(o.save);
    TracingUi ui;
    RecordingSteps steps;
    trace_steps(steps, ui);
    load(ui);
    o.select(ui, steps);
    ui.saving();
    ui.save_files.push_back(dir.file(o.target));
    EXPECT_EQ(o.run(), frame::Outcome::Done);
    EXPECT_EQ(ui.trace, o.trace);
    EXPECT_EQ(track_names(), "Dialog,Music") << "the session given back";
    TearDown();
  }
}

// The end of a save that ends without its file, in its order: the window
// first (no done mark, the status bar), the session given back (the tracks
// the steps made gone) before the dialog's presets are set back, and the
// question that ended the save told last. A Samplitude EDL save presets
// its media boxes for its dialog; one save fails in its copy step, one is
// ended by the renaming question.
class EndTracingUi : public TracingUi {
 public:
  void status(int panel, const std::string& text) override {
    if (panel == 2 && !text.empty()) note("status2 " + text);
    TracingUi::status(panel, text);
  }
  void checked_logo(bool shown) override {
    if (!shown) note("no done mark");
    TracingUi::checked_logo(shown);
  }
  void set_option_box(model::OptionBox box, bool checked) override {
    if (box == model::OptionBox::SplitStereoFiles)
      note(std::string("split box ") + (checked ? "on" : "off") + " [" + track_names() + "]");
    TracingUi::set_option_box(box, checked);
  }
  model::Answer ask(model::MsgKind kind, const std::string& text, const std::string& caption) override {
    const model::Answer a = TracingUi::ask(kind, text, caption);
    return refuse_renaming && caption == "Attention !" ? model::Answer::No : a;
  }
  bool refuse_renaming = false;
};

TEST_F(SaveOrders, ASaveWithoutItsFileEndsInItsOrder) {
  struct Case {
    const char* name;
    bool copy_fails;
    std::vector<std::string> end;  // the trace from the copy step or the renaming question on
  } cases[] = {
      {"a copy that fails", true,
       {"copy", "box ERROR", "status nothing saved: the media could not all be written", "no done mark",
        "status2 Save failed!", "split box on [Dialog,Music]"}},
      {"a question answered No", false,
       {"box Attention !", "no done mark", "status2 Not saved.", "split box on [Dialog,Music]",
        "status nothing saved: ended by the answer to \"Attention !\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndTracingUi ui;
    RecordingSteps steps;
    trace_steps(steps, ui);
    load(ui);
    // The user's tick, which the save's preset takes off for its dialog.
    ui.boxes_checked[OptionBox::SplitStereoFiles] = true;
    if (c.copy_fails)
      steps.copy_all = [&ui](const std::string&, const std::string&) {
        ui.step("copy");
        MEDIA_FAULT("copy failed: " + ANF_SAVE_ZEIGER->PFAD);
      };
    else
      ui.refuse_renaming = true;
    ui.saving();
    ui.save_files.push_back(dir.file("out.edl"));
    EXPECT_EQ(edl::SAVE_SAMPLITUDE_EDL(), c.copy_fails ? frame::Outcome::Failed : frame::Outcome::Refused);
    const auto from = std::find(ui.trace.begin(), ui.trace.end(), c.end.front());
    EXPECT_EQ(std::vector<std::string>(from, ui.trace.end()), c.end) << ::testing::PrintToString(ui.trace);
    EXPECT_EQ(track_names(), "Dialog,Music");
    TearDown();
  }
}

}  // namespace
