// Fuzz target of the OpenTL reader, the project file: the bytes are loaded
// as a project, then imported into it. The track files it names are all
// missing (each track is pointed at a path that does not exist before the
// track files are read); "show file: " answers Cancel (no window), and media
// header reads go to a file layer that finds no file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/edl/opentl_read.h"
#include "model/byte_source.h"
#include "model/konstanten.h"
#include "model/media_files.h"

namespace {

// Reads the project and then its track files, every one of them missing.
void read_project(const uint8_t* data, size_t size, bool import) {
  model::MemorySource src(data, size);
  if (!edl::READ_OPENTL(src, import, false)) return;
  model::TRACKZEIGER first = model::ANFANGTRACKZEIGER;
  if (import)
    while (first != nullptr && first->POSITION != model::PREIMPORT_TRACKANZAHL + 1) first = first->NEXT;
  int n = 0;
  for (model::TRACKZEIGER t = first; t != nullptr; t = t->NEXT)
    t->TRACKDATEI = "/nonexistent-qv-fuzz/track" + std::to_string(++n);
  if (first != nullptr) edl::LESETRACKS_TL(first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static model::MemoryMediaFiles no_files;
  static const bool once = [] {
    model::DUMMYST = "/nonexistent/DUMMY.WAV";
    model::set_media_files(&no_files);
    return true;
  }();
  (void)once;
  model::RESET_VARIABLEN();
  model::PREFIX_IMPORT = true;
  model::QUELLDATEINAME.clear();  // no folder to search
  read_project(data, size, false);
  model::PREIMPORT_AUDIODATEIANZAHL = model::AUDIODATEIANZAHL;
  model::PREIMPORT_TRACKANZAHL = model::TRACKANZAHL;
  model::IMPORT = 1;
  model::OFFSET = 1000;
  read_project(data, size, true);
  model::RESET_VARIABLEN();
  model::LOGMESSAGES.clear();
  return 0;
}
