// The log export report: golden reports in timecode and sample mode from a
// hand-built session (media files, clips with envelope points and
// automation, a cleared clip, a marker, a tape with a take, messages) with
// the clock, version, system text and volume table pinned; the mode rule,
// the overwrite question and an unwritable target.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "app/core/log_export.h"
#include "formats/frame/writer_conventions.h"
#include "model/arena.h"
#include "model/clock.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/messages.h"
#include "support/recording_ui.h"
#include "temp_dir.h"

using namespace model;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

// One second in samples at the 48000 rate that SetUp sets.
constexpr int64_t kSec = 48000;

// The fixture pins everything the report prints that could vary between runs: the clock, the
// version numbers V1 to V4, the system text and the volume table. This keeps the golden files
// stable. Each test gets its own TempDir, and a RecordingUi that records message boxes and serves
// queued answers.
class LogExport : public ::testing::Test {
 protected:
  void SetUp() override {
    RESET_VARIABLEN();
    SET_FIXED_CLOCK(true);
    V1 = 7;
    V2 = 1;
    V3 = 2;
    V4 = 345;
    LOCAL_WINDOWS = "Test System 1.0";
    // Two volumes, an entry left out ("_"), and empty entries that give
    // lines of four blanks.
    for (auto& d : DRIVE) d = DriveEntry{};
    // The fifth text is empty as the start leaves it; the mount points
    // stay out of the report.
    DRIVE[0] = DriveEntry{"", "Macintosh HD", "id-1", "apfs", ""};
    DRIVE[1] = DriveEntry{"", "Media", "id-2", "ext4", ""};
    DRIVE_MOUNT[0] = "/";
    DRIVE_MOUNT[1] = "/media/Media";
    DRIVE[2] = DriveEntry{"", "_", "", "", ""};
    DRIVEANZAHL = 2;
    TCVALUE = true;
    SAMPLERATE = 48000;
    FRAMERATE = 25;
    // One hour of offset, so timecodes in the report start at hour 01.
    OFFSET = 3600 * kSec;
    QUELLDATEINAME = "/edl/Mix.edl";
    SOURCEEDLNAME = "Mix";
    EDL_VERSION = "CMX3600";
  }
  // The clock, drive entries, mount points and drive count are put back by hand, alongside
  // RESET_VARIABLEN, so later tests start without them.
  void TearDown() override {
    RESET_VARIABLEN();
    SET_FIXED_CLOCK(false);
    for (auto& d : DRIVE) d = DriveEntry{};
    DRIVE_MOUNT.fill(std::string());
    DRIVEANZAHL = 0;
  }

  // Builds the session from scratch, and is static so the lambdas below can rebuild it after
  // RESET_VARIABLEN. It makes two media files, IDs 1 and 2, that differ in format, channels, rate
  // and timestamp. Track "Dialog" gets one clip on file 1 with two envelope points, plus one
  // volume, one mute and one pan point. There is also a cleared clip on file 2, a marker at 4 s, a
  // tape with one take and one file, and one collected message.
  static void build() {
    AUDIOZEIGER a = nullptr;
    for (int i = 1; i <= 2; ++i) {
      APPENDAUDIOFILE(ANFANG_DATEI_ZEIGER, a);
      a->ID = i;
      a->PFAD = "/media/f" + std::to_string(i) + ".wav";
      a->FORMAT = i == 1 ? 1 : 9;
      a->CHANNELS = i == 1 ? 1 : 6;
      a->RATE = i == 1 ? 48000 : 44100;
      a->BITS = 24;
      a->TIMESTAMP = i == 1 ? 3600 * kSec : 44100;
      a->MINRECIN = kSec;
      a->MAXRECOUT = 5 * kSec;
      a->set_meta().BWFDATE = "2026-01-02";
      a->set_meta().BWFTIME = "10:11:12";
      a->REFCOUNT = i;
    }
    ++TRACKANZAHL;
    TRACKZEIGER t = nullptr;
    APPENDTRACK(ANFANGTRACKZEIGER, t);
    t->NAME = "Dialog";
    EVENTZEIGER c = nullptr;
    APPENDCLIP(t->CLIPLISTE, c);
    c->CLIPINDEX = 1;
    c->DATEIID = 1;
    c->NAME = "take one";
    c->PLAYIN = kSec;
    c->PLAYOUT = 3 * kSec;
    c->RECIN = 0;
    c->RECOUT = 2 * kSec - 480;
    c->GAIN = "-3.00";
    c->FADEIN = 1920;
    c->PFAD = "/media/f1.wav";
    c->set_extra().ORIGSOURCE = "orig.wav";
    for (int i = 0; i < 2; ++i) {
      GAINZEIGER g = nullptr;
      APPENDGAIN(c->ENVELOPE, g);
      g->POSITION = i * kSec;
      g->VALUE = i == 0 ? "0" : "-6";
      // ENVELOPEANZAHL is kept equal to the number of points appended.
      ++c->ENVELOPEANZAHL;
    }
    GAINZEIGER g = nullptr;
    APPENDGAIN(t->GAINLISTE, g);
    g->POSITION = kSec;
    g->VALUE = "-10";
    MUTEZEIGER m = nullptr;
    APPENDMUTE(t->MUTELISTE, m);
    m->POSITION = 2 * kSec;
    m->VALUE = "1";
    PANZEIGER p = nullptr;
    APPENDPAN(t->PANLISTE, p);
    p->POSITION = 0;
    p->VALUE = "-50";

    EVENTZEIGER cleared = nullptr;
    APPENDCLIP(ANFANG_CLEARED_EDITS, cleared);
    cleared->CLIPINDEX = 9;
    cleared->DATEIID = 2;
    cleared->NAME = "under";
    cleared->PLAYIN = kSec;
    cleared->PLAYOUT = 2 * kSec;
    cleared->RECOUT = kSec;

    MARKERZEIGER mk = nullptr;
    APPENDMARKER(ANF_MARK_ZEIGER, mk);
    mk->INDEX = 1;
    mk->POSITION = 4 * kSec;
    mk->NAME = "Scene 4";

    // The tape, take and take file come from SESSION_ARENA and are linked by hand: the file hangs
    // under the take, the take under the tape, and the tape becomes ANFANG_BAND_ZEIGER.
    BANDZEIGER b = SESSION_ARENA().make<bandliste>();
    b->FOUNDPATH = "/tapes/T1/";
    b->FOUNDFILES = 1;
    b->RIGHTTAKES = 1;
    b->MAXTRACKS = 2;
    b->TIMESTAMP = 3600 * kSec;
    b->MININ = kSec;
    b->MAXOUT = 9 * kSec;
    b->DATEINAME = "T1";
    TAKEZEIGER k = SESSION_ARENA().make<takeliste>();
    k->NAME = "12-3";
    k->TRACKS = 2;
    k->RECIN = kSec;
    k->RECOUT = 2 * kSec;
    AUDIOZEIGER tf = SESSION_ARENA().make<audioliste>();
    tf->PFAD = "/tapes/T1/12-3.wav";
    tf->RATE = 48000;
    tf->LENGTH = kSec;
    tf->set_meta().SCENE = "12";
    tf->set_meta().TAKE = "3";
    tf->set_meta().ORIGTRACK = "1";
    tf->set_meta().ORIGTAKE = "3";
    k->FILES = tf;
    b->TAKES = k;
    ANFANG_BAND_ZEIGER = b;
    // Collected messages appear in the report after its "Error Messages:" line.
    FEHLERSAMMELN("Loading: a message");
  }

  // Compares with the golden file name (written anew with
  // QV_UPDATE_GOLDEN=1).
  static void golden(const std::string& text, const std::string& name) {
    const std::string path = std::string(QV_APP_GOLDEN_DIR) + "/" + name;
    // In update mode the file is written before it is read back, so the comparison always passes
    // then.
    if (std::getenv("QV_UPDATE_GOLDEN") != nullptr) write_file(path, text);
    EXPECT_EQ(text, read_file(path)) << name;
  }

  TempDir dir;
  testing_support::RecordingUi ui;
};

// The same session is exported twice. The target name picks the mode: "Mix.log" gives timecode and
// "Mix_SAMPLE.log" gives samples, as LOG_SAMPLE_MODE checks below. CODE must be 0 after each
// export.
TEST_F(LogExport, GoldenReportsInBothModes) {
  build();
  for (auto [target, gold] : {std::pair<const char*, const char*>{"Mix.log", "log_timecode.txt"},
                              {"Mix_SAMPLE.log", "log_samples.txt"}}) {
    const std::string path = dir.path() + target;
    app::EXPORT_LOGFILE(path, ANFANG_DATEI_ZEIGER);
    EXPECT_EQ(CODE, 0);
    golden(read_file(path), gold);
  }
}

// Names and paths holding CR, LF, NUL or the separator keep the report's
// lines and columns: the report has the lines and the separators of the
// same session with those bytes replaced by letters.
TEST_F(LogExport, NamesAndPathsKeepTheLinesAndColumns) {
  // The explicit length keeps the embedded NUL, which the const char* constructor alone would stop
  // at.
  const std::string hostile = std::string("a;b\r\nc\0d", 9);
  // Rebuilds the whole session on each call, so the plain run and the hostile run differ only in
  // the names.
  const auto name_session = [](const std::string& text) {
    RESET_VARIABLEN();
    build();
    ANFANG_DATEI_ZEIGER->PFAD = "/media/" + text + ".wav";
    ANFANGTRACKZEIGER->NAME = "Dialog " + text;
    ANFANGTRACKZEIGER->CLIPLISTE->NAME = "take " + text;
    ANFANGTRACKZEIGER->CLIPLISTE->PFAD = "/media/" + text + ".wav";
    ANFANG_CLEARED_EDITS->NAME = "under " + text;
    ANF_MARK_ZEIGER->NAME = "Scene " + text;
  };
  // Gives one count of ';' for each line ended by '\n'. Text after the last newline is not
  // counted.
  const auto shape = [](const std::string& report) {
    std::vector<std::size_t> separators;
    std::size_t n = 0;
    for (const char ch : report) {
      if (ch == '\n') {
        separators.push_back(n);
        n = 0;
      } else if (ch == ';') {
        ++n;
      }
    }
    return separators;
  };
  for (const bool samples : {false, true}) {
    SCOPED_TRACE(samples);
    // The plain run, with letters in place of the separator, line ends and NUL, gives the shape
    // the hostile run must match.
    name_session("axbxxcxd");
    const auto plain = shape(app::LOG_REPORT_TEXT(ANFANG_DATEI_ZEIGER, samples));
    name_session(hostile);
    const std::string report = app::LOG_REPORT_TEXT(ANFANG_DATEI_ZEIGER, samples);
    EXPECT_EQ(shape(report), plain);
    // A stray NUL or CR would not change the shape, so it is checked for separately.
    EXPECT_EQ(report.find('\0'), std::string::npos);
    EXPECT_EQ(report.find('\r'), std::string::npos);
  }
}

// The other text fields the report writes (broadcast-wave date and time,
// the reconform candidates' metadata, gains and automation values, the
// take's name, the collected messages) hold the separator or a line end
// as well: the report keeps the lines and separators of the plain session.
TEST_F(LogExport, EveryTextFieldKeepsTheLinesAndColumns) {
  // Like name_session, this rebuilds the session, then puts the text into every other field the
  // report writes, including the tape, take file metadata, EDL name and version, and a collected
  // message.
  const auto fill = [](const std::string& text) {
    RESET_VARIABLEN();
    build();
    for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a != nullptr; a = a->NEXT) {
      a->set_meta().BWFDATE = "2026" + text;
      a->set_meta().BWFTIME = "10" + text;
      a->set_extra().NUENDOID = "n" + text;
    }
    EVENTZEIGER c = ANFANGTRACKZEIGER->CLIPLISTE;
    c->GAIN = "-3" + text;
    c->MUTE = "0" + text;
    c->TYP = "AUDIO" + text;
    c->ENVELOPE->VALUE = "0" + text;
    ANFANGTRACKZEIGER->GAINLISTE->VALUE = "-10" + text;
    ANFANGTRACKZEIGER->MUTELISTE->VALUE = "1" + text;
    ANFANGTRACKZEIGER->PANLISTE->VALUE = "-50" + text;
    ANFANG_CLEARED_EDITS->GAIN = "0" + text;
    ANFANG_BAND_ZEIGER->DATEINAME = "T1" + text;
    ANFANG_BAND_ZEIGER->FOUNDPATH = "/tapes/" + text + "/";
    TAKEZEIGER k = ANFANG_BAND_ZEIGER->TAKES;
    k->NAME = "12-3" + text;
    AUDIOZEIGER tf = k->FILES;
    for (std::string* f : {&tf->set_meta().BWFDATE, &tf->set_meta().BWFTIME, &tf->set_meta().UBITS,
                           &tf->set_meta().SCENE, &tf->set_meta().TAKE, &tf->set_meta().TAPE, &tf->set_meta().SPEED,
                           &tf->set_meta().TAG, &tf->set_meta().ORIGINATOR, &tf->set_meta().ORIGINATORREF,
                           &tf->set_meta().ORIGTRACK, &tf->set_meta().ORIGTAKE})
      *f += text;
    SOURCEEDLNAME = "Mix" + text;
    EDL_VERSION = "CMX" + text;
    FEHLERSAMMELN("Loading: " + text);
  };
  const auto shape = [](const std::string& report) {
    std::vector<std::size_t> separators;
    std::size_t n = 0;
    for (const char ch : report) {
      if (ch == '\n') {
        separators.push_back(n);
        n = 0;
      } else if (ch == ';') {
        ++n;
      }
    }
    return separators;
  };
  for (const bool samples : {false, true}) {
    SCOPED_TRACE(samples);
    fill("axbxxcxd");
    const auto plain = shape(app::LOG_REPORT_TEXT(ANFANG_DATEI_ZEIGER, samples));
    fill(std::string("a;b\r\nc\0d", 9));
    const std::string report = app::LOG_REPORT_TEXT(ANFANG_DATEI_ZEIGER, samples);
    EXPECT_EQ(shape(report), plain);
    EXPECT_EQ(report.find('\r'), std::string::npos);
    EXPECT_EQ(report.find('\0'), std::string::npos);
  }
}

// A save that cut many overlaps of a track keeps their lines folded in
// the message list; the report writes each in full, in its place between
// the lines collected before and after it.
TEST_F(LogExport, FoldedLinesAreWrittenOneByOne) {
  // The message list starts empty, and AUTOFADE is switched off here and set back to true at the
  // end.
  LOGMESSAGES.clear();
  AUTOFADE = false;
  TRACKZEIGER t = nullptr;
  APPENDTRACK(ANFANGTRACKZEIGER, t);
  t->NAME = "Dialog 1";
  t->TYP = "AUDIO";
  t->SELECTED = 1;
  std::vector<std::string> want;
  // Twelve pairs are built, each a Long clip from at to at + 10 s with a Short clip inside it from
  // at + 4 to at + 5 s. Each pair expects one line: Long plays on after Short from at + 5. For k =
  // 1, at is 100 s, so with the one-hour offset the line reads in at 01:01:40:00 and on from
  // 01:01:45:00.
  for (int k = 0; k < 12; ++k) {
    const int64_t at = 100 * k;  // seconds
    for (const auto& [name, in, out] : {std::tuple{"Long " + std::to_string(k), at, at + 10},
                                        std::tuple{"Short " + std::to_string(k), at + 4, at + 5}}) {
      EVENTZEIGER c = nullptr;
      APPENDCLIP(t->CLIPLISTE, c);
      c->NAME = name;
      c->DATEIID = 1;
      c->PLAYIN = in * kSec;
      c->PLAYOUT = out * kSec;
      c->RECOUT = c->PLAYOUT - c->PLAYIN;
    }
    char tc_in[16], tc_on[16];
    std::snprintf(tc_in, sizeof tc_in, "01:%02d:%02d:00", static_cast<int>(at / 60), static_cast<int>(at % 60));
    std::snprintf(tc_on, sizeof tc_on, "01:%02d:%02d:00", static_cast<int>((at + 5) / 60),
                  static_cast<int>((at + 5) % 60));
    want.push_back("Saving: Long " + std::to_string(k) + " at " + tc_in + " in Dialog 1 plays on after Short " +
                   std::to_string(k) + " from " + tc_on);
  }
  FEHLERSAMMELN("Loading: before");
  // Only building and dropping TracksAsWritten with one clip playing at a time, inside the braces,
  // adds the save messages here. They are added between the "before" and "after" lines.
  frame::WrittenTrackRules rules;
  rules.play = frame::TrackPlay::OneAtATime;
  { const frame::TracksAsWritten written(rules); }
  FEHLERSAMMELN("Loading: after");
  // The twelve overlap lines are folded under one summary entry, so only three messages are
  // stored.
  ASSERT_EQ(LOGMESSAGES.size(), 3u);  // the line of the window sums the track's up
  // The summary line is taken from the list itself. The report must then read "before", the
  // summary, the twelve lines in full and "after".
  want.insert(want.begin(), LOGMESSAGES[1]);
  want.insert(want.begin(), "Loading: before");
  want.push_back("Loading: after");
  const std::string report = app::LOG_REPORT_TEXT(ANFANG_DATEI_ZEIGER, false);
  const std::size_t from = report.find("Error Messages:\n");
  ASSERT_NE(from, std::string::npos);
  std::vector<std::string> lines;
  // 16 is the length of "Error Messages:\n". Each following line is split off up to its '\n'.
  for (std::size_t at = from + 16; at < report.size();) {
    const std::size_t end = report.find('\n', at);
    lines.push_back(report.substr(at, end - at));
    at = end + 1;
  }
  EXPECT_EQ(lines, want);
  LOGMESSAGES.clear();
  AUTOFADE = true;
}

// Sample mode is chosen when the file's base name, before its last extension, ends in "_SAMPLE" in
// any case, or when TCVALUE is false. A directory named "_sample" does not count, and neither does
// "a_sample.b.log", whose base name ends in ".b".
TEST(LogExportMode, BaseNameAndTcValue) {
  struct Case {
    const char* path;
    bool tcvalue;
    bool samples;
  };
  const Case cases[] = {
      {"/x/Mix_SAMPLE.log", true, true},  {"/x/Mix_sample", true, true},     {"/x/Mix.log", true, false},
      {"/x/Mix.log", false, true},        {"/x_sample/Mix.log", true, false}, {"/x/a_sample.b.log", true, false},
  };
  for (const Case& k : cases) {
    TCVALUE = k.tcvalue;
    EXPECT_EQ(app::LOG_SAMPLE_MODE(k.path), k.samples) << k.path;
  }
  // This test has no fixture, so TCVALUE is set back by hand.
  TCVALUE = true;
}

// Answering No to the replace question leaves the old file alone and sets CODE to 999. Yes
// replaces it, and even with no media list the report still has its messages section. A target in
// a directory that does not exist gives a nonzero CODE and a "Cannot write the file" box.
TEST_F(LogExport, AsksBeforeReplacingAndReportsUnwritableTargets) {
  const std::string path = dir.path() + "old.log";
  write_file(path, "keep me");
  ui.answers = {Answer::No};
  app::EXPORT_LOGFILE(path, nullptr);
  EXPECT_EQ(CODE, 999);
  EXPECT_EQ(read_file(path), "keep me");
  ui.answers = {Answer::Yes};
  app::EXPORT_LOGFILE(path, nullptr);
  EXPECT_EQ(CODE, 0);
  EXPECT_NE(read_file(path).find("Error Messages:"), std::string::npos);

  app::EXPORT_LOGFILE("/nonexistent/dir/x.log", nullptr);
  EXPECT_NE(CODE, 0);
  ASSERT_FALSE(ui.boxes.empty());
  EXPECT_NE(ui.boxes.back().text.find("Cannot write the file"), std::string::npos);
}

// With an EDL loaded, the proposed name is the source's base name plus ".log": "/edl/Mix.edl"
// gives "Mix.edl.log". The save dialog is asked not to prompt about replacing, so the command's
// own question is the one answered No. A cancel is reported on panel 0 and the file keeps its
// contents.
TEST_F(LogExport, MenuCommandProposesTheHomeFolderAndTellsACancel) {
  EDL_IS_LOADED = 1;
  const std::string path = dir.path() + "Mix.edl.log";
  write_file(path, "keep me");
  ui.save_files.push_back(path);
  ui.answers = {Answer::No};
  app::EXPORT_LOG_COMMAND();
  ASSERT_EQ(ui.save_requests.size(), 1u);
  EXPECT_EQ(ui.save_requests[0].file_name, "Mix.edl.log");
  EXPECT_TRUE(ui.save_requests[0].no_overwrite_prompt);
  const char* home = std::getenv("HOME");
  // The home folder is only checked when HOME is set and not empty.
  if (home != nullptr && *home != '\0') {
    EXPECT_EQ(ui.save_requests[0].initial_dir, std::string(home) + "/");
  }
  EXPECT_EQ(ui.panel0.back(), "canceled creating Log file!");
  EXPECT_EQ(read_file(path), "keep me");
  EDL_IS_LOADED = 0;
}

}  // namespace
