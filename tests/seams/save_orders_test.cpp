// Each save's order as it runs: a session loaded from an AES31 list with
// media made by sox is saved with every step the save has selected (the
// session's oversized fades, phase-inverted clip, doubled names, MXF and
// multichannel media, markers and scenes, and the split, copy, conversion
// and renaming options), and what the user and the disk see is traced in
// the order it comes: the questions and notices by caption, the options
// and save dialogs, the save list built and undone, the gain offsets read
// from the track bars, the media steps, the tracks the writer gets and the
// end. The AES31, CMX, Vegas, Samplitude EDL and OpenTL saves run the
// frame's order; each save builds its list for the summary, undoes it
// before the steps that change the clips, builds it again for the writer
// and gives it back once at its end, told when the save is done and
// untold (traced as given back) when it ends otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "adl_text.h"
#include "formats/edl/aes31_read.h"
#include "formats/edl/aes31_write.h"
#include "formats/edl/cmx_read.h"
#include "formats/edl/cmx_write.h"
#include "formats/edl/opentl_write.h"
#include "formats/edl/samplitude_write.h"
#include "formats/edl/vegas.h"
#include "formats/nuendo/xml_save.h"
#include "formats/protools/pt5_write.h"
#include "formats/protools/ptx_save.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/save_ledger.h"
#include "model/saveliste.h"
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

  // A list undone untold (a save's end undoes its list without a word) is
  // noted as given back before what the window shows next, or by settle.
  void note(const std::string& what) {
    settle();
    trace.push_back(what);
  }
  void settle() {
    if (!list_stands_ || SAVE_LIST_STANDS()) return;
    list_stands_ = false;
    trace.push_back("list given back");
  }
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
    if (text == "sort used audio ...") {
      note("list built");
      list_stands_ = true;
    } else if (text == "reset list ...") {
      list_stands_ = false;
      note("list undone");
    } else if (text.rfind("write", 0) == 0 && !writing_) {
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
  // The track list's check marks as the user left them, copied into the
  // tracks.
  void select_tracks() override {
    RecordingUi::select_tracks();
    if (marks) marks();
  }
  std::function<void()> marks;

  void saving() {
    trace.clear();
    writing_ = false;
    list_stands_ = false;
    last_tracks_ = track_names();
  }

 private:
  bool writing_ = false;
  bool list_stands_ = false;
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

  // One save of the list, loaded with its markers kept as markers and
  // then changed by change, to target: its trace from the save dialog to
  // the writer is the one expected.
  void expect_dialog_to_writer(const std::function<void(TracingUi&)>& change,
                               const std::function<frame::Outcome()>& run, const std::string& target,
                               const std::vector<std::string>& expected) {
    TracingUi ui;
    RecordingSteps steps;
    trace_steps(steps, ui);
    testing_support::reset_options_for_dump();
    DUMMYST = dir.file("DUMMY.WAV");
    ASSERT_EQ(edl::LOAD_AES31(list), frame::Outcome::Done);
    MARKERTOCLIP = false;
    change(ui);
    ui.saving();
    ui.save_files.push_back(target);
    EXPECT_EQ(run(), frame::Outcome::Done);
    ui.settle();
    const auto from = std::find(ui.trace.begin(), ui.trace.end(), "save dialog");
    const auto to = std::find_if(from, ui.trace.end(), [](const std::string& t) { return t.rfind("writer", 0) == 0; });
    EXPECT_EQ(std::vector<std::string>(from, to == ui.trace.end() ? to : to + 1), expected)
        << ::testing::PrintToString(ui.trace);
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
        "box Attention !", "gain offsets", "list undone", "convert MXF", "consolidate", "phase invert",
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
      // The frame's order as the other saves run it: a CMX list has no
      // place for markers, asks nothing about short names and leaves the
      // marker track's region clips out.
      {"CMX EDL", [] { return edl::SAVE_CMX(); }, "cmx.edl", [](TracingUi&, RecordingSteps&) {},
       {"box Oversized Fades in Project!", "list built", "short names", "options",
        "status save as CMX-EDL file...          ", "save dialog", "status creating CMX EDL ...", "box Attention !",
        "list undone", "consolidate", "phase invert", "list built", "gain offsets",
        "short names [Dialog,Music,MARKER]", "split files", "copy", "convert", "rename", "box Left out!",
        "writer [Dialog,Music,MARKER]", "list undone", "created", "box Attention", "done"}},
      // No marker track: a Vegas list writes no markers as clips.
      {"Vegas EDL", [] { return edl::SAVE_VEGAS(); }, "vegas.txt", [](TracingUi&, RecordingSteps&) {},
       {"box Oversized Fades in Project!", "list built", "short names", "options",
        "status save as Vegas text EDL file...          ", "save dialog", "status creating Vegas EDL ...",
        "box Attention !", "list undone", "consolidate", "phase invert", "list built", "gain offsets", "short names",
        "split files", "copy", "convert", "rename", "box Left out!", "writer [Dialog,Music]", "list undone",
        "created", "box Attention", "done"}},
      {"Samplitude EDL", [] { return edl::SAVE_SAMPLITUDE_EDL(); }, "samplitude.edl",
       [](TracingUi&, RecordingSteps&) {},
       {"box Oversized Fades in Project!", "list built", "short names", "options",
        "status save as SAMPLITUDE-EDL file...          ", "save dialog", "status creating Samplitude EDL ...",
        "box Attention !", "list undone", "consolidate", "phase invert", "list built", "gain offsets",
        "short names [Dialog,Music,MARKER]", "split files", "copy", "convert", "rename",
        "writer [Dialog,Music,MARKER]", "list undone", "created", "box Attention", "done"}},
      // The writer's track files, one for each track, tell themselves.
      {"OpenTL", [] { return edl::SAVE_OPENTL(); }, "opentl.tl", [](TracingUi&, RecordingSteps&) {},
       {"box Oversized Fades in Project!", "list built", "short names", "options",
        "status save as OpenTL file...          ", "save dialog", "status creating OpenTL file ...",
        "box Attention !", "list undone", "consolidate", "phase invert", "list built", "gain offsets",
        "short names [Dialog,Music,MARKER]", "box Attention", "split files", "copy", "convert", "rename",
        "status creating " + dir.file("opentl/Track Files/opentl_Track.trk"),
        "status creating " + dir.file("opentl/Track Files/opentl_Track#1.trk"),
        "status creating " + dir.file("opentl/Track Files/opentl_Track#2.trk"), "list undone", "created",
        "box Attention", "done"}},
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
        "status creating Steinberg XML track archive ...", "box Attention !", "gain offsets", "list undone",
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
    ui.settle();
    EXPECT_EQ(ui.trace, o.trace);
    EXPECT_EQ(track_names(), "Dialog,Music") << "the session given back";
    TearDown();
  }
}

// A save whose steps change nothing the save list is built from (no
// oversized fades, no phase-inverted clip, no channel tracks to leave
// out, the options and the selection as they were for the summary) writes
// the list its summary built, the region tracks of its markers (and of
// the PTX save's scenes) listed behind it: the list is built once and
// undone once, at the save's end.
TEST_F(SaveOrders, ASaveThatChangesNothingTheListIsBuiltFromBuildsItOnce) {
  const std::vector<std::pair<const char*, std::function<frame::Outcome()>>> saves = {
      {"AES31", [] { return edl::SAVE_AES31(); }},
      {"CMX EDL", [] { return edl::SAVE_CMX(); }},
      {"Vegas EDL", [] { return edl::SAVE_VEGAS(); }},
      {"Samplitude EDL", [] { return edl::SAVE_SAMPLITUDE_EDL(); }},
      {"OpenTL", [] { return edl::SAVE_OPENTL(); }},
      {"Pro Tools 5", [] { return protools::SAVE_PT5_SESSION(); }},
      {"PTX", [] { return protools::SAVE_PTX_SESSION(); }},
      {"Nuendo XML", [] { return nuendo::SAVE_NUENDO_XML(); }},
  };
  for (const auto& [name, run] : saves) {
    SCOPED_TRACE(name);
    TracingUi ui;
    RecordingSteps steps;
    trace_steps(steps, ui);
    testing_support::reset_options_for_dump();
    ASSERT_EQ(edl::LOAD_AES31(list), frame::Outcome::Done);
    // The markers made region clips, and the PTX save's scene track.
    MARKERTOCLIP = true;
    SAVESCENES_ = true;
    SCENEDIGITS = "2";
    ui.saving();
    ui.save_files.push_back(dir.file(std::string("once_") + name));
    EXPECT_EQ(run(), frame::Outcome::Done);
    ui.settle();
    EXPECT_EQ(std::count(ui.trace.begin(), ui.trace.end(), "list built"), 1) << ::testing::PrintToString(ui.trace);
    EXPECT_EQ(std::count(ui.trace.begin(), ui.trace.end(), "list undone"), 1) << ::testing::PrintToString(ui.trace);
    EXPECT_EQ(ui.trace.back(), "done");
    TearDown();
  }
}

// A picture editor's list of picture edits of a camera file (made by
// ffmpeg), sound edits and the cycle markers "set marker to video cut
// point" makes of the picture edits, loaded and saved with the default
// options ("marker to clip" on) through every writer: each builds its save
// list once, the picture clips written as picture or as cut points and the
// markers' region track listed behind it, and undoes it once, at its end.
TEST_F(SaveOrders, APictureSoundAndMarkerListBuildsItsListOnceInEveryWriter) {
  ASSERT_TRUE(testing_support::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=32x24:rate=25:duration=6", "-f", "lavfi",
                                       "-i", "sine=frequency=440:sample_rate=48000:duration=6", "-c:v", "mpeg4",
                                       "-c:a", "pcm_s24le", "-shortest", dir.file("cam.mov")}))
      << "ffmpeg is needed";
  std::string text = "TITLE: LOCK\r\nFCM: NON-DROP FRAME\r\n\r\n";
  const auto edit = [&text, this](const char* line, const char* file) {
    text += std::string(line) + "* FROM CLIP NAME:  " + file + "\r\n* SOURCE FILE: " + dir.file(file) + "\r\n";
  };
  edit("001  CAM      V     C        00:00:01:00 00:00:03:00 01:00:00:00 01:00:02:00\r\n", "cam.mov");
  edit("002  CAM      V     C        00:00:03:00 00:00:05:00 01:00:02:00 01:00:04:00\r\n", "cam.mov");
  edit("003  DIA      A     C        00:00:00:00 00:00:02:00 01:00:00:00 01:00:02:00\r\n", "dia.wav");
  edit("004  MUS      A2    C        00:00:00:00 00:00:03:00 01:00:01:00 01:00:04:00\r\n", "mus.wav");
  const std::string list = dir.write("lock.edl", text);
  struct Saver {
    const char* name;
    std::function<frame::Outcome()> run;
    bool version15 = false;
  };
  const Saver saves[] = {
      {"AES31", [] { return edl::SAVE_AES31(); }},
      {"CMX EDL", [] { return edl::SAVE_CMX(); }},
      {"Vegas EDL", [] { return edl::SAVE_VEGAS(); }},
      {"Samplitude EDL", [] { return edl::SAVE_SAMPLITUDE_EDL(); }},
      {"Samplitude EDL 1.5", [] { return edl::SAVE_SAMPLITUDE_EDL(); }, true},
      {"OpenTL", [] { return edl::SAVE_OPENTL(); }},
      {"Pro Tools 5", [] { return protools::SAVE_PT5_SESSION(); }},
      {"PTX", [] { return protools::SAVE_PTX_SESSION(); }},
      {"Nuendo XML", [] { return nuendo::SAVE_NUENDO_XML(); }},
  };
  for (const Saver& w : saves) {
    SCOPED_TRACE(w.name);
    TracingUi ui;
    RecordingSteps steps;
    trace_steps(steps, ui);
    testing_support::reset_options_for_dump();
    DUMMYST = dir.file("DUMMY.WAV");
    CMX_SET_USESOURCETABLE = true;
    CMX_USECLIPNAMESASFILENAMES = false;
    ASSERT_EQ(edl::LOAD_CMX(list), frame::Outcome::Done);
    ASSERT_EQ(MARKERANZAHL, 2);
    ASSERT_TRUE(MARKERTOCLIP);
    SAVE_AS_VERSION15 = w.version15;
    ui.saving();
    ui.save_files.push_back(dir.file(std::string("lock_") + w.name));
    EXPECT_EQ(w.run(), frame::Outcome::Done);
    ui.settle();
    EXPECT_EQ(std::count(ui.trace.begin(), ui.trace.end(), "list built"), 1) << ::testing::PrintToString(ui.trace);
    EXPECT_EQ(std::count(ui.trace.begin(), ui.trace.end(), "list undone"), 1) << ::testing::PrintToString(ui.trace);
    EXPECT_EQ(ui.trace.back(), "done");
    TearDown();
  }
}

// The PTX and Nuendo XML saves keep the summary's list only where no row
// before their writer's list changes the clips: a row that does (the
// phase inversion, the consolidation, the tracks made mono, the channel
// files of a split) runs on the session without the list, which is built
// again after it. The markers and scenes made region tracks change no clip
// the list holds: it lists their tracks behind its own, without a second
// build. Each case shows the save from the save dialog to the writer.
TEST_F(SaveOrders, PtxAndNuendoBuildTheirListAgainAfterARowThatChangesTheClips) {
  struct Case {
    const char* name;
    std::function<frame::Outcome()> run;
    std::function<void(TracingUi&)> change;
    std::vector<std::string> trace;  // from the save dialog to the writer
  };
  const auto ptx = [] { return protools::SAVE_PTX_SESSION(); };
  const auto nuendo = [] { return nuendo::SAVE_NUENDO_XML(); };
  const auto phase = [](TracingUi&) {
    ANFANGTRACKZEIGER->CLIPLISTE->PHASEINVERT = 1;
    PHASENINVERTED = 1;
  };
  const std::vector<Case> cases = {
      {"PTX, a phase-inverted clip", ptx, phase,
       {"save dialog", "status creating PTX Session file ...", "gain offsets", "list undone", "phase invert",
        "list built", "short names", "writer [Dialog,Music]"}},
      {"PTX, oversized fades", ptx, [](TracingUi&) { OVERLOADEDFADES = 1; },
       {"save dialog", "status creating PTX Session file ...", "gain offsets", "list undone", "consolidate",
        "list built", "short names", "writer [Dialog,Music]"}},
      // The region tracks are listed behind the list that stands.
      {"PTX, the markers made clips", ptx, [](TracingUi&) { MARKERTOCLIP = true; },
       {"save dialog", "status creating PTX Session file ...", "gain offsets", "short names [Dialog,Music,MARKER]",
        "writer [Dialog,Music,MARKER]"}},
      {"PTX, the scenes made a track", ptx, [](TracingUi&) { SAVESCENES_ = true; },
       {"save dialog", "status creating PTX Session file ...", "gain offsets", "short names [Dialog,Music,SCENES]",
        "writer [Dialog,Music,SCENES] with scenes"}},
      {"PTX, the tracks made mono", ptx, [](TracingUi& ui) { ui.boxes_checked[OptionBox::SplitTracks] = true; },
       {"save dialog", "status creating PTX Session file ...", "gain offsets", "list undone", "list built",
        "short names", "writer [Dialog,Music]"}},
      {"PTX, nothing changed", ptx, [](TracingUi&) {},
       {"save dialog", "status creating PTX Session file ...", "gain offsets", "short names",
        "writer [Dialog,Music]"}},
      {"Nuendo XML, a phase-inverted clip", nuendo, phase,
       {"save dialog", "status creating Steinberg XML track archive ...", "gain offsets", "list undone",
        "phase invert", "list built", "short names", "writer [Dialog,Music]"}},
      {"Nuendo XML, the mono files combined", nuendo,
       [](TracingUi& ui) {
         COMBINEMULTIMONO = 1;
         ui.boxes_checked[OptionBox::CombineSplitFiles] = true;
       },
       {"save dialog", "status creating Steinberg XML track archive ...", "gain offsets", "list undone",
        "combine split files", "list built", "short names", "writer [Dialog,Music]"}},
      {"Nuendo XML, the channel files of a split", nuendo,
       [](TracingUi& ui) {
         SPLITPTX = true;
         ui.boxes_checked[OptionBox::SplitStereoFiles] = true;
       },
       {"save dialog", "status creating Steinberg XML track archive ...", "gain offsets", "list undone",
        "list built", "short names", "writer [Dialog,Music]"}},
      // Music as the second channel track of Dialog: its clips may be left
      // out with the head's.
      {"Nuendo XML, a channel track behind its head", nuendo,
       [](TracingUi&) {
         ANFANGTRACKZEIGER->TYP = "AUDIO";
         ANFANGTRACKZEIGER->CHANNELINDEX = 1;
         ANFANGTRACKZEIGER->NEXT->CHANNELOFHEAD = 2;
       },
       {"save dialog", "status creating Steinberg XML track archive ...", "gain offsets", "list undone",
        "list built", "short names", "writer [Dialog,Music]"}},
      {"Nuendo XML, nothing changed", nuendo, [](TracingUi&) {},
       {"save dialog", "status creating Steinberg XML track archive ...", "gain offsets", "short names",
        "writer [Dialog,Music]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto change = [&c](TracingUi& ui) {
      SAVESCENES_ = false;
      c.change(ui);
    };
    expect_dialog_to_writer(change, c.run, dir.file(std::string("again_") + c.name), c.trace);
    if (HasFatalFailure()) return;
    TearDown();
  }
}

// What changes between the summary and the writer what the save list is
// built from has the list built again for the writer: a row that changes
// the clips undoes it first (the consolidation, the phase inversion), an
// option the list reads changed in the
// options dialog (one on offline media only where the list has clips of
// offline files), the selection changed by the track list's marks when
// the save dialog shows, and the placeholder of offline media, copied
// beside the chosen target only. The markers made region clips are listed
// behind the list that stands. Each case shows the AES31 save from the
// save dialog to the writer, and what the written list holds from the list
// built again or kept.
TEST_F(SaveOrders, ASaveBuildsItsListAgainWhereWhatItIsBuiltFromChanged) {
  struct Case {
    const char* name;
    std::function<void(TracingUi&)> change;
    std::vector<std::string> trace;  // from the save dialog to the writer
    std::function<void(const std::string& written)> check;
  };
  const std::string target = dir.file("out/again.adl");
  const std::vector<std::string> unchanged = {"save dialog", "status creating AES31 file ...", "gain offsets",
                                              "short names", "box Attention", "writer [Dialog,Music]"};
  const std::vector<Case> cases = {
      {"nothing changed", [](TracingUi&) {}, unchanged,
       [](const std::string& written) { EXPECT_NE(written.find("mus.wav"), std::string::npos); }},
      {"oversized fades", [](TracingUi&) { OVERLOADEDFADES = 1; },
       {"save dialog", "status creating AES31 file ...", "list undone", "consolidate", "list built", "gain offsets",
        "short names", "box Attention", "writer [Dialog,Music]"},
       {}},
      {"a phase-inverted clip",
       [](TracingUi&) {
         ANFANGTRACKZEIGER->CLIPLISTE->PHASEINVERT = 1;
         PHASENINVERTED = 1;
       },
       {"save dialog", "status creating AES31 file ...", "list undone", "phase invert", "list built", "gain offsets",
        "short names", "box Attention", "writer [Dialog,Music]"},
       {}},
      {"the markers made clips", [](TracingUi&) { MARKERTOCLIP = true; },
       {"save dialog", "status creating AES31 file ...", "gain offsets", "short names [Dialog,Music,MARKER]",
        "box Attention", "writer [Dialog,Music,MARKER]"},
       [](const std::string& written) { EXPECT_NE(written.find("DUMMY.WAV"), std::string::npos); }},
      {"an option the list reads changed in the options dialog",
       [](TracingUi& ui) { ui.on_options = [](const OptionsRequest&) { ADDFILENAMETOCLIPNAME = true; }; },
       {"save dialog", "status creating AES31 file ...", "list undone", "list built", "gain offsets",
        "short names", "box Attention", "writer [Dialog,Music]"},
       [](const std::string& written) { EXPECT_NE(written.find("@dia.wav"), std::string::npos); }},
      {"the tape name option changed in the options dialog",
       [](TracingUi& ui) {
         ANFANG_DATEI_ZEIGER->set_meta().AESTAPE = "T12";
         ui.on_options = [](const OptionsRequest&) { AES_USETAPENAME = false; };
       },
       {"save dialog", "status creating AES31 file ...", "list undone", "list built", "gain offsets",
        "short names", "box Attention", "writer [Dialog,Music]"},
       [](const std::string& written) { EXPECT_EQ(written.find(" #T12"), std::string::npos); }},
      {"an option on offline media changed, with offline media",
       [](TracingUi& ui) {
         ANFANG_DATEI_ZEIGER->NEXT->OFFLINE = 1;
         OFFLINE_FILES = 1;
         ONLINE_FILES = 1;
         ui.on_options = [](const OptionsRequest&) { EXPORT_ONLY_USED_FILES = false; };
       },
       {"save dialog", "status creating AES31 file ...", "list undone", "list built", "gain offsets",
        "short names", "box Attention", "writer [Dialog,Music]"},
       [](const std::string& written) { EXPECT_NE(written.find("mus.wav"), std::string::npos); }},
      {"an option on offline media changed, without offline media",
       [](TracingUi& ui) { ui.on_options = [](const OptionsRequest&) { EXPORT_ONLY_USED_FILES = false; }; },
       unchanged, {}},
      // A picture clip keeps its reference to a picture file that is not
      // here either way (left out by AES31 without "set dummy audioclip to
      // cut point").
      {"the removal of offline media changed, with an offline picture file alone",
       [](TracingUi& ui) {
         AUDIOZEIGER music = ANFANG_DATEI_ZEIGER->NEXT;
         music->OFFLINE = 1;
         music->TYP = "VIDEO";
         ANFANGTRACKZEIGER->NEXT->CLIPLISTE->TYP = "VIDEO";
         OFFLINE_FILES = 1;
         ONLINE_FILES = 1;
         CMX_SET_AUDIOCLIP = false;
         ui.on_options = [](const OptionsRequest&) { EXPORT_ONLY_USED_FILES = false; };
       },
       {"save dialog", "status creating AES31 file ...", "gain offsets", "short names", "box Attention",
        "box Clips left out!", "writer [Dialog,Music]"},
       // Its file stays among the sources, its clip left out.
       [](const std::string& written) {
         EXPECT_NE(written.find("mus.wav"), std::string::npos);
         EXPECT_EQ(written.find("\"mus\""), std::string::npos);
       }},
      {"the selection changed by the track list's marks",
       [](TracingUi& ui) { ui.marks = [] { ANFANGTRACKZEIGER->NEXT->SELECTED = 0; }; },
       {"save dialog", "status creating AES31 file ...", "list undone", "list built", "gain offsets",
        "short names", "box Attention", "writer [Dialog,Music]"},
       [](const std::string& written) { EXPECT_EQ(written.find("mus.wav"), std::string::npos); }},
      {"offline media on the placeholder",
       [this](TracingUi&) {
         SETDUMMY = true;
         ANFANG_DATEI_ZEIGER->NEXT->OFFLINE = 1;
         ANFANG_DATEI_ZEIGER->NEXT->PFAD = DUMMYST;
         OFFLINE_FILES = 1;
         ONLINE_FILES = 1;
       },
       {"save dialog", "status creating AES31 file ...", "list undone", "list built", "gain offsets",
        "short names", "box Attention", "writer [Dialog,Music]"},
       [this](const std::string&) { EXPECT_TRUE(std::filesystem::exists(dir.file("out/DUMMY.WAV"))); }},
      {"the placeholder without offline media", [](TracingUi&) { SETDUMMY = true; }, unchanged,
       [this](const std::string&) { EXPECT_FALSE(std::filesystem::exists(dir.file("out/DUMMY.WAV"))); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir.file("out"));
    std::filesystem::create_directory(dir.file("out"));
    expect_dialog_to_writer(c.change, [] { return edl::SAVE_AES31(); }, target, c.trace);
    if (HasFatalFailure()) return;
    if (c.check) c.check(testing_support::ReadFile(target));
    TearDown();
    SETDUMMY = false;
    ADDFILENAMETOCLIPNAME = false;
    CMX_SET_AUDIOCLIP = true;
  }
}

// The Pro Tools 5 save counts before its options whether the removal of
// offline media would leave out every clip, then checks the names of the
// list it built for its summary. An offline file in the session changes
// nothing of what the check finds among the online files: the stereo file
// to split and the 16-bit file of a 24-bit session are told in the
// "Attention" box and the split is ticked for the options, as without
// the offline file. The list is built once for the summary (with the
// offline media kept too, as the user's option has it when the save
// starts: the count of what their removal leaves reads it) and stands
// through the options and the writer's steps, which change nothing it is
// built from, until the save's end undoes it; the summary counts its
// files.
TEST_F(SaveOrders, Pt5NameCheckWithOfflineMediaReadsTheSummarysList) {
  ASSERT_TRUE(testing_support::sox(
      {"-n", "-r", "48000", "-b", "24", "-c", "2", dir.file("stereo.wav"), "synth", "3", "sine", "300"}));
  ASSERT_TRUE(testing_support::sox(
      {"-n", "-r", "48000", "-b", "16", "-c", "1", dir.file("low.wav"), "synth", "3", "sine", "300"}));
  // What every save runs after the save dialog: the summary's list kept
  // for the writer (no step changes the clips), and undone after it.
  const std::vector<std::string> tail = {"status save as ProTools 5 session...          ",
                                         "save dialog",
                                         "status check for ProTools 5 session...",
                                         "gain offsets",
                                         "status creating ProTools 5 session ...",
                                         "writer [Dialog,Music]",
                                         "list undone",
                                         "created",
                                         "done"};
  const auto then_tail = [&tail](std::vector<std::string> head) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  struct Case {
    const char* name;
    bool offline, offline_removed;
    const char* summary;
    std::vector<std::string> trace;
  } cases[] = {
      {"all online", false, true, "2/2 Tracks selected to save, 2/2 Media Files online. 2 are used.",
       then_tail({"list built", "status check for ProTools 5 session...", "box Attention", "options"})},
      // The removal asked for counts what it leaves out after the options
      // from the summary's list: the options it was built with stand.
      {"one file offline, removed", true, true, "2/2 Tracks selected to save, 2/3 Media Files online. 2 are used.",
       then_tail({"list built", "status check for ProTools 5 session...", "box Offline Files in Project!",
                  "box Attention", "options"})},
      // The count of what a removal would leave out reads the summary's
      // list too, which keeps the offline file: the removal leaves out
      // the sound clips of offline files. The question after the options
      // asks about the offline file kept.
      {"one file offline, kept", true, false, "2/2 Tracks selected to save, 2/3 Media Files online. 3 are used.",
       then_tail({"list built", "status check for ProTools 5 session...", "box Offline Files in Project!",
                  "box Attention", "options", "box Offline Files in Project!"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Adl a;
    a.bit_depth = "24";
    a.tracks = {"Dialog", "Music"};
    a.sources = {Adl::source(1, "URL:file://localhost" + dir.file("stereo.wav")),
                 Adl::source(2, "URL:file://localhost" + dir.file("low.wav"))};
    // The stereo file played whole on its track.
    a.events = {Adl::event_of(1, 1, "1~2", "1", "00.00.00.00/0000", "00.00.00.00/0000", "00.00.01.00/0000"),
                Adl::event(2, 2, "2", "00.00.00.00/0000", "00.00.01.00/0000", "00.00.02.00/0000")};
    if (c.offline) {
      a.sources.push_back(Adl::source(3, "URL:file://localhost" + dir.file("gone.wav")));
      a.events.push_back(Adl::event(3, 3, "2", "00.00.00.00/0000", "00.00.02.00/0000", "00.00.03.00/0000"));
    }
    TracingUi ui;
    testing_support::reset_options_for_dump();
    ASSERT_EQ(edl::LOAD_AES31(dir.write("offline.adl", a.text())), frame::Outcome::Done);
    ASSERT_EQ(OFFLINE_FILES, c.offline ? 1 : 0);
    // "remove all offline media references" as the user left it.
    EXPORT_ONLY_USED_FILES = c.offline_removed;
    // The removal of the offline file agreed to.
    if (c.offline) ui.answers.push_back(Answer::Ok);
    bool split_ticked = false;
    ui.on_options = [&](const OptionsRequest&) { split_ticked = ui.boxes_checked[OptionBox::SplitStereoFiles]; };
    ui.saving();
    ui.save_files.push_back(dir.file(std::string(c.name) + ".pt5"));
    EXPECT_EQ(protools::SAVE_PT5_SESSION(), frame::Outcome::Done) << ::testing::PrintToString(ui.trace);
    const auto attention = std::find_if(ui.boxes.begin(), ui.boxes.end(),
                                        [](const RecordingUi::Box& b) { return b.caption == "Attention"; });
    ASSERT_NE(attention, ui.boxes.end());
    EXPECT_EQ(attention->text,
              "Stereo files included (not allowed in PT5)!\r\n1 files should be split!\r\n\n"
              "Session Bit rate is 24!\r\n1 files should be converted!\r\n\nContinue?");
    EXPECT_TRUE(split_ticked);
    ASSERT_FALSE(ui.option_requests.empty());
    EXPECT_EQ(ui.option_requests.back().save_status, c.summary);
    ui.settle();
    EXPECT_EQ(ui.trace, c.trace);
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
        "status2 Save failed!", "list given back", "split box on [Dialog,Music]"}},
      {"a question answered No", false,
       {"box Attention !", "no done mark", "status2 Not saved.", "list given back", "split box on [Dialog,Music]",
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
    ui.settle();
    const auto from = std::find(ui.trace.begin(), ui.trace.end(), c.end.front());
    EXPECT_EQ(std::vector<std::string>(from, ui.trace.end()), c.end) << ::testing::PrintToString(ui.trace);
    EXPECT_EQ(track_names(), "Dialog,Music");
    TearDown();
  }
}

}  // namespace
