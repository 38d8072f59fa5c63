// The resource layout of a Pro Tools 5 session file (see pt5_file.h).
#include "formats/protools/pt5_file.h"

#include <algorithm>

#include "model/byte_cursor.h"

namespace protools {

using model::ByteCursor;

namespace {

// A single static empty list, so of() can return a reference for a type the map does not list, and
// that reference stays valid after the call.
const std::vector<Pt5Resource>& no_resources() {
  static const std::vector<Pt5Resource> none;
  return none;
}

// Writes the low n bytes of v, most significant first, over existing bytes starting at at. For
// example, v = 0x0102 with n = 2 gives the bytes 01 02. The caller must already have made room for
// them.
void put_be(std::string& s, std::size_t at, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * (n - 1 - i))) & 0xFF);
}

// Grows the string by n bytes and fills them through put_be, so every multi-byte number the writer
// emits is big-endian.
void append_be(std::string& s, uint64_t v, int n) {
  const std::size_t at = s.size();
  s.resize(at + static_cast<std::size_t>(n));
  put_be(s, at, v, n);
}

}  // namespace

// ---- reading ----------------------------------------------------------------------

bool Pt5Map::read(std::string_view file) {
  // Clears the earlier state first, so a read that fails leaves no types and fits() false.
  types_.clear();
  fits_ = false;
  ByteCursor head(file);
  // Header layout as finish writes it: data start at 0, map offset at 4, data length at 8, map
  // length at 12.
  head.skip(4);
  const uint32_t m = head.u32be();
  head.skip(4);
  const uint32_t map_length = head.u32be();
  // The map follows the header and the data area.
  if (!head.ok() || m < kPt5DataStart || m >= file.size()) return false;
  // The 30 bytes are the map's fixed part: the 16-byte header copy, 8 more bytes, the type-list
  // offset, the name-list offset and the type count. If the header's length is rejected, the rest
  // of the file serves as the map's end, and the map does not fit.
  bool fits = map_length >= 30 && map_length <= file.size() - m;
  const uint64_t map_end = fits ? map_length : file.size() - m;
  ByteCursor map(file.substr(m));
  // Skips to byte 26, where the name-list offset stands; the type count follows at byte 28.
  map.skip(26);
  const uint16_t names_at = map.u16be();
  // Stored as count minus one, so 0 means one type and at most 65536 types can be named.
  const uint32_t type_count = uint32_t{map.u16be()} + 1;
  if (!map.ok()) return false;

  struct Entry {
    std::string type;
    uint32_t count;
    uint16_t refs_at;
  };
  std::vector<Entry> entries;
  if (30 + 8 * uint64_t{type_count} > map_end) fits = false;
  // The has(8) test stops at the map's bytes, so a type count beyond the image reads only the
  // entries that exist.
  for (uint32_t t = 0; t < type_count && map.has(8); ++t) {
    Entry e;
    e.type = map.fourcc();
    e.count = uint32_t{map.u16be()} + 1;
    e.refs_at = map.u16be();
    entries.push_back(std::move(e));
  }
  if (entries.empty()) return false;

  // The name-list offset counts from the map start. An offset past the image gives an empty view,
  // so every name lookup then fails and names stay empty.
  const std::string_view names = names_at < file.size() - m ? file.substr(m + names_at) : std::string_view();
  // Every reference takes 12 bytes of the map: no more are read than the
  // map holds, and a list that several types name is read for the first
  // of them only, so a small map cannot stand for millions of resources.
  uint64_t budget = (file.size() - m) / 12;
  // Indexed by refs_at, a u16, so 65536 entries cover every possible list offset.
  std::vector<bool> list_read(65536, false);
  // The bytes each resource takes in the data area, for the overlap test.
  std::vector<std::pair<uint64_t, uint64_t>> spans;
  for (const Entry& e : entries) {
    Type type;
    type.type = e.type;
    ByteCursor refs(file.substr(m));
    // Reference-list offsets count from map byte 28, the type count. In finish, list_start = 2 + 8
    // × types, so the first list follows the type entries.
    refs.seek(28 + uint64_t{e.refs_at});
    const bool shared = list_read[e.refs_at];
    list_read[e.refs_at] = true;
    if (shared || 28 + uint64_t{e.refs_at} + 12 * uint64_t{e.count} > map_end) fits = false;
    // The budget shrinks with every reference across all types, not per type.
    for (uint32_t r = 0; !shared && r < e.count && budget > 0 && refs.has(12); ++r, --budget) {
      Pt5Resource res;
      res.type = e.type;
      res.id = refs.u16be();
      const uint16_t name_at = refs.u16be();
      res.offset = refs.u32be() & 0xFFFFFFu;
      refs.skip(4);
      // 0xFFFF marks an unnamed reference, which is what finish writes for one.
      if (name_at != 0xFFFF && name_at < names.size()) {
        ByteCursor n(names.substr(name_at));
        const uint8_t len = n.u8();
        res.name = n.text_upto(len);
      }
      const uint64_t at = uint64_t{kPt5DataStart} + res.offset;
      // The length word must lie wholly inside the image; the data view is then cut to the bytes
      // left.
      if (at + 4 <= file.size()) {
        ByteCursor d(file.substr(static_cast<std::size_t>(at)));
        res.length = d.u32be();
        const std::size_t avail = std::min<uint64_t>(res.length, d.remaining());
        res.data = file.substr(static_cast<std::size_t>(at) + 4, avail);
      }
      // The resource must end before the map offset m, or it reaches into the map.
      if (at + 4 + uint64_t{res.length} > m) fits = false;
      spans.emplace_back(at, at + 4 + uint64_t{res.length});
      type.refs.push_back(std::move(res));
    }
    types_.push_back(std::move(type));
  }
  // After sorting by start, any overlap shows up between neighbours. For example, spans (256,300)
  // and (290,320) overlap because 290 < 300.
  std::sort(spans.begin(), spans.end());
  for (std::size_t i = 1; i < spans.size() && fits; ++i)
    if (spans[i].first < spans[i - 1].second) fits = false;
  fits_ = fits;
  return true;
}

const std::vector<Pt5Resource>& Pt5Map::of(std::string_view type) const {
  for (const Type& t : types_)
    if (t.type == type) return t.refs;
  return no_resources();
}

bool Pt5Map::has(std::string_view type) const {
  return std::any_of(types_.begin(), types_.end(), [&](const Type& t) { return t.type == type; });
}

std::vector<std::string> Pt5Map::types() const {
  std::vector<std::string> out;
  for (const Type& t : types_) out.push_back(t.type);
  return out;
}

// The pointers point into types_ and stay valid only until the next read().
std::vector<const Pt5Resource*> Pt5Map::all() const {
  std::vector<const Pt5Resource*> out;
  for (const Type& t : types_)
    for (const Pt5Resource& r : t.refs) out.push_back(&r);
  return out;
}

// ---- writing ---------------------------------------------------------------------

Pt5Writer::Pt5Writer() : out_(kPt5DataStart, '\0') {}

// Records the length word's position. The data offset is that position minus 256: the first
// resource gets offset 0. A zero placeholder is written for end() to overwrite.
void Pt5Writer::begin() {
  open_ = out_.size();
  positions_.push_back(static_cast<uint32_t>(open_ - kPt5DataStart));
  u32(0);
}

// The length counts the bytes after the length word. For example, begin() at 256 followed by 10
// data bytes gives a size of 270 and a length of 10.
void Pt5Writer::end() { put_be(out_, open_, out_.size() - open_ - 4, 4); }

std::size_t Pt5Writer::data_size() const { return out_.size() - open_ - 4; }

void Pt5Writer::u8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
void Pt5Writer::u16(uint16_t v) { append_be(out_, v, 2); }
void Pt5Writer::u32(uint32_t v) { append_be(out_, v, 4); }
void Pt5Writer::bytes(std::string_view b) { out_.append(b); }
void Pt5Writer::zeros(std::size_t n) { out_.append(n, '\0'); }

void Pt5Writer::counted(std::string_view s) {
  // The cut to 255 keeps the length in its single byte.
  s = s.substr(0, 255);
  u8(static_cast<uint8_t>(s.size()));
  bytes(s);
}

// Always 32 bytes: for example, "Kick" gives 1 length byte, 4 characters and 27 fill bytes.
void Pt5Writer::name_field(std::string_view s, char fill) {
  s = s.substr(0, 31);
  u8(static_cast<uint8_t>(s.size()));
  bytes(s);
  out_.append(31 - s.size(), fill);
}

void Pt5Writer::cstring(std::string_view s) {
  bytes(s);
  u8(0);
}

// The patch offsets count from the first data byte after the open resource's length word.
void Pt5Writer::patch_u16(std::size_t data_offset, uint16_t v) { put_be(out_, open_ + 4 + data_offset, v, 2); }
void Pt5Writer::patch_u32(std::size_t data_offset, uint32_t v) { put_be(out_, open_ + 4 + data_offset, v, 4); }

std::string Pt5Writer::finish(const std::vector<Type>& types) {
  // The data area ends here, so the map starts at m.
  const std::size_t m = out_.size();
  std::size_t refs = 0;
  for (const Type& t : types) refs += t.refs.size();
  const std::size_t list_start = 2 + 8 * types.size();  // from map offset 28

  // Sixteen bytes are reserved for the header copy and filled in at the end, followed by 8 zero
  // bytes; the type-list offset then lands at byte 24.
  std::string map(16 + 8, '\0');
  append_be(map, 28, 2);
  // For example, one type with 2 references gives list_start 10, so the names start at 28 + 10 +
  // 24 = 62.
  append_be(map, 28 + list_start + 12 * refs, 2);  // the name list
  // Written minus one because the reader adds one back.
  append_be(map, types.size() - 1, 2);
  std::size_t at = list_start;
  for (const Type& t : types) {
    map += t.type.substr(0, 4);
    append_be(map, t.refs.size() - 1, 2);
    // The offset of this type's reference list, counted from byte 28, as read() seeks it.
    append_be(map, at, 2);
    at += 12 * t.refs.size();
  }
  std::string names;
  for (const Type& t : types) {
    for (const Ref& r : t.refs) {
      append_be(map, r.id, 2);
      if (r.named) {
        // The name's offset within the name list, which read() adds to the name-list start.
        append_be(map, names.size(), 2);
        const std::string n = r.name.substr(0, 31);
        names.push_back(static_cast<char>(n.size()));
        names += n;
      } else {
        append_be(map, 0xFFFF, 2);
      }
      append_be(map, r.offset & 0xFFFFFFu, 4);
      // Four zero bytes that read() skips.
      append_be(map, 0, 4);
    }
  }
  map += names;

  out_ += map;
  const std::size_t map_length = out_.size() - m;
  // The header fields are written last, once the map length is known.
  put_be(out_, 0, kPt5DataStart, 4);
  put_be(out_, 4, m, 4);
  put_be(out_, 8, m - kPt5DataStart, 4);
  put_be(out_, 12, map_length, 4);
  // Copies the finished 16-byte header into the space reserved at the map start.
  out_.replace(m, 16, out_.substr(0, 16));
  return std::move(out_);
}

// ---- records ---------------------------------------------------------------------

void PT5_REGION_RECORD(Pt5Writer& w, uint16_t file, std::string_view name, uint32_t in, uint32_t out) {
  // The fields add up to 68 bytes: 2 + 4 + 32 + 4 + 4 + 4 + 18.
  w.u16(file);
  w.u32(0xFFFFFFFF);
  w.name_field(name);
  w.u32(in);
  w.u32(in);
  w.u32(out);
  w.zeros(18);
}

void PT5_PLAY_ENTRY(Pt5Writer& w, uint32_t start, uint32_t in_end, uint32_t out_start, uint32_t end, uint16_t number,
                    uint8_t kind, uint8_t mute, uint8_t lock) {
  // The fields add up to 24 bytes: 16 + 2 + 3 + 3.
  w.u32(start);
  w.u32(in_end);
  w.u32(out_start);
  w.u32(end);
  w.u16(number);
  w.u8(kind);
  w.u8(mute);
  w.u8(lock);
  w.zeros(3);
}

void PT5_MARKER_RECORD(Pt5Writer& w, uint16_t number, std::string_view name, uint32_t position) {
  // Position bytes 38–41 are where the reader takes a marker's place. The whole record comes to
  // 144 bytes.
  w.u16(number);
  w.name_field(name);
  w.zeros(4);
  w.u32(position);
  w.zeros(4);
  w.u32(position);
  w.counted("-1.000000000");
  w.zeros(19);
  w.bytes(std::string(22, '\xFF'));
  w.zeros(16);
  w.bytes(std::string(4, '\xFF'));
  w.u32(259);
  w.zeros(16);
}

void PT5_TRACK_INFO(Pt5Writer& w, std::string_view name, uint16_t solo, uint16_t mute, uint16_t number,
                    std::string_view volume, uint32_t volume_id) {
  // The field order puts solo at data offset 138, mute at 238 and the name at 8: exactly where the
  // track-settings reader seeks them.
  w.bytes("TkIf");
  w.bytes(std::string_view("\x00\x03\x00\x00", 4));
  w.name_field(name);
  w.u16(2);
  w.zeros(81);
  w.u8(1);
  w.zeros(13);
  w.u8(43);
  w.u16(solo);
  w.bytes(std::string_view("\x00\x00\x00\x01\x00\x01", 6));
  w.zeros(81 + 11);
  w.u16(mute);
  w.bytes(std::string_view("\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00", 10));
  w.u16(number);
  w.zeros(2);
  w.name_field(volume);
  w.u32(volume_id);
}

void PT5_AUTO_HEAD(Pt5Writer& w, std::string_view id, std::string_view name, uint32_t flag, int32_t low,
                   int32_t high) {
  // With a 12-byte id, the fields reach 112 before the count word that closes the head.
  w.bytes("AUTO");
  w.u16(1);
  w.zeros(2);
  w.bytes(id);
  w.name_field(name);
  w.name_field(name);
  w.u32(flag);
  w.s32(low);
  w.s32(high);
  w.zeros(16);
  w.u32(0);
}

}  // namespace protools
