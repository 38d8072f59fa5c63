// A picture editor's CMX list of video edits, loaded with the program's
// default options ("set dummy audioclip to cut point" and "set marker to
// video cut point" on): a video edit never sounds. It is a picture clip of
// its reel's file (offline where the reel is not on this machine), which a
// format with picture tracks writes as picture and every other format
// writes as a silent clip of the placeholder at its cut points; without
// the option the others leave it out and tell it. Where the list's media
// are off ("set original audio files" unticked) it is a clip of the silent
// placeholder, which every writer writes. An edit of the same reel's sound
// plays it once. With the first option off a picture track keeps its
// first edit only, which is told.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "picture_editor_list.h"
#include "support/media_tools.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

using testing_support::COUNT_IN;
using testing_support::DUMP_FIELD;
using testing_support::dump;
using testing_support::DumpRun;
using testing_support::LINES_OF;
using testing_support::picture_editor_list;
using testing_support::reel_files;
using testing_support::TempDir;

namespace {

// Three video edits, cut to cut, each naming its reel's file when file is
// given.
std::string video_list(const std::string& file = "") {
  std::string s = "TITLE: Picture Lock\r\nFCM: NON-DROP FRAME\r\n\r\n";
  const char* const edits[] = {
      "001  A001     V     C        00:00:00:00 00:00:02:00 01:00:00:00 01:00:02:00\r\n",
      "002  A002     V     C        00:00:05:00 00:00:08:00 01:00:02:00 01:00:05:00\r\n",
      "003  A003     V     C        00:00:01:00 00:00:03:00 01:00:05:00 01:00:07:00\r\n",
  };
  int n = 0;
  for (const char* e : edits) {
    s += e;
    s += "* FROM CLIP NAME:  SHOT " + std::to_string(++n) + "\r\n";
    if (!file.empty()) s += "* SOURCE FILE: " + file + "\r\n";
  }
  return s;
}

// A camera file of ten seconds with picture and sound, made by ffmpeg.
bool camera_file(const std::string& path) {
  return testing_support::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=32x24:rate=25:duration=10", "-f", "lavfi", "-i",
                                  "sine=frequency=440:sample_rate=48000:duration=10", "-c:v", "mpeg4", "-c:a",
                                  "pcm_s24le", "-shortest", path});
}

// The file names of a dump by id.
std::string file_of(const std::string& out, const std::string& id) {
  for (const std::string& f : LINES_OF(out, "file"))
    if (DUMP_FIELD(f, "ID") == id) return std::filesystem::path(DUMP_FIELD(f, "PFAD")).filename().string();
  return "";
}

// The sound clips of a dump that play the file named name.
int sound_clips_on(const std::string& out, const std::string& name) {
  int n = 0;
  for (const std::string& c : LINES_OF(out, "clip")) {
    const std::string kind = DUMP_FIELD(c, "TYP");
    if (kind != "VIDEO" && kind != "REGION" && file_of(out, DUMP_FIELD(c, "DATEIID")) == name) ++n;
  }
  return n;
}

// The picture clips of a dump that play the file named name.
int picture_clips_on(const std::string& out, const std::string& name) {
  int n = 0;
  for (const std::string& c : LINES_OF(out, "clip"))
    if (DUMP_FIELD(c, "TYP") == "VIDEO" && file_of(out, DUMP_FIELD(c, "DATEIID")) == name) ++n;
  return n;
}

// The list's media off ("set original audio files" unticked): the cut
// points' clips play the silent placeholder, and every writer writes them,
// without a word of picture clips left out or of doubled file names (the
// placeholder was listed once for its picture clips and once for the
// markers' region clips); a CMX list names the placeholder on "V", and its
// edits come back as the placeholder's clips. "Marker to clip" on or off
// (off, the save was refused whole, its cue markers with it).
TEST(PictureCuts, AVideoListOfThePlaceholderThroughEveryWriter) {
  TempDir dir;
  const std::string list = dir.write("picture.edl", video_list());
  struct Writer {
    const char* format;
    const char* target;
  };
  const Writer writers[] = {{"aes31", "cuts.adl"}, {"ptx", "cuts.ptx"},        {"pt5", "cuts.pt5"},
                            {"opentl", "cuts.tl"}, {"samplitude", "cuts.edl"}, {"vegas", "cuts.txt"},
                            {"nuendo", "cuts.xml"}, {"cmx", "cuts.edl"}};
  const std::vector<std::string> reels = {"A001", "A002", "A003"};
  for (const char* marker_to_clip : {"markertoclip=1", "markertoclip=0"}) {
    const std::vector<std::string> set = {"--set", "cmx_set_origin_audio=0", "--set", marker_to_clip, "--set",
                                          "export_Only_Used_Files=1"};
    auto with = [&set](std::vector<std::string> args) {
      args.insert(args.end(), set.begin(), set.end());
      return args;
    };
    const DumpRun loaded = dump(with({"cmx", list, "--answer", "yes"}));
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    ASSERT_EQ(sound_clips_on(loaded.out, "DUMMY.WAV"), 3) << loaded.out;
    for (const std::string& reel : reels) {
      EXPECT_EQ(picture_clips_on(loaded.out, reel), 0) << loaded.out;
      EXPECT_EQ(sound_clips_on(loaded.out, reel), 0) << loaded.out;
    }
    ASSERT_EQ(LINES_OF(loaded.out, "marker").size(), 3u) << loaded.out;
    for (const Writer& w : writers) {
      SCOPED_TRACE(std::string(marker_to_clip) + " -> " + w.format);
      TempDir out;
      const DumpRun save = dump(with({"cmx", list, "--answer", "yes", "--save", w.format, out.file(w.target)}));
      ASSERT_EQ(save.status, 0) << save.err;
      EXPECT_EQ(COUNT_IN(save.err, "picture clip(s) will be left out"), 0) << save.err;
      EXPECT_EQ(COUNT_IN(save.err, "doubled file names"), 0) << save.err;
      std::string written;
      for (const auto& e : std::filesystem::recursive_directory_iterator(out.path()))
        if (e.path().filename() == w.target) written = e.path().string();
      ASSERT_FALSE(written.empty());
      // A CMX list names its files on "SOURCE FILE:" lines.
      const DumpRun back = dump({w.format, written, "--answer", "yes", "--set", "cmx_set_useSourcetable=1"});
      ASSERT_EQ(back.status, 0) << back.err;
      EXPECT_EQ(sound_clips_on(back.out, "DUMMY.WAV"), 3) << back.out;
      EXPECT_EQ(picture_clips_on(back.out, "DUMMY.WAV"), 0) << back.out;
      if (std::string(w.format) == "aes31") {
        EXPECT_EQ(LINES_OF(back.out, "marker").size(), 3u) << back.out;
      }
    }
  }
}

// A clip of a dump as the tests of a list's picture compare it: place,
// length and fades, and where the format leaves its kind, whether it is a
// picture clip.
struct Cut {
  int64_t in, out;
  int32_t fadein, fadeout;
  auto operator<=>(const Cut&) const = default;
};
std::string shown(const std::vector<Cut>& cuts) {
  std::ostringstream s;
  for (const Cut& c : cuts) s << "  " << c.in << "-" << c.out << " fades " << c.fadein << "/" << c.fadeout << "\n";
  return s.str();
}

// The cuts of a dump's clips that pictures() says are of the kind asked
// for, in time order.
template <class Kind>
std::vector<Cut> cuts_of(const std::string& out, Kind kind) {
  std::vector<Cut> v;
  for (const std::string& c : LINES_OF(out, "clip"))
    if (kind(c))
      v.push_back({std::stoll(DUMP_FIELD(c, "PLAYIN")), std::stoll(DUMP_FIELD(c, "PLAYOUT")),
                   std::stoi(DUMP_FIELD(c, "FADEIN")), std::stoi(DUMP_FIELD(c, "FADEOUT"))});
  std::sort(v.begin(), v.end());
  return v;
}

// Lists of picture alone, loaded and saved with the program's default
// options (the automatic fades and "marker to clip" on), through every
// writer, "set dummy audioclip to cut point" on and off: a picture
// editor's list of 287 edits with six-digit event numbers and reels of 32
// characters on offline camera files, three edits of reels not on this
// machine, and three edits of an online camera file with picture and
// sound (made by ffmpeg). With the option each saves in every format:
// CMX, Vegas, Samplitude 1.7 and Nuendo XML give back every edit as a
// picture clip, the formats without picture tracks a silent clip of the
// placeholder at every edit; each at the edit's place and length, with
// the fades the list gave it and no automatic fade; no clip sounds the
// camera file. Without the option the picture track keeps its first edit
// (the load tells the others), which the formats with picture save; the
// others save nothing, in a box that names the option.
TEST(PictureCuts, APictureOnlyListSavesInEveryWriter) {
  TempDir dir;
  ASSERT_TRUE(camera_file(dir.file("cam.mov"))) << "ffmpeg is needed";
  struct List {
    const char* name;
    std::string path;
  };
  const List lists[] = {
      {"a picture editor's list of 287 edits", dir.write("lock.edl", testing_support::picture_only_list(287))},
      {"three edits of offline reels", dir.write("reels.edl", video_list())},
      {"three edits of an online camera file", dir.write("camera.edl", video_list(dir.file("cam.mov")))},
  };
  struct Writer {
    const char* format;
    const char* target;
    const char* set;  // an option of the save
    bool pictures;    // the format has picture tracks
  };
  const Writer writers[] = {
      {"cmx", "out.edl", "", true},           {"vegas", "out.txt", "", true},
      {"samplitude", "out17.edl", "", true},  {"nuendo", "out.xml", "", true},
      {"samplitude", "out15.edl", "SAVE_AS_VERSION15=1", false},
      {"aes31", "out.adl", "", false},        {"ptx", "out.ptx", "", false},
      {"pt5", "out.pt5", "", false},          {"opentl", "out.tl", "", false},
  };
  const auto is_picture = [](const std::string& c) { return DUMP_FIELD(c, "TYP") == "VIDEO"; };
  const auto on_placeholder = [](const std::string& c) {
    return DUMP_FIELD(c, "TYP") != "VIDEO" && std::filesystem::path(DUMP_FIELD(c, "PFAD")).filename() == "DUMMY.WAV";
  };
  for (const List& l : lists) {
    for (const bool cut_points : {true, false}) {
      // The list names its camera file on "SOURCE FILE:" lines.
      const std::vector<std::string> options = {"--answer", "yes", "--set", "cmx_set_useSourcetable=1", "--set",
                                                std::string("cmx_set_audioclip=") + (cut_points ? "1" : "0")};
      const auto args = [&options](std::vector<std::string> a, const char* set) {
        a.insert(a.end(), options.begin(), options.end());
        if (*set != '\0') a.insert(a.end(), {"--set", set});
        return a;
      };
      const DumpRun loaded = dump(args({"cmx", l.path}, ""));
      ASSERT_EQ(loaded.status, 0) << loaded.err;
      const std::vector<Cut> edits = cuts_of(loaded.out, is_picture);
      ASSERT_EQ(edits.size(), cut_points ? LINES_OF(loaded.out, "marker").size() : 1u) << loaded.out;
      for (const Writer& w : writers) {
        SCOPED_TRACE(std::string(l.name) + (cut_points ? ", cut points" : ", no cut points") + " -> " + w.format +
                     " " + w.target);
        TempDir out;
        const DumpRun save = dump(args({"cmx", l.path, "--save", w.format, out.file(w.target)}, w.set));
        if (!cut_points && !w.pictures) {
          EXPECT_NE(save.status, 0) << save.err;
          EXPECT_EQ(COUNT_IN(save.err, "nothing is saved"), 1) << save.err;
          EXPECT_EQ(COUNT_IN(save.err, "1 picture clip(s) are left out: this format has no picture tracks. To keep "
                                       "their cut points as silent clips, select"),
                    1)
              << save.err;
          EXPECT_TRUE(testing_support::FilesNamedBelow(out.path(), w.target).empty());
          continue;
        }
        ASSERT_EQ(save.status, 0) << save.err;
        const std::vector<std::string> written = testing_support::FilesNamedBelow(out.path(), w.target);
        ASSERT_EQ(written.size(), 1u);
        const DumpRun back = dump(args({w.format, written.front(), "--set", "export_Only_Used_Files=0"}, w.set));
        ASSERT_EQ(back.status, 0) << back.err;
        const std::vector<Cut> pictures = cuts_of(back.out, is_picture);
        const std::vector<Cut> placeholders = cuts_of(back.out, on_placeholder);
        EXPECT_EQ(pictures, w.pictures ? edits : std::vector<Cut>{}) << "the edits:\n"
                                                                     << shown(edits) << "back:\n"
                                                                     << shown(pictures);
        EXPECT_EQ(placeholders, w.pictures ? std::vector<Cut>{} : edits) << "the edits:\n"
                                                                         << shown(edits) << "back:\n"
                                                                         << shown(placeholders);
        EXPECT_EQ(LINES_OF(back.out, "clip").size(), edits.size()) << back.out;
        EXPECT_EQ(sound_clips_on(back.out, "cam.mov"), 0) << back.out;
      }
    }
  }
}

// A video edit of a camera file that is there (picture and sound, made by
// ffmpeg) is a picture clip of the file, never a sound clip: with "set dummy
// audioclip to cut point" every edit stays one, without it the picture
// track keeps its first; "set marker to video cut point" gives a cycle
// marker per edit either way, and only it.
TEST(PictureCuts, OptionsDecideTheKindOfAVideoEditOfAFileThatIsThere) {
  TempDir dir;
  ASSERT_TRUE(camera_file(dir.file("cam.mov"))) << "ffmpeg is needed";
  const std::string list = dir.write("camera.edl", video_list(dir.file("cam.mov")));
  struct Case {
    const char* audioclip;
    const char* marker;
    int sound, picture;  // the clips of cam.mov of each kind
    std::size_t markers;
  };
  // Without the dummy clips the picture track keeps its first clip.
  const Case cases[] = {
      {"1", "1", 0, 3, 3},
      {"1", "0", 0, 3, 0},
      {"0", "1", 0, 1, 3},
      {"0", "0", 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("audioclip ") + c.audioclip + ", marker " + c.marker);
    // The list names its files on "SOURCE FILE:" lines.
    const DumpRun loaded = dump({"cmx", list, "--answer", "yes", "--set", "cmx_set_useSourcetable=1", "--set",
                                 "cmx_useClipnamesAsFilenames=0", "--set",
                                 std::string("cmx_set_audioclip=") + c.audioclip, "--set",
                                 std::string("cmx_set_marker=") + c.marker});
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_EQ(sound_clips_on(loaded.out, "cam.mov"), c.sound) << loaded.out;
    EXPECT_EQ(picture_clips_on(loaded.out, "cam.mov"), c.picture) << loaded.out;
    EXPECT_EQ(sound_clips_on(loaded.out, "DUMMY.WAV"), 0) << loaded.out;
    EXPECT_EQ(LINES_OF(loaded.out, "marker").size(), c.markers) << loaded.out;
    // The edits the picture track lets go are told once, with their count.
    int told = 0;
    for (const std::string& m : LINES_OF(loaded.out, "message"))
      if (m.find("video edit(s) not kept") != std::string::npos) {
        ++told;
        EXPECT_NE(m.find("Loading: 2 video edit(s) not kept"), std::string::npos) << m;
      }
    EXPECT_EQ(told, std::string(c.audioclip) == "0" ? 1 : 0) << loaded.out;
  }
}

// The distinct file names the sound clips of a dump play, and the picture
// clips with pictures.
std::set<std::string> clip_files(const std::string& out, bool pictures) {
  std::set<std::string> files;
  for (const std::string& c : LINES_OF(out, "clip")) {
    const std::string kind = DUMP_FIELD(c, "TYP");
    if (kind != "REGION" && (pictures || kind != "VIDEO")) files.insert(file_of(out, DUMP_FIELD(c, "DATEIID")));
  }
  return files;
}

// A picture editor's list saved as CMX, AES31 and PTX keeps its reels: every
// edit plays its reel's file (offline where the reel is not here), none
// the placeholder; the video edits are its picture clips, the others its
// sound clips. The CMX list names every reel and loads back with them; the
// AES31 list and the PTX session, which have no picture, write the video
// edits as clips of the placeholder at their cut points, tell it in the
// log, and name the reels of the sound edits; no region of the PTX session
// starts past the end of its file.
TEST(PictureCuts, APictureEditorsListKeepsItsReelsThroughEverySave) {
  TempDir dir;
  ASSERT_TRUE(camera_file(dir.file("cam03.mov"))) << "ffmpeg is needed";
  for (const char* f : {"snd01.wav", "snd02.wav"})
    ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "1", dir.file(f), "synth", "20", "sine",
                                      "300"}))
        << "sox is needed";
  const std::string list = dir.write("locked_cut.edl", picture_editor_list(dir.path()));
  const std::set<std::string> reels = reel_files();
  ASSERT_EQ(reels.size(), 11u);
  // The list names its files on "SOURCE FILE:" lines; the reels not here
  // stay references.
  const std::vector<std::string> options = {"--answer", "yes", "--set", "cmx_set_useSourcetable=1", "--set",
                                            "cmx_useClipnamesAsFilenames=0", "--set", "export_Only_Used_Files=0"};
  auto with_options = [&options](std::vector<std::string> args) {
    args.insert(args.end(), options.begin(), options.end());
    return args;
  };
  const DumpRun loaded = dump(with_options({"cmx", list}));
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  EXPECT_EQ(clip_files(loaded.out, true), reels) << loaded.out;
  EXPECT_EQ(sound_clips_on(loaded.out, "DUMMY.WAV"), 0);
  // Picture on "V" only; one camera reel is there in picture alone.
  std::string track;
  std::istringstream lines(loaded.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.compare(0, 6, "track ") == 0) track = DUMP_FIELD(line, "NAME");
    if (line.compare(0, 5, "clip ") == 0) {
      EXPECT_EQ(DUMP_FIELD(line, "TYP") == "VIDEO", track.size() > 2 && track.substr(track.size() - 2) == " V")
          << track << ": " << line;
    }
  }
  const std::set<std::string> sound_reels = clip_files(loaded.out, false);
  ASSERT_EQ(sound_reels.size(), 10u) << loaded.out;

  struct Save {
    const char* format;
    const char* target;
    // The lines of the saved file that name its sources.
    const char* source_line;
    bool pictures;  // the format has picture tracks
  };
  const Save saves[] = {{"cmx", "cut.edl", "* SOURCE FILE: ", true},
                        {"aes31", "cut.adl", "(Index)", false},
                        {"ptx", "cut.ptx", "", false}};
  // A format without picture writes the picture edits as clips of the
  // placeholder at their cut points ("set dummy audioclip to cut point").
  std::set<std::string> with_placeholder = sound_reels;
  with_placeholder.insert("DUMMY.WAV");
  for (const Save& w : saves) {
    SCOPED_TRACE(w.format);
    const std::set<std::string>& kept = w.pictures ? reels : with_placeholder;
    TempDir out;
    const DumpRun save = dump(with_options({"cmx", list, "--save", w.format, out.file(w.target)}));
    ASSERT_EQ(save.status, 0) << save.err;
    EXPECT_EQ(COUNT_IN(save.err, "picture clip(s) will be left out"), 0) << save.err;
    EXPECT_EQ(COUNT_IN(save.out, "18 picture clip(s) written as silent clips of the placeholder"), w.pictures ? 0 : 1)
        << save.out;
    std::string written;
    for (const auto& e : std::filesystem::recursive_directory_iterator(out.path()))
      if (e.path().filename() == w.target) written = e.path().string();
    ASSERT_FALSE(written.empty());
    if (*w.source_line != '\0') {
      // Each reel of a kept clip named once or more, no file that is no
      // reel; the placeholder for the cut points and the clips "marker to
      // clip" makes of their markers.
      std::set<std::string> named;
      const std::string text = testing_support::ReadFile(written);
      for (std::size_t at = text.find(w.source_line); at != std::string::npos; at = text.find(w.source_line, at + 1)) {
        std::string line = text.substr(at, text.find('\n', at) - at);
        // An ADL names its file between quotes, a CMX list to the line end.
        const std::size_t q = line.find('"');
        if (q != std::string::npos) line = line.substr(q + 1, line.find('"', q + 1) - q - 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        named.insert(std::filesystem::path(line).filename().string());
      }
      named.erase("DUMMY.WAV");
      std::set<std::string> kept_reels = kept;
      kept_reels.erase("DUMMY.WAV");
      EXPECT_TRUE(std::includes(named.begin(), named.end(), kept_reels.begin(), kept_reels.end())) << text;
      EXPECT_TRUE(std::includes(reels.begin(), reels.end(), named.begin(), named.end())) << text;
    }
    const DumpRun back = dump(with_options({w.format, written, "--lists"}));
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(clip_files(back.out, true), kept) << back.out;
    EXPECT_EQ(clip_files(back.out, false), w.pictures ? sound_reels : with_placeholder) << back.out;
    EXPECT_EQ(sound_clips_on(back.out, "DUMMY.WAV"), w.pictures ? 0 : 18);
    if (std::string(w.format) != "ptx") continue;
    // Every region starts inside its file as the session lists it.
    for (const std::string& c : LINES_OF(back.out, "clip")) {
      const std::string id = DUMP_FIELD(c, "DATEIID");
      for (const std::string& f : LINES_OF(back.out, "file")) {
        if (DUMP_FIELD(f, "ID") == id && std::stoll(DUMP_FIELD(f, "LENGTH")) > 0) {
          EXPECT_LT(std::stoll(DUMP_FIELD(c, "RECIN")), std::stoll(DUMP_FIELD(f, "LENGTH"))) << c << "\n" << f;
        }
      }
    }
  }
}

// A camera file with picture and stereo sound (made by ffmpeg), cut by a
// picture editor: a video edit alone at 0-2 s, the camera's sound on "A"
// at 2-4 s, and at 4-6 s a video edit with its sound on "AA". Loaded with
// the default options (the list names its file on "SOURCE FILE:" lines),
// saved through every writer and read back: no sound clip plays the camera
// file where the video edit lay alone, and under the A edit and under the
// pair the camera's sound plays once on each of its channels. A format
// with picture tracks keeps the video edits as picture clips of the camera
// file; the others write them as silent clips of the placeholder, or,
// without "set dummy audioclip to cut point", leave them out (the picture
// track keeps its first edit, which is told); either is told.
TEST(PictureCuts, AVideoEditOfACameraFileNeverSounds) {
  TempDir dir;
  ASSERT_TRUE(testing_support::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=32x24:rate=25:duration=20", "-f", "lavfi",
                                       "-i", "sine=frequency=440:sample_rate=48000:duration=20", "-ac", "2", "-c:v",
                                       "mpeg4", "-c:a", "pcm_s24le", "-shortest", dir.file("cam.mov")}))
      << "ffmpeg is needed";
  std::string text = "TITLE: CAMERA CUT\r\nFCM: NON-DROP FRAME\r\n\r\n";
  const char* const edits[] = {
      "001  CAM      V     C        00:00:10:00 00:00:12:00 01:00:00:00 01:00:02:00\r\n",
      "002  CAM      A     C        00:00:12:00 00:00:14:00 01:00:02:00 01:00:04:00\r\n",
      "003  CAM      V     C        00:00:14:00 00:00:16:00 01:00:04:00 01:00:06:00\r\n",
      "004  CAM      AA    C        00:00:14:00 00:00:16:00 01:00:04:00 01:00:06:00\r\n",
  };
  for (const char* e : edits)
    text += std::string(e) + "* FROM CLIP NAME:  CAM SHOT\r\n* SOURCE FILE: " + dir.file("cam.mov") + "\r\n";
  const std::string list = dir.write("camera.edl", text);

  // The middle of each part, in samples at 48 kHz from 01:00:00:00.
  constexpr int64_t kHour = INT64_C(172800000);
  constexpr int64_t kPictureAlone = kHour + 48000, kSound = kHour + 3 * 48000, kPair = kHour + 5 * 48000;
  // How many clips of the camera file's sound play its channel ch (1 or 2)
  // at t: a clip of every channel (CHANNEL 0) or of that one.
  const auto sounding = [](const std::string& out, int64_t t, int ch) {
    int n = 0;
    for (const std::string& c : LINES_OF(out, "clip")) {
      const std::string kind = DUMP_FIELD(c, "TYP");
      if (kind == "VIDEO" || kind == "REGION") continue;
      if (std::filesystem::path(DUMP_FIELD(c, "PFAD")).filename() != "cam.mov") continue;
      const std::string channel = DUMP_FIELD(c, "CHANNEL");
      if (channel != "0" && channel != std::to_string(ch)) continue;
      if (std::stoll(DUMP_FIELD(c, "PLAYIN")) <= t && t < std::stoll(DUMP_FIELD(c, "PLAYOUT"))) ++n;
    }
    return n;
  };
  const auto picture_at = [](const std::string& out, int64_t t) {
    int n = 0;
    for (const std::string& c : LINES_OF(out, "clip"))
      if (DUMP_FIELD(c, "TYP") == "VIDEO" && std::filesystem::path(DUMP_FIELD(c, "PFAD")).filename() == "cam.mov" &&
          std::stoll(DUMP_FIELD(c, "PLAYIN")) <= t && t < std::stoll(DUMP_FIELD(c, "PLAYOUT")))
        ++n;
    return n;
  };
  const auto check = [&](const std::string& out, bool pictures, bool pair_kept) {
    for (const int ch : {1, 2}) {
      EXPECT_EQ(sounding(out, kPictureAlone, ch), 0) << "channel " << ch << " under the video edit alone\n" << out;
      EXPECT_EQ(sounding(out, kSound, ch), 1) << "channel " << ch << " under the A edit\n" << out;
      EXPECT_EQ(sounding(out, kPair, ch), 1) << "channel " << ch << " under the video and AA pair\n" << out;
    }
    EXPECT_EQ(picture_at(out, kPictureAlone), pictures ? 1 : 0) << out;
    EXPECT_EQ(picture_at(out, kPair), pictures && pair_kept ? 1 : 0) << out;
  };

  const std::vector<std::string> cmx_files = {"--set", "cmx_set_useSourcetable=1", "--set",
                                              "cmx_useClipnamesAsFilenames=0"};
  const auto args = [&cmx_files](std::vector<std::string> a, const std::vector<std::string>& sets) {
    if (a.front() == "cmx") a.insert(a.end(), cmx_files.begin(), cmx_files.end());
    for (const std::string& s : sets) a.insert(a.end(), {"--set", s});
    return a;
  };
  for (const bool audioclip : {true, false}) {
    SCOPED_TRACE(audioclip ? "dummy audioclip on" : "dummy audioclip off");
    const std::string option = std::string("cmx_set_audioclip=") + (audioclip ? "1" : "0");
    const std::vector<std::string> options = audioclip ? std::vector<std::string>{} : std::vector<std::string>{option};
    const DumpRun loaded = dump(args({"cmx", list, "--answer", "yes"}, options));
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    check(loaded.out, true, audioclip);
    int not_kept = 0;
    for (const std::string& m : LINES_OF(loaded.out, "message"))
      if (m.find("Loading: 1 video edit(s) not kept") != std::string::npos) ++not_kept;
    EXPECT_EQ(not_kept, audioclip ? 0 : 1) << loaded.out;

    struct Writer {
      const char* format;
      const char* target;
      std::vector<std::string> sets;
      bool pictures;  // the format has picture tracks
    };
    const Writer writers[] = {{"aes31", "cam.adl", {}, false},
                              {"ptx", "cam.ptx", {}, false},
                              {"pt5", "cam.pt5", {}, false},
                              {"opentl", "cam.tl", {}, false},
                              {"samplitude", "cam.edl", {}, true},
                              {"samplitude", "cam15.edl", {"SAVE_AS_VERSION15=1"}, false},
                              {"vegas", "cam.txt", {}, true},
                              {"nuendo", "cam.xml", {}, true},
                              {"cmx", "cam_out.edl", {}, true}};
    for (const Writer& w : writers) {
      SCOPED_TRACE(std::string(w.format) + " " + w.target);
      TempDir out;
      std::vector<std::string> sets = w.sets;
      sets.insert(sets.end(), options.begin(), options.end());
      const DumpRun save = dump(args({"cmx", list, "--answer", "yes", "--save", w.format, out.file(w.target)}, sets));
      ASSERT_EQ(save.status, 0) << save.err;
      // A format without picture writes the video edits as the
      // placeholder's clips, or leaves them out; either is told once.
      int told = 0;
      const std::string what = audioclip ? "Saving: 2 picture clip(s) written as silent clips of the placeholder"
                                         : "Saving: 1 picture clip(s) left out: this format has no picture tracks";
      for (const std::string& m : LINES_OF(save.out, "message"))
        if (m.find(what) != std::string::npos) ++told;
      EXPECT_EQ(told, w.pictures ? 0 : 1) << save.out;
      std::string written;
      for (const auto& e : std::filesystem::recursive_directory_iterator(out.path()))
        if (e.path().filename() == w.target) written = e.path().string();
      ASSERT_FALSE(written.empty());
      const DumpRun back = dump(args({w.format, written, "--answer", "yes"}, sets));
      ASSERT_EQ(back.status, 0) << back.err;
      check(back.out, w.pictures, audioclip);
      // The video edits' cut points, silent.
      EXPECT_EQ(sound_clips_on(back.out, "DUMMY.WAV"), !w.pictures && audioclip ? 2 : 0) << back.out;
    }
  }
}

}  // namespace
