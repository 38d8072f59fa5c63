// Builds a session by hand for writer tests and benchmarks, through the
// list routines and the media registry as a reader would.
#pragma once

#include <string>
#include <vector>

#include "model/konstanten.h"
#include "model/listen.h"
#include "model/registry.h"

namespace testing_support {

// A track appended at the end, selected, named name.
inline model::TRACKZEIGER BuildTrack(const std::string& name, bool stereo = false) {
  using namespace model;
  ++TRACKANZAHL;
  TRACKZEIGER t = nullptr;
  APPENDTRACK(ANFANGTRACKZEIGER, t);
  t->NAME = name;
  t->TYP = "AUDIO";
  t->FORMAT = stereo ? "stereo" : "mono";
  t->STEREOSPLIT = stereo ? 1 : 0;
  t->SELECTED = 1;
  return t;
}

// A clip of the file at path (registered or found), from in to out on the
// time line, from recin in the file.
inline model::EVENTZEIGER BuildClip(model::TRACKZEIGER t, const std::string& path, int64_t in, int64_t out,
                                    int64_t recin, const std::string& name = "") {
  using namespace model;
  EVENTZEIGER c = nullptr;
  APPENDCLIP(t->CLIPLISTE, c);
  std::string p = path;
  int64_t id = 0;
  uint8_t multi = 0;
  int64_t offset = 0;
  PROOF_EXIST(ANFANG_DATEI_ZEIGER, p, id, multi, offset, recin, recin + out - in, "AUDIO", 0);
  c->DATEIID = c->ORIGDATEIID = id;
  c->MULTICHANNEL = multi;
  c->PLAYIN = in;
  c->PLAYOUT = out;
  c->RECIN = recin;
  c->RECOUT = recin + out - in;
  c->NAME = c->ORIGNAME = name;
  c->PFAD = p;
  return c;
}

// A new empty session at 48000 Hz and 25 fps.
inline void FreshSession() {
  model::RESET_VARIABLEN();
  model::SAMPLERATE = 48000;
  model::FRAMERATE = 25;
}

// The names of the session's tracks in list order.
inline std::vector<std::string> TrackNames() {
  std::vector<std::string> v;
  for (model::TRACKZEIGER t = model::ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) v.push_back(t->NAME);
  return v;
}

}  // namespace testing_support
