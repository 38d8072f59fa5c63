// The save list of used media (SORTONLYUSEDFILES, RESET_SAVELISTE) and the
// guard that pairs them in a save command.
//
// Reads ANFANGTRACKZEIGER, ANFANG_DATEI_ZEIGER and the options named in
// saveliste.h; writes ANF_SAVE_ZEIGER, PHASENINVERTED, MXFFILESTOCONVERT,
// SAVEDFILESPACE, the clips of the selected tracks, the message list and
// status panels 0 and 2. Copies DUMMYST into the folder of ZIELDATEINAME
// when offline files are linked to the placeholder.
#include "model/saveliste.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/arena.h"
#include "model/id_index.h"
#include "model/file_copy.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/messages.h"
#include "model/pruefen.h"
#include "model/ui_port.h"

namespace model {

namespace {

// What a clip of a selected track looked like before the save: its file id,
// and the loaded id it carried then (a save step that relinks the clip to
// another loaded file changes that, and then the new link stays). The clips
// live in the session arena; the session reset forgets this list before it
// releases them.
struct Before {
  EVENTZEIGER clip;
  int64_t dateiid;
  int64_t origdateiid;
};
std::vector<Before> g_before;

// The records this routine made for earlier save lists of the session. A
// new save list replaces the old one, so its records are taken again
// instead of growing the session by a list per save.
std::vector<AUDIOZEIGER> g_save_records;

std::string file_name(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string without_extension(const std::string& name) {
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string lower_extension(const std::string& path) {
  const std::string name = file_name(path);
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) return {};
  std::string ext = name.substr(dot);
  for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return ext;
}

// The save records built so far, found by the loaded ORIGID and by the
// loaded path, each with its place in the list so that the first record
// matching either way wins, as a walk of the list would find it.
class SaveList {
 public:
  explicit SaveList(int32_t& count) : count_(count) {}

  // The save id of the file of the loaded record f, adding a record for it
  // when none matches. Offline files linked to the placeholder share one
  // record (matched by path). A loaded record has one save record: two
  // loaded records that share an id (an audio and a video file, which are
  // numbered apart) keep a save record each, so no clip takes the other
  // file's path.
  int64_t proof_saveaudio(AUDIOZEIGER f) {
    const bool by_path = f->OFFLINE != 0 && SETDUMMY;
    const Entry* hit = nullptr;
    if (auto it = by_loaded_.find(f); it != by_loaded_.end()) hit = &it->second;
    if (by_path) {
      if (auto it = by_path_.find(f->PFAD); it != by_path_.end()) {
        if (hit == nullptr || it->second.place < hit->place) hit = &it->second;
      }
    }
    if (hit != nullptr) return hit->rec->ID;
    return add(f);
  }

 private:
  struct Entry {
    AUDIOZEIGER rec;
    std::size_t place;
  };

  int64_t add(AUDIOZEIGER f) {
    AUDIOZEIGER rec = nullptr;
    if (reused_ < g_save_records.size()) {
      rec = g_save_records[reused_++];
    } else {
      rec = SESSION_ARENA().make<audioliste>();
      g_save_records.push_back(rec);
      ++reused_;
    }
    *rec = *f;
    rec->ID = count_ + 1;
    rec->ORIGID = f->ORIGID;
    rec->PFAD = f->PFAD;
    rec->ORIGPFAD = f->PFAD;
    rec->USED = 0;
    rec->PARTNERID = 0;
    if (rec->has_meta()) {
      audio_meta& m = rec->set_meta();
      m.ORIGTAKE.clear();
      m.TAKEID.clear();
      m.IXMLREFERENCE.clear();
      m.UMID1 = 0;
      m.UMID2 = 0;
    }
    rec->COMBINEDID = 0;
    rec->NEXTCHANNELID = 0;
    rec->NUENDOFILEID = 0;
    LINK_AT_TAIL(ANF_SAVE_ZEIGER, rec);

    const std::size_t place = static_cast<std::size_t>(count_);
    by_loaded_.emplace(f, Entry{rec, place});
    // Only files linked to the placeholder are matched by path.
    if (SETDUMMY) by_path_.emplace(rec->ORIGPFAD, Entry{rec, place});

    if (f->OFFLINE != 0 && SETDUMMY && f->PFAD == DUMMYST) place_placeholder(rec);
    SAVEDFILESPACE += rec->FILESIZE;
    if (lower_extension(rec->PFAD) == ".mxf") MXFFILESTOCONVERT = 1;
    ++count_;
    return rec->ID;
  }

  // The output refers to a copy of the placeholder beside the target file.
  // Before the target is chosen there is no folder to copy into, and the
  // record keeps the placeholder's own path.
  static void place_placeholder(AUDIOZEIGER rec) {
    const auto slash = ZIELDATEINAME.rfind('/');
    if (slash == std::string::npos) return;
    const std::string target = ZIELDATEINAME.substr(0, slash + 1) + file_name(DUMMYST);
    std::error_code ec;
    if (!std::filesystem::exists(target, ec)) {
      if (!copy_placeholder(DUMMYST, target)) ui().status(0, "Cannot copy this file " + DUMMYST);
    }
    rec->PFAD = target;
  }

  int32_t& count_;
  std::size_t reused_ = 0;
  std::unordered_map<AUDIOZEIGER, Entry> by_loaded_;
  std::unordered_map<std::string, Entry> by_path_;
};

// The loaded file of a clip: among the records whose ORIGID is the clip's
// file id, the first whose path is the clip's, else the first of the
// clip's kind (a video clip's is a "VIDEO" record, any other clip's one
// that is not), else the first. Video files are numbered apart from audio
// files, so an id alone may name two files.
class ClipFileIndex {
 public:
  ClipFileIndex() {
    for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a != nullptr; a = a->NEXT) {
      any_.emplace(a->ORIGID, a);
      (a->TYP == "VIDEO" ? video_ : other_).emplace(a->ORIGID, a);
      by_path_.emplace(std::make_pair(a->ORIGID, a->PFAD), a);
      by_path_.emplace(std::make_pair(a->ORIGID, a->ORIGPFAD), a);
    }
  }
  AUDIOZEIGER find(EVENTZEIGER c) const {
    if (auto it = by_path_.find(std::make_pair(c->DATEIID, c->PFAD)); it != by_path_.end()) return it->second;
    const auto& kind = c->TYP == "VIDEO" ? video_ : other_;
    if (auto it = kind.find(c->DATEIID); it != kind.end()) return it->second;
    auto it = any_.find(c->DATEIID);
    return it == any_.end() ? nullptr : it->second;
  }

 private:
  std::unordered_map<int64_t, AUDIOZEIGER> any_, video_, other_;
  std::map<std::pair<int64_t, std::string>, AUDIOZEIGER> by_path_;
};

}  // namespace

void SORTONLYUSEDFILES(int32_t& count) {
  ui().status(0, "sort used audio ...");
  ui().status(2, "");
  PUMP();

  FORGET_AUTOFADE_INDEX();
  g_before.clear();
  ANF_SAVE_ZEIGER = nullptr;
  PHASENINVERTED = 0;
  MXFFILESTOCONVERT = 0;
  SAVEDFILESPACE = 0;
  count = 0;

  int32_t outnummer = 0;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    t->OUTNUMMER = 0;
    if (t->SELECTED != 0) t->OUTNUMMER = ++outnummer;
  }

  const ClipFileIndex loaded;
  SaveList save(count);

  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    if (t->SELECTED == 0) continue;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      g_before.push_back(Before{c, c->DATEIID, c->ORIGDATEIID});

      AUDIOZEIGER f = loaded.find(c);
      if (f != nullptr && c->TYP == "VIDEO") f->TYP = "VIDEO";

      const bool excluded = f != nullptr && EXPORT_ONLY_USED_FILES && f->OFFLINE != 0 && !SETDUMMY;
      if (f != nullptr && f->REFCOUNT != 0 && !excluded) {
        if (f->OFFLINE != 0 && SETDUMMY) c->PHASEINVERT = 0;
        c->DATEIID = save.proof_saveaudio(f);
      } else {
        // No save record has id 0, so no writer takes another file's path
        // for this clip.
        c->DATEIID = 0;
        FEHLERSAMMELN("no media for clip " + c->NAME);
      }

      c->ORIGNAME = c->NAME;
      if (f != nullptr) {
        const std::string name = file_name(f->PFAD);
        if (c->NAME.empty()) c->NAME = without_extension(name);
        if (AES_USETAPENAME && !f->meta().AESTAPE.empty()) c->NAME += " #" + f->meta().AESTAPE;
        if (ADDFILENAMETOCLIPNAME) c->NAME += " @" + name;
      }
      c->USED = excluded ? 0 : 1;
      if (f != nullptr) {
        c->PFAD = f->PFAD;
        c->MULTICHANNEL = f->MULTICHANNEL;
        if (c->CHANNEL == 0) c->CHANNEL = 1;
      }
      if (c->PHASEINVERT != 0) ++PHASENINVERTED;
      if (c->MULTICHANNEL != 0) t->STEREOSPLIT = 1;
    }
  }

  // Every record of the list is there because a clip uses it; none is
  // added for media no clip uses.
  for (AUDIOZEIGER a = ANF_SAVE_ZEIGER; a != nullptr; a = a->NEXT) a->USED = 1;
}

void RESET_SAVELISTE() {
  // Every clip (the copies a save step made included) takes its loaded id
  // and name back when its loaded file is still registered ...
  const MediaIdIndex loaded(ANFANG_DATEI_ZEIGER, &audioliste::ORIGID);
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      if (loaded.find(c->ORIGDATEIID) != nullptr) {
        c->DATEIID = c->ORIGDATEIID;
        c->NAME = c->ORIGNAME;
      }
    }
  }
  // ... and the clips this save rewrote get exactly the id they had before
  // it, unless a save step linked them to another loaded file.
  for (const Before& b : g_before) {
    if (b.clip->ORIGDATEIID != b.origdateiid) continue;
    b.clip->DATEIID = b.dateiid;
    b.clip->NAME = b.clip->ORIGNAME;
  }
  g_before.clear();
  FORGET_AUTOFADE_INDEX();
  // Shown after the clips are restored: a guard's destructor runs this too.
  ui().status(0, "reset list ...");
}

void FORGET_SAVELISTE() {
  g_before.clear();
  g_save_records.clear();
  FORGET_AUTOFADE_INDEX();
}

SavedFilesByOrigId::SavedFilesByOrigId() {
  for (AUDIOZEIGER a = ANF_SAVE_ZEIGER; a != nullptr; a = a->NEXT) by_id_.emplace(a->ORIGID, a);
}

AUDIOZEIGER SavedFilesByOrigId::find(EVENTZEIGER clip) const {
  const auto [lo, hi] = by_id_.equal_range(clip->ORIGDATEIID);
  AUDIOZEIGER first = nullptr;
  for (auto it = lo; it != hi; ++it) {
    if ((it->second->TYP == "VIDEO") == (clip->TYP == "VIDEO")) return it->second;
    if (first == nullptr) first = it->second;
  }
  return first;
}

// ---------------------------------------------------------------------------

SaveListGuard::SaveListGuard() { build(); }

SaveListGuard::~SaveListGuard() {
  try {
    reset();
  } catch (...) {
    // A destructor must not throw; the clips are restored before the port
    // is asked to show anything.
  }
}

void SaveListGuard::rebuild() {
  reset();
  build();
}

void SaveListGuard::reset() {
  if (!active_) return;
  active_ = false;
  RESET_SAVELISTE();
}

void SaveListGuard::build() {
  active_ = true;
  try {
    SORTONLYUSEDFILES(count_);
  } catch (const Cancelled&) {
    // The cancel applies at the routine's first event pump, before any
    // clip is touched: there is nothing to undo.
    active_ = false;
    throw;
  } catch (...) {
    reset();
    throw;
  }
}

}  // namespace model
