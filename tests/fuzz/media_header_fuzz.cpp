// Fuzz target of the media header reader: the input is one memory file.
// Its first byte picks the file's name (".wav", ".aif", ".mxf", ".mov"), so
// the name-driven branches are reached too; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "model/konstanten.h"
#include "model/media_files.h"
#include "model/media_header.h"

namespace {

// Serves the current input as every file.
class OneFile : public model::MediaFiles {
 public:
  const uint8_t* data = nullptr;
  std::size_t size = 0;
  model::OpenResult open(const std::string&, std::unique_ptr<model::MediaSource>& out) override {
    out = std::make_unique<model::SpanSource>(data, size);
    return model::OpenResult::Ok;
  }
  std::string local_path(const std::string&) override { return std::string(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static OneFile files;
  static const char* const names[] = {"/fuzz/in.wav", "/fuzz/in.aif", "/fuzz/in.mxf", "/fuzz/in.mov"};
  if (size == 0) return 0;
  model::RESET_VARIABLEN();
  model::LOGMESSAGES.clear();
  model::SAMPLERATE = (data[0] & 0x10) ? 96000 : 48000;
  model::FRAMERATE = 25;
  files.data = data + 1;
  files.size = size - 1;
  model::set_media_files(&files);
  model::audioliste rec;
  model::READ_FILE_PROPERTIES(names[data[0] % 4], rec);
  model::set_media_files(nullptr);
  return 0;
}
