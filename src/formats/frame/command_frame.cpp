// The save stages shared by every format's Save command.
#include "formats/frame/command_frame.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "audio/audio_steps.h"
#include "formats/frame/frame_text.h"
#include "formats/frame/save_steps.h"
#include "model/arena.h"
#include "model/dateinamen.h"
#include "model/io_result.h"
#include "model/konstanten.h"
#include "model/listen.h"
#include "model/marker_transforms.h"
#include "model/media_files.h"
#include "model/media_header.h"
#include "model/messages.h"
#include "model/path_parts.h"
#include "model/placeholder.h"
#include "model/record_fields.h"
#include "model/registry.h"
#include "model/save_journal.h"
#include "model/save_ledger.h"
#include "model/saveliste.h"
#include "model/timecode.h"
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

bool rates_and_selection_ok(const std::function<bool()>& selection) {
  if (SAMPLERATE == 0) return error_box("force samplerate!");
  if (FRAMERATE == 0) return error_box("force framerate!");
  count_selected_tracks();
  if (selection) return selection();
  if (SELECTED_TRACKS == 0 && ANF_MARK_ZEIGER == nullptr) return error_box("No Track is selected!");
  return true;
}

// The save list built with no target chosen yet, so nothing is copied;
// its file count into count, tell as SORTONLYUSEDFILES takes it.
void build_list_without_copies(int32_t& count, bool tell = true) {
  const std::string target_before = ZIELDATEINAME;
  ZIELDATEINAME.clear();
  SORTONLYUSEDFILES(count, tell);
  ZIELDATEINAME = target_before;
}

// What the save list leaves out with the options as the dialog left them:
// the list built again once, for every check after the dialog, where the
// dialog changed what it is built from (the summary's list kept else).
class CountsAfterOptions {
 public:
  explicit CountsAfterOptions(Save& save) : save_(save) {}
  const SaveListCounts& get() {
    if (!counts_) {
      save_.keep_or_build_list(/*beside_target=*/false);
      counts_ = SAVE_LIST_COUNTS();
    }
    return *counts_;
  }

 private:
  Save& save_;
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
// selects the default buttons used after the options dialog; removal_asked:
// the format asked about the removal before the options. False ends the
// command. Before the dialog, the removal notice is left to the
// refusal after it when the save would leave out every clip: one box says
// why nothing is saved.
bool offline_check(Save& save, CountsAfterOptions* after_options, bool removal_asked) {
  const SaveParams& p = save.params();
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
    if (SETDUMMY || removal_asked) return true;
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
    if (!after && save.every_clip_left_out(true)) return true;
    const int32_t pictures = after ? after_options->get().offline_pictures : save.offline_picture_clips();
    return ui().ask(after ? MsgKind::OkCancelOkDefault : MsgKind::OkCancelCancelDefault,
                    OFFLINE_REMOVAL_NOTICE + pictures_kept(p, pictures), caption) != Answer::Cancel ||
           answer_ends(caption);
  }
  return ui().ask(after ? MsgKind::QuestionYesDefault : MsgKind::QuestionNoDefault,
                  "There are offline medias. Do you continue saving with offline files?", caption) != Answer::No ||
         answer_ends(caption);
}

// The lines of the clips of one channel of their files that a format
// plays whole, kept as a few numbers a clip beside its name (a field
// recorder's list is all such clips, by the hundred thousand): each line
// is made where it is read, at the save's rates and start.
class OneChannelLines final : public FoldedLines {
 public:
  void add(const trackliste& t, const eventliste& c) {
    told_.push_back({text_of(t.NAME), text_of(c.PFAD), static_cast<uint32_t>(names_.size()),
                     static_cast<uint32_t>(c.NAME.size()), c.PLAYIN, c.CHANNEL});
    names_ += c.NAME;
  }
  // The lookup of the texts is needed no more.
  void done() { index_ = {}; }
  std::size_t size() const override { return told_.size(); }
  void each(const std::function<void(const std::string&)>& line) const override {
    for (std::size_t i = 0; i < told_.size(); ++i) line(text(i));
  }
  std::string text(std::size_t i) const {
    const Told& t = told_[i];
    return "Saving: " + texts_[t.track] + " \"" + names_.substr(t.name_at, t.name_size) + "\" at " +
           WANDEL_SAMPLESTOTC_AT(false, t.at + offset_, rate_, frames_) + " plays channel " +
           std::to_string(t.channel) + " of " + texts_[t.file] +
           ": this format names no channel of a file, the clip plays every channel of it";
  }

 private:
  uint32_t text_of(const std::string& s) {
    const auto [it, fresh] = index_.try_emplace(s, static_cast<uint32_t>(texts_.size()));
    if (fresh) texts_.push_back(s);
    return it->second;
  }
  struct Told {
    uint32_t track, file, name_at, name_size;
    int64_t at;
    int8_t channel;
  };
  std::vector<Told> told_;
  std::vector<std::string> texts_;  // track names and paths, each once
  std::unordered_map<std::string, uint32_t> index_;
  std::string names_;
  int64_t offset_ = OFFSET, rate_ = SAMPLERATE, frames_ = FRAMERATE & 0xFF;
};

// Such clips shown one by one in the log window; more are counted there.
constexpr std::size_t kOneChannelShown = 10;

// One notice naming what of the session the format has no place for,
// which its writers pass over, each line also in the log. A save that
// would write no clip and leave something out writes nothing of the
// session: it fails with the notice as its error box. False ends it.
bool tell_left_out_kinds() {
  const LeftOutCounts n = LEFT_OUT_COUNTS();
  struct Line {
    int64_t count;
    const char* what;
    const char* why;
  };
  const Line lines[] = {
      {n.pictures, " picture clip(s)", "this format has no picture tracks"},
      {n.regions, " clip(s) of marker tracks", "they play no media file, and every event of this format plays one"},
      {n.markers, " marker(s)", "this format has no markers"},
      {n.volume_points, " volume automation point(s)", "this format has no volume automation"},
      {n.mute_points, " mute automation point(s)", "this format has no mute automation"},
      {n.pan_points, " pan automation point(s)", "this format has no place for these pan lanes"},
      {n.gains, " clip gain(s)", "this format has no clip gain"},
  };
  std::string text;
  for (const Line& l : lines) {
    if (l.count == 0) continue;
    const std::string what = std::to_string(l.count) + l.what;
    FEHLERSAMMELN("Saving: " + what + " left out: " + l.why);
    if (!text.empty()) text += "\r\n";
    text += what + " will be left out: " + l.why + ".";
  }
  // The clips of one channel of their files that the format plays whole:
  // written, each named in the Save Log, up to ten also in the log window.
  if (!n.one_channel.empty()) {
    OneChannelLines* lines = SESSION_ARENA().make<OneChannelLines>();
    for (const auto& [t, c] : n.one_channel) lines->add(*t, *c);
    lines->done();
    if (lines->size() <= kOneChannelShown) {
      lines->each([](const std::string& line) { FEHLERSAMMELN(line); });
    } else {
      FEHLERSAMMELN("Saving: " + std::to_string(lines->size()) +
                    " clips play one channel of their file, and this format plays every channel of it; the first: " +
                    lines->text(0).substr(8) + " (each in the Save Log)");
      COLLECT_FOR_SAVE_LOG(lines);
    }
    if (!text.empty()) text += "\r\n";
    text += std::to_string(n.one_channel.size()) +
            " clip(s) play one channel of their file: this format names no channel of a file, each will play every "
            "channel of it (\"split mulichannel files\" gives each the file of its channel). The log names them.";
  }
  if (text.empty()) return true;
  const bool only_channels = !n.one_channel.empty() && text.find("left out") == std::string::npos;
  const std::string caption = n.pictures > 0 || n.regions > 0 ? "Clips left out!"
                              : only_channels                  ? "Channels played whole!"
                                                               : "Left out!";
  bool writes_a_clip = false;
  for (TRACKZEIGER t : WRITTEN_TRACKS())
    if (!WRITTEN_CLIPS(t).empty()) writes_a_clip = true;
  if (writes_a_clip) {
    ui().ask(MsgKind::Notice, text, caption);
    return true;
  }
  ui().ask(MsgKind::Error, text + "\r\nNothing else of the session can be written into this format: nothing is saved.",
           caption);
  return false;
}

// A clip the save made of a marker: a region clip on the placeholder, or
// of no file. It plays none of the session's own media. The save list and
// the placeholder are looked at from the first region clip on: most saves
// have none.
class MarkerRegions {
 public:
  bool is(EVENTZEIGER c) {
    if (c->TYP != "REGION") return false;
    if (c->DATEIID <= 0) return true;
    if (!media_) {
      media_.emplace();
      placeholder_.emplace();
    }
    const SAVEZEIGER a = media_->find(c->DATEIID);
    if (a == nullptr) return true;
    const auto [it, fresh] = seen_.try_emplace(a, false);
    if (fresh) it->second = placeholder_->is(*a);
    return it->second;
  }

 private:
  std::optional<SaveMedia> media_;
  std::optional<Placeholder> placeholder_;
  std::unordered_map<SAVEZEIGER, bool> seen_;
};

// A save that writes no clip of the list (no sound clip of the session's
// own media, no picture clip as picture or as a cut point), where the
// selection holds some clip, has written nothing of what the session
// holds: it fails with a box instead of being reported as done, whatever
// else it would hold (the region clips of its markers). Where the format
// left picture clips out, the box names the option that keeps their cut
// points.
bool writes_some_clip_of_the_list() {
  MarkerRegions regions;
  int32_t clips = 0, marker_regions = 0;
  for (TRACKZEIGER t : WRITTEN_TRACKS()) {
    for (EVENTZEIGER c : WRITTEN_CLIPS(t)) {
      if (regions.is(c)) ++marker_regions;
      else if (c->DATEIID != 0) return true;
    }
    for (EVENTZEIGER c = t->CLIPLISTE; c != nullptr; c = c->NEXT)
      if (!regions.is(c)) ++clips;
  }
  if (clips == 0) return true;
  std::string text = "None of the " + std::to_string(clips) +
                     " clips of the selected tracks is a clip this format writes: nothing is saved.";
  const int32_t pictures = LEFT_OUT_COUNTS().pictures;
  if (pictures > 0)
    text += "\r\nThe " + std::to_string(pictures) +
            " picture clip(s) are left out: this format has no picture tracks. To keep their cut points as "
            "silent clips, select \"set dummy audioclip to cut point\" on the CMX tab of the preferences.";
  if (marker_regions > 0)
    text += "\r\nThe file would hold only the " + std::to_string(marker_regions) +
            " region clip(s) made of the markers, on the placeholder file.";
  ui().ask(MsgKind::Error, text, "Clips left out!");
  return false;
}

// The log's word on the picture clips the save writes as cut points.
void tell_cut_points() {
  int64_t n = 0;
  for (TRACKZEIGER t : WRITTEN_TRACKS())
    for (EVENTZEIGER c : WRITTEN_CLIPS(t))
      if (CUT_POINT_CLIP(c)) ++n;
  if (n > 0)
    FEHLERSAMMELN("Saving: " + std::to_string(n) +
                  " picture clip(s) written as silent clips of the placeholder at their cut points: this format has "
                  "no picture tracks");
}

std::string save_summary(const SaveParams& p, bool with_space) {
  const std::string head = std::to_string(SELECTED_TRACKS) + "/" + std::to_string(TRACKANZAHL) +
                           " Tracks selected to save, " + std::to_string(ONLINE_FILES) + "/" +
                           std::to_string(ONLINE_FILES + OFFLINE_FILES);
  if (p.aes31_summary)
    return head + " files online, " + std::to_string(SAVEDAUDIODATEIEN) + " used, " +
           std::to_string(MARKERANZAHL) + " markers";
  if (with_space)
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
  for (const std::string& way : ledger.ways_on()) text += way + "\r\n";
  if (ledger.sources_changed()) text += std::string(SOURCE_CHANGED_WAY_ON) + "\r\n";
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

// The session holds what the load measured: a file changed since is taken
// as it is now only by a new load.
const char* const SOURCE_CHANGED_WAY_ON =
    "To save, load the session again (it then takes the files as they are now), or put the files back as they "
    "were when the session was loaded.";

const char* const RENAME_TEXT =
    "Audio source files will be renamed!\r\nOther software can`t find this files!\r\n\n"
    "Do you wish to continue really?";

const char* const OVERSIZED_QUESTION =
    "There are oversized fades or phase-inverted files in offline media. For correct translation they should "
    "consolidate.\r\nDo you continue saving with offline files?";

const char* const OFFLINE_REMOVAL_NOTICE =
    "There are offline medias. They will be removed.\r\nYou can changed it by deselect the option\r\n"
    "\"remove all offline media references\"!";

std::string NOT_COPIED_TEXT(const std::vector<std::string>& files) {
  // A long list is cut in the box; the log names every file.
  constexpr std::size_t kNamed = 20;
  std::string text = std::to_string(files.size()) +
                     " media file(s) not copied into the project, used where they are:";
  for (std::size_t i = 0; i < files.size() && i < kNamed; ++i) text += "\r\n" + files[i];
  if (files.size() > kNamed) text += "\r\n... and " + std::to_string(files.size() - kNamed) + " more (see the log)";
  return text;
}

void SAVE_ENDED_BY_ANSWER(const std::string& caption) {
  ended_by_answer = caption;
  if (!save_running) {
    const std::string text = "nothing saved: ended by the answer to \"" + caption + "\"";
    ui().status(0, text);
    ui().log_line(text);
  }
}

// ---- the Save

Save::Save(const SaveParams& p) : p_(p) {
  ended_by_answer.clear();
  save_running = true;
  left_out_kinds_.emplace(p.leaves_out);
  audio::FORGET_FILES_NOT_COPIED();
  FORGET_CLIPS_TOLD();
}

Save::~Save() { give_back(); }

void Save::give_back() noexcept {
  // 1. The window after a save that ends without its file.
  if (!done_) {
    try {
      ui().checked_logo(false);
      ui().status(2, failed_ ? "Save failed!" : "Not saved.");
      if (failed_ && !why_failed_.empty()) ui().status(0, "nothing saved: " + why_failed_);
    } catch (...) {
      // A port that throws (a cancel asked for meanwhile) leaves the window
      // as it is: the save ends in any case.
    }
  }
  // 2. The target's temporary file.
  target_.discard();
  // 3. The media ledger: taken back unless done.
  ledger_.reset();
  // 4. The kinds left out.
  left_out_kinds_.reset();
  // 5. The save list. A save that ends here has said why in status panel
  //    0: that stays.
  if (SAVE_LIST_STANDS()) RESET_SAVELISTE(false);
  // 6. The rows' undos, the last row's first.
  for (auto it = undos_.rbegin(); it != undos_.rend(); ++it) (*it)(*this);
  undos_.clear();
  // 7. The snapshot.
  session_.restore();
  // 8. The presets.
  for (auto it = presets_.rbegin(); it != presets_.rend(); ++it)
    if (!it->changed_by_user) ui().set_option_box(it->box, it->before);
  presets_.clear();
  // 9. The question that ended the save.
  save_running = false;
  if (!ended_by_answer.empty()) SAVE_ENDED_BY_ANSWER(ended_by_answer);
  ended_by_answer.clear();
}

void Save::log_foot(bool written) {
  if (written ? p_.ending.log_foot : p_.ending.log_foot_on_failure) ui().append_log_messages();
}

bool Save::fail(const std::string& why) {
  failed_ = true;
  if (why_failed_.empty()) why_failed_ = why;
  return false;
}

namespace {

// What an I/O failure of the file system was, in its words, for panel 0.
std::string failure(const std::string& what, int code) {
  return code > 0 ? what + ": " + std::strerror(code) : what;
}

}  // namespace

Outcome Save::ended() {
  if (!failed_) return Outcome::Refused;
  log_foot(false);
  return Outcome::Failed;
}

namespace {

// Whether every record of the save list that stands still names its
// loaded file as the build took it: the path (unless placed, the
// placeholder's copy beside the target) and the fields taken from the
// file but its count of references (a region track appended since counts
// its clips' references to a listed file; the extension of the list takes
// the count again). A file relinked by a way that tells the save nothing
// (while the options show) has the list built again.
bool records_name_their_files(bool placed) {
  for (SAVEZEIGER r = ANF_SAVE_ZEIGER; r != nullptr; r = r->NEXT) {
    if (r->FILE == nullptr || (!placed && r->PFAD != r->FILE->PFAD)) return false;
    bool same = true;
    EACH_SAVE_RECORD_FIELD([&](const auto& d) {
      if (d.kind == SaveFieldKind::Header && std::string_view(d.name) != "REFCOUNT" &&
          !(r->*d.save == r->FILE->*d.file))
        same = false;
    });
    if (!same) return false;
  }
  return true;
}

}  // namespace

Save::ListInputs Save::list_inputs(bool beside_target, TRACKZEIGER last) {
  ListInputs in;
  in.beside_target = beside_target;
  in.only_used = EXPORT_ONLY_USED_FILES;
  in.dummy = SETDUMMY;
  in.tape_name = AES_USETAPENAME;
  in.file_name = ADDFILENAMETOCLIPNAME;
  in.dummy_path = DUMMYST;
  in.cut_points = CUT_POINTS_WANTED();
  for (TRACKZEIGER t = ANFANGTRACKZEIGER; t != nullptr; t = t->NEXT) {
    if (t->SELECTED != 0) in.selected.push_back(t);
    in.last = t;
    if (t == last) break;
  }
  return in;
}

void Save::build_list(bool beside_target) {
  if (SAVE_LIST_STANDS()) RESET_SAVELISTE(false);
  // The picture clips as the format writes them, while the clips carry
  // their loaded ids.
  cut_points_.follow(CUT_POINTS_WANTED());
  if (beside_target)
    SORTONLYUSEDFILES(SAVEDAUDIODATEIEN);
  else
    build_list_without_copies(SAVEDAUDIODATEIEN);
  built_ = list_inputs(beside_target);
  appended_.clear();
}

void Save::undo_list() { RESET_SAVELISTE(); }

namespace {

// The track after t, or the first where t is none.
TRACKZEIGER behind(TRACKZEIGER t) { return t == nullptr ? ANFANGTRACKZEIGER : t->NEXT; }

}  // namespace

bool Save::list_stands_as_built(bool beside_target) const {
  if (!SAVE_LIST_STANDS()) return false;
  // Behind the tracks it listed, only tracks a row appended of loaded
  // files, which it lists when it is kept.
  for (TRACKZEIGER t = behind(built_.last); t != nullptr; t = t->NEXT)
    if (std::find(appended_.begin(), appended_.end(), t) == appended_.end()) return false;
  const ListInputs now = list_inputs(beside_target, built_.last);
  const SaveListCounts& built = SAVE_LIST_COUNTS();
  // The options on offline media change nothing of a list without clips
  // of offline files (a CMX save clears EXPORT_ONLY_USED_FILES after the
  // summary), and the removal of offline media nothing of one whose clips
  // of offline files are picture clips, which keep their references (a
  // picture editor's list of reels on another machine).
  const bool offline_alike =
      built.on_offline_files == 0 || ((now.only_used == built_.only_used || built.offline_sound == 0) &&
                                      now.dummy == built_.dummy && now.dummy_path == built_.dummy_path);
  return offline_alike && now.tape_name == built_.tape_name && now.file_name == built_.file_name &&
         now.cut_points == built_.cut_points && now.selected == built_.selected &&
         (beside_target == built_.beside_target || built.placeholders == 0) &&
         records_name_their_files(built_.beside_target && built.placeholders > 0);
}

void Save::keep_or_build_list(bool beside_target) {
  if (list_stands_as_built(beside_target)) {
    // The tracks appended since are listed behind it, as a build now
    // would list them behind the others.
    if (behind(built_.last) != nullptr) {
      EXTEND_SAVELISTE(behind(built_.last), SAVEDAUDIODATEIEN);
      built_ = list_inputs(built_.beside_target);
      appended_.clear();
    }
    return;
  }
  if (SAVE_LIST_STANDS()) undo_list();
  build_list(beside_target);
}

void Save::before_row(ListInput list) {
  if (list == ListInput::Changed && SAVE_LIST_STANDS()) undo_list();
  if (list == ListInput::Appended) {
    tail_before_row_ = ANFANGTRACKZEIGER;
    while (tail_before_row_ != nullptr && tail_before_row_->NEXT != nullptr) tail_before_row_ = tail_before_row_->NEXT;
  }
}

void Save::after_row(ListInput list) {
  if (list != ListInput::Appended) return;
  for (TRACKZEIGER t = behind(tail_before_row_); t != nullptr; t = t->NEXT) appended_.push_back(t);
}

SaveListCounts Save::counts_of_a_list(bool only_used) {
  // The save's own list, built where none stands yet (the summary keeps
  // it). Built with the other choice of the option, it would leave out
  // the sound clips of offline files, or none.
  if (!SAVE_LIST_STANDS()) build_list(/*beside_target=*/false);
  SaveListCounts counts = SAVE_LIST_COUNTS();
  if (built_.only_used != only_used) counts.left_out = only_used ? counts.offline_sound : 0;
  return counts;
}

bool Save::every_clip_left_out(bool only_used) {
  if (SETDUMMY || OFFLINE_FILES < 1) return false;
  const SaveListCounts counts = counts_of_a_list(only_used);
  return counts.clips > 0 && counts.left_out >= counts.clips;
}

int32_t Save::offline_picture_clips() {
  return SETDUMMY ? 0 : counts_of_a_list(EXPORT_ONLY_USED_FILES).offline_pictures;
}

void Save::undo_at_end(std::function<void(Save&)> undo) { undos_.push_back(std::move(undo)); }

void Save::leave_out_channel_tracks() {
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
  // The head's clip now plays every channel of its file (the session
  // snapshot gives it its own channel back).
  for (EVENTZEIGER h : played.heads) h->CHANNEL = 0;
}

void Save::channel_tracks_back() {
  for (TRACKZEIGER t : left_out_) t->SELECTED = 1;
  left_out_.clear();
}

// ---- the checks before the options

bool Save::opening_question() { return !p_.opening_question || p_.opening_question(); }

bool Save::oversized_fades(const std::string& question) {
  if (!(p_.oversized_when ? p_.oversized_when() : (OVERLOADEDFADES >= 1 || PHASENINVERTED >= 1))) return true;
  const std::string caption = "Oversized Fades in Project!";
  if (OFFLINE_FILES < 1) {
    ui().ask(MsgKind::Notice, p_.oversized_notice, caption);
    return true;
  }
  return ui().ask(MsgKind::QuestionNoDefault, question, caption) != Answer::No || answer_ends(caption);
}

bool Save::rates_and_selection(const std::function<bool()>& selection) { return rates_and_selection_ok(selection); }

bool Save::offline_before_options() {
  if (p_.copy_track_marks_first) ui().select_tracks();
  return !p_.offline_check_before_options || offline_check(*this, nullptr, false);
}

bool Save::summary() {
  keep_or_build_list(/*beside_target=*/false);
  if (p_.questions_before_options) return p_.questions_before_options(*this);
  audio::STEPS().CHECKPT5SHORTNAMES(MELD);
  return true;
}

// ---- the options

bool Save::options(bool with_space) {
  if (p_.multitrack_tick && MULTITRACK >= 1) ui().set_option_box(OptionBox::SplitStereoFiles, true);
  if (p_.before_options) p_.before_options();
  // The presets are set just before the dialog shows.
  for (const auto& [box, value] : p_.dialog_presets) {
    presets_.push_back({box, ui().option_box(box), value(), false});
    ui().set_option_box(box, presets_.back().preset);
  }
  OptionsRequest opt;
  opt.caption = p_.options_caption;
  if (p_.format_tab) opt.tabs.push_back(*p_.format_tab);
  opt.tabs.push_back(OptionTab::Save);
  opt.front = OptionTab::Save;
  opt.show_save_status = true;
  opt.save_status = save_summary(p_, with_space);
  const int result = ui().options_dialog(opt);
  for (Preset& b : presets_) b.changed_by_user = ui().option_box(b.box) != b.preset;
  return result != OPTION_CANCEL;
}

bool Save::after_options(bool removal_asked) {
  CountsAfterOptions counts(*this);
  if (!writes_some_clip(counts)) return fail();
  return offline_check(*this, &counts, removal_asked);
}

// ---- the save dialog and the target

bool Save::save_dialog() {
  ui().status(0, p_.save_text);
  // What a killed save of this source left in its project folder goes
  // before a name is proposed: the folder's number is free again, and no
  // half a save is left beside the source for good.
  SWEEP_PROJECT_FOLDERS_OF(QUELLDATEINAME);
  WORT = QUELLDATEINAME;
  FINDEDATEINAMEN(WORT, p_.extension_dropped && p_.extension_dropped() ? std::string() : p_.proposed_extension);
  // The save dialog copies the track list's check marks into the tracks
  // when it shows.
  ui().select_tracks();
  FileDialogRequest req{p_.title, p_.filter, FOLDER_PART(QUELLDATEINAME), FILE_NAME_PART(WORT), false};
  std::string chosen;
  if (!ui().save_dialog(req, chosen) || chosen.empty()) return false;
  if (p_.repaint_after_dialog) ui().repaint();
  ui().status(0, p_.creating_text);
  if (!p_.forced_extension.empty() && !ENDS_WITH_NOCASE(chosen, p_.forced_extension)) chosen += p_.forced_extension;
  ZIELDATEINAME = chosen;
  QUELLPFAD = FOLDER_PART(chosen);
  if (p_.project_from_target) WORT = WITHOUT_EXTENSION(ZIELDATEINAME);
  P_ = WORT;
  T_ = chosen;
  return true;
}

bool Save::checks(const std::function<bool()>& selection) {
  return rates_and_selection_ok(selection) && (!p_.check || p_.check());
}

bool Save::rename_question(bool when, const std::string& text) {
  const std::string caption = "Attention !";
  if (when && ui().ask(MsgKind::QuestionYesDefault, COPYALL ? COPIES_RENAMED_TEXT : text, caption) == Answer::No)
    return answer_ends(caption);
  return !p_.check_after_rename || p_.check_after_rename();
}

bool Save::rename_question() { return rename_question(FILES_UMNENNEN || EXT_CHANGE != 0); }

bool Save::project_folder() {
  // What the save makes on disk from here on is taken back unless it ends
  // as done; a folder it made and left empty goes in any case.
  ledger_.emplace();
  // What a killed save of this project left in it goes, even when this
  // save makes nothing there (the session file's temporary files go with
  // the target's opening).
  SWEEP_KILLED_SAVES(P_);
  REMOVE_STALE_MEDIA_TEMPS(P_ + "/Audio Files/");
  if (!(p_.redirect ? p_.redirect() : AUDIO_STEPS_SELECTED())) return true;
  // The folder is held while the save runs, and what the save makes in it
  // is written down there: the next save removes it should this one be
  // killed.
  if (!MAKE_SAVE_FOLDER(P_) || !ledger_->hold_project_folder(P_) || !MAKE_SAVE_FOLDER(P_ + "/Audio Files")) {
    const int code = errno;
    SET_IORESULT(code);
    FEHLER(true, "Cannot create the directory " + P_);
    return fail(failure("cannot create the directory " + P_, code));
  }
  ZIELDATEINAME = P_ + "/" + FILE_NAME_PART(T_);
  return true;
}

bool Save::target() {
  if (target_.open(ZIELDATEINAME)) return true;
  SET_IORESULT(target_.error());
  FEHLER(true, "Cannot create the file " + ZIELDATEINAME);
  return fail(failure("cannot create the file " + ZIELDATEINAME, target_.error()));
}

// ---- the steps, the writer, the end

bool Save::steps(const SaveOrder& order) { return ran(RUN_IN_ORDER(order, SaveStepArgs{p_, P_, T_, *this})); }

bool Save::ran(bool steps_ran) {
  if (!MEDIA_FAULTED()) return steps_ran;
  tell_media_faults(*ledger_, target_);
  return fail();
}

bool Save::write(const Writer& write) {
  // A row that changed the list's inputs after LIST_BUILT undid it.
  if (!SAVE_LIST_STANDS()) keep_or_build_list(/*beside_target=*/true);
  if (!writes_some_clip_of_the_list()) return fail("no clip of the list to write");
  if (!tell_left_out_kinds()) return fail("this format has no place for what the session holds");
  tell_cut_points();
  bool written = false;
  {
    const ClipsInTimeOrder in_time_order;
    written = write(target_);
  }
  if (!written) return fail(ZIELDATEINAME + " is not written");
  if (!target_.commit()) {
    SET_IORESULT(target_.error());
    FEHLER(true, "Cannot write the file " + ZIELDATEINAME);
    return fail(failure("cannot write the file " + ZIELDATEINAME, target_.error()));
  }
  ledger_->done();
  return true;
}

Outcome Save::done(bool progress_full) {
  // The written save's list is undone before its end is shown.
  undo_list();
  ui().status(0, "... " + ZIELDATEINAME + " is created ! ");
  // A project that was to hold its media but does not hold them all is no
  // plain success: the end names what it still uses where it is.
  const std::vector<std::string>& not_copied = audio::FILES_NOT_COPIED();
  const SaveEnding& e = p_.ending;
  const std::string& saved =
      ANFANG_FEHLERLISTE != nullptr && !e.saved_with_messages_text.empty() ? e.saved_with_messages_text : e.saved_text;
  if (!not_copied.empty())
    ui().status(2, "Saved, " + std::to_string(not_copied.size()) + " media file(s) not copied!");
  else if (!saved.empty())
    ui().status(2, saved);
  if (progress_full) ui().progress(100);
  if (e.untick) ui().set_option_box(*e.untick, false);
  if (SPLIT) SPLIT_DAKTIVIERT = 1;
  std::string notice;
  if (!p_.project_notice.empty() && (PT5_RENAME || COPYALL || CONVERT || SPLIT))
    notice = p_.project_notice + FOLDER_PART(ZIELDATEINAME);
  if (!not_copied.empty()) notice += (notice.empty() ? "" : "\r\n\n") + NOT_COPIED_TEXT(not_copied);
  if (!notice.empty()) ui().ask(MsgKind::Notice, notice, "Attention");
  log_foot(true);
  ui().checked_logo(true);
  done_ = true;
  return Outcome::Done;
}

Outcome RUN_SAVE(const SaveParams& p, const Writer& write) {
  Save save(p);
  if (!save.opening_question() || !save.oversized_fades() || !save.rates_and_selection() ||
      !save.offline_before_options() || !save.summary() || !save.options() || !save.after_options() ||
      !save.save_dialog() || !save.checks() || !save.rename_question() || !save.project_folder() ||
      !save.target() || !save.steps(FRAME_SAVE_ORDER()) || !save.write(write))
    return save.ended();
  return save.done();
}

}  // namespace frame
