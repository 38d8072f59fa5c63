// The save stages shared by every format's Save command.
#include "formats/frame/command_frame.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audio_steps.h"
#include "formats/frame/frame_text.h"
#include "model/dateinamen.h"
#include "model/io_result.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/marker_transforms.h"
#include "model/media_files.h"
#include "model/media_header.h"
#include "model/messages.h"
#include "model/path_parts.h"
#include "model/registry.h"
#include "model/save_ledger.h"
#include "model/saveliste.h"
#include "model/ui_port.h"
#include "model/zeile.h"

namespace frame {

using namespace model;

// ---- save ------------------------------------------------------------------------

bool AUDIO_STEPS_SELECTED() {
  // PT5_RENAME is cleared before the copy step runs, so only COPYALL
  // selects it here.
  return OVERLOADEDFADES >= 1 || PHASENINVERTED >= 1 || SPLIT || COPYALL || CONVERT;
}

// ---- the save guard

SaveGuard::~SaveGuard() {
  // A save that ends here has said why in status panel 0: that stays.
  if (list_built) RESET_SAVELISTE(false);
  if (step_open_) after_marker_track();
  // Undone in the reverse order of the steps.
  for (auto m = made_.rbegin(); m != made_.rend(); ++m) remove_made(*m);
  made_.clear();
  if (scenes_) {
    ANF_SCENE_ZEIGER = scenes_->scenes;
    ANF_MARK_ZEIGER = scenes_->markers;
    MARKERANZAHL = scenes_->markeranzahl;
    scenes_.reset();
  }
  for (TRACKZEIGER t : left_out_) t->SELECTED = 1;
  left_out_.clear();
  session_.restore();
}

void SaveGuard::leave_out_channel_tracks() {
  // The played clips of a channel track that plays clips of its own too
  // leave its clip list; the session snapshot links them in again.
  const PlayedByHead played = PLAYED_BY_HEAD();
  for (auto [t, c] : played.clips) {
    const bool first = t->CLIPLISTE == c;
    EVENTZEIGER at = c;
    DELETECLIP(at);
    if (first) t->CLIPLISTE = at;
  }
  for (TRACKZEIGER t : played.tracks) {
    t->SELECTED = 0;
    left_out_.push_back(t);
  }
}

SaveGuard::Counters SaveGuard::Counters::take() {
  return {TRACKANZAHL, SELECTED_TRACKS, CLIPANZAHL, AUDIODATEIANZAHL, AUDIODATEI_FEHLEND,
          ONLINE_FILES, OFFLINE_FILES, MONO_FILE, STEREO_FILE, OTHERCHANNELS,
          PROJSTART, PROJENDE, ALLFILESPACE, STEREOFILESPACE};
}

namespace {

template <class T>
T* tail_of(T* head) {
  if (head == nullptr) return nullptr;
  return head->LAST ? head->LAST : head;
}

// Takes r out of the list of head (NEXT, PREV, and LAST in the head).
template <class T>
void unlink(T*& head, T* r) {
  T* tail = tail_of(head);
  if (tail == r) tail = r->PREV;
  if (r->PREV != nullptr) r->PREV->NEXT = r->NEXT;
  else head = r->NEXT;
  if (r->NEXT != nullptr) r->NEXT->PREV = r->PREV;
  if (head != nullptr) {
    head->PREV = nullptr;
    head->LAST = tail;
  }
  r->NEXT = r->PREV = nullptr;
}

}  // namespace

void SaveGuard::made_tracks(const std::function<void()>& step) {
  before_marker_track();
  step();
  after_marker_track();
}

bool SaveGuard::rebuilt_scenes(const std::function<bool()>& step) {
  if (!scenes_) scenes_ = Scenes{ANF_SCENE_ZEIGER, ANF_MARK_ZEIGER, MARKERANZAHL};
  return step();
}

void SaveGuard::before_marker_track() {
  if (step_open_) after_marker_track();
  Made m;
  m.tracks_before = tail_of(ANFANGTRACKZEIGER);
  m.files_before = tail_of(ANFANG_DATEI_ZEIGER);
  m.before = Counters::take();
  made_.push_back(std::move(m));
  step_open_ = true;
}

void SaveGuard::after_marker_track() {
  if (!step_open_) return;
  step_open_ = false;
  Made& m = made_.back();
  for (TRACKZEIGER t = m.tracks_before == nullptr ? ANFANGTRACKZEIGER : m.tracks_before->NEXT; t != nullptr;
       t = t->NEXT)
    m.tracks.push_back(t);
  for (AUDIOZEIGER a = m.files_before == nullptr ? ANFANG_DATEI_ZEIGER : m.files_before->NEXT; a != nullptr;
       a = a->NEXT)
    m.files.push_back(a);
  m.after = Counters::take();
}

// The placeholder registered for the region clips takes the next number
// when its registered id is one a file of the session already has (the
// registry numbers a file without id of its own after the count, which
// a reader's own numbers may have passed: source lines 5 and 9 leave the
// next number at 5). Otherwise the save list would give the region clips
// that file. The region-clip track's clips follow it.
void SaveGuard::placeholder_own_id(const std::string& track) const {
  if (!step_open_) return;
  const Made& m = made_.back();
  AUDIOZEIGER made = m.files_before == nullptr ? ANFANG_DATEI_ZEIGER : m.files_before->NEXT;
  TRACKZEIGER marker = tail_of(ANFANGTRACKZEIGER);
  if (made == nullptr || marker == nullptr || marker->NAME != track) return;
  int64_t top = 0;
  bool clash = false;
  for (AUDIOZEIGER a = ANFANG_DATEI_ZEIGER; a != nullptr; a = a->NEXT) {
    top = std::max({top, a->ID, a->ORIGID});
    if (a != made && (a->ID == made->ID || a->ORIGID == made->ORIGID)) clash = true;
  }
  if (!clash) return;
  const int64_t old = made->ID;
  SET_FILE_ID(made, top + 1);
  made->ORIGID = made->ID;
  for (EVENTZEIGER c = marker->CLIPLISTE; c != nullptr; c = c->NEXT)
    if (c->DATEIID == old) c->DATEIID = made->ID;
}

void SaveGuard::remove_made(Made& m) {
  for (TRACKZEIGER t : m.tracks) {
    int32_t clips = 0;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT) ++clips;
    TRACKZEIGER next = t->NEXT;
    unlink(ANFANGTRACKZEIGER, t);
    --TRACKANZAHL;
    if (t->SELECTED) --SELECTED_TRACKS;
    CLIPANZAHL -= clips;
    // The tracks behind it (right-channel tracks) close the gap.
    for (TRACKZEIGER r = next; r != nullptr; r = r->NEXT) {
      --r->POSITION;
      --r->INDEX;
    }
  }
  // The project range the step's tracks widened.
  if (PROJSTART == m.after.projstart) PROJSTART = m.before.projstart;
  if (PROJENDE == m.after.projende) PROJENDE = m.before.projende;
  if (m.files.empty()) return;
  // The placeholder record registered for the region clips, and what it
  // added to the file counters.
  for (AUDIOZEIGER a : m.files) unlink(ANFANG_DATEI_ZEIGER, a);
  FORGET_FILE_INDEX();
  AUDIODATEIANZAHL -= m.after.audiodateien - m.before.audiodateien;
  AUDIODATEI_FEHLEND -= m.after.fehlend - m.before.fehlend;
  ONLINE_FILES -= m.after.online - m.before.online;
  OFFLINE_FILES -= m.after.offline - m.before.offline;
  MONO_FILE -= m.after.mono - m.before.mono;
  STEREO_FILE -= m.after.stereo - m.before.stereo;
  OTHERCHANNELS -= m.after.other - m.before.other;
  ALLFILESPACE -= m.after.allspace - m.before.allspace;
  STEREOFILESPACE -= m.after.stereospace - m.before.stereospace;
}

namespace {

bool error_box(const std::string& text) {
  ui().ask(MsgKind::Error, text, "ERROR");
  return false;
}

// The selected tracks counted into SELECTED_TRACKS.
void count_selected_tracks() {
  SELECTED_TRACKS = 0;
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT)
    if (t->SELECTED != 0) ++SELECTED_TRACKS;
}

bool rates_and_selection_ok(const SaveParams& p) {
  if (SAMPLERATE == 0) return error_box("force samplerate!");
  if (FRAMERATE == 0) return error_box("force framerate!");
  count_selected_tracks();
  if (p.selection_check) return p.selection_check();
  if (SELECTED_TRACKS == 0 && ANF_MARK_ZEIGER == nullptr) return error_box("No Track is selected!");
  return true;
}

// The save list built with no target chosen yet, so nothing is copied.
void build_list_without_copies() {
  const std::string target_before = ZIELDATEINAME;
  ZIELDATEINAME.clear();
  SORTONLYUSEDFILES(SAVEDAUDIODATEIEN);
  ZIELDATEINAME = target_before;
}

// What the save list leaves out with the options as the dialog left them:
// the list built again once, for every check after the dialog.
class CountsAfterOptions {
 public:
  const SaveListCounts& get() {
    if (!counts_) {
      RESET_SAVELISTE();
      build_list_without_copies();
      counts_ = SAVE_LIST_COUNTS();
    }
    return *counts_;
  }

 private:
  std::optional<SaveListCounts> counts_;
};

// The question a save's end was last told for (see SAVE_ENDED_BY_ANSWER),
// and whether a save runs that tells it once it has undone its list.
std::string ended_by_answer;
bool save_running = false;

// Records that the answer to the box of that caption ends the save; false,
// for the checks to return.
bool answer_ends(const std::string& caption) {
  SAVE_ENDED_BY_ANSWER(caption);
  return false;
}

// With EXPORT_ONLY_USED_FILES the writers pass over the clips of offline
// media: a save that would leave out every clip of the selection writes
// nothing of what the window shows, and ends with a box instead of being
// reported as done. The box is the only one of the refusal, and tells how
// the list is saved as it stands. False ends the command.
bool writes_some_clip(CountsAfterOptions& after_options) {
  if (!EXPORT_ONLY_USED_FILES || SETDUMMY || OFFLINE_FILES < 1) return true;
  const SaveListCounts& counts = after_options.get();
  if (counts.clips == 0 || counts.left_out < counts.clips) return true;
  ui().ask(MsgKind::Error,
           "There are offline medias. All " + std::to_string(counts.clips) +
               " clips would be removed: nothing is saved.\r\nTo save the list as it is, deselect the option "
               "\"remove all offline media references\" in the options dialog, or select \"use Dummy audio for "
               "offline files\".",
           "Offline Files in Project!");
  ui().status(0, "nothing saved: all media are offline");
  return false;
}

// The removal notices' word on the picture clips of offline picture files,
// which stay as references in a format that carries picture (only sound
// media are removed): "" when there are none or the format leaves picture
// clips out anyway.
std::string pictures_kept(const SaveParams& p, int32_t pictures) {
  if (pictures == 0 || p.leaves_out.pictures) return {};
  return "\r\n" + std::to_string(pictures) + " picture clip(s) of offline picture files stay as references.";
}

// The offline-media check; `after_options` (null before the dialog) also
// selects the default buttons used after the options dialog. False ends
// the command. Before the dialog, the removal notice is left to the
// refusal after it when the save would leave out every clip: one box says
// why nothing is saved.
bool offline_check(const SaveParams& p, CountsAfterOptions* after_options) {
  const bool after = after_options != nullptr;
  const std::string caption = "Offline Files in Project!";
  if (p.offline_question_only) {
    if (!after || OFFLINE_FILES < 1) return true;
    // Yes by default, as every other save asks it after the options.
    if (!EXPORT_ONLY_USED_FILES)
      return ui().ask(MsgKind::QuestionYesDefault,
                      "There are offline medias. Do you continue saving with offline files?", caption) !=
                 Answer::No ||
             answer_ends(caption);
    if (SETDUMMY || p.offline_removal_asked_first) return true;
    const SaveListCounts& counts = after_options->get();
    if (counts.left_out == 0) return true;
    return ui().ask(MsgKind::OkCancelOkDefault,
                    "There are offline medias. " + std::to_string(counts.left_out) + " of " +
                        std::to_string(counts.clips) +
                        " clips will be removed.\r\nYou can changed it by deselect the option\r\n"
                        "\"remove all offline media references\"!" +
                        pictures_kept(p, counts.offline_pictures),
                    caption) != Answer::Cancel ||
           answer_ends(caption);
  }
  if (OFFLINE_FILES < 1 || SETDUMMY) return true;
  if (EXPORT_ONLY_USED_FILES) {
    if (!after && EVERY_CLIP_LEFT_OUT(true)) return true;
    const int32_t pictures = after ? after_options->get().offline_pictures : OFFLINE_PICTURE_CLIPS();
    return ui().ask(after ? MsgKind::OkCancelOkDefault : MsgKind::OkCancelCancelDefault,
                    OFFLINE_REMOVAL_NOTICE + pictures_kept(p, pictures), caption) != Answer::Cancel ||
           answer_ends(caption);
  }
  return ui().ask(after ? MsgKind::QuestionYesDefault : MsgKind::QuestionNoDefault,
                  "There are offline medias. Do you continue saving with offline files?", caption) != Answer::No ||
         answer_ends(caption);
}

// One notice naming the clips the format has no place for, which its
// writers pass over.
void tell_left_out_kinds() {
  const LeftOutCounts n = LEFT_OUT_COUNTS();
  if (n.pictures == 0 && n.regions == 0) return;
  std::string text;
  if (n.pictures > 0)
    text = std::to_string(n.pictures) + " picture clip(s) will be left out: this format has no picture tracks.";
  if (n.regions > 0) {
    if (!text.empty()) text += "\r\n";
    text += std::to_string(n.regions) +
            " clip(s) of marker tracks will be left out: they play no media file, and every event of this format "
            "plays one.";
  }
  ui().ask(MsgKind::Notice, text, "Clips left out!");
}

// A save that writes no sound clip of a selection that holds some clip (of
// sound or picture) has written nothing the session plays: it fails with a
// box instead of being reported as done, whatever else it would hold.
bool writes_some_sound_clip() {
  int32_t clips = 0;
  for (TRACKZEIGER t : WRITTEN_TRACKS()) {
    for (EVENTZEIGER c : WRITTEN_CLIPS(t))
      if (c->TYP != "VIDEO" && c->DATEIID != 0) return true;
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT)
      if (c->TYP != "REGION" || c->DATEIID > 0) ++clips;  // a marker track's region plays nothing
  }
  if (clips == 0) return true;
  ui().ask(MsgKind::Error,
           "None of the " + std::to_string(clips) +
               " clips of the selected tracks is a sound clip this format writes: nothing is saved.",
           "Clips left out!");
  return false;
}

std::string save_summary(const SaveParams& p) {
  const std::string head = std::to_string(SELECTED_TRACKS) + "/" + std::to_string(TRACKANZAHL) +
                           " Tracks selected to save, " + std::to_string(ONLINE_FILES) + "/" +
                           std::to_string(ONLINE_FILES + OFFLINE_FILES);
  if (p.aes31_summary)
    return head + " files online, " + std::to_string(SAVEDAUDIODATEIEN) + " used, " +
           std::to_string(MARKERANZAHL) + " markers";
  if (p.summary_with_space)
    return head + " Media Files online. " + std::to_string(SAVEDAUDIODATEIEN) + " are used (" +
           std::to_string(SAVEDFILESPACE / 1048576) + " MB).";
  return head + " Media Files online. " + std::to_string(SAVEDAUDIODATEIEN) + " are used.";
}

// A save whose media steps met faults (files gone or cut short since the
// load, reads or writes that failed, no room): the target's temporary file
// goes, what the save made on disk is taken back, and one box names the
// faults and what became of the files and of the target.
void tell_media_faults(SaveLedger& ledger, SaveTarget& target) {
  target.discard();
  const std::vector<std::string> faults = ledger.faults();
  const std::size_t made = ledger.files_made();
  const std::size_t renamed = ledger.files_renamed();
  const std::vector<std::string> left = ledger.take_back();
  constexpr std::size_t kShown = 10;
  std::string text = "The media of this save could not all be written: nothing is saved.\r\n";
  for (std::size_t i = 0; i < faults.size() && i < kShown; ++i) text += faults[i] + "\r\n";
  if (faults.size() > kShown) text += "and " + std::to_string(faults.size() - kShown) + " more (see the log)\r\n";
  if (made > 0) text += "The " + std::to_string(made) + " files this save had made are removed again.\r\n";
  if (renamed > 0) text += "The " + std::to_string(renamed) + " files this save had renamed have their names back.\r\n";
  for (std::size_t i = 0; i < left.size() && i < kShown; ++i) text += "Left behind: " + left[i] + "\r\n";
  if (left.size() > kShown) text += "and " + std::to_string(left.size() - kShown) + " more left behind\r\n";
  struct stat st {};
  text += ZIELDATEINAME + (::stat(ZIELDATEINAME.c_str(), &st) == 0 ? " is left as it was." : " is not written.");
  FEHLERSAMMELN("nothing saved: the media could not all be written");
  ui().ask(MsgKind::Error, text, "ERROR");
  ui().status(0, "nothing saved: the media could not all be written");
}

}  // namespace

// With "Copy all" the renaming works on the copies in the project folder:
// the source files keep their names.
const char* const COPIES_RENAMED_TEXT =
    "The copies of the audio files will be renamed!\r\nThe original audio source files keep their names.\r\n\n"
    "Do you wish to continue really?";

const char* const OFFLINE_REMOVAL_NOTICE =
    "There are offline medias. They will be removed.\r\nYou can changed it by deselect the option\r\n"
    "\"remove all offline media references\"!";

namespace {

// The counts of a save list built now with EXPORT_ONLY_USED_FILES as
// only_used; the list is undone again.
SaveListCounts counts_of_a_list(bool only_used) {
  const bool before = EXPORT_ONLY_USED_FILES;
  EXPORT_ONLY_USED_FILES = only_used;
  RESET_SAVELISTE();
  build_list_without_copies();
  const SaveListCounts counts = SAVE_LIST_COUNTS();
  RESET_SAVELISTE();
  EXPORT_ONLY_USED_FILES = before;
  return counts;
}

}  // namespace

std::string NOT_COPIED_TEXT(const std::vector<std::string>& files) {
  // A long list is cut in the box; the log names every file.
  constexpr std::size_t kNamed = 20;
  std::string text = std::to_string(files.size()) +
                     " media file(s) not copied into the project, used where they are:";
  for (std::size_t i = 0; i < files.size() && i < kNamed; ++i) text += "\r\n" + files[i];
  if (files.size() > kNamed) text += "\r\n... and " + std::to_string(files.size() - kNamed) + " more (see the log)";
  return text;
}

bool EVERY_CLIP_LEFT_OUT(bool only_used) {
  if (SETDUMMY || OFFLINE_FILES < 1) return false;
  const SaveListCounts counts = counts_of_a_list(only_used);
  return counts.clips > 0 && counts.left_out >= counts.clips;
}

int32_t OFFLINE_PICTURE_CLIPS() { return SETDUMMY ? 0 : counts_of_a_list(EXPORT_ONLY_USED_FILES).offline_pictures; }

void SAVE_ENDED_BY_ANSWER(const std::string& caption) {
  ended_by_answer = caption;
  if (!save_running) {
    const std::string text = "nothing saved: ended by the answer to \"" + caption + "\"";
    ui().status(0, text);
    ui().log_line(text);
  }
}

namespace {

// The ending's log foot: the collected messages appended to the log.
void log_foot(const SaveEnding& e, bool written) {
  if (written ? e.log_foot : e.log_foot_on_failure) ui().append_log_messages();
}

// The boxes a save presets for its own options dialog. The destructor, on
// every way out of the save, sets each box back to what it was before the
// preset, unless the dialog was left with another value than the preset
// (the user's change, which stays as every other change in the dialog).
class DialogPresets {
 public:
  DialogPresets() = default;
  DialogPresets(const DialogPresets&) = delete;
  DialogPresets& operator=(const DialogPresets&) = delete;
  ~DialogPresets() {
    for (auto it = boxes_.rbegin(); it != boxes_.rend(); ++it)
      if (!it->changed_by_user) ui().set_option_box(it->box, it->before);
  }
  void set(const SaveParams& p) {
    for (const auto& [box, value] : p.dialog_presets) {
      Box b{box, ui().option_box(box), value(), false};
      ui().set_option_box(box, b.preset);
      boxes_.push_back(b);
    }
  }
  void dialog_left() {
    for (Box& b : boxes_) b.changed_by_user = ui().option_box(b.box) != b.preset;
  }

 private:
  struct Box {
    OptionBox box;
    bool before, preset, changed_by_user;
  };
  std::vector<Box> boxes_;
};

}  // namespace

Outcome RUN_SAVE(const SaveParams& p, const Writer& write) {
  // A question whose answer ends the save is told once the guard below has
  // undone the save list (its status text would cover it).
  struct AnswerEnding {
    AnswerEnding() {
      ended_by_answer.clear();
      save_running = true;
    }
    ~AnswerEnding() {
      save_running = false;
      if (!ended_by_answer.empty()) SAVE_ENDED_BY_ANSWER(ended_by_answer);
      ended_by_answer.clear();
    }
    AnswerEnding(const AnswerEnding&) = delete;
    AnswerEnding& operator=(const AnswerEnding&) = delete;
  } const answer_ending;
  // The files the media steps make and read are the save's: the session's
  // counts of file formats stay as the load left them.
  const FormatCountsKept format_counts;
  DialogPresets presets;
  SaveGuard guard;
  audio::FORGET_FILES_NOT_COPIED();
  const LeftOutKindsForSave left_out_kinds(p.leaves_out);

  // ---- save preamble
  if (p.opening_question && !p.opening_question()) return Outcome::Refused;
  if (p.oversized_when ? p.oversized_when() : (OVERLOADEDFADES >= 1 || PHASENINVERTED >= 1)) {
    if (OFFLINE_FILES >= 1) {
      if (ui().ask(MsgKind::QuestionNoDefault, p.oversized_question, "Oversized Fades in Project!") == Answer::No) {
        SAVE_ENDED_BY_ANSWER("Oversized Fades in Project!");
        return Outcome::Refused;
      }
    } else {
      ui().ask(MsgKind::Notice, p.oversized_notice, "Oversized Fades in Project!");
    }
  }
  if (!rates_and_selection_ok(p)) return Outcome::Refused;
  if (p.copy_track_marks_first) ui().select_tracks();
  if (p.offline_check_before_options && !offline_check(p, nullptr)) return Outcome::Refused;

  // The list for the summary.
  build_list_without_copies();
  guard.list_built = true;
  if (p.questions_before_options) {
    if (!p.questions_before_options()) return Outcome::Refused;
  } else {
    audio::STEPS().CHECKPT5SHORTNAMES(MELD);
  }
  if (p.multitrack_tick && MULTITRACK >= 1) ui().set_option_box(OptionBox::SplitStereoFiles, true);

  if (p.before_options) p.before_options();
  presets.set(p);
  OptionsRequest opt;
  opt.caption = p.options_caption;
  if (p.format_tab) opt.tabs.push_back(*p.format_tab);
  opt.tabs.push_back(OptionTab::Save);
  opt.front = OptionTab::Save;
  opt.show_save_status = true;
  opt.save_status = save_summary(p);
  int option_result = OPTION_CANCEL;
  {
    // The options dialog's own state is set back however it is left.
    struct AfterOptions {
      const std::function<void()>& f;
      ~AfterOptions() {
        if (f) f();
      }
    } after{p.after_options};
    option_result = ui().options_dialog(opt);
    presets.dialog_left();
  }
  if (option_result == OPTION_CANCEL) return Outcome::Refused;
  CountsAfterOptions counts_after_options;
  if (!writes_some_clip(counts_after_options)) {
    log_foot(p.ending, false);
    return Outcome::Failed;
  }
  if (!offline_check(p, &counts_after_options)) return Outcome::Refused;

  ui().status(0, p.save_text);
  WORT = QUELLDATEINAME;
  FINDEDATEINAMEN(WORT, p.extension_dropped && p.extension_dropped() ? std::string() : p.proposed_extension);
  // The save dialog copies the track list's check marks into the tracks
  // when it shows.
  ui().select_tracks();
  FileDialogRequest req{p.title, p.filter, FOLDER_PART(QUELLDATEINAME), FILE_NAME_PART(WORT), false};
  std::string chosen;
  if (!ui().save_dialog(req, chosen) || chosen.empty()) return Outcome::Refused;
  if (p.repaint_after_dialog) ui().repaint();

  ui().status(0, p.creating_text);
  if (!p.forced_extension.empty() && !ENDS_WITH_NOCASE(chosen, p.forced_extension)) chosen += p.forced_extension;
  ZIELDATEINAME = chosen;
  QUELLPFAD = FOLDER_PART(chosen);
  if (p.project_from_target) WORT = WITHOUT_EXTENSION(ZIELDATEINAME);
  const std::string P = WORT;
  const std::string T = chosen;

  // Everything that can be checked is checked now, before any audio step
  // and before any file is made: the selection may have changed with the
  // dialog. The renaming question is one of them, since its No ends the
  // save.
  if (!rates_and_selection_ok(p)) return Outcome::Refused;
  if (p.check && !p.check()) return Outcome::Refused;
  if ((p.rename_when ? p.rename_when() : (FILES_UMNENNEN || EXT_CHANGE != 0)) &&
      ui().ask(p.rename_yes_default ? MsgKind::QuestionYesDefault : MsgKind::QuestionNoDefault,
               COPYALL ? COPIES_RENAMED_TEXT : p.rename_text, "Attention !") == Answer::No) {
    SAVE_ENDED_BY_ANSWER("Attention !");
    return Outcome::Refused;
  }
  if (p.check_after_rename && !p.check_after_rename()) return Outcome::Refused;

  // What the save makes on disk from here on is taken back unless it ends
  // as done; a folder it made and left empty goes in any case.
  SaveLedger ledger;
  // The session file goes into the project folder when an audio step that
  // writes media is selected; the folder is made here so that a folder that
  // cannot be made is reported before anything is processed.
  if (p.redirect ? p.redirect() : AUDIO_STEPS_SELECTED()) {
    if (!MAKE_SAVE_FOLDER(P) || !MAKE_SAVE_FOLDER(P + "/Audio Files")) {
      SET_IORESULT(errno);
      FEHLER(true, "Cannot create the directory " + P);
      log_foot(p.ending, false);
      return Outcome::Failed;
    }
    ZIELDATEINAME = P + "/" + FILE_NAME_PART(T);
  }
  SaveTarget target;
  if (!target.open(ZIELDATEINAME)) {
    SET_IORESULT(target.error());
    FEHLER(true, "Cannot create the file " + ZIELDATEINAME);
    log_foot(p.ending, false);
    return Outcome::Failed;
  }

  // ---- audio preparation
  const SaveStepArgs args{p, P, T, guard};
  const bool steps_ran = p.steps ? p.steps(args) : FRAME_SAVE_STEPS(args);
  if (MEDIA_FAULTED()) {
    tell_media_faults(ledger, target);
    log_foot(p.ending, false);
    return Outcome::Failed;
  }
  if (!steps_ran) return Outcome::Refused;

  // ---- the format's header and writers
  if (!writes_some_sound_clip()) {
    log_foot(p.ending, false);
    return Outcome::Failed;
  }
  tell_left_out_kinds();
  bool written = false;
  {
    const ClipsInTimeOrder in_time_order;
    written = write(target);
  }
  if (!written) {
    log_foot(p.ending, false);
    return Outcome::Failed;
  }

  // ---- save completion
  if (!target.commit()) {
    SET_IORESULT(target.error());
    FEHLER(true, "Cannot write the file " + ZIELDATEINAME);
    log_foot(p.ending, false);
    return Outcome::Failed;
  }
  ledger.done();
  RESET_SAVELISTE();
  guard.list_built = false;
  ui().status(0, "... " + ZIELDATEINAME + " is created ! ");
  // A project that was to hold its media but does not hold them all is no
  // plain success: the end names what it still uses where it is.
  const std::vector<std::string>& not_copied = audio::FILES_NOT_COPIED();
  const std::string& saved = ANFANG_FEHLERLISTE != nullptr && !p.ending.saved_with_messages_text.empty()
                                 ? p.ending.saved_with_messages_text
                                 : p.ending.saved_text;
  if (!not_copied.empty())
    ui().status(2, "Saved, " + std::to_string(not_copied.size()) + " media file(s) not copied!");
  else if (!saved.empty())
    ui().status(2, saved);
  if (p.progress_full) ui().progress(100);
  if (p.ending.untick) ui().set_option_box(*p.ending.untick, false);
  if (SPLIT) SPLIT_DAKTIVIERT = 1;
  std::string notice;
  if (!p.project_notice.empty() && (PT5_RENAME || COPYALL || CONVERT || SPLIT))
    notice = p.project_notice + FOLDER_PART(ZIELDATEINAME);
  if (!not_copied.empty()) notice += (notice.empty() ? "" : "\r\n\n") + NOT_COPIED_TEXT(not_copied);
  if (!notice.empty()) ui().ask(MsgKind::Notice, notice, "Attention");
  log_foot(p.ending, true);
  ui().checked_logo(true);
  return Outcome::Done;
}

}  // namespace frame
