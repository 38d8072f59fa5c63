// Record ownership. An Arena owns records of any type in stable storage
// (blocks of records, one chain of blocks per type), hands out raw pointers
// for the lists to link, and releases everything at once. The blocks stay
// for the next session, so loading a session costs no allocation per
// record; released records are poisoned for AddressSanitizer, so a pointer
// kept past a reset is still caught. The session's records live in SESSION_ARENA
// and die with RESET_VARIABLEN; what outlives a session (the audio
// splitter's file list) has an arena of its own.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "model/huge_pages.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define QV_ARENA_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define QV_ARENA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define QV_ARENA_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define QV_ARENA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#endif
#endif
#ifndef QV_ARENA_POISON
#define QV_ARENA_POISON(p, n) ((void)(p), (void)(n))
#define QV_ARENA_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace model {

class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // A new default-constructed record owned by this arena.
  template <class T, class... Args>
  T* make(Args&&... args) {
    return store<T>().emplace(std::forward<Args>(args)...);
  }

  // Number of records of type T made since the last release.
  template <class T>
  std::size_t count() const {
    const std::size_t idx = type_index<T>();
    if (idx >= stores_.size() || !stores_[idx]) return 0;
    return static_cast<const Store<T>*>(stores_[idx].get())->count;
  }

  // Releases every record. Pointers into the arena dangle afterwards, so
  // the owner clears every list head first.
  void release() {
    for (auto& s : stores_)
      if (s) s->clear();
    ++generation_;
  }

  // Counts the releases, so a cache of record pointers can tell that its
  // records are gone.
  std::size_t generation() const { return generation_; }

 private:
  struct StoreBase {
    virtual ~StoreBase() = default;
    virtual void clear() = 0;
  };
  template <class T>
  struct Store : StoreBase {
    // About 64 KiB of records per block; 2 MiB for the records a large
    // session holds by the ten thousand (clips, files, tracks: those that
    // say so with a kManyRecords member), in memory the system may back
    // with huge pages, so a session of a hundred thousand clips costs some
    // thirty page faults instead of fifteen thousand. The first block of
    // those is a small one all the same: a session of a few tracks or
    // clips does not have the system clear a huge page for them.
    static constexpr bool kLarge = requires { T::kManyRecords; };
    static constexpr std::size_t kHuge = kHugePage;
    static constexpr std::size_t kSmall = 64 * 1024;
    static constexpr std::size_t kFirstPerBlock = std::max<std::size_t>(16, kSmall / sizeof(T));
    static constexpr std::size_t kPerBlock = std::max<std::size_t>(16, (kLarge ? kHuge : kSmall) / sizeof(T));
    // Blocks kept across a release: enough for a large session without
    // holding on to whatever the largest one ever needed.
    static constexpr std::size_t kKeepBlocks = std::max<std::size_t>(1, (64u << 20) / (kPerBlock * sizeof(T)));

    static bool huge_block(std::size_t b) { return kLarge && b > 0; }
    static std::size_t block_bytes(std::size_t b) { return (b == 0 ? kFirstPerBlock : kPerBlock) * sizeof(T); }
    // Raw storage, not zeroed.
    static unsigned char* new_block(std::size_t b) {
      static_assert(alignof(T) <= alignof(std::max_align_t));
      if (huge_block(b)) return static_cast<unsigned char*>(ALLOC_HUGE(block_bytes(b)));
      void* p = std::malloc(block_bytes(b));
      if (p == nullptr) throw std::bad_alloc();
      // Its records are made one after another: its pages come in one call.
      TAKE_PAGES(p, block_bytes(b));
      return static_cast<unsigned char*>(p);
    }
    static void free_block(std::size_t b, unsigned char* p) {
      if (huge_block(b)) FREE_HUGE(p, block_bytes(b));
      else std::free(p);
    }
    // The place of record number i.
    unsigned char* slot(std::size_t i) const {
      if (i < kFirstPerBlock) return blocks[0] + i * sizeof(T);
      i -= kFirstPerBlock;
      return blocks[1 + i / kPerBlock] + (i % kPerBlock) * sizeof(T);
    }

    template <class... Args>
    T* emplace(Args&&... args) {
      const std::size_t b = count < kFirstPerBlock ? 0 : 1 + (count - kFirstPerBlock) / kPerBlock;
      if (b == blocks.size()) {
        blocks.reserve(b + 1);  // the push below cannot fail once the block is made
        blocks.push_back(new_block(b));
        QV_ARENA_POISON(blocks.back(), block_bytes(b));
      }
      void* at = slot(count);
      QV_ARENA_UNPOISON(at, sizeof(T));
      T* p = ::new (at) T(std::forward<Args>(args)...);
      ++count;
      return p;
    }
    void clear() override {
      while (count > 0) {
        --count;
        T* p = std::launder(reinterpret_cast<T*>(slot(count)));
        p->~T();
        QV_ARENA_POISON(p, sizeof(T));
      }
      while (blocks.size() > kKeepBlocks) {
        const std::size_t b = blocks.size() - 1;
        QV_ARENA_UNPOISON(blocks[b], block_bytes(b));
        free_block(b, blocks[b]);
        blocks.pop_back();
      }
    }
    ~Store() override {
      clear();
      for (std::size_t b = 0; b < blocks.size(); ++b) {
        QV_ARENA_UNPOISON(blocks[b], block_bytes(b));
        free_block(b, blocks[b]);
      }
    }

    std::vector<unsigned char*> blocks;
    std::size_t count = 0;
  };

  static std::size_t next_index() {
    static std::atomic<std::size_t> counter{0};
    return counter++;
  }
  template <class T>
  static std::size_t type_index() {
    static const std::size_t idx = next_index();
    return idx;
  }
  template <class T>
  Store<T>& store() {
    const std::size_t idx = type_index<T>();
    if (idx >= stores_.size()) stores_.resize(idx + 1);
    if (!stores_[idx]) stores_[idx] = std::make_unique<Store<T>>();
    return *static_cast<Store<T>*>(stores_[idx].get());
  }

  std::vector<std::unique_ptr<StoreBase>> stores_;
  std::size_t generation_ = 0;
};

// The arena of the loaded session.
Arena& SESSION_ARENA();

// The reconform tool's records: the media candidates of the last scan or
// import (ANF_RECONF_ZEIGER), and the tapes with their takes and take files
// (ANFANG_BAND_ZEIGER). The tool releases them when it replaces them; the
// log export reads them after its window has closed, so they live until
// then or until RESET_VARIABLEN.
Arena& RECONF_CANDIDATE_ARENA();
Arena& RECONF_TAPE_ARENA();

// The file lists of the metadata viewer (ANF_VIEWER_ZEIGER) and of the audio
// splitter window (ANF_SPLITTER_ZEIGER). Each window releases its arena
// when a new scan or import starts, so repeated scans do not grow memory;
// the splitter's records also outlive the session.
Arena& VIEWER_ARENA();
Arena& SPLITTER_ARENA();

}  // namespace model
