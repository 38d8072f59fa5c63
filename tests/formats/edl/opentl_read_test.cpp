// The OpenTL reader over hand-made projects and track files: event times,
// shapes, gains, volume levels, paths, rate codes, marker numbers, missing
// and cut track files, and an import into a session with a start offset.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>

#include "adl_text.h"
#include "formats/edl/aes31_read.h"
#include "formats/edl/opentl_read.h"
#include "model/byte_source.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "support/media_tools.h"
#include "support/recording_ui.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"
#include "tl_text.h"

using namespace model;
using testing_support::TlTrack;
using testing_support::tl_event;
using testing_support::tl_project;
using testing_support::tl_trackfile;

namespace {

const char* kHead = "SMRT(4)\r\nFRRT(2)\r\n";

// Where a case puts a track's file and what its project says of it.
enum class Where {
  Beside,     // in the project's folder, named by its full path
  Below,      // in "Track Files" below the project's folder, named elsewhere
  Elsewhere,  // in "other" beside the project, named elsewhere: only the
              // "show file: " dialog finds it
  Missing,    // nowhere
  Folder,     // a folder of its name stands beside the project
};

struct TrackCase {
  std::string name;
  std::vector<std::string> events;  // the items of each EVNT block
  std::vector<std::string> points;  // the items of each GNEV block
  Where where = Where::Beside;
  std::string vlnm;
  std::string name_in_file;  // TKNM of the track file; the project's name when empty
};

// One expected value. kind "session", "track", "clip", "gain", "marker" or
// "file": field of the n-th such line of the session dump; "status": a text
// status panel 0 showed; "message": a collected message; "dialog": the
// title of the n-th "show file: " dialog; "dialogs": how many were shown;
// "pjnm": SOURCEEDLNAME.
struct Expect {
  const char* kind;
  int n;
  const char* field;
  std::string value;
};

struct ReaderCase {
  const char* what;
  std::string head;
  std::vector<TrackCase> tracks;
  std::vector<std::string> marks;
  frame::Outcome outcome;
  std::vector<Expect> expect;
  // DSNM of every event's file.
  std::string media() const { return media_ ? media_ : "//nowhere//a.wav"; }
  const char* media_ = nullptr;
  // Files chosen in the "show file: " dialogs, relative to the folder.
  std::vector<std::string> dialog_answers{};
};

ReaderCase with_media(ReaderCase c, const char* media) {
  c.media_ = media;
  return c;
}
ReaderCase answering(ReaderCase c, std::vector<std::string> answers) {
  c.dialog_answers = std::move(answers);
  return c;
}

std::ostream& operator<<(std::ostream& os, const ReaderCase& c) { return os << c.what; }

// The raw value of FIELD in the n-th dump line of a kind, as the dump
// writes it (quoted texts keep their quotes and escapes).
std::optional<std::string> dump_field(const std::string& dump, const std::string& kind, int n,
                                      const std::string& field) {
  std::istringstream lines(dump);
  std::string line;
  int seen = 0;
  while (std::getline(lines, line)) {
    if (line.rfind(kind + " ", 0) != 0 || seen++ != n) continue;
    const std::string key = " " + field + "=";
    const auto at = line.find(key);
    if (at == std::string::npos) return std::nullopt;
    std::size_t i = at + key.size(), end = i;
    if (i < line.size() && line[i] == '"') {
      for (end = i + 1; end < line.size() && line[end] != '"'; ++end)
        if (line[end] == '\\') ++end;
      ++end;
    } else {
      end = line.find(' ', i);
    }
    return line.substr(i, end == std::string::npos ? std::string::npos : end - i);
  }
  return std::nullopt;
}

class OpenTlReader : public testing::TestWithParam<ReaderCase> {};

TEST_P(OpenTlReader, Reads) {
  const ReaderCase& c = GetParam();
  testing_support::TempDir dir;
  testing_support::RecordingUi ui;
  RESET_VARIABLEN();
  LOGMESSAGES.clear();
  // The project lives in "proj"; "other" is outside its folder.
  std::filesystem::create_directories(dir.file("proj/Track Files"));
  std::filesystem::create_directories(dir.file("other"));
  std::vector<testing_support::TlTrack> tracks;
  for (std::size_t i = 0; i < c.tracks.size(); ++i) {
    const TrackCase& t = c.tracks[i];
    const std::string file = "t" + std::to_string(i + 1);
    std::vector<std::string> events;
    for (const std::string& e : t.events) events.push_back(tl_event(e, c.media()));
    const std::string text = tl_trackfile(t.name_in_file.empty() ? t.name : t.name_in_file, events, t.points);
    std::string dsnm;
    switch (t.where) {
      case Where::Beside: dsnm = dir.write("proj/" + file, text); break;
      case Where::Below: dir.write("proj/Track Files/" + file, text); dsnm = "//elsewhere//" + file; break;
      case Where::Elsewhere: dir.write("other/" + file, text); dsnm = "/gone-qv/" + file; break;
      case Where::Missing: dsnm = "/nonexistent-qv/" + file; break;
      case Where::Folder:
        std::filesystem::create_directories(dir.file("proj/" + file));
        dsnm = dir.file("proj/" + file);
        break;
    }
    tracks.push_back({t.name, dsnm, t.vlnm});
  }
  for (const std::string& a : c.dialog_answers) ui.open_files.push_back(std::vector<std::string>{dir.file(a)});
  const std::string tl = dir.write("proj/p.tl", tl_project(c.head, tracks, c.marks));

  ASSERT_EQ(edl::LOAD_OPENTL(tl), c.outcome);
  const std::string dump = testing_support::DUMP_SESSION();
  for (const Expect& e : c.expect) {
    const std::string kind = e.kind;
    // "@" in an expected text stands for the test's folder.
    std::string value = e.value;
    if (!value.empty() && value.find('@') != std::string::npos) value.replace(value.find('@'), 1, dir.path());
    const std::string at = kind + " " + std::to_string(e.n) + " " + e.field + " = " + value;
    if (kind == "status") {
      EXPECT_NE(std::find(ui.panel0.begin(), ui.panel0.end(), value), ui.panel0.end()) << at;
    } else if (kind == "message") {
      EXPECT_NE(std::find(LOGMESSAGES.begin(), LOGMESSAGES.end(), value), LOGMESSAGES.end()) << at;
    } else if (kind == "dialogs") {
      EXPECT_EQ(std::to_string(ui.open_requests.size()), value) << at;
    } else if (kind == "dialog") {
      ASSERT_LT(static_cast<std::size_t>(e.n), ui.open_requests.size()) << at;
      EXPECT_EQ(ui.open_requests[e.n].title, value) << at;
      EXPECT_EQ(ui.open_requests[e.n].filter, "*.tl files (*.tl)") << at;
    } else if (kind == "pjnm") {
      EXPECT_EQ(SOURCEEDLNAME, value) << at;
    } else {
      const auto v = dump_field(dump, kind, e.n, e.field);
      ASSERT_TRUE(v.has_value()) << at << "\n" << dump;
      EXPECT_EQ(*v, testing_support::DumpValue(value)) << at;
    }
  }
}

// Shorthands for the commonest expectations.
Expect clip(int n, const char* field, const std::string& v) { return {"clip", n, field, v}; }
Expect clip(int n, const char* field, int64_t v) { return {"clip", n, field, std::to_string(v)}; }
TrackCase track(const std::string& name, std::vector<std::string> events, std::vector<std::string> points = {},
                Where where = Where::Beside, const std::string& vlnm = "", const std::string& tknm = "") {
  return TrackCase{name, std::move(events), std::move(points), where, vlnm, tknm};
}
TrackCase one_event(const std::string& items) { return track("One", {items}); }

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenTlReader,
    testing::Values(
        // ---- event times, fades, shapes, gains
        ReaderCase{"offsets equal to the fade lengths", kHead,
                   {one_event("EDPT(1000)EDLN(500)RULN(100)RUOF(100)RDLN(50)RDOF(50)DSOF(2000)INGN(1)")}, {},
                   frame::Outcome::Done,
                   {clip(0, "PLAYIN", 1000), clip(0, "PLAYOUT", 1500), clip(0, "RECIN", 2000),
                    clip(0, "RECOUT", 2500), clip(0, "FADEIN", 100), clip(0, "FADEOUT", 50),
                    clip(0, "GAIN", "0.00"), clip(0, "LOCK", "1"), clip(0, "FADEINKURVE", "\"*default\""),
                    clip(0, "FADEOUTKURVE", "\"*default\""), clip(0, "PFAD", "/nowhere/a.wav")}},
        ReaderCase{"fade-in offset 0 starts a fade length early", kHead,
                   {one_event("EDPT(1000)EDLN(500)RULN(100)RUOF(0)DSOF(2000)INGN(0.5)")}, {}, frame::Outcome::Done,
                   {clip(0, "PLAYIN", 900), clip(0, "PLAYOUT", 1500), clip(0, "RECIN", 1900),
                    clip(0, "RECOUT", 2500), clip(0, "FADEIN", 100), clip(0, "FADEOUT", 0),
                    clip(0, "GAIN", "-6.02")}},
        ReaderCase{"fade-out offset 0 ends a fade length late", kHead,
                   {one_event("EDPT(1000)EDLN(500)RDLN(50)RDOF(0)DSOF(2000)")}, {}, frame::Outcome::Done,
                   {clip(0, "PLAYIN", 1000), clip(0, "PLAYOUT", 1550), clip(0, "RECOUT", 2550)}},
        ReaderCase{"INGN 0 and shapes 1 and 3", kHead, {one_event("EDPT(0)EDLN(10)INGN(0)RUSH(1)RDSH(3)")}, {},
                   frame::Outcome::Done,
                   {clip(0, "GAIN", "-160.00"), clip(0, "FADEINSTAERKE", -75), clip(0, "FADEOUTSTAERKE", 75)}},
        ReaderCase{"INGN missing and shapes 0 and 2", kHead, {one_event("EDPT(0)EDLN(10)RUSH(0)RDSH(2)")}, {},
                   frame::Outcome::Done,
                   {clip(0, "GAIN", "-160.00"), clip(0, "FADEINSTAERKE", 0), clip(0, "FADEOUTSTAERKE", 0)}},
        ReaderCase{"negative factor by its size, negative times kept", kHead,
                   {one_event("EDPT(-500)EDLN(10)INGN(-0.5)")}, {}, frame::Outcome::Done,
                   {clip(0, "PLAYIN", -500), clip(0, "PLAYOUT", -490), clip(0, "GAIN", "-6.02")}},
        ReaderCase{"numbers that are no numbers", kHead, {one_event("EDPT(abc)EDLN(1x)INGN(zz)")}, {},
                   frame::Outcome::Done,
                   {clip(0, "PLAYIN", 0), clip(0, "PLAYOUT", 1), clip(0, "GAIN", "-160.00")}},
        // An equal start goes after the clips of that start: clips that
        // start together keep the order of the file.
        ReaderCase{"clips in play-in order, the tie rule", kHead,
                   {track("One", {"EDNM(\"b\")EDPT(20)EDLN(5)", "EDNM(\"a\")EDPT(10)EDLN(5)",
                                      "EDNM(\"c\")EDPT(20)EDLN(5)"})},
                   {}, frame::Outcome::Done,
                   {clip(0, "NAME", "a"), clip(1, "NAME", "b"), clip(2, "NAME", "c"), clip(0, "CLIPINDEX", 1)}},
        // ---- names, paths, volumes
        with_media(ReaderCase{"a quoted \")\" stays in a name; doubled slashes collapse", kHead,
                              {one_event("EDNM(\"a)b\")EDPT(0)EDLN(10)")}, {}, frame::Outcome::Done,
                              {clip(0, "NAME", "a)b"), clip(0, "ORIGNAME", "a)b"), clip(0, "PFAD", "/x/y.wav")}},
                   "////x////y.wav"),
        ReaderCase{"VLNM padded to eight characters; the track file names the track", kHead,
                   {track("One", {"EDPT(0)EDLN(10)"}, {}, Where::Beside, "AB12", "Trk \"A\"")}, {},
                   frame::Outcome::Done,
                   {{"track", 0, "LWNAME", "0000AB12"}, {"track", 0, "NAME", "Trk 'A'"},
                    clip(0, "LWNAME", "0000000_") /* an empty value reads as "_" */, {"pjnm", 0, "", "Project"},
                    {"session", 0, "EDL_VERSION", "OpenTL version 2.0"}}},
        ReaderCase{"TPMD gives version 3.0", "TPMD(1)SMRT(4)FRRT(2)", {}, {}, frame::Outcome::Done,
                   {{"session", 0, "EDL_VERSION", "OpenTL version 3.0"}}},
        // ---- volume points
        ReaderCase{"GNLV 1 and 0.707946", kHead,
                   {track("One", {}, {"GNPT(0)GNLV(1)", "GNPT(100)GNLV(0.707946)", "GNPT(200)"})}, {},
                   frame::Outcome::Done,
                   {{"gain", 0, "VALUE", "6.000"}, {"gain", 1, "VALUE", "0.000"}, {"gain", 1, "POSITION", "100"},
                    {"gain", 2, "POSITION", "200"}, {"session", 0, "TRACKANZAHL", "1"}}},
        // ---- markers
        ReaderCase{"MKNB(7) as the third marker gets 3", kHead, {},
                   {"MKNB(1)MKPT(10)MKNM(\"m1\")", "MKPT(20)MKNM(\"m2\")", "MKNB(7)MKPT(30)MKNM(\"m3\")"},
                   frame::Outcome::Done,
                   {{"marker", 0, "INDEX", "1"}, {"marker", 1, "INDEX", "0"}, {"marker", 2, "INDEX", "3"},
                    {"marker", 2, "POSITION", "30"}, {"marker", 2, "TYP", "Marker"}, {"marker", 2, "LENGTH", "0"},
                    {"session", 0, "MARKERANZAHL", "3"}}},
        // ---- rate codes
        ReaderCase{"SMRT(4) FRRT(2)", "SMRT(4)FRRT(2)", {}, {}, frame::Outcome::Done,
                   {{"session", 0, "SAMPLERATE", "48000"}, {"session", 0, "FRAMERATE", "25"}}},
        ReaderCase{"SMRT(69) FRRT(3)", "SMRT(69)FRRT(3)", {}, {}, frame::Outcome::Done,
                   {{"session", 0, "SAMPLERATE", "96096"}, {"session", 0, "FRAMERATE", "24"}}},
        ReaderCase{"SMRT(0) FRRT(0)", "SMRT(0)FRRT(0)", {}, {}, frame::Outcome::Done,
                   {{"session", 0, "SAMPLERATE", "44056"}, {"session", 0, "FRAMERATE", "30"}}},
        ReaderCase{"SMRT(6) refused", "SMRT(6)FRRT(2)", {}, {}, frame::Outcome::Failed,
                   {{"session", 0, "SAMPLERATE", "0"}, {"status", 0, "", "ERROR !!  Force Samplerate."}}},
        ReaderCase{"SMRT(-1) refused", "SMRT(-1)", {}, {}, frame::Outcome::Failed,
                   {{"session", 0, "SAMPLERATE", "0"}, {"status", 0, "", "ERROR !!  Force Samplerate."}}},
        // A refused file leaves the session's rates as they were.
        ReaderCase{"FRRT(1) refused", "SMRT(4)FRRT(1)", {}, {}, frame::Outcome::Failed,
                   {{"session", 0, "SAMPLERATE", "0"}, {"session", 0, "FRAMERATE", "0"},
                    {"status", 0, "", "ERROR !! force Framerate."}}},
        // ---- finding the track files
        ReaderCase{"second of three track files missing", kHead,
                   {track("A", {"EDPT(0)EDLN(10)"}), track("B", {"EDPT(0)EDLN(10)"}, {}, Where::Missing),
                    track("C", {"EDPT(0)EDLN(10)"})},
                   {}, frame::Outcome::Done,
                   {{"session", 0, "TRACKANZAHL", "3"}, {"session", 0, "CLIPANZAHL", "2"},
                    {"message", 0, "", "FEHLER 2 !! find no file ! /nonexistent-qv/t2"},
                    {"status", 0, "", "FEHLER 2 !! find no file ! /nonexistent-qv/t2"}, {"dialogs", 0, "", "1"},
                    {"dialog", 0, "", "show file: t2"}, {"track", 2, "NAME", "C"}}},
        ReaderCase{"a track file that is a folder is no legal track file", kHead,
                   {track("A", {"EDPT(0)EDLN(10)"}, {}, Where::Folder), track("B", {"EDPT(0)EDLN(10)"})}, {},
                   frame::Outcome::Done,
                   {{"session", 0, "CLIPANZAHL", "1"}, {"track", 1, "NAME", "B"},
                    {"message", 0, "", "ERROR 21 ! no legal track file! @/proj/t1"}}},
        ReaderCase{"track file found below the project's folder", kHead,
                   {track("A", {"EDPT(5)EDLN(10)"}, {}, Where::Below)}, {}, frame::Outcome::Done,
                   {{"session", 0, "CLIPANZAHL", "1"}, {"dialogs", 0, "", "0"}}},
        answering(ReaderCase{"a folder chosen in \"show file: \" serves the later tracks", kHead,
                             {track("A", {"EDPT(0)EDLN(10)"}, {}, Where::Elsewhere),
                              track("B", {"EDPT(0)EDLN(10)"}, {}, Where::Elsewhere)},
                             {}, frame::Outcome::Done,
                             {{"session", 0, "CLIPANZAHL", "2"}, {"dialogs", 0, "", "1"},
                              {"dialog", 0, "", "show file: t1"}}},
                  {"other/t1"}),
        answering(ReaderCase{"a chosen folder without the file leaves it missing under its name", kHead,
                             {track("A", {"EDPT(0)EDLN(10)"}, {}, Where::Elsewhere),
                              track("B", {"EDPT(0)EDLN(10)"}, {}, Where::Elsewhere)},
                             {}, frame::Outcome::Done,
                             {{"session", 0, "CLIPANZAHL", "0"}, {"dialogs", 0, "", "2"},
                              {"message", 0, "", "FEHLER 2 !! find no file ! /gone-qv/t1"},
                              {"message", 0, "", "FEHLER 2 !! find no file ! /gone-qv/t2"}}},
                  {"proj/p.tl", "proj/p.tl"}),
        ReaderCase{"Cancel in \"show file: \" leaves the track file missing", kHead,
                   {track("A", {"EDPT(0)EDLN(10)"}, {}, Where::Elsewhere),
                    track("B", {"EDPT(0)EDLN(10)"})},
                   {}, frame::Outcome::Done,
                   {{"session", 0, "CLIPANZAHL", "1"}, {"dialogs", 0, "", "1"},
                    {"message", 0, "", "FEHLER 2 !! find no file ! /gone-qv/t1"}}}));

// Cut at every byte: no hang, no crash, and what was read before the cut
// stays; the full file reads whole.
TEST(OpenTlRead, FilesCutAtEveryOffset) {
  testing_support::RecordingUi ui;
  const std::string track = tl_trackfile(
      "A", {tl_event("EDNM(\"x\")EDPT(0)EDLN(10)", "//m.wav"), tl_event("EDPT(20)EDLN(10)", "//m.wav")},
      {"GNPT(0)GNLV(1)"});
  int clips_before = 0;
  for (std::size_t n = 0; n <= track.size(); ++n) {
    RESET_VARIABLEN();
    TRACKZEIGER t = nullptr;
    APPENDTRACK(ANFANGTRACKZEIGER, t);
    MemorySource src(std::string_view(track).substr(0, n));
    edl::READ_TRACKFILE_TL(src, t);
    int clips = 0;
    for (EVENTZEIGER e = t->CLIPLISTE; e; e = e->NEXT) ++clips;
    ASSERT_LE(clips, 2);
    ASSERT_GE(clips, clips_before) << "a longer cut lost a clip at " << n;
    clips_before = clips;
    if (n == track.size()) {
      EXPECT_EQ(clips, 2);
    }
  }
  const std::string project = tl_project(kHead, {{"A", "/x"}, {"B", "/y"}}, {"MKPT(1)", "MKPT(2)"});
  for (std::size_t n = 0; n <= project.size(); ++n) {
    RESET_VARIABLEN();
    MemorySource src(std::string_view(project).substr(0, n));
    edl::READ_OPENTL(src, false, false);
    ASSERT_LE(TRACKANZAHL, 2);
    ASSERT_LE(MARKERANZAHL, 2);
  }
  EXPECT_EQ(TRACKANZAHL, 2);
  EXPECT_EQ(MARKERANZAHL, 2);
}

// One byte of a whole track file or project damaged: whatever the reader
// cannot read is told with the file and its line (a block or item of a
// key that does not belong where it stands, once per key with how often
// it came; a value not of its form), and an event whose media file the
// damage took plays the placeholder, told.
TEST(OpenTlRead, DamageIsToldWithItsLine) {
  testing_support::RecordingUi ui;
  DUMMYST = "/nonexistent/DUMMY.WAV";
  const std::string track = tl_trackfile(
      "A", {tl_event("EDNM(\"x\")\r\nEDPT(100)\r\nEDLN(50)\r\n", "//m//a.wav"),
            tl_event("EDNM(\"y\")\r\nEDPT(200)\r\nEDLN(50)\r\n", "//m//b.wav")},
      {"GNPT(0)GNLV(1)"});
  const std::string project =
      tl_project(kHead, {{"A", "/t/a"}, {"B", "/t/b"}}, {"MKNB(1)MKPT(10)MKNM(\"m1\")", "MKNB(2)MKPT(20)"});
  struct Case {
    const char* what;
    bool in_project;
    std::string from, to;  // the first `from` of the file becomes `to`
    std::vector<std::string> told;
    int tracks, clips, gains, markers;
    std::function<void(const std::string& dump)> check = {};
  };
  const std::vector<Case> cases = {
      {"the media block of an event", false, "EVDS", "EWDS",
       {"Loading: /t/a, line 8: block EWDS not read, no EVNT holds it",
        "Loading: /t/a, line 4: the event \"x\" names no media file, it plays the placeholder"},
       2, 2, 1, 2,
       [](const std::string& dump) {
         const auto clips = testing_support::LINES_OF(dump, "clip");
         ASSERT_EQ(clips.size(), 2u);
         EXPECT_EQ(testing_support::DUMP_FIELD(clips[0], "PFAD"), "/nonexistent/DUMMY.WAV");
         EXPECT_EQ(testing_support::DUMP_FIELD(clips[1], "PFAD"), "/m/b.wav");
       }},
      {"the media file's name", false, "DSNM", "DSNL",
       {"Loading: /t/a, line 12: item DSNL(/m/a.wav) not read, no FILE holds it",
        "Loading: /t/a, line 4: the event \"x\" names no media file, it plays the placeholder"},
       2, 2, 1, 2},
      {"the list of events", false, "EDLS", "EELS",
       {"Loading: /t/a, line 3: block EELS not read, no track file holds it"}, 2, 0, 1, 2},
      {"an event's brace", false, "EVNT {", "EVNT [",
       {"Loading: /t/a, line 5: item EVNT[EDNM(x) not read, no EDLS holds it",
        "Loading: /t/a, line 6: item EDPT(100) not read, no EDLS holds it",
        "Loading: /t/a, line 7: item EDLN(50) not read, no EDLS holds it",
        "Loading: /t/a, line 8: block EVDS not read, no EDLS holds it",
        "Loading: /t/a, line 16: block EVNT not read, no track file holds it",
        "Loading: /t/a, line 28: a \"}\" that closes no block"},
       2, 0, 1, 2},
      {"the parenthesis after a position", false, "EDPT(100)", "EDPT(100\t",
       {"Loading: /t/a, line 7: the value of EDPT damaged (no whole number), read as far as it goes: "
        "100\\x09\\x0D\\x0AEDLN(50"},
       2, 2, 1, 2},
      {"the quote before a name", false, "EDNM(\"x", "EDNM(#x",
       {"Loading: /t/a, line 5: the value of EDNM damaged (a quote or parenthesis lost), read as far as it goes: "
        "#x\""},
       2, 2, 1, 2},
      {"a volume point's block", false, "GNEV", "GNEW",
       {"Loading: /t/a, line 30: block GNEW not read, no GNLS holds it"}, 2, 2, 0, 2},
      {"the track list", true, "TKLS", "UKLS",
       {"Loading: /x/p.tl, line 4: block UKLS not read, no project holds it"}, 0, 0, 0, 2},
      {"a marker's block", true, "MARK", "MARJ",
       {"Loading: /x/p.tl, line 29: block MARJ not read, no MKLS holds it"}, 2, 2, 1, 1},
      {"a track file's name", true, "DSNM", "DSNL",
       {"Loading: /x/p.tl, line 12: item DSNL(/t/a) not read, no FILE holds it",
        "Loading: /x/p.tl, line 5: the track \"A\" (1) names no track file, its clips are not read"},
       2, 0, 0, 2},
      {"a track file's name turned into another track's", true, "/t/b", "/t/a",
       {"Loading: /x/p.tl, line 16: the track \"B\" (2) names the track file of track 1, /t/a, which is read once: "
        "this track stays empty"},
       2, 2, 1, 2},
      {"an item of the project", true, "FRRT", "FRRU",
       {"Loading: /x/p.tl, line 3: item FRRU(2) not read, no project holds it"}, 2, 2, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string tl = project, trk = track;
    std::string& text = c.in_project ? tl : trk;
    const std::size_t at = text.find(c.from);
    if (at == std::string::npos) {
      ADD_FAILURE() << "no " << c.from;
      continue;
    }
    text.replace(at, c.from.size(), c.to);
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    QUELLDATEINAME = "/x/p.tl";
    MemorySource source(tl);
    ASSERT_TRUE(edl::READ_OPENTL(source, false, false));
    // The first track reads the track file.
    if (ANFANGTRACKZEIGER != nullptr && !ANFANGTRACKZEIGER->TRACKDATEI.empty()) {
      ANFANGTRACKZEIGER->TRACKDATEI = "/t/a";
      MemorySource file(trk);
      edl::READ_TRACKFILE_TL(file, ANFANGTRACKZEIGER);
    }
    const std::string dump = testing_support::DUMP_SESSION();
    EXPECT_EQ(testing_support::LINES_OF(dump, "message").size(), c.told.size()) << dump;
    for (const std::string& line : c.told)
      EXPECT_NE(std::find(LOGMESSAGES.begin(), LOGMESSAGES.end(), line), LOGMESSAGES.end()) << line << "\n" << dump;
    EXPECT_EQ(testing_support::LINES_OF(dump, "track").size(), static_cast<std::size_t>(c.tracks));
    EXPECT_EQ(testing_support::LINES_OF(dump, "clip").size(), static_cast<std::size_t>(c.clips));
    EXPECT_EQ(testing_support::LINES_OF(dump, "gain").size(), static_cast<std::size_t>(c.gains));
    EXPECT_EQ(testing_support::LINES_OF(dump, "marker").size(), static_cast<std::size_t>(c.markers));
    if (c.check) c.check(dump);
  }
}

// A track file damaged throughout tells its first fifty damaged values
// one by one and counts the rest; a key not read is told once, with how
// often it came.
TEST(OpenTlRead, AFileDamagedThroughoutIsToldInFiftyLinesAndACount) {
  testing_support::RecordingUi ui;
  RESET_VARIABLEN();
  LOGMESSAGES.clear();
  std::vector<std::string> events;
  for (int i = 0; i < 60; ++i) events.push_back(tl_event("EDPT(1x)EDLN(10)XTRA(1)", "//m.wav"));
  TRACKZEIGER t = nullptr;
  APPENDTRACK(ANFANGTRACKZEIGER, t);
  t->TRACKDATEI = "/t/a";
  const std::string text = tl_trackfile("A", events, {});
  MemorySource src(text);
  edl::READ_TRACKFILE_TL(src, t);
  const std::string dump = testing_support::DUMP_SESSION();
  EXPECT_EQ(testing_support::LINES_OF(dump, "clip").size(), 60u);
  const auto messages = testing_support::LINES_OF(dump, "message");
  ASSERT_EQ(messages.size(), 52u) << dump;
  EXPECT_EQ(testing_support::DUMP_FIELD(messages[0], "NAME"),
            "Loading: /t/a, line 5: the value of EDPT damaged (no whole number), read as far as it goes: 1x");
  EXPECT_EQ(testing_support::DUMP_FIELD(messages[50], "NAME"),
            "Loading: /t/a, line 5: item XTRA(1) not read, no EVNT holds it (60 times, the first here)");
  EXPECT_EQ(testing_support::DUMP_FIELD(messages[51], "NAME"),
            "Loading: /t/a: 10 more damaged values or records, not told one by one");
}

TEST(OpenTlRead, UnbalancedAndUnknownBlocksEnd) {
  testing_support::RecordingUi ui;
  const char* texts[] = {"XYZ { { { ", "TKLS { TRAK { TKDS { FILE { DSNM(abc", "}}}}} SMRT(4", "MKLS { FOO { MARK {",
                         "TKLS { TRAK { TKNM(\"a)b\") } } } } #"};
  for (const char* text : texts) {
    RESET_VARIABLEN();
    MemorySource src(text);
    edl::READ_OPENTL(src, false, false);
  }
}

}  // namespace

namespace {

// An import into a session whose time line starts at 10:00:00:00: the
// project's absolute positions land where they belong, and the clips
// loaded before stay.
TEST(OpenTlImport, IntoASessionWithAnOffset) {
  testing_support::TempDir dir;
  testing_support::RecordingUi ui;
  RESET_VARIABLEN();
  testing_support::Adl a;
  a.dest_start = "10.00.00.00/0000";
  a.tracks = {"Loaded"};
  a.sources = {testing_support::Adl::source(1, "URL:file://localhost/nowhere/l.wav")};
  a.events = {testing_support::Adl::event(1, 1, "1", "00.00.00.00/0000", "10.00.01.00/0000", "10.00.02.00/0000")};
  const std::string adl = dir.write("a.adl", a.text());
  ASSERT_EQ(edl::LOAD_AES31(adl), frame::Outcome::Done);
  ASSERT_EQ(OFFSET, INT64_C(1728000000));
  ASSERT_NE(ANFANGTRACKZEIGER, nullptr);
  const int64_t loaded_in = ANFANGTRACKZEIGER->CLIPLISTE->PLAYIN;
  MARKERANZAHL = 0;

  const int64_t at = INT64_C(1728000000) + 96000;  // 10:00:02:00
  dir.write("t1", tl_trackfile("Imp", {tl_event("EDPT(" + std::to_string(at) + ")EDLN(100)", "//nowhere//i.wav")},
                               {"GNPT(" + std::to_string(at) + ")GNLV(1)"}));
  const std::string tl = dir.write(
      "p.tl", tl_project(kHead, {{"Imp", dir.file("t1")}}, {"MKPT(" + std::to_string(at) + ")MKNM(\"m\")"}));
  ASSERT_EQ(edl::IMPORT_OPENTL(tl), frame::Outcome::Done);
  ASSERT_NE(ANFANGTRACKZEIGER->NEXT, nullptr);
  EXPECT_EQ(ANFANGTRACKZEIGER->CLIPLISTE->PLAYIN, loaded_in) << "the loaded clip moved";
  TRACKZEIGER imp = ANFANGTRACKZEIGER->NEXT;
  ASSERT_NE(imp->CLIPLISTE, nullptr);
  // Absolute time = position + OFFSET, as the writers write it.
  EXPECT_EQ(imp->CLIPLISTE->PLAYIN, 96000);
  ASSERT_NE(imp->GAINLISTE, nullptr);
  EXPECT_EQ(imp->GAINLISTE->POSITION, 96000);
  ASSERT_NE(ANF_MARK_ZEIGER, nullptr);
  EXPECT_EQ(ANF_MARK_ZEIGER->POSITION, 96000);
  EXPECT_EQ(ANF_MARK_ZEIGER->IMPORTED, 1);
  EXPECT_EQ(SAMPLERATE, 48000);
  EXPECT_EQ(IMPORT_SAMPLERATE, 48000);
}

}  // namespace

namespace {

// The track files are looked for below the project's folder through one
// index per load; the finds are those of a walk per file: a file in the
// project's folder itself before any below it, then the first sub-folder
// in sorted order, depth first, and each find's folder put in front of
// NEWPATH.
TEST(OpenTlRead, TrackFilesBelowTheProjectFolderInTheOrderOfSearch) {
  testing_support::TempDir dir;
  testing_support::RecordingUi ui;
  RESET_VARIABLEN();
  const std::string ev = tl_event("EDPT(0)EDLN(10)", "//m.wav");
  for (const char* f : {"proj/A/B", "proj/B", "proj/C/D"}) std::filesystem::create_directories(dir.file(f));
  dir.write("proj/t1", tl_trackfile("t1 beside", {ev}, {}));
  dir.write("proj/A/t1", tl_trackfile("t1 below", {ev}, {}));
  dir.write("proj/A/B/t2", tl_trackfile("t2 deep in A", {ev}, {}));
  dir.write("proj/B/t2", tl_trackfile("t2 in B", {ev}, {}));
  dir.write("proj/C/D/t3", tl_trackfile("t3", {ev}, {}));
  const std::string tl = dir.write(
      "proj/p.tl", tl_project(kHead, {{"1", "/old/t1"}, {"2", "/old/t2"}, {"3", "/old/t3"}}, {}));
  ASSERT_EQ(edl::LOAD_OPENTL(tl), frame::Outcome::Done);
  std::vector<std::string> names;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t; t = t->NEXT) names.push_back(t->NAME);
  EXPECT_EQ(names, (std::vector<std::string>{"t1 beside", "t2 deep in A", "t3"}));
  EXPECT_EQ(NEWPATH, dir.file("proj/C/D/") + ";" + dir.file("proj/A/B/") + ";");
  EXPECT_TRUE(ui.open_requests.empty());
}

// The Open's completion offers the offline-media search and shows no
// Info page; an import offers no search and shows the Info page.
TEST(OpenTlRead, CompletionOfOpenAndImport) {
  testing_support::TempDir dir;
  testing_support::RecordingUi ui;
  RESET_VARIABLEN();
  dir.write("t1", tl_trackfile("A", {tl_event("EDPT(0)EDLN(10)", "//nowhere-qv//m.wav")}, {}));
  const std::string tl = dir.write("p.tl", tl_project(kHead, {{"A", dir.file("t1")}}, {}));
  ASSERT_EQ(edl::LOAD_OPENTL(tl), frame::Outcome::Done);
  EXPECT_GT(OFFLINE_FILES, 0);
  EXPECT_EQ(ui.offline_searches, 1);
  EXPECT_EQ(ui.info_pages, 0);
  EXPECT_EQ(ui.panel2, (std::vector<std::string>{"loaded!"}));
  ASSERT_FALSE(ui.panel0.empty());
  EXPECT_EQ(ui.panel0.back(), "... " + tl + " is loaded");

  ASSERT_EQ(edl::IMPORT_OPENTL(tl), frame::Outcome::Done);
  EXPECT_EQ(ui.offline_searches, 1);
  EXPECT_EQ(ui.info_pages, 1);
  EXPECT_EQ(ui.panel0.back(), "..." + tl + " is imported");
}

}  // namespace

namespace {

// A VLNM that is the id of a mounted volume puts "/Volumes/" and that
// volume's name in front of DSNM, for track files and media alike; the
// media layer finds the file at the volume's mount point, so it is online.
TEST(OpenTlRead, VolumeIdOfAMountedVolume) {
  testing_support::TempDir dir;
  testing_support::RecordingUi ui;
  const auto drives = DRIVE;
  const auto mounts = DRIVE_MOUNT;
  const int32_t count = DRIVEANZAHL;
  std::filesystem::create_directories(dir.file("vol"));
  std::filesystem::create_directories(dir.file("proj"));
  DRIVE[0] = DriveEntry{"?", "Show", "ABCD1234", "EXT4", ""};
  DRIVE_MOUNT[0] = dir.file("vol");
  DRIVEANZAHL = 1;
  ASSERT_TRUE(testing_support::sox({"-V1", "-n", "-r", "48000", "-b", "16", "-c", "1", dir.file("vol/a.wav"), "synth",
                                    "1", "sine", "440"}))
      << "sox is needed";
  const std::string event =
      "   EVNT {\r\nEDPT(0)EDLN(100)\r\n      EVDS {\r\n         FILE {\r\n            VLTY(\"EXT4\")\r\n"
      "            VLNM(\"ABCD1234\")\r\n            DSNM(\"//a.wav\")\r\n         }\r\n      }\r\n   }\r\n";
  dir.write("vol/t1", tl_trackfile("A", {event}, {}));
  RESET_VARIABLEN();
  const std::string tl = dir.write("proj/p.tl", tl_project(kHead, {{"A", "//t1", "ABCD1234"}}, {}));
  const frame::Outcome outcome = edl::LOAD_OPENTL(tl);
  DRIVE = drives;
  DRIVE_MOUNT = mounts;
  DRIVEANZAHL = count;
  ASSERT_EQ(outcome, frame::Outcome::Done);
  ASSERT_NE(ANFANGTRACKZEIGER, nullptr);
  EXPECT_EQ(ANFANGTRACKZEIGER->TRACKDATEI, "/Volumes/Show/t1");
  EXPECT_EQ(ANFANGTRACKZEIGER->LWNAME, "ABCD1234");
  ASSERT_NE(ANFANGTRACKZEIGER->CLIPLISTE, nullptr);
  EXPECT_EQ(ANFANGTRACKZEIGER->CLIPLISTE->PFAD, "/Volumes/Show/a.wav");
  ASSERT_NE(ANFANG_DATEI_ZEIGER, nullptr);
  EXPECT_EQ(ANFANG_DATEI_ZEIGER->OFFLINE, 0);
  EXPECT_TRUE(ui.open_requests.empty());
}

}  // namespace

namespace {

// A project naming hundreds of track files that are nowhere: each is asked
// for once, reported and collected, and the load ends with every track.
TEST(OpenTlRead, HundredsOfMissingTrackFiles) {
  testing_support::TempDir dir;
  testing_support::RecordingUi ui;
  RESET_VARIABLEN();
  LOGMESSAGES.clear();
  std::vector<testing_support::TlTrack> tracks;
  for (int i = 0; i < 300; ++i) tracks.push_back({"T" + std::to_string(i), "/nonexistent-qv/t" + std::to_string(i)});
  const std::string tl = dir.write("p.tl", tl_project(kHead, tracks, {}));
  ASSERT_EQ(edl::LOAD_OPENTL(tl), frame::Outcome::Done);
  EXPECT_EQ(TRACKANZAHL, 300);
  EXPECT_EQ(ui.open_requests.size(), 300u);
  EXPECT_EQ(std::count_if(LOGMESSAGES.begin(), LOGMESSAGES.end(),
                          [](const std::string& m) { return m.rfind("FEHLER 2 !! find no file ! /nonexistent-qv/t", 0) == 0; }),
            300);
}

}  // namespace
