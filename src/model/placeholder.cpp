// Placeholder: the placeholder file known by its identity.
#include "model/placeholder.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "model/konstanten.h"
#include "model/path_parts.h"
#include "model/platform.h"

namespace model {

namespace {

// The whole file as bytes; a file that cannot be opened gives an empty string.
std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// With DUMMYST empty, path_ stays empty, there_ stays false, and only the name "DUMMY.WAV" can
// match.
Placeholder::Placeholder() : path_(DUMMYST), name_(FILE_NAME_PART(DUMMYST.empty() ? "DUMMY.WAV" : DUMMYST)) {
  struct stat st {};
  if (!path_.empty() && ::stat(LOCAL_PATH(path_).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    there_ = true;
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    size_ = st.st_size;
  }
}

bool Placeholder::is(const audioliste& f) const { return is(f.PFAD, f.ORIGPFAD, f.OFFLINE != 0); }

bool Placeholder::is(const saveliste& f) const { return is(f.PFAD, f.ORIGPFAD(), f.OFFLINE() != 0); }

bool Placeholder::is(const std::string& path, const std::string& loaded_path, bool offline) const {
  if (!path_.empty() && (path == path_ || loaded_path == path_)) return true;
  struct stat st {};
  const bool online = !offline && ::stat(LOCAL_PATH(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
  // An offline or missing file can only be told by its file name.
  if (!online) return FILE_NAME_PART(path) == name_;
  if (!there_ || st.st_size != size_) return false;
  // Same device and inode means the placeholder's own file, under any name.
  if (st.st_dev == dev_ && st.st_ino == ino_) return true;
  // The placeholder's bytes are read at most once and kept in the mutable fields, so this const
  // check can cache them.
  if (!read_) {
    bytes_ = bytes_of(LOCAL_PATH(path_));
    read_ = true;
  }
  // The size test rejects a comparison when the placeholder's file has changed size since
  // construction.
  return static_cast<off_t>(bytes_.size()) == size_ && bytes_of(LOCAL_PATH(path)) == bytes_;
}

}  // namespace model
