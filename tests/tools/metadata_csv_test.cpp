// The metadata CSV list: the list as written (golden files, with the clock
// fixed and the time zone UTC), read back into records, the forms other
// programs save it in, and the lines a reader must pass over.
#include "tools/metadata_csv.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "model/arena.h"
#include "model/byte_source.h"
#include "model/clock.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "support/collected_messages.h"
#include "support/media_tools.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"
#include "tools/reconform.h"

#ifndef QV_TOOLS_GOLDEN_DIR
#error "QV_TOOLS_GOLDEN_DIR must be set"
#endif

namespace {

using model::AUDIOZEIGER;
using testing_support::COLLECTED_MESSAGES;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) {
      out.push_back(text.substr(pos));
      return out;
    }
    out.push_back(text.substr(pos, nl - pos));
    pos = nl + 1;
  }
}

class MetadataCsvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model::RESET_VARIABLEN();
    model::LOGMESSAGES.clear();
    model::SET_FIXED_CLOCK(true);
    if (const char* tz = std::getenv("TZ")) saved_tz_ = tz;
    setenv("TZ", "UTC", 1);
    tzset();
    model::CSV_SIGN = ';';
  }
  void TearDown() override {
    model::SET_FIXED_CLOCK(false);
    if (saved_tz_) setenv("TZ", saved_tz_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
    model::CSV_SIGN = ';';
    model::USE_MONOTRACKS = false;
    model::RESET_VARIABLEN();
    ANF_VIEWER_CLEAR();
    model::LOGMESSAGES.clear();
  }
  static void ANF_VIEWER_CLEAR() {
    model::ANF_VIEWER_ZEIGER = nullptr;
    model::VIEWER_ARENA().release();
  }

  // A listed file as the media reader leaves it.
  AUDIOZEIGER listed(const std::string& path, uint8_t format, uint8_t channels, int64_t size) {
    AUDIOZEIGER a = nullptr;
    model::APPENDAUDIOFILE(written_, a);
    a->ID = ++ids_;
    a->PFAD = a->ORIGPFAD = path;
    a->FORMAT = format;
    a->CHANNELS = channels;
    a->MULTICHANNEL = channels > 1;
    a->RATE = 48000;
    a->BITS = 24;
    a->FILESIZE = size;
    return a;
  }

  // The list of the two files every golden case writes: a BWF file of
  // exactly 1 MiB with metadata, and a file of another format 1 byte short
  // of 1 MiB.
  void two_files() {
    AUDIOZEIGER a = listed("/Media/Day1/SC12_T3.wav", 1, 2, 1048576);
    a->LENGTH = 48000 * 10 + 2000;  // 10 s, 1 frame and 80 samples
    a->TIMESTAMP = int64_t{48000} * 3600 * 10;
    a->set_meta().BWFDATE = "2024-05-06";
    a->set_meta().BWFTIME = "10:00:00";
    a->set_meta().UBITS = "01020304";
    a->set_meta().SCENE = "12";
    a->set_meta().TAKE = "3";
    a->set_meta().TAPE = "DAY1";
    a->set_meta().TAG = "A";
    a->set_meta().SPEED = "25";
    a->set_meta().ORIGINATOR = "Recorder";
    a->set_meta().ORIGINATORREF = "REF";
    a->set_meta().TRACKNAMES = "Boom~Lav~";
    a->set_meta().NOTE = "wind; \"heavy\"";
    a->set_meta().TAKEID = "T3";
    AUDIOZEIGER b = listed("/Media/Day1/sub/other.mov", 9, 0, 1048575);
    b->RATE = 0;
    b->BITS = 0;
  }

  std::string read_golden(const std::string& name) {
    return testing_support::ReadFile(std::string(QV_TOOLS_GOLDEN_DIR) + "/" + name);
  }
  void compare_golden(const std::string& name, const std::string& text) {
    const std::string path = std::string(QV_TOOLS_GOLDEN_DIR) + "/" + name;
    if (std::getenv("QV_UPDATE_GOLDEN") != nullptr) {
      std::ofstream(path, std::ios::binary) << text;
    }
    EXPECT_EQ(text, read_golden(name)) << name;
  }

  // Reads text into the viewer's list; the records in order.
  std::vector<AUDIOZEIGER> read_viewer(const std::string& text, int32_t& count, const std::string& mode = "") {
    model::ANF_VIEWER_ZEIGER = nullptr;
    model::VIEWER_ARENA().release();
    tools::READ_METADATA_CSV(text, model::ANF_VIEWER_ZEIGER, mode, count, tools::ReconformOptions());
    std::vector<AUDIOZEIGER> v;
    for (AUDIOZEIGER a = model::ANF_VIEWER_ZEIGER; a; a = a->NEXT) v.push_back(a);
    return v;
  }

  AUDIOZEIGER written_ = nullptr;
  int64_t ids_ = 0;
  testing_support::RecordingUi ui_;
  std::optional<std::string> saved_tz_;
};

TEST_F(MetadataCsvTest, ListsAsWrittenMatchTheGoldenFiles) {
  two_files();
  struct Case {
    const char* golden;
    bool tc;
    std::size_t lines;  // text lines, the last one empty before the final line feed
  };
  for (const Case& c : {Case{"metadata_list_tc.csv", true, 14}, Case{"metadata_list_samples.csv", false, 15}}) {
    tools::CsvListHead head{"/Media/Day1/", 2097151, c.tc};
    const std::string text = tools::METADATA_CSV_TEXT(written_, head, ';');
    compare_golden(c.golden, text);
    std::vector<std::string> lines = lines_of(text);
    ASSERT_EQ(lines.back(), "");  // the text ends with a line feed
    lines.pop_back();
    EXPECT_EQ(lines.size(), c.lines) << c.golden;
    EXPECT_EQ(lines[2], "2000-01-01;00:00:00");
    EXPECT_EQ(lines[8], "complete Media size: 1 MB");
    EXPECT_EQ(lines[9] == "TCisSAMPLEvalue", !c.tc);
    EXPECT_EQ(lines.back(), "");
  }
}

TEST_F(MetadataCsvTest, SizesFormatsAndQuotedFieldsAsWritten) {
  two_files();
  const std::string text = tools::METADATA_CSV_TEXT(written_, {"/Media/Day1/", 0, true}, ';');
  const auto lines = lines_of(text);
  const std::string& first = lines[11];
  const std::string& second = lines[12];
  EXPECT_NE(first.find(";1 MB;WAV;2;48000;24;00:00:10:01;10:00:00:00;"), std::string::npos) << first;
  EXPECT_NE(second.find(";1023 kB;OTHER;0;"), std::string::npos) << second;
  // The note holds the separator and quotes: written in quotes, twice.
  EXPECT_NE(first.find(";\"wind; \"\"heavy\"\"\";T3;\"wind; \"\"heavy\"\"\""), std::string::npos) << first;
}

TEST_F(MetadataCsvTest, ReadBackKeepsFieldsAsTheListDefinesThem) {
  two_files();
  model::SAMPLERATE = 48000;
  model::FRAMERATE = 25;
  for (bool tc : {true, false}) {
    const std::string text = tools::METADATA_CSV_TEXT(written_, {"/Media/Day1/", 0, tc}, ';');
    int32_t count = 0;
    const auto v = read_viewer(text, count);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(count, 2);
    const AUDIOZEIGER a = v[0];
    EXPECT_EQ(a->PFAD, "/Media/Day1/SC12_T3.wav");
    EXPECT_EQ(a->ORIGPFAD, a->PFAD);
    EXPECT_EQ(a->FORMAT, 1);
    EXPECT_EQ(a->CHANNELS, 2);
    EXPECT_EQ(a->MULTICHANNEL, 1);
    EXPECT_EQ(a->RATE, 48000);
    EXPECT_EQ(a->BITS, 24);
    // Timecode holds whole frames; sample counts every sample.
    EXPECT_EQ(a->LENGTH, tc ? 48000 * 10 + 1920 : 48000 * 10 + 2000);
    EXPECT_EQ(a->TIMESTAMP, int64_t{48000} * 36000);
    EXPECT_EQ(a->MINRECIN, a->LENGTH);
    EXPECT_EQ(a->TYP, "AUDIO");
    EXPECT_EQ(a->meta().NOTE, "wind; \"heavy\"") << "a note with the separator and quotes comes back whole";
    EXPECT_EQ(a->meta().TRACKNAMES, "Boom~Lav~");
    EXPECT_EQ(a->meta().ORIGINATORREF, "REF");
    EXPECT_EQ(a->meta().TAPE, "DAY1");
    // Fields 22 and 23 come back as the list defines them: the take id into
    // the descriptor, the note's second copy into the take id; no size.
    EXPECT_EQ(a->meta().DESCRIPTOR, "T3");
    EXPECT_EQ(a->meta().TAKEID, "wind; \"heavy\"");
    EXPECT_EQ(a->FILESIZE, 0);
    EXPECT_EQ(v[1]->FORMAT, 0) << "\"OTHER\" reads as format 0";
    EXPECT_EQ(v[1]->PFAD, "/Media/Day1/sub/other.mov");
  }
  EXPECT_TRUE(COLLECTED_MESSAGES().empty());
}

TEST_F(MetadataCsvTest, ATwentyFifthFieldIsTheByteSize) {
  const std::string text =
      "ID;File;Path;Size;\n"
      "1;a.wav;/m/;1 MB;WAV;1;48000;24;0;0;;;;;;;;;;;;;;;1234567\n";
  int32_t count = 0;
  const auto v = read_viewer("TCisSAMPLEvalue\n" + text, count);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0]->FILESIZE, 1234567);
}

TEST_F(MetadataCsvTest, AnotherSeparatorSignGivesAListWithoutHeader) {
  two_files();
  model::CSV_SIGN = ',';
  testing_support::TempDir dir;
  const std::string path = dir.file("list.csv");
  ASSERT_TRUE(tools::SAVE_METADATA_CSV(path, written_, {"/Media/Day1/", 0, true}));
  const std::string text = testing_support::ReadFile(path);
  EXPECT_NE(text.find("\nID,File,Path,Size,Typ,"), std::string::npos);
  // Read back with ";" it has no header line: no list, and the box says so
  // instead of a "read" with nothing in it.
  int32_t count = 5;
  EXPECT_FALSE(tools::IMPORT_METADATA_FROMCSV(model::ANF_VIEWER_ZEIGER, "", path, count, tools::ReconformOptions()));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(model::ANF_VIEWER_ZEIGER, nullptr);
  ASSERT_EQ(ui_.boxes.size(), 1u);
  EXPECT_EQ(ui_.boxes[0].text.rfind("Cannot read the file " + path + "\r\n", 0), 0u) << ui_.boxes[0].text;
  for (const std::string& p : ui_.panel0) EXPECT_NE(p, "read " + path);
}

// Files that are no list, and lists with records no list line has: a file
// of zeros or without the header line is refused with the box; a record of
// millions of separators or longer than any token is passed over with a
// message, and the lines after it are read.
TEST_F(MetadataCsvTest, HostileFilesAndOverlongRecords) {
  two_files();
  testing_support::TempDir dir;
  const std::string good_path = dir.file("good.csv");
  ASSERT_TRUE(tools::SAVE_METADATA_CSV(good_path, written_, {"/Media/Day1/", 0, true}));
  const std::string good = testing_support::ReadFile(good_path);
  const std::size_t header_end = good.find('\n', good.find("\nID;File;Path;Size;") + 1) + 1;
  const std::string head = good.substr(0, header_end), lines = good.substr(header_end);
  struct Case {
    const char* what;
    std::string text;
    bool refused;
    int32_t records;
    std::string message;  // a collected message, when one is wanted
  };
  const std::vector<Case> cases = {
      {"zeros", std::string(5u << 20, '\0'), true, 0, ""},
      {"text without header", "just some text\nand more\n", true, 0, ""},
      {"millions of separators", head + std::string(model::kMaxToken + 1, ';') + "\n" + lines, false, 2,
       "Metadata list: line " + std::to_string(std::count(head.begin(), head.end(), '\n') + 1) +
           " is too long, passed over"},
      {"a record past the token limit", head + std::string(model::kMaxToken + 10, 'x') + "\n" + lines, false, 2,
       "Metadata list: line " + std::to_string(std::count(head.begin(), head.end(), '\n') + 1) +
           " is too long, passed over"},
      {"a quoted field that never closes", head + lines + "\"" + std::string(model::kMaxToken, 'q') + "\n", false, 2,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    model::ANFANG_FEHLERLISTE = nullptr;
    ui_.boxes.clear();
    const std::string path = dir.file("hostile.csv");
    testing_support::write_file(path, c.text);
    model::ANF_VIEWER_ZEIGER = nullptr;
    model::VIEWER_ARENA().release();
    int32_t count = 7;
    EXPECT_EQ(tools::IMPORT_METADATA_FROMCSV(model::ANF_VIEWER_ZEIGER, "", path, count, tools::ReconformOptions()),
              !c.refused);
    EXPECT_EQ(count, c.records);
    if (c.refused) {
      ASSERT_EQ(ui_.boxes.size(), 1u);
      EXPECT_EQ(ui_.boxes[0].text.rfind("Cannot read the file " + path + "\r\n", 0), 0u) << ui_.boxes[0].text;
    } else {
      EXPECT_TRUE(ui_.boxes.empty());
    }
    if (!c.message.empty()) {
      const auto msgs = testing_support::COLLECTED_MESSAGES();
      EXPECT_NE(std::find(msgs.begin(), msgs.end(), c.message), msgs.end());
    }
  }
}

TEST_F(MetadataCsvTest, LargeStampsRoundTripAsSampleCounts) {
  AUDIOZEIGER a = listed("/m/long.wav", 1, 1, 100);
  a->TIMESTAMP = 6000000000;  // past what 32 bits hold
  a->LENGTH = 5000000000;
  int32_t count = 0;
  const auto v = read_viewer(tools::METADATA_CSV_TEXT(written_, {"/m/", 0, false}, ';'), count);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0]->TIMESTAMP, 6000000000);
  EXPECT_EQ(v[0]->LENGTH, 5000000000);
}

TEST_F(MetadataCsvTest, TimecodeListsReadBackAtTheRateTheTimesAreHeldAt) {
  // A 48 kHz file in a 96 kHz session: its stamp is held at 96 kHz, its
  // length at 48 kHz.
  model::SAMPLERATE = 96000;
  model::FRAMERATE = 25;
  AUDIOZEIGER a = listed("/m/take.wav", 1, 1, 100);
  a->TIMESTAMP = int64_t{96000} * 3600 * 14;  // 14:00:00:00
  a->LENGTH = 48000 * 5;
  const std::string text = tools::METADATA_CSV_TEXT(written_, {"/m/", 0, true}, ';');
  EXPECT_NE(text.find(";00:00:05:00;14:00:00:00;"), std::string::npos) << text;
  int32_t count = 0;
  const auto v = read_viewer(text, count);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0]->TIMESTAMP, a->TIMESTAMP);
  EXPECT_EQ(v[0]->LENGTH, a->LENGTH);
}

TEST_F(MetadataCsvTest, BadLinesArePassedOverWithTheirLineNumber) {
  const std::string text =
      "TCisSAMPLEvalue\n"                                          // line 1
      "ID;File;Path;Size;Typ;\n"                                   // line 2
      "1;a.wav;/m/;1 kB;WAV;1;48000;24;10;20;;;;;;;;;;;;;;\n"      // line 3
      "2;short.wav;/m/;1 kB;WAV;1\n"                               // line 4: 6 fields
      "3;b.wav;/m/;1 kB;WAV;1;48000;24;ten;20;;;;;;;;;;;;;;\n"     // line 5: no count
      "4;c.wav;/m/;1 kB;WAV;2;48000;24;30;40;;;;;;;;;;;;;;\n";     // line 6
  int32_t count = 0;
  const auto v = read_viewer(text, count);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(v[0]->PFAD, "/m/a.wav");
  EXPECT_EQ(v[1]->PFAD, "/m/c.wav");
  EXPECT_EQ(v[1]->ID, 2);
  EXPECT_EQ(v[1]->LENGTH, 30);
  EXPECT_EQ(v[1]->TIMESTAMP, 40);
  const auto msgs = COLLECTED_MESSAGES();
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_NE(msgs[0].find("line 4"), std::string::npos) << msgs[0];
  EXPECT_NE(msgs[1].find("line 5"), std::string::npos) << msgs[1];
}

TEST_F(MetadataCsvTest, ModesKeepOrDropLinesAndNumberTheRecords) {
  const std::string text =
      "TCisSAMPLEvalue\n\nID;File;Path;Size;\n"
      "7;m1.wav;/m/;1 kB;WAV;1;48000;24;0;0;;;;;;;;;;;;;;\n"
      "8;st.wav;/m/;1 kB;WAV;2;48000;24;0;0;;;;;;;;;;;;;;\n"
      "9;m2.wav;/m/;1 kB;WAV;1;48000;24;0;0;;;;;;;;;;;;;;\n";
  model::USE_MONOTRACKS = true;
  int32_t count = 0;
  const auto viewer = read_viewer(text, count);
  ASSERT_EQ(viewer.size(), 3u);
  EXPECT_EQ(viewer[0]->ID, 1);
  EXPECT_EQ(viewer[1]->ID, 2);
  EXPECT_EQ(viewer[2]->ID, 3);

  tools::CLEAR_RECONFORM_CANDIDATES();
  tools::READ_METADATA_CSV(text, model::ANF_RECONF_ZEIGER, tools::RECONFORM_MODE, count, tools::ReconformOptions());
  EXPECT_EQ(count, 2) << "the stereo line is dropped with \"use only mono files\"";
  std::vector<std::string> names;
  for (AUDIOZEIGER a = model::ANF_RECONF_ZEIGER; a; a = a->NEXT) {
    names.push_back(a->PFAD);
    EXPECT_EQ(a->ID, 0) << "the reconform tool's candidates keep ID 0";
    EXPECT_EQ(a->meta().ORIGTAKE, "m1" == a->PFAD.substr(3, 2) ? "m1" : "m2");
  }
  EXPECT_EQ(names, (std::vector<std::string>{"/m/m1.wav", "/m/m2.wav"}));
  EXPECT_EQ(model::RECONF_CANDIDATE_ARENA().count<model::audioliste>(), 2u);
}

TEST_F(MetadataCsvTest, ListsSavedBySpreadsheetsAreRead) {
  // CR LF line ends, a byte order mark, quoted fields with a line break
  // inside and a field quoted although it needs no quotes.
  const std::string text =
      "\xEF\xBB\xBF-------------------------------------------------\r\n"
      "Quarvelintor Version 7\r\n"
      "\r\n"
      "TCisSAMPLEvalue\r\n"
      "\r\n"
      "ID;File;Path;Size;Typ;Channels;Samplerate;Bits;Length;Time stamp;Date;Time;Userbits;Scene;Take;Tape;Tag;"
      "Speed;Originator;Reference;Tracks;Note;;;\r\n"
      "1;\"a b.wav\";/m/;1 kB;WAV;1;48000;24;10;20;;;;;;;;;;;;\"two\r\nlines\";;\r\n"
      "2;c.wav;/m/;1 kB;WAV;1;48000;24;30;40;;;;;;;;;;;;;;\r\n"
      "\r\n";
  int32_t count = 0;
  const auto v = read_viewer(text, count);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0]->PFAD, "/m/a b.wav");
  EXPECT_EQ(v[0]->meta().NOTE, "two\nlines");
  EXPECT_EQ(v[0]->TIMESTAMP, 20);
  EXPECT_EQ(v[1]->PFAD, "/m/c.wav");
  EXPECT_EQ(v[1]->TIMESTAMP, 40);
  EXPECT_TRUE(COLLECTED_MESSAGES().empty());
}

TEST_F(MetadataCsvTest, AnUnclosedQuoteEndsTheListWithAMessage) {
  const std::string text =
      "TCisSAMPLEvalue\nID;File;Path;Size;\n"
      "1;a.wav;/m/;1 kB;WAV;1;48000;24;10;20;;;;;;;;;;;;;;\n"
      "2;\"b.wav;/m/;1 kB;WAV;1;48000;24;10;20;;;;;;;;;;;;;;\n"
      "3;c.wav;/m/;1 kB;WAV;1;48000;24;10;20;;;;;;;;;;;;;;\n";
  int32_t count = 0;
  const auto v = read_viewer(text, count);
  EXPECT_EQ(v.size(), 1u);
  const auto msgs = COLLECTED_MESSAGES();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_NE(msgs[0].find("line 4"), std::string::npos) << msgs[0];
}

TEST_F(MetadataCsvTest, SaveReplacesAWholeFileOrLeavesItAlone) {
  two_files();
  testing_support::TempDir dir;
  const std::string path = dir.write("list.csv", "old list");
  ASSERT_TRUE(tools::SAVE_METADATA_CSV(path, written_, {"/Media/Day1/", 0, true}));
  EXPECT_EQ(testing_support::ReadFile(path), tools::METADATA_CSV_TEXT(written_, {"/Media/Day1/", 0, true}, ';'));
  EXPECT_EQ(ui_.panel0.front(), "creating CSV file ...");
  EXPECT_EQ(ui_.panel0.back(), "... " + path + " is created ! ");
  EXPECT_TRUE(ui_.boxes.empty());

  // A target that cannot be written: an error box, nothing made, the
  // status not claiming a list.
  for (const std::string& bad : {dir.file("missing/list.csv"), dir.path()}) {
    ui_.boxes.clear();
    ui_.panel0.clear();
    EXPECT_FALSE(tools::SAVE_METADATA_CSV(bad, written_, {"/Media/Day1/", 0, true})) << bad;
    ASSERT_EQ(ui_.boxes.size(), 1u) << bad;
    EXPECT_EQ(ui_.boxes[0].kind, model::MsgKind::Error);
    EXPECT_NE(ui_.boxes[0].text.find("Cannot write the file " + bad), std::string::npos) << ui_.boxes[0].text;
    EXPECT_EQ(ui_.panel0, (std::vector<std::string>{"creating CSV file ..."}));
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path()));
}

TEST_F(MetadataCsvTest, TheProposedNameFollowsTheFolderAndIsFree) {
  testing_support::TempDir dir;
  const std::string day = dir.file("Day1");
  std::filesystem::create_directory(day);
  EXPECT_EQ(tools::CSV_PROPOSED_NAME(day + "/"), day + "/Day1_FileList.csv");
  testing_support::write_file(day + "/Day1_FileList.csv", "x");
  EXPECT_EQ(tools::CSV_PROPOSED_NAME(day + "/"), day + "/Day1_FileList#1.csv");
  // No folder yet: the home folder.
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  if (!home.empty()) {
    const std::string p = tools::CSV_PROPOSED_NAME("");
    EXPECT_EQ(p.rfind(home + "/", 0), 0u) << p;
  }
}

}  // namespace

namespace {

// A list of many bad lines of each kind (short lines of separators, over-
// long records, time fields that are no sample counts) gives one message
// per kind with its first line and one count of the rest: the messages
// are bounded by the kinds, not by the lines, and the good lines are read.
TEST_F(MetadataCsvTest, ManyBadLinesGiveOneMessagePerKindWithACount) {
  two_files();
  testing_support::TempDir dir;
  const std::string good_path = dir.file("good.csv");
  ASSERT_TRUE(tools::SAVE_METADATA_CSV(good_path, written_, {"/Media/Day1/", 0, true}));
  const std::string good = testing_support::ReadFile(good_path);
  const std::size_t header_end = good.find('\n', good.find("\nID;File;Path;Size;") + 1) + 1;
  const std::string head = good.substr(0, header_end), lines = good.substr(header_end);
  const int64_t first = std::count(head.begin(), head.end(), '\n') + 1;
  std::string text = head;
  const int64_t short_lines = 100000;
  for (int64_t i = 0; i < short_lines; ++i) text += ";;;\n";
  for (int i = 0; i < 3; ++i) text += std::string(model::kMaxToken + 1, 'x') + "\n";
  text += lines;

  model::ANFANG_FEHLERLISTE = nullptr;
  model::LOGMESSAGES.clear();
  ANF_VIEWER_CLEAR();
  int32_t count = 0;
  ASSERT_TRUE(tools::READ_METADATA_CSV(text, model::ANF_VIEWER_ZEIGER, "", count, tools::ReconformOptions(), ""));
  EXPECT_EQ(count, 2);
  const auto msgs = COLLECTED_MESSAGES();
  EXPECT_EQ(msgs, (std::vector<std::string>{
                      "Metadata list: line " + std::to_string(first) + " has fewer than 24 fields, passed over",
                      "Metadata list: line " + std::to_string(first + short_lines) + " is too long, passed over",
                      "Metadata list: 2 more lines passed over (too long)",
                      "Metadata list: " + std::to_string(short_lines - 1) +
                          " more lines passed over (fewer than 24 fields)"}));
  std::size_t bytes = 0;
  for (const std::string& m : model::LOGMESSAGES) bytes += m.size();
  EXPECT_LT(bytes, 1024u);
}

}  // namespace
