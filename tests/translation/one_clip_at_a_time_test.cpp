// Lists through the writers of the formats that play one clip at a time
// (PTX, Pro Tools 5, CMX, the Samplitude EDL) and AES31, with the program's
// default options (automatic fades of 10 ms, "edit clear") and media made
// by sox at 48 kHz and at 44.1 kHz, out and back: the channels of a stereo
// clip after a mono one on a Pro Tools track play together, in sync with
// their file; a short clip inside a long one keeps its own fade-in; the
// automatic crossfades at 44.1 kHz (441 samples) give the same session on
// the second trip as on the first; the fades of a Pro Tools session come
// back as they were given, of odd and even lengths at both rates. The
// sources are Samplitude EDLs, which time everything in samples.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/media_tools.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using testing_support::COUNT_IN;
using testing_support::dump;
using testing_support::DUMP_FIELD;
using testing_support::DumpRun;
using testing_support::LINES_OF;
using testing_support::TempDir;

namespace {

// The media, made once: at each rate a mono take, a second mono take and
// a stereo take, 90 seconds each (handles on every side of every clip).
class Media {
 public:
  static Media& get() {
    static Media m;
    return m;
  }
  bool ok() const { return ok_; }
  std::string mono(int rate) const { return path("mono", rate); }
  std::string other(int rate) const { return path("other", rate); }
  std::string stereo(int rate) const { return path("stereo", rate); }

 private:
  Media() {
    ok_ = true;
    for (const int rate : {44100, 48000})
      for (const auto& [name, channels] : {std::pair{"mono", 1}, std::pair{"other", 1}, std::pair{"stereo", 2}})
        ok_ = ok_ && testing_support::sox({"-n", "-r", std::to_string(rate), "-c", std::to_string(channels), "-b",
                                           "24", path(name, rate), "synth", "90", "sine", "440"});
  }
  std::string path(const std::string& name, int rate) const {
    return dir_.path() + "/" + name + "_" + std::to_string(rate) + ".wav";
  }
  TempDir dir_;
  bool ok_ = false;
};

// ---- the lists ------------------------------------------------------------------------

// A clip of a list: its file (an index into the list's files), timeline
// in and out, source in, fades, name.
struct ListClip {
  int file;
  int64_t in, out, src;
  int32_t fadein, fadeout;
  std::string name;
};
struct ListTrack {
  std::string name;
  std::vector<ListClip> clips;
};

// A Samplitude EDL 1.7 as the editor writes it.
std::string samplitude_list(int rate, const std::vector<std::string>& files, const std::vector<ListTrack>& tracks) {
  std::string t = "Samplitude EDL File Format Version 1.7\nSoftware Audio Workstation\nSoftversion 1500\n"
                  "Title: \"shapes\"\nSample Rate: " +
                  std::to_string(rate) + "\nOutput Channels: 2\n\nSource Table Entries: " + std::to_string(files.size()) +
                  "\n";
  for (std::size_t i = 0; i < files.size(); ++i) t += "   " + std::to_string(i + 1) + " \"" + files[i] + "\" AUDIO\n";
  t += "\n";
  char line[512];
  for (std::size_t k = 0; k < tracks.size(); ++k) {
    t += "Track " + std::to_string(k + 1) + ": \"" + tracks[k].name + "\" Solo: 0 Mute: 0\n";
    t += "#Source Track Play-In     Play-Out    Record-In   Record-Out  Vol(dB)  MT LK FadeIn       %     CurveType"
         "                          FadeOut      %     CurveType                          Name\n";
    t += "#------ ----- ----------- ----------- ----------- ----------- -------- -- -- ------------ ----- ---------"
         "------------------------- ------------ ----- ---------------------------------- -----\n";
    for (const ListClip& c : tracks[k].clips) {
      std::snprintf(line, sizeof line,
                    "%7d %5zu %11lld %11lld %11lld %11lld     0.00  0  0 %12d     0 \"*default\"                    "
                    "             %12d     0 \"*default\"                         \"%s\"\n",
                    c.file + 1, k + 1, static_cast<long long>(c.in), static_cast<long long>(c.out),
                    static_cast<long long>(c.src), static_cast<long long>(c.src + c.out - c.in), c.fadein, c.fadeout,
                    c.name.c_str());
      t += line;
    }
    t += "\n";
  }
  return t + "\n#Volume/Pan curves\n\n";
}

// ---- the trips ------------------------------------------------------------------------

struct Writer {
  const char* id;
  const char* format;
  const char* ext;
  std::vector<std::string> sets;
};
const Writer kPtx{"ptx", "ptx", ".ptx", {}}, kPt5{"pt5", "pt5", ".pt5", {}}, kCmx{"cmx", "cmx", ".edl", {}},
    kSamplitude17{"samplitude17", "samplitude", ".edl", {}},
    kSamplitude15{"samplitude15", "samplitude", ".edl", {"SaveAsVersion15=1"}}, kAes31{"aes31", "aes31", ".adl", {}};

// A clip as read back: its name without the channel a PTX clip's name ends
// in, that channel (0 for none).
struct Clip {
  std::string track, name, file;
  int channel = 0;
  int64_t in = 0, out = 0, src = 0;
  int32_t fadein = 0, fadeout = 0;
};

struct Trip {
  std::string file;  // the file the save wrote
  std::string saved;  // the save's dump (its messages)
  std::vector<Clip> clips;
  // The loaded file's track and clip lines, without what names the trip's
  // own folder or the numbers a save gives the files.
  std::vector<std::string> records;
};

std::string without_field(std::string line, const std::string& field) {
  const std::string key = " " + field + "=";
  const std::size_t at = line.find(key);
  if (at == std::string::npos) return line;
  std::size_t end = at + key.size();
  if (end < line.size() && line[end] == '"') {
    for (++end; end < line.size() && line[end] != '"'; ++end)
      if (line[end] == '\\') ++end;
    ++end;
  } else {
    end = line.find(' ', end);
  }
  line.erase(at, (end == std::string::npos ? line.size() : end) - at);
  return line;
}

// The one file of that name under folder (a Pro Tools save writes into a
// session folder of its own).
std::string written(const std::string& folder, const std::string& name) {
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file() && e.path().filename() == name) return e.path().string();
  return "";
}

// The file (of format) saved through w into folder with the default options
// and answered Yes, and loaded back.
Trip trip(const std::string& format, const std::string& file, const Writer& w, const std::string& folder) {
  Trip t;
  fs::create_directories(folder);
  std::vector<std::string> args = {format, file, "--answer", "yes"};
  for (const std::string& s : w.sets) args.insert(args.end(), {"--set", s});
  const std::string name = std::string("list") + w.ext;
  args.insert(args.end(), {"--save", w.format, folder + "/" + name});
  const DumpRun save = dump(args);
  EXPECT_EQ(save.status, 0) << save.err;
  t.saved = save.out;
  t.file = written(folder, name);
  EXPECT_FALSE(t.file.empty()) << w.id << " wrote no " << name;
  if (t.file.empty()) return t;
  const DumpRun back = dump({w.format, t.file, "--answer", "yes"});
  EXPECT_EQ(back.status, 0) << back.err;
  std::string track;
  for (std::size_t at = 0; at < back.out.size();) {
    std::size_t end = back.out.find('\n', at);
    if (end == std::string::npos) end = back.out.size();
    const std::string line = back.out.substr(at, end - at);
    at = end + 1;
    const bool is_track = line.rfind("track ", 0) == 0, is_clip = line.rfind("clip ", 0) == 0;
    if (!is_track && !is_clip) continue;
    std::string record = line;
    // A clip's number in a PTX file's clip-gain list is the file's own
    // cross-reference.
    for (const char* f : {"TRACKDATEI", "DATEIID", "ORIGDATEIID", "PARTOFFSET", "ENVELOPEID"})
      record = without_field(record, f);
    t.records.push_back(record);
    if (is_track) {
      track = DUMP_FIELD(line, "NAME");
      continue;
    }
    Clip c;
    c.track = track;
    c.name = DUMP_FIELD(line, "NAME");
    for (const auto& [suffix, channel] : {std::pair{".L", 1}, std::pair{".R", 2}})
      if (c.name.size() > 2 && c.name.compare(c.name.size() - 2, 2, suffix) == 0) {
        c.name.resize(c.name.size() - 2);
        c.channel = channel;
      }
    c.file = fs::path(DUMP_FIELD(line, "PFAD")).filename().string();
    c.in = std::stoll(DUMP_FIELD(line, "PLAYIN"));
    c.out = std::stoll(DUMP_FIELD(line, "PLAYOUT"));
    c.src = std::stoll(DUMP_FIELD(line, "RECIN"));
    c.fadein = std::stoi(DUMP_FIELD(line, "FADEIN"));
    c.fadeout = std::stoi(DUMP_FIELD(line, "FADEOUT"));
    t.clips.push_back(c);
  }
  return t;
}

std::string text(const Clip& c) {
  return c.track + "/" + c.name + (c.channel > 0 ? "#" + std::to_string(c.channel) : std::string()) + " " +
         std::to_string(c.in) + "-" + std::to_string(c.out) + " @" + std::to_string(c.src) + " " +
         std::to_string(c.fadein) + "/" + std::to_string(c.fadeout);
}

std::string all(const std::vector<Clip>& clips) {
  std::string s;
  for (const Clip& c : clips) s += "\n  " + text(c);
  return s;
}

// The second trip gives the first trip's session, record by record.
void expect_same_records(const Trip& first, const Trip& second, const std::string& what) {
  ASSERT_EQ(first.records.size(), second.records.size()) << what;
  for (std::size_t i = 0; i < first.records.size(); ++i)
    EXPECT_EQ(second.records[i], first.records[i]) << what << ", line " << i + 1;
}

// The source's clips by name.
std::map<std::string, ListClip> by_name(const std::vector<ListTrack>& tracks) {
  std::map<std::string, ListClip> m;
  for (const ListTrack& t : tracks)
    for (const ListClip& c : t.clips) m[c.name] = c;
  return m;
}

constexpr int64_t kSec = 48000;

// ---- the channels of a PTX clip ---------------------------------------------------

// A track of mono and stereo clips one after another, at hard cuts (the
// automatic fades make crossfades of them) and in crossfades of odd and
// even lengths: a stereo clip after a mono one, a mono clip between two
// stereo ones, a stereo clip crossfading into a mono one, two mono and two
// stereo clips in a row. Through PTX, each channel of a stereo clip plays
// where the clip plays, from the same place of its file, with the same
// fades; every clip is in sync with its file; the second trip gives the
// first one's session. (The right channel of a stereo clip after a mono
// clip used to start half a crossfade early, 240 samples before its left
// one, against its file.)
TEST(PtxChannels, EveryChannelOfAClipPlaysWhereTheClipPlays) {
  ASSERT_TRUE(Media::get().ok()) << "sox is needed to make the media";
  TempDir dir;
  const int64_t s = kSec;
  const std::vector<ListTrack> tracks = {
      {"Mix",
       {{1, 10 * s, 15 * s, 70 * s, 0, 0, "stereo after mono 0"},
        {0, 5 * s, 10 * s, 5 * s, 0, 0, "mono 0"},
        {0, 15 * s, 18 * s, 15 * s, 0, 0, "mono 1"},
        {1, 18 * s, 22 * s, 20 * s, 0, 0, "stereo after mono 1"},
        {1, 24 * s, 28 * s, 30 * s, 0, 9600, "stereo into mono"},
        {0, 28 * s - 9600, 30 * s, 40 * s, 9600, 4801, "mono between"},
        {1, 30 * s - 4801, 34 * s, 40 * s, 4801, 0, "stereo after an odd crossfade"},
        {0, 36 * s, 38 * s, 50 * s, 0, 0, "mono 2"},
        {0, 38 * s, 40 * s, 52 * s, 0, 0, "mono 3"},
        {1, 40 * s, 43 * s, 60 * s, 0, 0, "stereo 1"},
        {1, 43 * s, 46 * s, 70 * s, 0, 0, "stereo 2"}}}};
  // In time order, as the editor lists them.
  std::vector<ListTrack> listed = tracks;
  std::swap(listed[0].clips[0], listed[0].clips[1]);
  const std::string src = dir.write("mix.edl", samplitude_list(48000, {Media::get().mono(48000), Media::get().stereo(48000)}, listed));
  const Trip first = trip("samplitude", src, kPtx, dir.file("trip1"));
  ASSERT_FALSE(first.clips.empty());
  const std::map<std::string, ListClip> given = by_name(tracks);
  std::map<std::string, std::vector<const Clip*>> channels;
  for (const Clip& c : first.clips) {
    const auto it = given.find(c.name);
    ASSERT_NE(it, given.end()) << text(c) << all(first.clips);
    EXPECT_EQ(c.in - c.src, it->second.in - it->second.src) << text(c) << " plays its file from another place";
    if (it->second.file == 1) channels[c.name].push_back(&c);
  }
  for (const auto& [name, pair] : channels) {
    ASSERT_EQ(pair.size(), 2u) << name << all(first.clips);
    const Clip& l = *pair[0];
    const Clip& r = *pair[1];
    EXPECT_EQ(l.channel + r.channel, 3) << text(l) << ", " << text(r);
    EXPECT_EQ(r.in, l.in) << text(l) << ", " << text(r);
    EXPECT_EQ(r.out, l.out) << text(l) << ", " << text(r);
    EXPECT_EQ(r.src, l.src) << text(l) << ", " << text(r);
    EXPECT_EQ(r.fadein, l.fadein) << text(l) << ", " << text(r);
    EXPECT_EQ(r.fadeout, l.fadeout) << text(l) << ", " << text(r);
  }
  EXPECT_EQ(channels.size(), 6u);
  const Trip second = trip("ptx", first.file, kPtx, dir.file("trip2"));
  expect_same_records(first, second, "PTX trip 2");
}

// ---- a clip inside a longer one -------------------------------------------------

// A long clip from 1 to 15 s with a fade-out of 1 s and a short clip from
// 5 to 8 s inside it with a fade-in of 0.48 s (12 frames): through each
// writer of one clip at a time the short clip keeps its fade-in; the long
// one's head ends where that fade-in ends and its tail keeps the fade-out
// at its end. Beside it the same without the short clip's fade-in: the
// crossfade into the short clip is the automatic one, never the long
// clip's fade-out. (The short clip used to get the long clip's 1 s
// fade-out as its fade-in, and the head played on 0.52 s under it.)
TEST(InnerClip, KeepsItsOwnFadeIn) {
  ASSERT_TRUE(Media::get().ok()) << "sox is needed to make the media";
  const int64_t s = kSec;
  const int32_t fadein = 23040;
  const std::vector<ListTrack> tracks = {
      {"Faded", {{0, 1 * s, 15 * s, 1 * s, 0, 48000, "long"}, {1, 5 * s, 8 * s, 20 * s, fadein, 0, "short"}}},
      {"Cut", {{0, 1 * s, 15 * s, 1 * s, 0, 48000, "long 2"}, {1, 5 * s, 8 * s, 20 * s, 0, 0, "short 2"}}}};
  for (const Writer* w : {&kPtx, &kPt5, &kCmx, &kSamplitude17, &kSamplitude15}) {
    SCOPED_TRACE(w->id);
    TempDir dir;
    const std::string src =
        dir.write("inner.edl", samplitude_list(48000, {Media::get().mono(48000), Media::get().other(48000)}, tracks));
    const Trip t = trip("samplitude", src, *w, dir.file("out"));
    int shorts = 0, ends = 0;
    for (const Clip& c : t.clips) {
      const bool faded = c.name == "short" || c.name == "long";
      const int64_t shown = faded ? 5 * s + fadein : 5 * s + 240;
      if (c.name == "short") {
        ++shorts;
        EXPECT_EQ(c.fadein, fadein) << text(c) << all(t.clips);
      }
      if (c.name == "short 2") {
        ++shorts;
        EXPECT_LE(c.fadein, 480) << text(c) << all(t.clips);
      }
      if (c.name == "long" || c.name == "long 2") {
        // The head crossfades into the short clip within its fade-in.
        EXPECT_FALSE(c.out > shown && c.out < 8 * s) << text(c) << " plays on under the short clip" << all(t.clips);
        if (c.out == 15 * s) {
          ++ends;
          EXPECT_EQ(c.fadeout, 48000) << text(c) << all(t.clips);
        }
      }
    }
    EXPECT_EQ(shorts, 2) << all(t.clips);
    EXPECT_EQ(ends, 2) << all(t.clips);
  }
}

// ---- automatic crossfades at 44.1 kHz -------------------------------------------

// Hard cuts between clips with handles at 44.1 kHz, where the automatic
// fade of 10 ms is 441 samples, an odd length: each becomes a crossfade
// lying whole in the overlap of its two clips. The second trip through
// Samplitude 1.7 and 1.5, Pro Tools 5, PTX and AES31 gives the first one's
// session in every field, and the AES31 list writes each crossfade as an
// (Xfade) line. (The crossfades used to be 441 samples over an overlap of
// 440: the second trip made them 440, and AES31 wrote no (Xfade).)
TEST(AutomaticCrossfades, AtAnOddLengthAreSteadyFromTheFirstTrip) {
  ASSERT_TRUE(Media::get().ok()) << "sox is needed to make the media";
  const int64_t s = 44100;
  const std::vector<ListTrack> tracks = {
      {"Cuts",
       {{0, 1 * s, 3 * s, 10 * s, 0, 0, "a"},
        {1, 3 * s, 5 * s, 20 * s, 0, 0, "b"},
        {0, 5 * s, 7 * s, 30 * s, 0, 0, "c"},
        {1, 7 * s, 8 * s + 333, 40 * s, 0, 0, "d"}}},
      {"More",
       {{1, 2 * s + 17, 4 * s, 11 * s, 0, 0, "e"},
        {0, 4 * s, 6 * s + 1, 21 * s, 0, 0, "f"},
        {1, 6 * s + 1, 9 * s, 31 * s, 0, 0, "g"}}}};
  for (const Writer* w : {&kSamplitude17, &kSamplitude15, &kPt5, &kPtx, &kAes31}) {
    SCOPED_TRACE(w->id);
    TempDir dir;
    const std::string src =
        dir.write("cuts.edl", samplitude_list(44100, {Media::get().mono(44100), Media::get().other(44100)}, tracks));
    const Trip first = trip("samplitude", src, *w, dir.file("trip1"));
    ASSERT_FALSE(first.clips.empty());
    // Each cut a crossfade of 441 samples as long as the overlap.
    int crossfades = 0;
    for (std::size_t i = 0; i + 1 < first.clips.size(); ++i) {
      const Clip& a = first.clips[i];
      const Clip& b = first.clips[i + 1];
      if (a.track != b.track || b.in >= a.out) continue;
      ++crossfades;
      EXPECT_EQ(a.fadeout, 441) << text(a) << all(first.clips);
      EXPECT_EQ(b.fadein, 441) << text(b) << all(first.clips);
      EXPECT_EQ(a.out - b.in, 441) << text(a) << ", " << text(b);
    }
    EXPECT_EQ(crossfades, 5) << all(first.clips);
    if (std::string(w->format) == "aes31") {
      EXPECT_EQ(COUNT_IN(testing_support::ReadFile(first.file), "(Xfade)"), 5);
    }
    const Trip second = trip(w->format, first.file, *w, dir.file("trip2"));
    expect_same_records(first, second, std::string(w->id) + " trip 2");
  }
}

// ---- the fades of a Pro Tools session ---------------------------------------------

// Fades of odd and even lengths at 44.1 and 48 kHz through PTX and Pro
// Tools 5 come back as they were given: fade-ins and fade-outs alone and
// together, crossfades as long as their overlap, a clip whose fades fill
// it (its fade-out gives way by a sample: a clip's fades together stay
// shorter than the clip, and its fade-in stays as given) and a fade-in
// that reaches the crossfade out of its clip (a PTX playlist keeps it; a
// Pro Tools 5 region keeps a sample between the two). (Those fade-ins came
// back a sample short from both.)
TEST(ProToolsFades, ComeBackAsGiven) {
  ASSERT_TRUE(Media::get().ok()) << "sox is needed to make the media";
  struct Shape {
    ListClip clip;
    int32_t fadein_pt5, fadeout;  // fade-in from Pro Tools 5, fade-out from both, where not as given
  };
  for (const int rate : {44100, 48000}) {
    const int64_t s = rate;
    const std::vector<Shape> shapes = {
        {{0, 1 * s, 2 * s, 1 * s, 1001, 0, "in odd"}, 1001, 0},
        {{0, 3 * s, 4 * s, 3 * s, 1000, 0, "in even"}, 1000, 0},
        {{0, 5 * s, 6 * s, 5 * s, 0, 1001, "out odd"}, 0, 1001},
        {{0, 7 * s, 8 * s, 7 * s, 2205, 1002, "both"}, 2205, 1002},
        {{0, 9 * s, 10 * s, 9 * s, 0, 777, "crossfade odd"}, 0, 777},
        {{1, 10 * s - 777, 11 * s, 20 * s, 777, 0, "after odd"}, 777, 0},
        {{0, 12 * s, 13 * s, 12 * s, 0, 778, "crossfade even"}, 0, 778},
        {{1, 13 * s - 778, 14 * s, 30 * s, 778, 501, "after even"}, 778, 501},
        {{0, 16 * s, 16 * s + 2001, 16 * s, 1000, 1001, "filled"}, 1000, 1000},
        {{0, 18 * s, 18 * s + 6001, 18 * s, 3001, 0, "reaching"}, 3000, 3000},
        {{1, 18 * s + 3001, 19 * s, 40 * s, 3000, 0, "after reaching"}, 3000, 0},
    };
    std::vector<ListTrack> tracks = {{"Fades", {}}};
    for (const Shape& k : shapes) tracks[0].clips.push_back(k.clip);
    for (const Writer* w : {&kPtx, &kPt5}) {
      SCOPED_TRACE(std::string(w->id) + " at " + std::to_string(rate));
      TempDir dir;
      const std::string src =
          dir.write("fades.edl", samplitude_list(rate, {Media::get().mono(rate), Media::get().other(rate)}, tracks));
      const Trip t = trip("samplitude", src, *w, dir.file("out"));
      std::map<std::string, const Clip*> back;
      for (const Clip& c : t.clips) back[c.name] = &c;
      for (const Shape& k : shapes) {
        const auto it = back.find(k.clip.name);
        ASSERT_NE(it, back.end()) << k.clip.name << all(t.clips);
        const Clip& c = *it->second;
        if (k.clip.fadein > 0) {
          EXPECT_EQ(c.fadein, w == &kPt5 ? k.fadein_pt5 : k.clip.fadein) << text(c);
        }
        if (k.clip.fadeout > 0) {
          EXPECT_EQ(c.fadeout, k.fadeout) << text(c);
        }
        EXPECT_EQ(c.in - c.src, k.clip.in - k.clip.src) << text(c);
      }
    }
  }
}

}  // namespace
