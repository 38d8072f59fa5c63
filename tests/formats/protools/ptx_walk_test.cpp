// The PTX reader frame on hand-built files: the command's refusals, the
// walk over unknown chunks, marks that are no 'Z' and chunks followed by
// garbage, a text past its chunk, the boxes shown once per load, and the
// walk's lines in the session log and in the window with the verdicts of
// the fooder check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/protools/ptx_read.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/media_files.h"
#include "model/messages.h"
#include "ptx_builder.h"
#include "ptx_fixture.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

using namespace model;
using namespace protools;
using testing_support::PtxBytes;
using testing_support::PtxFile;
using testing_support::PtxFileOptions;

namespace {

class PtxWalk : public testing_support::PtxTest {
 protected:
  // True when any collected log message starts with prefix; rfind from position 0 matches only at
  // the start.
  static bool collected(const std::string& prefix) {
    for (const std::string& m : LOGMESSAGES)
      if (m.rfind(prefix, 0) == 0) return true;
    return false;
  }
  // A temporary directory for the files that LOAD_PTX opens from disk.
  testing_support::TempDir dir;
};

// A small version chunk whose texts the reader joins into EDL_VERSION as "Maker v1 9.0 Linux".
PtxBytes version_chunk() {
  PtxBytes v;
  v.u8(1).str("Maker v1").u32(1).u32(9).str("9.0").u8(1).str("Release").u8(0).str("Kind").u16(0x0106).str(
      "Linux");
  PtxBytes c;
  c.chunk(0x0003, v, 4);
  return c;
}

// 4 KB of a fixed xorshift run: a file of another kind.
std::string noise() {
  std::string b(4096, '\0');
  // Xorshift32 with shifts 13, 17 and 5 from a fixed seed, so the bytes are the same on every run.
  uint32_t x = 2463534242u;
  for (char& ch : b) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    ch = static_cast<char>(x & 0xFF);
  }
  return b;
}

TEST_F(PtxWalk, RefusedFilesLeaveTheLoadedSession) {
  std::string be = PtxFile(version_chunk());
  // Setting byte 17 to 1 is what the reader refuses as a big-endian session.
  be[17] = 1;
  // With key 99 the image is scrambled another way. The two edits below spoil both signs of the
  // container, where the next test shows one intact sign is enough.
  std::string neither = PtxFile(version_chunk(), {.key = 99});
  neither[1] = '1';   // no file header
  neither[20] ^= 1;   // and no header chunk
  // Files of 20 and 30 bytes are both below the header size and get the short-file text.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {std::string(20, '\x03'), "Not a readable PTX session: the file is shorter than a PTX header"},
      {std::string(30, '\x03'), "Not a readable PTX session: the file is shorter than a PTX header"},
      {be, "Not a readable PTX session: big-endian sessions are not read"},
      {noise(), "Not a readable PTX session: the file is no PTX session"},
      {neither, "Not a readable PTX session: the file is no PTX session"},
  };
  for (const auto& [bytes, text] : cases) {
    // Each case first loads a track named "kept" and a source name. A refused file must change
    // neither, leave panel2 empty and show exactly one error box.
    RESET_VARIABLEN();
    TRACKZEIGER t = nullptr;
    APPENDTRACK(ANFANGTRACKZEIGER, t);
    t->NAME = "kept";
    QUELLDATEINAME = "/earlier/session.edl";
    ui.boxes.clear();
    ui.panel2.clear();
    const std::string path = dir.write("refused.ptx", bytes);
    EXPECT_EQ(LOAD_PTX(path), frame::Outcome::Failed);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, text);
    EXPECT_EQ(ui.boxes[0].kind, MsgKind::Error);
    EXPECT_EQ(QUELLDATEINAME, "/earlier/session.edl");
    ASSERT_NE(ANFANGTRACKZEIGER, nullptr);
    EXPECT_EQ(ANFANGTRACKZEIGER->NAME, "kept");
    EXPECT_TRUE(ui.panel2.empty());
    EXPECT_FALSE(READ_PTX(bytes));
  }
}

// The container is known by its file header or by its header chunk: a
// session with one of them damaged is still read.
TEST_F(PtxWalk, EitherSignOfTheContainerIsEnough) {
  struct Case {
    const char* name;
    uint8_t scramble, key;
    bool head, chunk;  // kept intact
    bool read;
  };
  // scramble and key choose how PtxFile scrambles the image. A case counts as read when
  // PTX_REFUSAL returns an empty text, which happens only while the file header or the header
  // chunk is intact.
  const Case cases[] = {
      {"both", 5, 0, true, true, true},
      {"file header only", 5, 7, true, false, true},
      {"header chunk only, block scramble", 5, 7, false, true, true},
      {"header chunk only, byte scramble", 2, 53, false, true, true},
      {"neither, byte scramble", 2, 53, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string img = PtxFile(version_chunk(), {.scramble = c.scramble, .key = c.key});
    // Byte 16 lies in the file header and the byte at PTX_HEADER_CHUNK in the header chunk; one
    // changed byte spoils each sign.
    if (!c.head) img[16] = 'x';
    if (!c.chunk) img[protools::PTX_HEADER_CHUNK] ^= 0x10;
    EXPECT_EQ(PTX_REFUSAL(img).empty(), c.read);
  }
}

// A session that is not there, or no file, is refused in the words of the
// other loads; the open dialog offers only what the reader reads.
TEST_F(PtxWalk, MissingSessionsAreOfflineAndTheDialogOffersWhatIsRead) {
  const std::vector<std::string> paths = {dir.file("missing.ptx"), dir.file("")};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    ui.boxes.clear();
    ui.panel0.clear();
    // Both a missing file and a path that is no file fail with the offline text and an IO error
    // number in the box, and with the bare offline text in panel0.
    EXPECT_EQ(LOAD_PTX(path), frame::Outcome::Failed);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text.rfind("file is offline: " + path + "\r\nIO-Error Nr ", 0), 0u) << ui.boxes[0].text;
    ASSERT_FALSE(ui.panel0.empty());
    EXPECT_EQ(ui.panel0.back(), "file is offline: " + path);
  }
  ui.open_files.push_back(std::vector<std::string>{dir.file("missing.ptx")});
  // An empty path opens the dialog, which is answered here with a missing file. The dialog's
  // filter must list *.ptx and not .pts.
  EXPECT_EQ(LOAD_PTX(""), frame::Outcome::Failed);
  ASSERT_EQ(ui.open_requests.size(), 1u);
  EXPECT_EQ(ui.open_requests[0].filter.find(".pts"), std::string::npos) << ui.open_requests[0].filter;
  EXPECT_NE(ui.open_requests[0].filter.find("*.ptx"), std::string::npos);
}

TEST_F(PtxWalk, UnknownFirstChunkIsLoggedAndPassedOver) {
  PtxBytes chunks;
  PtxBytes odd;
  // The unknown chunk type 0x7777 comes first; it is logged and skipped, and the version chunk
  // after it is still read without a box.
  odd.u32(7).u32(8);
  chunks.chunk(0x7777, odd);
  chunks.raw(version_chunk().bytes());
  QUELLDATEINAME = "/x/s.ptx";
  ASSERT_TRUE(READ_PTX(PtxFile(chunks, {.key = 99})));
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(EDL_VERSION, "Maker v1 9.0 Linux");
  ASSERT_GE(ui.session_log_lines.size(), 3u);
  EXPECT_EQ(ui.session_log_lines[0], "/x/s.ptx");
  // 0x7777 is 30583 in decimal, and 31 is the byte where the first chunk starts.
  EXPECT_EQ(ui.session_log_lines[1], "\t1  31\t77 77 (30583)\t0000000A");
}

TEST_F(PtxWalk, MarkThatIsNoZAsksWhereItIs) {
  PtxBytes chunks;
  // chunk_head writes a head marked Y instead of Z. The reader shows the box "wo bin ich?" and
  // goes on to read the version.
  chunks.chunk_head(0x7777, 2, 'Y');
  chunks.raw(version_chunk().bytes());
  ASSERT_TRUE(READ_PTX(PtxFile(chunks)));
  EXPECT_EQ(box_texts(), std::vector<std::string>{"wo bin ich?"});
  EXPECT_EQ(EDL_VERSION, "Maker v1 9.0 Linux");
}

TEST_F(PtxWalk, UnknownChunkWithoutFollowerForcesTheLengthAndEndsTheWalk) {
  PtxBytes chunks;
  PtxBytes odd;
  odd.u32(7);
  chunks.chunk(0x7777, odd);
  chunks.raw("garbage");
  // Without a fooder, nothing after the unknown chunk is a chunk the reader knows. It forces the
  // length, the walk ends and the read fails, logging that the session ends before its index.
  EXPECT_FALSE(READ_PTX(PtxFile(chunks, {.fooder = false})));
  EXPECT_EQ(box_texts(), std::vector<std::string>{"force Chunk length!"});
  EXPECT_TRUE(collected("PTX: session ends before its index at byte "));
}

TEST_F(PtxWalk, KnownChunkFollowedByGarbageTakesTheFileAccessError) {
  PtxBytes chunks = version_chunk();
  chunks.raw("garbage after the version");
  const std::string path = dir.write("garbage.ptx", PtxFile(chunks, {.fooder = false}));
  // Through LOAD_PTX the same kind of failure shows the file access error box and clears the
  // version and source name.
  EXPECT_EQ(LOAD_PTX(path), frame::Outcome::Failed);
  EXPECT_EQ(box_texts(), std::vector<std::string>{"upps... File access error. Check it please!"});
  // The log gets one head and one foot. The window is filled once, never says "loaded!", and is
  // enabled again at the end.
  EXPECT_EQ(ui.log_heads, 1);
  EXPECT_EQ(ui.log_foots, 1);
  // The window shows the empty session (once), not what was read under the
  // list before; the log keeps what the reading said.
  EXPECT_EQ(ui.fills, 1);
  for (const std::string& s : ui.panel2) EXPECT_NE(s, "loaded!");
  ASSERT_FALSE(ui.window_enabled.empty());
  EXPECT_TRUE(ui.window_enabled.back());
  EXPECT_TRUE(collected("PTX: session ends before its index at byte "));
  EXPECT_EQ(EDL_VERSION, "");
  EXPECT_EQ(QUELLDATEINAME, "");
}

TEST_F(PtxWalk, TheLogOfALoadHoldsItsOwnMessagesOnly) {
  // A message collected before the load must not appear in this load's log; the load's own message
  // must.
  FEHLERSAMMELN("left over from an earlier list");
  PtxBytes chunks = version_chunk();
  chunks.raw("garbage after the version");
  const std::string path = dir.write("garbage.ptx", PtxFile(chunks, {.fooder = false}));
  EXPECT_EQ(LOAD_PTX(path), frame::Outcome::Failed);
  EXPECT_EQ(ui.log_heads, 1);
  EXPECT_FALSE(collected("left over from an earlier list"));
  EXPECT_TRUE(collected("PTX: session ends before its index at byte "));
}

TEST_F(PtxWalk, TextPastItsChunkTakesTheFileAccessError) {
  PtxBytes v;
  // The text claims 1000 bytes, but only five follow in the chunk.
  v.u8(1).u32(1000).raw("short");
  PtxBytes chunks;
  chunks.chunk(0x0003, v, 4);
  chunks.raw(version_chunk().bytes());
  EXPECT_FALSE(READ_PTX(PtxFile(chunks)));
  EXPECT_TRUE(collected("PTX: text runs past its chunk"));
}

TEST_F(PtxWalk, StructuralBoxesAreShownOncePerLoad) {
  PtxBytes disks;
  // A 0x0f3d chunk counts five sub-chunks, each marked Y. The box appears only once per load,
  // while the log holds the message with the chunk's byte four times.
  disks.u32(5);
  for (int i = 0; i < 5; ++i) disks.chunk_head(0x0f3c, 2, 'Y');
  PtxBytes chunks;
  chunks.chunk(0x0f3d, disks);
  ASSERT_TRUE(READ_PTX(PtxFile(chunks)));
  EXPECT_EQ(box_texts(), std::vector<std::string>{"SUB Spurdatenliste wo bin ich?"});
  int repeats = 0;
  for (const std::string& m : LOGMESSAGES)
    if (m == "SUB Spurdatenliste wo bin ich? (chunk at byte 31)") ++repeats;
  EXPECT_EQ(repeats, 4);
}

TEST_F(PtxWalk, FooderVerdictsOnTheDisplayedLinesOnly) {
  PtxBytes chunks = version_chunk();
  std::string img = PtxFile(chunks);
  // A second entry pointing into the version chunk's payload, and a third
  // past the image; the count still says 1.
  std::string extra;
  PUT_FOODER_ENTRY(extra, {0x0003, 0, 0, {}, {{40}}});
  PUT_FOODER_ENTRY(extra, {0x0003, 0, 0, {}, {{0x7FFFFFF0u}}});
  std::size_t fooder = 0;
  // The fooder's address is read as a little-endian 32-bit value from bytes 27 to 30 of the image.
  for (int i = 3; i >= 0; --i) fooder = fooder << 8 | static_cast<uint8_t>(img[27 + i]);
  img += extra;
  // The fooder's size field, at its offset 3, is rewritten to count everything past its first 7
  // bytes, which now includes the two appended entries.
  const uint32_t size = static_cast<uint32_t>(img.size() - fooder - 7);
  for (int i = 0; i < 4; ++i) img[fooder + 3 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  ASSERT_TRUE(READ_PTX(img));
  // Three entries stand where the count says one, so a single box reports the counts. 0x7FFFFFF0
  // is 2147483632.
  EXPECT_EQ(box_texts(), std::vector<std::string>{"illegal chunk counts! (only 3 listed"});
  std::vector<std::string> shown, logged;
  for (const std::string& l : ui.log_lines)
    if (l.find("\t1 0 0   1 1\t") != std::string::npos) shown.push_back(l);
  for (const std::string& l : ui.session_log_lines)
    if (l.find("\t1 0 0   1 1\t") != std::string::npos) logged.push_back(l);
  // Window lines carry a verdict for each entry. The real chunk at 31 gets ok; the entry inside
  // the payload and the one past the image get force adress. The session log keeps the same lines
  // without verdicts.
  const std::vector<std::string> want_shown = {
      " 1    03 00\t1 0 0   1 1\t31\t04 00  ok",
      " 2    03 00\t1 0 0   1 1\t40\tread 00 00  40  force adress!",
      " 3    03 00\t1 0 0   1 1\t2147483632\tread 00 00  2147483632  force adress!",
  };
  EXPECT_EQ(shown, want_shown);
  const std::vector<std::string> want_logged = {
      " 1    03 00\t1 0 0   1 1\t31",
      " 2    03 00\t1 0 0   1 1\t40",
      " 3    03 00\t1 0 0   1 1\t2147483632",
  };
  EXPECT_EQ(logged, want_logged);
}

TEST_F(PtxWalk, MissingHeaderChunkForcesTheFooderAddress) {
  std::string img = PtxFile(version_chunk());
  // Byte 21 lies in the header chunk's sign. Changing it makes the reader force the fooder address
  // and show one box.
  img[21] = 2;  // no longer 5A 01 00
  ASSERT_TRUE(READ_PTX(img));
  EXPECT_EQ(box_texts(), std::vector<std::string>{"force Fooder adress"});
}

TEST_F(PtxWalk, HugeInstanceAndEntryCountsEndWithTheFooder) {
  PtxBytes body;
  // A hand-built 0x0002 fooder whose counts are 0xFFFFFFFF or 0xFFFF. The read still succeeds and
  // ends with the two boxes below.
  body.u32(0xFFFFFFFFu);
  body.u32(1).u16(0x0003).u32(0xFFFFFFFFu).u8(0).u32(0).u32(0xFFFFFFFFu);
  body.u8(1).u16(4).u16(0xFFFF).u32(31);
  PtxBytes chunks = version_chunk();
  chunks.chunk(0x0002, body, 2);
  ASSERT_TRUE(READ_PTX(PtxFile(chunks, {.fooder = false})));
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"force Fooder adress", "illegal chunk counts! (only 1 listed"}));
}

}  // namespace
