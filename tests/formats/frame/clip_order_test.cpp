// The sorted clip insert: placement rule, ties, links and tail, against a
// plain walk over many orders.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "formats/frame/clip_order.h"
#include "model/arena.h"
#include "model/konstanten.h"

using namespace model;

namespace {

// The placement rule as a plain walk over a vector of labels.
void reference_insert(std::vector<std::pair<int64_t, int>>& list, int64_t playin, int label) {
  if (list.empty() || playin < list.front().first) {
    list.insert(list.begin(), {playin, label});
    return;
  }
  std::size_t p = 0;
  while (p + 1 < list.size() && list[p + 1].first <= playin) ++p;
  list.insert(list.begin() + static_cast<long>(p) + 1, {playin, label});
}

// Walks the list both ways and checks the tail kept in the head.
std::vector<std::pair<int64_t, int>> read_back(TRACKZEIGER t) {
  std::vector<std::pair<int64_t, int>> out;
  EVENTZEIGER prev = nullptr;
  for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
    EXPECT_EQ(c->PREV, prev);
    out.push_back({c->PLAYIN, c->CLIPINDEX});
    prev = c;
  }
  if (t->CLIPLISTE != nullptr) {
    EXPECT_EQ(t->CLIPLISTE->LAST, prev) << "tail not kept in the head";
  }
  return out;
}

EVENTZEIGER clip_at(int64_t playin, int label) {
  EVENTZEIGER c = SESSION_ARENA().make<eventliste>();
  c->PLAYIN = playin;
  c->CLIPINDEX = label;
  return c;
}

struct OrderCase {
  const char* name;
  std::vector<int64_t> starts;
};

class ClipOrderRule : public ::testing::TestWithParam<OrderCase> {
 protected:
  void SetUp() override { RESET_VARIABLEN(); }
  void TearDown() override { RESET_VARIABLEN(); }
};

TEST_P(ClipOrderRule, MatchesThePlainWalk) {
  trackliste t;
  frame::ClipOrder order;
  std::vector<std::pair<int64_t, int>> expected;
  int label = 0;
  for (int64_t s : GetParam().starts) {
    frame::EINFUEGEN_CLIP_SORTIERT(order, &t, clip_at(s, label));
    reference_insert(expected, s, label);
    ++label;
  }
  EXPECT_EQ(read_back(&t), expected);
}

std::vector<int64_t> random_starts(unsigned seed, int n, int range) {
  std::mt19937 rng(seed);
  std::vector<int64_t> v;
  for (int i = 0; i < n; ++i) v.push_back(static_cast<int64_t>(rng() % static_cast<unsigned>(range)));
  return v;
}

INSTANTIATE_TEST_SUITE_P(
    Orders, ClipOrderRule,
    ::testing::Values(
        OrderCase{"ascending", {0, 10, 20, 30}},
        OrderCase{"descending", {30, 20, 10, 0}},
        // Same start as clips already there: behind them, so clips that
        // start together keep the order they came in.
        OrderCase{"tie_with_first", {100, 100, 100}},
        OrderCase{"tie_with_later", {0, 50, 50, 50, 20}},
        OrderCase{"tie_after_new_head", {50, 10, 10, 50}},
        OrderCase{"negative_and_big", {INT64_C(5000000000), -48000, 0, INT64_C(5000000000), -48000}},
        OrderCase{"random_wide", random_starts(1, 400, 1000000)},
        OrderCase{"random_many_ties", random_starts(2, 400, 7)},
        OrderCase{"random_few_ties", random_starts(3, 400, 60)},
        // Enough distinct starts that the index splits its blocks many times.
        OrderCase{"random_wide_large", random_starts(4, 5000, 1000000)},
        OrderCase{"random_ties_large", random_starts(5, 5000, 900)},
        OrderCase{"sawtooth_large", [] {
                    std::vector<int64_t> v;
                    for (int round = 0; round < 10; ++round)
                      for (int i = 0; i < 500; ++i) v.push_back(i * 10 + round);
                    return v;
                  }()}),
    [](const auto& info) { return std::string(info.param.name); });

// A track that already holds clips out of order (a list built by another
// reader) still gets the rule's placement.
TEST(ClipOrder, ListOutOfOrderBeforeThePassKeepsTheRule) {
  RESET_VARIABLEN();
  trackliste t;
  std::vector<std::pair<int64_t, int>> expected;
  // Hand-linked out of order: 40, 10, 30.
  EVENTZEIGER a = clip_at(40, 0), b = clip_at(10, 1), c = clip_at(30, 2);
  a->NEXT = b; b->PREV = a; b->NEXT = c; c->PREV = b; a->LAST = c;
  t.CLIPLISTE = a;
  expected = {{40, 0}, {10, 1}, {30, 2}};
  frame::ClipOrder order;
  int label = 3;
  for (int64_t s : {20, 50, 5, 40}) {
    frame::EINFUEGEN_CLIP_SORTIERT(order, &t, clip_at(s, label));
    reference_insert(expected, s, label);
    ++label;
  }
  EXPECT_EQ(read_back(&t), expected);
  RESET_VARIABLEN();
}

// Clips already in the track from an earlier pass (a second import into
// the same track) are learned, runs of equal starts included.
TEST(ClipOrder, SecondPassLearnsTheClipsAlreadyThere) {
  RESET_VARIABLEN();
  trackliste t;
  std::vector<std::pair<int64_t, int>> expected;
  int label = 0;
  {
    frame::ClipOrder first;
    for (int64_t s : {10, 10, 30, 30, 50}) {
      frame::EINFUEGEN_CLIP_SORTIERT(first, &t, clip_at(s, label));
      reference_insert(expected, s, label++);
    }
  }
  frame::ClipOrder second;
  for (int64_t s : {30, 10, 60, 0, 30}) {
    frame::EINFUEGEN_CLIP_SORTIERT(second, &t, clip_at(s, label));
    reference_insert(expected, s, label++);
  }
  EXPECT_EQ(read_back(&t), expected);
  RESET_VARIABLEN();
}

}  // namespace
