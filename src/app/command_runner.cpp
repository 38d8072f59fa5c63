// The command runner (see command_runner.h).
#include "app/command_runner.h"

#include <QCoreApplication>
#include <QThread>
#include <exception>

#include "model/konstanten.h"
#include "model/ui_port.h"

namespace app {

bool CommandRunner::run(const std::function<void()>& cmd) {
  if (running_) return false;
  running_ = true;
  level_ = QThread::currentThread()->loopLevel();
  model::BreakFlag = false;
  model::CANCEL_REQUESTED = false;
  End end = End::Normal;
  std::string failure;
  try {
    cmd();
  } catch (const model::Cancelled&) {
    end = End::Cancelled;
  } catch (const std::exception& e) {
    end = End::Failed;
    failure = e.what();
  } catch (...) {
    end = End::Failed;
    failure = "unknown error";
  }
  // The input that came during the command, while it still counts as
  // running: a second command or a drop is ignored, a cancel key not asked.
  finishing_ = true;
  try {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  } catch (...) {
  }
  finishing_ = false;
  running_ = false;
  model::CANCEL_REQUESTED = false;
  last_end_ = end;
  if (end == End::Cancelled) model::ui().status(0, CANCELLED_TEXT);
  if (end == End::Failed) {
    if (on_failure)
      on_failure(failure);
    else
      model::ui().ask(model::MsgKind::Error, failure, "Error");
  }
  if (on_finished) on_finished();
  return true;
}

}  // namespace app
