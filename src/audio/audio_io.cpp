// SourceFile and the naming of new files.
#include "audio/audio_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

SourceFile::~SourceFile() { close(); }

bool SourceFile::open(const std::string& exchange_path) {
  close();
  const std::string local = model::LOCAL_PATH(exchange_path);
  int err = 0;
  fd_ = model::OPEN_READABLE_FILE(local, err, size_);
  if (fd_ < 0) return false;
  return true;
}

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

int SourceFile::close() {
  if (fd_ < 0) return 0;
  const int r = ::close(fd_) == 0 ? 0 : errno;
  fd_ = -1;
  size_ = 0;
  return r;
}

std::string MESSAGE_TC(int64_t position) {
  return model::WANDEL_SAMPLESTOTC(false, position + model::OFFSET, model::SAMPLERATE);
}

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
  int64_t free = model::SaveTarget::FREE_SPACE(folder);
  if (free < 0) {
    std::string above = folder;
    while (above.size() > 1 && above.back() == '/') above.pop_back();
    free = model::SaveTarget::FREE_SPACE(model::FOLDER_PART(above));
  }
  return free;
}

}  // namespace

bool HAS_ROOM(const std::string& folder, uint64_t bytes) {
  const int64_t free = free_bytes(folder);
  return free < 0 || bytes <= static_cast<uint64_t>(free);
}

std::string NO_ROOM(const std::string& folder, uint64_t bytes) {
  const int64_t free = free_bytes(folder);
  if (free < 0 || bytes <= static_cast<uint64_t>(free)) return {};
  return "not enough space on the drive: " + std::to_string(bytes) + " bytes to write, " + std::to_string(free) +
         " free";
}

bool FITS_BEFORE_ANY_FILE(const std::vector<model::SAVEZEIGER>& files,
                          const std::function<StepResult(const model::saveliste&, uint64_t&)>& bytes_of,
                          const std::string& folder, const std::string& text, const std::string& room_text,
                          const std::string& what) {
  uint64_t needed = 0;
  int32_t written = 0;
  bool fits = true;
  for (model::SAVEZEIGER r : files) {
    uint64_t bytes = 0;
    const StepResult counted = bytes_of(*r, bytes);
    if (counted.broken) {
      model::MEDIA_FAULT(counted.told(text + r->PFAD));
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

std::string source_cut(bool offline, int64_t filesize, uint64_t size) {
  if (offline || filesize <= 0 || size >= static_cast<uint64_t>(filesize)) return {};
  return "the file is shorter than when the session was loaded (" + std::to_string(size) + " of " +
         std::to_string(filesize) + " bytes)";
}

}  // namespace

bool MEDIA_FILE(const model::saveliste& rec) { return rec.FORMAT >= 1 && rec.FORMAT <= 3; }

std::string SOURCE_CUT(const model::audioliste& rec, uint64_t size) {
  return source_cut(rec.OFFLINE != 0, rec.FILESIZE, size);
}

std::string SOURCE_CUT(const model::saveliste& rec, uint64_t size) {
  return source_cut(rec.OFFLINE() != 0, rec.FILESIZE, size);
}

StepResult OPEN_AS_LOADED(const model::audioliste& rec, std::unique_ptr<model::MediaSource>& src) {
  switch (model::media_files().open(rec.PFAD, src)) {
    case model::OpenResult::Ok: break;
    case model::OpenResult::Missing:
      return rec.OFFLINE == 0 ? StepResult::broke("the file is missing") : StepResult::failed("the file is missing");
    case model::OpenResult::Denied: return StepResult::broke("no access to the file");
    case model::OpenResult::Failed: return StepResult::broke("the file cannot be opened");
  }
  if (std::string why = SOURCE_CUT(rec, src->size()); !why.empty()) return StepResult::broke(why);
  return StepResult::done(1);
}

bool PLACE_NEW_FILE(model::SaveTarget& t, std::string& name) {
  const std::string ext = EXTENSION_OF(name);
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
