// A save leaves the session as it was loaded, trips out and back with the
// program's default options are stable, and a doubled edit that "edit
// clear" drops is told. The sources are the AES31 lists and the Nuendo XML
// archive of the translation fixtures (a stereo and a six-channel file
// among their media, tracks of one name, markers in all, two of them at
// one place), with media made by sox; every run starts from the option
// defaults ("Marker to clip", auto fades, "save scenes", "edit clear" on)
// and answers Yes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/media_tools.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using testing_support::COUNT_IN;
using testing_support::DUMP_FIELD;
using testing_support::dump;
using testing_support::DumpRun;
using testing_support::LINES_OF;
using testing_support::TempDir;

namespace {

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void replace_all(std::string& text, const std::string& what, const std::string& with) {
  if (what.empty()) return;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + with.size()))
    text.replace(p, what.size(), with);
}

// The one file of that name under folder (a save with an audio step
// writes into a project folder of its own), empty when there is none or
// more than one.
std::string written(const std::string& folder, const std::string& name) {
  std::vector<std::string> all;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file() && e.path().filename() == name) all.push_back(e.path().string());
  return all.size() == 1 ? all.front() : std::string();
}

const char* const kLatin1Name = "caf\xe9";
const char* const kUtf8Name = "Szene_\xc3\xbc";

// The media of the fixtures, made once.
class Media {
 public:
  static Media& get() {
    static Media m;
    return m;
  }
  bool ok() const { return ok_; }
  // A media file's path.
  std::string path(const std::string& name) const { return media_ + "/" + name; }
  // A copy of the fixture in a folder of its own under into, its
  // placeholders filled (extra is put before the text's last line).
  std::string source(const std::string& fixture, const std::string& into, const std::string& before = "",
                     const std::string& insert = "") const {
    std::string text = read(std::string(QV_TRANSLATION_FIXTURES) + "/" + fixture);
    replace_all(text, "@MEDIA@", media_);
    replace_all(text, "@LATIN1@", "\xe9");
    replace_all(text, "@UTF8@", "\xc3\xbc");
    if (!before.empty()) {
      const std::size_t at = text.rfind(before);
      if (at != std::string::npos) text.insert(at, insert);
    }
    fs::create_directories(into);
    const std::string path = into + "/" + fixture;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

 private:
  Media() {
    media_ = dir_.path() + "/media";
    fs::create_directories(media_);
    auto tone = [this](const std::string& name, int channels, int seconds) {
      return testing_support::sox({"-n", "-r", "48000", "-c", std::to_string(channels), "-b", "24",
                                   media_ + "/" + name + ".wav", "synth", std::to_string(seconds), "sine", "440"});
    };
    ok_ = tone("dlg.take.1", 1, 8) && tone("mus_st", 2, 6) && tone("poly6", 6, 5) && tone(kLatin1Name, 1, 8) &&
          tone(kUtf8Name, 1, 8) &&
          testing_support::sox({"-n", "-r", "48000", "-c", "1", "-b", "24", media_ + "/fx.aif", "synth", "5", "sine", "880"});
  }
  TempDir dir_;
  std::string media_;
  bool ok_ = false;
};

struct Writer {
  const char* format;
  const char* ext;
};
const Writer kCmx{"cmx", ".edl"}, kAes31{"aes31", ".adl"}, kPtx{"ptx", ".ptx"}, kNuendo{"nuendo", ".xml"},
    kPt5{"pt5", ".pt5"};

std::vector<std::string> load_args(const std::string& format, const std::string& file) {
  return {format, file, "--answer", "yes", "--fixed-clock"};
}

// The session's records as the dump gives them (tracks, clips, files,
// markers, scenes), with the folders named.
std::string records(const DumpRun& r, const std::vector<std::pair<std::string, std::string>>& names = {}) {
  std::string text;
  for (const char* kind : {"track", "clip", "envelope", "file", "marker", "scene"})
    for (const std::string& l : LINES_OF(r.out, kind)) text += l + "\n";
  for (const auto& [what, with] : names) replace_all(text, what, with);
  return text;
}

// ---- a second save --------------------------------------------------------------------

struct Source {
  const char* format;
  const char* fixture;
};
const Source kAes31Source{"aes31", "aes31_stereo.adl"}, kNuendoSource{"nuendo", "nuendo_tracks.xml"},
    kCutsSource{"aes31", "aes31_cuts.adl"};

struct SavesCase {
  const char* name;
  Source source;
  std::vector<Writer> saves;  // in one run; the last is compared with a fresh run's one save
};

void PrintTo(const SavesCase& c, std::ostream* os) { *os << c.name; }

class SecondSave : public ::testing::TestWithParam<SavesCase> {};

// The last of several saves with "Split" in one run writes what the same
// save writes as the only one of a fresh run, and the session is the
// loaded one after them. (Each save used to insert the channel tracks of
// its split into the session: a second CMX list of a six-channel clip and
// a mono clip had 37 edits instead of 7.)
TEST_P(SecondSave, WritesWhatAFreshRunWrites) {
  const SavesCase& c = GetParam();
  ASSERT_TRUE(Media::get().ok()) << "sox is needed to make the media";
  TempDir dir;
  const std::string run_src = Media::get().source(c.source.fixture, dir.file("run"));
  const std::string fresh_src = Media::get().source(c.source.fixture, dir.file("fresh"));

  std::vector<std::string> args = load_args(c.source.format, run_src);
  args.insert(args.end(), {"--set", "SPLIT=1"});
  for (std::size_t i = 0; i < c.saves.size(); ++i) {
    fs::create_directories(dir.file("run/out" + std::to_string(i)));
    args.insert(args.end(), {"--save", c.saves[i].format,
                             dir.file("run/out" + std::to_string(i) + "/list" + std::to_string(i) + c.saves[i].ext)});
  }
  const DumpRun run = dump(args);
  ASSERT_EQ(run.status, 0) << run.err;
  const Writer& last = c.saves.back();
  const std::string name = "list" + std::to_string(c.saves.size() - 1) + last.ext;
  fs::create_directories(dir.file("fresh/out"));
  const DumpRun fresh = dump({c.source.format, fresh_src, "--answer", "yes", "--fixed-clock", "--set", "SPLIT=1",
                              "--save", last.format, dir.file("fresh/out/" + name)});
  ASSERT_EQ(fresh.status, 0) << fresh.err;

  // The session after the saves is the one the load gave.
  const DumpRun loaded = dump(load_args(c.source.format, run_src));
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  EXPECT_EQ(records(run), records(loaded));

  const std::string a = written(dir.file("run"), name), b = written(dir.file("fresh"), name);
  ASSERT_FALSE(a.empty()) << "the run's last save wrote no " << name;
  ASSERT_FALSE(b.empty()) << "the fresh run's save wrote no " << name;
  // Each names its own project folder and source; the rest is equal.
  const std::vector<std::pair<std::string, std::string>> names_a = {
      {fs::path(a).parent_path().string(), "<P>"}, {dir.file("run"), "<S>"}};
  const std::vector<std::pair<std::string, std::string>> names_b = {
      {fs::path(b).parent_path().string(), "<P>"}, {dir.file("fresh"), "<S>"}};
  if (std::string(last.format) == "ptx") {
    // A PTX file is scrambled with a key of its own: compared as loaded.
    const DumpRun back_a = dump({"ptx", a}), back_b = dump({"ptx", b});
    ASSERT_EQ(back_a.status, 0) << back_a.err;
    ASSERT_EQ(back_b.status, 0) << back_b.err;
    EXPECT_EQ(records(back_a, names_a), records(back_b, names_b));
  } else {
    std::string text_a = read(a), text_b = read(b);
    for (const auto& [what, with] : names_a) replace_all(text_a, what, with);
    for (const auto& [what, with] : names_b) replace_all(text_b, what, with);
    EXPECT_EQ(text_a, text_b);
  }
}

const SavesCase kSavesCases[] = {
    {"cmx_twice", kAes31Source, {kCmx, kCmx}},
    {"aes31_twice", kAes31Source, {kAes31, kAes31}},
    {"ptx_twice", kAes31Source, {kPtx, kPtx}},
    {"nuendo_twice", kAes31Source, {kNuendo, kNuendo}},
    {"cmx_three_times", kAes31Source, {kCmx, kCmx, kCmx}},
    {"ptx_then_aes31", kAes31Source, {kPtx, kAes31}},
    {"nuendo_then_cmx", kAes31Source, {kNuendo, kCmx}},
    {"aes31_ptx_nuendo", kAes31Source, {kAes31, kPtx, kNuendo}},
    {"nuendo_source_ptx_twice", kNuendoSource, {kPtx, kPtx}},
    {"nuendo_source_aes31_then_nuendo", kNuendoSource, {kAes31, kNuendo}},
};

INSTANTIATE_TEST_SUITE_P(Saves, SecondSave, ::testing::ValuesIn(kSavesCases),
                         [](const ::testing::TestParamInfo<SavesCase>& i) { return std::string(i.param.name); });

// ---- markers and scenes -----------------------------------------------------------------

// Markers of equal first letters, a marker twice at one place, and a
// marker track named "Scenes" of another program: all of them markers.
const char* const kMoreMarkers = R"(		<obj class="MMarkerTrackEvent" ID="800">
			<obj class="MListNode" name="Node" ID="801">
				<string name="Name" value="Scenes" wide="true"/>
				<list name="Events" type="obj">
					<obj class="MMarkerEvent" ID="802">
						<float name="Start" value="6"/>
						<string name="Name" value="Chapter 2" wide="true"/>
					</obj>
					<obj class="MMarkerEvent" ID="803">
						<float name="Start" value="6.5"/>
						<string name="Name" value="Chapter 3" wide="true"/>
					</obj>
					<obj class="MMarkerEvent" ID="804">
						<float name="Start" value="7"/>
						<string name="Name" value="Chapter 4" wide="true"/>
					</obj>
					<obj class="MMarkerEvent" ID="805">
						<float name="Start" value="5.4"/>
						<string name="Name" value="Door" wide="true"/>
					</obj>
				</list>
			</obj>
		</obj>
)";

struct Mark {
  int64_t at;
  std::string name;
  bool operator<(const Mark& o) const { return std::tie(at, name) < std::tie(o.at, o.name); }
};

std::set<Mark> markers_of(const DumpRun& r) {
  std::set<Mark> s;
  for (const std::string& l : LINES_OF(r.out, "marker")) s.insert({std::stoll(DUMP_FIELD(l, "POSITION")), DUMP_FIELD(l, "NAME")});
  return s;
}

// Every marker of the source comes back through each writer that carries
// markers (a Pro Tools 5 marker up to 64 samples off), whatever its name
// and track; the scenes the PTX and Nuendo XML saves write do not replace
// them, and none reads back as an audio track.
TEST(Markers, EveryMarkerIsKeptThroughEveryWriter) {
  ASSERT_TRUE(Media::get().ok()) << "sox is needed to make the media";
  TempDir dir;
  const std::string src = Media::get().source("nuendo_tracks.xml", dir.file("src"), "\t</list>\n</tracklist>", kMoreMarkers);
  const DumpRun loaded = dump(load_args("nuendo", src));
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  const std::set<Mark> want = markers_of(loaded);
  ASSERT_EQ(want.size(), 6u) << "Start, Loop, Door, Chapter 2/3/4 (the second Door at the same place is the same)\n"
                             << loaded.out;
  EXPECT_EQ(LINES_OF(loaded.out, "scene").size(), 0u) << "another program's \"Scenes\" track holds markers";
  for (const Writer& w : {kPtx, kNuendo, kAes31, kPt5}) {
    SCOPED_TRACE(w.format);
    const std::string out = dir.file(std::string("out_") + w.format + "/m" + w.ext);
    fs::create_directories(fs::path(out).parent_path());
    const DumpRun save = dump({"nuendo", src, "--answer", "yes", "--save", w.format, out});
    ASSERT_EQ(save.status, 0) << save.err;
    const std::string file = written(dir.file(std::string("out_") + w.format), "m" + std::string(w.ext));
    ASSERT_FALSE(file.empty());
    const DumpRun back = dump(load_args(w.format, file));
    ASSERT_EQ(back.status, 0) << back.err;
    const std::set<Mark> got = markers_of(back);
    const int64_t moved = std::string(w.format) == "pt5" ? 64 : 0;
    for (const Mark& m : want) {
      bool found = false;
      for (const Mark& g : got) found = found || (g.name == m.name && std::llabs(g.at - m.at) <= moved);
      EXPECT_TRUE(found) << "marker \"" << m.name << "\" at " << m.at << " lost\n" << back.out;
    }
    int region_tracks = 0;
    for (const std::string& t : LINES_OF(back.out, "track")) {
      const std::string n = DUMP_FIELD(t, "NAME");
      region_tracks += n.rfind("MARKER", 0) == 0 || n.rfind("SCENES", 0) == 0 || n.rfind("A# ", 0) == 0;
    }
    EXPECT_EQ(region_tracks, 0) << "a region track read back as an audio track\n" << back.out;
    if (std::string(w.format) == "ptx") {
      // "Chapter 2/3/4" make one scene "Chap" by the scene rule: said once.
      EXPECT_EQ(COUNT_IN(save.out, "merged into scenes"), 1) << save.out;
    }
  }
}

// ---- edit clear -------------------------------------------------------------------------

// The AES31 list with "line 1" twice, as a picture editor's list gives an
// edit laid twice; another copy of "theme" on its own track keeps the
// first.
const char* const kDoubledEdit = R"(      (Entry)  6  (Cut)  I  1  1  1  00.00.01.00/0000  00.00.01.00/0000  00.00.03.00/0000  _
         (Rem)  NAME  "line 1 again"
)";

// Every writer that drops a doubled edit with "edit clear" (on by
// default) says so once in the log, and the list it wrote holds the edit
// once, whole.
TEST(EditClear, EveryWriterTellsTheEditItDropsOnce) {
  ASSERT_TRUE(Media::get().ok()) << "sox is needed to make the media";
  TempDir dir;
  const std::string src =
      Media::get().source("aes31_stereo.adl", dir.file("src"), "   </EVENT_LIST>", kDoubledEdit);
  const Writer kSamplitude{"samplitude", ".edl"}, kOpenTl{"opentl", ".tl"};
  for (const Writer& w : {kAes31, kSamplitude, kOpenTl, kNuendo, kPt5, kPtx}) {
    SCOPED_TRACE(w.format);
    const std::string folder = dir.file(std::string("out_") + w.format);
    fs::create_directories(folder);
    const DumpRun save = dump({"aes31", src, "--answer", "yes", "--save", w.format, folder + "/e" + w.ext});
    ASSERT_EQ(save.status, 0) << save.err;
    EXPECT_EQ(COUNT_IN(save.out, "Saving: Edit cleared: "), 1) << save.out;
    EXPECT_EQ(COUNT_IN(save.out, "Saving: Edit cleared: 1 " + Media::get().path("dlg.take.1.wav") + " 00:00:01:00"), 1);
    const std::string file = written(folder, "e" + std::string(w.ext));
    ASSERT_FALSE(file.empty());
    const DumpRun back = dump(load_args(w.format, file));
    ASSERT_EQ(back.status, 0) << back.err;
    int copies = 0;
    for (const std::string& l : LINES_OF(back.out, "clip"))
      copies += DUMP_FIELD(l, "PFAD").find("dlg.take.1") != std::string::npos;
    EXPECT_EQ(copies, 1) << back.out;
  }
}

// ---- four trips -------------------------------------------------------------------------

struct TripCase {
  const char* name;
  Source source;
  Writer writer;
};
void PrintTo(const TripCase& c, std::ostream* os) { *os << c.name; }

class FourTrips : public ::testing::TestWithParam<TripCase> {};

// Out and back four times through one writer with the default options:
// every trip gives the first trip's session record by record, every field
// of the tracks (names included), clips, envelopes, files, markers (in
// their order) and scenes. (The MARKER track of "Marker to clip" and the
// SCENES track used to read back as audio tracks and grow with every trip;
// an AES31 trip added the further channel tracks of every multichannel
// clip once more; a PTX trip renamed tracks of one name again and made
// more of them; markers at one place swapped places and scenes with them.)
TEST_P(FourTrips, GiveTheFirstTripsSession) {
  const TripCase& c = GetParam();
  ASSERT_TRUE(Media::get().ok()) << "sox is needed to make the media";
  TempDir dir;
  std::string format = c.source.format, file = Media::get().source(c.source.fixture, dir.file("src"));
  std::vector<std::string> trips;
  for (int trip = 1; trip <= 4; ++trip) {
    const std::string folder = dir.file("trip" + std::to_string(trip));
    fs::create_directories(folder);
    const std::string name = "t" + std::to_string(trip) + c.writer.ext;
    const DumpRun save = dump({format, file, "--answer", "yes", "--save", c.writer.format, folder + "/" + name});
    ASSERT_EQ(save.status, 0) << save.err;
    file = written(folder, name);
    ASSERT_FALSE(file.empty());
    format = c.writer.format;
    const DumpRun back = dump(load_args(format, file));
    ASSERT_EQ(back.status, 0) << back.err;
    // A written file names the folder it was written to. A clip's number
    // in a PTX file's clip-gain list is the file's own cross-reference: the
    // channels of a multichannel clip share one entry as written, and have
    // one each once read back as channel tracks.
    std::string text = records(back, {{fs::path(file).parent_path().string(), "<T>"}, {folder, "<T>"}});
    for (std::size_t p = text.find(" ENVELOPEID="); p != std::string::npos; p = text.find(" ENVELOPEID=", p))
      text.erase(p, text.find(' ', p + 1) - p);
    trips.push_back(text);
    std::printf("TRIP %s %d tracks=%zu clips=%zu markers=%zu scenes=%zu\n", c.name, trip,
                LINES_OF(back.out, "track").size(), LINES_OF(back.out, "clip").size(),
                LINES_OF(back.out, "marker").size(), LINES_OF(back.out, "scene").size());
  }
  for (std::size_t i = 1; i < trips.size(); ++i) EXPECT_EQ(trips[i], trips[0]) << "trip " << i + 1;
}

const TripCase kTripCases[] = {
    {"aes31_to_aes31", kAes31Source, kAes31},
    {"aes31_to_ptx", kAes31Source, kPtx},
    {"nuendo_to_ptx", kNuendoSource, kPtx},
    {"nuendo_to_nuendo", kNuendoSource, kNuendo},
    {"aes31_to_pt5", kAes31Source, kPt5},
    // Stereo and six-channel clips on tracks of one name, markers at one
    // place.
    {"cuts_to_ptx", kCutsSource, kPtx},
    {"cuts_to_nuendo", kCutsSource, kNuendo},
    {"cuts_to_aes31", kCutsSource, kAes31},
};

INSTANTIATE_TEST_SUITE_P(DefaultOptions, FourTrips, ::testing::ValuesIn(kTripCases),
                         [](const ::testing::TestParamInfo<TripCase>& i) { return std::string(i.param.name); });

}  // namespace
