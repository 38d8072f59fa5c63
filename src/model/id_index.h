// Lookups of media records by id, built once per pass over the clips.
//
// Several routines look up the media record of every clip by an id field.
// Walking the media list once per clip costs clips x files; a map built once
// from one walk gives the same answer: the FIRST record of the list whose
// field equals the id (later records with the same id are never returned).
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "model/type_deklaration.h"

namespace model {

class MediaIdIndex {
 public:
  // Indexes the records of the list at head by the given field (for example
  // &audioliste::ORIGID) or by what key gives for a record.
  template <class Key>
  MediaIdIndex(AUDIOZEIGER head, Key key) {
    for (AUDIOZEIGER a = head; a != nullptr; a = a->NEXT) map_.emplace(std::invoke(key, *a), a);
  }

  // The first record whose field equals id, or nullptr.
  AUDIOZEIGER find(int64_t id) const {
    auto it = map_.find(id);
    return it == map_.end() ? nullptr : it->second;
  }

 private:
  std::unordered_map<int64_t, AUDIOZEIGER> map_;
};

}  // namespace model
