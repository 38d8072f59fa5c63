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

namespace testing_support {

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

// The chunks of a written file, which must be a plain RIFF file with its
// RIFF size right and a zero byte after every odd chunk.
struct WavChunks {
  std::vector<std::pair<std::string, std::string>> chunks;  // id, payload
  std::string get(const std::string& id) const {
    for (const auto& c : chunks)
      if (c.first == id) return c.second;
    return {};
  }
  std::vector<std::string> ids() const {
    std::vector<std::string> v;
    for (const auto& c : chunks) v.push_back(c.first);
    return v;
  }
};

inline WavChunks PARSE_WAV(const std::string& bytes) {
  WavChunks p;
  EXPECT_GE(bytes.size(), 12u);
  if (bytes.size() < 12) return p;
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(8, 4), "WAVE");
  EXPECT_EQ(audio::GET32(bytes, 4), bytes.size() - 8) << "RIFF size";
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::string id = bytes.substr(at, 4);
    const uint32_t size = audio::GET32(bytes, at + 4);
    EXPECT_LE(at + 8 + size, bytes.size()) << id;
    p.chunks.push_back({id, bytes.substr(at + 8, size)});
    if (size & 1) {
      EXPECT_EQ(bytes[at + 8 + size], '\0') << "pad after " << id;
    }
    at += 8 + size + (size & 1);
  }
  EXPECT_EQ(at, bytes.size());
  return p;
}

}  // namespace testing_support
