// The PTX save: its values of the save frame, its step sequence and the
// writer handed to the frame's save target.
#include "formats/protools/ptx_save.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "audio/audio_steps.h"
#include "formats/frame/format_names.h"
#include "formats/frame/rates.h"
#include "formats/frame/save_presets.h"
#include "formats/frame/save_steps.h"
#include "formats/protools/ptx_tracks.h"
#include "formats/protools/ptx_write.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/marker_transforms.h"
#include "model/messages.h"
#include "model/saveliste.h"
#include "model/ui_port.h"

namespace protools {

using namespace model;

namespace {

bool converts_mxf() { return MXF_FILE > 0 && ui().option_box(OptionBox::ConvertMXFs); }

// The media steps that make the project folder WORT: the file goes into
// it when one of them runs. DOUBLEFILES is the count of the short-name
// check before the options.
bool project_folder_made() { return frame::AUDIO_STEPS_SELECTED() || converts_mxf() || DOUBLEFILES > 0; }

// The save's first question: the media that want processing, and offline
// media among them.
bool processing_question() {
  const bool fades = OVERLOADEDFADES >= 1 || PHASENINVERTED >= 1;
  if ((fades || MXF_FILE > 0) && OFFLINE_FILES > 0) {
    if (ui().ask(MsgKind::QuestionNoDefault,
                 "There are MXF files, oversized fades, phase-inverted or multitrack files in offline media. For "
                 "correct translation they should consolidate.\r\nDo you continue saving with offline files?",
                 "Oversized Fades in Project!") == Answer::No) {
      frame::SAVE_ENDED_BY_ANSWER("Oversized Fades in Project!");
      return false;
    }
  } else if (fades) {
    ui().ask(MsgKind::Notice,
             "There are oversized fades, phase-inverted or multitrack files in media. For correct translation they "
             "will be consolidate.",
             "Oversized Fades in Project!");
  }
  EINRUECK = 0;
  return true;
}

// A SCENEDIGITS that is no number ends the save before any media step.
bool scene_digits_ok() { return !SAVESCENES_ || SCENEDIGITS_OK(); }

bool scenes_saved() { return SAVESCENES_; }
bool doubled_names() { return DOUBLEFILES > 0; }

// No copy for names too long: PT5_RENAME is cleared before any media step.
bool long_names_kept(const frame::SaveStepArgs&) {
  PT5_RENAME = false;
  return true;
}

// "Marker to clip": the MARKER tracks as region tracks, or, in a session
// that holds its markers in the marker list only (as every reader gives
// them), the markers as the MARKER region track. The tracks are the
// writer's only: the Save gives the session back without them.
bool marker_tracks_selected() {
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
    if (t->TYP == "MARKER" && t->SELECTED != 0) return true;
  return false;
}

// The selected MARKER tracks copied as region tracks: copies of the
// session's clips, made before the list lists them.
bool copies_marker_tracks() { return frame::MARKERS_TO_CLIPS() && marker_tracks_selected(); }
bool marker_tracks(const frame::SaveStepArgs&) {
  MARKERTRACKSTOAUDIOTRACKS();
  return true;
}

// Without MARKER tracks, the markers as the MARKER region track.
bool markers_made_track() { return frame::MARKERS_TO_CLIPS() && !marker_tracks_selected(); }
bool marker_region_track(const frame::SaveStepArgs&) {
  if (ANF_MARK_ZEIGER != nullptr) frame::REGION_TRACK(ANF_MARK_ZEIGER, "MARKER");
  return true;
}

// The scene list made from the markers and its SCENES region track, for
// the writer only (the Save gives the session back without both); the
// markers stay markers. A SCENEDIGITS that is no number ends the save.
bool scene_track(const frame::SaveStepArgs&) {
  if (!MARKERTOSCENES()) return false;
  if (ANF_SCENE_ZEIGER != nullptr) frame::REGION_TRACK(ANF_SCENE_ZEIGER, "SCENES");
  return true;
}

// The media of doubled names copied under names of their own.
bool copy_doubled(const frame::SaveStepArgs& s) {
  audio::STEPS().COPYDOUBLEFILES(s.P, s.T);
  return true;
}

// UMID chunks taken out of the media this save wrote.
bool remove_umids(const frame::SaveStepArgs& s) {
  PTX_REMOVE_UMIDS(s.P);
  return true;
}

// The steps between the save dialog and the writer, what runs when and
// what each does to what the save list is built from. The markers and
// scenes become their tracks before the save list for the writer is
// built, so that the region clips get save ids like every other clip (the
// placeholder among the listed files). The gain offsets and the long names
// kept change nothing the list reads.
const frame::SaveOrder& ptx_order() {
  using enum frame::ListInput;
  static const frame::SaveOrder order = {
      {frame::ALWAYS, frame::GAIN_OFFSETS, Kept},
      {frame::ALWAYS, long_names_kept, Kept},
      {converts_mxf, frame::CONVERT_MXF, Changed},
      {frame::FADES_OVERSIZED, frame::CONSOLIDATE, Changed},
      {frame::PHASE_INVERTED, frame::PHASE_INVERT, Changed},
      {frame::TRACKS_SPLIT, frame::TRACKS_TO_MONO, Changed},
      {copies_marker_tracks, marker_tracks, Changed},
      {markers_made_track, marker_region_track, Appended},
      {scenes_saved, scene_track, Appended},
      {frame::ALWAYS, frame::LIST_BUILT, Kept},
      {frame::SPLITTING, frame::SPLIT_FILES, Kept},
      {frame::ALWAYS, frame::EMPTY_TRACK, Kept},
      {frame::ALWAYS, frame::SHORT_NAMES, Kept},
      {doubled_names, copy_doubled, Kept},
      {frame::COPYING, frame::COPY_FILES, Kept},
      {frame::CONVERTING, frame::CONVERT_FILES, Kept},
      {frame::ALWAYS, remove_umids, Kept},
      {frame::RENAMING, frame::RENAME_FILES, Kept},
  };
  return order;
}

// The presets of the options dialog: the gain bars from the loudest clip
// gain and automation, and the MXF conversion when the session has MXF
// media to convert.
void before_options() {
  ui().set_gain_reduce(GainBar::ClipGainReduce, frame::GAIN_BAR_PRESET(MAXCLIPGAIN, 24, 23));
  ui().set_gain_reduce(GainBar::AutomationGainReduce, frame::GAIN_BAR_PRESET(MAXAUTOMATIONGAIN, 12, 12));
  if (MXFFILESTOCONVERT) ui().set_option_box(OptionBox::ConvertMXFs, true);
}

}  // namespace

void PTX_REMOVE_UMIDS(const std::string& P) {
  const std::string folder = P + "/Audio Files/";
  // The loaded sound files by id, the first of each id first (a table,
  // not a tree: a list of tens of thousands of files), made at the first
  // original file that is online.
  std::vector<std::pair<int64_t, AUDIOZEIGER>> loaded;
  bool indexed = false;
  const auto by_id = [](const std::pair<int64_t, AUDIOZEIGER>& a, const std::pair<int64_t, AUDIOZEIGER>& b) {
    return a.first < b.first;
  };
  std::deque<audioliste> copies;
  for (SAVEZEIGER f = ANF_SAVE_ZEIGER; f != nullptr; f = f->NEXT) {
    if (f->PFAD.compare(0, folder.size(), folder) == 0) {
      audioliste& c = copies.emplace_back(f->as_file());
      c.NEXT = c.PREV = c.LAST = nullptr;
      if (copies.size() > 1) {
        audioliste& before = copies[copies.size() - 2];
        before.NEXT = &c;
        c.PREV = &before;
        copies.front().LAST = &c;
      }
      continue;
    }
    if (f->TYP != "AUDIO" || f->OFFLINE() != 0) continue;
    if (!indexed) {
      for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a != nullptr; a = a->NEXT)
        if (a->TYP == "AUDIO") loaded.emplace_back(a->ORIGID, a);
      std::stable_sort(loaded.begin(), loaded.end(), by_id);
      indexed = true;
    }
    const auto it = std::lower_bound(loaded.begin(), loaded.end(), std::make_pair(f->ORIGID, AUDIOZEIGER{}), by_id);
    if (it != loaded.end() && it->first == f->ORIGID && (it->second->meta().UMID1 != 0 || it->second->meta().UMID2 != 0))
      FEHLERSAMMELN("UMID kept in original media file: " + f->PFAD);
  }
  if (!copies.empty()) audio::STEPS().REMOVEUMIDCHUNK(&copies.front());
}

// The save, top to bottom: the media question first (processing_question,
// in place of the frame's oversized fades), then the frame's checks,
// summary (with the short names) and options, the save dialog and its
// checks, the renaming question, the project folder, the target, the steps
// of ptx_order and the writer.
frame::Outcome SAVE_PTX_SESSION() {
  frame::SaveParams p = frame::PROJECT_SAVE();
  p.options_caption = "Set options to save PTX Session";
  p.save_text = "save as PTX session file...          ";
  p.filter = frame::PTX_SESSION.save_filter;
  p.title = "Save as PTX session";
  p.creating_text = "creating PTX Session file ...";
  // The session's video track is not written: its clips are left out and
  // the notice says how many.
  p.leaves_out = frame::LeftOutKinds{true, false};
  p.opening_question = processing_question;
  p.questions_before_options = [](frame::Save&) {
    audio::STEPS().CHECKPT5SHORTNAMES(MELD);
    ui().track_list_select_item(ui().track_list_item_index());
    return true;
  };
  p.before_options = before_options;
  p.proposed_extension = ".ptx";
  p.extension_dropped = [] {
    return OVERLOADEDFADES >= 1 || DOUBLEFILES > 0 || PHASENINVERTED >= 1 || MXF_FILE > 0 || SPLIT || COPYALL ||
           CONVERT;
  };
  p.forced_extension = ".ptx";
  p.check_after_rename = scene_digits_ok;
  p.redirect = project_folder_made;
  const frame::Writer write = [](frame::SaveTarget& target) {
    // A failed write is told when the file is committed.
    std::string reason;
    if (!SAVE_PTX(target, reason)) {
      ui().ask(MsgKind::Error, "fehler bei ptx schreiben\r\n" + reason, "ERROR");
      return false;
    }
    return true;
  };
  const std::string rename_text =
      "original Audio source files will be renamed!\r\nOther software can`t find this files!\r\n\n"
      "Do you wish to continue really?";
  frame::Save save(p);
  if (!save.opening_question() || !save.rates_and_selection() || !save.offline_before_options() || !save.summary() ||
      !save.options() || !save.after_options() || !save.save_dialog() || !save.checks() ||
      !save.rename_question(FILES_UMNENNEN || EXT_CHANGE != 0, rename_text) || !save.project_folder() ||
      !save.target() || !save.steps(ptx_order()) || !save.write(write))
    return save.ended();
  return save.done();
}

}  // namespace protools
