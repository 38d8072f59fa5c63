// FILL_WINDOW, LABEL_ENABLED and LABEL_DISABLED on a hand-built session,
// with the window's controls recorded by name.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/core/window_fill.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/messages.h"
#include "support/recording_ui.h"

namespace {

// Stands in for the main window. Every setter records into a map or flag keyed by the control's
// name, so a test reads back what FILL_WINDOW or LABEL_DISABLED did to each control. Reading a
// control that was never set through operator[] gives an empty string or false.
struct RecordedWindow : app::WindowControls {
  std::map<std::string, std::string> texts;
  std::map<std::string, bool> enabled;
  std::set<std::string> cleared;
  std::vector<std::string> memo;
  // simple is what simple_face_shown reports and starts true. The other three flags only turn on
  // when their call arrives, so a false flag means the call never came.
  bool simple = true, save_row = false, window_on = false, info_page = false;

  void set_text(const std::string& c, const std::string& t) override { texts[c] = t; }
  // Gives an empty string for a control never written, without adding it to the map.
  std::string text(const std::string& c) const override {
    auto it = texts.find(c);
    return it == texts.end() ? "" : it->second;
  }
  void set_enabled(const std::string& c, bool on) override { enabled[c] = on; }
  // Only records that a list was cleared; the LABEL_DISABLED test checks the names in this set.
  void clear_list(const std::string& c) override { cleared.insert(c); }
  void set_memo(const std::vector<std::string>& lines) override { memo = lines; }
  void show_info_page() override { info_page = true; }
  void enable_window() override { window_on = true; }
  bool simple_face_shown() const override { return simple; }
  void show_save_row() override { save_row = true; }
};

// The options dialog's boxes; a change of "Use_DummyAudio" counts the
// handler runs the box would cause.
struct RecordedOptions : app::OptionDialogControls {
  // Tests write checked_ directly to preset a box; that bypasses set_checked, so it counts no
  // handler run.
  std::map<std::string, bool> checked_, enabled;
  std::map<std::string, std::string> texts;
  int dummy_handler_runs = 0;
  bool dialog_enabled = false;
  void set_checked(const std::string& c, bool on) override {
    // Counts only a real change of Use_DummyAudio. operator[] treats an unseen box as false, so a
    // first set to false counts nothing, while a preset true followed by false counts one.
    if (checked_[c] != on && c == "Use_DummyAudio") ++dummy_handler_runs;
    checked_[c] = on;
  }
  bool checked(const std::string& c) const override {
    auto it = checked_.find(c);
    // A box that was never set reads as unchecked.
    return it != checked_.end() && it->second;
  }
  void set_enabled(const std::string& c, bool on) override { enabled[c] = on; }
  void set_text(const std::string& c, const std::string& t) override { texts[c] = t; }
  void set_dialog_enabled(bool on) override { dialog_enabled = on; }
};

// Wires both recorders into app before each test and unhooks them after, so no test's controls
// reach another. The session globals are reset on both sides because FILL_WINDOW reads and writes
// them.
class WindowFill : public ::testing::Test {
 protected:
  void SetUp() override {
    model::RESET_VARIABLEN();
    app::set_window_controls(&window);
    app::set_option_dialog_controls(&options);
  }
  void TearDown() override {
    app::set_window_controls(nullptr);
    app::set_option_dialog_controls(nullptr);
    model::RESET_VARIABLEN();
    // The source file names set in build_session are cleared explicitly so the next test starts
    // without them.
    model::QUELLDATEINAME.clear();
    model::SOURCEEDLNAME.clear();
  }

  // A session of 3 tracks (2 selected), 12 media files (2 offline), 48 kHz
  // and 25 fps, starting at 01:00:00:00.
  void build_session() {
    for (int i = 0; i < 3; ++i) {
      model::TRACKZEIGER t = nullptr;
      model::APPENDTRACK(model::ANFANGTRACKZEIGER, t);  // makes the record
      // i != 1 leaves the middle track unselected, which gives the "2 selected" the memo reports.
      t->SELECTED = i != 1;
    }
    // The track count is set explicitly to match the three records appended above.
    model::TRACKANZAHL = 3;
    for (int i = 0; i < 12; ++i) {
      model::AUDIOZEIGER a = nullptr;
      model::APPENDAUDIOFILE(model::ANFANG_DATEI_ZEIGER, a);
      // i >= 10 makes the last two of twelve files offline: 10 online, 2 offline.
      a->OFFLINE = i >= 10;
    }
    model::QUELLDATEINAME = "/Volumes/Work/Show/reel1.adl";
    model::SOURCEEDLNAME = "reel1";
    model::EDL_VERSION = "AES31 ADL 1.0";
    model::SAMPLERATE = 48000;
    model::FRAMERATE = 25;
    // PROJSTART is in samples: 48000 * 3600 is one hour at 48 kHz, shown as 01:00:00:00.
    model::PROJSTART = 48000LL * 3600;
    // The end adds 90 seconds (48000 * 90 samples), which the window shows as 01:01:30:00 at 25
    // fps.
    model::PROJENDE = 48000LL * 3600 + 48000LL * 90;
    model::CLIPANZAHL = 57;
    model::MARKERANZAHL = 4;
    model::GAINPOINTS = 120;
    model::MONO_FILE = 10;
    model::STEREO_FILE = 2;
    model::WAV_FILE = 5;
    model::BWF_FILE = 3;
    model::AIF_FILE = 1;
    // With two decimals, 6.0206 is shown as 6.02 dB.
    model::MAXCLIPGAIN = 6.0206;
    model::MAXAUTOMATIONGAIN = -3.5;
    // 1572864 bytes is 1.5 MiB, which the window shows as "1 MB " after rounding down.
    model::ALLFILESPACE = 1572864;
  }

  RecordedWindow window;
  RecordedOptions options;
  testing_support::RecordingUi ui;
};

TEST_F(WindowFill, TheSummaryMemoHoldsTheSessionInTheFixedOrder) {
  build_session();
  app::FILL_WINDOW();
  // The memo's separator is 50 dashes, one before the session lines and one after.
  const std::string rule(50, '-');
  const std::vector<std::string> expected = {
      "/Volumes/Work/Show/reel1.adl",
      "reel1",
      rule,
      "AES31 ADL 1.0",
      "Audiofiles online: 10 (10 mono, 2 stereo)",
      "Audiofiles offline: 2",
      "fS: 48000 Hz",
      "fps: 25 fps",
      "SessionStart: 01:00:00:00",
      "Tracks: 3 (2 selected to export)",
      "Clips: 57",
      "Marker: 4 locators",
      "Automation: 120 points",
      rule};
  EXPECT_EQ(window.memo, expected);
  // Project_end is PROJENDE as timecode. ProjectOffset stays at zero because the session sets no
  // offset.
  EXPECT_EQ(window.texts["Project_end"], "01:01:30:00");
  EXPECT_EQ(window.texts["ProjectOffset"], "00:00:00:00");
  // The format line names all four kinds even at zero counts. MXF and "other" are 0 because the
  // session sets neither.
  EXPECT_EQ(window.texts["FileFormat_online"], "5 WAV (3 with timestamp), 0 MXF, 1 AIF (0 with timestamp), 0 other");
  EXPECT_EQ(window.texts["MaxClipGainLabel"], "6.02 dB");
  EXPECT_EQ(window.texts["MaxAutomationGainLabel"], "-3.50 dB");
  EXPECT_EQ(window.texts["Project_Size"], "1 MB ");
  // FILL_WINDOW writes these counts back to model globals, taken from the lists built above.
  EXPECT_EQ(model::SELECTED_TRACKS, 2);
  EXPECT_EQ(model::ONLINE_FILES, 10);
  EXPECT_EQ(model::OFFLINE_FILES, 2);
  // the loaded state: saves enabled, the save row shown, the window usable
  EXPECT_TRUE(window.enabled["SaveAES_1"]);
  EXPECT_TRUE(window.enabled["ImportCMXEDL"]);
  EXPECT_TRUE(window.enabled["Conformer1"]);
  EXPECT_TRUE(window.enabled["ShowFiles1"]);
  EXPECT_TRUE(window.enabled["search_offline_files_folder"]);
  EXPECT_TRUE(window.save_row);
  EXPECT_TRUE(window.window_on);
  EXPECT_EQ(model::EDL_IS_LOADED, 1);
  EXPECT_FALSE(model::BreakFlag);
  // The status panel and progress values are read from the RecordingUi held by the fixture.
  EXPECT_EQ(ui.panel0.back(), "ready.");
  EXPECT_EQ(ui.progress_values.back(), 100);
  // the options dialog's presets for the next save
  EXPECT_TRUE(options.enabled["SplitStereoFiles"]);
  // After a load, the options dialog is preset to reuse existing audio and clip names. The new
  // audio file name is taken from SOURCEEDLNAME.
  EXPECT_TRUE(options.checked("UseExistingAudioFiles"));
  EXPECT_TRUE(options.checked("ClipName"));
  EXPECT_EQ(options.texts["Edit_NewAudioFileName"], "reel1");
  EXPECT_TRUE(options.dialog_enabled);
}

// One case per parameter: OTHERCHANNELS and OTHERFORMATS set on top of the built session, with the
// two texts expected.
struct ChannelCase {
  int other_channels;
  int other_formats;
  const char* online;
  const char* formats;
};

// Inherits the WindowFill fixture, so each parameter gets the same session and recorders.
class WindowFillCounts : public WindowFill, public ::testing::WithParamInterface<ChannelCase> {};

// With 0 other channels the online text leaves out the "other" term. The format line shows "0
// other" or "2 other" in both cases.
TEST_P(WindowFillCounts, OtherLayoutsAndFormatsAreNamedOnlyWhenThereAreSome) {
  build_session();
  model::OTHERCHANNELS = GetParam().other_channels;
  model::OTHERFORMATS = GetParam().other_formats;
  app::FILL_WINDOW();
  EXPECT_EQ(window.texts["Audiofiles_online"], GetParam().online);
  EXPECT_EQ(window.texts["FileFormat_online"], GetParam().formats);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, WindowFillCounts,
    ::testing::Values(
        ChannelCase{0, 0, "10 (10 mono, 2 stereo)", "5 WAV (3 with timestamp), 0 MXF, 1 AIF (0 with timestamp), 0 other"},
        ChannelCase{1, 2, "10 (10 mono, 2 stereo, 1 other)", "5 WAV (3 with timestamp), 0 MXF, 1 AIF (0 with timestamp), 2 other"}));

struct SizeCase {
  int64_t bytes;
  const char* text;
};

class WindowFillSize : public WindowFill, public ::testing::WithParamInterface<SizeCase> {};

// The expected texts show whole mebibytes rounded down with a trailing blank: 1048575 gives 0, and
// 5 << 40 gives 5 * 2^20 = 5242880.
TEST_P(WindowFillSize, ProjectSizeIsWholeMegabytesRoundedDown) {
  build_session();
  model::ALLFILESPACE = GetParam().bytes;
  app::FILL_WINDOW();
  EXPECT_EQ(window.texts["Project_Size"], GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Bytes, WindowFillSize,
                         ::testing::Values(SizeCase{1572864, "1 MB "}, SizeCase{1048575, "0 MB "},
                                           SizeCase{0, "0 MB "},
                                           SizeCase{int64_t{5} << 40, "5242880 MB "}));

TEST_F(WindowFill, UnknownRatesAreMarked) {
  build_session();
  model::SAMPLERATE = 0;
  model::FRAMERATE = 0;
  app::FILL_WINDOW();
  EXPECT_EQ(window.texts["Sample_rate"], "?? 48000 Hz ??");
  EXPECT_EQ(window.texts["Frame_rate"], "?? 25  fps  ??");
}

// With IMPORT set, a second FILL_WINDOW keeps the first file's name in File_name and in the memo's
// first line, although QUELLDATEINAME now names the imported EDL.
TEST_F(WindowFill, AnImportKeepsTheLoadedFileName) {
  build_session();
  app::FILL_WINDOW();
  model::QUELLDATEINAME = "/Volumes/Work/Show/reel2.edl";
  model::IMPORT = 1;
  app::FILL_WINDOW();
  EXPECT_EQ(window.texts["File_name"], "/Volumes/Work/Show/reel1.adl");
  EXPECT_EQ(window.memo.front(), "/Volumes/Work/Show/reel1.adl");
}

// RESAMPLING gives exactly one message box and is cleared by FILL_WINDOW. A message collected
// through FEHLERSAMMELN makes panel 2 point to the log.
TEST_F(WindowFill, ResampledClipsAreReportedOnceAndCollectedMessagesMarked) {
  build_session();
  model::RESAMPLING = true;
  model::FEHLERSAMMELN("clip x without media");
  app::FILL_WINDOW();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Several clips are resampled. Force framerate or EDL!");
  EXPECT_EQ(ui.boxes[0].caption, "Resampling Error!");
  EXPECT_FALSE(model::RESAMPLING);
  EXPECT_EQ(ui.panel2.back(), "see logfile!");
  // LOGMESSAGES is emptied so later tests start without this test's message.
  model::LOGMESSAGES.clear();
}

// Presetting Use_DummyAudio through checked_ counts no handler run; the three offline-search
// controls then stay disabled.
TEST_F(WindowFill, OfflineSearchStaysOffWhileDummyAudioStandsIn) {
  build_session();
  options.checked_["Use_DummyAudio"] = true;
  app::FILL_WINDOW();
  EXPECT_FALSE(window.enabled["search_offline_files_folder"]);
  EXPECT_FALSE(window.enabled["show_offline_files"]);
  EXPECT_FALSE(window.enabled["LookInSubFoldersToo"]);
}

// With simple false, simple_face_shown reports the full face, and FILL_WINDOW then makes no
// show_save_row call.
TEST_F(WindowFill, NoSaveRowOutsideTheSimpleFace) {
  build_session();
  window.simple = false;
  app::FILL_WINDOW();
  EXPECT_FALSE(window.save_row);
}

// Fills the window first so that every control has a loaded state to undo; FILES_UMNENNEN is set
// so its reset can be seen.
TEST_F(WindowFill, LabelDisabledReturnsToTheNothingLoadedState) {
  build_session();
  options.checked_["Use_DummyAudio"] = true;
  app::FILL_WINDOW();
  model::FILES_UMNENNEN = true;
  app::LABEL_DISABLED();
  for (const char* c : {"SaveAES_1", "SavePTXSession", "ImportCMXEDL", "Editstocsvfile1", "exportlogfile1",
                        "Conforming1", "Conforming", "SaveLog", "ShowFiles1", "Conformer1",
                        "ProjectOffset", "SessionStart", "File_name", "UpcEan", "Project_Size"})
    EXPECT_FALSE(window.enabled[c]) << c;
  for (const char* list : {"file_online", "clip_liste", "Track_liste", "Automation_liste", "Marker_liste"})
    EXPECT_TRUE(window.cleared.count(list)) << list;
  EXPECT_TRUE(window.memo.empty());
  EXPECT_TRUE(window.info_page);
  EXPECT_EQ(model::EDL_IS_LOADED, 0);
  EXPECT_FALSE(model::FILES_UMNENNEN);
  // the dummy box is cleared through its handler
  EXPECT_FALSE(options.checked("Use_DummyAudio"));
  // Exactly one handler run: the box went from true (preset without counting) to false through
  // set_checked.
  EXPECT_EQ(options.dummy_handler_runs, 1);
  EXPECT_EQ(ui.panel2.back(), "");
  // once enabled, the select buttons stay so
  EXPECT_TRUE(window.enabled["selectAllTracks"]);
}

struct GainCase {
  double db;
  const char* text;
};

class GainText : public ::testing::TestWithParam<GainCase> {};

// -0.001 rounds to 0.00 with no minus sign, and a nine-digit value keeps all its digits.
TEST_P(GainText, TwoDecimalsNoLeadingBlanks) { EXPECT_EQ(app::GAIN_TEXT(GetParam().db), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(Values, GainText,
                         ::testing::Values(GainCase{6.0206, "6.02 dB"}, GainCase{-3.5, "-3.50 dB"},
                                           GainCase{0.0, "0.00 dB"}, GainCase{-0.001, "0.00 dB"},
                                           GainCase{123456789.126, "123456789.13 dB"}));

}  // namespace
