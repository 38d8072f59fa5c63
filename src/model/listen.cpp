// List routines of the session model: record makers, tail appends, clip
// insert and unlink, and the copies of clips, automation and tracks.
//
// Reads and writes: the list heads passed in, ANFANGTRACKZEIGER (NEW_TRACK,
// COPY_TRACK), ANF_SAVE_ZEIGER (read by EINFUEGEN_TRACKS_RECHTS),
// ZIELDATEINAME (read), the counters CLIPANZAHL, MARKERANZAHL, TRACKANZAHL
// and SELECTED_TRACKS.
//
// Every routine leaves the tail rule intact: the first record of a list
// names the real last record in LAST. A later append trusts that field, so
// a stale tail would make it link behind the wrong record and drop clips.
#include "model/listen.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "model/arena.h"
#include "model/konstanten.h"
#include "model/messages.h"
#include "model/record_copy.h"
#include "model/timecode.h"
#include "model/ui_port.h"

namespace model {

namespace {

// The first record of the clip list that a given record ends. Readers that
// keep clips in play-in order insert one clip after the other at the end of
// a track, so the head found last time is remembered together with the tail
// it was found for; the next insert behind that tail finds it in constant
// time. The entry is trusted only while the session's records live and
// while the remembered head still is a first record naming that tail.
struct ClipHeadCache {
  EVENTZEIGER tail = nullptr;
  EVENTZEIGER head = nullptr;
  std::size_t generation = 0;
};
ClipHeadCache g_clip_head;

EVENTZEIGER first_clip_of(EVENTZEIGER tail) {
  const ClipHeadCache& c = g_clip_head;
  if (c.tail == tail && c.head != nullptr && c.generation == SESSION_ARENA().generation() &&
      c.head->PREV == nullptr && c.head->LAST == tail) {
    return c.head;
  }
  EVENTZEIGER h = tail;
  while (h->PREV != nullptr) h = h->PREV;
  return h;
}

void remember_clip_head(EVENTZEIGER head, EVENTZEIGER tail) {
  g_clip_head = {tail, head, SESSION_ARENA().generation()};
}

// The real last record of a list: the first record's LAST when it names a
// record that ends a chain, else found by one walk (lists built by walking
// to the end never set LAST).
template <class T>
T* tail_of(T* head) {
  if (head == nullptr) return nullptr;
  if (head->LAST != nullptr && head->LAST->NEXT == nullptr) return head->LAST;
  T* t = head;
  while (t->NEXT != nullptr) t = t->NEXT;
  return t;
}

// Links p behind the known tail of the list of head (tail nil for an empty
// list) and keeps the tail rule; returns p as the new tail.
template <class T>
T* link_behind(T*& head, T* tail, T* p) {
  p->NEXT = nullptr;
  if (head == nullptr) {
    head = p;
    p->PREV = nullptr;
  } else {
    p->PREV = tail;
    tail->NEXT = p;
  }
  head->LAST = p;
  p->LAST = p;
  return p;
}

// Appends a copy of each point the source list holds now to the end of
// the destination list. The points are counted first: after COPY_TRACK
// source and copy share their lists, and a walk that appends to the list
// it walks would never reach the end. Each copy takes the append routine's
// defaults for the fields not copied.
template <class T, class Copy>
void append_copies(T*& dst_head, T* src_head, Copy copy) {
  std::size_t n = 0;
  for (T* p = src_head; p != nullptr; p = p->NEXT) ++n;
  T* tail = tail_of(dst_head);
  T* s = src_head;
  for (std::size_t i = 0; i < n; ++i, s = s->NEXT) {
    T* c = SESSION_ARENA().make<T>();
    copy(*s, *c);
    tail = link_behind(dst_head, tail, c);
  }
}

// What the copies of a track take from their source. A copy made by
// COPY_TRACK plays what its source plays, through the same automation
// lists (all four pan lanes); it is a track of its own (links, clips,
// name, number, selection) and not a channel of a multichannel track
// (CHANNELINDEX, CHANNELOFHEAD, ADLCHANNEL, SPLITCHANNEL), and it leaves
// OUTFORMAT to the save.
using Tk = trackliste;
using TrackCopy = CopyPlan<
    Take<&Tk::TYP, &Tk::INPUT, &Tk::OUTPUT, &Tk::OUTID, &Tk::INID, &Tk::PTXTRACKID, &Tk::GAINLISTE, &Tk::MUTELISTE,
         &Tk::PANLISTE, &Tk::PANLISTE2, &Tk::PANLISTE3, &Tk::PANLISTE4, &Tk::VOLPOINTS, &Tk::OUTNUMMER, &Tk::LWNAME,
         &Tk::TRACKDATEI, &Tk::FORMAT, &Tk::PLAYLISTCLIPS, &Tk::STEREOSPLIT, &Tk::CMXPOS, &Tk::CMXEND, &Tk::MUTE,
         &Tk::INACTIVE, &Tk::SOLO, &Tk::TRACKTAG>,
    Leave<&Tk::NEXT, &Tk::PREV, &Tk::LAST, &Tk::CHANNELINDEX, &Tk::CHANNELOFHEAD, &Tk::ADLCHANNEL, &Tk::SPLITCHANNEL,
          &Tk::CLIPLISTE, &Tk::INDEX, &Tk::POSITION, &Tk::NAME, &Tk::SELECTED, &Tk::OUTFORMAT>>;

// A track the split inserts for a further channel of a track: it is heard
// as its track is (solo, mute, inactive, the same automation lists) and
// names the same media folder and volume; all else is its own or set by
// the split.
using ChannelTrack = CopyPlan<
    Take<&Tk::GAINLISTE, &Tk::MUTELISTE, &Tk::PANLISTE, &Tk::PANLISTE2, &Tk::PANLISTE3, &Tk::PANLISTE4, &Tk::LWNAME,
         &Tk::TRACKDATEI, &Tk::MUTE, &Tk::INACTIVE, &Tk::SOLO>,
    Leave<&Tk::NEXT, &Tk::PREV, &Tk::LAST, &Tk::CHANNELINDEX, &Tk::CHANNELOFHEAD, &Tk::ADLCHANNEL, &Tk::SPLITCHANNEL,
          &Tk::TYP, &Tk::INPUT, &Tk::OUTPUT, &Tk::OUTID, &Tk::INID, &Tk::PTXTRACKID, &Tk::CLIPLISTE, &Tk::VOLPOINTS,
          &Tk::INDEX, &Tk::POSITION, &Tk::OUTNUMMER, &Tk::NAME, &Tk::FORMAT, &Tk::PLAYLISTCLIPS, &Tk::STEREOSPLIT,
          &Tk::SELECTED, &Tk::CMXPOS, &Tk::CMXEND, &Tk::TRACKTAG, &Tk::OUTFORMAT>>;

// What the clips of those copies take: where and what they play, their
// gain, fades, names, kind, source and volume. The copy's clip shares its
// source's envelope list but counts no envelope of its own
// (ENVELOPEANZAHL, ENVELOPEID), and takes neither the phase, the channel
// and the part fields nor the Pro Tools and Nuendo ids of its source.
using Ev = eventliste;
using Ex = clip_extra;
using TrackCopyClip = CopyPlan<
    Take<&Ev::DATEIID, &Ev::ORIGDATEIID, &Ev::CLIPINDEX, &Ev::MULTICHANNEL, &Ev::USED, &Ev::NAME, &Ev::ORIGNAME,
         &Ev::FADEINKURVE, &Ev::FADEOUTKURVE, &Ev::GAIN, &Ev::ENVELOPE, &Ev::MUTE, &Ev::LOCK, &Ev::FADEIN,
         &Ev::FADEOUT, &Ev::FADEINSTAERKE, &Ev::FADEOUTSTAERKE, &Ev::PLAYIN, &Ev::PLAYOUT, &Ev::RECIN, &Ev::RECOUT,
         &Ev::TYP, &Ev::PFAD, &Ev::VOLUME, &Ex::LWTYP, &Ex::ORIGSOURCE>,
    Leave<&Ev::NEXT, &Ev::LAST, &Ev::PREV, &Ev::PHASEINVERT, &Ev::PARTFLAG, &Ev::CHANNEL, &Ev::ENVELOPEID,
          &Ev::ENVELOPEANZAHL, &Ev::PARTOFFSET, &Ex::XFADEPARTNER, &Ex::FADEINID, &Ex::FADEOUTID, &Ex::EVENTID,
          &Ex::CLIPID, &Ex::CURVEID, &Ex::ENVANCHOR, &Ex::PRIORITY, &Ex::PTXMODE>>;

// A clip the split copies onto a channel track: the same, less the
// original name, the multichannel flag (the split sets it from the
// partner file) and the envelope.
using ChannelTrackClip = CopyPlan<
    Take<&Ev::DATEIID, &Ev::ORIGDATEIID, &Ev::CLIPINDEX, &Ev::USED, &Ev::NAME, &Ev::FADEINKURVE, &Ev::FADEOUTKURVE,
         &Ev::GAIN, &Ev::MUTE, &Ev::LOCK, &Ev::FADEIN, &Ev::FADEOUT, &Ev::FADEINSTAERKE, &Ev::FADEOUTSTAERKE,
         &Ev::PLAYIN, &Ev::PLAYOUT, &Ev::RECIN, &Ev::RECOUT, &Ev::TYP, &Ev::PFAD, &Ev::VOLUME, &Ex::LWTYP,
         &Ex::ORIGSOURCE>,
    Leave<&Ev::NEXT, &Ev::LAST, &Ev::PREV, &Ev::ORIGNAME, &Ev::MULTICHANNEL, &Ev::ENVELOPE, &Ev::PHASEINVERT,
          &Ev::PARTFLAG, &Ev::CHANNEL, &Ev::ENVELOPEID, &Ev::ENVELOPEANZAHL, &Ev::PARTOFFSET, &Ex::XFADEPARTNER,
          &Ex::FADEINID, &Ex::FADEOUTID, &Ex::EVENTID, &Ex::CLIPID, &Ex::CURVEID, &Ex::ENVANCHOR, &Ex::PRIORITY,
          &Ex::PTXMODE>>;

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

void NEWCLIP(EVENTZEIGER& p) { p = SESSION_ARENA().make<eventliste>(); }

void APPENDCLIP(EVENTZEIGER& head, EVENTZEIGER& p) {
  ++CLIPANZAHL;
  NEWCLIP(p);
  LINK_AT_TAIL(head, p);
}

void INSERTCLIP(EVENTZEIGER& after, EVENTZEIGER& p) {
  if (after == nullptr || p == nullptr) return;
  ++CLIPANZAHL;
  // Behind the last clip the first record's tail moves on to p.
  EVENTZEIGER head = after->NEXT == nullptr ? first_clip_of(after) : nullptr;
  p->NEXT = after->NEXT;
  p->PREV = after;
  if (after->NEXT != nullptr) after->NEXT->PREV = p;
  after->NEXT = p;
  if (head != nullptr) {
    head->LAST = p;
    p->LAST = p;
    remember_clip_head(head, p);
  }
}

void DELETECLIP(EVENTZEIGER& clip) {
  if (clip == nullptr) return;
  --CLIPANZAHL;
  EVENTZEIGER c = clip;
  EVENTZEIGER next = c->NEXT;
  EVENTZEIGER prev = c->PREV;
  if (prev == nullptr) {
    // The first clip goes: the second one becomes first and takes over the
    // tail.
    if (next != nullptr) {
      EVENTZEIGER tail = c->LAST;
      if (tail == nullptr || tail == c || tail->NEXT != nullptr) {
        tail = next;
        while (tail->NEXT != nullptr) tail = tail->NEXT;
      }
      next->LAST = tail;
    }
    if (g_clip_head.head == c) g_clip_head = {};
  } else if (next == nullptr) {
    // The last clip goes: the first record's tail steps back.
    EVENTZEIGER head = first_clip_of(c);
    head->LAST = prev;
    remember_clip_head(head, prev);
  }
  if (next != nullptr) next->PREV = prev;
  if (prev != nullptr) {
    prev->NEXT = next;
    clip = prev;
  } else {
    clip = next;
  }
}

void COPYCLIP(EVENTZEIGER src, EVENTZEIGER dst) {
  if (src == nullptr || dst == nullptr || src == dst) return;
  // Everything but the links and the envelope record's id; the envelope
  // point list itself is shared.
  EVENTZEIGER next = dst->NEXT, last = dst->LAST, prev = dst->PREV;
  const int32_t envelope_id = dst->ENVELOPEID;
  *dst = *src;
  dst->NEXT = next;
  dst->LAST = last;
  dst->PREV = prev;
  dst->ENVELOPEID = envelope_id;
}

void COPY_KIND_SOURCE_AND_VOLUME(const eventliste& src, eventliste& dst) {
  dst.VOLUME = src.VOLUME;
  if (!src.has_extra() && !dst.has_extra()) return;
  clip_extra& x = dst.set_extra();
  x.LWTYP = src.extra().LWTYP;
  x.ORIGSOURCE = src.extra().ORIGSOURCE;
}

void NEWTRACK(TRACKZEIGER& p) {
  p = SESSION_ARENA().make<trackliste>();
  p->INDEX = TRACKANZAHL;
  p->POSITION = TRACKANZAHL;
}

void APPENDTRACK(TRACKZEIGER& head, TRACKZEIGER& p) {
  NEWTRACK(p);
  LINK_AT_TAIL(head, p);
}

void NEW_TRACK(TRACKZEIGER /*t*/) {
  ++TRACKANZAHL;
  ++SELECTED_TRACKS;
  TRACKZEIGER p = nullptr;
  NEWTRACK(p);
  p->NAME = "Track " + std::to_string(TRACKANZAHL);
  link_behind(ANFANGTRACKZEIGER, tail_of(ANFANGTRACKZEIGER), p);
}

void COPY_TRACK(TRACKZEIGER src, TRACKZEIGER& dst) {
  if (src == nullptr) return;
  ++TRACKANZAHL;
  APPENDTRACK(ANFANGTRACKZEIGER, dst);
  TrackCopy::fields(*src, *dst);
  dst->SELECTED = 1;
  dst->INDEX = TRACKANZAHL;
  dst->POSITION = TRACKANZAHL;
  dst->NAME = src->NAME + "_COPY";

  for (EVENTZEIGER s = src->CLIPLISTE; s != nullptr; s = s->NEXT) {
    EVENTZEIGER n = nullptr;
    APPENDCLIP(dst->CLIPLISTE, n);
    TrackCopyClip::fields(*s, *n);
  }
}

void COPYAUTOMATION(TRACKZEIGER src, TRACKZEIGER& dst) {
  if (src == nullptr || dst == nullptr) return;
  append_copies(dst->GAINLISTE, src->GAINLISTE, [](const gain_liste& from, gain_liste& to) {
    to.POSITION = from.POSITION;
    to.VALUE = from.VALUE;
    to.FLOATVALUE = from.FLOATVALUE;
  });
  append_copies(dst->MUTELISTE, src->MUTELISTE, [](const mute_liste& from, mute_liste& to) {
    to.POSITION = from.POSITION;
    to.VALUE = from.VALUE;
  });
  append_copies(dst->PANLISTE, src->PANLISTE, [](const pan_liste& from, pan_liste& to) {
    to.POSITION = from.POSITION;
    to.VALUE = from.VALUE;
  });
}

void EINFUEGEN_TRACKS_RECHTS(TRACKZEIGER first) {
  if (first == nullptr) return;

  // The first track of the list, whose tail moves when a track is inserted
  // behind the last one.
  TRACKZEIGER head = first;
  while (head->PREV != nullptr) head = head->PREV;

  // The save list does not change here: index it once by id (the first file
  // of an id wins, as a walk from the head would find it).
  std::unordered_map<int64_t, SAVEZEIGER> files;
  std::size_t file_count = 0;
  for (SAVEZEIGER a = ANF_SAVE_ZEIGER; a != nullptr; a = a->NEXT) {
    files.emplace(a->ID, a);
    ++file_count;
  }
  auto find_file = [&files](int64_t id) -> SAVEZEIGER {
    auto it = files.find(id);
    return it == files.end() ? nullptr : it->second;
  };

  const bool pt5_target = ends_with(ZIELDATEINAME, "pt5");

  // A clip that plays one channel of a split file plays that channel's
  // file where it is: the file's record stands for its first channel now,
  // its partners for the further ones. It makes no channel track.
  std::unordered_set<const eventliste*> one_channel;
  for (TRACKZEIGER t = first; t != nullptr; t = t->NEXT) {
    if (t->SELECTED == 0 || !PLAYS_AUDIO(t->TYP)) continue;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      if (PLAYS_EVERY_CHANNEL(*c) || c->MULTICHANNEL == 0) continue;
      SAVEZEIGER f = find_file(c->DATEIID);
      if (f == nullptr || f->extra().PARTNERID == 0) continue;
      for (int k = 1; k < c->CHANNEL && f != nullptr; ++k) f = find_file(f->extra().PARTNERID);
      if (f == nullptr) continue;  // a channel beyond the files made plays its file as it is
      one_channel.insert(c);
      if (f->ID != c->DATEIID) {
        c->DATEIID = f->ID;
        f->USED = 1;
        ++f->REFCOUNT;
      }
      c->PFAD = f->PFAD;
      c->MULTICHANNEL = 0;
      c->CHANNEL = 1;
    }
  }
  auto relinked = [&one_channel](const eventliste* c) { return one_channel.count(c) != 0; };

  int k = 0;
  int k_inserted = 0;
  std::string base_name;
  // The files that the tracks split off one source track play so far. A
  // partner that leads back to one of them would split forever.
  std::unordered_set<int64_t> chain_files;

  for (TRACKZEIGER t = first; t != nullptr; t = t->NEXT) {
    if (k == 0) base_name = t->NAME;
    if (!(t->STEREOSPLIT != 0 && t->SELECTED != 0 && PLAYS_AUDIO(t->TYP))) {
      k = 0;
      continue;
    }
    // A clip whose file the split did not divide (a picture file's sound,
    // any file but a WAV) plays every channel where it is; only the clips
    // of split files go on to a track of their next channel.
    auto divided = [&find_file, pt5_target](EVENTZEIGER c) {
      if (pt5_target) return true;
      const SAVEZEIGER f = find_file(c->DATEIID);
      return f == nullptr || f->extra().PARTNERID != 0;
    };
    bool any_divided = false, every_relinked = t->CLIPLISTE != nullptr;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr && !any_divided; c = c->NEXT) {
      any_divided = c->MULTICHANNEL != 0 && divided(c);
      every_relinked = every_relinked && relinked(c);
    }
    if ((!any_divided && !pt5_target) || every_relinked) {
      k = 0;
      continue;
    }
    if (k == 0) chain_files.clear();
    if (k > 0 && static_cast<std::size_t>(k) > file_count) {
      // Longer than the list of files: a partner chain that never ends.
      const int64_t id = t->CLIPLISTE != nullptr ? t->CLIPLISTE->DATEIID : 0;
      FEHLERSAMMELN("Split: partner loop at file " + std::to_string(id));
      t->STEREOSPLIT = 0;
      k = 0;
      continue;
    }

    TRACKZEIGER n = nullptr;
    NEWTRACK(n);
    ++k_inserted;
    const bool was_last = t->NEXT == nullptr;
    n->NEXT = t->NEXT;
    if (t->NEXT != nullptr) t->NEXT->PREV = n;
    n->PREV = t;
    t->NEXT = n;
    if (was_last) {
      head->LAST = n;
      n->LAST = n;
    }

    t->STEREOSPLIT = 0;
    ++k;
    ChannelTrack::fields(*t, *n);
    n->STEREOSPLIT = 0;
    n->SELECTED = 1;
    n->TYP = "AUDIO";
    n->FORMAT = "mono";
    n->NAME = base_name + std::to_string(k);
    n->SPLITCHANNEL = static_cast<uint8_t>(std::min(k + 1, 255));

    n->POSITION = t->POSITION + 1;
    ++SELECTED_TRACKS;
    for (TRACKZEIGER b = n->NEXT; b != nullptr; b = b->NEXT) ++b->POSITION;

    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      if (c->MULTICHANNEL != 0 || pt5_target) chain_files.insert(c->DATEIID);
    }

    bool loop_reported = false;
    EVENTZEIGER clip_tail = nullptr;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      if (((c->MULTICHANNEL == 0 || !divided(c)) && !pt5_target) || relinked(c)) continue;
      EVENTZEIGER nc = nullptr;
      NEWCLIP(nc);
      ui().status(0, "insert track " + t->NAME + ", event at " +
                         WANDEL_SAMPLESTOTC(false, c->PLAYIN, SAMPLERATE));
      ChannelTrackClip::fields(*c, *nc);

      SAVEZEIGER f = find_file(nc->DATEIID);
      if (f != nullptr && f->extra().PARTNERID != 0) nc->DATEIID = f->extra().PARTNERID;
      f = find_file(nc->DATEIID);
      if (f != nullptr) {
        nc->TYP = f->TYP;
        // An empty kind or volume leaves a clip without a side record as
        // it is.
        const audio_volume& v = f->volume();
        if (!v.LWTYP.empty() || nc->has_extra()) nc->set_extra().LWTYP = v.LWTYP;
        if (!v.LWNAME.empty() || nc->has_volume()) nc->set_volume().LWNAME = v.LWNAME;
        nc->PFAD = f->PFAD;
        nc->CHANNEL = 1;
        f->USED = 1;
        ++f->REFCOUNT;
        chain_files.insert(f->ID);
        if (f->extra().PARTNERID != 0) {
          if (chain_files.count(f->extra().PARTNERID) != 0) {
            if (!loop_reported) FEHLERSAMMELN("Split: partner loop at file " + std::to_string(f->ID));
            loop_reported = true;
          } else {
            nc->MULTICHANNEL = 1;
            n->STEREOSPLIT = 1;
          }
        }
      }
      clip_tail = link_behind(n->CLIPLISTE, clip_tail, nc);
    }
    // A loop found on any clip ends the chain: the tracks made so far stay.
    if (loop_reported) n->STEREOSPLIT = 0;
  }
  // The save numbered the selected tracks before the channel tracks came
  // in: number them again, so that each writes a channel of its own.
  if (k_inserted == 0) return;
  int32_t outnummer = 0;
  for (TRACKZEIGER t = head; t != nullptr; t = t->NEXT) {
    t->OUTNUMMER = 0;
    if (t->SELECTED != 0) t->OUTNUMMER = ++outnummer;
  }
}

void NEWAUDIOFILE(AUDIOZEIGER& p) { p = SESSION_ARENA().make<audioliste>(); }

void APPENDAUDIOFILE(AUDIOZEIGER& head, AUDIOZEIGER& p) {
  NEWAUDIOFILE(p);
  LINK_AT_TAIL(head, p);
}

void APPENDAUDIOFILE(SAVEZEIGER& head, SAVEZEIGER& p) {
  p = SESSION_ARENA().make<saveliste>();
  NEWAUDIOFILE(p->FILE);
  LINK_AT_TAIL(head, p);
}

void APPENDGAIN(GAINZEIGER& head, GAINZEIGER& p) {
  p = SESSION_ARENA().make<gain_liste>();
  LINK_AT_TAIL(head, p);
}

void APPENDMUTE(MUTEZEIGER& head, MUTEZEIGER& p) {
  p = SESSION_ARENA().make<mute_liste>();
  LINK_AT_TAIL(head, p);
}

void APPENDPAN(PANZEIGER& head, PANZEIGER& p) {
  p = SESSION_ARENA().make<pan_liste>();
  LINK_AT_TAIL(head, p);
}

void APPENDMARKER(MARKERZEIGER& head, MARKERZEIGER& p) {
  ++MARKERANZAHL;
  p = SESSION_ARENA().make<markerliste>();
  LINK_AT_TAIL(head, p);
}

MarkerSortedInsert::MarkerSortedInsert(MARKERZEIGER& head) : head_(head) {
  for (MARKERZEIGER m = head_; m != nullptr; m = m->NEXT) {
    first_.emplace(m->POSITION, m);
    tail_ = m;
  }
}

void MarkerSortedInsert::insert(MARKERZEIGER m) {
  m->LAST = m;
  if (head_ == nullptr) {
    m->NEXT = m->PREV = nullptr;
    head_ = tail_ = m;
    first_[m->POSITION] = m;
    return;
  }
  // Before the first record of the next later position, or at the tail.
  const auto later = m->POSITION >= tail_->POSITION ? first_.end() : first_.upper_bound(m->POSITION);
  first_.emplace(m->POSITION, m);  // only the first record of a position
  if (later == first_.end()) {
    m->PREV = tail_;
    m->NEXT = nullptr;
    tail_->NEXT = m;
    tail_ = m;
    head_->LAST = m;
    return;
  }
  MARKERZEIGER before = later->second;
  m->NEXT = before;
  m->PREV = before->PREV;
  before->PREV = m;
  if (m->PREV != nullptr) {
    m->PREV->NEXT = m;
    return;
  }
  // A new head takes over the tail link.
  m->LAST = tail_;
  before->LAST = before;
  head_ = m;
}

namespace {

// Walks the selected channel tracks of selected heads and tells each with
// its clips the head plays (in list order), the head's clip that plays
// each, and whether it plays every one.
template <class Each>
void each_channel_track_played(Each each) {
  using Place = std::tuple<int64_t, int64_t, int64_t, int64_t>;  // file, in, out, source in
  auto place = [](const eventliste& c) { return Place{c.DATEIID, c.PLAYIN, c.PLAYOUT, c.RECIN}; };
  // The files the combination of split files made, with their channels:
  // a head clip that plays one plays its channel tracks' clips at the same
  // place (the files of mono channel tracks interleaved into one).
  std::unordered_map<int64_t, int32_t> combined;
  for (AUDIOZEIGER f = ANFANG_DATEI_ZEIGER; f != nullptr; f = f->NEXT)
    if (f->has_extra() && f->extra().COMBINEDID != 0) combined.emplace(f->extra().COMBINEDID, 0);
  for (AUDIOZEIGER f = ANFANG_DATEI_ZEIGER; f != nullptr && !combined.empty(); f = f->NEXT)
    if (auto it = combined.find(f->ID); it != combined.end()) it->second = f->CHANNELS;
  ChannelTracks channel_tracks;
  TRACKZEIGER head = nullptr;
  // The multichannel audio clips of head by place (the first of a place),
  // built when a channel track needs them.
  std::map<Place, EVENTZEIGER> head_clips;
  // The places (file 0) of head's clips on combined files, with their
  // channels and the clip.
  std::map<Place, std::pair<int32_t, EVENTZEIGER>> head_combined;
  bool head_indexed = false;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    if (!channel_tracks.follows_head(*t)) {
      head = t;
      head_indexed = false;
      continue;
    }
    if (head == nullptr || head->SELECTED == 0 || t->SELECTED == 0) continue;
    if (!head_indexed) {
      head_clips.clear();
      head_combined.clear();
      for (EVENTZEIGER h = head->CLIPLISTE; h != nullptr; h = h->NEXT) {
        if (h->TYP == "REGION" || h->TYP == "VIDEO") continue;
        if (h->MULTICHANNEL != 0) head_clips.emplace(place(*h), h);
        if (auto it = combined.find(h->DATEIID); it != combined.end())
          head_combined.emplace(Place{0, h->PLAYIN, h->PLAYOUT, h->RECIN}, std::make_pair(it->second, h));
      }
      head_indexed = true;
    }
    // The clip of head that plays c's channel with its own, or nullptr.
    auto played_by = [&](const eventliste& c) -> EVENTZEIGER {
      if (c.MULTICHANNEL != 0)
        if (auto it = head_clips.find(place(c)); it != head_clips.end()) return it->second;
      auto it = head_combined.find(Place{0, c.PLAYIN, c.PLAYOUT, c.RECIN});
      return it != head_combined.end() && it->second.first >= t->CHANNELOFHEAD ? it->second.second : nullptr;
    };
    std::vector<EVENTZEIGER> played, heads;
    bool whole = true;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      if (EVENTZEIGER h = played_by(*c)) {
        played.push_back(c);
        heads.push_back(h);
      } else {
        whole = false;
      }
    }
    each(t, played, heads, whole);
  }
}

}  // namespace

PlayedByHead PLAYED_BY_HEAD() {
  PlayedByHead out;
  std::set<EVENTZEIGER> heads;
  each_channel_track_played([&](TRACKZEIGER t, const std::vector<EVENTZEIGER>& played,
                                const std::vector<EVENTZEIGER>& by, bool whole) {
    if (whole) out.tracks.push_back(t);
    else
      for (EVENTZEIGER c : played) out.clips.emplace_back(t, c);
    for (EVENTZEIGER h : by)
      if (heads.insert(h).second) out.heads.push_back(h);
  });
  return out;
}

std::vector<TRACKZEIGER> CHANNEL_TRACKS_PLAYED_BY_HEAD() { return PLAYED_BY_HEAD().tracks; }

}  // namespace model
