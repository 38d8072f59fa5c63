// The session log file and the log window's text (see session_log.h).
#include "app/core/session_log.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#include "model/io_result.h"
#include "model/konstanten.h"

namespace app {

using namespace model;

namespace {

const std::string kRule49(49, '-');
const std::string kRule17(17, '-');

std::FILE* g_logfile = nullptr;
LogState g_state = LogState::None;

// Splits at CR LF, lone LF or lone CR, each break ending one line: "a\r\nb\n" gives {"a","b"} and
// "a\n\nb" gives {"a","","b"}.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  size_t i = 0;
  bool open = false;  // a line has begun and is not yet ended
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      out.push_back(cur);
      cur.clear();
      open = false;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur += c;
      open = true;
    }
    ++i;
  }
  // Only an unfinished last line is pushed here, so a trailing break adds no empty line and ""
  // gives no lines at all.
  if (open) out.push_back(cur);
  return out;
}

std::string file_name_part(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string messages_text() {
  std::string t;
  for (const std::string& m : LOGMESSAGES) t += m + "\n";
  return t;
}

void close_file() {
  if (g_logfile) std::fclose(g_logfile);
  g_logfile = nullptr;
}

// Writes text, unchecked: the feet do not report file errors.
void put(std::FILE* f, const std::string& text) {
  if (f) std::fwrite(text.data(), 1, text.size(), f);
}

// strftime returns 0 when the text does not fit in buf, which makes the result an empty string.
std::string time_text(const char* fmt) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[64];
  const size_t n = std::strftime(buf, sizeof buf, fmt, &tm);
  return std::string(buf, n);
}

}  // namespace

const char* const LOG_FOOT = "\n-----------------\nend of logfile.\n";

// ---- the window's text ------------------------------------------------------

LogBuffer::LogBuffer() : lines_{"LogText"} {}

void LogBuffer::tell(Change c, std::size_t first) {
  if (listener_) listener_(c, first);
}

void LogBuffer::add(const std::string& text) {
  // first is the index of the first new line, which the listener receives with Appended.
  const std::size_t first = lines_.size();
  std::vector<std::string> more = split_lines(text);
  // Adding an empty text still adds one empty line, as a list of lines does.
  if (more.empty()) more.emplace_back();
  for (auto& l : more) lines_.push_back(std::move(l));
  tell(Change::Appended, first);
}

void LogBuffer::replace_last(const std::string& line) {
  if (lines_.empty()) {
    add(line);
    return;
  }
  lines_.back() = line;
  tell(Change::ReplacedLast, lines_.size() - 1);
}

void LogBuffer::set_text(const std::string& text) {
  lines_ = split_lines(text);
  tell(Change::Reset, 0);
}

void LogBuffer::clear() {
  lines_.clear();
  tell(Change::Reset, 0);
}

std::string LogBuffer::text() const {
  std::string t;
  for (const std::string& l : lines_) t += l + "\n";
  return t;
}

LogBuffer& LOGTEXT() {
  static LogBuffer buffer;
  return buffer;
}

// ---- the session log file ------------------------------------------------------

LogState SESSION_LOG_STATE() { return g_state; }

// TEMPDIR is joined without a separator: with TEMPDIR "/t/" and QUELLDATEINAME "/x/a.edl" the log
// is "/t/a.edl.log".
std::string SESSION_LOG_NAME() { return TEMPDIR + file_name_part(QUELLDATEINAME) + ".log"; }

std::string LOG_DATE_TEXT() { return time_text("%Y-%m-%d"); }
std::string LOG_TIME_TEXT() { return time_text("%H:%M:%S"); }

void CreateLogHead() {
  // An earlier failure must not block the writes below.
  CODE = IORESULT();

  LogBuffer& memo = LOGTEXT();
  memo.add(kRule49);
  memo.add("Quarvelintor Version " + std::to_string(V1) + "." + std::to_string(V2) + "." +
           std::to_string(V3) + "." + std::to_string(V4));
  memo.add("System: " + LOCAL_WINDOWS);
  memo.add(LOG_DATE_TEXT() + "  ");
  memo.add(LOG_TIME_TEXT() + "  ");
  memo.add(kRule49);
  memo.add("logfile for file: " + QUELLDATEINAME);
  memo.add(SOURCEEDLNAME);
  memo.add(EDL_VERSION);
  memo.add(kRule49);
  memo.add(MOUNTEDDRIVESONSTART + "\r\n");

  // Without a loaded file only the window's text gets the head and no log file is opened.
  if (QUELLDATEINAME.empty()) return;
  // The previous session's log stays as written: every line was flushed.
  close_file();
  // The state goes to None before the open, so a failed open leaves None, with CODE holding errno,
  // or EIO when errno is 0.
  g_state = LogState::None;
  g_logfile = std::fopen(SESSION_LOG_NAME().c_str(), "wb");
  CODE = g_logfile ? 0 : (errno != 0 ? errno : EIO);
  if (!g_logfile) return;
  g_state = LogState::Open;
  // The whole window text is written, not only the head, so lines added before this head also
  // reach the new file.
  put(g_logfile, memo.text());
  std::fflush(g_logfile);
}

void LogTextLines(const std::string& line) {
  // The line reaches the window before the open check, so it is shown even when the write then
  // throws.
  LOGTEXT().add(line);
  if (!g_logfile) throw IoError(EBADF, "the session log is not open");
  const std::string out = line + "\n";
  // A short write and a failed flush both throw, with errno or EIO as the code.
  if (std::fwrite(out.data(), 1, out.size(), g_logfile) != out.size() || std::fflush(g_logfile) != 0) {
    const int e = errno != 0 ? errno : EIO;
    throw IoError(e, "writing the session log failed");
  }
}

void CreateLogFood() {
  const std::string msgs = messages_text();
  // The messages reach the window even with no log file open; the file part is then skipped and
  // the state stays as it was.
  for (const std::string& m : LOGMESSAGES) LOGTEXT().add(m);
  if (g_logfile) {
    put(g_logfile, msgs);
    put(g_logfile, LOG_FOOT);
    std::fflush(g_logfile);
    close_file();
    g_state = LogState::Closed;
  }
  LOGMESSAGES.clear();
}

void AppendLogMessages() {
  const std::string msgs = messages_text();
  // An open log is closed first so that its buffered data is on disk before the file is reopened
  // for appending.
  close_file();
  if (!QUELLDATEINAME.empty()) {
    // Appending needs the log the head made; a missing one is not made here.
    std::FILE* f = std::fopen(SESSION_LOG_NAME().c_str(), "r+b");
    CODE = f ? 0 : (errno != 0 ? errno : EIO);
    // A failed seek to the end closes the file and sets CODE to EIO, so nothing is written at the
    // file's start.
    if (f && std::fseek(f, 0, SEEK_END) != 0) {
      std::fclose(f);
      f = nullptr;
      CODE = EIO;
    }
    if (f) {
      put(f, "\n");
      put(f, LOGTEXT().text());
      put(f, msgs);
      put(f, LOG_FOOT);
      std::fclose(f);
      g_state = LogState::Closed;
    }
  }
  // The messages are added to the window only after the write, so the window text written above
  // does not already hold them.
  for (const std::string& m : LOGMESSAGES) LOGTEXT().add(m);
  LOGMESSAGES.clear();
}

bool LOAD_LOG_FOR_SHOW(std::string& error) {
  // The window is emptied before any check, so a failed read leaves it empty.
  LOGTEXT().clear();
  if (QUELLDATEINAME.empty()) return true;
  const std::string name = SESSION_LOG_NAME();
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    error = "Unable to open file \"" + name + "\"";
    return false;
  }
  std::ostringstream buf;
  buf << in.rdbuf();
  LOGTEXT().set_text(buf.str());
  return true;
}

void CLOSE_SESSION_LOG() {
  if (g_logfile) {
    close_file();
    g_state = LogState::Closed;
  }
}

}  // namespace app
