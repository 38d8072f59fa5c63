// Lists end where they end. A CMX, Vegas or Samplitude list in the forms
// other programs write it, read with the program's default options: whole
// and without a line end after its last line (a comment, an edit, a gain
// or motion line ending in a timecode), it says nothing of its end; cut at
// every byte, a cut inside a record (an edit before its whole record out,
// a row before its last value, a block before its end, a pan block
// wherever the list puts it) is told once, and no cut load holds a clip,
// marker or point with a value its file does not hold: the record the file
// cuts short is left out. Blanks after a whole list's last line end are no
// cut.
// Also: after an AES31 load, the log's head and the session name the
// format each reader has just loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "adl_text.h"
#include "formats/edl/aes31_read.h"
#include "formats/edl/cmx_read.h"
#include "formats/edl/samplitude_read.h"
#include "formats/edl/vegas.h"
#include "formats/frame/load_steps.h"
#include "formats/nuendo/xml_read.h"
#include "list_fixture.h"
#include "model/byte_source.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/messages.h"
#include "picture_editor_list.h"
#include "support/collected_messages.h"
#include "support/recording_ui.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

using namespace model;
using testing_support::RecordingUi;
using testing_support::TempDir;

namespace {

// What a load holds, each record as the values its file gives it.
struct Loaded {
  bool ok = false;
  std::vector<std::string> clips, markers, points;
  std::vector<int64_t> lengths, source_ins;  // of the clips and markers, of the clips
  std::set<std::string> gains;
  std::vector<std::string> ends;  // the messages that say the file ends early
};

std::string path_of(EVENTZEIGER c) {
  if (!c->PFAD.empty()) return c->PFAD;
  for (AUDIOZEIGER f = ANFANG_DATEI_ZEIGER; f != nullptr; f = f->NEXT)
    if (f->ID == c->DATEIID) return f->PFAD;
  return "";
}

Loaded held(bool ok) {
  Loaded l;
  l.ok = ok;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      l.clips.push_back(t->NAME + " " + c->TYP + " " + path_of(c) + " in " + std::to_string(c->PLAYIN) + " out " +
                        std::to_string(c->PLAYOUT) + " source " + std::to_string(c->RECIN) + "-" +
                        std::to_string(c->RECOUT) + " gain " + c->GAIN + " fades " + std::to_string(c->FADEIN) +
                        "/" + std::to_string(c->FADEOUT));
      l.lengths.push_back(c->PLAYOUT - c->PLAYIN);
      l.source_ins.push_back(c->RECIN);
      l.gains.insert(c->GAIN);
    }
    for (GAINZEIGER g = t->GAINLISTE; g != nullptr; g = g->NEXT)
      l.points.push_back(t->NAME + " gain " + std::to_string(g->POSITION) + " " + g->VALUE);
    for (PANZEIGER p = t->PANLISTE; p != nullptr; p = p->NEXT)
      l.points.push_back(t->NAME + " pan " + std::to_string(p->POSITION) + " " + p->VALUE);
  }
  for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT) {
    l.markers.push_back(m->TYP + " " + std::to_string(m->POSITION) + " " + std::to_string(m->LENGTH) + " " + m->NAME);
    l.lengths.push_back(m->LENGTH);
  }
  for (const std::string& m : testing_support::COLLECTED_MESSAGES())
    if (m.find("the file ends early") != std::string::npos) l.ends.push_back(m);
  return l;
}

class ListEnds : public ::testing::Test {
 protected:
  void SetUp() override { fresh(); }
  void TearDown() override {
    RESET_VARIABLEN();
    ANFANG_FEHLERLISTE = nullptr;
    LOGMESSAGES.clear();
    EDL_IS_LOADED = 0;
  }
  void fresh() {
    testing_support::reset_options_for_dump();
    RESET_VARIABLEN();
    ANFANG_FEHLERLISTE = nullptr;
    LOGMESSAGES.clear();
    DUMMYST = "/nonexistent/DUMMY.WAV";
    QUELLPFAD = dir.path();
  }

  // The list read by its format's reader as a load reads it.
  Loaded load(const std::string& format, const std::string& bytes) {
    fresh();
    SAMPLERATE = 48000;
    FRAMERATE = 25;
    bool ok = false;
    if (format == "cmx") {
      ok = edl::READ_CMX(bytes, false);
    } else if (format == "vegas") {
      MemorySource s(bytes);
      ok = edl::READ_VEGAS(s);
    } else {
      SAMPLERATE = 0;
      MemorySource s(bytes);
      ok = edl::READ_SAMPLITUDE_EDL(s, false);
    }
    return held(ok);
  }

  std::string fixture(const std::string& name) { return testing_support::LIST_FIXTURE(name, dir.path()); }

  TempDir dir;
  RecordingUi ui;
};

// One line of a list: where it begins, where its text ends (before its
// line end) and where its line end ends.
struct Line {
  std::size_t from, end, to;
  std::string text;
};

std::vector<Line> lines_of(const std::string& whole) {
  std::vector<Line> out;
  for (std::size_t at = 0; at < whole.size();) {
    std::size_t to = whole.find('\n', at);
    to = to == std::string::npos ? whole.size() : to + 1;
    std::size_t end = to;
    while (end > at && (whole[end - 1] == '\n' || whole[end - 1] == '\r')) --end;
    out.push_back({at, end, to, whole.substr(at, end - at)});
    at = to;
  }
  return out;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A CMX edit line: its number, then four timecodes; where its record out
// ends.
std::size_t record_out_end(const Line& l) {
  if (l.text.size() < 3 || !is_digit(l.text[0])) return 0;
  int timecodes = 0;
  std::size_t end = 0;
  for (std::size_t at = 0; at + 11 <= l.text.size(); ++at)
    if (is_digit(l.text[at]) && l.text[at + 2] == ':' && l.text[at + 5] == ':' && l.text[at + 8] == ':' &&
        (at + 11 == l.text.size() || l.text[at + 11] == ' ')) {
      ++timecodes;
      end = at + 11;
      at += 10;
    }
  return timecodes >= 4 ? l.from + end : 0;
}

// Whether the CMX list cut at `at` ends inside an edit: in an edit line
// before its whole record out, or after the first line of a transition
// pair before its second line's record out.
bool cmx_cut_inside(const std::vector<Line>& lines, std::size_t at) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t out = record_out_end(lines[i]);
    if (out == 0) continue;
    if (lines[i].from < at && at < out) return true;
    const bool pair = i + 1 < lines.size() && record_out_end(lines[i + 1]) != 0 &&
                      lines[i].text.compare(0, 4, lines[i + 1].text, 0, 4) == 0;
    if (pair && out <= at && at <= lines[i + 1].from) return true;
  }
  return false;
}

// Every value of a cut load is one its file holds: each clip, marker and
// point of the cut load is one of the whole list's.
void expect_held(const Loaded& cut, const Loaded& whole) {
  for (const auto& [what, records, all] :
       {std::tuple{"clip", &cut.clips, &whole.clips}, std::tuple{"marker", &cut.markers, &whole.markers},
        std::tuple{"point", &cut.points, &whole.points}})
    for (const std::string& r : *records)
      EXPECT_NE(std::find(all->begin(), all->end(), r), all->end()) << what << " not in the whole list: " << r;
}

// ---- whole lists ending without a line end ------------------------------------------

// A real-form CMX list (a picture editor's) ending in each of the lines
// such lists end in, without a line end after it: it loads as the same
// list with its line end does, and says nothing of its end. Cut inside
// its last edit, it says so, and no clip or marker is longer than the
// list's longest edit (no record made of the source times).
TEST_F(ListEnds, CmxListsWithoutALastLineEndAreWhole) {
  const std::string list = testing_support::picture_editor_list("/nonexistent");
  const int64_t record = 3 * 90000;  // frames: after every edit of the list
  const std::string last_edit = testing_support::edit_line(900, "FX_07", "A", "C", 100, 80, record);
  struct Ending {
    const char* what;
    std::string tail;  // after the list, its last line without its line end
  };
  const std::vector<Ending> endings = {
      {"a clip-name comment", ""},
      {"a source-file comment", last_edit + "* FROM CLIP NAME:  FX_07_TK1\r\n* SOURCE FILE: /Volumes/SFX_LIB/FX_07.wav"},
      {"an edit line", last_edit},
      {"a gain line ending in a timecode", last_edit + "AUDIO GAIN IS -3.00 DB AT " +
                                                 testing_support::frames_tc(record + 10)},
      {"a motion line ending in a timecode",
       last_edit + "M2   FX_07    050.0                " + testing_support::frames_tc(record)},
  };
  for (const Ending& e : endings) {
    SCOPED_TRACE(e.what);
    std::string whole = list + e.tail;
    while (whole.back() == '\n' || whole.back() == '\r') whole.pop_back();
    const Loaded closed = load("cmx", whole + "\r\n");
    const std::string closed_dump = testing_support::DUMP_SESSION();
    const Loaded open = load("cmx", whole);
    EXPECT_TRUE(open.ends.empty()) << open.ends.front();
    EXPECT_EQ(testing_support::DUMP_SESSION(), closed_dump);
    ASSERT_FALSE(closed.clips.empty());
    const int64_t longest = *std::max_element(closed.lengths.begin(), closed.lengths.end());

    // Cut at each byte of the last edit's lines.
    const std::vector<Line> lines = lines_of(whole);
    std::size_t from = whole.size();
    for (const Line& l : lines)
      if (record_out_end(l) != 0) from = l.from;
    for (std::size_t at = from + 1; at < whole.size(); ++at) {
      SCOPED_TRACE("cut at " + std::to_string(at) + " of " + std::to_string(whole.size()));
      const Loaded cut = load("cmx", whole.substr(0, at));
      // A gain line is a record from its first word on, through its time.
      const std::size_t gain_line = whole.rfind("AUDIO GAIN");
      const bool inside =
          cmx_cut_inside(lines, at) || (gain_line != std::string::npos && at >= gain_line + 5 && at < whole.size());
      EXPECT_EQ(cut.ends.size(), inside ? 1u : 0u);
      for (const int64_t length : cut.lengths) EXPECT_LE(length, longest);
      for (const std::string& p : cut.points)
        EXPECT_NE(std::find(closed.points.begin(), closed.points.end(), p), closed.points.end()) << p;
    }
  }
}

// ---- every cut -----------------------------------------------------------------------

// A picture editor's CMX list, ending in a source-file comment without a
// line end, cut at every byte after its title: a cut inside an edit is
// told once and the edit left out; no clip or marker runs longer than the
// list's longest edit or starts its source where no edit of the list
// does, and no clip has a gain the list does not give.
TEST_F(ListEnds, CmxListCutAtEveryByte) {
  std::string whole = testing_support::picture_editor_list("/nonexistent") +
                      testing_support::edit_line(900, "FX_07", "A", "C", 100, 80, 3 * 90000) +
                      "* FROM CLIP NAME:  FX_07_TK1\r\n* SOURCE FILE: /Volumes/SFX_LIB/FX_07.wav";
  const Loaded all = load("cmx", whole);
  ASSERT_TRUE(all.ends.empty());
  const int64_t longest = *std::max_element(all.lengths.begin(), all.lengths.end());
  const std::set<int64_t> source_ins(all.source_ins.begin(), all.source_ins.end());
  const std::vector<Line> lines = lines_of(whole);
  for (std::size_t at = lines[1].from; at < whole.size(); ++at) {
    SCOPED_TRACE("cut at " + std::to_string(at));
    const Loaded cut = load("cmx", whole.substr(0, at));
    ASSERT_TRUE(cut.ok);
    EXPECT_EQ(cut.ends.size(), cmx_cut_inside(lines, at) ? 1u : 0u) << (cut.ends.empty() ? "" : cut.ends[0]);
    for (const int64_t length : cut.lengths) {
      EXPECT_LE(length, longest);
      EXPECT_GT(length, 0);
    }
    for (const int64_t in : cut.source_ins) EXPECT_EQ(source_ins.count(in), 1u) << in;
    for (const std::string& g : cut.gains) EXPECT_EQ(all.gains.count(g), 1u) << g;
  }
}

// A Vegas list and Samplitude lists (another program's, and one whose last
// line has no line end), cut at every byte after their headers: every
// clip, marker and point of a cut load is one of the whole list's; a cut
// inside a row's values, inside a block before the line that ends it, or
// in a section's title is told once, a cut at the end of a whole record or
// line, or in the indent of a row after it, says nothing of an early end.
TEST_F(ListEnds, VegasAndSamplitudeListsCutAtEveryByte) {
  struct List {
    const char* what;
    std::string format, whole;
    std::size_t first_cut;  // the cuts before it are refused by the header test
    std::function<bool(const std::vector<Line>&, std::size_t)> told;
  };
  // Samplitude: the source table, a clip table and a curve block end at an
  // empty line, the marker list's two title lines come before its rows; a
  // cut in a line is in a row or a title. A cut in a row's indent leaves
  // blanks after the last line end, which are no line: it is told as a cut
  // at the line's start is. (The reader takes a CR without its LF at the
  // file's end for no empty line.)
  const auto samplitude_told = [](const std::vector<Line>& lines, std::size_t at) {
    bool open = false;
    int titles = 0;
    for (const Line& l : lines) {
      if (l.from < at && at < l.end) {
        const std::size_t value = l.text.find_first_not_of(" \t");
        if (value != std::string::npos && at > l.from + value) return true;
        return open || titles > 1;
      }
      if (l.from >= at) break;
      if (l.text.empty() && l.end < at && at < l.to) return open || titles > 1;
      if (titles > 0) --titles;
      const std::string& t = l.text;
      if (t.rfind("Source Table Entries:", 0) == 0 || t.rfind("Track ", 0) == 0 ||
          t.rfind("Volume for Track", 0) == 0 || t.rfind("Pan for Track", 0) == 0)
        open = true;
      else if (t.empty())
        open = false;
      if (t.rfind("Markerlist", 0) == 0) titles = 3;
      if (at <= l.to && at >= l.end) return open || titles > 1;
    }
    return false;
  };
  // Vegas: a cut inside a row; in the header row, a cut before the title
  // of CurveOut (the last the reader takes) is through, or inside a title
  // (lists of other versions end their header at any title after it).
  const auto vegas_told = [](const std::vector<Line>& lines, std::size_t at) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const Line& l = lines[i];
      if (!(l.from < at && at < l.end)) continue;
      if (i > 0) return true;
      const std::string head = l.text.substr(0, at - l.from);
      const auto titles = std::count(head.begin(), head.end(), ';') + 1;
      return !(titles >= 21 && head.back() == '"' && std::count(head.begin(), head.end(), '"') % 2 == 0);
    }
    return false;
  };
  std::string own_form = fixture("samplitude_17.edl");
  while (own_form.back() == '\n' || own_form.back() == '\r') own_form.pop_back();
  const std::string vegas = fixture("vegas_rows.txt");
  const std::string samplitude = fixture("samplitude_17.edl");
  const std::vector<List> lists = {
      {"a Vegas EDL", "vegas", vegas, 34, vegas_told},
      {"a Samplitude EDL of another program", "samplitude", samplitude,
       samplitude.find('\n', samplitude.find("Source Table Entries:")) + 1, samplitude_told},
      {"the same without its last line end", "samplitude", own_form,
       own_form.find('\n', own_form.find("Source Table Entries:")) + 1, samplitude_told},
  };
  for (const List& list : lists) {
    SCOPED_TRACE(list.what);
    const Loaded whole = load(list.format, list.whole);
    ASSERT_TRUE(whole.ok);
    ASSERT_TRUE(whole.ends.empty()) << whole.ends.front();
    ASSERT_FALSE(whole.clips.empty());
    const std::vector<Line> lines = lines_of(list.whole);
    for (std::size_t at = list.first_cut; at < list.whole.size(); ++at) {
      SCOPED_TRACE("cut at " + std::to_string(at));
      const Loaded cut = load(list.format, list.whole.substr(0, at));
      ASSERT_TRUE(cut.ok);
      EXPECT_EQ(cut.ends.size(), list.told(lines, at) ? 1u : 0u) << (cut.ends.empty() ? "" : cut.ends[0]);
      expect_held(cut, whole);
    }
  }
}

// ---- curve blocks and blanks at the end ---------------------------------------------

// The Samplitude list of another program with its pan block where lists
// put it: after the volume block of its track (as written), alone without
// the title of the curves or a volume block, and before the volume block.
// Whole, each loads the pan points onto their track and says nothing of
// its end; cut at every byte of the pan block, from its title on to the
// empty line that ends it, each says once that the file ends early, and
// the cut load holds no point the list does not.
TEST_F(ListEnds, SamplitudeCutInsideAPanBlockIsTold) {
  const std::string list = fixture("samplitude_17.edl");
  const std::size_t curves = list.find("\r\n\r\n#Volume/Pan curves");
  const std::size_t volume = list.find("Volume for Track 1:");
  const std::size_t pan = list.find("Pan for Track 1:");
  const std::size_t volume2 = list.find("Volume for Track 2:");
  const std::size_t markers = list.find("Markerlist:");
  ASSERT_TRUE(curves != std::string::npos && volume < pan && pan < volume2 && volume2 < markers);
  const std::string head = list.substr(0, curves) + "\r\n\r\n";
  struct Form {
    const char* what;
    std::string whole;
  };
  const std::vector<Form> forms = {
      {"after its volume block", list},
      {"alone", head + list.substr(pan, volume2 - pan) + list.substr(markers)},
      {"before the volume block",
       head + list.substr(pan, volume2 - pan) + list.substr(volume, pan - volume) + list.substr(volume2)},
  };
  for (const Form& f : forms) {
    SCOPED_TRACE(f.what);
    const Loaded whole = load("samplitude", f.whole);
    ASSERT_TRUE(whole.ends.empty()) << whole.ends.front();
    EXPECT_EQ(std::count_if(whole.points.begin(), whole.points.end(),
                            [](const std::string& p) { return p.rfind("Dialog pan ", 0) == 0; }),
              2);
    EXPECT_EQ(whole.markers.size(), 2u);
    const std::size_t from = f.whole.find("Pan for Track 1:");
    const std::size_t empty_line = f.whole.find("\r\n\r\n", from) + 2;
    for (std::size_t at = from + 1; at < empty_line + 2; ++at) {
      SCOPED_TRACE("cut at " + std::to_string(at - from) + " of the pan block");
      const Loaded cut = load("samplitude", f.whole.substr(0, at));
      ASSERT_TRUE(cut.ok);
      EXPECT_EQ(cut.ends.size(), 1u);
      expect_held(cut, whole);
    }
  }
}

// Whole lists followed by blanks after their last line end (blanks, TABs,
// blank and empty lines): they load as the list without them does and say
// nothing of their end.
TEST_F(ListEnds, BlanksAfterAWholeListAreNoCut) {
  const std::string samplitude = fixture("samplitude_17.edl");
  const std::string cmx = fixture("cmx_av.edl");
  const std::string vegas = fixture("vegas_rows.txt");
  for (const auto& [format, list] : {std::pair<std::string, std::string>{"samplitude", samplitude},
                                     {"cmx", cmx}, {"vegas", vegas}}) {
    load(format, list);
    const std::string plain = testing_support::DUMP_SESSION();
    for (const std::string tail : {"   ", "\t", "\r\n", "  \r\n", "\r\n   \r\n\t ", " \t \r\n\r\n  "}) {
      SCOPED_TRACE(format + " followed by \"" + tail + "\"");
      const Loaded l = load(format, list + tail);
      EXPECT_TRUE(l.ends.empty()) << l.ends.front();
      EXPECT_EQ(testing_support::DUMP_SESSION(), plain);
    }
  }
}

// ---- the format the log's head names ------------------------------------------------

// The port of the head test: the head of each session log as the frame
// leaves it.
class HeadUi : public RecordingUi {
 public:
  std::vector<std::string> versions;
  void create_log_head() override {
    RecordingUi::create_log_head();
    versions.push_back(EDL_VERSION);
  }
};

// After an AES31 list of version 01.02, each reader's Open names its own
// list in the log's head and in the session, never the AES31 list before.
TEST_F(ListEnds, EachLoadNamesItsFormatInTheLogHead) {
  HeadUi heads;
  testing_support::Adl a;
  a.tracks = {"Dialog"};
  a.sources = {testing_support::Adl::source(1, "URL:file:///nonexistent/a.wav")};
  a.events = {testing_support::Adl::event(1, 1, "1", "00.00.00.00/0000", "00.00.00.00/0000", "00.00.01.00/0000", {})};
  const std::string adl = dir.write("reel.adl", a.text());
  struct Open {
    const char* what;
    std::function<frame::Outcome(const std::string&)> command;
    std::string file;
    const char* version;  // the version the head and the session name
  };
  const std::vector<Open> opens = {
      {"Nuendo XML", nuendo::LOAD_NUENDO_XML, dir.write("tracks.xml", fixture("nuendo_tracks.xml")),
       "Nuendo XML Track Archive"},
      {"CMX", edl::LOAD_CMX, dir.write("cut.edl", fixture("cmx_av.edl")), "CMX"},
      {"Samplitude", edl::LOAD_SAMPLITUDE_EDL, dir.write("s.edl", fixture("samplitude_17.edl")),
       "Samplitude EDL version 1.7"},
      {"Vegas", edl::LOAD_VEGAS, dir.write("rows.txt", fixture("vegas_rows.txt")), "Vegas EDL"},
  };
  for (const Open& o : opens) {
    SCOPED_TRACE(o.what);
    heads.answers.clear();
    if (EDL_IS_LOADED != 0) heads.answers.push_back(Answer::Yes);  // "Load new EDL?"
    ASSERT_EQ(edl::LOAD_AES31(adl), frame::Outcome::Done);
    EDL_IS_LOADED = 1;
    ASSERT_EQ(heads.versions.back().rfind("AES31 ", 0), 0u) << heads.versions.back();
    heads.answers.assign(8, Answer::Yes);
    ASSERT_EQ(o.command(o.file), frame::Outcome::Done);
    EXPECT_EQ(heads.versions.back().find(o.version), 0u) << heads.versions.back();
    EXPECT_EQ(EDL_VERSION.find(o.version), 0u) << EDL_VERSION;
  }
}

}  // namespace
