// The CMX writer in the session_dump program: "--save cmx OUT" is Save >
// CMX EDL with OUT chosen in the save dialog.
#include <string>

#include "formats/edl/cmx_write.h"
#include "support_tools/dump_dialogs.h"

bool SaveCmxForDump(const std::string& out) {
  testing_support::DumpDialogs d;
  d.save_file = out;
  return edl::SAVE_CMX() == frame::Outcome::Done;
}
