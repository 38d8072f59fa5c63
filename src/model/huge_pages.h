// Memory for large tables and texts in pages the system may back with huge
// pages. On this kind of machine a fresh page costs a fault and a zeroing;
// a session of a hundred thousand records would otherwise touch tens of
// thousands of 4 KiB pages, where huge pages cost a few dozen faults. All
// of it is a hint: where the system gives no huge pages, the memory is
// ordinary memory.
#pragma once

#include <cstddef>
#include <new>

namespace model {

inline constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Asks for huge pages for the whole huge pages inside [p, p + n), before
// they are first written.
void ADVISE_HUGE_PAGES(void* p, std::size_t n);

// n bytes (at least) aligned to a huge page, advised, not zeroed; release
// with FREE_HUGE and the same n. Throws std::bad_alloc when there is no
// memory.
//
// A few released blocks of one or two huge pages are kept (up to
// kKeptHugeBytes in all) and given out again for a request of the same
// size: the temporary indexes of a save come and go in such blocks, and a
// kept block costs no fault and no zeroing the second time. Larger blocks
// (the text of a long list) go back to the system.
void* ALLOC_HUGE(std::size_t n);
void FREE_HUGE(void* p, std::size_t n);
inline constexpr std::size_t kKeptHugeBytes = std::size_t{16} << 20;
inline constexpr std::size_t kLargestKeptHugeBlock = 2 * kHugePage;

// The bytes of the released blocks kept now.
std::size_t KEPT_HUGE_BYTES();

// Gives the kept blocks back to the system: before a step whose own
// tables are of other sizes (a writer that builds a large file), the
// blocks the steps before it released would only add to its peak.
void GIVE_BACK_KEPT_HUGE();

// The pages the allocator's heap has grown by since the last call, made
// present in one call where the system can: a load that reads thousands
// of headers grows the heap by a few texts a file, and a fault for each
// of its fresh pages costs about twice what one call for all of them
// does. The pages made present are the heap's free top, which the next
// allocations take; the first call only notes where the heap ends, and a
// growth of more than 1 MiB (made for one large block) is left alone.
void TAKE_HEAP_GROWTH();

// The pages of [p, p + n) made present in one call before they are first
// written, where the system can: a table about to be filled entry by
// entry (ten thousand names, a buffer of lines) costs one call instead of
// a fault for each of its fresh pages. A hint: pages already present stay
// as they are, and where the system cannot, the writes fault as before.
void TAKE_PAGES(void* p, std::size_t n);

// An allocator for the vectors of large indexes: a block of a quarter of a
// huge page or more is allocated in huge pages (one fault and one zeroing
// of 2 MiB costs less here than the hundred and more faults of its 4 KiB
// pages), a smaller one as usual.
template <class T>
struct HugePageAllocator {
  using value_type = T;
  HugePageAllocator() = default;
  template <class U>
  HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

  static bool large(std::size_t n) { return n * sizeof(T) >= kHugePage / 4; }
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(large(n) ? ALLOC_HUGE(n * sizeof(T)) : ::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (large(n)) FREE_HUGE(p, n * sizeof(T));
    else ::operator delete(p);
  }
  template <class U>
  bool operator==(const HugePageAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace model
