// Fuzz target of the AES31 ADL reader: the bytes are loaded as a session,
// then imported into it. Media paths named by the input are only looked
// at; the header reader opens regular files alone.
#include <cstddef>
#include <cstdint>

#include "formats/edl/aes31_read.h"
#include "model/byte_source.h"
#include "model/konstanten.h"
#include "model/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool once = [] {
    model::DUMMYST = "/nonexistent/DUMMY.WAV";
    return true;
  }();
  (void)once;
  model::RESET_VARIABLEN();
  model::READ_NUENDO_MARKER = true;
  model::PREFIX_IMPORT = true;
  {
    model::MemorySource src(data, size);
    edl::READ_AES31(src, false);
  }
  {
    model::PREIMPORT_AUDIODATEIANZAHL = model::AUDIODATEIANZAHL;
    model::PREIMPORT_TRACKANZAHL = model::TRACKANZAHL;
    model::IMPORT = 1;
    model::MemorySource src(data, size);
    edl::READ_AES31(src, true);
  }
  model::RESET_VARIABLEN();
  model::LOGMESSAGES.clear();
  return 0;
}
