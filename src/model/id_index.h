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

#include "model/type_deklaration.h"

namespace model {

class MediaIdIndex {
 public:
  // Indexes the records of the list at head by the given field (for example
  // &audioliste::ORIGID) or by what key gives for a record. The ids are held
  // sorted in one array (equal ids in list order); a list already in id
  // order, the usual case, is not sorted.
  template <class Key>
  MediaIdIndex(AUDIOZEIGER head, Key key) {
    for (AUDIOZEIGER a = head; a != nullptr; a = a->NEXT) by_id_.push_back(Entry{std::invoke(key, *a), a});
    const auto less = [](const Entry& x, const Entry& y) { return x.id < y.id; };
    if (!std::is_sorted(by_id_.begin(), by_id_.end(), less)) std::stable_sort(by_id_.begin(), by_id_.end(), less);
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
  std::vector<Entry>::const_iterator first_of(int64_t id) const {
    return std::lower_bound(by_id_.begin(), by_id_.end(), id, [](const Entry& e, int64_t v) { return e.id < v; });
  }

  std::vector<Entry> by_id_;
};

}  // namespace model
