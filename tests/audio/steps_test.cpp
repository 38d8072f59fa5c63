// The table of audio steps: the recording table through a save, and a save
// that splits a 6-channel file through the frame, in the core and through
// the session dump.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "adl_text.h"
#include "audio/audio_steps.h"
#include "audio/wav_layout.h"
#include "formats/edl/aes31_read.h"
#include "formats/edl/aes31_write.h"
#include "model/byte_source.h"
#include "model/konstanten.h"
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

// An ADL with one track whose one clip plays the given file.
std::string adl_for(const std::string& media) {
  // The one source gets id 1 and the one event plays it; the event's NAME remark "Take 1" is the
  // clip name that the renaming test later expects as the copy's file name "Take 1.wav".
  Adl a;
  a.tracks = {"Poly"};
  a.sources = {Adl::source(1, "URL:file://localhost/" + media)};
  a.events = {Adl::event(1, 1, "1", "00.00.00.00/0000", "00.00.00.00/0000", "00.00.00.10/0000",
                         {"(Rem)  NAME  \"Take 1\""})};
  return a.text();
}

// Each test gets its own TempDir holding a 1-second, 48 kHz, 24-bit, 6-channel poly.wav and
// reel.adl, which points at it. Each save then creates its project folder beside that ADL: reel#1
// first, and reel#2 once reel#1 is there.
class Steps : public ::testing::Test {
 protected:
  // The save options are globals, so each test starts from RESET_VARIABLEN with
  // EXPORT_ONLY_USED_FILES and MARKERTOCLIP off.
  void SetUp() override {
    RESET_VARIABLEN();
    EXPORT_ONLY_USED_FILES = false;
    MARKERTOCLIP = false;
    // sox makes the source from nothing (-n): one second of six sines, 100 to 600 Hz, one per
    // channel. Without sox the fixture fails here, not at a later and less clear step.
    ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "6", dir.file("poly.wav"), "synth", "1",
                                      "sine", "100", "sine", "200", "sine", "300", "sine", "400", "sine", "500",
                                      "sine", "600"}))
        << "sox is needed";
    adl = dir.write("reel.adl", adl_for(dir.file("poly.wav")));
  }
  // Puts the globals that the options dialogs set back to fixed values after the reset. A later
  // test in the same process then does not inherit SPLIT, COPYALL, CONVERT or renaming.
  void TearDown() override {
    RESET_VARIABLEN();
    PROJECT_BITRATE = 24;
    SPLIT = COPYALL = CONVERT = FILES_UMNENNEN = false;
    OVERLOADEDFADES = 0;
    MARKERTOCLIP = true;
  }
  // RecordingUi answers the next open dialog with the queued file, so LOAD_AES31 reads it with no
  // user; the load must end Done.
  void load(RecordingUi& ui, const std::string& file) {
    ui.open_files.push_back(std::vector<std::string>{file});
    ASSERT_EQ(edl::LOAD_AES31(), frame::Outcome::Done);
  }
  // The names a split of a 6-channel file gives, stem#1.wav to stem#6.wav, one per channel.
  static std::vector<std::string> six(const std::string& stem) {
    std::vector<std::string> v;
    for (int k = 1; k <= 6; ++k) v.push_back(stem + "#" + std::to_string(k) + ".wav");
    return v;
  }
  TempDir dir;
  std::string adl;
};

// RecordingSteps records each step the save calls, in order, with its arguments. The first clip's
// PHASEINVERT and OVERLOADEDFADES make the inversion and consolidation steps run, and the dialog
// turns on split, copy, conversion and renaming, so all eight calls appear. The short-name check
// runs twice: first, and again after the inversion, before the split.
TEST_F(Steps, SaveCallsTheStepsInTheFramesOrder) {
  RecordingUi ui;
  load(ui, adl);
  RecordingSteps steps;
  ANFANGTRACKZEIGER->CLIPLISTE->PHASEINVERT = 1;
  OVERLOADEDFADES = 1;
  ui.on_options = [](const OptionsRequest&) { SPLIT = COPYALL = CONVERT = FILES_UMNENNEN = true; };
  const std::string target = dir.file("out.adl");
  ui.save_files.push_back(target);
  ASSERT_EQ(edl::SAVE_AES31(), frame::Outcome::Done);
  // The project folder the save creates for reel.adl; the steps that take arguments get it and the
  // chosen target path.
  const std::string P = dir.file("reel#1");
  using Call = RecordingSteps::Call;
  EXPECT_EQ(steps.calls, (std::vector<Call>{{"CHECKPT5SHORTNAMES", {}},
                                             {"XML_CLIPSCONSOLIDATE", {P, target}},
                                             {"CLIPSPHASEINVERTING", {P, target}},
                                             {"CHECKPT5SHORTNAMES", {}},
                                             {"SPLIT_STEREO_FILES", {P, target}},
                                             {"COPY_ALL_FILES", {P, target}},
                                             {"CONVERTFILES", {P, target}},
                                             {"RENAME_FILES", {}}}));
}

// The save step calls the splitter through the table: a test's splitter
// is what it runs.
TEST_F(Steps, SplitStepCallsTheSplitterOfTheTable) {
  RecordingUi ui;
  load(ui, adl);
  RecordingSteps steps;
  // The save step here is the real SPLIT_STEREO_FILES, but the per-file splitter it calls is this
  // lambda. The lambda writes two files, lists them in NAMENARRAY and returns 2; the ADL must then
  // name a.wav and b.wav, so the saved session takes its names from NAMENARRAY.
  steps.split_stereo = audio::SPLIT_STEREO_FILES;
  steps.split_wav = [&](AUDIOZEIGER, const std::string& base) -> uint8_t {
    NAMENARRAY = {dir.write("a.wav", "x"), dir.write("b.wav", "y")};
    return 2;
  };
  ui.on_options = [](const OptionsRequest&) { SPLIT = true; };
  ui.save_files.push_back(dir.file("out.adl"));
  ASSERT_EQ(edl::SAVE_AES31(), frame::Outcome::Done);
  const std::vector<std::string> names = steps.names();
  ASSERT_EQ(std::count(names.begin(), names.end(), "SPLITAUDIO_WAV"), 1);
  const auto call = *std::find_if(steps.calls.begin(), steps.calls.end(),
                                  [](const RecordingSteps::Call& c) { return c.step == "SPLITAUDIO_WAV"; });
  // The splitter gets the source and, as base, the first channel's name in the project's Audio
  // Files, poly#1.wav.
  EXPECT_EQ(call.args, (std::vector<std::string>{dir.file("poly.wav"), dir.file("reel#1/Audio Files/poly#1.wav")}));
  const std::string written = testing_support::ReadFile(dir.file("reel#1/out.adl"));
  EXPECT_NE(written.find("a.wav"), std::string::npos);
  EXPECT_NE(written.find("b.wav"), std::string::npos);
}

// Save > AES31 with SPLIT set in the options dialog: six mono files in the
// project's "Audio Files", the ADL in the project folder names them and
// not the source, and loads back with every file online.
TEST_F(Steps, Aes31SaveSplitsThroughTheFrame) {
  {
    RecordingUi ui;
    load(ui, adl);
    ui.on_options = [](const OptionsRequest&) { SPLIT = true; };
    ui.save_files.push_back(dir.file("out.adl"));
    ASSERT_EQ(edl::SAVE_AES31(), frame::Outcome::Done);
    const std::string P = dir.file("reel#1");
    // One mono file for each channel of the source, and nothing else in the folder.
    EXPECT_EQ(testing_support::FilesIn(P + "/Audio Files"), six("poly"));
    const std::string written = testing_support::ReadFile(P + "/out.adl");
    for (const std::string& f : six("poly")) EXPECT_NE(written.find(f), std::string::npos) << f;
    EXPECT_EQ(written.find("/poly.wav"), std::string::npos);
    ASSERT_FALSE(ui.boxes.empty());
    // The last message box reports the project folder, with a trailing slash.
    EXPECT_EQ(ui.boxes.back().text, "Create project in the directory " + P + "/");
  }
  // The reload starts from cleared globals with SPLIT off, so what comes back is only what the
  // saved ADL holds.
  RESET_VARIABLEN();
  SPLIT = false;
  RecordingUi ui;
  load(ui, dir.file("reel#1/out.adl"));
  int files = 0;
  for (AUDIOZEIGER f = ANFANG_DATEI_ZEIGER; f != nullptr; f = f->NEXT, ++files) {
    EXPECT_EQ(f->OFFLINE, 0) << f->PFAD;
    EXPECT_EQ(f->CHANNELS, 1) << f->PFAD;
  }
  EXPECT_EQ(files, 6);

  // The same through the session dump.
  TempDir out_dir;
  // The session dump with the same ADL and SPLIT=1 saves into reel#2, because reel#1 now exists.
  const testing_support::DumpRun run =
      testing_support::dump({"aes31", adl, "--set", "SPLIT=1", "--save", "aes31", out_dir.file("dumped.adl")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(testing_support::FilesIn(dir.file("reel#2/Audio Files")), six("poly"));
  const std::string dumped = testing_support::ReadFile(dir.file("reel#2/dumped.adl"));
  EXPECT_NE(dumped.find("poly#6.wav"), std::string::npos);
}

// Save > AES31 with COPYALL and renaming by clip names: the ADL in the
// project names only the renamed copies in its "Audio Files", which load
// back online, while the loaded session and the originals stay as they
// were.
TEST_F(Steps, Aes31SaveCopiesAndRenamesIntoTheProject) {
  // The source's bytes before the save, to show afterwards that the copy leaves the original as it
  // was.
  const std::string original = testing_support::ReadFile(dir.file("poly.wav"));
  {
    RecordingUi ui;
    load(ui, adl);
    // FILES_UMNENNEN_ART = 1 names each copy after its clip, here "Take 1" from the ADL's NAME
    // remark.
    ui.on_options = [](const OptionsRequest&) {
      COPYALL = true;
      FILES_UMNENNEN = true;
      FILES_UMNENNEN_ART = 1;
    };
    ui.save_files.push_back(dir.file("out.adl"));
    ASSERT_EQ(edl::SAVE_AES31(), frame::Outcome::Done);
    const std::string P = dir.file("reel#1");
    EXPECT_EQ(testing_support::FilesIn(P + "/Audio Files"), (std::vector<std::string>{"Take 1.wav"}));
    const std::string written = testing_support::ReadFile(P + "/out.adl");
    EXPECT_EQ(written.find("/poly.wav"), std::string::npos);
    // The loaded session still points at the original, so only the project's ADL names the renamed
    // copy.
    EXPECT_EQ(ANFANG_DATEI_ZEIGER->PFAD, dir.file("poly.wav"));
    EXPECT_EQ(testing_support::ReadFile(dir.file("poly.wav")), original);
  }
  RESET_VARIABLEN();
  COPYALL = FILES_UMNENNEN = false;
  RecordingUi ui;
  load(ui, dir.file("reel#1/out.adl"));
  ASSERT_NE(ANFANG_DATEI_ZEIGER, nullptr);
  for (AUDIOZEIGER f = ANFANG_DATEI_ZEIGER; f != nullptr; f = f->NEXT) EXPECT_EQ(f->OFFLINE, 0) << f->PFAD;
  // The reload lists exactly one file, the renamed copy.
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->PFAD, dir.file("reel#1/Audio Files/Take 1.wav"));
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->NEXT, nullptr);

  // The same through the session dump.
  TempDir out_dir;
  const testing_support::DumpRun run = testing_support::dump(
      {"aes31", adl, "--set", "COPYALL=1", "--set", "FILES_UMNENNEN=1", "--save", "aes31", out_dir.file("d.adl")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(testing_support::FilesIn(dir.file("reel#2/Audio Files")), (std::vector<std::string>{"Take 1.wav"}));
}

// Files 7, 3, 9 in clip order (save ids 1, 2, 3) and an unused file 5;
// files 3 and 5 have 16 bits. Save > AES31 with CONVERT at 24 bits writes
// exactly one "_Res" copy, of file 3, and the ADL in the project names it;
// it loads back online at 24 bits, and the loaded media list stays as it
// was. With SPLIT too, a 16-bit stereo file gives two converted mono files.
class ConvertSave : public Steps {
 protected:
  // sox writes a 1-second 300 Hz sine at the given depth and channel count, with -D turning
  // dithering off.
  void make(const std::string& name, int bits, int channels = 1) {
    ASSERT_TRUE(testing_support::sox({"-n", "-D", "-r", "48000", "-b", std::to_string(bits), "-c",
                                      std::to_string(channels), dir.file(name), "synth", "1", "sine", "300"}));
  }
  // Lists the used sources in the given order, then the unused one with id 5, which no event
  // plays. Each used source gets one event, numbered from 1 in that order.
  std::string session(const std::vector<std::pair<int, std::string>>& used, const std::string& unused) {
    Adl a;
    a.tracks = {"T"};
    int entry = 0;
    for (const auto& [id, file] : used) a.sources.push_back(Adl::source(id, "URL:file://localhost/" + dir.file(file)));
    a.sources.push_back(Adl::source(5, "URL:file://localhost/" + dir.file(unused)));
    for (const auto& [id, file] : used) {
      ++entry;
      // Event k runs from frame 00 to frame 10 of second k. The digit follows a fixed 0, so the
      // times stay well-formed for at most 9 events.
      const std::string in = "00.00.0" + std::to_string(entry) + ".00/0000";
      const std::string out = "00.00.0" + std::to_string(entry) + ".10/0000";
      a.events.push_back(Adl::event(entry, id, "1", "00.00.00.00/0000", in, out));
    }
    return a.text();
  }
};

TEST_F(ConvertSave, Aes31SaveConvertsOnlyTheSavedFileOfAnotherDepth) {
  make("f7.wav", 24);
  make("f3.wav", 16);
  make("f9.wav", 24);
  make("f5.wav", 16);
  const std::string reel = dir.write("conv.adl", session({{7, "f7.wav"}, {3, "f3.wav"}, {9, "f9.wav"}}, "f5.wav"));
  {
    RecordingUi ui;
    load(ui, reel);
    std::vector<std::pair<std::string, int32_t>> loaded;
    for (AUDIOZEIGER f = ANFANG_DATEI_ZEIGER; f != nullptr; f = f->NEXT) loaded.push_back({f->PFAD, f->BITS});
    // Four files, the unused f5 included; their paths and depths are kept to compare after the
    // save.
    ASSERT_EQ(loaded.size(), 4u);
    ui.on_options = [](const OptionsRequest&) {
      CONVERT = true;
      PROJECT_BITRATE = 24;
    };
    ui.save_files.push_back(dir.file("out.adl"));
    ASSERT_EQ(edl::SAVE_AES31(), frame::Outcome::Done);
    const std::string P = dir.file("conv#1");
    // Only f3 is both played and 16-bit: f7 and f9 are already 24-bit and f5 is unused, so a
    // single _Res copy is written.
    EXPECT_EQ(testing_support::FilesIn(P + "/Audio Files"), (std::vector<std::string>{"f3_Res.wav"}));
    const std::string written = testing_support::ReadFile(P + "/out.adl");
    EXPECT_NE(written.find("f3_Res.wav"), std::string::npos);
    EXPECT_EQ(written.find("/f3.wav"), std::string::npos);
    EXPECT_EQ(written.find("/f5.wav"), std::string::npos);  // not a folder name that holds "f5"
    std::vector<std::pair<std::string, int32_t>> after;
    for (AUDIOZEIGER f = ANFANG_DATEI_ZEIGER; f != nullptr; f = f->NEXT) after.push_back({f->PFAD, f->BITS});
    // The conversion writes copies, and the session keeps its paths and 16-bit depths.
    EXPECT_EQ(after, loaded);
  }
  RESET_VARIABLEN();
  CONVERT = false;
  RecordingUi ui;
  load(ui, dir.file("conv#1/out.adl"));
  int files = 0;
  for (AUDIOZEIGER f = ANFANG_DATEI_ZEIGER; f != nullptr; f = f->NEXT, ++files) {
    EXPECT_EQ(f->OFFLINE, 0) << f->PFAD;
    EXPECT_EQ(f->BITS, 24) << f->PFAD;
  }
  // f5 is not in the saved ADL, so three files come back, all at 24 bits.
  EXPECT_EQ(files, 3);

  // The same through the session dump.
  TempDir out_dir;
  const testing_support::DumpRun run = testing_support::dump({"aes31", reel, "--set", "CONVERT=1", "--set",
                                                              "PROJECT_BITRATE=24", "--save", "aes31",
                                                              out_dir.file("d.adl")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(testing_support::FilesIn(dir.file("conv#2/Audio Files")), (std::vector<std::string>{"f3_Res.wav"}));
  EXPECT_NE(testing_support::ReadFile(dir.file("conv#2/d.adl")).find("f3_Res.wav"), std::string::npos);
}

// Each channel of the stereo source is split to st#k.wav and then converted to st#k_Res.wav. All
// four files stay in Audio Files, and the ADL names the _Res ones.
TEST_F(ConvertSave, SplitAndConvertGiveConvertedMonoFiles) {
  make("st.wav", 16, 2);
  make("f5.wav", 16);
  const std::string reel = dir.write("conv.adl", session({{1, "st.wav"}}, "f5.wav"));
  RecordingUi ui;
  load(ui, reel);
  ui.on_options = [](const OptionsRequest&) {
    CONVERT = SPLIT = true;
    PROJECT_BITRATE = 24;
  };
  ui.save_files.push_back(dir.file("out.adl"));
  ASSERT_EQ(edl::SAVE_AES31(), frame::Outcome::Done);
  const std::string P = dir.file("conv#1");
  EXPECT_EQ(testing_support::FilesIn(P + "/Audio Files"),
            (std::vector<std::string>{"st#1.wav", "st#1_Res.wav", "st#2.wav", "st#2_Res.wav"}));
  const std::string written = testing_support::ReadFile(P + "/out.adl");
  EXPECT_NE(written.find("st#1_Res.wav"), std::string::npos);
  EXPECT_NE(written.find("st#2_Res.wav"), std::string::npos);
  for (const char* f : {"st#1_Res.wav", "st#2_Res.wav"}) {
    const std::string bytes = testing_support::ReadFile(P + "/Audio Files/" + f);
    // Header offsets 22 and 34 hold channels and bits per sample, as in the header test: each
    // converted file is mono at 24 bits.
    EXPECT_EQ(audio::GET16(bytes, 22), 1) << f;
    EXPECT_EQ(audio::GET16(bytes, 34), 24) << f;
  }
}

}  // namespace
