// The Nuendo XML reader's events: clips and parts, their links, fades,
// gains and clip envelopes.
#include "formats/nuendo/xml_read_internal.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/konstanten.h"
#include "model/lesen.h"
#include "model/messages.h"
#include "model/numbers.h"
#include "model/timecode.h"
#include "model/ui_port.h"
#include "model/zeile.h"

namespace nuendo {

using namespace model;

// ---- events ------------------------------------------------------------------------

void XmlReader::LESE_EDITS_NUENDOXML(EVENTZEIGER& head, bool in_part) {
  static const Pattern audio("<obj class=\"MAudioEvent\"");
  static const Pattern part("<obj class=\"MAudioPartEvent\"");
  static const Pattern video("<obj class=\"MVideoEvent\"");
  children("list", [&](const Tag& t) {
    if (t.element() == "item") return true;
    const bool is_audio = audio.matches(t);
    const bool is_part = part.matches(t), is_video = video.matches(t);
    if (!is_audio && !is_part && !is_video) return false;
    if (is_part) KON_AUDIOPART = 1;
    const int64_t id = t.number_of("ID");
    const Units units = is_audio ? Units::Samples : Units::Seconds;
    const auto known = events_.find(id);
    if (known != events_.end()) {
      // An event met before (a reference): read into its clip. Only one
      // met as a reference waits for its definition: a second definition of
      // an ID is a damaged number, told.
      if (!t.self_closing()) {
        if (bare_events_.erase(id) == 0)
          note_damaged_record(s_.tag_at(), t, "an event of an ID defined before, read into that event's clip");
        XML_EVENT_DATENLESEN(known->second, units, false);
        index_fades(known->second);
      }
    } else {
      NEUESXMLEVENT(id, head, t, units);
    }
    if (!in_part) {
      // A part's place ends with the item of the track's own list (also a
      // part event whose part never came).
      KON_AUDIOPART = 0;
      AUDIOPARTOFFSET = 0;
    }
    return true;
  });
}

void XmlReader::top_level_event(const Tag& t, bool part) {
  // The definition of an event referenced in a track: read into its clip,
  // in the units its class gives.
  const auto known = events_.find(t.number_of("ID"));
  if (known == events_.end()) {
    s_.skip("obj");
    return;
  }
  if (part) KON_AUDIOPART = 1;
  XML_EVENT_DATENLESEN(known->second, part ? Units::Seconds : Units::Samples, false);
  index_fades(known->second);
  KON_AUDIOPART = 0;
  AUDIOPARTOFFSET = 0;
}

void XmlReader::NEUESXMLEVENT(int64_t id, EVENTZEIGER& head, const Tag& tag, Units units) {
  ++CLIPANZAHL;
  ui().progress(PROGRESS_PERCENT(static_cast<int64_t>(s_.pos()), static_cast<int64_t>(s_.size())));
  STATUS("load event ID " + std::to_string(id));
  EVENTZEIGER c = nullptr;
  NEWCLIP(c);
  c->set_extra().EVENTID = id;
  if (!tag.self_closing()) XML_EVENT_DATENLESEN(c, units, true);
  else bare_events_.insert(id);
  if (KON_AUDIOPART != 0 && AUDIOPARTOFFSET != 0) c->PARTOFFSET = AUDIOPARTOFFSET;
  c->RECOUT = c->RECIN + c->PLAYOUT - c->PLAYIN;
  if (IMPORT) {
    c->PLAYIN += IMPORT_OFFSET - OFFSET;
    c->PLAYOUT += IMPORT_OFFSET - OFFSET;
  }
  c->ORIGDATEIID = c->DATEIID;
  if (c->FADEIN == 0) ++HARDCUTS;
  else ++FADEINS;
  if (c->FADEOUT == 0) ++HARDCUTS;
  else ++FADEOUTS;
  EVENTINDEX = head == nullptr ? 0 : EVENTINDEX + 1;
  c->CLIPINDEX = EVENTINDEX;
  if (_FILLEMPTYCLIPNAMES) {
    if (c->NAME.empty()) c->NAME = "_empty";
    // No clip has its path before the pool is applied: the file name is empty.
    if (c->NAME == "_empty") c->NAME += " ";
  }
  ENTFERNE_ZEICHEN(c->NAME, '"');
  c->ORIGNAME = c->NAME;
  link(head, c);
}

void XmlReader::link(EVENTZEIGER& head, EVENTZEIGER c) {
  // The events a part or a nested event brought follow the clip in its own
  // chain (c's LAST names their last): they go with it.
  EVENTZEIGER sub_tail = c->LAST != nullptr ? c->LAST : c;
  if (head != nullptr) {
    EVENTZEIGER last = head->LAST != nullptr ? head->LAST : head;
    // A part's events lie within the part clip that holds them: they are
    // not measured against it (the cover rule would drop every one).
    const bool in_own_part = KON_AUDIOPART != 0 && last->PARTFLAG != 0 && last == head;
    // The clip the rule measures against: the last one, or, for a clip
    // that ends before the last one starts (a list out of time order),
    // the clip before it in time (none when it is the earliest). Such a
    // list loses no clip to a neighbour in the list that is none on the
    // time line.
    EVENTZEIGER before = last;
    if (!in_own_part && c->PLAYOUT <= last->PLAYIN) {
      const auto& starts = starts_[head];
      const auto it = starts.upper_bound(c->PLAYIN);
      before = it == starts.begin() ? nullptr : std::prev(it)->second;
    }
    // A document this program wrote holds the clips of the session it
    // saved as they were, stacked ones included (a list whose record
    // timecode passes midnight lays its later edits over its first ones):
    // the rule cuts and drops none of them.
    const bool measured = !in_own_part && before != nullptr && !own_document_;
    if (!measured) {
    } else if (before->PLAYOUT < c->PLAYOUT && before->PLAYIN >= c->PLAYIN) {
      // The new clip covers the one before: it starts where that one ends.
      c->RECIN += before->PLAYOUT - c->PLAYIN;
      c->PLAYIN = before->PLAYOUT;
    }
    const bool empty = c->PLAYIN == 0 && c->PLAYOUT == 0;
    if (measured && !((before->PLAYOUT < c->PLAYOUT && before->PLAYIN < c->PLAYIN) || empty || !EDIT_CLEAR ||
                      before->extra().PRIORITY < c->extra().PRIORITY)) {
      // Ends within the clip before with no higher priority: dropped with
      // what it brought, and not counted as clips; the load tells it.
      cleared(c->PLAYIN);
      forget(c, sub_tail);
      return;
    }
    c->PREV = last;
    last->NEXT = c;
    c->LAST = c;
    head->LAST = sub_tail;
  } else {
    c->PREV = nullptr;
    head = c;
    c->LAST = sub_tail;
  }
  starts_[head].emplace(c->PLAYIN, c);
  sub_tail->LAST = sub_tail;
  if (head != sub_tail) head->LAST = sub_tail;
  events_.emplace(c->extra().EVENTID, c);
  index_fades(c);
}

void XmlReader::cleared(int64_t playin) {
  if (cleared_.empty() || cleared_.back().track != events_track_)
    cleared_.push_back(Cleared{events_track_, 0, playin});
  ++cleared_.back().clips;
}

void XmlReader::tell_cleared() const {
  for (const Cleared& k : cleared_)
    FEHLERSAMMELN("Loading: Edit cleared: Track " + (k.track != nullptr ? k.track->NAME : std::string()) + ": " +
                  std::to_string(k.clips) + " clip(s) within the clip before them left out, the first at " +
                  WANDEL_SAMPLESTOTC(false, k.first + OFFSET, SAMPLERATE));
}

void XmlReader::forget(EVENTZEIGER first, EVENTZEIGER last) {
  auto drop = [](std::unordered_map<int64_t, EVENTZEIGER>& index, int64_t id, EVENTZEIGER e) {
    const auto it = index.find(id);
    if (it != index.end() && it->second == e) index.erase(it);
  };
  for (EVENTZEIGER e = first; e != nullptr; e = e == last ? nullptr : e->NEXT) {
    --CLIPANZAHL;
    const clip_extra& x = e->extra();
    drop(events_, x.EVENTID, e);
    drop(fade_ins_, x.FADEINID, e);
    drop(fade_outs_, x.FADEOUTID, e);
    drop(curves_, x.CURVEID, e);
  }
}

void XmlReader::index_fades(EVENTZEIGER e) {
  const clip_extra& x = e->extra();
  if (x.FADEINID != 0) fade_ins_.emplace(x.FADEINID, e);
  if (x.FADEOUTID != 0) fade_outs_.emplace(x.FADEOUTID, e);
  if (x.CURVEID != 0) curves_.emplace(x.CURVEID, e);
}

void XmlReader::fade_definition(const Tag& t, bool in) {
  auto& index = in ? fade_ins_ : fade_outs_;
  const auto clip = index.find(t.number_of("ID"));
  if (clip == index.end()) {
    s_.skip("obj");
    return;
  }
  fade(clip->second, in, true);
}

void XmlReader::XML_EVENT_DATENLESEN(EVENTZEIGER e, Units units, bool is_new) {
  static const Pattern fade_in("<obj class=\"MFadeIn\"");
  static const Pattern fade_out("<obj class=\"MFadeOut\"");
  static const Pattern fade_in_ref("<obj name=\"FadeIn\"");
  static const Pattern fade_out_ref("<obj name=\"FadeOut\"");
  static const Pattern audio_clip("<obj class=\"PAudioClip\"");
  static const Pattern clip_ref("<obj name=\"AudioClip\"");
  static const Pattern video_clip("<obj class=\"PVideoClip\"");
  static const Pattern node_ref("<obj name=\"Node\"");
  static const Pattern part("<obj class=\"MAudioPart\"");
  static const Pattern start("<float name=\"Start\"");
  static const Pattern length("<float name=\"Length\"");
  static const Pattern offset("<float name=\"Offset\"");
  static const Pattern priority("<int name=\"Priority\"");
  static const Pattern inverted("<int name=\"Inverted\"");
  static const Pattern description("<string name=\"Description\"");
  static const Pattern volume("<float name=\"Volume\"");
  static const Pattern flags("<int name=\"Flags\"");
  static const Pattern curve_node("<obj class=\"VolumeCurveDataNode\"");
  static const Pattern curve_events("<list name=\"Events\"");
  static const Pattern attributes("<member name=\"Additional Attributes\"");
  if (event_depth_ >= kMaxNesting) {
    // Events within events end here: a hostile file must not take the stack.
    nesting_too_deep();
    s_.skip("obj");
    return;
  }
  struct Depth {
    int& d;
    explicit Depth(int& depth) : d(depth) { ++d; }
    ~Depth() { --d; }
  } depth(event_depth_);
  const double per_second = static_cast<double>(SAMPLERATE) / XML_START_TIMEFACTOR;
  auto span = [&](const Tag& t) {
    const double v = LESE_REAL(t.value_of("value"));
    return units == Units::Samples ? v : v * per_second;
  };
  auto pool_file = [&](int64_t clip_id) {
    const auto p = pool_clips_.find(clip_id);
    return p == pool_clips_.end() ? int64_t{0} : p->second->DATEIID;
  };
  children("obj", [&](const Tag& t) {
    const bool content = !t.self_closing();
    if (content && fade_in.matches(t)) {
      e->set_extra().FADEINID = t.number_of("ID");
      fade(e, true);
    } else if (content && fade_out.matches(t)) {
      e->set_extra().FADEOUTID = t.number_of("ID");
      fade(e, false);
    } else if (!content && fade_in_ref.matches(t)) {
      e->set_extra().FADEINID = t.number_of("ID");
    } else if (!content && fade_out_ref.matches(t)) {
      e->set_extra().FADEOUTID = t.number_of("ID");
    } else if (content && audio_clip.matches(t)) {
      e->set_extra().CLIPID = t.number_of("ID");
      e->DATEIID = e->ORIGDATEIID = 0;
      e->TYP = "AUDIO";
      int64_t file_id = 0;
      std::string name;
      LESE_PAUDIOCLIP(e->extra().CLIPID, file_id, name);
      e->DATEIID = file_id;
    } else if (!content && clip_ref.matches(t)) {
      e->set_extra().CLIPID = t.number_of("ID");
      // A reference without its number names no pool clip: told.
      if (e->extra().CLIPID == 0) note_damaged_word(t);
      e->TYP = "AUDIO";
      e->DATEIID = e->ORIGDATEIID = pool_file(e->extra().CLIPID);
    } else if (content && video_clip.matches(t)) {
      e->set_extra().CLIPID = t.number_of("ID");
      e->DATEIID = e->ORIGDATEIID = t.number_of("ID");
      if (units == Units::Seconds) e->TYP = "VIDEO";
      int64_t file_id = 0;
      std::string name;
      LESE_PAUDIOCLIP(t.number_of("ID"), file_id, name, true);
      e->DATEIID = file_id;
    } else if (!content && node_ref.matches(t)) {
      e->set_extra().CLIPID = t.number_of("ID");
      e->DATEIID = e->ORIGDATEIID = pool_file(e->extra().CLIPID);
    } else if (content && part.matches(t)) {
      audio_part(e, t, units);
    } else if (!content && start.matches(t)) {
      e->PLAYIN = whole(std::nearbyint(LESE_REAL(t.value_of("value")) * per_second), "Start");
      if (KON_AUDIOPART != 0) {
        // The part event's own start places the events of its part.
        if (AUDIOPARTOFFSET == 0) AUDIOPARTOFFSET = e->PARTOFFSET = e->PLAYIN;
        else e->PLAYIN += AUDIOPARTOFFSET;
      } else if (e->PARTOFFSET != 0) {
        e->PLAYIN += e->PARTOFFSET;
      }
      if (CLIPANZAHL == 1 || e->PLAYIN < PROJSTART) PROJSTART = e->PLAYIN;
    } else if (!content && length.matches(t)) {
      e->PLAYOUT = whole(std::nearbyint(static_cast<double>(e->PLAYIN) + span(t)), "Length");
      if (e->PLAYOUT > PROJENDE) PROJENDE = e->PLAYOUT;
    } else if (!content && offset.matches(t)) {
      e->RECIN = whole(std::nearbyint(span(t)), "Offset");
    } else if (!content && priority.matches(t)) {
      e->set_extra().PRIORITY = static_cast<int32_t>(t.number_of("value"));
    } else if (!content && inverted.matches(t)) {
      e->PHASEINVERT = t.number_of("value") == 1 ? 1 : 0;
    } else if (!content && description.matches(t)) {
      e->NAME = t.value_of("value");
      ENTFERNE_ZEICHEN(e->NAME, '"');
      e->ORIGNAME = e->NAME;
    } else if (!content && volume.matches(t)) {
      e->GAIN = gain_text(LESE_REAL(t.value_of("value")));
      PROOFMAXGAIN(e->GAIN);
    } else if (!content && flags.matches(t)) {
      const int64_t f = t.number_of("value");
      if (f & 2) e->MUTE = "1";
      if (f & 8) e->LOCK = "1";
    } else if (content && curve_node.matches(t)) {
      e->set_extra().CURVEID = t.number_of("ID");
      children("obj", [&](const Tag& c) {
        if (c.self_closing() || !curve_events.matches(c)) return false;
        XML_LESE_ENVELOPE_N14(e);
        return true;
      });
    } else if (content && attributes.matches(t)) {
      additional_attributes(e, is_new);
    } else {
      return false;
    }
    return true;
  });
  e->RECOUT = e->RECIN + e->PLAYOUT - e->PLAYIN;
}

// The chain a clip heads or belongs to: a clip being read is no track's yet
// and heads the chain of what it brings; a linked one names its track's
// first clip through its predecessors.
static EVENTZEIGER chain_head(EVENTZEIGER e) {
  while (e->PREV != nullptr) e = e->PREV;
  return e;
}

void XmlReader::audio_part(EVENTZEIGER e, const Tag& t, Units& units) {
  static const Pattern name_p("<string name=\"Name\"");
  static const Pattern events("<list name=\"Events\"");
  e->DATEIID = e->ORIGDATEIID = t.number_of("ID");
  e->TYP = "REGION";
  if (KON_AUDIOPART == 0) {
    // A region of an audio event: a clip object, and the event's Length
    // that follows counts in seconds (as the region was written).
    units = Units::Seconds;
    int64_t file_id = e->DATEIID;
    std::string name;
    LESE_PAUDIOCLIP(t.number_of("ID"), file_id, name);
    e->DATEIID = file_id;
    if (!name.empty()) {
      e->NAME = name;
      ENTFERNE_ZEICHEN(e->NAME, '"');
    }
    return;
  }
  e->DATEIID = e->ORIGDATEIID = 0;
  children("obj", [&](const Tag& c) {
    if (c.self_closing() && name_p.matches(c)) {
      e->NAME = c.value_of("value");
      ENTFERNE_ZEICHEN(e->NAME, '"');
      e->ORIGNAME = e->NAME;
      return true;
    }
    if (c.self_closing() || !events.matches(c)) return false;
    // The part's events follow the part clip in its track.
    e->PARTFLAG = 1;
    EVENTZEIGER head = chain_head(e);
    LESE_EDITS_NUENDOXML(head, true);
    return true;
  });
  KON_AUDIOPART = 0;
  AUDIOPARTOFFSET = 0;
}

void XmlReader::additional_attributes(EVENTZEIGER e, bool is_new) {
  static const Pattern nested("<obj class=\"MAudioEvent\"");
  static const Pattern placeholder("<obj name=\"CFNt\"");
  static const Pattern curve_ref("<obj name=\"VlCv\"");
  static const Pattern curve("<obj class=\"MLinearInterpolator\" name=\"VlCv\"");
  static const Pattern pitch("<float name=\"PitF\" value=");
  static const Pattern ara("<obj class=\"AXtModificationId\"");
  auto timecode = [&] { return WANDEL_SAMPLESTOTC(false, e->PLAYIN + OFFSET, SAMPLERATE); };
  children("member", [&](const Tag& c) {
    if (c.element() == "item") return true;
    if ((!c.self_closing() && nested.matches(c)) || placeholder.matches(c)) {
      // A nested event, or the announcement of the event that follows: a
      // clip right after this one (only while this event is new).
      const int64_t id = c.number_of("ID");
      if (!is_new || events_.count(id) != 0) return false;
      EVENTZEIGER head = chain_head(e);
      NEUESXMLEVENT(id, head, c, Units::Samples);
      return true;
    }
    if (!c.self_closing() && curve.matches(c)) {
      e->set_extra().CURVEID = c.number_of("ID");
      curves_.emplace(e->extra().CURVEID, e);
      XML_LESE_ENVELOPE(e);
      return true;
    }
    if (curve_ref.matches(c)) {
      e->set_extra().CURVEID = c.number_of("ID");
      curves_.emplace(e->extra().CURVEID, e);
      return false;
    }
    if (pitch.matches(c)) {
      FEHLERSAMMELN("Loading: RealTimeStretch in Clip " + e->NAME + " " + timecode());
      return false;
    }
    if (ara.matches(c)) {
      ui().log_line("ARA Expansion present: " + e->NAME + " " + timecode());
      return false;
    }
    return false;
  });
}

// ---- clip envelopes ------------------------------------------------------------------

namespace {

// A point of a curve as its two values are read (X and Y, or Start and
// Factor): whole when each stood once with a number. A name damaged into
// the other's ("X" into "Y") or into none, or a value missing or no number
// leaves it without one.
struct Point {
  double x = 0, y = 0;
  int xs = 0, ys = 0;
  bool take(const Tag& v, const Pattern& x_p, const Pattern& y_p) {
    const bool is_x = x_p.matches(v);
    if (!is_x && !y_p.matches(v)) return false;
    const auto raw = v.attribute("value");
    const double d = raw ? LESE_REAL(v.value_of("value")) : 0.0;
    const int counted = raw && CODE == 0 ? 1 : 2;  // a value that is none spoils the point
    if (is_x) {
      x = d;
      xs += counted;
    } else {
      y = d;
      ys += counted;
    }
    return true;
  }
  bool whole() const { return xs == 1 && ys == 1; }
};

// A list named "Points" whose type is a byte away from "list".
bool points_of_damaged_type(const Tag& t) {
  if (t.element() != "list" || t.value_of("name") != "Points") return false;
  const auto type = t.attribute("type");
  if (!type || type->size() != 4) return false;
  int differ = 0;
  for (std::size_t i = 0; i < 4; ++i) differ += (*type)[i] != "list"[i];
  return differ == 1;
}

}  // namespace

void XmlReader::add_point(EVENTZEIGER e, double x, double factor) {
  GAINZEIGER p = nullptr;
  APPENDGAIN(e->ENVELOPE, p);
  p->POSITION = whole(std::trunc(x), "X");
  const double db = gain_db(factor);
  p->VALUE = gain_text(factor);
  p->FLOATVALUE = FLOATTOSTRING4BYTES(static_cast<float>(db));
  PROOFMAXGAIN(p->VALUE);
  ++e->ENVELOPEANZAHL;
  ui().log_line("  " + std::to_string(p->POSITION) + " " + p->VALUE);
}

void XmlReader::XML_LESE_ENVELOPE(EVENTZEIGER e) {
  static const Pattern points("<list name=\"Points\" type=\"list");
  static const Pattern x_p("<float name=\"X\"");
  static const Pattern y_p("<float name=\"Y\"");
  ui().status(0, "Clip envelope data...");
  children("obj", [&](const Tag& t) {
    if (t.self_closing()) return false;
    if (!points.matches(t)) {
      // The list of points with its type a byte off: its points are lost.
      if (points_of_damaged_type(t)) note_damaged_record(s_.tag_at(), t, "a list of a damaged type, not read");
      return false;
    }
    ui().log_line(e->NAME + " " + std::to_string(e->PLAYIN));
    children("list", [&](const Tag& item) {
      if (item.self_closing() || item.element() != "item") return false;
      const uint64_t at = s_.tag_at();
      Point p;
      children("item", [&](const Tag& v) { return p.take(v, x_p, y_p); });
      if (p.whole()) add_point(e, p.x, p.y);
      else note_damaged_record(at, item, "a point without a number for its X and Y, left out");
      return true;
    });
    return true;
  });
}

void XmlReader::XML_LESE_ENVELOPE_N14(EVENTZEIGER e) {
  static const Pattern curve_event("<obj class=\"VolumeCurveEvent\"");
  static const Pattern start("<float name=\"Start\"");
  static const Pattern factor("<float name=\"Factor\"");
  ui().status(0, "Clip envelope N14 data...");
  ui().log_line(e->NAME + " " + std::to_string(e->PLAYIN));
  children("list", [&](const Tag& t) {
    if (t.self_closing() || !curve_event.matches(t)) return false;
    const uint64_t at = s_.tag_at();
    Point p;
    children("obj", [&](const Tag& v) { return p.take(v, start, factor); });
    if (p.whole()) add_point(e, p.x, p.y);
    else note_damaged_record(at, t, "a point without a number for its Start and Factor, left out");
    return true;
  });
}

// The points of an inline fade curve: its length and, for an odd count of
// three or more, the curve name and strength its middle or quarter point
// gives.
void XmlReader::fade(EVENTZEIGER e, bool in, bool definition) {
  static const Pattern points_list("<list name=\"Points\"");
  static const Pattern x_p("<float name=\"X\"");
  static const Pattern y_p("<float name=\"Y\"");
  std::vector<double> xs{0.0}, ys{0.0};  // X[0] and Y[0] count as 0
  children("obj", [&](const Tag& curve) {
    if (curve.self_closing() || curve.element() != "obj") return false;
    children("obj", [&](const Tag& list) {
      if (list.self_closing() || !points_list.matches(list)) return false;
      children("list", [&](const Tag& item) {
        if (item.self_closing() || item.element() != "item") return false;
        const uint64_t at = s_.tag_at();
        Point p;
        children("item", [&](const Tag& v) { return p.take(v, x_p, y_p); });
        if (p.whole()) {
          xs.push_back(p.x);
          ys.push_back(p.y);
        } else {
          note_damaged_record(at, item, "a point of a fade without a number for its X and Y, left out");
        }
        return true;
      });
      return true;
    });
    return true;
  });
  const std::size_t n = xs.size() - 1;
  if (n == 0) return;
  // A definition at the top level rounds its length and takes the mean of
  // the neighbouring pair whatever its point count.
  const int64_t length = whole(definition ? std::nearbyint(xs[n]) : std::trunc(xs[n]), "X");
  const int32_t len32 = static_cast<int32_t>(std::clamp<int64_t>(length, INT32_MIN, INT32_MAX));
  (in ? e->FADEIN : e->FADEOUT) = len32;
  if (n <= 2 || n % 2 == 0) return;
  static const double D = std::sin(M_PI / 4) - 0.5;
  static const double E = 0.5 * (1 + std::sin(M_PI / 4)) - 0.75;
  std::string& curve = in ? e->FADEINKURVE : e->FADEOUTKURVE;
  int32_t& strength = in ? e->FADEINSTAERKE : e->FADEOUTSTAERKE;
  double y = ys[(n - 1) / 2 + 1];
  const double mid = std::nearbyint(y * 1000);
  if (!(mid >= 496 && mid <= 504)) {
    strength = static_cast<int32_t>(whole(std::nearbyint(100 * (y - 0.5) / D), "Y"));
    return;
  }
  y = in ? ys[((n - 1) * 3) / 4 + 1] : ys[(n - 1) / 4 + 1];
  if (definition || n > 5) {
    const double pos = (in ? 0.75 : 0.25) * static_cast<double>(length);
    for (std::size_t k = 1; k <= n; ++k) {
      const double a = std::trunc(xs[k - 1]), b = std::trunc(xs[k]);
      if (in ? (a <= pos && pos < b) : (a < pos && pos <= b)) y = (ys[k - 1] + ys[k]) / 2;
    }
  }
  if ((y > 0.77 && y < 1) || (y > 0.55 && y < 0.73)) curve = CURVE_DEFAULT2;
  if (y == 0 || y == 0.5 || y == 0.75 || y == 1) strength = 0;
  else if (y > 0.75) strength = static_cast<int32_t>(whole(std::nearbyint(100 * (y - 0.75) / E), "Y"));
  else strength = static_cast<int32_t>(whole(std::nearbyint(100 * (y - 0.75) / 0.09), "Y"));
}

}  // namespace nuendo
