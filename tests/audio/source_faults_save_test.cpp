// Saves whose media steps find a source that is not the file the session
// loaded, through the frame with the scripted window: the phase
// inversion, the MXF conversion and the bit-depth conversion with their
// source removed or cut short after the load or while they read it, a WAV
// the conversion cannot read listed before a good one, and a file whose
// head changed since the load under "Copy all". Each such save fails as a
// whole: one error box names the file and why (and, for a file gone or
// changed, the way on), the old target stays, nothing the save made is
// left and the session is the one that was loaded. A change of a file's
// entry alone (its permissions, a hard link, its access time, an
// attribute, a rename there and back) is no change: the save is done and
// every step takes the file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "adl_text.h"
#include "audio/audio_io.h"
#include "formats/edl/aes31_read.h"
#include "formats/edl/aes31_write.h"
#include "formats/frame/command_frame.h"
#include "formats/protools/ptx_save.h"
#include "model/konstanten.h"
#include "model/registry.h"
#include "model/ui_port.h"
#include "session_build.h"
#include "support/collected_messages.h"
#include "support/media_tools.h"
#include "support/recording_ui.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

using namespace model;
using testing_support::Adl;
using testing_support::RecordingUi;
using testing_support::TempDir;

namespace {

namespace fs = std::filesystem;

std::vector<std::string> tree(const std::string& root) { return testing_support::PathsBelow(root); }

// The error boxes the save showed.
std::vector<std::string> error_boxes(const RecordingUi& ui) {
  std::vector<std::string> v;
  for (const auto& b : ui.boxes)
    if (b.kind == MsgKind::Error) v.push_back(b.text);
  return v;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The session as a whole (every record, every field, the session's
// globals), without the message list that a save adds to.
std::string session() {
  std::istringstream in(testing_support::DUMP_SESSION_WHOLE());
  std::string out, line;
  while (std::getline(in, line))
    if (line.rfind("message ", 0) != 0) out += line + "\n";
  return out;
}

class SourceFaultsSave : public ::testing::Test {
 protected:
  void SetUp() override {
    RESET_VARIABLEN();
    EXPORT_ONLY_USED_FILES = false;
    MARKERTOCLIP = false;
    PROJECT_BITRATE = 24;
  }
  void TearDown() override {
    RESET_VARIABLEN();
    CONVERT = COPYALL = SPLIT = false;
    PROJECT_BITRATE = 24;
    MARKERTOCLIP = true;
  }

  // An AES31 list of one track for each file, each with a clip of its
  // first second.
  std::string list_of(const TempDir& dir, const std::vector<std::string>& files) {
    Adl adl;
    adl.bit_depth = "24";
    for (const std::string& file : files) {
      const int n = static_cast<int>(adl.tracks.size()) + 1;
      adl.tracks.push_back("T" + std::to_string(n));
      adl.sources.push_back(Adl::source(n, "URL:file://localhost/" + dir.file(file)));
      adl.events.push_back(Adl::event(n, n, std::to_string(n), "00.00.00.00/0000", "00.00.00.00/0000",
                                      "00.00.01.00/0000"));
    }
    return dir.write("reel.adl", adl.text());
  }

  bool load(RecordingUi& ui, const std::string& list) {
    ui.open_files.push_back(std::vector<std::string>{list});
    return edl::LOAD_AES31() == frame::Outcome::Done;
  }

  // The checks of a save that must fail whole; the text of its one error
  // box ("" when there is not one).
  std::string failed_whole(const RecordingUi& ui, frame::Outcome outcome, const std::string& target,
                           const std::string& folder, const std::vector<std::string>& before,
                           const std::string& loaded) {
    EXPECT_EQ(outcome, frame::Outcome::Failed);
    EXPECT_EQ(testing_support::ReadFile(target), "old");
    EXPECT_EQ(tree(folder), before);
    EXPECT_EQ(session(), loaded) << "the session is not the one that was loaded";
    const std::vector<std::string> errors = error_boxes(ui);
    EXPECT_EQ(errors.size(), 1u);
    return errors.size() == 1 ? errors[0] : std::string();
  }
};

// The steps that read a source, and how the test makes each run.
enum class Step { PhaseInvert, MxfConversion, Conversion };

// Mono 24-bit WAV of 70 seconds (more than one block of the inversion's
// reads), mono 16-bit WAV of a second, and an OP1a MXF file with a picture
// (the muxer takes no audio-only file) and one stereo 24-bit stream.
bool make_source(Step step, const std::string& path) {
  switch (step) {
    case Step::PhaseInvert:
      return testing_support::sox({"-n", "-r", "48000", "-c", "1", "-b", "24", path, "synth", "70", "sine", "300",
                                   "vol", "0.5"});
    case Step::Conversion:
      return testing_support::sox({"-n", "-r", "48000", "-c", "1", "-b", "16", path, "synth", "1", "sine", "300",
                                   "vol", "0.5"});
    case Step::MxfConversion:
      return testing_support::ffmpeg({"-f", "lavfi", "-i", "color=c=black:s=64x64:r=25:d=1", "-f", "lavfi", "-i",
                                      "sine=f=440:r=48000:d=1", "-map", "0:v", "-map", "1:a", "-ac", "2", "-c:v",
                                      "mpeg2video", "-c:a", "pcm_s24le", path});
  }
  return false;
}

const char* source_name(Step step) {
  switch (step) {
    case Step::PhaseInvert: return "long.wav";
    case Step::MxfConversion: return "take.mxf";
    case Step::Conversion: return "low.wav";
  }
  return "";
}

// The step's status text once it has opened its source (and checked it),
// and the pumps after it before the one that comes after a read: the
// inversion pumps once before it opens the file and once after each
// block, the conversion after each block, the MXF conversion while the
// converter runs.
const char* opened_status(Step step) { return step == Step::PhaseInvert ? "...invert phase of file " : "convert file: "; }
int pumps_before_read(Step step) { return step == Step::PhaseInvert ? 1 : 0; }

// A source removed or cut to half its size, after the load or while the
// step reads it: with the step the save fails whole, its box naming the
// file, why and the way on; without the step (a fault after the load) the
// save is done. (The inversion ended as done with the file gone or cut
// while it was read, and the clip playing the original; the MXF
// conversion ended as done with the .mxf gone, the list naming it.)
TEST_F(SourceFaultsSave, ASourceRemovedOrCutFailsTheStepThatReadsIt) {
  enum class Fault { Removed, Cut };
  enum class When { AfterTheLoad, DuringTheRead };
  struct Row {
    Step step;
    Fault fault;
    When when;
    std::vector<std::string> said;  // one of these is why (any when empty)
  };
  const std::string gone = "the file is missing";
  const std::string shorter = "the file is shorter than when the session was loaded";
  const std::vector<Row> rows = {
      {Step::PhaseInvert, Fault::Removed, When::AfterTheLoad, {gone}},
      {Step::PhaseInvert, Fault::Cut, When::AfterTheLoad, {shorter}},
      {Step::PhaseInvert, Fault::Removed, When::DuringTheRead, {gone}},
      {Step::PhaseInvert, Fault::Cut, When::DuringTheRead, {"read error in the data"}},
      {Step::MxfConversion, Fault::Removed, When::AfterTheLoad, {gone}},
      {Step::MxfConversion, Fault::Cut, When::AfterTheLoad, {shorter}},
      // The converter may have read the file before it changed, or fail.
      {Step::MxfConversion, Fault::Removed, When::DuringTheRead, {gone, "the converter ended with code "}},
      {Step::MxfConversion, Fault::Cut, When::DuringTheRead, {shorter, "the converter ended with code "}},
      {Step::Conversion, Fault::Removed, When::AfterTheLoad, {gone}},
      {Step::Conversion, Fault::Cut, When::AfterTheLoad, {shorter}},
      {Step::Conversion, Fault::Removed, When::DuringTheRead, {gone}},
      {Step::Conversion, Fault::Cut, When::DuringTheRead, {shorter}},
  };
  for (const Row& row : rows) {
    for (const bool step_on : {true, false}) {
      if (!step_on && row.when == When::DuringTheRead) continue;  // nothing reads it
      const char* file = source_name(row.step);
      SCOPED_TRACE(std::string(file) + (row.fault == Fault::Removed ? " removed" : " cut") +
                   (row.when == When::AfterTheLoad ? " after the load" : " during the read") +
                   (step_on ? ", step on" : ", step off"));
      TearDown();
      SetUp();
      TempDir dir;
      const std::string hit = dir.file(file);
      ASSERT_TRUE(make_source(row.step, hit)) << "sox and ffmpeg are needed";
      const bool mxf = row.step == Step::MxfConversion;
      const std::string target = dir.write(mxf ? "out.ptx" : "out.adl", "old");
      RecordingUi ui;
      ASSERT_TRUE(load(ui, list_of(dir, {file})));
      ASSERT_EQ(ANFANG_DATEI_ZEIGER->OFFLINE, 0);
      switch (row.step) {
        case Step::PhaseInvert:
          if (step_on) {
            ANFANGTRACKZEIGER->CLIPLISTE->PHASEINVERT = 1;
            PHASENINVERTED = 1;
          }
          break;
        case Step::Conversion: CONVERT = step_on; break;
        case Step::MxfConversion:
          ASSERT_EQ(ANFANG_DATEI_ZEIGER->FORMAT, 3);
          ui.on_options = [step_on](const OptionsRequest&) {
            model::ui().set_option_box(OptionBox::ConvertMXFs, step_on);
          };
          break;
      }
      const std::string loaded = session();
      bool faulted = false;
      const auto fault = [&] {
        if (faulted) return;
        faulted = true;
        if (row.fault == Fault::Removed) fs::remove(hit);
        else fs::resize_file(hit, fs::file_size(hit) / 2);
      };
      int armed = -1;  // the pumps still to come before the fault; -1: the step has not opened the file
      if (row.when == When::AfterTheLoad) {
        fault();
      } else {
        ui.on_status = [&](int panel, const std::string& text) {
          if (panel == 0 && armed < 0 && text.rfind(opened_status(row.step), 0) == 0 && has(text, file))
            armed = pumps_before_read(row.step);
        };
        ui.on_pump = [&](int) {
          if (armed == 0) fault();
          if (armed > 0) --armed;
        };
      }
      std::vector<std::string> before = tree(dir.path());
      // The folder after the save holds what it held, less a file removed.
      if (row.fault == Fault::Removed) before.erase(std::remove(before.begin(), before.end(), file), before.end());
      ui.save_files.push_back(target);
      const frame::Outcome outcome = mxf ? protools::SAVE_PTX_SESSION() : edl::SAVE_AES31();
      ui.on_pump = nullptr;
      ui.on_status = nullptr;
      EXPECT_TRUE(faulted);
      if (!step_on) {
        EXPECT_EQ(outcome, frame::Outcome::Done);
        EXPECT_TRUE(error_boxes(ui).empty());
        continue;
      }
      const std::string error = failed_whole(ui, outcome, target, dir.path(), before, loaded);
      if (error.empty()) continue;
      EXPECT_TRUE(has(error, "nothing is saved")) << error;
      EXPECT_TRUE(has(error, hit + ": ")) << error;
      EXPECT_TRUE(std::any_of(row.said.begin(), row.said.end(), [&](const std::string& s) { return has(error, s); }))
          << error;
      // A file gone or changed since the load: the box says the way on.
      if (row.when == When::AfterTheLoad) {
        EXPECT_TRUE(has(error, frame::SOURCE_CHANGED_WAY_ON)) << error;
      }
    }
  }
}

// A file a step cannot take, listed before a good file, with the step:
// the conversion to 24 bits and a mono WAV of block align 0 (the load
// takes it as 16-bit media by its rate, channels and bits), the split and
// a stereo WAV of block align 0 or of MPEG layer 2 sound (a broadcast
// file). The step cannot read its samples, and the save fails before any
// file is written, naming the file, why and the way on; the good file is
// not converted or split alone. Without the step the save is done. (The
// conversion stopped at the bad file without a word in a box, converted
// neither, and the save ended as done: a 24-bit session of 16-bit files.
// The split left the file whole with a line in the log, split the other,
// and the save ended as done: the session played the undivided file.)
TEST_F(SourceFaultsSave, AFileTheStepCannotTakeFailsItBeforeAnyFile) {
  TempDir dir;
  ASSERT_TRUE(make_source(Step::Conversion, dir.file("good.wav"))) << "sox is needed";
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-c", "2", "-b", "16", dir.file("stereo.wav"), "synth", "1",
                                    "sine", "300", "sine", "500", "vol", "0.5"}));
  // The same file with its block align 0.
  const auto align0 = [&dir](const std::string& from, const std::string& to) {
    std::string bytes = testing_support::ReadFile(dir.file(from));
    EXPECT_EQ(bytes.substr(12, 4), "fmt ");
    bytes[32] = bytes[33] = '\0';
    dir.write(to, bytes);
  };
  align0("good.wav", "bad.wav");
  align0("stereo.wav", "align0.wav");
  ASSERT_TRUE(testing_support::ffmpeg({"-i", dir.file("stereo.wav"), "-c:a", "mp2", dir.file("mp2.wav")}))
      << "ffmpeg is needed";
  struct Row {
    const char* name;
    bool* option;
    const char* file;
    const char* good;
    int channels, bits;
    std::string said;
    const char* way_on;
  };
  const Row rows[] = {
      {"conversion, block align 0", &CONVERT, "bad.wav", "good.wav", 1, 16,
       "Cannot convert this file " + dir.file("bad.wav") + ": a bad fmt chunk (1 channels, block align 0)",
       audio::CONVERT_WAY_ON},
      {"split, block align 0", &SPLIT, "align0.wav", "stereo.wav", 2, 16,
       "Cannot split stereo file " + dir.file("align0.wav") + ": block align 0", audio::SPLIT_WAY_ON},
      {"split, MPEG layer 2", &SPLIT, "mp2.wav", "stereo.wav", 2, 0,
       "Cannot split stereo file " + dir.file("mp2.wav") + ": the sound is compressed (MPEG)", audio::SPLIT_WAY_ON},
  };
  for (const Row& row : rows) {
    for (const bool on : {true, false}) {
      SCOPED_TRACE(std::string(row.name) + (on ? ", step on" : ", step off"));
      TearDown();
      SetUp();
      const std::string bad = dir.file(row.file);
      const std::string target = dir.write("out.adl", "old");
      RecordingUi ui;
      ASSERT_TRUE(load(ui, list_of(dir, {row.file, row.good})));
      const AUDIOZEIGER f = FIND_FILE(ANFANG_DATEI_ZEIGER, bad, INT64_MIN, std::string());
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->OFFLINE, 0);
      EXPECT_EQ(f->FORMAT, 1);
      EXPECT_EQ(f->CHANNELS, row.channels);
      EXPECT_EQ(f->BITS, row.bits);
      *row.option = on;
      const std::string loaded = session();
      const std::vector<std::string> before = tree(dir.path());
      ui.save_files.push_back(target);
      const frame::Outcome outcome = edl::SAVE_AES31();
      if (!on) {
        EXPECT_EQ(outcome, frame::Outcome::Done);
        EXPECT_TRUE(error_boxes(ui).empty());
        EXPECT_TRUE(has(testing_support::ReadFile(target), row.file));
        continue;
      }
      const std::string error = failed_whole(ui, outcome, target, dir.path(), before, loaded);
      EXPECT_TRUE(has(error, "nothing is saved")) << error;
      EXPECT_TRUE(has(error, row.said)) << error;
      EXPECT_TRUE(has(error, row.way_on)) << error;
      EXPECT_FALSE(has(error, dir.file(row.good))) << error;
      // Nothing changed since the load: no way on of that kind.
      EXPECT_FALSE(has(error, frame::SOURCE_CHANGED_WAY_ON)) << error;
    }
  }
}

// A WAV whose head changed to another form after the load (its size
// kept) under "Copy all": the copy asks first whether the file is the one
// the load measured, and the save fails as a changed source, with the way
// on; without "Copy all" the save is done. (The copy asked first whether it
// was still media, passed it over as no media file, and the save ended as
// done naming the changed file in its list.)
TEST_F(SourceFaultsSave, AHeadChangedSinceTheLoadFailsCopyAllAsAChangedSource) {
  for (const bool copy_all : {true, false}) {
    SCOPED_TRACE(copy_all ? "copy all on" : "copy all off");
    TearDown();
    SetUp();
    TempDir dir;
    ASSERT_TRUE(make_source(Step::Conversion, dir.file("take.wav"))) << "sox is needed";
    ASSERT_TRUE(make_source(Step::Conversion, dir.file("other.wav")));
    const std::string hit = dir.file("take.wav");
    const std::string target = dir.write("out.adl", "old");
    RecordingUi ui;
    ASSERT_TRUE(load(ui, list_of(dir, {"other.wav", "take.wav"})));
    COPYALL = copy_all;
    const std::string loaded = session();
    {
      std::fstream f(hit, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(8);
      f.write("AVI ", 4);
    }
    const std::vector<std::string> before = tree(dir.path());
    ui.save_files.push_back(target);
    const frame::Outcome outcome = edl::SAVE_AES31();
    if (!copy_all) {
      EXPECT_EQ(outcome, frame::Outcome::Done);
      continue;
    }
    const std::string error = failed_whole(ui, outcome, target, dir.path(), before, loaded);
    EXPECT_TRUE(has(error, "Cannot copy this file " + hit + ": the file changed since the session was loaded"))
        << error;
    EXPECT_TRUE(has(error, frame::SOURCE_CHANGED_WAY_ON)) << error;
  }
}

// A change of a file's entry alone between the load and the save: its
// permissions, a hard link to it (as a snapshot by links makes), its
// access time put back, an extended attribute, a rename there and back.
// Its change time moves, its bytes and the time of their last write do
// not: "Copy all" copies every file whole, the conversion converts it and
// the inversion inverts it, and the save is done. (Every such save failed
// with "the file changed since the session was loaded".)
TEST_F(SourceFaultsSave, AChangeOfTheEntryAloneIsNoChange) {
  struct Change {
    const char* what;
    std::function<bool(const std::string&)> make;  // false: the file system cannot make it here
  };
  const std::vector<Change> changes = {
      {"chmod", [](const std::string& p) { return ::chmod(p.c_str(), 0640) == 0; }},
      {"a hard link", [](const std::string& p) { return ::link(p.c_str(), (p + ".link").c_str()) == 0; }},
      {"touch -a",
       [](const std::string& p) {
         const struct timespec t[2] = {{1000000000, 0}, {0, UTIME_OMIT}};
         return ::utimensat(AT_FDCWD, p.c_str(), t, 0) == 0;
       }},
      {"an attribute", [](const std::string& p) { return ::setxattr(p.c_str(), "user.tag", "x", 1, 0) == 0; }},
      {"a rename there and back",
       [](const std::string& p) {
         return ::rename(p.c_str(), (p + ".x").c_str()) == 0 && ::rename((p + ".x").c_str(), p.c_str()) == 0;
       }},
  };
  enum class Option { CopyAll, Conversion, PhaseInvert };
  for (const Change& change : changes) {
    for (const Option option : {Option::CopyAll, Option::Conversion, Option::PhaseInvert}) {
      for (const bool on : {true, false}) {
        const char* names[] = {"copy all", "conversion", "phase inversion"};
        SCOPED_TRACE(std::string(change.what) + ", " + names[static_cast<int>(option)] + (on ? " on" : " off"));
        TearDown();
        SetUp();
        TempDir dir;
        ASSERT_TRUE(make_source(Step::Conversion, dir.file("low.wav"))) << "sox is needed";
        ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-c", "1", "-b", "24", dir.file("take.wav"), "synth",
                                          "1", "sine", "500"}));
        const std::string hit = dir.file("low.wav");
        RecordingUi ui;
        ASSERT_TRUE(load(ui, list_of(dir, {"low.wav", "take.wav"})));
        switch (option) {
          case Option::CopyAll: COPYALL = on; break;
          case Option::Conversion: CONVERT = on; break;
          case Option::PhaseInvert:
            ANFANGTRACKZEIGER->CLIPLISTE->PHASEINVERT = on ? 1 : 0;
            PHASENINVERTED = on ? 1 : 0;
            break;
        }
        struct stat was {};
        ASSERT_EQ(::stat(hit.c_str(), &was), 0);
        ::usleep(20000);  // the change time moves on, on a file system of coarse times too
        if (!change.make(hit)) {
          std::cout << change.what << " cannot be made here: " << std::strerror(errno) << "\n";
          break;
        }
        struct stat now {};
        ASSERT_EQ(::stat(hit.c_str(), &now), 0);
        ASSERT_TRUE(now.st_ctim.tv_sec != was.st_ctim.tv_sec || now.st_ctim.tv_nsec != was.st_ctim.tv_nsec);
        const std::string target = dir.file("show.adl");
        ui.save_files.push_back(target);
        EXPECT_EQ(edl::SAVE_AES31(), frame::Outcome::Done);
        EXPECT_TRUE(error_boxes(ui).empty()) << error_boxes(ui)[0];
        // The files the save made: those in the project's "Audio Files".
        std::string media;
        std::vector<std::string> made;
        for (const std::string& p : tree(dir.path())) {
          const std::size_t at = p.find("Audio Files/");
          if (at == std::string::npos || p.back() == '/') continue;
          media = dir.file(p.substr(0, at + 12));
          made.push_back(p.substr(at + 12));
        }
        std::vector<std::string> expected;
        if (on) {
          switch (option) {
            case Option::CopyAll:
              expected = {"low.wav", "take.wav"};
              for (const char* f : {"low.wav", "take.wav"})
                EXPECT_TRUE(testing_support::ReadFile(media + f) == testing_support::ReadFile(dir.file(f))) << f;
              break;
            case Option::Conversion: expected = {"low_Res.wav"}; break;
            case Option::PhaseInvert: expected = {"low_Inv.wav"}; break;
          }
        }
        EXPECT_EQ(made, expected);
      }
    }
  }
}

}  // namespace
