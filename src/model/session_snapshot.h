// The session as a save found it, and the same session given back.
//
// A save prepares the session for its writer: the save list renumbers the
// clips and sets their channel, a split inserts channel tracks and links
// clips to the channel files, the marker steps append region tracks and a
// scene list, the media steps relink clips to the files they write, the
// overlap rule cuts clips back and plays a clip on after the clips laid
// inside it. None of that is the user's: after the save the session is the
// one that was loaded, so a second save (in any format) writes what a first
// save in a fresh run writes.
//
// SessionSnapshot keeps every field of the records of the session's lists
// (tracks with their clips, media files, markers, scenes; links and side
// records included) with the list heads and the session's counters, packed
// into one block bounded ahead: numbers and links as their own bytes (an
// eight-byte one as four where it fits), texts as their bytes, a text that
// repeats its field of the record before (or the text before it in its
// record) as a mark only. No record is copied as a record and no text as a
// string: a clip takes about a hundred bytes. restore() writes every record's numbers back in place (links
// included, so records a step appended fall out of the lists and records
// it unlinked come back), assigning only the texts that differ, and sets
// the heads and counters back. Records made in between stay in the session's arena, unlinked,
// until the next reset. The tracks' selection is the user's choice made in
// the save dialog and is kept.
//
// The one change a save leaves in the session is where its files are: a
// step that moved a file of the session on disk (renamed it in place)
// tells it through FILE_MOVED, and restore() gives the session back with
// that file at its new path, so the next save names a file that exists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "model/type_deklaration.h"

namespace model {

// A file at path from (as the records hold paths) now lies at to: the
// session snapshot taken before (the running save's) moves the session's
// files and clips of that path there when it gives the session back.
// Moves are applied in the order they were told, so a file moved twice
// ends where the second move put it.
void FILE_MOVED(const std::string& from, const std::string& to);

// A session global a snapshot keeps, by its name: a counter, a rate, a
// flag or a text the steps or writers of a save set.
struct SessionGlobal {
  using Value = std::variant<int64_t, double, std::string>;
  SessionGlobal(const char* n, int32_t* g) : name(n), at(g) {}
  SessionGlobal(const char* n, int64_t* g) : name(n), at(g) {}
  SessionGlobal(const char* n, double* g) : name(n), at(g) {}
  SessionGlobal(const char* n, uint8_t* g) : name(n), at(g) {}
  SessionGlobal(const char* n, bool* g) : name(n), at(g) {}
  SessionGlobal(const char* n, char* g) : name(n), at(g) {}
  SessionGlobal(const char* n, std::string* g) : name(n), at(g) {}
  Value get() const;
  void set(const Value& v) const;

  const char* name;
  std::variant<int32_t*, int64_t*, double*, uint8_t*, bool*, char*, std::string*> at;
};

// The globals every snapshot keeps and gives back, in one list for the
// snapshot and whatever shows them.
const std::vector<SessionGlobal>& SNAPSHOT_GLOBALS();

class SessionSnapshot {
 public:
  // Takes the session as it is now.
  SessionSnapshot();
  ~SessionSnapshot();
  SessionSnapshot(const SessionSnapshot&) = delete;
  SessionSnapshot& operator=(const SessionSnapshot&) = delete;

  // Gives the session back as it was taken (once; a second call does
  // nothing).
  void restore();

  // The bytes the snapshot holds.
  std::size_t bytes() const { return used_; }

 private:
  TRACKZEIGER tracks_head_ = nullptr;
  AUDIOZEIGER files_head_ = nullptr;
  MARKERZEIGER markers_head_ = nullptr, scenes_head_ = nullptr;
  unsigned char* image_ = nullptr;
  std::size_t size_ = 0, used_ = 0;
  // The values of SNAPSHOT_GLOBALS(), in its order.
  std::vector<SessionGlobal::Value> globals_;
  bool restored_ = false;
};

}  // namespace model
