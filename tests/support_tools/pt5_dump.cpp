// The Pro Tools 5 session in the session_dump program: "pt5 FILE" is
// Open > Pro Tools 5 session with FILE taken as the dropped file (no open
// dialog; the options dialog is answered by the dump's port). The rates
// come from the file, so --rate and --fps are refused.
#include <string>
#include <vector>

#include "formats/protools/pt5_read.h"
#include "support/session_dump.h"

namespace {

const bool kRates = [] {
  testing_support::RegisterDumpRatesFromFile("pt5");
  return true;
}();

const testing_support::DumpRegistration kPt5{testing_support::DumpFormat{
    "pt5",
    [](const std::vector<std::string>& files) {
      return !files.empty() && protools::LOAD_PT5(files.front()) == edl::Outcome::Done;
    },
    nullptr, nullptr}};

}  // namespace
