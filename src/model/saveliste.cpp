// The save list of used media (SORTONLYUSEDFILES, RESET_SAVELISTE).
//
// Reads ANFANGTRACKZEIGER, ANFANG_DATEI_ZEIGER and the options named in
// saveliste.h; writes ANF_SAVE_ZEIGER, PHASENINVERTED, MXFFILESTOCONVERT,
// SAVEDFILESPACE, the clips of the selected tracks, the message list and
// status panels 0 and 2. Copies DUMMYST into the folder of ZIELDATEINAME
// when offline files are linked to the placeholder.
#include "model/saveliste.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/arena.h"
#include "model/id_index.h"
#include "model/file_copy.h"
#include "model/huge_pages.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/messages.h"
#include "model/path_parts.h"
#include "model/record_fields.h"
#include "model/registry.h"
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
std::vector<Before, HugePageAllocator<Before>> g_before;
SaveListCounts g_counts;

// The records this routine made for earlier save lists of the session. A
// new save list replaces the old one, so its records are taken again
// instead of growing the session by a list per save.
std::vector<SAVEZEIGER> g_save_records;

// The clips the running save has told without media.
std::unordered_set<const eventliste*> g_told;

// Whether the clips carry the ids of a list built and not undone since.
bool g_standing = false;

// The standing list's records taken from g_save_records, and its count:
// where an extension of the list goes on.
std::size_t g_records_in_use = 0;
int32_t g_listed = 0;

const char* const kResetTold = "reset list ...";

// What SORTONLYUSEDFILES shows first, where a cancel asked for meanwhile
// applies.
void tell_sorting() {
  ui().status(0, "sort used audio ...");
  ui().status(2, "");
  PUMP();
}

std::string file_name(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string without_extension(const std::string& name) {
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// The loaded file of a clip: among the records whose ORIGID is the clip's
// file id, the first whose path (or loaded path) is the clip's and whose
// kind is the clip's (a video clip's is a "VIDEO" record, any other clip's
// one that is not), else the first of the clip's path, else the first of
// its kind, else the first. Video files are numbered apart from audio
// files, so an id alone may name two files, and one file that serves a
// picture clip and a sound clip may be registered once for each. The
// loaded records are numbered in list order; the index holds their ids
// sorted, so a lookup reads the records of one id only and the index
// copies no path.
class ClipFileIndex {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  ClipFileIndex() {
    // Sized by a first walk, so that both arrays are filled once.
    const std::size_t n = LIST_LENGTH(ANFANG_DATEI_ZEIGER);
    recs_.reserve(n);
    by_id_.reserve(n);
    for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a != nullptr; a = a->NEXT) add(a);
    by_id_.seal();
  }
  // Only the loaded records given (in list order): a clip whose file id
  // is the ORIGID of none of them finds no file.
  explicit ClipFileIndex(const std::vector<AUDIOZEIGER>& records) {
    recs_.reserve(records.size());
    by_id_.reserve(records.size());
    for (AUDIOZEIGER a : records) add(a);
    by_id_.seal();
  }

  // The number of the clip's loaded file, or kNone. The only record of an
  // id is found from any path.
  std::size_t find(EVENTZEIGER c) const {
    const bool video = c->TYP == "VIDEO";
    const auto [it, end] = by_id_.equal(c->DATEIID);
    if (it == end) return kNone;
    if (std::next(it) == end) return it->index;
    std::size_t of_kind = kNone, of_path = kNone;
    for (auto k = it; k != end; ++k) {
      const Loaded& l = recs_[k->index];
      const bool path = l.rec->PFAD == c->PFAD || l.rec->ORIGPFAD == c->PFAD;
      if (path && l.video == video) return k->index;
      if (path && of_path == kNone) of_path = k->index;
      if (of_kind == kNone && l.video == video) of_kind = k->index;
    }
    return of_path != kNone ? of_path : of_kind != kNone ? of_kind : it->index;
  }

  AUDIOZEIGER record(std::size_t index) const { return index == kNone ? nullptr : recs_[index].rec; }
  std::size_t size() const { return recs_.size(); }

 private:
  void add(AUDIOZEIGER a) {
    by_id_.add(Key{a->ORIGID, static_cast<uint32_t>(recs_.size())});
    recs_.push_back(Loaded{a, a->TYP == "VIDEO"});
  }

  struct Loaded {
    AUDIOZEIGER rec;
    bool video;
  };
  struct Key {
    int64_t id;
    uint32_t index = 0;
  };
  std::vector<Loaded, HugePageAllocator<Loaded>> recs_;
  SortedIds<Key> by_id_;
};

// The first loaded record of each path asked for, in an open table of
// the paths' hashes and the records' numbers: a lookup hashes the path
// once and compares paths only where the hashes meet, and the table is
// one block sized ahead (a slot of eight bytes for each half loaded
// record), so a list of many files makes no node per file.
class FirstOfPath {
 public:
  explicit FirstOfPath(std::size_t records) {
    std::size_t size = 16;
    while (size < records * 2) size *= 2;
    slots_.assign(size, Slot{});
    mask_ = size - 1;
  }

  // The number of the first loaded record asked for with the path of
  // record index; index itself when none was.
  std::size_t first(const ClipFileIndex& loaded, std::size_t index) {
    const std::string& path = loaded.record(index)->PFAD;
    const std::size_t hash = std::hash<std::string_view>{}(path);
    const auto mark = static_cast<uint32_t>(hash >> 32);
    for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (s.record == 0) {
        s = Slot{mark, static_cast<uint32_t>(index + 1)};
        return index;
      }
      if (s.mark == mark && loaded.record(s.record - 1)->PFAD == path) return s.record - 1;
    }
  }

 private:
  struct Slot {
    uint32_t mark = 0;
    uint32_t record = 0;  // the number + 1; 0 for a free slot
  };
  std::vector<Slot, HugePageAllocator<Slot>> slots_;
  std::size_t mask_ = 0;
};

// The save records built so far: one per file, whatever kinds of clips it
// serves (a camera file with picture and sound is one file of the output,
// listed, named, checked and copied once). A record is found by the loaded
// record it was made for, else by the loaded path, which every loaded
// record of the same file shares: a list that registered a file once for
// its picture clips and once for its sound clips (audio and video files
// are numbered apart) gives it one save record. Offline files linked to
// the placeholder share one record by the placeholder's path.
class SaveList {
 public:
  SaveList(int32_t& count, const ClipFileIndex& loaded, std::size_t records_in_use = 0)
      : count_(count),
        loaded_(loaded),
        reused_(records_in_use),
        by_loaded_(loaded.size(), nullptr),
        by_path_(loaded.size()) {}

  // The records of the list that stands, as the build that made them
  // found them: each by the loaded record it refers to and by that
  // record's path, which every loaded record of its file shares. A clip
  // listed after them finds its file's record as it would have in that
  // build.
  void take_standing_records() {
    std::unordered_map<const audioliste*, std::size_t> index;
    index.reserve(loaded_.size());
    for (std::size_t i = 0; i < loaded_.size(); ++i) index.emplace(loaded_.record(i), i);
    for (SAVEZEIGER r = ANF_SAVE_ZEIGER; r != nullptr; r = r->NEXT) {
      const auto it = index.find(r->FILE);
      if (it == index.end()) continue;
      by_loaded_[it->second] = r;
      by_path_.first(loaded_, it->second);
    }
  }

  std::size_t records_in_use() const { return reused_; }

  // The save id of the file of the loaded record f (number index of the
  // loaded list) for a clip of picture (video) or of sound, adding a
  // record for it when there is none yet. The record is of kind "VIDEO"
  // while it serves picture clips only; a sound clip makes it a sound file
  // that refers to its sound record, since the steps and the writers
  // treat it as sound from then on.
  int64_t proof_saveaudio(AUDIOZEIGER f, std::size_t index, bool video) {
    SAVEZEIGER& rec = by_loaded_[index];
    if (rec == nullptr) {
      const std::size_t first = by_path_.first(loaded_, index);
      rec = first != index ? by_loaded_[first] : nullptr;
      if (rec == nullptr) rec = add(f, video);
    }
    if (!video && rec->TYP == "VIDEO") take_sound_file(rec, f);
    return rec->ID;
  }

 private:
  SAVEZEIGER add(AUDIOZEIGER f, bool video) {
    SAVEZEIGER rec = nullptr;
    if (reused_ < g_save_records.size()) {
      rec = g_save_records[reused_++];
      *rec = saveliste{};
    } else {
      rec = SESSION_ARENA().make<saveliste>();
      g_save_records.push_back(rec);
      ++reused_;
    }
    rec->refer_to(f, true);
    rec->ID = count_ + 1;
    rec->PFAD = f->PFAD;
    rec->TYP = kind(f, video);
    LINK_AT_TAIL(ANF_SAVE_ZEIGER, rec);

    if (f->OFFLINE != 0 && SETDUMMY && f->PFAD == DUMMYST) {
      ++g_counts.placeholders;
      place_placeholder(rec);
    }
    SAVEDFILESPACE += rec->FILESIZE;
    if (ENDS_WITH_NOCASE(rec->PFAD, ".mxf")) MXFFILESTOCONVERT = 1;
    ++count_;
    return rec;
  }

  // The kind of the clips a record of the loaded record f serves.
  static std::string kind(AUDIOZEIGER f, bool video) {
    if (video) return "VIDEO";
    return f->TYP == "VIDEO" ? "AUDIO" : f->TYP;
  }

  // A record made for picture clips refers to the file's sound record
  // from now on (its source offset, tape and used range, its loaded id);
  // it keeps its number, its place in the list and the path it was given.
  static void take_sound_file(SAVEZEIGER rec, AUDIOZEIGER f) {
    rec->refer_to(f, true);
    rec->TYP = kind(f, false);
    rec->USED = 0;
  }

  // The output refers to a copy of the placeholder beside the target file.
  // Before the target is chosen there is no folder to copy into, and the
  // record keeps the placeholder's own path.
  static void place_placeholder(SAVEZEIGER rec) {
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
  const ClipFileIndex& loaded_;
  std::size_t reused_;
  // The save record of each loaded record (by its number), and the first
  // loaded record of each loaded path.
  std::vector<SAVEZEIGER, HugePageAllocator<SAVEZEIGER>> by_loaded_;
  FirstOfPath by_path_;
};

}  // namespace

namespace {

// One clip of a selected track listed: its file's save id (a record made
// where its file has none yet), its loaded id and name kept for
// RESET_SAVELISTE, its name, path and channel as the output names them.
// Inlined into the walk over the clips: it runs once per clip.
[[gnu::always_inline]] inline void list_clip(TRACKZEIGER t, EVENTZEIGER c, const ClipFileIndex& loaded,
                                             SaveList& save, bool tell) {
  g_before.push_back(Before{c, c->DATEIID, c->ORIGDATEIID});

  const std::size_t index = loaded.find(c);
  AUDIOZEIGER f = loaded.record(index);

  // Only sound media are left out for being offline: a picture file
  // usually lives on the picture editor's machine, and its clips keep
  // their references.
  const bool video = c->TYP == "VIDEO";
  const bool offline = f != nullptr && f->OFFLINE != 0 && !SETDUMMY;
  const bool excluded = offline && EXPORT_ONLY_USED_FILES && !video;
  ++g_counts.clips;
  if (f != nullptr && f->OFFLINE != 0) ++g_counts.on_offline_files;
  if (offline && !video) ++g_counts.offline_sound;
  if (excluded) ++g_counts.left_out;
  if (offline && video && f->REFCOUNT != 0) ++g_counts.offline_pictures;
  if (f != nullptr && f->REFCOUNT != 0 && !excluded) {
    if (f->OFFLINE != 0 && SETDUMMY) c->PHASEINVERT = 0;
    c->DATEIID = save.proof_saveaudio(f, index, video);
  } else {
    // No save record has id 0, so no writer takes another file's path
    // for this clip.
    c->DATEIID = 0;
    if (tell && g_told.insert(c).second) FEHLERSAMMELN("no media for clip " + c->NAME);
  }

  c->ORIGNAME = c->NAME;
  if (f != nullptr) {
    if (c->NAME.empty()) c->NAME = without_extension(file_name(f->PFAD));
    if (AES_USETAPENAME && !f->meta().AESTAPE.empty()) c->NAME += " #" + f->meta().AESTAPE;
    if (ADDFILENAMETOCLIPNAME) c->NAME += " @" + file_name(f->PFAD);
  }
  c->USED = excluded ? 0 : 1;
  // CHANNEL stays as the clip has it: 0, a clip that plays every channel of
  // its file, is no clip of its first channel.
  if (f != nullptr) {
    c->PFAD = f->PFAD;
    c->MULTICHANNEL = f->MULTICHANNEL;
  }
  if (c->PHASEINVERT != 0) ++PHASENINVERTED;
  if (c->MULTICHANNEL != 0) t->STEREOSPLIT = 1;
}

// The selected tracks from first on numbered on from outnummer and their
// clips listed behind what save holds.
void list_tracks(TRACKZEIGER first, int32_t outnummer, const ClipFileIndex& loaded, SaveList& save, bool tell) {
  for (TRACKZEIGER t = first; t != nullptr; t = t->NEXT) {
    t->OUTNUMMER = 0;
    if (t->SELECTED != 0) t->OUTNUMMER = ++outnummer;
  }
  for (TRACKZEIGER t = first; t != nullptr; t = t->NEXT) {
    if (t->SELECTED == 0) continue;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) list_clip(t, c, loaded, save, tell);
  }
  // Every record of the list is there because a clip uses it; none is
  // added for media no clip uses.
  for (SAVEZEIGER a = ANF_SAVE_ZEIGER; a != nullptr; a = a->NEXT) a->USED = 1;
}

}  // namespace

void SORTONLYUSEDFILES(int32_t& count, bool tell) {
  tell_sorting();
  // From here on the clips are rewritten.
  g_standing = true;

  g_before.clear();
  g_counts = SaveListCounts{};
  // The session's clip count is a hint only: the list grows past it.
  if (CLIPANZAHL > 0) g_before.reserve(static_cast<std::size_t>(CLIPANZAHL));
  ANF_SAVE_ZEIGER = nullptr;
  ANF_SAVE_DATEI_ZEIGER = nullptr;
  PHASENINVERTED = 0;
  MXFFILESTOCONVERT = 0;
  SAVEDFILESPACE = 0;
  count = 0;

  const ClipFileIndex loaded;
  SaveList save(count, loaded);
  list_tracks(ANFANGTRACKZEIGER, 0, loaded, save, tell);
  g_records_in_use = save.records_in_use();
  g_listed = count;
}

namespace {

// The loaded records the clips of the selected tracks from first on may
// name (those whose ORIGID is one of their file ids), and the loaded
// records of the list that stands that share a path with one of them, in
// list order: all a clip's lookup and its file's record need. A few
// region tracks name a file or two; the session's other files are not
// indexed again.
std::vector<AUDIOZEIGER> files_named_from(TRACKZEIGER first) {
  std::unordered_set<int64_t> ids;
  for (TRACKZEIGER t = first; t != nullptr; t = t->NEXT)
    if (t->SELECTED != 0)
      for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) ids.insert(c->DATEIID);
  std::unordered_set<const audioliste*> named;
  std::unordered_set<std::string_view> paths;
  if (!ids.empty())
    for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a != nullptr; a = a->NEXT)
      if (ids.count(a->ORIGID) != 0) {
        named.insert(a);
        paths.insert(a->PFAD);
      }
  if (!paths.empty())
    for (SAVEZEIGER r = ANF_SAVE_ZEIGER; r != nullptr; r = r->NEXT)
      if (r->FILE != nullptr && paths.count(r->FILE->PFAD) != 0) named.insert(r->FILE);
  std::vector<AUDIOZEIGER> records;
  if (!named.empty())
    for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a != nullptr; a = a->NEXT)
      if (named.count(a) != 0) records.push_back(a);
  return records;
}

}  // namespace

void EXTEND_SAVELISTE(TRACKZEIGER first, int32_t& count, bool tell) {
  count = g_listed;
  if (!g_standing || first == nullptr) return;
  int32_t outnummer = 0;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr && t != first; t = t->NEXT)
    outnummer = std::max(outnummer, t->OUTNUMMER);
  // The references the appended tracks counted to listed files, as a
  // build now would take them.
  for (SAVEZEIGER r = ANF_SAVE_ZEIGER; r != nullptr; r = r->NEXT)
    if (r->FILE != nullptr) r->REFCOUNT = r->FILE->REFCOUNT;
  const ClipFileIndex loaded(files_named_from(first));
  SaveList save(count, loaded, g_records_in_use);
  save.take_standing_records();
  list_tracks(first, outnummer, loaded, save, tell);
  g_records_in_use = save.records_in_use();
  g_listed = count;
}

void RESET_SAVELISTE(bool told) {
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
  g_standing = false;
  g_records_in_use = 0;
  g_listed = 0;
  // Shown after the clips are restored.
  if (told) ui().status(0, kResetTold);
}

const SaveListCounts& SAVE_LIST_COUNTS() { return g_counts; }

bool SAVE_LIST_STANDS() { return g_standing; }

SAVEZEIGER SAVE_FILE_NEU(const std::string& path, int64_t& id, uint8_t& multichannel, const std::string& kind) {
  const auto tail = [] {
    const AUDIOZEIGER h = ANF_SAVE_DATEI_ZEIGER;
    return h == nullptr ? nullptr : h->LAST != nullptr ? h->LAST : h;
  };
  const AUDIOZEIGER before = tail();
  AUDIODATEI_NEU(ANF_SAVE_DATEI_ZEIGER, path, id, multichannel, 0, "", kind, 0);
  const AUDIOZEIGER made = tail();
  return made == nullptr || made == before ? nullptr : APPEND_SAVE_RECORD(made);
}

SAVEZEIGER APPEND_SAVE_RECORD(AUDIOZEIGER f) {
  const SAVEZEIGER rec = SESSION_ARENA().make<saveliste>();
  rec->refer_to(f, false);
  rec->ID = f->ID;
  rec->PFAD = f->PFAD;
  rec->TYP = f->TYP;
  rec->USED = f->USED;
  LINK_AT_TAIL(ANF_SAVE_ZEIGER, rec);
  return rec;
}

void FORGET_CLIPS_TOLD() { g_told.clear(); }

void FORGET_SAVELISTE() {
  g_told.clear();
  g_before.clear();
  g_standing = false;
  g_counts = SaveListCounts{};
  g_save_records.clear();
  g_records_in_use = 0;
  g_listed = 0;
}

SavedFilesByOrigId::SavedFilesByOrigId()
    : by_id_(ANF_SAVE_ZEIGER, &saveliste::ORIGID), by_save_id_(ANF_SAVE_ZEIGER, &saveliste::ID) {}

SAVEZEIGER SavedFilesByOrigId::find(EVENTZEIGER clip) const {
  // The save id of a loaded clip names its file: a file that serves
  // picture and sound clips is one record, found from the loaded ids of
  // either kind. A clip the save made itself (a marker's region clip) has
  // no loaded file (ORIGDATEIID 0) and no file here.
  if (clip->ORIGDATEIID != 0 && clip->DATEIID != 0) {
    if (const SAVEZEIGER r = by_save_id_.find(clip->DATEIID)) return r;
  }
  const SAVEZEIGER found = by_id_.find_of_kind(clip->ORIGDATEIID, clip->TYP == "VIDEO");
  // A split's channel files share the id of the loaded file: a clip moved
  // to one of them names it by its save id, found along the partner chain.
  if (found == nullptr || clip->DATEIID == 0 || clip->DATEIID == found->ID) return found;
  std::size_t steps = 0;
  for (SAVEZEIGER p = found; p->has_extra() && p->extra().PARTNERID != 0 && steps < by_save_id_.size(); ++steps) {
    p = by_save_id_.find(p->extra().PARTNERID);
    if (p == nullptr) break;
    if (p->ID == clip->DATEIID) return p;
  }
  return found;
}

// ---------------------------------------------------------------------------
// The save record

namespace {

// What of the loaded file's metadata and ids the save's file has not.
bool clears_meta(const audio_meta& m) {
  return !m.ORIGTAKE.empty() || !m.TAKEID.empty() || !m.IXMLREFERENCE.empty() || m.UMID1 != 0 || m.UMID2 != 0;
}
void clear_meta(audio_meta& m) {
  m.ORIGTAKE.clear();
  m.TAKEID.clear();
  m.IXMLREFERENCE.clear();
  m.UMID1 = 0;
  m.UMID2 = 0;
}
bool clears_extra(const audio_extra& x) {
  return x.PARTNERID != 0 || x.COMBINEDID != 0 || x.NEXTCHANNELID != 0 || x.NUENDOFILEID != 0;
}
void clear_extra(audio_extra& x) {
  x.PARTNERID = 0;
  x.COMBINEDID = 0;
  x.NEXTCHANNELID = 0;
  x.NUENDOFILEID = 0;
}

}  // namespace

const std::string& saveliste::ORIGPFAD() const { return FILE->PFAD; }
uint8_t saveliste::OFFLINE() const { return FILE->OFFLINE; }
uint8_t saveliste::HASIXML() const { return FILE->HASIXML; }
int64_t saveliste::SOURCEOFFSET() const { return FILE->SOURCEOFFSET; }
int64_t saveliste::TIMESTAMP() const { return FILE->TIMESTAMP; }
int64_t saveliste::MINRECIN() const { return FILE->MINRECIN; }
int64_t saveliste::MAXRECOUT() const { return FILE->MAXRECOUT; }

namespace {

// The record's own copy of a side record of its loaded file, made on the
// first write from the loaded one with clear applied.
template <class T, class Clear>
T& own_copy(SideRecord<T>& own, const T& loaded, Clear clear) {
  if (!own.made()) {
    T& copy = own.edit();
    copy = loaded;
    clear(copy);
  }
  return own.edit();
}

}  // namespace

const audio_volume& saveliste::volume() const { return OWN_VOLUME.made() ? OWN_VOLUME.get() : FILE->volume(); }
audio_volume& saveliste::set_volume() {
  return own_copy(OWN_VOLUME, FILE->volume(), [](audio_volume&) {});
}
bool saveliste::has_volume() const { return OWN_VOLUME.made() || FILE->has_volume(); }

const audio_meta& saveliste::meta() const { return OWN_META.made() ? OWN_META.get() : FILE->meta(); }
audio_meta& saveliste::set_meta() { return own_copy(OWN_META, FILE->meta(), clear_meta); }
bool saveliste::has_meta() const { return OWN_META.made() || FILE->has_meta(); }

const audio_extra& saveliste::extra() const { return OWN_EXTRA.made() ? OWN_EXTRA.get() : FILE->extra(); }
audio_extra& saveliste::set_extra() { return own_copy(OWN_EXTRA, FILE->extra(), clear_extra); }
bool saveliste::has_extra() const { return OWN_EXTRA.made() || FILE->has_extra(); }

void saveliste::refer_to(AUDIOZEIGER f, bool clear_ids) {
  FILE = f;
  EACH_SAVE_RECORD_FIELD([this, f](const auto& d) {
    if (d.kind == SaveFieldKind::Header) this->*d.save = f->*d.file;
  });
  OWN_VOLUME = SideRecord<audio_volume>{};
  OWN_META = SideRecord<audio_meta>{};
  OWN_EXTRA = SideRecord<audio_extra>{};
  // Only a file that has ids the save's file has not gets a copy of its
  // side record; the others are read through.
  if (!clear_ids) return;
  if (f->has_meta() && clears_meta(f->meta())) set_meta();
  if (f->has_extra() && clears_extra(f->extra())) set_extra();
}

audioliste saveliste::as_file() const {
  audioliste a = *FILE;
  a.NEXT = a.PREV = a.LAST = nullptr;
  EACH_SAVE_RECORD_FIELD([this, &a](const auto& d) { a.*d.file = this->*d.save; });
  a.ORIGPFAD = FILE->PFAD;
  if (OWN_VOLUME.made()) a.VOLUME = OWN_VOLUME;
  if (OWN_META.made()) a.META = OWN_META;
  if (OWN_EXTRA.made()) a.EXTRA = OWN_EXTRA;
  return a;
}

void saveliste::take_step_fields(const audioliste& w) {
  EACH_SAVE_RECORD_FIELD([this, &w](const auto& d) {
    if (d.kind != SaveFieldKind::Use) this->*d.save = w.*d.file;
  });
  if (w.volume() != volume()) set_volume() = w.volume();
  if (w.meta() != meta()) set_meta() = w.meta();
  if (w.extra() != extra()) set_extra() = w.extra();
}


}  // namespace model
