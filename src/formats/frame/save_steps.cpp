// The steps between a save's dialog and its writer, and the frame's order.
#include "formats/frame/save_steps.h"

#include <algorithm>

#include "audio/audio_steps.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/marker_transforms.h"
#include "model/registry.h"
#include "model/save_ledger.h"
#include "model/ui_port.h"

namespace frame {

using namespace model;

// Each row whose when holds is bracketed by before_row and after_row, and after_row runs even for
// a row that then ends the save; a false row or a media fault stops the walk before any later row.
bool RUN_IN_ORDER(const SaveOrder& order, const SaveStepArgs& s) {
  for (const SaveStep& step : order) {
    if (!step.when(s)) continue;
    // The undo is handed over before the row runs, so it is kept for the end of the save even
    // where the row then returns false.
    if (step.undo != nullptr) s.save.undo_at_end(step.undo);
    s.save.before_row(step.list);
    const bool went_on = step.what(s);
    s.save.after_row(step.list);
    if (!went_on) return false;
    // A media fault (a file the step could not make) ends the save.
    if (MEDIA_FAULTED()) return false;
  }
  return true;
}

// ---- when

bool ALWAYS() { return true; }
bool FADES_OVERSIZED() { return OVERLOADEDFADES >= 1; }
bool PHASE_INVERTED() { return PHASENINVERTED >= 1; }
bool MARKERS_TO_CLIPS() { return MARKERTOCLIP; }
bool TRACKS_SPLIT() { return ui().option_box(OptionBox::SplitTracks); }
bool SPLITTING() { return SPLIT; }
bool COPYING() { return COPYALL || PT5_RENAME; }
bool CONVERTING() { return CONVERT; }
bool RENAMING() { return FILES_UMNENNEN || EXT_CHANGE != 0; }

// Read from the tracks alone, so a save list that stands changes nothing
// here.
bool CHANNEL_TRACKS_SELECTED() {
  ChannelTracks channel_tracks;
  TRACKZEIGER head = nullptr;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    // head is the latest track that follows no head; a following track counts only when it and
    // that head are both selected. With tracks A, A2 (following A) and B, and A and A2 selected,
    // this returns true at A2.
    if (!channel_tracks.follows_head(*t)) head = t;
    else if (head != nullptr && head->SELECTED != 0 && t->SELECTED != 0) return true;
  }
  return false;
}

// ---- what

bool CONSOLIDATE(const SaveStepArgs& s) {
  audio::STEPS().XML_CLIPSCONSOLIDATE(s.P, s.T);
  return true;
}

bool PHASE_INVERT(const SaveStepArgs& s) {
  audio::STEPS().CLIPSPHASEINVERTING(s.P, s.T);
  return true;
}

bool MARKER_REGIONS(const SaveStepArgs& s) {
  if (s.params.marker_to_clip && ANF_MARK_ZEIGER != nullptr) REGION_TRACK(ANF_MARK_ZEIGER, "MARKER");
  return true;
}

bool MARKER_TRACKS(const SaveStepArgs&) {
  MARKERTRACKSTOAUDIOTRACKS();
  return true;
}

bool TRACKS_TO_MONO(const SaveStepArgs&) {
  SWITCHTRACKSTOMONO();
  return true;
}

bool CHANNEL_TRACKS_LEFT_OUT(const SaveStepArgs& s) {
  s.save.leave_out_channel_tracks();
  return true;
}

void CHANNEL_TRACKS_BACK(Save& save) { save.channel_tracks_back(); }

bool LIST_BUILT(const SaveStepArgs& s) {
  s.save.keep_or_build_list(/*beside_target=*/true);
  return true;
}

bool GAIN_OFFSETS(const SaveStepArgs&) {
  // Both bars are read before the clip bar is set to 0, since reading it afterwards would give a
  // clip offset of 0; the automation bar keeps its value.
  CLIPGAINOFFSET = ui().gain_reduce(GainBar::ClipGainReduce);
  AUTOMATIONGAINOFFSET = ui().gain_reduce(GainBar::AutomationGainReduce);
  ui().set_gain_reduce(GainBar::ClipGainReduce, 0);
  return true;
}

bool CONVERT_MXF(const SaveStepArgs& s) {
  audio::STEPS().CONVERTMXFFILES(s.P, s.T);
  return true;
}

bool SHORT_NAMES(const SaveStepArgs& s) {
  PT5_RENAME = false;
  audio::STEPS().CHECKPT5SHORTNAMES(MELD);
  // The save goes on when no question is to be asked, the report is empty, or the answer is
  // anything but No.
  if (!s.params.ask_short_names || MELD.empty() ||
      ui().ask(MsgKind::QuestionYesDefault, MELD + "Continue?", "Attention") != Answer::No)
    return true;
  SAVE_ENDED_BY_ANSWER("Attention");
  return false;
}

bool SPLIT_FILES(const SaveStepArgs& s) {
  audio::STEPS().SPLIT_STEREO_FILES(s.P, s.T);
  EINFUEGEN_TRACKS_RECHTS(ANFANGTRACKZEIGER);
  return true;
}

bool COPY_FILES(const SaveStepArgs& s) {
  audio::STEPS().COPY_ALL_FILES(s.P, s.T);
  return true;
}

bool CONVERT_FILES(const SaveStepArgs& s) {
  audio::STEPS().CONVERTFILES(s.P, s.T);
  return true;
}

bool RENAME_FILES(const SaveStepArgs&) {
  // The renaming question was answered Yes right after the save dialog.
  audio::STEPS().RENAME_FILES();
  return true;
}

bool EMPTY_TRACK(const SaveStepArgs& s) {
  SAVE_EMPTY_TRACK(s);
  return true;
}

void SAVE_EMPTY_TRACK(const SaveStepArgs& s) {
  if (ANFANGTRACKZEIGER != nullptr) return;
  if (s.params.empty_track_by_append) {
    // A bare record: not counted and without a name.
    TRACKZEIGER t = nullptr;
    APPENDTRACK(ANFANGTRACKZEIGER, t);
  } else {
    NEW_TRACK(nullptr);
  }
}

namespace {

template <class T>
T* tail_of(T* head) {
  if (head == nullptr) return nullptr;
  // The head's LAST holds the list's tail; a head whose LAST is null is taken as its own tail.
  return head->LAST ? head->LAST : head;
}

}  // namespace

int64_t NUMBER_OF_ITS_OWN(AUDIOZEIGER made) {
  // top is the largest ID or ORIGID of any file, made included, and made must not be null. With
  // files 1/1 and 5/7 (ID/ORIGID) beside made at 5/5, made clashes on its ID, top is 7 and made
  // becomes 8/8.
  int64_t top = 0;
  bool clash = false;
  for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a != nullptr; a = a->NEXT) {
    top = std::max({top, a->ID, a->ORIGID});
    if (a != made && (a->ID == made->ID || a->ORIGID == made->ORIGID)) clash = true;
  }
  if (!clash) return made->ID;
  SET_FILE_ID(made, top + 1);
  made->ORIGID = made->ID;
  return made->ID;
}

void REGION_TRACK(MARKERZEIGER list, const std::string& track) {
  // The last file is taken before the conversion, so the files after it are those it appended;
  // with no file before, the first file is the one made.
  const AUDIOZEIGER files_before = tail_of(ANFANG_DATEI_ZEIGER);
  CONVERTMARKERINCLIPS(list, track);
  AUDIOZEIGER made = files_before == nullptr ? ANFANG_DATEI_ZEIGER : files_before->NEXT;
  TRACKZEIGER region_track = tail_of(ANFANGTRACKZEIGER);
  // Nothing is renumbered when no file was appended or the last track is not the one named.
  if (made == nullptr || region_track == nullptr || region_track->NAME != track) return;
  // The region track's clips follow the placeholder.
  const int64_t old = made->ID;
  const int64_t own = NUMBER_OF_ITS_OWN(made);
  if (own == old) return;
  // Only the named track's clips that name the old id move to the new one.
  for (EVENTZEIGER c = region_track->CLIPLISTE; c != nullptr; c = c->NEXT)
    if (c->DATEIID == old) c->DATEIID = own;
}

// ---- the frame's orders

const SaveOrder& WRITER_LIST_ORDER() {
  using enum ListInput;
  // Built once at the first call; the list is built only after every row that changes or appends
  // to what it is built from.
  static const SaveOrder order = {
      {FADES_OVERSIZED, CONSOLIDATE, Changed},
      {PHASE_INVERTED, PHASE_INVERT, Changed},
      {MARKERS_TO_CLIPS, MARKER_REGIONS, Appended},
      {CHANNEL_TRACKS_SELECTED, CHANNEL_TRACKS_LEFT_OUT, Changed, CHANNEL_TRACKS_BACK},
      {ALWAYS, LIST_BUILT, Kept},
      {ALWAYS, GAIN_OFFSETS, Kept},
  };
  return order;
}

const SaveOrder& FRAME_SAVE_ORDER() {
  // Copied from WRITER_LIST_ORDER at the first call and extended, so the media steps follow the
  // writer list's rows and a row added there joins this order too.
  static const SaveOrder order = [] {
    using enum ListInput;
    SaveOrder o = WRITER_LIST_ORDER();
    o.insert(o.end(), {
                          {ALWAYS, SHORT_NAMES, Kept},
                          {SPLITTING, SPLIT_FILES, Kept},
                          {COPYING, COPY_FILES, Kept},
                          {CONVERTING, CONVERT_FILES, Kept},
                          {RENAMING, RENAME_FILES, Kept},
                          {ALWAYS, EMPTY_TRACK, Kept},
                      });
    return o;
  }();
  return order;
}

}  // namespace frame
