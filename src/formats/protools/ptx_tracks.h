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

namespace frame {
class SaveMedia;
}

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
// that follow it, taken as they are). A track of its own (CHANNELINDEX 0)
// takes as many channels as the widest file one of its clips plays whole:
// a track of no kind, a "mono" or a "stereo" track that plays a stereo or
// 6-channel file is written as a stereo or 5.1 track, a track of a format
// of no channels ("not") as a mono one.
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
// selected, and "AUDIO" (an empty TYP counts as "AUDIO"), or a "VIDEO"
// track that holds sound clips, written as an audio track.
bool IS_WRITTEN_TRACK(model::TRACKZEIGER t);

// The track walk of the writer: the written tracks in list order with
// their groups; the files of their clips from the save's file index (the
// first form builds one).
std::vector<TrackGroup> WRITTEN_TRACK_GROUPS();
std::vector<TrackGroup> WRITTEN_TRACK_GROUPS(const frame::SaveMedia& media);

// The name suffix of channel k of a multichannel clip (".L", ".R", ...).
std::string CHANNEL_SUFFIX(int k);

// Gives written tracks names no other track has, by appending "1".
void MAKE_TRACK_NAMES_UNIQUE();
// The same for the groups of WRITTEN_TRACK_GROUPS found already.
void MAKE_TRACK_NAMES_UNIQUE(const std::vector<TrackGroup>& groups);

}  // namespace protools
