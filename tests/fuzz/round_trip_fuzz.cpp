// Round-trip fuzz target of the text formats: the bytes are loaded with
// each text reader (AES31, CMX, Samplitude EDL, Vegas); each session that
// holds clips is saved with every writer (AES31, CMX, Samplitude EDL,
// Vegas, OpenTL) into a folder of its own and the saved file is loaded
// back with the reader of its format. The target stops the run when the
// reload holds another number of clips or of media files than the save
// wrote: a name that ends its field or its line, a clip that a writer
// loses (a track out of time order in CMX), a file the reader splits or
// merges.
//
// What a save wrote is taken from the session as the writers see it, after
// the clips that no format here can carry are taken out: clips shorter
// than two frames (CMX counts whole frames), clips whose source runs
// longer or shorter than the clip (CMX writes one length for both), clips
// that overlap an earlier clip of their track (CMX keeps one clip per
// record time), times outside one day of the session's start (CMX
// timecodes wrap there), and clips without a file name, with a NUL in it
// (the text formats end a name there), on the placeholder (a source that
// names no file) or without a registered media file (a CMX edit whose reel
// names no file), and picture clips (the AES31 and OpenTL saves leave them
// out, as those formats have no picture tracks, and say so). Media header
// reads go to a file layer that finds no file, so no path the input names
// is ever opened; markers stay markers (MARKERTOCLIP off).
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/edl/aes31_read.h"
#include "formats/edl/aes31_write.h"
#include "formats/edl/cmx_read.h"
#include "formats/edl/cmx_write.h"
#include "formats/edl/opentl_read.h"
#include "formats/edl/opentl_write.h"
#include "formats/edl/samplitude_read.h"
#include "formats/edl/samplitude_write.h"
#include "formats/edl/vegas.h"
#include "formats/frame/command_frame.h"
#include "model/byte_source.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/media_files.h"
#include "model/messages.h"
#include "model/path_parts.h"
#include "model/ui_port.h"

namespace {

using namespace model;

// Answers the save dialog with the file named for this save and every
// question with Yes or OK (save with the offline media: no file the input
// names exists here); every other dialog takes the port's default (the
// options dialog OK, the rate chooser 48000 Hz and 25 fps).
class FuzzUi : public UiPort {
 public:
  std::string target;
  bool save_dialog(const FileDialogRequest&, std::string& chosen) override {
    chosen = target;
    return true;
  }
  Answer ask(MsgKind kind, const std::string&, const std::string&) override {
    switch (kind) {
      case MsgKind::QuestionNoDefault:
      case MsgKind::QuestionYesDefault:
      case MsgKind::WarningQuestion: return Answer::Yes;
      case MsgKind::OkCancelCancelDefault:
      case MsgKind::OkCancelOkDefault: return Answer::Ok;
      default: return default_answer(kind);
    }
  }
};

struct Setup {
  FuzzUi ui;
  MemoryMediaFiles no_files;
  std::string folder;
};

Setup& setup() {
  static Setup* s = [] {
    auto* p = new Setup;
    std::string tmpl = "/tmp/qv-fuzz-round-XXXXXX";
    if (::mkdtemp(tmpl.data()) != nullptr) p->folder = tmpl;
    // The folder goes with the run.
    std::atexit([] {
      std::error_code ec;
      if (!setup().folder.empty()) std::filesystem::remove_all(setup().folder, ec);
    });
    set_ui(&p->ui);
    set_media_files(&p->no_files);
    DUMMYST = "/nonexistent/DUMMY.WAV";
    return p;
  }();
  return *s;
}

void options() {
  MARKERTOCLIP = false;
  EXPORT_ONLY_USED_FILES = false;
  AUTOFADE = false;
  EDIT_CLEAR = false;
  PREFIX_IMPORT = false;
  SAVE_AS_VERSION15 = false;
  CMX_SET_MARKER = false;
  CMX_SET_AUDIOCLIP = true;
  CMX_SET_ORIGIN_AUDIO = true;
  CMX_SET_USESOURCETABLE = false;
  CMX_USECLIPNAMESASFILENAMES = false;
  CMX_SOURCETC_IS_BWFTC = false;
  CMX_SAVE_WITH_BWFTC = false;
  CMX_SAVE_REMOVE_OVERLAPS = false;
  CMX_SAVE_USE_FILENAMES = false;
  OPENTL_USETRACKEXTENSION = false;
}

void fresh() {
  RESET_VARIABLEN();
  LOGMESSAGES.clear();
  SAMPLERATE = 48000;
  FRAMERATE = 25;
  PROJECT_BITRATE = 24;
}

// ---- the readers -----------------------------------------------------------------

using Read = bool (*)(std::string_view bytes, const std::string& path);

bool read_aes31(std::string_view bytes, const std::string&) {
  MemorySource s(bytes.data(), bytes.size());
  return edl::READ_AES31(s, false);
}
bool read_cmx(std::string_view bytes, const std::string&) { return edl::READ_CMX(bytes, false); }
bool read_samplitude(std::string_view bytes, const std::string&) {
  MemorySource s(bytes.data(), bytes.size());
  return edl::READ_SAMPLITUDE_EDL(s, false);
}
bool read_vegas(std::string_view bytes, const std::string&) {
  MemorySource s(bytes.data(), bytes.size());
  return edl::READ_VEGAS(s);
}
// The track files lie beside the project.
bool read_opentl(std::string_view bytes, const std::string& path) {
  QUELLDATEINAME = path;
  QUELLPFAD = FOLDER_PART(path);
  MemorySource s(bytes.data(), bytes.size());
  return edl::READ_OPENTL(s, false);
}

// ---- what a session holds ----------------------------------------------------------

struct Counts {
  std::size_t clips = 0, files = 0;
};

// Clips are counted with a length: every clip saved has one, so a clip
// read back without any (a record out written at its record in) is a lost
// clip. A media file is its path within its kind: video files are numbered
// apart from audio files, and two records of one path (sources that all
// fell back to the placeholder) are one file.
Counts count() {
  Counts n;
  std::map<std::pair<int64_t, bool>, std::string> path_of;
  for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a != nullptr; a = a->NEXT)
    path_of.emplace(std::make_pair(a->ID, a->TYP == "VIDEO"), a->PFAD);
  std::set<std::pair<std::string, bool>> files;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      if (c->PLAYOUT <= c->PLAYIN) continue;
      ++n.clips;
      const bool video = c->TYP == "VIDEO";
      auto it = path_of.find({c->DATEIID, video});
      if (it == path_of.end()) it = path_of.find({c->DATEIID, !video});
      files.insert({it == path_of.end() ? std::string() : it->second, video});
    }
  n.files = files.size();
  return n;
}

// Takes out what no format here carries (see the head of the file).
void keep_what_every_format_carries() {
  const int64_t day = int64_t{24} * 3600 * SAMPLERATE;
  const int64_t two_frames = 2 * int64_t{SAMPLERATE} / (FRAMERATE > 0 ? FRAMERATE : 25);
  std::set<std::pair<int64_t, bool>> files;
  for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a != nullptr; a = a->NEXT) files.insert({a->ID, a->TYP == "VIDEO"});
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    std::vector<EVENTZEIGER> clips;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      if (c->PLAYOUT - c->PLAYIN >= two_frames && c->RECOUT - c->RECIN == c->PLAYOUT - c->PLAYIN && c->PLAYIN >= 0 &&
          c->PLAYOUT < day && c->RECIN >= 0 && c->RECIN < day && !c->PFAD.empty() &&
          c->PFAD.find('\0') == std::string::npos && c->PFAD != DUMMYST && c->DATEIID != 0 && c->TYP != "VIDEO" && files.count({c->DATEIID, c->TYP == "VIDEO"}) != 0)
        clips.push_back(c);
    }
    // Overlaps are found in time order; the kept clips stay in the order the
    // reader left them (the CMX reader keeps the list's order, which a
    // writer must cope with).
    std::vector<EVENTZEIGER> by_time = clips;
    std::stable_sort(by_time.begin(), by_time.end(),
                     [](EVENTZEIGER a, EVENTZEIGER b) { return a->PLAYIN < b->PLAYIN; });
    std::set<EVENTZEIGER> overlapping;
    int64_t end = INT64_MIN;
    for (EVENTZEIGER c : by_time) {
      if (c->PLAYIN < end) overlapping.insert(c);
      else end = c->PLAYOUT;
    }
    t->CLIPLISTE = nullptr;
    for (EVENTZEIGER c : clips)
      if (overlapping.count(c) == 0) LINK_AT_TAIL(t->CLIPLISTE, c);
  }
}

struct Way {
  const char* file;
  frame::Outcome (*save)();
  Read read;
};

const Way kWays[] = {
    {"out.adl", edl::SAVE_AES31, read_aes31},   {"out.edl", edl::SAVE_CMX, read_cmx},
    {"out_s.edl", edl::SAVE_SAMPLITUDE_EDL, read_samplitude},
    {"out.txt", edl::SAVE_VEGAS, read_vegas},   {"out.tl", edl::SAVE_OPENTL, read_opentl},
};
const Read kInputs[] = {read_aes31, read_cmx, read_samplitude, read_vegas};

std::string slurp(const std::string& path) {
  std::string bytes;
  return READ_WHOLE_FILE(path, bytes) == 0 ? bytes : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Setup& s = setup();
  if (s.folder.empty()) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (std::size_t r = 0; r < std::size(kInputs); ++r) {
    for (const Way& w : kWays) {
      options();
      fresh();
      QUELLDATEINAME = s.folder + "/input";
      if (!kInputs[r](input, QUELLDATEINAME)) continue;
      keep_what_every_format_carries();
      const Counts wrote = count();
      if (wrote.clips == 0) continue;
      SOURCEEDLNAME = "Round";
      const std::string out = s.folder + "/" + std::to_string(r) + "/" + w.file;
      std::error_code ec;
      std::filesystem::remove_all(s.folder + "/" + std::to_string(r), ec);
      std::filesystem::create_directories(s.folder + "/" + std::to_string(r), ec);
      s.ui.target = out;
      if (w.save() != frame::Outcome::Done) continue;  // a save refused before writing
      const std::string saved = slurp(out);
      fresh();
      w.read(saved, out);
      const Counts back = count();
      if (back.clips != wrote.clips || back.files != wrote.files) {
        std::fprintf(stderr, "round trip through %s after reader %zu: %zu clips and %zu files saved, %zu and %zu read back\n",
                     w.file, r, wrote.clips, wrote.files, back.clips, back.files);
        std::abort();
      }
    }
  }
  fresh();
  return 0;
}
