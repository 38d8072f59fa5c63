// Saves whose media steps cannot make their files: the split, the bit-depth
// conversion, "Copy all" and the renaming by copy, each with its source gone
// or cut short since the load, a drive too small for what the step writes,
// and a write that fails half-way (a file size limit, as on a full disk).
// Each such save fails: one error box names the file and what became of it,
// the old target stays, nothing the save made is left (no file, no "Audio
// Files", no project folder), and the session is the one that was loaded.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "adl_text.h"
#include "formats/edl/aes31_read.h"
#include "formats/edl/aes31_write.h"
#include "formats/protools/ptx_save.h"
#include "model/konstanten.h"
#include "model/registry.h"
#include "model/save_target.h"
#include "session_build.h"
#include "support/collected_messages.h"
#include "support/file_size_limit.h"
#include "support/media_tools.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

using namespace model;
using testing_support::Adl;
using testing_support::RecordingUi;
using testing_support::TempDir;

namespace {

namespace fs = std::filesystem;

// Every path below root, relative, folders marked with a "/".
std::vector<std::string> tree(const std::string& root) { return testing_support::PathsBelow(root); }

// How a source changes after the load.
enum class Change {
  InPlace,  // other samples written over its own, the size kept
  Grown,    // bytes appended
  Longer,   // a longer file renamed over it
};

// Makes the change to the file hit; longer is a longer take beside it
// (Change::Longer), which takes hit's old bytes, so that the folder holds
// the same names before and after.
void change_file(const std::string& hit, Change change, const std::string& longer) {
  struct stat before {};
  ASSERT_EQ(::stat(hit.c_str(), &before), 0);
  switch (change) {
    case Change::InPlace: {
      // Written until the change time moves on (a file system that keeps
      // coarse times may need a few milliseconds).
      const auto size = fs::file_size(hit);
      for (int tries = 0; tries < 100; ++tries) {
        std::fstream f(hit, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(size - 64));
        f.write(std::string(64, static_cast<char>(0x55 + tries)).data(), 64);
        f.close();
        struct stat now {};
        ASSERT_EQ(::stat(hit.c_str(), &now), 0);
        if (now.st_ctim.tv_sec != before.st_ctim.tv_sec || now.st_ctim.tv_nsec != before.st_ctim.tv_nsec) break;
        ::usleep(5000);
      }
      ASSERT_EQ(fs::file_size(hit), size);
      break;
    }
    case Change::Grown: {
      std::ofstream f(hit, std::ios::app | std::ios::binary);
      f << std::string(4096, '\0');
      break;
    }
    case Change::Longer: {
      const std::string moved = hit + ".moved";
      fs::copy_file(hit, moved);
      fs::rename(longer, hit);
      fs::rename(moved, longer);
      break;
    }
  }
}

// What the save may have touched in the session: the clips' files and names.
std::vector<std::string> clips_and_files() {
  std::vector<std::string> v;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) v.push_back(c->PFAD + " " + c->NAME);
  for (AUDIOZEIGER f = ANFANG_DATEI_ZEIGER; f != nullptr; f = f->NEXT)
    v.push_back(f->PFAD + " " + std::to_string(f->CHANNELS) + " " + std::to_string(f->BITS));
  return v;
}

// The options of the steps the saves below run.
void split_on() { SPLIT = true; }
void convert_on() { CONVERT = true; }
void copy_all_on() { COPYALL = true; }
void rename_on() {
  FILES_UMNENNEN = true;
  FILES_UMNENNEN_ART = 4;
}
void no_step() {}

enum class Fault { Gone, Cut, SmallDrive, WriteFails };

struct Row {
  const char* name;
  std::function<void()> options;  // the options of the save
  const char* file;               // the file the fault hits
  Fault fault;
  const char* said;               // what the box says of it
};

class FailedMediaSave : public ::testing::Test {
 protected:
  void SetUp() override {
    RESET_VARIABLEN();
    EXPORT_ONLY_USED_FILES = false;
    MARKERTOCLIP = false;
    PROJECT_BITRATE = 24;
  }
  void TearDown() override {
    SaveTarget::set_free_space_hook(nullptr);
    RESET_VARIABLEN();
    SPLIT = CONVERT = COPYALL = FILES_UMNENNEN = false;
    FILES_UMNENNEN_ART = 1;
    PROJECT_BITRATE = 24;
    MARKERTOCLIP = true;
  }

  // A list of three files: a 4-channel file (split), a 16-bit file
  // (converted to 24 bits) and a mono file, one clip each.
  std::string make_list(const TempDir& dir) {
    for (const auto& [name, args] :
         std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"poly.wav", {"-c", "4", "-b", "24"}}, {"low.wav", {"-c", "1", "-b", "16"}}, {"take.wav", {"-c", "1", "-b", "24"}}}) {
      std::vector<std::string> a{"-n", "-r", "48000"};
      a.insert(a.end(), args.begin(), args.end());
      a.push_back(dir.file(name));
      for (const char* s : {"synth", "1", "sine", "300", "vol", "0.5"}) a.push_back(s);
      EXPECT_TRUE(testing_support::sox(a)) << "sox is needed";
    }
    return list_of(dir, {{"Poly", "poly.wav"}, {"Low", "low.wav"}, {"Take", "take.wav"}}, "reel.adl");
  }

  // An AES31 list (name) of one track for each file, each with a clip of
  // its first second.
  std::string list_of(const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& tracks,
                      const std::string& name) {
    Adl adl;
    adl.bit_depth = "24";
    for (const auto& [track, file] : tracks) {
      const int n = static_cast<int>(adl.tracks.size()) + 1;
      adl.tracks.push_back(track);
      adl.sources.push_back(Adl::source(n, "URL:file://localhost/" + dir.file(file)));
      adl.events.push_back(Adl::event(n, n, std::to_string(n), "00.00.00.00/0000", "00.00.00.00/0000",
                                      "00.00.01.00/0000"));
    }
    return dir.write(name, adl.text());
  }

  // A list of take.wav and a second take of that name in "again", for the
  // PTX save's numbered copy of a doubled name.
  std::string doubled_list(const TempDir& dir) {
    fs::create_directories(dir.file("again"));
    EXPECT_TRUE(testing_support::sox({"-n", "-r", "48000", "-c", "1", "-b", "24", dir.file("again/take.wav"), "synth",
                                      "1", "sine", "500"}));
    return list_of(dir, {{"Take", "take.wav"}, {"Again", "again/take.wav"}}, "doubled.adl");
  }

  // Loads the list through the AES31 command; ui answers the dialogs and
  // names the files of the renaming.
  bool load(RecordingUi& ui, const std::string& list) {
    ui.new_file_name = "Show";
    ui.open_files.push_back(std::vector<std::string>{list});
    return edl::LOAD_AES31() == frame::Outcome::Done;
  }

  // The checks of a save that must fail whole: failed, the target as it
  // was, nothing made or left in the folder, the session as loaded, and
  // one error box, whose text it gives back ("" when there is not one).
  std::string failed_whole(const RecordingUi& ui, frame::Outcome outcome, const std::string& target,
                           const std::string& folder, const std::vector<std::string>& before,
                           const std::vector<std::string>& loaded) {
    EXPECT_EQ(outcome, frame::Outcome::Failed);
    EXPECT_EQ(testing_support::ReadFile(target), "old");
    EXPECT_EQ(tree(folder), before);
    EXPECT_EQ(clips_and_files(), loaded);
    std::vector<std::string> errors;
    for (const auto& b : ui.boxes)
      if (b.kind == MsgKind::Error) errors.push_back(b.text);
    EXPECT_EQ(errors.size(), 1u);
    return errors.size() == 1 ? errors[0] : std::string();
  }
};

TEST_F(FailedMediaSave, EachStepFailsAsAWholeAndLeavesNothing) {
  const char* gone = "the file is missing";
  const char* cut = "the file is shorter than when the session was loaded";
  const char* room = "not enough space on the drive";
  const std::vector<Row> rows = {
      {"split, gone", split_on, "poly.wav", Fault::Gone, gone},
      {"split, cut short", split_on, "poly.wav", Fault::Cut, cut},
      {"split, small drive", split_on, "poly.wav", Fault::SmallDrive, room},
      {"split, write fails", split_on, "poly.wav", Fault::WriteFails, "File too large"},
      {"convert, gone", convert_on, "low.wav", Fault::Gone, gone},
      {"convert, cut short", convert_on, "low.wav", Fault::Cut, cut},
      {"convert, small drive", convert_on, "low.wav", Fault::SmallDrive, room},
      {"convert, write fails", convert_on, "low.wav", Fault::WriteFails, "File too large"},
      {"copy all, gone", copy_all_on, "take.wav", Fault::Gone, gone},
      {"copy all, cut short", copy_all_on, "take.wav", Fault::Cut, cut},
      {"copy all, small drive", copy_all_on, "take.wav", Fault::SmallDrive, room},
      {"copy all, write fails", copy_all_on, "poly.wav", Fault::WriteFails, "File too large"},
      {"renamed by copy, gone", rename_on, "take.wav", Fault::Gone, gone},
      {"renamed by copy, cut short", rename_on, "take.wav", Fault::Cut, cut},
      {"renamed by copy, small drive", rename_on, "take.wav", Fault::SmallDrive, room},
      {"renamed by copy, write fails", rename_on, "poly.wav", Fault::WriteFails, "File too large"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    TempDir dir;
    const std::string list = make_list(dir);
    const std::string target = dir.write("out.adl", "old");
    RecordingUi ui;
    ASSERT_TRUE(load(ui, list));
    const std::vector<std::string> loaded = clips_and_files();
    row.options();
    const std::string hit = dir.file(row.file);
    switch (row.fault) {
      case Fault::Gone: fs::remove(hit); break;
      case Fault::Cut: fs::resize_file(hit, fs::file_size(hit) / 2); break;
      case Fault::SmallDrive:
        SaveTarget::set_free_space_hook([](const std::string&) { return int64_t{100000}; });
        break;
      case Fault::WriteFails: break;
    }
    const std::vector<std::string> before = tree(dir.path());
    ui.save_files.push_back(target);
    auto save_fails = [&] {
      const frame::Outcome outcome = edl::SAVE_AES31();
      EXPECT_EQ(outcome, frame::Outcome::Failed);
      std::vector<RecordingUi::Box> errors;
      for (const auto& b : ui.boxes)
        if (b.kind == MsgKind::Error) errors.push_back(b);
      EXPECT_EQ(errors.size(), 1u);
      if (errors.size() != 1) return false;
      const std::string& text = errors[0].text;
      EXPECT_NE(text.find("nothing is saved"), std::string::npos) << text;
      EXPECT_NE(text.find(row.said), std::string::npos) << text;
      if (row.fault != Fault::SmallDrive) {
        EXPECT_NE(text.find(hit), std::string::npos) << text;
      }
      EXPECT_EQ(testing_support::ReadFile(target), "old");
      EXPECT_EQ(tree(dir.path()), before);
      EXPECT_EQ(clips_and_files(), loaded);
      return outcome == frame::Outcome::Failed && tree(dir.path()) == before && clips_and_files() == loaded &&
             !::testing::Test::HasFailure();
    };
    if (row.fault == Fault::WriteFails) {
      // Each channel file, copy or conversion is larger than this; the
      // list and the target are not.
      EXPECT_TRUE(testing_support::RUN_WITH_FILE_SIZE_LIMIT(60000, save_fails));
    } else {
      save_fails();
    }
  }
}

// A source cut short, or another file put under its name, after the step
// checked it and before it reads it: the steps ask the drive's free space
// once they have checked every file they take, and the split and the
// conversion ask again once they have opened the file. "Copy all", the
// renaming by copy, the copy of a doubled name, the split and the
// conversion each find the file changed, and the save fails as a whole
// with nothing left. (The copies took the file as it was when they opened
// it: what was left of it was copied and the save ended as done.)
TEST_F(FailedMediaSave, ASourceChangedAfterTheStepsCheckFailsTheSave) {
  enum class Change { Cut, Replaced };
  struct CutRow {
    const char* name;
    std::function<void()> options;
    const char* file;
    int at_ask;  // the question for the free space that changes the file
    Change change;
    const char* said;
    bool doubled = false;  // a session with a second take.wav, saved as PTX
  };
  const char* cut = "the file is shorter than when the session was loaded";
  const std::vector<CutRow> rows = {
      {"copy all", copy_all_on, "take.wav", 1, Change::Cut, cut},
      {"copy all, another file", copy_all_on, "take.wav", 1, Change::Replaced,
       "another file is under its name since the save checked it"},
      {"renamed by copy", rename_on, "take.wav", 1, Change::Cut, cut},
      {"doubled name", no_step, "again/take.wav", 1, Change::Cut, cut, true},
      {"split, before it opens", split_on, "poly.wav", 1, Change::Cut, cut},
      {"split, once it opened", split_on, "poly.wav", 2, Change::Cut, "read error in the file"},
      {"convert, before it opens", convert_on, "low.wav", 1, Change::Cut, cut},
      {"convert, once it opened", convert_on, "low.wav", 2, Change::Cut, "the file could not be read to its end"},
  };
  for (const CutRow& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    TempDir dir;
    std::string list = make_list(dir);
    if (row.doubled) list = doubled_list(dir);
    const std::string target = dir.write(row.doubled ? "out.ptx" : "out.adl", "old");
    RecordingUi ui;
    ASSERT_TRUE(load(ui, list));
    const std::vector<std::string> loaded = clips_and_files();
    row.options();
    const std::string hit = dir.file(row.file);
    // Another take of the same length, made beside the list.
    const std::string other = dir.file("other.wav");
    if (row.change == Change::Replaced) {
      ASSERT_TRUE(
          testing_support::sox({"-n", "-r", "48000", "-c", "1", "-b", "24", other, "synth", "1", "sine", "900"}));
      ASSERT_EQ(fs::file_size(other), fs::file_size(hit));
    }
    const std::vector<std::string> before = tree(dir.path());
    int asked = 0;
    SaveTarget::set_free_space_hook([&](const std::string&) {
      if (++asked == row.at_ask) {
        if (row.change == Change::Cut) {
          fs::resize_file(hit, fs::file_size(hit) / 2);
        } else {
          fs::copy_file(hit, dir.file("moved.wav"));
          fs::rename(other, hit);
          fs::rename(dir.file("moved.wav"), other);
        }
      }
      return int64_t{1} << 40;
    });
    ui.save_files.push_back(target);
    const frame::Outcome outcome = row.doubled ? protools::SAVE_PTX_SESSION() : edl::SAVE_AES31();
    SaveTarget::set_free_space_hook(nullptr);
    EXPECT_GE(asked, row.at_ask);
    const std::string error = failed_whole(ui, outcome, target, dir.path(), before, loaded);
    if (error.empty()) continue;
    EXPECT_NE(error.find("nothing is saved"), std::string::npos) << error;
    // A doubled name's numbered copy is told as that copy, with both paths.
    const std::string told = row.doubled ? "Cannot copy this file " + hit + " to " : hit + ": " + row.said;
    EXPECT_NE(error.find(told), std::string::npos) << error;
    EXPECT_NE(error.find(std::string(": ") + row.said), std::string::npos) << error;
  }
}

// A source overwritten in place, grown, or replaced by a longer file, once
// the step has checked it and before it reads it, and while it reads it:
// the split, the conversion and "Copy all" each take the file only as the
// load measured it (its device, inode, size and change time), before they
// read it and once they have read it. The save fails as a whole, its box
// names the file and what changed, nothing it made is left and the
// session is the one that was loaded. (The split and the conversion ended
// as done with a file of mixed samples, and every step took a longer file
// put under the name as the session's.)
TEST_F(FailedMediaSave, ASourceChangedAroundTheStepsReadFailsTheSave) {
  enum class When {
    BeforeTheRead,  // once the step checked the file (the free space asked last before its read)
    DuringTheRead,  // once it read the samples (split, conversion: the pump of the read;
                    // copy: the copy's commit)
  };
  struct ChangeRow {
    const char* name;
    std::function<void()> options;
    const char* file;
    When when;
    Change change;
    const char* said;
  };
  const char* since_load = "the file changed since the session was loaded";
  const char* longer = "the file is longer than when the session was loaded";
  const char* other = "another file is under its name since the session was loaded";
  const char* while_copied = "the file changed while it was copied";
  const std::vector<ChangeRow> rows = {
      {"split, overwritten before the read", split_on, "poly.wav", When::BeforeTheRead, Change::InPlace, since_load},
      {"split, grown before the read", split_on, "poly.wav", When::BeforeTheRead, Change::Grown, longer},
      {"split, replaced before the read", split_on, "poly.wav", When::BeforeTheRead, Change::Longer, other},
      {"split, overwritten during the read", split_on, "poly.wav", When::DuringTheRead, Change::InPlace, since_load},
      {"split, grown during the read", split_on, "poly.wav", When::DuringTheRead, Change::Grown, longer},
      {"split, replaced during the read", split_on, "poly.wav", When::DuringTheRead, Change::Longer, other},
      {"convert, overwritten before the read", convert_on, "low.wav", When::BeforeTheRead, Change::InPlace,
       since_load},
      {"convert, grown before the read", convert_on, "low.wav", When::BeforeTheRead, Change::Grown, longer},
      {"convert, replaced before the read", convert_on, "low.wav", When::BeforeTheRead, Change::Longer, other},
      {"convert, overwritten during the read", convert_on, "low.wav", When::DuringTheRead, Change::InPlace,
       since_load},
      {"convert, grown during the read", convert_on, "low.wav", When::DuringTheRead, Change::Grown, longer},
      {"convert, replaced during the read", convert_on, "low.wav", When::DuringTheRead, Change::Longer, other},
      {"copy all, overwritten before the read", copy_all_on, "take.wav", When::BeforeTheRead, Change::InPlace,
       since_load},
      {"copy all, grown before the read", copy_all_on, "take.wav", When::BeforeTheRead, Change::Grown, longer},
      {"copy all, replaced before the read", copy_all_on, "take.wav", When::BeforeTheRead, Change::Longer,
       "another file is under its name since the save checked it"},
      {"copy all, overwritten during the read", copy_all_on, "take.wav", When::DuringTheRead, Change::InPlace,
       while_copied},
      {"copy all, grown during the read", copy_all_on, "take.wav", When::DuringTheRead, Change::Grown, while_copied},
      {"copy all, replaced during the read", copy_all_on, "take.wav", When::DuringTheRead, Change::Longer, other},
  };
  for (const ChangeRow& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    TempDir dir;
    const std::string list = make_list(dir);
    const std::string target = dir.write("out.adl", "old");
    const std::string hit = dir.file(row.file);
    // A longer file of the same kind beside the list: the same options,
    // two seconds.
    const std::string other_file = dir.file("other.wav");
    ASSERT_TRUE(testing_support::sox({hit, other_file, "repeat", "1"}));
    RecordingUi ui;
    ASSERT_TRUE(load(ui, list));
    const std::vector<std::string> loaded = clips_and_files();
    row.options();
    const std::vector<std::string> before = tree(dir.path());
    bool changed = false;
    const auto change = [&] {
      if (changed) return;
      changed = true;
      change_file(hit, row.change, other_file);
    };
    const bool copy = std::string(row.file) == "take.wav";
    // The split and the conversion ask for the free space once they have
    // checked every file they take, and again once they have opened
    // theirs (checked it as the load measured it); "Copy all" asks once
    // it has checked every file and opens each when it copies it.
    const int checked_at = copy ? 1 : 2;
    int asked = 0;
    SaveTarget::set_free_space_hook([&](const std::string&) {
      if (++asked == checked_at && row.when == When::BeforeTheRead) change();
      return int64_t{1} << 40;
    });
    if (row.when == When::DuringTheRead) {
      if (copy) {
        SaveTarget::set_new_file_hook([&](SaveTarget::NewFileStep step, const std::string& path) {
          // The commit of the copy of the file (the other files are copied
          // before it).
          if (step == SaveTarget::NewFileStep::Commit && fs::path(path).filename() == row.file) change();
          return 0;
        });
      } else {
        ui.on_pump = [&](int) {
          if (asked >= checked_at) change();
        };
      }
    }
    ui.save_files.push_back(target);
    const frame::Outcome outcome = edl::SAVE_AES31();
    SaveTarget::set_free_space_hook(nullptr);
    SaveTarget::set_new_file_hook(nullptr);
    ui.on_pump = nullptr;
    EXPECT_TRUE(changed);
    const std::string error = failed_whole(ui, outcome, target, dir.path(), before, loaded);
    if (error.empty()) continue;
    EXPECT_NE(error.find("nothing is saved"), std::string::npos) << error;
    EXPECT_NE(error.find(hit + ": " + row.said), std::string::npos) << error;
  }
}

// A source replaced by a longer file between the load and the save (only
// a shorter one was found before): every step that reads it finds it out
// before it writes anything, and the save fails with nothing left.
TEST_F(FailedMediaSave, ASourceReplacedByALongerFileAfterTheLoadIsFoundByEveryStep) {
  struct StepRow {
    const char* name;
    std::function<void()> options;
    const char* file;
    const char* told;  // what the box says before the path
    bool doubled = false;
  };
  const std::vector<StepRow> rows = {
      {"split", split_on, "poly.wav", "Cannot split stereo file "},
      {"convert", convert_on, "low.wav", "Cannot convert this file "},
      {"copy all", copy_all_on, "take.wav", "Cannot copy this file "},
      {"renamed by copy", rename_on, "take.wav", "Cannot copy this file "},
      {"doubled name", no_step, "again/take.wav", "Cannot copy this file ", true},
  };
  for (const StepRow& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    TempDir dir;
    std::string list = make_list(dir);
    if (row.doubled) list = doubled_list(dir);
    const std::string hit = dir.file(row.file);
    const std::string longer = dir.file("longer.wav");
    ASSERT_TRUE(testing_support::sox({hit, longer, "repeat", "1"}));
    ASSERT_GT(fs::file_size(longer), fs::file_size(hit));
    const std::string target = dir.write(row.doubled ? "out.ptx" : "out.adl", "old");
    RecordingUi ui;
    ASSERT_TRUE(load(ui, list));
    const std::vector<std::string> loaded = clips_and_files();
    row.options();
    change_file(hit, Change::Longer, longer);
    const std::vector<std::string> before = tree(dir.path());
    ui.save_files.push_back(target);
    const frame::Outcome outcome = row.doubled ? protools::SAVE_PTX_SESSION() : edl::SAVE_AES31();
    const std::string error = failed_whole(ui, outcome, target, dir.path(), before, loaded);
    if (error.empty()) continue;
    EXPECT_NE(error.find(std::string(row.told) + hit + ": another file is under its name since the session was loaded"),
              std::string::npos)
        << error;
  }
}

// WAV and AIFF files whose header gives no rate, no channels or no bits,
// and an AIFF file without COMM, are no media files: "Copy all" copies
// none of them and the conversion converts none, each names each of them
// once, and the save ends as done with the one good take copied or
// converted. (They were copied, and a WAV file of rate 0 was converted
// into a WAV file of rate and byte rate 0.)
TEST_F(FailedMediaSave, HeadersWithoutSamplesAreNeitherCopiedNorConverted) {
  TempDir dir;
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-c", "1", "-b", "16", dir.file("good.wav"), "synth", "0.5",
                                    "sine", "300"}))
      << "sox is needed";
  ASSERT_TRUE(testing_support::sox({dir.file("good.wav"), dir.file("good.aif")}));
  const std::string wav = testing_support::ReadFile(dir.file("good.wav"));
  const std::string aif = testing_support::ReadFile(dir.file("good.aif"));
  ASSERT_EQ(wav.substr(12, 4), "fmt ");
  const std::size_t comm = aif.find("COMM");
  ASSERT_NE(comm, std::string::npos);
  // The header bytes each broken file has in place of the good one's.
  const auto patched = [](std::string bytes, std::size_t at, const std::string& with) {
    return bytes.replace(at, with.size(), with);
  };
  const std::vector<std::pair<std::string, std::string>> broken = {
      {"rate0.wav", patched(wav, 24, std::string(4, '\0'))},
      {"channels0.wav", patched(wav, 22, std::string(2, '\0'))},
      {"bits0.wav", patched(wav, 34, std::string(2, '\0'))},
      {"rate0.aif", patched(aif, comm + 16, std::string(10, '\0'))},
      {"channels0.aif", patched(aif, comm + 8, std::string(2, '\0'))},
      {"bits0.aif", patched(aif, comm + 14, std::string(2, '\0'))},
      {"nocomm.aif", patched(aif, comm, "CUMM")},
  };
  std::vector<std::pair<std::string, std::string>> tracks = {{"Good", "good.wav"}};
  for (const auto& [name, bytes] : broken) {
    dir.write(name, bytes);
    tracks.emplace_back(name, name);
  }
  const std::string list = list_of(dir, tracks, "reel.adl");
  for (const bool copy : {true, false}) {
    SCOPED_TRACE(copy ? "copy all" : "convert");
    TearDown();
    SetUp();
    RecordingUi ui;
    ASSERT_TRUE(load(ui, list));
    for (const auto& [name, bytes] : broken) {
      const AUDIOZEIGER f = FIND_FILE(ANFANG_DATEI_ZEIGER, dir.file(name), INT64_MIN, std::string());
      ASSERT_NE(f, nullptr) << name;
      EXPECT_EQ(f->FORMAT, 9) << name;
    }
    if (copy) copy_all_on();
    else convert_on();
    const std::string project = dir.file(copy ? "copied" : "converted");
    ui.save_files.push_back(project + ".adl");
    ASSERT_EQ(edl::SAVE_AES31(), frame::Outcome::Done);
    // The files the save made: those in the project's "Audio Files".
    std::vector<std::string> made;
    for (const std::string& p : tree(dir.path()))
      if (p.find("Audio Files/") != std::string::npos && p.back() != '/') made.push_back(fs::path(p).filename());
    EXPECT_EQ(made, std::vector<std::string>{copy ? "good.wav" : "good_Res.wav"});
    const std::vector<std::string> said = testing_support::COLLECTED_MESSAGES();
    const std::string why = copy ? "Not a media file, not copied: " : "Not a media file, not converted: ";
    for (const auto& [name, bytes] : broken) {
      SCOPED_TRACE(name);
      EXPECT_EQ(std::count(said.begin(), said.end(), why + dir.file(name)), 1);
      EXPECT_EQ(testing_support::ReadFile(dir.file(name)), bytes);
    }
    for (const std::string& p : tree(dir.path()))
      if (p.size() > 12 && p.compare(p.size() - 12, 12, "Audio Files/") == 0) fs::remove_all(dir.file(p));
  }
}

// The renaming renames the files that lie in the "Audio Files" beside the
// target in place and copies the others under their new names: when a
// copy fails after files were renamed in place, the save fails and those
// files get their names back, so the session (as loaded) names files that
// are there.
TEST_F(FailedMediaSave, FilesRenamedInPlaceGetTheirNamesBack) {
  TempDir dir;
  const std::string here = dir.file("Audio Files");
  fs::create_directories(here);
  std::vector<std::string> media = {here + "/a.wav", here + "/b.wav", dir.file("take.wav")};
  for (const std::string& m : media)
    ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "1", m, "synth", "1", "sine", "300"}))
        << "sox is needed";
  Adl adl;
  adl.bit_depth = "24";
  adl.tracks = {"A", "B", "Take"};
  for (int i = 0; i < 3; ++i) {
    adl.sources.push_back(Adl::source(i + 1, "URL:file://localhost/" + media[static_cast<std::size_t>(i)]));
    adl.events.push_back(Adl::event(i + 1, i + 1, std::to_string(i + 1), "00.00.00.00/0000", "00.00.00.00/0000",
                                    "00.00.01.00/0000"));
  }
  const std::string list = dir.write("reel.adl", adl.text());
  const std::string target = dir.write("out.adl", "old");
  RecordingUi ui;
  ui.new_file_name = "Show";
  ui.open_files.push_back(std::vector<std::string>{list});
  ASSERT_EQ(edl::LOAD_AES31(), frame::Outcome::Done);
  const std::vector<std::string> loaded = clips_and_files();
  FILES_UMNENNEN = true;
  FILES_UMNENNEN_ART = 4;
  const std::vector<std::string> before = tree(dir.path());
  ui.save_files.push_back(target);
  EXPECT_TRUE(testing_support::RUN_WITH_FILE_SIZE_LIMIT(60000, [&] {
    EXPECT_EQ(edl::SAVE_AES31(), frame::Outcome::Failed);
    EXPECT_EQ(tree(dir.path()), before);
    EXPECT_EQ(clips_and_files(), loaded);
    EXPECT_EQ(testing_support::ReadFile(target), "old");
    bool told = false;
    for (const auto& b : ui.boxes)
      told = told || (b.kind == MsgKind::Error &&
                      b.text.find("The 2 files this save had renamed have their names back.") != std::string::npos &&
                      b.text.find("Cannot copy this file " + media[2] + ": File too large") != std::string::npos);
    EXPECT_TRUE(told);
    return told && !::testing::Test::HasFailure();
  }));
}

// A split counts every channel file with its own bext and iXML before it
// writes any: 255 channels of a file with a large bext need far more room
// than the file itself, and a drive with room for the file alone gets no
// file at all; the save fails with its box.
TEST_F(FailedMediaSave, ASplitCountsEveryChannelsBextBeforeAnyFile) {
  TempDir dir;
  testing_support::BextFields bf;
  bf.history = std::string(1 << 20, 'h');
  std::string data(255 * 2 * 48, '\0');
  const std::string poly = dir.write("poly.wav", testing_support::RiffBuilder()
                                                     .chunk("fmt ", testing_support::fmt_body(1, 255, 48000, 16))
                                                     .chunk("bext", testing_support::bext_body(bf))
                                                     .chunk("data", data)
                                                     .bytes());
  Adl adl;
  adl.tracks = {"Poly"};
  adl.sources = {Adl::source(1, "URL:file://localhost/" + poly)};
  adl.events = {Adl::event(1, 1, "1", "00.00.00.00/0000", "00.00.00.00/0000", "00.00.00.01/0000")};
  const std::string list = dir.write("reel.adl", adl.text());
  RecordingUi ui;
  ui.open_files.push_back(std::vector<std::string>{list});
  ASSERT_EQ(edl::LOAD_AES31(), frame::Outcome::Done);
  SPLIT = true;
  const int64_t source = static_cast<int64_t>(fs::file_size(poly));
  SaveTarget::set_free_space_hook([source](const std::string&) { return 4 * source; });
  int files = 0;
  SaveTarget::set_new_file_hook([&](SaveTarget::NewFileStep, const std::string&) {
    ++files;
    return 0;
  });
  const std::vector<std::string> before = tree(dir.path());
  ui.save_files.push_back(dir.file("out.adl"));
  EXPECT_EQ(edl::SAVE_AES31(), frame::Outcome::Failed);
  SaveTarget::set_new_file_hook(nullptr);
  EXPECT_EQ(files, 0);
  EXPECT_EQ(tree(dir.path()), before);
  ASSERT_FALSE(ui.boxes.empty());
  EXPECT_EQ(ui.boxes.back().kind, MsgKind::Error);
  EXPECT_NE(ui.boxes.back().text.find("not enough space on the drive"), std::string::npos) << ui.boxes.back().text;
}

}  // namespace
