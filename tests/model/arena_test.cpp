// The record arena: stable records, release and reuse of its blocks, and a
// record kept past a release is caught under AddressSanitizer.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/arena.h"
#include "model/huge_pages.h"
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

// Clips, files and tracks come in huge-page blocks whatever their size (a
// file record that shrank once fell back to small blocks unnoticed), once
// a session has more than a few hundred of them: the first ones lie in a
// small block, so a session of a few tracks clears no huge page for them.
template <class T>
void expect_huge_block_after_a_small_one(const char* what) {
  SCOPED_TRACE(what);
  Arena a;
  const auto aligned = [](const void* p) { return reinterpret_cast<uintptr_t>(p) % model::kHugePage == 0; };
  bool huge = false;
  for (int i = 0; i < 1000 && !huge; ++i) huge = aligned(a.make<T>());
  EXPECT_TRUE(huge) << "a huge-page block begins within the first thousand records";
}

TEST(Arena, ClipsFilesAndTracksLieInHugePageBlocks) {
  expect_huge_block_after_a_small_one<eventliste>("clips");
  expect_huge_block_after_a_small_one<audioliste>("files");
  expect_huge_block_after_a_small_one<trackliste>("tracks");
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

// Large index tables sit in huge-page-aligned blocks; growing one through
// the small and the large sizes keeps every value.
TEST(HugePageAllocator, GrowsThroughBothKindsOfBlock) {
  std::vector<uint64_t, model::HugePageAllocator<uint64_t>> v;
  for (uint64_t i = 0; i < 600000; ++i) {
    v.push_back(i * 7);
    if (model::HugePageAllocator<uint64_t>::large(v.capacity())) {
      ASSERT_EQ(reinterpret_cast<uintptr_t>(v.data()) % model::kHugePage, 0u);
    }
  }
  for (uint64_t i = 0; i < v.size(); ++i) ASSERT_EQ(v[i], i * 7);
  v.shrink_to_fit();
  EXPECT_EQ(v.back(), 599999u * 7);
}

// A released block is kept and given out again for a request of its size,
// never for another size; no more than the limit is kept, and no block
// larger than the largest kept size.
TEST(HugeBlocks, AReleasedBlockServesTheNextRequestOfItsSize) {
  using model::kHugePage;
  const std::size_t before = model::KEPT_HUGE_BYTES();
  void* a = model::ALLOC_HUGE(3 * kHugePage / 2);  // two huge pages
  static_cast<char*>(a)[0] = 1;
  model::FREE_HUGE(a, 3 * kHugePage / 2);
  EXPECT_EQ(model::KEPT_HUGE_BYTES(), before + 2 * kHugePage);
  void* other = model::ALLOC_HUGE(kHugePage);  // one page: not that block
  EXPECT_NE(other, a);
  void* again = model::ALLOC_HUGE(2 * kHugePage);
  EXPECT_EQ(again, a);
  static_cast<char*>(again)[2 * kHugePage - 1] = 2;  // the whole block is usable again
  EXPECT_EQ(model::KEPT_HUGE_BYTES(), before);
  model::FREE_HUGE(other, kHugePage);
  model::FREE_HUGE(again, 2 * kHugePage);

  // Releasing more than the limit keeps only up to the limit.
  std::vector<void*> blocks;
  for (std::size_t i = 0; i < model::kKeptHugeBytes / kHugePage + 4; ++i) blocks.push_back(model::ALLOC_HUGE(kHugePage));
  for (void* p : blocks) model::FREE_HUGE(p, kHugePage);
  EXPECT_LE(model::KEPT_HUGE_BYTES(), model::kKeptHugeBytes);

  // A block larger than any kept one goes back to the system.
  const std::size_t kept = model::KEPT_HUGE_BYTES();
  model::FREE_HUGE(model::ALLOC_HUGE(model::kLargestKeptHugeBlock + 1), model::kLargestKeptHugeBlock + 1);
  EXPECT_EQ(model::KEPT_HUGE_BYTES(), kept);
}

// The kept blocks given back: none is kept, and a request of a kept size
// is served by a new block.
// Taken pages are present before anything is written to them, and what
// was written before stays as it was.
TEST(HugeBlocks, TakenPagesArePresentBeforeTheirFirstWrite) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  constexpr std::size_t kPage = 4096, kPages = 64;
  void* m = ::mmap(nullptr, kPages * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(m, MAP_FAILED);
  auto* bytes = static_cast<unsigned char*>(m);
  // A kernel before 5.14 knows no such call: the hint then does nothing.
  if (::madvise(bytes + (kPages - 1) * kPage, kPage, MADV_POPULATE_WRITE) != 0) {
    ::munmap(m, kPages * kPage);
    GTEST_SKIP() << "this kernel makes no pages present on request";
  }
  bytes[3 * kPage + 5] = 42;
  const auto present = [&] {
    std::vector<unsigned char> in(kPages);
    EXPECT_EQ(::mincore(m, kPages * kPage, in.data()), 0);
    std::string map;
    for (unsigned char v : in) map += (v & 1) ? '#' : '.';
    return map;
  };
  ASSERT_EQ(present().substr(0, 5), "...#.");
  // From the middle of a page to the middle of another: both whole.
  TAKE_PAGES(bytes + 10 * kPage + 100, 20 * kPage);
  EXPECT_EQ(present(), std::string(3, '.') + "#" + std::string(6, '.') + std::string(21, '#') + std::string(32, '.') + "#");
  EXPECT_EQ(bytes[3 * kPage + 5], 42);
  EXPECT_EQ(bytes[10 * kPage + 100], 0);
  TAKE_PAGES(nullptr, kPage);
  TAKE_PAGES(bytes, 0);
  EXPECT_EQ(present().substr(0, 3), "...");
  ::munmap(m, kPages * kPage);
#else
  GTEST_SKIP() << "no way to make pages present here";
#endif
}

TEST(HugeBlocks, KeptBlocksGivenBackAreKeptNoMore) {
  using model::kHugePage;
  void* a = model::ALLOC_HUGE(kHugePage);
  static_cast<char*>(a)[0] = 1;
  model::FREE_HUGE(a, kHugePage);
  ASSERT_GE(model::KEPT_HUGE_BYTES(), kHugePage);
  model::GIVE_BACK_KEPT_HUGE();
  EXPECT_EQ(model::KEPT_HUGE_BYTES(), 0u);
  void* b = model::ALLOC_HUGE(kHugePage);
  static_cast<char*>(b)[kHugePage - 1] = 2;
  model::FREE_HUGE(b, kHugePage);
}

// A side record made in an arena lives there: a copy of its record owns a
// copy of it, which outlives the arena's release; a record moved or set
// back to none leaves the arena's group to the arena (a double release or
// a read of a released group is caught under AddressSanitizer).
TEST(Arena, SideRecordsMadeInTheArenaAreCopiedOut) {
  model::Arena arena;
  model::eventliste* fade = arena.make<model::eventliste>();
  model::clip_extra& x = fade->set_extra_in(arena);
  x.FADEINID = 3;
  x.ENVANCHOR = 480;
  EXPECT_EQ(&fade->set_extra_in(arena), &x) << "made once";
  EXPECT_EQ(&fade->set_extra(), &x);
  EXPECT_EQ(arena.count<model::clip_extra>(), 1u);
  model::eventliste copy = *fade;
  model::eventliste assigned;
  assigned.set_extra().CLIPID = 9;
  assigned = *fade;
  model::eventliste* from = arena.make<model::eventliste>();
  from->set_extra_in(arena).CLIPID = 5;
  model::eventliste moved = std::move(*from);
  EXPECT_FALSE(from->has_extra());
  EXPECT_EQ(moved.extra().CLIPID, 5);
  model::eventliste* cleared = arena.make<model::eventliste>();
  cleared->set_extra_in(arena);
  cleared->EXTRA = model::SideRecord<model::clip_extra>();
  EXPECT_FALSE(cleared->has_extra());
  arena.release();
  for (const model::eventliste* e : {&copy, &assigned}) {
    ASSERT_TRUE(e->has_extra());
    EXPECT_EQ(e->extra().FADEINID, 3);
    EXPECT_EQ(e->extra().ENVANCHOR, 480);
  }
  EXPECT_EQ(assigned.extra().CLIPID, 0);
}

// A side record made on the heap and handed to an arena afterwards keeps
// every field (a text beyond the short-string buffer too); the arena owns
// it from then on, a second hand-over is none, and a copy of its record
// outlives the arena's release.
TEST(Arena, ASideRecordMadeOnTheHeapIsHandedToTheArena) {
  model::Arena arena;
  model::audioliste* file = arena.make<model::audioliste>();
  file->META.move_into(arena);
  EXPECT_FALSE(file->has_meta()) << "no record is made by the hand-over";
  model::audio_meta& m = file->set_meta();
  m.NOTE = std::string(100, 'n');
  m.SCENE = "12";
  m.UMID1 = 7;
  file->META.move_into(arena);
  EXPECT_EQ(arena.count<model::audio_meta>(), 1u);
  const model::audio_meta* kept = &file->meta();
  EXPECT_NE(kept, &m);
  file->META.move_into(arena);
  EXPECT_EQ(arena.count<model::audio_meta>(), 1u) << "handed over once";
  EXPECT_EQ(&file->meta(), kept);
  model::audioliste copy = *file;
  arena.release();
  ASSERT_TRUE(copy.has_meta());
  EXPECT_EQ(copy.meta().NOTE, std::string(100, 'n'));
  EXPECT_EQ(copy.meta().SCENE, "12");
  EXPECT_EQ(copy.meta().UMID1, 7u);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(HugeBlocksDeathTest, ABlockUsedAfterItsReleaseIsCaught) {
  EXPECT_DEATH(
      {
        char* p = static_cast<char*>(model::ALLOC_HUGE(model::kHugePage));
        model::FREE_HUGE(p, model::kHugePage);
        volatile char c = p[10];
        (void)c;
      },
      "use-after-(poison|free)");
}
#endif
