// SaveLedger: what the running save made on disk, and its media faults.
#include "model/save_ledger.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "model/messages.h"
#include "model/save_target.h"
#include "model/session_snapshot.h"

namespace model {

namespace {
SaveLedger* g_running = nullptr;
}  // namespace

void NOTE_MADE_FILE(const std::string& path) {
  if (g_running == nullptr) return;
  g_running->steps_.push_back({SaveLedger::Step::Kind::File, path, {}, {}, {}});
  ++g_running->files_made_;
  g_running->journal_.note_file(path);
}

void NOTE_TEMP_FILE(const std::string& path) {
  if (g_running != nullptr) g_running->journal_.note_temp(path);
}

void NOTE_RENAMED(const std::string& from, const std::string& to, const std::string& old, const std::string& moved) {
  if (g_running == nullptr) return;
  g_running->steps_.push_back({SaveLedger::Step::Kind::Rename, to, from, old, moved});
  ++g_running->files_renamed_;
}

void NOTE_MEDIA_FAULT(const std::string& text) {
  if (g_running != nullptr) g_running->faults_.push_back(text);
}

void MEDIA_FAULT(const std::string& text) {
  FEHLERSAMMELN(text);
  NOTE_MEDIA_FAULT(text);
}

bool MEDIA_FAULTED() { return g_running != nullptr && !g_running->faults_.empty(); }

void NOTE_SOURCE_CHANGED() {
  if (g_running != nullptr) g_running->sources_changed_ = true;
}

void NOTE_WAY_ON(const std::string& text) {
  if (g_running == nullptr) return;
  std::vector<std::string>& ways = g_running->ways_on_;
  if (std::find(ways.begin(), ways.end(), text) == ways.end()) ways.push_back(text);
}

bool FIRST_TIME_IN_FOLDER(const std::string& folder) {
  return g_running != nullptr && g_running->folders_.insert(folder).second;
}

bool MAKE_SAVE_FOLDER(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0) {
    if (g_running != nullptr) {
      g_running->steps_.push_back({SaveLedger::Step::Kind::Folder, path, {}, {}, {}});
      g_running->journal_.note_folder(path);
    }
    return true;
  }
  const int err = errno;
  struct stat st {};
  if (err == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  errno = err == EEXIST ? ENOTDIR : err;
  return false;
}

SaveLedger::SaveLedger() : before_(g_running) { g_running = this; }

SaveLedger::~SaveLedger() {
  if (!ended_) take_back();
  if (g_running == this) g_running = before_;
}

bool SaveLedger::hold_project_folder(const std::string& folder) {
  if (!journal_.open(folder)) return false;
  // What the save made there before the journal began (the folder itself).
  for (const Step& s : steps_) {
    if (s.kind == Step::Kind::Folder) journal_.note_folder(s.path);
    else if (s.kind == Step::Kind::File) journal_.note_file(s.path);
  }
  return true;
}

void SaveLedger::done() {
  if (ended_) return;
  ended_ = true;
  // The journal goes first: the folders it lies in may be empty then.
  journal_.end();
  for (auto s = steps_.rbegin(); s != steps_.rend(); ++s)
    if (s->kind == Step::Kind::Folder) ::rmdir(s->path.c_str());  // only an empty one goes
}

std::vector<std::string> SaveLedger::take_back() {
  std::vector<std::string> left;
  if (ended_) return left;
  ended_ = true;
  for (auto s = steps_.rbegin(); s != steps_.rend(); ++s) {
    switch (s->kind) {
      case Step::Kind::File:
        if (::unlink(s->path.c_str()) != 0 && errno != ENOENT) left.push_back(s->path);
        break;
      case Step::Kind::Rename:
        // The session follows the file back to its name.
        if (RENAME_NO_REPLACE(s->path, s->from) != 0) left.push_back(s->path);
        else FILE_MOVED(s->moved, s->old);
        break;
      case Step::Kind::Folder:
        // A folder that holds what the save did not make stays (the
        // journal, last of what it made, has gone before the first).
        journal_.end();
        ::rmdir(s->path.c_str());
        break;
    }
  }
  journal_.end();
  return left;
}

}  // namespace model
