// Combination of split files: the interleaved data against sox -M, the
// chunks of the combined file, the records and clips afterwards, reuse
// for a later clip of the group, and every refusal leaving the clip and
// the folder as they were. The sessions are built here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/audio_steps.h"
#include "audio/audio_io.h"
#include "audio/combine.h"
#include "audio/wav_layout.h"
#include "model/konstanten.h"
#include "model/save_ledger.h"
#include "session_build.h"
#include "support/collected_messages.h"
#include "support/file_size_limit.h"
#include "support/media_tools.h"
#include "support/recording_steps.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"

using namespace model;
using namespace audio;
using testing_support::COLLECTED_MESSAGES;
using testing_support::MAKE_CLIP;
using testing_support::MAKE_FILE;
using testing_support::MAKE_TRACK;
using testing_support::PARSE_WAV;
using testing_support::ReadFile;
using testing_support::RiffBuilder;
using testing_support::TempDir;

namespace {

// The messages of the step: the registry's notes on the fmt tags of the
// files (sox's extensible 24-bit headers, compressed forms) left out.
std::vector<std::string> STEP_MESSAGES() {
  std::vector<std::string> v;
  for (const std::string& m : COLLECTED_MESSAGES())
    if (m.find(" Format. It is ") == std::string::npos) v.push_back(m);
  return v;
}

class Combine : public testing_support::AudioSessionTest {
 public:
  void SetUp() override {
    AudioSessionTest::SetUp();
    ALLE = 1;
  }
  // A mono 24-bit sine of the given frequency and length.
  std::string mono(const std::string& name, int freq, const std::string& seconds = "0.25", int rate = 48000) {
    const std::string p = dir.file(name);
    EXPECT_TRUE(testing_support::sox({"-n", "-r", std::to_string(rate), "-b", "24", "-c", "1", p, "synth", seconds,
                                      "sine", std::to_string(freq), "vol", "0.5"}))
        << "sox is needed";
    return p;
  }
  // The data of sox -M over the files.
  std::string merged(const std::vector<std::string>& files) {
    std::vector<std::string> args{"-D", "-M"};
    args.insert(args.end(), files.begin(), files.end());
    const std::string out = dir.file("merged.wav");
    args.push_back(out);
    EXPECT_TRUE(testing_support::sox(args));
    return PARSE_WAV(ReadFile(out)).get("data");
  }
  // A track of n channels whose clip's channels lie on the n - 1 mono
  // tracks that follow it; the clips of channel k play files[k].
  std::vector<EVENTZEIGER> group(const std::vector<std::string>& files, int64_t playin = 48000, int64_t len = 4800,
                                 int64_t recin = 100) {
    std::vector<EVENTZEIGER> clips;
    const int n = static_cast<int>(files.size());
    for (int k = 0; k < n; ++k) {
      const TRACKZEIGER t = k == 0 ? MAKE_TRACK("Poly", n == 2 ? "stereo" : "multi", static_cast<uint8_t>(n - 1))
                                   : MAKE_TRACK("Poly " + std::to_string(k + 1));
      clips.push_back(MAKE_CLIP(t, MAKE_FILE(files[static_cast<std::size_t>(k)]), playin, len, recin,
                                "Take " + std::to_string(k + 1)));
    }
    return clips;
  }
};

// A stereo track whose partner lies on the next track: one 2-channel
// file whose data is sox -M of the two, with the first file's bext and
// an iXML of one track; the clip plays it.
TEST_F(Combine, StereoPairBecomesOneFile) {
  const std::string l_plain = mono("l_plain.wav", 300);
  const std::string r = mono("R.wav", 500);
  // The first channel with a bext chunk, as recorders write it.
  testing_support::BextFields bf;
  bf.description = "dTAKE=4";
  bf.originator = "Recorder";
  bf.time_reference = 172800000;
  const auto plain = PARSE_WAV(ReadFile(l_plain));
  const std::string l = dir.write("L,1.wav", RiffBuilder()
                                                 .chunk("fmt ", plain.get("fmt "))
                                                 .chunk("bext", testing_support::bext_body(bf))
                                                 .chunk("data", plain.get("data"))
                                                 .bytes());
  const auto clips = group({l, r});
  const AUDIOZEIGER f = FIND_FILE(ANFANG_DATEI_ZEIGER, std::string(), clips[0]->DATEIID, std::string());
  f->set_meta().TRACKNAMES = "Boom~Lav~";
  const int refs_r = FIND_FILE(ANFANG_DATEI_ZEIGER, std::string(), clips[1]->DATEIID, std::string())->REFCOUNT;
  const int refs_l = f->REFCOUNT;
  COMBINEMULTITRACKS(P(), dir.file("out.xml"));

  EXPECT_EQ(testing_support::FilesIn(P() + "/Audio Files"), (std::vector<std::string>{"L-1_Cmb.wav"}));
  const std::string out = P() + "/Audio Files/L-1_Cmb.wav";
  const auto w = PARSE_WAV(ReadFile(out));
  EXPECT_EQ(w.ids(), (std::vector<std::string>{"fmt ", "bext", "iXML", "data"}));
  EXPECT_EQ(w.get("data"), merged({l, r}));
  EXPECT_EQ(w.get("bext"), testing_support::bext_body(bf));
  const std::string ixml = w.get("iXML");
  EXPECT_NE(ixml.find("<TRACK_COUNT>1</TRACK_COUNT>"), std::string::npos);
  EXPECT_NE(ixml.find("<CHANNEL_INDEX>1</CHANNEL_INDEX>"), std::string::npos);
  EXPECT_NE(ixml.find("<NAME>Boom~Lav~</NAME>"), std::string::npos);
  const std::string fmt = w.get("fmt ");
  EXPECT_EQ(GET16(fmt, 2), 2);
  EXPECT_EQ(GET16(fmt, 12), 6);
  EXPECT_EQ(GET16(fmt, 14), 24);

  EXPECT_EQ(clips[0]->PFAD, out);
  EXPECT_EQ(clips[0]->NAME, "Take 1_comb");
  const AUDIOZEIGER combined = FIND_FILE(ANFANG_DATEI_ZEIGER, std::string(), clips[0]->DATEIID, std::string());
  ASSERT_NE(combined, nullptr);
  EXPECT_EQ(combined->PFAD, out);
  EXPECT_EQ(combined->CHANNELS, 2);
  EXPECT_EQ(f->extra().COMBINEDID, combined->ID);
  EXPECT_EQ(f->REFCOUNT, refs_l - 1);
  EXPECT_EQ(FIND_FILE(ANFANG_DATEI_ZEIGER, std::string(), clips[1]->DATEIID, std::string())->REFCOUNT, refs_r - 1);
  EXPECT_EQ(clips[1]->PFAD, r) << "the channel tracks' clips stay";
  EXPECT_EQ(clips[1]->NAME, "Take 2");
}

// A Pro Tools stereo track as its reader loads it: the channel track
// carries the head's name and format. It is no head of its own: one
// combined file, and the right channel's clip keeps its file and name.
TEST_F(Combine, ChannelTrackOfTheHeadsFormatStays) {
  const std::string l = mono("vox.L.wav", 300), r = mono("vox.R.wav", 500);
  const auto clips = group({l, r});
  const TRACKZEIGER channel_track = ANFANGTRACKZEIGER->NEXT;
  channel_track->NAME = "Poly";
  channel_track->FORMAT = "stereo";
  channel_track->CHANNELOFHEAD = 2;
  COMBINEMULTITRACKS(P(), dir.file("out.xml"));
  EXPECT_EQ(testing_support::FilesIn(P() + "/Audio Files"), (std::vector<std::string>{"vox.L_Cmb.wav"}));
  EXPECT_EQ(clips[0]->NAME, "Take 1_comb");
  EXPECT_EQ(clips[1]->PFAD, r);
  EXPECT_EQ(clips[1]->NAME, "Take 2");
  EXPECT_EQ(STEP_MESSAGES(), std::vector<std::string>{});
}

// A left clip whose right channel plays elsewhere (an edit on one
// channel) between two clips of the pair: it gets its own one-channel
// file, and the later pair still plays the two-channel file.
TEST_F(Combine, ALoneClipBetweenPairsLeavesTheGroupsFileToThem) {
  const std::string l = mono("vox.L.wav", 300, "1"), r = mono("vox.R.wav", 500, "1");
  const auto pair = group({l, r});
  const TRACKZEIGER head = ANFANGTRACKZEIGER, right = head->NEXT;
  const AUDIOZEIGER left_file = FIND_FILE(ANFANG_DATEI_ZEIGER, std::string(), pair[0]->DATEIID, std::string());
  const AUDIOZEIGER right_file = FIND_FILE(ANFANG_DATEI_ZEIGER, std::string(), pair[1]->DATEIID, std::string());
  const EVENTZEIGER lone = MAKE_CLIP(head, left_file, 96000, 4800, 9600, "Lone");
  MAKE_CLIP(right, right_file, 120000, 4800, 9600, "Right elsewhere");
  const EVENTZEIGER later = MAKE_CLIP(head, left_file, 192000, 4800, 100, "Later");
  MAKE_CLIP(right, right_file, 192000, 4800, 100, "Later right");
  COMBINEMULTITRACKS(P(), dir.file("out.xml"));
  const AUDIOZEIGER first = FIND_FILE(ANFANG_DATEI_ZEIGER, std::string(), pair[0]->DATEIID, std::string());
  const AUDIOZEIGER alone = FIND_FILE(ANFANG_DATEI_ZEIGER, std::string(), lone->DATEIID, std::string());
  const AUDIOZEIGER again = FIND_FILE(ANFANG_DATEI_ZEIGER, std::string(), later->DATEIID, std::string());
  ASSERT_TRUE(first != nullptr && alone != nullptr && again != nullptr);
  EXPECT_EQ(first->CHANNELS, 2);
  EXPECT_EQ(alone->CHANNELS, 1);
  EXPECT_NE(alone->ID, first->ID);
  EXPECT_EQ(again->ID, first->ID) << "the later pair plays " << again->PFAD;
  EXPECT_EQ(again->CHANNELS, 2);
}

// Eight channels, and a later clip of the same group that reuses the
// file; a clip with no partner on the next track gets a 1-channel file.
TEST_F(Combine, EightChannelsReusedByALaterClip) {
  std::vector<std::string> files;
  for (int k = 1; k <= 8; ++k) files.push_back(mono("ch" + std::to_string(k) + ".wav", 100 * k));
  const auto clips = group(files);
  // The same group later on: a clip on every track.
  TRACKZEIGER t = ANFANGTRACKZEIGER;
  std::vector<EVENTZEIGER> later;
  for (int k = 0; k < 8; ++k, t = t->NEXT)
    later.push_back(MAKE_CLIP(t, FIND_FILE(ANFANG_DATEI_ZEIGER, std::string(), clips[static_cast<std::size_t>(k)]->DATEIID,
                                           std::string()),
                              96000, 2400, 2000, "Later"));
  // A clip alone on the first track.
  const EVENTZEIGER alone = MAKE_CLIP(ANFANGTRACKZEIGER, MAKE_FILE(mono("solo.wav", 700)), 200000, 1000, 0, "Solo");
  COMBINEMULTITRACKS(P(), dir.file("out.xml"));

  EXPECT_EQ(testing_support::FilesIn(P() + "/Audio Files"), (std::vector<std::string>{"ch1_Cmb.wav", "solo_Cmb.wav"}));
  const auto w = PARSE_WAV(ReadFile(P() + "/Audio Files/ch1_Cmb.wav"));
  EXPECT_EQ(GET16(w.get("fmt "), 2), 8);
  EXPECT_EQ(w.get("data"), merged(files));
  EXPECT_EQ(later[0]->PFAD, clips[0]->PFAD);
  EXPECT_EQ(later[0]->DATEIID, clips[0]->DATEIID);
  EXPECT_EQ(later[0]->NAME, "Later_comb");
  const auto solo = PARSE_WAV(ReadFile(P() + "/Audio Files/solo_Cmb.wav"));
  EXPECT_EQ(GET16(solo.get("fmt "), 2), 1);
  EXPECT_EQ(solo.get("data"), PARSE_WAV(ReadFile(dir.file("solo.wav"))).get("data"));
  EXPECT_EQ(alone->NAME, "Solo_comb");
}

// Channels of other lengths: the first file's length, the shorter one
// filled with silence, the longer one cut.
TEST_F(Combine, UnequalLengthsFollowTheFirstFile) {
  const std::string a = mono("a.wav", 300, "0.1");
  const std::string shorter = mono("b.wav", 400, "0.05");
  const std::string longer = mono("c.wav", 500, "0.2");
  group({a, shorter, longer});
  COMBINEMULTITRACKS(P(), dir.file("out.xml"));
  const std::string data = PARSE_WAV(ReadFile(P() + "/Audio Files/a_Cmb.wav")).get("data");
  const std::string da = PARSE_WAV(ReadFile(a)).get("data");
  const std::string db = PARSE_WAV(ReadFile(shorter)).get("data");
  const std::string dc = PARSE_WAV(ReadFile(longer)).get("data");
  ASSERT_EQ(data.size(), da.size() * 3);
  std::string expected;
  for (std::size_t f = 0; f < da.size() / 3; ++f) {
    expected += da.substr(f * 3, 3);
    expected += f * 3 < db.size() ? db.substr(f * 3, 3) : std::string(3, '\0');
    expected += dc.substr(f * 3, 3);
  }
  EXPECT_EQ(data, expected);
}

// Channel files at 44.1 and 48 kHz, a stereo channel file, or a write cut
// short: no file, the clip as it was, the messages.
TEST_F(Combine, RefusedGroupsLeaveTheClip) {
  struct Case {
    const char* name;
    std::vector<std::string> (*files)(Combine&);
    const char* why = "";  // what the first message says after the path
  };
  const std::vector<Case> cases = {
      {"rates", [](Combine& t) { return std::vector<std::string>{t.mono("r1.wav", 300), t.mono("r2.wav", 300, "0.25", 44100)}; }},
      {"stereo", [](Combine& t) {
         const std::string s = t.dir.file("st.wav");
         testing_support::sox({"-n", "-r", "48000", "-b", "24", "-c", "2", s, "synth", "0.25", "sine", "300", "vol", "0.5"});
         return std::vector<std::string>{t.mono("s1.wav", 300), s};
       }},
      // Blocks of many frames laid side by side are no frames of two
      // channels (they were combined into noise).
      {"compressed",
       [](Combine& t) {
         std::vector<std::string> v;
         for (const char* n : {"c1.wav", "c2.wav"}) {
           v.push_back(t.dir.file(n));
           testing_support::sox({t.mono("plain.wav", 300), "-e", "ima-adpcm", v.back()});
         }
         return v;
       },
       ": the sound is compressed (IMA ADPCM)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RESET_VARIABLEN();
    const auto clips = group(c.files(*this));
    const std::string before = clips[0]->PFAD;
    // Within a save: compressed files, which were asked to be combined and
    // cannot be, fail it and its box says the way on; a group of another
    // layout is left as it is.
    const bool compressed = std::string(c.name) == "compressed";
    SaveLedger ledger;
    COMBINEMULTITRACKS(P(), dir.file("out.xml"));
    EXPECT_TRUE(testing_support::FilesIn(P() + "/Audio Files").empty());
    EXPECT_EQ(clips[0]->PFAD, before);
    EXPECT_EQ(clips[0]->NAME, "Take 1");
    EXPECT_EQ(ledger.faults().empty(), !compressed);
    EXPECT_EQ(ledger.ways_on(), compressed ? std::vector<std::string>{COMBINE_WAY_ON} : std::vector<std::string>{});
    const auto m = STEP_MESSAGES();
    ASSERT_EQ(m.size(), compressed ? 1u : 2u);
    EXPECT_EQ(m[0].rfind("Can not the next channel WAV ", 0), 0u) << m[0];
    EXPECT_NE(m[0].find(c.why), std::string::npos) << m[0];
    if (!compressed) {
      EXPECT_EQ(m[1], "Error CmbMul-02 File not combined: " + before);
    }
  }
}

TEST_F(Combine, WriteCutShortLeavesNoFile) {
  const auto files = std::vector<std::string>{mono("w1.wav", 300, "2"), mono("w2.wav", 400, "2")};
  std::filesystem::create_directories(P() + "/Audio Files");
  EXPECT_TRUE(testing_support::RUN_WITH_FILE_SIZE_LIMIT(100000, [&] {
    RESET_VARIABLEN();
    const auto clips = group(files);
    COMBINEMULTITRACKS(P(), dir.file("out.xml"));
    // The step's message, the fault of the save (which ends it) with why,
    // and the clip left as it was.
    const auto m = STEP_MESSAGES();
    return clips[0]->PFAD == files[0] && clips[0]->NAME == "Take 1" && m.size() == 3 &&
           m[0] == "Error CmbAud-03 in File: " + P() + "/Audio Files/w1_Cmb.wav" &&
           m[1].rfind("Can not combine this file " + files[0] + ": write error in ", 0) == 0 &&
           m[2] == "Error CmbMul-02 File not combined: " + files[0];
  }));
  EXPECT_TRUE(testing_support::FilesIn(P() + "/Audio Files").empty());
}

// A channel's file replaced by a longer file after the load, or one grown:
// the combination takes each file only as the load measured it, makes no
// file and names the file and what changed (with a save running, the save
// fails). (The longer file was combined as the session's.)
TEST_F(Combine, AChannelChangedSinceTheLoadIsNotCombined) {
  const std::string a = mono("c1.wav", 300);
  const std::string b = mono("c2.wav", 400);
  for (const bool replaced : {true, false}) {
    SCOPED_TRACE(replaced ? "replaced" : "grown");
    RESET_VARIABLEN();
    std::filesystem::remove_all(P());
    const auto clips = group({a, b});
    if (replaced) {
      ASSERT_TRUE(testing_support::sox({b, dir.file("longer.wav"), "repeat", "1"}));
      std::filesystem::rename(dir.file("longer.wav"), b);
    } else {
      std::ofstream(b, std::ios::app | std::ios::binary) << std::string(100, '\0');
    }
    COMBINEMULTITRACKS(P(), dir.file("out.xml"));
    EXPECT_TRUE(testing_support::FilesIn(P() + "/Audio Files").empty());
    EXPECT_EQ(clips[0]->PFAD, a);
    const std::vector<std::string> m = STEP_MESSAGES();
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m[0].rfind("Can not combine this file " + b + ": " +
                             (replaced ? "another file is under its name since the session was loaded"
                                       : "the file is longer than when the session was loaded"),
                         0),
              0u)
        << m[0];
  }
}

// An MXF channel goes through the converter of the table first; a failed
// conversion gives no file.
TEST_F(Combine, MxfChannelsAreConvertedFirst) {
  const std::string a = mono("m1.wav", 300);
  const std::string b = mono("m2.wav", 400);
  for (bool converts : {true, false}) {
    SCOPED_TRACE(converts);
    RESET_VARIABLEN();
    std::filesystem::remove_all(P());
    const auto clips = group({a, b});
    const AUDIOZEIGER second = FIND_FILE(ANFANG_DATEI_ZEIGER, std::string(), clips[1]->DATEIID, std::string());
    second->FORMAT = 3;  // as an MXF file is registered
    testing_support::RecordingSteps steps;
    steps.convert_mxf_file = [&](AUDIOZEIGER f, std::string& name) {
      if (!converts) return false;
      std::filesystem::copy_file(f->PFAD, name);
      return true;
    };
    COMBINEMULTITRACKS(P(), dir.file("out.xml"));
    ASSERT_EQ(steps.calls.size(), 1u);
    EXPECT_EQ(steps.calls[0].args[1], P() + "/Audio Files/m2.wav");
    if (converts) {
      EXPECT_EQ(testing_support::FilesIn(P() + "/Audio Files"), (std::vector<std::string>{"m1_Cmb.wav"})) << "the conversion goes";
      EXPECT_EQ(PARSE_WAV(ReadFile(P() + "/Audio Files/m1_Cmb.wav")).get("data"), merged({a, b}));
    } else {
      EXPECT_TRUE(testing_support::FilesIn(P() + "/Audio Files").empty());
      EXPECT_EQ(STEP_MESSAGES(), (std::vector<std::string>{"Can not convert this MXF file to WAV " + b,
                                                                "Error CmbMul-02 File not combined: " + a}));
      EXPECT_EQ(clips[0]->PFAD, a);
    }
  }
}

}  // namespace
