// Hand-built PTX clip lists, fades, playlists and track configurations, in
// the forms the readers take (tests, fuzz seeds, benchmarks): entries with
// any packed widths, fade entries from their fields, placement elements,
// playlists and active-playlist entries of one or more channels.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ptx_builder.h"

namespace testing_support {

// The u32 count and the entries, as one chunk.
inline PtxBytes PtxListChunk(uint16_t type, const std::vector<PtxBytes>& entries, uint32_t count = UINT32_MAX) {
  PtxBytes b;
  b.u32(count == UINT32_MAX ? static_cast<uint32_t>(entries.size()) : count);
  for (const PtxBytes& e : entries) b.raw(e.bytes());
  PtxBytes c;
  c.chunk(type, b);
  return c;
}

// Little-endian value in n bytes.
inline PtxBytes& PtxPacked(PtxBytes& b, uint64_t v, unsigned n) {
  for (unsigned i = 0; i < n; ++i) b.u8(i < 8 ? static_cast<uint8_t>(v >> (8 * i)) : 0);
  return b;
}

struct PtxClipEntry {
  std::string name = "clip";
  uint64_t start = 0, length = 48000;
  unsigned start_width = 4, length_width = 4;
  unsigned low1 = 0;  // bytes of L1's low nibble, skipped by the reader
  uint32_t file = 0;
  uint16_t channel = 0;
  uint32_t gain_number = 0xFFFFFFFFu;
  uint8_t gain_flag = 0;
  uint16_t entry_type = 0x2629;  // 0x2629 audio, 0x262d video, 0x1008 old audio
  uint16_t name_type = 0x2628;   // 0x1007 in an old list
  bool nested = false;           // a nested chunk after the reserved u16
};

// An audio or video clip entry as another program writes it.
inline PtxBytes PtxAudioClip(const PtxClipEntry& e) {
  PtxBytes n;
  n.str(e.name).u8(e.gain_flag);
  n.u8(static_cast<uint8_t>(e.low1 | (e.start_width << 4))).u8(static_cast<uint8_t>(e.length_width << 4)).u8(0).u8(0);
  if (e.entry_type != 0x262d) PtxPacked(n, 0xAB, e.low1);
  PtxPacked(n, e.start, e.start_width);
  PtxPacked(n, e.length, e.length_width);
  n.u16(0xFFFE).u16(e.nested ? 1 : 0);
  if (e.nested) n.u8('Z').u16(1).u32(5).raw("\x01\x02\x03\x04\x05");
  n.u16(0).u16(0xFFFF).u32(0x00040004).u32(0).zeros(17).u32(e.gain_number);
  PtxBytes body;
  body.chunk(e.name_type, n);
  body.u32(e.file).u16(e.channel).zeros(17);
  PtxBytes out;
  out.chunk(e.entry_type, body, 2);
  return out;
}

// A region entry with its region source 0x2523 (source start), as our
// writer lays it out; number goes where the reader finds the file number.
inline PtxBytes PtxRegion(const std::string& name, uint64_t length, uint32_t source, uint32_t number,
                          uint32_t gain_number = 0xFFFFFFFFu, bool with_source = true) {
  PtxBytes n;
  n.str(name).u8(0).u8(0x50).u8(0x30).u8(0x44).u8(0x08);
  PtxPacked(n, 1000000000000ULL, 5);
  PtxPacked(n, length, 3);
  n.zeros(16).zeros(12).u32(1);
  if (with_source) {
    n.u8('Z').u16(9).u32(58).u16(0x2523);
    n.u8('Z').u16(2).u32(14).u16(0x2526).zeros(12);
    n.u32(source).u32(0).u32(0xFFFFFFFFu).zeros(16).u64(1000000000000ULL).u64(length + 1000000000000ULL);
    n.u64(0).u32(gain_number).zeros(30);
  } else {
    n.zeros(9).zeros(17).u32(gain_number);
  }
  PtxBytes body;
  body.chunk(0x2628, n);
  body.u8(0).u32(number).u32(0);
  PtxBytes out;
  out.chunk(0x262b, body, 2);
  return out;
}

// A fade entry from its fields: the three offset fields (widths from the
// values given), the length field (absent when width 0), kind, class and
// the bytes after the class.
struct PtxFadeEntry {
  uint32_t offset = 0;
  unsigned offset_width = 4;
  uint64_t length = 0;
  unsigned length_width = 4;
  uint8_t kind = 3, cls = 2;
  std::string shape = std::string("\0\0\0\0\0\0\0\0", 8);  // reserved u32, shape word
  int16_t strength = 0;
  std::string after;  // a second pair, or nothing
};

inline PtxBytes PtxFade(const PtxFadeEntry& f) {
  PtxBytes b;
  b.u32(0).u8(0).u8(static_cast<uint8_t>(f.offset_width | (f.length_width << 4))).u8(0).u8(0);
  PtxPacked(b, f.offset, f.offset_width);
  PtxPacked(b, f.length, f.length_width);
  b.u8(f.kind).u8(f.cls).raw(f.shape).u16(static_cast<uint16_t>(f.strength)).raw(f.after);
  PtxBytes out;
  out.chunk(0x262f, b, 2);
  return out;
}

struct PtxPlace {
  uint32_t number = 0;
  uint64_t position = 0;
  uint8_t mode = 3;
  uint8_t kind = 0;  // 0 clip, 1 fade
  uint32_t region = 0;
  uint8_t mute = 0, lock = 0;
};

// An element 0x1050 (or 0x1051 for video, without the kind byte).
inline PtxBytes PtxElement(const PtxPlace& p, bool video = false) {
  PtxBytes r;
  r.u8(p.mute).u8(p.lock).u32(p.number).u8(0).u64(p.position).u8(p.mode).u16(0xFFFE).u32(p.region);
  r.u32(0xFFFFFFFFu).u32(0xFFFFFFFFu).u16(0);
  PtxBytes e;
  e.chunk(0x104f, r, 8);
  if (!video) e.u8(p.kind);
  PtxBytes out;
  out.chunk(video ? 0x1051 : 0x1050, e);
  return out;
}

inline PtxBytes PtxPlaylist(const std::string& name, const std::vector<PtxPlace>& elements, bool video = false) {
  PtxBytes b;
  b.str(name).u32(static_cast<uint32_t>(elements.size()));
  for (const PtxPlace& p : elements) b.raw(PtxElement(p, video).bytes());
  b.u8(1);
  PtxBytes out;
  out.chunk(video ? 0x1053 : 0x1052, b, 2);
  return out;
}

// An active-playlist entry as our writer lays it out: the playlist
// numbers, then the four values once.
inline PtxBytes PtxActive(const std::string& name, uint8_t format, const std::vector<uint16_t>& playlists,
                          uint32_t b = 42, uint32_t c = 1001, uint32_t d = 1001, uint32_t channels = UINT32_MAX) {
  PtxBytes e;
  e.str(name).u8(format).u32(channels == UINT32_MAX ? static_cast<uint32_t>(playlists.size()) : channels);
  for (uint16_t p : playlists) e.u16(p);
  e.u32(0).u32(b).u32(c).u32(d).u16(format);
  PtxBytes out;
  out.chunk(0x1014, e, 3);
  return out;
}

// A track configuration 0x2519 of tracks {type code, name, format code}.
struct PtxTrackRow {
  int16_t type = 0;
  std::string name;
  uint16_t format = 0;
};
inline PtxBytes PtxTrackConfig(const std::vector<PtxTrackRow>& rows) {
  PtxBytes b;
  b.u16(1).u32(0).u32(0).u32(0).u32(static_cast<uint32_t>(rows.size()));
  uint32_t k = 0;
  for (const PtxTrackRow& r : rows) {
    ++k;
    b.u16(static_cast<uint16_t>(r.type)).str(r.name).u16(r.format).u32(0).u32(42).u64(k + 1000).u16(0).u8(0);
  }
  PtxBytes c;
  c.chunk(0x2519, b, 5);
  return c;
}

}  // namespace testing_support

namespace testing_support {

// The session info 0x1028: bit depth and sample rate, no I/O setup path.
inline PtxBytes PtxSessionInfo(uint32_t rate = 48000, uint8_t bits = 24) {
  PtxBytes b;
  b.u8(0).u8(bits).u32(rate).u32(0).u16(0).u32(0);
  PtxBytes c;
  c.chunk(0x1028, b, 2);
  return c;
}

// The frame rate 0x204d: code 2 (25 fps) by default, no offset.
inline PtxBytes PtxFrameRate(uint8_t code = 2) {
  PtxBytes b;
  b.u8(code).zeros(4).u32(0).u32(0).u32(0).u32(2).u32(2).str("24:00:00:00");
  PtxBytes c;
  c.chunk(0x204d, b, 4);
  return c;
}

// An audio file list 0x1004 as Pro Tools writes it for files with full
// paths ("/a/b/c.wav"): a root volume of no name, a folder entry per
// folder met, one file entry per file, and per file its 0x1003 entry with
// a description (rate, channels, bits, length in samples).
struct PtxMediaFile {
  std::string path;
  uint32_t rate = 48000;
  uint8_t channels = 1, bits = 24;
  uint64_t length = 0;
};
inline PtxBytes PtxMediaList(const std::vector<PtxMediaFile>& files) {
  PtxBytes t;
  std::vector<std::pair<std::string, uint32_t>> folders;  // folder path, entry index
  uint32_t count = 0;
  PtxBytes entries;
  std::vector<uint32_t> file_entries;
  auto folder_entry = [&](const std::string& folder, auto& self) -> uint32_t {
    for (const auto& [f, i] : folders)
      if (f == folder) return i;
    uint32_t index = 0;
    if (folder.empty()) {
      entries.u8(0).u32(0xFFFFFFFFu).str("").u32(0);
    } else {
      const std::size_t slash = folder.rfind('/');
      const uint32_t parent = self(folder.substr(0, slash), self);
      entries.u8(1).u32(parent).str(folder.substr(slash + 1)).u32(0);
    }
    index = count++;
    folders.emplace_back(folder, index);
    return index;
  };
  for (const PtxMediaFile& f : files) {
    const std::size_t slash = f.path.rfind('/');
    const uint32_t parent = folder_entry(f.path.substr(0, slash), folder_entry);
    entries.u8(2).u32(parent).str(f.path.substr(slash + 1)).u32(0);
    file_entries.push_back(count++);
  }
  t.u32(count).raw(entries.bytes());
  PtxBytes b;
  b.u32(static_cast<uint32_t>(files.size())).chunk(0x103a, t);
  for (std::size_t i = 0; i < files.size(); ++i) {
    PtxBytes d;
    d.u32(files[i].rate).u8(files[i].channels).u8(files[i].bits).u64(files[i].length).u8(2).zeros(16);
    PtxBytes e;
    e.u32(file_entries[i]).chunk(0x1001, d).zeros(4);
    b.chunk(0x1003, e, 7);
  }
  PtxBytes c;
  c.chunk(0x1004, b, 2);
  return c;
}

}  // namespace testing_support
