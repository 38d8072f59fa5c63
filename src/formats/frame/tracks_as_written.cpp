// The clips of the written tracks as a format plays them: the clips a
// writer leaves aside, the doubled edits "edit clear" drops, the overlap
// rule of the formats that play one clip at a time, and the automatic
// fades, in that order and once per save (see writer_conventions.h).
//
// Globals read: EDIT_CLEAR, AUTOFADE (through AutoFades), OFFSET and
// SAMPLERATE (the timecodes of the log lines), ANFANGTRACKZEIGER. Written:
// the clips' times and fades, the written tracks' lists (given back), the
// message list (the lines of a track of many kept in the session arena).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/frame/auto_fades.h"
#include "formats/frame/writer_conventions.h"
#include "model/arena.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/messages.h"
#include "model/packed_numbers.h"
#include "model/timecode.h"

namespace frame {

using namespace model;

namespace {

int32_t fade_length(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, 0, std::numeric_limits<int32_t>::max()));
}

std::string tc(int64_t position) { return WANDEL_SAMPLESTOTC(false, position + OFFSET, SAMPLERATE); }

// How the clip after c (n; none where nullptr) lies against it as written:
// starting before c ends (overlaps), and then either inside c after its
// start, where the two share a crossfade, or with c or before it.
struct NextLies {
  bool overlaps = false;
  bool crossfade = false;
  bool over_start = false;
};
NextLies next_lies(EVENTZEIGER c, EVENTZEIGER n) {
  NextLies l;
  l.overlaps = n != nullptr && n->PLAYIN < c->PLAYOUT;
  l.over_start = l.overlaps && n->PLAYIN <= c->PLAYIN;
  l.crossfade = l.overlaps && !l.over_start;
  return l;
}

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

// A clip's own fades within it (a clip that meets none after it): the
// fade-in within the clip, the fade-out giving way to it, so that a
// fade-in comes back as it was given (a crossfade in, which the clip
// before it may still share, keeps its length).
void fit_fades(EVENTZEIGER c, TrackPlay play) {
  if (!fits_fades(play)) return;
  const int64_t len = c->PLAYOUT - c->PLAYIN - short_of(play);
  c->FADEIN = fade_length(std::min<int64_t>(c->FADEIN, len));
  c->FADEOUT = fade_length(std::min<int64_t>(c->FADEOUT, len - c->FADEIN));
}

// What a line of the rule tells, and the texts that vary in it:
//   Cut        "Save: overlap cut at " T " in " track
//   LeftOut    "Saving: " N " at " T " in " track " lies under the clips
//              after it and is left out"
//   PlaysFrom  "Saving: " N " at " T " in " track " plays from " T2
//              ", where the clips laid over its start end"
//   PlaysOn    "Saving: " N " at " T " in " track " plays on after " N2
//              " from " T2
//   NoLength   "Saving: " N " at " T " in " track " has no length and lies
//              under another clip: left out"
// (N a clip's name, T a timecode).
enum class Said : uint8_t { Cut, LeftOut, PlaysFrom, PlaysOn, NoLength };

// A varying text of a line: a text as it stands (a clip's name), or a
// timecode, kept as its position until the line is written.
struct Part {
  // A name stands in a line's parts as it is.
  Part(std::string_view t) : text(t) {}
  Part(const std::string& t) : text(t) {}
  static Part time(int64_t position) {
    Part p{std::string_view()};
    p.is_time = true;
    p.position = position;
    return p;
  }
  std::string_view text;
  int64_t position = 0;
  bool is_time = false;
};

// How the timecodes of a track's lines are written: the offset, sample
// rate and frame rate of the save that told them.
struct TimeForm {
  int64_t offset = OFFSET;
  int64_t rate = SAMPLERATE;
  int64_t frames = FRAMERATE & 0xFF;
  // As tc() writes the position while the save runs.
  void append(int64_t position, std::string& out) const {
    out.append(WANDEL_SAMPLESTOTC_AT(false, position + offset, rate, frames));
  }
};

// The lines of a track, kept as their kind and their varying texts, not
// as texts: a track of a picture list can tell hundreds of thousands. A
// line is its kind, its place, each varying text after a tag, and the
// length of it all after it (its bytes last first), so the lines are read
// from the last to the first. A tag tells a text of its length (tag / 2),
// the timecode of the line's place (1) or of a position after it (3);
// place and positions are written as few bytes as they need. A time
// before the save's zero is kept as its text, made (and its message told)
// when the line is. The lines go into blocks that never move, each full
// before the next (a line longer than a block has one of its own), so
// growing copies nothing.
class ToldLines {
 public:
  // A line told at the place at (the place orders the lines; it is written
  // where a part is the time at it).
  void add(Said kind, int64_t at, std::initializer_list<Part> parts) {
    // The times before the save's zero are made now, in the order of the
    // parts, each with its message.
    std::string early[4];
    std::size_t e = 0;
    char line[64];
    std::size_t n = 0;
    line[n++] = static_cast<char>(kind);
    n = static_cast<std::size_t>(packed::put(line + n, packed::zigzag(at)) - line);
    std::size_t texts = 0;
    for (const Part& p : parts) {
      if (p.is_time && p.position + OFFSET < 0 && e < std::size(early)) {
        early[e] = tc(p.position);
        texts += early[e++].size();
      } else if (!p.is_time) {
        texts += p.text.size();
      }
    }
    std::string& b = room(n + texts + parts.size() * 2 * packed::kPackedBytes + packed::kPackedBytes);
    const std::size_t start = b.size();
    b.append(line, n);
    e = 0;
    for (const Part& p : parts) {
      std::string_view text = p.text;
      if (p.is_time) {
        if (p.position + OFFSET < 0) {
          text = early[e++];
        } else if (p.position == at) {
          packed::put(b, 1);
          continue;
        } else {
          packed::put(b, 3);
          packed::put(b, packed::zigzag(p.position));
          continue;
        }
      }
      packed::put(b, uint64_t{text.size()} * 2);
      b.append(text);
    }
    const std::size_t end = b.size();
    packed::put(b, end - start);
    std::reverse(b.begin() + static_cast<std::ptrdiff_t>(end), b.end());
    ++count_;
  }
  // Appends the lines of other, its last line first.
  void add_reversed(const ToldLines& other) {
    other.each_from_last([&](std::string_view line) { add_line(line); });
  }
  // Appends a line as each_from_last gives it.
  void add_line(std::string_view line) {
    std::string& b = room(line.size() + packed::kPackedBytes);
    b.append(line);
    const std::size_t end = b.size();
    packed::put(b, line.size());
    std::reverse(b.begin() + static_cast<std::ptrdiff_t>(end), b.end());
    ++count_;
  }
  // The place a line was told at.
  static int64_t at_of(std::string_view line) {
    line.remove_prefix(1);
    return packed::unzigzag(packed::take(line));
  }
  void clear() {
    blocks_.resize(std::min<std::size_t>(blocks_.size(), 1));
    if (!blocks_.empty()) blocks_[0].clear();
    count_ = 0;
  }
  std::size_t size() const { return count_; }

  // The lines from the last to the first, each as its kind and texts.
  void each_from_last(const std::function<void(std::string_view)>& line) const {
    for (auto b = blocks_.rbegin(); b != blocks_.rend(); ++b) {
      const char* const begin = b->data();
      for (const char* end = begin + b->size(); end != begin;) {
        // The length's bytes come last first: read backwards, they are
        // its bytes in order.
        std::reverse_iterator<const char*> back(end);
        const auto n = static_cast<std::size_t>(packed::take(back));
        end = back.base() - n;
        line(std::string_view(end, n));
      }
    }
  }

  // The whole text of a line of the track, its times written as form
  // writes them.
  static void write(std::string_view line, const std::string& track, const TimeForm& form, std::string& out) {
    const Said kind = static_cast<Said>(line[0]);
    line.remove_prefix(1);
    const int64_t at = packed::unzigzag(packed::take(line));
    // Each part appended to out in its turn: where a part is, out is
    // written up to it.
    const auto part = [&]() {
      if (line.empty()) return;
      const uint64_t tag = packed::take(line);
      if (tag == 1) {
        form.append(at, out);
      } else if (tag == 3) {
        form.append(packed::unzigzag(packed::take(line)), out);
      } else {
        const std::size_t n = static_cast<std::size_t>(tag / 2);
        out.append(line.substr(0, n));
        line.remove_prefix(n);
      }
    };
    out.clear();
    if (kind == Said::Cut) {
      out.append("Save: overlap cut at ");
      part();
      out.append(" in ").append(track);
      return;
    }
    out.append("Saving: ");
    part();
    out.append(" at ");
    part();
    out.append(" in ").append(track);
    switch (kind) {
      case Said::LeftOut: out.append(" lies under the clips after it and is left out"); break;
      case Said::PlaysFrom:
        out.append(" plays from ");
        part();
        out.append(", where the clips laid over its start end");
        break;
      case Said::PlaysOn:
        out.append(" plays on after ");
        part();
        out.append(" from ");
        part();
        break;
      case Said::NoLength: out.append(" has no length and lies under another clip: left out"); break;
      case Said::Cut: break;
    }
  }

 private:
  static constexpr std::size_t kFirstBlock = 1024;
  static constexpr std::size_t kLargestBlock = 64 * 1024;

  // A block with room for n more bytes: the last one, or a new one twice
  // as large as it (up to kLargestBlock; larger when n is).
  std::string& room(std::size_t n) {
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < n) {
      const std::size_t grown = blocks_.empty() ? kFirstBlock : std::min(2 * blocks_.back().capacity(), kLargestBlock);
      blocks_.emplace_back();
      blocks_.back().reserve(std::max(grown, n));
    }
    return blocks_.back();
  }

  std::vector<std::string> blocks_;
  std::size_t count_ = 0;
};

// The Save Log lines of a track with many, made in the session arena:
// written out in full only where the Save Log is.
class OverlapLines final : public FoldedLines {
 public:
  OverlapLines(std::string track, ToldLines&& lines, const TimeForm& form)
      : track_(std::move(track)), lines_(std::move(lines)), form_(form) {}
  std::size_t size() const override { return lines_.size(); }
  // The lines were kept last first: read from the last, they come in order.
  void each(const std::function<void(const std::string&)>& line) const override {
    std::string text;
    lines_.each_from_last([&](std::string_view l) {
      ToldLines::write(l, track_, form_, text);
      line(text);
    });
  }

 private:
  std::string track_;
  ToldLines lines_;
  TimeForm form_;  // the save's, as it told the lines
};

// The clip c and the clip n after it, which starts inside it (after its
// start): where the format lets clips whose fades lie apart sound over one
// another, whether c stays as it lies.
bool stays_layered(EVENTZEIGER c, EVENTZEIGER n, TrackPlay play) {
  return play == TrackPlay::OneAtATimeFadesApartLayered && n->FADEIN > 0 &&
         c->PLAYOUT - c->FADEOUT >= n->PLAYIN + n->FADEIN;
}

// The clip c and the clip n after it, which starts inside it (after its
// start) and does not leave it layered: c ends where n starts, or within
// the longer of c's fade-out and n's fade-in, and the two share a
// crossfade as long as their overlap; a crossfade never reaches n's
// fade-out. The cut is told where tell is set.
void meet(EVENTZEIGER c, EVENTZEIGER n, TrackPlay play, ToldLines& told, bool tell) {
  const int64_t overlap = c->PLAYOUT - n->PLAYIN;
  const int64_t room = n->PLAYOUT - n->PLAYIN - std::max<int32_t>(n->FADEOUT, 0) - short_of(play);
  const int64_t x = std::max<int64_t>(0, std::min<int64_t>({overlap, std::max(n->FADEIN, c->FADEOUT), room}));
  if (x < overlap) {
    if (tell) {
      told.add(Said::Cut, n->PLAYIN, {Part::time(n->PLAYIN)});
    }
    end_at(c, n->PLAYIN + x);
  }
  c->FADEOUT = static_cast<int32_t>(x);
  n->FADEIN = static_cast<int32_t>(x);
  // The fade-in ends before the crossfade begins or where it begins (a
  // PTX playlist keeps it whole; the Pro Tools 5 writer keeps a sample of
  // its region between the two); at a hard cut it ends within the clip.
  if (fits_fades(play))
    c->FADEIN = fade_length(std::min<int64_t>(c->FADEIN, n->PLAYIN - c->PLAYIN - (x > 0 ? 0 : short_of(play))));
}

// A stretch of the timeline the clips kept so far cover without a gap, the
// first clip of it and the clip that ends it.
struct Stretch {
  int64_t start, end;
  EVENTZEIGER first, last;
};

// A clip kept, with the place in the list of the clip it comes from (a
// clip's tails share its place) and which piece of that clip it is (0 the
// clip itself, then its tails in time order): place and piece give the
// order the pieces are kept in.
struct Kept {
  EVENTZEIGER clip;
  uint32_t place;
  uint32_t piece;
};

// The lines of a track's overlaps shown one by one in the log window.
constexpr std::size_t kShownPerTrack = 10;

// The rule over one track's clips, from the last clip to the first: each
// clip meets only clips that are already as they stay, so a clip that a
// stacked one cuts is cut before the clip under it is measured against it.
class OneAtATime {
 public:
  OneAtATime(const std::vector<EVENTZEIGER>& clips, TrackPlay play, const std::string& track)
      : clips_(clips), play_(play), track_(track) {}

  // The clips kept and the tails, in time order, into out: a vector of
  // its own, or the clips ruled themselves (read no more once the clips
  // are placed).
  void run(std::vector<EVENTZEIGER>& out) {
    // Each clip is kept once, or with its tails: room for them all at once.
    kept_.reserve(clips_.size());
    for (std::size_t i = clips_.size(); i-- > 0;) place(i);
    std::reverse(kept_.begin(), kept_.end());
    // A clip moved behind the clips laid over its start, and the tail of a
    // clip that plays on after the clips inside it, come after them; those
    // of one start stay in the order they were kept in (by place, then
    // piece), so the sort needs no room of its own.
    if (moved_ && !std::is_sorted(kept_.begin(), kept_.end(), [](const Kept& a, const Kept& b) {
          return a.clip->PLAYIN < b.clip->PLAYIN;
        }))
      std::sort(kept_.begin(), kept_.end(), [](const Kept& a, const Kept& b) {
        if (a.clip->PLAYIN != b.clip->PLAYIN) return a.clip->PLAYIN < b.clip->PLAYIN;
        return a.place != b.place ? a.place < b.place : a.piece < b.piece;
      });
    with_no_length(out);
    tell();
  }

 private:
  // The clip at place i of the list. Its head plays up to the first later
  // clip that starts inside it (or, where later clips start with it, it
  // plays from where they end); after each stretch of later clips that
  // ends before it does it plays on as a tail of its own (the same file,
  // its source moved with it), crossfading within the fade-out of the
  // clip that ends the stretch.
  void place(std::size_t i) {
    EVENTZEIGER c = clips_[i];
    if (c->PLAYOUT <= c->PLAYIN) {
      no_length_.push_back(i);
      return;
    }
    const int64_t was_in = c->PLAYIN;
    ToldLines& said = said_;  // in time order
    said.clear();
    Stretch cover{c->PLAYIN, c->PLAYOUT, c, c};
    if (!stretches_.empty() && stretches_.back().start <= c->PLAYIN && stretches_.back().end > c->PLAYIN) {
      // Later clips start with it: what of it plays lies after them.
      const Stretch over = stretches_.back();
      if (c->PLAYOUT <= over.end) {
        told_.add(Said::LeftOut, was_in, {c->NAME, Part::time(was_in)});
        ++left_out_;
        return;
      }
      said.add(Said::PlaysFrom, over.end, {c->NAME, Part::time(was_in), Part::time(over.end)});
      start_at(c, over.end);
      c->FADEIN = 0;
      moved_ = true;
      stretches_.pop_back();
      cover = {over.start, c->PLAYOUT, over.first, c};
    }
    std::vector<EVENTZEIGER>& pieces = pieces_;
    pieces.assign(1, c);
    for (std::size_t k = stretches_.size();; --k) {
      EVENTZEIGER piece = pieces.back();
      if (k == 0 || stretches_[k - 1].start >= piece->PLAYOUT) {
        fit_fades(piece, play_);
        break;
      }
      const Stretch& s = stretches_[k - 1];
      if (stays_layered(piece, s.first, play_)) break;
      EVENTZEIGER tail = piece->PLAYOUT > s.end ? tail_after(piece, s) : nullptr;
      // The fade-out of a clip that plays on after the stretch is its
      // tail's, at its own end: where it meets the stretch the piece has
      // none, and the crossfade into the stretch is the stretch's fade-in.
      if (tail != nullptr) piece->FADEOUT = 0;
      meet(piece, s.first, play_, said, tail == nullptr);
      if (tail == nullptr) break;
      said.add(Said::PlaysOn, tail->PLAYIN,
               {c->NAME, Part::time(was_in), s.last->NAME, Part::time(tail->PLAYIN)});
      pieces.push_back(tail);
      moved_ = true;
    }
    for (std::size_t k = pieces.size(); k-- > 0;)
      kept_.push_back({pieces[k], static_cast<uint32_t>(i), static_cast<uint32_t>(k)});
    // Up to its own end the timeline is covered; where its last piece was
    // cut, the stretch it met reaches further and ends the cover.
    cover.last = pieces.back();
    stretches_.push_back(cover);
    join_later();
    told_.add_reversed(said);
  }

  // The part of piece after the stretch s as a clip of its own: a copy of
  // it from where s ends, fading in within the fade-out of the clip that
  // ends s, as long as that fade-out (the two share it as a crossfade).
  EVENTZEIGER tail_after(EVENTZEIGER piece, const Stretch& s) const {
    EVENTZEIGER tail = nullptr;
    NEWCLIP(tail);
    COPYCLIP(piece, tail);
    // Within what the clip that ends s holds after its fade-in (a format
    // that keeps no fades within their clip may hold longer ones).
    const int64_t x = std::clamp<int64_t>(s.last->FADEOUT, 0,
                                          std::max<int64_t>(0, s.end - s.last->PLAYIN - std::max(s.last->FADEIN, 0) - 1));
    s.last->FADEOUT = static_cast<int32_t>(x);
    start_at(tail, s.end - x);
    tail->FADEIN = static_cast<int32_t>(x);
    if (fits_fades(play_))
      tail->FADEOUT = fade_length(std::min<int64_t>(tail->FADEOUT, piece->PLAYOUT - s.end - short_of(play_)));
    return tail;
  }

  // The stretches that now touch or overlap the earliest one join it.
  void join_later() {
    while (stretches_.size() >= 2 && stretches_[stretches_.size() - 2].start <= stretches_.back().end) {
      Stretch& later = stretches_[stretches_.size() - 2];
      const Stretch& earlier = stretches_.back();
      later.start = earlier.start;
      later.first = earlier.first;
      if (earlier.end > later.end) {
        later.end = earlier.end;
        later.last = earlier.last;
      }
      stretches_.pop_back();
    }
  }

  // The lines of the track in time order: each in the log window where
  // the track has a few, else one line there with their count, how many
  // clips are left out and the first places, and each in the Save Log.
  void tell() {
    const TimeForm form;
    if (told_.size() <= kShownPerTrack) {
      std::string text;
      told_.each_from_last([&](std::string_view line) {
        ToldLines::write(line, track_, form, text);
        FEHLERSAMMELN(text);
      });
      return;
    }
    std::string first;
    std::size_t shown = 0;
    told_.each_from_last([&](std::string_view line) {
      if (shown++ < 3) first += tc(ToldLines::at_of(line)) + ", ";
    });
    FEHLERSAMMELN("Save: " + std::to_string(told_.size()) + " overlaps in " + track_ +
                  " cut back, played on or left out (" + std::to_string(left_out_) +
                  (left_out_ == 1 ? " clip" : " clips") + " left out), at " + first + "... (each in the Save Log)");
    COLLECT_FOR_SAVE_LOG(SESSION_ARENA().make<OverlapLines>(track_, std::move(told_), form));
  }

  // The clips kept, and the clips of no length among them, each where its
  // start puts it (before a clip of the same start that came after it), as
  // long as no clip plays over that place; a clip of no length left out is
  // told among the track's other lines, at its place.
  void with_no_length(std::vector<EVENTZEIGER>& into) {
    if (no_length_.empty()) {
      // The kept clips alone: into may be the clips ruled, read no more.
      into.clear();
      into.reserve(kept_.size());
      for (const Kept& k : kept_) into.push_back(k.clip);
      return;
    }
    std::vector<EVENTZEIGER> out;
    out.reserve(kept_.size() + no_length_.size());
    std::size_t k = 0;
    int64_t reach = std::numeric_limits<int64_t>::min();
    for (auto z = no_length_.rbegin(); z != no_length_.rend(); ++z) {
      const EVENTZEIGER e = clips_[*z];
      while (k < kept_.size() &&
             (kept_[k].clip->PLAYIN < e->PLAYIN || (kept_[k].clip->PLAYIN == e->PLAYIN && kept_[k].place < *z))) {
        reach = std::max(reach, kept_[k].clip->PLAYOUT);
        out.push_back(kept_[k++].clip);
      }
      if (reach > e->PLAYIN) {
        under_.push_back(*z);
        continue;
      }
      out.push_back(e);
    }
    for (; k < kept_.size(); ++k) out.push_back(kept_[k].clip);
    if (!under_.empty()) tell_under();
    into = std::move(out);
  }

  // The clips of no length left out under others join the track's lines,
  // each at its place (after a line of the same place).
  void tell_under() {
    left_out_ += under_.size();
    std::vector<std::string_view> lines;  // in time order
    lines.reserve(told_.size());
    told_.each_from_last([&](std::string_view line) { lines.push_back(line); });
    ToldLines under;  // latest first
    for (auto z = under_.rbegin(); z != under_.rend(); ++z) {
      const EVENTZEIGER e = clips_[*z];
      under.add(Said::NoLength, e->PLAYIN, {e->NAME, Part::time(e->PLAYIN)});
    }
    std::vector<std::string_view> merged;  // in time order
    merged.reserve(lines.size() + under_.size());
    auto line = lines.begin();
    under.each_from_last([&](std::string_view u) {
      for (; line != lines.end() && ToldLines::at_of(*line) <= ToldLines::at_of(u); ++line) merged.push_back(*line);
      merged.push_back(u);
    });
    merged.insert(merged.end(), line, lines.end());
    ToldLines all;  // latest first
    for (auto m = merged.rbegin(); m != merged.rend(); ++m) all.add_line(*m);
    told_ = std::move(all);
  }

  const std::vector<EVENTZEIGER>& clips_;
  const TrackPlay play_;
  const std::string& track_;
  std::vector<Stretch> stretches_;  // latest first: back() is the earliest
  std::vector<Kept> kept_;          // latest first until run() turns it
  std::vector<EVENTZEIGER> pieces_;  // the clip at hand and its tails
  std::vector<std::size_t> no_length_;  // latest first
  std::vector<std::size_t> under_;      // places of clips of no length left out, in time order
  ToldLines told_;                      // latest first
  ToldLines said_;                      // the lines of the clip at hand, in time order
  std::size_t left_out_ = 0;            // clips told as left out
  bool moved_ = false;
};

}  // namespace

std::vector<EVENTZEIGER> ONE_CLIP_AT_A_TIME(const std::vector<EVENTZEIGER>& clips, TrackPlay play,
                                            const std::string& track) {
  std::vector<EVENTZEIGER> out;
  OneAtATime(clips, play, track).run(out);
  return out;
}

namespace {

// The clips of a track a writer places, in time order, without the doubled
// edits "edit clear" drops (given in dropped).
std::vector<EVENTZEIGER> placed_clips(const std::vector<EVENTZEIGER>& listed, const WrittenTrackRules& rules,
                                      std::vector<EVENTZEIGER>& dropped) {
  // In time order; a list a save hands on is in order already, and is
  // only checked.
  std::vector<EVENTZEIGER> played;
  played.reserve(listed.size());
  const auto place = [&](EVENTZEIGER c) {
    if (!SKIPS_CLIP(c) && (!rules.plays || rules.plays(c))) played.push_back(c);
  };
  if (std::is_sorted(listed.begin(), listed.end(), [](EVENTZEIGER a, EVENTZEIGER b) { return a->PLAYIN < b->PLAYIN; })) {
    for (const EVENTZEIGER c : listed) place(c);
  } else {
    for (const uint32_t at : TIME_ORDER(listed)) place(listed[at]);
  }
  // The doubled edits, each against the next clip it would have been
  // written beside.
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
  return played;
}

// The automatic fades, each clip's neighbours those it is written beside.
void give_autofades(const std::vector<EVENTZEIGER>& played, const WrittenTrackRules& rules, AutoFades& fades) {
  fades.along(played, rules.autofades);
}

// A clip's fade-out within it beside its fade-in, at least one sample.
void fade_out_beside_in(EVENTZEIGER c) {
  const int64_t len = c->PLAYOUT - c->PLAYIN;
  if (int64_t{c->FADEIN} + c->FADEOUT >= len) c->FADEOUT = fade_length(std::max<int64_t>(len - c->FADEIN - 1, 1));
}

// A clip's fade-in within it beside its fade-out (at least one sample) and
// ending before the clip after it (n) starts; none where that leaves
// nothing (a clip of no length, one n starts with).
void fade_in_beside_out(EVENTZEIGER c, EVENTZEIGER n) {
  const int64_t len = c->PLAYOUT - c->PLAYIN;
  int64_t in = c->FADEIN;
  if (in + c->FADEOUT >= len) in = std::max<int64_t>(len - c->FADEOUT - 1, 1);
  if (n != nullptr && c->PLAYIN + in > n->PLAYIN) in = n->PLAYIN - c->PLAYIN - 1;
  c->FADEIN = in > 0 ? fade_length(in) : 0;
}

}  // namespace

// The fades the overlap rule leaves as they came cut to fit, over a
// track's clips as written (see WrittenTrackRules::FadeFit). The clips the
// rule and the automatic fades gave their fades keep them: theirs fit
// already, but for a fade-in that reaches the crossfade out of its clip,
// which EveryFade cuts by a sample (or, where it is a crossfade in, the
// crossfade out).
void FIT_FADES_AS_WRITTEN(const std::vector<EVENTZEIGER>& played, WrittenTrackRules::FadeFit fit) {
  using FadeFit = WrittenTrackRules::FadeFit;
  if (fit == FadeFit::None) return;
  bool takes_fade_in = false;  // the clip before shares its fade-out with the clip at hand
  for (std::size_t i = 0; i < played.size(); ++i) {
    const EVENTZEIGER c = played[i];
    const EVENTZEIGER n = i + 1 < played.size() ? played[i + 1] : nullptr;
    const NextLies next = next_lies(c, n);
    if (fit == FadeFit::FadeOutOfItsOwn) {
      if (!next.crossfade && c->FADEOUT > 0) fade_out_beside_in(c);
      continue;
    }
    if (c->FADEIN > 0 && !takes_fade_in) fade_in_beside_out(c, n);
    if (c->FADEOUT > 0) fade_out_beside_in(c);
    takes_fade_in = next.overlaps && c->FADEOUT > 0;
  }
}

namespace {

// The clips of one channel (in time order) as a format that plays one clip
// at a time plays them, with the automatic fades given and the fades the
// rule left as they came fitted.
std::vector<EVENTZEIGER> played_one_at_a_time(std::vector<EVENTZEIGER> played, const WrittenTrackRules& rules,
                                              const std::string& track, AutoFades& fades) {
  // The region clips of the markers and scenes, and the clips the rule
  // does not take, keep their places among the others, in time order:
  // each region comes back as its marker, also where two share a place.
  const auto ruled = [&rules](EVENTZEIGER c) { return c->TYP != "REGION" && (!rules.ruled || rules.ruled(c)); };
  if (std::all_of(played.begin(), played.end(), ruled)) {
    // The clips kept take the place of the clips given.
    OneAtATime(played, rules.play, track).run(played);
  } else {
    std::vector<EVENTZEIGER> under_rule, aside;
    for (EVENTZEIGER c : played) (ruled(c) ? under_rule : aside).push_back(c);
    if (!under_rule.empty()) OneAtATime(under_rule, rules.play, track).run(under_rule);
    played.clear();
    std::merge(under_rule.begin(), under_rule.end(), aside.begin(), aside.end(), std::back_inserter(played),
               [](EVENTZEIGER a, EVENTZEIGER b) { return a->PLAYIN < b->PLAYIN; });
  }
  give_autofades(played, rules, fades);
  FIT_FADES_AS_WRITTEN(played, rules.fit_fades);
  return played;
}

}  // namespace

TracksAsWritten::TracksAsWritten(const WrittenTrackRules& rules)
    : own_media_(std::make_unique<const SaveMedia>()), media_(own_media_.get()) {
  rule(rules);
  take_value(rules);
}

TracksAsWritten::TracksAsWritten(const WrittenTrackRules& rules, const SaveMedia& media) : media_(&media) {
  rule(rules);
  take_value(rules);
}

void TracksAsWritten::take_value(const WrittenTrackRules& rules) {
  if (!rules.value) return;
  for (TRACKZEIGER t : WRITTEN_TRACKS(rules.first != nullptr ? rules.first : ANFANGTRACKZEIGER)) {
    if (t->CLIPLISTE == nullptr) continue;
    track_at_.emplace(t, tracks_.size());
    tracks_.push_back(WRITTEN_AS_LISTED(t, *media_));
  }
}

WrittenTrack WRITTEN_AS_LISTED(TRACKZEIGER t, const SaveMedia& media) {
  WrittenTrack w{t, {}};
  std::size_t count = 0;
  for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) ++count;
  w.clips.reserve(count);
  bool in = false;
  for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
    const NextLies next = next_lies(c, c->NEXT);
    w.clips.push_back({c, media.find(c), in, next.crossfade, next.over_start, next.overlaps});
    in = next.crossfade;
  }
  return w;
}

const WrittenTrack* TracksAsWritten::track(TRACKZEIGER t) const {
  const auto it = track_at_.find(t);
  return it == track_at_.end() ? nullptr : &tracks_[it->second];
}

void TracksAsWritten::rule(const WrittenTrackRules& rules) {
  const bool one_at_a_time = rules.play != TrackPlay::Layered;
  AutoFades fades(media_);  // the save's one file index
  // The tracks that play on one channel together, their clips in time
  // order (ties in track order, then list order).
  TRACKZEIGER channel_track = nullptr;
  std::vector<EVENTZEIGER> on_channel;
  std::vector<EVENTZEIGER> listed, dropped;
  for (TRACKZEIGER t : WRITTEN_TRACKS(rules.first != nullptr ? rules.first : ANFANGTRACKZEIGER)) {
    listed.clear();
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) listed.push_back(c);
    if (listed.empty()) continue;
    dropped.clear();
    std::vector<EVENTZEIGER> played = placed_clips(listed, rules, dropped);
    if (one_at_a_time && rules.one_channel && rules.one_channel(t)) {
      // Written with the first of them; the others are empty meanwhile.
      if (channel_track == nullptr) channel_track = t;
      on_channel.insert(on_channel.end(), played.begin(), played.end());
      kept_.emplace_back(t, listed);
      t->CLIPLISTE = nullptr;
      continue;
    }
    if (one_at_a_time) {
      played = played_one_at_a_time(std::move(played), rules, t->NAME, fades);
      write_as(t, listed, played);
      continue;
    }
    give_autofades(played, rules, fades);
    // Laid over one another: every clip but the doubled edits, in the
    // list's order.
    if (dropped.empty()) continue;
    std::sort(dropped.begin(), dropped.end());
    played.clear();
    for (EVENTZEIGER c : listed)
      if (!std::binary_search(dropped.begin(), dropped.end(), c)) played.push_back(c);
    write_as(t, listed, played);
  }
  if (channel_track == nullptr) return;
  std::stable_sort(on_channel.begin(), on_channel.end(),
                   [](EVENTZEIGER a, EVENTZEIGER b) { return a->PLAYIN < b->PLAYIN; });
  LINK_AS_LIST(channel_track, played_one_at_a_time(std::move(on_channel), rules, channel_track->NAME, fades));
}

void TracksAsWritten::write_as(TRACKZEIGER t, const std::vector<EVENTZEIGER>& listed,
                               const std::vector<EVENTZEIGER>& written) {
  if (written == listed) return;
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
    return;
  }
  kept_.emplace_back(t, listed);
  LINK_AS_LIST(t, written);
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

bool CROSSFADES_INTO_NEXT(EVENTZEIGER c) { return next_lies(c, c->NEXT).crossfade; }

}  // namespace frame
