// The media registry: every media file a session refers to is held once,
// as one audioliste record, in a list whose head the caller passes
// (ANFANG_DATEI_ZEIGER for a loaded session, ANF_SAVE_DATEI_ZEIGER for the
// files a save makes).
//
// Paths are kept in the sessions' exchange form: a path that neither begins
// with "/" nor is "_" gets "/Volumes/" in front; every file access turns it
// into a local path through the file layer (LOCAL_PATH).
//
// Lookups by path and by id go through an index kept beside each list, so
// registering many clips costs no walk of the list. The index follows
// records appended by any routine, and notices a record whose id, path or
// kind no longer fits the key it was found under. A record whose ID,
// ORIGPFAD or TYP is changed to a new value outside the registry must be
// changed through SET_FILE_ID / SET_FILE_ORIGPFAD / SET_FILE_TYP (or be
// followed by FORGET_FILE_INDEX) to be found under the new value.
//
// Globals written: AUDIODATEIANZAHL, VIDEODATEIANZAHL, AUDIODATEI_FEHLEND,
// ONLINE_FILES, OFFLINE_FILES, ALLFILESPACE, MONO_FILE, STEREO_FILE,
// OTHERCHANNELS, STEREOFILESPACE (and the header reader's counters); read:
// PFADWIELWNAME, IMPORT, PREIMPORT_AUDIODATEIANZAHL, SEARCH, SETDUMMY,
// DUMMYST, ANF_SAVE_DATEI_ZEIGER, BreakFlag, DRIVE.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "model/type_deklaration.h"

namespace model {

// Completes a volume description from the table of mounted volumes: by
// drive letter, else by volume id, else by volume name. The letter "?" that
// every mounted volume carries names no volume.
void SETZLAUFWERK(std::string& drive, std::string& volid, std::string& fstype, std::string& volname);
// Whether a drive letter names a volume of the table ("?" names none).
bool DRIVE_LETTER_KNOWN(char letter);
// SETZLAUFWERK for the volume fields of a file record. The record gets its
// volume side record only when a field comes out non-empty; one it has
// already is overwritten, so a volume no longer known is cleared.
// (of a file record or of a save record).
template <class Rec>
void SETZLAUFWERK(std::string& drive, Rec& rec) {
  // A record without a volume whose letter names none (a path from "/",
  // every file of a folder read here) keeps having none: nothing to copy.
  if (!rec.has_volume() && !drive.empty() && !DRIVE_LETTER_KNOWN(drive[0])) return;
  audio_volume v = rec.volume();
  SETZLAUFWERK(drive, v.LWID, v.LWTYP, v.LWNAME);
  if (rec.has_volume() || !v.LWID.empty() || !v.LWTYP.empty() || !v.LWNAME.empty()) rec.set_volume() = std::move(v);
}

// The exchange form a path is stored in (drive-letter paths relinked to
// their volume, relative paths under "/Volumes/"), without side effects.
std::string EXCHANGE_PATH(const std::string& path);

// Appends and fills one record: id, path, header, counters. id carries the
// reader's own number in (0 = none, -1 = none and keep -1) and the number
// for the next lookup out; multichannel is set to 1 for a file that is not
// mono. kind is "AUDIO", "VIDEO", "REGION" or empty.
void AUDIODATEI_NEU(AUDIOZEIGER& head, const std::string& path, int64_t& id, uint8_t& multichannel,
                    int64_t sourceoffset, const std::string& tape, const std::string& kind,
                    int64_t nuendopathid);
// The same for a name the caller gives up (a loader's own list of names):
// a name already in the form it is stored in becomes the record's path
// without a copy.
void AUDIODATEI_NEU(AUDIOZEIGER& head, std::string&& path, int64_t& id, uint8_t& multichannel,
                    int64_t sourceoffset, const std::string& tape, const std::string& kind,
                    int64_t nuendopathid);

// Finds the file's record by path or id (and kind, when given), counts the
// reference and widens the used source range; registers the file when it
// is not yet known. Returns the file's id, its path when path was empty,
// its multichannel flag and its source offset.
void PROOF_EXIST(AUDIOZEIGER& head, std::string& path, int64_t& id, uint8_t& multichannel,
                 int64_t& sourceoffset, int64_t recin, int64_t recout, const std::string& kind,
                 int64_t nuendopathid);

// PROOF_EXIST for a record the caller already holds (a reader that keeps
// its own file numbers): counts the reference, widens the used source
// range, and returns the record's id, path (when path was empty),
// multichannel flag and source offset.
void PROOF_RECORD(AUDIOZEIGER f, std::string& path, int64_t& id, uint8_t& multichannel,
                  int64_t& sourceoffset, int64_t recin, int64_t recout);

// The first record of the list (in list order) whose ORIGPFAD equals path
// or whose ID equals id, and whose TYP equals kind when kind is not empty.
// path is compared as given. nullptr when there is none.
AUDIOZEIGER FIND_FILE(AUDIOZEIGER head, const std::string& path, int64_t id, const std::string& kind);

// Writes of the looked-up fields that keep the index right.
void SET_FILE_ID(AUDIOZEIGER f, int64_t id);
void SET_FILE_ORIGPFAD(AUDIOZEIGER f, const std::string& path);
void SET_FILE_TYP(AUDIOZEIGER f, const std::string& typ);

// Drops every index; the next lookup builds it again from the lists.
void FORGET_FILE_INDEX();

}  // namespace model
