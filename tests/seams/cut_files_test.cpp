// Files cut short or left unbalanced, for each reader: a small session is
// saved by the program's own writer (an AES31 list loaded with online
// media made by sox), then cut at each record boundary of its body (a line
// end, a tag end, an entry of the resource map) or given an element that
// never closes. Every such file is refused with the reader's box, or loads
// with a message the whole file does not give: no load may lose records
// without a word.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "adl_text.h"
#include "list_fixture.h"
#include "picture_editor_list.h"
#include "vip_builder.h"
#include "support/media_tools.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

using testing_support::Adl;
using testing_support::dump;
using testing_support::DumpRun;
using testing_support::LINES_OF;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::VipBuilder;

namespace {

uint32_t u32_at(const std::string& s, std::size_t at) {
  return (uint32_t{static_cast<uint8_t>(s[at])} << 24) | (uint32_t{static_cast<uint8_t>(s[at + 1])} << 16) |
         (uint32_t{static_cast<uint8_t>(s[at + 2])} << 8) | uint32_t{static_cast<uint8_t>(s[at + 3])};
}
uint16_t u16_at(const std::string& s, std::size_t at) {
  return static_cast<uint16_t>((static_cast<uint8_t>(s[at]) << 8) | static_cast<uint8_t>(s[at + 1]));
}
void put_u32(std::string& s, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (24 - 8 * i));
}

// One damaged file of a format.
struct Row {
  std::string what;
  std::string bytes;
};

class CutFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "1", dir.file("dia.wav"), "synth", "2",
                                      "sine", "300"}))
        << "sox is needed";
    ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "1", dir.file("mus.wav"), "synth", "2",
                                      "sine", "500"}));
  }

  // Two tracks, three clips on two files, a marker.
  std::string adl() {
    Adl a;
    a.tracks = {"Dialog", "Music"};
    a.sources = {Adl::source(1, "URL:file://localhost" + dir.file("dia.wav")),
                 Adl::source(2, "URL:file://localhost" + dir.file("mus.wav"))};
    a.events = {Adl::event(1, 1, "1", "00.00.00.00/0000", "00.00.00.00/0000", "00.00.01.00/0000",
                           {"(Rem)  NAME  \"one\""}),
                Adl::event(2, 2, "2", "00.00.00.00/0000", "00.00.00.00/0000", "00.00.01.00/0000",
                           {"(Rem)  NAME  \"two\""}),
                Adl::event(3, 1, "1", "00.00.00.10/0000", "00.00.01.00/0000", "00.00.01.10/0000",
                           {"(Rem)  NAME  \"three\""})};
    a.markers = {"00.00.00.05/0000   \"m\""};
    return a.text();
  }

  // The whole file of the format, as its writer makes it.
  std::string saved(const std::string& format, const std::string& name) {
    const std::string list = dir.write("session.adl", adl());
    if (format == "aes31") return ReadFile(list);
    const std::string out = dir.file(name);
    const DumpRun save = dump({"aes31", list, "--answer", "yes", "--save", format, out});
    EXPECT_EQ(save.status, 0) << save.err;
    // A session save may put its file into a session folder of its own.
    if (!std::filesystem::exists(out))
      for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
        if (e.path().filename() == name) return ReadFile(e.path().string());
    return ReadFile(out);
  }

  // Whether the load of bytes was told to be wrong: refused, a box, or a
  // message the whole file does not give.
  void expect_told(const std::string& format, const std::string& whole, const std::vector<Row>& rows) {
    const std::string path = dir.file("whole." + format);
    testing_support::write_file(path, whole);
    const DumpRun full = dump({format, path});
    ASSERT_EQ(full.status, 0) << full.err;
    ASSERT_EQ(full.err.find("box "), std::string::npos) << full.err;
    const std::vector<std::string> messages = LINES_OF(full.out, "message");
    const std::set<std::string> known(messages.begin(), messages.end());
    ASSERT_FALSE(rows.empty());
    for (const Row& row : rows) {
      SCOPED_TRACE(format + ": " + row.what);
      const std::string cut = dir.file("cut." + format);
      testing_support::write_file(cut, row.bytes);
      const DumpRun load = dump({format, cut});
      bool told = load.status != 0 || load.err.find("box ") != std::string::npos;
      for (const std::string& m : LINES_OF(load.out, "message")) told = told || known.count(m) == 0;
      EXPECT_TRUE(told) << load.out << load.err;
    }
  }

  // The file cut after each occurrence of end between from and the last
  // occurrence of last (the structure's own end is never reached).
  static std::vector<Row> cuts_after(const std::string& whole, const std::string& end, std::size_t from,
                                     const std::string& last) {
    std::vector<Row> rows;
    const std::size_t stop = whole.rfind(last);
    for (std::size_t at = whole.find(end, from); at != std::string::npos && at < stop; at = whole.find(end, at + 1)) {
      const std::size_t n = at + end.size();
      rows.push_back({"cut at " + std::to_string(n), whole.substr(0, n)});
    }
    return rows;
  }

  TempDir dir;
};

// An ADL cut at any line end of its lists loses the lists' rest: told.
TEST_F(CutFiles, Aes31ListCutAtEachLineEnd) {
  const std::string whole = saved("aes31", "s.adl");
  expect_told("aes31", whole, cuts_after(whole, "\n", whole.find("<TRACKLIST>"), "</ADL>"));
}

// A Nuendo XML archive cut after a tag inside its track list, or with an
// element that never closes put after the list's opening tag, or with a
// closing tag left out.
TEST_F(CutFiles, NuendoArchiveCutAtEachTagOrUnbalanced) {
  const std::string whole = saved("nuendo", "s.xml");
  const std::size_t root = whole.find("<tracklist");
  ASSERT_NE(root, std::string::npos);
  // Every seventh tag end: the document's tags repeat in a few forms.
  std::vector<Row> rows;
  const std::vector<Row> tags = cuts_after(whole, ">", root, "</tracklist>");
  for (std::size_t i = 0; i < tags.size(); i += 7) rows.push_back(tags[i]);
  const std::size_t after_root = whole.find('>', root) + 1;
  for (const char* open : {"<obj class=\"MAudioTrackEvent\" ID=\"99\">", "<list name=\"Events\" type=\"obj\">",
                           "<member name=\"x\">"}) {
    std::string b = whole;
    b.insert(after_root, std::string("\r\n") + open);
    rows.push_back({std::string("unclosed ") + open, b});
  }
  // A closing tag left out inside the list.
  const std::size_t close = whole.find("</obj>", after_root);
  ASSERT_NE(close, std::string::npos);
  rows.push_back({"a closing tag left out", whole.substr(0, close) + whole.substr(close + 6)});
  expect_told("nuendo", whole, rows);
}

// A Pro Tools 5 session whose resource map is cut at any of its entries,
// or shifted against the file, or whose resources were cut off the data
// area.
TEST_F(CutFiles, Pt5MapCutAtEachEntryOrShifted) {
  const std::string whole = saved("pt5", "s.pt5");
  ASSERT_GE(whole.size(), 300u);
  const uint32_t m = u32_at(whole, 4);
  const uint32_t types = uint32_t{u16_at(whole, m + 28)} + 1;
  std::vector<Row> rows;
  // The type list and each reference list end at a 12-byte entry.
  for (std::size_t n = m + 30 + 8 * types; n < whole.size(); n += 12)
    rows.push_back({"map cut at " + std::to_string(n), whole.substr(0, n)});
  for (const int shift : {-24, -12, -2, 2, 12}) {
    std::string b = whole;
    put_u32(b, 4, static_cast<uint32_t>(static_cast<int64_t>(m) + shift));
    rows.push_back({"map shifted by " + std::to_string(shift), b});
  }
  {
    // The data area's second half gone, the map moved up behind what is left.
    const uint32_t keep = 256 + (m - 256) / 2;
    std::string b = whole.substr(0, keep) + whole.substr(m);
    put_u32(b, 4, keep);
    put_u32(b, 8, keep - 256);
    rows.push_back({"data area cut in half", b});
  }
  expect_told("pt5", whole, rows);
}

// A CMX EDL has no end of its own: a file cut at a line end is a shorter
// list. Cut inside an edit's line (the end of a file written while it was
// copied), the edit lacks its record out: told.
TEST_F(CutFiles, CmxEditCutInsideItsLine) {
  const std::string whole = saved("cmx", "s.edl");
  std::vector<Row> rows;
  for (std::size_t at = 0; at < whole.size();) {
    std::size_t end = whole.find('\n', at);
    if (end == std::string::npos) end = whole.size();
    const std::string line = whole.substr(at, end - at);
    if (line.size() > 30 && line[0] >= '0' && line[0] <= '9')
      for (const std::size_t back : {std::size_t{4}, std::size_t{9}})
        rows.push_back({"edit line cut " + std::to_string(back) + " bytes before its end at " + std::to_string(at),
                        whole.substr(0, at + line.find_last_not_of("\r") + 1 - back)});
    at = end + 1;
  }
  expect_told("cmx", whole, rows);
}

// A Samplitude EDL cut inside a clip row: the row lacks columns, or its
// name's closing quote.
TEST_F(CutFiles, SamplitudeRowCutInsideItsLine) {
  const std::string whole = saved("samplitude", "s.edl");
  std::vector<Row> rows;
  // The clip rows stand in the track tables, before the automation and the
  // marker list.
  std::size_t tables_end = whole.size();
  for (const char* after : {"#Volume/Pan curves", "Volume for Track", "Markerlist"})
    tables_end = std::min(tables_end, whole.find(after) == std::string::npos ? whole.size() : whole.find(after));
  for (std::size_t at = whole.find("#------"); at != std::string::npos && at < tables_end;) {
    std::size_t end = whole.find('\n', at);
    if (end == std::string::npos) end = whole.size();
    const std::string line = whole.substr(at, end - at);
    if (line.size() > 40 && line.find('"') != std::string::npos && line[0] != '#') {
      rows.push_back({"row cut in its name at " + std::to_string(at), whole.substr(0, at + line.rfind('"'))});
      rows.push_back({"row cut in its columns at " + std::to_string(at), whole.substr(0, at + 30)});
    }
    at = end + 1;
  }
  expect_told("samplitude", whole, rows);
}

// A Vegas EDL has no end of its own either: a row cut inside its fields.
TEST_F(CutFiles, VegasRowCutInsideItsFields) {
  const std::string whole = saved("vegas", "s.txt");
  std::vector<Row> rows;
  for (std::size_t at = whole.find('\n') + 1; at < whole.size();) {
    std::size_t end = whole.find('\n', at);
    if (end == std::string::npos) end = whole.size();
    if (end - at > 40)
      for (const std::size_t part : {std::size_t{4}, std::size_t{2}})
        rows.push_back({"row cut at 1/" + std::to_string(part) + " of the row at " + std::to_string(at),
                        whole.substr(0, at + (end - at) / part)});
    at = end + 1;
  }
  expect_told("vegas", whole, rows);
}

// An OpenTL project cut at any line end before its closing "#".
TEST_F(CutFiles, OpenTlProjectCutAtEachLineEnd) {
  const std::string whole = saved("opentl", "s.tl");
  expect_told("opentl", whole, cuts_after(whole, "\n", whole.find("TKLS"), "#"));
}

// A VIP project cut at any chunk boundary of its lists: the RIFF size says
// more than the file holds.
TEST_F(CutFiles, VipCutAtEachChunk) {
  VipBuilder b;
  b.files = {dir.file("dia.wav"), dir.file("mus.wav")};
  VipBuilder::Track t;
  t.name = "Dialog";
  VipBuilder::Clip c;
  c.file_index = 0;
  t.clips = {c, c};
  t.clips[1].playin = 48000;
  t.clips[1].playout = 96000;
  t.clips[1].file_index = 1;
  b.tracks = {t, t};
  b.markers = std::vector<VipBuilder::Marker>{{4800, 0, "", "m"}};
  const std::string whole = b.bytes();
  std::vector<Row> rows;
  for (const char* id : {"LIST", "file", "trck", "objc", "crsr"})
    for (std::size_t at = whole.find(id, 12); at != std::string::npos; at = whole.find(id, at + 1))
      rows.push_back({std::string("cut before ") + id + " at " + std::to_string(at), whole.substr(0, at)});
  rows.push_back({"cut one byte short", whole.substr(0, whole.size() - 1)});
  expect_told("vip", whole, rows);
}

// ---- line lists cut at each line end and inside each line ---------------------------

// One line of a list: where it begins and where its line end ends.
struct Line {
  std::size_t from, to;
  std::string text;  // without its line end
};

std::vector<Line> lines_of(const std::string& whole) {
  std::vector<Line> out;
  for (std::size_t at = 0; at < whole.size();) {
    std::size_t end = whole.find('\n', at);
    end = end == std::string::npos ? whole.size() : end + 1;
    std::string text = whole.substr(at, end - at);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    out.push_back({at, end, text});
    at = end;
  }
  return out;
}

bool begins(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool every_line(const std::string&) { return true; }

// A CMX list: after the first line of a transition pair (an edit line the
// next line of which carries the same edit number) its second line is
// still to come.
std::vector<bool> cmx_blocks(const std::vector<Line>& lines) {
  std::vector<bool> inside(lines.size(), false);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string& a = lines[i].text;
    if (a.size() > 3 && isdigit(static_cast<unsigned char>(a[0])) && a.compare(0, 4, lines[i + 1].text, 0, 4) == 0)
      inside[i] = true;
  }
  return inside;
}

// A Samplitude EDL: the source table, a clip table and a volume or pan
// curve end at an empty line, the marker list's two title lines come
// before its rows.
std::vector<bool> samplitude_blocks(const std::vector<Line>& lines) {
  std::vector<bool> inside(lines.size(), false);
  bool open = false;
  int titles = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i].text;
    if (titles > 0) --titles;
    if (begins(l, "Source Table Entries:") || begins(l, "Track ") || begins(l, "Volume for Track") ||
        begins(l, "Pan for Track"))
      open = true;
    else if (l.empty())
      open = false;
    if (begins(l, "Markerlist")) titles = 3;
    inside[i] = open || titles > 1;
  }
  return inside;
}

// The records of a Samplitude EDL whose rows lie whole in its first n
// lines: clips, volume and pan points, markers. (A list of ours brings the
// clips of a marker track back as markers: clips and markers are compared
// together.)
struct Records {
  int clips = 0, gains = 0, pans = 0, markers = 0;
  int clips_and_markers() const { return clips + markers; }
};
Records samplitude_records(const std::vector<Line>& lines, std::size_t n) {
  Records r;
  int* kind = nullptr;
  int titles = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& l = lines[i].text;
    if (begins(l, "Track ")) kind = &r.clips, titles = 2;
    else if (begins(l, "Volume for Track")) kind = &r.gains, titles = 2;
    else if (begins(l, "Pan for Track")) kind = &r.pans, titles = 2;
    else if (begins(l, "Markerlist")) kind = &r.markers, titles = 2;
    else if (l.empty()) kind = nullptr;
    else if (titles > 0) --titles;
    else if (kind != nullptr) ++*kind;
  }
  return r;
}

// The records of a dump.
Records counted(const std::string& out) {
  auto count = [&out](const char* kind) { return static_cast<int>(LINES_OF(out, kind).size()); };
  return {count("clip"), count("gain"), count("pan"), count("marker")};
}

// The messages of a load that say its file ends early or in its header.
std::vector<std::string> ends_told(const std::string& out) {
  std::vector<std::string> told;
  for (const std::string& m : LINES_OF(out, "message"))
    if (m.find("the file ends") != std::string::npos) told.push_back(m);
  return told;
}

// A line list of each format, whole, then cut after each line end and in
// the middle of each line of its body. A cut inside a record's line (any
// line but a CMX comment, which lists end in without a line end), or at a
// line end inside a block the whole list closes (a transition's first line, a
// Samplitude table or curve, a marker list's title lines, a Vegas list's
// header row), is told once, with the line it ends in; a cut at the end of
// a whole record tells nothing the whole list does not (where it can be
// counted, it keeps every record the cut list holds whole); the whole list
// says nothing of its end. No cut fails the load or crashes it.
TEST_F(CutFiles, LineListsCutAtEachRecordBoundaryAndInsideRecords) {
  auto fixture = [this](const std::string& name) { return testing_support::LIST_FIXTURE(name, dir.path()); };
  struct List {
    const char* what;
    std::string format;
    std::string whole;
    // The first line cut after, and the first cut inside (the lines before
    // hold what the reader's header test looks for).
    std::size_t after, inside;
    std::vector<bool> (*blocks)(const std::vector<Line>&);
    // Whether a cut in the middle of a line is a cut inside a record (a
    // CMX comment line cut there is a whole line: lists end so).
    bool (*record_line)(const std::string&);
    // Whether the whole records of a cut list are counted: its clips and
    // markers, and its points where every curve block has its track (a list
    // of ours gives the clips of a marker track back as markers, and the
    // track's curves go with the track).
    bool counts, points;
  };
  const std::vector<List> lists = {
      {"a picture editor's list", "cmx", testing_support::picture_editor_list(dir.path()), 0, 0, cmx_blocks,
       [](const std::string& l) { return !l.empty() && isdigit(static_cast<unsigned char>(l[0])) != 0; }, false,
       false},
      {"a Samplitude EDL of another program", "samplitude", fixture("samplitude_17.edl"), 7, 8, samplitude_blocks,
       every_line, true, true},
      {"a Samplitude EDL of ours", "samplitude", saved("samplitude", "s.edl"), 7, 8, samplitude_blocks, every_line,
       true, false},
      {"a Vegas EDL", "vegas", fixture("vegas_rows.txt"), 0, 0,
       [](const std::vector<Line>& l) {
         std::vector<bool> inside(l.size(), false);
         inside[0] = true;  // a header row without rows
         return inside;
       },
       every_line, false, false},
  };
  for (const List& list : lists) {
    SCOPED_TRACE(list.what);
    const std::string path = dir.write("whole." + list.format, list.whole);
    const DumpRun full = dump({list.format, path, "--answer", "yes"});
    ASSERT_EQ(full.status, 0) << full.err;
    EXPECT_TRUE(ends_told(full.out).empty()) << full.out;
    const std::vector<std::string> messages = LINES_OF(full.out, "message");
    const std::set<std::string> known(messages.begin(), messages.end());
    const std::vector<Line> lines = lines_of(list.whole);
    const std::vector<bool> inside = list.blocks(lines);
    for (std::size_t i = list.after; i < lines.size(); ++i) {
      struct Cut {
        std::size_t at;
        bool told;
      };
      std::vector<Cut> cuts;
      if (lines[i].to < list.whole.size()) cuts.push_back({lines[i].to, inside[i]});
      if (i >= list.inside && lines[i].text.find_first_not_of(" \t") != std::string::npos)
        cuts.push_back({lines[i].from + (lines[i].text.size() + 1) / 2, list.record_line(lines[i].text)});
      for (const Cut& cut : cuts) {
        SCOPED_TRACE("cut at " + std::to_string(cut.at) + " in line " + std::to_string(i + 1) + ": " + lines[i].text);
        const std::string file = dir.write("cut." + list.format, list.whole.substr(0, cut.at));
        const DumpRun load = dump({list.format, file, "--answer", "yes"});
        ASSERT_EQ(load.status, 0) << load.err;
        const std::vector<std::string> told = ends_told(load.out);
        if (cut.told) {
          EXPECT_EQ(told.size(), 1u) << load.out;
          if (!told.empty()) {
            EXPECT_NE(told[0].find("line " + std::to_string(i + 1)), std::string::npos) << told[0];
          }
        } else {
          for (const std::string& m : LINES_OF(load.out, "message")) EXPECT_EQ(known.count(m), 1u) << m;
        }
        if (!list.counts) continue;
        // What the cut list holds whole is read, and a row cut short too.
        const Records whole = samplitude_records(lines, i + (cut.at == lines[i].to ? 1 : 0));
        const Records read = counted(load.out);
        if (cut.told) {
          EXPECT_GE(read.clips_and_markers(), whole.clips_and_markers()) << load.out;
        } else {
          EXPECT_EQ(read.clips_and_markers(), whole.clips_and_markers()) << load.out;
          if (list.points) {
            EXPECT_EQ(read.gains, whole.gains) << load.out;
            EXPECT_EQ(read.pans, whole.pans) << load.out;
          }
        }
      }
    }
  }
}

}  // namespace
