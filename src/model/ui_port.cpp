/*
 * Keeps the installed window port behind a pointer that falls back to a silent port. It maps each
 * message kind to its default button, and builds the pump, status and progress helpers on that
 * port. A pending cancel becomes a Cancelled exception only where the port's pump says it applies.
 */
#include "model/ui_port.h"

#include <algorithm>

#include "model/konstanten.h"

namespace model {

namespace {
UiPort g_silent;
UiPort* g_port = &g_silent;
}  // namespace

Answer default_answer(MsgKind kind) {
  switch (kind) {
    case MsgKind::QuestionNoDefault: return Answer::No;
    case MsgKind::QuestionYesDefault: return Answer::Yes;
    case MsgKind::Notice: return Answer::Ok;
    case MsgKind::OkCancelCancelDefault: return Answer::Cancel;
    case MsgKind::OkCancelOkDefault: return Answer::Ok;
    case MsgKind::Error: return Answer::Ok;
    case MsgKind::Warning: return Answer::Ok;
    case MsgKind::WarningQuestion: return Answer::No;
  }
  return Answer::Ok;
}

UiPort& ui() { return *g_port; }

void set_ui(UiPort* port) { g_port = port ? port : &g_silent; }

void PUMP() {
  const bool applies = ui().pump();
  if (applies && CANCEL_REQUESTED) {
    // The request is cleared before the throw, so the next pump after the caught cancel does not
    // throw again.
    CANCEL_REQUESTED = false;
    throw Cancelled();
  }
}

void STATUS(const std::string& text, int panel) {
  ui().status(panel, text);
  PUMP();
}

int PROGRESS_PERCENT(int64_t n, int64_t total) {
  if (total <= 0) return 100;
  // Example: n 3 of total 4 gives 75; an n past total gives more than 100 and is clamped to 100.
  const int64_t p = n * 100 / total;
  return static_cast<int>(std::clamp<int64_t>(p, 0, 100));
}

}  // namespace model
