// SessionSnapshot: the session's lists and counters copied before a save
// and written back after it. Reads and writes ANFANGTRACKZEIGER (with every
// track's clips), ANFANG_DATEI_ZEIGER, ANF_MARK_ZEIGER, ANF_SCENE_ZEIGER
// and the session counters of konstanten.h.
#include "model/session_snapshot.h"

#include <array>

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
}

void SessionSnapshot::restore() {
  if (restored_) return;
  restored_ = true;
  // The selection is what the user left in the save dialog.
  for (auto& [t, copy] : tracks_) copy.SELECTED = t->SELECTED;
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
