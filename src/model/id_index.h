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
#include <utility>
#include <vector>

#include "model/huge_pages.h"
#include "model/type_deklaration.h"

namespace model {

// Entries (each with an int64_t field id) held sorted by id in one array,
// equal ids in the order they were added. A list already in id order, the
// usual case, is not sorted; ids that follow on without a gap or a repeat
// (1, 2, 3 ..., as most lists number their files) are found by their
// distance from the first, without a search.
template <class Entry>
class SortedIds {
 public:
  using Entries = std::vector<Entry, HugePageAllocator<Entry>>;
  using Iterator = typename Entries::const_iterator;

  void reserve(std::size_t n) { entries_.reserve(n); }
  std::size_t size() const { return entries_.size(); }
  void add(const Entry& e) { entries_.push_back(e); }
  // After the last add, before the first lookup.
  void seal() {
    const auto less = [](const Entry& x, const Entry& y) { return x.id < y.id; };
    if (!std::is_sorted(entries_.begin(), entries_.end(), less))
      std::stable_sort(entries_.begin(), entries_.end(), less);
    follow_on_ = !entries_.empty();
    for (std::size_t i = 1; i < entries_.size() && follow_on_; ++i)
      follow_on_ = entries_[i - 1].id != INT64_MAX && entries_[i].id == entries_[i - 1].id + 1;
  }

  // The entries of id, in the order they were added: [first, second).
  std::pair<Iterator, Iterator> equal(int64_t id) const {
    if (follow_on_) {
      if (id < entries_.front().id || id > entries_.back().id) return {entries_.end(), entries_.end()};
      const auto at = entries_.begin() + static_cast<std::ptrdiff_t>(static_cast<uint64_t>(id) -
                                                                     static_cast<uint64_t>(entries_.front().id));
      return {at, at + 1};
    }
    return std::equal_range(entries_.begin(), entries_.end(), Entry{id}, [](const Entry& x, const Entry& y) {
      return x.id < y.id;
    });
  }

 private:
  Entries entries_;
  bool follow_on_ = false;
};

// Walks the list at head once to count it.
template <class Rec>
std::size_t LIST_LENGTH(const Rec* head) {
  std::size_t n = 0;
  for (const Rec* a = head; a != nullptr; a = a->NEXT) ++n;
  return n;
}

// Of the file records (audioliste) or of the save list's (saveliste).
template <class Rec>
class IdIndexOf {
 public:
  // Indexes the records of the list at head by the given field (for example
  // &audioliste::ORIGID) or by what key gives for a record.
  template <class Key>
  IdIndexOf(Rec* head, Key key) {
    // Sized by a first walk: a list of many files fills its array once,
    // without the copies and fresh pages of a growing one.
    ids_.reserve(LIST_LENGTH(head));
    for (Rec* a = head; a != nullptr; a = a->NEXT) ids_.add(Entry{std::invoke(key, *a), a});
    ids_.seal();
  }

  // How many records are indexed.
  std::size_t size() const { return ids_.size(); }

  // The first record whose field equals id, or nullptr.
  Rec* find(int64_t id) const {
    const auto [first, last] = ids_.equal(id);
    return first == last ? nullptr : first->rec;
  }

  // The first record of id of the kind asked, picture (TYP "VIDEO") or
  // sound (any other), else the first record of id; nullptr when none.
  // Picture and sound files may be numbered apart, so an id may name one
  // of each.
  Rec* find_of_kind(int64_t id, bool video) const {
    const auto [first, last] = ids_.equal(id);
    for (auto it = first; it != last; ++it)
      if ((it->rec->TYP == "VIDEO") == video) return it->rec;
    return first == last ? nullptr : first->rec;
  }

  // Calls each(record) for the records whose field equals id, in list
  // order, until it returns false.
  template <class F>
  void each(int64_t id, F each) const {
    const auto [first, last] = ids_.equal(id);
    for (auto it = first; it != last; ++it)
      if (!each(it->rec)) return;
  }

 private:
  struct Entry {
    int64_t id;
    Rec* rec = nullptr;
  };
  SortedIds<Entry> ids_;
};
using MediaIdIndex = IdIndexOf<audioliste>;
using SaveIdIndex = IdIndexOf<saveliste>;

}  // namespace model
