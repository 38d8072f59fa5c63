// Marker and track transforms run by the save commands:
// CONVERTMARKERINCLIPS, MARKERTRACKSTOAUDIOTRACKS, MARKERTOSCENES,
// SWITCHTRACKSTOMONO.
//
// Writes ANFANGTRACKZEIGER (new tracks and clips), ANF_SCENE_ZEIGER,
// ANFANG_DATEI_ZEIGER (the placeholder), TRACKANZAHL, SELECTED_TRACKS,
// CLIPANZAHL, MARKERANZAHL, PROJSTART, PROJENDE. Reads ANF_MARK_ZEIGER,
// DUMMYST and SCENEDIGITS.
#include "model/marker_transforms.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/arena.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/messages.h"
#include "model/path_parts.h"
#include "model/placeholder.h"
#include "model/registry.h"
#include "model/ui_port.h"

namespace model {

namespace {

// A new selected mono AUDIO track at the end of the track list.
TRACKZEIGER new_audio_track(const std::string& name) {
  TRACKZEIGER t = nullptr;
  APPENDTRACK(ANFANGTRACKZEIGER, t);
  ++TRACKANZAHL;
  ++SELECTED_TRACKS;
  // INDEX keeps the count before the new track; POSITION counts it.
  t->POSITION = TRACKANZAHL;
  t->TYP = "AUDIO";
  t->NAME = name;
  t->TRACKTAG = t->POSITION;
  t->FORMAT = "mono";
  return t;
}

// The whole text as a decimal integer (an optional sign, then digits only),
// or nothing.
std::optional<int64_t> strict_integer(const std::string& s) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == s.size()) return std::nullopt;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    if (v > (INT64_MAX - (s[i] - '0')) / 10) return std::nullopt;
    v = v * 10 + (s[i] - '0');
  }
  return negative ? -v : v;
}

// Markers that mark a transition belong to the scene before them.
constexpr std::array<const char*, 9> SCENE_KEYWORDS = {
    "EFFECT", "KEY", "MONO", "IMAGE", "AUDIO DISSOLVE", "BLEND", "TITLE", "PATCH", "COLOR"};

bool names_transition(const std::string& name) {
  for (const char* k : SCENE_KEYWORDS) {
    if (name.find(k) != std::string::npos) return true;
  }
  return false;
}

// A scene number: the first characters of a scene marker's name, digits
// (with blanks, "_", "-" or "." between them).
bool scene_number(const std::string& prefix) {
  bool digit = false;
  for (char c : prefix) {
    if (c >= '0' && c <= '9') digit = true;
    else if (c != ' ' && c != '_' && c != '-' && c != '.') return false;
  }
  return digit;
}

}  // namespace

void CONVERTMARKERINCLIPS(MARKERZEIGER markers, const std::string& name) {
  if (markers == nullptr) return;
  TRACKZEIGER t = new_audio_track(name);

  for (MARKERZEIGER m = markers; m != nullptr; m = m->NEXT) {
    EVENTZEIGER c = nullptr;
    APPENDCLIP(t->CLIPLISTE, c);
    c->PLAYIN = m->POSITION;
    if (m->TYP == "Cycle Marker") {
      c->PLAYOUT = m->POSITION + m->LENGTH;
      c->RECOUT = m->LENGTH;
    } else {
      c->PLAYOUT = m->POSITION + MARKER_CLIP_LENGTH;
      c->RECOUT = MARKER_CLIP_LENGTH;
    }
    c->NAME = m->NAME;
    c->ORIGNAME = m->NAME;
    c->DATEIID = 0;
    c->ORIGDATEIID = 0;
    c->USED = 1;
    c->CHANNEL = 1;
    c->TYP = "REGION";

    if (CLIPANZAHL == 1) PROJSTART = c->PLAYIN;
    if (c->PLAYIN < PROJSTART) PROJSTART = c->PLAYIN;
    if (c->PLAYOUT > PROJENDE) PROJENDE = c->PLAYOUT;

    // Every region clip plays the placeholder file, registered once.
    std::string path = DUMMYST;
    uint8_t multichannel = 0;
    int64_t sourceoffset = 0;
    PROOF_EXIST(ANFANG_DATEI_ZEIGER, path, c->DATEIID, multichannel, sourceoffset, c->RECIN,
                c->RECOUT, "AUDIO", 0);
  }
}

void MARKERTRACKSTOAUDIOTRACKS() {
  // Tracks appended here are AUDIO tracks, so the walk passes over them.
  for (TRACKZEIGER p = ANFANGTRACKZEIGER; p != nullptr; p = p->NEXT) {
    if (p->TYP != "MARKER" || p->SELECTED == 0) continue;
    TRACKZEIGER t = new_audio_track("A# " + p->NAME);
    for (EVENTZEIGER s = p->CLIPLISTE; s != nullptr; s = s->NEXT) {
      EVENTZEIGER c = nullptr;
      APPENDCLIP(t->CLIPLISTE, c);
      COPYCLIP(s, c);
      if (s->RECOUT == 0) {
        c->PLAYOUT = s->PLAYOUT + MARKER_CLIP_LENGTH;
        c->RECOUT = MARKER_CLIP_LENGTH;
      }
      c->TYP = "REGION";
    }
  }
}

bool SCENEDIGITS_OK() {
  if (strict_integer(SCENEDIGITS)) return true;
  ui().ask(MsgKind::Error, "'" + SCENEDIGITS + "' is not a valid integer value", "Error");
  return false;
}

bool MARKERTOSCENES() {
  if (!SCENEDIGITS_OK()) return false;
  const std::size_t n = static_cast<uint8_t>(*strict_integer(SCENEDIGITS));

  // The scenes follow the markers in time; markers that share a place are
  // taken by name, so the same markers give the same scenes in whatever
  // order a file lists them.
  std::vector<MARKERZEIGER> markers;
  for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT) markers.push_back(m);
  const auto in_order = [](MARKERZEIGER a, MARKERZEIGER b) {
    return a->POSITION != b->POSITION ? a->POSITION < b->POSITION : a->NAME < b->NAME;
  };
  if (!std::is_sorted(markers.begin(), markers.end(), in_order))
    std::stable_sort(markers.begin(), markers.end(), in_order);
  ANF_SCENE_ZEIGER = nullptr;
  for (MARKERZEIGER m : markers) {
    MARKERZEIGER s = nullptr;
    APPENDMARKER(ANF_SCENE_ZEIGER, s);
    s->POSITION = m->POSITION;
    s->LENGTH = m->LENGTH;
    s->NAME = m->NAME;
    s->DIALOG = m->DIALOG;
    s->TYP = m->TYP;
    s->ISRC = m->ISRC;
    s->INDEX = m->INDEX;
    s->MARKERID = m->MARKERID;
    s->IMPORTED = m->IMPORTED;
  }

  // Consecutive markers of one scene (same first n characters) and the
  // transition markers behind them collapse into one scene named by the
  // prefix. The merged scene leaves the list with both links mended. A
  // marker that repeats the one before it (same name, same place) is the
  // same marker: it adds no length. The markers themselves stay as they
  // are; only the scene list is built here.
  MARKERZEIGER m = ANF_SCENE_ZEIGER;
  int32_t unmeant = 0;
  std::string first_merge;
  while (m != nullptr) {
    MARKERZEIGER next = m->NEXT;
    const bool repeat = next != nullptr && next->NAME == m->NAME && next->POSITION == m->POSITION;
    const bool same_scene = next != nullptr && next->NAME.substr(0, n) == m->NAME.substr(0, n);
    if (repeat || (next != nullptr && (same_scene || names_transition(next->NAME)))) {
      if (!repeat) {
        // A scene is numbered: markers whose shared first characters are
        // no number were merged by the rule, not by the user's naming.
        if (same_scene && !names_transition(next->NAME) && !scene_number(next->NAME.substr(0, n))) {
          if (unmeant++ == 0) first_merge = "\"" + m->NAME + "\" and \"" + next->NAME + "\"";
        }
        m->LENGTH += next->LENGTH;
        m->NAME = m->NAME.substr(0, n);
      }
      m->NEXT = next->NEXT;
      if (next->NEXT != nullptr) {
        next->NEXT->PREV = m;
      } else {
        ANF_SCENE_ZEIGER->LAST = m;
      }
      continue;
    }
    m = next;
  }
  if (unmeant > 0)
    FEHLERSAMMELN("Scenes: " + std::to_string(unmeant) + " marker(s) merged into scenes by their first " +
                  std::to_string(n) + " characters, which are no scene number (" + first_merge +
                  "); the markers themselves are kept");
  return true;
}

void SWITCHTRACKSTOMONO() {
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    if (t->TYP == "AUDIO" && t->SELECTED != 0 && t->FORMAT != "mono") t->FORMAT = "mono";
  }
}

namespace {

// The placeholder file the region clips of a save play, wherever the file
// that was read names it: known by what it is (Placeholder), each file
// looked at once.
class PlaceholderFiles {
 public:
  bool is(AUDIOZEIGER f) {
    if (f == nullptr) return false;
    const auto [it, fresh] = seen_.try_emplace(f, false);
    if (fresh) it->second = placeholder_.is(*f);
    return it->second;
  }

 private:
  const Placeholder placeholder_;
  std::unordered_map<AUDIOZEIGER, bool> seen_;
};

// What a clip's file id names, looked up as a walk of the file list would
// find it (the first record of the id): whether that is the placeholder,
// or, where no file has the id, whether the clip is a "REGION" clip. The
// records are taken from one walk of the list.
class PlaceholderIds {
 public:
  explicit PlaceholderIds(PlaceholderFiles& placeholder) : placeholder_(placeholder) {
    for (AUDIOZEIGER f = ANFANG_DATEI_ZEIGER; f != nullptr; f = f->NEXT) first_.emplace(f->ID, f);
  }
  // regions_ok: whether a "REGION" clip of no file counts.
  bool region_clip(const eventliste& c, bool regions_ok) const {
    const auto it = first_.find(c.DATEIID);
    return it != first_.end() ? placeholder_.is(it->second) : regions_ok && c.TYP == "REGION";
  }

 private:
  PlaceholderFiles& placeholder_;
  std::unordered_map<int64_t, AUDIOZEIGER> first_;
};

// Every clip of t is a region clip as the saves write them: on the
// placeholder file, or (where the format keeps a region without a file) a
// "REGION" clip that plays no file. A track the format kept without its
// region clips (they play no media, and every event of the format plays
// one) is the name alone: empty_ok says whether that counts, regions_ok
// whether a region clip of no file does.
bool plays_placeholder(TRACKZEIGER t, bool empty_ok, bool regions_ok, const PlaceholderIds& ids) {
  if (t->CLIPLISTE == nullptr) return empty_ok;
  for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT)
    if (!ids.region_clip(*c, regions_ok)) return false;
  return true;
}

// The session's markers by name and place, for the question whether a
// region clip's marker is there already; a marker made from a clip joins
// them. A marker list that holds only the first bytes of a name
// (name_bytes, 0 for none) holds a long name cut: such a marker belongs
// to the clip whose name, so cut, is the marker's name, and to one clip
// only.
class MarkerPlaces {
 public:
  explicit MarkerPlaces(std::size_t name_bytes) : name_bytes_(name_bytes) {
    for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT) {
      add(m->NAME, m->POSITION);
      if (name_bytes_ > 0 && cut_length(m->NAME.size())) cut_.emplace(Key{m->NAME, m->POSITION}, m);
    }
  }
  // A name the markers hold from now on; the text outlives the lookup.
  void add(std::string_view name, int64_t position) { places_.emplace(name, position); }
  // A marker of that name at the place, or as near as a format that moves
  // markers puts it (a Pro Tools 5 marker lies up to 64 samples off).
  bool has(int64_t position, std::string_view name) const {
    const auto it = places_.lower_bound({name, position - kMoved});
    return it != places_.end() && it->first == name && it->second <= position + kMoved;
  }
  // A clip whose name is as long as a cut one may be that marker's own:
  // it takes it first, so that a longer name cut to the same bytes finds
  // the marker that was cut.
  void claim_own(int64_t position, std::string_view name) {
    if (name_bytes_ > 0 && cut_length(name.size())) take(position, name);
  }
  // The marker whose name is the clip's cut to the marker list's bytes (a
  // character reaching past them is left out whole, so up to three bytes
  // fewer), not yet taken by another clip; nullptr when there is none.
  MARKERZEIGER cut_one(int64_t position, std::string_view name) {
    if (name_bytes_ == 0 || name.size() <= name_bytes_) return nullptr;
    for (std::size_t k = name_bytes_; k > 0 && cut_length(k); --k)
      if (MARKERZEIGER m = take(position, name.substr(0, k))) return m;
    return nullptr;
  }

 private:
  using Key = std::pair<std::string_view, int64_t>;
  static constexpr int64_t kMoved = 64;
  static constexpr std::size_t kLongestCharacter = 4;

  bool cut_length(std::size_t n) const { return n <= name_bytes_ && n + kLongestCharacter > name_bytes_; }

  MARKERZEIGER take(int64_t position, std::string_view name) {
    const auto it = cut_.lower_bound({name, position - kMoved});
    if (it == cut_.end() || it->first.first != name || it->first.second > position + kMoved) return nullptr;
    MARKERZEIGER m = it->second;
    cut_.erase(it);
    return m;
  }

  const std::size_t name_bytes_;
  // The names are those of the marker and clip records, which outlive the
  // lookup (a marker that takes its clip's name does so after it).
  std::set<Key> places_;
  // The markers whose names may be cut ones, in list order at each key.
  std::multimap<Key, MARKERZEIGER> cut_;
};

// A marker of the clip's place and name (a point marker for a clip of the
// length a point marker gets), not linked yet.
MARKERZEIGER marker_from(EVENTZEIGER c) {
  MARKERZEIGER m = SESSION_ARENA().make<markerliste>();
  m->POSITION = c->PLAYIN;
  const int64_t length = c->PLAYOUT - c->PLAYIN;
  m->LENGTH = length == MARKER_CLIP_LENGTH ? 0 : length;
  m->TYP = length == MARKER_CLIP_LENGTH ? "Marker" : "Cycle Marker";
  m->NAME = c->NAME;
  return m;
}

// Takes t out of the track list with what it counted.
void drop_track(TRACKZEIGER t) {
  int32_t clips = 0;
  for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) ++clips;
  TRACKZEIGER tail = ANFANGTRACKZEIGER->LAST != nullptr ? ANFANGTRACKZEIGER->LAST : ANFANGTRACKZEIGER;
  if (tail == t) tail = t->PREV;
  if (t->PREV != nullptr) t->PREV->NEXT = t->NEXT;
  else ANFANGTRACKZEIGER = t->NEXT;
  if (t->NEXT != nullptr) t->NEXT->PREV = t->PREV;
  if (ANFANGTRACKZEIGER != nullptr) {
    ANFANGTRACKZEIGER->PREV = nullptr;
    ANFANGTRACKZEIGER->LAST = tail;
  }
  for (TRACKZEIGER r = t->NEXT; r != nullptr; r = r->NEXT) {
    --r->POSITION;
    --r->INDEX;
  }
  t->NEXT = t->PREV = nullptr;
  --TRACKANZAHL;
  if (t->SELECTED != 0 && SELECTED_TRACKS > 0) --SELECTED_TRACKS;
  CLIPANZAHL -= clips;
}

}  // namespace

int32_t PLACEHOLDER_TRACKS_BACK(std::size_t marker_name_bytes) {
  // Another program's tracks of these names are its own; a file whose
  // format names no writer shows this program's by their clips on the
  // placeholder alone.
  if (LOADED_FILE_MAKER == FileMaker::OtherProgram) return 0;
  const bool own = LOADED_FILE_MAKER == FileMaker::ThisProgram;
  PlaceholderFiles placeholder;
  int32_t taken = 0;
  // Made at the first track named as a region track.
  std::optional<PlaceholderIds> ids;
  std::optional<MarkerPlaces> places;
  // The markers that take their clips' whole names, once the lookup is done.
  std::vector<std::pair<MARKERZEIGER, const std::string*>> renamed;
  TRACKZEIGER next = nullptr;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = next) {
    next = t->NEXT;
    const bool markers = t->NAME == "MARKER", scenes = t->NAME == "SCENES";
    const bool copy = t->NAME.rfind("A# ", 0) == 0 && t->NAME.size() > 3;
    if (t->TYP == "MARKER" || (!markers && !scenes && !copy)) continue;
    if (!ids) ids.emplace(placeholder);
    if (!plays_placeholder(t, own && !copy, own, *ids)) continue;
    ++taken;
    if (copy) {
      // The MARKER track it was copied from, with its region clips.
      t->NAME.erase(0, 3);
      t->TYP = "MARKER";
      for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) c->TYP = "REGION";
      continue;
    }
    // The clips are in time order as the save made them from the lists.
    std::optional<MarkerSortedInsert> into;
    if (!scenes && !places) places.emplace(marker_name_bytes);
    if (!scenes)
      for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) places->claim_own(c->PLAYIN, c->NAME);
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      if (!scenes) {
        // A marker the list holds with its name cut gets it whole.
        if (MARKERZEIGER cut = places->cut_one(c->PLAYIN, c->NAME)) {
          renamed.emplace_back(cut, &c->NAME);
          places->add(c->NAME, cut->POSITION);
          continue;
        }
        if (places->has(c->PLAYIN, c->NAME)) continue;
      }
      if (!into) into.emplace(scenes ? ANF_SCENE_ZEIGER : ANF_MARK_ZEIGER);
      MARKERZEIGER m = marker_from(c);
      if (!scenes) {
        ++MARKERANZAHL;
        m->INDEX = MARKERANZAHL;
        places->add(m->NAME, m->POSITION);
      }
      into->insert(m);
    }
    drop_track(t);
  }
  places.reset();
  for (const auto& [m, name] : renamed) m->NAME = *name;
  if (taken == 0) return 0;
  // The placeholder goes with its tracks unless a clip still plays it.
  std::vector<int64_t> placeholders;
  for (AUDIOZEIGER f = ANFANG_DATEI_ZEIGER; f != nullptr; f = f->NEXT)
    if (placeholder.is(f)) placeholders.push_back(f->ID);
  std::set<int64_t> played;
  if (!placeholders.empty())
    for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
      for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT)
        if (std::find(placeholders.begin(), placeholders.end(), c->DATEIID) != placeholders.end())
          played.insert(c->DATEIID);
  AUDIOZEIGER after = nullptr;
  for (AUDIOZEIGER f = ANFANG_DATEI_ZEIGER; f != nullptr; f = after) {
    after = f->NEXT;
    if (!placeholder.is(f) || played.count(f->ID) != 0) continue;
    AUDIOZEIGER tail = ANFANG_DATEI_ZEIGER->LAST != nullptr ? ANFANG_DATEI_ZEIGER->LAST : ANFANG_DATEI_ZEIGER;
    if (tail == f) tail = f->PREV;
    if (f->PREV != nullptr) f->PREV->NEXT = f->NEXT;
    else ANFANG_DATEI_ZEIGER = f->NEXT;
    if (f->NEXT != nullptr) f->NEXT->PREV = f->PREV;
    if (ANFANG_DATEI_ZEIGER != nullptr) {
      ANFANG_DATEI_ZEIGER->PREV = nullptr;
      ANFANG_DATEI_ZEIGER->LAST = tail;
    }
    f->NEXT = f->PREV = nullptr;
    if (AUDIODATEIANZAHL > 0) --AUDIODATEIANZAHL;
    int32_t& kind = f->OFFLINE != 0 ? OFFLINE_FILES : ONLINE_FILES;
    if (kind > 0) --kind;
  }
  FORGET_FILE_INDEX();
  return taken;
}

}  // namespace model
