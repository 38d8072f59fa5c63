// The save list: the media files an output uses, numbered 1, 2, 3 ... in the
// order the clips of the selected tracks first use them, and the clips of
// those tracks pointed at the new numbers for the time of one save.
//
// Reads ANFANGTRACKZEIGER, ANFANG_DATEI_ZEIGER, EXPORT_ONLY_USED_FILES,
// SETDUMMY, AES_USETAPENAME, ADDFILENAMETOCLIPNAME, DUMMYST, ZIELDATEINAME.
// Writes ANF_SAVE_ZEIGER, PHASENINVERTED, MXFFILESTOCONVERT, SAVEDFILESPACE,
// trackliste.OUTNUMMER / STEREOSPLIT, the clips' DATEIID, NAME, ORIGNAME,
// USED, PFAD, MULTICHANNEL, CHANNEL, PHASEINVERT, the message list and the
// status bar. With SETDUMMY it may copy the placeholder file into the
// target folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/id_index.h"
#include "model/type_deklaration.h"

namespace model {

// Builds ANF_SAVE_ZEIGER and rewrites the clips of the selected tracks;
// count := the number of save records. A clip whose file gets no save id
// gets DATEIID 0 (no save record has it) and, with tell, the message
// "no media for clip " + its name: once in a save, however often the save
// builds its list (the preview, the counts after the options dialog and
// the list it writes name the same clips). A list built only to count
// what a choice would leave out is built without tell: its clips are not
// the ones the save writes.
void SORTONLYUSEDFILES(int32_t& count, bool tell = true);

// A new save: the clips told by the lists of the saves before may be told
// again.
void FORGET_CLIPS_TOLD();

// The list a save built for its summary usually is the list it writes:
// between the two builds the options dialog, the save dialog and the rows
// that make files change nothing the list is built from. So the undoing of
// a list can be left due (RESET_SAVELISTE_LATER), and the next build then
// keeps the list that stands (KEEP_SAVELISTE) where building it again
// would give the same list, clip for clip.
//
// Tells "reset list ..." as RESET_SAVELISTE does; the list stands with its
// reset due (true), or, when no list built by SORTONLYUSEDFILES stands, is
// reset now (false).
bool RESET_SAVELISTE_LATER();

// A due reset done now, untold; true when one was due. For what needs the
// session without the list.
bool RESET_DUE_SAVELISTE();

// With a reset due: where SORTONLYUSEDFILES(count, tell) would build the
// list that stands again (the same tracks, selection and first clips, the
// same clips in the same order with the ids they were given, the options
// the build read as they were, no placeholder copied beside the target,
// every clip's file found again from the path the list gave it, nothing
// changed since, see SAVE_LIST_CHANGED), the list is kept: told as the
// build tells, count and the globals the build writes as it left them,
// true. Otherwise the due reset is done and false: the caller builds.
bool KEEP_SAVELISTE(int32_t& count, bool tell = true);

// What changes the session's files or clips while a save list may stand
// (a row of a save that is not known to leave them, the offline search,
// the event check) says so: the list is built again, not kept, and what
// was counted of it is counted again.
void SAVE_LIST_CHANGED();

// A number that changes whenever the save list or what it is built from
// may have changed (a build, a reset, SAVE_LIST_CHANGED, a record added);
// a kept list keeps its number. What is counted of the list is valid
// while the number stands.
uint64_t SAVE_LIST_SERIAL();

// What the last SORTONLYUSEDFILES found: the clips of the selected tracks,
// those of them left out of the save (with EXPORT_ONLY_USED_FILES and
// without SETDUMMY, the sound clips of offline files: writers pass over
// them), and the picture clips of offline files, which keep their
// references whatever the option says.
struct SaveListCounts {
  int32_t clips = 0;
  int32_t left_out = 0;
  int32_t offline_pictures = 0;
};
const SaveListCounts& SAVE_LIST_COUNTS();

// A record at the tail of ANF_SAVE_ZEIGER that refers to the file record
// f (a file a save step made) with its id, path, kind and use.
SAVEZEIGER APPEND_SAVE_RECORD(AUDIOZEIGER f);

// A file a save step made at path: registered in ANF_SAVE_DATEI_ZEIGER (as
// AUDIODATEI_NEU does, its header read) and given a record at the tail of
// ANF_SAVE_ZEIGER; nullptr when nothing was registered.
SAVEZEIGER SAVE_FILE_NEU(const std::string& path, int64_t& id, uint8_t& multichannel, const std::string& kind);

// Gives every clip the file id and name it had before SORTONLYUSEDFILES;
// a clip that a save step relinked to another loaded file keeps that file.
// "reset list ..." in status panel 0 unless told is false (a save's way
// out, whose own last word stays).
void RESET_SAVELISTE(bool told = true);

// Forgets what the last SORTONLYUSEDFILES remembered for RESET_SAVELISTE
// (the session reset calls it; the records are gone then).
void FORGET_SAVELISTE();

// The save list's file of a loaded clip: the record of its save id
// (DATEIID); for a clip without one, by the id before the renumbering
// (ORIGID), which
// every clip still carries as ORIGDATEIID. Audio and video files are
// numbered apart, so an id may name one of each: the clip's own kind
// decides, else the first file of the id in list order.
class SavedFilesByOrigId {
 public:
  SavedFilesByOrigId();
  SAVEZEIGER find(EVENTZEIGER clip) const;

 private:
  SaveIdIndex by_id_;
  SaveIdIndex by_save_id_;
};

// Pairs SORTONLYUSEDFILES with RESET_SAVELISTE: a save command holds one
// for its whole run, so every way out (an answer No, Cancel, an error, an
// exception) gives the clips back their ids and names. Audio steps that
// already ran stay done.
class SaveListGuard {
 public:
  // Runs SORTONLYUSEDFILES.
  SaveListGuard();
  // Runs RESET_SAVELISTE unless reset() already did.
  ~SaveListGuard();
  SaveListGuard(const SaveListGuard&) = delete;
  SaveListGuard& operator=(const SaveListGuard&) = delete;

  // The number of records of the save list last built.
  int32_t count() const { return count_; }

  // RESET_SAVELISTE, then SORTONLYUSEDFILES again (after consolidation or
  // phase inversion changed the clips).
  void rebuild();

  // RESET_SAVELISTE now (after the file is written); a second call and the
  // destructor then do nothing.
  void reset();

 private:
  void build();

  int32_t count_ = 0;
  bool active_ = false;
};

}  // namespace model
