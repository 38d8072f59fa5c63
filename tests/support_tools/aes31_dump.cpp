// The AES31 reader in the session_dump program: "aes31 FILE..." loads the
// first file and imports the others, "--import aes31 FILE" imports,
// "--save aes31 OUT" saves.
#include <string>
#include <vector>

#include "formats/edl/aes31_read.h"
#include "support/session_dump.h"

// Save > AES31 (aes31_save_dump.cpp).
bool SaveAes31ForDump(const std::string& out);

namespace {

const testing_support::DumpRegistration kAes31{testing_support::DumpFormat{
    "aes31",
    [](const std::vector<std::string>& files) {
      if (files.empty() || edl::LOAD_AES31(files.front()) != frame::Outcome::Done) return false;
      for (std::size_t i = 1; i < files.size(); ++i)
        if (edl::IMPORT_AES31(files[i]) != frame::Outcome::Done) return false;
      return true;
    },
    [](const std::string& file) { return edl::IMPORT_AES31(file) == frame::Outcome::Done; },
    SaveAes31ForDump}};

}  // namespace
