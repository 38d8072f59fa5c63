// SessionSnapshot: the session's lists and counters kept before a save
// and written back after it. Reads and writes ANFANGTRACKZEIGER (with every
// track's clips), ANFANG_DATEI_ZEIGER, ANF_MARK_ZEIGER, ANF_SCENE_ZEIGER
// and the session counters of konstanten.h; moves the session's files
// that a save step moved on disk (FILE_MOVED).
//
// The records are visited field by field through one list of fields per
// record kind (visit below), which three passes share: the first bounds
// the block, the second packs the fields into it, the third gives them
// back. A field left out of a list would not come back: the sizes below
// stop the build when a record kind changes, so its list is looked at.
#include "model/session_snapshot.h"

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
#include "model/konstanten.h"
#include "model/registry.h"

namespace model {

namespace {

// The counters a save's steps raise or lower with what they append, relink
// or evaluate; the save list's own results (SAVEDAUDIODATEIEN,
// SAVEDFILESPACE) are the last save's and stay.
const std::array<int32_t*, 41> kCounters32 = {
    &TRACKANZAHL,   &CLIPANZAHL,   &MARKERANZAHL,  &SELECTED_TRACKS, &AUDIODATEIANZAHL, &VIDEODATEIANZAHL,
    &AUDIODATEI_FEHLEND, &ONLINE_FILES, &OFFLINE_FILES, &OPEN_FILES, &WAV_FILE,  &BWF_FILE,
    &AIF_FILE,      &MXF_FILE,     &BAF_FILE,      &OTHERFORMATS,    &MONO_FILE,        &STEREO_FILE,
    &OTHERCHANNELS, &DIFFERING_FS_FILES, &STEREO_TRACK, &GAINPOINTS, &REGIONCLIPS, &HARDCUTS,
    &FADEINS,       &FADEOUTS,     &OVERLOADEDFADES, &PHASENINVERTED, &COMBINEMULTIMONO, &EVENTINDEX,
    &FADEANZAHL,    &DOUBLEFILES,  &TORENAME,      &STEREO_EXP,      &MULTITRACK,       &BITWEITE,
    &SECHSDB,       &ZWOELFDB,     &VIDEO,         &ALLE,            &ALLEEVENTS};
const std::array<int64_t*, 4> kCounters64 = {&ALLFILESPACE, &STEREOFILESPACE, &PROJSTART, &PROJENDE};
const std::array<double*, 2> kGains = {&MAXCLIPGAIN, &MAXAUTOMATIONGAIN};
// What the writers set for the file they write (the Samplitude EDL its
// version, the Nuendo XML its length, fader scale and id count, AES31 its
// rate indicators, Pro Tools 5 its frame code and a frame rate it writes
// as 25, OpenTL its track file extension), failed saves included: the
// session's own values come back.
const std::array<int32_t*, 7> kWritten32 = {&FRAMERATE,     &FRAME_SAMPLES,        &PT5_FRAMERATE,
                                            &XML_ID_COUNTER, &AUTOMATION_PARAMETER, &AUTOMATION_PARAMETER_2,
                                            &SAMPLERATE};
const std::array<int64_t*, 1> kWritten64 = {&PROJECTLENGTH};
const std::array<std::string*, 2> kWrittenTexts = {&EDL_VERSION, &TRKEXT};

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
}

// The record kinds as visit() knows them (numbers, flags and links of
// them as whole numbers and pointers, texts as std::string). A new field changes the size:
// add it to visit() and then the size here.
static_assert(sizeof(std::string) == 32, "the record sizes below are those of this string layout");
static_assert(sizeof(trackliste) == 368, "a field of trackliste is not in visit(trackliste)");
static_assert(sizeof(eventliste) == 432, "a field of eventliste is not in visit(eventliste)");
static_assert(sizeof(clip_extra) == 152, "a field of clip_extra is not in visit(eventliste)");
static_assert(sizeof(clip_volume) == 32, "a field of clip_volume is not in visit(eventliste)");
static_assert(sizeof(audioliste) == 240, "a field of audioliste is not in visit(audioliste)");
static_assert(sizeof(audio_meta) == 592, "a field of audio_meta is not in visit(audioliste)");
static_assert(sizeof(audio_extra) == 72, "a field of audio_extra is not in visit(audioliste)");
static_assert(sizeof(audio_volume) == 96, "a field of audio_volume is not in visit(audioliste)");
static_assert(sizeof(markerliste) == 248, "a field of markerliste is not in visit(markerliste)");

// The first text slot of each record kind: a text is packed as a mark
// when it equals the text of the same slot in the record before.
enum Slots : std::size_t { kTrackTexts = 0, kClipTexts = 8, kFileTexts = 24, kMarkerTexts = 52, kSlots = 64 };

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
  void put(uint64_t v) {
    while (v > 0x7F) {
      *at_++ = static_cast<unsigned char>(v | 0x80);
      v >>= 7;
    }
    *at_++ = static_cast<unsigned char>(v);
  }
  // A text's length + 2 and its bytes.
  std::string_view stored_text() {
    uint64_t n = 0;
    for (int shift = 0;; shift += 7) {
      const unsigned char b = *at_++;
      n |= static_cast<uint64_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) break;
    }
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

template <class P>
void visit(P& p, trackliste& r) {
  p.plain(r.NEXT);
  p.plain(r.PREV);
  p.plain(r.LAST);
  p.plain(r.CHANNELINDEX);
  p.plain(r.CHANNELOFHEAD);
  p.plain(r.ADLCHANNEL);
  p.plain(r.SPLITCHANNEL);
  p.text(r.TYP);
  p.plain(r.INPUT);
  p.plain(r.OUTPUT);
  p.plain(r.OUTID);
  p.plain(r.INID);
  p.plain(r.PTXTRACKID);
  p.plain(r.CLIPLISTE);
  p.plain(r.GAINLISTE);
  p.plain(r.MUTELISTE);
  p.plain(r.PANLISTE);
  p.plain(r.PANLISTE2);
  p.plain(r.PANLISTE3);
  p.plain(r.PANLISTE4);
  p.plain(r.VOLPOINTS);
  p.plain(r.INDEX);
  p.plain(r.POSITION);
  p.plain(r.OUTNUMMER);
  p.text(r.NAME);
  p.text(r.LWNAME);
  p.text(r.TRACKDATEI);
  p.text(r.FORMAT);
  p.plain(r.PLAYLISTCLIPS);
  p.plain(r.STEREOSPLIT);
  // The selection is what the user left in the save dialog.
  p.kept(r.SELECTED);
  p.plain(r.CMXPOS);
  p.plain(r.CMXEND);
  p.plain(r.MUTE);
  p.plain(r.INACTIVE);
  p.plain(r.SOLO);
  p.plain(r.TRACKTAG);
  p.text(r.OUTFORMAT);
}

template <class P>
void visit(P& p, eventliste& r) {
  p.plain(r.NEXT);
  p.plain(r.LAST);
  p.plain(r.PREV);
  p.plain(r.DATEIID);
  p.plain(r.ORIGDATEIID);
  p.plain(r.CLIPINDEX);
  p.plain(r.MULTICHANNEL);
  p.plain(r.USED);
  p.plain(r.PHASEINVERT);
  p.plain(r.PARTFLAG);
  p.plain(r.CHANNEL);
  p.text(r.NAME);
  p.text(r.ORIGNAME);
  p.text(r.FADEINKURVE);
  p.text(r.FADEOUTKURVE);
  p.text(r.GAIN);
  p.plain(r.ENVELOPEID);
  p.plain(r.ENVELOPEANZAHL);
  p.plain(r.ENVELOPE);
  p.text(r.MUTE);
  p.text(r.LOCK);
  p.plain(r.FADEIN);
  p.plain(r.FADEOUT);
  p.plain(r.FADEINSTAERKE);
  p.plain(r.FADEOUTSTAERKE);
  p.plain(r.PLAYIN);
  p.plain(r.PLAYOUT);
  p.plain(r.RECIN);
  p.plain(r.RECOUT);
  p.text(r.TYP);
  p.text(r.PFAD);
  p.plain(r.PARTOFFSET);
  p.side(r.EXTRA, [&p](clip_extra& x) {
    p.text(x.XFADEPARTNER);
    p.text(x.LWTYP);
    p.text(x.ORIGSOURCE);
    p.plain(x.FADEINID);
    p.plain(x.FADEOUTID);
    p.plain(x.EVENTID);
    p.plain(x.CLIPID);
    p.plain(x.CURVEID);
    p.plain(x.ENVANCHOR);
    p.plain(x.PRIORITY);
    p.plain(x.PTXMODE);
  });
  p.side(r.VOLUME, [&p](clip_volume& v) { p.text(v.LWNAME); });
}

template <class P>
void visit(P& p, audioliste& r) {
  p.plain(r.NEXT);
  p.plain(r.PREV);
  p.plain(r.LAST);
  p.text(r.PFAD);
  p.text(r.ORIGPFAD);
  p.plain(r.ID);
  p.plain(r.ORIGID);
  p.plain(r.FILESIZE);
  p.plain(r.OFFLINE);
  p.plain(r.MULTICHANNEL);
  p.plain(r.CHANNELS);
  p.plain(r.USED);
  p.plain(r.HASIXML);
  p.plain(r.FORMAT);
  p.plain(r.RATE);
  p.plain(r.FORMATTAG);
  p.plain(r.BITS);
  p.plain(r.REFCOUNT);
  p.plain(r.LENGTH);
  p.plain(r.SOURCEOFFSET);
  p.plain(r.TIMESTAMP);
  p.plain(r.MINRECIN);
  p.plain(r.MAXRECOUT);
  p.plain(r.DATAOFFSET);
  p.text(r.TYP);
  p.side(r.VOLUME, [&p](audio_volume& v) {
    p.text(v.LWID);
    p.text(v.LWTYP);
    p.text(v.LWNAME);
  });
  p.side(r.META, [&p](audio_meta& m) {
    for (std::string* t : {&m.UBITS, &m.SCENE, &m.TAKE, &m.TAPE, &m.SPEED, &m.TAG, &m.NOTE, &m.TRACKNAMES,
                           &m.ORIGINATOR, &m.ORIGINATORREF, &m.BWFDATE, &m.BWFTIME, &m.AESTAPE, &m.ORIGTRACK,
                           &m.ORIGTAKE, &m.TAKEID, &m.DESCRIPTOR, &m.IXMLREFERENCE})
      p.text(*t);
    p.plain(m.UMID1);
    p.plain(m.UMID2);
  });
  p.side(r.EXTRA, [&p](audio_extra& x) {
    p.text(x.NUENDOID);
    p.plain(x.NUENDOPATHID);
    p.plain(x.NUENDOFILEID);
    p.plain(x.PARTNERID);
    p.plain(x.COMBINEDID);
    p.plain(x.NEXTCHANNELID);
  });
}

template <class P>
void visit(P& p, markerliste& r) {
  p.plain(r.NEXT);
  p.plain(r.PREV);
  p.plain(r.LAST);
  p.plain(r.POSITION);
  p.plain(r.LENGTH);
  p.text(r.NAME);
  p.text(r.COMMENT);
  p.text(r.DIALOG);
  p.text(r.SCENE);
  p.text(r.TYP);
  p.text(r.ISRC);
  p.plain(r.INDEX);
  p.plain(r.MARKERID);
  p.plain(r.IMPORTED);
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
  counters_.reserve(kCounters32.size() + kCounters64.size());
  for (int32_t* c : kCounters32) counters_.push_back(*c);
  for (int64_t* c : kCounters64) counters_.push_back(*c);
  for (double* g : kGains) gains_.push_back(*g);
  flags_ = {MXFFILESTOCONVERT, static_cast<uint8_t>(SPLITPTX)};
  g_moved.clear();
  for (int32_t* c : kWritten32) written_.push_back(*c);
  for (int64_t* c : kWritten64) written_.push_back(*c);
  for (std::string* t : kWrittenTexts) written_texts_.push_back(*t);
  written_marks_ = {static_cast<char>(XML_VOLUMEMAX ? 1 : 0), FRAMERATE_INDICATOR, SAMPLERATE_INDICATOR};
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
  for (int32_t* c : kCounters32) *c = static_cast<int32_t>(counters_[i++]);
  for (int64_t* c : kCounters64) *c = counters_[i++];
  i = 0;
  for (double* g : kGains) *g = gains_[i++];
  MXFFILESTOCONVERT = flags_[0];
  SPLITPTX = flags_[1] != 0;
  i = 0;
  for (int32_t* c : kWritten32) *c = static_cast<int32_t>(written_[i++]);
  for (int64_t* c : kWritten64) *c = written_[i++];
  i = 0;
  for (std::string* t : kWrittenTexts) *t = std::move(written_texts_[i++]);
  XML_VOLUMEMAX = written_marks_[0] != 0;
  FRAMERATE_INDICATOR = written_marks_[1];
  SAMPLERATE_INDICATOR = written_marks_[2];
  SELECTED_TRACKS = 0;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
    if (t->SELECTED != 0) ++SELECTED_TRACKS;
  // The files' ids and paths are the loaded ones again.
  FORGET_FILE_INDEX();
}

}  // namespace model
