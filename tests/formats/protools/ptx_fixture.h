// The common frame of the PTX reader and writer tests: a reset session,
// a file layer that finds no media, the recording port, no pinned key byte
// left behind, and helpers to list what the session and the port hold.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/protools/ptx_write.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/media_files.h"
#include "model/messages.h"
#include "support/recording_ui.h"

namespace testing_support {

class PtxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model::set_media_files(&no_files);
    model::RESET_VARIABLEN();
    model::ANFANG_FEHLERLISTE = nullptr;
    model::LOGMESSAGES.clear();
    model::DUMMYST = "/nonexistent/DUMMY.WAV";
  }
  void TearDown() override {
    protools::PTX_FIX_KEY(std::nullopt);
    model::RESET_VARIABLEN();
    model::set_media_files(nullptr);
  }
  std::vector<std::string> box_texts() const {
    std::vector<std::string> v;
    for (const auto& b : ui.boxes) v.push_back(b.text);
    return v;
  }
  // Appends a track as a load would leave it.
  static model::TRACKZEIGER track(const std::string& name, const std::string& typ = "AUDIO",
                                  const std::string& format = "mono") {
    model::TRACKZEIGER t = nullptr;
    model::APPENDTRACK(model::ANFANGTRACKZEIGER, t);
    t->NAME = name;
    t->TYP = typ;
    t->FORMAT = format;
    ++model::TRACKANZAHL;
    return t;
  }
  static std::vector<model::TRACKZEIGER> tracks() {
    std::vector<model::TRACKZEIGER> v;
    for (model::TRACKZEIGER t = model::ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) v.push_back(t);
    return v;
  }

  model::MemoryMediaFiles no_files;
  RecordingUi ui;
};

}  // namespace testing_support
