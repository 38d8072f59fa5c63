// The save list: the media files an output uses, numbered 1, 2, 3 ... in the
// order the clips of the selected tracks first use them, and the clips of
// those tracks pointed at the new numbers for the time of one save.
//
// Reads ANFANGTRACKZEIGER, ANFANG_DATEI_ZEIGER, EXPORT_ONLY_USED_FILES,
// SETDUMMY, AES_USETAPENAME, ADDFILENAMETOCLIPNAME, DUMMYST, ZIELDATEINAME.
// Writes ANF_SAVE_ZEIGER, PHASENINVERTED, MXFFILESTOCONVERT, SAVEDFILESPACE,
// trackliste.OUTNUMMER / STEREOSPLIT, the clips' DATEIID, NAME, ORIGNAME,
// USED, PFAD, MULTICHANNEL, PHASEINVERT, the message list and the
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
// the ones the save writes. Built over a list that stands, the clips
// would lose what they had before it: RESET_SAVELISTE first. When a save
// builds its list and gives it back is its Save's (frame::Save,
// command_frame.h).
void SORTONLYUSEDFILES(int32_t& count, bool tell = true);

// The clips of the selected tracks from first on listed behind the list
// that stands, as SORTONLYUSEDFILES would have listed them behind the
// tracks before first: first and the tracks after it were appended to the
// track list since the list was built (a save's region tracks, made of
// loaded files), and nothing the list was built from changed meanwhile.
// Their files are found among the list's records or get records of their
// own after them; count := the records of the list. Nothing is done where
// no list stands.
void EXTEND_SAVELISTE(TRACKZEIGER first, int32_t& count, bool tell = true);

// A new save: the clips told by the lists of the saves before may be told
// again.
void FORGET_CLIPS_TOLD();

// What the last SORTONLYUSEDFILES found: the clips of the selected tracks,
// those of them left out of the save (with EXPORT_ONLY_USED_FILES and
// without SETDUMMY, the sound clips of offline files: writers pass over
// them), and the picture clips of offline files, which keep their
// references whatever the option says.
struct SaveListCounts {
  int32_t clips = 0;
  int32_t left_out = 0;
  int32_t offline_pictures = 0;
  // The sound clips of offline files (without SETDUMMY), whatever
  // EXPORT_ONLY_USED_FILES says: those a list built with the option
  // leaves out.
  int32_t offline_sound = 0;
  // The records of offline files linked to the placeholder (with
  // SETDUMMY; they share one): its path is the placeholder's copy beside
  // the target, or the placeholder's own path while no target is chosen.
  // A list without one is the same wherever the target lies.
  int32_t placeholders = 0;
  // The clips whose file is offline, of any kind: only these are what
  // EXPORT_ONLY_USED_FILES, SETDUMMY and DUMMYST change in the list.
  int32_t on_offline_files = 0;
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

// Whether a save list stands: built by SORTONLYUSEDFILES and not undone
// by RESET_SAVELISTE since (told or not, as a save's end undoes it).
bool SAVE_LIST_STANDS();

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
  // The first record of a save id, or nullptr.
  SAVEZEIGER find_save_id(int64_t id) const { return by_save_id_.find(id); }

 private:
  SaveIdIndex by_id_;
  SaveIdIndex by_save_id_;
};

}  // namespace model
