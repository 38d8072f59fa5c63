// A picture editor's CMX list of video edits, loaded with the program's
// default options ("set dummy audioclip to cut point" and "set marker to
// video cut point" on): every video edit gives a sound clip at its cut
// point on its reel's file (offline where the reel is not on this
// machine), on the placeholder only where the list's media are off ("set
// original audio files" unticked), and every writer writes it. With the
// first option off a video edit of a file that is there stays a picture
// clip, and a picture track keeps its first edit only, which is told.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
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

// The list's media off ("set original audio files" unticked): the cut
// points' clips play the placeholder; its reels not on this machine: the
// clips play the reels, offline (kept as references where "remove all
// offline media references" is off). Every writer writes them, without a
// word of picture clips left out or of doubled file names (the placeholder
// was listed once for its picture clips and once for the markers' region
// clips). "Marker to clip" on or off (off, the save was refused whole, its
// cue markers with it).
TEST(PictureCuts, EveryWriterWritesTheSoundClipsOfAVideoList) {
  TempDir dir;
  const std::string list = dir.write("picture.edl", video_list());
  struct Writer {
    const char* format;
    const char* target;
  };
  const Writer writers[] = {{"aes31", "cuts.adl"}, {"ptx", "cuts.ptx"},        {"pt5", "cuts.pt5"},
                            {"opentl", "cuts.tl"}, {"samplitude", "cuts.edl"}, {"vegas", "cuts.txt"},
                            {"nuendo", "cuts.xml"}, {"cmx", "cuts.edl"}};
  struct Options {
    const char* media;
    const char* marker_to_clip;
    const char* offline_references;
    std::vector<std::string> files;  // the file each cut point's clip plays
  };
  const std::vector<std::string> dummy(3, "DUMMY.WAV");
  const Options options[] = {
      {"cmx_set_origin_audio=0", "markertoclip=1", "export_Only_Used_Files=1", dummy},
      {"cmx_set_origin_audio=1", "markertoclip=1", "export_Only_Used_Files=0", {"A001", "A002", "A003"}},
      {"cmx_set_origin_audio=0", "markertoclip=0", "export_Only_Used_Files=1", dummy}};
  for (const auto& [media, marker_to_clip, offline_references, files] : options) {
    const std::vector<std::string> set = {"--set", media, "--set", marker_to_clip, "--set", offline_references};
    auto with = [&set](std::vector<std::string> args) {
      args.insert(args.end(), set.begin(), set.end());
      return args;
    };
    const DumpRun loaded = dump(with({"cmx", list, "--answer", "yes"}));
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    for (const std::string& f : files)
      ASSERT_EQ(sound_clips_on(loaded.out, f), std::count(files.begin(), files.end(), f)) << media << "\n" << loaded.out;
    ASSERT_EQ(LINES_OF(loaded.out, "marker").size(), 3u) << loaded.out;
    for (const Writer& w : writers) {
      SCOPED_TRACE(std::string(media) + ", " + marker_to_clip + " -> " + w.format);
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
      for (const std::string& f : files)
        EXPECT_EQ(sound_clips_on(back.out, f), std::count(files.begin(), files.end(), f)) << back.out;
      if (std::string(w.format) == "aes31") {
        EXPECT_EQ(LINES_OF(back.out, "marker").size(), 3u) << back.out;
      }
    }
  }
}

// A video edit of a camera file that is there (picture and sound, made by
// ffmpeg): with "set dummy audioclip to cut point" a sound clip of the
// file's sound, without it a picture clip of the file; "set marker to video
// cut point" gives a cycle marker per edit either way, and only it.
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
      {"1", "1", 3, 0, 3},
      {"1", "0", 3, 0, 0},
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
    int pictures = 0;
    for (const std::string& clip : LINES_OF(loaded.out, "clip"))
      if (DUMP_FIELD(clip, "TYP") == "VIDEO" && file_of(loaded.out, DUMP_FIELD(clip, "DATEIID")) == "cam.mov")
        ++pictures;
    EXPECT_EQ(sound_clips_on(loaded.out, "cam.mov"), c.sound) << loaded.out;
    EXPECT_EQ(pictures, c.picture) << loaded.out;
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

// The distinct file names the sound clips of a dump play.
std::set<std::string> clip_files(const std::string& out) {
  std::set<std::string> files;
  for (const std::string& c : LINES_OF(out, "clip"))
    if (DUMP_FIELD(c, "TYP") != "REGION") files.insert(file_of(out, DUMP_FIELD(c, "DATEIID")));
  return files;
}

// A picture editor's list saved as CMX, AES31 and PTX keeps its reels: every
// edit plays its reel's file (offline where the reel is not here), none
// the placeholder; each saved file names every reel, and loads back with
// them; no region of the PTX session starts past the end of its file.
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
  EXPECT_EQ(clip_files(loaded.out), reels) << loaded.out;
  EXPECT_EQ(sound_clips_on(loaded.out, "DUMMY.WAV"), 0);
  for (const std::string& c : LINES_OF(loaded.out, "clip")) EXPECT_NE(DUMP_FIELD(c, "TYP"), "VIDEO") << c;

  struct Save {
    const char* format;
    const char* target;
    // The lines of the saved file that name its sources.
    const char* source_line;
  };
  const Save saves[] = {{"cmx", "cut.edl", "* SOURCE FILE: "}, {"aes31", "cut.adl", "(Index)"}, {"ptx", "cut.ptx", ""}};
  for (const Save& w : saves) {
    SCOPED_TRACE(w.format);
    TempDir out;
    const DumpRun save = dump(with_options({"cmx", list, "--save", w.format, out.file(w.target)}));
    ASSERT_EQ(save.status, 0) << save.err;
    std::string written;
    for (const auto& e : std::filesystem::recursive_directory_iterator(out.path()))
      if (e.path().filename() == w.target) written = e.path().string();
    ASSERT_FALSE(written.empty());
    if (*w.source_line != '\0') {
      // Each reel named once or more, none other; the placeholder only for
      // the clips "marker to clip" makes of the cut points' markers.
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
      EXPECT_EQ(named, reels) << text;
    }
    const DumpRun back = dump(with_options({w.format, written, "--lists"}));
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(clip_files(back.out), reels) << back.out;
    EXPECT_EQ(sound_clips_on(back.out, "DUMMY.WAV"), 0);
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

}  // namespace
