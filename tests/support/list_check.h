// The list invariants every test that changes a list checks:
//  - the first record has no previous record;
//  - each record's next names a record whose previous names it back;
//  - the first record's LAST names the real last record;
//  - the chain ends (no record is met twice).
// Works for both link orders (the fields are found by name).
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <unordered_set>
#include <vector>

namespace testing_support {

// Checks the list of head; when expected_length is not negative the list
// must hold exactly that many records.
template <class T>
::testing::AssertionResult ListIntact(const T* head, long expected_length = -1) {
  std::unordered_set<const T*> seen;
  std::size_t n = 0;
  const T* last = nullptr;
  if (head != nullptr && head->PREV != nullptr)
    return ::testing::AssertionFailure() << "the first record has a previous record";
  for (const T* r = head; r != nullptr; r = r->NEXT) {
    if (!seen.insert(r).second)
      return ::testing::AssertionFailure() << "the chain meets record " << n << " a second time";
    if (r->NEXT != nullptr && r->NEXT->PREV != r)
      return ::testing::AssertionFailure() << "record " << n + 1 << " does not point back to record " << n;
    last = r;
    ++n;
  }
  if (head != nullptr && head->LAST != last) {
    std::ostringstream where;
    where << "the first record's LAST ";
    std::size_t i = 0;
    bool found = false;
    for (const T* r = head; r != nullptr; r = r->NEXT, ++i) {
      if (r == head->LAST) {
        where << "names record " << i;
        found = true;
        break;
      }
    }
    if (!found) where << (head->LAST == nullptr ? "is nil" : "names a record outside the list");
    where << ", the last record is record " << n - 1;
    return ::testing::AssertionFailure() << where.str();
  }
  if (expected_length >= 0 && n != static_cast<std::size_t>(expected_length))
    return ::testing::AssertionFailure() << "the list holds " << n << " records, expected " << expected_length;
  return ::testing::AssertionSuccess();
}

// The records of a list in next order.
template <class T>
std::vector<T*> ListRecords(T* head) {
  std::vector<T*> v;
  for (T* r = head; r != nullptr; r = r->NEXT) v.push_back(r);
  return v;
}

}  // namespace testing_support
