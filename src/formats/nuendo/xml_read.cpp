// The Nuendo XML reader, read tag by tag out of one buffer: the document's
// head up to the track list, then the setup object and the track list
// (xml_read_frame.cpp) with the clip pool (xml_read_pool.cpp), the events
// (xml_read_events.cpp) and the automation and markers
// (xml_read_automation.cpp) wherever they stand, then the post-load checks.
// Tags are recognised by element and attributes wherever these stand,
// values decoded from their entities.
//
// Globals written: SAMPLERATE, FRAMERATE, PROJECT_BITRATE, OFFSET,
// DESTINATION_OFFSET, XML_VOLUMEMAX, XML_START_TIMEFACTOR, TRACKVERSIONNAME,
// TRACKANZAHL, SELECTED_TRACKS, ANFANGTRACKZEIGER, CODE and the message
// list; CMX_SOURCETC_IS_BWFTC is cleared for the post-load checks only.
#include "formats/nuendo/xml_read.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <span>
#include <utility>
#include <vector>

#include "formats/frame/format_names.h"
#include "formats/frame/frame_text.h"
#include "formats/nuendo/xml_read_internal.h"
#include "model/numbers.h"
#include "model/byte_source.h"
#include "model/io_result.h"
#include "model/konstanten.h"
#include "model/messages.h"
#include "model/pruefen.h"
#include "model/path_parts.h"
#include "model/ui_port.h"

namespace nuendo {

using namespace model;

// ---- level texts -------------------------------------------------------------------

double gain_db(double v) {
  if (std::isnan(v) || v == 0) v = 0.00000001;
  v = std::fabs(v);
  if (std::isinf(v)) return v;
  const double db = 20 * std::log(v) * 0.4342944819;
  return std::nearbyint(db * 100) / 100;
}

std::string hundredths(double v) {
  v = std::nearbyint(v * 100) / 100;
  std::string out = model::FIXED_TEXT(v, 2, 10);
  const std::size_t first = out.find_first_not_of(' ');
  return first == std::string::npos ? out : out.substr(first);
}

std::string gain_text(double v) { return hundredths(gain_db(v)); }

// ---- frame -------------------------------------------------------------------------

namespace {

// The box of a document that is no whole track archive, saying why.
void refuse(const std::string& why) { FEHLER(true, "force line content! " + why); }

}  // namespace

bool XML_TRACKLIST_OK(ByteSource& source) {
  // The root is found as the reader finds it; its closing tag is looked
  // for from the end (the reader makes sure it is a tag, and that every
  // element inside the root closes in order). The source is left where it
  // was.
  const uint64_t from = source.pos();
  Scanner scan(source);
  Tag t = scan.next();
  while (!t.empty() && t.element().substr(0, 9) != "tracklist") t = scan.next();
  const bool root = !t.empty();
  const bool ok = root && scan.occurs_from("</" + std::string(t.element()), scan.pos());
  source.seek(from);
  if (!root) refuse("The document holds no <tracklist> element.");
  else if (!ok) refuse("The document is cut: its <" + std::string(t.element()) + "> never closes.");
  return ok;
}

bool XML_TRACKLIST_OK(std::string_view bytes) {
  MemorySource src(bytes);
  return XML_TRACKLIST_OK(src);
}

bool XmlReader::run() {
  // The tags up to the track list's root (any root beginning so).
  Tag t = s_.next();
  while (!t.empty() && t.element().substr(0, 9) != "tracklist") t = s_.next();
  if (t.empty()) {
    refuse("The document holds no <tracklist> element.");
    return false;
  }
  if (t.self_closing()) {
    refuse("The document's <" + std::string(t.element()) + "> is empty.");
    return false;
  }
  const std::string root(t.element());
  const uint64_t after_root = s_.pos();
  // The clip numbering is this load's own (no earlier load's count goes on
  // into the events a first event brings).
  EVENTINDEX = 0;
  STATUS("searching for header...");
  read_setup();
  DESTINATION_OFFSET = OFFSET;
  s_.seek(after_root);
  // The track list is read once: the scanner holds every tag against the
  // elements open in the root as it goes.
  s_.watch_balance(root);
  LOAD_XML_TRACKS(0);
  s_.read_to_close();
  if (!s_.closed()) {
    // A document that ends before its root closes, or leaves an element
    // open inside it, or closes one out of order, is no whole track
    // archive (what was read of it goes again, READ_NUENDO_XML).
    refuse("The track list is not whole: " + s_.why_not_closed() + ".");
    return false;
  }
  tell_cleared();
  picture_events();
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
  count_picture_events();
  SELECTED_TRACKS = TRACKANZAHL;
  tell_damage();
  return true;
}

// ---- damaged places ------------------------------------------------------------------

namespace {

// Whether a and b differ in one byte at most: one changed, put in or left
// out (a class with a damaged byte still names its kind).
bool near(std::string_view a, std::string_view b) {
  if (a.size() < b.size()) std::swap(a, b);
  if (a.size() - b.size() > 1) return false;
  std::size_t i = 0;
  while (i < b.size() && a[i] == b[i]) ++i;
  if (i == b.size()) return true;
  return a.size() == b.size() ? a.substr(i + 1) == b.substr(i + 1) : a.substr(i + 1) == b.substr(i);
}

// The kind of what an object holds, for the count of what was not read.
enum class Held { Other, Track, Clip, Marker };

Held held_kind(const Tag& t) {
  if (t.self_closing()) return Held::Other;
  const auto cls = t.attribute("class");
  if (!cls) return Held::Other;
  static const std::pair<const char*, Held> kinds[] = {
      {"MAudioTrackEvent", Held::Track}, {"MDeviceTrackEvent", Held::Track}, {"MVideoTrackEvent", Held::Track},
      {"MAudioEvent", Held::Clip},       {"MAudioPartEvent", Held::Clip},    {"MVideoEvent", Held::Clip},
      {"MMarkerEvent", Held::Marker},    {"MRangeMarkerEvent", Held::Marker},
  };
  for (const auto& [name, kind] : kinds)
    if (*cls == name) return kind;
  for (const auto& [name, kind] : kinds)
    if (near(*cls, name)) return kind;
  return Held::Other;
}

// The names the reader takes elements by: element and attribute names and
// the classes and member names it reads, by their length. A tag it passes
// over that holds a word one byte away from one of them (and is none of
// them) is a damaged tag of an element the reader reads, not another
// program's element.
using WordsByLength = std::vector<std::vector<std::string_view>>;

// words sorted into lists by their length.
WordsByLength by_length(std::span<const std::string_view> words) {
  WordsByLength out;
  for (const std::string_view w : words) {
    if (out.size() <= w.size()) out.resize(w.size() + 1);
    out[w.size()].push_back(w);
  }
  return out;
}

const WordsByLength& known_words() {
  static constexpr std::string_view kWords[] = {
      // classes
      "AXtModificationId", "AudioCluster", "AudioFile", "FNPath", "MAudioEvent", "MAudioPartEvent", "MAudioPart",
      "MAudioTrackEvent", "MAudioTrack", "MAutoListNode", "MAutomationNode", "MAutomationTrackEvent",
      "MDeviceTrackEvent", "MFadeIn", "MFadeOut", "MFolderTrack", "MLinearInterpolator", "MListNode",
      "MMarkerEvent", "MMarkerTrackEvent", "MParamEvent", "MRangeMarkerEvent", "MTempoEvent",
      "MTempoTrackEvent", "MTrackList", "MTrackVariationCollection", "MTrackVariation", "MTrack", "MVideoEvent",
      "MVideoTrackEvent", "PAudioClip", "PAudioProcessCommand", "PVideoClip", "VideoFile", "VolumeCurveDataNode",
      "VolumeCurveEvent", "PArrangeSetup",
      // member names
      "Additional Attributes", "AudioClip", "BPM", "Bus UID", "CFNt", "Channels", "Description",
      "DeviceAttributes", "Domain", "DosType", "Events", "FPath", "Factor", "FadeIn", "FadeOut", "FileType",
      "Flags", "Frame Size", "FrameCount", "FrameType", "Func", "Input Arrangement", "InputBusValue", "Inverted",
      "Length", "Name", "Node", "Offset", "OutputBusValue", "OwnInputBus", "PPQ", "Path", "PitF", "Points",
      "Priority", "Rate", "RecorderBus", "Sample Size", "SampleRate", "SampleSize", "Segments", "Start", "Stream",
      "Substreams", "Tag", "TempoEvent", "Time", "Tracks", "Type", "User:STR_MACharacter", "User:STR_MADialog",
      "User:STR_MAQuality", "User:STR_MASceneNo", "Value", "VlCv", "VolumeMax", "Volume", "Warpscale",
      "archivePath", "dataNode", "tAMA", "tion", "track", "Edit History"};
  static const WordsByLength words = by_length(kWords);
  return words;
}

// The element names and attribute names the reader takes, by length.
const WordsByLength& known_elements() {
  static constexpr std::string_view kElements[] = {"obj", "list", "int", "float", "string", "member", "item"};
  static const WordsByLength words = by_length(kElements);
  return words;
}
const WordsByLength& known_attributes() {
  static constexpr std::string_view kAttributes[] = {"class", "name", "type", "value", "ID"};
  static const WordsByLength words = by_length(kAttributes);
  return words;
}

// Whether w is one byte away from a word of words without being one;
// words of one letter are passed over (any letter is one byte from
// another).
bool near_known_word(std::string_view w, const WordsByLength& words = known_words()) {
  return w.size() >= 2 && w.size() < words.size() && NEAR_WORD(w, words[w.size()]);
}

// The words of a tag the reader takes it by: the element name, the names of
// its attributes and the values of its class and name. True when one is a
// damaged word the reader takes (near_known_word).
bool damaged_word(const Tag& t) {
  const std::string_view text = t.text();
  std::size_t i = 1;
  const auto name_end = [&text](std::size_t at) {
    while (at < text.size() && text[at] != ' ' && text[at] != '\t' && text[at] != '\n' && text[at] != '\r' &&
           text[at] != '=' && text[at] != '>' && text[at] != '/')
      ++at;
    return at;
  };
  std::size_t end = name_end(i);
  if (near_known_word(text.substr(i, end - i), known_elements())) return true;
  for (i = end; i < text.size();) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    if (i >= text.size() || text[i] == '>' || text[i] == '/') break;
    end = name_end(i);
    if (end == i) break;
    const std::string_view attr = text.substr(i, end - i);
    if (near_known_word(attr, known_attributes())) return true;
    i = end;
    if (i >= text.size() || text[i] != '=' || i + 1 >= text.size() || text[i + 1] != '"') continue;
    const std::size_t close = text.find('"', i + 2);
    if (close == std::string_view::npos) break;
    if ((attr == "class" || attr == "name") && near_known_word(text.substr(i + 2, close - i - 2))) return true;
    i = close + 1;
  }
  return false;
}

}  // namespace

void XmlReader::pass_over(const Tag& t) {
  if (t.self_closing() || t.closing()) {
    // A self-closing tag of a value the reader takes, damaged in a word:
    // the value is lost, and told.
    if (t.self_closing() && !s_.last_damaged() && damaged_word(t)) note_damaged_word(t);
    return;
  }
  if (!s_.last_damaged()) {
    if (!damaged_word(t)) {
      s_.skip(t.element());
      return;
    }
    note_damaged_word(t);
  }
  // An element whose opening tag cannot be read: it and what it holds are
  // lost, and counted for the message.
  ++unread_.elements;
  const auto count = [this](const Tag& in) {
    switch (held_kind(in)) {
      case Held::Track: ++unread_.tracks; break;
      case Held::Clip: ++unread_.clips; break;
      case Held::Marker: ++unread_.markers; break;
      case Held::Other: break;
    }
  };
  count(t);
  s_.skip(t.element(), count);
}

void XmlReader::note_damaged_word(const Tag& t) {
  const uint64_t at = s_.pos() >= t.text().size() ? s_.pos() - t.text().size() : 0;
  // A part of the document read again counts once.
  if (!damaged_words_.insert(at).second) return;
  if (damaged_words_.size() == 1) {
    first_damaged_word_at_ = at;
    first_damaged_word_ = frame::SHOWN_TEXT(t.text());
  }
}

void XmlReader::note_damaged_record(uint64_t at, const Tag& t, const char* what) {
  if (!damaged_records_.insert(at).second) return;
  if (damaged_records_.size() == 1) {
    first_damaged_record_at_ = at;
    first_damaged_record_ = std::string(what) + ": " + frame::SHOWN_TEXT(t.text());
  }
}

void XmlReader::tell_damage() const {
  if (!damaged_records_.empty())
    FEHLERSAMMELN("Loading: " + std::to_string(damaged_records_.size()) +
                  " damaged record(s); the first at byte " + std::to_string(first_damaged_record_at_) + ", " +
                  first_damaged_record_);
  if (!damaged_words_.empty())
    FEHLERSAMMELN("Loading: " + std::to_string(damaged_words_.size()) +
                  " tag(s) with a damaged name passed over, what they held is lost; the first at byte " +
                  std::to_string(first_damaged_word_at_) + ": " + first_damaged_word_);
  // Damaged tags and stray bytes between tags are passed over: the reader
  // takes every tag it can read whole, so a stray byte costs nothing; an
  // element whose opening tag is damaged is lost with what it held.
  if (s_.damaged() == 0) {
    if (unread_.elements > 0)
      FEHLERSAMMELN("Loading: " + std::to_string(unread_.elements) + " element(s) not read, holding " +
                    std::to_string(unread_.tracks) + " track(s), " + std::to_string(unread_.clips) + " clip(s), " +
                    std::to_string(unread_.markers) + " marker(s)");
    return;
  }
  std::string text = "Loading: " + std::to_string(s_.damaged()) +
                     " damaged places passed over, what they held may be lost; the first at byte " +
                     std::to_string(s_.first_damaged_at()) + ": " + s_.first_damaged();
  if (unread_.elements > 0)
    text += "; " + std::to_string(unread_.elements) + " element(s) not read, holding " +
            std::to_string(unread_.tracks) + " track(s), " + std::to_string(unread_.clips) + " clip(s), " +
            std::to_string(unread_.markers) + " marker(s)";
  FEHLERSAMMELN(text);
}

bool READ_NUENDO_XML(ByteSource& source) {
  // A document refused half-way leaves the session as the reset before it
  // did, and the log without the lines its reading collected.
  const std::size_t log_lines = LOGMESSAGES.size();
  const auto forget_read = [log_lines] {
    RESET_VARIABLEN();
    if (LOGMESSAGES.size() > log_lines) LOGMESSAGES.resize(log_lines);
  };
  XmlReader r(source);
  LOADED_FILE_MAKER = r.own_document() ? FileMaker::ThisProgram : FileMaker::OtherProgram;
  bool ok = false;
  try {
    ok = r.run();
  } catch (const InputTooLong&) {
    // A tag longer than any real document holds: the file cannot be read.
    forget_read();
    frame::SOURCE_OPEN_ERROR(QUELLDATEINAME, EFBIG);
    return false;
  }
  if (source.failed()) {
    // A read failed on the way: what came before it is no whole document.
    const int code = IORESULT();
    forget_read();
    frame::SOURCE_OPEN_ERROR(QUELLDATEINAME, code);
    return false;
  }
  if (!ok) forget_read();
  return ok;
}

bool READ_NUENDO_XML(std::string_view bytes) {
  MemorySource src(bytes);
  return READ_NUENDO_XML(src);
}

frame::Outcome LOAD_NUENDO_XML(const std::string& drop_file) {
  frame::LoadParams p;
  p.select_text = "select a XML file...          ";
  p.filter = frame::NUENDO_XML.open_filter;
  p.title = "Open Nuendo XML files";
  p.options_caption = "Set options to load EDL";
  p.working_text = "loading Nuendo XML ...";
  // The offline search comes after the notices, with the window enabled.
  p.offer_offline_search = false;
  // The archive tells no version: the session and the log's head name the
  // format.
  p.format_name = frame::NUENDO_XML.name;
  // Read a block at a time, never whole (stream_source below): no size
  // limit applies. Checked before the session is reset: a file that cannot
  // be opened, or that is no track archive, leaves the loaded session as it
  // was.
  p.before_reset = [](ByteSource& source) { return XML_TRACKLIST_OK(source); };
  p.header_test = [](ByteSource&) {
    SOURCEEDLNAME = FILE_NAME_PART(QUELLDATEINAME);
    return true;
  };
  const frame::Reader read = [](ByteSource& source) {
    SOURCEEDLNAME = FILE_NAME_PART(QUELLDATEINAME);
    EDL_VERSION = frame::NUENDO_XML.name;
    source.seek(0);
    return READ_NUENDO_XML(source);
  };

  frame::Load load(p, drop_file, read);
  if (!load.ask_replace() || !load.choose_files() || !load.options()) return frame::Outcome::Refused;
  load.stream_source();
  if (!load.read_and_check()) return frame::Outcome::Failed;
  load.disable_window();
  load.reset();
  load.log_head(frame::LogFoot::Frame);
  if (!load.body()) return frame::Outcome::Failed;
  load.complete();
  load.fill();
  load.info_page();
  load.end_protected();
  // The notices, the offline search after the load's own fill, and the
  // log's foot, with the window enabled.
  if (PROJSTART < 0)
    ui().ask(MsgKind::Notice, "Attention!\r\nProject offset is bigger when the first clip!", "Please Check!");
  if (ANFANG_CLEARED_EDITS != nullptr)
    ui().ask(MsgKind::Notice,
             "Several clips removed!\r\nSave the Log file to check this clips! (see Program/Logfile)",
             "Please Check!");
  if (OFFLINE_FILES > 0) ui().search_offline_files(true);
  ui().create_log_foot();
  load.show_loaded();
  load.loaded();
  return frame::Outcome::Done;
}

}  // namespace nuendo
