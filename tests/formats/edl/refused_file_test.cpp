// A wrong file chosen in an Open or Import command (a list of another
// format, random bytes, an empty file, a folder) is refused with one box
// and leaves the loaded session exactly as it was; and the session log of a
// load names its own file and holds its own messages only.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "adl_text.h"
#include "formats/edl/aes31_read.h"
#include "formats/edl/cmx_read.h"
#include "formats/edl/opentl_read.h"
#include "formats/edl/samplitude_read.h"
#include "formats/edl/vegas.h"
#include "formats/edl/vip_read.h"
#include "formats/edl/xls_read.h"
#include "formats/frame/command_frame.h"
#include "model/byte_source.h"
#include "model/konstanten.h"
#include "model/messages.h"
#include "model/ui_port.h"
#include "support/recording_ui.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

using namespace model;
using testing_support::Adl;
using testing_support::RecordingUi;
using testing_support::TempDir;

namespace {

// The port of these tests: boxes recorded, the head of each session log
// taken as the frame leaves it (name and version), the log's messages as
// a foot writes them out.
class LogUi : public RecordingUi {
 public:
  // What the globals held at the moment the frame asked for a log head.
  struct Head {
    std::string file, name, version;
  };
  // One entry per log head; a refused file must add none.
  std::vector<Head> heads;
  // One entry per foot, holding the messages gathered since the previous foot.
  std::vector<std::vector<std::string>> feet;
  // The base head runs first, so the copied values are the ones it saw.
  void create_log_head() override {
    RecordingUi::create_log_head();
    heads.push_back({QUELLDATEINAME, SOURCEEDLNAME, EDL_VERSION});
  }
  // Taking and then clearing LOGMESSAGES means each entry holds only messages gathered since the
  // last clear, which is what the second test checks.
  void create_log_food() override {
    feet.push_back(LOGMESSAGES);
    LOGMESSAGES.clear();
  }
  // Appending messages is recorded as a foot too, so either call closes one entry of feet.
  void append_log_messages() override { create_log_food(); }
};

// An ADL titled "Reel 7".
std::string sample_adl() {
  // Its one source names a path that does not exist, so the loaded session has offline media and
  // loads without sox.
  Adl a;
  a.tracks = {"Dialog", "Music"};
  a.sources = {Adl::source(1, "URL:file:///nonexistent/a.wav")};
  a.events = {Adl::event(1, 1, "1", "00.00.00.00/0000", "00.00.01.00/0000", "00.00.02.00/0000", {})};
  return a.text();
}

// The edit's source and record spans differ in length (2 s against 3 s), which gives the
// Resampling message; the same text also serves as a wrong file for the AES31 and Samplitude
// readers.
const char* const kCmx =
    "TITLE: Cue 7\r\nFCM: NON-DROP FRAME\r\n\r\n"
    "001  AX       A     C        00:00:00:00 00:00:02:00 00:00:00:00 00:00:03:00\r\n"
    "* FROM CLIP NAME: take.wav\r\n";

// A real header line but an odd sample rate, which the reader refuses with its header box.
const char* const kSamplitude = "Samplitude EDL File Format Version 1.5\r\nTitle: \"x\"\r\nSample Rate: 12345\r\n";

// xorshift32 from a fixed seed: the same 4096 bytes on every run, so a failing case repeats.
std::string random_bytes() {
  std::string s;
  uint32_t x = 2463534242u;
  for (int i = 0; i < 4096; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    s.push_back(static_cast<char>(x & 0xff));
  }
  return s;
}

// Each test starts and ends with reset globals and an empty log; the placeholder path names no
// file.
class Refused : public ::testing::Test {
 protected:
  void SetUp() override {
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    DUMMYST = "/nonexistent/DUMMY.WAV";
    // The source folder points at the temporary directory that holds the written files.
    QUELLPFAD = dir.path();
  }
  void TearDown() override {
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    // Cleared explicitly so the next test's first load queues no "Load new EDL?" answer.
    EDL_IS_LOADED = 0;
  }

  // Loads an ADL as the session the wrong file must leave alone.
  void load_session() {
    // Clearing first stops a Yes left from the previous case from being taken by this load.
    ui.answers.clear();
    // Only a loaded session brings the replace question, so the first load needs no answer.
    if (EDL_IS_LOADED != 0) ui.answers.push_back(Answer::Yes);  // "Load new EDL?"
    ASSERT_EQ(edl::LOAD_AES31(dir.write("reel.adl", sample_adl())), frame::Outcome::Done);
    // Set by the test, so the next case's load expects the question.
    EDL_IS_LOADED = 1;
    // Only the wrong file's boxes are counted after this.
    ui.boxes.clear();
  }

  TempDir dir;
  LogUi ui;
};

struct WrongFile {
  const char* name;
  std::function<frame::Outcome(const std::string&)> command;
  const char* file;      // "" for the folder
  std::string content;
  const char* box;       // the start of the one box
};

// Each command takes a path and returns the frame's outcome; file name and content vary
// independently, so an extension may not match the format inside.
std::vector<WrongFile> wrong_files() {
  const std::string adl = sample_adl();
  const std::string noise = random_bytes();
  auto load_aes = [](const std::string& f) { return edl::LOAD_AES31(f); };
  auto import_aes = [](const std::string& f) { return edl::IMPORT_AES31(f); };
  auto load_samp = [](const std::string& f) { return edl::LOAD_SAMPLITUDE_EDL(f); };
  auto import_samp = [](const std::string& f) { return edl::IMPORT_SAMPLITUDE_EDL(f); };
  auto load_cmx = [](const std::string& f) { return edl::LOAD_CMX(f); };
  auto import_cmx = [](const std::string& f) { return edl::IMPORT_CMX(f); };
  auto load_tl = [](const std::string& f) { return edl::LOAD_OPENTL(f); };
  auto import_tl = [](const std::string& f) { return edl::IMPORT_OPENTL(f); };
  auto load_vegas = [](const std::string& f) { return edl::LOAD_VEGAS(f); };
  auto load_vip = [](const std::string& f) { return edl::LOAD_VIP(f); };
  auto import_vip = [](const std::string& f) { return edl::IMPORT_VIP(f); };
  auto load_xls = [](const std::string& f) { return edl::LOAD_XLS(f); };
  // Cases pair each reader or import with another format's list, noise, an empty file or a folder;
  // folders are refused as offline before any header check.
  return {
      {"aes31_edl", load_aes, "x.edl", kCmx, "force line content! "},
      {"aes31_noise", load_aes, "x.adl", noise, "force line content! "},
      {"aes31_empty", load_aes, "x.adl", "", "force line content! "},
      {"aes31_folder", load_aes, "", "", "file is offline: "},
      {"aes31_import_edl", import_aes, "x.edl", kCmx, "force line content! "},
      {"samplitude_adl", load_samp, "x.edl", adl, "force Samplitude EDL Header!"},
      {"samplitude_cmx", load_samp, "x.edl", kCmx, "This is a CMX EDL!"},
      {"samplitude_rate", load_samp, "x.edl", kSamplitude, "force Samplitude EDL Header!"},
      {"samplitude_noise", load_samp, "x.edl", noise, "force Samplitude EDL Header!"},
      {"samplitude_empty", load_samp, "x.edl", "", "force Samplitude EDL Header!"},
      {"samplitude_import_adl", import_samp, "x.edl", adl, "force Samplitude EDL Header!"},
      {"cmx_adl", load_cmx, "x.adl", adl, "force CMX EDL Header!"},
      {"cmx_noise", load_cmx, "x.edl", noise, "force CMX EDL Header!"},
      {"cmx_empty", load_cmx, "x.edl", "", "force CMX EDL Header!"},
      {"cmx_folder", load_cmx, "", "", "file is offline: "},
      // One token before the header longer than any real list holds.
      {"cmx_overlong", load_cmx, "x.edl", std::string(model::kMaxToken + 10, 'a'), "Cannot read the file "},
      {"cmx_import_adl", import_cmx, "x.adl", adl, "force CMX EDL Header!"},
      {"opentl_rate", load_tl, "x.tl", "SMRT(6)\r\nFRRT(2)\r\n", "force Samplerate."},
      {"opentl_import_rate", import_tl, "x.tl", "SMRT(4)\r\nFRRT(1)\r\n", "force Framerate!"},
      {"vegas_adl", load_vegas, "x.txt", adl, "force Vegas EDL Header!"},
      {"vegas_noise", load_vegas, "x.txt", noise, "force Vegas EDL Header!"},
      {"vegas_empty", load_vegas, "x.txt", "", "force Vegas EDL Header!"},
      {"vip_adl", load_vip, "x.vip", adl, "force Samplitude EDL Header!"},
      {"vip_noise", load_vip, "x.vip", noise, "force Samplitude EDL Header!"},
      {"vip_import_adl", import_vip, "x.vip", adl, "force Samplitude EDL Header!"},
      {"samplitude_folder", load_samp, "", "", "file is offline: "},
      {"vegas_folder", load_vegas, "", "", "file is offline: "},
      {"vip_folder", load_vip, "", "", "file is offline: "},
      {"aes31_import_folder", import_aes, "", "", "file is offline: "},
      {"opentl_adl", load_tl, "x.tl", adl, "force OpenTL Header!"},
      {"opentl_noise", load_tl, "x.tl", noise, "force OpenTL Header!"},
      {"opentl_empty", load_tl, "x.tl", "", "force OpenTL Header!"},
      {"opentl_folder", load_tl, "", "", "file is offline: "},
      {"opentl_import_noise", import_tl, "x.tl", noise, "force OpenTL Header!"},
      {"vip_empty", load_vip, "x.vip", "", "force Samplitude EDL Header!"},
      {"xls_adl", load_xls, "x.xls", adl, "force xls Header!"},
      {"xls_noise", load_xls, "x.xls", noise, "force xls Header!"},
      {"xls_folder", load_xls, "", "", "file is offline: "},
  };
}

// Each case reloads the session, snapshots it and then runs the wrong command; the dump, the
// source name, the log head count, captions and titles must all stay as they were.
TEST_F(Refused, AWrongFileGivesOneBoxAndLeavesTheSessionAsItWas) {
  for (const WrongFile& c : wrong_files()) {
    SCOPED_TRACE(c.name);
    load_session();
    const std::string before = testing_support::DUMP_SESSION();
    const std::string source = QUELLDATEINAME;
    const std::size_t heads = ui.heads.size();
    const std::size_t captions = ui.captions.size(), titles = ui.app_titles.size();
    // An empty file name hands the command the temporary directory itself.
    const std::string path = *c.file ? dir.write(c.file, c.content) : dir.path();
    // Queued in case the command asks before reading the file; that question's box is filtered out
    // below and any unused answer is cleared at the end.
    ui.answers.push_back(Answer::Yes);  // "Load new EDL?"
    EXPECT_NE(c.command(path), frame::Outcome::Done);
    EXPECT_EQ(testing_support::DUMP_SESSION(), before);
    EXPECT_EQ(QUELLDATEINAME, source);
    EXPECT_EQ(ui.heads.size(), heads);  // no log head for a refused file
    EXPECT_EQ(ui.captions.size(), captions);
    EXPECT_EQ(ui.app_titles.size(), titles);
    std::vector<RecordingUi::Box> shown;
    for (const auto& b : ui.boxes)
      if (b.text != "Load new EDL?") shown.push_back(b);
    ASSERT_EQ(shown.size(), 1u);
    // rfind at position 0 checks that the box text starts with the expected words.
    EXPECT_EQ(shown[0].text.rfind(c.box, 0), 0u) << shown[0].text;
    // Panel 0 ends telling why, not in the middle of a reset.
    ASSERT_FALSE(ui.panel0.empty());
    // The last status of panel 0 must give the reason for the refusal, not the reset message.
    EXPECT_NE(ui.panel0.back(), "reseting ...");
    ui.answers.clear();
  }
}

// Two loads in a row: the second head names its own file, title and an AES31 version, and its foot
// holds no message from the CMX load.
TEST_F(Refused, TheLogOfASecondLoadNamesItsFileAndHoldsItsOwnMessages) {
  // A CMX list whose edit plays 3 s of source in 2 s collects a message.
  ASSERT_EQ(edl::LOAD_CMX(dir.write("cue7.edl", kCmx)), frame::Outcome::Done);
  ASSERT_EQ(ui.heads.size(), 1u);
  EXPECT_EQ(ui.heads[0].name, "Cue 7");
  EXPECT_EQ(ui.heads[0].version, "CMX EDL");
  ASSERT_EQ(ui.feet.size(), 1u);
  ASSERT_FALSE(ui.feet[0].empty());
  EXPECT_NE(ui.feet[0][0].find("Resampling"), std::string::npos);

  // A message left over from elsewhere does not reach the next load's log.
  FEHLERSAMMELN("left over from the CMX list");
  ui.answers.push_back(Answer::Yes);
  ASSERT_EQ(edl::LOAD_AES31(dir.write("reel.adl", sample_adl())), frame::Outcome::Done);
  ASSERT_EQ(ui.heads.size(), 2u);
  EXPECT_EQ(ui.heads[1].file, dir.file("reel.adl"));
  EXPECT_EQ(ui.heads[1].name, "Reel 7");
  EXPECT_EQ(ui.heads[1].version.rfind("AES31 ", 0), 0u) << ui.heads[1].version;
  ASSERT_EQ(ui.feet.size(), 2u);
  for (const std::string& m : ui.feet[1]) EXPECT_EQ(m.find("CMX"), std::string::npos) << m;
  // The foot took and cleared the messages, so nothing is left once the load ends.
  EXPECT_TRUE(LOGMESSAGES.empty());
}

}  // namespace
