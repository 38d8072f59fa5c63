// In-place patching: SET_TRACKNAMEINREF, REMOVEUMIDCHUNK and its
// REMOVECHUNK. The files are opened read-write without truncation and
// written only at offsets checked against the chunk walk.
#include "audio/chunk_patch.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "audio/audio_steps.h"
#include "audio/wav_layout.h"
#include "model/messages.h"
#include "model/platform.h"
#include "model/ui_port.h"

namespace audio {

using model::media::Chunk;

// Reading at or past the end gives 0, and a read near the end is cut: with size 10, offset 8 and n
// 4, it takes 2.
int64_t MemoryPatchFile::read_at(uint64_t offset, void* buf, std::size_t n) {
  if (offset >= bytes_.size()) return 0;
  const std::size_t take = std::min<uint64_t>(n, bytes_.size() - offset);
  std::memcpy(buf, bytes_.data() + offset, take);
  return static_cast<int64_t>(take);
}

bool MemoryPatchFile::write_at(uint64_t offset, const void* data, std::size_t n) {
  // Checking n against size - offset avoids overflow in offset + n. The buffer never grows; offset
  // equal to size is allowed only with n 0.
  if (offset > bytes_.size() || n > bytes_.size() - offset) return false;
  std::memcpy(bytes_.data() + offset, data, n);
  return true;
}

namespace {

// A file of the disk, opened read-write (never created, never truncated).
class DiskPatchFile : public PatchFile {
 public:
  explicit DiskPatchFile(const std::string& exchange_path) {
    fd_ = ::open(model::LOCAL_PATH(exchange_path).c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) return;
    // The size is measured once at open. If lseek fails, the descriptor is closed and left at -1,
    // so is_open() reports false.
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
    size_ = static_cast<uint64_t>(end);
  }
  ~DiskPatchFile() override { close(); }
  bool is_open() const { return fd_ >= 0; }
  uint64_t size() const override { return size_; }
  int64_t read_at(uint64_t offset, void* buf, std::size_t n) override {
    std::size_t done = 0;
    // pread is repeated until n bytes arrive, and retried on EINTR. A 0 return means end of file,
    // so the count can be short of n.
    while (done < n) {
      const ssize_t r = ::pread(fd_, static_cast<char*>(buf) + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return -1;
      if (r == 0) break;
      done += static_cast<std::size_t>(r);
    }
    return static_cast<int64_t>(done);
  }
  bool write_at(uint64_t offset, const void* data, std::size_t n) override {
    if (offset > size_ || n > size_ - offset) return false;  // the length never changes
    std::size_t done = 0;
    while (done < n) {
      const ssize_t w =
          ::pwrite(fd_, static_cast<const char*>(data) + done, n - done, static_cast<off_t>(offset + done));
      if (w < 0 && errno == EINTR) continue;
      // A zero-byte write counts as failure, so the loop cannot spin without progress.
      if (w <= 0) return false;
      done += static_cast<std::size_t>(w);
    }
    return true;
  }
  int close() override {
    // A second close returns 0, so the destructor's call after an explicit close() does nothing.
    if (fd_ < 0) return 0;
    const int r = ::close(fd_) == 0 ? 0 : errno;
    fd_ = -1;
    return r;
  }

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
};

// The chunks of a RIFF/WAVE file (not RF64); false for any other start.
bool riff_chunks(PatchFile& file, std::vector<Chunk>& chunks) {
  char head[12];
  // A file shorter than 12 bytes, or one not starting as RIFF/WAVE, yields no chunks.
  if (file.read_at(0, head, sizeof head) != 12) return false;
  if (WAV_FORM(std::string_view(head, sizeof head)) != WavForm::Riff) return false;
  model::media::HeaderIo io(file);
  chunks = model::media::WALK_CHUNKS(io, 12, file.size(), false);
  return true;
}

}  // namespace

std::string FIRST_TRACKNAME(const std::string& tracknames) {
  // "A~B~" gives "A"; "A~B" has no trailing "~" and stays whole.
  if (!tracknames.empty() && tracknames.back() == '~') return tracknames.substr(0, tracknames.find('~'));
  return tracknames;
}

bool PATCH_ORIGINATOR_REFERENCE(PatchFile& file, const std::string& name) {
  std::vector<Chunk> chunks;
  if (!riff_chunks(file, chunks)) return false;
  const auto bext = std::find_if(chunks.begin(), chunks.end(), [](const Chunk& c) { return IS_CHUNK(c, "BEXT"); });
  if (bext == chunks.end()) return false;
  // The field must lie inside the bext payload that the file holds; a
  // shorter chunk would have its neighbour overwritten.
  constexpr uint64_t kAt = 288, kLen = 32;
  // Both the size the chunk header claims and the bytes the file actually holds must reach 288 +
  // 32 = 320.
  if (bext->size < kAt + kLen || bext->avail < kAt + kLen) return false;
  std::string field = name.substr(0, kLen);
  // The name is cut to 32 bytes and then padded with spaces: "Mix" becomes "Mix" followed by 29
  // blanks.
  field.resize(kLen, ' ');
  return file.write_at(bext->body + kAt, field.data(), field.size());
}

bool REMOVE_CHUNK_IDS(PatchFile& file, const std::string& stop_id, const std::string& path) {
  std::vector<Chunk> chunks;
  // A file that is not RIFF/WAVE has nothing to disable and counts as success.
  if (!riff_chunks(file, chunks)) return true;
  bool ok = true;
  for (const Chunk& ch : chunks) {
    const std::string up = model::media::UPPER(ch.id);
    if (up == "UMID" || up == "REGN") {
      const bool umid = up == "UMID";
      // ch.start is where the four id bytes sit, so only the id changes; the chunk's size and data
      // stay as readers skip them.
      if (file.write_at(ch.start, umid ? "xxxx" : "yyyy", 4)) {
        model::FEHLERSAMMELN(std::string(umid ? "chunk umid removed in " : "chunk regn removed in ") + path);
      } else {
        // A failed write does not stop the walk; later chunks are still tried, and the result
        // turns false.
        ok = false;
      }
    }
    // The stop test comes after the patch, so with stop_id "UMID" that chunk is itself disabled.
    if (up == stop_id) break;
  }
  return ok;
}

bool SET_TRACKNAMEINREF(model::AUDIOZEIGER file) {
  if (file == nullptr) return false;
  DiskPatchFile f(file->PFAD);
  if (!f.is_open()) return false;
  const bool ok = PATCH_ORIGINATOR_REFERENCE(f, FIRST_TRACKNAME(file->meta().TRACKNAMES));
  // A failed close makes the result false even when the field was written.
  return f.close() == 0 && ok;
}

bool REMOVECHUNK(model::AUDIOZEIGER file, const std::string& stop_id) {
  DiskPatchFile f(file->PFAD);
  if (!f.is_open()) return false;
  const bool ok = REMOVE_CHUNK_IDS(f, stop_id, file->PFAD);
  return f.close() == 0 && ok;
}

bool REMOVEUMIDCHUNK(model::AUDIOZEIGER first) {
  model::STATUS("remove UMIDs...");
  bool any = false;
  for (model::AUDIOZEIGER f = first; f != nullptr; f = f->NEXT) {
    // Only online records of type "AUDIO" are opened.
    if (f->TYP != "AUDIO" || f->OFFLINE != 0) continue;
    if (REMOVECHUNK(f, "UMID")) any = true;
    else model::FEHLERSAMMELN("Cant remove chunk umid in " + f->PFAD);
  }
  // any is true when at least one file was opened and walked without a failed write, including
  // files that are not RIFF.
  return any;
}

}  // namespace audio
