// RESET_LOADEDPTXLISTE: the step after the walk of a PTX load that turns
// the placed clips into the session's clips: the project range, the
// clip-gain envelopes attached, the clips numbered per track and linked to
// their media files, the video files registered, and the two flags that
// tell the Nuendo XML export to split or combine multichannel tracks, and
// the session's clip count.
//
// Globals: ANFANGTRACKZEIGER (the clips), CLIPANZAHL, ANFANGCLIPENVELOPEZEIGER and
// ANFANG_DATEI_ZEIGER (read; video files registered), PROJSTART,
// PROJENDE, SPLITPTX, COMBINEMULTIMONO.
#include <unordered_map>

#include "formats/protools/ptx_read.h"
#include "model/id_index.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/messages.h"
#include "model/registry.h"
#include "model/timecode.h"
#include "model/ui_port.h"

namespace protools {

using namespace model;

void RESET_LOADEDPTXLISTE() {
  STATUS("reset PTX list ...");
  PUMP();
  SPLITPTX = false;
  COMBINEMULTIMONO = 0;
  // The first envelope of each number, and the first file of each ORIGID,
  // as walks from the heads would find them.
  std::unordered_map<int64_t, EVENTZEIGER> envelopes;
  for (EVENTZEIGER e = ANFANGCLIPENVELOPEZEIGER; e != nullptr; e = e->NEXT) envelopes.emplace(e->DATEIID, e);
  const MediaIdIndex files(ANFANG_DATEI_ZEIGER, &audioliste::ORIGID);

  bool first = true;
  // The session's clip count is what its tracks hold: the walk made
  // records besides them (the clip, region and fade definitions, the
  // playlists' copies).
  CLIPANZAHL = 0;
  ChannelTracks channel_tracks;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    // The channel tracks of a multichannel track play the channels of its
    // files: they call for no split and no combination of their own.
    const bool channel_track = channel_tracks.follows_head(*t);
    int32_t i = 0;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT, ++i) {
      ++CLIPANZAHL;
      c->USED = 1;
      c->set_extra().EVENTID = 0;
      c->set_extra().CLIPID = 0;
      // The range starts with the first clip met (a first track without
      // clips does not pin the start to 0).
      if (first) {
        PROJSTART = c->PLAYIN;
        first = false;
      }
      if (c->PLAYIN < PROJSTART) PROJSTART = c->PLAYIN;
      if (c->PLAYOUT > PROJENDE) PROJENDE = c->PLAYOUT;
      if (c->ENVELOPEID != -1) {
        auto it = envelopes.find(c->ENVELOPEID);
        if (it != envelopes.end()) {
          // The points are shared by every clip of the envelope.
          c->GAIN = it->second->GAIN;
          c->ENVELOPEANZAHL = it->second->ENVELOPEANZAHL;
          c->ENVELOPE = it->second->ENVELOPE;
        } else if (!envelopes.empty()) {
          // A clip-gain number the list does not hold is damaged: the
          // clip plays without a gain, and that is told.
          FEHLERSAMMELN("Loading: " + t->NAME + ": the clip " + c->NAME + " at " +
                        WANDEL_SAMPLESTOTC(false, c->PLAYIN + OFFSET, SAMPLERATE) + " names clip gain " +
                        std::to_string(static_cast<uint32_t>(c->ENVELOPEID) + uint64_t{1}) +
                        ", which the clip-gain list does not hold; its gain is left out");
        }
      }
      c->ORIGDATEIID = c->DATEIID;
      c->CLIPINDEX = i + 1;
      const bool region = c->TYP == "REGION";
      if (region) {
        c->ORIGDATEIID = -1;
        c->DATEIID = -1;
        c->PFAD.clear();
      }
      // A region plays no file of its own.
      const AUDIOZEIGER f = region ? nullptr : files.find(c->DATEIID);
      if (f != nullptr) {
        c->ORIGDATEIID = f->ORIGID;
        c->ORIGNAME = c->NAME;
        if (t->TYP == "AUDIO" && !channel_track) {
          if (t->CHANNELINDEX + 1 < f->CHANNELS) SPLITPTX = true;
          if (t->CHANNELINDEX + 1 != f->CHANNELS && t->CHANNELINDEX != 0) ++COMBINEMULTIMONO;
        }
      }
      if (c->TYP == "VIDEO") {
        c->DATEIID = 0;
        uint8_t multichannel = 0;
        int64_t sourceoffset = 0;
        PROOF_EXIST(ANFANG_DATEI_ZEIGER, c->PFAD, c->DATEIID, multichannel, sourceoffset, c->RECIN, c->RECOUT,
                    "VIDEO", 0);
        c->ORIGDATEIID = c->DATEIID;
      }
    }
  }
}

}  // namespace protools
