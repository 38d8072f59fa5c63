// What a running save did on disk, so that a save that does not end as
// done can take it back: the folders and files its steps made (channel
// files of a split, converted, consolidated and copied media, the
// placeholder beside the target) and the files they renamed in place.
// The save frame runs one ledger per save (SaveLedger); the file routines
// note into the running one, and nothing is noted while no save runs (the
// audio splitter window, a test of a single step).
//
// The ledger also gathers the media faults of the save: a file a step
// could not make because the file system failed it (the source gone or
// cut short since the load, a read or a write that failed, no room on the
// drive). A fault ends the save as a failure, which names every fault in
// one box; each is also collected in the message list.
//
// Touches no session globals but the message list.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

#include "model/save_journal.h"

namespace model {

// Notes into the running save's ledger (nothing without one). A file
// renamed in place is noted with its local paths (from, to) and with the
// paths the session's records hold (old, moved), which the session follows
// (FILE_MOVED) and follows back when the file gets its name back.
void NOTE_MADE_FILE(const std::string& path);
// A temporary file the running save made: its pattern is written down in
// its project folder's journal when it lies there, so that the next save
// removes it should this one be killed (see save_journal.h).
void NOTE_TEMP_FILE(const std::string& path);
void NOTE_RENAMED(const std::string& from, const std::string& to, const std::string& old, const std::string& moved);

// A media fault of the running save: text (a message naming the file and
// what became of it) goes to the message list and, with a save running,
// ends it as a failure.
void MEDIA_FAULT(const std::string& text);
// The same where the step has collected its own message already: text is
// only kept for the save's end.
void NOTE_MEDIA_FAULT(const std::string& text);
// Whether the running save has a media fault (false without a save).
bool MEDIA_FAULTED();
// A fault of the running save is a file of the session that is gone or
// changed since the load: its end tells the way on (nothing without a
// save).
void NOTE_SOURCE_CHANGED();
// How the user saves after a step refused a file for what it holds (the
// option to turn off, the file to make anew): told once in the box of the
// failed save, after its faults (nothing without a save).
void NOTE_WAY_ON(const std::string& text);

// Whether the running save asks about folder for the first time (false
// without a save): what a save does once in each folder it writes to.
bool FIRST_TIME_IN_FOLDER(const std::string& folder);

class SaveLedger {
 public:
  // The running save's ledger from now on; the one running before it (if
  // any) runs again when this one ends.
  SaveLedger();
  // Takes back what the save made unless done() was called.
  ~SaveLedger();
  SaveLedger(const SaveLedger&) = delete;
  SaveLedger& operator=(const SaveLedger&) = delete;

  // Holds the save's project folder (made by MAKE_SAVE_FOLDER) and keeps
  // the journal of what the save makes there (see save_journal.h), from
  // what it made before on. False, with errno, when the folder cannot be
  // held.
  bool hold_project_folder(const std::string& folder);

  // The save is done: what it made stays, but for the folders it made and
  // left empty.
  void done();
  // The save failed or was refused: the files it made are removed, the
  // files it renamed get their names back and the folders it made go when
  // they are empty (newest first). Returns the paths that could not be
  // taken back. A second call does nothing.
  std::vector<std::string> take_back();

  const std::vector<std::string>& faults() const { return faults_; }
  // Whether a file of the session was found gone or changed since the
  // load (NOTE_SOURCE_CHANGED).
  bool sources_changed() const { return sources_changed_; }
  // The ways on noted (NOTE_WAY_ON), each once, in the order noted.
  const std::vector<std::string>& ways_on() const { return ways_on_; }
  std::size_t files_made() const { return files_made_; }
  std::size_t files_renamed() const { return files_renamed_; }

 private:
  friend void NOTE_MADE_FILE(const std::string&);
  friend void NOTE_TEMP_FILE(const std::string&);
  friend void NOTE_RENAMED(const std::string&, const std::string&, const std::string&, const std::string&);
  friend void NOTE_MEDIA_FAULT(const std::string&);
  friend bool MEDIA_FAULTED();
  friend void NOTE_SOURCE_CHANGED();
  friend void NOTE_WAY_ON(const std::string&);
  friend bool FIRST_TIME_IN_FOLDER(const std::string&);
  friend bool MAKE_SAVE_FOLDER(const std::string&);

  // What the save did, in its order: taken back newest first.
  struct Step {
    enum class Kind { Folder, File, Rename } kind;
    std::string path;  // the folder or file made, or the new name
    std::string from;  // the old name of a rename
    std::string old, moved;  // a rename's paths as the records hold them
  };
  SaveLedger* before_ = nullptr;
  std::vector<Step> steps_;
  std::size_t files_made_ = 0, files_renamed_ = 0;
  std::vector<std::string> faults_;
  bool sources_changed_ = false;
  std::vector<std::string> ways_on_;
  std::unordered_set<std::string> folders_;  // see FIRST_TIME_IN_FOLDER
  SaveJournal journal_;
  bool ended_ = false;
};

// Makes a folder that may be there already; one this call made is noted
// into the running save's ledger. False, with errno set, when the folder
// is neither made nor there.
bool MAKE_SAVE_FOLDER(const std::string& path);

}  // namespace model
