// The flip sweep: loads a session file again and again through the
// session_dump command, each time with one byte of one of its files
// changed (XOR with a mask), and sorts every load by what it did to the
// session against the load of the whole file:
//
//   told       the load said something the whole load does not (a message
//              line or a box), or failed with a box;
//   unchanged  the same session and nothing said;
//   changed    other values, but no record lost, none invented and no clip
//              bound to another listed file (a damaged number or name is
//              the file's own value);
//   lost       fewer tracks, clips, markers, scenes or automation points,
//              or fewer fades or clip gains, with nothing said;
//   invented   more of them, with nothing said;
//   rebound    as many clips, but a file (and channel) the whole load
//              lists, or the placeholder, plays more clips than it did,
//              with nothing said.
//
// The last three are the faults a damaged file must never cause in
// silence. Two kinds of change are the file's own values and count as
// changed: a digit turned into another that makes or takes away a fade or
// a clip gain (a number of the file turned into another), and the second
// copy of a marker that the program's own saves keep twice (in the marker
// list and as a track of region clips, which a load takes back into the
// markers where the two agree): a marker beside another of its place or
// its name, or the region track itself, each of its clips where a marker
// of the whole load lies and named as it is. The files are copied into a temporary folder first (the whole
// folder of the session file, so that the track files of a project come
// along); the user's files are never touched.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

struct FlipSweepRequest {
  // The session_dump arguments of the load: FORMAT FILE [options...]. The
  // FILE is the first argument after the format.
  std::vector<std::string> load;
  // The file whose bytes are changed, relative to the folder of FILE;
  // empty for FILE itself.
  std::string flip;
  std::vector<uint8_t> masks{0x01, 0x20};
  std::size_t every = 1;  // every k-th byte
  std::size_t from = 0;   // the bytes from..to (to excluded; 0 for the end)
  std::size_t to = 0;
};

enum class FlipClass { Told, Unchanged, Changed, Lost, Invented, Rebound };
const char* FLIP_CLASS_NAME(FlipClass c);

struct FlipLoad {
  std::size_t offset;
  uint8_t mask;
  FlipClass what;
  std::string why;  // for the three faults: which counts moved
};

struct FlipSweepResult {
  bool baseline_ok = false;  // the whole file loaded
  std::string baseline_err;  // what it said on the error stream when not
  std::size_t size = 0;      // the size of the changed file
  std::size_t counts[6] = {};
  std::vector<FlipLoad> faults;  // the silent losses, inventions and rebinds
  std::size_t loads() const;
  std::size_t silent() const;
};

// Runs the sweep. each, when given, sees every load as it is sorted.
FlipSweepResult FLIP_SWEEP(const FlipSweepRequest& req, const std::function<void(const FlipLoad&)>& each = {});

// Where a fault lies, for a person: the line (number and text) around the
// offset of a text file, the bytes around it of another.
std::string FLIP_PLACE(const std::string& bytes, std::size_t offset);

}  // namespace testing_support
