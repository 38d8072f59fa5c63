// The PTX playlists, both directions: the audio playlists 0x1054 (one per
// track channel, elements placing clip definitions, regions and fades),
// the video playlists 0x1055, and the active playlists 0x1015 that hand
// the playlists to the tracks.
//
// Globals: ANFANGPLAYLISTZEIGER (filled by the reader), ANFANGTRACKZEIGER
// and TRACKANZAHL (tracks get their clips, and tracks are made),
// ANFANG_DATEI_ZEIGER and ANFANG_VIDEOFILE_ZEIGER (through the media
// registry), the counters REGIONCLIPS, FADEANZAHL, HARDCUTS, FADEOUTS;
// read: the definition lists of the clip-list and fade readers, SAMPLERATE,
// FRAMERATE, OFFSET; the writer reads the clips' ORIGDATEIID and the numbers
// of their fades (PtxSave::fade_in_id, fade_out_id).
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "formats/frame/time_limits.h"
#include "formats/protools/ptx_internal.h"
#include "formats/protools/ptx_tracks.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/messages.h"
#include "model/registry.h"
#include "model/timecode.h"
#include "model/ui_port.h"

namespace protools {

using namespace model;

namespace {

std::string tc(int64_t samples) { return WANDEL_SAMPLESTOTC(false, samples + OFFSET, SAMPLERATE); }

// The placement mode a clip has without its side record.
const int32_t kClipMode = clip_extra().PTXMODE;

using ByIndex = PtxFirstBy<int64_t>;
struct Lookups {
  ByIndex clips{ANFANGCLIPPT5ZEIGER, &eventliste::CLIPINDEX};
  ByIndex regions{ANFANGPTXREGIONZEIGER, &eventliste::CLIPINDEX};
  ByIndex fades{ANFANGFADEPT5ZEIGER, &eventliste::CLIPINDEX};
  ByIndex videos{ANFANGCLIPPTXVIDEOZEIGER, &eventliste::CLIPINDEX};
};

bool is_playlist(uint16_t t) { return t == 0x1052 || t == 0x1053; }
bool is_element(uint16_t t) { return t == 0x1050 || t == 0x1051; }
bool is_placement(uint16_t t) { return t == 0x104f; }

// The bytes of a playlist after its last element (the byte 01 as written).
constexpr uint64_t kPlaylistTail = 1;
// The bytes of a placement record the reader takes.
constexpr uint64_t kPlacementRead = 22;

// The fields of a placement record the reader takes, from its payload.
void read_placement(ByteCursor& p, bool audio, PtxPlacement& r) {
  r.mute = p.u8();
  r.lock = p.u8();
  r.number = p.u32le();
  p.u8();
  r.position = p.u64le();
  r.ticks = audio && TICK_BASED(r.position);
  r.mode = p.u8();
  p.u16le();
  r.region = p.u32le();
}

// One element of a playlist as found: its placement and kind, or (read
// false) only that it stands there.
struct FoundElement {
  bool read = false;
  PtxPlacement r;
  uint8_t kind = 0;
};

// The element at s by its form: the placement sub-chunk nine bytes into
// it and, in an audio playlist, the kind byte that ends the element. Where
// the sizes of the element and of its placement disagree, the one that
// ends where the next element begins holds. False when the element holds
// no placement to read, or a kind that is neither a clip (0) nor a fade (1).
bool element_by_form(PtxLoad& l, const PtxRun& run, const uint8_t* d, const PtxRun::Span& s, bool audio,
                     FoundElement& e) {
  if (!s.head && d[s.at] != 'Z') l.box("SUB2 wo bin ich?");
  const uint64_t q = s.at + 9, kind_bytes = audio ? 1 : 0;
  const bool placed = run.chunk_at(q, is_placement);
  if (!placed && q < run.end() && d[q] != 'Z') l.box("SUB3 wo bin ich?");
  const uint64_t pe = placed ? run.declared_end(q) : 0;
  uint64_t body_end = 0;
  if (placed && pe + kind_bytes <= run.end() && (pe + kind_bytes == s.end || !s.confirmed)) body_end = pe;
  else if (s.confirmed && s.end >= q + 9 + kind_bytes) body_end = s.end - kind_bytes;
  else return false;
  if (body_end < q + 9 + kPlacementRead) return false;
  ByteCursor p(d + q + 9, body_end > q + 9 ? body_end - q - 9 : 0);
  read_placement(p, audio, e.r);
  e.kind = audio ? d[body_end] : 0;
  return p.ok() && e.kind <= 1;
}

// The elements of a playlist from `from` up to end, each found by its form
// (PtxRun): each(element) in their order. Bytes where no element can be
// found are one element that cannot be read. Returns whether the playlist
// held any such bytes.
template <class Each>
bool each_element(PtxLoad& l, const ByteCursor& c, uint64_t from, uint64_t end, bool audio, Each&& each) {
  const PtxRun run(c, end, is_element, is_placement);
  const uint8_t* d = c.data();
  bool irregular = false;
  run.each(
      from, kPlaylistTail,
      [&](const PtxRun::Span& s) {
        FoundElement e;
        e.read = element_by_form(l, run, d, s, audio, e);
        each(e);
        return true;
      },
      [&](uint64_t) {
        irregular = true;
        each(FoundElement{});
      });
  return irregular;
}

// The place of an element in its playlist for a message: its number and
// the position of the element read before it.
std::string element_place(uint32_t k, uint32_t count, bool after, int64_t position) {
  return "element " + std::to_string(k) + " of " + std::to_string(count) +
         (after ? " (after " + tc(position) + ")" : std::string(" (the first)"));
}

void read_audio_elements(PtxLoad& l, const ByteCursor& c, uint64_t from, uint64_t end, TRACKZEIGER pl,
                         const Lookups& x) {
  EVENTZEIGER pending = nullptr, previous = nullptr;
  const bool own = LOADED_FILE_MAKER == FileMaker::ThisProgram;
  const uint32_t count = static_cast<uint32_t>(pl->PLAYLISTCLIPS);
  uint32_t k = 0;
  bool any = false;
  int64_t last_position = 0;
  // A fade-in or crossfade waits for the clip after it; one that meets no
  // clip gives its fade to nothing, and is told.
  const auto unmet = [&](EVENTZEIGER fade, int64_t at) {
    if (fade == nullptr || fade->extra().FADEINID == 2) return;
    FEHLERSAMMELN("Loading: " + pl->NAME + ": the fade at " + tc(at) + " (fade " + std::to_string(fade->CLIPINDEX + 1) +
                  ") meets no clip after it; its fade-in is left out");
  };
  int64_t pending_at = 0;
  bool odd_flag_told = false;
  // An element left out (told) takes the fades that wait for it with it,
  // and gives the fades after it to no other clip.
  bool dropped = false;
  const auto drop = [&]() {
    pending = nullptr;
    previous = nullptr;
    dropped = true;
  };
  const bool irregular = each_element(l, c, from, end, true, [&](const FoundElement& found) {
    ++k;
    if (!found.read) {
      FEHLERSAMMELN("Loading: " + pl->NAME + ": " + element_place(k, count, any, last_position) +
                    " cannot be read; it is left out");
      drop();
      return;
    }
    const PtxPlacement& r = found.r;
    const uint8_t kind = found.kind;
    bool placed = false;
    // This program writes the region flag as 1 or 0: any other value in
    // its sessions is damaged, and the element may name a region or a
    // clip: it is left out. Other programs' elements are read as a clip's
    // (what the flag holds beyond 1 is theirs), told once per playlist.
    if (r.region > 1 && (own || !odd_flag_told)) {
      FEHLERSAMMELN("Loading: " + pl->NAME + ": " + element_place(k, count, any, last_position) +
                    " has a region flag of " + std::to_string(r.region) +
                    (own ? "; it is left out" : "; it is read as a clip's"));
      odd_flag_told = true;
      if (own) {
        if (kind == 0) drop();
        return;
      }
    }
    // In a session this program wrote, a clip element has the clip's mode
    // and a fade element the mode of its fade's kind (1 for a fade-in or a
    // crossfade, 3 for a fade-out): an element whose kind and mode
    // disagree has one of them damaged, and places nothing.
    if (own && r.region != 1) {
      EVENTZEIGER fade = kind == 1 ? x.fades.find(r.number) : nullptr;
      const int32_t mode = kind == 0 ? kClipMode : fade == nullptr ? r.mode : fade->extra().FADEINID == 2 ? 3 : 1;
      if (r.mode != mode) {
        FEHLERSAMMELN("Loading: " + pl->NAME + ": " + element_place(k, count, any, last_position) +
                      (kind == 0 ? " places a clip" : " places a fade") + " with the mode of " +
                      (kind == 0 ? "a fade" : "another kind") + "; it is left out");
        if (kind == 0) drop();
        return;
      }
    }
    if (r.ticks) l.tick_playlists.insert(pl);
    // A playlist places by the position as the element holds it, all 64
    // bits. A tick-based track's element holds a musical position (bit 62
    // set) that only the session's tempo turns into time, and the file
    // gives the reader none: its clip goes where the clip placed before it
    // on the playlist ends (the first at 0), so the clips keep their order
    // and their lengths, and the load names them (tell_ticks).
    EVENTZEIGER tail = pl->CLIPLISTE == nullptr ? nullptr : (pl->CLIPLISTE->LAST != nullptr ? pl->CLIPLISTE->LAST : pl->CLIPLISTE);
    const int64_t position = r.ticks ? (tail != nullptr ? std::max<int64_t>(tail->PLAYOUT, 0) : 0)
                                     : clamp_time(static_cast<__int128>(r.position));
    const std::string values = !l.logs ? std::string()
                                       : std::to_string(kind) + "  " + std::to_string(position) + "  " +
                                             std::to_string(r.mute) + " " + std::to_string(r.lock) + " " +
                                             std::to_string(r.mode);
    EVENTZEIGER def = nullptr;
    if (r.region == 1) {
      ++REGIONCLIPS;
      def = x.regions.find(r.number);
      if (def != nullptr) def->USED = 1;
      if (l.logs) l.log("  " + std::to_string(r.number) + " " + values + " Region");
      // A region is placed as a clip: a fade's kind with a region's flag
      // has one of them damaged, and places nothing.
      if (kind != 0)
        FEHLERSAMMELN("Loading: " + pl->NAME + ": " + element_place(k, count, any, last_position) +
                      " has a fade's kind and a region's flag; it is left out");
    } else if (kind == 0) {
      def = x.clips.find(r.number);
      if (l.logs) l.log("  " + std::to_string(r.number) + " " + values + "  " + std::to_string(r.region));
    } else {
      EVENTZEIGER fade = x.fades.find(r.number);
      const bool crossfade = fade != nullptr && fade->extra().FADEINID == 1;
      if (l.logs) l.log(std::string(crossfade ? "  XF " : "  Fd ") + std::to_string(r.number) + " " + values);
      // A fade-in or crossfade that waits still meets no clip.
      unmet(pending, pending_at);
      pending = fade;
      pending_at = position;
      if (fade == nullptr)
        FEHLERSAMMELN("Loading: " + pl->NAME + ": the fade at " + tc(position) + " names fade " +
                      std::to_string(uint64_t{r.number} + 1) + ", which the fade list does not hold; it is left out");
      else if (previous == nullptr && !dropped && fade->extra().FADEINID != 3)
        FEHLERSAMMELN("Loading: " + pl->NAME + ": the fade at " + tc(position) + " (fade " +
                      std::to_string(uint64_t{r.number} + 1) + ") follows no clip; its fade-out is left out");
    }

    // A fade element gives its fade-out to the clip before it.
    if (kind == 1 && pending != nullptr && previous != nullptr) {
      EVENTZEIGER p = previous, f = pending;
      const clip_extra& fx = f->extra();
      ++FADEANZAHL;
      if (fx.FADEINID == 1) {
        if (fx.ENVANCHOR < p->PLAYOUT - p->PLAYIN) {
          p->PLAYOUT = clamp_time(static_cast<__int128>(p->PLAYOUT) + f->FADEOUT - p->FADEOUT - fx.ENVANCHOR);
          p->RECOUT = p->RECIN + p->PLAYOUT - p->PLAYIN;
        } else {
          FEHLERSAMMELN("Loading: Force Fade Data " + pl->NAME + " " + std::to_string(p->DATEIID) + " " + p->PFAD +
                        " " + tc(p->PLAYIN) + " " + std::to_string(f->FADEIN) + " " + std::to_string(fx.ENVANCHOR));
        }
      }
      if (fx.FADEINID == 1 || fx.FADEINID == 2) GIVE_FADE_OUT(p, f);
    }

    // A clip whose entry could not be read, or that names no entry, is left
    // out, and told.
    if (kind == 0 && def == nullptr) {
      l.tell_unread(r.region == 1 ? PtxList::Regions : PtxList::AudioClips, r.number, pl->NAME, position);
      drop();
    }
    if (kind == 0 && def != nullptr && own) {
      // This program's sessions place each entry of a clip list once: an
      // entry placed again is named by a damaged number (or an element of
      // another kind), this one's or the first's. Both stay, and it is told.
      // The number names an entry the list holds, so the table grows no
      // further than the list.
      auto& placed = l.placed_entries[r.region == 1 ? 1 : 0];
      if (placed.size() <= r.number) placed.resize(std::size_t{r.number} + 1);
      const auto& first = placed[r.number];
      if (first.first == nullptr)
        placed[r.number] = {pl, position};
      else
        FEHLERSAMMELN("Loading: " + pl->NAME + ": the clip at " + tc(position) + " plays entry " +
                      std::to_string(uint64_t{r.number} + 1) + " of the " +
                      PtxLoad::list_label(r.region == 1 ? PtxList::Regions : PtxList::AudioClips) +
                      ", which the clip of " + first.first->NAME + " at " + tc(first.second) +
                      " plays: one of the two numbers is damaged");
    }
    if (kind == 0 && def != nullptr) {
      EVENTZEIGER c = nullptr;
      APPENDCLIP(pl->CLIPLISTE, c);
      c->DATEIID = def->DATEIID;
      c->NAME = def->NAME;
      c->RECIN = def->RECIN;
      c->RECOUT = def->RECOUT;
      c->PLAYIN = position;
      // The mode most placements have is the clip's default: no side
      // record is made for it.
      if (r.mode != kClipMode) c->set_extra().PTXMODE = r.mode;
      // A clip after a placement of mode 1 that it overlaps starts where
      // that one ends.
      EVENTZEIGER q = c->PREV;
      if (q != nullptr && c->PLAYIN < q->PLAYOUT && q->extra().PTXMODE == 1) {
        if (c->RECIN + (q->PLAYOUT - c->PLAYIN) < c->RECOUT) {
          c->RECIN += q->PLAYOUT - c->PLAYIN;
          c->PLAYIN = q->PLAYOUT;
        } else {
          // The clip before covers all of it: it keeps its length.
          FEHLERSAMMELN("Loading: " + pl->NAME + " " + c->NAME + " at " + tc(c->PLAYIN) +
                        " lies within the clip before it and keeps its length");
        }
      }
      c->PLAYOUT = clamp_time(static_cast<__int128>(c->RECOUT) + c->PLAYIN - c->RECIN);
      c->MUTE = std::to_string(r.mute);
      c->LOCK = std::to_string(r.lock);
      c->ORIGDATEIID = def->DATEIID;
      c->GAIN = def->GAIN;
      c->ENVELOPEID = def->ENVELOPEID;
      c->ENVELOPEANZAHL = def->ENVELOPEANZAHL;
      c->ENVELOPE = def->ENVELOPE;
      c->CHANNEL = def->CHANNEL;
      PLACE_FILE(c, r.region == 1, "AUDIO", pl);
      if (pending != nullptr && pending->extra().FADEINID != 2) {
        if (pending->extra().FADEINID == 1) {
          if (c->RECIN >= pending->extra().ENVANCHOR) {
            c->PLAYIN -= pending->extra().ENVANCHOR;
            c->RECIN -= pending->extra().ENVANCHOR;
          } else {
            FEHLERSAMMELN("Loading: Force Fade Data " + pl->NAME + " " + std::to_string(c->DATEIID) + " " + c->PFAD +
                          " " + tc(c->PLAYIN) + " " + std::to_string(pending->FADEIN));
          }
        }
        c->FADEIN = pending->FADEIN;
        c->FADEINKURVE = pending->FADEINKURVE;
        c->FADEINSTAERKE = pending->FADEINSTAERKE;
        pending = nullptr;
      }
      previous = c;
      placed = true;
      dropped = false;
    }

    // The clip before the last placement ends where its fade-in ends;
    // never at or before its own start (a placement before it in time): it
    // keeps its length then, and the log says so once. In a session this
    // program wrote, a placement that starts with the clip before it or
    // earlier lies over it as the saved session had them (stacked clips
    // are written whole, never as a crossfade): both stay as they are.
    if (previous != nullptr && previous->PREV != nullptr) {
      EVENTZEIGER q = previous->PREV;
      const int64_t end = previous->PLAYIN + previous->FADEIN;
      const bool stacked = own && previous->PLAYIN <= q->PLAYIN;
      if (end < q->PLAYOUT && !stacked) {
        if (end > q->PLAYIN || q->PLAYOUT <= q->PLAYIN) {
          q->PLAYOUT = end;
          q->RECOUT = q->PLAYOUT + q->RECIN - q->PLAYIN;
        } else if (placed) {
          FEHLERSAMMELN("Loading: " + pl->NAME + " " + q->NAME + " at " + tc(q->PLAYIN) + " would end where " +
                        previous->NAME + " at " + tc(previous->PLAYIN) + " begins: it keeps its length");
        }
      }
    }
    any = true;
    last_position = position;
  });
  unmet(pending, pending_at);
  // Fewer elements found than the playlist names, where it held bytes no
  // element could be found in: the rest is told as a number.
  if (irregular && k < count)
    FEHLERSAMMELN("Loading: " + pl->NAME + ": " + std::to_string(count - k) + " of its " +
                  std::to_string(count) + " elements cannot be found; they are left out");
}

void read_video_elements(PtxLoad& l, const ByteCursor& c, uint64_t from, uint64_t end, TRACKZEIGER track,
                         const Lookups& x) {
  const uint32_t count = static_cast<uint32_t>(track->PLAYLISTCLIPS);
  uint32_t k = 0;
  bool any = false;
  int64_t last_position = 0;
  const bool irregular = each_element(l, c, from, end, false, [&](const FoundElement& found) {
    ++k;
    if (!found.read) {
      FEHLERSAMMELN("Loading: " + track->NAME + ": " + element_place(k, count, any, last_position) +
                    " cannot be read; it is left out");
      return;
    }
    const PtxPlacement& r = found.r;
    int64_t position = 0;
    if (!l.frames_to_samples(r.position, position)) return;
    any = true;
    last_position = position;
    if (l.logs)
      l.log("  " + std::to_string(r.number) + " 0  " + std::to_string(position) + "  " + std::to_string(r.mute) +
            " " + std::to_string(r.lock) + " " + std::to_string(r.mode));
    EVENTZEIGER def = x.videos.find(r.number);
    // A video element at position 0 places nothing.
    if (position == 0) return;
    if (def == nullptr) {
      l.tell_unread(PtxList::VideoClips, r.number, track->NAME, position);
      return;
    }
    EVENTZEIGER v = nullptr;
    APPENDCLIP(track->CLIPLISTE, v);
    v->DATEIID = def->DATEIID + 1;
    v->NAME = def->NAME;
    v->RECIN = def->RECIN;
    v->RECOUT = def->RECOUT;
    v->GAIN = def->GAIN;
    v->PLAYIN = position;
    v->PLAYOUT = clamp_time(static_cast<__int128>(v->RECOUT) + v->PLAYIN - v->RECIN);
    v->MUTE = std::to_string(r.mute);
    v->LOCK = std::to_string(r.lock);
    v->ORIGDATEIID = v->DATEIID;
    v->TYP = "VIDEO";
    uint8_t multichannel = 0;
    int64_t sourceoffset = 0;
    PROOF_EXIST(ANFANG_VIDEOFILE_ZEIGER, v->PFAD, v->DATEIID, multichannel, sourceoffset, v->RECIN, v->RECOUT,
                "VIDEO", 0);
    v->MULTICHANNEL = multichannel;
    if (track->STEREOSPLIT == 0) track->STEREOSPLIT = multichannel;
  });
  if (irregular && k < count)
    FEHLERSAMMELN("Loading: " + track->NAME + ": " + std::to_string(count - k) + " of its " +
                  std::to_string(count) + " elements cannot be found; they are left out");
}

}  // namespace

void PLACE_FILE(EVENTZEIGER c, bool region, const std::string& kind, TRACKZEIGER owner) {
  if (region) {
    c->TYP = "REGION";
    return;
  }
  ++c->DATEIID;
  c->TYP = "AUDIO";
  uint8_t multichannel = 0;
  int64_t sourceoffset = 0;
  PROOF_EXIST(ANFANG_DATEI_ZEIGER, c->PFAD, c->DATEIID, multichannel, sourceoffset, c->RECIN, c->RECOUT, kind, 0);
  c->MULTICHANNEL = multichannel;
  if (owner->STEREOSPLIT == 0) owner->STEREOSPLIT = multichannel;
}

void GIVE_FADE_OUT(EVENTZEIGER p, EVENTZEIGER fade) {
  p->FADEOUT = fade->FADEOUT;
  p->FADEOUTKURVE = fade->FADEOUTKURVE;
  p->FADEOUTSTAERKE = fade->FADEOUTSTAERKE;
  if (p->FADEOUT == 0) ++HARDCUTS;
  else ++FADEOUTS;
}

bool READ_ELEMENT(PtxLoad& l, ByteCursor& pb, bool audio, PtxPlacement& r, uint8_t& kind) {
  const ChunkHead eh = READ_CHUNK_HEAD(pb);
  if (!eh.complete) return false;
  if (eh.mark != 'Z') {
    l.box("SUB2 wo bin ich?");
    pb.seek(eh.end());
    return false;
  }
  ByteCursor eb = CHUNK_BODY(pb, eh);
  const ChunkHead ph = READ_CHUNK_HEAD(eb);
  if (!ph.complete || ph.mark != 'Z' || ph.type != 0x104f) {
    if (ph.complete && ph.mark != 'Z') l.box("SUB3 wo bin ich?");
    return false;
  }
  ByteCursor p = CHUNK_BODY(eb, ph);
  read_placement(p, audio, r);
  kind = audio ? eb.u8() : 0;
  return p.ok();
}

// Each playlist is found by its form (PtxRun), and numbered in its place:
// one whose head is damaged is framed by its size, one whose name's size
// is damaged has its name up to the count before its first element. The
// count names how many there should be; playlists are read where they are
// found whatever it says.
void READ_PLAYLISTS(PtxLoad& l, ByteCursor& c, uint16_t type) {
  const bool audio = type == 0x1054;
  const uint32_t count = c.u32le();
  l.log((audio ? "Audio Playlists: " : "Video Playlists: ") + std::to_string(count));
  if (c.failed()) return;
  const std::string what = audio ? "playlist " : "video playlist ";
  const Lookups x;
  const uint8_t* d = c.data();
  const PtxRun run(c, c.size(), is_playlist);
  int32_t k = 0;
  bool irregular = false;
  run.each(
      c.pos(), 0,
      [&](const PtxRun::Span& s) {
        if (!s.head && d[s.at] != 'Z') l.box("SUB Spurdatenliste wo bin ich?");
        // A framed playlist's type is the chunk's own.
        const bool video = s.head ? d[s.at + 7] == 0x53 : !audio;
        const uint64_t body = s.at + 9;
        ByteCursor pb(d + body, s.end - body);
        std::string name;
        bool named = true;
        try {
          name = PTX_STRING(pb);
        } catch (const PtxReadBeyond&) {
          named = false;
        }
        uint32_t n = pb.u32le();
        uint64_t elements = body + pb.pos();
        const PtxRun in(c, s.end, is_element, is_placement);
        if (!named || pb.failed() ||
            ((n > 0 || elements + kPlaylistTail < s.end) && !in.item_at(elements) &&
             !in.framed(elements, kPlaylistTail))) {
          // The name's size is damaged where the first element does not follow
          // the count: the name runs up to the count before the first element.
          const uint64_t first = in.next_item_at(body + 4 + 4 - 1);
          if (first < s.end) {
            name.assign(reinterpret_cast<const char*>(d + body + 4), first - 4 - body - 4);
            n = uint32_t{d[first - 4]} | uint32_t{d[first - 3]} << 8 | uint32_t{d[first - 2]} << 16 |
                uint32_t{d[first - 1]} << 24;
            elements = first;
            named = true;
          }
        }
        if (video) {
          TRACKZEIGER track = named ? ANFANGTRACKZEIGER : nullptr;
          while (track != nullptr && track->NAME != name) track = track->NEXT;
          // No video track of that name: the rest of the chunk is not read.
          if (track == nullptr) return false;
          track->PLAYLISTCLIPS = static_cast<int32_t>(n);
          l.log(std::to_string(k) + " Track/Clips: " + name + " " + std::to_string(n));
          ++k;
          read_video_elements(l, c, elements, s.end, track, x);
          return true;
        }
        TRACKZEIGER pl = nullptr;
        APPENDTRACK(ANFANGPLAYLISTZEIGER, pl);
        pl->INDEX = pl->POSITION = k;
        ++k;
        if (!named) {
          FEHLERSAMMELN("Loading: PTX: " + what + std::to_string(k) + " of " + std::to_string(count) +
                        " cannot be read; its clips are left out");
          return true;
        }
        pl->NAME = name;
        pl->PLAYLISTCLIPS = static_cast<int32_t>(n);
        l.log(std::to_string(k - 1) + " Track/Clips: " + pl->NAME + " " + std::to_string(n));
        read_audio_elements(l, c, elements, s.end, pl, x);
        return true;
      },
      [&](uint64_t p) {
        if (d[p] != 'Z') l.box("SUB Spurdatenliste wo bin ich?");
        irregular = true;
      });
  if (irregular && static_cast<uint32_t>(k) < count)
    FEHLERSAMMELN("Loading: PTX: " + std::to_string(count - static_cast<uint32_t>(k)) + " of " +
                  std::to_string(count) + " " + (audio ? "playlists" : "video playlists") +
                  " cannot be found; they are left out");
  l.log("used Region Clips: " + std::to_string(REGIONCLIPS));
}

namespace {

// The clip list of a playlist for a track. The first track takes the list
// itself; a playlist played again gives a copy of it, so no two tracks
// share clip records.
EVENTZEIGER take_playlist(PtxLoad& l, TRACKZEIGER pl, TRACKZEIGER track) {
  auto it = l.given_playlists.find(pl);
  if (it == l.given_playlists.end()) {
    EVENTZEIGER list = pl->CLIPLISTE;
    pl->CLIPLISTE = nullptr;
    l.given_playlists.emplace(pl, track);
    return list;
  }
  // No two tracks play one playlist in a session: a number naming it again
  // is told.
  FEHLERSAMMELN("Loading: PTX: track " + track->NAME + " plays the playlist " + pl->NAME + " that track " +
                it->second->NAME + " plays; it plays a copy of it");
  EVENTZEIGER copy = nullptr;
  for (EVENTZEIGER s = it->second->CLIPLISTE; s != nullptr; s = s->NEXT) {
    EVENTZEIGER n = nullptr;
    APPENDCLIP(copy, n);
    COPYCLIP(s, n);
    n->ENVELOPEID = s->ENVELOPEID;
  }
  return copy;
}

}  // namespace

void PtxLoad::tell_ticks(TRACKZEIGER playlist, const std::string& track_name) {
  if (tick_playlists.count(playlist) == 0 || !ticks_told.insert(track_name).second) return;
  log("    ATTENTION: this track is based on ticks in Protools! Force Time codes!");
  // The clips it placed lie one after another from 0, not at their times.
  std::string names;
  int32_t n = 0;
  for (EVENTZEIGER c = playlist->CLIPLISTE; c != nullptr; c = c->NEXT, ++n) {
    if (n < 20) names += (n == 0 ? "" : ", ") + c->NAME;
  }
  if (n > 20) names += " and " + std::to_string(n - 20) + " more";
  FEHLERSAMMELN("This track is based on ticks: " + track_name +
                (n == 0 ? std::string() : " (its clips kept in their order from the start: " + names + ")"));
}

namespace {

bool is_active(uint16_t t) { return t == 0x1014; }

// The values of one active-playlist entry, read from its payload (the
// entry's bytes after its content type). A name whose size leaves no
// channel count of a track after it (none, or more than a track has) is
// damaged where the entry's end is known: the name is the one after which
// the entry holds what the channel count there names, in the form this
// program writes (all playlist numbers, then the four values once) or in
// the one each channel repeating them.
struct ActiveEntry {
  std::string name;
  uint8_t format = 0;
  uint32_t channels = 0;
  std::vector<uint16_t> numbers;
  bool create = false;
  // The id of its track (the track configuration's) the two values after
  // the first give; 0 where they are 0.
  int64_t id = 0;
};

constexpr uint64_t kMostChannels = 64;

uint64_t u32_of(const uint8_t* d) {
  return uint64_t{d[0]} | uint64_t{d[1]} << 8 | uint64_t{d[2]} << 16 | uint64_t{d[3]} << 24;
}

bool read_active(ByteCursor e, bool confirmed, ActiveEntry& a) {
  if (e.size() < 4) return false;
  // The channel count after a name of len bytes (0 when the entry ends first).
  const auto channels_after = [&e](uint64_t len) {
    return 4 + len + 1 + 4 <= e.size() ? u32_of(e.data() + 4 + len + 1) : 0;
  };
  uint64_t name_len = u32_of(e.data());
  const uint64_t ch = name_len <= e.size() ? channels_after(name_len) : 0;
  if (confirmed && (ch == 0 || ch > kMostChannels)) {
    for (uint64_t len = 0; 4 + len + 5 + 18 <= e.size(); ++len) {
      const uint64_t n = channels_after(len);
      if (n == 0 || n > kMostChannels) continue;
      const uint64_t rest = e.size() - 4 - len;
      if (rest == 1 + 4 + 2 * n + 18 || rest == 1 + 4 + 18 * n) {
        name_len = len;
        break;
      }
    }
  }
  if (name_len > e.size() - 4) return false;
  e.skip(4);
  a.name = std::string(e.bytes(name_len));
  a.format = e.u8();
  a.channels = e.u32le();
  // A channel count of none, or of more than the entry holds, is damaged
  // where the entry's end is known and holds the numbers of the form this
  // program writes: as many as that holds.
  const uint64_t rest = e.remaining() + 5;
  if (confirmed && (a.channels == 0 || a.channels > kMostChannels || rest < 23 + 2 * uint64_t{a.channels}) &&
      rest > 23 && (rest - 23) % 2 == 0 && (rest - 23) / 2 <= kMostChannels)
    a.channels = static_cast<uint32_t>((rest - 23) / 2);
  // The playlist numbers, one per channel, then four values once; a
  // channel count beyond the entry ends with it.
  uint64_t fit = a.channels;
  if (e.remaining() < uint64_t{a.channels} * 2 + 16) fit = e.remaining() >= 18 ? (e.remaining() - 18) / 2 : 0;
  for (uint64_t k = 0; k < fit && e.ok(); ++k) a.numbers.push_back(e.u16le());
  e.u32le();
  const uint32_t x = e.u32le(), y = e.u32le(), z = e.u32le();
  a.create = e.ok() && x == 0 && y == 0 && z == 0;
  if (e.ok()) a.id = static_cast<int64_t>(uint64_t{y} | uint64_t{z} << 32);
  return !e.failed() || !a.numbers.empty();
}

}  // namespace

// Each entry is found by its form (PtxRun) and read whole where its sizes
// allow; one that cannot be read is told with the playlists it would
// have handed on, and a playlist number that names no playlist is told
// with its track.
void READ_ACTIVE_PLAYLISTS(PtxLoad& l, ByteCursor& c) {
  const uint32_t count = c.u32le();
  l.log("Active Playlists: " + std::to_string(count));
  if (c.failed()) return;
  std::unordered_map<int64_t, TRACKZEIGER> playlists;
  for (TRACKZEIGER p = ANFANGPLAYLISTZEIGER; p != nullptr; p = p->NEXT) playlists.emplace(p->INDEX, p);
  std::unordered_map<std::string, TRACKZEIGER> tracks;
  std::unordered_map<int64_t, TRACKZEIGER> ids;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    tracks.emplace(t->NAME, t);
    if (t->PTXTRACKID != 0) ids.emplace(t->PTXTRACKID, t);
  }

  const uint8_t* d = c.data();
  const PtxRun run(c, c.size(), is_active);
  uint32_t i = 0;
  bool irregular = false;
  run.each(
      c.pos(), 0,
      [&](const PtxRun::Span& s) {
        ActiveEntry a;
        if (!read_active(ByteCursor(d + s.at + 9, s.end - s.at - 9), s.confirmed, a)) {
          FEHLERSAMMELN("Loading: PTX: active playlist entry " + std::to_string(i + 1) + " of " +
                        std::to_string(count) + " cannot be read; the playlists it names play on no track");
          ++i;
          return true;
        }
        l.log("  Track " + std::to_string(i) + " Cnf " + std::to_string(a.format) + " Chn " +
              std::to_string(a.channels) + " get PL " +
              (a.numbers.empty() ? std::string("0") : std::to_string(a.numbers.front())) + " " + a.name);
        auto found = tracks.find(a.name);
        TRACKZEIGER t = found == tracks.end() ? nullptr : found->second;
        if (t == nullptr && a.id != 0) {
          // No track of that name: one of the two names is damaged, and the
          // track the entry's id names is its track.
          const auto by_id = ids.find(a.id);
          if (by_id != ids.end()) {
            t = by_id->second;
            FEHLERSAMMELN("Loading: PTX: the active playlist entry " + a.name +
                          " names no track; it is read for the track " + t->NAME + " its id names");
          }
        }
        for (std::size_t ch = 0; ch < a.numbers.size(); ++ch) {
          if (ch > 0 && t != nullptr) t = t->NEXT;
          auto pit = playlists.find(a.numbers[ch]);
          TRACKZEIGER p = pit == playlists.end() ? nullptr : pit->second;
          if (a.create) {
            APPENDTRACK(ANFANGTRACKZEIGER, t);
            t->NAME = a.name;
            ++TRACKANZAHL;
            t->INDEX = t->POSITION = TRACKANZAHL;
            GETTRACKCONFIG(t, 0, a.format, l.channel_format);
            tracks.emplace(a.name, t);
            l.log("    Track " + a.name + " created.");
          }
          if (p == nullptr) {
            FEHLERSAMMELN("Loading: PTX: track " + a.name + ": channel " + std::to_string(ch + 1) + " plays playlist " +
                          std::to_string(uint32_t{a.numbers[ch]} + 1) + ", which the playlists do not hold");
            continue;
          }
          p->NAME = a.name;
          l.tell_ticks(p, a.name);
          if (t != nullptr && t->CLIPLISTE == nullptr) {
            t->CLIPLISTE = take_playlist(l, p, t);
          } else {
            TRACKZEIGER n = nullptr;
            APPENDTRACK(ANFANGTRACKZEIGER, n);
            n->NAME = p->NAME;
            ++TRACKANZAHL;
            n->POSITION = n->INDEX = TRACKANZAHL;
            n->CLIPLISTE = take_playlist(l, p, n);
            n->SELECTED = n->MUTE = n->INACTIVE = 1;
            n->TYP = "AUDIO";
            n->FORMAT = "mono";
          }
        }
        ++i;
        return true;
      },
      [&](uint64_t) { irregular = true; });
  if (irregular && i < count)
    FEHLERSAMMELN("Loading: PTX: " + std::to_string(count - i) + " of " + std::to_string(count) +
                  " active playlist entries cannot be found; the playlists they name play on no track");
}

// ---- writing ---------------------------------------------------------------------------

namespace {

void element(PtxImage& o, EVENTZEIGER c, uint32_t number, int64_t position, uint8_t mode, bool region,
             uint8_t kind) {
  const std::size_t e = o.begin_chunk(1, 0x1050);
  const std::size_t p = o.begin_chunk(8, 0x104f);
  o.u8(c->MUTE == "1" ? 1 : 0);
  o.u8(c->LOCK == "1" ? 1 : 0);
  o.u32(number);
  o.u8(0);
  o.u64(static_cast<uint64_t>(position > 0 ? position : 0));
  o.u8(mode);
  o.raw(std::string_view("\xFE\xFF", 2));
  o.u32(region ? 1 : 0);
  o.u32(0xFFFFFFFFu);
  o.u32(0xFFFFFFFFu);
  o.u16(0);
  o.end_chunk(p);
  o.u8(kind);
  o.end_chunk(e);
}

// One playlist: the elements of a track's clips, channel l of a
// multichannel track. Each clip on it is placed with the crossfades it
// shares on it (PtxPlaylistWalk), whatever the other playlists hold.
uint32_t playlist_elements(PtxSave& s, PtxImage& o, const TrackGroup& g, TRACKZEIGER t, int32_t l) {
  uint32_t n = 0;
  const frame::WrittenTrack& w = s.written(t);
  PtxPlaylistWalk walk(s, g, w);
  for (std::size_t i = 0; i < w.clips.size(); ++i) {
    const EVENTZEIGER c = w.clips[i].clip;
    if (!PLACED_CLIP(c)) continue;
    // Only what the audio clip list holds, channel l where it has one.
    const PtxPlaylistWalk::At on = walk.at(i);
    if (!on.on.has(l)) continue;
    const bool region = c->TYP == "REGION";
    // The playlist of the clip's first entry (its entries follow in
    // channel order).
    const int64_t entry = region || !s.clip_list_written ? 0 : on.on.first;
    const bool crossfade_in = on.crossfade_in.has(l);
    if (c->FADEIN > 0 && !crossfade_in) {
      element(o, c, static_cast<uint32_t>(s.fade_in_id(c)), c->PLAYIN, 1, false, 1);
      ++n;
    }
    element(o, c, static_cast<uint32_t>(c->ORIGDATEIID + l - entry), crossfade_in ? c->PLAYIN + c->FADEIN / 2 : c->PLAYIN,
            3, region, 0);
    ++n;
    if (on.crossfade_out.has(l)) {
      element(o, c, static_cast<uint32_t>(s.fade_out_id(c)), c->PLAYOUT - c->FADEOUT / 2, 1, false, 1);
      ++n;
    } else if (c->FADEOUT > 0) {
      // Where the clip crossfades on other playlists, its own fade-out is
      // the fade after the crossfade.
      const int64_t fade = s.fade_out_id(c) + (on.crossfade_out.count > 0 ? 1 : 0);
      element(o, c, static_cast<uint32_t>(fade), c->PLAYOUT, 3, false, 1);
      ++n;
    }
  }
  return n;
}

}  // namespace

void WRITE_PLAYLISTS(PtxSave& s) {
  PtxImage& o = s.img;
  const std::vector<TrackGroup>& groups = s.groups();

  // 0x1054: one playlist per channel.
  STATUS("write audio play list...");
  const std::size_t at = o.begin_chunk(1, 0x1054);
  o.STORECHUNK(static_cast<uint32_t>(at), 0x1054, 1, 0, 0, 1);
  FooderEntry entry{0x1054, 1, 0, {}, {{static_cast<uint32_t>(at)}}};
  const std::size_t count_at = o.size();
  o.u32(static_cast<uint32_t>(SELECTED_TRACKS));
  uint32_t playlists = 0;
  s.group_playlists.clear();
  for (const TrackGroup& g : groups) {
    uint32_t written = 0;
    for (int32_t l = 0; l < g.channels; ++l) {
      // A multichannel track gives every playlist itself; otherwise each
      // track of the group gives one.
      const std::size_t member = static_cast<std::size_t>(l);
      if (!g.multichannel && member >= g.members.size()) break;
      TRACKZEIGER t = g.multichannel ? g.head : g.members[member];
      STATUS("... write playlist for Track " + t->NAME);
      const std::size_t p = o.begin_chunk(2, 0x1052);
      entry.instances.push_back({static_cast<uint32_t>(p)});
      o.str(t->NAME);
      const std::size_t n_at = o.size();
      o.u32(0);
      const uint32_t n = playlist_elements(s, o, g, t, g.multichannel ? l : 0);
      o.u8(1);
      o.patch_u32(n_at, n);
      o.end_chunk(p);
      ++written;
      ++playlists;
    }
    s.group_playlists.push_back(written);
  }
  o.patch_u32(count_at, playlists);
  o.end_chunk(at);
  PUT_FOODER_ENTRY(o.side(0x1054), entry);

  // 0x1015: one entry per written track, naming its playlists.
  const std::size_t act = o.begin_chunk(1, 0x1015);
  o.STORECHUNK(static_cast<uint32_t>(act), 0x1015, 1, 1, 0, static_cast<uint32_t>(groups.size()) + 1);
  FooderEntry active{0x1015, 1, 0, {}, {{static_cast<uint32_t>(act)}}};
  const std::size_t act_count = o.size();
  o.u32(static_cast<uint32_t>(groups.size()));
  uint16_t counter = 0;
  uint32_t k = 0;
  for (std::size_t gi = 0; gi < groups.size(); ++gi) {
    const TrackGroup& g = groups[gi];
    ++k;
    STATUS("... write active playlist " + g.head->NAME);
    const std::size_t e = o.begin_chunk(3, 0x1014);
    active.instances.push_back({static_cast<uint32_t>(e)});
    o.str(g.head->NAME);
    o.u8(static_cast<uint8_t>(g.format_code));
    const uint32_t channels = s.group_playlists[gi];
    o.u32(channels);
    for (uint32_t ch = 0; ch < channels; ++ch) o.u16(counter++);
    o.u32(0);
    o.u32(42);
    // The number the track configuration gives the same track.
    o.u32(k + 1000);
    o.u32(k + 1000);
    o.u16(g.format_code);
    o.end_chunk(e);
  }
  o.patch_u32(act_count, k);
  o.end_chunk(act);
  PUT_FOODER_ENTRY(o.side(0x1015), active);

  // 0x1055: no video playlists.
  STATUS("... write video play list");
  const std::size_t vid = o.begin_chunk(1, 0x1055);
  o.STORECHUNK(static_cast<uint32_t>(vid), 0x1055, 1, 1, 0, 1);
  o.u32(0);
  o.end_chunk(vid);
}

}  // namespace protools
