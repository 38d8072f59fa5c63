// What the reconform core keeps between the calls of one opening of its
// window: the checked tracks, the tape index, the names table's count and
// the candidates' indexes. Private to src/tools.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/type_deklaration.h"
#include "tools/reconform_options.h"

namespace tools::detail {

// Candidates by time stamp, for the time test: a file overlaps [lo, hi)
// when TS < hi and TS + LEN > lo, so only stamps in (lo - longest, hi) can.
struct TimeIndex {
  std::vector<std::pair<int64_t, uint32_t>> by_stamp;  // (TS, list position), sorted
  int64_t longest = 0;
  // The list positions of the files that can overlap [lo, hi), in list order.
  void query(int64_t lo, int64_t hi, std::vector<uint32_t>& out) const;
};

struct CandidateIndex {
  bool built = false;
  Reference media = Reference::FILENAME;
  std::vector<model::AUDIOZEIGER> order;  // the candidates in list order
  TimeIndex all;
  std::unordered_map<std::string, TimeIndex> by_key;  // upper-cased media key
};

struct State {
  std::vector<model::TRACKZEIGER> checked;
  std::unordered_map<int64_t, model::BANDZEIGER> tape_by_id;
  model::BANDZEIGER tape_tail = nullptr;
  std::size_t tape_generation = 0;
  std::size_t session_generation = 0;
  int32_t names = 0;  // entries stored in RECONFORMTRACKNAMEN
  std::unordered_set<std::string> name_set;
  std::string last_folder;  // the location of the last match
  CandidateIndex candidates;
  std::size_t candidate_generation = 0;
};

// The state, forgotten first when the arenas it points into were released.
State& state();

std::string upper_ascii(std::string s);
bool equal_ascii_nocase(const std::string& a, const std::string& b);
// The part of a path after its last folder separator.
std::string file_name_of(const std::string& path);

}  // namespace tools::detail
