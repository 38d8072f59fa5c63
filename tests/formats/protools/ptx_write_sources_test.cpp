// Sessions in the forms other readers leave them, with media made by sox,
// saved as PTX and loaded back: every channel a clip plays comes back at
// its place, on its own file, and a second trip gives the same session.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "../edl/session_build.h"
#include "formats/edl/aes31_read.h"
#include "formats/edl/cmx_read.h"
#include "formats/edl/vegas.h"
#include "formats/protools/ptx_read.h"
#include "formats/protools/ptx_save.h"
#include "formats/protools/ptx_write.h"
#include "model/byte_source.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/messages.h"
#include "support/media_tools.h"
#include "support/recording_ui.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

using namespace model;
using namespace testing_support;
using frame::Outcome;

namespace {

constexpr int64_t kSec = 48000;

// One channel a clip plays: place, length, source start, file name,
// channel; and the clip's name without a channel suffix.
using Voice = std::tuple<int64_t, int64_t, int64_t, std::string, int>;

std::string file_name_of(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// A clip that names a channel plays it; a clip of channel 0 on a
// multichannel file plays every channel. The placeholder plays none (a
// picture clip's cut point, which a session has no picture for).
std::vector<Voice> voices() {
  std::map<int64_t, AUDIOZEIGER> files;
  for (AUDIOZEIGER f = ANFANG_DATEI_ZEIGER; f != nullptr; f = f->NEXT) files[f->ID] = f;
  std::vector<Voice> v;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    if (t->TYP == "VIDEO") continue;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      if (c->TYP == "REGION" || c->TYP == "VIDEO") continue;
      const auto it = files.find(c->DATEIID);
      if (it == files.end() || it->second->TYP != "AUDIO") continue;
      const int channels = it->second->CHANNELS;
      const std::string name = file_name_of(it->second->PFAD);
      if (name == "DUMMY.WAV") continue;
      if (c->CHANNEL == 0 && channels > 1) {
        for (int k = 1; k <= channels; ++k) v.emplace_back(c->PLAYIN, c->PLAYOUT - c->PLAYIN, c->RECIN, name, k);
      } else {
        v.emplace_back(c->PLAYIN, c->PLAYOUT - c->PLAYIN, c->RECIN, name, std::max<int>(c->CHANNEL, 1));
      }
    }
  }
  std::sort(v.begin(), v.end());
  return v;
}

std::vector<std::string> clip_names() {
  std::vector<std::string> v;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT)
      if (c->TYP != "REGION") v.push_back(c->NAME);
  std::sort(v.begin(), v.end());
  return v;
}

struct Source {
  const char* id;  // the test name part
  const char* what;
  // Fills the session from the media folder; false when the reader fails.
  std::function<bool(const std::string& media)> load;
};

bool read_aes31(const std::string& text) {
  MemorySource src(text);
  return edl::READ_AES31(src, false);
}

const Source kSources[] = {
    {"Aes31PairAndSixChannels", "AES31 list: a pair and a 6-channel event on tracks of no kind",
     [](const std::string& m) {
       return read_aes31(
           "<ADL>\n<VERSION>\n(ADL_ID) \"06,64,43,52,01,01,01,04,01,02,03,04,\"\n(VER_ADL_VERSION) 01.01.00.00.03\n"
           "</VERSION>\n<SEQUENCE>\n(SEQ_SAMPLE_RATE) S48000\n(SEQ_FRAME_RATE) 25\n(SEQ_ADL_LEVEL) 1\n"
           "(SEQ_DEST_START) 00.00.00.00/0000\n</SEQUENCE>\n<TRACKLIST>\n(Track) 1 \"Dialog\"\n(Track) 2 \"Music L\"\n"
           "(Track) 3 \"Music R\"\n(Track) 4 \"Atmos\"\n</TRACKLIST>\n<SOURCE_INDEX>\n"
           "(Index) 0001 (F) \"URL:file://localhost/" + m + "/mono.wav\" _ 00.00.00.00/0000 _ \"mono.wav\" N\n"
           "(Index) 0002 (F) \"URL:file://localhost/" + m + "/st.wav\" _ 00.00.00.00/0000 _ \"st.wav\" N\n"
           "(Index) 0003 (F) \"URL:file://localhost/" + m + "/six.wav\" _ 00.00.00.00/0000 _ \"six.wav\" N\n"
           "</SOURCE_INDEX>\n<EVENT_LIST>\n"
           "(Entry) 1 (Cut) I 1 1 1 00.00.00.10/0000 00.00.01.00/0000 00.00.02.00/0000 _\n"
           "(Entry) 2 (Cut) I 2 1~2 2~3 00.00.00.00/0000 00.00.00.00/0000 00.00.03.00/0000 _\n"
           "(Infade) 00.00.00.20/0000 LIN _ _ _\n"
           "(Entry) 3 (Cut) I 3 1~6 4~9 00.00.01.00/0000 00.00.00.12/0000 00.00.02.12/0000 _\n"
           "</EVENT_LIST>\n</ADL>\n");
     }},
    {"CmxStereoEvent", "CMX list: an AA event on a stereo file",
     [](const std::string& m) {
       // A picture editor's list naming its media on "SOURCE FILE:" lines.
       CMX_SET_USESOURCETABLE = true;
       CMX_USECLIPNAMESASFILENAMES = false;
       return edl::READ_CMX("TITLE: Reel\r\nFCM: NON-DROP FRAME\r\n\r\n"
                            "001  MONO     A     C        00:00:00:00 00:00:01:00 00:00:01:00 00:00:02:00\r\n"
                            "* FROM CLIP NAME:  mono.wav\r\n* SOURCE FILE: " + m + "/mono.wav\r\n"
                            "002  ST       AA    C        00:00:00:12 00:00:02:12 00:00:00:00 00:00:02:00\r\n"
                            "* FROM CLIP NAME:  st.wav\r\n* SOURCE FILE: " + m + "/st.wav\r\n",
                            false);
     }},
    {"VegasPictureRowFirst", "Vegas EDL: a picture row before the audio rows",
     [](const std::string& m) {
       const std::string head =
           "\"ID\";\"Track\";\"StartTime\";\"Length\";\"PlayRate\";\"Locked\";\"Normalized\";\"StretchMethod\";"
           "\"Looped\";\"OnRuler\";\"MediaType\";\"FileName\";\"Stream\";\"StreamStart\";\"StreamLength\";"
           "\"FadeTimeIn\";\"FadeTimeOut\";\"SustainGain\";\"CurveIn\";\"GainIn\";\"CurveOut\";\"GainOut\";\"Layer\";"
           "\"Color\";\"CurveInR\";\"CurveOutR\";\"PlayPitch\";\"LockPitch\";\"FirstChannel\";\"Channels\"\r\n";
       auto row = [&m](int id, int track, const char* at, const char* len, const char* kind, const char* file,
                       const char* from) {
         return std::to_string(id) + "; " + std::to_string(track) + "; " + at + "; " + len +
                "; 1.0000; FALSE; FALSE; 0; FALSE; FALSE; " + kind + "; \"" + m + "/" + file + "\"; 0; " + from +
                "; " + len + "; 0.0000; 0.0000; 1.000000; 2; 0; 1; 0; 0; -1; -2; 1; 0.000000; FALSE; 0; 0\r\n";
       };
       const std::string text = head + row(1, 0, "0.0000", "3000.0000", "VIDEO", "picture.mov", "0.0000") +
                                row(2, 1, "1000.0000", "1000.0000", "AUDIO", "mono.wav", "500.0000") +
                                row(3, 2, "0.0000", "2000.0000", "AUDIO", "st.wav", "250.0000") +
                                row(4, 3, "500.0000", "2000.0000", "AUDIO", "six.wav", "0.0000");
       MemorySource src(text);
       return edl::READ_VEGAS(src);
     }},
    // As the OpenTL reader leaves its clips: of the file's kind ("wav").
    {"ClipsOfAFileKind", "clips of a file kind",
     [](const std::string& m) {
       TRACKZEIGER t = BuildTrack("Dialog");
       t->TYP.clear();
       t->FORMAT.clear();
       BuildClip(t, m + "/mono.wav", kSec, 2 * kSec, 0, "line")->TYP = "wav";
       BuildClip(t, m + "/st.wav", 3 * kSec, 4 * kSec, kSec, "theme")->TYP = "wav";
       return true;
     }},
    // As the Samplitude reader leaves them: a "stereo" track that plays a
    // 6-channel file, a clip whose source range is a frame longer than its
    // place on the time line.
    {"StereoTrackOfASixChannelFile", "a stereo track playing a 6-channel file, a source range longer than the clip",
     [](const std::string& m) {
       TRACKZEIGER music = BuildTrack("Music", true);
       EVENTZEIGER c = BuildClip(music, m + "/st.wav", 0, 2 * kSec, 11520, "theme");
       c->RECOUT += 960;
       c->FADEIN = kSec / 2;
       TRACKZEIGER atmos = BuildTrack("Atmos", true);
       BuildClip(atmos, m + "/six.wav", kSec, 3 * kSec, kSec / 2, "atmos");
       return true;
     }},
    // As the Nuendo XML reader leaves a track of an unknown channel layout.
    {"FormatNot", "a track of the format \"not\"",
     [](const std::string& m) {
       TRACKZEIGER t = BuildTrack("Dialog");
       t->FORMAT = "not";
       BuildClip(t, m + "/mono.wav", kSec, 2 * kSec, 0, "line 1");
       BuildClip(t, m + "/mono.wav", 2 * kSec, 3 * kSec, kSec, "line 2");
       return true;
     }},
};

class PtxWriteSources : public ::testing::TestWithParam<Source> {
 protected:
  void SetUp() override {
    reset_options_for_dump();
    fresh();
    LOGMESSAGES.clear();
    DUMMYST = "/nonexistent/DUMMY.WAV";
    // The picture file is offline: named as it is.
    EXPORT_ONLY_USED_FILES = false;
    SAVESCENES_ = false;
    MARKERTOCLIP = false;
    AUTOFADE = false;
    media = dir.path() + "/media";
    std::filesystem::create_directories(media);
    auto tone = [this](const char* name, int channels) {
      return sox({"-n", "-r", "48000", "-c", std::to_string(channels), "-b", "24", media + "/" + name, "synth", "4",
                  "sine", "440"});
    };
    made = tone("mono.wav", 1) && tone("st.wav", 2) && tone("six.wav", 6);
    protools::PTX_FIX_KEY(0x5A);
  }
  void TearDown() override {
    protools::PTX_FIX_KEY(std::nullopt);
    RESET_VARIABLEN();
    reset_options_for_dump();
    LOGMESSAGES.clear();
  }

  static void fresh() {
    RESET_VARIABLEN();
    SAMPLERATE = 48000;
    FRAMERATE = 25;
    PROJECT_BITRATE = 24;
  }

  // Saves the session as it stands and loads the file back.
  bool trip(const std::string& name) {
    SELECTED_TRACKS = TRACKANZAHL;
    ui.save_files.push_back(dir.file(name));
    ui.answers.push_back(Answer::Yes);
    if (protools::SAVE_PTX_SESSION() != Outcome::Done) {
      for (const auto& b : ui.boxes) ADD_FAILURE() << b.caption << ": " << b.text;
      return false;
    }
    RESET_VARIABLEN();
    return protools::LOAD_PTX(dir.file(name + ".ptx")) == Outcome::Done;
  }

  TempDir dir;
  std::string media;
  bool made = false;
  RecordingUi ui;
};

TEST_P(PtxWriteSources, EveryChannelComesBackOnItsFile) {
  SCOPED_TRACE(GetParam().what);
  ASSERT_TRUE(made) << "sox is needed to make the media";
  ASSERT_TRUE(GetParam().load(media));
  const std::vector<Voice> before = voices();
  ASSERT_FALSE(before.empty());

  ASSERT_TRUE(trip("first"));
  EXPECT_EQ(voices(), before);
  const std::vector<std::string> names = clip_names();

  ASSERT_TRUE(trip("second"));
  EXPECT_EQ(voices(), before);
  EXPECT_EQ(clip_names(), names) << "names change on the second trip";
}

INSTANTIATE_TEST_SUITE_P(Readers, PtxWriteSources, ::testing::ValuesIn(kSources),
                         [](const ::testing::TestParamInfo<Source>& i) { return std::string(i.param.id); });

// A mono track's clips keep their names (no channel suffix) and its pan
// comes back, whatever channel layout the track was read with.
TEST_F(PtxWriteSources, MonoTracksKeepNamesAndPan) {
  ASSERT_TRUE(made);
  for (const char* format : {"mono", "not", ""}) {
    SCOPED_TRACE(format);
    fresh();
    TRACKZEIGER t = BuildTrack("Dialog");
    t->FORMAT = format;
    BuildClip(t, media + "/mono.wav", kSec, 2 * kSec, 0, "line 1");
    PANZEIGER p = nullptr;
    APPENDPAN(t->PANLISTE, p);
    p->POSITION = 0;
    p->VALUE = "0";
    APPENDPAN(t->PANLISTE, p);
    p->POSITION = 3 * kSec;
    p->VALUE = "50";
    ASSERT_TRUE(trip(std::string("mono_") + (*format != '\0' ? format : "none")));
    ASSERT_NE(ANFANGTRACKZEIGER, nullptr);
    EXPECT_EQ(ANFANGTRACKZEIGER->FORMAT, "mono");
    ASSERT_NE(ANFANGTRACKZEIGER->CLIPLISTE, nullptr);
    EXPECT_EQ(ANFANGTRACKZEIGER->CLIPLISTE->NAME, "line 1");
    std::vector<std::pair<int64_t, std::string>> pan;
    for (PANZEIGER q = ANFANGTRACKZEIGER->PANLISTE; q != nullptr; q = q->NEXT) pan.emplace_back(q->POSITION, q->VALUE);
    EXPECT_EQ(pan, (std::vector<std::pair<int64_t, std::string>>{{0, "0"}, {3 * kSec, "50"}}));
  }
}

}  // namespace
