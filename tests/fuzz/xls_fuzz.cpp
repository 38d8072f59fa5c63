// Fuzz target of the xls cue list reader at 48000 Hz and 25 fps: any bytes
// read as cue records. Media header reads go to a file layer that finds no
// file.
#include <cstddef>
#include <cstdint>

#include "formats/edl/xls_read.h"
#include "model/byte_source.h"
#include "model/konstanten.h"
#include "model/media_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static model::MemoryMediaFiles no_files;
  static const bool once = [] {
    model::DUMMYST = "/nonexistent/DUMMY.WAV";
    model::set_media_files(&no_files);
    return true;
  }();
  (void)once;
  model::RESET_VARIABLEN();
  model::SAMPLERATE = 48000;
  model::FRAMERATE = 25;
  model::MemorySource src(data, size);
  edl::EDICUE_XLS_LESEN(src);
  model::RESET_VARIABLEN();
  model::LOGMESSAGES.clear();
  return 0;
}
