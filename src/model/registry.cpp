// The media registry: AUDIODATEI_NEU, PROOF_EXIST, SETZLAUFWERK and the
// index beside each file list. See registry.h for the globals it touches.
#include "model/registry.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "model/arena.h"
#include "model/huge_pages.h"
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
//
// Every record of a list is numbered in list order as it is indexed; two
// open-addressed tables map a key to those numbers: the record's id, and a
// 64-bit hash of its ORIGPFAD. A key has one slot, whatever number of
// records share it (thousands of entries of a list on the placeholder
// path, one id given to many files): the slot holds the first and the last
// number under the key, and the numbers under one key are chained in list
// order beside the table. So an insert and the usual lookup take constant
// time, and a long chain never lies in the way of another key's probe. A
// slot holds the key itself, so a lookup that misses (the usual case while
// a load registers new files) compares numbers inside the table and never
// reads a record; only a slot whose key fits leads to the records, whose
// own field then decides (a path with the same hash is passed over, a field
// that no longer fits its key makes the index stale).

class SlotTable {
 public:
  static constexpr uint32_t kFree = UINT32_MAX;
  static constexpr uint32_t kErased = UINT32_MAX - 1;

  void clear() {
    slots_.clear();
    next_.clear();
    prev_.clear();
    used_ = 0;
  }

  void insert(uint64_t key, uint32_t order) {
    // Records come in list order: the usual number is the next one, whose
    // chain entries are appended (the vectors grow geometrically).
    if (order == next_.size()) {
      next_.push_back(kFree);
      prev_.push_back(kFree);
    } else if (order > next_.size()) {
      next_.resize(static_cast<std::size_t>(order) + 1, kFree);
      prev_.resize(static_cast<std::size_t>(order) + 1, kFree);
    } else {
      next_[order] = prev_[order] = kFree;
    }
    Slot* s = find(key);
    if (s != nullptr) {
      // Behind the last number under the key (a new record, the usual
      // case), else at its place in list order.
      uint32_t after = s->last;
      while (after != kFree && after > order) after = prev_[after];
      prev_[order] = after;
      next_[order] = after == kFree ? s->first : next_[after];
      if (after == kFree) s->first = order;
      else next_[after] = order;
      if (next_[order] == kFree) s->last = order;
      else prev_[next_[order]] = order;
      return;
    }
    if ((used_ + 1) * 4 > slots_.size() * 3) grow();
    place(Slot{key, order, order});
  }

  // Calls each(order) for every entry under key in list order, until it
  // returns false.
  template <class F>
  void each(uint64_t key, F each) const {
    const Slot* s = find(key);
    if (s == nullptr) return;
    for (uint32_t o = s->first; o != kFree; o = next_[o])
      if (!each(o)) return;
  }

  // Room for n records in all, made at once: a list whose records are
  // indexed many at a time (those a reader registered before its first
  // lookup) sizes the table once instead of doubling it on the way.
  void reserve(std::size_t n) {
    if (n > next_.capacity()) {
      next_.reserve(n);
      prev_.reserve(n);
    }
    // As sparse as a table that grew to hold them (see grow), so a lookup
    // that misses probes as few slots.
    std::size_t size = slots_.empty() ? 64 : slots_.size();
    while ((n + 1) * 4 > size * 3 / 2) size *= 2;
    if (size > slots_.size()) rehash(size);
  }

  // Takes the entry of order out from under key; false when it is not there.
  bool erase(uint64_t key, uint32_t order) {
    Slot* s = find(key);
    if (s == nullptr || order >= next_.size()) return false;
    bool there = false;
    for (uint32_t o = s->first; o != kFree && !there; o = next_[o]) there = o == order;
    if (!there) return false;
    const uint32_t p = prev_[order], n = next_[order];
    if (p == kFree) s->first = n;
    else next_[p] = n;
    if (n == kFree) s->last = p;
    else prev_[n] = p;
    next_[order] = prev_[order] = kFree;
    if (s->first == kFree) s->first = kErased;
    return true;
  }

 private:
  // 16 bytes: the key in two halves keeps the slot free of padding.
  struct Slot {
    uint32_t lo = 0, hi = 0;
    uint32_t first = kFree, last = kFree;
    Slot() = default;
    Slot(uint64_t key, uint32_t f, uint32_t l)
        : lo(static_cast<uint32_t>(key)), hi(static_cast<uint32_t>(key >> 32)), first(f), last(l) {}
    uint64_t key() const { return (static_cast<uint64_t>(hi) << 32) | lo; }
    bool live() const { return first != kFree && first != kErased; }
  };

  std::size_t mask() const { return slots_.size() - 1; }
  std::size_t start(uint64_t key) const {
    // Fibonacci hashing spreads ids that follow each other.
    return static_cast<std::size_t>((key * UINT64_C(0x9E3779B97F4A7C15)) >> 32) & mask();
  }
  // The live slot of key, or nullptr.
  const Slot* find(uint64_t key) const {
    if (slots_.empty()) return nullptr;
    for (std::size_t i = start(key);; i = (i + 1) & mask()) {
      const Slot& s = slots_[i];
      if (s.first == kFree) return nullptr;
      if (s.live() && s.key() == key) return &s;
    }
  }
  Slot* find(uint64_t key) { return const_cast<Slot*>(std::as_const(*this).find(key)); }
  void place(const Slot& slot) {
    for (std::size_t i = start(slot.key());; i = (i + 1) & mask()) {
      Slot& s = slots_[i];
      if (!s.live()) {
        if (s.first == kFree) ++used_;
        s = slot;
        return;
      }
    }
  }
  void grow() {
    // Erased slots are left behind: a table of few live keys keeps its size.
    std::size_t live = 0;
    for (const Slot& s : slots_) live += s.live() ? 1 : 0;
    std::size_t size = 64;
    while ((live + 1) * 4 > size * 3 / 2) size *= 2;
    rehash(std::max(size, slots_.size()));
  }
  // The live slots moved to a table of size slots (a power of two).
  void rehash(std::size_t size) {
    std::vector<Slot, HugePageAllocator<Slot>> old = std::move(slots_);
    slots_.assign(size, Slot{});
    used_ = 0;
    for (const Slot& s : old)
      if (s.live()) place(s);
  }

  // Large tables in huge pages: a table that doubles touches fresh memory.
  std::vector<Slot, HugePageAllocator<Slot>> slots_;
  // The chains: the next and the previous number under the same key.
  std::vector<uint32_t, HugePageAllocator<uint32_t>> next_, prev_;
  std::size_t used_ = 0;  // slots not free (erased ones included)
};

uint64_t path_key(const std::string& path) { return std::hash<std::string_view>{}(path); }
uint64_t id_key(int64_t id) { return static_cast<uint64_t>(id); }

struct ListIndex {
  AUDIOZEIGER head = nullptr;
  AUDIOZEIGER tail = nullptr;  // last record indexed
  std::vector<AUDIOZEIGER, HugePageAllocator<AUDIOZEIGER>> recs;  // the indexed records in list order
  SlotTable by_path;
  SlotTable by_id;
  bool stale = false;  // a record changed under the index: build it afresh
};

// Few lists are looked up at a time (the session's and the save list).
constexpr std::size_t kMaxIndexes = 8;
std::vector<std::unique_ptr<ListIndex>> g_indexes;
uint64_t g_generation = 0;

void add(ListIndex& ix, AUDIOZEIGER r) {
  const auto order = static_cast<uint32_t>(ix.recs.size());
  ix.recs.push_back(r);
  ix.by_path.insert(path_key(r->ORIGPFAD), order);
  ix.by_id.insert(id_key(r->ID), order);
}

// Takes in the records appended since the last lookup; room for many of
// them (a reader's whole table of files) is made once, from their count.
void sync(ListIndex& ix) {
  AUDIOZEIGER r = ix.tail == nullptr ? ix.head : ix.tail->NEXT;
  if (r != nullptr && r->NEXT != nullptr) {
    std::size_t total = ix.recs.size();
    for (AUDIOZEIGER c = r; c != nullptr; c = c->NEXT) ++total;
    ix.recs.reserve(total);
    ix.by_path.reserve(total);
    ix.by_id.reserve(total);
  }
  for (; r != nullptr; r = r->NEXT) {
    add(ix, r);
    ix.tail = r;
  }
}

void rebuild(ListIndex& ix) {
  ix.tail = nullptr;
  ix.recs.clear();
  ix.by_path.clear();
  ix.by_id.clear();
  ix.stale = false;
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
      if (ix->stale) rebuild(*ix);
      else sync(*ix);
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

// The first fitting record by path or by id (the one earliest in the list);
// stale is set when an entry no longer has the value it was indexed under.
AUDIOZEIGER lookup(ListIndex& ix, const std::string& path, int64_t id, const std::string& kind, bool& stale) {
  uint32_t best = SlotTable::kFree;
  const uint64_t pkey = path_key(path);
  // The entries under a key come in list order: the first that fits is
  // the earliest, and the walk ends there.
  ix.by_path.each(pkey, [&](uint32_t order) {
    const AUDIOZEIGER r = ix.recs[order];
    if (r->ORIGPFAD != path) {
      // Another path with the same hash, or one written behind the index.
      if (path_key(r->ORIGPFAD) != pkey) stale = true;
      return !stale;
    }
    if (!kind_fits(r, kind)) return true;
    best = order;
    return false;
  });
  if (stale) return nullptr;
  ix.by_id.each(id_key(id), [&](uint32_t order) {
    if (order >= best) return false;
    const AUDIOZEIGER r = ix.recs[order];
    if (r->ID != id) {
      stale = true;
      return false;
    }
    if (!kind_fits(r, kind)) return true;
    best = order;
    return false;
  });
  if (stale || best == SlotTable::kFree) return nullptr;
  return ix.recs[best];
}

// The number of f in the index, found under key in table; kFree when it is
// not there.
uint32_t order_under(const ListIndex& ix, const SlotTable& table, uint64_t key, AUDIOZEIGER f) {
  uint32_t found = SlotTable::kFree;
  table.each(key, [&](uint32_t order) {
    if (ix.recs[order] != f) return true;
    found = order;
    return false;
  });
  return found;
}

// Moves f from under old_key to new_key in table (the other table tells
// whether f is in the index at all); an index that cannot find f under the
// key it should have is built afresh at its next lookup.
void rekey(ListIndex& ix, SlotTable& table, uint64_t old_key, uint64_t new_key, const SlotTable& other,
           uint64_t other_key, AUDIOZEIGER f) {
  const uint32_t order = order_under(ix, table, old_key, f);
  if (order != SlotTable::kFree) {
    table.erase(old_key, order);
    table.insert(new_key, order);
  } else if (order_under(ix, other, other_key, f) != SlotTable::kFree) {
    ix.stale = true;
  }
}

// The steps of a match: the record's values go back to the caller, the
// reference is counted and the used source range widened.
void take_match(AUDIOZEIGER f, std::string& path, int64_t& id, uint8_t& multichannel, int64_t& sourceoffset,
                int64_t recin, int64_t recout, int64_t nuendopathid) {
  if (nuendopathid != 0 && f->extra().NUENDOPATHID == 0) f->set_extra().NUENDOPATHID = nuendopathid;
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

// Whether EXCHANGE_PATH would give path back unchanged.
bool in_exchange_form(const std::string& path) {
  if (path.empty()) return false;  // becomes "!?"
  if (!PFADWIELWNAME) return true;
  if (path.size() >= 2 && path[1] == ':') return false;  // a drive letter may be relinked
  return path[0] == '/' || path == "_";
}

// The slot of the table whose volume has this drive letter, -1 when none
// has. The occupied slots end at the first without a letter. "?" is the
// letter of every mounted volume here, so it names none of them.
int drive_of_letter(char letter) {
  if (letter == '?') return -1;
  for (int i = 0; i < MAX_DRIVES && !DRIVE[i].LETTER.empty(); ++i)
    if (lower_char(DRIVE[i].LETTER[0]) == lower_char(letter)) return i;
  return -1;
}

}  // namespace

bool DRIVE_LETTER_KNOWN(char letter) { return drive_of_letter(letter) >= 0; }

void SETZLAUFWERK(std::string& drive, std::string& volid, std::string& fstype, std::string& volname) {
  volid = upper(volid);
  volname = upper(volname);
  if (!drive.empty()) {
    const int i = drive_of_letter(drive[0]);
    if (i >= 0) {
      volid = DRIVE[i].ID;
      fstype = DRIVE[i].TYP;
      volname = DRIVE[i].NAME;
      return;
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
  if (path_in.empty()) return EXCHANGE_PATH("!?");
  if (!PFADWIELWNAME) return path_in;
  const std::string moved = relinked(path_in);
  const std::string& path = moved.empty() ? path_in : moved;
  if (path[0] == '/' || path == "_") return path;
  // Made in one piece: this runs for every file of a list.
  std::string out;
  out.reserve(9 + path.size());
  out.append("/Volumes/").append(path);
  return out;
}

namespace {

// The header of a new session file read into it, with its metadata in the
// session's huge-page blocks, not in as many fresh pages of the heap: made
// there by the broadcast-wave reader, moved there from the other readers.
void read_header(audioliste& f) {
  READ_FILE_PROPERTIES(f.PFAD, f, &SESSION_ARENA());
  f.META.move_into(SESSION_ARENA());
  TAKE_HEAP_GROWTH();
}

// AUDIODATEI_NEU with the exchange path of path_in already made (the
// lookup before it made it); the record takes that string over. path may
// be path_in itself: path_in is read only before path is taken.
void new_file(AUDIOZEIGER& head, const std::string& path_in, std::string&& path, int64_t& id,
              uint8_t& multichannel, int64_t sourceoffset, const std::string& tape, const std::string& kind,
              int64_t nuendopathid) {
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
  f->PFAD = path;
  f->ORIGPFAD = std::move(path);

  if (kind == "VIDEO") {
    f->ID = VIDEODATEIANZAHL;
    f->ORIGID = VIDEODATEIANZAHL;
    const std::string ext = lower_extension(f->ORIGPFAD);
    if (ext == ".avi" || ext == ".mp4" || ext == ".mpg" || ext == ".mov" || ext == ".mxv") f->TYP = "VIDEO";
    id = VIDEODATEIANZAHL;
    // A picture file is looked for like a sound file: a missing one is
    // offline, and a save does not count its clips as written.
    read_header(*f);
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
  if (!tape.empty()) f->set_meta().AESTAPE = tape;
  // A file of an edit list (path id 0) gets no side record.
  if (nuendopathid != 0 || f->has_extra()) f->set_extra().NUENDOPATHID = nuendopathid;

  read_header(*f);
  multichannel = f->MULTICHANNEL;
  f->MINRECIN = f->LENGTH;
  f->MAXRECOUT = 0;

  if (!kind.empty()) {
    f->TYP = kind;
  } else {
    const std::string ext = lower_extension(f->ORIGPFAD);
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

  if (id_in == 0 && head == ANF_SAVE_DATEI_ZEIGER && !was_empty && f->PREV != nullptr) {
    f->ID = f->PREV->ID + 1;
    id = f->ID;
  } else if (id_in != -1) {
    id = AUDIODATEIANZAHL + AUDIODATEI_FEHLEND;
  }
}

}  // namespace

void AUDIODATEI_NEU(AUDIOZEIGER& head, const std::string& path_in, int64_t& id, uint8_t& multichannel,
                    int64_t sourceoffset, const std::string& tape, const std::string& kind,
                    int64_t nuendopathid) {
  if (aborted()) return;
  new_file(head, path_in, EXCHANGE_PATH(path_in), id, multichannel, sourceoffset, tape, kind, nuendopathid);
}

void AUDIODATEI_NEU(AUDIOZEIGER& head, std::string&& path_in, int64_t& id, uint8_t& multichannel,
                    int64_t sourceoffset, const std::string& tape, const std::string& kind,
                    int64_t nuendopathid) {
  // A name in any other form is made into the stored one, as a kept name is.
  if (!in_exchange_form(path_in)) {
    AUDIODATEI_NEU(head, std::as_const(path_in), id, multichannel, sourceoffset, tape, kind, nuendopathid);
    return;
  }
  if (aborted()) return;
  new_file(head, path_in, std::move(path_in), id, multichannel, sourceoffset, tape, kind, nuendopathid);
}

void PROOF_EXIST(AUDIOZEIGER& head, std::string& path, int64_t& id, uint8_t& multichannel,
                 int64_t& sourceoffset, int64_t recin, int64_t recout, const std::string& kind,
                 int64_t nuendopathid) {
  if (aborted()) return;
  multichannel = 0;
  if (IMPORT != 0 && id != 0) id += PREIMPORT_AUDIODATEIANZAHL;

  // A file is found again under the path it was stored with; a path in
  // that form already (the usual case) is looked up without a copy.
  std::string exchanged;
  if (!path.empty() && !in_exchange_form(path)) exchanged = EXCHANGE_PATH(path);
  const std::string& key = path.empty() || !exchanged.empty() ? exchanged : path;
  AUDIOZEIGER f = head == nullptr ? nullptr : FIND_FILE(head, key, id, kind);
  if (f == nullptr) {
    // The new record is stored under the key just looked up (an empty path
    // becomes the placeholder, whose exchange path is made afresh).
    const bool was_empty = path.empty();
    if (was_empty) path = DUMMYST;
    AUDIOZEIGER before = head == nullptr ? nullptr : (head->LAST != nullptr ? head->LAST : head);
    if (aborted()) return;
    // key is dead after this: the record takes a made exchange path over.
    std::string stored = was_empty ? EXCHANGE_PATH(path) : exchanged.empty() ? path : std::move(exchanged);
    new_file(head, path, std::move(stored), id, multichannel, sourceoffset, std::string(), kind, nuendopathid);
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
  for (auto& ix : g_indexes)
    rekey(*ix, ix->by_id, id_key(f->ID), id_key(id), ix->by_path, path_key(f->ORIGPFAD), f);
  f->ID = id;
}

void SET_FILE_ORIGPFAD(AUDIOZEIGER f, const std::string& path) {
  if (f->ORIGPFAD == path) return;
  for (auto& ix : g_indexes)
    rekey(*ix, ix->by_path, path_key(f->ORIGPFAD), path_key(path), ix->by_id, id_key(f->ID), f);
  f->ORIGPFAD = path;
}

// The kind is compared with the record's own field at every lookup, so the
// index needs no change for it.
void SET_FILE_TYP(AUDIOZEIGER f, const std::string& typ) { f->TYP = typ; }

void FORGET_FILE_INDEX() { g_indexes.clear(); }

}  // namespace model
