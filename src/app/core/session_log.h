// The session log and the log window's text.
//
// LOGTEXT() is the text the log window shows: the running copy of what the
// session log routines write, plus display-only lines some readers add.
// The session log file is TEMPDIR + the file-name part of QUELLDATEINAME +
// ".log"; it is open from CreateLogHead until a foot closes it
// (CreateLogFood, AppendLogMessages) or the next head replaces it. Every
// line written is flushed at once, so the file can be read back while it
// is open. Text exports use file objects of their own.
//
// Reads QUELLDATEINAME, SOURCEEDLNAME, EDL_VERSION, LOCAL_WINDOWS, V1..V4,
// MOUNTEDDRIVESONSTART and TEMPDIR; empties LOGMESSAGES when a foot writes
// it out; sets CODE from the log file's open.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace app {

class LogBuffer {
 public:
  enum class Change { Reset, Appended, ReplacedLast };
  // Told after every change: Reset (all lines new), Appended (lines from
  // first on are new) or ReplacedLast.
  using Listener = std::function<void(Change, std::size_t first)>;

  LogBuffer();

  // Adds text as lines: split at its line breaks (CR LF, LF or CR); a line
  // break at the very end adds no empty line.
  void add(const std::string& text);
  // The same for lines that stand in the window only and never reach the
  // session log file (progress verdicts of some readers).
  void add_display(const std::string& text) { add(text); }
  // Replaces the last line (adds one when the text is empty).
  void replace_last(const std::string& line);
  // Replaces the whole text.
  void set_text(const std::string& text);
  void clear();

  // The lines, each ended by LF.
  std::string text() const;
  const std::vector<std::string>& lines() const { return lines_; }

  void set_listener(Listener l) { listener_ = std::move(l); }

 private:
  void tell(Change c, std::size_t first);
  std::vector<std::string> lines_;
  Listener listener_;
};

// The log window's text; starts as "LogText".
LogBuffer& LOGTEXT();

enum class LogState { None, Open, Closed };

// Where the session log file is (none, open with its head, closed by a foot).
LogState SESSION_LOG_STATE();

// TEMPDIR + the file-name part of QUELLDATEINAME + ".log".
std::string SESSION_LOG_NAME();

// Adds the head to the window's text and, with a loaded file, starts the
// session log file anew with the whole text. A log file that cannot be made
// leaves CODE set and is otherwise silent.
void CreateLogHead();

// Adds line to the window's text and writes it as one line to the session
// log, flushed. Throws model::IoError when no session log is open or the
// write fails; the calling reader reports it.
void LogTextLines(const std::string& line);

// Adds the collected messages to the window's text, writes them and the
// foot to the session log (when one is open) and closes it; empties
// LOGMESSAGES. File errors are not reported.
void CreateLogFood();

// Appends an empty line, the window's whole text, the collected messages
// and the foot to the session log of QUELLDATEINAME; adds the messages to
// the window's text and empties LOGMESSAGES. File errors are not reported.
void AppendLogMessages();

// The text of the foot: an empty line, 17 hyphens, "end of logfile.".
extern const char* const LOG_FOOT;

// Before the log window shows: the window's text becomes the session log
// file as it is on disk (empty with no file loaded). Returns false and
// sets error when the file of a loaded session cannot be read.
bool LOAD_LOG_FOR_SHOW(std::string& error);

// Closes the session log file (a command that is done with it, and the
// program's end).
void CLOSE_SESSION_LOG();

// The date and time texts of the head (lines 4 and 5, without the blanks).
std::string LOG_DATE_TEXT();
std::string LOG_TIME_TEXT();

}  // namespace app
