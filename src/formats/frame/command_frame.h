// The frame of every format's Open, Import and Save commands: the steps
// of the Open and Import (load_steps.h) and the Save: the checks before a
// save, the options and save dialogs, the audio steps before the session
// file is written and the endings that show the result. Each format's
// command hands its texts and its reader or writer to one of the runners;
// the window is reached only through the UI port.
//
// Globals read and written by the Save: QUELLPFAD, QUELLDATEINAME,
// SELECTED_TRACKS, TRACKANZAHL, OFFLINE_FILES, ONLINE_FILES,
// SAVEDAUDIODATEIEN, MARKERANZAHL, SAMPLERATE, FRAMERATE, OVERLOADEDFADES,
// PHASENINVERTED, SETDUMMY, EXPORT_ONLY_USED_FILES, MULTITRACK, SPLIT,
// COPYALL, PT5_RENAME, CONVERT, FILES_UMNENNEN, EXT_CHANGE, MARKERTOCLIP,
// CLIPGAINOFFSET, AUTOMATIONGAINOFFSET, WORT, ZIELDATEINAME, MELD,
// SPLIT_DAKTIVIERT.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/frame/cut_points.h"
#include "formats/frame/load_steps.h"
#include "formats/frame/save_target.h"
#include "formats/frame/writer_conventions.h"
#include "model/byte_source.h"
#include "model/save_ledger.h"
#include "model/saveliste.h"
#include "model/session_snapshot.h"
#include "model/type_deklaration.h"
#include "model/ui_port.h"

namespace frame {

// ---- save ----------------------------------------------------------------------

struct SaveParams;
class Save;

// The removal notice of a save that leaves out the clips of offline media.
// It names the options dialog's box as the dialog shows it.
extern const char* const OFFLINE_REMOVAL_NOTICE;

// The renaming question of a save that renames the copies it made ("Copy
// all") instead of the source files.
extern const char* const COPIES_RENAMED_TEXT;

// The frame's renaming question, and its oversized-fades question (with
// offline media).
extern const char* const RENAME_TEXT;
extern const char* const OVERSIZED_QUESTION;

// The way on that the box of a save that failed on a file of the session
// gone or changed since the load gives.
extern const char* const SOURCE_CHANGED_WAY_ON;

// The end's word on the sound files a save that gathers its media in its
// project left where they are (audio::FILES_NOT_COPIED): how many, and
// their paths (the first twenty).
std::string NOT_COPIED_TEXT(const std::vector<std::string>& files);

// A save that a question's No (or Cancel) ends: status panel 0 and the log
// say that nothing was saved, naming the question by its caption.
void SAVE_ENDED_BY_ANSWER(const std::string& caption);

// What a row of a save's order gets: the save's values, the project folder
// P (WORT), the target T as chosen (with its forced extension), and the
// Save that runs it.
struct SaveStepArgs {
  const SaveParams& params;
  const std::string& P;
  const std::string& T;
  Save& save;
};

// One row of a save's order (save_steps.h): when it runs, read as the row
// is reached (after the rows above it have run), what runs, and what it
// does to what the save list is built from; false ends the save (a
// question answered No, a check that failed after telling the user). A row
// whose change the session snapshot does not give back names its undo,
// which the Save runs on every way out once the row has run (the last row
// run first).
//
// A when reads the session and the options; one that also needs the
// save's values (SaveParams) takes the row's arguments.
class SaveWhen {
 public:
  // Not explicit: a row names its when as a function.
  SaveWhen(bool (*when)()) : plain_(when) {}
  SaveWhen(bool (*when)(const SaveStepArgs& s)) : of_save_(when) {}
  bool operator()(const SaveStepArgs& s) const { return plain_ != nullptr ? plain_() : of_save_(s); }
  friend bool operator==(const SaveWhen&, const SaveWhen&) = default;

 private:
  bool (*plain_)() = nullptr;
  bool (*of_save_)(const SaveStepArgs& s) = nullptr;
};
using SaveWhat = bool (*)(const SaveStepArgs& s);
using SaveUndo = void (*)(Save& save);
// What a row does to what the save list is built from (the clips of the
// selected tracks and their loaded files). The Save works out from it
// alone when its list must be built again (Save::steps).
enum class ListInput : uint8_t {
  // Nothing the list is built from: the row reads the session or the
  // options, or works on the list that stands (the rows after LIST_BUILT).
  Kept,
  // The clips or files the list is built from (relinked, cut, taken out
  // of their tracks, tracks made of them): a list that stands is undone
  // before the row runs, which then works on the session, and the list is
  // built again for the writer.
  Changed,
  // New tracks behind the others, of new clips of loaded files (the
  // markers' and scenes' region tracks): the list that stands is kept and
  // lists them behind its own for the writer.
  Appended,
};
struct SaveStep {
  // Every row says what it does to the list's inputs.
  SaveStep(SaveWhen when_, SaveWhat what_, ListInput list_, SaveUndo undo_ = nullptr)
      : when(when_), what(what_), list(list_), undo(undo_) {}
  SaveWhen when;
  SaveWhat what;
  ListInput list;
  SaveUndo undo = nullptr;
};
using SaveOrder = std::vector<SaveStep>;

// How a save ends after its file is written (and after a failed create or
// write, for the log foot).
struct SaveEnding {
  // Status panel 2 after a save: saved_text, or saved_with_messages_text
  // when the message list holds messages (empty: saved_text then too).
  // Nothing is shown when both are empty.
  std::string saved_text;
  std::string saved_with_messages_text;
  // The collected messages appended to the log window.
  bool log_foot = false;
  bool log_foot_on_failure = false;
  // A box of the options dialog unticked at the end.
  std::optional<model::OptionBox> untick;
};

// The values of a save that its steps read; what one save alone needs is
// in that save's own order (see Save).
struct SaveParams {
  std::string options_caption;
  std::optional<model::OptionTab> format_tab;
  std::string save_text;      // status panel 0 while the save dialog is up
  std::string filter;
  std::string title;          // save dialog title
  std::string creating_text;  // status panel 0 while writing
  // The AES31 summary in the options dialog ("... files online, n used,
  // m markers") instead of the common one.
  bool aes31_summary = false;
  // Offline-media checks: before and after the options (AES31, CMX, OpenTL
  // model) or, as the Samplitude EDL and Vegas saves do, only the question
  // after the options and only without EXPORT_ONLY_USED_FILES.
  // With EXPORT_ONLY_USED_FILES these saves tell after the options how many
  // clips of offline media they leave out.
  bool offline_check_before_options = true;
  bool offline_question_only = false;
  // The track list's check marks are copied into the tracks before the
  // options (Samplitude EDL, Vegas).
  bool copy_track_marks_first = false;
  // The short-name report is put to the user (AES31, OpenTL).
  bool ask_short_names = true;
  // The markers become region clips on a MARKER track (all but Vegas).
  bool marker_to_clip = true;
  // What the format has no place for (clips of a kind, markers,
  // automation, clip gain), which the save leaves out and names with its
  // count in one notice before it writes (none: everything is written).
  LeftOutKinds leaves_out;
  // The empty track of a session without tracks comes from APPENDTRACK
  // instead of NEW_TRACK (Samplitude EDL).
  bool empty_track_by_append = false;
  // The project folder is the target path without its extension (OpenTL)
  // instead of the free "#n" name beside the source.
  bool project_from_target = false;
  // Format presets of the options dialog's boxes and track bars, run just
  // before it is shown (the Samplitude EDL and CMX saves).
  std::function<void()> before_options;
  // Boxes the save presets for its own options dialog, each with the value
  // it gets (run after before_options, just before the dialog shows). A
  // preset lasts this save only: on every way out of it the box goes back
  // to what the user had before, unless the user changed it in the dialog.
  std::vector<std::pair<model::OptionBox, std::function<bool()>>> dialog_presets;
  // The main window is repainted after the save dialog (Samplitude EDL,
  // Vegas).
  bool repaint_after_dialog = false;
  // The format's own checks of the session (for example the AES31 rate
  // indicator tables); run with the frame's checks right after the save
  // dialog, before any audio step and before any file is created. Returns
  // false after reporting what is wrong.
  std::function<bool()> check;
  // The notice after a save that wrote audio files into a project folder;
  // the folder follows. Empty: no notice.
  std::string project_notice = "Create project in the directory ";

  // The first question of the save, before every check: false ends it.
  std::function<bool()> opening_question;
  // The oversized-fades notice (without offline media), asked when
  // oversized_when holds (default: OVERLOADEDFADES or PHASENINVERTED).
  std::string oversized_notice =
      "There are oversized fades in offline media. For correct translation they will be consolidate.";
  std::function<bool()> oversized_when;
  // The questions after the save list for the summary is built and before
  // the options dialog, given the Save (whose counts read its list): false
  // ends the save. Default: the short-name check fills MELD, which the
  // step sequence shows when ask_short_names is set.
  std::function<bool(Save& save)> questions_before_options;
  // SplitStereoFiles is ticked before the options when the session has
  // multichannel tracks (MULTITRACK).
  bool multitrack_tick = true;
  // The proposed name of the save dialog gets this extension, none when
  // extension_dropped holds (media steps will run).
  std::string proposed_extension;
  std::function<bool()> extension_dropped;
  // Put onto the chosen name unless it ends in it in any letter case,
  // before the project folder, T and the redirected target are taken from
  // it. Empty: the name as chosen.
  std::string forced_extension;
  // The format's checks after the rename question; false after reporting
  // what is wrong.
  std::function<bool()> check_after_rename;
  // The project folder and its "Audio Files" are made, and the file goes
  // into the project folder, when this holds (default:
  // AUDIO_STEPS_SELECTED()).
  std::function<bool()> redirect;
  SaveEnding ending;
};

// The format's writing of the session file; returns false after reporting
// an error (the temporary file is then dropped and the target untouched).
// A format that writes further files (track files) writes and commits them
// in here, each through a SaveTarget of its own, so the session file is
// renamed last.
using Writer = std::function<bool(SaveTarget& target)>;

// One Save command, step by step: the checks, the dialogs, the rename
// question, the folder, the target, the step table, the writer and the
// end. RUN_SAVE runs them in their usual order; the PTX, Pro Tools 5 and
// Nuendo XML saves put them in their own order in their own files, with
// what only they ask or show. A step that returns false ends the save:
// its command returns ended().
//
// The Save gives the session back in one place, when it ends, however it
// ends (done, refused, failed, cancelled): the save list is undone, the
// rows that named an undo and what the format noted for the save's end
// are undone (the last first), and the session snapshot
// (model::SessionSnapshot) taken when the Save began is restored,
// so the save list, the channel tracks of a split, the region tracks and
// scene list of the marker steps, the clips the media steps relinked and
// the clips the overlap rule cut back or played on are the save's own and
// never the user's (the files a step moved on disk stay where it put them:
// FILE_MOVED).
// Then the boxes it preset for its options dialog go back, and a question
// whose answer ended it is told.
class Save {
 public:
  explicit Save(const SaveParams& p);
  ~Save();
  Save(const Save&) = delete;
  Save& operator=(const Save&) = delete;

  // ---- the checks before the options
  // The format's first question (SaveParams::opening_question).
  bool opening_question();
  // The oversized fades (SaveParams::oversized_when): with offline media
  // the question (No ends the save), without them the notice.
  bool oversized_fades(const std::string& question = OVERSIZED_QUESTION);
  // The rates ("force samplerate!", "force framerate!") and the selection
  // (SELECTED_TRACKS counted; "No Track is selected!" without markers, or
  // the format's own test in selection, which tells the user itself).
  bool rates_and_selection(const std::function<bool()>& selection = {});
  // The track list's check marks copied (copy_track_marks_first) and the
  // offline check before the options (offline_check_before_options).
  bool offline_before_options();
  // The save list for the summary, and the questions before the options.
  bool summary();

  // ---- the options
  // The options dialog with the save summary (with_space: the used files'
  // size too), after the MULTITRACK tick (multitrack_tick), before_options
  // and the presets (dialog_presets). Cancel ends the save.
  bool options(bool with_space = false);
  // After the options: a save that would leave out every clip fails with
  // its box (EXPORT_ONLY_USED_FILES), then the offline check after the
  // options (removal_asked: the format asked about its offline media's
  // removal before the options already).
  bool after_options(bool removal_asked = false);

  // ---- the save dialog and the target
  // The save dialog with the proposed name; the target, the project folder
  // P and T taken from the chosen name.
  bool save_dialog();
  // Everything that can be checked before any file is made: the rates and
  // the selection again (it may have changed with the dialog), the
  // format's check.
  bool checks(const std::function<bool()>& selection = {});
  // The renaming question when when holds (its No ends the save), then
  // the format's checks after it (check_after_rename).
  bool rename_question(bool when, const std::string& text = RENAME_TEXT);
  bool rename_question();  // when FILES_UMNENNEN or EXT_CHANGE
  // The project folder P and its "Audio Files" made, and the file put into
  // P, when redirect holds; a folder that cannot be made fails the save.
  bool project_folder();
  // The target's temporary file; one that cannot be made fails the save.
  bool target();

  // ---- the steps, the writer, the end
  // The rows of order, from the top (save_steps.h): before a row that
  // changes what the list is built from (ListInput::Changed) the list that
  // stands is undone; the tracks a row appends (ListInput::Appended) are
  // listed behind it by the next keep_or_build_list.
  bool steps(const SaveOrder& order);
  // The writer, after the checks of what it would write (a save that
  // writes no clip of the list, neither a sound clip of the session's own
  // media nor a picture clip as picture or as a cut point, fails, and so
  // does one that would write nothing but leave something out), the notice
  // of what it leaves out and the log's word on the picture clips written
  // as cut points; the file committed over the target. Fails the save when
  // either fails.
  bool write(const Writer& write);
  // The end of a written save: its status texts, notice, log foot and done
  // mark (progress_full: the progress bar filled). A save that ends any
  // other way hides the done mark of a save before and says in status
  // panel 2 that it failed ("Save failed!") or saved nothing ("Not
  // saved."), and a failure says why in panel 0.
  Outcome done(bool progress_full = true);
  // How a save that a step ended ends: failed (with the ending's log foot)
  // when a step failed, refused otherwise.
  Outcome ended();

  // ---- what a save list would leave out
  // Whether a save list built with EXPORT_ONLY_USED_FILES as only_used
  // would leave out every clip of the selection (all of them on offline
  // media); the picture clips of offline picture files among the clips a
  // list built with the option as it stands would write (they keep their
  // references: only sound media are removed for being offline). A count
  // with the option the save's standing list was built with reads that
  // list. Any other count builds a list of its own and undoes it (its
  // clips without media are not told: it is not the list the save
  // writes), and a list of the save's that stood is built again as it
  // was, so the rows and questions after the count work on the save's
  // list.
  bool every_clip_left_out(bool only_used);
  int32_t offline_picture_clips();

  // ---- for the rows of an order
  const SaveParams& params() const { return p_; }
  // The save list (model::SORTONLYUSEDFILES), which the Save alone builds
  // and gives back. It lists the session as the format writes it: in a
  // format without picture tracks, with "set dummy audioclip to cut point",
  // the picture clips made cut points on the placeholder first
  // (PictureCutPoints, given back where the options dialog chose a version
  // of the format with picture). It is built once, from the session as it
  // stands then, where it is first asked for: by a count of what it leaves
  // out before the options (every_clip_left_out, offline_picture_clips),
  // else for the summary (summary()). Afterwards it is kept wherever
  // building it again would give the same list (keep_or_build_list):
  //  1. after the options dialog, where a check counts what it leaves out
  //     (after_options()): built again only where the dialog changed an
  //     option it reads or the selection;
  //  2. for the writer, by the row LIST_BUILT, after the rows that work on
  //     the session: a row that changes what the list is built from
  //     (ListInput::Changed: consolidation, phase inversion, MXF
  //     conversion, tracks made mono or left out) has had it undone before
  //     it ran, and it is built again; the region tracks a row appended
  //     (ListInput::Appended: the markers', the scenes') are listed behind
  //     the list that stands (model::EXTEND_SAVELISTE).
  // A save whose steps change nothing the list is built from, markers and
  // scenes made region tracks included, builds its list once. The rows
  // after LIST_BUILT (the short names, the split, copy, conversion and
  // renaming) and the writer work on that list; a writer is never handed
  // none (write() builds it where a row undid it after LIST_BUILT). It is
  // undone by done() before a written save's end is shown, and by give_back
  // on every other way out: nothing else builds or undoes it.
  //
  // The counts of what a list would leave out (every_clip_left_out,
  // offline_picture_clips) read this list, built where none stands; a
  // count for the other choice of EXPORT_ONLY_USED_FILES is read from it
  // too (the sound clips of offline files are what that option leaves
  // out), so a count builds no list of its own.
  //
  // build_list: the list built, its count into SAVEDAUDIODATEIEN (a list
  // that stands is undone first, untold); beside_target: the target is
  // chosen, so a placeholder for offline media is copied beside it
  // (before, none is copied). undo_list: the list undone now, "reset
  // list ..." told.
  void build_list(bool beside_target);
  void undo_list();
  // Whether the list that stands is the one build_list(beside_target)
  // would build now, but for the tracks a row appended since
  // (ListInput::Appended), which it does not list yet: nothing undid it
  // since it was built (a row that changes the clips or the files runs on
  // the session without it), the options it read (AES_USETAPENAME,
  // ADDFILENAMETOCLIPNAME, whether picture clips are cut points, where it
  // has clips of offline files SETDUMMY and DUMMYST, and where it has sound
  // clips of offline files EXPORT_ONLY_USED_FILES) and the selected tracks
  // it listed are as they were then, no track behind them but those a row
  // appended, it was built for the same place of the target, or holds no
  // placeholder, whose path is the only one that depends on it, and its
  // records name their files as the build took them (a file relinked by a
  // way that tells the save nothing is built from again).
  bool list_stands_as_built(bool beside_target) const;
  // The list that stands kept where list_stands_as_built holds, and the
  // tracks appended since listed behind it; otherwise undone (told, where
  // one stands) and built again.
  void keep_or_build_list(bool beside_target);
  // The channel tracks that play only further channels of their head's
  // multichannel clips (model::CHANNEL_TRACKS_PLAYED_BY_HEAD) taken out of
  // the selection: the writers that write a clip with every channel of its
  // file write the head's clip once, and a split inserts the channel
  // tracks behind the head. A channel track that plays clips of its own
  // too keeps only those (model::PLAYED_BY_HEAD; the snapshot links the
  // others in again). The head's clips that play them play every channel
  // of their files for the save (CHANNEL 0; the snapshot gives theirs
  // back). channel_tracks_back selects them again.
  void leave_out_channel_tracks();
  void channel_tracks_back();
  // Runs undo when the save ends (before the snapshot is restored): a
  // row's undo, or what a format's save noted for itself (with the values
  // it gives back).
  void undo_at_end(std::function<void(Save& save)> undo);
  // What a row of the steps does to the list's inputs, before (a list
  // that stands undone where it changes them) and after it ran (the tracks
  // it appended noted).
  void before_row(ListInput list);
  void after_row(ListInput list);

 private:
  // Fails the save; why (the first given) goes to panel 0 at its end.
  bool fail(const std::string& why = {});
  // The steps' end: a media fault fails the save (told in one box, what
  // the save made taken back).
  bool ran(bool steps_ran);
  void log_foot(bool written);
  // The counts of a list built with EXPORT_ONLY_USED_FILES as only_used
  // (every_clip_left_out).
  model::SaveListCounts counts_of_a_list(bool only_used);

  // The one way out of a save: ~Save runs it on every way out (written,
  // failed, refused, an exception), and it gives back, in this order:
  //  1. the window: a save that ends without its file takes the done mark
  //     of an earlier save away and says in status panel 2 that it failed
  //     or saved nothing (panel 0 why, where no step said it);
  //  2. the target's temporary file, removed (nothing after the commit);
  //  3. the media ledger: what a save that is not done made is taken back.
  //     Its renames follow the files into the records (FILE_MOVED), which
  //     the snapshot reads when it restores (7);
  //  4. the kinds the format leaves out, forgotten;
  //  5. the save list undone: every clip takes its loaded file id back;
  //  6. the rows' undos (SaveStep::undo) and what the format's save
  //     noted for its end (undo_at_end), the last noted first;
  //  7. the session snapshot: every field of every record and every global
  //     the save changed (the files' counts its media steps read included),
  //     and the paths of the files moved since it was taken;
  //  8. the option boxes preset for the dialog, as the user had them
  //     (unless the user changed them in the dialog);
  //  9. the question that ended the save, told last: the status texts of
  //     the steps above would cover it.
  // Nothing but this function gives the session back: the members hold
  // what it needs, and the order of their declaration carries none.
  void give_back() noexcept;

  // A box preset for the options dialog.
  struct Preset {
    model::OptionBox box;
    bool before, preset, changed_by_user;
  };

  const SaveParams& p_;
  // Taken when the save starts (the constructor), restored at its end.
  model::SessionSnapshot session_;
  std::optional<LeftOutKindsForSave> left_out_kinds_;
  // From the project folder on: what the save makes on disk.
  std::optional<model::SaveLedger> ledger_;
  SaveTarget target_;
  std::vector<Preset> presets_;
  std::vector<model::TRACKZEIGER> left_out_;
  // What the list that stands (model::SAVE_LIST_STANDS) was built from
  // besides the clips and files: the place of the target, the options the
  // build reads, the selected tracks in list order and the last track it
  // saw (those behind it are the ones appended since).
  struct ListInputs {
    bool beside_target = false;
    bool only_used = false;  // EXPORT_ONLY_USED_FILES
    bool dummy = false;      // SETDUMMY
    bool tape_name = false;  // AES_USETAPENAME
    bool file_name = false;  // ADDFILENAMETOCLIPNAME
    std::string dummy_path;  // DUMMYST
    bool cut_points = false;  // CUT_POINTS_WANTED
    std::vector<model::TRACKZEIGER> selected;
    model::TRACKZEIGER last = nullptr;
  };
  // The inputs as they are now, the tracks up to last only (all where
  // last is none).
  static ListInputs list_inputs(bool beside_target, model::TRACKZEIGER last = nullptr);
  ListInputs built_;
  // The picture clips made cut points, for the lists built while they are.
  PictureCutPoints cut_points_;
  // The tracks the rows appended since the list was built
  // (ListInput::Appended), and the track list's tail before such a row ran.
  std::vector<model::TRACKZEIGER> appended_;
  model::TRACKZEIGER tail_before_row_ = nullptr;
  std::vector<std::function<void(Save&)>> undos_;
  std::string P_, T_;
  bool failed_ = false;
  std::string why_failed_;
  bool done_ = false;
};

// Save in the usual order: the opening question, the oversized fades, the
// rates and selection, the offline check, the summary, the options, the
// checks after them, the save dialog, the checks, the rename question, the
// project folder, the target, the rows of FRAME_SAVE_ORDER, the writer and
// the end (the AES31, OpenTL and Samplitude EDL saves).
//
// The other saves write their chain where they are, as this one with
// these differences:
//   PTX         no oversized fades (its opening question asks about them
//               with the MXF and multichannel files), its own rename text,
//               the rows of its own order
//   Pro Tools 5 its own options step, the offline removal asked before
//               the options, no rename question with "Copy all", the rows
//               of its own order
//   Nuendo XML  its own oversized-fades question, the rows of its own order
//   CMX EDL     the selection by the list's own rule
//   Vegas EDL   the used files' size in the summary; the progress bar stays
//               where the writer left it
// Every chain asks the opening question first (a save without one passes
// it) and ends in Save::ended() or Save::done(); the Save's end gives the
// session back on every way out (Save::give_back).
Outcome RUN_SAVE(const SaveParams& p, const Writer& write);

// The project folder name that the audio steps write into (WORT) is
// redirected into whenever one of them is selected for this save.
bool AUDIO_STEPS_SELECTED();

}  // namespace frame
