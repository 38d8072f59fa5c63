// Small sessions built in a test for the audio steps that work on the
// loaded session (consolidation, phase inversion, combination): tracks,
// media files registered in ANFANG_DATEI_ZEIGER, clips that play them, and
// the chunks of a written WAV file.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "audio/wav_layout.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/registry.h"
#include "support/media_tools.h"
#include "support/recording_ui.h"
#include "support/temp_dir.h"
#include "wav_parse.h"

namespace testing_support {

// A fresh session at 48 kHz and 25 frames, a temporary folder with the
// project folder P() in it, and a recording window.
class AudioSessionTest : public ::testing::Test {
 public:
  void SetUp() override {
    model::RESET_VARIABLEN();
    model::SAMPLERATE = 48000;
    model::FRAMERATE = 25;
    model::SAVEDAUDIODATEIEN = 0;  // a save's counter, not reset with the session
  }
  void TearDown() override { model::RESET_VARIABLEN(); }
  std::string P() const { return dir.file("proj"); }
  TempDir dir;
  RecordingUi ui;
};

inline model::TRACKZEIGER MAKE_TRACK(const std::string& name, const std::string& format = "mono",
                                     uint8_t channel_index = 0) {
  model::TRACKZEIGER t = nullptr;
  ++model::TRACKANZAHL;
  model::APPENDTRACK(model::ANFANGTRACKZEIGER, t);
  t->NAME = name;
  t->TYP = "AUDIO";
  t->FORMAT = format;
  t->CHANNELINDEX = channel_index;
  t->SELECTED = 1;
  return t;
}

// The record of a media file in the loaded list (registered once).
inline model::AUDIOZEIGER MAKE_FILE(const std::string& path) {
  std::string p = path;
  int64_t id = 0;
  uint8_t mc = 0;
  int64_t so = 0;
  model::PROOF_EXIST(model::ANFANG_DATEI_ZEIGER, p, id, mc, so, 0, 0, "AUDIO", 0);
  return model::FIND_FILE(model::ANFANG_DATEI_ZEIGER, std::string(), id, std::string());
}

// A clip of len samples at playin playing f from recin on.
inline model::EVENTZEIGER MAKE_CLIP(model::TRACKZEIGER t, model::AUDIOZEIGER f, int64_t playin, int64_t len,
                                    int64_t recin, const std::string& name) {
  model::EVENTZEIGER c = nullptr;
  model::APPENDCLIP(t->CLIPLISTE, c);
  c->DATEIID = f->ID;
  c->PFAD = f->PFAD;
  c->NAME = name;
  c->PLAYIN = playin;
  c->PLAYOUT = playin + len;
  c->RECIN = recin;
  c->RECOUT = recin + len;
  return c;
}

// ---- counter-signal files: every sample holds its frame index and a tag
// of its file, so that any range error is an exact mismatch.

// The sample of frame f of the counter file tagged tag.
inline int32_t counter(int tag, int64_t f) { return static_cast<int32_t>((tag << 20) | f); }

// A mono counter file: 24 bits (tag and index), or 16 bits (the index
// alone, below 32768 frames).
inline std::string counter_wav(int tag, int frames, int bits = 24, int channels = 1) {
  std::string data;
  for (int f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) {
      const int32_t v = bits == 24 ? counter(tag, f) : f;
      for (int b = 0; b < bits / 8; ++b) data += static_cast<char>((v >> (8 * b)) & 0xFF);
    }
  }
  return RiffBuilder()
      .chunk("fmt ", testing_support::fmt_body(1, static_cast<uint16_t>(channels), 48000, static_cast<uint16_t>(bits)))
      .chunk("data", data)
      .bytes();
}

inline std::vector<int32_t> samples24(const std::string& data) {
  std::vector<int32_t> v;
  for (std::size_t i = 0; i + 3 <= data.size(); i += 3)
    v.push_back(static_cast<uint8_t>(data[i]) | (static_cast<uint8_t>(data[i + 1]) << 8) |
                (static_cast<uint8_t>(data[i + 2]) << 16));
  return v;
}

// Frames [from, to) of the counter file tagged tag.
inline void append(std::vector<int32_t>& v, int tag, int64_t from, int64_t to) {
  for (int64_t f = from; f < to; ++f) v.push_back(counter(tag, f));
}

// The chunks of a written file (see wav_parse.h).
using WavChunks = Parsed;
inline WavChunks PARSE_WAV(const std::string& bytes) { return parse(bytes); }

}  // namespace testing_support
