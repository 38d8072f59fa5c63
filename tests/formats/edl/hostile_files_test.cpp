// Files that are no session files, given to every reader's Open and Import
// through the session dump, and save targets that are no files: a FIFO, a
// link loop, a folder, a device node, a missing file, a sparse file of
// zeros larger than any session file, and a token longer than any real
// file holds. Each ends with one box and leaves the session (and the
// target) as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "adl_text.h"
#include "model/byte_source.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"
#include "vip_builder.h"

using testing_support::Adl;
using testing_support::dump;
using testing_support::DumpRun;
using testing_support::TempDir;

namespace {

int count(const std::string& text, const std::string& what) { return testing_support::COUNT_IN(text, what); }

// ---- the special files -----------------------------------------------------------

struct Special {
  const char* what;
  std::function<std::string(const TempDir&)> make;
  const char* box;  // the start of the one box
};

std::string fifo(const TempDir& d) {
  const std::string p = d.file("fifo.edl");
  EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
  return p;
}
std::string link_loop(const TempDir& d) {
  const std::string p = d.file("loop.edl");
  EXPECT_EQ(::symlink("loop.edl", p.c_str()), 0);
  return p;
}
std::string folder(const TempDir& d) {
  const std::string p = d.file("folder.edl");
  EXPECT_EQ(::mkdir(p.c_str(), 0700), 0);
  return p;
}
// A node with the numbers of /dev/null (the tests run as root); where no
// node can be made, /dev/null itself.
std::string device(const TempDir& d) {
  const std::string p = d.file("null.edl");
  if (::mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) return p;
  return "/dev/null";
}
std::string missing(const TempDir& d) { return d.file("missing.edl"); }
std::string dev_zero(const TempDir&) { return "/dev/zero"; }
// 2 GiB of zeros that take no room on the disk.
std::string sparse(const TempDir& d) {
  const std::string p = d.write("zeros.edl", "");
  EXPECT_EQ(::truncate(p.c_str(), int64_t{2} << 30), 0);
  return p;
}

const Special kSpecials[] = {
    {"fifo", fifo, "file is offline: "},       {"link loop", link_loop, "file is offline: "},
    {"folder", folder, "file is offline: "},   {"device", device, "file is offline: "},
    {"missing", missing, "file is offline: "}, {"sparse 2 GiB", sparse, "Cannot read the file "},
    {"/dev/zero", dev_zero, "file is offline: "},
};

struct Reader {
  const char* format;
  bool has_import;
};
const Reader kReaders[] = {{"aes31", true},     {"cmx", true}, {"opentl", true}, {"vegas", false},
                           {"samplitude", true}, {"vip", true}, {"xls", false}};

class HostileFiles : public ::testing::Test {
 protected:
  TempDir dir;
};

TEST_F(HostileFiles, EveryReaderRefusesWhatIsNoSessionFileWithOneBox) {
  const std::string reset = dump({}).out;
  for (const Special& s : kSpecials) {
    TempDir d;
    const std::string path = s.make(d);
    for (const Reader& r : kReaders) {
      std::vector<std::vector<std::string>> runs = {{r.format, path}};
      if (r.has_import) runs.push_back({"--import", r.format, path});
      for (const auto& args : runs) {
        SCOPED_TRACE(std::string(s.what) + " " + args[0] + " " + args[1]);
        const DumpRun run = dump(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(count(run.err, "box "), 1) << run.err;
        EXPECT_NE(run.err.find(s.box + path), std::string::npos) << run.err;
        EXPECT_EQ(run.out, reset);
      }
    }
  }
}

TEST_F(HostileFiles, TokenLongerThanAnyFileHoldsEndsTheLoad) {
  // One endless word (no separator, no line end), or an endless value.
  const std::string word(model::kMaxToken + 64, 'A');
  struct Case {
    const char* format;
    std::string bytes;
    bool has_import;
  };
  const Case cases[] = {{"aes31", word, true},
                        {"samplitude", word, true},
                        {"vegas", word, false},
                        {"cmx", word, true},
                        {"cmx", "TITLE: t\r\n001  " + word, true},
                        {"opentl", "PJNM(\"" + word, true},
                        {"opentl", word + "(1)", true}};
  const std::string reset = dump({}).out;
  for (const Case& c : cases) {
    const std::string path = dir.write("endless.txt", c.bytes);
    std::vector<std::vector<std::string>> runs = {{c.format, path}};
    if (c.has_import) runs.push_back({"--import", c.format, path});
    for (const auto& args : runs) {
      SCOPED_TRACE(args[0] + " " + args[1] + " " + c.bytes.substr(0, 12));
      const DumpRun run = dump(args);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(count(run.err, "box "), 1) << run.err;
      EXPECT_NE(run.err.find("Cannot read the file " + path), std::string::npos) << run.err;
    }
  }
}

// ---- failures are failures -----------------------------------------------------

std::string wav_bytes() {
  std::string fmt = std::string("\x01\x00\x01\x00", 4) + std::string("\x80\xBB\x00\x00", 4) +
                    std::string("\x00\x77\x01\x00", 4) + std::string("\x02\x00\x10\x00", 4);
  std::string data(9600, '\0');
  std::string body = "WAVEfmt " + std::string("\x10\x00\x00\x00", 4) + fmt + "data";
  const uint32_t n = static_cast<uint32_t>(data.size());
  body += std::string{static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF), '\0', '\0'} + data;
  const uint32_t size = static_cast<uint32_t>(body.size());
  return "RIFF" + std::string{static_cast<char>(size & 0xFF), static_cast<char>((size >> 8) & 0xFF), '\0', '\0'} +
         body;
}

TEST_F(HostileFiles, OpenTlAndXlsReportWhatIsNoListOfTheirs) {
  struct Case {
    const char* format;
    const char* what;
    std::string bytes;
    const char* box;
  };
  const std::string utf16("\xFF\xFEP\0J\0N\0M\0(\0\"\0x\0\"\0)\0", 20);
  const Case cases[] = {
      {"opentl", "empty", "", "force OpenTL Header!"},
      {"opentl", "one byte", "P", "force OpenTL Header!"},
      {"opentl", "UTF-16", utf16, "force OpenTL Header!"},
      {"opentl", "WAV", wav_bytes(), "force OpenTL Header!"},
      {"xls", "WAV", wav_bytes(), "force xls Header!"},
      {"xls", "zeros", std::string(5 + 234 * 3, '\0'), "force xls Header!"},
      {"xls", "binary record", "HEAD!" + std::string("\x01\x02\x03", 3) + std::string(300, 'x'), "force xls Header!"},
  };
  const std::string reset = dump({}).out;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + c.what);
    const std::string path = dir.write("bad", c.bytes);
    const DumpRun run = dump({c.format, path});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(count(run.err, "box "), 1) << run.err;
    EXPECT_NE(run.err.find(c.box), std::string::npos) << run.err;
    EXPECT_EQ(run.out, reset);
  }
}

// An OpenTL project needs no particular key: one that begins as a project
// does but holds no key the reader knows is an empty session, with the
// rates left at their reset values, and no box.
TEST_F(HostileFiles, OpenTlWithoutKnownKeysLoadsAnEmptySession) {
  const std::string reset = dump({}).out;
  for (const std::string& bytes : {std::string("ABCD(1)\r\n#\r\n"), std::string("XBLK {\r\n   ITEM(\"x\")\r\n}\r\n"),
                                   std::string("  NOTE(\"a note\")")}) {
    SCOPED_TRACE(bytes);
    const std::string path = dir.write("nokeys.tl", bytes);
    const DumpRun run = dump({"opentl", path});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(count(run.err, "box "), 0) << run.err;
    EXPECT_NE(run.out.find("TRACKANZAHL=0 "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("CLIPANZAHL=0 "), std::string::npos) << run.out;
    EXPECT_EQ(count(run.out, "\ntrack "), 0) << run.out;
  }
}

TEST_F(HostileFiles, FailedOpenTlImportLeavesTheSessionAsItWas) {
  const std::string good = dir.write("good.tl", "PJNM(\"P\")\r\nSMRT(4)\r\nFRRT(3)\r\n#\r\n");
  const DumpRun before = dump({"opentl", good});
  ASSERT_EQ(before.status, 0) << before.err;
  for (const std::string& bytes : {std::string(), wav_bytes()}) {
    const std::string bad = dir.write("bad.tl", bytes);
    const DumpRun after = dump({"opentl", good, "--import", "opentl", bad});
    EXPECT_EQ(after.status, 1);
    EXPECT_EQ(after.out, before.out);
  }
}

// ---- saves never replace what is not a file ---------------------------------------

struct Target {
  const char* what;
  std::function<std::string(const TempDir&)> make;
};
const Target kTargets[] = {{"fifo", fifo}, {"link loop", link_loop}, {"folder", folder}, {"device", device}};

// What the target is, to see that the save left it alone.
std::string kind_of(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return "none";
  if (S_ISLNK(st.st_mode)) return "link";
  if (S_ISFIFO(st.st_mode)) return "fifo";
  if (S_ISDIR(st.st_mode)) return "folder";
  if (S_ISCHR(st.st_mode)) return "char device";
  if (S_ISREG(st.st_mode)) return "file";
  return "other";
}

TEST_F(HostileFiles, SavesAndExportsOntoWhatIsNoFileAreRefused) {
  Adl a;
  a.tracks = {"A"};
  a.sources = {Adl::source(1, "URL:file:///nonexistent/a.wav")};
  a.events = {Adl::event(1, 1, "1", "00.00.00.00/0000", "00.00.01.00/0000", "00.00.02.00/0000")};
  a.markers = {"00.00.01.00/0000   \"cue\""};
  const std::string adl = dir.write("list.adl", a.text());
  const std::string vip = dir.write("source.vip", testing_support::VipBuilder().bytes());

  ASSERT_EQ(dump({"aes31", adl}).status, 0);

  std::vector<std::vector<std::string>> steps;
  for (const char* f : {"aes31", "cmx", "samplitude", "vegas", "opentl"}) steps.push_back({"--save", f});
  for (const char* e : {"marker-csv", "edit-csv", "cycle-cmx", "log"}) steps.push_back({"--export", e});
  steps.push_back({"--export", "vip-markers"});

  for (const Target& t : kTargets) {
    TempDir d;
    const std::string target = t.make(d);
    const std::string kind = kind_of(target);
    for (const auto& step : steps) {
      SCOPED_TRACE(std::string(t.what) + " " + step[0] + " " + step[1]);
      // The list's media are offline: with "export only used files" a save
      // would write nothing and end before it reaches the target.
      std::vector<std::string> args = {"aes31", adl, "--answer", "yes", "--set", "export_Only_Used_Files=0",
                                       step[0], step[1], target};
      if (step[1] == "vip-markers") args.insert(args.end(), {"--vip-source", vip});
      const DumpRun run = dump(args);
      EXPECT_EQ(run.status, 1) << run.err;
      EXPECT_EQ(count(run.err, " failed"), 1) << run.err;  // only the save step
      // "Cannot create the file", "Cannot write the file", "cannot write"
      // The list holds no cycle marker: that export stops before the target.
      const bool no_cycles = step[1] == "cycle-cmx" && run.err.find("No cycle markers in Project!") != std::string::npos;
      EXPECT_TRUE(no_cycles || run.err.find("annot write") != std::string::npos ||
                  run.err.find("Cannot create") != std::string::npos)
          << run.err;
      EXPECT_EQ(kind_of(target), kind);
    }
    // A failed OpenTL save takes its "Track Files" folder away again.
    EXPECT_FALSE(std::filesystem::exists(d.file("Track Files"))) << t.what;
  }
}

}  // namespace
