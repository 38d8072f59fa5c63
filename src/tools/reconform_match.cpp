// The reconform matching: which candidates of ANF_RECONF_ZEIGER are
// recordings of a tape's material, grouped into the tape's takes; and the
// match button's walk over the tapes.
//
// Writes the tapes' counters and takes, RECONALLFOUNDTRACKS and
// RECONFORMTRACKNAMEN; reads REPLACEFILES and the candidates.
#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/arena.h"
#include "model/konstanten.h"
#include "model/ui_port.h"
#include "tools/reconform.h"
#include "tools/reconform_state.h"

namespace tools {

using namespace model;
using detail::equal_ascii_nocase;
using detail::state;
using detail::upper_ascii;

namespace detail {

void TimeIndex::query(int64_t lo, int64_t hi, std::vector<uint32_t>& out) const {
  out.clear();
  // Stamps above lo - longest only; the subtraction kept in 128 bits.
  const __int128 from = static_cast<__int128>(lo) - longest;
  auto it = by_stamp.begin();
  if (from > INT64_MIN) {
    const int64_t f = from >= INT64_MAX ? INT64_MAX : static_cast<int64_t>(from);
    it = std::upper_bound(by_stamp.begin(), by_stamp.end(), std::make_pair(f, UINT32_MAX));
  }
  for (; it != by_stamp.end() && it->first < hi; ++it) out.push_back(it->second);
  std::sort(out.begin(), out.end());
}

}  // namespace detail

namespace {

const std::string& media_key_of(const audioliste& m, Reference ref) {
  static const std::string kNone;
  switch (ref) {
    case Reference::FILENAME: return m.PFAD;  // cut to its file name by the caller
    case Reference::BWF_TAPE: return m.meta().TAPE;
    case Reference::BWF_TAG: return m.meta().TAG;
    case Reference::TC: return kNone;
  }
  return kNone;
}

std::string media_key(const audioliste& m, Reference ref) {
  if (ref == Reference::FILENAME) return detail::file_name_of(m.PFAD);
  return media_key_of(m, ref);
}

void add_to(detail::TimeIndex& ix, AUDIOZEIGER m, uint32_t pos) {
  ix.by_stamp.emplace_back(m->TIMESTAMP, pos);
  ix.longest = std::max(ix.longest, m->LENGTH);
}

// Indexes the candidates once per scan or import (and again when the media
// reference changes).
const detail::CandidateIndex& candidate_index(Reference media) {
  detail::CandidateIndex& ix = state().candidates;
  if (ix.built && ix.media == media) return ix;
  ix = detail::CandidateIndex();
  ix.media = media;
  uint32_t pos = 0;
  for (AUDIOZEIGER m = ANF_RECONF_ZEIGER; m != nullptr; m = m->NEXT, ++pos) {
    ix.order.push_back(m);
    add_to(ix.all, m, pos);
    add_to(ix.by_key[upper_ascii(media_key(*m, media))], m, pos);
  }
  auto sort_ix = [](detail::TimeIndex& t) { std::sort(t.by_stamp.begin(), t.by_stamp.end()); };
  sort_ix(ix.all);
  for (auto& [key, t] : ix.by_key) sort_ix(t);
  ix.built = true;
  return ix;
}

bool overlaps(int64_t ts, int64_t len, int64_t lo, int64_t hi) {
  return ts < hi && static_cast<__int128>(ts) + len > lo;
}

// One take while its tape is matched: what the acceptance test reads of
// its first file, the tail of its files, and the track keys in it.
struct TakeWork {
  TAKEZEIGER take = nullptr;
  int64_t ts = 0, len = 0;
  std::string tag;
  AUDIOZEIGER tail = nullptr;
  std::unordered_set<std::string> keys;
  std::unordered_map<std::string, int> next_number;  // per base key
};

class TapeMatch {
 public:
  TapeMatch(BANDZEIGER t, const ReconformOptions& o) : t_(t), o_(o) {}

  void run();

 private:
  void group(AUDIOZEIGER m);
  TakeWork* accepting_take(AUDIOZEIGER m);
  void new_take(AUDIOZEIGER m);
  void new_track(TakeWork& k, AUDIOZEIGER m);
  void collect_name(const std::string& key);

  BANDZEIGER t_;
  const ReconformOptions& o_;
  std::string edl_track_, edl_take_;
  std::vector<TakeWork> takes_;
  std::unordered_map<int64_t, std::vector<std::size_t>> by_stamp_;   // exact time mode
  std::unordered_map<std::string, std::vector<std::size_t>> by_tag_;  // tag mode without time
};

void TapeMatch::run() {
  const detail::CandidateIndex& ix = candidate_index(o_.MEDIA_RCN);
  const bool tc = o_.RECON_TC;
  const int64_t t0 = t_->TIMESTAMP;
  auto shifted = [&](int64_t v) {
    const __int128 r = static_cast<__int128>(v) + (tc ? 0 : t0);
    return static_cast<int64_t>(std::clamp<__int128>(r, INT64_MIN, INT64_MAX));
  };
  const int64_t lo = shifted(t_->MININ);
  const int64_t hi = shifted(t_->MAXOUT);

  // Key test: a timecode reference on either side has no key to compare.
  const bool key_free = o_.EDL_RCN == Reference::TC || o_.MEDIA_RCN == Reference::TC;
  std::string edl_key;
  switch (o_.EDL_RCN) {
    case Reference::FILENAME: edl_key = detail::file_name_of(t_->DATEINAME); break;
    case Reference::BWF_TAPE: edl_key = t_->TAPE; break;
    case Reference::BWF_TAG: edl_key = t_->TAG; break;
    case Reference::TC: break;
  }
  const std::string sign = o_.SPLITSIGN_EDL.empty() ? std::string() : o_.SPLITSIGN_EDL.substr(0, 1);
  ERSTELLE_TRACKNAMEN(t_->DATEINAME, sign, o_.EDL_STRUCTURE, o_.USE_SECOND_SPLITSIGN, edl_track_, edl_take_);
  // Take test: only file names (EDL) against file names or tags (media)
  // compare take keys.
  const bool take_free = o_.MEDIA_RCN == Reference::BWF_TAPE || o_.MEDIA_RCN == Reference::TC ||
                         o_.EDL_RCN != Reference::FILENAME;

  const detail::TimeIndex* range = &ix.all;
  if (!key_free) {
    auto it = ix.by_key.find(upper_ascii(edl_key));
    if (it == ix.by_key.end()) return;
    range = &it->second;
  }
  std::vector<uint32_t> hits;
  range->query(lo, hi, hits);
  for (uint32_t pos : hits) {
    AUDIOZEIGER m = ix.order[pos];
    const int64_t ts = m->TIMESTAMP, len = m->LENGTH;
    if (!overlaps(ts, len, lo, hi)) continue;
    if (o_.EDL_RCN == Reference::TC && !o_.IgnoreFileNamesInEDL && ts != t0 &&
        !(ts <= static_cast<__int128>(t0) + t_->MININ && static_cast<__int128>(ts) + len >= static_cast<__int128>(t0) + t_->MAXOUT))
      continue;
    if (!take_free && (m->meta().ORIGTAKE.empty() || !equal_ascii_nocase(m->meta().ORIGTAKE, edl_take_))) continue;
    group(m);
  }
}

void TapeMatch::group(AUDIOZEIGER m) {
  if (REPLACEFILES) {
    // Each file of the EDL file's own track becomes a take of its own.
    if (equal_ascii_nocase(edl_track_, m->meta().ORIGTRACK)) new_take(m);
    return;
  }
  if (TakeWork* k = accepting_take(m)) {
    new_track(*k, m);
  } else {
    new_take(m);
  }
}

TakeWork* TapeMatch::accepting_take(AUDIOZEIGER m) {
  if (o_.EDL_RCN == Reference::TC && m->TIMESTAMP != t_->TIMESTAMP && !o_.IgnoreFileNamesInEDL) return nullptr;
  const bool tag_mode = o_.MEDIA_RCN == Reference::BWF_TAG;
  if (tag_mode && m->meta().TAG.empty()) return nullptr;
  const std::string tag = tag_mode ? upper_ascii(m->meta().TAG) : std::string();
  auto tag_fits = [&](const TakeWork& k) { return !tag_mode || k.tag == tag; };
  const std::vector<std::size_t>* list = nullptr;
  if (o_.RCN_IGNORE_TC) {
    if (!tag_mode) return takes_.empty() ? nullptr : &takes_.front();
    auto it = by_tag_.find(tag);
    list = it == by_tag_.end() ? nullptr : &it->second;
  } else if (o_.PossibleTakes) {
    // Overlapping takes: every take is asked in turn.
    const int64_t ts = m->TIMESTAMP, len = m->LENGTH;
    for (TakeWork& k : takes_) {
      const bool overlap = (k.ts <= ts && static_cast<__int128>(ts) < static_cast<__int128>(k.ts) + k.len) ||
                           (ts <= k.ts && static_cast<__int128>(k.ts) < static_cast<__int128>(ts) + len);
      if (overlap && tag_fits(k)) return &k;
    }
    return nullptr;
  } else {
    auto it = by_stamp_.find(m->TIMESTAMP);
    list = it == by_stamp_.end() ? nullptr : &it->second;
  }
  if (list == nullptr) return nullptr;
  for (std::size_t i : *list)
    if (tag_fits(takes_[i])) return &takes_[i];
  return nullptr;
}

void TapeMatch::new_take(AUDIOZEIGER m) {
  ++t_->RIGHTTAKES;
  TAKEZEIGER k = RECONF_TAPE_ARENA().make<takeliste>();
  k->NAME = m->meta().ORIGTAKE;
  if (takes_.empty()) {
    t_->TAKES = k;
  } else {
    takes_.back().take->NEXT = k;
  }
  TakeWork w;
  w.take = k;
  w.ts = m->TIMESTAMP;
  w.len = m->LENGTH;
  w.tag = upper_ascii(m->meta().TAG);
  takes_.push_back(std::move(w));
  const std::size_t i = takes_.size() - 1;
  by_stamp_[m->TIMESTAMP].push_back(i);
  if (!m->meta().TAG.empty()) by_tag_[takes_[i].tag].push_back(i);
  new_track(takes_[i], m);
}

void TapeMatch::new_track(TakeWork& w, AUDIOZEIGER m) {
  TAKEZEIGER k = w.take;
  AUDIOZEIGER c = RECONF_TAPE_ARENA().make<audioliste>(*m);
  c->NEXT = c->PREV = c->LAST = nullptr;
  c->ID = c->ORIGID = 0;
  c->USED = 0;
  if (c->has_extra()) c->set_extra().PARTNERID = 0;
  c->PFAD = m->PFAD;
  c->ORIGPFAD = m->PFAD;
  ++k->TRACKS;
  if (o_.MEDIA_RCN == Reference::TC || o_.MEDIA_RCN == Reference::BWF_TAG) c->set_meta().ORIGTRACK = std::to_string(k->TRACKS);
  if (o_.RECON_UseBWFChannelName) c->set_meta().ORIGTRACK = c->meta().TRACKNAMES;

  // A track key once per take: Boom, Boom#1, Boom#2. Numbers below the one
  // remembered for a base were taken when it was remembered, and keys are
  // never removed, so the search goes on from there.
  const std::string base = c->meta().ORIGTRACK;
  if (w.keys.count(base) != 0) {
    int& n = w.next_number.try_emplace(base, 1).first->second;
    std::string key;
    do {
      key = base + "#" + std::to_string(n);
      ++n;
    } while (w.keys.count(key) != 0);
    c->set_meta().ORIGTRACK = key;
  }
  w.keys.insert(c->meta().ORIGTRACK);

  if (w.tail == nullptr) {
    k->FILES = c;
  } else {
    w.tail->NEXT = c;
  }
  w.tail = c;

  const int64_t ts = m->TIMESTAMP;
  const int64_t end = static_cast<int64_t>(std::min<__int128>(static_cast<__int128>(ts) + m->LENGTH, INT64_MAX));
  if (k->RECIN == 0 && k->RECOUT == 0) {
    k->RECIN = ts;
    k->RECOUT = end;
  }
  k->RECIN = std::min(k->RECIN, ts);
  k->RECOUT = std::max(k->RECOUT, end);
  t_->MAXTRACKS = std::max(t_->MAXTRACKS, k->TRACKS);
  ++t_->FOUNDFILES;
  collect_name(m->meta().ORIGTRACK);
}

// The names table keeps each track key once, in the order met, at most
// 255 of them.
void TapeMatch::collect_name(const std::string& key) {
  detail::State& s = state();
  if (key.empty() || s.names >= 255 || s.name_set.count(key) != 0) return;
  RECONFORMTRACKNAMEN[static_cast<std::size_t>(s.names)] = key;
  ++s.names;
  s.name_set.insert(key);
  RECONALLFOUNDTRACKS = std::max(RECONALLFOUNDTRACKS, s.names);
}

}  // namespace

void SUCHESOURCEFILESINRECONFORMFILES(BANDZEIGER tape, const ReconformOptions& o) {
  if (tape == nullptr) return;
  tape->RIGHTTAKES = 0;
  tape->MAXTRACKS = 0;
  tape->MISSINGTAKES = 0;
  tape->TAKES = nullptr;
  TapeMatch(tape, o).run();
}

int32_t RECONFORM_NAME_COUNT() { return state().names; }

bool RECONFORM_MATCH_TAPES(const std::string& found_path, const std::vector<bool>& selected,
                           const ReconformOptions& o) {
  detail::State& s = state();
  s.last_folder = found_path;
  if (o.BRoll_Rename) RENAME_BROLLS(o);
  std::size_t row = 0;
  for (BANDZEIGER b = ANFANG_BAND_ZEIGER; b != nullptr; b = b->NEXT, ++row) {
    if (!o.RECON_SelectAllTapes && !(row < selected.size() && selected[row])) continue;
    b->FOUNDPATH = found_path;
    b->FOUNDFILES = 0;
    ui().tool_status("check media for file: " + b->DATEINAME);
    SUCHESOURCEFILESINRECONFORMFILES(b, o);
    RECONALLFOUNDTRACKS = std::max(RECONALLFOUNDTRACKS, b->MAXTRACKS);
    PUMP();
  }
  if (RECONALLFOUNDTRACKS < 1) {
    ui().tool_status("No matched files found!");
    return false;
  }
  ui().tool_status("Media files are checked.");
  return true;
}

bool RECONFORM_MATCH_FOLDER(const std::string& folder, const std::vector<bool>& selected,
                            const ReconformOptions& o) {
  CLEAR_RECONFORM_CANDIDATES();
  if (ANFANG_BAND_ZEIGER == nullptr) return false;
  std::string scan = folder;
  if (scan.empty() || (scan.back() != '/' && scan.back() != '\\')) scan += "/";
  LIST_AUDIOFILES(scan, FOUNDFILES, o);
  return RECONFORM_MATCH_TAPES(folder, selected, o);
}

}  // namespace tools
