// Two camera files, each with picture and sound of a tone of its own, cut
// on a picture track, and the sound of each (or of the first only) on a
// sound track of its own, beside a dialogue file: a Vegas list loaded with the program's default
// options, saved through a writer, loaded back, and once more out and
// back. Every clip that comes back must name the file it named before:
// the path the clip carries, and the file record its number and kind find
// in the session (video files are numbered apart from sound files, so a
// number alone may name one of each, and a picture entry of the written
// list must not lead a clip to the other camera's file). A format without
// picture tracks writes each picture clip as a silent clip of the
// placeholder at its place ("set dummy audioclip to cut point"), never as
// a camera's sound. With the picture track taken out of the save, only the
// sound clips go, still each on its own camera file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "support/media_tools.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"
#include "support/vegas_title.h"

using testing_support::DUMP_FIELD;
using testing_support::dump;
using testing_support::DumpRun;
using testing_support::LINES_OF;
using testing_support::TempDir;

namespace {

// One clip as a dump gives it: its kind, where it starts, the file its
// path names, and the file that its number finds among the file records of
// its kind ("" when none or more than one does).
struct Clip {
  std::string kind;
  int64_t start = 0;
  std::string file;
  std::string by_number;
  bool operator==(const Clip&) const = default;
  bool operator<(const Clip& o) const { return std::tie(kind, start, file) < std::tie(o.kind, o.start, o.file); }
};

std::string name_of(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// The file record a clip's number finds, as the saves find it: the only
// record of that number whatever its kind, else the one of the clip's kind
// (of kind "VIDEO" for a picture clip, of another kind for a sound clip);
// "" when none or more than one does.
std::string file_by_number(const std::string& out, const std::string& id, bool picture) {
  std::vector<std::string> all, of_kind;
  for (const std::string& f : LINES_OF(out, "file")) {
    if (DUMP_FIELD(f, "ID") != id) continue;
    all.push_back(name_of(DUMP_FIELD(f, "PFAD")));
    if ((DUMP_FIELD(f, "TYP") == "VIDEO") == picture) of_kind.push_back(all.back());
  }
  if (all.size() == 1) return all.front();
  return of_kind.size() == 1 ? of_kind.front() : "";
}

std::vector<Clip> clips_of(const std::string& out) {
  std::vector<Clip> v;
  for (const std::string& c : LINES_OF(out, "clip")) {
    const std::string kind = DUMP_FIELD(c, "TYP") == "VIDEO" ? "VIDEO" : "AUDIO";
    v.push_back({kind, std::stoll(DUMP_FIELD(c, "PLAYIN")), name_of(DUMP_FIELD(c, "PFAD")),
                 file_by_number(out, DUMP_FIELD(c, "DATEIID"), kind == "VIDEO")});
  }
  std::sort(v.begin(), v.end());
  return v;
}

std::string shown(const std::vector<Clip>& clips) {
  std::string s;
  for (const Clip& c : clips)
    s += "  " + c.kind + " at " + std::to_string(c.start) + ": " + c.file + " (by number: " + c.by_number + ")\n";
  return s;
}

struct Writer {
  const char* format;
  const char* ext;
  std::vector<std::string> sets;  // for the save and for the loads of its output
  bool pictures;                  // the format keeps picture clips
  // The format has no picture tracks, and "set dummy audioclip to cut
  // point" (on by default) has it write each picture clip as a clip of the
  // placeholder at its cut points.
  bool cut_points = false;
};

void PrintTo(const Writer& w, std::ostream* os) {
  *os << w.format;
  for (const std::string& s : w.sets) *os << " " << s;
}

// Rows of the Vegas list: track, start (ms), kind, file.
struct Row {
  int track;
  int start_ms;
  const char* kind;
  const char* file;
};

// The picture track cuts from cam_a to cam_b and back; the sound of each
// camera plays under its picture on a track of its own, the dialogue file
// between them. Without cam_b's sound, cam_b is a picture file only and
// cam_a a file of both kinds, listed for each.
struct List {
  const char* name;
  std::vector<Row> rows;
};
const List kLists[] = {
    {"both cameras' sound",
     {{0, 0, "VIDEO", "cam_a.mov"},
      {0, 2000, "VIDEO", "cam_b.mov"},
      {0, 4000, "VIDEO", "cam_a.mov"},
      {1, 0, "AUDIO", "cam_a.mov"},
      {1, 4000, "AUDIO", "cam_a.mov"},
      {2, 2000, "AUDIO", "cam_b.mov"},
      {3, 1000, "AUDIO", "dialog.wav"}}},
    {"cam_a's sound only",
     {{0, 0, "VIDEO", "cam_a.mov"},
      {0, 2000, "VIDEO", "cam_b.mov"},
      {0, 4000, "VIDEO", "cam_a.mov"},
      {1, 0, "AUDIO", "cam_a.mov"},
      {1, 4000, "AUDIO", "cam_a.mov"},
      {2, 2000, "AUDIO", "dialog.wav"}}},
};

class CameraSoundFiles : public ::testing::TestWithParam<Writer> {
 protected:
  void SetUp() override {
    // A tone per camera, so that a clip on the wrong camera file is heard.
    camera("cam_a.mov", "440");
    camera("cam_b.mov", "1000");
    ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "1", dir.file("dialog.wav"), "synth", "8",
                                      "sine", "300"}))
        << "sox is needed";
  }
  void camera(const std::string& name, const std::string& tone) {
    ASSERT_TRUE(testing_support::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=32x24:rate=25:duration=8", "-f", "lavfi",
                                         "-i", "sine=frequency=" + tone + ":sample_rate=48000:duration=8", "-ac", "2",
                                         "-c:v", "mpeg4", "-c:a", "pcm_s24le", "-shortest", dir.file(name)}))
        << "ffmpeg is needed";
  }
  std::string vegas_list(const List& list) {
    std::string text = std::string(testing_support::kVegasTitleRow) + "\r\n";
    int id = 0;
    for (const Row& r : list.rows) {
      text += std::to_string(++id) + "; " + std::to_string(r.track) + "; " + std::to_string(r.start_ms) +
              ".0000; 2000.0000; 1.0000; FALSE; FALSE; 0; FALSE; FALSE; " + r.kind + "; \"" + dir.file(r.file) +
              "\"; 0; " + std::to_string(r.start_ms) +
              ".0000; 2000.0000; 0.0000; 0.0000; 1.000000; 1; 0; 1; 0; 0; -1; 1; 1; 0.000000; FALSE; 0; 0\r\n";
    }
    return dir.write("cams.txt", text);
  }
  // A load of file in format, with the writer's options, saved to out
  // when out is given (the tracks of unselected left out of the save).
  DumpRun run(const std::string& format, const std::string& file, const std::string& out,
              const std::vector<std::string>& unselected = {}) {
    std::vector<std::string> a = {format, file};
    // The list's own rates where it names them.
    if (format == "vegas" || format == "cmx") a.insert(a.end(), {"--rate", "48000", "--fps", "25"});
    if (format == "samplitude") a.insert(a.end(), {"--fps", "25"});
    for (const std::string& s : GetParam().sets) a.insert(a.end(), {"--set", s});
    for (const std::string& t : unselected) a.insert(a.end(), {"--unselect", t});
    if (!out.empty()) a.insert(a.end(), {"--save", GetParam().format, out});
    DumpRun r = dump(a);
    EXPECT_EQ(r.status, 0) << format << " " << file << ":\n" << r.err;
    return r;
  }
  TempDir dir;
};

// The clips of a dump whose numbers find their own files.
void expect_numbers_find_paths(const std::vector<Clip>& clips, const std::string& when) {
  for (const Clip& c : clips)
    EXPECT_EQ(c.by_number, c.file) << when << ": the " << c.kind << " clip at " << c.start
                                   << " names one file by its path and another by its number";
}

// What the clips name in the order of their starts: kind and file, without
// the place (a writer that plays one clip at a time may move a cut by the
// crossfade it makes).
std::vector<std::pair<std::string, std::string>> files_named(const std::vector<Clip>& clips) {
  std::vector<std::pair<std::string, std::string>> v;
  for (const Clip& c : clips) v.emplace_back(c.kind, c.file);
  return v;
}

// The clips of the kinds a trip compares.
std::vector<Clip> compared(const std::vector<Clip>& clips, bool pictures) {
  std::vector<Clip> v;
  for (const Clip& c : clips)
    if (c.kind == "AUDIO" || pictures) v.push_back(c);
  return v;
}

// The clips a save of clips writes where the format has no picture
// tracks: the sound clips, and each picture clip as a silent clip of the
// placeholder at its place (never a clip of the camera's sound).
std::vector<Clip> with_cut_points(const std::vector<Clip>& clips) {
  std::vector<Clip> v;
  for (const Clip& c : clips) v.push_back(c.kind == "AUDIO" ? c : Clip{"AUDIO", c.start, "DUMMY.WAV", "DUMMY.WAV"});
  std::sort(v.begin(), v.end());
  return v;
}

TEST_P(CameraSoundFiles, EveryClipKeepsItsCameraFile) {
  const Writer& w = GetParam();
  for (const List& cams : kLists) {
    for (const bool with_picture : {true, false}) {
      SCOPED_TRACE(std::string(cams.name) + (with_picture ? ", picture track saved" : ", picture track left out"));
      const std::string list = vegas_list(cams);
      std::vector<std::string> unselected;
      if (!with_picture) unselected.push_back("Track 0 VIDEO");
      const std::string tag = std::to_string(&cams - kLists) + (with_picture ? "_p" : "_s");
      const std::string first = dir.file("first" + tag + w.ext);
      const std::string second = dir.file("second" + tag + w.ext);

      const std::vector<Clip> loaded = clips_of(run("vegas", list, first, unselected).out);
      expect_numbers_find_paths(loaded, "the Vegas list");
      // What the save was to write: every sound clip, and the picture clips
      // where the format has picture tracks and the picture track is saved,
      // or their cut points.
      const bool pictures = w.pictures && with_picture;
      const bool cut_points = w.cut_points && with_picture;
      const std::vector<Clip> want = cut_points ? with_cut_points(loaded) : compared(loaded, pictures);
      size_t sound = 0;
      for (const Row& r : cams.rows) sound += std::string(r.kind) == "AUDIO" ? 1 : 0;
      ASSERT_EQ(want.size(), pictures || cut_points ? cams.rows.size() : sound) << shown(loaded);

      const std::vector<Clip> whole_back = clips_of(run(w.format, first, second).out);
      expect_numbers_find_paths(whole_back, "loaded back");
      if (!with_picture) {
        for (const Clip& c : whole_back) EXPECT_EQ(c.kind, "AUDIO") << "the picture track left out came back";
      }
      const std::vector<Clip> back = compared(whole_back, pictures);
      // The cut points keep their places exactly (no automatic fade moves
      // them).
      const auto of_placeholder = [](const std::vector<Clip>& clips, bool placeholder) {
        std::vector<Clip> v;
        for (const Clip& c : clips)
          if ((c.file == "DUMMY.WAV") == placeholder) v.push_back(c);
        return v;
      };
      EXPECT_EQ(of_placeholder(back, true), of_placeholder(want, true))
          << "before:\n" << shown(want) << "back:\n" << shown(whole_back);
      // The cuts may move by a crossfade: each other clip is found by its
      // kind and the order of the starts, and must name the same file.
      const std::vector<Clip> want_sound = of_placeholder(want, false);
      const std::vector<Clip> back_sound = of_placeholder(back, false);
      ASSERT_EQ(back_sound.size(), want_sound.size()) << "before:\n" << shown(want) << "back:\n" << shown(whole_back);
      for (size_t i = 0; i < want_sound.size(); ++i) {
        EXPECT_EQ(back_sound[i].kind, want_sound[i].kind) << shown(back);
        EXPECT_EQ(back_sound[i].file, want_sound[i].file)
            << "the " << want_sound[i].kind << " clip at " << want_sound[i].start
            << " came back on another file:\nbefore:\n" << shown(want) << "back:\n" << shown(back);
      }

      // Once more out and back: the same clips on the same files.
      const std::vector<Clip> again = clips_of(run(w.format, second, "").out);
      expect_numbers_find_paths(again, "the second trip");
      EXPECT_EQ(files_named(compared(again, pictures)), files_named(back))
          << "first trip:\n" << shown(back) << "second:\n" << shown(again);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Writers, CameraSoundFiles,
    ::testing::Values(Writer{"samplitude", ".edl", {}, true},
                      Writer{"samplitude", ".edl", {"SAVE_AS_VERSION15=1"}, false, true},
                      Writer{"aes31", ".adl", {}, false, true},
                      // A picture editor's list names its files on "SOURCE FILE:" lines; a
                      // picture edit stays a picture clip (the list's reader keeps the first
                      // edit of a picture channel only, so one picture clip of each file is
                      // compared where it keeps them all).
                      Writer{"cmx", ".edl",
                             {"cmx_set_useSourcetable=1", "cmx_useClipnamesAsFilenames=0", "cmx_set_audioclip=0"},
                             false}),
    [](const ::testing::TestParamInfo<Writer>& info) {
      std::string n = info.param.format;
      if (!info.param.sets.empty() && info.param.sets.front() == "SAVE_AS_VERSION15=1") n += "15";
      return n;
    });

}  // namespace
