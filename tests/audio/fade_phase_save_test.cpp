// Save > AES31 of a session with an overlong fade-in and a phase-inverted
// clip, through the frame: the notice, the "_Con" and "_Inv" files in the
// project's "Audio Files", an ADL that names them and loads back online,
// and the consolidated clip's samples equal to the joined ranges.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "adl_text.h"
#include "formats/edl/aes31_read.h"
#include "formats/edl/aes31_write.h"
#include "model/konstanten.h"
#include "session_build.h"
#include "support/media_tools.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

using namespace model;
using testing_support::Adl;
using testing_support::PARSE_WAV;
using testing_support::ReadFile;
using testing_support::RecordingUi;
using testing_support::TempDir;

namespace {

class FadePhaseSave : public ::testing::Test {
 protected:
  void SetUp() override {
    RESET_VARIABLEN();
    EXPORT_ONLY_USED_FILES = false;
    MARKERTOCLIP = false;
    dir.write("A.wav", testing_support::counter_wav(1, 96000));
    dir.write("B.wav", testing_support::counter_wav(2, 96000));
    ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "1", dir.file("C.wav"), "synth", "2",
                                      "sine", "440", "vol", "0.5"}))
        << "sox is needed";
    Adl a;
    a.bit_depth = "24";
    a.tracks = {"Dlg"};
    a.sources = {Adl::source(1, "URL:file://localhost/" + dir.file("A.wav")),
                 Adl::source(2, "URL:file://localhost/" + dir.file("B.wav")),
                 Adl::source(3, "URL:file://localhost/" + dir.file("C.wav"))};
    // One second of A from 0.4 s on, then without a gap one second of B
    // from 0.2 s on; one second of C later.
    a.events = {Adl::event(1, 1, "1", "00.00.00.10/0000", "00.00.00.00/0000", "00.00.01.00/0000"),
                Adl::event(2, 2, "1", "00.00.00.05/0000", "00.00.01.00/0000", "00.00.02.00/0000"),
                Adl::event(3, 3, "1", "00.00.00.00/0000", "00.00.05.00/0000", "00.00.06.00/0000")};
    adl = dir.write("reel.adl", a.text());
  }
  void TearDown() override {
    RESET_VARIABLEN();
    OVERLOADEDFADES = 0;
    MARKERTOCLIP = true;
  }
  void load(RecordingUi& ui, const std::string& file) {
    ui.open_files.push_back(std::vector<std::string>{file});
    ASSERT_EQ(edl::LOAD_AES31(), frame::Outcome::Done);
  }
  TempDir dir;
  std::string adl;
};

TEST_F(FadePhaseSave, Aes31SaveConsolidatesAndInverts) {
  const std::string P = dir.file("reel#1");
  {
    RecordingUi ui;
    load(ui, adl);
    EVENTZEIGER first = ANFANGTRACKZEIGER->CLIPLISTE;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->NEXT, nullptr);
    ASSERT_NE(first->NEXT->NEXT, nullptr);
    // As the Nuendo clip cutting counts an overlong fade.
    first->FADEIN = static_cast<int32_t>(first->PLAYOUT - first->PLAYIN);
    OVERLOADEDFADES = 1;
    first->NEXT->NEXT->PHASEINVERT = 1;
    ui.save_files.push_back(dir.file("out.adl"));
    ASSERT_EQ(edl::SAVE_AES31(), frame::Outcome::Done);
    EXPECT_TRUE(std::any_of(ui.boxes.begin(), ui.boxes.end(), [](const RecordingUi::Box& b) {
      return b.caption == "Oversized Fades in Project!";
    }));
    EXPECT_EQ(testing_support::FilesIn(P + "/Audio Files"), (std::vector<std::string>{"A_Con.wav", "C_Inv.wav"}));
    const std::string written = ReadFile(P + "/out.adl");
    EXPECT_NE(written.find("A_Con.wav"), std::string::npos);
    EXPECT_NE(written.find("C_Inv.wav"), std::string::npos);
  }
  RESET_VARIABLEN();
  OVERLOADEDFADES = 0;
  RecordingUi ui;
  load(ui, P + "/out.adl");
  for (AUDIOZEIGER f = ANFANG_DATEI_ZEIGER; f != nullptr; f = f->NEXT) EXPECT_EQ(f->OFFLINE, 0) << f->PFAD;
  const EVENTZEIGER c = ANFANGTRACKZEIGER->CLIPLISTE;
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->PFAD, P + "/Audio Files/A_Con.wav");
  EXPECT_EQ(c->PLAYOUT - c->PLAYIN, 96000);
  ASSERT_NE(c->NEXT, nullptr);
  EXPECT_EQ(c->NEXT->PFAD, P + "/Audio Files/C_Inv.wav");
  EXPECT_EQ(c->NEXT->NEXT, nullptr);
  // The samples the clip plays: A from 0.4 s, then B from 0.2 s.
  const std::vector<int32_t> all = testing_support::samples24(PARSE_WAV(ReadFile(c->PFAD)).get("data"));
  ASSERT_GE(static_cast<int64_t>(all.size()), c->RECOUT);
  const std::vector<int32_t> played(all.begin() + c->RECIN, all.begin() + c->RECOUT);
  std::vector<int32_t> expected;
  testing_support::append(expected, 1, 19200, 67200);
  testing_support::append(expected, 2, 9600, 57600);
  EXPECT_TRUE(played == expected);
}

// A file the consolidation or the phase inversion reads, replaced by a
// longer file after the load: the step takes it only as the load measured
// it, the save fails with its box naming the file, and nothing it made is
// left. (The longer file was consolidated or inverted as the session's.)
TEST_F(FadePhaseSave, ASourceReplacedAfterTheLoadFailsTheSave) {
  for (const char* file : {"A.wav", "C.wav"}) {
    SCOPED_TRACE(file);
    TearDown();
    SetUp();
    RecordingUi ui;
    load(ui, adl);
    EVENTZEIGER first = ANFANGTRACKZEIGER->CLIPLISTE;
    first->FADEIN = static_cast<int32_t>(first->PLAYOUT - first->PLAYIN);
    OVERLOADEDFADES = 1;
    first->NEXT->NEXT->PHASEINVERT = 1;
    const std::string hit = dir.file(file);
    const std::string longer = dir.file("longer.wav");
    ASSERT_TRUE(testing_support::sox({hit, longer, "repeat", "1"}));
    std::filesystem::rename(longer, hit);
    const std::vector<std::string> before = testing_support::PathsBelow(dir.path());
    ui.save_files.push_back(dir.file("out.adl"));
    EXPECT_EQ(edl::SAVE_AES31(), frame::Outcome::Failed);
    EXPECT_EQ(testing_support::PathsBelow(dir.path()), before);
    const auto error = std::find_if(ui.boxes.begin(), ui.boxes.end(),
                                    [](const RecordingUi::Box& b) { return b.kind == MsgKind::Error; });
    ASSERT_NE(error, ui.boxes.end());
    EXPECT_NE(error->text.find(hit + ": another file is under its name since the session was loaded"),
              std::string::npos)
        << error->text;
  }
}

}  // namespace
