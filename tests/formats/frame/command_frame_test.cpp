// The command frame with a scripted UI port: the Open and Import AES31
// commands through their dialogs, and every exit of the save stages.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "formats/edl/adl_text.h"
#include "formats/edl/aes31_read.h"
#include "formats/edl/aes31_write.h"
#include "formats/edl/opentl_write.h"
#include "formats/frame/command_frame.h"
#include "formats/frame/save_steps.h"
#include "model/arena.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/marker_transforms.h"
#include "model/messages.h"
#include "model/path_parts.h"
#include "model/saveliste.h"
#include "model/ui_port.h"
#include "support/list_check.h"
#include "support/media_tools.h"
#include "support/recording_steps.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

using namespace model;
using testing_support::Adl;
using testing_support::RecordingUi;
using testing_support::TempDir;

namespace {

class Frame : public ::testing::Test {
 protected:
  void SetUp() override {
    RESET_VARIABLEN();
    READ_NUENDO_MARKER = true;
    EXPORT_ONLY_USED_FILES = false;
    MARKERTOCLIP = true;
    SETDUMMY = false;
    DUMMYST = "/nonexistent/DUMMY.WAV";
    QUELLPFAD = dir.path();
  }
  void TearDown() override {
    RESET_VARIABLEN();
    EDL_IS_LOADED = 0;
    MARKERTOCLIP = true;
    FILES_UMNENNEN = false;
    SPLIT = COPYALL = CONVERT = false;
    EXPORT_ONLY_USED_FILES = false;
    OVERLOADEDFADES = 0;
  }

  std::string sample_adl() const {
    Adl a;
    a.tracks = {"Dialog", "Music"};
    a.sources = {Adl::source(1, "URL:file:///nonexistent/a.wav"), Adl::source(2, "URL:file:///nonexistent/b.wav")};
    a.events = {Adl::event(1, 1, "1", "00.00.00.00/0000", "00.00.01.00/0000", "00.00.02.00/0000", {"(Rem)  NAME  \"one\""}),
                Adl::event(2, 2, "2", "00.00.00.00/0000", "00.00.03.00/0000", "00.00.04.00/0000", {"(Rem)  NAME  \"two\""})};
    a.markers = {"00.00.05.00/0000   \"cue\""};
    return a.text();
  }

  TempDir dir;
  RecordingUi ui;
};

// ---- load and import --------------------------------------------------------------

TEST_F(Frame, OpenThroughTheDialogsFillsTheWindow) {
  const std::string file = dir.write("reel.adl", sample_adl());
  ui.open_files.push_back(std::vector<std::string>{file});
  EXPECT_EQ(edl::LOAD_AES31(), frame::Outcome::Done);
  ASSERT_EQ(ui.open_requests.size(), 1u);
  EXPECT_EQ(ui.open_requests[0].title, "Open AES31 EDLs");
  EXPECT_EQ(ui.open_requests[0].filter, "AES31 files (*.adl)|*.adl|All files (*.*)|*.*");
  ASSERT_EQ(ui.option_requests.size(), 1u);
  EXPECT_EQ(ui.option_requests[0].caption, "Set options to load EDL");
  EXPECT_EQ(ui.option_requests[0].tabs, (std::vector<OptionTab>{OptionTab::AES31, OptionTab::Load}));
  EXPECT_EQ(ui.panel0.front(), "select a AES31 file...          ");
  EXPECT_EQ(ui.fills, 1);
  EXPECT_EQ(ui.log_heads, 1);
  EXPECT_EQ(ui.labels_disabled, 1);
  EXPECT_EQ(ui.window_enabled, (std::vector<bool>{false, true}));
  EXPECT_EQ(ui.captions.back(), "Quarvelintor7 .. reel.adl");
  EXPECT_EQ(ui.app_titles.back(), "Quarvelintor reel.adl");
  EXPECT_EQ(ui.panel0.back(), "... " + file + " is loaded");
  EXPECT_EQ(ui.panel2.back(), "loaded!");
  EXPECT_EQ(QUELLDATEINAME, file);
  EXPECT_EQ(QUELLPFAD, dir.path() + "/");
  EXPECT_EQ(TRACKANZAHL, 2);
  EXPECT_EQ(SELECTED_TRACKS, 2);
  EXPECT_EQ(CLIPANZAHL, 2);
  EXPECT_EQ(MARKERANZAHL, 1);
  // Offline media are offered the search.
  EXPECT_EQ(ui.offline_searches, OFFLINE_FILES > 0 ? 1 : 0);
  // The load fills the window after the search, so the search does not.
  for (bool fills : ui.offline_search_fills) EXPECT_FALSE(fills);
}

TEST_F(Frame, DroppedFileSkipsTheOpenDialogButNotTheOptions) {
  const std::string file = dir.write("drop.adl", sample_adl());
  EXPECT_EQ(edl::LOAD_AES31(file), frame::Outcome::Done);
  EXPECT_TRUE(ui.open_requests.empty());
  EXPECT_EQ(ui.option_requests.size(), 1u);
  EXPECT_FALSE(DRAGNDROP);
  EXPECT_EQ(TRACKANZAHL, 2);
}

struct RefusedLoad {
  const char* name;
  bool loaded;
  std::optional<Answer> question;
  bool open_cancel;
  bool options_cancel;
};

class FrameRefusedLoad : public Frame, public ::testing::WithParamInterface<RefusedLoad> {};

TEST_P(FrameRefusedLoad, LeavesTheLoadedSessionAsItWas) {
  const std::string first = dir.write("first.adl", sample_adl());
  ASSERT_EQ(edl::LOAD_AES31(first), frame::Outcome::Done);
  EDL_IS_LOADED = 1;  // what the window fill leaves
  const auto panel0 = ui.panel0.size();
  const auto captions = ui.captions.size();
  ui.answers.clear();
  if (GetParam().question) ui.answers.push_back(*GetParam().question);
  const std::string second = dir.write("second.adl", "<ADL>\r\n</ADL>\r\n");
  if (!GetParam().open_cancel) ui.open_files.push_back(std::vector<std::string>{second});
  if (GetParam().options_cancel) ui.option_results.push_back(OPTION_CANCEL);
  EXPECT_EQ(edl::LOAD_AES31(), frame::Outcome::Refused);
  EXPECT_EQ(TRACKANZAHL, 2);
  EXPECT_EQ(CLIPANZAHL, 2);
  EXPECT_EQ(QUELLDATEINAME, first);
  EXPECT_EQ(ui.captions.size(), captions);
  EXPECT_EQ(ui.log_heads, 1);
  // At most the select text was shown.
  EXPECT_LE(ui.panel0.size(), panel0 + 1);
}

INSTANTIATE_TEST_SUITE_P(Exits, FrameRefusedLoad,
                         ::testing::Values(RefusedLoad{"load_new_no", true, Answer::No, false, false},
                                           RefusedLoad{"open_cancel", true, Answer::Yes, true, false},
                                           RefusedLoad{"options_cancel", true, Answer::Yes, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Frame, HeaderErrorIsRefusedBeforeTheReset) {
  Adl a;
  a.sample_rate = "S192000";
  a.tracks = {"A"};
  const std::string file = dir.write("bad.adl", a.text());
  SAMPLERATE = 44100;  // the session before
  EXPECT_EQ(edl::LOAD_AES31(file), frame::Outcome::Failed);
  EXPECT_EQ(SAMPLERATE, 44100);
  EXPECT_EQ(ANFANGTRACKZEIGER, nullptr);
  EXPECT_TRUE(ui.panel2.empty());
  EXPECT_EQ(ui.fills, 0);
  EXPECT_EQ(ui.log_heads, 0);
  EXPECT_TRUE(ui.window_enabled.empty());  // never disabled
  EXPECT_TRUE(ui.captions.empty());
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text.rfind("force Samplerate.", 0), 0u);
  EXPECT_EQ(ui.panel0.back(), "ERROR !  force samplerate.");
}

TEST_F(Frame, MissingFileIsReportedOfflineBeforeAnyReading) {
  EXPECT_EQ(edl::LOAD_AES31(dir.file("missing.adl")), frame::Outcome::Failed);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes.back().text.rfind("file is offline: " + dir.file("missing.adl"), 0), 0u);
}

TEST_F(Frame, CancelDuringTheLoadLeavesAsCancelledWithTheWindowEnabled) {
  std::string big;
  {
    Adl a;
    a.tracks = {"A"};
    a.sources = {Adl::source(1, "URL:file:///nonexistent/a.wav")};
    for (int i = 1; i <= 50; ++i) a.events.push_back(Adl::event(i, 1, "1", "00.00.00.00/0000", "00.00.01.00/0000", "00.00.02.00/0000"));
    big = a.text();
  }
  const std::string file = dir.write("big.adl", big);
  ui.on_pump = [](int n) {
    if (n == 10) CANCEL_REQUESTED = true;
  };
  EXPECT_THROW(edl::LOAD_AES31(file), Cancelled);
  EXPECT_EQ(ui.window_enabled, (std::vector<bool>{false, true}));
  EXPECT_TRUE(ui.panel2.empty());
  // The cancel came after the reset: the window shows the empty session whole.
  EXPECT_EQ(ui.fills, 1);
}

// ---- the loads read from memory -----------------------------------------------------

// The port with the steps of a load in the order they came.
class StepUi : public RecordingUi {
 public:
  std::vector<std::string> steps;
  Answer ask(MsgKind kind, const std::string& text, const std::string& caption) override {
    steps.push_back("box " + text);
    return RecordingUi::ask(kind, text, caption);
  }
  void session_reset() override {
    steps.push_back("reset");
    RecordingUi::session_reset();
  }
  void create_log_head() override {
    steps.push_back("head " + SOURCEEDLNAME + " / " + EDL_VERSION);
    RecordingUi::create_log_head();
  }
  void create_log_foot() override {
    steps.push_back("line foot");
    RecordingUi::create_log_foot();
  }
  void create_log_food() override { steps.push_back("foot"); }
  void fill_window() override {
    steps.push_back("fill");
    RecordingUi::fill_window();
  }
};

// A whole-file load through the steps a format that reads the file itself
// puts in its order, over a session already loaded: what ran in which
// order, and what stayed.
struct WholeLoad {
  const char* name;
  bool check_passes;   // whole_check's verdict (a box when it refuses)
  bool own_read;       // the load reads the file itself instead of read_and_check
  bool own_read_passes;
  bool reader_passes;  // the reader's verdict
  bool notice;         // a line-by-line log, and a notice after a failed reading
  frame::Outcome outcome;
  std::vector<std::string> steps;
};

class FrameWholeLoad : public Frame, public ::testing::WithParamInterface<WholeLoad> {};

TEST_P(FrameWholeLoad, StepsAndWhatStays) {
  const WholeLoad& c = GetParam();
  StepUi steps;
  const std::string file = dir.write("whole.bin", std::string("AB\0CD", 5));
  TRACKZEIGER kept = nullptr;
  APPENDTRACK(ANFANGTRACKZEIGER, kept);
  kept->NAME = "kept";
  QUELLDATEINAME = "/earlier/session.edl";
  frame::LoadParams p;
  p.format_name = "Whole";
  p.working_text = "loading whole ...";
  p.whole_check = [&](std::string_view bytes) {
    steps.steps.push_back("check " + std::to_string(bytes.size()));
    if (!c.check_passes) model::ui().ask(MsgKind::Error, "not whole", "ERROR");
    return c.check_passes;
  };
  const auto own_read = [&](const std::string& path, std::string& bytes) {
    steps.steps.push_back("own read " + FILE_NAME_PART(path));
    if (!c.own_read_passes) {
      model::ui().ask(MsgKind::Error, "cannot read", "ERROR");
      return false;
    }
    bytes = "own";
    return true;
  };
  const frame::WholeReader read = [&](std::string& bytes) {
    steps.steps.push_back("read " + std::to_string(bytes.size()));
    return c.reader_passes;
  };
  // The steps in the order of a load that may read the file itself, names
  // its log after the file, runs a step before the fill and may end a failed
  // reading with a notice.
  const frame::Outcome out = [&] {
    frame::Load load(p, file, read);
    if (!load.ask_replace() || !load.choose_files() || !load.options()) return frame::Outcome::Refused;
    if (c.own_read) {
      std::string bytes;
      if (!own_read(load.file(), bytes)) return frame::Outcome::Failed;
      load.take_read(std::move(bytes));
    } else if (!load.read_and_check()) {
      return frame::Outcome::Failed;
    }
    load.log_name(FILE_NAME_PART(QUELLDATEINAME));
    load.disable_window();
    load.reset();
    load.log_head(c.notice ? frame::LogFoot::Line : frame::LogFoot::Frame);
    if (!load.body()) {
      if (c.notice) {
        load.log_foot();
        model::ui().ask(MsgKind::Notice, "access error", "");
      }
      return frame::Outcome::Failed;
    }
    load.complete();
    steps.steps.push_back("before fill");
    load.fill();
    load.info_page();
    load.end_protected();
    load.show_loaded();
    load.loaded();
    return frame::Outcome::Done;
  }();
  EXPECT_EQ(out, c.outcome);
  EXPECT_EQ(steps.steps, c.steps);
  const bool reset = std::find(c.steps.begin(), c.steps.end(), "reset") != c.steps.end();
  if (!reset) {
    EXPECT_EQ(QUELLDATEINAME, "/earlier/session.edl");
    ASSERT_NE(ANFANGTRACKZEIGER, nullptr);
    EXPECT_EQ(ANFANGTRACKZEIGER->NAME, "kept");
    for (const std::string& t : steps.panel0) EXPECT_NE(t, "loading whole ...");
  } else {
    // A load that ends past the reset without its session shows the empty
    // session, named after no file.
    EXPECT_EQ(QUELLDATEINAME, out == frame::Outcome::Done ? file : "");
    ASSERT_FALSE(steps.window_enabled.empty());
    EXPECT_TRUE(steps.window_enabled.back());
  }
  EXPECT_EQ(!steps.panel2.empty() && steps.panel2.back() == "loaded!", out == frame::Outcome::Done);
}

INSTANTIATE_TEST_SUITE_P(
    Members, FrameWholeLoad,
    ::testing::Values(
        WholeLoad{"check_refuses", false, false, false, true, false, frame::Outcome::Failed,
                  {"check 5", "box not whole"}},
        WholeLoad{"check_passes_the_reader_gets_the_bytes", true, false, false, true, false, frame::Outcome::Done,
                  {"check 5", "reset", "head whole.bin / Whole", "read 5", "before fill", "fill", "foot"}},
        WholeLoad{"reader_fails_without_notice", true, false, false, false, false, frame::Outcome::Failed,
                  {"check 5", "reset", "head whole.bin / Whole", "read 5", "foot", "reset", "fill"}},
        WholeLoad{"reader_fails_foot_then_notice", true, false, false, false, true, frame::Outcome::Failed,
                  {"check 5", "reset", "head whole.bin / Whole", "read 5", "line foot", "box access error", "reset",
                   "fill"}},
        WholeLoad{"own_read_refuses_before_the_reset", true, true, false, true, true, frame::Outcome::Failed,
                  {"own read whole.bin", "box cannot read"}},
        WholeLoad{"own_read_hands_its_bytes_on", true, true, true, true, true, frame::Outcome::Done,
                  {"own read whole.bin", "reset", "head whole.bin / Whole", "read 3", "before fill", "fill",
                   "line foot"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a text load in the multiple-file order -----------------------------------------

// The steps of a load including the dialog, the window, the caption, the
// progress bar and the log's end.
class OrderUi : public StepUi {
 public:
  bool open_dialog(const FileDialogRequest& req, std::vector<std::string>& chosen) override {
    steps.push_back(req.multiple ? "dialog several" : "dialog one");
    return RecordingUi::open_dialog(req, chosen);
  }
  void progress(int percent) override {
    steps.push_back("progress " + std::to_string(percent));
    RecordingUi::progress(percent);
  }
  void enable_main_window(bool enabled) override {
    steps.push_back(enabled ? "window on" : "window off");
    RecordingUi::enable_main_window(enabled);
  }
  void set_caption(const std::string& caption) override {
    steps.push_back("caption " + caption);
    RecordingUi::set_caption(caption);
  }
  void status(int panel, const std::string& text) override {
    if (panel == 2) steps.push_back(text);
    RecordingUi::status(panel, text);
  }
  void append_log_messages() override {
    steps.push_back("append log");
    RecordingUi::append_log_messages();
  }
};

// A text load through the steps of the several-file order, in the frame's
// usual order and in the CMX Open's: what ran in which order, and what the
// command leaves behind.
struct TextLoad {
  const char* name;
  bool cmx_order;     // the steps in the CMX Open's order
  int further;        // files chosen beside the first (the dialog allows several when > 0)
  bool dropped;       // the file comes dropped, not through the dialog
  bool rates_chosen;  // the answer to the rates asked after the reset
  enum Fault { None, OverlongCheck, OverlongName, OverlongFurther, StopFurther, Cancel } fault;
  frame::Outcome outcome;  // none: the load left as Cancelled
  std::vector<std::string> steps;
};

class FrameTextLoad : public Frame, public ::testing::WithParamInterface<TextLoad> {};

TEST_P(FrameTextLoad, StepsAndWhatStays) {
  const TextLoad& c = GetParam();
  OrderUi order;
  std::vector<std::string> files = {dir.write("a.edl", "TITLE: first\n")};
  for (int i = 0; i < c.further; ++i) files.push_back(dir.write(std::string(1, char('b' + i)) + ".edl", "x"));
  TRACKZEIGER kept = nullptr;
  APPENDTRACK(ANFANGTRACKZEIGER, kept);
  kept->NAME = "kept";
  QUELLDATEINAME = "/earlier/session.edl";
  if (!c.dropped) order.open_files.push_back(files);

  frame::LoadParams p;
  p.format_name = "Text";
  p.working_text = "loading text ...";
  p.whole_check = [&](std::string_view text) {
    order.steps.push_back(std::string("check ") + (DRAGNDROP ? "dropped" : "chosen"));
    if (c.fault == TextLoad::OverlongCheck) throw model::InputTooLong();
    return text.substr(0, 6) == "TITLE:";
  };
  const auto name = [&](std::string_view text) {
    order.steps.push_back("name");
    if (c.fault == TextLoad::OverlongName) throw model::InputTooLong();
    return std::string(text.substr(7, 5));
  };
  const auto further = [&](const std::string& file) {
    order.steps.push_back("import " + FILE_NAME_PART(file) + (MULTILOAD != 0 ? " multiple" : ""));
    if (c.fault == TextLoad::OverlongFurther) throw model::InputTooLong();
    if (c.fault == TextLoad::StopFurther) MULTILOAD = 0;
  };
  const frame::TextReader read = [&](std::string_view text) {
    order.steps.push_back("read " + std::to_string(text.size()));
    if (c.fault == TextLoad::Cancel) throw model::Cancelled();
    return true;
  };
  // The steps in the frame's usual order, or in the order of the CMX Open
  // (the progress bar first, the drop flag kept for the check, the rates
  // asked after the reset, the caption inside the protected part and the
  // log appended after the further files).
  const auto run = [&] {
    frame::Load load(p, c.dropped ? files.front() : std::string(), read);
    if (!load.ask_replace()) return frame::Outcome::Refused;
    if (c.cmx_order) model::ui().progress(0);
    if (!load.choose_files(c.further > 0) || !load.options(c.cmx_order)) return frame::Outcome::Refused;
    if (!load.read_and_check(name)) return frame::Outcome::Failed;
    if (c.cmx_order) {
      load.reset();
      order.steps.push_back("after reset");
      if (!c.rates_chosen) return frame::Outcome::Refused;
      load.disable_window();
    } else {
      load.disable_window();
      load.reset();
    }
    load.log_head(c.cmx_order ? frame::LogFoot::Appended : frame::LogFoot::Frame);
    if (!load.body()) return frame::Outcome::Failed;
    load.complete();
    load.fill();
    load.info_page();
    if (c.cmx_order) {
      load.show_loaded();
      load.end_protected();
    } else {
      load.end_protected();
      load.show_loaded();
    }
    if (!load.import_further(further)) return frame::Outcome::Failed;
    if (c.cmx_order) model::ui().append_log_messages();
    load.loaded();
    return frame::Outcome::Done;
  };

  std::optional<frame::Outcome> out;
  try {
    out = run();
  } catch (const model::Cancelled&) {
  }
  if (c.fault == TextLoad::Cancel) EXPECT_FALSE(out.has_value());
  else EXPECT_EQ(out, c.outcome);
  // The folder of the files is left out of the texts.
  for (std::string& s : order.steps)
    for (std::size_t at; (at = s.find(dir.path() + "/")) != std::string::npos;) s.erase(at, dir.path().size() + 1);
  EXPECT_EQ(order.steps, c.steps);
  EXPECT_FALSE(DRAGNDROP);
  EXPECT_EQ(MULTILOAD, 0);
  const bool reset = std::find(c.steps.begin(), c.steps.end(), "reset") != c.steps.end();
  // A load that ends past the reset without showing its session shows the
  // empty session, named after no file.
  const bool shown = std::find(c.steps.begin(), c.steps.end(), "caption Quarvelintor7 .. a.edl") != c.steps.end();
  EXPECT_EQ(QUELLDATEINAME, !reset ? "/earlier/session.edl" : shown ? files.front() : "");
  if (!reset) {
    ASSERT_NE(ANFANGTRACKZEIGER, nullptr);
    EXPECT_EQ(ANFANGTRACKZEIGER->NAME, "kept");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Members, FrameTextLoad,
    ::testing::Values(
        TextLoad{"the_frames_order", false, 0, false, true, TextLoad::None, frame::Outcome::Done,
                 {"dialog one", "check chosen", "name", "window off", "reset", "head first / Text", "read 13",
                  "fill", "foot", "window on", "caption Quarvelintor7 .. a.edl", "progress 0", "loaded!"}},
        TextLoad{"several_files_in_the_cmx_order", true, 2, false, true, TextLoad::None, frame::Outcome::Done,
                 {"progress 0", "dialog several", "check chosen", "name", "reset", "after reset", "window off",
                  "head first / Text", "read 13", "fill", "caption Quarvelintor7 .. a.edl", "window on",
                  "import b.edl multiple", "import c.edl multiple", "append log", "progress 0", "loaded!"}},
        TextLoad{"several_files_in_the_frames_order", false, 1, false, true, TextLoad::None, frame::Outcome::Done,
                 {"dialog several", "check chosen", "name", "window off", "reset", "head first / Text", "read 13",
                  "fill", "foot", "window on", "caption Quarvelintor7 .. a.edl", "import b.edl multiple",
                  "progress 0", "loaded!"}},
        TextLoad{"a_cleared_multiple_load_ends_the_imports", true, 2, false, true, TextLoad::StopFurther,
                 frame::Outcome::Done,
                 {"progress 0", "dialog several", "check chosen", "name", "reset", "after reset", "window off",
                  "head first / Text", "read 13", "fill", "caption Quarvelintor7 .. a.edl", "window on",
                  "import b.edl multiple", "append log", "progress 0", "loaded!"}},
        TextLoad{"the_kept_drop_flag_reaches_the_check", true, 0, true, true, TextLoad::None, frame::Outcome::Done,
                 {"progress 0", "check dropped", "name", "reset", "after reset", "window off", "head first / Text",
                  "read 13", "fill", "caption Quarvelintor7 .. a.edl", "window on", "append log", "progress 0",
                  "loaded!"}},
        TextLoad{"the_frame_clears_the_drop_flag_before_the_check", false, 0, true, true, TextLoad::None,
                 frame::Outcome::Done,
                 {"check chosen", "name", "window off", "reset", "head first / Text", "read 13", "fill", "foot",
                  "window on", "caption Quarvelintor7 .. a.edl", "progress 0", "loaded!"}},
        TextLoad{"no_rates_end_the_load_before_the_window_is_disabled", true, 1, false, false, TextLoad::None,
                 frame::Outcome::Refused,
                 {"progress 0", "dialog several", "check chosen", "name", "reset", "after reset", "reset", "fill",
                  "caption Quarvelintor7"}},
        TextLoad{"a_token_too_long_in_the_check_keeps_the_session", true, 1, false, true, TextLoad::OverlongCheck,
                 frame::Outcome::Failed,
                 {"progress 0", "dialog several", "check chosen", "box Cannot read the file a.edl\r\nIO-Error Nr 27: File too large"}},
        TextLoad{"a_token_too_long_in_the_name_keeps_the_session", true, 0, false, true, TextLoad::OverlongName,
                 frame::Outcome::Failed,
                 {"progress 0", "dialog one", "check chosen", "name", "box Cannot read the file a.edl\r\nIO-Error Nr 27: File too large"}},
        TextLoad{"a_token_too_long_in_a_further_file_ends_the_command", true, 2, false, true,
                 TextLoad::OverlongFurther, frame::Outcome::Failed,
                 {"progress 0", "dialog several", "check chosen", "name", "reset", "after reset", "window off",
                  "head first / Text", "read 13", "fill", "caption Quarvelintor7 .. a.edl", "window on",
                  "import b.edl multiple", "box Cannot read the file b.edl\r\nIO-Error Nr 27: File too large"}},
        TextLoad{"a_cancel_writes_no_log_end", true, 1, false, true, TextLoad::Cancel, frame::Outcome::Done,
                 {"progress 0", "dialog several", "check chosen", "name", "reset", "after reset", "window off",
                  "head first / Text", "read 13", "reset", "fill", "caption Quarvelintor7", "window on"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Frame, ImportAppendsAndEndsWithTheImportText) {
  const std::string first = dir.write("first.adl", sample_adl());
  ASSERT_EQ(edl::LOAD_AES31(first), frame::Outcome::Done);
  const std::string second = dir.write("second.adl", sample_adl());
  ui.open_files.push_back(std::vector<std::string>{second});
  ui.answers.push_back(Answer::Yes);  // mix the markers
  EXPECT_EQ(edl::IMPORT_AES31(), frame::Outcome::Done);
  EXPECT_EQ(ui.open_requests.back().title, "improt AES31 EDLs");
  EXPECT_EQ(ui.app_titles.back(), "Quarvelintor first.adl");
  EXPECT_EQ(ui.panel0.back(), "... " + second + " is imported");
  EXPECT_EQ(ui.captions.back(), "Quarvelintor7 .. second.adl");
  EXPECT_EQ(IMPORT, 1);
  EXPECT_EQ(PREIMPORT_TRACKANZAHL, 2);
  EXPECT_EQ(TRACKANZAHL, 4);
  EXPECT_EQ(SELECTED_TRACKS, 4);
  EXPECT_EQ(MARKERANZAHL, 2);
  EXPECT_EQ(ui.log_heads, 1);  // no log head, no reset
}

// ---- save ----------------------------------------------------------------------------

// A session of two tracks, two files and a marker, at 48000 Hz and 25 fps.
void build_session() {
  Adl a;
  a.tracks = {"Dialog", "Music"};
  // File ids 7 and 3: the save ids 1 and 2 differ from them.
  a.sources = {Adl::source(7, "URL:file:///nonexistent/a.wav"), Adl::source(3, "URL:file:///nonexistent/b.wav")};
  a.events = {Adl::event(1, 7, "1", "00.00.00.00/0000", "00.00.01.00/0000", "00.00.02.00/0000", {"(Rem)  NAME  \"one\""}),
              Adl::event(2, 3, "2", "00.00.00.00/0000", "00.00.03.00/0000", "00.00.04.00/0000", {"(Rem)  NAME  \"two\""})};
  a.markers = {"00.00.05.00/0000   \"cue\""};
  const std::string text = a.text();
  MemorySource src(text);
  ASSERT_TRUE(edl::READ_AES31(src, false));
  SELECTED_TRACKS = TRACKANZAHL;
  OFFLINE_FILES = 0;  // the exits with offline media set it themselves
}

struct Snapshot {
  std::vector<std::string> tracks;
  std::vector<std::pair<int64_t, std::string>> clips;
  int32_t samplerate, framerate, trackanzahl, clipanzahl, files;
  static Snapshot take() {
    Snapshot s;
    for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
      s.tracks.push_back(t->NAME);
      for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) s.clips.push_back({c->DATEIID, c->NAME});
    }
    s.samplerate = SAMPLERATE;
    s.framerate = FRAMERATE;
    s.trackanzahl = TRACKANZAHL;
    s.clipanzahl = CLIPANZAHL;
    s.files = 0;
    for (AUDIOZEIGER f = ANFANG_DATEI_ZEIGER; f != nullptr; f = f->NEXT) ++s.files;
    return s;
  }
  bool operator==(const Snapshot& o) const {
    return tracks == o.tracks && clips == o.clips && samplerate == o.samplerate && framerate == o.framerate &&
           trackanzahl == o.trackanzahl && clipanzahl == o.clipanzahl && files == o.files;
  }
};

frame::SaveParams aes31_params() {
  frame::SaveParams p;
  p.options_caption = "Set options to save AES31 EDL";
  p.format_tab = OptionTab::AES31;
  p.save_text = "save as AES31 file...          ";
  p.filter = "AES files (*.adl)|*.adl|All files (*.*)|*.*";
  p.title = "Save as AES31 EDL";
  p.creating_text = "creating AES31 file ...";
  p.aes31_summary = true;
  p.check = edl::AES31_RATES_WRITABLE;
  return p;
}

// What the writer saw of the session, and the bytes it wrote.
struct WriterProbe {
  int calls = 0;
  std::vector<int64_t> ids;
  std::vector<std::string> tracks;
  frame::Writer writer() {
    return [this](frame::SaveTarget& t) {
      ++calls;
      ids.clear();
      tracks.clear();
      for (TRACKZEIGER tr = ANFANGTRACKZEIGER; tr != nullptr; tr = tr->NEXT) {
        tracks.push_back(tr->NAME);
        for (EVENTZEIGER c = tr->CLIPLISTE; c != nullptr; c = c->NEXT) ids.push_back(c->DATEIID);
      }
      return t.write("new session\r\n");
    };
  }
};

std::vector<std::string> folder_entries(const std::string& dir) {
  std::vector<std::string> v;
  for (const auto& e : std::filesystem::directory_iterator(dir)) v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

struct SaveExit {
  const char* name;
  std::function<void(RecordingUi&, const std::string& target)> arrange;
};

class FrameSaveExit : public Frame, public ::testing::WithParamInterface<SaveExit> {};

TEST_P(FrameSaveExit, LeavesSessionAndExistingTargetAsTheyWere) {
  build_session();
  QUELLDATEINAME = dir.file("reel.adl");
  const std::string target = dir.write("out.adl", "old bytes\r\n");
  chmod(target.c_str(), 0640);
  ui.save_files.push_back(target);
  GetParam().arrange(ui, target);
  const Snapshot before = Snapshot::take();
  const auto entries = folder_entries(dir.path());

  WriterProbe probe;
  const frame::Outcome out = frame::RUN_SAVE(aes31_params(), probe.writer());
  EXPECT_NE(out, frame::Outcome::Done);
  EXPECT_EQ(testing_support::ReadFile(target), "old bytes\r\n");
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(folder_entries(dir.path()), entries) << "a file was left behind";
  EXPECT_EQ(ui.logos, std::vector<bool>{false});  // no done mark stays
  for (const auto& s : ui.panel0) EXPECT_EQ(s.find("is created"), std::string::npos) << s;
  // Rates, tracks and the clips' ids and names as before the command.
  const Snapshot after = Snapshot::take();
  EXPECT_TRUE(after == before);
  EXPECT_EQ(after.samplerate, before.samplerate);
  EXPECT_EQ(after.tracks, before.tracks);
}

INSTANTIATE_TEST_SUITE_P(
    Exits, FrameSaveExit,
    ::testing::Values(
        SaveExit{"samplerate_missing", [](RecordingUi&, const std::string&) { SAMPLERATE = 0; }},
        SaveExit{"framerate_missing", [](RecordingUi&, const std::string&) { FRAMERATE = 0; }},
        SaveExit{"samplerate_without_indicator", [](RecordingUi&, const std::string&) { SAMPLERATE = 22050; }},
        SaveExit{"framerate_without_indicator", [](RecordingUi&, const std::string&) { FRAMERATE = 50; }},
        SaveExit{"no_track_no_marker",
                 [](RecordingUi&, const std::string&) {
                   for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) t->SELECTED = 0;
                   ANF_MARK_ZEIGER = nullptr;
                   MARKERANZAHL = 0;
                 }},
        SaveExit{"oversized_fades_offline_no",
                 [](RecordingUi& u, const std::string&) {
                   OVERLOADEDFADES = 1;
                   OFFLINE_FILES = 2;
                   u.answers.push_back(Answer::No);
                 }},
        SaveExit{"offline_before_options_no",
                 [](RecordingUi& u, const std::string&) {
                   OFFLINE_FILES = 2;
                   u.answers.push_back(Answer::No);
                 }},
        SaveExit{"offline_removal_cancel",
                 [](RecordingUi& u, const std::string&) {
                   OFFLINE_FILES = 2;
                   EXPORT_ONLY_USED_FILES = true;
                   u.answers.push_back(Answer::Cancel);
                 }},
        SaveExit{"options_cancel",
                 [](RecordingUi& u, const std::string&) { u.option_results.push_back(OPTION_CANCEL); }},
        SaveExit{"offline_after_options_no",
                 [](RecordingUi& u, const std::string&) {
                   OFFLINE_FILES = 2;
                   u.answers.push_back(Answer::Yes);
                   u.answers.push_back(Answer::No);
                 }},
        SaveExit{"save_dialog_cancel",
                 [](RecordingUi& u, const std::string&) {
                   u.save_files.clear();
                   u.save_files.push_back(std::nullopt);
                 }},
        SaveExit{"selection_emptied_with_the_dialog",
                 [](RecordingUi& u, const std::string&) {
                   ANF_MARK_ZEIGER = nullptr;
                   MARKERANZAHL = 0;
                   u.on_options = [](const OptionsRequest&) {
                     for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) t->SELECTED = 0;
                   };
                 }},
        SaveExit{"rename_question_no",
                 [](RecordingUi& u, const std::string&) {
                   FILES_UMNENNEN = true;
                   u.answers.push_back(Answer::No);
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Frame, WriterFailureKeepsTheTarget) {
  build_session();
  QUELLDATEINAME = dir.file("reel.adl");
  const std::string target = dir.write("out.adl", "old");
  ui.save_files.push_back(target);
  auto failing = [](frame::SaveTarget& t) {
    t.write("half");
    return false;
  };
  EXPECT_EQ(frame::RUN_SAVE(aes31_params(), failing), frame::Outcome::Failed);
  EXPECT_EQ(testing_support::ReadFile(target), "old");
  EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{"out.adl"}));
}

// A list loaded with offline media and saved again: the save tells about
// the offline media once, after the options dialog, with the button that
// goes on as default; declining it writes nothing. With "export only used
// files" (all of this list's media offline) the one box is the refusal.
TEST_F(Frame, OfflineMediaAreToldOnceAfterTheOptions) {
  struct Case {
    const char* name;
    frame::Outcome (*save)();
    const char* target;
    bool only_used;
    MsgKind kind;
    Answer answer;
  } cases[] = {
      {"AES31", edl::SAVE_AES31, "out.adl", false, MsgKind::QuestionYesDefault, Answer::Yes},
      {"AES31 only used files", edl::SAVE_AES31, "out.adl", true, MsgKind::Error, Answer::Ok},
      {"AES31 declined", edl::SAVE_AES31, "out.adl", false, MsgKind::QuestionYesDefault, Answer::No},
      {"OpenTL", edl::SAVE_OPENTL, "out.tl", false, MsgKind::QuestionYesDefault, Answer::Yes},
      {"OpenTL only used files", edl::SAVE_OPENTL, "out.tl", true, MsgKind::Error, Answer::Ok},
      {"OpenTL declined", edl::SAVE_OPENTL, "out.tl", false, MsgKind::QuestionYesDefault, Answer::No},
  };
  const std::string file = dir.write("reel.adl", sample_adl());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.open_files.push_back(std::vector<std::string>{file});
    ASSERT_EQ(edl::LOAD_AES31(), frame::Outcome::Done);
    ASSERT_EQ(OFFLINE_FILES, 2);
    TempDir out;
    const std::string target = out.file(c.target);
    ui.save_files.clear();
    ui.save_files.push_back(target);
    ui.boxes.clear();
    ui.option_requests.clear();
    ui.answers = {c.answer};
    EXPORT_ONLY_USED_FILES = c.only_used;
    int options_before_box = -1;
    ui.on_options = [&](const OptionsRequest&) { options_before_box = static_cast<int>(ui.boxes.size()); };
    const frame::Outcome outcome = c.save();
    ui.on_options = nullptr;
    std::vector<RecordingUi::Box> told;
    for (const auto& b : ui.boxes)
      if (b.caption == "Offline Files in Project!") told.push_back(b);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, c.kind);
    EXPECT_EQ(options_before_box, 0) << "no offline box before the options dialog";
    // With "export only used files" every clip of this list would be left
    // out: the one box says so and nothing is written.
    const bool goes_on = !c.only_used && (c.answer == Answer::Yes || c.answer == Answer::Ok);
    EXPECT_EQ(outcome, c.only_used ? frame::Outcome::Failed : goes_on ? frame::Outcome::Done : frame::Outcome::Refused);
    EXPECT_EQ(std::filesystem::exists(target), goes_on);
    EXPORT_ONLY_USED_FILES = false;
  }
}

TEST_F(Frame, SaveWritesThroughTheTemporaryFileAndShowsTheDoneMark) {
  build_session();
  QUELLDATEINAME = dir.file("reel.adl");
  ui.save_files.push_back(dir.file("new.adl"));
  ui.gain_bars[GainBar::ClipGainReduce] = 6;
  ui.gain_bars[GainBar::AutomationGainReduce] = 3;
  WriterProbe probe;
  const Snapshot before = Snapshot::take();
  EXPECT_EQ(frame::RUN_SAVE(aes31_params(), probe.writer()), frame::Outcome::Done);
  EXPECT_EQ(testing_support::ReadFile(dir.file("new.adl")), "new session\r\n");
  EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{"new.adl"}));
  EXPECT_EQ(ui.panel0.back(), "... " + dir.file("new.adl") + " is created ! ");
  EXPECT_EQ(ui.logos, (std::vector<bool>{true}));
  EXPECT_EQ(CLIPGAINOFFSET, 6);
  EXPECT_EQ(AUTOMATIONGAINOFFSET, 3);
  EXPECT_EQ(ui.gain_bars[GainBar::ClipGainReduce], 0);
  // The dialogs the save showed.
  ASSERT_EQ(ui.option_requests.size(), 1u);
  EXPECT_EQ(ui.option_requests[0].tabs, (std::vector<OptionTab>{OptionTab::AES31, OptionTab::Save}));
  EXPECT_TRUE(ui.option_requests[0].show_save_status);
  EXPECT_EQ(ui.option_requests[0].save_status.find("2/2 Tracks selected to save, "), 0u);
  EXPECT_NE(ui.option_requests[0].save_status.find(" markers"), std::string::npos);
  ASSERT_EQ(ui.save_requests.size(), 1u);
  EXPECT_EQ(ui.save_requests[0].file_name, "reel#1");
  EXPECT_EQ(ui.save_requests[0].initial_dir, dir.path() + "/");
  // The writer saw save ids and the MARKER track; afterwards the session
  // is as before.
  EXPECT_EQ(probe.tracks, (std::vector<std::string>{"Dialog", "Music", "MARKER"}));
  EXPECT_TRUE(Snapshot::take() == before);
}

TEST_F(Frame, SecondSaveAddsNoSecondMarkerTrack) {
  build_session();
  QUELLDATEINAME = dir.file("reel.adl");
  for (int i = 0; i < 2; ++i) {
    ui.save_files.push_back(dir.file("s" + std::to_string(i) + ".adl"));
    WriterProbe probe;
    ASSERT_EQ(frame::RUN_SAVE(aes31_params(), probe.writer()), frame::Outcome::Done);
    EXPECT_EQ(probe.tracks, (std::vector<std::string>{"Dialog", "Music", "MARKER"}));
  }
  EXPECT_EQ(TRACKANZAHL, 2);
}

TEST_F(Frame, SaveKeepsPermissionBitsAndWritesThroughALink) {
  build_session();
  QUELLDATEINAME = dir.file("reel.adl");
  const std::string real = dir.write("real.adl", "old");
  chmod(real.c_str(), 0604);
  ASSERT_EQ(symlink("real.adl", dir.file("link.adl").c_str()), 0);
  ui.save_files.push_back(dir.file("link.adl"));
  WriterProbe probe;
  ASSERT_EQ(frame::RUN_SAVE(aes31_params(), probe.writer()), frame::Outcome::Done);
  struct stat st {};
  ASSERT_EQ(lstat(dir.file("link.adl").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced";
  EXPECT_EQ(testing_support::ReadFile(real), "new session\r\n");
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0604u);
}

TEST_F(Frame, FolderThatTakesNoFileIsAnErrorWithoutDoneMark) {
  build_session();
  QUELLDATEINAME = dir.file("reel.adl");
  // A "folder" that is a plain file takes no file, whatever rights the
  // test runs with.
  const std::string plain = dir.write("plain", "x");
  ui.save_files.push_back(plain + "/x.adl");
  WriterProbe probe;
  EXPECT_EQ(frame::RUN_SAVE(aes31_params(), probe.writer()), frame::Outcome::Failed);
  EXPECT_EQ(probe.calls, 0);
  EXPECT_EQ(ui.logos, std::vector<bool>{false});  // no done mark stays
  ASSERT_FALSE(ui.boxes.empty());
  EXPECT_EQ(ui.boxes.back().kind, MsgKind::Error);
  for (const auto& s : ui.panel0) EXPECT_EQ(s.find("is created"), std::string::npos);
}

TEST_F(Frame, SelectedAudioStepRedirectsIntoTheProjectFolder) {
  build_session();
  QUELLDATEINAME = dir.file("reel.adl");
  ui.save_files.push_back(dir.file("out.adl"));
  COPYALL = true;
  WriterProbe probe;
  ASSERT_EQ(frame::RUN_SAVE(aes31_params(), probe.writer()), frame::Outcome::Done);
  EXPECT_EQ(WORT, dir.file("reel#1"));
  EXPECT_EQ(ZIELDATEINAME, dir.file("reel#1/out.adl"));
  EXPECT_EQ(testing_support::ReadFile(dir.file("reel#1/out.adl")), "new session\r\n");
  // Nothing was copied into the project's "Audio Files": no empty folder
  // is left behind.
  EXPECT_FALSE(std::filesystem::exists(dir.file("reel#1/Audio Files")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.adl")));
  ASSERT_FALSE(ui.boxes.empty());
  // The session's media are not there: the project does not hold them,
  // and the end says so.
  EXPECT_EQ(ui.boxes.back().text, "Create project in the directory " + dir.file("reel#1/") +
                                      "\r\n\n2 media file(s) not copied into the project, used where they are:\r\n"
                                      "/nonexistent/a.wav\r\n/nonexistent/b.wav");
}

TEST_F(Frame, MarkersAloneAreEnoughAndAnEmptySessionGetsOneTrack) {
  RESET_VARIABLEN();
  SAMPLERATE = 48000;
  FRAMERATE = 25;
  MARKERTOCLIP = false;
  MARKERZEIGER m = nullptr;
  APPENDMARKER(ANF_MARK_ZEIGER, m);
  QUELLDATEINAME = dir.file("reel.adl");
  ui.save_files.push_back(dir.file("m.adl"));
  WriterProbe probe;
  ASSERT_EQ(frame::RUN_SAVE(aes31_params(), probe.writer()), frame::Outcome::Done);
  EXPECT_EQ(probe.tracks, (std::vector<std::string>{"Track 1"}));
}

}  // namespace

namespace {

// The renaming question is asked right after the save dialog, between the
// format's check and its check after the question: its No ends the save
// before any audio step, folder or file, so the split leaves no
// right-channel track and no project folder behind.
TEST_F(Frame, RenameNoEndsTheSaveBeforeAnyStep) {
  build_session();
  QUELLDATEINAME = dir.file("reel.adl");
  TRACKZEIGER dialog = ANFANGTRACKZEIGER;
  dialog->TYP = "AUDIO";
  dialog->STEREOSPLIT = 1;
  dialog->CLIPLISTE->MULTICHANNEL = 1;
  const int64_t loaded_id = dialog->CLIPLISTE->DATEIID;
  const std::string target = dir.write("out.adl", "old");
  ui.save_files.push_back(target);
  SPLIT = true;
  FILES_UMNENNEN = true;
  testing_support::RecordingSteps steps;
  std::vector<std::string> order;
  frame::SaveParams p = aes31_params();
  p.check = [&] {
    order.push_back("check");
    return true;
  };
  p.check_after_rename = [&] {
    order.push_back("after rename");
    return true;
  };
  ui.answers.push_back(Answer::No);  // the renaming question
  WriterProbe probe;
  EXPECT_EQ(frame::RUN_SAVE(p, probe.writer()), frame::Outcome::Refused);
  EXPECT_EQ(probe.calls, 0);
  EXPECT_EQ(order, (std::vector<std::string>{"check"}));
  ASSERT_FALSE(ui.boxes.empty());
  EXPECT_EQ(ui.boxes.back().caption, "Attention !");
  EXPECT_EQ(ui.boxes.back().kind, MsgKind::QuestionYesDefault);
  EXPECT_EQ(steps.names(), (std::vector<std::string>{"CHECKPT5SHORTNAMES"})) << "only the summary's name check";
  std::vector<std::string> names;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) names.push_back(t->NAME);
  EXPECT_EQ(names, (std::vector<std::string>{"Dialog", "Music"}));
  EXPECT_EQ(TRACKANZAHL, 2);
  EXPECT_EQ(dialog->CLIPLISTE->DATEIID, loaded_id);
  EXPECT_FALSE(std::filesystem::exists(dir.file("reel#1")));
  EXPECT_EQ(testing_support::ReadFile(target), "old");
  EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{"out.adl"}));
}

// After a Yes the check after the question runs, and the renaming step at
// its place behind the split, copy and conversion.
TEST_F(Frame, RenameYesRunsTheCheckAfterItAndRenamesLast) {
  build_session();
  QUELLDATEINAME = dir.file("reel.adl");
  ui.save_files.push_back(dir.file("out.adl"));
  COPYALL = true;
  FILES_UMNENNEN = true;
  testing_support::RecordingSteps steps;
  std::vector<std::string> order;
  frame::SaveParams p = aes31_params();
  p.check = [&] {
    order.push_back("check " + std::to_string(ui.boxes.size()));
    return true;
  };
  p.check_after_rename = [&] {
    order.push_back("after rename " + std::to_string(ui.boxes.size()));
    return true;
  };
  WriterProbe probe;
  ASSERT_EQ(frame::RUN_SAVE(p, probe.writer()), frame::Outcome::Done);
  EXPECT_EQ(order, (std::vector<std::string>{"check 0", "after rename 1"}));
  EXPECT_EQ(steps.names(), (std::vector<std::string>{"CHECKPT5SHORTNAMES", "CHECKPT5SHORTNAMES", "COPY_ALL_FILES",
                                                     "RENAME_FILES"}));
  // A No from the check after the question ends the save with nothing made.
  ui.save_files.push_back(dir.file("second.adl"));
  COPYALL = false;
  p.check_after_rename = [] { return false; };
  EXPECT_EQ(frame::RUN_SAVE(p, probe.writer()), frame::Outcome::Refused);
  EXPECT_FALSE(std::filesystem::exists(dir.file("second.adl")));
}

}  // namespace

namespace {

// With the placeholder standing in for offline media, the save list built
// for the options summary copies nothing (not even into the folder of the
// last save); the list built for writing copies the placeholder into the
// final target's folder.
TEST_F(Frame, PlaceholderIsCopiedOnlyForTheWrittenFileIntoItsFolder) {
  TempDir earlier;
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "16", "-c", "1", dir.file("DUMMY.WAV"), "trim", "0", "1"}))
      << "sox is needed";
  build_session();
  DUMMYST = dir.file("DUMMY.WAV");
  QUELLDATEINAME = dir.file("reel.adl");
  ANFANG_DATEI_ZEIGER->OFFLINE = 1;
  ANFANG_DATEI_ZEIGER->PFAD = DUMMYST;
  SETDUMMY = true;
  MARKERTOCLIP = false;

  // Options cancelled: nothing copied anywhere.
  ZIELDATEINAME = earlier.file("last.adl");
  ui.option_results.push_back(OPTION_CANCEL);
  WriterProbe probe;
  EXPECT_EQ(frame::RUN_SAVE(aes31_params(), probe.writer()), frame::Outcome::Refused);
  EXPECT_TRUE(std::filesystem::is_empty(earlier.path()));

  // A save into a project folder: the copy lands beside the written file.
  ui.save_files.push_back(earlier.file("out.adl"));
  COPYALL = true;
  ASSERT_EQ(frame::RUN_SAVE(aes31_params(), probe.writer()), frame::Outcome::Done);
  EXPECT_TRUE(std::filesystem::exists(dir.file("reel#1/DUMMY.WAV")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("reel#1/out.adl")));
  EXPECT_FALSE(std::filesystem::exists(earlier.file("DUMMY.WAV")));
  SETDUMMY = false;
}

}  // namespace

namespace {

// A cancel that reaches a pump while the writer runs leaves the save as
// the Cancelled exception: the old file stays, the temporary file goes,
// the clips get their ids back and the MARKER track goes.
TEST_F(Frame, CancelWhileWritingLeavesNothingBehind) {
  build_session();
  QUELLDATEINAME = dir.file("reel.adl");
  const std::string target = dir.write("out.adl", "old");
  ui.save_files.push_back(target);
  const Snapshot before = Snapshot::take();
  auto cancelling = [](frame::SaveTarget& t) {
    t.write("half of it");
    CANCEL_REQUESTED = true;
    PUMP();
    return true;
  };
  EXPECT_THROW(frame::RUN_SAVE(aes31_params(), cancelling), Cancelled);
  EXPECT_EQ(testing_support::ReadFile(target), "old");
  EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{"out.adl"}));
  EXPECT_TRUE(Snapshot::take() == before);
  EXPECT_EQ(ui.logos, std::vector<bool>{false});  // no done mark stays
}

}  // namespace

namespace {

// ---- the save members a format sets ------------------------------------------------

// Every member left as it is gives the frame's own behaviour; the cases
// below set one member each and look at what changes.

TEST_F(Frame, OpeningQuestionComesFirstAndItsNoEndsTheSave) {
  build_session();
  QUELLDATEINAME = dir.file("reel.adl");
  SAMPLERATE = 0;  // the rate check would refuse later
  frame::SaveParams p = aes31_params();
  p.opening_question = [] {
    return model::ui().ask(MsgKind::QuestionNoDefault, "too long", "Project too long!") == Answer::Yes;
  };
  WriterProbe probe;
  EXPECT_EQ(frame::RUN_SAVE(p, probe.writer()), frame::Outcome::Refused);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].caption, "Project too long!");
  EXPECT_TRUE(ui.option_requests.empty());
}

TEST_F(Frame, OversizedFadesTextsAndCondition) {
  build_session();
  QUELLDATEINAME = dir.file("reel.adl");
  OVERLOADEDFADES = 1;
  ui.save_files.push_back(dir.file("a.adl"));
  WriterProbe probe;
  // The frame's own notice.
  ASSERT_EQ(frame::RUN_SAVE(aes31_params(), probe.writer()), frame::Outcome::Done);
  ASSERT_FALSE(ui.boxes.empty());
  EXPECT_EQ(ui.boxes.front().text,
            "There are oversized fades in offline media. For correct translation they will be consolidate.");
  // A format's notice, and its condition that does not hold.
  frame::SaveParams p = aes31_params();
  p.oversized_notice = "own notice";
  ui.boxes.clear();
  ui.save_files.push_back(dir.file("b.adl"));
  ASSERT_EQ(frame::RUN_SAVE(p, probe.writer()), frame::Outcome::Done);
  EXPECT_EQ(ui.boxes.front().text, "own notice");
  p.oversized_when = [] { return false; };
  ui.boxes.clear();
  ui.save_files.push_back(dir.file("c.adl"));
  ASSERT_EQ(frame::RUN_SAVE(p, probe.writer()), frame::Outcome::Done);
  for (const auto& b : ui.boxes) EXPECT_NE(b.caption, "Oversized Fades in Project!");
  // The question with offline media: the frame's, or a format's own.
  OFFLINE_FILES = 1;
  p.oversized_when = nullptr;
  ui.boxes.clear();
  ui.answers.push_back(Answer::No);
  EXPECT_EQ(frame::RUN_SAVE(p, probe.writer()), frame::Outcome::Refused);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, frame::OVERSIZED_QUESTION);
  ui.boxes.clear();
  ui.answers.push_back(Answer::No);
  {
    frame::Save save(p);
    EXPECT_FALSE(save.oversized_fades("own question"));
    EXPECT_EQ(save.ended(), frame::Outcome::Refused);
  }
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "own question");
}

TEST_F(Frame, QuestionsBeforeTheOptionsReplaceTheNameCheckAndUndoTheListOnNo) {
  build_session();
  QUELLDATEINAME = dir.file("reel.adl");
  testing_support::RecordingSteps steps;
  const Snapshot before = Snapshot::take();
  frame::SaveParams p = aes31_params();
  int asked = 0;
  p.questions_before_options = [&](frame::Save&) {
    ++asked;
    EXPECT_EQ(ANFANGTRACKZEIGER->CLIPLISTE->DATEIID, 1) << "the save list is built";
    return false;
  };
  WriterProbe probe;
  EXPECT_EQ(frame::RUN_SAVE(p, probe.writer()), frame::Outcome::Refused);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(steps.names().empty()) << "the frame's name check is replaced";
  EXPECT_TRUE(ui.option_requests.empty());
  EXPECT_TRUE(Snapshot::take() == before);
}

TEST_F(Frame, MultitrackTickAndTheOptionsDialogsWayOut) {
  build_session();
  QUELLDATEINAME = dir.file("reel.adl");
  testing_support::RecordingSteps steps;  // leaves MULTITRACK as set
  MULTITRACK = 1;
  frame::SaveParams p = aes31_params();
  std::vector<bool> seen;
  p.before_options = [] { model::ui().set_option_enabled(OptionBox::use_autofade, false); };
  ui.on_options = [&](const OptionsRequest&) {
    EXPECT_FALSE(ui.boxes_enabled[OptionBox::use_autofade]);
    seen.push_back(model::ui().option_box(OptionBox::SplitStereoFiles));
  };
  // Cancel ends the save. (A save that changes the dialog's state for
  // itself sets it back in its own order, the Pro Tools 5 save's
  // automatic-fade box: its exits test that.)
  ui.option_results.push_back(OPTION_CANCEL);
  WriterProbe probe;
  EXPECT_EQ(frame::RUN_SAVE(p, probe.writer()), frame::Outcome::Refused);
  EXPECT_EQ(seen, (std::vector<bool>{true}));
  // Without the MULTITRACK tick, OK.
  ui.boxes_checked.clear();
  p.multitrack_tick = false;
  ui.save_files.push_back(dir.file("a.adl"));
  EXPECT_EQ(frame::RUN_SAVE(p, probe.writer()), frame::Outcome::Done);
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  MULTITRACK = 0;
}

TEST_F(Frame, ProposedAndForcedExtensions) {
  build_session();
  QUELLDATEINAME = dir.file("reel.adl");
  struct Case {
    const char* chosen;
    const char* ext;
    bool dropped;
    const char* proposed;
    const char* written;  // in dir; the project folder is the name without extension
  };
  const Case cases[] = {
      {"Mix", "", false, "reel#1", "Mix"},
      {"Mix", ".pt5", false, "reel.pt5", "Mix.pt5"},
      {"Mix.PT5", ".pt5", false, "reel.pt5", "Mix.PT5"},
      {"x.txt", ".xml", true, "reel#1", "x.txt.xml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    frame::SaveParams p = aes31_params();
    p.proposed_extension = c.ext;
    p.forced_extension = c.ext;
    p.extension_dropped = [&] { return c.dropped; };
    p.project_from_target = true;
    ui.save_requests.clear();
    ui.save_files.push_back(dir.file(c.chosen));
    WriterProbe probe;
    ASSERT_EQ(frame::RUN_SAVE(p, probe.writer()), frame::Outcome::Done);
    EXPECT_EQ(ui.save_requests.at(0).file_name, c.proposed);
    EXPECT_EQ(ZIELDATEINAME, dir.file(c.written));
    EXPECT_TRUE(std::filesystem::exists(dir.file(c.written)));
    std::string stem = c.written;
    stem.erase(stem.rfind('.') == std::string::npos ? stem.size() : stem.rfind('.'));
    EXPECT_EQ(WORT, dir.file(stem));
  }
}

// The rows of the save list for the writer, for a step sequence of a
// test's own.
void save_list_for_writer(const frame::SaveStepArgs& s) { frame::RUN_IN_ORDER(frame::WRITER_LIST_ORDER(), s); }

// A save in the frame's order whose steps are one row running what the
// test gives (in place of FRAME_SAVE_ORDER).
std::function<bool(const frame::SaveStepArgs&)> g_test_steps;
bool test_steps(const frame::SaveStepArgs& s) { return g_test_steps(s); }

frame::Outcome save_with_steps(const frame::SaveParams& p, const frame::Writer& write,
                               std::function<bool(const frame::SaveStepArgs&)> steps) {
  g_test_steps = std::move(steps);
  const frame::SaveOrder order = {{frame::ALWAYS, test_steps, frame::ListInput::Kept}};
  frame::Save save(p);
  if (!save.opening_question() || !save.oversized_fades() || !save.rates_and_selection() ||
      !save.offline_before_options() || !save.summary() || !save.options() || !save.after_options() ||
      !save.save_dialog() || !save.checks() || !save.rename_question() || !save.project_folder() ||
      !save.target() || !save.steps(order) || !save.write(write))
    return save.ended();
  return save.done();
}

TEST_F(Frame, RedirectPredicateAndTheFormatsStepSequence) {
  build_session();
  QUELLDATEINAME = dir.file("reel.adl");
  testing_support::RecordingSteps steps;
  frame::SaveParams p = aes31_params();
  p.forced_extension = ".pt5";
  p.project_from_target = true;
  p.redirect = [] { return true; };
  std::string seen_p, seen_t;
  bool params_handed = false;
  const auto sequence = [&](const frame::SaveStepArgs& s) {
    seen_p = s.P;
    seen_t = s.T;
    params_handed = &s.params == &p;
    save_list_for_writer(s);
    frame::SAVE_EMPTY_TRACK(s);
    return true;
  };
  ui.save_files.push_back(dir.file("Mix"));
  WriterProbe probe;
  ASSERT_EQ(save_with_steps(p, probe.writer(), sequence), frame::Outcome::Done);
  EXPECT_EQ(seen_p, dir.file("Mix"));
  EXPECT_EQ(seen_t, dir.file("Mix.pt5"));
  EXPECT_TRUE(params_handed);
  EXPECT_EQ(ZIELDATEINAME, dir.file("Mix/Mix.pt5"));
  EXPECT_EQ(testing_support::ReadFile(dir.file("Mix/Mix.pt5")), "new session\r\n");
  // The sequence made the MARKER track, which the Save took out again; only
  // the summary's name check ran.
  EXPECT_EQ(probe.tracks, (std::vector<std::string>{"Dialog", "Music", "MARKER"}));
  EXPECT_EQ(TRACKANZAHL, 2);
  EXPECT_EQ(steps.names(), (std::vector<std::string>{"CHECKPT5SHORTNAMES"}));

  // A sequence that says No ends the save with the target untouched.
  std::filesystem::create_directory(dir.file("Old"));
  const std::string target = dir.write("Old/Old.pt5", "old");
  ui.save_files.push_back(target);
  const auto refusing_steps = [](const frame::SaveStepArgs& s) {
    save_list_for_writer(s);
    return false;
  };
  const Snapshot before = Snapshot::take();
  EXPECT_EQ(save_with_steps(p, probe.writer(), refusing_steps), frame::Outcome::Refused);
  EXPECT_EQ(testing_support::ReadFile(target), "old");
  EXPECT_TRUE(Snapshot::take() == before);
}

// The Save gives back what the steps made: the MARKER track with its
// placeholder, the "A# ..." copy of a MARKER track and the rebuilt scene
// list with the marker count it raised, and a track and a file a step made
// outside the frame's own steps (the empty track, a channel file) too,
// with the counters they raised: the session is the one the save found.
std::string last_file_path() {
  AUDIOZEIGER a = ANFANG_DATEI_ZEIGER;
  while (a != nullptr && a->NEXT != nullptr) a = a->NEXT;
  return a == nullptr ? "" : a->PFAD;
}

TEST_F(Frame, SaveGivesBackExactlyWhatItsStepsMade) {
  build_session();
  QUELLDATEINAME = dir.file("reel.adl");
  TRACKZEIGER cues = nullptr;
  APPENDTRACK(ANFANGTRACKZEIGER, cues);
  ++TRACKANZAHL;
  ++SELECTED_TRACKS;
  cues->NAME = "Cues";
  cues->TYP = "MARKER";
  cues->SELECTED = 1;
  cues->POSITION = cues->INDEX = TRACKANZAHL;
  EVENTZEIGER cue = nullptr;
  APPENDCLIP(cues->CLIPLISTE, cue);
  cue->NAME = "cue";
  MARKERZEIGER old_scene = nullptr;
  APPENDMARKER(ANF_SCENE_ZEIGER, old_scene);
  old_scene->NAME = "old scene";
  SCENEDIGITS = "2";
  const Snapshot before = Snapshot::take();
  const MARKERZEIGER scenes = ANF_SCENE_ZEIGER, marks = ANF_MARK_ZEIGER;
  const int32_t markers = MARKERANZAHL, files = AUDIODATEIANZAHL;

  frame::SaveParams p = aes31_params();
  std::string scene_seen;
  const auto sequence = [&](const frame::SaveStepArgs& s) {
    save_list_for_writer(s);  // the MARKER track
    MARKERTRACKSTOAUDIOTRACKS();
    // Made outside the frame's steps: they go too.
    TRACKZEIGER kept = nullptr;
    APPENDTRACK(ANFANGTRACKZEIGER, kept);
    kept->NAME = "kept";
    AUDIOZEIGER channel_file = nullptr;
    APPENDAUDIOFILE(ANFANG_DATEI_ZEIGER, channel_file);
    channel_file->PFAD = "/nonexistent/a#1.wav";
    channel_file->ID = 99;
    ++AUDIODATEIANZAHL;
    EXPECT_TRUE(MARKERTOSCENES());
    scene_seen = ANF_SCENE_ZEIGER == nullptr ? "" : ANF_SCENE_ZEIGER->NAME;
    return true;
  };
  ui.save_files.push_back(dir.file("out.adl"));
  WriterProbe probe;
  ASSERT_EQ(save_with_steps(p, probe.writer(), sequence), frame::Outcome::Done);
  EXPECT_EQ(probe.tracks, (std::vector<std::string>{"Dialog", "Music", "Cues", "MARKER", "A# Cues", "kept"}));
  EXPECT_EQ(scene_seen, "cue");

  Snapshot after = Snapshot::take();
  EXPECT_EQ(after.tracks, before.tracks);
  EXPECT_EQ(after.clips, before.clips);
  EXPECT_EQ(after.clipanzahl, before.clipanzahl);
  EXPECT_EQ(after.files, before.files);
  EXPECT_EQ(AUDIODATEIANZAHL, files);
  EXPECT_NE(last_file_path(), "/nonexistent/a#1.wav");
  EXPECT_EQ(ANF_SCENE_ZEIGER, scenes);
  EXPECT_EQ(ANF_SCENE_ZEIGER->NAME, "old scene");
  EXPECT_EQ(ANF_MARK_ZEIGER, marks);
  EXPECT_EQ(MARKERANZAHL, markers);
  EXPECT_TRUE(testing_support::ListIntact(ANFANGTRACKZEIGER));
  EXPECT_TRUE(testing_support::ListIntact(ANFANG_DATEI_ZEIGER));
  EXPECT_EQ(ANFANGTRACKZEIGER->LAST->NAME, before.tracks.back());
}

// The Save takes out every track the marker steps made for the save (the
// A# copies of a MARKER track and the SCENES track of region clips with its
// placeholder) and sets the markers, the scenes and the marker count back;
// on a way out after the steps too.
TEST_F(Frame, SaveTakesTheSceneAndMarkerTracksOut) {
  build_session();
  QUELLDATEINAME = dir.file("reel.adl");
  TRACKZEIGER cues = nullptr;
  APPENDTRACK(ANFANGTRACKZEIGER, cues);
  ++TRACKANZAHL;
  cues->NAME = "Cues";
  cues->TYP = "MARKER";
  cues->SELECTED = 1;
  SELECTED_TRACKS = TRACKANZAHL;
  SCENEDIGITS = "2";
  frame::SaveParams p = aes31_params();
  p.marker_to_clip = false;
  bool end_with_no = false;
  const auto sequence = [&](const frame::SaveStepArgs& s) {
    s.save.undo_list();
    MARKERTRACKSTOAUDIOTRACKS();
    EXPECT_TRUE([&] {
      if (!MARKERTOSCENES()) return false;
      frame::REGION_TRACK(ANF_SCENE_ZEIGER, "SCENES");
      ANF_MARK_ZEIGER = ANF_SCENE_ZEIGER;
      return true;
    }());
    s.save.build_list(/*beside_target=*/true);
    return !end_with_no;
  };
  const Snapshot before = Snapshot::take();
  const MARKERZEIGER markers = ANF_MARK_ZEIGER, scenes = ANF_SCENE_ZEIGER;
  const int32_t count = MARKERANZAHL, selected = SELECTED_TRACKS;
  for (bool no : {false, true}) {
    SCOPED_TRACE(no);
    end_with_no = no;
    ui.save_files.push_back(dir.file(no ? "b.adl" : "a.adl"));
    WriterProbe probe;
    EXPECT_EQ(save_with_steps(p, probe.writer(), sequence), no ? frame::Outcome::Refused : frame::Outcome::Done);
    if (!no) {
      EXPECT_EQ(probe.tracks, (std::vector<std::string>{"Dialog", "Music", "Cues", "A# Cues", "SCENES"}));
    }
    const Snapshot after = Snapshot::take();
    EXPECT_EQ(after.tracks, before.tracks);
    EXPECT_EQ(after.clips, before.clips);
    EXPECT_EQ(after.trackanzahl, before.trackanzahl);
    EXPECT_EQ(after.clipanzahl, before.clipanzahl);
    EXPECT_EQ(after.files, before.files);
    EXPECT_EQ(ANF_MARK_ZEIGER, markers);
    EXPECT_EQ(ANF_SCENE_ZEIGER, scenes);
    EXPECT_EQ(MARKERANZAHL, count);
    EXPECT_EQ(SELECTED_TRACKS, selected);
    EXPECT_EQ(ANFANGTRACKZEIGER->LAST, cues);
  }
}

// The frame's order with a format's own renaming question.
frame::Outcome save_renaming(const frame::SaveParams& p, const frame::Writer& write,
                             const std::function<bool(frame::Save&)>& rename) {
  frame::Save save(p);
  if (!save.oversized_fades() || !save.rates_and_selection() || !save.offline_before_options() || !save.summary() ||
      !save.options() || !save.after_options() || !save.save_dialog() || !save.checks() || !rename(save) ||
      !save.project_folder() || !save.target() || !save.steps(frame::FRAME_SAVE_ORDER()) || !save.write(write))
    return save.ended();
  return save.done();
}

TEST_F(Frame, RenameQuestionTextConditionAndDefault) {
  build_session();
  QUELLDATEINAME = dir.file("reel.adl");
  FILES_UMNENNEN = true;
  testing_support::RecordingSteps steps;
  frame::SaveParams p = aes31_params();
  ui.save_files.push_back(dir.file("a.adl"));
  ui.answers.push_back(Answer::Yes);
  WriterProbe probe;
  ASSERT_EQ(save_renaming(p, probe.writer(),
                          [](frame::Save& s) {
                            return s.rename_question(FILES_UMNENNEN || EXT_CHANGE != 0,
                                                     "original Audio source files will be renamed!");
                          }),
            frame::Outcome::Done);
  ASSERT_FALSE(ui.boxes.empty());
  EXPECT_EQ(ui.boxes[0].text, "original Audio source files will be renamed!");
  EXPECT_EQ(ui.boxes[0].kind, MsgKind::QuestionYesDefault);
  // Without the question (COPYALL set, say) the renaming step runs all the
  // same.
  COPYALL = true;
  ui.boxes.clear();
  steps.calls.clear();
  ui.save_files.push_back(dir.file("b.adl"));
  ASSERT_EQ(save_renaming(p, probe.writer(), [](frame::Save& s) { return s.rename_question(!COPYALL); }),
            frame::Outcome::Done);
  for (const auto& b : ui.boxes) EXPECT_NE(b.caption, "Attention !");
  EXPECT_EQ(steps.names().back(), "RENAME_FILES");
}

TEST_F(Frame, EndingTextsLogFootUntickAndNotice) {
  build_session();
  QUELLDATEINAME = dir.file("reel.adl");
  testing_support::RecordingSteps steps;
  WriterProbe probe;
  auto saved_texts = [&] {
    std::vector<std::string> v;
    for (const auto& t : ui.panel2)
      if (!t.empty()) v.push_back(t);
    return v;
  };
  // The frame's ending: no panel-2 text, no log foot, the notice after a
  // copy.
  COPYALL = true;
  ui.save_files.push_back(dir.file("a.adl"));
  ASSERT_EQ(frame::RUN_SAVE(aes31_params(), probe.writer()), frame::Outcome::Done);
  EXPECT_TRUE(saved_texts().empty());
  EXPECT_EQ(ui.log_appends, 0);
  EXPECT_EQ(ui.boxes.back().caption, "Attention");

  frame::SaveParams p = aes31_params();
  p.project_notice.clear();
  p.ending.saved_text = "Saved.  ";
  p.ending.saved_with_messages_text = "Saved. See logfile!";
  p.ending.log_foot = true;
  p.ending.untick = OptionBox::ClipGainAsAutomation;
  ui.boxes_checked[OptionBox::ClipGainAsAutomation] = true;
  ui.boxes.clear();
  ui.save_files.push_back(dir.file("b.adl"));
  ASSERT_EQ(frame::RUN_SAVE(p, probe.writer()), frame::Outcome::Done);
  EXPECT_EQ(saved_texts(), (std::vector<std::string>{ANFANG_FEHLERLISTE ? "Saved. See logfile!" : "Saved.  "}));
  EXPECT_EQ(ui.log_appends, 1);
  EXPECT_FALSE(ui.boxes_checked[OptionBox::ClipGainAsAutomation]);
  for (const auto& b : ui.boxes) EXPECT_NE(b.caption, "Attention");
  // With a message collected.
  FEHLERSAMMELN("a message");
  ui.save_files.push_back(dir.file("c.adl"));
  ASSERT_EQ(frame::RUN_SAVE(p, probe.writer()), frame::Outcome::Done);
  EXPECT_EQ(saved_texts().back(), "Saved. See logfile!");

  // A failed write: the log foot only when the format asks for it.
  auto failing = [](frame::SaveTarget&) { return false; };
  ui.save_files.push_back(dir.file("d.adl"));
  EXPECT_EQ(frame::RUN_SAVE(p, failing), frame::Outcome::Failed);
  EXPECT_EQ(ui.log_appends, 2);
  p.ending.log_foot_on_failure = true;
  ui.save_files.push_back(dir.file("e.adl"));
  EXPECT_EQ(frame::RUN_SAVE(p, failing), frame::Outcome::Failed);
  EXPECT_EQ(ui.log_appends, 3);
  // Each failed save says so where a done one says it saved.
  const std::vector<std::string> texts = saved_texts();
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[2], "Save failed!");
  EXPECT_EQ(texts[3], "Save failed!");
}

}  // namespace
