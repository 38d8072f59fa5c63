// The Samplitude EDL reader over hand-made files: one table of cases (row
// repairs, sorted insert, gains, curves, pan values, marker types and ISRC,
// rates, names with a colon, volume blocks by track number, bad source
// lines, header errors), the import of a 1.5 file with its own numbering,
// an import with an offset, and a file cut at every byte.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "formats/edl/samplitude_read.h"
#include "model/byte_source.h"
#include "model/konstanten.h"
#include "samplitude_text.h"
#include "support/recording_ui.h"
#include "support/session_dump.h"

using namespace model;
using namespace testing_support;

namespace {

// Fixture for a reader that keeps its results in global session state. SetUp and TearDown clear
// that state with RESET_VARIABLEN and empty the log, so no test inherits another's tracks or
// messages. SetUp also sets the placeholder path that clips of an unreadable source play.
class SampRead : public ::testing::Test {
 protected:
  void SetUp() override {
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    DUMMYST = "/nonexistent/DUMMY.WAV";
    SETDUMMY = false;
    PREFIX_IMPORT = false;
  }
  void TearDown() override {
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    PREFIX_IMPORT = false;
  }
  // Reads text as a plain load; the second argument, false, says it is not an import.
  bool load(const std::string& text) {
    MemorySource s(text);
    return edl::READ_SAMPLITUDE_EDL(s, false);
  }
  // Before an import, the reader gets the file and track counts the session already has, and
  // IMPORT is set to 1. ImportFindsFilesThroughItsOwnTable shows the imported track landing after
  // the loaded one.
  bool import(const std::string& text) {
    PREIMPORT_AUDIODATEIANZAHL = AUDIODATEIANZAHL;
    PREIMPORT_TRACKANZAHL = TRACKANZAHL;
    IMPORT = 1;
    MemorySource s(text);
    return edl::READ_SAMPLITUDE_EDL(s, true);
  }
  // Returns a track's clips in list order while checking the links. Each PREV must be the clip
  // before it. The head's LAST must be the final clip, and when LAST is null the list must hold
  // the head alone.
  static std::vector<EVENTZEIGER> clips(TRACKZEIGER t) {
    std::vector<EVENTZEIGER> v;
    EVENTZEIGER prev = nullptr;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      EXPECT_EQ(c->PREV, prev);
      prev = c;
      v.push_back(c);
    }
    if (t->CLIPLISTE != nullptr) {
      EVENTZEIGER tail = t->CLIPLISTE->LAST ? t->CLIPLISTE->LAST : t->CLIPLISTE;
      EXPECT_EQ(tail, prev) << "tail of the clip list";
    }
    return v;
  }
  // Finds track n counting from 1; n of 1 or less gives the first track, and n past the end gives
  // nullptr.
  static TRACKZEIGER track(int n) {
    TRACKZEIGER t = ANFANGTRACKZEIGER;
    for (int i = 1; t != nullptr && i < n; ++i) t = t->NEXT;
    return t;
  }
  // True when some collected message starts with prefix.
  static bool logged(const std::string& prefix) {
    for (const auto& l : LOGMESSAGES)
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }
  // The collected lines that hold the text.
  static int told(const std::string& text) {
    int n = 0;
    for (const auto& l : LOGMESSAGES) n += l.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
  // Records the boxes shown and the frame-rate requests made, and hands out answers queued by a
  // test.
  RecordingUi ui;
};

// Entry 1 of the source table; the path does not exist, and the loads below succeed anyway.
const std::string kSrc = SampSource(1, "/nonexistent/a.wav");
// A volume block for track 1 whose gain and pan rows both sit at position 0, the form the dump
// test expects for a track saved without points.
const std::string kNoPoints = SampVolumeBlock(1, "           0    -0.000\r\n", "           0   1.00000\r\n");

// One table row: a label for the trace, the list text, whether the load should succeed, and checks
// run on the session it leaves.
struct Case {
  const char* what;
  std::string text;
  bool loads;
  std::function<void()> check;
};

TEST_F(SampRead, Cases) {
  // A header and a one-entry source table, shared by the clip cases.
  const std::string head = SampHeader() + "Source Table Entries: 1\r\n" + kSrc + "\r\n";
  const std::vector<Case> cases = {
      {"timeline two samples longer than the source: rounding",
       head + SampTrack(1, "A") + SampRow(1, 0, 1002, 0, 1000) + SampRow(1, 2000, 2998, 0, 1000) + "\r\n", true,
       [] {
         // Both rows differ by two samples from their 1000-sample source span, one being 1002 long
         // and one 998. Each play-out is set to play-in plus 1000, giving 1000 and 3000, and no
         // resampling message is written.
         auto v = clips(track(1));
         ASSERT_EQ(v.size(), 2u);
         EXPECT_EQ(v[0]->PLAYOUT, 1000);
         EXPECT_EQ(v[1]->PLAYOUT, 3000);
         EXPECT_FALSE(logged("Loading: Resampling at "));
       }},
      {"three samples: kept and told",
       head + SampTrack(1, "A") + SampRow(1, 0, 1003, 0, 1000) + "\r\n", true,
       [] {
         // A difference of three is kept as written, 1003, and the last message reports the
         // resampling with 3 at its end.
         EXPECT_EQ(clips(track(1))[0]->PLAYOUT, 1003);
         ASSERT_FALSE(LOGMESSAGES.empty());
         EXPECT_EQ(LOGMESSAGES.back().rfind("Loading: Resampling at ", 0), 0u);
         EXPECT_EQ(LOGMESSAGES.back().substr(LOGMESSAGES.back().size() - 2), " 3");
       }},
      {"play-ins 100, 50, 100",
       head + SampTrack(1, "A") + SampRow(1, 100, 200, 0, 100, "first") + SampRow(1, 50, 150, 0, 100, "second") +
           SampRow(1, 100, 200, 0, 100, "third") + "\r\n",
       true,
       [] {
         // Clips are sorted by play-in as they are inserted, so 50 goes before the first 100.
         auto v = clips(track(1));
         ASSERT_EQ(v.size(), 3u);
         // Equal starts keep the order of the file.
         EXPECT_EQ(v[0]->NAME, "second");
         EXPECT_EQ(v[1]->NAME, "first");
         EXPECT_EQ(v[2]->NAME, "third");
         // CLIPINDEX keeps the reading order: the first row read gets 0 even though it sorts
         // second.
         EXPECT_EQ(v[1]->CLIPINDEX, 0);
         // The project bounds are the earliest play-in, 50, and the latest play-out, 200.
         EXPECT_EQ(PROJSTART, 50);
         EXPECT_EQ(PROJENDE, 200);
       }},
      {"gain and curve kinds",
       head + SampTrack(1, "A") + SampRow(1, 0, 100, 0, 100, "g", "-3.5", 10, "\"*default2\"", 20, "\"other\"") +
           "\r\n",
       true,
       [] {
         // Gain -3.5 is stored with three decimals. The name *default2 selects CURVE_DEFAULT2, and
         // an unknown curve name falls back to CURVE_DEFAULT.
         EVENTZEIGER c = clips(track(1))[0];
         EXPECT_EQ(c->GAIN, "-3.500");
         EXPECT_EQ(c->FADEIN, 10);
         EXPECT_EQ(c->FADEINKURVE, CURVE_DEFAULT2);
         EXPECT_EQ(c->FADEOUT, 20);
         EXPECT_EQ(c->FADEOUTKURVE, CURVE_DEFAULT);
         EXPECT_EQ(c->DATEIID, 1);
         EXPECT_EQ(c->TYP, "AUDIO");
       }},
      {"track line: colon in the name, solo and mute",
       head + SampTrack(1, "Dialog: Scene 4", 1, 0) + SampTrack(2, "Music", 0, 1), true,
       [] {
         // SampTrack's last two arguments set solo and mute. The colon is dropped from the name,
         // and the second track gets POSITION and INDEX 2.
         ASSERT_EQ(TRACKANZAHL, 2);
         EXPECT_EQ(track(1)->NAME, "Dialog Scene 4");
         EXPECT_EQ(track(1)->SOLO, 1);
         EXPECT_EQ(track(1)->MUTE, 0);
         EXPECT_EQ(track(2)->NAME, "Music");
         EXPECT_EQ(track(2)->SOLO, 0);
         EXPECT_EQ(track(2)->MUTE, 1);
         EXPECT_EQ(track(2)->POSITION, 2);
         EXPECT_EQ(track(2)->INDEX, 2);
       }},
      {"pan 0, 1, 2 and volume points",
       head + SampTrack(1, "A") + "\r\n\r\n#Volume/Pan curves\r\n\r\n" +
           SampVolumeBlock(1, "           0    -0.000\r\n         100     -6.50\r\n",
                           "           0   0.00000\r\n          10   1.00000\r\n          20   2.00000\r\n"),
       true,
       [] {
         // Gain values get three decimals, and -0.000 reads as 0.000. A pan value p becomes (1 -
         // p) * 100 with five decimals, so 0, 1 and 2 give 100, 0 and -100.
         TRACKZEIGER t = track(1);
         ASSERT_NE(t->GAINLISTE, nullptr);
         EXPECT_EQ(t->GAINLISTE->VALUE, "0.000");
         ASSERT_NE(t->GAINLISTE->NEXT, nullptr);
         EXPECT_EQ(t->GAINLISTE->NEXT->POSITION, 100);
         EXPECT_EQ(t->GAINLISTE->NEXT->VALUE, "-6.500");
         std::vector<std::string> pans;
         for (PANZEIGER p = t->PANLISTE; p != nullptr; p = p->NEXT) pans.push_back(p->VALUE);
         EXPECT_EQ(pans, (std::vector<std::string>{"100.00000", "0.00000", "-100.00000"}));
         // GAINPOINTS counts gain and pan points together: 2 + 3 = 5.
         EXPECT_EQ(GAINPOINTS, 5);
       }},
      {"volume blocks for tracks 1 and 3 only",
       head + SampTrack(1, "A") + "\r\n" + SampTrack(2, "B") + "\r\n" + SampTrack(3, "C") +
           "\r\n\r\n#Volume/Pan curves\r\n\r\n" + SampVolumeBlock(1, "           5     -1.00\r\n", "") +
           SampVolumeBlock(3, "           7     -3.00\r\n", "           7   0.50000\r\n") +
           SampVolumeBlock(9, "           9     -9.00\r\n", ""),
       true,
       [] {
         // Each block goes to the track its title numbers, not to the n-th track read. Block 3
         // lands on C, track 2 gets none, and block 9 is logged because there is no track 9.
         ASSERT_NE(track(1)->GAINLISTE, nullptr);
         EXPECT_EQ(track(1)->GAINLISTE->POSITION, 5);
         EXPECT_EQ(track(2)->GAINLISTE, nullptr);
         EXPECT_EQ(track(2)->PANLISTE, nullptr);
         ASSERT_NE(track(3)->GAINLISTE, nullptr);
         EXPECT_EQ(track(3)->GAINLISTE->VALUE, "-3.000");
         ASSERT_NE(track(3)->PANLISTE, nullptr);
         // Pan 0.5 reads as 50, by the same (1 - p) * 100.
         EXPECT_EQ(track(3)->PANLISTE->VALUE, "50.00000");
         EXPECT_TRUE(logged("Loading: no track for \"Volume for Track 9:\""));
       }},
      {"marker types and ISRC",
       head + SampTrack(1, "A") + "\r\n" + kNoPoints +
           SampMarkers("         100      1       \"DEABC1234567\" \"Song\"\r\n"
                       "         200      1                      \"Plain track\"\r\n"
                       "         300      7                      \"Odd\"\r\n"
                       "         400      5                      \"Src\"\r\n"),
       true,
       [] {
         // Type 1 is a CD track, and it gets an ISRC when a quoted column comes before the name.
         // Type 7 is unknown and gives an empty type, and type 5 gives In Source. Markers of a
         // plain load are not flagged as imported.
         ASSERT_EQ(MARKERANZAHL, 4);
         MARKERZEIGER m = ANF_MARK_ZEIGER;
         EXPECT_EQ(m->POSITION, 100);
         EXPECT_EQ(m->TYP, "CD Track");
         EXPECT_EQ(m->ISRC, "DEABC1234567");
         EXPECT_EQ(m->NAME, "Song");
         m = m->NEXT;
         EXPECT_EQ(m->TYP, "CD Track");
         EXPECT_EQ(m->ISRC, "");
         EXPECT_EQ(m->NAME, "Plain track");
         m = m->NEXT;
         EXPECT_EQ(m->TYP, "");
         EXPECT_EQ(m->NAME, "Odd");
         EXPECT_EQ(m->NEXT->TYP, "In Source");
         EXPECT_EQ(m->NEXT->IMPORTED, 0);
       }},
      {"source line without quotes",
       SampHeader() + "Source Table Entries: 2\r\n   1 nowhere AUDIO\r\n" +
           SampSource(2, "/nonexistent/b.wav") + "\r\n" + SampTrack(1, "A") +
           SampRow(2, 0, 100, 0, 100) + "\r\n",
       true,
       [] {
         // The entry without quotes is logged, with or without its leading blanks, and is not
         // counted. So source 2 alone makes the file count 1, and its clip plays b.wav.
         EXPECT_TRUE(logged("Loading: bad source line:    1 nowhere AUDIO") ||
                     logged("Loading: bad source line: 1 nowhere AUDIO"));
         EXPECT_EQ(AUDIODATEIANZAHL, 1);
         EXPECT_EQ(clips(track(1))[0]->PFAD, "/nonexistent/b.wav");
       }},
      {"a clip naming the bad source line plays the placeholder",
       SampHeader() + "Source Table Entries: 2\r\n   1 nowhere AUDIO\r\n" +
           SampSource(2, "/nonexistent/b.wav") + "\r\n" + SampTrack(1, "A") +
           SampRow(1, 0, 100, 0, 100, "bad") + SampRow(2, 200, 300, 0, 100, "good") + "\r\n",
       true,
       [] {
         // Source 1 is listed but unreadable, so its clip gets the fixture's placeholder path and
         // a file id other than the good clip's.
         auto v = clips(track(1));
         ASSERT_EQ(v.size(), 2u);
         EXPECT_EQ(v[0]->PFAD, DUMMYST);
         EXPECT_EQ(v[1]->PFAD, "/nonexistent/b.wav");
         EXPECT_NE(v[0]->DATEIID, v[1]->DATEIID);
       }},
      {"rows with missing, extra and non-numeric columns",
       head + SampTrack(1, "A") + "1 1 100 200 0\r\n" + "1 1 abc 300 x 100 loud 0 0 -5 0\r\n" +
           SampRow(1, 400, 500, 0, 100, "x").substr(0, 40) + " 0 0 0 0 0 0 0 0 0 0 0 0 0 \"many\" extra\r\n" +
           "1\r\n" + SampRow(1, 600, 700, 0, 100, "last") + "\r\n" + kNoPoints +
           SampMarkers("         100\r\n    x    1 \"only one\r\n         300      0                      \"M\"\r\n"),
       true,
       [] {
         // Five rows make five clips although four are damaged: one with missing columns, one with
         // non-numeric columns, one cut at 40 characters with extra columns appended, and one of a
         // single column.
         auto v = clips(track(1));
         ASSERT_EQ(v.size(), 5u);
         EXPECT_EQ(CLIPANZAHL, 5);
         // "abc" reads as 0 and goes first ("loud" as gain 0); the row of
         // one column is a clip at 0 behind it.
         EXPECT_EQ(v[0]->PLAYIN, 0);
         EXPECT_EQ(v[0]->PLAYOUT, 300);
         EXPECT_EQ(v[0]->GAIN, "0.000");
         EXPECT_EQ(v.back()->NAME, "last");
         EXPECT_EQ(v.back()->PLAYIN, 600);
         EXPECT_TRUE(logged("Loading: Resampling at "));
         // Each damaged row is told with its line; a marker row without
         // its position makes no marker.
         EXPECT_EQ(told(", a clip row of track 1, damaged, read as far as it goes: "), 4);
         EXPECT_TRUE(logged("Loading: line 14, a clip row of track 1, damaged, read as far as it goes: 1 1 100 200 0"));
         // The marker row holding only position 100 still makes a marker, read as far as it goes;
         // the row starting with x makes none, which leaves 100 and M.
         EXPECT_EQ(told(", a marker row, damaged, read as far as it goes: "), 1);
         EXPECT_TRUE(logged("Loading: line 35, a marker row, damaged, no marker made of it: x    1 \"only one"));
         ASSERT_EQ(MARKERANZAHL, 2);
         EXPECT_EQ(ANF_MARK_ZEIGER->NEXT->NAME, "M");
       }},
      {"48000 Hz", SampHeader(48000) + "Source Table Entries: 0\r\n\r\n", true, [] { EXPECT_EQ(SAMPLERATE, 48000); }},
      {"32000 Hz refused", SampHeader(32000) + "Source Table Entries: 0\r\n\r\n", false,
       [] { EXPECT_EQ(SAMPLERATE, 0); }},
      {"no source table header", SampHeader() + "Title: \"x\"\r\nsomething\r\n", false,
       [] { EXPECT_EQ(TRACKANZAHL, 0); }},
      {"a CMX list", "TITLE: REEL\r\n", false, [] {}},
  };
  // Each case starts from an empty session, log and box list, because the reader keeps its results
  // in globals.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    ui.boxes.clear();
    EXPECT_EQ(load(c.text), c.loads);
    // Every case, whether it loads or is refused, leaves the frame rate at 25.
    EXPECT_EQ(FRAMERATE, 25);
    c.check();
  }
}

// One byte of a whole list damaged, as a disk or a transfer damages it:
// whatever the reader cannot read is told with its line, the rest of the
// line is read to its end (a zero byte or TAB ends no line, a CR alone
// ends none in a list of CR LF lines), and no clip, point or marker is
// made up of a damaged line or moved onto another file in silence.
TEST_F(SampRead, DamagedLinesAreToldAndMakeNoRecordUp) {
  // A list with every section: two sources, one track of two clips, a volume and pan block, and
  // two markers. Each case damages one place in it.
  const std::string whole =
      SampHeader() + "Source Table Entries: 2\r\n" + SampSource(1, "/nonexistent/a.wav") +
      SampSource(2, "/nonexistent/b.wav") + "\r\n" + SampTrack(1, "Dialog") +
      SampRow(1, 0, 100, 0, 100, "one", "0.00", 10) + SampRow(2, 200, 300, 0, 100, "two") +
      "\r\n\r\n#Volume/Pan curves\r\n\r\n" + SampVolumeBlock(1, "           0     -1.00\r\n", "           0   1.00000\r\n") +
      SampMarkers("         100      0                      \"Start\"\r\n"
                  "         200      0                      \"Door\"\r\n");
  // The first clip row, used to find the line end between the rule line and it.
  const std::string first_row = SampRow(1, 0, 100, 0, 100, "one", "0.00", 10);
  struct Case {
    const char* what;
    std::string from, to;  // the first `from` of the list becomes `to`
    std::vector<std::string> told;  // the lines the load collects, in full
    // How many lines of each kind the session dump must hold after the load.
    int tracks, clips, gains, pans, markers;
    std::function<void(const std::string& dump)> check = {};
  };
  // Messages show a control byte as \x and two hex digits, and cut long lines with "...". The
  // zero-byte case splits its literal after \0 so that "\0" "100" is not read as the octal escape
  // \010 followed by 0. It passes length 9 so the NUL stays in the string.
  const std::vector<Case> cases = {
      {"a zero byte for a blank between two columns", "1 1 0 100", std::string("1 1 0\0" "100", 9),
       {"Loading: line 15 damaged, a control byte in it: 1 1 0\\x00100 0 100 0.00 0 0 10 0 \"*default\" 0 0 "
        "\"*default\" \"one..."},
       1, 2, 1, 1, 2,
       [](const std::string& dump) {
         // Despite the zero byte, the row reads in full as clip one, with play-out 100.
         const auto clips = testing_support::LINES_OF(dump, "clip");
         ASSERT_EQ(clips.size(), 2u);
         EXPECT_EQ(testing_support::DUMP_FIELD(clips[0], "PLAYOUT"), "100");
         EXPECT_EQ(testing_support::DUMP_FIELD(clips[0], "NAME"), "one");
       }},
      {"a TAB in the track line", "Track 1: \"Dialog\"", "Track 1:\t\"Dialog\"",
       {"Loading: line 12 damaged, a control byte in it: Track 1:\\x09\"Dialog\" Solo: 0 Mute: 0"}, 1, 2, 1, 1, 2,
       [](const std::string& dump) {
         // The TAB between the colon and the quote still gives the name Dialog.
         EXPECT_EQ(testing_support::DUMP_FIELD(testing_support::LINES_OF(dump, "track")[0], "NAME"), "Dialog");
       }},
      {"a lone CR in the rule line of a list of CR LF lines", "#------ -----", "#\r----- -----",
       {"Loading: line 14 damaged, a control byte in it: #\\x0D----- ----- ----------- ----------- ----------- "
        "----------..."},
       1, 2, 1, 1, 2},
      {"the rule line run into the first row", "-----\r\n" + first_row, "-----\r*" + first_row,
       {"Loading: line 14 damaged, a control byte in it: #------ ----- ----------- ----------- ----------- "
        "----------...",
        "Loading: line 14, the rule line of the clip table of track 1, damaged, no clip made of it: #------ ----- "
        "----------- ----------- ----------- ----------..."},
       1, 1, 1, 1, 2},
      {"two rows run together", "\"one\"\r\n", "\"one\"\r*",
       {"Loading: line 15 damaged, a control byte in it: 1 1 0 100 0 100 0.00 0 0 10 0 \"*default\" 0 0 "
        "\"*default\" \"one...",
        "Loading: line 15, a clip row of track 1, damaged, read as far as it goes: 1 1 0 100 0 100 0.00 0 0 10 0 "
        "\"*default\" 0 0 \"*default\" \"one..."},
       1, 1, 1, 1, 2},
      {"the track line's title damaged", "Track 1:", "Trace 1:",
       {"Loading: lines 12 to 16 not read, no section of the list holds such lines: Trace 1: \"Dialog\" Solo: 0 "
        "Mute: 0",
        "Loading: no track for \"Volume for Track 1:\"", "Loading: no track for \"Pan for Track 1:\""},
       0, 0, 0, 0, 2},
      {"the marker list's title damaged", "Markerlist:", "Larkerlist:",
       {"Loading: lines 32 to 36 not read, no section of the list holds such lines: Larkerlist:"}, 1, 2, 1, 1, 0},
      {"a volume block's title damaged", "Volume for Track 1:", "Volume for Track 1;",
       {"Loading: line 22, a volume block's title, damaged, read as far as it goes: Volume for Track 1;"}, 1, 2, 1,
       1, 2},
      {"a source line's number turned into another's", "   2 \"/nonexistent/b", "   1 \"/nonexistent/b",
       {"Loading: line 10: source 1 is listed a second time, its clips play the file listed first: 1 "
        "\"/nonexistent/b.wav\" AUDIO",
        "Loading: line 16: the clip names source 2, which the source table does not list; it plays the "
        "placeholder: 2 1 200 300 0 100 0.00 0 0 0 0 \"*default\" 0 0 \"*default\" \"tw..."},
       1, 2, 1, 1, 2,
       [](const std::string& dump) {
         // Source 2 is no longer in the table, so the second clip plays the placeholder path the
         // fixture set.
         EXPECT_EQ(testing_support::DUMP_FIELD(testing_support::LINES_OF(dump, "clip")[1], "PFAD"),
                   "/nonexistent/DUMMY.WAV");
       }},
      {"a header line damaged", "Output Channels", "Output Chann%ls",
       {"Loading: line 6 of the header not read: Output Chann%ls: 2"}, 1, 2, 1, 1, 2},
      {"our own program's name damaged", "Software Quarvelintor", "Software Quarvelintos",
       {"Loading: line 2 of the header damaged: Software Quarvelintos"}, 1, 2, 1, 1, 2},
      {"the count of the source table damaged", "Entries: 2", "Entries: 3",
       {"Loading: the source table holds 2 entries, its header counts 3"}, 1, 2, 1, 1, 2},
      {"a marker row's position damaged", "         200      0", "         2\x10" "0      0",
       {"Loading: line 36 damaged, a control byte in it: 2\\x100      0                      \"Door\"",
        "Loading: line 36, a marker row, damaged, no marker made of it: 2\\x100      0                      "
        "\"Door\""},
       1, 2, 1, 1, 1},
  };
  // Each case damages the first place its from text occurs. A from text not found in the list is
  // reported as a failure, and the case is skipped.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t at = whole.find(c.from);
    if (at == std::string::npos) {
      ADD_FAILURE() << "no " << c.from;
      continue;
    }
    std::string text = whole;
    text.replace(at, c.from.size(), c.to);
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    // Every damaged list still loads; damage is reported, not refused.
    ASSERT_TRUE(load(text));
    const std::string dump = testing_support::DUMP_SESSION();
    // The number of message lines must equal the expected list's length, so no message beyond
    // those listed may appear.
    EXPECT_EQ(testing_support::LINES_OF(dump, "message").size(), c.told.size()) << dump;
    for (const std::string& line : c.told) EXPECT_TRUE(logged(line)) << line << "\n" << dump;
    // The counts show what the damage removed. Running the rule line or two rows together loses a
    // clip. A damaged track title loses the track with its clips and points, and a damaged marker
    // title or marker position loses markers.
    EXPECT_EQ(testing_support::LINES_OF(dump, "track").size(), static_cast<std::size_t>(c.tracks));
    EXPECT_EQ(testing_support::LINES_OF(dump, "clip").size(), static_cast<std::size_t>(c.clips));
    EXPECT_EQ(testing_support::LINES_OF(dump, "gain").size(), static_cast<std::size_t>(c.gains));
    EXPECT_EQ(testing_support::LINES_OF(dump, "pan").size(), static_cast<std::size_t>(c.pans));
    EXPECT_EQ(testing_support::LINES_OF(dump, "marker").size(), static_cast<std::size_t>(c.markers));
    if (c.check) c.check(dump);
  }
  // The whole list says nothing.
  RESET_VARIABLEN();
  LOGMESSAGES.clear();
  ASSERT_TRUE(load(whole));
  // On failure, the first message collected is printed.
  EXPECT_TRUE(LOGMESSAGES.empty()) << LOGMESSAGES.front();
}

// A list damaged throughout tells its first fifty damaged lines one by
// one and counts the rest in one line.
TEST_F(SampRead, AListDamagedThroughoutIsToldInFiftyLinesAndACount) {
  // Each of the 60 rows gets 1, TAB, 1 and a blank in place of its first four characters, so every
  // row holds a control byte.
  std::string text = SampHeader() + "Source Table Entries: 1\r\n" + kSrc + "\r\n" + SampTrack(1, "A");
  for (int i = 0; i < 60; ++i) text += "1\t1 " + SampRow(1, i * 100, i * 100 + 100, 0, 100).substr(4);
  ASSERT_TRUE(load(text + "\r\n"));
  const std::string dump = testing_support::DUMP_SESSION();
  // The TAB does not stop any row from being read: all 60 clips are made.
  EXPECT_EQ(testing_support::LINES_OF(dump, "clip").size(), 60u);
  const auto messages = testing_support::LINES_OF(dump, "message");
  // Fifty damaged lines are told one by one, and the other 60 - 50 = 10 are counted in one last
  // message.
  ASSERT_EQ(messages.size(), 51u);
  EXPECT_EQ(told(" damaged, a control byte in it: 1\\x091 "), 50);
  EXPECT_EQ(testing_support::DUMP_FIELD(messages.back(), "NAME"),
            "Loading: 10 more damaged or unknown lines, not told one by one");
}

// Each refused header shows a box starting with the expected words. The cases are a CMX title, an
// unknown first line, a header followed by a sample-rate line where the source table count
// belongs, and a rate of 32000.
TEST_F(SampRead, HeaderErrorsAreShown) {
  const struct {
    std::string text;
    const char* box;
  } cases[] = {
      {"TITLE: REEL\r\n", "This is a CMX EDL!"},
      {"Something else\r\n", "force Samplitude EDL Header!"},
      {SampHeader() + "Sample Rate: 48000\r\n", "force Samplitude EDL Header!"},
      {SampHeader(32000) + "Source Table Entries: 0\r\n", "force Samplerate."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    RESET_VARIABLEN();
    ui.boxes.clear();
    EXPECT_FALSE(load(c.text));
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().text.rfind(c.box, 0), 0u) << ui.boxes.back().text;
  }
}

// A nullopt queued as the rate answer cancels the frame-rate chooser. The load then fails with no
// track read, after exactly one request captioned Select framerate: without the sample-rate group.
TEST_F(SampRead, FrameRateChooserCancelReadsNothing) {
  ui.rate_answers.push_back(std::nullopt);
  EXPECT_FALSE(load(SampHeader() + "Source Table Entries: 1\r\n" + kSrc + "\r\n" + SampTrack(1, "A")));
  EXPECT_EQ(TRACKANZAHL, 0);
  ASSERT_EQ(ui.rate_requests.size(), 1u);
  EXPECT_EQ(ui.rate_requests[0].caption, "Select framerate:");
  EXPECT_FALSE(ui.rate_requests[0].show_samplerate_group);
}

// A 1.5 table numbers its sources 5, 9, 12 and has no kinds: every clip
// plays its own file.
TEST_F(SampRead, ImportFindsFilesThroughItsOwnTable) {
  // The session already holds track Loaded, with clip old at 0.
  ASSERT_TRUE(load(SampHeader() + "Source Table Entries: 1\r\n" + SampSource(1, "/nonexistent/loaded.wav") +
                   "\r\n" + SampTrack(1, "Loaded") + SampRow(1, 0, 100, 0, 100, "old") + "\r\n"));
  // OFFSET 1000 moves every imported position back by 1000, and PREFIX_IMPORT prefixes imported
  // marker names. So play-in 1100 becomes 100, and marker M at 1700 becomes IMPORT M at 700.
  OFFSET = 1000;
  PREFIX_IMPORT = true;
  // A version 1.5 header, sources numbered 5, 9 and 12 with the kind column left empty, and rows
  // naming them in the order 12, 5, 9.
  const std::string text = SampHeader(48000, "1.5") + "Source Table Entries: 3\r\n" +
                           SampSource(5, "/nonexistent/five.wav", "") + SampSource(9, "/nonexistent/nine.wav", "") +
                           SampSource(12, "/nonexistent/twelve.wav", "") + "\r\n" + SampTrack(1, "Imp") +
                           SampRow(12, 1100, 1200, 0, 100, "c12") + SampRow(5, 1300, 1400, 0, 100, "c5") +
                           SampRow(9, 1500, 1600, 0, 100, "c9") + "\r\n\r\n#Volume/Pan curves\r\n\r\n" +
                           SampVolumeBlock(1, "        1100     -2.00\r\n", "        1100   1.00000\r\n") +
                           SampMarkers("        1700      0                      \"M\"\r\n");
  ASSERT_TRUE(import(text));
  // The imported track is added as track 2, and the loaded track keeps its clip at 0.
  ASSERT_EQ(TRACKANZAHL, 2);
  auto old = clips(track(1));
  ASSERT_EQ(old.size(), 1u);
  EXPECT_EQ(old[0]->PLAYIN, 0);
  auto v = clips(track(2));
  ASSERT_EQ(v.size(), 3u);
  // Rows find their files through the imported table by number, and after the offset they sort by
  // play-in as 100, 300, 500.
  EXPECT_EQ(v[0]->PFAD, "/nonexistent/twelve.wav");
  EXPECT_EQ(v[1]->PFAD, "/nonexistent/five.wav");
  EXPECT_EQ(v[2]->PFAD, "/nonexistent/nine.wav");
  EXPECT_EQ(v[0]->PLAYIN, 100);
  EXPECT_EQ(track(2)->GAINLISTE->POSITION, 100);
  EXPECT_EQ(track(2)->PANLISTE->POSITION, 100);
  ASSERT_NE(ANF_MARK_ZEIGER, nullptr);
  EXPECT_EQ(ANF_MARK_ZEIGER->POSITION, 700);
  EXPECT_EQ(ANF_MARK_ZEIGER->NAME, "IMPORT M");
  EXPECT_EQ(ANF_MARK_ZEIGER->IMPORTED, 1);
  // The version text is taken from the imported header.
  EXPECT_EQ(EDL_VERSION, "Samplitude EDL version 1.5");
}

// Loading and then importing the same one-marker list raises the marker merge question. When it is
// answered No, the imported marker is left out.
TEST_F(SampRead, MarkerMergeAnsweredNoReadsNoMarker) {
  const std::string text = SampHeader() + "Source Table Entries: 0\r\n\r\n" + kNoPoints +
                           SampMarkers("         100      0                      \"M\"\r\n");
  ASSERT_TRUE(load(text));
  ASSERT_EQ(MARKERANZAHL, 1);
  ui.answers.push_back(Answer::No);
  ASSERT_TRUE(import(text));
  EXPECT_EQ(MARKERANZAHL, 1);
  ASSERT_FALSE(ui.boxes.empty());
  EXPECT_EQ(ui.boxes.back().text.rfind("Do you want mix markers", 0), 0u);
}

// Whatever byte the file ends at, the reader ends, keeps what it read and
// never reads past the text (ASan watches the copy of each prefix).
TEST_F(SampRead, CutAtEveryByte) {
  // A full list touching every section, with a fade curve, a volume block and a marker with an
  // ISRC.
  const std::string full = SampHeader() + "Source Table Entries: 1\r\n" + kSrc + "\r\n" + SampTrack(1, "A") +
                           SampRow(1, 0, 100, 0, 100, "x", "-1.00", 5, "\"*default2\"") + "\r\n" +
                           "\r\n#Volume/Pan curves\r\n\r\n" +
                           SampVolumeBlock(1, "          10     -1.00\r\n", "          10   0.50000\r\n") +
                           SampMarkers("         100      1       \"ISRC\" \"Song\"\r\n");
  // n runs from 0, the empty file, up to and including the full length. Each prefix is copied into
  // its own string, so the memory ends exactly at the cut.
  for (size_t n = 0; n <= full.size(); ++n) {
    RESET_VARIABLEN();
    const std::string cut = full.substr(0, n);
    MemorySource s(cut);
    // The result is ignored, since a cut list may load or fail. Either way it must never yield
    // more than the one track and one marker of the full list.
    edl::READ_SAMPLITUDE_EDL(s, false);
    EXPECT_LE(TRACKANZAHL, 1);
    EXPECT_LE(MARKERANZAHL, 1);
  }
  // The uncut list gives its one marker and its one clip.
  RESET_VARIABLEN();
  ASSERT_TRUE(load(full));
  EXPECT_EQ(MARKERANZAHL, 1);
  EXPECT_EQ(clips(track(1)).size(), 1u);
}

// The header counts the source table's entries: a file that ends before
// the table holds them all (a list cut in its source table) loads what it
// holds and says once that it ends early, with the line it ends in (an
// entry it cuts short is left out); a whole table says nothing.
TEST_F(SampRead, ASourceTableCutShortIsTold) {
  // A table whose header counts three entries, with all three following.
  const std::string table = "Source Table Entries: 3\r\n" + SampSource(1, "/nonexistent/a.wav") +
                            SampSource(2, "/nonexistent/b.wav") + SampSource(3, "/nonexistent/c.wav");
  struct Case {
    const char* name;
    std::string text;
    const char* said;  // the message, "" for none
  };
  // Offset of entry 2, where the one-entry cut and the mid-entry cut are made.
  const std::size_t second = table.find(SampSource(2, "/nonexistent/b.wav"));
  // The cuts fall after the count line, after entry 1, and five characters into entry 2 with no
  // line end. Each message names the line and how many entries were read, and an entry cut short
  // is not counted.
  const std::vector<Case> cases = {
      {"whole", SampHeader() + table + "\r\n" + SampTrack(1, "A") + "\r\n", ""},
      {"no entry", SampHeader() + table.substr(0, table.find("\r\n") + 2),
       "Loading: the file ends early (line 8, in the source table: 0 of 3 entries); what followed there is lost"},
      {"one entry", SampHeader() + table.substr(0, second),
       "Loading: the file ends early (line 9, in the source table: 1 of 3 entries); what followed there is lost"},
      {"inside the second", SampHeader() + table.substr(0, second + 5),
       "Loading: the file ends early (line 10 without its line end, in the source table: 1 of 3 entries, the next "
       "cut short); what followed there is lost"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    // Each cut list still loads.
    ASSERT_TRUE(load(c.text));
    std::vector<std::string> ends;
    for (const auto& l : LOGMESSAGES)
      if (l.find("ends early") != std::string::npos) ends.push_back(l);
    // Exactly the one expected message mentions the early end, or none does for the whole table,
    // whose said text is empty.
    EXPECT_EQ(ends, *c.said ? std::vector<std::string>{c.said} : std::vector<std::string>{});
  }
}

}  // namespace
