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
#include "model/messages.h"
#include "model/timecode.h"
#include "model/ui_port.h"

namespace frame {

using namespace model;

bool WRITES_TRACK(TRACKZEIGER t) { return t != nullptr && t->SELECTED != 0; }

namespace {
LeftOutKinds g_left_out;
}  // namespace

bool SKIPS_CLIP(EVENTZEIGER c) { return (EXPORT_ONLY_USED_FILES && c->USED == 0) || LEFT_OUT_KIND(c); }

std::vector<TRACKZEIGER> WRITTEN_TRACKS() { return WRITTEN_TRACKS(ANFANGTRACKZEIGER); }

std::vector<TRACKZEIGER> WRITTEN_TRACKS(TRACKZEIGER first) {
  std::vector<TRACKZEIGER> v;
  for (TRACKZEIGER t = first; t != nullptr; t = t->NEXT)
    if (WRITES_TRACK(t)) v.push_back(t);
  return v;
}

EVENTZEIGER WrittenClips::iterator::written_from(EVENTZEIGER c) {
  while (c != nullptr && SKIPS_CLIP(c)) c = c->NEXT;
  return c;
}

WrittenClips::WrittenClips(const trackliste* t) : first_(t->CLIPLISTE) {}

WrittenClips WRITTEN_CLIPS(const trackliste* t) { return WrittenClips(t); }

bool LEFT_OUT_KIND(EVENTZEIGER c) {
  // Before the save list a clip without media carries -1, after it 0.
  const bool pictures =
      g_left_out.pictures || (g_left_out.pictures_while != nullptr && *g_left_out.pictures_while);
  return (pictures && c->TYP == "VIDEO") ||
         (g_left_out.regions_without_media && c->TYP == "REGION" && c->DATEIID <= 0);
}

LeftOutKindsForSave::LeftOutKindsForSave(const LeftOutKinds& kinds) { g_left_out = kinds; }

LeftOutKindsForSave::~LeftOutKindsForSave() { g_left_out = LeftOutKinds{}; }

namespace {

// The points of a list not counted before (the channel tracks of a split
// share their head's lists).
template <class T>
int64_t points_once(T* list, std::unordered_set<const void*>& seen) {
  if (list == nullptr || !seen.insert(list).second) return 0;
  int64_t n = 0;
  for (T* p = list; p != nullptr; p = p->NEXT) ++n;
  return n;
}

// A clip's gain in dB, before the save's reduction.
double gain_db(std::string_view gain) { return CLIP_GAIN_DB(gain) + CLIPGAINOFFSET; }

}  // namespace

LeftOutCounts LEFT_OUT_COUNTS() {
  LeftOutCounts n;
  const LeftOutKinds& k = g_left_out;
  const bool gains = k.clip_gain && (k.clip_gain_unless == nullptr || !*k.clip_gain_unless);
  std::unordered_set<const void*> seen;
  for (TRACKZEIGER t : WRITTEN_TRACKS()) {
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      if (!LEFT_OUT_KIND(c)) {
        if (gains && !SKIPS_CLIP(c) && c->TYP != "VIDEO" && c->TYP != "REGION" && gain_db(c->GAIN) != 0.0) ++n.gains;
        continue;
      }
      if (c->TYP == "VIDEO") ++n.pictures;
      else ++n.regions;
    }
    if (k.volume_automation) n.volume_points += points_once(t->GAINLISTE, seen);
    if (k.mute_automation) n.mute_points += points_once(t->MUTELISTE, seen);
    const PANZEIGER lanes[] = {t->PANLISTE, t->PANLISTE2, t->PANLISTE3, t->PANLISTE4};
    for (int lane = std::max(k.pan_lanes, 0); lane < 4; ++lane) n.pan_points += points_once(lanes[lane], seen);
  }
  if (k.markers)
    for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT) ++n.markers;
  return n;
}

bool EDIT_CLEAR_DROPS(EVENTZEIGER c, EditEnds ends) { return c != nullptr && EDIT_CLEAR_DROPS(c, c->NEXT, ends); }

bool EDIT_CLEAR_DROPS(EVENTZEIGER c, EVENTZEIGER n, EditEnds ends) {
  if (!EDIT_CLEAR || c == nullptr || n == nullptr || c->TYP == "REGION") return false;
  if (c->DATEIID != n->DATEIID || c->PLAYIN != n->PLAYIN || c->RECIN != n->RECIN) return false;
  if (ends == EditEnds::SamePlayout ? c->PLAYOUT != n->PLAYOUT : n->PLAYOUT < c->PLAYOUT) return false;
  FEHLERSAMMELN("Saving: Edit cleared: " + std::to_string(c->DATEIID) + " " + c->PFAD + " " +
                WANDEL_SAMPLESTOTC(false, c->PLAYIN + OFFSET, SAMPLERATE));
  return true;
}

EditClearedLeftOut::EditClearedLeftOut() {
  for (TRACKZEIGER t : WRITTEN_TRACKS()) {
    EVENTZEIGER next = nullptr;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = next) {
      next = c->NEXT;
      if (SKIPS_CLIP(c) || !EDIT_CLEAR_DROPS(c, EditEnds::NoEarlier)) continue;
      // c has a next clip: it is never the tail.
      taken_.push_back({t, c, c->PREV, next});
      if (c->PREV != nullptr) {
        c->PREV->NEXT = next;
      } else {
        next->LAST = c->LAST;
        t->CLIPLISTE = next;
      }
      next->PREV = c->PREV;
    }
  }
}

EditClearedLeftOut::~EditClearedLeftOut() {
  for (auto it = taken_.rbegin(); it != taken_.rend(); ++it) {
    EVENTZEIGER c = it->clip;
    c->PREV = it->prev;
    c->NEXT = it->next;
    if (it->prev != nullptr) {
      it->prev->NEXT = c;
    } else {
      c->LAST = it->next->LAST;
      it->next->LAST = it->next;
      it->track->CLIPLISTE = c;
    }
    it->next->PREV = c;
  }
}

namespace {

// A clip's start and its place in its list: sorted stably on the start, a
// list's clips come in order of start, ties in list order, and the sort
// reads no clip record (a long track's clips lie far apart in memory).
struct StartAndPlace {
  int64_t start;
  uint32_t place;
};

std::vector<StartAndPlace> starts_in_time_order(const std::vector<EVENTZEIGER>& clips) {
  std::vector<StartAndPlace> keys;
  keys.reserve(clips.size());
  for (std::size_t i = 0; i < clips.size(); ++i) keys.push_back({clips[i]->PLAYIN, static_cast<uint32_t>(i)});
  // A list a save hands on is in time order already (ClipsInTimeOrder):
  // it is only checked.
  const auto by_start = [](const StartAndPlace& a, const StartAndPlace& b) { return a.start < b.start; };
  if (!std::is_sorted(keys.begin(), keys.end(), by_start)) std::stable_sort(keys.begin(), keys.end(), by_start);
  return keys;
}

}  // namespace

std::vector<EVENTZEIGER> CLIPS_IN_TIME_ORDER(TRACKZEIGER t) {
  std::vector<EVENTZEIGER> clips;
  for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) clips.push_back(c);
  std::vector<EVENTZEIGER> sorted;
  sorted.reserve(clips.size());
  for (const StartAndPlace& k : starts_in_time_order(clips)) sorted.push_back(clips[k.place]);
  return sorted;
}

ClipsInTimeOrder::ClipsInTimeOrder() {
  std::vector<EVENTZEIGER> clips;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    bool in_order = true;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr && c->NEXT != nullptr && in_order; c = c->NEXT)
      in_order = c->NEXT->PLAYIN >= c->PLAYIN;
    if (in_order) continue;
    Kept k{t, {}};
    clips.clear();
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      k.clips.emplace_back(c, c->LAST);
      clips.push_back(c);
    }
    const std::vector<StartAndPlace> keys = starts_in_time_order(clips);
    EVENTZEIGER before = nullptr;
    for (const StartAndPlace& key : keys) {
      EVENTZEIGER c = clips[key.place];
      c->PREV = before;
      c->LAST = c;
      if (before != nullptr) before->NEXT = c;
      before = c;
    }
    before->NEXT = nullptr;
    EVENTZEIGER head = clips[keys.front().place];
    head->LAST = before;
    t->CLIPLISTE = head;
    kept_.push_back(std::move(k));
  }
}

ClipsInTimeOrder::~ClipsInTimeOrder() {
  for (Kept& k : kept_) {
    for (std::size_t i = 0; i < k.clips.size(); ++i) {
      EVENTZEIGER c = k.clips[i].first;
      c->PREV = i == 0 ? nullptr : k.clips[i - 1].first;
      c->NEXT = i + 1 < k.clips.size() ? k.clips[i + 1].first : nullptr;
      c->LAST = k.clips[i].second;
    }
    k.track->CLIPLISTE = k.clips.front().first;
  }
}

void TELL_CLIP_KEPT_LENGTH(EVENTZEIGER c, EVENTZEIGER next, std::string_view rule) {
  std::string text = "Saving: " + std::string(rule) + " would leave the clip " + c->NAME + " at " +
                     WANDEL_SAMPLESTOTC(false, c->PLAYIN + OFFSET, SAMPLERATE) + " no length";
  if (next != nullptr)
    text += " (the clip " + next->NAME + " starts at " + WANDEL_SAMPLESTOTC(false, next->PLAYIN + OFFSET, SAMPLERATE) +
            ")";
  FEHLERSAMMELN(text + ": the clip keeps its length");
}

bool APPLY_CROSSFADE(model::EVENTZEIGER c, model::EVENTZEIGER n, const CrossfadeCut& cut, bool tell) {
  if (cut.playout <= c->PLAYIN && c->PLAYOUT > c->PLAYIN) {
    if (tell) TELL_CLIP_KEPT_LENGTH(c, n, "the crossfade");
    return false;
  }
  c->PLAYOUT = cut.playout;
  c->RECOUT = cut.recout;
  c->FADEOUT = cut.fade_out;
  n->FADEIN = cut.next_fade_in;
  return true;
}

SaveMedia::SaveMedia() {
  for (SAVEZEIGER a = ANF_SAVE_ZEIGER; a != nullptr; a = a->NEXT) by_id_.emplace(a->ID, a);
}

SAVEZEIGER SaveMedia::find(int64_t id) const {
  auto it = by_id_.find(id);
  return it == by_id_.end() ? nullptr : it->second;
}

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

bool WRITES_MARKER(MARKERZEIGER m) { return m->IMPORTED ? EXPORT_IMPORT_MARKER : EXPORT_LOAD_MARKER; }

bool WRITES_SESSION_MARKER(MARKERZEIGER m) { return EXPORT_LOAD_MARKER || (EXPORT_IMPORT_MARKER && m->IMPORTED != 0); }

int64_t ABSOLUTE_TIME(int64_t position) { return position + OFFSET; }

// ---- fields that cannot break their line --------------------------------------

bool BREAKS_LINE(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

std::string FIELD_NAME(std::string_view name, bool quoted_field) {
  std::string s;
  APPEND_FIELD_NAME(s, name, quoted_field);
  return s;
}

void APPEND_FIELD_NAME(std::string& out, std::string_view name, bool quoted_field) {
  const std::size_t from = out.size();
  out.append(name);
  for (std::size_t i = from; i < out.size(); ++i) {
    char& ch = out[i];
    if (ch == '\r' || ch == '\n' || ch == '\0' || (quoted_field && ch == '\t')) ch = ' ';
    else if (quoted_field && ch == '"') ch = '\'';
  }
}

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
