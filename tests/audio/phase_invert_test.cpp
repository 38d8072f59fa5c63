// Phase inversion: the negated copy against a null test and against sox's
// own negation, the extremes, the chunks of the copy, and the step on a
// session built here (names, records, messages, offline files).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/audio_steps.h"
#include "audio/phase_invert.h"
#include "audio/wav_layout.h"
#include "model/konstanten.h"
#include "session_build.h"
#include "support/collected_messages.h"
#include "support/list_check.h"
#include "support/media_tools.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

using namespace model;
using namespace audio;
using testing_support::COLLECTED_MESSAGES;
using testing_support::PARSE_WAV;
using testing_support::ReadFile;
using testing_support::RiffBuilder;
using testing_support::TempDir;

namespace {

std::string data_of(const std::string& path) { return PARSE_WAV(ReadFile(path)).get("data"); }

using PhaseInvert = testing_support::AudioSessionTest;

struct Format {
  const char* name;
  std::vector<std::string> encoding;  // sox's output options
  bool integer;                       // sox's vol -1 gives the same bytes
};

// For every sample format the copy and the original mix to digital
// silence, and the integer copies equal sox's own negation without dither.
TEST_F(PhaseInvert, CopyNullsTheOriginalAndEqualsSoxNegation) {
  const std::vector<Format> formats = {
      {"u8", {"-b", "8", "-e", "unsigned-integer"}, true},
      {"s16", {"-b", "16"}, true},
      {"s24", {"-b", "24"}, true},
      {"s32", {"-b", "32", "-e", "signed-integer"}, true},
      {"f32", {"-b", "32", "-e", "floating-point"}, false},
  };
  for (const Format& f : formats) {
    SCOPED_TRACE(f.name);
    const std::string orig = dir.file(std::string(f.name) + ".wav");
    std::vector<std::string> make{"-n", "-r", "48000", "-c", "2"};
    make.insert(make.end(), f.encoding.begin(), f.encoding.end());
    make.insert(make.end(), {orig, "synth", "0.3", "sine", "440", "sine", "1000", "vol", "0.9"});
    ASSERT_TRUE(testing_support::sox(make)) << "sox is needed";
    std::string name = dir.path() + "/";
    ASSERT_TRUE(INVERTIEREPHASE(orig, name).ok());
    EXPECT_EQ(name, dir.file(std::string(f.name) + "_Inv.wav"));

    // The null test, mixed into floats so that nothing clips or dithers.
    const std::string mixed = dir.file(std::string(f.name) + "_mix.wav");
    ASSERT_TRUE(testing_support::sox(
        {"-D", "-m", "-v", "1", orig, "-v", "1", name, "-e", "floating-point", "-b", "32", mixed}));
    const std::string m = data_of(mixed);
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m, std::string(m.size(), '\0')) << "not silent";

    if (f.integer) {
      const std::string ref = dir.file(std::string(f.name) + "_ref.wav");
      ASSERT_TRUE(testing_support::sox({"-D", orig, ref, "vol", "-1"}));
      EXPECT_EQ(data_of(name), data_of(ref));
    }
  }
}

struct Extreme {
  SampleKind kind;
  std::string in, out;
};

std::string bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s += static_cast<char>(b);
  return s;
}

std::string f32(float x) {
  std::string s(4, '\0');
  std::memcpy(s.data(), &x, 4);
  return s;
}

// Samples at the edges of each format: zero stays zero, the largest value
// becomes the most negative but one, the most negative the largest.
TEST_F(PhaseInvert, ExtremesOfEveryFormat) {
  const std::vector<Extreme> table = {
      {SampleKind::Unsigned8, bytes({0x80, 0x00, 0xFF, 0x01, 0x81}), bytes({0x80, 0xFF, 0x01, 0xFF, 0x7F})},
      {SampleKind::Signed16, bytes({0x00, 0x00, 0xFF, 0x7F, 0x00, 0x80, 0x01, 0x00, 0xFF, 0xFF}),
       bytes({0x00, 0x00, 0x01, 0x80, 0xFF, 0x7F, 0xFF, 0xFF, 0x01, 0x00})},
      {SampleKind::Signed24, bytes({0x00, 0x00, 0x00, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80, 0x01, 0x00, 0x00}),
       bytes({0x00, 0x00, 0x00, 0x01, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF})},
      {SampleKind::Signed32, bytes({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0x80}),
       bytes({0, 0, 0, 0, 0x01, 0, 0, 0x80, 0xFF, 0xFF, 0xFF, 0x7F})},
      {SampleKind::Float32, f32(1.0f) + f32(0.0f) + f32(-0.5f), f32(-1.0f) + f32(-0.0f) + f32(0.5f)},
  };
  for (const Extreme& e : table) {
    std::string b = e.in;
    INVERT_SAMPLES(b.data(), b.size(), e.kind);
    EXPECT_EQ(b, e.out) << static_cast<int>(e.kind);
  }
}

// The copy keeps the chunks in their order, odd sizes padded, but not the
// UMID; its RIFF size is its own length minus 8.
TEST_F(PhaseInvert, CopyKeepsTheChunksButTheUmid) {
  const std::string ixml = "<BWFXML>odd</BWFXML>!";  // odd length
  const std::string src = dir.write(
      "chunks.wav", RiffBuilder()
                        .chunk("fmt ", testing_support::fmt_body(1, 1, 48000, 16))
                        .chunk("bext", std::string(602, 'b'))
                        .chunk("umid", std::string(64, 'u'))
                        .chunk("iXML", ixml)
                        .chunk("data", bytes({0x01, 0x00, 0xFF, 0x7F}))
                        .chunk("LIST", "abc")
                        .bytes());
  std::string name = dir.path() + "/";
  ASSERT_TRUE(INVERTIEREPHASE(src, name).ok());
  const auto w = PARSE_WAV(ReadFile(name));
  EXPECT_EQ(w.ids(), (std::vector<std::string>{"fmt ", "bext", "iXML", "data", "LIST"}));
  EXPECT_EQ(w.get("iXML"), ixml);
  EXPECT_EQ(w.get("bext"), std::string(602, 'b'));
  EXPECT_EQ(w.get("data"), bytes({0xFF, 0xFF, 0x01, 0x80}));
  EXPECT_EQ(w.get("LIST"), "abc");
}

// Files the copy cannot be made of: nothing is written, and the result
// says why.
TEST_F(PhaseInvert, RefusedSourcesWriteNothing) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"adpcm", RiffBuilder().chunk("fmt ", testing_support::fmt_body(2, 1, 48000, 4)).chunk("data", "abcd").bytes(),
       "samples of format 2 in 4 bits cannot be inverted"},
      {"nofmt", RiffBuilder().chunk("data", "abcd").bytes(), "no fmt chunk"},
      {"short", RiffBuilder().chunk("fmt ", testing_support::fmt_body(1, 1, 48000, 16)).lying_chunk("data", 400, "ab").bytes(),
       "a chunk runs past the end of the file"},
      {"aiff", RiffBuilder("FORM", "AIFF").chunk("COMM", testing_support::comm_body(1, 1, 16, 48000)).bytes(),
       "no RIFF WAVE file"},
  };
  for (const Case& c : cases) {
    TempDir out;
    const std::string src = dir.write(std::string(c.name) + ".wav", c.bytes);
    std::string name = out.path() + "/";
    EXPECT_EQ(INVERTIEREPHASE(src, name).reason, c.reason) << c.name;
    EXPECT_TRUE(testing_support::FilesIn(out.path()).empty()) << c.name;
  }
}

// Two flagged clips on one file: two copies, the second under the next
// free name; each clip plays its own registered copy.
TEST_F(PhaseInvert, StepGivesEveryFlaggedClipItsOwnCopy) {
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "16", dir.file("dlg.wav"), "synth", "0.2", "sine", "300", "vol", "0.5"}));
  const TRACKZEIGER t = testing_support::MAKE_TRACK("Dlg");
  const AUDIOZEIGER f = testing_support::MAKE_FILE(dir.file("dlg.wav"));
  const EVENTZEIGER a = testing_support::MAKE_CLIP(t, f, 0, 1000, 0, "A");
  const EVENTZEIGER b = testing_support::MAKE_CLIP(t, f, 2000, 1000, 500, "B");
  const EVENTZEIGER plain = testing_support::MAKE_CLIP(t, f, 4000, 1000, 0, "C");
  a->PHASEINVERT = b->PHASEINVERT = 1;
  PHASENINVERTED = 2;
  const std::string P = dir.file("proj");
  CLIPSPHASEINVERTING(P, dir.file("out.adl"));
  EXPECT_EQ(testing_support::FilesIn(P + "/Audio Files"), (std::vector<std::string>{"dlg_Inv#1.wav", "dlg_Inv.wav"}));
  EXPECT_EQ(a->PFAD, P + "/Audio Files/dlg_Inv.wav");
  EXPECT_EQ(b->PFAD, P + "/Audio Files/dlg_Inv#1.wav");
  EXPECT_EQ(a->NAME, "A_PhaseInv");
  EXPECT_EQ(b->NAME, "B_PhaseInv");
  EXPECT_EQ(a->PHASEINVERT, 0);
  EXPECT_EQ(b->PHASEINVERT, 0);
  EXPECT_EQ(plain->PFAD, dir.file("dlg.wav"));
  EXPECT_EQ(plain->NAME, "C");
  for (const EVENTZEIGER c : {a, b}) {
    const AUDIOZEIGER r = FIND_FILE(ANFANG_DATEI_ZEIGER, std::string(), c->DATEIID, std::string());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->PFAD, c->PFAD);
    EXPECT_EQ(r->OFFLINE, 0);
  }
  EXPECT_NE(a->DATEIID, b->DATEIID);
  EXPECT_NE(a->DATEIID, f->ID);
  EXPECT_EQ(SAVEDAUDIODATEIEN, 2);
  EXPECT_EQ(COLLECTED_MESSAGES(), (std::vector<std::string>{"Checked! File phase inverted: " + dir.file("dlg.wav"),
                                                            "Checked! File phase inverted: " + dir.file("dlg.wav")}));
  EXPECT_TRUE(testing_support::ListIntact(ANFANG_DATEI_ZEIGER, 3));
}

// Picture and sound files are numbered apart: a camera file registered for
// its picture before the sound file has the sound file's number. The
// flagged sound clip gets a copy of its own sound file, never of the
// picture file of the same number.
TEST_F(PhaseInvert, StepCopiesTheSoundFileOfTheClipsNumberNotThePictureFile) {
  ASSERT_TRUE(testing_support::sox({"-n", "-r", "48000", "-b", "16", dir.file("dlg.wav"), "synth", "0.2", "sine", "300"}));
  ASSERT_TRUE(testing_support::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=32x24:rate=25:duration=1", "-f", "lavfi", "-i",
                                       "sine=frequency=1000:sample_rate=48000:duration=1", "-c:v", "mpeg4", "-c:a",
                                       "pcm_s16le", "-shortest", dir.file("cam_b.mov")}));
  std::string picture = dir.file("cam_b.mov");
  int64_t id = 0;
  uint8_t mc = 0;
  int64_t so = 0;
  PROOF_EXIST(ANFANG_DATEI_ZEIGER, picture, id, mc, so, 0, 0, "VIDEO", 0);
  std::string sound = dir.file("dlg.wav");
  int64_t sound_id = 0;
  PROOF_EXIST(ANFANG_DATEI_ZEIGER, sound, sound_id, mc, so, 0, 0, "AUDIO", 0);
  const AUDIOZEIGER f = ANFANG_DATEI_ZEIGER->NEXT;
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->PFAD, dir.file("dlg.wav"));
  ASSERT_EQ(ANFANG_DATEI_ZEIGER->TYP, "VIDEO");
  ASSERT_EQ(ANFANG_DATEI_ZEIGER->ID, f->ID) << "the picture file is to have the sound file's number";
  const TRACKZEIGER t = testing_support::MAKE_TRACK("Dlg");
  const EVENTZEIGER a = testing_support::MAKE_CLIP(t, f, 0, 1000, 0, "A");
  a->TYP = "AUDIO";
  a->PHASEINVERT = 1;
  PHASENINVERTED = 1;
  const std::string P = dir.file("proj");
  CLIPSPHASEINVERTING(P, dir.file("out.adl"));
  EXPECT_EQ(testing_support::FilesIn(P + "/Audio Files"), (std::vector<std::string>{"dlg_Inv.wav"}));
  EXPECT_EQ(a->PFAD, P + "/Audio Files/dlg_Inv.wav");
  EXPECT_EQ(COLLECTED_MESSAGES(), (std::vector<std::string>{"Checked! File phase inverted: " + dir.file("dlg.wav")}));
}

// An offline file: the message with the clip's timecode, no copy, the
// clip as it was. A file of a refused format: its own message.
TEST_F(PhaseInvert, StepLeavesClipsOfOfflineAndRefusedFiles) {
  const TRACKZEIGER t = testing_support::MAKE_TRACK("Dlg");
  const AUDIOZEIGER gone = testing_support::MAKE_FILE(dir.file("gone.wav"));
  ASSERT_NE(gone->OFFLINE, 0);
  const std::string adpcm =
      dir.write("adpcm.wav", RiffBuilder().chunk("fmt ", testing_support::fmt_body(2, 1, 48000, 4)).chunk("data", "abcd").bytes());
  const AUDIOZEIGER odd = testing_support::MAKE_FILE(adpcm);
  const EVENTZEIGER a = testing_support::MAKE_CLIP(t, gone, 48000, 1000, 0, "A");
  const EVENTZEIGER b = testing_support::MAKE_CLIP(t, odd, 96000, 1000, 0, "B");
  a->PHASEINVERT = b->PHASEINVERT = 1;
  PHASENINVERTED = 2;
  const std::string P = dir.file("proj");
  CLIPSPHASEINVERTING(P, dir.file("out.adl"));
  EXPECT_TRUE(testing_support::FilesIn(P + "/Audio Files").empty());
  EXPECT_EQ(COLLECTED_MESSAGES(),
            (std::vector<std::string>{"File is offline! File not phase inverted:" + dir.file("gone.wav") + " at 00:00:01:00",
                                      "Error! File not phase inverted:" + adpcm +
                                          ": samples of format 2 in 4 bits cannot be inverted"}));
  EXPECT_EQ(a->PFAD, dir.file("gone.wav"));
  EXPECT_EQ(a->PHASEINVERT, 1);
  EXPECT_EQ(b->NAME, "B");
  EXPECT_EQ(b->DATEIID, odd->ID);
  EXPECT_EQ(SAVEDAUDIODATEIEN, 0);
}

}  // namespace
