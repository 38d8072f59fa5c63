// The options dialog's controls without a window: which global each
// control reaches and when (click, OK, or not at all), what Cancel keeps
// and restores, the CSV separator and fade-time edits, the export-audio
// labels, Reset all, the dummy-audio search and the tab sets per command.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "app/core/options.h"
#include "app/core/options_logic.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "support/recording_ui.h"

using namespace model;
using namespace app;

namespace {

// The fixture resets globals and options and then creates and shows the dialog, so every control
// starts from the defaults. TearDown recreates the dialog after the reset, so no control state
// outlives a test.
class OptionsLogic : public ::testing::Test {
 protected:
  testing_support::RecordingUi ui;
  void SetUp() override {
    RESET_VARIABLEN();
    OPTIONRESET();
    pagesdlg::FormCreate();
    pagesdlg::FormShow();
  }
  void TearDown() override {
    RESET_VARIABLEN();
    OPTIONRESET();
    pagesdlg::FormCreate();
  }
};

// A control, what is done to it, and the global that must show it.
struct Case {
  const char* control;
  bool check;                           // the state set by the click
  // Click means the control's handler stores into the global at once. Ok means only OKBtnClick
  // stores it. Never means even OK leaves the global false.
  enum When { Click, Ok, Never } when;  // when the global takes it
  std::function<bool()> global;         // the global as a Boolean
};

const Case kCases[] = {
    {"ExportLoadedMarker", false, Case::Click, [] { return EXPORT_LOAD_MARKER; }},
    {"ExportImportMarker", false, Case::Click, [] { return EXPORT_IMPORT_MARKER; }},
    {"AddFileNamesToClipNames", true, Case::Click, [] { return ADDFILENAMETOCLIPNAME; }},
    {"ExportOnlyUsedFiles", false, Case::Click, [] { return EXPORT_ONLY_USED_FILES; }},
    {"RemoveNotUsedFiles", false, Case::Click, [] { return REMOVENOTUSEDFILES_; }},
    {"SaveScenes", false, Case::Click, [] { return SAVESCENES_; }},
    {"use_autofade", false, Case::Click, [] { return AUTOFADE; }},
    {"rename_activate", true, Case::Click, [] { return FILES_UMNENNEN; }},
    {"ConvertBitRate", true, Case::Click, [] { return CONVERT; }},
    {"copyallaudiotosubfolder", true, Case::Click, [] { return COPYALL; }},
    {"CorrectAudioFiles", false, Case::Click, [] { return CHECK_CONSISTENDAUDIOFILES; }},
    {"AUTO_EDIT_CLEAR", false, Case::Ok, [] { return EDIT_CLEAR; }},
    {"MARKER_PREFIX_IMPORT", true, Case::Ok, [] { return PREFIX_IMPORT; }},
    {"FILE_TOLERANCE", false, Case::Ok, [] { return BE_TOLERANT; }},
    {"FillEmptyClipNames", true, Case::Ok, [] { return _FILLEMPTYCLIPNAMES; }},
    {"set_lock_clip", true, Case::Ok, [] { return SETLOCKCLIP; }},
    {"LoadAsUTF8Text", false, Case::Ok, [] { return UTF_DECODE; }},
    {"_CycleMarkerToAudioClips", false, Case::Ok, [] { return CYCLEMARKERTOAUDIOCLIPS; }},
    {"Opt_ShowErrorMessages", true, Case::Ok, [] { return SHOWERRORMESSAGES; }},
    {"setDummyToMarker", false, Case::Ok, [] { return MARKERTOCLIP; }},
    {"ExportCycleMarker", true, Case::Ok, [] { return EXPORTCYCLEMARKER_; }},
    {"SaveAutomationData", false, Case::Ok, [] { return SAVE_AUTOMATION_DATA; }},
    {"ConvertMXFs", true, Case::Ok, [] { return MXFTOWAV; }},
    {"VIPReadRangeAsCycleMarker", false, Case::Ok, [] { return VIP_READRANGEASCYCLEMARKER; }},
    {"OPENTL_USE_TRK_EXTENSION", false, Case::Ok, [] { return OPENTL_USETRACKEXTENSION; }},
    {"AES_READ_NUENDO_MARKER", false, Case::Ok, [] { return READ_NUENDO_MARKER; }},
    {"AES_WRITE_NUENDO_MARKER", false, Case::Ok, [] { return SET_NUENDO_MARKER; }},
    {"AES_USE_VOLUME_LETTER", false, Case::Ok, [] { return AES_PFAD_STEINBERG_CONFORM; }},
    {"AESTapeName", false, Case::Ok, [] { return AES_USETAPENAME; }},
    {"AES_USE_TIMESTAMP", false, Case::Ok, [] { return AES_USE_AUDIOTIMESTAMP; }},
    {"AES_WRITE_SADIE_AUTOMATION", false, Case::Ok, [] { return WRITESADIEAUTOMATION; }},
    {"setMarkerCmx", false, Case::Ok, [] { return CMX_SET_MARKER; }},
    {"setDummyToAudio", false, Case::Ok, [] { return CMX_SET_AUDIOCLIP; }},
    {"setOriginalAudio", false, Case::Ok, [] { return CMX_SET_ORIGIN_AUDIO; }},
    {"useSourcetableName", true, Case::Ok, [] { return CMX_SET_USESOURCETABLE; }},
    {"CMX_USE_CLIPNAMES_AS_FILENAMES", false, Case::Ok, [] { return CMX_USECLIPNAMESASFILENAMES; }},
    {"CMX_SAVE_BWFTC", false, Case::Ok, [] { return CMX_SAVE_WITH_BWFTC; }},
    {"CMX_Save_FileNames", false, Case::Ok, [] { return CMX_SAVE_USE_FILENAMES; }},
    {"CMX_SAVE_RemoveOverlaps", false, Case::Ok, [] { return CMX_SAVE_REMOVE_OVERLAPS; }},
    {"CMX_SourceTcIsBWFTC", false, Case::Ok, [] { return CMX_SOURCETC_IS_BWFTC; }},
    {"MacOSX_Output", false, Case::Ok, [] { return MACOSX_OUTPUT_GENERATE; }},
    // The extension radios store nothing anywhere.
    {"WAVtoBWF", true, Case::Never, [] { return EXT_CHANGE != 0; }},
    {"BWFtoWAV", true, Case::Never, [] { return EXT_CHANGE != 0; }},
};

}  // namespace

// SetUp is called again for every case, because the fixture runs it only once per test. Capturing
// "before" proves that Ok-kind controls store nothing at the click.
TEST_F(OptionsLogic, EachControlReachesItsGlobalWhenItShould) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.control);
    SetUp();
    const bool before = c.global();
    SET_CHECKED(c.control, c.check);
    EXPECT_EQ(OPT_CHECKED(c.control), c.check);
    switch (c.when) {
      case Case::Click:
        EXPECT_EQ(c.global(), c.check) << "stored at the click";
        break;
      case Case::Ok:
        EXPECT_EQ(c.global(), before) << "not stored before OK";
        pagesdlg::OKBtnClick();
        EXPECT_EQ(c.global(), c.check) << "stored by OK";
        break;
      case Case::Never:
        pagesdlg::OKBtnClick();
        EXPECT_FALSE(c.global());
        break;
    }
    // OptionResult stays 0 when OK was never pressed and is 1 after OK.
    EXPECT_EQ(pagesdlg::OptionResult(), c.when == Case::Click ? 0 : 1);
  }
}

// Cancel keeps values that click handlers already stored, so EXPORT_LOAD_MARKER stays false and
// its box unchecked. The other controls are set back from the globals: the boxes re-checked, the
// fade time "10", the gain bar 0 with "0 dB". OptionResult becomes 2.
TEST_F(OptionsLogic, CancelKeepsWhatClicksStoredAndRestoresTheRest) {
  ASSERT_TRUE(EXPORT_LOAD_MARKER);
  ASSERT_TRUE(EDIT_CLEAR);
  SET_CHECKED("ExportLoadedMarker", false);  // click handler stores at once
  SET_CHECKED("AUTO_EDIT_CLEAR", false);     // stored only by OK
  SET_CHECKED("setMarkerCmx", false);
  SET_TEXT("AUTO_FADE_TIME", "");
  SET_POSITION("ClipGainReduce", 12);
  EXPECT_EQ(OPT_TEXT("ClipGainOffset"), "-12 dB");
  pagesdlg::CancelBtnClick();
  EXPECT_EQ(pagesdlg::OptionResult(), 2);
  EXPECT_FALSE(EXPORT_LOAD_MARKER);
  EXPECT_FALSE(OPT_CHECKED("ExportLoadedMarker"));
  EXPECT_TRUE(EDIT_CLEAR);
  EXPECT_TRUE(OPT_CHECKED("AUTO_EDIT_CLEAR"));
  EXPECT_TRUE(OPT_CHECKED("setMarkerCmx"));
  EXPECT_EQ(OPT_TEXT("AUTO_FADE_TIME"), "10");
  EXPECT_EQ(OPT_POSITION("ClipGainReduce"), 0);
  EXPECT_EQ(OPT_TEXT("ClipGainOffset"), "0 dB");
}

// A gain bar's label shows its reduction, and "0 dB" (never "-0 dB") for
// none, as a save's preset or its end leaves the bar.
TEST_F(OptionsLogic, GainBarLabelsShowTheReduction) {
  for (const auto& [bar, label] : {std::pair{"ClipGainReduce", "ClipGainOffset"},
                                   std::pair{"AutomationGainReduce", "AutomationGainOffset"}}) {
    SCOPED_TRACE(bar);
    // The bar's position is the reduction in dB: position 3 shows "-3 dB", and position 0 shows "0
    // dB".
    for (const auto& [position, text] : {std::pair{3, "-3 dB"}, std::pair{0, "0 dB"}, std::pair{12, "-12 dB"}}) {
      SET_POSITION(bar, position);
      EXPECT_EQ(OPT_TEXT(label), text);
    }
  }
}

// Cancel checks the radio that matches AUTOFADEKURVE only when it is 100 (exp), 0 (lin) or -100
// (log). With 50, the LIN check set before Cancel stays.
TEST_F(OptionsLogic, CancelSetsTheCurveRadioOnlyForTheThreeOfferedStrengths) {
  const struct {
    int kurve;
    const char* checked;  // nullptr: the radios stay as they were
  } cases[] = {{100, "AUTO_FADE_EXP"}, {0, "AUTO_FADE_LIN"}, {-100, "AUTO_FADE_LOG"}, {50, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kurve);
    SetUp();
    SET_CHECKED("AUTO_FADE_LIN", true);  // the user's choice before Cancel
    AUTOFADEKURVE = c.kurve;
    pagesdlg::CancelBtnClick();
    const char* expect = c.checked ? c.checked : "AUTO_FADE_LIN";
    for (const char* r : {"AUTO_FADE_EXP", "AUTO_FADE_LIN", "AUTO_FADE_LOG"})
      EXPECT_EQ(OPT_CHECKED(r), std::string(r) == expect) << r;
  }
}

TEST_F(OptionsLogic, OkTakesTheCurveFromTheRadiosAndZeroWithNoneChecked) {
  const struct {
    const char* radio;
    int kurve;
  } cases[] = {{"AUTO_FADE_EXP", 100}, {"AUTO_FADE_LIN", 0}, {"AUTO_FADE_LOG", -100}, {nullptr, 0}};
  for (const auto& c : cases) {
    SetUp();
    // The preset 77 shows that OK overwrites the curve every time, and writes 0 when no radio is
    // checked.
    AUTOFADEKURVE = 77;
    if (c.radio)
      SET_CHECKED(c.radio, true);
    else
      for (const char* r : {"AUTO_FADE_EXP", "AUTO_FADE_LIN", "AUTO_FADE_LOG"}) SET_CHECKED(r, false);
    pagesdlg::OKBtnClick();
    EXPECT_EQ(AUTOFADEKURVE, c.kurve) << (c.radio ? c.radio : "none");
  }
}

// The text box always mirrors CSV_SIGN. ",", ";", "#", "-", "_" and tab are stored at once. OK
// then replaces "-" and "_" with ";" but keeps ",", "#" and tab. "x" gives the message and leaves
// ";". Empty text gives no message and also leaves ";".
TEST_F(OptionsLogic, CsvSeparatorRule) {
  const struct {
    const char* typed;
    bool message;
    char stored_at_once;
    char after_ok;
  } cases[] = {{"-", false, '-', ';'}, {"_", false, '_', ';'}, {",", false, ',', ','}, {"#", false, '#', '#'},
               {"\t", false, '\t', '\t'}, {"x", true, ';', ';'}, {"", false, ';', ';'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("typed '") + c.typed + "'");
    SetUp();
    CSV_SIGN = ';';
    const std::string message = pagesdlg::SeparateSignCSVChange(c.typed);
    EXPECT_EQ(message.empty(), !c.message);
    if (c.message) {
      EXPECT_EQ(message, "use only this signs: , ; # - _");
    }
    EXPECT_EQ(CSV_SIGN, c.stored_at_once);
    EXPECT_EQ(OPT_TEXT("SeparateSignCSV"), std::string(1, c.stored_at_once));
    pagesdlg::OKBtnClick();
    EXPECT_EQ(CSV_SIGN, c.after_ok);
  }
}

// The call returns whether a message is shown. With Cancel focused, any text goes back to the
// stored 10 without a message. Otherwise "25" is stored, and empty text gives a message and goes
// back to 10.
TEST_F(OptionsLogic, FadeTimeEdit) {
  const struct {
    const char* text;
    bool cancel_focused;
    bool message;
    int32_t fadetime;
    const char* text_after;
  } cases[] = {{"25", false, false, 25, "25"},
               {"25", true, false, 10, "10"},
               {"", false, true, 10, "10"},
               {"", true, false, 10, "10"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.cancel_focused ? " cancel" : ""));
    SetUp();
    AUTOFADETIME = 10;
    SET_TEXT("AUTO_FADE_TIME", c.text);
    EXPECT_EQ(pagesdlg::AUTO_FADE_TIMEExit(c.text, c.cancel_focused), c.message);
    EXPECT_EQ(AUTOFADETIME, c.fadetime);
    EXPECT_EQ(OPT_TEXT("AUTO_FADE_TIME"), c.text_after);
  }
}

// Checking either box unchecks the other.
TEST_F(OptionsLogic, SplitTracksAndCombineExcludeEachOther) {
  SET_CHECKED("SplitTracks", true);
  SET_CHECKED("CombineSplitFiles", true);
  EXPECT_FALSE(OPT_CHECKED("SplitTracks"));
  SET_CHECKED("SplitTracks", true);
  EXPECT_FALSE(OPT_CHECKED("CombineSplitFiles"));
}

// With no multichannel files, checking split leaves SPLIT false and reports no tracks added. With
// STEREO_FILE set, SPLIT turns on, and STEREOFILESPACE shows in whole MB, truncated: 5 MB + 7
// bytes gives "5 MB".
TEST_F(OptionsLogic, SplitNeedsMultichannelFilesAndShowsTheSpace) {
  SET_CHECKED("SplitStereoFiles", true);
  EXPECT_FALSE(SPLIT);
  EXPECT_EQ(OPT_TEXT("NoTrackAdded"), "(no Track added)");
  SET_CHECKED("SplitStereoFiles", false);
  STEREO_FILE = 2;
  STEREO_TRACK = 3;
  STEREOFILESPACE = 5LL * 1048576 + 7;
  SET_CHECKED("SplitStereoFiles", true);
  EXPECT_TRUE(SPLIT);
  EXPECT_EQ(OPT_TEXT("needsMBadditional"), "(needs 5 MB additional)");
  EXPECT_EQ(OPT_TEXT("NoTrackAdded"), "(3 Tracks added, ");
  // Copying everything shows the whole saved size instead.
  SAVEDFILESPACE = 9LL * 1048576;
  // Copying everything clears UseExistingAudioFiles and shows SAVEDFILESPACE instead. Checking
  // UseExistingAudioFiles again clears COPYALL and brings back the split space.
  SET_CHECKED("copyallaudiotosubfolder", true);
  EXPECT_TRUE(COPYALL);
  EXPECT_FALSE(OPT_CHECKED("UseExistingAudioFiles"));
  EXPECT_EQ(OPT_TEXT("needsMBadditional"), "(needs at least 9 MB additional)");
  SET_CHECKED("UseExistingAudioFiles", true);
  EXPECT_FALSE(COPYALL);
  EXPECT_EQ(OPT_TEXT("needsMBadditional"), "(needs 5 MB additional)");
}

// Renaming must be switched on before its radios are enabled. Each radio sets FILES_UMNENNEN_ART:
// 4, 2, 3 or 1. Only NewAudioFileName enables the name edit, and switching renaming off disables
// the radios again.
TEST_F(OptionsLogic, RenamingRadiosSetTheKindAndTheNameEdit) {
  EXPECT_FALSE(OPT_ENABLED("ClipName"));
  SET_CHECKED("rename_activate", true);
  EXPECT_TRUE(OPT_ENABLED("ClipName"));
  EXPECT_FALSE(OPT_ENABLED("Edit_NewAudioFileName"));
  const struct {
    const char* radio;
    int art;
    bool edit;
  } cases[] = {{"NewAudioFileName", 4, true}, {"ClipFileName", 2, false}, {"FileClipName", 3, false},
               {"ClipName", 1, false}};
  for (const auto& c : cases) {
    SET_CHECKED(c.radio, true);
    EXPECT_EQ(FILES_UMNENNEN_ART, c.art) << c.radio;
    EXPECT_EQ(OPT_ENABLED("Edit_NewAudioFileName"), c.edit) << c.radio;
  }
  SET_CHECKED("rename_activate", false);
  EXPECT_FALSE(FILES_UMNENNEN);
  EXPECT_FALSE(OPT_ENABLED("NewAudioFileName"));
}

// Switching a feature off disables the controls that depend on it. A checked ClipGainAsAutomation
// is dropped at OK when automation is not saved.
TEST_F(OptionsLogic, FadeSwitchAndScenesEnableTheirControls) {
  SET_CHECKED("use_autofade", false);
  for (const char* c : {"AUTO_FADE_EXP", "AUTO_FADE_LIN", "AUTO_FADE_LOG", "AUTO_FADE_TIME"})
    EXPECT_FALSE(OPT_ENABLED(c)) << c;
  SET_CHECKED("SaveScenes", false);
  EXPECT_FALSE(OPT_ENABLED("SceneDigits"));
  SET_CHECKED("SaveAutomationData", false);
  EXPECT_FALSE(OPT_ENABLED("ClipGainAsAutomation"));
  // Clip gain as automation only counts with automation saved.
  SET_CHECKED("ClipGainAsAutomation", true);
  pagesdlg::OKBtnClick();
  EXPECT_FALSE(CLIPGAIN_ASAUTOMATION);
}

// Reset all unchecks the per-save boxes, so SPLIT goes off. It also brings back defaults such as
// EDIT_CLEAR true together with its box.
TEST_F(OptionsLogic, ResetAllUnchecksThePerSaveBoxesAndRestoresDefaults) {
  STEREO_FILE = 1;
  SET_CHECKED("SplitStereoFiles", true);
  ASSERT_TRUE(SPLIT);
  SET_CHECKED("ConvertMXFs", true);
  EDIT_CLEAR = false;
  pagesdlg::OPTION_RESETClick();
  EXPECT_FALSE(SPLIT);
  EXPECT_FALSE(OPT_CHECKED("SplitStereoFiles"));
  EXPECT_FALSE(OPT_CHECKED("ConvertMXFs"));
  EXPECT_TRUE(EDIT_CLEAR);
  EXPECT_TRUE(OPT_CHECKED("AUTO_EDIT_CLEAR"));
}

// The file is offline and both it and the source lie in a directory that does not exist. Checking
// dummy audio sets SETDUMMY, leaves SEARCH off, clears BreakFlag and reports on panel 0.
TEST_F(OptionsLogic, DummyAudioSearchesAndClearsTheBreakFlag) {
  AUDIOZEIGER a = nullptr;
  APPENDAUDIOFILE(ANFANG_DATEI_ZEIGER, a);
  a->PFAD = "/nonexistent-quarvelintor/x.wav";
  a->OFFLINE = 1;
  QUELLDATEINAME = "/nonexistent-quarvelintor/show.adl";
  BreakFlag = true;
  SET_CHECKED("Use_DummyAudio", true);
  EXPECT_TRUE(SETDUMMY);
  EXPECT_FALSE(SEARCH);
  EXPECT_FALSE(BreakFlag);
  ASSERT_FALSE(ui.panel0.empty());
  EXPECT_EQ(ui.panel0.back(), "... set new references!");
  QUELLDATEINAME.clear();
}

TEST_F(OptionsLogic, ActivationTexts) {
  SELECTED_TRACKS = 3;
  TRACKANZAHL = 5;
  ONLINE_FILES = 4;
  OFFLINE_FILES = 2;
  SAVEDAUDIODATEIEN = 4;
  SAVEDFILESPACE = 3LL * 1048576;
  MARKERANZAHL = 7;
  MAXCLIPGAIN = 4.5;
  MAXAUTOMATIONGAIN = -1.25;
  CSV_SIGN = '#';
  // FormActivate builds the status line from the counters: 3 of 5 tracks selected and 4 of 4 + 2
  // files online. SAVEDFILESPACE shows as 3 MB and the gains with two decimals; the separator box
  // shows CSV_SIGN.
  pagesdlg::FormActivate();
  EXPECT_EQ(OPT_TEXT("SaveStatus"), "3/5 Tracks selected to save, 4/6 files online, 4 used, (3 MB), 7 markers");
  EXPECT_EQ(OPT_TEXT("MaxGainLabel"), "4.50 dB");
  EXPECT_EQ(OPT_TEXT("MaxAutomationLabel"), "-1.25 dB");
  EXPECT_EQ(OPT_TEXT("SeparateSignCSV"), "#");
}

// A command's tab set: exactly its tabs visible, its front tab in front,
// the save summary for a save; afterwards only the front tab stays and the
// summary is hidden again.
TEST(OptionTabs, ATabSetShowsOnlyItsTabsUntilUndone) {
  const OptionTabSet cases[] = {
      {{"Load_Options", "OPT_OpenTL"}, "Load_Options", false},
      {{"Load_Options"}, "Load_Options", false},
      {{"Save_Options", "opt_AES31"}, "Save_Options", true},
      {{"Save_Options", "OPT_PT5"}, "Save_Options", true},
      {{"Save_Options"}, "Save_Options", true},
  };
  // For each set, exactly its tabs must be visible, its front tab in front, and the save status
  // shown only for save sets. After UNDO_TAB_SET only the front tab stays visible and the status
  // is hidden.
  for (const OptionTabSet& set : cases) {
    // The set's last tab labels failure messages.
    const std::string what = set.tabs.back();
    APPLY_TAB_SET(set);
    for (const char* t : OPTION_TAB_NAMES)
      EXPECT_EQ(OPT_TAB_VISIBLE(t), std::find(set.tabs.begin(), set.tabs.end(), t) != set.tabs.end())
          << what << " " << t;
    EXPECT_EQ(OPT_FRONT_TAB(), set.front) << what;
    EXPECT_EQ(OPT_VISIBLE("SaveStatus"), set.save) << what;
    UNDO_TAB_SET(set);
    for (const char* t : OPTION_TAB_NAMES)
      EXPECT_EQ(OPT_TAB_VISIBLE(t), std::string(t) == set.front) << what << " " << t;
    EXPECT_FALSE(OPT_VISIBLE("SaveStatus"));
  }
}
