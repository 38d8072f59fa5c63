// The chunks of the WAV files the audio steps write, and the data of a
// source, read here by a plain walk for the tests to compare; the files of
// a folder and the record of a media file.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "audio/wav_layout.h"
#include "model/media_header.h"
#include "model/type_deklaration.h"
#include "support/temp_dir.h"

namespace testing_support {

using audio::GET32;
using audio::GET64;

// The chunks of a written file, which must be a plain RIFF file with its
// RIFF size right and a zero byte after every odd chunk.
struct Parsed {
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

inline Parsed parse(const std::string& bytes) {
  Parsed p;
  EXPECT_GE(bytes.size(), 12u);
  if (bytes.size() < 12) return p;
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(8, 4), "WAVE");
  EXPECT_EQ(GET32(bytes, 4), bytes.size() - 8) << "RIFF size";
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::string id = bytes.substr(at, 4);
    const uint32_t size = GET32(bytes, at + 4);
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

// The data of a source file by a plain walk (RF64 through its ds64).
inline std::string source_data(const std::string& bytes) {
  std::size_t at = 12;
  uint64_t ds64_data = 0;
  while (at + 8 <= bytes.size()) {
    const std::string id = bytes.substr(at, 4);
    uint64_t size = GET32(bytes, at + 4);
    if (id == "ds64") ds64_data = GET64(bytes, at + 16);
    if (id == "data" || id == "DATA") {
      if (size == 0xFFFFFFFF) size = ds64_data;
      return bytes.substr(at + 8, static_cast<std::size_t>(std::min<uint64_t>(size, bytes.size() - at - 8)));
    }
    at += 8 + size + (size & 1);
  }
  return {};
}

// The record of an audio file as the media reader fills it.
inline model::audioliste RECORD_OF(const std::string& path) {
  model::audioliste r;
  model::READ_FILE_PROPERTIES(path, r);
  r.PFAD = path;
  r.TYP = "AUDIO";
  return r;
}

}  // namespace testing_support
