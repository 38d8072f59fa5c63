// The Samplitude EDL writer in the session_dump program: "--save
// samplitude OUT" is Save > Sequoia/Samplitude EDL with OUT chosen in the
// save dialog (version 1.5 with --set SaveAsVersion15=1).
#include <string>

#include "formats/edl/samplitude_write.h"
#include "support_tools/dump_dialogs.h"

bool SaveSamplitudeForDump(const std::string& out) {
  testing_support::DumpDialogs d;
  d.save_file = out;
  return edl::SAVE_SAMPLITUDE_EDL() == frame::Outcome::Done;
}
