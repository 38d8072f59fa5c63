// Fuzz target of the registry's index: the input is a program of list
// operations (registrations, clip lookups, id/path/kind changes through the
// setters, records appended by hand, new sessions). After every step the
// index's answer must be the answer of a walk of the list: the first record
// whose path or id fits and whose kind fits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "model/konstanten.h"
#include "model/listen.h"
#include "model/media_files.h"
#include "model/registry.h"

using namespace model;

namespace {

class NoFiles : public MediaFiles {
 public:
  OpenResult open(const std::string&, std::unique_ptr<MediaSource>& out) override {
    out.reset();
    return OpenResult::Missing;
  }
  std::string local_path(const std::string&) override { return std::string(); }
};

const char* const kPaths[] = {"/a.wav", "/b.wav", "Vol/c.wav", "/Volumes/Vol/c.wav", "_", "", "/d.mov"};
const char* const kKinds[] = {"AUDIO", "", "VIDEO", "REGION"};

AUDIOZEIGER walk(AUDIOZEIGER head, const std::string& path, int64_t id, const std::string& kind) {
  for (AUDIOZEIGER f = head; f != nullptr; f = f->NEXT)
    if ((f->ORIGPFAD == path || f->ID == id) && (kind.empty() || f->TYP == kind)) return f;
  return nullptr;
}

AUDIOZEIGER nth(int n) {
  AUDIOZEIGER f = ANFANG_DATEI_ZEIGER;
  for (int i = 0; f != nullptr && i < n; ++i) f = f->NEXT;
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static NoFiles none;
  set_media_files(&none);
  RESET_VARIABLEN();
  LOGMESSAGES.clear();
  for (std::size_t i = 0; i + 2 < size && i < 3 * 48; i += 3) {
    const uint8_t op = data[i] % 7, a = data[i + 1], b = data[i + 2];
    const std::string path = kPaths[a % 7];
    const std::string kind = kKinds[(a >> 3) % 4];
    const int64_t id = static_cast<int64_t>(b % 8) - 1;
    switch (op) {
      case 0:
      case 1: {  // a clip reference
        std::string p = path;
        int64_t i_id = id;
        uint8_t multi = 0;
        int64_t offset = 0;
        PROOF_EXIST(ANFANG_DATEI_ZEIGER, p, i_id, multi, offset, b, b + 10, kind, 0);
        break;
      }
      case 2: {  // a source-table entry
        int64_t i_id = id;
        uint8_t multi = 0;
        AUDIODATEI_NEU(ANFANG_DATEI_ZEIGER, path, i_id, multi, 0, "", kind, 0);
        break;
      }
      case 3:
        if (AUDIOZEIGER f = nth(b % 16)) SET_FILE_ID(f, id);
        break;
      case 4:
        if (AUDIOZEIGER f = nth(b % 16)) SET_FILE_ORIGPFAD(f, path);
        break;
      case 5:
        if (AUDIOZEIGER f = nth(b % 16)) SET_FILE_TYP(f, kind);
        break;
      case 6: {  // a record made by hand, as some readers do
        AUDIOZEIGER f = nullptr;
        APPENDAUDIOFILE(ANFANG_DATEI_ZEIGER, f);
        f->ORIGPFAD = path;
        f->ID = id;
        f->TYP = kind;
        break;
      }
    }
    // Every lookup the index answers must be the walk's answer.
    for (const char* p : kPaths)
      for (const char* k : kKinds)
        for (int64_t q = -1; q < 7; ++q)
          if (FIND_FILE(ANFANG_DATEI_ZEIGER, p, q, k) != walk(ANFANG_DATEI_ZEIGER, p, q, k)) std::abort();
  }
  set_media_files(nullptr);
  return 0;
}
