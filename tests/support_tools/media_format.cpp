// The "media" entry of session_dump: `session_dump media FILE...` registers
// the files as a reader's source table does (AUDIODATEI_NEU on the
// session's file list, numbered in order) and the dump shows their file
// records with every header field.
#include <filesystem>

#include "model/konstanten.h"
#include "model/registry.h"
#include "support/session_dump.h"

namespace {

bool load_media(std::vector<std::string>& files) {
  // A name given on the command line is taken from the current folder,
  // asked for once (not once a file: that was half the time of a load of
  // ten thousand headers in the kernel).
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  for (std::string& f : files) {
    // A name as given (an absolute one) is handed on: the record takes it
    // over, without a copy.
    const bool as_given = f.empty() || f[0] == '/' || ec;
    std::string path = as_given ? std::move(f) : (here / f).string();
    int64_t id = 0;
    uint8_t multichannel = 0;
    model::AUDIODATEI_NEU(model::ANFANG_DATEI_ZEIGER, std::move(path), id, multichannel, 0, "", "AUDIO", 0);
  }
  return true;
}

const testing_support::DumpRegistration media_format(testing_support::DumpFormat{"media", load_media, {}, {}});

}  // namespace
