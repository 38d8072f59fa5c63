// The PTX reader frame: the load command, the unscrambling, the walk over
// the top-level chunks with its dispatch to the family readers, and the
// check of the fooder against the chunks it lists.
#include "formats/protools/ptx_read.h"

#include <optional>
#include <string>
#include <unordered_map>

#include "formats/frame/command_frame.h"
#include "formats/frame/format_names.h"
#include "formats/frame/frame_text.h"
#include "formats/protools/ptx_internal.h"
#include "model/byte_source.h"
#include "model/io_result.h"
#include "model/konstanten.h"
#include "model/media_files.h"
#include "model/messages.h"
#include "model/path_parts.h"
#include "model/pruefen.h"
#include "model/ui_port.h"

namespace protools {

using namespace model;

// ---- one load ------------------------------------------------------------------------

PtxLoad::PtxLoad(std::string_view plain) : img(plain), logs(ui().takes_log_lines()) {}

void PtxLoad::box(const std::string& text, const std::string& said) {
  if (shown_.insert(text).second) ui().ask(MsgKind::Notice, said.empty() ? text : text + "\r\n" + said, "");
  else FEHLERSAMMELN(text + " (chunk at byte " + std::to_string(chunk_pos) + ")");
}

void PtxLoad::log(const std::string& line) {
  if (!logs) return;
  last_line = line;
  ui().log_line(line);
}

namespace {

// ---- the fooder check ------------------------------------------------------------------

// LOADPTXSESSION.CHECKCHUNK: the verdict on one listed offset, appended to
// the log window's last line.
void CHECKCHUNK(PtxLoad& l, uint16_t type, uint64_t offset) {
  ByteCursor at(l.img.data(), l.img.size());
  std::string verdict;
  if (at.seek(offset) && at.u8() == 'Z') {
    const uint16_t kind = at.u16le();
    at.u32le();
    const uint16_t found = at.u16le();
    if (found == type && at.ok())
      verdict = "\t" + HEX2(kind & 0xFF) + " " + HEX2(kind >> 8) + "  ok";
    else
      verdict = "\t  " + HEX2(found & 0xFF) + " " + HEX2(found >> 8) + " sub";
  } else {
    verdict = "\tread 00 00  " + std::to_string(offset) + "  force adress!";
  }
  ui().replace_last_log_line(l.last_line + verdict);
}

void READ_FOODER(PtxLoad& l, ByteCursor& c) {
  if (l.fooder_offset != l.chunk_pos) l.box("force Fooder adress");
  const uint32_t count = c.u32le();
  l.log("Fooder List: " + std::to_string(count) + " (" + std::to_string(l.chunks_walked) + " main chunks)");
  uint32_t counter = 1;
  while (c.ok() && !c.at_end()) {
    const uint32_t path_len = c.u32le();
    uint16_t type = c.u16le();
    c.u32le();
    const uint8_t flag = c.u8();
    const uint32_t number = c.u32le();
    for (uint32_t s = 1; s < path_len && c.ok(); ++s) {
      type = c.u16le();
      c.u32le();
      c.skip(5);
    }
    const uint32_t instances = c.u32le();
    if (c.failed()) break;
    // The lines and their verdicts only for a log that keeps them: the
    // entries are read all the same.
    std::string lo, hi, fields;
    if (l.logs) {
      lo = HEX2(type & 0xFF);
      hi = HEX2(type >> 8);
      fields = std::to_string(path_len) + " " + std::to_string(flag) + " " + std::to_string(number) + "   " +
               std::to_string(instances) + " ";
    }
    for (uint32_t i = 0; i < instances && c.ok() && !c.at_end(); ++i) {
      c.u8();
      c.u16le();
      const uint16_t m = c.u16le();
      for (uint32_t k = 0; k < m && c.ok() && !c.at_end(); ++k) {
        const uint32_t offset = c.u32le();
        if (c.failed()) break;
        if (!l.logs) continue;
        const std::string tail = fields + std::to_string(m) + "\t" + std::to_string(offset);
        if (path_len == 1 && k == 0)
          l.log(i == 0 ? " " + std::to_string(counter) + "    " + lo + " " + hi + "\t" + tail : "\t\t" + tail);
        else
          l.log("\t" + lo + " " + hi + "\t" + tail);
        CHECKCHUNK(l, type, offset);
      }
      c.skip(6);
    }
    ++counter;
  }
  if (counter - 1 != count) l.box("illegal chunk counts! (only " + std::to_string(counter - 1) + " listed");
}

// ---- the dispatch table -----------------------------------------------------------------

enum class Family {
  Skipped, Version, Info, Tracks, Session, Disks, Files, FrameRate, ClipGains, ClipList, Fades, Playlists,
  ActivePlaylists, RegionSource, RegionNames, RegionMapping, Markers, InfoList, Groups, Outputs, Inputs, Fooder,
  Later, Automation,
};

struct Row {
  uint16_t type;
  const char* status;
  Family family;
};

// Every content type the reader names; the families still marked Later
// are passed over like the skipped ones.
const Row kRows[] = {
    {0x0003, "... read Version & System", Family::Version},
    {0x2067, "... read Infos", Family::Info},
    {0x2519, "... read Track Config Infos", Family::Tracks},
    {0x1028, "... read Session Infos", Family::Session},
    {0x0f3d, "... read used HDs", Family::Disks},
    {0x1004, "... read Audio Files", Family::Files},
    {0x1006, "... read Audio Files", Family::Files},
    {0x2096, "... read Audio Files", Family::Files},
    {0x1040, "... read Midi Grooves", Family::Skipped},
    {0x204a, "... read open PlugIns", Family::Skipped},
    {0x2511, "... read Snap Presets", Family::Skipped},
    {0x2024, "... read Session length etc", Family::Skipped},
    {0x204d, "... read Framerate", Family::FrameRate},
    {0x2637, "... read Clip Gains", Family::ClipGains},
    {0x262a, "... read Clip List", Family::ClipList},
    {0x262c, "... read Clip List", Family::ClipList},
    {0x262e, "... read Clip List", Family::ClipList},
    {0x100b, "... read Clip List", Family::ClipList},
    {0x2630, "... read Fades", Family::Fades},
    {0x1054, "... read Play List", Family::Playlists},
    {0x1055, "... read Play List", Family::Playlists},
    {0x1015, "... read Play List Names", Family::ActivePlaylists},
    {0x2603, "... read I/O Setup Outputs", Family::Outputs},
    {0x1022, "... read I/O Setup Inputs", Family::Inputs},
    {0x2033, "... read I/O Setup Control Audition", Family::Skipped},
    {0x2624, "... read Automation & Routing", Family::Automation},
    {0x2016, "... read Nudge settings", Family::Skipped},
    {0x2030, "... read Marker", Family::Markers},
    {0x2428, "... read Region Groups Clip source", Family::RegionSource},
    {0x2424, "... read Region names", Family::RegionNames},
    {0x2426, "... read Region list mapping", Family::RegionMapping},
    {0x2062, "... read Info list", Family::InfoList},
    {0x202b, "... read Edit&Mix Groups", Family::Groups},
    {0x0002, "... read Fooder", Family::Fooder},
};

const Row* find_row(uint16_t type) {
  for (const Row& r : kRows)
    if (r.type == type) return &r;
  return nullptr;
}

void dispatch(PtxLoad& l, const Row& row, ByteCursor& body) {
  switch (row.family) {
    case Family::Version: READ_VERSION(l, body); break;
    case Family::Info: READ_INFO(l, body); break;
    case Family::Tracks: READ_TRACK_CONFIG(l, body); break;
    case Family::Session: READ_SESSION_INFO(l, body); break;
    case Family::Disks: READ_USED_DISKS(l, body); break;
    case Family::Files: READ_FILE_LIST(l, body, row.type); break;
    case Family::FrameRate: READ_FRAME_RATE(l, body); break;
    case Family::ClipGains: READ_CLIP_GAINS(l, body); break;
    case Family::ClipList: READ_CLIP_LIST(l, body, row.type); break;
    case Family::Fades: READ_FADES(l, body); break;
    case Family::Playlists: READ_PLAYLISTS(l, body, row.type); break;
    case Family::ActivePlaylists: READ_ACTIVE_PLAYLISTS(l, body); break;
    case Family::RegionSource: READ_REGION_SOURCE(l, body); break;
    case Family::RegionNames: READ_REGION_NAMES(l, body); break;
    case Family::RegionMapping: READ_REGION_MAPPING(l, body); break;
    case Family::Markers: READ_MARKERS(l, body); break;
    case Family::Outputs: READ_OUTPUTS(l, body); break;
    case Family::Inputs: READ_INPUTS(l, body); break;
    case Family::Automation: READ_AUTOMATION(l, body); break;
    case Family::InfoList: l.log("Info list: "); break;
    case Family::Groups: l.log("Edit&Mix Groups: " + std::to_string(body.u32le())); break;
    case Family::Fooder: READ_FOODER(l, body); l.fooder_met = true; break;
    case Family::Skipped:
    case Family::Later: break;
  }
}

std::string hex_type(uint16_t t) { return HEX2(t & 0xFF) + " " + HEX2(t >> 8); }

// The entries a list chunk holds after its count (a file list's folder
// table first); 0 for the other chunks.
uint16_t entry_type_of(uint16_t type) {
  switch (type) {
    case 0x262a: return 0x2629;
    case 0x262c: return 0x262b;
    case 0x262e: return 0x262d;
    case 0x100b: return 0x1008;
    case 0x2630: return 0x262f;
    case 0x1054: return 0x1052;
    case 0x1055: return 0x1053;
    case 0x1015: return 0x1014;
    case 0x1004:
    case 0x1006:
    case 0x2096: return 0x103a;
    default: return 0;
  }
}

// Whether the chunk of head h holds first an entry of the type a chunk of
// the given type holds (a chunk without entries, or of a type that holds
// none, does).
bool holds_entries_of(const ByteCursor& img, const ChunkHead& h, uint16_t type) {
  const uint16_t entry = entry_type_of(type);
  const uint64_t at = h.base + 2 + 4;
  if (entry == 0 || at + 9 > img.size() || at + 9 > h.end()) return true;
  const uint8_t* d = img.data();
  return d[at] == 'Z' && static_cast<uint16_t>(d[at + 7] | d[at + 8] << 8) == entry;
}
bool holds_its_entries(const ByteCursor& img, const ChunkHead& h) { return holds_entries_of(img, h, h.type); }

// The content types the fooder lists for top-level chunks, by offset (the
// first of an entry of path length 1 is the chunk itself), read once when
// the walk first needs them: a chunk whose own content type is damaged is
// read as the type the index gives it.
using ListedTypes = std::unordered_map<uint64_t, uint16_t>;
const ListedTypes& listed_types(PtxLoad& l, std::optional<ListedTypes>& types) {
  if (types) return *types;
  types.emplace();
  ByteCursor c(l.img.data(), l.img.size());
  const ChunkHead h = c.seek(l.fooder_offset) ? READ_CHUNK_HEAD(c) : ChunkHead{};
  if (l.fooder_offset == 0 || !h.is(0x0002)) return *types;
  c.u32le();
  while (c.ok() && !c.at_end()) {
    const uint32_t path_len = c.u32le();
    const uint16_t type = c.u16le();
    c.skip(4 + 1 + 4);
    for (uint32_t s = 1; s < path_len && c.ok(); ++s) c.skip(11);
    const uint32_t instances = c.u32le();
    for (uint32_t i = 0; i < instances && c.ok() && !c.at_end(); ++i) {
      c.skip(3);
      const uint16_t m = c.u16le();
      for (uint32_t k = 0; k < m && c.ok(); ++k) {
        const uint32_t offset = c.u32le();
        if (c.ok() && path_len == 1 && k == 0 && i == 0) types->emplace(offset, type);
      }
      c.skip(6);
    }
  }
  return *types;
}

// The walk over the top-level chunks from position 31.
void walk(PtxLoad& l) {
  ByteCursor& img = l.img;
  const uint64_t size = img.size();
  img.seek(PTX_FIRST_CHUNK);
  int32_t chunk_no = 0;
  std::optional<ListedTypes> listed;
  for (;;) {
    l.chunk_pos = img.pos();
    const ChunkHead h = READ_CHUNK_HEAD(img);
    ++chunk_no;
    if (h.complete && l.logs)
      l.log("\t" + std::to_string(chunk_no) + "  " + std::to_string(h.base - 7) + "\t" + hex_type(h.type) + " (" +
            std::to_string(h.type) + ")\t" + HEX2(h.size >> 24) + HEX2((h.size >> 16) & 0xFF) +
            HEX2((h.size >> 8) & 0xFF) + HEX2(h.size & 0xFF));
    const uint64_t end = h.end();
    const Row* row = h.complete && h.mark == 'Z' ? find_row(h.type) : nullptr;
    if (h.complete && h.mark == 'Z' && (row == nullptr || !holds_its_entries(img, h))) {
      // A content type no reader knows, or one whose entries the chunk does
      // not hold, where the index lists another: the chunk's own type is
      // damaged when its entries are the listed type's.
      const auto& types = listed_types(l, listed);
      const auto it = types.find(l.chunk_pos);
      const Row* listed_row = it != types.end() && it->second != h.type ? find_row(it->second) : nullptr;
      if (listed_row != nullptr && (row == nullptr || holds_entries_of(img, h, listed_row->type))) {
        row = listed_row;
        l.log("\tread as " + hex_type(row->type) + ", the type the index gives it");
      }
    }
    bool more = false;
    if (row != nullptr) {
      STATUS(row->status);
      ui().repaint();
      // The family reads its own chunk only.
      const uint64_t from = h.base + 2;
      const uint64_t to = end < size ? end : size;
      ByteCursor body(img.data() + from, to > from ? to - from : 0);
      dispatch(l, *row, body);
      // The chunk tail: on at the chunk's end when a chunk follows there.
      if (img.seek(end)) {
        const uint8_t follow = img.u8();
        if (img.ok() && follow == 'Z') {
          img.seek(img.pos() - 1);
          more = true;
        }
      }
    } else {
      if (h.complete && h.mark != 'Z') l.box("wo bin ich?");
      bool found = false;
      if (h.complete && img.seek(end)) {
        const uint8_t follow = img.u8();
        if (img.ok() && follow == 'Z') {
          img.seek(img.pos() - 1);
          found = true;
        }
      }
      if (!found) l.box("force Chunk length!");
      more = found;
    }
    ui().progress(size > 0 ? static_cast<int>(std::min<uint64_t>(img.pos(), size) * 100 / size) : 0);
    PUMP();
    ++l.chunks_walked;
    if (!more) break;
  }
}

// The reading of one whole-file image of size bytes (at least a PTX
// header's), unscrambled in place.
bool LOADPTXSESSION(char* image, std::size_t size) {
  STATUS("... decrypt Session");
  ui().repaint();
  PTX_SCRAMBLE(image, size, static_cast<uint8_t>(image[18]), static_cast<uint8_t>(image[19]),
               [size](std::size_t p) { ui().progress(static_cast<int>(100 - p * 100 / size)); });
  const std::string_view plain(image, size);
  PtxLoad l(plain);
  // The header chunk gives the fooder's offset.
  ByteCursor head(plain);
  head.seek(PTX_HEADER_CHUNK);
  if (head.u8() == 0x5A && head.u8() == 0x01 && head.u8() == 0x00 && head.u32le() == 4) {
    const uint32_t off = head.u32le();
    if (head.ok()) l.fooder_offset = off;
  }
  PUMP();
  l.log(QUELLDATEINAME);
  try {
    walk(l);
  } catch (const PtxReadBeyond& e) {
    FEHLERSAMMELN("PTX: text runs past its chunk in the chunk at byte " + std::to_string(l.chunk_pos));
    return false;
  }
  if (!l.fooder_met) {
    FEHLERSAMMELN("PTX: session ends before its index at byte " + std::to_string(l.img.pos()));
    return false;
  }
  ADDBUSGROUPS();
  RESET_LOADEDPTXLISTE();
  return true;
}

}  // namespace

namespace {

// Whether the bytes begin as a PTX file does: the file header's 03 and
// its sixteen characters, or (unscrambled) the header chunk at 20. Files
// of other kinds have neither; a session whose one of them is damaged is
// still read.
bool ptx_container(std::string_view bytes) {
  static constexpr std::string_view kHead("\x03" "0010111100101011", 17);
  if (bytes.substr(0, kHead.size()) == kHead) return true;
  std::string chunk(bytes.substr(0, PTX_FIRST_CHUNK));
  PTX_SCRAMBLE(chunk.data(), chunk.size(), static_cast<uint8_t>(chunk[18]), static_cast<uint8_t>(chunk[19]));
  return chunk.compare(PTX_HEADER_CHUNK, 7, std::string_view("\x5A\x01\x00\x04\x00\x00\x00", 7)) == 0;
}

}  // namespace

std::string PTX_REFUSAL(std::string_view bytes) {
  if (bytes.size() < PTX_FIRST_CHUNK) return "the file is shorter than a PTX header";
  if (!ptx_container(bytes)) return "the file is no PTX session";
  // The big-endian sessions of the older generation carry 01 here.
  if (static_cast<uint8_t>(bytes[17]) == 1) return "big-endian sessions are not read";
  return {};
}

bool READ_PTX(std::string_view file_bytes) {
  if (!PTX_REFUSAL(file_bytes).empty()) return false;
  std::string image(file_bytes);
  return LOADPTXSESSION(image.data(), image.size());
}

// The Open reads and checks the file itself before anything of the session
// changes, names the log after the file, writes its log line by line, and
// clears the events the reading left before the window is filled.
frame::Outcome LOAD_PTX(const std::string& drop_file) {
  frame::LoadParams p;
  p.select_text = "select a ProTools PTX Session...          ";
  p.filter = frame::PTX_SESSION.open_filter;
  p.title = "Open ProTools PTX Sessions";
  p.options_caption = "Set options to load Session";
  p.working_text = "loading ProTools PTX Session ...";
  p.format_name = "...see below...";
  p.marker_name_bytes = PTX_MARKER_NAME_BYTES;
  // The image stays with the command: the file is read straight into it
  // (memory in huge pages, no buffer between) and unscrambled where it
  // lies, so the frame is handed no bytes of its own. A file
  // that shrinks while it is read gives what was there; nothing of it is
  // mapped, so a file cut short under the load cannot fault the reading.
  model::WholeText image;
  const frame::WholeReader read = [&image](std::string&) {
    CHGROESSE = 0;
    if (!LOADPTXSESSION(image.data(), image.size())) return false;
    image.clear();
    CHECK_EVENTS();
    SORTIERE_EVENTS();
    return true;
  };

  frame::Load load(p, drop_file, read);
  if (!load.ask_replace() || !load.choose_files() || !load.options()) return frame::Outcome::Refused;
  if (const int code = READ_WHOLE_FILE(load.file(), image); code != 0) {
    frame::SOURCE_OPEN_ERROR(load.file(), code);
    return frame::Outcome::Failed;
  }
  if (const std::string refusal = PTX_REFUSAL(image.view()); !refusal.empty()) {
    frame::FORMAT_REFUSAL("Not a readable PTX session: " + refusal);
    return frame::Outcome::Failed;
  }
  load.take_read(std::string());
  load.log_name(FILE_NAME_PART(QUELLDATEINAME));
  load.disable_window();
  load.reset();
  load.log_head(frame::LogFoot::Line);
  if (!load.body()) {
    // The file access error: the log's foot and the notice; the load's end
    // shows the empty session.
    load.log_foot();
    ui().ask(MsgKind::Notice, "upps... File access error. Check it please!", "");
    return frame::Outcome::Failed;
  }
  load.complete();
  // A session this program wrote holds the session it saved: its stacked
  // clips (a list whose record timecode passes midnight lays its later
  // edits over its first ones) stay.
  CLEAR_EVENTS(EDL_VERSION.rfind(kOwnProduct, 0) == 0);
  load.fill();
  load.info_page();
  load.end_protected();
  load.show_loaded();
  load.loaded();
  return frame::Outcome::Done;
}

}  // namespace protools
