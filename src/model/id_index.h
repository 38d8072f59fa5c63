// Lookups of media records by id, built once per pass over the clips.
//
// Several routines look up the media record of every clip by an id field.
// Walking the media list once per clip costs clips x files; an index built once
// from one walk gives the same answer: the FIRST record of the list whose
// field equals the id (later records with the same id are never returned).
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "model/huge_pages.h"
#include "model/type_deklaration.h"

namespace model {

// Whether the ids of entries sorted by id (each with a field id) follow on
// without a gap or a repeat: 1, 2, 3 ..., as most lists number their files.
// Such ids are found by their distance from the first, without a search.
template <class Entries>
bool IDS_FOLLOW_ON(const Entries& sorted) {
  for (std::size_t i = 1; i < sorted.size(); ++i)
    if (sorted[i - 1].id == INT64_MAX || sorted[i].id != sorted[i - 1].id + 1) return false;
  return !sorted.empty();
}

class MediaIdIndex {
 public:
  // Indexes the records of the list at head by the given field (for example
  // &audioliste::ORIGID) or by what key gives for a record. The ids are held
  // sorted in one array (equal ids in list order); a list already in id
  // order, the usual case, is not sorted.
  template <class Key>
  MediaIdIndex(AUDIOZEIGER head, Key key) {
    // Sized by a first walk: a list of many files fills its array once,
    // without the copies and fresh pages of a growing one.
    std::size_t n = 0;
    for (AUDIOZEIGER a = head; a != nullptr; a = a->NEXT) ++n;
    by_id_.reserve(n);
    for (AUDIOZEIGER a = head; a != nullptr; a = a->NEXT) by_id_.push_back(Entry{std::invoke(key, *a), a});
    const auto less = [](const Entry& x, const Entry& y) { return x.id < y.id; };
    if (!std::is_sorted(by_id_.begin(), by_id_.end(), less)) std::stable_sort(by_id_.begin(), by_id_.end(), less);
    dense_ = IDS_FOLLOW_ON(by_id_);
  }

  // The first record whose field equals id, or nullptr.
  AUDIOZEIGER find(int64_t id) const {
    const auto it = first_of(id);
    return it == by_id_.end() || it->id != id ? nullptr : it->rec;
  }

  // Calls each(record) for the records whose field equals id, in list
  // order, until it returns false.
  template <class F>
  void each(int64_t id, F each) const {
    for (auto it = first_of(id); it != by_id_.end() && it->id == id; ++it)
      if (!each(it->rec)) return;
  }

 private:
  struct Entry {
    int64_t id;
    AUDIOZEIGER rec;
  };
  using Entries = std::vector<Entry, HugePageAllocator<Entry>>;
  Entries::const_iterator first_of(int64_t id) const {
    if (dense_) {
      // Ids that follow on: the place of an id is its distance from the first.
      if (id < by_id_.front().id || id > by_id_.back().id) return by_id_.end();
      return by_id_.begin() + static_cast<std::ptrdiff_t>(static_cast<uint64_t>(id) - static_cast<uint64_t>(by_id_.front().id));
    }
    return std::lower_bound(by_id_.begin(), by_id_.end(), id, [](const Entry& e, int64_t v) { return e.id < v; });
  }

  Entries by_id_;
  bool dense_ = false;  // every id once, each one more than the one before
};

}  // namespace model
