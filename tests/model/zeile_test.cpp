// Line writer bytes, write failures on a full disk, replacing a file, the
// name cleaner and the gain maxima.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "model/io_result.h"
#include "model/konstanten.h"
#include "model/messages.h"
#include "model/out_file.h"
#include "model/zeile.h"
#include "support/temp_dir.h"

using namespace model;
using testing_support::ReadFile;
using testing_support::TempDir;

namespace {

class Writer : public ::testing::Test {
 protected:
  void SetUp() override {
    RESET_VARIABLEN();
    (void)IORESULT();
    // Every test starts from reset globals with any pending I/O result read and dropped, so a
    // report or flag left by one test cannot reach the next; UTF_DECODE is saved here because
    // tests change it, and TearDown puts it back.
    saved_utf_ = UTF_DECODE;
  }
  void TearDown() override {
    UTF_DECODE = saved_utf_;
    FORBIDDENUMLAUTE = false;
    _FILLEMPTYCLIPNAMES = false;
    (void)IORESULT();
    RESET_VARIABLEN();
  }
  bool saved_utf_ = true;
  TempDir dir_;
};

// The indent counts in units of three blanks (2 gives six, 255 gives 765), newline adds a "\r\n"
// line end, and messages is the number of reports the line must leave.
struct LineCase {
  const char* name;
  uint8_t indent;
  bool newline;
  bool utf_decode;
  std::string text;
  std::string bytes;
  int messages;
};

// With utf_decode off, some lone bytes come out as two-byte sequences, other bytes that begin no
// valid UTF-8 are kept as they are but reported once per line, and valid UTF-8 of any length
// passes. In OverlongIsStray the lead byte 0xC0 stays and is reported, while the 0xA7 after it is
// rewritten on its own.
const LineCase kLines[] = {
    {"IndentAndLineEnd", 2, true, false, "abc", "      abc\r\n", 0},
    {"OpenLine", 1, false, false, "abc", "   abc", 0},
    {"EmptyLine", 0, true, false, "", "\r\n", 0},
    {"SCaronRepaired", 0, false, false, "\x8A", "\xC5\xA0", 0},
    {"FourRepairedBytes", 0, true, false, "\x8A\x9A\x9F\xA7", "\xC5\xA0\xC5\xA1\xC5\xB8\xC2\xA7\r\n", 0},
    {"UnmappedByteTold", 0, true, false, "caf\xE9", "caf\xE9\r\n", 1},
    {"ManyUnmappedBytesToldOnce", 0, true, false, "\xE9\xE8\xE0", "\xE9\xE8\xE0\r\n", 1},
    {"Utf8SharpSAndCCedillaStay", 1, true, false, "Stra\xC3\x9F" "e Fran\xC3\xA7ois",
     "   Stra\xC3\x9F" "e Fran\xC3\xA7ois\r\n", 0},
    {"Utf8FourByteStays", 0, true, false, "\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5\r\n", 0},
    {"CutUtf8AtEndIsStray", 0, true, false, "a\xC3", "a\xC3\r\n", 1},
    {"OverlongIsStray", 0, true, false, "\xC0\xA7", "\xC0\xC2\xA7\r\n", 1},
    {"WithDecodeEverythingAsIs", 0, true, true, "\x8A\xE9", "\x8A\xE9\r\n", 0},
    // Long runs of plain bytes with a foreign byte at either side of a
    // boundary of eight, and a deep indent.
    {"StrayByteAfterEightPlain", 0, true, false, "abcdefgh\x8A", "abcdefgh\xC5\xA0\r\n", 0},
    {"StrayByteAfterSevenPlain", 0, true, false, "abcdefg\x8Axyz", "abcdefg\xC5\xA0xyz\r\n", 0},
    {"Utf8InsideLongRun", 0, true, false, "0123456789\xC3\x9F" "0123456789abcdef\xE9",
     "0123456789\xC3\x9F" "0123456789abcdef\xE9\r\n", 1},
    {"DeepIndent", 255, false, false, "x", std::string(765, ' ') + "x", 0},
};

TEST_F(Writer, LinesAreWrittenByteExact) {
  for (const LineCase& c : kLines) {
    SCOPED_TRACE(c.name);
    // Resetting inside the loop lets each case count its messages from zero.
    RESET_VARIABLEN();
    UTF_DECODE = c.utf_decode;
    OutFile f;
    ASSERT_TRUE(f.create(dir_.file("out.txt")));
    NEUEZEILE(f, c.indent, c.newline, c.text);
    ASSERT_TRUE(f.close());
    EXPECT_EQ(ReadFile(dir_.file("out.txt")), c.bytes);
    EXPECT_EQ(MESSAGE_COUNT(), c.messages);
    if (c.messages > 0) {
      // The report names the whole input text, not the single byte that caused it.
      EXPECT_EQ(ANFANG_FEHLERLISTE->NAME, "Filename namespace problem with: " + c.text);
    }
  }
}

// The translation alone, for writers that build their file in memory: the
// same bytes and the same report as the line, without indent and line end.
TEST_F(Writer, LineTextIsTheLinesTranslation) {
  for (const LineCase& c : kLines) {
    SCOPED_TRACE(c.name);
    RESET_VARIABLEN();
    UTF_DECODE = c.utf_decode;
    // The bare translation is the line's bytes without 3*indent leading blanks and without the
    // two-byte line end. For example, IndentAndLineEnd gives "      abc\r\n", substr(6) gives
    // "abc\r\n", and the resize leaves "abc"; DeepIndent drops 765 blanks.
    std::string expect = c.bytes.substr(c.indent * 3u);
    if (c.newline) expect.resize(expect.size() - 2);
    EXPECT_EQ(LINE_TEXT(c.text), expect);
    EXPECT_EQ(MESSAGE_COUNT(), c.messages);
  }
}

TEST_F(Writer, AnOpenLineIsContinuedByTheNextCall) {
  OutFile f;
  ASSERT_TRUE(f.create(dir_.file("o.txt")));
  // A line started with newline false stays open, so the next call's text with indent 0 follows
  // "Key " directly on the same line.
  NEUEZEILE(f, 1, false, "Key ");
  NEUEZEILE(f, 0, true, "Value");
  NEUEZEILE(f, 2, true, "x");
  ASSERT_TRUE(f.close());
  EXPECT_EQ(ReadFile(dir_.file("o.txt")), "   Key Value\r\n      x\r\n");
}

TEST_F(Writer, ALongForeignLineGivesOneMessage) {
  UTF_DECODE = false;
  // 200000 unmapped bytes still give one message, and the bytes stay in place, so the file is the
  // line plus two bytes for the line end.
  const std::string line(200000, '\xE9');
  OutFile f;
  ASSERT_TRUE(f.create(dir_.file("long.txt")));
  NEUEZEILE(f, 0, true, line);
  ASSERT_TRUE(f.close());
  EXPECT_EQ(MESSAGE_COUNT(), 1);
  EXPECT_EQ(ReadFile(dir_.file("long.txt")).size(), line.size() + 2);
}

TEST_F(Writer, AFullDiskIsReportedAtClose) {
  OutFile f;
  // /dev/full opens fine, but every write to it fails with ENOSPC; the two short lines surface
  // that failure only when close flushes them.
  ASSERT_TRUE(f.create("/dev/full"));
  NEUEZEILE(f, 0, true, "first");
  NEUEZEILE(f, 0, true, "last");
  EXPECT_FALSE(f.close());
  EXPECT_TRUE(f.failed());
  ASSERT_EQ(MESSAGE_COUNT(), 1);
  // The message says what happened to which file.
  EXPECT_EQ(ANFANG_FEHLERLISTE->NAME, "Cannot write the file /dev/full: No space left on device");
  // The command's file check sees the failure.
  EXPECT_TRUE(FEHLER(false, "write"));
  EXPECT_EQ(CODE, ENOSPC);
}

TEST_F(Writer, AFullDiskIsReportedOnceWhileWriting) {
  OutFile f;
  ASSERT_TRUE(f.create("/dev/full"));
  const std::string line(1000, 'x');
  // 200 lines of 1002 bytes each, about 200 KB, force writes before close, so failed() is already
  // true here; repeated failures still add only one message.
  for (int i = 0; i < 200; ++i) NEUEZEILE(f, 0, true, line);  // more than one block
  EXPECT_TRUE(f.failed());
  EXPECT_FALSE(f.close());
  EXPECT_EQ(MESSAGE_COUNT(), 1);
  EXPECT_EQ(PEEK_IORESULT(), ENOSPC);
}

// create_replacing leaves the target untouched until a successful close. Calling discard, or
// dropping the object without closing it, keeps the old content.
TEST_F(Writer, ReplacingPutsTheFileInPlaceOnlyWhenWhole) {
  const std::string target = dir_.write("session.adl", "old");
  {
    OutFile f;
    ASSERT_TRUE(f.create_replacing(target));
    NEUEZEILE(f, 0, true, "new");
    EXPECT_EQ(ReadFile(target), "old") << "nothing changes before close";
    f.discard();
  }
  EXPECT_EQ(ReadFile(target), "old");
  {
    OutFile f;
    ASSERT_TRUE(f.create_replacing(target));
    NEUEZEILE(f, 0, true, "abandoned");
  }  // never closed: dropped
  EXPECT_EQ(ReadFile(target), "old");
  {
    OutFile f;
    ASSERT_TRUE(f.create_replacing(target));
    NEUEZEILE(f, 0, true, "new");
    EXPECT_TRUE(f.close());
  }
  EXPECT_EQ(ReadFile(target), "new\r\n");
  // Only session.adl may remain in the directory after the three replacements.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1) << "no temporary file is left behind";
}

TEST_F(Writer, OpenFailureIsReported) {
  OutFile f;
  // The parent directory does not exist, so both ways of opening fail and leave ENOENT as the I/O
  // result.
  EXPECT_FALSE(f.create(dir_.file("missing/x.txt")));
  EXPECT_EQ(IORESULT(), ENOENT);
  EXPECT_FALSE(f.create_replacing(dir_.file("missing/x.txt")));
  EXPECT_EQ(IORESULT(), ENOENT);
}

// ---- the name cleaner ------------------------------------------------------------

struct CleanCase {
  const char* name;
  std::string in;
  // ch is the character the caller asks to replace. The cases show '"' becoming an apostrophe, a
  // blank becoming '_', ',' becoming '-', and a line feed becoming an apostrophe.
  char ch;
  bool fill_empty;
  bool no_umlauts;
  std::string out;
};

// Its 179 bytes are one short of the 180-byte limit, so the cut falls just after it.
const std::string k179(179, 'a');

// The name is cut to 180 bytes before characters are removed, so CutBeforeRemoval ends at 179 once
// the '/' at byte 180 goes. A UTF-8 sequence that would cross byte 180 is dropped whole. Names of
// one character after trimming are kept unchanged. With umlauts forbidden, each valid UTF-8
// character becomes one '_', and each byte that reads as no character becomes its own '_'.
const CleanCase kCleans[] = {
    {"QuoteSlashColon", "  Take \"1\"/2:3", '"', false, false, "Take '1'23"},
    {"BlankToUnderscore", "my clip 1", ' ', false, false, "my_clip_1"},
    {"CommaToDash", "a,b", ',', false, false, "a-b"},
    {"LineFeedToApostrophe", "a\nb", '\n', false, false, "a'b"},
    {"EmptyStaysEmpty", "", '"', false, false, ""},
    {"EmptyFilled", "", '"', true, false, "_empty"},
    {"OneCharacterKept", "/", '"', false, false, "/"},
    {"OneCharacterAfterBlanksKept", "   :", '"', false, false, ":"},
    {"OnlyBlanks", "    ", '"', false, false, ""},
    {"ForbiddenSet", "a&b*c<d>e?f\\g|h", '"', false, false, "abcdefgh"},
    {"ControlBytesButNotZeroOr31", std::string("a\x1F" "b\x01" "c\x1E" "d\0e", 9), '"', false, false,
     std::string("a\x1F" "bcd\0e", 7)},
    {"CutBeforeRemoval", k179 + "/" + std::string(20, 'y'), '"', false, false, k179},
    {"CutNeverSplitsUtf8", k179 + "\xC3\xBC" + "zz", '"', false, false, k179},
    {"CutKeepsWholeSequence", std::string(178, 'a') + "\xC3\xBC" + "zz", '"', false, false,
     std::string(178, 'a') + "\xC3\xBC"},
    {"UmlautsKept", "M\xC3\xBCller", '"', false, false, "M\xC3\xBCller"},
    {"UmlautsForbidden", "M\xC3\xBCller", '"', false, true, "M_ller"},
    {"Latin1Forbidden", "M\xFCller", '"', false, true, "M_ller"},
    {"GbkStemForbidden", "\xD0\xA1\xD2\xBB.m4a", '"', false, true, "__.m4a"},
    {"GbkBytesThatAreNoUtf8Forbidden", "\xC4\xE3\xBA\xC3.wav", '"', false, true, "____.wav"},
    {"FourByteCharacterForbidden", "a\xF0\x9F\x8E\xB5" "b", '"', false, true, "a_b"},
    // Names longer than a short string, filtered in their own memory.
    {"LongNameMixed", "  \"Interview\" take 12/3 M\xC3\xBCller \xE2\x80\x93 final.wav", '"', false, true,
     "'Interview' take 123 M_ller _ final.wav"},
    {"LongNameMixedUmlautsKept", "  \"Interview\" take 12/3 M\xC3\xBCller \xE2\x80\x93 final.wav", '"', false, false,
     "'Interview' take 123 M\xC3\xBCller \xE2\x80\x93 final.wav"},
    {"LongNameAllForbidden", std::string(40, '*'), '"', false, false, ""},
    {"LongNameNothingToDo", "a_name_longer_than_fifteen.wav", '"', false, true, "a_name_longer_than_fifteen.wav"},
};

TEST_F(Writer, NamesAreCleaned) {
  for (const CleanCase& c : kCleans) {
    SCOPED_TRACE(c.name);
    _FILLEMPTYCLIPNAMES = c.fill_empty;
    FORBIDDENUMLAUTE = c.no_umlauts;
    std::string s = c.in;
    // Only the two globals set above change how names are cleaned in these cases.
    ENTFERNE_ZEICHEN(s, c.ch);
    EXPECT_EQ(s, c.out);
  }
}

TEST_F(Writer, LongNameIsCutTo180) {
  std::string s(200, 'n');
  // 200 plain bytes with nothing to remove shows the plain length limit.
  ENTFERNE_ZEICHEN(s, '"');
  EXPECT_EQ(s.size(), 180u);
}

TEST_F(Writer, ZeroTerminatedCopy) {
  // The copy keeps the embedded zero and adds a terminator: "ab\0c" gives five bytes. An empty
  // input gives only the terminator.
  auto p = INPCHAR(std::string("ab\0c", 4));
  EXPECT_EQ(std::memcmp(p.get(), "ab\0c\0", 5), 0);
  EXPECT_EQ(INPCHAR("")[0], '\0');
}

TEST_F(Writer, GainMaximaOnlyRise) {
  EXPECT_EQ(MAXCLIPGAIN, 0.0);
  // The clip maximum starts at 0.0, so a negative gain leaves it unchanged.
  PROOFMAXGAIN("-3.5");
  EXPECT_EQ(MAXCLIPGAIN, 0.0);
  PROOFMAXGAIN("6.25");
  PROOFMAXGAIN("4");
  EXPECT_EQ(MAXCLIPGAIN, 6.25);
  // Text that does not read as a bare number changes nothing and leaves CODE at 3.
  PROOFMAXGAIN("12 dB");
  EXPECT_EQ(MAXCLIPGAIN, 6.25);
  EXPECT_EQ(CODE, 3);
  // The automation maximum is tracked apart from the clip maximum.
  PROOFMAXAUTOMATIONGAIN("1.5");
  EXPECT_EQ(MAXAUTOMATIONGAIN, 1.5);
  EXPECT_EQ(MAXCLIPGAIN, 6.25);
}

// Every byte a name's UTF-8 reading was made from comes back from that
// reading; characters with no single byte (and bytes that begin no
// character) stay as they are.
TEST(Latin1Bytes, TheUtf8ReadingGivesTheBytesBack) {
  // Each high byte written out as UTF-8 by APPEND_BYTE_AS_UTF8 must turn back into that same
  // single byte through UTF8_AS_1252.
  for (int b = 0x80; b <= 0xFF; ++b) {
    std::string reading;
    APPEND_BYTE_AS_UTF8(reading, static_cast<uint8_t>(b));
    EXPECT_EQ(UTF8_AS_1252(reading), std::string(1, static_cast<char>(b))) << "byte " << b;
  }
  const struct {
    std::string in, out;
  } cases[] = {
      {"caf\xC3\xA9 take 1.wav", "caf\xE9 take 1.wav"},
      {"\xE2\x80\x9Ctake\xE2\x80\x9D", "\x93take\x94"},           // Windows-1252 quotes
      {"Sz\xC3\xA9ne \xE5\xB0\x8F", "Sz\xE9ne \xE5\xB0\x8F"},   // a CJK letter has no byte
      {"caf\xE9", "caf\xE9"},                                          // already bytes
      {"plain/ascii.wav", "plain/ascii.wav"},
  };
  // Characters that have a one-byte form become that byte. Characters without one stay as UTF-8,
  // and lone bytes pass through unchanged.
  for (const auto& c : cases) EXPECT_EQ(UTF8_AS_1252(c.in), c.out) << c.in;
}

}  // namespace
