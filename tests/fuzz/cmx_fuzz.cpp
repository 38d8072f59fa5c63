// Fuzz target of the CMX EDL reader: the bytes are loaded as a session at
// 48000 Hz and 25 fps (held whole), then imported into it with an offset
// (read in blocks of 1 to 61 bytes, so that lines lie across their ends).
// Media paths named by the input are only looked at; nothing is searched
// on disk.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/edl/cmx_read.h"
#include "model/byte_source.h"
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
  model::MemorySource source(text);
  const std::size_t block = edl::SET_CMX_READ_BLOCK(1 + size % 61);
  edl::READ_CMX(source, true);
  edl::SET_CMX_READ_BLOCK(block);
  model::RESET_VARIABLEN();
  model::LOGMESSAGES.clear();
  return 0;
}
