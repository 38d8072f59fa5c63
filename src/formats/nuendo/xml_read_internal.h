// What the files of the Nuendo XML reader share inside the library: the
// reader of one document (its state and its parts: the frame with setup
// and tracks, the clip pool, the events, the automation and markers) and
// the level texts both events and automation write.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "formats/nuendo/xml_scan.h"
#include "model/byte_source.h"
#include "model/listen.h"
#include "model/type_deklaration.h"

namespace nuendo {

// Folder tracks in folder tracks end here: a hostile file must not take
// the stack.
inline constexpr int kMaxNesting = 1000;

// The text a kind or format holds until the device attributes give it.
inline constexpr const char* kProvisional = "MTrackVariation";

// The document's tempo track: tempo events at positions in ticks (480 per
// quarter note), each holding its tempo up to the next event. An event
// marked as a ramp ("Func" 1) is reached by one: the tempo runs evenly from
// the event before it to its own (a ramp that ends in a jump is marked on
// its last event, the jump follows a moment later).
class TempoMap {
 public:
  static constexpr double kTicksPerQuarter = 480.0;
  // Events without a positive, finite tempo or position are left out.
  void add(double ticks, double bpm, bool ramp);
  void clear() { events_.clear(); }
  bool empty() const { return events_.empty(); }
  // The seconds from tick 0 to ticks (120 bpm when there is no event;
  // before the first event its tempo holds).
  double seconds(double ticks) const;

 private:
  struct Event {
    double ticks, bpm;
    bool ramp;
  };
  std::vector<Event> events_;  // sorted by position
};

class XmlReader {
 public:
  explicit XmlReader(model::ByteSource& source) : own_document_(written_here(source)), s_(source) {}
  bool run();
  // The document names this program as its writer.
  bool own_document() const { return own_document_; }

 private:
  void read_setup();
  void setup_start(double& start);
  void LOAD_XML_TRACKS(int nesting);
  void track_list(int nesting);
  void track_object();
  void marker_track();
  void folder_track(int nesting);
  void video_track();
  void variations(model::TRACKZEIGER& current);
  void variation(model::TRACKZEIGER& current);
  void device(model::TRACKZEIGER t);
  void device_attributes(model::TRACKZEIGER t);
  void own_input_bus(model::TRACKZEIGER t);
  void recorder_bus(model::TRACKZEIGER t);
  void bus_value(int32_t& field);
  void TRACK_LESEN_NUENDOXML(model::TRACKZEIGER t);
  model::TRACKZEIGER new_track(const std::string& kind, const std::string& format);
  void nesting_too_deep();
  // The clip pool and its media files.
  // kind: the kind of the object the path belongs to ("AUDIO" for an audio
  // clip or cluster, "VIDEO" for a video clip), which its file takes
  // whatever the path's DosType says; empty leaves it to the DosType.
  void LESE_FNPATH(int64_t file_id, int64_t second_id, const char* kind = "");
  // video: the pool clip is a video clip (PVideoClip).
  void LESE_PAUDIOCLIP(int64_t clip_id, int64_t& file_id, std::string& name, bool video = false);
  // The events that play a video clip of the pool become picture clips of
  // its file (read after the whole document: a pool clip may follow its
  // events).
  void picture_events();
  // Their files count them as used (after the load's checks, which count
  // the sound clips' files afresh): a save lists the files.
  void count_picture_events();
  void LESE_AUDIOCLUSTER(model::XMLCLIPZEIGER clip, bool segments, bool own_record);
  void audio_file(int64_t file_id);
  void segments(model::XMLCLIPZEIGER clip);
  model::AUDIOZEIGER new_cluster_file(int64_t file_id, int64_t path_id);
  model::XMLCLIPZEIGER new_pool_clip(int64_t clip_id);
  // Events, fades and gains.
  enum class Units { Samples, Seconds };
  void LESE_EDITS_NUENDOXML(model::EVENTZEIGER& head, bool in_part);
  void NEUESXMLEVENT(int64_t id, model::EVENTZEIGER& head, const Tag& tag, Units units);
  void XML_EVENT_DATENLESEN(model::EVENTZEIGER e, Units units, bool is_new);
  void audio_part(model::EVENTZEIGER e, const Tag& t, Units& units);
  void additional_attributes(model::EVENTZEIGER e, bool is_new);
  void XML_LESE_ENVELOPE(model::EVENTZEIGER e);
  void XML_LESE_ENVELOPE_N14(model::EVENTZEIGER e);
  void add_point(model::EVENTZEIGER e, double x, double factor);
  void link(model::EVENTZEIGER& head, model::EVENTZEIGER c);
  void forget(model::EVENTZEIGER first, model::EVENTZEIGER last);
  // A clip the cover rule left out at playin, counted for the track whose
  // events are read; told_cleared() tells each track's count and first
  // place once the tracks are read.
  void cleared(int64_t playin);
  void tell_cleared() const;
  void top_level_event(const Tag& t, bool part);
  void fade(model::EVENTZEIGER e, bool in, bool definition = false);
  void index_fades(model::EVENTZEIGER e);
  // Automation and markers.
  void AUTOMATION_LESEN_NUENDOXML();
  void LESE_AUTOMATION_NUENDOXML(model::TRACKZEIGER t);
  void XML_READAUTOMATIONNODEEVENTLIST(model::TRACKZEIGER t);
  void automation_node(const Tag& t);
  void drop_placeholders();
  void MARKER_LESEN_NUENDOXML();
  // A marker; musical: its Start and Length count ticks of the tempo map;
  // as_scene: it goes to the scene list.
  void marker(bool is_range, bool as_scene, bool musical);
  // The Domain member just opened: whether its type is musical (0); a
  // tempo track defined in it becomes the document's tempo map.
  bool domain();
  void tempo_track();
  void fade_definition(const Tag& t, bool in);
  int64_t whole(double v, const char* tag);
  // A whole number from the file taken as a sample count: within the time
  // limit, told once when it is not.
  int64_t whole_count(int64_t v, const char* tag);
  // Skips the element of t unless it is self-closing; one whose opening
  // tag is damaged is counted as not read, with the tracks, clips and
  // markers it held (told with the damaged places at the end of the load).
  void pass_over(const Tag& t);
  // Counts a tag passed over for a damaged word (once per place).
  void note_damaged_word(const Tag& t);
  // Counts a record the damage left incomplete (a point without its X or
  // Y, a lane of a Tag no lane has in our own document) or a list of a
  // damaged type, its tag beginning at byte at; what tells what became of
  // it. Once per place.
  void note_damaged_record(uint64_t at, const Tag& t, const char* what);
  // The message of the damaged places and of what they kept from being
  // read, once per load.
  void tell_damage() const;
  // Reads children of the element just opened until its closing tag
  // ("</" + element + ">"), handing each other tag to each_child; a child
  // each_child leaves alone (returns false) is passed over.
  template <class F>
  void children(std::string_view element, F each_child);

  // The document's head names this program as its writer: its "Scenes"
  // marker track is the scene list a save of this program wrote. A byte
  // of the mark damaged leaves it ours (no other writer's head comes one
  // byte near it): the scene list does not turn into markers unseen.
  static bool written_here(model::ByteSource& source) {
    std::string head;
    for (int i = 0; i < 512; ++i) {
      const int c = source.get();
      if (c < 0) break;
      head += static_cast<char>(c);
    }
    source.seek(0);
    static constexpr std::string_view kMark = "<!-- created by Quarvelintor";
    for (std::size_t at = 0; at + kMark.size() <= head.size(); ++at) {
      std::size_t differ = 0;
      for (std::size_t i = 0; i < kMark.size() && differ < 2; ++i) differ += head[at + i] != kMark[i];
      if (differ < 2) return true;
    }
    return false;
  }
  bool own_document_;
  Scanner s_;
  bool told_nesting_ = false;
  // The cluster file records by NUENDOFILEID, the first of an id kept (the
  // record a walk of the list would find first).
  std::unordered_map<int64_t, model::AUDIOZEIGER> cluster_files_;
  model::AUDIOZEIGER last_cluster_file_ = nullptr;
  model::XMLCLIPZEIGER last_pool_clip_ = nullptr;
  // The linked clips by EVENTID over all tracks, the first of an id kept.
  std::unordered_map<int64_t, model::EVENTZEIGER> events_;
  // The EVENTIDs of clips made from a reference (a self-closing tag) whose
  // definition has not come yet.
  std::unordered_set<int64_t> bare_events_;
  // The pool records by CLIPID, the first of an id kept.
  std::unordered_map<int64_t, model::XMLCLIPZEIGER> pool_clips_;
  // The video clips of the pool (PVideoClip) by CLIPID: the id of the path
  // object that names their file; and the picture file records the path
  // objects of video clips registered, by path id.
  std::unordered_map<int64_t, int64_t> video_clips_;
  std::unordered_map<int64_t, model::AUDIOZEIGER> picture_files_;
  // The picture clips picture_events made, with their files.
  std::vector<std::pair<model::EVENTZEIGER, model::AUDIOZEIGER>> picture_clips_;
  // The linked clips by FADEINID and FADEOUTID, the first of an id kept.
  std::unordered_map<int64_t, model::EVENTZEIGER> fade_ins_, fade_outs_;
  // The starts of the clips linked into each chain (by its first clip):
  // the cover rule measures a clip listed out of time order against the
  // clip before it in time.
  std::unordered_map<model::EVENTZEIGER, std::multimap<int64_t, model::EVENTZEIGER>> starts_;
  // The clips by CURVEID (their envelope's definition may come later).
  std::unordered_map<int64_t, model::EVENTZEIGER> curves_;
  // The track whose event list is read, and the clips the cover rule left
  // out: per track (in the order met) how many and the first one's start.
  model::TRACKZEIGER events_track_ = nullptr;
  struct Cleared {
    model::TRACKZEIGER track;
    int64_t clips;
    int64_t first;
  };
  std::vector<Cleared> cleared_;
  // Events read within events (parts, nested events) at this moment.
  int event_depth_ = 0;
  bool told_range_ = false;
  // The elements not read for a damaged opening tag, and what they held.
  struct Unread {
    int64_t elements = 0, tracks = 0, clips = 0, markers = 0;
  } unread_;
  // The places of the tags passed over for a damaged word, and the first.
  std::unordered_set<uint64_t> damaged_words_;
  uint64_t first_damaged_word_at_ = 0;
  std::string first_damaged_word_;
  // The places of the records note_damaged_record counted, and the first.
  std::unordered_set<uint64_t> damaged_records_;
  uint64_t first_damaged_record_at_ = 0;
  std::string first_damaged_record_;
  TempoMap tempo_;
  // The markers' sorted insert, for the whole read.
  std::optional<model::MarkerSortedInsert> sorted_markers_;
  std::optional<model::MarkerSortedInsert> sorted_scenes_;
};

template <class F>
void XmlReader::children(std::string_view element, F each_child) {
  const std::string close = "/" + std::string(element);
  for (Tag t = s_.next(); !t.empty(); t = s_.next()) {
    if (t.closing()) {
      if (t.element() == close) return;
      continue;
    }
    if (!each_child(t)) pass_over(t);
  }
}

// ---- level texts (in xml_read.cpp) -------------------------------------------------

// A linear factor as a level in dB, in hundredths ("-6.02" for 0.5): no
// factor gives -160.00, a negative one counts by its size.
double gain_db(double v);

// A level or percent with two decimals and no leading blanks.
std::string hundredths(double v);

// A linear factor as its level text.
std::string gain_text(double v);

}  // namespace nuendo
