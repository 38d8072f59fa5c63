// The project folder of a running save, held and written down on disk, so
// that what a killed save left there is found and removed by the next
// save, and nothing else is.
//
// A save that writes into a project folder holds the folder (a shared lock
// on it) for as long as it runs, and keeps a journal in it
// (".save-journal-XXXXXX", itself held): a line for each file and folder
// it makes under the folder, with the device, inode and time of the last
// change of the file as it was made (a file put under the name since, even
// one given the inode again, has another), and one for each pattern of
// the temporary files it makes there. The save's end, done or taken back,
// removes the journal. A journal that is left is a killed save's; a sweep
// that holds the folder alone (no save runs in it) removes what the
// journal names, as long as the name still leads to the file the save
// made, the temporary files of its patterns that nobody holds, and then
// the folders it made when they are empty. Touches no session globals.
#pragma once

#include <string>
#include <vector>

namespace model {

class SaveJournal {
 public:
  SaveJournal() = default;
  SaveJournal(const SaveJournal&) = delete;
  SaveJournal& operator=(const SaveJournal&) = delete;
  // Lets the folder go; the journal stays on disk unless end() ran.
  ~SaveJournal();

  // Holds folder (made by the caller, or there already) and begins the
  // journal in it. A folder a sweep removed between its making and the
  // hold is made again (MAKE_SAVE_FOLDER). False, with errno, when the
  // folder cannot be held or the journal not made.
  bool open(const std::string& folder);
  bool is_open() const { return fd_ >= 0; }
  // The folder held, with its trailing "/".
  const std::string& folder() const { return folder_; }

  // Notes a file or folder the save made at path, complete, when path lies
  // under the folder (the folder itself as ".").
  void note_file(const std::string& path);
  void note_folder(const std::string& path);
  // Notes the pattern of a temporary file the save made at path (its name
  // without the six characters that end it), once for each pattern.
  void note_temp(const std::string& path);

  // The save has ended: the journal goes and the folder is let go.
  void end();

 private:
  void note(char kind, const std::string& path);
  std::string folder_;
  std::string journal_;
  std::vector<std::string> patterns_;  // noted by note_temp
  int folder_fd_ = -1;
  int fd_ = -1;
};

// Removes from folder what killed saves left there: when no save holds the
// folder, each journal in it that nobody holds, with the files and folders
// it names (only a regular file of this user still under its name with the
// device and inode noted, only a folder that holds nothing else, the media
// steps' temporary files and folders in it included), and the folder
// itself when a journal names it as made and it is empty then. The
// temporary files of the patterns a journal names go by the rule of
// REMOVE_STALE_TEMPS (the media steps' folders of a converter with them).
void SWEEP_KILLED_SAVES(const std::string& folder);

// The same for every project folder of the source beside it: the folders
// named as the save names them, the source's name without its extension
// (and without a "#" and number at its end), "#" and a number.
void SWEEP_PROJECT_FOLDERS_OF(const std::string& source);

}  // namespace model
