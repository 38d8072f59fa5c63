// A picture editor's CMX list of video edits, loaded with the program's
// default options ("set dummy audioclip to cut point" and "set marker to
// video cut point" on): every video edit gives a sound clip at its cut
// point, on the placeholder where the list's media are off or its reel is
// not there, and every writer writes it. With the first option off a
// video edit of a file that is there stays a picture clip.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/media_tools.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

using testing_support::COUNT_IN;
using testing_support::DUMP_FIELD;
using testing_support::dump;
using testing_support::DumpRun;
using testing_support::LINES_OF;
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

// The list's media off ("set original audio files" unticked) or its reels
// not found: the cut points' clips play the placeholder, and every writer
// writes them, without a word of picture clips left out or of doubled file
// names (the placeholder was listed once for its picture clips and once for
// the markers' region clips). "Marker to clip" on or off (off, the save was
// refused whole, its cue markers with it).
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
  };
  const Options options[] = {{"cmx_set_origin_audio=0", "markertoclip=1"},
                             {"cmx_set_origin_audio=1", "markertoclip=1"},
                             {"cmx_set_origin_audio=0", "markertoclip=0"}};
  for (const auto& [media, marker_to_clip] : options) {
    const DumpRun loaded = dump({"cmx", list, "--answer", "yes", "--set", media, "--set", marker_to_clip});
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    ASSERT_EQ(sound_clips_on(loaded.out, "DUMMY.WAV"), 3) << media << "\n" << loaded.out;
    ASSERT_EQ(LINES_OF(loaded.out, "marker").size(), 3u) << loaded.out;
    for (const Writer& w : writers) {
      SCOPED_TRACE(std::string(media) + ", " + marker_to_clip + " -> " + w.format);
      TempDir out;
      const DumpRun save = dump({"cmx", list, "--answer", "yes", "--set", media, "--set", marker_to_clip, "--save",
                                 w.format, out.file(w.target)});
      ASSERT_EQ(save.status, 0) << save.err;
      EXPECT_EQ(COUNT_IN(save.err, "picture clip(s) will be left out"), 0) << save.err;
      EXPECT_EQ(COUNT_IN(save.err, "doubled file names"), 0) << save.err;
      std::string written;
      for (const auto& e : std::filesystem::recursive_directory_iterator(out.path()))
        if (e.path().filename() == w.target) written = e.path().string();
      ASSERT_FALSE(written.empty());
      const DumpRun back = dump({w.format, written, "--answer", "yes"});
      ASSERT_EQ(back.status, 0) << back.err;
      EXPECT_EQ(sound_clips_on(back.out, "DUMMY.WAV"), 3) << back.out;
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
  ASSERT_TRUE(testing_support::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=32x24:rate=25:duration=10", "-f", "lavfi",
                                       "-i", "sine=frequency=440:sample_rate=48000:duration=10", "-c:v", "mpeg4",
                                       "-c:a", "pcm_s24le", "-shortest", dir.file("cam.mov")}))
      << "ffmpeg is needed";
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
  }
}

}  // namespace
