// SORTIERE_EVENTS: the clips of every AUDIO track in order of start, as
// the insertion walk of the loaders places them (ties, priority rule).
//
// Reads and relinks the clip lists of ANFANGTRACKZEIGER (NEXT, PREV, the
// first clip's LAST, trackliste.CLIPLISTE); shows status panel 0.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "model/konstanten.h"
#include "model/pruefen.h"
#include "model/ui_port.h"

namespace model {

// ---------------------------------------------------------------------------
// SORTIERE_EVENTS
//
// Each clip is placed by looking for the first clip of the list built so far
// whose PLAYIN is not below its own. While that list stays sorted this comes
// down to a sort by start with a rule inside each start (walk, below). The
// priority rule may place a clip before an empty clip (PLAYIN = PLAYOUT = 0)
// that ends the list; from then on the list is not sorted and "the first
// such clip in list order" is no plain search. For that case the list is
// held in a treap ordered by list position whose nodes know the largest
// PLAYIN below them: the first clip with PLAYIN >= x is found by one
// descent, and inserting before or after a clip costs the depth of the
// tree. Either way the result is exactly the insertion the walk would make,
// in O(n log n) on any input.

namespace {

class ClipOrder {
 public:
  explicit ClipOrder(std::size_t reserve) { nodes_.reserve(reserve); }

  int add_first(EVENTZEIGER c) {
    root_ = make(c, -1);
    return root_;
  }

  // The first node in list order whose PLAYIN is >= x, or -1.
  int first_not_below(int64_t x) const {
    int n = root_;
    while (n != -1) {
      const Node& nd = nodes_[n];
      if (nd.l != -1 && nodes_[nd.l].max >= x) {
        n = nd.l;
      } else if (nd.key >= x) {
        return n;
      } else if (nd.r != -1 && nodes_[nd.r].max >= x) {
        n = nd.r;
      } else {
        return -1;
      }
    }
    return -1;
  }

  int last() const {
    int n = root_;
    while (n != -1 && nodes_[n].r != -1) n = nodes_[n].r;
    return n;
  }

  EVENTZEIGER clip(int n) const { return nodes_[n].clip; }

  void insert_before(int a, EVENTZEIGER c) {
    int n;
    if (nodes_[a].l == -1) {
      n = make(c, a);
      nodes_[a].l = n;
    } else {
      int x = nodes_[a].l;
      while (nodes_[x].r != -1) x = nodes_[x].r;
      n = make(c, x);
      nodes_[x].r = n;
    }
    settle(n);
  }

  void insert_after(int a, EVENTZEIGER c) {
    int n;
    if (nodes_[a].r == -1) {
      n = make(c, a);
      nodes_[a].r = n;
    } else {
      int x = nodes_[a].r;
      while (nodes_[x].l != -1) x = nodes_[x].l;
      n = make(c, x);
      nodes_[x].l = n;
    }
    settle(n);
  }

  // The clips in list order.
  std::vector<EVENTZEIGER> in_order() const {
    std::vector<EVENTZEIGER> out;
    out.reserve(nodes_.size());
    std::vector<int> stack;
    int n = root_;
    while (n != -1 || !stack.empty()) {
      while (n != -1) {
        stack.push_back(n);
        n = nodes_[n].l;
      }
      n = stack.back();
      stack.pop_back();
      out.push_back(nodes_[n].clip);
      n = nodes_[n].r;
    }
    return out;
  }

 private:
  struct Node {
    EVENTZEIGER clip;
    int64_t key;
    int64_t max;
    uint64_t pri;
    int l = -1, r = -1, p = -1;
  };

  int make(EVENTZEIGER c, int parent) {
    Node nd;
    nd.clip = c;
    nd.key = c->PLAYIN;
    nd.max = c->PLAYIN;
    nd.pri = next_priority();
    nd.p = parent;
    nodes_.push_back(nd);
    return static_cast<int>(nodes_.size() - 1);
  }

  uint64_t next_priority() {
    // xorshift64: a fixed seed keeps runs reproducible.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 7;
    seed_ ^= seed_ << 17;
    return seed_;
  }

  void recompute(int n) {
    Node& nd = nodes_[n];
    nd.max = nd.key;
    if (nd.l != -1 && nodes_[nd.l].max > nd.max) nd.max = nodes_[nd.l].max;
    if (nd.r != -1 && nodes_[nd.r].max > nd.max) nd.max = nodes_[nd.r].max;
  }

  // A new leaf: bring the maxima of its ancestors up to date, then rotate
  // it up while its priority beats its parent's (rotations keep list order).
  void settle(int n) {
    for (int y = nodes_[n].p; y != -1; y = nodes_[y].p) recompute(y);
    while (nodes_[n].p != -1 && nodes_[nodes_[n].p].pri < nodes_[n].pri) rotate_up(n);
  }

  void rotate_up(int x) {
    const int p = nodes_[x].p;
    const int g = nodes_[p].p;
    if (nodes_[p].l == x) {
      nodes_[p].l = nodes_[x].r;
      if (nodes_[x].r != -1) nodes_[nodes_[x].r].p = p;
      nodes_[x].r = p;
    } else {
      nodes_[p].r = nodes_[x].l;
      if (nodes_[x].l != -1) nodes_[nodes_[x].l].p = p;
      nodes_[x].l = p;
    }
    nodes_[p].p = x;
    nodes_[x].p = g;
    if (g == -1) {
      root_ = x;
    } else if (nodes_[g].l == p) {
      nodes_[g].l = x;
    } else {
      nodes_[g].r = x;
    }
    recompute(p);
    recompute(x);
  }

  std::vector<Node> nodes_;
  int root_ = -1;
  uint64_t seed_ = 0x9E3779B97F4A7C15ull;
};

bool is_empty_clip(const eventliste& c) { return c.PLAYIN == 0 && c.PLAYOUT == 0; }

// The walk for any input, through the treap.
std::vector<EVENTZEIGER> walk_any(const std::vector<EVENTZEIGER>& old) {
  ClipOrder order(old.size());
  order.add_first(old[0]);
  for (std::size_t i = 1; i < old.size(); ++i) {
    EVENTZEIGER r = old[i];
    int a = order.first_not_below(r->PLAYIN);
    if (a == -1) a = order.last();
    const eventliste& ac = *order.clip(a);
    if (ac.extra().PRIORITY < r->extra().PRIORITY &&
        (is_empty_clip(ac) || (ac.PLAYIN >= r->PLAYIN && ac.PLAYOUT >= r->PLAYOUT))) {
      order.insert_before(a, r);
    } else if (ac.PLAYIN > r->PLAYIN) {
      order.insert_before(a, r);
    } else {
      // Same start: right behind the first clip of that start. Earlier
      // start (a is the last clip): appended.
      order.insert_after(a, r);
    }
  }
  return order.in_order();
}

// Within one start the walk only ever meets the first clip of that start:
// a later clip goes right behind it, or, by the priority rule, before it
// and becomes the first. The clip that went behind the first earliest
// stays last.
struct Run {
  EVENTZEIGER first = nullptr;
  std::vector<EVENTZEIGER> behind;  // newest first when read backwards

  void add(EVENTZEIGER r) {
    if (first == nullptr) {
      first = r;
    } else if (first->extra().PRIORITY < r->extra().PRIORITY &&
               (is_empty_clip(*first) || first->PLAYOUT >= r->PLAYOUT)) {
      behind.push_back(first);
      first = r;
    } else {
      behind.push_back(r);
    }
  }
  EVENTZEIGER last() const { return behind.empty() ? first : behind.front(); }
};

// While the list stays sorted, each clip either joins the run of its start
// (above) or opens a new run at its sorted place, so the result is the runs
// in order of start. The list can only lose its order when the walk finds
// no later start and the last clip is an empty clip of lower priority: then
// every start so far is at most 0, so this can happen only at the first
// clip that starts after 0, and only when the run at 0 ends with such an
// empty clip. That case (and only that one) takes the general walk.
bool loses_order(const std::vector<EVENTZEIGER>& old,
                 const std::vector<std::pair<int64_t, uint32_t>>& keys) {
  const std::size_t n = old.size();
  std::size_t j = 0;
  while (j < n && keys[j].first <= 0) ++j;
  if (j == 0 || j == n) return false;
  Run zero;
  for (std::size_t i = 0; i < j; ++i) {
    if (keys[i].first == 0) zero.add(old[i]);
  }
  // Every start before j is at most 0; the last clip of the list is the
  // last clip of the run at 0 when there is one.
  if (zero.first == nullptr) return false;
  const EVENTZEIGER last = zero.last();
  return is_empty_clip(*last) && last->extra().PRIORITY < old[j]->extra().PRIORITY;
}

// The order the walk gives, into out; keys[i] = {old[i]->PLAYIN, i}.
void walk(const std::vector<EVENTZEIGER>& old, std::vector<std::pair<int64_t, uint32_t>>& keys,
          std::vector<EVENTZEIGER>& out) {
  const std::size_t n = old.size();
  out.clear();
  if (loses_order(old, keys)) {
    out = walk_any(old);
    return;
  }

  std::sort(keys.begin(), keys.end());
  Run run;
  for (std::size_t i = 0; i < n; ++i) {
    run.add(old[keys[i].second]);
    if (i + 1 == n || keys[i + 1].first != keys[i].first) {
      out.push_back(run.first);
      out.insert(out.end(), run.behind.rbegin(), run.behind.rend());
      run.first = nullptr;
      run.behind.clear();
    }
  }
}

// Working arrays of the sort, kept from track to track and from call to
// call: growing fresh arrays for a long track costs more in new pages than
// the walk itself.
struct SortScratch {
  std::vector<EVENTZEIGER> old;
  std::vector<std::pair<int64_t, uint32_t>> keys;
  std::vector<EVENTZEIGER> sorted;
};

void sort_track(TRACKZEIGER t, SortScratch& w) {
  std::vector<EVENTZEIGER>& old = w.old;
  std::vector<std::pair<int64_t, uint32_t>>& keys = w.keys;
  old.clear();
  keys.clear();
  bool increasing = true;  // strictly, with intact back links
  EVENTZEIGER prev = nullptr;
  for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
    if (prev != nullptr && c->PLAYIN <= prev->PLAYIN) increasing = false;
    if (c->PREV != prev) increasing = false;
    keys.emplace_back(c->PLAYIN, static_cast<uint32_t>(old.size()));
    old.push_back(c);
    prev = c;
  }
  if (old.size() < 2) return;

  // A track already in order of distinct starts stays as it is (only an
  // empty clip at 0 ahead of a clip of higher priority moves).
  if (increasing && !loses_order(old, keys)) {
    t->CLIPLISTE->LAST = prev;
    return;
  }

  // Relink in the new order; the first clip carries the tail.
  std::vector<EVENTZEIGER>& sorted = w.sorted;
  walk(old, keys, sorted);
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    sorted[i]->PREV = i == 0 ? nullptr : sorted[i - 1];
    sorted[i]->NEXT = i + 1 < sorted.size() ? sorted[i + 1] : nullptr;
  }
  t->CLIPLISTE = sorted.front();
  sorted.front()->LAST = sorted.back();
}

}  // namespace

void SORTIERE_EVENTS() {
  STATUS("sort events...");
  static SortScratch scratch;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    if (t->TYP == "AUDIO" && t->CLIPLISTE != nullptr) sort_track(t, scratch);
  }
}

}  // namespace model
