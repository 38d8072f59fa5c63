// The split per channel of the Nuendo XML save: 20,000 clips on 64
// selected expanded tracks playing 2,000 six-channel files, each file
// split once (by a splitter in the step table that writes no audio and
// names six channel files) and every further clip relinked through the
// channel chain. The session is built anew for each run, outside the
// timing. Media headers go to a layer that finds no file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "audio/audio_steps.h"
#include "formats/edl/session_build.h"
#include "formats/nuendo/xml_save.h"
#include "model/konstanten.h"
#include "model/media_files.h"

namespace {

model::MemoryMediaFiles no_files;

constexpr int kTracks = 64, kFiles = 2000, kChannels = 6;

void build(int clips) {
  using namespace model;
  RESET_VARIABLEN();
  SAMPLERATE = 48000;
  FRAMERATE = 25;
  TRACKZEIGER tracks[kTracks];
  for (int t = 0; t < kTracks; ++t) tracks[t] = testing_support::BuildTrack("T" + std::to_string(t));
  for (int i = 0; i < clips; ++i) {
    const int t = i % kTracks;
    const int64_t at = static_cast<int64_t>(i / kTracks) * 48000;
    EVENTZEIGER c = testing_support::BuildClip(tracks[t], "/Volumes/Media/f" + std::to_string(i % kFiles) + ".wav",
                                               at, at + 24000, 0, "c");
    c->CHANNEL = static_cast<int8_t>(t % kChannels + 1);
  }
  for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a != nullptr; a = a->NEXT) {
    a->CHANNELS = kChannels;
    a->MULTICHANNEL = 1;
    a->OFFLINE = 0;
    a->TYP = "AUDIO";
  }
  SAVEDAUDIODATEIEN = kFiles;
}

void BM_SplitReplaceEvents(benchmark::State& state) {
  model::set_media_files(&no_files);
  std::string dir = (std::filesystem::temp_directory_path() / "qv-nsplit-bench-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  std::filesystem::create_directories(dir + "/P/Audio Files");
  audio::AudioSteps steps = audio::STEPS();
  steps.SPLITAUDIO_WAV = [](model::AUDIOZEIGER f, const std::string& base) {
    model::NAMENARRAY.clear();
    for (int j = 1; j <= f->CHANNELS; ++j) model::NAMENARRAY.push_back(base + "_" + std::to_string(j) + ".wav");
    return audio::StepResult::done(static_cast<uint8_t>(f->CHANNELS));
  };
  audio::set_steps(&steps);
  const int clips = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    build(clips);
    state.ResumeTiming();
    nuendo::SPLITREPLACEEVENTSPTX(dir + "/P", dir + "/P.xml");
    state.PauseTiming();
    int64_t relinked = 0;
    for (model::TRACKZEIGER t = model::ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
      for (model::EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) relinked += c->MULTICHANNEL == 0;
    if (relinked != clips) state.SkipWithError("not every clip was relinked");
    state.ResumeTiming();
  }
  state.counters["clips"] = static_cast<double>(clips);
  audio::set_steps(nullptr);
  model::RESET_VARIABLEN();
  model::set_media_files(nullptr);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_SplitReplaceEvents)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
