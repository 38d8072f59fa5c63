// The "media" entry of session_dump: `session_dump media FILE...` registers
// the files as a reader's source table does (AUDIODATEI_NEU on the
// session's file list, numbered in order) and the dump shows their file
// records with every header field.
#include <filesystem>

#include "model/konstanten.h"
#include "model/media_files.h"
#include "model/registry.h"
#include "support/session_dump.h"

namespace {

bool load_media(std::vector<std::string>& files) {
  // A name given on the command line is taken from the current folder,
  // asked for once (not once a file: that was half the time of a load of
  // ten thousand headers in the kernel). A name as given (an absolute one)
  // stays as it is: the record takes it over, without a copy.
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  if (!ec)
    for (std::string& f : files)
      if (!f.empty() && f[0] != '/') f = (here / f).string();
  // The files are asked of the system a batch at a time, each batch before
  // its first name is handed on.
  model::MediaReadAhead ahead;
  for (std::size_t i = 0; i < files.size(); ++i) {
    ahead.before(files, i);
    int64_t id = 0;
    uint8_t multichannel = 0;
    model::AUDIODATEI_NEU(model::ANFANG_DATEI_ZEIGER, std::move(files[i]), id, multichannel, 0, "", "AUDIO", 0);
  }
  return true;
}

const testing_support::DumpRegistration media_format(testing_support::DumpFormat{"media", load_media, {}, {}});

}  // namespace
