// Fuzz target of the OpenTL reader, the project file: the bytes are loaded
// as a project, then imported into it. The track files it names are not
// read; "show file: " answers Cancel (no window), and media headers are
// only looked for.
#include <cstddef>
#include <cstdint>

#include "formats/edl/opentl_read.h"
#include "model/byte_source.h"
#include "model/konstanten.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool once = [] {
    model::DUMMYST = "/nonexistent/DUMMY.WAV";
    return true;
  }();
  (void)once;
  model::RESET_VARIABLEN();
  model::PREFIX_IMPORT = true;
  model::QUELLDATEINAME.clear();  // no folder to search
  {
    model::MemorySource src(data, size);
    edl::READ_OPENTL(src, false, false);
  }
  {
    model::PREIMPORT_AUDIODATEIANZAHL = model::AUDIODATEIANZAHL;
    model::PREIMPORT_TRACKANZAHL = model::TRACKANZAHL;
    model::IMPORT = 1;
    model::OFFSET = 1000;
    model::MemorySource src(data, size);
    edl::READ_OPENTL(src, true, false);
  }
  model::RESET_VARIABLEN();
  model::LOGMESSAGES.clear();
  return 0;
}
