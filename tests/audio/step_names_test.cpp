// The names of the files the audio steps write into the project's "Audio
// Files": recorder names with dots in the stem ("Sc1.T3.wav"), names taken
// already, and numbers with gaps, for the split, the phase inversion, the
// fade consolidation, the combination of split files and the MXF
// conversion, each run as the save runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "audio/audio_steps.h"
#include "model/konstanten.h"
#include "model/registry.h"
#include "model/saveliste.h"
#include "session_build.h"
#include "support/media_tools.h"
#include "support/temp_dir.h"

using namespace model;
using namespace audio;
using testing_support::MAKE_CLIP;
using testing_support::MAKE_FILE;
using testing_support::MAKE_TRACK;
using testing_support::RiffBuilder;

namespace {

// A 16-bit file of 9600 frames of the given channels.
std::string wav(int channels) {
  return RiffBuilder()
      .chunk("fmt ", testing_support::fmt_body(1, static_cast<uint16_t>(channels), 48000, 16))
      .chunk("data", std::string(static_cast<std::size_t>(9600 * 2 * channels), '\x11'))
      .bytes();
}

class StepNames : public testing_support::AudioSessionTest {
 public:
  void TearDown() override {
    set_steps(nullptr);
    AudioSessionTest::TearDown();
  }
  std::string out() const { return P() + "/Audio Files/"; }
  // A fresh session and project folder, with the given files there.
  void fresh(const std::vector<std::string>& existing) {
    RESET_VARIABLEN();
    SAMPLERATE = 48000;
    FRAMERATE = 25;
    PROJECT_BITRATE = 16;
    ALLE = 1;
    std::filesystem::remove_all(P());
    std::filesystem::remove_all(dir.file("src"));
    std::filesystem::create_directories(out());
    std::filesystem::create_directories(dir.file("src"));
    for (const std::string& name : existing) testing_support::write_file(out() + name, "there before");
  }
  std::string source(const std::string& name, int channels = 1) { return dir.write("src/" + name, wav(channels)); }
};

// One row: the source's stem, the files of the target folder named by the
// wanted stem and these endings, and the ending the new file gets.
struct Row {
  const char* stem;
  std::vector<std::string> taken;  // "" is the wanted name itself
  std::string got;
};

const std::vector<Row>& rows() {
  static const std::vector<Row> r = {
      {"Sc1.T3", {}, ""},
      {"Sc1.T3.v2", {}, ""},
      {"Sc1.T3", {""}, "#1"},
      {"Sc1.T3", {"#1"}, ""},
      {"Sc1.T3", {"", "#1"}, "#2"},
      {"Sc1.T3.v2", {"", "#1"}, "#2"},
      {"Sc1.T3", {"", "#2"}, "#1"},
      {"Sc1.T3", {"", "#1", "#3"}, "#2"},
      {"y", {"", "#1", "#3"}, "#2"},
  };
  return r;
}

// Runs step for every row: the wanted stem is the source's stem + suffix,
// with the extension ext; the step gives back the path it wrote.
template <class Step>
void check_rows(StepNames& t, const std::string& suffix, const std::string& ext, Step step) {
  for (const Row& row : rows()) {
    const std::string wanted = std::string(row.stem) + suffix;
    std::vector<std::string> existing;
    for (const std::string& end : row.taken) existing.push_back(wanted + end + ext);
    SCOPED_TRACE(wanted + " with " + std::to_string(existing.size()) + " taken");
    t.fresh(existing);
    EXPECT_EQ(step(row.stem), t.out() + wanted + row.got + ext);
  }
}

TEST_F(StepNames, PhaseInversion) {
  check_rows(*this, "_Inv", ".wav", [&](const std::string& stem) {
    const TRACKZEIGER t = MAKE_TRACK("A");
    const EVENTZEIGER c = MAKE_CLIP(t, MAKE_FILE(source(stem + ".wav")), 0, 4800, 0, "c");
    c->PHASEINVERT = 1;
    PHASENINVERTED = 1;
    CLIPSPHASEINVERTING(P(), "out.xml");
    return c->PFAD;
  });
}

TEST_F(StepNames, FadeConsolidation) {
  check_rows(*this, "_Con", ".wav", [&](const std::string& stem) {
    const TRACKZEIGER t = MAKE_TRACK("A");
    const AUDIOZEIGER f = MAKE_FILE(source(stem + ".wav"));
    const EVENTZEIGER c = MAKE_CLIP(t, f, 0, 4800, 0, "c");
    c->FADEIN = 4800;
    MAKE_CLIP(t, f, 4800, 4800, 0, "d");
    OVERLOADEDFADES = 1;
    XML_CLIPSCONSOLIDATE(P(), "out.xml");
    return c->PFAD;
  });
}

TEST_F(StepNames, CombinationOfSplitFiles) {
  check_rows(*this, "_Cmb", ".wav", [&](const std::string& stem) {
    const TRACKZEIGER t1 = MAKE_TRACK("A", "stereo", 1);
    const TRACKZEIGER t2 = MAKE_TRACK("A 2");
    const EVENTZEIGER c = MAKE_CLIP(t1, MAKE_FILE(source(stem + ".wav")), 0, 4800, 0, "c");
    MAKE_CLIP(t2, MAKE_FILE(source(stem + "_R.wav")), 0, 4800, 0, "d");
    COMBINEMULTITRACKS(P(), "out.xml");
    return c->PFAD;
  });
}

TEST_F(StepNames, MxfConversion) {
  // The converter's part is its own test's; here it writes a placeholder.
  AudioSteps steps = PROGRAM_STEPS();
  steps.CONVERTMXFFILE = [](AUDIOZEIGER, std::string& name) {
    testing_support::write_file(name, "converted");
    return true;
  };
  set_steps(&steps);
  check_rows(*this, "", ".wav", [&](const std::string& stem) {
    const TRACKZEIGER t = MAKE_TRACK("A");
    const AUDIOZEIGER f = MAKE_FILE(dir.write("src/" + stem + ".mxf", "mxf"));
    f->OFFLINE = 0;
    f->REFCOUNT = 1;
    f->TYP = "AUDIO";
    const EVENTZEIGER c = MAKE_CLIP(t, f, 0, 4800, 0, "c");
    CONVERTMXFFILES(P(), "out.xml");
    return c->PFAD;
  });
}

// The split: each channel takes the first free number from "#1" on, past
// files that are there and past the channels named before it.
TEST_F(StepNames, Split) {
  struct SplitRow {
    std::vector<std::string> stems;  // split in one save
    std::vector<std::string> taken;
    std::vector<std::string> got;
  };
  const std::vector<SplitRow> split_rows = {
      {{"Sc1.T3"}, {}, {"Sc1.T3#1.wav", "Sc1.T3#2.wav", "Sc1.T3#3.wav"}},
      {{"Sc1.T3.v2"}, {}, {"Sc1.T3.v2#1.wav", "Sc1.T3.v2#2.wav", "Sc1.T3.v2#3.wav"}},
      {{"Sc1.T3", "Sc1.T4"},
       {},
       {"Sc1.T3#1.wav", "Sc1.T3#2.wav", "Sc1.T3#3.wav", "Sc1.T4#1.wav", "Sc1.T4#2.wav", "Sc1.T4#3.wav"}},
      {{"y"}, {"y#1.wav"}, {"y#2.wav", "y#3.wav", "y#4.wav"}},
      {{"y"}, {"y#2.wav"}, {"y#1.wav", "y#3.wav", "y#4.wav"}},
      {{"y"}, {"y#1.wav", "y#3.wav"}, {"y#2.wav", "y#4.wav", "y#5.wav"}},
      {{"Sc1.T3"}, {"Sc1.T3#2.wav"}, {"Sc1.T3#1.wav", "Sc1.T3#3.wav", "Sc1.T3#4.wav"}},
  };
  for (const SplitRow& row : split_rows) {
    SCOPED_TRACE(row.stems.front() + " with " + std::to_string(row.taken.size()) + " taken");
    fresh(row.taken);
    int64_t id = 0;
    for (const std::string& stem : row.stems) {
      int64_t want = ++id;
      uint8_t mc = 0;
      SAVE_FILE_NEU(source(stem + ".wav", 3), want, mc, "AUDIO");
    }
    SPLIT_STEREO_FILES(P(), "out.xml");
    // The records in list order: each source's channel 1, then the
    // further channels appended in turn.
    std::vector<std::string> got;
    for (SAVEZEIGER f = ANF_SAVE_ZEIGER; f != nullptr; f = f->NEXT) got.push_back(f->PFAD);
    std::vector<std::string> want;
    const std::size_t sources = row.stems.size();
    for (std::size_t s = 0; s < sources; ++s) want.push_back(out() + row.got[s * 3]);
    for (std::size_t s = 0; s < sources; ++s)
      for (std::size_t k = 1; k < 3; ++k) want.push_back(out() + row.got[s * 3 + k]);
    EXPECT_EQ(got, want);
    for (const std::string& name : row.taken) EXPECT_EQ(testing_support::ReadFile(out() + name), "there before");
  }
}

}  // namespace
