// The clips of a Nuendo XML load cut at the segments of their pool clips:
// the session plays one file per clip, the document's pool clips may join
// segments of several files. Afterwards the media records take the
// document's file parameters and each path keeps one id.
//
// Globals read: ANFANG_XMLPAUDIOCLIPZEIGER, ANFANGAUDIOFILEZEIGER, DUMMYST.
// Written: the clips of ANFANGTRACKZEIGER, ANFANG_DATEI_ZEIGER's records,
// OVERLOADEDFADES.
#include <algorithm>
#include <charconv>
#include <string>
#include <unordered_map>
#include <vector>

#include "formats/nuendo/xml_read.h"
#include "model/id_index.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/messages.h"
#include "model/numbers.h"
#include "model/registry.h"
#include "model/time_limit.h"
#include "model/ui_port.h"

namespace nuendo {

using namespace model;

namespace {

// One envelope point as read, before any cut.
struct Point {
  int64_t position;
  std::string value;
  int32_t bits;
};

// The level of a point, interpolated between the levels a and b at num /
// den of the way: a denominator of 0 or a level that is no number fails
// ("0.0", bits 0).
void interpolate(GAINZEIGER p, const std::string &a, const std::string &b,
                 double num, double den) {
  double va = 0, vb = 0;
  const auto pa = std::from_chars(a.data(), a.data() + a.size(), va);
  const auto pb = std::from_chars(b.data(), b.data() + b.size(), vb);
  if (den == 0 || pa.ec != std::errc() || pb.ec != std::errc()) {
    p->VALUE = "0.0";
    p->FLOATVALUE = 0;
    return;
  }
  const double v = va + (vb - va) * num / den;
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  p->VALUE.assign(buf, r.ptr);
  p->FLOATVALUE = FLOATTOSTRING4BYTES(static_cast<float>(v));
}

int32_t count_points(GAINZEIGER head) {
  int32_t n = 0;
  for (GAINZEIGER p = head; p != nullptr; p = p->NEXT)
    ++n;
  return n;
}

// The first piece's envelope, shifted in place by d: the last point that
// lands before 0 stands at 0 with the level at the cut and heads the
// envelope; the points before it go.
void shift_in_place(EVENTZEIGER c, const std::vector<Point> &pts, int64_t d) {
  std::size_t head = 0;
  bool cut = false;
  std::size_t k = 0;
  for (GAINZEIGER p = c->ENVELOPE; p != nullptr; p = p->NEXT, ++k) {
    p->POSITION -= d;
    if (p->POSITION < 0) {
      head = k;
      cut = true;
    }
  }
  if (!cut)
    return;
  GAINZEIGER h = c->ENVELOPE;
  for (std::size_t i = 0; i < head; ++i)
    h = h->NEXT;
  GAINZEIGER tail =
      c->ENVELOPE->LAST != nullptr ? c->ENVELOPE->LAST : c->ENVELOPE;
  h->POSITION = 0;
  if (head + 1 < pts.size())
    interpolate(
        h, pts[head].value, pts[head + 1].value,
        static_cast<double>(d - pts[head].position),
        static_cast<double>(pts[head + 1].position - pts[head].position));
  h->PREV = nullptr;
  h->LAST = tail;
  if (tail != h)
    tail->LAST = tail;
  c->ENVELOPE = h;
}

// A further piece's envelope: the points as read, shifted by d; the last
// point before the cut stands at 0 (with the level at the cut when its
// successor lies after it), and the first point beyond the piece's end
// length takes the level at that end.
void shifted_copy(EVENTZEIGER n, const std::vector<Point> &pts, int64_t d,
                  int64_t length) {
  n->ENVELOPE = nullptr;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const Point &e = pts[i];
    int64_t pos = e.position - d;
    if (pos < 0) {
      n->ENVELOPE = nullptr; // earlier points go
      GAINZEIGER p = nullptr;
      APPENDGAIN(n->ENVELOPE, p);
      p->POSITION = 0;
      p->FLOATVALUE = e.bits;
      if (i + 1 < pts.size() && pts[i + 1].position - d > 0 &&
          pts[i + 1].position > e.position)
        interpolate(p, e.value, pts[i + 1].value,
                    static_cast<double>(d - e.position),
                    static_cast<double>(pts[i + 1].position - e.position));
      p->VALUE = INTTOFLOATTOSTRING(p->FLOATVALUE);
      continue;
    }
    GAINZEIGER p = nullptr;
    APPENDGAIN(n->ENVELOPE, p);
    p->POSITION = pos;
    p->FLOATVALUE = e.bits;
    if (i > 0 && d != 0 && pts[i - 1].position - d < length && length < pos) {
      interpolate(p, pts[i - 1].value, e.value,
                  static_cast<double>(length + d - pts[i - 1].position),
                  static_cast<double>(e.position - pts[i - 1].position));
      p->POSITION = length - 1;
    }
    p->VALUE = INTTOFLOATTOSTRING(p->FLOATVALUE);
  }
  n->ENVELOPEANZAHL = count_points(n->ENVELOPE);
}

// INSERTBEFOREORIGINALPOSTEVENT: a new clip right after c, with c's file,
// names, times, gain, flags and fades; envelope, ids and priority those of
// a new clip.
EVENTZEIGER insert_piece(EVENTZEIGER &head, EVENTZEIGER c) {
  EVENTZEIGER n = nullptr;
  NEWCLIP(n);
  n->DATEIID = c->DATEIID;
  n->ORIGDATEIID = c->ORIGDATEIID;
  n->CLIPINDEX = c->CLIPINDEX;
  n->NAME = c->NAME;
  n->ORIGNAME = c->ORIGNAME;
  n->ENVELOPEID = c->ENVELOPEID;
  n->MULTICHANNEL = c->MULTICHANNEL;
  n->PLAYIN = c->PLAYIN;
  n->PLAYOUT = c->PLAYOUT;
  n->RECIN = c->RECIN;
  n->RECOUT = c->RECOUT;
  n->GAIN = c->GAIN;
  n->MUTE = c->MUTE;
  n->LOCK = c->LOCK;
  n->FADEIN = c->FADEIN;
  n->FADEOUT = c->FADEOUT;
  n->FADEINSTAERKE = c->FADEINSTAERKE;
  n->FADEOUTSTAERKE = c->FADEOUTSTAERKE;
  n->FADEINKURVE = c->FADEINKURVE;
  n->FADEOUTKURVE = c->FADEOUTKURVE;
  n->TYP = c->TYP;
  n->PFAD = c->PFAD;
  COPY_KIND_SOURCE_AND_VOLUME(*c, *n);
  if (c->has_extra()) {
    n->set_extra().FADEINID = c->extra().FADEINID;
    n->set_extra().FADEOUTID = c->extra().FADEOUTID;
  }
  n->USED = c->USED;
  n->PHASEINVERT = c->PHASEINVERT;
  n->PREV = c;
  n->NEXT = c->NEXT;
  n->LAST = n;
  if (c->NEXT != nullptr)
    c->NEXT->PREV = n;
  else
    head->LAST = n;
  c->NEXT = n;
  return n;
}

struct Piece {
  int64_t a, b; // the pool clip's timeline played
  int64_t start, length, offset, file;
};

// Cuts clip c at its pool clip's segments; returns the last piece.
EVENTZEIGER cut(TRACKZEIGER t, EVENTZEIGER c,
                const std::unordered_map<int64_t, XMLCLIPZEIGER> &pool) {
  const auto found = pool.find(c->extra().CLIPID);
  if (found == pool.end())
    return c;
  const XMLCLIPZEIGER p = found->second;
  if (p->SEGMENTE == nullptr)
    return c;
  if (p->SEGMENTE->NEXT == nullptr && p->SEGMENTE->DATEIID == c->DATEIID)
    return c;
  ui().status(0, "sorting track: " + std::to_string(t->INDEX) +
                     "event: " + std::to_string(c->extra().EVENTID));
  const int64_t in0 = c->RECIN, out0 = c->RECOUT, start0 = c->PLAYIN,
                end0 = c->PLAYOUT;
  std::vector<Piece> pieces;
  for (XMLSEGMENTZEIGER s = p->SEGMENTE; s != nullptr; s = s->NEXT) {
    // The segment's times within the session's time limit, as every
    // reader keeps its times: the sums below cannot overflow.
    int64_t start = clamp_time(s->START);
    const int64_t length = clamp_time(s->LENGTH), offset = clamp_time(s->OFFSET);
    if (!(start < out0 && out0 - start > 3 && start + length > in0))
      continue;
    // The one-sample tolerances; the segment itself stays as read.
    if (in0 - 1 == start)
      ++start;
    if (out0 - in0 - 1 == length)
      --c->RECOUT;
    pieces.push_back({std::max(in0, start), std::min(out0, start + length),
                      start, length, offset, s->DATEIID});
  }
  if (pieces.empty())
    return c;
  // A piece ends where the next begins.
  for (std::size_t k = 0; k + 1 < pieces.size(); ++k)
    pieces[k].b = std::max(pieces[k].a, std::min(pieces[k].b, pieces[k + 1].a));

  std::vector<Point> pts;
  for (GAINZEIGER g = c->ENVELOPE; g != nullptr; g = g->NEXT)
    pts.push_back({g->POSITION, g->VALUE, g->FLOATVALUE});

  const Piece &first = pieces.front();
  c->PARTOFFSET = in0;
  c->RECIN = first.offset + (first.a - first.start);
  c->PLAYIN = start0 + (first.a - in0);
  c->RECOUT = c->RECIN + (first.b - first.a);
  c->PLAYOUT = c->PLAYIN + (first.b - first.a);
  if (c->PLAYOUT > end0) {
    c->PLAYOUT = end0;
    c->RECOUT = c->PLAYOUT - c->PLAYIN + c->RECIN;
  }
  c->DATEIID = c->ORIGDATEIID = first.file;
  shift_in_place(c, pts, first.start - first.offset);
  c->ENVELOPEANZAHL = count_points(c->ENVELOPE);
  if (c->FADEIN > c->PLAYOUT - c->PLAYIN)
    ++OVERLOADEDFADES;

  EVENTZEIGER prev = c;
  for (std::size_t k = 1; k < pieces.size(); ++k) {
    const Piece &s = pieces[k];
    EVENTZEIGER n = insert_piece(t->CLIPLISTE, prev);
    n->RECIN = s.offset + (s.a - s.start);
    n->RECOUT = n->RECIN + (s.b - s.a);
    n->PLAYIN = start0 + (s.a - in0);
    n->PLAYOUT = n->PLAYIN + (s.b - s.a);
    if (n->PLAYOUT >= end0 - 2) {
      // The last piece snaps to the end as read.
      n->PLAYOUT = end0;
      n->RECOUT = n->PLAYOUT - n->PLAYIN + n->RECIN;
    }
    n->DATEIID = n->ORIGDATEIID = s.file;
    shifted_copy(n, pts, s.start - s.offset, s.length);
    prev->FADEOUT = 0;
    if (prev->has_extra()) prev->set_extra().FADEOUTID = 0;
    n->FADEIN = 0;
    if (n->has_extra()) n->set_extra().FADEINID = 0;
    prev = n;
  }
  if (prev != c && prev->FADEOUT > prev->PLAYOUT - prev->PLAYIN)
    ++OVERLOADEDFADES;
  return prev;
}

} // namespace

void XML_CHECK_EVENTS() {
  std::unordered_map<int64_t, XMLCLIPZEIGER> pool;
  for (XMLCLIPZEIGER p = ANFANG_XMLPAUDIOCLIPZEIGER; p != nullptr; p = p->NEXT)
    pool.emplace(p->CLIPID, p);

  WorkPump pump;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    ui().status(0, "sorting track: " + std::to_string(t->INDEX));
    if (t->TYP != "AUDIO")
      continue;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr;) {
      c = cut(t, c, pool)->NEXT;
      pump();  // between two cuts
    }
  }

  // The document's file parameters replace the header's.
  const MediaIdIndex clusters(ANFANGAUDIOFILEZEIGER, [](const audioliste& a) { return a.extra().NUENDOPATHID; });
  for (AUDIOZEIGER f = ANFANG_DATEI_ZEIGER; f != nullptr; f = f->NEXT) {
    f->REFCOUNT = 0;
    if (const AUDIOZEIGER a = clusters.find(f->ID)) {
      f->CHANNELS = a->CHANNELS;
      f->BITS = a->BITS;
      f->RATE = a->RATE;
      f->LENGTH = a->LENGTH;
    } else {
      f->CHANNELS = 1;
    }
  }

  // One id per path: the first record of a path gives its id to every clip
  // of the path's records. A picture file's record (a video clip's, which
  // the registry numbers apart) is no audio clip's file, though both name
  // one ".mov" or ".mp4": the audio clips take the path's sound record.
  const MediaIdIndex by_id(ANFANG_DATEI_ZEIGER, &audioliste::ID);
  std::unordered_map<std::string, AUDIOZEIGER> by_path;
  for (AUDIOZEIGER f = ANFANG_DATEI_ZEIGER; f != nullptr; f = f->NEXT)
    if (f->TYP != "VIDEO") by_path.emplace(f->PFAD, f);
  // Clips that name a file the document does not define (a reference or a
  // definition a damaged byte took): they play the placeholder, told.
  int64_t fileless = 0;
  std::string first_fileless;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      if (c->TYP != "AUDIO")
        continue;
      const AUDIOZEIGER r = by_id.find(c->DATEIID);
      const std::string path = r != nullptr ? r->PFAD : std::string();
      const auto first = path.empty() ? by_path.end() : by_path.find(path);
      int64_t id = first == by_path.end() ? 0 : first->second->ID;
      if (first != by_path.end())
        first->second->ORIGID = id;
      c->DATEIID = c->ORIGDATEIID = id;
      std::string file = id == 0 ? DUMMYST : std::string();
      // (A clip that names no pool clip at all names no file either.)
      if (id == 0 && (c->DATEIID != 0 || c->extra().CLIPID != 0) && fileless++ == 0)
        first_fileless = "\"" + c->NAME + "\" on track \"" + t->NAME + "\"";
      uint8_t multichannel = c->MULTICHANNEL;
      int64_t source_offset = 0;
      // The record found is the one registered, whatever kind its DosType
      // gave it (an "aiff" is no kind, and the clip's "AUDIO" would miss it).
      const std::string kind =
          first == by_path.end() ? c->TYP : first->second->TYP;
      PROOF_EXIST(ANFANG_DATEI_ZEIGER, file, id, multichannel, source_offset,
                  c->RECIN, c->RECOUT, kind, 0);
      c->PFAD = file;
      if (c->DATEIID == 0)
        c->DATEIID = id;
    }
  }
  for (AUDIOZEIGER f = ANFANG_DATEI_ZEIGER; f != nullptr; f = f->NEXT)
    SET_FILE_ID(f, f->ORIGID);
  if (fileless > 0)
    FEHLERSAMMELN("Loading: " + std::to_string(fileless) +
                  " clip(s) name no media file the document defines (a damaged pool clip, path or "
                  "reference), the first " + first_fileless + ": they play the placeholder");
}

} // namespace nuendo
