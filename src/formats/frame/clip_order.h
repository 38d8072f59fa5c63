// The sorted clip insert shared by the readers that place each clip into
// its track's list in play-in order (AES31, Samplitude EDL, OpenTL, VIP,
// xls). Reads and writes trackliste.CLIPLISTE and the clips' links only.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "model/type_deklaration.h"

namespace frame {

// Remembers, per track, where each play-in value's run of clips starts and
// ends, so that an insert costs a search of a small ordered index instead
// of a walk of the list, whatever order the file lists its clips in. One
// ClipOrder serves one reading pass; it must not outlive the session's
// records.
class ClipOrder {
 public:
  struct Run {
    int64_t key = 0;  // the PLAYIN of the run's clips
    model::EVENTZEIGER first = nullptr;
    model::EVENTZEIGER last = nullptr;
  };
  // Where a run is (or goes): block b, entry i; b == block count is the end.
  struct Pos {
    std::size_t b = 0;
    std::size_t i = 0;
  };
  // The runs of one track in ascending order, held in blocks of at most
  // kBlock runs so that an insert moves a few hundred bytes, not the index.
  struct TrackIndex {
    bool sorted = true;  // false: the list held clips out of order before
    std::vector<std::vector<Run>> blocks;
    std::vector<int64_t> block_last;  // the last key of each block

    bool empty() const { return blocks.empty(); }
    Pos end() const { return {blocks.size(), 0}; }
    bool at_end(Pos p) const { return p.b >= blocks.size(); }
    bool at_begin(Pos p) const { return p.b == 0 && p.i == 0; }
    Run& at(Pos p) { return blocks[p.b][p.i]; }
    Pos prev(Pos p) const;
    // The first run whose key is greater than k.
    Pos upper_bound(int64_t k) const;
    // Inserts r before p (the end: behind the last run).
    void insert(Pos p, const Run& r);
    void clear();
  };
  static constexpr std::size_t kBlock = 128;

  TrackIndex& index_of(model::TRACKZEIGER track);

 private:
  std::unordered_map<model::TRACKZEIGER, TrackIndex> tracks_;
  model::TRACKZEIGER last_track_ = nullptr;  // the track of the last insert
  TrackIndex* last_index_ = nullptr;
};

// Links clip into track's clip list by eventliste.PLAYIN: before the first
// clip when it starts earlier than that clip, otherwise after the last clip
// that starts no later than it. So clips that start together keep the
// order the file lists them in (and a writer writes them in), from one
// trip to the next. The list keeps its tail in the first record's LAST, as
// the list routines keep it.
void EINFUEGEN_CLIP_SORTIERT(ClipOrder& order, model::TRACKZEIGER track, model::EVENTZEIGER clip);

}  // namespace frame
