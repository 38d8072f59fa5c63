#include "model/huge_pages.h"

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

#include "model/arena.h"

#if defined(__linux__)
#include <sys/mman.h>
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
  void* p = std::aligned_alloc(kHugePage, size);
  if (p == nullptr) throw std::bad_alloc();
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
  std::free(p);
}

std::size_t KEPT_HUGE_BYTES() {
  KeptBlocks& k = kept();
  std::lock_guard<std::mutex> lock(k.mutex);
  return k.bytes;
}

}  // namespace model
