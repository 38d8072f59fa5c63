// Fuzz target of the Nuendo XML reader: the bytes are read as a track
// archive into a fresh session. Media header reads go to a file layer that
// finds no file; questions get their default answer.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/nuendo/xml_read.h"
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
  model::LOGMESSAGES.clear();
  nuendo::READ_NUENDO_XML(std::string_view(reinterpret_cast<const char*>(data), size));
  model::RESET_VARIABLEN();
  model::LOGMESSAGES.clear();
  return 0;
}
