// Free file names for every file the program is about to write. Reads
// PT5_RENAME; writes CODE; collects a message through FEHLERSAMMELN.
#include "model/dateinamen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "model/konstanten.h"
#include "model/messages.h"
#include "model/numbers.h"
#include "model/zeile.h"

namespace model {

namespace {

// A name longer than this many tries is not searched further: something
// answers "exists" for every name.
constexpr int64_t kMaxTries = 1000000;

std::string digits(int64_t n) { return std::to_string(n); }

// The first count bytes of s, shortened so that no UTF-8 sequence is cut.
std::string head_bytes(const std::string& s, int64_t count) {
  return count <= 0 ? std::string() : HEAD_BYTES(s, static_cast<std::size_t>(count));
}

enum class Probe { Taken, Free, Unsearchable };

// Whether a file of the name exists. An open that is refused counts as
// taken only when the file is there; when even that cannot be told (the
// folder may not be searched) or the folder is missing, the search ends.
Probe probe(const std::string& candidate, const std::string& folder) {
  // O_NONBLOCK: a named pipe of that name must not stop the program.
  const int fd = ::open(candidate.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    CODE = 0;
    return Probe::Taken;
  }
  const int err = errno;
  CODE = err;
  struct stat st;
  if (err == ENOENT) {
    // Linux answers ENOENT for a missing folder too: look at the folder.
    const std::string dir = folder.empty() ? std::string(".") : folder;
    if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Probe::Free;
    return Probe::Unsearchable;
  }
  if (::stat(candidate.c_str(), &st) == 0) return Probe::Taken;
  return Probe::Unsearchable;
}

}  // namespace

void FINDEDATEINAMEN(std::string& path, const std::string& ext) { FINDEDATEINAMEN(path, ext, nullptr); }

void FINDEDATEINAMEN(std::string& path, const std::string& ext,
                     const std::function<bool(const std::string&)>& held) {
  // Folder and file name; the extension is what follows the last dot of
  // the file name.
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string stem = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = stem.rfind('.');
  if (dot != std::string::npos) stem.erase(dot);
  std::string base = folder + stem;

  // A name that ends in "#" and a number keeps that number first.
  std::string candidate = base + ext;
  const std::size_t hash = base.rfind('#');
  if (hash != std::string::npos) {
    int32_t code = 0;
    const int64_t v = VAL_INT64(std::string_view(base).substr(hash + 1), code);
    if (code == 0) {
      base.erase(hash);
      candidate = base + "#" + digits(v) + ext;
    }
  }

  int64_t n = 0;
  if (ext.empty()) {
    n = 1;
    candidate = base + "#1";
  }

  // Short names: the file name with its number and extension keeps within
  // 31 characters (29 for the first try, 27 for the numbered ones).
  const std::string base_folder = folder;
  const std::string base_name = base.substr(folder.size());
  const bool cut = PT5_RENAME && base_name.size() + ext.size() > 31;
  const auto ext_len = static_cast<int64_t>(ext.size());
  if (cut) {
    const int64_t keep = 28 - static_cast<int64_t>(digits(n).size()) - ext_len;
    candidate = base_folder + head_bytes(base_name, keep) + "#" + digits(n) + ext;
  }

  for (;;) {
    const Probe p = held && held(candidate) ? Probe::Taken : probe(candidate, base_folder);
    if (p == Probe::Free) break;
    if (p == Probe::Unsearchable || n >= kMaxTries) {
      FEHLERSAMMELN("Error! File not found on this HD! " + candidate);
      break;
    }
    ++n;
    if (cut) {
      const int64_t keep = 26 - static_cast<int64_t>(digits(n).size()) - ext_len;
      candidate = base_folder + head_bytes(base_name, keep) + "#" + digits(n) + ext;
    } else {
      candidate = base + "#" + digits(n) + ext;
    }
  }
  path = candidate;
}

}  // namespace model
