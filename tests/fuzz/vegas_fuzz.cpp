// Fuzz target of the Vegas EDL reader at 48000 Hz: any bytes read as the
// header line and rows. Media paths named by the input are only looked
// at; nothing is searched on disk.
#include <cstddef>
#include <cstdint>

#include "formats/edl/vegas.h"
#include "model/byte_source.h"
#include "model/konstanten.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool once = [] {
    model::DUMMYST = "/nonexistent/DUMMY.WAV";
    return true;
  }();
  (void)once;
  model::RESET_VARIABLEN();
  model::SAMPLERATE = 48000;
  model::FRAMERATE = 25;
  model::MemorySource src(data, size);
  edl::READ_VEGAS(src);
  model::RESET_VARIABLEN();
  model::LOGMESSAGES.clear();
  return 0;
}
