// The CMX reader in the session_dump program: "cmx A.edl B.edl" is one
// Open command with both files chosen (the first loaded, the others
// imported without dialogs); "--import cmx FILE" is Import > CMX EDL. The
// rate chooser answers with 48000 Hz and 25 fps, or with --rate/--fps when
// they name values it offers.
#include <iostream>
#include <string>
#include <vector>

#include "formats/edl/cmx_read.h"
#include "support/session_dump.h"
#include "support_tools/dump_dialogs.h"

bool SaveCmxForDump(const std::string& out);  // cmx_save_dump.cpp

namespace {

// The rates asked for on the command line, or the chooser's preset.
bool chooser_answer(testing_support::DumpDialogs& d) {
  const testing_support::DumpRates& asked = testing_support::DumpRequestedRates();
  if (asked.rate >= 0) d.samplerate = asked.rate;
  if (asked.fps >= 0) d.framerate = asked.fps;
  if (!testing_support::ChooserOffers(d.samplerate, d.framerate)) {
    std::cerr << "session_dump: the rate chooser offers no " << d.samplerate << " Hz / " << d.framerate
              << " fps\n";
    return false;
  }
  return true;
}

const testing_support::DumpRegistration kCmx{testing_support::DumpFormat{
    "cmx",
    [](const std::vector<std::string>& files) {
      testing_support::DumpDialogs d;
      if (!chooser_answer(d)) return false;
      d.open_files = files;
      return edl::LOAD_CMX() == frame::Outcome::Done;
    },
    [](const std::string& file) {
      testing_support::DumpDialogs d;
      if (!chooser_answer(d)) return false;
      return edl::IMPORT_CMX(file) == frame::Outcome::Done;
    },
    SaveCmxForDump}};

}  // namespace
