// The clips of the written tracks as a format plays them: the clips a
// writer leaves aside, the doubled edits "edit clear" drops, the overlap
// rule of the formats that play one clip at a time, and the automatic
// fades, in that order and once per save (see writer_conventions.h).
//
// Globals read: EDIT_CLEAR, AUTOFADE (through AUTOFADE_BETWEEN), OFFSET and
// SAMPLERATE (the timecodes of the log lines), ANFANGTRACKZEIGER. Written:
// the clips' times and fades, the written tracks' lists (given back), the
// message list.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "formats/frame/writer_conventions.h"
#include "model/konstanten.h"
#include "model/messages.h"
#include "model/pruefen.h"
#include "model/timecode.h"

namespace frame {

using namespace model;

namespace {

int32_t fade_length(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, 0, std::numeric_limits<int32_t>::max()));
}

std::string tc(int64_t position) { return WANDEL_SAMPLESTOTC(false, position + OFFSET, SAMPLERATE); }

// The clip ends at out; its source out moves with it.
void end_at(EVENTZEIGER c, int64_t out) {
  c->RECOUT -= c->PLAYOUT - out;
  c->PLAYOUT = out;
}

// The clip starts at in; its source in moves with it.
void start_at(EVENTZEIGER c, int64_t in) {
  c->RECIN += in - c->PLAYIN;
  c->PLAYIN = in;
}

// Whether the format keeps a clip's fades within it (OneAtATime: together
// shorter than the clip), and by how much they stay short of its length.
bool fits_fades(TrackPlay play) { return play == TrackPlay::OneAtATime || play == TrackPlay::OneAtATimeFadesMayFill; }
int64_t short_of(TrackPlay play) { return play == TrackPlay::OneAtATime ? 1 : 0; }

// A clip's fades within it: the fade-out (a crossfade out is what the clip
// after it was given) within the clip, the fade-in giving way to it.
void fit_fades(EVENTZEIGER c, TrackPlay play) {
  if (!fits_fades(play)) return;
  const int64_t len = c->PLAYOUT - c->PLAYIN - short_of(play);
  c->FADEOUT = fade_length(std::min<int64_t>(c->FADEOUT, len));
  c->FADEIN = fade_length(std::min<int64_t>(c->FADEIN, len - c->FADEOUT));
}

// The clip c and the clip n after it, which starts inside it (after its
// start): c ends where n starts, or within the longer of c's fade-out and
// n's fade-in, and the two share a crossfade as long as their overlap; a
// crossfade never reaches n's fade-out. Where the format lets clips whose
// fades lie apart sound over one another, such a c stays as it lies.
void meet(EVENTZEIGER c, EVENTZEIGER n, TrackPlay play, const std::string& track, std::vector<std::string>& told) {
  if (play == TrackPlay::OneAtATimeFadesApartLayered && n->FADEIN > 0 &&
      c->PLAYOUT - c->FADEOUT >= n->PLAYIN + n->FADEIN)
    return;
  const int64_t overlap = c->PLAYOUT - n->PLAYIN;
  const int64_t room = n->PLAYOUT - n->PLAYIN - std::max<int32_t>(n->FADEOUT, 0) - short_of(play);
  const int64_t x = std::max<int64_t>(0, std::min<int64_t>({overlap, std::max(n->FADEIN, c->FADEOUT), room}));
  if (x < overlap) {
    told.push_back("Save: overlap cut at " + tc(n->PLAYIN) + " in " + track);
    end_at(c, n->PLAYIN + x);
  }
  c->FADEOUT = static_cast<int32_t>(x);
  n->FADEIN = static_cast<int32_t>(x);
  // The fade-in ends before the crossfade begins (or where it begins).
  if (fits_fades(play))
    c->FADEIN = fade_length(std::min<int64_t>(c->FADEIN, n->PLAYIN - c->PLAYIN - short_of(play)));
}

// A stretch of the timeline the clips kept so far cover without a gap, and
// the first clip of it.
struct Stretch {
  int64_t start, end;
  EVENTZEIGER first;
};

}  // namespace

std::vector<EVENTZEIGER> ONE_CLIP_AT_A_TIME(const std::vector<EVENTZEIGER>& clips, TrackPlay play,
                                            const std::string& track) {
  // From the last clip to the first: each clip meets only clips that are
  // already as they stay, so a clip that a stacked one cuts is cut before
  // the clip under it is measured against it. The stretches are kept
  // latest first; back() is the earliest, whose first clip is the first
  // clip kept after the one at hand.
  std::vector<Stretch> stretches;
  std::vector<std::size_t> kept, no_length;  // latest first
  std::vector<std::string> told;              // latest first
  bool moved = false;
  const auto join_later = [&stretches] {
    while (stretches.size() >= 2 && stretches[stretches.size() - 2].start <= stretches.back().end) {
      Stretch& later = stretches[stretches.size() - 2];
      later.start = stretches.back().start;
      later.first = stretches.back().first;
      later.end = std::max(later.end, stretches.back().end);
      stretches.pop_back();
    }
  };
  for (std::size_t i = clips.size(); i-- > 0;) {
    EVENTZEIGER c = clips[i];
    if (c->PLAYOUT <= c->PLAYIN) {
      no_length.push_back(i);
      continue;
    }
    if (stretches.empty() || stretches.back().start >= c->PLAYOUT) {
      // Nothing later plays over it.
      fit_fades(c, play);
      stretches.push_back({c->PLAYIN, c->PLAYOUT, c});
      join_later();
      kept.push_back(i);
      continue;
    }
    if (stretches.back().start > c->PLAYIN) {
      // A later clip starts inside it: its head plays up to there.
      meet(c, stretches.back().first, play, track, told);
      Stretch& s = stretches.back();
      s.start = c->PLAYIN;
      s.first = c;
      s.end = std::max(s.end, c->PLAYOUT);
      join_later();
      kept.push_back(i);
      continue;
    }
    // Later clips start with it: what of it plays lies after them.
    const int64_t from = stretches.back().end;
    if (c->PLAYOUT <= from) {
      told.push_back("Saving: " + c->NAME + " at " + tc(c->PLAYIN) + " in " + track +
                     " lies under the clips after it and is left out");
      continue;
    }
    told.push_back("Saving: " + c->NAME + " at " + tc(c->PLAYIN) + " in " + track + " plays from " + tc(from) +
                   ", where the clips laid over its start end");
    start_at(c, from);
    c->FADEIN = 0;
    moved = true;
    if (stretches.size() >= 2 && stretches[stretches.size() - 2].start < c->PLAYOUT) {
      meet(c, stretches[stretches.size() - 2].first, play, track, told);
    } else {
      fit_fades(c, play);
    }
    stretches.back().end = std::max(stretches.back().end, c->PLAYOUT);
    join_later();
    kept.push_back(i);
  }

  // The log in time order.
  for (auto it = told.rbegin(); it != told.rend(); ++it) FEHLERSAMMELN(*it);
  std::reverse(kept.begin(), kept.end());
  // A clip moved behind the clips laid over its start comes after them.
  if (moved)
    std::stable_sort(kept.begin(), kept.end(),
                     [&clips](std::size_t a, std::size_t b) { return clips[a]->PLAYIN < clips[b]->PLAYIN; });
  std::vector<EVENTZEIGER> out;
  out.reserve(kept.size() + no_length.size());
  if (no_length.empty()) {
    for (std::size_t i : kept) out.push_back(clips[i]);
    return out;
  }
  // Clips of no length among them, each where its start puts it (before a
  // clip of the same start that came after it), as long as no clip plays
  // over that place.
  std::reverse(no_length.begin(), no_length.end());
  int64_t reach = std::numeric_limits<int64_t>::min();
  std::size_t k = 0;
  for (std::size_t z : no_length) {
    const EVENTZEIGER e = clips[z];
    while (k < kept.size() && (clips[kept[k]]->PLAYIN < e->PLAYIN || (clips[kept[k]]->PLAYIN == e->PLAYIN && kept[k] < z))) {
      reach = std::max(reach, clips[kept[k]]->PLAYOUT);
      out.push_back(clips[kept[k++]]);
    }
    if (reach > e->PLAYIN) {
      FEHLERSAMMELN("Saving: " + e->NAME + " at " + tc(e->PLAYIN) + " in " + track +
                    " has no length and lies under another clip: left out");
      continue;
    }
    out.push_back(e);
  }
  for (; k < kept.size(); ++k) out.push_back(clips[kept[k]]);
  return out;
}

TracksAsWritten::TracksAsWritten(const WrittenTrackRules& rules) {
  std::vector<EVENTZEIGER> all, played, written;
  std::vector<uint32_t> places;
  for (TRACKZEIGER t : WRITTEN_TRACKS(rules.first != nullptr ? rules.first : ANFANGTRACKZEIGER)) {
    all.clear();
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) all.push_back(c);
    if (all.empty()) continue;
    // In time order; a list a save hands on is in order already.
    const std::vector<EVENTZEIGER> listed = all;
    places = TIME_ORDER(all);
    for (std::size_t i = 0; i < places.size(); ++i) all[i] = listed[places[i]];

    played.clear();
    for (EVENTZEIGER c : all)
      if (!SKIPS_CLIP(c) && (!rules.plays || rules.plays(c))) played.push_back(c);
    // The doubled edits, each against the next clip it would have been
    // written beside.
    std::vector<EVENTZEIGER> dropped;
    if (rules.edit_clear && EDIT_CLEAR) {
      std::size_t n = 0;
      for (std::size_t i = 0; i < played.size(); ++i) {
        if (i + 1 < played.size() && EDIT_CLEAR_DROPS(played[i], played[i + 1])) {
          dropped.push_back(played[i]);
          continue;
        }
        played[n++] = played[i];
      }
      played.resize(n);
    }
    const bool one_at_a_time = rules.play != TrackPlay::Layered;
    if (one_at_a_time) {
      if (!rules.ruled) {
        played = ONE_CLIP_AT_A_TIME(played, rules.play, t->NAME);
      } else {
        // The clips the rule does not take keep their places among the
        // others, in time order.
        std::vector<EVENTZEIGER> ruled, aside;
        for (EVENTZEIGER c : played) (rules.ruled(c) ? ruled : aside).push_back(c);
        if (!ruled.empty()) ruled = ONE_CLIP_AT_A_TIME(ruled, rules.play, t->NAME);
        played.clear();
        std::merge(ruled.begin(), ruled.end(), aside.begin(), aside.end(), std::back_inserter(played),
                   [](EVENTZEIGER a, EVENTZEIGER b) { return a->PLAYIN < b->PLAYIN; });
      }
    }
    for (std::size_t i = 0; i < played.size(); ++i)
      if (!rules.autofades || rules.autofades(played[i]))
        AUTOFADE_BETWEEN(i > 0 ? played[i - 1] : nullptr, played[i], i + 1 < played.size() ? played[i + 1] : nullptr);

    // The list as written: the clips kept in time order; laid over one
    // another, every clip but the doubled edits, in the list's order.
    if (one_at_a_time) {
      written.swap(played);
    } else {
      std::sort(dropped.begin(), dropped.end());
      written.clear();
      for (EVENTZEIGER c : listed)
        if (!std::binary_search(dropped.begin(), dropped.end(), c)) written.push_back(c);
    }
    if (written == listed) continue;

    // Where the list keeps its order, the clips left out are taken out
    // one by one; otherwise it is linked anew.
    std::size_t w = 0;
    for (EVENTZEIGER c : listed)
      if (w < written.size() && written[w] == c) ++w;
    if (w == written.size()) {
      EVENTZEIGER next = nullptr;
      w = 0;
      for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = next) {
        next = c->NEXT;
        if (w < written.size() && written[w] == c) {
          ++w;
          continue;
        }
        taken_.push_back({t, c, c->PREV, c->NEXT, t->CLIPLISTE == c});
        if (c->PREV != nullptr) c->PREV->NEXT = c->NEXT;
        else t->CLIPLISTE = c->NEXT;
        if (c->NEXT != nullptr) c->NEXT->PREV = c->PREV;
      }
      // The first clip holds the tail.
      if (t->CLIPLISTE != nullptr) {
        tails_.push_back({t->CLIPLISTE, t->CLIPLISTE->LAST});
        t->CLIPLISTE->LAST = written.back();
      }
      continue;
    }
    kept_.emplace_back(t);
    LINK_AS_LIST(t, written);
  }
}

TracksAsWritten::~TracksAsWritten() {
  for (auto it = tails_.rbegin(); it != tails_.rend(); ++it) it->first->LAST = it->second;
  for (auto it = taken_.rbegin(); it != taken_.rend(); ++it) {
    EVENTZEIGER c = it->clip;
    c->PREV = it->prev;
    c->NEXT = it->next;
    if (it->prev != nullptr) it->prev->NEXT = c;
    if (it->next != nullptr) it->next->PREV = c;
    if (it->was_first) it->track->CLIPLISTE = c;
  }
  for (const KeptList& k : kept_) k.give_back();
}

}  // namespace frame
