// Record ownership. An Arena owns records of any type in stable storage
// (one deque per type), hands out raw pointers for the lists to link, and
// releases everything at once. The session's records live in SESSION_ARENA
// and die with RESET_VARIABLEN; what outlives a session (the audio
// splitter's file list) has an arena of its own.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace model {

class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // A new default-constructed record owned by this arena.
  template <class T, class... Args>
  T* make(Args&&... args) {
    auto& items = store<T>().items;
    items.emplace_back(std::forward<Args>(args)...);
    return &items.back();
  }

  // Number of records of type T made since the last release.
  template <class T>
  std::size_t count() const {
    const std::size_t idx = type_index<T>();
    if (idx >= stores_.size() || !stores_[idx]) return 0;
    return static_cast<const Store<T>*>(stores_[idx].get())->items.size();
  }

  // Releases every record. Pointers into the arena dangle afterwards, so
  // the owner clears every list head first.
  void release() {
    stores_.clear();
    ++generation_;
  }

  // Counts the releases, so a cache of record pointers can tell that its
  // records are gone.
  std::size_t generation() const { return generation_; }

 private:
  struct StoreBase {
    virtual ~StoreBase() = default;
  };
  template <class T>
  struct Store : StoreBase {
    std::deque<T> items;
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

}  // namespace model
