// The PTX media chunks, both directions: the used disks 0x0f3d (one 0x0f3c
// per volume) and the file lists 0x1004 (audio), 0x1006 (video) and 0x2096
// (render sources), each a folder table 0x103a of volumes, folders and
// files linked by parent index, and for audio one 0x1003 entry per file.
//
// Globals: PTDRIVE, ANFANG_DATEI_ZEIGER, ANFANG_VIDEOFILE_ZEIGER (read and
// written by the reader, through the media registry); ANF_SAVE_ZEIGER and
// its ORIGID (the writer numbers its file entries there).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "formats/frame/writer_conventions.h"
#include "formats/protools/ptx_internal.h"
#include "model/konstanten.h"
#include "model/messages.h"
#include "model/numbers.h"
#include "model/path_parts.h"
#include "model/registry.h"
#include "model/timecode.h"
#include "model/ui_port.h"

namespace protools {

using namespace model;

namespace {

uint32_t swap32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

std::string hex8(uint32_t v) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08X", v);
  return buf;
}

// The volume code of a file: its volume id's number, bytes reversed.
uint32_t volume_code(const std::string& lwid) { return swap32(SERIALNUMBERTOCARDINAL(lwid)); }

void progress_of(uint64_t done, uint64_t all) {
  if (all > 0) ui().progress(static_cast<int>(done * 100 / all));
}

}  // namespace

// ---- used disks ---------------------------------------------------------------------

void READ_USED_DISKS(PtxLoad& l, ByteCursor& c) {
  const uint32_t count = c.u32le();
  l.log("used HardDisks: " + std::to_string(count));
  int n = 0;
  while (c.ok() && !c.at_end()) {
    const ChunkHead h = READ_CHUNK_HEAD(c);
    if (!h.complete) break;
    if (h.mark != 'Z') l.box("SUB Spurdatenliste wo bin ich?");
    ByteCursor b = CHUNK_BODY(c, h);
    if (h.mark != 'Z' || h.type != 0x0f3c) continue;
    const std::string name = PTX_STRING(b);
    const uint32_t code = b.u32le();
    const std::string third = PTX_STRING(b);
    ++n;
    if (n <= static_cast<int>(PTDRIVE.size())) {
      PTDRIVE[n - 1].NAME = name;
      PTDRIVE[n - 1].ID = hex8(code);
      PTDRIVE[n - 1].THIRD = third;
    }
    l.log(std::to_string(n) + "\t" + name + "\t" + third + "\t" + hex8(code));
  }
}

void WRITE_USED_DISKS(PtxSave& s) {
  PtxImage& o = s.img;
  const std::size_t at = o.begin_chunk(1, 0x0f3d);
  o.STORECHUNK(static_cast<uint32_t>(at), 0x0f3d, 1, 1, 0, 1);
  const std::size_t count_at = o.size();
  o.u32(0);
  uint32_t count = 0;
  std::unordered_set<std::string> written;
  for (SAVEZEIGER f = ANF_SAVE_ZEIGER; f != nullptr; f = f->NEXT) {
    if (!written.insert(f->volume().LWID).second) continue;
    const std::size_t sub = o.begin_chunk(1, 0x0f3c);
    o.str(f->volume().LWNAME);
    o.u32(volume_code(f->volume().LWID));
    // Paths here carry no drive designation: only the separator stands.
    o.str("\\");
    o.end_chunk(sub);
    ++count;
  }
  o.patch_u32(count_at, count);
  o.end_chunk(at);
}

// ---- file lists: reading ----------------------------------------------------------------

namespace {

struct FolderEntry {
  int32_t index = 0;
  int32_t kind = 0;
  std::string name;
  std::string serial;
  int64_t parent = -1;
};

// LOADPTXSESSION.PREID: the names of the entry id and its ancestors,
// outermost first; serial gets the volume serial at the root. A parent
// outside the table or a cycle ends the walk with what it has.
std::string PREID(const std::vector<FolderEntry>& table, int64_t id, std::string& serial) {
  std::string path;
  for (std::size_t steps = 0;; ++steps) {
    if (id < 0 || id >= static_cast<int64_t>(table.size()) || steps >= table.size()) {
      FEHLERSAMMELN("PTX: folder loop at entry " + std::to_string(id));
      return path;
    }
    const FolderEntry& e = table[static_cast<std::size_t>(id)];
    path = e.name + path;
    if (e.kind == 0) {
      serial = e.serial;
      return path;
    }
    id = e.parent;
  }
}

std::string tc(int64_t samples, int64_t rate) { return WANDEL_SAMPLESTOTC(false, samples, rate); }

// The children of one 0x1003 entry: description, metadata.
void read_entry_children(PtxLoad& l, ByteCursor& body, AUDIOZEIGER f) {
  while (body.ok() && !body.at_end()) {
    const ChunkHead ch = READ_CHUNK_HEAD(body);
    if (!ch.complete) break;
    ByteCursor b = CHUNK_BODY(body, ch);
    if (ch.mark == 'Z' && ch.type == 0x1001) {
      const uint32_t rate = b.u32le();
      if (b.ok()) f->RATE = static_cast<int32_t>(rate);
      const uint8_t channels = b.u8();
      if (b.ok()) f->CHANNELS = channels;
      const uint8_t bits = b.u8();
      if (b.ok()) f->BITS = bits;
      const uint64_t length = b.u64le();
      if (b.ok()) f->LENGTH = static_cast<int64_t>(length);
      b.u8();
      b.skip(8);
      // Ids of 0 on a file without ids change nothing: its side record is
      // made only for an id to hold.
      const uint32_t file_id = b.u32le();
      if (b.ok() && (file_id != 0 || f->has_extra()))
        f->set_extra().NUENDOFILEID = (f->extra().NUENDOFILEID & ~int64_t{0xFFFFFFFF}) | file_id;
      const uint32_t path_id = b.u32le();
      if (b.ok() && (path_id != 0 || f->has_extra()))
        f->set_extra().NUENDOPATHID = (f->extra().NUENDOPATHID & ~int64_t{0xFFFFFFFF}) | path_id;
    } else if (ch.mark == 'Z' && ch.type == 0x2106 && ch.size >= 3) {
      b.skip(29);
      b.u32le();
      b.u16le();
      b.u8();
      b.u32le();
      b.u32le();
      b.u32le();
      std::string texts[6];
      for (int i = 0; i < 6 && b.ok(); ++i) {
        const uint8_t flag = b.u8();
        if (flag == 1) texts[i] = PTX_STRING(b);
        else b.u32le();
        if (i == 2) b.skip(6);
      }
      // Empty texts on a file without metadata leave it without: its side
      // record is made only for texts to hold.
      const bool any = !texts[0].empty() || !texts[1].empty() || !texts[3].empty() || !texts[4].empty();
      if (b.ok() && (any || f->has_meta())) {
        f->set_meta().ORIGINATOR = texts[0];
        f->set_meta().TAPE = texts[1];
        f->set_meta().TAKE = texts[3];
        f->set_meta().SCENE = texts[4];
      }
      b.u16le();
      const uint16_t second = b.u16le();
      if (b.ok()) {
        if (second == 0x4001) b.seek(b.pos() - 2);
        else b.skip(4);
      }
      const uint8_t flag = b.u8();
      const uint32_t v = b.u32le();
      if (b.ok() && flag == 1 && v == 64) {
        const uint32_t stamp = b.u32le();
        if (b.ok()) f->TIMESTAMP = (f->TIMESTAMP & ~int64_t{0xFFFFFFFF}) | stamp;
      }
    }
    // A zero byte after a child ends the entry.
    if (body.at_end() || body.data()[body.pos()] == 0) break;
  }
  (void)l;
}

}  // namespace

void READ_FILE_LIST(PtxLoad& l, ByteCursor& c, uint16_t type) {
  const bool video = type == 0x1006;
  const int32_t file_count = c.i32le();
  if (type == 0x1004 && file_count >= 1) l.audio_files_listed = true;
  l.log((type == 0x1004 ? "Audiofiles: " : video ? "Videofiles: " : "Render Sources: ") +
        std::to_string(file_count));
  if (c.failed() || file_count < 1) return;

  // The folder table.
  const ChunkHead th = READ_CHUNK_HEAD(c);
  if (!th.complete) return;
  if (th.mark != 'Z') {
    l.box("SUB Audio Liste wo bin ich?");
    return;
  }
  if (th.type != 0x103a) return;
  ByteCursor tb = CHUNK_BODY(c, th);
  const uint32_t entries = tb.u32le();
  l.log("files & paths: " + std::to_string(entries));
  std::vector<FolderEntry> table;
  // An entry takes at least 13 bytes: nothing is reserved beyond that.
  table.reserve(std::min<uint64_t>(entries, tb.remaining() / 13));
  int32_t files = 0, others = 0;
  for (uint32_t i = 0; i < entries && tb.ok() && !tb.at_end(); ++i) {
    FolderEntry e;
    e.index = static_cast<int32_t>(i);
    e.kind = tb.u8();
    const uint32_t parent = tb.u32le();
    e.name = PTX_STRING(tb);
    uint32_t code = tb.u32le();
    if (tb.failed()) break;
    e.parent = parent == 0xFFFFFFFFu ? -1 : static_cast<int64_t>(parent);
    if ((e.kind == 0 || e.kind == 1) && (e.name.empty() || (e.name.back() != '/' && e.name.back() != '\\')))
      e.name += "/";
    if (e.kind == 2) ++files;
    else ++others;
    if (e.kind == 0) {
      code = swap32(code);
      const std::string serial = CARDINALTOSERIALNUMBER(code);
      for (const PtDriveEntry& d : PTDRIVE) {
        std::string id = d.ID;
        for (char& ch : id) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (id == serial) {
          if (!d.NAME.empty()) e.name = d.NAME + "/";
          break;
        }
      }
    }
    if (code != 0) e.serial = CARDINALTOSERIALNUMBER(code);
    if (l.logs)
      l.log(std::to_string(e.index) + " " + std::to_string(e.kind) + " " + e.serial + " " +
            std::to_string(static_cast<int32_t>(parent)) + " " + e.name);
    table.push_back(std::move(e));
  }
  l.log("media files: " + std::to_string(files));
  l.log("media paths: " + std::to_string(others));

  // Registering the files.
  AUDIOZEIGER& head = video ? ANFANG_VIDEOFILE_ZEIGER : ANFANG_DATEI_ZEIGER;
  AUDIOZEIGER before = head == nullptr ? nullptr : (head->LAST ? head->LAST : head);
  int32_t done = 0;
  for (const FolderEntry& e : table) {
    if (e.kind != 2) continue;
    std::string serial;
    std::string path = PREID(table, e.parent, serial) + e.name;
    if (!serial.empty()) {
      std::string drive, volid = serial, fstype, volname;
      SETZLAUFWERK(drive, volid, fstype, volname);
      if (!drive.empty() && drive != "_:") {
        const std::size_t bs = path.find('\\');
        path = drive + (bs == std::string::npos ? path : path.substr(bs));
      }
    }
    int64_t id = e.index;
    uint8_t multichannel = 0;
    if (!video) {
      if (path.size() > 1 && path[1] == ':')
        path[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
      STATUS(path);
      progress_of(static_cast<uint64_t>(++done), static_cast<uint64_t>(file_count));
      AUDIODATEI_NEU(head, path, id, multichannel, 0, "", "AUDIO", 0);
    } else {
      AUDIODATEI_NEU(head, path, id, multichannel, 0, "", "VIDEO", 0);
      if (l.logs) l.log(std::to_string(id - 1) + " " + path + "\tVIDEO");
    }
  }

  // Matching the file entries to the registered files, in list order.
  AUDIOZEIGER cur = before == nullptr ? head : before->NEXT;
  int32_t running = 0, not_in_session = 0;
  for (int32_t i = 0; i < file_count; ++i) {
    const ChunkHead h = READ_CHUNK_HEAD(c);
    if (!h.is(0x1003)) {
      if (h.complete && h.mark == 'Z') CHUNK_BODY(c, h);
      if (cur == nullptr) {
        if (!h.complete) break;
        continue;
      }
      if (l.logs) l.log("\t " + cur->PFAD + "\tAUDIO is not referenced audio");
      cur = cur->NEXT;
      continue;
    }
    ByteCursor body = CHUNK_BODY(c, h);
    ++running;
    const uint32_t index = body.u32le();
    while (cur != nullptr && cur->ID != static_cast<int64_t>(index)) {
      SET_FILE_ID(cur, -1);
      cur->ORIGID = -1;
      if (l.logs) l.log("\tMedia not in session " + cur->PFAD);
      ++not_in_session;
      cur = cur->NEXT;
    }
    if (cur == nullptr) {
      l.box("could not load media file");
      break;
    }
    SET_FILE_ID(cur, running);
    cur->ORIGID = running;
    read_entry_children(l, body, cur);
    if (l.logs)
      l.log(std::to_string(cur->ID - 1) + " " + std::to_string(cur->RATE) + " " + std::to_string(cur->BITS) + " " +
            std::to_string(cur->CHANNELS) + " " + tc(cur->LENGTH, cur->RATE) + " " + tc(cur->TIMESTAMP, cur->RATE) +
            "\t" + cur->PFAD + "\t" + cur->meta().ORIGINATOR + " " + cur->meta().TAPE + " " + cur->meta().TAKE + " " +
            cur->meta().SCENE + " " + cur->meta().TRACKNAMES + " " + cur->volume().LWID);
    progress_of(static_cast<uint64_t>(i) + 1, static_cast<uint64_t>(file_count));
    cur = cur->NEXT;
  }
  l.log("media without meta data: " + std::to_string(not_in_session));
}

// ---- file lists: writing ---------------------------------------------------------------

namespace {

// A record's path as written: "/Volumes/" taken off (the record keeps it).
std::string written_path(const saveliste& f) {
  const std::string& p = f.PFAD;
  return p.rfind("/Volumes/", 0) == 0 ? p.substr(9) : p;
}

std::string folder_of(const std::string& p) {
  const std::size_t slash = p.rfind('/');
  return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

std::string file_of(const std::string& p) {
  const std::size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// The parts of a folder after each of its separators; empty for a folder
// without one (a volume root).
std::vector<std::string> parts_of(const std::string& folder) {
  std::vector<std::string> parts;
  std::size_t slash = folder.find('/');
  while (slash != std::string::npos) {
    const std::size_t next = folder.find('/', slash + 1);
    parts.push_back(folder.substr(slash + 1, next == std::string::npos ? std::string::npos : next - slash - 1));
    slash = next;
  }
  return parts;
}

std::string volume_name(const std::string& p) { return p.substr(0, p.find('/')); }

// The type code of a sound file's entry: the file type's four letters as
// the format stores them, reversed. What the file is decides, as the media
// reader found it, or, for a file that is not there or whose kind the
// reader could not tell, as its name says. A sound file of a kind with no
// code of its own (the sound of a QuickTime or MP4 picture file, a file
// without an extension) is entered as a WAVE file, the description after
// the table giving its rate, channels and length: a reader that takes the
// entries by their code would pass over an entry without one, and every
// description after it would then be taken for the file before.
std::string type_tag(const saveliste& f, const std::string& p) {
  uint8_t format = f.OFFLINE() == 0 ? f.FORMAT : 0;
  if (format != 1 && format != 2 && format != 3) {
    const bool aiff = ENDS_WITH_NOCASE(p, ".aif") || ENDS_WITH_NOCASE(p, ".aiff") || ENDS_WITH_NOCASE(p, ".aifc");
    format = aiff ? 2 : ENDS_WITH_NOCASE(p, ".mxf") ? 3 : 1;
  }
  return format == 2 ? "FFIA" : format == 3 ? "fFXM" : "EVAW";
}

class TableWriter {
 public:
  explicit TableWriter(PtxImage& o) : o_(o) {}
  int32_t entry(uint8_t kind, int64_t parent, const std::string& name, uint32_t code) {
    o_.u8(kind);
    o_.u32(parent < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(parent));
    o_.str(name);
    o_.u32(code);
    return next_++;
  }
  int32_t entry(uint8_t kind, int64_t parent, const std::string& name, const std::string& tag) {
    o_.u8(kind);
    o_.u32(parent < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(parent));
    o_.str(name);
    o_.raw(tag);
    return next_++;
  }
  int32_t count() const { return next_; }

 private:
  PtxImage& o_;
  int32_t next_ = 0;
};

bool is_kind(const saveliste& f, const char* kind) { return f.TYP == kind; }

// A file a sound clip plays: the save list types each record by the clips
// it serves, so every record but a picture file or a region's is one
// (an AIFF, a file typed by its extension or by no kind at all).
bool is_sound(const saveliste& f) { return f.TYP != "VIDEO" && f.TYP != "REGION"; }

void write_audio_list(PtxSave& s) {
  PtxImage& o = s.img;
  STATUS("write audio file list...");
  const std::size_t at = o.begin_chunk(2, 0x1004);
  o.STORECHUNK(static_cast<uint32_t>(at), 0x1004, 1, 0, 0, 1);
  STATUS("... write audio file list");
  const std::size_t count_at = o.size();
  o.u32(static_cast<uint32_t>(SAVEDAUDIODATEIEN - VIDEO));
  ui().log_text(std::to_string(SAVEDAUDIODATEIEN - VIDEO) + " audio files in list");

  const std::size_t table_at = o.begin_chunk(1, 0x103a);
  const std::size_t entries_at = o.size();
  o.u32(0);

  s.audio_numbers.clear();
  std::vector<SAVEZEIGER> audio;
  for (SAVEZEIGER f = ANF_SAVE_ZEIGER; f != nullptr; f = f->NEXT)
    if (is_sound(*f)) audio.push_back(f);
  s.audio_numbers.reserve(audio.size());

  // Pass A: the folders, and how many are met again.
  std::unordered_set<std::string> seen;
  int64_t repeats = 0;
  for (SAVEZEIGER f : audio)
    if (!seen.insert(folder_of(written_path(*f))).second) ++repeats;
  // Pass B writes a file entry per file and an entry per new folder; the
  // chains above those folders follow in pass C, from base + 1 on.
  int64_t base = 2 * static_cast<int64_t>(audio.size()) - repeats - 1;

  TableWriter t(o);
  std::unordered_map<std::string, int32_t> folder_entry;
  int32_t files = 0;
  for (SAVEZEIGER f : audio) {
    const std::string p = written_path(*f);
    const std::string folder = folder_of(p);
    auto it = folder_entry.find(folder);
    int32_t parent = 0;
    if (it != folder_entry.end()) {
      parent = it->second;
    } else {
      const std::vector<std::string> parts = parts_of(folder);
      if (parts.empty()) {
        parent = t.entry(0, -1, volume_name(p), volume_code(f->volume().LWID));
      } else {
        base += static_cast<int64_t>(parts.size());
        parent = t.entry(1, base, parts.back(), 0u);
      }
      folder_entry.emplace(folder, parent);
    }
    f->ORIGID = t.entry(2, parent, file_of(p), type_tag(*f, p));
    s.audio_numbers.emplace_back(f->ID, static_cast<uint32_t>(files));
    ++files;
  }
  s.audio_numbers_done();
  ui().log_text(std::to_string(files) + " files. l");

  // Pass C: volume and folder chains of the new folders below a volume.
  seen.clear();
  for (SAVEZEIGER f : audio) {
    const std::string p = written_path(*f);
    const std::string folder = folder_of(p);
    if (!seen.insert(folder).second) continue;
    const std::vector<std::string> parts = parts_of(folder);
    if (parts.empty()) continue;
    int32_t prev = t.entry(0, -1, volume_name(p), volume_code(f->volume().LWID));
    ui().log_text("0 FFFF " + p.substr(0, p.find('/') + 1) + " " + f->volume().LWID);
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
      ui().log_text("1 " + std::to_string(prev) + " " + parts[i]);
      prev = t.entry(1, prev, parts[i], 0u);
    }
  }
  o.patch_u32(entries_at, static_cast<uint32_t>(t.count()));
  o.patch_u32(count_at, static_cast<uint32_t>(files));
  s.file_entries = files;
  o.end_chunk(table_at);

  // How far the written clips play in each file, as the save made them
  // (widened by fades and dissolves after the file was loaded).
  std::unordered_map<int64_t, int64_t> reach;
  const bool offline = std::any_of(audio.begin(), audio.end(), [](SAVEZEIGER f) { return f->OFFLINE() != 0; });
  for (TRACKZEIGER t : offline ? frame::WRITTEN_TRACKS() : std::vector<TRACKZEIGER>{})
    for (EVENTZEIGER c : frame::WRITTEN_CLIPS(t)) {
      int64_t& r = reach[c->DATEIID];
      r = std::max(r, c->RECOUT);
    }

  // One entry per file: its number in the table, description, metadata.
  for (SAVEZEIGER f : audio) {
    const std::size_t e = o.begin_chunk(7, 0x1003);
    o.u32(static_cast<uint32_t>(f->ORIGID));
    const std::size_t d = o.begin_chunk(1, 0x1001);
    if (f->OFFLINE() != 0) {
      o.u32(48000);
      o.u8(1);
      o.u8(24);
      // Three hours, or as far as the clips play in the file (as loaded
      // and as written): a picture editor's reel is used at its time of
      // day.
      const auto written = reach.find(f->ID);
      const int64_t played = written != reach.end() ? written->second : 0;
      o.u64(static_cast<uint64_t>(std::max<int64_t>({518400000, f->MAXRECOUT(), played})));
      o.u8(3);
    } else {
      o.u32(static_cast<uint32_t>(f->RATE));
      o.u8(f->CHANNELS);
      o.u8(static_cast<uint8_t>(f->BITS));
      o.u64(static_cast<uint64_t>(f->LENGTH));
      o.u8(static_cast<uint8_t>(f->BITS / 8));
    }
    o.u32(0);
    o.u32(42);
    o.u32(0);
    o.u32(0);
    o.end_chunk(d);
    o.end_chunk(o.begin_chunk(2, 0x1033));
    const std::size_t m = o.begin_chunk(0x17, 0x2106);
    o.zeros(133);
    o.end_chunk(m);
    o.zeros(4);
    o.end_chunk(e);
  }
  o.end_chunk(at);
}

void write_render_sources(PtxSave& s) {
  PtxImage& o = s.img;
  const std::size_t at = o.begin_chunk(1, 0x2096);
  o.STORECHUNK(static_cast<uint32_t>(at), 0x2096, 1, 0, 0, 1);
  o.u32(0);
  const std::size_t table = o.begin_chunk(1, 0x103a);
  o.u32(0);
  o.end_chunk(table);
  o.end_chunk(at);
}

void write_video_list(PtxSave& s) {
  PtxImage& o = s.img;
  STATUS("... write video file list");
  const std::size_t at = o.begin_chunk(2, 0x1006);
  o.STORECHUNK(static_cast<uint32_t>(at), 0x1006, 1, 0, 0, 1);
  o.u32(static_cast<uint32_t>(VIDEO));
  const std::size_t table_at = o.begin_chunk(1, 0x103a);
  const std::size_t entries_at = o.size();
  o.u32(0);
  TableWriter t(o);
  std::unordered_map<std::string, int32_t> folder_entry;
  for (SAVEZEIGER f = ANF_SAVE_ZEIGER; f != nullptr; f = f->NEXT) {
    if (!is_kind(*f, "VIDEO")) continue;
    const std::string p = written_path(*f);
    const std::string folder = folder_of(p);
    auto it = folder_entry.find(folder);
    if (it == folder_entry.end()) {
      int32_t prev = t.entry(0, -1, volume_name(folder), volume_code(f->volume().LWID));
      for (const std::string& part : parts_of(folder)) prev = t.entry(1, prev, part, 0u);
      it = folder_entry.emplace(folder, prev).first;
    }
    t.entry(2, it->second, file_of(p), std::string("VooM"));
  }
  o.patch_u32(entries_at, static_cast<uint32_t>(t.count()));
  o.end_chunk(table_at);
  o.end_chunk(at);
}

}  // namespace

void WRITE_FILE_LISTS(PtxSave& s) {
  write_audio_list(s);
  write_render_sources(s);
  write_video_list(s);
}

}  // namespace protools
