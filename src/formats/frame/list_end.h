// Where a line list ends, for the readers of lists that have no end mark of
// their own (CMX, Samplitude and Vegas EDLs): whether its last line lacks
// its line end, and the number of the line it ends in, for the one message
// a reader collects when its list ends early. Most programs write their
// lists without a line end after the last line: a last line without it is
// no cut by itself; a reader tells a cut where the line stops inside a
// record (a row with fewer values than it holds, an edit without its
// record times). Touches no globals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/byte_source.h"

namespace frame {

// Whether the text's last line has no line end (LF, CR LF or a lone CR).
// Blanks, TABs and control bytes after the last line end are no line: a
// list that ends in them is not open (no value begins there).
bool LAST_LINE_OPEN(std::string_view text);
// The same for the whole input of a source; its position is kept.
bool LAST_LINE_OPEN(model::ByteSource& s);

// The number (from 1) of the line the list ends in: the line of its last
// byte that is no line end (blanks after the last line end name the line
// they begin, where a cut in a row's indent stops). Reads the whole input
// (a source keeps its position), so it is asked only when a reader tells a
// list cut short.
uint64_t LAST_LINE_NUMBER(std::string_view text);
uint64_t LAST_LINE_NUMBER(model::ByteSource& s);

// The message of a list that ends early: the line it ends in, whether that
// line lacks its line end, and inside what it ends ("" when only the line
// end is missing), as CUT_FILE_TEXT words it.
std::string CUT_LIST_TEXT(uint64_t line, bool open_line, std::string_view inside);

// The line (from 1) of a token a reader has just read, for a message that
// names it: the line of the last byte before `end` (the source's position
// after the token) that is no blank, TAB, line end or control byte. It
// counts on from where it was last asked, so a reader that asks along its
// input reads each byte once more at most; a place before that counts
// from the start again. The source keeps its position.
class LineCounter {
 public:
  uint64_t line_before(model::ByteSource& s, uint64_t end);

 private:
  uint64_t at_ = 0;       // counted up to here
  uint64_t ends_ = 0;     // line ends before at_
  uint64_t content_ = 0;  // line ends before the last byte of a token
  bool cr_before_ = false;
};

}  // namespace frame
