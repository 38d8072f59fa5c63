// Where a line list ends: whether its last line lacks its line end (and
// whether it holds blanks alone, a line cut in its indent) and the
// number of the line it ends in, read from a text held whole and from a
// file read in blocks (lines that straddle the blocks, CR LF parted by a
// block's end), with LF, CR LF and lone CR line ends.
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
  bool blank = false;  // the last line holds blanks alone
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
      {"blanks after the last line end (a line cut in its indent)", "a\r\nb\r\n   ", true, 3, true},
      {"a tab after the last line end", "a\r\nb\r\n\t", true, 3, true},
      {"blanks of an indent after a long list", long_lines + "      ", true, 201, true},
      {"blanks alone", "   ", true, 1, true},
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
    EXPECT_EQ(frame::LAST_LINE_BLANK(c.text), c.blank);
    EXPECT_EQ(frame::LAST_LINE_NUMBER(c.text), c.line);
    model::FileSource f(dir.write("list.txt", c.text));
    ASSERT_TRUE(f.is_open());
    // The reader's place is kept.
    f.get();
    const uint64_t at = f.pos();
    EXPECT_EQ(frame::LAST_LINE_OPEN(f), c.open);
    EXPECT_EQ(frame::LAST_LINE_BLANK(f), c.blank);
    EXPECT_EQ(frame::LAST_LINE_NUMBER(f), c.line);
    EXPECT_EQ(f.pos(), at);
    model::MemorySource m(c.text);
    EXPECT_EQ(frame::LAST_LINE_OPEN(m), c.open);
    EXPECT_EQ(frame::LAST_LINE_BLANK(m), c.blank);
    EXPECT_EQ(frame::LAST_LINE_NUMBER(m), c.line);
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
