// Fuzz target of the marker import from Nuendo project files: the bytes are
// checked and read as a project into a fresh session, and the marker list
// read must stay a sound list. Questions get their default answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "formats/nuendo/npr_read.h"
#include "model/konstanten.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  model::RESET_VARIABLEN();
  model::LOGMESSAGES.clear();
  const bool ok = nuendo::NUENDO_PROJECT_OK(bytes);
  // The check and the reader agree on what they refuse.
  if (nuendo::LOADNUENDOMARKER(bytes) != ok) std::abort();
  int32_t n = 0;
  for (model::MARKERZEIGER m = model::ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT) {
    if (m->NEXT != nullptr && m->NEXT->PREV != m) std::abort();
    ++n;
  }
  if (n != model::MARKERANZAHL) std::abort();
  model::RESET_VARIABLEN();
  model::LOGMESSAGES.clear();
  return 0;
}
