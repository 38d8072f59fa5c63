// The automatic fades of a save's written tracks: at each edge between
// two clips as written, a fade-out, a fade-in or one crossfade centred on a
// hard cut, where the sources have the sound for it (see auto_fades.h).
//
// Reads AUTOFADE, AUTOFADETIME, AUTOFADEKURVE, SAMPLERATE, ANF_SAVE_ZEIGER.
// Writes the clips' PLAYIN, PLAYOUT, RECIN, RECOUT, FADEIN, FADEINSTAERKE,
// FADEOUT and FADEOUTSTAERKE.
#include "formats/frame/auto_fades.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "formats/frame/cut_points.h"
#include "formats/frame/writer_conventions.h"
#include "model/konstanten.h"
#include "model/timecode.h"

namespace frame {

using namespace model;

AutoFades::AutoFades(const SaveMedia* media) : media_(media) {
  // The automatic fade in samples; 0 where none is given (no fade of no
  // length, nor of a length no fade field holds).
  if (!AUTOFADE) return;
  const int64_t f = WANDEL_MS(AUTOFADETIME, SAMPLERATE);
  fade_ = f <= 0 || f > std::numeric_limits<int32_t>::max() ? 0 : f;
}

AutoFades::~AutoFades() = default;

int64_t AutoFades::file_length(const eventliste& c) {
  // Indexed once per run: the writers ask for every written clip's fades.
  if (media_ == nullptr) {
    own_media_ = std::make_unique<const SaveMedia>();
    media_ = own_media_.get();
  }
  const SAVEZEIGER f = media_->find(c.DATEIID);
  if (f == nullptr || f->LENGTH < 0) return 0;
  return f->LENGTH;
}

namespace {

// The file lengths of the clips a run of automatic fades weighs: the
// clip last asked about keeps its length, as the edge after a clip is
// weighed from its own call and again from the next clip's.
class FileRoom {
 public:
  explicit FileRoom(AutoFades& run) : run_(run) {}

  // The file has half a fade of sound after the clip's source out (or its
  // length is unknown).
  bool after(const eventliste& c, int64_t h) {
    if (&c != clip_) {
      clip_ = &c;
      length_ = run_.file_length(c);
    }
    return length_ == 0 || c.RECOUT + h < length_;
  }

 private:
  AutoFades& run_;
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

// A picture clip plays no sound, nor does the cut point a save makes of
// one: it takes no automatic fade, neither as the clip weighed nor beside
// it, and keeps its place and length (a sound clip beside it fades within
// itself there).
bool SOUNDS(const eventliste& c) { return c.TYP != "VIDEO" && !CUT_POINT_CLIP(&c); }

// The fades the clip may take: a fade-out where its file has half a fade
// of sound after it and the clip after it half a fade before its source
// in; a fade-in where it has half a fade of sound before its source in.
bool may_fade_out(const eventliste& c, const eventliste* next, int64_t h, FileRoom& room) {
  return SOUNDS(c) && c.FADEOUT == 0 && (next == nullptr || !SOUNDS(*next) || next->RECIN > h) &&
         room.after(c, h);
}
bool may_fade_in(const eventliste& c, int64_t h) { return SOUNDS(c) && c.FADEIN == 0 && h < c.RECIN; }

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

// Each fade widens the clip by half the fade on the timeline and in the
// source alike, so it stays in sync, where that moves it onto no other
// clip; elsewhere it lies within the clip.
void fades_between(EVENTZEIGER prev, EVENTZEIGER c, EVENTZEIGER next, int64_t f, FileRoom& room) {
  const int64_t h = f / 2;
  fade_edge(prev, c, h, f, room);
  fade_edge(c, next, h, f, room);
}

}  // namespace

void AutoFades::along(const std::vector<EVENTZEIGER>& clips, const std::function<bool(EVENTZEIGER)>& takes) {
  const int64_t f = fade_;
  if (f == 0) return;
  FileRoom room(*this);
  for (std::size_t i = 0; i < clips.size(); ++i)
    if (clips[i] != nullptr && SOUNDS(*clips[i]) && (!takes || takes(clips[i])))
      fades_between(i > 0 ? clips[i - 1] : nullptr, clips[i], i + 1 < clips.size() ? clips[i + 1] : nullptr, f,
                    room);
}

}  // namespace frame
