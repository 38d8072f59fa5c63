// The Nuendo XML reader's setup object and track list: rates, bit depth,
// offset and VolumeMax; the tracks with their kinds, channel formats,
// busses, variations, folder tracks, names and time domains.
#include "formats/nuendo/xml_read_internal.h"

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "formats/frame/time_limits.h"
#include "model/konstanten.h"
#include "model/lesen.h"
#include "model/messages.h"
#include "model/numbers.h"
#include "model/ui_port.h"
#include "model/zeile.h"

namespace nuendo {

using namespace model;

namespace {

// ---- tables -----------------------------------------------------------------------

int32_t frame_rate(int64_t code) {
  // Maps the setup's FrameType code to a whole frame rate; several codes share a rate (2 and 12
  // both give 24), and any code not listed gives 0, which read_setup takes as unsupported and
  // replaces with 25.
  switch (code) {
    case 2: case 12: return 24;
    case 3: return 25;
    case 5: case 6: return 30;
    case 14: return 50;
    case 11: case 16: return 60;
    default: return 0;
  }
}

// Only the twelve sample rates listed here pass; any other value makes read_setup force 48000 and
// record the error.
bool accepted_rate(int64_t rate) {
  switch (rate) {
    case 44056: case 44100: case 44144: case 47952: case 48000: case 48048:
    case 88111: case 88200: case 88288: case 95904: case 96000: case 96096:
      return true;
    default:
      return false;
  }
}

// Turns a device Type number into the track kind text; every number not listed becomes "OTHERS".
std::string track_kind(int64_t type) {
  switch (type) {
    case 1: return "AUDIO";
    case 2: return "GROUP";
    case 19: return "VCA";
    case 6: return "FX";
    default: return "OTHERS";
  }
}

// Looks up the digits own_input_bus joined from the input arrangement's items, by exact match:
// items 1, 2 and 3 give "123" and so "LCR". Several keys share a format name.
std::string channel_format(const std::string& items) {
  static const std::pair<const char*, const char*> table[] = {
      {"0", "mono"},           {"12", "stereo"},         {"123", "LCR"},         {"1239", "LCRS"},
      {"1256", "Quad"},        {"12356", "5.0"},         {"123456", "5.1"},      {"123569", "6.0"},
      {"1234569", "6.1"},      {"12561011", "6.0"},      {"124561011", "6.1"},   {"1234561011", "7.1"},
      {"12345678", "7.1"},     {"12345672132", "7.1"},
  };
  for (const auto& [key, format] : table)
    if (items == key) return format;
  // A digit string that is not in the table gives "not".
  return "not";
}

// Stores value in the field of t and of every directly preceding track
// whose field still holds the provisional text.
void set_back(TRACKZEIGER t, std::string trackliste::*field, const std::string& value) {
  if (t == nullptr) return;
  t->*field = value;
  // Walks back only while the field still holds kProvisional and stops at the first track that has
  // its own value. With A set and B, C provisional, a call on D sets D, C and B but leaves A. This
  // lets the device attributes, read once the last variation has become current, reach the track
  // object the variations came from.
  for (TRACKZEIGER p = t->PREV; p != nullptr && p->*field == kProvisional; p = p->PREV) p->*field = value;
}

}  // namespace

// ---- setup -------------------------------------------------------------------------

void XmlReader::read_setup() {
  // Reset first, so a setup without a VolumeMax member leaves it off.
  XML_VOLUMEMAX = false;
  // The setup is read ahead of the track list, which passes over it again:
  // its damage is counted there.
  struct Preview {
    Scanner& s;
    // The destructor turns preview off again, so every early return below leaves the scanner as it
    // found it.
    explicit Preview(Scanner& scanner) : s(scanner) { s.preview(true); }
    ~Preview() { s.preview(false); }
  } preview(s_);
  // The first setup object of the whole document, wherever its attributes
  // stand.
  if (!s_.seek(0)) return;
  // Without a setup object the earlier rate, bit depth, frame rate and offset values stand.
  const std::optional<uint64_t> open = s_.find_opening("class=\"PArrangeSetup\"");
  if (!open || !s_.seek(*open)) return;
  const Tag setup = s_.next();
  // A self-closing setup has no members to read.
  if (setup.self_closing() || setup.element() != "obj") return;
  STATUS("found header...");

  static const Pattern start("<member name=\"Start\"");
  static const Pattern sample_size("<int name=\"SampleSize\"");
  static const Pattern sample_rate("<float name=\"SampleRate\"");
  static const Pattern frame_type("<int name=\"FrameType\"");
  static const Pattern volume_max("<int name=\"VolumeMax\"");
  // Kept until the object ends, so OFFSET uses the SAMPLERATE read here even when Start comes
  // first.
  double start_time = 0;
  children("obj", [&](const Tag& t) {
    if (start.matches(t) && !t.self_closing()) {
      setup_start(start_time);
    } else if (sample_size.matches(t)) {
      const std::string v = t.value_of("value");
      PROJECT_BITRATE = static_cast<int32_t>(STRTOVAL(v));
      // The check looks at the low byte of the value only: 24 passes, while 20 is replaced by 24.
      const uint8_t bits = static_cast<uint8_t>(PROJECT_BITRATE);  // held in one byte
      if (bits != 16 && bits != 24 && bits != 32) {
        ui().status(0, "ERROR !  force Project Bitrate. " + v);
        FEHLER(true, "force Bitrate. " + v + "\r\n");
        PROJECT_BITRATE = 24;
      }
    } else if (sample_rate.matches(t)) {
      const std::string v = t.value_of("value");
      const int64_t rate = STRTOVAL(v);
      if (accepted_rate(rate)) {
        SAMPLERATE = static_cast<int32_t>(rate);
      } else {
        ui().status(0, "ERROR !  force samplerate. " + v);
        FEHLERSAMMELN("force samplerate. " + v);
        SAMPLERATE = 48000;
      }
    } else if (frame_type.matches(t)) {
      const std::string v = t.value_of("value");
      // An unlisted FrameType, such as 7, gives 0 here and is forced to 25 below.
      FRAMERATE = frame_rate(STRTOVAL(v));
      if (FRAMERATE == 0) {
        ui().status(0, "ERROR ! Not supported Framerate. " + v);
        FEHLERSAMMELN("force framerate. " + v);
        FRAMERATE = 25;
      }
    } else if (volume_max.matches(t)) {
      // Only the exact text "1" turns VolumeMax on; any other value turns it off.
      XML_VOLUMEMAX = t.value_of("value") == "1";
    } else {
      return false;
    }
    return true;
  });
  // The offset once the object is read, whatever the order of its members.
  OFFSET = whole(std::nearbyint(SAMPLERATE * start_time / XML_START_TIMEFACTOR), "Start");
}

// The integer form of whole: a value within ±model::kTimeLimit is returned as it is, and any other
// value goes through clamp_time after a single report.
int64_t XmlReader::whole_count(int64_t v, const char* tag) {
  if (v >= -model::kTimeLimit && v <= model::kTimeLimit) return v;
  if (!told_range_) {
    told_range_ = true;
    FEHLERSAMMELN(std::string("Loading: value out of range: ") + tag);
  }
  return model::clamp_time(v);
}

// Turns a real from the file into a sample count. Values inside the limit are truncated toward
// zero (-2.7 gives -2), NaN gives 0, and anything larger clamps to the limit with the sign kept
// (1e30 gives frame::kTimeLimit).
int64_t XmlReader::whole(double v, const char* tag) {
  // Every real from the file becomes a sample count or an integer here: a
  // position stays within the range every reader keeps, so sums of two
  // cannot overflow.
  const double limit = static_cast<double>(frame::kTimeLimit);
  // The cast truncates, so callers that want rounding apply nearbyint or trunc first.
  if (!std::isnan(v) && std::fabs(v) < limit) return static_cast<int64_t>(v);
  // told_range_ is shared with whole_count: only the first out-of-range value of the load is
  // reported, under its own tag name.
  if (!told_range_) {
    told_range_ = true;
    FEHLERSAMMELN(std::string("Loading: value out of range: ") + tag);
  }
  if (std::isnan(v)) return 0;
  return v > 0 ? frame::kTimeLimit : -frame::kTimeLimit;
}

void XmlReader::setup_start(double& start) {
  static const Pattern time("<float name=\"Time\"");
  children("member", [&](const Tag& t) {
    if (!time.matches(t)) return false;
    const double v = LESE_REAL(t.value_of("value"));
    // As in Point::take, a nonzero CODE after LESE_REAL discards the value, and the start falls
    // back to 0. When several Time members appear, the last one wins.
    start = CODE == 0 ? v : 0.0;
    return true;
  });
}

// ---- tracks ------------------------------------------------------------------------

void XmlReader::LOAD_XML_TRACKS(int nesting) {
  static const Pattern track("<list name=\"track\"");
  static const Pattern tracks("<list name=\"Tracks\"");
  static const Pattern audio_clip("<obj class=\"PAudioClip\"");
  static const Pattern video_clip("<obj class=\"PVideoClip\"");
  static const Pattern cluster("<obj class=\"AudioCluster\"");
  static const Pattern fade_in("<obj class=\"MFadeIn\"");
  static const Pattern fade_out("<obj class=\"MFadeOut\"");
  static const Pattern audio_event("<obj class=\"MAudioEvent\"");
  static const Pattern part_event("<obj class=\"MAudioPartEvent\"");
  static const Pattern unnamed("<obj class=\"\"");
  static const Pattern path("<obj class=\"FNPath\"");
  static const Pattern envelope("<obj class=\"MLinearInterpolator\"");
  static const Pattern auto_node("<obj class=\"MAutoListNode\"");
  for (Tag t = s_.next(); !t.empty(); t = s_.next()) {
    if (t.closing()) {
      // Closing tags of other elements are passed over, so inner lists do not end the walk. When
      // this walk was started by folder_track, the closing obj ends the folder's track list.
      if (t.element() == "/tracklist" || t.element() == "/obj") return;
      continue;
    }
    if (!t.self_closing() && (track.matches(t) || tracks.matches(t))) {
      track_list(nesting);
      continue;
    }
    if (!t.self_closing() && (audio_clip.matches(t) || video_clip.matches(t))) {
      int64_t file_id = 0;
      std::string name;
      // Called for what it reads into the pool; the file id and name it returns are not used here.
      LESE_PAUDIOCLIP(t.number_of("ID"), file_id, name, video_clip.matches(t));
      continue;
    }
    if (!t.self_closing() && (fade_in.matches(t) || fade_out.matches(t))) {
      fade_definition(t, fade_in.matches(t));
      continue;
    }
    if (!t.self_closing() && (audio_event.matches(t) || part_event.matches(t))) {
      // Only an event already indexed by its ID is read; top_level_event skips all others.
      top_level_event(t, part_event.matches(t));
      continue;
    }
    if (!t.self_closing() && auto_node.matches(t)) {
      automation_node(t);
      continue;
    }
    if (!t.self_closing() && envelope.matches(t)) {
      // The definition of a clip envelope referenced by its clip.
      const auto clip = curves_.find(t.number_of("ID"));
      // An envelope whose ID no clip referenced is skipped as a whole.
      if (clip == curves_.end()) s_.skip("obj");
      else XML_LESE_ENVELOPE(clip->second);
      continue;
    }
    if (!t.self_closing() && cluster.matches(t)) {
      LESE_AUDIOCLUSTER(nullptr, true, true);
      continue;
    }
    if (!t.self_closing() && (unnamed.matches(t) || path.matches(t))) {
      LESE_FNPATH(t.number_of("ID"), 0);
      continue;
    }
    pass_over(t);
  }
}

// Audio and device track events both go to track_object. Self-closing children are consumed
// without being read.
void XmlReader::track_list(int nesting) {
  static const Pattern audio("<obj class=\"MAudioTrackEvent\"");
  static const Pattern device_track("<obj class=\"MDeviceTrackEvent\"");
  static const Pattern marker("<obj class=\"MMarkerTrackEvent\"");
  static const Pattern folder("<obj class=\"MFolderTrack\"");
  static const Pattern video("<obj class=\"MVideoTrackEvent\"");
  children("list", [&](const Tag& t) {
    if (t.self_closing()) return true;
    if (audio.matches(t) || device_track.matches(t)) track_object();
    else if (marker.matches(t)) marker_track();
    else if (folder.matches(t)) folder_track(nesting);
    else if (video.matches(t)) video_track();
    else return false;
    return true;
  });
}

TRACKZEIGER XmlReader::new_track(const std::string& kind, const std::string& format) {
  ++TRACKANZAHL;
  TRACKZEIGER t = nullptr;
  APPENDTRACK(ANFANGTRACKZEIGER, t);
  // TRACKANZAHL is raised first, so numbering starts at 1.
  t->INDEX = t->POSITION = TRACKANZAHL;
  t->TYP = kind;
  t->FORMAT = format;
  return t;
}

void XmlReader::track_object() {
  static const Pattern node("<obj class=\"MListNode\"");
  static const Pattern attributes("<member name=\"Additional Attributes\"");
  static const Pattern tion("<int name=\"tion\" value=\"1\"");
  static const Pattern collection("<obj class=\"MTrackVariationCollection\"");
  static const Pattern automation("<obj class=\"MAutomationNode");
  static const Pattern audio_device("<obj class=\"MAudioTrack\"");
  static const Pattern device_pattern("<obj class=\"MTrack\"");
  // Kind and format start provisional and are filled in by set_back from the device attributes.
  // current may move on to a variation track.
  TRACKZEIGER current = new_track(kProvisional, kProvisional);
  children("obj", [&](const Tag& t) {
    if (t.self_closing()) return true;
    if (node.matches(t)) {
      TRACK_LESEN_NUENDOXML(current);
    } else if (attributes.matches(t)) {
      children("member", [&](const Tag& c) {
        // Mutes and deactivates the track.
        if (tion.matches(c) && c.self_closing()) {
          current->MUTE = 1;
          current->INACTIVE = 1;
          return true;
        }
        if (collection.matches(c) && !c.self_closing()) {
          variations(current);
          return true;
        }
        return false;
      });
    } else if (automation.matches(t)) {
      AUTOMATION_LESEN_NUENDOXML();
    } else if (audio_device.matches(t) || device_pattern.matches(t)) {
      device(current);
    } else {
      return false;
    }
    return true;
  });
}

// current is taken by reference: each variation read replaces it, so later members of the track
// object act on the last variation.
void XmlReader::variations(TRACKZEIGER& current) {
  static const Pattern list("<list name=\"obj\" type=\"obj\"");
  static const Pattern variation_pattern("<obj class=\"MTrackVariation\" ID=");
  children("obj", [&](const Tag& t) {
    if (!list.matches(t) || t.self_closing()) return false;
    children("list", [&](const Tag& item) {
      if (!variation_pattern.matches(item) || item.self_closing()) return false;
      variation(current);
      return true;
    });
    return true;
  });
}

// TRACKVERSIONNAME is shared reader state. A variation's name counts only if it comes before its
// dataNode; otherwise the variation takes the name read before. For example, name "B" on track
// "Vox" gives "Vox B TrackVersion".
void XmlReader::variation(TRACKZEIGER& current) {
  static const Pattern name("<string name=\"name\" value=");
  static const Pattern data_node("<obj class=\"MListNode\" name=\"dataNode\"");
  children("obj", [&](const Tag& t) {
    if (name.matches(t) && t.self_closing()) {
      TRACKVERSIONNAME = t.value_of("value");
      ENTFERNE_ZEICHEN(TRACKVERSIONNAME, '"');
      return true;
    }
    if (!data_node.matches(t) || t.self_closing()) return false;
    // Each variation becomes a track of its own, muted and inactive.
    TRACKZEIGER v = new_track(kProvisional, kProvisional);
    v->MUTE = 1;
    v->INACTIVE = 1;
    TRACK_LESEN_NUENDOXML(v);
    v->NAME = v->NAME + " " + TRACKVERSIONNAME + " TrackVersion";
    current = v;
    return true;
  });
}

void XmlReader::device(TRACKZEIGER t) {
  static const Pattern flags("<int name=\"Flags\"");
  static const Pattern attributes("<member name=\"DeviceAttributes\"");
  children("obj", [&](const Tag& c) {
    if (flags.matches(c)) {
      // Only a Flags value of exactly 2 mutes the track here; this is a whole-value test, unlike
      // the bit tests on event flags.
      if (c.number_of("value") == 2) t->MUTE = 1;
      return true;
    }
    if (attributes.matches(c) && !c.self_closing()) {
      device_attributes(t);
      return true;
    }
    return false;
  });
}

void XmlReader::device_attributes(TRACKZEIGER t) {
  static const Pattern type("<int name=\"Type\"");
  static const Pattern own("<member name=\"OwnInputBus\"");
  static const Pattern recorder("<member name=\"RecorderBus\"");
  static const Pattern input("<member name=\"InputBusValue\"");
  static const Pattern output("<member name=\"OutputBusValue\"");
  children("member", [&](const Tag& c) {
    // The kind is written back over the provisional tracks before this one as well.
    if (type.matches(c) && c.self_closing()) set_back(t, &trackliste::TYP, track_kind(c.number_of("value")));
    else if (c.self_closing()) return true;
    else if (own.matches(c)) own_input_bus(t);
    else if (recorder.matches(c)) recorder_bus(t);
    else if (input.matches(c)) bus_value(t->INPUT);
    else if (output.matches(c)) bus_value(t->OUTPUT);
    else return false;
    return true;
  });
}

// The bus UID goes into OUTID. The arrangement's item values are joined as decimal digits and
// looked up with channel_format.
void XmlReader::own_input_bus(TRACKZEIGER t) {
  static const Pattern uid("<int name=\"Bus UID\" value=\"");
  static const Pattern arrangement("<member name=\"Input Arrangement\"");
  static const Pattern item("<item value=");
  children("member", [&](const Tag& c) {
    if (uid.matches(c)) {
      t->OUTID = static_cast<int32_t>(c.number_of("value"));
      return true;
    }
    if (!arrangement.matches(c) || c.self_closing()) return false;
    std::string items;
    children("member", [&](const Tag& i) {
      if (item.matches(i) && i.self_closing()) items += std::to_string(i.number_of("value"));
      else if (i.element() == "list") return true;  // the list's own tags
      else return false;
      return true;
    });
    // The format reaches back over provisional tracks the same way the kind does.
    set_back(t, &trackliste::FORMAT, channel_format(items));
    return true;
  });
}

void XmlReader::recorder_bus(TRACKZEIGER t) {
  static const Pattern uid("<int name=\"Bus UID\" value=\"");
  children("member", [&](const Tag& c) {
    if (!uid.matches(c)) return false;
    // The recorder bus UID goes into INID.
    t->INID = static_cast<int32_t>(c.number_of("value"));
    return true;
  });
}

void XmlReader::bus_value(int32_t& field) {
  static const Pattern value("<int name=\"Value\"");
  bool first = true;
  children("member", [&](const Tag& c) {
    // Only the first child is looked at; a Value member appearing later is not taken.
    if (first && value.matches(c)) field = static_cast<int32_t>(c.number_of("value"));
    first = false;
    return c.self_closing();
  });
}

// No track is created for a marker track.
void XmlReader::marker_track() {
  static const Pattern node("<obj class=\"MListNode\"");
  children("obj", [&](const Tag& t) {
    if (!node.matches(t) || t.self_closing()) return false;
    // Marker tracks are read as markers only: a save writes the markers as
    // marker tracks again, so a track of their own would come back twice.
    MARKER_LESEN_NUENDOXML();
    return true;
  });
}

void XmlReader::folder_track(int nesting) {
  static const Pattern list("<obj class=\"MTrackList\"");
  children("obj", [&](const Tag& t) {
    if (!list.matches(t) || t.self_closing()) return false;
    // Stops the recursion before kMaxNesting levels, so a deeply nested file cannot exhaust the
    // stack. The folder's list is then not read.
    if (nesting + 1 >= kMaxNesting) {
      nesting_too_deep();
      return false;
    }
    LOAD_XML_TRACKS(nesting + 1);
    return true;
  });
}

void XmlReader::video_track() {
  static const Pattern node("<obj class=\"MListNode\"");
  // Kind and format are set at once and are never provisional, so a later set_back walking
  // backward stops at this track.
  TRACKZEIGER t = new_track("VIDEO", "");
  children("obj", [&](const Tag& c) {
    if (!node.matches(c) || c.self_closing()) return false;
    TRACK_LESEN_NUENDOXML(t);
    return true;
  });
}

void XmlReader::nesting_too_deep() {
  // Reported only once per load. The flag is shared with the depth guard on nested events.
  if (told_nesting_) return;
  told_nesting_ = true;
  FEHLERSAMMELN("Loading: nesting too deep");
}

void XmlReader::TRACK_LESEN_NUENDOXML(TRACKZEIGER t) {
  static const Pattern name("<string name=\"Name\"");
  static const Pattern domain_member("<member name=\"Domain\"");
  static const Pattern events("<list name=\"Events\"");
  children("obj", [&](const Tag& c) {
    if (name.matches(c) && c.self_closing()) {
      t->NAME = c.value_of("value");
      ui().status(0, "load track: " + t->NAME);
      ENTFERNE_ZEICHEN(t->NAME, '"');
      ui().log_line(t->NAME + ":");
      return true;
    }
    if (domain_member.matches(c) && !c.self_closing()) {
      // Musical time: start times count in 960ths from here to the end of
      // the load. The document's tempo track is defined in the Domain of
      // the first track that names it.
      if (domain()) XML_START_TIMEFACTOR = 960;
      return true;
    }
    if (events.matches(c) && !c.self_closing()) {
      // events_track_ is saved and restored around the read. cleared() groups dropped clips by
      // this track, so a nested read does not mix up the outer track's count.
      TRACKZEIGER outer = events_track_;
      events_track_ = t;
      // The events are linked into this track's CLIPLISTE chain.
      LESE_EDITS_NUENDOXML(t->CLIPLISTE, false);
      events_track_ = outer;
      return true;
    }
    return false;
  });
}

}  // namespace nuendo
