// The PTX clip-gain chunk 0x2637, both directions: one entry per clip-gain
// envelope, a constant gain or a base gain with gain points relative to an
// anchor in the source.
//
// Globals: ANFANGCLIPENVELOPEZEIGER (filled by the reader), the clips of
// the written tracks (ENVELOPEID set by the writer), ANF_SAVE_ZEIGER (the
// files' lengths bound the written points).
#include <string>

#include "formats/frame/writer_conventions.h"
#include "formats/protools/ptx_internal.h"
#include "formats/protools/ptx_tracks.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/messages.h"
#include "model/numbers.h"
#include "model/ui_port.h"

namespace protools {

using namespace model;

void READ_CLIP_GAINS(PtxLoad& l, ByteCursor& c) {
  const uint32_t n = c.u32le();
  l.log("Clip Gains: " + std::to_string(n));
  // Entries run while the chunk has bytes; a huge count ends with it.
  for (uint32_t i = 0; i < n && c.ok() && !c.at_end(); ++i) {
    EVENTZEIGER e = nullptr;
    APPENDCLIP(ANFANGCLIPENVELOPEZEIGER, e);
    c.skip(4);
    const uint32_t length = c.u32le();
    ByteCursor entry = c.sub(length);  // the entry ends at its declared end
    entry.skip(2);
    const uint32_t points = entry.u32le();
    entry.skip(2);
    const uint16_t extra = entry.u16le();
    const uint32_t anchor = entry.u32le();
    entry.skip(4);
    const uint32_t base = entry.u32le();
    const std::string g = INTTOFLOATTOSTRING(static_cast<int32_t>(base));
    e->DATEIID = i;
    e->ENVELOPEANZAHL = static_cast<int32_t>(points);
    e->RECIN = anchor;
    bool differs = false;
    if (points >= 2) {
      GAINZEIGER p = nullptr;
      APPENDGAIN(e->ENVELOPE, p);
      p->POSITION = anchor;
      p->FLOATVALUE = static_cast<int32_t>(base);
      p->VALUE = g;
      for (uint32_t k = 0; k < extra && entry.has(8); ++k) {
        const uint32_t rel = entry.u32le();
        const uint32_t level = entry.u32le();
        APPENDGAIN(e->ENVELOPE, p);
        p->POSITION = int64_t{rel} + anchor;
        p->FLOATVALUE = static_cast<int32_t>(level);
        p->VALUE = INTTOFLOATTOSTRING(static_cast<int32_t>(level));
        if (l.logs) l.log("\tPos " + std::to_string(p->POSITION) + " " + p->VALUE);
        differs = differs || p->VALUE != g;
      }
    }
    if (!differs) {
      // A constant envelope is a plain clip gain.
      e->GAIN = g;
      e->ENVELOPEANZAHL = 1;
      e->ENVELOPE = nullptr;
      if (l.logs) l.log("  Gain " + std::to_string(i) + "\t" + g + "  " + std::to_string(anchor));
    } else {
      e->GAIN = "0";
      if (l.logs)
        l.log("  Gain " + std::to_string(i) + "\t" + std::to_string(anchor) + "\t" + g + "\t" +
              std::to_string(static_cast<int64_t>(points) - 1) + " Envelopes");
    }
  }
}

namespace {

// The bits of the single nearest to v.
uint32_t single_bits(double v) { return static_cast<uint32_t>(FLOATTOSTRING4BYTES(static_cast<float>(v))); }

double level_of(const std::string& text) {
  int32_t code = 0;
  const double v = VAL_REAL(text, code);
  return code == 0 ? v : 0.0;
}

}  // namespace

bool WRITE_CLIP_GAINS(PtxSave& s, std::string& reason) {
  PtxImage& o = s.img;
  STATUS("write clip gain list...");
  const std::size_t at = o.begin_chunk(1, 0x2637);
  o.STORECHUNK(static_cast<uint32_t>(at), 0x2637, 1, 0, 0, 1);
  STATUS("... write clip gain list");
  const std::size_t count_at = o.size();
  o.u32(0);
  uint32_t counter = 0;
  const frame::SaveMedia& media = s.media();
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    if (!IS_WRITTEN_TRACK(t)) continue;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      int32_t code = 0;
      const double gain = VAL_REAL(c->GAIN, code);
      if (code != 0) {
        reason = "Saving: clip gain of " + c->NAME + " is no number: " + c->GAIN;
        FEHLERSAMMELN(reason);
        return false;
      }
      if (gain == 0 && c->ENVELOPEANZAHL == 0) {
        c->ENVELOPEID = -1;
        continue;
      }
      o.raw(std::string_view("\x01\x46\x01\x00", 4));
      const std::size_t length_at = o.size();
      o.u32(0);
      o.u16(0);
      const std::size_t points_at = o.size();
      o.u32(static_cast<uint32_t>(c->ENVELOPEANZAHL == 0 ? 1 : c->ENVELOPEANZAHL));
      o.raw(std::string_view("\x04\x00", 2));
      const std::size_t extra_at = o.size();
      o.u16(0);
      const GAINZEIGER first = c->ENVELOPE;
      const int64_t anchor = first != nullptr ? first->POSITION : 0;
      o.u32(CLAMP_U32(anchor, "clip gain anchor of " + c->NAME));
      c->ENVELOPEID = static_cast<int32_t>(counter++);
      o.u32(0);
      o.u32(single_bits(first != nullptr ? gain + level_of(first->VALUE) : gain));
      uint32_t written = 0;
      if (c->ENVELOPEANZAHL > 1) {
        const SAVEZEIGER file = media.find(c->DATEIID);
        int64_t last = 0;
        int32_t left = c->ENVELOPEANZAHL - 1;
        for (GAINZEIGER p = first != nullptr ? first->NEXT : nullptr; p != nullptr && left > 0 && written < 0xFFFF; p = p->NEXT, --left) {
          if (file == nullptr || p->POSITION < last || p->POSITION > file->LENGTH) continue;
          int64_t rel = p->POSITION - anchor;
          // Two points on one position: the later one is written a sample
          // on, and the model's point stays where it is (a point list is
          // shared by every clip of its envelope).
          if (rel == last) ++rel;
          o.u32(CLAMP_U32(rel, "clip gain point of " + c->NAME));
          o.u32(single_bits(level_of(p->VALUE) + gain));
          last = rel;
          ++written;
        }
      }
      o.patch_u32(points_at, written + 1);
      o.patch_u16(extra_at, static_cast<uint16_t>(written & 0xFFFF));
      o.patch_u32(length_at, static_cast<uint32_t>(o.size() - length_at - 4));
    }
  }
  o.patch_u32(count_at, counter);
  o.end_chunk(at);
  return true;
}

}  // namespace protools
