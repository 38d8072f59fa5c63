// Fuzz target of the Pro Tools 5 session reader: the bytes are read as a
// whole session file into a reset session. Media header reads go to a file
// layer that finds no file; the UI port is the silent default.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/protools/pt5_read.h"
#include "model/konstanten.h"
#include "model/media_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static model::MemoryMediaFiles no_files;
  static const bool once = [] {
    model::set_media_files(&no_files);
    model::DUMMYST = "/nonexistent/DUMMY.WAV";
    return true;
  }();
  (void)once;
  model::RESET_VARIABLEN();
  protools::READ_PT5(std::string_view(reinterpret_cast<const char*>(data), size));
  model::RESET_VARIABLEN();
  model::LOGMESSAGES.clear();
  return 0;
}
