// The name split and the media keys of the reconform tool.
#include <gtest/gtest.h>

#include <string>

#include "model/type_deklaration.h"
#include "tools/reconform.h"

using tools::ERSTELLE_TRACKNAMEN;
using tools::MEDIA_KEYS;
using tools::ReconformOptions;
using tools::Reference;
using tools::Structure;

namespace {

// One row of the name-split table: the file name, the sign, the structure, whether a second sign
// splits again, and the take and track parts the split is expected to give.
struct SplitCase {
  const char* name;
  const char* sign;
  Structure structure;
  bool second;
  const char* take;
  const char* track;
};

// The rows pin where each structure cuts. For example, "Sc1_T3_Boom.wav" under LAST_TRACK gives
// take "Sc1_T3" and track "Boom", cut at the last sign; with the second split on, the take shrinks
// to "T3". Under FIRST_TAKE, "T3_2_x7.wav" gives track "2_x7", or "2" with the second split.
TEST(NameSplit, Table) {
  const SplitCase cases[] = {
      {"A012_03.wav", "_", Structure::FIRST_TAKE, false, "A012", "03"},
      {"A012_03.wav", "_", Structure::FIRST_TRACK, false, "03", "A012"},
      {"Boom_A012.wav", "_", Structure::LAST_TAKE, false, "A012", "Boom"},
      {"Sc1_T3_Boom.wav", "_", Structure::LAST_TRACK, false, "Sc1_T3", "Boom"},
      {"Sc1_T3_Boom.wav", "_", Structure::LAST_TRACK, true, "T3", "Boom"},
      {"T3_2_x7.wav", "_", Structure::FIRST_TAKE, true, "T3", "2"},
      {"T3_2_x7.wav", "_", Structure::FIRST_TAKE, false, "T3", "2_x7"},
      {"A012_3.wav", "_", Structure::FIRST_TAKE, false, "A012", "3"},
      {"a012_3.WAV", "_", Structure::FIRST_TAKE, false, "a012", "3"},
      // Folders and the extension go first; only the last dot counts.
      {"/Media/Day_1/A012_03.x.wav", "_", Structure::FIRST_TAKE, false, "A012", "03.x"},
      {"C:\\Rec_1\\Boom_A012.wav", "_", Structure::LAST_TAKE, false, "A012", "Boom"},
      // No sign in the name: the whole name is the first part.
      {"Dialog.wav", "_", Structure::FIRST_TAKE, false, "Dialog", ""},
      {"Dialog.wav", "_", Structure::FIRST_TRACK, false, "", "Dialog"},
      {"Dialog.wav", "_", Structure::LAST_TAKE, false, "Dialog", ""},
      {"Dialog.wav", "_", Structure::LAST_TRACK, false, "", "Dialog"},
      // An empty sign never occurs.
      {"A012_03.wav", "", Structure::FIRST_TAKE, false, "A012_03", ""},
      // Only the first character of a longer sign splits.
      {"A012-03_x.wav", "_-", Structure::FIRST_TAKE, false, "A012-03", "x"},
      {"A012-03_x.wav", "-_", Structure::FIRST_TAKE, true, "A012", "03_x"},
      // A sign at the very end or start.
      {"A012_.wav", "_", Structure::FIRST_TAKE, true, "A012", ""},
      {"_03.wav", "_", Structure::FIRST_TAKE, false, "", "03"},
  };
  for (const SplitCase& c : cases) {
    // Both outputs start as "old", so every row also proves that the split overwrites them, even
    // with an empty part.
    std::string track = "old", take = "old";
    ERSTELLE_TRACKNAMEN(c.name, c.sign, c.structure, c.second, track, take);
    // The sign is streamed with the name because several rows share a name and differ only in the
    // sign.
    EXPECT_EQ(take, c.take) << c.name << " sign " << c.sign;
    EXPECT_EQ(track, c.track) << c.name << " sign " << c.sign;
  }
}

// With Structure::NONE the expected keys are the ones passed in, untouched.
TEST(NameSplit, NoStructureLeavesTheKeys) {
  std::string track = "t", take = "k";
  ERSTELLE_TRACKNAMEN("A012_03.wav", "_", Structure::NONE, false, track, take);
  EXPECT_EQ(track, "t");
  EXPECT_EQ(take, "k");
}

// One row of the media-key table: the reference, structure, signs and channel-name flag set in the
// options; the file's path, tape, tag and channel count; and the take and track keys expected in
// its meta.
struct KeyCase {
  const char* what;
  Reference media;
  Structure structure;
  const char* signs;
  bool channel_names;
  const char* path;
  const char* tape;
  const char* tag;
  int channels;
  const char* take;
  const char* track;
};

// The rows cover each reference and the fallbacks. A stereo or unreadable (zero-channel) file is
// expected to get track key "0" unless channel names are on. A tape without a track part makes the
// path be split instead. The second sign character is tried when the first does not split.
TEST(MediaKeys, Table) {
  const KeyCase cases[] = {
      {"file name", Reference::FILENAME, Structure::FIRST_TAKE, "_-", false, "/m/A012_03.wav", "", "", 1, "A012", "03"},
      {"tag", Reference::BWF_TAG, Structure::FIRST_TAKE, "_-", false, "/m/x.wav", "", "SC12_T3", 1, "SC12", "T3"},
      {"tape with a track", Reference::BWF_TAPE, Structure::FIRST_TAKE, "_-", false, "/m/x.wav", "T7_Boom", "", 1,
       "T7", "Boom"},
      // The tape alone gives no track key: the path is split instead, and
      // sets the take key too.
      {"tape, retry on the path", Reference::BWF_TAPE, Structure::FIRST_TAKE, "_-", false, "/m/A012_03.WAV", "T7",
       "", 1, "A012", "03"},
      {"stereo", Reference::FILENAME, Structure::FIRST_TAKE, "_-", false, "/m/A012_MS.wav", "", "", 2, "A012", "0"},
      {"unreadable", Reference::FILENAME, Structure::FIRST_TAKE, "_-", false, "/m/A012_03.wav", "", "", 0, "A012",
       "0"},
      {"channel names", Reference::FILENAME, Structure::FIRST_TAKE, "_-", true, "/m/A012_MS.wav", "", "", 2, "A012",
       "Mid~Side~"},
      // Retries: the second sign character splits the path.
      {"second sign", Reference::FILENAME, Structure::FIRST_TAKE, "_-", false, "/m/Boom-A012.wav", "", "", 1, "Boom",
       "A012"},
      {"one-character sign", Reference::FILENAME, Structure::FIRST_TAKE, "_", false, "/m/Boom-A012.wav", "", "", 1,
       "Boom-A012", "0"},
      {"empty sign", Reference::FILENAME, Structure::FIRST_TAKE, "", false, "/m/Boom_A012.wav", "", "", 1,
       "Boom_A012", "0"},
      {"last track", Reference::FILENAME, Structure::LAST_TRACK, "_-", false, "/m/Sc1_T3_Boom.wav", "", "", 1,
       "Sc1_T3", "Boom"},
  };
  for (const KeyCase& c : cases) {
    ReconformOptions o;
    o.MEDIA_RCN = c.media;
    o.MEDIA_STRUCTURE = c.structure;
    o.SPLITSIGN_MEDIA = c.signs;
    o.RECON_UseBWFChannelName = c.channel_names;
    // Each row uses a fresh record, so no key from an earlier row can leak into this one.
    model::audioliste a;
    a.PFAD = c.path;
    a.set_meta().TAPE = c.tape;
    a.set_meta().TAG = c.tag;
    // The row's int is narrowed to the record's uint8_t channel count; the rows use only 0, 1 and
    // 2.
    a.CHANNELS = static_cast<uint8_t>(c.channels);
    // Every row carries the same channel names, so only RECON_UseBWFChannelName decides whether
    // "Mid~Side~" becomes the track key; only the "channel names" row expects it.
    a.set_meta().TRACKNAMES = "Mid~Side~";
    MEDIA_KEYS(a, o);
    EXPECT_EQ(a.meta().ORIGTAKE, c.take) << c.what;
    EXPECT_EQ(a.meta().ORIGTRACK, c.track) << c.what;
  }
}

// With the timecode reference the take key is built from the stamp and the length, and the track
// key still comes from splitting the file's own name.
TEST(MediaKeys, TimecodeKeepsTheTimeKeyAndSplitsTheOwnName) {
  ReconformOptions o;
  o.MEDIA_RCN = Reference::TC;
  o.MEDIA_STRUCTURE = Structure::LAST_TRACK;
  o.SPLITSIGN_MEDIA = "_";
  model::audioliste a;
  a.PFAD = "/m/Sc1_T3_Boom.wav";
  a.CHANNELS = 1;
  a.TIMESTAMP = 480;
  a.LENGTH = 96;
  MEDIA_KEYS(a, o);
  // The expected key is the stamp 480 followed by the length 96 as text, "48096", not their sum
  // 576.
  EXPECT_EQ(a.meta().ORIGTAKE, "48096");
  EXPECT_EQ(a.meta().ORIGTRACK, "Boom");
  // A second file does not inherit the first one's track key.
  model::audioliste b;
  b.PFAD = "/m/Plain.wav";
  b.CHANNELS = 1;
  b.TIMESTAMP = 1;
  b.LENGTH = 2;
  MEDIA_KEYS(b, o);
  // The same pattern gives stamp 1 and length 2 the key "12".
  EXPECT_EQ(b.meta().ORIGTAKE, "12");
  EXPECT_EQ(b.meta().ORIGTRACK, "Plain");
  // The same record is keyed again as stereo; its track key falls back to "0", as in the stereo
  // row of the table.
  b.CHANNELS = 2;
  MEDIA_KEYS(b, o);
  EXPECT_EQ(b.meta().ORIGTRACK, "0");
}

}  // namespace
