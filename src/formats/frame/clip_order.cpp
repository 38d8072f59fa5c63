// The sorted clip insert of the edit-list readers.
#include "formats/frame/clip_order.h"

#include <algorithm>
#include <iterator>

namespace frame {

using model::EVENTZEIGER;
using model::TRACKZEIGER;

// ---- the ordered index of runs ------------------------------------------------

ClipOrder::Pos ClipOrder::TrackIndex::prev(Pos p) const {
  if (p.i > 0) return {p.b, p.i - 1};
  return {p.b - 1, blocks[p.b - 1].size() - 1};
}

ClipOrder::Pos ClipOrder::TrackIndex::upper_bound(int64_t k) const {
  const auto ub = std::upper_bound(block_last.begin(), block_last.end(), k);
  const auto b = static_cast<std::size_t>(ub - block_last.begin());
  if (b == blocks.size()) return end();
  const auto& v = blocks[b];
  const auto it = std::upper_bound(v.begin(), v.end(), k, [](int64_t key, const Run& r) { return key < r.key; });
  return {b, static_cast<std::size_t>(it - v.begin())};
}

void ClipOrder::TrackIndex::insert(Pos p, const Run& r) {
  if (blocks.empty()) {
    blocks.emplace_back();
    blocks.back().reserve(kBlock + 1);
    block_last.push_back(r.key);
    p = {0, 0};
  } else if (at_end(p)) {
    p = {blocks.size() - 1, blocks.back().size()};
  }
  if (p.b + 1 == blocks.size() && p.i == kBlock) {
    // Behind a full last block (a file listing its clips in order): a new
    // block, so the blocks stay full instead of being split in halves.
    blocks.emplace_back();
    blocks.back().reserve(kBlock + 1);
    blocks.back().push_back(r);
    block_last.push_back(r.key);
    return;
  }
  auto& v = blocks[p.b];
  v.insert(v.begin() + static_cast<std::ptrdiff_t>(p.i), r);
  block_last[p.b] = v.back().key;
  if (v.size() > kBlock) {
    // A full block splits in two halves.
    std::vector<Run> upper;
    upper.reserve(kBlock + 1);
    const auto half = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    upper.assign(half, v.end());
    v.erase(half, v.end());
    block_last[p.b] = v.back().key;
    const int64_t upper_last = upper.back().key;
    blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(p.b) + 1, std::move(upper));
    block_last.insert(block_last.begin() + static_cast<std::ptrdiff_t>(p.b) + 1, upper_last);
  }
}

void ClipOrder::TrackIndex::clear() {
  blocks.clear();
  block_last.clear();
}

ClipOrder::TrackIndex& ClipOrder::index_of(TRACKZEIGER track) {
  if (track == last_track_ && last_index_ != nullptr) return *last_index_;
  auto found = tracks_.find(track);
  if (found == tracks_.end()) {
    // First use of this track in this pass: learn the clips already there.
    TrackIndex& idx = tracks_[track];
    EVENTZEIGER before = nullptr;
    for (EVENTZEIGER c = track->CLIPLISTE; c != nullptr; before = c, c = c->NEXT) {
      if (before != nullptr && before->PLAYIN > c->PLAYIN) {
        idx.sorted = false;
        break;
      }
      if (!idx.empty() && idx.block_last.back() == c->PLAYIN) {
        idx.blocks.back().back().last = c;
      } else {
        idx.insert(idx.end(), Run{c->PLAYIN, c, c});
      }
    }
    if (!idx.sorted) idx.clear();
    found = tracks_.find(track);
  }
  // Elements of an unordered_map keep their place when it grows.
  last_track_ = track;
  last_index_ = &found->second;
  return found->second;
}

// ---- linking -------------------------------------------------------------------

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
    if (idx.sorted) {
      idx.clear();
      idx.insert(idx.end(), ClipOrder::Run{k, clip, clip});
    }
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
    while (p->NEXT != nullptr && p->NEXT->PLAYIN <= k) p = p->NEXT;
    link_after(track, p, clip);
    return;
  }

  // Files mostly list their clips in time order: behind the last run.
  if (k >= idx.block_last.back()) {
    link_after(track, tail_of(head), clip);
    ClipOrder::Run& last = idx.blocks.back().back();
    if (last.key == k) last.last = clip;
    else idx.insert(idx.end(), ClipOrder::Run{k, clip, clip});
    return;
  }

  // Behind the run of its start, or before the first later run.
  const ClipOrder::Pos later = idx.upper_bound(k);
  if (idx.at_begin(later)) {
    link_before_head(track, clip);
    idx.insert(later, ClipOrder::Run{k, clip, clip});
    return;
  }
  ClipOrder::Run& before = idx.at(idx.prev(later));
  link_after(track, before.last, clip);
  if (before.key == k) before.last = clip;
  else idx.insert(later, ClipOrder::Run{k, clip, clip});
}

}  // namespace frame
