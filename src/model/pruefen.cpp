// Post-load clip checks (CHECK_EVENTS, SORTIERE_EVENTS, CLEAR_EVENTS) and
// the automatic fades of the writers (AUTOFADECHECK).
//
// Reads ANFANGTRACKZEIGER, ANFANG_DATEI_ZEIGER, ANF_SAVE_ZEIGER, OFFSET,
// SAMPLERATE, CMX_SOURCETC_IS_BWFTC, EDIT_CLEAR, AUTOFADE, AUTOFADETIME,
// AUTOFADEKURVE. Writes clip fields and links, trackliste.STEREOSPLIT,
// STEREO_TRACK, ANFANG_CLEARED_EDITS, the message list, the log window's
// text and status panel 0.
#include "model/pruefen.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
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
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    bool flagged = t->STEREOSPLIT != 0;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      AUDIOZEIGER f = files.find(c->DATEIID);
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
      // the file. After the shift RECIN no longer equals PARTOFFSET, so a
      // second check leaves the clip alone.
      if (CMX_SOURCETC_IS_BWFTC && c->RECIN != 0 && c->RECIN == c->PARTOFFSET &&
          c->RECIN != f->TIMESTAMP) {
        c->RECIN -= f->TIMESTAMP;
        c->RECOUT -= f->TIMESTAMP;
      }
      c->PFAD = f->PFAD;
    }
  }
}

// ---------------------------------------------------------------------------
// SORTIERE_EVENTS
//
// Each clip is placed by looking for the first clip of the list built so far
// whose PLAYIN is not below its own. While that list stays sorted this comes
// down to a sort by start with a rule inside each start (walk, below). The
// priority rule may place a clip before an empty clip (PLAYIN = PLAYOUT = 0)
// that ends the list; from then on the list is not sorted and "the first
// such clip in list order" is no plain search. For that case the list is
// held in a treap ordered by list position whose nodes know the largest
// PLAYIN below them: the first clip with PLAYIN >= x is found by one
// descent, and inserting before or after a clip costs the depth of the
// tree. Either way the result is exactly the insertion the walk would make,
// in O(n log n) on any input.

namespace {

class ClipOrder {
 public:
  explicit ClipOrder(std::size_t reserve) { nodes_.reserve(reserve); }

  int add_first(EVENTZEIGER c) {
    root_ = make(c, -1);
    return root_;
  }

  // The first node in list order whose PLAYIN is >= x, or -1.
  int first_not_below(int64_t x) const {
    int n = root_;
    while (n != -1) {
      const Node& nd = nodes_[n];
      if (nd.l != -1 && nodes_[nd.l].max >= x) {
        n = nd.l;
      } else if (nd.key >= x) {
        return n;
      } else if (nd.r != -1 && nodes_[nd.r].max >= x) {
        n = nd.r;
      } else {
        return -1;
      }
    }
    return -1;
  }

  int last() const {
    int n = root_;
    while (n != -1 && nodes_[n].r != -1) n = nodes_[n].r;
    return n;
  }

  EVENTZEIGER clip(int n) const { return nodes_[n].clip; }

  void insert_before(int a, EVENTZEIGER c) {
    int n;
    if (nodes_[a].l == -1) {
      n = make(c, a);
      nodes_[a].l = n;
    } else {
      int x = nodes_[a].l;
      while (nodes_[x].r != -1) x = nodes_[x].r;
      n = make(c, x);
      nodes_[x].r = n;
    }
    settle(n);
  }

  void insert_after(int a, EVENTZEIGER c) {
    int n;
    if (nodes_[a].r == -1) {
      n = make(c, a);
      nodes_[a].r = n;
    } else {
      int x = nodes_[a].r;
      while (nodes_[x].l != -1) x = nodes_[x].l;
      n = make(c, x);
      nodes_[x].l = n;
    }
    settle(n);
  }

  // The clips in list order.
  std::vector<EVENTZEIGER> in_order() const {
    std::vector<EVENTZEIGER> out;
    out.reserve(nodes_.size());
    std::vector<int> stack;
    int n = root_;
    while (n != -1 || !stack.empty()) {
      while (n != -1) {
        stack.push_back(n);
        n = nodes_[n].l;
      }
      n = stack.back();
      stack.pop_back();
      out.push_back(nodes_[n].clip);
      n = nodes_[n].r;
    }
    return out;
  }

 private:
  struct Node {
    EVENTZEIGER clip;
    int64_t key;
    int64_t max;
    uint64_t pri;
    int l = -1, r = -1, p = -1;
  };

  int make(EVENTZEIGER c, int parent) {
    Node nd;
    nd.clip = c;
    nd.key = c->PLAYIN;
    nd.max = c->PLAYIN;
    nd.pri = next_priority();
    nd.p = parent;
    nodes_.push_back(nd);
    return static_cast<int>(nodes_.size() - 1);
  }

  uint64_t next_priority() {
    // xorshift64: a fixed seed keeps runs reproducible.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 7;
    seed_ ^= seed_ << 17;
    return seed_;
  }

  void recompute(int n) {
    Node& nd = nodes_[n];
    nd.max = nd.key;
    if (nd.l != -1 && nodes_[nd.l].max > nd.max) nd.max = nodes_[nd.l].max;
    if (nd.r != -1 && nodes_[nd.r].max > nd.max) nd.max = nodes_[nd.r].max;
  }

  // A new leaf: bring the maxima of its ancestors up to date, then rotate
  // it up while its priority beats its parent's (rotations keep list order).
  void settle(int n) {
    for (int y = nodes_[n].p; y != -1; y = nodes_[y].p) recompute(y);
    while (nodes_[n].p != -1 && nodes_[nodes_[n].p].pri < nodes_[n].pri) rotate_up(n);
  }

  void rotate_up(int x) {
    const int p = nodes_[x].p;
    const int g = nodes_[p].p;
    if (nodes_[p].l == x) {
      nodes_[p].l = nodes_[x].r;
      if (nodes_[x].r != -1) nodes_[nodes_[x].r].p = p;
      nodes_[x].r = p;
    } else {
      nodes_[p].r = nodes_[x].l;
      if (nodes_[x].l != -1) nodes_[nodes_[x].l].p = p;
      nodes_[x].l = p;
    }
    nodes_[p].p = x;
    nodes_[x].p = g;
    if (g == -1) {
      root_ = x;
    } else if (nodes_[g].l == p) {
      nodes_[g].l = x;
    } else {
      nodes_[g].r = x;
    }
    recompute(p);
    recompute(x);
  }

  std::vector<Node> nodes_;
  int root_ = -1;
  uint64_t seed_ = 0x9E3779B97F4A7C15ull;
};

bool is_empty_clip(const eventliste& c) { return c.PLAYIN == 0 && c.PLAYOUT == 0; }

// The walk for any input, through the treap.
std::vector<EVENTZEIGER> walk_any(const std::vector<EVENTZEIGER>& old) {
  ClipOrder order(old.size());
  order.add_first(old[0]);
  for (std::size_t i = 1; i < old.size(); ++i) {
    EVENTZEIGER r = old[i];
    int a = order.first_not_below(r->PLAYIN);
    if (a == -1) a = order.last();
    const eventliste& ac = *order.clip(a);
    if (ac.PRIORITY < r->PRIORITY &&
        (is_empty_clip(ac) || (ac.PLAYIN >= r->PLAYIN && ac.PLAYOUT >= r->PLAYOUT))) {
      order.insert_before(a, r);
    } else if (ac.PLAYIN > r->PLAYIN) {
      order.insert_before(a, r);
    } else {
      // Same start: right behind the first clip of that start. Earlier
      // start (a is the last clip): appended.
      order.insert_after(a, r);
    }
  }
  return order.in_order();
}

// Within one start the walk only ever meets the first clip of that start:
// a later clip goes right behind it, or, by the priority rule, before it
// and becomes the first. The clip that went behind the first earliest
// stays last.
struct Run {
  EVENTZEIGER first = nullptr;
  std::vector<EVENTZEIGER> behind;  // newest first when read backwards

  void add(EVENTZEIGER r) {
    if (first == nullptr) {
      first = r;
    } else if (first->PRIORITY < r->PRIORITY &&
               (is_empty_clip(*first) || first->PLAYOUT >= r->PLAYOUT)) {
      behind.push_back(first);
      first = r;
    } else {
      behind.push_back(r);
    }
  }
  EVENTZEIGER last() const { return behind.empty() ? first : behind.front(); }
};

// While the list stays sorted, each clip either joins the run of its start
// (above) or opens a new run at its sorted place, so the result is the runs
// in order of start. The list can only lose its order when the walk finds
// no later start and the last clip is an empty clip of lower priority: then
// every start so far is at most 0, so this can happen only at the first
// clip that starts after 0, and only when the run at 0 ends with such an
// empty clip. That case (and only that one) takes the general walk.
std::vector<EVENTZEIGER> walk(const std::vector<EVENTZEIGER>& old) {
  const std::size_t n = old.size();
  std::vector<std::pair<int64_t, uint32_t>> keys(n);
  for (std::size_t i = 0; i < n; ++i) keys[i] = {old[i]->PLAYIN, static_cast<uint32_t>(i)};

  std::size_t j = 0;
  while (j < n && keys[j].first <= 0) ++j;
  if (j > 0 && j < n) {
    Run zero;
    for (std::size_t i = 0; i < j; ++i) {
      if (keys[i].first == 0) zero.add(old[i]);
    }
    // Every start before j is at most 0; the last clip of the list is the
    // last clip of the run at 0 when there is one.
    if (zero.first != nullptr) {
      const EVENTZEIGER last = zero.last();
      if (is_empty_clip(*last) && last->PRIORITY < old[j]->PRIORITY) return walk_any(old);
    }
  }

  std::sort(keys.begin(), keys.end());
  std::vector<EVENTZEIGER> out;
  out.reserve(n);
  Run run;
  for (std::size_t i = 0; i < n; ++i) {
    run.add(old[keys[i].second]);
    if (i + 1 == n || keys[i + 1].first != keys[i].first) {
      out.push_back(run.first);
      out.insert(out.end(), run.behind.rbegin(), run.behind.rend());
      run.first = nullptr;
      run.behind.clear();
    }
  }
  return out;
}

void sort_track(TRACKZEIGER t) {
  std::vector<EVENTZEIGER> old;
  for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) old.push_back(c);
  if (old.size() < 2) return;

  // Relink in the new order; the first clip carries the tail.
  const std::vector<EVENTZEIGER> sorted = walk(old);
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    sorted[i]->PREV = i == 0 ? nullptr : sorted[i - 1];
    sorted[i]->NEXT = i + 1 < sorted.size() ? sorted[i + 1] : nullptr;
  }
  t->CLIPLISTE = sorted.front();
  sorted.front()->LAST = sorted.back();
}

}  // namespace

void SORTIERE_EVENTS() {
  STATUS("sort events...");
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    if (t->TYP == "AUDIO" && t->CLIPLISTE != nullptr) sort_track(t);
  }
}

// ---------------------------------------------------------------------------
// CLEAR_EVENTS

namespace {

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
  k->LWTYP = c.LWTYP;
  k->LWNAME = c.LWNAME;
  k->PFAD = c.PFAD;
  k->ORIGSOURCE = c.ORIGSOURCE;
  k->USED = c.USED;
  k->DATEIID = c.DATEIID;
  k->ORIGDATEIID = c.ORIGDATEIID;
  k->CLIPINDEX = c.CLIPINDEX;
  return k;
}

}  // namespace

void CLEAR_EVENTS() {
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
      const bool hidden = prev != nullptr && prev->PLAYOUT >= c->PLAYOUT &&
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
// AUTOFADECHECK

namespace {

// The writers call AUTOFADECHECK once per clip; the save list is indexed by
// ID once and kept until the list changes. A hit is checked against the
// record (the audio steps may renumber records); a miss is trusted while
// the list has the same head and tail.
struct SaveLookup {
  bool built = false;
  AUDIOZEIGER head = nullptr;
  AUDIOZEIGER tail = nullptr;
  std::unordered_map<int64_t, AUDIOZEIGER> by_id;

  static AUDIOZEIGER tail_of(AUDIOZEIGER h) {
    if (h == nullptr) return nullptr;
    return h->LAST != nullptr ? h->LAST : h;
  }

  void build() {
    by_id.clear();
    for (AUDIOZEIGER a = ANF_SAVE_ZEIGER; a != nullptr; a = a->NEXT) by_id.emplace(a->ID, a);
    head = ANF_SAVE_ZEIGER;
    tail = tail_of(ANF_SAVE_ZEIGER);
    built = true;
  }

  AUDIOZEIGER find(int64_t id) {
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
  AUDIOZEIGER f = g_save_lookup.find(c.DATEIID);
  if (f == nullptr || f->LENGTH < 0) return 0;
  return f->LENGTH;
}

}  // namespace

void FORGET_AUTOFADE_INDEX() { g_save_lookup = SaveLookup{}; }

void AUTOFADECHECK(EVENTZEIGER c) {
  if (c == nullptr || !AUTOFADE) return;
  const int64_t f = WANDEL_MS(AUTOFADETIME, SAMPLERATE);
  // No fade of no length (or of a length no fade field holds).
  if (f <= 0 || f > std::numeric_limits<int32_t>::max()) return;
  const int64_t h = f / 2;

  // Fade-in: the clip moves back by half the fade on the timeline and in
  // the source alike, so it stays in sync; a clip without that much handle
  // in the source, or starting within it of zero, keeps its hard cut.
  if (c->FADEIN == 0 && h < c->RECIN && h <= c->PLAYIN) {
    c->RECIN -= h;
    c->PLAYIN -= h;
    c->FADEIN = static_cast<int32_t>(f);
    c->FADEINSTAERKE = AUTOFADEKURVE;
  }

  // Fade-out: widened by half the fade when the file has that much after
  // the clip, and the next clip has room for the other half of the
  // crossfade before its source in.
  if (c->FADEOUT == 0) {
    const int64_t len = file_length(*c);
    if (len != 0 && c->RECOUT + h >= len) return;
    if (c->NEXT != nullptr && h >= c->NEXT->RECIN) return;
    c->FADEOUT = static_cast<int32_t>(f);
    c->FADEOUTSTAERKE = AUTOFADEKURVE;
    c->PLAYOUT += h;
    c->RECOUT += h;
  }
}

}  // namespace model
