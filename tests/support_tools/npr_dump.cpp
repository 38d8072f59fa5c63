// The marker import from Nuendo project files in the session_dump program:
// "npr FILE" is Open > marker from a Nuendo project with FILE taken as the
// dropped file (no open dialog; the options dialog and the questions are
// answered by the dump's port). The rates come from the project, so --rate
// and --fps are refused.
#include <string>
#include <vector>

#include "formats/nuendo/npr_read.h"
#include "support/session_dump.h"

namespace {

const bool kFlags = [] {
  testing_support::RegisterDumpRatesFromFile("npr");
  return true;
}();

const testing_support::DumpRegistration kNpr{testing_support::DumpFormat{
    "npr",
    [](const std::vector<std::string>& files) {
      return !files.empty() && nuendo::LOAD_NUENDO_MARKER(files.front()) == frame::Outcome::Done;
    },
    nullptr, nullptr, nullptr}};

}  // namespace
