#include "model/huge_pages.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

#include "model/arena.h"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace model {

void ADVISE_HUGE_PAGES(void* p, std::size_t n) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const uintptr_t from = (reinterpret_cast<uintptr_t>(p) + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
  const uintptr_t to = (reinterpret_cast<uintptr_t>(p) + n) & ~(uintptr_t{kHugePage} - 1);
  if (to > from) (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)p;
  (void)n;
#endif
}

namespace {

// The blocks are mappings of their own where the system has them (not
// under AddressSanitizer, whose allocator keeps the poison of a released
// block): a released block goes back to the system whole. Taken from the
// allocator's heap, a block of 2 MiB alignment leaves pieces before and
// after it, and blocks of ever other sizes, load after load, grow the heap
// by what no later request fits in.
#if defined(__SANITIZE_ADDRESS__)
#define QV_HUGE_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_HUGE_UNDER_ASAN 1
#endif
#endif
#if defined(__linux__) && !defined(QV_HUGE_UNDER_ASAN)
#define QV_HUGE_MAPPINGS 1
#endif

void* take_block(std::size_t size) {
#ifdef QV_HUGE_MAPPINGS
  // One huge page more than the block, cut to the aligned block.
  if (size > SIZE_MAX - kHugePage) throw std::bad_alloc();
  const std::size_t span = size + kHugePage;
  void* m = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t at = (reinterpret_cast<uintptr_t>(m) + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
  const std::size_t head = at - reinterpret_cast<uintptr_t>(m);
  if (head > 0) ::munmap(m, head);
  if (span - head > size) ::munmap(reinterpret_cast<void*>(at + size), span - head - size);
  return reinterpret_cast<void*>(at);
#else
  void* p = std::aligned_alloc(kHugePage, size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
#endif
}

void give_block_back(void* p, std::size_t size) {
#ifdef QV_HUGE_MAPPINGS
  ::munmap(p, size);
#else
  (void)size;
  std::free(p);
#endif
}

std::size_t rounded(std::size_t n) {
  if (n == 0) n = 1;
  if (n > SIZE_MAX - kHugePage) throw std::bad_alloc();
  return (n + kHugePage - 1) / kHugePage * kHugePage;
}

// The released blocks kept for reuse, with their sizes.
struct KeptBlocks {
  std::mutex mutex;
  std::vector<std::pair<void*, std::size_t>> blocks;
  std::size_t bytes = 0;
};

KeptBlocks& kept() {
  // Never destroyed: a block may be released while the program ends.
  static KeptBlocks* k = new KeptBlocks;
  return *k;
}

}  // namespace

void* ALLOC_HUGE(std::size_t n) {
  const std::size_t size = rounded(n);
  {
    KeptBlocks& k = kept();
    std::lock_guard<std::mutex> lock(k.mutex);
    for (auto it = k.blocks.rbegin(); it != k.blocks.rend(); ++it) {
      if (it->second != size) continue;
      void* p = it->first;
      k.bytes -= size;
      k.blocks.erase(std::next(it).base());
      QV_ARENA_UNPOISON(p, size);
      return p;
    }
  }
  void* p = take_block(size);
  ADVISE_HUGE_PAGES(p, size);
  return p;
}

void FREE_HUGE(void* p, std::size_t n) {
  if (p == nullptr) return;
  const std::size_t size = rounded(n);
  {
    KeptBlocks& k = kept();
    std::lock_guard<std::mutex> lock(k.mutex);
    if (size <= kLargestKeptHugeBlock && k.bytes + size <= kKeptHugeBytes) {
      k.blocks.emplace_back(p, size);
      k.bytes += size;
      // A kept block is still the program's memory: a use after its
      // release is caught by the poison, not by the allocator.
      QV_ARENA_POISON(p, size);
      return;
    }
  }
  give_block_back(p, size);
}

void GIVE_BACK_KEPT_HUGE() {
  std::vector<std::pair<void*, std::size_t>> blocks;
  {
    KeptBlocks& k = kept();
    std::lock_guard<std::mutex> lock(k.mutex);
    blocks.swap(k.blocks);
    k.bytes = 0;
  }
  for (const auto& [p, size] : blocks) {
    QV_ARENA_UNPOISON(p, size);
    give_block_back(p, size);
  }
}

void TAKE_HEAP_GROWTH() {
#if defined(QV_HUGE_MAPPINGS) && defined(MADV_POPULATE_WRITE)
  static std::atomic<uintptr_t> taken{0};
  const uintptr_t top = reinterpret_cast<uintptr_t>(::sbrk(0));
  const uintptr_t was = taken.exchange(top, std::memory_order_relaxed);
  if (was == 0 || top <= was) return;
  // A growth of the usual steps only: a larger one was made for one large
  // block, which may be gone again before it is written in full.
  constexpr uintptr_t kPage = 4096;
  constexpr uintptr_t kMostTaken = uintptr_t{1} << 20;
  if (top - (was & ~(kPage - 1)) <= kMostTaken) TAKE_PAGES(reinterpret_cast<void*>(was), top - was);
#endif
}

void TAKE_PAGES(void* p, std::size_t n) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  if (p == nullptr || n == 0) return;
  constexpr uintptr_t kPage = 4096;
  const uintptr_t from = reinterpret_cast<uintptr_t>(p) & ~(kPage - 1);
  const uintptr_t to = reinterpret_cast<uintptr_t>(p) + n;
  (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
  (void)p;
  (void)n;
#endif
}

std::size_t KEPT_HUGE_BYTES() {
  KeptBlocks& k = kept();
  std::lock_guard<std::mutex> lock(k.mutex);
  return k.bytes;
}

}  // namespace model
