// Sessions loaded by one format's reader and saved by another's writer,
// with online media made by sox: what one reader leaves (an empty track
// kind, channel tracks, shared file ids) must not make the writer drop or
// misplace a track, a clip or a channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <filesystem>
#include <string>
#include <vector>

#include "adl_text.h"
#include "support/media_tools.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

using testing_support::Adl;
using testing_support::COUNT_IN;
using testing_support::DUMP_FIELD;
using testing_support::dump;
using testing_support::DumpRun;
using testing_support::LINES_OF;
using testing_support::FilesNamedBelow;
using testing_support::ReadFile;
using testing_support::TempDir;

namespace {

// The one file of that name below folder, "" when there is none or several.
std::string the_file(const std::string& folder, const std::string& name) {
  const std::vector<std::string> all = FilesNamedBelow(folder, name);
  return all.size() == 1 ? all.front() : "";
}

class Seams : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "2", dir.file("dia.wav"), "synth", "2",
                                      "sine", "300", "sine", "500"}))
        << "sox is needed";
    ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "2", dir.file("mus.wav"), "synth", "2",
                                      "sine", "200", "sine", "400"}));
    ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "6", dir.file("poly.wav"), "synth", "2",
                                      "sine", "100", "sine", "200", "sine", "300", "sine", "400", "sine", "500",
                                      "sine", "600"}));
    ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "2", dir.file("dia.aif"), "synth", "2",
                                      "sine", "300", "sine", "500"}));
    ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "1", dir.file("fx.wav"), "synth", "2",
                                      "sine", "700"}));
  }

  // An ADL as a workstation writes it: each stereo file played by a
  // "1~2" event on a pair of tracks, whose kind the list does not name.
  std::string adl(const std::vector<std::string>& files) {
    Adl a;
    a.creator = "Audio Station";
    a.bit_depth = "24";
    int index = 0;
    for (const std::string& f : files) {
      ++index;
      const std::string stem = f.substr(0, f.find('.'));
      a.tracks.push_back(stem + "-L");
      a.tracks.push_back(stem + "-R");
      a.sources.push_back(Adl::source(index, "URL:file://localhost" + dir.file(f)));
      const std::string pair = std::to_string(2 * index - 1) + "~" + std::to_string(2 * index);
      a.events.push_back(Adl::event(index, index, pair, "00.00.00.00/0000", "00.00.00.00/0000",
                                    "00.00.01.00/0000", {"(Rem)  NAME  \"" + stem + "\""}));
    }
    return dir.write("session.adl", a.text());
  }

  // A Samplitude EDL with a track "Stereo" playing each file in turn, a
  // second long, named after the file's stem; a track "Mono" behind it
  // plays the files of `mono` the same way.
  std::string samplitude(const std::vector<std::string>& files, const std::vector<std::string>& mono = {}) {
    const auto path = [this](const std::string& f) { return f[0] == '/' ? f : dir.file(f); };
    std::string text = "Samplitude EDL File Format Version 1.5\nTitle: \"Reel 1\"\nSample Rate: 48000\n"
                       "Output Channels: 2\n\nSource Table Entries: " +
                       std::to_string(files.size() + mono.size()) + "\n";
    for (std::size_t i = 0; i < files.size(); ++i)
      text += "   " + std::to_string(i + 1) + " \"" + path(files[i]) + "\" \n";
    for (std::size_t i = 0; i < mono.size(); ++i)
      text += "   " + std::to_string(files.size() + i + 1) + " \"" + path(mono[i]) + "\" \n";
    const auto track = [](int number, const char* name, const std::vector<std::string>& played, std::size_t first) {
      std::string t = "\nTrack " + std::to_string(number) + ": \"" + name +
                      "\" Solo: 0 Mute: 0\n"
                      "#Source Track Play-In     Play-Out    Record-In   Record-Out  Vol(dB)  MT LK FadeIn       %     "
                      "CurveType                          FadeOut      %     CurveType                          Name\n"
                      "#------\n";
      for (std::size_t i = 0; i < played.size(); ++i) {
        const std::string& f = played[i];
        const std::string stem = f.substr(f.rfind('/') + 1, f.rfind('.') - f.rfind('/') - 1);
        char row[400];
        std::snprintf(row, sizeof row,
                      "%7zu %5d %11zu %11zu           0       48000     0.00  0  0            0     0 \"*default\"   "
                      "         0     0 \"*default\"  \"%s\"\n",
                      first + i + 1, number, i * 48000, (i + 1) * 48000, stem.c_str());
        t += row;
      }
      return t;
    };
    text += track(1, "Stereo", files, 0);
    if (!mono.empty()) text += track(2, "Mono", mono, files.size());
    return dir.write("session.edl", text + "\n");
  }

  TempDir dir;
};

// Tracks of a list without track kinds that play stereo files are written
// into the Nuendo XML archive with their clips, and load back with them.
TEST_F(Seams, TracksWithoutKindOnStereoFilesReachTheNuendoArchive) {
  const std::string list = adl({"dia.wav", "mus.wav"});
  TempDir out;
  const DumpRun save = dump({"aes31", list, "--answer", "yes", "--save", "nuendo", out.file("s.xml")});
  ASSERT_EQ(save.status, 0) << save.err;
  const DumpRun back = dump({"nuendo", out.file("s.xml")});
  ASSERT_EQ(back.status, 0) << back.err;
  std::vector<std::string> names;
  for (const std::string& c : LINES_OF(back.out, "clip")) names.push_back(DUMP_FIELD(c, "NAME"));
  EXPECT_EQ(names, (std::vector<std::string>{"dia", "mus"})) << back.out;
  int audio_tracks = 0;
  for (const std::string& t : LINES_OF(back.out, "track")) audio_tracks += DUMP_FIELD(t, "TYP") == "AUDIO";
  EXPECT_EQ(audio_tracks, 4) << back.out;
}

// A split of a list loaded without track kinds inserts a track per
// channel file; each writer then names every channel's own file, and the
// CMX list gives each inserted track a channel of its own.
TEST_F(Seams, SplitOfAListWithoutKindsPlaysEveryChannelFile) {
  struct Case {
    const char* format;
    const char* target;
  };
  for (const Case& c : {Case{"aes31", "split.adl"}, Case{"cmx", "split_cmx.edl"}, Case{"vegas", "split.txt"},
                        Case{"samplitude", "split_samplitude.edl"}}) {
    SCOPED_TRACE(c.format);
    TempDir out;
    const DumpRun save = dump({"aes31", adl({"poly.wav"}), "--answer", "yes", "--set", "SPLIT=1", "--set",
                               "CMX_SAVE_Use_Filenames=1", "--save", c.format, out.file(c.target)});
    ASSERT_EQ(save.status, 0) << save.err;
    // The save goes into a project folder beside the list it loaded.
    const std::string written = the_file(dir.path(), c.target);
    ASSERT_FALSE(written.empty());
    const std::string project = std::filesystem::path(written).parent_path().string();
    const std::string text = ReadFile(written);
    for (int k = 1; k <= 6; ++k) {
      const std::string name = "poly#" + std::to_string(k) + ".wav";
      EXPECT_GE(COUNT_IN(text, name), 1) << name << "\n" << text;
      EXPECT_EQ(FilesNamedBelow(project, name).size(), 1u) << name;
    }
    if (std::string(c.format) == "cmx") {
      EXPECT_EQ(COUNT_IN(text, " A0 "), 0) << text;
      for (const char* channel : {" A ", " A2 ", " A3 ", " A4 ", " A5 ", " A6 "})
        EXPECT_EQ(COUNT_IN(text, channel), 1) << channel << "\n" << text;
    }
    if (std::string(c.format) == "aes31") {
      const DumpRun back = dump({"aes31", written});
      ASSERT_EQ(back.status, 0) << back.err;
      EXPECT_EQ(LINES_OF(back.out, "clip").size(), 6u) << back.out;
    }
  }
}

// A stereo track of a Pro Tools session loads as the track and a channel
// track; saved as a Nuendo XML archive it is one stereo track playing its
// stereo file, which needs no split. The mono track behind it is a track
// of its own.
TEST_F(Seams, ProToolsStereoTrackIsOneTrackOfTheNuendoArchive) {
  TempDir out;
  const DumpRun ptx = dump({"samplitude", samplitude({"dia.wav"}, {"fx.wav"}), "--answer", "yes", "--save", "ptx",
                            out.file("s.ptx")});
  ASSERT_EQ(ptx.status, 0) << ptx.err;
  const DumpRun loaded = dump({"ptx", out.file("s.ptx")});
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  ASSERT_EQ(LINES_OF(loaded.out, "clip").size(), 3u) << "a clip on the track, on its channel track and on the mono track";
  const DumpRun save = dump({"ptx", out.file("s.ptx"), "--answer", "yes", "--save", "nuendo", out.file("s.xml")});
  ASSERT_EQ(save.status, 0) << save.err;
  EXPECT_TRUE(FilesNamedBelow(out.path(), "dia#1.wav").empty()) << "a stereo file on a stereo track is not split";
  EXPECT_TRUE(FilesNamedBelow(out.path(), "dia#2.wav").empty());
  const std::string xml = the_file(out.path(), "s.xml");
  ASSERT_FALSE(xml.empty());
  const DumpRun back = dump({"nuendo", xml});
  ASSERT_EQ(back.status, 0) << back.err;
  std::vector<std::string> audio;
  for (const std::string& t : LINES_OF(back.out, "track"))
    if (DUMP_FIELD(t, "TYP") == "AUDIO") audio.push_back(DUMP_FIELD(t, "NAME") + " " + DUMP_FIELD(t, "FORMAT"));
  EXPECT_EQ(audio, (std::vector<std::string>{"Stereo stereo", "Mono mono"})) << back.out;
  const std::vector<std::string> clips = LINES_OF(back.out, "clip");
  ASSERT_EQ(clips.size(), 2u) << back.out;
  std::vector<std::string> paths;
  for (const std::string& f : LINES_OF(back.out, "file")) paths.push_back(DUMP_FIELD(f, "PFAD"));
  EXPECT_EQ(paths, (std::vector<std::string>{dir.file("dia.wav"), dir.file("fx.wav")})) << back.out;
}

// The channel track of a Pro Tools stereo track plays the further channel
// of its head's clip: every writer that writes a clip with all channels of
// its file writes that clip once, on one track; the mono track behind it
// keeps its own clip. With "Split" the head's clip gives one clip per
// channel file.
TEST_F(Seams, ProToolsChannelTracksAreTheHeadClipsFurtherChannels) {
  struct Case {
    const char* format;
    const char* target;
    bool split;
    std::vector<std::string> dia;  // the files the dia clip plays after the trip
  };
  const std::vector<std::string> whole = {"dia.wav"};
  const std::vector<std::string> split = {"dia#1.wav", "dia#2.wav"};
  const Case cases[] = {
      {"aes31", "s.adl", false, whole},      {"samplitude", "s.edl", false, whole}, {"opentl", "s.tl", false, whole},
      {"vegas", "s.txt", false, whole},      {"pt5", "s.pt5", false, whole},        {"cmx", "s.edl", false, whole},
      {"nuendo", "s.xml", false, whole},     {"aes31", "s.adl", true, split},       {"vegas", "s.txt", true, split},
      {"nuendo", "s.xml", true, split},
  };
  TempDir made;
  const DumpRun ptx = dump({"samplitude", samplitude({"dia.wav"}, {"fx.wav"}), "--answer", "yes", "--save", "ptx",
                            made.file("s.ptx")});
  ASSERT_EQ(ptx.status, 0) << ptx.err;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + (c.split ? " with Split" : ""));
    // A split puts the list into a project folder beside the source.
    TempDir out;
    std::filesystem::copy_file(made.file("s.ptx"), out.file("s.ptx"));
    std::vector<std::string> args = {"ptx", out.file("s.ptx"), "--answer", "yes"};
    if (std::string(c.format) == "cmx") args.insert(args.end(), {"--set", "cmx_set_useSourcetable=1"});
    if (c.split) args.insert(args.end(), {"--set", "SPLIT=1"});
    args.insert(args.end(), {"--save", c.format, out.file(c.target)});
    const DumpRun save = dump(args);
    ASSERT_EQ(save.status, 0) << save.err;
    const std::vector<std::string> written = FilesNamedBelow(out.path(), c.target);
    ASSERT_EQ(written.size(), 1u);
    std::vector<std::string> back_args = {c.format, written.front()};
    if (std::string(c.format) == "cmx")
      back_args.insert(back_args.end(), {"--set", "cmx_set_useSourcetable=1", "--set", "cmx_useClipnamesAsFilenames=0"});
    const DumpRun back = dump(back_args);
    ASSERT_EQ(back.status, 0) << back.err;
    std::map<std::string, std::string> files;  // id -> file name
    for (const std::string& f : LINES_OF(back.out, "file")) {
      const std::string path = DUMP_FIELD(f, "PFAD");
      files.emplace(DUMP_FIELD(f, "ID"), path.substr(path.rfind('/') + 1));
    }
    std::vector<std::string> dia;
    int fx = 0;
    for (const std::string& clip : LINES_OF(back.out, "clip")) {
      const std::string name = files.count(DUMP_FIELD(clip, "DATEIID")) ? files[DUMP_FIELD(clip, "DATEIID")] : "";
      if (name.rfind("dia", 0) == 0) dia.push_back(name);
      if (name == "fx.wav") ++fx;
    }
    std::sort(dia.begin(), dia.end());
    EXPECT_EQ(dia, c.dia) << back.out;
    EXPECT_EQ(fx, 1) << back.out;
  }
}

// Clips a format has no place for: a picture clip of a Vegas list. A
// format that has none leaves them out and says how many in one notice,
// or, for picture clips with "set dummy audioclip to cut point", writes
// each as a clip of the placeholder at its cut points; a format that has a
// place for them writes them as what they are. The
// region tracks a PTX save wrote for its markers are no such clips: they
// load back as the markers, which every format here writes as markers.
TEST_F(Seams, ClipsAFormatHasNoPlaceForAreLeftOutAndTold) {
  // A Samplitude EDL with a mono clip and two markers, saved as PTX: the
  // PTX session holds the markers and the region tracks made of them,
  // which load back as the markers (not as region clips of a track).
  const std::string edl =
      dir.write("markers.edl", ReadFile(samplitude({"fx.wav"})) +
                                   "Markerlist:\n#Play-In     Type-ID CP EM ISRC           Name\n#---\n"
                                   "       24000      1       \"\"             \"Start\"\n"
                                   "       72000      1       \"\"             \"Door\"\n\n");
  TempDir made;
  const DumpRun ptx = dump({"samplitude", edl, "--answer", "yes", "--save", "ptx", made.file("markers.ptx")});
  ASSERT_EQ(ptx.status, 0) << ptx.err;
  const DumpRun loaded = dump({"ptx", made.file("markers.ptx")});
  ASSERT_EQ(COUNT_IN(loaded.out, "TYP=REGION"), 0) << loaded.out;
  ASSERT_EQ(LINES_OF(loaded.out, "marker").size(), 2u) << loaded.out;
  // A Vegas list with a picture row and an audio row; the picture file is
  // there (a missing one is offline, and its clip is not written at all).
  ASSERT_TRUE(testing_support::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=32x24:rate=25:duration=2", "-c:v",
                                       "mpeg4", dir.file("REEL1.mov")}))
      << "ffmpeg is needed";
  const std::string vegas = dir.write(
      "rows.txt",
      "\"ID\";\"Track\";\"StartTime\";\"Length\";\"PlayRate\";\"Locked\";\"Normalized\";\"StretchMethod\";\"Looped\";"
      "\"OnRuler\";\"MediaType\";\"FileName\";\"Stream\";\"StreamStart\";\"StreamLength\";\"FadeTimeIn\";"
      "\"FadeTimeOut\";\"SustainGain\";\"CurveIn\";\"GainIn\";\"CurveOut\";\"GainOut\";\"Layer\";\"Color\";"
      "\"CurveInR\";\"CurveOutR\";\"PlayPitch\";\"LockPitch\";\"FirstChannel\";\"Channels\"\n"
      "1; 0;     0.0000;  2000.0000; 1.0000; FALSE; FALSE; 0; FALSE; FALSE; VIDEO; \"" + dir.file("REEL1.mov") +
          "\"; 0;     0.0000;  2000.0000;     0.0000;     0.0000;  1.000000; 2; 0; 1; 0; 0; -1; -2; 1; 0.000000; "
          "FALSE; 0; 0\n"
          "2; 1;  1000.0000;  1000.0000; 1.0000; FALSE; FALSE; 0; FALSE; FALSE; AUDIO; \"" + dir.file("fx.wav") +
          "\"; 0;     0.0000;  1000.0000;     0.0000;     0.0000;  1.000000; 2; 0; 1; 0; 0; -1; -2; 1; 0.000000; "
          "FALSE; 0; 0\n");
  struct Case {
    const char* source;  // "ptx" (the markers) or "vegas" (the picture)
    const char* format;
    const char* target;
    const char* told;       // the notice, or "" for none
    int clips;              // the clips the written file loads with
    const char* kept_kind;  // the kind of the clip kept besides the audio clip ("" for none)
    // "set dummy audioclip to cut point": the picture clip a clip of the
    // placeholder at its cut points where the format has no picture (the
    // kind "cut point").
    const char* cut_points = "1";
  };
  const char* const picture = "1 picture clip(s) will be left out";
  const Case cases[] = {
      {"ptx", "aes31", "s.adl", "", 1, ""},
      {"ptx", "opentl", "s.tl", "", 1, ""},
      {"ptx", "pt5", "s.pt5", "", 1, ""},
      {"ptx", "samplitude", "s.edl", "", 1, ""},
      {"ptx", "nuendo", "s.xml", "", 1, ""},
      {"vegas", "aes31", "s.adl", picture, 1, "", "0"},
      {"vegas", "opentl", "s.tl", picture, 1, "", "0"},
      {"vegas", "pt5", "s.pt5", picture, 1, "", "0"},
      {"vegas", "ptx", "s.ptx", picture, 1, "", "0"},
      {"vegas", "aes31", "s.adl", "", 2, "cut point"},
      {"vegas", "opentl", "s.tl", "", 2, "cut point"},
      {"vegas", "pt5", "s.pt5", "", 2, "cut point"},
      {"vegas", "ptx", "s.ptx", "", 2, "cut point"},
      {"vegas", "samplitude", "s.edl", "", 2, "VIDEO"},
      {"vegas", "nuendo", "s.xml", "", 2, "VIDEO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " -> " + c.format + ", cut points " + c.cut_points);
    TempDir out;
    const std::string source = std::string(c.source) == "ptx" ? made.file("markers.ptx") : vegas;
    // Without the markers' own copies as clips of the placeholder (an option
    // of the save, on by default).
    const DumpRun save = dump({c.source, source, "--answer", "yes", "--set", "markertoclip=0", "--set",
                               std::string("cmx_set_audioclip=") + c.cut_points, "--save", c.format,
                               out.file(c.target)});
    ASSERT_EQ(save.status, 0) << save.err;
    EXPECT_EQ(COUNT_IN(save.err, "Clips left out!"), *c.told == '\0' ? 0 : 1) << save.err;
    if (*c.told != '\0') {
      EXPECT_EQ(COUNT_IN(save.err, c.told), 1) << save.err;
    }
    const std::string written = the_file(out.path(), c.target);
    ASSERT_FALSE(written.empty());
    const DumpRun back = dump({c.format, written});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(static_cast<int>(LINES_OF(back.out, "clip").size()), c.clips) << back.out;
    std::map<std::string, std::string> files;  // id -> path
    for (const std::string& f : LINES_OF(back.out, "file")) files.emplace(DUMP_FIELD(f, "ID"), DUMP_FIELD(f, "PFAD"));
    // The clips in track order, each with its track's kind: a kept clip is
    // of that kind or on a track of that kind (the Nuendo XML reader takes a
    // video event that names its pool clip by reference as a clip of its
    // video track).
    int kept = 0;
    std::string track_kind;
    std::istringstream lines(back.out);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("track ", 0) == 0) track_kind = DUMP_FIELD(line, "TYP");
      if (line.rfind("clip ", 0) != 0) continue;
      const std::string path = files.count(DUMP_FIELD(line, "DATEIID")) ? files[DUMP_FIELD(line, "DATEIID")] : "";
      const bool cut_point = std::string(c.kept_kind) == "cut point" && DUMP_FIELD(line, "TYP") != "VIDEO" &&
                             std::filesystem::path(path).filename() == "DUMMY.WAV" && DUMP_FIELD(line, "PLAYIN") == "0" &&
                             DUMP_FIELD(line, "PLAYOUT") == "96000";
      if (cut_point ||
          (*c.kept_kind != '\0' && (DUMP_FIELD(line, "TYP") == c.kept_kind || track_kind == c.kept_kind))) {
        ++kept;
        continue;
      }
      EXPECT_EQ(path, dir.file("fx.wav")) << "no clip but the one of fx.wav, none on the placeholder: " << line;
    }
    if (*c.kept_kind != '\0') {
      EXPECT_EQ(kept, c.clips - 1) << back.out;
    }
    if (std::string(c.source) == "ptx") {
      EXPECT_EQ(LINES_OF(back.out, "marker").size(), 2u) << "the markers themselves are written\n" << back.out;
    }
  }
}

// The loudest clip gain and volume automation value of a list preset the
// save's gain bars, and with the default options the save lowers the clip
// gains or automation values it writes by what the bar shows: the loudest
// value rounded to a whole dB (a half to the even neighbour) less what the
// save leaves alone. Every save rounds the same way: a 24.50 dB clip comes
// back from the Nuendo XML save 1 dB lower, not 2, and a 6.50 dB point from
// the Samplitude EDL save unchanged, not 1 dB lower.
TEST_F(Seams, EverySaveRoundsTheGainBarPresetTheSameWay) {
  struct Case {
    const char* format;
    const char* target;
    const char* clip_gain;   // "" for a clip without gain
    const char* fader;       // the volume automation value ("" for none)
    double clip_back;        // the clip gain read back
    double fader_back;       // the automation value read back
  };
  const Case cases[] = {
      {"nuendo", "s.xml", "24.50", "", 23.5, 0},      {"nuendo", "s.xml", "25.50", "", 22.5, 0},
      {"nuendo", "s.xml", "24.49", "", 23.49, 0},     {"nuendo", "s.xml", "24.51", "", 22.51, 0},
      {"nuendo", "s.xml", "", "6.50", 0, 6.5},        {"nuendo", "s.xml", "", "7.50", 0, 5.5},
      {"nuendo", "s.xml", "", "12.50", 0, 6.5},       {"samplitude", "s.edl", "", "6.50", 0, 6.5},
      {"samplitude", "s.edl", "", "7.50", 0, 5.5},    {"pt5", "s.pt5", "", "12.50", 0, 12.5},
      {"pt5", "s.pt5", "", "13.50", 0, 11.5},         {"ptx", "s.ptx", "", "12.50", 0, 12.5},
      {"ptx", "s.ptx", "", "13.50", 0, 11.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " clip gain " + c.clip_gain + " automation " + c.fader);
    Adl a;
    a.tracks = {"Dialog"};
    a.sources = {Adl::source(1, "URL:file://localhost" + dir.file("fx.wav"))};
    std::vector<std::string> sub = {"(Rem)  NAME  \"fx\""};
    if (*c.clip_gain != '\0') sub.push_back(std::string("(Gain)  _       ") + c.clip_gain);
    a.events = {Adl::event(1, 1, "1", "00.00.00.00/0000", "00.00.00.00/0000", "00.00.01.00/0000", sub)};
    if (*c.fader != '\0') a.fader = {std::string("(FP)  1  00.00.00.10/0000       ") + c.fader};
    TempDir out;
    const std::string list = out.write("gain.adl", a.text());
    const DumpRun save = dump({"aes31", list, "--answer", "yes", "--save", c.format, out.file(c.target)});
    ASSERT_EQ(save.status, 0) << save.err;
    const std::string written = the_file(out.path(), c.target);
    ASSERT_FALSE(written.empty());
    const DumpRun back = dump({c.format, written});
    ASSERT_EQ(back.status, 0) << back.err;
    const std::vector<std::string> clips = LINES_OF(back.out, "clip");
    ASSERT_EQ(clips.size(), 1u) << back.out;
    const std::string gain = DUMP_FIELD(clips[0], "GAIN");
    EXPECT_NEAR(gain.empty() ? 0.0 : std::stod(gain), c.clip_back, 0.006) << back.out;
    if (*c.fader != '\0') {
      const std::vector<std::string> points = LINES_OF(back.out, "gain");
      ASSERT_FALSE(points.empty()) << back.out;
      for (const std::string& p : points) EXPECT_NEAR(std::stod(DUMP_FIELD(p, "VALUE")), c.fader_back, 0.006) << p;
    }
  }
}

// Mono tracks of our own Pro Tools session on a stereo AIFF, which the
// split does not take: the Nuendo XML save keeps the clip on the AIFF.
TEST_F(Seams, FailedSplitLeavesTheClipOnItsFile) {
  TempDir out;
  const DumpRun ptx = dump({"aes31", adl({"dia.aif"}), "--answer", "yes", "--save", "ptx", out.file("s.ptx")});
  ASSERT_EQ(ptx.status, 0) << ptx.err;
  const DumpRun save = dump({"ptx", out.file("s.ptx"), "--answer", "yes", "--save", "nuendo", out.file("s.xml")});
  ASSERT_EQ(save.status, 0) << save.err;
  EXPECT_EQ(COUNT_IN(save.out, "no media for clip"), 0) << save.out;
  const std::string xml = the_file(out.path(), "s.xml");
  ASSERT_FALSE(xml.empty());
  const DumpRun back = dump({"nuendo", xml});
  ASSERT_EQ(back.status, 0) << back.err;
  const std::vector<std::string> clips = LINES_OF(back.out, "clip");
  ASSERT_EQ(clips.size(), 1u) << back.out;
  const std::vector<std::string> files = LINES_OF(back.out, "file");
  ASSERT_EQ(files.size(), 1u) << back.out;
  EXPECT_EQ(DUMP_FIELD(files[0], "PFAD"), dir.file("dia.aif"));
  EXPECT_EQ(DUMP_FIELD(clips[0], "DATEIID"), DUMP_FIELD(files[0], "ID"));
}

// With "export only used files", a save that leaves out the clips of
// offline media says how many before it writes; one that would leave out
// every clip writes nothing and fails.
TEST_F(Seams, SavesTellTheClipsOfOfflineMediaTheyLeaveOut) {
  struct Case {
    const char* format;
    const char* target;
    std::vector<std::string> files;
    const char* told;
    bool written;
  };
  const std::vector<std::string> some = {"dia.wav", "/nonexistent/gone.wav"};
  const std::vector<std::string> all = {"/nonexistent/gone.wav"};
  const char* const left_out = "1 of 2 clips will be removed";
  const char* const nothing = "All 1 clips would be removed: nothing is saved";
  const Case cases[] = {
      {"samplitude", "s.edl", some, left_out, true}, {"vegas", "s.txt", some, left_out, true},
      {"nuendo", "s.xml", some, left_out, true},     {"ptx", "s.ptx", some, left_out, true},
      {"samplitude", "s.edl", all, nothing, false},  {"vegas", "s.txt", all, nothing, false},
      {"nuendo", "s.xml", all, nothing, false},      {"ptx", "s.ptx", all, nothing, false},
      {"aes31", "s.adl", all, nothing, false},       {"opentl", "s.tl", all, nothing, false},
      {"pt5", "s.pt5", all, nothing, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + ", " + c.told);
    TempDir out;
    const DumpRun save =
        dump({"samplitude", samplitude(c.files), "--answer", "yes", "--save", c.format, out.file(c.target)});
    EXPECT_EQ(save.status == 0, c.written) << save.err;
    EXPECT_EQ(COUNT_IN(save.err, c.told), 1) << save.err;
    EXPECT_EQ(FilesNamedBelow(out.path(), c.target).size(), c.written ? 1u : 0u);
  }
}

// A clip of offline media is named in the log once for the save that
// leaves it out, though the save builds its list up to three times (the
// preview, the counts after the options dialog, the list it writes): it
// was named once per list. A save that keeps the clip names it nowhere:
// the Pro Tools 5 save's count of what a removal of offline media would
// leave named every offline clip, also where the options keep them.
TEST_F(Seams, AClipOfOfflineMediaIsToldOnceAndOnlyWhereItIsLeftOut) {
  struct Case {
    const char* format;
    const char* target;
    const char* only_used;
    int told;
  };
  const Case cases[] = {
      {"samplitude", "s.edl", "1", 1}, {"vegas", "s.txt", "1", 1}, {"nuendo", "s.xml", "1", 1},
      {"ptx", "s.ptx", "1", 1},        {"aes31", "s.adl", "1", 1}, {"opentl", "s.tl", "1", 1},
      {"pt5", "s.pt5", "0", 0},        {"aes31", "s.adl", "0", 0},
  };
  const std::string list = samplitude({"dia.wav", "/nonexistent/gone.wav"});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " only used " + c.only_used);
    TempDir out;
    const DumpRun save = dump({"samplitude", list, "--set", std::string("export_Only_Used_Files=") + c.only_used,
                               "--answer", "yes", "--save", c.format, out.file(c.target)});
    ASSERT_EQ(save.status, 0) << save.err;
    EXPECT_EQ(COUNT_IN(save.out, "no media for clip gone"), c.told) << save.out;
    const std::string saved = the_file(out.path(), c.target);
    ASSERT_FALSE(saved.empty());
    const DumpRun back = dump({c.format, saved});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(COUNT_IN(back.out, "gone") > 0, c.told == 0) << back.out;
  }
}

// A save that would write no clip of the list, of a selection that holds
// clips, fails with a box and writes nothing, whatever else it would hold;
// a list whose only clip that the save keeps is a picture clip saves it.
// A Vegas list whose sound file is offline (its clip removed) and whose
// picture row plays a picture file (made by ffmpeg, or missing: a picture
// file keeps its reference, only sound media are removed for being
// offline): a format with picture writes the picture clip, and the removal
// notice of one says that the picture clip stays; a format without picture
// writes it as a clip of the placeholder at its cut points with "set dummy
// audioclip to cut point", and without the option fails with a box that
// names it. A list of the offline sound clip alone fails in every format
// (as a save that would remove every clip).
TEST_F(Seams, ASaveThatWritesNoClipOfTheListFails) {
  ASSERT_TRUE(testing_support::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=32x24:rate=25:duration=1", "-c:v", "mpeg4",
                                       dir.file("pic.mov")}))
      << "ffmpeg is needed";
  const auto vegas = [this](const std::string& picture) {
    const std::string row_tail =
        "\"; 0;     0.0000;  1000.0000;     0.0000;     0.0000;  1.000000; 2; 0; 1; 0; 0; -1; -2; 1; 0.000000; "
        "FALSE; 0; 0\n";
    std::string rows =
        "\"ID\";\"Track\";\"StartTime\";\"Length\";\"PlayRate\";\"Locked\";\"Normalized\";\"StretchMethod\";"
        "\"Looped\";\"OnRuler\";\"MediaType\";\"FileName\";\"Stream\";\"StreamStart\";\"StreamLength\";"
        "\"FadeTimeIn\";\"FadeTimeOut\";\"SustainGain\";\"CurveIn\";\"GainIn\";\"CurveOut\";\"GainOut\";"
        "\"Layer\";\"Color\";\"CurveInR\";\"CurveOutR\";\"PlayPitch\";\"LockPitch\";\"FirstChannel\";"
        "\"Channels\"\n";
    if (!picture.empty())
      rows += "1; 0;     0.0000;  1000.0000; 1.0000; FALSE; FALSE; 0; FALSE; FALSE; VIDEO; \"" + picture + row_tail;
    rows += "2; 1;     0.0000;  1000.0000; 1.0000; FALSE; FALSE; 0; FALSE; FALSE; AUDIO; \"/nonexistent/gone.wav" +
            row_tail;
    return dir.write("rows.txt", rows);
  };
  const char* const nothing = "clips of the selected tracks is a clip this format writes: nothing is saved.";
  // (The boxes come with their quotes escaped.)
  const char* const option =
      "The 1 picture clip(s) are left out: this format has no picture tracks. To keep their cut points as silent "
      "clips, select \\\"set dummy audioclip to cut point\\\" on the CMX tab of the preferences.";
  const char* const stays = "1 picture clip(s) of offline picture files stay as references";
  enum Picture { Online, Offline, None };
  struct Case {
    const char* format;
    const char* target;
    Picture picture;
    const char* cut_points;
    // What the written file loads back with: its picture clips, its
    // clips of the placeholder; or nothing written.
    bool written;
    int pictures = 0, placeholders = 0;
    int picture_stays = 0;  // times the removal notice says the picture clip stays
  };
  // (A CMX list names reels, not files: it writes the offline sound clip.)
  const Case cases[] = {
      {"vegas", "s.txt", Online, "1", true, 1},       {"samplitude", "s.edl", Online, "1", true, 1},
      {"nuendo", "s.xml", Online, "1", true, 1},      {"vegas", "s.txt", Offline, "1", true, 1, 0, 1},
      {"aes31", "s.adl", Online, "1", true, 0, 1},    {"opentl", "s.tl", Online, "1", true, 0, 1},
      {"pt5", "s.pt5", Online, "1", true, 0, 1},      {"ptx", "s.ptx", Online, "1", true, 0, 1},
      {"aes31", "s.adl", Offline, "1", true, 0, 1},   {"ptx", "s.ptx", Offline, "1", true, 0, 1},
      {"aes31", "s.adl", Online, "0", false},         {"opentl", "s.tl", Online, "0", false},
      {"pt5", "s.pt5", Online, "0", false},           {"ptx", "s.ptx", Offline, "0", false},
      {"vegas", "s.txt", Online, "0", true, 1},       {"vegas", "s.txt", None, "1", false},
      {"samplitude", "s.edl", None, "1", false},      {"nuendo", "s.xml", None, "1", false},
      {"aes31", "s.adl", None, "1", false},           {"ptx", "s.ptx", None, "1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + (c.picture == Online ? ", picture online" : c.picture == Offline ? ", picture offline" : ", no picture") +
                 ", cut points " + c.cut_points);
    TempDir out;
    const std::string list =
        vegas(c.picture == Online ? dir.file("pic.mov") : c.picture == Offline ? "/nonexistent/pic.mov" : "");
    const DumpRun save = dump({"vegas", list, "--answer", "yes", "--set",
                               std::string("cmx_set_audioclip=") + c.cut_points, "--save", c.format,
                               out.file(c.target)});
    EXPECT_EQ(COUNT_IN(save.err, stays), c.picture_stays) << save.err;
    if (!c.written) {
      EXPECT_NE(save.status, 0) << save.err;
      // Without the picture row the refusal of a save that would remove
      // every clip comes first.
      EXPECT_EQ(COUNT_IN(save.err, "nothing is saved"), 1) << save.err;
      EXPECT_EQ(COUNT_IN(save.err, std::string("None of the 2 ") + nothing), c.picture == None ? 0 : 1) << save.err;
      EXPECT_EQ(COUNT_IN(save.err, option), c.picture == None ? 0 : 1) << save.err;
      EXPECT_EQ(FilesNamedBelow(out.path(), c.target).size(), 0u);
      continue;
    }
    ASSERT_EQ(save.status, 0) << save.err;
    EXPECT_EQ(COUNT_IN(save.err, "nothing is saved"), 0) << save.err;
    const std::string written = the_file(out.path(), c.target);
    ASSERT_FALSE(written.empty());
    const DumpRun back = dump({c.format, written, "--set", "export_Only_Used_Files=0"});
    ASSERT_EQ(back.status, 0) << back.err;
    int pictures = 0, placeholders = 0;
    for (const std::string& clip : LINES_OF(back.out, "clip")) {
      EXPECT_EQ(DUMP_FIELD(clip, "PFAD").find("gone.wav"), std::string::npos) << clip;
      if (DUMP_FIELD(clip, "TYP") == "VIDEO") ++pictures;
      else if (DUMP_FIELD(clip, "PFAD").find("DUMMY.WAV") != std::string::npos) ++placeholders;
      else ADD_FAILURE() << "a sound clip: " << clip;
    }
    EXPECT_EQ(pictures, c.pictures) << back.out;
    EXPECT_EQ(placeholders, c.placeholders) << back.out;
  }
}

// One camera file (made by ffmpeg, picture and sound) serves a picture
// clip and a sound clip of a Vegas list. The Nuendo XML archive reads back
// what it wrote, trip after trip: the picture event is a picture clip on
// the camera file, the sound event a sound clip on it, at their places.
// (The picture event came back as a sound clip on the placeholder.)
TEST_F(Seams, NuendoArchiveReadsBackPictureAndSoundOfOneFile) {
  ASSERT_TRUE(testing_support::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=32x24:rate=25:duration=3", "-f", "lavfi",
                                       "-i", "sine=frequency=440:sample_rate=48000:duration=3", "-c:v", "mpeg4",
                                       "-c:a", "pcm_s24le", "-shortest", dir.file("cam.mov")}))
      << "ffmpeg is needed";
  const std::string row_head = "; FALSE; FALSE; 0; FALSE; FALSE; ";
  const std::string row_tail = "; 0;     0.0000;     0.0000;  1.000000; 2; 0; 1; 0; 0; -1; -2; 1; 0.000000; FALSE; 0; 1\n";
  const std::string list = dir.write(
      "rows.txt",
      "\"ID\";\"Track\";\"StartTime\";\"Length\";\"PlayRate\";\"Locked\";\"Normalized\";\"StretchMethod\";\"Looped\";"
      "\"OnRuler\";\"MediaType\";\"FileName\";\"Stream\";\"StreamStart\";\"StreamLength\";\"FadeTimeIn\";"
      "\"FadeTimeOut\";\"SustainGain\";\"CurveIn\";\"GainIn\";\"CurveOut\";\"GainOut\";\"Layer\";\"Color\";"
      "\"CurveInR\";\"CurveOutR\";\"PlayPitch\";\"LockPitch\";\"FirstChannel\";\"Channels\"\n"
      "1; 0;  1000.0000;  1500.0000; 1.0000" + row_head + "VIDEO; \"" + dir.file("cam.mov") + "\"; 0;   500.0000;  1500.0000" +
      row_tail + "2; 1;  1000.0000;  1500.0000; 1.0000" + row_head + "AUDIO; \"" + dir.file("cam.mov") +
      "\"; 0;   500.0000;  1500.0000" + row_tail);
  // The clips of a dump: kind, file (through the clip's file record, whose
  // kind must be the clip's) and times.
  const auto clips = [](const DumpRun& run) {
    std::map<std::string, std::string> files;  // kind and id -> path
    for (const std::string& f : LINES_OF(run.out, "file")) files.emplace(DUMP_FIELD(f, "TYP") + DUMP_FIELD(f, "ID"), DUMP_FIELD(f, "PFAD"));
    std::vector<std::string> out;
    for (const std::string& c : LINES_OF(run.out, "clip")) {
      const std::string kind = DUMP_FIELD(c, "TYP");
      const auto file = files.find(kind + DUMP_FIELD(c, "DATEIID"));
      out.push_back(kind + " " + (file == files.end() ? "no " + kind + " file record" : file->second) + " clip " +
                    DUMP_FIELD(c, "PFAD") + " " + DUMP_FIELD(c, "PLAYIN") + "-" + DUMP_FIELD(c, "PLAYOUT") + " from " + DUMP_FIELD(c, "RECIN"));
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  const DumpRun source = dump({"vegas", list});
  ASSERT_EQ(source.status, 0) << source.err;
  const std::string cam = dir.file("cam.mov");
  const std::vector<std::string> want = {"AUDIO " + cam + " clip " + cam + " 48000-120000 from 24000",
                                         "VIDEO " + cam + " clip " + cam + " 48000-120000 from 24000"};
  ASSERT_EQ(clips(source), want) << source.out;
  TempDir out;
  std::string from = list, format = "vegas";
  for (const char* target : {"one.xml", "two.xml"}) {
    SCOPED_TRACE(target);
    // Without the automatic fades, which lengthen the clips.
    const DumpRun save =
        dump({format, from, "--answer", "yes", "--set", "autofade=0", "--save", "nuendo", out.file(target)});
    ASSERT_EQ(save.status, 0) << save.err;
    from = the_file(out.path(), target);
    ASSERT_FALSE(from.empty());
    format = "nuendo";
    const DumpRun back = dump({"nuendo", from});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(clips(back), want) << back.out;
  }
}

// The Nuendo XML archive read back the way the writer wrote it: its marker
// and scene tracks come back as markers and scenes (no track and no marker
// more per trip), and a second pan lane stays.
TEST_F(Seams, NuendoArchiveTripsDoNotGrow) {
  for (const char* seed : {"markers_and_scenes.xml", "automation.xml"}) {
    SCOPED_TRACE(seed);
    const std::string source = std::string(QV_TEST_SOURCE_DIR) + "/fuzz/seeds/nuendo_reader/" + seed;
    TempDir out;
    std::vector<std::string> kept;
    std::string from = source;
    for (const char* target : {"one.xml", "two.xml"}) {
      const DumpRun save = dump({"nuendo", from, "--answer", "yes", "--set", "export_Only_Used_Files=0", "--save",
                                 "nuendo", out.file(target)});
      ASSERT_EQ(save.status, 0) << save.err;
      from = out.file(target);
      const DumpRun back = dump({"nuendo", from});
      ASSERT_EQ(back.status, 0) << back.err;
      std::string kinds;
      for (const char* kind : {"track", "clip", "marker", "scene", "gain", "pan", "mute"})
        kinds += std::string(kind) + "=" + std::to_string(LINES_OF(back.out, kind).size()) + " ";
      std::string lanes;
      for (const std::string& p : LINES_OF(back.out, "pan")) lanes += DUMP_FIELD(p, "LANE") + ":" + DUMP_FIELD(p, "VALUE") + " ";
      kept.push_back(kinds + lanes);
    }
    const DumpRun loaded = dump({"nuendo", source});
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    std::string lanes;
    for (const std::string& p : LINES_OF(loaded.out, "pan")) lanes += DUMP_FIELD(p, "LANE") + ":" + DUMP_FIELD(p, "VALUE") + " ";
    EXPECT_NE(kept[0].find(lanes), std::string::npos) << kept[0] << "\n" << lanes;
    EXPECT_EQ(kept[0], kept[1]);
    const std::string markers = "marker=" + std::to_string(LINES_OF(loaded.out, "marker").size()) + " ";
    EXPECT_NE(kept[0].find(markers), std::string::npos) << markers << " in " << kept[0];
  }
}

// A file named in Latin-1 bytes (as a Windows or an older Mac volume names
// it), taken into the Nuendo XML archive: the UTF-8 document holds the
// name's Latin-1 reading, and a load finds the file under the bytes it
// has, so the clip is online on the next trip. A file whose UTF-8 name is
// on disk keeps it.
TEST_F(Seams, NuendoArchiveFindsFilesNamedInLatin1) {
  struct Case {
    const char* what;
    std::string file;
  };
  const Case cases[] = {{"Latin-1", "caf\xe9 \xc0 1.wav"}, {"UTF-8", "caf\xc3\xa9 \xc3\x80 2.wav"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "1", dir.file(c.file), "synth", "2",
                                      "sine", "700"}));
    TempDir out;
    const DumpRun save =
        dump({"samplitude", samplitude({c.file}), "--answer", "yes", "--save", "nuendo", out.file("s.xml")});
    ASSERT_EQ(save.status, 0) << save.err;
    const DumpRun back = dump({"nuendo", out.file("s.xml")});
    ASSERT_EQ(back.status, 0) << back.err;
    const std::vector<std::string> files = LINES_OF(back.out, "file");
    ASSERT_EQ(files.size(), 1u) << back.out;
    EXPECT_EQ(DUMP_FIELD(files[0], "PFAD"), dir.file(c.file));
    EXPECT_EQ(DUMP_FIELD(files[0], "OFFLINE"), "0");
    EXPECT_EQ(LINES_OF(back.out, "clip").size(), 1u) << back.out;
  }
}

}  // namespace
