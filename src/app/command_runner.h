// Runs the main window's commands. A command starts with BreakFlag and the
// cancel request cleared and the event loop level recorded, so the UI port
// can tell whether a cancel applies where the command pumps (only in the
// command's own loop level, never inside a modal window it opened). A
// cancelled command ends here; any other exception of a command is shown
// in an error box and the program goes on. When the command has left, the
// cancel request is cleared again, so an idle cancel never reaches the next
// command, and whoever waits for the end (a deferred close) is told.
// Before that, the input that came while the command ran and was not yet
// delivered (the command did not pump after it) is delivered as the
// command's own, with finishing() set: a cancel key pressed during a
// command is not asked about after it has ended.
//
// Writes BreakFlag and CANCEL_REQUESTED.
#pragma once

#include <functional>
#include <string>

namespace app {

class CommandRunner {
 public:
  // Runs cmd. Returns false when another command is still running (cmd
  // then does not run), true otherwise, however cmd ended.
  bool run(const std::function<void()>& cmd);

  bool running() const { return running_; }
  // The command has ended and the input that came during it is delivered.
  bool finishing() const { return finishing_; }
  // The event loop level the running command started at.
  int loop_level() const { return level_; }
  // How the last command ended.
  enum class End { None, Normal, Cancelled, Failed };
  End last_end() const { return last_end_; }

  // Told after each command has left (its state already cleared).
  std::function<void()> on_finished;
  // Shows what a failed command threw; without it an error box with the
  // message appears.
  std::function<void(const std::string&)> on_failure;

 private:
  bool running_ = false;
  bool finishing_ = false;
  int level_ = 0;
  End last_end_ = End::None;
};

// The text status panel 0 shows after a cancelled command.
inline constexpr const char* CANCELLED_TEXT = "Loading is breaking!";

}  // namespace app
