// Fuzz target of the WAV chunk walk and the in-place patching: the input is
// one memory file, walked as a split source would be, then patched as the
// metadata viewer and the PTX save patch files. Every write must stay
// inside the file and keep its length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "audio/chunk_patch.h"
#include "audio/wav_layout.h"
#include "model/konstanten.h"
#include "model/media_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  model::RESET_VARIABLEN();
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  model::SpanSource src(data, size);
  audio::WavWalk walk;
  if (audio::WALK_WAV(src, walk)) {
    for (const auto& ch : walk.chunks) {
      if (ch.body > size || ch.avail > size - ch.body) std::abort();
    }
  }

  audio::MemoryPatchFile name(bytes);
  audio::PATCH_ORIGINATOR_REFERENCE(name, "Boom");
  if (name.bytes().size() != size) std::abort();

  audio::MemoryPatchFile umid(bytes);
  audio::REMOVE_CHUNK_IDS(umid, "UMID", "/fuzz/in.wav");
  if (umid.bytes().size() != size) std::abort();
  return 0;
}
