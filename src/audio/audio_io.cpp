// SourceFile and the naming of new files.
#include "audio/audio_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "model/byte_source.h"
#include "model/dateinamen.h"
#include "model/konstanten.h"
#include "model/path_parts.h"
#include "model/platform.h"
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

bool PLACE_NEW_FILE(model::SaveTarget& t, std::string& name) {
  const std::string ext = EXTENSION_OF(name);
  for (int tries = 0; tries < 1000; ++tries) {
    if (t.commit_new(name)) return true;
    if (t.error() != EEXIST) return false;
    // Taken meanwhile: the next free number.
    std::string next = model::WITHOUT_EXTENSION(name);
    model::FINDEDATEINAMEN(next, ext);
    if (next == name) break;
    name = next;
  }
  t.discard();
  return false;
}

}  // namespace audio
