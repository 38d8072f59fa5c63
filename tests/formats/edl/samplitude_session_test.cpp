// The Samplitude EDL against sessions other readers made: an import into a
// session loaded from an ADL that starts at 10:00:00:00 (absolute times in
// the EDL land on the session's time line, the loaded clips stay put), and
// the save of a session loaded from a CMX list whose edits are out of time
// order on one track (rows in time order, no clip shorter than zero).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "adl_text.h"
#include "formats/edl/aes31_read.h"
#include "formats/edl/cmx_read.h"
#include "formats/edl/samplitude_read.h"
#include "formats/edl/samplitude_write.h"
#include "model/byte_source.h"
#include "model/konstanten.h"
#include "samplitude_text.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

using namespace model;
using namespace testing_support;

namespace {

constexpr int64_t kTen = INT64_C(36000) * 48000;  // 10:00:00:00 at 48000 Hz

class SampSession : public ::testing::Test {
 protected:
  void SetUp() override {
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    DUMMYST = "/nonexistent/DUMMY.WAV";
    READ_NUENDO_MARKER = true;
    PREFIX_IMPORT = false;
    SETDUMMY = false;
    EXPORT_ONLY_USED_FILES = true;
    EDIT_CLEAR = true;
    AUTOFADE = false;
    MARKERTOCLIP = false;
    SAVE_AUTOMATION_DATA = true;
    SAVE_AS_VERSION15 = false;
    CMX_SET_MARKER = true;
    CMX_SET_AUDIOCLIP = true;
    CMX_SET_USESOURCETABLE = false;
    CMX_USECLIPNAMESASFILENAMES = true;
    CMX_SOURCETC_IS_BWFTC = false;
    QUELLPFAD = dir.path() + "/";
    QUELLDATEINAME = dir.file("source.edl");
  }
  void TearDown() override {
    RESET_VARIABLEN();
    LOGMESSAGES.clear();
    MARKERTOCLIP = true;
    AUTOFADE = true;
    EDIT_CLEAR = true;
  }

  // The ADL session: one clip at 10:00:01:00, one marker at 10:00:02:00.
  void load_adl() {
    Adl a;
    a.dest_start = "10.00.00.00/0000";
    a.tracks = {"A"};
    a.sources = {Adl::source(1, "URL:file:///nonexistent/a.wav")};
    a.events = {Adl::event(1, 1, "1", "00.00.00.00/0000", "10.00.01.00/0000", "10.00.02.00/0000")};
    a.markers = {"10.00.02.00/0000   \"loaded\""};
    const std::string text = a.text();
    MemorySource src(text);
    ASSERT_TRUE(edl::READ_AES31(src, false));
    ASSERT_EQ(OFFSET, kTen);
    ASSERT_EQ(TRACKANZAHL, 1);
    ASSERT_EQ(MARKERANZAHL, 1);
  }

  // An EDL at absolute times: a clip at 10:00:03, its volume and pan
  // points at 10:00:03 and 10:00:04, a marker at 10:00:05.
  std::string edl_at_ten() const {
    const auto abs = [](int64_t seconds) { return std::to_string(kTen + seconds * 48000); };
    const auto row = [&](int64_t seconds, const std::string& tail) {
      std::string p = abs(seconds);
      return std::string(12 - p.size(), ' ') + p + tail + "\r\n";
    };
    return SampHeader() + "Source Table Entries: 1\r\n" + SampSource(1, "/nonexistent/imp.wav") + "\r\n" +
           SampTrack(1, "Imported") +
           SampRow(1, kTen + 3 * 48000, kTen + 4 * 48000, 0, 48000, "imp") + "\r\n" +
           "\r\n#Volume/Pan curves\r\n\r\n" +
           SampVolumeBlock(1, row(3, "     -6.00") + row(4, "      0.00"), row(3, "   0.50000")) +
           SampMarkers(row(5, "      0                      \"cue\""));
  }

  // Import > Sequoia/Samplitude EDL of text, through the command.
  frame::Outcome import_file(const std::string& text) {
    const std::string path = dir.write("import.edl", text);
    return edl::IMPORT_SAMPLITUDE_EDL(path);
  }

  std::vector<std::string> save_lines(const std::string& name) {
    ui.save_files.push_back(dir.file(name));
    EXPECT_EQ(edl::SAVE_SAMPLITUDE_EDL(), frame::Outcome::Done);
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(dir.file(name)));
    for (std::string l; std::getline(in, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      lines.push_back(l);
    }
    return lines;
  }
  // The event rows of the first track section.
  static std::vector<std::string> rows(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    bool in_table = false;
    for (const auto& l : lines) {
      if (l.rfind("#------ -----", 0) == 0) {
        in_table = true;
        continue;
      }
      if (in_table && l.empty()) break;
      if (in_table) out.push_back(l);
    }
    return out;
  }
  static std::string ReadFile(const std::string& path);

  TempDir dir;
  RecordingUi ui;
};

std::string SampSession::ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(SampSession, ImportIntoAnAdlSessionAtTenHoursPlacesEverythingOnItsTimeLine) {
  load_adl();
  EVENTZEIGER loaded = ANFANGTRACKZEIGER->CLIPLISTE;
  ASSERT_NE(loaded, nullptr);
  const int64_t loaded_in = loaded->PLAYIN;
  const int64_t loaded_out = loaded->PLAYOUT;
  const int64_t loaded_marker = ANF_MARK_ZEIGER->POSITION;

  ASSERT_EQ(import_file(edl_at_ten()), frame::Outcome::Done);
  // No sample-rate question (the same rate); the marker question: Yes.
  ASSERT_EQ(TRACKANZAHL, 2);
  EXPECT_EQ(ANFANGTRACKZEIGER->CLIPLISTE, loaded);
  EXPECT_EQ(loaded->PLAYIN, loaded_in);
  EXPECT_EQ(loaded->PLAYOUT, loaded_out);
  EXPECT_EQ(OFFSET, kTen);

  TRACKZEIGER imp = ANFANGTRACKZEIGER->NEXT;
  ASSERT_NE(imp->CLIPLISTE, nullptr);
  EXPECT_EQ(imp->CLIPLISTE->PLAYIN, 3 * 48000);
  EXPECT_EQ(imp->CLIPLISTE->PLAYOUT, 4 * 48000);
  EXPECT_EQ(imp->CLIPLISTE->PFAD, "/nonexistent/imp.wav");
  ASSERT_NE(imp->GAINLISTE, nullptr);
  EXPECT_EQ(imp->GAINLISTE->POSITION, 3 * 48000);
  ASSERT_NE(imp->GAINLISTE->NEXT, nullptr);
  EXPECT_EQ(imp->GAINLISTE->NEXT->POSITION, 4 * 48000);
  ASSERT_NE(imp->PANLISTE, nullptr);
  EXPECT_EQ(imp->PANLISTE->POSITION, 3 * 48000);
  EXPECT_EQ(imp->PANLISTE->VALUE, "50.00000");

  ASSERT_EQ(MARKERANZAHL, 2);
  EXPECT_EQ(ANF_MARK_ZEIGER->POSITION, loaded_marker);
  ASSERT_NE(ANF_MARK_ZEIGER->NEXT, nullptr);
  EXPECT_EQ(ANF_MARK_ZEIGER->NEXT->POSITION, 5 * 48000);
  EXPECT_EQ(ANF_MARK_ZEIGER->NEXT->IMPORTED, 1);

  // Saved again, the positions are absolute as they were read (the media
  // are offline: written only with "export only used files" off, and the
  // offline question answered Yes).
  EXPORT_ONLY_USED_FILES = false;
  ui.answers.push_back(Answer::Yes);
  const auto lines = save_lines("back.edl");
  bool found = false;
  for (const auto& l : lines) found = found || l.find(std::to_string(kTen + 3 * 48000) + "  ") != std::string::npos;
  EXPECT_TRUE(found);
}

TEST_F(SampSession, MarkerQuestionAnsweredNoReadsNoMarkerButTheClips) {
  load_adl();
  const int64_t loaded_marker = ANF_MARK_ZEIGER->POSITION;
  ui.answers.push_back(Answer::No);
  ASSERT_EQ(import_file(edl_at_ten()), frame::Outcome::Done);
  bool asked = false;
  for (const auto& b : ui.boxes) asked = asked || b.text.rfind("Do you want mix markers", 0) == 0;
  EXPECT_TRUE(asked);
  ASSERT_EQ(MARKERANZAHL, 1);
  EXPECT_EQ(ANF_MARK_ZEIGER->NEXT, nullptr);
  EXPECT_EQ(ANF_MARK_ZEIGER->POSITION, loaded_marker);
  ASSERT_EQ(TRACKANZAHL, 2);
  ASSERT_NE(ANFANGTRACKZEIGER->NEXT->CLIPLISTE, nullptr);
  EXPECT_EQ(ANFANGTRACKZEIGER->NEXT->CLIPLISTE->PLAYIN, 3 * 48000);
}

// A file that fails the header test leaves the session and its import
// flag as they were; a different rate answered No leaves the flag set.
TEST_F(SampSession, ImportOfANonEdlLeavesTheImportFlag) {
  load_adl();
  IMPORT = 0;
  const struct {
    std::string text;
    const char* box;
    uint8_t flag;
  } cases[] = {
      {"TITLE: REEL\r\n001  REEL1    A     C        00:00:00:00 00:00:02:00 00:00:10:00 00:00:12:00\r\n",
       "This is a CMX EDL!", 0},
      {"Something else\r\n", "force Samplitude EDL Header!", 0},
      {SampHeader(44100) + "Source Table Entries: 0\r\n\r\n", "Different samplerate!", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    IMPORT = 0;
    ui.boxes.clear();
    ui.answers.push_back(Answer::No);
    EXPECT_EQ(import_file(c.text), frame::Outcome::Failed);
    EXPECT_EQ(IMPORT, c.flag);
    EXPECT_EQ(TRACKANZAHL, 1);
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().text.rfind(c.box, 0), 0u) << ui.boxes.back().text;
    ui.answers.clear();
  }
}

// ---- a CMX session saved as Samplitude EDL ------------------------------------------

std::string Cmx(const std::vector<std::string>& edits) {
  std::string s = "TITLE: Order\r\nFCM: NON-DROP FRAME\r\n\r\n";
  for (const auto& e : edits) s += e + "\r\n";
  return s;
}

// Three cuts on channel A: 10-12 s, 0-3 s and 5-6 s of the record time.
const std::string kLate = "001  REEL1    A     C        00:00:00:00 00:00:02:00 00:00:10:00 00:00:12:00";
const std::string kEarly = "002  REEL2    A     C        00:00:00:00 00:00:03:00 00:00:00:00 00:00:03:00";
const std::string kMid = "003  REEL3    A     C        00:00:01:00 00:00:02:00 00:00:05:00 00:00:06:00";

struct Cols {
  int64_t in, out, rin, rout;
};
Cols cols(const std::string& row) {
  std::istringstream s(row);
  int64_t id, track;
  Cols c{};
  s >> id >> track >> c.in >> c.out >> c.rin >> c.rout;
  return c;
}

TEST_F(SampSession, CmxEditsOutOfOrderAreWrittenInTimeOrderAndNeverNegative) {
  SAMPLERATE = 48000;
  FRAMERATE = 25;
  // The reels are offline media: written all the same.
  EXPORT_ONLY_USED_FILES = false;
  ui.answers.push_back(Answer::Yes);
  ASSERT_TRUE(edl::READ_CMX(Cmx({kLate, kEarly, kMid}), false));
  ASSERT_EQ(TRACKANZAHL, 1);
  ANFANGTRACKZEIGER->SELECTED = 1;
  ASSERT_EQ(ANFANGTRACKZEIGER->CLIPLISTE->PLAYIN, 10 * 48000);  // file order kept by the reader

  const auto r = rows(save_lines("order.edl"));
  ASSERT_EQ(r.size(), 3u);
  const Cols want[] = {{0, 3 * 48000, 0, 3 * 48000},
                       {5 * 48000, 6 * 48000, 48000, 2 * 48000},
                       {10 * 48000, 12 * 48000, 0, 2 * 48000}};
  for (size_t i = 0; i < r.size(); ++i) {
    SCOPED_TRACE(r[i]);
    const Cols c = cols(r[i]);
    EXPECT_EQ(c.in, want[i].in);
    EXPECT_EQ(c.out, want[i].out);
    EXPECT_EQ(c.rin, want[i].rin);
    EXPECT_EQ(c.rout, want[i].rout);
    EXPECT_GE(c.out, c.in);
    EXPECT_GE(c.rout, c.rin);
  }
  // The session keeps the reader's order and its clips their lengths.
  EXPECT_EQ(ANFANGTRACKZEIGER->CLIPLISTE->PLAYIN, 10 * 48000);
  for (EVENTZEIGER c = ANFANGTRACKZEIGER->CLIPLISTE; c != nullptr; c = c->NEXT) EXPECT_GE(c->PLAYOUT, c->PLAYIN);
}

// The same edits in time order: the rows as the walk of the list writes
// them, byte for byte.
TEST_F(SampSession, CmxEditsInOrderGiveTheListsRows) {
  SAMPLERATE = 48000;
  FRAMERATE = 25;
  // The reels are offline media: written all the same.
  EXPORT_ONLY_USED_FILES = false;
  ui.answers.push_back(Answer::Yes);
  ASSERT_TRUE(edl::READ_CMX(Cmx({kEarly, kMid, kLate}), false));
  ANFANGTRACKZEIGER->SELECTED = 1;
  const auto lines = save_lines("inorder.edl");
  const auto r = rows(lines);
  ASSERT_EQ(r.size(), 3u);
  const std::string curve = "\"*default\"" + std::string(24, ' ');
  const auto fixed = [&](const std::string& id, int64_t in, int64_t out, int64_t rin, int64_t rout) {
    auto right = [](const std::string& s, size_t w) { return std::string(w - s.size(), ' ') + s; };
    return right(id, 7) + right("1", 6) + right(std::to_string(in), 12) + right(std::to_string(out), 12) +
           right(std::to_string(rin), 12) + right(std::to_string(rout), 12) + "     0.00  0  0" + right("0", 13) +
           right("0", 6) + " " + curve + right("0", 13) + right("0", 6) + " " + curve + " \"";
  };
  // The source ids follow the first use in the list: 1, 2, 3.
  const std::string want[] = {fixed("1", 0, 144000, 0, 144000), fixed("2", 240000, 288000, 48000, 96000),
                              fixed("3", 480000, 576000, 0, 96000)};
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(r[i].substr(0, want[i].size()), want[i]) << r[i];
  // The source table numbers its lines 1, 2, 3 in the order of the rows.
  size_t at = 0;
  while (at < lines.size() && lines[at].rfind("Source Table Entries: ", 0) != 0) ++at;
  ASSERT_LT(at + 4, lines.size());
  EXPECT_EQ(lines[at], "Source Table Entries: 3");
  int line = 0;
  for (++at; at < lines.size() && !lines[at].empty(); ++at, ++line)
    EXPECT_EQ(lines[at].rfind("   " + std::to_string(line + 1) + " \"", 0), 0u) << lines[at];
  EXPECT_EQ(line, 3);
}

}  // namespace

// Open > Samplitude EDL of a file that does not open: the command ends
// with the offline box, before the reset and the frame-rate chooser, and
// the loaded session stays.
TEST_F(SampSession, UnreadableFileEndsTheOpenBeforeTheReset) {
  load_adl();
  EDL_IS_LOADED = 1;
  const int resets = ui.resets;
  ui.answers.push_back(model::Answer::Yes);  // "Load new EDL?"
  ui.open_files.push_back(std::vector<std::string>{dir.file("missing.edl")});
  EXPECT_EQ(edl::LOAD_SAMPLITUDE_EDL(), frame::Outcome::Failed);
  // One box tells the file is offline, as for every reader.
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[0].text, "Load new EDL?");
  EXPECT_EQ(ui.boxes[1].text.rfind("file is offline: ", 0), 0u);
  EXPECT_TRUE(ui.rate_requests.empty());
  EXPECT_EQ(ui.resets, resets);
  EXPECT_EQ(TRACKANZAHL, 1);
  EXPECT_EQ(MARKERANZAHL, 1);
  EXPECT_EQ(SAMPLERATE, 48000);
}
