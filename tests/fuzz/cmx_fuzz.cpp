// Fuzz target of the CMX EDL reader: the bytes are loaded as a session at
// 48000 Hz and 25 fps, then imported into it with an offset. Media paths
// named by the input are only looked at; nothing is searched on disk.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/edl/cmx_read.h"
#include "model/konstanten.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool once = [] {
    model::DUMMYST = "/nonexistent/DUMMY.WAV";
    return true;
  }();
  (void)once;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  model::RESET_VARIABLEN();
  model::QUELLDATEINAME.clear();
  model::CMX_SET_USESOURCETABLE = true;
  model::CMX_SET_AUDIOCLIP = (size & 1) != 0;
  model::SAMPLERATE = 48000;
  model::FRAMERATE = 25;
  edl::READ_CMX(text, false);
  model::PREIMPORT_AUDIODATEIANZAHL = model::AUDIODATEIANZAHL;
  model::PREIMPORT_TRACKANZAHL = model::TRACKANZAHL;
  model::IMPORT = 1;
  model::OFFSET = 3600 * 48000;
  edl::READ_CMX(text, true);
  model::RESET_VARIABLEN();
  model::LOGMESSAGES.clear();
  return 0;
}
