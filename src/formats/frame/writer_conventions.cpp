// The shared rules of the edit-list writers.
#include "formats/frame/writer_conventions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>
#include <vector>

#include "model/numbers.h"
#include "model/konstanten.h"
#include "model/lesen.h"
#include "model/listen.h"
#include "model/messages.h"
#include "model/packed_numbers.h"
#include "model/saveliste.h"
#include "model/timecode.h"
#include "model/ui_port.h"

namespace frame {

using namespace model;

// A track is written only when it exists and its SELECTED flag is nonzero.
bool WRITES_TRACK(TRACKZEIGER t) { return t != nullptr && t->SELECTED != 0; }

namespace {
// The kinds the running save leaves out. LeftOutKindsForSave sets it, and every query below reads
// it at call time.
LeftOutKinds g_left_out;
}  // namespace

// A clip is skipped when only used files are exported and it is unused, or when its kind is left
// out.
bool SKIPS_CLIP(EVENTZEIGER c) { return (EXPORT_ONLY_USED_FILES && c->USED == 0) || LEFT_OUT_KIND(c); }

std::vector<TRACKZEIGER> WRITTEN_TRACKS() { return WRITTEN_TRACKS(ANFANGTRACKZEIGER); }

// Walks the track chain from first along NEXT and keeps the written tracks in chain order.
std::vector<TRACKZEIGER> WRITTEN_TRACKS(TRACKZEIGER first) {
  std::vector<TRACKZEIGER> v;
  for (TRACKZEIGER t = first; t != nullptr; t = t->NEXT)
    if (WRITES_TRACK(t)) v.push_back(t);
  return v;
}

// Moves forward to the first clip that is not skipped, giving nullptr when none is left.
EVENTZEIGER WrittenClips::iterator::written_from(EVENTZEIGER c) {
  while (c != nullptr && SKIPS_CLIP(c)) c = c->NEXT;
  return c;
}

// Starts at the head of the track's clip list; the iterator does the skipping.
WrittenClips::WrittenClips(const trackliste* t) : first_(t->CLIPLISTE) {}

WrittenClips WRITTEN_CLIPS(const trackliste* t) { return WrittenClips(t); }

// pictures_while is read on each call, so a change to the flag it points at during the save takes
// effect at once.
bool LEAVES_OUT_PICTURES() {
  return g_left_out.pictures || (g_left_out.pictures_while != nullptr && *g_left_out.pictures_while);
}

bool LEFT_OUT_KIND(EVENTZEIGER c) {
  // Before the save list a clip without media carries -1, after it 0.
  return (LEAVES_OUT_PICTURES() && c->TYP == "VIDEO") ||
         (g_left_out.regions_without_media && c->TYP == "REGION" && c->DATEIID <= 0);
}

// The destructor puts back default-constructed kinds, not the kinds that were set before this
// object.
LeftOutKindsForSave::LeftOutKindsForSave(const LeftOutKinds& kinds) { g_left_out = kinds; }

LeftOutKindsForSave::~LeftOutKindsForSave() { g_left_out = LeftOutKinds{}; }

namespace {

// The points of a list not counted before (the channel tracks of a split
// share their head's lists).
template <class T>
int64_t points_once(T* list, std::unordered_set<const void*>& seen) {
  // A list already in seen, or a null list, adds 0, so lists shared by split channel tracks count
  // once.
  if (list == nullptr || !seen.insert(list).second) return 0;
  int64_t n = 0;
  for (T* p = list; p != nullptr; p = p->NEXT) ++n;
  return n;
}

// A clip's gain in dB, before the save's reduction.
double gain_db(std::string_view gain) { return CLIP_GAIN_DB(gain) + CLIPGAINOFFSET; }

}  // namespace

// Counts, over the written tracks, what the current kinds leave out: pictures, regions, nonzero
// clip gains, automation points, markers, and clips that play one channel of their file.
LeftOutCounts LEFT_OUT_COUNTS() {
  LeftOutCounts n;
  const LeftOutKinds& k = g_left_out;
  const bool gains = k.clip_gain && (k.clip_gain_unless == nullptr || !*k.clip_gain_unless);
  std::unordered_set<const void*> seen;
  for (TRACKZEIGER t : WRITTEN_TRACKS()) {
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      if (!LEFT_OUT_KIND(c)) {
        // Only clips that are written, are not pictures or regions, and have a nonzero gain are
        // counted as gains left out.
        if (gains && !SKIPS_CLIP(c) && c->TYP != "VIDEO" && c->TYP != "REGION" && gain_db(c->GAIN) != 0.0) ++n.gains;
        continue;
      }
      if (c->TYP == "VIDEO") ++n.pictures;
      else ++n.regions;
    }
    if (k.volume_automation) n.volume_points += points_once(t->GAINLISTE, seen);
    if (k.mute_automation) n.mute_points += points_once(t->MUTELISTE, seen);
    const PANZEIGER lanes[] = {t->PANLISTE, t->PANLISTE2, t->PANLISTE3, t->PANLISTE4};
    // Lanes from pan_lanes up to the fourth are counted. A negative value counts all four, and 4
    // or more counts none; for example pan_lanes 2 counts PANLISTE3 and PANLISTE4.
    for (int lane = std::max(k.pan_lanes, 0); lane < 4; ++lane) n.pan_points += points_once(lanes[lane], seen);
  }
  // Every marker in the list is counted, whatever WRITES_MARKER would decide for it.
  if (k.markers)
    for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT) ++n.markers;
  if (k.channels_of_files) {
    const SaveMedia media;
    for (TRACKZEIGER t : WRITTEN_TRACKS())
      for (EVENTZEIGER c : WRITTEN_CLIPS(t)) {
        if (c->TYP == "VIDEO" || c->TYP == "REGION") continue;
        const SAVEZEIGER a = media.find(c->DATEIID);
        // Media that is missing or offline is passed as 0 channels.
        if (PLAYS_ONE_CHANNEL(*c, a != nullptr && a->OFFLINE() == 0 ? a->CHANNELS : 0)) n.one_channel.emplace_back(t, c);
      }
  }
  return n;
}

// Compares the clip with the one after it in its list.
bool EDIT_CLEAR_DROPS(EVENTZEIGER c) { return c != nullptr && EDIT_CLEAR_DROPS(c, c->NEXT); }

// A clip is dropped when the next clip uses the same file, has the same PLAYIN and RECIN, and ends
// no earlier. Each drop is logged through FEHLERSAMMELN. Regions are never dropped.
bool EDIT_CLEAR_DROPS(EVENTZEIGER c, EVENTZEIGER n) {
  if (!EDIT_CLEAR || c == nullptr || n == nullptr || c->TYP == "REGION") return false;
  if (c->DATEIID != n->DATEIID || c->PLAYIN != n->PLAYIN || c->RECIN != n->RECIN) return false;
  if (n->PLAYOUT < c->PLAYOUT) return false;
  FEHLERSAMMELN("Saving: Edit cleared: " + std::to_string(c->DATEIID) + " " + c->PFAD + " " +
                WANDEL_SAMPLESTOTC(false, c->PLAYIN + OFFSET, SAMPLERATE));
  return true;
}

namespace {

// A clip's start and its place in its list: sorted stably on the start, a
// list's clips come in order of start, ties in list order, and the sort
// reads no clip record (a long track's clips lie far apart in memory).
struct StartAndPlace {
  int64_t start;
  uint32_t place;
};

}  // namespace

// Returns indices into clips in order of start. Ties keep their list order: starts {10, 5, 10}
// give {1, 0, 2}. A list that is already sorted costs a single pass and no sort.
std::vector<uint32_t> TIME_ORDER(const std::vector<EVENTZEIGER>& clips) {
  std::vector<StartAndPlace> keys;
  keys.reserve(clips.size());
  for (std::size_t i = 0; i < clips.size(); ++i) keys.push_back({clips[i]->PLAYIN, static_cast<uint32_t>(i)});
  // A list a save hands on is in time order already (ClipsInTimeOrder):
  // it is only checked.
  const auto by_start = [](const StartAndPlace& a, const StartAndPlace& b) { return a.start < b.start; };
  if (!std::is_sorted(keys.begin(), keys.end(), by_start)) std::stable_sort(keys.begin(), keys.end(), by_start);
  std::vector<uint32_t> places;
  places.reserve(keys.size());
  for (const StartAndPlace& k : keys) places.push_back(k.place);
  return places;
}

// Builds a sorted copy of the pointers and leaves the track's links unchanged.
std::vector<EVENTZEIGER> CLIPS_IN_TIME_ORDER(TRACKZEIGER t) {
  std::vector<EVENTZEIGER> clips;
  for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) clips.push_back(c);
  std::vector<EVENTZEIGER> sorted;
  sorted.reserve(clips.size());
  for (const uint32_t place : TIME_ORDER(clips)) sorted.push_back(clips[place]);
  return sorted;
}

// Records a track's clip order and LAST links so that give_back can relink them exactly as they
// were.
KeptList::KeptList(TRACKZEIGER t) : track_(t) {
  for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) keep(c);
  done();
}

KeptList::KeptList(TRACKZEIGER t, const std::vector<EVENTZEIGER>& listed) : track_(t) {
  for (EVENTZEIGER c : listed) keep(c);
  done();
}

// Stores each pointer as its zigzag-coded distance from the one kept before it, so that nearby
// records take few bytes.
void KeptList::keep(EVENTZEIGER c) {
  const auto at = reinterpret_cast<uintptr_t>(c);
  // The distance as a two's complement number.
  const auto d = static_cast<int64_t>(static_cast<uint64_t>(at) - static_cast<uint64_t>(last_kept_));
  packed::put(steps_, packed::zigzag(d));
  last_kept_ = at;
  // LAST normally points at the clip itself. Only the exceptions are stored, as (index, LAST), in
  // rising index order.
  if (c->LAST != c) lasts_.emplace_back(count_, c->LAST);
  ++count_;
}

void KeptList::done() { steps_.shrink_to_fit(); }

// Adds the distances back up to recover each pointer, then rewrites PREV, NEXT, LAST and the track
// head. Walking lasts_ in step with i relies on the rising order that keep gives it.
void KeptList::give_back() const {
  auto last = lasts_.begin();
  EVENTZEIGER before = nullptr;
  uint64_t at = 0;
  const char* step = steps_.data();
  for (std::size_t i = 0; i < count_; ++i) {
    at += static_cast<uint64_t>(packed::unzigzag(packed::take(step)));
    const auto c = reinterpret_cast<EVENTZEIGER>(static_cast<uintptr_t>(at));
    c->PREV = before;
    if (before != nullptr) before->NEXT = c;
    else track_->CLIPLISTE = c;
    if (last != lasts_.end() && last->first == i) c->LAST = (last++)->second;
    else c->LAST = c;
    before = c;
  }
  // With no clips kept, the track head is set to null.
  if (before != nullptr) before->NEXT = nullptr;
  else track_->CLIPLISTE = nullptr;
}

// Relinks the clips in vector order. Each clip's LAST points at itself, except the first, whose
// LAST is the final clip. An empty vector leaves the track head null.
void LINK_AS_LIST(TRACKZEIGER t, const std::vector<EVENTZEIGER>& clips) {
  EVENTZEIGER before = nullptr;
  for (EVENTZEIGER c : clips) {
    c->PREV = before;
    c->LAST = c;
    if (before != nullptr) before->NEXT = c;
    before = c;
  }
  if (before != nullptr) before->NEXT = nullptr;
  t->CLIPLISTE = clips.empty() ? nullptr : clips.front();
  if (!clips.empty()) clips.front()->LAST = before;
}

// Any track, written or not, whose clips are not in nondecreasing PLAYIN order is saved into kept_
// and relinked sorted. The destructor restores the saved order.
ClipsInTimeOrder::ClipsInTimeOrder() {
  std::vector<EVENTZEIGER> clips, sorted;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    bool in_order = true;
    // Stops at the first clip that starts before the one ahead of it.
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr && c->NEXT != nullptr && in_order; c = c->NEXT)
      in_order = c->NEXT->PLAYIN >= c->PLAYIN;
    if (in_order) continue;
    clips.clear();
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) clips.push_back(c);
    // The old order must be kept before LINK_AS_LIST overwrites PREV, NEXT and LAST.
    kept_.emplace_back(t, clips);
    sorted.clear();
    sorted.reserve(clips.size());
    for (const uint32_t place : TIME_ORDER(clips)) sorted.push_back(clips[place]);
    LINK_AS_LIST(t, sorted);
  }
}

ClipsInTimeOrder::~ClipsInTimeOrder() {
  for (const KeptList& k : kept_) k.give_back();
}

// By default media is looked up by ID over the save list.
SaveMedia::SaveMedia() : by_id_(std::in_place, ANF_SAVE_ZEIGER, &saveliste::ID) {}

// When built for loaded ids, the lookup goes through that index instead.
SAVEZEIGER SaveMedia::find(int64_t id) const {
  if (by_loaded_id_ != nullptr) return by_loaded_id_->find_save_id(id);
  return by_id_->find(id);
}

// The loaded-id lookup holds an index of the save ids too: a save list of
// many files is indexed once.
SaveMedia::SaveMedia(ByLoadedId) : by_loaded_id_(std::make_shared<const SavedFilesByOrigId>()) {}

SAVEZEIGER SaveMedia::find(EVENTZEIGER c) const {
  return by_loaded_id_ != nullptr ? by_loaded_id_->find(c) : find(c->DATEIID);
}

// Bit 1 marks an id used by a sound clip and bit 2 one used by a picture clip. Only ids used by
// both (value 3) get numbers, counting on from count in save-list order: with count 4 and two such
// ids they get 5 and 6. A repeated ID keeps its first number.
std::unordered_map<int64_t, int64_t> PICTURE_ENTRIES(TRACKZEIGER first, int64_t count) {
  std::unordered_map<int64_t, uint8_t> kinds;  // save id -> 1 sound, 2 picture
  for (TRACKZEIGER t : WRITTEN_TRACKS(first))
    for (EVENTZEIGER c : WRITTEN_CLIPS(t)) kinds[c->DATEIID] |= c->TYP == "VIDEO" ? 2 : 1;
  std::unordered_map<int64_t, int64_t> pictures;
  for (SAVEZEIGER a = ANF_SAVE_ZEIGER; a != nullptr; a = a->NEXT) {
    const auto it = kinds.find(a->ID);
    if (it != kinds.end() && it->second == 3 && pictures.find(a->ID) == pictures.end())
      pictures.emplace(a->ID, ++count);
  }
  return pictures;
}

namespace {

// A read that leaves CODE nonzero, or a non-finite value, counts as 0. The reduction is then
// subtracted and the result rounded to hundredths: "3.456" with reduction 1 gives round(245.6) /
// 100 = 2.46.
double reduced(std::string_view gain, double reduction) {
  double v = LESE_REAL(gain);
  if (CODE != 0 || !std::isfinite(v)) v = 0.0;
  return std::round((v - reduction) * 100.0) / 100.0;
}

}  // namespace

double CLIP_GAIN_DB(std::string_view gain) { return reduced(gain, CLIPGAINOFFSET); }

double AUTOMATION_GAIN_DB(std::string_view gain) { return reduced(gain, AUTOMATIONGAINOFFSET); }

std::string GAIN_FIELD(double db) {
  if (db == 0.0) db = 0.0;  // no "-0.00"
  return model::FIXED_TEXT(db, 2, 10);
}

void NAME_EMPTY_MARKER(MARKERZEIGER m) {
  if (m != nullptr && m->NAME.empty()) m->NAME = "Empty Marker";
}

// Imported markers follow EXPORT_IMPORT_MARKER and all others follow EXPORT_LOAD_MARKER.
bool WRITES_MARKER(MARKERZEIGER m) { return m->IMPORTED ? EXPORT_IMPORT_MARKER : EXPORT_LOAD_MARKER; }

// With load markers exported every marker is written. Otherwise only imported ones are, and only
// when import markers are exported.
bool WRITES_SESSION_MARKER(MARKERZEIGER m) { return EXPORT_LOAD_MARKER || (EXPORT_IMPORT_MARKER && m->IMPORTED != 0); }

int64_t ABSOLUTE_TIME(int64_t position) { return position + OFFSET; }

// ---- fields that cannot break their line --------------------------------------

bool BREAKS_LINE(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

std::string FIELD_NAME(std::string_view name, bool quoted_field) {
  std::string s;
  APPEND_FIELD_NAME(s, name, quoted_field);
  return s;
}

// Only the appended part is changed. Line breaks and NUL become spaces; in quoted fields, tabs
// also become spaces and double quotes become single quotes.
void APPEND_FIELD_NAME(std::string& out, std::string_view name, bool quoted_field) {
  const std::size_t from = out.size();
  out.append(name);
  for (std::size_t i = from; i < out.size(); ++i) {
    char& ch = out[i];
    if (ch == '\r' || ch == '\n' || ch == '\0' || (quoted_field && ch == '\t')) ch = ' ';
    else if (quoted_field && ch == '"') ch = '\'';
  }
}

// Lists every media file whose path unwritable rejects, with the written clips that use it. It
// shows the list as an error and returns false; it returns true when no path is rejected. A media
// entry with no written clips is still listed.
bool PATHS_FIT(const std::string& format, bool (*unwritable)(std::string_view path)) {
  std::unordered_map<int64_t, std::vector<std::string>> bad;  // save id -> its written clips
  std::vector<SAVEZEIGER> order;
  for (SAVEZEIGER a = ANF_SAVE_ZEIGER; a != nullptr; a = a->NEXT)
    if (unwritable(a->PFAD) && bad.emplace(a->ID, std::vector<std::string>()).second) order.push_back(a);
  if (order.empty()) return true;
  for (TRACKZEIGER t : WRITTEN_TRACKS()) {
    for (EVENTZEIGER c : WRITTEN_CLIPS(t)) {
      const auto it = bad.find(c->DATEIID);
      if (it != bad.end()) it->second.push_back(FIELD_NAME(t->NAME, false) + ", " + FIELD_NAME(c->NAME, false));
    }
  }
  std::string text = "The path of these media files cannot be written into " + format + ":";
  for (SAVEZEIGER a : order) {
    text += "\r\n" + FIELD_NAME(a->PFAD, false);
    for (const std::string& clip : bad[a->ID]) text += "\r\n   clip " + clip;
  }
  ui().ask(MsgKind::Error, text, "ERROR");
  return false;
}

}  // namespace frame
