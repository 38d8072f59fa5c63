// Media where users keep them, through whole saves with media made at test
// time: a camera file with picture and sound, a picture file that lives on
// another machine.
#include <gtest/gtest.h>

#include <algorithm>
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
using testing_support::FilesNamedBelow;
using testing_support::LINES_OF;
using testing_support::ReadFile;
using testing_support::TempDir;

namespace {

// A Vegas list: one row per (kind, file), each two seconds from the start.
std::string vegas_rows(const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& rows) {
  std::string text =
      "\"ID\";\"Track\";\"StartTime\";\"Length\";\"PlayRate\";\"Locked\";\"Normalized\";\"StretchMethod\";\"Looped\";"
      "\"OnRuler\";\"MediaType\";\"FileName\";\"Stream\";\"StreamStart\";\"StreamLength\";\"FadeTimeIn\";"
      "\"FadeTimeOut\";\"SustainGain\";\"CurveIn\";\"GainIn\";\"CurveOut\";\"GainOut\";\"Layer\";\"Color\";"
      "\"CurveInR\";\"CurveOutR\";\"PlayPitch\";\"LockPitch\";\"FirstChannel\";\"Channels\"\n";
  int n = 0;
  for (const auto& [kind, file] : rows) {
    text += std::to_string(n + 1) + "; " + std::to_string(n) +
            ";     0.0000;  2000.0000; 1.0000; FALSE; FALSE; 0; FALSE; FALSE; " + kind + "; \"" + file +
            "\"; 0;     0.0000;  2000.0000;     0.0000;     0.0000;  1.000000; 2; 0; 1; 0; 0; -1; -2; 1; 0.000000; "
            "FALSE; 0; 0\n";
    ++n;
  }
  return dir.write("rows.txt", text);
}

class MediaPlaces : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "1", dir.file("fx.wav"), "synth", "3",
                                      "sine", "700"}))
        << "sox is needed";
  }
  // A camera file: picture and two channels of sound.
  std::string camera(const std::string& name) {
    const std::string path = dir.file(name);
    EXPECT_TRUE(testing_support::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=32x24:rate=25:duration=3", "-f", "lavfi",
                                         "-i", "sine=frequency=440:sample_rate=48000:duration=3", "-ac", "2", "-c:v",
                                         "mpeg4", "-c:a", "pcm_s24le", "-shortest", path}))
        << "ffmpeg is needed";
    return path;
  }
  TempDir dir;
};

// A picture editor's CMX list cuts a camera file's picture ("V") and its
// sound ("AA"): the camera file is one file of every save. The AES31 list
// names it once in its source index, no save asks about doubled file
// names, the Pro Tools 5 save does not try to copy it, and the PTX save
// (which then copies nothing) makes no "Audio Files" folder. (Each kind of
// clip once had a save record of its own.)
TEST_F(MediaPlaces, ACameraFileIsOneFileOfTheSave) {
  const std::string cam = camera("cam.mov");
  const std::string list = dir.write(
      "cut.edl", "TITLE: REEL 4\nFCM: NON-DROP FRAME\n\n"
                 "001  CAM      V     C        00:00:00:00 00:00:02:00 01:00:00:00 01:00:02:00\n"
                 "* FROM CLIP NAME:  CLOSE UP\n* SOURCE FILE: " + cam + "\n"
                 "002  CAM      AA    C        00:00:00:00 00:00:02:00 01:00:00:00 01:00:02:00\n"
                 "* FROM CLIP NAME:  cam.mov\n* SOURCE FILE: " + cam + "\n"
                 "003  FX       A3    C        00:00:00:00 00:00:01:00 01:00:00:00 01:00:01:00\n"
                 "* FROM CLIP NAME:  fx.wav\n* SOURCE FILE: " + dir.file("fx.wav") + "\n");
  struct Case {
    const char* format;
    const char* target;
  };
  for (const Case& c : {Case{"aes31", "s.adl"}, Case{"pt5", "s.pt5"}, Case{"ptx", "s.ptx"},
                        Case{"samplitude", "s.edl"}, Case{"nuendo", "s.xml"}}) {
    SCOPED_TRACE(c.format);
    TempDir out;
    const DumpRun save = dump({"cmx", list, "--rate", "48000", "--fps", "25", "--answer", "yes", "--set",
                               "cmx_set_useSourcetable=1", "--set", "cmx_useClipnamesAsFilenames=0", "--save",
                               c.format, out.file(c.target)});
    ASSERT_EQ(save.status, 0) << save.err;
    EXPECT_EQ(COUNT_IN(save.err, "doubled file names"), 0) << save.err;
    EXPECT_EQ(COUNT_IN(save.out, "Not a media file"), 0) << save.out;
    const std::vector<std::string> written = FilesNamedBelow(out.path(), c.target);
    ASSERT_EQ(written.size(), 1u);
    const std::string text = ReadFile(written[0]);
    if (std::string(c.format) == "aes31") {
      EXPECT_EQ(COUNT_IN(text, "(F)  \"URL:file://localhost" + cam + "\""), 1) << text;
    }
    if (std::string(c.format) == "ptx") {
      EXPECT_EQ(written[0], out.file(c.target)) << "no project folder";
      EXPECT_TRUE(FilesNamedBelow(out.path(), "Audio Files").empty());
    }
  }
}

// A picture file usually lives on the picture editor's machine: a list of
// a sound row and a picture row on a missing picture file keeps both rows
// in every format with picture, with the default options ("remove all
// offline media references" on), and the picture clip reads back naming
// the missing file.
TEST_F(MediaPlaces, APictureFileOnAnotherMachineKeepsItsClip) {
  const std::string picture = "/nonexistent/cutting room/reel 1.mov";
  const std::string list = vegas_rows(dir, {{"VIDEO", picture}, {"AUDIO", dir.file("fx.wav")}});
  const DumpRun loaded = dump({"vegas", list});
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  bool shown_offline = false;
  for (const std::string& f : LINES_OF(loaded.out, "file"))
    shown_offline = shown_offline || (DUMP_FIELD(f, "PFAD") == picture && DUMP_FIELD(f, "OFFLINE") == "1");
  EXPECT_TRUE(shown_offline) << loaded.out;
  struct Case {
    const char* format;
    const char* target;
    std::vector<std::string> reread;  // the reader's further options
  };
  const Case cases[] = {{"vegas", "s.txt", {}},
                        {"samplitude", "s.edl", {}},
                        {"nuendo", "s.xml", {}},
                        // A CMX picture edit reads back as a picture clip
                        // where "set dummy audioclip to cut point" is off
                        // (on, it is a sound clip at its cut point).
                        {"cmx", "s.edl", {"--rate", "48000", "--fps", "25", "--set", "cmx_set_audioclip=0"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    TempDir out;
    const DumpRun save = dump({"vegas", list, "--answer", "yes", "--save", c.format, out.file(c.target)});
    ASSERT_EQ(save.status, 0) << save.err;
    const std::vector<std::string> written = FilesNamedBelow(out.path(), c.target);
    ASSERT_EQ(written.size(), 1u);
    std::vector<std::string> args = {c.format, written[0]};
    args.insert(args.end(), c.reread.begin(), c.reread.end());
    const DumpRun back = dump(args);
    ASSERT_EQ(back.status, 0) << back.err;
    std::vector<std::string> kinds;
    for (const std::string& clip : LINES_OF(back.out, "clip")) {
      kinds.push_back(DUMP_FIELD(clip, "TYP"));
      if (DUMP_FIELD(clip, "TYP") == "VIDEO") {
        EXPECT_EQ(std::filesystem::path(DUMP_FIELD(clip, "PFAD")).filename(), "reel 1.mov") << back.out;
      }
    }
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<std::string>{"AUDIO", "VIDEO"})) << back.out;
  }
}

// "Copy all" with media kept behind a symbolic link: a Vegas list of a
// link to a WAV file on another volume, a text file named like a WAV file
// and a WAV file after them, saved as AES31. The linked file and the file
// after it are copied into the project and the list names the copies; the
// text file is left where it is, the list names it there, and the save's
// end names it instead of reporting a self-contained project. (The link
// once stopped the copy with a box: nothing was copied and the save said
// it was done.)
TEST_F(MediaPlaces, CopyAllFollowsALinkAndNamesWhatItLeaves) {
  TempDir volume;
  const std::string real = volume.file("take 1.wav");
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "1", real, "synth", "3", "sine", "300"}));
  const std::string link = dir.file("link.wav");
  std::filesystem::create_symlink(real, link);
  const std::string notes = dir.write("notes.wav", "not a sound file\n");
  const std::string list =
      vegas_rows(dir, {{"AUDIO", link}, {"AUDIO", notes}, {"AUDIO", dir.file("fx.wav")}});
  TempDir out;
  const DumpRun save =
      dump({"vegas", list, "--answer", "yes", "--set", "COPYALL=1", "--save", "aes31", out.file("s.adl")});
  ASSERT_EQ(save.status, 0) << save.err;
  EXPECT_EQ(COUNT_IN(save.err, "Cannot copy this file"), 0) << save.err;
  const std::vector<std::string> written = FilesNamedBelow(dir.path(), "s.adl");
  ASSERT_EQ(written.size(), 1u) << "the list goes into the project folder";
  const std::string project = std::filesystem::path(written[0]).parent_path().string();
  EXPECT_EQ(testing_support::FilesIn(project + "/Audio Files"), (std::vector<std::string>{"fx.wav", "link.wav"}));
  EXPECT_EQ(ReadFile(project + "/Audio Files/link.wav"), ReadFile(real));
  EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link stays as it was";
  const DumpRun back = dump({"aes31", written[0]});
  ASSERT_EQ(back.status, 0) << back.err;
  std::vector<std::string> files;
  for (const std::string& f : LINES_OF(back.out, "file")) files.push_back(DUMP_FIELD(f, "PFAD"));
  std::sort(files.begin(), files.end());
  std::vector<std::string> want = {project + "/Audio Files/fx.wav", project + "/Audio Files/link.wav", notes};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(files, want) << back.out;
  EXPECT_EQ(COUNT_IN(save.err, "1 media file(s) not copied into the project, used where they are:\\r\\n" + notes), 1)
      << save.err;
}

// Files that begin as WAV files and are none: no fmt chunk (a recorder's
// file whose header was never written), an RF64 file without its ds64, a
// fmt chunk cut short by the end of the file or declared shorter than its
// 16 bytes. Each is no media file: an other file, named in the log with
// what it lacks, not counted as WAV in the Save Log; "Copy all" leaves it
// where it is and names it, and so does the conversion to the project's
// depth, which still converts the 16-bit file after them. (They counted as
// WAV files, "Copy all" copied them, and the conversion ended at the first
// of them, the 16-bit file left as it was.)
TEST_F(MediaPlaces, AFileThatOnlyBeginsAsAWavFileIsNoMedia) {
  const std::string good = ReadFile(dir.file("fx.wav"));
  ASSERT_EQ(good.substr(12, 4), "fmt ");
  auto with = [&](std::size_t at, const std::string& bytes) {
    std::string s = good;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  struct Bad {
    const char* name;
    std::string bytes;
    const char* told;
  };
  const std::vector<Bad> bad = {
      {"nofmt.wav", with(12, "JUNK"), "Bad file format! No FMT chunk found! "},
      {"nods64.wav", with(0, "RF64"), "RF64 Format without ds64 chunk in "},
      {"fmtcut.wav", good.substr(0, 12 + 8 + 8), "Bad file format! FMT chunk too short! "},
      {"fmtshort.wav", with(16, std::string("\x08\0\0\0", 4)), "Bad file format! FMT chunk too short! "},
  };
  std::vector<std::pair<std::string, std::string>> rows = {{"AUDIO", dir.file("fx.wav")}};
  for (const Bad& b : bad) rows.push_back({"AUDIO", dir.write(b.name, b.bytes)});
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "16", "-c", "1", dir.file("low.wav"), "synth", "3",
                                    "sine", "500"}));
  rows.push_back({"AUDIO", dir.file("low.wav")});
  const std::string list = vegas_rows(dir, rows);
  TempDir out;
  const DumpRun run = dump({"vegas", list, "--answer", "yes", "--set", "COPYALL=1", "--export", "log",
                            out.file("report.log"), "--save", "aes31", out.file("s.adl")});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const std::string& f : LINES_OF(run.out, "file")) {
    const bool sound = DUMP_FIELD(f, "PFAD") == dir.file("fx.wav") || DUMP_FIELD(f, "PFAD") == dir.file("low.wav");
    EXPECT_EQ(DUMP_FIELD(f, "FORMAT"), sound ? "1" : "9") << f;
    EXPECT_EQ(DUMP_FIELD(f, "OFFLINE"), "0") << f;
  }
  const std::string report = ReadFile(out.file("report.log"));
  EXPECT_EQ(COUNT_IN(report, "\n2 WAV (0 with timestamp), "), 1) << report;
  for (const Bad& b : bad) EXPECT_EQ(COUNT_IN(report, "\n" + std::string(b.told) + dir.file(b.name) + "\n"), 1) << b.name;
  const std::vector<std::string> written = FilesNamedBelow(dir.path(), "s.adl");
  ASSERT_EQ(written.size(), 1u) << "the list goes into the project folder";
  const std::string project = std::filesystem::path(written[0]).parent_path().string();
  EXPECT_EQ(testing_support::FilesIn(project + "/Audio Files"), (std::vector<std::string>{"fx.wav", "low.wav"}));
  const std::string adl = ReadFile(written[0]);
  for (const Bad& b : bad) {
    EXPECT_EQ(COUNT_IN(adl, "URL:file://localhost" + dir.file(b.name) + "\""), 1) << b.name << "\n" << adl;
    EXPECT_EQ(COUNT_IN(run.out, "Not a media file, not copied: " + dir.file(b.name)), 1) << b.name;
  }

  const DumpRun converted =
      dump({"vegas", list, "--answer", "yes", "--set", "CONVERT=1", "--save", "aes31", out.file("c.adl")});
  ASSERT_EQ(converted.status, 0) << converted.err;
  EXPECT_EQ(COUNT_IN(converted.out, "Cannot convert"), 0) << converted.out;
  for (const Bad& b : bad)
    EXPECT_EQ(COUNT_IN(converted.out, "Not a media file, not converted: " + dir.file(b.name)), 1) << b.name;
  const std::vector<std::string> list_of_copies = FilesNamedBelow(dir.path(), "c.adl");
  ASSERT_EQ(list_of_copies.size(), 1u);
  const std::string folder = std::filesystem::path(list_of_copies[0]).parent_path().string();
  EXPECT_EQ(testing_support::FilesIn(folder + "/Audio Files"), std::vector<std::string>{"low_Res.wav"});
  EXPECT_EQ(COUNT_IN(ReadFile(list_of_copies[0]), "URL:file://localhost" + folder + "/Audio Files/low_Res.wav\""), 1);
}

// A save that renames the session's own files (they lie in the "Audio
// Files" folder beside the target, so they are renamed in place) gives the
// session back with the files where they now are: the next save of the
// same session names the renamed file, renames nothing and logs no error.
// (The session kept the old path: the second list named a file that was
// gone, after a "Rename Error".)
TEST_F(MediaPlaces, ASecondSaveAfterARenameNamesTheFilesWhereTheyAre) {
  TempDir project;
  const std::string take = project.file("Audio Files/take1.wav");
  std::filesystem::create_directories(project.file("Audio Files"));
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "1", take, "synth", "2", "sine", "700"}));
  const std::string list = project.write(
      "list.edl",
      "Samplitude EDL File Format Version 1.5\nTitle: \"Reel 1\"\nSample Rate: 48000\nOutput Channels: 2\n\n"
      "Source Table Entries: 1\n   1 \"" + take + "\" \n\n"
      "Track 1: \"Mono\" Solo: 0 Mute: 0\n#Source Track Play-In     Play-Out    Record-In   Record-Out  Vol(dB)  MT LK "
      "FadeIn       %     CurveType                          FadeOut      %     CurveType                          Name\n"
      "#------\n"
      "      1     1           0       48000           0       48000     0.00  0  0            0     0 \"*default\"   "
      "         0     0 \"*default\"  \"line one\"\n\n");
  const DumpRun run = dump({"samplitude", list, "--answer", "yes", "--set", "FILES_UMNENNEN=1", "--save", "aes31",
                            project.file("one.adl"), "--save", "aes31", project.file("two.adl")});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string renamed = project.file("Audio Files/line one.wav");
  EXPECT_EQ(testing_support::FilesIn(project.file("Audio Files")), std::vector<std::string>{"line one.wav"});
  for (const char* saved : {"one.adl", "two.adl"}) {
    const std::string text = ReadFile(project.file(saved));
    EXPECT_EQ(COUNT_IN(text, "URL:file://localhost" + renamed + "\""), 1) << saved << "\n" << text;
  }
  EXPECT_EQ(COUNT_IN(run.out, "Rename Error"), 0) << run.out;
  const std::vector<std::string> files = LINES_OF(run.out, "file");
  ASSERT_EQ(files.size(), 1u) << run.out;
  EXPECT_EQ(DUMP_FIELD(files[0], "PFAD"), renamed);
  EXPECT_EQ(DUMP_FIELD(files[0], "OFFLINE"), "0");
}

// "Copy all" with "Rename files" (by clip name) of a list with markers,
// which the save writes as region clips of the placeholder: the
// placeholder is neither copied nor renamed (it was copied as
// "Start.WAV", the first region's name), the list names it where it is,
// and the regions read back as the markers. Read back, the placeholder is
// known by what it is: a copy of it under another name still holds
// markers; a recording that only bears its name is a sound file.
TEST_F(MediaPlaces, ThePlaceholderIsNeverCopiedOrRenamed) {
  const std::string edl = dir.write(
      "markers.edl",
      "Samplitude EDL File Format Version 1.5\nTitle: \"Reel 1\"\nSample Rate: 48000\nOutput Channels: 2\n\n"
      "Source Table Entries: 1\n   1 \"" + dir.file("fx.wav") + "\" \n\n"
      "Track 1: \"Mono\" Solo: 0 Mute: 0\n#Source Track Play-In     Play-Out    Record-In   Record-Out  Vol(dB)  MT LK "
      "FadeIn       %     CurveType                          FadeOut      %     CurveType                          Name\n"
      "#------\n"
      "      1     1           0       48000           0       48000     0.00  0  0            0     0 \"*default\"   "
      "         0     0 \"*default\"  \"line one\"\n\n"
      "Markerlist:\n#Play-In     Type-ID CP EM ISRC           Name\n#---\n"
      "       24000      1       \"\"             \"Start\"\n"
      "       72000      1       \"\"             \"Door\"\n\n");
  TempDir out;
  const DumpRun save = dump({"samplitude", edl, "--answer", "yes", "--set", "COPYALL=1", "--set", "FILES_UMNENNEN=1",
                             "--save", "aes31", out.file("s.adl")});
  ASSERT_EQ(save.status, 0) << save.err;
  const std::vector<std::string> written = FilesNamedBelow(dir.path(), "s.adl");
  ASSERT_EQ(written.size(), 1u);
  const std::string project = std::filesystem::path(written[0]).parent_path().string();
  EXPECT_EQ(testing_support::FilesIn(project + "/Audio Files"), std::vector<std::string>{"line one.wav"});
  const std::string placeholder = std::string(QV_SUPPORT_DIR) + "/DUMMY.WAV";
  const std::string adl = ReadFile(written[0]);
  EXPECT_EQ(COUNT_IN(adl, "URL:file://localhost" + placeholder + "\""), 1) << adl;

  // The list as saved, and as lists that name another file for it.
  const std::string copy = project + "/Audio Files/Start.WAV";
  const std::string recording = project + "/Audio Files/DUMMY.WAV";
  std::filesystem::copy_file(placeholder, copy);
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "1", recording, "synth", "1", "sine", "500"}));
  struct Case {
    const char* what;
    std::string file;  // the placeholder's place in the list
    size_t clips;      // the region clips come back as the markers, or stay clips
  };
  const Case cases[] = {{"the placeholder", placeholder, 1},
                        {"a copy of it under another name", copy, 1},
                        {"a recording of its name", recording, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = adl;
    const std::string from = "localhost" + placeholder;
    text.replace(text.find(from), from.size(), "localhost" + c.file);
    const DumpRun back = dump({"aes31", out.write("back.adl", text)});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(LINES_OF(back.out, "marker").size(), 2u) << back.out;
    EXPECT_EQ(LINES_OF(back.out, "clip").size(), c.clips) << back.out;
  }
}

}  // namespace
