// The named sets of the save frame's values.
#include "formats/frame/save_presets.h"

namespace frame {

SaveParams PROJECT_SAVE() {
  // Every field not set below keeps the value a default-constructed SaveParams gives it, so a save
  // that starts from this set changes only what it names.
  SaveParams p;
  p.aes31_summary = true;
  p.offline_check_before_options = false;
  p.offline_question_only = true;
  p.ask_short_names = false;
  p.marker_to_clip = false;
  p.multitrack_tick = false;
  p.empty_track_by_append = true;
  p.project_from_target = true;
  p.repaint_after_dialog = true;
  p.project_notice.clear();
  p.ending.saved_text = "Saved.  ";
  p.ending.saved_with_messages_text = "Saved. See logfile!";
  p.ending.log_foot = true;
  return p;
}

SaveParams TRACK_LIST_SAVE() {
  // This set leaves the AES31 summary, marker, tick, empty-track and project fields at those
  // defaults.
  SaveParams p;
  p.copy_track_marks_first = true;
  p.offline_check_before_options = false;
  p.offline_question_only = true;
  p.ask_short_names = false;
  p.repaint_after_dialog = true;
  return p;
}

}  // namespace frame
