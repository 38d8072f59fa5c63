// The lookup of media records by an id field: the first record of the list
// with the id, in lists in id order and out of it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "model/id_index.h"
#include "model/konstanten.h"
#include "model/listen.h"

using namespace model;

namespace {

TEST(MediaIdIndex, FindsTheFirstRecordOfAnId) {
  for (const std::vector<int64_t>& ids :
       {std::vector<int64_t>{1, 2, 3, 4}, {4, 3, 2, 1}, {2, 7, 2, 5, 7, -1, 0}, {5, 5, 5}, {},
        // Ids that follow on are found by their place: from any start, and
        // not where a repeat and a gap leave the same span.
        {3, 4, 5}, {-1, 0, 1}, {6}, {1, 1, 3}, {1, 3, 3}, {INT64_MAX - 1, INT64_MAX}, {INT64_MIN, INT64_MIN + 1}}) {
    RESET_VARIABLEN();
    std::vector<AUDIOZEIGER> recs;
    for (int64_t id : ids) {
      AUDIOZEIGER a = nullptr;
      APPENDAUDIOFILE(ANFANG_DATEI_ZEIGER, a);
      a->ORIGID = id;
      recs.push_back(a);
    }
    const MediaIdIndex index(ANFANG_DATEI_ZEIGER, &audioliste::ORIGID);
    std::vector<int64_t> probes = {INT64_MIN, INT64_MIN + 1, INT64_MIN + 2, INT64_MAX - 2, INT64_MAX - 1, INT64_MAX};
    for (int64_t id = -2; id <= 8; ++id) probes.push_back(id);
    for (int64_t id : probes) {
      AUDIOZEIGER first = nullptr;
      for (AUDIOZEIGER a : recs)
        if (a->ORIGID == id) {
          first = a;
          break;
        }
      EXPECT_EQ(index.find(id), first) << id;
    }
  }
  RESET_VARIABLEN();
}

}  // namespace
