// What a PTX save holds in its fixed forms, read back by this program and
// by a reader that takes the file entries by their type code: markers
// whose names are longer than a marker record holds (the MARKER region
// track of "Marker to clip" holds them whole), and the file entries of
// sound files of every kind, online and offline. The sources are AES31
// lists with media made by sox and ffmpeg, saved with the default options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "adl_text.h"
#include "support/media_tools.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using testing_support::Adl;
using testing_support::DUMP_FIELD;
using testing_support::dump;
using testing_support::DumpRun;
using testing_support::LINES_OF;
using testing_support::TempDir;

namespace {

// The one file of that name under folder (a save with a media step writes
// into a project folder of its own); empty when there is none or more.
std::string written(const std::string& folder, const std::string& name) {
  std::vector<std::string> all;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file() && e.path().filename() == name) all.push_back(e.path().string());
  return all.size() == 1 ? all.front() : std::string();
}

// The file that a save of the loaded list (format, file) as PTX wrote into
// folder, with the dump of that run.
std::string save_ptx(const std::string& format, const std::string& file, const std::string& folder,
                     DumpRun& run, const std::vector<std::string>& more = {}) {
  fs::create_directories(folder);
  std::vector<std::string> args = {format, file, "--answer", "yes", "--fixed-clock", "--save", "ptx",
                                   folder + "/s.ptx"};
  args.insert(args.end(), more.begin(), more.end());
  run = dump(args);
  if (run.status != 0) return std::string();
  return written(folder, "s.ptx");
}

std::string seconds_tc(int s) {
  char tc[32];
  std::snprintf(tc, sizeof tc, "00.00.%02d.00/0000", s);
  return tc;
}

// ---- long marker names ---------------------------------------------------------------

struct Mark {
  std::string position, name, length, typ;
  bool operator<(const Mark& o) const {
    return std::tie(position, name, length, typ) < std::tie(o.position, o.name, o.length, o.typ);
  }
  bool operator==(const Mark& o) const = default;
};

void PrintTo(const Mark& m, std::ostream* os) {
  *os << m.position << " \"" << m.name << "\" " << m.length << " " << m.typ;
}

std::vector<Mark> marks(const DumpRun& r) {
  std::vector<Mark> v;
  for (const std::string& l : LINES_OF(r.out, "marker"))
    v.push_back({DUMP_FIELD(l, "POSITION"), DUMP_FIELD(l, "NAME"), DUMP_FIELD(l, "LENGTH"), DUMP_FIELD(l, "TYP")});
  std::sort(v.begin(), v.end());
  return v;
}

// The tracks named as the region tracks of markers and scenes.
int region_tracks(const DumpRun& r) {
  int n = 0;
  for (const std::string& t : LINES_OF(r.out, "track")) {
    const std::string name = DUMP_FIELD(t, "NAME");
    n += name == "MARKER" || name == "SCENES" || name.rfind("A# ", 0) == 0;
  }
  return n;
}

// A marker record keeps 31 bytes of a name. Markers of longer names, two
// pairs of them equal in those bytes (one pair at one place), names cut
// inside a two- and a three-byte character, a Latin-1 name, and a name of
// 31 bytes that a longer one at its place begins with: out through PTX and
// back twice, each marker comes back once, with its whole name, in its
// place, and the second trip gives the first trip's markers field by
// field. (A marker whose name was cut came back twice: once cut from the
// marker list, once whole from its region clip.)
TEST(PtxMarkerNames, LongNamesComeBackOnceAndWholeTripAfterTrip) {
  TempDir dir;
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "1", dir.file("fx.wav"), "synth", "20",
                                    "sine", "500"}))
      << "sox is needed";
  const std::string ascii30(30, 'a');
  const std::string exact31 = "Reel 2 - Scene 20 - the window ";
  ASSERT_EQ(exact31.size(), 31u);
  const std::vector<std::pair<int, std::string>> markers = {
      {1, "Start"},
      {2, "Reel 1 - Scene 12 - exterior night, take 4"},
      {3, "Reel 1 - Scene 14 - interior day, the door A"},
      {3, "Reel 1 - Scene 14 - interior day, the door B"},
      {5, "Reel 1 - Scene 14 - interior day, the door C"},
      {6, ascii30 + "\xC3\xA4" + " and more"},                    // byte 31 inside "ä"
      {7, std::string(29, 'b') + "\xE2\x82\xAC" + " per take"},  // bytes 30 and 31 inside the euro sign
      {8, exact31},
      {8, exact31 + "view from the street"},
      {9, "Short"},
      {10, std::string(30, 'c') + "\xE9\xB0" + " room"},  // Latin-1: byte 31 is a character
  };
  Adl a;
  a.bit_depth = "24";
  a.tracks = {"Dialog"};
  a.sources = {Adl::source(1, "URL:file://localhost" + dir.file("fx.wav"))};
  a.events = {Adl::event(1, 1, "1", "00.00.00.00/0000", "00.00.00.00/0000", "00.00.10.00/0000")};
  for (const auto& [at, name] : markers) a.markers.push_back(seconds_tc(at) + "          \"" + name + "\"");
  const std::string list = dir.write("list.adl", a.text());

  const DumpRun source = dump({"aes31", list, "--answer", "yes"});
  ASSERT_EQ(source.status, 0) << source.err;
  const std::vector<Mark> want = marks(source);
  ASSERT_EQ(want.size(), markers.size()) << source.out;
  for (const auto& [at, name] : markers)
    EXPECT_NE(std::find_if(want.begin(), want.end(), [&](const Mark& m) { return m.name == name; }), want.end())
        << "the source list gives \"" << name << "\"\n"
        << source.out;

  std::string format = "aes31", file = list;
  std::vector<std::string> trip_lines;
  for (int trip = 1; trip <= 2; ++trip) {
    SCOPED_TRACE("trip " + std::to_string(trip));
    DumpRun save;
    file = save_ptx(format, file, dir.file("trip" + std::to_string(trip)), save);
    ASSERT_FALSE(file.empty()) << save.err;
    format = "ptx";
    const DumpRun back = dump({"ptx", file, "--answer", "yes"});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(marks(back), want) << back.out;
    EXPECT_EQ(region_tracks(back), 0) << back.out;
    std::string lines;
    for (const std::string& l : LINES_OF(back.out, "marker")) lines += l + "\n";
    trip_lines.push_back(lines);
  }
  EXPECT_EQ(trip_lines[1], trip_lines[0]);
}

// ---- file entries and their type codes -----------------------------------------------

// The type codes a reader that takes the entries of a PTX file list by
// their code knows as sound files: WAVE, AIFF and MXF, stored reversed.
bool sound_code(const std::string& code) { return code == "EVAW" || code == "FFIA" || code == "fFXM"; }

// A sound clip as a dump gives it: its place against its file (position
// minus source in) and the span it plays.
struct Placed {
  int64_t sync = 0, playin = 0, playout = 0;
};

// The sound clips of a dump by the name of their file (one clip each).
std::map<std::string, Placed> placed(const DumpRun& r) {
  std::map<std::string, Placed> v;
  for (const std::string& l : LINES_OF(r.out, "clip")) {
    const int64_t playin = std::stoll(DUMP_FIELD(l, "PLAYIN")), recin = std::stoll(DUMP_FIELD(l, "RECIN"));
    v[fs::path(DUMP_FIELD(l, "PFAD")).filename().string()] = {playin - recin, playin,
                                                              std::stoll(DUMP_FIELD(l, "PLAYOUT"))};
  }
  return v;
}

// Sound files of every kind, each played by a clip of its own: a WAV, an
// RF64, an AIFF, a WAV without extension and a QuickTime picture file with
// sound, all there, and offline a WAV, a file without extension, an AIFF,
// an MXF and a QuickTime file. Every file entry of the saved file carries
// the code of what its file is (by its name where it is missing), so that
// a reader that takes the entries by code and pairs the k-th of them with
// the k-th file description finds every file, each with its own
// description, and this program reads every clip back in its place. (The
// entries of files without ".wav" or ".mxf" at the end of their names
// carried four zero bytes: such a reader passed over them and took each
// later description for the file before.)
TEST(PtxFileEntries, EverySoundFileCarriesItsTypeCode) {
  TempDir dir;
  const auto tone = [&](const std::string& name, const std::vector<std::string>& type) {
    std::vector<std::string> args = {"-n", "-r", "48000", "-b", "24", "-c", "1"};
    args.insert(args.end(), type.begin(), type.end());
    args.insert(args.end(), {dir.file(name), "synth", "12", "sine", "440"});
    return testing_support::sox(args);
  };
  ASSERT_TRUE(tone("dlg.wav", {}) && tone("fx.aif", {}) && tone("take7", {"-t", "wav"})) << "sox is needed";
  ASSERT_TRUE(testing_support::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=300:sample_rate=48000:duration=12",
                                       "-c:a", "pcm_s24le", "-rf64", "always", dir.file("long.wav")}))
      << "ffmpeg is needed";
  ASSERT_TRUE(testing_support::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=12", "-f", "lavfi",
                                       "-i", "sine=frequency=600:sample_rate=48000:duration=12", "-c:v", "mpeg4",
                                       "-c:a", "pcm_s16le", "-shortest", dir.file("picture.mov")}))
      << "ffmpeg is needed";
  struct File {
    std::string name;
    std::string code;  // of its entry
  };
  const std::vector<File> files = {
      {"dlg.wav", "EVAW"},     {"long.wav", "EVAW"},       {"fx.aif", "FFIA"},     {"take7", "EVAW"},
      {"picture.mov", "EVAW"}, {"missing.wav", "EVAW"},    {"missing_take", "EVAW"}, {"gone.AIFF", "FFIA"},
      {"gone.mxf", "fFXM"},    {"gone_picture.mov", "EVAW"},
  };
  Adl a;
  a.bit_depth = "24";
  a.tracks = {"A", "B"};
  for (std::size_t i = 0; i < files.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    a.sources.push_back(Adl::source(n, "URL:file://localhost" + dir.file(files[i].name)));
    // One second each, from a source in of its own, on both tracks in turn.
    a.events.push_back(Adl::event(n, n, std::to_string(1 + i % 2), seconds_tc(1 + static_cast<int>(i % 5)),
                                  seconds_tc(n), seconds_tc(n + 1)));
  }
  const std::string list = dir.write("list.adl", a.text());
  const DumpRun source = dump({"aes31", list, "--answer", "yes"});
  ASSERT_EQ(source.status, 0) << source.err;
  const std::map<std::string, Placed> want = placed(source);
  ASSERT_EQ(want.size(), files.size()) << source.out;

  // The default options leave the clips of offline files out; here they
  // go into the file with the others.
  DumpRun save;
  const std::string ptx =
      save_ptx("aes31", list, dir.file("out"), save, {"--set", "EXPORT_ONLY_USED_FILES=0", "--chunks"});
  ASSERT_FALSE(ptx.empty()) << save.err;

  // The audio file list as written: the table's file entries with their
  // codes, then one description per file.
  std::map<std::string, std::string> code_of;
  std::vector<int> keyed;  // the table indexes of the entries a keyed reader takes, in order
  for (const std::string& l : LINES_OF(save.out, "listentry")) {
    if (DUMP_FIELD(l, "LIST") != "1004" || DUMP_FIELD(l, "KIND") != "2") continue;
    const std::string code = DUMP_FIELD(l, "CODE");
    code_of[DUMP_FIELD(l, "NAME")] = code;
    if (sound_code(code)) keyed.push_back(std::stoi(DUMP_FIELD(l, "INDEX")));
  }
  for (const File& f : files) EXPECT_EQ(code_of[f.name], f.code) << f.name << "\n" << save.out;
  std::vector<int> described;
  for (const std::string& l : LINES_OF(save.out, "fileentry"))
    if (DUMP_FIELD(l, "LIST") == "1004") described.push_back(std::stoi(DUMP_FIELD(l, "TABLEINDEX")));
  const std::vector<std::string> list_line = LINES_OF(save.out, "filelist");
  ASSERT_FALSE(list_line.empty()) << save.out;
  EXPECT_EQ(DUMP_FIELD(list_line.front(), "FILES"), std::to_string(described.size()));
  // The k-th keyed entry is the file of the k-th description: as many of
  // one as of the other, pair by pair the same table entry.
  EXPECT_EQ(keyed, described) << save.out;
  EXPECT_EQ(code_of.size(), files.size()) << save.out;

  // Every clip back on its file in sync, playing at least what it played
  // (the automatic fades lengthen clips into their handles).
  const DumpRun back = dump({"ptx", ptx, "--answer", "yes"});
  ASSERT_EQ(back.status, 0) << back.err;
  const std::map<std::string, Placed> got = placed(back);
  EXPECT_EQ(got.size(), want.size()) << back.out;
  for (const auto& [name, w] : want) {
    SCOPED_TRACE(name);
    const auto it = got.find(name);
    ASSERT_NE(it, got.end()) << back.out;
    EXPECT_EQ(it->second.sync, w.sync);
    EXPECT_LE(it->second.playin, w.playin);
    EXPECT_GE(it->second.playout, w.playout);
  }
}

}  // namespace
