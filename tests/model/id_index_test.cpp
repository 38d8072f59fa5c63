// The lookup of media records by an id field: the first record of the list
// with the id, in lists in id order and out of it.
#include <gtest/gtest.h>

#include <vector>

#include "model/id_index.h"
#include "model/konstanten.h"
#include "model/listen.h"

using namespace model;

namespace {

TEST(MediaIdIndex, FindsTheFirstRecordOfAnId) {
  for (const std::vector<int64_t>& ids :
       {std::vector<int64_t>{1, 2, 3, 4}, {4, 3, 2, 1}, {2, 7, 2, 5, 7, -1, 0}, {5, 5, 5}, {}}) {
    RESET_VARIABLEN();
    std::vector<AUDIOZEIGER> recs;
    for (int64_t id : ids) {
      AUDIOZEIGER a = nullptr;
      APPENDAUDIOFILE(ANFANG_DATEI_ZEIGER, a);
      a->ORIGID = id;
      recs.push_back(a);
    }
    const MediaIdIndex index(ANFANG_DATEI_ZEIGER, &audioliste::ORIGID);
    for (int64_t id = -2; id <= 8; ++id) {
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
