// Where a line list ends: whether its last line lacks its line end
// (blanks, TABs and control bytes after the last line end are no line)
// and the number of the line it ends in, read from a text held whole and
// from a file read in blocks (lines that straddle the blocks, CR LF parted
// by a block's end), with LF, CR LF and lone CR line ends. Also the line
// of a token a reader has just read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/frame/list_end.h"
#include "model/byte_source.h"
#include "support/temp_dir.h"

namespace {

struct Case {
  const char* what;
  std::string text;
  bool open;
  uint64_t line;
};

std::vector<Case> cases() {
  // Lines of 1000 bytes: a file of 200 of them crosses the blocks a file
  // source reads and the block the tail is looked at in.
  std::string long_lines;
  for (int i = 0; i < 200; ++i) long_lines += std::string(998, 'x') + "\r\n";
  std::string parted(65536, 'y');  // a CR LF whose LF begins a second block of 64 KiB
  parted[65535] = '\r';
  parted += "\nlast";
  return {
      {"empty", "", false, 1},
      {"one line with its end", "TITLE: A\r\n", false, 1},
      {"one line without", "TITLE: A", true, 1},
      {"LF lines", "a\nb\nc\n", false, 3},
      {"LF lines, the last open", "a\nb\nc", true, 3},
      {"lone CR lines", "a\rb\rc", true, 3},
      {"CR LF, the last open", "a\r\nb\r\nc", true, 3},
      {"empty lines after the last", "a\r\nb\r\n\r\n\r\n", false, 2},
      {"blanks after the last line end", "a\r\nb\r\n   ", false, 3},
      {"a tab after the last line end", "a\r\nb\r\n\t", false, 3},
      {"blank lines after the last line", "a\r\nb\r\n  \r\n\t\r\n  ", false, 5},
      {"blanks after a long list", long_lines + "      ", false, 201},
      {"blanks alone", "   ", false, 1},
      {"an end-of-file mark after it", "a\r\nb\r\n\x1a", false, 3},
      {"blanks at the end of an open line", "a\r\nb   ", true, 2},
      {"long lines", long_lines, false, 200},
      {"long lines, the last open", long_lines + "z", true, 201},
      {"a CR LF parted by a block", parted, true, 2},
      {"a long open line", std::string(70000, 'q'), true, 1},
  };
}

TEST(ListEnd, FromATextAndFromAFileAlike) {
  testing_support::TempDir dir;
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(frame::LAST_LINE_OPEN(c.text), c.open);
    EXPECT_EQ(frame::LAST_LINE_NUMBER(c.text), c.line);
    model::FileSource f(dir.write("list.txt", c.text));
    ASSERT_TRUE(f.is_open());
    // The reader's place is kept.
    f.get();
    const uint64_t at = f.pos();
    EXPECT_EQ(frame::LAST_LINE_OPEN(f), c.open);
    EXPECT_EQ(frame::LAST_LINE_NUMBER(f), c.line);
    EXPECT_EQ(f.pos(), at);
    model::MemorySource m(c.text);
    EXPECT_EQ(frame::LAST_LINE_OPEN(m), c.open);
    EXPECT_EQ(frame::LAST_LINE_NUMBER(m), c.line);
  }
}

// The line of each token of a text, asked along it, asked again for a
// token before the last asked, and asked from a file read in blocks: the
// line of the token's last byte, whatever blanks, line ends and control
// bytes stand after it.
TEST(ListEnd, TheLineOfATokenReadLast) {
  testing_support::TempDir dir;
  std::string text = "<A>\r\n   (x) 1\r\n\r\n\x01  y\n\rz";
  for (int i = 0; i < 3000; ++i) text += "\r\nfill " + std::to_string(i);
  // Each token: where it ends (the reader's place after it, past the byte
  // that ended it) and its line.
  struct Token {
    std::size_t end;
    uint64_t line;
  };
  const std::vector<Token> tokens = {{5, 1}, {12, 2}, {15, 2}, {22, 4}, {26, 6}, {text.size(), 3006}};
  model::MemorySource m(text);
  model::FileSource f(dir.write("tokens.txt", text));
  ASSERT_TRUE(f.is_open());
  for (model::ByteSource* s : {static_cast<model::ByteSource*>(&m), static_cast<model::ByteSource*>(&f)}) {
    frame::LineCounter lines;
    for (const Token& t : tokens) EXPECT_EQ(lines.line_before(*s, t.end), t.line) << t.end;
    EXPECT_EQ(lines.line_before(*s, tokens[1].end), 2u);
    EXPECT_EQ(lines.line_before(*s, tokens[4].end), 6u);
    EXPECT_EQ(s->pos(), 0u);
  }
}

TEST(ListEnd, TheMessageNamesTheLineAndWhere) {
  EXPECT_EQ(frame::CUT_LIST_TEXT(87, true, "in the marker list"),
            "Loading: the file ends early (line 87 without its line end, in the marker list); what followed there is "
            "lost");
  EXPECT_EQ(frame::CUT_LIST_TEXT(12, false, "edit 4 without the second line of its transition"),
            "Loading: the file ends early (line 12, edit 4 without the second line of its transition); what followed "
            "there is lost");
  EXPECT_EQ(frame::CUT_LIST_TEXT(3, true, ""),
            "Loading: the file ends early (line 3 without its line end); what followed there is lost");
}

}  // namespace
