// Fuzz target of the VIP reader and the marker export: the bytes are
// opened as a VIP, imported into a small session with an offset and
// markers, and used as the source VIP of a marker export with three
// session markers into a temporary folder. Media header reads go to a file
// layer that finds no file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "formats/edl/vip_markers_write.h"
#include "formats/edl/vip_read.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/media_files.h"

namespace {

void add_marker(int64_t pos, const char* name) {
  model::MARKERZEIGER m = nullptr;
  model::APPENDMARKER(model::ANF_MARK_ZEIGER, m);
  m->POSITION = pos;
  m->NAME = name;
}

// A folder of its own for the export's files, removed at exit.
struct Folder {
  std::string path;
  Folder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qv-vip-fuzz-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) != nullptr) path = tmpl;
  }
  ~Folder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static model::MemoryMediaFiles no_files;
  static Folder folder;
  static const bool once = [] {
    model::set_media_files(&no_files);
    model::DUMMYST = "/nonexistent/DUMMY.WAV";
    return true;
  }();
  (void)once;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // Open.
  model::RESET_VARIABLEN();
  edl::READ_VIP(bytes, false);

  // Import into a small session with an offset and markers.
  model::RESET_VARIABLEN();
  model::SAMPLERATE = 48000;
  model::FRAMERATE = 25;
  model::OFFSET = INT64_C(3600) * 48000;
  model::PREFIX_IMPORT = true;
  add_marker(0, "one");
  add_marker(48000, "two");
  model::PREIMPORT_AUDIODATEIANZAHL = model::AUDIODATEIANZAHL;
  model::PREIMPORT_TRACKANZAHL = model::TRACKANZAHL;
  model::IMPORT = 1;
  edl::READ_VIP(bytes, true);

  // The marker export with the input as the source VIP.
  if (!folder.path.empty()) {
    model::RESET_VARIABLEN();
    model::SAMPLERATE = 48000;
    model::FRAMERATE = 25;
    add_marker(0, "a");
    add_marker(100, "");
    add_marker(INT64_C(1) << 40, "far away");
    const std::string source = folder.path + "/source.vip";
    if (FILE* f = std::fopen(source.c_str(), "wb")) {
      std::fwrite(data, 1, size, f);
      std::fclose(f);
      edl::SAVE_VIP(source, folder.path + "/target.vip");
    }
  }
  model::RESET_VARIABLEN();
  model::LOGMESSAGES.clear();
  return 0;
}
