// What every writer's save leaves and says at its end: a session file whose
// write fails (a file size limit, as on a full disk) is told as what it is,
// never as a name problem, and the save fails; a save that puts nothing
// into its project's "Audio Files" leaves no such empty folder; and the
// session's globals are the loaded ones after every save, done or failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "adl_text.h"
#include "support/file_size_limit.h"
#include "support/media_tools.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

using testing_support::Adl;
using testing_support::dump;
using testing_support::DumpRun;
using testing_support::LINES_OF;
using testing_support::TempDir;

namespace {

namespace fs = std::filesystem;

// The session: a Vegas list of two mono clips on media made by sox.
std::string vegas_list(const TempDir& dir) {
  for (const char* name : {"a.wav", "b.wav"})
    EXPECT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "1", dir.file(name), "synth", "1", "sine",
                                      "300"}))
        << "sox is needed";
  std::string text =
      "\"ID\";\"Track\";\"StartTime\";\"Length\";\"PlayRate\";\"Locked\";\"Normalized\";\"StretchMethod\";\"Looped\";"
      "\"OnRuler\";\"MediaType\";\"FileName\";\"Stream\";\"StreamStart\";\"StreamLength\";\"FadeTimeIn\";"
      "\"FadeTimeOut\";\"SustainGain\";\"CurveIn\";\"GainIn\";\"CurveOut\";\"GainOut\";\"Layer\";\"Color\";"
      "\"CurveInR\";\"CurveOutR\";\"PlayPitch\";\"LockPitch\";\"FirstChannel\";\"Channels\"\r\n";
  int id = 0;
  for (const char* name : {"a.wav", "b.wav"}) {
    ++id;
    text += std::to_string(id) + "; " + std::to_string(id - 1) +
            "; 0.0000; 1000.0000; 1.0000; FALSE; FALSE; 0; FALSE; FALSE; AUDIO; \"" + dir.file(name) +
            "\"; 0; 0.0000; 1000.0000; 0.0000; 0.0000; 1.000000; 1; 0; 1; 0; 0; -1; 1; 1; 0.000000; FALSE; 0; 0\r\n";
  }
  return dir.write("list.txt", text);
}

const std::vector<std::string>& writers() {
  static const std::vector<std::string> w = {"aes31", "cmx", "samplitude", "opentl", "vegas", "pt5", "ptx", "nuendo"};
  return w;
}

// Every folder named "Audio Files" below root.
std::vector<std::string> audio_folders(const std::string& root) {
  std::vector<std::string> v;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_directory() && e.path().filename() == "Audio Files") v.push_back(e.path().string());
  return v;
}

TEST(FailedSave, AFailedWriteIsToldAsWhatItIs) {
  for (const std::string& w : writers()) {
    SCOPED_TRACE(w);
    TempDir dir;
    const std::string list = vegas_list(dir);
    const std::string out = dir.file("out." + w);
    // Every session file is longer than this.
    EXPECT_TRUE(testing_support::RUN_WITH_FILE_SIZE_LIMIT(64, [&] {
      const DumpRun r = dump({"vegas", list, "--rate", "48000", "--fps", "25", "--answer", "yes", "--save", w, out});
      EXPECT_NE(r.status, 0) << r.err;
      EXPECT_NE(r.err.find("Cannot write the file "), std::string::npos) << r.err;
      bool told = false;
      for (const std::string& m : LINES_OF(r.out, "message")) {
        EXPECT_EQ(m.find("Filename namespace problem with: "), std::string::npos) << m;
        told = told || (m.find("Cannot write the file ") != std::string::npos &&
                        m.find(": File too large") != std::string::npos);
      }
      EXPECT_TRUE(told) << r.out;
      return r.status != 0 && told && !::testing::Test::HasFailure();
    }));
  }
}

// A save with a media step selected that finds nothing to do (the split of
// a session of mono files), and a plain Pro Tools 5 save: the project
// folder holds the session file, and no empty "Audio Files" is left.
TEST(FailedSave, NoEmptyAudioFilesAfterASave) {
  struct Row {
    std::string writer;
    std::vector<std::string> options;
  };
  std::vector<Row> rows;
  for (const std::string& w : writers()) rows.push_back({w, {"--set", "SPLIT=1"}});
  rows.push_back({"pt5", {}});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.writer + (row.options.empty() ? "" : " with the split"));
    TempDir dir;
    const std::string list = vegas_list(dir);
    std::vector<std::string> args = {"vegas", list, "--rate", "48000", "--fps", "25", "--answer", "yes"};
    args.insert(args.end(), row.options.begin(), row.options.end());
    args.insert(args.end(), {"--save", row.writer, dir.file("out." + row.writer)});
    const DumpRun r = dump(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(audio_folders(dir.path()).empty());
  }
}

// The extension each writer gives its file.
std::string extension_of(const std::string& writer) {
  if (writer == "aes31") return ".adl";
  if (writer == "cmx" || writer == "samplitude") return ".edl";
  if (writer == "opentl") return ".tl";
  if (writer == "vegas") return ".txt";
  if (writer == "nuendo") return ".xml";
  return "." + writer;  // pt5, ptx
}

// The program started under a file size limit ("ulimit -f") that the
// media copies pass: a "Copy all" save fails as a save (the program tells
// it and ends with its failure status), the old target stays and nothing
// the save made is left, no temporary session file and no temporary copy.
// (The limit's signal ended the program in the middle of the copy, its
// temporary files left behind.) One writer of each kind of file: a text
// list, a document, a binary session; the save frame is the same for all.
TEST(FailedSave, TheFileSizeLimitFailsASaveOfTheProgramAsASave) {
  for (const std::string w : {"aes31", "nuendo", "ptx"}) {
    SCOPED_TRACE(w);
    TempDir dir, logs;
    const std::string list = vegas_list(dir);
    const std::string target = dir.write("out" + extension_of(w), "old");
    const std::vector<std::string> before = testing_support::PathsBelow(dir.path());
    // Each copy of a medium is longer than this; what the program writes
    // before it is not.
    const testing_support::LimitedRun run = testing_support::RUN_PROGRAM_WITH_FILE_SIZE_LIMIT(
        100000,
        {QV_SESSION_DUMP_PROGRAM, "vegas", list, "--rate", "48000", "--fps", "25", "--answer", "yes", "--set",
         "COPYALL=1", "--save", w, target},
        logs.file("out.txt"), logs.file("err.txt"));
    const std::string err = testing_support::ReadFile(logs.file("err.txt"));
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.signal, 0) << "ended by a signal";
    EXPECT_EQ(run.exit_status, 1) << err;
    EXPECT_NE(err.find("File too large"), std::string::npos) << err;
    EXPECT_EQ(testing_support::ReadFile(target), "old");
    EXPECT_EQ(testing_support::PathsBelow(dir.path()), before);
  }
}

// The session as the whole dump shows it (every field of every record and
// every global a save's snapshot keeps), without the message list, which
// a save writes to.
std::string given_back(const DumpRun& r) {
  std::string out;
  for (std::size_t at = 0; at < r.out.size();) {
    std::size_t end = r.out.find('\n', at);
    if (end == std::string::npos) end = r.out.size();
    if (r.out.compare(at, 8, "message ") != 0) out.append(r.out, at, end + 1 - at);
    at = end + 1;
  }
  return out;
}

// An AES31 list with volume, pan and mute automation over sox-made media:
// after every writer's save, done or failed, the session is the loaded one
// in every field and global the save's snapshot keeps, among them the
// globals a writer sets for its file (the version of the list, the length,
// fader scale and id count of a Nuendo document, the rate indicators and
// frame samples of an ADL).
TEST(SaveEnd, TheSessionsGlobalsAreTheLoadedOnesAfterEverySave) {
  TempDir dir;
  for (const char* name : {"a.wav", "b.wav"})
    ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "1", dir.file(name), "synth", "2", "sine",
                                      "300"}))
        << "sox is needed";
  Adl a;
  a.bit_depth = "24";
  a.tracks = {"Dialog", "Music"};
  a.sources = {Adl::source(1, "URL:file://localhost" + dir.file("a.wav")),
               Adl::source(2, "URL:file://localhost" + dir.file("b.wav"))};
  a.events = {Adl::event(1, 1, "1", "00.00.00.00/0000", "00.00.00.00/0000", "00.00.01.00/0000"),
              Adl::event(2, 2, "2", "00.00.00.00/0000", "00.00.00.10/0000", "00.00.01.10/0000")};
  a.fader = {"(FP)  1  00.00.00.05/0000      -6.00", "(FP)  1  00.00.00.15/0000      -3.00"};
  a.pan = {"(PP)  2  00.00.00.05/0000  +25"};
  a.mute = {"(MP)        1        00.00.00.20/0000        1"};
  const std::string list = dir.write("reel.adl", a.text());
  const DumpRun loaded = dump({"aes31", list, "--whole"});
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  const std::string want = given_back(loaded);
  ASSERT_EQ(LINES_OF(want, "globals").size(), 1u);
  for (const std::string& w : writers()) {
    SCOPED_TRACE(w);
    const std::string out = dir.file("out." + w);
    const DumpRun saved = dump({"aes31", list, "--answer", "yes", "--whole", "--save", w, out});
    EXPECT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(given_back(saved), want);
    // The same when the session file cannot be written.
    EXPECT_TRUE(testing_support::RUN_WITH_FILE_SIZE_LIMIT(64, [&] {
      const DumpRun failed =
          dump({"aes31", list, "--answer", "yes", "--whole", "--save", w, dir.file("failed." + w)});
      EXPECT_NE(failed.status, 0);
      EXPECT_EQ(given_back(failed), want);
      return failed.status != 0 && given_back(failed) == want;
    }));
  }
}

}  // namespace
