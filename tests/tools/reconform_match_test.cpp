// The reconform matching: time, key, EDL timecode and take tests, the
// grouping into takes and the names table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/konstanten.h"
#include "reconform_fixture.h"
#include "tools/reconform.h"

using namespace model;
using testing_support::ReconformTest;
using tools::Reference;
using tools::Structure;

namespace {

// Builds a one-clip EDL track, opens it as a tape, adds candidates and runs the search on that
// tape with the fixture's options.
class Match : public ReconformTest {
 protected:
  // One checked track with one clip of a file named name, used over
  // [in, out], stamped ts; the tape of that file.
  BANDZEIGER tape_of(const std::string& name, int64_t ts, int64_t in, int64_t out, const std::string& tape = "",
                     const std::string& tag = "") {
    TRACKZEIGER t = track("Dialog");
    // The clip plays from 0 for out - in samples and reads the source from in, so the file's used
    // range is [in, out] with the given stamp, tape and tag.
    clip(t, file("/edl/" + name, ts, 0, in, out, tape, tag), 0, out - in, in);
    // Opening on the single track builds the tape list; the first tape is the one this clip's file
    // yields.
    tools::RECONFORM_OPEN({t});
    return ANFANG_BAND_ZEIGER;
  }
  int32_t match(BANDZEIGER b) {
    // The options are applied again before each search, so changes made to o after SetUp count.
    tools::FOLLOW_BOXES(o);
    tools::SUCHESOURCEFILESINRECONFORMFILES(b, o);
    return b->FOUNDFILES;
  }
  void tape_keys() {
    o.EDL_RCN = Reference::BWF_TAPE;
    o.MEDIA_RCN = Reference::BWF_TAPE;
  }
};

// A candidate matches when its [ts, ts + len) overlaps the tape's range. Timecode rows use the
// used range 1000..2000 as a time of day, so 900 + 100 ends at 1000 and misses, while 900 + 101
// touches 1000 and matches. Absolute rows add the stamp: 3,600,000..3,648,000, so 3,647,999
// matches and 3,648,000 does not.
TEST_F(Match, TimeTestTable) {
  struct Case {
    bool tc;
    int64_t ts, len;
    bool matches;
  };
  const Case cases[] = {
      // Timecode: the tape's used range 1000..2000 is a time of day.
      {true, 1500, 10, true},
      {true, 2000, 10, false},
      {true, 900, 100, false},
      {true, 900, 101, true},
      {true, 1999, 1, true},
      // Absolute: the range counts from the tape's stamp 3,600,000.
      {false, 3600000 + 47999, 10, true},
      {false, 3600000 + 48000, 10, false},
      {false, 3600000 - 10, 10, false},
      {false, 3600000 - 10, 11, true},
  };
  for (const Case& c : cases) {
    // Every row needs an empty session and a fresh tape, so the fixture's SetUp and TearDown run
    // again around each row. o keeps its fields between rows, which is why tape_keys and RECON_TC
    // are set anew each time.
    SetUp();
    tape_keys();
    o.RECON_TC = c.tc;
    // Both branches end up with the same kind of tape. The timecode one has stamp 0 and is used
    // 1000..2000; the absolute one has stamp 3,600,000 and is used over one second at 48 kHz.
    BANDZEIGER b = c.tc ? tape_of("A.wav", 0, 1000, 2000, "T7") : tape_of("A.wav", 3600000, 0, 48000, "T7");
    cand("/m/x.wav", c.ts, c.len, "1", "x", "T7");
    EXPECT_EQ(match(b), c.matches ? 1 : 0) << c.ts << "+" << c.len << (c.tc ? " TC" : " ABS");
    TearDown();
  }
}

// Each row pairs an EDL reference with a media reference and gives one candidate, keyed by track
// "3" and the row's take. The candidate is expected to match the tape built from A012_3.wav or
// not. Names, tapes and tags are compared regardless of case. The file-name rows also need the
// take parts to agree.
TEST_F(Match, EdlAgainstMediaDecisionTable) {
  struct Case {
    const char* what;
    Reference edl, media;
    // The candidate: path, tape, tag, take key, stamp.
    const char* path;
    const char* tape;
    const char* tag;
    const char* take;
    int64_t ts;
    bool ignore_names;
    bool matches;
  };
  // The tape: file A012_3.wav, tape T7, tag SC12, stamp 1000, used 1000..2000.
  const Case cases[] = {
      {"names equal, case aside", Reference::FILENAME, Reference::FILENAME, "/m/a012_3.WAV", "", "", "a012", 1000,
       false, true},
      {"names differ", Reference::FILENAME, Reference::FILENAME, "/m/A012_4.wav", "", "", "A012", 1000, false, false},
      {"names equal, takes differ", Reference::FILENAME, Reference::FILENAME, "/m/A012_3.wav", "", "", "B1", 1000,
       false, false},
      {"name = media tape", Reference::FILENAME, Reference::BWF_TAPE, "/m/x.wav", "A012_3.wav", "", "other", 1000,
       false, true},
      {"name != media tape", Reference::FILENAME, Reference::BWF_TAPE, "/m/x.wav", "T7", "", "A012", 1000, false,
       false},
      {"name = media tag, takes equal", Reference::FILENAME, Reference::BWF_TAG, "/m/x.wav", "", "a012_3.wav", "A012",
       1000, false, true},
      {"name = media tag, takes differ", Reference::FILENAME, Reference::BWF_TAG, "/m/x.wav", "", "A012_3.wav", "B",
       1000, false, false},
      // A timecode reference has no key: time alone decides.
      {"name against media timecode", Reference::FILENAME, Reference::TC, "/m/x.wav", "", "", "100048000", 1000,
       false, true},
      {"tape = media file name with extension", Reference::BWF_TAPE, Reference::FILENAME, "/m/t7", "", "", "", 1000,
       false, true},
      {"tape != media file name", Reference::BWF_TAPE, Reference::FILENAME, "/m/T7.wav", "", "", "", 1000, false,
       false},
      {"tape = media tape", Reference::BWF_TAPE, Reference::BWF_TAPE, "/m/x.wav", "t7", "", "", 1000, false, true},
      {"tag = media tag", Reference::BWF_TAG, Reference::BWF_TAG, "/m/x.wav", "", "sc12", "", 1000, false, true},
      {"tag != media tag", Reference::BWF_TAG, Reference::BWF_TAG, "/m/x.wav", "", "SC13", "", 1000, false, false},
      {"timecode, same stamp", Reference::TC, Reference::FILENAME, "/m/x.wav", "", "", "", 1000, false, true},
      {"timecode, range inside", Reference::TC, Reference::BWF_TAPE, "/m/x.wav", "", "", "", 900, false, true},
      {"timecode, range not inside", Reference::TC, Reference::FILENAME, "/m/x.wav", "", "", "", 2500, false, false},
      {"timecode, ignored", Reference::TC, Reference::FILENAME, "/m/x.wav", "", "", "", 2500, true, true},
      {"timecode both sides", Reference::TC, Reference::TC, "/m/x.wav", "", "", "", 900, false, true},
  };
  for (const Case& c : cases) {
    SetUp();
    o.EDL_RCN = c.edl;
    o.MEDIA_RCN = c.media;
    o.SPLITSIGN_EDL = "_";
    o.EDL_STRUCTURE = Structure::FIRST_TAKE;
    o.IgnoreFileNamesInEDL = c.ignore_names;
    // The media file is 100000 long; with timecode on the EDL side the
    // range is absolute, 2000..3000.
    BANDZEIGER b = tape_of("A012_3.wav", 1000, 1000, 2000, "T7", "SC12");
    // Timecode reading is turned off only when the EDL side itself references by timecode; this
    // makes the tape's range its stamp plus the used range.
    o.RECON_TC = c.edl != Reference::TC;
    // The candidate is 100000 long, so its length covers the tape's range in every row; in the
    // timecode-EDL rows, stamps 900 and 1000 are expected to match and 2500 is not, unless
    // IgnoreFileNamesInEDL is set.
    cand(c.path, c.ts, 100000, "3", c.take, c.tape, c.tag);
    EXPECT_EQ(match(b), c.matches ? 1 : 0) << c.what;
    TearDown();
  }
}

// Files of the tape with equal stamps group into one take. The 1001 file starts a second take, and
// the T8 file is rejected. That gives 2 takes, at most 2 tracks per take and 3 found files. The
// first take spans the stamp 1000 to 1000 + 500.
TEST_F(Match, MonoFilesOfOneRecordingFormOneTake) {
  tape_keys();
  BANDZEIGER b = tape_of("A.wav", 0, 1000, 2000, "T7");
  cand("/m/1.wav", 1000, 500, "Boom", "x", "T7");
  cand("/m/2.wav", 1000, 500, "Lav", "x", "T7");
  cand("/m/3.wav", 1001, 500, "Mix", "x", "T7");
  cand("/m/4.wav", 1000, 500, "Boom", "x", "T8");  // another tape
  match(b);
  EXPECT_EQ(take_files(b), (std::vector<std::vector<std::string>>{{"/m/1.wav", "/m/2.wav"}, {"/m/3.wav"}}));
  EXPECT_EQ(b->RIGHTTAKES, 2);
  EXPECT_EQ(b->MAXTRACKS, 2);
  EXPECT_EQ(b->FOUNDFILES, 3);
  EXPECT_EQ(b->TAKES->NAME, "x");
  EXPECT_EQ(b->TAKES->TRACKS, 2);
  EXPECT_EQ(b->TAKES->RECIN, 1000);
  EXPECT_EQ(b->TAKES->RECOUT, 1500);
  // The take files are copies: own links, no ids, the candidate's path.
  AUDIOZEIGER f = b->TAKES->FILES;
  // The take's files are separate records, not the candidate list, with no id and no links of
  // their own.
  EXPECT_NE(f, ANF_RECONF_ZEIGER);
  EXPECT_EQ(f->ID, 0);
  EXPECT_EQ(f->PREV, nullptr);
  EXPECT_EQ(f->LAST, nullptr);
  EXPECT_EQ(f->meta().ORIGTRACK, "Boom");

  // The search is rerun on the same tape. Either PossibleTakes or RCN_IGNORE_TC lets the 1001 file
  // join the first take. The take list is rebuilt, not appended to, and it now ends at 1001 + 500
  // = 1501 with 3 tracks.
  for (bool possible : {true, false}) {
    o.PossibleTakes = possible;
    o.RCN_IGNORE_TC = !possible;
    match(b);
    EXPECT_EQ(take_files(b), (std::vector<std::vector<std::string>>{{"/m/1.wav", "/m/2.wav", "/m/3.wav"}}));
    EXPECT_EQ(b->TAKES->RECIN, 1000);
    EXPECT_EQ(b->TAKES->RECOUT, 1501);
    EXPECT_EQ(b->MAXTRACKS, 3);
  }
}

// Tags match regardless of case, so "sc12" joins too. In tag mode the take's files are expected to
// be renumbered "1", "2", "3", while the names table keeps the candidates' own keys, each name
// once.
TEST_F(Match, TagModeNumbersTheFilesOfATake) {
  o.EDL_RCN = Reference::BWF_TAG;
  o.MEDIA_RCN = Reference::BWF_TAG;
  BANDZEIGER b = tape_of("A.wav", 0, 1000, 2000, "", "SC12");
  cand("/m/1.wav", 1000, 500, "Boom", "x", "", "SC12");
  cand("/m/2.wav", 1000, 500, "Boom", "x", "", "sc12");
  cand("/m/3.wav", 1000, 500, "Lav", "x", "", "SC12");
  match(b);
  ASSERT_EQ(b->RIGHTTAKES, 1);
  std::vector<std::string> keys;
  for (AUDIOZEIGER f = b->TAKES->FILES; f != nullptr; f = f->NEXT) keys.push_back(f->meta().ORIGTRACK);
  EXPECT_EQ(keys, (std::vector<std::string>{"1", "2", "3"}));
  // The names table collects the candidates' own keys.
  EXPECT_EQ(RECONFORMTRACKNAMEN[0], "Boom");
  EXPECT_EQ(RECONFORMTRACKNAMEN[1], "Lav");
  EXPECT_EQ(RECONFORMTRACKNAMEN[2], "");
}

// Repeats of a key get "#1", "#2" and so on in file order. A later file really keyed "Boom#1"
// finds that key taken and is numbered from its own base to "Boom#1#1".
TEST_F(Match, RepeatedTrackKeysAreNumbered) {
  tape_keys();
  BANDZEIGER b = tape_of("A.wav", 0, 1000, 2000, "T7");
  for (int i = 0; i < 4; ++i) cand("/m/" + std::to_string(i) + ".wav", 1000, 500, "Boom", "x", "T7");
  cand("/m/b1.wav", 1000, 500, "Boom#1", "x", "T7");
  match(b);
  std::vector<std::string> keys;
  for (AUDIOZEIGER f = b->TAKES->FILES; f != nullptr; f = f->NEXT) keys.push_back(f->meta().ORIGTRACK);
  // A real "Boom#1" that comes later is numbered on from its own base.
  EXPECT_EQ(keys, (std::vector<std::string>{"Boom", "Boom#1", "Boom#2", "Boom#3", "Boom#1#1"}));
}

// With channel names on, the file's TRACKNAMES text replaces its track key "1" verbatim, trailing
// "~" included.
TEST_F(Match, ChannelNamesAsTrackKeys) {
  tape_keys();
  o.RECON_UseBWFChannelName = true;
  BANDZEIGER b = tape_of("A.wav", 0, 1000, 2000, "T7");
  AUDIOZEIGER a = cand("/m/1.wav", 1000, 500, "1", "x", "T7");
  a->set_meta().TRACKNAMES = "Boom~";
  match(b);
  EXPECT_EQ(b->TAKES->FILES->meta().ORIGTRACK, "Boom~");
}

// The EDL file's name serves as the tape. With RECON_ReplaceFiles only the candidates keyed "Boom"
// and "boom" are expected to stay, each in a take of its own, so no take holds more than one
// track; "Lav" is dropped.
TEST_F(Match, ReplaceFilesMakesATakeOfEachFileOfTheEdlTrack) {
  o.EDL_RCN = Reference::FILENAME;
  o.MEDIA_RCN = Reference::BWF_TAPE;
  o.SPLITSIGN_EDL = "_";
  o.RECON_ReplaceFiles = true;
  BANDZEIGER b = tape_of("T7_Boom.wav", 0, 1000, 2000);
  cand("/m/1.wav", 1000, 500, "Boom", "x", "T7_Boom.wav");
  cand("/m/2.wav", 1000, 500, "Lav", "x", "T7_Boom.wav");
  cand("/m/3.wav", 1000, 500, "boom", "x", "T7_Boom.wav");
  match(b);
  EXPECT_EQ(take_files(b), (std::vector<std::vector<std::string>>{{"/m/1.wav"}, {"/m/3.wav"}}));
  EXPECT_EQ(b->RIGHTTAKES, 2);
  EXPECT_EQ(b->MAXTRACKS, 1);
}

// Two tapes from one track: T7 gives Boom and Lav, T8 gives Lav and Plant. The names table lists
// each name once, in first-seen order, and the found-track count is 3. A second match adds
// nothing, and reopening clears both the table and the count.
TEST_F(Match, NamesTableOverSeveralTapesAndOpenings) {
  tape_keys();
  TRACKZEIGER t = track("Dialog");
  clip(t, file("/edl/A.wav", 0, 0, 1000, 2000, "T7"), 0, 1000, 1000);
  clip(t, file("/edl/B.wav", 0, 0, 5000, 6000, "T8"), 1000, 1000, 5000);
  tools::RECONFORM_OPEN({t});
  cand("/m/1.wav", 1000, 500, "Boom", "x", "T7");
  cand("/m/2.wav", 1000, 500, "Lav", "x", "T7");
  cand("/m/3.wav", 5000, 500, "Lav", "y", "T8");
  cand("/m/4.wav", 5000, 500, "Plant", "y", "T8");
  EXPECT_TRUE(tools::RECONFORM_MATCH_TAPES("/m", {true, true}, o));
  EXPECT_EQ(RECONFORMTRACKNAMEN[0], "Boom");
  EXPECT_EQ(RECONFORMTRACKNAMEN[1], "Lav");
  EXPECT_EQ(RECONFORMTRACKNAMEN[2], "Plant");
  EXPECT_EQ(RECONFORMTRACKNAMEN[3], "");
  EXPECT_EQ(RECONALLFOUNDTRACKS, 3);
  // Matching again adds no name twice.
  tools::RECONFORM_MATCH_TAPES("/m", {true, true}, o);
  EXPECT_EQ(RECONALLFOUNDTRACKS, 3);
  EXPECT_EQ(RECONFORMTRACKNAMEN[3], "");

  tools::RECONFORM_OPEN({t});
  EXPECT_EQ(RECONFORMTRACKNAMEN[0], "");
  EXPECT_EQ(RECONALLFOUNDTRACKS, 0);
}

// Matching T7 alone numbers its three Boom files into three tracks but stores one name. Matching
// T8 alone afterwards adds Plant, and the count stays at 3 instead of dropping to Plant's single
// track.
TEST_F(Match, TrackCountAboveTheNamesStoresEachNameOnce) {
  tape_keys();
  TRACKZEIGER t = track("Dialog");
  clip(t, file("/edl/A.wav", 0, 0, 1000, 2000, "T7"), 0, 1000, 1000);
  clip(t, file("/edl/B.wav", 0, 0, 5000, 6000, "T8"), 1000, 1000, 5000);
  tools::RECONFORM_OPEN({t});
  for (int i = 0; i < 3; ++i) cand("/m/" + std::to_string(i) + ".wav", 1000, 500, "Boom", "x", "T7");
  cand("/m/p.wav", 5000, 500, "Plant", "y", "T8");
  // Only the first tape first: three files of one name raise the count.
  EXPECT_TRUE(tools::RECONFORM_MATCH_TAPES("/m", {true, false}, o));
  EXPECT_EQ(RECONALLFOUNDTRACKS, 3);
  EXPECT_EQ(tools::RECONFORM_NAME_COUNT(), 1);
  tools::RECONFORM_MATCH_TAPES("/m", {false, true}, o);
  EXPECT_EQ(RECONFORMTRACKNAMEN[1], "Plant");
  EXPECT_EQ(RECONFORMTRACKNAMEN[2], "");
  EXPECT_EQ(tools::RECONFORM_NAME_COUNT(), 2);
  EXPECT_EQ(RECONALLFOUNDTRACKS, 3);
}

// Each of the 300 candidates has its own stamp 1000 + i, one sample long, so each forms its own
// take. The names table holds only the first 255 keys, k0..k254, and leaves slot 255 empty.
TEST_F(Match, AtMost255Names) {
  tape_keys();
  BANDZEIGER b = tape_of("A.wav", 0, 1000, 2000, "T7");
  for (int i = 0; i < 300; ++i) cand("/m/" + std::to_string(i) + ".wav", 1000 + i, 1, "k" + std::to_string(i), "x", "T7");
  match(b);
  EXPECT_EQ(tools::RECONFORM_NAME_COUNT(), 255);
  EXPECT_EQ(RECONFORMTRACKNAMEN[254], "k254");
  EXPECT_EQ(RECONFORMTRACKNAMEN[255], "");
  EXPECT_EQ(b->RIGHTTAKES, 300);
}

// The only candidate is on tape T9, so the selected tape T7 finds nothing. The call returns false
// and the status line reports it.
TEST_F(Match, NothingMatchedTellsIt) {
  tape_keys();
  tape_of("A.wav", 0, 1000, 2000, "T7");
  cand("/m/1.wav", 1000, 500, "Boom", "x", "T9");
  EXPECT_FALSE(tools::RECONFORM_MATCH_TAPES("/m", {true}, o));
  EXPECT_EQ(ui.tool_status_lines.back(), "No matched files found!");
  // Unselected tapes are left alone unless every tape is to be matched.
  EXPECT_FALSE(tools::RECONFORM_MATCH_TAPES("/m", {false}, o));
  // After both calls the tape's FOUNDPATH reads "/m".
  EXPECT_EQ(ANFANG_BAND_ZEIGER->FOUNDPATH, "/m");
}

}  // namespace
