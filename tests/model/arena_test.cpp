// The record arena: stable records, release and reuse of its blocks, and a
// record kept past a release is caught under AddressSanitizer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/arena.h"
#include "model/type_deklaration.h"

using namespace model;

TEST(Arena, RecordsStayPutAndAreReleasedTogether) {
  Arena a;
  std::vector<eventliste*> made;
  for (int i = 0; i < 5000; ++i) {
    eventliste* e = a.make<eventliste>();
    e->NAME = "clip " + std::to_string(i) + std::string(40, 'x');  // beyond the short-string buffer
    made.push_back(e);
  }
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(made[static_cast<std::size_t>(i)]->NAME.substr(0, 5 + std::to_string(i).size()), "clip " + std::to_string(i));
  EXPECT_EQ(a.count<eventliste>(), 5000u);
  EXPECT_EQ(a.make<eventliste>()->TYP, "AUDIO") << "a new record has the record's defaults";
  const auto gen = a.generation();
  a.release();
  EXPECT_EQ(a.count<eventliste>(), 0u);
  EXPECT_EQ(a.generation(), gen + 1);
  // The blocks are used again, with fresh defaults.
  eventliste* again = a.make<eventliste>();
  EXPECT_EQ(again->NAME, "");
  EXPECT_EQ(again->DATEIID, -1);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(ArenaDeathTest, ARecordKeptPastAReleaseIsCaught) {
  EXPECT_DEATH(
      {
        Arena a;
        trackliste* t = a.make<trackliste>();
        a.release();
        volatile int32_t v = t->INDEX;
        (void)v;
      },
      "use-after-poison");
}
#endif
