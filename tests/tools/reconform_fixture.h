// A session built by hand for the reconform tests: media records with
// known ids, stamps, tapes and tags, tracks and clips, and candidates as a
// scan would leave them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/konstanten.h"
#include "model/listen.h"
#include "support/recording_ui.h"
#include "tools/reconform.h"

namespace testing_support {

class ReconformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model::RESET_VARIABLEN();
    model::SAMPLERATE = 48000;
    model::FRAMERATE = 25;
    model::DUMMYST = "/nonexistent/DUMMY.WAV";
    tools::FOLLOW_BOXES(o);
  }
  void TearDown() override {
    model::RESET_VARIABLEN();
    model::REPLACEFILES = false;
    model::USE_MONOTRACKS = false;
    model::EDL_IS_LOADED = 0;
    model::LOGMESSAGES.clear();
  }

  // A session media record: path, stamp, length, used range [in, out].
  model::AUDIOZEIGER file(const std::string& path, int64_t ts = 0, int64_t len = 0, int64_t in = 0,
                          int64_t out = 0, const std::string& tape = "", const std::string& tag = "") {
    model::AUDIOZEIGER f = nullptr;
    model::APPENDAUDIOFILE(model::ANFANG_DATEI_ZEIGER, f);
    f->ID = ++next_id_;
    f->ORIGID = f->ID;
    f->PFAD = f->ORIGPFAD = path;
    f->TYP = "AUDIO";
    f->CHANNELS = 1;
    f->TIMESTAMP = ts;
    f->LENGTH = len;
    f->MINRECIN = in;
    f->MAXRECOUT = out;
    f->set_meta().TAPE = tape;
    f->set_meta().TAG = tag;
    return f;
  }

  model::TRACKZEIGER track(const std::string& name) {
    ++model::TRACKANZAHL;
    model::TRACKZEIGER t = nullptr;
    model::APPENDTRACK(model::ANFANGTRACKZEIGER, t);
    t->NAME = name;
    t->TYP = "AUDIO";
    return t;
  }

  // A clip of file f on t: play [in, in + len), source from recin.
  model::EVENTZEIGER clip(model::TRACKZEIGER t, model::AUDIOZEIGER f, int64_t in, int64_t len, int64_t recin) {
    model::EVENTZEIGER c = nullptr;
    model::APPENDCLIP(t->CLIPLISTE, c);
    c->DATEIID = c->ORIGDATEIID = f != nullptr ? f->ID : 999999;
    c->PFAD = f != nullptr ? f->PFAD : "/gone.wav";
    c->PLAYIN = in;
    c->PLAYOUT = in + len;
    c->RECIN = recin;
    c->RECOUT = recin + len;
    c->CLIPINDEX = ++next_clip_;
    return c;
  }

  // A candidate with its keys as given.
  model::AUDIOZEIGER cand(const std::string& path, int64_t ts, int64_t len, const std::string& track_key,
                          const std::string& take_key, const std::string& tape = "", const std::string& tag = "") {
    model::AUDIOZEIGER a = tools::NEW_RECONFORM_CANDIDATE();
    a->PFAD = a->ORIGPFAD = path;
    a->TYP = "AUDIO";
    a->CHANNELS = 1;
    a->TIMESTAMP = ts;
    a->LENGTH = len;
    a->set_meta().ORIGTRACK = track_key;
    a->set_meta().ORIGTAKE = take_key;
    a->set_meta().TAPE = tape;
    a->set_meta().TAG = tag;
    ++model::FOUNDFILES;
    return a;
  }

  static std::vector<model::EVENTZEIGER> clips_of(model::TRACKZEIGER t) {
    std::vector<model::EVENTZEIGER> v;
    for (model::EVENTZEIGER c = t != nullptr ? t->CLIPLISTE : nullptr; c != nullptr; c = c->NEXT) v.push_back(c);
    return v;
  }
  static std::vector<model::TRACKZEIGER> tracks() {
    std::vector<model::TRACKZEIGER> v;
    for (model::TRACKZEIGER t = model::ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) v.push_back(t);
    return v;
  }
  // The take files' paths of a tape, take by take.
  static std::vector<std::vector<std::string>> take_files(model::BANDZEIGER b) {
    std::vector<std::vector<std::string>> v;
    for (model::TAKEZEIGER k = b->TAKES; k != nullptr; k = k->NEXT) {
      v.emplace_back();
      for (model::AUDIOZEIGER f = k->FILES; f != nullptr; f = f->NEXT) v.back().push_back(f->PFAD);
    }
    return v;
  }

  tools::ReconformOptions o;
  RecordingUi ui;

 private:
  int64_t next_id_ = 0;
  int32_t next_clip_ = 0;
};

}  // namespace testing_support
