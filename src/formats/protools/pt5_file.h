// The Pro Tools 5 session file: a resource file kept in an ordinary data
// stream. A 256-byte header, a data area of resources (each a big-endian
// u32 length word and its data) and at the end the resource map, which
// lists the resources by four-character type and id, with their data
// offsets (position of the length word - 256) and optional names from a
// name list of counted strings.
//
// Pt5Map reads the map of a file image within the image's bounds; the
// PT5 writer puts the data area together in memory (Pt5Writer) and closes
// the file with the map and the header. Neither touches a session global.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace protools {

inline constexpr uint32_t kPt5DataStart = 256;

// One of the "STRs" texts of the sessions this program writes.
inline constexpr const char* kPt5MadeHere = "created by Quarvelintor";

// One resource as the map lists it.
struct Pt5Resource {
  std::string type;       // four characters
  uint16_t id = 0;
  std::string name;       // from the name list; empty when it has none
  uint32_t offset = 0;    // data offset: the length word is at 256 + offset
  uint32_t length = 0;    // the length word
  std::string_view data;  // the data after the length word, cut at the file's end
};

// The resource map of a file image.
class Pt5Map {
 public:
  // Reads the map of the image (which must outlive the map). False when
  // it cannot be read: a map offset outside the file, or no type entry.
  // Counts stop where the map's bytes end; a reference's data offset is
  // the low 24 bits of its word (the high byte holds attributes), and a
  // resource outside the file keeps empty data.
  bool read(std::string_view file);
  // Whether the map read fits its file: the map within the length the
  // header gives it, every reference list whole inside the map and read
  // for one type only, every resource's length word and data inside the
  // data area and no two resources sharing bytes. A file cut short, or a
  // map shifted or damaged, does not fit: its reader would lose resources
  // without a word, or read one play list for many tracks.
  bool fits() const { return fits_; }

  // The resources of a type in reference-list order; empty when the map
  // does not list the type.
  const std::vector<Pt5Resource>& of(std::string_view type) const;
  bool has(std::string_view type) const;
  // The types in map order.
  std::vector<std::string> types() const;
  // Every resource, type by type.
  std::vector<const Pt5Resource*> all() const;

 private:
  struct Type {
    std::string type;
    std::vector<Pt5Resource> refs;
  };
  std::vector<Type> types_;
  bool fits_ = false;
};

// The data area in memory, then the map. Every resource goes between
// begin() and end(): begin() notes its data offset in the position list
// and writes a zero length word, end() stores the real length.
class Pt5Writer {
 public:
  Pt5Writer();

  void begin();
  void end();
  // The data offsets of the resources in the order they were written.
  const std::vector<uint32_t>& positions() const { return positions_; }
  // Bytes of the current resource's data written so far.
  std::size_t data_size() const;
  // Bytes of the file so far (header and data area).
  std::size_t size() const { return out_.size(); }

  void u8(uint8_t v);
  void u16(uint16_t v);
  void u32(uint32_t v);
  void s16(int16_t v) { u16(static_cast<uint16_t>(v)); }
  void s32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void bytes(std::string_view b);
  void zeros(std::size_t n);
  // A counted string (a longer text is cut to 255 characters).
  void counted(std::string_view s);
  // A 32-byte name field: length byte (at most 31), the characters, fill.
  void name_field(std::string_view s, char fill = '\0');
  // The characters and a zero byte.
  void cstring(std::string_view s);
  // Back-patches a count at a data offset of the current resource.
  void patch_u16(std::size_t data_offset, uint16_t v);
  void patch_u32(std::size_t data_offset, uint32_t v);

  // One type of the map with its references in order.
  struct Ref {
    uint16_t id = 0;
    uint32_t offset = 0;
    bool named = false;
    std::string name;  // the first 31 characters go to the name list
  };
  struct Type {
    std::string type;
    std::vector<Ref> refs;
  };
  // Writes the map behind the data area and completes the header; the
  // whole file.
  std::string finish(const std::vector<Type>& types);

 private:
  std::string out_;
  std::vector<uint32_t> positions_;
  std::size_t open_ = 0;  // position of the open resource's length word
};

// ---- records of the layout, written by the session writer and by the
// tests' file builder alike

// A region record (68 bytes): file index, the region's name field, source
// start (twice) and end.
void PT5_REGION_RECORD(Pt5Writer& w, uint16_t file, std::string_view name, uint32_t in, uint32_t out);
// A play-list entry (24 bytes): kind 0 names a region, kind 1 a fade.
void PT5_PLAY_ENTRY(Pt5Writer& w, uint32_t start, uint32_t in_end, uint32_t out_start, uint32_t end, uint16_t number,
                    uint8_t kind, uint8_t mute, uint8_t lock);
// A marker record (144 bytes), the position written twice.
void PT5_MARKER_RECORD(Pt5Writer& w, uint16_t number, std::string_view name, uint32_t position);
// The data of a track-information resource (290 bytes).
void PT5_TRACK_INFO(Pt5Writer& w, std::string_view name, uint16_t solo, uint16_t mute, uint16_t number,
                    std::string_view volume, uint32_t volume_id);
// The head of an automation resource up to its point count (written 0,
// at data offset 112).
void PT5_AUTO_HEAD(Pt5Writer& w, std::string_view id, std::string_view name, uint32_t flag, int32_t low,
                   int32_t high);

}  // namespace protools
