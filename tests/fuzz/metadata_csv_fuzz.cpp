// Fuzz target of the metadata CSV list reader: any bytes read as a list,
// once into the viewer's list and once as the reconform tool's candidates
// with "use only mono files", at session rates so timecode is converted.
// Nothing is read from or written to disk.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/arena.h"
#include "model/konstanten.h"
#include "tools/metadata_csv.h"
#include "tools/reconform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  model::RESET_VARIABLEN();
  model::SAMPLERATE = 96000;
  model::FRAMERATE = 25;
  int32_t count = 0;
  model::ANF_VIEWER_ZEIGER = nullptr;
  model::VIEWER_ARENA().release();
  tools::READ_METADATA_CSV(text, model::ANF_VIEWER_ZEIGER, "", count, tools::ReconformOptions());
  model::USE_MONOTRACKS = true;
  tools::CLEAR_RECONFORM_CANDIDATES();
  tools::READ_METADATA_CSV(text, model::ANF_RECONF_ZEIGER, tools::RECONFORM_MODE, count, tools::ReconformOptions());
  model::USE_MONOTRACKS = false;
  model::ANF_VIEWER_ZEIGER = nullptr;
  model::VIEWER_ARENA().release();
  model::RESET_VARIABLEN();
  model::LOGMESSAGES.clear();
  return 0;
}
