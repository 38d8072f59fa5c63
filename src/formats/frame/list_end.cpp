#include "formats/frame/list_end.h"

#include <algorithm>
#include <vector>

#include "formats/frame/frame_text.h"

namespace frame {

namespace {

bool line_end(char c) { return c == '\n' || c == '\r'; }

// A byte that makes no line of its own after the last line end: a blank,
// a TAB or a control byte (a DOS end-of-file mark, a NUL of padding). A
// list followed by blanks is whole: no value begins in them.
bool no_line(char c) { return !line_end(c) && (c == ' ' || static_cast<unsigned char>(c) < 32); }

// Looks at the bytes before `at`, last first: 1 when the list's last line
// is open, 0 when it ends, -1 when these bytes hold only bytes of no line.
int tail_state(std::string_view bytes) {
  for (std::size_t i = bytes.size(); i > 0; --i) {
    const char c = bytes[i - 1];
    if (line_end(c)) return 0;
    if (!no_line(c)) return 1;
  }
  return -1;
}

// The line ends before `end`: LF, CR LF (counted once) and a lone CR. The
// CR of a CR LF parted by `end` from its LF is counted with the chunk
// before; `cr_before` tells the next chunk so.
uint64_t line_ends(std::string_view bytes, bool& cr_before) {
  uint64_t n = 0;
  for (const char c : bytes) {
    if (c == '\n') {
      if (!cr_before) ++n;
      cr_before = false;
    } else if (c == '\r') {
      ++n;
      cr_before = true;
    } else {
      cr_before = false;
    }
  }
  return n;
}

// The offset after the list's last byte that is no line end.
std::size_t content_end(std::string_view text) {
  std::size_t i = text.size();
  while (i > 0 && line_end(text[i - 1])) --i;
  return i;
}

// Runs f(chunk) over the source's bytes from `from` to `to` in chunks and
// puts the source back where it was.
template <typename F>
void over_bytes(model::ByteSource& s, uint64_t from, uint64_t to, F&& f) {
  const uint64_t kept = s.pos();
  if (!s.seek(from)) return;
  std::vector<char> chunk;
  chunk.reserve(64 * 1024);
  uint64_t at = from;
  while (at < to) {
    chunk.clear();
    while (at < to && chunk.size() < chunk.capacity()) {
      const int ch = s.get();
      if (ch < 0) {
        at = to;
        break;
      }
      chunk.push_back(static_cast<char>(ch));
      ++at;
    }
    if (!f(std::string_view(chunk.data(), chunk.size()))) break;
  }
  s.seek(kept);
}

// Runs state(block) over the source's blocks from its end backwards until
// one decides (a result that is not -1), and gives that result (-1 when
// none did): most lists decide in their last few bytes.
template <typename F>
int over_tail(model::ByteSource& s, F&& state_of) {
  constexpr uint64_t kBlock = 4096;
  int state = -1;
  for (uint64_t end = s.size(); end > 0 && state < 0;) {
    const uint64_t from = end > kBlock ? end - kBlock : 0;
    over_bytes(s, from, end, [&](std::string_view bytes) {
      state = state_of(bytes);
      return false;
    });
    end = from;
  }
  return state;
}

}  // namespace

bool LAST_LINE_OPEN(std::string_view text) { return tail_state(text) == 1; }

bool LAST_LINE_OPEN(model::ByteSource& s) {
  return over_tail(s, [](std::string_view bytes) { return tail_state(bytes); }) == 1;
}

uint64_t LAST_LINE_NUMBER(std::string_view text) {
  bool cr_before = false;
  return line_ends(text.substr(0, content_end(text)), cr_before) + 1;
}

uint64_t LAST_LINE_NUMBER(model::ByteSource& s) {
  // The line ends up to the last byte that is no line end: every line end
  // counts while it is followed by such a byte.
  uint64_t counted = 0, lines = 0;
  bool cr_before = false;
  over_bytes(s, 0, s.size(), [&](std::string_view bytes) {
    const std::size_t end = content_end(bytes);
    if (end > 0) {
      // What is counted up to here stands before a byte of a line.
      lines = counted + line_ends(bytes.substr(0, end), cr_before);
      counted = lines + line_ends(bytes.substr(end), cr_before);
    } else {
      counted += line_ends(bytes, cr_before);
    }
    return true;
  });
  return lines + 1;
}

std::string CUT_LIST_TEXT(uint64_t line, bool open_line, std::string_view inside) {
  std::string where = "line " + std::to_string(line);
  if (open_line) where += " without its line end";
  if (!inside.empty()) {
    where += ", ";
    where += inside;
  }
  return CUT_FILE_TEXT(where);
}

uint64_t LineCounter::line_before(model::ByteSource& s, uint64_t end) {
  if (end < at_) *this = LineCounter();
  over_bytes(s, at_, end, [&](std::string_view bytes) {
    for (const char c : bytes) {
      if (c == '\n') {
        if (!cr_before_) ++ends_;
        cr_before_ = false;
        continue;
      }
      cr_before_ = c == '\r';
      if (cr_before_) ++ends_;
      else if (c != ' ' && c != '\t' && static_cast<unsigned char>(c) >= 32) content_ = ends_;
    }
    return true;
  });
  at_ = end;
  return content_ + 1;
}

}  // namespace frame
