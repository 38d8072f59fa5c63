// The flip sweep (see flip_sweep.h): a temporary copy of the session's
// folder, one byte changed in place at a time, one in-process session_dump
// load per change, the dump and the boxes compared with the whole load's.
#include "support/flip_sweep.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

#include "support/session_dump.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace testing_support {

namespace {

// What the sweep counts of one load's dump and error text.
struct Tally {
  // Records by kind: track, clip, envelope, gain, mute, pan, marker, scene.
  std::map<std::string, std::size_t> records;
  std::size_t fades_in = 0, fades_out = 0, gains = 0;
  // The clips per binding: the file a clip plays and its channel.
  std::map<std::string, std::size_t> bindings;
  // What the load said: message lines and boxes, as a multiset.
  std::map<std::string, std::size_t> said;
  std::string dump;
  // The markers by place and name, and each track's clips by place, name
  // and binding: for telling a marker's second copy from a new record.
  using Mark = std::pair<std::string, std::string>;
  std::multiset<Mark> markers;
  struct Clip {
    Mark mark;
    std::string binding;
  };
  // A track's clips, and what it holds besides (its automation points by
  // kind, its fades and gains).
  struct Track {
    std::string name;
    std::vector<Clip> clips;
    std::map<std::string, std::size_t> records;
    std::size_t fades_in = 0, fades_out = 0, gains = 0;
  };
  std::vector<Track> tracks;
};

bool is_placeholder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return path.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, "DUMMY.WAV") == 0;
}

Tally tally(const DumpRun& run) {
  static const char* const kinds[] = {"track", "clip", "envelope", "gain", "mute", "pan", "marker", "scene"};
  Tally t;
  t.dump = run.out;
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) {
    const std::string kind = line.substr(0, line.find(' '));
    if (kind == "message") {
      ++t.said[line];
      continue;
    }
    if (std::find(std::begin(kinds), std::end(kinds), kind) == std::end(kinds)) continue;
    ++t.records[kind];
    if (kind == "track") t.tracks.emplace_back().name = DUMP_FIELD(line, "NAME");
    if (kind == "marker") t.markers.insert({DUMP_FIELD(line, "POSITION"), DUMP_FIELD(line, "NAME")});
    // The records that follow a track line are its own, up to the markers.
    Tally::Track* track = t.tracks.empty() || kind == "marker" || kind == "scene" ? nullptr : &t.tracks.back();
    if (track != nullptr && kind != "track" && kind != "clip") ++track->records[kind];
    if (kind != "clip") continue;
    const bool fade_in = DUMP_FIELD(line, "FADEIN") != "0", fade_out = DUMP_FIELD(line, "FADEOUT") != "0";
    const bool gain = std::strtod(DUMP_FIELD(line, "GAIN").c_str(), nullptr) != 0;
    t.fades_in += fade_in;
    t.fades_out += fade_out;
    t.gains += gain;
    const std::string path = DUMP_FIELD(line, "PFAD");
    const std::string binding =
        (is_placeholder(path) ? std::string("DUMMY.WAV") : path) + " #" + DUMP_FIELD(line, "CHANNEL");
    ++t.bindings[binding];
    if (track != nullptr) {
      track->clips.push_back({{DUMP_FIELD(line, "PLAYIN"), DUMP_FIELD(line, "NAME")}, binding});
      track->fades_in += fade_in;
      track->fades_out += fade_out;
      track->gains += gain;
    }
  }
  std::istringstream err(run.err);
  for (std::string line; std::getline(err, line);)
    if (line.rfind("box ", 0) == 0) ++t.said[line];
  return t;
}

// True when b said something a did not.
bool says_more(const Tally& a, const Tally& b) {
  for (const auto& [line, n] : b.said) {
    auto it = a.said.find(line);
    if (it == a.said.end() || it->second < n) return true;
  }
  return false;
}

// The program keeps the markers of its own saves twice: in the marker list
// and as a track of region clips (on the placeholder), which a load takes
// back into the markers where the two agree. Where one byte made them
// disagree, the load shows the damaged copy beside the other: a marker
// with the place or the name of another but not both, or the whole track
// of region clips (its name, its file or the file's maker damaged). These
// copies are the file's own values, not records the reader made up; they
// are left out of the counts.
struct Copies {
  std::size_t markers = 0;  // extra markers that are a marker's second copy
  // Tracks of region clips: their number, and all they hold (clips and
  // points by kind, fades, gains, the clips per binding).
  std::map<std::string, std::size_t> records;
  std::size_t fades_in = 0, fades_out = 0, gains = 0;
  std::map<std::string, std::size_t> bindings;
  void add(const Tally::Track& track, int sign) {
    auto step = [sign](std::size_t& n, std::size_t by) { n = sign > 0 ? n + by : n - std::min(n, by); };
    step(records["track"], 1);
    step(records["clip"], track.clips.size());
    for (const auto& [kind, n] : track.records) step(records[kind], n);
    step(fades_in, track.fades_in);
    step(fades_out, track.fades_out);
    step(gains, track.gains);
    for (const Tally::Clip& clip : track.clips) step(bindings[clip.binding], 1);
  }
};

Copies marker_copies(const Tally& whole, const Tally& t) {
  Copies c;
  // Markers of t beyond whole's that share the place or the name (but not
  // both) with a marker of whole that t holds too, or whose other copy t
  // holds: the two copies of a marker whose region clip lies a sample off
  // its place (which the load takes as one where they agree) split by the
  // damage, one with the marker's place, the other with its name.
  std::multiset<Tally::Mark> extra;
  std::set_difference(t.markers.begin(), t.markers.end(), whole.markers.begin(), whole.markers.end(),
                      std::inserter(extra, extra.begin()));
  const auto other_copy = [&t](const Tally::Mark& x, const Tally::Mark& w) {
    for (const Tally::Mark& y : t.markers)
      if (y != x && (x.first == w.first ? y.second == w.second && y.first != w.first
                                        : y.first == w.first && y.second != w.second))
        return true;
    return false;
  };
  for (const Tally::Mark& x : extra)
    for (const Tally::Mark& w : whole.markers)
      if ((x.first == w.first) != (x.second == w.second) && (t.markers.count(w) != 0 || other_copy(x, w))) {
        ++c.markers;
        break;
      }
  // A marker moved or renamed onto another's place or name is no copy:
  // only markers beyond the whole load's number are.
  c.markers = std::min(c.markers, t.markers.size() - std::min(t.markers.size(), whole.markers.size()));
  // Tracks whose every clip lies where a marker of the whole load lies and
  // has its name, beyond those of the whole load.
  // An empty track named one byte from a track of region clips is that
  // track of the file, its name damaged: the load no longer takes it for
  // the markers' track and shows it, empty where its markers are kept in
  // the marker list too. It plays nothing.
  std::set<Tally::Mark> places(whole.markers.begin(), whole.markers.end());
  const auto region_name = [](const std::string& name) {
    for (const std::string_view r : {std::string_view("MARKER"), std::string_view("SCENES")}) {
      if (name.size() != r.size()) continue;
      std::size_t differ = 0;
      for (std::size_t i = 0; i < r.size(); ++i) differ += name[i] != r[i];
      if (differ == 1) return true;
    }
    return false;
  };
  auto region_track = [&places, &region_name](const Tally::Track& track) {
    if (track.clips.empty()) return region_name(track.name);
    for (const Tally::Clip& clip : track.clips)
      if (places.count(clip.mark) == 0) return false;
    return true;
  };
  for (const Tally::Track& track : t.tracks)
    if (region_track(track)) c.add(track, 1);
  for (const Tally::Track& track : whole.tracks)
    if (region_track(track)) c.add(track, -1);
  return c;
}

FlipLoad sort_load(const Tally& whole, const Tally& t, std::size_t offset, uint8_t mask, bool digit_to_digit) {
  FlipLoad l{offset, mask, FlipClass::Unchanged, {}};
  if (says_more(whole, t)) {
    l.what = FlipClass::Told;
    return l;
  }
  if (t.dump == whole.dump) return l;
  std::ostringstream lost, more, rebound;
  auto compare = [&](const std::string& what, std::size_t before, std::size_t after) {
    if (after < before) lost << ' ' << what << ' ' << before << "->" << after;
    if (after > before) more << ' ' << what << ' ' << before << "->" << after;
  };
  const Copies copies = marker_copies(whole, t);
  std::map<std::string, std::size_t> kinds = whole.records;
  for (const auto& [k, n] : t.records) kinds.emplace(k, 0);
  for (const auto& [k, n] : kinds) {
    auto a = whole.records.find(k);
    auto b = t.records.find(k);
    std::size_t after = b == t.records.end() ? 0 : b->second;
    if (k == "marker") after -= std::min(after, copies.markers);
    auto copy = copies.records.find(k);
    if (copy != copies.records.end()) after -= std::min(after, copy->second);
    compare(k + "s", a == whole.records.end() ? 0 : a->second, after);
  }
  if (lost.str().empty() && more.str().empty()) {
    // As many records: fades and gains lost, or clips moved onto a file
    // (and channel) the whole load lists or onto the placeholder. A digit
    // turned into another is a number of the file turned into another: a
    // fade or gain it makes or takes away is the file's own value.
    if (!digit_to_digit) {
      compare("fade-ins", whole.fades_in, t.fades_in - std::min(t.fades_in, copies.fades_in));
      compare("fade-outs", whole.fades_out, t.fades_out - std::min(t.fades_out, copies.fades_out));
      compare("clip gains", whole.gains, t.gains - std::min(t.gains, copies.gains));
    }
    for (auto [binding, n] : t.bindings) {
      auto copy = copies.bindings.find(binding);
      if (copy != copies.bindings.end()) n -= std::min(n, copy->second);
      auto a = whole.bindings.find(binding);
      const bool listed = a != whole.bindings.end() || binding.rfind("DUMMY.WAV #", 0) == 0;
      const std::size_t before = a == whole.bindings.end() ? 0 : a->second;
      if (listed && n > before) rebound << " clips on " << binding << ' ' << before << "->" << n;
    }
  }
  if (!lost.str().empty()) {
    l.what = FlipClass::Lost;
    l.why = lost.str().substr(1);
  } else if (!more.str().empty()) {
    l.what = FlipClass::Invented;
    l.why = more.str().substr(1);
  } else if (!rebound.str().empty()) {
    l.what = FlipClass::Rebound;
    l.why = rebound.str().substr(1);
  } else {
    l.what = FlipClass::Changed;
  }
  return l;
}

bool put_byte(int fd, std::size_t at, char c) {
  return ::pwrite(fd, &c, 1, static_cast<off_t>(at)) == 1;
}

}  // namespace

const char* FLIP_CLASS_NAME(FlipClass c) {
  switch (c) {
    case FlipClass::Told: return "told";
    case FlipClass::Unchanged: return "unchanged";
    case FlipClass::Changed: return "changed";
    case FlipClass::Lost: return "lost";
    case FlipClass::Invented: return "invented";
    case FlipClass::Rebound: return "rebound";
  }
  return "?";
}

std::size_t FlipSweepResult::loads() const {
  std::size_t n = 0;
  for (std::size_t c : counts) n += c;
  return n;
}

std::size_t FlipSweepResult::silent() const {
  return counts[static_cast<int>(FlipClass::Lost)] + counts[static_cast<int>(FlipClass::Invented)] +
         counts[static_cast<int>(FlipClass::Rebound)];
}

FlipSweepResult FLIP_SWEEP(const FlipSweepRequest& req, const std::function<void(const FlipLoad&)>& each) {
  FlipSweepResult res;
  if (req.load.size() < 2) return res;
  // The session's folder copied whole, so that a project's track files
  // and files named beside it come along; the loads read the copy.
  TempDir tmp;
  const fs::path source(req.load[1]);
  const fs::path folder = source.has_parent_path() ? source.parent_path() : fs::path(".");
  std::error_code ec;
  fs::copy(folder, tmp.path(), fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  if (ec) {
    res.baseline_err = "cannot copy " + folder.string() + ": " + ec.message();
    return res;
  }
  std::vector<std::string> args = req.load;
  args[1] = tmp.file(source.filename().string());
  const std::string target = req.flip.empty() ? args[1] : tmp.file(req.flip);

  const DumpRun whole_run = dump(args);
  res.baseline_ok = whole_run.status == 0;
  res.baseline_err = whole_run.err;
  const Tally whole = tally(whole_run);

  const std::string bytes = ReadFile(target);
  res.size = bytes.size();
  const int fd = ::open(target.c_str(), O_WRONLY);
  if (fd < 0 || !res.baseline_ok) {
    if (fd >= 0) ::close(fd);
    if (fd < 0) res.baseline_err += "cannot open " + target + "\n";
    res.baseline_ok = false;
    return res;
  }
  const std::size_t to = req.to == 0 ? bytes.size() : std::min(req.to, bytes.size());
  const std::size_t every = std::max<std::size_t>(req.every, 1);
  for (std::size_t at = req.from; at < to; at += every) {
    for (uint8_t mask : req.masks) {
      const char changed = static_cast<char>(bytes[at] ^ static_cast<char>(mask));
      if (!put_byte(fd, at, changed)) continue;
      const auto digit = [](char c) { return c >= '0' && c <= '9'; };
      const FlipLoad l = sort_load(whole, tally(dump(args)), at, mask, digit(bytes[at]) && digit(changed));
      put_byte(fd, at, bytes[at]);
      ++res.counts[static_cast<int>(l.what)];
      if (l.what == FlipClass::Lost || l.what == FlipClass::Invented || l.what == FlipClass::Rebound)
        res.faults.push_back(l);
      if (each) each(l);
    }
  }
  ::close(fd);
  return res;
}

std::string FLIP_PLACE(const std::string& bytes, std::size_t offset) {
  if (offset >= bytes.size()) return {};
  // A text file: mostly printable bytes near the offset.
  const std::size_t from = offset >= 64 ? offset - 64 : 0;
  const std::size_t to = std::min(bytes.size(), offset + 64);
  std::size_t printable = 0;
  for (std::size_t i = from; i < to; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b >= 0x20 || b == '\n' || b == '\r' || b == '\t') ++printable;
  }
  std::ostringstream os;
  if (printable * 10 >= (to - from) * 9) {
    // The line the byte belongs to, its own line end included.
    const std::size_t before = offset == 0 ? std::string::npos : bytes.rfind('\n', offset - 1);
    const std::size_t start = before == std::string::npos ? 0 : before + 1;
    std::size_t end = bytes.find('\n', offset);
    if (end == std::string::npos) end = bytes.size();
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + start, '\n'));
    os << "line " << line << " col " << (offset - start + 1) << ": "
       << DumpValue(std::string_view(bytes).substr(start, std::min<std::size_t>(end - start, 160)));
    return os.str();
  }
  static const char hex[] = "0123456789abcdef";
  const std::size_t hfrom = offset >= 16 ? offset - 16 : 0;
  const std::size_t hto = std::min(bytes.size(), offset + 16);
  os << "bytes " << hfrom << ".." << hto << ":";
  for (std::size_t i = hfrom; i < hto; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    os << (i == offset ? " [" : " ") << hex[b >> 4] << hex[b & 15] << (i == offset ? "]" : "");
  }
  return os.str();
}

}  // namespace testing_support
