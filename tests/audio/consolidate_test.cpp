// Fade consolidation on counter-signal files (every sample holds its frame
// index and a tag of its file), so that any range error is an exact
// mismatch: the merged ranges, the clips and the track's list afterwards,
// the envelope point, the "_Res" neighbour, and every refusal leaving the
// clips and the folder as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/audio_steps.h"
#include "audio/audio_io.h"
#include "audio/consolidate.h"
#include "audio/wav_layout.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/save_ledger.h"
#include "session_build.h"
#include "support/collected_messages.h"
#include "support/file_size_limit.h"
#include "support/list_check.h"
#include "support/media_tools.h"
#include "support/recording_steps.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

using namespace model;
using namespace audio;
using testing_support::COLLECTED_MESSAGES;
using testing_support::ListIntact;
using testing_support::MAKE_CLIP;
using testing_support::MAKE_FILE;
using testing_support::MAKE_TRACK;
using testing_support::PARSE_WAV;
using testing_support::ReadFile;
using testing_support::RiffBuilder;
using testing_support::TempDir;

namespace {

constexpr int kFrames = 96000;

using testing_support::append;
using testing_support::counter_wav;
using testing_support::samples24;

class Consolidate : public testing_support::AudioSessionTest {
 public:
  void SetUp() override {
    AudioSessionTest::SetUp();
    PROJECT_BITRATE = 24;
    OVERLOADEDFADES = 1;
    track = MAKE_TRACK("Dlg");
  }
  void TearDown() override {
    AudioSessionTest::TearDown();
    PROJECT_BITRATE = 24;
    OVERLOADEDFADES = 0;
  }
  AUDIOZEIGER file(const std::string& name, int tag, int frames = kFrames, int bits = 24, int channels = 1) {
    return MAKE_FILE(dir.write(name, counter_wav(tag, frames, bits, channels)));
  }
  std::string written(const std::string& name) { return P() + "/Audio Files/" + name; }
  void run() { XML_CLIPSCONSOLIDATE(P(), dir.file("out.adl")); }
  TRACKZEIGER track = nullptr;
};

// A clip of 48000 samples with a fade-in of 48000 followed without a gap
// by a clip of 48000: one file with the first file up to the clip's source
// out and the second from its source in to its end (checked against a
// reference that sox cuts and joins); the clip plays it.
TEST_F(Consolidate, FadeInSwallowsTheNextClip) {
  const AUDIOZEIGER a = file("A.wav", 1);
  const AUDIOZEIGER b = file("B.wav", 2);
  const EVENTZEIGER c = MAKE_CLIP(track, a, 0, 48000, 1000, "One");
  c->FADEIN = 48000;
  const EVENTZEIGER d = MAKE_CLIP(track, b, 48000, 48000, 5000, "Two");
  d->FADEOUT = 300;
  run();

  EXPECT_EQ(testing_support::FilesIn(P() + "/Audio Files"), (std::vector<std::string>{"A_Con.wav"}));
  const std::string out = written("A_Con.wav");
  std::vector<int32_t> expected;
  append(expected, 1, 0, 49000);
  append(expected, 2, 5000, kFrames);
  const auto w = PARSE_WAV(ReadFile(out));
  EXPECT_TRUE(samples24(w.get("data")) == expected);
  EXPECT_EQ(w.ids(), (std::vector<std::string>{"fmt ", "data"}));

  // The same by sox.
  ASSERT_TRUE(testing_support::sox({a->PFAD, dir.file("a_part.wav"), "trim", "0s", "49000s"})) << "sox is needed";
  ASSERT_TRUE(testing_support::sox({b->PFAD, dir.file("b_part.wav"), "trim", "5000s"}));
  ASSERT_TRUE(testing_support::sox({dir.file("a_part.wav"), dir.file("b_part.wav"), dir.file("ref.wav")}));
  EXPECT_EQ(w.get("data"), PARSE_WAV(ReadFile(dir.file("ref.wav"))).get("data"));

  EXPECT_EQ(c->PLAYIN, 0);
  EXPECT_EQ(c->PLAYOUT, 96000);
  EXPECT_EQ(c->RECIN, 1000);
  EXPECT_EQ(c->RECOUT, 97000);
  EXPECT_EQ(c->PFAD, out);
  EXPECT_EQ(c->NAME, "One_FadeInConsolidate");
  EXPECT_EQ(c->FADEIN, 48000);
  EXPECT_EQ(c->FADEOUT, 300);
  const AUDIOZEIGER r = FIND_FILE(ANFANG_DATEI_ZEIGER, std::string(), c->DATEIID, std::string());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->PFAD, out);
  EXPECT_EQ(r->OFFLINE, 0);
  EXPECT_EQ(SAVEDAUDIODATEIEN, 1);
  EXPECT_TRUE(ListIntact(track->CLIPLISTE, 1));
  EXPECT_EQ(COLLECTED_MESSAGES(), (std::vector<std::string>{"Checked! File consolidated: " + out}));
}

// A fade-in long enough for three following clips: all three merged while
// the running total stays within the fade; the clip after them stays.
TEST_F(Consolidate, LongFadeInSwallowsThreeClips) {
  const EVENTZEIGER c = MAKE_CLIP(track, file("A.wav", 1), 0, 48000, 0, "One");
  c->FADEIN = 144000;
  MAKE_CLIP(track, file("B.wav", 2), 48000, 48000, 100, "Two");
  MAKE_CLIP(track, file("C.wav", 3), 96000, 48000, 200, "Three");
  MAKE_CLIP(track, file("D.wav", 4), 144000, 48000, 300, "Four");
  const EVENTZEIGER after = MAKE_CLIP(track, file("E.wav", 5), 192000, 48000, 0, "Five");
  run();
  std::vector<int32_t> expected;
  append(expected, 1, 0, 48000);
  append(expected, 2, 100, 48100);
  append(expected, 3, 200, 48200);
  append(expected, 4, 300, kFrames);
  EXPECT_TRUE(samples24(PARSE_WAV(ReadFile(written("A_Con.wav"))).get("data")) == expected);
  EXPECT_EQ(c->PLAYOUT, 192000);
  EXPECT_EQ(c->RECOUT, 192000);
  EXPECT_TRUE(ListIntact(track->CLIPLISTE, 2));
  EXPECT_EQ(c->NEXT, after);
}

// A fade-out clip whose seamless predecessor is the track's first clip:
// the clip becomes the head, and a later append lands at the end.
TEST_F(Consolidate, FadeOutClipBecomesTheTracksHead) {
  const EVENTZEIGER b = MAKE_CLIP(track, file("B.wav", 2), 0, 1000, 7000, "Before");
  b->FADEIN = 10;
  const EVENTZEIGER c = MAKE_CLIP(track, file("A.wav", 1), 1000, 1000, 3000, "Out");
  c->FADEOUT = 1000;
  run();
  std::vector<int32_t> expected;
  append(expected, 2, 0, 8000);
  append(expected, 1, 3000, kFrames);
  EXPECT_TRUE(samples24(PARSE_WAV(ReadFile(written("B_Con.wav"))).get("data")) == expected);
  EXPECT_EQ(track->CLIPLISTE, c);
  EXPECT_EQ(c->PLAYIN, 0);
  EXPECT_EQ(c->PLAYOUT, 2000);
  EXPECT_EQ(c->RECIN, 7000);
  EXPECT_EQ(c->RECOUT, 9000);
  EXPECT_EQ(c->FADEIN, 10);
  EXPECT_EQ(c->NAME, "Out_FadeOutConsolidate");
  EXPECT_TRUE(ListIntact(track->CLIPLISTE, 1));
  EVENTZEIGER x = nullptr;
  APPENDCLIP(track->CLIPLISTE, x);
  EXPECT_TRUE(ListIntact(track->CLIPLISTE, 2));
  EXPECT_EQ(c->NEXT, x);
}

// A 16-bit neighbour in a 24-bit project: its range comes from a "_Res"
// copy that the converter of the table makes first.
TEST_F(Consolidate, SixteenBitNeighbourIsConvertedFirst) {
  testing_support::RecordingSteps steps;
  steps.convert_file = [](AUDIOZEIGER f, std::string& name, int32_t bits) {
    return testing_support::sox({"-D", f->PFAD, "-b", std::to_string(bits), name});
  };
  const EVENTZEIGER c = MAKE_CLIP(track, file("A.wav", 1), 0, 4000, 500, "One");
  c->FADEIN = 4000;
  MAKE_CLIP(track, file("S.wav", 0, 20000, 16), 4000, 4000, 100, "Two");
  run();
  ASSERT_EQ(steps.calls.size(), 1u);
  EXPECT_EQ(steps.calls[0].args, (std::vector<std::string>{dir.file("S.wav"), written("S_Res.wav"), "24"}));
  EXPECT_EQ(testing_support::FilesIn(P() + "/Audio Files"), (std::vector<std::string>{"A_Con.wav", "S_Res.wav"}));
  std::vector<int32_t> expected;
  append(expected, 1, 0, 4500);
  for (int f = 100; f < 20000; ++f) expected.push_back(f << 8);
  EXPECT_TRUE(samples24(PARSE_WAV(ReadFile(written("A_Con.wav"))).get("data")) == expected);
  EXPECT_EQ(c->RECOUT, 8500);
}

// Envelope points at 0 dB (1000) and -10 dB (3000) and a new source out of
// 2000: the second point moves to 1999 and reads -5.00; a clip that
// shared the list keeps it as it was.
TEST_F(Consolidate, EnvelopePointMovesOnTheClipsOwnList) {
  const EVENTZEIGER c = MAKE_CLIP(track, file("A.wav", 1), 0, 1000, 0, "One");
  c->FADEIN = 1000;
  MAKE_CLIP(track, file("B.wav", 2), 1000, 1000, 0, "Two");
  const EVENTZEIGER other = MAKE_CLIP(track, file("C.wav", 3), 50000, 1000, 0, "Other");
  GAINZEIGER p = nullptr;
  APPENDGAIN(c->ENVELOPE, p);
  p->POSITION = 1000;
  p->VALUE = "0";
  APPENDGAIN(c->ENVELOPE, p);
  p->POSITION = 3000;
  p->VALUE = "-10";
  c->ENVELOPEANZAHL = 2;
  other->ENVELOPE = c->ENVELOPE;
  other->ENVELOPEANZAHL = 2;
  run();
  ASSERT_EQ(c->RECOUT, 2000);
  ASSERT_NE(c->ENVELOPE, other->ENVELOPE);
  EXPECT_TRUE(ListIntact(c->ENVELOPE, 2));
  const GAINZEIGER moved = c->ENVELOPE->NEXT;
  EXPECT_EQ(moved->POSITION, 1999);
  EXPECT_EQ(moved->VALUE, "-5.00");
  float level = 0;
  std::memcpy(&level, &moved->FLOATVALUE, 4);
  EXPECT_FLOAT_EQ(level, -5.0f);
  EXPECT_EQ(other->ENVELOPE->NEXT->POSITION, 3000);
  EXPECT_EQ(other->ENVELOPE->NEXT->VALUE, "-10");
}

// What gives no file: a gap of one sample (the fade-in kept), a fade-out
// without a predecessor (2 samples shorter), a source out past the file's
// end, an offline neighbour, a stereo neighbour of a mono clip.
TEST_F(Consolidate, RefusedConsolidationsLeaveTheClips) {
  struct Case {
    const char* name;
    std::function<EVENTZEIGER(Consolidate&)> build;
    std::vector<std::string> messages;
    int32_t fadein, fadeout;
  };
  const std::string a = dir.file("A.wav");
  const std::string s = dir.file("St.wav");
  const std::vector<Case> cases = {
      {"gap",
       [](Consolidate& t) {
         const EVENTZEIGER c = MAKE_CLIP(t.track, t.file("A.wav", 1), 0, 48000, 0, "One");
         c->FADEIN = 48000;
         MAKE_CLIP(t.track, t.file("B.wav", 2), 48001, 48000, 0, "Two");
         return c;
       },
       {"FadeIn = Event: " + a + " at 00:00:00:00"},
       48000,
       0},
      {"alone",
       [](Consolidate& t) {
         const EVENTZEIGER c = MAKE_CLIP(t.track, t.file("A.wav", 1), 48000, 1000, 0, "One");
         c->FADEOUT = 1000;
         return c;
       },
       {"FadeOut = Event: " + a + " at 00:00:01:00"},
       0,
       998},
      {"past the end",
       [](Consolidate& t) {
         const EVENTZEIGER c = MAKE_CLIP(t.track, t.file("A.wav", 1), 0, 48000, 90000, "One");
         c->FADEIN = 48000;
         MAKE_CLIP(t.track, t.file("B.wav", 2), 48000, 48000, 0, "Two");
         return c;
       },
       {"Error while consolidate 2 " + a + " 0 288000",
        "Error! File not consolidate at FadeIn: " + dir.file("B.wav") + " at 00:00:01:00"},
       48000,
       0},
      {"offline neighbour",
       [](Consolidate& t) {
         const EVENTZEIGER c = MAKE_CLIP(t.track, t.file("A.wav", 1), 0, 48000, 0, "One");
         c->FADEIN = 48000;
         MAKE_CLIP(t.track, MAKE_FILE(t.dir.file("gone.wav")), 48000, 48000, 0, "Two");
         return c;
       },
       {"Consolidate File is offline " + dir.file("gone.wav"),
        "Error! File not consolidate at FadeIn: " + dir.file("gone.wav") + " at 00:00:01:00"},
       48000,
       0},
      {"stereo neighbour",
       [](Consolidate& t) {
         const EVENTZEIGER c = MAKE_CLIP(t.track, t.file("A.wav", 1), 0, 48000, 0, "One");
         c->FADEIN = 48000;
         MAKE_CLIP(t.track, t.file("St.wav", 2, kFrames, 24, 2), 48000, 48000, 0, "Two");
         return c;
       },
       {"Consolidate file of another format " + s,
        "Error! File not consolidate at FadeIn: " + s + " at 00:00:01:00"},
       48000,
       0},
      // Ranges cut at frames of blocks that hold many frames each would be
      // noise (they were joined so).
      {"compressed",
       [](Consolidate& t) {
         auto ima = [&t](const std::string& name, int tag) {
           const std::string plain = t.dir.write("plain.wav", counter_wav(tag, kFrames, 16, 1));
           testing_support::sox({plain, "-e", "ima-adpcm", t.dir.file(name)});
           return MAKE_FILE(t.dir.file(name));
         };
         const EVENTZEIGER c = MAKE_CLIP(t.track, ima("A.wav", 1), 0, 100, 0, "One");
         c->FADEIN = 100;
         MAKE_CLIP(t.track, ima("B.wav", 2), 100, 100, 0, "Two");
         return c;
       },
       {"Cannot convert this file " + a, "Cannot convert this file " + dir.file("B.wav"),
        "Cannot consolidate " + a + ": the sound is compressed (IMA ADPCM)",
        "Error! File not consolidate at FadeIn: " + dir.file("B.wav") + " at 00:00:00:00"},
       100,
       0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    RESET_VARIABLEN();
    SAMPLERATE = 48000;
    FRAMERATE = 25;
    track = MAKE_TRACK("Dlg");
    const EVENTZEIGER c = k.build(*this);
    const eventliste before = *c;
    const long clips = static_cast<long>(testing_support::ListRecords(track->CLIPLISTE).size());
    // Within a save: the compressed file, which no way of joining can
    // take, fails it and says the way on; the others leave the clips.
    SaveLedger ledger;
    run();
    const bool compressed = std::string(k.name) == "compressed";
    EXPECT_EQ(ledger.faults().empty(), !compressed);
    EXPECT_EQ(ledger.ways_on(), compressed ? std::vector<std::string>{CONSOLIDATE_WAY_ON} : std::vector<std::string>{});
    EXPECT_TRUE(testing_support::FilesIn(P() + "/Audio Files").empty());
    // The reader's note of each compressed file's tag aside.
    std::vector<std::string> messages = COLLECTED_MESSAGES();
    messages.erase(std::remove_if(messages.begin(), messages.end(),
                                  [](const std::string& m) { return m.find(" Format. It is ") != std::string::npos; }),
                   messages.end());
    EXPECT_EQ(messages, k.messages);
    EXPECT_EQ(c->PFAD, before.PFAD);
    EXPECT_EQ(c->NAME, before.NAME);
    EXPECT_EQ(c->PLAYOUT, before.PLAYOUT);
    EXPECT_EQ(c->RECOUT, before.RECOUT);
    EXPECT_EQ(c->FADEIN, k.fadein);
    EXPECT_EQ(c->FADEOUT, k.fadeout);
    EXPECT_TRUE(ListIntact(track->CLIPLISTE, clips));
  }
}

TEST_F(Consolidate, WriteCutShortLeavesNoFile) {
  std::filesystem::create_directories(P() + "/Audio Files");
  const std::string a = dir.write("A.wav", counter_wav(1, kFrames));
  const std::string b = dir.write("B.wav", counter_wav(2, kFrames));
  EXPECT_TRUE(testing_support::RUN_WITH_FILE_SIZE_LIMIT(100000, [&] {
    RESET_VARIABLEN();
    track = MAKE_TRACK("Dlg");
    const EVENTZEIGER c = MAKE_CLIP(track, MAKE_FILE(a), 0, 48000, 0, "One");
    c->FADEIN = 48000;
    MAKE_CLIP(track, MAKE_FILE(b), 48000, 48000, 0, "Two");
    run();
    const auto m = COLLECTED_MESSAGES();
    // The step's message, the fault of the save (which ends it) with why,
    // and the clip left as it was.
    return c->PFAD == a && c->PLAYOUT == 48000 && track->CLIPLISTE->NEXT != nullptr && m.size() == 3 &&
           m[0].rfind("Error while consolidate 2 " + a, 0) == 0 &&
           m[1].rfind("Error while consolidate " + a + ": the samples could not be copied", 0) == 0 &&
           m[2].rfind("Error! File not consolidate at FadeIn: ", 0) == 0;
  }));
  EXPECT_TRUE(testing_support::FilesIn(P() + "/Audio Files").empty());
}

}  // namespace

namespace {

// A cancel while the ranges are copied: the step leaves as Cancelled and
// no file, not even a temporary one, stays; the abort flag ends the
// consolidation the same way, with the clips as they were.
TEST_F(Consolidate, CancelLeavesNoFile) {
  for (bool by_flag : {false, true}) {
    SCOPED_TRACE(by_flag);
    RESET_VARIABLEN();
    SAMPLERATE = 48000;
    track = MAKE_TRACK("Dlg");
    const EVENTZEIGER c = MAKE_CLIP(track, file("A.wav", 1), 0, 48000, 0, "One");
    c->FADEIN = 48000;
    MAKE_CLIP(track, file("B.wav", 2), 48000, 48000, 0, "Two");
    // At the second range's copy.
    int ranges = 0;
    ui.on_status = [&](int panel, const std::string& text) {
      if (panel != 0 || text.rfind("...consolidate file ", 0) != 0 || ++ranges != 2) return;
      if (by_flag) BreakFlag = true;
      else CANCEL_REQUESTED = true;
    };
    if (by_flag) {
      run();
      EXPECT_EQ(COLLECTED_MESSAGES().size(), 1u);
    } else {
      EXPECT_THROW(run(), Cancelled);
    }
    EXPECT_TRUE(testing_support::FilesIn(P() + "/Audio Files").empty());
    EXPECT_EQ(c->PFAD, dir.file("A.wav"));
    EXPECT_EQ(c->PLAYOUT, 48000);
    EXPECT_TRUE(ListIntact(track->CLIPLISTE, 2));
    ui.on_status = nullptr;
    CANCEL_REQUESTED = false;
    BreakFlag = false;
  }
}

}  // namespace
