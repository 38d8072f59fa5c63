// Post-load clip checks (CHECK_EVENTS, CLEAR_EVENTS). SORTIERE_EVENTS is in
// clip_sort.cpp.
//
// Reads ANFANGTRACKZEIGER, ANFANG_DATEI_ZEIGER, OFFSET, SAMPLERATE,
// CMX_SOURCETC_IS_BWFTC, EDIT_CLEAR. Writes clip fields and links,
// trackliste.STEREOSPLIT, STEREO_TRACK, ANFANG_CLEARED_EDITS, the message
// list, the log window's text and status panel 0.
#include "model/pruefen.h"

#include <cstdint>
#include <string>

#include "model/id_index.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/messages.h"
#include "model/timecode.h"
#include "model/ui_port.h"

namespace model {

// ---------------------------------------------------------------------------
// CHECK_EVENTS

void CHECK_EVENTS() {
  STATUS("check events...");
  const MediaIdIndex files(ANFANG_DATEI_ZEIGER, &audioliste::ID);
  WorkPump pump;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    bool flagged = t->STEREOSPLIT != 0;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      pump();
      // Picture and sound files may be numbered apart (a list that names
      // each row's kind): the clip's file is the one of its kind.
      AUDIOZEIGER f = files.find_of_kind(c->DATEIID, c->TYP == "VIDEO");
      if (f == nullptr) continue;
      if (f->MULTICHANNEL != 0) {
        c->MULTICHANNEL = 1;
        // The track is counted once, however many of its clips play a
        // multichannel file.
        if (t->STEREOSPLIT == 0 && !flagged) {
          t->STEREOSPLIT = 1;
          ++STEREO_TRACK;
          flagged = true;
        }
      }
      // A source in read as the recorder's timecode becomes a position in
      // the file, also where it is the stamp itself (the clip then starts
      // at the file's first sample). After the shift RECIN no longer equals
      // PARTOFFSET, so a second check leaves the clip alone.
      if (CMX_SOURCETC_IS_BWFTC && c->RECIN != 0 && c->RECIN == c->PARTOFFSET) {
        c->RECIN -= f->TIMESTAMP;
        c->RECOUT -= f->TIMESTAMP;
      }
      c->PFAD = f->PFAD;
    }
  }
}

// ---------------------------------------------------------------------------
// CLEAR_EVENTS

namespace {

bool is_empty_clip(const eventliste& c) { return c.PLAYIN == 0 && c.PLAYOUT == 0; }

// The kept copy of a removed clip: the fields the log export shows, the
// rest as NEWCLIP leaves them.
EVENTZEIGER cleared_copy(const eventliste& c) {
  EVENTZEIGER k = nullptr;
  NEWCLIP(k);
  k->PLAYIN = c.PLAYIN;
  k->PLAYOUT = c.PLAYOUT;
  k->RECIN = c.RECIN;
  k->RECOUT = c.RECOUT;
  k->GAIN = c.GAIN;
  k->MUTE = c.MUTE;
  k->LOCK = c.LOCK;
  k->FADEIN = c.FADEIN;
  k->FADEINSTAERKE = c.FADEINSTAERKE;
  k->FADEINKURVE = c.FADEINKURVE;
  k->FADEOUT = c.FADEOUT;
  k->FADEOUTSTAERKE = c.FADEOUTSTAERKE;
  k->FADEOUTKURVE = c.FADEOUTKURVE;
  k->NAME = c.NAME;
  k->TYP = c.TYP;
  COPY_KIND_SOURCE_AND_VOLUME(c, *k);
  k->PFAD = c.PFAD;
  k->USED = c.USED;
  k->DATEIID = c.DATEIID;
  k->ORIGDATEIID = c.ORIGDATEIID;
  k->CLIPINDEX = c.CLIPINDEX;
  return k;
}

}  // namespace

void CLEAR_EVENTS(bool keep_covered) {
  STATUS("clearing events...");
  ui().log_text("\r\n------------------------------\r\n");

  // The cleared edits are kept in removal order behind those of earlier
  // calls; the tail is found once, not once per removed clip.
  EVENTZEIGER kept_tail = ANFANG_CLEARED_EDITS;
  while (kept_tail != nullptr && kept_tail->NEXT != nullptr) kept_tail = kept_tail->NEXT;

  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    EVENTZEIGER prev = nullptr;  // the last clip kept so far
    EVENTZEIGER c = t->CLIPLISTE;
    while (c != nullptr) {
      EVENTZEIGER next = c->NEXT;
      // A clip lying under its predecessor (not just its fade-in) or an
      // empty clip is dropped with EDIT_CLEAR, but never the last clip of
      // the track; a part event always goes.
      const bool hidden = !keep_covered && prev != nullptr && prev->PLAYOUT >= c->PLAYOUT &&
                          c->PLAYOUT - c->PLAYIN > c->FADEIN;
      const bool remove =
          c->PARTFLAG != 0 || (next != nullptr && EDIT_CLEAR && (hidden || is_empty_clip(*c)));
      if (!remove) {
        prev = c;
        c = next;
        continue;
      }

      if (next != nullptr) next->PREV = prev;
      if (prev != nullptr) {
        prev->NEXT = next;
      } else {
        t->CLIPLISTE = next;
      }

      const std::string line = "Loading: Edit cleared: Track " + t->NAME + " " +
                                std::to_string(c->DATEIID) + " " + c->NAME + " " + c->PFAD +
                                " at " + WANDEL_SAMPLESTOTC(false, c->PLAYIN + OFFSET, SAMPLERATE);
      FEHLERSAMMELN(line);
      ui().log_text(line + "\r\n");

      EVENTZEIGER k = cleared_copy(*c);
      if (kept_tail == nullptr) {
        ANFANG_CLEARED_EDITS = k;
      } else {
        kept_tail->NEXT = k;
        k->PREV = kept_tail;
      }
      kept_tail = k;
      ANFANG_CLEARED_EDITS->LAST = k;

      c = next;
    }
    // Keep the tail right, so a later append links behind the real last
    // clip.
    if (t->CLIPLISTE != nullptr) t->CLIPLISTE->LAST = prev;
  }
}

}  // namespace model
