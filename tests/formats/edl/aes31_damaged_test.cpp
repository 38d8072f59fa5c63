// AES31 lists with one place damaged as one flipped byte damages it: a
// source line's keyword, number or file keyword, an entry's sub-line
// keywords, a gain or fade value, the line end after a quoted name, an
// entry's source (one the list lacks, or another listed one, which leaves
// its own unplayed). The list is one another program writes (lines ending in
// LF, a source entry over two lines) with media made by sox. Every clip of
// the damaged load plays the file, the part of it, the fades, gain and name
// it plays in the whole load, or what differs is told with its line; what
// the load says beyond the whole load's messages is exactly what the case
// names.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "adl_text.h"
#include "support/media_tools.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

using namespace testing_support;

namespace {

// Three sources (two mono takes, a stereo music file), three entries with
// fades, gains and names.
std::string list_text(const TempDir& dir) {
  Adl a;
  a.creator = "Audio Station";
  a.tracks = {"Dialog", "FX"};
  a.sources = {Adl::source(1, "URL:file://localhost/" + dir.file("take 1.wav")),
               Adl::source(2, "URL:file://localhost/" + dir.file("door.wav")),
               Adl::source(3, "URL:file://localhost/" + dir.file("music.wav"))};
  a.events = {Adl::event(1, 1, "1", "00.00.01.00/0000", "00.00.00.00/0000", "00.00.02.00/0000",
                         {"(Infade)  00.00.00.10/0000  LIN _ _ _", "(Gain)  _       -3.00", "(Rem)  NAME  \"take a\""}),
              Adl::event(2, 2, "2", "00.00.00.00/0000", "00.00.01.00/0000", "00.00.02.00/0000",
                         {"(Outfade)  00.00.00.05/0000  LIN _ _ _", "(Rem)  NAME  \"door\""}),
              Adl::event(3, 1, "1", "00.00.03.00/0000", "00.00.02.00/0000", "00.00.03.00/0000",
                         {"(Rem)  NAME  \"take b\""})};
  std::string text = a.text();
  // As the other program writes it: LF line ends.
  std::string lf;
  for (char c : text)
    if (c != '\r') lf += c;
  return lf;
}

struct Loaded {
  std::vector<std::string> clips, messages;
  std::string out;
};

Loaded load(const std::string& file) {
  const DumpRun r = dump({"aes31", file, "--answer", "yes"});
  Loaded l;
  l.out = r.out + r.err;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("clip ", 0) == 0) {
      std::string c;
      for (const char* f : {"NAME", "PFAD", "PLAYIN", "PLAYOUT", "RECIN", "FADEIN", "FADEOUT", "GAIN"})
        c += std::string(f) + "=" + DUMP_FIELD(line, f) + " ";
      l.clips.push_back(c);
    }
    if (line.rfind("message ", 0) == 0) l.messages.push_back(DUMP_FIELD(line, "NAME"));
  }
  return l;
}

// One damage: the text from is replaced by to at its first place after
// the text after (the whole list when empty). The messages the load gives
// beyond the whole load's; the clips that differ from the whole load's
// (by their names in it), each told by one of those messages.
struct Case {
  const char* what;
  const char* after;
  const char* from;
  const char* to;
  std::vector<std::string> told;
  std::vector<std::string> changed;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> c = {
      {"the first source keyword", "", "(Index)", "(Indey)", {"Loading: line 27: (Indey) read as (Index)"}, {}},
      {"a later source keyword", "0001", "(Index)", "(Hndex)", {"Loading: line 29: (Hndex) read as (Index)"}, {}},
      {"a blank before the keyword", "(Index)  0001", "   (Index)", "  !(Index)",
       {"Loading: line 29: !(Index) read as (Index)"}, {}},
      {"the file keyword", "0002", "(F)", "(G)", {"Loading: line 29: (G) read as (F)"}, {}},
      {"the file keyword gone", "0002", "(F)", "",
       {"Loading: line 29: no (F) before the quoted URL; it is read as the source's file"}, {}},
      {"a blank before the number", "", "(Index)  0002", "(Index) !0002",
       {"Loading: line 29: the source number !0002 read as 2"}, {}},
      {"the source number", "", "0002", "0x02",
       {"Loading: line 29: the source number 0x02 cannot be read; the source is left out",
        "Loading: line 39: entry 2 names source 2, which the source list does not hold; it plays nothing"},
       {"door"}},
      {"an entry's source", "(Entry)  3", "I  1", "I  9",
       {"Loading: line 42: entry 3 names source 9, which the source list does not hold; it plays nothing"},
       {"take b"}},
      {"an entry's source, into a listed one", "(Entry)  2", "I  2", "I  3",
       {"Loading: line 29: source 2 is played by no entry"}, {"door"}},
      {"the fade-in keyword", "", "(Infade)", "(Inface)", {"Loading: line 36: (Inface) read as (Infade)"}, {}},
      {"the fade-out keyword", "", "(Outfade)", ")Outfade)", {"Loading: line 40: )Outfade) read as (Outfade)"}, {}},
      {"the gain keyword", "", "(Gain)", "(Gain(", {"Loading: line 37: (Gain( read as (Gain)"}, {}},
      {"the remark keyword", "", "(Rem)  NAME  \"take a\"", "(Rem)! NAME  \"take a\"",
       {"Loading: line 38: (Rem)! read as (Rem)"}, {}},
      {"the name keyword", "", "NAME  \"door\"", "NAMD  \"door\"", {"Loading: line 41: NAMD read as NAME"}, {}},
      {"a blank before the gain", "", "_       -3.00", "_      !-3.00",
       {"Loading: line 37: the gain !-3.00 read as -3.00"}, {}},
      {"the gain's sign", "", "-3.00", ",3.00", {"Loading: line 37: the gain ,3.00 is no number; it is lost"},
       {"take a"}},
      {"a fade length", "", "00.00.00.10/0000  LIN", "00.00.0\x10.10/0000  LIN",
       {"Loading: line 36: the fade-in length 00.00.0\\x10.10/0000 is no time; the fade-in is lost"}, {"take a"}},
      {"a fade length of 0", "", "00.00.00.05/0000  LIN", "00.00.00.00/0000  LIN",
       {"Loading: line 40: the fade-out is of length 0"}, {"door"}},
      {"the line end after a name", "", "\"take a\"\n", "\"take a\"\x0b", {}, {}},
      {"the line end after a name, as a character", "", "\"door\"\n", "\"door\"*", {}, {}},
  };
  return c;
}

class Aes31Damaged : public ::testing::TestWithParam<Case> {};

TEST_P(Aes31Damaged, EveryClipPlaysAsInTheWholeListOrIsTold) {
  TempDir dir;
  for (const auto& [name, channels] : {std::pair{"take 1.wav", "1"}, {"door.wav", "1"}, {"music.wav", "2"}})
    ASSERT_TRUE(sox({"-n", "-r", "48000", "-b", "24", "-c", channels, dir.file(name), "synth", "8", "sine", "440"}))
        << "sox is needed";
  const std::string text = list_text(dir);
  const Loaded whole = load(dir.write("whole.adl", text));
  ASSERT_EQ(whole.clips.size(), 3u) << whole.out;
  const Case& c = GetParam();
  const std::size_t after = text.find(c.after);
  ASSERT_NE(after, std::string::npos);
  const std::size_t at = text.find(c.from, after);
  ASSERT_NE(at, std::string::npos) << c.from;
  std::string bad = text;
  bad.replace(at, std::string(c.from).size(), c.to);
  const Loaded got = load(dir.write("damaged.adl", bad));
  // The messages beyond the whole load's.
  std::vector<std::string> said = got.messages;
  for (const std::string& m : whole.messages) {
    const auto it = std::find(said.begin(), said.end(), m);
    if (it != said.end()) said.erase(it);
  }
  EXPECT_EQ(said, c.told) << got.out;
  // The clips: as in the whole load, but those the case names.
  ASSERT_EQ(got.clips.size(), whole.clips.size()) << got.out;
  for (std::size_t i = 0; i < whole.clips.size(); ++i) {
    bool named = false;
    for (const std::string& n : c.changed) named = named || whole.clips[i].find("NAME=" + n + " ") == 0;
    if (named) EXPECT_NE(got.clips[i], whole.clips[i]) << got.out;
    else EXPECT_EQ(got.clips[i], whole.clips[i]) << got.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Places, Aes31Damaged, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string n;
                           for (const char* p = info.param.what; *p != '\0'; ++p)
                             n += (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9')
                                      ? *p
                                      : '_';
                           return n;
                         });

}  // namespace
