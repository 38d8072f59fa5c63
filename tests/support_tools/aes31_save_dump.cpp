// The AES31 writer in the session_dump program: "--save aes31 OUT" is
// Save > AES31 with OUT chosen in the save dialog.
#include <string>

#include "formats/edl/aes31_write.h"
#include "support_tools/dump_dialogs.h"

bool SaveAes31ForDump(const std::string& out) {
  testing_support::DumpDialogs d;
  d.save_file = out;
  return edl::SAVE_AES31() == frame::Outcome::Done;
}
