// The CMX reader over a list read in blocks: whatever the block size, the
// session (tracks, clips, files, markers, globals and messages) is the one
// the list read whole gives, for lines that lie across a block's end in
// every way (CR LF parted, lone CRs, lines longer than a block, no last
// line end, a list cut short, look-aheads far past the block). A source
// that gives less than it held at its open ends the reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cmx_lists.h"
#include "formats/edl/cmx_read.h"
#include "model/byte_source.h"
#include "model/konstanten.h"
#include "support/recording_ui.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

using namespace model;
using testing_support::CmxLines;

namespace {

class CmxBlocks : public ::testing::Test {
 protected:
  void SetUp() override {
    CMX_SET_MARKER = true;
    CMX_SET_AUDIOCLIP = true;
    CMX_SET_ORIGIN_AUDIO = true;
    CMX_SET_USESOURCETABLE = true;
    CMX_USECLIPNAMESASFILENAMES = true;
    BE_TOLERANT = false;
    PREFIX_IMPORT = false;
    DUMMYST = "/nonexistent/DUMMY.WAV";
    QUELLPFAD = dir.path();
  }
  void TearDown() override {
    edl::SET_CMX_READ_BLOCK(0);
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
  }
  static void fresh() {
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    SAMPLERATE = 48000;
    FRAMERATE = 25;
  }
  // The session a list makes, read whole (block 0) or in blocks.
  static std::string session_of(const std::string& text, std::size_t block) {
    fresh();
    bool found = false;
    if (block == 0) {
      found = edl::READ_CMX(text, false);
    } else {
      edl::SET_CMX_READ_BLOCK(block);
      MemorySource source(text);
      found = edl::READ_CMX(source, false);
    }
    return (found ? "found\n" : "no header\n") + testing_support::DUMP_SESSION_WHOLE();
  }

  testing_support::TempDir dir;
  testing_support::RecordingUi ui;
};

// A source that says it is larger than the bytes it gives: a file cut
// short while it is read.
class ShrunkSource : public MemorySource {
 public:
  ShrunkSource(std::string_view bytes, uint64_t said) : MemorySource(bytes), said_(said) {}
  uint64_t size() const override { return said_; }

 private:
  uint64_t said_;
};

std::string without_last_line_end(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

const std::vector<std::string>& edits() {
  static const std::vector<std::string> lines = {
      "TITLE: Blocks",
      "FCM: NON-DROP FRAME",
      "001  R1       A     C        00:00:00:00 00:00:02:00 01:00:00:00 01:00:02:00",
      "* FROM CLIP NAME:  caf\xE9 cr\xE8me.wav",
      "002  R2       A2    C        00:00:04:00 00:00:04:00 01:00:02:00 01:00:02:00",
      "002  R3       A2    D    025 00:00:10:00 00:00:12:00 01:00:02:00 01:00:04:00",
      "* TO CLIP NAME:  \xC4rger \xFC" "ber \xDF.wav",
      "003  NONE     NONE  C        00:00:00:00 00:00:01:00 01:00:04:00 01:00:05:00",
      "AUD  3    4",
      "004  R4       V     C        00:00:00:00 00:00:01:00 01:00:05:00 01:00:06:00",
      "005  R5       A3    C        00:00:01:00 00:00:02:00 01:00:06:00 01:00:07:00",
      "* AUDIO LEVEL AT 00:00:00:12 IS -3.00 DB",
  };
  return lines;
}

TEST_F(CmxBlocks, EveryBlockSizeGivesTheSessionOfTheWholeList) {
  const std::string long_name(300, 'x');
  std::vector<std::string> with_rule = edits();
  with_rule.insert(with_rule.begin() + 4, "==========");
  for (int i = 0; i < 12; ++i) with_rule.insert(with_rule.begin() + 5, "* NOTE " + std::to_string(i) + " of a block");
  std::vector<std::string> long_line = edits();
  long_line.push_back("006  R6       A4    C        00:00:00:00 00:00:01:00 01:00:07:00 01:00:08:00");
  long_line.push_back("* FROM CLIP NAME:  " + long_name + ".wav");
  const std::string blanks_line = "007  R7  A  C  00:00:00:00 00:00:01:00 01:00:08:00 01:00:09:00" + std::string(200, ' ');

  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"CR LF line ends", CmxLines(edits())},
      {"LF line ends", CmxLines(edits(), "\n")},
      {"lone CR line ends", CmxLines(edits(), "\r")},
      {"CRs before each LF", CmxLines(edits(), "\r\r\n")},
      {"no last line end", without_last_line_end(CmxLines(edits()))},
      {"no last line end after lone CRs", without_last_line_end(CmxLines(edits(), "\r"))},
      {"byte order mark", "\xEF\xBB\xBF" + CmxLines(edits())},
      {"sample list", testing_support::CmxSampleList()},
      {"Pyramix table", testing_support::CmxPyramixList()},
      {"source table after the edits", testing_support::CmxSourceTableList("/nowhere/a.wav", "/nowhere/b.wav")},
      {"Media 100 table", testing_support::CmxMedia100List("/nowhere/a.wav", "/nowhere/b.wav")},
      {"rule line with many lines before the next edit", CmxLines(with_rule)},
      {"line longer than a block", CmxLines(long_line)},
      {"blank lines, TABs and control bytes",
       CmxLines({"TITLE: Odd", "", "\t", "001\tR1\tA\tC\t00:00:00:00 00:00:01:00 01:00:00:00 01:00:01:00", "\x1a", "",
                 blanks_line, "   "})},
      {"cut short in the record times",
       CmxLines({"TITLE: Cut", "001  R1  A  C  00:00:00:00 00:00:01:00 01:00:00:00 01:00:01:00"}) +
           "002  R2  A  C  00:00:01:00 00:00:02:00 01:00"},
      {"cut short before the second line of a dissolve",
       CmxLines({"TITLE: Cut", "001  R1  A  C  00:00:00:00 00:00:00:00 01:00:00:00 01:00:00:00"}) + "001"},
      {"no header", CmxLines({"001  R1  A  C  00:00:00:00 00:00:01:00 01:00:00:00 01:00:01:00"})},
  };
  const std::size_t blocks[] = {1, 2, 3, 5, 8, 13, 64, 4096};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string whole = session_of(c.text, 0);
    for (const std::size_t block : blocks) {
      SCOPED_TRACE("block " + std::to_string(block));
      EXPECT_EQ(session_of(c.text, block), whole);
    }
  }
}

// Lists mixed from the lines of the cases, each line with a line end of
// its own kind (LF, CR LF, a lone CR, CRs before an LF, none), cut at any
// place: the blocks give the session of the whole list.
TEST_F(CmxBlocks, MixedListsCutAnywhereGiveTheSessionOfTheWholeList) {
  std::vector<std::string> lines = edits();
  for (const std::string& l : {std::string("=========="), std::string("* NOTE a note"), std::string("EFFECTS NAME IS X"),
                               std::string(">>> SOURCE R1 /nowhere/r1.wav"), std::string(""), std::string("\t\x1a"),
                               std::string("002  R9  A2  W001 010 00:00:01:00 00:00:02:00 01:00:09:00 01:00:10:00"),
                               std::string("FIXREEL: 1 \"first\""), std::string("FCM: DROP FRAME")})
    lines.push_back(l);
  const char* const ends[] = {"\n", "\r\n", "\r", "\r\r\n", ""};
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  int with_clips = 0, told = 0;
  for (int round = 0; round < 40; ++round) {
    std::string text = "TITLE: Mixed" + std::string(ends[next(4)]);
    const uint32_t count = 4 + next(20);
    for (uint32_t i = 0; i < count; ++i) text += lines[next(static_cast<uint32_t>(lines.size()))] + ends[next(5)];
    text.resize(text.size() - next(static_cast<uint32_t>(std::min<std::size_t>(text.size() - 14, 60))));
    SCOPED_TRACE("round " + std::to_string(round) + ": " + text);
    const std::string whole = session_of(text, 0);
    with_clips += whole.find("\nclip ") != std::string::npos ? 1 : 0;
    told += whole.find("\nmessage ") != std::string::npos ? 1 : 0;
    for (const std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{4}, std::size_t{9}, std::size_t{33}})
      EXPECT_EQ(session_of(text, block), whole) << "block " << block;
  }
  // The lists make sessions and messages, not only refusals.
  EXPECT_GE(with_clips, 30);
  EXPECT_GE(told, 10);
}

TEST_F(CmxBlocks, TheCasesReadAsTheyShould) {
  // The table above compares the two readings; here the whole reading
  // itself is seen to take the cases apart (not both empty alike).
  const std::string lone_cr = session_of(CmxLines(edits(), "\r"), 3);
  EXPECT_NE(lone_cr.find("NAME=\"caf\xE9 cr\xE8me.wav\""), std::string::npos);
  EXPECT_NE(lone_cr.find("NAME=\"\xC4rger \xFC" "ber \xDF.wav\""), std::string::npos);
  EXPECT_EQ(testing_support::COUNT_IN(lone_cr, "\nclip "), 5) << lone_cr;

  std::vector<std::string> long_line = edits();
  long_line.push_back("006  R6       A4    C        00:00:00:00 00:00:01:00 01:00:07:00 01:00:08:00");
  long_line.push_back("* FROM CLIP NAME:  " + std::string(300, 'x') + ".wav");
  const std::string longer = session_of(CmxLines(long_line), 7);
  // The name is cut to the length a name has; its bytes came across blocks.
  EXPECT_NE(longer.find(" NAME=" + std::string(150, 'x')), std::string::npos);

  const std::string cut =
      session_of(CmxLines({"TITLE: Cut", "001  R1  A  C  00:00:00:00 00:00:01:00 01:00:00:00 01:00:01:00"}) +
                     "002  R2  A  C  00:00:01:00 00:00:02:00 01:00",
                 5);
  EXPECT_EQ(testing_support::COUNT_IN(cut, "\nclip "), 1);
  EXPECT_NE(cut.find("line 3 without its line end, edit 2 without its record times"), std::string::npos) << cut;
}

TEST_F(CmxBlocks, ASourceThatGivesLessThanItsSizeEndsTheReading) {
  const std::string text = CmxLines(edits());
  for (const std::size_t block : {std::size_t{4}, std::size_t{64}, std::size_t{1} << 20}) {
    SCOPED_TRACE(block);
    fresh();
    edl::SET_CMX_READ_BLOCK(block);
    ShrunkSource source(text, text.size() + 10);
    EXPECT_THROW(edl::READ_CMX(source, false), InputChanged);
  }
  // The same bytes with their true size read to the end.
  fresh();
  MemorySource source(text);
  EXPECT_TRUE(edl::READ_CMX(source, false));
  EXPECT_EQ(CLIPANZAHL, 5);
}

}  // namespace
