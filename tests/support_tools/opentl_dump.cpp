// The OpenTL reader in the session_dump program: "opentl FILE.tl" loads the
// project (and imports further ones), "--import opentl FILE.tl" imports.
// The rates come from the project, so --rate and --fps are refused.
// "--save opentl OUT.tl" writes OUT.tl and "Track Files" beside it.
#include <iostream>
#include <string>
#include <vector>

#include "formats/edl/opentl_read.h"
#include "formats/edl/opentl_write.h"
#include "support/session_dump.h"

namespace {

bool rates_given() {
  const testing_support::DumpRates& r = testing_support::DumpRequestedRates();
  if (r.rate < 0 && r.fps < 0) return false;
  std::cerr << "opentl: the rates come from the project; --rate and --fps do not apply\n";
  return true;
}

const testing_support::DumpRegistration kOpenTl{testing_support::DumpFormat{
    "opentl",
    [](const std::vector<std::string>& files) {
      if (rates_given() || files.empty() || edl::LOAD_OPENTL(files.front()) != frame::Outcome::Done) return false;
      for (std::size_t i = 1; i < files.size(); ++i)
        if (edl::IMPORT_OPENTL(files[i]) != frame::Outcome::Done) return false;
      return true;
    },
    [](const std::string& file) { return !rates_given() && edl::IMPORT_OPENTL(file) == frame::Outcome::Done; },
    [](const std::string& out) {
      testing_support::DumpSaveTarget() = out;
      const bool done = edl::SAVE_OPENTL() == frame::Outcome::Done;
      testing_support::DumpSaveTarget().clear();
      return done;
    }}};

}  // namespace
