// The marker and edit CSV exports: exact files for a small session (";"
// separators, LF line ends), the cycle-marker-only option, markers without
// a name, media kinds and channel counts, an unwritable target.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/edl/csv_export.h"
#include "model/clock.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "session_build.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

using namespace model;
using testing_support::BuildClip;
using testing_support::BuildTrack;
using testing_support::RecordingUi;
using testing_support::TempDir;

namespace {

// kSec is one second in samples at the 48000 Hz set in SetUp. With the one-hour OFFSET the tests
// use, a position of 2 * kSec prints as 01:00:02:00.
constexpr int64_t kSec = 48000;

class CsvExport : public ::testing::Test {
 protected:
  // The values set here reappear in the expected headers. QUELLDATEINAME follows "for file:",
  // SOURCEEDLNAME and EDL_VERSION fill the next two lines, and the rates print as "48000 Hz" and
  // "25 fps".
  void SetUp() override {
    RESET_VARIABLEN();
    SET_FIXED_CLOCK(true);
    SAMPLERATE = 48000;
    FRAMERATE = 25;
    DUMMYST = "/nonexistent/DUMMY.WAV";
    QUELLDATEINAME = dir.file("src.edl");
    SOURCEEDLNAME = "Reel 7";
    EDL_VERSION = "CMX3600";
    EXPORTCYCLEMARKER_ = false;
  }
  // EXPORTCYCLEMARKER_ is cleared again because MarkerList ends its loop with it set to true.
  void TearDown() override {
    RESET_VARIABLEN();
    SET_FIXED_CLOCK(false);
    EXPORTCYCLEMARKER_ = false;
  }
  // APPENDMARKER must point m at the new list entry, since every field below is written through
  // it. MARKERID is idx + 100, which the export shows as NuendoIndex (101, 102). MARKERANZAHL is
  // raised by hand because head_stats prints it.
  void marker(const char* typ, int64_t pos, int64_t len, const char* name, int idx) {
    MARKERZEIGER m = nullptr;
    APPENDMARKER(ANF_MARK_ZEIGER, m);
    m->TYP = typ;
    m->POSITION = pos;
    m->LENGTH = len;
    m->NAME = name;
    m->INDEX = idx;
    m->MARKERID = idx + 100;
    ++MARKERANZAHL;
  }
  // k is the text between label and value: ": ;" in the marker CSV, ": " in the edit CSV. The
  // counts are read when this is called, so call it after the session is built. The start and end
  // times assume OFFSET is one hour and PROJENDE is 10 s.
  std::string head_stats(const std::string& k) {
    return "48000 Hz\n25 fps\nprojStart" + k + "01:00:00:00\nprojEnde" + k + "01:00:10:00\nlocators" + k +
           std::to_string(MARKERANZAHL) + " locators\npoints" + k + "0 points\ntrackanzahl" + k +
           std::to_string(TRACKANZAHL) + "\nclipanzahl" + k + std::to_string(CLIPANZAHL) + "\n";
  }

  TempDir dir;
  RecordingUi ui;
};

TEST_F(CsvExport, MarkerList) {
  OFFSET = 3600 * kSec;
  PROJENDE = 10 * kSec;
  marker("Marker", kSec, 0, "point", 1);
  marker("Cycle Marker", 2 * kSec, kSec / 2, "", 2);
  // The first pass exports every marker, the second only cycle markers, so the plain marker's row
  // is expected only in the first.
  for (bool only_cycle : {false, true}) {
    EXPORTCYCLEMARKER_ = only_cycle;
    const std::string path = dir.file(only_cycle ? "cycle.csv" : "all.csv");
    // Each queued path is what the recording UI's save dialog returns.
    ui.save_files.push_back(path);
    ASSERT_EQ(edl::EXPORT_MARKER_CSV(), frame::Outcome::Done);
    // The save dialog asks before an existing file is replaced.
    EXPECT_FALSE(ui.save_requests.back().no_overwrite_prompt);
    std::string want = "-----------------\nQuarvelintor Version 7  ;\n" + edl::CLOCK_DATE_TEXT() + "  ;\n" +
                       edl::CLOCK_TIME_TEXT() + "  ;\n-----------------\nmarker list for file: ;" +
                       QUELLDATEINAME + "\nReel 7\nCMX3600\n" + head_stats(": ;") +
                       "online_files: ;0 mono, 0 stereo\n"
                       "files: ;0 WAV (0 with timestamp), 0 MXF, 0 AIF (0 with timestamp) \n"
                       "offline_files: ;0, 0 currently open\ndiffering_fS_files: ;0\noffset: ;01:00:00:00\n"
                       "hardcuts: ;0\nFadeins: ;0\nFadeouts: ;0\n"
                       "Index; NuendoIndex; Status; TimeIn; TimeOut; Length; Name;\n";
    if (!only_cycle) want += "1;101;Marker;01:00:01:00;;;point;\n";
    // The length kSec / 2 is 24000 samples, which is 12 frames at 25 fps. So TimeOut is
    // 01:00:02:12 and Length is 00:00:00:12. A marker with an empty name is written as "Empty
    // Marker". The plain marker has length 0 and leaves TimeOut and Length empty.
    want += "2;102;Cycle Marker;01:00:02:00;01:00:02:12;00:00:00:12;Empty Marker;\n";
    EXPECT_EQ(testing_support::ReadFile(path), want) << only_cycle;
  }
  // The name given to the unnamed marker stays in the session after the export, not only in the
  // file.
  EXPECT_EQ(ANF_MARK_ZEIGER->NEXT->NAME, "Empty Marker");
}

TEST_F(CsvExport, EditList) {
  TRACKZEIGER t = BuildTrack("Dialog");
  BuildTrack("Empty");
  EVENTZEIGER c = BuildClip(t, "/media/a.wav", kSec, 3 * kSec, 0, "a");
  c->GAIN = "-3.00";
  c->FADEIN = 1920;
  // 480 samples are less than one frame (1920 samples), so playout still prints 01:00:03:00, while
  // the resample column shows 480. FADEIN of 1920 is exactly one frame and prints as 00:00:00:01.
  c->PLAYOUT += 480;  // a record length longer than the source
  // The format and channel values set here print as "other; other" in the Sourcefiles row. The
  // summary lines still count 0 mono, 0 stereo and 0 WAV.
  AUDIOZEIGER a = ANFANG_DATEI_ZEIGER;
  a->FORMAT = 9;
  a->CHANNELS = 6;
  a->RATE = 48000;
  a->BITS = 24;
  a->TIMESTAMP = 3600 * kSec;
  a->set_meta().BWFDATE = "2026-01-02";
  a->set_meta().BWFTIME = "10:11:12";
  OFFSET = 3600 * kSec;
  PROJENDE = 10 * kSec;
  const std::string path = dir.file("edits.csv");
  ui.save_files.push_back(path);
  ASSERT_EQ(edl::EXPORT_EDITS_CSV(), frame::Outcome::Done);
  // The edit CSV uses a 49-dash rule and no ";" after header values, unlike the marker CSV.
  const std::string rule(49, '-');
  const std::string want =
      rule + "\nQuarvelintor Version 7\n" + edl::CLOCK_DATE_TEXT() + "  " + edl::CLOCK_TIME_TEXT() + "  \n" + rule +
      "\nedit list for file: " + QUELLDATEINAME + "\nReel 7\nCMX3600\n" + head_stats(": ") +
      "0 mono, 0 stereo\n0 WAV (0 with timestamp), 0 MXF, 0 AIF (0 with timestamp) \n" +
      "offline_files: " + std::to_string(OFFLINE_FILES) + ", 0 currently open\ndiffering_fS_files: 0\n" +
      "offset: 01:00:00:00\nhardcuts: 0\nFadeins: 0\nFadeouts: 0\n\nSourcefiles:\n" +
      "1;/media/a.wav; min: 00:00:00:00; max: 00:00:02:00; TC: 01:00:00:00;  other; other;48000 Hz;24 Bits;"
      "2026-01-02;10:11:12;\n"
      "\nTracklist:\n\nTrack:;Dialog\n"
      "editnumber;1;a;recin;00:00:00:00;recout;00:00:02:00;playin;01:00:01:00;playout;01:00:03:00;initgain;-3.00;"
      "editmute;0;fadein;00:00:00:01;fadeout;00:00:00:00;pfadname;/media/a.wav;reconform;;resample;480;\n"
      "\nTrack:;Empty\n\n\n";
  EXPECT_EQ(testing_support::ReadFile(path), want);
}

// The records and fields of a ";"-separated text as RFC 4180 reads them
// (a field between double quotes holds separators, line ends and doubled
// quotes).
std::vector<std::vector<std::string>> csv_records(const std::string& text) {
  // The result starts as one record with one empty field, so r[0] always exists. A trailing LF
  // yields a last record holding one empty field.
  std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    std::string& field = records.back().back();
    if (quoted) {
      // Inside quotes, a doubled quote is one literal quote, and i skips its second half.
      if (ch == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (ch == '"') {
        quoted = false;
      } else {
        field += ch;
      }
    } else if (ch == '"' && field.empty()) {
      quoted = true;
    } else if (ch == ';') {
      records.back().emplace_back();
    } else if (ch == '\n') {
      records.emplace_back(1);
    } else {
      field += ch;
    }
  }
  return records;
}

// Names and paths holding the separator, a double quote, CR, LF or NUL
// keep the list's records and columns: each comes back as one field.
TEST_F(CsvExport, NamesAndPathsAreFieldsWhateverTheyHold) {
  // The NUL text is given an explicit length of 6 so the NUL and "in" are kept.
  const std::vector<std::string> texts = {"a;b", "say \"hi\"", "line\nbreak", "cr\rhere", std::string("nul\0in", 6),
                                          "plain"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    RESET_VARIABLEN();
    SAMPLERATE = 48000;
    FRAMERATE = 25;
    QUELLDATEINAME = dir.file("src.edl");
    TRACKZEIGER t = BuildTrack("Track " + text);
    EVENTZEIGER c = BuildClip(t, "/media/" + text + ".wav", kSec, 3 * kSec, 0, "clip " + text);
    c->GAIN = "0";
    marker("Marker", kSec, 0, ("mark " + text).c_str(), 1);
    // The name is set again from the std::string, because the const char* passed to marker stops
    // at the NUL.
    ANF_MARK_ZEIGER->NAME = "mark " + text;
    // A NUL is expected back as a space, so "nul\0in" becomes "nul in". Every other text returns
    // unchanged.
    const std::string want = text.find('\0') != std::string::npos ? "nul in" : text;
    const auto edits = csv_records(edl::EXPORT_EDITSTOCSV());
    int clips = 0, tracks = 0, files = 0;
    for (const auto& r : edits) {
      if (r[0] == "editnumber") {
        ++clips;
        // There are 26 fields: "editnumber", the number, the clip name, eleven label/value pairs,
        // and the empty field after the final ";". The path value is at index 20.
        ASSERT_EQ(r.size(), 26u);
        EXPECT_EQ(r[2], "clip " + want);
        EXPECT_EQ(r[20], "/media/" + want + ".wav");
      } else if (r[0] == "Track:") {
        ++tracks;
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[1], "Track " + want);
      } else if (r[0] == "1" && r.size() > 2) {
        ++files;
        EXPECT_EQ(r.size(), 12u);
        EXPECT_EQ(r[1], "/media/" + want + ".wav");
      }
    }
    EXPECT_EQ(clips, 1);
    EXPECT_EQ(tracks, 1);
    EXPECT_EQ(files, 1);
    int markers = 0;
    for (const auto& r : csv_records(edl::EXPORT_MARKERTOCSV())) {
      if (r[0] != "1") continue;
      ++markers;
      // The marker row has eight fields: the seven columns plus the empty field after the last
      // ";". The name is at index 6.
      ASSERT_EQ(r.size(), 8u);
      EXPECT_EQ(r[6], "mark " + want);
    }
    EXPECT_EQ(markers, 1);
  }
}

TEST_F(CsvExport, RefusalsAndUnwritableTarget) {
  EXPECT_EQ(edl::EXPORT_EDITS_CSV(), frame::Outcome::Refused);  // no track
  EXPECT_EQ(edl::EXPORT_MARKER_CSV(), frame::Outcome::Refused);  // no marker
  BuildTrack("T");
  ui.save_files.push_back("/nonexistent/dir/x.csv");
  // The failure also leaves a box naming the file.
  EXPECT_EQ(edl::EXPORT_EDITS_CSV(), frame::Outcome::Failed);
  ASSERT_FALSE(ui.boxes.empty());
  EXPECT_NE(ui.boxes.back().text.find("Cannot write the file"), std::string::npos);
  // A sample rate of 0 is refused even with a track present, before any save dialog.
  SAMPLERATE = 0;
  EXPECT_EQ(edl::EXPORT_EDITS_CSV(), frame::Outcome::Refused);
  EXPECT_EQ(ui.boxes.back().text, "force samplerate!");
}

}  // namespace
