// List routines: make session records, append them to their lists, insert
// and unlink clips, copy clips, automation and whole tracks. Records belong
// to the session arena; nothing here releases a record.
//
// The append routines keep the tail in the first record (LAST), link the
// new record behind it and set the new record's own LAST to itself, so an
// append costs the same whatever the length of the list.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "model/type_deklaration.h"

namespace model {

void NEWCLIP(EVENTZEIGER& p);
void APPENDCLIP(EVENTZEIGER& head, EVENTZEIGER& p);
void INSERTCLIP(EVENTZEIGER& after, EVENTZEIGER& p);
void DELETECLIP(EVENTZEIGER& clip);
void COPYCLIP(EVENTZEIGER src, EVENTZEIGER dst);
// The region kind (LWTYP), the volume name (LWNAME) and the source before
// a reconform (ORIGSOURCE) of src onto dst, for the copies that take a clip
// field by field; dst gets a side record only when src has one.
void COPY_KIND_SOURCE_AND_VOLUME(const eventliste& src, eventliste& dst);

void NEWTRACK(TRACKZEIGER& p);
void APPENDTRACK(TRACKZEIGER& head, TRACKZEIGER& p);
void NEW_TRACK(TRACKZEIGER t);
void COPY_TRACK(TRACKZEIGER src, TRACKZEIGER& dst);
void COPYAUTOMATION(TRACKZEIGER src, TRACKZEIGER& dst);
// Inserts a mono track behind each selected audio track that plays split
// multichannel files, for each further channel; afterwards the selected
// tracks are numbered again (OUTNUMMER) in list order. A clip that plays
// one channel of a split file (CHANNEL) plays that channel's file on its
// own track instead, and calls for no channel track.
void EINFUEGEN_TRACKS_RECHTS(TRACKZEIGER first);

// Whether a track or clip kind plays audio: "AUDIO", or no kind at all, as
// the readers of lists without track kinds (AES31, OpenTL, Vegas, PT5) leave
// it.
inline bool PLAYS_AUDIO(const std::string& typ) { return typ.empty() || typ == "AUDIO"; }

// A clip plays the channel of its file its CHANNEL names (from 1), or every
// channel of it (0: a clip of a stereo file that plays both).
inline bool PLAYS_EVERY_CHANNEL(const eventliste& c) { return c.CHANNEL == 0; }
// Whether a clip plays one channel of a file of more channels than one: a
// CHANNEL from 2 on, or the first channel of a file known to hold more
// (file_channels; 0 where its header was not read). A clip of the one
// channel of a mono file plays that file.
inline bool PLAYS_ONE_CHANNEL(const eventliste& c, int32_t file_channels) {
  return c.CHANNEL >= 2 || (c.CHANNEL == 1 && file_channels >= 2);
}

// A Pro Tools multichannel track loads as its head track (kind "AUDIO",
// CHANNELINDEX the channels - 1) followed by one track per further channel,
// marked by CHANNELOFHEAD. Fed every track of the list in order, tells
// whether a track is such a channel track of the head before it; a track
// of its own behind a multichannel track (or a head that lost its channel
// tracks) is none.
class ChannelTracks {
 public:
  bool follows_head(const trackliste& t) {
    if (next_ != 0 && t.CHANNELOFHEAD == next_) {
      next_ = next_ < last_ ? next_ + 1 : 0;
      return true;
    }
    next_ = 0;
    if (t.TYP == "AUDIO" && t.CHANNELINDEX > 0 && t.CHANNELOFHEAD == 0) {
      next_ = 2;
      last_ = t.CHANNELINDEX + 1;
    }
    return false;
  }

 private:
  int next_ = 0;
  int last_ = 0;
};

// The selected channel tracks that play nothing but further channels of
// their selected head's clips: for each of their clips the head has a clip
// of the same multichannel file at the same place and source offset. A
// writer that writes a clip with every channel of its file writes the head
// only; channel tracks of mono files (a stereo track of two mono files) are
// not among them until the combination of split files has interleaved
// them into the file the head's clip at the same place plays. Takes the
// clips' loaded file ids (before the save list).
std::vector<TRACKZEIGER> CHANNEL_TRACKS_PLAYED_BY_HEAD();
// Those tracks, and the clips of the other selected channel tracks that
// their head plays so (a channel track that also plays clips of its own,
// such as a right channel's clip at a place where the left plays another
// file): a writer that writes the head with those clips writes the channel
// track with the rest only. Each clip with its track, in list order; one
// walk of the session.
// The head's clips that play those clips' channels with their own, each
// once in the order first met: a writer that writes the head so writes
// each of them with every channel of its file.
struct PlayedByHead {
  std::vector<TRACKZEIGER> tracks;
  std::vector<std::pair<TRACKZEIGER, EVENTZEIGER>> clips;
  std::vector<EVENTZEIGER> heads;
};
PlayedByHead PLAYED_BY_HEAD();

void NEWAUDIOFILE(AUDIOZEIGER& p);
void APPENDAUDIOFILE(AUDIOZEIGER& head, AUDIOZEIGER& p);
// A save record at the tail of head that refers to a new blank file record
// of its own.
void APPENDAUDIOFILE(SAVEZEIGER& head, SAVEZEIGER& p);

void APPENDGAIN(GAINZEIGER& head, GAINZEIGER& p);
void APPENDMUTE(MUTEZEIGER& head, MUTEZEIGER& p);
void APPENDPAN(PANZEIGER& head, PANZEIGER& p);

void APPENDMARKER(MARKERZEIGER& head, MARKERZEIGER& p);

// Links an existing record at the tail of a list (the append step without
// the allocation), for readers that make a record first and link it later.
template <class T>
void LINK_AT_TAIL(T*& head, T* p) {
  p->NEXT = nullptr;
  if (head == nullptr) {
    head = p;
    p->PREV = nullptr;
  } else {
    T* tail = head->LAST != nullptr ? head->LAST : head;
    p->PREV = tail;
    tail->NEXT = p;
  }
  head->LAST = p;
  p->LAST = p;
}

// The one sorted insert of the marker readers: links marker records (made
// by the caller, position set, counted in MARKERANZAHL by the caller as
// APPENDMARKER counts) into a list kept in POSITION order. A new record
// goes after the records of its position, so markers that share a place
// keep the order they are read in (and a writer writes them in) from one
// trip to the next; lengths stay as they are, and NEXT, PREV and the
// head's LAST (the tail, as APPENDMARKER leaves it) stay right after each
// insert.
//
// The index of the first record of each position is built once over the
// list as it stands, so n inserts cost O(n log n), and a position behind
// the last marker (a list read in order) costs constant time. While the
// object lives the list changes only through insert(): a reader keeps one
// object for all its markers.
class MarkerSortedInsert {
 public:
  explicit MarkerSortedInsert(MARKERZEIGER& head);
  void insert(MARKERZEIGER m);

 private:
  MARKERZEIGER& head_;
  MARKERZEIGER tail_ = nullptr;
  std::map<int64_t, MARKERZEIGER> first_;
};

}  // namespace model
