// Texts other systems write and paths no list expects, through the session
// dump: edit 000, lone CR line ends, a UTF-8 byte order mark, clips out of
// time order on a track, and media paths holding a double quote or a line
// break. Each loads what the list says, and no writer lets a path end its
// field or its line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adl_text.h"
#include "cmx_lists.h"
#include "samplitude_text.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

using testing_support::Adl;
using testing_support::CmxLines;
using testing_support::dump;
using testing_support::DumpRun;
using testing_support::TempDir;

namespace {

int count(const std::string& text, const std::string& what) { return testing_support::COUNT_IN(text, what); }

// The dump's lines that begin with kind ("clip ", "track ", "file ").
std::vector<std::string> lines_of(const std::string& dump_text, const std::string& kind) {
  std::vector<std::string> out;
  std::size_t p = 0;
  while (p < dump_text.size()) {
    std::size_t e = dump_text.find('\n', p);
    if (e == std::string::npos) e = dump_text.size();
    const std::string line = dump_text.substr(p, e - p);
    if (line.rfind(kind, 0) == 0) out.push_back(line);
    p = e + 1;
  }
  return out;
}

// The value of FIELD= in a dump line, as the dump writes it.
std::string field(const std::string& line, const std::string& name) {
  const std::string key = " " + name + "=";
  std::size_t p = line.find(key);
  if (p == std::string::npos) return "";
  p += key.size();
  if (line[p] != '"') return line.substr(p, line.find(' ', p) - p);
  std::size_t e = p + 1;
  while (e < line.size() && line[e] != '"') e += line[e] == '\\' ? 2 : 1;
  return line.substr(p, e + 1 - p);
}

std::string edit(const std::string& n, const std::string& reel, const std::string& ch, const std::string& rec_in,
                 const std::string& rec_out) {
  return n + "  " + reel + "  " + ch + "  C        00:00:00:00 00:00:01:00 " + rec_in + " " + rec_out;
}

class HostileText : public ::testing::Test {
 protected:
  TempDir dir;
};

// ---- CMX edit numbers ----------------------------------------------------------

TEST_F(HostileText, EditZeroIsAnEditAndListsWrapPast999) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> playins;  // the clips' PLAYIN in list order
  };
  const Case cases[] = {
      {"000 first",
       {"TITLE: t", edit("000", "R1", "A", "01:00:00:00", "01:00:01:00"),
        edit("001", "R2", "A", "01:00:01:00", "01:00:02:00")},
       {"172800000", "172848000"}},
      {"wrap 999 -> 000 -> 001",
       {"TITLE: t", edit("999", "R1", "A", "01:00:00:00", "01:00:01:00"),
        edit("000", "R2", "A", "01:00:01:00", "01:00:02:00"), edit("001", "R3", "A", "01:00:02:00", "01:00:03:00")},
       {"172800000", "172848000", "172896000"}},
      {"000 with its comment and a word of value 0 behind",
       {"TITLE: t", edit("000", "R1", "A", "01:00:00:00", "01:00:01:00"), "* FROM CLIP NAME: zero.wav",
        "M2   R1       000.0                00:00:00:00", edit("001", "R2", "A", "01:00:01:00", "01:00:02:00")},
       {"172800000", "172848000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DumpRun r = dump({"cmx", dir.write("list.edl", CmxLines(c.lines))});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto tracks = lines_of(r.out, "track ");
    ASSERT_EQ(tracks.size(), 1u) << r.out;  // no track named after a timecode
    EXPECT_EQ(field(tracks[0], "NAME"), "\"Track 1 A\"");
    const auto clips = lines_of(r.out, "clip ");
    ASSERT_EQ(clips.size(), c.playins.size()) << r.out;
    for (std::size_t i = 0; i < clips.size(); ++i) EXPECT_EQ(field(clips[i], "PLAYIN"), c.playins[i]);
  }
}

// ---- line ends and byte order marks -------------------------------------------------

std::string to_cr(std::string s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i] == '\n' ? '\r' : s[i];
  return out;
}

TEST_F(HostileText, LoneCrLineEndsAndByteOrderMarksReadAsTheListItself) {
  const std::string bom = "\xEF\xBB\xBF";
  // A Vegas list as our writer makes it, from an AES31 list.
  Adl a;
  a.tracks = {"A"};
  a.sources = {Adl::source(1, "URL:file:///nowhere/a.wav"), Adl::source(2, "URL:file:///nowhere/b.wav")};
  a.events = {Adl::event(1, 1, "1", "00.00.00.00/0000", "00.00.01.00/0000", "00.00.02.00/0000"),
              Adl::event(2, 2, "1", "00.00.00.00/0000", "00.00.03.00/0000", "00.00.04.00/0000")};
  const std::string vegas_out = dir.file("made.txt");
  const DumpRun made = dump({"aes31", dir.write("made.adl", a.text()), "--answer", "yes", "--set",
                             "export_Only_Used_Files=0", "--save", "vegas", vegas_out});
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string vegas = testing_support::ReadFile(vegas_out);
  const std::string samp = testing_support::SampHeader() + "Source Table Entries: 1\r\n" +
                           testing_support::SampSource(1, "/nowhere/a.wav") + "\r\n" +
                           testing_support::SampTrack(1, "A") + testing_support::SampRow(1, 48000, 96000, 0, 48000, "a") +
                           testing_support::SampRow(1, 144000, 192000, 0, 48000, "b") + "\r\n";

  struct Case {
    const char* format;
    std::string list;  // CR LF line ends
    int clips;
  };
  const Case cases[] = {{"cmx", testing_support::CmxSampleList(), -1}, {"vegas", vegas, 2}, {"samplitude", samp, 2}};
  for (const Case& c : cases) {
    const DumpRun plain = dump({c.format, dir.write("plain", c.list)});
    ASSERT_EQ(plain.status, 0) << c.format << plain.err;
    if (c.clips >= 0) {
      EXPECT_EQ(count(plain.out, "\nclip "), c.clips) << c.format;
    }
    EXPECT_GT(count(plain.out, "\nclip "), 0) << c.format;
    const std::string forms[][2] = {{"lone CR", to_cr(c.list)},
                                    {"LF", [&] {
                                       std::string s;
                                       for (char ch : c.list)
                                         if (ch != '\r') s += ch;
                                       return s;
                                     }()},
                                    {"byte order mark", bom + c.list},
                                    {"byte order mark and lone CR", bom + to_cr(c.list)}};
    for (const auto& form : forms) {
      SCOPED_TRACE(std::string(c.format) + " " + form[0]);
      const DumpRun r = dump({c.format, dir.write("form", form[1])});
      ASSERT_EQ(r.status, 0) << r.err;
      // The same session, but for the file's own name and size.
      EXPECT_EQ(lines_of(r.out, "clip "), lines_of(plain.out, "clip "));
      EXPECT_EQ(lines_of(r.out, "track "), lines_of(plain.out, "track "));
    }
  }
}

// ---- the CMX writer and clips out of time order -----------------------------------

TEST_F(HostileText, CmxSaveWritesEveryClipOfATrackOutOfTimeOrder) {
  // The CMX reader keeps file order: edit 001 after edit 002 on one channel.
  const std::string in = dir.write("late_first.edl", CmxLines({"TITLE: t", edit("001", "R1", "A", "01:00:05:00", "01:00:06:00"),
                                                              edit("002", "R2", "A", "01:00:03:00", "01:00:04:00")}));
  const std::string out = dir.file("out.edl");
  const DumpRun saved = dump({"cmx", in, "--answer", "yes", "--set", "export_Only_Used_Files=0", "--save", "cmx", out});
  ASSERT_EQ(saved.status, 0) << saved.err;
  const DumpRun back = dump({"cmx", out});
  ASSERT_EQ(back.status, 0) << back.err;
  const auto clips = lines_of(back.out, "clip ");
  ASSERT_EQ(clips.size(), 2u) << testing_support::ReadFile(out);
  // In time order, each with its own length.
  EXPECT_EQ(field(clips[0], "PLAYIN"), std::to_string(int64_t{48000} * 3603));
  EXPECT_EQ(field(clips[0], "PLAYOUT"), std::to_string(int64_t{48000} * 3604));
  EXPECT_EQ(field(clips[1], "PLAYIN"), std::to_string(int64_t{48000} * 3605));
  EXPECT_EQ(field(clips[1], "PLAYOUT"), std::to_string(int64_t{48000} * 3606));
}

// ---- an audio and a video file of one id -------------------------------------------

// Video files are numbered apart from audio files: a Vegas list with one of
// each has both under id 1. Every save names each clip's own file.
TEST_F(HostileText, AudioAndVideoFileOfOneIdKeepTheirOwnPathsInEverySave) {
  const std::string vegas = dir.write(
      "av.txt",
      "\"ID\";\"Track\";\"StartTime\";\"Length\";\"PlayRate\";\"Locked\";\"Normalized\";\"StretchMethod\";"
      "\"Looped\";\"OnRuler\";\"MediaType\";\"FileName\";\"Stream\";\"StreamStart\";\"StreamLength\";"
      "\"FadeTimeIn\";\"FadeTimeOut\";\"SustainGain\";\"CurveIn\";\"GainIn\";\"CurveOut\";\"GainOut\";\"Layer\";"
      "\"Color\";\"CurveInR\";\"CurveOutR\";\"PlayPitch\";\"LockPitch\";\"FirstChannel\";\"Channels\"\r\n"
      "1; 0; 0.0000; 1000.0000; 1.0000; FALSE; FALSE; 0; FALSE; FALSE; AUDIO; \"/nonexistent/a.wav\"; 0; 0.0000; "
      "1000.0000; 0.0000; 0.0000; 1.000000; 2; 0; 1; 0; 0; -1; -2; 1; 0.000000; FALSE; 0; 0\r\n"
      "2; 1; 2000.0000; 1000.0000; 1.0000; FALSE; FALSE; 0; FALSE; FALSE; VIDEO; \"/nonexistent/v.mov\"; 0; 0.0000; "
      "1000.0000; 0.0000; 0.0000; 1.000000; 2; 0; 1; 0; 0; -1; -2; 1; 0.000000; FALSE; 0; 0\r\n");
  // An AES31 list has no picture: with "set dummy audioclip to cut point"
  // the picture clip is a clip of the placeholder at its cut points, else
  // it is left out and its file still named among the sources.
  struct Save {
    const char* format;
    const char* cut_points;
    bool picture_file;  // v.mov is named in the list
  };
  const Save saves[] = {
      {"cmx", "1", true}, {"samplitude", "1", true}, {"aes31", "0", true}, {"aes31", "1", false}, {"vegas", "1", true}};
  for (const Save& w : saves) {
    SCOPED_TRACE(std::string(w.format) + " cut points " + w.cut_points);
    const std::string out = dir.file(std::string("av_out.") + w.format);
    const DumpRun saved = dump({"vegas", vegas, "--answer", "yes", "--set", "export_Only_Used_Files=0", "--set",
                                std::string("cmx_set_audioclip=") + w.cut_points, "--save", w.format, out});
    ASSERT_EQ(saved.status, 0) << saved.err;
    const DumpRun back = dump({w.format, out});
    ASSERT_EQ(back.status, 0) << back.err;
    // The clip named "v" plays v.mov (or the placeholder), and the clip
    // named "a" plays a.wav.
    for (const std::string& c : lines_of(back.out, "clip ")) {
      const std::string path = field(c, "PFAD");
      if (path.find(".mov") != std::string::npos || path.find("DUMMY.WAV") != std::string::npos) {
        EXPECT_EQ(field(c, "NAME").rfind("v", 0), 0u) << c;
      } else {
        EXPECT_EQ(field(c, "NAME").rfind("a", 0), 0u) << c;
      }
    }
    EXPECT_EQ(back.out.find("v.mov") != std::string::npos, w.picture_file) << testing_support::ReadFile(out);
  }
}

// ---- fields that cannot break their line --------------------------------------------

// An AES31 list whose one source URL decodes to path (escaped as given).
std::string adl_with_url(const std::string& url_path) {
  Adl a;
  a.tracks = {"A"};
  a.sources = {Adl::source(1, "URL:file://localhost" + url_path)};
  a.events = {Adl::event(1, 1, "1", "00.00.00.00/0000", "00.00.01.00/0000", "00.00.02.00/0000")};
  return a.text();
}

TEST_F(HostileText, PathsWithQuotesAndLineBreaksKeepTheirFieldsOrAreRefused) {
  struct Case {
    const char* what;
    std::string url;  // escaped in the source list we load
    const char* format;
    bool refused;
  };
  const Case cases[] = {
      {"quote", "/media/song%2012%22%20mix.wav", "aes31", false},
      {"quote", "/media/song%2012%22%20mix.wav", "vegas", false},
      {"quote", "/media/song%2012%22%20mix.wav", "opentl", false},
      {"quote", "/media/song%2012%22%20mix.wav", "samplitude", false},
      {"percent", "/media/100%25%20dry.wav", "aes31", false},
      {"line break", "/media/a.wav%22%0D%0A(Index)%200009%20(F)%20%22URL:file:/etc/passwd", "aes31", false},
      {"line break", "/media/a.wav%22%0D%0A(Index)%200009%20(F)%20%22URL:file:/etc/passwd", "cmx", true},
      {"line break", "/media/a.wav%0D%0A002%20%20X%20%20A", "vegas", true},
      {"line break", "/media/a.wav%0A", "opentl", true},
      {"quote before )", "/media/a%22)b.wav", "opentl", true},
      {"line break", "/media/a.wav%0D%0A", "samplitude", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + c.format);
    const std::string adl = dir.write("in.adl", adl_with_url(c.url));
    const DumpRun first = dump({"aes31", adl});
    ASSERT_EQ(first.status, 0) << first.err;
    const auto files = lines_of(first.out, "file ");
    ASSERT_EQ(files.size(), 1u);
    const std::string path = field(files[0], "PFAD");

    TempDir out_dir;
    const std::string out = out_dir.file(std::string("out.") + c.format);
    const DumpRun saved = dump({"aes31", adl, "--answer", "yes", "--set", "export_Only_Used_Files=0", "--set",
                                "CMX_SAVE_Use_Filenames=1", "--save", c.format, out});
    if (c.refused) {
      EXPECT_EQ(saved.status, 1);
      EXPECT_NE(saved.err.find("cannot be written into"), std::string::npos) << saved.err;
      EXPECT_EQ(count(saved.err, "box ERROR "), 1) << saved.err;
      EXPECT_EQ(testing_support::ReadFile(out), "");  // nothing written
      continue;
    }
    ASSERT_EQ(saved.status, 0) << saved.err;
    const DumpRun back = dump({c.format, out});
    ASSERT_EQ(back.status, 0) << back.err;
    const auto back_files = lines_of(back.out, "file ");
    ASSERT_EQ(back_files.size(), 1u) << testing_support::ReadFile(out);  // no source injected
    EXPECT_EQ(field(back_files[0], "PFAD"), path);
    EXPECT_EQ(count(back.out, "\nclip "), 1);
  }
}

}  // namespace
