// The Nuendo XML writer's track objects: the walk over the selected tracks
// and their clips, the events with fades, clip envelopes and attributes,
// the track device with its busses, and the automation node.
//
// Globals read: ANFANGTRACKZEIGER, ANF_SAVE_ZEIGER, CLIPANZAHL, SAMPLERATE,
// PROJECTLENGTH, CLIPGAINOFFSET, AUTOMATIONGAINOFFSET and the options
// EXPORT_ONLY_USED_FILES, EDIT_CLEAR, SAVE_AUTOMATION_DATA. Globals written:
// XML_ID_COUNTER, EINRUECK, AUTOMATION_PARAMETER, AUTOMATION_PARAMETER_2,
// XML_VOLUMEMAX; the save's automatic fades may add fades to the written
// clips. Envelope points that share a position are written one sample
// apart without moving them in the session, so every save of it gives the
// same bytes.
#include <algorithm>
#include <cctype>
#include <string>

#include "formats/frame/writer_conventions.h"
#include "formats/nuendo/xml_lines.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/type_deklaration.h"
#include "model/ui_port.h"

namespace nuendo {

using namespace model;

namespace {

// ---- events ------------------------------------------------------------------------

// A point of a fade or an envelope: X and Y texts inside an item.
void point(XmlLines& w, std::string_view x, std::string_view y) {
  w.open("<item>");
  w.float_member("X", x);
  w.float_member("Y", y);
  w.close("</item>");
}

// A fade of length L and strength s; crossfade tells whether the
// neighbour on that side overlaps the clip (the equal-power case).
void write_fade(XmlLines& w, bool fade_in, int32_t length, int32_t strength, const std::string& curve,
                bool crossfade) {
  const bool default2 = curve == CURVE_DEFAULT2;
  const bool equal_power = !default2 && strength == 100 && crossfade;
  w.obj(fade_in ? "MFadeIn" : "MFadeOut", fade_in ? "FadeIn" : "FadeOut");
  w.obj(equal_power ? "MEqualPowerInterpolator" : "MFramedSpline", "Curve");
  w.list("Points", "list");
  point(w, "0", fade_in ? "0" : "1");
  if (strength != 0) {
    for (int i = 1; i <= 3; ++i) {
      if (equal_power && i != 2) continue;
      // A fade-in's X is a real quarter of the fade, a fade-out's a whole
      // sample; the fade-out runs the curve backwards.
      const std::string x = fade_in ? FIXED15_PADDED(static_cast<double>(length) * i / 4.0)
                                    : INTEGER_FORM(int64_t{length} * i / 4);
      point(w, x, FIXED15(FADE_Y(fade_in ? i : 4 - i, strength, default2)));
    }
  }
  point(w, INTEGER_FORM(length), fade_in ? "1" : "0");
  w.end_list();
  w.put("<float name=\"XMin\" value=\"0\"/>");
  w.float_member("XMax", int64_t{length});
  w.put("<float name=\"YMin\" value=\"0\"/>");
  w.put("<float name=\"YMax\" value=\"1\"/>");
  w.end_obj();
  w.end_obj();
}

// The clip's gain envelope (positions in samples of its file). Points are
// written while they lie before the end point (the file's length, or its
// largest used source out when the length is not known); each X is at
// least one sample after the one before. Nothing is written when no point
// can be: a clip whose file is not in the save list, or whose first point
// lies beyond the end.
void write_envelope(XmlLines& w, const eventliste& c, const frame::SaveMedia& media) {
  const GAINZEIGER first = c.ENVELOPE;
  const SAVEZEIGER a = media.find(c.DATEIID);
  if (first == nullptr || a == nullptr) return;
  const int64_t end = a->LENGTH != 0 ? a->LENGTH : a->MAXRECOUT();
  const bool extra = first->POSITION != 0;
  if ((extra ? std::max<int64_t>(first->POSITION, 1) : 0) >= end) return;

  w.obj("MLinearInterpolator", "VlCv");
  w.list("Points", "list");
  int64_t previous = 0;
  bool any = false;
  if (extra) {
    // A curve starts at the file's start: the first level from sample 0.
    w.put("<item>");
    w.put("\t<float name=\"X\" value=\"0\"/>");
    w.put("\t<float name=\"Y\" value=\"" + FIXED10(ENVELOPE_FIRST_Y(first->VALUE)) + "\"/>");
    w.put("</item>");
    any = true;
  }
  std::string last_y;
  for (GAINZEIGER g = first; g != nullptr; g = g->NEXT) {
    int64_t x = g->POSITION;
    if (any && x <= previous) x = previous + 1;
    if (x >= end) break;
    last_y = FIXED10(ENVELOPE_Y(g->VALUE));
    point(w, FIXED15(static_cast<double>(x)), last_y);
    previous = x;
    any = true;
  }
  const std::string end_x = FIXED15_PADDED(static_cast<double>(end));
  point(w, end_x, last_y);
  w.end_list();
  w.put("<float name=\"XMin\" value=\"0\"/>");
  w.float_member("XMax", end_x);
  w.put("<float name=\"YMin\" value=\"0\"/>");
  w.put("<float name=\"YMax\" value=\"1\"/>");
  w.end_obj();
}

// The Priority line: the clip's own priority only where it lies over a
// following clip of lower priority that it does not fade into.
int32_t priority(const trackliste& t, const eventliste& c) {
  const EVENTZEIGER n = c.NEXT;
  const int32_t own = c.extra().PRIORITY;
  if (t.TYP == "AUDIO" && n != nullptr && n->PLAYIN < c.PLAYOUT && n->extra().PRIORITY < own && c.FADEOUT == 0)
    return own;
  return 1;
}

void write_event(XmlLines& w, const trackliste& t, eventliste& c, const frame::SaveMedia& media,
                 const std::unordered_map<int64_t, int64_t>& pictures, int64_t& clip_no) {
  const bool video = t.TYP == "VIDEO";
  const bool region = c.TYP == "REGION";
  const char* cls = video ? "MVideoEvent" : region && t.TYP == "AUDIO" ? "MAudioPartEvent" : "MAudioEvent";
  w.obj(cls);
  ++clip_no;
  ui().progress(PROGRESS_PERCENT(clip_no, CLIPANZAHL));
  STATUS("write track " + t.NAME + " write ID: " + std::to_string(clip_no));

  if (region) {
    w.put("<int name=\"Lane\" value=\"0\"/>");
    w.obj("MAudioPart", "Node");
    w.string_member("Name", c.NAME);
    w.domain();
    w.end_obj();
  }
  w.float_fixed("Start", SECONDS(c.PLAYIN), 15, 18);
  // Video events and parts count in seconds, audio events in samples.
  if (video || region)
    w.float_fixed("Length", SECONDS(c.PLAYOUT - c.PLAYIN), 15);
  else
    w.float_member("Length", c.PLAYOUT - c.PLAYIN);
  if (video)
    w.float_fixed("Offset", SECONDS(c.RECIN), 15);
  else if (!region)
    w.float_member("Offset", c.RECIN);
  w.int_member("Priority", priority(t, c));
  w.float_fixed("Volume", EVENT_VOLUME(c.GAIN), 15);
  w.string_member("Description", c.NAME);
  if (video) {
    const auto picture = pictures.find(c.DATEIID);
    w.reference("Node", (picture != pictures.end() ? picture->second : c.DATEIID) + POOL_CLIP_ID_BASE);
  }
  else if (!region)
    w.reference("AudioClip", c.DATEIID + POOL_CLIP_ID_BASE);
  w.int_member("Flags", (c.MUTE == "1" ? 2 : 0) + (c.LOCK == "1" ? 16456 : 0));
  w.put("<int name=\"Inverted\" value=\"0\"/>");

  const bool crossfade_in = c.PREV != nullptr && c.PREV->PLAYOUT > c.PLAYIN;
  const bool overlaps_next = c.NEXT != nullptr && c.NEXT->PLAYIN < c.PLAYOUT;
  if (c.FADEIN != 0) write_fade(w, true, c.FADEIN, c.FADEINSTAERKE, c.FADEINKURVE, crossfade_in);
  if (c.FADEOUT != 0) write_fade(w, false, c.FADEOUT, c.FADEOUTSTAERKE, c.FADEOUTKURVE, overlaps_next);

  if (overlaps_next || c.ENVELOPE != nullptr || region) {
    w.member("Additional Attributes");
    write_envelope(w, c, media);
    if (overlaps_next && c.FADEOUT != 0) {
      // The id the next definition (the overlapping clip's event) takes.
      const int32_t next_id = XML_ID();
      --XML_ID_COUNTER;
      w.reference("CFNt", next_id);
    }
    if (region) w.put("<int name=\"Farb\" value=\"2\"/>");
    w.end_member();
  }
  w.end_obj();
}

// ---- device ------------------------------------------------------------------------

void write_device(XmlLines& w, const trackliste& t, const TrackKind& k) {
  w.obj(k.device_class, "Track Device");
  if (t.TYP == "VIDEO") {
    w.put("<int name=\"Connection Type\" value=\"2\"/>");
    w.end_obj();
    return;
  }
  w.put("<int name=\"Connection Type\" value=\"1\"/>");
  w.string_member("Device Name", "VST Multitrack", false);
  w.int_member("Channel ID", k.channel_id);
  w.member("DeviceAttributes");
  w.member("Name");
  w.string_member("String", t.NAME, false);
  w.end_member();
  w.int_member("Type", k.device_type);
  w.put("<int name=\"InputPhase\" value=\"0\"/>");
  if (t.SOLO == 1) w.put("<int name=\"Solo\" value=\"1\"/>");
  if (t.MUTE == 1) w.put("<int name=\"SoloFlag\" value=\"1\"/>");
  w.member("Panner");
  w.member("PannerType");
  // Every stereo track takes the panner of stereo tracks whatever their
  // output path; the others a mono or a multichannel panner.
  w.int_member("Value", t.FORMAT == "stereo" ? 3 : t.CHANNELINDEX > 1 ? 5 : 4);
  w.put("<int name=\"Min\" value=\"0\"/>");
  w.put("<int name=\"Max\" value=\"11\"/>");
  w.end_member();
  if (t.CHANNELINDEX > 1) {
    w.open("<bin name=\"audioComponent\">");
    w.put(t.PANLISTE2 != nullptr ? AUDIO_COMPONENT_TWO_LANES : AUDIO_COMPONENT_ONE_LANE);
    w.close("</bin>");
  }
  w.end_member();
  w.member("OwnInputBus");
  w.int_member("Bus UID", t.OUTID);
  w.int_member("Bus Type", k.own_bus_type);
  w.arrangement("Input Arrangement", t.FORMAT);
  w.arrangement("Output Arrangement", t.FORMAT);
  w.end_member();
  w.member("InputBusValue");
  w.int_member("Value", t.INPUT);
  w.end_member();
  w.member("OutputBusValue");
  w.int_member("Value", t.OUTPUT);
  w.end_member();
  if (k.recorder_bus) {
    w.member("RecorderBus");
    w.int_member("Bus UID", t.INID);
    w.put("<int name=\"Bus Type\" value=\"20\"/>");
    w.arrangement("Input Arrangement", t.FORMAT);
    w.arrangement("Output Arrangement", t.FORMAT);
    w.end_member();
  }
  w.put("<int name=\"Listen Mode\" value=\"0\"/>");
  w.end_member();
  w.int_member("Flags", t.MUTE == 1 ? 2 : t.SOLO == 1 ? 4 : 0);
  w.end_obj();
}

// ---- automation --------------------------------------------------------------------

// One lane: the automation track event, its list node with the points as
// parameter events, then the lane's device (written by device()) and tag.
template <class Point, class Value, class Device>
void write_lane(XmlLines& w, Point* points, Lane lane, Value value, Device device) {
  w.obj("MAutomationTrackEvent");
  w.put("<float name=\"Start\" value=\"0\"/>");
  w.float_member("Length", PROJECTLENGTH);
  w.obj("MAutoListNode", "Node");
  w.domain();
  if (points != nullptr && SAVE_AUTOMATION_DATA) {
    w.list("Events", "obj");
    // A first record without a value is the list's head, not a point.
    Point* p = points->VALUE.empty() ? points->NEXT : points;
    for (; p != nullptr; p = p->NEXT) {
      w.obj("MParamEvent");
      w.float_fixed("Start", SECONDS(p->POSITION), 15, 18);
      w.float_member("Value", value(*p));
      w.end_obj();
    }
    w.end_list();
  }
  w.end_obj();
  device();
  w.int_member("Tag", LANE_TAG(lane));
  w.end_obj();
}

bool is_stereo(std::string_view format) {
  if (format.size() != 6) return false;
  for (std::size_t i = 0; i < 6; ++i)
    if (std::tolower(static_cast<unsigned char>(format[i])) != "stereo"[i]) return false;
  return true;
}

void write_automation(XmlLines& w, const trackliste& t) {
  w.obj("MAutomationNode", "Automation");
  w.put("<string name=\"Name\" value=\"Automation\" wide=\"true\"/>");
  w.domain();
  w.list("Tracks", "obj");

  const auto volume = [](const gain_liste& g) {
    XML_VOLUMEMAX = true;
    return FIXED10(FADER_VALUE(g.VALUE));
  };
  const auto pan = [](const pan_liste& p) { return FIXED15(PAN_VALUE(p.VALUE)); };
  const auto pan4 = [](const pan_liste& p) { return FIXED15(PAN4_VALUE(p.VALUE)); };
  const auto panner_reference = [&w] { w.reference("Track Device", AUTOMATION_PARAMETER_2); };

  write_lane(w, t.GAINLISTE, Lane::Volume, volume, [&w] {
    AUTOMATION_PARAMETER = w.obj("MAutomationTrack", "Track Device");
    w.put("<int name=\"Connection Type\" value=\"2\"/>");
    w.put("<int name=\"Read\" value=\"1\"/>");
    w.put("<int name=\"Write\" value=\"0\"/>");
    w.end_obj();
  });
  write_lane(w, t.PANLISTE, Lane::Pan, pan, [&w] {
    AUTOMATION_PARAMETER_2 = w.obj("MAutomationTrack", "Track Device");
    w.put("<int name=\"Connection Type\" value=\"7\"/>");
    w.put("<string name=\"Device Name\" value=\"Panner\" wide=\"true\"/>");
    w.put("<int name=\"Read\" value=\"1\"/>");
    w.put("<int name=\"Write\" value=\"0\"/>");
    w.end_obj();
  });
  if (t.PANLISTE2 != nullptr && is_stereo(t.OUTFORMAT) && SAVE_AUTOMATION_DATA)
    write_lane(w, t.PANLISTE2, Lane::Pan2, pan, panner_reference);
  if (t.PANLISTE3 != nullptr && SAVE_AUTOMATION_DATA) write_lane(w, t.PANLISTE3, Lane::Pan3, pan, panner_reference);
  if (t.PANLISTE4 != nullptr && SAVE_AUTOMATION_DATA) write_lane(w, t.PANLISTE4, Lane::Pan4, pan4, panner_reference);
  write_lane(w, t.MUTELISTE, Lane::Mute, [](const mute_liste& m) { return XML_VALUE(m.VALUE); },
             [&w] { w.reference("Track Device", AUTOMATION_PARAMETER); });

  w.end_list();
  w.reference("Track Device", AUTOMATION_PARAMETER);
  w.put("<int name=\"Expanded\" value=\"0\"/>");
  w.end_obj();
}

// ---- tracks ------------------------------------------------------------------------

// Whether a track holds clips, all of them picture clips.
bool only_pictures(const trackliste& t) {
  if (t.CLIPLISTE == nullptr) return false;
  for (EVENTZEIGER c = t.CLIPLISTE; c != nullptr; c = c->NEXT)
    if (c->TYP != "VIDEO") return false;
  return true;
}

// The channel layout a track is written with: its own, or that of the
// widest file one of its written clips plays when that has more channels
// (a list without layouts loads "mono" and "stereo" tracks that play
// stereo and 6-channel files; a clip plays every channel of its file).
std::string written_format(const trackliste& t, const frame::SaveMedia& media) {
  std::size_t widest = ARRANGEMENT(t.FORMAT).size();
  for (EVENTZEIGER c : frame::WRITTEN_CLIPS(&t)) {
    if (c->TYP == "VIDEO" || c->TYP == "REGION") continue;
    const SAVEZEIGER a = media.find(c->DATEIID);
    if (a != nullptr && a->OFFLINE() == 0) widest = std::max<std::size_t>(widest, a->CHANNELS);
  }
  if (widest <= ARRANGEMENT(t.FORMAT).size()) return t.FORMAT;
  static const char* const kLayouts[] = {"mono", "stereo", "LCR", "Quad", "5.0", "5.1", "7.1", "7.1"};
  return kLayouts[std::min<std::size_t>(widest, 8) - 1];
}

void write_track(XmlLines& w, trackliste& t, const frame::SaveMedia& media,
                 const std::unordered_map<int64_t, int64_t>& pictures, int64_t& clip_no) {
  const TrackKind& k = TRACK_KIND(t.TYP);
  w.obj(k.event_class);
  w.put("<int name=\"Flags\" value=\"1\"/>");
  w.put("<float name=\"Start\" value=\"0\"/>");
  w.float_member("Length", WHOLE_SECONDS(PROJECTLENGTH));
  w.obj("MListNode", "Node");
  w.string_member("Name", t.NAME);
  w.domain();
  w.list("Events", "obj");
  for (EVENTZEIGER c : frame::WRITTEN_CLIPS(&t)) {
    write_event(w, t, *c, media, pictures, clip_no);
  }
  w.end_list();
  w.end_obj();

  if (k.always_attributes || k.colour != 0) {
    w.member("Additional Attributes");
    if (k.colour != 0) w.int_member("Farb", k.colour);
    if (t.TYP == "AUDIO" && t.INACTIVE != 0) w.put("<int name=\"tion\" value=\"1\"/>");
    w.end_member();
  }
  write_device(w, t, k);
  w.put("<int name=\"Height\" value=\"40\"/>");
  if (HAS_AUTOMATION(t.TYP)) write_automation(w, t);
  w.end_obj();
}

}  // namespace

void SCHREIBESTEINBERGXMLTRACKS(XmlLines& w, const std::unordered_map<int64_t, int64_t>& pictures) {
  const frame::SaveMedia media;
  // The doubled edits "edit clear" drops left out, the automatic fades
  // given; events over one another are written as they lie.
  const frame::TracksAsWritten as_written(frame::WrittenTrackRules::lists_as_they_stand(), media);
  int32_t track_no = 0;
  int64_t clip_no = 0;
  ChannelTracks channel_tracks;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    // The channel tracks of a multichannel track are written as that one
    // track, which plays their files.
    if (channel_tracks.follows_head(*t)) continue;
    if (!frame::WRITES_TRACK(t)) continue;
    ++track_no;
    STATUS("write track: " + std::to_string(track_no) + " " + t->NAME);
    ui().repaint();
    // A track without a kind (as the lists without track kinds load) that
    // plays multichannel files is an audio track like any other; one that
    // holds nothing but picture clips (a Vegas list's video row) is the
    // archive's video track.
    if (t->TYP.empty() && only_pictures(*t)) {
      trackliste video = *t;
      video.TYP = "VIDEO";
      write_track(w, video, media, pictures, clip_no);
      continue;
    }
    if (t->TYP != "VIDEO" && t->TYP != "MARKER") {
      const std::string format = written_format(*t, media);
      if (format != t->FORMAT) {
        trackliste wide = *t;
        wide.FORMAT = format;
        write_track(w, wide, media, pictures, clip_no);
        continue;
      }
    }
    write_track(w, *t, media, pictures, clip_no);
  }
}

}  // namespace nuendo
