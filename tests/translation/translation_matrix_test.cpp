// Every reader into every writer: a session in the form another program
// writes, with its media online (made here by sox and ffmpeg), is loaded, saved
// through one writer, loaded back and compared clip by clip with what it
// was, within what the written format can carry (the table kCarries, each
// line with its reason). A second trip through the same writer must give
// the same session as the first, on as many tracks.
//
// A clip is compared per channel it plays ("voice"): a stereo clip is two
// voices whether it plays a stereo file or two split channel files, so a
// writer that splits the media and one that keeps it compare alike. A
// voice is found by its timeline position, length, source offset, file
// (the stem without a split's "#n") and channel; then its fades, gain,
// name and track name must match as far as the writer carries them.
//
// Differences that are known faults not yet mended are listed in
// kKnownFaults; the test reports them and does not fail on them.
//
// Every cell runs once more with the program's default options, three
// trips out and back: the first keeps every clip's sound where it was
// against its file (position minus source offset), and the second and
// third give the first trip's session field by field, the tracks and their
// names, the markers in their order and the scenes included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "formats/edl/vip_builder.h"
#include "formats/protools/ptx_lists_builder.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/zeile.h"
#include "support/media_tools.h"
#include "support/picture_list.h"
#include "support/session_dump.h"
#include "support/temp_dir.h"

using namespace model;
namespace fs = std::filesystem;

namespace {

// ---- the formats ------------------------------------------------------------------

struct Reader {
  const char* id;      // test name part
  const char* format;  // session_dump format
  const char* fixture;  // file under fixtures/, or empty: made at set-up
  const char* made_by;  // for a session made by a writer: the writer's id
  std::string (*build)(const std::string& media);  // for a file built here: its bytes
  bool offline = false;  // its media named in a folder that is not there
  // For a session made by a writer: the reader whose source it is made
  // from, and whether the save splits multichannel files ("Split").
  const char* made_from = "nuendo";
  bool made_split = false;
  // The sound clips the source holds, as its own program reads it (0: not
  // checked): a reader that takes a sound clip for picture loses it before
  // any writer runs.
  int sound_clips = 0;
  // Options of the program (settings keys) for every load and save of the
  // cells of this source.
  std::vector<std::string> sets = {};
};

std::string build_vip(const std::string& media);
std::string build_ptx_dual_mono(const std::string& media);
std::string build_ptx_dual_mono_apart(const std::string& media);

struct Writer {
  const char* id;
  const char* format;     // session_dump writer
  const char* ext;        // the target's extension
  const char* reads_as;   // the reader of its output
  std::vector<std::string> sets;  // further --set options
  bool split = false;             // "Split": multichannel files into channel files on save
};

const Reader kReaders[] = {
    {"cmx", "cmx", "cmx_picture.edl", "", nullptr},
    // A picture editor's list names a channel's edits in the order they
    // were cut in: every writer takes them in time order.
    {"cmx_record_order", "cmx", "cmx_record_order.edl", "", nullptr},
    {"aes31", "aes31", "aes31_stereo.adl", "", nullptr},
    {"samplitude", "samplitude", "samplitude_17.edl", "", nullptr},
    {"vip", "vip", "", "", build_vip},
    {"opentl", "opentl", "opentl/project.tl", "", nullptr},
    {"vegas", "vegas", "vegas_rows.txt", "", nullptr},
    {"ptx", "ptx", "", "ptx", nullptr},
    {"pt5", "pt5", "", "pt5", nullptr},
    {"nuendo", "nuendo", "nuendo_tracks.xml", "", nullptr},
    // Sound in picture files (.mp4 and .mov with picture and sound, made by
    // ffmpeg): one file serves a picture clip and a sound clip.
    {"vegas_av", "vegas", "vegas_av.txt", "", nullptr, false, "", false, 3},
    {"cmx_av", "cmx", "cmx_av.edl", "", nullptr, false, "", false, 3, {"cmx_set_audioclip=0"}},
    // Clips of many channels: a "1~6" clip on a 6-channel .mov, a stereo
    // .mp4 and .wav, a mono AIFF.
    {"aes31_av", "aes31", "aes31_av.adl", "", nullptr, false, "", false, 4},
    // A Pro Tools session made by our writer with "Split" from that list:
    // an AIFF clip, the 6-channel and stereo sound of picture files on
    // multichannel tracks (a picture file is not split), and a stereo file
    // split into two mono files.
    {"ptx_av", "ptx", "", "ptx", nullptr, false, "aes31_av", true, 11},
    // A Samplitude 1.5 list (no kinds in its source table) whose tracks play
    // sound of .mov, .mp4, .wav and .aif files.
    {"samplitude15", "samplitude", "samplitude_15.edl", "", nullptr, false, "", false, 4},
    // A conform's list: hard cuts between clips with handles (the
    // automatic fades make crossfades of them), a crossfade, a cut to a
    // clip without a handle, an overlap without fades, a stereo clip on two
    // tracks named alike and a six-channel clip on six, and two markers at
    // one place.
    {"aes31_cuts", "aes31", "aes31_cuts.adl", "", nullptr},
    // A Pro Tools session as Pro Tools writes a stereo track recorded as
    // two mono files (one clip per channel, each on its own ".L"/".R"
    // file), beside a mono track playing an AIFF clip.
    {"ptx_dual_mono", "ptx", "", "", build_ptx_dual_mono, false, "", false, 5},
    // The same with the second right clip at another place than its left
    // one.
    {"ptx_dual_mono_apart", "ptx", "", "", build_ptx_dual_mono_apart, false, "", false, 5},
    // A field recorder's list that plays one channel of a file per track:
    // the stereo file's channels swapped, channels 3 and 5 of the poly file.
    {"aes31_channels", "aes31", "aes31_channels.adl", "", nullptr, false, "", false, 4},
};

const Writer kWriters[] = {
    {"aes31", "aes31", ".adl", "aes31", {}},
    {"cmx", "cmx", ".edl", "cmx", {}},
    {"samplitude17", "samplitude", ".edl", "samplitude", {}},
    {"samplitude15", "samplitude", ".edl", "samplitude", {"SaveAsVersion15=1"}},
    {"opentl", "opentl", ".tl", "opentl", {}},
    {"vegas", "vegas", ".txt", "vegas", {}},
    {"pt5", "pt5", ".pt5", "pt5", {}},
    {"ptx", "ptx", ".ptx", "ptx", {}},
    {"nuendo", "nuendo", ".xml", "nuendo", {}},
};

// The saves with "Split" checked, for the sources with multichannel clips.
const Writer kSplitWriters[] = {
    {"aes31_split", "aes31", ".adl", "aes31", {}, true},
    {"cmx_split", "cmx", ".edl", "cmx", {}, true},
    {"vegas_split", "vegas", ".txt", "vegas", {}, true},
    {"nuendo_split", "nuendo", ".xml", "nuendo", {}, true},
};
const char* const kSplitReaders[] = {"aes31",  "samplitude",   "ptx",          "nuendo",
                                     "aes31_av", "ptx_av", "ptx_dual_mono", "aes31_channels"};

// A Samplitude EDL whose media are offline, with "export only used files"
// (the default): a save must either keep the clips or say that it leaves
// them out.
const Reader kOfflineReader = {"samplitude_offline", "samplitude", "samplitude_17.edl", "", nullptr, true};

const Writer* writer_by_id(const std::string& id) {
  for (const Writer& w : kWriters)
    if (id == w.id) return &w;
  return nullptr;
}

// ---- what each written format carries -------------------------------------------

// The aspects a comparison looks at.
enum Aspect {
  kClips,       // a voice of the source is missing after the trip
  kExtra,       // the trip made voices the source does not have
  kFades,       // fade in and out lengths
  kGain,        // clip gain
  kName,        // clip name
  kTrackName,   // the name of the voice's track
  kAutomation,  // volume, mute and pan automation
  kPanAutomation,   // (in the table only: pan lanes not carried)
  kMuteAutomation,  // (in the table only: mute lanes not carried)
  kMarkers,     // markers (position, name)
  kMarkerLength,  // the length of a range (cycle) marker
  kSave,        // the save failed
  kReload,      // the saved file does not load
  kSecondTrip,  // a second trip through the writer gives another session
  kNoLength,    // a clip of zero or negative length that the source did not have
  kChannels,    // the written list plays fewer (or more) channels than the session's clips
  kOneChannel,  // (in the table only: a clip of one channel of a file comes back playing the whole file)
  kAspects
};
const char* const kAspectName[kAspects] = {"clips",  "extra",   "fades",  "gain", "name",        "track-name",
                                           "automation", "pan-automation", "mute-automation", "markers", "marker-length", "save", "reload", "second-trip",
                                           "no-length", "channels", "one-channel"};

struct Carries {
  const char* writer;
  Aspect aspect;
  // 0: not carried at all; n > 0: clip names cut to n bytes (kName);
  // times on a grid of n samples (kClips: a clip's start and end, kFades:
  // fade lengths, each cut to the grid line at or before it); the first n
  // pan lanes kept (kPanAutomation); marker positions moved by at most n
  // samples (kMarkers); n > 0 for kTrackName: a number may follow the name.
  int limit;
  const char* why;
  // kName: each letter outside ASCII (a UTF-8 sequence or another byte
  // above 127) becomes this text.
  const char* non_ascii = nullptr;
  // kName: a byte that begins no UTF-8 character comes back as its
  // Windows-1252 (Latin-1) reading in UTF-8.
  bool utf8 = false;
};

// What a writer cannot carry, by design of its format. Everything not
// listed here must come back as it was.
const Carries kCarries[] = {
    {"cmx", kGain, 0, "a CMX list has no clip gain"},
    {"cmx", kAutomation, 0, "a CMX list has no automation"},
    {"cmx", kMarkers, 0, "a CMX list has no markers (cycle markers go to a list of their own)"},
    {"cmx", kTrackName, 0, "a CMX list names channels (A, A2, ...), not tracks"},
    {"cmx", kName, 0, "a CMX list keeps a clip's name only as a comment the reader takes as the source name"},
    {"cmx", kClips, 1920, "a CMX list times its edits in whole frames (1920 samples at 48000 Hz and 25 fps, the rates "
                          "of every source): a clip off the frame grid starts and ends on the frame before"},
    {"cmx", kFades, 1920, "a CMX dissolve lasts whole frames: a fade is cut to whole frames"},
    {"vegas", kMarkers, 0, "a Vegas EDL has no markers"},
    {"vegas", kAutomation, 0, "a Vegas EDL has no automation"},
    {"vegas", kTrackName, 0, "a Vegas EDL numbers its tracks"},
    {"vegas", kName, 0, "a Vegas EDL names no clips (a clip is named after its file)"},
    {"samplitude17", kMuteAutomation, 0, "a Samplitude EDL has volume and pan curves only"},
    {"samplitude15", kMuteAutomation, 0, "a Samplitude EDL has volume and pan curves only"},
    {"samplitude17", kPanAutomation, 1, "a Samplitude EDL has one pan curve (left to right) per track"},
    {"samplitude15", kPanAutomation, 1, "a Samplitude EDL has one pan curve (left to right) per track"},
    {"opentl", kPanAutomation, 0, "an OpenTL track file has a gain list only"},
    {"opentl", kMuteAutomation, 0, "an OpenTL track file has a gain list only"},
    {"aes31", kMarkerLength, 0, "an AES31 cue list holds points, not ranges"},
    {"aes31", kPanAutomation, 2, "an AES31 pan list holds one left-right position per list track (a stereo "
                                 "track's two channels give two lanes): a surround panner's front-rear and width "
                                 "lanes have no place"},
    {"samplitude17", kMarkerLength, 0, "a Samplitude marker list holds points, not ranges"},
    {"samplitude15", kMarkerLength, 0, "a Samplitude marker list holds points, not ranges"},
    {"opentl", kMarkerLength, 0, "an OpenTL marker holds a point, not a range"},
    {"pt5", kMarkerLength, 0, "a Pro Tools 5 memory location is written as a point"},
    {"pt5", kGain, 0, "a Pro Tools 5 session has no clip gain"},
    {"nuendo", kName, 0, "a Nuendo XML document is UTF-8: a name in Latin-1 bytes comes back as the characters it "
                         "reads as (the file it plays keeps its bytes)", nullptr, true},
    {"pt5", kName, 31, "a Pro Tools 5 name holds 31 bytes of ASCII: a letter outside it becomes \"_\"", "_"},
    {"pt5", kPanAutomation, 1, "a Pro Tools 5 track has one pan lane (\"Left Pan\")"},
    {"pt5", kMarkers, 64, "a Pro Tools 5 marker is written at a position with bit 7 clear, the nearer one (at most 64 "
                          "samples away)"},
    {"ptx", kTrackName, 1, "a Pro Tools session names each track once: a track whose name another track has gets "
                           "the first number after it that no track has"},
    {"aes31_split", kTrackName, 0, "a split puts each channel on a track of its own"},
    // A list that names one channel of a file per clip: these formats name
    // no channel of a file, and without the split (which gives each such
    // clip its channel's file) the clip plays its whole file; the save
    // names each such clip.
    {"cmx", kOneChannel, 0, "a CMX edit names a record channel, never a channel of its source file"},
    {"samplitude17", kOneChannel, 0, "a Samplitude object plays every channel of its file"},
    {"samplitude15", kOneChannel, 0, "a Samplitude object plays every channel of its file"},
    {"opentl", kOneChannel, 0, "an OpenTL event plays every channel of its file"},
    {"vegas", kOneChannel, 0, "a Vegas row plays every channel of its media file"},
    {"pt5", kOneChannel, 0, "a Pro Tools 5 region plays every channel of its file"},
    {"nuendo_split", kTrackName, 0, "a split puts each channel on a track of its own"},
};

// A save with "Split" carries what its format carries, less what the
// split changes by design.
const Carries* carries(const std::string& writer, Aspect a) {
  for (const Carries& c : kCarries)
    if (writer == c.writer && c.aspect == a) return &c;
  // The split gives a clip of one channel the file of its channel.
  const std::size_t split = writer.rfind("_split");
  if (split != std::string::npos && a != kOneChannel) return carries(writer.substr(0, split), a);
  return nullptr;
}

// Known faults not yet mended: the cell (reader, writer; "*" for any) and
// the aspect that differs. Reported, not failed.
struct KnownFault {
  const char* reader;
  const char* writer;
  Aspect aspect;
  const char* what;
};
const std::vector<KnownFault> kKnownFaults = {
    // Pro Tools 5 writer.
    {"opentl", "pt5", kClips, "a play list plays one region at a time: two clips that overlap by more than their "
                              "fades (the OpenTL fades before and after the cut) become a crossfade over the later "
                              "clip's fade-in, and the earlier clip ends there"},
    {"opentl", "pt5", kExtra, "the OpenTL clip that ends at the crossfade"},
    // PTX writer.
    {"opentl", "ptx", kClips, "a PTX playlist plays one clip at a time but in a crossfade: the OpenTL clips that "
                              "overlap by more than their fades (the reader puts a fade outside its edit) are cut back "
                              "to the crossfade"},
    {"opentl", "ptx", kExtra, "that clip, shorter"},
    // CMX writer.
    {"opentl", "cmx", kClips, "an edit list plays one edit at a time per channel: the OpenTL clips that overlap by "
                              "more than their fades (the reader puts a fade outside its edit) are cut back to the "
                              "dissolve"},
    {"opentl", "cmx", kExtra, "that clip, shorter"},
    {"nuendo", "ptx", kAutomation, "the third pan lane of a stereo track is not written (a stereo track on the "
                                   "stereo output reads two pan lanes)"},
    // The plain overlap of the conform's list (a clip laid over the end of
    // the one before, no fades): these formats play one clip at a time, the
    // earlier clip ends where the later one begins.
    {"aes31_cuts", "cmx", kClips, "an overlap without fades: the earlier clip is cut back to the later one"},
    {"aes31_cuts", "cmx", kExtra, "that clip, shorter"},
    {"aes31_cuts", "samplitude17", kClips, "an overlap without fades: the earlier clip is cut back to the later one"},
    {"aes31_cuts", "samplitude17", kExtra, "that clip, shorter"},
    {"aes31_cuts", "samplitude15", kClips, "an overlap without fades: the earlier clip is cut back to the later one"},
    {"aes31_cuts", "samplitude15", kExtra, "that clip, shorter"},
    {"aes31_cuts", "pt5", kClips, "an overlap without fades: the earlier clip is cut back to the later one"},
    {"aes31_cuts", "pt5", kExtra, "that clip, shorter"},
    {"aes31_cuts", "ptx", kClips, "an overlap without fades: the earlier clip is cut back to the later one"},
    {"aes31_cuts", "ptx", kExtra, "that clip, shorter"},
};

// The entries a difference of this run matched.
std::set<const KnownFault*>& seen_faults() {
  static std::set<const KnownFault*> s;
  return s;
}

const KnownFault* known_fault(const std::string& reader, const std::string& writer, Aspect a) {
  for (const KnownFault& k : kKnownFaults)
    if ((std::string(k.reader) == "*" || reader == k.reader) && (std::string(k.writer) == "*" || writer == k.writer) &&
        k.aspect == a) {
      seen_faults().insert(&k);
      return &k;
    }
  return nullptr;
}

// After the whole table: the entries no cell showed, whose fault is
// mended (to be taken out of the list). Only when every cell ran.
class MendedFaults : public ::testing::Environment {
 public:
  void TearDown() override {
    if (!::testing::GTEST_FLAG(filter).empty() && ::testing::GTEST_FLAG(filter) != "*") return;
    for (const KnownFault& k : kKnownFaults)
      if (seen_faults().count(&k) == 0)
        std::printf("MENDED? no cell shows %s -> %s %s: %s\n", k.reader, k.writer, kAspectName[k.aspect], k.what);
  }
};
const auto* const kMendedFaults = ::testing::AddGlobalTestEnvironment(new MendedFaults);

// ---- a session as compared --------------------------------------------------------

struct Voice {
  int64_t at = 0, len = 0, src = 0;
  std::string file;  // stem, without a split's "#n"
  int channel = 1;
  // A clip of one channel of a file of file_channels (not a channel of a
  // Pro Tools multichannel track, whose clips play their file together).
  bool one_channel = false;
  int file_channels = 1;
  int clip = 0;      // the source clip it belongs to (its index)
  std::string track, name, gain;
  int32_t fadein = 0, fadeout = 0;
  bool picture_track = false;  // on a track of picture (a CMX list's "V")
  // A clip of a Pro Tools multichannel track of mono files: the file the
  // group's channels are combined into ("_Cmb" after the head clip's file)
  // and this channel's place in it.
  std::string combined, combined_name;  // the file, the name its clip gets
  int combined_channel = 0;
  std::string key() const {
    return std::to_string(at) + "/" + std::to_string(len) + "/" + std::to_string(src) + "/" + file + "#" +
           std::to_string(channel);
  }
  std::string combined_key() const {
    return std::to_string(at) + "/" + std::to_string(len) + "/" + std::to_string(src) + "/" + combined + "#" +
           std::to_string(combined_channel);
  }
};

struct Point {
  std::string track, kind;
  int lane = 0;
  int64_t at = 0;
  std::string value;
  bool operator<(const Point& o) const {
    return std::tie(track, kind, lane, at, value) < std::tie(o.track, o.kind, o.lane, o.at, o.value);
  }
  bool operator==(const Point& o) const = default;
};

struct Mark {
  int64_t at = 0, len = 0;
  std::string name;
  bool operator<(const Mark& o) const { return std::tie(at, len, name) < std::tie(o.at, o.len, o.name); }
  bool operator==(const Mark& o) const = default;
};

struct Snapshot {
  int status = 0;
  std::string err;
  std::string saved;  // the file a save wrote
  int tracks = 0;     // every track, of any kind
  int clips = 0;
  std::vector<Voice> voices;
  // The picture clips, which play no sound.
  struct Picture {
    int64_t at, len;
    std::string track, name;
  };
  std::vector<Picture> pictures;
  std::vector<Point> automation;
  std::vector<Mark> markers;
  // In list order: every track (kind, name, channel format, its clips'
  // count), the markers and the scenes.
  std::vector<std::string> track_list;
  std::vector<Mark> markers_in_order, scenes;
  // The session dump's track and clip lines in their order: every field of
  // every track and clip.
  std::vector<std::string> records;
  std::vector<std::string> messages;  // the dump's message lines
};

// A run that did not take place: failed, with nothing read.
Snapshot failed_run() {
  Snapshot s;
  s.status = 1;
  return s;
}

std::string stem_of(const std::string& path, int& channel) {
  std::string name = path.substr(path.find_last_of("/\\") + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  // A split channel file: "stem#n".
  const std::size_t hash = name.rfind('#');
  if (hash != std::string::npos && hash + 1 < name.size() &&
      name.find_first_not_of("0123456789", hash + 1) == std::string::npos) {
    channel = std::stoi(name.substr(hash + 1));
    name.resize(hash);
  }
  return name;
}

std::string gain_text(const std::string& g) {
  char* end = nullptr;
  double v = std::strtod(g.c_str(), &end);
  if (end == g.c_str()) v = 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return std::string(buf) == "-0.0" ? "0.0" : buf;
}

// The session as it is now.
Snapshot take_session() {
  Snapshot s;
  // The sound clips compared here play the first record of their number
  // that is no picture file (picture and sound files are numbered apart,
  // so a number may name one of each), else the only one of the number.
  std::map<int64_t, AUDIOZEIGER> files;
  for (AUDIOZEIGER f = ANFANG_DATEI_ZEIGER; f != nullptr; f = f->NEXT) {
    auto [it, added] = files.emplace(f->ID, f);
    if (!added && it->second->TYP == "VIDEO" && f->TYP != "VIDEO") it->second = f;
  }
  // A Pro Tools channel track carries a copy of its head's automation (the
  // reader copies it): the lanes are the head's, counted once.
  ChannelTracks channel_tracks;
  TRACKZEIGER head = nullptr;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    const bool channel_track = channel_tracks.follows_head(*t);
    if (!channel_track) head = t;
    ++s.tracks;
    int32_t on_track = 0;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) ++on_track;
    s.track_list.push_back(t->TYP + " \"" + t->NAME + "\" " + t->FORMAT + " " + std::to_string(on_track) + " clips");
    // Markers compare as markers; picture clips not at all (a CMX list's
    // picture edits are picture clips, which play no sound).
    if (t->TYP == "MARKER") continue;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      if (c->TYP == "VIDEO") s.pictures.push_back({c->PLAYIN, c->PLAYOUT - c->PLAYIN, t->NAME, c->NAME});
      if (c->TYP == "REGION" || c->TYP == "VIDEO") continue;
      const int clip = s.clips++;
      auto it = files.find(c->DATEIID);
      const std::string path = it != files.end() ? it->second->PFAD : c->PFAD;
      const int channels = it != files.end() ? it->second->CHANNELS : 1;
      int split_channel = 0;
      const std::string file = stem_of(path, split_channel);
      std::vector<int> chans;
      // A channel file of a split plays its channel; a clip of a Pro Tools
      // channel track plays the channel it names; another multichannel
      // clip plays every channel of its file.
      if (split_channel > 0) chans.push_back(split_channel);
      else if (c->MULTICHANNEL && channels > 1 && c->CHANNEL > 0) chans.push_back(c->CHANNEL);
      else if (c->MULTICHANNEL && channels > 1)
        for (int k = 1; k <= channels; ++k) chans.push_back(k);
      else chans.push_back(channels > 1 && c->CHANNEL > 0 ? c->CHANNEL : 1);
      const bool alone = split_channel == 0 && c->MULTICHANNEL && channels > 1 && c->CHANNEL > 0 &&
                         !channel_track && t->CHANNELINDEX == 0;
      for (int ch : chans) {
        Voice v;
        v.one_channel = alone;
        v.file_channels = channels;
        v.at = c->PLAYIN;
        v.len = c->PLAYOUT - c->PLAYIN;
        v.src = c->RECIN;
        v.file = file;
        v.channel = ch;
        v.clip = clip;
        v.track = t->NAME;
        v.picture_track = t->TYP == "VIDEO";
        v.name = c->NAME;
        v.gain = gain_text(c->GAIN);
        v.fadein = c->FADEIN;
        v.fadeout = c->FADEOUT;
        // The clip of the head at the same place gives the combined file.
        if (head != nullptr && head->CHANNELINDEX > 0 && channels == 1 && split_channel == 0) {
          EVENTZEIGER h = c;
          if (channel_track)
            for (h = head->CLIPLISTE; h != nullptr; h = h->NEXT)
              if (h->PLAYIN == c->PLAYIN && h->PLAYOUT == c->PLAYOUT && h->RECIN == c->RECIN) break;
          if (h != nullptr) {
            auto hf = files.find(h->DATEIID);
            int unused = 0;
            v.combined = stem_of(hf != files.end() ? hf->second->PFAD : h->PFAD, unused) + "_Cmb";
            v.combined_channel = channel_track ? t->CHANNELOFHEAD : 1;
            v.combined_name = h->NAME + "_comb";
          }
        }
        s.voices.push_back(v);
      }
    }
    if (channel_track) continue;
    for (GAINZEIGER g = t->GAINLISTE; g != nullptr; g = g->NEXT)
      s.automation.push_back({t->NAME, "gain", 0, g->POSITION, gain_text(g->VALUE)});
    for (MUTEZEIGER m = t->MUTELISTE; m != nullptr; m = m->NEXT)
      s.automation.push_back({t->NAME, "mute", 0, m->POSITION, m->VALUE});
    PANZEIGER lanes[] = {t->PANLISTE, t->PANLISTE2, t->PANLISTE3, t->PANLISTE4};
    for (int l = 0; l < 4; ++l)
      for (PANZEIGER p = lanes[l]; p != nullptr; p = p->NEXT)
        s.automation.push_back({t->NAME, "pan", l + 1, p->POSITION, gain_text(p->VALUE)});
  }
  for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT) s.markers.push_back({m->POSITION, m->LENGTH, m->NAME});
  s.markers_in_order = s.markers;
  for (MARKERZEIGER m = ANF_SCENE_ZEIGER; m != nullptr; m = m->NEXT) s.scenes.push_back({m->POSITION, m->LENGTH, m->NAME});
  std::sort(s.automation.begin(), s.automation.end());
  std::sort(s.markers.begin(), s.markers.end());
  return s;
}

// One session_dump run in this process; the session is taken before the
// reset that ends it.
Snapshot run(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  ZIELDATEINAME.clear();
  const int status = testing_support::RunSessionDump(args, out, err);
  Snapshot s = take_session();
  s.status = status;
  s.err = err.str();
  const std::string dumped = out.str();
  for (std::size_t at = 0; at < dumped.size();) {
    std::size_t end = dumped.find('\n', at);
    if (end == std::string::npos) end = dumped.size();
    if (dumped.compare(at, 6, "track ") == 0 || dumped.compare(at, 5, "clip ") == 0) {
      std::string line = dumped.substr(at, end - at);
      // Not compared: the file a track came from (it names the trip's own
      // folder), the numbers a save gives the session's files in the order
      // its clips first use them (a clip moved behind the clips laid over
      // its start uses its file later), and the source time a reader met
      // first on a clip's lines (PARTOFFSET, its own bookkeeping).
      for (const char* field : {" TRACKDATEI=", " DATEIID=", " ORIGDATEIID=", " PARTOFFSET="}) {
        const std::size_t from = line.find(field);
        if (from == std::string::npos) continue;
        const std::string value = testing_support::DUMP_FIELD(line, std::string(field).substr(1, std::strlen(field) - 2));
        const std::size_t next = line.find(' ', from + std::strlen(field) + (value.find(' ') != std::string::npos ? value.size() : 0));
        line.erase(from, (next == std::string::npos ? line.size() : next) - from);
      }
      s.records.push_back(line);
    }
    if (dumped.compare(at, 8, "message ") == 0) s.messages.push_back(dumped.substr(at, end - at));
    at = end + 1;
  }
  s.saved = ZIELDATEINAME;
  RESET_VARIABLEN();
  return s;
}

// Every run answers Yes to the boxes and leaves the clips as the session
// has them: no automatic fades (they lengthen clips), no marker copies as
// clips of the placeholder file (a reader takes them for clips).
// A CMX list names its media on "SOURCE FILE:" lines, as picture editors
// write them; the reader takes them with these options.
std::vector<std::string> load_args(const std::string& format, const std::string& file, bool defaults = false,
                                   const std::vector<std::string>& sets = {}) {
  std::vector<std::string> a = {format, file, "--answer", "yes"};
  if (!defaults) a.insert(a.end(), {"--set", "autofade=0", "--set", "markertoclip=0"});
  for (const std::string& s : sets) a.insert(a.end(), {"--set", s});
  if (format == "cmx")
    for (const char* s : {"cmx_set_useSourcetable=1", "cmx_useClipnamesAsFilenames=0"}) {
      a.push_back("--set");
      a.push_back(s);
    }
  return a;
}

std::vector<std::string> save_args(const std::string& format, const std::string& file, const Writer& w,
                                   const std::string& out, bool defaults = false,
                                   const std::vector<std::string>& sets = {}) {
  std::vector<std::string> a = load_args(format, file, defaults, sets);
  for (const auto& s : w.sets) {
    a.push_back("--set");
    a.push_back(s);
  }
  if (w.split) {
    a.push_back("--set");
    a.push_back("SPLIT=1");
  }
  a.push_back("--save");
  a.push_back(w.format);
  a.push_back(out);
  return a;
}

// The file a save wrote: the writer's own target name where it moved the
// file (a session folder), else the chosen one.
std::string written_file(const Snapshot& s, const std::string& chosen) {
  if (!s.saved.empty() && fs::exists(s.saved)) return s.saved;
  return chosen;
}

// ---- the media and the sources ------------------------------------------------------

// The media names: a dot in a stem, a Latin-1 and a UTF-8 name.
const char* const kLatin1Name = "caf\xe9";
const char* const kUtf8Name = "Szene_\xc3\xbc";

class Sources {
 public:
  static Sources& get() {
    static Sources s;
    return s;
  }
  const std::string& media() const { return media_; }
  // The source file of a reader, empty when it could not be made.
  std::string source(const Reader& r) {
    media_now_ = r.offline ? dir_.path() + "/offline" : media_;
    auto it = made_.find(r.id);
    if (it != made_.end()) return it->second;
    std::string path;
    if (*r.fixture != '\0') {
      path = dir_.path() + "/src/" + r.id + "/" + r.fixture;
      fs::create_directories(fs::path(path).parent_path());
      const std::string folder = fs::path(path).parent_path().string();
      copy_fixture(std::string(QV_TRANSLATION_FIXTURES) + "/" + r.fixture, path, folder);
      // OpenTL keeps its track files in a folder beside the project.
      if (std::string(r.format) == "opentl") {
        const fs::path from = fs::path(std::string(QV_TRANSLATION_FIXTURES) + "/" + r.fixture).parent_path();
        for (const auto& e : fs::recursive_directory_iterator(from)) {
          if (!e.is_regular_file()) continue;
          const fs::path to = fs::path(path).parent_path() / fs::relative(e.path(), from);
          fs::create_directories(to.parent_path());
          copy_fixture(e.path().string(), to.string(), folder);
        }
      }
    } else if (r.build != nullptr) {
      path = dir_.path() + "/src/" + r.id + "." + r.format;
      fs::create_directories(fs::path(path).parent_path());
      std::ofstream(path, std::ios::binary) << r.build(media_);
    } else {
      // A binary session made by our own writer from another source.
      const Reader* from = nullptr;
      for (const Reader& x : kReaders)
        if (std::string(x.id) == r.made_from) from = &x;
      Writer w = *writer_by_id(r.made_by);
      w.split = r.made_split;
      const std::string made_from = source(*from);
      const std::string out = dir_.path() + "/made_" + r.id + "/session" + w.ext;
      fs::create_directories(fs::path(out).parent_path());
      Snapshot s = run(save_args(from->format, made_from, w, out, false, from->sets));
      path = s.status == 0 ? written_file(s, out) : std::string();
    }
    made_[r.id] = path;
    return path;
  }
  std::string cell_dir(const std::string& name) {
    const std::string d = dir_.path() + "/cells/" + name;
    fs::create_directories(d);
    return d;
  }
  bool media_ok() const { return media_ok_; }

 private:
  Sources() {
    media_ = dir_.path() + "/media";
    fs::create_directories(media_);
    // As long as the sources use them (8, 6 and 5 seconds): every save
    // with "Split" writes the channel files anew.
    auto tone = [this](const std::string& name, int channels, int seconds) {
      return testing_support::sox({"-n", "-r", "48000", "-c", std::to_string(channels), "-b", "24",
                                   media_ + "/" + name + ".wav", "synth", std::to_string(seconds), "sine", "440"});
    };
    media_ok_ = tone("dlg.take.1", 1, 8) && tone("mus_st", 2, 6) && tone("poly6", 6, 5) && tone(kLatin1Name, 1, 8) &&
                tone(kUtf8Name, 1, 8);
    // An AIFF file, and picture files with sound as cameras and picture
    // editors hand them over: AAC in .mp4, PCM in .mov.
    media_ok_ = media_ok_ && testing_support::sox({"-n", "-r", "48000", "-c", "1", "-b", "24", media_ + "/fx.aif",
                                                   "synth", "5", "sine", "880"});
    // The two mono files of a stereo recording, as Pro Tools names them.
    media_ok_ = media_ok_ && tone("vox_01.L", 1, 8) && tone("vox_01.R", 1, 8);
    auto camera = [this](const std::string& name, int channels, int seconds, const std::string& codec) {
      const std::string t = std::to_string(seconds);
      return testing_support::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=" + t, "-f", "lavfi",
                                      "-i", "sine=frequency=440:sample_rate=48000:duration=" + t, "-ac",
                                      std::to_string(channels), "-c:v", "mpeg4", "-c:a", codec, "-shortest",
                                      media_ + "/" + name});
    };
    media_ok_ = media_ok_ && camera("cam_a.mp4", 2, 8, "aac") && camera("cam_b.mov", 1, 8, "pcm_s24le") &&
                camera("amb6.mov", 6, 5, "pcm_s16le");
    // Takes long enough for clips at ten seconds and more with handles on
    // both sides, and one of three seconds that clips play whole (no
    // handle before their source in, none after their source out).
    media_ok_ = media_ok_ && tone("long_a", 1, 20) && tone("long_b", 1, 20) && tone("long_c", 1, 20) &&
                tone("short_d", 1, 3) && tone("take_0", 1, 20) && tone("take_1", 1, 20) && tone("take_2", 1, 20);
  }
  // A fixture with its placeholders filled: @MEDIA@ the media folder,
  // @SRC@ the folder the source lands in, @LATIN1@ and @UTF8@ the letters
  // of the two names.
  void copy_fixture(const std::string& from, const std::string& to, const std::string& folder) {
    std::ifstream in(from, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto replace = [&text](const std::string& what, const std::string& with) {
      for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + with.size()))
        text.replace(p, what.size(), with);
    };
    replace("@MEDIA@", media_now_);
    replace("@SRC@", folder);
    replace("@LATIN1@", "\xe9");
    replace("@UTF8@", "\xc3\xbc");
    std::ofstream(to, std::ios::binary) << text;
  }

  testing_support::TempDir dir_;
  std::string media_;
  std::string media_now_;  // the folder the fixture being copied names
  bool media_ok_ = false;
  std::map<std::string, std::string> made_;
};

// A VIP project as the editor writes it: five files, three tracks with
// fades, a volume band and two markers.
std::string build_vip(const std::string& media) {
  testing_support::VipBuilder v;
  v.files = {media + "/dlg.take.1.wav", media + "/" + kLatin1Name + ".wav", media + "/" + kUtf8Name + ".wav",
             media + "/mus_st.wav", media + "/poly6.wav"};
  using Clip = testing_support::VipBuilder::Clip;
  auto clip = [](uint32_t file, uint32_t at, uint32_t len, uint32_t src, uint32_t fin, uint32_t fout,
                 const std::string& name) {
    Clip c;
    c.file_index = file;
    c.playin = at;
    c.playout = at + len;
    c.recin = src;
    c.recout = src + len;
    c.fadein = fin;
    c.fadeout = fout;
    c.name = name;
    return c;
  };
  testing_support::VipBuilder::Track dialog, music, atmos;
  dialog.name = "Dialog";
  dialog.clips = {clip(0, 48000, 96000, 48000, 4800, 9600, "line 1"),
                  clip(1, 144000, 96000, 48000, 9600, 0, std::string(kLatin1Name) + " line"),
                  clip(2, 288000, 48000, 96000, 0, 0, kUtf8Name)};
  dialog.bands = {{0, {{0, 0}, {96000, -1000}}}};
  music.name = "Music";
  music.clips = {clip(3, 0, 192000, 23040, 38400, 0, "theme"), clip(3, 240000, 96000, 192000, 0, 19200, "theme end")};
  atmos.name = "Atmos 5.1";
  atmos.clips = {clip(4, 96000, 192000, 48000, 0, 48000, "atmos")};
  v.tracks = {dialog, music, atmos};
  testing_support::VipBuilder::Marker start, door;
  start.position = 48000;
  start.name = "Start";
  door.position = 259200;
  door.name = "Door";
  v.markers = std::vector<testing_support::VipBuilder::Marker>{start, door};
  return v.bytes();
}

// A Pro Tools session built from its chunks: a stereo track "Vox" whose
// two channels play the mono files vox_01.L.wav and vox_01.R.wav (two
// clips each, the second right clip placed at right_second), and a mono
// track "FX" playing fx.aif.
std::string build_ptx_dual_mono_at(const std::string& media, uint64_t right_second) {
  using namespace testing_support;
  PtxBytes b;
  b.raw(PtxSessionInfo().bytes()).raw(PtxFrameRate().bytes());
  b.raw(PtxTrackConfig({{0, "Vox", 1}, {0, "FX", 0}}).bytes());
  b.raw(PtxMediaList({{media + "/vox_01.L.wav", 48000, 1, 24, 384000},
                      {media + "/vox_01.R.wav", 48000, 1, 24, 384000},
                      {media + "/fx.aif", 48000, 1, 24, 240000}})
            .bytes());
  auto clip = [](const std::string& name, uint32_t file, uint64_t start, uint64_t length) {
    PtxClipEntry e;
    e.name = name;
    e.file = file;
    e.start = start;
    e.length = length;
    return PtxAudioClip(e);
  };
  b.raw(PtxListChunk(0x262a, {clip("vox_01.L", 0, 28800, 96000), clip("vox_01.R", 1, 28800, 96000),
                              clip("vox_01-01.L", 0, 192000, 72000), clip("vox_01-01.R", 1, 192000, 72000),
                              clip("fx", 2, 0, 144000)})
            .bytes());
  b.raw(PtxListChunk(0x1054, {PtxPlaylist("Vox", {{0, 48000}, {2, 240000}}), PtxPlaylist("Vox.1", {{1, 48000}, {3, right_second}}),
                              PtxPlaylist("FX", {{4, 96000}})})
            .bytes());
  b.raw(PtxListChunk(0x1015, {PtxActive("Vox", 1, {0, 1}), PtxActive("FX", 0, {2})}).bytes());
  return PtxFile(b);
}

// Left and right at the same places.
std::string build_ptx_dual_mono(const std::string& media) { return build_ptx_dual_mono_at(media, 240000); }

// The second right clip 0.6 s after its left one, as after an edit on one
// channel: the head plays no clip of the right file at its place.
std::string build_ptx_dual_mono_apart(const std::string& media) { return build_ptx_dual_mono_at(media, 268800); }

// ---- the comparison -----------------------------------------------------------------

struct Difference {
  Aspect aspect;
  std::string text;
};

struct Outcome {
  int clips = 0, kept = 0, identical = 0;
  std::vector<Difference> diffs;
};

// A clip name without the channel a Pro Tools channel clip ends in
// (".L", ".R", ".C", ".LFE", ".Ls", ".Rs"): the PTX writer names each
// channel's clip so, as Pro Tools does.
std::string without_channel(const std::string& name) {
  for (const char* ch : {".L", ".R", ".C", ".LFE", ".Ls", ".Rs"}) {
    const std::size_t n = std::strlen(ch);
    if (name.size() > n && name.compare(name.size() - n, n, ch) == 0) return name.substr(0, name.size() - n);
  }
  return name;
}

// The clip name as the writer keeps it.
std::string expected_name(const std::string& writer, const std::string& name) {
  const Carries* c = carries(writer, kName);
  std::string n = name;
  if (c != nullptr && c->non_ascii != nullptr) {
    n.clear();
    for (std::size_t i = 0; i < name.size();) {
      const auto b = static_cast<unsigned char>(name[i]);
      if (b < 0x80) {
        n += name[i++];
        continue;
      }
      // A whole UTF-8 sequence is one letter; a byte that starts none is one.
      const std::size_t len = b >= 0xF0 && b < 0xF5 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 1;
      std::size_t k = 1;
      while (len > 1 && k < len && i + k < name.size() && (static_cast<unsigned char>(name[i + k]) & 0xC0) == 0x80) ++k;
      i += k == len ? len : 1;
      n += c->non_ascii;
    }
  }
  if (c != nullptr && c->utf8) {
    n.clear();
    const auto* p = reinterpret_cast<const uint8_t*>(name.data());
    for (std::size_t i = 0; i < name.size();) {
      const std::size_t len = UTF8_SEQUENCE_LENGTH(p + i, name.size() - i);
      if (len > 0) {
        n.append(name, i, len);
        i += len;
      } else {
        APPEND_BYTE_AS_UTF8(n, p[i++]);
      }
    }
  }
  if (c != nullptr && c->limit > 0 && static_cast<int>(n.size()) > c->limit) n.resize(static_cast<std::size_t>(c->limit));
  return n;
}

// The automation per lane (track, kind, lane), without lanes that hold
// their neutral value throughout (0 dB, centre, unmuted): such a lane is
// what a writer writes for a track without automation.
using Lanes = std::map<std::string, std::vector<std::pair<int64_t, double>>>;
Lanes lanes_of(const std::vector<Point>& points) {
  Lanes l;
  for (const Point& p : points)
    l["\"" + p.track + "\" " + p.kind + " lane " + std::to_string(p.lane)].emplace_back(p.at, std::strtod(p.value.c_str(), nullptr));
  for (auto it = l.begin(); it != l.end();) {
    bool neutral = true;
    for (const auto& [at, v] : it->second) neutral = neutral && std::fabs(v) < 0.05;
    it = neutral ? l.erase(it) : std::next(it);
  }
  return l;
}

std::string lane_text(const std::vector<std::pair<int64_t, double>>& points) {
  std::ostringstream t;
  for (const auto& [at, v] : points) t << " " << at << "=" << v;
  return t.str();
}

// Lane by lane, point by point; values within a tenth (dB or percent).
void compare_automation(std::vector<Point> before, const std::vector<Point>& after, const std::string& writer,
                        std::vector<Difference>& diffs) {
  // Lanes of a kind the format has not.
  std::erase_if(before, [&writer](const Point& p) {
    const Carries* pan = carries(writer, kPanAutomation);
    return (p.kind == "pan" && pan != nullptr && (pan->limit == 0 || p.lane > pan->limit)) ||
           (p.kind == "mute" && carries(writer, kMuteAutomation) != nullptr);
  });
  // Where the format keeps no track names, lanes compare by kind alone;
  // the channel tracks of a split share their track's lanes (each channel
  // plays with its track's automation), so a lane that several tracks
  // hold alike counts once.
  std::vector<Point> now = after;
  if (const Carries* c = carries(writer, kTrackName); c != nullptr && c->limit == 0) {
    const auto nameless = [](std::vector<Point>& points) {
      std::map<std::string, std::vector<Point>> by_lane;
      for (const Point& p : points)
        by_lane[p.track + "\n" + p.kind + "\n" + std::to_string(p.lane)].push_back(p);
      std::set<std::vector<std::string>> seen;
      std::vector<Point> kept;
      for (auto& [lane, lane_points] : by_lane) {
        std::vector<std::string> content{lane_points.front().kind, std::to_string(lane_points.front().lane)};
        for (const Point& p : lane_points) content.push_back(std::to_string(p.at) + "=" + p.value);
        if (!seen.insert(content).second) continue;
        for (Point& p : lane_points) {
          p.track.clear();
          kept.push_back(p);
        }
      }
      std::sort(kept.begin(), kept.end());
      points = kept;
    };
    nameless(before);
    nameless(now);
  }
  const Lanes a = lanes_of(before), b = lanes_of(now);
  for (const auto& [lane, points] : a) {
    auto it = b.find(lane);
    if (it == b.end()) {
      diffs.push_back({kAutomation, lane + " lost:" + lane_text(points)});
      continue;
    }
    bool same = points.size() == it->second.size();
    for (std::size_t i = 0; same && i < points.size(); ++i)
      same = points[i].first == it->second[i].first && std::fabs(points[i].second - it->second[i].second) <= 0.1;
    if (!same) diffs.push_back({kAutomation, lane + ":" + lane_text(points) + " ->" + lane_text(it->second)});
  }
  for (const auto& [lane, points] : b)
    if (a.count(lane) == 0) diffs.push_back({kAutomation, lane + " made:" + lane_text(points)});
}

// A writer of a format without picture tracks writes each picture clip as
// a clip of the placeholder at its place, from the placeholder's start,
// with "set dummy audioclip to cut point" (on unless the source's options
// clear it).
bool WRITES_CUT_POINTS(const std::string& writer, const std::vector<std::string>& sets) {
  if (std::find(sets.begin(), sets.end(), "cmx_set_audioclip=0") != sets.end()) return false;
  const std::string format = writer.substr(0, writer.rfind("_split"));
  return format == "aes31" || format == "opentl" || format == "pt5" || format == "ptx" || format == "samplitude15";
}

// The voice of the cut point of a picture clip.
Voice CUT_POINT(const Snapshot::Picture& picture) {
  Voice v;
  v.at = picture.at;
  v.len = picture.len;
  v.file = "DUMMY";
  v.track = picture.track;
  v.picture_track = true;
  v.name = picture.name;
  return v;
}

// A session as a format without picture tracks writes it: each picture
// clip a voice of the placeholder at its place.
Snapshot WITH_CUT_POINTS(Snapshot s) {
  for (const Snapshot::Picture& p : s.pictures) s.voices.push_back(CUT_POINT(p));
  return s;
}

// before and after a trip through writer (none: a trip compared with the
// one before), whose picture clips come back as cut points where
// cut_points holds.
Outcome compare(const Snapshot& before, const Snapshot& after, const std::string& writer, bool cut_points = false) {
  Outcome o;
  o.clips = before.clips;
  const bool names = carries(writer, kName) == nullptr || carries(writer, kName)->limit > 0 || carries(writer, kName)->utf8;
  const bool gain = carries(writer, kGain) == nullptr;
  const Carries* fade_grid = carries(writer, kFades);
  const bool fades = fade_grid == nullptr || fade_grid->limit > 0;
  const int64_t fade_step = fade_grid != nullptr && fade_grid->limit > 0 ? fade_grid->limit : 1;
  const Carries* track_names = carries(writer, kTrackName);
  const bool tracks = track_names == nullptr || track_names->limit > 0;
  // The name, or the name with a number after it where the format numbers
  // tracks of one name.
  auto same_track = [track_names](const std::string& was, const std::string& is) {
    if (was == is) return true;
    return track_names != nullptr && track_names->limit > 0 && is.size() > was.size() && is.compare(0, was.size(), was) == 0 &&
           is.find_first_not_of("0123456789", was.size()) == std::string::npos;
  };
  // A voice is found on a track of sound before one of picture.
  std::multimap<std::string, const Voice*> found;
  for (const bool picture : {false, true})
    for (const Voice& v : after.voices)
      if (v.picture_track == picture) found.emplace(v.key(), &v);
  std::vector<int> missing(static_cast<std::size_t>(before.clips), 0), differs(static_cast<std::size_t>(before.clips), 0);
  // Where the format times clips on a grid, a voice is looked for where
  // the grid puts it.
  std::vector<Voice> wanted = before.voices;
  if (const Carries* g = carries(writer, kClips); g != nullptr && g->limit > 0)
    for (Voice& v : wanted) {
      const int64_t at = v.at - v.at % g->limit, end = (v.at + v.len) - (v.at + v.len) % g->limit;
      v.src -= v.at - at;
      v.at = at;
      v.len = end - at;
    }
  for (Voice& v : wanted) {
    v.fadein -= static_cast<int32_t>(v.fadein % fade_step);
    v.fadeout -= static_cast<int32_t>(v.fadeout % fade_step);
  }
  // A format that names no channel of a file plays a clip of one channel
  // with every channel of it.
  if (carries(writer, kOneChannel) != nullptr) {
    std::vector<Voice> whole;
    for (const Voice& v : wanted) {
      if (!v.one_channel) {
        whole.push_back(v);
        continue;
      }
      for (int ch = 1; ch <= v.file_channels; ++ch) {
        whole.push_back(v);
        whole.back().channel = ch;
      }
    }
    wanted = whole;
  }
  // The voices of sound tracks look first, as they are found first.
  std::stable_partition(wanted.begin(), wanted.end(), [](const Voice& v) { return !v.picture_track; });
  // The Nuendo XML save combines the mono files of a Pro Tools
  // multichannel track into one file of as many channels (answered Yes).
  const bool combines = writer.rfind("nuendo", 0) == 0;
  for (const Voice& v : wanted) {
    // Of the voices with its key, the one on a track of its name first.
    auto it = found.find(v.key());
    for (auto [a, b] = found.equal_range(v.key()); a != b; ++a)
      if (a->second->track == v.track) {
        it = a;
        break;
      }
    bool combined = false;
    if (it == found.end() && combines && !v.combined.empty()) {
      it = found.find(v.combined_key());
      combined = it != found.end();
    }
    if (it == found.end()) {
      ++missing[static_cast<std::size_t>(v.clip)];
      o.diffs.push_back({kClips, "voice " + v.key() + " on \"" + v.track + "\" lost"});
      continue;
    }
    const Voice& w = *it->second;
    found.erase(it);
    auto differ = [&](Aspect a, const std::string& what, const std::string& was, const std::string& is) {
      ++differs[static_cast<std::size_t>(v.clip)];
      o.diffs.push_back({a, "voice " + v.key() + ": " + what + " " + was + " -> " + is});
    };
    if (fades && (v.fadein != w.fadein || v.fadeout != w.fadeout))
      differ(kFades, "fades", std::to_string(v.fadein) + "/" + std::to_string(v.fadeout),
             std::to_string(w.fadein) + "/" + std::to_string(w.fadeout));
    if (gain && v.gain != w.gain) differ(kGain, "gain", v.gain, w.gain);
    // A clip without a name is named after its file in the written list.
    const std::string want = expected_name(writer, combined ? v.combined_name : without_channel(v.name));
    const std::string got = without_channel(w.name);
    if (names && want != got && !(v.name.empty() && got == expected_name(writer, v.file))) differ(kName, "name", v.name, w.name);
    if (tracks && !same_track(v.track, w.track)) differ(kTrackName, "track", v.track, w.track);
  }
  // Each picture clip's cut point, in its place and as long, silent.
  if (cut_points)
    for (const auto& picture : before.pictures) {
      const auto it = found.find(CUT_POINT(picture).key());
      if (it == found.end()) o.diffs.push_back({kClips, "the cut point " + CUT_POINT(picture).key() + " lost"});
      else found.erase(it);
    }
  for (const auto& [key, v] : found)
    o.diffs.push_back({kExtra, "voice " + key + " on \"" + v->track + "\" made"});
  // No format carries a clip that ends at or before its start: a trip that
  // makes one has cut a clip to nothing.
  const bool had_no_length =
      std::any_of(before.voices.begin(), before.voices.end(), [](const Voice& v) { return v.len <= 0; });
  for (const Voice& v : after.voices)
    if (v.len <= 0 && !had_no_length) o.diffs.push_back({kNoLength, "voice " + v.key() + " on \"" + v.track + "\""});
  for (int i = 0; i < before.clips; ++i) {
    if (missing[static_cast<std::size_t>(i)] == 0) ++o.kept;
    if (missing[static_cast<std::size_t>(i)] == 0 && differs[static_cast<std::size_t>(i)] == 0) ++o.identical;
  }
  if (carries(writer, kAutomation) == nullptr) compare_automation(before.automation, after.automation, writer, o.diffs);
  const Carries* markers = carries(writer, kMarkers);
  if (markers == nullptr || markers->limit > 0) {
    // Positions (within what the format moves them) and names; the lengths
    // where the format has ranges.
    const bool lengths = carries(writer, kMarkerLength) == nullptr;
    const int64_t moved = markers != nullptr ? markers->limit : 0;
    auto points = [lengths](std::vector<Mark> v) {
      for (Mark& m : v) m.len = lengths ? m.len : 0;
      std::sort(v.begin(), v.end());
      return v;
    };
    const std::vector<Mark> a = points(before.markers), b = points(after.markers);
    bool same = a.size() == b.size();
    for (std::size_t i = 0; same && i < a.size(); ++i)
      same = std::llabs(a[i].at - b[i].at) <= moved && a[i].len == b[i].len && a[i].name == b[i].name;
    if (!same) {
      std::ostringstream t;
      t << a.size() << " markers -> " << b.size() << ":";
      for (const Mark& m : b) t << " " << m.at << "+" << m.len << " \"" << m.name << "\"";
      o.diffs.push_back({kMarkers, t.str()});
    }
  }
  return o;
}

// The channels an AES31 list plays, as every program that reads it takes
// them: the width of each entry's source channel field ("1" one, "1~6"
// six), counted in the written list itself (our reader takes "1~2" as a
// whole file of any width).
int adl_channels(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string entry, number, cut, kind, source, channels;
    if (!(f >> entry >> number >> cut >> kind >> source >> channels) || entry != "(Entry)") continue;
    const std::size_t tilde = channels.find('~');
    n += tilde == std::string::npos ? 1 : std::atoi(channels.c_str() + tilde + 1) - std::atoi(channels.c_str()) + 1;
  }
  return n;
}

// ---- the table test -------------------------------------------------------------------

struct Cell {
  const Reader* reader;
  const Writer* writer;
};

std::vector<Cell> all_cells() {
  std::vector<Cell> v;
  for (const Reader& r : kReaders)
    for (const Writer& w : kWriters) v.push_back({&r, &w});
  return v;
}

void PrintTo(const Cell& c, std::ostream* os) { *os << c.reader->id << " -> " << c.writer->id; }

class Translation : public ::testing::TestWithParam<Cell> {};

TEST_P(Translation, KeepsWhatTheFormatCarries) {
  const Reader& r = *GetParam().reader;
  const Writer& w = *GetParam().writer;
  Sources& src = Sources::get();
  ASSERT_TRUE(src.media_ok()) << "sox and ffmpeg are needed to make the media";
  const std::string source = src.source(r);
  ASSERT_FALSE(source.empty()) << "the " << r.id << " source could not be made";

  const Snapshot before = run(load_args(r.format, source, false, r.sets));
  ASSERT_EQ(before.status, 0) << before.err;
  ASSERT_GT(before.clips, 0) << "the source loads no clip";
  if (r.sound_clips > 0) {
    ASSERT_EQ(before.clips, r.sound_clips) << "the sound clips the " << r.id << " source loads";
  }

  const std::string dir = src.cell_dir(std::string(r.id) + "_" + w.id);
  std::vector<Difference> diffs;
  Outcome o;
  o.clips = before.clips;
  const std::string out1 = dir + "/first" + w.ext;
  const Snapshot saved = run(save_args(r.format, source, w, out1, false, r.sets));
  const std::string file1 = written_file(saved, out1);
  // With offline media a save may leave clips out, or refuse, once it has
  // said so in a box that names the offline media.
  std::string told = saved.err;
  std::transform(told.begin(), told.end(), told.begin(), [](unsigned char c) { return std::tolower(c); });
  const bool offline_told = r.offline && told.find("box ") != std::string::npos && told.find("offline") != std::string::npos;
  if (offline_told && saved.status != 0) {
    // Refused with a message: what a save that would drop every clip must do.
  } else if (saved.status != 0 || !fs::exists(file1)) {
    diffs.push_back({kSave, "the save failed: " + saved.err});
  } else {
    const Snapshot after = run(load_args(w.reads_as, file1, false, r.sets));
    if (after.status != 0) {
      diffs.push_back({kReload, "the saved file does not load: " + after.err});
    } else {
      const bool cut_points = WRITES_CUT_POINTS(w.id, r.sets);
      o = compare(before, after, w.id, cut_points);
      diffs = o.diffs;
      if (std::string(w.format) == "aes31" && !r.offline) {
        // The cut points play the placeholder's one channel.
        const std::size_t voices = before.voices.size() + (cut_points ? before.pictures.size() : 0);
        const int written = adl_channels(file1);
        if (written != static_cast<int>(voices))
          diffs.push_back({kChannels, "the list plays " + std::to_string(written) + " channels, the session's clips " +
                                          std::to_string(voices)});
      }
      // The second trip: the written file through the same writer again.
      const std::string dir2 = dir + "/second";
      fs::create_directories(dir2);
      const std::string out2 = dir2 + "/second" + w.ext;
      const Snapshot saved2 = run(save_args(w.reads_as, file1, w, out2, false, r.sets));
      const std::string file2 = written_file(saved2, out2);
      const Snapshot again = saved2.status == 0 && fs::exists(file2) ? run(load_args(w.reads_as, file2, false, r.sets)) : failed_run();
      if (again.status != 0) {
        diffs.push_back({kSecondTrip, "the second trip failed: " + saved2.err + again.err});
      } else {
        const Outcome o2 = compare(after, again, "");
        for (const Difference& d : o2.diffs) diffs.push_back({kSecondTrip, kAspectName[d.aspect] + (": " + d.text)});
        if (again.tracks != after.tracks)
          diffs.push_back({kSecondTrip, "tracks " + std::to_string(after.tracks) + " -> " + std::to_string(again.tracks)});
      }
    }
  }
  std::printf("MATRIX %s %s clips=%d kept=%d identical=%d\n", r.id, w.id, o.clips, o.kept, o.identical);
  std::set<Aspect> reported;
  for (const Difference& d : diffs) {
    if (offline_told && d.aspect == kClips) continue;
    const KnownFault* k = known_fault(r.id, w.id, d.aspect);
    if (k != nullptr) {
      if (reported.insert(d.aspect).second)
        std::printf("KNOWN FAULT %s -> %s %s: %s (%s)\n", r.id, w.id, kAspectName[d.aspect], k->what, d.text.c_str());
      continue;
    }
    ADD_FAILURE() << r.id << " -> " << w.id << " " << kAspectName[d.aspect] << ": " << d.text;
  }
}

std::string cell_name(const ::testing::TestParamInfo<Cell>& info) {
  return std::string(info.param.reader->id) + "_to_" + info.param.writer->id;
}

INSTANTIATE_TEST_SUITE_P(EveryReaderEveryWriter, Translation, ::testing::ValuesIn(all_cells()), cell_name);

std::vector<Cell> split_cells() {
  std::vector<Cell> v;
  for (const char* id : kSplitReaders)
    for (const Reader& r : kReaders)
      if (std::string(r.id) == id)
        for (const Writer& w : kSplitWriters) v.push_back({&r, &w});
  return v;
}

INSTANTIATE_TEST_SUITE_P(SplitSaves, Translation, ::testing::ValuesIn(split_cells()), cell_name);

std::vector<Cell> offline_cells() {
  std::vector<Cell> v;
  for (const Writer& w : kWriters) v.push_back({&kOfflineReader, &w});
  return v;
}

INSTANTIATE_TEST_SUITE_P(OfflineMedia, Translation, ::testing::ValuesIn(offline_cells()), cell_name);

// The voices of before whose sound a trip moved against its file: a voice
// of after that plays the same file's channel within the voice's time
// plays it from another place (position minus source offset). A crossfade
// the automatic fades make widens both clips of a cut by the same amount
// on the timeline and in the file, and a format that times its clips in
// frames moves both alike, so neither counts.
std::vector<std::string> moved_against_their_files(const Snapshot& before, const Snapshot& after) {
  std::vector<std::string> moved;
  for (const Voice& v : before.voices) {
    std::set<int64_t> places;
    for (const Voice& w : after.voices)
      if (w.file == v.file && w.channel == v.channel && w.at < v.at + v.len && w.at + w.len > v.at)
        places.insert(w.at - w.src);
    if (places.empty() || places.count(v.at - v.src) != 0) continue;
    std::string text = "voice " + v.key() + " \"" + v.name + "\" on \"" + v.track + "\" plays its file at " +
                       std::to_string(v.at - v.src) + ", after the trip at";
    for (int64_t p : places) text += " " + std::to_string(p);
    moved.push_back(text);
  }
  return moved;
}

std::string marks_text(const std::vector<Mark>& marks) {
  std::string t;
  for (const Mark& m : marks) t += " " + std::to_string(m.at) + "+" + std::to_string(m.len) + " \"" + m.name + "\"";
  return t;
}

// Every cell again with the program's default options (automatic fades,
// "Marker to clip", "save scenes", "edit clear"): three trips out and back
// through the writer. The first keeps every clip's sound where it was
// against its file; the second and the third give the first trip's
// session: every clip's fields, the tracks with their names, kinds and
// formats in their order, the markers in their order, the scenes. What a
// save makes for its writer (region tracks of the markers and scenes, the
// channel tracks of a split) must neither stay in the session nor come
// back from the file as something else.
class DefaultOptions : public ::testing::TestWithParam<Cell> {};

std::vector<std::string> told_left_out(const Snapshot& save);

// The source as the default options load it (once per source), and three
// trips out and back through the writer with the default options, each
// loaded back (a failed save or load fails the test).
struct DefaultTrips {
  Snapshot loaded;
  std::vector<Snapshot> trips;
  std::vector<Snapshot> saves;  // the runs that saved each trip
};

void trips_with_defaults(const Reader& r, const Writer& w, const std::string& cell, DefaultTrips& out) {
  Sources& src = Sources::get();
  ASSERT_TRUE(src.media_ok()) << "sox is needed to make the media";
  const std::string source = src.source(r);
  ASSERT_FALSE(source.empty()) << "the " << r.id << " source could not be made";
  const std::string dir = src.cell_dir(cell + "_" + r.id + "_" + w.id);
  static std::map<std::string, Snapshot> loads;
  auto found = loads.find(r.id);
  if (found == loads.end()) found = loads.emplace(r.id, run(load_args(r.format, source, true, r.sets))).first;
  out.loaded = found->second;
  ASSERT_EQ(out.loaded.status, 0) << out.loaded.err;
  std::string format = r.format, file = source;
  for (int trip = 1; trip <= 3; ++trip) {
    const std::string folder = dir + "/trip" + std::to_string(trip);
    fs::create_directories(folder);
    const std::string target = folder + "/trip" + std::to_string(trip) + w.ext;
    out.saves.push_back(run(save_args(format, file, w, target, true, r.sets)));
    const Snapshot& saved = out.saves.back();
    file = written_file(saved, target);
    ASSERT_TRUE(saved.status == 0 && fs::exists(file)) << "trip " << trip << ": the save failed: " << saved.err;
    format = w.reads_as;
    out.trips.push_back(run(load_args(format, file, true, r.sets)));
    ASSERT_EQ(out.trips.back().status, 0) << "trip " << trip << ": the saved file does not load: " << out.trips.back().err;
  }
}

// The second and third trips give the first trip's session: every clip's
// fields, the tracks with their names, kinds and formats in their order,
// the markers in their order, the scenes.
void expect_steady(const Reader& r, const Writer& w, const std::vector<Snapshot>& trips) {
  for (std::size_t i = 1; i < trips.size(); ++i) {
    const Outcome o = compare(trips[0], trips[i], "");
    for (const Difference& d : o.diffs)
      ADD_FAILURE() << r.id << " -> " << w.id << " trip " << i + 1 << " " << kAspectName[d.aspect] << ": " << d.text;
    EXPECT_EQ(trips[i].tracks, trips[0].tracks) << "trip " << i + 1;
    EXPECT_EQ(trips[i].clips, trips[0].clips) << "trip " << i + 1;
    EXPECT_EQ(trips[i].track_list, trips[0].track_list) << "trip " << i + 1;
    EXPECT_EQ(trips[i].markers_in_order, trips[0].markers_in_order)
        << "trip " << i + 1 << ":" << marks_text(trips[i].markers_in_order) << " for" << marks_text(trips[0].markers_in_order);
    EXPECT_EQ(trips[i].scenes, trips[0].scenes)
        << "trip " << i + 1 << ":" << marks_text(trips[i].scenes) << " for" << marks_text(trips[0].scenes);
  }
}

TEST_P(DefaultOptions, TripsGiveTheFirstTripsSession) {
  const Reader& r = *GetParam().reader;
  const Writer& w = *GetParam().writer;
  DefaultTrips t;
  trips_with_defaults(r, w, "defaults", t);
  if (HasFatalFailure()) return;
  for (const std::string& m : moved_against_their_files(t.loaded, t.trips[0]))
    ADD_FAILURE() << r.id << " -> " << w.id << " trip 1 moved the sound: " << m;
  // No save tells a marker it writes (its region clip) as left out.
  for (std::size_t i = 0; i < t.saves.size(); ++i)
    for (const std::string& m : told_left_out(t.saves[i]))
      for (const Mark& k : t.trips[i].markers)
        if (m.size() > k.name.size() && m.compare(m.size() - k.name.size() - 1, std::string::npos, "/" + k.name) == 0)
          ADD_FAILURE() << r.id << " -> " << w.id << " trip " << i + 1 << ": the marker " << k.name
                        << " comes back, but the save told it as left out";
  expect_steady(r, w, t.trips);
}

INSTANTIATE_TEST_SUITE_P(EveryReaderEveryWriter, DefaultOptions, ::testing::ValuesIn(all_cells()), cell_name);

// ---- overlaps -------------------------------------------------------------------------

// Lists whose clips overlap as conform and picture editors' lists lay them,
// a shape per track: a clip that enters a crossfade while the clip before
// still overlaps (a 1 s fade-out over 0.2 s of overlap, and a third clip
// fading in within the second's fade-in), three clips deep with a short one
// inside the second, clips stacked at one start with and without handles
// (the later one shorter, longer, one of them a clip that plays its file
// whole), a clip inside another, a doubled edit, overlaps without fades two
// and three deep, crossfades with fades longer than the overlap and than
// the clip between them, and hard cuts with and without handles; as an
// AES31 list and as a CMX list with dissolves and stacked edits.
std::string build_picture_list(const std::string& media) { return testing_support::PICTURE_EDITOR_LIST(3000, media); }

const Reader kOverlapReaders[] = {
    {"aes31_overlaps", "aes31", "aes31_overlaps.adl", "", nullptr},
    {"cmx_overlaps", "cmx", "cmx_overlaps.edl", "", nullptr},
    // Short clips inside long ones: one inside a long clip (with and
    // without fades), two inside one, one inside the middle clip of
    // three; markers sharing places.
    {"aes31_inside", "aes31", "aes31_inside.adl", "", nullptr},
    // Picture events that overlap on two video tracks, beside sound: a
    // CMX list carries them on its one picture channel.
    {"vegas_video_tracks", "vegas", "vegas_video_tracks.txt", "", nullptr},
};
// A picture editor's list of 3,000 edits with dissolves and edits laid
// over and inside others, out and back through PTX (every writer takes it
// alike, at some seconds a cell under the sanitizers).
const Reader kPictureList = {"picture_list", "cmx", "", "", build_picture_list};

// Half the automatic fade of the default options (10 ms at 48000 Hz): how
// far a clip may reach beyond its ends after a save.
constexpr int64_t kHalfAutoFade = 240;

// The voices of a trip that play their file from another place than every
// voice of the source that plays the same file's channel where they play,
// or that reach beyond such a voice's ends by more than half an automatic
// fade; on a format's grid (grid > 0) within a step of it. And the source's
// voices no voice of the trip plays at their place.
struct Placing {
  std::vector<std::string> moved, past_out, lost;
};

Placing placing(const Snapshot& source, const Snapshot& trip, int64_t grid) {
  Placing p;
  const auto same_place = [grid](const Voice& v, const Voice& w) {
    const int64_t d = (w.at - w.src) - (v.at - v.src);
    return grid > 0 ? std::llabs(d) < grid : d == 0;
  };
  const int64_t reach = kHalfAutoFade + grid;
  for (const Voice& w : trip.voices) {
    bool placed = false, within = false, near = false;
    for (const Voice& v : source.voices) {
      if (v.file != w.file || v.channel != w.channel) continue;
      if (w.at >= v.at + v.len + reach || w.at + w.len <= v.at - reach) continue;
      near = true;
      if (!same_place(v, w)) continue;
      placed = true;
      within = within || (w.at >= v.at - reach && w.at + w.len <= v.at + v.len + reach);
    }
    const std::string what = "voice " + w.key() + " \"" + w.name + "\" on \"" + w.track + "\"";
    if (near && !placed) p.moved.push_back(what + " plays its file from another place");
    else if (!near) p.moved.push_back(what + " plays what the source does not");
    else if (!within) p.past_out.push_back(what);
  }
  for (const Voice& v : source.voices) {
    bool kept = false;
    for (const Voice& w : trip.voices)
      kept = kept || (v.file == w.file && v.channel == w.channel && same_place(v, w) && w.at < v.at + v.len &&
                      w.at + w.len > v.at);
    if (!kept) p.lost.push_back("voice " + v.key() + " \"" + v.name + "\" on \"" + v.track + "\"");
  }
  return p;
}

// The fields of a dump line that another line of the same record gives
// otherwise, as "NAME: was -> is".
std::string changed_fields(const std::string& was, const std::string& is) {
  const auto fields = [](const std::string& line) {
    std::vector<std::string> names;
    for (std::size_t at = line.find(' '); at != std::string::npos; at = line.find(' ', at + 1)) {
      const std::size_t eq = line.find('=', at);
      if (eq == std::string::npos) break;
      const std::string name = line.substr(at + 1, eq - at - 1);
      if (!name.empty() && name.find_first_of(" \"") == std::string::npos &&
          std::all_of(name.begin(), name.end(), [](char ch) { return std::isupper(static_cast<unsigned char>(ch)) || std::isdigit(static_cast<unsigned char>(ch)); }))
        names.push_back(name);
    }
    return names;
  };
  std::string text;
  for (const std::string& f : fields(was)) {
    const std::string a = testing_support::DUMP_FIELD(was, f), b = testing_support::DUMP_FIELD(is, f);
    if (a != b) text += "\n  " + f + ": " + a + " -> " + b;
  }
  return text.empty() ? "\n  " + is : text;
}

// The places where the source's tracks sound and the trip does not: at
// each place of a track the clip that plays there (of those that lie there
// the last in time order, ties in list order) must be played by a voice of
// the trip from the same file's channel, in sync (on a format's grid
// within a step of it, and that step spared at each end).
using Spans = std::vector<std::pair<int64_t, int64_t>>;

// What of each voice of a session sounds on its track where one clip plays
// at a time: its stretch of the timeline without what later clips (in time
// order, ties in list order) lie over.
std::map<const Voice*, Spans> heard_parts(const Snapshot& source) {
  std::map<const Voice*, Spans> heard;
  std::map<std::string, std::vector<const Voice*>> tracks;
  for (const Voice& v : source.voices) tracks[v.track + "#" + std::to_string(v.channel)].push_back(&v);
  for (auto& [name, voices] : tracks) {
    std::stable_sort(voices.begin(), voices.end(), [](const Voice* a, const Voice* b) { return a->at < b->at; });
    for (std::size_t i = 0; i < voices.size(); ++i) {
      const Voice& v = *voices[i];
      Spans parts{{v.at, v.at + v.len}};
      for (std::size_t j = i + 1; j < voices.size(); ++j) {
        const Voice& w = *voices[j];
        Spans rest;
        for (const auto& [a, b] : parts) {
          if (w.at > a) rest.emplace_back(a, std::min(b, w.at));
          if (w.at + w.len < b) rest.emplace_back(std::max(a, w.at + w.len), b);
        }
        parts.swap(rest);
      }
      heard[&v] = parts;
    }
  }
  return heard;
}

std::vector<std::string> silent_places(const Snapshot& source, const Snapshot& trip, int64_t grid) {
  std::vector<std::string> silent;
  for (const auto& [voice, parts] : heard_parts(source)) {
    const Voice& v = *voice;
    {
      for (auto [a, b] : parts) {
        a += grid;
        b -= grid;
        // The parts of [a, b) the trip's voices of the file, in sync, leave.
        for (bool gap = true; gap && a < b;) {
          gap = false;
          for (const Voice& w : trip.voices) {
            const int64_t d = (w.at - w.src) - (v.at - v.src);
            if (w.file != v.file || w.channel != v.channel || (grid > 0 ? std::llabs(d) >= grid : d != 0)) continue;
            if (w.at <= a && a < w.at + w.len) {
              a = w.at + w.len;
              gap = true;
            }
          }
        }
        if (a < b)
          silent.push_back("voice " + v.key() + " \"" + v.name + "\" on \"" + v.track + "\" is silent from " +
                           std::to_string(a) + " to " + std::to_string(b));
      }
    }
  }
  return silent;
}

// The clips a save's messages say it left out ("NAME at ... in TRACK ...
// left out", or a doubled edit cleared), as "TRACK/NAME" or, for a cleared
// edit, its whole line.
std::vector<std::string> told_left_out(const Snapshot& save) {
  std::vector<std::string> told;
  for (const std::string& m : save.messages) {
    if (m.find("Edit cleared") != std::string::npos) {
      told.push_back(m);
      continue;
    }
    const std::size_t name = m.find("Saving: "), at = m.find(" at "), in = m.find(" in ", at == std::string::npos ? 0 : at);
    const std::size_t end = m.find(" lies under ");
    if (m.find("left out") == std::string::npos || name == std::string::npos || at == std::string::npos ||
        in == std::string::npos || end == std::string::npos)
      continue;
    told.push_back(m.substr(in + 4, end - in - 4) + "/" + m.substr(name + 8, at - name - 8));
  }
  return told;
}

std::vector<Cell> overlap_cells() {
  std::vector<Cell> v;
  for (const Reader& r : kOverlapReaders)
    for (const Writer& w : kWriters) v.push_back({&r, &w});
  v.push_back({&kPictureList, writer_by_id("ptx")});
  return v;
}

// Each overlap list with the default options, three trips out and back
// through every writer: the first keeps every clip's sound where it was
// against its file (position minus source offset) and no clip plays past
// its out point by more than its automatic fade; a clip it leaves out it
// says it leaves out; the second and third give the first trip's session,
// every field of every track and clip.
class Overlaps : public ::testing::TestWithParam<Cell> {};

TEST_P(Overlaps, KeepSyncAndOutPointsAndTripsAreSteady) {
  const Reader& r = *GetParam().reader;
  const Writer& w = *GetParam().writer;
  DefaultTrips t;
  trips_with_defaults(r, w, "overlaps", t);
  if (HasFatalFailure()) return;
  const Carries* grid = carries(w.id, kClips);
  // The picture clips' cut points where the format has no picture tracks.
  const Snapshot source = WRITES_CUT_POINTS(w.id, r.sets) ? WITH_CUT_POINTS(t.loaded) : t.loaded;
  const Placing p = placing(source, t.trips[0], grid != nullptr ? grid->limit : 0);
  for (const std::string& m : p.moved) ADD_FAILURE() << r.id << " -> " << w.id << " trip 1: " << m;
  for (const std::string& m : p.past_out)
    ADD_FAILURE() << r.id << " -> " << w.id << " trip 1: " << m << " plays past its out point";
  for (const std::string& m : silent_places(source, t.trips[0], grid != nullptr ? grid->limit : 0))
    ADD_FAILURE() << r.id << " -> " << w.id << " trip 1: " << m;
  // Each clip left out is told by its name, and each clip told as left out
  // is one that is.
  const std::vector<std::string> told = told_left_out(t.saves[0]);
  for (const Voice& v : t.loaded.voices)
    for (const std::string& l : p.lost)
      if (l.find("voice " + v.key() + " ") == 0) {
        const bool said = std::any_of(told.begin(), told.end(), [&v](const std::string& m) {
          return m == v.track + "/" + v.name || (m.find("Edit cleared") != std::string::npos && m.find("/" + v.file + ".") != std::string::npos);
        });
        EXPECT_TRUE(said) << r.id << " -> " << w.id << ": " << l << " is left out without a word";
      }
  // A clip told as lying under the clips after it does: on its track, as
  // many clips of its name as are told so lie under later ones whole.
  std::map<std::string, std::set<int>> covered;
  for (const auto& [v, parts] : heard_parts(t.loaded))
    if (parts.empty()) covered[v->track + "/" + v->name].insert(v->clip);
  std::map<std::string, std::size_t> told_under;
  for (const std::string& m : told)
    if (m.find("Edit cleared") == std::string::npos) ++told_under[m];
  for (const auto& [m, n] : told_under)
    EXPECT_LE(n, covered[m].size()) << r.id << " -> " << w.id
                                    << ": told as left out, but no clip the clips after it cover: " << m;
  expect_steady(r, w, t.trips);
  for (std::size_t i = 1; i < t.trips.size(); ++i) {
    const std::vector<std::string>& a = t.trips[0].records;
    const std::vector<std::string>& b = t.trips[i].records;
    EXPECT_EQ(a.size(), b.size()) << r.id << " -> " << w.id << " trip " << i + 1 << ": tracks and clips";
    int shown = 0;
    for (std::size_t k = 0; k < std::min(a.size(), b.size()) && shown < 6; ++k)
      if (a[k] != b[k]) {
        ++shown;
        ADD_FAILURE() << r.id << " -> " << w.id << " trip " << i + 1 << ", " << a[k].substr(0, a[k].find(' '))
                      << " of the first trip's line " << k + 1 << ":" << changed_fields(a[k], b[k]);
      }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, Overlaps, ::testing::ValuesIn(overlap_cells()), cell_name);

}  // namespace
