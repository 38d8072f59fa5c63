// The sorted clip insert shared by the readers that place each clip into
// its track's list in play-in order (AES31, Samplitude EDL, OpenTL, VIP,
// xls). Reads and writes trackliste.CLIPLISTE and the clips' links only.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>

#include "model/type_deklaration.h"

namespace edl {

// Remembers, per track, where each play-in value's run of clips starts and
// ends, so that an insert costs a map lookup instead of a walk whatever
// order the file lists its clips in. One ClipOrder serves one reading pass;
// it must not outlive the session's records.
class ClipOrder {
 public:
  struct Run {
    model::EVENTZEIGER first = nullptr;
    model::EVENTZEIGER last = nullptr;
  };
  struct TrackIndex {
    bool sorted = true;  // false: the list held clips out of order before
    std::map<int64_t, Run> runs;
  };
  TrackIndex& index_of(model::TRACKZEIGER track);

 private:
  std::unordered_map<model::TRACKZEIGER, TrackIndex> tracks_;
};

// Links clip into track's clip list by eventliste.PLAYIN: before the first
// clip when it starts earlier than that clip, otherwise after the last clip
// that starts earlier than it. So a clip whose start equals the first
// clip's start goes after that first clip, and one whose start equals a
// later clip's start goes before that clip. The list keeps its tail in the
// first record's LAST, as the list routines keep it.
void EINFUEGEN_CLIP_SORTIERT(ClipOrder& order, model::TRACKZEIGER track, model::EVENTZEIGER clip);

}  // namespace edl
