// The one way core code reaches the window: status panels, progress bar,
// event pumping, message boxes and questions, and the window-side steps of
// the session reset. The application implements it with Qt; tests script it.
// Without an installed port a silent one answers every question with its
// default button.
#pragma once

#include <exception>
#include <string>

namespace model {

// The six kinds of message box the commands use.
enum class MsgKind {
  QuestionNoDefault,   // Yes/No, No is the default button
  QuestionYesDefault,  // Yes/No, Yes is the default button
  Notice,              // one OK button
  OkCancelCancelDefault,
  OkCancelOkDefault,
  Error,               // one OK button, stop icon
};

enum class Answer { Yes, No, Ok, Cancel };

// The default button of a box, the answer of a port that asks nobody.
Answer default_answer(MsgKind kind);

// Thrown by the core when a requested cancel reaches a point where it
// applies. The command runner at the UI boundary catches it; it never
// crosses a Qt frame.
class Cancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "FileStream Error"; }
};

class UiPort {
 public:
  virtual ~UiPort() = default;

  // Status bar: panel 0 the current step, panel 2 the outcome. Panel -1 is
  // the bar's simple text.
  virtual void status(int panel, const std::string& text) {}
  // Progress bar position, 0 to 100.
  virtual void progress(int percent) {}
  // Lets pending events run once. Returns whether a cancel requested now
  // would apply at this point (false inside a modal window of the command).
  virtual bool pump() { return true; }
  // A modal message box; returns the button pressed.
  virtual Answer ask(MsgKind kind, const std::string& text, const std::string& caption) {
    return default_answer(kind);
  }
  // The shared open dialog with a title, a filter ("name\0pattern\0"), an
  // initial folder and file name. True and the chosen path after OK; a port
  // that asks nobody cancels.
  virtual bool open_file(const std::string& title, const std::string& filter,
                         const std::string& folder, const std::string& name,
                         std::string& chosen) {
    return false;
  }
  // The window-side steps of a session reset: clear the time fields, the
  // log text and the options dialog's per-session boxes, switch to the
  // simple face. Called by RESET_VARIABLEN.
  virtual void session_reset() {}
  // Adds text to the log window's text (the window shows it; it is not a
  // collected message).
  virtual void log_text(const std::string& text) {}
};

// The installed port (a silent default when none is installed).
UiPort& ui();
// Installs a port; nullptr installs the silent default again. The caller
// keeps ownership.
void set_ui(UiPort* port);

// Lets pending events run; throws Cancelled when a cancel was requested and
// applies here.
void PUMP();

// Shows text in status panel 0 (or the given panel) and lets events run.
void STATUS(const std::string& text, int panel = 0);

}  // namespace model
