// The Samplitude EDL reader in the session_dump program: "samplitude FILE"
// is Open > Sequoia/Samplitude EDL (the frame-rate chooser answers OK with
// 25 fps, or with --fps 24, 30 or 50; the sample rate comes from the file,
// so --rate is refused); "--import samplitude FILE" is the Import command
// (no chooser); "--save samplitude OUT" is the Save command.
#include <iostream>
#include <string>
#include <vector>

#include "formats/edl/samplitude_read.h"
#include "support/session_dump.h"
#include "support_tools/dump_dialogs.h"

// Save > Sequoia/Samplitude EDL (samplitude_save_dump.cpp).
bool SaveSamplitudeForDump(const std::string& out);

namespace {

bool frame_rate_answer(testing_support::DumpDialogs& d) {
  const testing_support::DumpRates& asked = testing_support::DumpRequestedRates();
  if (asked.rate >= 0) {
    std::cerr << "session_dump: the Samplitude EDL takes its sample rate from the file; --rate is not asked\n";
    return false;
  }
  if (asked.fps >= 0) {
    if (asked.fps != 24 && asked.fps != 25 && asked.fps != 30 && asked.fps != 50) {
      std::cerr << "session_dump: the frame-rate chooser offers no " << asked.fps << " fps\n";
      return false;
    }
    d.framerate = asked.fps;
  }
  return true;
}

const testing_support::DumpRegistration kSamplitude{testing_support::DumpFormat{
    "samplitude",
    [](const std::vector<std::string>& files) {
      if (files.size() != 1) {
        std::cerr << "session_dump: samplitude opens one file\n";
        return false;
      }
      testing_support::DumpDialogs d;
      if (!frame_rate_answer(d)) return false;
      return edl::LOAD_SAMPLITUDE_EDL(files.front()) == frame::Outcome::Done;
    },
    [](const std::string& file) { return edl::IMPORT_SAMPLITUDE_EDL(file) == frame::Outcome::Done; },
    SaveSamplitudeForDump}};

}  // namespace
