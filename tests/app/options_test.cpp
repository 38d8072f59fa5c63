// Option defaults, the settings file and the option controls' state.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/core/ini_file.h"
#include "app/core/options.h"
#include "model/konstanten.h"
#include "temp_dir.h"

using namespace model;
using namespace app;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

// The keys of a new settings file, in the order they are first written.
const char* const kWrittenKeys[] = {
    "source_path", "program_path", "cmx_set_marker", "cmx_set_audioclip", "cmx_set_origin_audio",
    "cmx_set_useSourcetable", "cmx_useClipnamesAsFilenames", "CMX_SourceTC_IS_BWFTC",
    "OPENTL_useTrackExtension", "markertoclip", "read_nuendo_marker", "set_nuendo_marker",
    "WriteSadieAutomation", "AES_PFAD_STEINBERG_CONFORM", "AES_UseTapeName", "AES_USE_AUDIOTIMESTAMP",
    "VIP_ReadRangeAsCycleMarker", "autofade", "be_tolerant", "edit_clear", "prefix_import",
    "FillEmptyClipNames", "AddFileNameToClipName", "RemoveNotUsedFiles", "export_Only_Used_Files",
    "export_import_marker", "export_load_marker", "ExportCycleMarker", "setlockclip", "LookInSubFolders",
    "autofadetime", "autofadekurve", "UTF_DECODE", "MacOSX_Output_Generate", "CMX_SAVE_WITH_BWFTC",
    "CMX_SAVE_Use_Filenames", "CMX_SAVE_Remove_Overlaps", "SaveScenes", "ShowErrorMessages", "CSV_sign"};

// Collects the text before the first '=' of each line, in file order, with the spelling unchanged
// and duplicates kept. Section headers and blank lines have no '=', so they add nothing.
std::vector<std::string> keys_of(const std::string& text) {
  std::vector<std::string> keys;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) keys.push_back(line.substr(0, eq));
  }
  return keys;
}

// Every Boolean option with its settings key, for the table-driven checks.
struct BoolOption {
  // Address of the option's global, so one loop can read, flip or compare every Boolean.
  bool* global;
  // Spelled like the variable, not like the key in the file (EXPORTCYCLEMARKER_ is written as
  // ExportCycleMarker). It is used in failure messages and to single out SAVESCENES_.
  const char* name;
};
// The order matters: the round-trip test matches each entry with its snapshot by index.
const BoolOption kBools[] = {
    {&CMX_SET_MARKER, "CMX_SET_MARKER"}, {&CMX_SET_AUDIOCLIP, "CMX_SET_AUDIOCLIP"},
    {&CMX_SET_ORIGIN_AUDIO, "CMX_SET_ORIGIN_AUDIO"}, {&CMX_SET_USESOURCETABLE, "CMX_SET_USESOURCETABLE"},
    {&CMX_USECLIPNAMESASFILENAMES, "CMX_USECLIPNAMESASFILENAMES"},
    {&CMX_SOURCETC_IS_BWFTC, "CMX_SOURCETC_IS_BWFTC"}, {&BE_TOLERANT, "BE_TOLERANT"},
    {&_FILLEMPTYCLIPNAMES, "_FILLEMPTYCLIPNAMES"}, {&PREFIX_IMPORT, "PREFIX_IMPORT"},
    {&EDIT_CLEAR, "EDIT_CLEAR"}, {&OPENTL_USETRACKEXTENSION, "OPENTL_USETRACKEXTENSION"},
    {&MARKERTOCLIP, "MARKERTOCLIP"}, {&READ_NUENDO_MARKER, "READ_NUENDO_MARKER"},
    {&SET_NUENDO_MARKER, "SET_NUENDO_MARKER"}, {&WRITESADIEAUTOMATION, "WRITESADIEAUTOMATION"},
    {&AES_PFAD_STEINBERG_CONFORM, "AES_PFAD_STEINBERG_CONFORM"}, {&AES_USETAPENAME, "AES_USETAPENAME"},
    {&AES_USE_AUDIOTIMESTAMP, "AES_USE_AUDIOTIMESTAMP"},
    {&VIP_READRANGEASCYCLEMARKER, "VIP_READRANGEASCYCLEMARKER"},
    {&ADDFILENAMETOCLIPNAME, "ADDFILENAMETOCLIPNAME"}, {&EXPORT_ONLY_USED_FILES, "EXPORT_ONLY_USED_FILES"},
    {&EXPORT_LOAD_MARKER, "EXPORT_LOAD_MARKER"}, {&EXPORT_IMPORT_MARKER, "EXPORT_IMPORT_MARKER"},
    {&EXPORTCYCLEMARKER_, "EXPORTCYCLEMARKER_"}, {&REMOVENOTUSEDFILES_, "REMOVENOTUSEDFILES_"},
    {&AUTOFADE, "AUTOFADE"}, {&SETLOCKCLIP, "SETLOCKCLIP"},
    {&MACOSX_OUTPUT_GENERATE, "MACOSX_OUTPUT_GENERATE"}, {&UTF_DECODE, "UTF_DECODE"},
    {&CMX_SAVE_WITH_BWFTC, "CMX_SAVE_WITH_BWFTC"}, {&CMX_SAVE_USE_FILENAMES, "CMX_SAVE_USE_FILENAMES"},
    {&CMX_SAVE_REMOVE_OVERLAPS, "CMX_SAVE_REMOVE_OVERLAPS"}, {&SAVESCENES_, "SAVESCENES_"},
    {&SHOWERRORMESSAGES, "SHOWERRORMESSAGES"},
};

// Points the settings folder at a fresh temporary directory and resets the options around each
// test. TearDown also clears QUELLPFAD and sets LOOKINSUBFOLDERS back to true, because OPTIONRESET
// leaves those two unchanged.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    INIPFAD = dir.path();
    OPTIONRESET();
  }
  void TearDown() override {
    OPTIONRESET();
    QUELLPFAD.clear();
    LOOKINSUBFOLDERS = true;
    INIPFAD.clear();
  }
  // dir.path() ends with a separator, so the file name is appended directly.
  std::string ini() const { return dir.path() + INI_NAME; }
  TempDir dir;
};

TEST_F(Settings, FirstStartWithoutAFileKeepsTheDefaults) {
  // Cleared first, to show that a start without a file sets it back to true.
  LOOKINSUBFOLDERS = false;
  READ_INIFILE_INI();
  EXPECT_TRUE(AUTOFADE);
  EXPECT_EQ(AUTOFADETIME, 10);
  EXPECT_EQ(AUTOFADEKURVE, 100);
  EXPECT_EQ(CSV_SIGN, ';');
  EXPECT_EQ(TRKEXT, ".trk");
  EXPECT_TRUE(LOOKINSUBFOLDERS);
  // Reading also fills the option controls: curve 100 selects the exponential button, and the fade
  // time is shown as the text "10".
  EXPECT_TRUE(OPTION_CONTROLS().AUTO_FADE_EXP);
  EXPECT_EQ(OPTION_CONTROLS().AUTO_FADE_TIME, "10");
}

TEST_F(Settings, AFileWithOnlyUtfDecodeGivesTheMissingValues) {
  // A file that holds only UTF_DECODE=0 counts as an existing file, not a first start. Each
  // missing Boolean then reads as false, except SAVESCENES_, which reads as true. Missing integers
  // read as 0, a missing path reads as empty, and CSV_sign falls back to ';'.
  write_file(ini(), "[Application]\nUTF_DECODE=0\n");
  // Set beforehand to prove that a missing source_path overwrites it with an empty string.
  QUELLPFAD = "/before";
  READ_INIFILE_INI();
  for (const BoolOption& b : kBools) {
    const bool want = std::string(b.name) == "SAVESCENES_";
    EXPECT_EQ(*b.global, want) << b.name;
  }
  EXPECT_EQ(AUTOFADETIME, 0);
  EXPECT_EQ(AUTOFADEKURVE, 0);
  EXPECT_TRUE(LOOKINSUBFOLDERS);
  // TRKEXT follows OPENTL_USETRACKEXTENSION, which is false here, so it is empty.
  EXPECT_EQ(TRKEXT, "");
  EXPECT_EQ(QUELLPFAD, "");
  EXPECT_EQ(CSV_SIGN, ';');
  // Not a settings key, yet every read clears it (the round-trip test sets it true just before
  // reading).
  EXPECT_FALSE(REPLACE_BWFTIME_TO_TC);
}

// One parameter set: the lines under [Application], plus the expected fade time and CSV sign.
struct ValueCase {
  const char* lines;
  int32_t autofadetime;
  char csv;
};

// Names each case in failure output by its expected fade time.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << "autofadetime " << c.autofadetime; }

class SettingsValues : public Settings, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(SettingsValues, IntegersAndTheCsvSign) {
  write_file(ini(), std::string("[Application]\n") + GetParam().lines);
  READ_INIFILE_INI();
  EXPECT_EQ(AUTOFADETIME, GetParam().autofadetime) << GetParam().lines;
  EXPECT_EQ(CSV_SIGN, GetParam().csv) << GetParam().lines;
}

// Case by case: "#abc" keeps only its first character '#'. Empty values give 0 and ';'. Keys match
// in any case, and "x1" gives 0. " 40 " parses as 40. A tab stays as the sign, so the CSV value is
// not trimmed.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsValues,
                         ::testing::Values(ValueCase{"autofadetime=25\nCSV_sign=#abc\n", 25, '#'},
                                           ValueCase{"autofadetime=\nCSV_sign=\n", 0, ';'},
                                           ValueCase{"AUTOFADETIME=x1\ncsv_SIGN=,\n", 0, ','},
                                           ValueCase{"autofadetime= 40 \nCSV_sign=\t\n", 40, '\t'}));

// A new file starts with the [Application] header and holds exactly the keys of kWrittenKeys, in
// that order.
TEST_F(Settings, NewFileHoldsEveryKeyInWriteOrder) {
  // Set so its value can be seen in the file; the fixture does not reset it, so the test clears it
  // at the end.
  PROGRAM_PATH = "/opt/q/";
  ASSERT_TRUE(WRITE_INIFILE_INI());
  const std::string text = read_file(ini());
  EXPECT_EQ(text.rfind("[Application]\n", 0), 0u);
  EXPECT_EQ(keys_of(text), std::vector<std::string>(std::begin(kWrittenKeys), std::end(kWrittenKeys)));
  // The leading and trailing "\n" make each search match a whole line, not the end of a longer
  // value.
  EXPECT_NE(text.find("\nprogram_path=/opt/q/\n"), std::string::npos);
  EXPECT_NE(text.find("\nautofadekurve=100\n"), std::string::npos);
  EXPECT_NE(text.find("\nCSV_sign=;\n"), std::string::npos);
  PROGRAM_PATH.clear();
}

// With no settings folder, writing fails and reading ignores a file in the working directory. The
// working directory is moved into dir to prove there is no fallback to a relative path.
TEST_F(Settings, NoSettingsFolderWritesNothingAnywhere) {
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  INIPFAD.clear();
  EXPECT_FALSE(WRITE_INIFILE_INI());
  write_file(dir.path() + INI_NAME, "[Application]\nautofadetime=77\n");
  READ_INIFILE_INI();
  // Restored before the checks, so the following tests run in the usual directory.
  std::filesystem::current_path(cwd);
  // The fixture default of 10 stays: the file holding 77 was never read, and it was never
  // rewritten either.
  EXPECT_EQ(AUTOFADETIME, 10);
  EXPECT_EQ(read_file(dir.path() + INI_NAME), "[Application]\nautofadetime=77\n");
}

// A NUL sign is written as ';', the same value that an empty CSV_sign reads back as.
TEST_F(Settings, ZeroCsvSignIsWrittenAsSemicolon) {
  CSV_SIGN = '\0';
  ASSERT_TRUE(WRITE_INIFILE_INI());
  EXPECT_NE(read_file(ini()).find("\nCSV_sign=;\n"), std::string::npos);
}

TEST_F(Settings, WrittenAndReadBackGivesTheSameOptions) {
  // Every Boolean flipped from its default, odd numbers, a path with a comma.
  for (const BoolOption& b : kBools) *b.global = !*b.global;
  AUTOFADETIME = 33;
  AUTOFADEKURVE = -100;
  CSV_SIGN = '|';
  QUELLPFAD = "/Volumes/Disk, 2/Sessions";
  std::vector<bool> wrote;
  // Snapshot taken after the flip; it is compared with the reloaded values index by index.
  for (const BoolOption& b : kBools) wrote.push_back(*b.global);
  ASSERT_TRUE(WRITE_INIFILE_INI());

  // Reset between write and read, so every checked value can only come from the file.
  OPTIONRESET();
  QUELLPFAD.clear();
  // Set true to show that reading clears it.
  REPLACE_BWFTIME_TO_TC = true;
  READ_INIFILE_INI();
  for (size_t i = 0; i < std::size(kBools); ++i) EXPECT_EQ(*kBools[i].global, wrote[i]) << kBools[i].name;
  EXPECT_EQ(AUTOFADETIME, 33);
  EXPECT_EQ(AUTOFADEKURVE, -100);
  EXPECT_EQ(CSV_SIGN, '|');
  EXPECT_EQ(QUELLPFAD, "/Volumes/Disk, 2/Sessions");
  // TRKEXT is derived from the flag after reading: ".trk" when the flag is set, otherwise empty.
  EXPECT_EQ(TRKEXT, OPENTL_USETRACKEXTENSION ? ".trk" : "");
  EXPECT_TRUE(LOOKINSUBFOLDERS);
  EXPECT_FALSE(REPLACE_BWFTIME_TO_TC);
}

// Rewriting keeps other sections byte for byte and ignores their keys (source_path under [Window]
// is not read). The section name matches in any case. Key spelling, values containing commas and
// unknown keys are all preserved.
TEST_F(Settings, ExistingFileKeepsOtherSectionsSpellingAndCommas) {
  write_file(ini(),
             "[Window]\nLeft=10\nsource_path=/elsewhere\n\n"
             "[application]\nSOURCE_PATH=/Volumes/A,B/edl\nAutoFadeTime=55\nmy_own_key=kept, too\n");
  READ_INIFILE_INI();
  EXPECT_EQ(QUELLPFAD, "/Volumes/A,B/edl");
  EXPECT_EQ(AUTOFADETIME, 55);
  ASSERT_TRUE(WRITE_INIFILE_INI());
  const std::string text = read_file(ini());
  EXPECT_EQ(text.rfind("[Window]\nLeft=10\nsource_path=/elsewhere\n\n[application]\n"
                       "SOURCE_PATH=/Volumes/A,B/edl\nAutoFadeTime=55\nmy_own_key=kept, too\n",
                       0),
            0u)
      << text;
  // The keys the file lacked follow in write order, each once.
  std::vector<std::string> keys = keys_of(text);
  // Keys are matched in any case: AutoFadeTime stands for autofadetime, so that key is not added a
  // second time.
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "autofade"), 1);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "AutoFadeTime"), 1);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "autofadetime"), 0);
  // The file already had five keys (Left, source_path, SOURCE_PATH, AutoFadeTime, my_own_key), at
  // indices 0 to 4. source_path is present as SOURCE_PATH, so the first appended key is
  // program_path, at index 5.
  EXPECT_EQ(keys[5], "program_path");
  EXPECT_EQ(keys.back(), "CSV_sign");
}

// OPTIONRESET keeps the source folder and the subfolder flag. It clears the per-save boxes and
// restores the defaults, so AUTOFADE=false before the call still ends with use_autofade true. It
// leaves CMX_SourceTcIsBWFTC unchanged.
TEST_F(Settings, OptionResetClearsThePerSaveBoxesAndKeepsTheSourceFolder) {
  QUELLPFAD = "/keep";
  LOOKINSUBFOLDERS = false;
  OPTION_CONTROLS().SplitStereoFiles = OPTION_CONTROLS().CombineSplitFiles = OPTION_CONTROLS().ConvertMXFs = true;
  OPTION_CONTROLS().CMX_SourceTcIsBWFTC = true;
  AUTOFADE = false;
  OPTIONRESET();
  EXPECT_EQ(QUELLPFAD, "/keep");
  EXPECT_FALSE(LOOKINSUBFOLDERS);
  EXPECT_FALSE(OPTION_CONTROLS().SplitStereoFiles);
  EXPECT_FALSE(OPTION_CONTROLS().CombineSplitFiles);
  EXPECT_FALSE(OPTION_CONTROLS().ConvertMXFs);
  EXPECT_TRUE(OPTION_CONTROLS().CMX_SourceTcIsBWFTC);  // left for the dialog's OK
  EXPECT_TRUE(OPTION_CONTROLS().use_autofade);
  EXPECT_EQ(FILES_UMNENNEN_ART, 1);
}

struct CurveCase {
  int32_t kurve;
  bool exp, lin, log;
};

void PrintTo(const CurveCase& c, std::ostream* os) { *os << "curve " << c.kurve; }

// Uses no fixture, so the test saves and restores AUTOFADEKURVE itself.
class SetOptionenCurve : public ::testing::TestWithParam<CurveCase> {};

TEST_P(SetOptionenCurve, OneRadioButtonOrNone) {
  const int32_t saved = AUTOFADEKURVE;
  AUTOFADEKURVE = GetParam().kurve;
  SET_OPTIONEN();
  EXPECT_EQ(OPTION_CONTROLS().AUTO_FADE_EXP, GetParam().exp);
  EXPECT_EQ(OPTION_CONTROLS().AUTO_FADE_LIN, GetParam().lin);
  EXPECT_EQ(OPTION_CONTROLS().AUTO_FADE_LOG, GetParam().log);
  AUTOFADEKURVE = saved;
}

// Only 100, 0 and -100 select a button (exponential, linear, logarithmic). Any other value, such
// as 50, leaves all three buttons clear.
INSTANTIATE_TEST_SUITE_P(Cases, SetOptionenCurve,
                         ::testing::Values(CurveCase{100, true, false, false}, CurveCase{0, false, true, false},
                                           CurveCase{-100, false, false, true}, CurveCase{50, false, false, false}));

// SET_OPTIONEN copies LOOKINSUBFOLDERS into three tool-window boxes and SAVE_AUTOMATION_DATA into
// one, and calls the registered view each time. READ_INIFILE_INI also runs it, so told reaches 2.
TEST_F(Settings, SetOptionenReachesTheToolWindowsBoxesAndTellsTheView) {
  int told = 0;
  SET_OPTION_VIEW([&] { ++told; });
  LOOKINSUBFOLDERS = false;
  SAVE_AUTOMATION_DATA = false;
  SET_OPTIONEN();
  EXPECT_FALSE(OPTION_CONTROLS().LookInSubFoldersToo);
  EXPECT_FALSE(OPTION_CONTROLS().Viewer_BrowseAlsoInSubFolders);
  EXPECT_FALSE(OPTION_CONTROLS().Splitter_BrowseAlsoInSubFolders);
  EXPECT_FALSE(OPTION_CONTROLS().SaveAutomationData);
  LOOKINSUBFOLDERS = true;
  READ_INIFILE_INI();
  EXPECT_TRUE(OPTION_CONTROLS().Viewer_BrowseAlsoInSubFolders);
  EXPECT_EQ(told, 2);
  // Unregistered because the callback captures the local told; SAVE_AUTOMATION_DATA is restored
  // for later tests.
  SET_OPTION_VIEW(nullptr);
  SAVE_AUTOMATION_DATA = true;
}

}  // namespace
