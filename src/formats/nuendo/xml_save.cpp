// The Nuendo XML save: its values of the save frame, its step sequence, and
// the two export preparations of expanded multichannel tracks.
#include "formats/nuendo/xml_save.h"

#include <sys/stat.h>

#include <cmath>
#include <string>
#include <unordered_map>

#include "audio/audio_steps.h"
#include "audio/split.h"
#include "formats/frame/format_names.h"
#include "formats/frame/rates.h"
#include "formats/frame/save_presets.h"
#include "formats/frame/save_steps.h"
#include "formats/nuendo/xml_vocabulary.h"
#include "formats/nuendo/xml_write.h"
#include "model/id_index.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/marker_transforms.h"
#include "model/messages.h"
#include "model/path_parts.h"
#include "model/registry.h"
#include "model/save_ledger.h"
#include "model/saveliste.h"
#include "model/timecode.h"
#include "model/ui_port.h"
#include "model/zeile.h"

namespace nuendo {

using namespace model;

namespace {

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

AUDIOZEIGER loaded_file(int64_t id) {
  for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a != nullptr; a = a->NEXT)
    if (a->ID == id) return a;
  return nullptr;
}

// The files of the session by id while the split runs: the first record of
// an id, as a walk of the file list from its head finds it. The channel
// files the split registers come behind the loaded ones.
class FileIds {
 public:
  FileIds() : loaded_(ANFANG_DATEI_ZEIGER, &audioliste::ID) {}
  AUDIOZEIGER find(int64_t id) const {
    if (AUDIOZEIGER a = loaded_.find(id)) return a;
    auto it = added_.find(id);
    return it == added_.end() ? nullptr : it->second;
  }
  void add(AUDIOZEIGER a) {
    if (loaded_.find(a->ID) == nullptr) added_.emplace(a->ID, a);
  }

 private:
  MediaIdIndex loaded_;
  std::unordered_map<int64_t, AUDIOZEIGER> added_;
};

// The channel a clip plays: 0 counts as the first.
int clip_channel(const eventliste& c) { return c.CHANNEL <= 0 ? 1 : c.CHANNEL; }

void relink(EVENTZEIGER c, int64_t id, const std::string& path) {
  c->DATEIID = id;
  c->ORIGDATEIID = id;
  c->PFAD = path;
  c->MULTICHANNEL = 0;
}

// The base name of F's channel files: F's name cleaned (its folder kept),
// "#1" before its extension, "-k" before that when the name is taken.
std::string split_base(const std::string& folder, const audioliste& f) {
  const std::string file = FILE_NAME_PART(f.PFAD);
  const std::string stem_raw = WITHOUT_EXTENSION(file);
  const std::string ext = file.substr(stem_raw.size());
  std::string stem = stem_raw;
  ENTFERNE_ZEICHEN(stem, ',');
  const std::string first = folder + stem + "#1" + ext;
  if (!exists(first)) return first;
  for (int k = 1;; ++k) {
    const std::string name = folder + stem + "-" + std::to_string(k) + "#1";
    if (!exists(name + ext)) return name;
  }
}

// A clip whose channel lies beyond the channel files of its split file
// keeps its file; the message names the first channel file's id.
void channel_beyond(const audioliste& f, const eventliste& c) {
  FEHLERSAMMELN("Splitting: force channel ident: " + std::to_string(f.extra().NEXTCHANNELID) + " " +
                std::to_string(c.CHANNEL) + " " + std::to_string(c.DATEIID) + " " + c.PFAD + " " +
                WANDEL_SAMPLESTOTC(true, c.PLAYIN + OFFSET, SAMPLERATE));
}

// Splits F for clip c, registers the channel files chained from F and
// relinks c to the file of its channel.
void split_file(AUDIOZEIGER f, EVENTZEIGER c, const std::string& folder, int& splits, int32_t total, FileIds& ids) {
  const std::string base = split_base(folder, *f);
  NAMENARRAY.clear();
  ++splits;
  ui().status(0, "...split file " + std::to_string(base.size()) + " " + FILE_NAME_PART(c->PFAD));
  ui().status(2, std::to_string(splits) + "/" + std::to_string(total));
  ui().pump();
  const audio::StepResult r = audio::STEPS().SPLITAUDIO_WAV(f, base);
  // The save cannot go on without the channels of a file the split takes.
  if (!audio::SPLIT_MADE(r, f->PFAD, audio::SPLIT_TAKES(f->FORMAT, f->OFFLINE != 0)) && MEDIA_FAULTED()) return;
  const uint8_t n = r.files;
  AUDIOZEIGER before = nullptr;
  bool relinked = false;
  for (int j = 1; j <= n && static_cast<std::size_t>(j) <= NAMENARRAY.size(); ++j) {
    ++SAVEDAUDIODATEIEN;
    std::string path = NAMENARRAY[static_cast<std::size_t>(j - 1)];
    int64_t id = 0;
    uint8_t multichannel = 0;
    AUDIODATEI_NEU(ANFANG_DATEI_ZEIGER, path, id, multichannel, 0, "", "AUDIO", 0);
    ids.add(ANFANG_DATEI_ZEIGER->LAST != nullptr ? ANFANG_DATEI_ZEIGER->LAST : ANFANG_DATEI_ZEIGER);
    int64_t offset = 0;
    PROOF_EXIST(ANFANG_DATEI_ZEIGER, path, id, multichannel, offset, c->RECIN, c->RECOUT, "AUDIO", 0);
    AUDIOZEIGER added = ids.find(id);
    if (j == 1) f->set_extra().NEXTCHANNELID = id;
    else if (before != nullptr) before->set_extra().NEXTCHANNELID = id;
    before = added;
    if (j == clip_channel(*c)) {
      // The clip leaves F only here: a split that made no file for its
      // channel leaves it, and F's count, as they were.
      --f->REFCOUNT;
      relink(c, id, path);
      relinked = true;
    }
  }
  if (!relinked) channel_beyond(*f, *c);
}

// Relinks c through the channel chain of the split F.
void relink_split(AUDIOZEIGER f, EVENTZEIGER c, const FileIds& ids) {
  AUDIOZEIGER a = ids.find(f->extra().NEXTCHANNELID);
  AUDIOZEIGER found = nullptr;
  const int channel = clip_channel(*c);
  for (int j = 1; j <= f->CHANNELS && a != nullptr; ++j, a = a->NEXT)
    if (j == channel) found = a;
  if (found == nullptr) {
    // The channel lies beyond the files made: the clip keeps its file.
    channel_beyond(*f, *c);
    return;
  }
  std::string path;
  int64_t id = found->ID;
  uint8_t multichannel = 0;
  int64_t offset = 0;
  PROOF_EXIST(ANFANG_DATEI_ZEIGER, path, id, multichannel, offset, c->RECIN, c->RECOUT, "", 0);
  relink(c, id, path.empty() ? found->PFAD : path);
}

bool converts_mxf() { return MXFFILESTOCONVERT && MXFTOWAV && ui().option_box(OptionBox::ConvertMXFs); }

// Whether a clip of a selected track plays one channel of an online file
// of more channels than its track has: a Pro Tools track of fewer channels
// than its file (SPLITPTX, as the load found it), or a clip an edit list
// gave one channel of its file. Such a clip plays its channel's file of a
// split. The files are found by the ids they were loaded with, so the
// answer is the same while a save list stands.
bool plays_channels_of_files() {
  if (SPLITPTX) return true;
  const MediaIdIndex loaded(ANFANG_DATEI_ZEIGER, &audioliste::ORIGID);
  ChannelTracks channel_tracks;
  int32_t channels = 1;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    if (!channel_tracks.follows_head(*t) && PLAYS_AUDIO(t->TYP)) channels = t->CHANNELINDEX + 1;
    if (t->SELECTED == 0) continue;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      if (PLAYS_EVERY_CHANNEL(*c) || c->MULTICHANNEL == 0) continue;
      const AUDIOZEIGER f = loaded.find(c->ORIGDATEIID);
      if (f != nullptr && f->TYP == "AUDIO" && f->OFFLINE == 0 && f->CHANNELS > channels) return true;
    }
  }
  return false;
}
bool splits_channels() { return plays_channels_of_files() && ui().option_box(OptionBox::SplitStereoFiles); }
bool combines_multimono() { return COMBINEMULTIMONO >= 1; }
bool scenes_saved() { return SAVESCENES_; }

// The clips of multichannel files relinked to mono channel files the split
// makes (SPLITREPLACEEVENTSPTX).
bool channel_files(const frame::SaveStepArgs& s) {
  SPLITREPLACEEVENTSPTX(s.P, s.T);
  return true;
}

// The mono channel files of a split clip interleaved into one file, or the
// multichannel tracks made mono.
bool combine_or_split(const frame::SaveStepArgs& s) {
  if (ui().option_box(OptionBox::CombineSplitFiles)) audio::STEPS().COMBINEMULTITRACKS(s.P, s.T);
  else SPLITPTXMULTITRACKS();
  return true;
}

// The channel tracks the save still writes after the head has taken the
// ones it plays whole (frame::CHANNEL_TRACKS_LEFT_OUT) hold clips of their
// own: a right channel's clip at a place where the left plays another file,
// or mono files the combination did not interleave. Each becomes a track of
// its own in the layout of its files, for the writer only (the Save gives
// the session back), so none of its clips is passed over with the
// head's channels.
bool own_channel_tracks(const frame::SaveStepArgs&) {
  ChannelTracks channel_tracks;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    if (!channel_tracks.follows_head(*t) || t->SELECTED == 0 || t->CLIPLISTE == nullptr) continue;
    t->CHANNELOFHEAD = 0;
    t->FORMAT = "mono";
  }
  return true;
}

// The scene list made from the markers, for the writer only (the Save
// gives the session back without it); a SCENEDIGITS that is no number ends
// the save.
bool scene_list(const frame::SaveStepArgs&) { return MARKERTOSCENES(); }

// The steps between the save dialog and the writer, what runs when and
// what each does to what the save list is built from. The gain offsets
// change nothing the list reads, nor do the channel tracks made tracks of
// their own (own_channel_tracks: their layout only). The "A# ..." copies
// of the MARKER tracks and the scene list are the writer's, made of the
// list that stands; the Save gives the session back without them.
const frame::SaveOrder& nuendo_order() {
  using enum frame::ListInput;
  static const frame::SaveOrder order = {
      {frame::ALWAYS, frame::GAIN_OFFSETS, Kept},
      {converts_mxf, frame::CONVERT_MXF, Changed},
      {frame::FADES_OVERSIZED, frame::CONSOLIDATE, Changed},
      {frame::PHASE_INVERTED, frame::PHASE_INVERT, Changed},
      {splits_channels, channel_files, Changed},
      {combines_multimono, combine_or_split, Changed},
      {frame::TRACKS_SPLIT, frame::TRACKS_TO_MONO, Changed},
      {frame::CHANNEL_TRACKS_SELECTED, frame::CHANNEL_TRACKS_LEFT_OUT, Changed, frame::CHANNEL_TRACKS_BACK},
      {frame::ALWAYS, own_channel_tracks, Kept},
      {frame::ALWAYS, frame::LIST_BUILT, Kept},
      {frame::SPLITTING, frame::SPLIT_FILES, Kept},
      {frame::ALWAYS, frame::SHORT_NAMES, Kept},
      {frame::COPYING, frame::COPY_FILES, Kept},
      {frame::CONVERTING, frame::CONVERT_FILES, Kept},
      {frame::RENAMING, frame::RENAME_FILES, Kept},
      {frame::MARKERS_TO_CLIPS, frame::MARKER_TRACKS, Kept},
      {scenes_saved, scene_list, Kept},
      {frame::ALWAYS, frame::EMPTY_TRACK, Kept},
  };
  return order;
}

// The media steps that make the project folder WORT; the document goes
// into it when one of them runs.
bool project_folder_made() {
  return frame::AUDIO_STEPS_SELECTED() || converts_mxf() || splits_channels() ||
         (COMBINEMULTIMONO >= 1 && ui().option_box(OptionBox::CombineSplitFiles));
}

// The presets of the options dialog: the track list's row after the
// focused one shown, the gain bars from the loudest clip and automation,
// the ticks the session calls for (only set, never cleared). The marker
// export box is preset for this save only (dialog_presets).
void before_options() {
  ui().track_list_select_item(ui().track_list_item_index() + 1);
  ui().set_gain_reduce(GainBar::ClipGainReduce, frame::GAIN_BAR_PRESET(MAXCLIPGAIN, 24, 23));
  ui().set_gain_reduce(GainBar::AutomationGainReduce, frame::GAIN_BAR_PRESET(MAXAUTOMATIONGAIN, 6, 6));
  if (plays_channels_of_files()) ui().set_option_box(OptionBox::SplitStereoFiles, true);
  if (COMBINEMULTIMONO > 0) ui().set_option_box(OptionBox::CombineSplitFiles, true);
  if (MXFFILESTOCONVERT) ui().set_option_box(OptionBox::ConvertMXFs, true);
}

}  // namespace

bool NUENDO_FRAME_CODE() {
  PT5_FRAMERATE = FRAME_TYPE(FRAMERATE);
  if (PT5_FRAMERATE != 0) return true;
  if (!frame::ASK_FRAMERATE_AS_25()) return false;
  PT5_FRAMERATE = FRAME_TYPE(25);
  return true;
}

void SPLITREPLACEEVENTSPTX(const std::string& P, const std::string& T) {
  // The save frame has made P and its "Audio Files" and put the document
  // into P (ZIELDATEINAME) before any step runs; the split works with full
  // paths and changes no working folder.
  (void)T;
  const std::string folder = P + "/Audio Files/";
  const int32_t total = SAVEDAUDIODATEIEN;
  int splits = 0;
  int channels = 0;
  FileIds ids;
  ChannelTracks channel_tracks;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    // A channel track keeps the count of its multichannel track.
    if (!channel_tracks.follows_head(*t) && PLAYS_AUDIO(t->TYP)) channels = t->CHANNELINDEX + 1;
    if (t->SELECTED == 0) continue;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      AUDIOZEIGER f = ids.find(c->DATEIID);
      if (f == nullptr) continue;
      // A clip that plays every channel of its file keeps it.
      if (f->TYP == "AUDIO" && f->OFFLINE == 0 && f->CHANNELS != channels && !PLAYS_EVERY_CHANNEL(*c)) {
        if (f->MULTICHANNEL != 0 && f->extra().NEXTCHANNELID == 0) {
          split_file(f, c, folder, splits, total, ids);
          if (MEDIA_FAULTED()) return;
        }
        else if (f->extra().NEXTCHANNELID != 0 && f->CHANNELS > channels) relink_split(f, c, ids);
      } else if (!(t->TYP == "AUDIO" && f->CHANNELS < channels)) {
        f->USED = 1;
      }
    }
  }
}

void SPLITPTXMULTITRACKS() {
  ui().status(0, "split PTX Multitracks ...");
  ui().pump();
  TRACKZEIGER t = ANFANGTRACKZEIGER;
  while (t != nullptr) {
    if (t->SELECTED == 0 || t->TYP != "AUDIO" || t->FORMAT == "mono") {
      t = t->NEXT;
      continue;
    }
    int widest = 0;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) {
      if (c->TYP != "AUDIO") continue;
      if (AUDIOZEIGER f = loaded_file(c->DATEIID); f != nullptr && f->CHANNELS > widest) widest = f->CHANNELS;
    }
    if (!ui().option_box(OptionBox::SplitTracks) && widest != 1) {
      t = t->NEXT;
      continue;
    }
    const int count = t->CHANNELINDEX;
    for (int k = 0; k <= count && t != nullptr; ++k, t = t->NEXT) {
      t->FORMAT = "mono";
      t->STEREOSPLIT = 0;
      t->CHANNELINDEX = 0;
      t->CHANNELOFHEAD = 0;
      if (t->PREV != nullptr) {
        t->OUTID = t->PREV->OUTID;
        t->OUTPUT = t->PREV->OUTPUT;
        t->OUTFORMAT = t->PREV->OUTFORMAT;
        t->TYP = "AUDIO";
      }
    }
  }
}

// The save, top to bottom: the question on the media the translation
// changes, the frame's checks and summary, the options (the marker export
// preset for this save), the save dialog and its checks (the frame code),
// the renaming question, the project folder, the target, the steps of
// nuendo_order and the writer.
frame::Outcome SAVE_NUENDO_XML() {
  frame::SaveParams p = frame::PROJECT_SAVE();
  // An event plays its clip's file with every channel: a clip of one
  // channel plays the file of its channel that the split makes.
  p.leaves_out.channels_of_files = true;
  p.options_caption = "Set options to save Steinberg XML Track Archive";
  p.save_text = "save as Steinberg XML file...          ";
  p.filter = frame::NUENDO_XML.save_filter;
  p.title = "Save as Steinberg XML";
  p.creating_text = "creating Steinberg XML track archive ...";
  p.oversized_notice =
      "There are oversized fades, phase-inverted or multitrack files in media. For correct translation they "
      "will be consolidate.";
  p.oversized_when = [] { return OVERLOADEDFADES >= 1 || PHASENINVERTED >= 1 || plays_channels_of_files(); };
  p.before_options = before_options;
  p.dialog_presets = {{OptionBox::ExportLoadedMarker, [] { return MARKERANZAHL > 0; }}};
  p.proposed_extension = ".xml";
  p.extension_dropped = [] {
    return OVERLOADEDFADES >= 1 || PHASENINVERTED >= 1 || plays_channels_of_files() || SPLIT || COPYALL || CONVERT;
  };
  p.forced_extension = ".xml";
  p.check = NUENDO_FRAME_CODE;
  p.redirect = project_folder_made;
  p.ending.log_foot_on_failure = true;
  const frame::Writer write = [](frame::SaveTarget& target) {
    WRITE_NUENDO_XML(target.out());
    return true;
  };
  frame::Save save(p);
  if (!save.opening_question() ||
      !save.oversized_fades(
          "There are oversized fades, phase-inverted or multitrack files in offline media. For correct translation "
          "they should consolidate.\r\nDo you continue saving with offline files?") ||
      !save.rates_and_selection() || !save.offline_before_options() || !save.summary() || !save.options() ||
      !save.after_options() || !save.save_dialog() || !save.checks() || !save.rename_question() ||
      !save.project_folder() || !save.target() || !save.steps(nuendo_order()) || !save.write(write))
    return save.ended();
  return save.done();
}

}  // namespace nuendo
