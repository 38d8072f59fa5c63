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
// FRAMERATE, OFFSET; the writer reads the clips' ORIGDATEIID, FADEINID and
// FADEOUTID.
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

void read_audio_elements(PtxLoad& l, ByteCursor& pb, TRACKZEIGER pl, const Lookups& x) {
  EVENTZEIGER pending = nullptr, previous = nullptr;
  const bool own = LOADED_FILE_MAKER == FileMaker::ThisProgram;
  // The first element is read whatever its mark; the next ones while a
  // chunk follows.
  for (bool first = true; first || NEXT_IS_CHUNK(pb); first = false) {
    PtxPlacement r;
    uint8_t kind = 0;
    bool placed = false;
    if (!READ_ELEMENT(l, pb, true, r, kind)) continue;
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
    } else if (kind == 0) {
      def = x.clips.find(r.number);
      if (l.logs) l.log("  " + std::to_string(r.number) + " " + values + "  " + std::to_string(r.region));
    } else {
      pending = x.fades.find(r.number);
      const bool crossfade = pending != nullptr && pending->extra().FADEINID == 1;
      if (l.logs) l.log(std::string(crossfade ? "  XF " : "  Fd ") + std::to_string(r.number) + " " + values);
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

    // A clip whose entry could not be read is left out, and told.
    if (kind == 0 && def == nullptr)
      l.tell_unread(r.region == 1 ? PtxList::Regions : PtxList::AudioClips, r.number, pl->NAME, position);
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
  }
}

void read_video_elements(PtxLoad& l, ByteCursor& pb, TRACKZEIGER track, const Lookups& x) {
  for (bool first = true; first || NEXT_IS_CHUNK(pb); first = false) {
    PtxPlacement r;
    uint8_t kind = 0;
    if (!READ_ELEMENT(l, pb, false, r, kind)) continue;
    int64_t position = 0;
    if (!l.frames_to_samples(r.position, position)) continue;
    if (l.logs)
      l.log("  " + std::to_string(r.number) + " 0  " + std::to_string(position) + "  " + std::to_string(r.mute) +
            " " + std::to_string(r.lock) + " " + std::to_string(r.mode));
    EVENTZEIGER def = x.videos.find(r.number);
    // A video element at position 0 places nothing.
    if (position == 0) continue;
    if (def == nullptr) {
      l.tell_unread(PtxList::VideoClips, r.number, track->NAME, position);
      continue;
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
  }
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
  r.mute = p.u8();
  r.lock = p.u8();
  r.number = p.u32le();
  p.u8();
  r.position = p.u64le();
  r.ticks = audio && TICK_BASED(r.position);
  r.mode = p.u8();
  p.u16le();
  r.region = p.u32le();
  kind = audio ? eb.u8() : 0;
  return p.ok();
}

void READ_PLAYLISTS(PtxLoad& l, ByteCursor& c, uint16_t type) {
  const uint32_t count = c.u32le();
  l.log((type == 0x1054 ? "Audio Playlists: " : "Video Playlists: ") + std::to_string(count));
  if (count >= 1) {
    const Lookups x;
    int32_t k = 0;
    do {
      const ChunkHead h = READ_CHUNK_HEAD(c);
      if (!h.complete) break;
      if (h.is(0x1052)) {
        TRACKZEIGER pl = nullptr;
        APPENDTRACK(ANFANGPLAYLISTZEIGER, pl);
        pl->INDEX = pl->POSITION = k;
        ByteCursor pb = CHUNK_BODY(c, h);
        pl->NAME = PTX_STRING(pb);
        const uint32_t n = pb.u32le();
        pl->PLAYLISTCLIPS = static_cast<int32_t>(n);
        l.log(std::to_string(k) + " Track/Clips: " + pl->NAME + " " + std::to_string(n));
        ++k;
        if (n >= 1) read_audio_elements(l, pb, pl, x);
      } else if (h.is(0x1053)) {
        ByteCursor pb = CHUNK_BODY(c, h);
        const std::string name = PTX_STRING(pb);
        TRACKZEIGER track = ANFANGTRACKZEIGER;
        while (track != nullptr && track->NAME != name) track = track->NEXT;
        // No video track of that name: the rest of the chunk is not read.
        if (track == nullptr) break;
        const uint32_t n = pb.u32le();
        track->PLAYLISTCLIPS = static_cast<int32_t>(n);
        l.log(std::to_string(k) + " Track/Clips: " + name + " " + std::to_string(n));
        ++k;
        if (n >= 1) read_video_elements(l, pb, track, x);
      } else {
        if (h.mark != 'Z') l.box("SUB Spurdatenliste wo bin ich?");
        c.seek(h.end());
      }
    } while (NEXT_IS_CHUNK(c));
  }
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

void READ_ACTIVE_PLAYLISTS(PtxLoad& l, ByteCursor& c) {
  const uint32_t count = c.u32le();
  l.log("Active Playlists: " + std::to_string(count));
  std::unordered_map<int64_t, TRACKZEIGER> playlists;
  for (TRACKZEIGER p = ANFANGPLAYLISTZEIGER; p != nullptr; p = p->NEXT) playlists.emplace(p->INDEX, p);
  std::unordered_map<std::string, TRACKZEIGER> tracks;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) tracks.emplace(t->NAME, t);

  for (uint32_t i = 0; i < count && c.ok() && !c.at_end(); ++i) {
    const ChunkHead h = READ_CHUNK_HEAD(c);
    if (!h.complete) break;
    // Another chunk is not passed over: the next header follows its own.
    if (!h.is(0x1014)) continue;
    ByteCursor e = CHUNK_BODY(c, h);
    const std::string name = PTX_STRING(e);
    const uint8_t format = e.u8();
    const uint32_t channels = e.u32le();
    // The playlist numbers, one per channel, then four values once; a
    // channel count beyond the entry ends with it.
    uint64_t fit = channels;
    if (e.remaining() < uint64_t{channels} * 2 + 16) fit = e.remaining() >= 18 ? (e.remaining() - 18) / 2 : 0;
    std::vector<uint16_t> numbers;
    for (uint64_t ch = 0; ch < fit && e.ok(); ++ch) numbers.push_back(e.u16le());
    e.u32le();
    const uint32_t a = e.u32le(), b = e.u32le(), d = e.u32le();
    const bool create = e.ok() && a == 0 && b == 0 && d == 0;
    l.log("  Track " + std::to_string(i) + " Cnf " + std::to_string(format) + " Chn " + std::to_string(channels) +
          " get PL " + (numbers.empty() ? std::string("0") : std::to_string(numbers.front())) + " " + name);
    auto found = tracks.find(name);
    TRACKZEIGER t = found == tracks.end() ? nullptr : found->second;
    for (std::size_t ch = 0; ch < numbers.size(); ++ch) {
      if (ch > 0 && t != nullptr) t = t->NEXT;
      auto pit = playlists.find(numbers[ch]);
      TRACKZEIGER p = pit == playlists.end() ? nullptr : pit->second;
      if (create) {
        APPENDTRACK(ANFANGTRACKZEIGER, t);
        t->NAME = name;
        ++TRACKANZAHL;
        t->INDEX = t->POSITION = TRACKANZAHL;
        GETTRACKCONFIG(t, 0, format, l.channel_format);
        tracks.emplace(name, t);
        l.log("    Track " + name + " created.");
      }
      if (p == nullptr) continue;
      p->NAME = name;
      l.tell_ticks(p, name);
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
  }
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
      element(o, c, static_cast<uint32_t>(c->extra().FADEINID), c->PLAYIN, 1, false, 1);
      ++n;
    }
    element(o, c, static_cast<uint32_t>(c->ORIGDATEIID + l - entry), crossfade_in ? c->PLAYIN + c->FADEIN / 2 : c->PLAYIN,
            3, region, 0);
    ++n;
    if (on.crossfade_out.has(l)) {
      element(o, c, static_cast<uint32_t>(c->extra().FADEOUTID), c->PLAYOUT - c->FADEOUT / 2, 1, false, 1);
      ++n;
    } else if (c->FADEOUT > 0) {
      // Where the clip crossfades on other playlists, its own fade-out is
      // the fade after the crossfade.
      const int64_t fade = c->extra().FADEOUTID + (on.crossfade_out.count > 0 ? 1 : 0);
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
