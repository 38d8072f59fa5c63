// Apply of the reconform tool: copies of every checked track, their clips
// relinked to the matched media of their tape's takes, one recorder track
// per copy; clips without media go to the placeholder, stay or are
// dropped; empty copies are removed; all tracks are numbered afresh.
//
// Writes the session's tracks and clips, the media list (PROOF_EXIST),
// TRACKANZAHL, CLIPANZAHL, EDL_IS_LOADED, EXPANDMULTITRACKS,
// RECONALLFOUNDTRACKS, the tapes' MISSINGTAKES and FOUNDPATH and the take
// files' USED marks. Reads REPLACEFILES, DUMMYST, FOUNDFILES.
#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/id_index.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/messages.h"
#include "model/numbers.h"
#include "model/registry.h"
#include "model/ui_port.h"
#include "tools/reconform.h"
#include "tools/reconform_state.h"

namespace tools {

using namespace model;

namespace {

int64_t clamp64(__int128 v) {
  return static_cast<int64_t>(std::clamp<__int128>(v, std::numeric_limits<int64_t>::min(),
                                                   std::numeric_limits<int64_t>::max()));
}

// The session's clips by file path, for the test whether a file already
// plays at a place of the timeline. Within a path the clips are ordered by
// play-in; a clip that covers [a, b] starts no earlier than b minus the
// longest clip of that path, so only those few are looked at.
//
// Only clips that play something new are added: a copy's clip that still
// plays its old file stands exactly where the checked track's own clip
// stands (same file, same places), and that one is in the index already.
// The test only asks whether some clip covers a place, so the copies add
// nothing until they are relinked, and no clip ever has to leave.
class PathIndex {
 public:
  void add(EVENTZEIGER q) {
    Bucket& b = buckets_[q->PFAD];
    b.longest = std::max(b.longest, clamp64(static_cast<__int128>(q->PLAYOUT) - q->PLAYIN));
    b.by_playin.emplace(q->PLAYIN, q);
  }
  // A clip of path playing over all of cc's place (and with timecodes over
  // its source range shifted by stamp).
  bool covers(const std::string& path, EVENTZEIGER cc, int64_t stamp, bool tc) const {
    auto bit = buckets_.find(path);
    if (bit == buckets_.end()) return false;
    const Bucket& b = bit->second;
    const int64_t from = clamp64(static_cast<__int128>(cc->PLAYOUT) - b.longest);
    const __int128 in = static_cast<__int128>(cc->RECIN) - stamp;
    const __int128 out = static_cast<__int128>(cc->RECOUT) - stamp;
    for (auto it = b.by_playin.lower_bound(from); it != b.by_playin.end() && it->first <= cc->PLAYIN; ++it) {
      const EVENTZEIGER q = it->second;
      if (cc->PLAYOUT > q->PLAYOUT) continue;
      if (tc && !(q->RECIN <= in && out <= q->RECOUT)) continue;
      return true;
    }
    return false;
  }

 private:
  struct Bucket {
    std::multimap<int64_t, EVENTZEIGER> by_playin;
    int64_t longest = 0;
  };
  std::unordered_map<std::string, Bucket> buckets_;
};

// Takes a clip out of its track's clip list, keeping the tail in the first
// record. The record stays in the session arena.
void unlink_clip(TRACKZEIGER tr, EVENTZEIGER c) {
  EVENTZEIGER prev = c->PREV, next = c->NEXT;
  EVENTZEIGER head = tr->CLIPLISTE;
  EVENTZEIGER tail = head->LAST != nullptr ? head->LAST : head;
  if (prev == nullptr) {
    tr->CLIPLISTE = next;
    if (next != nullptr) {
      next->PREV = nullptr;
      next->LAST = tail == c ? next : tail;
    }
  } else {
    prev->NEXT = next;
    if (next != nullptr) {
      next->PREV = prev;
    } else {
      head->LAST = prev;
    }
  }
  c->NEXT = c->PREV = nullptr;
  c->LAST = nullptr;
}

// Takes a track out of the track list, keeping the tail in the first one.
void unlink_track(TRACKZEIGER tr) {
  TRACKZEIGER prev = tr->PREV, next = tr->NEXT;
  if (prev == nullptr) {
    ANFANGTRACKZEIGER = next;
    if (next != nullptr) {
      next->PREV = nullptr;
      next->LAST = tr->LAST == tr ? next : tr->LAST;
    }
  } else {
    prev->NEXT = next;
    if (next != nullptr) {
      next->PREV = prev;
    } else {
      ANFANGTRACKZEIGER->LAST = prev;
    }
  }
  tr->NEXT = tr->PREV = tr->LAST = nullptr;
}

class Relink {
 public:
  Relink(const ReconformOptions& o, PathIndex& paths, const MediaIdIndex& files)
      : o_(o), paths_(paths), files_(files) {}

  // The copies of one checked track, relinked; returns the number kept.
  int32_t run(TRACKZEIGER checked, const std::vector<TRACKZEIGER>& copies);

 private:
  void SUCHEAUDIO(std::size_t j);
  bool CHECKSAMECLIP(EVENTZEIGER cc, AUDIOZEIGER f);
  void LINKNEUMEDIA(AUDIOZEIGER f, bool link, std::size_t i, std::size_t j, int64_t time_difference);

  const ReconformOptions& o_;
  PathIndex& paths_;
  const MediaIdIndex& files_;
  TRACKZEIGER checked_ = nullptr;
  std::vector<TRACKZEIGER> copies_;
  // Clip j of copy i; COPY_TRACK copies in order, so the j-th clips of all
  // copies stand for the same clip of the checked track.
  std::vector<std::vector<EVENTZEIGER>> clips_;
  BANDZEIGER tape_ = nullptr;
  int64_t offset_ = 0;  // the shift of the last successful link of this track
};

int32_t Relink::run(TRACKZEIGER checked, const std::vector<TRACKZEIGER>& copies) {
  checked_ = checked;
  copies_ = copies;
  clips_.assign(copies.size(), {});
  for (std::size_t i = 0; i < copies.size(); ++i)
    for (EVENTZEIGER c = copies[i]->CLIPLISTE; c != nullptr; c = c->NEXT) clips_[i].push_back(c);
  if (copies.empty()) {
    // Nothing to relink on; each clip is told as the walk would tell it.
    for (EVENTZEIGER c = checked->CLIPLISTE; c != nullptr; c = c->NEXT)
      FEHLERSAMMELN("tlauf is NIL in routine SUCHEAUDIO in RECONFORMING");
    return 0;
  }
  for (std::size_t j = 0; j < clips_.back().size(); ++j) SUCHEAUDIO(j);

  int32_t kept = static_cast<int32_t>(copies.size());
  for (TRACKZEIGER tr : copies) {
    if (tr->CLIPLISTE != nullptr) continue;
    unlink_track(tr);
    --TRACKANZAHL;
    --kept;
  }
  return kept;
}

void Relink::SUCHEAUDIO(std::size_t j) {
  const EVENTZEIGER c = clips_.back()[j];
  const bool last_clip = j + 1 == clips_.back().size();
  const auto& tapes = detail::state().tape_by_id;
  auto tit = tapes.find(c->DATEIID);
  tape_ = tit == tapes.end() ? nullptr : tit->second;

  TAKEZEIGER take = nullptr;
  for (TAKEZEIGER k = tape_ != nullptr ? tape_->TAKES : nullptr; k != nullptr; k = k->NEXT) {
    const bool holds = o_.RECON_TC ? (k->RECIN <= c->RECIN && k->RECOUT >= c->RECOUT)
                                   : (static_cast<__int128>(k->RECOUT) - k->RECIN >= c->RECOUT);
    if (holds) {
      take = k;
      break;
    }
  }
  const AUDIOZEIGER first_file = take != nullptr ? take->FILES : nullptr;

  // Every copy's clip still plays the file of c (they are unchanged copies
  // of one clip), so its record is looked up once.
  const AUDIOZEIGER rec = first_file != nullptr ? files_.find(c->DATEIID) : nullptr;
  for (std::size_t i = 0; i < copies_.size(); ++i) {
    TRACKZEIGER tr = copies_[i];
    EVENTZEIGER cc = clips_[i][j];
    int64_t difference = 0;
    if (rec != nullptr) difference = clamp64(static_cast<__int128>(first_file->TIMESTAMP) - rec->TIMESTAMP);
    bool linked = false;
    if (!tr->NAME.empty()) {
      AUDIOZEIGER f = first_file;
      while (f != nullptr && f->meta().ORIGTRACK != tr->NAME) f = f->NEXT;
      if (f != nullptr) {
        if (rec != nullptr) difference = clamp64(static_cast<__int128>(f->TIMESTAMP) - rec->TIMESTAMP);
      } else if (o_.RECON_IGNORE_EDL_TRACKNAME) {
        f = first_file;
      }
      if (f != nullptr) {
        LINKNEUMEDIA(f, !CHECKSAMECLIP(cc, f), i, j, difference);
        linked = true;
      }
    } else {
      AUDIOZEIGER f = first_file;
      while (f != nullptr && f->USED != 0) f = f->NEXT;
      if (f != nullptr) {
        // The copy stays with this recorder track for its later clips.
        if (!REPLACEFILES) tr->NAME = f->meta().ORIGTRACK;
        LINKNEUMEDIA(f, !CHECKSAMECLIP(cc, f), i, j, difference);
        linked = true;
      }
    }
    if (!linked) LINKNEUMEDIA(nullptr, false, i, j, difference);
    if (last_clip) {
      tr->NAME = tr->NAME.empty() ? checked_->NAME + "_" + std::to_string(i + 1) : checked_->NAME + "#" + tr->NAME;
    }
  }
  for (AUDIOZEIGER f = first_file; f != nullptr; f = f->NEXT) f->USED = 0;
}

bool Relink::CHECKSAMECLIP(EVENTZEIGER cc, AUDIOZEIGER f) {
  if (!paths_.covers(f->PFAD, cc, f->TIMESTAMP, o_.RECON_TC)) return false;
  f->USED = 1;
  return true;
}

void Relink::LINKNEUMEDIA(AUDIOZEIGER f, bool link, std::size_t i, std::size_t j, int64_t time_difference) {
  EVENTZEIGER cc = clips_[i][j];
  // Points cc at path (registered with cc's shifted range).
  auto point_at = [&](const std::string& file, const std::string& kind) {
    std::string path = file;
    int64_t id = 0;
    uint8_t multichannel = 0;
    int64_t sourceoffset = 0;
    const int64_t in = clamp64(static_cast<__int128>(cc->RECIN) - offset_);
    const int64_t out = clamp64(static_cast<__int128>(cc->RECOUT) - offset_);
    PROOF_EXIST(ANFANG_DATEI_ZEIGER, path, id, multichannel, sourceoffset, in, out, kind, 0);
    cc->DATEIID = id;
    cc->ORIGDATEIID = id;
    cc->RECIN = in;
    cc->RECOUT = out;
    if (cc->extra().ORIGSOURCE.empty()) cc->set_extra().ORIGSOURCE = cc->PFAD;
    cc->PFAD = file;
    paths_.add(cc);
  };

  if (f != nullptr && link) {
    offset_ = o_.RECON_TC ? f->TIMESTAMP : time_difference;
    EDL_IS_LOADED = 0;
    point_at(f->PFAD, f->TYP);
    cc->TYP = "AUDIO";
    int channel = 0;
    const std::string& t = f->meta().ORIGTRACK;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), channel);
    if (!t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size() &&
        channel >= std::numeric_limits<int8_t>::min() && channel <= std::numeric_limits<int8_t>::max())
      cc->CHANNEL = static_cast<int8_t>(channel);
    f->USED = 1;
    if (tape_ != nullptr) ++tape_->MISSINGTAKES;
    ++CLIPANZAHL;
  } else if (o_.SetDummyToOfflineFiles || REPLACEFILES) {
    // With Replace Files the copy keeps its clip on the old file.
    if (!REPLACEFILES) point_at(DUMMYST, "AUDIO");
  } else {
    unlink_clip(copies_[i], cc);
  }
}

}  // namespace

bool RECONFORM_APPLY(const ReconformOptions& o) {
  const int64_t count = STRTOVAL(o.expandtracks);
  EXPANDMULTITRACKS = static_cast<int32_t>(std::clamp<int64_t>(count, -1, 255));
  if (EXPANDMULTITRACKS < 1 || FOUNDFILES == 0) return false;
  if (o.RECON_ALL_FOUND_TRACKS) EXPANDMULTITRACKS = RECONALLFOUNDTRACKS;
  if (EXPANDMULTITRACKS < 1) return false;

  // Every clip of the session by path; relinked clips join as they move.
  PathIndex paths;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) paths.add(c);
  const MediaIdIndex files(ANFANG_DATEI_ZEIGER, &audioliste::ID);

  const std::vector<TRACKZEIGER> checked = RECONFORM_CHECKED_TRACKS();
  for (TRACKZEIGER t : checked) {
    std::vector<TRACKZEIGER> copies;
    for (int32_t n = 0; n < EXPANDMULTITRACKS; ++n) {
      TRACKZEIGER copy = nullptr;
      COPY_TRACK(t, copy);
      copy->NAME.clear();
      copies.push_back(copy);
    }
    ui().tool_status("reconform for " + t->NAME + " ...");
    Relink(o, paths, files).run(t, copies);
    PUMP();
  }

  const std::string& folder = detail::state().last_folder;
  for (BANDZEIGER b = ANFANG_BAND_ZEIGER; b != nullptr; b = b->NEXT) {
    b->FOUNDPATH = folder;
    RECONALLFOUNDTRACKS = std::max(RECONALLFOUNDTRACKS, b->MAXTRACKS);
  }
  ui().tool_status("reconform ready. Press OK ");
  int32_t k = 0;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    ++k;
    t->POSITION = k;
    t->INDEX = k;
  }
  return true;
}

}  // namespace tools
