// SessionSnapshot: the session's lists and counters copied before a save
// and written back after it. Reads and writes ANFANGTRACKZEIGER (with every
// track's clips), ANFANG_DATEI_ZEIGER, ANF_MARK_ZEIGER, ANF_SCENE_ZEIGER
// and the session counters of konstanten.h; moves the session's files
// that a save step moved on disk (FILE_MOVED).
#include "model/session_snapshot.h"

#include <array>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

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

// The files moved on disk since the last snapshot was taken.
std::vector<std::pair<std::string, std::string>> g_moved;

// Each record copy whose path (or loaded path) is a moved file's gets the
// file's new path, the moves taken in their order. The fields are found
// through their paths, so a save that renamed many files costs one pass
// over the records.
template <class T>
void follow_moves(std::vector<std::pair<T*, T>>& copies) {
  if (g_moved.empty()) return;
  std::unordered_set<std::string_view> moved_from;
  for (const auto& m : g_moved) moved_from.insert(m.first);
  // The path fields that hold each path a move starts from.
  std::unordered_map<std::string, std::vector<std::string*>> at;
  const auto note = [&](std::string& field) {
    if (moved_from.count(field) != 0) at[field].push_back(&field);
  };
  for (auto& entry : copies) {
    note(entry.second.PFAD);
    if constexpr (std::is_same_v<T, audioliste>) note(entry.second.ORIGPFAD);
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

template <class T>
void take(std::vector<std::pair<T*, T>>& into, T* head) {
  for (T* r = head; r != nullptr; r = r->NEXT) into.emplace_back(r, *r);
}

template <class T>
void put_back(std::vector<std::pair<T*, T>>& from) {
  for (auto& [record, copy] : from) *record = std::move(copy);
  from.clear();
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
  take(tracks_, ANFANGTRACKZEIGER);
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) take(clips_, t->CLIPLISTE);
  take(files_, ANFANG_DATEI_ZEIGER);
  take(markers_, ANF_MARK_ZEIGER);
  if (ANF_SCENE_ZEIGER != ANF_MARK_ZEIGER) take(markers_, ANF_SCENE_ZEIGER);
  for (int32_t* c : kCounters32) counters_.push_back(*c);
  for (int64_t* c : kCounters64) counters_.push_back(*c);
  for (double* g : kGains) gains_.push_back(*g);
  flags_ = {MXFFILESTOCONVERT, static_cast<uint8_t>(SPLITPTX)};
  g_moved.clear();
}

void SessionSnapshot::restore() {
  if (restored_) return;
  restored_ = true;
  // The selection is what the user left in the save dialog.
  for (auto& [t, copy] : tracks_) copy.SELECTED = t->SELECTED;
  // The files a step moved on disk are where it put them.
  follow_moves(clips_);
  follow_moves(files_);
  g_moved.clear();
  put_back(tracks_);
  put_back(clips_);
  put_back(files_);
  put_back(markers_);
  ANFANGTRACKZEIGER = tracks_head_;
  ANFANG_DATEI_ZEIGER = files_head_;
  ANF_MARK_ZEIGER = markers_head_;
  ANF_SCENE_ZEIGER = scenes_head_;
  std::size_t i = 0;
  for (int32_t* c : kCounters32) *c = static_cast<int32_t>(counters_[i++]);
  for (int64_t* c : kCounters64) *c = counters_[i++];
  i = 0;
  for (double* g : kGains) *g = gains_[i++];
  MXFFILESTOCONVERT = flags_[0];
  SPLITPTX = flags_[1] != 0;
  SELECTED_TRACKS = 0;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
    if (t->SELECTED != 0) ++SELECTED_TRACKS;
  // The files' ids and paths are the loaded ones again.
  FORGET_FILE_INDEX();
}

}  // namespace model
