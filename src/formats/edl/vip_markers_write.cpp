// The marker export into a copy of a VIP. Reads the chosen VIP whole,
// copies every chunk before and after its marker list byte for byte, and
// writes a new marker list: the old "crsr" chunks merged by position with
// one new "crsr" chunk per session marker, then the old list's other
// chunks. The result goes through a temporary file in the target's folder.
//
// Globals written: ZIELDATEINAME, IMPORT_SAMPLERATE (the chosen VIP's
// rate), FREESPACE (free space of the target's file system), WORT (the
// proposed target), SPLIT_DAKTIVIERT, and the names of nameless session
// markers ("Empty Marker"). The session keeps its own name (QUELLDATEINAME):
// the saves after the export are named and placed after it, not after the
// VIP. Read: SAMPLERATE, FRAMERATE, OFFSET, ANF_MARK_ZEIGER, MARKERANZAHL,
// SPLIT.
#include "formats/edl/vip_markers_write.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "formats/edl/vip_chunks.h"
#include "formats/frame/format_names.h"
#include "formats/frame/frame_text.h"
#include "formats/frame/save_target.h"
#include "model/byte_cursor.h"
#include "model/byte_source.h"
#include "model/dateinamen.h"
#include "model/konstanten.h"
#include "model/messages.h"
#include "model/ui_port.h"
#include "model/zeile.h"

namespace edl {

using namespace model;
using namespace frame;

namespace {

constexpr uint32_t kCrsrData = 232;

void put_u32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void set_u32(std::string& out, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A name in a field of a fixed width: cut at a character boundary (never
// inside a UTF-8 sequence; a Latin-1 byte is a character of its own),
// filled up with zero bytes.
void put_name(std::string& out, const std::string& name, std::size_t width) {
  const std::string head = HEAD_BYTES(name, width);
  out += head;
  out.append(width - head.size(), '\0');
}

// The position of a session marker in the VIP, kept inside the 32 bits of
// the field; a marker outside them is collected.
uint32_t vip_position(MARKERZEIGER m, int64_t start) {
  const __int128 p = static_cast<__int128>(m->POSITION) + OFFSET - start;
  if (p < 0 || p > 0xFFFFFFFF) {
    FEHLERSAMMELN("Export: marker out of range: " + m->NAME);
    return p < 0 ? 0u : 0xFFFFFFFFu;
  }
  return static_cast<uint32_t>(p);
}

void put_marker(std::string& out, MARKERZEIGER m, uint32_t pos) {
  out += "crsr";
  put_u32(out, kCrsrData);
  put_u32(out, pos);
  put_u32(out, 0);
  put_u32(out, 0);  // the type word reads 0: "Marker"
  put_name(out, m->NAME, 29);
  out.append(35, '\0');
  put_name(out, m->NAME, 156);
}

// A chunk of the source as it stands, with its pad byte when it has one.
std::string_view whole(const VipFile& f, const VipChunk& c, uint64_t limit) {
  const uint64_t end = f.after_padded(c, limit);
  return f.bytes().substr(static_cast<std::size_t>(c.start), static_cast<std::size_t>(end - c.start));
}

int64_t free_space(const std::string& target) {
  std::string folder = FOLDER_PART(target);
  if (folder.empty()) folder = ".";
  struct statvfs st {};
  if (statvfs(folder.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize);
}

// The source VIP mapped for reading (its size comes from the file system,
// never from a field of the file); nothing is copied before it is needed.
class SourceFile {
 public:
  SourceFile() = default;
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;
  ~SourceFile() {
    if (map_ != nullptr) munmap(map_, size_);
  }
  // False with the error number when it cannot be read.
  bool open(const std::string& path, int& error) {
    uint64_t size = 0;
    const int fd = model::OPEN_SESSION_FILE(path, error, size);
    if (fd < 0) return false;
    size_ = static_cast<std::size_t>(size);
    if (size_ > 0) {
      void* m = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
      if (m == MAP_FAILED) {
        error = errno;
        size_ = 0;
        ::close(fd);
        return false;
      }
      map_ = m;
    }
    ::close(fd);
    return true;
  }
  std::string_view bytes() const {
    return map_ == nullptr ? std::string_view() : std::string_view(static_cast<const char*>(map_), size_);
  }

 private:
  void* map_ = nullptr;
  std::size_t size_ = 0;
};

bool attention(const std::string& text) {
  ui().ask(MsgKind::Error, text, "Attention");
  return false;
}

}  // namespace

namespace {

// The copy as pieces: the new head and marker list are made here, the
// chunks before and after the old list are views of the source, so a large
// VIP is not copied in memory before it is written.
struct VipCopy {
  std::string head;  // "RIFF", the RIFF size, "SEKD"
  std::string_view before;
  std::string list;  // a pad byte, the new marker list, its pad byte
  std::string_view after;
  uint64_t size() const { return head.size() + before.size() + list.size() + after.size(); }
};

VipCopy build_copy(std::string_view source, int64_t start) {
  const VipFile f(source);
  VipCopy copy;

  // The chunks up to the marker list, as they are.
  uint64_t pos = 12;
  VipChunk old;
  for (;;) {
    const VipChunk c = f.chunk_at(pos, f.size());
    if (!c.ok) break;
    if (c.id == "LIST" && f.list_type(c) == "crss") {
      old = c;
      break;
    }
    pos = f.after_padded(c, f.size());
  }
  // Without a marker list everything is copied, and the new one follows.
  const uint64_t copied_to = old.ok ? old.start : f.size();
  copy.before = source.substr(12, static_cast<std::size_t>(copied_to - 12));

  // The old list's chunks: markers for the merge, the rest kept behind.
  struct OldMarker {
    uint32_t pos;
    std::string_view bytes;
  };
  std::vector<OldMarker> old_markers;
  std::vector<std::string_view> others;
  std::size_t old_bytes = 0;
  uint64_t after_old = f.size();
  if (old.ok) {
    for (uint64_t p = old.data + 4; p < old.end;) {
      const VipChunk c = f.chunk_at(p, old.end);
      if (!c.ok) {
        // A piece too short to be a chunk stays in the list as it is.
        others.push_back(f.bytes().substr(static_cast<std::size_t>(p), static_cast<std::size_t>(old.end - p)));
        old_bytes += others.back().size();
        break;
      }
      if (c.id == "crsr" && c.size >= 4 && c.avail() >= 4) {
        old_markers.push_back({f.u32(c, 0), whole(f, c, old.end)});
        old_bytes += old_markers.back().bytes.size();
      } else {
        others.push_back(whole(f, c, old.end));
        old_bytes += others.back().size();
      }
      p = f.after_padded(c, old.end);
    }
    after_old = f.after_padded(old, f.size());
  }
  if (after_old < f.size()) copy.after = source.substr(static_cast<std::size_t>(after_old));

  std::string& out = copy.list;
  std::size_t markers = 0;
  for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT) ++markers;
  out.reserve(14 + 240 * markers + old_bytes);
  const bool odd_before = (12 + copy.before.size()) % 2 != 0;
  if (odd_before) out.push_back('\0');
  out += "LIST";
  const std::size_t size_at = out.size();
  put_u32(out, 0);
  out += "crss";
  const std::size_t list_data = size_at + 4;

  std::size_t k = 0;
  for (MARKERZEIGER m = ANF_MARK_ZEIGER; m != nullptr; m = m->NEXT) {
    if (m->NAME.empty()) m->NAME = "Empty Marker";
    const uint32_t p = vip_position(m, start);
    // An old marker at the same position follows the session's.
    while (k < old_markers.size() && old_markers[k].pos < p) out.append(old_markers[k++].bytes);
    put_marker(out, m, p);
  }
  while (k < old_markers.size()) out.append(old_markers[k++].bytes);
  for (std::string_view o : others) out.append(o);
  set_u32(out, size_at, static_cast<uint32_t>(out.size() - list_data));
  if ((out.size() - (odd_before ? 1 : 0)) % 2 != 0) out.push_back('\0');

  copy.head = "RIFF";
  put_u32(copy.head, static_cast<uint32_t>(copy.size()));  // the bytes after the size field
  copy.head += "SEKD";
  return copy;
}

}  // namespace

std::string VIP_WITH_MARKERS(std::string_view source, int64_t start) {
  const VipCopy c = build_copy(source, start);
  std::string out;
  out.reserve(static_cast<std::size_t>(c.size()));
  out.append(c.head).append(c.before).append(c.list).append(c.after);
  return out;
}

bool SAVE_VIP(const std::string& source, const std::string& target) {
  ui().status(0, "creating samplitude VIP ...");
  ZIELDATEINAME = target;
  // Whatever ends the copy early, panel 0 no longer says it is being made.
  const auto not_written = [](const std::string& why) {
    ui().status(0, why);
    return false;
  };
  SourceFile file;
  int error = 0;
  if (!file.open(source, error))
    return not_written((error == EACCES || error == EBUSY ? "file is in use: " : "file is offline: ") + source);
  FREESPACE = free_space(target);
  const std::string_view bytes = file.bytes();
  if (!VIP_HEADER_OK(bytes)) {
    ui().ask(MsgKind::Error, source + "\r\nis not a Sequoia/Samplitude VIP!\r\n\nNo marker is exported.", "ERROR");
    return not_written("not a Samplitude VIP: " + source);
  }

  const VipFile f(bytes);
  const VipProject proj = VIP_PROJECT(f);
  IMPORT_SAMPLERATE = proj.samplerate;
  if (IMPORT_SAMPLERATE != SAMPLERATE &&
      ui().ask(MsgKind::QuestionYesDefault, "Different samplerate!\r\n\nDo you wish to continue really?",
               "Attention !") == Answer::No)
    return not_written("no marker exported.");
  const int64_t start = VIP_START(proj.start_ms, proj.start_rate);

  const VipCopy copy = build_copy(bytes, start);
  const auto no_space = [&] {
    attention("Not enouth HD space on the current drive!");
    return not_written("ERROR: no marker exported.");
  };
  if (FREESPACE >= 0 && static_cast<int64_t>(copy.size()) + 16 > FREESPACE) return no_space();

  SaveTarget out;
  // A file that cannot be made or written is told in the system's words;
  // only a full drive is told as one.
  const auto cannot_write = [&] {
    if (out.error() == ENOSPC) return no_space();
    ui().ask(MsgKind::Error, "cannot write " + ZIELDATEINAME + ": " + std::strerror(out.error() != 0 ? out.error() : EIO),
             "ERROR");
    return not_written("ERROR: no marker exported.");
  };
  if (!out.open(ZIELDATEINAME)) return cannot_write();
  if (!out.write(copy.head) || !out.write(copy.before) || !out.write(copy.list) || !out.write(copy.after) ||
      !out.commit())
    return cannot_write();
  ui().status(0, "..." + ZIELDATEINAME + " is created !");
  return true;
}

Outcome MARKER_TO_VIP() {
  auto error = [](const std::string& text) {
    ui().ask(MsgKind::Error, text, "ERROR");
    return Outcome::Refused;
  };
  if (SAMPLERATE == 0) return error("force samplerate!");
  if (FRAMERATE == 0) return error("force framerate!");
  if (ANF_MARK_ZEIGER == nullptr) {
    ui().ask(MsgKind::Notice, "No markers in Project! Can not export marker!", "");
    return Outcome::Refused;
  }

  OptionsRequest opt;
  opt.caption = "Set options to export marker to Samplitude VIPs";
  opt.tabs = {OptionTab::Save};
  opt.front = OptionTab::Save;
  opt.show_save_status = true;
  opt.save_status = std::to_string(MARKERANZAHL) + " locators";
  if (ui().options_dialog(opt) == OPTION_CANCEL) return Outcome::Refused;

  ui().status(0, "select a samplitude VIP to export the marker to samplitude VIP...     ");
  FileDialogRequest open_req{"select a Samplitude VIP to export the marker", frame::SAMPLITUDE_VIP.open_filter, "*.*", "", false};
  std::vector<std::string> chosen;
  if (!ui().open_dialog(open_req, chosen) || chosen.empty()) return Outcome::Refused;
  const std::string source = chosen.front();

  ui().status(0, "save it to export the marker to samplitude VIP...");
  WORT = source;
  FINDEDATEINAMEN(WORT, ".vip");
  FileDialogRequest save_req{"Save as samplitude VIP", frame::SAMPLITUDE_VIP.open_filter, FOLDER_PART(WORT), FILE_NAME_PART(WORT), false};
  std::string target;
  if (!ui().save_dialog(save_req, target) || target.empty()) return Outcome::Refused;

  // No MARKER track here: the export writes no tracks.
  const bool written = SAVE_VIP(source, target);
  if (!written) {
    // The mark and "Saved." of a save before would read as this export's.
    ui().checked_logo(false);
    ui().status(2, "");
  }
  if (SPLIT) SPLIT_DAKTIVIERT = 1;
  return written ? Outcome::Done : Outcome::Failed;
}

}  // namespace edl
