// The Nuendo XML writer in the session_dump program: "--save nuendo OUT" is
// Save > Nuendo XML track archive with OUT chosen in the save dialog.
#include <string>

#include "formats/nuendo/xml_save.h"
#include "support_tools/dump_dialogs.h"

bool SaveNuendoForDump(const std::string& out) {
  testing_support::DumpDialogs d;
  d.save_file = out;
  return nuendo::SAVE_NUENDO_XML() == frame::Outcome::Done;
}
