// The PTX fade list 0x2630, both directions: one entry per fade-in,
// fade-out or crossfade, with its length, the crossfade's reach before the
// cut, and the bytes the curve is decided from.
//
// Globals: ANFANGFADEPT5ZEIGER (filled by the reader); the clips of the
// written tracks (the numbers of their fades kept by the writer in the
// save, PtxSave::fade_in_id and fade_out_id). The fades
// and crossfades are as the save made them (frame::TracksAsWritten, read
// through PtxSave::written): the earlier clip's fade-out is the later
// one's fade-in and their overlap; a fade-out of a clip's own fits beside
// its fade-in (frame::WrittenTrackRules::FadeFit).
#include <algorithm>
#include <functional>
#include <limits>
#include <string>

#include "formats/protools/ptx_internal.h"
#include "formats/protools/ptx_packed.h"
#include "formats/protools/ptx_tracks.h"
#include "model/arena.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/ui_port.h"

namespace protools {

using namespace model;

namespace {

// The curve of one side of a fade.
struct Side {
  int32_t strength = 0;
  const char* curve = CURVE_DEFAULT;
};

// The strength of a step selector (K = 2): S from -3 to 3.
bool step(int16_t s, const int32_t (&table)[7], int32_t& out) {
  if (s < -3 || s > 3) return false;
  out = table[s + 3];
  return true;
}

constexpr int32_t kStepInClass2[7] = {-200, -150, -100, -100, 100, 150, 200};
constexpr int32_t kStepInOther[7] = {200, 150, 100, 100, -100, -150, -200};
constexpr int32_t kStepOut[7] = {200, 150, 100, 0, -100, -150, -200};

// The curve rules: selector k, curve class a, strength s and the shape word.
void decide(uint8_t k, uint8_t a, int16_t s, uint32_t word, Side& in, Side& out) {
  const uint32_t b3 = word >> 24, b1 = (word >> 8) & 0xFF;
  switch (k) {
    case 0:
      if (a == 1) {
        if (b3 == 0 || (b3 == 2 && b1 == 255)) in.strength = out.strength = s / 150 + 100;
      } else if (a == 2) {
        in.strength = -(s / 15);
        out.strength = s / 15;
      } else if (a == 3) {
        in.strength = out.strength = s / 15;
      }
      break;
    case 1:
      if (a == 1) {
        in.curve = out.curve = CURVE_DEFAULT2;
        in.strength = out.strength = s == 0 ? -100 : s / 150;
      } else if (s != 0) {
        in.curve = out.curve = CURVE_DEFAULT2;
        in.strength = out.strength = s / 15;
      }
      break;
    case 2:
      step(s, a == 2 ? kStepInClass2 : kStepInOther, in.strength);
      step(s, kStepOut, out.strength);
      break;
    default:
      break;
  }
}

int32_t fade32(uint64_t v) {
  return static_cast<int32_t>(std::min<uint64_t>(v, std::numeric_limits<int32_t>::max()));
}

}  // namespace

void READ_FADES(PtxLoad& l, ByteCursor& c) {
  const uint32_t n = c.u32le();
  l.log("Fades: " + std::to_string(n));
  // The entries stop with the chunk, whatever the count says.
  for (uint32_t i = 0; i < n && c.ok() && !c.at_end(); ++i) {
    const ChunkHead h = READ_CHUNK_HEAD(c);
    if (!h.complete) break;
    if (!h.is(0x262f)) {
      if (h.mark != 'Z') l.box("SUB Spurdatenliste wo bin ich?");
      c.seek(h.end());
      continue;
    }
    ByteCursor f = CHUNK_BODY(c, h);
    f.skip(4);
    const uint8_t l1 = f.u8(), l2 = f.u8(), l3 = f.u8(), l4 = f.u8();
    // The offset: each of the first three fields replaces the low bytes it
    // holds (at most 4).
    uint32_t offset = 0;
    const unsigned widths[] = {l1 & 15u, static_cast<unsigned>(l1 >> 4), l2 & 15u};
    for (const unsigned width : widths) {
      const uint32_t v = PACKED_FIELD4(f, width);
      if (width == 0) continue;
      const uint32_t mask = width >= 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1;
      offset = (offset & ~mask) | (v & mask);
    }
    const unsigned w4 = static_cast<unsigned>(l2 >> 4);
    const int32_t length = w4 != 0 ? fade32(PACKED_FIELD(f, w4)) : fade32(offset);
    f.skip((l3 & 15u) + (l3 >> 4u) + (l4 & 15u) + (l4 >> 4u));
    const uint8_t kind = f.u8();
    const uint8_t cls = f.u8();
    f.skip(4);
    uint8_t selector = f.u8();
    uint32_t word = 0;
    if (selector == 0) {
      word = f.u16le();
      f.skip(1);
    } else {
      word = selector | (f.u24le() << 8);
    }
    int16_t strength = f.i16le();
    if (f.ok() && !f.at_end()) {
      selector = f.u8();
      strength = f.i16le();
    }
    EVENTZEIGER e = nullptr;
    APPENDCLIP(ANFANGFADEPT5ZEIGER, e);
    e->CLIPINDEX = static_cast<int32_t>(i);
    e->DATEIID = i;
    e->FADEIN = e->FADEOUT = length;
    // The fade's side record in the session's arena beside it: a session
    // of a hundred thousand fades makes them in blocks, not one by one.
    clip_extra& x = e->set_extra_in(SESSION_ARENA());
    x.ENVANCHOR = static_cast<int32_t>(std::min<uint32_t>(offset, std::numeric_limits<int32_t>::max()));
    x.FADEINID = kind;
    Side in, out;
    decide(selector, cls, strength, word, in, out);
    // A new record has the default curve: only another one is written.
    if (kind != 2) {
      e->FADEINSTAERKE = in.strength;
      if (in.curve != CURVE_DEFAULT) e->FADEINKURVE = in.curve;
    }
    if (kind != 3) {
      e->FADEOUTSTAERKE = out.strength;
      if (out.curve != CURVE_DEFAULT) e->FADEOUTKURVE = out.curve;
    }
    if (l.logs)
      l.log((kind == 1 ? " XFd ID " + std::to_string(i) + " " + std::to_string(length) + " Off "
                       : " ID " + std::to_string(i) + " " + std::to_string(length) + " ") +
            std::to_string(offset) + " " + std::to_string(kind) + " " + std::to_string(cls) + " " +
            std::to_string(selector) + " " + std::to_string(strength) + "\t" + std::to_string(word >> 24) + " " +
            std::to_string((word >> 8) & 0xFF) + " " + std::to_string((word >> 16) & 0xFF) + " " +
            std::to_string(word & 0xFF));
  }
}

// ---- writing ---------------------------------------------------------------------------

namespace {

bool strong_up(const std::string& curve, int32_t strength) { return curve == CURVE_DEFAULT && strength >= 81; }
bool strong_down(const std::string& curve, int32_t strength) { return curve == CURVE_DEFAULT && strength < -80; }

void fade_in(PtxImage& o, EVENTZEIGER c) {
  const std::size_t e = o.begin_chunk(2, 0x262f);
  o.u32(0);
  o.raw(std::string_view("\x00\x40\x00\x00", 4));
  o.u32(static_cast<uint32_t>(c->FADEIN));
  if (strong_up(c->FADEINKURVE, c->FADEINSTAERKE))
    o.raw(std::string_view("\x03\x01\x00\x00\x00\x00\x00\x00\x00\x00", 10));
  else if (strong_down(c->FADEINKURVE, c->FADEINSTAERKE))
    o.raw(std::string_view("\x03\x02\x00\x00\x00\x00\x02\x01\x00\x02", 10));
  else
    o.raw(std::string_view("\x03\x02\x00\x00\x00\x00\x00\x00\x00\x00", 10));
  o.u16(0);
  o.end_chunk(e);
}

void crossfade(PtxImage& o, EVENTZEIGER c, EVENTZEIGER n) {
  const std::size_t e = o.begin_chunk(2, 0x262f);
  o.u32(0);
  o.raw(std::string_view("\x00\x44\x00\x00", 4));
  o.u32(static_cast<uint32_t>(c->FADEOUT / 2));
  o.u32(static_cast<uint32_t>(c->FADEOUT));
  o.raw(std::string_view("\x01", 1));
  if (strong_up(c->FADEOUTKURVE, c->FADEOUTSTAERKE) && strong_up(n->FADEINKURVE, n->FADEINSTAERKE)) {
    o.u8(1);
    o.zeros(10);
    o.raw(std::string_view("\x02\xFF\xFF", 3));
    o.zeros(4);
    o.raw(std::string_view("\x02\xFF\xFF", 3));
  } else if (strong_down(c->FADEOUTKURVE, c->FADEOUTSTAERKE) && strong_down(n->FADEINKURVE, n->FADEINSTAERKE)) {
    o.u8(1);
    o.zeros(10);
    o.raw(std::string_view("\x02\x01\x00", 3));
    o.zeros(4);
    o.raw(std::string_view("\x02\x01\x00", 3));
  } else {
    o.u8(2);
    o.zeros(20);
  }
  o.end_chunk(e);
}

void fade_out(PtxImage& o, EVENTZEIGER c) {
  const std::size_t e = o.begin_chunk(2, 0x262f);
  o.u32(0);
  o.raw(std::string_view("\x00\x44\x00\x00", 4));
  o.u32(static_cast<uint32_t>(c->FADEOUT));
  o.u32(static_cast<uint32_t>(c->FADEOUT));
  if (strong_up(c->FADEOUTKURVE, c->FADEOUTSTAERKE)) {
    o.raw(std::string_view("\x02\x01", 2));
    o.zeros(11);
  } else if (strong_down(c->FADEOUTKURVE, c->FADEOUTSTAERKE)) {
    o.raw(std::string_view("\x02\x02", 2));
    o.zeros(10);
    o.u8(2);
  } else {
    o.raw(std::string_view("\x02\x02", 2));
    o.zeros(11);
  }
  o.u16(c->FADEOUTSTAERKE < -80 ? 1 : 0);
  o.end_chunk(e);
}

}  // namespace

void WRITE_FADES(PtxSave& s) {
  PtxImage& o = s.img;
  STATUS("write fade list...");
  const std::size_t at = o.begin_chunk(1, 0x2630);
  o.STORECHUNK(static_cast<uint32_t>(at), 0x2630, 1, 0, 0, 1);
  STATUS("... write fade list");
  const std::size_t count_at = o.size();
  o.u32(0);
  uint32_t counter = 0;
  for (const TrackGroup& g : s.groups()) {
    for (TRACKZEIGER t : g.members) {
      const frame::WrittenTrack& w = s.written(t);
      PtxPlaylistWalk walk(s, g, w);
      for (std::size_t i = 0; i < w.clips.size(); ++i) {
        const EVENTZEIGER c = w.clips[i].clip;
        if (!PLACED_CLIP(c)) continue;
        // A fade-in where a playlist of the clip has no crossfade into it.
        const PtxPlaylistWalk::At on = walk.at(i);
        if (c->FADEIN > 0 && on.crossfade_in.count < on.on.count) {
          s.set_fade_in_id(c, counter++);
          fade_in(o, c);
        }
        if (on.crossfade_out.count > 0) {
          s.set_fade_out_id(c, counter++);
          crossfade(o, c, w.clips[i + 1].clip);
          // The playlists of the clip the clip after it is not on fade it
          // out alike: the fade after the crossfade.
          if (on.crossfade_out.count < on.on.count) {
            ++counter;
            fade_out(o, c);
          }
        } else if (c->FADEOUT > 0 && on.on.count > 0) {
          s.set_fade_out_id(c, counter++);
          fade_out(o, c);
        }
      }
    }
  }
  s.fade_ids_done();
  o.patch_u32(count_at, counter);
  o.end_chunk(at);
}

void PtxSave::set_fade_in_id(const eventliste* c, uint32_t id) {
  if (fade_ids_.empty() || fade_ids_.back().clip != c) fade_ids_.push_back({c, 0, 0, false, false});
  fade_ids_.back().in = id;
  fade_ids_.back().has_in = true;
}

void PtxSave::set_fade_out_id(const eventliste* c, uint32_t id) {
  if (fade_ids_.empty() || fade_ids_.back().clip != c) fade_ids_.push_back({c, 0, 0, false, false});
  fade_ids_.back().out = id;
  fade_ids_.back().has_out = true;
}

void PtxSave::fade_ids_done() {
  std::stable_sort(fade_ids_.begin(), fade_ids_.end(),
                   [](const FadeIds& a, const FadeIds& b) { return std::less<>()(a.clip, b.clip); });
  // A clip numbered twice keeps the last number of each side.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < fade_ids_.size(); ++i) {
    const FadeIds& f = fade_ids_[i];
    if (kept > 0 && fade_ids_[kept - 1].clip == f.clip) {
      FadeIds& k = fade_ids_[kept - 1];
      if (f.has_in) {
        k.in = f.in;
        k.has_in = true;
      }
      if (f.has_out) {
        k.out = f.out;
        k.has_out = true;
      }
    } else {
      fade_ids_[kept++] = f;
    }
  }
  fade_ids_.resize(kept);
  fade_ids_.shrink_to_fit();
}

const PtxSave::FadeIds* PtxSave::fade_ids_of(const eventliste* c) const {
  const auto it = std::lower_bound(fade_ids_.begin(), fade_ids_.end(), c,
                                   [](const FadeIds& a, const eventliste* b) { return std::less<>()(a.clip, b); });
  return it != fade_ids_.end() && it->clip == c ? &*it : nullptr;
}

int64_t PtxSave::fade_in_id(const eventliste* c) const {
  const FadeIds* f = fade_ids_of(c);
  return f != nullptr && f->has_in ? f->in : c->extra().FADEINID;
}

int64_t PtxSave::fade_out_id(const eventliste* c) const {
  const FadeIds* f = fade_ids_of(c);
  return f != nullptr && f->has_out ? f->out : c->extra().FADEOUTID;
}

}  // namespace protools
