// SessionSnapshot: the session's lists and counters kept before a save
// and written back after it. Reads and writes ANFANGTRACKZEIGER (with every
// track's clips), ANFANG_DATEI_ZEIGER, ANF_MARK_ZEIGER, ANF_SCENE_ZEIGER
// and the session counters of konstanten.h; moves the session's files
// that a save step moved on disk (FILE_MOVED).
//
// The records are visited field by field through the list of fields of
// their kind (record_fields.h), which three passes share: the first bounds
// the block, the second packs the fields into it, the third gives them
// back. A record kind with a field its list does not name does not
// compile, so no field can be left out of the snapshot.
#include "model/session_snapshot.h"

#include <sys/stat.h>

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/huge_pages.h"
#include "model/media_files.h"
#include "model/packed_numbers.h"
#include "model/platform.h"
#include "model/konstanten.h"
#include "model/record_fields.h"
#include "model/registry.h"

namespace model {

namespace {

// The counters a save's steps raise or lower with what they append, relink
// or evaluate (the save list's own results, SAVEDAUDIODATEIEN and
// SAVEDFILESPACE, are the last save's and stay), and what the writers set
// for the file they write (the Samplitude EDL its version, the Nuendo XML
// its length, fader scale and id count, AES31 its rate indicators, Pro
// Tools 5 its frame code and a frame rate it writes as 25, OpenTL its
// track file extension), failed saves included: the session's own values
// come back.
#define QV_G(g) SessionGlobal{#g, &g}
const std::vector<SessionGlobal> kKept{
    QV_G(TRACKANZAHL),     QV_G(CLIPANZAHL),        QV_G(MARKERANZAHL),       QV_G(SELECTED_TRACKS),
    QV_G(AUDIODATEIANZAHL), QV_G(VIDEODATEIANZAHL), QV_G(AUDIODATEI_FEHLEND), QV_G(ONLINE_FILES),
    QV_G(OFFLINE_FILES),   QV_G(OPEN_FILES),        QV_G(WAV_FILE),           QV_G(BWF_FILE),
    QV_G(AIF_FILE),        QV_G(MXF_FILE),          QV_G(BAF_FILE),           QV_G(OTHERFORMATS),
    QV_G(MONO_FILE),       QV_G(STEREO_FILE),       QV_G(OTHERCHANNELS),      QV_G(DIFFERING_FS_FILES),
    QV_G(STEREO_TRACK),    QV_G(GAINPOINTS),        QV_G(REGIONCLIPS),        QV_G(HARDCUTS),
    QV_G(FADEINS),         QV_G(FADEOUTS),          QV_G(OVERLOADEDFADES),    QV_G(PHASENINVERTED),
    QV_G(COMBINEMULTIMONO), QV_G(EVENTINDEX),       QV_G(FADEANZAHL),         QV_G(DOUBLEFILES),
    QV_G(TORENAME),        QV_G(STEREO_EXP),        QV_G(MULTITRACK),         QV_G(BITWEITE),
    QV_G(SECHSDB),         QV_G(ZWOELFDB),          QV_G(VIDEO),              QV_G(ALLE),
    QV_G(ALLEEVENTS),      QV_G(ALLFILESPACE),      QV_G(STEREOFILESPACE),    QV_G(PROJSTART),
    QV_G(PROJENDE),        QV_G(MAXCLIPGAIN),       QV_G(MAXAUTOMATIONGAIN),  QV_G(MXFFILESTOCONVERT),
    QV_G(SPLITPTX),        QV_G(FRAMERATE),         QV_G(FRAME_SAMPLES),      QV_G(PT5_FRAMERATE),
    QV_G(XML_ID_COUNTER),  QV_G(AUTOMATION_PARAMETER), QV_G(AUTOMATION_PARAMETER_2), QV_G(SAMPLERATE),
    QV_G(PROJECTLENGTH),   QV_G(EDL_VERSION),       QV_G(TRKEXT),             QV_G(XML_VOLUMEMAX),
    QV_G(FRAMERATE_INDICATOR), QV_G(SAMPLERATE_INDICATOR)};
#undef QV_G

// The files moved on disk since the last snapshot was taken.
std::vector<std::pair<std::string, std::string>> g_moved;

// Each clip and file of the session given back whose path (or loaded
// path) is a moved file's gets the file's new path, the moves taken in
// their order. The fields are found through their paths, so a save that
// renamed many files costs one pass over the records.
void follow_moves() {
  if (g_moved.empty()) return;
  std::unordered_set<std::string_view> moved_from;
  for (const auto& m : g_moved) moved_from.insert(m.first);
  // The path fields that hold each path a move starts from.
  std::unordered_map<std::string, std::vector<std::string*>> at;
  const auto note = [&](std::string& field) {
    if (moved_from.count(field) != 0) at[field].push_back(&field);
  };
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) note(c->PFAD);
  for (AUDIOZEIGER f = ANFANG_DATEI_ZEIGER; f != nullptr; f = f->NEXT) {
    note(f->PFAD);
    note(f->ORIGPFAD);
  }
  for (const auto& [from, to] : g_moved) {
    const auto it = at.find(from);
    if (it == at.end()) continue;
    std::vector<std::string*> fields = std::move(it->second);
    at.erase(it);
    for (std::string* f : fields) *f = to;
    std::vector<std::string*>& now = at[to];
    now.insert(now.end(), fields.begin(), fields.end());
  }
  // A rename leaves the file as it was; where the file system keeps no
  // time of the last write, the stamp holds the change time, which a
  // rename moves: a record of a moved file takes the time of the file it
  // measured, so that a later save does not take the move for a change.
  std::unordered_set<std::string_view> moved_to;
  for (const auto& m : g_moved) moved_to.insert(m.second);
  for (AUDIOZEIGER f = ANFANG_DATEI_ZEIGER; f != nullptr; f = f->NEXT) {
    if (!f->STAMP.known() || moved_to.count(f->PFAD) == 0) continue;
    struct stat st {};
    if (::stat(LOCAL_PATH(f->PFAD).c_str(), &st) != 0) continue;
    const FileStamp now = STAMP_OF(st);
    if (now.since(f->STAMP) == StampChange::Rewritten) f->STAMP.changed = now.changed;
  }
}

// The text slots of each record kind, one per text field (those of its
// side records included): a text is packed as a mark when it equals the
// text of the same slot in the record before.
template <class R>
constexpr std::size_t texts_of() {
  std::size_t n = 0;
  std::apply(
      [&n](const auto&... d) {
        const auto one = [&n](const auto& f) {
          using M = typename std::remove_cvref_t<decltype(f)>::type;
          if constexpr (std::is_same_v<M, std::string>) {
            ++n;
          } else if constexpr (std::remove_cvref_t<decltype(f)>::kind == FieldKind::Group) {
            n += texts_of<M>();
          } else if constexpr (requires(const M& m) { m.get(); }) {
            n += texts_of<std::remove_cvref_t<decltype(std::declval<const M&>().get())>>();
          }
        };
        (one(d), ...);
      },
      RecordFields<R>::list);
  return n;
}
enum Slots : std::size_t {
  kTrackTexts = 0,
  kClipTexts = kTrackTexts + texts_of<trackliste>(),
  kFileTexts = kClipTexts + texts_of<eventliste>(),
  kMarkerTexts = kFileTexts + texts_of<audioliste>(),
  kSlots = kMarkerTexts + texts_of<markerliste>()
};

// One pass over the records. Bound counts the most bytes the records can
// take, Pack writes them, GiveBack reads them into the records.
//
// A record goes out as its address and its fields in the order of its
// visit() list. A number, flag or link (an address) goes out as its own
// bytes, fixed in width, so packing and giving back copy a record's
// numbers without a loop; an eight-byte one as four where it fits (a
// number in 32 bits, a link near its record: records of a list stand
// close together in the arena), else with an escape. A text goes out as
// a mark: 0 when it repeats its field in the record before, 1 when it
// repeats the text before it in its own record, else its length + 2 (7
// bits a byte) and its bytes. Most of a large list's texts repeat their
// neighbours'.
enum class Mode { Bound, Pack, GiveBack };

template <Mode M>
class Pass {
 public:
  explicit Pass(unsigned char* at = nullptr) : at_(at) {}

  std::size_t bytes() const { return n_; }
  const unsigned char* end() const { return at_; }

  // The address of the next record of a list, nullptr at its end; the
  // record's texts start at slot. The address goes out against the record
  // before, the record's links against the record.
  template <class T>
  void record(T*& r, std::size_t first_slot) {
    wide(r, record_);
    if (r != nullptr) record_ = reinterpret_cast<uintptr_t>(r);
    slot_ = first_slot;
    previous_text_ = nullptr;
  }

  // A number, flag or link.
  template <class T>
  void plain(T& v) {
    static_assert(std::is_integral_v<T> || std::is_pointer_v<T>);
    if constexpr (sizeof(T) == 8) {
      wide(v, std::is_pointer_v<T> ? record_ : 0);
    } else if constexpr (M == Mode::Bound) {
      n_ += sizeof(T);
    } else if constexpr (M == Mode::Pack) {
      std::memcpy(at_, &v, sizeof(T));
      at_ += sizeof(T);
    } else {
      T was;
      std::memcpy(&was, at_, sizeof(T));
      at_ += sizeof(T);
      // Most records are as they were: one written again only where it
      // changed leaves the others' memory clean (nothing to write back).
      if (v != was) v = was;
    }
  }

  // A field packed like any other but never given back.
  template <class T>
  void kept(T& v) {
    if constexpr (M == Mode::GiveBack) {
      T skipped = v;
      plain(skipped);
    } else {
      plain(v);
    }
  }

  void text(std::string& s) {
    if constexpr (M == Mode::Bound) {
      // The mark of the longest length, and the bytes.
      n_ += 10 + s.size();
      return;
    }
    // A kind with more texts than its slots shares the last one: the
    // repeat mark is then rarer, never wrong.
    const std::size_t slot = slot_ < kSlots ? slot_ : kSlots - 1;
    ++slot_;
    std::string_view& last = last_[slot];
    const std::string_view* before = previous_text_;
    previous_text_ = &last;
    if constexpr (M == Mode::GiveBack) {
      // Most texts repeat (mark 0) and are as they were: the usual way
      // through reads a byte and compares, and writes nothing.
      const unsigned char mark = *at_;
      if (mark == 0) {
        ++at_;
      } else if (mark == 1) {
        ++at_;
        last = *before;
      } else {
        last = stored_text();
      }
      const std::size_t n = last.size();
      if (s.size() != n || (n != 0 && std::memcmp(s.data(), last.data(), n) != 0)) s.assign(last);
    } else {
      // A slot's text before its first record is the empty text, in
      // packing and in giving back alike.
      const std::string_view v = s;
      if (v == last) {
        *at_++ = 0;
        return;
      }
      last = v;
      if (before != nullptr && v == *before) {
        *at_++ = 1;
        return;
      }
      put(v.size() + 2);
      std::memcpy(at_, v.data(), v.size());
      at_ += v.size();
    }
  }

  // A side record: whether it is made, then its fields.
  template <class T, class F>
  void side(SideRecord<T>& r, F fields) {
    uint8_t made = r.made() ? 1 : 0;
    plain(made);
    if constexpr (M == Mode::GiveBack) {
      if (made == 0) {
        if (r.made()) r = SideRecord<T>();
        return;
      }
    } else if (made == 0) {
      return;
    }
    fields(r.edit());
  }

 private:
  void put(uint64_t v) { at_ = packed::put(at_, v); }
  // A text's length + 2 and its bytes.
  std::string_view stored_text() {
    const uint64_t n = packed::take(at_);
    const std::string_view v(reinterpret_cast<const char*>(at_), static_cast<std::size_t>(n - 2));
    at_ += n - 2;
    return v;
  }

  // An eight-byte number or link: four bytes, its distance from ref (0
  // for a number, an address for a link), where that fits; else the
  // escape mark and its eight bytes. A null link is a mark of its own.
  static constexpr int32_t kEscape = INT32_MIN, kNull = INT32_MIN + 1;
  template <class T>
  void wide(T& v, uintptr_t ref) {
    if constexpr (M == Mode::Bound) {
      n_ += 4 + sizeof(T);
    } else if constexpr (M == Mode::Pack) {
      uint64_t x = 0;
      std::memcpy(&x, &v, 8);
      int32_t w = kEscape;
      if (std::is_pointer_v<T> && x == 0) {
        w = kNull;
      } else {
        const auto d = static_cast<int64_t>(x - ref);
        if (d > kNull && d <= INT32_MAX) w = static_cast<int32_t>(d);
      }
      std::memcpy(at_, &w, 4);
      at_ += 4;
      if (w == kEscape) {
        std::memcpy(at_, &x, 8);
        at_ += 8;
      }
    } else {
      int32_t w = 0;
      std::memcpy(&w, at_, 4);
      at_ += 4;
      uint64_t x = 0;
      if (w == kEscape) {
        std::memcpy(&x, at_, 8);
        at_ += 8;
      } else if (!std::is_pointer_v<T> || w != kNull) {
        x = ref + static_cast<uint64_t>(static_cast<int64_t>(w));
      }
      uint64_t now = 0;
      std::memcpy(&now, &v, 8);
      if (now != x) std::memcpy(&v, &x, 8);
    }
  }

  unsigned char* at_;
  uintptr_t record_ = 0;
  std::size_t n_ = 0;
  std::size_t slot_ = 0;
  std::array<std::string_view, kSlots> last_{};
  const std::string_view* previous_text_ = nullptr;
};

// A record's fields, as its kind's list names them: numbers, flags and
// links as themselves, texts as texts, a side record as whether it is
// made and then its own fields, the user's choice packed and not given
// back.
template <class P, class R>
void visit(P& p, R& r) {
  EACH_FIELD(r, [&p](const auto& d, auto& v) {
    using D = std::remove_cvref_t<decltype(d)>;
    using M = typename D::type;
    if constexpr (D::kind == FieldKind::Side) {
      p.side(v, [&p](auto& x) { visit(p, x); });
    } else if constexpr (D::kind == FieldKind::Group) {
      visit(p, v);
    } else if constexpr (std::is_same_v<M, std::string>) {
      p.text(v);
    } else if constexpr (D::kind == FieldKind::UserChoice) {
      p.kept(v);
    } else {
      p.plain(v);
    }
  });
}

// The first text slot of a record kind.
constexpr std::size_t first_slot(const trackliste*) { return kTrackTexts; }
constexpr std::size_t first_slot(const eventliste*) { return kClipTexts; }
constexpr std::size_t first_slot(const audioliste*) { return kFileTexts; }
constexpr std::size_t first_slot(const markerliste*) { return kMarkerTexts; }

// Each record of the list at head, after its address; the list ends with
// no address.
template <class P, class T>
void each(P& p, T* head) {
  for (T* r = head; r != nullptr; r = r->NEXT) {
    T* at = r;
    p.record(at, first_slot(at));
    visit(p, *r);
  }
  T* end = nullptr;
  p.record(end, 0);
}

// Every record kept, in the order taken: tracks, the clips of each, files,
// markers, scenes.
template <class P>
void take(P& p) {
  each(p, ANFANGTRACKZEIGER);
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      EVENTZEIGER at = c;
      p.record(at, kClipTexts);
      visit(p, *c);
    }
  }
  EVENTZEIGER end = nullptr;
  p.record(end, 0);
  each(p, ANFANG_DATEI_ZEIGER);
  each(p, ANF_MARK_ZEIGER);
  MARKERZEIGER scenes = ANF_SCENE_ZEIGER != ANF_MARK_ZEIGER ? ANF_SCENE_ZEIGER : nullptr;
  each(p, scenes);
}

// The records of one list given back, up to its end.
template <class T>
void give_back(Pass<Mode::GiveBack>& p) {
  for (;;) {
    T* r = nullptr;
    p.record(r, first_slot(r));
    if (r == nullptr) return;
    visit(p, *r);
  }
}

}  // namespace

SessionGlobal::Value SessionGlobal::get() const {
  return std::visit(
      [](auto* g) -> Value {
        using T = std::remove_pointer_t<decltype(g)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return *g;
        } else if constexpr (std::is_same_v<T, double>) {
          return *g;
        } else {
          return static_cast<int64_t>(*g);
        }
      },
      at);
}

void SessionGlobal::set(const Value& v) const {
  std::visit(
      [&v](auto* g) {
        using T = std::remove_pointer_t<decltype(g)>;
        if constexpr (std::is_same_v<T, std::string>) {
          *g = std::get<std::string>(v);
        } else if constexpr (std::is_same_v<T, double>) {
          *g = std::get<double>(v);
        } else if constexpr (std::is_same_v<T, bool>) {
          *g = std::get<int64_t>(v) != 0;
        } else {
          *g = static_cast<T>(std::get<int64_t>(v));
        }
      },
      at);
}

const std::vector<SessionGlobal>& SNAPSHOT_GLOBALS() { return kKept; }

void FILE_MOVED(const std::string& from, const std::string& to) {
  if (from != to) g_moved.emplace_back(from, to);
}

SessionSnapshot::SessionSnapshot()
    : tracks_head_(ANFANGTRACKZEIGER),
      files_head_(ANFANG_DATEI_ZEIGER),
      markers_head_(ANF_MARK_ZEIGER),
      scenes_head_(ANF_SCENE_ZEIGER) {
  // The block is as large as the records could take; the pages the
  // packing leaves untouched are never given memory.
  Pass<Mode::Bound> bound;
  take(bound);
  size_ = bound.bytes();
  image_ = HugePageAllocator<unsigned char>().allocate(size_);
  Pass<Mode::Pack> pack(image_);
  take(pack);
  used_ = static_cast<std::size_t>(pack.end() - image_);
  globals_.reserve(kKept.size());
  for (const SessionGlobal& g : kKept) globals_.push_back(g.get());
  g_moved.clear();
}

SessionSnapshot::~SessionSnapshot() {
  if (image_ != nullptr) HugePageAllocator<unsigned char>().deallocate(image_, size_);
}

void SessionSnapshot::restore() {
  if (restored_) return;
  restored_ = true;
  {
    Pass<Mode::GiveBack> p(image_);
    give_back<trackliste>(p);
    give_back<eventliste>(p);
    give_back<audioliste>(p);
    give_back<markerliste>(p);
    give_back<markerliste>(p);
  }
  HugePageAllocator<unsigned char>().deallocate(image_, size_);
  image_ = nullptr;
  ANFANGTRACKZEIGER = tracks_head_;
  ANFANG_DATEI_ZEIGER = files_head_;
  ANF_MARK_ZEIGER = markers_head_;
  ANF_SCENE_ZEIGER = scenes_head_;
  // The files a step moved on disk are where it put them.
  follow_moves();
  g_moved.clear();
  std::size_t i = 0;
  for (const SessionGlobal& g : kKept) g.set(globals_[i++]);
  SELECTED_TRACKS = 0;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
    if (t->SELECTED != 0) ++SELECTED_TRACKS;
  // The files' ids and paths are the loaded ones again.
  FORGET_FILE_INDEX();
}

}  // namespace model
