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

#include "formats/frame/load_steps.h"
#include "formats/frame/save_target.h"
#include "formats/frame/writer_conventions.h"
#include "model/byte_source.h"
#include "model/session_snapshot.h"
#include "model/type_deklaration.h"
#include "model/ui_port.h"

namespace frame {

// ---- save ----------------------------------------------------------------------

struct SaveParams;

// The removal notice of a save that leaves out the clips of offline media.
// It names the options dialog's box as the dialog shows it.
extern const char* const OFFLINE_REMOVAL_NOTICE;

// The renaming question of a save that renames the copies it made ("Copy
// all") instead of the source files.
extern const char* const COPIES_RENAMED_TEXT;

// Whether a save list built now, with EXPORT_ONLY_USED_FILES as only_used,
// would leave out every clip of the selection (all of them on offline
// media). The list is undone again.
bool EVERY_CLIP_LEFT_OUT(bool only_used);

// The picture clips of offline picture files among the clips a save list
// built now would write: they keep their references (only sound media
// are removed for being offline). The list is undone again.
int32_t OFFLINE_PICTURE_CLIPS();

// The end's word on the sound files a save that gathers its media in its
// project left where they are (audio::FILES_NOT_COPIED): how many, and
// their paths (the first twenty).
std::string NOT_COPIED_TEXT(const std::vector<std::string>& files);

// A save that a question's No (or Cancel) ends: status panel 0 and the log
// say that nothing was saved, naming the question by its caption.
void SAVE_ENDED_BY_ANSWER(const std::string& caption);

// Gives the session back as the save found it, on every way out of a save
// (done, refused, failed): it takes the session when the save begins
// (model::SessionSnapshot) and writes it back at the end, so the save list,
// the channel tracks of a split, the region tracks and scene list of the
// marker steps, the clips the media steps relinked and whatever a writer
// evened out are the save's own and never the user's. Before that it
// takes out what the steps run through made_tracks appended and sets a
// rebuilt scene list back (the same result, kept for the steps that name
// it). The frame makes one for each save and hands it to the save's step
// sequence.
class SaveGuard {
 public:
  SaveGuard() = default;
  ~SaveGuard();
  SaveGuard(const SaveGuard&) = delete;
  SaveGuard& operator=(const SaveGuard&) = delete;

  // The save list is built and must be reset on the way out.
  bool list_built = false;

  // Runs a step that appends tracks for the writer; they go again.
  void made_tracks(const std::function<void()>& step);
  // Runs a step that rebuilds ANF_SCENE_ZEIGER (and may raise
  // MARKERANZAHL); the scene list, the marker list and the count are set
  // back. The step's result is passed on.
  bool rebuilt_scenes(const std::function<bool()>& step);

  // Remembers what the marker conversion is about to change (the start of
  // a made_tracks step whose end is marked by after_marker_track).
  void before_marker_track();
  // Gives the placeholder registered for the region clips of the track
  // named track a number of its own when a file of the session already has
  // its number.
  void placeholder_own_id(const std::string& track = "MARKER") const;
  void after_marker_track();

  // Takes the channel tracks that play only further channels of their
  // head's multichannel clips (model::CHANNEL_TRACKS_PLAYED_BY_HEAD) out of
  // the selection until the save ends: the writers that write a clip with
  // every channel of its file write the head's clip once, and a split
  // inserts the channel tracks behind the head. A channel track that plays
  // clips of its own too keeps only those (model::PLAYED_BY_HEAD).
  // Run before the save list is built; the tracks are selected again and
  // the clips linked in again on the way out.
  void leave_out_channel_tracks();

 private:
  struct Counters {
    int32_t trackanzahl, selected, clipanzahl, audiodateien, fehlend, online, offline;
    int32_t mono, stereo, other;
    int64_t projstart, projende, allspace, stereospace;
    static Counters take();
  };
  // One step that made tracks: the tracks and files it appended and the
  // counters before and after it.
  struct Made {
    model::TRACKZEIGER tracks_before = nullptr;
    model::AUDIOZEIGER files_before = nullptr;
    Counters before{}, after{};
    std::vector<model::TRACKZEIGER> tracks;
    std::vector<model::AUDIOZEIGER> files;
  };
  struct Scenes {
    model::MARKERZEIGER scenes = nullptr, markers = nullptr;
    int32_t markeranzahl = 0;
  };
  void remove_made(Made& m);

  std::vector<Made> made_;
  bool step_open_ = false;
  std::optional<Scenes> scenes_;
  std::vector<model::TRACKZEIGER> left_out_;
  model::SessionSnapshot session_;
};

// What a save's step sequence gets from the frame: the project folder P
// (WORT), the target T as chosen (with its forced extension), and the
// frame's save guard.
struct SaveStepArgs {
  const SaveParams& params;
  const std::string& P;
  const std::string& T;
  SaveGuard& guard;
};

// The step sequence of a save: the model and audio steps between the save
// dialog's checks and the writer. False ends the save (a question answered
// No).
using SaveSteps = std::function<bool(const SaveStepArgs& s)>;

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
  // clips of offline media they leave out, unless the format asked about
  // its offline media before the options already (Pro Tools 5).
  bool offline_check_before_options = true;
  bool offline_question_only = false;
  bool offline_removal_asked_first = false;
  // The track list's check marks are copied into the tracks before the
  // options (Samplitude EDL, Vegas).
  bool copy_track_marks_first = false;
  // The short-name report is put to the user (AES31, OpenTL).
  bool ask_short_names = true;
  // The markers become region clips on a MARKER track (all but Vegas).
  bool marker_to_clip = true;
  // The clips the format has no place for, which the save leaves out and
  // names in one notice before it writes (none: every clip is written).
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
  // The format's own test of the selected tracks in place of the frame's
  // "No Track is selected!" (CMX, where markers do not count): run with
  // SELECTED_TRACKS counted, right after the rate checks and before the
  // options dialog, and again after the save dialog. Returns false after
  // telling the user.
  std::function<bool()> selection_check;
  // The summary of the options dialog also gives the size of the used
  // files (" are used (n MB).", Vegas).
  bool summary_with_space = false;
  // The completion fills the progress bar (every save but Vegas, which
  // leaves it where the writer left it).
  bool progress_full = true;
  // The notice after a save that wrote audio files into a project folder;
  // the folder follows. Empty: no notice.
  std::string project_notice = "Create project in the directory ";

  // The first question of the save, before every check: false ends it.
  std::function<bool()> opening_question;
  // The oversized-fades question (with offline media) and notice (without),
  // asked when oversized_when holds (default: OVERLOADEDFADES or
  // PHASENINVERTED).
  std::string oversized_question =
      "There are oversized fades or phase-inverted files in offline media. For correct translation "
      "they should consolidate.\r\nDo you continue saving with offline files?";
  std::string oversized_notice =
      "There are oversized fades in offline media. For correct translation they will be consolidate.";
  std::function<bool()> oversized_when;
  // The questions after the save list for the summary is built and before
  // the options dialog: false ends the save. Default: the short-name check
  // fills MELD, which the step sequence shows when ask_short_names is set.
  std::function<bool()> questions_before_options;
  // SplitStereoFiles is ticked before the options when the session has
  // multichannel tracks (MULTITRACK).
  bool multitrack_tick = true;
  // Run on every way out of the options dialog, OK or Cancel.
  std::function<void()> after_options;
  // The proposed name of the save dialog gets this extension, none when
  // extension_dropped holds (media steps will run).
  std::string proposed_extension;
  std::function<bool()> extension_dropped;
  // Put onto the chosen name unless it ends in it in any letter case,
  // before the project folder, T and the redirected target are taken from
  // it. Empty: the name as chosen.
  std::string forced_extension;
  // The rename question, asked right after check and before
  // check_after_rename, before any audio step or file, when rename_when
  // holds (default: FILES_UMNENNEN or EXT_CHANGE). No ends the save.
  std::string rename_text =
      "Audio source files will be renamed!\r\nOther software can`t find this files!\r\n\n"
      "Do you wish to continue really?";
  std::function<bool()> rename_when;
  bool rename_yes_default = true;
  // The format's checks after the rename question; false after reporting
  // what is wrong.
  std::function<bool()> check_after_rename;
  // The project folder and its "Audio Files" are made, and the file goes
  // into the project folder, when this holds (default:
  // AUDIO_STEPS_SELECTED()).
  std::function<bool()> redirect;
  // The audio and model steps before the writer (default:
  // FRAME_SAVE_STEPS); a format with an order of its own gives
  // IN_ORDER(its table) (save_steps.h).
  SaveSteps steps;
  SaveEnding ending;
};

// The format's writing of the session file; returns false after reporting
// an error (the temporary file is then dropped and the target untouched).
// A format that writes further files (track files) writes and commits them
// in here, each through a SaveTarget of its own, so the session file is
// renamed last.
using Writer = std::function<bool(SaveTarget& target)>;

// Save: save preamble, audio preparation, the writer, save completion.
// The save list is undone and a MARKER track made for the save removed on
// every way out.
Outcome RUN_SAVE(const SaveParams& p, const Writer& write);

// The project folder name that the audio steps write into (WORT) is
// redirected into whenever one of them is selected for this save.
bool AUDIO_STEPS_SELECTED();

// The steps and their orders are in save_steps.h. The frame's step
// sequence runs FRAME_SAVE_ORDER: SAVE_LIST_FOR_WRITER, the short-name
// report (asked when ask_short_names is set), the split, copy, conversion
// and renaming steps, and SAVE_EMPTY_TRACK.
bool FRAME_SAVE_STEPS(const SaveStepArgs& s);

// The rows of WRITER_LIST_ORDER: the save list undone for the audio steps,
// the consolidation and phase inversion, the markers made region clips
// (marker_to_clip, through the guard), the save list built again for the
// writer, and the gain offsets read from the track bars.
void SAVE_LIST_FOR_WRITER(const SaveStepArgs& s);
// The empty track of a session without tracks.
void SAVE_EMPTY_TRACK(const SaveStepArgs& s);

}  // namespace frame
