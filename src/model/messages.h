// The message collector: problems found while reading, converting or
// writing are collected as lines for the session log and the log window.
// Hard errors of a command are shown at once through FEHLER.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "model/type_deklaration.h"

namespace model {

// Collects one line in LOGMESSAGES and ANFANG_FEHLERLISTE. A line that
// begins with "odd " is dropped; one that begins with "Loading: Resampling "
// sets RESAMPLING.
void FEHLERSAMMELN(const std::string& msg);

// Collects one line in ANFANG_FEHLERLISTE alone (the Save Log file), not
// among the log window's lines: the details a line of the window sums up.
void COLLECT_FOR_SAVE_LOG(const std::string& msg);

// Lines of the Save Log that the step which told them keeps in a compact
// form of its own (the overlaps of one track, by the hundred thousand: a
// record and a string each would cost hundreds of bytes a line), written
// out in full only where the Save Log is. Made in the session arena, so
// they live as long as the message list.
class FoldedLines {
 public:
  virtual ~FoldedLines() = default;
  // The number of lines.
  virtual std::size_t size() const = 0;
  // Each line in full, in order.
  virtual void each(const std::function<void(const std::string&)>& line) const = 0;
};

// Collects the lines in ANFANG_FEHLERLISTE alone, in one record that
// stands for them all in their place among the other lines.
void COLLECT_FOR_SAVE_LOG(const FoldedLines* lines);

// The Save Log lines of one record of ANFANG_FEHLERLISTE: its NAME, or the
// lines it stands for in full. Every reader of the list's texts goes
// through it.
void EACH_SAVE_LOG_LINE(const markerliste* m, const std::function<void(const std::string&)>& line);
// How many lines that is.
std::size_t SAVE_LOG_LINE_COUNT(const markerliste* m);

// "IO-Error Nr " and code, followed for a failure by ": " and the
// system's words for it ("IO-Error Nr 13: Permission denied").
std::string IO_ERROR_TEXT(int code);

// CODE := the last I/O result (cleared by reading it). With show set, or a
// failure while SEARCH is set, shows msg, CR LF and IO_ERROR_TEXT(CODE) in
// an error box and returns true; else returns whether the operation failed.
bool FEHLER(bool show, const std::string& msg);

// Forgets the cached tail of the message list (the reset calls it).
void FORGET_MESSAGE_TAIL();

// Number of lines in ANFANG_FEHLERLISTE, folded ones each (walks the list).
int MESSAGE_COUNT();

}  // namespace model
