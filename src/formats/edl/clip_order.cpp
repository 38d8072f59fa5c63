// The sorted clip insert of the edit-list readers.
#include "formats/edl/clip_order.h"

#include <iterator>

namespace edl {

using model::EVENTZEIGER;
using model::TRACKZEIGER;

ClipOrder::TrackIndex& ClipOrder::index_of(TRACKZEIGER track) {
  auto found = tracks_.find(track);
  if (found != tracks_.end()) return found->second;
  // First use of this track in this pass: learn the clips already there.
  TrackIndex& idx = tracks_[track];
  const EVENTZEIGER head = track->CLIPLISTE;
  for (EVENTZEIGER c = head; c != nullptr; c = c->NEXT) {
    if (c != head && c->PREV != nullptr && c->PREV->PLAYIN > c->PLAYIN) idx.sorted = false;
    Run& run = idx.runs[c->PLAYIN];
    if (run.first == nullptr) run.first = c;
    else if (run.last != nullptr && run.last->NEXT != c) idx.sorted = false;  // a run split in two
    run.last = c;
  }
  if (!idx.sorted) idx.runs.clear();
  return idx;
}

namespace {

EVENTZEIGER tail_of(EVENTZEIGER head) { return head->LAST != nullptr ? head->LAST : head; }

void link_before_head(TRACKZEIGER track, EVENTZEIGER clip) {
  EVENTZEIGER head = track->CLIPLISTE;
  clip->LAST = tail_of(head);
  clip->PREV = nullptr;
  clip->NEXT = head;
  head->PREV = clip;
  track->CLIPLISTE = clip;
}

void link_after(TRACKZEIGER track, EVENTZEIGER p, EVENTZEIGER clip) {
  EVENTZEIGER head = track->CLIPLISTE;
  EVENTZEIGER n = p->NEXT;
  clip->PREV = p;
  clip->NEXT = n;
  clip->LAST = clip;
  p->NEXT = clip;
  if (n != nullptr) n->PREV = clip;
  else head->LAST = clip;  // the new tail
}

}  // namespace

void EINFUEGEN_CLIP_SORTIERT(ClipOrder& order, TRACKZEIGER track, EVENTZEIGER clip) {
  ClipOrder::TrackIndex& idx = order.index_of(track);
  const int64_t k = clip->PLAYIN;
  EVENTZEIGER head = track->CLIPLISTE;

  if (head == nullptr) {
    clip->NEXT = nullptr;
    clip->PREV = nullptr;
    clip->LAST = clip;
    track->CLIPLISTE = clip;
    if (idx.sorted) idx.runs[k] = {clip, clip};
    return;
  }

  if (!idx.sorted) {
    // A list that was out of order before this pass: the plain walk gives
    // the same placement rule.
    if (k < head->PLAYIN) {
      link_before_head(track, clip);
      return;
    }
    EVENTZEIGER p = head;
    while (p->NEXT != nullptr && p->NEXT->PLAYIN < k) p = p->NEXT;
    link_after(track, p, clip);
    return;
  }

  auto it = idx.runs.lower_bound(k);
  if (it == idx.runs.begin()) {
    // No clip starts earlier: the first run starts at k or later.
    if (it->first > k) {
      link_before_head(track, clip);
      idx.runs.emplace_hint(it, k, ClipOrder::Run{clip, clip});
    } else {
      // Same start as the first clip: right behind it.
      link_after(track, head, clip);
      if (it->second.last == head) it->second.last = clip;
    }
    return;
  }
  EVENTZEIGER p = std::prev(it)->second.last;
  link_after(track, p, clip);
  if (it != idx.runs.end() && it->first == k) it->second.first = clip;
  else idx.runs.emplace_hint(it, k, ClipOrder::Run{clip, clip});
}

}  // namespace edl
