// The reconform window's opening, the tapes of the checked tracks, the
// folder scan into the candidates and the B-roll rename.
//
// Writes ANFANG_BAND_ZEIGER, ANF_RECONF_ZEIGER, BANDINDEX, BAND_OFFLINE,
// FOUNDFILES, EXPANDMULTITRACKS, RECONALLFOUNDTRACKS, RECONFORMTRACKNAMEN
// (emptied at the opening) and the media header reader's counters; reads
// ANFANG_DATEI_ZEIGER and USE_MONOTRACKS.
#include <algorithm>
#include <cctype>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/arena.h"
#include "model/id_index.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/media_header.h"
#include "model/folder_walk.h"
#include "model/offline_search.h"
#include "model/ui_port.h"
#include "tools/reconform.h"
#include "tools/reconform_state.h"

namespace tools {

using namespace model;

namespace detail {

State& state() {
  static State s;
  // A new session or a new opening released what the state points to.
  if (s.session_generation != SESSION_ARENA().generation()) {
    s.checked.clear();
    s.session_generation = SESSION_ARENA().generation();
  }
  if (s.tape_generation != RECONF_TAPE_ARENA().generation()) {
    s.tape_by_id.clear();
    s.tape_tail = nullptr;
    s.tape_generation = RECONF_TAPE_ARENA().generation();
  }
  if (s.candidate_generation != RECONF_CANDIDATE_ARENA().generation()) {
    s.candidates = CandidateIndex();
    s.candidate_generation = RECONF_CANDIDATE_ARENA().generation();
  }
  return s;
}

std::string upper_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool equal_ascii_nocase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

std::string file_name_of(const std::string& path) {
  const auto sep = path.find_last_of("/\\");
  return sep == std::string::npos ? path : path.substr(sep + 1);
}

}  // namespace detail

using detail::state;

ReconformOptions& RECONFORM_WINDOW_OPTIONS() {
  static ReconformOptions o;
  return o;
}

void FOLLOW_BOXES(const ReconformOptions& o) {
  USE_MONOTRACKS = o.RECON_USE_MONOFILES;
  REPLACEFILES = o.RECON_ReplaceFiles;
}

// ---- opening and tapes ----------------------------------------------------------

namespace {

// One tape for the clip's file unless it has one (the tape's identity is
// the file id of its clips).
void PROOF_BAND(EVENTZEIGER c, const MediaIdIndex& files) {
  detail::State& s = state();
  if (s.tape_by_id.count(c->DATEIID) != 0) return;
  BANDZEIGER b = RECONF_TAPE_ARENA().make<bandliste>();
  // A clip whose file has no record gets a tape with nothing but its id.
  if (AUDIOZEIGER f = files.find(c->DATEIID)) {
    b->DATEINAME = detail::file_name_of(f->PFAD);
    b->TAPE = detail::file_name_of(f->meta().TAPE);
    b->TAG = detail::file_name_of(f->meta().TAG);
    b->MININ = f->MINRECIN;
    b->MAXOUT = f->MAXRECOUT;
    b->TIMESTAMP = f->TIMESTAMP;
    if (f->OFFLINE != 0) BAND_OFFLINE = true;
  }
  ++BANDINDEX;
  b->BANDINDEX = BANDINDEX;
  b->DATEIID = c->DATEIID;
  if (s.tape_tail == nullptr) {
    ANFANG_BAND_ZEIGER = b;
  } else {
    s.tape_tail->NEXT = b;
  }
  s.tape_tail = b;
  s.tape_by_id.emplace(b->DATEIID, b);
}

void search_tapes(TRACKZEIGER track, const MediaIdIndex& files) {
  for (EVENTZEIGER c = track->CLIPLISTE; c != nullptr; c = c->NEXT) PROOF_BAND(c, files);
}

}  // namespace

void SEARCH_RECONFORM_TAPES(TRACKZEIGER track) {
  if (track == nullptr) return;
  const MediaIdIndex files(ANFANG_DATEI_ZEIGER, &audioliste::ID);
  search_tapes(track, files);
}

int32_t RECONFORM_OPEN(const std::vector<TRACKZEIGER>& checked) {
  ANF_RECONF_ZEIGER = nullptr;
  ANFANG_BAND_ZEIGER = nullptr;
  RECONF_CANDIDATE_ARENA().release();
  RECONF_TAPE_ARENA().release();
  BANDINDEX = 0;
  EXPANDMULTITRACKS = 0;
  RECONALLFOUNDTRACKS = 0;
  FOUNDFILES = 0;
  BAND_OFFLINE = false;
  for (std::string& n : RECONFORMTRACKNAMEN) n.clear();

  detail::State& s = state();
  s.checked = checked;
  s.names = 0;
  s.name_set.clear();
  s.last_folder.clear();

  const MediaIdIndex files(ANFANG_DATEI_ZEIGER, &audioliste::ID);
  for (TRACKZEIGER t : checked)
    if (t != nullptr) search_tapes(t, files);
  return BANDINDEX;
}

const std::vector<TRACKZEIGER>& RECONFORM_CHECKED_TRACKS() { return state().checked; }

std::vector<BANDZEIGER> RECONFORM_TAPES() {
  std::vector<BANDZEIGER> v;
  for (BANDZEIGER b = ANFANG_BAND_ZEIGER; b != nullptr; b = b->NEXT) v.push_back(b);
  return v;
}

// ---- candidates ---------------------------------------------------------------------

void CLEAR_RECONFORM_CANDIDATES() {
  ANF_RECONF_ZEIGER = nullptr;
  RECONF_CANDIDATE_ARENA().release();
  FOUNDFILES = 0;
  state();  // forgets the candidates' index
}

AUDIOZEIGER NEW_RECONFORM_CANDIDATE() {
  AUDIOZEIGER a = RECONF_CANDIDATE_ARENA().make<audioliste>();
  LINK_AT_TAIL(ANF_RECONF_ZEIGER, a);
  state().candidates.built = false;
  return a;
}

namespace {

// Takes the last candidate off the list again (the record stays in the
// arena until the candidates are replaced).
void drop_last_candidate(AUDIOZEIGER a) {
  if (ANF_RECONF_ZEIGER == a) {
    ANF_RECONF_ZEIGER = nullptr;
    return;
  }
  AUDIOZEIGER prev = a->PREV;
  prev->NEXT = nullptr;
  ANF_RECONF_ZEIGER->LAST = prev;
}

}  // namespace

void LIST_AUDIOFILES(const std::string& folder, int32_t& count, const ReconformOptions& o) {
  // The listed files are no session records: the session's counts stay.
  const model::FormatCountsKept counts;
  const std::vector<std::string> paths = FIND_FILES_BY_EXTENSION(folder, {".wav"}, o.ConformAlsoInSubFolders);

  const std::size_t n = paths.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& path = paths[i];
    AUDIOZEIGER a = NEW_RECONFORM_CANDIDATE();
    a->PFAD = path;
    a->ORIGPFAD = path;
    READ_FILE_PROPERTIES(path, *a);
    ui().tool_status(std::to_string(i * 100 / n) + "%  " + path);
    a->TYP = "AUDIO";
    if (a->CHANNELS != 1 && USE_MONOTRACKS) {
      drop_last_candidate(a);
      continue;
    }
    a->MINRECIN = a->LENGTH;
    a->MAXRECOUT = 0;
    a->USED = 0;
    MEDIA_KEYS(*a, o);
    ++count;
    PUMP();
  }
}

void RENAME_BROLLS(const ReconformOptions& o) {
  // The first candidate of each tape name, as a walk of the list finds it.
  std::unordered_map<std::string, AUDIOZEIGER> by_tape;
  for (AUDIOZEIGER a = ANF_RECONF_ZEIGER; a != nullptr; a = a->NEXT) by_tape.emplace(a->meta().TAPE, a);
  const std::string& sign = o.BRollSign;
  for (BANDZEIGER b = ANFANG_BAND_ZEIGER; b != nullptr; b = b->NEXT) {
    const std::string& name = b->DATEINAME;
    if (name.size() < sign.size() || name.compare(name.size() - sign.size(), sign.size(), sign) != 0) continue;
    auto it = by_tape.find(name.substr(0, name.size() - sign.size()));
    if (it != by_tape.end()) b->DATEINAME = it->second->meta().TAPE;
  }
}

}  // namespace tools
