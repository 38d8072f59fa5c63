// The media registry: AUDIODATEI_NEU, PROOF_EXIST, SETZLAUFWERK and the
// index beside each file list. See registry.h for the globals it touches.
#include "model/registry.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

#include "model/arena.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/media_header.h"
#include "model/ui_port.h"

namespace model {

namespace {

std::string upper(std::string s) {
  for (char& ch : s)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return s;
}

char lower_char(char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch; }

std::string lower_extension(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  std::string e = path.substr(dot);
  for (char& ch : e) ch = lower_char(ch);
  return e;
}

// A cancelled load registers nothing more; a short pause lets the window
// catch up.
bool aborted() {
  if (!BreakFlag) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

// ---- the index -------------------------------------------------------------

struct Entry {
  AUDIOZEIGER rec;
  uint64_t order;  // position in the list, counted as indexed
};

struct ListIndex {
  AUDIOZEIGER head = nullptr;
  AUDIOZEIGER tail = nullptr;  // last record indexed
  uint64_t next_order = 0;
  std::unordered_map<std::string, std::vector<Entry>> by_path;
  std::unordered_map<int64_t, std::vector<Entry>> by_id;
  std::unordered_map<AUDIOZEIGER, uint64_t> order_of;
};

// Few lists are looked up at a time (the session's and the save list).
constexpr std::size_t kMaxIndexes = 8;
std::vector<std::unique_ptr<ListIndex>> g_indexes;
uint64_t g_generation = 0;

void insert_sorted(std::vector<Entry>& v, Entry e) {
  auto it = std::upper_bound(v.begin(), v.end(), e.order,
                             [](uint64_t o, const Entry& x) { return o < x.order; });
  v.insert(it, e);
}

void erase_rec(std::vector<Entry>& v, AUDIOZEIGER rec) {
  v.erase(std::remove_if(v.begin(), v.end(), [rec](const Entry& x) { return x.rec == rec; }), v.end());
}

void add(ListIndex& ix, AUDIOZEIGER r) {
  const uint64_t order = ix.next_order++;
  ix.by_path[r->ORIGPFAD].push_back({r, order});
  ix.by_id[r->ID].push_back({r, order});
  ix.order_of[r] = order;
}

// Takes in the records appended since the last lookup.
void sync(ListIndex& ix) {
  AUDIOZEIGER r = ix.tail == nullptr ? ix.head : ix.tail->NEXT;
  for (; r != nullptr; r = r->NEXT) {
    add(ix, r);
    ix.tail = r;
  }
}

void rebuild(ListIndex& ix) {
  ix.tail = nullptr;
  ix.next_order = 0;
  ix.by_path.clear();
  ix.by_id.clear();
  ix.order_of.clear();
  sync(ix);
}

ListIndex& index_for(AUDIOZEIGER head) {
  // Records of a released session are gone, and their addresses may come
  // back for new ones.
  if (g_generation != SESSION_ARENA().generation()) {
    g_indexes.clear();
    g_generation = SESSION_ARENA().generation();
  }
  for (auto& ix : g_indexes)
    if (ix->head == head) {
      sync(*ix);
      return *ix;
    }
  if (g_indexes.size() >= kMaxIndexes) g_indexes.erase(g_indexes.begin());
  g_indexes.push_back(std::make_unique<ListIndex>());
  ListIndex& ix = *g_indexes.back();
  ix.head = head;
  sync(ix);
  return ix;
}

bool kind_fits(AUDIOZEIGER r, const std::string& kind) { return kind.empty() || r->TYP == kind; }

// The first fitting record by path and by id; stale is set when an entry
// no longer has the value it was indexed under.
AUDIOZEIGER lookup(ListIndex& ix, const std::string& path, int64_t id, const std::string& kind, bool& stale) {
  AUDIOZEIGER best = nullptr;
  uint64_t best_order = UINT64_MAX;
  if (auto it = ix.by_path.find(path); it != ix.by_path.end()) {
    for (const Entry& e : it->second) {
      if (e.rec->ORIGPFAD != path) {
        stale = true;
        return nullptr;
      }
      if (kind_fits(e.rec, kind)) {
        best = e.rec;
        best_order = e.order;
        break;
      }
    }
  }
  if (auto it = ix.by_id.find(id); it != ix.by_id.end()) {
    for (const Entry& e : it->second) {
      if (e.rec->ID != id) {
        stale = true;
        return nullptr;
      }
      if (e.order >= best_order) break;
      if (kind_fits(e.rec, kind)) {
        best = e.rec;
        break;
      }
    }
  }
  return best;
}

// The steps of a match: the record's values go back to the caller, the
// reference is counted and the used source range widened.
void take_match(AUDIOZEIGER f, std::string& path, int64_t& id, uint8_t& multichannel, int64_t& sourceoffset,
                int64_t recin, int64_t recout, int64_t nuendopathid) {
  if (nuendopathid != 0 && f->NUENDOPATHID == 0) f->NUENDOPATHID = nuendopathid;
  id = f->ID;
  if (!SEARCH) ++f->REFCOUNT;
  if (path.empty()) path = f->PFAD;
  if (f->MULTICHANNEL != 0) multichannel = 1;
  sourceoffset = f->SOURCEOFFSET;
  if (SETDUMMY) return;
  const int64_t in = recin - sourceoffset;
  const int64_t out = recout - sourceoffset;
  if (f->MINRECIN == 0 && f->MAXRECOUT == 0) {
    f->MINRECIN = in;
    f->MAXRECOUT = out;
  }
  if (in < f->MINRECIN) f->MINRECIN = in;
  if (out > f->MAXRECOUT) f->MAXRECOUT = out;
  f->USED = 1;
}

// A drive-letter path ("X:/folder/a.wav") on a volume the table knows:
// the volume name and the path from its first "/" on. Empty otherwise.
std::string relinked(const std::string& path) {
  if (path.size() < 2 || path[1] != ':') return std::string();
  std::string drive(1, path[0]), volid, fstype, volname;
  SETZLAUFWERK(drive, volid, fstype, volname);
  if (volname.empty()) return std::string();
  const std::size_t slash = path.find('/');
  return volname + (slash == std::string::npos ? path : path.substr(slash));
}

}  // namespace

void SETZLAUFWERK(std::string& drive, std::string& volid, std::string& fstype, std::string& volname) {
  volid = upper(volid);
  volname = upper(volname);
  if (!drive.empty()) {
    // The occupied slots end at the first without a letter. "?" is the
    // letter of every mounted volume here, so it names none of them.
    if (drive[0] != '?') {
      for (int i = 0; i < MAX_DRIVES && !DRIVE[i].LETTER.empty(); ++i) {
        if (lower_char(DRIVE[i].LETTER[0]) == lower_char(drive[0])) {
          volid = DRIVE[i].ID;
          fstype = DRIVE[i].TYP;
          volname = DRIVE[i].NAME;
          return;
        }
      }
    }
    volid.clear();
    fstype.clear();
    volname.clear();
    return;
  }
  if (!volid.empty()) {
    for (int i = 0; i < MAX_DRIVES; ++i) {
      if (upper(DRIVE[i].ID) == volid) {
        drive = DRIVE[i].LETTER + ":";
        fstype = DRIVE[i].TYP;
        volname = DRIVE[i].NAME;
        return;
      }
    }
  } else if (!volname.empty()) {
    for (int i = 0; i < MAX_DRIVES; ++i) {
      if (upper(DRIVE[i].NAME) == volname) {
        drive = DRIVE[i].LETTER + ":";
        fstype = DRIVE[i].TYP;
        return;
      }
    }
  } else {
    return;  // nothing to complete
  }
  drive = "_:";
  volid.clear();
  fstype.clear();
  volname.clear();
}

std::string EXCHANGE_PATH(const std::string& path_in) {
  std::string path = path_in.empty() ? std::string("!?") : path_in;
  if (!PFADWIELWNAME) return path;
  const std::string moved = relinked(path);
  if (!moved.empty()) path = moved;
  if (path[0] != '/' && path != "_") path = "/Volumes/" + path;
  return path;
}

void AUDIODATEI_NEU(AUDIOZEIGER& head, const std::string& path_in, int64_t& id, uint8_t& multichannel,
                    int64_t sourceoffset, const std::string& tape, const std::string& kind,
                    int64_t nuendopathid) {
  if (aborted()) return;
  const bool was_empty = head == nullptr;
  if (kind == "AUDIO") ++AUDIODATEIANZAHL;
  if (kind == "VIDEO") ++VIDEODATEIANZAHL;
  AUDIOZEIGER f = nullptr;
  APPENDAUDIOFILE(head, f);

  if (path_in.empty()) ui().status(0, "bad filename! ID " + std::to_string(AUDIODATEIANZAHL));
  if (PFADWIELWNAME && !path_in.empty()) {
    const std::string moved = relinked(path_in);
    if (!moved.empty()) ui().log_text(std::string(1, path_in[0]) + " relinked to " + moved);
  }
  const std::string path = EXCHANGE_PATH(path_in);
  f->ORIGPFAD = path;
  f->PFAD = path;

  if (kind == "VIDEO") {
    f->ID = VIDEODATEIANZAHL;
    f->ORIGID = VIDEODATEIANZAHL;
    const std::string ext = lower_extension(path);
    if (ext == ".avi" || ext == ".mp4" || ext == ".mpg" || ext == ".mov" || ext == ".mxv") f->TYP = "VIDEO";
    id = VIDEODATEIANZAHL;
    return;
  }

  const int64_t id_in = id;
  if (id == 0) {
    f->ID = AUDIODATEIANZAHL + AUDIODATEI_FEHLEND;
  } else if (IMPORT != 0) {
    f->ID = AUDIODATEIANZAHL;
  } else {
    // A reader's own numbers that leave a gap are counted, so that the
    // numbers given to files without one follow on.
    if (id != AUDIODATEIANZAHL + AUDIODATEI_FEHLEND && nuendopathid == 0) ++AUDIODATEI_FEHLEND;
    f->ID = id;
  }
  f->ORIGID = f->ID;
  f->SOURCEOFFSET = sourceoffset;
  f->AESTAPE = tape;
  f->NUENDOPATHID = nuendopathid;

  READ_FILE_PROPERTIES(f->PFAD, *f);
  multichannel = f->MULTICHANNEL;
  f->MINRECIN = f->LENGTH;
  f->MAXRECOUT = 0;

  if (!kind.empty()) {
    f->TYP = kind;
  } else {
    const std::string ext = lower_extension(path);
    if (ext == ".wav" || ext == ".aif" || ext == ".bwf" || ext == ".mxf") f->TYP = "AUDIO";
    else if (ext == ".avi" || ext == ".mp4" || ext == ".mpg" || ext == ".mov" || ext == ".mxv") f->TYP = "VIDEO";
  }

  if (f->OFFLINE != 0) {
    if (kind == "REGION") f->OFFLINE = 0;
    else ++OFFLINE_FILES;
  } else {
    ++ONLINE_FILES;
    ALLFILESPACE += f->FILESIZE;
    if (f->CHANNELS == 1) {
      ++MONO_FILE;
    } else {
      if (f->CHANNELS == 2) ++STEREO_FILE;
      else ++OTHERCHANNELS;
      multichannel = 1;
      STEREOFILESPACE += f->FILESIZE;
    }
  }

  if (id_in == 0 && head == ANF_SAVE_ZEIGER && !was_empty && f->PREV != nullptr) {
    f->ID = f->PREV->ID + 1;
    id = f->ID;
  } else if (id_in != -1) {
    id = AUDIODATEIANZAHL + AUDIODATEI_FEHLEND;
  }
}

void PROOF_EXIST(AUDIOZEIGER& head, std::string& path, int64_t& id, uint8_t& multichannel,
                 int64_t& sourceoffset, int64_t recin, int64_t recout, const std::string& kind,
                 int64_t nuendopathid) {
  if (aborted()) return;
  multichannel = 0;
  if (IMPORT != 0 && id != 0) id += PREIMPORT_AUDIODATEIANZAHL;

  // A file is found again under the path it was stored with.
  const std::string key = path.empty() ? std::string() : EXCHANGE_PATH(path);
  AUDIOZEIGER f = head == nullptr ? nullptr : FIND_FILE(head, key, id, kind);
  if (f == nullptr) {
    if (path.empty()) path = DUMMYST;
    AUDIOZEIGER before = head == nullptr ? nullptr : (head->LAST != nullptr ? head->LAST : head);
    AUDIODATEI_NEU(head, path, id, multichannel, sourceoffset, std::string(), kind, nuendopathid);
    if (head == nullptr) return;
    f = head->LAST != nullptr ? head->LAST : head;
    if (f == before) return;  // nothing was made
  }
  take_match(f, path, id, multichannel, sourceoffset, recin, recout, nuendopathid);
}

void PROOF_RECORD(AUDIOZEIGER f, std::string& path, int64_t& id, uint8_t& multichannel,
                  int64_t& sourceoffset, int64_t recin, int64_t recout) {
  if (aborted() || f == nullptr) return;
  multichannel = 0;
  take_match(f, path, id, multichannel, sourceoffset, recin, recout, 0);
}

AUDIOZEIGER FIND_FILE(AUDIOZEIGER head, const std::string& path, int64_t id, const std::string& kind) {
  if (head == nullptr) return nullptr;
  ListIndex& ix = index_for(head);
  bool stale = false;
  AUDIOZEIGER f = lookup(ix, path, id, kind, stale);
  if (stale) {
    // A field was written behind the index's back: index the list afresh.
    rebuild(ix);
    stale = false;
    f = lookup(ix, path, id, kind, stale);
  }
  return f;
}

void SET_FILE_ID(AUDIOZEIGER f, int64_t id) {
  if (f->ID == id) return;
  for (auto& ix : g_indexes) {
    auto it = ix->order_of.find(f);
    if (it == ix->order_of.end()) continue;
    erase_rec(ix->by_id[f->ID], f);
    insert_sorted(ix->by_id[id], {f, it->second});
  }
  f->ID = id;
}

void SET_FILE_ORIGPFAD(AUDIOZEIGER f, const std::string& path) {
  if (f->ORIGPFAD == path) return;
  for (auto& ix : g_indexes) {
    auto it = ix->order_of.find(f);
    if (it == ix->order_of.end()) continue;
    erase_rec(ix->by_path[f->ORIGPFAD], f);
    insert_sorted(ix->by_path[path], {f, it->second});
  }
  f->ORIGPFAD = path;
}

// The kind is compared with the record's own field at every lookup, so the
// index needs no change for it.
void SET_FILE_TYP(AUDIOZEIGER f, const std::string& typ) { f->TYP = typ; }

void FORGET_FILE_INDEX() { g_indexes.clear(); }

}  // namespace model
