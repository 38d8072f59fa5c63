// What the window is told by a save that writes nothing, through the
// scripted port: a list loaded from an ADL on media made by sox, saved as
// AES31 or as a Pro Tools session, refused by a check, failing to make its
// file or folder in a folder it may not write (EACCES), failing to write
// past a file size limit (EFBIG), and failing to copy a doubled file name.
// The box names the fault in the system's words with the path, status
// panel 0 says that nothing was saved and why, panel 2 that the save
// failed, and the done mark of a save before is taken away.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "adl_text.h"
#include "formats/edl/aes31_read.h"
#include "formats/edl/aes31_write.h"
#include "formats/frame/load_steps.h"
#include "formats/protools/ptx_save.h"
#include "model/konstanten.h"
#include "support/file_size_limit.h"
#include "support/media_tools.h"
#include "support/permission_denied.h"
#include "support/recording_ui.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

using namespace model;
using testing_support::Adl;
using testing_support::PermissionDenied;
using testing_support::RecordingUi;
using testing_support::TempDir;
using testing_support::reset_options_for_dump;

namespace {

struct Case {
  const char* name;
  // Arranges the fault once the list is loaded (what it returns holds it
  // for the save) and gives the target.
  std::function<std::unique_ptr<PermissionDenied>(const TempDir&, RecordingUi&, std::string& target)> arrange;
  frame::Outcome (*save)();
  frame::Outcome outcome;
  std::vector<std::string> box;      // texts the last box holds (<DIR>: the folder)
  std::vector<std::string> not_box;  // texts it must not hold
  std::string panel0;                // the beginning of panel 0 at the end ("" left as it is)
  std::string panel2;
  rlim_t size_limit = 0;  // the save runs in a child with this file size limit
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string in_dir(std::string text, const TempDir& dir) {
  for (std::size_t p = text.find("<DIR>"); p != std::string::npos; p = text.find("<DIR>"))
    text.replace(p, 5, dir.path());
  return text;
}

class FailedSaveWords : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    reset_options_for_dump();
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    EXPORT_ONLY_USED_FILES = false;
    MARKERTOCLIP = false;
    PROJECT_BITRATE = 24;
  }
  void TearDown() override {
    RESET_VARIABLEN();
    reset_options_for_dump();
    LOGMESSAGES.clear();
    COPYALL = false;
    DOUBLEFILES = 0;
  }
};

// Two files of one name in two folders, a clip of each on its own track.
std::string load_list(const TempDir& dir, RecordingUi& ui) {
  std::vector<std::string> media;
  for (const char* folder : {"day1", "day2"}) {
    std::filesystem::create_directories(dir.file(folder));
    media.push_back(dir.file(std::string(folder) + "/take.wav"));
    EXPECT_TRUE(testing_support::sox(
        {"-n", "-r", "48000", "-b", "24", "-c", "1", media.back(), "synth", "1", "sine", "300"}))
        << "sox is needed";
  }
  Adl adl;
  adl.bit_depth = "24";
  adl.tracks = {"Dialog", "Music"};
  adl.sources = {Adl::source(1, "URL:file://localhost/" + media[0]), Adl::source(2, "URL:file://localhost/" + media[1])};
  adl.events = {Adl::event(1, 1, "1", "00.00.00.00/0000", "00.00.00.00/0000", "00.00.01.00/0000"),
                Adl::event(2, 2, "2", "00.00.00.00/0000", "00.00.00.00/0000", "00.00.01.00/0000")};
  const std::string list = dir.write("reel.adl", adl.text());
  ui.open_files.push_back(std::vector<std::string>{list});
  EXPECT_EQ(edl::LOAD_AES31(), frame::Outcome::Done);
  return list;
}

TEST_P(FailedSaveWords, TheBoxNamesTheFaultAndNoDoneMarkStays) {
  const Case& c = GetParam();
  TempDir dir;
  RecordingUi ui;
  load_list(dir, ui);
  ASSERT_EQ(TRACKANZAHL, 2);
  std::string target;
  const auto hold = c.arrange(dir, ui, target);
  if (hold != nullptr) {
    ASSERT_TRUE(hold->in_force());
  }
  ui.save_files.push_back(target);
  ui.boxes.clear();
  ui.panel0.clear();
  ui.panel2.clear();
  ui.logos.clear();
  const auto run = [&] {
    EXPECT_EQ(c.save(), c.outcome);
    EXPECT_EQ(ui.logos, std::vector<bool>{false});
    ASSERT_FALSE(ui.boxes.empty());
    const std::string& box = ui.boxes.back().text;
    for (const std::string& t : c.box) EXPECT_NE(box.find(in_dir(t, dir)), std::string::npos) << t << " in\n" << box;
    for (const std::string& t : c.not_box) EXPECT_EQ(box.find(t), std::string::npos) << t << " in\n" << box;
    ASSERT_FALSE(ui.panel2.empty());
    EXPECT_EQ(ui.panel2.back(), c.panel2);
    if (!c.panel0.empty()) {
      ASSERT_FALSE(ui.panel0.empty());
      EXPECT_EQ(ui.panel0.back().rfind(in_dir(c.panel0, dir), 0), 0u) << ui.panel0.back();
    }
  };
  if (c.size_limit == 0) {
    run();
  } else {
    EXPECT_TRUE(testing_support::RUN_WITH_FILE_SIZE_LIMIT(c.size_limit, [&] {
      run();
      return !::testing::Test::HasFailure();
    }));
  }
}

const Case kCases[] = {
    {"RefusedByItsCheck",
     [](const TempDir& dir, RecordingUi&, std::string& target) {
       SAMPLERATE = 0;
       target = dir.file("out.adl");
       return std::unique_ptr<PermissionDenied>();
     },
     edl::SAVE_AES31, frame::Outcome::Refused, {"force samplerate!"}, {"IO-Error"}, "", "Not saved."},
    {"TargetInAFolderItMayNotWrite",
     [](const TempDir& dir, RecordingUi&, std::string& target) {
       std::filesystem::create_directories(dir.file("locked"));
       target = dir.file("locked/out.adl");
       return std::make_unique<PermissionDenied>(dir.file("locked"), 0222);
     },
     edl::SAVE_AES31, frame::Outcome::Failed,
     {"Cannot create the file <DIR>/locked/out.adl\r\nIO-Error Nr 13: Permission denied"}, {},
     "nothing saved: cannot create the file <DIR>/locked/out.adl: Permission denied", "Save failed!"},
    {"ProjectFolderInAFolderItMayNotWrite",
     [](const TempDir& dir, RecordingUi&, std::string& target) {
       COPYALL = true;
       target = dir.file("out.adl");
       // The project folder goes beside the list.
       return std::make_unique<PermissionDenied>(dir.path(), 0222);
     },
     edl::SAVE_AES31, frame::Outcome::Failed,
     {"Cannot create the directory <DIR>/reel", "\r\nIO-Error Nr 13: Permission denied"}, {},
     "nothing saved: cannot create the directory <DIR>/reel", "Save failed!"},
    {"WritePastTheFileSizeLimit",
     [](const TempDir& dir, RecordingUi&, std::string& target) {
       target = dir.file("out.adl");
       return std::unique_ptr<PermissionDenied>();
     },
     edl::SAVE_AES31, frame::Outcome::Failed, {"Cannot write the file <DIR>/out.adl\r\nIO-Error Nr 27: File too large"},
     {}, "nothing saved: cannot write the file <DIR>/out.adl: File too large", "Save failed!", 200},
    {"DoubledNameCopyThatFails",
     [](const TempDir& dir, RecordingUi&, std::string& target) {
       target = dir.file("out.ptx");
       // The second file of the doubled name cannot be read for its copy.
       return std::make_unique<PermissionDenied>(dir.file("day2/take.wav"), 0444);
     },
     protools::SAVE_PTX_SESSION, frame::Outcome::Failed,
     {"Cannot copy this file <DIR>/day2/take.wav to <DIR>/", "/Audio Files/take#1.wav: Permission denied"},
     {"Rename Error"}, "nothing saved: the media could not all be written", "Save failed!"},
};

INSTANTIATE_TEST_SUITE_P(Saves, FailedSaveWords, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
