// Post-load clip checks (CHECK_EVENTS, CLEAR_EVENTS) and the automatic
// fades of the writers (AUTOFADE_ALONG). SORTIERE_EVENTS is in clip_sort.cpp.
//
// Reads ANFANGTRACKZEIGER, ANFANG_DATEI_ZEIGER, ANF_SAVE_ZEIGER, OFFSET,
// SAMPLERATE, CMX_SOURCETC_IS_BWFTC, EDIT_CLEAR, AUTOFADE, AUTOFADETIME,
// AUTOFADEKURVE. Writes clip fields and links, trackliste.STEREOSPLIT,
// STEREO_TRACK, ANFANG_CLEARED_EDITS, the message list, the log window's
// text and status panel 0.
#include "model/pruefen.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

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

// ---------------------------------------------------------------------------
// AUTOFADE_ALONG

namespace {

// The writers ask for every written clip's fades; the save list is indexed by
// ID once and kept until the list changes. A hit is checked against the
// record (the audio steps may renumber records); a miss is trusted while
// the list has the same head and tail.
struct SaveLookup {
  bool built = false;
  SAVEZEIGER head = nullptr;
  SAVEZEIGER tail = nullptr;
  std::unordered_map<int64_t, SAVEZEIGER> by_id;

  static SAVEZEIGER tail_of(SAVEZEIGER h) {
    if (h == nullptr) return nullptr;
    return h->LAST != nullptr ? h->LAST : h;
  }

  void build() {
    by_id.clear();
    for (SAVEZEIGER a = ANF_SAVE_ZEIGER; a != nullptr; a = a->NEXT) by_id.emplace(a->ID, a);
    head = ANF_SAVE_ZEIGER;
    tail = tail_of(ANF_SAVE_ZEIGER);
    built = true;
  }

  SAVEZEIGER find(int64_t id) {
    if (!built || head != ANF_SAVE_ZEIGER) build();
    auto it = by_id.find(id);
    if (it != by_id.end() && it->second->ID == id) return it->second;
    if (it != by_id.end() || tail != tail_of(ANF_SAVE_ZEIGER)) {
      build();
      it = by_id.find(id);
      if (it != by_id.end()) return it->second;
    }
    return nullptr;
  }
};

SaveLookup g_save_lookup;

// Length of the clip's file in the save list; 0 when unknown.
int64_t file_length(const eventliste& c) {
  SAVEZEIGER f = g_save_lookup.find(c.DATEIID);
  if (f == nullptr || f->LENGTH < 0) return 0;
  return f->LENGTH;
}

}  // namespace

void FORGET_AUTOFADE_INDEX() { g_save_lookup = SaveLookup{}; }

namespace {

// The file lengths of the clips a run of automatic fades weighs: the
// clip last asked about keeps its length, as the edge after a clip is
// weighed from its own call and again from the next clip's.
class FileRoom {
 public:
  // The file has half a fade of sound after the clip's source out (or its
  // length is unknown).
  bool after(const eventliste& c, int64_t h) {
    if (&c != clip_) {
      clip_ = &c;
      length_ = file_length(c);
    }
    return length_ == 0 || c.RECOUT + h < length_;
  }

 private:
  const eventliste* clip_ = nullptr;
  int64_t length_ = 0;
};

// The clip has half a fade of sound before its source in, and of timeline
// before its start.
bool room_before(const eventliste& c, int64_t h) { return h < c.RECIN && h <= c.PLAYIN; }

// Fades of these lengths fit the clip once it has grown by grow: together
// shorter than the clip, so that a fade-in and a fade-out never meet.
bool fades_fit(const eventliste& c, int64_t in, int64_t out, int64_t grow) {
  return in + out < c.PLAYOUT - c.PLAYIN + grow;
}

void give_fade_in(EVENTZEIGER c, int64_t h, int64_t fade) {
  c->RECIN -= h;
  c->PLAYIN -= h;
  c->FADEIN = static_cast<int32_t>(fade);
  c->FADEINSTAERKE = AUTOFADEKURVE;
}

void give_fade_out(EVENTZEIGER c, int64_t h, int64_t fade) {
  c->PLAYOUT += h;
  c->RECOUT += h;
  c->FADEOUT = static_cast<int32_t>(fade);
  c->FADEOUTSTAERKE = AUTOFADEKURVE;
}

// The fades the clip may take: a fade-out where its file has half a fade
// of sound after it and the clip after it half a fade before its source
// in; a fade-in where it has half a fade of sound before its source in.
bool may_fade_out(const eventliste& c, const eventliste* next, int64_t h, FileRoom& room) {
  return c.FADEOUT == 0 && (next == nullptr || next->RECIN > h) && room.after(c, h);
}
bool may_fade_in(const eventliste& c, int64_t h) { return c.FADEIN == 0 && h < c.RECIN; }

// The longest fade up to f the clip holds as it lies beside its other fade.
int64_t fade_within(const eventliste& c, int64_t other, int64_t f) {
  return std::min<int64_t>(f, c.PLAYOUT - c.PLAYIN - other - 1);
}

// A fade of f, the clip widened by grow where grow is not 0 and the whole
// fade fits it so; else the fade that fits within the clip as it lies.
void fade_out(EVENTZEIGER c, int64_t grow, int64_t f) {
  if (grow > 0 && fades_fit(*c, c->FADEIN, f, grow)) {
    give_fade_out(c, grow, f);
    return;
  }
  const int64_t fade = fade_within(*c, c->FADEIN, f);
  if (fade > 0) give_fade_out(c, 0, fade);
}

void fade_in(EVENTZEIGER c, int64_t grow, int64_t f) {
  if (grow > 0 && fades_fit(*c, f, c->FADEOUT, grow)) {
    give_fade_in(c, grow, f);
    return;
  }
  const int64_t fade = fade_within(*c, c->FADEOUT, f);
  if (fade > 0) give_fade_in(c, 0, fade);
}

// The edge between p and the clip n after it (either may be none), both
// sides at once, so that the order the clips are asked in does not matter.
// At a hard cut where both may fade, a crossfade centred on the cut as
// long as the two clips then overlap: the later clip widens by half the
// fade (h), the earlier one by the rest, so that a fade of an odd length
// lies whole in the overlap and a reader takes it as it was given. Where
// only one may, that one fades within itself. Into a gap a clip widens by
// half a fade where the gap holds the halves of both sides that fade, else
// its fade lies within it. Clips laid over one another are left as they
// lie (their files are not measured).
void fade_edge(EVENTZEIGER p, EVENTZEIGER n, int64_t h, int64_t f, FileRoom& room) {
  const int64_t gap = p != nullptr && n != nullptr ? n->PLAYIN - p->PLAYOUT : std::numeric_limits<int64_t>::max();
  if (gap < 0) return;
  const bool in = n != nullptr && may_fade_in(*n, h);
  const bool out = p != nullptr && may_fade_out(*p, n, h, room);
  if (!out && !in) return;
  const int64_t rest = f - h;
  if (gap == 0 && out && in && room_before(*n, h) && room.after(*p, rest) && fades_fit(*p, p->FADEIN, f, rest) &&
      fades_fit(*n, f, n->FADEOUT, h)) {
    give_fade_out(p, rest, f);
    give_fade_in(n, h, f);
    return;
  }
  const bool grow = gap >= (out && in ? 2 * h : h);
  if (out) fade_out(p, grow ? h : 0, f);
  if (in) fade_in(n, grow && room_before(*n, h) ? h : 0, f);
}

// The automatic fade in samples; 0 where none is given (no fade of no
// length, nor of a length no fade field holds).
int64_t autofade_length() {
  if (!AUTOFADE) return 0;
  const int64_t f = WANDEL_MS(AUTOFADETIME, SAMPLERATE);
  return f <= 0 || f > std::numeric_limits<int32_t>::max() ? 0 : f;
}

// Each fade widens the clip by half the fade on the timeline and in the
// source alike, so it stays in sync, where that moves it onto no other
// clip; elsewhere it lies within the clip.
void fades_between(EVENTZEIGER prev, EVENTZEIGER c, EVENTZEIGER next, int64_t f, FileRoom& room) {
  const int64_t h = f / 2;
  fade_edge(prev, c, h, f, room);
  fade_edge(c, next, h, f, room);
}

}  // namespace

void AUTOFADE_ALONG(const std::vector<EVENTZEIGER>& clips, const std::function<bool(EVENTZEIGER)>& takes) {
  const int64_t f = autofade_length();
  if (f == 0) return;
  FileRoom room;
  for (std::size_t i = 0; i < clips.size(); ++i)
    if (clips[i] != nullptr && (!takes || takes(clips[i])))
      fades_between(i > 0 ? clips[i - 1] : nullptr, clips[i], i + 1 < clips.size() ? clips[i + 1] : nullptr, f,
                    room);
}

}  // namespace model
