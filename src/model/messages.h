// The message collector: problems found while reading, converting or
// writing are collected as lines for the session log and the log window.
// Hard errors of a command are shown at once through FEHLER.
#pragma once

#include <string>

namespace model {

// Collects one line in LOGMESSAGES and ANFANG_FEHLERLISTE. A line that
// begins with "odd " is dropped; one that begins with "Loading: Resampling "
// sets RESAMPLING.
void FEHLERSAMMELN(const std::string& msg);

// Collects one line in ANFANG_FEHLERLISTE alone (the Save Log file), not
// among the log window's lines: the details a line of the window sums up.
void COLLECT_FOR_SAVE_LOG(const std::string& msg);

// "IO-Error Nr " and code, followed for a failure by ": " and the
// system's words for it ("IO-Error Nr 13: Permission denied").
std::string IO_ERROR_TEXT(int code);

// CODE := the last I/O result (cleared by reading it). With show set, or a
// failure while SEARCH is set, shows msg, CR LF and IO_ERROR_TEXT(CODE) in
// an error box and returns true; else returns whether the operation failed.
bool FEHLER(bool show, const std::string& msg);

// Forgets the cached tail of the message list (the reset calls it).
void FORGET_MESSAGE_TAIL();

// Number of lines in ANFANG_FEHLERLISTE (walks the list).
int MESSAGE_COUNT();

}  // namespace model
