// The Nuendo XML reader's automation lanes and marker tracks.
#include "formats/nuendo/xml_read_internal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "model/arena.h"
#include "model/konstanten.h"
#include "model/lesen.h"
#include "model/messages.h"
#include "model/ui_port.h"
#include "model/zeile.h"

namespace nuendo {

using namespace model;

// ---- automation ----------------------------------------------------------------------

namespace {

// The fader position v as a level in dB, by the document's fader law.
double fader_db(double v) {
  if (std::isnan(v)) v = 0;
  if (XML_VOLUMEMAX) return 48 * (v - 0.748222291469574);
  if (v == 0) v = 0.00000001;
  // A value without a logarithm keeps the value as its figure.
  if (v < 0) return v;
  const double log2v = std::log(v) / 0.6931471805599453;
  if (v > 0.7890865803) return 18 * log2v + 6.4350952;
  if (v > 0.5710650033950806) return 11.4 * log2v + 3.9034354202;
  return 12 * log2v + 3.6531445;
}

// The lane code of a Tag value (0: not read).
int32_t lane_of(int64_t tag) {
  switch (tag) {
    case 1025: return 4;
    case 1027: return 5;
    case 4201: return 2;
    case 4202: return 6;
    case 4204: return 7;
    case 4401: return 8;
    default: return 0;
  }
}

PANZEIGER* pan_lane(TRACKZEIGER t, int32_t lane) {
  switch (lane) {
    case 2: return &t->PANLISTE;
    case 6: return &t->PANLISTE3;
    case 7: return &t->PANLISTE2;
    case 8: return &t->PANLISTE4;
    default: return nullptr;
  }
}

// Drops a lane's head when it is a placeholder (an empty value) that no
// point replaced.
template <class T>
void drop_placeholder(T*& head) {
  if (head != nullptr && head->VALUE.empty()) {
    T* rest = head->NEXT;
    if (rest != nullptr) {
      rest->PREV = nullptr;
      rest->LAST = head->LAST == head ? rest : head->LAST;
    }
    head = rest;
  }
}

template <class T>
void placeholder(T*& head, int64_t auto_id) {
  // A new list: the lane's earlier points stay behind.
  head = nullptr;
  T* p = SESSION_ARENA().make<T>();
  LINK_AT_TAIL(head, p);
  p->VALUE.clear();
  p->AUTOID = auto_id;
}

template <class T>
T* new_point(T*& head) {
  drop_placeholder(head);
  T* p = SESSION_ARENA().make<T>();
  LINK_AT_TAIL(head, p);
  p->VALUE.clear();
  return p;
}

}  // namespace

void XmlReader::AUTOMATION_LESEN_NUENDOXML() {
  static const Pattern tracks("<list name=\"Tracks\"");
  static const Pattern track_event("<obj class=\"MAutomationTrackEvent\"");
  if (ANFANGTRACKZEIGER == nullptr) {
    s_.skip("obj");
    return;
  }
  // The automation belongs to the last track made (the current one).
  TRACKZEIGER t = ANFANGTRACKZEIGER->LAST != nullptr ? ANFANGTRACKZEIGER->LAST : ANFANGTRACKZEIGER;
  children("obj", [&](const Tag& c) {
    if (c.self_closing() || !tracks.matches(c)) return false;
    children("list", [&](const Tag& e) {
      if (e.self_closing() || !track_event.matches(e)) return false;
      ui().status(0, "Automation data " + t->NAME + " ...");
      LESE_AUTOMATION_NUENDOXML(t);
      return true;
    });
    return true;
  });
}

void XmlReader::LESE_AUTOMATION_NUENDOXML(TRACKZEIGER t) {
  static const Pattern tag("<int name=\"Tag\"");
  static const Pattern node_ref("<obj name=\"Node\"");
  static const Pattern list_node("<obj class=\"MAutoListNode\"");
  const uint64_t start = s_.pos();
  AUTOMATION_PARAMETER = 0;
  // First pass: the lane and the node reference, wherever they stand.
  children("obj", [&](const Tag& c) {
    if (tag.matches(c) && AUTOMATION_PARAMETER == 0) {
      const int32_t lane = lane_of(c.number_of("value"));
      // Our own saves write no lane of another Tag: one is a damaged number.
      if (lane == 0 && own_document_)
        note_damaged_record(s_.tag_at(), c, "an automation lane of a Tag no lane has, not read");
      if (lane == 4) placeholder(t->GAINLISTE, t->TRACKTAG);
      else if (lane == 5) placeholder(t->MUTELISTE, t->TRACKTAG);
      else if (lane != 0) placeholder(*pan_lane(t, lane), t->TRACKTAG);
      AUTOMATION_PARAMETER = lane;
      return false;
    }
    if (c.self_closing() && node_ref.matches(c) && !list_node.matches(c)) t->TRACKTAG = c.number_of("ID");
    return false;
  });
  // Second pass: the list node of the lane.
  s_.seek(start);
  children("obj", [&](const Tag& c) {
    if (c.self_closing() || !list_node.matches(c) || AUTOMATION_PARAMETER == 0) return false;
    XML_READAUTOMATIONNODEEVENTLIST(t);
    return true;
  });
  AUTOMATION_PARAMETER = 0;
}

void XmlReader::XML_READAUTOMATIONNODEEVENTLIST(TRACKZEIGER t) {
  static const Pattern events("<list name=\"Events\"");
  static const Pattern param_event("<obj class=\"MParamEvent\"");
  static const Pattern start("<float name=\"Start\"");
  static const Pattern value("<float name=\"Value\"");
  const int32_t lane = AUTOMATION_PARAMETER;
  children("obj", [&](const Tag& c) {
    if (c.self_closing() || !events.matches(c)) return false;
    children("list", [&](const Tag& e) {
      if (e.self_closing() || !param_event.matches(e)) return false;
      ++GAINPOINTS;
      int64_t* position = nullptr;
      std::string* text = nullptr;
      if (lane == 4) {
        ++t->VOLPOINTS;
        GAINZEIGER p = new_point(t->GAINLISTE);
        position = &p->POSITION;
        text = &p->VALUE;
      } else if (lane == 5) {
        MUTEZEIGER p = new_point(t->MUTELISTE);
        position = &p->POSITION;
        text = &p->VALUE;
      } else {
        PANZEIGER p = new_point(*pan_lane(t, lane));
        position = &p->POSITION;
        text = &p->VALUE;
        // A second pan lane is the stereo panner's: its track plays into a
        // stereo output, which the archive names nowhere else.
        if (lane == 7 && t->OUTFORMAT.empty()) t->OUTFORMAT = "stereo";
      }
      children("obj", [&](const Tag& m) {
        if (start.matches(m)) {
          double pos = static_cast<double>(SAMPLERATE) * LESE_REAL(m.value_of("value")) / XML_START_TIMEFACTOR;
          if (pos < 0) {
            FEHLERSAMMELN("Automation data < zero! " + t->NAME + " " +
                          std::to_string(whole(std::nearbyint(pos), "Start")));
            pos = 0;
          }
          *position = whole(std::nearbyint(pos), "Start");
        } else if (value.matches(m)) {
          const std::string raw = m.value_of("value");
          const double v = LESE_REAL(raw);
          if (lane == 4) {
            *text = hundredths(fader_db(v));
            PROOFMAXAUTOMATIONGAIN(*text);
          } else if (lane == 5) {
            *text = raw;
          } else if (lane == 8) {
            // The fourth lane as the writer encodes it (percent of the
            // half-power point).
            *text = hundredths(std::isnan(v) ? 0 : v / 0.7071067811865476 * 100);
          } else {
            *text = hundredths(std::isnan(v) ? 0 : (v - 0.5) * 200);
          }
        } else {
          return false;
        }
        return true;
      });
      return true;
    });
    return true;
  });
}

void XmlReader::automation_node(const Tag& t) {
  // A list node defined at the top level: the lane whose placeholder waits
  // for it (volume, mute, then the first pan lane).
  const int64_t id = t.number_of("ID");
  for (TRACKZEIGER k = ANFANGTRACKZEIGER; k != nullptr; k = k->NEXT) {
    if (k->TRACKTAG == 0) continue;
    int32_t lane = 0;
    if (k->GAINLISTE != nullptr && k->GAINLISTE->AUTOID == id) lane = 4;
    else if (k->MUTELISTE != nullptr && k->MUTELISTE->AUTOID == id) lane = 5;
    else if (k->PANLISTE != nullptr && k->PANLISTE->AUTOID == id) lane = 2;
    if (lane == 0) continue;
    AUTOMATION_PARAMETER = lane;
    XML_READAUTOMATIONNODEEVENTLIST(k);
    AUTOMATION_PARAMETER = 0;
    return;
  }
  s_.skip("obj");
}

void XmlReader::drop_placeholders() {
  for (TRACKZEIGER k = ANFANGTRACKZEIGER; k != nullptr; k = k->NEXT) {
    drop_placeholder(k->GAINLISTE);
    drop_placeholder(k->MUTELISTE);
    drop_placeholder(k->PANLISTE);
    drop_placeholder(k->PANLISTE2);
    drop_placeholder(k->PANLISTE3);
    drop_placeholder(k->PANLISTE4);
  }
}

// ---- the tempo track -------------------------------------------------------------------

void TempoMap::add(double ticks, double bpm, bool ramp) {
  if (!std::isfinite(ticks) || !std::isfinite(bpm) || bpm <= 0 || ticks < 0) return;
  const Event e{ticks, bpm, ramp};
  auto at = std::upper_bound(events_.begin(), events_.end(), ticks,
                             [](double t, const Event& x) { return t < x.ticks; });
  events_.insert(at, e);
}

double TempoMap::seconds(double ticks) const {
  const auto span = [](double length, double bpm) { return length * 60.0 / (bpm * kTicksPerQuarter); };
  if (events_.empty()) return span(ticks, 120.0);
  // Before the first event (and below 0) its tempo holds.
  if (ticks <= events_.front().ticks) return span(ticks, events_.front().bpm);
  double t = span(events_.front().ticks, events_.front().bpm);
  for (std::size_t i = 0; i < events_.size(); ++i) {
    const Event& e = events_[i];
    const bool last = i + 1 == events_.size();
    const double end = last ? ticks : std::min(ticks, events_[i + 1].ticks);
    const double length = end - e.ticks;
    if (!last && events_[i + 1].ramp && events_[i + 1].bpm != e.bpm && events_[i + 1].ticks > e.ticks) {
      // The next event is reached by a ramp: the tempo runs evenly from
      // this event's to the next one's, and the time is the integral of
      // 60 / (480 * bpm(x)).
      const double whole = events_[i + 1].ticks - e.ticks;
      const double slope = (events_[i + 1].bpm - e.bpm) / whole;
      t += 60.0 / kTicksPerQuarter * std::log((e.bpm + slope * length) / e.bpm) / slope;
    } else {
      t += span(length, e.bpm);
    }
    if (last || ticks <= events_[i + 1].ticks) break;
  }
  return t;
}

bool XmlReader::domain() {
  static const Pattern type("<int name=\"Type\"");
  static const Pattern tempo("<obj class=\"MTempoTrackEvent\"");
  // Musical when the first child is the type 0.
  bool musical = false, first = true;
  children("member", [&](const Tag& c) {
    const bool at_first = first;
    first = false;
    if (c.self_closing() && type.matches(c)) {
      musical = at_first && c.value_of("value") == "0";
      return true;
    }
    if (c.self_closing() || !tempo.matches(c)) return false;
    tempo_track();
    return true;
  });
  return musical;
}

void XmlReader::tempo_track() {
  static const Pattern list("<list name=\"TempoEvent\"");
  static const Pattern event("<obj class=\"MTempoEvent\"");
  static const Pattern bpm("<float name=\"BPM\"");
  static const Pattern ppq("<float name=\"PPQ\"");
  static const Pattern func("<int name=\"Func\"");
  // The document defines its tempo track once; a later definition replaces it.
  tempo_.clear();
  children("obj", [&](const Tag& c) {
    if (c.self_closing() || !list.matches(c)) return false;
    children("list", [&](const Tag& e) {
      if (e.self_closing() || !event.matches(e)) return false;
      double b = -1, at = 0;
      bool ramp = false;
      children("obj", [&](const Tag& m) {
        if (!m.self_closing()) return false;
        if (bpm.matches(m)) b = LESE_REAL(m.value_of("value"));
        else if (ppq.matches(m)) at = LESE_REAL(m.value_of("value"));
        else if (func.matches(m)) ramp = m.value_of("value") == "1";
        else return false;
        return true;
      });
      tempo_.add(at, b, ramp);
      return true;
    });
    return true;
  });
}

// ---- markers -------------------------------------------------------------------------

void XmlReader::MARKER_LESEN_NUENDOXML() {
  static const Pattern name("<string name=\"Name\"");
  static const Pattern domain_member("<member name=\"Domain\"");
  static const Pattern events("<list name=\"Events\"");
  static const Pattern point("<obj class=\"MMarkerEvent\"");
  static const Pattern range("<obj class=\"MRangeMarkerEvent\"");
  bool musical = false;
  // The "Scenes" track this program's save makes from the markers holds
  // scenes: they go to the scene list, not among the markers once more. A
  // marker track of that name in another program's document holds markers.
  bool scenes = false;
  children("obj", [&](const Tag& c) {
    if (c.self_closing() && name.matches(c)) {
      const std::string track_name = c.value_of("value");
      ui().status(0, "load track: M# " + track_name);
      scenes = own_document_ && track_name == "Scenes";
      return true;
    }
    if (!c.self_closing() && domain_member.matches(c)) {
      musical = domain();
      return true;
    }
    if (c.self_closing() || !events.matches(c)) return false;
    children("list", [&](const Tag& e) {
      const bool is_range = range.matches(e);
      if (e.self_closing() || (!is_range && !point.matches(e))) return false;
      marker(is_range, scenes, musical);
      return true;
    });
    return true;
  });
}

void XmlReader::marker(bool is_range, bool as_scene, bool musical) {
  static const Pattern start("<float name=\"Start\"");
  static const Pattern length("<float name=\"Length\"");
  static const Pattern name("<string name=\"Name\"");
  static const Pattern attributes("<member name=\"Additional Attributes\"");
  static const Pattern tama("<member name=\"tAMA\"");
  static const Pattern character("<string name=\"User:STR_MACharacter\"");
  static const Pattern dialog("<string name=\"User:STR_MADialog\"");
  static const Pattern quality("<string name=\"User:STR_MAQuality\"");
  static const Pattern scene("<string name=\"User:STR_MASceneNo\"");
  static const Pattern id("<int name=\"ID\"");
  MARKERZEIGER m = SESSION_ARENA().make<markerliste>();
  m->INDEX = MARKERANZAHL + 1;
  m->TYP = is_range ? "Cycle Marker" : "Marker";
  const double per_second = static_cast<double>(SAMPLERATE) / XML_START_TIMEFACTOR;
  double start_value = 0, length_value = 0;
  children("obj", [&](const Tag& c) {
    if (c.self_closing() && start.matches(c)) {
      start_value = LESE_REAL(c.value_of("value"));
    } else if (c.self_closing() && length.matches(c)) {
      length_value = LESE_REAL(c.value_of("value"));
    } else if (c.self_closing() && name.matches(c)) {
      const std::string v = c.value_of("value");
      m->NAME = m->NAME.empty() ? v : m->NAME + ";" + v;
    } else if (c.self_closing() && id.matches(c)) {
      const std::string v = c.value_of("value");
      int64_t n = 0;
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      if (ec == std::errc() && end == v.data() + v.size() && n >= INT32_MIN && n <= INT32_MAX)
        m->MARKERID = static_cast<int32_t>(n);
    } else if (!c.self_closing() && attributes.matches(c)) {
      children("member", [&](const Tag& a) {
        if (a.self_closing() || !tama.matches(a)) return false;
        std::string q;
        children("member", [&](const Tag& u) {
          if (character.matches(u)) m->COMMENT = u.value_of("value");
          else if (dialog.matches(u)) m->DIALOG = u.value_of("value");
          else if (quality.matches(u)) q = u.value_of("value");
          else if (scene.matches(u)) m->SCENE = u.value_of("value");
          else return false;
          return true;
        });
        m->NAME = m->COMMENT + ";" + q + ";" + m->DIALOG + ";" + m->SCENE;
        return true;
      });
    } else {
      return false;
    }
    return true;
  });
  if (musical) {
    // Ticks: the times through the tempo map, in samples.
    const double from = tempo_.seconds(start_value);
    const double rate = static_cast<double>(SAMPLERATE);
    m->POSITION = whole(std::nearbyint(rate * from), "Start");
    m->LENGTH = whole(std::nearbyint(rate * (tempo_.seconds(start_value + length_value) - from)), "Length");
  } else {
    m->POSITION = whole(std::nearbyint(per_second * start_value), "Start");
    m->LENGTH = whole(std::nearbyint(per_second * length_value), "Length");
  }
  ENTFERNE_ZEICHEN(m->NAME, '"');
  m->NAME.erase(0, m->NAME.find_first_not_of(';') == std::string::npos ? m->NAME.size()
                                                                        : m->NAME.find_first_not_of(';'));
  if (as_scene) {
    if (!sorted_scenes_) sorted_scenes_.emplace(ANF_SCENE_ZEIGER);
    sorted_scenes_->insert(m);
    return;
  }
  if (MARKERANZAHL == 0 || m->POSITION < PROJSTART) PROJSTART = m->POSITION;
  if (m->POSITION + m->LENGTH > PROJENDE) PROJENDE = m->POSITION + m->LENGTH;
  if (IMPORT) {
    if (PREFIX_IMPORT) m->NAME = "IMPORT " + m->NAME;
    m->IMPORTED = 1;
  }
  ++MARKERANZAHL;
  // Built at the first marker over the list as it stands (an import adds
  // to the loaded markers); nothing else of the read changes that list.
  if (!sorted_markers_) sorted_markers_.emplace(ANF_MARK_ZEIGER);
  sorted_markers_->insert(m);
  ui().progress(PROGRESS_PERCENT(static_cast<int64_t>(s_.pos()), static_cast<int64_t>(s_.size())));
  PUMP();
}

}  // namespace nuendo
