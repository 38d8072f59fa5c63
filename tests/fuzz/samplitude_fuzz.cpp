// Fuzz target of the Samplitude EDL reader and writer: the bytes are
// opened as a session (the frame-rate chooser answers OK), imported into a
// small session with an offset and markers, the result is saved at 1.7 and
// the saved file opened again. Media header reads go to a file layer that
// finds no file, so no path the input names is ever opened.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/edl/samplitude_read.h"
#include "formats/edl/samplitude_write.h"
#include "model/byte_source.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/media_files.h"
#include "model/messages.h"
#include "model/ui_port.h"

namespace {

// Answers the save dialog with a file in a folder of its own; every other
// dialog and question takes the port's default.
class FuzzUi : public model::UiPort {
 public:
  std::string target;
  bool save_dialog(const model::FileDialogRequest&, std::string& chosen) override {
    chosen = target;
    return true;
  }
};

FuzzUi& fuzz_ui() {
  static FuzzUi* port = [] {
    auto* p = new FuzzUi;
    std::string tmpl = "/tmp/qv-fuzz-samp-XXXXXX";
    if (::mkdtemp(tmpl.data()) != nullptr) p->target = tmpl + "/out.edl";
    model::set_ui(p);
    static model::MemoryMediaFiles no_files;
    model::set_media_files(&no_files);
    model::DUMMYST = "/nonexistent/DUMMY.WAV";
    return p;
  }();
  return *port;
}

void options() {
  model::PREFIX_IMPORT = true;
  model::MARKERTOCLIP = true;
  model::EDIT_CLEAR = true;
  model::AUTOFADE = false;
  model::EXPORT_ONLY_USED_FILES = true;
  model::SAVE_AS_VERSION15 = false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzUi& ui = fuzz_ui();
  options();
  model::RESET_VARIABLEN();
  {
    model::MemorySource src(data, size);
    edl::READ_SAMPLITUDE_EDL(src, false);
  }

  // A small session with an offset and a marker, the input imported.
  model::RESET_VARIABLEN();
  model::SAMPLERATE = 48000;
  model::FRAMERATE = 25;
  model::OFFSET = 48000;
  model::MARKERZEIGER m = nullptr;
  model::APPENDMARKER(model::ANF_MARK_ZEIGER, m);
  m->POSITION = 100;
  m->NAME = "Loaded";
  model::PREIMPORT_AUDIODATEIANZAHL = model::AUDIODATEIANZAHL;
  model::PREIMPORT_TRACKANZAHL = model::TRACKANZAHL;
  model::IMPORT = 1;
  {
    model::MemorySource src(data, size);
    edl::READ_SAMPLITUDE_EDL(src, true);
  }
  if (!ui.target.empty() && edl::SAVE_SAMPLITUDE_EDL() == frame::Outcome::Done) {
    model::RESET_VARIABLEN();
    model::FileSource again;
    if (again.open(ui.target)) edl::READ_SAMPLITUDE_EDL(again, false);
  }
  model::RESET_VARIABLEN();
  model::LOGMESSAGES.clear();
  return 0;
}
