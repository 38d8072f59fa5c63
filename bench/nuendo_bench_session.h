// The large session of the Nuendo XML benchmarks: tracks of mono audio
// clips with fades on every clip, a clip envelope on every fourth and
// volume points on every track; media registered offline, the save list
// built.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "model/konstanten.h"
#include "model/listen.h"
#include "model/registry.h"
#include "model/saveliste.h"

namespace bench_support {

using namespace model;

// Builds the whole session into the model's global lists, starting from RESET_VARIABLEN so nothing
// of an earlier session stays, and ending with the save list built, so a writer can run straight
// after it.
inline void BuildNuendoSession(int clips, int files, int tracks, int volume_points) {
  RESET_VARIABLEN();
  SAMPLERATE = 48000;
  FRAMERATE = 25;
  PT5_FRAMERATE = 3;
  PROJECT_BITRATE = 24;
  EXPORT_ONLY_USED_FILES = false;
  AUTOFADE = false;
  EDIT_CLEAR = false;
  SETDUMMY = false;
  SAVE_AUTOMATION_DATA = true;
  // One slot per track, filled by APPENDTRACK; tracks must be at least 1, because clips are dealt
  // out by i % tracks below.
  std::vector<TRACKZEIGER> t(static_cast<std::size_t>(tracks));
  for (auto& tr : t) {
    ++TRACKANZAHL;
    APPENDTRACK(ANFANGTRACKZEIGER, tr);
    tr->NAME = "Track " + std::to_string(TRACKANZAHL);
    tr->TYP = "AUDIO";
    tr->FORMAT = "mono";
    for (int p = 0; p < volume_points; ++p) {
      GAINZEIGER g = nullptr;
      APPENDGAIN(tr->GAINLISTE, g);
      // Volume points one second apart at 48 kHz, switching between 0 and -6.5.
      g->POSITION = int64_t{p} * 48000;
      g->VALUE = p % 2 ? "-6.5" : "0";
    }
  }
  int64_t end = 0;
  for (int i = 0; i < clips; ++i) {
    TRACKZEIGER tr = t[static_cast<std::size_t>(i % tracks)];
    EVENTZEIGER c = nullptr;
    APPENDCLIP(tr->CLIPLISTE, c);
    // The path repeats every `files` clips, so several clips share one file, and PROOF_EXIST hands
    // back that file's id through id.
    std::string path = "/nonexistent/bench/Audio Files/take " + std::to_string(i % files) + ".wav";
    int64_t id = 0, off = 0;
    uint8_t multi = 0;
    // Clip i goes to track i % tracks in slot i / tracks, each slot 96000 samples long, so a
    // track's clips butt end to end; with 64 tracks, clip 130 lands on track 2 at 2 * 96000 =
    // 192000.
    const int64_t start = static_cast<int64_t>(i / tracks) * 96000;
    PROOF_EXIST(ANFANG_DATEI_ZEIGER, path, id, multi, off, 0, 96000, "AUDIO", 0);
    c->DATEIID = c->ORIGDATEIID = id;
    c->PLAYIN = start;
    c->PLAYOUT = start + 96000;
    c->RECOUT = 96000;
    c->FADEIN = 2400;
    c->FADEINSTAERKE = i % 3 == 0 ? 0 : 50;
    c->FADEOUT = 4800;
    c->FADEOUTSTAERKE = -50;
    c->GAIN = i % 3 == 0 ? "-3.5" : "0";
    c->NAME = c->ORIGNAME = "clip " + std::to_string(i);
    if (i % 4 == 0) {
      for (int p = 0; p < 8; ++p) {
        GAINZEIGER g = nullptr;
        APPENDGAIN(c->ENVELOPE, g);
        g->POSITION = 1000 + int64_t{p} * 10000;
        g->VALUE = p % 2 ? "-3" : "-1.5";
      }
    }
    // end keeps the latest clip end, which becomes PROJENDE.
    end = std::max(end, start + 96000);
  }
  PROJENDE = end;
  int32_t count = 0;
  // SORTONLYUSEDFILES fills count, which is stored as SAVEDAUDIODATEIEN.
  SORTONLYUSEDFILES(count);
  SAVEDAUDIODATEIEN = count;
}

}  // namespace bench_support
