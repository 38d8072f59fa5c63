// The xls cue list reader in the session_dump program: "xls FILE" is Open >
// xls files, the rate chooser answering with --rate/--fps or 48000/25.
#include <string>
#include <vector>

#include "formats/edl/xls_read.h"
#include "support/session_dump.h"

namespace {

const testing_support::DumpRegistration kXls{testing_support::DumpFormat{
    "xls",
    [](const std::vector<std::string>& files) {
      return files.size() == 1 && edl::LOAD_XLS(files.front()) == frame::Outcome::Done;
    },
    nullptr, nullptr}};

}  // namespace
