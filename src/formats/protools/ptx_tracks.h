// The track tables of PTX sessions, shared by every chunk family: the
// track type and channel format codes in both directions, the tracks a
// written file holds and the walk over them in groups, and the name
// uniqueness of written tracks.
//
// Reads ANFANGTRACKZEIGER; MAKE_TRACK_NAMES_UNIQUE writes trackliste.NAME.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/type_deklaration.h"

namespace protools {

// LOADPTXSESSION.GETTRACKCONFIG: TYP, FORMAT, CHANNELINDEX and STEREOSPLIT
// of a track from its type and format codes; format_text gets the format.
void GETTRACKCONFIG(model::TRACKZEIGER t, int16_t type_code, uint16_t format_code, std::string& format_text);

// The text and channels - 1 of a channel format code that a written file
// may hold (0 to 10 and 12); false for any other code.
bool CHANNEL_FORMAT(uint16_t format_code, std::string& text, int32_t& channels_minus_1);

// SAVE_PTX.GETTRACKINFO: the codes a track is written with.
void GETTRACKINFO(model::TRACKZEIGER t, uint16_t& type_code, uint16_t& format_code, int32_t& channels_minus_1);

// One written track with the tracks of its group (the CHANNELINDEX tracks
// that follow it, taken as they are).
struct TrackGroup {
  model::TRACKZEIGER head = nullptr;
  std::vector<model::TRACKZEIGER> members;  // head first
  uint16_t format_code = 0;
  int32_t channels = 1;
  // Each clip is written once per channel (a multichannel track held as
  // one track).
  bool multichannel = false;
};

// Whether a track is written when the walk reaches it as a group head:
// selected, and "AUDIO" (an empty TYP counts as "AUDIO").
bool IS_WRITTEN_TRACK(model::TRACKZEIGER t);

// The track walk of the writer: the written tracks in list order with
// their groups.
std::vector<TrackGroup> WRITTEN_TRACK_GROUPS();

// The name suffix of channel k of a multichannel clip (".L", ".R", ...).
std::string CHANNEL_SUFFIX(int k);

// Gives written tracks names no other track has, by appending "1".
void MAKE_TRACK_NAMES_UNIQUE();

}  // namespace protools
