// SourceFile and the naming of new files.
#include "audio/audio_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "model/byte_source.h"
#include "model/dateinamen.h"
#include "model/konstanten.h"
#include "model/path_parts.h"
#include "model/platform.h"
#include "model/save_ledger.h"
#include "model/save_target.h"
#include "model/timecode.h"

namespace audio {

// Any error from close is dropped here.
SourceFile::~SourceFile() { close(); }

// Any open file is closed first, so a failed open leaves the object closed and error() holding the
// reason. The stamp is taken from the same stat as the open.
bool SourceFile::open(const std::string& exchange_path) {
  close();
  const std::string local = model::LOCAL_PATH(exchange_path);
  int err = 0;
  struct stat st {};
  fd_ = model::OPEN_READABLE_FILE(local, err, size_, UINT64_MAX, &st);
  error_ = fd_ < 0 ? err : 0;
  if (fd_ < 0) return false;
  opened_ = model::STAMP_OF(st);
  return true;
}

// fstat on the open descriptor describes the file being read even after it was renamed. An empty
// stamp is returned when nothing is open or fstat fails.
model::FileStamp SourceFile::stamp_now() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return {};
  return model::STAMP_OF(st);
}

// Reads until n bytes or end of file, retrying on EINTR. For example, 100 bytes at offset 950 of a
// 1000-byte file give 50. Any read error returns -1, even after partial reads.
int64_t SourceFile::read_at(uint64_t offset, void* buf, std::size_t n) {
  if (fd_ < 0) return -1;
  std::size_t done = 0;
  auto* out = static_cast<char*>(buf);
  while (done < n) {
    const ssize_t got = ::pread(fd_, out + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<int64_t>(done);
}

// Returns 0 when nothing was open or close succeeded, else errno. The state is reset in both
// cases.
int SourceFile::close() {
  if (fd_ < 0) return 0;
  const int r = ::close(fd_) == 0 ? 0 : errno;
  fd_ = -1;
  size_ = 0;
  opened_ = {};
  return r;
}

std::string MESSAGE_TC(int64_t position) {
  // The global OFFSET is added before conversion at SAMPLERATE.
  return model::WANDEL_SAMPLESTOTC(false, position + model::OFFSET, model::SAMPLERATE);
}

// Only the name part is searched, so a dot in a folder is ignored. "a.b.wav" gives ".wav", and
// "README" gives an empty string.
std::string EXTENSION_OF(const std::string& path) {
  const std::string name = model::FILE_NAME_PART(path);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string WITH_ERROR(const std::string& text, int err) {
  return err != 0 ? text + ": " + std::strerror(err) : text;
}

namespace {

// The free bytes of the volume of folder (asked through the folder above
// it when it is not made yet); -1 when they cannot be told.
int64_t free_bytes(const std::string& folder) {
  // For a folder not made yet, trailing slashes are stripped so FOLDER_PART yields the folder
  // above. Only one level is tried.
  int64_t free = model::SaveTarget::FREE_SPACE(folder);
  if (free < 0) {
    std::string above = folder;
    while (above.size() > 1 && above.back() == '/') above.pop_back();
    free = model::SaveTarget::FREE_SPACE(model::FOLDER_PART(above));
  }
  return free;
}

}  // namespace

// Unknown free space counts as room.
bool HAS_ROOM(const std::string& folder, uint64_t bytes) {
  const int64_t free = free_bytes(folder);
  return free < 0 || bytes <= static_cast<uint64_t>(free);
}

// Empty when the bytes fit or the free space is unknown.
std::string NO_ROOM(const std::string& folder, uint64_t bytes) {
  const int64_t free = free_bytes(folder);
  if (free < 0 || bytes <= static_cast<uint64_t>(free)) return {};
  return "not enough space on the drive: " + std::to_string(bytes) + " bytes to write, " + std::to_string(free) +
         " free";
}

// The fault is always reported; the way-on note is added only for a result not marked broken.
void STEP_FAULT(const StepResult& r, const std::string& text, const char* way_on) {
  model::MEDIA_FAULT(r.told(text));
  if (!r.broken && way_on != nullptr) model::NOTE_WAY_ON(way_on);
}

// Counting goes on after a failure so every failing file is reported. The room is checked only
// when all were counted. Files of 10, 0 and 5 bytes need 15 bytes with 2 files written.
bool FITS_BEFORE_ANY_FILE(const std::vector<model::SAVEZEIGER>& files,
                          const std::function<StepResult(const model::saveliste&, uint64_t&)>& bytes_of,
                          const std::string& folder, const std::string& text, const std::string& room_text,
                          const std::string& what, const char* way_on) {
  uint64_t needed = 0;
  int32_t written = 0;
  bool fits = true;
  for (model::SAVEZEIGER r : files) {
    uint64_t bytes = 0;
    const StepResult counted = bytes_of(*r, bytes);
    if (!counted.ok()) {
      STEP_FAULT(counted, text + r->PFAD, way_on);
      fits = false;
    }
    needed += bytes;
    if (bytes > 0) ++written;
  }
  if (!fits) return false;
  if (std::string why = NO_ROOM(folder, needed); !why.empty()) {
    model::MEDIA_FAULT(room_text + ": " + std::to_string(written) + " files " + what + ", " + why);
    return false;
  }
  return true;
}

namespace {

std::string changed_since_load(bool offline, int64_t filesize, const model::FileStamp& then,
                               const model::FileStamp& now) {
  // Offline records never count as changed.
  if (offline) return {};
  // The loaded size is the stamp's when known, else FILESIZE.
  const int64_t bytes = then.known() ? then.bytes : filesize;
  const auto sizes = [&] { return " (" + std::to_string(now.bytes) + " of " + std::to_string(bytes) + " bytes)"; };
  const std::string shorter = "the file is shorter than when the session was loaded";
  // Without a stamp on both sides the file is weighed by its size alone.
  if (!then.known() || !now.known()) return bytes > 0 && now.bytes < bytes ? shorter + sizes() : std::string();
  switch (now.since(then)) {
    case model::StampChange::OtherFile: return "another file is under its name since the session was loaded";
    case model::StampChange::Shorter: return shorter + sizes();
    case model::StampChange::Longer: return "the file is longer than when the session was loaded" + sizes();
    case model::StampChange::Rewritten: return "the file changed since the session was loaded";
    case model::StampChange::None: break;
  }
  return {};
}

std::string source_changed(bool offline, int64_t filesize, const model::FileStamp& then,
                           const model::FileStamp& now) {
  std::string why = changed_since_load(offline, filesize, then, now);
  // Each change found is also noted globally.
  if (!why.empty()) model::NOTE_SOURCE_CHANGED();
  return why;
}

constexpr const char* kMissing = "the file is missing";

template <class Rec>
std::string name_changed(const Rec& rec) {
  // Without a stamp the name check is skipped.
  if (!rec.STAMP.known()) return {};
  struct stat st {};
  if (::stat(model::LOCAL_PATH(rec.PFAD).c_str(), &st) != 0) {
    // Only a missing path counts; other stat errors such as EACCES report no change.
    if (errno != ENOENT && errno != ENOTDIR) return {};
    model::NOTE_SOURCE_CHANGED();
    return kMissing;
  }
  return SOURCE_CHANGED(rec, model::STAMP_OF(st));
}

template <class Rec>
void stamp_file(Rec& rec, const std::string& local) {
  struct stat st {};
  // A failed stat leaves an empty stamp, which turns the name check off later.
  rec.STAMP = ::stat(local.c_str(), &st) == 0 ? model::STAMP_OF(st) : model::FileStamp{};
}

}  // namespace

// FORMAT 1 to 3 counts as media.
bool MEDIA_FILE(const model::saveliste& rec) { return rec.FORMAT >= 1 && rec.FORMAT <= 3; }

std::string SOURCE_CHANGED(const model::audioliste& rec, const model::FileStamp& now) {
  return source_changed(rec.OFFLINE != 0, rec.FILESIZE, rec.STAMP, now);
}

std::string SOURCE_CHANGED(const model::saveliste& rec, const model::FileStamp& now) {
  return source_changed(rec.OFFLINE() != 0, rec.FILESIZE, rec.STAMP, now);
}

StepResult AS_LOADED(const model::audioliste& rec, const model::MediaSource& src, SourceAt at) {
  // Opened uses the stamp from the open; Now runs fstat again.
  model::FileStamp now = at == SourceAt::Opened ? src.opened_as() : src.stamp_now();
  // A source that is no file on a drive (or one fstat fails on) is
  // measured by its size alone.
  if (!now.known()) now.bytes = static_cast<int64_t>(std::min<uint64_t>(src.size(), INT64_MAX));
  // Once read, another file under the name is told first: the file read
  // has changed too then (it lost its name).
  std::string why;
  if (at == SourceAt::Now && now.known()) why = NAME_CHANGED(rec);
  if (why.empty()) why = SOURCE_CHANGED(rec, now);
  // done(1) when nothing changed.
  return why.empty() ? StepResult::done(1) : StepResult::broke(why);
}

std::string NAME_CHANGED(const model::audioliste& rec) { return name_changed(rec); }
std::string NAME_CHANGED(const model::saveliste& rec) { return name_changed(rec); }

void STAMP_FILE(model::audioliste& rec, const std::string& local) { stamp_file(rec, local); }
void STAMP_FILE(model::saveliste& rec, const std::string& local) { stamp_file(rec, local); }

namespace {

// Why a file the step could not open cannot be taken: a file the load
// found that is gone since is a change of the session's media (an offline
// one was missing then).
StepResult not_opened(const model::audioliste& rec, model::OpenResult result) {
  switch (result) {
    case model::OpenResult::Missing:
      // A file missing already at load fails without being noted as a change.
      if (rec.OFFLINE != 0) return StepResult::failed(kMissing);
      model::NOTE_SOURCE_CHANGED();
      return StepResult::broke(kMissing);
    case model::OpenResult::Denied: return StepResult::broke("no access to the file");
    case model::OpenResult::Ok:
    case model::OpenResult::Failed: break;
  }
  // Ok and Failed fall through to the general reason.
  return StepResult::broke("the file cannot be opened");
}

}  // namespace

StepResult OPEN_AS_LOADED(const model::audioliste& rec, std::unique_ptr<model::MediaSource>& src) {
  const model::OpenResult opened = model::media_files().open(rec.PFAD, src);
  if (opened != model::OpenResult::Ok) return not_opened(rec, opened);
  return AS_LOADED(rec, *src, SourceAt::Opened);
}

StepResult OPEN_AS_LOADED(const model::audioliste& rec, SourceFile& src) { return OPEN_AS_LOADED(rec, src, rec.PFAD); }

// Path errors and non-regular files count as missing; EACCES and EPERM as denied.
StepResult OPEN_AS_LOADED(const model::audioliste& rec, SourceFile& src, const std::string& path) {
  if (!src.open(path)) {
    switch (src.error()) {
      case ENOENT:
      case ENOTDIR:
      case ENAMETOOLONG:
      case ELOOP:
      case EISDIR:
      case model::kNotRegularFile: return not_opened(rec, model::OpenResult::Missing);
      case EACCES:
      case EPERM: return not_opened(rec, model::OpenResult::Denied);
      default: return not_opened(rec, model::OpenResult::Failed);
    }
  }
  return AS_LOADED(rec, src, SourceAt::Opened);
}

bool PLACE_NEW_FILE(model::SaveTarget& t, std::string& name) {
  const std::string ext = EXTENSION_OF(name);
  // At most 1000 tries. On EEXIST, FINDEDATEINAMEN picks a new name with the same extension; an
  // unchanged name ends the loop. Other errors return at once without discard.
  for (int tries = 0; tries < 1000; ++tries) {
    if (t.commit_new(name)) return true;
    if (t.error() != EEXIST) return false;
    // Taken meanwhile: the next free number.
    std::string next = name;
    model::FINDEDATEINAMEN(next, ext);
    if (next == name) break;
    name = next;
  }
  t.discard();
  return false;
}

}  // namespace audio
