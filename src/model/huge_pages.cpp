#include "model/huge_pages.h"

#include <cstdint>
#include <cstdlib>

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

void* ALLOC_HUGE(std::size_t n) {
  if (n == 0) n = 1;
  if (n > SIZE_MAX - kHugePage) throw std::bad_alloc();
  const std::size_t size = (n + kHugePage - 1) / kHugePage * kHugePage;
  void* p = std::aligned_alloc(kHugePage, size);
  if (p == nullptr) throw std::bad_alloc();
  ADVISE_HUGE_PAGES(p, size);
  return p;
}

void FREE_HUGE(void* p) { std::free(p); }

}  // namespace model
