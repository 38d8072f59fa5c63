// The Nuendo XML track archive in the session_dump program: "nuendo FILE"
// is Open > Nuendo XML track archive with FILE taken as the dropped file
// (no open dialog; the options dialog and questions are answered by the
// dump's port). The rates come from the document, so --rate and --fps are
// refused. "--save nuendo OUT" is Save > Nuendo XML track archive.
#include <string>
#include <vector>

#include "formats/nuendo/xml_read.h"
#include "support/session_dump.h"

bool SaveNuendoForDump(const std::string& out);

namespace {

const bool kFlags = [] {
  testing_support::RegisterDumpRatesFromFile("nuendo");
  return true;
}();

const testing_support::DumpRegistration kNuendo{testing_support::DumpFormat{
    "nuendo",
    [](const std::vector<std::string>& files) {
      return !files.empty() && nuendo::LOAD_NUENDO_XML(files.front()) == frame::Outcome::Done;
    },
    nullptr, SaveNuendoForDump, nullptr}};

}  // namespace
