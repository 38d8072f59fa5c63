// Fuzz target of the OpenTL reader, a track file: the bytes are read as
// the track file of a one-track project (LESETRACKS_TL's reading). Media
// header reads go to a file layer that finds no file.
#include <cstddef>
#include <cstdint>

#include "formats/edl/opentl_read.h"
#include "model/byte_source.h"
#include "model/konstanten.h"
#include "model/media_files.h"
#include "model/listen.h"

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
  ++model::TRACKANZAHL;
  model::TRACKZEIGER t = nullptr;
  model::APPENDTRACK(model::ANFANGTRACKZEIGER, t);
  t->TRACKDATEI = "/nonexistent/track";
  model::MemorySource src(data, size);
  edl::READ_TRACKFILE_TL(src, t);
  model::RESET_VARIABLEN();
  model::LOGMESSAGES.clear();
  return 0;
}
