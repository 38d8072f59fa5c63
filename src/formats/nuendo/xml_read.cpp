// The Nuendo XML reader's frame: the document's head, the setup object and
// the track list with its tracks, read tag by tag out of one buffer. Tags
// are recognised by element and attributes wherever these stand, values
// decoded from their entities.
//
// Globals written: SAMPLERATE, FRAMERATE, PROJECT_BITRATE, OFFSET,
// DESTINATION_OFFSET, XML_VOLUMEMAX, XML_START_TIMEFACTOR, TRACKVERSIONNAME,
// TRACKANZAHL, SELECTED_TRACKS, ANFANGTRACKZEIGER, CODE and the message
// list; CMX_SOURCETC_IS_BWFTC is cleared for the post-load checks only.
#include "formats/nuendo/xml_read.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>
#include <string>
#include <unordered_map>

#include "formats/edl/time_limits.h"
#include "formats/nuendo/xml_scan.h"
#include "model/byte_source.h"
#include "model/konstanten.h"
#include "model/lesen.h"
#include "model/listen.h"
#include "model/messages.h"
#include "model/numbers.h"
#include "model/pruefen.h"
#include "model/registry.h"
#include "model/path_parts.h"
#include "model/timecode.h"
#include "model/arena.h"
#include "model/ui_port.h"
#include "model/zeile.h"

namespace nuendo {

using namespace model;

namespace {

// Folder tracks in folder tracks end here: a hostile file must not take
// the stack.
constexpr int kMaxNesting = 1000;

// The text a kind or format holds until the device attributes give it.
constexpr const char* kProvisional = "MTrackVariation";

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes), src_(bytes), s_(src_) {}
  bool run();

 private:
  void read_setup();
  void setup_start(double& start);
  void LOAD_XML_TRACKS(int nesting);
  void track_list(int nesting);
  void track_object();
  void marker_track();
  void folder_track(int nesting);
  void video_track();
  void variations(TRACKZEIGER& current);
  void variation(TRACKZEIGER& current);
  void device(TRACKZEIGER t);
  void device_attributes(TRACKZEIGER t);
  void own_input_bus(TRACKZEIGER t);
  void recorder_bus(TRACKZEIGER t);
  void bus_value(int32_t& field);
  void TRACK_LESEN_NUENDOXML(TRACKZEIGER t);
  TRACKZEIGER new_track(const std::string& kind, const std::string& format);
  void nesting_too_deep();
  // The clip pool and its media files.
  void LESE_FNPATH(int64_t file_id, int64_t second_id);
  void LESE_PAUDIOCLIP(int64_t clip_id, int64_t& file_id, std::string& name);
  void LESE_AUDIOCLUSTER(XMLCLIPZEIGER clip, bool segments, bool own_record);
  void audio_file(int64_t file_id);
  void segments(XMLCLIPZEIGER clip);
  AUDIOZEIGER new_cluster_file(int64_t file_id, int64_t path_id);
  XMLCLIPZEIGER new_pool_clip(int64_t clip_id);
  // Events, fades and gains.
  enum class Units { Samples, Seconds };
  void LESE_EDITS_NUENDOXML(EVENTZEIGER& head, bool in_part);
  void NEUESXMLEVENT(int64_t id, EVENTZEIGER& head, const Tag& tag, Units units);
  void XML_EVENT_DATENLESEN(EVENTZEIGER e, Units units, bool is_new);
  void audio_part(EVENTZEIGER e, const Tag& t, Units& units);
  void additional_attributes(EVENTZEIGER e, bool is_new);
  void XML_LESE_ENVELOPE(EVENTZEIGER e);
  void XML_LESE_ENVELOPE_N14(EVENTZEIGER e);
  void add_point(EVENTZEIGER e, double x, double factor);
  void link(EVENTZEIGER& head, EVENTZEIGER c);
  void forget(EVENTZEIGER first, EVENTZEIGER last);
  void top_level_event(const Tag& t, bool part);
  void fade(EVENTZEIGER e, bool in, bool definition = false);
  void index_fades(EVENTZEIGER e);
  // Automation and markers.
  void AUTOMATION_LESEN_NUENDOXML();
  void LESE_AUTOMATION_NUENDOXML(TRACKZEIGER t);
  void XML_READAUTOMATIONNODEEVENTLIST(TRACKZEIGER t);
  void automation_node(const Tag& t);
  void drop_placeholders();
  void MARKER_LESEN_NUENDOXML(TRACKZEIGER track);
  void marker(TRACKZEIGER track, bool is_range);
  void fade_definition(const Tag& t, bool in);
  int64_t whole(double v, const char* tag);
  // Reads children of the element just opened until its closing tag
  // ("</" + element + ">"), handing each other tag to each_child; a child
  // each_child leaves alone (returns false) is skipped.
  template <class F>
  void children(std::string_view element, F each_child);

  std::string_view bytes_;
  MemorySource src_;
  Scanner s_;
  bool told_nesting_ = false;
  // The cluster file records by NUENDOFILEID, the first of an id kept (the
  // record a walk of the list would find first).
  std::unordered_map<int64_t, AUDIOZEIGER> cluster_files_;
  AUDIOZEIGER last_cluster_file_ = nullptr;
  XMLCLIPZEIGER last_pool_clip_ = nullptr;
  // The linked clips by EVENTID over all tracks, the first of an id kept.
  std::unordered_map<int64_t, EVENTZEIGER> events_;
  // The pool records by CLIPID, the first of an id kept.
  std::unordered_map<int64_t, XMLCLIPZEIGER> pool_clips_;
  // The linked clips by FADEINID and FADEOUTID, the first of an id kept.
  std::unordered_map<int64_t, EVENTZEIGER> fade_ins_, fade_outs_;
  // The clips by CURVEID (their envelope's definition may come later).
  std::unordered_map<int64_t, EVENTZEIGER> curves_;
  // Events read within events (parts, nested events) at this moment.
  int event_depth_ = 0;
  bool told_range_ = false;
  // The markers' sorted insert, for the whole read.
  std::optional<MarkerSortedInsert> sorted_markers_;
};

// ---- tables -----------------------------------------------------------------------

int32_t frame_rate(int64_t code) {
  switch (code) {
    case 2: case 12: return 24;
    case 3: return 25;
    case 5: case 6: return 30;
    case 14: return 50;
    case 11: case 16: return 60;
    default: return 0;
  }
}

bool accepted_rate(int64_t rate) {
  switch (rate) {
    case 44056: case 44100: case 44144: case 47952: case 48000: case 48048:
    case 88111: case 88200: case 88288: case 95904: case 96000: case 96096:
      return true;
    default:
      return false;
  }
}

std::string track_kind(int64_t type) {
  switch (type) {
    case 1: return "AUDIO";
    case 2: return "GROUP";
    case 19: return "VCA";
    case 6: return "FX";
    default: return "OTHERS";
  }
}

std::string channel_format(const std::string& items) {
  static const std::pair<const char*, const char*> table[] = {
      {"0", "mono"},           {"12", "stereo"},         {"123", "LCR"},         {"1239", "LCRS"},
      {"1256", "Quad"},        {"12356", "5.0"},         {"123456", "5.1"},      {"123569", "6.0"},
      {"1234569", "6.1"},      {"12561011", "6.0"},      {"124561011", "6.1"},   {"1234561011", "7.1"},
      {"12345678", "7.1"},     {"12345672132", "7.1"},
  };
  for (const auto& [key, format] : table)
    if (items == key) return format;
  return "not";
}

// The media kind a path object's DosType gives ("" leaves it to the file
// extension). Compared exactly: "WAV" is no kind.
std::string dos_kind(const std::string& dos) {
  static const char* const audio[] = {"wav", "aif", "bwf", "mxf"};
  static const char* const video[] = {"avi", "mp4", "mpg", "mov", "mxv"};
  for (const char* a : audio)
    if (dos == a) return "AUDIO";
  for (const char* v : video)
    if (dos == v) return "VIDEO";
  return "";
}

// A linear factor as a level in dB, in hundredths ("-6.02" for 0.5): no
// factor gives -160.00, a negative one counts by its size.
double gain_db(double v) {
  if (std::isnan(v) || v == 0) v = 0.00000001;
  v = std::fabs(v);
  if (std::isinf(v)) return v;
  const double db = 20 * std::log(v) * 0.4342944819;
  return std::nearbyint(db * 100) / 100;
}

// A level or percent with two decimals and no leading blanks.
std::string hundredths(double v) {
  v = std::nearbyint(v * 100) / 100;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%10.2f", v);
  std::string out = buf;
  const std::size_t first = out.find_first_not_of(' ');
  return first == std::string::npos ? out : out.substr(first);
}

std::string gain_text(double v) { return hundredths(gain_db(v)); }

// Stores value in the field of t and of every directly preceding track
// whose field still holds the provisional text.
void set_back(TRACKZEIGER t, std::string trackliste::*field, const std::string& value) {
  if (t == nullptr) return;
  t->*field = value;
  for (TRACKZEIGER p = t->PREV; p != nullptr && p->*field == kProvisional; p = p->PREV) p->*field = value;
}

}  // namespace

// ---- frame -------------------------------------------------------------------------

template <class F>
void Reader::children(std::string_view element, F each_child) {
  const std::string close = "/" + std::string(element);
  for (Tag t = s_.next(); !t.empty(); t = s_.next()) {
    if (t.closing()) {
      if (t.element() == close) return;
      continue;
    }
    if (!each_child(t)) s_.skip_unless_self_closing(t);
  }
}

bool Reader::run() {
  // The tags up to the track list's root (any root beginning so).
  Tag t = s_.next();
  while (!t.empty() && t.element().substr(0, 9) != "tracklist") t = s_.next();
  if (t.empty()) {
    FEHLER(true, "force line content! ");
    return false;
  }
  const uint64_t after_root = s_.pos();
  // The clip numbering is this load's own (no earlier load's count goes on
  // into the events a first event brings).
  EVENTINDEX = 0;
  STATUS("searching for header...");
  read_setup();
  DESTINATION_OFFSET = OFFSET;
  s_.seek(after_root);
  LOAD_XML_TRACKS(0);
  drop_placeholders();

  // The post-load checks, without the CMX option that a CMX load leaves
  // behind (it belongs to the user's settings, not to this load).
  {
    const bool bwftc = CMX_SOURCETC_IS_BWFTC;
    struct Restore {
      bool value;
      ~Restore() { CMX_SOURCETC_IS_BWFTC = value; }
    } restore{bwftc};
    CMX_SOURCETC_IS_BWFTC = false;
    CHECK_EVENTS();
  }
  SORTIERE_EVENTS();
  XML_CHECK_EVENTS();
  SELECTED_TRACKS = TRACKANZAHL;
  return true;
}

// ---- setup -------------------------------------------------------------------------

void Reader::read_setup() {
  XML_VOLUMEMAX = false;
  // The first setup object of the whole document, wherever its attributes
  // stand.
  const std::size_t at = bytes_.find("class=\"PArrangeSetup\"");
  if (at == std::string_view::npos) return;
  const std::size_t open = bytes_.rfind('<', at);
  if (open == std::string_view::npos || !s_.seek(open)) return;
  const Tag setup = s_.next();
  if (setup.self_closing() || setup.element() != "obj") return;
  STATUS("found header...");

  static const Pattern start("<member name=\"Start\"");
  static const Pattern sample_size("<int name=\"SampleSize\"");
  static const Pattern sample_rate("<float name=\"SampleRate\"");
  static const Pattern frame_type("<int name=\"FrameType\"");
  static const Pattern volume_max("<int name=\"VolumeMax\"");
  double start_time = 0;
  children("obj", [&](const Tag& t) {
    if (start.matches(t) && !t.self_closing()) {
      setup_start(start_time);
    } else if (sample_size.matches(t)) {
      const std::string v = t.value_of("value");
      PROJECT_BITRATE = static_cast<int32_t>(STRTOVAL(v));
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
      FRAMERATE = frame_rate(STRTOVAL(v));
      if (FRAMERATE == 0) {
        ui().status(0, "ERROR ! Not supported Framerate. " + v);
        FEHLERSAMMELN("force framerate. " + v);
        FRAMERATE = 25;
      }
    } else if (volume_max.matches(t)) {
      XML_VOLUMEMAX = t.value_of("value") == "1";
    } else {
      return false;
    }
    return true;
  });
  // The offset once the object is read, whatever the order of its members.
  OFFSET = whole(std::nearbyint(SAMPLERATE * start_time / XML_START_TIMEFACTOR), "Start");
}

int64_t Reader::whole(double v, const char* tag) {
  // Every real from the file becomes a sample count or an integer here: a
  // position stays within the range every reader keeps, so sums of two
  // cannot overflow.
  const double limit = static_cast<double>(edl::kTimeLimit);
  if (!std::isnan(v) && std::fabs(v) < limit) return static_cast<int64_t>(v);
  if (!told_range_) {
    told_range_ = true;
    FEHLERSAMMELN(std::string("Loading: value out of range: ") + tag);
  }
  if (std::isnan(v)) return 0;
  return v > 0 ? edl::kTimeLimit : -edl::kTimeLimit;
}

void Reader::setup_start(double& start) {
  static const Pattern time("<float name=\"Time\"");
  children("member", [&](const Tag& t) {
    if (!time.matches(t)) return false;
    const double v = LESE_REAL(t.value_of("value"));
    start = CODE == 0 ? v : 0.0;
    return true;
  });
}

// ---- tracks ------------------------------------------------------------------------

void Reader::LOAD_XML_TRACKS(int nesting) {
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
      LESE_PAUDIOCLIP(t.number_of("ID"), file_id, name);
      continue;
    }
    if (!t.self_closing() && (fade_in.matches(t) || fade_out.matches(t))) {
      fade_definition(t, fade_in.matches(t));
      continue;
    }
    if (!t.self_closing() && (audio_event.matches(t) || part_event.matches(t))) {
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
    s_.skip_unless_self_closing(t);
  }
}

void Reader::track_list(int nesting) {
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

TRACKZEIGER Reader::new_track(const std::string& kind, const std::string& format) {
  ++TRACKANZAHL;
  TRACKZEIGER t = nullptr;
  APPENDTRACK(ANFANGTRACKZEIGER, t);
  t->INDEX = t->POSITION = TRACKANZAHL;
  t->TYP = kind;
  t->FORMAT = format;
  return t;
}

void Reader::track_object() {
  static const Pattern node("<obj class=\"MListNode\"");
  static const Pattern attributes("<member name=\"Additional Attributes\"");
  static const Pattern tion("<int name=\"tion\" value=\"1\"");
  static const Pattern collection("<obj class=\"MTrackVariationCollection\"");
  static const Pattern automation("<obj class=\"MAutomationNode");
  static const Pattern audio_device("<obj class=\"MAudioTrack\"");
  static const Pattern device_pattern("<obj class=\"MTrack\"");
  TRACKZEIGER current = new_track(kProvisional, kProvisional);
  children("obj", [&](const Tag& t) {
    if (t.self_closing()) return true;
    if (node.matches(t)) {
      TRACK_LESEN_NUENDOXML(current);
    } else if (attributes.matches(t)) {
      children("member", [&](const Tag& c) {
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

void Reader::variations(TRACKZEIGER& current) {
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

void Reader::variation(TRACKZEIGER& current) {
  static const Pattern name("<string name=\"name\" value=");
  static const Pattern data_node("<obj class=\"MListNode\" name=\"dataNode\"");
  children("obj", [&](const Tag& t) {
    if (name.matches(t) && t.self_closing()) {
      TRACKVERSIONNAME = t.value_of("value");
      ENTFERNE_ZEICHEN(TRACKVERSIONNAME, '"');
      return true;
    }
    if (!data_node.matches(t) || t.self_closing()) return false;
    TRACKZEIGER v = new_track(kProvisional, kProvisional);
    v->MUTE = 1;
    v->INACTIVE = 1;
    TRACK_LESEN_NUENDOXML(v);
    v->NAME = v->NAME + " " + TRACKVERSIONNAME + " TrackVersion";
    current = v;
    return true;
  });
}

void Reader::device(TRACKZEIGER t) {
  static const Pattern flags("<int name=\"Flags\"");
  static const Pattern attributes("<member name=\"DeviceAttributes\"");
  children("obj", [&](const Tag& c) {
    if (flags.matches(c)) {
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

void Reader::device_attributes(TRACKZEIGER t) {
  static const Pattern type("<int name=\"Type\"");
  static const Pattern own("<member name=\"OwnInputBus\"");
  static const Pattern recorder("<member name=\"RecorderBus\"");
  static const Pattern input("<member name=\"InputBusValue\"");
  static const Pattern output("<member name=\"OutputBusValue\"");
  children("member", [&](const Tag& c) {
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

void Reader::own_input_bus(TRACKZEIGER t) {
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
    set_back(t, &trackliste::FORMAT, channel_format(items));
    return true;
  });
}

void Reader::recorder_bus(TRACKZEIGER t) {
  static const Pattern uid("<int name=\"Bus UID\" value=\"");
  children("member", [&](const Tag& c) {
    if (!uid.matches(c)) return false;
    t->INID = static_cast<int32_t>(c.number_of("value"));
    return true;
  });
}

void Reader::bus_value(int32_t& field) {
  static const Pattern value("<int name=\"Value\"");
  bool first = true;
  children("member", [&](const Tag& c) {
    if (first && value.matches(c)) field = static_cast<int32_t>(c.number_of("value"));
    first = false;
    return c.self_closing();
  });
}

void Reader::marker_track() {
  static const Pattern node("<obj class=\"MListNode\"");
  children("obj", [&](const Tag& t) {
    if (!node.matches(t) || t.self_closing()) return false;
    MARKER_LESEN_NUENDOXML(new_track("MARKER", "mono"));
    return true;
  });
}

void Reader::folder_track(int nesting) {
  static const Pattern list("<obj class=\"MTrackList\"");
  children("obj", [&](const Tag& t) {
    if (!list.matches(t) || t.self_closing()) return false;
    if (nesting + 1 >= kMaxNesting) {
      nesting_too_deep();
      return false;
    }
    LOAD_XML_TRACKS(nesting + 1);
    return true;
  });
}

void Reader::video_track() {
  static const Pattern node("<obj class=\"MListNode\"");
  TRACKZEIGER t = new_track("VIDEO", "");
  children("obj", [&](const Tag& c) {
    if (!node.matches(c) || c.self_closing()) return false;
    TRACK_LESEN_NUENDOXML(t);
    return true;
  });
}

void Reader::nesting_too_deep() {
  if (told_nesting_) return;
  told_nesting_ = true;
  FEHLERSAMMELN("Loading: nesting too deep");
}

void Reader::TRACK_LESEN_NUENDOXML(TRACKZEIGER t) {
  static const Pattern name("<string name=\"Name\"");
  static const Pattern domain("<member name=\"Domain\"");
  static const Pattern musical("<int name=\"Type\" value=\"0\"");
  static const Pattern events("<list name=\"Events\"");
  children("obj", [&](const Tag& c) {
    if (name.matches(c) && c.self_closing()) {
      t->NAME = c.value_of("value");
      ui().status(0, "load track: " + t->NAME);
      ENTFERNE_ZEICHEN(t->NAME, '"');
      ui().log_line(t->NAME + ":");
      return true;
    }
    if (domain.matches(c) && !c.self_closing()) {
      // Musical time: start times count in 960ths from here to the end of
      // the load.
      const Tag first = s_.next();
      if (musical.matches(first) && first.self_closing())
        XML_START_TIMEFACTOR = 960;
      if (first.closing()) return true;
      s_.skip_unless_self_closing(first);
      s_.skip("member");
      return true;
    }
    if (events.matches(c) && !c.self_closing()) {
      LESE_EDITS_NUENDOXML(t->CLIPLISTE, false);
      return true;
    }
    return false;
  });
}


// ---- clip pool and media files ------------------------------------------------------

XMLCLIPZEIGER Reader::new_pool_clip(int64_t clip_id) {
  XMLCLIPZEIGER c = SESSION_ARENA().make<xmlclipliste>();
  c->CLIPID = clip_id;
  if (last_pool_clip_ == nullptr) {
    // The pool may already hold records (a caller's list): append at its tail.
    last_pool_clip_ = ANFANG_XMLPAUDIOCLIPZEIGER;
    while (last_pool_clip_ != nullptr && last_pool_clip_->NEXT != nullptr) last_pool_clip_ = last_pool_clip_->NEXT;
  }
  if (last_pool_clip_ == nullptr) ANFANG_XMLPAUDIOCLIPZEIGER = c;
  else last_pool_clip_->NEXT = c;
  last_pool_clip_ = c;
  pool_clips_.emplace(clip_id, c);
  return c;
}

AUDIOZEIGER Reader::new_cluster_file(int64_t file_id, int64_t path_id) {
  AUDIOZEIGER a = nullptr;
  APPENDAUDIOFILE(ANFANGAUDIOFILEZEIGER, a);
  a->set_extra().NUENDOFILEID = file_id;
  a->set_extra().NUENDOPATHID = path_id;
  cluster_files_.emplace(file_id, a);
  last_cluster_file_ = a;
  return a;
}

void Reader::LESE_FNPATH(int64_t file_id, int64_t second_id) {
  static const Pattern name_p("<string name=\"Name\"");
  static const Pattern path_p("<string name=\"Path\"");
  static const Pattern file_type("<member name=\"FileType\"");
  static const Pattern dos_type("<string name=\"DosType\"");
  std::string name, path, kind;
  bool have_name = false, have_path = false;
  children("obj", [&](const Tag& t) {
    if (name_p.matches(t)) {
      name = t.value_of("value");
      have_name = true;
    } else if (path_p.matches(t)) {
      path = t.value_of("value");
      if (path.empty()) path = "_/";
      have_path = true;
    } else if (file_type.matches(t) && !t.self_closing()) {
      children("member", [&](const Tag& c) {
        if (!dos_type.matches(c)) return false;
        kind = dos_kind(c.value_of("value"));
        return true;
      });
    } else {
      return false;
    }
    if (have_name && have_path) {
      // The Path value carries its trailing separator.
      path += name;
      ui().status(0, "loading file: " + name);
      name.clear();
      have_name = false;
    }
    return true;
  });
  if (have_name && !have_path) path = name;  // a path object without a path
  CODE = 0;
  int64_t id = file_id;
  uint8_t multichannel = 0;
  AUDIODATEI_NEU(ANFANG_DATEI_ZEIGER, path, id, multichannel, 0, "", kind, second_id);
}

void Reader::LESE_PAUDIOCLIP(int64_t clip_id, int64_t& file_id, std::string& name) {
  static const Pattern path_object("<obj class=\"FNPath\"");
  static const Pattern path_ref("<obj name=\"Path\"");
  static const Pattern attributes("<member name=\"Additional Attributes\"");
  static const Pattern warpscale("<obj name=\"Warpscale\"");
  static const Pattern history("<list name=\"Edit History");
  static const Pattern process("<obj class=\"PAudioProcessCommand\"");
  static const Pattern cluster("<obj class=\"AudioCluster\"");
  static const Pattern video_file("<obj class=\"VideoFile\"");
  static const Pattern name_p("<string name=\"Name\"");
  static const Pattern events("<list name=\"Events\"");
  XMLCLIPZEIGER clip = new_pool_clip(clip_id);
  children("obj", [&](const Tag& t) {
    const bool content = !t.self_closing();
    if (content && path_object.matches(t)) {
      clip->DATEIID = file_id = t.number_of("ID");
      LESE_FNPATH(file_id, 0);
    } else if (!content && path_ref.matches(t)) {
      clip->DATEIID = file_id = t.number_of("ID");
    } else if (content && attributes.matches(t)) {
      children("member", [&](const Tag& c) {
        if (!c.self_closing() || !warpscale.matches(c)) return false;
        FEHLERSAMMELN("Loading: RealTimeStretch in audioindex" + std::to_string(clip->DATEIID));
        return true;
      });
    } else if (content && history.matches(t)) {
      children("list", [&](const Tag& c) {
        if (c.self_closing() || !process.matches(c)) return false;
        children("obj", [&](const Tag& o) {
          if (o.self_closing() || !cluster.matches(o)) return false;
          LESE_AUDIOCLUSTER(clip, false, false);
          return true;
        });
        return true;
      });
    } else if (content && cluster.matches(t)) {
      LESE_AUDIOCLUSTER(clip, true, false);
    } else if (content && video_file.matches(t)) {
      children("obj", [&](const Tag& c) {
        if (!c.self_closing() || !path_ref.matches(c)) return false;
        clip->DATEIID = file_id = c.number_of("ID");
        return true;
      });
    } else if (!content && name_p.matches(t)) {
      name = t.value_of("value");
    } else if (!content && events.matches(t)) {
      ui().ask(MsgKind::Notice, "Events in PAudioClip !!??", "");
    } else {
      return false;
    }
    return true;
  });
}

void Reader::LESE_AUDIOCLUSTER(XMLCLIPZEIGER clip, bool with_segments, bool own_record) {
  static const Pattern substreams("<list name=\"Substreams\"");
  static const Pattern file("<obj class=\"AudioFile\"");
  static const Pattern segment_list("<list name=\"Segments\"");
  children("obj", [&](const Tag& t) {
    if (t.self_closing()) return true;
    if (substreams.matches(t)) {
      children("list", [&](const Tag& c) {
        if (c.self_closing() || !file.matches(c)) return false;
        audio_file(c.number_of("ID"));
        return true;
      });
      return true;
    }
    if (with_segments && segment_list.matches(t)) {
      // A cluster at the top level keeps its segments in a pool record of
      // its own (clip id 0).
      segments(own_record ? new_pool_clip(0) : clip);
      return true;
    }
    return false;
  });
}

void Reader::audio_file(int64_t file_id) {
  static const Pattern fpath_ref("<obj name=\"FPath\"");
  static const Pattern path_object("<obj class=\"FNPath\"");
  static const Pattern archive_ref("<obj name=\"archivePath\"");
  static const Pattern frame_count("<int name=\"FrameCount\"");
  static const Pattern sample_size("<int name=\"Sample Size\"");
  static const Pattern channels("<int name=\"Channels\"");
  static const Pattern frame_size("<int name=\"Frame Size\"");
  static const Pattern rate("<float name=\"Rate\"");
  // The archive path belongs to the record last appended.
  auto archive = [&](int64_t path_id) {
    if (last_cluster_file_ == nullptr) return;
    last_cluster_file_->set_extra().NUENDOFILEID = file_id;
    last_cluster_file_->set_extra().NUENDOPATHID = path_id;
    cluster_files_.emplace(file_id, last_cluster_file_);
  };
  children("obj", [&](const Tag& t) {
    if (t.self_closing()) {
      AUDIOZEIGER a = last_cluster_file_;
      if (fpath_ref.matches(t)) new_cluster_file(file_id, t.number_of("ID"));
      else if (archive_ref.matches(t)) archive(t.number_of("ID"));
      else if (a == nullptr) return true;
      else if (frame_count.matches(t)) a->LENGTH = t.number_of("value");
      else if (sample_size.matches(t)) a->BITS = static_cast<int32_t>(t.number_of("value"));
      else if (channels.matches(t)) a->CHANNELS = static_cast<uint8_t>(t.number_of("value"));
      else if (frame_size.matches(t)) {
        if (a->BITS >= 8) a->CHANNELS = static_cast<uint8_t>(t.number_of("value") / (a->BITS / 8));
      } else if (rate.matches(t)) {
        a->RATE = static_cast<int32_t>(STRTOVAL(t.value_of("value")));
      }
      return true;
    }
    if (!path_object.matches(t)) return false;
    const int64_t path_id = t.number_of("ID");
    if (t.value_of("name") == "archivePath") archive(path_id);
    else new_cluster_file(file_id, path_id);
    LESE_FNPATH(path_id, file_id);
    return true;
  });
}

void Reader::segments(XMLCLIPZEIGER clip) {
  static const Pattern item("<item");
  static const Pattern stream("<obj name=\"Stream\"");
  XMLSEGMENTZEIGER last = clip->SEGMENTE;
  while (last != nullptr && last->NEXT != nullptr) last = last->NEXT;
  children("list", [&](const Tag& t) {
    if (t.self_closing() || !item.matches(t) || t.element() != "item") return false;
    XMLSEGMENTZEIGER seg = nullptr;
    int position = 0;
    children("item", [&](const Tag& c) {
      if (seg == nullptr) {
        if (!c.self_closing() || !stream.matches(c)) return false;
        seg = SESSION_ARENA().make<xmlsegmentliste>();
        seg->STREAMID = c.number_of("ID");
        const auto f = cluster_files_.find(seg->STREAMID);
        seg->DATEIID = f == cluster_files_.end() ? 0 : f->second->extra().NUENDOPATHID;
        if (last == nullptr) clip->SEGMENTE = seg;
        else last->NEXT = seg;
        last = seg;
        return true;
      }
      if (!c.self_closing()) return false;
      // The values by their member names; by position where the names are
      // others (offset, length, start).
      const std::string name = c.value_of("name");
      const int64_t v = c.number_of("value");
      if (name == "Offset") seg->OFFSET = v;
      else if (name == "Length") seg->LENGTH = v;
      else if (name == "Start") seg->START = v;
      else if (position == 0) seg->OFFSET = v;
      else if (position == 1) seg->LENGTH = v;
      else if (position == 2) seg->START = v;
      ++position;
      return true;
    });
    return true;
  });
}

// ---- events ------------------------------------------------------------------------

void Reader::LESE_EDITS_NUENDOXML(EVENTZEIGER& head, bool in_part) {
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
      // An event met before (a reference): read into its clip.
      if (!t.self_closing()) {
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

void Reader::top_level_event(const Tag& t, bool part) {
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

void Reader::NEUESXMLEVENT(int64_t id, EVENTZEIGER& head, const Tag& tag, Units units) {
  ++CLIPANZAHL;
  ui().progress(static_cast<int>(bytes_.empty() ? 0 : s_.pos() * 100 / bytes_.size()));
  STATUS("load event ID " + std::to_string(id));
  EVENTZEIGER c = nullptr;
  NEWCLIP(c);
  c->set_extra().EVENTID = id;
  if (!tag.self_closing()) XML_EVENT_DATENLESEN(c, units, true);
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

void Reader::link(EVENTZEIGER& head, EVENTZEIGER c) {
  // The events a part or a nested event brought follow the clip in its own
  // chain (c's LAST names their last): they go with it.
  EVENTZEIGER sub_tail = c->LAST != nullptr ? c->LAST : c;
  if (head != nullptr) {
    EVENTZEIGER last = head->LAST != nullptr ? head->LAST : head;
    // A part's events lie within the part clip that holds them: they are
    // not measured against it (the cover rule would drop every one).
    const bool in_own_part = KON_AUDIOPART != 0 && last->PARTFLAG != 0 && last == head;
    if (in_own_part) {
    } else if (last->PLAYOUT < c->PLAYOUT && last->PLAYIN >= c->PLAYIN) {
      // The new clip covers the last one: it starts where that one ends.
      c->RECIN += last->PLAYOUT - c->PLAYIN;
      c->PLAYIN = last->PLAYOUT;
    }
    const bool empty = c->PLAYIN == 0 && c->PLAYOUT == 0;
    if (!in_own_part && !((last->PLAYOUT < c->PLAYOUT && last->PLAYIN < c->PLAYIN) || empty || !EDIT_CLEAR ||
          last->extra().PRIORITY < c->extra().PRIORITY)) {
      // Ends within the last clip with no higher priority: dropped with what
      // it brought, and not counted as clips.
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
  sub_tail->LAST = sub_tail;
  if (head != sub_tail) head->LAST = sub_tail;
  events_.emplace(c->extra().EVENTID, c);
  index_fades(c);
}

void Reader::forget(EVENTZEIGER first, EVENTZEIGER last) {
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

void Reader::index_fades(EVENTZEIGER e) {
  const clip_extra& x = e->extra();
  if (x.FADEINID != 0) fade_ins_.emplace(x.FADEINID, e);
  if (x.FADEOUTID != 0) fade_outs_.emplace(x.FADEOUTID, e);
  if (x.CURVEID != 0) curves_.emplace(x.CURVEID, e);
}

void Reader::fade_definition(const Tag& t, bool in) {
  auto& index = in ? fade_ins_ : fade_outs_;
  const auto clip = index.find(t.number_of("ID"));
  if (clip == index.end()) {
    s_.skip("obj");
    return;
  }
  fade(clip->second, in, true);
}

void Reader::XML_EVENT_DATENLESEN(EVENTZEIGER e, Units units, bool is_new) {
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
      e->TYP = "AUDIO";
      e->DATEIID = e->ORIGDATEIID = pool_file(e->extra().CLIPID);
    } else if (content && video_clip.matches(t)) {
      e->DATEIID = e->ORIGDATEIID = t.number_of("ID");
      if (units == Units::Seconds) e->TYP = "VIDEO";
      int64_t file_id = 0;
      std::string name;
      LESE_PAUDIOCLIP(t.number_of("ID"), file_id, name);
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

void Reader::audio_part(EVENTZEIGER e, const Tag& t, Units& units) {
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

void Reader::additional_attributes(EVENTZEIGER e, bool is_new) {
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

void Reader::add_point(EVENTZEIGER e, double x, double factor) {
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

void Reader::XML_LESE_ENVELOPE(EVENTZEIGER e) {
  static const Pattern points("<list name=\"Points\" type=\"list");
  static const Pattern x_p("<float name=\"X\"");
  static const Pattern y_p("<float name=\"Y\"");
  ui().status(0, "Clip envelope data...");
  children("obj", [&](const Tag& t) {
    if (t.self_closing() || !points.matches(t)) return false;
    ui().log_line(e->NAME + " " + std::to_string(e->PLAYIN));
    children("list", [&](const Tag& item) {
      if (item.self_closing() || item.element() != "item") return false;
      double x = 0, y = 0;
      children("item", [&](const Tag& v) {
        if (x_p.matches(v)) x = LESE_REAL(v.value_of("value"));
        else if (y_p.matches(v)) y = LESE_REAL(v.value_of("value"));
        else return false;
        return true;
      });
      add_point(e, x, y);
      return true;
    });
    return true;
  });
}

void Reader::XML_LESE_ENVELOPE_N14(EVENTZEIGER e) {
  static const Pattern curve_event("<obj class=\"VolumeCurveEvent\"");
  static const Pattern start("<float name=\"Start\"");
  static const Pattern factor("<float name=\"Factor\"");
  ui().status(0, "Clip envelope N14 data...");
  ui().log_line(e->NAME + " " + std::to_string(e->PLAYIN));
  children("list", [&](const Tag& t) {
    if (t.self_closing() || !curve_event.matches(t)) return false;
    double x = 0, y = 0;
    children("obj", [&](const Tag& v) {
      if (start.matches(v)) x = LESE_REAL(v.value_of("value"));
      else if (factor.matches(v)) y = LESE_REAL(v.value_of("value"));
      else return false;
      return true;
    });
    add_point(e, x, y);
    return true;
  });
}

// The points of an inline fade curve: its length and, for an odd count of
// three or more, the curve name and strength its middle or quarter point
// gives.
void Reader::fade(EVENTZEIGER e, bool in, bool definition) {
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
        xs.push_back(0);
        ys.push_back(0);
        children("item", [&](const Tag& v) {
          if (x_p.matches(v)) xs.back() = LESE_REAL(v.value_of("value"));
          else if (y_p.matches(v)) ys.back() = LESE_REAL(v.value_of("value"));
          else return false;
          return true;
        });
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

void Reader::AUTOMATION_LESEN_NUENDOXML() {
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

void Reader::LESE_AUTOMATION_NUENDOXML(TRACKZEIGER t) {
  static const Pattern tag("<int name=\"Tag\"");
  static const Pattern node_ref("<obj name=\"Node\"");
  static const Pattern list_node("<obj class=\"MAutoListNode\"");
  const uint64_t start = s_.pos();
  AUTOMATION_PARAMETER = 0;
  // First pass: the lane and the node reference, wherever they stand.
  children("obj", [&](const Tag& c) {
    if (tag.matches(c) && AUTOMATION_PARAMETER == 0) {
      const int32_t lane = lane_of(c.number_of("value"));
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

void Reader::XML_READAUTOMATIONNODEEVENTLIST(TRACKZEIGER t) {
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

void Reader::automation_node(const Tag& t) {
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

void Reader::drop_placeholders() {
  for (TRACKZEIGER k = ANFANGTRACKZEIGER; k != nullptr; k = k->NEXT) {
    drop_placeholder(k->GAINLISTE);
    drop_placeholder(k->MUTELISTE);
    drop_placeholder(k->PANLISTE);
    drop_placeholder(k->PANLISTE2);
    drop_placeholder(k->PANLISTE3);
    drop_placeholder(k->PANLISTE4);
  }
}

// ---- markers -------------------------------------------------------------------------

void Reader::MARKER_LESEN_NUENDOXML(TRACKZEIGER track) {
  static const Pattern name("<string name=\"Name\"");
  static const Pattern events("<list name=\"Events\"");
  static const Pattern point("<obj class=\"MMarkerEvent\"");
  static const Pattern range("<obj class=\"MRangeMarkerEvent\"");
  children("obj", [&](const Tag& c) {
    if (c.self_closing() && name.matches(c)) {
      track->NAME = "M# " + c.value_of("value");
      ui().status(0, "load track: " + track->NAME);
      ENTFERNE_ZEICHEN(track->NAME, '"');
      return true;
    }
    if (c.self_closing() || !events.matches(c)) return false;
    children("list", [&](const Tag& e) {
      const bool is_range = range.matches(e);
      if (e.self_closing() || (!is_range && !point.matches(e))) return false;
      marker(track, is_range);
      return true;
    });
    return true;
  });
}

void Reader::marker(TRACKZEIGER track, bool is_range) {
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
  children("obj", [&](const Tag& c) {
    if (c.self_closing() && start.matches(c)) {
      m->POSITION = whole(std::nearbyint(per_second * LESE_REAL(c.value_of("value"))), "Start");
    } else if (c.self_closing() && length.matches(c)) {
      m->LENGTH = whole(std::nearbyint(per_second * LESE_REAL(c.value_of("value"))), "Length");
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
  ENTFERNE_ZEICHEN(m->NAME, '"');
  m->NAME.erase(0, m->NAME.find_first_not_of(';') == std::string::npos ? m->NAME.size()
                                                                        : m->NAME.find_first_not_of(';'));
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
  ui().progress(static_cast<int>(bytes_.empty() ? 0 : s_.pos() * 100 / bytes_.size()));
  PUMP();
  EVENTZEIGER r = nullptr;
  APPENDCLIP(track->CLIPLISTE, r);
  r->TYP = "REGION";
  r->set_extra().LWTYP = m->TYP;
  r->PLAYIN = m->POSITION;
  r->PLAYOUT = m->POSITION + m->LENGTH;
  r->RECOUT = m->LENGTH;
  r->ORIGDATEIID = MARKERANZAHL;
  r->NAME = m->NAME;
}

bool READ_NUENDO_XML(std::string_view bytes) {
  Reader r(bytes);
  return r.run();
}

edl::Outcome LOAD_NUENDO_XML(const std::string& drop_file) {
  edl::LoadParams p;
  p.select_text = "select a XML file...          ";
  p.filter = "XML files (*.xml)|*.xml|All files (*.*)|*.*";
  p.title = "Open Nuendo XML files";
  p.options_caption = "Set options to load EDL";
  p.working_text = "loading Nuendo XML ...";
  // The offline search comes after the notices, with the window enabled.
  p.offer_offline_search = false;
  std::string bytes;
  // Read whole before the session is reset: a file that cannot be read
  // leaves the loaded session as it was.
  p.before_reset = [&bytes](ByteSource& source) {
    if (CODE != 0) {
      FEHLER(true, "File can not open!");
      return false;
    }
    bytes = edl::READ_SOURCE_BYTES(source);
    return true;
  };
  p.header_test = [](ByteSource&) {
    SOURCEEDLNAME = FILE_NAME_PART(QUELLDATEINAME);
    return true;
  };
  p.after_load = [] {
    if (PROJSTART < 0)
      ui().ask(MsgKind::Notice, "Attention!\r\nProject offset is bigger when the first clip!", "Please Check!");
    if (ANFANG_CLEARED_EDITS != nullptr)
      ui().ask(MsgKind::Notice,
               "Several clips removed!\r\nSave the Log file to check this clips! (see Program/Logfile)",
               "Please Check!");
    if (OFFLINE_FILES > 0) ui().search_offline_files(true);  // after the load's own fill
    ui().create_log_foot();
  };
  return edl::RUN_LOAD(p, drop_file, [&bytes](ByteSource&) {
    SOURCEEDLNAME = FILE_NAME_PART(QUELLDATEINAME);
    EDL_VERSION.clear();
    return READ_NUENDO_XML(bytes);
  });
}

}  // namespace nuendo
